// Deletion of nodes and arcs with everything hanging on them, and field-by-field copies of objects.
#pragma once

#include "kernel/records.h"

// The keep rule of every deletion: an Element still held by sets stays as an emptied tombstone
// (count negated) until the last set drops it.
int KeepSetMembers(LoadSave* object);

void CopyObjFields(LoadSave* target, LoadSave* source, bool newName);
void CopyObjFieldsAll(LoadSave* target, LoadSave* source);

void AddNodeToGraph(Graph* graph, Node* node);
// Node list upkeep of a graph without flag changes; removing a node that is not in the list is a no-op.
// A node put into a graph takes the graph's block as its containing block, so that the enclosing
// block of every node is read off the node itself.
void RemoveNodeFromGraph(Graph* graph, Node* node);
void AppendNodeToGraph(Graph* graph, Node* node);
void PushNodeToGraph(Graph* graph, Node* node);
void DeleteArc(Graph* graph, Arc* arc);
void DeleteNode(Graph* graph, Node* node);
