// Small routines shared by the GUI: the line clipping of display/clip.h, the model-string copy, the
// first selected item of a list widget and the table-cell editor delegates.
#pragma once

#include "display/clip.h"
#include "kernel/ls.h"

#include <QtCore/QPointer>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QStyledItemDelegate>

#include <iterator>
#include <vector>

class QListWidget;
class QListWidgetItem;

// A copy of a C string for the model's text fields: the one owned-string family (null stays null).
inline char* DupString(const char* text)
{
    return LSCopyString(text);
}

QListWidgetItem* FirstSelectedListWidgetItem(QListWidget* list);

// A delegate whose editor outlives the commit of its value. A model that refuses a value with a
// message box runs a nested event loop inside the commit, and a view commits on the editor's focus-out
// event; if the view closes the editor in that loop (the commit that Return queued, say), Qt would
// delete the editor there while its own focus-out event is still being delivered. Such an editor is
// deleted once the commit has returned. Delegates that write the value themselves override writeData.
template <class Base>
class CommitSafeDelegate : public Base {
public:
    using Base::Base;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const final
    {
        struct Scope {
            const CommitSafeDelegate* self;
            QWidget* editor;
            ~Scope() { self->endCommit(editor); }
        } scope{this, editor};
        committing_.push_back(editor);
        writeData(editor, model, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        for (QWidget* busy : committing_)
            if (busy == editor) {
                doomed_.emplace_back(editor);
                return;
            }
        Base::destroyEditor(editor, index);
    }

protected:
    virtual void writeData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
    {
        Base::setModelData(editor, model, index);
    }

private:
    void endCommit(QWidget* editor) const
    {
        for (auto it = committing_.rbegin(); it != committing_.rend(); ++it)
            if (*it == editor) {
                committing_.erase(std::next(it).base());
                break;
            }
        // A commit of the same editor further out still runs: the editor waits for it.
        for (QWidget* busy : committing_)
            if (busy == editor)
                return;
        for (auto it = doomed_.begin(); it != doomed_.end();)
            if (it->isNull() || it->data() == editor) {
                if (QWidget* w = it->data())
                    w->deleteLater();
                it = doomed_.erase(it);
            } else {
                ++it;
            }
    }

    mutable std::vector<QWidget*> committing_;
    mutable std::vector<QPointer<QWidget>> doomed_;
};

// The plain delegates of editable lists and tables, kept safe over a commit that shows a message.
using CommitSafeItemDelegate = CommitSafeDelegate<QItemDelegate>;
using CommitSafeStyledDelegate = CommitSafeDelegate<QStyledItemDelegate>;

// Line edits of the column accept at most maxLength characters.
class MaxWidthDelegate : public CommitSafeItemDelegate {
    Q_OBJECT
public:
    MaxWidthDelegate(int maxLength, QObject* parent = nullptr) : CommitSafeItemDelegate(parent), maxLength_(maxLength) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int maxLength_;
};

// Line edits of the column accept numbers within the bounds and decimals that are set.
class DoubleValidatorDelegate : public CommitSafeItemDelegate {
    Q_OBJECT
public:
    explicit DoubleValidatorDelegate(QObject* parent = nullptr) : CommitSafeItemDelegate(parent) {}
    void setBottom(double value) { bottom_ = value, bottomSet_ = true; }
    void setTop(double value) { top_ = value, topSet_ = true; }
    void setDecimals(int value) { decimals_ = value, decimalsSet_ = true; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    double bottom_ = 0.0;
    bool bottomSet_ = false;
    double top_ = 0.0;
    bool topSet_ = false;
    int decimals_ = 0;
    bool decimalsSet_ = false;
};
