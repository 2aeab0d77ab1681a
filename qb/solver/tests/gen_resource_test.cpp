// Tests of the resource and monitor generators: machine capacity with its amount/over/under split,
// the machine-delta change rows and fixed change charge, and monitors on a commodity or on the
// storage levels.
#include "gen_families_fixture.h"

#include <fstream>
#include <sstream>

namespace {

class ResourceGen : public FamilyFixture {
protected:
    // A resource of Goods with capacity [min, max] at the cost, without penalties.
    Node* Resource(int32_t classId, const char* name, double min, double max, double cost) {
        Node* m = AddNode(classId, name, goods, true, false);
        for (int k = 0; k < Periods(); ++k) {
            auto* b = Bkt<MachineBkt>(m, k);
            b->min = min;
            b->max = max;
            b->cost = b->riskCost = cost;
            b->overCost = b->underCost = LPInfinity;
            b->fix = 0;
            b->relaxedConstraint = 0;
        }
        return m;
    }
};

// Machine, crew and tool share one generator: capacity min..max, the over column missing when its
// cost is infinite, the under column priced "Under Cost" - "Cost".
TEST_F(ResourceGen, CapacityWithPricedShortfall) {
    for (int32_t classId : {ClassMachine, ClassCrew, ClassTool}) {
        SCOPED_TRACE(classId);
        TearDown();
        SetUp();
        Node* m = Resource(classId, "M", 20, 100, 1);
        auto* b = Bkt<MachineBkt>(m, 0);
        b->underCost = 50;
        Node* d = Sink("D", 0, 1000, -10);
        Connect(m, d);
        // Capacity 100 at most (no over column); every unit earns 10 and costs 1.
        EXPECT_DOUBLE_EQ(-900.0, GenerateAndSolve());
        EXPECT_EQ(-1, b->iOverV);
        EXPECT_DOUBLE_EQ(49.0, ColumnAt(b->iUnderV).cost);
        EXPECT_DOUBLE_EQ(20.0, ColumnAt(b->iAmountV).lower);
        EXPECT_DOUBLE_EQ(100.0, ColumnAt(b->iAmountV).upper);
        EXPECT_DOUBLE_EQ(100.0, X(b->iFlowV));
    }
}

// A machine whose demand is small uses the under column below its minimum at "Under Cost" - "Cost".
TEST_F(ResourceGen, ShortfallBelowMinimumIsPenalised) {
    Node* m = Resource(ClassMachine, "M", 20, 100, 1);
    Bkt<MachineBkt>(m, 0)->underCost = 50;
    Node* d = Sink("D", 5, 5, 0);
    Connect(m, d);
    // 5 units used: 5 x 1 + 15 short x 49.
    EXPECT_DOUBLE_EQ(5.0 + 15.0 * 49.0, GenerateAndSolve());
}

TEST_F(ResourceGen, CorrectionsOfCostsPenaltiesAndLimits) {
    Node* m = Resource(ClassMachine, "M", 30, 10, 1e25);
    auto* b = Bkt<MachineBkt>(m, 0);
    b->riskCost = 4;
    b->overCost = 3;
    Node* d = Sink("D", 0, 1000, 0);
    Connect(m, d);
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(10000.0, b->cost);
    EXPECT_DOUBLE_EQ(10001.0, b->overCost);
    EXPECT_DOUBLE_EQ(30.0, b->max);
    EXPECT_TRUE(InCorrectedSet(b));
    EXPECT_EQ(3u, ObjectCorrections().size());
}

// The reserved-time output counts in the machine's balance: a batch drawing set-up time takes it
// from the same capacity.
TEST_F(ResourceGen, BalanceIncludesEveryOutputArc) {
    Node* m = Resource(ClassMachine, "M", 0, 100, 0);
    Node* d = Sink("D", 0, 1000, -1);
    Connect(m, d);
    EXPECT_TRUE(Generate());
    auto* b = Bkt<MachineBkt>(m, 0);
    EXPECT_DOUBLE_EQ(1.0, Coefficient(b->iConserveC, b->iFlowV));
    EXPECT_DOUBLE_EQ(-1.0, Coefficient(b->iConserveC, Bkt<ArcBkt>(m->outFirst, 0)->iFlowV));
    EXPECT_EQ('E', SenseOf(b->iConserveC));
}

// MachineDelta with "Max Up Change" 10 and 40 used (held fixed) in P1: P2 uses at most 50; the
// change cost is a fixed charge in every period. Objective by hand: revenue 1 per unit
// -(40 + 50) plus 2 periods x change cost.
struct DeltaCase {
    const char* name;
    double changeCost;
    bool relaxedP2;
    double objective;
    double usedP2;
};

class MachineDeltaGen : public ResourceGen, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(MachineDeltaGen, UpChangeLimitAndChangeCharge) {
    const DeltaCase& c = GetParam();
    AddPeriods(1);
    Node* m = Resource(ClassMachineDelta, "MD", 0, 1000, 0);
    for (int k = 0; k < 2; ++k) {
        auto* b = Bkt<MachineDeltaBkt>(m, k);
        b->maxUpChange = 10;
        b->maxDownChange = LPInfinity;
        b->changeCost = c.changeCost;
    }
    auto* p1 = Bkt<MachineDeltaBkt>(m, 0);
    auto* p2 = Bkt<MachineDeltaBkt>(m, 1);
    p1->base.fix = 1;
    p1->base.used = 40;
    p2->base.relaxedConstraint = c.relaxedP2 ? 1 : 0;
    Node* d = Sink("D", 0, 1000, -1);
    Connect(m, d);
    EXPECT_DOUBLE_EQ(c.objective, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(40.0, X(p1->base.iFlowV));
    EXPECT_DOUBLE_EQ(c.usedP2, X(p2->base.iFlowV));
    EXPECT_EQ(-1, p1->iUpC);  // the first period has no change row
    EXPECT_EQ(c.relaxedP2, p2->iUpC < 0);  // a relaxed bucket has no change row
    EXPECT_EQ(-1, p2->iDownC);  // "Max Down Change" 1e20
    EXPECT_DOUBLE_EQ(1.0, ColumnAt(p2->iChangeCostV).lower);
    EXPECT_DOUBLE_EQ(1.0, ColumnAt(p2->iChangeCostV).upper);
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineDeltaGen,
                         ::testing::Values(DeltaCase{"ChangeCost25", 25, false, -90 + 50, 50},
                                           DeltaCase{"NoChangeCost", LPInfinity, false, -90, 50},
                                           DeltaCase{"RelaxedP2", 25, true, -1040 + 50, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceGen, MachineDeltaDownChange) {
    AddPeriods(1);
    Node* m = Resource(ClassMachineDelta, "MD", 0, 1000, 0);
    for (int k = 0; k < 2; ++k) {
        auto* b = Bkt<MachineDeltaBkt>(m, k);
        b->maxUpChange = LPInfinity;
        b->maxDownChange = 15;
        b->changeCost = LPInfinity;
    }
    auto* p1 = Bkt<MachineDeltaBkt>(m, 0);
    p1->base.fix = 1;
    p1->base.used = 40;
    Node* d = Sink("D", 0, 1000, 1);  // using costs: as little as the down change allows
    Connect(m, d);
    EXPECT_DOUBLE_EQ(40.0 + 25.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(25.0, X(Bkt<MachineDeltaBkt>(m, 1)->base.iFlowV));
}

// During a restricted solve a bucket without the restriction mark keeps its stored use; a marked
// one is free. The monitor keeps its "Amount:" the same way.
TEST_F(ResourceGen, RestrictedSolveHoldsUnmarkedBucketsFixed) {
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        TearDown();
        SetUp();
        Node* m = Resource(ClassMachine, "M", 0, 100, 0);
        auto* b = Bkt<MachineBkt>(m, 0);
        b->used = 12;
        Node* mon = AddNode(ClassMonitor, "Mon", goods, false, true);
        auto* mb = Bkt<MonitorBkt>(mon, 0);
        mb->min = 0;
        mb->max = 100;
        mb->cost = mb->riskCost = 0;
        mb->overCost = mb->underCost = LPInfinity;
        mb->amount = 7;
        if (marked) {
            b->base.base.flags |= ObjFlagRestricted;
            mb->base.base.flags |= ObjFlagRestricted;
        }
        Connect(m, mon);
        RestrictedSolveActive = true;
        EXPECT_TRUE(Generate());
        RestrictedSolveActive = false;
        EXPECT_DOUBLE_EQ(marked ? 0.0 : 12.0, ColumnAt(b->iFlowV).lower);
        EXPECT_DOUBLE_EQ(marked ? LPInfinity : 12.0, ColumnAt(b->iFlowV).upper);
        EXPECT_DOUBLE_EQ(marked ? LPInfinity : 7.0, ColumnAt(mb->iFlowV).upper);
    }
}

// With "RiskCostModel" set the LP prices the risk adjusted cost; the model keeps both costs.
TEST_F(ResourceGen, RiskCostModelPricesTheRiskAdjustedCost) {
    root->solve.riskCostModel = 1;
    Node* m = Resource(ClassMachine, "M", 0, 10, 1);
    auto* b = Bkt<MachineBkt>(m, 0);
    b->riskCost = 3;
    b->underCost = 20;
    Connect(m, Sink("D", 10, 10, 0));
    EXPECT_DOUBLE_EQ(30.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(3.0, ColumnAt(b->iFlowV).cost);
    EXPECT_DOUBLE_EQ(17.0, ColumnAt(b->iUnderV).cost);  // "Under Cost" less the cost in force
    EXPECT_DOUBLE_EQ(1.0, b->cost);
    EXPECT_DOUBLE_EQ(3.0, b->riskCost);
}

// A monitor on Goods is a priced sink of the flow entering it.
TEST_F(ResourceGen, MonitorPricesTheFlowThroughIt) {
    Node* s = Source("S", 0, 100, 1);
    Node* mon = AddNode(ClassMonitor, "Mon", goods, false, true);
    auto* b = Bkt<MonitorBkt>(mon, 0);
    b->min = 0;
    b->max = 30;
    b->cost = b->riskCost = -5;
    b->overCost = b->underCost = LPInfinity;
    Connect(s, mon);
    EXPECT_DOUBLE_EQ(30.0 * (1 - 5), GenerateAndSolve());
    EXPECT_DOUBLE_EQ(30.0, X(b->iFlowV));
}

// Two storages publish their levels on "-Storage Level"; a monitor on that commodity sums them.
TEST_F(ResourceGen, StorageLevelMonitorSumsLevels) {
    Commodity* level = Reserved("-Storage Level");
    ASSERT_NE(nullptr, level);
    Node* mon = AddNode(ClassMonitor, "Mon", level, false, true);
    auto* mb = Bkt<MonitorBkt>(mon, 0);
    mb->min = 0;
    mb->max = LPInfinity;
    mb->cost = mb->riskCost = 0;
    mb->overCost = mb->underCost = LPInfinity;
    const double injects[] = {10, 25};
    for (int i = 0; i < 2; ++i) {
        Node* st = AddNode(ClassStorage, i ? "St2" : "St1", goods, true, true);
        auto* sb = Bkt<StorageBkt>(st, 0);
        sb->cost = sb->riskCost = 0;
        sb->min = sb->safety = 0;
        sb->max = LPInfinity;
        sb->overCost = sb->underCost = sb->safetyCost = LPInfinity;
        sb->inject = injects[i];
        Connect(st, mon, level);
    }
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(35.0, X(mb->iFlowV));
}

// A storage-level monitor fed through another node whose inputs come from storages of two
// different commodities logs the inconsistency and goes on with the first commodity.
TEST_F(ResourceGen, StorageLevelThroughMixedCommoditiesIsLogged) {
    Commodity* level = Reserved("-Storage Level");
    Commodity* raw = AddCommodityNamed("Raw");
    Node* mon = AddNode(ClassMonitor, "Mon", level, false, true);
    auto* mb = Bkt<MonitorBkt>(mon, 0);
    mb->min = 0;
    mb->max = LPInfinity;
    mb->cost = mb->riskCost = 0;
    mb->overCost = mb->underCost = LPInfinity;
    Node* via = AddNode(ClassWorking, "Via", level, true, true);
    for (Commodity* c : {goods, raw}) {
        Node* st = AddNode(ClassStorage, c == goods ? "St1" : "St2", c, true, true);
        auto* sb = Bkt<StorageBkt>(st, 0);
        sb->cost = sb->riskCost = 0;
        sb->min = sb->safety = 0;
        sb->max = LPInfinity;
        sb->overCost = sb->underCost = sb->safetyCost = LPInfinity;
        sb->inject = 4;
        Connect(st, via, level);
    }
    Connect(via, mon, level);
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(8.0, X(mb->iFlowV));
    CloseLogForTests();
    const std::string log = ReadLog();
    EXPECT_NE(std::string::npos,
              log.find("MonitorConstraints: Reserved commodity -StorageLevel can not be monitored indirectly from "
                       "different items!"));
    EXPECT_NE(std::string::npos, log.find("MonitorConstraints: Check network construction at node Via."));
}

}  // namespace
