// Deletion of nodes and arcs (change notification order, block contents, tombstones) and the
// field-table copy of an object's stored values.
#include "kernel/delete.h"
#include "kernel/kernelutil_int.h"
#include "kernel/subgraph.h"
#include "kernel/matchrecords.h"
#include "kernel/queries.h"

#include <cstring>

#include "kernel/modelprofile.h"
#include "kernel/arcs.h"
#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/fields.h"
#include "kernel/ls_int.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/sets.h"
#include "kernel/modelroot.h"

namespace {

// Takes nodes and arcs out of their graph, tells the listeners, and frees the records. DeleteNode
// works from the outside in: its arcs go through DeleteArc, a block's inner nodes through
// DeleteNode itself, then the attach links, and the node last. Both deletions send change 4 while
// the object is still in its list and change 8 once it is out, and both hand KeepSetMembers to
// LSDeleteObj to decide whether the record stays. The copy half walks the source's field table and
// gives the target strings of its own.
char* DeleteAt(void* o, int32_t pos) { return static_cast<char*>(o) + pos; }

// The clear comes before the set, so a bit named in both masks ends up set; AddNodeToGraph passes
// ObjFlagSelected in both for the current bucket. The current bucket gets its own masks after the
// list has been done.
void SetBucketFlags(Bucket* first, Bucket* current, uint32_t clearAll, uint32_t setAll, uint32_t clearCur,
                    uint32_t setCur) {
    for (Bucket* b = first; b; b = reinterpret_cast<Bucket*>(Lk(b)->next))
        El(b)->flags = (El(b)->flags & ~clearAll) | setAll;
    if (current) El(current)->flags = (El(current)->flags & ~clearCur) | setCur;
}

}  // namespace

// Returns 1 to keep the record, 0 to let it go. Only a positive count is negated, so a second call
// does not turn it back: 3 becomes -3 and stays -3, with 1 returned both times.
int KeepSetMembers(LoadSave* object) {
    if (!ObjDerivesFrom(object, ClassElement) || El(object)->setCount == 0) return 0;
    if (El(object)->setCount > 0) El(object)->setCount = -El(object)->setCount;
    return 1;
}

// The source's class picks the table, and its positions are applied to both records, so the target
// must have the source's layout. newName matters for one row only, the string with tag 1.
void CopyObjFields(LoadSave* target, LoadSave* source, bool newName) {
    if (!target || !source) return;
    const FieldTable& table = ClassFieldTable(source->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        // A row with a negative position has no bytes in the record that could be copied.
        if (f.position < 0) continue;
        switch (f.type) {
        // The Ignore types are copied like the plain bytes: a copied block keeps its "Open:" value.
        case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo: case FieldType::YesNoIgnore:
        case FieldType::OnOff: case FieldType::OnOffIgnore:
            *DeleteAt(target, f.position) = *DeleteAt(source, f.position);
            break;
        case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
            std::memcpy(DeleteAt(target, f.position), DeleteAt(source, f.position), 4);
            break;
        case FieldType::Double: case FieldType::PosDouble:
            std::memcpy(DeleteAt(target, f.position), DeleteAt(source, f.position), 8);
            break;
        case FieldType::String: {
            auto* src = *reinterpret_cast<char**>(DeleteAt(source, f.position));
            if (!src) break;
            auto** dst = reinterpret_cast<char**>(DeleteAt(target, f.position));
            // The new string is made before the old one is freed, so the target does not hold a
            // freed pointer while the copy is built.
            char* fresh = newName && f.tag == 1 ? MakeUniqueName(src) : LSCopyString(src);
            // After a whole-record copy both records hold the same pointer; freeing it here would
            // take the string away from the source.
            if (*dst && *dst != src) LSGetAllocators().blockFree(*dst);
            *dst = fresh;
            break;
        }
        case FieldType::NestedString: {
            // Unlike a String row, a null source does not end the case: the target's old text is
            // replaced by the result of LSCopyString.
            auto* src = *reinterpret_cast<char**>(DeleteAt(source, f.position));
            auto** dst = reinterpret_cast<char**>(DeleteAt(target, f.position));
            char* fresh = LSCopyString(src);
            if (*dst && *dst != src) LSGetAllocators().blockFree(*dst);
            *dst = fresh;
            break;
        }
        default:
            break;
        }
    }
    // No two objects may share a string: strings still shared after a whole-record copy get their own.
    const LSClassDesc* desc = LSTable()[source->classId].desc;
    // This second pass goes by the class description instead of the field table, so it also
    // reaches string members that have no field row. A target string that is set and differs from
    // the source's pointer is left alone, which keeps the unique name given above.
    for (uint32_t m = 0; m < desc->memberCount; ++m) {
        const LSMemberDesc& d = desc->members[m];
        if (d.kind != LSKindString) continue;
        auto** dst = reinterpret_cast<char**>(DeleteAt(target, static_cast<int32_t>(d.position)));
        auto* src = *reinterpret_cast<char**>(DeleteAt(source, static_cast<int32_t>(d.position)));
        if (!*dst || *dst == src) *dst = LSCopyString(src);
    }
}

void CopyObjFieldsAll(LoadSave* target, LoadSave* source) { CopyObjFields(target, source, true); }

// The node goes to the head of the list and is counted in the model profile; DeleteNode takes the
// count back. The list helpers below do not count, so a node can be moved with them without
// disturbing the total.
void AddNodeToGraph(Graph* graph, Node* node) {
    El(node)->flags = (El(node)->flags & ~ObjFlagMarked) | ObjFlagChanged | ObjFlagSelected;
    SetBucketFlags(node->firstBucket, node->currentBucket, ObjFlagMarked, ObjFlagChanged | ObjFlagSelected,
                   ObjFlagMarked | ObjFlagSelected, ObjFlagChanged | ObjFlagSelected);
    PushNodeToGraph(graph, node);
    ModelProfileManager::instance()->updateNodeCount(reinterpret_cast<LoadSave*>(node)->classId, true);
}

void RemoveNodeFromGraph(Graph* graph, Node* node) {
    // A node without neighbours is in the list only when it is the graph's single node, hence the
    // test against firstNode. A node with neighbours is taken to be in this graph, so the caller
    // must pass the graph that holds it.
    if (!graph || !(Lk(node)->prev || Lk(node)->next || graph->firstNode == node)) return;
    LoadSave* prev = Lk(node)->prev;
    LoadSave* next = Lk(node)->next;
    if (prev) Lk(prev)->next = next; else graph->firstNode = reinterpret_cast<Node*>(next);
    if (next) Lk(next)->prev = prev; else graph->lastNode = reinterpret_cast<Node*>(prev);
    Lk(node)->prev = Lk(node)->next = nullptr;
}

// The old links are overwritten, not repaired, so the node must be out of any list beforehand.
void PushNodeToGraph(Graph* graph, Node* node) {
    Lk(node)->prev = nullptr;
    Lk(node)->next = reinterpret_cast<LoadSave*>(graph->firstNode);
    if (graph->firstNode) Lk(graph->firstNode)->prev = reinterpret_cast<LoadSave*>(node); else graph->lastNode = node;
    graph->firstNode = node;
    node->containingBlock = graph->block;
}

void AppendNodeToGraph(Graph* graph, Node* node) {
    Lk(node)->next = nullptr;
    Lk(node)->prev = reinterpret_cast<LoadSave*>(graph->lastNode);
    if (graph->lastNode) Lk(graph->lastNode)->next = reinterpret_cast<LoadSave*>(node); else graph->firstNode = node;
    graph->lastNode = node;
    node->containingBlock = graph->block;
}

void DeleteArc(Graph* graph, Arc* arc) {
    if (!arc) return;
    // The windows showing the arc close, and its report query records go with it.
    DeleteQueryOfObj(&arc->base.base.base);
    RemoveObjMatchRecord(nullptr, arc);
    RemoveObjLabelRecord(nullptr, arc);
    RemoveObjOutputRecord(nullptr, arc);
    NotifyObjChanged(arc, 4, nullptr);
    // Read before the unlinking, so that the arcDeleted hook can still be told which arc stood in
    // front; null for the first one.
    Arc* before = reinterpret_cast<Arc*>(Lk(arc)->prev);
    UnlinkArc(graph, arc);
    El(arc)->scratch = nullptr;
    arc->commodity = nullptr;  // commodities are indexed: the walk must not reach them
    if (BlockHooks().arcDeleted) BlockHooks().arcDeleted(arc, before);
    NotifyObjChanged(arc, 8, nullptr);
    LSDeleteObj(LSTable(), arc, KeepSetMembers);
}

void DeleteNode(Graph* graph, Node* node) {
    if (!node) return;
    // The association window drops the node's row (each inner node of a block comes here too).
    if (AssociationWindowHooks().removeRow) AssociationWindowHooks().removeRow(node);
    DeleteQueryOfObj(&node->base.base.base);  // each arc's queries close in DeleteArc
    while (node->inFirst) DeleteArc(graph, node->inFirst);
    while (node->outFirst) DeleteArc(graph, node->outFirst);
    NotifyObjChanged(node, 4, nullptr);
    if (reinterpret_cast<LoadSave*>(node)->classId == ClassBlock) {
        auto* block = reinterpret_cast<Block*>(node);
        Graph* inner = block->graph;
        // The head is taken anew on each turn because DeleteNode unlinks and may free it; stepping
        // through next would read a record that is gone.
        while (inner && inner->firstNode) {
            Node* n = inner->firstNode;
            // Cleared before the recursion, so the hooks and notifications of the inner deletion
            // see a node without an enclosing block.
            n->containingBlock = nullptr;
            DeleteNode(inner, n);
        }
        if (inner) {
            // The block drops its pointer first; otherwise the deletion of the block record at the
            // end could reach the graph a second time. The block set below is detached in the same
            // way.
            block->graph = nullptr;
            LSDeleteObj(LSTable(), inner, KeepSetMembers);
        }
        if (block->blockSet) {
            Set* s = block->blockSet;
            block->blockSet = nullptr;
            if (Root* root = CurrentModelRoot()) DeleteSet(root, s);
        }
    }
    // Each link goes as a link deletion takes it (its companions with it); the attach points stay.
    while (node->attachFirst) NodeAttachLinkDel(graph, node, node->attachFirst);
    // Taken after the arcs, contents and links are gone but before the node leaves the list, since
    // removal clears prev.
    Node* before = reinterpret_cast<Node*>(Lk(node)->prev);
    RemoveNodeFromGraph(graph, node);
    El(node)->scratch = nullptr;
    // The association record leaves the index and the table before the walk could free it in place.
    if (node->mapping) RemoveNodeMapping(CurrentModelRoot(), node->mapping);
    RemoveObjMatchRecord(nullptr, node);
    RemoveObjLabelRecord(nullptr, node);
    RemoveObjOutputRecord(nullptr, node);
    RemoveRecordExtensions(nullptr, node);  // the data editor's extension texts of the node
    node->containingBlock = nullptr;
    NotifyObjChanged(node, 8, nullptr);
    if (BlockHooks().nodeDeleted) BlockHooks().nodeDeleted(node, before);
    ModelProfileManager::instance()->updateNodeCount(reinterpret_cast<LoadSave*>(node)->classId, false);
    LSDeleteObj(LSTable(), node, KeepSetMembers);
}
