// Shared fixture of the block, arc, deletion and duplication tests: a real model root (periods,
// reserved commodities, standard sets) with the commodity Steel, nodes placed at display positions,
// links and arcs made through the kernel's own operations, and no display.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "create_fixture.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/blocks.h"
#include "kernel/commodities.h"
#include "kernel/delete.h"
#include "kernel/naming.h"
#include "kernel/notify.h"
#include "kernel/subgraph.h"

// Builds small graphs for tests that change their structure. Nodes are placed, joined through
// links made on demand, and selected by flags, which the blocking operation then works from. Node
// and arc deletions go to the real kernel functions, while display and tree hooks stay at their
// defaults. Hooks and change handlers are global, so both ends of a test reset them.
class BlockModelFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // The hooks are reset before the model is filled, so settings left by earlier code cannot
        // take part.
        ResetHooks();
        steel = NewCommodity("Steel");
    }
    void TearDown() override {
        // Handlers and hooks are dropped before the base teardown, so that a test's own callbacks
        // are not called while the model goes away.
        ClearChangeHandlers();
        ResetHooks();
        ModelFixture::TearDown();
    }
    static void ResetHooks() {
        AttachHooks() = AttachServiceHooks{};
        // Assigning the defaults first clears every hook; these two are then connected so that
        // deleting a link or commodity really deletes its arcs and nodes.
        AttachHooks().deleteNode = DeleteNode;
        AttachHooks().deleteArc = DeleteArc;
        BlockHooks() = BlockDisplayHooks{};
        TreeHooks() = BlockTreeHooks{};
    }

    Commodity* NewCommodity(const char* name) {
        auto* c = CreateObjectAs<Commodity>(ClassCommodity);
        c->name = OwnedString(name);
        c->description = OwnedString(name);
        c->family = OwnedString(name);
        AddCommodity(root, c);
        return c;
    }
    Node* Place(int32_t classId, const char* name, int32_t x, int32_t y) {
        Node* n = AddNode(classId, name);
        n->x = x;
        n->y = y;
        return n;
    }
    // The node's link to the commodity's attach in the direction, made when missing.
    AttachLink* LinkOf(Node* node, Commodity* c, uint8_t direction) {
        Attach* attach = FindAttach(root, c, direction);
        // An existing link is reused, so several arcs of one commodity leaving a node share a
        // single link.
        if (AttachLink* l = FindNodeAttachLink(node, attach)) return l;
        // A plain link is requested whatever the node kind, and no partner is asked for; the kind
        // rules of AddAllocationAttachPoint are not consulted here.
        return AddNodeAttachLink(node, attach, ClassAttachLink);
    }
    AttachLink* Out(Node* n, Commodity* c = nullptr) { return LinkOf(n, c ? c : steel, AttachOutput); }
    AttachLink* In(Node* n, Commodity* c = nullptr) { return LinkOf(n, c ? c : steel, AttachInput); }
    Arc* Connect(Node* from, Node* to, Commodity* c = nullptr, Graph* g = nullptr) {
        auto* arc = CreateObjectAs<Arc>(ClassArc);
        arc->commodity = c ? c : steel;
        // Commodity and both links are set before LinkArc takes the arc into the graph. Nodes in
        // an inner graph need that graph passed as g, since the default is the top graph.
        arc->fromLink = Out(from, c);
        arc->toLink = In(to, c);
        LinkArc(g ? g : root->topGraph, arc);
        return arc;
    }
    // Exactly these nodes of the graph are selected (node and current bucket).
    void Select(std::initializer_list<Node*> nodes, Graph* g = nullptr) {
        // Everything in this graph is deselected first; selections in other graphs stay as they
        // are.
        for (Node* n = (g ? g : root->topGraph)->firstNode; n; n = Next(n)) SetSelected(n, false);
        for (Node* n : nodes) SetSelected(n, true);
    }
    static void SetSelected(Node* n, bool on) {
        // Only the selection bit changes; the other flags keep their values.
        auto apply = [on](Element* e) { e->flags = on ? (e->flags | ObjFlagSelected) : (e->flags & ~ObjFlagSelected); };
        apply(&n->base);
        // A node without a current bucket is allowed, and then only its own flag is set.
        if (n->currentBucket) apply(&n->currentBucket->base);
    }
    static bool IsSelected(Node* n) { return (n->base.flags & ObjFlagSelected) != 0; }
    static Node* Next(Node* n) { return reinterpret_cast<Node*>(n->base.base.next); }
    static Arc* NextArc(Arc* a) { return reinterpret_cast<Arc*>(a->base.base.next); }
    static std::vector<std::string> Names(Graph* g) {
        std::vector<std::string> out;
        // A null graph gives an empty list, and a node without a name appears as an empty string,
        // so positions still match the nodes.
        for (Node* n = g ? g->firstNode : nullptr; n; n = Next(n)) out.push_back(n->name ? n->name : "");
        return out;
    }
    static std::vector<Arc*> Arcs(Graph* g) {
        std::vector<Arc*> out;
        for (Arc* a = g ? g->firstArc : nullptr; a; a = NextArc(a)) out.push_back(a);
        return out;
    }
    static int CountLinks(Node* n) {
        int k = 0;
        // Counts links, not attaches: two links to the same attach count twice.
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) ++k;
        return k;
    }
    static bool Has(const std::vector<Arc*>& arcs, Arc* a) {
        // Compares addresses only and does not look into the arcs.
        for (Arc* x : arcs)
            if (x == a) return true;
        return false;
    }
    Block* BlockSelected(std::initializer_list<Node*> nodes, const char* name, Graph* g = nullptr) {
        // The nodes are not passed on to GdBlockNodes, so the flags set here are what tells it
        // which ones to block. They must belong to the graph given.
        Select(nodes, g);
        return GdBlockNodes(nullptr, g ? g : root->topGraph, name, nullptr, 1);
    }

    // The commodity that Out, In and Connect use when none is named.
    Commodity* steel = nullptr;
};
