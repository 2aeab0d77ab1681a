/*
 * Serves as the comparison that Qt's tree sorting calls: the period place given at construction
 * decides in the period column and separates rows whose texts are equal elsewhere.
 */
#include "dataeditor/periodindexitem.h"

#include <QTreeWidget>

PeriodIndexListViewItem::PeriodIndexListViewItem(QTreeWidget* tree, int periodColumn, int32_t periodIndex)
    : QTreeWidgetItem(tree, 0), periodColumn_(periodColumn), periodIndex_(periodIndex)
{
}

bool PeriodIndexListViewItem::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto* o = dynamic_cast<const PeriodIndexListViewItem*>(&other);
    // A row of another type counts as place -1, ahead of place 0.
    const int32_t otherIndex = o ? o->periodIndex_ : -1;
    if (column == periodColumn_)
        return periodIndex_ < otherIndex;
    const int c = text(column).compare(other.text(column), Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    return periodIndex_ < otherIndex;
}
