// The rows of the model tree: an item kind and a payload that depends on the kind, and the display
// rules that set a row's texts, font and icon (column 1, hidden, is the sort key of the tree).
#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidgetItem>

class QTreeWidget;

enum MOTItemKind {
    KindUnset = -1,
    KindFolder = 0,
    KindReportsRoot = 1,
    KindView = 2,
    KindAlertsRoot = 3,
    KindScenariosEventsRoot = 4,
    KindBlock = 5,
    KindCommodityGroup = 6,
    KindCommodity = 7,
    KindFindQuery = 8,
    KindPeriodGroup = 9,
    KindReportGroup = 10,
    KindReportQuery = 11,
    KindAlertCategory = 12,
    KindAlertType = 13,
    KindScenariosFolder = 14,
    KindScenario = 15,
    KindEventsFolder = 16,
    KindEvent = 17,
};

// The payload of alert rows: the category (0 to 5) and the type (0 to 15, 16 for a category row).
struct AlertKey {
    int category;
    int type;
};

class MOTListViewItem : public QTreeWidgetItem {
public:
    MOTListViewItem(QTreeWidget* tree, int kind);
    MOTListViewItem(QTreeWidgetItem* parent, int kind);
    MOTListViewItem(QTreeWidgetItem* parent, QTreeWidgetItem* preceding, int kind);
    // Frees what the item owns: the alert key or the data text.
    ~MOTListViewItem() override;
    MOTListViewItem(const MOTListViewItem&) = delete;
    MOTListViewItem& operator=(const MOTListViewItem&) = delete;

    void makeEditable();
    bool isEditable() const;
    void setDisplayText(const QString& text, int displayKind);
    // For a report row: the payload becomes "group|path" with the path's native separators; the
    // row shows the file's base name.
    void setReportQueryPath(const QString& path);

    // The payload: a model object the item does not own (blocks, views, find queries), or an owned
    // text (commodity id, report group, report "group|path", the "Reports" and "Commodity Groups"
    // folders), or an owned alert key.
    void setObject(void* object);
    void* object() const { return object_; }
    void setDataText(const QString& text);
    // A null text when the item holds none.
    QString dataText() const;
    bool hasDataText() const { return text_ != nullptr; }
    void setAlertKey(int category, int type);
    const AlertKey* alertKey() const { return key_; }

    int itemKind;

private:
    void release();
    void* object_ = nullptr;
    QString* text_ = nullptr;
    AlertKey* key_ = nullptr;
};

// The text before its first " ("; a null text stays null.
QString StripCountSuffix(const QString& text);

// The alert icon table: two pictures for each alert type 0 to 15 and each category (16 + category),
// at 2 × key with alerts and 2 × key + 1 without.
const QIcon& AlertIcon(int index);
