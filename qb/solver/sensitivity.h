// The sensitivity report: the model solved, then one tab-separated line per LP column and/or row
// named after its bucket, with the values the user chose (values, costs, reduced costs, bounds,
// ranging, basis codes, slacks, duals, right-hand sides).
#pragma once

#include <cstdio>

struct Root;

// Ranging of the current problem after an optimal LP solve: the objective coefficients over which
// the basis stays optimal and the right-hand sides over which it stays feasible (+/-1e20 for no
// limit). The solver layer's return code (0 success); NoProblem without a current problem.
int LPSolverObjRanging(double* lower, double* upper, int begin, int end);
int LPSolverRhsRanging(double* lower, double* upper, int begin, int end);

// The report on `stream` for the words after the output name ("-varInfo"/"-consInfo" followed by
// field names, any case). A wrong word prints the full usage, no field at all the field lists, to
// the console output; then nothing is solved or written. Otherwise the model is solved (the LP
// is kept loaded for the report and reset afterwards) and the lines are written. False when no
// report was made (the usage printed, or no model or stream).
bool cvreport(Root* root, FILE* stream, int wordCount, char** words);
