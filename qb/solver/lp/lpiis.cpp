// Infeasibility set of an infeasible LP by a deletion filter: every row, then every bounded
// column, is relaxed in turn and stays relaxed when the rest is still infeasible; what remains is
// an irreducible infeasible set. The run is bounded by the environment's time limit.
// The filter tries a run of entries at once first: when the problem stays infeasible with all of
// them relaxed, it would stay so with each relaxed in turn (a problem with more of them kept is
// no less infeasible), so the run goes in one solve; otherwise its halves are tried in order. The
// set is the one the entry-by-entry filter finds, in a few solves per entry kept instead of one
// solve per entry of the problem, as long as every verdict is right: a wrong "infeasible" relaxes an
// entry the set needs, and the set returned is then feasible. Hence the objective is taken away (it
// has no part in feasibility, and with it CLP's warm re-solves misread some relaxed problems) and
// every infeasibility the dual claims is confirmed by the primal.
#include "solver/lp/lpcoin_int.h"

#include <chrono>

namespace tav::lp {

namespace {

enum class Verdict { Feasible, Infeasible, OutOfTime };

class Filter {
 public:
  Filter(const ClpSimplex& model, double limitSeconds)
      : work_(model), limit_(limitSeconds), start_(std::chrono::steady_clock::now()) {
    quiet_.setLogLevel(0);
    work_.passInMessageHandler(&quiet_);
    work_.setLogLevel(0);
    ClpEventHandler plain;  // no progress callback inside the analysis
    work_.passInEventHandler(&plain);
    work_.setMaximumIterations(2100000000);
    for (int j = 0; j < work_.numberColumns(); ++j) work_.setObjectiveCoefficient(j, 0.0);
    work_.setWhatsChanged(0);  // rebuild the work areas a hot original may carry
  }

  ClpSimplex& model() { return work_; }

  // A relaxation can leave CLP's dual claiming an infeasibility the problem does not have (rows and
  // bounds freed around the kept basis), so the primal checks each such claim.
  Verdict check() {
    const double used =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const bool limited = limit_ < 1e75;
    if (limited && used >= limit_) return Verdict::OutOfTime;
    work_.setMaximumSeconds(limited ? limit_ - used : -1.0);
    work_.dual();
    int st = work_.status();
    if (st == 1) {
      work_.primal();
      st = work_.status();
      if (st == 3) return Verdict::OutOfTime;
      return st == 1 ? Verdict::Infeasible : Verdict::Feasible;
    }
    if (st == 0) return Verdict::Feasible;
    if (st == 3) return Verdict::OutOfTime;
    // Dual infeasible or in trouble: the primal simplex settles it.
    work_.primal();
    st = work_.status();
    if (st == 1) return Verdict::Infeasible;
    if (st == 3) return Verdict::OutOfTime;
    return Verdict::Feasible;
  }

 private:
  CoinMessageHandler quiet_;
  ClpSimplex work_;
  double limit_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

int LpProblem::findInfeasibleSubset(std::vector<int>* rows, std::vector<int>* cols) {
  if (!rows || !cols) return err::BadArgument;
  if (!d_->loaded) return err::NoProblem;
  rows->clear();
  cols->clear();
  Filter f(*d_->clp, d_->env->dbl(param::TimeLimit));
  ClpSimplex& w = f.model();
  Verdict v = f.check();
  if (v == Verdict::OutOfTime) return err::TimeLimitReached;
  if (v == Verdict::Feasible) return err::NotInfeasible;

  // The entries to try in order, each with its own bounds.
  struct Entry {
    int index;
    double lo, up;
  };
  auto filter = [&](const std::vector<Entry>& entries, auto setBounds, std::vector<int>& kept) -> bool {
    // Entries [a, b): relaxed and left so when the problem stays infeasible; split otherwise.
    auto run = [&](auto& self, size_t a, size_t b) -> bool {
      if (a >= b) return true;
      for (size_t k = a; k < b; ++k) setBounds(entries[k].index, -COIN_DBL_MAX, COIN_DBL_MAX);
      v = f.check();
      if (v == Verdict::OutOfTime) return false;
      if (v == Verdict::Infeasible) return true;
      for (size_t k = a; k < b; ++k) setBounds(entries[k].index, entries[k].lo, entries[k].up);
      if (b - a == 1) {
        kept.push_back(entries[a].index);
        return true;
      }
      const size_t mid = a + (b - a) / 2;
      return self(self, a, mid) && self(self, mid, b);
    };
    return run(run, 0, entries.size());
  };
  std::vector<Entry> rowEntries, colEntries;
  for (int i = 0; i < w.numberRows(); ++i) rowEntries.push_back({i, w.rowLower()[i], w.rowUpper()[i]});
  std::vector<int> keptRows, keptCols;
  if (!filter(rowEntries, [&](int i, double lo, double up) { w.setRowBounds(i, lo, up); }, keptRows))
    return err::TimeLimitReached;
  for (int j = 0; j < w.numberColumns(); ++j) {
    const double lo = w.columnLower()[j], up = w.columnUpper()[j];
    if (lo <= -1e30 && up >= 1e30) continue;
    colEntries.push_back({j, lo, up});
  }
  if (!filter(colEntries, [&](int j, double lo, double up) { w.setColumnBounds(j, lo, up); }, keptCols))
    return err::TimeLimitReached;
  *rows = std::move(keptRows);
  *cols = std::move(keptCols);
  return err::Ok;
}

}  // namespace tav::lp
