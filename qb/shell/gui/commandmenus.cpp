// The Edit, Tools, Query and Solve menus of QORBQtMainWindow: their entries in order with the slots
// they call, the node-type entry lists, the Transform Nodes entries with their class pairs, the
// entries the button-mode registry disables, and the aboutToShow slots that fit the entries to the
// model.
#include "shell/gui/mainwindow.h"

#include "console/graphmode.h"
#include "kernel/modelprofile.h"
#include "kernel/classids.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/entrytips.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/transformpair.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

using W = QORBQtMainWindow;
using Slot = void (QORBQtMainWindow::*)();

// Button modes in which the registry disables an entry, as bits.
constexpr unsigned R = 1u << kButtonModeReport;
// The bits combine with "|" and each has its mode's number as its position: R is 1, M is 2, F is 4
// and K is 8. M | K is 10, disabled in Map and Kpi; R | M | K is 11, which leaves only Flow.
constexpr unsigned M = 1u << kButtonModeMap;
constexpr unsigned F = 1u << kButtonModeFlow;
constexpr unsigned K = 1u << kButtonModeKpi;

QString CommandmenusTr(const char* text)
{
    return QObject::tr(text);
}

void RegisterModes(QAction* action, unsigned modes)
{
    // Asking with true creates the registry on first use, so the menus do not depend on something
    // else having made it. Each set bit files the action under its mode: 11 registers it for modes
    // 0, 1 and 3. With 0 it is registered nowhere and setMode leaves it alone.
    ButtonList* list = ButtonList::instance(true);
    for (int mode : {kButtonModeReport, kButtonModeMap, kButtonModeFlow, kButtonModeKpi})
        if (modes & (1u << mode))
            list->registerAction(mode, action);
}

// The same walk for a submenu, which the registry takes through registerMenu. Registering the
// submenu is enough for what it holds, since a disabled submenu cannot be opened.
void RegisterModes(QMenu* menu, unsigned modes)
{
    ButtonList* list = ButtonList::instance(true);
    for (int mode : {kButtonModeReport, kButtonModeMap, kButtonModeFlow, kButtonModeKpi})
        if (modes & (1u << mode))
            list->registerMenu(mode, menu);
}

// A plain entry: text, the slot (null: a separator) and the modes that disable it.
struct Entry {
    const char* text;
    // A null slot alone marks a separator; AddEntries tests it before it looks at the text, so
    // {nullptr, nullptr} never reaches the translation.
    Slot slot;
    // Defaults to no modes, so that a row names them only when the entry has to be disabled
    // somewhere.
    unsigned disabledIn = 0;
};

// Rows are appended in the order given, which makes the order of the calls the order on screen.
// The created actions are not returned: an entry that is needed later, such as newBlockAction, is
// added with AddWindowSlotEntry and registered by hand.
void AddEntries(W* window, QMenu* menu, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        if (!e.slot) {
            menu->addSeparator();
            continue;
        }
        QAction* action = AddWindowSlotEntry(menu, CommandmenusTr(e.text), window, e.slot);
        RegisterModes(action, e.disabledIn);
    }
}

// The parent menu owns the new one, so a caller may keep the pointer only as long as it needs it.
// Several callers hold it in a local variable, others store it in a member for the slots that run
// when the menu opens.
QMenu* AddSubmenu(QMenu* parent, const char* title, unsigned disabledIn = 0)
{
    QMenu* menu = parent->addMenu(CommandmenusTr(title));
    RegisterModes(menu, disabledIn);
    return menu;
}

// The node-type entries after the first one, with the class id each carries.
struct NodeTypeEntry {
    const char* text;
    // Stored as the action's data. showNodeTypeEntriesByModel reads it back to look up the node
    // count, and 0 is reserved there for entries that are left alone.
    int32_t classId;
};
// One table feeds all the node-type menus built here: select, unselect, the three capacity menus,
// the three property menus and the associations. A row added here appears in each of them, at the
// same place in the order.
constexpr NodeTypeEntry kNodeTypeEntries[] = {
    {"&Batch...", ClassBatch},
    {"Blender...", ClassBlender},
    {"Bloc&k...", ClassBlock},
    {"&Controller...", ClassController},
    {"C&ontrollerSingle...", ClassControllerSingle},
    {"Crew...", ClassCrew},
    {"&Delay...", ClassDelay},
    {"D&emand...", ClassDemand},
    {"&Limiter...", ClassLimiter},
    {"&Machine...", ClassMachine},
    {"Mac&hineDelta...", ClassMachineDelta},
    {"Mon&itor...", ClassMonitor},
    {"&Process...", ClassProcess},
    {"Promotion...", ClassPromotion},
    {"&Replicator...", ClassReplicator},
    {"&Separator...", ClassSeparator},
    {"S&tock...", ClassStock},
    {"Stora&ge...", ClassStorage},
    {"StorageCo&ver...", ClassStorageCover},
    {"StorageCoverLocal...", ClassStorageCoverLocal},
    {"StorageDemand...", ClassStorageDemand},
    {"S&upply...", ClassSupply},
    {"Tool...", ClassTool},
    {"&Working...", ClassWorking},
};

// The From submenus of Transform Nodes and their To entries.
struct TransformTarget {
    const char* text;
    int32_t classId;
};
struct TransformSource {
    const char* title;
    int32_t classId;
    // The list does not own its elements. They live as long as the table because it is a
    // namespace-scope object initialised with braces; a TransformSource built inside a function
    // and returned would refer to elements that are gone.
    std::initializer_list<TransformTarget> targets;
};
// Directions are separate rows, and not each one has its reverse: Crew offers MachineDelta, but
// MachineDelta offers only Machine and Stock. Keep one row per source class, because
// createTransformMenu files the submenus by that id.
const TransformSource kTransforms[] = {
    {"&From Batch", ClassBatch, {{"&To Stock", ClassStock}}},
    {"From &Controller", ClassController, {{"&To ControllerSingle", ClassControllerSingle}, {"To &Limiter", ClassLimiter}}},
    {"From C&ontrollerSingle", ClassControllerSingle, {{"&To Controller", ClassController}, {"To &Delay", ClassDelay}}},
    {"From &Delay",
     ClassDelay,
     {{"&To ControllerSingle", ClassControllerSingle}, {"&To Stock", ClassStock}, {"To &Working", ClassWorking}}},
    {"F&rom Demand", ClassDemand, {{"&To Stock", ClassStock}, {"To &Promotion", ClassPromotion}}},
    {"From &Limiter", ClassLimiter, {{"&To Controller", ClassController}}},
    {"From &Machine",
     ClassMachine,
     {{"To &Crew", ClassCrew}, {"&To MachineDelta", ClassMachineDelta}, {"To &Tool", ClassTool}, {"&To Stock", ClassStock}}},
    {"From &Crew",
     ClassCrew,
     {{"To &Machine", ClassMachine}, {"To M&achineDelta", ClassMachineDelta}, {"To &Tool", ClassTool}, {"&To Stock", ClassStock}}},
    {"From &Tool",
     ClassTool,
     {{"To &Crew", ClassCrew}, {"To &Machine", ClassMachine}, {"To M&achineDelta", ClassMachineDelta}, {"&To Stock", ClassStock}}},
    {"From M&achineDelta", ClassMachineDelta, {{"&To Machine", ClassMachine}, {"&To Stock", ClassStock}}},
    {"From &Promotion", ClassPromotion, {{"&To Demand", ClassDemand}}},
    {"From &Stock",
     ClassStock,
     {{"&To Batch", ClassBatch},
      {"To &Crew", ClassCrew},
      {"To &Delay", ClassDelay},
      {"T&o Demand", ClassDemand},
      {"To &Machine", ClassMachine},
      {"To M&achineDelta", ClassMachineDelta},
      {"To &Storage", ClassStorage},
      {"To Sto&rageCover", ClassStorageCover},
      {"To Stora&geCoverLocal", ClassStorageCoverLocal},
      {"To Storag&eDemand", ClassStorageDemand},
      {"To S&upply", ClassSupply},
      {"To Too&l", ClassTool},
      {"To &Working", ClassWorking}}},
    {"From S&torage",
     ClassStorage,
     {{"&To Stock", ClassStock},
      {"To &StorageCover", ClassStorageCover},
      {"T&o StorageCoverLocal", ClassStorageCoverLocal},
      {"To Sto&rageDemand", ClassStorageDemand}}},
    {"From Stora&geDemand",
     ClassStorageDemand,
     {{"&To Stock", ClassStock},
      {"To &Storage", ClassStorage},
      {"To St&orageCover", ClassStorageCover},
      {"To Sto&rageCoverLocal", ClassStorageCoverLocal}}},
    {"From Storag&eCover",
     ClassStorageCover,
     {{"&To Stock", ClassStock},
      {"To &Storage", ClassStorage},
      {"T&o StorageCoverLocal", ClassStorageCoverLocal},
      {"To Sto&rageDemand", ClassStorageDemand}}},
    {"From StorageCo&verLocal",
     ClassStorageCoverLocal,
     {{"&To Stock", ClassStock},
      {"To &Storage", ClassStorage},
      {"T&o StorageCover", ClassStorageCover},
      {"To Sto&rageDemand", ClassStorageDemand}}},
    {"From S&upply", ClassSupply, {{"&To Stock", ClassStock}}},
    {"From &Working", ClassWorking, {{"&To Delay", ClassDelay}, {"&To Stock", ClassStock}}},
};

// The data the arc entries of the Query submenus carry (the aboutToShow slots show them by arcs).
constexpr int32_t kArcEntryData = ClassArc;

} // namespace

void QORBQtMainWindow::addNodeTypeEntries(QMenu* menu, Slot slot, const QString& first)
{
    // The first entry carries 0, which names no class, so showNodeTypeEntriesByModel never hides
    // it. It shares its slot with the typed entries, and the data is what tells them apart.
    AddWindowSlotEntry(menu, first, this, slot)->setData(0);
    for (const NodeTypeEntry& e : kNodeTypeEntries)
        AddWindowSlotEntry(menu, CommandmenusTr(e.text), this, slot)->setData(e.classId);
}

// Entries and submenus are appended as they are created, so the sequence of calls here is the
// layout of the menu. Moving a helper call moves its submenu, and the separators between the
// groups stay where they are.
void QORBQtMainWindow::createEditMenu()
{
    editMenu = menuBar()->addMenu(CommandmenusTr("&Edit"));
    connect(editMenu, &QMenu::aboutToShow, this, &W::slotShowEditMenu);
    createSelectMenu();
    createUnselectMenu();
    // Marking is disabled in Map and Kpi mode but stays available in Report mode, as does
    // connecting below.
    markMenu = AddSubmenu(editMenu, "&Mark", M | K);
    AddEntries(this, markMenu,
               {{"&Selected Nodes", &W::slotMark},
                {"&Unmark Nodes", &W::slotUnmark},
                {"&Exchange Marked and Selected Nodes", &W::slotExchangeMarkedSelected}});
    // The empty row closes the group with a separator before Find and Replace.
    AddEntries(this, editMenu, {{"C&onnect Marked To Selected", &W::slotConnect, M | K}, {nullptr, nullptr}});
    createFindMenu();
    createReplaceMenu();
    editMenu->addSeparator();
    duplicateMenu = AddSubmenu(editMenu, "&Duplicate");
    AddEntries(this, duplicateMenu,
               {{"&Selected Nodes and Arcs", &W::slotCopySelectedMenu},
                {"Selected Nodes, Arcs and &Paths", &W::slotCopySelectedWithPathsMenu}});
    deleteMenu = AddSubmenu(editMenu, "Delete");
    AddEntries(this, deleteMenu,
               {{"&Selected Nodes and Arcs", &W::slotDeleteAll},
                {"Selected &Nodes", &W::slotDeleteNode},
                {"Selected A&rcs", &W::slotDeleteArc}});
    editMenu->addSeparator();
    createTransformMenu();
}

void QORBQtMainWindow::createSelectMenu()
{
    selectMenu = AddSubmenu(editMenu, "&Select");
    AddEntries(this, selectMenu, {{"&All", &W::slotSelect}});
    QMenu* arcs = AddSubmenu(selectMenu, "A&rcs");
    AddEntries(this, arcs,
               {{"&All", &W::slotSelectArc},
                {"&Between Adjacent Nodes", &W::slotSelectArcsInNodeSubgraph},
                {nullptr, nullptr},
                {"&Unused", &W::slotUnusedArc}});
    selectNodesMenu = AddSubmenu(selectMenu, "&Nodes");
    // The entries are fitted to the model whenever the menu opens, so they are all created once
    // and later only shown or hidden.
    connect(selectNodesMenu, &QMenu::aboutToShow, this, &W::slotShowEditSelectNodesMenu);
    addNodeTypeEntries(selectNodesMenu, &W::slotEditSelectNodesMenu, CommandmenusTr("&All"));
    selectNodesMenu->addSeparator();
    // Kept in a member because its visibility depends on the number of blocks. It carries no data,
    // so the pass over the typed entries skips it and slotShowEditSelectNodesMenu sets it
    // separately.
    multiSourcedBlocksAction =
        AddWindowSlotEntry(selectNodesMenu, CommandmenusTr("Mult&i-Sourced Blocks"), this, &W::slotMultiSourcedNode);
    AddEntries(this, selectNodesMenu,
               {{"&Unused", &W::slotUnusedNode}, {nullptr, nullptr}, {"Lonely", &W::slotSelectIsolatedNodes}});
    QMenu* paths = AddSubmenu(selectMenu, "&Paths");
    AddEntries(this, paths,
               {{"&Used Paths To", &W::slotUsedPathsToNode},
                {"Used &Paths From", &W::slotUsedPathsFromNode},
                {nullptr, nullptr},
                {"&All Paths To", &W::slotPathsToNode},
                {"All Paths &From", &W::slotPathsFromNode}});
    QMenu* adjacent = AddSubmenu(selectMenu, "A&djacent");
    AddEntries(this, adjacent,
               {{"&Used Nodes To", &W::slotAdjacentUsedNodesTo},
                {"Used &Nodes From", &W::slotAdjacentUsedNodesFrom},
                {nullptr, nullptr},
                {"&All Nodes To", &W::slotAdjacentAllNodesTo},
                {"All Nodes &From", &W::slotAdjacentAllNodesFrom}});
    QMenu* capacity = AddSubmenu(selectMenu, "&Capacity");
    struct CapacityMenu {
        // The address of the window's member that receives the menu. The loop writes through it,
        // and the matching aboutToShow slot later reads that member.
        QMenu** field;
        const char* title;
        Slot show;
        Slot chosen;
    };
    // Each row ties together a member, its title, the slot that prepares the menu and the slot for
    // a chosen entry. The rows hold addresses inside this window, so the table is built per call
    // and must not be made static.
    const CapacityMenu capacityMenus[] = {
        {&capacityOverMenu, "&Nodes Over", &W::slotShowEditSelectCapacityOverMenu, &W::slotEditSelectCapacityOverMenu},
        {&capacityAtMenu, "Nodes at &Capacity", &W::slotShowEditSelectCapacityAtMenu, &W::slotEditSelectCapacityAtMenu},
        {&capacityUnderMenu, "Nodes Under &Minimum or Safety", &W::slotShowEditSelectCapacityUnderMenu,
         &W::slotEditSelectCapacityUnderMenu},
    };
    for (const CapacityMenu& c : capacityMenus) {
        *c.field = AddSubmenu(capacity, c.title, M | K);
        // Connected after the member has been set by the line above; the slot uses the member, not
        // an argument, to find its menu.
        connect(*c.field, &QMenu::aboutToShow, this, c.show);
        addNodeTypeEntries(*c.field, c.chosen, CommandmenusTr("&All"));
    }
    AddEntries(this, capacity,
               {{nullptr, nullptr},
                {"&Arcs at Capacity", &W::slotArcsAtCapacity},
                {nullptr, nullptr},
                {"&Unused Arcs/Nodes", &W::slotUnused}});
    // Only the last row is limited by mode; the comparisons with the last solve, the last import
    // and the baseline are not registered.
    AddEntries(this, selectMenu,
               {{nullptr, nullptr},
                {"Changed &By Last Solve", &W::slotSelectChanged},
                {"Changed By &Last Import", &W::slotSelectImported},
                {"C&hanged From Baseline", &W::slotSelectChangedFromBaseline},
                {nullptr, nullptr},
                {"Select Nodes and Arcs &in all Periods", &W::slotSelectAllBuckets, M | K}});
}

void QORBQtMainWindow::createUnselectMenu()
{
    unselectMenu = AddSubmenu(editMenu, "&Unselect", M | K);
    AddEntries(this, unselectMenu,
               {{"&Unselect and Unmark", &W::slotUnmarkUnselect},
                {"&All", &W::slotUnselect},
                {"A&rcs", &W::slotUnselectArc}});
    // Given no modes of its own: the M | K on the Unselect menu already keeps it from being
    // opened.
    unselectNodesMenu = AddSubmenu(unselectMenu, "&Nodes");
    connect(unselectNodesMenu, &QMenu::aboutToShow, this, &W::slotShowEditUnselectNodesMenu);
    addNodeTypeEntries(unselectNodesMenu, &W::slotEditUnselectNodesMenu, CommandmenusTr("&All"));
}

void QORBQtMainWindow::createFindMenu()
{
    QMenu* find = AddSubmenu(editMenu, "&Find", R | M | K);
    // The window's own action is shared, not copied, so it must exist before the menus are
    // created. A change to its text or enabled state shows here too, and the menu does not take
    // ownership of it.
    find->addAction(findAction);
    AddEntries(this, find,
               {{nullptr, nullptr},
                {"&All Fixed", &W::slotMatchFixed},
                {"All &Infinite Costs", &W::slotMatchInfinite},
                {"&Constraint...", &W::slotFindRow},
                {"&Variable...", &W::slotFindColumn}});
}

void QORBQtMainWindow::createReplaceMenu()
{
    // Disabled in Report, Map and Kpi mode, which leaves Flow. Unfix and Fix sit inside and need
    // no modes of their own.
    QMenu* replace = AddSubmenu(editMenu, "&Replace", R | M | K);
    // Shared with the window in the same way as findAction in the Find menu, and therefore also
    // needed before this runs.
    replace->addAction(replaceAction);
    replace->addSeparator();
    QMenu* unfix = AddSubmenu(replace, "&Unfix");
    AddEntries(this, unfix,
               {{"&All Nodes and Arcs", &W::slotUnfixAll},
                {"&Selected Nodes and Arcs", &W::slotUnfixSelected},
                {"Selected Nodes and Arcs in all &Periods", &W::slotUnfixSelectPeriodsApply},
                {"S&et", &W::slotUnfixSet}});
    QMenu* fix = AddSubmenu(replace, "&Fix");
    AddEntries(this, fix,
               {{"&Selected Nodes and Arcs", &W::slotFixSelected},
                {"Selected Nodes and Arcs in &all Periods", &W::slotFixSelectPeriodsApply},
                {"S&et", &W::slotFixSet}});
    AddEntries(this, replace, {{nullptr, nullptr}, {"&Reset...", &W::slotHeuristicsReset}});
}

void QORBQtMainWindow::createTransformMenu()
{
    transformMenu = AddSubmenu(editMenu, "&Transform Nodes", R | M | K);
    connect(transformMenu, &QMenu::aboutToShow, this, &W::slotShowEditTransformMenu);
    for (const TransformSource& source : kTransforms) {
        // Added directly, without the registry: the parent is limited to Flow mode, and the state
        // of each From submenu is decided by the model in slotShowEditTransformMenu.
        QMenu* from = transformMenu->addMenu(CommandmenusTr(source.title));
        // Filed under the source class so that the slot can ask for that class's node count and
        // reach the submenu to enable.
        transformMenus.insert(source.classId, from);
        for (const TransformTarget& target : source.targets) {
            QAction* to = AddWindowSlotEntry(from, CommandmenusTr(target.text), this, &W::slotEditTransformMenu);
            // The entries share one slot, and a target such as Stock occurs under many sources, so
            // the data must hold both ends. "To Stock" under "From Batch" carries {ClassBatch,
            // ClassStock}.
            to->setData(QVariant::fromValue(TransformPair{source.classId, target.classId}));
        }
    }
}

void QORBQtMainWindow::createToolsMenu()
{
    toolsMenu = menuBar()->addMenu(CommandmenusTr("&Tools"));
    connect(toolsMenu, &QMenu::aboutToShow, this, &W::slotShowToolMenu);
    // Added outside AddEntries because the action is kept in a member.
    unitsOfMeasureAction = AddWindowSlotEntry(toolsMenu, CommandmenusTr("&Units of Measure..."), this, &W::slotUnitofMeasureList);
    AddEntries(this, toolsMenu,
               {{"&Commodities...", &W::slotCommodityUI},
                {"&Nodes...", &W::slotNodeUI, M | K},
                {"Node &Attach Points...", &W::slotNodeAttachPointsUI, M | K}});
    newBlockAction = AddWindowSlotEntry(toolsMenu, CommandmenusTr("New &Block"), this, &W::slotBlock);
    // Registered by hand, since AddWindowSlotEntry only creates the entry and does not file it
    // under any mode.
    RegisterModes(newBlockAction, R | M | K);
    alignMenu = AddSubmenu(toolsMenu, "&Align", R | M | K);
    // The four align actions belong to the window and are shared here. The registry disables the
    // submenu as a whole, so this code does not register them one by one.
    alignMenu->addAction(alignColumnAction);
    alignMenu->addAction(alignRowAction);
    alignMenu->addSeparator();
    alignMenu->addAction(alignColumnSortedAction);
    alignMenu->addAction(alignRowSortedAction);
    AddEntries(this, alignMenu, {{nullptr, nullptr}, {"&Contents of Block", &W::slotFormatBlock}});
    // Unlike Nodes and Align, the period dialog stays available in Map and Kpi mode; only Report
    // disables it.
    AddEntries(this, toolsMenu, {{"&Periods...", &W::slotPeriodUI, R}});
    validateMenu = AddSubmenu(toolsMenu, "&Validate Node Connections", M | K);
    AddEntries(this, validateMenu,
               {{"&All Nodes", &W::slotToolsValidateAllMenu}, {"&Selected Nodes", &W::slotToolsValidateSelectedMenu}});
    // The modes differ from row to row: the currency, risk and set entries are disabled in Report
    // only, the association table everywhere but in Flow.
    AddEntries(this, toolsMenu,
               {{nullptr, nullptr},
                {"Currency &Table...", &W::slotCurrencyQuery, R},
                {"Ri&sk Registry...", &W::slotRiskAdjustedCostQuery, R},
                {nullptr, nullptr},
                {"S&ets...", &W::slotSetUI, R},
                {"&Node Association Table...", &W::slotDefineNodeTable, R | M | K}});
}

void QORBQtMainWindow::createQueryMenu()
{
    queryMenu = menuBar()->addMenu(CommandmenusTr("&Query"));
    connect(queryMenu, &QMenu::aboutToShow, this, &W::slotShowQueryMenu);
    // The whole menu is disabled in Report mode, so the rows below name only Map and Kpi where
    // they need to.
    RegisterModes(queryMenu, R);
    struct PropertyMenu {
        // Again the address of a window member, filled by the loop and read by the slot that
        // prepares the menu.
        QMenu** field;
        const char* title;
        Slot show;
        Slot all;
        Slot arcs;
        Slot byClass;
    };
    // The three menus have the same layout and differ in their slots. Each row needs a separate
    // slot for everything, for arcs alone and for a node class, because the first two do not go
    // through the class id.
    const PropertyMenu propertyMenus[] = {
        {&querySingleMenu, "&Single-Period Properties", &W::slotShowQuerySingleMenu, &W::slotArcNodeTableQuery,
         &W::slotArcTableQuery, &W::slotQuerySingleMenu},
        {&queryMultiMenu, "&Multi-Period Properties", &W::slotShowQueryMultiMenu, &W::slotQueryMultiSelectedArcsNodes,
         &W::slotQueryMultiSelectedArcs, &W::slotQueryMultiMenu},
        {&queryBarChartMenu, "&Bar Chart Properties", &W::slotShowQueryMultiBarMenu,
         &W::slotQueryMultiBarchartSelectedArcsNodes, &W::slotQueryMultiBarchartSelectedArcs, &W::slotQueryMultiBarMenu},
    };
    for (const PropertyMenu& p : propertyMenus) {
        *p.field = AddSubmenu(queryMenu, p.title);
        connect(*p.field, &QMenu::aboutToShow, this, p.show);
        // No data is set, so this entry reads as 0 and stays visible whatever the model holds.
        AddWindowSlotEntry(*p.field, CommandmenusTr("&All..."), this, p.all);
        // The arc id takes the place of a node class here. It lets the preparing slot show the
        // entry by whether the model has arcs, not by a node count.
        AddWindowSlotEntry(*p.field, CommandmenusTr("Arc..."), this, p.arcs)->setData(kArcEntryData);
        addNodeTypeEntries(*p.field, p.byClass, CommandmenusTr("&Nodes..."));
    }
    AddEntries(this, queryMenu, {{"&Close All Properties", &W::slotCancelQuery}});
    AddEntries(this, queryMenu, {{nullptr, nullptr}, {"Nod&e Browser...", &W::slotNodeBrowser, M | K}});
    manageAssociationsMenu = AddSubmenu(queryMenu, "Manage &Associations", M | K);
    connect(manageAssociationsMenu, &QMenu::aboutToShow, this, &W::slotShowQueryManageMenu);
    // This menu gets the typed entries without an arc entry, so only node counts decide what it
    // shows.
    addNodeTypeEntries(manageAssociationsMenu, &W::slotQueryManageMenu, CommandmenusTr("&Nodes..."));
    AddEntries(this, queryMenu, {{nullptr, nullptr}, {"Show/&Hide Fields...", &W::slotQueryCustomize}});
}

void QORBQtMainWindow::createSolveMenu()
{
    solveMenu = menuBar()->addMenu(CommandmenusTr("&Solve"));
    connect(solveMenu, &QMenu::aboutToShow, this, &W::slotShowSolveMenu);
    // As with Query, one registration of the menu covers the submenus below, which are added
    // without modes.
    RegisterModes(solveMenu, R);
    // The shared solve action must have been created before the menus, like findAction and
    // replaceAction.
    solveMenu->addAction(solveNowAction);
    solveMenu->addSeparator();
    QMenu* restricted = solveMenu->addMenu(CommandmenusTr("So&lve"));
    AddEntries(this, restricted,
               {{"Selected &Nodes and Arcs...", &W::slotSolveRestrictedSelected},
                {"Selected Nodes and Arcs in &all Periods...", &W::slotSolveRestrictedSelectPeriodsApply},
                {"S&et...", &W::slotSolveRestrictedSet}});
    AddEntries(this, solveMenu,
               {{nullptr, nullptr},
                {"&Configure...", &W::slotSolveConfigure},
                {"&Discard Advance Basis...", &W::slotDiscardAdvanceBasis}});
    QMenu* baseline = solveMenu->addMenu(CommandmenusTr("&Baseline"));
    AddEntries(this, baseline, {{"&Set", &W::slotSetBaseline}, {"&Restore", &W::slotRestoreBaseline}});
    solveMenu->addSeparator();
    QMenu* report = solveMenu->addMenu(CommandmenusTr("&Report"));
    AddEntries(this, report, {{"&Summary...", &W::slotSolveReport}, {"&Detailed...", &W::slotDetailedCostReport}});
    AddEntries(this, solveMenu, {{"Corrections R&eport...", &W::slotCorrectedObjsReport}});
}

// ---- aboutToShow ----

void QORBQtMainWindow::showNodeTypeEntriesByModel(QMenu* menu)
{
    // Runs when a menu opens, so the entries match the model at that moment. It changes
    // visibility, while the registry changes the enabled state, so the two do not undo each other.
    ModelProfileManager* profiles = ModelProfileManager::instance();
    const bool map = GraphModeManager::instance()->mode == kGraphModeMap;
    for (QAction* action : menu->actions()) {
        // An action without data, such as a separator or "Unused", converts to 0 and is skipped
        // just like the first entry.
        const int classId = action->data().toInt();
        if (classId == 0)
            continue;
        // Arcs are tested before the node classes and without regard to the mode, so the arc entry
        // also stays visible in Map mode.
        if (classId == kArcEntryData)
            action->setVisible(profiles->hasArcs());
        else
            action->setVisible(profiles->nodeCount(classId) > 0 && (!map || classId == ClassBlock));
    }
}

void QORBQtMainWindow::slotShowEditSelectNodesMenu()
{
    showNodeTypeEntriesByModel(selectNodesMenu);
    // Follows the block count in all modes. It comes after the general pass, which has skipped
    // this action because it carries no data.
    multiSourcedBlocksAction->setVisible(ModelProfileManager::instance()->nodeCount(ClassBlock) > 0);
}

// aboutToShow does not say which menu is opening, so each menu has a slot of its own that names
// its member.
void QORBQtMainWindow::slotShowEditSelectCapacityOverMenu()
{
    showNodeTypeEntriesByModel(capacityOverMenu);
}

void QORBQtMainWindow::slotShowEditSelectCapacityAtMenu()
{
    showNodeTypeEntriesByModel(capacityAtMenu);
}

void QORBQtMainWindow::slotShowEditSelectCapacityUnderMenu()
{
    showNodeTypeEntriesByModel(capacityUnderMenu);
}

// With no nodes in the model, the typed entries all disappear and "All" remains with its 0.
void QORBQtMainWindow::slotShowEditUnselectNodesMenu()
{
    showNodeTypeEntriesByModel(unselectNodesMenu);
}

// This menu and the two other property menus hold an arc entry, so the pass here also asks whether
// the model has arcs.
void QORBQtMainWindow::slotShowQuerySingleMenu()
{
    showNodeTypeEntriesByModel(querySingleMenu);
}

void QORBQtMainWindow::slotShowQueryMultiMenu()
{
    showNodeTypeEntriesByModel(queryMultiMenu);
}

void QORBQtMainWindow::slotShowQueryMultiBarMenu()
{
    showNodeTypeEntriesByModel(queryBarChartMenu);
}

// "Nodes..." carries 0 and stays even when the model has no nodes, so the menu does not open
// empty.
void QORBQtMainWindow::slotShowQueryManageMenu()
{
    showNodeTypeEntriesByModel(manageAssociationsMenu);
}

void QORBQtMainWindow::slotShowEditTransformMenu()
{
    // The From submenus are disabled with a reason instead of being hidden. With 3 nodes of class
    // Batch and none of class Crew, "From Batch" opens and "From Crew" is greyed. Only the source
    // is counted; the To entries are not checked against the model.
    ModelProfileManager* profiles = ModelProfileManager::instance();
    for (auto it = transformMenus.cbegin(); it != transformMenus.cend(); ++it)
        SetEntryEnabled(it.value(), profiles->nodeCount(it.key()) > 0, tr("The model has no nodes of this type"));
}
