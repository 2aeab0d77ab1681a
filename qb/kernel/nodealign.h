// Editing commands on the selected nodes of the network drawing: evenly spaced column and row
// alignment (by position or by name) and the conversion of the selected nodes of one node type
// into another. The model work needs no display; moved boxes are recomputed and damaged through
// SelectionHooks() and the redraw frame of BlockHooks().
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/records.h"

// The extent of a node list: maxX and maxY start from 0, minX and minY are the smallest of max(x, 0)
// and max(y, 0), starting from 2147483647.
struct NodeListBounds {
    int32_t minX = 2147483647;
    int32_t minY = 2147483647;
    int32_t maxX = 0;
    int32_t maxY = 0;
};
// Fills the bounds; returns the number of nodes.
int32_t ComputeNodeListBounds(const std::vector<Node*>& nodes, NodeListBounds* bounds);

// Aligns the given nodes (or, with null, the selected top-level nodes of the root) in a column at
// the middle of their x range, from the smallest y to the largest in equal steps, ordered by y or,
// when sorted, by name byte by byte. Fewer than two nodes: nothing changes. With equal ends the
// step is twice the tallest drawn box. Neither marks the document modified.
void AlignNodesColumn(Root* root, const std::vector<Node*>* nodes, bool sorted);
// The same in a row, the axes exchanged.
void AlignNodesRow(Root* root, const std::vector<Node*>* nodes, bool sorted);

// Runs a command that may move nodes (an alignment, the layout, a Block's arrangement, from a menu
// or from the console) and marks the document modified when a node of the graph, Blocks' contents
// included, stands elsewhere afterwards: the positions are saved with the model, so an exit or a
// load must ask before it drops them.
void MarkModifiedWhenNodesMove(Graph* graph, const std::function<void()>& command);

// Converts every selected top-level node whose class id is exactly fromClass into toClass
// (ChangeNodeType), after dropping the replace backups; a refused conversion skips the node. The
// data editor queries of a converted node are closed first. Returns the number of nodes converted.
int32_t TransformSelectedNodes(Root* root, int32_t fromClass, int32_t toClass);
