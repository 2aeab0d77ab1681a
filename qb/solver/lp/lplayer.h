// Our solver layer: one environment (parameters, progress callback, message channels) and LP/MIP
// problems loaded from column-wise sparse arrays, solved by COIN-OR CLP (LP) and CBC (MIP).
//
// Nothing here exposes COIN-OR: the rest of the program includes only this header. The numbering of
// status codes, error codes, parameters, callback locations and info queries is the one the solve
// driver, the heuristics and the reports test (see the tables below); COIN's own codes never leak.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tav::lp {

// Bounds and right-hand sides at or beyond +/-1e20 are infinite; getters report exactly +/-1e20.
inline constexpr double kInfinity = 1e20;

// Optimizer methods; the numbers are the solver algorithm codes kept in the model.
enum class Method : int {
  Primal = 0,         // primal simplex
  Dual = 1,           // dual simplex (the default of a new model)
  NetworkPrimal = 2,  // no network optimizer here: runs the primal simplex
  NetworkDual = 3,    // no network optimizer here: runs the dual simplex
  Barrier = 4,        // interior point followed by crossover to a basis
  Mip = 5,            // branch and cut
};

// True for the methods whose infeasible/unbounded statuses are read the other way round.
bool isDualTypeMethod(Method m);

// Solution statuses returned by LpProblem::status().
//
// After a dual-type run (Dual, NetworkDual) a primal-infeasible LP reports Unbounded (2) and a
// primal-unbounded LP reports Infeasible (3): the statuses describe the problem the dual simplex
// worked on, and the solve driver reads them the other way round for those methods. After a
// primal-type or barrier run they have their plain meaning. primalOutcome() gives the plain reading.
namespace status {
inline constexpr int None = 0;                // nothing solved yet, or the callback stopped an LP run
inline constexpr int Optimal = 1;
inline constexpr int Unbounded = 2;
inline constexpr int Infeasible = 3;
inline constexpr int OptimalInfeasibleUnscaled = 5;  // optimal, with infeasibilities after unscaling
inline constexpr int NumericalBest = 6;       // stopped on numerical trouble, not proved optimal
inline constexpr int IterationLimit = 10;
inline constexpr int TimeLimit = 11;
inline constexpr int ObjectiveLimit = 12;
inline constexpr int MipOptimal = 101;
inline constexpr int MipOptimalTolerance = 102;
inline constexpr int MipInfeasible = 103;
inline constexpr int MipSolutionLimit = 104;
inline constexpr int MipNodeLimitFeasible = 105;
inline constexpr int MipNodeLimitInfeasible = 106;
inline constexpr int MipTimeLimitFeasible = 107;
inline constexpr int MipTimeLimitInfeasible = 108;
inline constexpr int MipFailFeasible = 109;
inline constexpr int MipFailInfeasible = 110;
inline constexpr int MipAbortFeasible = 113;    // stopped by the callback with an incumbent
inline constexpr int MipAbortInfeasible = 114;  // stopped by the callback without one
inline constexpr int MipUnbounded = 118;
inline constexpr int MipInfeasibleOrUnbounded = 119;
}  // namespace status

// Return codes of the operations: 0 is success. The first four carry the numbers the solve driver
// and the status texts know; the others are this layer's own.
namespace err {
inline constexpr int Ok = 0;
inline constexpr int NoMemory = 1001;
inline constexpr int NotForMip = 1017;             // an LP method on a problem with column types
inline constexpr int PresolveInfOrUnbd = 1101;     // reserved: a problem presolve finds infeasible
                                                   // or unbounded is solved again without it
inline constexpr int MipSubproblem = 3019;
inline constexpr int NoEnvironment = 9001;
inline constexpr int NoProblem = 9002;
inline constexpr int BadArgument = 9003;
inline constexpr int IndexRange = 9004;
inline constexpr int BadParamNumber = 9005;        // unknown number, or int/double mismatch
inline constexpr int ParamTooSmall = 9006;
inline constexpr int ParamTooBig = 9007;
inline constexpr int NoSolution = 9008;            // nothing solved since the last load/edit of type
inline constexpr int NotOptimal = 9009;            // ranging needs an optimal LP
inline constexpr int FileWrite = 9010;
inline constexpr int NotInfeasible = 9011;         // infeasibility set asked of a feasible LP
inline constexpr int TimeLimitReached = 9012;      // infeasibility set not finished within the limit
inline constexpr int SemiContinuousRefused = 9013; // semi-continuous column without a usable range
inline constexpr int UnknownColumnType = 9014;
inline constexpr int NotAvailable = 9015;          // a quality measure this layer does not compute
}  // namespace err

// Parameter numbers kept in the environment's registry (names of our own). Every number has a
// type, a default, a minimum and a maximum; a value outside [min, max] is refused and the old value
// kept. Values round-trip whether or not CLP/CBC has a matching setting. Acting on a run:
// TimeLimit (LP, MIP, infeasibility set), IterationLimit, RefactorInterval (an upper bound on
// CLP's own choice for the problem's size; 0 leaves CLP's choice), PresolveIndicator,
// OptimalityTolerance, FeasibilityTolerance, PerturbationIndicator, UpperObjectiveLimit (dual
// simplex, when finite; LowerObjectiveLimit is handed to CLP's primal simplex, which in practice
// runs on to the optimum), MarkowitzTolerance, ScalingIndicator, SimplexDisplay
// (message level of LP runs), BarrierIterationLimit, and for MIP runs MipAbsoluteGap,
// MipRelativeGap, IntegralityTolerance, MipDisplay, MipSolutionLimit, NodeLimit. The others are
// kept for the model and the dialogs only.
namespace param {
inline constexpr int BasisInterval = 1004;
inline constexpr int CrashIndicator = 1007;
inline constexpr int DualPricing = 1009;
inline constexpr int MarkowitzTolerance = 1013;
inline constexpr int OptimalityTolerance = 1014;
inline constexpr int PerturbationConstant = 1015;
inline constexpr int FeasibilityTolerance = 1016;
inline constexpr int SimplexDisplay = 1019;
inline constexpr int IterationLimit = 1020;
inline constexpr int NetworkExtraction = 1022;
inline constexpr int LowerObjectiveLimit = 1025;
inline constexpr int UpperObjectiveLimit = 1026;
inline constexpr int PerturbationIndicator = 1027;
inline constexpr int PrimalPricing = 1029;
inline constexpr int PresolveIndicator = 1030;  // 1: the first simplex run after a load presolves
inline constexpr int RefactorInterval = 1031;
inline constexpr int ScalingIndicator = 1034;
inline constexpr int SingularityLimit = 1037;
inline constexpr int TimeLimit = 1039;
inline constexpr int Threads = 1067;
inline constexpr int MemoryEmphasis = 1082;
inline constexpr int MipAbsoluteGap = 2008;
inline constexpr int MipRelativeGap = 2009;
inline constexpr int IntegralityTolerance = 2010;
inline constexpr int MipDisplay = 2012;
inline constexpr int MipSolutionLimit = 2015;
inline constexpr int NodeFileIndicator = 2016;
inline constexpr int NodeLimit = 2017;
inline constexpr int TreeMemoryLimit = 2027;
inline constexpr int VariableSelection = 2028;
inline constexpr int MipEmphasis = 2058;
inline constexpr int MipKappaStats = 2137;
inline constexpr int BarrierDisplay = 3010;
inline constexpr int BarrierIterationLimit = 3012;
}  // namespace param

enum class ParamType { None = 0, Int = 1, Double = 2 };

struct ParamInfo {
  int number = 0;
  ParamType type = ParamType::None;
  const char* name = "";
  double defaultValue = 0, minValue = 0, maxValue = 0;  // ints are held exactly in doubles
};

// Callback locations ("where from") and info query codes of the progress callback.
namespace where {
inline constexpr int Primal = 1;
inline constexpr int Dual = 2;
inline constexpr int Network = 3;          // never reported: no network optimizer here
inline constexpr int PrimalCrossover = 4;  // the simplex that follows the barrier
inline constexpr int DualCrossover = 5;     // never reported: the crossover is primal
inline constexpr int Barrier = 6;           // once per barrier iteration
inline constexpr int Presolve = 7;         // once, when the first simplex run after a load presolves
inline constexpr int Mip = 101;
}  // namespace where

namespace info {
inline constexpr int PrimalObjective = 1;
inline constexpr int DualObjective = 2;
inline constexpr int PrimalInfeasibility = 3;   // sum of primal infeasibilities
inline constexpr int DualInfeasibility = 4;     // sum of dual infeasibilities
inline constexpr int PrimalFeasible = 5;        // integer 0/1
inline constexpr int DualFeasible = 6;          // integer 0/1
inline constexpr int IterationCount = 7;        // integer
inline constexpr int PresolveRowsRemoved = 13;  // integer; 0 outside the Presolve report
inline constexpr int PresolveColsRemoved = 14;  // integer; 0 outside the Presolve report
inline constexpr int PresolveAggregated = 15;   // integer, always 0 (CLP does not aggregate)
inline constexpr int MipBestInteger = 101;      // objective of the incumbent (1e75 without one)
inline constexpr int MipBestBound = 102;
inline constexpr int MipNodeCount = 103;        // integer
}  // namespace info

// What the progress callback can ask about the run in progress. Each query returns 0 or
// err::BadArgument for a code that does not fit the location or the value type.
class ProgressQuery {
 public:
  virtual ~ProgressQuery() = default;
  virtual int queryDouble(int infoCode, double* value) const = 0;
  virtual int queryInt(int infoCode, int* value) const = 0;
};

// Progress callback: called from inside the optimizer at every iteration (simplex, barrier) or
// node (MIP; the node LPs report as Mip too), and once after a presolve (Presolve: the rows and
// columns it removed), in the calling thread. Return nonzero to stop the
// run: an LP run then ends with status None, a MIP with MipAbortFeasible/MipAbortInfeasible, and
// the point reached can still be read.
using ProgressFn = int (*)(const ProgressQuery& query, int whereFrom, void* user);

// Message channels: COIN's informational output goes to Results, its warnings to Warning, its
// errors to Error; this layer's own notes (refusals, method substitutions) go to Log.
enum class Channel : int { Results = 0, Warning = 1, Error = 2, Log = 3 };
using MessageFn = void (*)(void* user, const char* message);

class LpProblem;

// The environment: parameters, the progress callback and the message channels shared by every
// problem created in it. It must outlive its problems.
class LpEnv {
 public:
  LpEnv();
  ~LpEnv();
  LpEnv(const LpEnv&) = delete;
  LpEnv& operator=(const LpEnv&) = delete;

  // Parameters. Setters refuse (and keep the old value) with ParamTooSmall/ParamTooBig, and an
  // unknown number or a type mismatch with BadParamNumber.
  int setIntParam(int number, int value);
  int setDblParam(int number, double value);
  int getIntParam(int number, int* value) const;
  int getDblParam(int number, double* value) const;
  int infoIntParam(int number, int* def, int* minValue, int* maxValue) const;
  int infoDblParam(int number, double* def, double* minValue, double* maxValue) const;
  ParamType paramType(int number) const;
  void setDefaults();
  static const std::vector<ParamInfo>& paramTable();

  // Progress callback (null removes it).
  void setProgressCallback(ProgressFn fn, void* user);

  // Message channels. A channel may have several destinations; each message reaches all of them.
  void addMessageDest(Channel ch, MessageFn fn, void* user);
  void removeMessageDest(Channel ch, MessageFn fn, void* user);
  void message(Channel ch, const std::string& text);  // as if the solver had said it
  void flushChannels() {}                              // delivery is synchronous

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  std::unique_ptr<Impl> d_;
};

// One LP or MIP: minimise (or maximise) obj·x subject to rows of sense 'L' (<=), 'G' (>=), 'E' (=)
// or 'R' (ranged: between rhs and rhs + range), with column bounds. Rows and columns are numbered
// from 0; ranges [begin, end] below include both ends.
class LpProblem {
 public:
  LpProblem(LpEnv& env, std::string name);
  ~LpProblem();
  LpProblem(const LpProblem& other);  // a full copy: data, column types, basis, solution
  LpProblem& operator=(const LpProblem&) = delete;

  const std::string& name() const;

  // Column-wise load, replacing everything (column types are cleared: the problem is an LP).
  // matbeg[j], matcnt[j]: start and length of column j in matind/matval; rngval may be null.
  // Refused (BadArgument) and nothing loaded: a value that is not a number, an infinite cost or
  // coefficient, a lower bound at +1e20 or an upper bound at -1e20, and a right-hand side that is
  // infinite where it is a limit ('E', a '>=' row at +1e20, a '<=' row at -1e20): CLP cannot take
  // them. The edits below refuse the same values.
  int load(int numCols, int numRows, int objSense, const double* obj, const double* rhs,
           const char* sense, const int* matbeg, const int* matcnt, const int* matind,
           const double* matval, const double* lb, const double* ub, const double* rngval);

  // Column types 'C' continuous, 'I' integer, 'B' binary, 'S' semi-continuous (0 or [lb, ub]).
  // Any non-null array makes the problem a MIP, which LP methods then refuse (NotForMip); a null
  // array makes it an LP again.
  int copyColumnTypes(const char* ctype);
  bool isMip() const;
  int getColumnTypes(char* ctype, int begin, int end) const;

  int numCols() const;
  int numRows() const;
  int numNonzeros() const;
  int objSense() const;

  // Optimise. `ran` receives the method that actually ran (network methods run a simplex).
  // NoProblem before the first successful load; NotForMip for an LP method on a MIP.
  // The first simplex run after a load goes through CLP's presolve (results, basis and duals are
  // those of the loaded problem); later runs start from the basis they find. The
  // barrier crosses over to a basis only from a converged point; otherwise a primal simplex settles
  // the status. A MIP run first solves the relaxation: infeasible gives MipInfeasible, unbounded
  // MipUnbounded without integer columns and MipInfeasibleOrUnbounded with them.
  int optimize(Method m, Method* ran = nullptr);
  int status() const;        // status:: codes, see there for the dual-type rule
  int subStatus() const;     // MIP: the status of the relaxation when the search failed, else 0
  int primalOutcome() const; // status() with the dual-type reading undone (3 = infeasible)
  Method lastMethod() const;
  bool stoppedByCallback() const;

  // Solution type and feasibility flags of the last run: type 0 none, 1 basic, 2 non-basic, 3 MIP.
  int solutionInfo(int* type, int* primalFeasible, int* dualFeasible) const;

  // Results. Any output may be null. After a MIP run duals and reduced costs are unavailable.
  int solution(int* stat, double* objVal, double* x, double* pi, double* slack, double* dj) const;
  int getObjVal(double* v) const;
  int getX(double* x, int begin, int end) const;
  // All column values into x, which holds those of the read that set *mark (0: none): only the
  // values a run moved since are copied when the problem can tell which; *mark is set for the
  // next read. Nothing else may write to x between the reads.
  int getXSince(double* x, std::uint64_t* mark) const;
  int getSlack(double* slack, int begin, int end) const;  // rhs - row activity
  int getPi(double* pi, int begin, int end) const;
  int getDj(double* dj, int begin, int end) const;
  int getRowActivity(double* act, int begin, int end) const;

  // Quality measures of the last solution: 1 largest bound infeasibility (columns and rows),
  // 11 largest primal residual |activity - Ax|, 23 largest |x|, 27 largest |slack|; the scaled
  // forms 2, 12, 24, 28 give the same values (no scaled copy is kept). Condition numbers (52-57)
  // are NotAvailable.
  int getQuality(int code, double* value) const;

  // Basis: columns 0 at lower, 1 basic, 2 at upper, 3 free non-basic; rows 0 non-basic, 1 basic.
  // After a MIP run there is no basis (NotForMip). Either array may be null. Before any run the
  // basis is the slack basis; copyBase sets the starting basis of the next simplex run.
  int getBase(int* cstat, int* rstat) const;
  int copyBase(const int* cstat, const int* rstat);
  // The basic columns whose lower and upper bounds are equal, in index order (NotForMip after a
  // MIP run).
  int getBasicFixedColumns(std::vector<int>* cols) const;

  // Data queries.
  int getObj(double* obj, int begin, int end) const;
  int getLb(double* lb, int begin, int end) const;
  int getUb(double* ub, int begin, int end) const;
  int getRhs(double* rhs, int begin, int end) const;
  int getSense(char* sense, int begin, int end) const;
  int getRange(double* rng, int begin, int end) const;
  int getCoef(int row, int col, double* value) const;

  // Edits. lu[k] is 'L' (lower), 'U' (upper) or 'B' (both) for column idx[k].
  int changeBounds(int cnt, const int* idx, const char* lu, const double* bd);
  int changeRhs(int cnt, const int* idx, const double* values);
  int changeSense(int cnt, const int* idx, const char* senses);
  int changeObj(int cnt, const int* idx, const double* values);
  int changeCoef(int row, int col, double value);  // 0 removes the entry
  int changeObjSense(int objSense);

  // Row-wise add (rmatbeg/rmatind/rmatval hold nnz entries), column-wise add, deletion of
  // [begin, end]. Later rows/columns move down; column types and the basis follow.
  int addRows(int cnt, int nnz, const double* rhs, const char* sense, const int* rmatbeg,
              const int* rmatind, const double* rmatval);
  int addCols(int cnt, int nnz, const double* obj, const int* cmatbeg, const int* cmatind,
              const double* cmatval, const double* lb, const double* ub);
  int delRows(int begin, int end);
  int delCols(int begin, int end);

  // Ranging of an optimal LP: objective coefficients over which the basis stays optimal, and
  // right-hand sides over which it stays feasible; +/-1e20 for no limit.
  int objRanging(double* lower, double* upper, int begin, int end);
  int rhsRanging(double* lower, double* upper, int begin, int end);

  // Problem file output: format "LP" or "MPS"; null or empty picks it from the file name ending
  // (".lp" is LP, anything else MPS). Columns are named x1.., rows c1.. as in the solver log.
  // Integer and binary columns are marked; semi-continuous columns with a positive lower bound
  // and a finite upper bound as such (MPS "SC" bound, LP "Semi-Continuous" section); a
  // maximisation is written with its objective negated.
  int writeProblem(const std::string& path, const char* format = nullptr) const;

  // Infeasibility set by deletion filter over rows and column bounds: rows and columns whose
  // constraints together are infeasible while dropping any one of them makes the rest feasible.
  // Bounded by the TimeLimit parameter (TimeLimitReached when it runs out; nothing is returned).
  // Column types are ignored: the set is that of the LP relaxation.
  int findInfeasibleSubset(std::vector<int>* rows, std::vector<int>* cols);

  struct Impl;

 private:
  int loadChecked(int numCols, int numRows, int objSense, const double* obj, const double* rhs,
                  const char* sense, const int* matbeg, const int* matcnt, const int* matind,
                  const double* matval, const double* lb, const double* ub,
                  const double* rngval);

  LpEnv& env_;
  std::unique_ptr<Impl> d_;
};

}  // namespace tav::lp
