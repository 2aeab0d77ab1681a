// Fuzz target of the solver layer's re-solves: a network of chains joined by dense rows (supplies
// shared over periods, a stock limit over every chain) is loaded and solved, and the input's edits
// (bounds, right-hand sides, costs, row senses, a basis copied back, a column added and deleted, the
// problem replaced by a copy, a run stopped by the progress callback) are re-solved a few at a time,
// by the dual simplex as the heuristics do or by the primal one. The heuristics make such
// re-solves by the thousand and the layer answers them from the touched chains and a core of the
// dense rows; every answer must be the one a fresh solve of the edited problem gives: the same
// outcome, and when optimal the same objective at a point that meets every row and bound with
// reduced costs that are the costs less the duals' prices and point into no room. The values read
// since a mark and the basic fixed columns must be those of a full read and of a scan. An
// infeasible answer's infeasible set must be infeasible, and feasible without any one member
// (the variant lp_infeasible_set, below).
//
// Input: byte 0 the chains (64 and more, so that the shared rows count as dense), a maximisation
// and ranged rows; byte 1 the periods and the shared rows' shapes; bytes 2-3 the seed of each
// chain's data; then edits of
// three bytes each (what, where, which value). A difference aborts.
#include "fuzz/fuzz_support.h"

#include "solver/lp/lplayer.h"
#include "solver/lp/tests/rowwise_lp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace tav::lp;

namespace {

constexpr double kInf = kInfinity;

// The variant lp_resolve_parts leaves the shared rows out: the chains are then parts of their own,
// which a re-solve takes one by one.
#ifdef FUZZ_LP_INDEPENDENT
constexpr bool kShared = false;
#else
constexpr bool kShared = true;
#endif
// The variant lp_infeasible_set checks the infeasible set of the first infeasible answer of an
// input: a set costs a solve per member, and one can hold a hundred, which would slow the
// re-solves' own search twentyfold.
#ifdef FUZZ_LP_INFEASIBLE_SET
constexpr bool kInfeasibleSets = true;
#else
constexpr bool kInfeasibleSets = false;
#endif

// The problem as the edits leave it, loaded afresh for each fresh solve.
using Model = tav::lp::fixture::RowwiseLp;

struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool more() const { return at < size; }
};

[[noreturn]] void fail(const char* what, int step, int index, double got, double want) {
  std::fprintf(stderr, "lp_resolve: step %d: %s %d: %.17g, want %.17g\n", step, what, index, got, want);
  std::abort();
}

bool near(double a, double b, double scale) { return std::fabs(a - b) <= 1e-6 * (1.0 + scale); }

// Chains i = 0..n-1 over T periods. Period t: flow f (from the shared supply row of t, at a
// coefficient of 1, 2 or 0.5), a shortfall u (dear, on most chains) and the demand row (some of
// them ranged); stock k carries a chain from t to t + 1. The supply rows are equalities with a
// supply column of limited room, or limits on the flows themselves; a last shared row may limit all
// stocks together (none of them in lp_resolve_parts). The problem may be written as the
// maximisation of the costs negated.
Model Generate(Bytes& in) {
  const uint8_t size = in.next();
  const int chains = 64 + size % 32;
  const bool maximise = (size & 32) != 0, ranged = (size & 64) != 0;
  const uint8_t shape = in.next();
  const int periods = 1 + shape % 3;
  const bool supplyColumns = kShared && (shape & 4) == 0, stockLimit = kShared && (shape & 8) != 0;
  // Every read and draw is a statement of its own: the order of a call's arguments is the
  // compiler's, and an input must give the same problem in every tree.
  const uint32_t high = in.next();
  const uint32_t low = in.next();
  std::mt19937 rng(high << 8 | low);
  auto pick = [&rng](std::initializer_list<double> values) {
    return *(values.begin() + rng() % values.size());
  };
  Model m;
  std::vector<int> supply;
  std::vector<std::vector<std::pair<int, double>>> hubs(periods);
  if (supplyColumns)
    for (int t = 0; t < periods; ++t) {
      const double cost = pick({0, 1, 2}), room = pick({1e6, 400, 900, 2000});
      supply.push_back(m.col(cost, 0, room));
      hubs[t].push_back({supply.back(), 1});
    }
  std::vector<std::pair<int, double>> stocks;
  for (int i = 0; i < chains; ++i) {
    const bool shortfall = rng() % 8 != 0;
    int stockIn = -1;
    for (int t = 0; t < periods; ++t) {
      const int f = m.col(pick({0.1, 0.5, 1, 0.01 * i}), 0, kInf);
      hubs[t].push_back({f, supplyColumns ? -pick({1, 1, 1, 2, 0.5}) : pick({1, 1, 2})});
      std::vector<std::pair<int, double>> demand{{f, 1}};
      if (shortfall) demand.push_back({m.col(50, 0, kInf), 1});
      if (stockIn >= 0) demand.push_back({stockIn, 1});
      if (t + 1 < periods) {
        const double cost = pick({0.2, 0.5, 1}), room = pick({kInf, 300, 40});
        stockIn = m.col(cost, 0, room);
        demand.push_back({stockIn, -1});
        if (stockLimit) stocks.push_back({stockIn, 1});
      }
      const char sense = rng() % 4 ? 'E' : 'G';
      const double d = pick({0, 5, 12, 20, 35, 45, 60, 80});
      if (ranged && rng() % 3 == 0) {
        m.row('R', d, demand);
        m.rows.back().range = pick({5, 20, 0});
      } else {
        m.row(sense, d, demand);
      }
    }
  }
  for (int t = 0; t < periods && kShared; ++t)
    m.row(supplyColumns ? 'E' : 'L', supplyColumns ? 0 : pick({600, 1500, 1e5}), hubs[t]);
  if (stockLimit && stocks.size() >= 64) m.row('L', pick({100, 500, 2000}), stocks);
  if (maximise) {
    m.objSense = -1;
    for (double& c : m.obj) c = -c;
  }
  return m;
}

constexpr double kBounds[] = {0, 0, 1, 2.5, 4, 7, 10, 15, 20, 35, 60, 100, 400, 1e3, 1e6, kInf};
constexpr double kCosts[] = {0, 0.01, 0.1, 0.5, 1, 2, 5, 50, -0.5, -1};
constexpr double kRhs[] = {0, 3, 5, 12, 20, 35, 60, 80, 150, 600, 2000, 1e5};

// The outcome of a fresh load and dual solve of `m`.
struct Fresh {
  int outcome;
  double obj = 0;
};
Fresh FreshSolve(LpEnv& env, const Model& m) {
  LpProblem fresh(env, "fresh");
  if (m.load(fresh) != 0 || fresh.optimize(Method::Dual) != 0) std::abort();
  Fresh f{fresh.primalOutcome()};
  if (f.outcome == status::Optimal) fresh.getObjVal(&f.obj);
  return f;
}

// The infeasible set the failed re-solve `q` gives: its rows with its columns' bounds (every other
// column free) are infeasible by themselves, and feasible without any one of them.
void CheckInfeasibleSet(LpEnv& env, LpProblem& q, const Model& m, int step) {
  std::vector<int> rows, cols;
  const int rc = q.findInfeasibleSubset(&rows, &cols);
  if (rc != 0) fail("infeasible set", step, rc, 0, 0);
  auto feasibleWithout = [&](int row, int col) {
    Model sub;
    const int n = static_cast<int>(m.obj.size());
    for (int j = 0; j < n; ++j) {
      const bool kept = j != col && std::find(cols.begin(), cols.end(), j) != cols.end();
      sub.col(0, kept ? m.lb[j] : -kInf, kept ? m.ub[j] : kInf);
    }
    for (const int i : rows)
      if (i != row) sub.rows.push_back(m.rows[i]);
    if (sub.rows.empty()) sub.row('L', 1, {{0, 0.0}});  // crossed bounds alone are infeasible too
    LpProblem p(env, "set");
    if (sub.load(p) != 0 || p.optimize(Method::Primal) != 0) std::abort();
    return p.primalOutcome() == status::Optimal;
  };
  if (feasibleWithout(-1, -1)) fail("feasible infeasible set of rows", step, static_cast<int>(rows.size()), 0, 0);
  for (const int i : rows)
    if (!feasibleWithout(i, -1)) fail("infeasible set without its row", step, i, 0, 0);
  for (const int j : cols)
    if (!feasibleWithout(-1, j)) fail("infeasible set without its column's bounds", step, j, 0, 0);
}

// Compares the re-solved problem `q` with a fresh solve of `m`.
void Check(LpEnv& env, LpProblem& q, const Model& m, int step, std::vector<double>& since, uint64_t& mark,
           bool& setChecked) {
  const Fresh want = FreshSolve(env, m);
  const int got = q.primalOutcome();
  // Only optimal against not optimal is a difference: a problem both infeasible and unbounded may
  // be called either, and a run in numerical trouble says so.
  const bool decided = got == status::Optimal || got == status::Infeasible || got == status::Unbounded;
  const bool wantDecided = want.outcome == status::Optimal || want.outcome == status::Infeasible ||
                           want.outcome == status::Unbounded;
  if (!decided || !wantDecided) return;
  if (got != status::Optimal && want.outcome == status::Optimal) fail("outcome", step, 0, got, want.outcome);
  if (kInfeasibleSets && got == status::Infeasible && want.outcome == status::Infeasible && !setChecked) {
    setChecked = true;
    CheckInfeasibleSet(env, q, m, step);
  }
  if (got != status::Optimal) return;
  const int n = q.numCols(), rowsN = q.numRows();
  std::vector<double> x(n), pi(rowsN), dj(n);
  double obj = 0;
  if (q.solution(nullptr, &obj, x.data(), pi.data(), nullptr, dj.data()) != 0) fail("solution", step, 0, 0, 0);
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += m.obj[j] * x[j];
  if (!near(sum, obj, std::fabs(obj))) fail("objective at the point", step, 0, sum, obj);
  std::vector<double> d(m.obj);
  for (int i = 0; i < rowsN; ++i) {
    double act = 0, scale = std::fabs(m.rows[i].rhs);
    for (const auto& [j, v] : m.rows[i].coefs) {
      act += v * x[j], d[j] -= v * pi[i];
      scale = std::max(scale, std::fabs(v * x[j]));
    }
    const Model::Row& r = m.rows[i];
    // The activity's limits: below (may be -inf) and above.
    double low = r.rhs, high = r.rhs;
    if (r.sense == 'L') low = -kInf;
    if (r.sense == 'G') high = kInf;
    if (r.sense == 'R') (r.range >= 0 ? high : low) = r.rhs + r.range;
    if (act < low - 1e-6 * (1 + scale) || act > high + 1e-6 * (1 + scale))
      fail("row activity", step, i, act, act < low ? low : high);
    // A row's dual points into no room: a limit that does not bind prices nothing. In a
    // maximisation the signs turn.
    const bool atLow = low > -kInf && near(act, low, scale), atHigh = high < kInf && near(act, high, scale);
    const double p = m.objSense * pi[i];
    if (!atLow && !atHigh && std::fabs(pi[i]) > 1e-6) fail("dual of a slack row", step, i, pi[i], 0);
    if (atHigh && !atLow && p > 1e-6) fail("dual of a row at its upper limit", step, i, pi[i], 0);
    if (atLow && !atHigh && p < -1e-6) fail("dual of a row at its lower limit", step, i, pi[i], 0);
  }
  for (int j = 0; j < n; ++j) {
    const double scale = std::fabs(m.obj[j]) + std::fabs(d[j] - m.obj[j]);
    if (!near(dj[j], d[j], scale)) fail("reduced cost", step, j, dj[j], d[j]);
    if (x[j] < m.lb[j] - 1e-6 * (1 + std::fabs(m.lb[j])) || x[j] > m.ub[j] + 1e-6 * (1 + std::fabs(m.ub[j])))
      fail("column out of its bounds", step, j, x[j], x[j] < m.lb[j] ? m.lb[j] : m.ub[j]);
    const double dd = m.objSense * d[j];
    if (x[j] > m.lb[j] + 1e-6 * (1 + std::fabs(m.lb[j])) && dd > 1e-6 * (1 + scale))
      fail("reduced cost above its lower bound", step, j, d[j], 0);
    if (x[j] < m.ub[j] - 1e-6 * (1 + std::fabs(m.ub[j])) && dd < -1e-6 * (1 + scale))
      fail("reduced cost below its upper bound", step, j, d[j], 0);
  }
  // The point is an optimum of the problem: a fresh solve must find one too, at the same cost.
  if (want.outcome != status::Optimal) fail("outcome of a problem with an optimum", step, 0, got, want.outcome);
  if (!near(obj, want.obj, std::fabs(want.obj))) fail("objective", step, 0, obj, want.obj);
  // The values since the last read, and the basic fixed columns.
  since.resize(static_cast<size_t>(n));
  if (q.getXSince(since.data(), &mark) != 0) fail("getXSince", step, 0, 0, 0);
  for (int j = 0; j < n; ++j)
    if (since[j] != x[j]) fail("value read since the mark", step, j, since[j], x[j]);
  std::vector<int> cstat(n), fixed;
  if (q.getBase(cstat.data(), nullptr) != 0 || q.getBasicFixedColumns(&fixed) != 0) fail("basis", step, 0, 0, 0);
  std::vector<int> scan;
  for (int j = 0; j < n; ++j)
    if (cstat[j] == 1 && m.lb[j] == m.ub[j]) scan.push_back(j);
  if (fixed != scan)
    fail("basic fixed columns", step, static_cast<int>(fixed.size()), static_cast<double>(scan.size()), 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

// The progress callback's stop: a run stops at the given call, counting down.
int StopAtCall(const ProgressQuery&, int, void* user) {
  int& left = *static_cast<int*>(user);
  return left > 0 && --left == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Bytes in{data, size};
  Model m = Generate(in);
  LpEnv env;
  int stopAt = 0;
  env.setProgressCallback(StopAtCall, &stopAt);
  auto q = std::make_unique<LpProblem>(env, "resolve");
  if (m.load(*q) != 0 || q->optimize(Method::Dual) != 0) std::abort();
  std::vector<double> since;
  uint64_t mark = 0;
  bool setChecked = false;
  Check(env, *q, m, 0, since, mark, setChecked);
  std::vector<int> keptCols, keptRows;
  int step = 1, edits = 0;
  // Up to two dozen re-solves an input: each costs a fresh solve beside it.
  while (in.more() && step < 24) {
    const uint8_t what = in.next(), where = in.next(), which = in.next();
    const int n = q->numCols(), rowsN = q->numRows();
    const int j = static_cast<int>((static_cast<unsigned>(where) * 131 + which / 16 * 7) % static_cast<unsigned>(n));
    const int i = static_cast<int>((static_cast<unsigned>(where) * 37 + which) % static_cast<unsigned>(rowsN));
    const bool solve = (what & 0x80) != 0;
    Method method = Method::Dual;
    if (what & 0x40) {
      switch (what % 4) {
        case 0:  // the problem replaced by a copy of itself, as it stands
          q = std::make_unique<LpProblem>(*q);
          break;
        case 1:  // a re-solve stopped by the progress callback; nothing is compared after it
          stopAt = 1 + which % 16;
          if (q->optimize(Method::Dual) != 0) std::abort();
          stopAt = 0;
          break;
        case 2:  // the next re-solve by the primal simplex
          method = Method::Primal;
          break;
        default: {  // a row's sense: an equality made a limit, a limit or a range an equality
          const char sense = m.rows[i].sense == 'E' ? (which & 1 ? 'L' : 'G') : 'E';
          if (q->changeSense(1, &i, &sense) != 0) std::abort();
          m.rows[i].sense = sense;
          break;
        }
      }
    } else {
      switch (what % 8) {
        case 0:
        case 1:
        case 2: {  // a bound: lower, upper, both
          const char lu = "LUB"[what % 8];
          double v = kBounds[which % 16];
          if (lu == 'L' && v >= kInf) v = -kInf;  // a lower bound without limit
          if (lu == 'B' && v >= kInf) v = 1e3;    // a column fixed has a finite value
          if (q->changeBounds(1, &j, &lu, &v) != 0) std::abort();
          if (lu != 'U') m.lb[j] = v;
          if (lu != 'L') m.ub[j] = v;
          break;
        }
        case 3: {  // a row's right-hand side
          const double v = kRhs[which % 12];
          if (q->changeRhs(1, &i, &v) != 0) std::abort();
          m.rows[i].rhs = v;
          break;
        }
        case 4: {  // a cost
          const double v = m.objSense * kCosts[which % 10];
          if (q->changeObj(1, &j, &v) != 0) std::abort();
          m.obj[j] = v;
          break;
        }
        case 5:  // the basis kept for a later copy back
          keptCols.assign(n, 0), keptRows.assign(rowsN, 0);
          if (q->getBase(keptCols.data(), keptRows.data()) != 0) keptCols.clear();
          break;
        case 6:  // a basis copied back, as a rejected trial puts its basis back
          if (static_cast<int>(keptCols.size()) == n && static_cast<int>(keptRows.size()) == rowsN &&
              q->copyBase(keptCols.data(), keptRows.data()) != 0)
            std::abort();
          break;
        default: {  // a column added on a row and deleted again: the shape changes, the problem not
          const double zero = 0, lo = 0, up = kBounds[which % 16];
          const int beg = 0, row = static_cast<int>(where % static_cast<unsigned>(rowsN));
          const double one = 1;
          if (q->addCols(1, 1, &zero, &beg, &row, &one, &lo, &up) != 0) std::abort();
          if (which & 1) {
            if (q->optimize(Method::Dual) != 0) std::abort();
          }
          if (q->delCols(n, n) != 0) std::abort();
          keptCols.clear();
          break;
        }
      }
    }
    ++edits;
    if (solve || edits >= 4 || !in.more()) {
      if (q->optimize(method) != 0) std::abort();
      Check(env, *q, m, step++, since, mark, setChecked);
      edits = 0;
    }
  }
  return 0;
}
