// K-of-N generation: the open variables of the facilities, the k rows, the opening and closing
// limits, the resource rows tying each facility's amounts to its open variable and the rows that
// keep a closed facility closed (and an opened one open); also the default CAM set of a loaded model.
#include <algorithm>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/skiplist.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/lpindex.h"
#include "kernel/periods.h"
#include "kernel/ls.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "solver/corrections.h"
#include "solver/kofn.h"
#include "solver/kofn_int.h"
#include "solver/lpmatrix.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

namespace kofn {

// The static is built on the first call and destroyed at program exit. Generation and the MIP
// phase work on this one instance, so whatever a generation stores stays until FreeKofNData runs.
KofNData& Data() {
    static KofNData data;
    return data;
}

// Only the skip lists need explicit freeing, because they are held by raw pointers; the vectors
// and pool chunks free themselves. FreeKofNData destroys the same lists and then clears the sets,
// so no list is destroyed twice.
KofNData::~KofNData() {
    for (KofNSetData& sd : sets) {
        if (sd.closerLookup) SkipListDestroy(sd.closerLookup);
        if (sd.openerLookup) SkipListDestroy(sd.openerLookup);
    }
}

// Membership is looked up by name, not by pointer, and a nameless block uses the same "" key that
// Name() gives at insertion. The answer means something only once GenerateLPKofNVarsCons has
// filled the lookup; before that the result is false.
bool KofNSetData::IsCloser(const Block* block) const {
    const char* name = block->base.name ? block->base.name : "";
    return closerLookup && SkipListFind(closerLookup, name) != 0;
}

// The LP calls take the address of a row index and the index is read back through it, so a member
// must stay where it is while rows are being built. Each chunk is its own allocation: growing the
// pool vector moves the chunk pointers, never the integers behind them.
int32_t* NewKofNRowIndex() {
    constexpr size_t kChunk = 8192;
    KofNData& d = Data();
    // The pool is full when the used count equals its capacity, which also holds for the empty
    // pool (0 == 0). With one chunk and 8192 members used, a second chunk is added and the new
    // member is element 0 of chunk 1.
    if (d.poolUsed == d.pool.size() * kChunk) {
        if (d.pool.size() % 256 == 0) d.pool.reserve(d.pool.size() + 256);
        d.pool.push_back(std::make_unique<int32_t[]>(kChunk));
    }
    int32_t* member = &d.pool[d.poolUsed / kChunk][d.poolUsed % kChunk];
    ++d.poolUsed;
    *member = -1;
    return member;
}

// Pointers handed out by NewKofNRowIndex dangle after this, so call it only once nothing reads or
// writes row indices through them. The count has to be reset together with the chunks: a leftover
// count of 5 over an empty pool would not equal the capacity of 0, so no chunk would be added and
// the next request would index past the end.
void ReleaseRowIndexPool() {
    KofNData& d = Data();
    d.pool.clear();
    d.poolUsed = 0;
}

// A null block or one without a graph visits nothing. The graph walker takes a plain function
// pointer and a context, so the period and fn travel in a small struct on the stack; fn is kept by
// pointer and has to outlive the walk.
void ForEachInnerBucketInPeriod(int32_t p, Block* block, const std::function<void(Bucket*)>& fn) {
    if (!block || !block->graph) return;
    struct Walk {
        int32_t p;
        const std::function<void(Bucket*)>* fn;
    } w{p, &fn};
    ForEachNodeAndArc(
        block->graph,
        [](void* context, void* object) {
            auto* w = static_cast<Walk*>(context);
            if (Bucket* b = GetBucketByIndex(object, w->p)) (*w->fn)(b);
            // Arcs are ruled out before the node test, since attach links are read from nodes
            // only.
            if (static_cast<LoadSave*>(object)->classId != ClassArc && ObjIsA(object, ClassNode))
                ForEachAttachLinkOf(static_cast<Node*>(object), [&](AttachLink* l) {
                    if (Bucket* b = GetBucketByIndex(l, w->p)) (*w->fn)(b);
                });
            return 0;
        },
        &w);
}

// The result is the address of the index field inside the bucket, not the index. The class can
// have the field while this bucket has no column, so callers check for null and then for a
// negative value.
int32_t* AmountColumn(Bucket* bucket) {
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    int32_t* found = nullptr;
    for (uint32_t i = 0; i < t.count; ++i) {
        const LPIndexDesc& e = t.entries[i];
        // An entry without a member offset has no field to point at, and one without a name cannot
        // be matched.
        if (e.kind != LPIndexColumn || e.member == UINT32_MAX || !e.name) continue;
        if (std::strcmp(e.name, "iAmountV") == 0 || std::strcmp(e.name, "iAmountVs") == 0) found = LPIndexField(bucket, e);
    }
    return found;
}

}  // namespace kofn

namespace {

using kofn::Data;
using kofn::KofNBlockRecord;
using kofn::KofNData;
using kofn::KofNSetData;

Set* NextSet(Set* s) { return reinterpret_cast<Set*>(s->base.base.next); }
const char* Name(const Block* b) { return b->base.name ? b->base.name : ""; }

// Null on either side never matches. With a positive MaxStringLength only that many characters
// count: at a limit of 4, "EastA" and "EastB" are the same set. A limit of 0 or less compares the
// whole names.
bool SameSetName(const char* camSet, const char* name) {
    if (!camSet || !name) return false;
    const size_t limit = MaxStringLength > 0 ? static_cast<size_t>(MaxStringLength) : SIZE_MAX;
    return std::strncmp(camSet, name, limit) == 0;
}

// The correction is recorded before the field is overwritten because it needs the old value as
// well as the new one.
void RecordSetCorrection(Set* set, int32_t* field, int32_t value, const char* label) {
    RecordCorrection(set, *field, value, nullptr, label);
    *field = value;
    CorrectionsMade = true;
}

// counts holds one member count per structural set, in the order of the root's set list, so this
// walk has to filter sets exactly as the generation does. With 4 members a limit of -2 becomes 0
// and a limit of 7 becomes 4.
void ClampCamPeriodLimits(Root* root, const std::vector<int32_t>& counts) {
    size_t s = 0;
    for (Set* set = root->setFirst; set; set = NextSet(set)) {
        if (set->kind != StructuralSet) continue;
        const int32_t count = s < counts.size() ? counts[s] : 0;
        // The position advances before the skip below; otherwise a set without members would shift
        // the counts of the sets after it.
        ++s;
        // A set no facility names adds nothing to the problem: its limits stay as they were entered,
        // for when its facilities are rationalized again.
        if (count == 0) continue;
        for (CAMdata* c = set->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next)) {
            const char* period = c->name ? c->name : "";
            struct Limit {
                int32_t* value;
                const char* text;
                const char* label;
            } limits[] = {{&c->maxOpenings, "Value of Max. Openings in period %s changed from %d to %d.", "Max. Openings"},
                          {&c->maxClosings, "Value of Max. Closings in period %s changed from %d to %d.", "Max. Closings"}};
            for (const Limit& l : limits) {
                if (*l.value < 0) {
                    LogPrintf(l.text, period, *l.value, 0);
                    RecordSetCorrection(set, l.value, 0, l.label);
                }
                if (*l.value > count) {
                    LogPrintf(l.text, period, *l.value, count);
                    RecordSetCorrection(set, l.value, count, l.label);
                }
            }
        }
    }
}

// "Open Status Frozen" Yes with "Open:" Ignore cannot be held: it becomes No.
void UnfreezeBucket(BlockBkt* b) {
    RecordCorrection(b, 1.0, 0.0, nullptr, "Open Status Frozen");
    b->openStatusFrozen = 0;
    AddToCorrectedSet(&b->base.base.base.base);
    CorrectionsMade = true;
}

// Ties one amount to the facility's open variable with the row m*y - amount >= 0. With an upper
// bound of 500, y = 0 leaves the amount no room above 0 and y = 1 allows up to 500. The column
// behind y has to exist before this is called.
void ConstrainFlowBasedBucketVars(Root* root, Bucket* bucket, int32_t* y) {
    int32_t* amount = kofn::AmountColumn(bucket);
    if (!amount || *amount < 0) return;
    const double lower = GetLPColumnLower(amount);
    const double upper = GetLPColumnUpper(amount);
    // An amount that cannot rise above 0 needs no row, and its bounds stay untouched.
    if (!(upper > 0.0)) return;
    // The lower bound drops to 0 because a positive one would forbid y = 0. It was read beforehand
    // and returns further down as a row that binds only when the facility is open.
    LPSolverSetColumnBounds(amount, 0.0, upper);
    LogPrintf("ConstrainFlowBasedBucketVars: x%d bounded by [0, %.1f]\n", *amount + 1, upper);
    double m = upper;
    if (upper >= 1e20) {
        // An infinite "mip_infinity" is no coefficient the solver can work with: 1e20 times a closed
        // facility's open variable, within its integrality tolerance of 0, still lets any amount
        // through, and the search decides on rounding noise.
        m = root->mipInfinity < 1e20 ? root->mipInfinity : LPClampMagnitude;
        if (m != root->mipInfinity) {
            LogPrintf("ConstrainFlowBasedBucketVars: x%d has no upper bound and mip_infinity is infinite: %g is used\n",
                      *amount + 1, m);
            // An amount that reaches the stand-in found it, not a plan.
            NoteStandInBound(amount, m);
        }
        // Only amounts without a finite upper bound are entered. AssignSolverSolutionToBlocks
        // consults the entry when the value of y alone does not settle whether the facility is
        // open. There is one entry per y, the last one stored.
        Data().amountMap[*y] = *amount;
    }
    int32_t* row = kofn::NewKofNRowIndex();
    LPSolverSetCoefficient(row, y, m);
    LPSolverSetCoefficient(row, amount, -1.0);
    LPSolverSetRowSense(row, 'G');
    LPSolverSetRowRhs(row, 0.0);
    LogPrintf("ConstrainFlowBasedBucketVars: constraint c%d: +%.1fx%d - x%d > 0", *row + 1, m, *y + 1, *amount + 1);
    // This row is lower*y - amount <= 0. With a lower bound of 20, an open facility must carry at
    // least 20, while a closed one is held only to the column's bound of 0. A lower bound of 0 or
    // less needs no row.
    if (lower > 0.0 && lower < 1e20) {
        int32_t* low = kofn::NewKofNRowIndex();
        LPSolverSetCoefficient(low, y, lower);
        LPSolverSetCoefficient(low, amount, -1.0);
        LPSolverSetRowSense(low, 'L');
        LPSolverSetRowRhs(low, 0.0);
        LogPrintf("ConstrainFlowBasedBucketVars: constraint c%d: -%.1fx%d < 0", *low + 1, lower, *y + 1);
    }
}

// Resources of these kinds carry no amount of their own that a closed facility must give up.
bool ConstrainsResource(const Bucket* bucket) {
    const LoadSave* owner = bucket->owner;
    if (!owner) return false;
    // Some of these kinds are handled after the MIP instead: for a facility that came out closed,
    // kofnmip.cpp sets the flow columns of replicators, blenders, batches and separators to 0, and
    // the promotion and demand columns of promotions.
    switch (owner->classId) {
    case ClassWorking: case ClassReplicator: case ClassProcess: case ClassBlender: case ClassArc: case ClassDelay:
    case ClassLimiter: case ClassBatch: case ClassPromotion: case ClassSeparator:
        return false;
    default:
        return true;
    }
}

// The set's records by period position: the first record named after each period.
std::vector<CAMdata*> CamRecordsByPeriod(Root* root, Set* set) {
    // The result has one entry per period, null where no record carries the period's name, so it
    // can be indexed by period position. For periods Jan, Feb, Mar and records listed as Mar, Jan
    // it holds Jan's record, null, Mar's record.
    std::vector<CAMdata*> byPeriod;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        CAMdata* found = nullptr;
        for (CAMdata* c = set->camFirst; c && !found; c = reinterpret_cast<CAMdata*>(c->base.next))
            if (NamesEqual(c->name, p->name)) found = c;
        byPeriod.push_back(found);
    }
    return byPeriod;
}

// Shortens only the logged text of a row; the row itself has already been passed to the LP in
// full.
std::string Cut(std::string text) {
    if (text.size() > 2000) text.resize(2000);
    return text;
}

// Callers with one term pass four numbers and those with two terms pass eight. The surplus zeros
// are harmless, as printf-style functions ignore arguments the format does not use.
std::string Fmt(const char* format, int a, int b, int c, int d, int e = 0, int f = 0, int g = 0, int h = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f, g, h);
    return text;
}

}  // namespace

// The steps build on each other: classify the facilities, clamp the limits to the member counts,
// settle each status, create the y columns, then add the rows. The rows refer to the columns
// through the address of each record's y, so the columns come first.
void GenerateLPKofNVarsCons(Root* root) {
    KofNData& d = Data();
    // Drops what an earlier generation left behind when no MIP phase released it. Without this its
    // skip lists would be overwritten and lost, and its old row indices could carry over into the
    // new matrix.
    FreeKofNData();
    d.amountMap.clear();
    const int32_t periods = GetPeriodCount(root);
    d.periods = periods;
    size_t setCount = 0;
    for (Set* set = root->setFirst; set; set = NextSet(set))
        if (set->kind == StructuralSet) ++setCount;
    // The sets get their final size before any address inside them is handed to the LP. Resizing
    // later would move the maxRow and minRow members.
    d.sets.resize(setCount);
    d.allocated = true;

    // Classify the top-level facilities by set: open at start closes, closed at start opens.
    std::vector<std::vector<Block*>> members(setCount);
    std::vector<int32_t> counts(setCount, 0);
    bool anyMember = false;
    size_t s = 0;
    for (Set* set = root->setFirst; set; set = NextSet(set)) {
        if (set->kind != StructuralSet) continue;
        KofNSetData& sd = d.sets[s];
        sd.set = set;
        sd.closerLookup = SkipListCreate();
        sd.openerLookup = SkipListCreate();
        for (Node* n = root->topGraph ? root->topGraph->firstNode : nullptr; n;
             n = reinterpret_cast<Node*>(n->base.base.next)) {
            if (n->base.base.base.classId != ClassBlock) continue;
            auto* b = reinterpret_cast<Block*>(n);
            if (!b->rationalize || !SameSetName(b->camSet, set->name)) continue;
            if (!b->openAtStart) {
                SkipListInsert(sd.openerLookup, Name(b), reinterpret_cast<intptr_t>(b));
                LogPrintf("GenerateLPKofNVarsCons: Opener: %s\n", Name(b));
                ++sd.openers;
            } else {
                SkipListInsert(sd.closerLookup, Name(b), reinterpret_cast<intptr_t>(b));
                LogPrintf("GenerateLPKofNVarsCons: Closer: %s\n", Name(b));
                ++sd.closers;
            }
            members[s].push_back(b);
            ++sd.members;
            anyMember = true;
        }
        counts[s] = sd.members;
        ++s;
    }
    // Without a facility there is nothing to add, and the entered targets and limits stay
    // uncorrected. The data still counts as allocated, but the sets have no members, so the MIP
    // phase finds nothing to loop over.
    if (!anyMember) return;

    // k within [0, members], for the sets that have members.
    for (KofNSetData& sd : d.sets) {
        if (sd.members == 0) continue;
        if (sd.set->target < 0) {
            LogPrintf("Value of k in changed from %d to %d.", sd.set->target, 0);
            RecordSetCorrection(sd.set, &sd.set->target, 0, "Target");
        }
        // With 3 members a target of 5 becomes 3.
        if (sd.set->target > sd.members) {
            LogPrintf("Value of k changed from %d to %d.", sd.set->target, sd.members);
            RecordSetCorrection(sd.set, &sd.set->target, sd.members, "Target");
        }
    }
    ClampCamPeriodLimits(root, counts);

    LogPrintf("GenerateLPKofNVarsCons: Collecting all the block information...");
    const int32_t mode = root->solve.kOfNMode;
    for (size_t k = 0; k < d.sets.size(); ++k) {
        KofNSetData& sd = d.sets[k];
        // The same block index means the same facility in every period: name order.
        std::stable_sort(members[k].begin(), members[k].end(),
                         [](const Block* a, const Block* b) { return std::strcmp(Name(a), Name(b)) < 0; });
        // From here on the records must not be resized, because the LP calls below receive the
        // addresses of their y fields.
        sd.records.resize(static_cast<size_t>(sd.members) * static_cast<size_t>(periods));
        sd.closeRows.assign(static_cast<size_t>(periods), -1);
        sd.openRows.assign(static_cast<size_t>(periods), -1);
        // One row per facility and pair of neighbouring periods: 3 members over 4 periods give 9.
        // The test for more than one period keeps a period count of 0 from turning into a huge
        // unsigned size.
        sd.monoRows.assign(static_cast<size_t>(sd.members) * static_cast<size_t>(periods > 1 ? periods - 1 : 0), -1);
        for (int32_t b = 0; b < sd.members; ++b) {
            Block* block = members[k][static_cast<size_t>(b)];
            const bool closer = sd.IsCloser(block);
            for (int32_t p = 0; p < periods; ++p) {
                KofNBlockRecord& r = sd.at(b, p);
                r.block = block;
                auto* bb = reinterpret_cast<BlockBkt*>(GetBucketByIndex(block, p));
                // Without a bucket the record keeps its defaults, free and without fixed cost. It
                // still gets a column below, so the rows can refer to it.
                if (!bb) continue;
                // Mode 2 takes the "Open:" values as entered. In the other modes only frozen
                // buckets keep theirs; the rest go back to 2, undecided, and are left to the
                // solver.
                if (mode != 2 && !bb->openStatusFrozen) {
                    bb->open = 2;
                    r.status = kofn::KofNFree;
                } else {
                    if (bb->open == 0) {
                        r.status = kofn::KofNClosed;
                    } else if (bb->open == 1) {
                        r.status = kofn::KofNOpen;
                    } else {
                        r.status = kofn::KofNFree;
                        if (bb->openStatusFrozen) UnfreezeBucket(bb);
                    }
                }
                // Carries a fixed state forward, which relies on the periods being visited in
                // ascending order. A closer entered as undecided, closed, open becomes free,
                // closed, closed. Without this the last period would have a lower bound of 1 while
                // the rule against reopening holds it at 0, and the problem would be infeasible.
                // The bucket's own value is changed to match.
                if (p > 0) {
                    const KofNBlockRecord& prev = sd.at(b, p - 1);
                    if (prev.status == kofn::KofNClosed && closer) {
                        bb->open = 0;
                        r.status = kofn::KofNClosed;
                    } else if (prev.status == kofn::KofNOpen && !closer) {
                        bb->open = 1;
                        r.status = kofn::KofNOpen;
                    }
                }
                r.y = -1;
                r.fixedCost = bb->fixedCost;
            }
        }
    }

    LogPrintf("GenerateLPKofNVarsCons: Generate a cost and bounds for all the y values.");
    LogPrintf("                        Also add shutdown benefit to the obj. func.");
    // With any other algorithm the open variables stay continuous between their bounds.
    const bool mip = GetActiveAlgorithm() == AlgMip;
    for (size_t k = 0; k < d.sets.size(); ++k) {
        KofNSetData& sd = d.sets[k];
        for (int32_t p = 0; p < periods; ++p)
            for (int32_t b = 0; b < sd.members; ++b) {
                KofNBlockRecord& r = sd.at(b, p);
                double cost = r.fixedCost;
                // Amounts that depend on the final state are charged once, on the last period's y,
                // since a facility changes state at most once. A closer carries the shutdown
                // benefit it forgoes by staying open, an opener its startup cost. With a fixed
                // cost of 10 and a shutdown benefit of 50 over three periods, a closer's y costs
                // are 10, 10 and 60.
                if (p == periods - 1) cost += sd.IsCloser(r.block) ? r.block->shutdownBenefit : r.block->startupCost;
                // A status becomes a pair of bounds: open gives [1, 1], closed [0, 0] and free [0,
                // 1].
                const double lower = r.status == kofn::KofNOpen ? 1.0 : 0.0;
                const double upper = r.status == kofn::KofNClosed ? 0.0 : 1.0;
                LPSolverSetColumnCostAndBounds(&r.y, cost, lower, upper);
                if (mip) LPSolverSetColumnType(&r.y, 'I');
                LogPrintf("GenerateLPKofNVarsCons at x%d(%d,%d,%d): ObjFuncVal: %.2f, LB: %.1f, UB: %.1f\n", r.y + 1,
                          static_cast<int>(k), b, p, cost, lower, upper);
            }
    }

    LogPrintf("GenerateLPKofNVarsCons: Generate k constraint.\n");
    LogPrintf("GenerateLPKofNVarsCons: max open in all periods: ");
    for (size_t k = 0; k < d.sets.size(); ++k) {
        KofNSetData& sd = d.sets[k];
        // Besides sparing empty sets a row, this protects the index of the last period, which
        // would be -1 with no periods.
        if (sd.members == 0 || periods == 0) continue;
        for (int32_t b = 0; b < sd.members; ++b) {
            // Only the last period is counted, so k limits how many facilities are open at the
            // end. With a target of 2 and a minimum of 1, one or two of the set's facilities may
            // end up open; earlier periods are steered by the opening and closing limits.
            KofNBlockRecord& r = sd.at(b, periods - 1);
            LPSolverSetCoefficient(&sd.maxRow, &r.y, 1.0);
            LPSolverSetCoefficient(&sd.minRow, &r.y, 1.0);
            LogPrintf("Constraint c%d on x%d(+ y%d,%d,%d) ", sd.maxRow + 1, r.y + 1, static_cast<int>(k), b, periods - 1);
        }
        LPSolverSetRowSense(&sd.maxRow, 'L');
        LPSolverSetRowRhs(&sd.maxRow, sd.set->target);
        LogPrintf("< %d\n", sd.set->target);
        LPSolverSetRowSense(&sd.minRow, 'G');
        LPSolverSetRowRhs(&sd.minRow, sd.set->minTarget);
        LogPrintf("> %d\n", sd.set->minTarget);
    }

    for (size_t k = 0; k < d.sets.size(); ++k) {
        KofNSetData& sd = d.sets[k];
        if (sd.members == 0) continue;
        const int si = static_cast<int>(k);
        LogPrintf("GenerateLPKofNVarsCons: Generate close and open limit constraints for each set, block, period.\n");
        // Each period's limits are those of the record named after it: the list is in period order
        // only as long as no record was appended out of turn (the options dialog appends the records
        // it lacks at the end, a file may list them in any order). A period without a record gets no
        // limit rows; records of periods that do not exist are ignored.
        const std::vector<CAMdata*> byPeriod = CamRecordsByPeriod(root, sd.set);
        for (int32_t p = 0; p < periods && p < static_cast<int32_t>(byPeriod.size()); ++p) {
            CAMdata* c = byPeriod[static_cast<size_t>(p)];
            if (!c) continue;
            int32_t* closeRow = &sd.closeRows[static_cast<size_t>(p)];
            int32_t* openRow = &sd.openRows[static_cast<size_t>(p)];
            std::string closeText, openText;
            for (int32_t b = 0; b < sd.members; ++b) {
                KofNBlockRecord& now = sd.at(b, p);
                // Closers feed only the closing row and openers only the opening row. A set
                // without facilities of one sort leaves that row's index at -1, which is why the
                // index is tested before the sense and right side are set.
                if (sd.IsCloser(now.block)) {
                    if (p > 0) {
                        KofNBlockRecord& before = sd.at(b, p - 1);
                        // The previous y minus the present one is 1 exactly when the closer shuts
                        // in this period, so the row's sum counts the closings.
                        LPSolverSetCoefficient(closeRow, &before.y, 1.0);
                        LPSolverSetCoefficient(closeRow, &now.y, -1.0);
                        closeText += Fmt("x%d(+y%d,%d,%d) & x%d(-y%d,%d,%d) ", before.y + 1, si, b, p - 1, now.y + 1, si, b, p);
                    } else {
                        // The first period has no earlier variable. A closer starts open, so its
                        // previous value is the constant 1, which moves to the right side as the
                        // number of closers.
                        LPSolverSetCoefficient(closeRow, &now.y, -1.0);
                        closeText += Fmt("x%d(-y%d,%d,%d) ", now.y + 1, si, b, p);
                    }
                } else if (p > 0) {
                    KofNBlockRecord& before = sd.at(b, p - 1);
                    LPSolverSetCoefficient(openRow, &now.y, 1.0);
                    LPSolverSetCoefficient(openRow, &before.y, -1.0);
                    openText += Fmt("x%d(+y%d,%d,%d)-x%d(y%d,%d,%d) ", now.y + 1, si, b, p, before.y + 1, si, b, p - 1);
                } else {
                    // An opener starts closed, so in the first period its y alone counts as the
                    // opening.
                    LPSolverSetCoefficient(openRow, &now.y, 1.0);
                    openText += Fmt("x%d(+y%d,%d,%d) ", now.y + 1, si, b, p);
                }
            }
            char tail[64];
            if (*closeRow >= 0) {
                LPSolverSetRowSense(closeRow, 'L');
                if (p == 0) {
                    // With 3 closers and 1 closing allowed, the row reads -(sum of y) <= -2: at
                    // least two stay open. The limit was clamped to all members, openers included,
                    // so it can exceed the closers; the difference is then capped at 0, which the
                    // row meets for any y.
                    LPSolverSetRowRhs(closeRow, std::min(c->maxClosings - sd.closers, 0));
                    std::snprintf(tail, sizeof tail, "< %d - %d\n", c->maxClosings, sd.closers);
                } else {
                    LPSolverSetRowRhs(closeRow, c->maxClosings);
                    std::snprintf(tail, sizeof tail, "< %d\n", c->maxClosings);
                }
                closeText += tail;
                LogPrintf("GenerateLPKofNVarsCons-closeLimit: %s (c%d)", Cut(closeText).c_str(), *closeRow + 1);
            }
            if (*openRow >= 0) {
                LPSolverSetRowSense(openRow, 'L');
                LPSolverSetRowRhs(openRow, c->maxOpenings);
                std::snprintf(tail, sizeof tail, "< %d\n", c->maxOpenings);
                openText += tail;
                LogPrintf("GenerateLPKofNVarsCons-openLimit: %s (c%d)", Cut(openText).c_str(), *openRow + 1);
            }
        }
    }

    LogPrintf("GenerateLPKofNVarsCons: Create constraints for all resources inside each block.\n");
    for (KofNSetData& sd : d.sets)
        for (int32_t b = 0; b < sd.members; ++b)
            for (int32_t p = 0; p < periods; ++p) {
                // Every resource row of this facility and period shares the one open variable,
                // passed by address.
                KofNBlockRecord& r = sd.at(b, p);
                kofn::ForEachInnerBucketInPeriod(p, r.block, [&](Bucket* bucket) {
                    if (ConstrainsResource(bucket)) ConstrainFlowBasedBucketVars(root, bucket, &r.y);
                });
            }

    LogPrintf("GenerateLPKofNVarsCons: Create constraints that ensure that facilities\n");
    LogPrintf("                        do not reopen once they have been closed.\n");
    LogPrintf("                        Create constraints that ensure that facilities\n");
    LogPrintf("                        do not close once they have been opened.\n");
    // With fewer than two periods there is no pair of neighbouring periods to tie together.
    if (periods < 2) return;
    for (size_t k = 0; k < d.sets.size(); ++k) {
        KofNSetData& sd = d.sets[k];
        const int si = static_cast<int>(k);
        for (int32_t b = 0; b < sd.members; ++b)
            for (int32_t p = 0; p + 1 < periods; ++p) {
                // These rows are stored facility by facility, unlike the records, which are stored
                // period by period.
                int32_t* row = &sd.monoRows[static_cast<size_t>(b * (periods - 1) + p)];
                KofNBlockRecord& now = sd.at(b, p);
                KofNBlockRecord& next = sd.at(b, p + 1);
                const bool closer = sd.IsCloser(now.block);
                // A closer is open in p+1 only if open in p; an opener stays open once opened.
                KofNBlockRecord& plus = closer ? next : now;
                // Both cases give the row plus - minus <= 0, and only the roles of the two periods
                // swap. For an opener with the values 0, 1, 0 the second pair gives 1 - 0 <= 0,
                // which fails, so the plan is ruled out.
                KofNBlockRecord& minus = closer ? now : next;
                LPSolverSetCoefficient(row, &plus.y, 1.0);
                LPSolverSetCoefficient(row, &minus.y, -1.0);
                LPSolverSetRowSense(row, 'L');
                LPSolverSetRowRhs(row, 0.0);
                LogPrintf("GenerateLPKofNVarsCons: on constraint c%d, x%d(y%d,%d,%d) < x%d(y%d,%d,%d)\n", *row + 1, plus.y + 1,
                          si, b, closer ? p + 1 : p, minus.y + 1, si, b, closer ? p : p + 1);
            }
    }
}

// ---- The default CAM set -----------------------------------------------------------------------------

void CreateDefaultCamSet(Root* root) {
    // The blocks are collected before any set is touched, so a model without rationalized blocks
    // is left unchanged.
    if (!root || !root->topGraph) return;
    for (Set* set = root->setFirst; set; set = NextSet(set))
        if (set->kind == StructuralSet && set->camFirst) return;
    std::vector<Block*> blocks;
    bool anyRationalized = false;
    const std::string none = NotInASetText();
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (n->base.base.base.classId != ClassBlock) continue;
        auto* b = reinterpret_cast<Block*>(n);
        if (!b->rationalize) continue;
        anyRationalized = true;
        // A block that names another CAM set is not taken over, though it still counts as
        // rationalized. Null, empty and the "not in a set" text all mean no set.
        if (!b->camSet || !b->camSet[0] || none == b->camSet) blocks.push_back(b);
    }
    if (!anyRationalized) return;
    Set* set = FindSetByName(root, "Default", AnySetKind);
    // A "Default" of another kind is the user's: no default set then.
    if (set && set->kind != StructuralSet) return;
    if (!set) set = CreateSet(root, "Default", StructuralSet, 0);
    if (!set) return;
    // This also replaces the target of a "Default" set that already existed.
    set->target = root->solve.target;
    for (Block* b : blocks) {
        AddToSet(set, &b->base.base.base.base);
        // Adding the block to the set is not enough: the generation finds a set's facilities by
        // comparing this name with the set's, not by its member list.
        LSSetString(&b->camSet, set->name);
    }
    // This happens when each rationalized block already names a set and "Default" has no members
    // of its own. The set is gone after the deletion, so nothing below may use it.
    if (IsSetEmpty(root, set)) {
        DeleteSet(root, set);
        return;
    }
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        auto* cam = CreateObjectAs<CAMdata>(ClassCAMdata);
        if (!cam) break;
        // The name links the record to its period, as CamRecordsByPeriod matches by name. The
        // limits are copied as they stand and clamped to the member count at generation.
        LSSetString(&cam->name, p->name);
        cam->maxOpenings = p->targetOpen;
        cam->maxClosings = p->targetClose;
        PushBackLink(reinterpret_cast<LoadSave**>(&set->camFirst), reinterpret_cast<LoadSave**>(&set->camLast),
                     reinterpret_cast<LoadSave*>(cam));
    }
    LogPrintf("CreateDefaultCamSet: the structural set \"Default\" holds the rationalized blocks.");
}
