// The starting basis of a generated problem: each object's buckets give their basis strings when
// these still fit the problem, otherwise the object's class method 8 derives the statuses from the
// bucket values; plus the discard flag and the saved basis of the tune heuristics.
#include "solver/startbasis.h"

#include <cstring>
#include <functional>

#include "kernel/bounds.h"
#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/noderecords.h"
#include "kernel/walkers.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"

namespace {

// One-shot request to skip the next installation. DiscardBasis sets it; InstallStartBasis or
// ClearDiscardBasisFlag takes it back.
bool g_discard = false;

// Status arrays kept between SaveLPBasis and RestoreLPBasis. Their contents count only while valid
// is true, that is, after the solver returned 0 for the last save.
struct SavedBasis {
    std::vector<int> columns, rows;
    bool valid = false;
} g_saved;

LoadSave* BasisH(void* p) { return static_cast<LoadSave*>(p); }

// Every bucket of the object, and for a node every bucket of its attach links with buckets.
void ForEachOwnedBucket(LoadSave* object, const std::function<bool(Bucket*)>& fn) {
    // A false from fn ends the whole walk, so once one of the object's own buckets is refused the
    // attach links are not visited at all.
    for (LoadSave* b = GetFirstBucket(object); b; b = reinterpret_cast<Link*>(b)->next)
        if (!fn(reinterpret_cast<Bucket*>(b))) return;
    // The cast to Node below is right only for node classes; for an arc the walk ends here.
    if (!ObjIsA(object, ClassNode)) return;
    for (AttachLink* l = FirstAttachLink(reinterpret_cast<Node*>(object)); l; l = NextAttachLink(l))
        for (LoadSave* b = GetFirstBucket(BasisH(l)); b; b = reinterpret_cast<Link*>(b)->next)
            if (!fn(reinterpret_cast<Bucket*>(b))) return;
}


// Applies a bucket's basis string; false when the string cannot be used.
bool TakeBasisString(Bucket* bucket, BasisArrays* basis) {
    // The table lists, for the bucket's class, which members hold a column or row index. Character
    // i of the basis string belongs to entry i, so the string must be exactly count characters
    // long.
    const LPIndexTable& table = GetLPIndexTable(bucket->base.base.base.classId);
    // A bucket class without index members has no status to supply. It counts as usable, so it
    // does not push its object to class method 8.
    if (table.count == 0) return true;
    if (!bucket->name) return false;
    // A string of another length cannot be matched to the entries by position. It is freed, so
    // later solves do not meet it again.
    if (std::strlen(bucket->name) != table.count) {
        LSSetString(&bucket->name, nullptr);
        return false;
    }
    // A string starting with 'r' is refused like a missing one, but it stays in the bucket.
    if (bucket->name[0] == 'r') return false;
    const auto c = static_cast<int32_t>(basis->columns.size());
    const auto r = static_cast<int32_t>(basis->rows.size());
    for (uint32_t i = 0; i < table.count; ++i) {
        const LPIndexDesc& e = table.entries[i];
        auto* field = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(bucket) + e.member);
        // A negative index means the bucket has no such column or row in this problem. Its
        // character is skipped, yet i still advances, which keeps the later characters aligned.
        if (*field < 0) continue;
        int status = bucket->name[i] - '0';
        if (e.kind == LPIndexRow) {
            // The clamp keeps odd characters within the row codes: '2' becomes 1, and anything
            // below '0' becomes 0. An index past the end of the loaded problem is reset to -1 in
            // the bucket itself, so later users of that member skip it too.
            if (*field < r) basis->rows[*field] = std::clamp(status, 0, 1);
            else *field = -1;
        } else {
            // Same rule for columns with the wider code range: '2' stays 2 and '7' becomes 3.
            if (*field < c) basis->columns[*field] = std::clamp(status, 0, 3);
            else *field = -1;
        }
    }
    return true;
}

// Walker callback; context is the BasisArrays being filled. The buckets' strings are tried first
// and class method 8 is the fallback for the object as a whole.
int SetObjStartBasis(void* context, void* object) {
    auto* basis = static_cast<BasisArrays*>(context);
    LoadSave* o = BasisH(object);
    bool usable = true;
    // The assignment inside the return both records the result and stops the walk at the first
    // bucket whose string is refused.
    ForEachOwnedBucket(o, [&](Bucket* b) { return usable = TakeBasisString(b, basis); });
    // Statuses already taken from earlier buckets stay in the arrays, so a method 8 body has to
    // overwrite what it cares about and cannot count on finding zeros. A class without the method
    // keeps what was taken, and its other entries remain 0.
    if (!usable && LSHasMethod(LSTable(), o->classId, SlotSetStartBasis)) VirtSetStartBasis(o, basis);
    return 0;
}

// Walker callback; held points to the bool that DiscardBasis returns. It is only ever raised, so
// one bucket with a string is enough, and the test has to come before the string is freed. The
// lambda returns true throughout so that no bucket is left out.
int DiscardObjBasis(void* held, void* object) {
    ForEachOwnedBucket(BasisH(object), [held](Bucket* b) {
        if (b->name != nullptr) *static_cast<bool*>(held) = true;
        LSSetString(&b->name, nullptr);
        return true;
    });
    return 0;
}

// Reads the double behind the untyped pointer that the over/under getters return; the pointer must
// not be null.
double Value(const void* p) { return *static_cast<const double*>(p); }

// The node's buckets in period order.
template <typename T>
void ForEachBucket(LoadSave* node, const std::function<void(T*)>& fn) {
    // The cast is unchecked, so T must be the bucket type of the object's class. The link is read
    // after fn returns, so fn must not free the bucket.
    for (LoadSave* b = GetFirstBucket(node); b; b = reinterpret_cast<Link*>(b)->next) fn(reinterpret_cast<T*>(b));
}

}  // namespace

// ---- Installation and discard.

void InstallStartBasis(Root* root) {
    const int c = LPGetColumnCount();
    const int r = LPGetRowCount();
    // This return comes before the discard flag is looked at, so a pending discard survives an
    // empty or placeholder problem and takes effect on the next real one.
    if (c <= 0 || r <= 0 || (c == 1 && r == 1)) return;
    BasisArrays basis;
    // Zero means at lower bound for a column and at bound for a row. That is the status of
    // everything no bucket or method 8 body fills in, and of the whole basis when root is null.
    basis.columns.assign(static_cast<size_t>(c), 0);
    basis.rows.assign(static_cast<size_t>(r), 0);
    if (root) ForEachNodeAndArc(root->topGraph, SetObjStartBasis, &basis);
    // Tested after the walk, so even a discarded installation has freed strings of the wrong
    // length and reset indices beyond the problem. Only the hand-over to the solver is left out.
    if (g_discard) {
        g_discard = false;
        return;
    }
    if (tav::lp::LpProblem* lp = GetLPProblem()) lp->copyBase(basis.columns.data(), basis.rows.data());
}

// The flag is set even when root is null; the result is then false. Freeing the strings alone
// would not be enough, because method 8 would still build a basis from the bucket values.
bool DiscardBasis(Root* root) {
    g_discard = true;
    bool held = false;
    if (root) ForEachNodeAndArc(root->topGraph, DiscardObjBasis, &held);
    return held;
}

void ClearDiscardBasisFlag() { g_discard = false; }
bool DiscardBasisFlag() { return g_discard; }

// Dropping valid along with the arrays makes RestoreLPBasis do nothing until a later save
// succeeds.
void FreeSavedLPBasis() {
    g_saved.columns.clear();
    g_saved.rows.clear();
    g_saved.valid = false;
}

int SaveLPBasis() {
    // The counts are raised to at least 0 before the cast, since a negative int would turn into a
    // huge size_t and the assign below would ask for that much memory.
    const auto c = static_cast<size_t>(std::max(LPGetColumnCount(), 0));
    const auto r = static_cast<size_t>(std::max(LPGetRowCount(), 0));
    // Arrays of the right size are reused; they are rebuilt only when the problem's column or row
    // count has changed since the last save.
    if (g_saved.columns.size() != c || g_saved.rows.size() != r) {
        FreeSavedLPBasis();
        g_saved.columns.assign(c, 0);
        g_saved.rows.assign(r, 0);
    }
    int rc = LPSolverGetBase(GetLPSolver(), g_saved.columns.data(), g_saved.rows.data());
    // After a failed read the arrays may hold anything, so they are marked invalid and the caller
    // gets the solver's code.
    g_saved.valid = rc == 0;
    return rc;
}

// Can be called repeatedly after one save, as the saved arrays are not used up. They keep the
// sizes they had at the save and no count is compared here, so the same problem shape must still
// be loaded.
void RestoreLPBasis() {
    if (!g_saved.valid) return;
    if (tav::lp::LpProblem* lp = GetLPProblem()) lp->copyBase(g_saved.columns.data(), g_saved.rows.data());
}

// ---- Helpers of the method 8 bodies.

void SetColumnStatus(BasisArrays* basis, int32_t column, int status) {
    if (column >= 0 && static_cast<size_t>(column) < basis->columns.size()) basis->columns[column] = status;
}

void SetRowStatus(BasisArrays* basis, int32_t row, int status) {
    if (row >= 0 && static_cast<size_t>(row) < basis->rows.size()) basis->rows[row] = status;
}

void SetColumnStatusByValue(BasisArrays* basis, int32_t column, double value, double lo, double hi) {
    // The lower bound is tested first, so a fixed column whose value equals both bounds gets 0,
    // not 2. With bounds 0 and 10, value 0 gives 0, value 4 gives 1 and value 10 gives 2. The
    // comparison is exact: 9.999 is still basic.
    SetColumnStatus(basis, column, lo >= value ? 0 : (value >= hi ? 2 : 1));
}

// For u = 3 the over column becomes basic (1) and the under column 0; for u = -3 it is the
// reverse, with the under column judged on +3. For u = 0 the second branch gives 0 to both. Both
// columns are written either way, which replaces statuses left by a basis string.
void SetOverUnderStatus(BasisArrays* basis, int32_t over, int32_t under, double u) {
    if (u > 0) {
        SetColumnStatusByValue(basis, over, u, 0.0, LPInfinity);
        SetColumnStatus(basis, under, 0);
    } else {
        SetColumnStatus(basis, over, 0);
        SetColumnStatusByValue(basis, under, -u, 0.0, LPInfinity);
    }
}

// ---- Method 8 bodies.

int SupplySetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<SupplyBkt>(node, [&](SupplyBkt* b) {
        // The flow and the amount column are judged on the same value and limits. An index of -1
        // is skipped, so a bucket that has just one of the two needs no test here.
        SetColumnStatusByValue(basis, b->iFlowV, b->used, b->min, b->max);
        SetColumnStatusByValue(basis, b->iAmountV, b->used, b->min, b->max);
        SetColumnStatusByValue(basis, b->iStorageV, b->storage, b->storageMin, b->storageMax);
        SetOverUnderStatus(basis, b->iOverV, b->iUnderV, Value(GetSupplyBktOverUnder(b, nullptr)));
    });
    return 0;
}

int ArcSetStartBasis(LoadSave* arc, BasisArrays* basis) {
    ForEachBucket<ArcBkt>(arc, [&](ArcBkt* b) { SetColumnStatusByValue(basis, b->iFlowV, b->flow, b->min, b->max); });
    return 0;
}

int DemandSetStartBasis(LoadSave* node, BasisArrays* basis) {
    const char* series = CurrentDemandSeries(nullptr);
    // The series is looked up once for the node. A name other than these two leaves the bucket's
    // min and max as the limits.
    const int which = std::strcmp(series, "Demand 1") == 0 ? 1 : std::strcmp(series, "Demand 2") == 0 ? 2 : 0;
    ForEachBucket<DemandBkt>(node, [&](DemandBkt* b) {
        double lo = b->min, hi = b->max;
        // With both limits equal to the demand, the flow and amount columns never come out basic.
        // For a demand of 100, 80 or 100 satisfied gives 0 and 120 gives 2.
        if (which == 1) lo = hi = b->demand1;
        if (which == 2) lo = hi = b->demand2;
        SetColumnStatusByValue(basis, b->iFlowV, b->satisfied, lo, hi);
        SetColumnStatusByValue(basis, b->iAmountV, b->satisfied, lo, hi);
        SetColumnStatusByValue(basis, b->iStorageV, b->storage, b->storageMin, b->storageMax);
        SetOverUnderStatus(basis, b->iOverV, b->iUnderV, Value(GetDemandBktOverUnder(b, nullptr)));
    });
    return 0;
}

int MachineSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<MachineBkt>(node, [&](MachineBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowV, b->used, b->min, b->max);
        SetColumnStatusByValue(basis, b->iAmountV, b->used, b->min, b->max);
        SetOverUnderStatus(basis, b->iOverV, b->iUnderV, Value(GetMachineBktOverUnder(b, nullptr)));
    });
    return 0;
}

int MachineDeltaSetStartBasis(LoadSave* node, BasisArrays* basis) {
    // Runs first over the same buckets, seen through their MachineBkt base, to set the columns;
    // the loop below adds only row statuses.
    MachineSetStartBasis(node, basis);
    MachineDeltaBkt* prev = nullptr;
    ForEachBucket<MachineDeltaBkt>(node, [&](MachineDeltaBkt* b) {
        // The first bucket has no predecessor to compare with, so its two change rows keep the
        // status they had.
        if (prev) {
            const double d = prev->base.used - b->base.used;
            if (b->maxUpChange > d) SetRowStatus(basis, b->iUpC, 1);
            if (b->maxDownChange > -d) SetRowStatus(basis, b->iDownC, 1);
        }
        prev = b;
    });
    return 0;
}

int MonitorSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<MonitorBkt>(node, [&](MonitorBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowV, b->amount, b->min, b->max);
        SetColumnStatusByValue(basis, b->iAmountV, b->amount, b->min, b->max);
        SetOverUnderStatus(basis, b->iOverV, b->iUnderV, Value(GetMonitorBktOverUnder(b, nullptr)));
    });
    return 0;
}

int ControllerSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<ControllerBkt>(node, [&](ControllerBkt* b) {
        // The aggregated flow of the bucket stands for both columns, with the bucket's own min and
        // max as limits.
        SetColumnStatusByValue(basis, b->iFlowV, b->aggregatedFlow, b->min, b->max);
        SetColumnStatusByValue(basis, b->iAmountV, b->aggregatedFlow, b->min, b->max);
        SetOverUnderStatus(basis, b->iOverV, b->iUnderV, Value(GetControllerBktOverUnder(b, nullptr)));
    });
    return 0;
}

// A stock bucket carries a supply side (members ending in s) and a demand side (ending in d). Each
// has its own value, limits and over/under amount, while storage is set once.
int StockSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<StockBkt>(node, [&](StockBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowVs, b->supUsed, b->minimumSupply, b->maximumSupply);
        SetColumnStatusByValue(basis, b->iAmountVs, b->supUsed, b->minimumSupply, b->maximumSupply);
        SetColumnStatusByValue(basis, b->iFlowVd, b->demSatisfied, b->minimumDemand, b->maximumDemand);
        SetColumnStatusByValue(basis, b->iAmountVd, b->demSatisfied, b->minimumDemand, b->maximumDemand);
        SetColumnStatusByValue(basis, b->iStorageVd, b->storage, b->storMin, b->maximumStorage);
        SetOverUnderStatus(basis, b->iOverVs, b->iUnderVs, Value(GetStockBktSupplyOverUnder(b, nullptr)));
        SetOverUnderStatus(basis, b->iOverVd, b->iUnderVd, Value(GetStockBktDemandOverUnder(b, nullptr)));
    });
    return 0;
}

namespace {
// The storage over/under statuses and the rows they make basic.
void StorageOverUnder(BasisArrays* basis, double u, int32_t over, int32_t under, int32_t safetyUnder, int32_t minC,
                      int32_t maxC, int32_t safetyUnderC) {
    // The three columns are cleared first because each branch sets at most one of them, and a
    // basis string may have left other statuses there.
    SetColumnStatus(basis, over, 0);
    SetColumnStatus(basis, under, 0);
    SetColumnStatus(basis, safetyUnder, 0);
    // For u = 5 the over column and the rows minC and safetyUnderC become basic. For u = -5 it is
    // the under column and maxC, and for 0 all three rows but no column. Rows a branch does not
    // name are not reset and keep their earlier status.
    if (u > 0) {
        SetColumnStatusByValue(basis, over, u, 0.0, LPInfinity);
        SetRowStatus(basis, minC, 1);
        SetRowStatus(basis, safetyUnderC, 1);
    } else if (u < 0) {
        SetColumnStatusByValue(basis, under, -u, 0.0, LPInfinity);
        SetRowStatus(basis, maxC, 1);
    } else {
        SetRowStatus(basis, minC, 1);
        SetRowStatus(basis, maxC, 1);
        SetRowStatus(basis, safetyUnderC, 1);
    }
}

// Shared by the storage bodies whose buckets are, or begin with, a StorageBkt. StorageCoverBkt has
// its own members and getter and calls StorageOverUnder directly.
void StorageBucketBasis(StorageBkt* b, BasisArrays* basis) {
    SetColumnStatusByValue(basis, b->iStorageV, b->storage, b->min, b->max);
    StorageOverUnder(basis, Value(GetStorageBktOverUnder(b, nullptr)), b->iStorageOverV, b->iStorageUnderV,
                     b->iSafetyUnderV, b->iMinC, b->iMaxC, b->iSafetyUnderC);
}
}  // namespace

int StorageSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<StorageBkt>(node, [&](StorageBkt* b) { StorageBucketBasis(b, basis); });
    return 0;
}

int StorageDemandSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<StorageDemandBkt>(node, [&](StorageDemandBkt* b) {
        // The base part goes through the plain storage rule; only the backorder and demand flow
        // columns are added here.
        StorageBucketBasis(&b->base, basis);
        SetColumnStatusByValue(basis, b->iBackorderV, b->backorder, 0.0, LPInfinity);
        SetColumnStatusByValue(basis, b->iDemandFlowV, b->satisfied, 0.0, LPInfinity);
    });
    return 0;
}

int StorageCoverSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<StorageCoverBkt>(node, [&](StorageCoverBkt* b) {
        // Unlike the plain storage bucket, the range is 0 to LPInfinity, so a storage of 40 is
        // basic and only 0 or less is at the lower bound.
        SetColumnStatusByValue(basis, b->iStorageV, b->storage, 0.0, LPInfinity);
        SetColumnStatusByValue(basis, b->iBackorderV, b->backorder, 0.0, LPInfinity);
        // No bucket value is used for these columns. They are put at their lower bound explicitly
        // so that no status from a basis string remains.
        for (int32_t column : {b->iDemandFlowV, b->iOutflowV, b->iMinCoverV, b->iSafetyCoverV, b->iMaxCoverV})
            SetColumnStatus(basis, column, 0);
        StorageOverUnder(basis, Value(GetStorageCoverBktOverUnder(b, nullptr)), b->iStorageOverV,
                         b->iStorageUnderV, b->iSafetyUnderV, b->iMinC, b->iMaxC, b->iSafetyUnderC);
    });
    return 0;
}

int DelaySetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<DelayBkt>(node, [&](DelayBkt* b) {
        // There is no upper limit for this column, so an amount above min is basic and an amount
        // equal to min is at its lower bound.
        SetColumnStatusByValue(basis, b->iForNextV, b->amount, b->min, LPInfinity);
    });
    return 0;
}

int PromotionSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<PromotionBkt>(node, [&](PromotionBkt* b) {
        SetColumnStatusByValue(basis, b->iDemandV, b->salesPlanned, b->minSales, b->maxDemand);
    });
    return 0;
}

int BatchSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<BatchBkt>(node, [&](BatchBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowV, b->flow, 0.0, LPInfinity);
        // The setup column follows the flow as well: a flow of 30 makes both columns basic, a flow
        // of 0 puts both at 0.
        SetColumnStatusByValue(basis, b->iSetupV, b->flow, 0.0, LPInfinity);
    });
    return 0;
}

int BlenderSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<BlenderBkt>(node, [&](BlenderBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowV, b->outFlow, 0.0, LPInfinity);
    });
    return 0;
}

int SeparatorSetStartBasis(LoadSave* node, BasisArrays* basis) {
    ForEachBucket<SeparatorBkt>(node, [&](SeparatorBkt* b) {
        SetColumnStatusByValue(basis, b->iFlowV, b->inFlow, 0.0, LPInfinity);
    });
    return 0;
}
