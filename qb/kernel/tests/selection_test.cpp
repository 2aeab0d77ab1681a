// The selection commands, the block selection pass, the connection check, node alignment and the
// node type conversion of the selection, on a model of three periods without a display (the
// display hooks record what they were asked to damage).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "blocks_fixture.h"
#include "kernel/backups.h"
#include "kernel/nodealign.h"
#include "kernel/nodebox.h"
#include "kernel/selection.h"
#include "kernel/transform.h"
#include "kernel/walkers.h"

namespace {

using Strings = std::vector<std::string>;
std::set<const void*> g_damaged;
int g_frames = 0;
int g_updates = 0;

class SelectionTest : public BlockModelFixture {
protected:
    void SetUp() override {
        BlockModelFixture::SetUp();
        AppendPeriods(2);
        g_damaged.clear();
        g_frames = g_updates = 0;
        SelectionHooks() = SelectionDisplayHooks{};
        SelectionHooks().damageNode = [](Node* n) { g_damaged.insert(n); };
        SelectionHooks().damageVisibleNode = [](Node* n) { g_damaged.insert(n); };
        SelectionHooks().damageArc = [](Arc* a) { g_damaged.insert(a); };
        SelectionHooks().damageVisibleArc = [](Arc* a) { g_damaged.insert(a); };
        BlockHooks().beginRedraw = [] { ++g_frames; };
        BlockHooks().updateDamage = [] { ++g_updates; };
        // Another test may have left the conversion without its graph service.
        TransformHooks().addNodeToGraph = AddNodeToGraph;
    }
    void TearDown() override {
        SelectionHooks() = SelectionDisplayHooks{};
        SetDrawnNodeBoxLookup(nullptr);
        ClearObjBackups();
        BlockModelFixture::TearDown();
    }

    static Bucket* BucketAt(Element* owner, int k) {
        Bucket* b = owner->base.base.classId == ClassArc ? reinterpret_cast<Arc*>(owner)->firstBucket
                                                         : reinterpret_cast<Node*>(owner)->firstBucket;
        for (; b && k > 0; --k) b = reinterpret_cast<Bucket*>(b->base.base.next);
        return b;
    }
    static void SetFlow(Arc* a, int k, double flow) { reinterpret_cast<ArcBkt*>(BucketAt(&a->base, k))->flow = flow; }
    static bool Sel(Element* e) { return (e->flags & ObjFlagSelected) != 0; }
    static bool Sel(Node* n) { return Sel(&n->base); }
    static bool Sel(Arc* a) { return Sel(&a->base); }
    static bool Marked(Element* e) { return (e->flags & ObjFlagMarked) != 0; }
    static bool BktSel(Element* e, int k) { return (BucketAt(e, k)->base.flags & ObjFlagSelected) != 0; }
    static bool BktMarked(Element* e, int k) { return (BucketAt(e, k)->base.flags & ObjFlagMarked) != 0; }
    static void SelectArc(Arc* a) {
        a->base.flags |= ObjFlagSelected;
        a->currentBucket->base.flags |= ObjFlagSelected;
    }

    // A -> B -> C with flow 5 on both arcs in every period.
    void MakeChain() {
        a = Place(ClassSupply, "A", 0, 0);
        b = Place(ClassStorage, "B", 100, 0);
        c = Place(ClassDemand, "C", 200, 0);
        ab = Connect(a, b);
        bc = Connect(b, c);
        for (int k = 0; k < 3; ++k) SetFlow(ab, k, 5), SetFlow(bc, k, 5);
        ClearSelection();
    }
    // New objects may come selected: nothing selected or marked, in any period.
    void ClearSelection() {
        ForEachNodeAndArc(
            root->topGraph,
            [](void*, void* o) {
                auto* e = static_cast<Element*>(o);
                e->flags &= ~(ObjFlagSelected | ObjFlagMarked);
                for (int k = 0; Bucket* bk = BucketAt(e, k); ++k) bk->base.flags &= ~(ObjFlagSelected | ObjFlagMarked);
                return 0;
            },
            nullptr);
    }

    Node *a = nullptr, *b = nullptr, *c = nullptr;
    Arc *ab = nullptr, *bc = nullptr;
};

// ---- Reachability and adjacency.

TEST_F(SelectionTest, AllPathsFromSelectsEveryNodeAndArcDownstream) {
    MakeChain();
    Select({a});
    SelectPaths(root, true, false);
    EXPECT_TRUE(Sel(b) && Sel(c) && Sel(ab) && Sel(bc));
    EXPECT_TRUE(BktSel(&c->base, 0) && BktSel(&bc->base, 0));
    EXPECT_EQ(1, g_frames);
    EXPECT_EQ(1, g_updates);
    EXPECT_EQ((std::set<const void*>{b, c, ab, bc}), g_damaged);  // A did not change
    for (Node* n : {a, b, c}) EXPECT_EQ(0u, n->base.flags & ObjFlagSetTemp1);
}

TEST_F(SelectionTest, UsedPathsStopAtAnArcWithoutFlowInTheCurrentPeriod) {
    MakeChain();
    SetFlow(bc, 0, 0.0);
    SetFlow(bc, 1, 7.0);  // another period's flow does not count
    Select({a});
    SelectPaths(root, true, true);
    EXPECT_TRUE(Sel(b) && Sel(ab));
    EXPECT_FALSE(Sel(c) || Sel(bc));
    // A flow that is not a number counts as used.
    SetFlow(bc, 0, std::nan(""));
    SelectPaths(root, true, true);
    EXPECT_TRUE(Sel(c) && Sel(bc));
}

TEST_F(SelectionTest, PathsToWalkUpstreamAndExpandNodesSelectedBefore) {
    MakeChain();
    Node* d = Place(ClassSupply, "D", 0, 100);
    Arc* db = Connect(d, b);
    SetFlow(db, 0, 1);
    ClearSelection();
    Select({c, b});
    SelectPaths(root, false, false);
    EXPECT_TRUE(Sel(a) && Sel(d) && Sel(ab) && Sel(bc) && Sel(db));
}

TEST_F(SelectionTest, AdjacentNodesTakeOneStepAndSelectNoArc) {
    MakeChain();
    Select({a});
    NodesFromNodeCB(root, false);
    EXPECT_TRUE(Sel(b));
    EXPECT_FALSE(Sel(c) || Sel(ab) || Sel(bc));
    Select({c});
    SetFlow(bc, 0, 0.0);
    NodesToNodeCB(root, true);
    EXPECT_FALSE(Sel(b));
    NodesToNodeCB(root, false);
    EXPECT_TRUE(Sel(b));
    EXPECT_FALSE(Sel(a));
}

// ---- Class filters, unselect, marks.

TEST_F(SelectionTest, SelectNodesByClassTreatsArcsAndAllAsNoFilter) {
    MakeChain();
    for (int32_t filter : {0, int32_t(ClassArc), int32_t(ClassNode), -3, 9999}) {
        Select({});
        SelectNodeCB(root, filter);
        EXPECT_TRUE(Sel(a) && Sel(b) && Sel(c)) << filter;
        EXPECT_FALSE(Sel(ab)) << filter;
    }
    Select({});
    SelectNodeCB(root, ClassSupply);
    EXPECT_TRUE(Sel(a));
    EXPECT_FALSE(Sel(b) || Sel(c));

    SelectAllNodesAndArcs(root);
    EXPECT_TRUE(Sel(b) && Sel(ab) && Sel(bc));
    UnselectNodeCB(root, ClassStorage);
    EXPECT_FALSE(Sel(b));
    EXPECT_TRUE(Sel(a) && Sel(c) && Sel(ab));
    UnselectAllArcs(root);
    EXPECT_FALSE(Sel(ab) || Sel(bc));
    EXPECT_TRUE(Sel(a));
    UnselectAll(root);
    EXPECT_FALSE(Sel(a) || Sel(c));
}

TEST_F(SelectionTest, UnselectClearsEveryPeriodAndReachesInsideBlocks) {
    MakeChain();
    BucketAt(&a->base, 2)->base.flags |= ObjFlagSelected;  // another period only
    Node* d = Place(ClassDemand, "D", 0, 0);
    Select({d});
    Block* blk = GdBlockNodes(nullptr, root->topGraph, "Blk", nullptr, 1);
    ASSERT_NE(nullptr, blk);
    Select({});
    Select({d}, blk->graph);
    UnselectAll(root);
    EXPECT_FALSE(BktSel(&a->base, 2));
    EXPECT_FALSE(Sel(d) || BktSel(&d->base, 0));
}

TEST_F(SelectionTest, MarkUnmarkAndExchangeRoundTrip) {
    MakeChain();
    Select({a, b});
    SelectArc(ab);
    MarkSelectedNodes(root);
    EXPECT_TRUE(Marked(&a->base) && BktMarked(&a->base, 0));
    EXPECT_FALSE(Sel(a) || Sel(b));
    EXPECT_TRUE(Sel(ab));  // arcs are not marked
    UnmarkAll(root);
    EXPECT_TRUE(Sel(a) && Sel(b));
    EXPECT_FALSE(Marked(&a->base) || BktMarked(&b->base, 0));

    // A marked, B selected, C both: exchange twice gives A and B back, C ends selected only.
    Select({b, c});
    a->base.flags |= ObjFlagMarked;
    a->currentBucket->base.flags |= ObjFlagMarked;
    c->base.flags |= ObjFlagMarked;
    c->currentBucket->base.flags |= ObjFlagMarked;
    ExchangeMarkedSelected(root);
    EXPECT_TRUE(Sel(a) && !Marked(&a->base));
    EXPECT_TRUE(Marked(&b->base) && !Sel(b));
    EXPECT_TRUE(Sel(c) && !Marked(&c->base));
    ExchangeMarkedSelected(root);
    EXPECT_TRUE(Marked(&a->base) && !Sel(a));
    EXPECT_TRUE(Sel(b) && !Marked(&b->base));
    EXPECT_TRUE(Marked(&c->base) && !Sel(c));
    EXPECT_EQ(0u, c->currentBucket->base.flags & ObjFlagSetTemp1);
}

// ---- Flow, capacity and sources.

TEST_F(SelectionTest, UnusedSelectsIdleNodesAndArcBucketsPerPeriod) {
    MakeChain();
    Node* lonely = Place(ClassDemand, "L", 0, 0);
    ClearSelection();
    SetFlow(bc, 0, 0.0);
    SetFlow(bc, 1, -2.0);
    SetFlow(ab, 2, 0.0);
    Select({a});
    SelectUnused(root, true, false);
    EXPECT_TRUE(Sel(lonely) && Sel(c));  // C's only arc has no flow in the current period
    EXPECT_FALSE(Sel(a) || Sel(b));      // every node was unselected first

    SelectArc(ab);
    SelectUnused(root, false, true);
    EXPECT_FALSE(Sel(ab));                    // current period's flow is 5
    EXPECT_TRUE(BktSel(&ab->base, 2));        // a bucket of another period is selected alone
    EXPECT_TRUE(Sel(bc) && BktSel(&bc->base, 1));
    EXPECT_TRUE(Sel(lonely));                 // nodes untouched
}

TEST_F(SelectionTest, CapacityCommandsUseTheBucketsBounds) {
    MakeChain();
    Node* m = Place(ClassMachine, "M", 0, 0);
    for (int k = 0; k < 3; ++k) {
        auto* s = reinterpret_cast<SupplyBkt*>(BucketAt(&a->base, k));
        s->max = 10;
        s->used = k == 0 ? 10 : 4;
        auto* mb = reinterpret_cast<MachineBkt*>(BucketAt(&m->base, k));
        mb->max = 10;
        mb->used = k == 1 ? 10 : 2;
    }
    Select({c});
    SelectArc(ab);
    NodeAtCapacityCB(root, ClassMachine);
    EXPECT_TRUE(Sel(c));    // another class keeps its selection
    EXPECT_FALSE(Sel(ab));  // every arc is unselected
    EXPECT_FALSE(Sel(m));
    EXPECT_TRUE(BktSel(&m->base, 1));  // at capacity in another period: bucket only
    EXPECT_FALSE(Sel(a));

    NodeAtCapacityCB(root, 0);
    EXPECT_TRUE(Sel(a));
    EXPECT_FALSE(Sel(c));
    NodesOverCapacityCB(root, ClassSupply);  // strictly over: nothing
    EXPECT_FALSE(Sel(a));

    auto* arcBucket = reinterpret_cast<ArcBkt*>(ab->currentBucket);
    arcBucket->max = 5;
    SelectArcsAtCapacity(root);
    EXPECT_TRUE(Sel(ab));
    EXPECT_FALSE(Sel(bc));
}

TEST_F(SelectionTest, ArcsBetweenSelectedNodes) {
    MakeChain();
    Select({a, b});
    SelectArcsBetweenSelectedNodes(root);
    EXPECT_TRUE(Sel(ab));
    EXPECT_FALSE(Sel(bc));
}

TEST_F(SelectionTest, MultiSourcedBlocksNeedTwoSourcesWithFlowAndSingleSource) {
    Node* s1 = Place(ClassSupply, "S1", 0, 0);
    Node* s2 = Place(ClassSupply, "S2", 0, 100);
    Node* inner = Place(ClassDemand, "In", 100, 0);
    Node* inner2 = Place(ClassDemand, "In2", 100, 100);
    Select({inner});
    Block* one = GdBlockNodes(nullptr, root->topGraph, "One", nullptr, 1);
    Select({inner2});
    Block* two = GdBlockNodes(nullptr, root->topGraph, "Two", nullptr, 1);
    ASSERT_TRUE(one && two);
    Select({});
    // One fed by S1 twice (two commodities), Two by S1 and S2.
    Commodity* iron = NewCommodity("Iron");
    Arc* x1 = Connect(s1, &one->base);
    Arc* x2 = Connect(s1, &one->base, iron);
    Arc* y1 = Connect(s1, &two->base);
    Arc* y2 = Connect(s2, &two->base);
    for (Arc* arc : {x1, x2, y1, y2}) SetFlow(arc, 0, 3);
    ClearSelection();
    for (Block* blk : {one, two}) reinterpret_cast<BlockBkt*>(blk->base.currentBucket)->singleSrc = 1;
    SelectMultiSourcedBlocks(root);
    EXPECT_FALSE(Sel(&one->base.base));
    EXPECT_TRUE(Sel(&two->base.base));
    // Without "Single Src", or with one of the two arcs idle: not selected.
    Select({});
    SetFlow(y2, 0, 0);
    SelectMultiSourcedBlocks(root);
    EXPECT_FALSE(Sel(&two->base.base));
    SetFlow(y2, 0, 3);
    reinterpret_cast<BlockBkt*>(two->base.currentBucket)->singleSrc = 0;
    SelectMultiSourcedBlocks(root);
    EXPECT_FALSE(Sel(&two->base.base));
}

TEST_F(SelectionTest, SelectAllBucketsSpreadsAcrossPeriods) {
    MakeChain();
    BucketAt(&b->base, 2)->base.flags |= ObjFlagSelected;
    b->base.flags |= ObjFlagMarked;
    SelectAllBuckets(root);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(BktSel(&b->base, k));
    EXPECT_TRUE(Sel(b) && !Marked(&b->base));
    EXPECT_FALSE(Sel(a));
}

// ---- Rules over buckets, period markers, current period scope.

TEST_F(SelectionTest, BucketRuleSelectsPerBucketAndMarksOnlyItsPeriods) {
    MakeChain();
    constexpr uint32_t kChanged = 0x1000;
    BucketAt(&b->base, 1)->base.flags |= kChanged;
    BucketAt(&bc->base, 1)->base.flags |= kChanged;
    Select({a});
    // A marker left by an earlier solve is cleared.
    Period* first = root->firstPeriod;
    auto* second = reinterpret_cast<Period*>(first->base.base.base.next);
    auto* third = reinterpret_cast<Period*>(second->base.base.base.next);
    third->base.base.flags |= 0x4 | 0x2;
    SelectBucketsWhere(
        root, [](Bucket* bk, void* flag) { return (bk->base.flags & *static_cast<uint32_t*>(flag)) != 0; },
        const_cast<uint32_t*>(&kChanged), true);
    EXPECT_TRUE(BktSel(&b->base, 1) && BktSel(&bc->base, 1));
    EXPECT_FALSE(Sel(a) || Sel(b));  // current period (first) holds no changed bucket
    EXPECT_EQ(0u, first->base.base.flags & 0x4);
    EXPECT_NE(0u, second->base.base.flags & 0x4);
    EXPECT_EQ(0u, third->base.base.flags & 0x4);
    EXPECT_EQ(0u, third->base.base.flags);  // the other bits of the word go as well
    // Without period marks the marker bits are not touched.
    SelectBucketsWhere(root, [](Bucket*, void*) { return true; }, nullptr, false);
    EXPECT_EQ(0u, first->base.base.flags & 0x4);
    EXPECT_TRUE(Sel(a) && Sel(ab));
}

TEST_F(SelectionTest, CurrentPeriodObjectsFlagTheCurrentPeriod) {
    MakeChain();
    auto* second = reinterpret_cast<Period*>(root->firstPeriod->base.base.base.next);
    second->base.base.flags |= ObjFlagSelected;
    SelectCurrentPeriodObjects(root);
    EXPECT_EQ(0u, second->base.base.flags & ObjFlagSelected);
    EXPECT_EQ(0u, root->currentPeriod->base.base.flags & ObjFlagSelected);  // nothing selected
    BucketAt(&b->base, 2)->base.flags |= ObjFlagSelected;
    SelectCurrentPeriodObjects(root);
    EXPECT_NE(0u, root->currentPeriod->base.base.flags & ObjFlagSelected);
    EXPECT_TRUE(Sel(b));
}

// ---- Blocks.

TEST_F(SelectionTest, SyncSelectsBlocksHoldingASelectedNodeAndNeverClears) {
    Node* p = Place(ClassSupply, "P", 0, 0);
    Node* q = Place(ClassDemand, "Q", 10, 10);
    Node* r = Place(ClassDemand, "R", 20, 20);
    // A new block comes selected: the selection is cleared before each blocking.
    auto blockOf = [&](std::initializer_list<Node*> nodes, const char* name) {
        ClearSelection();
        Select(nodes);
        return GdBlockNodes(nullptr, root->topGraph, name, nullptr, 1);
    };
    Block* inner = blockOf({q}, "Inner");
    Block* outer = blockOf({p, &inner->base}, "Outer");
    Block* idle = blockOf({r}, "Idle");
    ASSERT_TRUE(inner && outer && idle);
    ClearSelection();
    // Q (inside Inner inside Outer) selected in the current and the last period; Idle's bucket
    // selected before the pass.
    SetSelected(q, true);
    BucketAt(&q->base, 2)->base.flags |= ObjFlagSelected;
    idle->base.currentBucket->base.flags |= ObjFlagSelected;
    SyncSelectionToBlocks(root);
    EXPECT_TRUE(Sel(&outer->base.base));
    EXPECT_TRUE(BktSel(&outer->base.base, 0) && BktSel(&outer->base.base, 2));
    EXPECT_FALSE(BktSel(&outer->base.base, 1));
    EXPECT_TRUE(BktSel(&inner->base.base, 0));  // the inner block on the way
    EXPECT_TRUE(Sel(&idle->base.base));         // follows its bucket, which stays
    EXPECT_EQ(0, g_frames);                     // no redraw of its own
    EXPECT_TRUE(g_damaged.count(outer) && g_damaged.count(idle));

    EXPECT_EQ(Strings{"R"}, Names(idle->graph));
    EXPECT_FALSE(BlockContentSelected(idle->graph, 0));
    EXPECT_TRUE(BlockContentSelected(outer->graph, 2));
    EXPECT_FALSE(BlockContentSelected(nullptr, 0));
}

TEST_F(SelectionTest, MarkNodeSelectedStepHonoursItsFilter) {
    MakeChain();
    int32_t supply = ClassSupply;
    MarkNodeSelectedCB(&supply, b);
    EXPECT_FALSE(Sel(b));
    MarkNodeSelectedCB(&supply, a);
    MarkNodeSelectedCB(nullptr, c);
    EXPECT_TRUE(Sel(a) && Sel(c) && BktSel(&c->base, 0));
    c->base.flags |= ObjFlagMarked;  // already selected: left alone
    MarkNodeSelectedCB(nullptr, c);
    EXPECT_TRUE(Marked(&c->base));
}

// ---- Connection check (no display: no message, no "-Found").

TEST_F(SelectionTest, ConnectionCheckSelectsTheWrongNodesOnly) {
    MakeChain();
    Node* loose = Place(ClassDemand, "Loose", 0, 0);
    In(loose);  // an input without an arc
    Node* bare = Place(ClassSupply, "Bare", 0, 0);  // no attach point at all
    ClearSelection();
    Select({a, b});
    SelectArc(ab);
    EXPECT_TRUE(ValidateNodeConnections(root, false));
    EXPECT_TRUE(Sel(loose) && Sel(bare));
    EXPECT_FALSE(Sel(a) || Sel(b) || Sel(ab));
    EXPECT_EQ(nullptr, FindSetByName(root, "-Found", AnySetKind));

    // Selected only: the check covers the selected nodes, and the temporary set goes again.
    Select({a, loose});
    EXPECT_TRUE(ValidateNodeConnections(root, true));
    EXPECT_TRUE(Sel(loose));
    EXPECT_FALSE(Sel(a) || Sel(bare));
    EXPECT_EQ(nullptr, FindSetByName(root, "__tmpSetName__", AnySetKind));
    Select({a, c});
    EXPECT_FALSE(ValidateNodeConnections(root, true));
    EXPECT_FALSE(Sel(a) || Sel(c));
}

TEST_F(SelectionTest, ConnectionCheckWithADisplayFillsFoundAndTellsTheOutcome) {
    MakeChain();
    // A display that exists; nothing of it is touched but the registered hooks.
    BlockHooks().currentDisplay = [] { return reinterpret_cast<GDisplayWidget*>(&g_frames); };
    EXPECT_FALSE(ValidateNodeConnections(root, false));
    EXPECT_NE(std::string::npos, LogText().find("All nodes are connected correctly."));
    EXPECT_EQ(nullptr, FindSetByName(root, "-Found", AnySetKind));
    EXPECT_EQ(1, g_updates);

    // "-Found" of an earlier check loses its members to the wrong nodes of this one.
    Set* found = CreateSet(root, "-Found", LinkSet, 0);
    ASSERT_NE(nullptr, found);
    AddToSet(found, Hdr(c->currentBucket));
    Node* loose = Place(ClassDemand, "Loose", 0, 0);
    In(loose);
    ClearSelection();
    Select({loose, a});
    EXPECT_TRUE(ValidateNodeConnections(root, true));
    EXPECT_NE(std::string::npos, LogText().find("Incorrectly connected nodes. Check the -Found User set."));
    EXPECT_EQ(found, FindSetByName(root, "-Found", AnySetKind));
    EXPECT_TRUE(SetContains(found, Hdr(loose->currentBucket)));
    EXPECT_FALSE(SetContains(found, Hdr(c->currentBucket)));
    EXPECT_FALSE(SetContains(found, Hdr(a->currentBucket)));
    Select({a});
    EXPECT_FALSE(ValidateNodeConnections(root, true));
    EXPECT_NE(std::string::npos, LogText().find("Selected nodes are connected correctly."));
    EXPECT_TRUE(SetContains(found, Hdr(loose->currentBucket)));  // kept when nothing is wrong
    BlockHooks().currentDisplay = nullptr;
}

// ---- Alignment.

TEST_F(SelectionTest, ColumnAlignmentSpacesEvenlyAtTheMiddleX) {
    Node* n1 = Place(ClassSupply, "N1", 40, 300);
    Node* n2 = Place(ClassSupply, "N2", 11, 10);
    Node* n3 = Place(ClassSupply, "N3", 301, 50);
    Place(ClassSupply, "Other", 7, 7);
    Select({n1, n2, n3});
    AlignNodesColumn(root, nullptr, false);
    EXPECT_EQ(10, n2->y);
    EXPECT_EQ(155, n3->y);
    EXPECT_EQ(300, n1->y);
    for (Node* n : {n1, n2, n3}) EXPECT_EQ(301 / 2 + 11 / 2, n->x);
    EXPECT_EQ(1, g_updates);
}

TEST_F(SelectionTest, SortedAlignmentOrdersByteWiseAndEqualEndsUseTheBoxSize) {
    Node* lower = Place(ClassSupply, "a1", 0, 100);
    Node* upper = Place(ClassSupply, "B2", 0, 100);
    SetDrawnNodeBoxLookup([](Node* n, int32_t* w, int32_t* h) {
        *w = 30;
        *h = n->name[0] == 'a' ? 12 : 20;
    });
    Select({lower, upper});
    AlignNodesColumn(root, nullptr, true);
    EXPECT_EQ(100, upper->y);  // "B2" first
    EXPECT_EQ(140, lower->y);  // 2 x the taller box
    std::vector<Node*> row{lower, upper};
    lower->x = 500, upper->x = -20;
    AlignNodesRow(root, &row, true);
    EXPECT_EQ(0, upper->x);  // a negative x counts as 0
    EXPECT_EQ(500, lower->x);
    EXPECT_EQ(lower->y, upper->y);
}

// Nodes spread over the whole coordinate range (a laid-out model's far corners) keep their ends.
TEST_F(SelectionTest, AlignmentOverTheWholeCoordinateRange) {
    Node* a = Place(ClassSupply, "A", 0, 5);
    Node* b = Place(ClassSupply, "B", 2147483000, 5);
    Select({a, b});
    AlignNodesRow(root, nullptr, false);
    EXPECT_EQ(0, a->x);
    EXPECT_EQ(2147483000, b->x);
}

TEST_F(SelectionTest, AlignmentOfOneNodeChangesNothing) {
    Node* n = Place(ClassSupply, "N", 33, 44);
    Select({n});
    AlignNodesColumn(root, nullptr, false);
    AlignNodesRow(root, nullptr, false);
    EXPECT_EQ(33, n->x);
    EXPECT_EQ(44, n->y);
    EXPECT_EQ(0, g_frames + g_updates);
    NodeListBounds bounds;
    EXPECT_EQ(0, ComputeNodeListBounds({}, &bounds));
    EXPECT_EQ(2147483647, bounds.minX);
    EXPECT_EQ(0, bounds.maxY);
}

// ---- Transformation.

TEST_F(SelectionTest, TransformConvertsOnlySelectedNodesOfTheSourceClass) {
    Node* stock = Place(ClassStock, "St", 10, 20);
    Node* demand = Place(ClassDemand, "Dm", 30, 40);
    Node* idle = Place(ClassStock, "Idle", 50, 60);
    Select({stock, demand});
    PushObjBackup(MakeObjBackup(Hdr(demand)));
    EXPECT_EQ(1u, CountObjBackups());
    EXPECT_EQ(1, TransformSelectedNodes(root, ClassStock, ClassSupply));
    EXPECT_EQ(0u, CountObjBackups());
    Node* made = FindNodeByName(root->topGraph, "St", nullptr);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(ClassSupply, Hdr(made)->classId);
    EXPECT_EQ(10, made->x);
    EXPECT_TRUE(g_damaged.count(made));
    EXPECT_EQ(ClassDemand, Hdr(demand)->classId);
    EXPECT_TRUE(Sel(demand));
    EXPECT_EQ(ClassStock, Hdr(idle)->classId);
    EXPECT_EQ(0, TransformSelectedNodes(root, ClassBatch, ClassStock));
}

}  // namespace
