// A tree row that sorts its period column by the period's place in the model, not by its name;
// other columns by text, then by period place. Rows of the set browser and the replace results.
#pragma once

#include <QTreeWidgetItem>
#include <cstdint>

class PeriodIndexListViewItem : public QTreeWidgetItem {
public:
    PeriodIndexListViewItem(QTreeWidget* tree, int periodColumn, int32_t periodIndex);
    bool operator<(const QTreeWidgetItem& other) const override;
    int periodColumn() const { return periodColumn_; }
    int32_t periodIndex() const { return periodIndex_; }

private:
    int periodColumn_;
    int32_t periodIndex_;
};
