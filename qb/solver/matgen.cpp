// The generation framework shared by every generator: column and row helpers over the LP builder,
// the held-fixed and risk-cost rules, unit factors, the arc coefficient walk, data corrections with
// the "-Corrected" set, the drop family (method 9) and the cost-and-bounds method of arcs.
#include "solver/matgen.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "solver/corrections.h"

int32_t* CurrentLPRow = nullptr;
double CurrentLPCoefficient = 0.0;
bool CorrectionsMade = false;
bool StorageCoverPresent = false;
bool RestrictedSolveActive = false;

namespace {

// An unchecked cast: the caller must already know the class of the object.
template <typename T>
T* As(void* p) {
    return static_cast<T*>(p);
}

// A missing context, or one without a root, falls back to the current model.
Root* RootOf(const GenContext* context) {
    return context && context->root ? context->root : CurrentModelRoot();
}

}  // namespace

// ---- Stand-in bounds.

namespace {
// Noted by the index field (deleting a column renumbers the ones after it while the matrix is
// built); settled to the column number once the matrix is loaded, as the model's records may be
// gone by the time a MIP point is read.
struct StandIn {
    // Non-null until the entry is settled. Up to then the field must stay at its address, since
    // SettleStandInBounds reads through it.
    int32_t* field;
    int32_t column;
    double bound;
};
std::vector<StandIn>& StandIns() {
    static std::vector<StandIn> noted;
    return noted;
}
}  // namespace

void NoteStandInBound(int32_t* column, double bound) { StandIns().push_back({column, -1, bound}); }

// Must run while the buckets still exist. Clearing the field marks the entry as settled, so a
// second call leaves its column number alone.
void SettleStandInBounds() {
    for (StandIn& s : StandIns()) {
        if (s.field) s.column = *s.field;
        s.field = nullptr;
    }
}

void ForgetStandInBounds() { StandIns().clear(); }

int32_t ColumnAtStandInBound(const std::vector<double>& x, double* bound) {
    for (const StandIn& s : StandIns()) {
        // Passes over entries not yet settled, those whose column was deleted (index below 0) and
        // those beyond the end of x.
        if (s.field || s.column < 0 || static_cast<size_t>(s.column) >= x.size()) continue;
        // The relative tolerance accepts a value the solver left just short of the bound: with a
        // bound of 1e7, everything from 9999990 up counts as reaching it.
        if (x[static_cast<size_t>(s.column)] >= s.bound * (1.0 - 1e-6)) {
            *bound = s.bound;
            return s.column;
        }
    }
    return -1;
}

// ---- Columns and rows.

void SetColumn(int32_t* column, double cost, double lower, double upper) {
    // The upper bound wins: lower 8 with upper 5 gives the bounds [5, 5].
    LPSetColumnCostAndBounds(column, cost, std::min(lower, upper), upper);
}

bool SetColumnIfPriced(int32_t* column, double cost, double lower, double upper) {
    if (cost >= LPInfinity) {
        LPDeleteColumn(column);
        return false;
    }
    SetColumn(column, cost, lower, upper);
    return true;
}

bool SetPenaltyColumn(int32_t* column, double penalty, double base) {
    // The difference needs its own test because a negative base can lift it over the limit:
    // penalty 9e19 with base -2e19 gives 1.1e20. In the usual case penalty 50 over base 30 gives a
    // column cost of 20.
    if (penalty >= LPInfinity || penalty - base >= LPInfinity) {
        LPDeleteColumn(column);
        return false;
    }
    SetColumn(column, penalty - base, 0.0, LPInfinity);
    return true;
}

void SetRow(int32_t* row, char sense, double rhs) {
    LPSetRowSense(row, sense);
    LPSetRowRhs(row, rhs);
}

void AddExistingColumn(int32_t* row, int32_t* column, double value) {
    // LPSetCoefficient would create a column for an index of -1, so without this test a column
    // left out on purpose would come back.
    if (*column >= 0) LPSetCoefficient(row, column, value);
}

// ---- Shared rules.

bool IsHeldFixed(const void* bucket, uint8_t fix) {
    if (fix == 1) return true;
    // The bucket must start with its Element part, as the flag word is read through that cast.
    // Outside a restricted solve the flag has no effect.
    return RestrictedSolveActive && !(static_cast<const Element*>(bucket)->flags & ObjFlagRestricted);
}

bool RiskCostModelOn(const GenContext* context) {
    Root* root = RootOf(context);
    return root && root->solve.riskCostModel;
}

void ExchangeRiskCost(const GenContext* context, double* cost, double* riskCost) {
    // Swaps the model's own values in place, so every call needs its counterpart before the
    // generator returns.
    if (RiskCostModelOn(context)) std::swap(*cost, *riskCost);
}

double UnitFactor(Commodity* commodity, const char* uom) {
    if (!commodity) return 1.0;
    double f = UOMManager::instance()->conversionFactor(commodity, uom ? uom : DefaultUomName);
    // A factor of 0 becomes 1, so callers may divide by the result, as ArcCostsAndBounds does with
    // the cost.
    return f == 0.0 ? 1.0 : f;
}

double NodeUnitFactor(Node* node) {
    AttachLink* link = FirstAttachLink(node);
    if (!link || !link->attach) return 1.0;
    return UnitFactor(link->attach->commodity, node->uom);
}

const char* CurrentDemandSeries(const GenContext* context) {
    const char* series = RootDemandSeries(RootOf(context));
    return series ? series : "";
}

// ---- Data corrections.

const char* CorrectedSetName() {
    // The static string keeps the returned pointer valid until the next call, which builds the
    // name again and so follows a change of language.
    static std::string name;
    name = QCoreApplication::translate("QObject", "-Corrected").toUtf8().toStdString();
    return name.c_str();
}

bool AddToCorrectedSet(LoadSave* object) {
    Root* root = CurrentModelRoot();
    if (!root || !object) return false;
    // A link's bucket stands as its node: the set's file records hold nodes and arcs only, so a
    // link bucket in it would be left out of a save.
    if (ObjDerivesFrom(object, ClassBucket)) {
        // The owner is an AttachLink only if its class says so; a bucket owned by a node or an arc
        // goes into the set as it is.
        LoadSave* owner = As<Bucket>(object)->owner;
        if (owner && ObjDerivesFrom(owner, ClassAttachLink)) {
            auto* link = reinterpret_cast<AttachLink*>(owner);
            if (link->node) object = &link->node->base.base.base;
        }
    }
    const char* name = CorrectedSetName();
    Set* set = FindSetByName(root, name, LinkSet);
    if (!set) set = CreateSet(root, name, LinkSet, 0);
    if (!set) return false;
    return AddToSet(set, object);
}

void CorrectValue(LoadSave* bucket, double* field, double newValue) {
    // Must come before the assignment below, because the old value is read from the field itself.
    RecordCorrection(bucket, *field, newValue, field);
    *field = newValue;
    AddToCorrectedSet(bucket);
    CorrectionsMade = true;
}

void CorrectInfiniteCost(LoadSave* bucket, double* cost) {
    if (*cost >= LPInfinity) CorrectValue(bucket, cost, 10000.0);
    else if (*cost <= -LPInfinity) CorrectValue(bucket, cost, -10000.0);
}

void CorrectMaxBelowMin(LoadSave* bucket, double* max, double min) {
    if (*max < min) CorrectValue(bucket, max, min);
}

void CorrectPenaltyNotAbove(LoadSave* bucket, double* penalty, double m) {
    // Written as a negation so that equality and a NaN penalty are corrected too. A penalty of 20
    // against m = 20 becomes 21.
    if (!(*penalty > m)) CorrectValue(bucket, penalty, m + 1.0);
}

// ---- Values the solver cannot take.

namespace {

struct OwnerSearch {
    const char* address;
    LoadSave* found;
};

// Tests whether the address lies within the bucket's bytes, from its start up to but not including
// start plus size. The size is taken as a magnitude because instanceSize may carry a sign.
bool BucketHolds(LoadSave* bucket, const char* address) {
    const LSClassDesc* desc = LSTable()[bucket->classId].desc;
    if (!desc) return false;
    const char* begin = reinterpret_cast<const char*>(bucket);
    return address >= begin && address < begin + std::abs(desc->instanceSize);
}

void SearchBucketList(LoadSave* owner, OwnerSearch& s) {
    for (LoadSave* b = GetFirstBucket(owner); b && !s.found; b = reinterpret_cast<LoadSave*>(reinterpret_cast<Link*>(b)->next))
        if (BucketHolds(b, s.address)) s.found = b;
}

int SearchObjectBuckets(void* context, void* object) {
    auto& s = *static_cast<OwnerSearch*>(context);
    auto* o = static_cast<LoadSave*>(object);
    // The callback returns 0 even after a hit, so the walk may go on; this test makes the
    // remaining calls cheap and keeps the first bucket found.
    if (s.found || !o) return 0;
    if (ObjIsA(o, ClassNode)) {
        // Index fields may also sit in the buckets of a node's attach links. Those are searched
        // first, and only for link classes that have a first-bucket method.
        for (AttachLink* l = FirstAttachLink(reinterpret_cast<Node*>(o)); l && !s.found; l = NextAttachLink(l))
            if (LSHasMethod(LSTable(), l->base.base.classId, SlotFirstBucket))
                SearchBucketList(&l->base.base, s);
    }
    SearchBucketList(o, s);
    return 0;
}

}  // namespace

// Finds the owner by address, since the LP builder knows only the index field and not the bucket
// around it. No model value is changed: the caller has to use the returned number.
double CorrectLPEntryValue(const int32_t* indexField, const char* label, double oldValue, double newValue) {
    Root* root = CurrentModelRoot();
    OwnerSearch s{reinterpret_cast<const char*>(indexField), nullptr};
    // Rare (only for values beyond what the solver takes), so a walk of the model is affordable.
    if (root && indexField) ForEachNodeAndArc(root->topGraph, SearchObjectBuckets, &s);
    if (s.found) {
        RecordCorrection(s.found, oldValue, newValue, nullptr, label);
        AddToCorrectedSet(s.found);
    } else {
        LogPrintf("Value %s of the LP had value changed from %g to %g.\n", label, oldValue, newValue);
    }
    CorrectionsMade = true;
    return newValue;
}

// ---- Arc walks: the kernel's walks through block borders, with the generators' callback type.

namespace {
struct WalkAdapter {
    WalkFn callback;
    void* context;
};
void CallAdapter(void* adapter, Arc* arc) {
    auto* a = static_cast<WalkAdapter*>(adapter);
    // The callback's return value is dropped here, so a callback cannot end the walk early.
    a->callback(a->context, arc);
}
}  // namespace

void ForEachArcIntoNode(Node* node, WalkFn callback, void* context) {
    WalkAdapter a{callback, context};
    ForEachInArcThroughBlocks(node, CallAdapter, &a);
}

void ForEachArcOutOfNode(Node* node, WalkFn callback, void* context) {
    WalkAdapter a{callback, context};
    ForEachOutArcThroughBlocks(node, CallAdapter, &a);
}

void ForEachArcOnAttachLink(AttachLink* link, WalkFn callback, void* context) {
    WalkAdapter a{callback, context};
    ForEachArcThroughAttachPoint(link, CallAdapter, &a);
}

int AddArcFlowToCurrentRow(void*, void* arcObject) {
    auto* arc = As<Arc>(arcObject);
    auto* bucket = reinterpret_cast<ArcBkt*>(arc->currentBucket);
    // An arc without a current bucket has no flow column in this period and adds nothing to the
    // row.
    if (!bucket || !CurrentLPRow) return 0;
    LPSetCoefficient(CurrentLPRow, &bucket->iFlowV, CurrentLPCoefficient);
    return 0;
}

void AddArcsIntoNodeToRow(Node* node, int32_t* row, double coefficient) {
    // Both globals keep their values after the walk, and the next AddArcs call overwrites them.
    CurrentLPRow = row;
    CurrentLPCoefficient = coefficient;
    ForEachArcIntoNode(node, AddArcFlowToCurrentRow, nullptr);
}

void AddArcsOutOfNodeToRow(Node* node, int32_t* row, double coefficient) {
    CurrentLPRow = row;
    CurrentLPCoefficient = coefficient;
    ForEachArcOutOfNode(node, AddArcFlowToCurrentRow, nullptr);
}

void AddArcsOnLinkToRow(AttachLink* link, int32_t* row, double coefficient) {
    CurrentLPRow = row;
    CurrentLPCoefficient = coefficient;
    ForEachArcOnAttachLink(link, AddArcFlowToCurrentRow, nullptr);
}

// The kernel's test stops its walk at the first arc.
bool AttachPointHasAnyArc(AttachLink* link) { return link && AttachPointHasArcs(link); }

Bucket* LinkCurrentBucketOf(AttachLink* link) {
    if (!link) return nullptr;
    switch (link->base.base.classId) {
    // Only these classes are laid out as LinkBuckets; casting another link would read a pointer
    // from unrelated memory.
    case ClassPALink: case ClassBlenderLink: case ClassCALink: case ClassSeparatorLink:
        return reinterpret_cast<LinkBuckets*>(link)->currentBucket;
    default:
        return nullptr;
    }
}

// ---- Method 9.

int BucketDropLPEntries(GenContext*, LoadSave* bucket) {
    if (!bucket) return 0;
    const LPIndexTable& table = GetLPIndexTable(bucket->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const LPIndexDesc& e = table.entries[i];
        // The table gives the byte offset of each index field in this class of bucket, so one loop
        // serves every class. A negative index means the entry was never created or is already
        // gone.
        auto* field = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(bucket) + e.member);
        if (*field < 0) continue;
        if (e.kind == LPIndexRow) LPDeleteRow(field);
        else LPDeleteColumn(field);
    }
    return 0;
}

int NodeDropLPEntries(GenContext* context, LoadSave* node) {
    Bucket* b = As<Node>(node)->currentBucket;
    return b ? BucketDropLPEntries(context, &b->base.base.base) : 0;
}

int ArcDropLPEntries(GenContext* context, LoadSave* arc) {
    Bucket* b = As<Arc>(arc)->currentBucket;
    return b ? BucketDropLPEntries(context, &b->base.base.base) : 0;
}

namespace {
void DropLinkBuckets(GenContext* context, Node* node, bool inputsOnly) {
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l)) {
        // With inputsOnly set, a link without an attach object is skipped too, as IsInputLink is
        // false for it.
        if (inputsOnly && !IsInputLink(l)) continue;
        if (Bucket* b = LinkCurrentBucketOf(l)) BucketDropLPEntries(context, &b->base.base.base);
    }
}
LoadSave* CurrentBucketObj(Node* node) {
    return node->currentBucket ? &node->currentBucket->base.base.base : nullptr;
}
}  // namespace

int ControllerDropLPEntries(GenContext* context, LoadSave* node) {
    DropLinkBuckets(context, As<Node>(node), false);
    return BucketDropLPEntries(context, CurrentBucketObj(As<Node>(node)));
}

// Covers the attach link buckets only; unlike the controller and blender versions it does not
// touch a bucket of the node itself.
int ProcessDropLPEntries(GenContext* context, LoadSave* node) {
    DropLinkBuckets(context, As<Node>(node), false);
    return 0;
}

int BlenderDropLPEntries(GenContext* context, LoadSave* node) {
    DropLinkBuckets(context, As<Node>(node), true);
    return BucketDropLPEntries(context, CurrentBucketObj(As<Node>(node)));
}

// ---- Method 6 of Arc.

int ArcCostsAndBounds(GenContext* context, LoadSave* arcObject) {
    auto* arc = As<Arc>(arcObject);
    auto* b = reinterpret_cast<ArcBkt*>(arc->currentBucket);
    if (!b) return 0;
    LoadSave* obj = &b->base.base.base.base;
    // The corrections run before the exchange, so each one is recorded against the field it
    // belongs to, whichever cost the model uses.
    CorrectInfiniteCost(obj, &b->cost);
    CorrectInfiniteCost(obj, &b->riskCost);
    CorrectMaxBelowMin(obj, &b->max, b->min);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    const double f = UnitFactor(arc->commodity, arc->uom);
    // Cost is per arc unit while the flow column counts base units, so cost is divided by the
    // factor and the bounds are multiplied by it. With a factor of 0.5, cost 10 becomes 20 and a
    // Max of 100 becomes 50.
    const double cost = b->cost / f;
    // Still possible after the correction above: a cost of 5e19 passes it, and a factor of 0.1
    // turns it into 5e20.
    if (cost >= LPInfinity) {
        LPDeleteColumn(&b->iFlowV);
    } else {
        double lo = 0.0, hi = LPInfinity;
        // A relaxed arc keeps the bounds 0 and infinity, even when it is held fixed.
        if (!b->relaxedConstraint) {
            if (IsHeldFixed(b, b->fix)) lo = hi = f * b->flow;
            // A Max of 1e20 or more is no bound, in any unit: scaled by a factor below 1 it would
            // turn into a finite one and an unbounded model into a huge optimum.
            else lo = f * b->min, hi = b->max >= LPInfinity ? LPInfinity : f * b->max;
        }
        // A Max below 1e20 can pass it when the factor is above 1, so the upper bound is capped
        // once more.
        SetColumn(&b->iFlowV, cost, lo, std::min(hi, LPInfinity));
    }
    // Undoes the exchange above on both paths; without it the bucket would keep its two costs
    // swapped, and the next generation would use the wrong one.
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    return 0;
}
