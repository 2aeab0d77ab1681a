// Walks over the model network (nodes, arcs and their per-period buckets, descending into blocks),
// node and arc visitors, and helpers for the model's doubly linked lists and pointer arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/records.h"

// callback(context, object); the walks ignore its result unless said otherwise.
using WalkFn = int (*)(void* context, void* object);

// One list, no descent into blocks. The successor is read before the call, so the callback may
// unlink the object it is given. A null graph gives nothing.
void ForEachGraphNode(Graph* graph, WalkFn callback, void* context);
void ForEachGraphArc(Graph* graph, WalkFn callback, void* context);
void ForEachInArc(Graph* graph, Node* node, WalkFn callback, void* context);   // graph unused
void ForEachOutArc(Graph* graph, Node* node, WalkFn callback, void* context);  // graph unused
// The node's outgoing arcs that end at an attach link of toNode (blocks are not looked through).
void ForEachArcToNode(Node* node, Node* toNode, WalkFn callback, void* context);

// Recursive walks; each block is followed at once by its inner graph. They return 0 and nest freely:
// each keeps its callbacks on its own stack frame.
int ForEachNode(Graph* graph, WalkFn callback, void* context);
// Every node, right after it the arcs of its incoming list, then (for a block) its inner graph.
int ForEachNodeAndArc(Graph* graph, WalkFn callback, void* context);
// Every arc, in the order of ForEachNodeAndArc.
int ForEachArc(Graph* graph, WalkFn callback, void* context);

// Flag walks: an object or bucket has the mask when all the mask's bits are set in its flag word.
void ForEachNodeWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);
void ForEachArcWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);
void ForEachObjWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);  // arcs, then nodes
void ForEachNodeBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);
// Mask AllBucketsMask takes every bucket.
constexpr uint32_t AllBucketsMask = 65535;
void ForEachArcBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);
// Node buckets (a block's inner graph right after its buckets), then the graph's arc buckets: the
// members of a mask set.
void ForEachBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context);
// Clears the bits on every bucket ForEachBucketWithFlags(graph, 0, ...) visits; a bucket without them
// is not written (the load's end clears the selection of millions of buckets).
void ClearBucketFlagsEverywhere(Graph* graph, uint32_t bits);
// The same for the buckets of one node or arc.
void ClearObjectBucketFlags(LoadSave* nodeOrArc, uint32_t bits);
void ForEachNodeWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context);
void ForEachArcWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context);
void ForEachObjWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context);
// Every bucket of an arc or node whose flag word shares a bit with the mask gets all the mask's bits.
void PropagateFlagsToBuckets(Graph* graph, uint32_t mask);
// A selected bucket of a block at period k selects the k-th bucket of every arc and node inside it
// (and the object itself when that bucket is its current one), recursively.
void PropagateBlockSelection(Graph* graph);

// Visitors.
class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    virtual void visit(Node* node) = 0;
};
class ArcVisitor {
public:
    virtual ~ArcVisitor() = default;
    virtual void visit(Arc* arc) = 0;
};
// Visits each arc of a node's incoming list with the arc visitor.
class InArcVisitor : public NodeVisitor {
public:
    explicit InArcVisitor(ArcVisitor& arcs) : arcs_(arcs) {}
    void visit(Node* node) override;
private:
    ArcVisitor& arcs_;
};
void VisitNodes(NodeVisitor& visitor, Graph* graph);
// Every arc once, as an incoming arc of its destination node.
void VisitArcs(ArcVisitor& visitor, Graph* graph);

// List helpers on Link lists given by the addresses of their head (first) and tail (last) pointers.
// Compare functions get the addresses of two item pointers, as for qsort.
using LinkCompareFn = int (*)(const void* a, const void* b);
void PushFrontLink(LoadSave** head, LoadSave** tail, LoadSave* item);
void PushBackLink(LoadSave** head, LoadSave** tail, LoadSave* item);
// Takes the item out of the list, mending its neighbours and the head and tail; its own links are
// cleared.
void UnlinkLink(LoadSave** head, LoadSave** tail, LoadSave* item);
// Calls callback(context, item) along the next links until a call returns 0: 0 then, else 1.
int ForEachLinkUntil(LoadSave* first, WalkFn callback, void* context);
// Stable sorts (equal items keep their order).
void SortLinkList(LoadSave** head, LoadSave** tail, LinkCompareFn compare);
// A singly linked chain whose next pointer lies at nextOffset inside each item.
void SortChain(LoadSave** head, size_t nextOffset, LinkCompareFn compare);
// Inserts before the first item x with compare(x, item) >= 0, else at the end.
void InsertLinkSorted(LoadSave** head, LoadSave** tail, LoadSave* item, LinkCompareFn compare);
void ReverseLinkList(LoadSave** head, LoadSave** tail);

// A growable pointer array (32 entries at a time).
struct PtrArray {
    int32_t count;
    void** data;
};
void PtrArrayInit(PtrArray* array);
int32_t PtrArrayAppend(PtrArray* array, void* pointer);  // index of the new entry
void PtrArrayFree(PtrArray* array);

// Typed access to the Link words of any model list member.
inline Link* AsLink(LoadSave* object) { return reinterpret_cast<Link*>(object); }
