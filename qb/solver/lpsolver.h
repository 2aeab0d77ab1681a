// The model's LP solver object: the one environment and current problem of the solver layer, the
// arrays the problem is loaded from, the choice and run of the optimizer and the reading of results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "solver/lp/lplayer.h"

struct Root;

// The one solver object (see GetLPSolver). Everything else it works on is program-wide state of
// this module: the environment, the current problem, the active algorithm and the last results.
struct LPSolver {
    bool matrixLoaded;   // the generated matrix is the current problem (not the placeholder)
};

// The arrays a problem is loaded from, column-wise. Filled by the matrix builder (LoadLPMatrix)
// and by ResetLPSolver; owned by this record and kept between solves. Capacities are element
// counts of the allocated arrays.
struct LPProblemData {
    const char* problemName;   // always "Qorb"
    int32_t columnCount;
    int32_t rowCount;
    int32_t objSense;          // always 1, minimise
    double* obj;
    double* rhs;
    char* sense;
    int32_t* matbeg;
    int32_t* matcnt;
    int32_t* matind;
    double* matval;
    double* lb;
    double* ub;
    size_t columnCapacity;
    size_t rowCapacity;
    size_t nonzeroCapacity;
    char* ctype;
};

// Solver algorithm codes (the active algorithm and the model's initial algorithm).
enum SolverAlgorithm : uint32_t {
    AlgPrimal = 0,
    AlgDual = 1,
    AlgNetworkPrimal = 2,
    AlgNetworkDual = 3,
    AlgBarrier = 4,
    AlgMip = 5,
};

// The six algorithm names in table order ("primalSolve" ... "mipSolve").
extern const char* const SolverAlgorithmNames[6];

// --- The object and the environment -------------------------------------------------------------

// The solver object, created on first use together with the environment: the four message
// channels are routed to the Solver*Message handlers, the environment's defaults are restored and
// the iteration limit, basis interval, barrier display and singularity limit get the program's
// start values. The placeholder problem is loaded by the first ResetLPSolver.
LPSolver* GetLPSolver();

// The environment, null when none is open (before GetLPSolver, or after CloseLPSolverEnvironment).
tav::lp::LpEnv* GetLPEnvironment();
// The environment's feasibility tolerance (parameter 1016), 1e-6 without an environment: below it a
// quantity counts as negligible.
double SolverFeasibilityTolerance();
// The current problem, null when none exists.
tav::lp::LpProblem* GetLPProblem();
// The program's problem data record.
LPProblemData& GetLPProblemData();

// Frees the problem and closes the environment (program exit). Operations needing the
// environment then fail as without one, until GetLPSolver opens it again.
void CloseLPSolverEnvironment();

uint32_t GetActiveAlgorithm();
void SetActiveAlgorithm(uint32_t code);

// Looks the name up in SolverAlgorithmNames (exact, case included); on a match stores the code as
// the current model's initial solver algorithm and returns true; otherwise changes nothing.
bool SetSolverAlgorithmByName(const char* name);

// --- Problem loading ---------------------------------------------------------------------------

// Creates a problem named by data.problemName and loads the arrays into it. Null when no
// environment is open or the load is refused; the refusal is logged with its text.
tav::lp::LpProblem* LPSolverLoadProb(LPSolver* solver, const LPProblemData& data);

// Resizes the ten arrays for the given capacities (contents kept up to the old length) and sets
// the problem name and objective sense. When an array cannot be resized it keeps its old block, the
// capacities stay as they were, the failure is logged and the result is false.
bool ReallocLPSolverBuffers(LPSolver* solver, size_t rowCapacity, size_t columnCapacity,
                            size_t nonzeroCapacity);

// Visits the ten arrays in their fixed order (obj, lb, ub, matbeg, matcnt, matind, matval, rhs,
// sense, ctype). The allocator replaces *block for count elements of elementSize bytes and returns
// false when it could not (the block is then unchanged). The result is false when any call failed.
using LPBufferAllocator = bool (*)(void** block, size_t elementSize, size_t count);
bool ForEachLPBuffer(LPSolver* solver, LPBufferAllocator allocator, size_t rowCapacity,
                     size_t columnCapacity, size_t nonzeroCapacity);

// realloc with the size formed in size_t, refusing an overflowing product. On failure logs
// "LPSolver::BufRealloc() failed to realloc - not enough memory." and leaves *block as it was.
bool LPSolverBufRealloc(void** block, size_t elementSize, size_t count);

// Frees the arrays, clears the record and marks no matrix loaded.
void FreeLPSolverBuffers(LPSolver* solver);

// Replaces the problem by the one-variable placeholder (minimise x, x <= 10) with room for the
// given size (+128 rows, +512 columns, +1024 nonzeros; at least 10, 10, 100). -1 without an
// environment, 1 when the placeholder exists afterwards, 0 when it could not be made.
int ResetLPSolver(LPSolver* solver, int rows, int columns, int nonzeros);

// The generate step of the problem statistics: unless quiet, first generates the current model's
// problem when none is loaded (GenerateMatrix); then checks the loaded arrays (TavCheckCopyLP) and,
// unless quiet, prints the report. Always true.
bool ExecGenerate(LPSolver* solver, bool quiet);

// --- Running the optimizer ----------------------------------------------------------------------

// Runs the optimizer of the active algorithm and returns its result (0 success, else an error
// code of the layer); the active algorithm becomes the code that ran (6 and above run primal). For
// a MIP the current model root gives the MIP settings; its tolerance is put back to 0.1 when
// outside [0, 1].
int RunLPAlgorithm(LPSolver* solver);

int GetLastOptimizerResult();
int GetMipStatus();
int GetMipSubStatus();

// --- Reading results ----------------------------------------------------------------------------

// The solution of the last run; every output may be null. For a MIP the status pointer is needed,
// the status is logged, pi and dj are not filled. 0 or the first error.
int GetSolution(LPSolver* solver, int* status, double* objective, double* x, double* pi,
                double* slack, double* dj);
// GetSolution's status, objective and column values, into x holding the values of the read that
// set *mark (0: none): only the values a run moved since are copied when that can be told; *mark
// is set for the next read.
int GetSolutionSince(LPSolver* solver, int* status, double* objective, double* x, uint64_t* mark);
int LPSolverGetX(LPSolver* solver, double* x, int begin, int end);
int LPSolverGetSlack(LPSolver* solver, double* slack, int begin, int end);
// The basis; during a MIP both arrays are filled with zeros and the result is 0.
int LPSolverGetBase(LPSolver* solver, int* cstat, int* rstat);
// Reduced costs of all columns; -1 (dj untouched) unless the last solve was optimal or a user stop
// at a primal feasible point. Fixed basic columns with reduced cost 0 are made non-basic and the
// problem re-optimised once; columns whose new reduced cost is exactly 0 keep the old one.
int GetReducedCosts(LPSolver* solver, double* dj);

// The text of a status or error code. Points into a 512-byte buffer rewritten by every call.
const char* LPStatusText(LPSolver* solver, int code);

// The name of a progress callback location for the active algorithm ("Mip" during a MIP).
const char* LPSolverAlgorithmName(int whereFrom);

// --- Edits of the current problem (heuristics, scenarios) ---------------------------------------
// Each acts on the current problem and passes the layer's return code back unchanged.

// Lower and upper bound of one column; an upper bound at or above 1e20 is passed as exactly 1e20.
int LPChangeBounds(int column, double lower, double upper);
int LPGetLowerBounds(double* values, int first, int last);
int LPGetUpperBounds(double* values, int first, int last);
int LPGetColumnCount();
int LPGetRowCount();
int LPChangeRhs(int row, double value);
int LPGetRhs(double* values, int first, int last);
int LPChangeSense(int row, const char* sense);
int LPGetSenses(char* values, int first, int last);

// --- Message channels --------------------------------------------------------------------------
// Each writes its heading and the message as one log line (cut at 1024 bytes); the handle is not
// used. The error handler drops presolve's "infeasible or unbounded" error, the warning handler
// the bare "Slack removed by singularity." note.
void SolverErrorMessage(void* handle, const char* message);
void SolverResultMessage(void* handle, const char* message);
void SolverWarningMessage(void* handle, const char* message);
void SolverLogMessage(void* handle, const char* message);
