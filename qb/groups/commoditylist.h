// The commodity list data behind the GUI's commodity list: the current root's commodities sorted and
// optionally narrowed by a " : "-separated filter mask, and the place where the GUI creates,
// duplicates, changes, renames and deletes commodities (carried through to the commodity groups,
// the change handlers, the modified flag and the display). Headless: the display and the filter's
// mask conversion join through CommodityListHooks().
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

struct Commodity;
struct Root;

// One commodity as the dialogs and the tree edit it; a differing originalName means a rename.
struct CommodityRecord {
    QString name;
    QString originalName;
    QString description;
    QString family;
    QString id;
    Commodity* commodity = nullptr;
};

// Services of the layers above the groups; null entries are left out (console use).
struct CommodityListServiceHooks {
    // In Report mode: a report query is current and has a root of its own.
    bool (*reportQueryHasRoot)() = nullptr;
    // The display's commodity filter applied after the selection changed.
    void (*applyCommodityFilter)() = nullptr;
    // After a node took a new name: the display's scroll state recomputed and the display repainted.
    void (*nodeRenamed)() = nullptr;
    // The set browser after a commodity deletion.
    void (*refreshSetBrowser)() = nullptr;
};
CommodityListServiceHooks& CommodityListHooks();

class CommodityListData {
public:
    static CommodityListData* instance();
    virtual ~CommodityListData() = default;

    // Nothing is filed in the current root's commodity index under the id (non-empty) or the name.
    virtual bool isCommodityFree(const QString& name, const QString& id);
    Commodity* findCommodityObject(const QString& name, const QString& id);
    Commodity* findCommodityByName(const QString& name);
    // name : description : family (missing texts stored empty first).
    static QString commodityLabel(Commodity* commodity);
    int commodityCount();

    void refresh();
    bool setFilter(const QString& pattern);
    void rebuild();
    const CommodityRecord& firstRecord();
    const CommodityRecord& nextRecord();
    int rowCount() const { return static_cast<int>(commodities_.size()); }
    Commodity* rowAt(int row) const;
    QString text(int row, int column);
    QString uomButtonText(int row);
    void sort(const QString& column, bool ascending);
    QString filter() const { return filter_; }

    bool selectCommodity(const QString& name, const QString& id);
    bool selectCommodities(const QStringList& texts);

    bool createCommodity(const CommodityRecord& record);
    bool addCommodity(Commodity* commodity);
    bool duplicateCommodity(const CommodityRecord& source, const CommodityRecord& copy);
    bool updateCommodity(const CommodityRecord& record, bool testOnly);
    bool deleteCommodity(Commodity* commodity);
    bool renameCommodity(const QString& oldName, const QString& newName, const QString& id);
    void renameCommodityReferences(const QString& oldName, const QString& newName);

    // The names of the last renameCommodityReferences.
    static QString lastOldName();
    static QString lastNewName();

protected:
    CommodityListData();

private:
    void fillCurrent(Commodity* commodity);

    QString filter_;
    QList<CommodityRecord> rows_;
    CommodityRecord current_;
    QList<Commodity*> commodities_;
};

// Deletes a commodity from the GUI: a reserved one is refused ("Cannot delete reserved commodity."
// while the display exists); otherwise DeleteCommodity, the display's node geometry and repaint,
// the open queries' strings and the modified flag. True when it was deleted.
bool DeleteCommodityUI(Root* root, Commodity* commodity);

// The engine's start: the kernel's and the reader's new commodities join the list, and the
// console's list refresh reaches it.
void RegisterCommodityListHooks();
