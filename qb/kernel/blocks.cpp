// The block tree: finding entries, entering blocks, removing sets and the containment queries.
#include "kernel/blocks.h"

#include <cstring>
#include <vector>

#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"

namespace {


// Takes an entry out of its parent's child list and leaves its own children attached, so a whole
// subtree can be moved with UnlinkChild followed by PushChild. An entry without a parent, such as
// the root entry, is left as it is.
void UnlinkChild(BlockTree* entry) {
    BlockTree* parent = entry->parent;
    if (!parent) return;
    // Walks the slots that hold the links rather than the entries, so the first child and a later
    // one are unlinked by the same assignment.
    BlockTree** p = &parent->firstChild;
    while (*p && *p != entry) p = &(*p)->nextSibling;
    if (*p) *p = entry->nextSibling;
    entry->nextSibling = nullptr;
    entry->parent = nullptr;
}

// Puts the entry at the head of the parent's children. Its old sibling link is overwritten, so an
// entry still in another list must go through UnlinkChild first.
void PushChild(BlockTree* parent, BlockTree* entry) {
    entry->parent = parent;
    entry->nextSibling = parent->firstChild;
    parent->firstChild = entry;
}

// Asks the children before the entry's own set, so the deepest match wins, and a child is searched
// even when the set of the entry above it lacks the object. The structural flag skips closed
// children only: the entry passed in is tested whatever its kind.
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

void HideSetBrowser(int hide) {
    if (TreeHooks().hideSetBrowser) TreeHooks().hideSetBrowser(hide);
}

bool FilterApplied() { return TreeHooks().commodityFilterApplied && TreeHooks().commodityFilterApplied(); }

// Strictly above: an entry is not above itself, and nothing is above a null entry.
bool IsAbove(BlockTree* candidate, BlockTree* entry) {
    for (BlockTree* up = entry ? entry->parent : nullptr; up; up = up->parent)
        if (up == candidate) return true;
    return false;
}

// Closing an entry: its set blocked into a block named after it, at the mean position of its nodes,
// in the graph that holds its first member node. A set that cannot be closed stays open.
void CloseEntry(BlockTree* entry) {
    Set* set = entry ? entry->set : nullptr;
    // Only an opened set can be closed. Entries without a set and those already closed drop out
    // here, which lets the callers pass an entry without checking it.
    if (!set || set->kind != StructuralSet) return;
    // The callback captures nothing, so its result travels through this context. The graph is
    // taken once, from the first node that has no containing block; without such a node nothing is
    // blocked.
    struct First { Graph* graph = nullptr; } first;
    ForEachSetMember(nullptr, set, [](void* p, void* o) {
        auto* f = static_cast<First*>(p);
        if (!f->graph && ObjIsA(Hdr(o), ClassNode) && !reinterpret_cast<Node*>(o)->containingBlock)
            f->graph = GraphOfNode(static_cast<Node*>(o));
        return 0;
    }, &first);
    if (first.graph) GdBlockNodes(CurrentDisplay(), first.graph, set->name, set, 1);
}

// Closes the subtree from the bottom up, as an outer block has to take in the inner blocks and not
// their nodes. A closed entry ends the descent together with everything below it.
void ReblockEntry(BlockTree* entry) {
    if (!entry || (entry->set && entry->set->kind == BlockSet)) return;
    // Closing a child changes no sibling link, but the next sibling is read first all the same.
    for (BlockTree* c = entry->firstChild; c;) {
        BlockTree* next = c->nextSibling;
        ReblockEntry(c);
        c = next;
    }
    CloseEntry(entry);
}

// Does not test the entry itself: callers pass a non-null entry whose set is not already closed.
void ReblockChildrenAndClose(BlockTree* entry) {
    for (BlockTree* c = entry->firstChild; c;) {
        BlockTree* next = c->nextSibling;
        ReblockEntry(c);
        c = next;
    }
    CloseEntry(entry);
}

// Where a new block's entry goes: below the opened block set that holds the block (a copy made
// inside an opened block), else below the innermost one that held all of its nodes (a block made
// inside an opened block), so that the sets above hold the new block instead of its nodes and the
// re-blocking closes it with them; the root entry when no opened block set holds them.
BlockTree* NewEntryParent(Root* root, Block* block) {
    // A block that an opened set already holds decides the parent at once; its nodes are looked at
    // only when none does.
    if (BlockTree* e = FromRoot(root, Hdr(block), true)) return e;
    BlockTree* common = nullptr;
    bool first = true;
    for (Node* n = block->graph ? block->graph->firstNode : nullptr; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        BlockTree* e = FromRoot(root, Hdr(n), true);
        // The first node sets the starting entry, even a null one. With A above B and C, and nodes
        // in B and then C, common starts at B, is not above C and climbs to A. A node found in no
        // entry drives common up to null, which ends in the root entry.
        if (first) {
            common = e;
            first = false;
            continue;
        }
        // The nearest entry at or above both.
        while (common && e != common && !IsAbove(common, e)) common = common->parent;
    }
    return common ? common : root->blockTree;
}

void RefreshAfterReblock() {
    GDisplayWidget* display = CurrentDisplay();
    if (display && BlockHooks().afterReblock) BlockHooks().afterReblock(display);
}

}  // namespace

BlockTreeHooks& TreeHooks() {
    static BlockTreeHooks hooks;
    return hooks;
}

// False while no filter is applied or it has no block set, so a caller cannot tell these cases
// from a block outside the set. The const is cast away for the membership lookup.
bool IsKeptByCommodityFilter(const void* block) {
    if (!FilterApplied() || !TreeHooks().commodityFilterBlockSet) return false;
    Set* set = TreeHooks().commodityFilterBlockSet();
    return set != nullptr && SetContains(set, static_cast<LoadSave*>(const_cast<void*>(block)));
}

void ForgetCommodityFilterBlockSet() {
    if (TreeHooks().forgetCommodityFilterBlockSet) TreeHooks().forgetCommodityFilterBlockSet();
}

// Matches by pointer, the entry before its children. A null set would match the first entry that
// has no set, which is why FindSetEntry turns a null set away before it comes here.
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

void RemoveFromBlockTree(Set* set) { RemoveFromBlockTree(CurrentModelRoot(), set); }

// Removes one entry but keeps what is nested in it: the children move up to the parent. The root
// entry is never removed.
void RemoveFromBlockTree(Root* root, Set* set) {
    BlockTree* entry = FindSetEntry(root, set);
    if (!entry || entry == root->blockTree) return;
    BlockTree* parent = entry->parent;
    UnlinkChild(entry);
    while (BlockTree* c = entry->firstChild) {
        // The list head moves on before PushChild overwrites the child's sibling link. Each child
        // goes to the front, so children 1, 2, 3 end up as 3, 2, 1 ahead of the parent's other
        // children.
        entry->firstChild = c->nextSibling;
        PushChild(parent, c);
    }
    // The entry lets go of the set before its references are cleared and it is deleted; the set
    // itself is not deleted here.
    entry->set = nullptr;
    LSClearRefs(LSTable(), entry, 0);
    LSDeleteObj(LSTable(), entry, nullptr);
}

// Enters a block's set in the tree, or keeps the place of an entry it already has, and then swaps
// membership in all sets above: they gain the block and lose the nodes inside it. The block's own
// set is not changed, as both walks start at the parent.
void AddBlockToTree(Block* block) {
    Root* root = CurrentModelRoot();
    if (!root || !root->blockTree || !block || !block->blockSet) return;
    Set* s = block->blockSet;
    BlockTree* entry = FindSetEntry(root, s);
    if (!entry) {
        entry = reinterpret_cast<BlockTree*>(LSCreateObj(LSTable(), ClassBlockTree));
        entry->set = s;
        PushChild(NewEntryParent(root, block), entry);
    }
    for (BlockTree* up = entry->parent; up; up = up->parent)
        if (up->set) AddToSet(up->set, Hdr(block));
    if (!block->graph) return;
    for (Node* n = block->graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (Hdr(n)->classId == ClassBlock) {
            // A block nested in this one brings its entry along, so the tree follows the nesting
            // of the graphs.
            Set* inner = reinterpret_cast<Block*>(n)->blockSet;
            BlockTree* ie = inner ? FindSetEntry(root, inner) : nullptr;
            if (ie && ie != entry) {
                UnlinkChild(ie);
                PushChild(entry, ie);
            }
        }
        for (BlockTree* up = entry->parent; up; up = up->parent)
            if (up->set) RemoveFromSet(up->set, Hdr(n));
    }
}

BlockTree* FindInnermostStructuralEntry(BlockTree* entry, LoadSave* object) { return Innermost(entry, object, true); }
BlockTree* FindInnermostEntry(BlockTree* entry, LoadSave* object) { return Innermost(entry, object, false); }
BlockTree* FindInnermostStructuralEntryFromRoot(Root* root, LoadSave* object) { return FromRoot(root, object, true); }
BlockTree* FindInnermostEntryFromRoot(Root* root, LoadSave* object) { return FromRoot(root, object, false); }

// Children are asked first, so a nested block wins over the one around it. The key may be any part
// of the name, with case respected: "Mix" finds "Mix 2". An empty key matches the first named
// block reached.
BlockTree* FindEntryByBlockName(BlockTree* entry, const char* key) {
    if (!entry || !key) return nullptr;
    for (BlockTree* c = entry->firstChild; c; c = c->nextSibling)
        if (BlockTree* r = FindEntryByBlockName(c, key)) return r;
    Block* b = entry->set ? entry->set->block : nullptr;
    if (b && b->base.name && std::strstr(b->base.name, key)) return entry;
    return nullptr;
}

// Gives the object the same opened sets as the model object: the innermost one that holds the
// model and those above it. Nothing happens when no entry holds the model.
void AddToContainingTreeSets(LoadSave* object, LoadSave* model) {
    Root* root = CurrentModelRoot();
    for (BlockTree* e = FromRoot(root, model, true); e; e = e->parent)
        if (e->set) AddToSet(e->set, object);
}

void UpdateBlockTreeForSet(Set* set) {
    Root* root = CurrentModelRoot();
    if (!root || !set || set->kind != StructuralSet || !set->block) return;
    BlockTree* entry = FindSetEntry(root, set);
    if (!entry) return;
    // Purging comes before the emptiness test, so that deleted members do not keep a set in the
    // tree.
    PurgeDeletedMembers(set);
    if (IsSetEmpty(root, set)) {
        RemoveFromBlockTree(set);
        return;
    }
    HideSetBrowser(1);
    // The structural sets with a block record that must give up this set's members. Sets above the
    // entry are left out, since they gain the members; sets below it, or without an entry, are
    // included.
    std::vector<Set*> others;
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(reinterpret_cast<Link*>(s)->next)) {
        if (s == set || s->kind != StructuralSet || !s->block) continue;
        BlockTree* e = FindSetEntry(root, s);
        if (!e || !IsAbove(e, entry)) others.push_back(s);
    }
    // The members are copied out first, so the walk is over before entries move and sets change.
    std::vector<LoadSave*> members;
    ForEachSetMember(root->topGraph, set, [](void* p, void* o) {
        static_cast<std::vector<LoadSave*>*>(p)->push_back(Hdr(o));
        return 0;
    }, &members);
    // Arcs leave the set only at the very end: until then they take part in the loop like other
    // members, so they too leave the other sets and join those above.
    std::vector<LoadSave*> arcs;
    for (LoadSave* m : members) {
        if (ObjIsA(m, ClassArc)) arcs.push_back(m);
        if (m->classId == ClassBlock) {
            Set* own = reinterpret_cast<Block*>(m)->blockSet;
            BlockTree* be = own ? FindSetEntry(root, own) : nullptr;
            // Never below itself: an entry moved under its own descendant would leave the tree.
            if (be && be != entry && !IsAbove(be, entry)) {
                UnlinkChild(be);
                PushChild(entry, be);
            }
        }
        for (Set* o : others) RemoveFromSet(o, m);
        for (BlockTree* up = entry->parent; up; up = up->parent)
            if (up->set) AddToSet(up->set, m);
    }
    // A closed block that is no longer a member takes its entry up to this entry's parent: left
    // below, it would be out of reach of the re-blocking, which does not look below closed blocks,
    // once this set is closed again without it.
    for (BlockTree* c = entry->firstChild; c;) {
        // Read before the move, because PushChild links the child into another list.
        BlockTree* next = c->nextSibling;
        Set* child = c->set;
        if (child && child->kind == BlockSet && child->block && !FindSetElement(set, Hdr(child->block))) {
            BlockTree* parent = entry->parent ? entry->parent : root->blockTree;
            UnlinkChild(c);
            PushChild(parent, c);
        }
        c = next;
    }
    HideSetBrowser(0);
    for (LoadSave* a : arcs) RemoveFromSet(set, a);
}

void ReblockSet(Set* set) {
    Root* root = CurrentModelRoot();
    BlockTree* entry = FindSetEntry(root, set);
    HideSetBrowser(1);
    if (!entry || !entry->set || entry->set->kind == BlockSet) return;
    ReblockChildrenAndClose(entry);
}

void ReblockSetContents(Set* set) {
    BlockTree* entry = FindSetEntry(CurrentModelRoot(), set);
    if (!entry || !entry->set || entry->set->kind == BlockSet) return;
    for (BlockTree* c = entry->firstChild; c;) {
        BlockTree* next = c->nextSibling;
        ReblockEntry(c);
        c = next;
    }
}

// Closes the innermost opened set that holds the object, with the opened blocks below it, and
// refreshes the display.
void ReblockContainingSet(LoadSave* object) {
    Root* root = CurrentModelRoot();
    BlockTree* entry = FromRoot(root, object, true);
    HideSetBrowser(1);
    if (!entry) return;
    if (!entry->set || entry->set->kind != BlockSet) ReblockChildrenAndClose(entry);
    // Kind and block are read again after the closing: a set that could not be closed is still
    // structural and is not handed to the filter.
    if (FilterApplied() && TreeHooks().addToCommodityFilterBlockSet && entry->set && entry->set->block &&
        entry->set->kind == BlockSet)
        TreeHooks().addToCommodityFilterBlockSet(entry->set->block);
    RefreshAfterReblock();
}

void ReblockMemberSets(Set* set) {
    Root* root = CurrentModelRoot();
    if (!root || !set) return;
    HideSetBrowser(1);
    PurgeDeletedMembers(set);
    // The member sets are collected before any is closed, as closing works on sets while the walk
    // would still be running.
    std::vector<Set*> sets;
    ForEachSetMember(root->topGraph, set, [](void* p, void* o) {
        if (Hdr(o)->classId == ClassSet) static_cast<std::vector<Set*>*>(p)->push_back(static_cast<Set*>(o));
        return 0;
    }, &sets);
    for (Set* s : sets) {
        BlockTree* e = FindSetEntry(root, s);
        // The kind is read when the set's turn comes. If A is above B and both are members,
        // closing A closes B first, and B is then passed over.
        if (!e || s->kind == BlockSet) continue;
        HideSetBrowser(1);
        ReblockChildrenAndClose(e);
    }
}

void ReblockAll() {
    Root* root = CurrentModelRoot();
    if (!root || !root->blockTree) return;
    GDisplayWidget* display = CurrentDisplay();
    const bool filter = display && FilterApplied();
    // The outermost blocks with something visible in them, noted before the closing so that they
    // can join the filter's block set and stay shown afterwards.
    std::vector<BlockTree*> remembered;
    if (filter) {
        Graph* g = BlockHooks().displayedGraph ? BlockHooks().displayedGraph(display) : nullptr;
        if (!g) g = root->topGraph;
        for (Node* n = g->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
            if (!(n->base.flags & ObjFlagVisible)) continue;
            BlockTree* e = FromRoot(root, Hdr(n), true);
            while (e && e->parent && e->parent != root->blockTree) e = e->parent;
            // A node held by no entry, or by the root entry alone, has no block to remember. With
            // A below the root and B below A, a visible node in B remembers A, and a second one
            // adds nothing.
            if (!e || e == root->blockTree) continue;
            bool seen = false;
            for (BlockTree* r : remembered) seen = seen || r == e;
            if (!seen) remembered.push_back(e);
        }
    }
    HideSetBrowser(1);
    BlockTree* top = root->blockTree;
    if (!top->set || top->set->kind != BlockSet) ReblockChildrenAndClose(top);
    // The blocks are remembered by entry: closing made new block nodes for them.
    if (filter && TreeHooks().addToCommodityFilterBlockSet)
        for (BlockTree* e : remembered)
            if (e->set && e->set->kind == BlockSet && e->set->block) TreeHooks().addToCommodityFilterBlockSet(e->set->block);
    RefreshAfterReblock();
}
