// Risk strategies and risk adjusted costs: strategy look-up, the risk rule, the recompute over a
// node's or an arc's buckets, and NegateValue.
#include "kernel/risk.h"

#include <cstddef>
#include <cstring>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

const char* const NoRiskStrategyName = "No Risk";

double NegateValue(double value) {
    if (value == 0.0) return value;
    if (value >= 1e20) return -1e20;
    if (value <= -1e20) return 1e20;
    return -value;
}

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

double ApplyRiskStrategy(const char* name, double value, double fallback, int32_t flag) {
    const RiskStrategy* s = FindRiskStrategy(name);
    if (!s) {
        LogPrintf("Invalid risk Strategy encountered %s", name ? name : "");
        return -1.0;
    }
    if (IsNoRiskStrategy(name) && flag == 1) return fallback;
    return value * s->riskMultiple + s->riskAddition;
}

namespace {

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
    default: return nullptr;
    }
}

uint32_t PeriodCount() {
    const Root* root = CurrentModelRoot();
    return root ? root->periodCount : 0;
}

void RecomputeBuckets(Bucket* first, const RiskFieldOffsets& f, const char* strategy) {
    const bool noRisk = IsNoRiskStrategy(strategy);
    uint32_t n = PeriodCount();
    for (Bucket* b = first; b && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n) {
        if (!noRisk) IntAt(b, f.flag) = 0;
        DoubleAt(b, f.riskCost) =
            ApplyRiskStrategy(strategy, DoubleAt(b, f.cost), DoubleAt(b, f.riskCost), IntAt(b, f.flag));
    }
}

}  // namespace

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

void UpdateRiskAdjustedCosts(Node* node) {
    if (!node) return;
    const RiskFieldOffsets* f = RiskFieldsOfNodeClass(node->base.base.base.classId);
    if (!f) return;
    RecomputeBuckets(node->firstBucket, *f, node->riskStrategy);
}

void UpdateArcRiskAdjustedCosts(Arc* arc) {
    if (!arc) return;
    RecomputeBuckets(arc->firstBucket, kArc, arc->riskStrategy);
}
