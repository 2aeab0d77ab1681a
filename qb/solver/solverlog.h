// Solver diagnostics: the trace file "qbSolve.log", the LP input checker with its problem
// statistics texts, and the reading of those statistics into the model root.
#pragma once

#include <cstdio>

#include "solver/lp/lplayer.h"

struct LPProblemData;
struct Root;

// Solver log. OpenSolverLog(true) closes an open log and opens "qbSolve.log" in the working
// directory afresh; OpenSolverLog(false) does nothing. ReopenSolverLog does the same
// unconditionally and returns the handle (null, with "Cannot open solver log." logged, on failure).
void OpenSolverLog(bool on);
FILE* ReopenSolverLog();
// Closing checks the writes: a failure is told on the console and in the log ("Cannot write solver
// log ...: reason") and gives false. WriteSolverLog appends to an open log and FlushSolverLog puts
// what was written into the file; on a failure both tell it the same way, close the log and give
// false.
bool CloseSolverLog();
bool WriteSolverLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool FlushSolverLog();
FILE* GetSolverLogFile();

// Checks the arrays about to be loaded and builds the statistics texts; every fault goes to the
// environment's error channel, progress to its results channel. Unless quiet the report text is
// written to the console output and the log. A null environment only prints a note.
void TavCheckCopyLP(tav::lp::LpEnv* env, const LPProblemData& data, bool quiet);

// The statistics texts of the last check ("Variables : ..." lines; "<numvariables> n ..." pairs).
const char* ProblemStatsReportText();
const char* ProblemStatsTagText();

// Reads the tag text into the root's problem statistics fields; missing words leave fields as they
// are.
void ParseProblemStats(Root* root);

// The checker's stages, exposed for tests; each 0 when no fault was found, 1 when one was.
int CheckProblemData(tav::lp::LpEnv* env, int numCols, int numRows, int objSense,
                     const double* obj, const double* rhs, const char* sense, const int* matbeg,
                     const int* matcnt, const int* matind, const double* matval,
                     const double* lb, const double* ub);
