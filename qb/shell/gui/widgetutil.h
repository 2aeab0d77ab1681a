// Small routines shared by the GUI: the line clipping of display/clip.h, the model-string copy, the
// first selected item of a list widget and two table-cell editor delegates.
#pragma once

#include "display/clip.h"
#include "kernel/ls.h"

#include <QtWidgets/QItemDelegate>

class QListWidget;
class QListWidgetItem;

// A copy of a C string for the model's text fields: the one owned-string family (null stays null).
inline char* DupString(const char* text)
{
    return LSCopyString(text);
}

QListWidgetItem* FirstSelectedListWidgetItem(QListWidget* list);

// Line edits of the column accept at most maxLength characters.
class MaxWidthDelegate : public QItemDelegate {
    Q_OBJECT
public:
    MaxWidthDelegate(int maxLength, QObject* parent = nullptr) : QItemDelegate(parent), maxLength_(maxLength) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int maxLength_;
};

// Line edits of the column accept numbers within the bounds and decimals that are set.
class DoubleValidatorDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit DoubleValidatorDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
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
