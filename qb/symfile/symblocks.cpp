// "blockset", "unblockset", "unblocksets" and "reblocksets": closing and opening blocks by their set
// names from command files and the console, without drawing.
#include "symfile/symblocks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/views.h"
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

// The block sets closed by "blockset" records since the load began, by name: a record may delete or
// reopen a block, so no pointer is kept.
std::vector<std::string>& ClosedByLoad() {
    static std::vector<std::string> names;
    return names;
}

constexpr int64_t kPositionLimit = 2147482647;

int32_t ClampPosition(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kPositionLimit, kPositionLimit)); }

Block* ClosedBlockNamed(Root* model, const std::string& name) {
    Set* set = FindSetByName(model, name.c_str(), BlockSet);
    return set != nullptr ? set->block : nullptr;
}

bool WasClosedByLoad(Root* model, Node* node) {
    if (node == nullptr || node->base.base.base.classId != ClassBlock) return false;
    for (const std::string& name : ClosedByLoad())
        if (ClosedBlockNamed(model, name) == reinterpret_cast<Block*>(node)) return true;
    return false;
}

// The members of a block closed by the file hold the positions the writer gave them, those of the
// open model; inside a block they are kept relative to it (opening adds its position back). A block
// closed inside it holds its position relative to this block already, as the writer gives it.
void MakeMembersRelative(Root* model, Block* block, int64_t originX, int64_t originY) {
    if (block->graph == nullptr) return;
    for (Node* member = block->graph->firstNode; member != nullptr; member = reinterpret_cast<Node*>(member->base.base.next)) {
        if (WasClosedByLoad(model, member)) {
            MakeMembersRelative(model, reinterpret_cast<Block*>(member), originX + member->x, originY + member->y);
            continue;
        }
        member->x = ClampPosition(int64_t(member->x) - originX);
        member->y = ClampPosition(int64_t(member->y) - originY);
    }
}

}  // namespace

void ForgetBlocksClosedByLoad() { ClosedByLoad().clear(); }

std::vector<std::string> TakeBlocksClosedByLoad() {
    std::vector<std::string> names;
    names.swap(ClosedByLoad());
    return names;
}

void RestoreBlocksClosedByLoad(std::vector<std::string> names) { ClosedByLoad() = std::move(names); }

void MakeLoadedBlockMembersRelative(Root* model) {
    if (model != nullptr) {
        for (const std::string& name : ClosedByLoad()) {
            Block* block = ClosedBlockNamed(model, name);
            if (block == nullptr) continue;
            // Only the outermost blocks of the load: the ones inside are done with them.
            Block* outer = GetEnclosingBlock(&block->base);
            if (outer != nullptr && WasClosedByLoad(model, &outer->base)) continue;
            int64_t x = block->base.x, y = block->base.y;
            for (; outer != nullptr; outer = GetEnclosingBlock(&outer->base)) {
                x += outer->base.x;
                y += outer->base.y;
            }
            MakeMembersRelative(model, block, x, y);
        }
    }
    ClosedByLoad().clear();
}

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
    if (!closedBefore && FindSetByName(root, args[0], BlockSet) != nullptr) {
        Set* set = FindSetByName(root, args[0], BlockSet);
        ClosedByLoad().push_back(set->name != nullptr ? set->name : args[0]);
    }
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
    if (root != nullptr) SymUnblockSets(root, argc, argv);
    return 1;
}

int ExecReblockSets(int argc, char** argv) {
    Root* root = CurrentModelRoot();
    if (root != nullptr) SymReblockSets(root, argc, argv);
    return 1;
}

}  // namespace

void RegisterBlockScriptCommands() {
    SetScriptCommandBody(script::kUnblockSets, ExecUnblockSets);
    SetScriptCommandBody(script::kReblockSets, ExecReblockSets);
}
