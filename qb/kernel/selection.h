// Selection commands over the model: walks that select, unselect and mark nodes, arcs and their
// per-period buckets by a rule (paths, adjacent nodes, capacity, unused, changed, imported), the pass
// that makes blocks agree with the selection of their contents, and the connection check. They run
// without a display; the display only receives its damage through SelectionHooks() and the redraw
// frame of BlockHooks().
#pragma once

#include <cstdint>

#include "kernel/records.h"

// The display's side of the commands, registered by the network display; null entries are left out.
struct SelectionDisplayHooks {
    // The object's area joins the damage rectangle.
    void (*damageNode)(Node* node) = nullptr;
    void (*damageArc)(Arc* arc) = nullptr;
    // The same, for an object that carries the visible bit only.
    void (*damageVisibleNode)(Node* node) = nullptr;
    void (*damageVisibleArc)(Arc* arc) = nullptr;
    // The node's box is computed again (after it moved).
    void (*computeNodeGeometry)(Node* node) = nullptr;
};
SelectionDisplayHooks& SelectionHooks();

// ---- The flag steps every command is built from; each damages what it changes.

// Object: marked off, selected on; its current bucket likewise.
void SelectObject(Element* object);
// Bucket: marked off, selected on; the owner follows when it is its current bucket.
void SelectBucket(Bucket* bucket);
// Bucket: selected off; the owner follows when it is its current bucket.
void UnselectBucket(Bucket* bucket);
// Selected off in the object and in every one of its buckets.
void UnselectObject(Element* object);

// Counts the selection steps above and the commands below (each begins with one): equal counts mean
// none of them ran between (the display's click, which clears the selection and then selects what
// it picked, checks that nothing changed the selection in between).
uint64_t SelectionStepCount();

// A node class id that filters nothing: the arc class, 0 (the "All" entry) or any id that is not a
// node class.
bool IsNoClassFilter(int32_t classId);

// ---- Commands. Each shows the root's top graph, empties the damage rectangle, applies its rule
// and repaints what changed. "Top-level" means the nodes and arcs of the top graph; "blocks
// included" reaches every node and arc inside blocks as well.

void SelectAllNodesAndArcs(Root* root);  // top-level nodes, then top-level arcs
void SelectAllArcs(Root* root);          // top-level arcs
// Top-level nodes of the class (every node with no filter).
void SelectNodeCB(Root* root, int32_t classId);
void UnselectAll(Root* root);            // nodes and arcs with a selected bucket, blocks included
void UnselectAllArcs(Root* root);
void UnselectNodeCB(Root* root, int32_t classId);
// Selected node buckets become marked; marked node and arc buckets become selected; marked and
// selected node buckets trade places (a bucket both marked and selected ends selected only).
void MarkSelectedNodes(Root* root);
void UnmarkAll(Root* root);
void ExchangeMarkedSelected(Root* root);
// Every node and arc reachable from the selected top-level nodes downstream (or upstream), over
// every arc or only arcs with a flow other than 0 in the current period.
void SelectPaths(Root* root, bool downstream, bool usedOnly);
// One step from the selected top-level nodes: the target (source) nodes of their outgoing
// (incoming) arcs; the arcs are not selected.
void NodesFromNodeCB(Root* root, bool usedOnly);
void NodesToNodeCB(Root* root, bool usedOnly);
// After unselecting all nodes and/or arcs: the top-level nodes with no flow on any of their arcs in
// the current period, and every arc bucket whose flow is 0 or less.
void SelectUnused(Root* root, bool nodes, bool arcs);
// After unselecting every arc: each top-level arc bucket at or above its maximum.
void SelectArcsAtCapacity(Root* root);
// After unselecting the nodes of the class and every arc: each bucket of the top-level nodes of the
// class and of every top-level Block that is at its maximum (at: reaches, over: passes) or passes
// its minimum (under).
void NodeAtCapacityCB(Root* root, int32_t classId);
void NodesOverCapacityCB(Root* root, int32_t classId);
void NodesUnderMinCB(Root* root, int32_t classId);
// Top-level arcs whose two end nodes are selected.
void SelectArcsBetweenSelectedNodes(Root* root);
// Top-level Blocks with "Single Src" in the current period fed with flow from two or more sources.
void SelectMultiSourcedBlocks(Root* root);
// Every bucket of every object that has a selected bucket.
void SelectAllBuckets(Root* root);
// Every bucket of every node and of every arc entering it, blocks included, is selected when the
// rule holds and unselected otherwise; then SyncSelectionToBlocks. With markPeriods every period's
// flag word is cleared first (the marker bit 0x4 included) and the marker set on the periods
// holding a selected bucket, so the period tabs show this selection only.
using BucketRule = bool (*)(Bucket* bucket, void* context);
void SelectBucketsWhere(Root* root, BucketRule rule, void* context, bool markPeriods);
// The Find and Replace dialog's period scope: the selected bit of every period is cleared; when any
// object has a selected bucket the current period gets it, and every such object is selected.
void SelectCurrentPeriodObjects(Root* root);

// Blocks and top-level objects agree with their buckets: a block whose contents hold a selected
// node or arc bucket of a period gets that period's bucket selected (never unselected here), and
// every top-level node and arc whose selected bit differs from its current bucket's takes the
// bucket's. No repaint; changed objects are damaged.
void SyncSelectionToBlocks(Root* root);
// True when the graph holds a node (not a block) or an arc whose bucket of the period (index) is
// selected, or an inner block that does; the first such inner block on the way gets its bucket of
// the period selected.
bool BlockContentSelected(Graph* graph, uint32_t period);

// Walk step: selects the node when it is not selected yet and passes the class filter given by
// context (an int32_t class id; null: no filter). The map view calls it with no filter.
int MarkNodeSelectedCB(void* context, void* node);

// ---- Connection check.

// Clears the selection, then selects every node (the selected ones only, or every node of the model
// including those inside Blocks) whose attach points do not carry the arcs its type needs. With a
// display, the wrong nodes go into the User set "-Found" and a message box tells the outcome.
// True when a wrong node was found.
bool ValidateNodeConnections(Root* root, bool selectedOnly);
