// Tests of the routing node generators: working and replicator nodes, process proportions,
// limiter and controller pass-through with the controller's aggregated flow and delay, and the
// delay rule of Delay nodes (whole and fractional delays, relaxed buckets, arrivals past the end).
#include "gen_families_fixture.h"

namespace {

class RoutingGen : public FamilyFixture {
protected:
    // Flows in period order on an arc.
    std::vector<double> Flows(Arc* arc, int periods) const {
        std::vector<double> v;
        for (int k = 0; k < periods; ++k) v.push_back(Flow(arc, k));
        return v;
    }
};

// ---- Delay: 100 sent in P1 arrives by the delay rule; every row below was worked by hand from
// level(out, t) = sum of 100 x coefficient landing in t, plus "Inject".
struct DelayCase {
    const char* name;
    double delay;
    int relaxedPeriod;   // -1 none
    double injectP2;
    std::vector<double> out;  // flow leaving the delay, P1..P4
};

class DelayGen : public RoutingGen, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayGen, ArrivalsFollowTheDelayRule) {
    const DelayCase& c = GetParam();
    AddPeriods(3);
    Node* s = Source("S", 0, 0, 1);
    SetSupply(s, 0, 100, 100, 1);
    Node* delay = AddNode(ClassDelay, "Dl", goods, true, true);
    for (int k = 0; k < 4; ++k) {
        auto* b = Bkt<DelayBkt>(delay, k);
        b->periodsToDelay = c.delay;
        b->min = 0;
        b->inject = k == 1 ? c.injectP2 : 0;
        b->relaxedConstraint = k == c.relaxedPeriod ? 1 : 0;
    }
    Node* d = Sink("D", 0, 1000, 0);
    Connect(s, delay);
    Arc* out = Connect(delay, d);
    EXPECT_DOUBLE_EQ(100.0, GenerateAndSolve());
    const std::vector<double> got = Flows(out, 4);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.out[static_cast<size_t>(k)], got[static_cast<size_t>(k)], 1e-7) << "P" << k + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayGen,
    ::testing::Values(DelayCase{"Zero", 0, -1, 0, {100, 0, 0, 0}},
                      DelayCase{"One", 1, -1, 0, {0, 100, 0, 0}},
                      DelayCase{"TwoAndAQuarter", 2.25, -1, 0, {0, 0, 75, 25}},
                      DelayCase{"FractionBelowTolerance", 1.00005, -1, 0, {0, 100, 0, 0}},
                      DelayCase{"FractionAboveTolerance", 1.99995, -1, 0, {0, 100, 0, 0}},
                      DelayCase{"ThreeLandsInLast", 3, -1, 0, {0, 0, 0, 100}},
                      // 3.5 needs a bucket after P4: nothing arrives, the flow leaves the model.
                      DelayCase{"PastTheEnd", 3.5, -1, 0, {0, 0, 0, 0}},
                      // Stepping stops at the relaxed P2: the arrival lands there whole.
                      DelayCase{"StopsAtRelaxedBucket", 2, 1, 0, {0, 100, 0, 0}},
                      DelayCase{"InjectAddsToOutflow", 1, -1, 5, {0, 105, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutingGen, DelayCorrectsNegativeDelayAndMinimum) {
    Node* s = Source("S", 0, 10, 1);
    Node* delay = AddNode(ClassDelay, "Dl", goods, true, true);
    auto* b = Bkt<DelayBkt>(delay, 0);
    b->periodsToDelay = -2;
    b->min = -1;
    Connect(s, delay);
    Connect(delay, Sink("D", 0, 1000, 0));
    EXPECT_TRUE(Generate());
    EXPECT_DOUBLE_EQ(0.0, b->periodsToDelay);
    EXPECT_DOUBLE_EQ(0.0, b->min);
    EXPECT_EQ(2, static_cast<int>(ObjectCorrections().size()));
    EXPECT_TRUE(InCorrectedSet(b));
}

// ---- Replicator.

TEST_F(RoutingGen, ReplicatorCopiesItsFlowOntoEachOutput) {
    Node* s = Source("S", 30, 30, 0);
    Node* r = AddNode(ClassReplicator, "R", goods, true, true);
    Connect(s, r);
    std::vector<Arc*> outs;
    for (const char* name : {"D1", "D2", "D3"}) outs.push_back(Connect(r, Sink(name, 0, 1000, 0)));
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    for (Arc* a : outs) EXPECT_DOUBLE_EQ(30.0, Flow(a, 0));
}

// 17 leaving arcs: the 17th has no row; one "Arc Max Exceeded" correction per period.
TEST_F(RoutingGen, ReplicatorBeyondSixteenArcsIsACorrectionPerPeriod) {
    for (int periods : {1, 2}) {
        SCOPED_TRACE(periods);
        TearDown();
        SetUp();
        AddPeriods(periods - 1);
        Node* s = Source("S", 0, 10, 0);
        Node* r = AddNode(ClassReplicator, "R", goods, true, true);
        Connect(s, r);
        for (int i = 0; i < 17; ++i) Connect(r, Sink(("D" + std::to_string(i)).c_str(), 0, 1000, 0));
        EXPECT_TRUE(Generate());
        EXPECT_EQ(periods, CorrectionsOf("Arc Max Exceeded"));
        EXPECT_EQ(static_cast<size_t>(periods), ObjectCorrections().size());
        for (int k = 0; k < periods; ++k) {
            auto* b = Bkt<ReplicatorBkt>(r, k);
            EXPECT_TRUE(InCorrectedSet(b));
            for (int i = 0; i < ReplicatorRows; ++i) EXPECT_GE(b->rgiReplicatorC[i], 0);
        }
    }
}

// ---- Process: a rate 2 input (Raw) and a rate 5 output (Goods) give 2.5 outputs per input; an
// output link of rate 0 with an arc is held at zero.
TEST_F(RoutingGen, ProcessKeepsItsLinksInProportion) {
    Commodity* raw = AddCommodityNamed("Raw");
    Commodity* scrap = AddCommodityNamed("Scrap");
    Node* s = Source("S", 10, 10, 1, raw);
    Node* p = AddNode(ClassProcess, "P", raw, false, true);
    AddAllocationAttachPoint(p, FindAttach(root, goods, AttachOutput));
    AddAllocationAttachPoint(p, FindAttach(root, scrap, AttachOutput));
    LinkBkt<PALinkBkt>(LinkOn(p, true, raw), 0)->quantityRate = -2;
    LinkBkt<PALinkBkt>(LinkOn(p, false, goods), 0)->quantityRate = 5;
    LinkBkt<PALinkBkt>(LinkOn(p, false, scrap), 0)->quantityRate = 0;
    Connect(s, p, raw);
    Arc* out = Connect(p, Sink("D", 0, 1000, 0), goods);
    Arc* waste = Connect(p, Sink("W", 0, 1000, -100, scrap), scrap);
    EXPECT_DOUBLE_EQ(10.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(25.0, Flow(out, 0));
    EXPECT_DOUBLE_EQ(0.0, Flow(waste, 0));
    // The base link (the input) has no row of its own.
    EXPECT_EQ(-1, LinkBkt<PALinkBkt>(LinkOn(p, true, raw), 0)->iQuantityC);
}

TEST_F(RoutingGen, ProcessInfiniteRateIsCorrectedAndTheProcessMarked) {
    Node* s = Source("S", 4, 4, 0);
    Node* p = AddNode(ClassProcess, "P", goods, false, true);
    AddAllocationAttachPoint(p, FindAttach(root, goods, AttachOutput));
    auto* in = LinkBkt<PALinkBkt>(LinkOn(p, true), 0);
    auto* outRate = LinkBkt<PALinkBkt>(LinkOn(p, false), 0);
    in->quantityRate = -1e25;
    outRate->quantityRate = 3;
    Connect(s, p);
    Arc* out = Connect(p, Sink("D", 0, 1000, 0));
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(-1.0, in->quantityRate);
    // The process stands for its link: a link set holds a node through its buckets.
    EXPECT_TRUE(InCorrectedSet(Bkt<ProcessBkt>(p, 0)));
    EXPECT_DOUBLE_EQ(12.0, Flow(out, 0));
}

// ---- Working, limiter and controller pass their commodity through.

TEST_F(RoutingGen, WorkingAndLimiterPassFlowThrough) {
    for (int32_t classId : {ClassWorking, ClassLimiter}) {
        SCOPED_TRACE(classId);
        TearDown();
        SetUp();
        Node* s = Source("S", 0, 60, 1);
        Node* w = AddNode(classId, "W", goods, true, true);
        Connect(s, w);
        Arc* out = Connect(w, Sink("D", 0, 1000, -3));
        EXPECT_DOUBLE_EQ(-120.0, GenerateAndSolve());
        EXPECT_DOUBLE_EQ(60.0, Flow(out, 0));
    }
}

// A limiter input whose commodity has no output arc still balances: nothing can enter it (the
// flow would vanish otherwise). A commodity without arcs on either side has no row.
TEST_F(RoutingGen, LimiterWithoutOutputArcTakesNothing) {
    Commodity* raw = AddCommodityNamed("Raw");
    Node* l = AddNode(ClassLimiter, "L", goods, true, true);
    AddAllocationAttachPoint(l, FindAttach(root, raw, AttachInput));
    Arc* in = Connect(Source("S", 0, 10, -1), l);
    EXPECT_DOUBLE_EQ(0.0, GenerateAndSolve());
    EXPECT_DOUBLE_EQ(0.0, Flow(in, 0));
    EXPECT_GE(LinkBkt<CALinkBkt>(LinkOn(l, true, goods), 0)->iConserveC, 0);
    EXPECT_EQ(-1, LinkBkt<CALinkBkt>(LinkOn(l, true, raw), 0)->iConserveC);
}

// A controller's aggregated flow lies in [Min, Max]; with "Periods to Delay" 1 what enters in P1
// leaves in P2.
TEST_F(RoutingGen, ControllerLimitsItsAggregatedFlowAndDelays) {
    struct Case {
        double delay;
        std::vector<double> out;
    } cases[] = {{0, {40, 40}}, {1, {0, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TearDown();
        SetUp();
        AddPeriods(1);
        Node* s = Source("S", 0, 100, 0);
        Node* ctl = AddNode(ClassController, "C", goods, true, true);
        for (int k = 0; k < 2; ++k) {
            auto* b = Bkt<ControllerBkt>(ctl, k);
            b->min = 0;
            b->max = 40;
            b->cost = b->riskCost = 0;
            b->overCost = b->underCost = LPInfinity;
            b->periodsToDelay = c.delay;
            b->fix = 0;
            b->relaxedConstraint = 0;
        }
        Connect(s, ctl);
        Arc* out = Connect(ctl, Sink("D", 0, 1000, -1));
        const double expected = -(c.out[0] + c.out[1]);
        EXPECT_DOUBLE_EQ(expected, GenerateAndSolve());
        EXPECT_DOUBLE_EQ(c.out[0], Flow(out, 0));
        EXPECT_DOUBLE_EQ(c.out[1], Flow(out, 1));
    }
}

}  // namespace
