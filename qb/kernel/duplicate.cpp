// Duplication: copies of arcs, nodes and graphs through the field tables, re-attached to the copied
// attach links through the object pointer hash, and the selection copy.
#include "kernel/duplicate.h"

#include <cstring>
#include <vector>

#include "console/graphmode.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/objhash.h"
#include "kernel/risk.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"

namespace {

// Copies selected nodes, with their buckets, attach links, inner graphs and arcs, into the same
// graph. Nodes are copied before arcs because DuplicateNode records in the object hash which new
// attach link stands for which old one, and the arc copies look up their ends there. DuplicateNode
// and DuplicateGraph call each other for nested blocks and share that hash, which
// DuplicateSelectedNodes resets once at the start. Copies come back unattached from DuplicateNode
// and DuplicateArc; the caller puts them into a graph.
bool DupIsBlock(const void* o) { return o && static_cast<const LoadSave*>(o)->classId == ClassBlock; }
Bucket* DupNextBucket(Bucket* b) { return reinterpret_cast<Bucket*>(Lk(b)->next); }

// The hand-typed mark of a Risk Adjusted Cost is no field-table field; without it the copy's typed
// value would be recomputed from its Cost at the next load or recompute.
void CopyRiskCostChanged(Bucket* to, Bucket* from) {
    const int32_t cls = Hdr(from)->classId;
    if (cls == ClassStockBkt) {
        auto* t = reinterpret_cast<StockBkt*>(to);
        auto* f = reinterpret_cast<StockBkt*>(from);
        t->supRiskCostChanged = f->supRiskCostChanged;
        t->demRiskCostChanged = f->demRiskCostChanged;
    } else if (const RiskFieldOffsets* r = RiskFieldsOfBucketClass(cls)) {
        // The flag's offset depends on the bucket class, so both buckets must be of one class;
        // CopyBuckets tests this before calling.
        std::memcpy(reinterpret_cast<char*>(to) + r->flag, reinterpret_cast<char*>(from) + r->flag, sizeof(int32_t));
    }
}

// Bucket fields copied pairwise in list order (both lists hold one bucket per period).
void CopyBuckets(Bucket* to, Bucket* from) {
    // Stops at the end of the shorter list.
    for (; to && from; to = DupNextBucket(to), from = DupNextBucket(from)) {
        CopyObjFieldsAll(Hdr(to), Hdr(from));
        if (Hdr(to)->classId == Hdr(from)->classId) CopyRiskCostChanged(to, from);
    }
}

// Guards the cast to LinkBuckets: a link of another class, such as ClassBALink, must not be read
// that way.
bool HasLinkBuckets(int32_t classId) {
    return classId == ClassPALink || classId == ClassBlenderLink || classId == ClassCALink ||
           classId == ClassSeparatorLink;
}

// The object becomes selected and visible, unmarked; its current bucket likewise.
template <typename T>
void SelectCopy(T* o) {
    El(o)->flags = (El(o)->flags & ~ObjFlagMarked) | ObjFlagSelected | ObjFlagVisible;
    for (Bucket* b = o->firstBucket; b; b = DupNextBucket(b))
        El(b)->flags = (El(b)->flags & ~ObjFlagMarked) | ObjFlagSelected | ObjFlagVisible;
    if (o->currentBucket)
        El(o->currentBucket)->flags =
            (El(o->currentBucket)->flags & ~(ObjFlagMarked | ObjFlagSelected)) | ObjFlagSelected | ObjFlagVisible;
}

template <typename T>
void Unselect(T* o) {
    El(o)->flags &= ~ObjFlagSelected;
    for (Bucket* b = o->firstBucket; b; b = DupNextBucket(b)) El(b)->flags &= ~ObjFlagSelected;
    if (o->currentBucket) El(o->currentBucket)->flags &= ~ObjFlagSelected;
}

// AddNodeToGraph puts a node at the head, which would turn A, B, C into C, B, A. Moving each copy
// to the tail keeps the source order, without counting the node again.
void MoveNodeToEnd(Graph* graph, Node* node) {
    RemoveNodeFromGraph(graph, node);
    AppendNodeToGraph(graph, node);
}

// The sum is made as a double and compared before the cast, since converting a value outside the
// int32_t range is undefined. 100 with offset 20 gives 120; 2147483640 with 20 would pass the
// limit and stays as it was. Only the upper end is tested, as the offsets used here are positive.
int32_t Shift(int32_t v, double offset) {
    const double moved = static_cast<double>(v) + offset;
    return moved < 2147483647.0 ? static_cast<int32_t>(moved) : v;
}

}  // namespace

// The ends are not set: callers fill fromLink and toLink and then call LinkArc.
Arc* DuplicateArc(Arc* arc) {
    if (!arc) return nullptr;
    auto* copy = reinterpret_cast<Arc*>(CreateObject(Hdr(arc)->classId));
    CopyObjFieldsAll(Hdr(copy), Hdr(arc));
    // CopyObjFields has no case for object pointers, so the commodity is handed over by hand. The
    // copy refers to the same commodity, not to a new one.
    copy->commodity = arc->commodity;
    if (arc->commodity) {
        // Replaces the unit copied from the source, so the copy starts in the base unit of its
        // commodity.
        const std::string base = UOMManager::instance()->baseUom(arc->commodity);
        LSSetString(&copy->uom, base.c_str());
    }
    CopyBuckets(copy->firstBucket, arc->firstBucket);
    return copy;
}

// Returns null without a node or a current model. The hash must have been reset for the running
// operation, because the links entered here are what later arc copies are attached to.
Node* DuplicateNode(Node* node) {
    Root* root = CurrentModelRoot();
    if (!node || !root) return nullptr;
    auto* copy = reinterpret_cast<Node*>(CreateObject(Hdr(node)->classId));
    ObjHashInsert(node, copy);
    CopyObjFieldsAll(Hdr(copy), Hdr(node));
    // The running counter starts again with each loaded model, so the name it gave may be taken
    // by a copy made before the model was saved: two nodes of one name merge when it is read back.
    if (copy->name && FindNodeByName(root->topGraph, copy->name, nullptr)) {
        LSFreeString(copy->name);
        copy->name = MakeUniqueNodeName(node->name);
    }
    // The integration id keys the node to its record elsewhere, and a saved model is read back by
    // it before the name: a copy keeping it would be read as its source. The copy has none yet.
    LSSetString(&copy->integrationId, "");
    copy->x = node->x;
    copy->y = node->y;
    CopyBuckets(copy->firstBucket, node->firstBucket);
    // Last to first, each to the head: the copy keeps the source's attach order.
    for (AttachLink* l = node->attachLast; l; l = reinterpret_cast<AttachLink*>(Lk(l)->prev)) {
        const int32_t cls = Hdr(l)->classId;
        auto* link = reinterpret_cast<AttachLink*>(CreateObject(cls));
        // This entry is what DuplicateGraph, DuplicateSelectedNodes and the inner link step below
        // look up.
        ObjHashInsert(l, link);
        CopyObjFieldsAll(Hdr(link), Hdr(l));
        link->node = copy;
        // The attach point is shared with the source; only the link is new.
        link->attach = l->attach;
        // Still the source's inner link for the moment; it is exchanged for its copy once the
        // inner graph has been duplicated.
        if (cls == ClassBALink) reinterpret_cast<BALink*>(link)->inner = reinterpret_cast<BALink*>(l)->inner;
        Lk(link)->prev = nullptr;
        Lk(link)->next = Hdr(copy->attachFirst);
        if (copy->attachFirst) Lk(copy->attachFirst)->prev = Hdr(link); else copy->attachLast = link;
        copy->attachFirst = link;
        if (HasLinkBuckets(cls))
            CopyBuckets(reinterpret_cast<LinkBuckets*>(link)->firstBucket, reinterpret_cast<LinkBuckets*>(l)->firstBucket);
    }
    Set* blockSet = nullptr;
    if (DupIsBlock(node)) {
        auto* b = reinterpret_cast<Block*>(copy);
        blockSet = CreateSet(root, copy->name, BlockSet, reinterpret_cast<intptr_t>(b));
        b->blockSet = blockSet;
    }
    AddToContainingTreeSets(Hdr(copy), Hdr(node));
    if (DupIsBlock(node)) {
        auto* src = reinterpret_cast<Block*>(node);
        auto* b = reinterpret_cast<Block*>(copy);
        // Must run before the BALink loop: copying the inner nodes enters their links in the hash,
        // where that loop looks for them.
        b->graph = src->graph ? DuplicateGraph(src->graph) : nullptr;
        if (b->graph) b->graph->block = b;
        // The inner nodes were added while the copied graph did not yet have b as its block, so
        // the containing block they took then is corrected here.
        for (Node* n = b->graph ? b->graph->firstNode : nullptr; n; n = reinterpret_cast<Node*>(Lk(n)->next))
            n->containingBlock = b;
        for (AttachLink* l = copy->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next)) {
            if (Hdr(l)->classId != ClassBALink) continue;
            auto* ba = reinterpret_cast<BALink*>(l);
            // Turns the source's inner link into its copy. Without this the new block's link would
            // lead into the old block.
            ba->inner = ba->inner ? static_cast<AttachLink*>(ObjHashLookup(ba->inner)) : nullptr;
            if (ba->inner && ba->inner->node) ba->inner->node->border = 1;
        }
        if (blockSet) {
            AddBlockToTree(b);
            NotifyObjChanged(blockSet, 2, nullptr);
        }
    }
    return copy;
}

Graph* DuplicateGraph(Graph* graph) {
    if (!graph) return nullptr;
    auto* copy = reinterpret_cast<Graph*>(CreateObject(Hdr(graph)->classId));
    CopyObjFieldsAll(Hdr(copy), Hdr(graph));
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) {
        Node* c = DuplicateNode(n);
        AddNodeToGraph(copy, c);
        MoveNodeToEnd(copy, c);
    }
    // Runs after the node loop, when the links of both ends are in the hash. An arc with an end
    // that was not copied is left out, as is one whose two new links are already joined.
    for (Arc* a = graph->firstArc; a; a = reinterpret_cast<Arc*>(Lk(a)->next)) {
        auto* from = a->fromLink ? static_cast<AttachLink*>(ObjHashLookup(a->fromLink)) : nullptr;
        auto* to = a->toLink ? static_cast<AttachLink*>(ObjHashLookup(a->toLink)) : nullptr;
        if (!from || !to || FindArcBetweenAttachPoints(from, to)) continue;
        Arc* c = DuplicateArc(a);
        c->fromLink = from;
        c->toLink = to;
        LinkArc(copy, c);
    }
    return copy;
}

void DuplicateSelectedNodes(Graph* graph, bool withOuterArcs) {
    DuplicateSelectedNodes(CurrentDisplay(), graph, withOuterArcs);
}

void DuplicateSelectedNodes(GDisplayWidget* display, Graph* graph, bool withOuterArcs) {
    Root* root = CurrentModelRoot();
    if (!root || !graph) return;
    const BlockDisplayHooks& hooks = BlockHooks();
    // Entries of an earlier duplication would make nodes outside the selection look copied, and
    // arcs would be tied to those older copies.
    ObjHashReset(2048);
    PurgeAllSets(root);
    // Collected before anything is copied: the copies join the end of this same list with their
    // selected flag set, so a walk that copied as it went would keep meeting its own copies.
    std::vector<Node*> sources;
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) {
        if (!(El(n)->flags & ObjFlagSelected)) continue;
        if (display && hooks.damageVisibleNode) hooks.damageVisibleNode(display, n);
        El(n)->flags |= ObjFlagChanged;
        if (n->currentBucket) El(n->currentBucket)->flags |= ObjFlagChanged;
        sources.push_back(n);
    }
    // An empty selection leaves the document unmodified and the name counter where it was.
    if (sources.empty()) return;
    SetDocumentModified(true);
    AdvanceNameCounter();
    double offset = 20.0;
    if (display && hooks.scale) {
        const double scale = hooks.scale(display);
        // A display scale of 0.5 gives a shift of 40 and a scale of 2 gives 10; without a positive
        // scale it stays 20.
        if (scale > 0) offset = 20.0 / scale;
    }
    std::vector<Node*> copies;
    for (Node* n : sources) {
        Node* c = DuplicateNode(n);
        AddNodeToGraph(graph, c);
        MoveNodeToEnd(graph, c);
        c->x = Shift(c->x, offset);
        c->y = Shift(c->y, offset);
        copies.push_back(c);
    }
    // The callback captures nothing, so what it needs travels through its void pointer.
    struct ArcCopy {
        Graph* graph;
        bool withOuterArcs;
    } ctx{graph, withOuterArcs};
    for (size_t i = 0; i < sources.size(); ++i) {
        for (AttachLink* l = sources[i]->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next)) {
            ForEachArcOnAttachPoint(l, [](void* p, Arc* a) {
                auto* x = static_cast<ArcCopy*>(p);
                auto* from = a->fromLink ? static_cast<AttachLink*>(ObjHashLookup(a->fromLink)) : nullptr;
                auto* to = a->toLink ? static_cast<AttachLink*>(ObjHashLookup(a->toLink)) : nullptr;
                bool copy = true;
                // An end outside the selection has no copy and keeps its original link, which is
                // allowed only with withOuterArcs. With both ends copied the arc is duplicated in
                // either mode.
                if (!from) { from = a->fromLink; copy = x->withOuterArcs; }
                if (!to) { to = a->toLink; copy = copy && x->withOuterArcs; }
                // An arc between two selected nodes is met from both ends; the second time its
                // copy is found between the new links and no other is made.
                if (copy && from && to && !FindArcBetweenAttachPoints(from, to)) {
                    Arc* c = DuplicateArc(a);
                    c->fromLink = from;
                    c->toLink = to;
                    LinkArc(x->graph, c);
                    SelectCopy(c);
                    if (DupIsBlock(from->node) || DupIsBlock(to->node)) NotifyObjChanged(c, 2, nullptr);
                }
                // The source arc loses its selection whether or not it was copied, so the
                // selection passes to the new objects.
                Unselect(a);
            }, &ctx);
        }
        Unselect(sources[i]);
        SelectCopy(copies[i]);
    }
}
