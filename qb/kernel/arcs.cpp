// Arcs through blocks: list upkeep of arcs, arc ends followed through BALink inner links, and the
// search for the arc between two nodes going outward through the border links of their blocks.
#include "kernel/arcs.h"

#include <unordered_map>

#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/kernelutil_int.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"
#include "kernel/validate.h"
#include "kernel/walkers.h"

namespace {

// Inner link -> BALink of the block that stands for it; only while the matrix generation runs.
std::unordered_map<const AttachLink*, AttachLink*>* g_blockAttachMap = nullptr;


// Sets ObjFlagChanged on the node and on its current bucket. Null is accepted so that LinkArc can
// pass the node of a missing arc end unchecked.
void MarkChanged(Node* n) {
    if (!n) return;
    El(n)->flags |= ObjFlagChanged;
    if (n->currentBucket) El(n->currentBucket)->flags |= ObjFlagChanged;
}

// The BALink of the node's enclosing block that stands for link, or null.
AttachLink* OuterLink(AttachLink* link) {
    // A link without a node, or a node in the top graph, ends the outward chain here with null;
    // the loops of FindArc rely on that to stop.
    Node* n = link ? link->node : nullptr;
    Block* b = n ? GetEnclosingBlock(n) : nullptr;
    if (!b) return nullptr;
    for (AttachLink* l = b->base.attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->base.base.classId == ClassBALink && reinterpret_cast<BALink*>(l)->inner == link) return l;
    return nullptr;
}

// Links without an attach are skipped and the first match in list order wins. Direction 0 is the
// outgoing side, 1 the incoming one.
AttachLink* FirstLinkOn(Node* node, Commodity* commodity, uint8_t direction) {
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->attach && l->attach->commodity == commodity && l->attach->direction == direction) return l;
    return nullptr;
}

bool IsOutput(const AttachLink* link) { return link->attach && link->attach->direction == 0; }
bool IsBALink(const AttachLink* link) { return link && link->base.base.classId == ClassBALink; }

// The border link of the node's enclosing block standing for link, by the map when it has an entry.
AttachLink* BorderLinkFor(AttachLink* link) {
    Node* n = link->node;
    // Besides an enclosing block the node needs a border, otherwise the outward walk ends here.
    if (!n || !GetEnclosingBlock(n) || !n->border) return nullptr;
    if (g_blockAttachMap) {
        auto it = g_blockAttachMap->find(link);
        if (it != g_blockAttachMap->end()) return it->second;
    }
    return OuterLink(link);
}

// The steps of the walk through an attach point; visit returns true to stop.
template <typename Visit>
void WalkThroughAttachPoint(AttachLink* link, Visit visit) {
    if (!link || visit(link)) return;
    // Each step is computed from the link just visited, so a visitor may delete arcs but must
    // leave the attach links in place. The inward loop below restarts from the original link, not
    // from the outermost one reached here.
    for (AttachLink* c = BorderLinkFor(link); c; c = BorderLinkFor(c))
        if (visit(c)) return;
    for (AttachLink* c = link; IsBALink(c) && reinterpret_cast<BALink*>(c)->inner;) {
        c = reinterpret_cast<BALink*>(c)->inner;
        if (visit(c)) return;
    }
}

void ForEachAttachOfDirection(Node* node, uint8_t direction, ArcWalkFn callback, void* context) {
    if (!node) return;
    for (AttachLink* l = node->attachFirst; l;) {
        AttachLink* next = reinterpret_cast<AttachLink*>(Lk(l)->next);
        if (l->attach && l->attach->direction == direction) ForEachArcThroughAttachPoint(l, callback, context);
        l = next;
    }
}

}  // namespace

AttachLink* InnermostLink(AttachLink* link) {
    while (IsBALink(link) && reinterpret_cast<BALink*>(link)->inner) link = reinterpret_cast<BALink*>(link)->inner;
    return link;
}

namespace {

// Differs from InnermostLink in that each step down also requires the current link to sit on a
// Block node. The result is the node there, null when the link is missing or has no node.
Node* InnerEnd(AttachLink* link) {
    while (link && link->node && link->node->base.base.base.classId == ClassBlock &&
           link->base.base.classId == ClassBALink && reinterpret_cast<BALink*>(link)->inner)
        link = reinterpret_cast<BALink*>(link)->inner;
    return link ? link->node : nullptr;
}

}  // namespace

// Puts the arc at the front, so the newest incoming arc comes first. The arc must not be in
// another incoming list, because its inPrev and inNext are overwritten. In an empty list it
// becomes inLast as well.
void LinkInArc(Node* node, Arc* arc) {
    arc->inPrev = nullptr;
    arc->inNext = node->inFirst;
    if (node->inFirst) node->inFirst->inPrev = arc; else node->inLast = arc;
    node->inFirst = arc;
}

void LinkOutArc(Node* node, Arc* arc) {
    arc->outPrev = nullptr;
    arc->outNext = node->outFirst;
    if (node->outFirst) node->outFirst->outPrev = arc; else node->outLast = arc;
    node->outFirst = arc;
}

// An arc with no neighbours that is neither head nor tail of this node leaves the node's list
// untouched, so a call for an arc that was never linked, or a second call, does nothing. Clearing
// both pointers at the end is what makes the repeat a no-op.
void UnlinkInArc(Node* node, Arc* arc) {
    if (arc->inPrev) arc->inPrev->inNext = arc->inNext; else if (node->inFirst == arc) node->inFirst = arc->inNext;
    if (arc->inNext) arc->inNext->inPrev = arc->inPrev; else if (node->inLast == arc) node->inLast = arc->inPrev;
    arc->inPrev = arc->inNext = nullptr;
}

void UnlinkOutArc(Node* node, Arc* arc) {
    if (arc->outPrev) arc->outPrev->outNext = arc->outNext; else if (node->outFirst == arc) node->outFirst = arc->outNext;
    if (arc->outNext) arc->outNext->outPrev = arc->outPrev; else if (node->outLast == arc) node->outLast = arc->outPrev;
    arc->outPrev = arc->outNext = nullptr;
}

namespace {
uint64_t g_arcsLinkedOnOneSide = 0;
}  // namespace

uint64_t ArcsLinkedOnOneSide() { return g_arcsLinkedOnOneSide; }

void LinkArc(Graph* graph, Arc* arc) {
    Node* from = arc->fromLink ? arc->fromLink->node : nullptr;
    Node* to = arc->toLink ? arc->toLink->node : nullptr;
    // Counts a graph without a destination node, or a destination node without a graph. With both
    // missing, or both present, the two lists agree and nothing is counted; a missing source node
    // plays no part.
    if ((graph != nullptr) != (to != nullptr)) ++g_arcsLinkedOnOneSide;
    MarkChanged(from);
    MarkChanged(to);
    El(arc)->flags |= ObjFlagChanged | ObjFlagSelected;
    if (arc->currentBucket) El(arc->currentBucket)->flags |= ObjFlagChanged | ObjFlagSelected;
    for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(Lk(b)->next))
        El(b)->flags |= ObjFlagChanged | ObjFlagSelected;
    if (graph) PushArcToGraph(graph, arc);
    if (from) LinkOutArc(from, arc);
    if (to) LinkInArc(to, arc);
}

void UnlinkArc(Graph* graph, Arc* arc) {
    if (arc->fromLink && arc->fromLink->node) {
        MarkChanged(arc->fromLink->node);
        UnlinkOutArc(arc->fromLink->node, arc);
    }
    if (arc->toLink && arc->toLink->node) {
        MarkChanged(arc->toLink->node);
        UnlinkInArc(arc->toLink->node, arc);
    }
    RemoveArcFromGraph(graph, arc);
    // The links are cleared last because the node lists above are found through them. The arc
    // itself is not freed here.
    arc->fromLink = arc->toLink = nullptr;
}

Node* GetArcFromNode(Arc* arc) { return arc ? InnerEnd(arc->fromLink) : nullptr; }
Node* GetArcToNode(Arc* arc) { return arc ? InnerEnd(arc->toLink) : nullptr; }

Arc* FindArc(Node* fromNode, Node* toNode, Commodity* commodity) {
    if (!fromNode || !toNode) return nullptr;
    AttachLink* f0 = FirstLinkOn(fromNode, commodity, 0);
    AttachLink* t0 = FirstLinkOn(toNode, commodity, 1);
    if (!f0 || !t0) return nullptr;
    // An import looks an arc up for every arc line: it searches the shorter of the two arc lists.
    if (ValidateHooks().isImportingFile && ValidateHooks().isImportingFile()) {
        // The counts cover the two nodes' own lists, not those of enclosing blocks. With 2
        // outgoing and 500 incoming arcs the outgoing lists are searched; equal counts take the
        // general search below.
        size_t outgoing = 0, incoming = 0;
        for (Arc* a = fromNode->outFirst; a; a = a->outNext) ++outgoing;
        for (Arc* a = toNode->inFirst; a; a = a->inNext) ++incoming;
        if (outgoing < incoming) {
            for (AttachLink* t = t0; t; t = OuterLink(t))
                for (AttachLink* f = f0; f; f = OuterLink(f))
                    for (Arc* a = f->node->outFirst; a; a = a->outNext)
                        if (a->fromLink == f && a->toLink == t) return a;
            return nullptr;
        }
    }
    // Tries the pairs of from link and to link, innermost first. For a source inside one closed
    // block and a target in the top graph, the pair f0 and t0 fails, then the block's border link
    // paired with t0 matches the arc. Both ends must be equal, so an arc on another link between
    // the same nodes is not returned.
    for (AttachLink* f = f0; f; f = OuterLink(f))
        for (AttachLink* t = t0; t; t = OuterLink(t))
            for (Arc* a = t->node->inFirst; a; a = a->inNext)
                if (a->fromLink == f && a->toLink == t) return a;
    return nullptr;
}

Arc* FindArcBetweenAttachPoints(AttachLink* fromLink, AttachLink* toLink) {
    if (!fromLink || !fromLink->node) return nullptr;
    // The scan does not stop at a match: of several parallel arcs the last in the list is
    // returned, which is the one linked earliest, because LinkOutArc inserts at the front.
    Arc* found = nullptr;
    for (Arc* a = fromLink->node->outFirst; a; a = a->outNext)
        if (a->fromLink == fromLink && a->toLink == toLink) found = a;
    return found;
}

// The graph list upkeep keeps every node's containing block equal to the block of the graph holding
// it (null in the top graph), so the answer is read off the node.
Block* GetEnclosingBlock(Node* node) { return node ? node->containingBlock : nullptr; }

Block* GetOutermostBlock(Node* node) {
    Block* last = nullptr;
    for (Block* b = GetEnclosingBlock(node); b; b = GetEnclosingBlock(&b->base)) last = b;
    return last;
}

void ForEachArcOnAttachPoint(AttachLink* link, ArcWalkFn callback, void* context) {
    if (!link || !link->node || !link->attach) return;
    // A direction other than 0 is handled as incoming. The whole node list is scanned and
    // filtered, because arcs are listed per node and not per link.
    if (IsOutput(link)) {
        for (Arc* a = link->node->outFirst; a;) {
            Arc* next = a->outNext;
            if (a->fromLink == link) callback(context, a);
            a = next;
        }
    } else {
        for (Arc* a = link->node->inFirst; a;) {
            Arc* next = a->inNext;
            if (a->toLink == link) callback(context, a);
            a = next;
        }
    }
}

void ForEachArcThroughAttachPoint(AttachLink* link, ArcWalkFn callback, void* context) {
    WalkThroughAttachPoint(link, [&](AttachLink* c) {
        ForEachArcOnAttachPoint(c, callback, context);
        return false;
    });
}

void ForEachOutArcThroughBlocks(Node* node, ArcWalkFn callback, void* context) {
    ForEachAttachOfDirection(node, 0, callback, context);
}

void ForEachInArcThroughBlocks(Node* node, ArcWalkFn callback, void* context) {
    ForEachAttachOfDirection(node, 1, callback, context);
}

bool AttachPointHasArcs(AttachLink* link) {
    bool found = false;
    WalkThroughAttachPoint(link, [&](AttachLink* c) {
        int count = 0;
        // ArcWalkFn is a plain function pointer, so the lambda captures nothing and reaches the
        // counter through the context argument.
        ForEachArcOnAttachPoint(c, [](void* n, Arc*) { ++*static_cast<int*>(n); }, &count);
        found = count != 0;
        return found;
    });
    return found;
}

bool NodeHasOutArcs(Node* node) {
    if (!node) return false;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->attach && IsOutput(l) && !IsReservedCommodity(l->attach->commodity) && AttachPointHasArcs(l))
            return true;
    return false;
}

// An earlier map is freed first, so the function can be called repeatedly. Without a model root
// the map stays empty but present, and HasBlockAttachMap reports true. The entries are raw link
// pointers that LinkArc and UnlinkArc do not update, so attach links and blocks must stay as they
// are until FreeBlockAttachMap.
void BuildBlockAttachMap() {
    FreeBlockAttachMap();
    g_blockAttachMap = new std::unordered_map<const AttachLink*, AttachLink*>();
    g_blockAttachMap->reserve(1027);
    Root* root = CurrentModelRoot();
    if (!root) return;
    ForEachNode(root->topGraph, [](void*, void* o) {
        auto* n = static_cast<Node*>(o);
        if (n->base.base.base.classId != ClassBlock) return 0;
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
            if (IsBALink(l) && reinterpret_cast<BALink*>(l)->inner)
                (*g_blockAttachMap)[reinterpret_cast<BALink*>(l)->inner] = l;
        return 0;
    }, nullptr);
}

void FreeBlockAttachMap() {
    delete g_blockAttachMap;
    g_blockAttachMap = nullptr;
}

bool HasBlockAttachMap() { return g_blockAttachMap != nullptr; }

std::vector<Arc*> CollectNodeArcs(Node* node, bool incoming) {
    std::vector<Arc*> arcs;
    if (!node) return arcs;
    // An arc crossing the borders of the node's blocks ends on the border link of the outermost
    // block it leaves, in that block's own list (the graph holding the block): a closed block's arcs
    // to the top graph as well as those to another node of an enclosing block.
    for (Block* b = GetEnclosingBlock(node); b; b = GetEnclosingBlock(&b->base)) {
        for (Arc* a = incoming ? b->base.inFirst : b->base.outFirst; a; a = incoming ? a->inNext : a->outNext) {
            AttachLink* end = incoming ? a->toLink : a->fromLink;
            if (!IsBALink(end)) continue;
            // Border links can be nested, so the inner chain is followed to its end before
            // comparing; arcs that belong to other nodes in the block are dropped here.
            AttachLink* l = InnermostLink(end);
            if (l && l->node == node) arcs.push_back(a);
        }
    }
    if (incoming) {
        for (Arc* a = node->inFirst; a; a = a->inNext) arcs.push_back(a);
    } else {
        for (Arc* a = node->outFirst; a; a = a->outNext) arcs.push_back(a);
    }
    return arcs;
}

Node* GetEnclosingBlockAtLevel(Node* node, int32_t& level) {
    if (level < 1 || !node) return node;
    Node* previous = node;  // A(s-1)
    // For level 3 and a node inside a single block, step 1 reaches that block, step 2 finds no
    // parent, level becomes 2 and the block is returned. For level 1 the loop is skipped and the
    // direct parent is returned.
    for (int32_t s = 1; s <= level - 1; ++s) {
        Block* a = GetEnclosingBlock(previous);
        if (!a) {
            level = s;
            return previous;
        }
        previous = &a->base;
    }
    Block* last = GetEnclosingBlock(previous);
    return last ? &last->base : previous;
}

bool ExpandEnclosingBlocks(Node* node) {
    bool opened = false;
    GDisplayWidget* display = CurrentDisplay();
    // The outermost block is asked for again on each pass, so the loop depends on GdUnblock having
    // taken the node out of the block it opened.
    while (Block* b = GetOutermostBlock(node)) {
        if (!b->graph || !GdUnblock(display, b)) break;  // a block that cannot open would loop
        opened = true;
    }
    return opened;
}

bool SelectBlockContentsInDisplay(Node* node) {
    if (!node) return false;
    bool opened = ExpandEnclosingBlocks(node);
    if (node->base.base.base.classId == ClassBlock) {
        GDisplayWidget* display = CurrentDisplay();
        Block* block = reinterpret_cast<Block*>(node);
        if (block->graph && GdUnblock(display, block)) opened = true;
    }
    return opened;
}

void RemoveArcFromGraph(Graph* graph, Arc* arc) {
    // An arc without neighbours that is not firstArc is in no list, and returning then keeps
    // firstArc and lastArc from being overwritten with null.
    if (!graph || !(Lk(arc)->prev || Lk(arc)->next || graph->firstArc == arc)) return;
    LoadSave* prev = Lk(arc)->prev;
    LoadSave* next = Lk(arc)->next;
    if (prev) Lk(prev)->next = next; else graph->firstArc = reinterpret_cast<Arc*>(next);
    if (next) Lk(next)->prev = prev; else graph->lastArc = reinterpret_cast<Arc*>(prev);
    Lk(arc)->prev = Lk(arc)->next = nullptr;
}

// Newest first, in contrast to AppendArcToGraph, which keeps the order of calls. Neither checks
// whether the arc is already listed, so it must be taken out beforehand or its old neighbours keep
// pointing at it.
void PushArcToGraph(Graph* graph, Arc* arc) {
    Lk(arc)->prev = nullptr;
    Lk(arc)->next = reinterpret_cast<LoadSave*>(graph->firstArc);
    if (graph->firstArc) Lk(graph->firstArc)->prev = reinterpret_cast<LoadSave*>(arc); else graph->lastArc = arc;
    graph->firstArc = arc;
}

void AppendArcToGraph(Graph* graph, Arc* arc) {
    Lk(arc)->next = nullptr;
    Lk(arc)->prev = reinterpret_cast<LoadSave*>(graph->lastArc);
    if (graph->lastArc) Lk(graph->lastArc)->next = reinterpret_cast<LoadSave*>(arc); else graph->firstArc = arc;
    graph->lastArc = arc;
}

Arc* CreateArcForCommodity(Commodity* commodity) {
    auto* arc = CreateObjectAs<Arc>(ClassArc);
    if (arc == nullptr) return nullptr;
    arc->commodity = commodity;
    LSSetString(&arc->uom, UOMManager::instance()->baseUom(commodity).c_str());
    return arc;
}
