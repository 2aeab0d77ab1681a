// Internal records of the solver layer's problems on COIN-OR: the CLP model that holds the
// problem, our own row view (sense, rhs, range), column types and the outcome of the last run.
// Included only by the layer's own sources.
#pragma once

#include "solver/lp/lplayer_int.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CbcModel;
class ClpInterior;

namespace tav::lp {

double toCoin(double v);    // +/-1e20 and beyond become COIN's infinity
double fromCoin(double v);  // COIN's infinity becomes +/-1e20
void rowBounds(char sense, double rhs, double rng, double* lo, double* up);

// Sends COIN's printed messages to the environment's channels by severity.
class MessageRouter : public CoinMessageHandler {
 public:
  const LpEnv::Impl* env = nullptr;
  // While a barrier runs, its iteration messages also drive the progress callback; the handler's
  // level is then raised to see them and forwardLevel keeps the channels at the user's level.
  LpProblem::Impl* owner = nullptr;
  ClpInterior* barrier = nullptr;
  int forwardLevel = 1000;
  int print() override;
  CoinMessageHandler* clone() const override;
};

struct LpProblem::Impl {
  Impl(LpEnv::Impl* e, std::string n);
  Impl(const Impl& o);

  LpEnv::Impl* env;
  std::string name;
  std::unique_ptr<ClpSimplex> clp;
  MessageRouter router;
  std::vector<char> sense;
  std::vector<double> rhs, rng;
  std::vector<char> ctype;  // empty: every column continuous
  bool mip = false;         // column types copied in: LP methods refuse
  bool loaded = false;      // load() has succeeded at least once
  bool warm = false;        // an LP run since the last load: later runs start from its basis
  // The last run was a dual simplex that kept CLP's work areas, scaling and factorization: a
  // re-solve after bound and right-hand side edits (which CLP carries into the kept work areas)
  // starts from them instead of rebuilding. Every other edit or use of the model drops them.
  bool hot = false;
  bool basisCopied = false;  // a basis copied in since the last run: factorize it afresh

  // Outcome of the last run; cleared by every edit.
  bool solved = false;
  int stat = status::None;
  int sub = 0;
  Method method = Method::Dual;
  bool dualType = false;
  bool userStop = false;
  // The last run was a dual simplex that ended optimal, and the only edits since then narrowed
  // bounds around its point: that point is still optimal (see runLp).
  bool intact = false;
  // Independent parts of the problem: columns linked through the rows they share, with their rows.
  // A re-solve after edits confined to a few parts solves only those parts (see runParts); the
  // others keep their optimal point, which no pivot of the touched parts could move.
  struct Parts {
    bool valid = false;                  // computed for the matrix as it stands
    int count = 0;
    std::vector<int> ofCol, ofRow;       // part of each column and row
    std::vector<int> colStart, cols;     // columns of each part, in index order
    std::vector<int> rowStart, rows;     // rows of each part, in index order
    // Rows far denser than the rest (one supplier feeding many chains) are left out of the
    // union-find, so the chains they join stay parts of their own; their part is -1. Their entries
    // row by row, for the activity the parts outside the core give them.
    std::vector<int> hubRows;
    std::vector<int> hubStart, hubCol, hubOwner;  // hubOwner: the part of each entry's column
    std::vector<double> hubValue;
    std::vector<int> colHubStart, colHubEntry;  // each column's entries among them
    // With dense rows: each column's entries, in the order of `cols`, on its part's own rows (by
    // place in the part), and each part's entries on the dense rows (column by place in the part).
    std::vector<int> ownStart, ownLocal;
    std::vector<double> ownValue;
    std::vector<int> partDenseStart, partDenseCol, partDenseRow;
    std::vector<double> partDenseValue;
    std::vector<int> hubPartStart, hubParts;  // the parts with entries in each dense row
    std::vector<int> respRowStart, respRows;   // each part's dense rows, in the order met
    std::vector<size_t> respStart;             // each part's place in the unit responses
    std::vector<size_t> roomStart;             // and in the rooms kept beside them
  } parts;
  bool hubTouched = false;  // a dense row's bounds changed since the whole problem was optimal
  // Every part outside `dirty` sits at an optimal basis of its own data: the last full dual run
  // ended optimal, and since then only bounds, right-hand sides and costs changed, in the dirty
  // parts, or a part re-solve left a part not yet optimal there. Only then may a part re-solve run.
  bool settled = false;
  std::vector<char> dirtyMark;  // by part
  std::vector<int> dirty;       // parts touched since they were last optimal
  std::vector<int> partRow;     // work array of runParts
  // The problem's objective at the point kept in CLP's solution arrays is its objective value
  // (after an optimal dual run or a part re-solve, until a cost or basis edit).
  bool objectiveKnown = false;
  void unsettle();
  void computeParts();
  void touchColumn(int j);
  struct BoundEdit {
    int col;
    double lower, upper;  // its bounds before the edit
  };
  std::vector<BoundEdit> boundEdits;  // work array of changeBounds
  // The columns whose bounds are equal, in index order, kept up to date by changeBounds (the
  // heuristics read the fixed basic ones after every re-solve of a problem where few are fixed);
  // found afresh after a load or added or deleted columns.
  std::vector<int> fixedCols;
  bool fixedKnown = false;
  void noteFixed(int j);
  // The fixed columns that are basic (the heuristics read them after every re-solve), kept column
  // by column while statuses and bounds change that way (part and core re-solves, bound edits);
  // found afresh from fixedCols after a whole run or a basis copied in. The list may hold columns
  // no longer marked, and a column twice: a read drops those.
  std::vector<char> basicFixedMark;
  std::vector<int> basicFixedList;
  bool basicFixedKnown = false;
  void noteBasicFixed(int j);
  // The columns each recent run moved the point of, for reads that bring an earlier read up to
  // date (see LpProblem::getXSince): by run, its number (unique over all problems) and the columns
  // the part or core re-solves wrote back, or `all` for a whole run (and any change of the model's
  // shape). A run's entry is at its number modulo kPointRuns.
  struct PointMoves {
    std::uint64_t run = 0;
    bool all = true;
    std::vector<int> cols;
  };
  static constexpr std::uint64_t kPointRuns = 8;
  std::array<PointMoves, kPointRuns> pointMoves;
  std::uint64_t pointRun = 0;
  PointMoves& newPointRun();
  bool movesListedSince(std::uint64_t mark, std::uint64_t last) const;
  // The values of the dense rows' entries' columns, entry by entry, as of the end of run hubXRun:
  // the sums of the activity outside a core read them in entry order without a walk over the
  // whole point. Brought up to date from the runs' lists of moved columns (see refreshHubX).
  std::vector<double> hubX;
  std::uint64_t hubXRun = 0;
  void refreshHubX();
  const std::vector<int>& fixedColumns();
  void touchBounds(const BoundEdit& e);
  void touchRow(int i);
  double loadSubproblem(ClpSimplex& sub, const int* cols, int nc, const int* rows, int nr, const double* shift,
                        bool ease);
  std::vector<int> subEased;  // columns loadSubproblem gave a temporary bound (by place)
  const int* subCols = nullptr;  // the columns loadSubproblem loaded last
  void easeColumn(ClpSimplex& sub, int k, int j, double dualTol, bool unsure);
  void dualSubproblem(ClpSimplex& sub, int options);
  static bool onMadeUpBound(const ClpSimplex& sub);
  static bool madeUpOptimum(const ClpSimplex& model);
  static bool settleMadeUpOptimum(ClpSimplex& model);
  double storeSubproblem(const ClpSimplex& sub, const int* cols, int nc, const int* rows, int nr,
                         const double* shift);
  bool runParts();
  bool runCore();
  // A reduced cost (index j) or a row dual (index n + i) moved by delta.
  struct Move {
    int index;
    double delta;
  };
  bool partHolds(int p, const std::vector<double>& dPi, std::vector<Move>* moves, double* worst);
  // The parts marked for a core, the marked ones also listed (in the order marked): the walks over
  // them and their clearing cost what the core holds, not what the problem holds.
  struct PartMarks {
    std::vector<char> on;
    std::vector<int> list;
    void reset(int count) {
      for (const int p : list) on[p] = 0;
      list.clear();
      on.resize(static_cast<size_t>(count), 0);
    }
    void mark(int p) {
      if (on[p]) return;
      on[p] = 1;
      list.push_back(p);
    }
    char operator[](int p) const { return on[p]; }
  } coreMarks;
  bool settleCore(PartMarks& core, double* total, int* iterations);
  // The core kept in CLP between the rounds of a re-solve and between re-solves: the dense rows and
  // the parts held (the core's parts, and for a while those that were), with the activity of the
  // other parts held in the dense rows' bounds. Its basis and point are the problem's at the start
  // of every re-solve; CLP's work areas and factorization stay while its rows and columns do.
  struct LiveCore {
    std::unique_ptr<ClpSimplex> model;
    std::vector<int> slot;        // by part: 1 + its place in `members`, 0 when not held
    std::vector<int> members;     // the parts held, in the order they joined
    std::vector<int> lastUse;     // by place in `members`: the re-solve that last needed it
    std::vector<int> cols, rows;  // the problem's column and row of each of the model's (dense rows first)
    std::vector<double> shift;    // by row of the model: the activity held (the dense rows' only)
    bool hot = false;             // the model's last run kept its work areas and factorization
    int clock = 0;                // re-solves through the core
    double reuse = 1.0;           // decaying share of re-solves that needed a part held while idle
  } live;
  void dropLive();
  void liveMembers(PartMarks& core);
  ClpSimplex* liveCore(PartMarks& core, const std::vector<double>& outside, bool first, int* options);
  struct CoreWork {
    std::vector<double> dc, dy, mat, pivots, dcu, delta, dPi, moveTo, moveNow, joinDuals, joinSaved, dense;
    std::vector<int> changed, place, place2, swapped;
    std::vector<std::uint32_t> seen;  // the walk's stamp on each part it met (see settleCore)
    std::uint32_t seenStamp = 0;
  } coreWork;  // work arrays of partHolds and settleCore
  // The unit responses of partHolds, by part at respStart, the basis each was computed for (by
  // part at rowStart) and whether they are there.
  std::vector<double> partResp;
  // The responses are kept back to back (respCount moves by dense row), each move naming a value
  // the part watches (respIndex); watchAt holds the watched values' indexes (rows as n + i) at
  // roomStart / 2, watchCount their number by part. A part's moves of reduced costs come first,
  // dense row by dense row (respColumns of them by dense row), then its moves of row duals: a move
  // of the reduced costs alone reads one stretch (see forEachStretch).
  std::vector<int> respIndex, respCount, watchAt, watchCount;
  // Beside respIndex, the watched value's index in the whole problem (rows as n + i).
  std::vector<int> respTarget, respColumns;
  std::vector<int> partKey;
  std::vector<char> respReady;
  // By part, kept by partHolds when the part held: the dense rows' duals then (by its dense rows,
  // as the responses), and the room of each of its values (by place, as in the responses: up and
  // down) at those duals; valid while the part's basis, point and bounds stay (see marginHolds).
  // Beside them, per dense row, the largest harm of a unit move up and down relative to the room.
  std::vector<double> marginRef, marginRoom, marginInv;
  bool responseFits(int p) const;
  std::vector<char> marginReady;
  int marginHolds(int p, const double* pi, const std::vector<double>& dPi, double* worst);
  void keepReach(int p);
  double marginUse(int p, const double* pi, const std::vector<double>& dPi, double share) const;
  void applyResponse(int p, const std::vector<double>& dPi);
  // The fetches ahead are inlined where they are asked for: out of line, a call that only
  // prefetches has no effect the compiler must keep, and it drops the call.
  [[gnu::always_inline]] inline void prefetchMargin(int p) const;
  [[gnu::always_inline]] inline void prefetchPart(int p) const;
  [[gnu::always_inline]] inline void prefetchMoves(int p) const;
  // Calls fn(h, from, to) for each stretch [from, to) of part p's kept responses (places from the
  // part's start) with its dense row h: the columns' moves of each dense row in turn, then the
  // rows'. A value is moved by one row after another in the rows' order either way.
  template <class Fn>
  void forEachStretch(int p, Fn&& fn) const {
    const int g0 = parts.respRowStart[p], groups = parts.respRowStart[p + 1] - g0;
    const int* count = respCount.data() + g0;
    const int* columns = respColumns.data() + g0;
    int at = 0;
    for (int h = 0; h < groups; ++h) {
      fn(h, at, at + columns[h]);
      at += columns[h];
    }
    for (int h = 0; h < groups; ++h) {
      fn(h, at, at + count[h] - columns[h]);
      at += count[h] - columns[h];
    }
  }
  // Parts whose row duals lag behind the dense rows' duals (by part: 1 lagging, 2 caught up but
  // still listed; listed in `lagging`), and the dense rows' duals they are at (as marginRef); see
  // applyResponse.
  std::vector<char> rowsLag;
  std::vector<int> lagging;
  std::vector<double> rowsAt;
  void addResponse(int p, const double* to, const double* from, double* dj, double* pi) const;
  void addLag(double* pi) const;
  void catchUpRows(int p);
  void catchUpAllRows();
  void dropLag();
  std::vector<int> coreKept;  // the parts that joined the last core that grew (see runCore)
  std::vector<int> partSurplus;  // by part, its basics less its own rows (see runCore)
  // The parts whose surplus is above 0 (by part, 1 + place in surplusParts, or 0), and how many
  // have one below 0: kept with partSurplus by setSurplus.
  std::vector<int> surplusParts, surplusSlot;
  int surplusBelow = 0;
  bool surplusKnown = false;
  void countSurplus(int p);
  void setSurplus(int p, int value);
  double objectiveOffset = 0;  // added to the objective the progress callback reads
  bool inCrossover = false;
  bool inMip = false;
  bool mipRun = false;
  bool mipHas = false;
  double mipObj = 0;
  std::vector<double> mipX, mipAct;

  void attach();
  void invalidate();
  void cool();
  void note(const std::string& text) const;
  void syncRow(int i);
  void applyLpParams();
  void applyLpParams(ClpSimplex& model) const;
  int mapLpStatus() const;
  int runLp(Method m, Method* ran);
  void runSimplex(bool dual);
  void runSimplexOnce(bool dual);
  void settleStopped(bool dual);
  void recheckUnscaled(bool dual);
  void settleMadeUp();
  void setRefactorInterval(ClpSimplex& model) const;
  void runBarrier();
  void onBarrierIteration(ClpInterior* b);
  bool barrierLimit = false;
  bool barrierStalled = false;
  double barrierBest = 0;
  double barrierStart = 0;  // the larger objective magnitude at the barrier's first iteration
  int barrierBestIteration = 0;
  int runMip(Method* ran);
  double integerTolerance(double asked) const;
  int needSolution(bool duals) const;
  int needOptimalLp() const;
  int write(const std::string& path, const char* format) const;
  // Marks the semi-continuous columns in a written problem file (LP section or MPS "SC" bounds).
  static int markSemiContinuous(std::string& text, const std::vector<std::string>& semis, bool lp);
  static int finishFile(const std::string& path, const std::vector<std::string>& semis,
                        const std::vector<std::string>& mended, const std::vector<std::string>& undeclared,
                        bool lp, const std::string& zeroTerm = std::string());
  bool callProgress(const ProgressQuery& q, int whereFrom);
  bool onLpIteration(ClpSimplex* model);
  bool onMipEvent(CbcModel* model);
};

}  // namespace tav::lp
