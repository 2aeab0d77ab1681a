// The model tree's context menus: built once from tables (one row per entry: text, slot, the field
// that keeps the action), chosen per item kind by a table of rules, each rule with the step that
// enables, checks or renames its menu's entries before it is shown; and the actions that belong to
// the menus themselves (find and replace, block layout and duplication, new view, KPI selection,
// new event, the report properties).
//
// Adding a menu: declare its QMenu* field (and the QAction* fields the handler changes) in
// modelobjecttree.h, add its table to buildMenus (after the submenus it uses), and add its rule to
// the rules of menuForItem. A row whose receiver's slot does not exist stays disabled.
#include "tree/modelobjecttree.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>

#include <initializer_list>

#include "analysisui/kpiselect.h"
#include "analysisui/scenarioui.h"
#include "console/graphmode.h"
#include "display/gdicons.h"
#include "display/map/mapwidget.h"
#include "groups/commoditygroups.h"
#include "groups/periodgroups.h"
#include "groups/reportitems.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "match/querymanager.h"
#include "scenario/event.h"
#include "scenario/riskmanager.h"
#include "shell/gui/treepanel.h"
#include "tree/treemenus.h"
#include "views/findreplace.h"
#include "views/reportproperties.h"

namespace {

// Read afresh on each call, so a change of mode between two openings of a menu takes effect
// without rebuilding anything.
int MenuMode() { return GraphModeManager::instance()->mode; }

// Row flags.
constexpr int kWindow = 1;       // the receiver is the main window (connected by the window)
// The action toggles itself on a click, and triggered(bool) hands the new state to the slots that
// take a bool, as slotFilterCommodityGroup(bool) does.
constexpr int kCheckable = 2;
// The flags are bits and may be combined: "Delete" in the block menu is kWindow | kClosedBlock, 1
// | 8 = 9. A block menu row with neither block flag, such as "Find", keeps its state whatever the
// block is.
constexpr int kOpenBlock = 4;    // member of openBlockActions
constexpr int kClosedBlock = 8;  // member of closedBlockActions

// One entry of a menu: an action (text and slot), a submenu (its menu field) or, with neither, a
// separator.
struct TreeMenuRow {
    // Untranslated source text; buildMenus translates it when it creates the action. The tables
    // fill these fields by position, so a new field belongs at the end, or every row shifts.
    const char* text = nullptr;
    // Written with SLOT(), which puts a one-character code before the signature. connect needs
    // that character, while the meta-object lookup in buildMenus must skip it.
    const char* slot = nullptr;
    // A pointer to member, so the table can name a field before the action exists. Null when
    // nothing has to reach the action after the menu is built.
    QAction* ModelObjectTree::*field = nullptr;
    int flags = 0;
    // Read through this while the row is being added, so the submenu's own table has to be
    // processed earlier.
    QMenu* ModelObjectTree::*submenu = nullptr;
};

// The rows refer to an array that lives only as long as the table variable itself. Walk a table
// where it is declared; a copy kept after buildMenus returns would refer to a dead array.
struct TreeMenuTable {
    QMenu* ModelObjectTree::*menu;
    const char* title;
    std::initializer_list<TreeMenuRow> rows;
};

// Which menu an item gets: the first rule of its kind whose test passes decides; a rule without
// inReport shows nothing in Report mode.
struct TreeMenuRule {
    // Several rules may share a kind; their order in the array then decides between them.
    int kind;
    // Null accepts any item of the kind, so such a rule has to come after the tested rules of the
    // same kind.
    bool (ModelObjectTree::*test)(MOTListViewItem*) const;
    // When false, the rule still counts as the match in Report mode and yields no menu; later
    // rules are not tried.
    bool inReport;
    // Runs at each opening, just before the menu is shown. Null when the entries need no
    // adjusting.
    void (ModelObjectTree::*prepare)(MOTListViewItem*);
    // Names the field, not the menu, so one static rule array can serve any tree object.
    QMenu* ModelObjectTree::*menu;
};

// Every field keeps its default; buildMenus recognises a separator by text and submenu both being
// null.
const TreeMenuRow kSeparator{};

// Entries nothing receives are disabled with a tip, whatever the rules enabled.
void DisableUnserved(QMenu* menu) {
    // This pass can only disable. Submenus are entered recursively, and their own title actions
    // are left as the prepare steps set them.
    for (QAction* action : menu->actions()) {
        // An action that opens a submenu has no slot of its own, so its entries are judged instead
        // of it.
        if (action->menu() != nullptr) {
            DisableUnserved(action->menu());
            continue;
        }
        // Separators are plain QAction objects, so the cast gives null and they are skipped.
        auto* entry = dynamic_cast<TreeMenuAction*>(action);
        if (entry != nullptr && !entry->hasReceiver()) {
            entry->setEnabled(false);
            entry->setStatusTip(QObject::tr("Not available in this version."));
        }
    }
}

// The cast is unchecked: any item passed in must really be a MOTListViewItem. Null stays null,
// which slotFind and slotReplace rely on when the tree has no current item.
MOTListViewItem* MenuMot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }

}  // namespace

// Meant to run once per tree, before the window connects windowEntries_. A second call would
// create a second set of menus, repoint the fields to it and append duplicates to windowEntries_
// and to the two block action lists.
void ModelObjectTree::buildMenus() {
    // Submenus come before the menus that hold them.
    const TreeMenuTable tables[] = {
        {&ModelObjectTree::modelDataMenu_,
         nullptr,
         {{QT_TR_NOOP("Solve"), SLOT(slotSolveNow()), nullptr, kWindow},
          kSeparator,
          {QT_TR_NOOP("Detailed Cost/Profit Report"), SLOT(slotDetailedCostReport()), nullptr, kWindow},
          {QT_TR_NOOP("Summary Cost/Profit Report"), SLOT(slotSolveReport()), nullptr, kWindow}}},
        {&ModelObjectTree::blocksFolderMenu_,
         nullptr,
         {{QT_TR_NOOP("New Block"), SLOT(slotBlock()), &ModelObjectTree::newBlockAction_, kWindow},
          {QT_TR_NOOP("Reblock All"), SLOT(slotViewReblockAll()), nullptr, kWindow},
          kSeparator,
          {QT_TR_NOOP("Scale To Fit"), SLOT(slotScaleToFit()), nullptr, kWindow},
          kSeparator,
          {QT_TR_NOOP("Find"), SLOT(slotFind())},
          {QT_TR_NOOP("Replace"), SLOT(slotReplace())}}},
        {&ModelObjectTree::duplicateMenu_,
         QT_TR_NOOP("Duplicate"),
         {{QT_TR_NOOP("Selected Nodes and Arcs"), SLOT(BlockDuplicateSubgraphSlot())},
          {QT_TR_NOOP("Selected Nodes, Arcs and Paths"), SLOT(BlockDuplicateConnectedSubgraphSlot())}}},
        {&ModelObjectTree::blockMenu_,
         nullptr,
         {{QT_TR_NOOP("Block"), SLOT(BlockSlot()), nullptr, kOpenBlock},
          {QT_TR_NOOP("Unblock"), SLOT(UnblockSlot()), &ModelObjectTree::unblockAction_, kClosedBlock},
          kSeparator,
          {QT_TR_NOOP("Single-Period Properties"), SLOT(BlockSinglePeriodPropertiesSlot()), nullptr, kClosedBlock},
          {QT_TR_NOOP("Multi-Period Properties"), SLOT(BlockMultiPeriodPropertiesSlot()), nullptr, kClosedBlock},
          {QT_TR_NOOP("Bar Chart Properties"), SLOT(BlockBarChartPropertiesSlot()), nullptr, kClosedBlock},
          kSeparator,
          {nullptr, nullptr, nullptr, kClosedBlock, &ModelObjectTree::duplicateMenu_},
          {QT_TR_NOOP("Add Selected To Block"), SLOT(BlockAddSelectedSlot()), nullptr, kOpenBlock},
          {QT_TR_NOOP("Align Contents"), SLOT(BlockAlignContentsSlot()), nullptr, kClosedBlock},
          kSeparator,
          {QT_TR_NOOP("Find"), SLOT(slotFind())},
          {QT_TR_NOOP("Replace"), SLOT(slotReplace())},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), nullptr, kClosedBlock},
          {QT_TR_NOOP("Delete"), SLOT(slotDeleteNode()), nullptr, kWindow | kClosedBlock},
          kSeparator,
          {QT_TR_NOOP("Contents"), SLOT(BlockPropertiesSlot())}}},
        {&ModelObjectTree::periodGroupsFolderMenu_,
         nullptr,
         {{QT_TR_NOOP("Edit Periods..."), SLOT(slotPeriodUI()), nullptr, kWindow}}},
        {&ModelObjectTree::allPeriodGroupMenu_,
         nullptr,
         {{QT_TR_NOOP("Edit Periods..."), SLOT(slotPeriodUI()), nullptr, kWindow},
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::allPeriodRenameAction_},
          {QT_TR_NOOP("Delete Period Group Level"), SLOT(PeriodDeleteSlot()), &ModelObjectTree::allPeriodDeleteAction_}}},
        {&ModelObjectTree::periodGroupMenu_,
         nullptr,
         {{QT_TR_NOOP("Edit Period Group Level..."), SLOT(slotPeriodUI()), nullptr, kWindow},
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::periodLevelRenameAction_},
          {QT_TR_NOOP("Delete Period Group Level"), SLOT(PeriodDeleteSlot()),
           &ModelObjectTree::periodLevelDeleteAction_}}},
        {&ModelObjectTree::favoritesMenu_,
         nullptr,
         {{QT_TR_NOOP("New User-Defined View"), SLOT(ViewNewSlot()), &ModelObjectTree::newViewAction_},
          {QT_TR_NOOP("New Find Query"), SLOT(FindNewSlot()), &ModelObjectTree::newFindQueryAction_}}},
        {&ModelObjectTree::findQueryMenu_,
         nullptr,
         {{QT_TR_NOOP("Run Find Query..."), SLOT(FindRunAllSlot())},
          {QT_TR_NOOP("Edit Find Query..."), SLOT(EditFindQuerySlot())},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot())},
          {QT_TR_NOOP("Delete"), SLOT(FindDeleteSlot())}}},
        {&ModelObjectTree::viewMenu_,
         nullptr,
         {{QT_TR_NOOP("Restore View"), SLOT(ViewRestoreSlot())},
          kSeparator,
          {QT_TR_NOOP("Save Current View"), SLOT(ViewSaveCurrentSlot()), &ModelObjectTree::saveCurrentViewAction_},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::viewRenameAction_},
          {QT_TR_NOOP("Delete"), SLOT(ViewDeleteSlot()), &ModelObjectTree::viewDeleteAction_}}},
        {&ModelObjectTree::alertsMenu_, nullptr, {{QT_TR_NOOP("Properties"), SLOT(slotPropertiesAlertGroup())}}},
        {&ModelObjectTree::scenariosFolderMenu_,
         nullptr,
         {{QT_TR_NOOP("New Scenario"), SLOT(slotNewScenario()), &ModelObjectTree::newScenarioAction_},
          {QT_TR_NOOP("Exclude Penalty Costs"), SLOT(slotPenaltyCostsScenariosRoot()),
           &ModelObjectTree::penaltyCostsAction_},
          kSeparator,
          {QT_TR_NOOP("KPI Selection"), SLOT(slotSelectKPIsColumns())}}},
        {&ModelObjectTree::scenarioMenu_,
         nullptr,
         {{QT_TR_NOOP("New Scenario"), SLOT(slotNewScenario())},
          kSeparator,
          {QT_TR_NOOP("Run"), SLOT(slotRunScenario()), &ModelObjectTree::scenarioRunAction_},
          {QT_TR_NOOP("Exclude from KPI"), SLOT(slotShowKpi()), &ModelObjectTree::scenarioKpiAction_},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::scenarioRenameAction_},
          {QT_TR_NOOP("Duplicate"), SLOT(slotDuplicateScenario()), &ModelObjectTree::scenarioDuplicateAction_},
          {QT_TR_NOOP("Delete..."), SLOT(slotDeleteScenario()), &ModelObjectTree::scenarioDeleteAction_},
          kSeparator,
          {QT_TR_NOOP("Properties..."), SLOT(slotScenarioProperties()), &ModelObjectTree::scenarioPropertiesAction_}}},
        {&ModelObjectTree::linkedEventMenu_,
         nullptr,
         {{QT_TR_NOOP("Remove event from scenario..."), SLOT(slotDeleteEventFromScenario()),
           &ModelObjectTree::removeEventFromScenarioAction_}}},
        {&ModelObjectTree::eventMenu_,
         nullptr,
         {{QT_TR_NOOP("New Event"), SLOT(slotNewEvent()), &ModelObjectTree::newEventAction_},
          kSeparator,
          {QT_TR_NOOP("Duplicate"), SLOT(slotDuplicateEvent()), &ModelObjectTree::eventDuplicateAction_},
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::eventRenameAction_},
          {QT_TR_NOOP("Delete..."), SLOT(slotDeleteEvent()), &ModelObjectTree::eventDeleteAction_},
          kSeparator,
          {QT_TR_NOOP("Properties..."), SLOT(slotEditEvent()), &ModelObjectTree::eventPropertiesAction_}}},
        // Reports and commodity groups.
        {&ModelObjectTree::openReportsMenu_,
         QT_TR_NOOP("Open"),
         {{QT_TR_NOOP("On Model"), SLOT(slotOpenModelReports())},
          {QT_TR_NOOP("Selected Nodes and Arcs"), SLOT(slotOpenReportsdOnSelectedNodesArcs())},
          {QT_TR_NOOP("Sets"), SLOT(slotOpenReportsOnSets())}}},
        {&ModelObjectTree::openMarkedReportsMenu_,
         QT_TR_NOOP("Open Marked"),
         {{QT_TR_NOOP("On Model"), SLOT(slotOpenMarkedModelReports())},
          {QT_TR_NOOP("Selected Nodes and Arcs"), SLOT(slotOpenMarkedReportsOnSelectedNodesArcs())},
          {QT_TR_NOOP("Sets"), SLOT(slotOpenMarkedReportsOnSets())}}},
        {&ModelObjectTree::reportsFolderMenu_,
         nullptr,
         {{nullptr, nullptr, nullptr, 0, &ModelObjectTree::openReportsMenu_},
          {nullptr, nullptr, nullptr, 0, &ModelObjectTree::openMarkedReportsMenu_},
          {QT_TR_NOOP("Mark All for AutoOpen"), SLOT(slotMarkAllForAutoOpenReportGroup()),
           &ModelObjectTree::rootMarkAllAction_},
          {QT_TR_NOOP("Unmark All for AutoOpen"), SLOT(slotUnmarkAllReportsInGroup()),
           &ModelObjectTree::rootUnmarkAllAction_},
          kSeparator,
          {QT_TR_NOOP("New Group"), SLOT(slotNewModelQueryGroup())},
          kSeparator,
          {QT_TR_NOOP("New Report"), SLOT(slotNewModelQueryToGroup())},
          {QT_TR_NOOP("New from Selected"), SLOT(slotNewModelQueryFromSelectedToGroup()),
           &ModelObjectTree::rootNewFromSelectedAction_},
          {QT_TR_NOOP("Add Report..."), SLOT(slotAddModelQueryToGroup())},
          kSeparator,
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesModelQueryRoot())}}},
        {&ModelObjectTree::reportGroupMenu_,
         nullptr,
         {{nullptr, nullptr, nullptr, 0, &ModelObjectTree::openReportsMenu_},
          {nullptr, nullptr, nullptr, 0, &ModelObjectTree::openMarkedReportsMenu_},
          {QT_TR_NOOP("Mark All for AutoOpen"), SLOT(slotMarkAllForAutoOpenReportGroup()),
           &ModelObjectTree::groupMarkAllAction_},
          {QT_TR_NOOP("Unmark All for AutoOpen"), SLOT(slotUnmarkAllReportsInGroup()),
           &ModelObjectTree::groupUnmarkAllAction_},
          kSeparator,
          {QT_TR_NOOP("New Report"), SLOT(slotNewModelQueryToGroup())},
          {QT_TR_NOOP("New from Selected"), SLOT(slotNewModelQueryFromSelectedToGroup()),
           &ModelObjectTree::groupNewFromSelectedAction_},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot()), &ModelObjectTree::groupRenameAction_},
          {QT_TR_NOOP("Add Report..."), SLOT(slotAddModelQueryToGroup())},
          kSeparator,
          {QT_TR_NOOP("Delete"), SLOT(slotDeleteModelQueryGroup())},
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesModelQueryGroup())}}},
        {&ModelObjectTree::reportMenu_,
         nullptr,
         {{QT_TR_NOOP("Save"), SLOT(slotSaveModelQueryItem()), &ModelObjectTree::reportSaveAction_},
          {QT_TR_NOOP("Save As..."), SLOT(slotSaveAsModelQueryItem()), &ModelObjectTree::reportSaveAsAction_},
          kSeparator,
          {nullptr, nullptr, nullptr, 0, &ModelObjectTree::openReportsMenu_},
          {QT_TR_NOOP("Mark for AutoOpen"), SLOT(slotMarkForOpenModelQueryItem()), &ModelObjectTree::reportMarkAction_},
          {QT_TR_NOOP("Unmark for AutoOpen"), SLOT(slotMarkForOpenModelQueryItem()),
           &ModelObjectTree::reportUnmarkAction_},
          kSeparator,
          {QT_TR_NOOP("Edit"), SLOT(slotEditModelQueryItem()), &ModelObjectTree::reportEditAction_},
          kSeparator,
          {QT_TR_NOOP("Delete"), SLOT(slotDeleteModelQueryFromGroup())},
          kSeparator,
          {QT_TR_NOOP("Export..."), SLOT(slotExportModelQueryItem()), &ModelObjectTree::reportExportAction_},
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesModelQueryItem())}}},
        {&ModelObjectTree::commodityGroupsFolderMenu_,
         nullptr,
         {{QT_TR_NOOP("Edit Commodities..."), SLOT(slotOpenCommodity())},
          kSeparator,
          {QT_TR_NOOP("New Commodity Group"), SLOT(slotNewCommodityGroup())},
          kSeparator,
          {QT_TR_NOOP("Paste"), SLOT(slotPasteCommodityGroup()), &ModelObjectTree::folderPasteAction_},
          kSeparator,
          {QT_TR_NOOP("Filter Off"), SLOT(slotTurnOffFilter()), &ModelObjectTree::filterOffAction_},
          kSeparator,
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesCommodityGroup())}}},
        {&ModelObjectTree::commodityGroupMenu_,
         nullptr,
         {{QT_TR_NOOP("New Commodity Group"), SLOT(slotNewCommodityGroup())},
          {QT_TR_NOOP("Add Commodities to Group..."), SLOT(slotAddCommodityToGroup())},
          kSeparator,
          {QT_TR_NOOP("Filter"), SLOT(slotFilterCommodityGroup(bool)), &ModelObjectTree::groupFilterAction_, kCheckable},
          kSeparator,
          {QT_TR_NOOP("Cut"), SLOT(slotCutCommodityGroup())},
          {QT_TR_NOOP("Paste"), SLOT(slotPasteCommodityGroup()), &ModelObjectTree::groupPasteAction_},
          kSeparator,
          {QT_TR_NOOP("Rename"), SLOT(RenameSlot())},
          {QT_TR_NOOP("Delete Group"), SLOT(slotDeleteCommodityGroup())},
          kSeparator,
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesCommodityGroup())}}},
        {&ModelObjectTree::commodityMenu_,
         nullptr,
         {{QT_TR_NOOP("Filter"), SLOT(slotFilterCommodityItem(bool)), &ModelObjectTree::commodityFilterAction_,
           kCheckable},
          kSeparator,
          {QT_TR_NOOP("Duplicate"), SLOT(slotDuplicateCommodityItem())},
          kSeparator,
          {QT_TR_NOOP("Edit Commodity..."), SLOT(slotOpenCommodity())},
          kSeparator,
          {QT_TR_NOOP("Cut"), SLOT(slotCutCommodityItem())},
          {QT_TR_NOOP("Copy"), SLOT(slotCopyCommodityItem())},
          kSeparator,
          {QT_TR_NOOP("Delete from Group"), SLOT(slotDeleteCommodityItem())},
          kSeparator,
          {QT_TR_NOOP("Properties"), SLOT(slotPropertiesCommodityItem())}}},
    };

    // Array order is build order. For example, duplicateMenu_ comes before blockMenu_, whose row
    // adds it through the field set here.
    for (const TreeMenuTable& table : tables) {
        // The tree is the parent and deletes the menu with itself; the entries in turn belong to
        // their menu.
        auto* menu = new QMenu(this);
        // Only submenus carry a title, since it becomes the text of the entry that opens them in
        // the parent menu.
        if (table.title != nullptr) menu->setTitle(QObject::tr(table.title));
        // Stored before the next table is processed, because later rows read submenus through
        // these fields.
        this->*table.menu = menu;
        for (const TreeMenuRow& row : table.rows) {
            QAction* action = nullptr;
            // openReportsMenu_ is added to three menus but has a single menuAction, so enabling or
            // disabling it for one menu shows in all three until it is set again.
            if (row.submenu != nullptr) {
                // addMenu returns the submenu's own menuAction, so the field and block flags below
                // work for a submenu row too. This is how "Duplicate" gets into
                // closedBlockActions_.
                action = menu->addMenu(this->*row.submenu);
            } else if (row.text == nullptr) {
                // The continue skips the field and flag handling, which has no action to work on
                // here.
                menu->addSeparator();
                continue;
            } else {
                // The menu is the parent, so the entry is destroyed with it. The special class is
                // what lets DisableUnserved ask for a receiver.
                auto* entry = new TreeMenuAction(QObject::tr(row.text), menu);
                entry->setCheckable((row.flags & kCheckable) != 0);
                menu->addAction(entry);
                // Keep this after addAction, which makes QMenu connect itself to the action's
                // signals, and before the tree's own connect below. The entry can then tell the
                // menu's connections from a real receiver.
                entry->markMenuConnections();
                action = entry;
                // Window rows are connected by the window once it has built the panel.
                if ((row.flags & kWindow) != 0)
                    windowEntries_.push_back({action, row.slot});
                else if (metaObject()->indexOfSlot(QMetaObject::normalizedSignature(row.slot + 1)) >= 0)
                    connect(action, SIGNAL(triggered(bool)), this, row.slot);
            }
            // Submenu rows pass here as well, but separators do not.
            if (row.field != nullptr) this->*row.field = action;
            // Collected once here, then switched together by prepareBlockMenu at each opening.
            if ((row.flags & kOpenBlock) != 0) openBlockActions_ << action;
            if ((row.flags & kClosedBlock) != 0) closedBlockActions_ << action;
        }
    }
    // Nothing receives "Filter Off" while no filter is on.
    enableAction(filterOffAction_, false);
    // "Paste" waits for a cut or a copy.
    const bool clipboardEmpty = CommodityClipboard::instance()->held == nullptr;
    // Sets the starting state only. No prepare step touches the two "Paste" entries, so whatever
    // changes the clipboard has to update them.
    enableAction(folderPasteAction_, !clipboardEmpty);
    enableAction(groupPasteAction_, !clipboardEmpty);
}

void ModelObjectTree::contextMenuEvent(QContextMenuEvent* event) { RightButtonClickedSlot(event); }

// The menu follows the first selected item, not the item under the pointer; the event supplies
// only the position. exec blocks until the menu closes.
void ModelObjectTree::RightButtonClickedSlot(QContextMenuEvent* event) {
    if (QMenu* menu = menuForItem(firstSelectedItem())) menu->exec(event->globalPos());
}

// Walks the rules in order and returns the menu ready to show, or null when nothing should open.
// It changes shared menu objects, so the result describes the given item only until the next call.
QMenu* ModelObjectTree::menuForItem(MOTListViewItem* item) {
    if (item == nullptr) return nullptr;
    // An item whose kind was not set matches no rule; the message makes it visible while
    // debugging.
    if (item->itemKind == KindUnset) {
        qDebug("ModelObjectTree::RightButtonClickedSlot - invalid type");
        return nullptr;
    }
    using T = ModelObjectTree;
    // Order matters within a kind. The tests for the favourites folder, the "All" period group and
    // linked events stand before the untested rule of their kind, which would otherwise take those
    // items too.
    static const TreeMenuRule rules[] = {
        {KindFolder, &T::isModelDataFolder, false, nullptr, &T::modelDataMenu_},
        {KindFolder, &T::isBlocksFolder, false, &T::prepareBlocksFolderMenu, &T::blocksFolderMenu_},
        {KindFolder, &T::isCommodityGroupsFolder, false, nullptr, &T::commodityGroupsFolderMenu_},
        {KindFolder, &T::isPeriodGroupsFolder, false, nullptr, &T::periodGroupsFolderMenu_},
        {KindReportsRoot, nullptr, true, &T::prepareReportsFolderMenu, &T::reportsFolderMenu_},
        {KindView, &T::isFavoritesFolder, true, &T::prepareFavoritesMenu, &T::favoritesMenu_},
        {KindView, nullptr, true, &T::prepareViewMenu, &T::viewMenu_},
        {KindAlertsRoot, nullptr, false, nullptr, &T::alertsMenu_},
        {KindAlertCategory, nullptr, false, nullptr, &T::alertsMenu_},
        {KindBlock, nullptr, false, &T::prepareBlockMenu, &T::blockMenu_},
        {KindCommodityGroup, nullptr, false, &T::prepareCommodityGroupMenu, &T::commodityGroupMenu_},
        {KindCommodity, nullptr, false, &T::prepareCommodityMenu, &T::commodityMenu_},
        {KindFindQuery, nullptr, true, nullptr, &T::findQueryMenu_},
        {KindPeriodGroup, &T::isAllPeriodGroup, false, &T::preparePeriodGroupMenu, &T::allPeriodGroupMenu_},
        {KindPeriodGroup, nullptr, false, &T::preparePeriodGroupMenu, &T::periodGroupMenu_},
        {KindReportGroup, nullptr, true, &T::prepareReportGroupMenu, &T::reportGroupMenu_},
        {KindReportQuery, nullptr, true, &T::prepareReportMenu, &T::reportMenu_},
        {KindScenariosFolder, nullptr, false, &T::prepareScenariosFolderMenu, &T::scenariosFolderMenu_},
        {KindScenario, nullptr, false, &T::prepareScenarioMenu, &T::scenarioMenu_},
        {KindEventsFolder, &T::isPlannedFolder, false, &T::preparePlannedMenu, &T::eventMenu_},
        {KindEventsFolder, &T::isUnplannedFolder, false, &T::prepareUnplannedMenu, &T::eventMenu_},
        {KindEvent, &T::isLinkedEvent, false, &T::prepareLinkedEventMenu, &T::linkedEventMenu_},
        {KindEvent, nullptr, false, &T::prepareEventMenu, &T::eventMenu_},
    };
    for (const TreeMenuRule& rule : rules) {
        // A folder that is none of the four tested ones fails every KindFolder row and ends at the
        // final return. A period group called "Month" fails the "All" test and is taken by the
        // next row.
        if (rule.kind != item->itemKind || (rule.test != nullptr && !(this->*rule.test)(item))) continue;
        QMenu* menu = this->*rule.menu;
        // Returns instead of continuing, so an item hidden in Report mode cannot fall through to a
        // more general rule of its kind.
        if (menu == nullptr || (!rule.inReport && MenuMode() == kGraphModeReport)) return nullptr;
        // Preparation comes first because it may enable entries; DisableUnserved then has the last
        // word on those without a receiver.
        if (rule.prepare != nullptr) (this->*rule.prepare)(item);
        DisableUnserved(menu);
        return menu;
    }
    return nullptr;
}

// ---- The handler's rules.

bool ModelObjectTree::isAllPeriodGroup(MOTListViewItem* item) const { return item->text(0) == tr("All"); }
// The folder is recognised by its visible label. The test holds only while the label is the same
// translation of the same word, so change both together.
bool ModelObjectTree::isPlannedFolder(MOTListViewItem* item) const { return item->text(0) == tr("Planned"); }
bool ModelObjectTree::isUnplannedFolder(MOTListViewItem* item) const { return item->text(0) == tr("Unplanned"); }
// The same event kind appears in two places; only the parent tells an event listed under a
// scenario from one in an events folder. A top-level item has no parent and is not linked.
bool ModelObjectTree::isLinkedEvent(MOTListViewItem* item) const {
    return item->parent() != nullptr && MenuMot(item->parent())->itemKind == KindScenario;
}

// Accepts null, so the prepare steps need no check of their own for an action that was not built.
void ModelObjectTree::enableAction(QAction* action, bool on) {
    if (action != nullptr) action->setEnabled(on);
}

void ModelObjectTree::setActionsEnabled(const QList<QAction*>& actions, bool on) {
    for (QAction* action : actions) enableAction(action, on);
}

// Switches the six report entries and the "Open" submenu. "Delete" and "Properties" are not
// included, so they stay available when the rest is off.
void ModelObjectTree::setReportActionsEnabled(bool on) {
    for (QAction* action : {reportSaveAction_, reportSaveAsAction_, reportMarkAction_, reportUnmarkAction_,
                            reportEditAction_, reportExportAction_})
        enableAction(action, on);
    if (openReportsMenu_ != nullptr) openReportsMenu_->menuAction()->setEnabled(on);
}

// Searches depth first and stops at the first report. A root holding only an empty group gives
// false; once that group holds a report, the recursion finds it and the result is true.
bool ModelObjectTree::groupHasReports(QTreeWidgetItem* item) const {
    // Callers may pass an item field that is not set yet; that counts as having no reports.
    if (item == nullptr) return false;
    for (int i = 0; i < item->childCount(); ++i)
        if (MenuMot(item->child(i))->itemKind == KindReportQuery || groupHasReports(item->child(i))) return true;
    return false;
}

// Changes the descendants only; the item passed in keeps its icon.
void ModelObjectTree::showFilterIcons(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = MenuMot(item->child(i));
        // The icon numbers pair up with those in showPlainIcons, 72 with 53 for groups and 73 with
        // 52 for commodities. Change both functions together.
        if (child->itemKind == KindCommodityGroup) child->setIcon(0, GetIcon(72));
        if (child->itemKind == KindCommodity) child->setIcon(0, GetIcon(73));
        // Descends whatever the child's kind, so commodities in nested groups are reached too.
        showFilterIcons(child);
    }
}

// The counterpart of showFilterIcons, with the same walk, so it restores exactly the items that
// one changed.
void ModelObjectTree::showPlainIcons(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = MenuMot(item->child(i));
        if (child->itemKind == KindCommodityGroup) child->setIcon(0, GetIcon(53));
        if (child->itemKind == KindCommodity) child->setIcon(0, GetIcon(52));
        showPlainIcons(child);
    }
}

void ModelObjectTree::prepareBlocksFolderMenu(MOTListViewItem*) {
    Root* root = CurrentModelRoot();
    // Without a model there is no selected set either, and the null result stops the test below
    // before SetHasNode could receive a null root.
    Set* selected = root != nullptr ? FindSelectedSet(root, 3) : nullptr;
    // A selected set is not enough: it must contain a node before "New Block" is offered.
    enableAction(newBlockAction_, selected != nullptr && SetHasNode(root, selected));
}

void ModelObjectTree::prepareReportsFolderMenu(MOTListViewItem*) {
    enableAction(rootNewFromSelectedAction_, MenuMode() == kGraphModeFlow);
    // Looks at the whole report tree, nested groups included, so groups that are all empty leave
    // the opening and marking entries disabled.
    const bool reports = groupHasReports(reportsItem_);
    // These submenus are shared with the report group menu, whose last state may differ, so both
    // are set on each opening.
    for (QMenu* menu : {openReportsMenu_, openMarkedReportsMenu_})
        if (menu != nullptr) menu->menuAction()->setEnabled(reports);
    enableAction(rootMarkAllAction_, reports);
    enableAction(rootUnmarkAllAction_, reports);
}

void ModelObjectTree::prepareFavoritesMenu(MOTListViewItem*) {
    // This menu also opens in Report mode, where its creating entries are shown but disabled.
    const bool editing = MenuMode() != kGraphModeReport;
    enableAction(newViewAction_, editing);
    enableAction(newFindQueryAction_, editing);
}

void ModelObjectTree::prepareViewMenu(MOTListViewItem*) {
    // "Restore View" is left out on purpose of the list below: it stays usable in Report mode,
    // while saving, renaming and deleting do not.
    const bool editing = MenuMode() != kGraphModeReport;
    for (QAction* action : {saveCurrentViewAction_, viewRenameAction_, viewDeleteAction_}) enableAction(action, editing);
}

void ModelObjectTree::prepareBlockMenu(MOTListViewItem* item) {
    // Nothing checks the cast; it relies on the rule table sending only KindBlock items here.
    auto* set = static_cast<Set*>(item->object());
    // A block item without a set counts as closed, so a null pointer is not followed.
    const bool open = set != nullptr && set->kind == StructuralSet;
    // The two lists get opposite values, so an entry for the other state cannot stay enabled from
    // an earlier opening. For an open block "Block" is on, while "Unblock" and the "Duplicate"
    // submenu are off.
    setActionsEnabled(openBlockActions_, open);
    setActionsEnabled(closedBlockActions_, !open);
}

void ModelObjectTree::prepareCommodityGroupMenu(MOTListViewItem* item) {
    // setChecked emits toggled but not triggered, so updating the mark does not run the filter
    // slot, which is connected to triggered.
    if (groupFilterAction_ != nullptr && commodityFilterItem_ != nullptr)
        groupFilterAction_->setChecked(commodityFilterItem_ == item);
}

void ModelObjectTree::prepareCommodityMenu(MOTListViewItem* item) {
    // Groups and commodities share the one commodityFilterItem_, so while a filter item is set,
    // the mark shows only on that very item, compared by pointer.
    if (commodityFilterAction_ != nullptr && commodityFilterItem_ != nullptr)
        commodityFilterAction_->setChecked(commodityFilterItem_ == item);
}

// Serves both period group menus, so it sets the entries of both. Without a manager, renaming and
// deleting stay off.
void ModelObjectTree::preparePeriodGroupMenu(MOTListViewItem* item) {
    bool rename = false;
    bool remove = false;
    if (PeriodGroupManager* periods = PeriodGroupManager::instance()) {
        // The group is looked up by the item's label, so the label has to match the group's name.
        CompositePeriodGroup* group = periods->findGroup(item->text(0));
        // An unknown name may be renamed; a known group only if it is not predefined.
        rename = group == nullptr || !group->predefined();
        // Deleting depends on the label alone: "All" gives false, any other level true, even a
        // predefined one that cannot be renamed.
        remove = !isAllPeriodGroup(item);
    }
    enableAction(periodLevelRenameAction_, rename);
    enableAction(allPeriodRenameAction_, rename);
    enableAction(periodLevelDeleteAction_, remove);
    enableAction(allPeriodDeleteAction_, remove);
}

void ModelObjectTree::prepareReportGroupMenu(MOTListViewItem* item) {
    enableAction(groupNewFromSelectedAction_, MenuMode() == kGraphModeFlow);
    // Counts direct children of any kind, unlike the root's menu, which looks for actual reports
    // at any depth.
    const bool members = item->childCount() > 0;
    for (QMenu* menu : {openReportsMenu_, openMarkedReportsMenu_})
        if (menu != nullptr) menu->menuAction()->setEnabled(members);
    enableAction(groupMarkAllAction_, members);
    enableAction(groupUnmarkAllAction_, members);
    // Follows the item's own editable state, so the menu does not offer a rename that the tree
    // would not let the user type.
    enableAction(groupRenameAction_, item->isEditable());
}

void ModelObjectTree::prepareReportMenu(MOTListViewItem*) {
    ModelQueryManager* queries = ModelQueryManager::instance();
    // The state is the open report's, not the clicked item's.
    if (!queries->hasCurrentQuery()) return;
    ModelQuery* report = queries->getCurrentQuery();
    if (report == nullptr) return;
    // The manager's registered report of that name takes precedence over the current object, so
    // the file test and the mark state below come from it.
    if (ModelQuery* found = queries->findQuery(report->name())) report = found;
    // Three cases follow: a report with its file gets everything, a named one without a file gets
    // nothing, and an untitled one gets all but the marks.
    if (report->fileExists()) {
        setReportActionsEnabled(true);
        // Exactly one of "Mark" and "Unmark" is visible. Both call the same slot, so visibility is
        // what tells the user which way the click goes.
        if (reportMarkAction_ != nullptr) reportMarkAction_->setVisible(!report->active);
        if (reportUnmarkAction_ != nullptr) reportUnmarkAction_->setVisible(report->active);
        enableAction(reportSaveAsAction_, true);
        enableAction(reportExportAction_, true);
    } else if (!report->isUntitled()) {
        // The report has a name but its file is not there, so saving, opening, marking, editing
        // and exporting are all turned off.
        setReportActionsEnabled(false);
    } else {
        // Turns everything on first, then takes the two marks back; the reverse order would enable
        // them again.
        setReportActionsEnabled(true);
        enableAction(reportMarkAction_, false);
        enableAction(reportUnmarkAction_, false);
    }
}

void ModelObjectTree::prepareScenariosFolderMenu(MOTListViewItem* item) {
    enableAction(newScenarioAction_, true);
    enableAction(penaltyCostsAction_, true);
    // The manager holds the setting; the icon and the text are both derived from it here, so they
    // agree at each opening.
    const bool included = RiskManager::instance()->includePenaltyCosts();
    item->setIcon(0, GetIcon(included ? 70 : 71));
    // The text names what the click will do, not the present state: with penalty costs included it
    // reads "Exclude Penalty Costs".
    if (penaltyCostsAction_ != nullptr)
        penaltyCostsAction_->setText(included ? tr("Exclude Penalty Costs") : tr("Include Penalty Costs"));
}

void ModelObjectTree::prepareScenarioMenu(MOTListViewItem* item) {
    enableAction(scenarioKpiAction_, true);
    // The scenario is looked up by its label, so the label has to equal the name the risk manager
    // knows.
    const bool inKpi = RiskManager::instance()->isScenarioInKpi(item->text(0));
    item->setIcon(0, GetIcon(inKpi ? 68 : 69));
    // As with penalty costs, the text is the opposite of the state: a scenario in the KPI offers
    // "Exclude from KPI".
    if (scenarioKpiAction_ != nullptr) scenarioKpiAction_->setText(inKpi ? tr("Exclude from KPI") : tr("Include in KPI"));
    for (QAction* action : {scenarioRunAction_, scenarioRenameAction_, scenarioDuplicateAction_, scenarioDeleteAction_,
                            scenarioPropertiesAction_})
        enableAction(action, true);
}

// One eventMenu_ serves the two event folders and the events themselves, so each of their prepare
// steps sets all five entries. On a folder only "New Event" applies.
void ModelObjectTree::preparePlannedMenu(MOTListViewItem*) {
    enableAction(newEventAction_, true);
    // Tells slotNewEvent which folder was clicked: 1 for planned, 2 for unplanned. The slot
    // compares with 1, so keep the values in step.
    if (newEventAction_ != nullptr) newEventAction_->setData(1);
    for (QAction* action : {eventDuplicateAction_, eventRenameAction_, eventDeleteAction_, eventPropertiesAction_})
        enableAction(action, false);
}

void ModelObjectTree::prepareUnplannedMenu(MOTListViewItem* item) {
    // Must come before setData below, since it writes 1 and the 2 has to replace it.
    preparePlannedMenu(item);
    if (newEventAction_ != nullptr) newEventAction_->setData(2);
}

void ModelObjectTree::prepareLinkedEventMenu(MOTListViewItem*) { enableAction(removeEventFromScenarioAction_, true); }

void ModelObjectTree::prepareEventMenu(MOTListViewItem*) {
    // The reverse of the folder case: an existing event can be changed, but new ones start from a
    // folder.
    enableAction(newEventAction_, false);
    for (QAction* action : {eventDuplicateAction_, eventRenameAction_, eventDeleteAction_, eventPropertiesAction_})
        enableAction(action, true);
}

// ---- The menus' own actions.

namespace {

// The find-and-replace dialog prepared for the tree's current item; null without a main window.
FindReplaceTabDialogImpl* FindDialogFor(QORBQtMainWindow* window, MOTListViewItem* item) {
    if (window == nullptr) return nullptr;
    FindReplaceTabDialogImpl* dialog = findReplaceDialog(window);
    if (dialog == nullptr) return nullptr;
    // Set explicitly because openFindQuery turns it off for a saved query.
    dialog->setFavoriteEnabled(true);
    // A block limits the type list to its own set and uses scope 1, while a folder lists all types
    // with scope 2. For other items the type list and scope are left as the dialog has them.
    if (item != nullptr && item->itemKind == KindBlock) {
        dialog->fillTypeComboFromSet(static_cast<Set*>(item->object()));
        dialog->setSearchScope(1);
    } else if (item != nullptr && item->itemKind == KindFolder) {
        dialog->fillTypeCombo();
        dialog->setSearchScope(2);
    }
    return dialog;
}

}  // namespace

// Shares its preparation with slotReplace, so the two differ only in the mode shown. Without a
// window or a dialog nothing happens.
void ModelObjectTree::slotFind() {
    if (FindReplaceTabDialogImpl* dialog = FindDialogFor(mainWindow_, MenuMot(currentItem())))
        dialog->showMode(FindReplaceTabDialogImpl::kModeFind);
}

void ModelObjectTree::slotReplace() {
    if (FindReplaceTabDialogImpl* dialog = FindDialogFor(mainWindow_, MenuMot(currentItem())))
        dialog->showMode(FindReplaceTabDialogImpl::kModeReplaceSelected);
}

// Shows a saved query ready to run again, using the query's own class and record instead of the
// tree's current item.
void ModelObjectTree::openFindQuery(MatchChange* query) {
    if (query == nullptr || mainWindow_ == nullptr) return;
    FindReplaceTabDialogImpl* dialog = findReplaceDialog(mainWindow_);
    if (dialog == nullptr) return;
    dialog->fillTypeCombo();
    // A saved query is a favourite already.
    dialog->setFavoriteEnabled(false);
    // Comes after fillTypeCombo so that the class is picked from a freshly filled list.
    dialog->selectType(query->objectClass);
    dialog->showMode(FindReplaceTabDialogImpl::kModeFind, query->matchRecord);
}

void ModelObjectTree::BlockAlignContentsSlot() {
    const int mode = MenuMode();
    // The menu entry is not disabled in other modes; the click simply does nothing there.
    if (mode == kGraphModeFlow || mode == kGraphModeKpi) WindowFormatBlock();
}

namespace {

// The value goes unchanged to WindowCopySelection, and it is the only difference between the two
// duplicate entries.
void DuplicateSelection(int how) {
    // The block menu does not open in Report mode, but the slots can also be called without it, so
    // the mode is checked again.
    if (MenuMode() == kGraphModeReport) return;
    WindowCopySelection(how);
    // Uses a map only if there is one already; duplicating does not open one.
    if (MapWidget* map = MapWidget::existing()) {
        // The copy may add items that the map does not hold, so all four marks are set before
        // refresh, which would otherwise run without them.
        map->needRebuild = true;
        map->needVisibility = true;
        map->needLabels = true;
        map->needSizes = true;
        map->refresh();
    }
}

}  // namespace

void ModelObjectTree::BlockDuplicateSubgraphSlot() { DuplicateSelection(1000); }

void ModelObjectTree::BlockDuplicateConnectedSubgraphSlot() { DuplicateSelection(1001); }

// Creates the view and then assigns the current state to it. No tree item is added here, as a
// second one would appear beside the one from the notification.
void ModelObjectTree::ViewNewSlot() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // The view's item comes with the view-added notification.
    if (View* view = CreateView(root, nullptr)) AssignCurrentToView(root, view);
}

void ModelObjectTree::slotSelectKPIsColumns() { RunSelectKPIsDialog(this); }

void ModelObjectTree::slotNewEvent() {
    // sender() is set only while a signal is being delivered. A direct call gives null and so
    // creates an unplanned event.
    auto* action = qobject_cast<QAction*>(sender());
    // Data 1 means planned. Data 2, or no data, which toInt turns into 0, means unplanned.
    const bool planned = action != nullptr && action->data().toInt() == 1;
    // The new event's item comes with the risk manager's signal.
    RunNewEventDialog(nullptr, planned ? scen::kPlannedEvent : scen::kUnplannedEvent);
}

// Works on the manager's current report, like prepareReportMenu, so the properties match the state
// the menu showed.
void ModelObjectTree::slotPropertiesModelQueryItem() {
    ModelQueryManager* queries = ModelQueryManager::instance();
    if (!queries->hasCurrentQuery()) return;
    if (ModelQuery* report = queries->getCurrentQuery()) ShowModelQueryItemProperties(report->displayName, report->name());
}

namespace {

// A report group's contents as its properties show them: each child's report path (the data's
// part after "|"), or a subgroup's name.
QStringList GroupContents(QTreeWidgetItem* group) {
    QStringList contents;
    // Direct children only: a subgroup adds one line and its own reports are not listed.
    for (int i = 0; i < group->childCount(); ++i) {
        const QString data = MenuMot(group->child(i))->dataText();
        const QStringList sections = data.split(QLatin1Char('|'));
        // Data "Costs|costs.rpt" splits into two sections and gives "costs.rpt"; data "Regional"
        // has no bar and is taken whole. With more than one bar, only the second section is used.
        contents << (sections.size() > 1 ? sections[1] : data);
    }
    return contents;
}

}  // namespace

// The true flag marks the root for the properties; slotPropertiesModelQueryGroup passes false and
// is otherwise the same.
void ModelObjectTree::slotPropertiesModelQueryRoot() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    ShowModelQueryGroupProperties(item->text(0), true, GroupContents(item));
}

void ModelObjectTree::slotPropertiesModelQueryGroup() {
    // Taken from the selection, like the menu itself, so the properties belong to the item the
    // menu was opened for.
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    ShowModelQueryGroupProperties(item->text(0), false, GroupContents(item));
}
