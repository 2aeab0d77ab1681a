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

// Delegates whose editors outlive the commits of values. A model that refuses a value with a
// message box runs a nested event loop inside the commit, and a view commits on the editor's focus-out
// event. If a view closes an editor in that loop (the commit that Return queued, say, or a grid that
// is filled again after the model changed), Qt would delete it there while an event or a call is
// still being delivered to it: its own focus-out, or the focus that another view's edit was giving
// the new editor whose focus began the commit. While any commit runs, closed editors are kept
// (hidden) and deleted once the outermost commit has returned. Delegates that write the value
// themselves override writeData.
class CommitSafeDelegates {
protected:
    static void beginCommit() { ++depth_; }
    static void endCommit()
    {
        if (--depth_ > 0)
            return;
        std::vector<QPointer<QWidget>> doomed;
        doomed.swap(doomed_);
        for (const QPointer<QWidget>& editor : doomed)
            if (QWidget* w = editor.data())
                w->deleteLater();
    }
    static bool keep(QWidget* editor)
    {
        if (depth_ == 0)
            return false;
        doomed_.emplace_back(editor);
        return true;
    }

private:
    inline static int depth_ = 0;
    inline static std::vector<QPointer<QWidget>> doomed_;
};

template <class Base>
class CommitSafeDelegate : public Base, protected CommitSafeDelegates {
public:
    using Base::Base;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const final
    {
        struct Scope {
            Scope() { beginCommit(); }
            ~Scope() { endCommit(); }
        } scope;
        writeData(editor, model, index);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (!keep(editor))
            Base::destroyEditor(editor, index);
    }

protected:
    virtual void writeData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
    {
        Base::setModelData(editor, model, index);
    }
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
