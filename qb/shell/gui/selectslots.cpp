// The main window's selection, alignment, node type conversion and connection check commands: each
// slot hands the current model to its kernel command (kernel/selection.h, kernel/nodealign.h); the
// node-type entries pass the class id their action carries.
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/nodealign.h"
#include "kernel/queries.h"
#include "kernel/selection.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/netedit.h"
#include "shell/gui/transformpair.h"
#include "solver/baseline.h"
#include "solver/solution.h"
#include "symfile/symimport.h"

#include <QtGui/QAction>

namespace {

// Asked anew by each command rather than stored, so a slot works on the model that is current when
// it fires. It can be null: slots that read the root themselves test it first.
Root* Model() { return CurrentModelRoot(); }

// The class id of the node-type entry that sent the signal; false when the sender is no action.
bool SenderClass(QObject* sender, int32_t* classId) {
    // sender() is null when a slot is called directly. The cast then gives null too, so the
    // class-id slots do nothing instead of running with id 0.
    auto* action = qobject_cast<QAction*>(sender);
    if (action == nullptr) return false;
    *classId = action->data().toInt();
    // Data that is missing or no number reads as 0 and still counts as a success; the kernel
    // command then gets class id 0.
    return true;
}

// The flag argument points to a uint32_t mask, and one common bit is enough for a match.
bool HasFlag(Bucket* bucket, void* flag) { return (bucket->base.flags & *static_cast<const uint32_t*>(flag)) != 0; }

// The bucket's value differs from its "Baseline"; a class without the pair never does.
bool DiffersFromBaseline(Bucket* bucket, void*) {
    const FieldDesc* value = nullptr;
    const FieldDesc* baseline = nullptr;
    double computed = 0.0;
    if (!GetBaselineFields(bucket, &value, &baseline, &computed)) return false;
    // A field's position is its byte offset from the start of the bucket, so this reads a stored
    // double in place.
    auto at = [bucket](const FieldDesc* d) { return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(bucket) + d->position); };
    // A FuncDouble value has no storage to read at its position; GetBaselineFields hands it over
    // in computed instead.
    const double v = value->type == FieldType::FuncDouble ? computed : at(value);
    // The comparison is exact, without tolerance: a value of 0.1 + 0.2 against a baseline of 0.3
    // counts as changed.
    return !(v == at(baseline));
}

}  // namespace

// ---- Select, unselect, mark.

void QORBQtMainWindow::slotSelect() { SelectAllNodesAndArcs(Model()); }
void QORBQtMainWindow::slotSelectArc() { SelectAllArcs(Model()); }
void QORBQtMainWindow::slotUnselect() { UnselectAll(Model()); }
void QORBQtMainWindow::slotUnselectArc() { UnselectAllArcs(Model()); }
void QORBQtMainWindow::slotMark() { MarkSelectedNodes(Model()); }
void QORBQtMainWindow::slotUnmark() { UnmarkAll(Model()); }
void QORBQtMainWindow::slotExchangeMarkedSelected() { ExchangeMarkedSelected(Model()); }

void QORBQtMainWindow::slotUnmarkUnselect()
{
    slotUnmark();
    slotUnselect();
}

// These four slots differ in the two flags alone: the first is true for paths leading from the
// node, the second true for the used paths.
void QORBQtMainWindow::slotPathsFromNode() { SelectPaths(Model(), true, false); }
void QORBQtMainWindow::slotPathsToNode() { SelectPaths(Model(), false, false); }
void QORBQtMainWindow::slotUsedPathsFromNode() { SelectPaths(Model(), true, true); }
void QORBQtMainWindow::slotUsedPathsToNode() { SelectPaths(Model(), false, true); }
void QORBQtMainWindow::slotAdjacentAllNodesFrom() { NodesFromNodeCB(Model(), false); }
void QORBQtMainWindow::slotAdjacentAllNodesTo() { NodesToNodeCB(Model(), false); }
void QORBQtMainWindow::slotAdjacentUsedNodesFrom() { NodesFromNodeCB(Model(), true); }
void QORBQtMainWindow::slotAdjacentUsedNodesTo() { NodesToNodeCB(Model(), true); }

// The first flag takes in nodes, the second arcs; slotUnused sets both.
void QORBQtMainWindow::slotUnusedNode() { SelectUnused(Model(), true, false); }
void QORBQtMainWindow::slotUnusedArc() { SelectUnused(Model(), false, true); }
void QORBQtMainWindow::slotUnused() { SelectUnused(Model(), true, true); }
void QORBQtMainWindow::slotArcsAtCapacity() { SelectArcsAtCapacity(Model()); }
void QORBQtMainWindow::slotSelectArcsInNodeSubgraph() { SelectArcsBetweenSelectedNodes(Model()); }
void QORBQtMainWindow::slotMultiSourcedNode() { SelectMultiSourcedBlocks(Model()); }
void QORBQtMainWindow::slotSelectAllBuckets() { SelectAllBuckets(Model()); }

void QORBQtMainWindow::slotSelectImported()
{
    // The predicate receives the address of this local, which is valid only until the slot
    // returns.
    uint32_t flag = kImportMark;
    SelectBucketsWhere(Model(), HasFlag, &flag, false);
}

void QORBQtMainWindow::slotSelectChangedFromBaseline() { SelectBucketsWhere(Model(), DiffersFromBaseline, nullptr, false); }

void QORBQtMainWindow::slotSelectChanged()
{
    Root* root = Model();
    // Unlike its neighbours this slot reads fields of the root below, so it has to stop here when
    // no model is open.
    if (root == nullptr) return;
    uint32_t flag = ObjFlagChangedBySolve;
    SelectBucketsWhere(root, HasFlag, &flag, true);
    fillPeriodTabBar();
    // Must come before the conversion on the next line; a model that already has a currency list
    // keeps it.
    if (root->currencyFirst == nullptr) ResetCurrencies();
    ConvertModelCurrency(root->currencyModel ? 1 : 2);
    // Last, so that open queries are updated after both the new selection and the converted
    // amounts are in place.
    UpdateAllOpenQueries();
}

// The node-type entries of Select > Nodes, Unselect > Nodes and the three Capacity submenus.
void QORBQtMainWindow::slotEditSelectNodesMenu()
{
    int32_t id = 0;
    // The id is passed on only when an action sent the signal. The four slots below follow the
    // same pattern with their own kernel command.
    if (SenderClass(sender(), &id)) SelectNodeCB(Model(), id);
}

void QORBQtMainWindow::slotEditUnselectNodesMenu()
{
    int32_t id = 0;
    if (SenderClass(sender(), &id)) UnselectNodeCB(Model(), id);
}

void QORBQtMainWindow::slotEditSelectCapacityAtMenu()
{
    int32_t id = 0;
    if (SenderClass(sender(), &id)) NodeAtCapacityCB(Model(), id);
}

void QORBQtMainWindow::slotEditSelectCapacityOverMenu()
{
    int32_t id = 0;
    if (SenderClass(sender(), &id)) NodesOverCapacityCB(Model(), id);
}

void QORBQtMainWindow::slotEditSelectCapacityUnderMenu()
{
    int32_t id = 0;
    if (SenderClass(sender(), &id)) NodesUnderMinCB(Model(), id);
}

// Nodes none of whose arcs the display shows join the selection.
void QORBQtMainWindow::slotSelectIsolatedNodes()
{
    GDisplayWidget* display = DisplayWidget();
    Root* root = Model();
    if (display == nullptr || root == nullptr) return;
    // The walk below covers the top graph's nodes, so the display is switched to that graph before
    // its arcs are judged and its nodes damaged.
    display->showRootGraph();
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (!GdNodeHasNoShownArc(n)) continue;
        SelectObject(&n->base);
        // Damage is only gathered here; the single updateDamageRect() after the loop redraws all
        // the nodes together.
        GdDamageNode(&display->view(), n);
    }
    display->updateDamageRect();
}

// ---- Alignment and node type conversion.

namespace {

void AlignSelected(bool column, bool sorted)
{
    Root* root = Model();
    // The nodes move inside the callback, so the wrapper has the graph in hand both before and
    // after the alignment. Without a model it gets a null graph.
    MarkModifiedWhenNodesMove(root ? root->topGraph : nullptr, [root, column, sorted] {
        if (column)
            AlignNodesColumn(root, nullptr, sorted);
        else
            AlignNodesRow(root, nullptr, sorted);
    });
}

} // namespace

void QORBQtMainWindow::slotAlignColumn() { AlignSelected(true, false); }
void QORBQtMainWindow::slotAlignRow() { AlignSelected(false, false); }
void QORBQtMainWindow::slotAlignColumnSorted() { AlignSelected(true, true); }
void QORBQtMainWindow::slotAlignRowSorted() { AlignSelected(false, true); }

// A Transform Nodes entry carries its (from, to) class pair by value.
void QORBQtMainWindow::slotEditTransformMenu()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The type is tested exactly, because value<TransformPair>() on other data would yield a
    // default pair, and the conversion would run with classes nobody chose.
    if (action == nullptr || action->data().metaType() != QMetaType::fromType<TransformPair>()) return;
    const TransformPair pair = action->data().value<TransformPair>();
    TransformSelectedNodes(Model(), pair.fromClass, pair.toClass);
}

// ---- Connection check.

void QORBQtMainWindow::slotToolsValidateAllMenu() { ValidateNodeConnections(Model(), false); }
void QORBQtMainWindow::slotToolsValidateSelectedMenu() { ValidateNodeConnections(Model(), true); }
