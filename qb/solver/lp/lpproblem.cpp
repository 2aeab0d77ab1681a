// LP/MIP problems of the solver layer on COIN-OR: loading, optimisation by CLP and CBC, status
// translation, results, basis, edits, ranging and problem file output. This file and lpiis.cpp
// are the only places that include COIN-OR headers.
#include "solver/lp/lpcoin_int.h"

#include <CbcBranchLotsize.hpp>
#include <ClpCholeskyBase.hpp>
#include <ClpFactorization.hpp>
#include <ClpInterior.hpp>
#include <ClpNonLinearCost.hpp>
#include <ClpPackedMatrix.hpp>
#include <ClpPresolve.hpp>
#include <CbcEventHandler.hpp>
#include <CbcHeuristic.hpp>
#include <CbcModel.hpp>
#include <CglGomory.hpp>
#include <CglKnapsackCover.hpp>
#include <CglMixedIntegerRounding2.hpp>
#include <CglProbing.hpp>
#include <CoinError.hpp>
#include <CoinLpIO.hpp>
#include <CoinMpsIO.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <atomic>
#include <cstdio>

namespace tav::lp {

double toCoin(double v) {
  if (v >= kInfinity) return COIN_DBL_MAX;
  if (v <= -kInfinity) return -COIN_DBL_MAX;
  return v;
}

double fromCoin(double v) {
  if (v >= kInfinity) return kInfinity;
  if (v <= -kInfinity) return -kInfinity;
  return v;
}

void rowBounds(char sense, double rhs, double rng, double* lo, double* up) {
  switch (sense) {
    case 'L': *lo = -COIN_DBL_MAX; *up = toCoin(rhs); break;
    case 'G': *lo = toCoin(rhs); *up = COIN_DBL_MAX; break;
    case 'R':
      if (rng >= 0) { *lo = toCoin(rhs); *up = toCoin(rhs + rng); }
      else { *lo = toCoin(rhs + rng); *up = toCoin(rhs); }
      break;
    default: *lo = *up = toCoin(rhs); break;
  }
}

// A right-hand side CLP can take: a number, infinite only on the side where it means no limit.
static bool RowRhsUsable(char sense, double rhs) {
  if (std::isnan(rhs)) return false;
  if (sense == 'L') return rhs > -kInfinity;
  if (sense == 'G') return rhs < kInfinity;
  return std::fabs(rhs) < kInfinity;
}

// ---- COIN message routing -----------------------------------------------------------------

int MessageRouter::print() {
  if (!env) return 0;
  const char sev = currentMessage().severity();
  Channel ch = Channel::Results;
  if (sev == 'W') ch = Channel::Warning;
  else if (sev == 'E' || sev == 'S') ch = Channel::Error;
  if (barrier && owner && currentMessage().externalNumber() == 35) {
    owner->onBarrierIteration(barrier);
    // One line per barrier iteration: only at the highest display level.
    if (forwardLevel < 3) return 0;
  }
  if (currentMessage().detail() > forwardLevel) return 0;
  std::string text = messageBuffer();
  text += '\n';
  env->send(ch, text);
  return 0;
}

CoinMessageHandler* MessageRouter::clone() const { return new MessageRouter(*this); }

// ---- progress: CLP iterations -------------------------------------------------------------

namespace {

class ClpQuery final : public ProgressQuery {
 public:
  explicit ClpQuery(const ClpSimplex* m, double objectiveOffset = 0)
      : m_(m), offset_(objectiveOffset) {}
  int queryDouble(int code, double* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PrimalObjective:
        if (primalCosts()) {
          // From the point and the true costs: the objective CLP carries in its first phase holds
          // the penalties of the infeasible values, and lags behind when the point turns feasible.
          // CLP's own value is the minimisation form less the constant term (presolve keeps the
          // removed columns' cost there); the query reports the problem's own sense and value.
          const double constant = m_->objectiveOffset();
          const double internal = const_cast<ClpSimplex*>(m_)->computeInternalObjectiveValue();
          *v = m_->optimizationDirection() * (internal + constant) - constant + offset_;
          return 0;
        }
        [[fallthrough]];
      case info::DualObjective: *v = m_->objectiveValue() + offset_; return 0;
      case info::PrimalInfeasibility:
        if (const ClpNonLinearCost* nl = primalCosts()) {
          *v = nl->sumInfeasibilities();
          return 0;
        }
        *v = m_->sumPrimalInfeasibilities();
        return 0;
      case info::DualInfeasibility: *v = m_->sumDualInfeasibilities(); return 0;
      default: return err::BadArgument;
    }
  }
  int queryInt(int code, int* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PrimalFeasible:
        if (const ClpNonLinearCost* nl = primalCosts()) *v = nl->numberInfeasibilities() == 0 ? 1 : 0;
        else *v = m_->numberPrimalInfeasibilities() == 0 ? 1 : 0;
        return 0;
      case info::DualFeasible: *v = m_->numberDualInfeasibilities() == 0 ? 1 : 0; return 0;
      case info::IterationCount: *v = m_->numberIterations(); return 0;
      case info::PresolveRowsRemoved:
      case info::PresolveColsRemoved:
      case info::PresolveAggregated: *v = 0; return 0;
      default: return err::BadArgument;
    }
  }

 private:
  const ClpNonLinearCost* primalCosts() const {
    return m_->algorithm() > 0 ? m_->nonLinearCost() : nullptr;
  }
  const ClpSimplex* m_;
  double offset_;
};

// What presolve removed: the rows and columns the reduced problem lacks. CLP substitutes no
// variables out the way an aggregator does, so that count is 0.
class PresolveQuery final : public ProgressQuery {
 public:
  PresolveQuery(const ClpSimplex& full, const ClpSimplex& reduced)
      : rows_(full.numberRows() - reduced.numberRows()),
        cols_(full.numberColumns() - reduced.numberColumns()) {}
  int queryDouble(int, double*) const override { return err::BadArgument; }
  int queryInt(int code, int* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PresolveRowsRemoved: *v = rows_; return 0;
      case info::PresolveColsRemoved: *v = cols_; return 0;
      case info::PresolveAggregated: *v = 0; return 0;
      default: return err::BadArgument;
    }
  }

 private:
  int rows_, cols_;
};

class ClpProgress final : public ClpEventHandler {
 public:
  explicit ClpProgress(LpProblem::Impl* p) : p_(p) {}
  int event(Event e) override {
    if (e != endOfIteration || !p_ || !model_) return -1;
    return p_->onLpIteration(model_) ? 5 : -1;
  }
  ClpEventHandler* clone() const override { return new ClpProgress(*this); }

 private:
  LpProblem::Impl* p_;
};

// ---- progress: barrier iterations --------------------------------------------------------

class BarrierQuery final : public ProgressQuery {
 public:
  explicit BarrierQuery(const ClpInterior* b) : b_(b) {}
  int queryDouble(int code, double* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PrimalObjective: *v = static_cast<double>(b_->primalObjective()); return 0;
      case info::DualObjective: *v = static_cast<double>(b_->dualObjective()); return 0;
      case info::PrimalInfeasibility:
        *v = static_cast<double>(b_->sumPrimalInfeasibilities());
        return 0;
      case info::DualInfeasibility: *v = static_cast<double>(b_->sumDualInfeasibilities()); return 0;
      default: return err::BadArgument;
    }
  }
  int queryInt(int code, int* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PrimalFeasible: *v = b_->primalFeasible() ? 1 : 0; return 0;
      case info::DualFeasible: *v = b_->dualFeasible() ? 1 : 0; return 0;
      case info::IterationCount: *v = b_->numberIterations(); return 0;
      default: return err::BadArgument;
    }
  }

 private:
  const ClpInterior* b_;
};

// ---- progress: CBC nodes ------------------------------------------------------------------

class CbcQuery final : public ProgressQuery {
 public:
  explicit CbcQuery(CbcModel* m) : m_(m) {}
  int queryDouble(int code, double* v) const override {
    if (!v) return err::BadArgument;
    const bool has = m_->bestSolution() != nullptr;
    switch (code) {
      case info::PrimalObjective:
      case info::MipBestInteger: *v = has ? m_->getObjValue() : 1e75; return 0;
      case info::DualObjective:
      case info::MipBestBound: *v = m_->getBestPossibleObjValue(); return 0;
      default: return err::BadArgument;
    }
  }
  int queryInt(int code, int* v) const override {
    if (!v) return err::BadArgument;
    switch (code) {
      case info::PrimalFeasible: *v = m_->bestSolution() ? 1 : 0; return 0;
      case info::MipNodeCount: *v = m_->getNodeCount(); return 0;
      case info::IterationCount: *v = m_->getIterationCount(); return 0;
      default: return err::BadArgument;
    }
  }

 private:
  CbcModel* m_;
};

class CbcProgress final : public CbcEventHandler {
 public:
  explicit CbcProgress(LpProblem::Impl* p) : p_(p) {}
  CbcAction event(CbcEvent e) override {
    if (!p_ || !model_) return noAction;
    if (e != node && e != solution && e != heuristicSolution) return noAction;
    return p_->onMipEvent(model_) ? stop : noAction;
  }
  CbcEventHandler* clone() const override { return new CbcProgress(*this); }

 private:
  LpProblem::Impl* p_;
};

}  // namespace

// ---- Impl ---------------------------------------------------------------------------------

LpProblem::Impl::Impl(LpEnv::Impl* e, std::string n)
    : env(e), name(std::move(n)), clp(std::make_unique<ClpSimplex>()) {
  attach();
}

LpProblem::Impl::Impl(const Impl& o)
    : env(o.env), name(o.name), clp(std::make_unique<ClpSimplex>(*o.clp)), sense(o.sense),
      rhs(o.rhs), rng(o.rng), ctype(o.ctype), mip(o.mip), loaded(o.loaded), warm(o.warm),
      solved(o.solved), stat(o.stat),
      sub(o.sub), method(o.method), dualType(o.dualType), userStop(o.userStop),
      mipRun(o.mipRun), mipHas(o.mipHas), mipObj(o.mipObj), mipX(o.mipX), mipAct(o.mipAct) {
  clp->setWhatsChanged(0);  // the copy rebuilds its own work areas on its first run
  o.addLag(clp->dualRowSolution());
  attach();
}

void LpProblem::Impl::attach() {
  router.env = env;
  clp->passInMessageHandler(&router);
  ClpProgress h(this);
  clp->passInEventHandler(&h);
}

// Drops the work areas and factorization a dual run kept: the next run builds them afresh from
// the model as it stands.
void LpProblem::Impl::cool() {
  if (!hot) return;
  hot = false;
  basisCopied = false;
  clp->setWhatsChanged(0);
}

void LpProblem::Impl::invalidate() {
  intact = false;
  solved = false;
  stat = status::None;
  sub = 0;
  userStop = false;
  mipRun = false;
  mipHas = false;
  mipX.clear();
  mipAct.clear();
}

bool LpProblem::Impl::callProgress(const ProgressQuery& q, int whereFrom) {
  if (!env || !env->progress) return false;
  if (env->progress(q, whereFrom, env->progressUser) != 0) {
    userStop = true;
    return true;
  }
  return false;
}

bool LpProblem::Impl::onLpIteration(ClpSimplex* model) {
  if (router.barrier) return false;  // the barrier reports through its iteration messages
  if (inMip) {
    // An LP inside the branch and bound: a stop request is carried out at the next node, so
    // that the search ends in order with its incumbent.
    if (!userStop) callProgress(ClpQuery(model), where::Mip);
    return false;
  }
  int w = model->algorithm() > 0 ? where::Primal : where::Dual;
  if (inCrossover) w = model->algorithm() > 0 ? where::PrimalCrossover : where::DualCrossover;
  return callProgress(ClpQuery(model, objectiveOffset), w);
}

bool LpProblem::Impl::onMipEvent(CbcModel* model) {
  if (userStop) return true;
  return callProgress(CbcQuery(model), where::Mip);
}

void LpProblem::Impl::note(const std::string& text) const {
  if (env) env->send(Channel::Log, text);
}

void LpProblem::Impl::applyLpParams() { applyLpParams(*clp); }

void LpProblem::Impl::applyLpParams(ClpSimplex& model) const {
  const LpEnv::Impl& e = *env;
  const double tl = e.dbl(param::TimeLimit);
  model.setMaximumSeconds(tl >= 1e75 ? -1.0 : tl);
  model.setMaximumIterations(e.integer(param::IterationLimit));
  model.setDualTolerance(e.dbl(param::OptimalityTolerance));
  model.setPrimalTolerance(e.dbl(param::FeasibilityTolerance));
  model.setPerturbation(e.integer(param::PerturbationIndicator) ? 50 : 100);
  const double lo = e.dbl(param::LowerObjectiveLimit), up = e.dbl(param::UpperObjectiveLimit);
  model.setPrimalObjectiveLimit(std::fabs(lo) < 1e75 ? lo : COIN_DBL_MAX);
  model.setDualObjectiveLimit(std::fabs(up) < 1e75 ? up : COIN_DBL_MAX);
  if (model.factorization()) model.factorization()->pivotTolerance(e.dbl(param::MarkowitzTolerance));
  static const int kScale[] = {0, 3, 2};  // off, automatic, geometric
  model.scaling(kScale[std::clamp(e.integer(param::ScalingIndicator), -1, 1) + 1]);
  static const int kLog[] = {0, 1, 3};
  model.setLogLevel(kLog[std::clamp(e.integer(param::SimplexDisplay), 0, 2)]);
}

// Whether a run of `m` ended optimal in its scaled model only: the unscaled point has primal or
// dual infeasibilities.
static bool OptimalOnlyScaled(const ClpSimplex& m) {
  return m.status() == 0 && m.secondaryStatus() >= 2 && m.secondaryStatus() <= 4;
}

int LpProblem::Impl::mapLpStatus() const {
  if (userStop) return status::None;
  const int st = clp->status(), sec = clp->secondaryStatus();
  switch (st) {
    case 0: return OptimalOnlyScaled(*clp) ? status::OptimalInfeasibleUnscaled : status::Optimal;
    case 1:
      if (sec == 1 && std::fabs(env->dbl(param::UpperObjectiveLimit)) < 1e75)
        return status::ObjectiveLimit;
      return dualType ? status::Unbounded : status::Infeasible;
    case 2: return dualType ? status::Infeasible : status::Unbounded;
    case 3: return sec == 9 ? status::TimeLimit : status::IterationLimit;
    case 5: return status::None;
    case 4:
      // Stopped on numerical trouble even after the other simplex (settleStopped): its point is a
      // best one only when it is feasible.
      if (clp->numberPrimalInfeasibilities() > 0) return dualType ? status::Unbounded : status::Infeasible;
      return status::NumericalBest;
    default: return status::NumericalBest;
  }
}

int LpProblem::Impl::runLp(Method m, Method* ran) {
  PointMoves& moved = newPointRun();
  // Bounds narrowed around the last optimal point leave it feasible, so optimal: a dual simplex
  // from its basis would end at once on it (an objective limit could still stop it, so not then).
  const bool limit = std::fabs(env->dbl(param::UpperObjectiveLimit)) < 1e75 ||
                     std::fabs(env->dbl(param::LowerObjectiveLimit)) < 1e75;
  if (intact && isDualTypeMethod(m) && !limit) {
    if (m == Method::NetworkDual) note("Network optimizer not available: running dual simplex.\n");
    dualType = true;
    userStop = false;
    solved = true;
    stat = status::Optimal;
    sub = 0;
    if (ran) *ran = Method::Dual;
    for (int p : dirty) dirtyMark[p] = 0;
    dirty.clear();
    moved.all = false;  // the point stays
    return err::Ok;
  }
  // Edits confined to a few independent parts: a dual simplex solves those parts alone.
  if (isDualTypeMethod(m) && !limit && settled && !dirty.empty()) {
    inMip = false;
    barrierLimit = false;
    inCrossover = false;
    invalidate();
    dualType = true;
    if (runParts()) {
      moved.all = false;  // the parts written back are listed
      if (m == Method::NetworkDual) note("Network optimizer not available: running dual simplex.\n");
      warm = true;
      method = Method::Dual;
      if (ran) *ran = Method::Dual;
      solved = true;
      stat = mapLpStatus();
      intact = stat == status::Optimal;
      return err::Ok;
    }
  }
  inMip = false;
  barrierLimit = false;
  inCrossover = false;
  applyLpParams();
  invalidate();
  dropLag();  // the run computes every dual afresh
  basicFixedKnown = false;
  dualType = isDualTypeMethod(m);
  Method actual = m;
  switch (m) {
    case Method::Dual:
      runSimplex(true);
      break;
    case Method::NetworkPrimal:
      note("Network optimizer not available: running primal simplex.\n");
      actual = Method::Primal;
      runSimplex(false);
      break;
    case Method::NetworkDual:
      note("Network optimizer not available: running dual simplex.\n");
      actual = Method::Dual;
      runSimplex(true);
      break;
    case Method::Barrier:
      runBarrier();
      break;
    case Method::Primal:
    default:
      actual = Method::Primal;
      runSimplex(false);
      break;
  }
  if (!barrierLimit) settleMadeUp();
  // CLP's simplex can take an unbounded problem for an infeasible one while it works on the scaled
  // matrix (its own program does the same). The first run after a load checks such an outcome once
  // more without scaling, whose answer holds.
  if (!warm && !userStop && !barrierLimit && clp->status() == 1 && clp->scalingFlag() != 0)
    recheckUnscaled(actual != Method::Primal);
  warm = true;
  method = actual;
  if (ran) *ran = actual;
  solved = true;
  stat = barrierLimit ? status::IterationLimit : mapLpStatus();
  if (stat == status::TimeLimit || stat == status::IterationLimit || userStop) {
    // A run a limit or the callback stopped may not have measured the point it leaves (a primal
    // simplex stopped before its first iteration keeps the counts of what ran before it, one
    // stopped in its first phase the objective with the penalties of that phase): the point's
    // feasibility and objective are measured now. Measuring resets CLP's status, which is put back.
    const int st = clp->status(), sec = clp->secondaryStatus();
    clp->checkSolution();
    clp->setProblemStatus(st);
    clp->setSecondaryStatus(sec);
  }
  intact = actual == Method::Dual && stat == status::Optimal;
  // A whole problem solved to optimality: every part is optimal.
  unsettle();
  settled = intact;
  objectiveKnown = intact;
  return err::Ok;
}

// ---- re-solves of independent parts ---------------------------------------------------------

void LpProblem::Impl::unsettle() {
  // Nothing reads the duals before a whole run computes them afresh (edits clear the outcome; the
  // rankings bring them up to date first); the parts' layout may be gone.
  dropLag();
  dropLive();
  settled = false;
  std::fill(marginReady.begin(), marginReady.end(), 0);
  surplusKnown = false;
  hubTouched = false;
  objectiveKnown = false;
  for (int p : dirty) dirtyMark[p] = 0;
  dirty.clear();
}

// Columns that share a row, and the rows they meet, belong to one part (a union-find over the
// matrix). Parts are numbered in the order of their first column, then of their first row.
void LpProblem::Impl::computeParts() {
  Parts& ps = parts;
  const int n = clp->numberColumns(), m = clp->numberRows();
  std::vector<int> up(static_cast<size_t>(n) + static_cast<size_t>(m));
  for (size_t k = 0; k < up.size(); ++k) up[k] = static_cast<int>(k);
  auto find = [&up](int k) {
    while (up[k] != k) {
      up[k] = up[up[k]];
      k = up[k];
    }
    return k;
  };
  const CoinPackedMatrix* a = clp->matrix();
  const CoinBigIndex* start = a->getVectorStarts();
  const int* length = a->getVectorLengths();
  const int* index = a->getIndices();
  const double* element = a->getElements();
  // Dense rows: at least 64 entries and eight times the average row.
  std::vector<int> rowLength(m, 0);
  CoinBigIndex nonzeros = 0;
  for (int j = 0; j < n; ++j)
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) ++rowLength[index[k]], ++nonzeros;
  const double dense = std::max(64.0, 8.0 * static_cast<double>(nonzeros) / std::max(1, m));
  std::vector<char> hub(m, 0);
  ps.hubRows.clear();
  for (int i = 0; i < m; ++i)
    if (rowLength[i] >= dense) hub[i] = 1, ps.hubRows.push_back(i);
  for (int j = 0; j < n; ++j)
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      if (hub[index[k]]) continue;
      const int r1 = find(j), r2 = find(n + index[k]);
      if (r1 != r2) up[std::max(r1, r2)] = std::min(r1, r2);
    }
  std::vector<int> hubOf(m, -1);
  for (size_t h = 0; h < ps.hubRows.size(); ++h) hubOf[ps.hubRows[h]] = static_cast<int>(h);
  ps.hubStart.assign(ps.hubRows.size() + 1, 0);
  for (size_t h = 0; h < ps.hubRows.size(); ++h) ps.hubStart[h + 1] = ps.hubStart[h] + rowLength[ps.hubRows[h]];
  ps.hubCol.resize(static_cast<size_t>(ps.hubStart.back()));
  ps.hubValue.resize(ps.hubCol.size());
  {
    std::vector<int> at(ps.hubStart.begin(), ps.hubStart.end() - 1);
    for (int j = 0; j < n; ++j)
      for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k)
        if (const int h = hubOf[index[k]]; h >= 0) {
          ps.hubCol[at[h]] = j;
          ps.hubValue[at[h]++] = element[k];
        }
  }
  std::vector<int> id(up.size(), -1);
  ps.count = 0;
  ps.ofCol.assign(n, 0);
  ps.ofRow.assign(m, 0);
  for (int k = 0; k < n + m; ++k) {
    if (k >= n && hub[k - n]) {
      ps.ofRow[k - n] = -1;
      continue;
    }
    int& p = id[find(k)];
    if (p < 0) p = ps.count++;
    if (k < n) ps.ofCol[k] = p;
    else ps.ofRow[k - n] = p;
  }
  auto group = [&ps](const std::vector<int>& of, std::vector<int>& first, std::vector<int>& members) {
    first.assign(static_cast<size_t>(ps.count) + 1, 0);
    for (int p : of)
      if (p >= 0) ++first[p + 1];
    for (int p = 0; p < ps.count; ++p) first[p + 1] += first[p];
    members.resize(static_cast<size_t>(first.back()));
    std::vector<int> at(first.begin(), first.end() - 1);
    for (size_t k = 0; k < of.size(); ++k)
      if (of[k] >= 0) members[at[of[k]]++] = static_cast<int>(k);
  };
  group(ps.ofCol, ps.colStart, ps.cols);
  group(ps.ofRow, ps.rowStart, ps.rows);
  ps.hubOwner.resize(ps.hubCol.size());
  for (size_t e = 0; e < ps.hubCol.size(); ++e) ps.hubOwner[e] = ps.ofCol[ps.hubCol[e]];
  ps.colHubStart.assign(static_cast<size_t>(n) + 1, 0);
  for (const int j : ps.hubCol) ++ps.colHubStart[j + 1];
  for (int j = 0; j < n; ++j) ps.colHubStart[j + 1] += ps.colHubStart[j];
  ps.colHubEntry.resize(ps.hubCol.size());
  {
    std::vector<int> at(ps.colHubStart.begin(), ps.colHubStart.end() - 1);
    for (size_t e = 0; e < ps.hubCol.size(); ++e) ps.colHubEntry[at[ps.hubCol[e]]++] = static_cast<int>(e);
  }
  hubX.clear();
  // Each part's columns in order of ps.cols: their entries on the part's own rows (by place in
  // the part); each part's entries on the dense rows (column by place in the part). For partHolds.
  ps.ownStart.assign(1, 0);
  ps.ownLocal.clear();
  ps.ownValue.clear();
  ps.partDenseStart.clear();
  ps.partDenseCol.clear();
  ps.partDenseRow.clear();
  ps.partDenseValue.clear();
  ps.hubPartStart.assign(1, 0);
  ps.hubParts.clear();
  if (!ps.hubRows.empty()) {
    std::vector<int> seen(ps.count, -1);
    for (size_t h = 0; h < ps.hubRows.size(); ++h) {
      for (int e = ps.hubStart[h]; e < ps.hubStart[h + 1]; ++e) {
        const int p = ps.hubOwner[e];
        if (seen[p] == static_cast<int>(h)) continue;
        seen[p] = static_cast<int>(h);
        ps.hubParts.push_back(p);
      }
      ps.hubPartStart.push_back(static_cast<int>(ps.hubParts.size()));
    }
    std::vector<int> place(m, 0);
    for (int p = 0; p < ps.count; ++p)
      for (int k = ps.rowStart[p]; k < ps.rowStart[p + 1]; ++k) place[ps.rows[k]] = k - ps.rowStart[p];
    for (const int j : ps.cols) {
      for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
        if (!hub[index[k]]) {
          ps.ownLocal.push_back(place[index[k]]);
          ps.ownValue.push_back(element[k]);
        }
      }
      ps.ownStart.push_back(static_cast<int>(ps.ownLocal.size()));
    }
    ps.partDenseStart.push_back(0);
    for (int p = 0; p < ps.count; ++p) {
      for (int k = ps.colStart[p]; k < ps.colStart[p + 1]; ++k) {
        const int j = ps.cols[k];
        for (CoinBigIndex e = start[j]; e < start[j] + length[j]; ++e)
          if (hub[index[e]]) {
            ps.partDenseCol.push_back(k - ps.colStart[p]);
            ps.partDenseRow.push_back(index[e]);
            ps.partDenseValue.push_back(element[e]);
          }
      }
      ps.partDenseStart.push_back(static_cast<int>(ps.partDenseCol.size()));
    }
  }
  dirtyMark.assign(ps.count, 0);
  dirty.clear();
  // Each part's dense rows (in the order of its first entry in each) and the place of its unit
  // responses to their duals (see partHolds; none for parts too large for it).
  ps.respRowStart.assign(1, 0);
  ps.respRows.clear();
  ps.respStart.assign(1, 0);
  ps.roomStart.assign(1, 0);
  for (int p = 0; p < ps.count && !ps.hubRows.empty(); ++p) {
    const int before = static_cast<int>(ps.respRows.size());
    for (int e = ps.partDenseStart[p]; e < ps.partDenseStart[p + 1]; ++e)
      if (std::find(ps.respRows.begin() + before, ps.respRows.end(), ps.partDenseRow[e]) == ps.respRows.end())
        ps.respRows.push_back(ps.partDenseRow[e]);
    ps.respRowStart.push_back(static_cast<int>(ps.respRows.size()));
    const size_t nc = ps.colStart[p + 1] - ps.colStart[p], nr = ps.rowStart[p + 1] - ps.rowStart[p];
    const size_t groups = ps.respRows.size() - static_cast<size_t>(before);
    ps.respStart.push_back(ps.respStart.back() + (nr <= 64 ? groups * (nc + nr) : 0));
    ps.roomStart.push_back(ps.roomStart.back() + (nr <= 64 ? 2 * (nc + nr) : 0));
  }
  partKey.clear();
  respReady.clear();
  marginReady.clear();
  coreKept.clear();
  surplusKnown = false;
  partResp.clear();
  ps.valid = true;
}

void LpProblem::Impl::touchColumn(int j) {
  if (!settled) return;
  if (!parts.valid) computeParts();
  const int p = parts.ofCol[j];
  if (p < static_cast<int>(marginReady.size())) marginReady[p] = 0;  // its bounds or cost moved
  if (!dirtyMark[p]) {
    dirtyMark[p] = 1;
    dirty.push_back(p);
  }
}

// Column j's bounds moved from e's: its part keeps its point and basis, and so stays optimal,
// when the point lies within the new bounds, a non-basic column still sits on a bound that did not
// move, and its reduced cost does not point into room the new bounds opened. Otherwise the part is
// touched. The part's kept margins (rooms measured from the old bounds) go either way.
void LpProblem::Impl::touchBounds(const BoundEdit& e) {
  if (!settled) return;
  const int j = e.col;
  const double lo = clp->columnLower()[j], up = clp->columnUpper()[j];
  if (lo == e.lower && up == e.upper) return;
  if (!parts.valid) computeParts();
  const double x = clp->primalColumnSolution()[j], dj = clp->dualColumnSolution()[j];
  const double tol = 1e-9 * std::max(1.0, std::fabs(x));
  bool keeps = clp->optimizationDirection() == 1 && clp->statusArray() && x >= lo - tol && x <= up + tol;
  if (keeps) {
    const double primalTol = clp->primalTolerance(), dualTol = clp->dualTolerance();
    switch (clp->getColumnStatus(j)) {
      case ClpSimplex::basic:
        break;
      case ClpSimplex::atLowerBound:
        keeps = lo == e.lower && x == lo && !(x < up - primalTol && dj < -dualTol);
        break;
      case ClpSimplex::atUpperBound:
        keeps = up == e.upper && x == up && !(x > lo + primalTol && dj > dualTol);
        break;
      default:  // fixed, free or superbasic: re-solved
        keeps = false;
        break;
    }
  }
  if (!keeps) {
    touchColumn(j);
    return;
  }
  const int p = parts.ofCol[j];
  if (p < static_cast<int>(marginReady.size())) marginReady[p] = 0;
}

void LpProblem::Impl::touchRow(int i) {
  if (!settled) return;
  if (!parts.valid) computeParts();
  const int p = parts.ofRow[i];
  if (p < 0) {
    hubTouched = true;
    return;
  }
  if (p < static_cast<int>(marginReady.size())) marginReady[p] = 0;
  if (!dirtyMark[p]) {
    dirtyMark[p] = 1;
    dirty.push_back(p);
  }
}

// Column k of `sub`, column j of the problem, with the problem's bounds, status and value. A column
// fixed when the basis was taken and freed since starts on the bound its reduced cost prefers. A
// non-basic column whose reduced cost points into unbounded room (a run switched on) would start
// the dual simplex dual infeasible: CLP would then put a bound of its own there and end with a
// primal clean-up from a fresh factorization. A temporary bound far out, with the column on it,
// starts it dual feasible instead (listed in subEased; see dualSubproblem).
void LpProblem::Impl::easeColumn(ClpSimplex& sub, int k, int j, double dualTol, bool unsure) {
  const double lower = sub.columnLower()[k], upper = sub.columnUpper()[k];
  const double d = clp->optimizationDirection() * clp->dualColumnSolution()[j];
  ClpSimplex::Status s = sub.getColumnStatus(k);
  if (s == ClpSimplex::isFixed && lower < upper) {
    const bool up = upper < 1e30 && (lower < -1e30 || d < 0.0);
    s = up ? ClpSimplex::atUpperBound : lower > -1e30 ? ClpSimplex::atLowerBound : ClpSimplex::isFree;
    if (s != ClpSimplex::isFree) sub.primalColumnSolution()[k] = up ? upper : lower;
    sub.setColumnStatus(k, s);
  }
  if (s == ClpSimplex::atLowerBound && upper > 1e30 && d < -dualTol) {
    const double room = 1e6 * std::max(1.0, std::fabs(lower));
    sub.setColumnUpper(k, lower + room);
    sub.setColumnStatus(k, ClpSimplex::atUpperBound);
    sub.primalColumnSolution()[k] = lower + room;
    subEased.push_back(k);
  } else if (s == ClpSimplex::atUpperBound && lower < -1e30 && d > dualTol) {
    const double room = 1e6 * std::max(1.0, std::fabs(upper));
    sub.setColumnLower(k, upper - room);
    sub.setColumnStatus(k, ClpSimplex::atLowerBound);
    sub.primalColumnSolution()[k] = upper - room;
    subEased.push_back(k);
  } else if (unsure && s == ClpSimplex::atLowerBound && upper > 1e30) {
    // Its reduced cost at the core's duals is not known: with both bounds finite the dual simplex
    // puts it on the side that cost asks for.
    sub.setColumnUpper(k, lower + 1e6 * std::max(1.0, std::fabs(lower)));
    subEased.push_back(k);
  } else if (unsure && s == ClpSimplex::atUpperBound && lower < -1e30) {
    sub.setColumnLower(k, upper - 1e6 * std::max(1.0, std::fabs(upper)));
    subEased.push_back(k);
  }
}

// Loads the columns `cols` and rows `rows` of the problem into `sub` as a problem of its own (CLP's
// subset copy would also copy the whole problem's factorization), with their part of the basis
// and of the point; row k's bounds and activity are less shift[k] when `shift` is given (the
// activity columns left out give that row). Returns the cost of the loaded columns at the point.
double LpProblem::Impl::loadSubproblem(ClpSimplex& sub, const int* cols, int nc, const int* rows, int nr,
                                       const double* shift, bool ease) {
  const CoinPackedMatrix* a = clp->matrix();
  const CoinBigIndex* start = a->getVectorStarts();
  const int* length = a->getVectorLengths();
  const int* rowIndex = a->getIndices();
  const double* element = a->getElements();
  const double* x = clp->primalColumnSolution();
  const double* act = clp->primalRowSolution();
  const double* cost = clp->objective();
  std::vector<int>& local = partRow;  // each row's place in the subproblem
  local.resize(clp->numberRows());
  for (int k = 0; k < nr; ++k) local[rows[k]] = k;
  std::vector<int> index;
  std::vector<CoinBigIndex> starts(1, 0);
  std::vector<double> value, lower(nc), upper(nc), obj(nc), rowLo(nr), rowUp(nr);
  for (int k = 0; k < nc; ++k) {
    const int j = cols[k];
    for (CoinBigIndex e = start[j]; e < start[j] + length[j]; ++e) {
      index.push_back(local[rowIndex[e]]);
      value.push_back(element[e]);
    }
    starts.push_back(static_cast<CoinBigIndex>(index.size()));
    lower[k] = clp->columnLower()[j];
    upper[k] = clp->columnUpper()[j];
    obj[k] = cost[j];
  }
  for (int k = 0; k < nr; ++k) {
    rowLo[k] = clp->rowLower()[rows[k]] - (shift ? shift[k] : 0.0);
    rowUp[k] = clp->rowUpper()[rows[k]] - (shift ? shift[k] : 0.0);
  }
  const CoinPackedMatrix block(true, nr, nc, static_cast<CoinBigIndex>(index.size()), value.data(), index.data(),
                               starts.data(), nullptr);
  sub.loadProblem(block, lower.data(), upper.data(), obj.data(), rowLo.data(), rowUp.data());
  sub.setOptimizationDirection(clp->optimizationDirection());
  sub.createStatus();
  double before = 0;
  const double dualTol = env->dbl(param::OptimalityTolerance);
  subEased.clear();
  subCols = cols;
  for (int k = 0; k < nc; ++k) {
    sub.setColumnStatus(k, clp->getColumnStatus(cols[k]));
    sub.primalColumnSolution()[k] = x[cols[k]];
    before += cost[cols[k]] * x[cols[k]];
    if (ease) easeColumn(sub, k, cols[k], dualTol, false);
  }
  for (int k = 0; k < nr; ++k) {
    sub.setRowStatus(k, clp->getRowStatus(rows[k]));
    sub.primalRowSolution()[k] = act[rows[k]] - (shift ? shift[k] : 0.0);
  }
  return before;
}

// Writes the point, duals, reduced costs and basis of `sub`, loaded by loadSubproblem with the same
// arguments, back into the problem. Returns the cost of its columns at the new point.
double LpProblem::Impl::storeSubproblem(const ClpSimplex& sub, const int* cols, int nc, const int* rows, int nr,
                                        const double* shift) {
  double* x = clp->primalColumnSolution();
  double* dj = clp->dualColumnSolution();
  double* act = clp->primalRowSolution();
  double* pi = clp->dualRowSolution();
  const double* cost = clp->objective();
  const double* px = sub.getColSolution();
  const double* pdj = sub.getReducedCost();
  double after = 0;
  std::vector<int>& moved = pointMoves[pointRun % kPointRuns].cols;
  moved.insert(moved.end(), cols, cols + nc);
  for (int k = 0; k < nc; ++k) {
    x[cols[k]] = px[k];
    dj[cols[k]] = pdj[k];
    // Bound edits note a column's basic fixed state themselves: here only a new status can change it.
    const ClpSimplex::Status s = sub.getColumnStatus(k);
    if (s != clp->getColumnStatus(cols[k])) {
      clp->setColumnStatus(cols[k], s);
      noteBasicFixed(cols[k]);
    }
    after += cost[cols[k]] * px[k];
  }
  const double* pact = sub.getRowActivity();
  const double* ppi = sub.getRowPrice();
  for (int k = 0; k < nr; ++k) {
    act[rows[k]] = pact[k] + (shift ? shift[k] : 0.0);
    pi[rows[k]] = ppi[k];
    clp->setRowStatus(rows[k], sub.getRowStatus(k));
  }
  return after;
}

// A dual simplex on `sub`, loaded by loadSubproblem (or kept: see liveCore), from its work areas as
// `options` says (see runSimplex). Columns that started on a temporary bound get their own bounds
// back; when one ended on it, or the run ended other than optimal, the run goes on from where it
// stopped, so that the outcome is the one of the problem as loaded.
void LpProblem::Impl::dualSubproblem(ClpSimplex& sub, int options) {
  // A re-solve from a basis a few pivots away: the factorization its updates leave is kept rather
  // than rebuilt at the end (as for the whole problem's re-solves).
  // CLP's check of the rim (every bound and cost) before each run costs these small models as much
  // as a few pivots, and their values are the problem's own. It stays for a model it would stop:
  // one without rows, columns or entries, or with a bound above the other.
  const int nc = sub.numberColumns(), nr = sub.numberRows();
  bool rimSound = nc > 0 && nr > 0 && sub.getNumElements() > 0;
  const double *colLo = sub.columnLower(), *colUp = sub.columnUpper();
  for (int k = 0; k < nc && rimSound; ++k) rimSound = colLo[k] <= colUp[k];
  const double *rowLo = sub.rowLower(), *rowUp = sub.rowUpper();
  for (int k = 0; k < nr && rimSound; ++k) rimSound = rowLo[k] <= rowUp[k];
  constexpr int kNoRimCheck = 128;
  sub.setSpecialOptions((sub.specialOptions() & ~kNoRimCheck) | 2048 | (rimSound ? kNoRimCheck : 0));
  sub.dual(0, options);
  if (!subEased.empty()) {
    const double* lo = clp->columnLower();
    const double* up = clp->columnUpper();
    bool again = sub.status() != 0 && !userStop;
    for (const int k : subEased) {
      const int j = subCols[k];
      const ClpSimplex::Status s = sub.getColumnStatus(k);
      if ((s == ClpSimplex::atUpperBound && sub.columnUpper()[k] != up[j]) ||
          (s == ClpSimplex::atLowerBound && sub.columnLower()[k] != lo[j]))
        again = !userStop;
      sub.setColumnBounds(k, lo[j], up[j]);
      if (s == ClpSimplex::atUpperBound && up[j] > 1e30)
        sub.setColumnStatus(k, lo[j] > -1e30 ? ClpSimplex::atLowerBound : ClpSimplex::isFree);
      else if (s == ClpSimplex::atLowerBound && lo[j] < -1e30)
        sub.setColumnStatus(k, up[j] < 1e30 ? ClpSimplex::atUpperBound : ClpSimplex::isFree);
    }
    subEased.clear();
    if (again) {
      const int iterations = sub.numberIterations();
      sub.dual(0, options & 1 ? 1 | 2 | 4 : 0);
      sub.setNumberIterations(sub.numberIterations() + iterations);
    }
  }
  // A run that started dual infeasible (a cost moved into a column's unbounded room) can end
  // "optimal" from kept work areas with the column still on the bound CLP made up for it: that
  // point is not the problem's, whose own re-solve then says what the problem is.
  if (sub.status() == 0 && onMadeUpBound(sub)) sub.setProblemStatus(4);
}

// Whether a column or row of `sub` is non-basic on a bound it does not have.
bool LpProblem::Impl::onMadeUpBound(const ClpSimplex& sub) {
  const int nc = sub.numberColumns(), nr = sub.numberRows();
  const double *colLo = sub.columnLower(), *colUp = sub.columnUpper();
  for (int k = 0; k < nc; ++k) {
    const ClpSimplex::Status s = sub.getColumnStatus(k);
    if ((s == ClpSimplex::atUpperBound && colUp[k] > 1e30) || (s == ClpSimplex::atLowerBound && colLo[k] < -1e30))
      return true;
  }
  const double *rowLo = sub.rowLower(), *rowUp = sub.rowUpper();
  for (int k = 0; k < nr; ++k) {
    const ClpSimplex::Status s = sub.getRowStatus(k);
    if ((s == ClpSimplex::atUpperBound && rowUp[k] > 1e30) || (s == ClpSimplex::atLowerBound && rowLo[k] < -1e30))
      return true;
  }
  return false;
}

// Whether `model`, which CLP calls optimal, ends at a point of CLP's own making rather than at an
// optimum of the problem. The dual simplex starts from bounds of its own on the columns whose cost
// points into unbounded room (a column in no row with an improving cost, a ray through a free
// column) and widens them fivefold whenever its optimum sits on one of them; past 1e20 it gives up
// and calls that point optimal, with values beyond the problem's infinity and the columns still on
// bounds they do not have.
bool LpProblem::Impl::madeUpOptimum(const ClpSimplex& model) {
  if (model.status() != 0) return false;
  if (onMadeUpBound(model)) return true;
  const double* x = model.primalColumnSolution();
  const double* act = model.primalRowSolution();
  if (!x || !act) return false;
  for (int j = 0; j < model.numberColumns(); ++j)
    if (!(std::fabs(x[j]) < kInfinity)) return true;
  for (int i = 0; i < model.numberRows(); ++i)
    if (!(std::fabs(act[i]) < kInfinity)) return true;
  return false;
}

// A made-up optimum of `model` is settled by the primal simplex from the slack basis, which tells
// an unbounded problem from a bounded one. Whether it had to.
bool LpProblem::Impl::settleMadeUpOptimum(ClpSimplex& model) {
  if (!madeUpOptimum(model)) return false;
  model.allSlackBasis(true);
  model.primal();
  return true;
}

void LpProblem::Impl::settleMadeUp() {
  if (userStop || !madeUpOptimum(*clp)) return;
  note("The simplex ended on bounds of its own beyond the problem's infinity: the primal simplex settles the status.\n");
  cool();
  settleMadeUpOptimum(*clp);
  settleStopped(false);
}

// A dual simplex over the touched parts only, each as a problem of its own started from its part
// of the basis. The constraint matrix is block diagonal over the parts, so the basis is too: a
// pivot of one part never moves another, and a part without edits stays at its optimal point.
// Solving the touched parts alone therefore reaches the point a dual simplex of the whole problem
// reaches, at the cost of those parts rather than of the whole problem (the heuristics fix a few
// bounds between re-solves). The first part that does not end optimal ends the run with its
// status (an infeasible part makes the problem infeasible); it and the parts not reached stay
// touched. False, and nothing changed, when the touched parts are too large a share of the problem
// or one of them has no rows or no columns; false after a part in numerical trouble, whose whole
// problem is then solved as usual.
bool LpProblem::Impl::runParts() {
  if (!parts.valid || parts.count < 2) return false;
  const Parts& ps = parts;
  const int n = clp->numberColumns(), m = clp->numberRows();
  std::sort(dirty.begin(), dirty.end());
  long long size = 0;
  for (int p : dirty) {
    const int nc = ps.colStart[p + 1] - ps.colStart[p], nr = ps.rowStart[p + 1] - ps.rowStart[p];
    if (nc == 0 || nr == 0) return false;
    size += nc + nr;
  }
  // A whole problem kept hot re-solves a large share of itself faster than its parts one by one;
  // one that must be factorized afresh (cold, or a basis copied in) does not.
  if (size * 4 > static_cast<long long>(n) + m) return false;
  // With dense rows left out, the parts are joined through those rows' duals: see runCore.
  if (!ps.hubRows.empty()) return runCore();
  surplusKnown = false;
  const double* x = clp->primalColumnSolution();
  const double* cost = clp->objective();
  if (!clp->statusArray()) return false;
  double total = clp->objectiveValue() + clp->objectiveOffset();
  if (!objectiveKnown) {
    total = 0;
    for (int j = 0; j < n; ++j) total += cost[j] * x[j];
  }
  int outcome = 0, secondary = 0, iterations = 0, primalCount = 0, dualCount = 0;
  double primalSum = 0, dualSum = 0;
  bool changed = false, trouble = false;
  for (const int p : dirty) {
    const int* cols = ps.cols.data() + ps.colStart[p];
    const int* rows = ps.rows.data() + ps.rowStart[p];
    const int nc = ps.colStart[p + 1] - ps.colStart[p], nr = ps.rowStart[p + 1] - ps.rowStart[p];
    ClpSimplex part;
    const double before = loadSubproblem(part, cols, nc, rows, nr, nullptr, false);
    applyLpParams(part);
    part.setLogLevel(0);  // a part's own summary would read as the whole problem's
    setRefactorInterval(part);
    part.passInMessageHandler(&router);
    ClpProgress h(this);
    part.passInEventHandler(&h);
    objectiveOffset = total - before - clp->objectiveOffset();
    dualSubproblem(part, 0);
    objectiveOffset = 0;
    const int st = part.status();
    // A part optimal only in its scaled model (the unscaled point has infeasibilities) would stay
    // settled at a point that is not optimal: the whole problem re-solves instead, and says so.
    if ((!userStop && st != 0 && st != 1 && st != 2 && st != 3) || OptimalOnlyScaled(part)) {
      trouble = true;
      break;
    }
    changed = true;
    const double after = storeSubproblem(part, cols, nc, rows, nr, nullptr);
    total += after - before;
    iterations += part.numberIterations();
    primalCount += part.numberPrimalInfeasibilities();
    primalSum += part.sumPrimalInfeasibilities();
    dualCount += part.numberDualInfeasibilities();
    dualSum += part.sumDualInfeasibilities();
    if (userStop || st != 0) {
      outcome = userStop ? 5 : st;
      secondary = part.secondaryStatus();
      break;
    }
    dirtyMark[p] = 0;
  }
  // The whole problem's work areas and factorization no longer match its basis.
  if (changed) cool();
  if (trouble) return false;
  // Parts solved to optimality leave the touched list; the one that stopped the run and those
  // not reached stay on it.
  dirty.erase(std::remove_if(dirty.begin(), dirty.end(), [this](int p) { return !dirtyMark[p]; }),
              dirty.end());
  clp->setProblemStatus(outcome);
  clp->setSecondaryStatus(secondary);
  clp->setObjectiveValue(total - clp->objectiveOffset());
  objectiveKnown = true;
  clp->setNumberIterations(iterations);
  clp->setNumberPrimalInfeasibilities(primalCount);
  clp->setSumPrimalInfeasibilities(primalSum);
  clp->setNumberDualInfeasibilities(dualCount);
  clp->setSumDualInfeasibilities(dualSum);
  return true;
}

// A re-solve after edits confined to a few parts of a problem whose parts are joined by dense rows.
// The core (the dense rows, the touched parts and the parts whose basis holds more basics than they
// have rows, the extra ones serving the dense rows) is solved as one problem, with the activity
// the other parts give the dense rows held where it stands. Every part outside the core has a
// basis square on its own rows, so its point does not move, and it stays optimal unless the dense
// rows' duals changed enough to turn one of its reduced costs; those parts join the core and it is
// solved again (see settleCore). False, with nothing changed, when the core grows past a quarter
// of the problem or ends other than optimal: the whole problem then re-solves from where it stood,
// its kept work areas still valid. True, with nothing changed, after a stop request.
bool LpProblem::Impl::runCore() {
  const Parts& ps = parts;
  const int n = clp->numberColumns(), m = clp->numberRows();
  if (hubTouched || clp->optimizationDirection() != 1 || !clp->statusArray()) return false;
  // Basics less own rows by part, kept between re-solves: only the parts edited since (the dirty
  // ones) and those a core re-solve wrote back change it.
  std::vector<int>& surplus = partSurplus;
  if (!surplusKnown || surplus.size() != static_cast<size_t>(ps.count)) {
    surplus.assign(ps.count, 0);
    for (int j = 0; j < n; ++j)
      if (clp->getColumnStatus(j) == ClpSimplex::basic) ++surplus[ps.ofCol[j]];
    for (int i = 0; i < m; ++i)
      if (ps.ofRow[i] >= 0 && clp->getRowStatus(i) != ClpSimplex::basic) --surplus[ps.ofRow[i]];
    surplusParts.clear();
    surplusSlot.assign(ps.count, 0);
    surplusBelow = 0;
    for (int p = 0; p < ps.count; ++p) {
      const int v = surplus[p];
      surplus[p] = 0;
      setSurplus(p, v);
    }
    surplusKnown = true;
  } else {
    for (const int p : dirty) countSurplus(p);
  }
  if (surplusBelow > 0) return false;
  PartMarks& core = coreMarks;
  core.reset(ps.count);
  for (const int p : surplusParts) core.mark(p);
  for (const int p : dirty) core.mark(p);
  // The parts that had to join the last core are mostly the ones at the margin of the dense rows
  // again: they start in it, which spares the rounds that would take them in once more.
  for (const int p : coreKept)
    if (p < ps.count) core.mark(p);
  const double* x = clp->primalColumnSolution();
  const double* cost = clp->objective();
  double total = clp->objectiveValue() + clp->objectiveOffset();
  if (!objectiveKnown) {
    total = 0;
    for (int j = 0; j < n; ++j) total += cost[j] * x[j];
  }
  int iterations = 0;
  // A stop request ends the run with nothing changed (status None); the next run starts over.
  if (!settleCore(core, &total, &iterations)) return userStop;
  for (const int p : core.list) {
    countSurplus(p);
    if (p < static_cast<int>(marginReady.size())) {
      marginReady[p] = 0;
      if (rowsLag[p] == 1) rowsLag[p] = 2;  // its rows' duals solved afresh
    }
  }
  for (const int p : dirty) dirtyMark[p] = 0;
  dirty.clear();
  // The kept factorization no longer fits the basis; the kept scaling, row copy and work areas
  // still fit the problem, as after a basis copied in.
  if (hot) {
    clp->setWhatsChanged(clp->whatsChanged() & ~BASIS_SAME);
    basisCopied = true;
  }
  clp->setProblemStatus(0);
  clp->setSecondaryStatus(0);
  clp->setObjectiveValue(total - clp->objectiveOffset());
  objectiveKnown = true;
  clp->setNumberIterations(iterations);
  clp->setNumberPrimalInfeasibilities(0);
  clp->setSumPrimalInfeasibilities(0);
  clp->setNumberDualInfeasibilities(0);
  clp->setSumDualInfeasibilities(0);
  return true;
}

void LpProblem::Impl::countSurplus(int p) {
  const Parts& ps = parts;
  int basics = 0;
  for (int k = ps.colStart[p]; k < ps.colStart[p + 1]; ++k)
    if (clp->getColumnStatus(ps.cols[k]) == ClpSimplex::basic) ++basics;
  for (int k = ps.rowStart[p]; k < ps.rowStart[p + 1]; ++k)
    if (clp->getRowStatus(ps.rows[k]) != ClpSimplex::basic) --basics;
  setSurplus(p, basics);
}

void LpProblem::Impl::setSurplus(int p, int value) {
  int& s = partSurplus[p];
  if (s < 0) --surplusBelow;
  if (value < 0) ++surplusBelow;
  if (s > 0 && value <= 0) {
    const int at = surplusSlot[p] - 1, last = surplusParts.back();
    surplusParts[at] = last;
    surplusSlot[last] = at + 1;
    surplusParts.pop_back();
    surplusSlot[p] = 0;
  } else if (s <= 0 && value > 0) {
    surplusParts.push_back(p);
    surplusSlot[p] = static_cast<int>(surplusParts.size());
  }
  s = value;
}

// Whether part p, outside the core, stays optimal when the dense rows' duals move by dPi (by row;
// 0 off the dense rows). Its basis is square on its own rows: the duals of those rows move by dy
// with dy·B = dc on its basic columns, where dc = -dPi·A on the dense rows, and its reduced costs
// by dc - dy·A. True with the changes appended to `moves` (columns as j, rows as n + i) when every
// non-basic column and row keeps a reduced cost of the sign its bounds allow. Otherwise *early is
// the share of the move after which its first value turns (0 for a part it cannot test): a dual
// simplex moving the duals that way would meet the parts in that order.
bool LpProblem::Impl::partHolds(int p, const std::vector<double>& dPi, std::vector<Move>* moves, double* early) {
  catchUpRows(p);
  bool broken = false;
  double step = 1.0;
  const Parts& ps = parts;
  const int n = clp->numberColumns();
  const int first = ps.colStart[p];
  const int* cols = ps.cols.data() + first;
  const int* rows = ps.rows.data() + ps.rowStart[p];
  const int nc = ps.colStart[p + 1] - first, nr = ps.rowStart[p + 1] - ps.rowStart[p];
  // The cost change each column sees through the dense rows (the columns with one, in `changed`).
  std::vector<double>& dc = coreWork.dc;
  std::vector<int>& changed = coreWork.changed;
  if (dc.size() < static_cast<size_t>(nc)) dc.resize(nc, 0.0);
  changed.clear();
  bool basicMoves = false;
  for (int e = ps.partDenseStart[p]; e < ps.partDenseStart[p + 1]; ++e) {
    const double v = dPi[ps.partDenseRow[e]];
    if (v == 0.0) continue;
    const int k = ps.partDenseCol[e];
    if (dc[k] == 0.0) changed.push_back(k);
    dc[k] -= v * ps.partDenseValue[e];
  }
  // A column met twice (entries in several dense rows) may have come back to 0 between them.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const int k : changed)
    if (clp->getColumnStatus(cols[k]) == ClpSimplex::basic) basicMoves = true;
  const double dualTol = clp->dualTolerance(), primalTol = clp->primalTolerance();
  const double* x = clp->primalColumnSolution();
  const double* dj = clp->dualColumnSolution();
  // A reduced cost d, moved by dd, of a non-basic value v in [lo, up] must not point into the room
  // it has.
  auto fits = [&](double d, double dd, double v, double lo, double up) {
    if (v < up - primalTol && d + dd < -dualTol)
      broken = true, step = std::min(step, dd < 0.0 ? std::max(0.0, (d + dualTol) / -dd) : 0.0);
    if (v > lo + primalTol && d + dd > dualTol)
      broken = true, step = std::min(step, dd > 0.0 ? std::max(0.0, (dualTol - d) / dd) : 0.0);
  };
  auto untestable = [&] {
    broken = true;
    step = 0.0;
  };
  const size_t before = moves->size();
  auto finish = [&] {
    for (const int k : changed) dc[k] = 0.0;
    if (broken) moves->resize(before), *early = step;
    return !broken;
  };
  if (!basicMoves) {
    // The duals of the part's rows stay; only the changed columns' reduced costs move.
    for (const int k : changed) {
      const int j = cols[k];
      if (dc[k] == 0.0) continue;
      fits(dj[j], dc[k], x[j], clp->columnLower()[j], clp->columnUpper()[j]);
      moves->push_back({j, dc[k]});
    }
    return finish();
  }
  // The part's response to a unit move of each dense row's dual it has entries in: the moves of
  // its non-basic columns' reduced costs (by place k) and of its rows' duals (nc + k), through
  // dy = M⁻¹·dc_B, where row b of M holds basic column b's entries on the part's rows (a basic row
  // contributes a unit row, so its dual stays where it is). A move of several rows is the sum of
  // their responses weighted by their moves. The responses are kept, in one array walked part by
  // part, until the part's basis changes: the basis they were computed for is kept as its basic
  // columns by place k in the part, then its basic rows as -1 - place. A response touches a few of
  // the part's values (the basis's path from the dense row's entries): only those are kept, each
  // row's as places and moves at the start of its stretch.
  if (nr > 64) return untestable(), finish();
  if (partKey.size() != ps.rows.size() || respReady.size() != static_cast<size_t>(ps.count)) {
    partKey.assign(ps.rows.size(), 0);
    respReady.assign(ps.count, 0);
    partResp.assign(ps.respStart.back(), 0.0);
    respIndex.assign(ps.respStart.back(), 0);
    respTarget.assign(ps.respStart.back(), 0);
    respCount.assign(ps.respRows.size(), 0);
    respColumns.assign(ps.respRows.size(), 0);
    watchAt.assign(ps.roomStart.back() / 2, 0);
    watchCount.assign(ps.count, 0);
    dropLag();
    rowsLag.assign(ps.count, 0);
    rowsAt.assign(ps.respRows.size(), 0.0);
    marginReady.assign(ps.count, 0);
    marginRef.assign(ps.respRows.size(), 0.0);
    marginRoom.assign(ps.roomStart.back(), 0.0);
    marginInv.assign(2 * ps.respRows.size(), 0.0);
  }
  int* key = partKey.data() + ps.rowStart[p];
  std::vector<int>& place = coreWork.place;
  if (place.size() < static_cast<size_t>(nc)) place.resize(nc);
  bool same = respReady[p] != 0;
  int b = 0;
  for (int k = 0; k < nc; ++k) {
    place[k] = -1;
    if (clp->getColumnStatus(cols[k]) != ClpSimplex::basic) continue;
    if (b == nr) return untestable(), finish();
    same = same && key[b] == k;
    place[k] = b++;
  }
  for (int k = 0; k < nr; ++k) {
    if (clp->getRowStatus(rows[k]) != ClpSimplex::basic) continue;
    if (b == nr) return untestable(), finish();
    same = same && key[b] == -1 - k;
    ++b;
  }
  if (b != nr) return untestable(), finish();
  const size_t width = static_cast<size_t>(nc) + static_cast<size_t>(nr);
  const int groups = ps.respRowStart[p + 1] - ps.respRowStart[p];
  const int* groupRow = ps.respRows.data() + ps.respRowStart[p];
  double* response = partResp.data() + ps.respStart[p];
  int* responseIndex = respIndex.data() + ps.respStart[p];
  int* responseTarget = respTarget.data() + ps.respStart[p];
  int* responseCount = respCount.data() + ps.respRowStart[p];
  int* responseColumns = respColumns.data() + ps.respRowStart[p];
  int* watch = watchAt.data() + ps.roomStart[p] / 2;
  if (!same) {
    respReady[p] = 0;
    marginReady[p] = 0;
    b = 0;
    for (int k = 0; k < nc; ++k)
      if (place[k] >= 0) key[b++] = k;
    for (int k = 0; k < nr; ++k)
      if (clp->getRowStatus(rows[k]) == ClpSimplex::basic) key[b++] = -1 - k;
    // M factorized once with partial pivoting (the pivots, and the rows below them, as a Gauss-Jordan
    // elimination of [M | I] takes them: each pivot row divided by its pivot first), then solved
    // once per dense row: the responses need M⁻¹ applied to a few vectors, not M⁻¹ itself.
    std::vector<double>& mat = coreWork.mat;
    const size_t w = static_cast<size_t>(nr);
    mat.assign(w * w, 0.0);
    for (int r = 0; r < nr; ++r) {
      const int k = key[r];
      if (k >= 0) {
        for (int e = ps.ownStart[first + k]; e < ps.ownStart[first + k + 1]; ++e)
          mat[r * w + ps.ownLocal[e]] = ps.ownValue[e];
      } else {
        mat[r * w + (-1 - k)] = 1.0;
      }
    }
    std::vector<int>& swapped = coreWork.swapped;  // the row each step took its pivot from
    std::vector<double>& pivots = coreWork.pivots;
    swapped.resize(w);
    pivots.resize(w);
    for (int c = 0; c < nr; ++c) {
      int pivot = c;
      for (int r = c + 1; r < nr; ++r)
        if (std::fabs(mat[r * w + c]) > std::fabs(mat[pivot * w + c])) pivot = r;
      const double pv = mat[pivot * w + c];
      if (std::fabs(pv) < 1e-9) return untestable(), finish();
      swapped[c] = pivot;
      if (pivot != c)
        for (size_t k = 0; k < w; ++k) std::swap(mat[pivot * w + k], mat[c * w + k]);
      pivots[c] = pv;
      for (size_t k = c + 1; k < w; ++k) mat[c * w + k] /= pv;
      for (int r = c + 1; r < nr; ++r) {
        const double f = mat[r * w + c];  // kept there as the step's multiplier
        if (f == 0.0) continue;
        for (size_t k = c + 1; k < w; ++k) mat[r * w + k] -= f * mat[c * w + k];
      }
    }
    std::vector<double>& dcu = coreWork.dcu;
    std::vector<double>& dy = coreWork.dy;
    std::vector<double>& dense = coreWork.dense;  // the responses in full, by dense row
    dense.assign(groups * width, 0.0);
    for (int h = 0; h < groups; ++h) {
      dcu.assign(nc, 0.0);
      for (int e = ps.partDenseStart[p]; e < ps.partDenseStart[p + 1]; ++e)
        if (ps.partDenseRow[e] == groupRow[h]) dcu[ps.partDenseCol[e]] -= ps.partDenseValue[e];
      dy.assign(nr, 0.0);
      bool any = false;
      for (int k = 0; k < nc; ++k)
        if (place[k] >= 0 && dcu[k] != 0.0) dy[place[k]] = dcu[k], any = true;
      if (any) {
        // The rows' exchanges first: each step's multipliers moved with their rows.
        for (int c = 0; c < nr; ++c)
          if (swapped[c] != c) std::swap(dy[c], dy[swapped[c]]);
        for (int c = 0; c < nr; ++c) {
          const double v = dy[c] /= pivots[c];
          if (v == 0.0) continue;
          for (int r = c + 1; r < nr; ++r) dy[r] -= mat[r * w + c] * v;
        }
        for (int c = nr - 1; c > 0; --c) {
          const double v = dy[c];
          if (v == 0.0) continue;
          for (int r = 0; r < c; ++r) dy[r] -= mat[r * w + c] * v;
        }
      }
      double* g = dense.data() + h * width;
      for (int k = 0; k < nc; ++k) {
        if (place[k] >= 0) continue;
        double d = dcu[k];
        for (int e = ps.ownStart[first + k]; e < ps.ownStart[first + k + 1]; ++e)
          d -= dy[ps.ownLocal[e]] * ps.ownValue[e];
        g[k] = d;
      }
      for (int k = 0; k < nr; ++k) g[nc + k] = dy[k];
    }
    // The values some response moves are watched (by their index in the whole problem, rows
    // after the columns); the responses are kept back to back, each entry naming its watched value.
    std::vector<int>& watchOf = coreWork.place2;
    watchOf.assign(width, -1);
    int watched = 0;
    for (size_t t = 0; t < width; ++t) {
      for (int h = 0; h < groups; ++h)
        if (dense[h * width + t] != 0.0) {
          watchOf[t] = watched;
          watch[watched++] = t < static_cast<size_t>(nc) ? cols[t] : n + rows[t - nc];
          break;
        }
    }
    watchCount[p] = watched;
    // The moves of the columns (t < nc) come first, dense row by dense row, then those of the rows:
    // a move of the reduced costs alone reads one stretch.
    int at = 0;
    for (int h = 0; h < groups; ++h) {
      const int from = at;
      for (size_t t = 0; t < static_cast<size_t>(nc); ++t)
        if (const double d = dense[h * width + t]; d != 0.0) {
          responseIndex[at] = watchOf[t];
          responseTarget[at] = watch[watchOf[t]];
          response[at++] = d;
        }
      responseColumns[h] = at - from;
    }
    for (int h = 0; h < groups; ++h) {
      const int from = at;
      for (size_t t = static_cast<size_t>(nc); t < width; ++t)
        if (const double d = dense[h * width + t]; d != 0.0) {
          responseIndex[at] = watchOf[t];
          responseTarget[at] = watch[watchOf[t]];
          response[at++] = d;
        }
      responseCount[h] = responseColumns[h] + at - from;
    }
    respReady[p] = 1;
  }
  const int watched = watchCount[p];
  std::vector<double>& delta = coreWork.delta;
  delta.assign(watched, 0.0);
  forEachStretch(p, [&](int h, int from, int to) {
    const double v = dPi[groupRow[h]];
    if (v == 0.0) return;
    for (int e = from; e < to; ++e) delta[responseIndex[e]] += v * response[e];
  });
  const double* act = clp->primalRowSolution();
  const double* pi = clp->dualRowSolution();
  // Whether watched value w is basic, its reduced cost or dual, value and bounds.
  auto valueOf = [&](int w, double* d, double* v, double* lo, double* up) {
    const int gi = watch[w];
    if (gi < n) {
      *d = dj[gi], *v = x[gi], *lo = clp->columnLower()[gi], *up = clp->columnUpper()[gi];
      return clp->getColumnStatus(gi) == ClpSimplex::basic;
    }
    const int i = gi - n;
    *d = pi[i], *v = act[i], *lo = clp->rowLower()[i], *up = clp->rowUpper()[i];
    return clp->getRowStatus(i) == ClpSimplex::basic;
  };
  for (int w = 0; w < watched; ++w) {
    if (delta[w] == 0.0) continue;
    double d, v, lo, up;
    if (!valueOf(w, &d, &v, &lo, &up)) fits(d, delta[w], v, lo, up);
    moves->push_back({watch[w], delta[w]});
  }
  if (!broken) {
    // The part holds at the moved duals: keep them and each value's room there (up to the
    // tolerance the test above allows, on each side it has room), so that a later move of those
    // duals is tested from the part's responses alone while its basis, point and bounds stay.
    const int g0 = ps.respRowStart[p];
    double* ref = marginRef.data() + g0;
    for (int h = 0; h < groups; ++h) ref[h] = pi[groupRow[h]] + dPi[groupRow[h]];
    double* room = marginRoom.data() + ps.roomStart[p];
    for (int w = 0; w < watched; ++w) {
      double d, v, lo, up;
      if (valueOf(w, &d, &v, &lo, &up)) {
        room[2 * w] = room[2 * w + 1] = 1e300;  // basic: no reduced cost to watch
        continue;
      }
      d += delta[w];
      room[2 * w] = v < up - primalTol ? d + dualTol : 1e300;
      room[2 * w + 1] = v > lo + primalTol ? dualTol - d : 1e300;
    }
    keepReach(p);
    marginReady[p] = 1;
  }
  return finish();
}

// Whether part p, outside the core, holds at the dense rows' duals pi + dPi, tested from what
// partHolds kept when it last held: its responses and each value's room at the duals then (the
// values are linear in those duals while its basis stays). 1 holds, 0 fails (*early as in
// partHolds, for the move from pi), -1 nothing kept. The quick test (see marginUse) is left to
// the caller.
int LpProblem::Impl::marginHolds(int p, const double* pi, const std::vector<double>& dPi, double* early) {
  if (p >= static_cast<int>(marginReady.size()) || !marginReady[p]) return -1;
  const Parts& ps = parts;
  const int g0 = ps.respRowStart[p], groups = ps.respRowStart[p + 1] - g0;
  const int* groupRow = ps.respRows.data() + g0;
  const double* ref = marginRef.data() + g0;
  // The moves of the watched values from the kept duals to pi + dPi.
  const double* response = partResp.data() + ps.respStart[p];
  const int* responseIndex = respIndex.data() + ps.respStart[p];
  const int watched = watchCount[p];
  std::vector<double>& delta = coreWork.moveTo;
  delta.assign(watched, 0.0);
  // into += the move of the watched values from the kept duals to `duals` (by dense row of the part).
  auto accumulate = [&](std::vector<double>& into, const double* duals) {
    forEachStretch(p, [&](int h, int from, int to) {
      const double v = duals[h] - ref[h];
      if (v == 0.0) return;
      for (int e = from; e < to; ++e) into[responseIndex[e]] += v * response[e];
    });
  };
  std::vector<double>& target = coreWork.dcu;
  target.resize(2 * static_cast<size_t>(groups));
  for (int h = 0; h < groups; ++h) {
    target[h] = pi[groupRow[h]] + dPi[groupRow[h]];
    target[groups + h] = pi[groupRow[h]];
  }
  accumulate(delta, target.data());
  double* room = marginRoom.data() + ps.roomStart[p];
  bool broken = false;
  for (int w = 0; w < watched; ++w) broken = broken || room[2 * w] + delta[w] < 0.0 || room[2 * w + 1] < delta[w];
  if (broken) {
    // The values at pi (from the kept duals) and their move to pi + dPi give the share of the
    // move after which the first one turns.
    std::vector<double>& now = coreWork.moveNow;
    now.assign(watched, 0.0);
    accumulate(now, target.data() + groups);
    double step = 1.0;
    for (int w = 0; w < watched; ++w) {
      const double change = delta[w] - now[w];
      if (room[2 * w] + delta[w] < 0.0 && change < 0.0)
        step = std::min(step, std::max(0.0, (room[2 * w] + now[w]) / -change));
      if (room[2 * w + 1] < delta[w] && change > 0.0)
        step = std::min(step, std::max(0.0, (room[2 * w + 1] - now[w]) / change));
    }
    *early = step;
    return 0;
  }
  // It holds there: the margin is taken afresh at these duals, so that the quick test measures
  // later moves from them.
  double* keptRef = marginRef.data() + g0;
  for (int h = 0; h < groups; ++h) keptRef[h] = target[h];
  for (int w = 0; w < watched; ++w) {
    if (room[2 * w] < 1e299) room[2 * w] += delta[w];
    if (room[2 * w + 1] < 1e299) room[2 * w + 1] -= delta[w];
  }
  keepReach(p);
  return 1;
}

// The quick test of part p (with a kept margin) at the duals pi + share·dPi: the sum over its
// dense rows of the move from the kept duals weighted by the largest harm per unit (see
// keepReach). Up to 1 the part holds there; the margin bounds every value's harm by it.
double LpProblem::Impl::marginUse(int p, const double* pi, const std::vector<double>& dPi, double share) const {
  const Parts& ps = parts;
  const int g0 = ps.respRowStart[p], groups = ps.respRowStart[p + 1] - g0;
  const int* groupRow = ps.respRows.data() + g0;
  const double* ref = marginRef.data() + g0;
  const double* inv = marginInv.data() + 2 * static_cast<size_t>(g0);
  double used = 0.0;
  for (int h = 0; h < groups; ++h) {
    const double v = pi[groupRow[h]] + share * dPi[groupRow[h]] - ref[h];
    used += v > 0.0 ? v * inv[2 * h] : v < 0.0 ? -v * inv[2 * h + 1] : 0.0;
  }
  return used;
}

// The quick test beside the rooms of part p: per dense row and direction, the largest harm a unit
// move does to a value relative to its room; moves whose weighted sum stays below 1 need no
// closer look.
void LpProblem::Impl::keepReach(int p) {
  const Parts& ps = parts;
  const int g0 = ps.respRowStart[p], groups = ps.respRowStart[p + 1] - g0;
  const double* response = partResp.data() + ps.respStart[p];
  const int* responseIndex = respIndex.data() + ps.respStart[p];
  const double* room = marginRoom.data() + ps.roomStart[p];
  double* inv = marginInv.data() + 2 * static_cast<size_t>(g0);
  for (int h = 0; h < groups; ++h) inv[2 * h] = inv[2 * h + 1] = 0.0;
  forEachStretch(p, [&](int h, int from, int to) {
    double upHarm = inv[2 * h], downHarm = inv[2 * h + 1];
    for (int e = from; e < to; ++e) {
      const size_t w = static_cast<size_t>(responseIndex[e]);
      const double a = std::fabs(response[e]);
      const double lowRoom = room[2 * w], highRoom = room[2 * w + 1];
      // A dual moving up by v moves the value by v·g: it eats the room below when g < 0.
      const double upRoom = response[e] < 0.0 ? lowRoom : highRoom, downRoom = response[e] < 0.0 ? highRoom : lowRoom;
      if (upRoom < 1e299) upHarm = std::max(upHarm, upRoom > 0.0 ? a / upRoom : 1e300);
      if (downRoom < 1e299) downHarm = std::max(downHarm, downRoom > 0.0 ? a / downRoom : 1e300);
    }
    inv[2 * h] = upHarm;
    inv[2 * h + 1] = downHarm;
  });
}

// Starts fetching what marginHolds and applyResponse read of part p.
void LpProblem::Impl::prefetchMargin(int p) const {
  if (p >= static_cast<int>(marginReady.size()) || !marginReady[p]) return;
  const size_t at = parts.respStart[p], room = parts.roomStart[p];
  __builtin_prefetch(partResp.data() + at);
  __builtin_prefetch(respIndex.data() + at);
  __builtin_prefetch(respTarget.data() + at);
  __builtin_prefetch(marginRoom.data() + room);
}

// Starts fetching all that marginHolds or applyResponse read of part p: its responses with their
// indexes and its rooms, line by line (a part's are a few lines each; parts are met in no order
// the processor could foresee).
void LpProblem::Impl::prefetchPart(int p) const {
  if (p >= static_cast<int>(marginReady.size()) || !marginReady[p]) return;
  const Parts& ps = parts;
  const size_t at = ps.respStart[p], room = ps.roomStart[p];
  size_t used = 0;
  for (int g = ps.respRowStart[p]; g < ps.respRowStart[p + 1]; ++g) used += static_cast<size_t>(respCount[g]);
  constexpr size_t kDoubles = 64 / sizeof(double), kInts = 64 / sizeof(int);
  for (size_t o = 0; o < used; o += kDoubles) __builtin_prefetch(partResp.data() + at + o);
  for (size_t o = 0; o < used; o += kInts) {
    __builtin_prefetch(respIndex.data() + at + o);
    __builtin_prefetch(respTarget.data() + at + o);
  }
  const size_t rooms = 2 * static_cast<size_t>(watchCount[p]);
  for (size_t o = 0; o < rooms; o += kDoubles) __builtin_prefetch(marginRoom.data() + room + o);
}

// Starts fetching what a move of part p's reduced costs by its responses reads: the columns'
// stretch of its responses and their targets.
void LpProblem::Impl::prefetchMoves(int p) const {
  if (p >= static_cast<int>(marginReady.size()) || !marginReady[p]) return;
  const Parts& ps = parts;
  const size_t at = ps.respStart[p];
  size_t used = 0;
  for (int g = ps.respRowStart[p]; g < ps.respRowStart[p + 1]; ++g) used += static_cast<size_t>(respColumns[g]);
  constexpr size_t kDoubles = 64 / sizeof(double), kInts = 64 / sizeof(int);
  for (size_t o = 0; o < used; o += kDoubles) __builtin_prefetch(partResp.data() + at + o);
  for (size_t o = 0; o < used; o += kInts) __builtin_prefetch(respTarget.data() + at + o);
}

// Adds part p's kept response to its dense rows' moves to its reduced costs in dj and its row
// duals in pi (either may be null: left as they are). The move of dense row h (by place in the
// part) is to[its row] less, when given, from[h].
void LpProblem::Impl::addResponse(int p, const double* to, const double* from, double* dj, double* pi) const {
  const Parts& ps = parts;
  const int n = clp->numberColumns();
  const int g0 = ps.respRowStart[p], groups = ps.respRowStart[p + 1] - g0;
  const int* groupRow = ps.respRows.data() + g0;
  const double* response = partResp.data() + ps.respStart[p];
  const int* target = respTarget.data() + ps.respStart[p];
  const int* responseCount = respCount.data() + g0;
  const int* responseColumns = respColumns.data() + g0;
  int at = 0;
  for (int h = 0; h < groups; ++h) {
    const int end = at + responseColumns[h];
    const double v = to[groupRow[h]] - (from ? from[g0 + h] : 0.0);
    if (dj && v != 0.0)
      for (int e = at; e < end; ++e) dj[target[e]] += v * response[e];
    at = end;
  }
  if (!pi) return;
  for (int h = 0; h < groups; ++h) {
    const int end = at + responseCount[h] - responseColumns[h];
    const double v = to[groupRow[h]] - (from ? from[g0 + h] : 0.0);
    if (v != 0.0)
      for (int e = at; e < end; ++e) pi[target[e] - n] += v * response[e];
    at = end;
  }
}

// Whether part p's kept responses were taken for the basis it has now.
bool LpProblem::Impl::responseFits(int p) const {
  const Parts& ps = parts;
  if (p >= static_cast<int>(respReady.size()) || !respReady[p] || partKey.size() != ps.rows.size()) return false;
  const int* key = partKey.data() + ps.rowStart[p];
  const int nc = ps.colStart[p + 1] - ps.colStart[p], nr = ps.rowStart[p + 1] - ps.rowStart[p];
  int b = 0;
  for (int k = 0; k < nc; ++k) {
    if (clp->getColumnStatus(ps.cols[ps.colStart[p] + k]) != ClpSimplex::basic) continue;
    if (b == nr || key[b] != k) return false;
    ++b;
  }
  for (int k = 0; k < nr; ++k) {
    if (clp->getRowStatus(ps.rows[ps.rowStart[p] + k]) != ClpSimplex::basic) continue;
    if (b == nr || key[b] != -1 - k) return false;
    ++b;
  }
  return b == nr;
}

// Moves part p's reduced costs by its kept response to the dense rows' moves dPi (its margin
// holds, so its basis is the one the response was taken for). Its row duals lag (nothing reads
// them between re-solves): the dense rows' duals they are at are kept, and catchUpRows brings
// them up to date.
void LpProblem::Impl::applyResponse(int p, const std::vector<double>& dPi) {
  if (rowsLag[p] != 1) {
    const int g0 = parts.respRowStart[p], groups = parts.respRowStart[p + 1] - g0;
    const int* groupRow = parts.respRows.data() + g0;
    if (rowsLag[p] == 0) lagging.push_back(p);
    rowsLag[p] = 1;
    for (int h = 0; h < groups; ++h) rowsAt[g0 + h] = clp->dualRowSolution()[groupRow[h]];
  }
  addResponse(p, dPi.data(), nullptr, clp->dualColumnSolution(), nullptr);
}

// Adds to `pi` (the whole problem's row duals) the moves of the lagging parts' row duals since
// their dense rows' duals were rowsAt (the responses still fit: a part's basis stays while its
// rows lag).
void LpProblem::Impl::addLag(double* pi) const {
  for (const int p : lagging)
    if (rowsLag[p] == 1) addResponse(p, pi, rowsAt.data(), nullptr, pi);
}

void LpProblem::Impl::catchUpRows(int p) {
  if (p >= static_cast<int>(rowsLag.size()) || rowsLag[p] != 1) return;
  addResponse(p, clp->dualRowSolution(), rowsAt.data(), nullptr, clp->dualRowSolution());
  rowsLag[p] = 2;  // still listed
}

void LpProblem::Impl::catchUpAllRows() {
  addLag(clp->dualRowSolution());
  dropLag();
}

void LpProblem::Impl::dropLag() {
  for (const int p : lagging) rowsLag[p] = 0;
  lagging.clear();
}

void LpProblem::Impl::dropLive() {
  live.model.reset();
  live.slot.clear();
  live.members.clear();
  live.lastUse.clear();
  live.cols.clear();
  live.rows.clear();
  live.shift.clear();
  live.hot = false;
}

// On the first round of a re-solve: the parts the kept core model holds (see LiveCore) join `core`,
// the parts marked in it are noted as needed, and those no re-solve needed for a while leave the
// model (their point and basis are the problem's already).
void LpProblem::Impl::liveMembers(PartMarks& core) {
  constexpr int kIdle = 8;  // re-solves a part stays held without being needed
  const Parts& ps = parts;
  LiveCore& lc = live;
  const int n = clp->numberColumns(), m = clp->numberRows();
  const int hubs = static_cast<int>(ps.hubRows.size());
  ++lc.clock;
  if (lc.model && lc.slot.size() != static_cast<size_t>(ps.count)) dropLive();
  if (lc.model) {
    // The parts held stay while a re-solve needed them lately and the model stays within an eighth
    // of the problem (the core may still grow); the others leave, least recently needed first.
    const auto sizeOf = [&ps](int p) {
      return static_cast<long long>(ps.colStart[p + 1] - ps.colStart[p] + ps.rowStart[p + 1] - ps.rowStart[p]);
    };
    long long size = static_cast<long long>(lc.cols.size() + lc.rows.size()), needed = hubs, added = 0;
    for (const int p : core.list) {
      needed += sizeOf(p);
      if (!lc.slot[p]) added += sizeOf(p);
    }
    size += added;
    std::vector<int> order(lc.members.size());
    bool reused = false;
    for (size_t t = 0; t < order.size(); ++t) {
      order[t] = static_cast<int>(t);
      if (!core[lc.members[t]]) continue;
      reused = reused || lc.lastUse[t] < lc.clock - 1;
      lc.lastUse[t] = lc.clock;
    }
    // How often parts held while idle were needed again lately: when they hardly are, only what
    // the re-solves need stays (idle parts would only make every factorization dearer).
    lc.reuse = 0.9 * lc.reuse + (reused ? 0.1 : 0.0);
    const bool lean = lc.reuse < 0.2;
    std::stable_sort(order.begin(), order.end(), [&lc](int a, int b) { return lc.lastUse[a] < lc.lastUse[b]; });
    std::vector<char> leave(lc.members.size(), 0);
    bool leaving = false;
    for (const int t : order) {
      if (lc.lastUse[t] == lc.clock) break;
      const int p = lc.members[t];
      if (lc.clock - lc.lastUse[t] <= kIdle && 8 * size <= static_cast<long long>(n) + m &&
          (!lean || size <= 2 * needed))
        break;
      leave[t] = 1;
      leaving = true;
      size -= sizeOf(p);
      added += sizeOf(p);
    }
    // When most of a lean model would change, it is loaded afresh with the parts that stay.
    if (lean && leaving && 2 * added > size) {
      std::vector<int> stay;
      for (size_t t = 0; t < lc.members.size(); ++t)
        if (!leave[t]) stay.push_back(lc.members[t]);
      dropLive();
      for (const int p : stay) core.mark(p);
      return;
    }
    if (leaving) {
      std::vector<int> gone;
      std::vector<int> cols, rows;
      for (size_t k = 0; k < lc.cols.size(); ++k) {
        const int t = lc.slot[ps.ofCol[lc.cols[k]]] - 1;
        if (leave[t]) gone.push_back(static_cast<int>(k));
        else cols.push_back(lc.cols[k]);
      }
      lc.model->deleteColumns(static_cast<int>(gone.size()), gone.data());
      gone.clear();
      for (size_t k = 0; k < lc.rows.size(); ++k) {
        const int part = k < static_cast<size_t>(hubs) ? -1 : ps.ofRow[lc.rows[k]];
        if (part >= 0 && leave[lc.slot[part] - 1]) gone.push_back(static_cast<int>(k));
        else rows.push_back(lc.rows[k]);
      }
      lc.model->deleteRows(static_cast<int>(gone.size()), gone.data());
      lc.cols.swap(cols);
      lc.rows.swap(rows);
      lc.shift.resize(lc.rows.size());
      std::vector<int> members, lastUse;
      for (size_t t = 0; t < lc.members.size(); ++t) {
        lc.slot[lc.members[t]] = 0;
        if (leave[t]) continue;
        members.push_back(lc.members[t]);
        lastUse.push_back(lc.lastUse[t]);
      }
      lc.members.swap(members);
      lc.lastUse.swap(lastUse);
      for (size_t t = 0; t < lc.members.size(); ++t) lc.slot[lc.members[t]] = static_cast<int>(t) + 1;
      lc.model->setWhatsChanged(0);
      lc.hot = false;
    }
    for (const int p : lc.members) core.mark(p);
  }
}

// The model of the core marked in `core` (see LiveCore), with `outside` the activity the other parts
// give the dense rows. On the first round of a re-solve the parts held take the problem's bounds,
// costs and basis; parts new to the core are added with theirs. *options: how the dual simplex starts from CLP's kept work areas (see runSimplex).
ClpSimplex* LpProblem::Impl::liveCore(PartMarks& core, const std::vector<double>& outside, bool first,
                                      int* options) {
  const Parts& ps = parts;
  LiveCore& lc = live;
  const int m = clp->numberRows();
  const int hubs = static_cast<int>(ps.hubRows.size());
  const double* lo = clp->columnLower();
  const double* up = clp->columnUpper();
  const double* cost = clp->objective();
  const double* x = clp->primalColumnSolution();
  if (lc.model && lc.slot.size() != static_cast<size_t>(ps.count)) dropLive();
  bool basisSame = lc.hot;
  if (first && lc.model) {
    // The problem's bounds, costs and basis (its point is the model's, unless a basis was copied in).
    ClpSimplex& md = *lc.model;
    for (size_t k = 0; k < lc.cols.size(); ++k) {
      const int j = lc.cols[k], c = static_cast<int>(k);
      if (md.columnLower()[c] != lo[j] || md.columnUpper()[c] != up[j]) md.setColumnBounds(c, lo[j], up[j]);
      if (md.objective()[c] != cost[j]) md.setObjectiveCoefficient(c, cost[j]);
      const ClpSimplex::Status s = clp->getColumnStatus(j), was = md.getColumnStatus(c);
      if (s != was) {
        if (s == ClpSimplex::basic || was == ClpSimplex::basic) basisSame = false;
        md.setColumnStatus(c, s);
        md.primalColumnSolution()[c] = x[j];
      }
    }
    for (size_t k = hubs; k < lc.rows.size(); ++k) {
      const int i = lc.rows[k], r = static_cast<int>(k);
      if (md.rowLower()[r] != clp->rowLower()[i] || md.rowUpper()[r] != clp->rowUpper()[i])
        md.setRowBounds(r, clp->rowLower()[i], clp->rowUpper()[i]);
    }
    for (size_t k = 0; k < lc.rows.size(); ++k) {
      const int i = lc.rows[k], r = static_cast<int>(k);
      const ClpSimplex::Status s = clp->getRowStatus(i), was = md.getRowStatus(r);
      if (s != was) {
        if (s == ClpSimplex::basic || was == ClpSimplex::basic) basisSame = false;
        md.setRowStatus(r, s);
      }
    }
  }
  if (lc.model)
    for (const int p : lc.members) core.mark(p);
  if (!lc.model) {
    // Loaded afresh: the dense rows first, then the core's parts.
    lc.slot.assign(ps.count, 0);
    lc.rows.assign(ps.hubRows.begin(), ps.hubRows.end());
    std::vector<int> order(core.list);
    std::sort(order.begin(), order.end());
    for (const int p : order) {
      lc.members.push_back(p);
      lc.lastUse.push_back(lc.clock);
      lc.slot[p] = static_cast<int>(lc.members.size());
      lc.cols.insert(lc.cols.end(), ps.cols.begin() + ps.colStart[p], ps.cols.begin() + ps.colStart[p + 1]);
      lc.rows.insert(lc.rows.end(), ps.rows.begin() + ps.rowStart[p], ps.rows.begin() + ps.rowStart[p + 1]);
    }
    lc.shift.assign(lc.rows.size(), 0.0);
    for (int h = 0; h < hubs; ++h) lc.shift[h] = outside[h];
    lc.model = std::make_unique<ClpSimplex>();
    ClpSimplex& md = *lc.model;
    loadSubproblem(md, lc.cols.data(), static_cast<int>(lc.cols.size()), lc.rows.data(),
                   static_cast<int>(lc.rows.size()), lc.shift.data(), true);
    applyLpParams(md);
    // Its factorization keeps its arrays from run to run, replacing them only when the model
    // outgrows them: most runs factorize afresh, and fresh arrays each time cost more than that.
    md.factorization()->setPersistenceFlag(1);
    md.setLogLevel(0);
    setRefactorInterval(md);
    md.passInMessageHandler(&router);
    // The progress callback reads the whole problem's objective and may stop the run.
    ClpProgress progress(this);
    md.passInEventHandler(&progress);
    lc.hot = false;
    *options = 1;
    return &md;
  }
  ClpSimplex& md = *lc.model;
  const double dualTol = env->dbl(param::OptimalityTolerance);
  if (first) {
    subEased.clear();
    subCols = lc.cols.data();
    for (size_t k = 0; k < lc.cols.size(); ++k) easeColumn(md, static_cast<int>(k), lc.cols[k], dualTol, false);
  }
  // Parts new to the core: their rows, then their columns, with the problem's basis and point.
  std::vector<int> added;
  for (const int p : core.list)
    if (!lc.slot[p]) added.push_back(p);
  std::sort(added.begin(), added.end());
  if (!added.empty()) {
    std::vector<int>& local = partRow;  // each row's place in the model
    local.resize(m);
    for (size_t k = 0; k < lc.rows.size(); ++k) local[lc.rows[k]] = static_cast<int>(k);
    const int firstRow = static_cast<int>(lc.rows.size()), firstCol = static_cast<int>(lc.cols.size());
    std::vector<double> rowLo, rowUp;
    for (const int p : added) {
      for (int k = ps.rowStart[p]; k < ps.rowStart[p + 1]; ++k) {
        const int i = ps.rows[k];
        local[i] = static_cast<int>(lc.rows.size());
        lc.rows.push_back(i);
        rowLo.push_back(clp->rowLower()[i]);
        rowUp.push_back(clp->rowUpper()[i]);
      }
    }
    // In a later round the dense rows' duals are the core's, no longer the problem's: the parts
    // joining now turned on the way there, so some of their reduced costs changed sign. Their kept
    // responses give those reduced costs, and each column then starts on the side its reduced
    // cost asks for, as in a first round: the dual simplex starts dual feasible instead of taking
    // a detour through cost shifts and a primal clean-up.
    std::vector<double>& coreDuals = coreWork.joinDuals;
    coreDuals.clear();
    if (!first) coreDuals.assign(md.dualRowSolution(), md.dualRowSolution() + hubs);
    const std::vector<CoinBigIndex> emptyStarts(rowLo.size() + 1, 0);
    const int noColumn = 0;
    const double noElement = 0.0;
    md.addRows(static_cast<int>(rowLo.size()), rowLo.data(), rowUp.data(), emptyStarts.data(), &noColumn,
               &noElement);
    const CoinPackedMatrix* a = clp->matrix();
    const CoinBigIndex* start = a->getVectorStarts();
    const int* length = a->getVectorLengths();
    const int* rowIndex = a->getIndices();
    const double* element = a->getElements();
    std::vector<int> index;
    std::vector<double> value, colLo, colUp, obj;
    std::vector<CoinBigIndex> starts(1, 0);
    for (const int p : added) {
      for (int k = ps.colStart[p]; k < ps.colStart[p + 1]; ++k) {
        const int j = ps.cols[k];
        for (CoinBigIndex e = start[j]; e < start[j] + length[j]; ++e) {
          index.push_back(local[rowIndex[e]]);
          value.push_back(element[e]);
        }
        starts.push_back(static_cast<CoinBigIndex>(index.size()));
        colLo.push_back(lo[j]);
        colUp.push_back(up[j]);
        obj.push_back(cost[j]);
        lc.cols.push_back(j);
      }
      lc.members.push_back(p);
      lc.lastUse.push_back(lc.clock);
      lc.slot[p] = static_cast<int>(lc.members.size());
    }
    md.addColumns(static_cast<int>(colLo.size()), colLo.data(), colUp.data(), obj.data(), starts.data(),
                  index.data(), value.data());
    lc.shift.resize(lc.rows.size(), 0.0);
    subCols = lc.cols.data();
    for (size_t k = firstRow; k < lc.rows.size(); ++k) {
      md.setRowStatus(static_cast<int>(k), clp->getRowStatus(lc.rows[k]));
      md.primalRowSolution()[k] = clp->primalRowSolution()[lc.rows[k]];
    }
    // The joiners' reduced costs moved to the core's duals for the easing, then put back exactly.
    std::vector<double>& saved = coreWork.joinSaved;
    saved.clear();
    std::vector<char> known(added.size(), 0);
    double* dj = clp->dualColumnSolution();
    if (!first) {
      std::vector<double>& move = coreWork.dPi;  // all 0: see settleCore
      for (int h = 0; h < hubs; ++h) move[ps.hubRows[h]] = coreDuals[h] - clp->dualRowSolution()[ps.hubRows[h]];
      for (size_t t = 0; t < added.size(); ++t) {
        const int p = added[t];
        if (!responseFits(p)) continue;
        known[t] = 1;
        for (int k = ps.colStart[p]; k < ps.colStart[p + 1]; ++k) saved.push_back(dj[ps.cols[k]]);
        addResponse(p, move.data(), nullptr, dj, nullptr);
      }
      for (int h = 0; h < hubs; ++h) move[ps.hubRows[h]] = 0.0;
    }
    size_t k = firstCol;
    for (size_t t = 0; t < added.size(); ++t) {
      const int p = added[t];
      for (int e = ps.colStart[p]; e < ps.colStart[p + 1]; ++e, ++k) {
        const int j = lc.cols[k];
        md.setColumnStatus(static_cast<int>(k), clp->getColumnStatus(j));
        md.primalColumnSolution()[k] = x[j];
        easeColumn(md, static_cast<int>(k), j, dualTol, !first && !known[t]);
      }
    }
    size_t e = 0;
    for (size_t t = 0; t < added.size(); ++t)
      if (known[t])
        for (int c = ps.colStart[added[t]]; c < ps.colStart[added[t] + 1]; ++c) dj[ps.cols[c]] = saved[e++];
    md.setWhatsChanged(0);
    lc.hot = false;
  }
  // The activity of the parts outside, held in the dense rows' bounds.
  for (int h = 0; h < hubs; ++h) {
    const int i = ps.hubRows[h];
    lc.shift[h] = outside[h];
    const double rowLo = clp->rowLower()[i] - outside[h], rowUp = clp->rowUpper()[i] - outside[h];
    if (md.rowLower()[h] != rowLo || md.rowUpper()[h] != rowUp) md.setRowBounds(h, rowLo, rowUp);
  }
  applyLpParams(md);
  md.setLogLevel(0);
  if (!lc.hot) {
    *options = 1;
  } else if (basisSame) {
    *options = 1 | 2 | 4;
  } else {
    md.setWhatsChanged(md.whatsChanged() & ~BASIS_SAME);
    *options = 1 | 4;
  }
  return &md;
}

// Solves the core (see runCore): the dense rows and the parts marked in `core`, with the activity
// the other parts give the dense rows moved to their bounds. When the dense rows' duals change,
// the parts outside the core that would no longer be optimal join it and the core is solved
// again. True, with the core's point and every moved dual and reduced cost written back and the
// objective in *total updated, when it ends optimal with every other part still optimal; false,
// with nothing changed, otherwise.
bool LpProblem::Impl::settleCore(PartMarks& core, double* total, int* iterations) {
  constexpr size_t kCoreGrowth = 4;
  constexpr size_t kCoreKept = 8;
  constexpr int kCoreRounds = 12;
  const Parts& ps = parts;
  const int n = clp->numberColumns(), m = clp->numberRows();
  const double* x = clp->primalColumnSolution();
  const double* cost = clp->objective();
  double* dj = clp->dualColumnSolution();
  double* pi = clp->dualRowSolution();
  const size_t hubs = ps.hubRows.size();
  // The dense rows' dual moves, by row (0 elsewhere; every path below leaves it so).
  std::vector<double>& dPi = coreWork.dPi;
  if (dPi.size() != static_cast<size_t>(m)) dPi.assign(m, 0.0);
  std::vector<Move> moves;
  std::vector<int> pending;  // parts within their margin: moved by their response at the end
  std::vector<std::pair<double, int>> grow, closer;
  constexpr double kQuick = 0.999;  // the quick test's bound, below 1 for rounding
  std::vector<int> joined;
  int stretchedRounds = 0;
  // The point outside the core stays through the rounds: the core's is written back at the end.
  refreshHubX();
  const double* hubX = this->hubX.data();
  for (int round = 0; round < kCoreRounds; ++round) {
    if (round == 0) liveMembers(core);
    std::vector<double> outside(hubs, 0.0);
    // Each dense row's sum runs over its entries in their order, in a register (the walk is long).
    // The adds of one row wait on each other, so rows go side by side (four, then two) while all
    // of them have entries.
    const auto sideBySide = [&]<size_t kRows>(size_t h) {
      int at[kRows], end[kRows];
      int common = INT_MAX;
      for (size_t t = 0; t < kRows; ++t) {
        at[t] = ps.hubStart[h + t], end[t] = ps.hubStart[h + t + 1];
        common = std::min(common, end[t] - at[t]);
      }
      double sum[kRows] = {};
      for (int k = 0; k < common; ++k)
        for (size_t t = 0; t < kRows; ++t) {
          const int e = at[t] + k;
          if (!core[ps.hubOwner[e]]) sum[t] += ps.hubValue[e] * hubX[e];
        }
      for (size_t t = 0; t < kRows; ++t) {
        for (int e = at[t] + common; e < end[t]; ++e) {
          if (!core[ps.hubOwner[e]]) sum[t] += ps.hubValue[e] * hubX[e];
        }
        outside[h + t] = sum[t];
      }
    };
    size_t h = 0;
    for (; h + 4 <= hubs; h += 4) sideBySide.template operator()<4>(h);
    for (; h + 2 <= hubs; h += 2) sideBySide.template operator()<2>(h);
    for (; h < hubs; ++h) sideBySide.template operator()<1>(h);
    int options = 0;
    ClpSimplex& part = *liveCore(core, outside, round == 0, &options);
    const std::vector<int>& cols = live.cols;
    const std::vector<int>& rows = live.rows;
    const int nc = static_cast<int>(cols.size()), nr = static_cast<int>(rows.size());
    // A core without columns (dense rows served by their slacks) is left to the whole problem, and
    // so is one that grew past a quarter of it (half, once it was infeasible: a core that size
    // still costs less than the whole problem's re-solve, which must factorize afresh).
    if (nc == 0 || (stretchedRounds > 0 ? 2LL : 4LL) * (nc + nr) > static_cast<long long>(n) + m) {
      dropLive();
      return false;
    }
    double before = 0;
    for (const int j : cols) before += cost[j] * x[j];
    objectiveOffset = *total - before - clp->objectiveOffset();
    subCols = cols.data();
    dualSubproblem(part, options);
    live.hot = true;
    objectiveOffset = 0;
    if (userStop) {
      dropLive();
      return false;
    }
    // A core that cannot meet the dense rows with the other parts where they stand is solved again
    // with each dense row meeting two columns of a cost far above the problem's: it then ends
    // optimal, with the duals of the rows it cannot meet at that cost, and the parts that turn
    // first on the way there are the ones that can help (see below). Its point counts only when
    // those columns stay 0; they leave the model at the end of the round.
    int stretch = 0;
    if (part.status() == 1) {
      stretch = 2 * static_cast<int>(hubs);
      double big = 1.0;
      for (int k = 0; k < nc; ++k) big = std::max(big, std::fabs(cost[cols[k]]));
      big *= 1e4;
      std::vector<double> lower(stretch, 0.0), upper(stretch, COIN_DBL_MAX), obj(stretch, big), value(stretch);
      std::vector<int> index(stretch);
      std::vector<CoinBigIndex> start(stretch + 1);
      for (int e = 0; e < stretch; ++e) {
        index[e] = e / 2;  // the dense rows come first in the core's model
        value[e] = e % 2 ? -1.0 : 1.0;
        start[e + 1] = e + 1;
      }
      part.addColumns(stretch, lower.data(), upper.data(), obj.data(), start.data(), index.data(), value.data());
      for (int e = 0; e < stretch; ++e) {
        part.setColumnStatus(nc + e, ClpSimplex::atLowerBound);
        part.primalColumnSolution()[nc + e] = 0.0;
      }
      part.setWhatsChanged(0);
      objectiveOffset = *total - before - clp->objectiveOffset();
      subCols = cols.data();
      dualSubproblem(part, 1);
      objectiveOffset = 0;
      if (userStop) {
        dropLive();
        return false;
      }
    }
    const auto unstretch = [&] {
      if (stretch == 0) return;
      std::vector<int> far(stretch);
      for (int e = 0; e < stretch; ++e) far[e] = nc + e;
      part.deleteColumns(stretch, far.data());
      part.setWhatsChanged(0);
      live.hot = false;
      stretch = 0;
    };
    // With the dense rows met at any cost, a core that stays infeasible is so by its own parts'
    // rows and bounds: so is the whole problem, whose re-solve says so. A core optimal only in its
    // scaled model (the unscaled point has infeasibilities) is left to the whole problem's re-solve
    // too: this path reports plain optima.
    if (part.status() != 0 || OptimalOnlyScaled(part)) {
      dropLive();
      return false;
    }
    bool stretched = false;
    for (int e = 0; e < stretch; ++e) stretched = stretched || part.primalColumnSolution()[nc + e] > part.primalTolerance();
    *iterations += part.numberIterations();
    const double* ppi = part.dualRowSolution();
    // The parts outside the core were optimal with the dense rows' duals as they stood.
    bool moved = false;
    for (size_t k = 0; k < hubs; ++k) {
      const double old = pi[rows[k]];
      dPi[rows[k]] = ppi[k] - old;
      if (std::fabs(dPi[rows[k]]) > 1e-9 * std::max(1.0, std::fabs(old))) moved = true;
      else dPi[rows[k]] = 0.0;
    }
    moves.clear();
    grow.clear();
    pending.clear();
    if (moved) {
      // Only the parts with entries in a dense row whose dual moved can see a change.
      // Each walk stamps the parts it meets with a number of its own, so nothing is cleared between walks.
      std::vector<std::uint32_t>& seen = coreWork.seen;
      if (seen.size() != static_cast<size_t>(ps.count) || ++coreWork.seenStamp == 0) {
        seen.assign(ps.count, 0);
        coreWork.seenStamp = 1;
      }
      const std::uint32_t stamp = coreWork.seenStamp;
      closer.clear();
      for (size_t h = 0; h < hubs; ++h) {
        if (dPi[ps.hubRows[h]] == 0.0) continue;
        for (int e = ps.hubPartStart[h]; e < ps.hubPartStart[h + 1]; ++e) {
          const int p = ps.hubParts[e];
          if (core[p] || seen[p] == stamp) continue;
          seen[p] = stamp;
          // The walk is bound by memory: the next parts' kept responses are fetched meanwhile.
          if (e + 2 < ps.hubPartStart[h + 1]) prefetchMargin(ps.hubParts[e + 2]);
          double early = 0.0;
          if (p < static_cast<int>(marginReady.size()) && marginReady[p]) {
            // Within its margin's quick test it holds; otherwise it is looked at closer below.
            const double used = marginUse(p, pi, dPi, 1.0);
            if (used <= kQuick) pending.push_back(p);
            else closer.push_back({used, p});  // the bound below starts from the use at the whole move
            continue;
          }
          if (!partHolds(p, dPi, &moves, &early)) grow.push_back({early, p});
        }
      }
      // The parts beyond their quick test, in the order in which the move may first turn them:
      // the quick test holds up to a share of the move, and no value of the part turns before.
      // Once a part turns the core takes parts in and is solved again; only the `wanted` that
      // turn first are needed then, so the look stops at parts that cannot turn before those.
      // Each time the core still needs the dense rows' far columns twice as many join: the parts
      // it needs may be far.
      const size_t wanted = kCoreGrowth << (stretched ? std::min(stretchedRounds, 8) : 0);
      // The bound is the last share k / 1024 within the quick test. The use is convex in the share
      // (a sum of convex pieces), so it stays within the test up to where the chord from 0 to the
      // whole move crosses kQuick, and is linear there when no dense row's move passes its kept
      // dual: the grid point under that crossing is tried with the next one, and the halving search
      // over the grid (which finds the same point) is left for the rest.
      constexpr int kGrid = 1024;
      const auto within = [&](int p, int k) { return marginUse(p, pi, dPi, static_cast<double>(k) / kGrid) <= kQuick; };
      for (auto& [bound, p] : closer) {
        const double whole = bound;
        bound = 0.0;
        const double start = marginUse(p, pi, dPi, 0.0);
        if (start > kQuick) continue;  // beyond it already: from 0
        const double chord = (kQuick - start) / (whole - start);
        int k = static_cast<int>(std::min(std::max(chord, 0.0), 1.0) * kGrid);
        if (k >= kGrid) k = kGrid - 1;
        if (within(p, k) && (k + 1 == kGrid || !within(p, k + 1))) {
          bound = static_cast<double>(k) / kGrid;
          continue;
        }
        double low = 0.0, high = 1.0;
        for (int step = 0; step < 10; ++step) {
          const double mid = 0.5 * (low + high);
          (marginUse(p, pi, dPi, mid) <= kQuick ? low : high) = mid;
        }
        bound = low;
      }
      std::sort(closer.begin(), closer.end());
      std::vector<double> firsts;  // the smallest shares at which parts turn, as a max-heap
      for (const auto& t : grow) {
        firsts.push_back(t.first);
        std::push_heap(firsts.begin(), firsts.end());
        if (firsts.size() > wanted) std::pop_heap(firsts.begin(), firsts.end()), firsts.pop_back();
      }
      for (size_t c = 0; c < closer.size(); ++c) {
        const auto [bound, p] = closer[c];
        if (firsts.size() >= wanted && bound >= firsts.front()) break;
        if (c + 2 < closer.size()) prefetchPart(closer[c + 2].second);
        double early = 0.0;
        if (marginHolds(p, pi, dPi, &early)) {
          pending.push_back(p);
          continue;
        }
        grow.push_back({early, p});
        firsts.push_back(early);
        std::push_heap(firsts.begin(), firsts.end());
        if (firsts.size() > wanted) std::pop_heap(firsts.begin(), firsts.end()), firsts.pop_back();
      }
      if (!grow.empty()) {
        for (const int r : ps.hubRows) dPi[r] = 0.0;
        // The parts that turn first on the way to the core's duals join first, as a dual simplex
        // over the whole problem would take them in.
        const size_t take = std::min(grow.size(), wanted);
        if (stretched) ++stretchedRounds;
        std::partial_sort(grow.begin(), grow.begin() + static_cast<std::ptrdiff_t>(take), grow.end());
        for (size_t k = 0; k < take; ++k) core.mark(grow[k].second), joined.push_back(grow[k].second);
        unstretch();
        continue;
      }
    }
    // No part turns, yet the core needs the far columns: left to the whole problem.
    if (stretched) {
      for (const int r : ps.hubRows) dPi[r] = 0.0;
      dropLive();
      return false;
    }
    for (size_t k = 0; k < pending.size(); ++k) {
      if (k + 2 < pending.size()) prefetchMoves(pending[k + 2]);
      applyResponse(pending[k], dPi);
    }
    for (const int r : ps.hubRows) dPi[r] = 0.0;
    const double after = storeSubproblem(part, cols.data(), nc, rows.data(), nr, live.shift.data());
    unstretch();
    for (const Move& mv : moves) {
      if (mv.index < n) dj[mv.index] += mv.delta;
      else pi[mv.index - n] += mv.delta;
    }
    *total += after - before;
    // Those that joined start the next core; while the dense rows' duals stay put, none is needed.
    if (!joined.empty()) {
      if (joined.size() > kCoreKept) joined.resize(kCoreKept);
      coreKept.swap(joined);
    } else if (!moved) {
      coreKept.clear();
    }
    return true;
  }
  dropLive();
  return false;
}

// The refactorization interval of a run on `model`: CLP's own choice for its size, capped by the
// RefactorInterval parameter when that is set (0 leaves CLP's choice).
void LpProblem::Impl::setRefactorInterval(ClpSimplex& model) const {
  model.defaultFactorizationFrequency();
  const int rf = env->integer(param::RefactorInterval);
  if (rf > 0) model.setFactorizationFrequency(std::min(rf, model.factorizationFrequency()));
}

// A simplex run. The first run after a load goes through CLP's presolve, as the clp program does
// by default: the reduced problem is solved (from the part of a copied-in starting basis that
// presolve keeps) and its solution and basis are carried back to the problem, which a primal
// clean-up then polishes when the carried-back point needs it. Later runs (re-solves after edits,
// a basis restored by the heuristics) start from the basis they find. A run with an objective
// limit skips presolve (the limit is on the full objective), and so does PresolveIndicator 0.
// When the reduced problem is infeasible, unbounded or in numerical trouble, or presolve itself
// finds the problem infeasible or unbounded, the full problem is solved without presolve, so that
// the status, the point and the infeasibility analysis are those of the problem as loaded.
void LpProblem::Impl::runSimplex(bool dual) {
  runSimplexOnce(dual);
  settleStopped(dual);
}

// CLP ends a run it cannot carry on for numerical trouble with status 4 at whatever point it had
// reached, feasible or not (a primal simplex does so on some infeasible models): the other simplex,
// from the slack basis, settles the status.
void LpProblem::Impl::settleStopped(bool dual) {
  if (userStop || clp->status() != 4) return;
  note(dual ? "Dual simplex stopped on numerical trouble: the primal simplex settles the status.\n"
            : "Primal simplex stopped on numerical trouble: the dual simplex settles the status.\n");
  cool();
  clp->allSlackBasis(true);
  if (dual) clp->primal();
  else clp->dual();
}

void LpProblem::Impl::recheckUnscaled(bool dual) {
  note("The problem was found infeasible on its scaled matrix: the simplex checks it without scaling.\n");
  const int flag = clp->scalingFlag();
  cool();
  clp->scaling(0);
  clp->allSlackBasis(true);
  if (dual) clp->dual();
  else clp->primal();
  if (!userStop) settleMadeUpOptimum(*clp);
  // The work areas the next run would keep were made without scaling.
  clp->scaling(flag);
  cool();
}

void LpProblem::Impl::runSimplexOnce(bool dual) {
  setRefactorInterval(*clp);
  const bool limit = std::fabs(env->dbl(param::UpperObjectiveLimit)) < 1e75 ||
                     std::fabs(env->dbl(param::LowerObjectiveLimit)) < 1e75;
  if (!warm && !limit && env->integer(param::PresolveIndicator) != 0 && clp->numberRows() > 0 &&
      clp->numberColumns() > 0) {
    cool();
    ClpPresolve pinfo;
    ClpSimplex* small = pinfo.presolvedModel(*clp, 1e-8, false, 5, true);
    // The size the optimizer works on is reported once, before its first iteration; a stop asked
    // for then ends the run before it starts.
    if (small && callProgress(PresolveQuery(*clp, *small), where::Presolve)) {
      delete small;
      clp->setProblemStatus(5);
      return;
    }
    if (small) {
      small->passInMessageHandler(&router);
      ClpProgress h(this);
      small->passInEventHandler(&h);
      setRefactorInterval(*small);
      if (dual) small->dual();
      else small->primal();
      const int st = small->status(), sec = small->secondaryStatus();
      if (st == 0 || st == 3 || userStop) {
        // Optimal, or stopped at a limit or by the callback: the point reached goes back.
        pinfo.postsolve(true);
        delete small;
        clp->checkSolution();
        if (st == 0 && !userStop) {
          // From the carried-back basis: a primal values pass when the point needs repair, else a
          // primal simplex that ends at once and recomputes the point from the basis, so that
          // nonbasic values sit exactly on their bounds and the duals match the basis.
          if (clp->numberPrimalInfeasibilities() > 0 || clp->numberDualInfeasibilities() > 0)
            clp->primal(1);
          else
            clp->primal();
        } else {
          clp->setProblemStatus(userStop ? 5 : st);
          clp->setSecondaryStatus(sec);
        }
        return;
      }
      delete small;
    }
  }
  if (!dual) {
    cool();
    clp->primal();
    return;
  }
  // A dual simplex keeps its work areas, scaling and factorization (1). A re-solve after bound,
  // right-hand side or cost edits then starts from them and from the factorization of the last
  // basis (2, 4) rather than rescaling the matrix, rebuilding its row copy and refactorizing.
  // A re-solve from the kept factorization usually needs a handful of pivots (the heuristics move
  // a few bounds at a time); CLP then refactorizes only once the updates since the last
  // factorization reach 20, instead of at the end of every run (its 2048 option, as its branch and
  // bound uses for node re-solves). The factorization is what a re-solve of a large model costs.
  const unsigned int options = clp->specialOptions();
  const bool keepFactorization = hot && !basisCopied;
  if (keepFactorization) clp->setSpecialOptions(options | 2048);
  const bool kept = hot;
  clp->dual(0, !hot ? 1 : basisCopied ? 1 | 4 : 1 | 2 | 4);
  clp->setSpecialOptions(options);
  hot = true;
  basisCopied = false;
  // From kept work areas a run can end "optimal" with a column still on the bound an earlier run
  // made up for it (one that ended unbounded or infeasible): the run is made again from the model.
  if (kept && clp->status() == 0 && onMadeUpBound(*clp)) {
    cool();
    clp->dual(0, 1);
    hot = true;
  }
}

// CLP's Cholesky prints its fill-in figures straight to standard output whenever the handler's
// level is above 0; the barrier needs level 1 for its iteration messages, so the symbolic phase
// runs silent.
namespace {
class QuietCholesky : public ClpCholeskyBase {
public:
  int symbolic() override {
    CoinMessageHandler* h = model_->messageHandler();
    const int level = h->logLevel();
    h->setLogLevel(0);
    const int r = ClpCholeskyBase::symbolic();
    h->setLogLevel(level);
    return r;
  }
  ClpCholeskyBase* clone() const override { return new QuietCholesky(*this); }
};
}  // namespace

// Interior point, then a primal simplex from the barrier point (a values pass) as crossover to
// a basis. Progress calls come from the barrier's iteration messages (location Barrier) and from
// the crossover iterations (PrimalCrossover).
//
// CLP's barrier does not prove infeasibility or unboundedness: on such a model it stalls, or ends
// "optimal" with a large complementarity gap, and a crossover from that point reports a finite
// objective. Only a converged barrier point goes to the crossover; a stalled or unconverged end is
// settled by a primal simplex from the slack basis, which reports infeasible or unbounded as the
// simplex methods do.
void LpProblem::Impl::runBarrier() {
  barrierLimit = false;
  barrierStalled = false;
  cool();
  setRefactorInterval(*clp);
  barrierBest = COIN_DBL_MAX;
  barrierBestIteration = 0;
  barrierStart = -1.0;
  const int userLevel = clp->logLevel();
  const int userLimit = env->integer(param::BarrierIterationLimit);
  ClpInterior b;
  b.borrowModel(*clp);
  b.setCholesky(new QuietCholesky());
  b.setMaximumBarrierIterations(userLimit);
  router.owner = this;
  router.barrier = &b;
  router.forwardLevel = userLevel;
  router.setLogLevel(std::max(userLevel, 1));
  b.primalDual();
  router.barrier = nullptr;
  router.forwardLevel = 1000;
  router.setLogLevel(userLevel);
  const int bst = b.status();
  const double pobj = static_cast<double>(b.primalObjective());
  const double scale = std::max(1.0, std::fabs(pobj));
  const bool converged = bst == 0 && !barrierStalled &&
                         static_cast<double>(b.complementarityGap()) <= 1e-4 * scale &&
                         static_cast<double>(b.sumDualInfeasibilities()) <= 1e-4 * scale &&
                         static_cast<double>(b.sumPrimalInfeasibilities()) <= 1e-4 * scale;
  const bool atLimit = !barrierStalled && b.numberIterations() >= userLimit;
  b.returnModel(*clp);
  if (userStop) return;
  if (atLimit && !converged) {
    barrierLimit = true;
    return;
  }
  if (!converged) {
    note("Barrier did not converge: the primal simplex settles the status.\n");
    clp->allSlackBasis(true);
    clp->primal();
    settleStopped(false);
    return;
  }
  inCrossover = true;
  clp->primal(1);
  inCrossover = false;
}

void LpProblem::Impl::onBarrierIteration(ClpInterior* b) {
  if (userStop || barrierStalled) return;
  // Stall: the sum of the infeasibilities and the complementarity gap has not fallen by a tenth
  // of a percent within the last kStallIterations iterations. The barrier then stops at its next
  // iteration-limit check.
  constexpr int kStallIterations = 30;
  const double merit = static_cast<double>(b->sumPrimalInfeasibilities()) +
                       static_cast<double>(b->sumDualInfeasibilities()) +
                       std::fabs(static_cast<double>(b->complementarityGap()));
  const int it = b->numberIterations();
  // Divergence: on a problem without an optimum (infeasible or unbounded) the barrier's point can
  // run off without bound, and far out CLP's centering fails an assertion that ends the process.
  // A point whose objectives have grown a hundred million times beyond those of the first
  // iteration stops the barrier as a stall does; the primal simplex then settles the status.
  constexpr double kDivergence = 1e8;
  const double size = std::max(std::fabs(static_cast<double>(b->primalObjective())),
                               std::fabs(static_cast<double>(b->dualObjective())));
  if (barrierStart < 0.0) barrierStart = size;
  if (!(size <= kDivergence * std::max(1.0, barrierStart))) {
    barrierStalled = true;
    b->setMaximumBarrierIterations(0);
    return;
  }
  if (merit < barrierBest * (1.0 - 1e-3)) {
    barrierBest = merit;
    barrierBestIteration = it;
  } else if (it - barrierBestIteration >= kStallIterations) {
    barrierStalled = true;
    b->setMaximumBarrierIterations(0);
    return;
  }
  // Stopping: the barrier ends at its next iteration-limit check.
  if (callProgress(BarrierQuery(b), where::Barrier)) b->setMaximumBarrierIterations(0);
}

// A coefficient a on an integer column lets a value within the tolerance t of an integer carry a * t
// in its row. With a large one (a facility's open variable times an amount without a bound) a
// "closed" facility would pass a real flow as integral, and the search, fixing such a value and
// solving again, would keep the worse point it then finds and end there. The tolerance is cut so that
// no integer column's coefficient turns it into more than a tenth of a unit (never below 1e-9).
double LpProblem::Impl::integerTolerance(double asked) const {
  double largest = 0.0;
  const CoinPackedMatrix* m = clp->matrix();
  const double* value = m->getElements();
  const int* start = m->getVectorStarts();
  const int* length = m->getVectorLengths();
  for (int j = 0; j < static_cast<int>(ctype.size()) && j < clp->numberColumns(); ++j) {
    if (ctype[j] != 'I' && ctype[j] != 'B') continue;
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) largest = std::max(largest, std::fabs(value[k]));
  }
  double tolerance = asked;
  if (largest > 0.0) tolerance = std::min(tolerance, 0.1 / largest);
  return std::max(1e-9, tolerance);
}

int LpProblem::Impl::runMip(Method* ran) {
  basicFixedKnown = false;
  newPointRun();
  invalidate();
  unsettle();
  method = Method::Mip;
  dualType = false;
  if (ran) *ran = Method::Mip;
  const int n = clp->numberColumns();
  const LpEnv::Impl& e = *env;

  // The node LPs stay silent: only the search itself reports on the channels.
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  OsiClpSolverInterface osi(new ClpSimplex(*clp), true);
  osi.getModelPtr()->setWhatsChanged(0);
  osi.passInMessageHandler(&quiet);
  osi.getModelPtr()->passInMessageHandler(&quiet);
  std::vector<int> lots;
  for (int j = 0; j < n && !ctype.empty(); ++j) {
    const char t = ctype[j];
    if (t == 'I') {
      osi.setInteger(j);
    } else if (t == 'B') {
      osi.setInteger(j);
      osi.setColLower(j, std::max(0.0, osi.getColLower()[j]));
      osi.setColUpper(j, std::min(1.0, osi.getColUpper()[j]));
    } else if (t == 'S') {
      const double lb = clp->columnLower()[j], ub = clp->columnUpper()[j];
      if (lb > 0) {
        if (ub >= kInfinity) {
          note("Semi-continuous column x" + std::to_string(j + 1) +
               " has no finite upper bound: refused.\n");
          solved = false;
          return err::SemiContinuousRefused;
        }
        osi.setColLower(j, 0.0);
        lots.push_back(j);
      }
      // With a lower bound at or below 0 the column is an ordinary continuous one.
    }
  }

  // The relaxation first, solved in place so that the search starts from its basis. CBC reads an
  // unbounded relaxation as a solution at some huge objective, so infeasible and unbounded
  // relaxations are settled here: an infeasible relaxation proves the MIP infeasible; an unbounded
  // one makes a problem without integer columns unbounded, and leaves a MIP infeasible or
  // unbounded.
  bool integerColumns = !lots.empty();
  for (int j = 0; j < n && !ctype.empty() && !integerColumns; ++j)
    integerColumns = ctype[j] == 'I' || ctype[j] == 'B';
  {
    ClpSimplex* relax = osi.getModelPtr();
    const double tlRelax = e.dbl(param::TimeLimit);
    relax->setMaximumSeconds(tlRelax >= 1e75 ? -1.0 : tlRelax);
    inMip = true;  // its iterations report as the search's
    relax->dual();
    if (!userStop && settleMadeUpOptimum(*relax))
      note("The relaxation ended on bounds of its own beyond the problem's infinity: the primal simplex settles its status.\n");
    inMip = false;
    const int rs = relax->status();
    // The clock set here is a deadline the search's copies of this model would keep: their node
    // runs would stop at it, and the search takes a stopped run for an infeasible node or loses its
    // kept point's objective. The search keeps the time limit itself.
    relax->setMaximumSeconds(-1.0);
    // A relaxation stopped by the time limit proves nothing: the search would take its stop for
    // an infeasible relaxation.
    const bool outOfTime = rs == 3 && relax->secondaryStatus() == 9;  // 9: stopped on time
    if (rs == 1 || rs == 2 || outOfTime) {
      mipRun = true;
      solved = true;
      sub = 0;
      mipHas = false;
      stat = outOfTime ? status::MipTimeLimitInfeasible
             : rs == 1 ? status::MipInfeasible
                       : (integerColumns ? status::MipInfeasibleOrUnbounded : status::MipUnbounded);
      return err::Ok;
    }
  }

  CbcModel cbc(osi);
  cbc.passInMessageHandler(&router);
  static const int kLog[] = {0, 1, 1, 2, 2, 3};
  cbc.setLogLevel(kLog[std::clamp(e.integer(param::MipDisplay), 0, 5)]);
  cbc.setAllowableFractionGap(e.dbl(param::MipRelativeGap));
  cbc.setAllowableGap(e.dbl(param::MipAbsoluteGap));
  cbc.setIntegerTolerance(integerTolerance(e.dbl(param::IntegralityTolerance)));
  const double tl = e.dbl(param::TimeLimit);
  if (tl < 1e75) cbc.setMaximumSeconds(tl);
  cbc.setMaximumNodes(e.integer(param::NodeLimit));
  cbc.setMaximumSolutions(e.integer(param::MipSolutionLimit));

  CglProbing probing;
  probing.setUsingObjective(true);
  probing.setMaxPass(3);
  probing.setMaxProbe(100);
  probing.setMaxLook(50);
  CglGomory gomory;
  CglKnapsackCover knapsack;
  CglMixedIntegerRounding2 mir;
  cbc.addCutGenerator(&probing, -1, "Probing");
  cbc.addCutGenerator(&gomory, -1, "Gomory");
  cbc.addCutGenerator(&knapsack, -1, "Knapsack");
  cbc.addCutGenerator(&mir, -1, "MixedIntegerRounding2");
  CbcRounding rounding(cbc);
  cbc.addHeuristic(&rounding);

  cbc.findIntegers(true);
  if (!lots.empty()) {
    std::vector<CbcObject*> objs;
    for (int j : lots) {
      const double pts[4] = {0.0, 0.0, clp->columnLower()[j], clp->columnUpper()[j]};
      objs.push_back(new CbcLotsize(&cbc, j, 2, pts, true));
    }
    cbc.addObjects(static_cast<int>(objs.size()), objs.data());
    for (CbcObject* o : objs) delete o;
  }
  CbcProgress handler(this);
  cbc.passInEventHandler(&handler);

  inMip = true;
  cbc.branchAndBound();
  inMip = false;

  const double* best = cbc.bestSolution();
  mipHas = best != nullptr;
  if (mipHas) {
    mipX.assign(best, best + n);
    mipObj = cbc.getObjValue();
    mipAct.assign(clp->numberRows(), 0.0);
    clp->matrix()->times(mipX.data(), mipAct.data());
  }
  mipRun = true;
  solved = true;
  sub = 0;
  if (userStop || cbc.status() == 5) {
    userStop = true;
    stat = mipHas ? status::MipAbortFeasible : status::MipAbortInfeasible;
  } else if ((cbc.isSecondsLimitReached() || (tl < 1e75 && cbc.getCurrentSeconds() >= tl)) &&
             !cbc.isProvenOptimal()) {
    // Checked before the proofs: a search stopped by the clock (in its first relaxation too, which
    // it then calls infeasible) has shown nothing.
    stat = mipHas ? status::MipTimeLimitFeasible : status::MipTimeLimitInfeasible;
  } else if (cbc.isProvenInfeasible()) {
    stat = status::MipInfeasible;
  } else if (cbc.isContinuousUnbounded()) {
    stat = mipHas ? status::MipUnbounded : status::MipInfeasibleOrUnbounded;
  } else if (cbc.isProvenOptimal()) {
    stat = mipHas ? (cbc.secondaryStatus() == 2 ? status::MipOptimalTolerance : status::MipOptimal)
                  : status::MipInfeasible;
  } else if (cbc.isNodeLimitReached()) {
    stat = mipHas ? status::MipNodeLimitFeasible : status::MipNodeLimitInfeasible;
  } else if (cbc.isSecondsLimitReached()) {
    stat = mipHas ? status::MipTimeLimitFeasible : status::MipTimeLimitInfeasible;
  } else if (cbc.isSolutionLimitReached()) {
    stat = status::MipSolutionLimit;
  } else {
    stat = mipHas ? status::MipFailFeasible : status::MipFailInfeasible;
    sub = status::NumericalBest;
  }
  return err::Ok;
}

// COIN reports some failures by exception; they become return codes here.
template <class F>
static int guarded(const LpProblem::Impl& d, F&& f) {
  try {
    return f();
  } catch (const CoinError& e) {
    d.note("Solver failure: " + e.message() + "\n");
    return err::BadArgument;
  } catch (const std::bad_alloc&) {
    d.note("Solver failure: out of memory.\n");
    return err::NoMemory;
  }
}

// ---- LpProblem ----------------------------------------------------------------------------

LpProblem::LpProblem(LpEnv& env, std::string name)
    : env_(env), d_(std::make_unique<Impl>(env.impl(), std::move(name))) {}

LpProblem::LpProblem(const LpProblem& other)
    : env_(other.env_), d_(std::make_unique<Impl>(*other.d_)) {}

LpProblem::~LpProblem() = default;

const std::string& LpProblem::name() const { return d_->name; }

int LpProblem::load(int numCols, int numRows, int objSense, const double* obj, const double* rhs,
                    const char* sense, const int* matbeg, const int* matcnt, const int* matind,
                    const double* matval, const double* lb, const double* ub,
                    const double* rngval) {
  return guarded(*d_, [&] {
    return loadChecked(numCols, numRows, objSense, obj, rhs, sense, matbeg, matcnt, matind, matval,
                       lb, ub, rngval);
  });
}

int LpProblem::loadChecked(int numCols, int numRows, int objSense, const double* obj,
                           const double* rhs, const char* sense, const int* matbeg,
                           const int* matcnt, const int* matind, const double* matval,
                           const double* lb, const double* ub, const double* rngval) {
  if (numCols < 0 || numRows < 0 || (objSense != 1 && objSense != -1)) return err::BadArgument;
  if (numCols > 0 && (!obj || !matbeg || !matcnt || !lb || !ub)) return err::BadArgument;
  if (numRows > 0 && (!rhs || !sense)) return err::BadArgument;
  std::vector<int> seen(numRows, -1);
  // The column starts of a gap-free matrix (each column right after the one before, the usual
  // case): the caller's index and value arrays then go to CLP as they are, without a packed copy.
  std::vector<int> starts(static_cast<size_t>(numCols) + 1, 0);
  bool gapFree = true;
  long long total = 0;
  for (int j = 0; j < numCols; ++j) {
    starts[j] = static_cast<int>(total);
    if (matcnt[j] < 0 || (matcnt[j] > 0 && (!matind || !matval))) return err::BadArgument;
    // Not a number, an infinite cost, or an infinite bound on the wrong side would abort CLP.
    if (!std::isfinite(obj[j]) || std::isnan(lb[j]) || std::isnan(ub[j])) return err::BadArgument;
    if (lb[j] >= kInfinity || ub[j] <= -kInfinity) return err::BadArgument;
    if (matcnt[j] > 0 && matbeg[j] != total) gapFree = false;
    for (int k = matbeg[j]; k < matbeg[j] + matcnt[j]; ++k) {
      const int i = matind[k];
      if (i < 0 || i >= numRows || !std::isfinite(matval[k])) return err::BadArgument;
      if (seen[i] == j) return err::BadArgument;  // one entry per row and column
      seen[i] = j;
    }
    total += matcnt[j];
    if (total > INT_MAX) return err::BadArgument;
  }
  starts[numCols] = static_cast<int>(total);
  std::vector<int> rows;
  std::vector<double> vals;
  if (!gapFree) {
    rows.reserve(static_cast<size_t>(total));
    vals.reserve(static_cast<size_t>(total));
    for (int j = 0; j < numCols; ++j)
      for (int k = matbeg[j]; k < matbeg[j] + matcnt[j]; ++k) {
        rows.push_back(matind[k]);
        vals.push_back(matval[k]);
      }
  }
  const int* packedRows = gapFree ? matind : rows.data();
  const double* packedVals = gapFree ? matval : vals.data();
  std::vector<double> rlo(numRows), rup(numRows), cl(numCols), cu(numCols);
  for (int i = 0; i < numRows; ++i) {
    const char s = sense[i];
    if (s != 'L' && s != 'G' && s != 'E' && s != 'R') return err::BadArgument;
    if (s == 'R' && !rngval) return err::BadArgument;
    if (!RowRhsUsable(s, rhs[i])) return err::BadArgument;
    rowBounds(s, rhs[i], rngval ? rngval[i] : 0.0, &rlo[i], &rup[i]);
  }
  for (int j = 0; j < numCols; ++j) {
    cl[j] = toCoin(lb[j]);
    cu[j] = toCoin(ub[j]);
  }
  static_assert(sizeof(CoinBigIndex) == sizeof(int), "column starts are handed to CLP as they are");
  // The bounds and objective go in with an empty matrix of the problem's shape; the packed matrix
  // is then handed over whole (CLP would otherwise copy it once more).
  auto packed = std::make_unique<CoinPackedMatrix>(true, numRows, numCols, static_cast<CoinBigIndex>(total),
                                                   packedVals, packedRows, starts.data(), nullptr);
  std::fill(starts.begin(), starts.end(), 0);
  const CoinPackedMatrix shape(true, numRows, numCols, 0, nullptr, nullptr, starts.data(), nullptr);
  auto fresh = std::make_unique<ClpSimplex>();
  fresh->loadProblem(shape, cl.data(), cu.data(), obj, rlo.data(), rup.data());
  fresh->replaceMatrix(new ClpPackedMatrix(packed.release()), true);
  fresh->setOptimizationDirection(objSense);
  d_->clp = std::move(fresh);
  d_->hot = false;
  d_->fixedKnown = false;
  d_->basicFixedKnown = false;
  d_->newPointRun();
  d_->parts.valid = false;
  d_->unsettle();
  d_->attach();
  d_->sense.assign(sense, sense + numRows);
  d_->rhs.assign(rhs, rhs + numRows);
  d_->rng.assign(numRows, 0.0);
  if (rngval)
    for (int i = 0; i < numRows; ++i) d_->rng[i] = sense[i] == 'R' ? rngval[i] : 0.0;
  d_->ctype.clear();
  d_->mip = false;
  d_->loaded = true;
  d_->warm = false;
  d_->invalidate();
  return err::Ok;
}

int LpProblem::copyColumnTypes(const char* ctype) {
  const int n = numCols();
  if (!ctype) {
    d_->ctype.clear();
    d_->mip = false;
    d_->invalidate();
    return err::Ok;
  }
  for (int j = 0; j < n; ++j) {
    const char t = ctype[j];
    if (t != 'C' && t != 'I' && t != 'B' && t != 'S') {
      d_->note(std::string("Column type '") + t + "' of column x" + std::to_string(j + 1) +
               " is not supported.\n");
      return err::UnknownColumnType;
    }
  }
  d_->ctype.assign(ctype, ctype + n);
  d_->mip = true;
  d_->unsettle();
  d_->invalidate();
  return err::Ok;
}

bool LpProblem::isMip() const { return d_->mip; }

static bool badRange(int begin, int end, int count) {
  return begin < 0 || end >= count || begin > end + 1;
}

int LpProblem::getColumnTypes(char* ctype, int begin, int end) const {
  if (!ctype || badRange(begin, end, numCols())) return err::IndexRange;
  for (int j = begin; j <= end; ++j) ctype[j - begin] = d_->ctype.empty() ? 'C' : d_->ctype[j];
  return err::Ok;
}

int LpProblem::numCols() const { return d_->clp->numberColumns(); }
int LpProblem::numRows() const { return d_->clp->numberRows(); }
int LpProblem::numNonzeros() const {
  return static_cast<int>(d_->clp->matrix()->getNumElements());
}
int LpProblem::objSense() const { return d_->clp->optimizationDirection() < 0 ? -1 : 1; }

int LpProblem::optimize(Method m, Method* ran) {
  if (!d_->loaded) return err::NoProblem;
  if (m == Method::Mip) return guarded(*d_, [&] { return d_->runMip(ran); });
  if (d_->mip) {
    d_->note("Problem has column types: an LP method cannot solve it.\n");
    return err::NotForMip;
  }
  return guarded(*d_, [&] { return d_->runLp(m, ran); });
}

int LpProblem::status() const { return d_->stat; }
int LpProblem::subStatus() const { return d_->sub; }
Method LpProblem::lastMethod() const { return d_->method; }
bool LpProblem::stoppedByCallback() const { return d_->userStop; }

int LpProblem::primalOutcome() const {
  const int s = d_->stat;
  if (d_->dualType && (s == status::Infeasible || s == status::Unbounded))
    return s == status::Infeasible ? status::Unbounded : status::Infeasible;
  return s;
}

int LpProblem::solutionInfo(int* type, int* primalFeasible, int* dualFeasible) const {
  int t = 0, pf = 0, df = 0;
  if (d_->solved && d_->mipRun) {
    t = d_->mipHas ? 3 : 0;
    pf = d_->mipHas ? 1 : 0;
  } else if (d_->solved) {
    t = 1;
    pf = d_->clp->primalFeasible() ? 1 : 0;
    df = d_->clp->dualFeasible() ? 1 : 0;
  }
  if (type) *type = t;
  if (primalFeasible) *primalFeasible = pf;
  if (dualFeasible) *dualFeasible = df;
  return err::Ok;
}

int LpProblem::Impl::needSolution(bool duals) const {
  if (!solved) return err::NoSolution;
  if (mipRun) {
    if (duals) return err::NotForMip;
    if (!mipHas) return err::NoSolution;
  }
  return err::Ok;
}

int LpProblem::getObjVal(double* v) const {
  if (int rc = d_->needSolution(false)) return rc;
  if (!v) return err::BadArgument;
  *v = d_->mipRun ? d_->mipObj : d_->clp->objectiveValue();
  return err::Ok;
}

int LpProblem::getX(double* x, int begin, int end) const {
  if (int rc = d_->needSolution(false)) return rc;
  if (!x || badRange(begin, end, numCols())) return err::IndexRange;
  const double* src = d_->mipRun ? d_->mipX.data() : d_->clp->primalColumnSolution();
  std::copy(src + begin, src + end + 1, x);
  return err::Ok;
}

// Whether runs mark + 1 to last are all still kept and each lists the columns it moved (none a
// whole run), so that the point as of run mark is brought up to run last from their lists alone.
bool LpProblem::Impl::movesListedSince(std::uint64_t mark, std::uint64_t last) const {
  if (mipRun || mark == 0 || mark > last || last - mark >= kPointRuns) return false;
  for (std::uint64_t r = mark + 1; r <= last; ++r) {
    const PointMoves& moved = pointMoves[r % kPointRuns];
    if (moved.run != r || moved.all) return false;
  }
  return true;
}

// Brings hubX up to the point as the runs before the current one left it: from their lists of
// moved columns when every one of them is still kept and listed, else afresh.
void LpProblem::Impl::refreshHubX() {
  const Parts& ps = parts;
  const double* x = clp->primalColumnSolution();
  const std::uint64_t last = pointRun > 0 ? pointRun - 1 : 0;  // the current run writes back at its end
  if (hubX.size() == ps.hubCol.size() && movesListedSince(hubXRun, last)) {
    for (std::uint64_t r = hubXRun + 1; r <= last; ++r)
      for (const int j : pointMoves[r % kPointRuns].cols)
        for (int e = ps.colHubStart[j]; e < ps.colHubStart[j + 1]; ++e) hubX[ps.colHubEntry[e]] = x[j];
  } else {
    hubX.resize(ps.hubCol.size());
    for (size_t e = 0; e < ps.hubCol.size(); ++e) hubX[e] = x[ps.hubCol[e]];
  }
  hubXRun = last;
#ifndef NDEBUG
  for (size_t e = 0; e < ps.hubCol.size(); ++e)
    assert(hubX[e] == x[ps.hubCol[e]] || (std::isnan(hubX[e]) && std::isnan(x[ps.hubCol[e]])));
#endif
}

LpProblem::Impl::PointMoves& LpProblem::Impl::newPointRun() {
  static std::atomic<std::uint64_t> runs{0};
  pointRun = ++runs;
  PointMoves& moved = pointMoves[pointRun % kPointRuns];
  moved.run = pointRun;
  moved.all = true;
  moved.cols.clear();
  return moved;
}

int LpProblem::getXSince(double* x, std::uint64_t* mark) const {
  if (int rc = d_->needSolution(false)) return rc;
  if (!x || !mark) return err::BadArgument;
  const Impl& d = *d_;
  const int n = numCols();
  if (d.movesListedSince(*mark, d.pointRun)) {
    const double* src = d.clp->primalColumnSolution();
    for (std::uint64_t r = *mark + 1; r <= d.pointRun; ++r)
      for (const int j : d.pointMoves[r % Impl::kPointRuns].cols) x[j] = src[j];
  } else if (n > 0) {
    getX(x, 0, n - 1);
  }
  *mark = d.mipRun ? 0 : d.pointRun;
  return err::Ok;
}

int LpProblem::getRowActivity(double* act, int begin, int end) const {
  if (int rc = d_->needSolution(false)) return rc;
  if (!act || badRange(begin, end, numRows())) return err::IndexRange;
  const double* src = d_->mipRun ? d_->mipAct.data() : d_->clp->primalRowSolution();
  std::copy(src + begin, src + end + 1, act);
  return err::Ok;
}

int LpProblem::getSlack(double* slack, int begin, int end) const {
  if (int rc = getRowActivity(slack, begin, end)) return rc;
  for (int i = begin; i <= end; ++i) slack[i - begin] = d_->rhs[i] - slack[i - begin];
  return err::Ok;
}

int LpProblem::getPi(double* pi, int begin, int end) const {
  if (int rc = d_->needSolution(true)) return rc;
  if (!pi || badRange(begin, end, numRows())) return err::IndexRange;
  d_->catchUpAllRows();
  const double* src = d_->clp->dualRowSolution();
  std::copy(src + begin, src + end + 1, pi);
  return err::Ok;
}

int LpProblem::getDj(double* dj, int begin, int end) const {
  if (int rc = d_->needSolution(true)) return rc;
  if (!dj || badRange(begin, end, numCols())) return err::IndexRange;
  const double* src = d_->clp->dualColumnSolution();
  std::copy(src + begin, src + end + 1, dj);
  return err::Ok;
}

int LpProblem::solution(int* stat, double* objVal, double* x, double* pi, double* slack,
                        double* dj) const {
  if (int rc = d_->needSolution(pi || dj)) return rc;
  if (pi) d_->catchUpAllRows();
  if (stat) *stat = d_->stat;
  const int n = numCols(), m = numRows();
  if (objVal) getObjVal(objVal);
  if (x && n > 0) getX(x, 0, n - 1);
  if (pi && m > 0) getPi(pi, 0, m - 1);
  if (slack && m > 0) getSlack(slack, 0, m - 1);
  if (dj && n > 0) getDj(dj, 0, n - 1);
  return err::Ok;
}

int LpProblem::getQuality(int code, double* value) const {
  if (!value) return err::BadArgument;
  if (int rc = d_->needSolution(false)) return rc;
  const ClpSimplex& c = *d_->clp;
  const int n = c.numberColumns(), m = c.numberRows();
  std::vector<double> x(n), act(m), ax(m, 0.0);
  if (n > 0) getX(x.data(), 0, n - 1);
  if (m > 0) getRowActivity(act.data(), 0, m - 1);
  double q = 0;
  switch (code) {
    case 1:
    case 2:
      for (int j = 0; j < n; ++j)
        q = std::max({q, c.columnLower()[j] - x[j], x[j] - c.columnUpper()[j]});
      for (int i = 0; i < m; ++i)
        q = std::max({q, c.rowLower()[i] - act[i], act[i] - c.rowUpper()[i]});
      break;
    case 11:
    case 12:
      c.matrix()->times(x.data(), ax.data());
      for (int i = 0; i < m; ++i) q = std::max(q, std::fabs(act[i] - ax[i]));
      break;
    case 23:
    case 24:
      for (int j = 0; j < n; ++j) q = std::max(q, std::fabs(x[j]));
      break;
    case 27:
    case 28:
      for (int i = 0; i < m; ++i) q = std::max(q, std::fabs(d_->rhs[i] - act[i]));
      break;
    default:
      return err::NotAvailable;
  }
  *value = q;
  return err::Ok;
}

// ---- basis ----------------------------------------------------------------------------------

int LpProblem::getBase(int* cstat, int* rstat) const {
  if (d_->solved && d_->mipRun) return err::NotForMip;
  ClpSimplex& c = *d_->clp;
  if (!c.statusArray()) c.createStatus();
  const int n = c.numberColumns(), m = c.numberRows();
  if (cstat) {
    for (int j = 0; j < n; ++j) {
      switch (c.getColumnStatus(j)) {
        case ClpSimplex::basic: cstat[j] = 1; break;
        case ClpSimplex::atUpperBound: cstat[j] = 2; break;
        case ClpSimplex::isFree:
        case ClpSimplex::superBasic: cstat[j] = 3; break;
        case ClpSimplex::isFixed:
        case ClpSimplex::atLowerBound:
        default: cstat[j] = 0; break;
      }
    }
  }
  if (rstat)
    for (int i = 0; i < m; ++i) rstat[i] = c.getRowStatus(i) == ClpSimplex::basic ? 1 : 0;
  return err::Ok;
}

const std::vector<int>& LpProblem::Impl::fixedColumns() {
  if (!fixedKnown) {
    fixedCols.clear();
    const double* lo = clp->columnLower();
    const double* up = clp->columnUpper();
    for (int j = 0, n = clp->numberColumns(); j < n; ++j)
      if (lo[j] == up[j]) fixedCols.push_back(j);
    fixedKnown = true;
  }
  return fixedCols;
}

// Column j's bounds were edited: it enters or leaves the fixed list.
void LpProblem::Impl::noteFixed(int j) {
  if (!fixedKnown) return;
  const bool fixed = clp->columnLower()[j] == clp->columnUpper()[j];
  const auto at = std::lower_bound(fixedCols.begin(), fixedCols.end(), j);
  const bool listed = at != fixedCols.end() && *at == j;
  if (fixed && !listed) fixedCols.insert(at, j);
  else if (!fixed && listed) fixedCols.erase(at);
}

void LpProblem::Impl::noteBasicFixed(int j) {
  if (!basicFixedKnown) return;
  const bool now = clp->columnLower()[j] == clp->columnUpper()[j] && clp->getColumnStatus(j) == ClpSimplex::basic;
  if (now == (basicFixedMark[j] != 0)) return;
  basicFixedMark[j] = now;
  if (now) basicFixedList.push_back(j);
}

int LpProblem::getBasicFixedColumns(std::vector<int>* cols) const {
  if (!cols) return err::BadArgument;
  cols->clear();
  if (d_->solved && d_->mipRun) return err::NotForMip;
  Impl& d = *d_;
  const ClpSimplex& c = *d.clp;
  if (!c.statusArray()) return err::Ok;
  std::vector<int>& list = d.basicFixedList;
  if (!d.basicFixedKnown || d.basicFixedMark.size() != static_cast<size_t>(c.numberColumns())) {
    d.basicFixedMark.assign(c.numberColumns(), 0);
    list.clear();
    for (const int j : d.fixedColumns())
      if (c.getColumnStatus(j) == ClpSimplex::basic) d.basicFixedMark[j] = 1, list.push_back(j);
    d.basicFixedKnown = true;
  } else {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::erase_if(list, [&d](int j) { return !d.basicFixedMark[j]; });
  }
  cols->assign(list.begin(), list.end());
  return err::Ok;
}

int LpProblem::copyBase(const int* cstat, const int* rstat) {
  // A new basis: the kept factorization no longer fits, but the kept scaling, row copy and work
  // areas still do. The next run factorizes the basis copied in.
  if (d_->hot) d_->clp->setWhatsChanged(d_->clp->whatsChanged() & ~BASIS_SAME);
  d_->basisCopied = true;
  d_->objectiveKnown = false;  // non-basic columns move to their bounds
  d_->basicFixedKnown = false;
  // Non-basic values go onto their bounds below, outside any run: one a run left a hair off its
  // bound moves even where the part's basis stays, so later reads take every value afresh.
  d_->newPointRun();
  ClpSimplex& c = *d_->clp;
  // A status that changes puts its part among the touched ones (the others keep their optimal
  // basis); a fixed column keeps its place whichever bound it is said to sit at.
  const auto same = [](ClpSimplex::Status was, ClpSimplex::Status now) {
    if (was == now) return true;
    return was == ClpSimplex::isFixed &&
           (now == ClpSimplex::atLowerBound || now == ClpSimplex::atUpperBound);
  };
  if (!c.statusArray()) c.createStatus();
  const int n = c.numberColumns(), m = c.numberRows();
  double* xs = c.primalColumnSolution();
  if (cstat) {
    for (int j = 0; j < n; ++j) {
      if (cstat[j] < 0 || cstat[j] > 3) return err::BadArgument;
    }
    for (int j = 0; j < n; ++j) {
      const double lo = c.columnLower()[j], up = c.columnUpper()[j];
      const bool loFinite = lo > -1e30, upFinite = up < 1e30;
      ClpSimplex::Status s = ClpSimplex::basic;
      switch (cstat[j]) {
        case 0:
          s = loFinite ? ClpSimplex::atLowerBound
                       : (upFinite ? ClpSimplex::atUpperBound : ClpSimplex::isFree);
          break;
        case 2:
          s = upFinite ? ClpSimplex::atUpperBound
                       : (loFinite ? ClpSimplex::atLowerBound : ClpSimplex::isFree);
          break;
        case 3: s = (loFinite || upFinite) ? ClpSimplex::superBasic : ClpSimplex::isFree; break;
        default: s = ClpSimplex::basic; break;
      }
      if (!same(c.getColumnStatus(j), s)) d_->touchColumn(j);
      c.setColumnStatus(j, s);
      if (s == ClpSimplex::atLowerBound) xs[j] = lo;
      else if (s == ClpSimplex::atUpperBound) xs[j] = up;
    }
  }
  if (rstat) {
    for (int i = 0; i < m; ++i) {
      if (rstat[i] < 0 || rstat[i] > 2) return err::BadArgument;
    }
    for (int i = 0; i < m; ++i) {
      ClpSimplex::Status s = ClpSimplex::basic;
      if (rstat[i] != 1) {
        // Non-basic: the row activity sits at the bound its sense implies.
        const double lo = c.rowLower()[i], up = c.rowUpper()[i];
        const bool atUpper = d_->sense[i] == 'L' || (d_->sense[i] == 'R' && rstat[i] == 2);
        if (atUpper && up < 1e30) s = ClpSimplex::atUpperBound;
        else if (lo > -1e30) s = ClpSimplex::atLowerBound;
        else s = ClpSimplex::atUpperBound;
      }
      if (!same(c.getRowStatus(i), s)) d_->touchRow(i);
      c.setRowStatus(i, s);
    }
  }
  d_->invalidate();
  return err::Ok;
}

// ---- data queries -------------------------------------------------------------------------

int LpProblem::getObj(double* obj, int begin, int end) const {
  if (!obj || badRange(begin, end, numCols())) return err::IndexRange;
  const double* o = d_->clp->objective();
  std::copy(o + begin, o + end + 1, obj);
  return err::Ok;
}

int LpProblem::getLb(double* lb, int begin, int end) const {
  if (!lb || badRange(begin, end, numCols())) return err::IndexRange;
  for (int j = begin; j <= end; ++j) lb[j - begin] = fromCoin(d_->clp->columnLower()[j]);
  return err::Ok;
}

int LpProblem::getUb(double* ub, int begin, int end) const {
  if (!ub || badRange(begin, end, numCols())) return err::IndexRange;
  for (int j = begin; j <= end; ++j) ub[j - begin] = fromCoin(d_->clp->columnUpper()[j]);
  return err::Ok;
}

int LpProblem::getRhs(double* rhs, int begin, int end) const {
  if (!rhs || badRange(begin, end, numRows())) return err::IndexRange;
  for (int i = begin; i <= end; ++i) rhs[i - begin] = fromCoin(d_->rhs[i]);
  return err::Ok;
}

int LpProblem::getSense(char* sense, int begin, int end) const {
  if (!sense || badRange(begin, end, numRows())) return err::IndexRange;
  std::copy(d_->sense.begin() + begin, d_->sense.begin() + end + 1, sense);
  return err::Ok;
}

int LpProblem::getRange(double* rng, int begin, int end) const {
  if (!rng || badRange(begin, end, numRows())) return err::IndexRange;
  std::copy(d_->rng.begin() + begin, d_->rng.begin() + end + 1, rng);
  return err::Ok;
}

int LpProblem::getCoef(int row, int col, double* value) const {
  if (!value || row < 0 || row >= numRows() || col < 0 || col >= numCols()) return err::IndexRange;
  *value = d_->clp->matrix()->getCoefficient(row, col);
  return err::Ok;
}

// ---- edits --------------------------------------------------------------------------------

void LpProblem::Impl::syncRow(int i) {
  double lo, up;
  rowBounds(sense[i], rhs[i], rng[i], &lo, &up);
  clp->setRowBounds(i, lo, up);
}

int LpProblem::changeBounds(int cnt, const int* idx, const char* lu, const double* bd) {
  if (cnt < 0 || (cnt > 0 && (!idx || !lu || !bd))) return err::BadArgument;
  const int n = numCols();
  for (int k = 0; k < cnt; ++k) {
    if (idx[k] < 0 || idx[k] >= n) return err::IndexRange;
    if (lu[k] != 'L' && lu[k] != 'U' && lu[k] != 'B') return err::BadArgument;
    if (std::isnan(bd[k])) return err::BadArgument;
    if (lu[k] != 'U' && bd[k] >= kInfinity) return err::BadArgument;
    if (lu[k] != 'L' && bd[k] <= -kInfinity) return err::BadArgument;
  }
  // Whether every change only narrows a bound and keeps the last optimal point inside.
  bool narrowing = d_->intact;
  const double* x = d_->clp->primalColumnSolution();
  for (int k = 0; k < cnt && narrowing; ++k) {
    const int j = idx[k];
    const double v = toCoin(bd[k]), tol = 1e-9 * std::max(1.0, std::fabs(x[j]));
    if (lu[k] == 'L' || lu[k] == 'B')
      narrowing = v >= d_->clp->columnLower()[j] && v <= x[j] + tol;
    if (narrowing && (lu[k] == 'U' || lu[k] == 'B'))
      narrowing = v <= d_->clp->columnUpper()[j] && v >= x[j] - tol;
  }
  // Each edited column's bounds before the edits (its first edit in the list), for touchBounds.
  std::vector<Impl::BoundEdit>& before = d_->boundEdits;
  before.clear();
  if (d_->settled) {
    for (int k = 0; k < cnt; ++k) before.push_back({idx[k], d_->clp->columnLower()[idx[k]], d_->clp->columnUpper()[idx[k]]});
    std::stable_sort(before.begin(), before.end(),
                     [](const Impl::BoundEdit& a, const Impl::BoundEdit& b) { return a.col < b.col; });
    before.erase(std::unique(before.begin(), before.end(),
                             [](const Impl::BoundEdit& a, const Impl::BoundEdit& b) { return a.col == b.col; }),
                 before.end());
  }
  for (int k = 0; k < cnt; ++k) {
    const double v = toCoin(bd[k]);
    if (lu[k] == 'L' || lu[k] == 'B') d_->clp->setColumnLower(idx[k], v);
    if (lu[k] == 'U' || lu[k] == 'B') d_->clp->setColumnUpper(idx[k], v);
  }
  for (int k = 0; k < cnt; ++k) d_->noteFixed(idx[k]), d_->noteBasicFixed(idx[k]);
  // Only the parts whose point or basis the new bounds invalidate need a re-solve: a period end of
  // the heuristics moves the bounds of every run at once, most of them around their current flow.
  for (const Impl::BoundEdit& e : before) d_->touchBounds(e);
  d_->invalidate();
  // No part touched since every part was last optimal: the point kept is still the optimum.
  d_->intact = narrowing || (d_->settled && d_->dirty.empty() && !d_->hubTouched);
  return err::Ok;
}

int LpProblem::changeRhs(int cnt, const int* idx, const double* values) {
  if (cnt < 0 || (cnt > 0 && (!idx || !values))) return err::BadArgument;
  for (int k = 0; k < cnt; ++k)
    if (idx[k] < 0 || idx[k] >= numRows() || std::isnan(values[k])) return err::IndexRange;
  for (int k = 0; k < cnt; ++k)
    if (!RowRhsUsable(d_->sense[idx[k]], values[k])) return err::BadArgument;
  for (int k = 0; k < cnt; ++k) {
    d_->rhs[idx[k]] = values[k];
    d_->syncRow(idx[k]);
    d_->touchRow(idx[k]);
  }
  d_->invalidate();
  return err::Ok;
}

int LpProblem::changeSense(int cnt, const int* idx, const char* senses) {
  if (cnt < 0 || (cnt > 0 && (!idx || !senses))) return err::BadArgument;
  for (int k = 0; k < cnt; ++k) {
    if (idx[k] < 0 || idx[k] >= numRows()) return err::IndexRange;
    const char s = senses[k];
    if (s != 'L' && s != 'G' && s != 'E' && s != 'R') return err::BadArgument;
    if (!RowRhsUsable(s, d_->rhs[idx[k]])) return err::BadArgument;
  }
  for (int k = 0; k < cnt; ++k) {
    d_->sense[idx[k]] = senses[k];
    d_->syncRow(idx[k]);
    d_->touchRow(idx[k]);
  }
  d_->invalidate();
  return err::Ok;
}

int LpProblem::changeObj(int cnt, const int* idx, const double* values) {
  if (cnt < 0 || (cnt > 0 && (!idx || !values))) return err::BadArgument;
  for (int k = 0; k < cnt; ++k)
    if (idx[k] < 0 || idx[k] >= numCols() || std::isnan(values[k])) return err::IndexRange;
  for (int k = 0; k < cnt; ++k) {
    d_->clp->setObjectiveCoefficient(idx[k], values[k]);
    d_->touchColumn(idx[k]);
  }
  d_->objectiveKnown = false;
  d_->invalidate();
  return err::Ok;
}

int LpProblem::changeCoef(int row, int col, double value) {
  if (row < 0 || row >= numRows() || col < 0 || col >= numCols()) return err::IndexRange;
  if (std::isnan(value)) return err::BadArgument;
  d_->cool();
  d_->parts.valid = false;
  d_->unsettle();
  d_->clp->modifyCoefficient(row, col, value, false);
  d_->invalidate();
  return err::Ok;
}

int LpProblem::changeObjSense(int objSense) {
  if (objSense != 1 && objSense != -1) return err::BadArgument;
  d_->cool();
  d_->unsettle();
  d_->clp->setOptimizationDirection(objSense);
  d_->invalidate();
  return err::Ok;
}

int LpProblem::addRows(int cnt, int nnz, const double* rhs, const char* sense, const int* rmatbeg,
                       const int* rmatind, const double* rmatval) {
  if (cnt < 0 || nnz < 0) return err::BadArgument;
  if (cnt == 0) return err::Ok;
  if (!rhs || !sense || (nnz > 0 && (!rmatbeg || !rmatind || !rmatval))) return err::BadArgument;
  const int n = numCols();
  std::vector<int> starts(cnt + 1);
  for (int r = 0; r < cnt; ++r) starts[r] = nnz > 0 ? rmatbeg[r] : 0;
  starts[cnt] = nnz;
  for (int r = 0; r < cnt; ++r) {
    if (sense[r] != 'L' && sense[r] != 'G' && sense[r] != 'E') return err::BadArgument;
    if (!RowRhsUsable(sense[r], rhs[r])) return err::BadArgument;
    if (starts[r] < 0 || starts[r] > starts[r + 1]) return err::BadArgument;
  }
  for (int k = 0; k < nnz; ++k)
    if (rmatind[k] < 0 || rmatind[k] >= n) return err::IndexRange;
  std::vector<double> lo(cnt), up(cnt);
  for (int r = 0; r < cnt; ++r) rowBounds(sense[r], rhs[r], 0.0, &lo[r], &up[r]);
  static const int kNone = 0;
  static const double kNoVal = 0;
  d_->cool();
  d_->parts.valid = false;
  d_->unsettle();
  d_->clp->addRows(cnt, lo.data(), up.data(), starts.data(), nnz > 0 ? rmatind : &kNone,
                   nnz > 0 ? rmatval : &kNoVal);
  for (int r = 0; r < cnt; ++r) {
    d_->sense.push_back(sense[r]);
    d_->rhs.push_back(rhs[r]);
    d_->rng.push_back(0.0);
  }
  d_->invalidate();
  return err::Ok;
}

int LpProblem::addCols(int cnt, int nnz, const double* obj, const int* cmatbeg, const int* cmatind,
                       const double* cmatval, const double* lb, const double* ub) {
  if (cnt < 0 || nnz < 0) return err::BadArgument;
  if (cnt == 0) return err::Ok;
  if (!obj || (nnz > 0 && (!cmatbeg || !cmatind || !cmatval))) return err::BadArgument;
  const int m = numRows();
  std::vector<int> starts(cnt + 1);
  for (int c = 0; c < cnt; ++c) starts[c] = nnz > 0 ? cmatbeg[c] : 0;
  starts[cnt] = nnz;
  for (int c = 0; c < cnt; ++c)
    if (starts[c] < 0 || starts[c] > starts[c + 1]) return err::BadArgument;
  for (int k = 0; k < nnz; ++k)
    if (cmatind[k] < 0 || cmatind[k] >= m) return err::IndexRange;
  std::vector<double> lo(cnt), up(cnt);
  for (int c = 0; c < cnt; ++c) {
    lo[c] = lb ? toCoin(lb[c]) : 0.0;
    up[c] = ub ? toCoin(ub[c]) : COIN_DBL_MAX;
  }
  static const int kNone = 0;
  static const double kNoVal = 0;
  d_->cool();
  d_->parts.valid = false;
  d_->unsettle();
  d_->fixedKnown = false;
  d_->basicFixedKnown = false;
  d_->newPointRun();
  d_->clp->addColumns(cnt, lo.data(), up.data(), obj, starts.data(), nnz > 0 ? cmatind : &kNone,
                      nnz > 0 ? cmatval : &kNoVal);
  if (d_->mip) d_->ctype.insert(d_->ctype.end(), cnt, 'C');
  d_->invalidate();
  return err::Ok;
}

int LpProblem::delRows(int begin, int end) {
  if (badRange(begin, end, numRows())) return err::IndexRange;
  if (end < begin) return err::Ok;
  std::vector<int> which;
  for (int i = begin; i <= end; ++i) which.push_back(i);
  d_->cool();
  d_->parts.valid = false;
  d_->unsettle();
  d_->clp->deleteRows(static_cast<int>(which.size()), which.data());
  d_->sense.erase(d_->sense.begin() + begin, d_->sense.begin() + end + 1);
  d_->rhs.erase(d_->rhs.begin() + begin, d_->rhs.begin() + end + 1);
  d_->rng.erase(d_->rng.begin() + begin, d_->rng.begin() + end + 1);
  d_->invalidate();
  return err::Ok;
}

int LpProblem::delCols(int begin, int end) {
  if (badRange(begin, end, numCols())) return err::IndexRange;
  if (end < begin) return err::Ok;
  std::vector<int> which;
  for (int j = begin; j <= end; ++j) which.push_back(j);
  d_->cool();
  d_->parts.valid = false;
  d_->unsettle();
  d_->fixedKnown = false;
  d_->basicFixedKnown = false;
  d_->newPointRun();
  d_->clp->deleteColumns(static_cast<int>(which.size()), which.data());
  if (!d_->ctype.empty()) d_->ctype.erase(d_->ctype.begin() + begin, d_->ctype.begin() + end + 1);
  d_->invalidate();
  return err::Ok;
}

// ---- ranging ------------------------------------------------------------------------------

namespace {

// CLP's ranging starts the simplex afresh from the basis and recomputes the solution arrays on
// the way; the row duals it leaves behind are not the solve's (off by the row scaling, and of the
// other sign in a maximisation). Ranging only reads the solution: the solve's values are put
// back, so that the duals, reduced costs and values read after it are those of the solve.
constexpr double kRangingDualTolerance = 1e-12;

class KeptSolution {
 public:
  explicit KeptSolution(ClpSimplex& c) : c_(c) {
    const int n = c.numberColumns(), m = c.numberRows();
    x_.assign(c.primalColumnSolution(), c.primalColumnSolution() + n);
    dj_.assign(c.dualColumnSolution(), c.dualColumnSolution() + n);
    act_.assign(c.primalRowSolution(), c.primalRowSolution() + m);
    pi_.assign(c.dualRowSolution(), c.dualRowSolution() + m);
    objective_ = c.objectiveValue();
  }
  ~KeptSolution() {
    std::copy(x_.begin(), x_.end(), c_.primalColumnSolution());
    std::copy(dj_.begin(), dj_.end(), c_.dualColumnSolution());
    std::copy(act_.begin(), act_.end(), c_.primalRowSolution());
    std::copy(pi_.begin(), pi_.end(), c_.dualRowSolution());
    c_.setObjectiveValue(objective_);
  }
  KeptSolution(const KeptSolution&) = delete;
  KeptSolution& operator=(const KeptSolution&) = delete;

 private:
  ClpSimplex& c_;
  std::vector<double> x_, dj_, act_, pi_;
  double objective_;
};

}  // namespace

int LpProblem::Impl::needOptimalLp() const {
  if (!solved || mipRun) return err::NoSolution;
  if (stat != status::Optimal) return err::NotOptimal;
  return err::Ok;
}

int LpProblem::objRanging(double* lower, double* upper, int begin, int end) {
  if (int rc = d_->needOptimalLp()) return rc;
  if (!lower || !upper || badRange(begin, end, numCols())) return err::IndexRange;
  const int cnt = end - begin + 1;
  if (cnt <= 0) return err::Ok;
  std::vector<int> which(cnt), seqUp(cnt), seqDown(cnt);
  std::vector<double> up(cnt), down(cnt);
  for (int k = 0; k < cnt; ++k) which[k] = begin + k;
  d_->cool();  // ranging builds and frees its own work areas
  d_->catchUpAllRows();
  d_->unsettle();
  ClpSimplex& c = *d_->clp;
  {
    const KeptSolution kept(c);
    // CLP's ratio test lets each reduced cost pass zero by the dual tolerance before it limits the
    // range, which would widen every limited end by about 1e-6: the test runs with a tolerance far
    // below what a report shows.
    const double tolerance = c.dualTolerance(), current = c.currentDualTolerance();
    c.setDualTolerance(kRangingDualTolerance);
    const int failed = c.dualRanging(cnt, which.data(), up.data(), seqUp.data(), down.data(), seqDown.data());
    c.setDualTolerance(tolerance);
    c.setCurrentDualTolerance(current);
    if (failed) return err::NotOptimal;
  }
  // CLP gives the increase and decrease in the problem's own sense, maximisation included. What
  // is left of the tolerance (a reduced cost a hair off zero gives a change of about 1e-12 either
  // way) is no change: the range then ends at the cost itself.
  for (int k = 0; k < cnt; ++k) {
    const double cj = c.objective()[which[k]];
    const double noChange = 1e-9 * std::max(1.0, std::fabs(cj));
    const double decrease = down[k] <= noChange ? 0.0 : down[k];
    const double increase = up[k] <= noChange ? 0.0 : up[k];
    lower[k] = down[k] >= 1e30 ? -kInfinity : fromCoin(cj - decrease);
    upper[k] = up[k] >= 1e30 ? kInfinity : fromCoin(cj + increase);
  }
  return err::Ok;
}

int LpProblem::rhsRanging(double* lower, double* upper, int begin, int end) {
  if (int rc = d_->needOptimalLp()) return rc;
  if (!lower || !upper || badRange(begin, end, numRows())) return err::IndexRange;
  d_->cool();  // ranging builds and frees its own work areas
  d_->catchUpAllRows();
  d_->unsettle();
  ClpSimplex& c = *d_->clp;
  const int n = c.numberColumns();
  const double* act = c.primalRowSolution();
  std::vector<int> which;
  std::vector<int> pos;
  for (int i = begin; i <= end; ++i) {
    const double r = d_->rhs[i];
    if (c.getRowStatus(i) == ClpSimplex::basic) {
      // A slack in the basis: the basis stays feasible until the rhs reaches the activity.
      const char s = d_->sense[i];
      if (s == 'L') { lower[i - begin] = act[i]; upper[i - begin] = kInfinity; }
      else if (s == 'G') { lower[i - begin] = -kInfinity; upper[i - begin] = act[i]; }
      else { lower[i - begin] = r; upper[i - begin] = r; }
      continue;
    }
    which.push_back(n + i);
    pos.push_back(i - begin);
  }
  if (which.empty()) return err::Ok;
  const int cnt = static_cast<int>(which.size());
  std::vector<int> seqUp(cnt), seqDown(cnt);
  std::vector<double> up(cnt), down(cnt);
  {
    const KeptSolution kept(c);
    if (c.primalRanging(cnt, which.data(), up.data(), seqUp.data(), down.data(), seqDown.data()))
      return err::NotOptimal;
  }
  for (int k = 0; k < cnt; ++k) {
    const int i = begin + pos[k];
    const double r = d_->rhs[i];
    lower[pos[k]] = down[k] >= 1e30 ? -kInfinity : fromCoin(r - down[k]);
    upper[pos[k]] = up[k] >= 1e30 ? kInfinity : fromCoin(r + up[k]);
  }
  return err::Ok;
}

// ---- problem file output ------------------------------------------------------------------

int LpProblem::writeProblem(const std::string& path, const char* format) const {
  if (!d_->loaded) return err::NoProblem;
  try {
    return d_->write(path, format);
  } catch (const CoinError& e) {
    d_->note("Problem file \"" + path + "\" not written: " + e.message() + "\n");
    return err::FileWrite;
  }
}

int LpProblem::Impl::write(const std::string& path, const char* format) const {
  std::string fmt = format ? format : "";
  for (char& ch : fmt) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (fmt.empty()) {
    const bool lp = path.size() >= 3 && (path.compare(path.size() - 3, 3, ".lp") == 0 ||
                                         path.compare(path.size() - 3, 3, ".LP") == 0);
    fmt = lp ? "LP" : "MPS";
  }
  if (fmt != "LP" && fmt != "MPS") return err::BadArgument;
  const ClpSimplex& c = *clp;
  const int n = c.numberColumns(), m = c.numberRows();
  std::vector<std::string> cn(n), rn(m);
  // Built in a buffer: GCC 12 warns falsely (-Wrestrict) on appending std::string pieces here.
  auto numbered = [](char prefix, int number) {
    char text[16] = {prefix};
    const auto end = std::to_chars(text + 1, text + sizeof text, number).ptr;
    return std::string(text, end);
  };
  for (int j = 0; j < n; ++j) cn[j] = numbered('x', j + 1);
  for (int i = 0; i < m; ++i) rn[i] = numbered('c', i + 1);
  std::vector<char> integrality(n, 0);
  for (int j = 0; j < n && !ctype.empty(); ++j)
    integrality[j] = (ctype[j] == 'I' || ctype[j] == 'B') ? 1 : 0;
  // Both writers assume minimisation: a maximisation is written with the objective negated.
  std::vector<double> obj(c.objective(), c.objective() + n);
  if (c.optimizationDirection() < 0)
    for (double& v : obj) v = -v;
  std::vector<double> cl(c.columnLower(), c.columnLower() + n);
  std::vector<double> cu(c.columnUpper(), c.columnUpper() + n);
  for (int j = 0; j < n && !ctype.empty(); ++j)
    if (ctype[j] == 'B') { cl[j] = std::max(cl[j], 0.0); cu[j] = std::min(cu[j], 1.0); }
  // Semi-continuous columns (0 or [lb, ub]): neither COIN writer knows them, so the written file
  // gets them afterwards (MPS "SC" bounds, an LP "Semi-Continuous" section). Without a positive
  // lower bound the column is an ordinary one, as the MIP run takes it.
  std::vector<std::string> semis;
  for (int j = 0; j < n && !ctype.empty(); ++j)
    if (ctype[j] == 'S' && cl[j] > 0 && cu[j] < kInfinity) semis.push_back(cn[j]);
  const CoinPackedMatrix& mat = *c.matrix();
  // Columns at cost 0 without a nonzero coefficient (a bucket whose bounds are all it has): the
  // MPS writer leaves them out, bounds and all, and the LP writer declares them only through
  // bounds other than the default ones, so a file read back would lack them. Both files get them
  // afterwards.
  std::vector<char> bare(n, 0);
  std::vector<std::string> bareNames;
  {
    const CoinBigIndex* start = mat.getVectorStarts();
    const int* length = mat.getVectorLengths();
    const double* element = mat.getElements();
    for (int j = 0; j < n; ++j) {
      bool empty = obj[j] == 0.0;
      for (CoinBigIndex k = start[j]; k < start[j] + length[j] && empty; ++k) empty = element[k] == 0.0;
      bare[j] = empty ? 1 : 0;
      if (empty) bareNames.push_back(cn[j]);
    }
  }
  if (fmt == "MPS") {
    CoinMpsIO io;
    io.messageHandler()->setLogLevel(0);
    // The pointer form of the names: the vector form leaks its copies inside CoinUtils.
    std::vector<const char*> cp, rp;
    for (auto& s : cn) cp.push_back(s.c_str());
    for (auto& s : rn) rp.push_back(s.c_str());
    // A bare column is written with the cost 1, which makes the writer put it out with its
    // bounds; the cost is set back to 0 in the text.
    std::vector<double> written = obj;
    for (int j = 0; j < n; ++j)
      if (bare[j]) written[j] = 1.0;
    io.setMpsData(mat, COIN_DBL_MAX, cl.data(), cu.data(), written.data(), integrality.data(),
                  c.rowLower(), c.rowUpper(), cp.data(), rp.data());
    io.setProblemName(name.c_str());
    if (io.writeMps(path.c_str(), 0, 1, 2) != 0) return err::FileWrite;
    return finishFile(path, semis, bareNames, {}, false);
  }
  CoinLpIO io;
  io.messageHandler()->setLogLevel(0);
  io.setInfinity(COIN_DBL_MAX);
  io.setLpDataWithoutRowAndColNames(mat, cl.data(), cu.data(), obj.data(),
                                    n > 0 ? integrality.data() : nullptr, c.rowLower(),
                                    c.rowUpper());
  std::vector<const char*> rp, cp;
  for (auto& s : rn) rp.push_back(s.c_str());
  const std::string objName = "obj";
  rp.push_back(objName.c_str());
  for (auto& s : cn) cp.push_back(s.c_str());
  io.setLpDataRowAndColNames(rp.data(), cp.data());
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return err::FileWrite;
  const int rc = io.writeLp(f, 1e-10, 8, 12, true);
  const bool closed = std::fclose(f) == 0;
  if (rc != 0 || !closed) return err::FileWrite;
  // The LP writer puts a column with only an upper bound out as "x <= u" followed by "x Free",
  // which readers take for a free column, and does not declare a bare column with the default
  // bounds: both are mended in the text.
  std::vector<std::string> upperOnly, undeclared;
  for (int j = 0; j < n; ++j) {
    if (cl[j] <= -kInfinity && cu[j] < kInfinity) upperOnly.push_back(cn[j]);
    else if (bare[j] && !integrality[j] && cl[j] == 0.0 && cu[j] >= kInfinity) undeclared.push_back(cn[j]);
  }
  // Without a cost the writer leaves the objective line without a term, which readers refuse.
  const bool noCost = n > 0 && std::all_of(obj.begin(), obj.end(), [](double v) { return v == 0.0; });
  return finishFile(path, semis, upperOnly, undeclared, true, noCost ? cn[0] : std::string());
}

// The written file's last touches, made on its text. The `mended` columns: in an MPS file the bare
// ones, whose cost is put back to 0; in an LP file those with only an upper bound, which get their
// infinite lower bound back. The `undeclared` columns of an LP file are declared, and an objective
// without a cost gets the term 0 `zeroTerm`. Then the semi-continuous marks.
int LpProblem::Impl::finishFile(const std::string& path, const std::vector<std::string>& semis,
                                const std::vector<std::string>& mended, const std::vector<std::string>& undeclared,
                                bool lp, const std::string& zeroTerm) {
  if (semis.empty() && mended.empty() && undeclared.empty() && zeroTerm.empty()) return err::Ok;
  std::string text;
  {
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return err::FileWrite;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return err::FileWrite;
  }
  if (lp) {
    // Section keywords begin with a capital letter; entries with a blank, a number or a name.
    auto nextSection = [&text](size_t from) {
      for (size_t at = from; at < text.size(); at = text.find('\n', at) + 1) {
        if (std::isupper(static_cast<unsigned char>(text[at]))) return at;
        if (text.find('\n', at) == std::string::npos) break;
      }
      return std::string::npos;
    };
    size_t begin = text.find("\nBounds\n");
    size_t end;
    if (begin != std::string::npos) {
      ++begin;
      end = nextSection(begin + 7);
    } else {
      const size_t rows = text.find("\nSubject To\n");
      if (rows == std::string::npos) return err::FileWrite;
      begin = end = nextSection(rows + 12);
    }
    if (end == std::string::npos) return err::FileWrite;
    std::string section = begin == end ? std::string("Bounds\n") : text.substr(begin, end - begin);
    // "x <= u" and " x Free" become " -inf <= x <= u". The columns come in the file's order, so
    // each search goes on from the last one's place, and the section is copied once.
    if (!mended.empty()) {
      std::string copy;
      copy.reserve(section.size() + mended.size() * 9);
      size_t from = 0;
      for (const std::string& column : mended) {
        const size_t at = section.find("\n" + column + " <= ", from);
        const size_t lineEnd = at == std::string::npos ? at : section.find('\n', at + 1);
        const std::string free = "\n " + column + " Free\n";
        if (lineEnd == std::string::npos || section.compare(lineEnd, free.size(), free) != 0) return err::FileWrite;
        copy.append(section, from, at + 1 - from);
        copy += " -inf <= ";
        copy.append(section, at + 1, lineEnd - at - 1);
        from = lineEnd + free.size() - 1;
      }
      copy.append(section, from, std::string::npos);
      section = std::move(copy);
    }
    for (const std::string& column : undeclared) section += " " + column + " >= 0\n";
    if (section != "Bounds\n") text.replace(begin, end - begin, section);
    if (!zeroTerm.empty()) {
      const size_t objective = text.find("\nobj:\n");
      if (objective == std::string::npos) return err::FileWrite;
      text.insert(objective + 5, " 0 " + zeroTerm);
    }
  } else {
    size_t from = 0;
    for (const std::string& column : mended) {
      const std::string card = "\n    " + column + " OBJROW 1\n";
      const size_t at = text.find(card, from);
      if (at == std::string::npos) return err::FileWrite;
      text[at + card.size() - 2] = '0';
      from = at + card.size() - 1;
    }
  }
  if (int rc = markSemiContinuous(text, semis, lp)) return rc;
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return err::FileWrite;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = std::fclose(out) == 0;
  return written && closed ? err::Ok : err::FileWrite;
}

int LpProblem::Impl::markSemiContinuous(std::string& text, const std::vector<std::string>& semis, bool lp) {
  if (semis.empty()) return err::Ok;
  if (lp) {
    // The section goes before the closing "End" line.
    const size_t end = text.rfind("\nEnd");
    if (end == std::string::npos) return err::FileWrite;
    std::string section = "\nSemi-Continuous\n";
    for (const std::string& column : semis) section += " " + column + "\n";
    section.pop_back();
    text.insert(end, section);
  } else {
    // CoinMpsIO writes " UP BOUND <name> <value>"; "SC" makes it the semi-continuous upper bound,
    // the "LO" line before it stays the lower end of the range.
    // The bounds come in the columns' order: each search goes on from the last one's place.
    size_t from = 0;
    for (const std::string& column : semis) {
      const std::string up = "\n UP BOUND " + column + " ";
      const size_t at = text.find(up, from);
      if (at == std::string::npos) return err::FileWrite;
      text.replace(at + 2, 2, "SC");
      from = at + up.size();
    }
  }
  return err::Ok;
}

}  // namespace tav::lp
