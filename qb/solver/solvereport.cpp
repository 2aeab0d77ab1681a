// The solve summary's model values: real cost, cost changes and the time stamp of the last solve.
#include "solver/solvereport.h"

#include <cmath>
#include <ctime>

#include "console/graphmode.h"
#include "kernel/ls.h"
#include "kernel/records.h"
#include "solver/solve.h"

namespace {

// Filled by ComputeSolveReportChanges and handed out by reference, so a caller of
// GetSolveReportChanges sees the figures change at the next computation.
SolveReportChanges g_changes;

// With 120 now and 100 before the change is 20; with 1e20 before it is 1e20, whatever the current
// cost.
double Change(double current, double last) {
    return std::fabs(current) > 5e19 || std::fabs(last) > 5e19 ? 1e20 : current - last;
}

}  // namespace

void NegateReportCosts(Root* root) {
    // 0 stays 0 rather than becoming -0.
    for (double* v : {&root->totalCost, &root->penaltyCost, &root->realCost})
        if (*v != 0.0) *v = -*v;
}

const SolveReportChanges& GetSolveReportChanges() { return g_changes; }

void ComputeSolveReportChanges(Root* root) {
    root->realCost = root->totalCost - root->penaltyCost;
    g_changes.totalCostChange = Change(root->totalCost, root->lastTotalCost);
    g_changes.realCostChange = Change(root->realCost, root->lastRealCost);
    g_changes.penaltyCostChange = Change(root->penaltyCost, root->lastPenaltyCost);
}

void TimeStampSolveReport(Root* root) {
    if (root == nullptr) return;
    const std::time_t now = std::time(nullptr);
    // The changes compare against the "Last" costs, so they must be computed before the end of
    // this function overwrites those; afterwards ordinary costs would show a change of 0.
    ComputeSolveReportChanges(root);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    LSSetString(&root->lastSolved, stamp);
    if (SolveHooks().fillSolveReportLabels) {
        // Profit reporting shows the costs negated.
        const bool profit = root->solve.reportBy == 2;
        if (profit) NegateReportCosts(root);
        SolveHooks().fillSolveReportLabels(root);
        // The second negation restores the model's own signs before the costs are kept as the
        // "Last" ones; g_changes is not negated at all.
        if (profit) NegateReportCosts(root);
    }
    SetDocumentModified(true);
    root->lastTotalCost = root->totalCost;
    root->lastRealCost = root->realCost;
    root->lastPenaltyCost = root->penaltyCost;
}
