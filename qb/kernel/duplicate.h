// Duplication of arcs, nodes (with buckets, attach links and whole block contents) and graphs, and
// the copy of the selected nodes next to their sources.
#pragma once

#include "kernel/records.h"

class GDisplayWidget;

// A copy of the arc (fields, commodity, the commodity's base unit, bucket fields), not linked.
Arc* DuplicateArc(Arc* arc);
// A copy of the node with its buckets and attach links and, for a block, its contents, its own
// BlockSet and its place in the block tree; not yet in a graph. Copies are recorded in the object
// pointer hash under their sources (the caller resets the hash first).
Node* DuplicateNode(Node* node);
// A copy of the graph with copies of its nodes (in order) and of the arcs among them.
Graph* DuplicateGraph(Graph* graph);
// Copies the selected nodes of the graph's own list next to the sources (20 points away, divided by
// the current display's scale), with the arcs among them and, with withOuterArcs, the arcs to the
// other nodes; the copies and their new arcs become the selection.
void DuplicateSelectedNodes(Graph* graph, bool withOuterArcs);
// The same with a given display (null: none) for the offset and the damaged region.
void DuplicateSelectedNodes(GDisplayWidget* display, Graph* graph, bool withOuterArcs);
