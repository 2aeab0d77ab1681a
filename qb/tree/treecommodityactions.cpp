// The actions on commodity groups and commodities of the model tree: the commodity list, new groups,
// the display filter by a group or a commodity (with its icons), cut, copy and paste through the
// commodity clipboard, duplicates, deletions and the property windows.
#include <QtGui/QAction>

#include "console/graphmode.h"
#include "console/messages.h"
#include "display/gdcore.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "editors/attachpoints.h"
#include "editors/commodityproperties.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/netedit.h"
#include "symfile/symprolog.h"
#include "tree/modelobjecttree.h"

namespace {

// Carries the menu choices on commodities to the group manager, the commodity list and the
// dialogs, then brings the tree and display into line. A filter is remembered in
// commodityFilterItem_, whose branch has its own icons until slotTurnOffFilter restores them. A
// cut only marks cutItem_ and fills the clipboard; the source leaves its group after a paste has
// succeeded. The paste therefore depends on the clipboard and cutItem_ together, and copying a
// commodity clears the mark.
MOTListViewItem* ActionMot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }

bool ActionInMapMode() { return GraphModeManager::instance()->mode == kGraphModeMap; }

// The commodity id of an item, a null string when it has none.
QString IdOf(const MOTListViewItem* item) {
    return item->hasDataText() && !item->dataText().isEmpty() ? item->dataText() : QString();
}

// An item counts as within itself. The paste needs this twice: a cut group is no target for
// itself, and pointers to the moved item are reset along with those to the items below it.
bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* p = item; p != nullptr; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Calls come in pairs, on and then off, and both do nothing outside map mode.
void SuspendMap(bool on) {
    if (!ActionInMapMode()) return;
    if (MapWidget* map = MapWidget::existing()) map->suspendRefresh(on);
}

void Repaint() {
    if (GDisplayWidget* display = DisplayWidget()) RepaintDisplay(display);
}

// The display shows the current root's graph with nothing damaged yet.
void ShowRootGraph() {
    GDisplayWidget* display = DisplayWidget();
    Root* root = CurrentModelRoot();
    if (display == nullptr || root == nullptr) return;
    display->setGraph(root->topGraph);
    // The corners are given in reverse order, 15000 before 0, which makes the rectangle an empty
    // one.
    display->setDamageRect(15000, 15000, 0, 0);
}

// These must stay the numbers the items are created with, 53 in addCommodityGroupItem and 52 in
// NewCommodityItem, so that ending a filter gives an item back the look it had.
int PlainIcon(const MOTListViewItem* item) { return item->itemKind == KindCommodityGroup ? 53 : 52; }

}  // namespace

// The flag and the turn-off action change together here, so that the action can be chosen just
// while a filter is active.
void ModelObjectTree::setCommodityFilterActive(bool on) {
    commodityFilterActive_ = on;
    if (filterOffAction_ != nullptr) filterOffAction_->setEnabled(on);
}



void ModelObjectTree::slotOpenCommodity() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    setCurrentCommodityGroup(item->text(0), IdOf(item));
    // The UTF-8 arrays are named locals because the dialog gets bare pointers into them, which
    // must stay valid throughout the call. The id is read back from the member set on the line
    // before.
    const QByteArray name = item->text(0).toUtf8(), id = currentCommodityGroupData_.toUtf8();
    // An empty id is passed as a null pointer, not as an empty string.
    ShowCommodityUIDialog(name.constData(), false, currentCommodityGroupData_.isEmpty() ? nullptr : id.constData());
}

void ModelObjectTree::slotAddCommodityToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    setCurrentCommodityGroup(item->text(0), IdOf(item));
    rememberedItem_ = item;
    // The manager reads the chosen group back through currentCommodityGroupName.
    ShowCommodityUIDialog(nullptr, true, nullptr);
}

void ModelObjectTree::slotNewCommodityGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    const QString parent = item->text(0);
    CommodityGroupManager* groups = CommodityGroupManager::instance();
    const QString name = groups->makeUniqueName(tr("Group"), true);
    // The item is added only when the manager accepted the group, so a refusal leaves the tree as
    // it was. The editor then opens on the generated name.
    if (groups->addGroup(parent, name, tr("Description of group")) != nullptr)
        addCommodityGroupItem(parent, name, true, true);
}

// Serves both filter actions; group chooses between selecting all the names gathered from the item
// and selecting one commodity by name and id. Unchecking either action turns the whole filter off.
void ModelObjectTree::filterDisplayBy(bool on, bool group) {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (!on) {
        slotTurnOffFilter();
        return;
    }
    SuspendMap(true);
    setCommodityFilterActive(true);
    // The former filter's icons are reset before the new item is marked. The new item may lie in
    // the former one's branch, and resetting afterwards would wipe out its mark.
    if (commodityFilterItem_ != nullptr) {
        commodityFilterItem_->setIcon(0, GetIcon(PlainIcon(commodityFilterItem_)));
        showPlainIcons(commodityFilterItem_);
    }
    commodityFilterItem_ = item;
    bool found = false;
    if (group) {
        item->setIcon(0, GetIcon(72));
        showFilterIcons(item);
        QStringList names;
        collectItemTexts(item, names);
        ShowRootGraph();
        found = CommodityListData::instance()->selectCommodities(names);
    } else {
        item->setIcon(0, GetIcon(73));
        ShowRootGraph();
        found = CommodityListData::instance()->selectCommodity(item->text(0), IdOf(item));
    }
    if (ActionInMapMode()) {
        // Runs while the map is still held, so the map is drawn once, with the blocks already
        // redone.
        ReblockCB(false);
        SuspendMap(false);
        RedrawMapView();
    } else if (group || found) {
        // A group filter repaints even when nothing was found, whereas a single commodity that was
        // not found leaves the display unpainted.
        Repaint();
    }
    // Neither message undoes the filter: the item keeps its mark and the turn-off action stays
    // enabled.
    if (!found && group)
        ShowMessageDialogQString(mainWindow_, kMessageInformation, tr("There are no valid commodities in this group."),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    else if (!found)
        ShowMessageDialogQString(mainWindow_, kMessageCritical, tr("Invalid commodity to filter."), nullptr, nullptr,
                                 nullptr, nullptr, kMessageDefaultOk, false);
}

void ModelObjectTree::slotFilterCommodityGroup(bool on) { filterDisplayBy(on, true); }

void ModelObjectTree::slotFilterCommodityItem(bool on) { filterDisplayBy(on, false); }

// Applies the filter already set once more, without touching the icons or the active flag. It
// reads the names from the tree item, which must therefore still exist; this is why the removing
// methods reset commodityFilterItem_.
void ModelObjectTree::applyCommodityFilter() {
    MOTListViewItem* item = commodityFilterItem_;
    if (item == nullptr || (item->itemKind != KindCommodityGroup && item->itemKind != KindCommodity)) return;
    if (item->itemKind == KindCommodityGroup) {
        QStringList names;
        collectItemTexts(item, names);
        ShowRootGraph();
        const bool found = CommodityListData::instance()->selectCommodities(names);
        Repaint();
        if (!found)
            ShowMessageDialogQString(mainWindow_, kMessageInformation,
                                     tr("There are no valid commodities in this group."), nullptr, nullptr, nullptr,
                                     nullptr, kMessageDefaultOk, false);
        return;
    }
    ShowRootGraph();
    // Only a commodity that was found leads to a repaint, while the group case above repaints
    // before it reports.
    if (!CommodityListData::instance()->selectCommodity(item->text(0), IdOf(item)))
        ShowMessageDialogQString(mainWindow_, kMessageCritical, tr("Invalid commodity to filter."), nullptr, nullptr,
                                 nullptr, nullptr, kMessageDefaultOk, false);
    else
        Repaint();
}

void ModelObjectTree::slotTurnOffFilter() {
    setCommodityFilterActive(false);
    for (QAction* a : {groupFilterAction_, commodityFilterAction_})
        if (a != nullptr) a->setChecked(false);
    if (commodityFilterItem_ != nullptr) {
        // The icons are restored before the pointer is dropped, since it is the only record here
        // of which branch carries the filter icons.
        commodityFilterItem_->setIcon(0, GetIcon(PlainIcon(commodityFilterItem_)));
        showPlainIcons(commodityFilterItem_);
        commodityFilterItem_ = nullptr;
    }
    SuspendMap(true);
    // Clears the bits 2 and 128 and keeps the other display options: 131, which is 128 + 2 + 1,
    // becomes 1. This comes before the filters are applied again below, so that they work from the
    // reduced options.
    if (Root* root = CurrentModelRoot()) root->displayOptions &= ~(2u | 128u);
    if (GDisplayWidget* display = DisplayWidget()) {
        GdApplyDisplayFilters(&display->view());
        RepaintDisplay(display);
    }
    if (ActionInMapMode()) {
        SuspendMap(false);
        RedrawMapView();
    }
}

void ModelObjectTree::slotCutCommodityGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindCommodityGroup) return;
    CommodityGroupManager::instance()->copyGroupToClipboard(item->text(0));
    // Nothing is removed from the tree yet. The item is only marked, so a cut that is not followed
    // by a paste leaves the group where it is.
    cutItem_ = item;
    // A group can go into another group or into the root folder, so both paste actions are
    // enabled. Cutting a commodity enables the group one alone.
    for (QAction* a : {groupPasteAction_, folderPasteAction_})
        if (a != nullptr) a->setEnabled(true);
}

void ModelObjectTree::slotCutCommodityItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindCommodity || item->parent() == nullptr) return;
    // The parent's name goes along because the same commodity can be filed in several groups, and
    // the cut concerns this one.
    CommodityGroupManager::instance()->cutCommodityToClipboard(item->text(0), IdOf(item), item->parent()->text(0));
    cutItem_ = item;
    if (groupPasteAction_ != nullptr) groupPasteAction_->setEnabled(true);
}

void ModelObjectTree::slotCopyCommodityItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindCommodity || item->parent() == nullptr) return;
    CommodityGroupManager::instance()->copyCommodityToClipboard(item->text(0), IdOf(item), item->parent()->text(0));
    // The copy takes the cut's place on the clipboard: the next paste copies, and the cut one stays
    // where it is.
    cutItem_ = nullptr;
    if (groupPasteAction_ != nullptr) groupPasteAction_->setEnabled(true);
}

void ModelObjectTree::slotPasteCommodityGroup() {
    MOTListViewItem* target = firstSelectedItem();
    if (target == nullptr) return;
    auto critical = [this](const QString& text) {
        ShowMessageDialogQString(mainWindow_, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr,
                                 kMessageDefaultOk, false);
    };
    // The root folder is accepted by identity, beside items of the group kind. A commodity cannot
    // take a paste.
    if (target->itemKind != KindCommodityGroup && target != commodityGroupsItem_) {
        critical(tr("Invalid destination for pasting action."));
        return;
    }
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    if (clipboard->held == nullptr) {
        critical(tr("Buffer empty for pasting action."));
        return;
    }
    CommodityGroupManager* groups = CommodityGroupManager::instance();
    // A cut one moves as it is now: what was changed in a group since the cut goes with it. Held
    // afresh as a cut, the move is a move also after a first paste that was refused, which left the
    // clipboard copying.
    if (cutItem_ != nullptr && cutItem_->itemKind == KindCommodityGroup && !clipboard->holdsCommodity())
        groups->copyGroupToClipboard(cutItem_->text(0));
    else if (cutItem_ != nullptr && cutItem_->itemKind == KindCommodity && clipboard->holdsCommodity() &&
             cutItem_->parent() != nullptr)
        groups->cutCommodityToClipboard(cutItem_->text(0), IdOf(cutItem_), cutItem_->parent()->text(0));
    // The refresh above writes to the clipboard again, so the earlier test no longer vouches for
    // held, which is dereferenced from here on.
    if (clipboard->held == nullptr) {
        critical(tr("Buffer empty for pasting action."));
        return;
    }
    // A group is not pasted into itself.
    if (target->text(0) == clipboard->held->name) return;
    // Nor into one of its own subgroups: the move would delete the source with the new copy in it.
    if (cutItem_ != nullptr && !clipboard->holdsCommodity() && IsWithin(target, cutItem_)) {
        critical(tr("Invalid destination for pasting action."));
        return;
    }
    const bool commodity = clipboard->holdsCommodity();
    // A cut's first paste files a commodity without its item; later pastes, as copies, with it.
    const bool cutForm = clipboard->mode == 0;
    // The name and id are copied as values, and the mode is read above, before the manager's
    // paste, which can change what the clipboard holds.
    const QString heldName = clipboard->held->name, heldId = clipboard->held->id;
    // A moved group's items are found by name while the copy is filled: the source's are out of
    // the tree meanwhile, and back in place when the paste is refused.
    QTreeWidgetItem* sourceParent = cutItem_ != nullptr && !commodity ? cutItem_->parent() : nullptr;
    // The index is kept so that the item returns to its exact place: the second of three children
    // is taken from index 1 and inserted there again. takeChild does not delete the item, so
    // cutItem_ stays valid in between.
    const int sourceIndex = sourceParent != nullptr ? sourceParent->indexOfChild(cutItem_) : -1;
    if (sourceParent != nullptr) sourceParent->takeChild(sourceIndex);
    const bool ok = groups->paste(target->text(0));
    // The item goes back whether or not the paste succeeded. After a refusal it belongs there, and
    // after a success the removal below still needs its parent's name.
    if (sourceParent != nullptr) sourceParent->insertChild(sourceIndex, cutItem_);
    // Only the first paste of a cut commodity lacks an item; adding one in the other cases would
    // show the commodity twice.
    if (ok && commodity && cutForm) addPastedCommodityItem(target, heldName, heldId, true);
    // The source is removed only after a paste that succeeded. For a plain copy cutItem_ is null
    // and the source stays.
    if (ok && cutItem_ != nullptr) {
        QTreeWidgetItem* parent = cutItem_->parent();
        // The moved one itself: its group may also hold a subgroup or a commodity of the same name.
        groups->takeCommodityFromGroup(cutItem_->text(0), parent != nullptr ? parent->text(0) : QString(),
                                       cutItem_->itemKind == KindCommodityGroup, IdOf(cutItem_));
        // The manager has already dropped its entry, which it finds by texts read from this item.
        // Emptying cutItem_ before the delete means that pasting again adds a copy and removes
        // nothing.
        MOTListViewItem* gone = cutItem_;
        cutItem_ = nullptr;
        if (commodityFilterItem_ != nullptr && IsWithin(commodityFilterItem_, gone)) commodityFilterItem_ = nullptr;
        if (rememberedItem_ != nullptr && IsWithin(rememberedItem_, gone)) rememberedItem_ = nullptr;
        deleteChildItems(gone);
        delete gone;
    }
    // The target is still there, because a target within the cut group was refused above.
    target->setExpanded(true);
}

void ModelObjectTree::slotDeleteCommodityGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    // The mark is dropped before the manager is called, since the item may be gone when it returns
    // and a later paste must not reach for it.
    if (item == cutItem_) cutItem_ = nullptr;
    CommodityGroupManager::instance()->deleteGroup(item->text(0));
}

void ModelObjectTree::slotDeleteCommodityItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->parent() == nullptr) return;
    // The parent is taken beforehand, because the item may no longer exist once the removal is
    // done and the selection moves to the parent. When the manager refuses, the selection stays.
    QTreeWidgetItem* parent = item->parent();
    if (item == cutItem_) cutItem_ = nullptr;
    if (CommodityGroupManager::instance()->removeCommodityFromGroup(parent->text(0), item->text(0), IdOf(item)))
        setCurrentItem(parent);
}

void ModelObjectTree::slotDuplicateCommodityItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->parent() == nullptr) return;
    QTreeWidgetItem* parent = item->parent();
    CommodityGroupManager* groups = CommodityGroupManager::instance();
    // This translated prefix is the text that addCommodityItem and addPastedCommodityItem look for
    // when they decide whether an item can be renamed, so it must stay the same in all three
    // places.
    const QString name = groups->makeUniqueName(tr("Copy of ") + item->text(0), false);
    // The duplicate gets a null id instead of the source's, so it is known by its name alone,
    // which is why that name is made unique first.
    if (groups->addDuplicateCommodity(parent->text(0), item->text(0), name, IdOf(item), QString()))
        addDuplicatedCommodityItem(parent, name, QString());
    Repaint();
}

void ModelObjectTree::slotPropertiesCommodityGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    CommodityGroupPropertyDialogImpl* dialog = CommodityGroupPropertyDialogImpl::instance(mainWindow_, nullptr);
    dialog->setGroupContents();
    dialog->setGroupName(item->text(0));
    dialog->setDescription(CommodityGroupManager::instance()->groupDescription(item->text(0)));
    // The list is flat, with a name at each even index and its id right after it. A child without
    // an id still fills its place with a null string, so "Oil" with id "7" and "Gas" without one
    // give "Oil", "7", "Gas" and a null string.
    QStringList contents;
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = ActionMot(item->child(i));
        contents << child->text(0) << (child->hasDataText() ? child->dataText() : QString());
    }
    dialog->showContents(contents);
    dialog->setParentGroup(item, item == commodityGroupsItem_);
    dialog->show();
}

void ModelObjectTree::slotPropertiesCommodityItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    CommodityListData* list = CommodityListData::instance();
    const int rows = list->rowCount();
    for (int i = 0; i < rows; ++i) {
        // The list is read through a cursor: the first call goes to the start, later ones step on,
        // and the row count ends the loop. Nothing else may move the cursor meanwhile.
        const CommodityRecord& record = i == 0 ? list->firstRecord() : list->nextRecord();
        if (!CommodityEntryMatches(record.name, record.id, item->text(0), IdOf(item))) continue;
        CommodityPropertyDialogImpl* dialog = CommodityPropertyDialogImpl::instance(mainWindow_, nullptr);
        // The id appears on a second line in brackets: name "Oil" with id "7" is shown as "Oil"
        // above "(7)", and without an id the name stands alone.
        dialog->setCommodityName(record.id.isEmpty() ? record.name : record.name + "\n(" + record.id + ")");
        dialog->setCommodityDescription(record.description);
        dialog->setCommodityFamily(record.family);
        dialog->show();
        // The first matching record ends the search. When none matches, no window opens.
        return;
    }
}
