// The panel's entries in the hooks of the layers below it: the main window, the report query and
// commodity-group managers, the command-file loads, the block tree and the commodity list data.
#include <algorithm>
#include <vector>

#include "console/hooks.h"
#include "display/gdisplay.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "kernel/blocks.h"
#include "match/querymanager.h"
#include "scenario/scenariorun.h"
#include "shell/gui/treepanel.h"
#include "symfile/symprolog.h"
#include "tree/modelobjecttree.h"
#include "tree/motlistviewitem.h"

namespace {

// A step already in the list is not appended again, so registering the panel twice still leaves
// one prologue and one epilogue call per load. Steps already in the list stay in front of the new
// one.
void AddLoadStep(std::vector<SymLoadHook>& steps, SymLoadHook step) {
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

// Looked up afresh at every call and never kept, so an entry can be registered before the tree
// exists. It may return null, which the entries below test for.
ModelObjectTree* Tree() { return ModelObjectTree::instance(); }

// Runs f at once when there is a tree and does nothing otherwise. Because f has finished when this
// returns, the entries may capture their parameters by reference.
template <typename F>
void WithTree(F f) {
    if (ModelObjectTree* tree = Tree()) f(tree);
}

void RegisterWindowEntries() {
    ModelTreePanelServiceHooks& h = ModelTreePanelHooks();
    // The tree has to exist once BuildModelTreePanel returns: unlike the other entries, the two
    // reloads use Tree() without a null test, so they must stay behind that call.
    h.buildPanel = [](QWidget* parent, QORBQtMainWindow* window) {
        QWidget* panel = BuildModelTreePanel(parent, window);
        Tree()->reloadCommodityGroupItems();
        Tree()->reloadReportItems();
        return panel;
    };
    h.setReportModeFlag = [](bool on) { WithTree([&](ModelObjectTree* t) { t->setReportModeFlag(on); }); };
    h.rememberSelectedItem = [] { WithTree([](ModelObjectTree* t) { t->rememberSelectedItem(); }); };
    h.selectRememberedItem = [] { WithTree([](ModelObjectTree* t) { t->selectRememberedItem(); }); };
    h.updateAlertsItem = [] { WithTree([](ModelObjectTree* t) { t->updateAlertsItem(); }); };
    // WithTree drops whatever f returns, so entries with a result test the tree themselves.
    // Without a tree they answer false, or an empty string or list.
    h.isBlockItemSelected = [] { return Tree() != nullptr && Tree()->isBlockItemSelected(); };
    h.selectBlocksItem = [] { WithTree([](ModelObjectTree* t) { t->selectBlocksItem(); }); };
    h.openReport = [](ModelQuery* report) { WithTree([&](ModelObjectTree* t) { t->openReport(report); }); };
    h.reportGroupOfPath = [](const QString& path) { return Tree() != nullptr ? Tree()->reportGroupOfPath(path) : QString(); };
    h.removeReportQueryItem = [](const QString& group, const QString& path) {
        WithTree([&](ModelObjectTree* t) { t->removeReportQueryItem(group, path); });
    };
    h.reloadReportItems = [] { WithTree([](ModelObjectTree* t) { t->reloadReportItems(); }); };
    h.renameReportFileItems = [](const QString& oldPath, const QString& newName) {
        WithTree([&](ModelObjectTree* t) { t->renameReportFileItems(oldPath, newName); });
    };
    h.hasReports = [] { return Tree() != nullptr && Tree()->hasReports(); };
    h.repairReports = [](const QString& directory) {
        WithTree([&](ModelObjectTree* t) { t->repairReports(directory); });
    };
    h.selectAlertItem = [](int category) { WithTree([&](ModelObjectTree* t) { t->selectAlertItem(category); }); };
    // An empty string stands for no tree and for no selected item alike; a caller cannot tell
    // these from an item whose text is empty.
    h.firstSelectedItemText = [] {
        MOTListViewItem* item = Tree() != nullptr ? Tree()->firstSelectedItem() : nullptr;
        return item != nullptr ? item->text(0) : QString();
    };
    // Column 0 matters: ModelObjectTree::edit() records the text before the edit only for that
    // column, and the rename that follows starts from it.
    h.editFirstSelectedItem = [] {
        WithTree([](ModelObjectTree* t) {
            if (MOTListViewItem* item = t->firstSelectedItem()) t->editItem(item, 0);
        });
    };
    h.fillPeriodGroupItems = [] { WithTree([](ModelObjectTree* t) { t->fillPeriodGroupItems(); }); };
    h.commodityFilterActive = [] { return Tree() != nullptr && Tree()->commodityFilterActive(); };
    h.turnOffCommodityFilter = [] { WithTree([](ModelObjectTree* t) { t->slotTurnOffFilter(); }); };
    h.applyCommodityFilter = [] { WithTree([](ModelObjectTree* t) { t->applyCommodityFilter(); }); };
    h.setCommodityFilterActive = [](bool on) { WithTree([&](ModelObjectTree* t) { t->setCommodityFilterActive(on); }); };
    h.openAutoOpenReports = [] { WithTree([](ModelObjectTree* t) { t->openAutoOpenReports(); }); };
    h.windowEntries = [] { return Tree() != nullptr ? Tree()->windowEntries() : std::vector<ModelTreeWindowEntry>(); };
}

void RegisterManagerEntries() {
    ModelQueryTreeServiceHooks& q = ModelQueryTreeHooks();
    // Both groups are handed to the tree by name, and parent must not be null. The single select
    // flag fills both trailing switches of addReportGroupItem.
    q.addGroupItem = [](ModelQueryGroup* group, ModelTreeGroup* parent, bool select) {
        WithTree([&](ModelObjectTree* t) { t->addReportGroupItem(parent->name(), group->name(), select, select); });
    };
    // Passes false as the last argument, where the slots in treereportactions.cpp that make a
    // report for the planner call addReportQueryItem themselves with true.
    q.addQueryItem = [](ModelQuery* query, ModelTreeGroup* parent) {
        WithTree([&](ModelObjectTree* t) { t->addReportQueryItem(parent->name(), query, false); });
    };
    q.removeReportItems = [] { WithTree([](ModelObjectTree* t) { t->clearReportItems(); }); };
    q.showQueryOpen = [](ModelQuery* query) { WithTree([&](ModelObjectTree* t) { t->showQueryRoot(query); }); };
    // True only with both the main window and the tree in place; one without the other counts as
    // no window.
    q.mainWindowExists = [] { return MainWindow() != nullptr && Tree() != nullptr; };

    CommodityGroupServiceHooks& c = CommodityGroupHooks();
    c.clearCommodityGroupItems = [] { WithTree([](ModelObjectTree* t) { t->clearCommodityGroupItems(); }); };
    c.addCommodityItem = [](const QString& group, const QString& groupParent, const QString& name, const QString& id,
                            bool expand) {
        WithTree([&](ModelObjectTree* t) { t->addCommodityItem(group, groupParent, name, id, expand); });
    };
    c.removeCommodityGroupItem = [](const QString& name) {
        WithTree([&](ModelObjectTree* t) { t->removeCommodityGroupItem(name); });
    };
    c.removeCommodityItem = [](const QString& group, const QString& name, const QString& id) {
        WithTree([&](ModelObjectTree* t) { t->removeCommodityItem(group, name, id); });
    };
    c.removeCommodityItemsNamed = [](const QString& name, const QString& id) {
        WithTree([&](ModelObjectTree* t) { t->removeCommodityItemsNamed(name, id); });
    };
    c.renameCommodityGroupItem = [](const QString& oldName, const QString& newName) {
        WithTree([&](ModelObjectTree* t) { t->renameCommodityGroupItem(oldName, newName); });
    };
    // Goes to replaceCommodityItems, so an item pointer held across a commodity rename may no
    // longer be valid afterwards. ModelObjectTree::renameCommodity keeps a persistent index for
    // this reason.
    c.renameCommodityItems = [](const QString& oldName, const QString& newName, const QString& id) {
        WithTree([&](ModelObjectTree* t) { t->replaceCommodityItems(oldName, newName, id); });
    };
    c.addCommodityGroupItem = [](const QString& parent, const QString& name, bool expandAndEdit, bool reveal) {
        WithTree([&](ModelObjectTree* t) { t->addCommodityGroupItem(parent, name, expandAndEdit, reveal); });
    };
    c.currentCommodityGroupName = [] { return Tree() != nullptr ? Tree()->currentCommodityGroupName() : QString(); };
    c.panelExists = [] { return MainWindow() != nullptr && Tree() != nullptr; };
}

void RegisterEngineEntries() {
    // Every load and import while the tree exists, the console's included; the prologue only
    // outside Report mode.
    AddLoadStep(LoadSaveHooks().loadProlog, [](const SymLoadContext& context) {
        if (!context.reportMode) WithTree([](ModelObjectTree* t) { t->LoadProlog(); });
    });
    // Has no test of the context, so in Report mode LoadEpilog runs without a LoadProlog before it
    // and must not depend on one.
    AddLoadStep(LoadSaveHooks().loadEpilog, [](const SymLoadContext&) {
        WithTree([](ModelObjectTree* t) { t->LoadEpilog(); });
    });
    ModelTreePanelServiceHooks& h = ModelTreePanelHooks();
    // Offers the same LoadEpilog to the main window as a direct call, apart from the load steps.
    h.loadEpilog = [] { WithTree([](ModelObjectTree* t) { t->LoadEpilog(); }); };
    // A plain assignment, unlike the load steps: there is one entry here, and registering again
    // replaces it.
    ScenarioRunHooks().runEnded = [] { WithTree([](ModelObjectTree* t) { t->catchUpAfterRun(); }); };
    // The setting is tested here, so the caller may use this entry unconditionally; nothing
    // collapses when collapseScenariosOnLoad() is false.
    h.collapseScenariosEvents = [] {
        WithTree([](ModelObjectTree* t) {
            if (t->collapseScenariosOnLoad()) t->collapseScenariosEvents();
        });
    };
    // Gives the block tree the same answer the window gets from commodityFilterActive; a change to
    // one belongs in the other as well.
    TreeHooks().commodityFilterApplied = [] { return Tree() != nullptr && Tree()->commodityFilterActive(); };
    // Works on the display and needs no tree. The scroll state is recomputed before the repaint,
    // so that the repaint already goes by the new one.
    CommodityListHooks().nodeRenamed = [] {
        if (MainWindow() == nullptr) return;
        if (GDisplayWidget* display = DisplayWidget()) {
            display->recomputeScrollState(true);
            display->repaintUnlessSuspended();
        }
    };
}

}  // namespace

// Needs neither window nor tree, since the entries look them up when they are called. The three
// parts set different entries, even where two of them fill the same ModelTreePanelHooks(), so
// their order is free and a second call changes nothing.
void RegisterModelTreePanel() {
    RegisterWindowEntries();
    RegisterManagerEntries();
    RegisterEngineEntries();
}
