// Arcs and connections through blocks: linking arcs into graphs and node lists, the real ends of an
// arc across block borders, the arc between two nodes, and the enclosing-block queries.
#pragma once

#include "kernel/records.h"

void LinkInArc(Node* node, Arc* arc);
void LinkOutArc(Node* node, Arc* arc);
void UnlinkInArc(Node* node, Arc* arc);
void UnlinkOutArc(Node* node, Arc* arc);
void LinkArc(Graph* graph, Arc* arc);
void UnlinkArc(Graph* graph, Arc* arc);

Node* GetArcFromNode(Arc* arc);
Node* GetArcToNode(Arc* arc);
Arc* FindArc(Node* fromNode, Node* toNode, Commodity* commodity);
Arc* FindArcBetweenAttachPoints(AttachLink* fromLink, AttachLink* toLink);

Block* GetEnclosingBlock(Node* node);
Block* GetOutermostBlock(Node* node);
