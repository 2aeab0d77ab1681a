// Small routines shared by the GUI: line clipping for the drawn arcs, the model-string copy, the
// first selected item of a list widget and two table-cell editor delegates.
#pragma once

#include "kernel/ls.h"

#include <QtWidgets/QItemDelegate>

class QListWidget;
class QListWidgetItem;

// Out-code of a point against a rectangle: 1 above (y > yMax), 2 below, 4 right, 8 left.
int ClipOutCode(int x, int y, int xMin, int yMin, int xMax, int yMax);
// Cohen-Sutherland: true with the visible part in the outputs (end points in the order given);
// false, outputs untouched, when nothing is visible.
bool ClipLineToRect(double* outX0, double* outY0, double* outX1, double* outY1, double x0, double y0, double x1,
                    double y1, double xMin, double yMin, double xMax, double yMax);
bool ClipLineToRectInt(int x0, int y0, int x1, int y1, int xMin, int yMin, int xMax, int yMax);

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
