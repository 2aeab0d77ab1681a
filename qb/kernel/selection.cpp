// The selection commands and the block selection pass (see selection.h). Every command is a walk
// that changes the selected (0x10) and marked (0x8) bits of objects and buckets by its rule; an
// object keeps those bits equal to its current bucket's, and whatever changed is damaged on the
// display through the registered hooks.
#include "kernel/selection.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/attach.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "console/graphmode.h"
#include "console/messages.h"

namespace {

constexpr uint32_t kSelected = ObjFlagSelected;
constexpr uint32_t kMarked = ObjFlagMarked;
// Scratch bit used by ExchangeMarkedSelected and SelectPaths while they run; both clear it again
// before they end.
constexpr uint32_t kTransient = ObjFlagSetTemp1;
// A period's flag word: the bit that puts a marker on its tab, and its own selected bit.
constexpr uint32_t kPeriodMarker = 0x4;

template <typename T>
T* NextOf(T* object) {
    // Works only for types that begin with their Link, since the object's address is read as that
    // of the link.
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(object)->next);
}

// Counts the steps of the selection code for SelectionStepCount; it only grows and is not reset
// here.
uint64_t g_selectionSteps = 0;

bool IsArc(const void* object) { return static_cast<const LoadSave*>(object)->classId == ClassArc; }
bool IsBlockNode(const void* object) { return ObjIsA(object, ClassBlock); }

// An object that is neither an arc nor a node has no current bucket and gives null, so callers
// test the result.
Bucket* CurrentBucketOf(Element* object) {
    if (IsArc(object)) return reinterpret_cast<Arc*>(object)->currentBucket;
    if (ObjIsA(object, ClassNode)) return reinterpret_cast<Node*>(object)->currentBucket;
    return nullptr;
}

Bucket* FirstBucketOf(Element* object) {
    if (IsArc(object)) return reinterpret_cast<Arc*>(object)->firstBucket;
    if (ObjIsA(object, ClassNode)) return reinterpret_cast<Node*>(object)->firstBucket;
    return nullptr;
}

// The bucket at a period position, null beyond the owner's list.
Bucket* BucketAt(Element* owner, uint32_t period) { return OwnerBucketAt(Hdr(owner), static_cast<int32_t>(period)); }

void Damage(Element* object) {
    // Each hook is tested before its call, so the selection also works when no display has
    // registered any.
    const SelectionDisplayHooks& h = SelectionHooks();
    if (IsArc(object)) {
        if (h.damageArc) h.damageArc(reinterpret_cast<Arc*>(object));
    } else if (ObjIsA(object, ClassNode)) {
        if (h.damageVisibleNode) h.damageVisibleNode(reinterpret_cast<Node*>(object));
    }
}

// Changes the object's own flag word; damages it when a bit changed.
void SetOwnFlags(Element* object, uint32_t set, uint32_t clear) {
    ++g_selectionSteps;
    const uint32_t before = object->flags;
    // Bits in set win over bits in clear. Selecting a marked object turns 0x8 into 0x10 and
    // damages it; selecting it again leaves 0x10 as it is, and nothing is redrawn.
    object->flags = (before & ~clear) | set;
    if (object->flags != before) Damage(object);
}

// The owner of a bucket as an element, null for buckets of attach links and periods.
Element* NodeOrArcOwner(Bucket* bucket) {
    LoadSave* owner = bucket->owner;
    if (owner == nullptr) return nullptr;
    if (IsArc(owner) || ObjIsA(owner, ClassNode)) return El(owner);
    return nullptr;
}

// A bucket's change, followed by its owner when it is the owner's current bucket.
void FlagSelectedBucket(Bucket* bucket, uint32_t set, uint32_t clear) {
    ++g_selectionSteps;
    const uint32_t before = bucket->base.flags;
    bucket->base.flags = (before & ~clear) | set;
    Element* owner = NodeOrArcOwner(bucket);
    // A bucket of another period changes alone: with period 1 current, selecting the bucket of
    // period 3 leaves the owner's bits and its display untouched.
    if (owner != nullptr && CurrentBucketOf(owner) == bucket) SetOwnFlags(owner, set, clear);
}

// ---- Redraw frame.

void BeginFrame() {
    // The commands that call this pair it with EndFrame, so their checks for an unusable model
    // return before the frame is begun.
    ++g_selectionSteps;
    if (BlockHooks().beginRedraw) BlockHooks().beginRedraw();
}

// The repaint, then the set browser when it shows the selection or the marks.
void EndFrame() {
    if (BlockHooks().updateDamage) BlockHooks().updateDamage();
    RefreshSetBrowserIfShown(nullptr);
}

bool SelectionDisplayExists() { return BlockHooks().currentDisplay && BlockHooks().currentDisplay() != nullptr; }

// ---- Flow tests.

// An arc's flow in the current period counts as used when it is not exactly 0 (NaN is used).
bool ArcUsed(Arc* arc) {
    // Without a current bucket there is no flow to read, and the arc counts as unused.
    if (arc->currentBucket == nullptr) return false;
    return !(reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow == 0.0);
}

bool NodeHasUsedArc(Node* node) {
    // Arcs in both directions are looked at, and the first one with flow settles it. A node
    // without arcs has no used arc either.
    for (Arc* a = node->inFirst; a != nullptr; a = a->inNext)
        if (ArcUsed(a)) return true;
    for (Arc* a = node->outFirst; a != nullptr; a = a->outNext)
        if (ArcUsed(a)) return true;
    return false;
}

bool PassesFilter(const Node* node, int32_t classId) {
    // The class id must match exactly, unless the filter stands for no class, which lets every
    // node pass.
    return IsNoClassFilter(classId) || node->base.base.base.classId == classId;
}

// Null when the arc has no link at that end; the walks that follow arcs check for it.
Node* ArcSource(Arc* arc) { return arc->fromLink != nullptr ? arc->fromLink->node : nullptr; }
Node* ArcTarget(Arc* arc) { return arc->toLink != nullptr ? arc->toLink->node : nullptr; }

template <typename Fn>
void ForTopNodes(Root* root, Fn fn) {
    for (Node* n = root->topGraph->firstNode; n != nullptr;) {
        // The next node is read before fn runs, so fn may unlink the node it is given without
        // breaking the walk.
        Node* next = NextOf(n);
        fn(n);
        n = next;
    }
}

template <typename Fn>
void ForTopArcs(Root* root, Fn fn) {
    for (Arc* a = root->topGraph->firstArc; a != nullptr;) {
        Arc* next = NextOf(a);
        fn(a);
        a = next;
    }
}

template <typename Fn>
void ForBuckets(Element* owner, Fn fn) {
    // Buckets come in list order, which ApplyRuleCB relies on to pair them with periods. An object
    // that is neither arc nor node has none, and fn is not called.
    for (Bucket* b = FirstBucketOf(owner); b != nullptr;) {
        Bucket* next = NextOf(b);
        fn(b);
        b = next;
    }
}

// The walks below dereference root->topGraph without a test, so each command has to check this
// first.
bool Usable(Root* root) { return root != nullptr && root->topGraph != nullptr; }

int SelectIfUnselected(void*, void* object) {
    // An object that already has the selected bit is left entirely alone; SelectObject would also
    // drop its mark.
    if (!(El(object)->flags & kSelected)) SelectObject(El(object));
    return 0;
}

int UnselectStep(void*, void* object) {
    UnselectObject(El(object));
    return 0;
}

struct ClassStep {
    int32_t classId;
};

int UnselectOfClass(void* context, void* object) {
    if (PassesFilter(static_cast<Node*>(object), static_cast<ClassStep*>(context)->classId))
        UnselectObject(El(object));
    return 0;
}

void UnselectNodesOfClass(Root* root, int32_t classId) {
    // The step lives on this stack frame, which is enough because the walk uses the context only
    // while it runs.
    ClassStep step{classId};
    ForEachNodeWithFlaggedBucket(root->topGraph, kSelected, UnselectOfClass, &step);
}

void UnselectArcs(Root* root) { ForEachArcWithFlaggedBucket(root->topGraph, kSelected, UnselectStep, nullptr); }

// Each bucket of the object for which the bound test holds is selected (the object follows when
// its current bucket is one of them).
void SelectBucketsAtBound(Element* object, int32_t side, int32_t strict, int32_t classFilter) {
    ForBuckets(object, [&](Bucket* b) {
        // SelectBucket touches only the buckets that pass. The others keep their bits, so a caller
        // that wants a fresh result has to unselect first.
        if (VirtIsAtBound(Hdr(b), side, strict, classFilter)) SelectBucket(b);
    });
}

void CapacityCommand(Root* root, int32_t classId, int32_t side, int32_t strict) {
    if (!Usable(root)) return;
    BeginFrame();
    // The old selection goes first, so that the result shows only what the test finds. Nodes of
    // other classes keep theirs when a class is given, while arcs are always unselected.
    UnselectNodesOfClass(root, classId);
    UnselectArcs(root);
    // The bound test takes -1 for no class, whereas the command accepts several ids with that
    // meaning, so they are brought to one value here.
    const int32_t filter = IsNoClassFilter(classId) ? -1 : classId;
    ForTopNodes(root, [&](Node* n) {
        // Blocks are tested whatever class is asked for, and the class travels on to the bound
        // test as its filter.
        if (!PassesFilter(n, classId) && !IsBlockNode(n)) return;
        SelectBucketsAtBound(&n->base, side, strict, filter);
        // SelectBucket has already updated the node if its current bucket passed. This also covers
        // a current bucket that was selected before the command, such as one of a Block that
        // UnselectNodesOfClass skipped because its class differs from the filter.
        if (n->currentBucket != nullptr && (n->currentBucket->base.flags & kSelected)) SelectObject(&n->base);
    });
    EndFrame();
}

void AdjacentNodes(Root* root, bool downstream, bool usedOnly) {
    if (!Usable(root)) return;
    BeginFrame();
    // The starting nodes are gathered before any is added, so the selection grows by one step
    // only. With A -> B -> C and A selected, B is added but C is not, even if B comes later in the
    // list.
    std::vector<Node*> selected;
    ForTopNodes(root, [&](Node* n) {
        if (n->base.flags & kSelected) selected.push_back(n);
    });
    for (Node* n : selected) {
        for (Arc* a = downstream ? n->outFirst : n->inFirst; a != nullptr; a = downstream ? a->outNext : a->inNext) {
            if (usedOnly && !ArcUsed(a)) continue;
            Node* other = downstream ? ArcTarget(a) : ArcSource(a);
            if (other != nullptr && !(other->base.flags & kSelected)) SelectObject(&other->base);
        }
    }
    EndFrame();
}

void SelectUnusedNodes(Root* root) {
    ForTopNodes(root, [](Node* n) {
        // The test reads the arcs' current buckets, so a node unused in this period qualifies even
        // if it has flow in others. A node without arcs qualifies as well.
        if (!NodeHasUsedArc(n)) SelectObject(&n->base);
    });
}

// Every bucket of each top-level arc with a flow of 0 or less (not NaN).
void SelectUnusedArcBuckets(Root* root) {
    ForTopArcs(root, [](Arc* a) {
        ForBuckets(&a->base, [](Bucket* b) {
            // Every period is tested by itself, and the arc's own bits follow only for its current
            // bucket. A negative flow also passes, though ArcUsed counts it as used.
            if (reinterpret_cast<ArcBkt*>(b)->flow <= 0.0) SelectBucket(b);
        });
    });
}

// The sources with flow into a Block, counted up to two.
bool FedByTwoSources(Node* block) {
    Node* first = nullptr;
    // Arcs are compared by source, so two used arcs from the same node count once: sources A, A
    // give false, while A, A, B give true at the third arc.
    for (Arc* a = block->inFirst; a != nullptr; a = a->inNext) {
        if (!ArcUsed(a)) continue;
        Node* source = ArcSource(a);
        if (first == nullptr) first = source;
        else if (source != first) return true;
    }
    return false;
}

// What ApplyRuleCB needs for each object: the rule with its own context, and the root, from which
// it restarts the period list.
struct RuleWalk {
    BucketRule rule;
    void* context;
    Root* root;
    bool markPeriods;
};

int ApplyRuleCB(void* context, void* object) {
    auto* walk = static_cast<RuleWalk*>(context);
    // The period list is stepped along with the buckets, so the k-th bucket belongs to the k-th
    // period. If the periods run out first, the remaining buckets are still tested but no tab is
    // marked.
    Period* period = walk->root->firstPeriod;
    ForBuckets(El(object), [&](Bucket* b) {
        if (walk->rule(b, walk->context)) {
            // A bucket that passes loses its mark, because selected and marked exclude each other
            // here.
            FlagSelectedBucket(b, kSelected, kMarked);
            if (walk->markPeriods && period != nullptr) period->base.base.flags |= kPeriodMarker;
        } else {
            // A bucket that fails is unselected, so the rule's result replaces the earlier
            // selection; its mark stays.
            FlagSelectedBucket(b, 0, kSelected);
        }
        if (period != nullptr) period = NextOf(period);
    });
    return 0;
}

int SelectInCurrentPeriod(void* context, void* object) {
    auto* root = static_cast<Root*>(context);
    // SelectCurrentPeriodObjects clears this bit in all periods first, so the current period ends
    // up selected only if the walk visits at least one object.
    if (root->currentPeriod != nullptr) root->currentPeriod->base.base.flags |= kSelected;
    SetOwnFlags(El(object), kSelected, kMarked);
    return 0;
}

// ---- Connection check.

int ClearSelectionCB(void*, void* object) {
    Element* e = El(object);
    Bucket* current = CurrentBucketOf(e);
    // Only an object selected in the current period is cleared, but UnselectObject then clears its
    // buckets of all periods.
    if (current != nullptr && (current->base.flags & kSelected)) UnselectObject(e);
    return 0;
}

struct CheckWalk {
    bool found = false;
};

int CheckNodeCB(void* context, void* object) {
    if (!ObjIsA(object, ClassNode)) return 0;  // arcs are not checked
    auto* node = static_cast<Node*>(object);
    // A node that fails is selected, and that selection is what ValidateNodeConnections later
    // copies into the user set.
    if (!HasValidAttachPoints(node)) {
        SelectObject(&node->base);
        static_cast<CheckWalk*>(context)->found = true;
    }
    return 0;
}


void ShowOutcome(int kind, const std::string& text) {
    ShowMessageDialog(nullptr, kind, text.c_str(), nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

}  // namespace

SelectionDisplayHooks& SelectionHooks() {
    // Returned by reference, so the display code registers its functions by assigning them here,
    // and Damage reads the same object.
    static SelectionDisplayHooks hooks;
    return hooks;
}

// ---- Flag steps.

uint64_t SelectionStepCount() { return g_selectionSteps; }

void SelectObject(Element* object) {
    ++g_selectionSteps;
    SetOwnFlags(object, kSelected, kMarked);
    // Only the current period's bucket follows; those of other periods keep their bits. The word
    // is written directly because FlagSelectedBucket would go back to the owner, which has just
    // been changed.
    if (Bucket* b = CurrentBucketOf(object)) b->base.flags = (b->base.flags & ~(kSelected | kMarked)) | kSelected;
}

void SelectBucket(Bucket* bucket) { FlagSelectedBucket(bucket, kSelected, kMarked); }

// Clears only the selected bit, so a marked bucket stays marked.
void UnselectBucket(Bucket* bucket) { FlagSelectedBucket(bucket, 0, kSelected); }

void UnselectObject(Element* object) {
    ++g_selectionSteps;
    SetOwnFlags(object, 0, kSelected);
    // Unlike SelectObject this reaches every period: an object with 12 buckets loses the selected
    // bit in all 12, so no hidden selection is left in another period.
    ForBuckets(object, [](Bucket* b) { b->base.flags &= ~kSelected; });
}

// ClassArc, any id that is not a node class, and the general ClassNode all mean that nodes are not
// filtered by class.
bool IsNoClassFilter(int32_t classId) { return classId == ClassArc || !IsNodeClass(classId) || classId == ClassNode; }

// ---- Commands.

void SelectAllNodesAndArcs(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForEachGraphNode(root->topGraph, SelectIfUnselected, nullptr);
    ForEachGraphArc(root->topGraph, SelectIfUnselected, nullptr);
    EndFrame();
}

void SelectAllArcs(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForEachGraphArc(root->topGraph, SelectIfUnselected, nullptr);
    EndFrame();
}

int MarkNodeSelectedCB(void* context, void* node) {
    ++g_selectionSteps;
    // The context points to a class id and may be null, which stands for 0.
    const int32_t classId = context != nullptr ? *static_cast<const int32_t*>(context) : 0;
    auto* n = static_cast<Node*>(node);
    if (PassesFilter(n, classId) && !(n->base.flags & kSelected)) SelectObject(&n->base);
    return 0;
}

void SelectNodeCB(Root* root, int32_t classId) {
    if (!Usable(root)) return;
    BeginFrame();
    // The walk gets the address of the parameter, which stays valid because the walk ends before
    // this function returns.
    ForEachGraphNode(root->topGraph, MarkNodeSelectedCB, &classId);
    EndFrame();
}

void UnselectAll(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForEachNodeWithFlaggedBucket(root->topGraph, kSelected, UnselectStep, nullptr);
    UnselectArcs(root);
    EndFrame();
}

void UnselectAllArcs(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    UnselectArcs(root);
    EndFrame();
}

void UnselectNodeCB(Root* root, int32_t classId) {
    if (!Usable(root)) return;
    BeginFrame();
    UnselectNodesOfClass(root, classId);
    EndFrame();
}

void MarkSelectedNodes(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    // Works bucket by bucket over all periods, so selections outside the current period become
    // marks as well. Arcs are not visited and stay selected.
    ForEachNodeBucketWithFlags(
        root->topGraph, kSelected,
        [](void*, void* b) {
            FlagSelectedBucket(static_cast<Bucket*>(b), kMarked, kSelected);
            return 0;
        },
        nullptr);
    EndFrame();
}

void UnmarkAll(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    // SelectBucket sets the selected bit and drops the mark, so marks turn back into a selection.
    // Buckets already selected stay so, which merges the two groups.
    auto select = [](void*, void* b) {
        SelectBucket(static_cast<Bucket*>(b));
        return 0;
    };
    ForEachNodeBucketWithFlags(root->topGraph, kMarked, select, nullptr);
    ForEachArcBucketWithFlags(root->topGraph, kMarked, select, nullptr);
    EndFrame();
}

void ExchangeMarkedSelected(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    Graph* g = root->topGraph;
    // Three passes are needed because marking the selected buckets at once would mix them with
    // those marked before. With A marked and B selected, the first pass tags A, the second marks
    // B, and the third selects A and removes its tag. Arcs take no part.
    ForEachNodeBucketWithFlags(
        g, kMarked,
        [](void*, void* b) {
            El(b)->flags |= kTransient;
            return 0;
        },
        nullptr);
    ForEachNodeBucketWithFlags(
        g, kSelected,
        [](void*, void* b) {
            // Untouched by this pass, the tag from the first one still tells the old marks from
            // the marks made here.
            FlagSelectedBucket(static_cast<Bucket*>(b), kMarked, kSelected);
            return 0;
        },
        nullptr);
    ForEachNodeBucketWithFlags(
        g, kTransient,
        [](void*, void* b) {
            FlagSelectedBucket(static_cast<Bucket*>(b), kSelected, kMarked);
            El(b)->flags &= ~kTransient;
            return 0;
        },
        nullptr);
    EndFrame();
}

// Follows arcs from the selected nodes as far as they lead, where AdjacentNodes goes a single
// step. With usedOnly, arcs without flow in the current period end the path.
void SelectPaths(Root* root, bool downstream, bool usedOnly) {
    if (!Usable(root)) return;
    BeginFrame();
    std::vector<Node*> work;
    ForTopNodes(root, [&](Node* n) {
        if (n->base.flags & kSelected) {
            // The scratch bit means that a node is already in the work list. It is set for the
            // starting nodes and cleared for the others, so a leftover bit cannot hide a node.
            n->base.flags |= kTransient;
            work.push_back(n);
        } else {
            n->base.flags &= ~kTransient;
        }
    });
    // The list grows inside the loop, hence the index: push_back may move the storage and would
    // invalidate an iterator.
    for (size_t i = 0; i < work.size(); ++i) {
        Node* n = work[i];
        for (Arc* a = downstream ? n->outFirst : n->inFirst; a != nullptr; a = downstream ? a->outNext : a->inNext) {
            if (usedOnly && !ArcUsed(a)) continue;
            // The arc is selected before its far end is examined, so arcs that close a cycle or
            // lead to a node already reached belong to the path too.
            if (!(a->base.flags & kSelected)) SelectObject(&a->base);
            Node* other = downstream ? ArcTarget(a) : ArcSource(a);
            // A node is queued once, so the walk ends even on cycles. In A -> B -> C -> A, the arc
            // back to A is selected but A is not queued again.
            if (other == nullptr || (other->base.flags & kTransient)) continue;
            other->base.flags |= kTransient;
            work.push_back(other);
            if (!(other->base.flags & kSelected)) SelectObject(&other->base);
        }
    }
    // Every node the walk marked is cleared, also one outside the top graph that an arc reached.
    ForTopNodes(root, [](Node* n) { n->base.flags &= ~kTransient; });
    for (Node* n : work) n->base.flags &= ~kTransient;
    EndFrame();
}

void NodesFromNodeCB(Root* root, bool usedOnly) { AdjacentNodes(root, true, usedOnly); }

void NodesToNodeCB(Root* root, bool usedOnly) { AdjacentNodes(root, false, usedOnly); }

void SelectUnused(Root* root, bool nodes, bool arcs) {
    // With neither nodes nor arcs asked for, nothing is drawn and the selection stays as it is.
    if (!Usable(root) || (!nodes && !arcs)) return;
    BeginFrame();
    // Both kinds are unselected before either is searched, and a kind that was not asked for keeps
    // its selection.
    if (nodes) UnselectNodesOfClass(root, 0);
    if (arcs) UnselectArcs(root);
    if (nodes) SelectUnusedNodes(root);
    if (arcs) SelectUnusedArcBuckets(root);
    EndFrame();
}

void SelectArcsAtCapacity(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    UnselectArcs(root);
    // The same side and strictness as NodeAtCapacityCB, with -1 for no class filter, applied to
    // every bucket of each top-level arc.
    ForTopArcs(root, [](Arc* a) { SelectBucketsAtBound(&a->base, 1, 0, -1); });
    EndFrame();
}

// The three node commands share one walk and differ only in side and strict: (1, 0) here, then (1,
// 1) and (0, 1).
void NodeAtCapacityCB(Root* root, int32_t classId) { CapacityCommand(root, classId, 1, 0); }
void NodesOverCapacityCB(Root* root, int32_t classId) { CapacityCommand(root, classId, 1, 1); }
void NodesUnderMinCB(Root* root, int32_t classId) { CapacityCommand(root, classId, 0, 1); }

void SelectArcsBetweenSelectedNodes(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForTopArcs(root, [](Arc* a) {
        Node* from = ArcSource(a);
        Node* to = ArcTarget(a);
        // Both ends are judged by the nodes' own bits, which stand for the current period. An arc
        // missing an end is skipped, and arcs selected earlier stay selected.
        if (!(a->base.flags & kSelected) && from != nullptr && to != nullptr && (from->base.flags & kSelected) &&
            (to->base.flags & kSelected))
            SelectObject(&a->base);
    });
    EndFrame();
}

void SelectMultiSourcedBlocks(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForTopNodes(root, [](Node* n) {
        // The current bucket is checked for null here because the next line reads its singleSrc.
        if (!IsBlockNode(n) || (n->base.flags & kSelected) || n->currentBucket == nullptr) return;
        if (!reinterpret_cast<BlockBkt*>(n->currentBucket)->singleSrc) return;
        // The costlier walk over incoming arcs comes last, for Blocks whose current bucket has
        // singleSrc set and which are not selected yet.
        if (FedByTwoSources(n)) SelectObject(&n->base);
    });
    EndFrame();
}

void SelectAllBuckets(Root* root) {
    if (!Usable(root)) return;
    BeginFrame();
    ForEachObjWithFlaggedBucket(
        root->topGraph, kSelected,
        [](void*, void* object) {
            // Spreads the selection from some periods to all: an object selected in one period out
            // of 12 ends up selected in the 12.
            ForBuckets(El(object), [](Bucket* b) { b->base.flags |= kSelected; });
            SetOwnFlags(El(object), kSelected, kMarked);
            return 0;
        },
        nullptr);
    EndFrame();
}

void SelectBucketsWhere(Root* root, BucketRule rule, void* context, bool markPeriods) {
    if (!Usable(root) || rule == nullptr) return;
    BeginFrame();
    // Only the marker bit of a period's word is kept, and it is cleared too: the tabs show the
    // periods of this selection only, not those of earlier ones.
    if (markPeriods)
        for (Period* p = root->firstPeriod; p != nullptr; p = NextOf(p)) p->base.base.flags = 0;
    RuleWalk walk{rule, context, root, markPeriods};
    // The rule runs over the contents before the Blocks are synchronised, because
    // SyncSelectionToBlocks derives a Block's bits from the buckets inside it.
    ForEachNodeAndArc(root->topGraph, ApplyRuleCB, &walk);
    SyncSelectionToBlocks(root);
    EndFrame();
}

void SelectCurrentPeriodObjects(Root* root) {
    if (!Usable(root)) return;
    // Cleared for all periods before the walk, which sets the bit again for the current one alone.
    for (Period* p = root->firstPeriod; p != nullptr; p = NextOf(p)) p->base.base.flags &= ~kSelected;
    BeginFrame();
    ForEachObjWithFlaggedBucket(root->topGraph, kSelected, SelectInCurrentPeriod, root);
    EndFrame();
}

// ---- Blocks.

namespace {

// BlockContentSelected with the contained objects' buckets found through `cursors`, so that a walk
// over the periods in order steps each object's list once.
bool ContentSelectedAt(Graph* graph, uint32_t period, BucketCursors& cursors) {
    ++g_selectionSteps;
    if (graph == nullptr) return false;
    const auto k = static_cast<int32_t>(period);
    for (Node* n = graph->firstNode; n != nullptr; n = NextOf(n)) {
        // For a nested Block its own bucket bit is not consulted: its contents decide, and when
        // they hold a selection the Block's bucket of that period is selected on the way out.
        if (!IsBlockNode(n)) {
            Bucket* b = cursors.at(Hdr(&n->base), k);
            if (b != nullptr && (b->base.flags & kSelected)) return true;
        } else if (ContentSelectedAt(reinterpret_cast<Block*>(n)->graph, period, cursors)) {
            if (Bucket* b = cursors.at(Hdr(&n->base), k)) SelectBucket(b);
            return true;
        }
    }
    for (Arc* a = graph->firstArc; a != nullptr; a = NextOf(a)) {
        // Arcs are examined only when no node in the graph gave a hit, since one selected bucket
        // is enough for the answer.
        Bucket* b = cursors.at(Hdr(&a->base), k);
        if (b != nullptr && (b->base.flags & kSelected)) return true;
    }
    return false;
}

}  // namespace

bool BlockContentSelected(Graph* graph, uint32_t period) {
    // The cursors last for this one call; SyncSelectionToBlocks keeps a set across its periods
    // instead.
    BucketCursors cursors;
    return ContentSelectedAt(graph, period, cursors);
}

void SyncSelectionToBlocks(Root* root) {
    ++g_selectionSteps;
    if (!Usable(root)) return;
    // Mirrors the current bucket's selected bit into the object (SetOwnFlags damages a change).
    auto follow = [](Element* object) {
        Bucket* current = CurrentBucketOf(object);
        // The XOR leaves the selected bit only if object and bucket differ: object 0x10 with
        // bucket 0x0 gives 0x10 and is unselected, while equal bits give 0 and nothing is redrawn.
        if (current == nullptr || ((object->flags ^ current->base.flags) & kSelected) == 0) return;
        if (current->base.flags & kSelected) SetOwnFlags(object, kSelected, kMarked);
        else SetOwnFlags(object, 0, kSelected);
    };
    // Each top node's bucket of the period in hand, stepped on with the periods.
    std::vector<Node*> tops;
    // at[i] is the bucket of tops[i] for period k. Stepping these pointers spares a search from
    // the head of each bucket list in every period.
    std::vector<Bucket*> at;
    ForTopNodes(root, [&](Node* n) {
        tops.push_back(n);
        at.push_back(BucketAt(&n->base, 0));
    });
    BucketCursors inside;
    uint32_t k = 0;
    for (Period* p = root->firstPeriod; p != nullptr; p = NextOf(p), ++k) {
        for (size_t i = 0; i < tops.size(); ++i) {
            Node* n = tops[i];
            Bucket* b = at[i];
            if (b == nullptr) continue;
            // Advanced before the bucket is worked on, so at[i] is ready for the next period. A
            // node whose list ends early stays null and is skipped from then on.
            at[i] = reinterpret_cast<Bucket*>(b->base.base.next);
            // Contents can only add a selection to a Block's bucket; an empty result leaves the
            // bucket's bits as they are.
            if (IsBlockNode(n) && ContentSelectedAt(reinterpret_cast<Block*>(n)->graph, k, inside))
                b->base.flags = (b->base.flags & ~kMarked) | kSelected;
            // Comes after the Block's bucket may have changed, so that the node takes over the new
            // state.
            if (b == n->currentBucket) follow(&n->base);
        }
    }
    // Nothing above changes the buckets of top-level arcs, so a single pass after the periods is
    // enough.
    ForTopArcs(root, [&](Arc* a) { follow(&a->base); });
}

// ---- Connection check.

bool ValidateNodeConnections(Root* root, bool selectedOnly) {
    // The result is true when at least one node fails the connection check. It is false when all
    // pass, and also when the model is unusable or the temporary set could not be made.
    ++g_selectionSteps;
    if (!Usable(root)) return false;
    static const char kTempSet[] = "__tmpSetName__";
    Set* temp = nullptr;
    if (selectedOnly) {
        // A set of that name left behind by an earlier check is reused.
        temp = FindSetByName(root, kTempSet, AnySetKind);
        if (temp == nullptr) temp = CreateSet(root, kTempSet, StructuralSet, 0);
        if (temp == nullptr) return false;
        // The selected members are saved in a set first, because the next step clears the
        // selection and the check then uses it to show the nodes that failed.
        CopySetMembers(root, temp, FindSelectedSet(root, MaskSet));
    }
    ForEachNodeAndArc(root->topGraph, ClearSelectionCB, nullptr);
    CheckWalk walk;
    // With selectedOnly just the saved members are checked; arcs among them are passed over by
    // CheckNodeCB.
    if (selectedOnly) ForEachSetMember(root->topGraph, temp, CheckNodeCB, &walk);
    else ForEachNode(root->topGraph, CheckNodeCB, &walk);

    // Without a display there is no message and no user set, but the selection has changed and the
    // result is still returned.
    if (SelectionDisplayExists()) {
        if (BlockHooks().damageAll) BlockHooks().damageAll(nullptr);
        EndFrame();
        if (walk.found) {
            static const char kFound[] = "-Found";
            Set* found = FindSetByName(root, kFound, LinkSet);
            // The user set is saved with the model: new members mark it modified.
            const bool created = found == nullptr;
            if (created) found = CreateSet(root, kFound, LinkSet, 0);
            if (found != nullptr) {
                // The members are noted before the copy, so that a check with the same outcome
                // does not mark the document modified. The lists are compared in order, so the
                // same members in another order count as a change.
                const std::vector<LoadSave*> before = SetMembersInOrder(root, found);
                CopySetMembers(root, found, FindSelectedSet(root, MaskSet));
                if (created || SetMembersInOrder(root, found) != before) SetDocumentModified(true);
            }
            RefreshSetBrowserIfShown(found);
            RefreshSetBrowserIfShown(nullptr);
            const QString text = QCoreApplication::translate("QObject", "Incorrectly connected nodes. Check the %1 User set.")
                                     .arg(QString::fromLatin1(kFound));
            ShowOutcome(kMessageCritical, text.toUtf8().toStdString());
        } else {
            ShowOutcome(kMessageInformation, Translated(selectedOnly ? "Selected nodes are connected correctly."
                                                                     : "All nodes are connected correctly."));
        }
    }
    // A reused set is deleted as well as a new one, so the temporary name does not stay in the
    // model.
    if (temp != nullptr) DeleteSet(root, temp);
    return walk.found;
}
