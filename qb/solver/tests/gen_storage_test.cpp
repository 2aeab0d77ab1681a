// Tests of the storage generators (corrections, the level balance with unit factors and inject,
// minimum/safety/maximum rows, backordered demand) and of the storage cover generators (the cover
// sum, the cover pass with and without outflow arcs, the local cover variant).
#include "gen_families_fixture.h"

#include "kernel/bounds.h"
#include "kernel/uom.h"

namespace {

class StorageGen : public FamilyFixture {
protected:
    // A storage of Goods with every bucket at level [0, inf), the cost per period, no penalties.
    template <typename B = StorageBkt>
    Node* StorageNode(int32_t classId, const char* name, double cost) {
        Node* st = AddNode(classId, name, goods, true, true);
        for (int k = 0; k < Periods(); ++k) {
            auto* b = reinterpret_cast<StorageBkt*>(Bkt<B>(st, k));
            b->cost = b->riskCost = cost;
            b->min = b->safety = 0;
            b->max = LPInfinity;
            b->overCost = b->underCost = b->safetyCost = LPInfinity;
            b->inject = 0;
            b->relaxedConstraint = 0;
        }
        return st;
    }
    // Goods measured in "box" at the node: 1 box = 2 base units.
    void BoxesOfTwo(Node* node) {
        if (!goods->uomTable) goods->uomTable = new UOMConversionTable;
        goods->uomTable->setBaseUom("kg");
        goods->uomTable->factorMap["box"] = {1.0, 2.0};
        if (node->uom) LSGetAllocators().blockFree(node->uom);
        node->uom = LSCopyString("box");
    }
};

TEST_F(StorageGen, SafetyAndMaximumFollowTheMinimum) {
    Node* st = StorageNode(ClassStorage, "St", 1);
    auto* b = Bkt<StorageBkt>(st, 0);
    b->min = 10;
    b->safety = 5;
    b->max = 8;
    b->underCost = 3;
    b->safetyCost = 5;
    Connect(Source("S", 0, 100, 0), st);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(10.0, b->safety);
    EXPECT_DOUBLE_EQ(10.0, b->max);
    EXPECT_DOUBLE_EQ(5.0, b->underCost);
    EXPECT_EQ(3u, ObjectCorrections().size());
    EXPECT_TRUE(InCorrectedSet(b));
    // Below the minimum the shortfall pays the safety cost in the safety row already.
    EXPECT_DOUBLE_EQ(0.0, ColumnAt(b->iStorageUnderV).cost);
    EXPECT_DOUBLE_EQ(10.0, RhsOf(b->iMinC));
    EXPECT_DOUBLE_EQ(10.0, RhsOf(b->iSafetyUnderC));
    EXPECT_DOUBLE_EQ(10.0, RhsOf(b->iMaxC));
    EXPECT_EQ(-1, b->iStorageOverV);  // "Over Cost" 1e20: the level cannot exceed "Max"
}

// Under the series "Safety Stock 1" that field is the safety level: corrected up to "Min" and
// used in the safety row; "Max" follows it.
TEST_F(StorageGen, SafetySeriesSelectsTheSafetyField) {
    if (root->safetyStockSeries) LSGetAllocators().blockFree(root->safetyStockSeries);
    root->safetyStockSeries = LSCopyString("Safety Stock 1");
    Node* st = StorageNode(ClassStorage, "St", 1);
    auto* b = Bkt<StorageBkt>(st, 0);
    b->min = 4;
    b->safety = 6;
    b->safetyStock1 = 2;
    b->safetyStock2 = 1;
    b->max = 5;
    Connect(Source("S", 0, 100, 0), st);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(4.0, b->safetyStock1);
    EXPECT_DOUBLE_EQ(1.0, b->safetyStock2);  // not the series in force
    EXPECT_DOUBLE_EQ(5.0, b->max);           // not below the level in force (4)
    EXPECT_DOUBLE_EQ(4.0, RhsOf(b->iSafetyUnderC));
}

// The level leaves on "-Storage Level" in the unit of the storage's commodity: arcs = f x level.
TEST_F(StorageGen, StorageLevelRowUsesTheUnitFactor) {
    Node* st = StorageNode(ClassStorage, "St", 1);
    BoxesOfTwo(st);
    Bkt<StorageBkt>(st, 0)->inject = 3;
    Node* mon = AddNode(ClassMonitor, "Mon", Reserved("-Storage Level"), false, true);
    auto* mb = Bkt<MonitorBkt>(mon, 0);
    mb->min = 0;
    mb->max = LPInfinity;
    mb->cost = mb->riskCost = 0;
    mb->overCost = mb->underCost = LPInfinity;
    Arc* levelArc = Connect(st, mon, Reserved("-Storage Level"));
    EXPECT_DOUBLE_EQ(3.0, GenerateAndSolve());
    auto* b = Bkt<StorageBkt>(st, 0);
    EXPECT_DOUBLE_EQ(2.0, Coefficient(b->iStorageC, b->iStorageV));
    EXPECT_DOUBLE_EQ(6.0, Flow(levelArc, 0));
}

TEST_F(StorageGen, RelaxedBucketHasZeroLimitsAndNoMaximumRow) {
    Node* st = StorageNode(ClassStorage, "St", 1);
    auto* b = Bkt<StorageBkt>(st, 0);
    b->min = b->safety = 10;
    b->max = 20;
    b->relaxedConstraint = 1;
    Connect(Source("S", 0, 100, 0), st);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(0.0, RhsOf(b->iMinC));
    EXPECT_DOUBLE_EQ(0.0, RhsOf(b->iSafetyUnderC));
    EXPECT_EQ(-1, b->iMaxC);
    EXPECT_EQ(-1, b->iStorageC);  // nothing on "-Storage Level"
}

// Three periods, the node in boxes of 2 kg: supply 40, 0, 10 kg; demand 10, 20, 16 kg; inject 3
// boxes in P2. By hand: levels 15, 8, 5 boxes, storage cost 1 per box: 28.
TEST_F(StorageGen, LevelBalanceWithUnitFactorAndInject) {
    AddPeriods(2);
    Node* st = StorageNode(ClassStorage, "St", 1);
    BoxesOfTwo(st);
    Bkt<StorageBkt>(st, 1)->inject = 3;
    const double supplied[] = {40, 0, 10}, taken[] = {10, 20, 16};
    Node* s = Source("S", 0, 0, 0);
    Node* d = Sink("D", 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        SetSupply(s, k, supplied[k], supplied[k], 0);
        SetDemand(d, k, taken[k], taken[k], 0);
    }
    Arc* in = Connect(s, st);
    Arc* out = Connect(st, d);
    EXPECT_DOUBLE_EQ(28.0, GenerateAndSolve());
    const double expected[] = {15, 8, 5};
    double previous = 0;
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageBkt>(st, k);
        const double level = X(b->iStorageV);
        EXPECT_NEAR(expected[k], level, 1e-7) << "P" << k + 1;
        EXPECT_NEAR(level, previous + Flow(in, k) / 2 - Flow(out, k) / 2 + b->inject, 1e-7) << "P" << k + 1;
        previous = level;
    }
}

// Demand served from stock or backordered: supply only in P2, demand 30 in each period, revenue
// 10, under cost 2. By hand: P1's 30 is backordered (2 + 10 for the period) and served in P2 with
// P2's own 30: supply 60, backorder 30 x 12, revenue -60 x 10: 60 + 360 - 600 = -180.
TEST_F(StorageGen, StorageDemandBackordersIntoTheNextPeriod) {
    AddPeriods(1);
    Node* sd = StorageNode<StorageDemandBkt>(ClassStorageDemand, "SD", 1);
    for (int k = 0; k < 2; ++k) {
        auto* b = Bkt<StorageDemandBkt>(sd, k);
        b->demand = 30;
        b->revenue = 10;
        b->base.underCost = 2;
        b->base.safetyCost = 0;
    }
    Node* s = Source("S", 0, 0, 1);
    SetSupply(s, 1, 0, 100, 1);
    Connect(s, sd);
    EXPECT_DOUBLE_EQ(-180.0, GenerateAndSolve());
    auto* p1 = Bkt<StorageDemandBkt>(sd, 0);
    auto* p2 = Bkt<StorageDemandBkt>(sd, 1);
    EXPECT_DOUBLE_EQ(30.0, X(p1->iBackorderV));
    EXPECT_DOUBLE_EQ(60.0, X(p2->iDemandFlowV));
    EXPECT_DOUBLE_EQ(12.0, ColumnAt(p1->iBackorderV).cost);
    EXPECT_DOUBLE_EQ(-10.0, ColumnAt(p1->iDemandFlowV).cost);
}

TEST_F(StorageGen, RevenueFromRiskAdjustedCostWhenAsked) {
    Node* sd = StorageNode<StorageDemandBkt>(ClassStorageDemand, "SD", 1);
    auto* b = Bkt<StorageDemandBkt>(sd, 0);
    b->revenue = 10;
    b->base.riskCost = 7;
    root->useRACForRevenue = 1;
    Connect(Source("S", 0, 100, 1), sd);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(-7.0, ColumnAt(b->iDemandFlowV).cost);
    EXPECT_EQ(-1, b->iBackorderV);  // "Under Cost" 1e20: no backorders
}

// ---- Cover.

TEST_F(StorageGen, CoverPeriodsToQuantityOfLaterDemand) {
    AddPeriods(3);
    Node* st = AddNode(ClassStorageCoverLocal, "L", goods, true, true);
    const double demand[] = {5, 10, 20, 30};
    for (int k = 0; k < 4; ++k) Bkt<StorageCoverLocalBkt>(st, k)->demand = demand[k];
    auto* first = Bkt<StorageCoverLocalBkt>(st, 0);
    auto* last = Bkt<StorageCoverLocalBkt>(st, 3);
    struct Case {
        void* bucket;
        double cover, quantity;
    } cases[] = {{first, 2.5, 10 + 20 + 0.5 * 30}, {first, 5, 10 + 20 + 3 * 30}, {last, 2, 60},
                 {first, 0, 0},                    {first, -1, 0},                  {first, 0.5, 5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.quantity, CoverPeriodsToQuantity(c.bucket, c.cover)) << c.cover;
}

class CoverGen : public StorageGen {
protected:
    // A StorageCover of Goods over the periods with the "Demand" values and covers.
    Node* Cover(const std::vector<double>& demand, double minCover, double safetyCover, double maxCover) {
        Node* st = AddNode(ClassStorageCover, "SC", goods, true, true);
        for (int k = 0; k < Periods(); ++k) {
            auto* b = Bkt<StorageCoverBkt>(st, k);
            b->cost = b->riskCost = 1;
            b->minCover = minCover;
            b->safetyCover = safetyCover;
            b->maxCover = maxCover;
            b->underCost = 100;
            b->safetyCost = 0;
            b->overCost = LPInfinity;
            b->inject = 0;
            b->demand = demand[static_cast<size_t>(k)];
            b->relaxedConstraint = 0;
        }
        return st;
    }
};

// Without outflow arcs the cover columns are fixed at cover sums of "Demand" and no cover rows
// exist. Bucket P1 with demand 20, 30 after it: min 1 -> 20, safety 2 -> 50, max 3 -> 80.
TEST_F(CoverGen, WithoutOutArcsCoverColumnsAreFixed) {
    AddPeriods(2);
    Node* sc = Cover({10, 20, 30}, 1, 2, 3);
    Connect(Source("S", 0, 1000, 1), sc);
    EXPECT_TRUE(Generate());
    auto* b = Bkt<StorageCoverBkt>(sc, 0);
    const struct {
        int32_t column;
        double value;
    } fixed[] = {{b->iMinCoverV, 20}, {b->iSafetyCoverV, 50}, {b->iMaxCoverV, 80}};
    for (const auto& f : fixed) {
        EXPECT_DOUBLE_EQ(f.value, ColumnAt(f.column).lower);
        EXPECT_DOUBLE_EQ(f.value, ColumnAt(f.column).upper);
    }
    for (int k = 0; k < 3; ++k) {
        auto* bk = Bkt<StorageCoverBkt>(sc, k);
        EXPECT_EQ(-1, bk->iMinCoverC);
        EXPECT_EQ(-1, bk->iSafetyCoverC);
        EXPECT_EQ(-1, bk->iMaxCoverC);
        EXPECT_EQ(-1, bk->iOutflowV);
    }
}

// With an outflow arc the minimum cover row asks level(t) >= outflow of the next period (the
// last period covers itself). Demand 10, 20, 30 supplied at 1 and stored at 1: levels 20, 30, 30;
// supply 60 + 30, storage 80: 170.
TEST_F(CoverGen, MinimumCoverOnTheNextPeriodsOutflow) {
    AddPeriods(2);
    Node* sc = Cover({0, 0, 0}, 1, 1, LPInfinity);
    Node* d = Sink("D", 0, 0, 0);
    const double taken[] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) SetDemand(d, k, taken[k], taken[k], 0);
    Connect(Source("S", 0, 1000, 1), sc);
    Connect(sc, d);
    EXPECT_DOUBLE_EQ(170.0, GenerateAndSolve());
    const double levels[] = {20, 30, 30};
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageCoverBkt>(sc, k);
        EXPECT_NEAR(levels[k], X(b->iStorageV), 1e-7) << "P" << k + 1;
        EXPECT_EQ(-1, b->iMaxCoverC);  // "Max Cover" 1e20
        EXPECT_EQ(-1, b->iMaxC);
    }
    auto* p1 = Bkt<StorageCoverBkt>(sc, 0);
    EXPECT_DOUBLE_EQ(1.0, Coefficient(p1->iMinCoverC, Bkt<StorageCoverBkt>(sc, 1)->iOutflowV));
    EXPECT_DOUBLE_EQ(-1.0, Coefficient(p1->iMinCoverC, p1->iMinCoverV));
}

// The cover pass on P1 of a node with an outflow arc: which cover rows exist and how the cover
// columns are bounded (demand 10, 20, 30 on the buckets).
TEST_F(CoverGen, CoverPassTargets) {
    struct Case {
        const char* name;
        double minCover, safetyCover, maxCover;
        uint8_t relaxed;
        bool minRow, safetyRow, maxRow;
        double minUpper, maxLower, maxUpper;
    } cases[] = {
        {"AllRows", 1, 1.5, 2, 0, true, true, true, LPInfinity, 0, LPInfinity},
        {"Relaxed", 1, 1.5, 2, 1, false, false, false, 0, 0, LPInfinity},
        {"ZeroCovers", 0, 0, 0, 0, false, false, false, 0, 0, 0},
        {"NoMaximum", 1, 1, LPInfinity, 0, true, true, false, LPInfinity, 0, LPInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddPeriods(2);
        Node* sc = Cover({10, 20, 30}, c.minCover, c.safetyCover, c.maxCover);
        for (int k = 0; k < 3; ++k) Bkt<StorageCoverBkt>(sc, k)->relaxedConstraint = c.relaxed;
        Connect(Source("S", 0, 1000, 1), sc);
        Connect(sc, Sink("D", 0, 1000, 0));
        EXPECT_TRUE(Generate());
        auto* b = Bkt<StorageCoverBkt>(sc, 0);
        EXPECT_EQ(c.minRow, b->iMinCoverC >= 0);
        EXPECT_EQ(c.safetyRow, b->iSafetyCoverC >= 0);
        EXPECT_EQ(c.maxRow, b->iMaxCoverC >= 0);
        EXPECT_EQ(!c.relaxed && c.maxCover < LPInfinity, b->iMaxC >= 0);
        EXPECT_DOUBLE_EQ(c.minUpper, ColumnAt(b->iMinCoverV).upper);
        EXPECT_DOUBLE_EQ(c.maxLower, ColumnAt(b->iMaxCoverV).lower);
        EXPECT_DOUBLE_EQ(c.maxUpper, ColumnAt(b->iMaxCoverV).upper);
        if (c.maxRow) {
            // Max Cover 2 from P1: P2's outflow whole and the last period's once more.
            EXPECT_DOUBLE_EQ(1.0, Coefficient(b->iMaxCoverC, Bkt<StorageCoverBkt>(sc, 1)->iOutflowV));
            EXPECT_DOUBLE_EQ(1.0, Coefficient(b->iMaxCoverC, Bkt<StorageCoverBkt>(sc, 2)->iOutflowV));
            EXPECT_DOUBLE_EQ(-1.0, Coefficient(b->iMaxCoverC, b->iMaxCoverV));
        }
    }
}

// The "Cover:" the node shows after a solve is the cover its rows asked for, in the node's unit:
// the arcs' outflow converted from the commodity's base unit, the node's own "Demand" as it is.
// Node in boxes of 2 kg, minimum cover 1; out by arc 10, 20, 30 kg, own demand 0, 5, 0 boxes:
// the levels 15, 15, 15 boxes cover one period each.
TEST_F(CoverGen, DisplayedCoverIsTheSolvesCoverInTheNodesUnit) {
    AddPeriods(2);
    Node* sc = Cover({0, 5, 0}, 1, 1, LPInfinity);
    BoxesOfTwo(sc);
    Node* d = Sink("D", 0, 0, 0);
    const double taken[] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) SetDemand(d, k, taken[k], taken[k], 0);
    Connect(Source("S", 0, 1000, 1), sc);
    Arc* out = Connect(sc, d);
    ASSERT_TRUE(out);
    ASSERT_FALSE(std::isnan(GenerateAndSolve()));
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageCoverBkt>(sc, k);
        b->storage = X(b->iStorageV);
        Bkt<ArcBkt>(out, k)->flow = X(Bkt<ArcBkt>(out, k)->iFlowV);
    }
    const double levels[] = {15, 15, 15};
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageCoverBkt>(sc, k);
        EXPECT_NEAR(levels[k], b->storage, 1e-7) << "P" << k + 1;
        EXPECT_NEAR(1.0, *static_cast<const double*>(GetStorageCoverBktCover(b, nullptr)), 1e-7) << "P" << k + 1;
    }
}

TEST_F(CoverGen, CoverCorrections) {
    Node* sc = Cover({10}, 1e21, 1e21, 5);
    Connect(Source("S", 0, 1000, 1), sc);
    EXPECT_TRUE(Generate());
    auto* b = Bkt<StorageCoverBkt>(sc, 0);
    EXPECT_DOUBLE_EQ(100.0, b->minCover);
    EXPECT_DOUBLE_EQ(100.0, b->safetyCover);
    EXPECT_DOUBLE_EQ(100.0, b->maxCover);
}

// The local variant measures its covers on "Demand": the same 170 as above, served from its own
// demand instead of an arc.
TEST_F(CoverGen, LocalCoverOnOwnDemand) {
    AddPeriods(2);
    Node* l = AddNode(ClassStorageCoverLocal, "L", goods, true, true);
    const double demand[] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageCoverLocalBkt>(l, k);
        b->cost = b->riskCost = 1;
        b->minCover = b->safetyCover = 1;
        b->max = LPInfinity;
        b->maxInCover = 0;
        b->underCost = 100;
        b->safetyCost = 0;
        b->overCost = LPInfinity;
        b->inject = 0;
        b->demand = demand[k];
        b->relaxedConstraint = 0;
    }
    Connect(Source("S", 0, 1000, 1), l);
    EXPECT_DOUBLE_EQ(170.0, GenerateAndSolve());
    // "Safety Cost" 0 is not above the cost: corrected to cost + 1, once per period. Nothing else is
    // corrected: without a "Max" the maximum's cover column is in no row and stays at 0.
    EXPECT_EQ(3, CorrectionsOf("Safety Cost"));
    EXPECT_EQ(3u, ObjectCorrections().size());
    EXPECT_EQ(0.0, X(Bkt<StorageCoverLocalBkt>(l, 2)->iMaxCoverV));
    EXPECT_NEAR(20.0, X(Bkt<StorageCoverLocalBkt>(l, 0)->iStorageV), 1e-7);
    EXPECT_DOUBLE_EQ(20.0, RhsOf(Bkt<StorageCoverLocalBkt>(l, 0)->iStorageUnderC));
}

TEST_F(CoverGen, LocalCoverMaximumRowAndCostCap) {
    Node* l = AddNode(ClassStorageCoverLocal, "L", goods, true, true);
    auto* b = Bkt<StorageCoverLocalBkt>(l, 0);
    b->cost = 1e21;
    b->riskCost = 1;
    b->minCover = b->safetyCover = 0;
    b->max = 40;
    b->maxInCover = 0;
    b->underCost = LPInfinity;
    b->safetyCost = 0;
    b->overCost = 1e19;
    b->relaxedConstraint = 0;
    Connect(Source("S", 0, 1000, 1), l);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(100.0, b->cost);
    // over - level >= -40
    EXPECT_EQ('G', SenseOf(b->iStorageOverC));
    EXPECT_DOUBLE_EQ(-40.0, RhsOf(b->iStorageOverC));
    EXPECT_DOUBLE_EQ(1.0, Coefficient(b->iStorageOverC, b->iStorageOverV));
    EXPECT_DOUBLE_EQ(-1.0, Coefficient(b->iStorageOverC, b->iStorageV));
}

// "Max expressed as Cover" Yes: level - over <= the cover quantity of "Max" (fixed column).
TEST_F(CoverGen, LocalMaximumAsCover) {
    AddPeriods(2);
    Node* l = AddNode(ClassStorageCoverLocal, "L", goods, true, true);
    const double demand[] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StorageCoverLocalBkt>(l, k);
        b->cost = b->riskCost = 1;
        b->minCover = b->safetyCover = 0;
        b->max = 1.5;
        b->maxInCover = 1;
        b->underCost = LPInfinity;
        b->safetyCost = 2;
        b->overCost = 10;
        b->demand = demand[k];
        b->relaxedConstraint = 0;
    }
    Connect(Source("S", 0, 1000, 1), l);
    EXPECT_TRUE(Generate());
    auto* b = Bkt<StorageCoverLocalBkt>(l, 0);
    EXPECT_EQ('L', SenseOf(b->iStorageOverC));
    EXPECT_DOUBLE_EQ(0.0, RhsOf(b->iStorageOverC));
    EXPECT_DOUBLE_EQ(-1.0, Coefficient(b->iStorageOverC, b->iStorageOverV));
    EXPECT_DOUBLE_EQ(1.0, Coefficient(b->iStorageOverC, b->iStorageV));
    EXPECT_DOUBLE_EQ(-1.0, Coefficient(b->iStorageOverC, b->iMaxCoverV));
    EXPECT_DOUBLE_EQ(20.0 + 0.5 * 30.0, ColumnAt(b->iMaxCoverV).lower);
    EXPECT_DOUBLE_EQ(20.0 + 0.5 * 30.0, ColumnAt(b->iMaxCoverV).upper);
}

}  // namespace
