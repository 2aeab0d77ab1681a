// The layout records and script commands, over the layout library.
#include "symfile/symlayout.h"

#include <cstdio>
#include <cstring>

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodealign.h"
#include "kernel/noderecords.h"
#include "layout/layout.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symroot.h"

namespace {

bool IsBlock(const Node* n) { return n->base.base.base.classId == ClassBlock; }

// Arranges the node's inner graph when it is a Block, else warns.
void FormatFoundNode(Node* node) {
    if (IsBlock(node)) FormatBlockContents(reinterpret_cast<Block*>(node)->graph);
    else SymLineMessage("Cannot format block because node is not a block.", false);
}

void LayoutCurrentModel() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    LayoutGraph(root->topGraph);
    ScaleModelToFit(1024, 768);
}

// The script commands move nodes of the model the user has open: the positions are saved with it,
// so a close must offer the save (as the menus' Layout Model and Format Block do).
// Without a model there is nothing to arrange: the command says so and fails.
Root* ModelToArrange(const char* keyword) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) ConsoleSay("%s: no model is loaded; no node is moved.\n", keyword);
    return root;
}

int RunLayout(int /*argc*/, char** argv) {
    Root* root = ModelToArrange(argv[0]);
    if (root == nullptr) return CommandFailure();
    MarkModifiedWhenNodesMove(root->topGraph, LayoutCurrentModel);
    return 1;
}

int RunFormatGraph(int argc, char** argv) {
    Root* root = ModelToArrange(argv[0]);
    if (root == nullptr) return CommandFailure();
    if (argc < 2 || std::strcmp(argv[1], "root") == 0) {
        MarkModifiedWhenNodesMove(root->topGraph, [root] { FormatBlockContents(root->topGraph); });
        return 1;
    }
    Node* node = FindNodeByName(root->topGraph, argv[1], nullptr);
    if (node == nullptr || !IsBlock(node)) {
        std::fprintf(ConsoleOut(), "Block \"%s\" not found.\n", argv[1]);
        return CommandFailure();
    }
    MarkModifiedWhenNodesMove(root->topGraph, [node] { FormatBlockContents(reinterpret_cast<Block*>(node)->graph); });
    return 1;
}

}  // namespace

bool SymLayout(Root* /*root*/, char** /*args*/) {
    // The engine starts in Flow mode, so console loads lay out too; any other mode ends the load.
    if (GraphModeManager::instance()->mode != kGraphModeFlow) return false;
    LayoutCurrentModel();
    return true;
}

bool SymFormatBlock(Root* root, char** args) {
    const char* name = args[0] != nullptr ? args[0] : "";
    if (std::strcmp(name, "root") == 0) {
        FormatBlockContents(root->topGraph);
        return true;
    }
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (n->name != nullptr && std::strcmp(n->name, name) == 0) {
            FormatFoundNode(n);
            return true;
        }
        if (IsBlock(n))
            if (Node* inner = FindNodeInGraph(reinterpret_cast<Block*>(n)->graph, name, nullptr)) {
                FormatFoundNode(inner);
                return true;
            }
    }
    SymLineMessage("Cannot format block because block is not found.", false);
    return true;
}

void RegisterLayoutScriptCommands() {
    SetScriptCommandBody(script::kFormatGraph, RunFormatGraph);
    SetScriptCommandBody(script::kLayout, RunLayout);
}
