// Node type transform: a node turned into another node type keeps what the two classes have in
// common (fields by tag, per-period data, attach points, arcs, set memberships) and a fixed table
// matches differently named bucket fields of related node types.
#pragma once

#include <cstdint>

#include "kernel/fields.h"
#include "kernel/records.h"

// The new node, or null when the change is refused (same class; a Controller with more than two
// attach points to become a ControllerSingle; the graph services it needs are not registered).
Node* ChangeNodeType(Node* node, int32_t classId);
// Every field of source into the field of target with the same tag, then the correspondence table.
void CopyFields(LoadSave* target, LoadSave* source);
// One value by the source field's type.
void CopyField(void* targetField, const void* sourceField, const FieldDesc* sourceDescriptor, LoadSave* targetObject);

// Graph service of the deletion issue the transform calls through a registered function; the old
// node is deleted through AttachHooks().deleteNode (DeleteNode), registered by the same issue.
struct TransformServiceHooks {
    // AddNodeToGraph: puts the node at the head of the graph's node list.
    void (*addNodeToGraph)(Graph* graph, Node* node) = nullptr;
};
TransformServiceHooks& TransformHooks();
