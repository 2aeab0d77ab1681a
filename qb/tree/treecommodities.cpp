// The "Commodity Groups" branch of the model tree: the commodity-group manager's groups and the
// commodities filed in them. A group is known by its name with its parent's name, a commodity by
// its id when it has one, else by its name.
#include <QtGui/QAction>

#include <vector>

#include "display/gdicons.h"
#include "groups/commoditygroups.h"
#include "tree/modelobjecttree.h"

namespace {

// Keeps the tree items in step with the commodity groups: it finds, adds, renames and deletes
// items, while the manager's own data is left to the callers. Lookups walk depth first and return
// the first match, some by name alone, others with the parent's name or the commodity's id. The
// members commodityFilterItem_, rememberedItem_ and cutItem_ point at items without owning them,
// so the methods that remove or replace single items or groups reset them before the delete.
MOTListViewItem* CommodityMot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }

// An item counts as within itself. Removing a group relies on this, since a pointer to the group's
// own item must be reset just like one to an item below it.
bool CommodityIsWithin(QTreeWidgetItem* item, QTreeWidgetItem* ancestor) {
    for (QTreeWidgetItem* p = item; p != nullptr; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// An item without data text gives a null string, which the matching then takes as no id.
QString ItemId(const MOTListViewItem* item) { return item->hasDataText() ? item->dataText() : QString(); }

// The commodity items below and including the item, depth first, that stand for the commodity given
// by name and id and still carry that name.
void CollectCommodityItems(QTreeWidgetItem* item, const QString& name, const QString& id,
                           std::vector<MOTListViewItem*>& found) {
    MOTListViewItem* m = CommodityMot(item);
    // The text is compared besides the entry match, because a match can rest on the id: an item
    // that already shows another name must not be collected.
    if (m->itemKind == KindCommodity && m->text(0) == name && CommodityEntryMatches(m->text(0), ItemId(m), name, id))
        found.push_back(m);
    for (int i = 0; i < item->childCount(); ++i) CollectCommodityItems(item->child(i), name, id, found);
}

MOTListViewItem* NewCommodityItem(QTreeWidgetItem* parent, const QString& name, const QString& id) {
    auto* item = new MOTListViewItem(parent, KindCommodity);
    // An empty id is stored as a null string, so there is one form for having no id.
    item->setDataText(id.isEmpty() ? QString() : id);
    item->setDisplayText(name, KindFolder);
    item->setIcon(0, GetIcon(52));
    return item;
}

}  // namespace

MOTListViewItem* ModelObjectTree::findCommodityGroupByName(const QString& name) const {
    // The folder is tested first, so its own name gives the folder and not a subgroup. After that
    // the top groups are tried in order and the first hit wins.
    if (commodityGroupsItem_->text(0) == name) return commodityGroupsItem_;
    for (int i = 0; i < commodityGroupsItem_->childCount(); ++i)
        if (MOTListViewItem* found = findChildItemByText(name, commodityGroupsItem_->child(i), KindCommodityGroup))
            return found;
    return nullptr;
}

void ModelObjectTree::addCommodityGroupItem(const QString& parentName, const QString& name, bool expandAndEdit,
                                            bool reveal) {
    MOTListViewItem* parent = findCommodityGroupByName(parentName);
    // An unknown parent adds nothing and gives no message.
    if (parent == nullptr) return;
    auto* item = new MOTListViewItem(parent, KindCommodityGroup);
    item->setDisplayText(name, KindFolder);
    item->makeEditable();
    item->setExpanded(expandAndEdit);
    item->setIcon(0, GetIcon(53));
    // Without reveal the item is added quietly: the current item, the folders above and
    // nameBeforeEdit_ stay as they were.
    if (!reveal) return;
    // The ancestors are opened from the top down before the editor starts, so that the new item is
    // in view. With expandAndEdit false the same lines close them.
    modelDataItem_->setExpanded(expandAndEdit);
    commodityGroupsItem_->setExpanded(expandAndEdit);
    parent->setExpanded(expandAndEdit);
    // Kept before the editor opens, because the old name can no longer be read from the item once
    // it is edited.
    nameBeforeEdit_ = name;
    if (expandAndEdit) {
        setCurrentItem(item);
        editItem(item, 0);
    }
}

// Searches the item and everything below it. A commodity group must match by its name and its
// parent's name, so with "Oil" under both "A" and "B", asking for parent "B" passes over the
// first. A report group is matched by its data text and parentName is ignored; other kinds give
// null.
MOTListViewItem* ModelObjectTree::findCommodityGroupItem(const QString& name, const QString& parentName,
                                                         QTreeWidgetItem* item, int kind) const {
    if (item == nullptr) return nullptr;
    bool match = false;
    if (kind == KindCommodityGroup) {
        if (item->text(0) == name) {
            QTreeWidgetItem* parent = item->parent();
            // An item without a parent has no parent's name to compare, so it matches only under
            // the translated name of the folder itself.
            match = parent != nullptr ? parent->text(0) == parentName : item->text(0) == tr("Commodity Groups");
        }
    } else if (kind == KindReportGroup) {
        match = CommodityMot(item)->hasDataText() && CommodityMot(item)->dataText() == name;
    }
    if (match) return CommodityMot(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (MOTListViewItem* found = findCommodityGroupItem(name, parentName, item->child(i), kind)) return found;
    return nullptr;
}

void ModelObjectTree::addCommodityItem(const QString& groupName, const QString& groupParentName, const QString& name,
                                       const QString& id, bool expand) {
    MOTListViewItem* group = nullptr;
    // The root's name is no other group's, and the manager names the root's parent by the root's
    // own name: a commodity filed in the root has its item in the folder.
    if (commodityGroupsItem_->text(0) == groupName &&
        (modelDataItem_->text(0) == groupParentName || groupName == groupParentName))
        group = commodityGroupsItem_;
    // The null test in the loop condition does two things: it skips the search when the folder was
    // chosen above, and it stops at the first group found.
    for (int i = 0; group == nullptr && i < commodityGroupsItem_->childCount(); ++i)
        group = findCommodityGroupItem(groupName, groupParentName, commodityGroupsItem_->child(i), KindCommodityGroup);
    if (group == nullptr) return;
    MOTListViewItem* item = NewCommodityItem(group, name, id);
    // The translated prefix, anywhere in the name, marks a duplicate. Such an item can be renamed
    // in the tree, while other commodities added here are not made editable.
    if (name.contains(tr("Copy of "), Qt::CaseSensitive)) item->makeEditable();
    setCurrentItem(item);
    group->setExpanded(expand);
}

// Does what addCommodityItem does for a parent already at hand, so no lookup by names can lead to
// a different group.
void ModelObjectTree::addPastedCommodityItem(QTreeWidgetItem* parent, const QString& name, const QString& id,
                                             bool expand) {
    if (parent == nullptr) return;
    MOTListViewItem* item = NewCommodityItem(parent, name, id);
    if (name.contains(tr("Copy of "), Qt::CaseSensitive)) item->makeEditable();
    setCurrentItem(item);
    parent->setExpanded(expand);
}

void ModelObjectTree::addDuplicatedCommodityItem(QTreeWidgetItem* parent, const QString& name, const QString& id) {
    if (parent == nullptr) return;
    MOTListViewItem* item = NewCommodityItem(parent, name, id);
    item->makeEditable();
    parent->setExpanded(true);
    setCurrentItem(item);
    // The name and id are stored before editItem opens the editor, so the values from before the
    // edit remain known.
    nameBeforeEdit_ = name;
    dataBeforeEdit_ = id;
    editItem(item, 0);
}

void ModelObjectTree::renameCommodityGroupItem(const QString& oldName, const QString& newName) {
    MOTListViewItem* item = findCommodityGroupByName(oldName);
    if (item == nullptr) return;
    item->setText(0, newName);
    // The second column repeats the name, so both texts change together.
    item->setText(1, newName);
    setCurrentItem(item);
}

void ModelObjectTree::replaceCommodityItems(const QString& oldName, const QString& newName, const QString& id) {
    if (oldName == newName) return;
    // Only the renamed commodity's items: another commodity of the old name, told apart by its id,
    // keeps its own.
    std::vector<MOTListViewItem*> items;
    // The items are collected before the first is deleted, since the walk goes by child indexes,
    // which deleting and adding would shift.
    CollectCommodityItems(commodityGroupsItem_, oldName, id, items);
    for (MOTListViewItem* item : items) {
        // The parent is read first, because the item is gone by the time its replacement is made.
        QTreeWidgetItem* parent = item->parent();
        // The filter, remembered and cut marks are dropped, not carried over to the fresh item.
        if (commodityFilterItem_ == item) commodityFilterItem_ = nullptr;
        if (rememberedItem_ == item) rememberedItem_ = nullptr;
        if (cutItem_ == item) cutItem_ = nullptr;
        delete item;
        auto* fresh = new MOTListViewItem(parent, KindCommodity);
        fresh->setDataText(id);
        fresh->setDisplayText(newName, KindFolder);
        fresh->setIcon(0, GetIcon(52));
        // When the commodity is filed in several groups, the last replacement ends up as the
        // current item.
        setCurrentItem(fresh);
    }
}

void ModelObjectTree::removeCommodityGroupItem(const QString& name) {
    MOTListViewItem* item = findCommodityGroupByName(name);
    // The folder answers to its own name in the lookup, but it is a fixed part of the tree and
    // must not be deleted.
    if (item == nullptr || item == commodityGroupsItem_) return;
    // Every item below the group is destroyed with it, so the pointers are tested against the
    // whole branch: a filter on a commodity two levels down is reset too.
    if (commodityFilterItem_ != nullptr && CommodityIsWithin(commodityFilterItem_, item)) commodityFilterItem_ = nullptr;
    if (rememberedItem_ != nullptr && CommodityIsWithin(rememberedItem_, item)) rememberedItem_ = nullptr;
    if (cutItem_ != nullptr && CommodityIsWithin(cutItem_, item)) cutItem_ = nullptr;
    deleteChildItems(item);
    delete item;
}

void ModelObjectTree::removeCommodityItem(const QString& groupName, const QString& name, const QString& id) {
    MOTListViewItem* group = findCommodityGroupByName(groupName);
    if (group == nullptr) return;
    // The search starts at the group and goes on into its subgroups. Only the first match is
    // removed.
    MOTListViewItem* item = findCommodityItem(name, group, id);
    if (item == nullptr) return;
    if (commodityFilterItem_ == item) commodityFilterItem_ = nullptr;
    if (rememberedItem_ == item) rememberedItem_ = nullptr;
    if (cutItem_ == item) cutItem_ = nullptr;
    delete item;
}

// Searches afresh from the folder after each deletion, so no child index outlives a change. A
// commodity filed in three groups takes three passes and a fourth search that finds nothing.
void ModelObjectTree::removeCommodityItemsNamed(const QString& name, const QString& id) {
    // The commodity's own items alone: an item of another commodity of that name stays.
    while (MOTListViewItem* item = findCommodityItem(name, commodityGroupsItem_, id)) {
        if (commodityFilterItem_ == item) commodityFilterItem_ = nullptr;
        if (rememberedItem_ == item) rememberedItem_ = nullptr;
        if (cutItem_ == item) cutItem_ = nullptr;
        delete item;
    }
}

void ModelObjectTree::clearCommodityGroupItems() {
    deleteChildItems(commodityGroupsItem_);
    commodityFilterItem_ = nullptr;
    // The clipboard may still hold an entry from the groups being dropped, so it is emptied to
    // keep a later paste from bringing it back.
    CommodityClipboard::instance()->clear();
    for (QAction* action : {groupFilterAction_, commodityFilterAction_})
        if (action != nullptr) action->setChecked(false);
}

// The start item is tested too, so a commodity can be passed as well as a group. The kind is
// tested before the match, so a group of the same name is not taken for the commodity.
MOTListViewItem* ModelObjectTree::findCommodityItem(const QString& name, QTreeWidgetItem* item, const QString& id) const {
    if (item == nullptr) return nullptr;
    MOTListViewItem* m = CommodityMot(item);
    if (m->itemKind == KindCommodity && CommodityEntryMatches(m->text(0), ItemId(m), name, id)) return m;
    for (int i = 0; i < item->childCount(); ++i)
        if (MOTListViewItem* found = findCommodityItem(name, item->child(i), id)) return found;
    return nullptr;
}
