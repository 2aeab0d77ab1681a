// Solution collection: the read of the solved problem, quality measures, the copy-back walk, the
// penalty log and the solution quality test.
#include <cmath>
#include <cstring>

#include "kernel/queries.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/classids.h"
#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/walkers.h"
#include "kernel/periods.h"
#include "solver/costbreakdown.h"
#include "solver/solve.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solveobjects.h"
#include "solver/solvereport.h"

namespace {

// These bits are cleared on elements and buckets alike before the copy, so a Selected bit found on
// a bucket afterwards was set after the clearing and not by an earlier solve.
constexpr uint32_t kClearedBeforeCopy = ObjFlagSelected | ObjFlagChanged | ObjFlagChangedBySolve;
constexpr uint32_t kPeriodSelected = 0x4;

// Runs over nodes and arcs ahead of CopySolutionCB, which turns a bucket's Selected bit into a
// period mark; a leftover bit would mark a period for no reason. Other flag bits are kept.
int ClearFlagsCB(void*, void* object) {
    auto* e = static_cast<Element*>(object);
    e->flags &= ~kClearedBeforeCopy;
    ForEachBucketOf(static_cast<LoadSave*>(object), [](Bucket* b) { b->base.flags &= ~kClearedBeforeCopy; });
    return 0;
}

// Carries borrowed pointers to the callback. The arrays belong to CollectSolution and end with it,
// so nothing reached from the walk may keep a pointer to them.
struct CopyWalk {
    Root* root;
    SolutionArrays* solution;
};

int CopySolutionCB(void* context, void* object) {
    auto* walk = static_cast<CopyWalk*>(context);
    auto* o = static_cast<LoadSave*>(object);
    // A class without this method has nothing copied, but its buckets still take part in the
    // period marking below.
    if (LSHasMethod(LSTable(), o->classId, SlotCopySolution)) VirtCopySolution(o, walk->solution);
    Period* p = walk->root->firstPeriod;
    // Buckets carry no period reference here: the nth bucket is paired with the nth period purely
    // by position, and the walk stops at the shorter list. The bit is only ever added, so one
    // selected bucket in any object is enough to mark the period.
    for (Bucket* b = FirstBucketOf(o); b && p; b = NextBucket(b), p = reinterpret_cast<Period*>(p->base.base.base.next))
        if (b->base.flags & ObjFlagSelected) p->base.base.flags |= kPeriodSelected;
    return 0;
}

// Quality measure codes and the root fields they fill, in reading order.
struct QualityRow {
    int code;
    double Root::*field;
    // Rows with this set are read only when the root's mipKappaStats is above zero; otherwise
    // their fields keep what they held.
    bool kappa;
};
const QualityRow kQuality[] = {
    {1, &Root::maxBoundInfeasibility, false},   {2, &Root::maxScaledBoundInfeasibility, false},
    {52, &Root::kappaStable, true},              {53, &Root::kappaSuspicious, true},
    {54, &Root::kappaUnstable, true},            {55, &Root::kappaIllPosed, true},
    {56, &Root::kappaMax, true},                 {57, &Root::kappaAttention, true},
    {11, &Root::maxPrimalResidual, false},       {12, &Root::maxScaledPrimalResidual, false},
    {23, &Root::maxX, false},                    {24, &Root::maxScaledX, false},
    {27, &Root::maxSlack, false},                {28, &Root::maxScaledSlack, false},
};

// Both vectors are indexed by LP column and have the same length; total accumulates over the whole
// walk.
struct PenaltyWalk {
    const std::vector<double>* x;
    const std::vector<double>* obj;
    double total;
};

void AddBucketPenalty(PenaltyWalk& w, Bucket* b) {
    const LPIndexTable& t = GetLPIndexTable(b->base.base.base.classId);
    // An index outside the solution reads as zero, so a bucket without a column, or an empty
    // problem, adds nothing and never reads past the vectors.
    auto at = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < w.x->size() ? (*w.x)[i] : 0.0; };
    auto cost = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < w.obj->size() ? (*w.obj)[i] : 0.0; };
    for (uint32_t k = 0; k < t.count; ++k) {
        const LPIndexDesc& e = t.entries[k];
        if (e.kind != LPIndexColumn || !IsPenaltyEntry(e.name)) continue;
        const int32_t j = LPIndexAt(b, e);
        if (j < 0 || at(j) == 0.0) continue;
        // A backorder column is charged for its change since the previous bucket, at this bucket's
        // cost. With values 5 then 8 and a cost of 2 in both, the first bucket has no predecessor
        // and adds 5 * 2 = 10 below, and the second adds (8 - 5) * 2 = 6. A fall from one bucket
        // to the next gives a negative amount.
        if (std::strstr(e.name, "Backorder")) {
            if (Bucket* prev = PrevBucket(b)) {
                const int32_t pj = LPIndexAt(prev, e);
                if (pj >= 0) w.total += (at(j) - at(pj)) * cost(j);
                continue;
            }
        }
        w.total += at(j) * cost(j);
    }
}

// Chooses whose buckets hold the penalty columns: the object's own, or those of its attach links.
// Classes not listed add nothing, so a new class with penalty columns must be added here to be
// counted.
int PenaltyCB(void* context, void* object) {
    auto* w = static_cast<PenaltyWalk*>(context);
    auto* o = static_cast<LoadSave*>(object);
    switch (o->classId) {
    case ClassSupply: case ClassMachine: case ClassDemand: case ClassStock: case ClassController:
    case ClassControllerSingle: case ClassStorage: case ClassStorageDemand: case ClassStorageCover:
    case ClassStorageCoverLocal: case ClassMonitor: case ClassPromotion: case ClassCrew: case ClassTool:
    case ClassMachineDelta:
        for (Bucket* b = FirstBucketOf(o); b; b = NextBucket(b)) AddBucketPenalty(*w, b);
        break;
    case ClassBlender:
    case ClassSeparator: {
        // Only one side of these nodes is counted: attachments with direction 1 for a blender, the
        // remaining ones for a separator. A link with no attachment counts as not being an input.
        const bool wantInput = o->classId == ClassBlender;
        auto* node = reinterpret_cast<Node*>(o);
        for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
            const bool input = l->attach && l->attach->direction == 1;
            if (input != wantInput) continue;
            for (Bucket* b = FirstBucketOf(&l->base.base); b; b = NextBucket(b)) AddBucketPenalty(*w, b);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

}  // namespace

// Returns false with the model's results untouched when the solver has no solution to give.
// Otherwise the order matters: flags are cleared, values copied, the view restored, and only then
// are selection, costs, reports and queries brought up to date from the copied values.
bool CollectSolution(Root* root) {
    LogPrintf("Collecting solution...");
    tav::lp::LpProblem* lp = GetLPProblem();
    const int columns = lp ? lp->numCols() : 0;
    const int rows = lp ? lp->numRows() : 0;
    SolutionArrays solution;
    solution.x.assign(static_cast<size_t>(columns), 0.0);
    solution.dj.assign(static_cast<size_t>(columns), 0.0);
    solution.pi.assign(static_cast<size_t>(rows), 0.0);
    solution.algorithm = GetActiveAlgorithm();
    LogPrintf("Getting solution values...\n");
    int status = 0;
    double objective = 0.0;
    const int rc = GetSolution(GetLPSolver(), &status, &objective, solution.x.data(), solution.pi.data(), nullptr,
                               solution.dj.data());
    LogPrintf("Solution returns %d (%s).\n", rc, rc == 0 ? "SUCCESS" : "FAILURE");
    if (rc != 0) {
        // Copying the zero-filled arrays would wipe every result field: leave the model as it is.
        LogPrintf("Solve fails: %s", "No solution exists.");
        return false;
    }
    // Placed after the failure test, so a failed solve also leaves the previous selection and
    // change marks in place.
    ForEachNodeAndArc(root->topGraph, ClearFlagsCB, nullptr);
    for (const QualityRow& q : kQuality) {
        if (q.kappa && root->mipKappaStats <= 0) continue;
        double v = 0.0;
        // A measure the solver cannot supply leaves its field at the earlier value instead of
        // writing zero.
        if (lp->getQuality(q.code, &v) == 0) root->*q.field = v;
    }
    // CopySolutionCB only adds period marks, so they must start from zero. This drops every flag
    // bit of the period, not just the selected one.
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        p->base.base.flags = 0;
    // The blocks are expanded for the copy only when the view can be restored afterwards (which
    // blocks them again); otherwise the walk reaches their nodes inside them. During a scenario run
    // the run restores the view it saved once its solves are done.
    const GenerationServiceHooks& hooks = GenerationHooks();
    const bool expand = hooks.saveViewAndSelection && hooks.restoreViewAndSelection;
    const bool running = CurrentScenarioRunFlags().running;
    if (expand) {
        if (!running) hooks.saveViewAndSelection();
        GenContext context{root};
        // Expanding a block can bring further blocks within reach of the walk, so passes repeat
        // until one leaves BlockExpanded false. The flag is reset before each pass, as otherwise
        // the loop would not end.
        do {
            BlockExpanded = false;
            ForEachGraphNode(root->topGraph, UnblockForGeneration, &context);
        } while (BlockExpanded);
    }
    CopyWalk walk{root, &solution};
    ForEachNodeAndArc(root->topGraph, CopySolutionCB, &walk);
    // Has to follow the copy walk, which relies on the expanded blocks, and precede the block
    // synchronisation, which works on the restored view.
    if (expand && !running) hooks.restoreViewAndSelection();
    // A block shows as selected in each period where something inside it is.
    SyncSelectionToBlocks(root);
    ComputeObjPenaltyCost(root);
    RefreshCostBreakdownFromSolution();
    // The summary window shows the previous changes, then the time stamp gives the new ones.
    if (SolveHooks().showSolveReport) SolveHooks().showSolveReport(root);
    TimeStampSolveReport(root);
    UpdateAllOpenQueries();
    // The display shows the new values filtered, with the objects of the open queries marked again;
    // the period tabs mark the periods that now hold selected buckets.
    if (PeriodHooks().applyDisplayFilters) PeriodHooks().applyDisplayFilters();
    if (QueryHooks().displayExists && QueryHooks().displayExists()) VisitObjsOfAllQueries();
    if (PeriodHooks().fillPeriodTabBar) PeriodHooks().fillPeriodTabBar();
    SetDocumentModified(true);
    LogPrintf("Finished copying solution into model.\n");
    return true;
}

// Reads values and costs from the solver again instead of from the copied model, so the solver
// must still hold the solution. The total goes to the log; root->penaltyCost is reported but not
// changed here.
void ComputeObjPenaltyCost(Root* root) {
    tav::lp::LpProblem* lp = GetLPProblem();
    const int n = lp ? lp->numCols() : 0;
    std::vector<double> x(static_cast<size_t>(n), 0.0), obj(static_cast<size_t>(n), 0.0);
    // The column range is inclusive, so an empty problem would ask for 0 to -1; it is skipped and
    // the total stays zero.
    if (n > 0) {
        LPSolverGetX(GetLPSolver(), x.data(), 0, n - 1);
        lp->getObj(obj.data(), 0, n - 1);
    }
    LogPrintf("Before resetting penalty, cost=%.2f", root->penaltyCost);
    PenaltyWalk walk{&x, &obj, 0.0};
    ForEachNodeAndArc(root->topGraph, PenaltyCB, &walk);
    LogPrintf("After ComputeObjPenaltyCost, penalty cost=%.2f", walk.total);
}

// True as soon as one listed field is nonzero. The list differs from kQuality: it also tests dual,
// reduced cost and kappa fields not filled there, and leaves out the six fields of the kappa rows,
// so those alone do not count as quality data.
bool HasSolutionQualityData(const Root* root) {
    static constexpr double Root::*kFields[] = {
        &Root::maxBoundInfeasibility, &Root::maxScaledBoundInfeasibility, &Root::maxReducedCostInfeasibility,
        &Root::maxScaledReducedCostInfeasibility, &Root::maxPrimalResidual, &Root::maxScaledPrimalResidual,
        &Root::maxDualResidual, &Root::maxScaledDualResidual, &Root::maxX, &Root::maxScaledX, &Root::maxSlack,
        &Root::maxScaledSlack, &Root::maxPi, &Root::maxScaledPi, &Root::maxReducedCost,
        &Root::maxScaledReducedCost, &Root::kappa,
    };
    for (double Root::*f : kFields)
        if (root->*f != 0.0) return true;   // NaN compares unequal and counts
    return false;
}
