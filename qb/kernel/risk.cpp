// Risk strategies and risk adjusted costs: strategy look-up, the risk rule, the recompute over a
// node's or an arc's buckets.
#include "kernel/risk.h"

#include <cstddef>
#include <cstring>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/ls.h"
#include "kernel/walkers.h"
#include "kernel/checks.h"

// Prices the buckets of nodes and arcs by risk strategy: a strategy found by name in the current
// model's list turns a bucket's cost into its risk cost. Bucket types differ in layout, so a class
// id first selects a triple of byte offsets, and one shared routine then reads and writes the
// bucket through them. Single-object updates drop hand-typed marks under a real strategy, while
// the model-wide pass keeps them and also brings the strategy names held by objects in line with
// renamed or deleted strategies. The strategy list belongs to the model root, so lookups find
// nothing without a current model.
const char* const NoRiskStrategyName = "No Risk";

// Returns the first match in list order, or null for a null name or no model. Names that agree in
// their first MaxStringLength characters count as equal.
RiskStrategy* FindRiskStrategy(const char* name) {
    Root* root = CurrentModelRoot();
    if (!name || !root) return nullptr;
    for (RiskStrategy* s = root->riskFirst; s; s = reinterpret_cast<RiskStrategy*>(s->base.next))
        if (s->name && std::strncmp(s->name, name, static_cast<size_t>(MaxStringLength)) == 0) return s;
    return nullptr;
}

RiskStrategy* ResolveNodeRiskStrategy(const Node* node) { return node ? FindRiskStrategy(node->riskStrategy) : nullptr; }
RiskStrategy* ResolveArcRiskStrategy(const Arc* arc) { return arc ? FindRiskStrategy(arc->riskStrategy) : nullptr; }

bool IsNoRiskStrategy(const char* name) { return name && std::strcmp(name, NoRiskStrategyName) == 0; }

// With multiple 1.5 and addition 5, a value of 100 gives 155. The strategy is looked up before the
// "No Risk" test, so even "No Risk" yields -1 when the model lacks it. The fallback is returned
// only for "No Risk" with a flag of exactly 1.
double ApplyRiskStrategy(const char* name, double value, double fallback, int32_t flag) {
    const RiskStrategy* s = FindRiskStrategy(name);
    if (!s) {
        LogPrintf("Invalid risk Strategy encountered %s", name ? name : "");
        return -1.0;
    }
    if (IsNoRiskStrategy(name) && flag == 1) return fallback;
    return value * s->riskMultiple + s->riskAddition;
}

// Does the name lookup once so that many buckets can be priced from it. The multiple and addition
// are copies: a later edit of the strategy is not seen, so build a new object after one.
ResolvedRisk::ResolvedRisk(const char* name)
    : name_(name), strategy_(FindRiskStrategy(name)), noRisk_(IsNoRiskStrategy(name)) {
    if (strategy_ != nullptr) {
        multiple_ = strategy_->riskMultiple;
        addition_ = strategy_->riskAddition;
    }
}

namespace {

// offsetof is well defined here because the bucket records are standard-layout. A type used with
// this macro must have fields of these three names.
#define RISK_FIELDS(T) RiskFieldOffsets{offsetof(T, cost), offsetof(T, riskCost), offsetof(T, riskCostChanged)}
const RiskFieldOffsets kSupply = RISK_FIELDS(SupplyBkt);
const RiskFieldOffsets kMachine = RISK_FIELDS(MachineBkt);
const RiskFieldOffsets kDemand = RISK_FIELDS(DemandBkt);
const RiskFieldOffsets kController = RISK_FIELDS(ControllerBkt);
const RiskFieldOffsets kArc = RISK_FIELDS(ArcBkt);
const RiskFieldOffsets kStorage = RISK_FIELDS(StorageBkt);
const RiskFieldOffsets kStorageCover = RISK_FIELDS(StorageCoverBkt);
const RiskFieldOffsets kStorageCoverLocal = RISK_FIELDS(StorageCoverLocalBkt);
const RiskFieldOffsets kMonitor = RISK_FIELDS(MonitorBkt);
#undef RISK_FIELDS
// The two sides of a StockBkt (risk adjusted costs without field rows).
const RiskFieldOffsets kStockSupply{offsetof(StockBkt, supCost), offsetof(StockBkt, supRiskCost),
                                    offsetof(StockBkt, supRiskCostChanged)};
const RiskFieldOffsets kStockDemand{offsetof(StockBkt, demCost), offsetof(StockBkt, demRiskCost),
                                    offsetof(StockBkt, demRiskCostChanged)};

// The offset must come from the record's own bucket type; nothing here checks it, and a wrong
// pairing would read or overwrite another field.
double& DoubleAt(void* record, uint32_t position) {
    return *reinterpret_cast<double*>(static_cast<char*>(record) + position);
}
int32_t& IntAt(void* record, uint32_t position) {
    return *reinterpret_cast<int32_t*>(static_cast<char*>(record) + position);
}

// The bucket record the node class computes risk adjusted costs in, by exact class id.
const RiskFieldOffsets* RiskFieldsOfNodeClass(int32_t classId) {
    switch (classId) {
    case ClassDemand: return &kDemand;
    case ClassMonitor: return &kMonitor;
    case ClassMachine:
    case ClassCrew:
    case ClassTool:
    case ClassMachineDelta: return &kMachine;  // MachineDeltaBkt begins with a MachineBkt
    case ClassController:
    case ClassControllerSingle: return &kController;
    case ClassSupply: return &kSupply;
    case ClassStorage:
    case ClassStorageDemand: return &kStorage;  // StorageDemandBkt begins with a StorageBkt
    case ClassStorageCover: return &kStorageCover;
    case ClassStorageCoverLocal: return &kStorageCoverLocal;
    // ClassStock also ends here: its buckets hold a supply and a demand cost, which one triple
    // cannot describe.
    default: return nullptr;
    }
}

// Zero without a model, which makes the bucket walks stop at once and the period index checks
// fail.
uint32_t PeriodCount() {
    const Root* root = CurrentModelRoot();
    return root ? root->periodCount : 0;
}

// The risk rule over one owner's buckets (one per period). A change of an object's own strategy
// clears the hand-typed flags under a real strategy; the model-wide recompute keeps them.
void RecomputeBucket(Bucket* b, const RiskFieldOffsets& f, const ResolvedRisk& rule, bool clear) {
    // Must come before the pricing, which reads this flag: once cleared, the old risk cost no
    // longer counts as hand-typed.
    if (clear) IntAt(b, f.flag) = 0;
    // The present risk cost goes in as the fallback, so a hand-typed figure can survive the
    // recompute.
    DoubleAt(b, f.riskCost) = rule.Apply(DoubleAt(b, f.cost), DoubleAt(b, f.riskCost), IntAt(b, f.flag));
}

void RecomputeBuckets(Bucket* first, const RiskFieldOffsets& f, const char* strategy, bool clearHandTyped = true) {
    // Under "No Risk" the flags stay even when clearing was asked for, since that is where
    // hand-typed costs apply.
    const bool clear = clearHandTyped && !IsNoRiskStrategy(strategy);
    const ResolvedRisk rule(strategy);
    uint32_t n = PeriodCount();
    // Ends at the shorter of the list and the period count: with 12 periods and 15 buckets, the
    // last 3 are left untouched.
    for (Bucket* b = first; b && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n)
        RecomputeBucket(b, f, rule, clear);
}

}  // namespace

// Keyed by the bucket's class id, not the node's, and so also covers arc buckets. Null means the
// class has no single cost triple, as for stock buckets.
const RiskFieldOffsets* RiskFieldsOfBucketClass(int32_t bucketClassId) {
    switch (bucketClassId) {
    case ClassSupplyBkt: return &kSupply;
    case ClassMachineBkt:
    case ClassCrewBkt:
    case ClassToolBkt:
    case ClassMachineDeltaBkt: return &kMachine;
    case ClassDemandBkt: return &kDemand;
    case ClassControllerBkt: return &kController;
    case ClassArcBkt: return &kArc;
    case ClassStorageBkt:
    case ClassStorageDemandBkt: return &kStorage;
    case ClassStorageCoverBkt: return &kStorageCover;
    case ClassStorageCoverLocalBkt: return &kStorageCoverLocal;
    case ClassMonitorBkt: return &kMonitor;
    default: return nullptr;
    }
}

// Stock is named separately because it carries risk costs yet has no offset triple; true therefore
// does not promise that a triple exists.
bool NodeClassCarriesRiskCosts(int32_t classId) {
    return classId == ClassStock || RiskFieldsOfNodeClass(classId) != nullptr;
}

// Uses the node's own strategy name as it stands, without following renames. Stock nodes are left
// unchanged.
void UpdateRiskAdjustedCosts(Node* node) {
    if (!node) return;
    const RiskFieldOffsets* f = RiskFieldsOfNodeClass(node->base.base.base.classId);
    if (!f) return;
    RecomputeBuckets(node->firstBucket, *f, node->riskStrategy);
}

// The index is only checked against the period count, not used to find the bucket, so the caller
// must pass the bucket that belongs to that period.
void UpdateRiskAdjustedCostOfBucket(Node* node, Bucket* bucket, uint32_t periodIndex) {
    if (!node || !bucket || periodIndex >= PeriodCount()) return;
    const RiskFieldOffsets* f = RiskFieldsOfNodeClass(node->base.base.base.classId);
    if (f) RecomputeBucket(bucket, *f, ResolvedRisk(node->riskStrategy), !IsNoRiskStrategy(node->riskStrategy));
}

// For callers pricing many buckets: the rule is resolved once outside the loop. It must have been
// built from this node's strategy, because the node's own name is not consulted.
void UpdateRiskAdjustedCostOfBucket(Node* node, Bucket* bucket, uint32_t periodIndex, const ResolvedRisk& rule) {
    if (!node || !bucket || periodIndex >= PeriodCount()) return;
    const RiskFieldOffsets* f = RiskFieldsOfNodeClass(node->base.base.base.classId);
    if (f) RecomputeBucket(bucket, *f, rule, !rule.NoRisk());
}

void UpdateArcRiskAdjustedCosts(Arc* arc, bool clearHandTyped) {
    if (!arc) return;
    RecomputeBuckets(arc->firstBucket, kArc, arc->riskStrategy, clearHandTyped);
}

namespace {

// Two null names are not the same name.
bool SameName(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}

RiskStrategy* NextStrategy(const RiskStrategy* s) { return reinterpret_cast<RiskStrategy*>(s->base.next); }

// The last strategy whose Name matches; null for a null name.
RiskStrategy* LastStrategyNamed(const Root* root, const char* name) {
    RiskStrategy* found = nullptr;
    if (name == nullptr) return nullptr;
    // Runs to the end without stopping, so among duplicates the last wins, whereas
    // FindRiskStrategy takes the first.
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = NextStrategy(s))
        if (SameName(s->name, name)) found = s;
    return found;
}

// The strategy an object naming the name uses: the last one whose kept former name (text3, the
// name the objects hold until the registry's changes are applied) is the name, else the last one
// of that name that keeps none. By the former names first: after renames that reuse a name
// (A to X, B to A, X to B) an object holding "A" follows the strategy that was A, and the users of
// a deleted strategy whose name another took have none.
RiskStrategy* StrategyOfObjectNaming(const Root* root, const char* name) {
    RiskStrategy* found = nullptr;
    if (name == nullptr) return nullptr;
    // In the renames above, one strategy ends as name "B" with former name "A", the other as name
    // "A" with former name "B". An object holding "A" matches the first and is priced by it.
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = NextStrategy(s))
        if (s->text3 != nullptr && SameName(s->text3, name)) found = s;
    if (found != nullptr) return found;
    // Strategies with a former name are skipped, so an object naming a deleted strategy does not
    // slip to one that has since taken that name.
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = NextStrategy(s))
        if (s->text3 == nullptr && SameName(s->name, name)) found = s;
    return found;
}

int RecomputeCallback(void* /*context*/, void* object) {
    RecomputeRiskAdjustedCosts(static_cast<LoadSave*>(object));
    return 0;
}

}  // namespace

// Resolves the object's strategy, corrects the name it holds, then reprices its buckets with
// hand-typed flags kept. Classes without risk costs are ignored.
void RecomputeRiskAdjustedCosts(LoadSave* object) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || object == nullptr) return;
    const bool isArc = object->classId == ClassArc;
    const RiskFieldOffsets* fields = isArc ? &kArc : RiskFieldsOfNodeClass(object->classId);
    const bool isStock = object->classId == ClassStock;
    if (fields == nullptr && !isStock) return;
    char** field = isArc ? &reinterpret_cast<Arc*>(object)->riskStrategy : &reinterpret_cast<Node*>(object)->riskStrategy;
    RiskStrategy* strategy = StrategyOfObjectNaming(root, *field);
    if (strategy != nullptr) {
        // The field cannot be null here, as a null name matches no strategy. Rewriting it makes
        // the result depend on the former names: after a swap of "A" and "B", a second pass with
        // those names still set would swap the object back.
        if (std::strcmp(*field, strategy->name) != 0) LSSetString(field, strategy->name);
    } else {
        strategy = LastStrategyNamed(root, NoRiskStrategyName);
        if (strategy == nullptr) return;  // every model is given "No Risk"; without it nothing is priced
        // A node is renamed to "No Risk", while an arc keeps the name it holds and is only priced
        // as "No Risk".
        if (!isArc) LSSetString(field, NoRiskStrategyName);
    }
    Bucket* first = isArc ? reinterpret_cast<Arc*>(object)->firstBucket : reinterpret_cast<Node*>(object)->firstBucket;
    if (isStock) {
        // Each side has its own cost, risk cost and flag, so a hand-typed supply figure does not
        // affect the demand side.
        RecomputeBuckets(first, kStockSupply, strategy->name, false);
        RecomputeBuckets(first, kStockDemand, strategy->name, false);
        return;
    }
    RecomputeBuckets(first, *fields, strategy->name, false);
}

void UpdateAllRiskAdjustedCosts() {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return;
    ForEachNodeAndArc(root->topGraph, RecomputeCallback, nullptr);
}

// True means the strategy was found, not that it was removed: "No Risk" stays in the list. Objects
// naming a deleted strategy are not touched here; the model-wide recompute deals with them.
bool DeleteRiskStrategy(const char* name) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || name == nullptr) return false;
    RiskStrategy* found = nullptr;
    for (RiskStrategy* s = root->riskFirst; s != nullptr && found == nullptr; s = NextStrategy(s))
        if (SameName(s->name, name)) found = s;
    if (found == nullptr) return false;
    if (std::strncmp(name, NoRiskStrategyName, std::strlen(NoRiskStrategyName)) == 0) return true;
    // Unlinked before it is destroyed, so the root's first and last pointers never refer to a
    // freed record.
    UnlinkLink(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast),
               &found->base.base);
    LSDeleteObj(LSTable(), found, nullptr);
    return true;
}

// Does nothing when keep is true; otherwise "No Risk" goes too, and the model-wide recompute
// prices nothing until it is added again.
void DeleteAllRiskStrategies(bool keep) {
    Root* root = CurrentModelRoot();
    if (keep || root == nullptr) return;
    // Unlinking advances the head, which is what ends the loop.
    while (root->riskFirst != nullptr) {
        LoadSave* first = &root->riskFirst->base.base;
        UnlinkLink(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast), first);
        LSDeleteObj(LSTable(), first, nullptr);
    }
}
