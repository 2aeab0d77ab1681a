// The model half of the solve summary: the real cost, the three changes since the "Last" costs, the
// "Last Solved" stamp of a completed solve. The summary window itself shows them (GUI).
#pragma once

struct Root;

// The change of each cost since its "Last" value; 1e20 when either value is beyond 5e19 in magnitude.
struct SolveReportChanges {
    double totalCostChange = 0;
    double realCostChange = 0;
    double penaltyCostChange = 0;
};
const SolveReportChanges& GetSolveReportChanges();

// "Real Cost" := "Total Cost" - "Penalty Cost" and the three changes; the "Last" costs stay.
void ComputeSolveReportChanges(Root* root);
// After a solution was copied into the model: the changes, "Last Solved" as the local time
// ("%Y/%m/%d %H:%M:%S"), the document marked modified, then the current costs become the "Last" ones.
void TimeStampSolveReport(Root* root);
// Total, penalty and real cost negated (0 stays 0): the costs as Profit reporting shows them.
void NegateReportCosts(Root* root);
