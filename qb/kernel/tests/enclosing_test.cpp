// The enclosing block of every node, read off the node, against the earlier answer (a walk along the
// graph's node list to the first node that names its block) and against the graph that holds the
// node, through nested blocking, unblocking, duplication and deletion.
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
