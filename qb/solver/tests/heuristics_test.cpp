// The rounding heuristics through the solve driver on models built through the kernel: re-solves
// that turn infeasible after fixing under every heuristic, an unbounded LP that stops the solve
// before any heuristic, heuristics on models without their node kind, the user ending a rounding
// phase, the "Use Old" passes and the helpers the heuristics share.
#include <string>

#include "console/graphmode.h"
#include "gen_families_fixture.h"
#include "kernel/attach.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpprogress.h"
#include "solver/solve.h"

namespace {

class Heuristics : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        SetResetSolverAfterSolve(true);
        SetDocumentModified(false);
        ResetBatchScriptMemory();
    }
    void TearDown() override {
        SolveHooks().phaseText = nullptr;
        SetEndSolvePhaseEnabled(false);
        ClearEndSolvePhaseRequest();
        FamilyFixture::TearDown();
    }

    // Supply S (cost 2) -> Batch B -> Demand D over the given demands; the demand's under cost is
    // the penalty of a shortfall (1e20: none may be short).
    struct BatchModel {
        Node* b;
        Node* d;
    };
    BatchModel BuildBatch(std::vector<double> demands, double minRun, double batchSize, double demandMax,
                          double underCost) {
        AddPeriods(static_cast<int>(demands.size()) - 1);
        Commodity* steel = AddCommodityNamed("Steel");
        Node* s = AddNode(ClassSupply, "S", steel);
        Node* b = AddNode(ClassBatch, "B", steel, true, true);
        Node* d = AddNode(ClassDemand, "D", steel, false, true);
        Connect(s, b);
        Connect(b, d);
        for (int k = 0; k < Periods(); ++k) {
            auto* sb = BucketAt<SupplyBkt>(s, k);
            sb->max = 100;
            sb->cost = sb->riskCost = 2;
            sb->underCost = sb->overCost = 1e20;
            auto* bb = BucketAt<BatchBkt>(b, k);
            bb->minRunLength = minRun;
            bb->batchSize = batchSize;
            auto* db = BucketAt<DemandBkt>(d, k);
            db->min = demands[static_cast<size_t>(k)];
            db->max = demandMax;
            db->underCost = underCost;
            db->overCost = 1e20;
        }
        return {b, d};
    }

    // The two-period batch model (a run of at least 7 in batches of 3) generated, solved with the
    // dual and its reduced costs read, as a trial starts; `adjust` changes the model first.
    template <typename Adjust>
    void SolveTwoPeriodBatch(Adjust adjust) {
        BatchModel m = BuildBatch({10, 4}, 7, 3, 20, 1e20);
        adjust(m);
        root->solve.minRunLenPeriods = 2;
        ASSERT_TRUE(Generate());
        SolveState& st = GetSolveState();
        st.failureStatus = SolveFailNone;
        SetActiveAlgorithm(AlgDual);
        SolveLP(root);
        ASSERT_EQ(st.solveStatus, SolveOptimal);
        ASSERT_TRUE(heur::ReadReducedCosts());
    }

    // A Limiter L passing commodities A, B, C from supplies to demands of 30, 10, 20.
    Node* BuildLimiter(double maxOutputs, double underCost) {
        Node* l = nullptr;
        const char* names[] = {"A", "B", "C"};
        const double demand[] = {30, 10, 20};
        for (int i = 0; i < 3; ++i) {
            Commodity* c = AddCommodityNamed(names[i]);
            if (!l) {
                l = AddNode(ClassLimiter, "L", c, true, true);
            } else {
                AddAllocationAttachPoint(l, FindAttach(root, c, AttachInput));
                AddAllocationAttachPoint(l, FindAttach(root, c, AttachOutput));
            }
            Node* s = AddNode(ClassSupply, (std::string("S") + names[i]).c_str(), c);
            Node* d = AddNode(ClassDemand, (std::string("D") + names[i]).c_str(), c, false, true);
            auto* sb = BucketOf<SupplyBkt>(s);
            sb->max = 100;
            sb->cost = sb->riskCost = 1;
            sb->underCost = sb->overCost = 1e20;
            auto* db = BucketOf<DemandBkt>(d);
            db->min = db->max = demand[i];
            db->underCost = underCost;
            db->overCost = 1e20;
            Connect(s, l, c);
            Connect(l, d, c);
        }
        BucketOf<LimiterBkt>(l)->maxOutputs = maxOutputs;
        return l;
    }
    // MachineDelta M (cost 1, Change Threshold 10, Change Cost 50) serving a demand of 20 then 24
    // (at most demandMax in P1).
    Node* BuildMachineDelta(double p1Max) {
        AddPeriods(1);
        Commodity* hours = AddCommodityNamed("Hours");
        Node* m = AddNode(ClassMachineDelta, "M", hours);
        Node* d = AddNode(ClassDemand, "D", hours, false, true);
        Connect(m, d);
        for (int k = 0; k < 2; ++k) {
            auto* mb = BucketAt<MachineDeltaBkt>(m, k);
            mb->base.max = 1000;
            mb->base.cost = mb->base.riskCost = 1;
            mb->base.underCost = mb->base.overCost = 1e20;
            mb->changeThreshold = 10;
            mb->changeCost = 50;
            mb->maxUpChange = mb->maxDownChange = 1e20;
            auto* db = BucketAt<DemandBkt>(d, k);
            db->min = k == 0 ? 20 : 24;
            db->max = k == 0 ? p1Max : 30;
            db->underCost = db->overCost = 1e20;
        }
        return m;
    }

    std::vector<double> BatchFlows(Node* b) {
        std::vector<double> v;
        for (int k = 0; k < Periods(); ++k) v.push_back(BucketAt<BatchBkt>(b, k)->flow);
        return v;
    }
    std::vector<int> LastRuns(Node* b) {
        std::vector<int> v;
        for (int k = 0; k < Periods(); ++k) v.push_back(BucketAt<BatchBkt>(b, k)->lastRun);
        return v;
    }
    static std::string Failed(const char* phase) {
        return std::string(phase) + " failed to find a feasible solution.  No changes have been made to the model.";
    }
};

// A re-solve after fixing that has no feasible point ends the solve under the heuristic's phase
// name; nothing of the plan or of the recorded decisions changes.
TEST_F(Heuristics, InfeasibleAfterFixingLeavesTheModelUnchanged_MinRunRoundDown) {
    // P2 must ship exactly 4 but a run is at least 9: switched off, the demand cannot be met.
    BatchModel m = BuildBatch({10, 4}, 7, 3, 20, 1e20);
    BucketAt<DemandBkt>(m.d, 1)->max = 4;
    root->solve.minRunLenMode = 1;
    root->solve.minRunLenPeriods = 2;
    PerformAppropriateSolve();
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    EXPECT_TRUE(LogHas("Solving MinRunLenRDMB at top level"));
    EXPECT_TRUE(LogHas(Failed("Minimum Run Length, RoundDownMoveBkwd"))) << ReadLog();
    EXPECT_EQ(BatchFlows(m.b), (std::vector<double>{0, 0}));
    EXPECT_EQ(LastRuns(m.b), (std::vector<int>{-1, -1}));
}

TEST_F(Heuristics, InfeasibleAfterFixingLeavesTheModelUnchanged_EveryHeuristic) {
    struct Case {
        const char* name;
        void (*settings)(SolveSettings&);
        const char* phase;
    };
    const Case cases[] = {
        {"round up", [](SolveSettings& s) { s.minRunLenMode = 1, s.minRunLenAlgorithm = 2; },
         "Minimum Run Length, RoundUpMoveFwrd"},
        {"dual descent", [](SolveSettings& s) { s.minRunLenMode = 1, s.minRunLenAlgorithm = 1; },
         "Minimum Run Length, Dual Descent"},
        {"batch down", [](SolveSettings& s) { s.batchMode = 1; }, "Batch solve"},
        {"batch up", [](SolveSettings& s) { s.batchMode = 1, s.batchStrategy = 1; }, "Batch solve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Demand exactly 4 in a period: a run of at least 9 or whole batches of 3 cannot meet it,
        // in either direction.
        BatchModel m = BuildBatch({4}, 7, 3, 4, 1e20);
        if (std::string(c.name).find("batch") != std::string::npos) BucketAt<BatchBkt>(m.b, 0)->minRunLength = 0;
        c.settings(root->solve);
        PerformAppropriateSolve();
        EXPECT_FALSE(GetSolveState().solveSucceeded);
        EXPECT_TRUE(LogHas(Failed(c.phase))) << ReadLog();
        EXPECT_EQ(BatchFlows(m.b), (std::vector<double>{0}));
        EXPECT_EQ(LastRuns(m.b), (std::vector<int>{-1}));
        EXPECT_EQ(BucketAt<BatchBkt>(m.b, 0)->lastBatches, -1);
    }
}

TEST_F(Heuristics, InfeasibleAfterClosingAnOutputKeepsTheRecordedText) {
    for (int32_t algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TearDown();
        SetUp();
        Node* l = BuildLimiter(2, 1e20);   // every demand must be met: no output may close
        root->solve.limiterMode = 1;
        root->solve.limiterAlgorithm = algorithm;
        PerformAppropriateSolve();
        EXPECT_FALSE(GetSolveState().solveSucceeded);
        EXPECT_TRUE(LogHas(Failed(algorithm ? "Limiter, Dual Descent" : "Limiter, RoundDownMoveBkwd"))) << ReadLog();
        EXPECT_STREQ(BucketOf<LimiterBkt>(l)->lastCommodities, "Invalid");
    }
}

TEST_F(Heuristics, InfeasibleWhenALoadIsHeld) {
    // P1 may carry at most 20 and P2 needs 24: holding the change of 4 has no feasible point.
    Node* m = BuildMachineDelta(20);
    root->solve.loadSmoothMode = 1;
    PerformAppropriateSolve();
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    EXPECT_TRUE(LogHas(Failed("Load Smoothing"))) << ReadLog();
    EXPECT_EQ(BucketAt<MachineDeltaBkt>(m, 1)->lastThreshold, -1);
    EXPECT_EQ(BucketAt<MachineDeltaBkt>(m, 1)->base.used, 0);
    // The change limits are unlimited again after the solve.
    EXPECT_EQ(BucketAt<MachineDeltaBkt>(m, 1)->maxUpChange, 1e20);
    EXPECT_EQ(BucketAt<MachineDeltaBkt>(m, 1)->maxDownChange, 1e20);
}

// Whole batches by both roundings: down to the batches below the flow (0.01 of a batch tolerated),
// up to the fewest batches that cover it.
TEST_F(Heuristics, BatchRounding) {
    struct Case {
        double flow, size;
        int32_t strategy;
        double fixed;
        const char* line;
    };
    const Case cases[] = {
        {29.97, 10, 0, 20, "to 2 batches to cover leftover of 9.97000 on flow 29.97000."},
        {29.97, 10, 1, 30, "to 3 batches to cover leftover of 9.97000 on flow 29.97000."},
        {30.0, 10, 0, 30, "to 3 batches to cover leftover of 0.00000 on flow 30.00000."},
        {30.0, 10, 1, 30, "BatchSolve RUMF: No Leftover, rounded"},
        {2.995, 1, 1, 3, "to 3 batches on leftover 0.00500 on flow 2.99500."},
        {12.5, 5, 1, 15, "to 3 batches to cover leftover of 2.50000 on flow 12.50000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flow << " / " << c.size << " strategy " << c.strategy);
        TearDown();
        SetUp();
        BatchModel m = BuildBatch({c.flow}, 0, c.size, 40, 100);
        root->solve.batchMode = 1;
        root->solve.batchStrategy = c.strategy;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        EXPECT_NEAR(BucketAt<BatchBkt>(m.b, 0)->flow, c.fixed, 1e-9);
        EXPECT_TRUE(LogHas(c.line)) << ReadLog();
        EXPECT_EQ(BucketAt<BatchBkt>(m.b, 0)->lastBatches, static_cast<int32_t>(c.fixed / c.size + 0.5));
    }
}

// The run setups on a generated problem whose three periods all run: a run switched on after a
// running period keeps its setup as it was and takes the setup off the running next period; a run
// switched off starts a new run (and its setup) there. With single-period setups each run pays its own.
TEST_F(Heuristics, RunSetups) {
    struct Bounds {
        double lower, upper;
    };
    struct Case {
        const char* name;
        uint8_t singlePeriod;
        bool on;
        Bounds p2, p3;
    };
    const Case cases[] = {
        {"on, runs continue", 0, true, {0, 5}, {0, 0}},
        {"off, next run starts", 0, false, {0, 0}, {2, 2}},
        {"on, single period", 1, true, {2, 2}, {0, 5}},
        {"off, single period", 1, false, {0, 0}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BatchModel m = BuildBatch({10, 10, 10}, 7, 3, 20, 100);
        reinterpret_cast<Batch*>(m.b)->singlePeriodSetups = c.singlePeriod;
        for (int k = 0; k < 3; ++k) BucketAt<BatchBkt>(m.b, k)->setup = 2;
        root->solve.minRunLenPeriods = 3;
        ASSERT_TRUE(Generate());
        // Every setup column open to [0, 5], so that an untouched one shows.
        for (int k = 0; k < 3; ++k) LPChangeBounds(BucketAt<BatchBkt>(m.b, k)->iSetupV, 0, 5);
        auto* p2 = BucketAt<BatchBkt>(m.b, 1);
        if (c.on)
            ApplyRunOnSetups(p2);
        else
            ApplyRunOffSetups(p2);
        auto bounds = [](int32_t column) {
            Bounds b{};
            LPGetLowerBounds(&b.lower, column, column);
            LPGetUpperBounds(&b.upper, column, column);
            return b;
        };
        const Bounds got2 = bounds(p2->iSetupV), got3 = bounds(BucketAt<BatchBkt>(m.b, 2)->iSetupV);
        EXPECT_EQ(got2.lower, c.p2.lower);
        EXPECT_EQ(got2.upper, c.p2.upper);
        EXPECT_EQ(got3.lower, c.p3.lower);
        EXPECT_EQ(got3.upper, c.p3.upper);
    }
}

// "Use Old" and the recording of the run decisions walk the buckets from the last one back and act
// only on the periods within the heuristic's horizon; a run switched on or off sets the setups of
// its period and of the next one when that one runs within the horizon. Four periods whose flows
// are open to [0, 50] and setups (paid once per run) to [0, 5]; last runs 1, 0, 1 and 5 (none
// recorded).
TEST_F(Heuristics, OldRunDecisionsWithinTheHorizon) {
    struct Case {
        int32_t horizon;
        std::vector<std::string> flows, setups;  // lower:upper of each period's columns
        std::vector<int> lastRuns;                // after the "Use Old" pass and the recording
    };
    const std::string on = "7:inf", open = "0:50", off = "0:0", setup = "2:2", free = "0:5";
    const Case cases[] = {
        {4, {on, off, on, open}, {setup, off, setup, off}, {1, 0, 1, 1}},
        {9, {on, off, on, open}, {setup, off, setup, off}, {1, 0, 1, 1}},
        {3, {on, off, on, open}, {setup, off, setup, free}, {1, 0, 1, 5}},
        {2, {on, off, open, open}, {setup, off, free, free}, {1, 0, 1, 5}},
        {0, {open, open, open, open}, {free, free, free, free}, {1, 0, 1, 5}},
    };
    auto bounds = [](int32_t column) {
        double lower = 0, upper = 0;
        LPGetLowerBounds(&lower, column, column);
        LPGetUpperBounds(&upper, column, column);
        auto text = [](double v) { return v >= 1e20 ? std::string("inf") : std::to_string(static_cast<int>(v)); };
        return text(lower) + ":" + text(upper);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizon);
        TearDown();
        SetUp();
        BatchModel m = BuildBatch({10, 10, 10, 10}, 7, 1, 20, 100);
        reinterpret_cast<Batch*>(m.b)->singlePeriodSetups = 0;
        const int lastRuns[] = {1, 0, 1, 5};
        for (int k = 0; k < 4; ++k) {
            BucketAt<BatchBkt>(m.b, k)->setup = 2;
            BucketAt<BatchBkt>(m.b, k)->lastRun = lastRuns[k];
        }
        root->solve.minRunLenPeriods = c.horizon;
        ASSERT_TRUE(Generate());
        for (int k = 0; k < 4; ++k) {
            LPChangeBounds(BucketAt<BatchBkt>(m.b, k)->iFlowV, 0, 50);
            LPChangeBounds(BucketAt<BatchBkt>(m.b, k)->iSetupV, 0, 5);
        }
        ApplyOldMinRunDecisions(root);
        RecordMinRunDecisions(root);
        std::vector<std::string> flows, setups;
        for (int k = 0; k < 4; ++k) {
            flows.push_back(bounds(BucketAt<BatchBkt>(m.b, k)->iFlowV));
            setups.push_back(bounds(BucketAt<BatchBkt>(m.b, k)->iSetupV));
        }
        EXPECT_EQ(flows, c.flows);
        EXPECT_EQ(setups, c.setups);
        EXPECT_EQ(LastRuns(m.b), c.lastRuns);
    }
}

// While a restricted solve runs, "Use Old" of the minimum runs and of the batches leaves a bucket
// outside the restricted set as the generator held it, at its Flow: P1 and P2 are in the set, P3
// (with a recorded run or batches) and P4 are not.
TEST_F(Heuristics, OldDecisionsLeaveUnrestrictedBucketsHeld) {
    struct Case {
        const char* what;
        double minRun, batchSize;
        int records[4];  // the last runs, or the last batches
        double flows[4];
        std::pair<double, double> expected[4];  // each period's flow column bounds
    };
    const Case cases[] = {
        {"minimum run", 7, 1, {1, 0, 1, 0}, {12, 0, 12, 0}, {{7, 1e20}, {0, 0}, {12, 12}, {0, 0}}},
        {"batches", 0, 3, {2, 0, 2, 1}, {6, 0, 9, 0}, {{6, 6}, {0, 0}, {9, 9}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const bool runs = c.minRun > 0;
        BatchModel m = BuildBatch({10, 10, 10, 10}, c.minRun, c.batchSize, 20, 100);
        for (int k = 0; k < 4; ++k) {
            auto* b = BucketAt<BatchBkt>(m.b, k);
            (runs ? b->lastRun : b->lastBatches) = c.records[k];
            b->flow = c.flows[k];
            if (k < 2) b->base.base.flags |= ObjFlagRestricted;
        }
        (runs ? root->solve.minRunLenPeriods : root->solve.batchPeriods) = 4;
        RestrictedSolveActive = true;
        const bool generated = Generate();
        if (generated) runs ? ApplyOldMinRunDecisions(root) : ApplyOldBatchDecisions(root);
        RestrictedSolveActive = false;
        ASSERT_TRUE(generated);
        for (int k = 0; k < 4; ++k) {
            const int32_t column = BucketAt<BatchBkt>(m.b, k)->iFlowV;
            double lower = -1, upper = -1;
            LPGetLowerBounds(&lower, column, column);
            LPGetUpperBounds(&upper, column, column);
            EXPECT_EQ(std::make_pair(lower, upper), c.expected[k]) << "period " << k + 1;
        }
    }
}

// "Use Old" of the batches fixes the periods within the horizon to their last batches (a period
// without any is marked -1) and leaves the others alone.
TEST_F(Heuristics, OldBatchDecisionsWithinTheHorizon) {
    struct Case {
        int32_t horizon;
        std::vector<std::string> flows;   // lower:upper of each period's flow column
        std::vector<int> lastBatches;
    };
    const Case cases[] = {
        {4, {"6:6", "0:0", "0:50", "9:9"}, {2, 0, -1, 3}},
        {7, {"6:6", "0:0", "0:50", "9:9"}, {2, 0, -1, 3}},
        {3, {"6:6", "0:0", "0:50", "0:50"}, {2, 0, -1, 3}},
        {1, {"6:6", "0:50", "0:50", "0:50"}, {2, 0, -5, 3}},
        {0, {"0:50", "0:50", "0:50", "0:50"}, {2, 0, -5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizon);
        TearDown();
        SetUp();
        BatchModel m = BuildBatch({10, 10, 10, 10}, 0, 3, 20, 100);
        const int lastBatches[] = {2, 0, -5, 3};
        for (int k = 0; k < 4; ++k) BucketAt<BatchBkt>(m.b, k)->lastBatches = lastBatches[k];
        root->solve.batchPeriods = c.horizon;
        ASSERT_TRUE(Generate());
        for (int k = 0; k < 4; ++k) LPChangeBounds(BucketAt<BatchBkt>(m.b, k)->iFlowV, 0, 50);
        ApplyOldBatchDecisions(root);
        std::vector<std::string> flows;
        std::vector<int> batches;
        for (int k = 0; k < 4; ++k) {
            auto* b = BucketAt<BatchBkt>(m.b, k);
            double lower = 0, upper = 0;
            LPGetLowerBounds(&lower, b->iFlowV, b->iFlowV);
            LPGetUpperBounds(&upper, b->iFlowV, b->iFlowV);
            flows.push_back(std::to_string(static_cast<int>(lower)) + ":" + std::to_string(static_cast<int>(upper)));
            batches.push_back(b->lastBatches);
        }
        EXPECT_EQ(flows, c.flows);
        EXPECT_EQ(batches, c.lastBatches);
    }
}

// A trial's snapshot takes the state's values and reduced costs by swap: a trial whose solve fails
// leaves the state as it was before the trial (not the older arrays the swap handed it), and a
// restore gives back exactly the kept outcome, after failed and accepted trials in any order.
TEST_F(Heuristics, TrialSnapshotsKeepTheOutcomeBeforeEachTrial) {
    // P2 must ship exactly 4 but a run is at least 7: switched on there, the demand cannot be met.
    BatchModel m{};
    SolveTwoPeriodBatch([&m](BatchModel& built) {
        m = built;
        BucketAt<DemandBkt>(m.d, 1)->max = 4;
    });
    if (HasFatalFailure()) return;
    SolveState& st = GetSolveState();
    const int32_t p1 = BucketAt<BatchBkt>(m.b, 0)->iFlowV, p2 = BucketAt<BatchBkt>(m.b, 1)->iFlowV;
    struct Outcome {
        std::vector<double> x, dj;
        double objective;
    };
    auto outcome = [&st] { return Outcome{st.solutionValues, st.reducedCosts, st.lastObjective}; };
    auto expectState = [&st](const Outcome& o) {
        EXPECT_EQ(st.solutionValues, o.x);
        EXPECT_EQ(st.reducedCosts, o.dj);
        EXPECT_EQ(st.lastObjective, o.objective);
    };
    heur::SolveSnapshot snapshot;
    // Each step: the bounds of the trial, whether its solve must fail, and whether it is undone.
    struct Step {
        const char* name;
        int32_t column;
        double lower, upper;
        bool fails, undo;
    };
    const Step steps[] = {
        {"fails, undone", p2, 7, 1e20, true, true},
        {"fails again, undone", p2, 7, 1e20, true, true},
        {"accepted", p1, 12, 1e20, false, false},
        {"fails after an accepted trial, undone", p2, 7, 1e20, true, true},
        {"solves, undone", p1, 13, 1e20, false, true},
        {"fails last, undone", p2, 7, 1e20, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Outcome before = outcome();
        double lower = 0, upper = 0;
        LPGetLowerBounds(&lower, step.column, step.column);
        LPGetUpperBounds(&upper, step.column, step.column);
        heur::TakeSolveSnapshot(snapshot);
        heur::SetBounds(step.column, step.lower, step.upper);
        heur::SolveTrial(root, snapshot);
        if (step.fails) {
            EXPECT_NE(st.solveStatus, SolveOptimal);
            EXPECT_EQ(st.solutionValues, before.x);
            EXPECT_EQ(st.reducedCosts, before.dj);
        } else {
            ASSERT_EQ(st.solveStatus, SolveOptimal);
            EXPECT_NE(st.solutionValues, before.x);
        }
        if (!step.undo) continue;
        heur::SetBounds(step.column, lower, upper);
        st.failureStatus = SolveFailNone;
        heur::RestoreSolveSnapshot(snapshot);
        expectState(before);
        EXPECT_EQ(st.solveStatus, SolveOptimal);
        // The restored outcome is the undone problem's: a fresh solve agrees.
        const Outcome restored = outcome();
        heur::SettleSolve(root, snapshot);
        EXPECT_EQ(st.lastObjective, restored.objective);
    }
}

// A solve clears the reduced costs: each reads 0 until they are read again, and every read gives the
// same costs however the arrays went round between the state, its snapshots and the next read.
TEST_F(Heuristics, ASolveClearsTheReducedCostsUntilTheyAreReadAgain) {
    BatchModel m{};
    SolveTwoPeriodBatch([&m](BatchModel& built) { m = built; });
    if (HasFatalFailure()) return;
    SolveState& st = GetSolveState();
    const std::vector<double> costs = st.reducedCosts;
    const int n = static_cast<int>(costs.size());
    ASSERT_GT(n, 0);
    bool someNonZero = false;
    for (const double d : costs) someNonZero = someNonZero || d != 0.0;
    ASSERT_TRUE(someNonZero);  // else a read of zeros could not be told from a cleared one
    const int32_t p1 = BucketAt<BatchBkt>(m.b, 0)->iFlowV;
    double lower = 0, upper = 0;
    LPGetLowerBounds(&lower, p1, p1);
    LPGetUpperBounds(&upper, p1, p1);
    heur::SolveSnapshot snapshot;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        SolveLP(root);
        ASSERT_EQ(st.solveStatus, SolveOptimal);
        for (int j = -1; j <= n; ++j) EXPECT_EQ(heur::ReducedCostOf(j), 0.0) << j;
        ASSERT_TRUE(heur::ReadReducedCosts());
        EXPECT_EQ(st.reducedCosts, costs);
        // A trial and its undo send the arrays through the snapshot; the problem is the same again.
        heur::TakeSolveSnapshot(snapshot);
        heur::SetBounds(p1, 12, 1e20);
        heur::SolveTrial(root, snapshot);
        ASSERT_EQ(st.solveStatus, SolveOptimal);
        EXPECT_NE(st.reducedCosts, costs);
        heur::SetBounds(p1, lower, upper);
        heur::RestoreSolveSnapshot(snapshot);
        EXPECT_EQ(st.reducedCosts, costs);
        heur::SettleSolve(root, snapshot);
        EXPECT_EQ(st.reducedCosts, costs);
    }
}

// Only a change below the threshold of a bucket that is not relaxed is held and free; the change
// cost of P1 (no previous period) is always charged.
TEST_F(Heuristics, LoadSmoothingHoldsOnlySmallChanges) {
    struct Case {
        const char* name;
        double threshold;
        uint8_t relaxed;
        double p2Load, total;
        int32_t lastThreshold;
    };
    const Case cases[] = {
        {"below the threshold", 10, 0, 24, 48 + 50, 1},
        {"at the threshold", 4, 0, 24, 44 + 100, 0},
        {"relaxed", 10, 1, 24, 44 + 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* m = BuildMachineDelta(30);
        auto* p2 = BucketAt<MachineDeltaBkt>(m, 1);
        p2->changeThreshold = c.threshold;
        p2->base.relaxedConstraint = c.relaxed;
        root->solve.loadSmoothMode = 1;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        EXPECT_DOUBLE_EQ(BucketAt<MachineDeltaBkt>(m, 0)->base.used, c.lastThreshold == 1 ? 24 : 20);
        EXPECT_DOUBLE_EQ(p2->base.used, c.p2Load);
        EXPECT_DOUBLE_EQ(root->totalCost, c.total);
        EXPECT_EQ(BucketAt<MachineDeltaBkt>(m, 0)->lastThreshold, -1);
        EXPECT_EQ(p2->lastThreshold, c.lastThreshold);
        EXPECT_EQ(p2->maxUpChange, 1e20);
    }
}

// An unbounded LP stops the solve in the "LP solve" phase: no heuristic runs, under any of them.
TEST_F(Heuristics, UnboundedLPStopsBeforeEveryHeuristic) {
    struct Case {
        const char* name;
        void (*settings)(SolveSettings&);
    };
    const Case cases[] = {
        {"min run", [](SolveSettings& s) { s.minRunLenMode = 1; }},
        {"batch", [](SolveSettings& s) { s.batchMode = 1; }},
        {"limiter", [](SolveSettings& s) { s.limiterMode = 1; }},
        {"smoothing", [](SolveSettings& s) { s.loadSmoothMode = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BatchModel m = BuildBatch({10}, 7, 3, 1e20, 1e20);
        // Every unit sold earns more than it costs, and supply and demand take any amount.
        for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (ObjIsA(n, ClassSupply)) BucketOf<SupplyBkt>(n)->max = 1e20;
        auto* db = BucketAt<DemandBkt>(m.d, 0);
        db->cost = db->riskCost = -5;
        c.settings(root->solve);
        PerformAppropriateSolve();
        EXPECT_FALSE(GetSolveState().solveSucceeded);
        EXPECT_TRUE(LogHas("The solution to the LP in phase LP solve is Unbounded.")) << ReadLog();
        EXPECT_FALSE(LogHas("at top level"));
    }
}

// A heuristic on a model without its node kind has nothing to round: the LP optimum stands.
TEST_F(Heuristics, ModelWithoutTheNodeKindKeepsTheLPOptimum) {
    struct Case {
        const char* name;
        void (*settings)(SolveSettings&);
        const char* line;
    };
    const Case cases[] = {
        {"rdmb", [](SolveSettings& s) { s.minRunLenMode = 1; }, "Solving MinRunLenRDMB at top level"},
        {"rumf", [](SolveSettings& s) { s.minRunLenMode = 1, s.minRunLenAlgorithm = 2; },
         "Solving MinRunLenRUMF at top level"},
        {"dd", [](SolveSettings& s) { s.minRunLenMode = 1, s.minRunLenAlgorithm = 1; },
         "Solving MinRunLenDD at top level"},
        {"tune", [](SolveSettings& s) { s.minRunLenMode = 1, s.heuristicSwitches |= SwitchMinRunLenTune; },
         "Solving MinRunLenRDMB at top level"},
        {"batch", [](SolveSettings& s) { s.batchMode = 1, s.heuristicSwitches |= SwitchBatchSizeTune; },
         "Solving Batch Round Down Move Backward at top level"},
        {"batch up", [](SolveSettings& s) { s.batchMode = 1, s.batchStrategy = 1; },
         "Solving Batch Round Up Move Forward at top level"},
        {"limiter", [](SolveSettings& s) { s.limiterMode = 1; }, "Solving LimiterRDMB at top level"},
        {"limiter dd", [](SolveSettings& s) { s.limiterMode = 1, s.limiterAlgorithm = 1; },
         "Solving LimiterDD at top level"},
        {"smoothing", [](SolveSettings& s) { s.loadSmoothMode = 1; }, "Solving Load Smoothing at top level"},
        {"use old", [](SolveSettings& s) { s.minRunLenMode = s.batchMode = s.limiterMode = s.loadSmoothMode = 2; },
         "Solving Load Smoothing at top level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const SteelChain m = BuildSteelChain(40);
        c.settings(root->solve);
        PerformAppropriateSolve();
        EXPECT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        EXPECT_TRUE(LogHas(c.line)) << ReadLog();
        EXPECT_DOUBLE_EQ(root->totalCost, 120.0);
        EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(m.arc)->flow, 40.0);
    }
}

// The progress window's button during a rounding re-solve: the phase is cancelled and the model
// keeps its plan and its decisions.
TEST_F(Heuristics, EndingTheRoundingPhaseCancelsTheSolve) {
    BatchModel m = BuildBatch({10, 4, 0, 12}, 7, 3, 20, 100);
    root->solve.minRunLenMode = 1;
    root->solve.minRunLenPeriods = 4;
    InstallLPProgressCallback();
    SetEndSolvePhaseEnabled(true);
    // The button is pressed as the phase shows its text, before its first re-solve.
    SolveHooks().phaseText = [](const char*) { RequestEndSolvePhase(); };
    PerformAppropriateSolve();
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    EXPECT_TRUE(LogHas("The Solve was Canceled by the user in Minimum Run Length, RoundDownMoveBkwd.  No changes "
                       "have been made to the model."))
        << ReadLog();
    EXPECT_EQ(BatchFlows(m.b), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(LastRuns(m.b), (std::vector<int>{-1, -1, -1, -1}));
}

// The button during the tune ends only the tune: its trial is undone, the plan of the rounding is
// solved once more and stored, and the user is told a part was skipped.
TEST_F(Heuristics, EndingTheTuneKeepsTheRoundedPlan) {
    BatchModel m = BuildBatch({10, 4, 0, 12}, 7, 3, 20, 100);
    root->solve.minRunLenMode = 1;
    root->solve.minRunLenPeriods = 4;
    root->solve.heuristicSwitches |= SwitchMinRunLenTune;
    InstallLPProgressCallback();
    SetEndSolvePhaseEnabled(true);
    SolveHooks().phaseText = [](const char* text) {
        if (std::string(text) == "Minimum Run Length, Tune") RequestEndSolvePhase();
    };
    PerformAppropriateSolve();
    ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
    EXPECT_TRUE(LogHas("The user skipped part(s) of the solve."));
    // The round-down's plan (P2 switched off), not the tune's switch back on.
    EXPECT_EQ(BatchFlows(m.b), (std::vector<double>{10, 0, 0, 12}));
    EXPECT_EQ(LastRuns(m.b), (std::vector<int>{1, 0, 0, 1}));
}

// Pressing the button while no solve runs changes nothing.
TEST_F(Heuristics, EndPhaseRequestOutsideASolveIsIgnored) {
    SetEndSolvePhaseEnabled(false);
    GetSolveState().userSkipped = false;
    RequestEndSolvePhase();
    EXPECT_FALSE(IsEndSolvePhaseRequested());
    EXPECT_FALSE(GetSolveState().userSkipped);
}

// The limiter roundings: the round-down keeps the truncated Max Outputs with the most flow; the
// dual descent reopens free outputs by reduced cost (the later one on equal costs), never counts
// an output whose arcs are all fixed at zero, keeps only the whole part of a fractional Max Outputs
// and reopens an output once even when its capped arc still has a negative reduced cost.
TEST_F(Heuristics, LimiterRounding) {
    enum class Edit { None, FixB, CapC, ForceB };
    struct Case {
        const char* name;
        int32_t algorithm;
        double maxOutputs;
        Edit edit;
        std::vector<double> flows;   // A, B, C
        const char* text;
    };
    const Case cases[] = {
        {"round down, 2.7", 0, 2.7, Edit::None, {30, 0, 20}, ":A:C"},
        {"round down, 1", 0, 1, Edit::None, {30, 0, 0}, ":A"},
        {"descent, B fixed at 0", 1, 2, Edit::FixB, {30, 0, 20}, ":A:C"},
        {"descent, equal costs", 1, 1, Edit::None, {0, 0, 20}, ":C"},
        {"descent, 2.7", 1, 2.7, Edit::None, {0, 10, 20}, ":B:C"},
        {"descent, C's outlet capped at 10", 1, 2, Edit::CapC, {0, 10, 10}, ":B:C"},
        {"descent, 1.5 with B forced open", 1, 1.5, Edit::ForceB, {0, 10, 0}, ":B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* l = BuildLimiter(c.maxOutputs, 100);
        const auto edit = [this, &c](Arc* a) {
            auto* b = BucketOf<ArcBkt>(a);
            const char name = a->commodity->name[0];
            if (c.edit == Edit::FixB && name == 'B') {
                b->fix = 1;
                b->flow = 0;
            } else if (c.edit == Edit::CapC && name == 'C') {
                b->max = 10;
            } else if (c.edit == Edit::ForceB && name == 'B') {
                b->min = 10;
            }
        };
        if (c.edit == Edit::FixB)
            for (Arc* a = l->inFirst; a; a = a->inNext) edit(a);
        for (Arc* a = l->outFirst; a; a = a->outNext) edit(a);
        root->solve.limiterMode = 1;
        root->solve.limiterAlgorithm = c.algorithm;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        std::vector<double> flows(3, -1);
        for (Arc* a = l->outFirst; a; a = a->outNext)
            flows[static_cast<size_t>(a->commodity->name[0] - 'A')] = BucketOf<ArcBkt>(a)->flow;
        EXPECT_EQ(flows, c.flows);
        EXPECT_STREQ(BucketOf<LimiterBkt>(l)->lastCommodities, c.text);
    }
}

// A limiter whose Max Outputs is not set (1e20) is never rounded and never enters the descent.
TEST_F(Heuristics, UnsetMaxOutputsLimitsNothing) {
    for (int32_t algorithm : {0, 1}) {
        SCOPED_TRACE(algorithm);
        TearDown();
        SetUp();
        Node* l = BuildLimiter(1e20, 100);
        root->solve.limiterMode = 1;
        root->solve.limiterAlgorithm = algorithm;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        EXPECT_DOUBLE_EQ(root->totalCost, 60.0);
        EXPECT_STREQ(BucketOf<LimiterBkt>(l)->lastCommodities, algorithm == 0 ? ":A:B:C" : "Invalid");
    }
}

// "Use Old" of the limiter: a text naming outputs the limiter still has closes the others; a text
// with too many outputs or an unknown commodity is dropped and the round-down decides afresh
// (keeping the outputs with the most flow: A, then C).
TEST_F(Heuristics, OldLimiterTexts) {
    struct Case {
        const char* text;
        double maxOutputs;
        const char* after;
        std::vector<double> flows;   // A, B, C
    };
    const Case cases[] = {
        {":A:B", 2, ":A:B", {30, 10, 0}},
        {":A:B", 1, ":A", {30, 0, 0}},
        {":A:X", 2, ":A:C", {30, 0, 20}},
        {":C", 1, ":C", {0, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        Node* l = BuildLimiter(c.maxOutputs, 100);
        LSSetString(&BucketOf<LimiterBkt>(l)->lastCommodities, c.text);
        root->solve.limiterMode = 2;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded) << ReadLog();
        std::vector<double> flows(3, -1);
        for (Arc* a = l->outFirst; a; a = a->outNext) flows[static_cast<size_t>(a->commodity->name[0] - 'A')] =
                                                          BucketOf<ArcBkt>(a)->flow;
        EXPECT_EQ(flows, c.flows);
        EXPECT_STREQ(BucketOf<LimiterBkt>(l)->lastCommodities, c.after);
    }
}

}  // namespace
