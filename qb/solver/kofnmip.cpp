// The K-of-N MIP phase: before the MIP the facilities fixed closed in a period are shut (their
// columns held at 0, their rows made equalities at 0); after it the open variables go into the
// blocks' "Open:", a facility that came out closed gives up its flows, and the MIP is solved once
// more when that changed any bound. Also the release of the K-of-N data.
#include <cmath>
#include <cstring>
#include <vector>

#include "console/log.h"
#include "console/skiplist.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/lpindex.h"
#include "solver/heuristics_int.h"
#include "solver/kofn.h"
#include "solver/kofn_int.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

namespace {

using kofn::Data;
using kofn::KofNBlockRecord;
using kofn::KofNSetData;

bool g_firstPass = true;
bool g_resolveNeeded = false;

// The loaded problem's shape before the first MIP: the shut step leaves later entries alone.
struct LPShape {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<char> senses;
};
LPShape g_shape;

void SnapshotLPShape() {
    g_shape.columns = LPGetColumnCount();
    g_shape.rows = LPGetRowCount();
    g_shape.senses.assign(static_cast<size_t>(g_shape.rows > 0 ? g_shape.rows : 0), 'E');
    if (g_shape.rows > 0) LPGetSenses(g_shape.senses.data(), 0, g_shape.rows - 1);
}

void FreeLPShape() {
    g_shape.columns = g_shape.rows = 0;
    g_shape.senses.clear();
}

// Every LP entry of the bucket within the snapshot: columns held at 0, rows made "= 0".
void ShutBucketLPEntries(Bucket* bucket) {
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    for (uint32_t i = 0; i < t.count; ++i) {
        const int32_t index = LPIndexAt(bucket, t.entries[i]);
        if (index < 0) continue;
        if (t.entries[i].kind == LPIndexColumn) {
            if (index < g_shape.columns) LPChangeBounds(index, 0.0, 0.0);
        } else if (index < g_shape.rows) {
            LPChangeRhs(index, 0.0);
            if (g_shape.senses[static_cast<size_t>(index)] != 'E') LPChangeSense(index, "E");
        }
    }
}

void ShutBlockInPeriod(int32_t p, Block* block) {
    struct Walk {
        int32_t p;
    } w{p};
    ForEachInArcThroughBlocks(
        &block->base,
        [](void* context, Arc* arc) {
            if (Bucket* b = GetBucketByIndex(arc, static_cast<Walk*>(context)->p)) ShutBucketLPEntries(b);
        },
        &w);
    kofn::ForEachInnerBucketInPeriod(p, block, ShutBucketLPEntries);
}

void CloseFixedClosedBlocks() {
    for (KofNSetData& sd : Data().sets)
        for (int32_t p = 0; p < Data().periods; ++p)
            for (int32_t b = 0; b < sd.members; ++b)
                if (sd.at(b, p).status == kofn::KofNClosed) ShutBlockInPeriod(p, sd.at(b, p).block);
}

// The last column entry of the bucket's class with the name.
int32_t ColumnNamed(Bucket* bucket, const char* name) {
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    int32_t index = -1;
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.entries[i].kind == LPIndexColumn && t.entries[i].name && std::strcmp(t.entries[i].name, name) == 0)
            index = LPIndexAt(bucket, t.entries[i]);
    return index;
}

void ChangeBoundsForFlowBasedNodeVars(Bucket* bucket) {
    const int32_t owner = bucket->owner ? bucket->owner->classId : -1;
    const int32_t* amount = kofn::AmountColumn(bucket);
    if (amount && *amount >= 0) {
        heur::SetBounds(*amount, 0.0, 0.0);
        g_resolveNeeded = true;
        LogPrintf("ChangeBoundsForFlowBasedNodeVars: Amount variable x%d bounded by [0, 0]\n", *amount + 1);
    }
    const int32_t flow = ColumnNamed(bucket, "iFlowV");
    if (flow >= 0 && (owner == ClassReplicator || owner == ClassBlender || owner == ClassBatch || owner == ClassSeparator)) {
        heur::SetBounds(flow, 0.0, 0.0);
        g_resolveNeeded = true;
    }
    const int32_t promo = ColumnNamed(bucket, "iPromoV");
    const int32_t demand = ColumnNamed(bucket, "iDemandV");
    if (promo >= 0 && demand >= 0 && owner == ClassPromotion) {
        heur::SetBounds(promo, 0.0, 0.0);
        heur::SetBounds(demand, 0.0, 0.0);
        g_resolveNeeded = true;
    }
}

// A storage node of a closed facility neither receives nor sends in that period.
void BoundStorageArcs(Bucket* bucket, int32_t p) {
    if (ColumnNamed(bucket, "iStorageV") < 0 || !bucket->owner || !ObjIsA(bucket->owner, ClassNode)) return;
    auto* node = reinterpret_cast<Node*>(bucket->owner);
    auto bound = [](void* context, Arc* arc) {
        if (auto* b = reinterpret_cast<ArcBkt*>(GetBucketByIndex(arc, *static_cast<int32_t*>(context))))
            heur::SetBounds(b->iFlowV, 0.0, 0.0);
    };
    ForEachInArcThroughBlocks(node, bound, &p);
    ForEachOutArcThroughBlocks(node, bound, &p);
}

void BoundClosedBlockVars(Bucket* bucket, int32_t p) {
    const int32_t owner = bucket->owner ? bucket->owner->classId : -1;
    if (owner == ClassWorking || owner == ClassProcess || owner == ClassDelay || owner == ClassLimiter) return;
    ChangeBoundsForFlowBasedNodeVars(bucket);
    BoundStorageArcs(bucket, p);
}

// A MIP value within the integer tolerance of a whole number is that number (CBC reports integer
// columns within its tolerance, not exactly).
double Snapped(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) <= 1e-6 ? r : v;
}

}  // namespace

void PrepareKofNMip(Root*) {
    g_resolveNeeded = false;
    g_firstPass = true;
    kofn::ReleaseRowIndexPool();
    SnapshotLPShape();
    if (Data().allocated) CloseFixedClosedBlocks();
}

void AssignSolverSolutionToBlocks(Root*) {
    kofn::KofNData& d = Data();
    if (!d.allocated) return;
    for (KofNSetData& sd : d.sets)
        for (int32_t b = 0; b < sd.members; ++b)
            for (int32_t p = 0; p < d.periods; ++p) {
                KofNBlockRecord& r = sd.at(b, p);
                auto* bucket = reinterpret_cast<BlockBkt*>(GetBucketByIndex(r.block, p));
                if (!bucket || r.y < 0) continue;
                const double v = heur::ValueOf(r.y);
                LogPrintf("AssignSolverSolutionToBlocks: x%d solved to be %.18f!!!", r.y + 1, v);
                const double whole = Snapped(v);
                const auto amount = d.amountMap.find(r.y);
                auto amountValue = [&] {
                    LogPrintf("###AssignSolverSolutionToBlocks: matching amount x%d = %f", amount->second + 1,
                              heur::ValueOf(amount->second));
                    return heur::ValueOf(amount->second);
                };
                int open = 0;
                if (g_firstPass) {
                    if (whole == 0.0 || whole == 1.0) {
                        open = static_cast<int>(whole);
                    } else if (amount != d.amountMap.end()) {
                        const double a = amountValue();
                        if (amount->second >= 0) {
                            open = a > 0.0 ? 1 : 0;
                            LogPrintf("AssignSolverSolutionToBlocks: x%d set to %d!!!", r.y + 1, open);
                        }
                    }
                } else {
                    open = static_cast<int>(std::trunc(whole));
                    if (amount != d.amountMap.end()) {
                        const double a = amountValue();
                        if (amount->second >= 0 && a > 0.0 && open == 0) {
                            LogPrintf("AssignSolverSolutionToBlocks: x%d set to %d!!!", r.y + 1, 1);
                            open = 1;
                        }
                    }
                }
                LogPrintf("SolveLPKofNByMIP: ---> x%d = %d", r.y + 1, open);
                if (open == 1) {
                    r.status = kofn::KofNOpen;
                    bucket->open = 1;
                } else {
                    r.status = kofn::KofNClosed;
                    bucket->open = 0;
                    if (g_firstPass) {
                        LogPrintf("SolveLPKofNByMIP: check if we need to resolve LP");
                        kofn::ForEachInnerBucketInPeriod(p, r.block, [p](Bucket* inner) { BoundClosedBlockVars(inner, p); });
                    }
                }
            }
}

namespace {

// An amount without a limit is tied to its open variable by the big value "mip_infinity"; a MIP whose
// objective reaches the solver's infinity only found that value, not a plan: the model is unbounded.
// (An amount that reaches a finite stand-in for it is caught where the MIP point is read.)
void RejectUnboundedAmounts() {
    SolveState& st = GetSolveState();
    if ((st.solveStatus != SolveOptimal && st.solveStatus != SolveFeasible) || std::fabs(st.lastObjective) < 1e20) return;
    LogPrintf("ResolveLPKofNByMIPAfterBound: the objective %g reaches the big value of an unlimited amount: the model is "
              "unbounded.",
              st.lastObjective);
    st.solveStatus = SolveUnbounded;
    st.lastObjective = st.bestObjective = -1e20;
}

}  // namespace

void ResolveLPKofNByMIPAfterBound(Root* root) {
    RejectUnboundedAmounts();
    if (g_resolveNeeded && GetSolveState().solveStatus != SolveUnbounded) {
        g_resolveNeeded = false;
        g_firstPass = false;
        LogPrintf("ResolveLPKofNByMIPAfterBound: resolving model after bounding Over/Under to zero");
        SolveState& st = GetSolveState();
        ++st.lpSolveCount;
        st.returnCode = RunLPAlgorithm(GetLPSolver());
        st.cplexStatus = GetMipStatus();
        st.subReturnCode = GetMipSubStatus();
        HandleMipStatus(root);
        RejectUnboundedAmounts();
    }
    FreeLPShape();
    FreeKofNData();
}

void EndKofNSolve() {
    FreeLPShape();
    FreeKofNData();
}

void FreeKofNData() {
    kofn::KofNData& d = Data();
    for (KofNSetData& sd : d.sets) {
        if (sd.closerLookup) SkipListDestroy(sd.closerLookup);
        if (sd.openerLookup) SkipListDestroy(sd.openerLookup);
    }
    d.sets.clear();
    d.periods = 0;
    d.amountMap.clear();
    // The resource rows' index members are read by nobody once the matrix is loaded.
    kofn::ReleaseRowIndexPool();
    d.allocated = false;
}

void InstallKofNSolve() { SolveHooks().assignKofNSolution = AssignSolverSolutionToBlocks; }
