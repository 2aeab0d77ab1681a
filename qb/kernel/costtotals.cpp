// Cost totals per node type: one table of what each class adds per bucket, used by class method 23
// (plain costs) and by the risk adjusted and plain visitors of the cost breakdown.
#include "kernel/costtotals.h"

#include <cstring>
#include <initializer_list>

#include "kernel/classids.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"

namespace {

// Prices the buckets of nodes and arcs and gathers the results in the current model root, one
// total per class. A walk hands each object to a visitor, AddCosts selects the quantity and unit
// cost by class id, and SumRootCostAccumulators folds the class totals into real, penalty and
// total cost. The class totals are only ever added to during a walk, so they must be cleared
// before it and summed after it. Whether risk adjusted or plain costs are used is fixed by the
// choice of visitor.
template <class B>
B* CostNextBucket(B* b) {
    return reinterpret_cast<B*>(reinterpret_cast<Bucket*>(b)->base.base.next);
}

// Sums term(bucket) over the owner's buckets from its first.
template <class B, class Term>
double SumBuckets(Bucket* first, Term term) {
    double sum = 0;
    // The caller picks B to match the owner's class, since the list itself carries no type. An
    // owner without buckets gives 0.
    for (B* b = reinterpret_cast<B*>(first); b != nullptr; b = CostNextBucket(b)) sum += term(*b);
    return sum;
}

// The first bucket always adds its change cost; a later one when its use is not 0 and differs
// from the bucket before it.
double MachineDeltaChangeCosts(Bucket* first) {
    double sum = 0;
    const MachineDeltaBkt* before = nullptr;
    for (auto* b = reinterpret_cast<MachineDeltaBkt*>(first); b != nullptr; b = CostNextBucket(b)) {
        const double used = b->base.used;
        // With changeCost 10 in each bucket and uses 5, 5, 0, 5, 7 the sum is 30: the first
        // bucket, the return from 0 to 5 and the step to 7 add 10 each, while the repeated 5 and
        // the drop to 0 add nothing.
        if (before == nullptr || (used != 0 && used != before->base.used)) sum += b->changeCost;
        // Moves on even past a bucket with use 0, so the comparison is with the directly preceding
        // period and not with the last one in use.
        before = b;
    }
    return sum;
}

// The comparison is exact and case sensitive; a node without a category does not count as demand.
bool IsDemandCategory(const Node* node) { return node->category != nullptr && std::strcmp(node->category, "Demand") == 0; }

// Adds one object's costs to the root field of its class; risk picks the risk adjusted costs.
void AddCosts(Root* root, LoadSave* object, bool risk) {
    if (root == nullptr || object == nullptr) return;
    // Arcs leave before the cast to Node below, because an arc keeps its first bucket in its own
    // record.
    if (object->classId == ClassArc) {
        root->arcCost += SumBuckets<ArcBkt>(reinterpret_cast<Arc*>(object)->firstBucket,
                                            [&](const ArcBkt& b) { return b.flow * (risk ? b.riskCost : b.cost); });
        return;
    }
    Node* node = reinterpret_cast<Node*>(object);
    Bucket* first = node->firstBucket;
    switch (object->classId) {
    case ClassSupply:
        // The storage part takes storageCost in both modes; risk changes only the price of the
        // use. With storage 4 at 0.5 and use 10 at cost 2 or riskCost 3, the bucket adds 22 plain
        // and 32 risk adjusted.
        root->supplyCost += SumBuckets<SupplyBkt>(first, [&](const SupplyBkt& b) {
            return b.storage * b.storageCost + b.used * (risk ? b.riskCost : b.cost);
        });
        break;
    case ClassDemand:
        root->demandCost += SumBuckets<DemandBkt>(first, [&](const DemandBkt& b) {
            return b.storage * b.storageCost + b.satisfied * (risk ? b.riskCost : b.cost);
        });
        break;
    case ClassPromotion:
        // Ignores risk and is added as a positive amount; the minus sign comes in
        // SumRootCostAccumulators.
        root->promotionCost += SumBuckets<PromotionBkt>(first, [](const PromotionBkt& b) { return b.salesPlanned * b.price; });
        break;
    case ClassMachine:
    case ClassCrew:
    case ClassTool: {
        const double sum =
            SumBuckets<MachineBkt>(first, [&](const MachineBkt& b) { return b.used * (risk ? b.riskCost : b.cost); });
        // The three classes share one bucket type and one formula but report separately, so only
        // the target field depends on the class.
        double& field = object->classId == ClassMachine ? root->machineCost
                        : object->classId == ClassCrew  ? root->crewCost
                                                        : root->toolCost;
        field += sum;
        break;
    }
    case ClassMachineDelta:
        // Its use is priced as a Machine's, as the solve prices it; the change costs carry no risk.
        root->machineDeltaCost += SumBuckets<MachineDeltaBkt>(first, [&](const MachineDeltaBkt& b) {
            return b.base.used * (risk ? b.base.riskCost : b.base.cost);
        }) + MachineDeltaChangeCosts(first);
        break;
    case ClassStock:
        // Both the demand and the supply cost switch with risk; the storage cost does not.
        root->stockCost += SumBuckets<StockBkt>(first, [&](const StockBkt& b) {
            return b.storage * b.storCost + b.demSatisfied * (risk ? b.demRiskCost : b.demCost) +
                   b.supUsed * (risk ? b.supRiskCost : b.supCost);
        });
        break;
    case ClassController:
    case ClassControllerSingle: {
        const double sum = SumBuckets<ControllerBkt>(
            first, [&](const ControllerBkt& b) { return b.aggregatedFlow * (risk ? b.riskCost : b.cost); });
        (object->classId == ClassController ? root->controllerCost : root->controllerSingleCost) += sum;
        break;
    }
    case ClassMonitor:
        root->monitorCost +=
            SumBuckets<MonitorBkt>(first, [&](const MonitorBkt& b) { return b.amount * (risk ? b.riskCost : b.cost); });
        break;
    case ClassStorage:
        root->storageCost +=
            SumBuckets<StorageBkt>(first, [&](const StorageBkt& b) { return b.storage * (risk ? b.riskCost : b.cost); });
        break;
    case ClassStorageDemand: {
        // The category decides which quantity the cost applies to, once for the whole node. With
        // satisfied 6, storage 20 and cost 2, a bucket adds 12 on a demand node and 40 on any
        // other.
        const bool demand = IsDemandCategory(node);
        root->storageDemandCost += SumBuckets<StorageDemandBkt>(first, [&](const StorageDemandBkt& b) {
            const double cost = risk ? b.base.riskCost : b.base.cost;
            return (demand ? b.satisfied : b.base.storage) * cost;
        });
        break;
    }
    case ClassStorageCover:
        root->storageCoverCost += SumBuckets<StorageCoverBkt>(
            first, [&](const StorageCoverBkt& b) { return b.storage * (risk ? b.riskCost : b.cost); });
        break;
    case ClassStorageCoverLocal:
        root->storageCoverLocalCost += SumBuckets<StorageCoverLocalBkt>(
            first, [&](const StorageCoverLocalBkt& b) { return b.storage * (risk ? b.riskCost : b.cost); });
        break;
    default:
        break;  // Working, Replicator, Process, Blender, Block, Delay, Limiter, Batch, Separator
    }
}

}  // namespace

void ClearRootCostAccumulators() {
    Root* r = CurrentModelRoot();
    if (r == nullptr) return;
    // A total that AddCosts adds to must be listed here, or each recomputation would pile onto the
    // last. The facility costs and the penalties are not in the list and keep their values for
    // SumRootCostAccumulators to read.
    for (double* f : {&r->arcCost, &r->batchCost, &r->blenderCost, &r->controllerCost, &r->controllerSingleCost,
                      &r->delayCost, &r->demandCost, &r->limiterCost, &r->machineCost, &r->machineDeltaCost,
                      &r->crewCost, &r->toolCost, &r->monitorCost, &r->processCost, &r->promotionCost,
                      &r->replicationCost, &r->separatorCost, &r->stockCost, &r->storageCost, &r->storageCoverCost,
                      &r->storageCoverLocalCost, &r->storageDemandCost, &r->supplyCost, &r->workingCost,
                      &r->blalinkCost, &r->sepalinkCost})
        *f = 0;
}

void SumRootCostAccumulators() {
    Root* r = CurrentModelRoot();
    if (r == nullptr) return;
    // The promotion total is revenue and is therefore subtracted: supplyCost 100 with
    // promotionCost 30 and the rest 0 gives a real cost of 70.
    r->realCost = r->batchCost + r->arcCost + r->blenderCost + r->controllerCost + r->controllerSingleCost +
                  r->crewCost + r->delayCost + r->demandCost + r->facilityCostFixed + r->facilityCostStartupShutdown +
                  r->limiterCost + r->machineCost + r->machineDeltaCost + r->monitorCost + r->processCost -
                  r->promotionCost + r->replicationCost + r->separatorCost + r->stockCost + r->storageCost +
                  r->storageCoverCost + r->storageCoverLocalCost + r->storageDemandCost + r->supplyCost +
                  r->toolCost + r->workingCost + r->blalinkCost + r->sepalinkCost;
    // Follows the same signs, with the promotion penalty subtracted.
    r->penaltyCost = r->batchPenalty + r->arcPenalty + r->blenderPenalty + r->controllerPenalty +
                     r->controllerSinglePenalty + r->crewPenalty + r->delayPenalty + r->demandPenalty +
                     r->limiterPenalty + r->machinePenalty + r->machineDeltaPenalty + r->monitorPenalty +
                     r->processPenalty - r->promotionPenalty + r->replicationPenalty + r->separatorPenalty +
                     r->stockPenalty + r->storagePenalty + r->storageCoverPenalty + r->storageCoverLocalPenalty +
                     r->storageDemandPenalty + r->supplyPenalty + r->toolPenalty + r->workingPenalty +
                     r->blalinkPenalty + r->sepalinkPenalty;
    // Needs both sums above to be finished first.
    r->totalCost = r->penaltyCost + r->realCost;
}

// Adds to the totals without clearing them, so visiting an object twice counts its costs twice. A
// missing root makes it do nothing.
int AddObjCostTotals(LoadSave* object) {
    AddCosts(CurrentModelRoot(), object, false);
    return 0;
}

int AddRiskAdjustedCostTotals(void* /*context*/, void* object) {
    AddCosts(CurrentModelRoot(), static_cast<LoadSave*>(object), true);
    return 0;
}

int AddPlainCostTotals(void* /*context*/, void* object) {
    AddCosts(CurrentModelRoot(), static_cast<LoadSave*>(object), false);
    return 0;
}

namespace {
// The visitors ignore their context argument, so the risk choice has to travel in the function
// pointer itself.
int (*CostTotalsVisitor(bool risk))(void*, void*) { return risk ? AddRiskAdjustedCostTotals : AddPlainCostTotals; }
}  // namespace

Root* ComputeCostsByNodeType(bool risk) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return nullptr;
    ClearRootCostAccumulators();
    // Without a top graph the class totals stay at 0, but the sums are still formed so that no old
    // total remains.
    if (root->topGraph != nullptr) ForEachNodeAndArc(root->topGraph, CostTotalsVisitor(risk), nullptr);
    SumRootCostAccumulators();
    return root;
}

void RecomputeModelCosts() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // The cost breakdown (the hook's starts with ComputeCostsByNodeType too) clears every total that
    // class method 23 adds and sums them anew with the costs the root reports by, so a walk of the
    // method before it would be overwritten whole: on a large model each walk fetches every bucket.
    const CostTotalsServiceHooks& hooks = CostTotalsHooks();
    if (hooks.recalcCostBreakdown)
        hooks.recalcCostBreakdown(root->solve.reportBy == 1);
    else
        ComputeCostsByNodeType(root->solve.reportBy == 1);
    // Comes last so that the window is updated after the new totals are in place.
    if (hooks.updateSolveReportWindow) hooks.updateSolveReportWindow();
}

// Lets a caller that already walks the model add up the costs in the same pass. The walk must hand
// each node and arc to addCosts exactly once, and must accept a null addCosts by doing just its
// own work.
void RecomputeModelCostsInWalk(void (*walk)(void* context, int (*addCosts)(void*, void*)), void* context) {
    Root* root = CurrentModelRoot();
    const CostTotalsServiceHooks& hooks = CostTotalsHooks();
    // With a breakdown hook the totals are the hook's task, so the walk runs without a visitor and
    // the full recomputation follows. Without a root the walk still runs, and RecomputeModelCosts
    // then returns at once.
    if (root == nullptr || hooks.recalcCostBreakdown) {
        walk(context, nullptr);
        RecomputeModelCosts();
        return;
    }
    // The same order as in ComputeCostsByNodeType: clear, walk, sum. Clearing after the walk would
    // throw away what it added.
    ClearRootCostAccumulators();
    walk(context, CostTotalsVisitor(root->solve.reportBy == 1));
    SumRootCostAccumulators();
    if (hooks.updateSolveReportWindow) hooks.updateSolveReportWindow();
}

// Returns a reference to the one shared instance, created at the first call, so a hook assigned
// through it is seen by every later recomputation.
CostTotalsServiceHooks& CostTotalsHooks() {
    static CostTotalsServiceHooks hooks;
    return hooks;
}
