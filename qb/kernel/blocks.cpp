// The block tree: finding entries, entering blocks, removing sets and the containment queries.
#include "kernel/blocks.h"

#include <cstring>

#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"

namespace {

LoadSave* H(void* o) { return static_cast<LoadSave*>(o); }

void UnlinkChild(BlockTree* entry) {
    BlockTree* parent = entry->parent;
    if (!parent) return;
    BlockTree** p = &parent->firstChild;
    while (*p && *p != entry) p = &(*p)->nextSibling;
    if (*p) *p = entry->nextSibling;
    entry->nextSibling = nullptr;
    entry->parent = nullptr;
}

void PushChild(BlockTree* parent, BlockTree* entry) {
    entry->parent = parent;
    entry->nextSibling = parent->firstChild;
    parent->firstChild = entry;
}

BlockTree* Innermost(BlockTree* entry, LoadSave* object, bool structural) {
    if (!entry) return nullptr;
    for (BlockTree* c = entry->firstChild; c; c = c->nextSibling) {
        if (structural && c->set && c->set->kind == BlockSet) continue;
        if (BlockTree* r = Innermost(c, object, structural)) return r;
    }
    if (entry->set && SetContains(entry->set, object)) return entry;
    return nullptr;
}

BlockTree* FromRoot(Root* root, LoadSave* object, bool structural) {
    if (!root || !root->blockTree) return nullptr;
    for (BlockTree* c = root->blockTree->firstChild; c; c = c->nextSibling) {
        if (structural && c->set && c->set->kind == BlockSet) continue;
        if (BlockTree* r = Innermost(c, object, structural)) return r;
    }
    BlockTree* top = root->blockTree;
    return top->set && SetContains(top->set, object) ? top : nullptr;
}

}  // namespace

BlockTree* FindBlockTreeNode(BlockTree* entry, Set* set) {
    if (!entry) return nullptr;
    if (entry->set == set) return entry;
    for (BlockTree* c = entry->firstChild; c; c = c->nextSibling)
        if (BlockTree* r = FindBlockTreeNode(c, set)) return r;
    return nullptr;
}

BlockTree* FindSetEntry(Root* root, Set* set) {
    if (!root || !root->blockTree || !set) return nullptr;
    return FindBlockTreeNode(root->blockTree, set);
}

void RemoveFromBlockTree(Set* set) {
    Root* root = CurrentModelRoot();
    BlockTree* entry = FindSetEntry(root, set);
    if (!entry || entry == root->blockTree) return;
    BlockTree* parent = entry->parent;
    UnlinkChild(entry);
    while (BlockTree* c = entry->firstChild) {
        entry->firstChild = c->nextSibling;
        PushChild(parent, c);
    }
    entry->set = nullptr;
    LSClearRefs(LSTable(), entry, 0);
    LSDeleteObj(LSTable(), entry, nullptr);
}

void AddBlockToTree(Block* block) {
    Root* root = CurrentModelRoot();
    if (!root || !root->blockTree || !block || !block->blockSet) return;
    Set* s = block->blockSet;
    BlockTree* entry = FindSetEntry(root, s);
    if (!entry) {
        entry = reinterpret_cast<BlockTree*>(LSCreateObj(LSTable(), ClassBlockTree));
        entry->set = s;
        PushChild(root->blockTree, entry);
    }
    for (BlockTree* up = entry->parent; up; up = up->parent)
        if (up->set) AddToSet(up->set, H(block));
    if (!block->graph) return;
    for (Node* n = block->graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (H(n)->classId == ClassBlock) {
            Set* inner = reinterpret_cast<Block*>(n)->blockSet;
            BlockTree* ie = inner ? FindSetEntry(root, inner) : nullptr;
            if (ie && ie != entry) {
                UnlinkChild(ie);
                PushChild(entry, ie);
            }
        }
        for (BlockTree* up = entry->parent; up; up = up->parent)
            if (up->set) RemoveFromSet(up->set, H(n));
    }
}

BlockTree* FindInnermostStructuralEntry(BlockTree* entry, LoadSave* object) { return Innermost(entry, object, true); }
BlockTree* FindInnermostEntry(BlockTree* entry, LoadSave* object) { return Innermost(entry, object, false); }
BlockTree* FindInnermostStructuralEntryFromRoot(Root* root, LoadSave* object) { return FromRoot(root, object, true); }
BlockTree* FindInnermostEntryFromRoot(Root* root, LoadSave* object) { return FromRoot(root, object, false); }

BlockTree* FindEntryByBlockName(BlockTree* entry, const char* key) {
    if (!entry || !key) return nullptr;
    for (BlockTree* c = entry->firstChild; c; c = c->nextSibling)
        if (BlockTree* r = FindEntryByBlockName(c, key)) return r;
    Block* b = entry->set ? entry->set->block : nullptr;
    if (b && b->base.name && std::strstr(b->base.name, key)) return entry;
    return nullptr;
}

void AddToContainingTreeSets(LoadSave* object, LoadSave* model) {
    Root* root = CurrentModelRoot();
    for (BlockTree* e = FromRoot(root, model, true); e; e = e->parent)
        if (e->set) AddToSet(e->set, object);
}
