// Blocking and unblocking of nodes and the copy of a subgraph: the model work runs with no display;
// a display, when one is given, only receives its drawing side effects through registered hooks.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// The network display widget; the kernel never looks inside it.
class GDisplayWidget;

// Drawing side effects and display state the blocking operations use when a display is given (or
// current). The display registers them; null entries are left out.
struct BlockDisplayHooks {
    // The network display that exists, or null (re-blocking and duplication ask for it).
    GDisplayWidget* (*currentDisplay)() = nullptr;
    // The graph the display shows (null: the model's top graph).
    Graph* (*displayedGraph)(GDisplayWidget* display) = nullptr;
    // The display's current scale (duplication offsets copies by 20 / scale).
    double (*scale)(GDisplayWidget* display) = nullptr;
    // The whole widget becomes the damage rectangle.
    void (*damageAll)(GDisplayWidget* display) = nullptr;
    // A node's visible area joins the damaged region (before it is copied).
    void (*damageVisibleNode)(GDisplayWidget* display, Node* node) = nullptr;
    // A node's geometry is computed again (moved into or out of a block, copied).
    void (*refreshNodeGeometry)(GDisplayWidget* display, Node* node) = nullptr;
    // The widget's picked-node list becomes the nodes chained from head through Element::scratch.
    void (*setPickedNodes)(GDisplayWidget* display, Node* head) = nullptr;
    // The map view shows the changed blocks.
    void (*refreshMapView)(GDisplayWidget* display) = nullptr;
    // After a re-blocking: display filters applied again, repaint, set browser and query refresh.
    void (*afterReblock)(GDisplayWidget* display) = nullptr;
    // A node or arc left the model (its memory goes next): the display forgets its geometry and,
    // when it was the object last pointed at, remembers the predecessor in its list instead.
    void (*nodeDeleted)(Node* node, Node* predecessor) = nullptr;
    void (*arcDeleted)(Arc* arc, Arc* predecessor) = nullptr;
    // A node's label is about to change (the top graph shown, damage emptied, the old box damaged)
    // and has changed (box recomputed, its arcs damaged when the width changed, new box damaged,
    // the damaged area updated).
    void (*nodeLabelChanging)(Node* node) = nullptr;
    void (*nodeLabelChanged)(Node* node) = nullptr;
    // An import forgets the node and arc last pointed at.
    void (*clearCurrentPick)() = nullptr;
    // The top graph shown with an empty damage rectangle; later the damaged area is updated.
    void (*beginRedraw)() = nullptr;
    void (*updateDamage)() = nullptr;
    // A load replaces the model: the display forgets the old one's objects before they are freed,
    // and shows the new top graph once it is read.
    void (*modelDropped)() = nullptr;
    void (*modelShown)() = nullptr;
    // Any root is about to be freed (a report's pattern replaced, say): every display showing one
    // of its graphs lets go of it, the main window's display too while a save has set it aside.
    void (*rootGoing)(Root* root) = nullptr;
};
BlockDisplayHooks& BlockHooks();
// The network display the hooks name; null in console mode.
GDisplayWidget* CurrentDisplay();

// Blocks the members of set (or, without a set, the nodes of graph whose current bucket is
// selected) into one Block placed in graph. positionMode 1 places the Block at the mean position
// of the nodes and makes their positions relative to it; any other value places it at (0, 0).
// Null when no node was collected or the block's set name is taken (nothing changes then).
Block* GdBlockNodes(GDisplayWidget* display, Graph* graph, const char* name, Set* set, int32_t positionMode);
// Puts the block's contents back into the graph around it at absolute positions, keeps a copy of
// the block in its set (which becomes a StructuralSet) and deletes the block. Returns the head of
// the moved nodes, chained through Element::scratch; null when the block has no inner graph.
Node* GdUnblock(GDisplayWidget* display, Block* block);
// Called by GdUnblock before the block's contents move (null: nothing is called). The model load
// registers one: the members of the blocks a model file closes keep the file's open positions until
// the load makes them relative to their blocks, which must happen before one of those blocks opens.
void SetBlockOpeningHook(void (*hook)(Block* block));
// Copies the selected nodes of the displayed graph (the top graph without a display), with the
// arcs among them when keepConnected, next to the originals.
void GdCopySubgraph(GDisplayWidget* display, bool keepConnected);

// The graph whose node list holds the node: its enclosing block's inner graph, else the current
// model's top graph.
Graph* GraphOfNode(Node* node);
