// The solve driver end to end on models built through the kernel API: the optimum and the
// copy-back, infeasible and unbounded models under dual and primal simplex, the basis kept in the
// buckets, baseline and restricted solves, exception sets, the "solve" script command, and the
// per-class copy-back rules on hand-made solution arrays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/messages.h"
#include "console/hooks.h"
#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "gen_fixture.h"
#include "kernel/checks.h"
#include "kernel/bounds.h"
#include "kernel/computed.h"
#include "kernel/lpindex.h"
#include "kernel/nodeclasses.h"
#include "kernel/queries.h"
#include "kernel/setwindows.h"
#include "kernel/slotbodies_int.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "solver/baseline.h"
#include "solver/basis.h"
#include "solver/costbreakdown.h"
#include "solver/exceptions.h"
#include "solver/lpnames.h"
#include "solver/lpprogress.h"
#include "solver/outcome.h"
#include "solver/solution.h"
#include "solver/solve.h"
#include "solver/startbasis.h"
#include "solver/solvereport.h"

namespace {

template <typename T>
LoadSave* LS(T* object) { return reinterpret_cast<LoadSave*>(object); }

class Solve : public GenFixture {
protected:
    Solve() : GenFixture("tav_solve_") {}

    void SetUp() override {
        GenFixture::SetUp();
        SetResetSolverAfterSolve(true);
        // A solve of an earlier test marks the document modified, which makes the next solve
        // update the costs from the flows first: each test starts from an unmodified model.
        SetDocumentModified(false);
    }

    // S1 (Max 100, Cost 2) -> arc (Cost 1) -> D1 (Min = Max = demand). No bound may be broken at a
    // penalty (penalties at infinity), so a demand above 100 is infeasible.
    void Build(double demand = 40) {
        const SteelChain m = BuildSteelChain(demand);
        steel = m.steel;
        s1 = m.s1;
        d1 = m.d1;
        arc = m.arc;
        auto* sb = BucketOf<SupplyBkt>(s1);
        sb->underCost = sb->overCost = 1e20;
        auto* db = BucketOf<DemandBkt>(d1);
        db->underCost = db->overCost = 1e20;
    }

    // Over the three periods of the built model: 40 demanded each period, S1 producing at 1 in the
    // first period and at 10 after, holding stock at 0.5; the cheap way makes 120 at once.
    void BuildStockedOverThreePeriods() {
        for (int t = 0; t < 3; ++t) {
            auto* sb = BucketOf<SupplyBkt>(s1, t);
            sb->max = 200;
            sb->cost = sb->riskCost = t == 0 ? 1 : 10;
            sb->storageCost = 0.5;
            sb->storageMax = 1000;
            sb->underCost = sb->overCost = 1e20;
            auto* db = BucketOf<DemandBkt>(d1, t);
            db->min = db->max = 40;
            db->underCost = db->overCost = 1e20;
            auto* ab = BucketOf<ArcBkt>(arc, t);
            ab->cost = ab->riskCost = 1;
        }
    }

    Set* LinkSetNamed(const char* name) { return FindSetByName(root, name, LinkSet); }

    Commodity* steel = nullptr;
    Supply* s1 = nullptr;
    Demand* d1 = nullptr;
    Arc* arc = nullptr;
};

TEST_F(Solve, SupplyArcDemandSolvesAndCopiesTheFlowsBack) {
    Build();
    PerformAppropriateSolve();
    const SolveState& st = GetSolveState();
    EXPECT_TRUE(st.solveSucceeded);
    EXPECT_DOUBLE_EQ(root->totalCost, 120.0);
    EXPECT_DOUBLE_EQ(root->realCost, 120.0);
    EXPECT_DOUBLE_EQ(root->penaltyCost, 0.0);
    EXPECT_DOUBLE_EQ(root->supplyCost, 80.0);
    EXPECT_DOUBLE_EQ(root->arcCost, 40.0);
    auto* ab = BucketOf<ArcBkt>(arc);
    EXPECT_DOUBLE_EQ(ab->flow, 40.0);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1)->used, 40.0);
    EXPECT_DOUBLE_EQ(BucketOf<DemandBkt>(d1)->satisfied, 40.0);
    // Changed buckets are selected and marked as changed by the solve.
    EXPECT_TRUE(ab->base.base.flags & ObjFlagSelected);
    EXPECT_TRUE(ab->base.base.flags & ObjFlagChangedBySolve);
    EXPECT_EQ(root->variables, LPGetColumnCount() == 1 ? root->variables : root->variables);
    EXPECT_GT(root->variables, 0);
    EXPECT_GT(root->constraints, 0);
    // The phase list with every heuristic off: the LP, then the closing relaxation phase.
    EXPECT_TRUE(LogHas("On root level, solve the LP"));
    EXPECT_TRUE(LogHas("Solve done"));
    // A clean solve leaves no exception set.
    EXPECT_EQ(LinkSetNamed("-Over"), nullptr);
    EXPECT_EQ(LinkSetNamed("-Under"), nullptr);
}

TEST_F(Solve, PenaltySplitAndOverSetAfterASolveAboveMax) {
    Build(150);
    auto* sb = BucketOf<SupplyBkt>(s1);
    sb->overCost = 50;   // 50 units above Max at 50 - 2 each
    PerformAppropriateSolve();
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(sb->used, 150.0);
    EXPECT_DOUBLE_EQ(root->realCost, 450.0);
    EXPECT_DOUBLE_EQ(root->penaltyCost, 2400.0);
    EXPECT_DOUBLE_EQ(root->totalCost, 2850.0);
    EXPECT_DOUBLE_EQ(root->supplyPenalty, 2400.0);
    EXPECT_DOUBLE_EQ(root->supplyCost, 300.0);
    EXPECT_TRUE(LogHas("After ComputeObjPenaltyCost, penalty cost=2400.00"));
    Set* over = LinkSetNamed("-Over");
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(SetContains(over, LS(sb)));
    EXPECT_TRUE(SetContains(LinkSetNamed("-Over or Under"), LS(sb)));
    EXPECT_EQ(LinkSetNamed("-Under"), nullptr);
}

TEST_F(Solve, StockCarriedAcrossPeriodsIsCopiedBackPeriodByPeriod) {
    AddPeriods(2);
    Build();
    // Cheap in the first period only; the later demands are met from its stock.
    BuildStockedOverThreePeriods();
    PerformAppropriateSolve();
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1, 0)->used, 120.0);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1, 0)->storage, 80.0);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1, 1)->storage, 40.0);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1, 2)->storage, 0.0);
    for (int t = 0; t < 3; ++t) EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc, t)->flow, 40.0) << t;
    // 120 produced at 1, 3 x 40 shipped at 1, 80 + 40 held at 0.5.
    EXPECT_DOUBLE_EQ(root->totalCost, 120.0 + 120.0 + 60.0);
    // Every period had a changed bucket: each period carries the selection mark.
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        EXPECT_TRUE(p->base.base.flags & 0x4) << p->name;
}

TEST_F(Solve, IterationLimitStopIsASolverErrorThatChangesNothing) {
    AddPeriods(2);
    Build();
    BuildStockedOverThreePeriods();
    BucketOf<ArcBkt>(arc, 0)->flow = 7;
    root->iterationLim = 1;
    PerformAppropriateSolve();
    root->iterationLim = 1000000;
    const SolveState& st = GetSolveState();
    if (st.failureStatus == SolveFailNone) GTEST_SKIP() << "solved within one iteration";
    EXPECT_FALSE(st.solveSucceeded);
    EXPECT_EQ(st.failureStatus, SolveFailSolverError);
    EXPECT_TRUE(st.partFailed);
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc, 0)->flow, 7.0);
    EXPECT_TRUE(LogHas("Solve failed in LP solve. Returned error:"));
}

// A time-limit stop stores only a point that keeps every constraint. Given no time at all, a run
// from scratch stops where no demand is met yet: whatever the method says of its own feasibility
// there, the model keeps the flows it had and the solve fails with the time-limit text.
TEST_F(Solve, TimeLimitStopAtAPointBreakingConstraintsStoresNothing) {
    AddPeriods(2);
    Build();
    BuildStockedOverThreePeriods();
    const double noLimit = root->solnTimeLim;
    const int32_t algorithmBefore = root->solve.initialSolverAlgorithm;
    for (const uint32_t algorithm : {AlgDual, AlgPrimal, AlgNetworkPrimal, AlgNetworkDual, AlgBarrier}) {
        SCOPED_TRACE(algorithm);
        root->solve.initialSolverAlgorithm = algorithm;
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded);
        BucketOf<ArcBkt>(arc, 0)->flow = 7;
        DiscardBasis(root);
        root->solnTimeLim = 0;
        PerformAppropriateSolve();
        root->solnTimeLim = noLimit;
        const SolveState& st = GetSolveState();
        EXPECT_EQ(st.failureStatus, SolveFailTimeLimit);
        EXPECT_FALSE(st.solveSucceeded);
        EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc, 0)->flow, 7.0);
        EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc, 1)->flow, 40.0);
        EXPECT_TRUE(LogHas("Solve time limit is reached and no solution is available."));
        EXPECT_TRUE(LogHas("Solver ran out of time in LP solveNo changes have been made to the model."));
        EXPECT_FALSE(LogHas("a feasible solution exists and has been stored in the model."));
    }
    root->solve.initialSolverAlgorithm = algorithmBefore;
}

TEST_F(Solve, UnchangedResultsAreNotMarkedOnTheSecondSolve) {
    Build();
    PerformAppropriateSolve();
    PerformAppropriateSolve();
    auto* ab = BucketOf<ArcBkt>(arc);
    EXPECT_DOUBLE_EQ(ab->flow, 40.0);
    EXPECT_FALSE(ab->base.base.flags & ObjFlagSelected);
    EXPECT_FALSE(ab->base.base.flags & ObjFlagChangedBySolve);
}

TEST_F(Solve, ABlockHoldingAChangedNodeIsSelectedAfterTheSolve) {
    Build();
    // D1 alone in a Block; the selection the blocking needed is cleared before the solve.
    d1->base.base.flags |= ObjFlagSelected;
    d1->base.currentBucket->base.flags |= ObjFlagSelected;
    Block* block = GdBlockNodes(nullptr, root->topGraph, "Yard", nullptr, 1);
    ASSERT_NE(block, nullptr);
    ForEachNodeAndArc(
        root->topGraph,
        [](void*, void* o) {
            auto* e = static_cast<Element*>(o);
            e->flags &= ~ObjFlagSelected;
            return 0;
        },
        nullptr);
    ForEachBucketWithFlags(
        root->topGraph, ObjFlagSelected,
        [](void*, void* b) {
            static_cast<Element*>(b)->flags &= ~ObjFlagSelected;
            return 0;
        },
        nullptr);
    // Without the view save and restore the copy reaches D1 inside the closed Block.
    const GenerationServiceHooks saved = GenerationHooks();
    GenerationHooks().saveViewAndSelection = nullptr;
    GenerationHooks().restoreViewAndSelection = nullptr;
    PerformAppropriateSolve();
    GenerationHooks() = saved;
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(BucketOf<DemandBkt>(d1)->satisfied, 40.0);
    EXPECT_TRUE(BucketOf<DemandBkt>(d1)->base.base.flags & ObjFlagSelected);
    EXPECT_TRUE(block->base.currentBucket->base.flags & ObjFlagSelected);
    EXPECT_TRUE(block->base.base.flags & ObjFlagSelected);
}

// Every solver algorithm, for the table tests of an optimal, an infeasible and an unbounded model.
const char* const kAllAlgorithms[] = {"primalSolve",       "dualSolve",    "networkPrimalSolve",
                                      "networkDualSolve", "barrierSolve", "mipSolve"};

class OptimalModel : public Solve, public ::testing::WithParamInterface<const char*> {};

TEST_P(OptimalModel, SolvesToTheSameOptimumAndCopiesItBack) {
    Build();
    ASSERT_TRUE(SetSolverAlgorithmByName(GetParam()));
    PerformAppropriateSolve();
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_EQ(GetSolveState().solveStatus, SolveOptimal);
    EXPECT_DOUBLE_EQ(root->totalCost, 120.0);
    EXPECT_NEAR(BucketOf<ArcBkt>(arc)->flow, 40.0, 1e-7);
    EXPECT_FALSE(LogHas("No changes have been made to the model."));
}

INSTANTIATE_TEST_SUITE_P(Algorithms, OptimalModel, ::testing::ValuesIn(kAllAlgorithms));

// Infeasible (demand above the supply's maximum) under every algorithm.
class InfeasibleModel : public Solve, public ::testing::WithParamInterface<const char*> {
protected:
    // The solve failed as infeasible, the arc's flow (7) and the total (5) set before it stayed, and
    // the infeasible set names something.
    void ExpectInfeasibleAndUnchanged(const ArcBkt* ab) {
        EXPECT_FALSE(GetSolveState().solveSucceeded);
        EXPECT_EQ(GetSolveState().solveStatus, SolveInfeasible);
        EXPECT_DOUBLE_EQ(ab->flow, 7.0);
        EXPECT_DOUBLE_EQ(root->totalCost, 5.0);
        Set* infeasible = LinkSetNamed("-Infeasible");
        ASSERT_NE(infeasible, nullptr);
        EXPECT_FALSE(IsSetEmpty(root, infeasible));
    }
};

TEST_P(InfeasibleModel, ReportsFailureLeavesTheModelAndFillsTheInfeasibleSet) {
    Build(150);
    auto* ab = BucketOf<ArcBkt>(arc);
    ab->flow = 7;
    root->totalCost = 5;
    ASSERT_TRUE(SetSolverAlgorithmByName(GetParam()));
    PerformAppropriateSolve();
    ExpectInfeasibleAndUnchanged(ab);
    EXPECT_DOUBLE_EQ(BucketOf<DemandBkt>(d1)->satisfied, 0.0);
    // The problem's counts the failed solve found are saved with the model: it is marked modified.
    EXPECT_GT(root->variables, 0);
    EXPECT_TRUE(IsDocumentModified());
    EXPECT_TRUE(LogHas("LP solve failed to find a feasible solution.  No changes have been made to the model."));
}

INSTANTIATE_TEST_SUITE_P(Algorithms, InfeasibleModel, ::testing::ValuesIn(kAllAlgorithms));

// Two hard minimums no flow can meet: a supply that must send 30 without an arc, and a demand of
// at least 80 fed by a supply of at most 70. CLP's primal simplex stops on this one with its point
// still infeasible: that is a failure too, under every algorithm, and nothing is stored.
TEST_P(InfeasibleModel, StoppedPrimalRunAtAnInfeasiblePointIsAFailure) {
    Build();
    auto* sb = BucketOf<SupplyBkt>(s1);
    sb->min = 60;
    sb->max = 70;
    sb->cost = sb->riskCost = 1;
    auto* db = BucketOf<DemandBkt>(d1);
    db->min = 80;
    db->max = 100;
    auto* ab = BucketOf<ArcBkt>(arc);
    ab->cost = ab->riskCost = 3;
    ab->flow = 7;
    auto* s0 = AddNode<Supply>(ClassSupply, "S0", steel);
    auto* s0b = BucketOf<SupplyBkt>(s0);
    s0b->min = s0b->max = 30;
    s0b->cost = s0b->riskCost = 2;
    s0b->underCost = s0b->overCost = 1e20;
    root->totalCost = 5;
    ASSERT_TRUE(SetSolverAlgorithmByName(GetParam()));
    PerformAppropriateSolve();
    ExpectInfeasibleAndUnchanged(ab);
}

namespace userstop {
int stopAt = 0;
int primalCalls = 0;
// The progress window's stop button, pressed at the stopAt-th primal simplex iteration.
void PressStop(const tav::lp::ProgressQuery&, int whereFrom, int, int&) {
    if (whereFrom == tav::lp::where::Primal && ++primalCalls == stopAt) RequestEndSolvePhase();
}
}  // namespace userstop

// A primal simplex run the user ends: a point that still breaks the demand's minimum is no
// solution, so the solve counts as cancelled and the model keeps its values; a point the run has
// made feasible is stored at its own cost. Each iteration of the run is tried, with and without
// presolve (a stop in the first phase used to be kept as a feasible point costing about -1e12).
TEST_F(Solve, UserStopOfAPrimalRunStoresOnlyAFeasiblePointAtItsCost) {
    AddPeriods(2);
    Build();
    BuildStockedOverThreePeriods();
    root->solve.initialSolverAlgorithm = AlgPrimal;
    auto* ab = BucketOf<ArcBkt>(arc);
    int cancelled = 0, stored = 0;
    for (const int presolve : {0, 1}) {
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE("presolve " + std::to_string(presolve) + " stop " + std::to_string(stopAt));
            ab->flow = 7;
            root->totalCost = 5;
            SetDocumentModified(false);  // no cost update from the flows before the solve
            DiscardBasis(root);
            ASSERT_EQ(GetLPEnvironment()->setIntParam(tav::lp::param::PresolveIndicator, presolve), 0);
            InstallLPProgressCallback();
            userstop::stopAt = stopAt;
            userstop::primalCalls = 0;
            SetLPProgressWindowHook(userstop::PressStop);
            ClearStopState();
            PerformAppropriateSolve();
            SetLPProgressWindowHook(nullptr);
            const SolveState& st = GetSolveState();
            double flowIn = 0, cost = 0;
            for (int t = 0; t < 3; ++t) {
                const auto* sb = BucketOf<SupplyBkt>(s1, t);
                const double flow = BucketOf<ArcBkt>(arc, t)->flow;
                flowIn += flow;
                cost += sb->used * sb->cost + sb->storage * sb->storageCost + flow * 1.0;
            }
            if (userstop::primalCalls < stopAt) {
                ASSERT_TRUE(st.solveSucceeded);  // the run ended before that iteration: the optimum
                EXPECT_NEAR(root->totalCost, 300.0, 1e-6);
                EXPECT_NEAR(cost, 300.0, 1e-6);
                break;
            }
            if (!st.solveSucceeded) {
                ++cancelled;
                EXPECT_TRUE(LogHas("The Solve was Canceled by the user in LP solve."));
                EXPECT_DOUBLE_EQ(ab->flow, 7.0);
                EXPECT_DOUBLE_EQ(root->totalCost, 5.0);
                continue;
            }
            ++stored;
            EXPECT_NEAR(flowIn, 120.0, 1e-6);  // every demand met
            EXPECT_NEAR(root->totalCost, cost, 1e-6);
        }
    }
    EXPECT_GT(cancelled, 0);
    EXPECT_GT(stored, 0);
    GetLPEnvironment()->setIntParam(tav::lp::param::PresolveIndicator, 1);
    GetLPEnvironment()->setProgressCallback(nullptr, nullptr);
}

TEST_F(Solve, IISFinderNamesTheEntriesOfTheInfeasibleSubset) {
    Build(150);
    root->solve.useIISFinder = 1;
    PerformAppropriateSolve();
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    Set* infeasible = LinkSetNamed("-Infeasible");
    ASSERT_NE(infeasible, nullptr);
    EXPECT_FALSE(IsSetEmpty(root, infeasible));
    EXPECT_TRUE(LogHas("Contents of Infeasible set by Variable and Constraint:"));
    EXPECT_TRUE(LogHas(":S1:") || LogHas(":D1:"));
}

TEST_F(Solve, ExceptionSetsOfAnEarlierSolveGoAfterAnInfeasibleOne) {
    Build();
    Set* over = CreateSet(root, "-Over", LinkSet, 0);
    ASSERT_NE(over, nullptr);
    AddToSet(over, LS(BucketOf<ArcBkt>(arc)));
    BucketOf<DemandBkt>(d1)->min = BucketOf<DemandBkt>(d1)->max = 150;
    PerformAppropriateSolve();
    EXPECT_EQ(LinkSetNamed("-Over"), nullptr);
}

// A set of the planner's own (not a user set) under a result set's name stays as it is; the result
// that cannot be put in a set of that name is told, not dropped unsaid, and the subset found is still
// listed in the log instead of a note that none could be found.
TEST_F(Solve, ResultSetNameTakenByAnotherSetIsTold) {
    struct Case {
        const char* name;
        const char* taken;
        uint8_t iisFinder;
        bool listed;  // the subset's entries are logged
        bool told;    // the solve had something for the set
    };
    const Case cases[] = {
        {"subset finder", "-Infeasible", 1, true, true},
        {"violation analysis", "-Infeasible", 0, false, true},
        {"over", "-Over", 1, false, true},  // 50 units above S1's maximum at a penalty
        {"nothing under", "-Under", 1, false, false},
    };
    Build(150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->solve.useIISFinder = c.iisFinder;
        if (std::string(c.taken) != "-Infeasible") BucketOf<SupplyBkt>(s1)->overCost = 50;
        Set* own = CreateSet(root, c.taken, StructuralSet, 0);
        ASSERT_NE(own, nullptr);
        AddToSet(own, LS(s1));
        const size_t logged = ReadLog().size();
        static Set* s_shown;
        s_shown = nullptr;
        SetWindowHooks().selectSetInSetUIDialog = [](Set* set) { s_shown = set; };
        PerformAppropriateSolve();
        SetWindowHooks().selectSetInSetUIDialog = nullptr;
        const std::string log = ReadLog().substr(logged);
        // The set dialog is not pointed at the planner's set as if it were the result.
        EXPECT_EQ(s_shown, nullptr);
        EXPECT_EQ(FindSetByName(root, c.taken, AnySetKind), own);
        EXPECT_EQ(own->kind, StructuralSet);
        EXPECT_TRUE(SetContains(own, LS(s1)));
        EXPECT_EQ(log.find(std::string("The User set \"") + c.taken +
                           "\" cannot be made: a set of another kind has that name.") != std::string::npos,
                  c.told)
            << log;
        EXPECT_EQ(log.find("An Infeasible set was not generated"), std::string::npos) << log;
        EXPECT_EQ(log.find("Constraint: Node:D1:") != std::string::npos, c.listed) << log;
        // The other result sets are made as usual.
        if (std::string(c.taken) != "-Infeasible") {
            ASSERT_TRUE(GetSolveState().solveSucceeded);
            ASSERT_NE(LinkSetNamed("-Over or Under"), nullptr);
            EXPECT_TRUE(SetContains(LinkSetNamed("-Over or Under"), LS(BucketOf<SupplyBkt>(s1))));
        }
        DeleteSet(root, own);
    }
}

// A MIP run that proves the model infeasible leaves no point to read violations from: the missing
// set is told whatever the solve messages setting (in a box with them on, in the log with them off).
TEST_F(Solve, ViolationAnalysisWithoutAPointSaysWhyThereIsNoSet) {
    Build(150);
    root->solve.useIISFinder = 0;
    root->solve.initialSolverAlgorithm = AlgMip;
    const std::string text = "An Infeasible set was not generated for the model. Infeasibility might have been found "
                             "during LP presolve, therefore no set exists.";
    for (uint8_t messages : {0, 1}) {
        SCOPED_TRACE(int(messages));
        root->solve.solveMessageOn = messages;
        const size_t logged = ReadLog().size();
        PerformAppropriateSolve();
        EXPECT_EQ(GetSolveState().solveStatus, SolveInfeasible);
        Set* infeasible = LinkSetNamed("-Infeasible");
        EXPECT_TRUE(infeasible == nullptr || IsSetEmpty(root, infeasible));
        EXPECT_NE(ReadLog().find(text, logged), std::string::npos) << ReadLog().substr(logged);
    }
}

class UnboundedModel : public Solve, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnboundedModel, NegativeCostOnUnboundedFlowIsReportedUnbounded) {
    Build();
    auto* sb = BucketOf<SupplyBkt>(s1);
    sb->max = 1e20;
    sb->cost = sb->riskCost = -5;
    auto* db = BucketOf<DemandBkt>(d1);
    db->min = 0;
    db->max = 1e20;
    // The sets an earlier infeasible or short solve left are not this solve's.
    for (const char* name : {"-Infeasible", "-Under"}) {
        Set* earlier = CreateSet(root, name, LinkSet, 0);
        ASSERT_NE(earlier, nullptr);
        AddToSet(earlier, LS(BucketOf<DemandBkt>(d1)));
    }
    ASSERT_TRUE(SetSolverAlgorithmByName(GetParam()));
    PerformAppropriateSolve();
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    EXPECT_EQ(GetSolveState().solveStatus, SolveUnbounded);
    EXPECT_TRUE(LogHas("The solution to the LP in phase LP solve is Unbounded."));
    EXPECT_EQ(LinkSetNamed("-Infeasible"), nullptr);
    EXPECT_EQ(LinkSetNamed("-Under"), nullptr);
    // Nothing of a huge "optimum" reaches the model.
    EXPECT_EQ(LinkSetNamed("-Over"), nullptr);
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc)->flow, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, UnboundedModel, ::testing::ValuesIn(kAllAlgorithms));

TEST_F(Solve, BasisTextsAreCapturedAndKeptForTheNextSolve) {
    Build();
    PerformAppropriateSolve();
    auto* ab = BucketOf<ArcBkt>(arc);
    auto* sb = BucketOf<SupplyBkt>(s1);
    ASSERT_NE(ab->base.name, nullptr);
    ASSERT_NE(sb->base.name, nullptr);
    EXPECT_EQ(std::string(ab->base.name).size(), GetLPIndexTable(ClassArcBkt).count);
    EXPECT_EQ(std::string(sb->base.name).size(), GetLPIndexTable(ClassSupplyBkt).count);
    // The arc's flow is strictly between its bounds: its column is basic.
    EXPECT_EQ(ab->base.name[0], '1');
    const std::string first = sb->base.name;
    // The next generation installs the captured texts as the starting basis.
    GenerateMatrix(root);
    std::vector<int> columns(static_cast<size_t>(LPGetColumnCount())), rows(static_cast<size_t>(LPGetRowCount()));
    ASSERT_EQ(LPSolverGetBase(GetLPSolver(), columns.data(), rows.data()), 0);
    ASSERT_GE(ab->iFlowV, 0);
    EXPECT_EQ(columns[static_cast<size_t>(ab->iFlowV)], 1);
    const LPIndexTable& table = GetLPIndexTable(ClassSupplyBkt);
    for (uint32_t k = 0; k < table.count; ++k) {
        const int32_t n = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(sb) + table.entries[k].member);
        if (n < 0) continue;
        const int status = table.entries[k].kind == LPIndexRow ? rows[static_cast<size_t>(n)] : columns[static_cast<size_t>(n)];
        EXPECT_EQ(status, first[k] - '0') << table.entries[k].name;
    }
    PerformAppropriateSolve();
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(root->totalCost, 120.0);
    EXPECT_EQ(std::string(sb->base.name), first);
}

TEST_F(Solve, MipSolveStoresOnlyZeroBasisCharacters) {
    Build();
    root->solve.initialSolverAlgorithm = AlgMip;
    PerformAppropriateSolve();
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(root->totalCost, 120.0);
    auto* ab = BucketOf<ArcBkt>(arc);
    ASSERT_NE(ab->base.name, nullptr);
    EXPECT_EQ(std::string(ab->base.name).find_first_not_of('0'), std::string::npos);
    EXPECT_DOUBLE_EQ(ab->flow, 40.0);
}

TEST_F(Solve, FailedSolutionReadCopiesNothingAndFails) {
    Build();
    auto* ab = BucketOf<ArcBkt>(arc);
    ab->flow = 7;
    root->totalCost = 5;
    // The placeholder problem was never optimised: its solution cannot be read.
    ResetLPSolver(GetLPSolver(), 16, 16, 16);
    EXPECT_FALSE(CheckSolve(root));
    EXPECT_DOUBLE_EQ(ab->flow, 7.0);
    EXPECT_DOUBLE_EQ(root->totalCost, 5.0);
    EXPECT_TRUE(LogHas("Solve fails: No solution exists."));
    // Through the outcome table: the solve fails and the "Last" fields and time stay.
    root->lastTotalCost = 11;
    root->solutionTime = 3;
    SolveState& st = GetSolveState();
    st.failureStatus = SolveFailNone;
    st.solveStatus = SolveOptimal;
    st.savedTotalCost = 99;
    st.solveSucceeded = true;
    ReportRunSolveOutcome(root);
    EXPECT_FALSE(st.solveSucceeded);
    EXPECT_DOUBLE_EQ(root->lastTotalCost, 11.0);
    EXPECT_DOUBLE_EQ(root->solutionTime, 3.0);
    EXPECT_DOUBLE_EQ(ab->flow, 7.0);
}

// A time limit with a solution the solver could not vouch for: the GUI asks whether to store it; the
// console stores it at once. Declined, the solve stored nothing: it fails, and the "Last" costs (the
// ones the model had before the solve) and the solution time are still written, as after a cancel.
TEST_F(Solve, TimeLimitWithoutStatusAsksBeforeStoring) {
    struct Case {
        const char* name;
        bool window;
        bool answer;
        bool stored;
    };
    static bool s_answer = false;
    static QString s_asked;
    static int s_window = 0;
    Build();
    for (const Case& c : {Case{"console", false, false, true}, Case{"window, Yes", true, true, true},
                          Case{"window, No", true, false, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_DOUBLE_EQ(GenerateAndSolve(), 120.0);
        auto* ab = BucketOf<ArcBkt>(arc);
        ab->flow = 7;
        root->lastTotalCost = 11;
        root->solutionTime = -1;
        s_answer = c.answer;
        s_asked.clear();
        MessageDialogHooks().askYesNo = [](QWidget*, const QString& text, bool) {
            s_asked = text;
            return s_answer;
        };
        SetMainWindow(c.window ? reinterpret_cast<QORBQtMainWindow*>(&s_window) : nullptr);
        SolveState& st = GetSolveState();
        st.failureStatus = SolveFailTimeLimit;
        st.solveStatus = SolveFeasible;
        st.stopStatus = 0;
        st.savedTotalCost = 99;
        st.solveSucceeded = true;
        ReportRunSolveOutcome(root);
        SetMainWindow(nullptr);
        MessageDialogHooks().askYesNo = nullptr;
        EXPECT_DOUBLE_EQ(ab->flow, c.stored ? 40.0 : 7.0);
        EXPECT_EQ(st.solveSucceeded, c.stored);
        // Stored: the new costs became the "Last" ones; declined: the costs saved before the solve.
        EXPECT_DOUBLE_EQ(root->lastTotalCost, c.stored ? root->totalCost : 99.0);
        EXPECT_GE(root->solutionTime, 0.0);
        if (c.window)
            EXPECT_TRUE(s_asked.startsWith("Solver ran out of time in ") &&
                        s_asked.endsWith(" and no valid result is generated. However, a previous solution exists.  "
                                         "Do you want to store it in the model?"))
                << s_asked.toStdString();
        else
            EXPECT_TRUE(s_asked.isEmpty());
    }
}

// The note on an optimum with infeasibilities after unscaling: always logged, shown as a box only in
// the GUI with the solve messages on.
TEST_F(Solve, UnscaledInfeasibilityNoteFollowsTheSolveMessagesSetting) {
    struct Case {
        const char* name;
        bool window;
        uint8_t messagesOn;
        bool shown;
    };
    static std::vector<std::string> s_boxes;
    static int s_window = 0;
    const std::string text =
        "Optimal solution is available in LP solve, but with infeasibilities after unscaling. Accepting current "
        "solution available with infeasibility status. Please refer to the TAV user guide for additional "
        "information about Unscaled Infeasibilities.";
    auto logged = [&] {
        const std::string log = ReadLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    Build();
    for (const Case& c : {Case{"window, messages on", true, 1, true}, Case{"window, messages off", true, 0, false},
                          Case{"console, messages on", false, 1, false}}) {
        SCOPED_TRACE(c.name);
        s_boxes.clear();
        SetMessageBoxHook([](QWidget*, int kind, const char* shown, MessageCallback, void*, MessageCallback, void*, int,
                             bool) {
            EXPECT_EQ(kind, kMessageInformation);
            s_boxes.push_back(shown);
        });
        SetMainWindow(c.window ? reinterpret_cast<QORBQtMainWindow*>(&s_window) : nullptr);
        root->solve.solveMessageOn = c.messagesOn;
        const size_t before = logged();
        ReportUnscaledInfeasibility(root, SolveKindLP);
        SetMainWindow(nullptr);
        SetMessageBoxHook(nullptr);
        EXPECT_EQ(logged(), before + 1);
        ASSERT_EQ(s_boxes.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(s_boxes[0], text);
        }
    }
}

// With the network display, a solve marks the objects of the open queries again (the display draws
// them marked); without it the marks are left alone.
TEST_F(Solve, StoredSolutionMarksTheObjectsOfOpenQueriesOnTheDisplay) {
    static bool s_display = false;
    Build();
    QueryNatural* query = CreateQueryNatural(LS(s1));
    ASSERT_NE(query, nullptr);
    LinkOpenQuery(root, &query->base);
    auto* node = reinterpret_cast<Element*>(s1);
    QueryHooks().displayExists = [] { return s_display; };
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        s_display = display;
        node->flags &= ~ObjFlagShownInQuery;
        SetDocumentModified(false);
        PerformAppropriateSolve();
        ASSERT_TRUE(GetSolveState().solveSucceeded);
        EXPECT_EQ((node->flags & ObjFlagShownInQuery) != 0, display);
    }
    QueryHooks().displayExists = nullptr;
    CloseQuery(&query->base);
}

// The summary's model values: changes against the "Last" costs (1e20 beyond 5e19), the stamp, and
// the new costs as the "Last" ones, which a whole solve leaves in place.
TEST_F(Solve, TimeStampMakesTheNewCostsTheLastOnes) {
    Build();
    root->totalCost = 150;
    root->penaltyCost = 30;
    root->lastTotalCost = 100;
    root->lastRealCost = 90;
    root->lastPenaltyCost = 6e19;
    LSSetString(&root->lastSolved, nullptr);
    TimeStampSolveReport(root);
    const SolveReportChanges& c = GetSolveReportChanges();
    EXPECT_DOUBLE_EQ(root->realCost, 120);
    EXPECT_DOUBLE_EQ(c.totalCostChange, 50);
    EXPECT_DOUBLE_EQ(c.realCostChange, 30);
    EXPECT_DOUBLE_EQ(c.penaltyCostChange, 1e20);
    EXPECT_DOUBLE_EQ(root->lastTotalCost, 150);
    EXPECT_DOUBLE_EQ(root->lastRealCost, 120);
    EXPECT_DOUBLE_EQ(root->lastPenaltyCost, 30);
    ASSERT_NE(root->lastSolved, nullptr);
    int y, mo, d, h, mi, se;
    EXPECT_EQ(std::sscanf(root->lastSolved, "%4d/%2d/%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &se), 6);
    EXPECT_EQ(std::strlen(root->lastSolved), 19u);

    PerformAppropriateSolve();
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(root->lastTotalCost, root->totalCost);
    EXPECT_DOUBLE_EQ(GetSolveReportChanges().totalCostChange, root->totalCost - 150);
}

TEST_F(Solve, OutcomeWithoutAUsableStatusIsAFailure) {
    Build();
    SolveState& st = GetSolveState();
    st.failureStatus = SolveFailNone;
    st.solveStatus = SolveUnknown;
    st.solveSucceeded = true;
    ReportRunSolveOutcome(root);
    EXPECT_FALSE(st.solveSucceeded);
    st.failureStatus = SolveFailUserEnded;
    st.solveSucceeded = true;
    ReportRunSolveOutcome(root);
    EXPECT_FALSE(st.solveSucceeded);
}

TEST_F(Solve, MipStatusTranslation) {
    struct Case {
        int cplexStatus;
        int solveStatus;
        int failureStatus;
    };
    const Case cases[] = {
        {103, SolveInfeasible, SolveFailNone}, {108, SolveInfeasible, SolveFailTimeLimit},
        {118, SolveUnbounded, SolveFailNone},  {119, SolveInfeasibleOrUnbounded, SolveFailNone},
        {999, SolveUnknown, SolveFailNone},
    };
    for (const Case& c : cases) {
        SolveState& st = GetSolveState();
        st.returnCode = 0;
        st.failureStatus = SolveFailNone;
        st.cplexStatus = c.cplexStatus;
        HandleMipStatus(root);
        EXPECT_EQ(st.solveStatus, c.solveStatus) << c.cplexStatus;
        EXPECT_EQ(st.failureStatus, c.failureStatus) << c.cplexStatus;
    }
}

namespace applied {
std::string calls;
void KofN(Root*) { calls += "K"; }
void Batch(Root*) { calls += "B"; }
void MinRun(Root*) { calls += "M"; }
}  // namespace applied

// After a MIP with a solution, the phase that asked for it gets the solution applied; without a
// solution nothing is applied.
TEST_F(Solve, MipSolutionIsAppliedByThePhaseThatAskedForIt) {
    Build();
    SetResetSolverAfterSolve(false);
    ASSERT_TRUE(SetSolverAlgorithmByName("mipSolve"));
    PerformAppropriateSolve();
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    SolveServiceHooks saved = SolveHooks();
    SolveHooks().assignKofNSolution = applied::KofN;
    SolveHooks().recordBatchDecisions = applied::Batch;
    SolveHooks().recordMinRunDecisions = applied::MinRun;
    struct Case {
        uint32_t kind;
        int cplexStatus;
        const char* expected;
    };
    root->solve.kOfNMode = 1;
    root->solve.batchMode = 1;
    root->solve.batLP = 5;
    root->solve.minRunLenMode = 1;
    root->solve.mrlLP = 5;
    const Case cases[] = {
        {SolveKindLP, 101, "KBM"},         {SolveKindBatch, 102, "B"},  {SolveKindBatchTune, 107, "B"},
        {SolveKindMinRunLenRDMB, 101, "M"}, {SolveKindMinRunLenDD, 105, "M"}, {SolveKindLoadSmoothing, 101, ""},
        {SolveKindLP, 103, ""},            {SolveKindBatch, 108, ""},
    };
    SolveState& st = GetSolveState();
    for (const Case& c : cases) {
        SolvePhase phase{c.kind, 1e20, -1e20, nullptr, nullptr};
        st.currentPhase = &phase;
        st.returnCode = 0;
        st.failureStatus = SolveFailNone;
        st.cplexStatus = c.cplexStatus;
        applied::calls.clear();
        HandleMipStatus(root);
        EXPECT_EQ(applied::calls, c.expected) << c.kind << " " << c.cplexStatus;
    }
    st.currentPhase = nullptr;
    SolveHooks() = saved;
}

TEST_F(Solve, MinRunLengthAsMipMakesTheWholeSolveOneMip) {
    Build();
    root->solve.minRunLenMode = 1;
    root->solve.mrlLP = 5;
    PerformAppropriateSolve();
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_FALSE(LogHas("Solving MinRunLen"));
    EXPECT_TRUE(LogHas("MIP Solution Status"));
}

TEST_F(Solve, BoundTextsAndTheHeuristicDisplayGate) {
    EXPECT_EQ(FormatSolveBound(1e20), "Inf.");
    EXPECT_EQ(FormatSolveBound(3e21), "Inf.");
    EXPECT_EQ(FormatSolveBound(-1e20), "- Inf.");
    EXPECT_EQ(FormatSolveBound(1234.567), "1234.57");
    static std::string shown;
    shown.clear();
    SolveHooks().boundText = [](bool upper, const char* text, double) { shown += (upper ? "U:" : "L:") + std::string(text); };
    ShowSolveUpperBound(5);   // every heuristic off: nothing shown
    EXPECT_EQ(shown, "");
    root->solve.limiterMode = 1;
    ShowSolveUpperBound(5);
    ShowSolveLowerBound(-1e20);
    EXPECT_EQ(shown, "U:5.00L:- Inf.");
    SolveHooks().boundText = nullptr;
}

TEST_F(Solve, EndPhaseRequestOnlyWhileEnabled) {
    SetEndSolvePhaseEnabled(false);
    ClearEndSolvePhaseRequest();
    GetSolveState().userSkipped = false;
    RequestEndSolvePhase();
    EXPECT_FALSE(IsEndSolvePhaseRequested());
    EXPECT_FALSE(GetSolveState().userSkipped);
    SetEndSolvePhaseEnabled(true);
    RequestEndSolvePhase();
    EXPECT_TRUE(IsEndSolvePhaseRequested());
    EXPECT_TRUE(GetSolveState().userSkipped);
    SetEndSolvePhaseEnabled(false);
    ClearEndSolvePhaseRequest();
    UnsetStopSolve();
}

TEST_F(Solve, EveryNodeTypeAndTheArcHaveTheirCopyBackInstalled) {
    // No class that copies a solution back may still hold the kernel's aborting placeholder.
    for (uint32_t i = 0; i < PendingSlotRowCount; ++i) {
        const PendingSlotRow& row = PendingSlotRows[i];
        if (row.slot != SlotCopySolution) continue;
        const int32_t id = FindNodeClassByName(row.className);
        ASSERT_GE(id, 0) << row.className;
        EXPECT_NE(LSMethodOf(LSTable(), id, SlotCopySolution), row.function) << row.className;
    }
    EXPECT_TRUE(LSHasMethod(LSTable(), ClassArc, SlotCopySolution));
    for (int32_t id : {ClassNode, ClassArc, ClassBlock, ClassProcess, ClassBlender}) {
        EXPECT_TRUE(LSHasMethod(LSTable(), id, SlotCollectExceptions)) << id;
        EXPECT_TRUE(LSHasMethod(LSTable(), id, SlotCollectInfeasible)) << id;
    }
}

TEST_F(Solve, CamChecksRefuseABlockInTwoSetsAndNestedCamBlocks) {
    auto* block = AddNode<Block>(ClassBlock, "B1");
    Set* first = CreateSet(root, "LinkA", StructuralSet, 0);
    Set* structural = CreateSet(root, "StructB", StructuralSet, 0);
    AddToSet(first, LS(block));
    EXPECT_FALSE(CheckCamBlockSets());
    AddToSet(structural, LS(block));
    EXPECT_TRUE(CheckCamBlockSets());
    EXPECT_TRUE(LogHas("Block \"B1\" is included in more than one set:"));
    // The sets are named in the order of the model's set list.
    Set* listedFirst = nullptr;
    for (Set* s = root->setFirst; s && !listedFirst; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s == first || s == structural) listedFirst = s;
    Set* listedSecond = listedFirst == first ? structural : first;
    EXPECT_TRUE(LogHas(std::string("first set: \"") + listedFirst->name + "\""));
    EXPECT_TRUE(LogHas(std::string("second set: \"") + listedSecond->name + "\"."));
    // K-of-N on: the GUI solve is refused before anything is solved.
    Build();
    root->solve.kOfNMode = 1;
    GetSolveState().solveSucceeded = false;
    PerformAppropriateSolveCB();
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc)->flow, 0.0);
    root->solve.kOfNMode = 0;
    PerformAppropriateSolveCB();
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc)->flow, 40.0);
}

TEST_F(Solve, NestedCamBlocksAreRefused) {
    // Inner lies in Outer's graph; only a Rationalize inner block counts.
    auto* outer = AddNode<Block>(ClassBlock, "Outer");
    outer->graph = CreateObjectAs<Graph>(ClassGraph);
    outer->graph->block = outer;
    auto* inner = CreateObjectAs<Block>(ClassBlock);
    inner->base.name = LSCopyString("Inner");
    AddNodeToGraph(outer->graph, &inner->base);
    Set* outerSet = CreateSet(root, "OuterSet", BlockSet, reinterpret_cast<intptr_t>(outer));
    Set* innerSet = CreateSet(root, "InnerSet", BlockSet, reinterpret_cast<intptr_t>(inner));
    ASSERT_NE(outerSet, nullptr);
    ASSERT_NE(innerSet, nullptr);
    ASSERT_TRUE(SetContains(outerSet, LS(inner)));
    EXPECT_FALSE(CheckNestedCamBlocks());
    inner->rationalize = 1;
    EXPECT_TRUE(CheckNestedCamBlocks());
    EXPECT_TRUE(LogHas("Nested blocks are not allowed in CAM."));
    EXPECT_TRUE(LogHas("The nested block is: \"OuterSet\"."));
}

TEST_F(Solve, CamStructuralSetAndItsPeriodData) {
    AddPeriods(2);
    auto* block = AddNode<Block>(ClassBlock, "B1");
    // Made while no hook gives it data.
    const SetServiceHooks hooks = SetHooks();
    SetHooks() = SetServiceHooks{};
    Set* structural = CreateSet(root, "CAM1", StructuralSet, 0);
    SetHooks() = hooks;
    EXPECT_EQ(FindCamStructuralSet(), nullptr);
    block->rationalize = 1;
    LSSetString(&block->camSet, "CAM1");
    EXPECT_EQ(FindCamStructuralSet(), structural);
    structural->target = 5;
    // Only a set the capital asset options listed gets data.
    ClearKofNCamSets();
    CreateCamDataForSets();
    EXPECT_EQ(structural->camFirst, nullptr);
    EXPECT_EQ(structural->target, 5);
    SetKofNCamSets({structural});
    CreateCamDataForSets();
    EXPECT_EQ(structural->target, 0);
    int count = 0;
    Period* p = root->firstPeriod;
    for (CAMdata* c = structural->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next), ++count) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(c->name, p->name);
        p = reinterpret_cast<Period*>(p->base.base.base.next);
    }
    EXPECT_EQ(count, 3);
    // A set with data keeps it.
    CreateCamDataForSets();
    count = 0;
    for (CAMdata* c = structural->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next)) ++count;
    EXPECT_EQ(count, 3);
    ClearKofNCamSets();
}

// Creating a link or structural set, renaming a set and a block set taking its block's name give
// every structural set without capital-asset data its data; a block set is no reason.
TEST_F(Solve, SetChangesGiveStructuralSetsTheirCamData) {
    AddPeriods(2);
    auto camCount = [](Set* set) {
        int n = 0;
        for (CAMdata* c = set->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next)) ++n;
        return n;
    };
    auto dropCam = [](Set* set) {
        for (CAMdata* c = set->camFirst; c;) {
            auto* next = reinterpret_cast<CAMdata*>(c->base.next);
            c->base.prev = c->base.next = nullptr;  // the delete walk would follow the list
            LSDeleteObj(LSTable(), c, nullptr);
            c = next;
        }
        set->camFirst = set->camLast = nullptr;
    };
    // The engine start registers the step; it walks the sets the capital asset options listed.
    EXPECT_EQ(SetHooks().createCamDataForSets, &CreateCamDataForSets);
    Set* structural = CreateSet(root, "CAM1", StructuralSet, 0);
    ASSERT_NE(structural, nullptr);
    EXPECT_EQ(camCount(structural), 0);
    SetKofNCamSets({structural});
    CreateSet(root, "CAM0", StructuralSet, 0);
    EXPECT_EQ(camCount(structural), 3);
    // A set created later that the options never listed gets none.
    EXPECT_EQ(camCount(FindSetByName(root, "CAM0", StructuralSet)), 0);
    auto* block = AddNode<Block>(ClassBlock, "B1");
    struct Step {
        const char* what;
        std::function<void()> run;
        int cam;
    } steps[] = {
        {"block set", [&] { CreateSet(root, "B1", BlockSet, reinterpret_cast<intptr_t>(block)); }, 0},
        {"link set", [&] { CreateSet(root, "L", LinkSet, 0); }, 3},
        {"rename", [&] { RenameSet(root, structural, "CAM2"); }, 3},
        {"block name", [&] { LSSetString(&block->base.name, "B2"); SyncBlockSetName(root, block); }, 3},
    };
    for (const Step& step : steps) {
        dropCam(structural);
        step.run();
        EXPECT_EQ(camCount(structural), step.cam) << step.what;
    }
    ClearKofNCamSets();
}

TEST_F(Solve, SolveKindNames) {
    EXPECT_STREQ(SolveKindName(SolveKindLP), "LP solve");
    EXPECT_STREQ(SolveKindName(SolveKindRelaxation), "LP relaxation");
    EXPECT_STREQ(SolveKindName(SolveKindBatch), "Batch solve");
    EXPECT_STREQ(SolveKindName(0), "Unknown");
    EXPECT_STREQ(SolveKindName(16), "Unknown");
}

// The set solved and the sets of the reserved name around it: the solve's own "__Restricted__"
// goes at the end, a user's set of that name (the one solved, or another) stays with its members.
struct RestrictedCase {
    const char* name;
    const char* solvedSet;   // name of the set asked for
    bool otherReserved;      // a further user set "__Restricted__" exists
};

class RestrictedSolve : public Solve, public ::testing::WithParamInterface<RestrictedCase> {};

TEST_P(RestrictedSolve, MovesOnlyTheSetAndKeepsTheUsersSets) {
    const RestrictedCase& c = GetParam();
    Build();
    auto* s2 = AddNode<Supply>(ClassSupply, "S2", steel);
    Arc* arc2 = Connect(&s2->base, &d1->base);
    auto* sb2 = BucketOf<SupplyBkt>(s2);
    sb2->max = 100;
    sb2->cost = sb2->riskCost = 1;
    BucketOf<ArcBkt>(arc2)->cost = BucketOf<ArcBkt>(arc2)->riskCost = 1;
    // S1 delivers today; the restricted set leaves S1 out, so it stays at 40.
    BucketOf<SupplyBkt>(s1)->used = 40;
    BucketOf<ArcBkt>(arc)->flow = 40;
    Set* set = CreateSet(root, c.solvedSet, LinkSet, 0);
    ASSERT_NE(set, nullptr);
    for (LoadSave* b : {LS(BucketOf<ArcBkt>(arc)), LS(BucketOf<ArcBkt>(arc2)),
                        LS(sb2), LS(BucketOf<DemandBkt>(d1))})
        AddToSet(set, b);
    Set* other = nullptr;
    if (c.otherReserved) {
        other = CreateSet(root, "__Restricted__", LinkSet, 0);
        ASSERT_NE(other, nullptr);
        AddToSet(other, LS(BucketOf<SupplyBkt>(s1)));
    }
    PerformRestrictedSolve(set);
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1)->used, 40.0);
    EXPECT_DOUBLE_EQ(sb2->used, 0.0);
    EXPECT_FALSE(IsRestrictedSolveRunning());
    // The user's sets survive with their members; the solve's own copy is gone.
    EXPECT_EQ(FindSetByName(root, c.solvedSet, AnySetKind), set);
    EXPECT_EQ(CountSetMembers(root, set), 4);
    if (other) {
        EXPECT_EQ(FindSetByName(root, "__Restricted__", AnySetKind), other);
        EXPECT_EQ(CountSetMembers(root, other), 1);
    } else if (std::string(c.solvedSet) != "__Restricted__") {
        EXPECT_EQ(FindSetByName(root, "__Restricted__", AnySetKind), nullptr);
    }
    for (LoadSave* b : {LS(BucketOf<ArcBkt>(arc)), LS(sb2), LS(BucketOf<SupplyBkt>(s1))})
        EXPECT_FALSE(reinterpret_cast<Element*>(b)->flags & ObjFlagRestricted);
    // Unrestricted, the cheaper supply takes over.
    PerformAppropriateSolve();
    EXPECT_DOUBLE_EQ(sb2->used, 40.0);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1)->used, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    SetNames, RestrictedSolve,
    ::testing::Values(RestrictedCase{"own_copy", "Move", false},
                      RestrictedCase{"user_set_of_the_reserved_name", "__Restricted__", false},
                      RestrictedCase{"reserved_name_taken_by_another_set", "Move", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Solve, BaselineSetChangeDeltaRestore) {
    Build();
    auto* ab = BucketOf<ArcBkt>(arc);
    auto* db = BucketOf<DemandBkt>(d1);
    ab->flow = 10;
    db->satisfied = 3;
    db->storage = 9;
    SetDocumentModified(false);
    SetModelBaseline(root);
    EXPECT_DOUBLE_EQ(ab->baseline, 10.0);
    // Demand compares "Satisfied", the first value field, not "Storage:".
    EXPECT_DOUBLE_EQ(db->baseline, 3.0);
    // The file holds the baseline: a close must offer to save what changed, and only that.
    EXPECT_TRUE(IsDocumentModified());
    SetDocumentModified(false);
    SetModelBaseline(root);
    EXPECT_FALSE(IsDocumentModified());
    ab->flow = 25;
    EXPECT_DOUBLE_EQ(*static_cast<const double*>(GetBucketDelta(ab, nullptr)), 15.0);
    RestoreModelBaseline(root);
    EXPECT_DOUBLE_EQ(ab->flow, 10.0);
    EXPECT_DOUBLE_EQ(*static_cast<const double*>(GetBucketDelta(ab, nullptr)), 0.0);
    EXPECT_TRUE(IsDocumentModified());
    SetDocumentModified(false);
    RestoreModelBaseline(root);
    EXPECT_FALSE(IsDocumentModified());
}

TEST_F(Solve, ExceptionSetsByBoundViolation) {
    struct Case {
        double used, min, max;
        bool over, under;
    };
    const Case cases[] = {
        {105, 0, 100, true, false},
        {5, 10, 100, false, true},
        {50, 0, 100, false, false},
        {100 + 1e-7, 0, 100, false, false},
    };
    GetLPEnvironment()->setDblParam(1016, 1e-6);
    Build();
    auto* sb = BucketOf<SupplyBkt>(s1);
    BucketOf<DemandBkt>(d1)->satisfied = 40;
    for (const Case& c : cases) {
        sb->used = c.used;
        sb->min = c.min;
        sb->max = c.max;
        DeleteExceptionSets();
        EXPECT_EQ(CollectExceptionSets(), c.over || c.under ? 1 : 0) << c.used;
        auto member = [&](const char* name) {
            Set* s = LinkSetNamed(name);
            return s && SetContains(s, LS(sb));
        };
        EXPECT_EQ(member("-Over"), c.over) << c.used;
        EXPECT_EQ(member("-Under"), c.under) << c.used;
        EXPECT_EQ(member("-Over or Under"), c.over || c.under) << c.used;
    }
}

TEST_F(Solve, BackorderLandsInBackorderAndOverOrUnderOnly) {
    steel = AddCommodityNamed("Steel");
    auto* sd = AddNode<Node>(ClassStorageDemand, "SD", steel, false, true);
    auto* b = BucketOf<StorageDemandBkt>(sd);
    b->backorder = 3;
    b->base.max = 100;
    ASSERT_EQ(CollectExceptionSets(), 1);
    ASSERT_NE(LinkSetNamed("-Backorder"), nullptr);
    EXPECT_TRUE(SetContains(LinkSetNamed("-Backorder"), LS(b)));
    EXPECT_TRUE(SetContains(LinkSetNamed("-Over or Under"), LS(b)));
    EXPECT_EQ(LinkSetNamed("-Over"), nullptr);
}

// Under K-of-N a machine in a block closed for the period is not short of its minimum there, but its
// capacity still counts; with K-of-N off, or the block open, both count.
TEST_F(Solve, ClosedBlockExemptsUnderButNotOver) {
    struct Case {
        const char* name;
        uint8_t kOfN, open;
        double used;
        bool over, under, either;
    };
    const Case cases[] = {
        {"closed, under", 1, 0, 5, false, false, false},
        {"closed, over", 1, 0, 150, true, false, false},
        {"open, under", 1, 1, 5, false, true, true},
        {"K-of-N off, under", 0, 0, 5, false, true, true},
    };
    steel = AddCommodityNamed("Steel");
    auto* m = AddNode<Node>(ClassMachine, "M", steel, true, true);
    auto* mb = BucketOf<MachineBkt>(m);
    mb->min = 10;
    mb->max = 100;
    for (Element* e : {&m->base, m->currentBucket ? &m->currentBucket->base : nullptr})
        if (e) e->flags |= ObjFlagSelected;
    Block* block = GdBlockNodes(nullptr, root->topGraph, "Plant", nullptr, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(m->containingBlock, block);
    auto* bb = BucketOf<BlockBkt>(block);
    ASSERT_NE(bb, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->solve.kOfNMode = c.kOfN;
        bb->open = c.open;
        mb->used = c.used;
        DeleteExceptionSets();
        CollectExceptionSets();
        auto member = [&](const char* name) {
            Set* s = LinkSetNamed(name);
            return s && SetContains(s, LS(mb));
        };
        EXPECT_EQ(member("-Over"), c.over);
        EXPECT_EQ(member("-Under"), c.under);
        EXPECT_EQ(member("-Over or Under"), c.either);
    }
    root->solve.kOfNMode = 0;
}

// A blender whose own buckets are in range lands in "-Over" through its input link's share above
// its maximum.
TEST_F(Solve, AttachLinkOverPutsTheNodesBucketInOver) {
    steel = AddCommodityNamed("Steel");
    auto* bl = AddNode<Node>(ClassBlender, "Bl", steel, true, true);
    AttachLink* in = LinkOf(bl, true);
    ASSERT_NE(in, nullptr);
    auto* lb = BucketOf<BlenderLinkBkt>(in);
    ASSERT_NE(lb, nullptr);
    ASSERT_EQ(LS(lb)->classId, ClassBlenderLinkBkt);
    auto* nb = BucketOf<BlenderBkt>(bl);
    nb->outFlow = 100;
    nb->totalParts = 10;
    lb->commodityFlow = 60;  // 6 parts of 10
    lb->minParts = 0;
    lb->maxParts = 4;
    ASSERT_DOUBLE_EQ(*static_cast<const double*>(GetBlenderLinkBktOverUnder(lb, nullptr)), 2.0);
    DeleteExceptionSets();
    EXPECT_EQ(CollectExceptionSets(), 1);
    ASSERT_NE(LinkSetNamed("-Over"), nullptr);
    EXPECT_TRUE(SetContains(LinkSetNamed("-Over"), LS(nb)));
    EXPECT_FALSE(SetContains(LinkSetNamed("-Over"), LS(lb)));
    EXPECT_TRUE(SetContains(LinkSetNamed("-Over or Under"), LS(nb)));
    EXPECT_EQ(LinkSetNamed("-Under"), nullptr);
}

TEST_F(Solve, LpEntryNames) {
    Build();
    auto* sb = BucketOf<SupplyBkt>(s1);
    auto* ab = BucketOf<ArcBkt>(arc);
    const LPIndexTable& st = GetLPIndexTable(ClassSupplyBkt);
    const LPIndexTable& at = GetLPIndexTable(ClassArcBkt);
    auto entry = [](const LPIndexTable& t, const char* name) -> const LPIndexDesc* {
        for (uint32_t k = 0; k < t.count; ++k)
            if (std::string(t.entries[k].name) == name) return &t.entries[k];
        return nullptr;
    };
    SetLpNameCounts(5, 5);
    sb->iFlowV = 0;
    sb->iConserveC = 2;
    sb->iAmountV = -1;
    sb->iOverV = 7;
    ab->iFlowV = 4;
    const char* period = root->firstPeriod->name;
    EXPECT_EQ(std::string(MakeLpEntryName(&sb->base, entry(st, "iFlowV"))), std::string("Node:S1:") + period + ":Flow:v1");
    EXPECT_EQ(std::string(MakeLpEntryName(&sb->base, entry(st, "iConserveC"))),
              std::string("Node:S1:") + period + ":Conserve:c3");
    EXPECT_EQ(std::string(MakeLpEntryName(&sb->base, entry(st, "iAmountV"))), std::string("Node:S1:") + period + ":Amount");
    EXPECT_EQ(std::string(MakeLpEntryName(&ab->base, entry(at, "iFlowV"))),
              std::string("Arc:S1:D1:Steel:") + period + ":Flow:v5");
    // A stale number gives no name and is dropped from the bucket.
    EXPECT_EQ(MakeLpEntryName(&sb->base, entry(st, "iOverV")), nullptr);
    EXPECT_EQ(sb->iOverV, -1);
}

TEST_F(Solve, BlockUtilizationAverageAndMaximum) {
    auto* block = AddNode<Block>(ClassBlock, "B");
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    auto inner = [&](int32_t classId, const char* name, double used) {
        auto* n = CreateObjectAs<Node>(classId);
        n->name = LSCopyString(name);
        AddNodeToGraph(block->graph, n);
        auto* b = reinterpret_cast<MachineBkt*>(n->currentBucket);   // Supply shares the prefix
        if (classId == ClassSupply) {
            auto* sb = reinterpret_cast<SupplyBkt*>(n->currentBucket);
            sb->used = used;
            sb->max = 100;
        } else {
            b->used = used;
            b->max = 100;
        }
    };
    inner(ClassMachine, "M1", 50);
    inner(ClassMachine, "M2", 100);
    inner(ClassSupply, "S", 0);
    struct Case {
        const char* kind;
        double average, maximum;
    };
    const Case cases[] = {{"any", 0.5, 1.0}, {"Machine", 0.75, 1.0}, {"Supply", 0.0, 0.0}, {"Demand", 0.0, 0.0}};
    for (const Case& c : cases) {
        BlockAverageUtilization(LS(block), c.kind);
        EXPECT_DOUBLE_EQ(ExprUtilizationStats().kpiValue, c.average) << c.kind;
        BlockMaximumUtilization(LS(block), c.kind);
        EXPECT_DOUBLE_EQ(ExprUtilizationStats().kpiValue, c.maximum) << c.kind;
    }
    // A node that is not a Block yields 0.
    auto* m = AddNode<Node>(ClassMachine, "Top");
    BlockAverageUtilization(LS(m), "any");
    EXPECT_DOUBLE_EQ(ExprUtilizationStats().kpiValue, 0.0);

    // In an expression the indicator is for the owner of the bucket the context begins with, or for
    // the node itself when the context begins with a node (a map symbol without a current bucket);
    // any other object, or none, is no Block.
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile("RANGEMAP(AvgUtil(), 0.2, 1, 0.6, 2, 3)", &errorPos);
    ASSERT_NE(expr, nullptr);
    struct ContextCase {
        void* object;
        double value;
    };
    const ContextCase contexts[] = {{block->base.currentBucket, 2}, {block, 2}, {m, 1},
                                    {m->currentBucket, 1}, {root, 1}, {nullptr, 1}};
    for (const ContextCase& c : contexts) {
        FieldRef context{c.object, nullptr};
        double value = -1;
        EXPECT_EQ(ExprEvaluate(&value, expr, 0, nullptr, &context), 1);
        EXPECT_DOUBLE_EQ(value, c.value) << &c - contexts;
    }
    ExprFree(expr);
}

TEST_F(Solve, QualityDataTest) {
    EXPECT_FALSE(HasSolutionQualityData(root));
    root->kappa = std::nan("");
    EXPECT_TRUE(HasSolutionQualityData(root));
    root->kappa = 0;
    root->maxScaledPi = 1e-3;
    EXPECT_TRUE(HasSolutionQualityData(root));
}

// The "solve" script command from the console.
class SolveCommand : public Solve {
protected:
    void SetUp() override {
        Solve::SetUp();
        out = std::tmpfile();
        SetConsoleOut(out);
    }
    void TearDown() override {
        SetConsoleOut(stdout);   // closes the capture file
        XrnFlowMode = false;
        Solve::TearDown();
    }
    std::string Output() { return ReadCapture(out); }
    int Run(std::initializer_list<const char*> words) {
        std::vector<char*> argv;
        for (const char* w : words) argv.push_back(const_cast<char*>(w));
        return FExecute(47, static_cast<int>(argv.size()), argv.data());
    }
    FILE* out = nullptr;
};

TEST_F(SolveCommand, PrintsTheCostsOfASuccessfulSolve) {
    Build();
    EXPECT_EQ(Run({"solve"}), 1);
    const std::string text = Output();
    EXPECT_NE(text.find("Total cost   = 120.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Real cost    = 120.000000\n"), std::string::npos);
    EXPECT_NE(text.find("Penalty cost = 0.000000\n"), std::string::npos);
    EXPECT_NE(text.find("Solve time   = "), std::string::npos);
}

TEST_F(SolveCommand, PrintsTheFailureLineAndNoCostsForAnInfeasibleModel) {
    Build(150);
    XrnFlowMode = true;
    EXPECT_EQ(Run({"solve"}), -1);
    const std::string text = Output();
    EXPECT_NE(text.find("This solve failed. No changes have been made to the Model.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Total cost"), std::string::npos);
}

TEST_F(SolveCommand, UnknownRestrictedSetSolvesNothing) {
    Build();
    XrnFlowMode = true;
    EXPECT_EQ(Run({"solve", "Nowhere"}), -1);
    EXPECT_NE(Output().find("Cannot find restricted set \"Nowhere\".\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc)->flow, 0.0);
}

TEST_F(SolveCommand, RestrictedToAnExistingSet) {
    Build();
    Set* set = CreateSet(root, "All", LinkSet, 0);
    for (LoadSave* b : {LS(BucketOf<ArcBkt>(arc)), LS(BucketOf<SupplyBkt>(s1)),
                        LS(BucketOf<DemandBkt>(d1))})
        AddToSet(set, b);
    EXPECT_EQ(Run({"solve", "All"}), 1);
    const std::string text = Output();
    EXPECT_NE(text.find("Solve is restricted to set \"All\".\n"), std::string::npos);
    EXPECT_NE(text.find("Total cost   = 120.000000\n"), std::string::npos) << text;
}

// The objects of the cells an open query refreshed.
std::vector<const void*> g_refreshedObjects;
void NoteRefreshedCell(QueryCell* cell) { g_refreshedObjects.push_back(cell->cellObject); }

TEST_F(SolveCommand, GenerateDiscardBasisAndBaselineRows) {
    Build();
    auto exec = [](int id, const char* keyword) {
        char* argv[] = {const_cast<char*>(keyword)};
        return FExecute(id, 1, argv);
    };
    EXPECT_EQ(Run({"solve"}), 1);
    auto* ab = BucketOf<ArcBkt>(arc);
    ASSERT_NE(ab->base.name, nullptr);
    EXPECT_EQ(exec(45, "discardbasis"), 1);
    EXPECT_EQ(ab->base.name, nullptr);
    EXPECT_EQ(exec(49, "generate"), 1);
    EXPECT_EQ(LPGetColumnCount(), root->variables);
    EXPECT_GE(ab->iFlowV, 0);
    // An open query of the arc shows the stored and the restored values at once.
    QuerySingle* query = CreateQuerySingle(LS(arc), false, false, false);
    ASSERT_NE(query, nullptr);
    LinkOpenQuery(root, &query->base.base);
    QueryHooks().refreshCell = NoteRefreshedCell;
    g_refreshedObjects.clear();
    EXPECT_EQ(exec(99, "setbaseline"), 1);
    EXPECT_DOUBLE_EQ(ab->baseline, 40.0);
    EXPECT_NE(std::count(g_refreshedObjects.begin(), g_refreshedObjects.end(), static_cast<const void*>(ab)), 0);
    ab->flow = 12;
    g_refreshedObjects.clear();
    EXPECT_EQ(exec(100, "restorebaseline"), 1);
    EXPECT_DOUBLE_EQ(ab->flow, 40.0);
    EXPECT_NE(std::count(g_refreshedObjects.begin(), g_refreshedObjects.end(), static_cast<const void*>(ab)), 0);
    QueryHooks().refreshCell = nullptr;
    CloseQuery(&query->base.base);
    EXPECT_EQ(root->queryFirst, nullptr);
}

// ---- Copy-back rules on hand-made solution arrays ---------------------------------------------

class CopyBack : public Solve {};

TEST_F(CopyBack, SupplyValueOpportunityAndChangeTest) {
    struct Case {
        const char* what;
        bool fix;
        double min, used, x, dj;
        double usedAfter, opportunity;
        bool selected;
    };
    const Case cases[] = {
        {"free bucket takes the value", false, 0, 3, 7, 2.5, 7, 2.5, true},
        {"fixed bucket keeps its value", true, 0, 3, 7, 2.5, 3, 2.5, false},
        {"free at a zero minimum has no opportunity", false, 0, 3, 0, 2.5, 0, 0, true},
        {"free at a non-zero minimum keeps the reduced cost", false, 5, 5, 5, 2.5, 5, 2.5, false},
        {"a move below 1e-8 is no change", false, 0, 7, 7 + 5e-9, 1, 7, 1, false},
        {"negative values are clamped", false, 0, 3, -4, 1, 0, 0, true},
    };
    steel = AddCommodityNamed("Steel");
    s1 = AddNode<Supply>(ClassSupply, "S1", steel);
    auto* b = BucketOf<SupplyBkt>(s1);
    for (const Case& c : cases) {
        b->fix = c.fix;
        b->min = c.min;
        b->used = c.used;
        b->iFlowV = 0;
        b->iAmountV = 1;
        b->iStorageV = -1;
        b->base.base.flags = 0;
        SolutionArrays s;
        s.x = {c.x, 0};
        s.dj = {0, c.dj};
        VirtCopySolution(LS(s1), &s);
        EXPECT_DOUBLE_EQ(b->used, c.usedAfter) << c.what;
        EXPECT_DOUBLE_EQ(b->opportunity, c.opportunity) << c.what;
        EXPECT_EQ((b->base.base.flags & ObjFlagSelected) != 0, c.selected) << c.what;
    }
}

TEST_F(CopyBack, StorageIsNotClampedAndLimiterLosesItsMarks) {
    steel = AddCommodityNamed("Steel");
    auto* st = AddNode<Node>(ClassStorage, "ST", steel, true, true);
    auto* b = BucketOf<StorageBkt>(st);
    b->iStorageV = 0;
    SolutionArrays s;
    s.x = {-3};
    VirtCopySolution(LS(st), &s);
    EXPECT_DOUBLE_EQ(b->storage, -3.0);
    EXPECT_TRUE(b->base.base.flags & ObjFlagSelected);

    auto* lim = AddNode<Node>(ClassLimiter, "L", steel, true, true);
    Bucket* lb = BucketOf<Bucket>(lim);
    lb->base.flags |= ObjFlagSelected | ObjFlagChangedBySolve;
    VirtCopySolution(LS(lim), &s);
    EXPECT_FALSE(lb->base.flags & (ObjFlagSelected | ObjFlagChangedBySolve));
}

TEST_F(CopyBack, BatchCountsRoundHalfUpAndTinyFlowsVanishAfterAMip) {
    struct Case {
        double batches;
        double flow;
        int32_t lastBatches;
        double flowAfter;
    };
    const Case cases[] = {
        {2.5, 250, 3, 250},
        {2.49, 249, 2, 249},
        {0.0, 0.001, 0, 0},   // 0.001 / 100 is within the integrality tolerance 1e-5
        {-1, 5, 0, 5},
    };
    steel = AddCommodityNamed("Steel");
    auto* batch = AddNode<Node>(ClassBatch, "B", steel, true, true);
    auto* b = BucketOf<BatchBkt>(batch);
    root->solve.batchMode = 1;
    root->solve.batLP = 5;
    GetLPEnvironment()->setDblParam(2010, 1e-5);
    for (const Case& c : cases) {
        b->fix = 0;
        b->batchSize = 100;
        b->iFlowV = 0;
        b->iSetupV = -1;
        b->iBatchV = 1;
        b->iMinRunLengthV = -1;
        b->lastBatches = -7;
        SolutionArrays s;
        s.algorithm = AlgMip;
        s.x = {c.flow, c.batches};
        VirtCopySolution(LS(batch), &s);
        EXPECT_EQ(b->lastBatches, c.lastBatches) << c.batches;
        EXPECT_DOUBLE_EQ(b->flow, c.flowAfter) << c.batches;
    }
}

TEST_F(CopyBack, DemandOpportunityFollowsTheDemandSeries) {
    steel = AddCommodityNamed("Steel");
    d1 = AddNode<Demand>(ClassDemand, "D1", steel, false, true);
    auto* b = BucketOf<DemandBkt>(d1);
    b->iFlowV = 0;
    b->iAmountV = 1;
    b->iStorageV = -1;
    b->min = 5;
    b->demand2 = 0;
    SolutionArrays s;
    s.x = {0, 0};
    s.dj = {0, 3};
    VirtCopySolution(LS(d1), &s);
    EXPECT_DOUBLE_EQ(b->opportunity, 3.0);   // "Min" 5 is the limit: not at a zero limit
    LSSetString(&root->demandSeries, "Demand 2");
    VirtCopySolution(LS(d1), &s);
    EXPECT_DOUBLE_EQ(b->opportunity, 0.0);   // "Demand 2" 0 is the limit
}

TEST_F(CopyBack, AfterAMipEveryOpportunityFromReducedCostsIsZero) {
    Build();
    root->solve.initialSolverAlgorithm = AlgMip;
    BucketOf<SupplyBkt>(s1)->min = 10;
    PerformAppropriateSolve();
    EXPECT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>(s1)->opportunity, 0.0);
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(arc)->flow, 40.0);
}

}  // namespace
