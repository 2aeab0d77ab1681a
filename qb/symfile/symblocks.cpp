// "blockset", "unblockset", "unblocksets" and "reblocksets": closing and opening blocks by their set
// names from command files and the console, without drawing.
#include "symfile/symblocks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/views.h"
#include "symfile/filekind.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"

namespace {

// The display reference is cleared while a block operation of a command file runs, so that nothing
// draws; it comes back however the operation ends.
class DisplayDetached {
public:
    DisplayDetached() : saved_(BlockHooks().currentDisplay) { BlockHooks().currentDisplay = nullptr; }
    ~DisplayDetached() { BlockHooks().currentDisplay = saved_; }
    DisplayDetached(const DisplayDetached&) = delete;
    DisplayDetached& operator=(const DisplayDetached&) = delete;

private:
    GDisplayWidget* (*saved_)();
    ViewDisplayDetached views_;
};

// The block sets closed by "blockset" records of the model file being loaded whose members still
// hold the file's positions, by serial number: a record may delete, reopen or rename a block, so
// neither a pointer nor a name is kept.
std::vector<uint64_t>& ClosedByLoad() {
    static std::vector<uint64_t> serials;
    return serials;
}

using BlockSerials = std::unordered_set<uint64_t>;

constexpr int64_t kPositionLimit = 2147482647;

int32_t ClampPosition(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kPositionLimit, kPositionLimit)); }

uint64_t SerialOf(const Set* set) { return set->base.base.base.serial; }

// A block of the list, still closed: its members are not yet relative to it.
bool IsLoadedBlock(const BlockSerials& loaded, Node* node) {
    if (node == nullptr || node->base.base.base.classId != ClassBlock) return false;
    auto* block = reinterpret_cast<Block*>(node);
    const Set* set = block->blockSet;
    return set != nullptr && set->kind == BlockSet && set->block == block && loaded.count(SerialOf(set)) != 0;
}

// The node's position in the open model. The file gives the members of a block it closes their open
// positions, and a block closed inside such a block its position relative to that block, as the
// writer gives it; everything else is relative to its block.
void OpenPosition(const BlockSerials& loaded, Node* node, int64_t* x, int64_t* y) {
    *x = node->x;
    *y = node->y;
    for (Block* outer = GetEnclosingBlock(node); outer != nullptr; outer = GetEnclosingBlock(node)) {
        if (IsLoadedBlock(loaded, &outer->base) && !IsLoadedBlock(loaded, node)) return;
        *x += outer->base.x;
        *y += outer->base.y;
        node = &outer->base;
    }
}

// Makes the members of the block, at origin in the open model, relative to it (opening adds its
// position back), and those of the loaded blocks inside it, whose own positions are relative to it
// already. The blocks done leave `loaded`.
void MakeMembersRelative(BlockSerials& loaded, Block* block, int64_t originX, int64_t originY) {
    if (block->graph != nullptr)
        for (Node* member = block->graph->firstNode; member != nullptr;
             member = reinterpret_cast<Node*>(member->base.base.next)) {
            if (IsLoadedBlock(loaded, member)) {
                MakeMembersRelative(loaded, reinterpret_cast<Block*>(member), originX + member->x, originY + member->y);
                continue;
            }
            member->x = ClampPosition(int64_t(member->x) - originX);
            member->y = ClampPosition(int64_t(member->y) - originY);
        }
    loaded.erase(SerialOf(block->blockSet));
}

// The loaded blocks among the nodes of the graph and inside its blocks.
void CollectLoadedBlocks(const BlockSerials& loaded, Graph* graph, std::vector<Block*>* blocks) {
    for (Node* node = graph != nullptr ? graph->firstNode : nullptr; node != nullptr;
         node = reinterpret_cast<Node*>(node->base.base.next)) {
        if (node->base.base.base.classId != ClassBlock) continue;
        if (IsLoadedBlock(loaded, node)) blocks->push_back(reinterpret_cast<Block*>(node));
        CollectLoadedBlocks(loaded, reinterpret_cast<Block*>(node)->graph, blocks);
    }
}

// Makes the members of the loaded blocks relative to them (each found in `blocks` with every loaded
// block around it); the blocks done leave the list.
void SettleLoadedBlocks(BlockSerials& loaded, const std::vector<Block*>& blocks) {
    // Where each outermost one is, before any member moves; the ones inside are done with them.
    std::vector<std::pair<Block*, std::pair<int64_t, int64_t>>> outermost;
    for (Block* block : blocks) {
        Block* outer = GetEnclosingBlock(&block->base);
        if (outer != nullptr && IsLoadedBlock(loaded, &outer->base)) continue;
        int64_t x = 0, y = 0;
        OpenPosition(loaded, &block->base, &x, &y);
        outermost.push_back({block, {x, y}});
    }
    for (const auto& [block, origin] : outermost) MakeMembersRelative(loaded, block, origin.first, origin.second);
    std::vector<uint64_t>& list = ClosedByLoad();
    list.erase(std::remove_if(list.begin(), list.end(), [&](uint64_t serial) { return loaded.count(serial) == 0; }),
               list.end());
}

// Whether the file being read gives block members their open positions: a model file does, an
// import (a saved selection, a settings file) gives them relative to their blocks already.
bool ReadingModelFile() {
    const int kind = GetFileKind();
    return kind == kFileKindModel || kind == kFileKindReport || kind == kFileKindSymGz || kind == kFileKindSymgz;
}

// Before a block opens during a model load: the loaded blocks of the outermost block around it (or
// of the block itself) are made relative first, so that opening adds their positions to relative
// positions only.
void SettleBeforeOpening(Block* block) {
    if (ClosedByLoad().empty() || !ReadingModelFile()) return;
    BlockSerials loaded(ClosedByLoad().begin(), ClosedByLoad().end());
    Block* top = GetOutermostBlock(&block->base);
    if (top == nullptr) top = block;
    std::vector<Block*> blocks;
    if (IsLoadedBlock(loaded, &top->base)) blocks.push_back(top);
    CollectLoadedBlocks(loaded, top->graph, &blocks);
    if (!blocks.empty()) SettleLoadedBlocks(loaded, blocks);
}

}  // namespace

void ForgetBlocksClosedByLoad() { ClosedByLoad().clear(); }

void MakeLoadedBlockMembersRelative(Root* model) {
    if (model != nullptr && !ClosedByLoad().empty()) {
        BlockSerials loaded(ClosedByLoad().begin(), ClosedByLoad().end());
        std::vector<Block*> blocks;
        CollectLoadedBlocks(loaded, model->topGraph, &blocks);
        SettleLoadedBlocks(loaded, blocks);
    }
    ClosedByLoad().clear();
}

void InstallLoadedBlockHook() { SetBlockOpeningHook(SettleBeforeOpening); }

bool BlockSetByName(Root* model, const char* setName, bool placeAtMean) {
    SymClearLastObjectCaches();
    if (FindSetByName(model, setName, BlockSet) != nullptr) {
        SymLineMessageF(false, "Set %s is already blocked.", setName);
        return true;
    }
    Set* set = FindSetByName(model, setName, StructuralSet);
    if (set == nullptr) {
        SymLineMessageF(false, "Cannot create block: structural set %s not found.", setName);
        return true;
    }
    // Blocks opened inside this one close first, so that it closes around them.
    ReblockSetContents(set);
    Block* block = GdBlockNodes(nullptr, model->topGraph, set->name, set, placeAtMean ? 1 : 0);
    if (block == nullptr) {
        SymLineMessageF(false, "Cannot create block from set %s.", setName);
        return false;
    }
    InsertNodeIndex(&block->base);
    return true;
}

bool UnblockSetByName(Root* model, const char* setName, GDisplayWidget* display) {
    SymClearLastObjectCaches();
    if (FindSetByName(model, setName, StructuralSet) != nullptr) {
        SymLineMessageF(false, "Set %s is already unblocked.", setName);
        return true;
    }
    Set* set = FindSetByName(model, setName, BlockSet);
    if (set == nullptr || set->block == nullptr) {
        SymLineMessageF(false, "Cannot unblock: block %s not found.", setName);
        return true;
    }
    // Outside in: each pass opens the outermost block still around the set's block.
    while (set->kind == BlockSet && set->block != nullptr) {
        Block* outer = GetOutermostBlock(&set->block->base);
        Block* target = outer != nullptr ? outer : set->block;
        const std::string name = target->base.name != nullptr ? target->base.name : "";
        if (GdUnblock(display, target) == nullptr) {
            SymLineMessageF(false, "Cannot unblock block %s.", name.c_str());
            RebuildNodeIndex(model);
            return true;
        }
        if (outer == nullptr) break;
    }
    RebuildNodeIndex(model);
    return true;
}

bool UnblockBlockSubtree(Root* model, BlockTree* entry) {
    if (entry == nullptr) return false;
    for (BlockTree* child = entry->firstChild; child != nullptr; child = child->nextSibling)
        if (child->set != nullptr && child->set->kind == BlockSet) UnblockBlockSubtree(model, child);
    if (entry->set != nullptr && entry->set->name != nullptr) {
        const std::string name = entry->set->name;
        UnblockSetByName(model, name.c_str(), nullptr);
    }
    return true;
}

bool SymBlockSet(Root* root, char** args) {
    DisplayDetached detached;
    const bool closedBefore = FindSetByName(root, args[0], BlockSet) != nullptr;
    const bool made = BlockSetByName(root, args[0], false);
    if (!closedBefore)
        if (Set* set = FindSetByName(root, args[0], BlockSet); set != nullptr) ClosedByLoad().push_back(SerialOf(set));
    return made;
}

bool SymUnblockSet(Root* root, char** args) {
    DisplayDetached detached;
    return UnblockSetByName(root, args[0], nullptr);
}

bool SymUnblockSets(Root* root, int wordCount, char** words) {
    if (root == nullptr) return true;
    DisplayDetached detached;
    SaveViewAndSelection(root);
    for (int i = 1; i < wordCount; ++i) {
        Set* set = FindSetByName(root, words[i], BlockSet);
        if (set == nullptr || set->block == nullptr) continue;
        Block* outer = GetOutermostBlock(&set->block->base);
        Set* outerSet = outer != nullptr ? FindSetByName(root, outer->base.name, BlockSet) : set;
        if (outerSet == nullptr || root->blockTree == nullptr) continue;
        BlockTree* entry = FindBlockTreeNode(root->blockTree, outerSet);
        if (entry == nullptr) continue;
        LogPrintf("Unblock %s", words[i]);
        const std::string outerName = outerSet->name;
        for (BlockTree* child = entry->firstChild; child != nullptr; child = child->nextSibling)
            if (child->set != nullptr && child->set->kind == BlockSet) UnblockBlockSubtree(root, child);
        UnblockSetByName(root, outerName.c_str(), nullptr);
    }
    return true;
}

bool SymReblockSets(Root* root, int, char**) {
    if (root == nullptr) return true;
    DisplayDetached detached;
    RestoreViewAndSelection(root);
    RebuildNodeIndex(root);
    return true;
}

namespace {

int ExecUnblockSets(int argc, char** argv) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) {
        ConsoleSay("%s: no model is loaded; no block is opened.\n", argv[0]);
        return CommandFailure();
    }
    // A name that is neither a closed block nor one already open opens nothing: the console is told,
    // and the command fails once the other names are opened. Looked at before any opening, as a
    // block opened with an outer one is no longer a block set when its own turn comes.
    bool allFound = true;
    for (int i = 1; i < argc; ++i) {
        Set* set = FindSetByName(root, argv[i], BlockSet);
        if ((set == nullptr || set->block == nullptr) && FindSetByName(root, argv[i], StructuralSet) == nullptr) {
            ConsoleSay("%s: Cannot unblock: block %s not found.\n", argv[0], argv[i]);
            allFound = false;
        }
    }
    SymUnblockSets(root, argc, argv);
    return allFound ? 1 : CommandFailure();
}

int ExecReblockSets(int argc, char** argv) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) {
        ConsoleSay("%s: no model is loaded; no block is closed.\n", argv[0]);
        return CommandFailure();
    }
    // Without an "unblocksets" before it there is no view to close blocks by: the selection and
    // marks are still cleared, but the command closed nothing and says so.
    const bool nothingToClose = !HasBlockContext(root);
    SymReblockSets(root, argc, argv);
    if (nothingToClose) {
        ConsoleSay("%s: no blocks were opened by \"unblocksets\"; no block is closed.\n", argv[0]);
        return CommandFailure();
    }
    return 1;
}

}  // namespace

void RegisterBlockScriptCommands() {
    SetScriptCommandBody(script::kUnblockSets, ExecUnblockSets);
    SetScriptCommandBody(script::kReblockSets, ExecReblockSets);
}
