// Arcs and connections through blocks: linking arcs into graphs and node lists, the real ends of an
// arc across block borders, the arc between two nodes, and the enclosing-block queries.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/records.h"

void LinkInArc(Node* node, Arc* arc);
void LinkOutArc(Node* node, Arc* arc);
void UnlinkInArc(Node* node, Arc* arc);
void UnlinkOutArc(Node* node, Arc* arc);
void LinkArc(Graph* graph, Arc* arc);
void UnlinkArc(Graph* graph, Arc* arc);
// How many times this process linked an arc into a graph's arc list without a destination node's
// incoming list, or the other way round. While it is 0, a walk over every node's incoming arcs
// meets exactly the arcs of the graphs' arc lists.
uint64_t ArcsLinkedOnOneSide();

// The link a block border link stands for, followed to the innermost one (the link itself otherwise).
AttachLink* InnermostLink(AttachLink* link);
Node* GetArcFromNode(Arc* arc);
Node* GetArcToNode(Arc* arc);
Arc* FindArc(Node* fromNode, Node* toNode, Commodity* commodity);
Arc* FindArcBetweenAttachPoints(AttachLink* fromLink, AttachLink* toLink);
// A new arc of the commodity in the commodity's base unit, not yet linked: the one maker of arcs
// for the command-file reader, "connectnodes" and the network display.
Arc* CreateArcForCommodity(Commodity* commodity);

Block* GetEnclosingBlock(Node* node);
Block* GetOutermostBlock(Node* node);

// Walks over the arcs of an attach link: callback(context, arc); the successor is read before each
// call, so the callback may delete the arc it is given.
using ArcWalkFn = void (*)(void* context, Arc* arc);
// The arcs of the link's node that leave from an output link, or enter an input link.
void ForEachArcOnAttachPoint(AttachLink* link, ArcWalkFn callback, void* context);
// The arcs on the link, then on every border link standing for it outward, then on every inner
// link it stands for inward.
void ForEachArcThroughAttachPoint(AttachLink* link, ArcWalkFn callback, void* context);
void ForEachOutArcThroughBlocks(Node* node, ArcWalkFn callback, void* context);
void ForEachInArcThroughBlocks(Node* node, ArcWalkFn callback, void* context);
// True when the walk of ForEachArcThroughAttachPoint meets an arc (it stops at the first link with one).
bool AttachPointHasArcs(AttachLink* link);
// An output link of the node on a commodity that is not reserved has arcs (through blocks).
bool NodeHasOutArcs(Node* node);
// The map from a link inside a block to the block's BALink standing for it, present while the
// matrix generation runs; the outward walks use it when it exists.
void BuildBlockAttachMap();
void FreeBlockAttachMap();
bool HasBlockAttachMap();
// The node's outgoing (incoming) arcs, preceded by the arcs that reach the node through the borders
// of its enclosing blocks (innermost block first), wherever the arc's other end lies.
std::vector<Arc*> CollectNodeArcs(Node* node, bool incoming);

// The block level steps above the node (the node itself for a level below 1). When the nesting is
// shallower than level - 1, level is lowered to the depth reached and that block (or the node) is
// returned.
Node* GetEnclosingBlockAtLevel(Node* node, int32_t& level);
// Opens every block around the node, outermost first; true when one was opened.
bool ExpandEnclosingBlocks(Node* node);
// Opens every block enclosing node, outermost first, then node itself when it is a Block; true
// when anything opened.
bool SelectBlockContentsInDisplay(Node* node);

// Graph arc list upkeep without touching the node lists.
void RemoveArcFromGraph(Graph* graph, Arc* arc);
void PushArcToGraph(Graph* graph, Arc* arc);
void AppendArcToGraph(Graph* graph, Arc* arc);
