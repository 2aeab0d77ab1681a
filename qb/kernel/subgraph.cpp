// Blocking, unblocking and subgraph copy: moving nodes and arcs into and out of a Block's inner graph,
// border links standing for inner attach points, the set that keeps a block's data while it is open.
#include "kernel/subgraph.h"
#include "kernel/queries.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/backups.h"
#include "kernel/attach.h"
#include "kernel/blocks.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/duplicate.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"

namespace {

constexpr int64_t PositionLimit = 2147482647;

bool SubgraphIsBlock(const LoadSave* o) { return o && o->classId == ClassBlock; }

template <typename Fn>
void ForEachBucket(Bucket* first, Fn fn) {
    for (Bucket* b = first; b; b = reinterpret_cast<Bucket*>(Lk(b)->next)) fn(b);
}

// Flag change on an object, its current bucket and every bucket.
template <typename T>
void ChangeFlags(T* owner, uint32_t clear, uint32_t set, uint32_t clearCurrent, uint32_t setCurrent) {
    El(owner)->flags = (El(owner)->flags & ~clear) | set;
    ForEachBucket(owner->firstBucket, [&](Bucket* b) { El(b)->flags = (El(b)->flags & ~clear) | set; });
    if (owner->currentBucket)
        El(owner->currentBucket)->flags = (El(owner->currentBucket)->flags & ~clearCurrent) | setCurrent;
}

int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v)); }

bool ContainsNode(Graph* graph, Node* node) {
    for (Node* n = graph ? graph->firstNode : nullptr; n; n = reinterpret_cast<Node*>(Lk(n)->next))
        if (n == node) return true;
    return false;
}

Graph* FindGraphHolding(Graph* graph, Node* node) {
    for (Node* n = graph ? graph->firstNode : nullptr; n; n = reinterpret_cast<Node*>(Lk(n)->next)) {
        if (n == node) return graph;
        if (SubgraphIsBlock(Hdr(n)))
            if (Graph* g = FindGraphHolding(reinterpret_cast<Block*>(n)->graph, node)) return g;
    }
    return nullptr;
}

// The stored block's bucket list brought to the model's periods: missing buckets appended, extra
// ones deleted, the bucket of the current period made current.
void FitBucketsToPeriods(Root* root, Block* block) {
    Node* n = &block->base;
    Bucket* b = n->firstBucket;
    Bucket* last = nullptr;
    n->currentBucket = nullptr;
    for (uint32_t k = 0; k < root->periodCount; ++k) {
        if (!b) {
            b = reinterpret_cast<Bucket*>(CreateObject(ClassBlockBkt));
            b->owner = Hdr(block);
            Lk(b)->prev = Hdr(last);
            Lk(b)->next = nullptr;
            if (last) Lk(last)->next = Hdr(b); else n->firstBucket = b;
            n->lastBucket = b;
        }
        if (k == root->currentPeriodIndex) n->currentBucket = b;
        last = b;
        b = reinterpret_cast<Bucket*>(Lk(b)->next);
    }
    while (b) {
        Bucket* next = reinterpret_cast<Bucket*>(Lk(b)->next);
        Lk(b)->prev = Lk(b)->next = nullptr;
        LSDeleteObj(LSTable(), b, KeepSetMembers);
        b = next;
    }
    if (last) Lk(last)->next = nullptr; else n->firstBucket = nullptr;
    n->lastBucket = last;
    if (!n->currentBucket) n->currentBucket = n->firstBucket;
}


// The copy of an opened block its set keeps: the block's fields and position with a fresh bucket
// list whose buckets take the block buckets' sourcing, open and fixed cost values pairwise.
Block* StoredBlockCopy(Block* block) {
    auto* copy = CreateObjectAs<Block>(ClassBlock);
    CopyObjFields(Hdr(copy), Hdr(block), false);
    copy->base.x = block->base.x;
    copy->base.y = block->base.y;
    Bucket* to = copy->base.firstBucket;
    for (Bucket* from = block->base.firstBucket; from && to;
         from = reinterpret_cast<Bucket*>(Lk(from)->next), to = reinterpret_cast<Bucket*>(Lk(to)->next)) {
        auto* s = reinterpret_cast<BlockBkt*>(from);
        auto* t = reinterpret_cast<BlockBkt*>(to);
        t->singleSrc = s->singleSrc;
        t->srcCanChange = s->srcCanChange;
        LSSetString(&t->lastSource, s->lastSource);
        t->open = s->open;
        t->openStatusFrozen = s->openStatusFrozen;
        t->fixedCost = s->fixedCost;
        t->fixedCostInCurrency = s->fixedCostInCurrency;
    }
    copy->base.currentBucket = copy->base.firstBucket;
    return copy;
}

BALink* NewBorderLink(Block* block, AttachLink* inner) {
    auto* ba = CreateObjectAs<BALink>(ClassBALink);
    ba->base.attach = inner->attach;
    ba->base.node = &block->base;
    ba->inner = inner;
    Lk(ba)->prev = nullptr;
    Lk(ba)->next = Hdr(block->base.attachFirst);
    if (block->base.attachFirst) Lk(block->base.attachFirst)->prev = Hdr(ba); else block->base.attachLast = &ba->base;
    block->base.attachFirst = &ba->base;
    if (inner->node) inner->node->border = 1;
    return ba;
}

// The nodes a blocking takes: nodes (not arcs) of the graph not yet inside a block, each once; they
// get the temporary mark and their positions are summed.
struct BlockCollect {
    std::unordered_set<Node*>* inGraph;
    std::vector<Node*> nodes;
    int64_t sumX = 0, sumY = 0;
};

int GdCollectBlockNodeCB(void* context, void* object) {
    auto* x = static_cast<BlockCollect*>(context);
    LoadSave* h = Hdr(object);
    if (!ObjIsA(h, ClassNode)) return 0;
    auto* n = reinterpret_cast<Node*>(h);
    if (n->containingBlock || !x->inGraph->count(n) || (El(n)->flags & ObjFlagSetTemp1)) return 0;
    El(n)->flags |= ObjFlagSetTemp1;
    if (n->currentBucket) El(n->currentBucket)->flags |= ObjFlagSetTemp1;
    x->sumX += n->x;
    x->sumY += n->y;
    x->nodes.push_back(n);
    return 0;
}

// The nodes and arcs a given structural set gives up when it becomes the block's set (collected
// first: removing them during the walk is allowed, but the list is read once).
int GdRemoveFromBlockSetCB(void* context, void* object) {
    if (ObjIsA(Hdr(object), ClassNode) || ObjIsA(Hdr(object), ClassArc))
        static_cast<std::vector<LoadSave*>*>(context)->push_back(Hdr(object));
    return 0;
}

void ReleaseBlockReference(Set* set) {
    if (!set || !set->block) return;
    Element* b = El(set->block);
    set->block = nullptr;
    if (b->setCount > 0) b->setCount -= 1;
}

}  // namespace

BlockDisplayHooks& BlockHooks() {
    static BlockDisplayHooks hooks;
    return hooks;
}

GDisplayWidget* CurrentDisplay() { return BlockHooks().currentDisplay ? BlockHooks().currentDisplay() : nullptr; }

Graph* GraphOfNode(Node* node) {
    Root* root = CurrentModelRoot();
    if (!root || !node) return nullptr;
    if (Block* b = GetEnclosingBlock(node))
        if (ContainsNode(b->graph, node)) return b->graph;
    return FindGraphHolding(root->topGraph, node);
}

Block* GdBlockNodes(GDisplayWidget* display, Graph* graph, const char* name, Set* set, int32_t positionMode) {
    Root* root = CurrentModelRoot();
    if (!root || !graph) return nullptr;
    // A block's backups would restore its fields over a changed block structure.
    DropBlockBackups();
    const BlockDisplayHooks& hooks = BlockHooks();
    // A closed block's set cannot be blocked again, and a link set holds buckets, not nodes.
    if (set && (set->kind == BlockSet || set->kind == LinkSet || set->kind == SetKindDeleted)) return nullptr;
    const bool reuseSet = set && set->kind == StructuralSet;
    if (!name) name = reuseSet ? set->name : nullptr;
    if (!name) return nullptr;  // a block set needs a name
    // The new BlockSet needs its name free; refused before anything moves.
    if (!reuseSet && !IsSetNameFree(root, name)) return nullptr;
    if (reuseSet && name && set->name && std::strcmp(name, set->name) != 0 && !IsSetNameFree(root, name)) return nullptr;

    // 1. Collect the nodes (not yet inside a block, held by this graph), each once.
    std::unordered_set<Node*> inGraph;
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) inGraph.insert(n);
    BlockCollect c{&inGraph, {}, 0, 0};
    if (!set)
        ForEachNodeWithFlaggedBucket(graph, ObjFlagSelected, GdCollectBlockNodeCB, &c);
    else if (set->kind == MaskSet)
        ForEachSetMemberOwner(graph, set, GdCollectBlockNodeCB, &c);
    else
        ForEachSetMember(graph, set, GdCollectBlockNodeCB, &c);
    if (c.nodes.empty()) return nullptr;
    auto marked = [](Node* n) { return n && (El(n)->flags & ObjFlagSetTemp1) != 0; };

    // 2. Arcs: one marked end crosses the border, two marked ends stay inside (taken once).
    std::vector<Arc*> border, inner;
    for (Node* n : c.nodes) {
        for (Arc* a = n->inFirst; a; a = a->inNext) {
            Node* from = a->fromLink ? a->fromLink->node : nullptr;
            if (!marked(from)) border.push_back(a);
        }
        for (Arc* a = n->outFirst; a; a = a->outNext) {
            Node* to = a->toLink ? a->toLink->node : nullptr;
            if (marked(to)) inner.push_back(a); else border.push_back(a);
        }
    }

    // 3. The Block: the copy an earlier unblocking left in the set, else a new one.
    Block* block = nullptr;
    if (reuseSet && set->block) {
        block = set->block;
        set->block = nullptr;
        if (name && (!block->base.name || std::strcmp(block->base.name, name) != 0)) LSSetString(&block->base.name, name);
        FitBucketsToPeriods(root, block);
    } else {
        block = CreateObjectAs<Block>(ClassBlock);
        LSSetString(&block->base.name, name);
        const int64_t count = static_cast<int64_t>(c.nodes.size());
        block->base.x = positionMode == 1 ? static_cast<int32_t>(c.sumX / count) : 0;
        block->base.y = positionMode == 1 ? static_cast<int32_t>(c.sumY / count) : 0;
    }
    El(block)->flags |= ObjFlagVisible;
    if (block->base.currentBucket) El(block->base.currentBucket)->flags |= ObjFlagVisible;

    // 4. Border links: one per inner attach link with a border arc, then one per free link.
    std::unordered_map<AttachLink*, BALink*> map;
    for (Arc* a : border) {
        AttachLink* in = marked(a->toLink ? a->toLink->node : nullptr) ? a->toLink : a->fromLink;
        if (in && !map.count(in)) map[in] = NewBorderLink(block, in);
    }
    for (Node* n : c.nodes)
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
            if (l->attach && !IsReservedCommodity(l->attach->commodity) && !IsAttachUsedByArcs(n, l->attach) &&
                !map.count(l))
                map[l] = NewBorderLink(block, l);
    SortLinkList(reinterpret_cast<LoadSave**>(&block->base.attachFirst), reinterpret_cast<LoadSave**>(&block->base.attachLast),
                 CompareAttachOrder);

    // 5. Border arcs end on the border links.
    for (Arc* a : border) {
        AttachLink* from = a->fromLink;
        AttachLink* to = a->toLink;
        UnlinkArc(graph, a);
        if (marked(to ? to->node : nullptr)) {
            auto it = map.find(to);
            to = it == map.end() ? nullptr : &it->second->base;
        } else {
            auto it = map.find(from);
            from = it == map.end() ? nullptr : &it->second->base;
        }
        a->fromLink = from;
        a->toLink = to;
        LinkArc(graph, a);
        El(a)->flags = (El(a)->flags & ~ObjFlagMarked) | ObjFlagVisible | ObjFlagSelected;
        if (a->currentBucket)
            El(a->currentBucket)->flags = (El(a->currentBucket)->flags & ~ObjFlagMarked) | ObjFlagVisible | ObjFlagSelected;
    }

    // 6. The inner graph takes the inner arcs and the nodes.
    Graph* innerGraph = CreateObjectAs<Graph>(ClassGraph);
    innerGraph->block = block;
    const uint32_t hide = ObjFlagVisible | ObjFlagMarked | ObjFlagSelected;
    for (Arc* a : inner) {
        ChangeFlags(a, hide, 0, hide, 0);
        RemoveArcFromGraph(graph, a);
        AppendArcToGraph(innerGraph, a);
    }
    for (Node* n : c.nodes) {
        ChangeFlags(n, hide | ObjFlagSetTemp1, 0, hide | ObjFlagSetTemp1, 0);
        RemoveNodeFromGraph(graph, n);
        AppendNodeToGraph(innerGraph, n);
        if (positionMode == 1) {
            n->x = Clamp(int64_t(n->x) - block->base.x, -PositionLimit, PositionLimit);
            n->y = Clamp(int64_t(n->y) - block->base.y, -PositionLimit, PositionLimit);
        }
    }
    block->graph = innerGraph;
    AddNodeToGraph(graph, &block->base);
    El(block)->flags &= ~ObjFlagSetTemp1;
    if (block->base.currentBucket) El(block->base.currentBucket)->flags &= ~ObjFlagSetTemp1;
    if (display && hooks.refreshNodeGeometry) hooks.refreshNodeGeometry(display, &block->base);

    // 7. The set becomes the block's BlockSet.
    Set* blockSet = nullptr;
    if (reuseSet) {
        std::vector<LoadSave*> drop;
        ForEachSetMember(graph, set, GdRemoveFromBlockSetCB, &drop);
        for (LoadSave* o : drop) RemoveFromSet(set, o);
        blockSet = set;
        if (block->base.name && (!set->name || std::strcmp(set->name, block->base.name) != 0))
            RenameSet(root, set, block->base.name);
    } else {
        blockSet = CreateSet(root, block->base.name, BlockSet, 0);
    }
    blockSet->kind = BlockSet;
    blockSet->block = block;
    El(block)->setCount += 1;  // the set's reference, given back when the set forgets the block
    block->blockSet = blockSet;
    AddBlockToMemberSets(block);
    SetDocumentModified(true);
    if (display && hooks.damageAll) hooks.damageAll(display);
    RefreshSetUIDialogIfOpen();
    RefreshSetBrowser();
    UpdateAllQueryFuncStrings();
    AddBlockToTree(block);
    if (display && hooks.refreshMapView) hooks.refreshMapView(display);
    NotifyObjChanged(blockSet, 1, nullptr);
    return block;
}

namespace {
void (*g_blockOpening)(Block* block) = nullptr;
}  // namespace

void SetBlockOpeningHook(void (*hook)(Block* block)) { g_blockOpening = hook; }

Node* GdUnblock(GDisplayWidget* display, Block* block) {
    Root* root = CurrentModelRoot();
    if (!root || !block || !block->graph) return nullptr;
    if (g_blockOpening) g_blockOpening(block);
    DropBlockBackups();
    DeleteQueryOfObj(&block->base.base.base.base);
    const BlockDisplayHooks& hooks = BlockHooks();
    Block* outer = GetEnclosingBlock(&block->base);
    Graph* target = outer && outer->graph ? outer->graph : root->topGraph;
    Graph* innerGraph = block->graph;

    std::vector<Node*> nodes;
    std::vector<Arc*> inner, border;
    for (Node* n = innerGraph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) nodes.push_back(n);
    for (Arc* a = innerGraph->firstArc; a; a = reinterpret_cast<Arc*>(Lk(a)->next)) inner.push_back(a);
    for (Arc* a = block->base.inFirst; a; a = a->inNext) border.push_back(a);
    for (Arc* a = block->base.outFirst; a; a = a->outNext)
        if (!(a->toLink && a->toLink->node == &block->base)) border.push_back(a);  // a loop is listed once

    // Inside a closed block positions stay relative to that block's centre and may be negative.
    const int64_t lowest = outer ? -PositionLimit : 0;
    const uint32_t show = ObjFlagVisible | ObjFlagSelected;
    for (Node* n : nodes) {
        ChangeFlags(n, ObjFlagMarked, show, ObjFlagMarked, show);
        RemoveNodeFromGraph(innerGraph, n);
        PushNodeToGraph(target, n);
        n->x = Clamp(int64_t(n->x) + block->base.x, lowest, PositionLimit);
        n->y = Clamp(int64_t(n->y) + block->base.y, lowest, PositionLimit);
        if (display && hooks.refreshNodeGeometry) hooks.refreshNodeGeometry(display, n);
    }
    for (Arc* a : inner) {
        ChangeFlags(a, ObjFlagMarked, show, ObjFlagMarked, show);
        RemoveArcFromGraph(innerGraph, a);
        PushArcToGraph(target, a);
    }
    auto innerOf = [&](AttachLink* l) {
        if (l && l->node == &block->base && l->base.base.classId == ClassBALink) return reinterpret_cast<BALink*>(l)->inner;
        return l;
    };
    std::vector<std::pair<AttachLink*, AttachLink*>> ends;
    for (Arc* a : border) {
        ends.emplace_back(innerOf(a->fromLink), innerOf(a->toLink));
        UnlinkArc(target, a);
    }
    for (size_t i = 0; i < border.size(); ++i) {
        border[i]->fromLink = ends[i].first;
        border[i]->toLink = ends[i].second;
        LinkArc(target, border[i]);
    }
    // A closed block around this one has border links standing for this block's border links, which
    // go with the block: they now stand for the links inside, whose nodes join that block's border.
    for (Node* n : nodes) n->border = 0;
    if (outer)
        for (AttachLink* l = outer->base.attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next)) {
            if (l->base.base.classId != ClassBALink) continue;
            auto* ba = reinterpret_cast<BALink*>(l);
            AttachLink* now = innerOf(ba->inner);
            if (now == ba->inner) continue;
            ba->inner = now;
            if (now && now->node) now->node->border = 1;
        }

    // The set keeps a copy of the block for the next blocking; the block's own buckets leave the
    // link sets first, so that none stays behind as a tombstone.
    Set* set = block->blockSet;
    if (set) {
        auto dropFrom = [&](Set* s) {
            if (s->kind == LinkSet) ForEachBucket(block->base.firstBucket, [&](Bucket* b) { RemoveFromSet(s, Hdr(b)); });
        };
        for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(Lk(s)->next)) dropFrom(s);
        for (View* v = root->viewFirst; v; v = reinterpret_cast<View*>(Lk(v)->next)) dropFrom(&v->base);
        Block* copy = StoredBlockCopy(block);
        if (set->block == block) ReleaseBlockReference(set);
        set->kind = StructuralSet;
        set->block = copy;
    }
    for (Arc* a : inner) ChangeFlags(a, ObjFlagMarked, ObjFlagSelected, ObjFlagMarked, ObjFlagSelected);
    // Nodes of a block opened earlier inside this one stay with that block's set only, as when the
    // blocks are opened from the outside in.
    BlockTree* entry = set ? FindSetEntry(root, set) : nullptr;
    Node* head = nullptr;
    for (size_t i = nodes.size(); i-- > 0;) {
        Node* n = nodes[i];
        ChangeFlags(n, ObjFlagMarked, ObjFlagSelected, ObjFlagMarked, ObjFlagSelected);
        if (set && !(entry && FindInnermostStructuralEntry(entry, Hdr(n)))) AddToSet(set, Hdr(n));
        El(n)->scratch = Hdr(head);
        head = n;
    }
    block->blockSet = nullptr;
    block->base.containingBlock = nullptr;
    DeleteNode(target, &block->base);
    SetDocumentModified(true);
    if (display) {
        if (hooks.damageAll) hooks.damageAll(display);
        if (hooks.setPickedNodes) hooks.setPickedNodes(display, head);
    }
    RefreshSetUIDialogIfOpen();
    RefreshSetBrowser();
    UpdateAllQueryFuncStrings();
    if (display && hooks.refreshMapView) hooks.refreshMapView(display);
    if (set) NotifyObjChanged(set, 1, nullptr);
    return head;
}

void GdCopySubgraph(GDisplayWidget* display, bool keepConnected) {
    Root* root = CurrentModelRoot();
    if (!root) return;
    const BlockDisplayHooks& hooks = BlockHooks();
    Graph* graph = display && hooks.displayedGraph ? hooks.displayedGraph(display) : nullptr;
    if (!graph) graph = root->topGraph;
    DuplicateSelectedNodes(display, graph, keepConnected);
    LogPrintf("GdCopySubgraph: copy %s.\n", keepConnected ? "keep connected" : "not connected");
    if (display && hooks.refreshNodeGeometry)
        for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next))
            if (El(n)->flags & ObjFlagSelected) hooks.refreshNodeGeometry(display, n);
}
