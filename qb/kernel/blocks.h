// The block tree: the nesting of the model's block sets, whether each block is closed or open, and
// the queries on it (which entry, set or block contains an object) with its upkeep.
#pragma once

#include "kernel/records.h"

BlockTree* FindBlockTreeNode(BlockTree* entry, Set* set);
// The entry of a set anywhere in the current model's tree.
BlockTree* FindSetEntry(Root* root, Set* set);
void RemoveFromBlockTree(Set* set);
void RemoveFromBlockTree(Root* root, Set* set);
void AddBlockToTree(Block* block);
// Innermost entry below entry whose set contains the object; the structural search does not look
// into closed blocks (children whose set is a BlockSet).
BlockTree* FindInnermostStructuralEntry(BlockTree* entry, LoadSave* object);
BlockTree* FindInnermostEntry(BlockTree* entry, LoadSave* object);
// The same searches over the root entry's children, then the root entry's own set.
BlockTree* FindInnermostStructuralEntryFromRoot(Root* root, LoadSave* object);
BlockTree* FindInnermostEntryFromRoot(Root* root, LoadSave* object);
BlockTree* FindEntryByBlockName(BlockTree* entry, const char* key);
void AddToContainingTreeSets(LoadSave* object, LoadSave* model);

// Brings the tree and the other structural sets up to date after the members of a structural set
// that keeps a block record changed: an emptied set leaves the tree, blocks among its members move
// below its entry, members leave the other such sets and join the sets above.
void UpdateBlockTreeForSet(Set* set);
// Closing blocks again, inner blocks before the blocks containing them; a set already closed or
// without an entry is left alone.
void ReblockSet(Set* set);
// Closes the opened blocks below an opened set's entry, inner first, and leaves the set itself
// open: what a closing of the set by other means needs first, as the members of those blocks are
// the blocks' sets' own and not this set's.
void ReblockSetContents(Set* set);
void ReblockContainingSet(LoadSave* object);
void ReblockMemberSets(Set* set);
void ReblockAll();

// Services above the kernel the re-blocking uses; null entries are left out.
struct BlockTreeHooks {
    // HideSetBrowser(1) hides the set browser, HideSetBrowser(0) shows it again when it was visible.
    void (*hideSetBrowser)(int hide) = nullptr;
    // The model tree's commodity filter is applied (main window), and its block set.
    bool (*commodityFilterApplied)() = nullptr;
    void (*addToCommodityFilterBlockSet)(Block* block) = nullptr;
    // The filter's set of the blocks the filtered commodities pass through (null when none was
    // built), and the load's and the new model's way to delete and forget it.
    Set* (*commodityFilterBlockSet)() = nullptr;
    void (*forgetCommodityFilterBlockSet)() = nullptr;
};
// True while the model tree's commodity filter is on and block is in its set of blocks.
bool IsKeptByCommodityFilter(const void* block);
// The load and the new model drop the filter's set.
void ForgetCommodityFilterBlockSet();
BlockTreeHooks& TreeHooks();
