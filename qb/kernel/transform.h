// Node type transform: a node turned into another node type keeps what the two classes have in
// common (fields by tag, per-period data, attach points, arcs, set memberships) and a fixed table
// matches differently named bucket fields of related node types.
#pragma once

#include <cstdint>

#include "kernel/fields.h"
#include "kernel/records.h"

// The new node, or null when the change is refused (same class; a Controller with more than two
// attach points to become a ControllerSingle; a node outside a graph, or a graph service below
// taken away).
Node* ChangeNodeType(Node* node, int32_t classId);
// Every field of source into the field of target with the same tag, then the correspondence table.
void CopyFields(LoadSave* target, LoadSave* source);
// One value by the source field's type.
void CopyField(void* targetField, const void* sourceField, const FieldDesc* sourceDescriptor, LoadSave* targetObject);

// The graph service the transform calls through a hook (preset to AddNodeToGraph; tests stand in
// for it); the old node is deleted through AttachHooks().deleteNode (DeleteNode).
struct TransformServiceHooks {
    // AddNodeToGraph: puts the node at the head of the graph's node list.
    void (*addNodeToGraph)(Graph* graph, Node* node) = nullptr;
};
TransformServiceHooks& TransformHooks();
