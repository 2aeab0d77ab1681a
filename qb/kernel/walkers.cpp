// The model walkers and visitors. The recursive walks keep their callbacks in their own frames
// rather than in process-wide slots, so a callback may start any walk (the name check's walk, the
// same walk again) and the outer walk goes on with its own callbacks.
#include "kernel/walkers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/noderecords.h"

namespace {

// Reads the successor by viewing the record as a Link, with no type check, so it is valid only for
// records that begin with the Link words, as the nodes, arcs and buckets here must.
LoadSave* WalkNext(const void* object) { return reinterpret_cast<const Link*>(object)->next; }

uint32_t Flags(const void* object) { return reinterpret_cast<const Element*>(object)->flags; }
uint32_t& FlagsRef(void* object) { return reinterpret_cast<Element*>(object)->flags; }

// True only when all bits of the mask are set: flags 0x2 fail mask 0x6, flags 0x7 pass it. Mask 0
// matches any object.
bool HasMask(const void* object, uint32_t mask) { return (Flags(object) & mask) == mask; }

bool WalkIsBlock(const Node* node) { return node->base.base.base.classId == ClassBlock; }

Graph* InnerGraph(Node* node) { return reinterpret_cast<Block*>(node)->graph; }

Bucket* FirstBucket(Node* node) { return node->firstBucket; }
Bucket* FirstBucket(Arc* arc) { return arc->firstBucket; }

// The successor is fixed before fn runs, so fn may unlink or free the node it gets but must leave
// the following one alive. A node appended while the last one is being handled is not reached. The
// null test also ends the recursive walks at a block whose graph pointer is null.
template <typename Fn>
void ForEachNodeIn(Graph* graph, Fn fn) {
    if (graph == nullptr) return;
    for (Node* n = graph->firstNode; n != nullptr;) {
        Node* next = reinterpret_cast<Node*>(WalkNext(n));
        fn(n);
        n = next;
    }
}

template <typename Fn>
void ForEachArcIn(Graph* graph, Fn fn) {
    if (graph == nullptr) return;
    for (Arc* a = graph->firstArc; a != nullptr;) {
        Arc* next = reinterpret_cast<Arc*>(WalkNext(a));
        fn(a);
        a = next;
    }
}

template <typename Owner, typename Fn>
void ForEachBucketOf(Owner* owner, Fn fn) {
    for (Bucket* b = FirstBucket(owner); b != nullptr;) {
        Bucket* next = reinterpret_cast<Bucket*>(WalkNext(b));
        fn(b);
        b = next;
    }
}

// One bucket must carry the whole mask; bits spread over two buckets do not count. An owner
// without buckets gives false even for mask 0.
template <typename Owner>
bool HasFlaggedBucket(Owner* owner, uint32_t mask) {
    for (Bucket* b = FirstBucket(owner); b != nullptr; b = reinterpret_cast<Bucket*>(WalkNext(b)))
        if (HasMask(b, mask)) return true;
    return false;
}

void ForEachIncoming(Node* node, WalkFn callback, void* context) {
    for (Arc* a = node->inFirst; a != nullptr;) {
        Arc* next = a->inNext;
        callback(context, a);
        a = next;
    }
}

// The recursive walk shared by ForEachNode, ForEachNodeAndArc and ForEachArc.
void WalkNodes(Graph* graph, bool nodes, bool arcs, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) {
        // The node's own call comes before its arc list and class are read, so changes the
        // callback makes to them are seen. For the same reason the callback must not free the node
        // here, unlike in the flat walks.
        if (nodes) callback(context, n);
        if (arcs) ForEachIncoming(n, callback, context);
        // The descent happens inside the visit of the block, so the inner nodes come before the
        // block's successor. Each level has its own frame, and the stack depth follows the nesting
        // of blocks.
        if (WalkIsBlock(n)) WalkNodes(InnerGraph(n), nodes, arcs, callback, context);
    });
}

}  // namespace

void ForEachGraphNode(Graph* graph, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) { callback(context, n); });
}

void ForEachGraphArc(Graph* graph, WalkFn callback, void* context) {
    ForEachArcIn(graph, [&](Arc* a) { callback(context, a); });
}

void ForEachInArc(Graph*, Node* node, WalkFn callback, void* context) {
    if (node != nullptr) ForEachIncoming(node, callback, context);
}

void ForEachOutArc(Graph*, Node* node, WalkFn callback, void* context) {
    if (node == nullptr) return;
    for (Arc* a = node->outFirst; a != nullptr;) {
        Arc* next = a->outNext;
        callback(context, a);
        a = next;
    }
}

// Follows the outgoing list of the first node and compares the node behind each arc's toLink. An
// arc whose toLink is null is passed over, and parallel arcs to the same node each get a call.
void ForEachArcToNode(Node* node, Node* toNode, WalkFn callback, void* context) {
    if (node == nullptr) return;
    for (Arc* a = node->outFirst; a != nullptr;) {
        Arc* next = a->outNext;
        if (a->toLink != nullptr && a->toLink->node == toNode) callback(context, a);
        a = next;
    }
}

int ForEachNode(Graph* graph, WalkFn callback, void* context) {
    WalkNodes(graph, true, false, callback, context);
    return 0;
}

int ForEachNodeAndArc(Graph* graph, WalkFn callback, void* context) {
    WalkNodes(graph, true, true, callback, context);
    return 0;
}

// Reaches arcs through the incoming lists of the nodes, not through the graph's own arc list, so
// an arc that is in no node's incoming list gets no call.
int ForEachArc(Graph* graph, WalkFn callback, void* context) {
    WalkNodes(graph, false, true, callback, context);
    return 0;
}

// Stays in the given graph and does not enter blocks, unlike the bucket walks below.
void ForEachNodeWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) {
        if (HasMask(n, mask)) callback(context, n);
    });
}

void ForEachArcWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachArcIn(graph, [&](Arc* a) {
        if (HasMask(a, mask)) callback(context, a);
    });
}

// Two separate passes with the flags tested at each visit, so a flag that the callback sets on a
// node during the arc pass counts in the node pass.
void ForEachObjWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachArcWithFlags(graph, mask, callback, context);
    ForEachNodeWithFlags(graph, mask, callback, context);
}

void ForEachNodeBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) {
        ForEachBucketOf(n, [&](Bucket* b) {
            if (HasMask(b, mask)) callback(context, b);
        });
        if (WalkIsBlock(n)) ForEachNodeBucketWithFlags(InnerGraph(n), mask, callback, context);
    });
}

void ForEachArcBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachArcIn(graph, [&](Arc* a) {
        ForEachBucketOf(a, [&](Bucket* b) {
            // The AllBucketsMask test comes first because HasMask would demand all sixteen low
            // bits. Only this walk treats that value specially; the other bucket walks take every
            // bucket with mask 0.
            if (mask == AllBucketsMask || HasMask(b, mask)) callback(context, b);
        });
    });
    // Inner graphs follow after all arcs of this level, so the outer arc buckets come first.
    // ForEachBucketWithFlags gives the opposite order, inner arc buckets before outer ones.
    ForEachNodeIn(graph, [&](Node* n) {
        if (WalkIsBlock(n)) ForEachArcBucketWithFlags(InnerGraph(n), mask, callback, context);
    });
}

void ForEachBucketWithFlags(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) {
        ForEachBucketOf(n, [&](Bucket* b) {
            if (HasMask(b, mask)) callback(context, b);
        });
        if (WalkIsBlock(n)) ForEachBucketWithFlags(InnerGraph(n), mask, callback, context);
    });
    ForEachArcIn(graph, [&](Arc* a) {
        ForEachBucketOf(a, [&](Bucket* b) {
            if (HasMask(b, mask)) callback(context, b);
        });
    });
}

namespace {

void ClearOwnBucketFlags(Bucket* b, uint32_t bits) {
    for (; b != nullptr; b = reinterpret_cast<Bucket*>(WalkNext(b)))
        if ((Flags(b) & bits) != 0) FlagsRef(b) &= ~bits;
}

// The walk over millions of records waits on memory: while one object's buckets are cleared, the
// record of the object after the next and the first bucket of the next one are already asked for
// (the next one's record was asked for a step earlier, so reading its links costs no wait).
template <typename Owner>
void ClearBucketFlagsAlong(Owner* first, uint32_t bits) {
    if (first == nullptr) return;
    Owner* next = reinterpret_cast<Owner*>(WalkNext(first));
    if (next != nullptr) __builtin_prefetch(next);
    for (Owner* o = first; o != nullptr;) {
        if (next != nullptr) {
            // Reading the link of next is cheap only because its record was prefetched one step
            // earlier, or before the loop for the second object. The prefetches are hints and do
            // not change the result.
            if (LoadSave* after = WalkNext(next)) __builtin_prefetch(after);
            if (Bucket* b = FirstBucket(next)) __builtin_prefetch(&b->base.flags, 1);
        }
        ClearOwnBucketFlags(FirstBucket(o), bits);
        // Only nodes can be blocks, so the arc instantiation leaves this branch out. The call and
        // ClearBucketFlagsEverywhere recurse into each other, and a null inner graph ends that.
        if constexpr (std::is_same_v<Owner, Node>) {
            if (WalkIsBlock(o)) ClearBucketFlagsEverywhere(InnerGraph(o), bits);
        }
        o = next;
        next = o != nullptr ? reinterpret_cast<Owner*>(WalkNext(o)) : nullptr;
    }
}

}  // namespace

void ClearBucketFlagsEverywhere(Graph* graph, uint32_t bits) {
    if (graph == nullptr) return;
    ClearBucketFlagsAlong(graph->firstNode, bits);
    ClearBucketFlagsAlong(graph->firstArc, bits);
}

void ClearObjectBucketFlags(LoadSave* nodeOrArc, uint32_t bits) {
    if (nodeOrArc == nullptr || bits == 0) return;
    // Anything that is not ClassArc is read as a Node, so the caller must pass one of these two
    // kinds.
    ClearOwnBucketFlags(nodeOrArc->classId == ClassArc ? reinterpret_cast<Arc*>(nodeOrArc)->firstBucket
                                                       : reinterpret_cast<Node*>(nodeOrArc)->firstBucket,
                        bits);
}

// The bucket scan stops at its first match, so a node gets at most one call however many of its
// buckets match. The node is read again for the descent and must outlive the callback.
void ForEachNodeWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachNodeIn(graph, [&](Node* n) {
        if (HasFlaggedBucket(n, mask)) callback(context, n);
        if (WalkIsBlock(n)) ForEachNodeWithFlaggedBucket(InnerGraph(n), mask, callback, context);
    });
}

void ForEachArcWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachArcIn(graph, [&](Arc* a) {
        if (HasFlaggedBucket(a, mask)) callback(context, a);
    });
    ForEachNodeIn(graph, [&](Node* n) {
        if (WalkIsBlock(n)) ForEachArcWithFlaggedBucket(InnerGraph(n), mask, callback, context);
    });
}

void ForEachObjWithFlaggedBucket(Graph* graph, uint32_t mask, WalkFn callback, void* context) {
    ForEachArcIn(graph, [&](Arc* a) {
        if (HasFlaggedBucket(a, mask)) callback(context, a);
    });
    ForEachNodeIn(graph, [&](Node* n) {
        if (HasFlaggedBucket(n, mask)) callback(context, n);
        if (WalkIsBlock(n)) ForEachObjWithFlaggedBucket(InnerGraph(n), mask, callback, context);
    });
}

void PropagateFlagsToBuckets(Graph* graph, uint32_t mask) {
    auto propagate = [mask](auto* owner) {
        // One shared bit is enough here, unlike HasMask: with mask 0x6, an owner with flags 0x2
        // gives its buckets both bits, 0x6. The owner's own flags stay as they are.
        if ((Flags(owner) & mask) == 0) return;
        ForEachBucketOf(owner, [mask](Bucket* b) { FlagsRef(b) |= mask; });
    };
    ForEachArcIn(graph, propagate);
    ForEachNodeIn(graph, [&](Node* n) {
        propagate(n);
        if (WalkIsBlock(n)) PropagateFlagsToBuckets(InnerGraph(n), mask);
    });
}

namespace {

// An owner and its bucket at `position`, stepped on to the block's selected buckets as they come.
template <typename Owner>
struct OwnerAt {
    // The bucket pointer and the position move together: bucket is the entry at that position
    // counted from 0, or null once the list has run out.
    Owner* owner;
    Bucket* bucket;
    uint32_t position;
};

// Selects the owner's k-th bucket (and the owner when that bucket is its current one); every owner
// has one bucket per period, and a short list is left alone past its end.
template <typename Owner>
void SelectHeldAt(OwnerAt<Owner>& o, uint32_t k) {
    // Steps forward only, so calls for one owner must come with rising k. For selected periods 2
    // and 5 it takes two steps and then three, instead of starting again from the first bucket.
    for (; o.bucket != nullptr && o.position < k; ++o.position)
        o.bucket = reinterpret_cast<Bucket*>(WalkNext(o.bucket));
    Bucket* b = o.bucket;
    if (b == nullptr) return;
    // Selecting also clears ObjFlagMarked, so a bucket or owner handled here does not keep both
    // flags. Its other bits are kept.
    FlagsRef(b) = (FlagsRef(b) & ~ObjFlagMarked) | ObjFlagSelected;
    if (o.owner->currentBucket == b) FlagsRef(o.owner) = (FlagsRef(o.owner) & ~ObjFlagMarked) | ObjFlagSelected;
}

}  // namespace

void PropagateBlockSelection(Graph* graph) {
    ForEachNodeIn(graph, [](Node* n) {
        if (!WalkIsBlock(n)) return;
        Graph* inner = InnerGraph(n);
        std::vector<OwnerAt<Arc>> arcs;
        std::vector<OwnerAt<Node>> nodes;
        uint32_t k = 0;
        ForEachBucketOf(n, [&](Bucket* b) {
            if ((Flags(b) & ObjFlagSelected) != 0) {
                // The lists of inner owners are built at the first selected bucket, so a block
                // without a selection costs only the walk over its own buckets. Later selected
                // buckets reuse the lists and the positions reached.
                if (arcs.empty() && nodes.empty()) {
                    ForEachArcIn(inner, [&](Arc* a) { arcs.push_back({a, FirstBucket(a), 0}); });
                    ForEachNodeIn(inner, [&](Node* m) { nodes.push_back({m, FirstBucket(m), 0}); });
                }
                for (OwnerAt<Arc>& o : arcs) SelectHeldAt(o, k);
                for (OwnerAt<Node>& o : nodes) SelectHeldAt(o, k);
            }
            // Counts unselected buckets too, since k is the place in the list and must match the
            // same place in the inner lists.
            ++k;
        });
    });
    // The descent must follow the selection above: the buckets just selected on inner blocks are
    // what the next level reads.
    ForEachNodeIn(graph, [](Node* n) {
        if (WalkIsBlock(n)) PropagateBlockSelection(InnerGraph(n));
    });
}

void InArcVisitor::visit(Node* node) {
    for (Arc* a = node->inFirst; a != nullptr;) {
        // The successor in the incoming list is read first, so the arc visitor may take the arc
        // out of that list.
        Arc* next = a->inNext;
        arcs_.visit(a);
        a = next;
    }
}

void VisitNodes(NodeVisitor& visitor, Graph* graph) {
    ForEachNodeIn(graph, [&](Node* n) {
        visitor.visit(n);
        // The visitor sees a block before its contents, and the block is read again after visit
        // returns, so visit must not free it.
        if (ObjIsA(n, ClassBlock)) VisitNodes(visitor, InnerGraph(n));
    });
}

void VisitArcs(ArcVisitor& visitor, Graph* graph) {
    // The adapter holds only a reference to the caller's visitor and lives on this frame, which is
    // enough because the walk ends before the return.
    InArcVisitor inArcs(visitor);
    VisitNodes(inArcs, graph);
}

// ---- List helpers.

void PushFrontLink(LoadSave** head, LoadSave** tail, LoadSave* item) {
    Link* l = AsLink(item);
    l->prev = nullptr;
    l->next = *head;
    // An empty list has no old head to point back, and the item then becomes the tail as well. The
    // old head must be used before it is overwritten.
    if (*head != nullptr) AsLink(*head)->prev = item;
    else *tail = item;
    *head = item;
}

void PushBackLink(LoadSave** head, LoadSave** tail, LoadSave* item) {
    Link* l = AsLink(item);
    l->next = nullptr;
    l->prev = *tail;
    if (*tail != nullptr) AsLink(*tail)->next = item;
    else *head = item;
    *tail = item;
}

// Head and tail change only when they point at the item, so unlinking an item a second time, with
// its links already null, leaves the list as it was. Removing the sole item leaves both null.
void UnlinkLink(LoadSave** head, LoadSave** tail, LoadSave* item) {
    Link* l = AsLink(item);
    if (l->prev != nullptr) AsLink(l->prev)->next = l->next;
    else if (*head == item) *head = l->next;
    if (l->next != nullptr) AsLink(l->next)->prev = l->prev;
    else if (*tail == item) *tail = l->prev;
    l->prev = l->next = nullptr;
}

// An empty list returns 1. The successor is read before the call, so the callback may unlink or
// free its item, and the items after a stop are not visited.
int ForEachLinkUntil(LoadSave* first, WalkFn callback, void* context) {
    for (LoadSave* item = first; item != nullptr;) {
        LoadSave* next = AsLink(item)->next;
        if (callback(context, item) == 0) return 0;
        item = next;
    }
    return 1;
}

namespace {

// The sort buffer kept between calls, so repeated sorts of the model's lists do not allocate.
std::vector<LoadSave*>& SortBuffer() {
    static std::vector<LoadSave*> buffer;
    return buffer;
}

void StableSort(LoadSave** items, size_t count, LinkCompareFn compare) {
    std::stable_sort(items, items + count, [compare](LoadSave* const& a, LoadSave* const& b) {
        // Passes the addresses of the two pointers, as qsort would. Only a negative result puts a
        // before b, so a result of 0 leaves both in their old order.
        return compare(&a, &b) < 0;
    });
}

}  // namespace

void SortLinkList(LoadSave** head, LoadSave** tail, LinkCompareFn compare) {
    size_t count = 0;
    for (LoadSave* i = *head; i != nullptr; i = AsLink(i)->next) ++count;
    if (count < 2) return;
    std::vector<LoadSave*>& buffer = SortBuffer();
    // Rounds up to the next multiple of 128 above count: 130 items give 256 slots, and 128 items
    // also give 256. The buffer may thus be longer than the list, so the steps below go by count.
    if (buffer.size() < count) buffer.resize(count - count % 128 + 128);
    size_t n = 0;
    for (LoadSave* i = *head; i != nullptr; i = AsLink(i)->next) buffer[n++] = i;
    StableSort(buffer.data(), count, compare);
    // Both links of each item are rebuilt from its place in the sorted array, so the old prev
    // values play no part in the result.
    for (size_t k = 0; k < count; ++k) {
        AsLink(buffer[k])->prev = k > 0 ? buffer[k - 1] : nullptr;
        AsLink(buffer[k])->next = k + 1 < count ? buffer[k + 1] : nullptr;
    }
    *head = buffer[0];
    *tail = buffer[count - 1];
    // Swapping with an empty vector really gives the memory back, which clear would not do. Lists
    // of up to 2047 items need at most 2048 slots and keep the buffer; 2048 items take 2176 and
    // release it.
    if (buffer.size() > 2048) std::vector<LoadSave*>().swap(buffer);
}

// Sorts an array of the items and then rewrites only the pointer at nextOffset, so other links in
// the items are untouched. The offset must be that of a LoadSave pointer in each item.
void SortChain(LoadSave** head, size_t nextOffset, LinkCompareFn compare) {
    auto nextOf = [nextOffset](LoadSave* item) -> LoadSave*& {
        return *reinterpret_cast<LoadSave**>(reinterpret_cast<char*>(item) + nextOffset);
    };
    std::vector<LoadSave*> items;
    for (LoadSave* i = *head; i != nullptr; i = nextOf(i)) items.push_back(i);
    if (items.size() < 2) return;
    StableSort(items.data(), items.size(), compare);
    for (size_t k = 0; k < items.size(); ++k) nextOf(items[k]) = k + 1 < items.size() ? items[k + 1] : nullptr;
    *head = items[0];
}

void InsertLinkSorted(LoadSave** head, LoadSave** tail, LoadSave* item, LinkCompareFn compare) {
    // The item goes in front of those it ties with: adding a 3 to 1, 3, 5 puts it before the old
    // 3. The list must already be in the order of compare.
    LoadSave* x = *head;
    while (x != nullptr && compare(&x, &item) < 0) x = AsLink(x)->next;
    Link* l = AsLink(item);
    if (x == nullptr) {  // at the end
        l->next = nullptr;
        l->prev = *tail;
        if (*tail != nullptr) AsLink(*tail)->next = item;
        else *head = item;
        *tail = item;
        return;
    }
    l->next = x;
    // Takes over the old predecessor of x before x is pointed back at the item; the other order
    // would lose it.
    l->prev = AsLink(x)->prev;
    if (l->prev != nullptr) AsLink(l->prev)->next = item;
    else *head = item;
    AsLink(x)->prev = item;
}

void ReverseLinkList(LoadSave** head, LoadSave** tail) {
    for (LoadSave* i = *head; i != nullptr;) {
        Link* l = AsLink(i);
        // The old successor is saved before the links are swapped, since next then leads
        // backwards. For A, B, C the middle item ends with next A and prev C, and the swap of head
        // and tail completes the reversal.
        LoadSave* next = l->next;
        l->next = l->prev;
        l->prev = next;
        i = next;
    }
    LoadSave* oldHead = *head;
    *head = *tail;
    *tail = oldHead;
}

// Needed before the first append, which reads count and data. It frees nothing, so calling it on
// an array in use loses its block.
void PtrArrayInit(PtrArray* array) {
    array->count = 0;
    array->data = nullptr;
}

int32_t PtrArrayAppend(PtrArray* array, void* pointer) {
    // No capacity is stored: a full block is recognised by count being a multiple of 32, so
    // appends 1, 33 and 65 grow it. Count must therefore change only through these functions.
    // Growth may move the block, which makes addresses into data invalid.
    if (array->count % 32 == 0) {
        auto* grown = static_cast<void**>(std::realloc(array->data, sizeof(void*) * (array->count + 32)));
        if (grown == nullptr) std::abort();
        array->data = grown;
    }
    array->data[array->count] = pointer;
    return array->count++;
}

void PtrArrayFree(PtrArray* array) {
    // Frees the slots but not the objects they point to. The reset afterwards makes a second call
    // harmless and lets the array be filled again.
    std::free(array->data);
    PtrArrayInit(array);
}
