// The enclosing block of every node, read off the node, against the earlier answer (a walk along the
// graph's node list to the first node that names its block) and against the graph that holds the
// node, through nested blocking, unblocking, duplication and deletion.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks_fixture.h"
#include "kernel/duplicate.h"

namespace {

// The earlier answer: the node's own block, else the first one named by a node after it in the
// graph's list, else by one before it.
Block* EnclosingBlockByWalk(Node* node) {
    if (!node) return nullptr;
    if (node->containingBlock) return node->containingBlock;
    for (LoadSave* n = node->base.base.next; n; n = reinterpret_cast<Link*>(n)->next)
        if (reinterpret_cast<Node*>(n)->containingBlock) return reinterpret_cast<Node*>(n)->containingBlock;
    for (LoadSave* n = node->base.base.prev; n; n = reinterpret_cast<Link*>(n)->prev)
        if (reinterpret_cast<Node*>(n)->containingBlock) return reinterpret_cast<Node*>(n)->containingBlock;
    return nullptr;
}

class EnclosingBlockTest : public BlockModelFixture {
protected:
    // Every node of the graph and of the blocks inside it, depth first; returns how many were seen.
    int ExpectAgreement(Graph* g, Block* owner) {
        int seen = 0;
        for (Node* n = g ? g->firstNode : nullptr; n; n = Next(n)) {
            ++seen;
            SCOPED_TRACE(n->name ? n->name : "(unnamed)");
            EXPECT_EQ(owner, GetEnclosingBlock(n));
            EXPECT_EQ(EnclosingBlockByWalk(n), GetEnclosingBlock(n));
            if (Hdr(n)->classId == ClassBlock) {
                auto* b = reinterpret_cast<Block*>(n);
                EXPECT_EQ(b, b->graph ? b->graph->block : nullptr);
                seen += ExpectAgreement(b->graph, b);
            }
        }
        return seen;
    }
    int ExpectAgreement() { return ExpectAgreement(root->topGraph, nullptr); }
    static Node* FirstOfClass(Graph* g, int32_t classId) {
        for (Node* n = g->firstNode; n; n = Next(n))
            if (Hdr(n)->classId == classId) return n;
        return nullptr;
    }
};

// Top: O, d, e; O holds I and c; I holds a and b. Arcs cross both borders.
TEST_F(EnclosingBlockTest, NestedBlocksThroughUnblockingDuplicationAndDeletion) {
    Node* a = Place(ClassSupply, "a", 100, 100);
    Node* b = Place(ClassDemand, "b", 200, 100);
    Node* c = Place(ClassDemand, "c", 300, 300);
    Node* d = Place(ClassDemand, "d", 400, 300);
    Node* e = Place(ClassDemand, "e", 500, 300);
    Connect(a, b);
    Connect(a, c);
    Connect(a, d);
    Connect(c, e);
    EXPECT_EQ(5, ExpectAgreement());

    Block* inner = BlockSelected({a, b}, "I");
    ASSERT_NE(nullptr, inner);
    Block* outer = BlockSelected({&inner->base, c}, "O");
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(7, ExpectAgreement());
    EXPECT_EQ(inner, GetEnclosingBlock(a));
    EXPECT_EQ(outer, GetEnclosingBlock(&inner->base));
    EXPECT_EQ(outer, GetOutermostBlock(a));
    EXPECT_NE(nullptr, FindArc(a, d, steel));
    EXPECT_NE(nullptr, FindArc(c, e, steel));

    // Duplication of the outer block copies the nested one with its own graph.
    Select({&outer->base});
    DuplicateSelectedNodes(root->topGraph, true);
    auto* copy = reinterpret_cast<Block*>(root->topGraph->lastNode);
    ASSERT_EQ(ClassBlock, Hdr(copy)->classId);
    ASSERT_NE(outer, copy);
    EXPECT_EQ(12, ExpectAgreement());

    // Unblocking from the outside in: O's contents go to the top graph, then I's.
    ASSERT_NE(nullptr, GdUnblock(nullptr, outer));
    EXPECT_EQ(nullptr, GetEnclosingBlock(&inner->base));
    EXPECT_EQ(inner, GetEnclosingBlock(a));
    EXPECT_EQ(11, ExpectAgreement());
    ASSERT_NE(nullptr, GdUnblock(nullptr, inner));
    EXPECT_EQ(nullptr, GetEnclosingBlock(a));
    EXPECT_EQ(10, ExpectAgreement());
    // Blocked again, the other way round: the outer block now holds d.
    Block* again = BlockSelected({a, b}, "I2");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(11, ExpectAgreement());
    Block* around = BlockSelected({&again->base, d}, "O2");
    ASSERT_NE(nullptr, around);
    EXPECT_EQ(around, GetEnclosingBlock(d));
    EXPECT_EQ(again, GetEnclosingBlock(b));
    EXPECT_EQ(12, ExpectAgreement());

    // Deletion: a node inside the copy, then the copy's nested block, then a top node.
    Node* copiedC = FirstOfClass(copy->graph, ClassDemand);
    ASSERT_NE(nullptr, copiedC);
    DeleteNode(copy->graph, copiedC);
    EXPECT_EQ(11, ExpectAgreement());
    Node* copiedInner = FirstOfClass(copy->graph, ClassBlock);
    ASSERT_NE(nullptr, copiedInner);
    DeleteNode(copy->graph, copiedInner);
    EXPECT_EQ(8, ExpectAgreement());
    DeleteNode(root->topGraph, e);
    EXPECT_EQ(7, ExpectAgreement());
    DeleteNode(root->topGraph, &copy->base);
    EXPECT_EQ(6, ExpectAgreement());
}

}  // namespace

namespace {

// Three nested blocks, X around Y around Z, opened in every order. Opening an inner block while the
// blocks around it stay closed must keep their border links pointing at live links and must end,
// once all are open, in the same model as opening from the outside in.
class UnblockOrderTest : public EnclosingBlockTest {
protected:
    Block* x = nullptr;
    Block* y = nullptr;
    Block* z = nullptr;

    // Top: X and e; X holds Y and d; Y holds Z and c; Z holds a and b. Arcs cross one, two and three
    // borders in both directions; a's Copper output has no arc (a free link through every border).
    void Build() {
        Node* a = Place(ClassSupply, "a", 100, 100);
        Node* b = Place(ClassDemand, "b", 200, 100);
        Node* c = Place(ClassDemand, "c", 600, 500);
        Node* d = Place(ClassDemand, "d", 900, 50);
        Node* e = Place(ClassDemand, "e", 400, 900);
        Commodity* copper = NewCommodity("Copper");
        Out(a, copper);
        Connect(a, b);
        Connect(a, c);
        Connect(a, d);
        Connect(a, e);
        Connect(c, e);
        Connect(d, b);
        Connect(e, a);
        Connect(e, d);
        z = BlockSelected({a, b}, "Z");
        ASSERT_NE(nullptr, z);
        y = BlockSelected({&z->base, c}, "Y");
        ASSERT_NE(nullptr, y);
        x = BlockSelected({&y->base, d}, "X");
        ASSERT_NE(nullptr, x);
        ASSERT_EQ(8, ExpectAgreement());
    }

    static std::string LinkText(AttachLink* l) {
        if (!l) return "(none)";
        std::string s = l->node && l->node->name ? l->node->name : "?";
        s += l->attach && l->attach->direction == AttachInput ? "<" : ">";
        if (l->attach && l->attach->commodity) s += l->attach->commodity->name;
        if (l->base.base.classId == ClassBALink) s += "[border]";
        return s;
    }
    static bool InAttachList(AttachLink* l) {
        for (AttachLink* k = l && l->node ? l->node->attachFirst : nullptr; k; k = reinterpret_cast<AttachLink*>(k->base.next))
            if (k == l) return true;
        return false;
    }

    // Every border link of every closed block stands for a live link of a node of its inner graph,
    // and a node's border mark is set exactly when a link of it is stood for.
    void ExpectSoundBorders(Graph* g) {
        for (Node* n = g ? g->firstNode : nullptr; n; n = Next(n)) {
            if (Hdr(n)->classId != ClassBlock) continue;
            auto* blk = reinterpret_cast<Block*>(n);
            SCOPED_TRACE(blk->base.name);
            std::vector<Node*> marked;
            for (AttachLink* l = blk->base.attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
                ASSERT_EQ(ClassBALink, l->base.base.classId);
                AttachLink* in = reinterpret_cast<BALink*>(l)->inner;
                ASSERT_NE(nullptr, in);
                ASSERT_NE(nullptr, in->node);
                EXPECT_TRUE(InAttachList(in));
                EXPECT_EQ(blk, in->node->containingBlock);
                EXPECT_EQ(l->attach, in->attach);
                marked.push_back(in->node);
            }
            for (Node* m = blk->graph->firstNode; m; m = Next(m)) {
                bool stood = false;
                for (Node* k : marked) stood = stood || k == m;
                EXPECT_EQ(stood ? 1 : 0, m->border) << m->name;
            }
            ExpectSoundBorders(blk->graph);
        }
    }

    // The open model in words: nodes by name with position, enclosing block, border mark and links;
    // the top graph's arcs by their end links; every set's kind and members.
    std::vector<std::string> Describe() {
        std::vector<std::string> out;
        for (Node* n = root->topGraph->firstNode; n; n = Next(n)) {
            std::string s = std::string("node ") + n->name + " " + std::to_string(n->x) + "," + std::to_string(n->y) +
                            (n->containingBlock ? " enclosed" : "") + (n->border ? " border" : "");
            for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
                s += " " + LinkText(l) + (l->node == n ? "" : "(foreign)");
            out.push_back(s);
        }
        for (Arc* a = root->topGraph->firstArc; a; a = NextArc(a)) {
            EXPECT_TRUE(InAttachList(a->fromLink));
            EXPECT_TRUE(InAttachList(a->toLink));
            out.push_back("arc " + LinkText(a->fromLink) + " " + LinkText(a->toLink));
        }
        for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) {
            if (!s->name || s->kind == LinkSet || s->kind == TypeSet) continue;
            std::vector<std::string> members;
            ForEachSetMember(root->topGraph, s, [](void* ctx, void* o) {
                auto* h = static_cast<LoadSave*>(o);
                if (ObjIsA(h, ClassNode)) {
                    auto* n = reinterpret_cast<Node*>(h);
                    static_cast<std::vector<std::string>*>(ctx)->push_back(n->name ? n->name : "?");
                }
                return 0;
            }, &members);
            std::sort(members.begin(), members.end());
            std::string line = std::string("set ") + s->name + " kind " + std::to_string(s->kind) +
                               (s->block ? " keeps a block" : "") + ":";
            for (const std::string& m : members) line += " " + m;
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> OpenInOrder(const std::vector<char>& order) {
        for (char which : order) {
            Block* blk = which == 'X' ? x : which == 'Y' ? y : z;
            SCOPED_TRACE(std::string("opening ") + which);
            EXPECT_NE(nullptr, GdUnblock(nullptr, blk));
            ExpectAgreement();
            ExpectSoundBorders(root->topGraph);
        }
        return Describe();
    }
};

TEST_F(UnblockOrderTest, EveryOrderEndsInTheModelOfOpeningFromTheOutsideIn) {
    Build();
    OpenInOrder({'X', 'Y', 'Z'});
    EXPECT_EQ(5, ExpectAgreement());
    // Positions come back as placed, although some lie left of or above the blocks' centres.
    Node* a = FindNodeByName(root->topGraph, "a", nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(100, a->x);
    EXPECT_EQ(100, a->y);
    Node* d = FindNodeByName(root->topGraph, "d", nullptr);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(900, d->x);
    EXPECT_EQ(50, d->y);
    EXPECT_NE(nullptr, FindArc(a, d, steel));
    EXPECT_NE(nullptr, FindArc(d, FindNodeByName(root->topGraph, "b", nullptr), steel));
    EXPECT_NE(nullptr, FindArc(FindNodeByName(root->topGraph, "e", nullptr), a, steel));
}

TEST_F(UnblockOrderTest, InsideOutAndMixedOrdersMatchOutsideIn) {
    // The reference, then each other order on a fresh model of the same shape.
    Build();
    const std::vector<std::string> expected = OpenInOrder({'X', 'Y', 'Z'});
    const std::vector<std::vector<char>> orders = {
        {'Z', 'Y', 'X'}, {'Y', 'X', 'Z'}, {'Y', 'Z', 'X'}, {'Z', 'X', 'Y'}, {'X', 'Z', 'Y'}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::string(order.begin(), order.end()));
        TearDown();
        SetUp();
        Build();
        EXPECT_EQ(expected, OpenInOrder(order));
    }
}

}  // namespace
