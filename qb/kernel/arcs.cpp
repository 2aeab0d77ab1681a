// Arcs through blocks: list upkeep of arcs, arc ends followed through BALink inner links, and the
// search for the arc between two nodes going outward through the border links of their blocks.
#include "kernel/arcs.h"

#include "kernel/noderecords.h"
#include "kernel/periods.h"

namespace {

Link* Lk(void* o) { return static_cast<Link*>(o); }
Element* El(void* o) { return static_cast<Element*>(o); }

void MarkChanged(Node* n) {
    if (!n) return;
    El(n)->flags |= ObjFlagChanged;
    if (n->currentBucket) El(n->currentBucket)->flags |= ObjFlagChanged;
}

// The BALink of the node's enclosing block that stands for link, or null.
AttachLink* OuterLink(AttachLink* link) {
    Node* n = link ? link->node : nullptr;
    Block* b = n ? GetEnclosingBlock(n) : nullptr;
    if (!b) return nullptr;
    for (AttachLink* l = b->base.attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->base.base.classId == ClassBALink && reinterpret_cast<BALink*>(l)->inner == link) return l;
    return nullptr;
}

AttachLink* FirstLinkOn(Node* node, Commodity* commodity, uint8_t direction) {
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->attach && l->attach->commodity == commodity && l->attach->direction == direction) return l;
    return nullptr;
}

Node* InnerEnd(AttachLink* link) {
    while (link && link->node && link->node->base.base.base.classId == ClassBlock &&
           link->base.base.classId == ClassBALink && reinterpret_cast<BALink*>(link)->inner)
        link = reinterpret_cast<BALink*>(link)->inner;
    return link ? link->node : nullptr;
}

}  // namespace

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

void LinkArc(Graph* graph, Arc* arc) {
    Node* from = arc->fromLink ? arc->fromLink->node : nullptr;
    Node* to = arc->toLink ? arc->toLink->node : nullptr;
    MarkChanged(from);
    MarkChanged(to);
    El(arc)->flags |= ObjFlagChanged | ObjFlagSelected;
    if (arc->currentBucket) El(arc->currentBucket)->flags |= ObjFlagChanged | ObjFlagSelected;
    for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(Lk(b)->next))
        El(b)->flags |= ObjFlagChanged | ObjFlagSelected;
    if (graph) {
        Lk(arc)->prev = nullptr;
        Lk(arc)->next = reinterpret_cast<LoadSave*>(graph->firstArc);
        if (graph->firstArc) Lk(graph->firstArc)->prev = reinterpret_cast<LoadSave*>(arc); else graph->lastArc = arc;
        graph->firstArc = arc;
    }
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
    if (graph && (Lk(arc)->prev || Lk(arc)->next || graph->firstArc == arc)) {
        LoadSave* prev = Lk(arc)->prev;
        LoadSave* next = Lk(arc)->next;
        if (prev) Lk(prev)->next = next; else graph->firstArc = reinterpret_cast<Arc*>(next);
        if (next) Lk(next)->prev = prev; else graph->lastArc = reinterpret_cast<Arc*>(prev);
        Lk(arc)->prev = Lk(arc)->next = nullptr;
    }
    arc->fromLink = arc->toLink = nullptr;
}

Node* GetArcFromNode(Arc* arc) { return arc ? InnerEnd(arc->fromLink) : nullptr; }
Node* GetArcToNode(Arc* arc) { return arc ? InnerEnd(arc->toLink) : nullptr; }

Arc* FindArc(Node* fromNode, Node* toNode, Commodity* commodity) {
    if (!fromNode || !toNode) return nullptr;
    AttachLink* f0 = FirstLinkOn(fromNode, commodity, 0);
    AttachLink* t0 = FirstLinkOn(toNode, commodity, 1);
    if (!f0 || !t0) return nullptr;
    for (AttachLink* f = f0; f; f = OuterLink(f))
        for (AttachLink* t = t0; t; t = OuterLink(t))
            for (Arc* a = t->node->inFirst; a; a = a->inNext)
                if (a->fromLink == f && a->toLink == t) return a;
    return nullptr;
}

Arc* FindArcBetweenAttachPoints(AttachLink* fromLink, AttachLink* toLink) {
    if (!fromLink || !fromLink->node) return nullptr;
    Arc* found = nullptr;
    for (Arc* a = fromLink->node->outFirst; a; a = a->outNext)
        if (a->fromLink == fromLink && a->toLink == toLink) found = a;
    return found;
}

Block* GetEnclosingBlock(Node* node) {
    if (!node) return nullptr;
    if (node->containingBlock) return node->containingBlock;
    for (Node* n = reinterpret_cast<Node*>(Lk(node)->next); n; n = reinterpret_cast<Node*>(Lk(n)->next))
        if (n->containingBlock) return n->containingBlock;
    for (Node* n = reinterpret_cast<Node*>(Lk(node)->prev); n; n = reinterpret_cast<Node*>(Lk(n)->prev))
        if (n->containingBlock) return n->containingBlock;
    return nullptr;
}

Block* GetOutermostBlock(Node* node) {
    Block* last = nullptr;
    for (Block* b = GetEnclosingBlock(node); b; b = GetEnclosingBlock(&b->base)) last = b;
    return last;
}
