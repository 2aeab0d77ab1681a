// The model tree in step with the model (the kernel's change handlers on blocks, views and find
// queries) and with the risk manager (scenarios and events).
#include <QtCore/QSignalBlocker>

#include "console/log.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/noderecords.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "views/setcommands.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "solver/solve.h"
#include "symfile/symprolog.h"
#include "tree/modelobjecttree.h"

namespace {

// Keeps the tree in step with objects owned elsewhere, by passing each change notice to code that
// finds the matching item and adds, renames, re-icons or deletes it. Blocks, views and find
// queries are found by the object pointer stored in their items; scenarios and events have no such
// pointer and are found by their visible text. Most handlers of the model's objects do nothing
// while loading_ is set. Where a single item is deleted, rememberedItem_ is cleared first if it
// points there. Block structure comes from the current root's block tree, and a set without an
// item causes the whole branch to be rebuilt.
int SyncMode() { return GraphModeManager::instance()->mode; }
// A cast from void* does not adjust the address, so the pointer handed in must point at the
// object's LoadSave part.
int32_t ClassOfObject(void* object) { return static_cast<LoadSave*>(object)->classId; }
MOTListViewItem* SyncMot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }

void SetEventIcon(MOTListViewItem* item, const QString& name) {
    // The type is looked up by name, so the risk manager must already know the event under that
    // name. Any other type value clears the icon.
    switch (RiskManager::instance()->eventType(name)) {
    case 0: item->setIcon(0, GetIcon(54)); break;
    case 1: item->setIcon(0, GetIcon(55)); break;
    default: item->setIcon(0, QIcon()); break;
    }
}

// Compares the exact text of direct children and returns the first match. A null folder gives
// null, so callers need not test for it.
MOTListViewItem* FirstChildNamed(QTreeWidgetItem* folder, const QString& name) {
    if (folder == nullptr) return nullptr;
    for (int i = 0; i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == name) return SyncMot(folder->child(i));
    return nullptr;
}

}  // namespace

MOTListViewItem* ModelObjectTree::blockItemOfSet(Set* set) const { return findItemByData(blocksItem_, set); }

void ModelObjectTree::onObjectAdded(void* object) {
    if (loading_) return;
    switch (ClassOfObject(object)) {
    case ClassSet: refreshBlockItems(static_cast<Set*>(object)); break;
    case ClassView: addViewItem(static_cast<View*>(object)); break;
    case ClassMatchChange: addFindQueryItem(static_cast<MatchChange*>(object), true); break;
    default: break;
    }
}

void ModelObjectTree::onObjectDeleting(void* object) {
    const int32_t classId = ClassOfObject(object);
    // Recorded before the loading_ test, so it is noted during a load too. Once set, it lets
    // clearModelItems and addFindQueryItem go ahead although the model is busy.
    if (SyncMode() != kGraphModeReport && classId == ClassRoot && object == CurrentModelRoot()) modelReplaced_ = true;
    if (loading_) return;
    switch (classId) {
    case ClassRoot: clearModelItems(static_cast<Root*>(object)); break;
    case ClassSet: removeBlockItem(static_cast<Set*>(object)); break;
    case ClassView:
    case ClassMatchChange:
        // Views and find queries share the favorites branch, so one search by object pointer
        // serves both. The branch item itself is never deleted here.
        if (MOTListViewItem* item = findItemByData(favoritesItem_, object)) {
            if (item != favoritesItem_) {
                if (rememberedItem_ == item) rememberedItem_ = nullptr;
                delete item;
            }
        }
        break;
    default: break;
    }
}

void ModelObjectTree::onObjectChanged(void* object) {
    if (loading_) return;
    switch (ClassOfObject(object)) {
    case ClassBlock: updateBlockItemName(static_cast<Block*>(object)); break;
    case ClassSet: updateBlockItem(static_cast<Set*>(object)); break;
    case ClassView: updateViewItemName(static_cast<View*>(object)); break;
    default: break;
    }
}

void ModelObjectTree::refreshBlockItems(Set* set) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    if (MOTListViewItem* item = blockItemOfSet(set)) {
        BlockTree* node = FindBlockTreeNode(root->blockTree, set);
        // While a solve is running, or when the block tree has no node for the set, the item keeps
        // its present expansion.
        if (node == nullptr || IsSolving() || node->set == nullptr) return;
        // A set that is not structural is shown closed. A structural one is opened, unless the
        // commodity filter is active, in which case its state is left alone.
        if (node->set->kind != StructuralSet) item->setExpanded(false);
        else if (!commodityFilterActive_) item->setExpanded(true);
        return;
    }
    // With no item for the set, the branch is emptied and filled again from the block tree instead
    // of inserting one item. Item pointers into this branch must not be kept across the call.
    deleteChildItems(blocksItem_);
    addBlockItems(blocksItem_, root->blockTree);
}

void ModelObjectTree::updateBlockItem(Set* set) {
    // Sets of other kinds have no place in the block branch; without this test, each change to one
    // would find no item and rebuild the branch.
    if (set == nullptr || (set->kind != StructuralSet && set->kind != BlockSet)) return;
    MOTListViewItem* item = blockItemOfSet(set);
    if (item == nullptr) {
        refreshBlockItems(set);
        return;
    }
    Root* root = CurrentModelRoot();
    BlockTree* node = root != nullptr ? FindBlockTreeNode(root->blockTree, set) : nullptr;
    if (node != nullptr && !IsSolving() && node->set != nullptr) {
        if (node->set->kind != StructuralSet) item->setExpanded(false);
        else if (!commodityFilterActive_) item->setExpanded(true);
    }
    // During a save the icon and the editable flag are left untouched; the expansion above is
    // still updated.
    if (!IsSavingModel()) {
        if (set->kind != BlockSet) {
            item->setIcon(0, GetIcon(48));
        } else {
            item->setIcon(0, GetIcon(49));
            item->makeEditable();
        }
    }
}

void ModelObjectTree::updateBlockItemName(Block* block) {
    if (block == nullptr || block->base.name == nullptr) return;
    // A std::function rather than a plain lambda, because the search calls itself by name. The
    // block is matched through the set stored in the item, since the item does not hold the block
    // directly.
    std::function<MOTListViewItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> MOTListViewItem* {
        for (int i = 0; i < item->childCount(); ++i) {
            // The branch may hold plain items too (placeholders of branches not filled yet).
            auto* child = dynamic_cast<MOTListViewItem*>(item->child(i));
            if (child == nullptr) continue;
            auto* set = static_cast<Set*>(child->object());
            if (child->itemKind == KindBlock && set != nullptr && set->block == block) return child;
            if (MOTListViewItem* found = find(child)) return found;
        }
        return nullptr;
    };
    if (MOTListViewItem* item = find(blocksItem_)) {
        const QString name = QString::fromUtf8(block->base.name);
        item->setText(0, name);
        item->setText(1, name);
    }
}

void ModelObjectTree::removeBlockItem(Set* set) {
    if (set == nullptr || (set->kind != StructuralSet && set->kind != BlockSet)) return;
    MOTListViewItem* item = blockItemOfSet(set);
    if (item == nullptr || item == blocksItem_) return;
    QTreeWidgetItem* parent = item->parent();
    // The children are detached first, because deleting a QTreeWidgetItem deletes its children
    // too. They go to the end of the parent's list: removing A, which holds B and C, from P leaves
    // B and C as the last children of P.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    parent->addChildren(children);
    if (rememberedItem_ == item) rememberedItem_ = nullptr;
    delete item;
}

void ModelObjectTree::updateViewItemName(View* view) {
    MOTListViewItem* item = findItemByData(favoritesItem_, view);
    // The search may return the branch item itself, which must keep its own label. A view without
    // a name leaves the old text standing.
    if (item == nullptr || item == favoritesItem_ || view->base.name == nullptr) return;
    const QString name = QString::fromUtf8(view->base.name);
    item->setText(0, name);
    item->setText(1, name);
}

void ModelObjectTree::addFindQueryItem(MatchChange* query, bool selectAndEdit) {
    // The object pointer is the key, so a second notice for the same query adds no second item.
    if (query == nullptr || findItemByData(favoritesItem_, query) != nullptr) return;
    if (IsModelBusy() && !modelReplaced_) return;
    auto* item = new MOTListViewItem(favoritesItem_, KindFindQuery);
    // Must be set for the item to be found again by findItemByData, both for the duplicate test
    // above and on deletion.
    item->setObject(query);
    item->setDisplayText(QString::fromUtf8(query->name != nullptr ? query->name : ""), KindFolder);
    item->makeEditable();
    item->setIcon(0, GetIcon(61));
    if (selectAndEdit) {
        modelDataItem_->setExpanded(true);
        favoritesItem_->setExpanded(true);
        setCurrentItem(item);
        editItem(item, 0);
    }
}

void ModelObjectTree::clearModelItems(Root* root) {
    // Deleting a root that is not the current one leaves the tree alone, as its branches show the
    // current model.
    if (root == nullptr || root != CurrentModelRoot()) return;
    if (!modelReplaced_ && IsModelBusy()) return;
    // Keeps the tree's own signals, such as a change of current item, from reaching listeners
    // while the items are being destroyed. The blocker lifts itself at the end of the scope.
    const QSignalBlocker blocker(this);
    deleteChildItems(blocksItem_);
    deleteChildItems(favoritesItem_);
    deleteChildItems(periodGroupsItem_);
}

namespace {

// Carries the search through the void* context of ForEachSetMember, whose callback is a lambda
// without captures. The name is held as UTF-8 bytes to be compared directly with the node's char*
// name.
struct BlockSearch {
    QByteArray name;
    Node* found = nullptr;
};

}  // namespace

void ModelObjectTree::selectBlockInDisplay(MOTListViewItem* item) {
    if (item == nullptr || item->itemKind != KindBlock) return;
    auto* set = static_cast<Set*>(item->object());
    if (set == nullptr) return;
    if (set->kind == StructuralSet) {
        // An open block: its members become the selection, every block hiding one opened.
        UncoverSetCB(set);
        return;
    }
    // Called before the current root is read, so that the code below works with the root in force
    // after the switch.
    rootSwitch();
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // The old selection is cleared before the search, so when no block of that name is found,
    // nothing stays selected.
    UnselectAll(root);
    BlockSearch search{item->text(0).toUtf8()};
    ForEachSetMember(root->topGraph, set, [](void* context, void* object) {
        auto* s = static_cast<BlockSearch*>(context);
        auto* node = static_cast<Node*>(object);
        // The class is tested before the name is read, since a set may hold members that are not
        // blocks. The test on found keeps the first match, as the callback returns 0 even after a
        // hit and so does not ask for the walk to end.
        if (s->found == nullptr && static_cast<LoadSave*>(object)->classId == ClassBlock && node->name != nullptr &&
            s->name == node->name)
            s->found = node;
        return 0;
    }, &search);
    if (search.found == nullptr) return;
    if (GDisplayWidget* display = DisplayWidget()) {
        display->setGraph(root->topGraph);
        display->setDamageRect(15000, 15000, 0, 0);
        display->updateDamageRect();
    }
    SelectObject(&search.found->base);
    if (GDisplayWidget* display = DisplayWidget()) display->repaintUnlessSuspended();
    RedrawMapView();
    RefreshSetBrowserIfShown(nullptr);
}

// ---- The risk manager's signals.

MOTListViewItem* ModelObjectTree::eventFolderOf(const QString& type) const {
    // Any type other than "Planned" falls to the unplanned folder, so a caller that must reject
    // unknown types has to test them first, as newEventAddedInModelSlot does. Either folder may be
    // null.
    return type == QLatin1String("Planned") ? plannedEventsItem_ : unplannedEventsItem_;
}

void ModelObjectTree::newEventAddedInModelSlot(QString name, QString type) {
    // The risk manager sends only these two; anything else is a caller's fault worth a log line.
    if (type != QLatin1String("Planned") && type != QLatin1String("Unplanned")) {
        LogPrintf("ModelObjectTree: event \"%s\" of unknown type \"%s\" not added\n", name.toUtf8().constData(),
                  type.toUtf8().constData());
        return;
    }
    MOTListViewItem* folder = eventFolderOf(type);
    if (folder == nullptr) return;
    auto* item = new MOTListViewItem(folder, KindEvent);
    item->setDisplayText(name, KindFolder);
    item->makeEditable();
    SetEventIcon(item, name);
    if (!folder->isExpanded()) {
        folder->setExpanded(true);
        if (folder->parent() != nullptr) folder->parent()->setExpanded(true);
    }
    setCurrentItem(item);
}

void ModelObjectTree::duplicateEventAddedInModelSlot() { RenameSlot(); }

void ModelObjectTree::duplicateScenarioInModelSlot(QString) { RenameSlot(); }

void ModelObjectTree::eventDeletedInModelSlot(QString name, QString type) {
    if (MOTListViewItem* item = FirstChildNamed(eventFolderOf(type), name)) {
        if (rememberedItem_ == item) rememberedItem_ = nullptr;
        delete item;
    }
}

void ModelObjectTree::eventRenamedInModelSlot(QString oldName, QString newName, QString type) {
    if (MOTListViewItem* item = FirstChildNamed(eventFolderOf(type), oldName)) item->setText(0, newName);
    if (scenariosItem_ == nullptr) return;
    // An event is also listed below each scenario it is linked to. These copies are found by text
    // alone, so one left with the old name would be missed by later unlinking or renaming.
    for (int i = 0; i < scenariosItem_->childCount(); ++i) {
        QTreeWidgetItem* scenario = scenariosItem_->child(i);
        for (int j = 0; j < scenario->childCount(); ++j)
            if (scenario->child(j)->text(0) == oldName) scenario->child(j)->setText(0, newName);
    }
}

void ModelObjectTree::newScenarioAddedInModelSlot(QString name) {
    if (scenariosItem_ == nullptr) return;
    auto* item = new MOTListViewItem(scenariosItem_, KindScenario);
    item->setDisplayText(name, KindFolder);
    item->makeEditable();
    // The manager is asked by name, so the scenario must be registered there before this slot
    // runs.
    item->setIcon(0, GetIcon(RiskManager::instance()->isExcludedFromKpi(name) ? 69 : 68));
    setCurrentItem(item);
    if (!scenariosItem_->isExpanded()) scenariosItem_->setExpanded(true);
}

void ModelObjectTree::scenarioDeletedInModelSlot(QString name) {
    if (MOTListViewItem* item = FirstChildNamed(scenariosItem_, name)) {
        deleteChildItems(item);
        if (rememberedItem_ == item) rememberedItem_ = nullptr;
        delete item;
    }
}

void ModelObjectTree::scenarioRenamedInModelSlot(QString oldName, QString newName) {
    if (MOTListViewItem* item = FirstChildNamed(scenariosItem_, oldName)) item->setText(0, newName);
}

void ModelObjectTree::linkEventToScenarioSlot(QString event, QString scenario) {
    MOTListViewItem* target = nullptr;
    if (scenariosItem_ != nullptr) {
        // The scenarios folder itself is accepted as a target when its own text matches; otherwise
        // the first matching scenario is taken.
        if (scenariosItem_->text(0) == scenario) target = scenariosItem_;
        for (int i = 0; target == nullptr && i < scenariosItem_->childCount(); ++i)
            target = findChildItemByText(scenario, scenariosItem_->child(i), KindScenario);
    }
    // An unknown scenario adds no link and clears the current item.
    if (target == nullptr) {
        setCurrentItem(nullptr);
        return;
    }
    auto* item = new MOTListViewItem(target, KindEvent);
    item->setDisplayText(event, KindFolder);
    item->makeEditable();
    SetEventIcon(item, event);
    if (!target->isExpanded()) target->setExpanded(true);
    // The scenario becomes current, not the new link below it.
    setCurrentItem(target);
}

void ModelObjectTree::removeLinkEventToScenarioSlot(QString event, QString scenario) {
    if (scenariosItem_ == nullptr) return;
    for (int i = 0; i < scenariosItem_->childCount(); ++i) {
        QTreeWidgetItem* s = scenariosItem_->child(i);
        // A scenario of another name, or one of this name without the event, lets the search go
        // on. At most one link is removed per call.
        if (s->text(0) != scenario) continue;
        if (MOTListViewItem* item = FirstChildNamed(s, event)) {
            if (rememberedItem_ == item) rememberedItem_ = nullptr;
            delete item;
            return;
        }
    }
}

void ModelObjectTree::deleteAllScenariosAndEventsSlot() {
    // The folders stay and lose only their children; one that does not exist is skipped.
    for (MOTListViewItem* folder : {scenariosItem_, plannedEventsItem_, unplannedEventsItem_})
        if (folder != nullptr) deleteChildItems(folder);
}

void ModelObjectTree::updateScenarioIncludeInKpiMenuSlot() {
    // Only the selected item is re-iconed, and only a scenario: the signal also comes with solve
    // results, read while an event or a block may be the selected item.
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindScenario) return;
    item->setIcon(0, GetIcon(RiskManager::instance()->isExcludedFromKpi(item->text(0)) ? 69 : 68));
}

void ModelObjectTree::updateScenarioIncludeCostsMenuSlot() {
    if (scenariosItem_ != nullptr)
        scenariosItem_->setIcon(0, GetIcon(RiskManager::instance()->includePenaltyCosts() ? 70 : 71));
}
