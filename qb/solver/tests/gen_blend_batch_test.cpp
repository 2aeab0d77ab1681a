// Tests of the blender and separator constraints (component shares of the blend), the batch
// generator (set-up columns, run-length correction, MIP columns) and the promotion generator
// (sales lifted by promotion quantities, corrections).
#include "gen_families_fixture.h"
#include "kernel/sets.h"
#include "solver/exceptions.h"

namespace {

class BlendGen : public FamilyFixture {
protected:
    // Blender "Bl" (TP 10, no make-up slack) of A (from SA at cost 1) and B (from SB at cost 5)
    // into Goods, with the components' Min and Max Parts, delivering 100 to the demand D.
    struct BlendOfTwo {
        Node* bl;
        Commodity* a;
        Commodity* b;
        Arc* fromA;
        Arc* fromB;
    };
    BlendOfTwo BlendAB(double aMin, double aMax, double bMin, double bMax) {
        BlendOfTwo m{};
        m.a = AddCommodityNamed("A");
        m.b = AddCommodityNamed("B");
        Node* sa = Source("SA", 0, 1000, 1, m.a);
        Node* sb = Source("SB", 0, 1000, 5, m.b);
        auto* blender = AddNode<Blender>(ClassBlender, "Bl", m.a, false, true);
        m.bl = &blender->base;
        blender->makeUpSlack = 0;
        AddAllocationAttachPoint(m.bl, FindAttach(root, m.b, AttachInput));
        AddAllocationAttachPoint(m.bl, FindAttach(root, goods, AttachOutput));
        Bkt<BlenderBkt>(m.bl, 0)->totalParts = 10;
        SetParts(LinkOn(m.bl, true, m.a), aMin, aMax);
        SetParts(LinkOn(m.bl, true, m.b), bMin, bMax);
        m.fromA = Connect(sa, m.bl, m.a);
        m.fromB = Connect(sb, m.bl, m.b);
        Connect(m.bl, Sink("D", 100, 100, 0));
        return m;
    }
    void SetParts(AttachLink* link, double minParts, double maxParts) {
        auto* b = LinkBkt<BlenderLinkBkt>(link, 0);
        b->minParts = minParts;
        b->maxParts = maxParts;
        b->underCost = b->overCost = LPInfinity;
    }
};

// Blender with TP 10: B (Min Parts 3) costs 5, A costs 1; 100 blended. By hand: B >= 30% of the
// blend, so 70 x 1 + 30 x 5 = 220.
TEST_F(BlendGen, MinPartsHoldsTheComponentShare) {
    const BlendOfTwo m = BlendAB(0, 10, 3, 10);
    Node* bl = m.bl;
    Commodity* a = m.a;
    Commodity* bC = m.b;
    Bkt<BlenderBkt>(bl, 0)->relaxedConstraint = 0;
    EXPECT_DOUBLE_EQ(220.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(70.0, Flow(m.fromA, 0));
    EXPECT_DOUBLE_EQ(30.0, Flow(m.fromB, 0));
    auto* lb = LinkBkt<BlenderLinkBkt>(LinkOn(bl, true, bC), 0);
    EXPECT_EQ('L', SenseOf(lb->iMinPartsC));
    EXPECT_DOUBLE_EQ(3.0, Coefficient(lb->iMinPartsC, Bkt<BlenderBkt>(bl, 0)->iFlowV));
    EXPECT_DOUBLE_EQ(-10.0, Coefficient(lb->iMinPartsC, lb->iFlowV));
    EXPECT_EQ(-1, lb->iMaxPartsC);  // TP is not above Max Parts
    EXPECT_EQ(-1, LinkBkt<BlenderLinkBkt>(LinkOn(bl, true, a), 0)->iMinPartsC);  // Min Parts 0
}

// Max Parts 4 of TP 10 caps the cheap component at 40%: 40 x 1 + 60 x 5 = 340.
TEST_F(BlendGen, MaxPartsCapsTheComponentShare) {
    BlendAB(0, 4, 0, 10);
    EXPECT_DOUBLE_EQ(340.0, GenerateAndSolve());
}

TEST_F(BlendGen, BlenderWithoutInputsHoldsItsOutputAtZero) {
    Node* bl = AddNode(ClassBlender, "Bl", goods, true, false);
    Arc* out = Connect(bl, Sink("D", 0, 100, -5));
    // Another arc keeps the problem from being empty.
    Connect(Source("S", 0, 10, 1), Sink("D2", 0, 100, 0));
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(0.0, Flow(out, 0));
    EXPECT_EQ(-1, Bkt<BlenderBkt>(bl, 0)->iFlowC);
}

// Separator with TP 5 splits 50 into X (Min Parts 2) and Y (Min Parts 3): at least 20 and 30, so
// exactly those; cost 20 x 1 + 30 x 2 = 80.
TEST_F(BlendGen, SeparatorSplitsByMinParts) {
    Commodity* xC = AddCommodityNamed("X");
    Commodity* yC = AddCommodityNamed("Y");
    Node* s = Source("S", 50, 50, 0);
    auto* sep = AddNode<Separator>(ClassSeparator, "Sp", goods, false, true);
    Node* sp = &sep->base;
    sep->allowWaste = 0;
    AddAllocationAttachPoint(sp, FindAttach(root, xC, AttachOutput));
    AddAllocationAttachPoint(sp, FindAttach(root, yC, AttachOutput));
    Bkt<SeparatorBkt>(sp, 0)->totalParts = 5;
    SetParts(LinkOn(sp, false, xC), 2, 5);
    SetParts(LinkOn(sp, false, yC), 3, 5);
    Connect(s, sp);
    Arc* toX = Connect(sp, Sink("DX", 0, 1000, 1, xC), xC);
    Arc* toY = Connect(sp, Sink("DY", 0, 1000, 2, yC), yC);
    EXPECT_DOUBLE_EQ(80.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(20.0, Flow(toX, 0));
    EXPECT_DOUBLE_EQ(30.0, Flow(toY, 0));
}

// ---- Batch.

class BatchGen : public FamilyFixture {
protected:
    Node* BatchNode(double setup, double minRunLength, double batchSize) {
        Node* b = AddNode(ClassBatch, "B", goods, true, true);
        auto* bb = Bkt<BatchBkt>(b, 0);
        bb->setup = setup;
        bb->minRunLength = minRunLength;
        bb->batchSize = batchSize;
        bb->fix = 0;
        bb->relaxedConstraint = 0;
        return b;
    }
};

TEST_F(BatchGen, SetupWithoutRunLengthIsCorrectedToOne) {
    Node* s = Source("S", 0, 100, 1);
    Node* b = BatchNode(2, 0, 10);
    Connect(s, b);
    Arc* out = Connect(b, Sink("D", 0, 100, -3));
    // A plain LP: the batch passes flow (100 x (1 - 3)).
    EXPECT_DOUBLE_EQ(-200.0, GenerateAndSolve());
    auto* bb = Bkt<BatchBkt>(b, 0);
    EXPECT_DOUBLE_EQ(1.0, bb->minRunLength);
    EXPECT_EQ(1, CorrectionsOf("Minimum Run Length"));
    EXPECT_TRUE(InCorrectedSet(bb));
    EXPECT_DOUBLE_EQ(100.0, Flow(out, 0));
    // No MIP columns, and the set-up column of a bucket not held fixed is pinned at 0.
    EXPECT_EQ(-1, bb->iBatchV);
    EXPECT_EQ(-1, bb->iMinRunLengthV);
    EXPECT_DOUBLE_EQ(0.0, ColumnAt(bb->iSetupV).upper);
}

// The set-up column: pinned at 0 unless held fixed; held fixed with a batch mode it is fixed at
// "Setup" when the bucket produces and at 0 when it does not.
TEST_F(BatchGen, SetupColumnBounds) {
    struct Case {
        uint8_t fix;
        int32_t batchMode;
        double setup, flow, lower, upper;
    } cases[] = {{0, 0, 2, 5, 0, 0},           {0, 1, 2, 5, 0, 0},          {1, 0, 2, 5, 0, LPInfinity},
                 {1, 1, 2, 5, 2, 2},           {1, 1, 2, 0, 0, 0},          {1, 1, 0, 5, 0, LPInfinity}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.fix) << " " << c.batchMode << " " << c.setup << " " << c.flow);
        TearDown();
        SetUp();
        root->solve.batchMode = c.batchMode;
        Node* b = BatchNode(c.setup, 1, 10);
        auto* bb = Bkt<BatchBkt>(b, 0);
        bb->fix = c.fix;
        bb->flow = c.flow;
        Connect(Source("S", 0, 100, 1), b);
        Connect(b, Sink("D", 0, 100, 0));
        EXPECT_TRUE(Generate());
        EXPECT_DOUBLE_EQ(c.lower, ColumnAt(bb->iSetupV).lower);
        EXPECT_DOUBLE_EQ(c.upper, ColumnAt(bb->iSetupV).upper);
        // A held-fixed batch keeps its stored flow.
        EXPECT_DOUBLE_EQ(c.fix ? c.flow : LPInfinity, ColumnAt(bb->iFlowV).upper);
    }
}

TEST_F(BatchGen, EffectiveMinRunLengthRoundsToWholeBatches) {
    struct Case {
        double run, size;
        uint8_t relaxed;
        double expected;
    } cases[] = {{25, 10, 0, 30}, {30, 10, 0, 30}, {25, 0, 0, 25}, {25, LPInfinity, 0, 25},
                 {0, 10, 0, 0},   {25, 10, 1, 0},  {-4, 10, 0, 0}};
    BatchBkt b{};
    for (const Case& c : cases) {
        b.minRunLength = c.run;
        b.batchSize = c.size;
        b.relaxedConstraint = c.relaxed;
        EXPECT_DOUBLE_EQ(c.expected, EffectiveMinRunLength(&b)) << c.run << " / " << c.size;
    }
}

// Run-length MIP: whole batches (integer) and a semi-continuous run of at least 30.
TEST_F(BatchGen, RunLengthMipColumnsAndRows) {
    root->solve.minRunLenMode = 1;
    root->solve.mrlLP = AlgMip;
    SetActiveAlgorithm(AlgMip);
    Node* s = Source("S", 0, 100, 1);
    Node* b = BatchNode(0, 25, 10);
    Connect(s, b);
    Connect(b, Sink("D", 0, 100, -3));
    GenerateMatrix(root);
    auto* bb = Bkt<BatchBkt>(b, 0);
    ASSERT_GE(bb->iMinRunLengthV, 0);
    ASSERT_GE(bb->iBatchV, 0);
    EXPECT_EQ(1, LastMatrixLoadResult());
    if (LastMatrixLoadResult() == 1) {
        EXPECT_DOUBLE_EQ(30.0, ColumnAt(bb->iMinRunLengthV).lower);
        EXPECT_EQ('S', ColumnAt(bb->iMinRunLengthV).type);
        EXPECT_EQ('I', ColumnAt(bb->iBatchV).type);
        EXPECT_DOUBLE_EQ(10.0, Coefficient(bb->iBatchC, bb->iBatchV));
        EXPECT_DOUBLE_EQ(-1.0, Coefficient(bb->iMinRunLengthC, bb->iMinRunLengthV));
    }
}

// The run-length column's bound, taken from the Supply and Demand at the batch's ends, lets every
// flow the model allows through: a Supply's over column and the stock it carries in, a Demand's
// over column and the stock it carries on. Supply S -> batch B (minimum run 3) -> Demand D, the
// optimum by hand; a bound at the ends' Max alone made each of these infeasible.
TEST_F(BatchGen, RunLengthBoundAdmitsOverAndStockAtTheEnds) {
    struct Case {
        const char* name;
        int periods;
        double expected;
        double runUpper;  // the run column's upper bound where the ends give one, else 0
        void (*shape)(FamilyFixture*, Node* s, Node* d);
    };
    static const Case cases[] = {
        // 20 needed, Max 10: 10 more at the over cost 5 (4 above the cost). 20 x 1 + 10 x 4.
        {"supply over", 1, 60.0, 0.0,
         [](FamilyFixture*, Node* s, Node* d) {
             Bkt<SupplyBkt>(s, 0)->overCost = 5;
             SetBounds(Bkt<DemandBkt>(d, 0), 20, 20, 0);
         }},
        // 20 must go out, Max 5 taken: 15 more at the over cost 2. 20 x 1 + 15 x 2.
        {"demand over", 1, 50.0, 0.0,
         [](FamilyFixture*, Node* s, Node* d) {
             SetBounds(Bkt<SupplyBkt>(s, 0), 20, 20, 1);
             SetBounds(Bkt<DemandBkt>(d, 0), 0, 5, 0);
             Bkt<DemandBkt>(d, 0)->overCost = 2;
         }},
        // 20 needed in the second period, 10 from each period's supply, 10 held over at 0.5: 20 + 5.
        {"supply stock", 2, 25.0, 0.0,
         [](FamilyFixture*, Node* s, Node* d) {
             for (int k = 0; k < 2; ++k) {
                 auto* b = Bkt<SupplyBkt>(s, k);
                 b->storageCost = 0.5;
                 b->storageMin = 0;
                 b->storageMax = 100;
             }
             SetBounds(Bkt<DemandBkt>(d, 0), 0, 0, 0);
             SetBounds(Bkt<DemandBkt>(d, 1), 20, 20, 0);
             Bkt<SupplyBkt>(s, 1)->max = 10;
         }},
        // Supply only in the first period, 20 needed in the second: the demand stores 20 at 0.25.
        {"demand stock", 2, 25.0, 0.0,
         [](FamilyFixture*, Node* s, Node* d) {
             SetBounds(Bkt<SupplyBkt>(s, 0), 0, 20, 1);
             SetBounds(Bkt<SupplyBkt>(s, 1), 0, 0, 1);
             SetBounds(Bkt<DemandBkt>(d, 0), 0, 0, 0);
             SetBounds(Bkt<DemandBkt>(d, 1), 20, 20, 0);
             for (int k = 0; k < 2; ++k) {
                 auto* b = Bkt<DemandBkt>(d, k);
                 b->storageCost = 0.25;
                 b->storageMin = 0;
                 b->storageMax = 100;
             }
         }},
        // Neither over columns nor stock: the ends' Max bounds the run (the demand's 7).
        {"plain", 1, 7.0, 7.0,
         [](FamilyFixture*, Node*, Node* d) { SetBounds(Bkt<DemandBkt>(d, 0), 7, 7, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.periods > 1) AddPeriods(c.periods - 1);
        root->solve.minRunLenMode = 1;
        root->solve.mrlLP = AlgMip;
        SetActiveAlgorithm(AlgMip);
        Node* s = Source("S", 0, 10, 1);
        Node* d = Sink("D", 0, 100, 0);
        Node* b = BatchNode(0, 3, 0);
        for (int k = 1; k < Periods(); ++k) {
            auto* bk = Bkt<BatchBkt>(b, k);
            bk->setup = bk->batchSize = 0;
            bk->minRunLength = 3;
            bk->fix = bk->relaxedConstraint = 0;
        }
        Connect(s, b);
        Connect(b, d);
        c.shape(this, s, d);
        EXPECT_NEAR(c.expected, GenerateAndSolve(), 1e-6);
        if (c.runUpper > 0.0) {
            EXPECT_DOUBLE_EQ(c.runUpper, ColumnAt(Bkt<BatchBkt>(b, 0)->iMinRunLengthV).upper);
        }
    }
}

// ---- Promotion: price 10, base demand 50, 2 extra sales per promotion unit (cost 3), goods at 1,
// at most 100 sold. By hand: 100 sold needs 25 promotion units: -1000 + 100 + 75 = -825.
class PromotionGen : public FamilyFixture {
protected:
    Node* PromotionNode(double price, double base, double maxDemand, double effect) {
        Node* p = AddNode(ClassPromotion, "Pr", goods, false, true);
        auto* b = Bkt<PromotionBkt>(p, 0);
        b->price = price;
        b->baseDemand = base;
        b->maxDemand = maxDemand;
        b->minSales = 0;
        b->salesPerPromotion = effect;
        b->fix = 0;
        return p;
    }
};

TEST_F(PromotionGen, PromotionLiftsSales) {
    Commodity* promos = Reserved("-Promotions");
    ASSERT_NE(nullptr, promos);
    Node* p = PromotionNode(10, 50, 100, 2);
    Connect(Source("S", 0, 1000, 1), p);
    Connect(Source("Ad", 0, 1000, 3, promos), p, promos);
    EXPECT_DOUBLE_EQ(-825.0, GenerateAndSolve());
    auto* b = Bkt<PromotionBkt>(p, 0);
    EXPECT_DOUBLE_EQ(100.0, X(b->iDemandV));
    EXPECT_DOUBLE_EQ(25.0, X(b->iPromoV));
}

TEST_F(PromotionGen, WithoutPromotionArcsSalesStopAtBaseDemand) {
    Node* p = PromotionNode(10, 50, 100, 2);
    Connect(Source("S", 0, 1000, 1), p);
    EXPECT_DOUBLE_EQ(-450.0, GenerateAndSolve());
    EXPECT_EQ(-1, Bkt<PromotionBkt>(p, 0)->iPromoC);
}

TEST_F(PromotionGen, PriceAndDemandCorrections) {
    Node* p = PromotionNode(-3, 80, 50, 0);
    Bkt<PromotionBkt>(p, 0)->minSales = 90;
    Connect(Source("S", 0, 1000, 1), p);
    EXPECT_TRUE(Generate());
    auto* b = Bkt<PromotionBkt>(p, 0);
    EXPECT_DOUBLE_EQ(0.0, b->price);
    EXPECT_DOUBLE_EQ(80.0, b->minSales);
    EXPECT_DOUBLE_EQ(80.0, b->maxDemand);
    EXPECT_EQ(3u, ObjectCorrections().size());
}

// A blender's exception sets take its link buckets of the same period: a component over its Max
// Parts in the third of four periods puts only that period's blender bucket in "-Over", as the
// check of one bucket says.
TEST_F(BlendGen, ExceptionSetsReadEachPeriodsLinkBuckets) {
    AddPeriods(3);
    const BlendOfTwo m = BlendAB(0, 10, 0, 4);
    AttachLink* linkB = LinkOn(m.bl, true, m.b);
    for (int k = 0; k < Periods(); ++k) {
        Bkt<BlenderBkt>(m.bl, k)->outFlow = 100;
        Bkt<BlenderBkt>(m.bl, k)->totalParts = 10;
        auto* lb = LinkBkt<BlenderLinkBkt>(linkB, k);
        lb->minParts = 0;
        lb->maxParts = 4;
        lb->commodityFlow = k == 2 ? 50 : 30;  // 5 parts against 4 in the third period
    }
    DeleteExceptionSets();
    EXPECT_EQ(1, CollectExceptionSets());
    Set* over = FindSetByName(root, "-Over", LinkSet);
    ASSERT_NE(nullptr, over);
    SolveCollections c;
    for (int k = 0; k < Periods(); ++k) {
        Bucket* b = &Bkt<BlenderBkt>(m.bl, k)->base;
        EXPECT_EQ(k == 2, SetContains(over, &b->base.base.base)) << k;
        EXPECT_EQ(BucketHasException(b, nullptr, 0, c), SetContains(over, &b->base.base.base)) << k;
    }
}

}  // namespace
