// The block, saved view, find query and period group actions of the model tree's context menus. The
// model objects do the work; the items follow them through the kernel's change handlers
// (treesync.cpp).
#include <QtCore/QMetaObject>
#include <QtWidgets/QMessageBox>

#include <algorithm>

#include "analysisui/barchart.h"
#include "analysisui/listpicker.h"
#include "analysisui/scenarioui.h"
#include "console/graphmode.h"
#include "console/messages.h"
#include "dataeditor/querywindows.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "groups/periodgroups.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelprofile.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "shell/gui/fitzoom.h"
#include "scenario/riskmanager.h"
#include "symfile/symblocks.h"
#include "tree/modelobjecttree.h"
#include "views/findreplace.h"
#include "views/setcommands.h"

namespace {

// Turns menu choices into calls on the model. The slots start from the first selected tree item,
// mostly through typed getters that give null for an item of another kind, and a null ends the
// slot without a message. Blocking and unblocking hold the map around the change. The slots that
// alter blocks, find queries or period groups in place set the modified flag themselves, and the
// find slots share one way of preparing the dialog.
bool BlockInMapMode() { return GraphModeManager::instance()->mode == kGraphModeMap; }

// The map view holds its refresh while a block changes, then draws the result once.
void HoldMap() {
    // ReleaseMap makes the same mode test, so a hold and its release must both run in the same
    // mode to stay paired. There may be no map widget, hence the test of the pointer.
    if (!BlockInMapMode()) return;
    if (MapWidget* map = MapWidget::existing()) map->suspendRefresh(true);
}

void ReleaseMap() {
    if (!BlockInMapMode()) return;
    // The suspension is lifted before the redraw is asked for, so the one drawing shows the
    // finished block.
    if (MapWidget* map = MapWidget::existing()) map->suspendRefresh(false);
    RedrawMapView();
}

// The id is used directly as an index into the load/save table, so it must be a valid class id.
// The -1 that ends the node class list must not reach it.
QString ClassLabel(int32_t classId) { return QObject::tr(LSTable()[classId].name); }

// The generic link functions take the addresses of the list's end pointers, so that they can
// change root->matchFirst itself when the list was empty or its first query goes. ListTail does
// the same for matchLast.
LoadSave** ListHead(Root* root) { return reinterpret_cast<LoadSave**>(&root->matchFirst); }
LoadSave** ListTail(Root* root) { return reinterpret_cast<LoadSave**>(&root->matchLast); }

}  // namespace

Set* ModelObjectTree::selectedBlockSet() const {
    MOTListViewItem* item = firstSelectedItem();
    // The cast is unchecked, so the item kind has to vouch for the object's type first.
    return item != nullptr && item->itemKind == KindBlock ? static_cast<Set*>(item->object()) : nullptr;
}

// ---- Blocks.

void ModelObjectTree::BlockSlot() {
    Set* set = selectedBlockSet();
    if (set == nullptr) return;
    HoldMap();
    BlockSetCB(set);
    // The view is fitted while the map is still held, so the map draws once, after both the
    // blocking and the fitting.
    FitViewToNodes(0, true);
    ReleaseMap();
}

void ModelObjectTree::UnblockSlot() {
    Set* set = selectedBlockSet();
    // Unblocking goes by name, so a set without one cannot be passed on.
    if (set == nullptr || set->name == nullptr) return;
    HoldMap();
    UnblockSetByName(CurrentModelRoot(), set->name, DisplayWidget());
    ReleaseMap();
}

void ModelObjectTree::BlockAddSelectedSlot() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    Set* selected = FindSelectedSet(root, MaskSet);
    if (selected == nullptr) return;
    // An empty selection gets a message, while a missing selection set ends the slot silently.
    // Testing here keeps the user from confirming the addition of nothing.
    if (IsSetEmpty(root, selected)) {
        ScenarioMessageBox(this, QMessageBox::Information, tr("Add selected to block"), tr("No selection in the model is found."));
        return;
    }
    Set* block = selectedBlockSet();
    if (block == nullptr) return;
    if (!AskYesNoQuestion(window(), tr("Add selected to the \"%1\" block?").arg(QString::fromUtf8(block->name)), false))
        return;
    PropagateBlockSelection(root->topGraph);
    Set* accumulator = FindSetByName(root, "Accumulator", MaskSet);
    if (accumulator == nullptr) accumulator = CreateSet(root, "Accumulator", MaskSet, ObjFlagWorkingSelection);
    if (accumulator == nullptr) return;
    // The accumulator is found again by name from one call to the next, so what an earlier use
    // left in it must go first.
    ClearSet(root, accumulator);
    // The selection and the block's present members are gathered in turn, and the total is written
    // back to the block. Without the second call the block would lose its former members:
    // selection {A, B} and block {B, C} are to end as {A, B, C}.
    CombineSelectionWithSet(root, selected, 0);
    CombineSelectionWithSet(root, block, 0);
    StoreSelectionInSet(root, block);
    // The block's members are saved with the model: a close must offer to save them.
    SetModelModified(true);
    // An open set browser is refreshed directly, while the block's other followers learn of the
    // change through the notice below.
    RefreshSetBrowserIfShown(block);
    NotifyObjChanged(block, ChangeFieldChanged, nullptr);
}

void ModelObjectTree::BlockPropertiesSlot() {
    if (Set* set = selectedBlockSet()) OpenSetBrowser(set);
}

// Serves three slots that differ only in the window function they pass. The list handed over holds
// a single node, the selected block's.
void ModelObjectTree::openBlockQueries(void (*open)(const QueryObjectList&)) {
    Set* set = selectedBlockSet();
    if (set == nullptr) return;
    if (IsQueryLimitReached()) {
        CheckQueryLimit();
        return;
    }
    // The query windows work on the block's node, not on the set, so a set that has no such node
    // opens nothing.
    if (set->block == nullptr) return;
    QueryObjectList list;
    list.nodes.push_back(reinterpret_cast<LoadSave*>(set->block));
    open(list);
}

void ModelObjectTree::BlockSinglePeriodPropertiesSlot() { openBlockQueries(OpenTableQueries); }

void ModelObjectTree::BlockMultiPeriodPropertiesSlot() { openBlockQueries(OpenMultiPeriodQueries); }

void ModelObjectTree::BlockBarChartPropertiesSlot() { openBlockQueries(OpenBarChartQueries); }

// ---- Saved views.

View* ModelObjectTree::selectedView() const {
    MOTListViewItem* item = firstSelectedItem();
    // The favorites item is ruled out by identity beside the kind test, so restoring, saving and
    // deleting do not treat it as a view.
    if (item == nullptr || item->itemKind != KindView || item == favoritesItem()) return nullptr;
    return static_cast<View*>(item->object());
}

void ModelObjectTree::ViewRestoreSlot() {
    View* view = selectedView();
    if (view == nullptr) return;
    ApplyView(view);
    if (GDisplayWidget* display = DisplayWidget()) display->update();
}

void ModelObjectTree::ViewSaveCurrentSlot() {
    if (View* view = selectedView()) SaveCurrentToView(view);
}

void ModelObjectTree::ViewDeleteSlot() {
    View* view = selectedView();
    if (view == nullptr || !ConfirmDeleteView(view)) return;
    // The name is copied before the deletion, because it is read from the view and still needed
    // afterwards for the scenarios. A null name becomes an empty one.
    const QString name = QString::fromUtf8(view->base.name != nullptr ? view->base.name : "");
    DeleteView(CurrentModelRoot(), view);
    // A scenario applying the view would be saved naming it, and its runs would pass over it.
    RiskManager::instance()->replaceViewInScenarios(name, QString());
}

// ---- Find queries.

MatchChange* ModelObjectTree::selectedFindQuery() const {
    MOTListViewItem* item = firstSelectedItem();
    return item != nullptr && item->itemKind == KindFindQuery ? static_cast<MatchChange*>(item->object()) : nullptr;
}

// The type list is filled before a type is selected in it, since the selection needs its entry
// there. Showing the dialog is left to the caller, because running a query and editing one show it
// differently.
FindReplaceTabDialogImpl* ModelObjectTree::prepareFindDialog(int32_t classId) {
    if (mainWindow_ == nullptr) return nullptr;
    FindReplaceTabDialogImpl* dialog = findReplaceDialog(mainWindow_);
    if (dialog == nullptr) return nullptr;
    dialog->fillTypeCombo();
    dialog->setFavoriteEnabled(false);
    // The dialog lists blocks among all nodes.
    dialog->selectType(classId == ClassBlock ? ClassNode : classId);
    return dialog;
}

void ModelObjectTree::FindRunAllSlot() {
    MatchChange* query = selectedFindQuery();
    if (query == nullptr) return;
    if (FindReplaceTabDialogImpl* dialog = prepareFindDialog(query->objectClass)) dialog->showForQuery(query->matchRecord);
}

void ModelObjectTree::EditFindQuerySlot() {
    MatchChange* query = selectedFindQuery();
    if (query == nullptr) return;
    if (FindReplaceTabDialogImpl* dialog = prepareFindDialog(query->objectClass))
        dialog->showMode(FindReplaceTabDialogImpl::kModeFind, query->matchRecord);
}

void ModelObjectTree::FindNewSlot() {
    if (firstSelectedItem() == nullptr) return;
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    ModelProfileManager* profile = ModelProfileManager::instance();
    // The node counts and the arc test below are read from the profile, so one must exist first.
    if (profile->currentProfile() == nullptr) profile->createProfile();
    const QString arcs = ClassLabel(ClassArc);
    QStringList types;
    // The class list ends with -1. Classes without nodes are left out, and the ClassNode entry is
    // used to offer arcs, provided the profile has some. With 3 nodes of one class and 0 of
    // another, only the first is listed.
    for (int32_t i = 0, c; (c = GetNodeClassAt(i)) != -1; ++i) {
        if (profile->nodeCount(c) <= 0) continue;
        if (c != ClassNode) types << ClassLabel(c);
        else if (profile->hasArcs()) types << arcs;
    }
    std::sort(types.begin(), types.end());
    const QString answer = PickFromList(types, tr("Select Find Query Type"), this);
    if (answer.isEmpty()) return;
    int32_t type = FindNodeClassByLabel(answer.toUtf8().constData());
    // When the node class lookup gives -1, the answer is compared with the same translated arc
    // label that went into the list.
    if (type == -1 && answer == arcs) type = ClassArc;
    if (type == -1) return;
    char* name = MakeUniqueFindQueryName(root->matchFirst);
    MatchChange* query = CreateMatchChange(name, type);
    // The name buffer belongs to this slot and is freed before the null test, so the early return
    // does not leak it.
    delete[] name;
    if (query == nullptr) return;
    PushBackLink(ListHead(root), ListTail(root), reinterpret_cast<LoadSave*>(query));
    SetModelModified(true);
    // The query is already linked into the model here, so it stays even when no dialog can be
    // prepared.
    if (FindReplaceTabDialogImpl* dialog = prepareFindDialog(type))
        dialog->showMode(FindReplaceTabDialogImpl::kModeFind, query->matchRecord);
}

void ModelObjectTree::FindDeleteSlot() {
    MatchChange* query = selectedFindQuery();
    Root* root = CurrentModelRoot();
    if (query == nullptr || root == nullptr) return;
    if (ScenarioMessageBox(window(), QMessageBox::Warning, tr("Delete Find Query"),
            tr("Are you sure you want to delete \"%1\"?").arg(QString::fromUtf8(query->name)),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The query is unlinked while it is still alive and deleted only when the list no longer
    // points to it.
    UnlinkLink(ListHead(root), ListTail(root), reinterpret_cast<LoadSave*>(query));
    DeleteMatchChange(&query);
    SetModelModified(true);
}

// ---- Period groups.

void ModelObjectTree::PeriodDeleteSlot() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    // The item's text is the key by which the group is looked up and removed.
    const QString name = item->text(0);
    if (ScenarioMessageBox(window(), QMessageBox::Warning, tr("Delete"), tr("Are you sure you want to delete \"%1\"?").arg(name),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    PeriodGroupManager* periods = PeriodGroupManager::instance();
    // A name the manager does not hold leaves the model unmodified, yet the widgets and the branch
    // below are still refreshed.
    if (periods != nullptr && periods->hasGroup(name)) {
        periods->removeGroup(name);
        SetModelModified(true);
    }
    if (mainWindow_ != nullptr) {
        // The hooks are tested because they may be unset. The level reset is invoked by name, so
        // this code needs no knowledge of the window's class.
        if (PeriodHooks().fillPeriodGroupLevelCombo) PeriodHooks().fillPeriodGroupLevelCombo();
        QMetaObject::invokeMethod(window(), "resetPeriodGroupLevel");
        if (PeriodHooks().fillPeriodTabBar) PeriodHooks().fillPeriodTabBar();
    }
    // The rebuild leaves a lone "All" out of the branch.
    fillPeriodGroupItems();
}
