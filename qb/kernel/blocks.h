// The block tree: the nesting of the model's block sets, whether each block is closed or open, and
// the queries on it (which entry, set or block contains an object) with its upkeep.
#pragma once

#include "kernel/records.h"

BlockTree* FindBlockTreeNode(BlockTree* entry, Set* set);
// The entry of a set anywhere in the current model's tree.
BlockTree* FindSetEntry(Root* root, Set* set);
void RemoveFromBlockTree(Set* set);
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
