// Cost breakdown rows from the solution, the root's cost totals and the revenue test of a class.
#include "solver/costbreakdown.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "console/log.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

namespace {

// Splits the objective of the solved problem into real and penalty cost per bucket class, kept as
// rows here and as totals in the model root. A walk over nodes, arcs and attach links feeds
// buckets to AccumulateBucketCosts, whose sums become g_rows; the root's fields are then filled
// from those rows. RowsFromRootTotals goes the other way, from the root's fields back to rows. The
// rows are shared state, so storing and sorting work on whatever the last rebuild left.
// ClassShowsRevenue stands apart and probes a temporary object's query for visible cost and
// revenue fields.
std::vector<CostBreakdownRow> g_rows;
// Answer of the latest ClassShowsRevenue call, which resets it on entry; read it before asking
// about another class.
bool g_neither = false;

// Accumulators of one computation.
struct Accumulators {
    // Solution values and objective coefficients, both indexed by LP column.
    std::vector<double> x;
    std::vector<double> obj;
    // Sums indexed by class id, not by position in kPairs, so classes without a root pair are
    // summed too.
    double real[ClassCount] = {};
    double penalty[ClassCount] = {};
};
// Points at a local of ComputeCostBreakdownRows while the walk runs and is null otherwise, as the
// walker's callback has no other way to reach the sums.
Accumulators* g_acc = nullptr;

// The root's pair of fields per row class, in the order the view reads them.
struct RootPair {
    int32_t classId;
    double Root::*cost;
    double Root::*penalty;
};
// Read in both directions, by StoreCostTotalsInRoot and RowsFromRootTotals. Each class id appears
// once; a second entry for a class would give it two rows when they are read back from the root.
const RootPair kPairs[] = {
    {ClassArcBkt, &Root::arcCost, &Root::arcPenalty},
    {ClassBatchBkt, &Root::batchCost, &Root::batchPenalty},
    {ClassBlenderBkt, &Root::blenderCost, &Root::blenderPenalty},
    {ClassControllerBkt, &Root::controllerCost, &Root::controllerPenalty},
    {ClassControllerSingle, &Root::controllerSingleCost, &Root::controllerSinglePenalty},
    {ClassDelayBkt, &Root::delayCost, &Root::delayPenalty},
    {ClassDemandBkt, &Root::demandCost, &Root::demandPenalty},
    {ClassLimiterBkt, &Root::limiterCost, &Root::limiterPenalty},
    {ClassMachineBkt, &Root::machineCost, &Root::machinePenalty},
    {ClassCrewBkt, &Root::crewCost, &Root::crewPenalty},
    {ClassToolBkt, &Root::toolCost, &Root::toolPenalty},
    {ClassMachineDeltaBkt, &Root::machineDeltaCost, &Root::machineDeltaPenalty},
    {ClassMonitorBkt, &Root::monitorCost, &Root::monitorPenalty},
    {ClassProcessBkt, &Root::processCost, &Root::processPenalty},
    {ClassPromotionBkt, &Root::promotionCost, &Root::promotionPenalty},
    {ClassReplicatorBkt, &Root::replicationCost, &Root::replicationPenalty},
    {ClassSeparatorBkt, &Root::separatorCost, &Root::separatorPenalty},
    {ClassStockBkt, &Root::stockCost, &Root::stockPenalty},
    {ClassStorageBkt, &Root::storageCost, &Root::storagePenalty},
    {ClassStorageCoverBkt, &Root::storageCoverCost, &Root::storageCoverPenalty},
    {ClassStorageCoverLocalBkt, &Root::storageCoverLocalCost, &Root::storageCoverLocalPenalty},
    {ClassStorageDemandBkt, &Root::storageDemandCost, &Root::storageDemandPenalty},
    {ClassSupplyBkt, &Root::supplyCost, &Root::supplyPenalty},
    {ClassWorkingBkt, &Root::workingCost, &Root::workingPenalty},
    {ClassBlenderLinkBkt, &Root::blalinkCost, &Root::blalinkPenalty},
    {ClassSeparatorLinkBkt, &Root::sepalinkCost, &Root::sepalinkPenalty},
};

int AccumulateCB(void*, void* object) {
    auto* o = static_cast<LoadSave*>(object);
    ForEachBucketOf(o, AccumulateBucketCosts);
    // Attach links carry buckets with costs of their own. Arcs are ruled out first because the
    // cast below needs a real Node.
    if (o->classId != ClassArc && IsNodeClass(o->classId))
        ForEachAttachLinkOf(reinterpret_cast<Node*>(o),
                            [](AttachLink* l) { ForEachBucketOf(&l->base.base, AccumulateBucketCosts); });
    return 0;
}

// Both totals are summed before the first share is written. Signed costs are kept, so real costs
// of 150 and -50 total 100 and give 150 and -50 percent. A total within 0.0001 of zero gives 0
// instead of a huge or undefined quotient.
void Percentages() {
    double real = 0.0, penalty = 0.0;
    for (const CostBreakdownRow& r : g_rows) {
        real += r.realCost;
        penalty += r.penaltyCost;
    }
    for (CostBreakdownRow& r : g_rows) {
        r.realPercent = std::fabs(real) > 0.0001 ? r.realCost * 100.0 / real : 0.0;
        r.penaltyPercent = std::fabs(penalty) > 0.0001 ? r.penaltyCost * 100.0 / penalty : 0.0;
    }
}

}  // namespace

const std::vector<CostBreakdownRow>& CostBreakdownRows() { return g_rows; }

void AccumulateBucketCosts(Bucket* bucket) {
    // Outside a running computation there is nowhere to add, so the call does nothing.
    if (!g_acc) return;
    Accumulators& a = *g_acc;
    // An index beyond the loaded problem counts as 0, so a stale column index neither reads past
    // the vector nor adds cost.
    auto at = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < a.x.size() ? a.x[i] : 0.0; };
    auto cost = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < a.obj.size() ? a.obj[i] : 0.0; };
    int32_t classId = bucket->base.base.base.classId;
    // ControllerSingle nodes keep controller buckets; their costs go to their own row.
    if (classId == ClassControllerBkt && bucket->owner && bucket->owner->classId == ClassControllerSingle)
        classId = ClassControllerSingle;
    // The table is looked up by the bucket's own class, not by the redirected classId: only the
    // row changes, the layout of the indices stays that of a controller bucket.
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    for (uint32_t k = 0; k < t.count; ++k) {
        const LPIndexDesc& e = t.entries[k];
        // Rows have no objective coefficient; only columns contribute.
        if (e.kind != LPIndexColumn) continue;
        const int32_t j = LPIndexAt(bucket, e);
        // A negative index means the bucket has no such column in the problem. For a present one
        // the share is coefficient times value: 2.5 at a value of 40 adds 100.
        if (j < 0) continue;
        // The matrix prices a backorder in every period it stays open, so the period's whole
        // backorder is its share of the objective, not just its growth since the period before.
        if (!IsPenaltyEntry(e.name)) a.real[classId] += cost(j) * at(j);
        else a.penalty[classId] += cost(j) * at(j);
    }
}

void ComputeCostBreakdownRows() {
    g_rows.clear();
    Root* root = CurrentModelRoot();
    Accumulators acc;
    tav::lp::LpProblem* lp = GetLPProblem();
    const int n = lp ? lp->numCols() : 0;
    acc.x.assign(static_cast<size_t>(n), 0.0);
    acc.obj.assign(static_cast<size_t>(n), 0.0);
    // Without columns the inclusive range 0 to n - 1 would end at -1, so nothing is fetched and
    // the sums stay 0.
    if (n > 0) {
        LPSolverGetX(GetLPSolver(), acc.x.data(), 0, n - 1);
        lp->getObj(acc.obj.data(), 0, n - 1);
    }
    // Set only around the walk, and cleared before acc goes out of scope so that no later call
    // writes through a dangling pointer.
    g_acc = &acc;
    if (root) ForEachNodeAndArc(root->topGraph, AccumulateCB, nullptr);
    g_acc = nullptr;
    double real = 0.0, penalty = 0.0;
    for (int32_t c = 0; c < ClassCount; ++c) {
        // A class gets a row when either part exceeds the threshold. The logged totals add up
        // these rows only, so they agree with the sums StoreCostTotalsInRoot forms from the same
        // rows.
        if (std::fabs(acc.real[c]) > 1e-5 || std::fabs(acc.penalty[c]) > 1e-5) {
            g_rows.push_back({LSTable() ? LSTable()[c].name : "", c, acc.real[c], 0.0, acc.penalty[c], 0.0});
            real += acc.real[c];
            penalty += acc.penalty[c];
        }
    }
    // Needs the complete set of rows, since each share is taken of the sum over all of them.
    Percentages();
    LogPrintf("Total Cost:   %15f\n", real + penalty);
    LogPrintf("Cost:    %15f\n", real);
    LogPrintf("Penalty Cost: %15f\n", penalty);
}

void StoreCostTotalsInRoot() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    root->penaltyCost = root->realCost = 0.0;
    // Classes without a row this time must not keep the amounts of an earlier solve, so every pair
    // is cleared before the rows are copied in.
    for (const RootPair& p : kPairs) root->*p.cost = root->*p.penalty = 0.0;
    root->facilityCostFixed = root->facilityCostStartupShutdown = 0.0;
    for (const CostBreakdownRow& r : g_rows) {
        for (const RootPair& p : kPairs) {
            if (p.classId != r.classId) continue;
            root->*p.cost = r.realCost;
            root->*p.penalty = r.penaltyCost;
        }
        // Added outside the pair loop, so a class without a pair in the root still counts in the
        // totals.
        root->realCost += r.realCost;
        root->penaltyCost += r.penaltyCost;
    }
    // A K-of-N solve also paid for its facilities, whose columns belong to no bucket.
    if (root->solve.kOfNMode != 0 && SolveHooks().facilityCostTotals) {
        // The facility amounts go into real cost only and get no row. With rows of 120 real and 30
        // penalty and facility costs of 10 and 5, realCost becomes 135 and totalCost 165.
        SolveHooks().facilityCostTotals(&root->facilityCostFixed, &root->facilityCostStartupShutdown);
        root->realCost += root->facilityCostFixed + root->facilityCostStartupShutdown;
    }
    root->totalCost = root->realCost + root->penaltyCost;
}

void RefreshCostBreakdownFromSolution() {
    // The rows come first because the root's totals are read from them, and the view is filled
    // last so that it finds both up to date.
    ComputeCostBreakdownRows();
    StoreCostTotalsInRoot();
    // The window sorts and refills when it exists.
    if (SolveHooks().fillCostBreakdownView) SolveHooks().fillCostBreakdownView();
}

// Rows follow the order of kPairs, and facility costs do not appear among them. A null root leaves
// the list empty, not with the rows of the previous model.
void RowsFromRootTotals(const Root* root) {
    g_rows.clear();
    if (!root) return;
    for (const RootPair& p : kPairs) {
        const double cost = root->*p.cost, penalty = root->*p.penalty;
        if (std::fabs(cost) > 1e-5 || std::fabs(penalty) > 1e-5)
            g_rows.push_back({LSTable() ? LSTable()[p.classId].name : "", p.classId, cost, 0.0, penalty, 0.0});
    }
    Percentages();
}

void SortCostBreakdownRows() {
    std::stable_sort(g_rows.begin(), g_rows.end(), [](const CostBreakdownRow& a, const CostBreakdownRow& b) {
        // The penalties are compared exactly, without a tolerance, which keeps the ordering
        // consistent for the sort. Penalties 5, 0, 5 with names B, A, A come out as A 5, B 5, A 0.
        if (a.penaltyCost != b.penaltyCost) return a.penaltyCost > b.penaltyCost;
        return std::strcmp(a.typeName ? a.typeName : "", b.typeName ? b.typeName : "") < 0;
    });
}

bool ClassShowsRevenue(int32_t classId) {
    g_neither = false;
    // The single-object query of a fresh object of the class: its column rules hide the cost or the
    // revenue field of the pair by the model's settings.
    const char* revenue = classId == ClassStock ? "Dem. Revenue" : "Revenue";
    const char* cost = classId == ClassStock ? "Dem. Cost" : "Cost";
    bool showsRevenue = false, showsCost = false;
    // An id outside the class table creates no object; the loop then sees no cells, and the call
    // answers true with the neither flag set.
    LoadSave* object = classId >= 0 && classId < ClassCount && LSTable() ? CreateObject(classId) : nullptr;
    QuerySingle* query = object != nullptr ? CreateQuerySingle(object, false, false, false) : nullptr;
    int32_t count = 0;
    QueryCell* cells = query != nullptr ? QueryCells(&query->base.base.base.base, &count) : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const FieldDesc* d = cells[i].field;
        // Only visible, labelled fields count, as a hidden one is just what the test is meant to
        // detect.
        if (d == nullptr || d->hidden || d->label == nullptr) continue;
        if (std::strcmp(d->label, revenue) == 0) showsRevenue = true;
        if (std::strcmp(d->label, cost) == 0) showsCost = true;
    }
    // The query was made over the object, so it is released before the object it refers to.
    if (query != nullptr) FreeQuery(&query->base.base.base.base);
    if (object != nullptr) LSDeleteObj(LSTable(), object, nullptr);
    // Revenue wins when both fields are visible.
    if (showsRevenue) return true;
    if (showsCost) return false;
    g_neither = true;
    return true;
}

bool ClassShowsNeitherCostNorRevenue() { return g_neither; }
