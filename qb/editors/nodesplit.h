// Node split and splice: new nodes of a chosen type beside the selected nodes (taking over their
// output or input side) or inside the selected arcs, on the model's top-level graph.
#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QStringList>

struct Arc;
struct Node;

// side 1 moves the output attach points to new nodes on the right, side 0 the input ones to the
// left. Returns the names of the nodes whose attach points the new type refused: those points keep
// their arcs where they are.
QStringList SplitNodes(int side, const std::vector<Node*>& nodes, int32_t classId);
// end 1 puts the new node next to each arc's <to> end (old arc from the new node), end 0 next to
// its <from> end (old arc into the new node). Returns the names of the arcs the new type refused.
QStringList SpliceNodeIntoArcs(int end, const std::vector<Arc*>& arcs, int32_t classId);
// The node kinds a split or splice may create (0, 3, 4, 5, 9, 10).
bool IsSplitNodeKind(int32_t kind);
// The node kind of a node class, -1 for another class.
int32_t NodeKindOfClass(int32_t classId);
