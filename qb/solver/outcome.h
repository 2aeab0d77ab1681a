// Finishing a solve: storing a usable solution and reporting on it (exception sets, the offer of
// the "-Infeasible" set for an unscaled infeasibility), or only reporting on a failed solve.
#pragma once

struct Root;

// "Total Cost" := the last objective, the solution is collected, the outcome reported. False when
// the solution could not be read: nothing was copied and the model is as before.
bool CheckSolve(Root* root);
// The report of a solve that produced no solution.
void CheckFailedSolve();
// The report by the solve status; status is the solver's status just read.
void ReportSolveOutcome(int status);
// Builds "-Infeasible" by the subset finder or the violation analysis under a 3600 s time limit.
void GenerateInfeasibleSet(bool unscaled);
