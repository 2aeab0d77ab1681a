// The Query menu's property commands: they gather the selected nodes and arcs (or the nodes of one
// class) and hand them, grouped by class, to the window openers, which keep the limit of 20 windows.
#include "dataeditor/querycommands.h"

#include <QtGui/QAction>

#include <array>
#include <vector>

#include "console/graphmode.h"
#include "dataeditor/queryperiods.h"
#include "dataeditor/querywindows.h"
#include "display/gdisplay.h"
#include "groups/periodgroups.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

namespace {

using W = QORBQtMainWindow;

// Prefers the graph in the display widget and falls back to the model's top graph. Without a
// display graph and without a model the result is null, so the gatherers below test it and return
// an empty list.
Graph* DisplayedGraph() {
    if (GDisplayWidget* display = DisplayWidget())
        if (Graph* graph = display->graph()) return graph;
    Root* root = CurrentModelRoot();
    return root ? root->topGraph : nullptr;
}

// The void pointer is taken as it is, with no adjustment, so it must point at an object that
// begins with its LoadSave header.
LoadSave* CmdHdr(void* p) { return static_cast<LoadSave*>(p); }
Node* NextNode(Node* n) { return reinterpret_cast<Node*>(n->base.base.next); }
bool IsSelected(const Element* e) { return (e->flags & ObjFlagSelected) != 0; }

// A node and, for a Block, its members at any depth.
void AddWithMembers(Node* node, std::vector<LoadSave*>& out) {
    // A Block is filed before its members, depth first: Block A holding x and Block B, which holds
    // y, gives A, x, B, y.
    out.push_back(CmdHdr(node));
    // The cast to Block below is valid only after this class test.
    if (node->base.base.base.classId != ClassBlock) return;
    if (Graph* inner = reinterpret_cast<Block*>(node)->graph)
        for (Node* m = inner->firstNode; m; m = NextNode(m)) AddWithMembers(m, out);
}

std::vector<Node*> SelectedTopLevelNodes() {
    std::vector<Node*> nodes;
    if (Graph* graph = DisplayedGraph())
        for (Node* n = graph->firstNode; n; n = NextNode(n))
            if (IsSelected(&n->base)) nodes.push_back(n);
    return nodes;
}

// Selection is tested on the top-level nodes only; a member of a selected Block comes along
// whether or not it is selected itself.
std::vector<LoadSave*> SelectedNodesWithMembers() {
    std::vector<LoadSave*> nodes;
    for (Node* n : SelectedTopLevelNodes()) AddWithMembers(n, nodes);
    return nodes;
}

// The context must be the address of a LoadSave* vector, as both arc gatherers below pass it.
int CollectInto(void* context, void* object) {
    static_cast<std::vector<LoadSave*>*>(context)->push_back(CmdHdr(object));
    return 0;
}

std::vector<LoadSave*> SelectedArcs() {
    std::vector<LoadSave*> arcs;
    if (Graph* graph = DisplayedGraph()) ForEachArcWithFlags(graph, ObjFlagSelected, CollectInto, &arcs);
    return arcs;
}

// Unlike SelectedArcs, this goes by the flag on an arc's buckets. The multi-period commands use
// it, while the arc tables go by the flag on the arc.
std::vector<LoadSave*> ArcsWithSelectedBucket() {
    std::vector<LoadSave*> arcs;
    if (Graph* graph = DisplayedGraph()) ForEachArcWithFlaggedBucket(graph, ObjFlagSelected, CollectInto, &arcs);
    return arcs;
}

}  // namespace

// kind -1: the selected top-level nodes; 0: with the members of Blocks; 1: the given nodes with the
// members of Blocks; 2: the given nodes only. Tables per class in class order; Process, Blender and
// Separator nodes get their single-period windows.
void OpenNodeTableQueries(int32_t classFilter, int kind, const std::vector<LoadSave*>& given) {
    // True for kinds 0 and 1. The given list is read for kinds 1 and 2 only, so callers with -1 or
    // 0 pass an empty one.
    const bool descend = kind != -1 && kind != 2;
    std::vector<LoadSave*> nodes;
    if (kind == 1 || kind == 2) {
        for (LoadSave* n : given) {
            if (descend) AddWithMembers(reinterpret_cast<Node*>(n), nodes);
            else nodes.push_back(n);
        }
    } else {
        for (Node* n : SelectedTopLevelNodes()) {
            if (descend) AddWithMembers(n, nodes);
            else nodes.push_back(CmdHdr(n));
        }
    }
    std::array<std::vector<LoadSave*>, ClassCount> byClass;
    // The range test must come before the indexing; a node with a class id outside 0 to ClassCount
    // - 1 is left out without a message.
    for (LoadSave* n : nodes)
        if (n->classId >= 0 && n->classId < static_cast<int32_t>(ClassCount)) byClass[static_cast<size_t>(n->classId)].push_back(n);
    for (int32_t cls = 0; cls < static_cast<int32_t>(ClassCount); ++cls) {
        const std::vector<LoadSave*>& members = byClass[static_cast<size_t>(cls)];
        // Filter 0 lets every class through, so class 0 cannot be asked for alone. A filter of -1
        // matches no class here, whereas SelectedNodesOfClass takes -1 as all classes.
        if (members.empty() || (classFilter != 0 && classFilter != cls)) continue;
        // Asked again for each class that has nodes to show, since every request may open windows.
        // At the limit the remaining, higher classes are dropped and the windows already opened
        // stay.
        if (CheckQueryLimit()) return;
        // Each node was prepended: the last filed comes first.
        QueryObjectList request;
        request.nodes.assign(members.rbegin(), members.rend());
        if (cls == ClassProcess || cls == ClassBlender || cls == ClassSeparator) OpenSinglePeriodQueries(request);
        else OpenTableQueries(request);
    }
}

void OpenArcNodeTableQueries() {
    OpenNodeTableQueries(0, 0, {});
    // The node tables may have used up the windows, so the limit is tested again before the arcs
    // are gathered.
    if (IsQueryLimitReached()) return;
    QueryObjectList request;
    request.arcs = SelectedArcs();
    if (!request.arcs.empty()) OpenTableQueries(request);
}

// The selected nodes with the members of Blocks, of the class unless it is 0 or -1 (the kept list
// comes out reversed).
std::vector<LoadSave*> SelectedNodesOfClass(int32_t classId) {
    std::vector<LoadSave*> all = SelectedNodesWithMembers();
    if (classId == 0 || classId == -1) return all;
    std::vector<LoadSave*> kept;
    // With A, B and C filed and only A and C of the class, the result is C, A; the unfiltered
    // return above keeps A, B, C.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->classId == classId) kept.push_back(*it);
    return kept;
}

void OpenClassMultiPeriodQueries(int32_t classId) {
    QueryObjectList request;
    // The list may be empty and is still handed on; only the arc table commands test for that
    // first.
    request.nodes = SelectedNodesOfClass(classId);
    OpenMultiPeriodQueries(request);
}

namespace {

void OpenSelectedArcTable() {
    QueryObjectList request;
    request.arcs = SelectedArcs();
    if (!request.arcs.empty()) OpenTableQueries(request);
}

void OpenArcMultiPeriodQueries() {
    QueryObjectList request;
    request.arcs = ArcsWithSelectedBucket();
    OpenMultiPeriodQueries(request);
}

// A missing entry, or one whose data is not a number, gives 0, which both menu commands treat as
// every class.
int32_t EntryClass(QAction* entry) { return entry ? entry->data().toInt() : 0; }

}  // namespace

// Each slot and hook set here is cleared in UnregisterQueryCommands, so an addition belongs in
// both. Some slots share an action and differ only in marking the document modified: slotArcTables
// does, slotArcTableQuery does not. Those that mark it do so even when nothing was selected.
void RegisterQueryCommands() {
    SetWindowSlotBody(&W::slotNodeTables, [](W*, QAction*) {
        OpenNodeTableQueries(0, -1, {});
        SetDocumentModified(true);
    });
    // The selected nodes of the shown graph, without entering Blocks (as the node tables).
    SetWindowSlotBody(&W::slotNodeMulties, [](W*, QAction*) {
        QueryObjectList request;
        // Inserting at the front reverses the graph order, A, B, C becoming C, B, A, which matches
        // the order within a class in the node tables.
        for (Node* n : SelectedTopLevelNodes()) request.nodes.insert(request.nodes.begin(), CmdHdr(n));
        OpenMultiPeriodQueries(request);
        SetDocumentModified(true);
    });
    SetWindowSlotBody(&W::slotArcTables, [](W*, QAction*) {
        OpenSelectedArcTable();
        SetDocumentModified(true);
    });
    SetWindowSlotBody(&W::slotArcTableQuery, [](W*, QAction*) { OpenSelectedArcTable(); });
    SetWindowSlotBody(&W::slotArcMulties, [](W*, QAction*) {
        OpenArcMultiPeriodQueries();
        SetDocumentModified(true);
    });
    SetWindowSlotBody(&W::slotQueryMultiSelectedArcs, [](W*, QAction*) { OpenArcMultiPeriodQueries(); });
    SetWindowSlotBody(&W::slotArcNodeTableQuery, [](W*, QAction*) { OpenArcNodeTableQueries(); });
    SetWindowSlotBody(&W::slotQuerySingleMenu,
                      [](W*, QAction* entry) { OpenNodeTableQueries(EntryClass(entry), 0, {}); });
    SetWindowSlotBody(&W::slotQueryMultiMenu, [](W*, QAction* entry) { OpenClassMultiPeriodQueries(EntryClass(entry)); });
    SetWindowSlotBody(&W::slotQueryMultiSelectedArcsNodes, [](W*, QAction*) {
        QueryObjectList request;
        request.arcs = ArcsWithSelectedBucket();
        request.nodes = SelectedNodesWithMembers();
        OpenMultiPeriodQueries(request);
    });
    PeriodHooks().pruneHiddenPeriodList = PruneHiddenPeriodList;
    PeriodHooks().hiddenPeriodRenamed = RenameHiddenPeriod;
    PeriodGroupHooks().updateQueryPeriodTabs = UpdateQueryPeriodTabs;
}

void UnregisterQueryCommands() {
    // The braced list needs one common pointer type, so a slot with another signature would need
    // its own call.
    for (auto slot : {&W::slotNodeTables, &W::slotNodeMulties, &W::slotArcTables, &W::slotArcTableQuery,
                      &W::slotArcMulties, &W::slotQueryMultiSelectedArcs, &W::slotArcNodeTableQuery,
                      &W::slotQuerySingleMenu, &W::slotQueryMultiMenu, &W::slotQueryMultiSelectedArcsNodes})
        SetWindowSlotBody(slot, {});
    PeriodHooks().pruneHiddenPeriodList = nullptr;
    PeriodHooks().hiddenPeriodRenamed = nullptr;
    PeriodGroupHooks().updateQueryPeriodTabs = nullptr;
}
