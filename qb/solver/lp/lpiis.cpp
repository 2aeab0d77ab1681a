// Infeasibility set of an infeasible LP by a deletion filter: every row, then every bounded
// column, is relaxed in turn and stays relaxed when the rest is still infeasible; what remains is
// an irreducible infeasible set. The run is bounded by the environment's time limit.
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
    work_.setWhatsChanged(0);  // rebuild the work areas a hot original may carry
  }

  ClpSimplex& model() { return work_; }

  Verdict check() {
    const double used =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const bool limited = limit_ < 1e75;
    if (limited && used >= limit_) return Verdict::OutOfTime;
    work_.setMaximumSeconds(limited ? limit_ - used : -1.0);
    work_.dual();
    int st = work_.status();
    if (st == 1) return Verdict::Infeasible;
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

  std::vector<int> keptRows, keptCols;
  for (int i = 0; i < w.numberRows(); ++i) {
    const double lo = w.rowLower()[i], up = w.rowUpper()[i];
    w.setRowBounds(i, -COIN_DBL_MAX, COIN_DBL_MAX);
    v = f.check();
    if (v == Verdict::OutOfTime) return err::TimeLimitReached;
    if (v == Verdict::Feasible) {
      w.setRowBounds(i, lo, up);
      keptRows.push_back(i);
    }
  }
  for (int j = 0; j < w.numberColumns(); ++j) {
    const double lo = w.columnLower()[j], up = w.columnUpper()[j];
    if (lo <= -1e30 && up >= 1e30) continue;
    w.setColumnBounds(j, -COIN_DBL_MAX, COIN_DBL_MAX);
    v = f.check();
    if (v == Verdict::OutOfTime) return err::TimeLimitReached;
    if (v == Verdict::Feasible) {
      w.setColumnBounds(j, lo, up);
      keptCols.push_back(j);
    }
  }
  *rows = std::move(keptRows);
  *cols = std::move(keptCols);
  return err::Ok;
}

}  // namespace tav::lp
