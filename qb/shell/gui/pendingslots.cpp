// The main window's slots whose windows come with the libraries above the shell, the purpose of each,
// and the registry of their bodies (slotbodies.h). An entry bound to a slot without a body (a
// program without that library) is kept disabled with the slot's purpose as its status tip,
// whatever enables it (modes, selection, aboutToShow refreshes); a body given later enables it.
#include "shell/gui/slotbodies.h"

#include "console/log.h"
#include "shell/gui/entrytips.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

#include <vector>

namespace {

using W = QORBQtMainWindow;

// One row per slot whose body is registered at run time. The member pointer is the key for every
// lookup, and the purpose is kept untranslated until WaitingSlotPurpose is called.
struct WaitingSlot {
    WindowSlot slot;
    const char* purpose;
};

// Grouped by the windows that give them their bodies.
const WaitingSlot kWaitingSlots[] = {
    // Query windows: property tables and charts.
    {&W::slotNodeTables, "Show the single-period properties of the selected nodes"},
    {&W::slotNodeMulties, "Show the multi-period properties of the selected nodes"},
    {&W::slotArcTables, "Show the single-period properties of the selected arcs"},
    {&W::slotArcMulties, "Show the multi-period properties of the selected arcs"},
    {&W::slotArcNodeTableQuery, "Show the single-period properties of the selected nodes and arcs"},
    {&W::slotArcTableQuery, "Show the single-period properties of the selected arcs"},
    {&W::slotQuerySingleMenu, "Show the single-period properties of the nodes of this type"},
    {&W::slotQueryMultiSelectedArcsNodes, "Show the multi-period properties of the selected nodes and arcs"},
    {&W::slotQueryMultiSelectedArcs, "Show the multi-period properties of the selected arcs"},
    {&W::slotQueryMultiMenu, "Show the multi-period properties of the nodes of this type"},
    {&W::slotQueryMultiBarchartSelectedArcsNodes, "Show bar charts of the selected nodes and arcs"},
    {&W::slotQueryMultiBarchartSelectedArcs, "Show a bar chart of the selected arcs"},
    {&W::slotQueryMultiBarchartSelectedNodes, "Show a bar chart of the selected nodes"},
    {&W::slotQueryMultiBarMenu, "Show a bar chart of the nodes of this type"},
    {&W::slotQueryCustomize, "Choose the fields the property windows show"},
    {&W::slotEditMgtAllUI, "Show the properties of the report's nodes and arcs"},
    {&W::slotEditMgtArcsUI, "Show the properties of the report's arcs"},
    {&W::slotEditMgtNodesUI, "Show the properties of the report's nodes"},
    // Find and replace.
    {&W::slotFind, "Find nodes or arcs"},
    {&W::slotReplace, "Replace values of nodes or arcs"},
    {&W::slotMatchFixed, "Find the nodes and arcs with fixed values"},
    {&W::slotMatchInfinite, "Find the nodes and arcs with infinite costs"},
    {&W::slotFixSet, "Fix the values of the set chosen in the set dialog"},
    {&W::slotUnfixSet, "Unfix the values of the set chosen in the set dialog"},
    // Model data editors, views and sets.
    {&W::slotCommodityUI, "Edit the commodities"},
    {&W::slotCurrencyQuery, "Edit the currency table"},
    {&W::slotRiskAdjustedCostQuery, "Edit the risk registry"},
    {&W::slotUnitofMeasureList, "Edit the units of measure"},
    {&W::slotDefineNodeTable, "Edit the node association table"},
    {&W::slotQueryManageMenu, "Create associations for the selected nodes of this type"},
    {&W::slotManageNodeAssociations, "Delete the associations of the selected nodes"},
    {&W::slotNodeAttachPointsUI, "Edit the attach points of nodes"},
    {&W::slotNodeUI, "Add nodes"},
    {&W::slotPeriodUI, "Add, rename and delete periods"},
    {&W::slotSetUI, "Edit the sets"},
    {&W::slotViewUI, "Keep, apply and delete user defined views"},
    {&W::slotDisplay, "Set the view options"},
    {&W::slotShowMapLegend, "Show map legend"},
    // Solver dialogs and reports.
    {&W::slotSolveConfigure, "Configure the solve"},
    {&W::slotSolver, "Set the solver parameters"},
    {&W::slotSolveReport, "Show the summary of the last solve"},
    {&W::slotDetailedCostReport, "Show the detailed costs of the last solve"},
    {&W::slotCorrectedObjsReport, "Show the objects the last solve corrected"},
    {&W::slotFindColumn, "Find a variable of the solver's problem"},
    {&W::slotFindRow, "Find a constraint of the solver's problem"},
    {&W::slotHeuristicsReset, "Reset the heuristic information of the model"},
    // Publishing.
    {&W::slotFilePublish, "Publish"},
};

// A registered body under its slot. SetWindowSlotBody keeps at most one of these per slot and
// stores no empty bodies, so finding one means the slot can run.
struct Body {
    WindowSlot slot;
    WindowSlotBody body;
};
std::vector<Body>& Bodies()
{
    // Created on the first call, so a body can be registered even while other files' static
    // objects are still being initialised.
    static std::vector<Body> bodies;
    return bodies;
}

// Linear search by member pointer. Null means that the slot is not in the table and its entries
// need no guard.
const WaitingSlot* FindWaiting(WindowSlot slot)
{
    for (const WaitingSlot& w : kWaitingSlots)
        if (w.slot == slot)
            return &w;
    return nullptr;
}

// The result points into the vector of bodies and is valid only until the next SetWindowSlotBody,
// which may erase or move elements. Copy the body before running anything that could register one.
const WindowSlotBody* FindBody(WindowSlot slot)
{
    for (const Body& b : Bodies())
        if (b.slot == slot)
            return &b.body;
    return nullptr;
}

QString NotYetTip(WindowSlot slot)
{
    // For slotFind this gives "Find nodes or arcs (not available yet)".
    return QObject::tr("%1 (not available yet)").arg(WaitingSlotPurpose(slot));
}

// Kept on an entry of a waiting slot: a group of its own, disabled while the slot has no body. A
// disabled group keeps the entry disabled whatever the rest of the window sets, and Qt remembers what
// was set, so the entry takes that state (modes, selection, refreshes) once the body comes.
class EntryGuard : public QActionGroup {
public:
    // The action becomes the parent, so the guard is deleted with its entry and nobody else has to
    // free it.
    EntryGuard(QAction* action, WindowSlot slot)
        : QActionGroup(action), action_(action), slot_(slot)
    {
        // Read before apply(), which may overwrite the status tip with the "not available yet"
        // text. An entry that has no tip gets the slot's purpose instead.
        const QString tip = action->statusTip();
        KeepEntryOwnStatusTip(action, tip.isEmpty() ? WaitingSlotPurpose(slot) : tip);
        setObjectName(QStringLiteral("slot body guard"));
        // The group is used only to enable and disable. Without this policy a checkable entry
        // would come under the group's default exclusive checking.
        setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        // An action belongs to at most one group, so this takes it out of any earlier one. Adding
        // a guarded entry to another group later would end the guard's hold on it.
        addAction(action);
        apply();
    }

    WindowSlot slot() const { return slot_; }

    // Runs once at construction and again whenever the body of the slot is set or removed. It asks
    // the registry afresh each time, so repeating it is harmless.
    void apply()
    {
        const bool ready = HasWindowSlotBody(slot_);
        setEnabled(ready);
        // Once ready, the entry shows why the rest of the window keeps it disabled, if it does.
        if (ready)
            RefreshEntryStatusTip(action_);
        else
            action_->setStatusTip(NotYetTip(slot_));
    }

private:
    // Not owned. The action is the guard's parent and therefore outlives it.
    QAction* action_;
    WindowSlot slot_;
};

std::vector<QPointer<EntryGuard>>& Guards()
{
    // Weak pointers, because the actions own the guards: when a menu is rebuilt and its actions
    // are deleted, the entries here turn null by themselves.
    static std::vector<QPointer<EntryGuard>> guards;
    return guards;
}

} // namespace

bool IsWaitingSlot(WindowSlot slot)
{
    return FindWaiting(slot) != nullptr;
}

// Translated on each call, so it follows the translator installed at that moment. A slot outside
// the table gives an empty string.
QString WaitingSlotPurpose(WindowSlot slot)
{
    const WaitingSlot* w = FindWaiting(slot);
    return w ? QObject::tr(w->purpose) : QString();
}

// Lists the whole table in its order, including slots that already have a body. Use
// HasWindowSlotBody to tell these apart.
std::vector<WindowSlot> WaitingSlots()
{
    std::vector<WindowSlot> waiting;
    for (const WaitingSlot& w : kWaitingSlots)
        waiting.push_back(w.slot);
    return waiting;
}

bool HasWindowSlotBody(WindowSlot slot)
{
    return FindBody(slot) != nullptr;
}

bool SetWindowSlotBody(WindowSlot slot, WindowSlotBody body)
{
    // Only slots from the table run through the registry. A body for another slot would never be
    // called, so it is refused and logged.
    if (!IsWaitingSlot(slot)) {
        LogPrintf("SetWindowSlotBody: the slot has a body of its own");
        return false;
    }
    std::vector<Body>& bodies = Bodies();
    // The old body goes first, so a second registration replaces the first. Otherwise FindBody
    // would go on returning the older one.
    std::erase_if(bodies, [slot](const Body& b) { return b.slot == slot; });
    // An empty body is not stored. Passing one thus unregisters the slot, and its entries are
    // disabled again below.
    if (body)
        bodies.push_back(Body{slot, std::move(body)});
    std::vector<QPointer<EntryGuard>>& guards = Guards();
    // Removes the guards of deleted entries before the loop, which dereferences each pointer
    // without testing it.
    std::erase_if(guards, [](const QPointer<EntryGuard>& g) { return g.isNull(); });
    // Must follow the change to the registry, since apply() looks the body up there. Several
    // entries may share a slot, for example one in a menu and one in a toolbar, and all of them
    // are updated.
    for (const QPointer<EntryGuard>& guard : guards)
        if (guard->slot() == slot)
            guard->apply();
    return true;
}

// Returns false without doing anything when no body is registered. True says only that the body
// was run, not that it succeeded.
bool RunWindowSlotBody(WindowSlot slot, QORBQtMainWindow* window, QAction* entry)
{
    const WindowSlotBody* body = FindBody(slot);
    if (!body)
        return false;
    // A copy: the body may replace itself.
    const WindowSlotBody run = *body;
    // From here on only the copy may be used: a registration made inside the body can leave the
    // looked-up pointer dangling.
    run(window, entry);
    return true;
}

// A trigger passes through the window's slot, Run and RunWindowSlotBody to the registered body.
// Call this once per action and slot, because a second call adds a second connection and each
// click would then run the slot twice.
void ConnectWindowSlot(QAction* action, QORBQtMainWindow* window, WindowSlot slot)
{
    QObject::connect(action, &QAction::triggered, window, slot);
    // The list receives just a weak reference; the action passed to the guard owns it.
    if (IsWaitingSlot(slot))
        Guards().emplace_back(new EntryGuard(action, slot));
}

// The menu owns the new action, and the action owns its guard, so deleting the menu cleans up
// both.
QAction* AddWindowSlotEntry(QMenu* menu, const QString& text, QORBQtMainWindow* window, WindowSlot slot)
{
    QAction* action = menu->addAction(text);
    ConnectWindowSlot(action, window, slot);
    return action;
}

// False both for an entry whose slot has its body and for one that was never guarded. The action
// must not be null.
bool IsEntryWaitingForBody(const QAction* action)
{
    for (const QObject* child : action->children())
        if (auto* guard = dynamic_cast<const EntryGuard*>(child))
            return !HasWindowSlotBody(guard->slot());
    return false;
}

// ---- the waiting slots: each runs its registered body ----

namespace {

// The entry is null when the slot was called directly or the sender is not an action, so bodies
// must cope with that. The result is dropped: without a body the call does nothing.
void Run(WindowSlot slot, QORBQtMainWindow* window, QObject* sender)
{
    RunWindowSlotBody(slot, window, qobject_cast<QAction*>(sender));
}

} // namespace

// Each definition must name its own slot, since that pointer selects the body. A new waiting slot
// needs both a definition here and a row in kWaitingSlots; without the row its body is refused and
// its entries get no guard.
void QORBQtMainWindow::slotNodeTables() { Run(&W::slotNodeTables, this, sender()); }
void QORBQtMainWindow::slotNodeMulties() { Run(&W::slotNodeMulties, this, sender()); }
void QORBQtMainWindow::slotArcTables() { Run(&W::slotArcTables, this, sender()); }
void QORBQtMainWindow::slotArcMulties() { Run(&W::slotArcMulties, this, sender()); }
void QORBQtMainWindow::slotArcNodeTableQuery() { Run(&W::slotArcNodeTableQuery, this, sender()); }
void QORBQtMainWindow::slotArcTableQuery() { Run(&W::slotArcTableQuery, this, sender()); }
// Several entries can lead to this slot. The sender passed along lets the body tell which of them
// was chosen.
void QORBQtMainWindow::slotQuerySingleMenu() { Run(&W::slotQuerySingleMenu, this, sender()); }
void QORBQtMainWindow::slotQueryMultiSelectedArcsNodes() { Run(&W::slotQueryMultiSelectedArcsNodes, this, sender()); }
void QORBQtMainWindow::slotQueryMultiSelectedArcs() { Run(&W::slotQueryMultiSelectedArcs, this, sender()); }
void QORBQtMainWindow::slotQueryMultiMenu() { Run(&W::slotQueryMultiMenu, this, sender()); }
void QORBQtMainWindow::slotQueryMultiBarchartSelectedArcsNodes()
{
    Run(&W::slotQueryMultiBarchartSelectedArcsNodes, this, sender());
}
void QORBQtMainWindow::slotQueryMultiBarchartSelectedArcs() { Run(&W::slotQueryMultiBarchartSelectedArcs, this, sender()); }
void QORBQtMainWindow::slotQueryMultiBarchartSelectedNodes() { Run(&W::slotQueryMultiBarchartSelectedNodes, this, sender()); }
void QORBQtMainWindow::slotQueryMultiBarMenu() { Run(&W::slotQueryMultiBarMenu, this, sender()); }
void QORBQtMainWindow::slotQueryCustomize() { Run(&W::slotQueryCustomize, this, sender()); }
void QORBQtMainWindow::slotEditMgtAllUI() { Run(&W::slotEditMgtAllUI, this, sender()); }
void QORBQtMainWindow::slotEditMgtArcsUI() { Run(&W::slotEditMgtArcsUI, this, sender()); }
void QORBQtMainWindow::slotEditMgtNodesUI() { Run(&W::slotEditMgtNodesUI, this, sender()); }
void QORBQtMainWindow::slotFind() { Run(&W::slotFind, this, sender()); }
void QORBQtMainWindow::slotReplace() { Run(&W::slotReplace, this, sender()); }
void QORBQtMainWindow::slotMatchFixed() { Run(&W::slotMatchFixed, this, sender()); }
void QORBQtMainWindow::slotMatchInfinite() { Run(&W::slotMatchInfinite, this, sender()); }
void QORBQtMainWindow::slotFixSet() { Run(&W::slotFixSet, this, sender()); }
void QORBQtMainWindow::slotUnfixSet() { Run(&W::slotUnfixSet, this, sender()); }
void QORBQtMainWindow::slotCommodityUI() { Run(&W::slotCommodityUI, this, sender()); }
void QORBQtMainWindow::slotCurrencyQuery() { Run(&W::slotCurrencyQuery, this, sender()); }
void QORBQtMainWindow::slotRiskAdjustedCostQuery() { Run(&W::slotRiskAdjustedCostQuery, this, sender()); }
void QORBQtMainWindow::slotUnitofMeasureList() { Run(&W::slotUnitofMeasureList, this, sender()); }
void QORBQtMainWindow::slotDefineNodeTable() { Run(&W::slotDefineNodeTable, this, sender()); }
void QORBQtMainWindow::slotQueryManageMenu() { Run(&W::slotQueryManageMenu, this, sender()); }
void QORBQtMainWindow::slotManageNodeAssociations() { Run(&W::slotManageNodeAssociations, this, sender()); }
void QORBQtMainWindow::slotNodeAttachPointsUI() { Run(&W::slotNodeAttachPointsUI, this, sender()); }
void QORBQtMainWindow::slotNodeUI() { Run(&W::slotNodeUI, this, sender()); }
void QORBQtMainWindow::slotPeriodUI() { Run(&W::slotPeriodUI, this, sender()); }
void QORBQtMainWindow::slotSetUI() { Run(&W::slotSetUI, this, sender()); }
void QORBQtMainWindow::slotViewUI() { Run(&W::slotViewUI, this, sender()); }
void QORBQtMainWindow::slotDisplay() { Run(&W::slotDisplay, this, sender()); }
void QORBQtMainWindow::slotShowMapLegend() { Run(&W::slotShowMapLegend, this, sender()); }
void QORBQtMainWindow::slotSolveConfigure() { Run(&W::slotSolveConfigure, this, sender()); }
void QORBQtMainWindow::slotSolver() { Run(&W::slotSolver, this, sender()); }
void QORBQtMainWindow::slotSolveReport() { Run(&W::slotSolveReport, this, sender()); }
void QORBQtMainWindow::slotDetailedCostReport() { Run(&W::slotDetailedCostReport, this, sender()); }
void QORBQtMainWindow::slotCorrectedObjsReport() { Run(&W::slotCorrectedObjsReport, this, sender()); }
void QORBQtMainWindow::slotFindColumn() { Run(&W::slotFindColumn, this, sender()); }
void QORBQtMainWindow::slotFindRow() { Run(&W::slotFindRow, this, sender()); }
void QORBQtMainWindow::slotHeuristicsReset() { Run(&W::slotHeuristicsReset, this, sender()); }
// While no body is registered the guard keeps a connected entry disabled, so a click does not get
// this far. A direct call from code does, and returns with nothing done.
void QORBQtMainWindow::slotFilePublish() { Run(&W::slotFilePublish, this, sender()); }
