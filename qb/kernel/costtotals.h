// The model's cost totals: the per-node-type cost fields of the root summed over every node's and
// arc's buckets (with plain or risk adjusted costs), and Real, Penalty and Total Cost made from them.
#pragma once

struct LoadSave;
struct Root;

// Sets the 26 per-type cost fields of the current root to 0 (not the penalties, not the two
// facility cost fields).
void ClearRootCostAccumulators();
// Real Cost, Penalty Cost and Total Cost of the current root from its per-type fields; the
// promotion terms count negatively.
void SumRootCostAccumulators();

// Class method 23: adds the object's plain costs over all its buckets to the root field of its
// type. Returns 0. Objects of classes without costs add nothing.
int AddObjCostTotals(LoadSave* object);
// The visitors of ComputeCostsByNodeType (walk callbacks, context unused; return 0): the same sums
// with the risk adjusted costs where the class has them, or with the plain costs.
int AddRiskAdjustedCostTotals(void* context, void* object);
int AddPlainCostTotals(void* context, void* object);

// Clears the accumulators, visits every node and arc of the current root with the risk adjusted or
// the plain visitor, then sums; returns the root (null without a model).
Root* ComputeCostsByNodeType(bool risk);

// The per-type fields and totals anew: the cost breakdown of the root's ReportBy choice (1: risk
// adjusted costs), which leaves the root's totals, then the open summary report.
void RecomputeModelCosts();
// The same, for a caller that walks every node and arc anyway: `walk` is called once with the
// visitor to apply to each of them in ComputeCostsByNodeType's order, or with null when the GUI's
// cost breakdown computes the totals itself (RecomputeModelCosts then runs after the walk).
void RecomputeModelCostsInWalk(void (*walk)(void* context, int (*addCosts)(void*, void*)), void* context);

// The GUI's cost windows, registered when it starts. recalcCostBreakdown computes the per-type costs
// (ComputeCostsByNodeType, which RecomputeModelCosts relies on) and refreshes the detailed report; updateSolveReportWindow refreshes a
// shown summary report.
struct CostTotalsServiceHooks {
    void (*recalcCostBreakdown)(bool risk) = nullptr;
    void (*updateSolveReportWindow)() = nullptr;
};
CostTotalsServiceHooks& CostTotalsHooks();
