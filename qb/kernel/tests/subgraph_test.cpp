// Blocking and unblocking without a display, the block tree's upkeep and the re-blocking of opened
// blocks (nested ones inner first).
#include <gtest/gtest.h>

#include <cstring>

#include "blocks_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class SubgraphTest : public BlockModelFixture {};

TEST_F(SubgraphTest, BlockingTwoNodesPlacesTheBlockAtTheirMeanAndUnblockingRestoresThem) {
    Node* a = Place(ClassSupply, "A", 100, 100);
    Node* b = Place(ClassDemand, "B", 201, 300);
    Node* c = Place(ClassDemand, "C", 500, 500);
    Node* d = Place(ClassDemand, "D", 600, 600);
    Arc* ab = Connect(a, b);
    Arc* ac = Connect(a, c);
    Arc* ad = Connect(a, d);
    AttachLink* aOut = Out(a);
    AttachLink* bFree = Out(b);  // no arc: a free attach point
    Commodity* level = FindCommodity("-Storage Level", nullptr);
    ASSERT_NE(nullptr, level);
    Out(b, level);  // reserved: never on the border

    Block* blk = BlockSelected({a, b}, "North");
    ASSERT_NE(nullptr, blk);
    EXPECT_EQ(150, blk->base.x);
    EXPECT_EQ(200, blk->base.y);
    EXPECT_EQ(-50, a->x);
    EXPECT_EQ(-100, a->y);
    EXPECT_EQ(51, b->x);
    EXPECT_EQ(100, b->y);
    EXPECT_EQ(blk, a->containingBlock);
    EXPECT_EQ(blk, b->containingBlock);
    EXPECT_EQ((Strings{"North", "C", "D"}), Names(root->topGraph));
    EXPECT_EQ((Strings{"A", "B"}), Names(blk->graph));

    // The inner arc moves inside; the two border arcs share the one border link of A's output.
    EXPECT_EQ(std::vector<Arc*>{ab}, Arcs(blk->graph));
    EXPECT_FALSE(Has(Arcs(root->topGraph), ab));
    ASSERT_EQ(ClassBALink, Hdr(ac->fromLink)->classId);
    EXPECT_EQ(ac->fromLink, ad->fromLink);
    EXPECT_EQ(aOut, reinterpret_cast<BALink*>(ac->fromLink)->inner);
    EXPECT_EQ(&blk->base, ac->fromLink->node);
    EXPECT_EQ(a, GetArcFromNode(ac));
    EXPECT_EQ(1, a->border);
    // Border links: A's output and B's free Steel output; the reserved link gets none.
    EXPECT_EQ(2, CountLinks(&blk->base));
    bool freeLinked = false;
    for (AttachLink* l = blk->base.attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        freeLinked = freeLinked || reinterpret_cast<BALink*>(l)->inner == bFree;
    EXPECT_TRUE(freeLinked);

    Set* set = blk->blockSet;
    ASSERT_NE(nullptr, set);
    EXPECT_STREQ("North", set->name);
    EXPECT_EQ(BlockSet, set->kind);
    EXPECT_EQ(blk, set->block);
    EXPECT_NE(nullptr, FindSetEntry(root, set));
    EXPECT_TRUE(IsSelected(&blk->base));

    Node* head = GdUnblock(nullptr, blk);
    EXPECT_EQ(100, a->x);
    EXPECT_EQ(100, a->y);
    EXPECT_EQ(201, b->x);
    EXPECT_EQ(300, b->y);
    EXPECT_EQ(nullptr, a->containingBlock);
    EXPECT_EQ(0, a->border);
    EXPECT_EQ(aOut, ac->fromLink);
    EXPECT_EQ(aOut, ad->fromLink);
    EXPECT_TRUE(Has(Arcs(root->topGraph), ab));
    EXPECT_EQ(FindArc(a, c, steel), ac);
    Strings moved;
    for (Node* n = head; n; n = reinterpret_cast<Node*>(n->base.scratch)) moved.push_back(n->name);
    EXPECT_EQ((Strings{"A", "B"}), moved);
    // The set stays, now open, with the nodes and a copy of the block for the next closing.
    EXPECT_EQ(StructuralSet, set->kind);
    EXPECT_TRUE(SetContains(set, Hdr(a)));
    EXPECT_TRUE(SetContains(set, Hdr(b)));
    ASSERT_NE(nullptr, set->block);
    EXPECT_STREQ("North", set->block->base.name);
    EXPECT_NE(nullptr, FindSetEntry(root, set));
}

TEST_F(SubgraphTest, ReblockingAnOpenedSetBringsBackItsNameFixedCostAndOpenStatus) {
    Node* a = Place(ClassSupply, "A", 10, 10);
    Node* b = Place(ClassDemand, "B", 30, 50);
    Connect(a, b);
    Block* blk = BlockSelected({a, b}, "Plant");
    ASSERT_NE(nullptr, blk);
    auto* bucket = reinterpret_cast<BlockBkt*>(blk->base.firstBucket);
    bucket->fixedCost = 7.5;
    bucket->open = 2;
    Set* set = blk->blockSet;
    GdUnblock(nullptr, blk);
    ASSERT_EQ(StructuralSet, set->kind);

    ReblockSet(set);
    ASSERT_EQ(BlockSet, set->kind);
    Block* again = set->block;
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ("Plant", again->base.name);
    EXPECT_EQ(again, a->containingBlock);
    EXPECT_EQ((Strings{"Plant"}), Names(root->topGraph));
    auto* kept = reinterpret_cast<BlockBkt*>(again->base.firstBucket);
    EXPECT_EQ(7.5, kept->fixedCost);
    EXPECT_EQ(2, kept->open);
    EXPECT_EQ(20, again->base.x);  // the stored position stays
    EXPECT_EQ(30, again->base.y);
    // A closed set is left alone.
    ReblockSet(set);
    EXPECT_EQ(again, set->block);
}

TEST_F(SubgraphTest, BlockingNothingChangesNothing) {
    Node* a = Place(ClassSupply, "A", 1, 1);
    Select({});
    int32_t sets = 0;
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) ++sets;
    EXPECT_EQ(nullptr, GdBlockNodes(nullptr, root->topGraph, "Empty", nullptr, 1));
    EXPECT_EQ(nullptr, FindSetByName(root, "Empty", AnySetKind));
    int32_t after = 0;
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) ++after;
    EXPECT_EQ(sets, after);
    EXPECT_EQ((Strings{"A"}), Names(root->topGraph));
    EXPECT_EQ(nullptr, a->containingBlock);
}

TEST_F(SubgraphTest, BlockingRefusesATakenSetNameAndNodesAlreadyInABlock) {
    Node* a = Place(ClassSupply, "A", 1, 1);
    Node* b = Place(ClassSupply, "B", 1, 1);
    ASSERT_NE(nullptr, CreateSet(root, "Taken", StructuralSet, 0));
    Select({a});
    EXPECT_EQ(nullptr, GdBlockNodes(nullptr, root->topGraph, "Taken", nullptr, 1));
    EXPECT_EQ(nullptr, a->containingBlock);
    EXPECT_EQ((Strings{"A", "B"}), Names(root->topGraph));

    EXPECT_EQ(nullptr, GdBlockNodes(nullptr, root->topGraph, nullptr, nullptr, 1));  // no name
    Block* blk = BlockSelected({a}, "Inner");
    ASSERT_NE(nullptr, blk);
    // A closed block's set cannot be blocked again.
    Select({b});
    EXPECT_EQ(nullptr, GdBlockNodes(nullptr, root->topGraph, "Inner", blk->blockSet, 1));
    EXPECT_EQ(nullptr, b->containingBlock);
    // A selected node inside a block is not collected from its inner graph.
    Select({a}, blk->graph);
    EXPECT_EQ(nullptr, GdBlockNodes(nullptr, blk->graph, "Again", nullptr, 1));
    EXPECT_EQ(blk, a->containingBlock);
}

TEST_F(SubgraphTest, UnblockingTakesTheBlockBucketsOutOfLinkSets) {
    Node* a = Place(ClassSupply, "A", 5, 5);
    Block* blk = BlockSelected({a}, "Solo");
    ASSERT_NE(nullptr, blk);
    Set* link = CreateSet(root, "Buckets", LinkSet, 0);
    ASSERT_TRUE(AddToSet(link, Hdr(blk->base.currentBucket)));
    ASSERT_FALSE(IsSetEmpty(root, link));
    GdUnblock(nullptr, blk);
    EXPECT_TRUE(IsSetEmpty(root, link));
    EXPECT_EQ((Strings{"A"}), Names(root->topGraph));
}

TEST_F(SubgraphTest, PositionModeZeroKeepsPositionsAndPlacesTheBlockAtTheOrigin) {
    Node* a = Place(ClassSupply, "A", 100, 100);
    Select({a});
    Block* blk = GdBlockNodes(nullptr, root->topGraph, "Z", nullptr, 0);
    ASSERT_NE(nullptr, blk);
    EXPECT_EQ(0, blk->base.x);
    EXPECT_EQ(0, blk->base.y);
    EXPECT_EQ(100, a->x);
    EXPECT_EQ(100, a->y);
}

// O holds the block I and the node c; I holds a and b.
class NestedBlocksTest : public BlockModelFixture {
protected:
    void SetUp() override {
        BlockModelFixture::SetUp();
        a = Place(ClassSupply, "a", 100, 100);
        b = Place(ClassDemand, "b", 200, 100);
        c = Place(ClassDemand, "c", 300, 300);
        Connect(a, b);
        Connect(a, c);
        inner = BlockSelected({a, b}, "I");
        outer = BlockSelected({&inner->base, c}, "O");
        iSet = inner->blockSet;
        oSet = outer->blockSet;
    }
    Node *a = nullptr, *b = nullptr, *c = nullptr;
    Block *inner = nullptr, *outer = nullptr;
    Set *iSet = nullptr, *oSet = nullptr;
};

TEST_F(NestedBlocksTest, TheInnerEntryLiesBelowTheOuterAndTheOuterSetHoldsTheBlock) {
    BlockTree* oe = FindSetEntry(root, oSet);
    BlockTree* ie = FindSetEntry(root, iSet);
    ASSERT_NE(nullptr, oe);
    ASSERT_NE(nullptr, ie);
    EXPECT_EQ(root->blockTree, oe->parent);
    EXPECT_EQ(oe, ie->parent);
    EXPECT_TRUE(SetContains(oSet, Hdr(inner)));
    EXPECT_FALSE(SetContains(oSet, Hdr(a)));
    EXPECT_EQ(outer, inner->base.containingBlock);
    EXPECT_EQ(outer, GetOutermostBlock(a));
    // Closed blocks are not looked into by the structural search.
    EXPECT_EQ(nullptr, FindInnermostStructuralEntryFromRoot(root, Hdr(a)));
    EXPECT_EQ(ie, FindInnermostEntryFromRoot(root, Hdr(a)));
    EXPECT_EQ(ie, FindEntryByBlockName(root->blockTree, "I"));
}

TEST_F(NestedBlocksTest, ReblockAllClosesTheInnerBlockFirst) {
    ASSERT_NE(nullptr, GdUnblock(nullptr, outer));
    ASSERT_NE(nullptr, GdUnblock(nullptr, inner));
    EXPECT_EQ(StructuralSet, oSet->kind);
    EXPECT_EQ(StructuralSet, iSet->kind);
    // Each moved node went to the head of the list.
    EXPECT_EQ((Strings{"b", "a", "c"}), Names(root->topGraph));

    std::vector<Set*> closed;
    RegisterChangeHandlerEx(ClassSet, [](void* o, void* ctx, const ChangeEvent*) {
        static_cast<std::vector<Set*>*>(ctx)->push_back(static_cast<Set*>(o));
    }, &closed, ChangeFieldChanged, 0, 0, 0);
    ReblockAll();
    EXPECT_EQ((std::vector<Set*>{iSet, oSet}), closed);

    ASSERT_EQ(BlockSet, oSet->kind);
    ASSERT_EQ(BlockSet, iSet->kind);
    Block* o2 = oSet->block;
    Block* i2 = iSet->block;
    EXPECT_EQ((Strings{"O"}), Names(root->topGraph));
    EXPECT_EQ((Strings{"c", "I"}), Names(o2->graph));  // the set's members in creation order
    EXPECT_EQ((Strings{"a", "b"}), Names(i2->graph));
    EXPECT_TRUE(SetContains(oSet, Hdr(i2)));
    EXPECT_FALSE(SetContains(oSet, Hdr(a)));
    EXPECT_EQ(FindSetEntry(root, oSet), FindSetEntry(root, iSet)->parent);
    // The arc from a to c crosses both borders and is still found.
    EXPECT_NE(nullptr, FindArc(a, c, steel));

    // Everything closed already: nothing changes.
    closed.clear();
    ReblockAll();
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(o2, oSet->block);
    EXPECT_EQ(i2, iSet->block);
}

TEST_F(NestedBlocksTest, ReblockContainingSetClosesTheSetAroundAnObject) {
    GdUnblock(nullptr, outer);
    GdUnblock(nullptr, inner);
    ReblockContainingSet(Hdr(a));
    EXPECT_EQ(BlockSet, iSet->kind);
    EXPECT_EQ(StructuralSet, oSet->kind);  // only the innermost set around a
    // The old block I stays a tombstone in O's set; destroying the model releases it.
}

TEST_F(NestedBlocksTest, DeletingABlockSetTakesItsEntryOutAndItsChildrenMoveUp) {
    GdUnblock(nullptr, outer);
    ASSERT_EQ(StructuralSet, oSet->kind);
    DeleteSet(root, oSet);
    BlockTree* ie = FindSetEntry(root, iSet);
    ASSERT_NE(nullptr, ie);
    EXPECT_EQ(root->blockTree, ie->parent);
}

TEST_F(NestedBlocksTest, EmptyingAnOpenedSetRemovesItsEntry) {
    GdUnblock(nullptr, outer);
    ASSERT_EQ(StructuralSet, oSet->kind);
    // Refill the opened set from an empty working selection.
    StoreSelectionInSet(root, oSet);
    EXPECT_EQ(nullptr, FindSetEntry(root, oSet));
    BlockTree* ie = FindSetEntry(root, iSet);
    ASSERT_NE(nullptr, ie);
    EXPECT_EQ(root->blockTree, ie->parent);
}

TEST_F(NestedBlocksTest, RefillingAnOpenedSetMovesABlockMemberBelowItAndDropsArcs) {
    GdUnblock(nullptr, outer);
    // c outside the opened block: a block made of it lies at the top of the tree.
    RemoveFromSet(oSet, Hdr(c));
    Block* other = BlockSelected({c}, "Other");
    ASSERT_NE(nullptr, other);
    BlockTree* otherEntry = FindSetEntry(root, other->blockSet);
    ASSERT_EQ(root->blockTree, otherEntry->parent);
    // The working selection: the block Other, the block I and the arc between them.
    auto work = [](Element* e) { e->flags |= ObjFlagWorkingSelection; };
    work(&other->base.currentBucket->base);
    work(&inner->base.currentBucket->base);
    Arc* between = FindArc(a, c, steel);
    ASSERT_NE(nullptr, between);
    work(&between->currentBucket->base);
    StoreSelectionInSet(root, oSet);
    EXPECT_EQ(FindSetEntry(root, oSet), otherEntry->parent);
    EXPECT_TRUE(SetContains(oSet, Hdr(other)));
    EXPECT_FALSE(SetContains(oSet, Hdr(between)));
}

TEST_F(NestedBlocksTest, AClosedBlockRefilledOutOfAnOpenedSetLeavesItsEntryAndIsClosedAgainLater) {
    GdUnblock(nullptr, outer);
    ASSERT_EQ(StructuralSet, oSet->kind);
    // O is refilled with c alone: the closed block I is no longer in it.
    c->currentBucket->base.flags |= ObjFlagWorkingSelection;
    StoreSelectionInSet(root, oSet);
    c->currentBucket->base.flags &= ~ObjFlagWorkingSelection;
    EXPECT_FALSE(SetContains(oSet, Hdr(inner)));
    EXPECT_EQ(root->blockTree, FindSetEntry(root, iSet)->parent);
    ReblockAll();
    ASSERT_EQ(BlockSet, oSet->kind);
    EXPECT_EQ((Strings{"c"}), Names(oSet->block->graph));
    EXPECT_EQ(nullptr, inner->base.containingBlock);
    // I, opened at the top level, closes again with the next re-blocking (a save's, say).
    ASSERT_NE(nullptr, GdUnblock(nullptr, inner));
    ASSERT_EQ(StructuralSet, iSet->kind);
    ReblockAll();
    EXPECT_EQ(BlockSet, iSet->kind);
    ASSERT_NE(nullptr, iSet->block);
    EXPECT_EQ((Strings{"a", "b"}), Names(iSet->block->graph));
}

TEST_F(NestedBlocksTest, ABlockMadeInsideAnOpenedBlockIsNestedInIt) {
    GdUnblock(nullptr, outer);
    ASSERT_EQ(StructuralSet, oSet->kind);
    Block* made = BlockSelected({c}, "N");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(FindSetEntry(root, oSet), FindSetEntry(root, made->blockSet)->parent);
    EXPECT_TRUE(SetContains(oSet, Hdr(made)));
    EXPECT_FALSE(SetContains(oSet, Hdr(c)));
    ReblockAll();
    ASSERT_EQ(BlockSet, oSet->kind);
    EXPECT_EQ((Strings{"O"}), Names(root->topGraph));
    EXPECT_EQ(oSet->block, made->base.containingBlock);
}

TEST_F(NestedBlocksTest, DeletingTheOuterBlockDeletesItsContentsSetAndEntry) {
    int deletedNodes = 0;
    RegisterChangeHandlerEx(ClassNode, [](void*, void* ctx, const ChangeEvent*) { ++*static_cast<int*>(ctx); },
                            &deletedNodes, ChangeObjDeleted, 0, 0, 0);
    DeleteNode(root->topGraph, &outer->base);
    EXPECT_EQ(5, deletedNodes);  // a, b, I, c and O
    EXPECT_EQ(nullptr, root->topGraph->firstNode);
    EXPECT_EQ(nullptr, FindSetByName(root, "O", AnySetKind));
    EXPECT_EQ(nullptr, FindSetByName(root, "I", AnySetKind));
    EXPECT_EQ(nullptr, root->blockTree->firstChild);
    PurgeAllSets(root);
}

TEST_F(SubgraphTest, RenamingABlockRenamesItsSetAndRefusesATakenName) {
    Node* a = Place(ClassSupply, "A", 1, 1);
    Place(ClassSupply, "Busy", 1, 1);
    Block* blk = BlockSelected({a}, "West");
    ASSERT_NE(nullptr, blk);
    EXPECT_TRUE(RenameNode(&blk->base, "East"));
    EXPECT_STREQ("East", blk->base.name);
    EXPECT_STREQ("East", blk->blockSet->name);
    EXPECT_EQ(blk->blockSet, FindSetByName(root, "East", BlockSet));
    EXPECT_FALSE(RenameNode(&blk->base, "Busy"));
    EXPECT_STREQ("East", blk->base.name);
    // The name as the file keeps it: a double quote is the single quote a save writes, so a node
    // "B'y" holds the name, and a free one is stored, set and all, in that form.
    Place(ClassSupply, "B'y", 1, 1);
    EXPECT_FALSE(RenameNode(&blk->base, "B\"y"));
    EXPECT_STREQ("East", blk->base.name);
    EXPECT_TRUE(RenameNode(&blk->base, " \"Far\" East "));
    EXPECT_STREQ("'Far' East", blk->base.name);
    EXPECT_EQ(blk->blockSet, FindSetByName(root, "'Far' East", BlockSet));
}

TEST_F(SubgraphTest, CopySubgraphLogsItsModeAndCopiesTheSelection) {
    Node* a = Place(ClassSupply, "A", 1, 1);
    Select({a});
    GdCopySubgraph(nullptr, true);
    EXPECT_EQ(2u, Names(root->topGraph).size());
    EXPECT_NE(std::string::npos, LogText().find("GdCopySubgraph: copy keep connected.\n"));
}

}  // namespace
