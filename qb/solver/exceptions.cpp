// The exception sets, the violation analysis and the irreducible infeasible subset, over the
// buckets' over/under and backorder fields and their LP index tables.
#include "solver/exceptions.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/log.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "console/messages.h"
#include "solver/lpnames.h"
#include "solver/lpsolver.h"
#include "solver/solveobjects.h"
#include "kernel/tagtable.h"

namespace {

// Collects buckets into named link sets that show where a solution misses its levels or why a
// problem has no solution. CollectExceptionSets and CollectBoundViolations fill a SolveCollections
// and walk the model; the callbacks dispatch through class methods to NodeCollectExceptions and
// NodeCollectInfeasible, so those two depend on InstallExceptionMethods having run.
// FindInfeasibleSubset instead asks the solver for conflicting rows and columns and maps them back
// to buckets through the LP index tables. Findings on an attach link's bucket are credited to the
// node's bucket at the same position, so the sets hold node and arc buckets.
std::string ExceptionTr(const char* text) { return QCoreApplication::translate("QObject", text).toStdString(); }

double Tolerance() { return SolverFeasibilityTolerance(); }

// A set of another kind under the result set's name keeps it: the result has no set of its own then,
// and the planner is told so rather than left with no result and no word.
void TellNameTaken(Root* root, const std::string& name) {
    if (IsSetNameTakenByOtherKind(root, name.c_str()))
        ShowMessageDialog(nullptr, kMessageWarning, SetNameTakenText(name.c_str()).c_str(), nullptr, nullptr, nullptr,
                          nullptr, kMessageDefaultOk, false);
}

// Null when a set of another kind has the name (told at once unless `quiet`).
Set* FindOrCreateEmpty(Root* root, const std::string& name, bool quiet = false) {
    // An existing link set is reused and emptied, so no member of an earlier solve survives.
    // Creation is tried only when none is found, and callers must be ready for a null result.
    Set* s = FindSetByName(root, name.c_str(), LinkSet);
    if (!s) s = CreateSet(root, name.c_str(), LinkSet, 0);
    if (s) ClearSet(root, s);
    else if (!quiet) TellNameTaken(root, name);
    return s;
}

bool IsOverUnderTag(uint32_t tag) {
    return tag == Tag_overunder || tag == Tag_storageoverunder || tag == Tag_supplyoverunder ||
           tag == Tag_demandoverunder;
}

double FieldValue(Bucket* b, const FieldDesc& d) {
    // A computed field is read through its getter, which returns a pointer to the value; without a
    // getter it counts as 0. Other fields are read in place at their offset as a double, so only
    // fields stored as double may be passed in.
    if (d.type == FieldType::FuncDouble) return d.getter ? *static_cast<const double*>(d.getter(b, nullptr)) : 0.0;
    return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(b) + d.position);
}

// The field rules on the bucket's own fields; the closed-block exemption applies when a block
// bucket is given under K-of-N and its "Open:" is No.
bool OwnFieldsShow(Bucket* b, Bucket* blockBucket, int mode, double tol) {
    Root* root = CurrentModelRoot();
    // A closed block is excused from modes 1 and 2 only; an over amount or a backorder still shows
    // in modes 0 and 3.
    const bool closed = blockBucket && root && root->solve.kOfNMode != 0 &&
                        reinterpret_cast<BlockBkt*>(blockBucket)->open == 0;
    const FieldTable& table = ClassFieldTable(b->base.base.base.classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& d = table.rows[i];
        const bool overUnder = IsOverUnderTag(d.tag);
        const bool backorder = d.tag == Tag_backorder;
        // Other fields are skipped before FieldValue, which would misread a field that is not a
        // double.
        if (!overUnder && !backorder) continue;
        const double v = FieldValue(b, d);
        // An over/under field is signed: with a tolerance of 1e-6, a value of -3 shows in modes 1
        // and 2 but not in 0, and 3 shows in 0 and 2. Mode 2 tests the size of either kind of
        // field, so a backorder counts there too.
        switch (mode) {
        case 0: if (overUnder && v > tol) return true; break;
        case 1: if (overUnder && v < -tol && !closed) return true; break;
        case 2: if (std::fabs(v) > tol && !closed) return true; break;
        case 3: if (backorder && v > tol) return true; break;
        default: break;
        }
    }
    return false;
}

Bucket* LinkBucketAt(AttachLink* l, int32_t position) { return OwnerBucketAt(&l->base.base, position); }

int CollectExceptionsCB(void* context, void* object) {
    auto* o = static_cast<LoadSave*>(object);
    // Classes without the method are passed over, so the walk can visit every kind of object.
    if (LSHasMethod(LSTable(), o->classId, SlotCollectExceptions))
        VirtCollectExceptions(o, static_cast<SolveCollections*>(context));
    return 0;
}

int CollectInfeasibleCB(void* context, void* object) {
    auto* o = static_cast<LoadSave*>(object);
    if (LSHasMethod(LSTable(), o->classId, SlotCollectInfeasible))
        VirtCollectInfeasible(o, static_cast<SolveCollections*>(context));
    return 0;
}

struct IISWalk {
    Root* root;
    Set* set;
    // Zero-based LP indices of the subset, sorted ascending before the walk because FindEntry
    // searches them by bisection.
    std::vector<int> rows;
    std::vector<int> cols;
    // Which entries of the lists a bucket holds.
    std::vector<bool> rowsFound;
    // Kept parallel to the lists and sized after the solver has filled them; what is still false
    // after the walk belongs to no bucket.
    std::vector<bool> colsFound;
};

// Marks the entry n of a sorted list as found; false when it is not in the list.
bool FindEntry(const std::vector<int>& list, std::vector<bool>& found, int32_t n) {
    // lower_bound gives the first entry not below n, which may be a larger one, hence the
    // comparison. In the list 2, 5, 9 a search for 6 lands on 9 and fails.
    const auto at = std::lower_bound(list.begin(), list.end(), n);
    if (at == list.end() || *at != n) return false;
    found[static_cast<size_t>(at - list.begin())] = true;
    return true;
}

// `linkNode` steps through the buckets of the node of an attach link whose bucket at `position` b
// is (null for a node's or arc's own bucket).
void AddIISBucket(IISWalk& w, Bucket* b, BucketCursor* linkNode, int32_t position) {
    const LPIndexTable& t = GetLPIndexTable(b->base.base.base.classId);
    for (uint32_t k = 0; k < t.count; ++k) {
        const LPIndexDesc& e = t.entries[k];
        const int32_t n = LPIndexAt(b, e);
        if (n < 0) continue;
        // Rows and columns are numbered separately, so the kind decides which list is searched;
        // row 4 and column 4 are unrelated.
        const bool row = e.kind == LPIndexRow && FindEntry(w.rows, w.rowsFound, n);
        const bool col = e.kind == LPIndexColumn && FindEntry(w.cols, w.colsFound, n);
        if (!row && !col) continue;
        // A node's or arc's bucket stands for itself. For a link's bucket the member becomes the
        // node's bucket at the same position, or null when the link has no node.
        Bucket* member = b;
        if (b->owner && ObjIsA(b->owner, ClassAttachLink)) {
            Node* node = reinterpret_cast<AttachLink*>(b->owner)->node;
            // The cursor serves only if it runs over this very node; otherwise the position is
            // worked out from the bucket itself.
            if (!node) member = nullptr;
            else if (linkNode && linkNode->owner() == &node->base.base.base) member = linkNode->at(position);
            else member = OwnerBucketAt(&node->base.base.base, BucketPosition(b));
        }
        // The log line below is written even without a member or a set, so the listing stays
        // complete.
        if (member && w.set) AddToSet(w.set, &member->base.base.base);
        // The name is made from b, not from the member, so the log names the link's own constraint
        // or variable.
        const char* name = MakeLpEntryName(b, &e);
        LogPrintf(row ? "Constraint: %s\n" : "Variable: %s\n", name ? name : "");
    }
}

int AddIISMembersCB(void* context, void* object) {
    auto* w = static_cast<IISWalk*>(context);
    auto* o = static_cast<LoadSave*>(object);
    ForEachBucketOf(o, [w](Bucket* b) { AddIISBucket(*w, b, nullptr, 0); });
    if (o->classId != ClassArc && IsNodeClass(o->classId))
        ForEachAttachLinkOf(reinterpret_cast<Node*>(o), [w](AttachLink* l) {
            // One cursor per link, moved forward together with position, so the node's buckets
            // need not be searched from the start for each of the link's buckets.
            BucketCursor node(l->node ? &l->node->base.base.base : nullptr);
            int32_t position = 0;
            ForEachBucketOf(&l->base.base, [&](Bucket* b) { AddIISBucket(*w, b, &node, position++); });
        });
    return 0;
}

}  // namespace

bool DeleteExceptionSets() {
    Root* root = CurrentModelRoot();
    if (!root) return false;
    // The names are translated at the time of the call, so sets made under another interface
    // language are not found. The last name is looked up as it stands.
    const std::string names[] = {ExceptionTr("-Infeasible"), ExceptionTr("-Over or Under"), ExceptionTr("-Over"), ExceptionTr("-Under"),
                                 ExceptionTr("-Backorder"), "Over Under"};
    bool deleted = false;
    for (const std::string& n : names)
        if (Set* s = FindSetByName(root, n.c_str(), LinkSet)) {
            DeleteSet(root, s);
            deleted = true;
        }
    return deleted;
}

int CollectExceptionSets() {
    Root* root = CurrentModelRoot();
    if (!root) return 0;
    // The same object goes through the whole walk, so a mode noted as unplaced at one node is
    // known at the next.
    SolveCollections c;
    // A name taken by another set is told only when the solve has something for that set.
    c.overOrUnder = FindOrCreateEmpty(root, ExceptionTr("-Over or Under"), true);
    c.over = FindOrCreateEmpty(root, ExceptionTr("-Over"), true);
    c.under = FindOrCreateEmpty(root, ExceptionTr("-Under"), true);
    c.backorder = FindOrCreateEmpty(root, ExceptionTr("-Backorder"), true);
    c.tolerance = Tolerance();
    ForEachNodeAndArc(root->topGraph, CollectExceptionsCB, &c);
    // In mode order, which differs from the order in which the sets are created above; unplaced is
    // indexed the same way.
    const char* const names[4] = {"-Over", "-Under", "-Over or Under", "-Backorder"};
    for (int mode = 0; mode < 4; ++mode)
        if (c.unplaced[mode]) TellNameTaken(root, ExceptionTr(names[mode]));
    int result = 0;
    // All four sets are created up front, so those that stayed empty are removed again. A null
    // entry is one whose set could not be made.
    for (Set* s : {c.overOrUnder, c.over, c.under, c.backorder}) {
        if (!s) continue;
        if (IsSetEmpty(root, s)) DeleteSet(root, s);
        else result = 1;
    }
    return result;
}

bool BucketHasException(Bucket* bucket, Bucket* blockBucket, int mode, const SolveCollections& c) {
    if (OwnFieldsShow(bucket, blockBucket, mode, c.tolerance)) return true;
    LoadSave* owner = bucket->owner;
    // Only nodes have attach links to look at, so for an arc's bucket the own fields settle the
    // answer.
    if (!owner || owner->classId == ClassArc || !IsNodeClass(owner->classId)) return false;
    const int32_t position = BucketPosition(bucket);
    bool found = false;
    ForEachAttachLinkOf(reinterpret_cast<Node*>(owner), [&](AttachLink* l) {
        // Once one link shows the exception, the remaining ones are passed over.
        if (found) return;
        // No block bucket is given for a link's bucket, so the closed-block exemption never
        // applies to it.
        if (Bucket* lb = LinkBucketAt(l, position)) found = OwnFieldsShow(lb, nullptr, mode, c.tolerance);
    });
    return found;
}

// Walks the object's buckets in step with those of its block and its attach links, which saves a
// search by position in each period. This relies on the lists running parallel, the first bucket
// of each standing for the same period.
int NodeCollectExceptions(LoadSave* object, SolveCollections* c) {
    Root* root = CurrentModelRoot();
    Block* block = nullptr;
    const bool node = object->classId != ClassArc && IsNodeClass(object->classId);
    // The block matters only under K-of-N; elsewhere blockBucket stays null and no exemption
    // applies.
    if (root && root->solve.kOfNMode != 0 && node) block = reinterpret_cast<Node*>(object)->containingBlock;
    Bucket* blockBucket = block ? FirstBucketOf(&block->base.base.base.base) : nullptr;
    // The attach links' buckets of the period in hand, stepped on with the node's.
    std::vector<Bucket*> links;
    if (node)
        ForEachAttachLinkOf(reinterpret_cast<Node*>(object),
                            [&](AttachLink* l) { links.push_back(FirstBucketOf(&l->base.base)); });
    for (Bucket* b = FirstBucketOf(object); b; b = NextBucket(b)) {
        // The order must match the mode numbers that OwnFieldsShow tests and that unplaced is
        // indexed by.
        Set* sets[4] = {c->over, c->under, c->overOrUnder, c->backorder};
        for (int mode = 0; mode < 4; ++mode) {
            // With no set to fill and the exception already noted, testing further buckets would
            // add nothing.
            if (!sets[mode] && c->unplaced[mode]) continue;
            bool shows;
            // The links were gathered from object, so they fit only its own buckets. For a bucket
            // with another owner, BucketHasException finds the links through that owner.
            if (b->owner != object) {
                shows = BucketHasException(b, blockBucket, mode, *c);
            } else {
                shows = OwnFieldsShow(b, blockBucket, mode, c->tolerance);
                for (size_t i = 0; i < links.size() && !shows && node; ++i)
                    shows = links[i] && OwnFieldsShow(links[i], nullptr, mode, c->tolerance);
            }
            // The node's bucket is added even when only a link's bucket showed the exception.
            if (shows && sets[mode]) AddToSet(sets[mode], &b->base.base.base);
            else if (shows) c->unplaced[mode] = true;
        }
        // Each companion steps on once per bucket of the object, whatever the tests found; a list
        // that runs out stays null and is ignored from then on.
        if (blockBucket) blockBucket = NextBucket(blockBucket);
        for (Bucket*& lb : links)
            if (lb) lb = NextBucket(lb);
    }
    return 0;
}

Set* PrepareInfeasibleSet() {
    Root* root = CurrentModelRoot();
    return root ? FindOrCreateEmpty(root, ExceptionTr("-Infeasible")) : nullptr;
}

// True at the first entry that breaks its row or bound by more than the tolerance.
bool BucketViolatesLP(Bucket* bucket, const SolveCollections& c) {
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    const double tol = c.tolerance;
    for (uint32_t k = 0; k < t.count; ++k) {
        const LPIndexDesc& e = t.entries[k];
        const int32_t n = LPIndexAt(bucket, e);
        if (n < 0) continue;
        const auto i = static_cast<size_t>(n);
        // The size checks skip an index beyond the fetched vectors, so such an entry counts as no
        // violation.
        if (e.kind == LPIndexRow && i < c.slack.size() && i < c.sense.size()) {
            const double s = c.slack[i];
            // The signs fit a slack of right-hand side minus activity: a 'G' row with right-hand
            // side 10 and activity 8 has slack 2 and is violated, while an 'L' row with activity
            // 12 has -2 and is too. An 'E' row may deviate in neither direction.
            if ((c.sense[i] == 'E' && std::fabs(s) > tol) || (c.sense[i] == 'G' && s > tol) ||
                (c.sense[i] == 'L' && s < -tol))
                return true;
        } else if (e.kind == LPIndexColumn && i < c.x.size() && i < c.lower.size() && i < c.upper.size()) {
            // The tolerance widens both bounds: with bounds 0 and 5 and a tolerance of 1e-6,
            // 5.0000005 passes and 5.1 does not.
            if (c.x[i] < c.lower[i] - tol || c.x[i] > c.upper[i] + tol) return true;
        }
    }
    return false;
}

int NodeCollectInfeasible(LoadSave* object, SolveCollections* c) {
    // Without a set there is nowhere to put a finding, so the tests are skipped altogether.
    if (!c->infeasible) return 0;
    for (Bucket* b = FirstBucketOf(object); b; b = NextBucket(b))
        if (BucketViolatesLP(b, *c)) AddToSet(c->infeasible, &b->base.base.base);
    if (object->classId == ClassArc || !IsNodeClass(object->classId)) return 0;
    ForEachAttachLinkOf(reinterpret_cast<Node*>(object), [&](AttachLink* l) {
        // A fresh cursor for each link, as each link's positions start again at 0.
        BucketCursor nodeBuckets(object);
        int32_t position = 0;
        for (Bucket* lb = FirstBucketOf(&l->base.base); lb; lb = NextBucket(lb), ++position) {
            if (!BucketViolatesLP(lb, *c)) continue;
            // A link may have more buckets than its node; a position without a node bucket adds
            // nothing.
            if (Bucket* nb = nodeBuckets.at(position)) AddToSet(c->infeasible, &nb->base.base.base);
        }
    });
    return 0;
}

void CollectBoundViolations() {
    Root* root = CurrentModelRoot();
    tav::lp::LpProblem* lp = GetLPProblem();
    if (!root || !lp) return;
    SolveCollections c;
    c.infeasible = PrepareInfeasibleSet();
    const int n = lp->numCols(), m = lp->numRows();
    // The vectors get their full size before the calls below, which write straight into their
    // storage.
    c.x.assign(static_cast<size_t>(n), 0.0);
    c.lower.assign(static_cast<size_t>(n), 0.0);
    c.upper.assign(static_cast<size_t>(n), 0.0);
    c.slack.assign(static_cast<size_t>(m), 0.0);
    c.sense.assign(static_cast<size_t>(m), 'L');
    if (n > 0) {
        lp->getLb(c.lower.data(), 0, n - 1);
        lp->getUb(c.upper.data(), 0, n - 1);
    }
    if (m > 0) lp->getSense(c.sense.data(), 0, m - 1);
    c.tolerance = Tolerance();
    // Both values and slacks are needed, so a failure of either call ends the analysis. A problem
    // without columns or rows skips that call and counts it as a success.
    const int rc = (n > 0 ? LPSolverGetX(GetLPSolver(), c.x.data(), 0, n - 1) : 0) |
                   (m > 0 ? LPSolverGetSlack(GetLPSolver(), c.slack.data(), 0, m - 1) : 0);
    if (rc != 0) {
        const QString text = QCoreApplication::translate(
            "QObject", "An Infeasible set was not generated for the model. Infeasibility might have been found during "
                       "LP presolve, therefore no set exists.");
        // With the solve messages off the reason is still logged: the set is missing either way.
        if (root->solve.solveMessageOn)
            ShowMessageDialogQString(nullptr, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, 0, false);
        else
            LogPrintf("%s", text.toUtf8().constData());
        return;
    }
    ForEachNodeAndArc(root->topGraph, CollectInfeasibleCB, &c);
}

bool FindInfeasibleSubset() {
    Root* root = CurrentModelRoot();
    tav::lp::LpProblem* lp = GetLPProblem();
    LogPrintf("Contents of Infeasible set by Variable and Constraint:\n");
    // Called ahead of the null checks, so it runs even when the function then returns false.
    SetLpSizeFromModel();
    if (!root || !lp) return false;
    IISWalk w{root, nullptr, {}, {}, {}, {}};
    // Done before the set is touched, so a failed computation leaves the members of an existing
    // set in place.
    if (lp->findInfeasibleSubset(&w.rows, &w.cols) != 0) return false;
    // FindEntry needs ascending lists. The found flags are sized only afterwards, so each flag
    // belongs to the final place of its entry.
    std::sort(w.rows.begin(), w.rows.end());
    std::sort(w.cols.begin(), w.cols.end());
    // Without a set of its own (the name taken by another set, which has been told) the subset is
    // still listed in the log.
    w.set = FindOrCreateEmpty(root, ExceptionTr("-Infeasible"));
    w.rowsFound.assign(w.rows.size(), false);
    w.colsFound.assign(w.cols.size(), false);
    ForEachNodeAndArc(root->topGraph, AddIISMembersCB, &w);
    // Entries that no bucket holds (the K-of-N facility rows and columns) are part of the cause too:
    // they are listed by number, as no object can be put in the set for them.
    for (size_t i = 0; i < w.rows.size(); ++i)
        if (!w.rowsFound[i]) LogPrintf("Constraint: c%d\n", w.rows[i] + 1);
    // The printed number is one higher than the zero-based index: column 7 appears as x8.
    for (size_t j = 0; j < w.cols.size(); ++j)
        if (!w.colsFound[j]) LogPrintf("Variable: x%d\n", w.cols[j] + 1);
    return true;
}

void InstallExceptionMethods() {
    // Both callbacks check for these methods, so a class without them, whether installed here or
    // otherwise provided, contributes no buckets to the sets.
    for (int32_t id : {ClassNode, ClassProcess, ClassBlender, ClassBlock, ClassArc}) {
        LSSetMethod(LSTable(), id, SlotCollectExceptions, reinterpret_cast<LSMethod>(&NodeCollectExceptions));
        LSSetMethod(LSTable(), id, SlotCollectInfeasible, reinterpret_cast<LSMethod>(&NodeCollectInfeasible));
    }
}
