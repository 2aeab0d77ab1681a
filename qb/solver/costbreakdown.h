// The engine half of the cost breakdown: the objective of the solved problem split by bucket class
// into real and penalty cost, and the per-type totals kept in the model root ("Total Cost",
// "Real Cost", "Penalty Cost" and one pair per type).
#pragma once

#include <cstdint>
#include <vector>

struct Bucket;
struct Root;

struct CostBreakdownRow {
    const char* typeName;   // the class name of the runtime class table
    int32_t classId;        // bucket class; 20 stands for the buckets of ControllerSingle nodes
    double realCost;
    double realPercent;
    double penaltyCost;
    double penaltyPercent;
};

// The rows in use (rebuilt by ComputeCostBreakdownRows).
const std::vector<CostBreakdownRow>& CostBreakdownRows();

// After a solution was copied back: the rows from the solution and the root's totals. The window
// (sorting and filling the view) is the GUI's.
void RefreshCostBreakdownFromSolution();
// The rows from the root's per-type fields (a model loaded after a solve shows them unsolved).
void RowsFromRootTotals(const Root* root);
// Penalty cost descending, equal penalties by type name (bytes).
void SortCostBreakdownRows();
// The rows from the loaded problem's values and objective.
void ComputeCostBreakdownRows();
// Adds one bucket's real and penalty cost to the accumulators (during ComputeCostBreakdownRows).
void AccumulateBucketCosts(Bucket* bucket);
// The root's per-type fields, "Real Cost", "Penalty Cost" and "Total Cost" from the rows.
void StoreCostTotalsInRoot();
// Whether objects of a node class show a revenue field ("Revenue"/"Dem. Revenue" not hidden);
// a class showing neither revenue nor cost answers true and sets the neither flag.
bool ClassShowsRevenue(int32_t classId);
bool ClassShowsNeitherCostNorRevenue();
