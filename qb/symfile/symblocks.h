// Block records of the command file: "blockset" closes a structural set into a block, "unblockset"
// opens a block set's block, "unblocksets" opens whole trees of blocks after saving the view and
// selection, "reblocksets" restores them (which closes the blocks again).
#pragma once

struct BlockTree;
class GDisplayWidget;
struct Root;

// Closes the structural set into a block placed at its nodes' mean (placeAtMean) or the origin.
// False only when no block could be made ("Cannot create block from set %1.").
bool BlockSetByName(Root* model, const char* setName, bool placeAtMean);
// Opens the block set's block with every block around it, outermost first. Always true.
bool UnblockSetByName(Root* model, const char* setName, GDisplayWidget* display);
// Opens the block sets of a tree entry's subtree, children first; false for a null entry.
bool UnblockBlockSubtree(Root* model, BlockTree* entry);

// A file gives the members of a closed block the positions of the open model and the block its own
// position after its "blockset" line; in memory members are relative to their block. The load
// prologue forgets the blocks of the previous load; the epilogue makes the members of the blocks the
// file closed relative to them, so a load followed by a save gives the file back. A record that opens
// one of those blocks before the end has the members of its outermost block made relative first
// (the hook InstallLoadedBlockHook gives GdUnblock at start-up), so that the block opens as one closed
// by an earlier load does.
void ForgetBlocksClosedByLoad();
void MakeLoadedBlockMembersRelative(Root* model);
void InstallLoadedBlockHook();

// Handlers: "blockset" and "unblockset" (table b, one word), "unblocksets" and "reblocksets"
// (word lists, keyword first; also the script commands of the same names).
bool SymBlockSet(Root* root, char** args);
bool SymUnblockSet(Root* root, char** args);
bool SymUnblockSets(Root* root, int wordCount, char** words);
bool SymReblockSets(Root* root, int wordCount, char** words);

// The bodies of the script commands "unblocksets" and "reblocksets".
void RegisterBlockScriptCommands();
