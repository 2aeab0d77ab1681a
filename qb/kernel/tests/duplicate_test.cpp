// Duplication: the selection copy (names, offsets, arcs with and without the outer ones, the moved
// selection), block copies with their contents and set, and the field copy of objects.
#include <gtest/gtest.h>

#include <cstring>

#include "blocks_fixture.h"
#include "kernel/duplicate.h"
#include "kernel/objhash.h"
#include "kernel/risk.h"

namespace {

using Strings = std::vector<std::string>;

// Holds the source nodes and arcs, so that a test can compare them with what the duplication adds
// to the same top graph.
class DuplicateTest : public BlockModelFixture {
protected:
    // A chain a -> b -> c of selected nodes and an unselected node u fed by c.
    void MakeChain() {
        a = Place(ClassSupply, "Depot", 100, 100);
        // This name already ends in a number, which the copy must replace, not extend: Depot_3
        // becomes Depot_20001 and not Depot_3_20001.
        b = Place(ClassProcess, "Depot_3", 200, 100);
        c = Place(ClassProcess, "Mill", 300, 100);
        u = Place(ClassDemand, "Shop", 400, 100);
        ab = Connect(a, b);
        bc = Connect(b, c);
        cu = Connect(c, u);
        ab->name = OwnedString("Lane");
        Select({a, b, c});
    }
    // Finds a copy by its place, 20 right and 20 down from the source: a at 100,100 has its copy
    // at 120,120. This works only while no unrelated node sits at that offset, which the 100-unit
    // spacing of the sources ensures, and while the display scale leaves the offset at 20. Returns
    // null when there is no copy.
    Node* CopyOf(Node* n) {
        for (Node* m = root->topGraph->firstNode; m; m = Next(m))
            if (m != n && m->x == n->x + 20 && m->y == n->y + 20) return m;
        return nullptr;
    }
    Node *a = nullptr, *b = nullptr, *c = nullptr, *u = nullptr;
    Arc *ab = nullptr, *bc = nullptr, *cu = nullptr;
};

// The chain starts with 3 arcs. The copies of ab and bc make 5, and the copy of cu, which leads
// out of the selection, makes 6.
struct OuterCase {
    bool withOuterArcs;
    size_t arcsAfter;
};

class DuplicateOuterArcs : public DuplicateTest, public ::testing::WithParamInterface<OuterCase> {};

TEST_P(DuplicateOuterArcs, CopiesTheChainWithItsArcsAndMovesTheSelection) {
    MakeChain();
    // The copies are not numbered from 12345 but from a round number above it, 20000, and each new
    // name then takes the next number.
    root->nameCounter = 12345;
    DuplicateSelectedNodes(root->topGraph, GetParam().withOuterArcs);

    // The copies are appended behind all the existing nodes, in the order of their sources.
    EXPECT_EQ((Strings{"Depot", "Depot_3", "Mill", "Shop", "Depot_20000", "Depot_20001", "Mill_20002"}),
              Names(root->topGraph));
    Node* a2 = CopyOf(a);
    Node* b2 = CopyOf(b);
    Node* c2 = CopyOf(c);
    ASSERT_TRUE(a2 && b2 && c2);
    EXPECT_EQ(GetParam().arcsAfter, Arcs(root->topGraph).size());
    EXPECT_NE(nullptr, FindArc(a2, b2, steel));
    EXPECT_NE(nullptr, FindArc(b2, c2, steel));
    EXPECT_EQ(nullptr, FindArc(a2, b, steel));  // copies connect copies
    // The unselected end is shared: the copied arc runs from the new c2 to the original u.
    Arc* outer = FindArc(c2, u, steel);
    EXPECT_EQ(GetParam().withOuterArcs, outer != nullptr);
    // The copies and their arcs are selected, the sources are not.
    for (Node* n : {a, b, c}) EXPECT_FALSE(IsSelected(n)) << n->name;
    for (Node* n : {a2, b2, c2}) {
        EXPECT_TRUE(IsSelected(n)) << n->name;
        // The selection mark has to be on the current bucket as well as on the node.
        EXPECT_TRUE(n->currentBucket->base.flags & ObjFlagSelected);
    }
    Arc* copyArc = FindArc(a2, b2, steel);
    EXPECT_TRUE(copyArc->base.flags & ObjFlagSelected);
    EXPECT_FALSE(ab->base.flags & ObjFlagSelected);
    EXPECT_FALSE(bc->base.flags & ObjFlagSelected);
    // The arc copies take the counter's numbers after the nodes'.
    EXPECT_STREQ("Lane_20003", copyArc->name);
}

INSTANTIATE_TEST_SUITE_P(Modes, DuplicateOuterArcs,
                         ::testing::Values(OuterCase{false, 5}, OuterCase{true, 6}));

TEST_F(DuplicateTest, NothingSelectedCopiesNothing) {
    MakeChain();
    Select({});
    // A small value shows that the counter is not raised to a round number when there is nothing
    // to copy.
    root->nameCounter = 5;
    DuplicateSelectedNodes(root->topGraph, true);
    EXPECT_EQ(4u, Names(root->topGraph).size());
    EXPECT_EQ(5u, root->nameCounter);
}

TEST_F(DuplicateTest, TheOffsetFollowsTheDisplayScale) {
    Node* n = Place(ClassSupply, "Depot", 10, 10);
    Select({n});
    // The pointer only has to differ from null; the two hooks set below ignore it.
    BlockHooks().currentDisplay = [] { return reinterpret_cast<GDisplayWidget*>(0x1); };
    // At scale 4 the offset of 20 shrinks to 20 / 4 = 5, so the copy of a node at 10 lands at 15.
    BlockHooks().scale = [](GDisplayWidget*) { return 4.0; };
    std::vector<Node*> damaged;
    // A static variable can be used in a lambda without being captured, which keeps the hook free
    // of captures while it still fills the local vector.
    static std::vector<Node*>* sink = nullptr;
    sink = &damaged;
    BlockHooks().damageVisibleNode = [](GDisplayWidget*, Node* node) { sink->push_back(node); };
    DuplicateSelectedNodes(root->topGraph, false);
    // CopyOf expects an offset of 20 and would miss this copy, so it is taken from the end of the
    // list.
    Node* copy = root->topGraph->lastNode;
    ASSERT_NE(n, copy);
    EXPECT_EQ(15, copy->x);
    EXPECT_EQ(15, copy->y);
    // Exactly one redraw is reported, and it is for the source.
    EXPECT_EQ(std::vector<Node*>{n}, damaged);
}

TEST_F(DuplicateTest, ACopiedBlockGetsItsContentsItsOwnSetAndATreeEntryBesideTheSource) {
    Node* x = Place(ClassSupply, "X", 0, 0);
    Node* y = Place(ClassDemand, "Y", 40, 0);
    Node* z = Place(ClassDemand, "Z", 80, 0);
    Connect(x, y);
    // This arc leaves the coming block. Blocking x and y moves its start onto a border link of the
    // block, which is the case the copy has to reproduce.
    Arc* border = Connect(x, z);
    Block* blk = BlockSelected({x, y}, "Plant");
    ASSERT_NE(nullptr, blk);
    ASSERT_EQ(ClassBALink, Hdr(border->fromLink)->classId);

    Select({&blk->base});
    DuplicateSelectedNodes(root->topGraph, true);
    Block* copy = reinterpret_cast<Block*>(root->topGraph->lastNode);
    // The cast above is valid only if the last node really is a block, so the class is checked
    // before any block field is read.
    ASSERT_EQ(ClassBlock, Hdr(copy)->classId);
    ASSERT_NE(blk, copy);
    ASSERT_NE(nullptr, copy->graph);
    EXPECT_EQ(2u, Names(copy->graph).size());
    EXPECT_EQ(1u, Arcs(copy->graph).size());
    for (Node* n = copy->graph->firstNode; n; n = Next(n)) {
        EXPECT_EQ(copy, n->containingBlock);
        EXPECT_NE(x, n);
    }
    // Its border link stands for the copied inner node's link, and the outer arc was copied to it.
    ASSERT_NE(nullptr, copy->base.attachFirst);
    auto* ba = reinterpret_cast<BALink*>(copy->base.attachFirst);
    ASSERT_NE(nullptr, ba->inner);
    // The border link must lead to a node inside the copy; one that still led to x would tie the
    // copy to the source's contents.
    EXPECT_EQ(copy, ba->inner->node->containingBlock);
    EXPECT_EQ(1, ba->inner->node->border);
    Arc* copiedBorder = FindArc(ba->inner->node, z, steel);
    ASSERT_NE(nullptr, copiedBorder);
    EXPECT_NE(border, copiedBorder);

    ASSERT_NE(nullptr, copy->blockSet);
    EXPECT_EQ(BlockSet, copy->blockSet->kind);
    EXPECT_STREQ(copy->base.name, copy->blockSet->name);
    // The copy's set gets its own tree entry under the same parent as the source's, so the two
    // blocks are siblings.
    BlockTree* e = FindSetEntry(root, copy->blockSet);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(FindSetEntry(root, blk->blockSet)->parent, e->parent);

    // The copy unblocks on its own.
    ASSERT_NE(nullptr, GdUnblock(nullptr, copy));
    EXPECT_EQ(4u, Names(root->topGraph).size());  // Plant, Z and the two copied inner nodes
}

// A block copied inside an opened block joins that block beside its source and closes with it.
TEST_F(DuplicateTest, ABlockCopiedInsideAnOpenedBlockClosesWithIt) {
    Node* x = Place(ClassSupply, "X", 0, 0);
    Node* y = Place(ClassDemand, "Y", 40, 0);
    Node* w = Place(ClassDemand, "W", 80, 0);
    Connect(x, y);
    Block* plant = BlockSelected({x, y}, "Plant");
    Block* outer = BlockSelected({&plant->base, w}, "Outer");
    ASSERT_TRUE(plant && outer);
    // The set outlives the opening of its block: it turns from BlockSet into StructuralSet and
    // remembers what belongs together, so the test follows the set from here on.
    Set* outerSet = outer->blockSet;
    ASSERT_NE(nullptr, GdUnblock(nullptr, outer));
    ASSERT_EQ(StructuralSet, outerSet->kind);

    Select({&plant->base});
    DuplicateSelectedNodes(root->topGraph, true);
    Block* copy = reinterpret_cast<Block*>(root->topGraph->lastNode);
    ASSERT_EQ(ClassBlock, Hdr(copy)->classId);
    ASSERT_NE(plant, copy);
    // Membership in the opened block's set is what lets the later reblocking pick up the copy.
    EXPECT_TRUE(SetContains(outerSet, Hdr(copy)));
    EXPECT_EQ(FindSetEntry(root, outerSet), FindSetEntry(root, copy->blockSet)->parent);

    ReblockAll();
    ASSERT_EQ(BlockSet, outerSet->kind);
    // The block is read from the set again, because the one held in outer was opened above.
    EXPECT_EQ(outerSet->block, copy->base.containingBlock);
    EXPECT_EQ(outerSet->block, plant->base.containingBlock);
    // Outer alone at the top shows that the copy was not left outside.
    EXPECT_EQ((Strings{"Outer"}), Names(root->topGraph));
}

// A hand-typed Risk Adjusted Cost is marked in its bucket; the copies keep the mark, so the
// model-wide recompute (as after a reload) keeps their typed values as it keeps the sources'.
TEST_F(DuplicateTest, CopiesKeepTheHandTypedMarkOfTheirRiskAdjustedCosts) {
    auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
    noRisk->name = OwnedString(NoRiskStrategyName);
    // A multiple of 1 and an addition of 0 leave a cost of 10 at 10. If a copy lost its mark, the
    // recompute would replace 42, 43 or 44 with 10 and the test would see it.
    noRisk->riskMultiple = 1;
    noRisk->riskAddition = 0;
    root->riskFirst = root->riskLast = noRisk;
    Node* s = Place(ClassSupply, "Mine", 0, 0);
    Node* d = Place(ClassDemand, "Shop", 100, 0);
    Arc* sd = Connect(s, d);
    for (Node* n : {s, d}) LSSetString(&n->riskStrategy, NoRiskStrategyName);
    LSSetString(&sd->riskStrategy, NoRiskStrategyName);
    auto at = [](Bucket* b, uint32_t position) { return reinterpret_cast<char*>(b) + position; };
    // Writes cost, typed value and mark into the bucket of each period. The positions of these
    // fields differ by bucket class, so they come from the class's offset table.
    auto type = [&](Bucket* first, int32_t bucketClass, double riskCost) {
        const RiskFieldOffsets* f = RiskFieldsOfBucketClass(bucketClass);
        for (Bucket* b = first; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
            *reinterpret_cast<double*>(at(b, f->cost)) = 10;
            *reinterpret_cast<double*>(at(b, f->riskCost)) = riskCost;
            *reinterpret_cast<int32_t*>(at(b, f->flag)) = 1;
        }
    };
    type(s->firstBucket, ClassSupplyBkt, 42);
    type(d->firstBucket, ClassDemandBkt, 43);
    type(sd->firstBucket, ClassArcBkt, 44);
    Select({s, d});
    DuplicateSelectedNodes(root->topGraph, false);
    Node* s2 = CopyOf(s);
    Node* d2 = CopyOf(d);
    ASSERT_TRUE(s2 && d2);
    Arc* sd2 = FindArc(s2, d2, steel);
    ASSERT_NE(nullptr, sd2);
    UpdateAllRiskAdjustedCosts();
    struct Case {
        Bucket* first;
        int32_t bucketClass;
        double riskCost;
    };
    // The source row is the control; the other three are the copies of the supply, the demand and
    // the arc between them.
    for (const Case& c : {Case{s->firstBucket, ClassSupplyBkt, 42}, Case{s2->firstBucket, ClassSupplyBkt, 42},
                          Case{d2->firstBucket, ClassDemandBkt, 43}, Case{sd2->firstBucket, ClassArcBkt, 44}}) {
        const RiskFieldOffsets* f = RiskFieldsOfBucketClass(c.bucketClass);
        uint32_t k = 0;
        for (Bucket* b = c.first; b; b = reinterpret_cast<Bucket*>(b->base.base.next), ++k) {
            EXPECT_EQ(1, *reinterpret_cast<int32_t*>(at(b, f->flag))) << c.bucketClass << " period " << k;
            EXPECT_EQ(c.riskCost, *reinterpret_cast<double*>(at(b, f->riskCost))) << c.bucketClass << " period " << k;
        }
        // Guards against a loop that passes because a copy has too few buckets or none.
        EXPECT_EQ(root->periodCount, k);
    }
}

TEST_F(DuplicateTest, CopyObjFieldsGivesEqualButSeparateStrings) {
    Node* src = Place(ClassSupply, "Depot", 0, 0);
    Node* dst = Place(ClassSupply, "Other", 0, 0);
    CopyObjFields(Hdr(dst), Hdr(src), false);
    EXPECT_STREQ("Depot", dst->name);
    // Compares the pointers, not the characters: a shared buffer would be freed twice or change
    // under the other node.
    EXPECT_NE(src->name, dst->name);
    root->nameCounter = 4;
    // This variant also makes the name new, and here the counter is used as it stands: 4 gives
    // Depot_4.
    CopyObjFieldsAll(Hdr(dst), Hdr(src));
    EXPECT_STREQ("Depot_4", dst->name);
}

TEST_F(DuplicateTest, DuplicateArcTakesTheCommodityItsBaseUnitAndTheBucketValues) {
    Node* p = Place(ClassSupply, "P", 0, 0);
    Node* q = Place(ClassDemand, "Q", 0, 0);
    Arc* arc = Connect(p, q);
    // 3.25 has an exact binary form, so the copied value can be compared for equality.
    reinterpret_cast<ArcBkt*>(arc->firstBucket)->cost = 3.25;
    Arc* copy = DuplicateArc(arc);
    EXPECT_EQ(steel, copy->commodity);
    ASSERT_NE(nullptr, copy->uom);
    EXPECT_NE(nullptr, copy->firstBucket);
    EXPECT_EQ(3.25, reinterpret_cast<ArcBkt*>(copy->firstBucket)->cost);
    // The copy is not yet linked to any node, so the test has to delete it itself.
    EXPECT_EQ(nullptr, copy->fromLink);
    // Cleared first so that the deletion does not touch steel, which the original arc still uses.
    copy->commodity = nullptr;
    LSDeleteObj(LSTable(), copy, nullptr);
}

}  // namespace
