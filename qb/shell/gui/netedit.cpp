// The network editing commands of the Edit and View menus and the display's context menu, and the
// main window slots that run them. The model work is the kernel's (blocking, copying, deleting); this
// file adds the questions, the display's damage cycle and the refreshes around it.
#include "shell/gui/netedit.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/arcs.h"
#include "kernel/backups.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/nodeuom.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/windowcommands.h"
#include "console/messages.h"
#include "solver/startbasis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Runs the editing commands on the selected and marked objects of the network. A deletion asks
// first, drops the backups, resets the display, collects its objects, deletes them and then
// refreshes what shows them; connecting, copying and blocking follow a similar path without the
// question. Objects to delete or unblock are gathered in vectors beforehand, because the linked
// lists change during the work. Damage is recorded while an object still exists, since its old
// place must be repainted. The display may be absent, and the helpers then skip the drawing. The
// window slots at the end forward to these commands.
QString NeteditTr(const char* text) { return QCoreApplication::translate("QObject", text); }
// The pointer must be the start of a record that begins with its LoadSave part; the cast cannot
// check that.
int32_t NetClassOf(const void* object) { return static_cast<const LoadSave*>(object)->classId; }
// The list link has the type of the base record, so the result is cast back. This holds as long as
// the list contains nodes and the base sits at the start of Node; the two functions below rely on
// the same layout.
Node* NetNextNode(Node* node) { return reinterpret_cast<Node*>(node->base.base.next); }
Arc* NetNextArc(Arc* arc) { return reinterpret_cast<Arc*>(arc->base.base.next); }
AttachLink* NetNextLink(AttachLink* link) { return reinterpret_cast<AttachLink*>(link->base.next); }

// The common start: the display shows the model's top graph with an empty damage rectangle. The
// graph the command works on: the displayed one, or the top graph without a display.
Graph* ResetDisplay()
{
    Root* root = CurrentModelRoot();
    if (GDisplayWidget* display = DisplayWidget()) {
        display->showRootGraph();
        return display->graph();
    }
    return root ? root->topGraph : nullptr;
}

// Null without a display, which callers have to test before using the view.
GdView* DisplayView()
{
    GDisplayWidget* display = DisplayWidget();
    return display ? &display->view() : nullptr;
}

void UpdateDamage()
{
    if (GDisplayWidget* display = DisplayWidget())
        display->updateDamageRect();
}

void ApplyFilters()
{
    if (GdView* view = DisplayView())
        GdApplyDisplayFilters(view);
}

bool AskDelete(const char* title, const char* text)
{
    // Yes is button 1 and also the default. No answers 2 and closing the box answers 0, so both
    // leave the model untouched.
    return ShowWarningBox(MainWindow(), NeteditTr(title), NeteditTr(text), NeteditTr("Yes"), NeteditTr("No"), QString(), 1) == 1;
}

// A snapshot in list order, empty for a null graph. The caller can delete the arcs one by one
// without stepping through a link of a deleted arc.
std::vector<Arc*> SelectedArcs(Graph* graph)
{
    std::vector<Arc*> arcs;
    for (Arc* arc = graph ? graph->firstArc : nullptr; arc; arc = NetNextArc(arc))
        if (arc->base.flags & ObjFlagSelected)
            arcs.push_back(arc);
    return arcs;
}

std::vector<Node*> SelectedNodes(Graph* graph)
{
    std::vector<Node*> nodes;
    for (Node* node = graph ? graph->firstNode : nullptr; node; node = NetNextNode(node))
        if (node->base.flags & ObjFlagSelected)
            nodes.push_back(node);
    return nodes;
}

// The order matters: the damage needs the arc's present geometry and the query is looked up by the
// arc's address, so both come before DeleteArc.
void DeleteDisplayArc(Graph* graph, Arc* arc)
{
    if (GdView* view = DisplayView())
        GdDamageArc(view, arc);
    DeleteQueryOfObj(&arc->base.base.base);
    DeleteArc(graph, arc);
}

void DeleteDisplayNode(Graph* graph, Node* node)
{
    // The arcs go before the node, so that none is left pointing at it. The head of the list is
    // read anew each time, because DeleteDisplayArc removes the arc that was there; the loop ends
    // when the list is empty.
    while (node->inFirst)
        DeleteDisplayArc(graph, node->inFirst);
    while (node->outFirst)
        DeleteDisplayArc(graph, node->outFirst);
    if (GdView* view = DisplayView())
        GdDamageNode(view, node);
    DeleteQueryOfObj(&node->base.base.base);
    // DeleteNode drops the node's row of the association window.
    DeleteNode(graph, node);
}

// Step 2 of the deletions: the replace backups go (they may point at what is deleted next).
Graph* StartDeletion()
{
    ClearObjBackups();
    Graph* graph = ResetDisplay();
    ClearObjBackups();
    return graph;
}

// Selection is read here and not by the caller, so in the combined command the list is built after
// the selected arcs are gone.
void DeleteSelectedNodes(Graph* graph)
{
    const std::vector<Node*> nodes = SelectedNodes(graph);
    // A selected block's item goes with it: the tree's "Blocks" folder becomes current first.
    for (Node* node : nodes) {
        // The hooks are tested before use, since they may not be set. One selected block is enough
        // to move the tree's current item, hence the break, and it has to happen while the block
        // still exists.
        if (NetClassOf(node) == ClassBlock && ModelTreePanelHooks().isBlockItemSelected &&
            ModelTreePanelHooks().isBlockItemSelected() && ModelTreePanelHooks().selectBlocksItem) {
            ModelTreePanelHooks().selectBlocksItem();
            break;
        }
    }
    for (Node* node : nodes)
        DeleteDisplayNode(graph, node);
}

// Step 4: modified, repainted, the deleted objects out of every set.
void FinishDeletion()
{
    SetDocumentModified(true);
    UpdateDamage();
    SetDocumentModified(true);
    // The sets are purged before the browser is refreshed, so it does not list objects that were
    // just deleted.
    if (Root* root = CurrentModelRoot())
        PurgeAllSets(root);
    RefreshSetBrowser();
}

bool IsStorageClass(int32_t cls)
{
    return cls == ClassStorage || cls == ClassStorageDemand || cls == ClassStorageCover || cls == ClassStorageCoverLocal;
}

// The refresh shared by the end of a reblock: filters and a full repaint, then the block class
// set, the browser if shown and the query texts.
void AfterBlockChange()
{
    ApplyFilters();
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
    RefreshSetBrowserForClassSet(ClassBlock);
    RefreshSetBrowserIfShown(nullptr);
    UpdateAllQueryFuncStrings();
}

// Marks the node together with its incoming and outgoing arcs, because the ends of the arcs are
// drawn against the node and move when its size changes.
void DamageNodeAndArcs(Node* node)
{
    GdView* view = DisplayView();
    if (!view)
        return;
    GdDamageNode(view, node);
    for (Arc* arc = node->inFirst; arc; arc = arc->inNext)
        GdDamageArc(view, arc);
    for (Arc* arc = node->outFirst; arc; arc = arc->outNext)
        GdDamageArc(view, arc);
}

} // namespace

bool DeleteArcCB()
{
    if (!AskDelete("Delete Arc", "Are you sure you want to delete all selected arcs?"))
        return false;
    // Nothing is changed until the question has been answered with Yes; a refusal returns false
    // with the display and the backups as they were.
    Graph* graph = StartDeletion();
    for (Arc* arc : SelectedArcs(graph))
        DeleteDisplayArc(graph, arc);
    FinishDeletion();
    return true;
}

bool DeleteSelectedNodesCB()
{
    if (!AskDelete("Delete Node", "Are you sure you want to delete all selected nodes?"))
        return false;
    Graph* graph = StartDeletion();
    DeleteSelectedNodes(graph);
    FinishDeletion();
    return true;
}

bool DeleteSelectedNodesAndArcsCB()
{
    if (!AskDelete("Delete Nodes and Arcs", "Are you sure you want to delete all selected nodes and arcs?"))
        return false;
    Graph* graph = StartDeletion();
    // Arcs go first. Deleting a node also deletes its arcs, so a list of arcs gathered earlier and
    // used after the nodes would hold pointers to deleted ones.
    for (Arc* arc : SelectedArcs(graph))
        DeleteDisplayArc(graph, arc);
    SetDocumentModified(true);
    ClearObjBackups();
    DeleteSelectedNodes(graph);
    FinishDeletion();
    return true;
}

// Makes an arc from each marked node to each selected one, for each pair of attach points with the
// same commodity, and returns how many were made. Two marked and three other selected nodes
// sharing one commodity give 2 x 3 = 6 arcs. Pairs that are already joined are skipped, so a
// second run adds none.
int ConnectMarkedToSelected()
{
    // The graph shown when the command starts (a Block's contents too), before the display reset.
    GDisplayWidget* display = DisplayWidget();
    // Read before ResetDisplay, which switches to the top graph; afterwards the graph the user was
    // looking at could no longer be told.
    Graph* graph = display ? display->graph() : nullptr;
    Graph* top = ResetDisplay();
    if (!graph)
        graph = top;
    GdView* view = DisplayView();
    int made = 0;
    for (Node* source = graph ? graph->firstNode : nullptr; source; source = NetNextNode(source)) {
        if (!(source->base.flags & ObjFlagMarked))
            continue;
        for (Node* target = graph->firstNode; target; target = NetNextNode(target)) {
            // A node is never connected to itself (the display refuses that too).
            if (!(target->base.flags & ObjFlagSelected) || target == source)
                continue;
            for (AttachLink* out = source->attachFirst; out; out = NetNextLink(out)) {
                // The source side takes attach points of direction 0 and the target side those of
                // direction 1, so an arc runs from marked to selected and not back.
                if (!out->attach || out->attach->direction != 0)
                    continue;
                for (AttachLink* in = target->attachFirst; in; in = NetNextLink(in)) {
                    if (!in->attach || in->attach->direction != 1 || in->attach->commodity != out->attach->commodity)
                        continue;
                    if (FindArcBetweenAttachPoints(out, in))
                        continue;
                    Commodity* commodity = out->attach->commodity;
                    Arc* arc = CreateArcForCommodity(commodity);
                    if (!arc)
                        continue;
                    // Both ends are set before LinkArc, which receives just the graph and the arc.
                    arc->fromLink = out;
                    arc->toLink = in;
                    // The new arc comes out selected, visible and unmarked. Its current bucket
                    // gets the same three flags, so that the two agree.
                    arc->base.flags = (arc->base.flags & ~ObjFlagMarked) | ObjFlagSelected | ObjFlagVisible;
                    if (arc->currentBucket)
                        arc->currentBucket->base.flags =
                            (arc->currentBucket->base.flags & ~ObjFlagMarked) | ObjFlagSelected | ObjFlagVisible;
                    LinkArc(graph, arc);
                    if (view)
                        GdDamageArc(view, arc);
                    // The name has to match exactly, and a commodity without a name is passed
                    // over. For such an arc out of a storage node, the arc takes the storage's
                    // level unit and the target the unit found for the arcs at its attach point.
                    if (commodity && commodity->name && std::strcmp(commodity->name, "-Storage Level") == 0 &&
                        IsStorageClass(NetClassOf(source))) {
                        LSSetString(&arc->uom, reinterpret_cast<Storage*>(source)->storageLevelUom);
                        LSSetString(&target->uom, GetAttachArcsUOM(in).c_str());
                    }
                    // Sent last, when ends, flags and units are in place, so that listeners see a
                    // complete arc.
                    NotifyObjChanged(arc, ChangeObjAdded, nullptr);
                    ++made;
                }
            }
        }
    }
    // A run that made no arc does not mark the document as modified.
    if (made > 0)
        SetDocumentModified(true);
    UpdateDamage();
    RefreshSetBrowser();
    return made;
}

void CopySelectedSubgraph(bool withPaths)
{
    ResetDisplay();
    GdCopySubgraph(DisplayWidget(), withPaths);
    UpdateDamage();
    if (Root* root = CurrentModelRoot())
        NotifyObjChanged(root, ChangeFieldChanged, nullptr);
    ApplyFilters();
    if (MapWidget* map = MapWidget::existing()) {
        // The copies are new symbols, drawn in the current style.
        map->needRebuild = true;
        // These flags are raised before refresh(), which is the call meant to act on them.
        map->needColors = map->needSizes = map->needVisibility = map->needLabels = true;
        map->refresh();
    }
}

Node* NewBlockCB()
{
    DropBlockBackups();
    Graph* graph = ResetDisplay();
    AdvanceNameCounter();
    // The name belongs to this function: it is freed below whether or not a block was made, and
    // must not be used after that.
    char* name = MakeUniqueName(NeteditTr("Block").toUtf8().constData());
    Block* block = graph ? GdBlockNodes(DisplayWidget(), graph, name, nullptr, 1) : nullptr;
    LSFreeString(name);
    if (!block)
        ShowMessageDialog(MainWindow(), kMessageWarning, NeteditTr("Cannot block !").toUtf8().constData(), nullptr, nullptr,
                          nullptr, nullptr, 0, false);
    ApplyFilters();
    UpdateDamage();
    RefreshSetBrowser();
    // The address of the block's node part, or null when no block was made; the warning has then
    // already been shown.
    return block ? &block->base : nullptr;
}

void ReblockCB(bool selectedOnly)
{
    // Reblocking everything is left to ReblockAll, and the steps below, AfterBlockChange included,
    // are not run for it.
    if (!selectedOnly) {
        ReblockAll();
        return;
    }
    Root* root = CurrentModelRoot();
    const std::vector<Node*> nodes = SelectedNodes(root ? root->topGraph : nullptr);
    if (nodes.empty())
        return;
    // The blocks are re-formed without drawing; the display is brought up to date once afterwards.
    GDisplayWidget* display = DisplayWidget();
    // With no current display the helpers that ask for one find none. The pointer kept above must
    // be put back on every way out; a return added between the two calls would leave the program
    // without its display.
    SetDisplayWidget(nullptr);
    for (Node* node : nodes)
        ReblockContainingSet(&node->base.base.base);
    SetDisplayWidget(display);
    // Geometry is computed anew for each node of the shown graph, since nothing was updated while
    // the display was detached.
    if (display)
        for (Node* node = display->graph() ? display->graph()->firstNode : nullptr; node; node = NetNextNode(node))
            GdComputeNodeGeometry(&display->view(), node);
    AfterBlockChange();
}

void UnblockCB(bool zoom)
{
    DropBlockBackups();
    Graph* graph = ResetDisplay();
    GDisplayWidget* display = DisplayWidget();
    // Walks a snapshot, because unblocking changes the node list. Selected nodes that are not
    // blocks are passed over.
    for (Node* node : SelectedNodes(graph)) {
        if (NetClassOf(node) != ClassBlock)
            continue;
        // The block's old place is marked before GdUnblock takes it away.
        if (display)
            GdDamageNode(&display->view(), node);
        GdUnblock(display, reinterpret_cast<Block*>(node));
    }
    ApplyFilters();
    UpdateDamage();
    RefreshSetBrowserForClassSet(ClassBlock);
    RefreshSetBrowserIfShown(nullptr);
    UpdateAllQueryFuncStrings();
    // Zooming comes last, when the filters and the repaint have dealt with the nodes that came out
    // of the blocks.
    if (zoom && display)
        ZoomToSelectedNodes(true);
}

void SetBlockImage(Node* node, const QString& path)
{
    // Only a Block has an image.
    if (!node || NetClassOf(node) != ClassBlock)
        return;
    auto* block = reinterpret_cast<Block*>(node);
    ResetDisplay();
    // Damage is recorded twice: here for the old size of the block and its arcs, and below for the
    // new one after the geometry has been computed. Without the first, remains of a larger old
    // image could stay on the screen.
    DamageNodeAndArcs(node);
    // An empty path is stored as null, which is how RemoveBlockImage tells a block without an
    // image.
    LSSetString(&block->image, path.isEmpty() ? nullptr : path.toUtf8().constData());
    NotifyObjChanged(node, ChangeFieldChanged, &block->image);
    SetDocumentModified(true);
    if (GdView* view = DisplayView())
        GdComputeNodeGeometry(view, node);
    DamageNodeAndArcs(node);
    UpdateDamage();
}

void RemoveBlockImage()
{
    GDisplayWidget* display = DisplayWidget();
    Node* node = display ? display->currentNode() : nullptr;
    // A block without an image is left alone, so the document is not marked as modified for
    // nothing.
    if (node && NetClassOf(node) == ClassBlock && reinterpret_cast<Block*>(node)->image)
        SetBlockImage(node, QString());
}

void SelectBlockImage()
{
    GDisplayWidget* display = DisplayWidget();
    Node* node = display ? display->currentNode() : nullptr;
    if (!node || NetClassOf(node) != ClassBlock)
        return;
    FileDialogRequest request;
    request.caption = NeteditTr("New Image");
    QString directory;
    request.directory = GetLastVisitedPath(directory);
    request.filters = NeteditTr("Image files") + QStringLiteral(" (*.xpm *.jpg *.jpeg *.bmp)");
    const FileDialogAnswer answer = RunFileDialog(request);
    // An empty name means that no file was chosen; the image and the remembered directory both
    // stay as they are.
    if (answer.name.isEmpty())
        return;
    StoreLastVisitedPath(answer.name);
    SetBlockImage(node, answer.name);
}

void DiscardAdvanceBasisCB()
{
    // The question is asked just when there is a display; without one the basis is discarded at
    // once. The last argument makes No the default answer.
    if (DisplayWidget() &&
        !AskYesNoQuestion(MainWindow(),
                          NeteditTr("Discarding the advance basis may *dramatically*\nincrease your subsequent solve "
                             "times.\n\nAre you sure you want to discard the Advance Basis?"),
                          false))
        return;
    if (Root* root = CurrentModelRoot())
        DiscardBasis(root);
}

void RegisterNetworkEditHooks()
{
    // The window is looked up at each call instead of being captured, so the hook keeps no pointer
    // to a closed window and does nothing when there is none.
    DisplayHooks().deleteAll = [] {
        if (QORBQtMainWindow* window = MainWindow())
            window->slotDeleteAll();
    };
}

// ---- Main window slots ----

void QORBQtMainWindow::slotDeleteArc() { DeleteArcCB(); }
void QORBQtMainWindow::slotDeleteNode() { DeleteSelectedNodesCB(); }
void QORBQtMainWindow::slotDeleteAll() { DeleteSelectedNodesAndArcsCB(); }
void QORBQtMainWindow::slotConnect() { ConnectMarkedToSelected(); }
// The value 1000 copies without paths; any other value, 1001 for example, copies with them.
void QORBQtMainWindow::slotCopyMenu(int value) { CopySelectedSubgraph(value != 1000); }
void QORBQtMainWindow::slotCopySelectedMenu() { CopySelectedSubgraph(false); }
void QORBQtMainWindow::slotCopySelectedWithPathsMenu() { CopySelectedSubgraph(true); }
void QORBQtMainWindow::slotBlock() { NewBlockCB(); }
void QORBQtMainWindow::slotViewReblockSelectedMenu() { ReblockCB(true); }
void QORBQtMainWindow::slotViewReblockAllMenu() { ReblockCB(false); }

void QORBQtMainWindow::slotViewReblockAll()
{
    // Null unless the map is the current mode, and the map steps below are then skipped.
    MapWidget* map = GraphModeManager::instance()->mode == kGraphModeMap ? MapWidget::existing() : nullptr;
    if (map)
        map->suspendRefresh(true);
    // The map is kept from refreshing while the blocks change, then told to rebuild and refreshed
    // once. The suspension has to be lifted before that refresh.
    ReblockCB(false);
    if (map) {
        map->suspendRefresh(false);
        map->needRebuild = true;
        map->needColors = map->needSizes = map->needVisibility = map->needLabels = true;
        map->refresh();
    }
}

void QORBQtMainWindow::slotViewUnblockSelectedMenu() { UnblockCB(false); }
void QORBQtMainWindow::slotViewUnblockSelectedToFitMenu() { UnblockCB(true); }
void QORBQtMainWindow::slotSelectImage() { SelectBlockImage(); }
void QORBQtMainWindow::slotRemoveImage() { RemoveBlockImage(); }
void QORBQtMainWindow::slotDiscardAdvanceBasis() { DiscardAdvanceBasisCB(); }
