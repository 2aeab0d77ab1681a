// Tests of the solver layer: status codes, results and their signs, basis, edits, parameters,
// progress callback, messages, ranging, infeasibility set and MPS output checked by glpsol.
#include "solver/lp/lplayer.h"
#include "solver/lp/tests/rowwise_lp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tav::lp;

namespace {

constexpr double kInf = kInfinity;

using Lp = tav::lp::fixture::RowwiseLp;

// min 2x + 3y + z + 5w
//   c1: x + y + w >= 4    c2: x <= 3    c3: x + z = 5    c4: y <= 10    c5: x + y + z >= 1
// Optimum 11 at x=3, y=1, z=2, w=0; duals 3, -2, 1, 0, 0; reduced cost of w 2.
Lp problemA() {
  Lp lp;
  int x = lp.col(2), y = lp.col(3), z = lp.col(1), w = lp.col(5);
  lp.row('G', 4, {{x, 1}, {y, 1}, {w, 1}});
  lp.row('L', 3, {{x, 1}});
  lp.row('E', 5, {{x, 1}, {z, 1}});
  lp.row('L', 10, {{y, 1}});
  lp.row('G', 1, {{x, 1}, {y, 1}, {z, 1}});
  return lp;
}

// x + y >= 10 with x <= 3 and y <= 4 cannot hold; z >= 1 is unrelated.
Lp problemInfeasible() {
  Lp lp;
  int x = lp.col(1), y = lp.col(1), z = lp.col(1);
  lp.row('G', 10, {{x, 1}, {y, 1}});
  lp.row('L', 3, {{x, 1}});
  lp.row('L', 4, {{y, 1}});
  lp.row('G', 1, {{z, 1}});
  return lp;
}

// min -x with x - y <= 1: x grows without limit along with y.
Lp problemUnbounded() {
  Lp lp;
  int x = lp.col(-1), y = lp.col(0);
  lp.row('L', 1, {{x, 1}, {y, -1}});
  return lp;
}

// A transportation problem large enough to need many simplex iterations.
Lp problemTransport(int k) {
  Lp lp;
  std::vector<std::vector<int>> v(k, std::vector<int>(k));
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) v[i][j] = lp.col(1 + (i * 7 + j * 13) % 17);
  for (int i = 0; i < k; ++i) {
    std::vector<std::pair<int, double>> r;
    for (int j = 0; j < k; ++j) r.push_back({v[i][j], 1});
    lp.row('L', 10 + i % 3, r);
  }
  for (int j = 0; j < k; ++j) {
    std::vector<std::pair<int, double>> r;
    for (int i = 0; i < k; ++i) r.push_back({v[i][j], 1});
    lp.row('G', 9 + j % 2, r);
  }
  return lp;
}

// max 5a + 4b (written as min -5a - 4b) with 6a + 4b <= 24, a + 2b <= 6, a, b integer.
// The LP optimum is -21 at (3, 1.5); the integer optimum -20 at (4, 0).
Lp problemMip() {
  Lp lp;
  int a = lp.col(-5), b = lp.col(-4);
  lp.row('L', 24, {{a, 6}, {b, 4}});
  lp.row('L', 6, {{a, 1}, {b, 2}});
  return lp;
}

struct Fixture : ::testing::Test {
  LpEnv env;
  LpProblem p{env, "test"};
};

}  // namespace

// ---- status codes ---------------------------------------------------------------------------

struct StatusCase {
  const char* name;
  Lp (*make)();
  Method method;
  int status;         // what status() reports
  int primalOutcome;  // the plain reading
};

class LpStatusTest : public ::testing::TestWithParam<StatusCase> {};

// An optimal, an infeasible and an unbounded LP under every method. The barrier must end (it
// used to run on for ever on an infeasible model) and must not polish an unbounded end into an
// optimum; CBC must not report an unbounded relaxation as an optimal integer solution.
TEST_P(LpStatusTest, MapsOutcomeToStatusCode) {
  const StatusCase& c = GetParam();
  LpEnv env;
  std::vector<std::string> results;
  env.addMessageDest(Channel::Results, [](void* u, const char* m) {
    static_cast<std::vector<std::string>*>(u)->push_back(m);
  }, &results);
  LpProblem p(env, c.name);
  ASSERT_EQ(c.make().load(p), 0);
  Method ran;
  ASSERT_EQ(p.optimize(c.method, &ran), 0);
  EXPECT_EQ(p.status(), c.status);
  EXPECT_EQ(p.primalOutcome(), c.primalOutcome);
  double obj = 0;
  if (c.status == status::Optimal || c.status == status::MipOptimal) {
    ASSERT_EQ(p.getObjVal(&obj), 0);
    EXPECT_NEAR(obj, 11.0, 1e-7);
  } else if (c.method == Method::Mip) {
    EXPECT_EQ(p.getObjVal(&obj), err::NoSolution);  // no incumbent to copy back
  }
  // At the default display level the barrier writes no line per iteration.
  for (const std::string& line : results) EXPECT_NE(line.rfind("Clp0035I", 0), 0u) << line;
}

#define TAV_STATUS_ROWS(tag, make, opt, inf, unb, infPlain, unbPlain)                           \
  StatusCase{"optimal_" tag, problemA, make, opt, opt},                                         \
  StatusCase{"infeasible_" tag, problemInfeasible, make, inf, infPlain},                        \
  StatusCase{"unbounded_" tag, problemUnbounded, make, unb, unbPlain}

INSTANTIATE_TEST_SUITE_P(
    Table, LpStatusTest,
    ::testing::Values(
        TAV_STATUS_ROWS("primal", Method::Primal, status::Optimal, status::Infeasible,
                        status::Unbounded, status::Infeasible, status::Unbounded),
        TAV_STATUS_ROWS("netprimal", Method::NetworkPrimal, status::Optimal, status::Infeasible,
                        status::Unbounded, status::Infeasible, status::Unbounded),
        // Dual-type runs report 2 for an infeasible LP and 3 for an unbounded one.
        TAV_STATUS_ROWS("dual", Method::Dual, status::Optimal, status::Unbounded,
                        status::Infeasible, status::Infeasible, status::Unbounded),
        TAV_STATUS_ROWS("netdual", Method::NetworkDual, status::Optimal, status::Unbounded,
                        status::Infeasible, status::Infeasible, status::Unbounded),
        TAV_STATUS_ROWS("barrier", Method::Barrier, status::Optimal, status::Infeasible,
                        status::Unbounded, status::Infeasible, status::Unbounded),
        TAV_STATUS_ROWS("mip", Method::Mip, status::MipOptimal, status::MipInfeasible,
                        status::MipUnbounded, status::MipInfeasible, status::MipUnbounded)),
    [](const auto& info) { return std::string(info.param.name); });

#undef TAV_STATUS_ROWS

// An unbounded LP (x23 costs -10 and is in no row) that CLP's simplex on the scaled model calls
// infeasible: the first run after a load must still end unbounded, whatever the method.
TEST_F(Fixture, ScaledUnboundedProblemIsNotReportedInfeasible) {
  const double cost[] = {-4, -10, -6, 0, -2, 1, -9, -3, -1, 1, -2, -4, -5, 1, 1, 2, 2, -6, 3, -9, 2, -2, -10, -5, -6};
  const double upper[] = {8, 12, kInf, kInf, 9, kInf, kInf, 5, 14, 12, 11, 7, 12, 10, 12, 14, 14, kInf, 9, 10, 5, 5, kInf, 9, 14};
  struct Row { char sense; double rhs; std::vector<std::pair<int, double>> entries; };
  const Row rows[] = {
      {'L', 21, {{1, 1}, {4, 2}, {10, 4}, {13, 4}, {16, 1}}},
      {'E', 4, {{6, 4}, {9, 3}, {11, 1}, {12, 4}, {19, 1}, {20, 3}}},
      {'G', 17, {{5, 3}, {10, 1}, {17, 4}}},
      {'E', 10, {{0, 2}, {5, 2}, {7, 3}}},
      {'L', 17, {{0, 1}, {23, 2}}},
      {'L', 7, {{7, 2}, {8, 2}, {11, 2}, {16, 2}, {23, 1}}},
      {'G', 3, {{3, 3}, {17, 1}}},
      {'G', 22, {{0, 2}, {1, 3}, {3, 4}, {7, 4}, {8, 2}}},
      {'G', 9, {{1, 1}, {8, 2}, {19, 3}, {21, 1}, {24, 1}}},
      {'L', 4, {{1, 1}, {20, 4}, {24, 4}}},
      {'G', 18, {{2, 2}, {7, 4}, {8, 2}}},
      {'L', 3, {{7, 4}, {18, 4}}},
      {'E', 13, {{1, 1}, {3, 3}, {8, 1}, {9, 2}, {17, 2}, {24, 1}}},
      {'G', 16, {{2, 3}, {6, 1}}},
      {'E', 18, {{3, 2}, {10, 2}, {14, 3}, {15, 3}, {24, 4}}},
      {'G', 22, {{3, 3}, {13, 3}, {16, 1}, {21, 1}}},
      {'G', 9, {{3, 4}, {6, 1}, {8, 2}, {14, 1}, {20, 4}, {23, 3}}},
      {'E', 18, {{6, 4}, {10, 3}, {11, 4}, {14, 2}}},
  };
  Lp lp;
  for (int j = 0; j < 25; ++j) lp.col(cost[j], 0, upper[j]);
  for (const Row& r : rows) lp.row(r.sense, r.rhs, r.entries);
  for (const int presolve : {1, 0})
    for (const Method m : {Method::Dual, Method::Primal, Method::Barrier}) {
      SCOPED_TRACE(std::to_string(presolve) + " " + std::to_string(static_cast<int>(m)));
      ASSERT_EQ(env.setIntParam(param::PresolveIndicator, presolve), 0);
      LpProblem q(env, "scaled unbounded");
      ASSERT_EQ(lp.load(q), 0);
      ASSERT_EQ(q.optimize(m), 0);
      EXPECT_EQ(q.primalOutcome(), status::Unbounded);
    }
}

// On a problem without an optimum the barrier's point can run off without bound; far out CLP's
// centering step failed an assertion, which ended the whole program. Such a run now ends with the
// status the simplex methods give.
TEST_F(Fixture, BarrierOnAProblemWhosePointRunsOffEndsWithItsStatus) {
  struct Row { char sense; double rhs; std::vector<std::pair<int, double>> entries; };
  struct Case {
    const char* name;
    int sense;
    std::vector<double> cost, upper;
    std::vector<Row> rows;
    int outcome;
  };
  const Case cases[] = {
      {"unbounded maximisation", -1,
       {2, 6, -2, -3, 0, 5, 9, 10, 10, 2, 2, 0, 3, -3, 3, 10, 2, 7, 9, 9, 2, 4, -4, 7, 4},
       {kInf, 14, 5, 7, 5, kInf, kInf, 5, 8, kInf, 13, 7, kInf, 5, 11, 6, 13, 11, kInf, 7, 5, 10, kInf, kInf, 12},
       {{'G', 11, {{16, 3}, {8, 4}, {14, 4}, {19, 4}}},
        {'G', 8, {{10, 3}, {4, 3}, {15, 4}}},
        {'E', 8, {{9, 1}, {14, 4}, {6, 1}, {13, 3}, {5, 4}}},
        {'G', 6, {{14, 3}, {5, 2}, {19, 2}, {16, 4}}},
        {'G', 14, {{16, 4}, {14, 1}, {10, 2}}},
        {'E', 16, {{12, 3}, {15, 3}, {20, 1}, {0, 1}, {21, 3}}},
        {'L', 17, {{3, 1}, {17, 3}, {10, 1}, {2, 4}, {20, 4}, {21, 4}}},
        {'E', 15, {{14, 2}, {0, 4}, {20, 1}}},
        {'E', 11, {{22, 1}, {21, 4}, {23, 1}, {13, 4}}},
        {'L', 11, {{11, 3}, {2, 2}, {1, 2}, {17, 4}}},
        {'E', 3, {{1, 3}, {15, 2}, {16, 1}, {3, 1}}},
        {'E', 19, {{7, 1}, {12, 4}, {14, 3}}},
        {'E', 19, {{24, 4}, {20, 3}}},
        {'G', 6, {{11, 3}, {23, 1}, {8, 4}}},
        {'L', 17, {{0, 1}, {22, 3}, {13, 4}, {9, 2}}},
        {'E', 13, {{1, 3}, {4, 4}, {17, 3}, {13, 3}}},
        {'L', 22, {{23, 4}, {10, 2}, {17, 2}, {9, 3}, {13, 2}, {12, 3}}},
        {'E', 8, {{10, 3}, {19, 3}, {23, 2}, {12, 1}}}},
       status::Unbounded},
      {"infeasible minimisation", 1,
       {-3, 0, -2, -4, 0, 5, -3, 4, -2, 4, 2, 4, 5, 9, 4, 6, 9, -1, 10, 8, 9, -2, -4, -3, -4},
       {kInf, kInf, 14, kInf, kInf, 13, kInf, kInf, 7, 5, 12, 14, kInf, kInf, 8, 11, 7, 12, 10, 7, kInf, kInf, 7, 13, kInf},
       {{'L', 8, {{5, 1}, {8, 1}, {19, 4}, {21, 3}}},
        {'L', 13, {{20, 4}, {18, 2}, {23, 4}}},
        {'E', 12, {{8, 3}, {17, 3}}},
        {'L', 16, {{8, 2}, {2, 2}, {24, 4}, {18, 2}, {7, 3}}},
        {'G', 17, {{7, 3}, {15, 2}, {18, 2}, {24, 2}, {21, 1}}},
        {'E', 16, {{0, 4}, {24, 1}}},
        {'G', 13, {{8, 2}, {15, 2}, {23, 2}, {1, 3}}},
        {'E', 16, {{0, 2}, {11, 1}, {17, 2}, {13, 3}}},
        {'L', 15, {{19, 4}, {17, 3}, {24, 2}, {13, 4}}},
        {'L', 9, {{5, 3}, {7, 4}, {15, 1}, {17, 2}, {18, 3}, {9, 3}}},
        {'E', 3, {{17, 2}, {8, 2}, {14, 2}}},
        {'G', 12, {{1, 3}, {7, 4}, {11, 2}, {0, 4}, {22, 4}, {8, 1}}},
        {'G', 4, {{7, 1}, {9, 4}, {6, 4}}},
        {'E', 10, {{5, 4}, {10, 4}, {23, 1}}},
        {'G', 9, {{21, 3}, {14, 2}}},
        {'G', 4, {{5, 2}, {17, 4}}},
        {'G', 14, {{20, 2}, {11, 3}}},
        {'L', 13, {{6, 1}, {2, 1}, {10, 4}, {1, 4}, {16, 4}}}},
       status::Infeasible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lp lp;
    for (size_t j = 0; j < c.cost.size(); ++j) lp.col(c.cost[j], 0, c.upper[j]);
    for (const Row& r : c.rows) lp.row(r.sense, r.rhs, r.entries);
    lp.objSense = c.sense;
    for (const Method m : {Method::Dual, Method::Barrier}) {
      SCOPED_TRACE(static_cast<int>(m));
      LpProblem q(env, "runs off");
      ASSERT_EQ(lp.load(q), 0);
      ASSERT_EQ(q.optimize(m), 0);
      EXPECT_EQ(q.primalOutcome(), c.outcome);
    }
  }
}

// A MIP whose relaxation is unbounded may still have no integer point: infeasible or unbounded.
TEST_F(Fixture, MipWithAnUnboundedRelaxationIsInfeasibleOrUnbounded) {
  ASSERT_EQ(problemUnbounded().load(p), 0);
  ASSERT_EQ(p.copyColumnTypes("IC"), 0);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_EQ(p.status(), status::MipInfeasibleOrUnbounded);
  double obj;
  EXPECT_EQ(p.getObjVal(&obj), err::NoSolution);
}

// ---- columns in no row -----------------------------------------------------------------------

// A column in no row with cost c and bounds [lb, ub], beside the rest of the problem:
//   min 2 x2 + 2 x3 + r x4   with   -2 x2 - 2 x3 + 2 x4 = 5,  x2, x3 >= 0,  x4 free,
// written as a maximisation of the negated costs when `sense` is -1. With r = 1 the rest has the
// optimum 2.5 (x4 = 2.5), with r = -4 none. x1 is in no row either, at cost 0.
struct EmptyColumnCase {
  const char* name;
  int sense;
  double cost, lb, ub;  // of x0, in the problem's own sense
  double rest;          // r
  bool unbounded;
  double optimum;       // in the problem's own sense, when bounded
};

Lp problemWithEmptyColumn(const EmptyColumnCase& c) {
  Lp lp;
  lp.objSense = c.sense;
  const double s = c.sense;
  lp.col(c.cost, c.lb, c.ub);
  lp.col(0);
  const int x2 = lp.col(s * 2), x3 = lp.col(s * 2), x4 = lp.col(s * c.rest, -kInf, kInf);
  lp.row('E', 5, {{x2, -2}, {x3, -2}, {x4, 2}});
  return lp;
}

struct EmptyColumnRun {
  EmptyColumnCase c;
  Method method;
  int presolve;
  bool integer;  // MIP with x2 integer; otherwise every column continuous
};

class EmptyColumnTest : public ::testing::TestWithParam<EmptyColumnRun> {};

// CLP's dual simplex widens bounds of its own on such a column until they pass 1e20 and then
// called the point optimal (values near 3e20); the relaxation of a MIP did the same, and the
// search then found no integer point and called the problem infeasible.
TEST_P(EmptyColumnTest, ImprovingRoomWithoutBoundIsUnbounded) {
  const EmptyColumnRun& r = GetParam();
  LpEnv env;
  ASSERT_EQ(env.setIntParam(param::PresolveIndicator, r.presolve), 0);
  LpProblem p(env, r.c.name);
  ASSERT_EQ(problemWithEmptyColumn(r.c).load(p), 0);
  if (r.method == Method::Mip) {
    ASSERT_EQ(p.copyColumnTypes(r.integer ? "CCICC" : "CCCCC"), 0);
  }
  ASSERT_EQ(p.optimize(r.method), 0);
  double obj = 0;
  if (r.c.unbounded) {
    if (r.method == Method::Mip) {
      EXPECT_EQ(p.status(), r.integer ? status::MipInfeasibleOrUnbounded : status::MipUnbounded);
      EXPECT_EQ(p.getObjVal(&obj), err::NoSolution);
    } else {
      EXPECT_EQ(p.primalOutcome(), status::Unbounded);
      EXPECT_EQ(p.status(), isDualTypeMethod(r.method) ? status::Infeasible : status::Unbounded);
    }
    return;
  }
  EXPECT_EQ(p.status(), r.method == Method::Mip ? status::MipOptimal : status::Optimal);
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, r.c.optimum, 1e-7);
  double x[5];
  ASSERT_EQ(p.getX(x, 0, 4), 0);
  for (double v : x) EXPECT_LT(std::fabs(v), 1e6);
  EXPECT_NEAR(x[4], 2.5, 1e-7);
}

std::vector<EmptyColumnRun> EmptyColumnRuns() {
  const EmptyColumnCase cases[] = {
      // The problem as it was found: x0 at cost -4 and the rest unbounded too.
      {"found", 1, -4, 0, kInf, -4, true, 0},
      {"found_upper", 1, 4, -kInf, 3, -4, true, 0},
      {"found_free", 1, 4, -kInf, kInf, -4, true, 0},
      {"found_boxed", 1, -4, 0, 7, -4, true, 0},
      {"found_max", -1, 4, 0, kInf, -4, true, 0},
      {"found_max_upper", -1, -4, -kInf, 3, -4, true, 0},
      {"min_lower", 1, -4, 0, kInf, 1, true, 0},
      {"min_upper", 1, 4, -kInf, 3, 1, true, 0},
      {"min_free_down", 1, 4, -kInf, kInf, 1, true, 0},
      {"min_free_up", 1, -4, -kInf, kInf, 1, true, 0},
      {"max_lower", -1, 4, -3, kInf, 1, true, 0},
      {"max_upper", -1, -4, -kInf, 3, 1, true, 0},
      {"max_free", -1, 4, -kInf, kInf, 1, true, 0},
      {"min_boxed", 1, -4, -3, 7, 1, false, 2.5 - 28},
      {"min_lower_worse", 1, 4, -3, kInf, 1, false, 2.5 - 12},
      {"min_upper_worse", 1, -4, -kInf, 3, 1, false, 2.5 - 12},
      {"min_free_no_cost", 1, 0, -kInf, kInf, 1, false, 2.5},
      {"max_boxed", -1, 4, -3, 7, 1, false, -2.5 + 28},
      {"max_upper_worse", -1, 4, -kInf, 3, 1, false, -2.5 + 12},
      {"max_free_no_cost", -1, 0, -kInf, kInf, 1, false, -2.5},
  };
  const Method methods[] = {Method::Primal, Method::Dual, Method::NetworkPrimal, Method::NetworkDual,
                            Method::Barrier, Method::Mip};
  std::vector<EmptyColumnRun> runs;
  for (const EmptyColumnCase& c : cases)
    for (Method m : methods)
      for (int presolve : {0, 1}) {
        runs.push_back({c, m, presolve, false});
        if (m == Method::Mip) runs.push_back({c, m, presolve, true});
      }
  return runs;
}

std::string EmptyColumnRunName(const ::testing::TestParamInfo<EmptyColumnRun>& info) {
  static const char* const names[] = {"primal", "dual", "netprimal", "netdual", "barrier", "mip"};
  const EmptyColumnRun& r = info.param;
  return std::string(r.c.name) + "_" + names[static_cast<int>(r.method)] + (r.integer ? "_int" : "") +
         (r.presolve ? "_presolve" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyColumnTest, ::testing::ValuesIn(EmptyColumnRuns()), EmptyColumnRunName);

// A re-solve after edits finds the same: the upper bounds of x0 and of the rest's x2 and x3 taken
// away after an optimum (-50 - 28 with x0 <= 7 and x2, x3 <= 10).
TEST_F(Fixture, EmptyColumnUnboundedAfterAnEdit) {
  for (Method m : {Method::Dual, Method::Primal}) {
    LpProblem q(env, "edit");
    Lp lp = problemWithEmptyColumn({"edit", 1, -4, 0, 7, -4, false, 0});
    lp.ub[2] = lp.ub[3] = 10;
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.optimize(m), 0);
    ASSERT_EQ(q.status(), status::Optimal);
    double obj = 0;
    ASSERT_EQ(q.getObjVal(&obj), 0);
    EXPECT_NEAR(obj, -78, 1e-7);
    const int cols[] = {0, 2, 3};
    const char lu[] = {'U', 'U', 'U'};
    const double bd[] = {kInf, kInf, kInf};
    ASSERT_EQ(q.changeBounds(3, cols, lu, bd), 0);
    ASSERT_EQ(q.optimize(m), 0);
    EXPECT_EQ(q.primalOutcome(), status::Unbounded);
  }
}

// A larger infeasible model under the barrier ends infeasible with a small log at the default
// display level (it used to write millions of iteration lines and never end).
TEST_F(Fixture, BarrierOnALargerInfeasibleModelEndsWithAShortLog) {
  size_t lines = 0;
  env.addMessageDest(Channel::Results, [](void* u, const char*) { ++*static_cast<size_t*>(u); },
                     &lines);
  Lp lp = problemTransport(15);
  for (auto& r : lp.rows)
    if (r.sense == 'G') r.rhs += 100;  // demand far above what the supplies may give
  ASSERT_EQ(lp.load(p), 0);
  ASSERT_EQ(p.optimize(Method::Barrier), 0);
  EXPECT_EQ(p.status(), status::Infeasible);
  EXPECT_LT(lines, 200u);
}

TEST_F(Fixture, NetworkMethodsReportWhichSimplexRan) {
  ASSERT_EQ(problemA().load(p), 0);
  Method ran = Method::Mip;
  ASSERT_EQ(p.optimize(Method::NetworkPrimal, &ran), 0);
  EXPECT_EQ(ran, Method::Primal);
  ASSERT_EQ(p.optimize(Method::NetworkDual, &ran), 0);
  EXPECT_EQ(ran, Method::Dual);
  ASSERT_EQ(p.optimize(static_cast<Method>(7), &ran), 0);
  EXPECT_EQ(ran, Method::Primal);
}

TEST_F(Fixture, IterationAndTimeLimitsStopTheRun) {
  ASSERT_EQ(problemTransport(30).load(p), 0);
  ASSERT_EQ(env.setIntParam(param::IterationLimit, 2), 0);
  ASSERT_EQ(p.optimize(Method::Primal), 0);
  EXPECT_EQ(p.status(), status::IterationLimit);

  ASSERT_EQ(env.setIntParam(param::IterationLimit, 2100000000), 0);
  ASSERT_EQ(env.setDblParam(param::TimeLimit, 0.0), 0);
  LpProblem q(env, "time");
  ASSERT_EQ(problemTransport(30).load(q), 0);
  ASSERT_EQ(q.optimize(Method::Dual), 0);
  EXPECT_EQ(q.status(), status::TimeLimit);
  int type = -1, pf = -1, df = -1;
  ASSERT_EQ(q.solutionInfo(&type, &pf, &df), 0);
  EXPECT_EQ(type, 1);

  // Stopped before any demand is met, the point breaks rows whatever the method: its primal
  // feasibility says so, also where the stop came before the method measured its point.
  for (const Method m : {Method::Dual, Method::Primal, Method::NetworkPrimal, Method::Barrier}) {
    SCOPED_TRACE(static_cast<int>(m));
    LpProblem r(env, "time, no point yet");
    ASSERT_EQ(problemTransport(30).load(r), 0);
    ASSERT_EQ(r.optimize(m), 0);
    ASSERT_EQ(r.status(), status::TimeLimit);
    std::vector<double> x(r.numCols());
    ASSERT_EQ(r.getX(x.data(), 0, r.numCols() - 1), 0);
    double shipped = 0;
    for (double v : x) shipped += v;
    ASSERT_LT(shipped, 9.0 * 30);  // the demands' total is at least that
    ASSERT_EQ(r.solutionInfo(&type, &pf, &df), 0);
    EXPECT_EQ(pf, 0);
  }
}

namespace {
// Violation of the transport problem's rows and bounds at x, and its cost c.x.
struct PointCheck {
  double violation = 0, cost = 0;
  PointCheck(const Lp& lp, const std::vector<double>& x) {
    for (size_t j = 0; j < x.size(); ++j) {
      cost += lp.obj[j] * x[j];
      violation = std::max(violation, lp.lb[j] - x[j]);
    }
    for (const auto& r : lp.rows) {
      double a = 0;
      for (const auto& [j, v] : r.coefs) a += v * x[j];
      violation = std::max(violation, r.sense == 'L' ? a - r.rhs : r.rhs - a);
    }
  }
};

// Stops the run at its stopAt-th primal simplex iteration and keeps what the queries said then.
struct PrimalStop {
  int stopAt = 1, calls = 0, feasible = -1;
  double objective = 0;
  static int callback(const ProgressQuery& q, int where, void* user) {
    auto* s = static_cast<PrimalStop*>(user);
    if (where != where::Primal || ++s->calls < s->stopAt) return 0;
    EXPECT_EQ(q.queryInt(info::PrimalFeasible, &s->feasible), 0);
    EXPECT_EQ(q.queryDouble(info::PrimalObjective, &s->objective), 0);
    return 1;
  }
};
}  // namespace

// The primal simplex starts from points that break the demand rows. Wherever it is stopped, the
// callback's primal feasibility and objective, and the point, objective and feasibility flag read
// after the run, describe the point reached: a stop in the first phase must not pass for a
// feasible point at the objective of that phase's penalties (-1.4e12 here), nor a point that has
// just turned feasible keep that objective. Minimised and maximised, with and without presolve.
TEST_F(Fixture, PrimalStopReportsThePointItLeaves) {
  int feasibleStops = 0, infeasibleStops = 0;
  for (const int sense : {1, -1}) {
    for (const int presolve : {0, 1}) {
      Lp lp = problemTransport(15);
      lp.objSense = sense;
      for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(std::to_string(sense) + " presolve " + std::to_string(presolve) + " stop " +
                     std::to_string(stopAt));
        LpEnv e;
        ASSERT_EQ(e.setIntParam(param::PresolveIndicator, presolve), 0);
        PrimalStop stop;
        stop.stopAt = stopAt;
        e.setProgressCallback(&PrimalStop::callback, &stop);
        LpProblem q(e, "stopped");
        ASSERT_EQ(lp.load(q), 0);
        ASSERT_EQ(q.optimize(Method::Primal), 0);
        if (!q.stoppedByCallback()) break;  // the run ended before that iteration
        ASSERT_EQ(q.status(), status::None);
        std::vector<double> x(q.numCols());
        ASSERT_EQ(q.getX(x.data(), 0, q.numCols() - 1), 0);
        const PointCheck point(lp, x);
        const bool feasible = point.violation <= 1e-6;
        (feasible ? feasibleStops : infeasibleStops) += 1;
        EXPECT_EQ(stop.feasible, feasible ? 1 : 0) << point.violation;
        if (feasible) {
          EXPECT_NEAR(stop.objective, point.cost, 1e-6 * std::max(1.0, std::fabs(point.cost)));
        }
        double obj = 0;
        ASSERT_EQ(q.getObjVal(&obj), 0);
        EXPECT_NEAR(obj, point.cost, 1e-6 * std::max(1.0, std::fabs(point.cost)));
        int type = -1, pf = -1, df = -1;
        ASSERT_EQ(q.solutionInfo(&type, &pf, &df), 0);
        EXPECT_EQ(pf, feasible ? 1 : 0);
      }
    }
  }
  EXPECT_GT(infeasibleStops, 0);
  EXPECT_GT(feasibleStops, 0);
}

// The same for a run ended by the iteration limit: the point's feasibility flag and objective.
TEST_F(Fixture, IterationLimitReportsThePointItLeaves) {
  const Lp lp = problemTransport(15);
  int reached = 0;
  for (const Method m : {Method::Primal, Method::Dual}) {
    for (int limit = 1; limit < 200; limit += 3) {
      SCOPED_TRACE(std::to_string(static_cast<int>(m)) + " limit " + std::to_string(limit));
      LpEnv e;
      ASSERT_EQ(e.setIntParam(param::PresolveIndicator, 0), 0);
      ASSERT_EQ(e.setIntParam(param::IterationLimit, limit), 0);
      LpProblem q(e, "limited");
      ASSERT_EQ(lp.load(q), 0);
      ASSERT_EQ(q.optimize(m), 0);
      if (q.status() != status::IterationLimit) break;
      ++reached;
      std::vector<double> x(q.numCols());
      ASSERT_EQ(q.getX(x.data(), 0, q.numCols() - 1), 0);
      const PointCheck point(lp, x);
      double obj = 0;
      ASSERT_EQ(q.getObjVal(&obj), 0);
      EXPECT_NEAR(obj, point.cost, 1e-6 * std::max(1.0, std::fabs(point.cost)));
      int type = -1, pf = -1, df = -1;
      ASSERT_EQ(q.solutionInfo(&type, &pf, &df), 0);
      EXPECT_EQ(pf, point.violation <= 1e-6 ? 1 : 0) << point.violation;
    }
  }
  EXPECT_GT(reached, 10);
}

TEST_F(Fixture, NothingSolvedMeansNoSolution) {
  EXPECT_EQ(p.optimize(Method::Dual), err::NoProblem);
  // A load with bad data is refused and leaves nothing loaded.
  const double one = 1;
  const int zero = 0, dupBeg[] = {0}, dupCnt[] = {2}, dupInd[] = {0, 0};
  const double dupVal[] = {1, 2}, lb = 0, ub = 1;
  const char bad = 'X', le = 'L';
  EXPECT_EQ(p.load(1, 1, 1, &one, &one, &bad, &zero, &zero, nullptr, nullptr, &lb, &ub, nullptr),
            err::BadArgument);
  EXPECT_EQ(p.load(1, 1, 1, &one, &one, &le, dupBeg, dupCnt, dupInd, dupVal, &lb, &ub, nullptr),
            err::BadArgument);
  EXPECT_EQ(p.optimize(Method::Dual), err::NoProblem);
  ASSERT_EQ(problemA().load(p), 0);
  double obj;
  EXPECT_EQ(p.status(), status::None);
  EXPECT_EQ(p.getObjVal(&obj), err::NoSolution);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(p.getObjVal(&obj), 0);
  const int j = 0;
  const char lu = 'U';
  const double bd = 2.0;
  ASSERT_EQ(p.changeBounds(1, &j, &lu, &bd), 0);  // an edit discards the solution
  EXPECT_EQ(p.getObjVal(&obj), err::NoSolution);
}

// ---- results and their signs ----------------------------------------------------------------

TEST_F(Fixture, SlackDualAndReducedCostSigns) {
  ASSERT_EQ(problemA().load(p), 0);
  for (Method m : {Method::Dual, Method::Primal}) {
    SCOPED_TRACE(static_cast<int>(m));
    ASSERT_EQ(p.optimize(m), 0);
    int stat = 0;
    double obj = 0, x[4], pi[5], slack[5], dj[4];
    ASSERT_EQ(p.solution(&stat, &obj, x, pi, slack, dj), 0);
    EXPECT_EQ(stat, status::Optimal);
    EXPECT_NEAR(obj, 11, 1e-7);
    const double ex[] = {3, 1, 2, 0}, epi[] = {3, -2, 1, 0, 0}, eslack[] = {0, 0, 0, 9, -5},
                 edj[] = {0, 0, 0, 2};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], ex[j], 1e-7) << j;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(pi[i], epi[i], 1e-7) << i;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(slack[i], eslack[i], 1e-7) << i;
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(dj[j], edj[j], 1e-7) << j;
    // slack = rhs - activity on every sense: positive on a loose L row, negative on a loose G row.
    double part[2];
    ASSERT_EQ(p.getSlack(part, 3, 4), 0);
    EXPECT_NEAR(part[0], 9, 1e-7);
    EXPECT_NEAR(part[1], -5, 1e-7);
  }
}

TEST_F(Fixture, RangeQueriesCheckIndexes) {
  ASSERT_EQ(problemA().load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double v[8];
  EXPECT_EQ(p.getX(v, 0, 4), err::IndexRange);
  EXPECT_EQ(p.getSlack(v, -1, 2), err::IndexRange);
  EXPECT_EQ(p.getX(v, 2, 3), 0);
  EXPECT_NEAR(v[0], 2, 1e-7);
}

// ---- basis ----------------------------------------------------------------------------------

TEST_F(Fixture, BasisRoundTrips) {
  ASSERT_EQ(problemA().load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  std::vector<int> c(4), r(5);
  ASSERT_EQ(p.getBase(c.data(), r.data()), 0);
  const std::vector<int> ec = {1, 1, 1, 0}, er = {0, 0, 0, 1, 1};
  EXPECT_EQ(c, ec);
  EXPECT_EQ(r, er);

  LpProblem q(env, "copy");
  ASSERT_EQ(problemA().load(q), 0);
  ASSERT_EQ(q.copyBase(c.data(), r.data()), 0);
  std::vector<int> c2(4), r2(5);
  ASSERT_EQ(q.getBase(c2.data(), r2.data()), 0);
  EXPECT_EQ(c2, c);
  EXPECT_EQ(r2, r);
  ASSERT_EQ(q.optimize(Method::Primal), 0);
  double obj;
  ASSERT_EQ(q.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, 11, 1e-7);
  ASSERT_EQ(q.getBase(c2.data(), r2.data()), 0);
  EXPECT_EQ(c2, c);

  // A column at its upper bound reads 2; an invalid code is refused.
  const int j = 3;
  const char lu = 'U';
  const double bd = 0.5;
  LpProblem s(env, "upper");
  Lp lp = problemA();
  lp.obj[3] = -1;  // w now pays to be at its upper bound
  lp.ub[3] = 0.5;
  ASSERT_EQ(lp.load(s), 0);
  ASSERT_EQ(s.changeBounds(1, &j, &lu, &bd), 0);
  ASSERT_EQ(s.optimize(Method::Dual), 0);
  ASSERT_EQ(s.getBase(c2.data(), nullptr), 0);
  EXPECT_EQ(c2[3], 2);
  const int bad[] = {0, 0, 0, 7};
  EXPECT_EQ(s.copyBase(bad, nullptr), err::BadArgument);
}

// A dual re-solve after bound edits: bounds narrowed around the optimal point keep it; a bound that
// cuts the point off, or one that is widened, gives the new problem's optimum, also after an
// earlier narrowing edit was re-solved without work.
TEST_F(Fixture, DualReSolveAfterBoundEditsGivesTheNewOptimum) {
  struct Edit { int col; char lu; double value; };
  struct Case {
    const char* name;
    std::vector<double> lb;        // starting lower bounds of x, y, z, w
    std::vector<std::vector<Edit>> steps;  // each step: edits, then a dual re-solve
    std::vector<double> objectives;        // after each step
  };
  const Case cases[] = {
      {"basic column fixed at its value", {0, 0, 0, 0}, {{{1, 'B', 1.0}}}, {11}},
      {"nonbasic column fixed at its bound", {0, 0, 0, 0}, {{{3, 'B', 0.0}}}, {11}},
      {"upper bound cuts the point", {0, 0, 0, 0}, {{{1, 'U', 0.5}}}, {12}},
      {"narrowed, then cut", {0, 0, 0, 0}, {{{1, 'B', 1.0}}, {{1, 'B', 0.5}}}, {11, 12}},
      {"lower bound widened", {0, 2, 0, 0}, {{{1, 'L', 0.0}}}, {11}},
      {"narrowed, then widened", {0, 2, 0, 0}, {{{1, 'U', 2.0}}, {{1, 'U', 10.0}, {1, 'L', 0.0}}}, {13, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LpProblem q(env, "edits");
    Lp lp = problemA();
    lp.lb = c.lb;
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    ASSERT_EQ(q.status(), status::Optimal);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      for (const Edit& e : c.steps[k]) ASSERT_EQ(q.changeBounds(1, &e.col, &e.lu, &e.value), 0);
      EXPECT_EQ(q.status(), status::None);  // an edit discards the solution until the re-solve
      ASSERT_EQ(q.optimize(Method::Dual), 0);
      ASSERT_EQ(q.status(), status::Optimal);
      double obj = 0;
      ASSERT_EQ(q.getObjVal(&obj), 0);
      EXPECT_NEAR(obj, c.objectives[k], 1e-7) << "step " << k;
      std::vector<double> x(4), lo(4), up(4);
      ASSERT_EQ(q.getX(x.data(), 0, 3), 0);
      ASSERT_EQ(q.getLb(lo.data(), 0, 3), 0);
      ASSERT_EQ(q.getUb(up.data(), 0, 3), 0);
      for (int j = 0; j < 4; ++j) {
        EXPECT_GE(x[j], lo[j] - 1e-9) << "column " << j;
        EXPECT_LE(x[j], up[j] + 1e-9) << "column " << j;
      }
    }
  }
}

// ---- re-solves of independent parts ------------------------------------------------------------

namespace {

// `copies` independent copies of problemA side by side: copy b has columns 4b..4b+3 and rows
// 5b..5b+4, and its costs scaled by b + 1 (so each copy's optimum is 11 (b + 1)).
Lp problemBlocks(int copies) {
  Lp lp;
  for (int b = 0; b < copies; ++b) {
    const Lp a = problemA();
    const int first = static_cast<int>(lp.obj.size());
    for (size_t j = 0; j < a.obj.size(); ++j) lp.col(a.obj[j] * (b + 1), a.lb[j], a.ub[j]);
    for (const Lp::Row& r : a.rows) {
      std::vector<std::pair<int, double>> coefs;
      for (auto [c, v] : r.coefs) coefs.push_back({first + c, v});
      lp.row(r.sense, r.rhs, coefs);
    }
  }
  return lp;
}

// The outcome of a problem: status, then objective, point, duals and reduced costs when optimal.
struct Outcome {
  int status = 0;
  double obj = 0;
  std::vector<double> x, pi, dj;
};

Outcome outcomeOf(const LpProblem& q) {
  Outcome o;
  o.status = q.status();
  if (o.status != status::Optimal) return o;
  o.x.resize(q.numCols());
  o.dj.resize(q.numCols());
  o.pi.resize(q.numRows());
  q.solution(nullptr, &o.obj, o.x.data(), o.pi.data(), nullptr, o.dj.data());
  return o;
}

// Loads `lp` into `q` and solves it to its optimum with the dual simplex.
::testing::AssertionResult LoadOptimal(LpProblem& q, const Lp& lp) {
  if (lp.load(q) != 0) return ::testing::AssertionFailure() << "load failed";
  if (q.optimize(Method::Dual) != 0 || q.status() != status::Optimal)
    return ::testing::AssertionFailure() << "not optimal: status " << q.status();
  return ::testing::AssertionSuccess();
}

// The outcome of a fresh dual solve of `lp`.
Outcome freshOutcome(LpEnv& env, const Lp& lp) {
  LpProblem fresh(env, "fresh");
  EXPECT_EQ(lp.load(fresh), 0);
  EXPECT_EQ(fresh.optimize(Method::Dual), 0);
  return outcomeOf(fresh);
}

void expectSameOutcome(const Outcome& got, const Outcome& want) {
  ASSERT_EQ(got.status, want.status);
  EXPECT_NEAR(got.obj, want.obj, 1e-7);
  for (size_t j = 0; j < want.x.size(); ++j) {
    EXPECT_NEAR(got.x[j], want.x[j], 1e-7) << "x" << j;
    EXPECT_NEAR(got.dj[j], want.dj[j], 1e-7) << "dj" << j;
  }
  for (size_t i = 0; i < want.pi.size(); ++i) EXPECT_NEAR(got.pi[i], want.pi[i], 1e-7) << "pi" << i;
}

}  // namespace

// Bound, right-hand side and cost edits confined to a few independent copies are re-solved by
// the dual simplex over those copies only: every step gives what a fresh solve of the edited
// problem gives, also after a copy was made infeasible (the whole problem is then infeasible)
// and put back, and with edits spread over more copies than such a re-solve takes.
TEST_F(Fixture, ReSolveOfEditedPartsMatchesAFreshSolve) {
  struct Edit {
    char what;  // 'L', 'U', 'B' bound, 'R' right-hand side, 'C' cost
    int index;
    double value;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<Edit>> steps;  // each step: edits, then a dual re-solve
  };
  // Copy b: x = 4b, y = 4b + 1, z = 4b + 2, w = 4b + 3; rows c1..c5 = 5b..5b + 4.
  const Case cases[] = {
      {"bound cuts one copy's point", {{{'U', 5, 0.5}}}},
      {"right-hand side of one copy", {{{'R', 10, 6}}}},
      {"cost of one copy", {{{'C', 13, 1}}}},
      {"two copies, then one of them again", {{{'U', 1, 0.5}, {'B', 28, 2}}, {{'L', 1, 0.25}}}},
      // z <= 1 leaves x + z = 5 out of reach of x <= 3.
      {"a copy made infeasible, then put back", {{{'U', 10, 1}}, {{'U', 10, kInf}}, {{'U', 17, 0.5}}}},
      {"infeasible copy left, another copy edited", {{{'U', 10, 1}}, {{'U', 21, 0.5}}}},
      {"edits over most copies", {{{'U', 1, 0.5}, {'U', 5, 0.5}, {'U', 9, 0.5}, {'U', 13, 0.5},
                                   {'U', 17, 0.5}, {'U', 21, 0.5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lp lp = problemBlocks(8);
    LpProblem q(env, "parts");
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    ASSERT_EQ(q.status(), status::Optimal);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      for (const Edit& e : c.steps[k]) {
        if (e.what == 'R') {
          ASSERT_EQ(q.changeRhs(1, &e.index, &e.value), 0);
          lp.rows[e.index].rhs = e.value;
        } else if (e.what == 'C') {
          ASSERT_EQ(q.changeObj(1, &e.index, &e.value), 0);
          lp.obj[e.index] = e.value;
        } else {
          ASSERT_EQ(q.changeBounds(1, &e.index, &e.what, &e.value), 0);
          if (e.what != 'U') lp.lb[e.index] = e.value;
          if (e.what != 'L') lp.ub[e.index] = e.value;
        }
      }
      ASSERT_EQ(q.optimize(Method::Dual), 0);
      LpProblem fresh(env, "fresh");
      ASSERT_EQ(lp.load(fresh), 0);
      ASSERT_EQ(fresh.optimize(Method::Dual), 0);
      expectSameOutcome(outcomeOf(q), outcomeOf(fresh));
      EXPECT_EQ(q.primalOutcome(), fresh.primalOutcome());
      // Ranging works from the basis written back (after the last step: it leaves the problem to
      // be solved whole again).
      if (q.status() != status::Optimal || k + 1 != c.steps.size()) continue;
      const int n = q.numCols();
      std::vector<double> lo(n), up(n), freshLo(n), freshUp(n);
      ASSERT_EQ(q.objRanging(lo.data(), up.data(), 0, n - 1), 0);
      ASSERT_EQ(fresh.objRanging(freshLo.data(), freshUp.data(), 0, n - 1), 0);
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(lo[j], freshLo[j], 1e-7) << "x" << j;
        EXPECT_NEAR(up[j], freshUp[j], 1e-7) << "x" << j;
      }
    }
  }
}

// Chains joined by one dense row: a supply s (cost 1, up to `capacity`) feeds every chain's flow
// f_i (cost 0.01 i), whose demand row f_i + u_i = d_i lets a shortfall u_i cost 50; the row
// s - sum f_i = 0 holds an entry of every chain. Columns: s = 0, then f_i = 1 + 2i, u_i = 2 + 2i;
// rows: demand i = i, the supply row last.
Lp problemHub(int chains, double capacity) {
  Lp lp;
  const int s = lp.col(1, 0, capacity);
  std::vector<std::pair<int, double>> hub{{s, 1}};
  for (int i = 0; i < chains; ++i) {
    const int f = lp.col(0.01 * i), u = lp.col(50);
    lp.row('E', 10 + i % 7, {{f, 1}, {u, 1}});
    hub.push_back({f, -1});
  }
  lp.row('E', 0, hub);
  return lp;
}

// Edits of a few chains joined by a dense row are re-solved with the supply while it has room,
// and also while it binds, when the dense row's dual moves and the chains it turns join them;
// every step gives the point, reduced costs, duals and objective of a fresh solve, also when the
// supply's own bound is edited.
TEST_F(Fixture, ReSolveOfChainsJoinedByADenseRow) {
  struct Edit {
    char what;  // 'U' upper bound, 'R' right-hand side
    int index;
    double value;
  };
  const std::vector<std::vector<Edit>> steps = {
      {{'U', 1 + 2 * 3, 4}},                // chain 3's flow cut: the supply has room
      {{'R', 10, 16}, {'U', 1 + 2 * 40, 2}},  // two chains
      {{'U', 0, 1000}},                     // the supply binds: chains now compete
      {{'U', 1 + 2 * 70, 0}},               // one chain off frees supply for another
      {{'U', 1 + 2 * 10, 0}, {'U', 1 + 2 * 11, 0}},  // the dual moves: dearer chains come in
      {{'U', 1 + 2 * 10, kInf}},            // a cheap chain back pushes the dearest one out
      {{'R', 20, 3}, {'R', 21, 16}},
      {{'U', 0, 1e6}},                      // room again
      {{'U', 1 + 2 * 70, kInf}},
  };
  Lp lp = problemHub(100, 1e6);
  LpProblem q(env, "hub");
  ASSERT_TRUE(LoadOptimal(q, lp));
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    for (const Edit& e : steps[k]) {
      if (e.what == 'R') {
        ASSERT_EQ(q.changeRhs(1, &e.index, &e.value), 0);
        lp.rows[e.index].rhs = e.value;
      } else {
        ASSERT_EQ(q.changeBounds(1, &e.index, &e.what, &e.value), 0);
        lp.ub[e.index] = e.value;
      }
    }
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome got = outcomeOf(q), want = freshOutcome(env, lp);
    ASSERT_EQ(got.status, status::Optimal);
    EXPECT_NEAR(got.obj, want.obj, 1e-6);
    for (size_t j = 0; j < want.x.size(); ++j) EXPECT_NEAR(got.x[j], want.x[j], 1e-7) << "x" << j;
    for (size_t j = 0; j < want.dj.size(); ++j) EXPECT_NEAR(got.dj[j], want.dj[j], 1e-7) << "dj" << j;
    for (size_t i = 0; i < want.pi.size(); ++i) EXPECT_NEAR(got.pi[i], want.pi[i], 1e-7) << "pi" << i;
  }
}

// Chains over two periods joined by two dense rows: a supply s_t (cost 1, up to `capacity`) feeds
// every chain's flow f_it (cost 0.01 i + 0.003 t); chain i carries stock k_i from period 1 to 2
// (cost 0.2 + 0.001 i), and a shortfall u_it costs 50. Columns: s_1 = 0, s_2 = 1, then chain i at
// 2 + 5i: f_i1, f_i2, k_i, u_i1, u_i2; rows: chain i's demands 2i, 2i + 1, the supply rows last.
Lp problemTwoHubs(int chains, double capacity) {
  Lp lp;
  const int s1 = lp.col(1, 0, capacity), s2 = lp.col(1, 0, capacity);
  std::vector<std::pair<int, double>> hub1{{s1, 1}}, hub2{{s2, 1}};
  for (int i = 0; i < chains; ++i) {
    const int f1 = lp.col(0.01 * i + 0.003), f2 = lp.col(0.01 * i + 0.006), k = lp.col(0.2 + 0.001 * i);
    const int u1 = lp.col(50), u2 = lp.col(50);
    lp.row('E', 5 + i % 7, {{f1, 1}, {k, -1}, {u1, 1}});
    lp.row('E', 8 + i % 5, {{f2, 1}, {k, 1}, {u2, 1}});
    hub1.push_back({f1, -1});
    hub2.push_back({f2, -1});
  }
  lp.row('E', 0, hub1);
  lp.row('E', 0, hub2);
  return lp;
}

// Whether `o` is an optimum of `lp` at objective `want`: the point meets the rows and bounds, the
// reduced costs are the costs less the duals' prices, and none points into a column's room (the
// optimum of these chains need not be unique, so the point itself is not compared).
void expectOptimumOf(const Lp& lp, const Outcome& o, double want) {
  ASSERT_EQ(o.status, status::Optimal);
  EXPECT_NEAR(o.obj, want, 1e-6);
  for (size_t i = 0; i < lp.rows.size(); ++i) {
    double act = 0;
    for (const auto& [j, v] : lp.rows[i].coefs) act += v * o.x[j];
    EXPECT_NEAR(act, lp.rows[i].rhs, 1e-7) << "row " << i;
  }
  std::vector<double> d(lp.obj);
  for (size_t i = 0; i < lp.rows.size(); ++i)
    for (const auto& [j, v] : lp.rows[i].coefs) d[j] -= v * o.pi[i];
  for (size_t j = 0; j < d.size(); ++j) {
    EXPECT_NEAR(o.dj[j], d[j], 1e-7) << "dj" << j;
    EXPECT_GE(o.x[j], lp.lb[j] - 1e-7) << "x" << j;
    EXPECT_LE(o.x[j], lp.ub[j] + 1e-7) << "x" << j;
    if (o.x[j] > lp.lb[j] + 1e-7) {
      EXPECT_LE(d[j], 1e-7) << "dj" << j;
    }
    if (o.x[j] < lp.ub[j] - 1e-7) {
      EXPECT_GE(d[j], -1e-7) << "dj" << j;
    }
  }
}

// A bound edit: 'L' lower, 'U' upper, 'B' both bounds of column `index`.
struct BoundEdit {
  char what;
  int index;
  double value;
};

// Makes `edits` in `q` and in `lp`, the problem it mirrors.
::testing::AssertionResult makeEdits(LpProblem& q, Lp& lp, const std::vector<BoundEdit>& edits) {
  for (const BoundEdit& e : edits) {
    if (const int rc = q.changeBounds(1, &e.index, &e.what, &e.value); rc != 0)
      return ::testing::AssertionFailure() << "changeBounds " << rc;
    if (e.what != 'U') lp.lb[e.index] = e.value;
    if (e.what != 'L') lp.ub[e.index] = e.value;
  }
  return ::testing::AssertionSuccess();
}

// Runs switched on and off in chains joined by two dense rows, with the supply binding in one
// period, in both, and again with room: the duals of both rows move together, stocks carry the
// move from one period to the other, and the same chains come back to the core from one re-solve
// to the next. Every step ends at an optimum of the edited problem with the objective of a fresh
// solve, its reduced costs those of its duals.
TEST_F(Fixture, ReSolveOfChainsJoinedByTwoDenseRows) {
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  const std::vector<std::vector<BoundEdit>> steps = {
      {{'B', f(3, 1), 0}},                            // a run off: the stock carries period 2
      {{'U', 0, 400}},                                // period 1 binds
      {{'L', f(60, 1), 15}},                          // a run forced on: others give way
      {{'U', 1, 450}},                                // both periods bind
      {{'B', f(70, 2), 0}, {'L', f(71, 1), 12}},      // one run off in period 2, one on in 1
      {{'U', f(3, 1), kInf}},                         // back on, free above
      {{'L', f(60, 1), 0}, {'B', f(10, 1), 0}},       // the forced run freed, a cheap one off
      {{'U', 0, 1e6}, {'U', 1, 1e6}},                 // room again
  };
  Lp lp = problemTwoHubs(100, 1e6);
  LpProblem q(env, "two hubs");
  ASSERT_TRUE(LoadOptimal(q, lp));
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    ASSERT_TRUE(makeEdits(q, lp, steps[k]));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}

// Runs forced on while the supply of a dense row binds tight: the touched chains alone cannot meet
// the row with the others where they stand, so the chains that give way (the dearest ones that
// still get supply) must be found outside them; forced runs beyond the whole supply end
// infeasible, as a fresh solve says, and the problem is optimal again once they are freed.
TEST_F(Fixture, ForcedRunsThatOnlyChainsOutsideTheEditCanMakeRoomFor) {
  struct Step {
    std::vector<std::pair<int, double>> lower;  // chain, forced flow
    double capacity;
    int status;
  };
  const std::vector<Step> steps = {
      {{}, 60, status::Optimal},                       // the supply binds: the cheapest chains get it
      {{{90, 14}}, 60, status::Optimal},               // a dear chain forced on: cheaper ones give way
      {{{91, 10}, {92, 11}}, 60, status::Optimal},     // two more
      {{{93, 12}, {94, 13}}, 60, status::Optimal},     // the forced runs take the whole supply
      {{{95, 14}}, 60, status::Infeasible},            // one more than the supply can serve
      {{{90, 0}}, 60, status::Optimal},                // one freed: the rest fits
      {{{91, 0}, {92, 0}, {93, 0}, {94, 0}, {95, 0}}, 1e6, status::Optimal},  // all freed, room again
  };
  Lp lp = problemHub(100, 1e6);
  LpProblem q(env, "forced");
  ASSERT_TRUE(LoadOptimal(q, lp));
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    std::vector<BoundEdit> edits{{'U', 0, steps[k].capacity}};
    for (const auto& [chain, flow] : steps[k].lower) edits.push_back({'L', 1 + 2 * chain, flow});
    ASSERT_TRUE(makeEdits(q, lp, edits));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    if (steps[k].status != status::Optimal) {
      EXPECT_EQ(q.status(), want.status);
      EXPECT_EQ(q.primalOutcome(), steps[k].status);
      continue;
    }
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}

// Values brought up to date from an earlier read (getXSince) are those a full read gives: in two
// buffers read in turn (as a heuristic's state and its snapshot exchange theirs), over re-solves
// through the core of chains joined by dense rows, bases copied back as an undone trial does, a
// column added and one deleted, a copy of the problem, and a mark of another problem.
TEST_F(Fixture, ValuesReadSinceAMarkAreThoseOfAFullRead) {
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  const Lp lp = problemTwoHubs(60, 1e6);
  LpProblem q(env, "since");
  ASSERT_TRUE(LoadOptimal(q, lp));
  const int n = q.numCols();
  auto full = [](const LpProblem& p) {
    std::vector<double> x(p.numCols());
    EXPECT_EQ(p.getX(x.data(), 0, p.numCols() - 1), 0);
    return x;
  };
  std::vector<double> buffer[2] = {std::vector<double>(n), std::vector<double>(n)};
  std::uint64_t mark[2] = {0, 0};
  std::vector<int> cstat(n), rstat(q.numRows());
  ASSERT_EQ(q.getBase(cstat.data(), rstat.data()), 0);
  std::mt19937 rng(11);
  int partial = 0;
  for (int step = 0; step < 80; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int chain = static_cast<int>(rng() % 60), period = 1 + static_cast<int>(rng() % 2);
    const int j = f(chain, period);
    const char lu = "BUL"[rng() % 3];
    const double bound = lu == 'U' ? kInf : lu == 'B' ? 0.0 : 3.0 + static_cast<double>(rng() % 5);
    ASSERT_EQ(q.changeBounds(1, &j, &lu, &bound), 0);
    if (step == 0) {
      const int supply = 0;
      const char up = 'U';
      const double cap = 700;
      ASSERT_EQ(q.changeBounds(1, &supply, &up, &cap), 0);  // the first supply binds
    }
    if (step % 9 == 4) {
      ASSERT_EQ(q.copyBase(cstat.data(), rstat.data()), 0);  // back to an earlier basis
    }
    if (step % 13 == 6) {
      const double zero = 0, two = 2, one = 1;
      const int beg = 0, row = 0;
      ASSERT_EQ(q.addCols(1, 1, &zero, &beg, &row, &one, &two, &two), 0);
      ASSERT_EQ(q.delCols(q.numCols() - 1, q.numCols() - 1), 0);
    }
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    if (q.status() != status::Optimal) {
      // A run forced beyond what its chain can take: freed again.
      const int idx[2] = {j, j};
      const char both[2] = {'L', 'U'};
      const double free[2] = {0.0, kInf};
      ASSERT_EQ(q.changeBounds(2, idx, both, free), 0);
      ASSERT_EQ(q.optimize(Method::Dual), 0);
    }
    ASSERT_EQ(q.status(), status::Optimal);
    if (step % 5 == 0) {
      ASSERT_EQ(q.getBase(cstat.data(), rstat.data()), 0);
    }
    std::vector<double>& x = buffer[step % 2];
    const std::uint64_t before = mark[step % 2];
    ASSERT_EQ(q.getXSince(x.data(), &mark[step % 2]), 0);
    EXPECT_EQ(x, full(q));
    partial += before != 0;
    if (step % 20 == 19) {
      // A copy knows the runs its original made; a mark of another problem is not taken for one.
      const LpProblem copy(q);
      std::vector<double> y = x;
      std::uint64_t m = mark[step % 2];
      ASSERT_EQ(copy.getXSince(y.data(), &m), 0);
      EXPECT_EQ(y, full(copy));
      LpProblem other(env, "other");
      ASSERT_TRUE(LoadOptimal(other, lp));
      std::vector<double> z(n, -1.0);
      std::uint64_t foreign = mark[step % 2];
      ASSERT_EQ(other.getXSince(z.data(), &foreign), 0);
      EXPECT_EQ(z, full(other));
    }
  }
  EXPECT_GT(partial, 60);
}

// A chain whose bounds cross (its lower bound above its upper one) in a re-solve through the core
// ends infeasible, as a fresh solve says; the core's sub-models are checked by CLP then as the
// whole problem is. The problem is optimal again once the bounds are apart.
TEST_F(Fixture, CrossedBoundsInAReSolveThroughTheCore) {
  Lp lp = problemHub(100, 60);  // the supply binds
  LpProblem q(env, "crossed");
  ASSERT_TRUE(LoadOptimal(q, lp));
  const int flow = 1 + 2 * 30;
  const std::vector<std::vector<BoundEdit>> steps = {
      {{'L', flow, 8}, {'U', flow, 5}},
      {{'U', flow, kInf}},
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    ASSERT_TRUE(makeEdits(q, lp, steps[k]));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    if (k == 0) {
      EXPECT_EQ(q.status(), want.status);
      EXPECT_EQ(q.primalOutcome(), status::Infeasible);
      continue;
    }
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}

// A cost moved into a column's unbounded room: the problem is unbounded, as a fresh solve says,
// and not optimal at the far bound the simplex makes up for such a column. Through the core, while
// a run forced on takes supply the core's own chains cannot give; then in the whole problem's
// re-solves after edits that leave it unbounded (from the work areas of the unbounded runs). With
// the cost back the problem is optimal again.
TEST_F(Fixture, CostMovedIntoUnboundedRoom) {
  Lp lp;
  const int s = lp.col(1, 0, 60);  // the supply binds
  std::vector<std::pair<int, double>> hub{{s, 1}};
  for (int i = 0; i < 100; ++i) {
    const int f = lp.col(0.01 * i), u = lp.col(50);
    lp.row('G', 10 + i % 7, {{f, 1}, {u, 1}});  // a shortfall may exceed the demand
    hub.push_back({f, -1});
  }
  lp.row('E', 0, hub);
  LpProblem q(env, "unbounded");
  ASSERT_TRUE(LoadOptimal(q, lp));
  const int flow = 1 + 2 * 90, shortfall = 2 + 2 * 90;
  const double dear = -1, back = 50;
  ASSERT_TRUE(makeEdits(q, lp, {{'L', flow, 15}}));
  ASSERT_EQ(q.changeObj(1, &shortfall, &dear), 0);
  lp.obj[shortfall] = dear;
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    if (k > 0) {
      ASSERT_TRUE(makeEdits(q, lp, {{'B', 1 + 2 * (10 * k), 1 + 0.5 * k}}));  // within the supply
      const int row = 5 * k;
      const double rhs = 20 + k;
      ASSERT_EQ(q.changeRhs(1, &row, &rhs), 0);
      lp.rows[row].rhs = rhs;
    }
    if (k == 8) {
      ASSERT_EQ(q.changeObj(1, &shortfall, &back), 0);
      lp.obj[shortfall] = back;
    }
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    if (k < 8) {
      EXPECT_EQ(q.primalOutcome(), status::Unbounded);
      EXPECT_EQ(q.status(), want.status);
      continue;
    }
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}

// Many runs switched on and off one at a time, as the run-length dual descent does, in chains
// joined by two dense rows whose supplies bind: the dense rows' duals move at most re-solves, and
// the chains outside the core are mostly tested from what was kept of them at earlier duals. Every
// step ends at an optimum with a fresh solve's objective and reduced costs that are the costs less
// its duals' prices, also in copies of the problem; a run forced beyond what its chain can take
// ends infeasible and a shortfall made free below ends unbounded, as a fresh solve says, and the
// steps after them are optimal again.
TEST_F(Fixture, ReSolvesOfRunsSwitchedOneByOneWithMovingDenseDuals) {
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  auto u = [](int chain, int period) { return 2 + 5 * chain + 3 + period - 1; };
  constexpr int kChains = 200;
  Lp lp = problemTwoHubs(kChains, 1e6);
  LpProblem q(env, "runs");
  ASSERT_TRUE(LoadOptimal(q, lp));
  std::vector<std::vector<BoundEdit>> steps;
  steps.push_back({{'U', 0, 700}, {'U', 1, 900}});  // both supplies bind
  // Runs off, then back on above a minimum, chains taken in a scattered order.
  for (int k = 0; k < 40; ++k) {
    const int chain = (k * 37) % kChains, period = 1 + k % 2;
    steps.push_back({{'B', f(chain, period), 0}});
  }
  for (int k = 0; k < 40; ++k) {
    const int chain = (k * 37) % kChains, period = 1 + k % 2;
    steps.push_back({{'U', f(chain, period), kInf}, {'L', f(chain, period), 4.0 + k % 5}});
  }
  // Ten of the cheapest chains off at once, then back: the freed supply goes to dearer chains that
  // held at the duals before, so their kept margins must tell that they turn.
  std::vector<BoundEdit> off, on;
  for (int chain = 0; chain < 10; ++chain) {
    off.push_back({'B', f(chain, 1), 0});
    on.push_back({'U', f(chain, 1), kInf});
  }
  steps.push_back(off);
  steps.push_back(on);
  const size_t infeasibleStep = steps.size();
  steps.push_back({{'L', f(5, 1), 100}});  // more than chain 5's two demands can take
  steps.push_back({{'L', f(5, 1), 0}});
  steps.push_back({{'U', 0, 1e6}, {'U', 1, 1e6}});  // room again
  const size_t unboundedStep = steps.size();
  // Supplies without limit and a shortfall below zero that pays more than a flow costs.
  steps.push_back({{'U', 0, kInf}, {'U', 1, kInf}, {'L', u(9, 2), -kInf}});
  steps.push_back({{'L', u(9, 2), 0}});
  steps.push_back({{'U', 0, 800}, {'L', f(11, 1), 6}});
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    ASSERT_TRUE(makeEdits(q, lp, steps[k]));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    if (k == infeasibleStep || k == unboundedStep) {
      EXPECT_EQ(q.primalOutcome(), k == infeasibleStep ? status::Infeasible : status::Unbounded);
      EXPECT_EQ(q.status(), want.status);
      continue;
    }
    ASSERT_EQ(want.status, status::Optimal);
    // The chains kept outside the core have their row duals brought up to date when they are
    // read: in a copy taken before any read, and then in the problem itself.
    if (k % 8 == 3) {
      const LpProblem copy(q);
      expectOptimumOf(lp, outcomeOf(copy), want.obj);
    }
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}


// A stop request anywhere in a re-solve through the core (in its first round, or in a later one
// that takes in the chains the dense rows' moved duals turn, whose reduced costs the core's
// duals move for its start) ends it with nothing changed: the point, the duals and the reduced
// costs read afterwards are those of the optimum before the edit, and the re-solve that follows
// reaches a fresh solve's optimum.
TEST_F(Fixture, StopsInsideCoreReSolvesChangeNothing) {
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  constexpr int kChains = 200;
  Lp lp = problemTwoHubs(kChains, 1e6);
  LpProblem q(env, "stops");
  ASSERT_TRUE(LoadOptimal(q, lp));
  // Both supplies bind (re-solved whole: their columns have no rows of their own).
  ASSERT_TRUE(makeEdits(q, lp, {{'U', 0, 700}, {'U', 1, 900}}));
  ASSERT_EQ(q.optimize(Method::Dual), 0);
  ASSERT_EQ(q.status(), status::Optimal);
  std::vector<std::vector<BoundEdit>> steps;
  for (int k = 0; k < 12; ++k) {
    const int chain = (k * 37) % kChains, period = 1 + k % 2;
    steps.push_back({{'B', f(chain, period), 0}});
  }
  for (int k = 0; k < 12; ++k) {
    const int chain = (k * 37) % kChains, period = 1 + k % 2;
    steps.push_back({{'U', f(chain, period), kInf}, {'L', f(chain, period), 4.0 + k % 5}});
  }
  struct Stopper {
    int calls = 0;
    int stopAt = 0;  // 0: never
  } stopper;
  env.setProgressCallback(
      [](const ProgressQuery&, int, void* user) {
        auto* s = static_cast<Stopper*>(user);
        return s->stopAt != 0 && ++s->calls >= s->stopAt ? 1 : 0;
      },
      &stopper);
  const int n = q.numCols(), m = q.numRows();
  int stops = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    std::vector<double> x0(n), pi0(m), dj0(n);
    ASSERT_EQ(q.solution(nullptr, nullptr, x0.data(), pi0.data(), nullptr, dj0.data()), 0);
    ASSERT_TRUE(makeEdits(q, lp, steps[k]));
    for (const int stopAt : {1, 2, 3, 5, 8, 12, 17, 23}) {
      SCOPED_TRACE("stop at " + std::to_string(stopAt));
      stopper = {0, stopAt};
      ASSERT_EQ(q.optimize(Method::Dual), 0);
      if (!q.stoppedByCallback()) break;  // the re-solve ended before
      ++stops;
      EXPECT_EQ(q.status(), status::None);
      std::vector<double> x(n), pi(m), dj(n);
      ASSERT_EQ(q.solution(nullptr, nullptr, x.data(), pi.data(), nullptr, dj.data()), 0);
      for (int j = 0; j < n; ++j) {
        ASSERT_EQ(x[j], x0[j]) << "x" << j;
        ASSERT_EQ(dj[j], dj0[j]) << "dj" << j;
      }
      for (int i = 0; i < m; ++i) ASSERT_EQ(pi[i], pi0[i]) << "pi" << i;
    }
    stopper = {0, 0};
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    expectOptimumOf(lp, outcomeOf(q), freshOutcome(env, lp).obj);
  }
  EXPECT_GT(stops, static_cast<int>(steps.size()));
  env.setProgressCallback(nullptr, nullptr);
}

// Re-solves of chains joined by two dense rows while the core stays loaded in the solver between
// them: edits of the chains it holds (a cost, a demand, a bound that leaves the point where it is,
// a run back on above a minimum), a basis copied in over them, and a run freed whose reduced cost
// wants it far beyond the bound the re-solve puts there to start (its optimum is millions) all end
// at an optimum with a fresh solve's objective; so does every step after chains left the core.
TEST_F(Fixture, ReSolvesWithTheCoreKeptBetweenThem) {
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  auto k = [](int chain) { return 2 + 5 * chain + 2; };
  Lp lp = problemTwoHubs(200, 1e6);
  LpProblem q(env, "kept core");
  ASSERT_TRUE(LoadOptimal(q, lp));
  std::vector<int> cstat(q.numCols()), rstat(q.numRows());
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    const Outcome want = freshOutcome(env, lp);
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  };
  ASSERT_TRUE(makeEdits(q, lp, {{'U', 0, 700}, {'U', 1, 900}}));
  check("supplies bind");
  ASSERT_EQ(q.getBase(cstat.data(), rstat.data()), 0);
  ASSERT_TRUE(makeEdits(q, lp, {{'B', f(3, 1), 0}}));
  check("run off");
  const int cheap = f(3, 2);
  const double cost = 0.001;
  ASSERT_EQ(q.changeObj(1, &cheap, &cost), 0);
  lp.obj[cheap] = cost;
  check("cost of a chain held");
  const int demand = 2 * 3 + 1;
  const double more = 19;
  ASSERT_EQ(q.changeRhs(1, &demand, &more), 0);
  lp.rows[demand].rhs = more;
  check("demand of a chain held");
  ASSERT_TRUE(makeEdits(q, lp, {{'U', k(3), 1e5}, {'U', f(3, 1), kInf}, {'L', f(3, 1), 4}}));
  check("run back on above a minimum");
  // A basis read while the core holds chain 3, copied back after chain 3 moved on.
  std::vector<int> held(q.numCols()), heldRows(q.numRows());
  ASSERT_EQ(q.getBase(held.data(), heldRows.data()), 0);
  ASSERT_TRUE(makeEdits(q, lp, {{'B', f(3, 2), 0}}));
  check("another run of a chain held off");
  ASSERT_EQ(q.copyBase(held.data(), heldRows.data()), 0);
  check("basis of the chain held copied back");
  // Other chains one after another: the first ones leave the core kept.
  for (int chain = 10; chain < 30; ++chain) {
    ASSERT_TRUE(makeEdits(q, lp, {{'B', f(chain, 2), 0}}));
    check("runs off one by one");
  }
  ASSERT_EQ(q.copyBase(cstat.data(), rstat.data()), 0);
  check("basis copied in");
  // Room again, one chain's demand in the millions met by shortfall while its run is off; freed,
  // the run carries it all.
  const int big = 2 * 7;
  const double millions = 3e6;
  ASSERT_TRUE(makeEdits(q, lp, {{'U', 0, kInf}, {'U', 1, kInf}, {'B', f(7, 1), 0}}));
  ASSERT_EQ(q.changeRhs(1, &big, &millions), 0);
  lp.rows[big].rhs = millions;
  check("run off under a large demand");
  ASSERT_TRUE(makeEdits(q, lp, {{'U', f(7, 1), kInf}}));
  check("run freed far beyond its start");
  std::vector<double> x(q.numCols());
  ASSERT_EQ(q.getX(x.data(), 0, q.numCols() - 1), 0);
  EXPECT_GT(x[f(7, 1)], 2e6);
}

// A period end of the run-length roundings: the bounds of every chain move at once, around the
// current flows for most chains (a run's minimum put under its flow, runs at zero fixed there,
// limits raised above the values) while a few chains are cut off (a flow held below its value, a
// shortfall at zero given a floor, a run switched off that was on, a run switched on above its
// flow). Each step ends at an optimum with a fresh solve's objective, also with the supplies
// binding (the cut chains move the dense rows' duals and so chains that were kept), and an edit
// that leaves one chain no room ends infeasible, as a fresh solve says; the problem is optimal
// again after it is undone.
TEST_F(Fixture, BoundEditsOverEveryChainWithAFewChainsCutOff) {
  constexpr int kChains = 200;
  auto f = [](int chain, int period) { return 2 + 5 * chain + period - 1; };
  auto k = [](int chain) { return 2 + 5 * chain + 2; };
  auto u = [](int chain, int period) { return 2 + 5 * chain + 3 + period - 1; };
  for (const double capacity : {1e6, 700.0}) {
    SCOPED_TRACE("supply " + std::to_string(capacity));
    Lp lp = problemTwoHubs(kChains, 1e6);
    LpProblem q(env, "period end");
    ASSERT_TRUE(LoadOptimal(q, lp));
    ASSERT_TRUE(makeEdits(q, lp, {{'U', 0, capacity}, {'U', 1, capacity + 200}}));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    ASSERT_EQ(q.status(), status::Optimal);
    // Some runs off, as a rounding's scan leaves them before its period end.
    for (int chain = 0; chain < kChains; chain += 9) ASSERT_TRUE(makeEdits(q, lp, {{'B', f(chain, 2), 0}}));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    ASSERT_EQ(q.status(), status::Optimal);
    std::vector<double> x(q.numCols());
    ASSERT_EQ(q.getX(x.data(), 0, q.numCols() - 1), 0);
    // Every column's bounds, the supplies' unchanged.
    std::vector<BoundEdit> edits{{'U', 0, lp.ub[0]}, {'U', 1, lp.ub[1]}};
    const std::vector<int> cut{17, 64, 99, 30};
    int kept = 0;
    for (int chain = 0; chain < kChains; ++chain) {
      for (int period = 1; period <= 2; ++period) {
        const double v = x[f(chain, period)];
        if (v >= 4.0) edits.push_back({'L', f(chain, period), 4.0}), ++kept;  // the run stays on
        else edits.push_back({'B', f(chain, period), 0.0});  // off (at zero already, or cut)
        edits.push_back({'U', u(chain, period), 1e6});
      }
      edits.push_back({'U', k(chain), 300});
    }
    ASSERT_GT(kept, kChains / 2);
    // The chains cut off: a flow held below its value, a shortfall at zero (non-basic on its
    // lower bound) given a floor, a run switched on again above what it carries.
    ASSERT_GT(x[f(cut[0], 1)], 1.0);
    edits.push_back({'U', f(cut[0], 1), x[f(cut[0], 1)] / 2});
    ASSERT_EQ(x[u(cut[1], 1)], 0.0);
    edits.push_back({'L', u(cut[1], 1), 1.0});
    ASSERT_EQ(x[u(cut[1], 2)], 0.0);
    edits.push_back({'L', u(cut[1], 2), -1.0});  // the bound it rests on moves down, and it with it
    edits.push_back({'U', f(cut[2], 2), kInf});  // switched off above, now free again
    ASSERT_GE(x[f(cut[3], 1)], 4.0);
    edits.push_back({'L', f(cut[3], 1), x[f(cut[3], 1)] + 3.0});
    ASSERT_TRUE(makeEdits(q, lp, edits));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    Outcome want = freshOutcome(env, lp);
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
    // Edits that leave every chain as it is: the optimum stays.
    edits.clear();
    for (int chain = 0; chain < kChains; ++chain) edits.push_back({'U', k(chain), 280});
    ASSERT_TRUE(makeEdits(q, lp, edits));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
    // The next period end: the same over every chain, and one chain given more than it can take.
    edits.clear();
    for (int chain = 0; chain < kChains; ++chain) edits.push_back({'U', k(chain), 250});
    edits.push_back({'L', f(cut[0], 2), 100});
    ASSERT_TRUE(makeEdits(q, lp, edits));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    want = freshOutcome(env, lp);
    EXPECT_EQ(q.status(), want.status);
    EXPECT_EQ(q.primalOutcome(), status::Infeasible);
    ASSERT_TRUE(makeEdits(q, lp, {{'L', f(cut[0], 2), 0}}));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    want = freshOutcome(env, lp);
    ASSERT_EQ(want.status, status::Optimal);
    expectOptimumOf(lp, outcomeOf(q), want.obj);
  }
}

// Bound edits over every copy of independent problems, most leaving each copy's point and basis
// as they are (a limit widened above a basic value, a basic value fixed where it is, the upper
// bound of a value resting at zero raised), while in one copy the bound a non-basic value sits on
// moves (the point moves with it), and later a value fixed below where its reduced cost wants it
// is freed again (the room it gains makes its copy no longer optimal). Each step ends at a fresh
// solve's point.
TEST_F(Fixture, BoundEditsOverEveryCopyKeepOnlyTheCopiesTheyLeaveOptimal) {
  // Copy b: x = 4b (3), y = 4b + 1 (1), z = 4b + 2 (2), w = 4b + 3 (0, reduced cost 2 (b + 1)).
  std::vector<std::vector<BoundEdit>> steps(1);
  for (int b = 0; b < 8; ++b) {
    steps[0].push_back({'U', 4 * b + 1, 5});    // above y = 1
    steps[0].push_back({'U', 4 * b + 3, 9});    // w stays at 0
    steps[0].push_back({'L', 4 * b + 2, 0.5});  // below z = 2
  }
  steps[0].push_back({'L', 4 * 3 + 3, 1});   // w of copy 3 must move up to 1
  steps[0].push_back({'L', 4 * 4 + 3, -1});  // w of copy 4 must follow its bound down
  steps[0].push_back({'B', 4 * 5 + 1, 1});  // y of copy 5 fixed at its value
  steps.push_back({{'B', 4 * 6, 2}});       // x of copy 6 held below 3: y takes the rest
  steps.push_back({{'U', 4 * 7 + 3, 7}});   // every copy kept: the optimum stays
  steps.push_back({{'U', 4 * 6, kInf}});    // x at 2 free to rise again
  for (int b = 0; b < 8; ++b) steps.back().push_back({'U', 4 * b + 1, 6});
  Lp lp = problemBlocks(8);
  LpProblem q(env, "copies");
  ASSERT_TRUE(LoadOptimal(q, lp));
  for (size_t s = 0; s < steps.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    if (s == 3) {
      // x of copy 6, fixed at 2, said to sit on its lower bound (as a basis read and copied back
      // may say): freeing it above must not keep the copy, whose reduced cost wants x up.
      std::vector<int> cstat(q.numCols()), rstat(q.numRows());
      ASSERT_EQ(q.getBase(cstat.data(), rstat.data()), 0);
      ASSERT_NE(cstat[4 * 6], 1);
      cstat[4 * 6] = 0;
      ASSERT_EQ(q.copyBase(cstat.data(), rstat.data()), 0);
    }
    ASSERT_TRUE(makeEdits(q, lp, steps[s]));
    ASSERT_EQ(q.optimize(Method::Dual), 0);
    // The point is unique; the duals of a copy with a basic value on its bound are not.
    const Outcome got = outcomeOf(q), want = freshOutcome(env, lp);
    ASSERT_EQ(got.status, status::Optimal);
    ASSERT_EQ(want.status, status::Optimal);
    EXPECT_NEAR(got.obj, want.obj, 1e-7);
    for (size_t j = 0; j < want.x.size(); ++j) EXPECT_NEAR(got.x[j], want.x[j], 1e-7) << "x" << j;
  }
}

namespace {

// The objectives the progress callback reports during a run's iterations, and whether it asks the
// run to stop.
struct ObjectiveWatch {
  std::vector<double> objectives;
  bool stop = false;
  static int callback(const ProgressQuery& q, int where, void* user) {
    if (where == where::Presolve) return 0;  // reports no objective
    auto* s = static_cast<ObjectiveWatch*>(user);
    double v = 0;
    q.queryDouble(info::PrimalObjective, &v);
    s->objectives.push_back(v);
    return s->stop ? 1 : 0;
  }
};

}  // namespace

// A re-solve of chains joined by a dense row reports the whole problem's objective to the progress
// callback, and a stop request ends it with no status and nothing changed; the next re-solve
// finishes it.
TEST_F(Fixture, ProgressDuringACoreReSolveSeesTheWholeObjective) {
  ObjectiveWatch seen;
  Lp lp = problemHub(100, 1e6);
  ASSERT_EQ(lp.load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double before = 0;
  ASSERT_EQ(p.getObjVal(&before), 0);
  env.setProgressCallback(&ObjectiveWatch::callback, &seen);
  const int f3 = 1 + 2 * 3;  // chain 3's flow (demand 13) cut to 4: a shortfall of 9 at 50
  const char upper = 'U';
  const double four = 4;
  ASSERT_EQ(p.changeBounds(1, &f3, &upper, &four), 0);
  lp.ub[f3] = four;
  seen.stop = true;
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_TRUE(p.stoppedByCallback());
  EXPECT_EQ(p.status(), status::None);
  seen.stop = false;
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.status(), status::Optimal);
  LpProblem fresh(env, "fresh");
  ASSERT_EQ(lp.load(fresh), 0);
  ASSERT_EQ(fresh.optimize(Method::Dual), 0);
  double obj = 0, want = 0;
  ASSERT_EQ(p.getObjVal(&obj), 0);
  ASSERT_EQ(fresh.getObjVal(&want), 0);
  EXPECT_NEAR(obj, want, 1e-6);
  ASSERT_FALSE(seen.objectives.empty());
  // The chains outside the core alone cost more than 600: the core's own objective would show.
  for (double v : seen.objectives) {
    EXPECT_GT(v, before - 300);
    EXPECT_LT(v, want + 300);
  }
  env.setProgressCallback(nullptr, nullptr);
}

// A basis copied in that differs from the optimal one in one copy (a basic column fixed at its
// value made non-basic, as the reduced-cost reading does with the basic fixed columns the layer
// lists) is re-solved to the same optimum.
TEST_F(Fixture, ReSolveAfterABasisChangeInOnePart) {
  Lp lp = problemBlocks(8);
  ASSERT_EQ(lp.load(p), 0);
  const int y = 9, n = p.numCols();
  const char both = 'B';
  const double one = 1.0;
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.changeBounds(1, &y, &both, &one), 0);  // y of copy 2 fixed at its value 1
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  std::vector<int> cstat(n), rstat(p.numRows());
  ASSERT_EQ(p.getBase(cstat.data(), rstat.data()), 0);
  ASSERT_EQ(cstat[y], 1);
  std::vector<int> fixedBasic;
  ASSERT_EQ(p.getBasicFixedColumns(&fixedBasic), 0);
  EXPECT_EQ(fixedBasic, std::vector<int>{y});
  EXPECT_EQ(p.getBasicFixedColumns(nullptr), err::BadArgument);
  cstat[y] = 0;
  ASSERT_EQ(p.copyBase(cstat.data(), rstat.data()), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  lp.lb[y] = lp.ub[y] = 1.0;
  LpProblem fresh(env, "fresh");
  ASSERT_EQ(lp.load(fresh), 0);
  ASSERT_EQ(fresh.optimize(Method::Dual), 0);
  const Outcome got = outcomeOf(p), want = outcomeOf(fresh);
  ASSERT_EQ(got.status, status::Optimal);
  EXPECT_NEAR(got.obj, want.obj, 1e-7);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(got.x[j], want.x[j], 1e-7) << "x" << j;
}

// While one copy is re-solved, the progress callback reads the whole problem's objective, and a
// stop request ends the run with no status; the next re-solve finishes it.
// The basic fixed columns the layer keeps track of as bounds are edited are those a scan of the
// bounds and the basis finds: after random edits that fix, free and move bounds (re-solved through
// the core of chains joined by dense rows, or not at all), added and deleted columns, and in a copy.
TEST_F(Fixture, BasicFixedColumnsFollowBoundEdits) {
  auto scanned = [](const LpProblem& q) {
    const int n = q.numCols();
    std::vector<double> lo(n), up(n);
    std::vector<int> cstat(n), rstat(q.numRows()), fixedBasic;
    EXPECT_EQ(q.getLb(lo.data(), 0, n - 1), 0);
    EXPECT_EQ(q.getUb(up.data(), 0, n - 1), 0);
    EXPECT_EQ(q.getBase(cstat.data(), rstat.data()), 0);
    for (int j = 0; j < n; ++j)
      if (lo[j] == up[j] && cstat[j] == 1) fixedBasic.push_back(j);
    return fixedBasic;
  };
  auto listed = [](const LpProblem& q) {
    std::vector<int> cols{-1};
    EXPECT_EQ(q.getBasicFixedColumns(&cols), 0);
    return cols;
  };
  const Lp lp = problemTwoHubs(40, 200);
  LpProblem q(env, "hubs");
  ASSERT_TRUE(LoadOptimal(q, lp));
  std::mt19937 rng(7);
  int found = 0;
  const int n = q.numCols();
  std::vector<double> x(n);  // the last point solved
  ASSERT_EQ(q.getX(x.data(), 0, n - 1), 0);
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<int> idx;
    std::vector<char> lu;
    std::vector<double> bd;
    for (int e = 0; e < 1 + static_cast<int>(rng() % 4); ++e) {
      const int j = static_cast<int>(rng() % n);
      switch (rng() % 5) {
        case 0: idx.push_back(j), lu.push_back('B'), bd.push_back(x[j]); break;  // fixed where it is
        case 1: idx.insert(idx.end(), {j, j}), lu.insert(lu.end(), {'L', 'U'}), bd.insert(bd.end(), {1, 1}); break;
        case 2: idx.push_back(j), lu.push_back('L'), bd.push_back(0); break;
        case 3: idx.push_back(j), lu.push_back('U'), bd.push_back(kInf); break;
        default: idx.push_back(j), lu.push_back('U'), bd.push_back(x[j] + 1); break;
      }
    }
    ASSERT_EQ(q.changeBounds(static_cast<int>(idx.size()), idx.data(), lu.data(), bd.data()), 0);
    EXPECT_EQ(listed(q), scanned(q));  // the basis as the last run left it
    if (step % 7 == 3) {
      // A column added fixed and basic-to-be, then one deleted: the list is found afresh.
      const double zero = 0, two = 2;
      const int beg = 0, row = 0;
      const double one = 1;
      ASSERT_EQ(q.addCols(1, 1, &zero, &beg, &row, &one, &two, &two), 0);
      EXPECT_EQ(listed(q), scanned(q));
      ASSERT_EQ(q.delCols(q.numCols() - 1, q.numCols() - 1), 0);
    }
    if (step % 3 != 2) {
      ASSERT_EQ(q.optimize(Method::Dual), 0);
      ASSERT_EQ(q.getX(x.data(), 0, n - 1), 0);
    }
    const std::vector<int> now = scanned(q);
    found += static_cast<int>(now.size());
    EXPECT_EQ(listed(q), now);
    if (step % 10 == 9) {
      LpProblem copy(q);
      EXPECT_EQ(listed(copy), scanned(copy));
      idx.assign({5, 5});
      lu.assign({'B', 'U'});
      bd.assign({3, kInf});
      ASSERT_EQ(copy.changeBounds(2, idx.data(), lu.data(), bd.data()), 0);
      EXPECT_EQ(listed(copy), scanned(copy));
    }
  }
  // Some steps must have had basic fixed columns for the comparison to mean anything.
  EXPECT_GT(found, 0);
}

TEST_F(Fixture, ProgressDuringAPartReSolveSeesTheWholeObjective) {
  ObjectiveWatch seen;
  ASSERT_EQ(problemBlocks(8).load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  env.setProgressCallback(&ObjectiveWatch::callback, &seen);
  const int y = 21;  // y of copy 5 (costs 6 times copy 0's): its optimum rises from 66 to 72
  const char upper = 'U';
  const double half = 0.5;
  ASSERT_EQ(p.changeBounds(1, &y, &upper, &half), 0);
  seen.stop = true;
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_TRUE(p.stoppedByCallback());
  EXPECT_EQ(p.status(), status::None);
  seen.stop = false;
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.status(), status::Optimal);
  double obj = 0;
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, 11 * 36 + 6, 1e-7);
  ASSERT_FALSE(seen.objectives.empty());
  for (double v : seen.objectives) {
    EXPECT_GT(v, 11 * 36 - 66);  // never the copy's objective alone
    EXPECT_LT(v, 11 * 36 + 66);
  }
  env.setProgressCallback(nullptr, nullptr);
}

// ---- copies and edits -------------------------------------------------------------------------

TEST_F(Fixture, CopyIsIndependent) {
  ASSERT_EQ(problemA().load(p), 0);
  LpProblem q(p);
  const int i = 0;
  const double r = 6;
  ASSERT_EQ(q.changeRhs(1, &i, &r), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(q.optimize(Method::Dual), 0);
  double a, b;
  ASSERT_EQ(p.getObjVal(&a), 0);
  ASSERT_EQ(q.getObjVal(&b), 0);
  EXPECT_NEAR(a, 11, 1e-7);
  EXPECT_NEAR(b, 17, 1e-7);  // two more units of y at 3 each
}

TEST_F(Fixture, BoundsAtOrBeyondInfinityReadAsInfinity) {
  ASSERT_EQ(problemA().load(p), 0);
  const int idx[] = {0, 0};
  const char lu[] = {'L', 'U'};
  const double bd[] = {-7e25, 5e20};
  ASSERT_EQ(p.changeBounds(2, idx, lu, bd), 0);
  double lo, up;
  ASSERT_EQ(p.getLb(&lo, 0, 0), 0);
  ASSERT_EQ(p.getUb(&up, 0, 0), 0);
  EXPECT_EQ(lo, -1e20);
  EXPECT_EQ(up, 1e20);
  const char badlu = 'X';
  EXPECT_EQ(p.changeBounds(1, idx, &badlu, bd), err::BadArgument);
  const int badIdx = 9;
  EXPECT_EQ(p.changeBounds(1, &badIdx, lu, bd), err::IndexRange);
}

// Values CLP cannot take are refused at the load and at the edits, and the problem stays usable:
// they used to abort the process inside CLP.
TEST_F(Fixture, ValuesTheSolverCannotTakeAreRefused) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    void (*spoil)(Lp& lp, double nan);
  };
  const Case cases[] = {
      {"nan cost", [](Lp& lp, double n) { lp.obj[0] = n; }},
      {"infinite cost", [](Lp& lp, double) { lp.obj[0] = HUGE_VAL; }},
      {"nan lower", [](Lp& lp, double n) { lp.lb[1] = n; }},
      {"lower at +infinity", [](Lp& lp, double) { lp.lb[1] = 1e47; }},
      {"upper at -infinity", [](Lp& lp, double) { lp.ub[1] = -1e20; }},
      {"nan coefficient", [](Lp& lp, double n) { lp.rows[0].coefs[0].second = n; }},
      {"nan rhs", [](Lp& lp, double n) { lp.rows[0].rhs = n; }},
      {"'>=' rhs at +infinity", [](Lp& lp, double) { lp.rows[0].rhs = 1e47; }},
      {"'=' rhs at -infinity", [](Lp& lp, double) { lp.rows[2].rhs = -1e20; }},
      {"'<=' rhs at -infinity", [](Lp& lp, double) { lp.rows[1].rhs = -1e30; }},
  };
  for (const Case& c : cases) {
    Lp lp = problemA();
    c.spoil(lp, nan);
    LpProblem q(env, c.name);
    EXPECT_EQ(lp.load(q), err::BadArgument) << c.name;
    EXPECT_EQ(q.optimize(Method::Dual), err::NoProblem) << c.name;
  }
  // Infinite where it means no limit is fine: a '<=' row at +1e20, a '>=' row at -1e20.
  Lp open = problemA();
  open.rows[1].rhs = 1e30;
  open.rows[0].rhs = -1e20;
  ASSERT_EQ(open.load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(p.status(), status::Optimal);

  ASSERT_EQ(problemA().load(p), 0);
  const int col = 1, row0 = 0, row2 = 2;
  const char lower = 'L', upper = 'U', equal = 'E';
  const double plus = 1e47, minus = -1e20;
  EXPECT_EQ(p.changeBounds(1, &col, &lower, &plus), err::BadArgument);
  EXPECT_EQ(p.changeBounds(1, &col, &upper, &minus), err::BadArgument);
  EXPECT_EQ(p.changeRhs(1, &row2, &plus), err::BadArgument);
  EXPECT_EQ(p.changeRhs(1, &row0, &plus), err::BadArgument);
  const int row3 = 3;
  const double loose = 1e20;
  ASSERT_EQ(p.changeRhs(1, &row3, &loose), 0);  // '<=' at +infinity: no limit
  EXPECT_EQ(p.changeSense(1, &row3, &equal), err::BadArgument);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(p.status(), status::Optimal);
}

TEST_F(Fixture, RhsSenseObjAndCoefEdits) {
  ASSERT_EQ(problemA().load(p), 0);
  // Turn c2 (x <= 3) into x >= 3 with rhs 4: x = 4, z = 1, y = 0 -> 8 + 0 + 1 = 9.
  const int i = 1;
  const char s = 'G';
  const double r = 4;
  ASSERT_EQ(p.changeSense(1, &i, &s), 0);
  ASSERT_EQ(p.changeRhs(1, &i, &r), 0);
  char sense[5];
  double rhs[5];
  ASSERT_EQ(p.getSense(sense, 0, 4), 0);
  ASSERT_EQ(p.getRhs(rhs, 0, 4), 0);
  EXPECT_EQ(std::string(sense, 5), "GGELG");
  EXPECT_EQ(rhs[1], 4);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double obj;
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, 9, 1e-7);

  // Costs and coefficients: w becomes cheap and counts twice in c1.
  const int w = 3;
  const double cw = 1;
  ASSERT_EQ(p.changeObj(1, &w, &cw), 0);
  ASSERT_EQ(p.changeCoef(0, 3, 2.0), 0);
  double coef;
  ASSERT_EQ(p.getCoef(0, 3, &coef), 0);
  EXPECT_EQ(coef, 2.0);
  ASSERT_EQ(p.changeCoef(0, 3, 0.0), 0);
  ASSERT_EQ(p.getCoef(0, 3, &coef), 0);
  EXPECT_EQ(coef, 0.0);
  EXPECT_EQ(p.numNonzeros(), 9);
}

TEST_F(Fixture, AddAndDeleteRowsAndColumns) {
  // Ten columns with costs 0..9, no rows to start with but one placeholder.
  Lp lp;
  for (int j = 0; j < 10; ++j) lp.col(j);
  lp.row('L', 100, {{0, 1}});
  ASSERT_EQ(lp.load(p), 0);
  ASSERT_EQ(p.delCols(3, 3), 0);
  ASSERT_EQ(p.numCols(), 9);
  double obj[9];
  ASSERT_EQ(p.getObj(obj, 0, 8), 0);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(obj[j], j < 3 ? j : j + 1) << j;

  // Add a row sum(x) >= 5 over every column and a new column of cost -1 bounded by 2.
  std::vector<int> ind(9);
  std::vector<double> val(9, 1.0);
  for (int j = 0; j < 9; ++j) ind[j] = j;
  const int beg = 0;
  const double rhs = 5;
  const char sense = 'G';
  ASSERT_EQ(p.addRows(1, 9, &rhs, &sense, &beg, ind.data(), val.data()), 0);
  ASSERT_EQ(p.numRows(), 2);
  const double c = -1, lo = 0, up = 2;
  const int row = 1;
  const double one = 1;
  ASSERT_EQ(p.addCols(1, 1, &c, &beg, &row, &one, &lo, &up), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double v;
  ASSERT_EQ(p.getObjVal(&v), 0);
  EXPECT_NEAR(v, -2 + 0 * 3, 1e-7);  // new column at 2 (-2), x0 = 3 at cost 0

  ASSERT_EQ(p.delRows(0, 0), 0);
  EXPECT_EQ(p.numRows(), 1);
  char s;
  ASSERT_EQ(p.getSense(&s, 0, 0), 0);
  EXPECT_EQ(s, 'G');
  EXPECT_EQ(p.delRows(1, 1), err::IndexRange);
}

// ---- MIP --------------------------------------------------------------------------------------

// An open variable y (binary, cost 100) lets x (cost 1) carry up to M y; 50 units are needed, each
// unmet one costs 1000. With M = 1e7 the relaxation opens y by 5e-6, within the default integrality
// tolerance of 0: the search must still branch on it (open, 150), not take it as closed and end with
// every unit unmet (50,000). Smaller M and a binary asked as integer give the same.
TEST_F(Fixture, BigCoefficientOnAnIntegerColumnStillBranches) {
  for (const double m : {1e7, 1e5, 1e3}) {
    for (const char* types : {"BCC", "ICC"}) {
      SCOPED_TRACE(testing::Message() << m << " " << types);
      LpProblem q(env, "bigm");
      Lp lp;
      const int y = lp.col(100, 0, 1), x = lp.col(1), u = lp.col(1000);
      lp.row('E', 50, {{x, 1}, {u, 1}});
      lp.row('G', 0, {{y, m}, {x, -1}});
      ASSERT_EQ(lp.load(q), 0);
      ASSERT_EQ(q.copyColumnTypes(types), 0);
      ASSERT_EQ(q.optimize(Method::Mip), 0);
      EXPECT_EQ(q.status(), status::MipOptimal);
      double obj = 0;
      ASSERT_EQ(q.getObjVal(&obj), 0);
      EXPECT_NEAR(obj, 150.0, 1e-6);
    }
  }
}

TEST_F(Fixture, MipOptimalAndInfeasible) {
  ASSERT_EQ(problemMip().load(p), 0);
  ASSERT_EQ(p.copyColumnTypes("II"), 0);
  EXPECT_TRUE(p.isMip());
  EXPECT_EQ(p.optimize(Method::Dual), err::NotForMip);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_EQ(p.status(), status::MipOptimal);
  double obj, x[2], slack[2];
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, -20, 1e-7);
  ASSERT_EQ(p.getX(x, 0, 1), 0);
  EXPECT_NEAR(x[0], 4, 1e-7);
  EXPECT_NEAR(x[1], 0, 1e-7);
  ASSERT_EQ(p.getSlack(slack, 0, 1), 0);
  EXPECT_NEAR(slack[0], 0, 1e-7);
  EXPECT_NEAR(slack[1], 2, 1e-7);
  double pi[2];
  EXPECT_EQ(p.getPi(pi, 0, 1), err::NotForMip);
  int cs[2];
  EXPECT_EQ(p.getBase(cs, nullptr), err::NotForMip);

  // A binary first column: a in {0, 1} gives -13 at (1, 2).
  ASSERT_EQ(p.copyColumnTypes("BI"), 0);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_EQ(p.status(), status::MipOptimal);
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, -13, 1e-7);
  char types[2];
  ASSERT_EQ(p.getColumnTypes(types, 0, 1), 0);
  EXPECT_EQ(std::string(types, 2), "BI");

  // Back to an LP: the relaxation.
  ASSERT_EQ(p.copyColumnTypes(nullptr), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_NEAR(obj, -21, 1e-7);

  // 2a = 3 has an LP solution but no integer one.
  Lp lp;
  int a = lp.col(1);
  lp.row('E', 3, {{a, 2}});
  LpProblem q(env, "mipinf");
  ASSERT_EQ(lp.load(q), 0);
  ASSERT_EQ(q.copyColumnTypes("I"), 0);
  ASSERT_EQ(q.optimize(Method::Mip), 0);
  EXPECT_EQ(q.status(), status::MipInfeasible);
  EXPECT_EQ(q.getObjVal(&obj), err::NoSolution);
}

// A search cut short by the clock: the point it keeps, if any, comes with its own objective, and an
// optimum it claims is the true one. The time limit must not reach the simplex runs inside the search
// as well: a node's run stopped by the clock misleads the search (a kept point reported at the
// objective 1e50, a node taken for infeasible). Whether the clock stops the search, and where,
// depends on the machine's speed, so the solve is repeated.
TEST_F(Fixture, MipStoppedByTheClockReportsWhatItKept) {
  // max sum v_i x_i with sum w_i x_i <= 50, x_i in {0, 1, 2}: a relaxation that solves within a few
  // iterations, and a search that must branch.
  const double v[] = {12, 11, 9, 8, 7, 7, 6, 5, 4, 3};
  const double w[] = {10, 9, 8, 7, 7, 6, 6, 5, 4, 3};
  Lp lp;
  std::vector<std::pair<int, double>> knapsack;
  for (int i = 0; i < 10; ++i) knapsack.push_back({lp.col(-v[i], 0, 2), w[i]});
  lp.row('L', 50, knapsack);
  const std::string types(10, 'I');
  double optimum = 0;
  {
    LpProblem q(env, "knapsack");
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.copyColumnTypes(types.c_str()), 0);
    ASSERT_EQ(q.optimize(Method::Mip), 0);
    ASSERT_EQ(q.status(), status::MipOptimal);
    ASSERT_EQ(q.getObjVal(&optimum), 0);
  }
  ASSERT_EQ(env.setDblParam(param::TimeLimit, 1e-6), 0);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    LpProblem q(env, "knapsack, clock");
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.copyColumnTypes(types.c_str()), 0);
    ASSERT_EQ(q.optimize(Method::Mip), 0);
    const int stat = q.status();
    ASSERT_TRUE(stat == status::MipOptimal || stat == status::MipOptimalTolerance ||
                stat == status::MipTimeLimitFeasible || stat == status::MipTimeLimitInfeasible)
        << stat;
    if (stat == status::MipTimeLimitInfeasible) continue;
    double obj = 0, x[10];
    ASSERT_EQ(q.getObjVal(&obj), 0);
    ASSERT_EQ(q.getX(x, 0, 9), 0);
    double cx = 0, weight = 0;
    for (int i = 0; i < 10; ++i) cx -= v[i] * x[i], weight += w[i] * x[i];
    EXPECT_NEAR(obj, cx, 1e-6);
    EXPECT_LE(weight, 50 + 1e-6);
    if (stat == status::MipOptimal) {
      EXPECT_NEAR(obj, optimum, 1e-6);
    }
  }
}

TEST_F(Fixture, SemiContinuousColumnIsZeroOrInItsRange) {
  struct Case { double cx, cy; char sense; double rhs; double x; double obj; };
  // min cx*x + cy*y with x in {0} or [2, 5]:
  //  x + y >= 1, y costs 10: x takes 2 (the relaxation would take 1);
  //  x <= 1.5 as a row, x pays -1: x stays at 0 (the relaxation would take 1.5).
  const Case cases[] = {{1, 10, 'G', 1, 2, 2}, {-1, 0, 'L', 1.5, 0, 0}};
  for (const Case& c : cases) {
    Lp lp;
    int x = lp.col(c.cx, 2, 5), y = lp.col(c.cy);
    if (c.sense == 'G') lp.row('G', c.rhs, {{x, 1}, {y, 1}});
    else lp.row('L', c.rhs, {{x, 1}});
    LpProblem q(env, "semi");
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.copyColumnTypes("SC"), 0);
    ASSERT_EQ(q.optimize(Method::Mip), 0);
    EXPECT_EQ(q.status(), status::MipOptimal);
    double v[2], obj;
    ASSERT_EQ(q.getX(v, 0, 1), 0);
    ASSERT_EQ(q.getObjVal(&obj), 0);
    EXPECT_NEAR(v[0], c.x, 1e-6);
    EXPECT_NEAR(obj, c.obj, 1e-6);
  }
}

TEST_F(Fixture, SemiContinuousWithoutUpperBoundIsRefusedWithALogLine) {
  std::vector<std::string> log;
  env.addMessageDest(Channel::Log, [](void* u, const char* m) {
    static_cast<std::vector<std::string>*>(u)->push_back(m);
  }, &log);
  Lp lp;
  int x = lp.col(1, 2, kInf);
  lp.row('G', 1, {{x, 1}});
  ASSERT_EQ(lp.load(p), 0);
  ASSERT_EQ(p.copyColumnTypes("S"), 0);
  EXPECT_EQ(p.optimize(Method::Mip), err::SemiContinuousRefused);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("x1"), std::string::npos);
  EXPECT_EQ(p.copyColumnTypes("N"), err::UnknownColumnType);
}

// ---- parameters -------------------------------------------------------------------------------

struct ParamCase { int number; bool isInt; double bad; int rc; };

class LpParamTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(LpParamTest, OutOfRangeIsRefusedAndOldValueKept) {
  const ParamCase& c = GetParam();
  LpEnv env;
  if (c.isInt) {
    int before, after;
    ASSERT_EQ(env.getIntParam(c.number, &before), 0);
    EXPECT_EQ(env.setIntParam(c.number, static_cast<int>(c.bad)), c.rc);
    ASSERT_EQ(env.getIntParam(c.number, &after), 0);
    EXPECT_EQ(after, before);
  } else {
    double before, after;
    ASSERT_EQ(env.getDblParam(c.number, &before), 0);
    EXPECT_EQ(env.setDblParam(c.number, c.bad), c.rc);
    ASSERT_EQ(env.getDblParam(c.number, &after), 0);
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LpParamTest,
    ::testing::Values(ParamCase{param::IterationLimit, true, -1, err::ParamTooSmall},
                      ParamCase{param::PerturbationIndicator, true, 2, err::ParamTooBig},
                      ParamCase{param::ScalingIndicator, true, -2, err::ParamTooSmall},
                      ParamCase{param::FeasibilityTolerance, false, 0.5, err::ParamTooBig},
                      ParamCase{param::OptimalityTolerance, false, 1e-12, err::ParamTooSmall},
                      ParamCase{param::MipRelativeGap, false, 1.5, err::ParamTooBig},
                      ParamCase{param::TimeLimit, false, -1, err::ParamTooSmall},
                      ParamCase{param::TimeLimit, false, NAN, err::BadArgument}));

TEST(LpParams, UnknownNumbersAndTypeMismatchAreRefused) {
  LpEnv env;
  int i;
  double d;
  EXPECT_EQ(env.setIntParam(9999, 1), err::BadParamNumber);
  EXPECT_EQ(env.getIntParam(param::TimeLimit, &i), err::BadParamNumber);
  EXPECT_EQ(env.setDblParam(param::IterationLimit, 5), err::BadParamNumber);
  EXPECT_EQ(env.getDblParam(1, &d), err::BadParamNumber);
  EXPECT_EQ(env.paramType(param::MipRelativeGap), ParamType::Double);
  EXPECT_EQ(env.paramType(4242), ParamType::None);
}

TEST(LpParams, ValuesRoundTripAndDefaultsRestore) {
  LpEnv env;
  // Settings without a COIN counterpart are still kept exactly.
  ASSERT_EQ(env.setIntParam(param::NetworkExtraction, 3), 0);
  ASSERT_EQ(env.setIntParam(param::SingularityLimit, 1000), 0);
  ASSERT_EQ(env.setDblParam(param::PerturbationConstant, 2.5e-6), 0);
  ASSERT_EQ(env.setDblParam(param::TreeMemoryLimit, 128.0), 0);
  int i;
  double d;
  ASSERT_EQ(env.getIntParam(param::NetworkExtraction, &i), 0);
  EXPECT_EQ(i, 3);
  ASSERT_EQ(env.getIntParam(param::SingularityLimit, &i), 0);
  EXPECT_EQ(i, 1000);
  ASSERT_EQ(env.getDblParam(param::PerturbationConstant, &d), 0);
  EXPECT_EQ(d, 2.5e-6);
  int def, lo, hi;
  ASSERT_EQ(env.infoIntParam(param::IterationLimit, &def, &lo, &hi), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_GE(hi, 200000000);
  env.setDefaults();
  ASSERT_EQ(env.getIntParam(param::SingularityLimit, &i), 0);
  EXPECT_EQ(i, 10);
  // Every registered parameter's default lies in its own range.
  for (const ParamInfo& p : LpEnv::paramTable()) {
    EXPECT_LE(p.minValue, p.defaultValue) << p.number;
    EXPECT_LE(p.defaultValue, p.maxValue) << p.number;
  }
}

// ---- progress callback and messages -------------------------------------------------------------

namespace {
struct Probe {
  int calls = 0;
  int stopAt = 0;  // stop on this call (0: never)
  int lastWhere = -1;
  int feasibleQuery = -1;
  int badQuery = 0;
};

int probeCallback(const ProgressQuery& q, int where, void* user) {
  auto* p = static_cast<Probe*>(user);
  ++p->calls;
  p->lastWhere = where;
  int f = -1;
  if (q.queryInt(where == where::Mip ? info::PrimalFeasible : info::DualFeasible, &f) == 0)
    p->feasibleQuery = f;
  double d;
  p->badQuery = q.queryDouble(9876, &d);
  return p->stopAt != 0 && p->calls >= p->stopAt;
}
}  // namespace

TEST_F(Fixture, CallbackSeesTheRunAndCanStopIt) {
  Probe probe;
  env.setProgressCallback(probeCallback, &probe);
  ASSERT_EQ(problemTransport(12).load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(p.status(), status::Optimal);
  EXPECT_GT(probe.calls, 0);
  EXPECT_EQ(probe.lastWhere, where::Dual);
  EXPECT_EQ(probe.badQuery, err::BadArgument);
  EXPECT_FALSE(p.stoppedByCallback());
  const double optimum = [&] { double v; p.getObjVal(&v); return v; }();

  Probe stopper;
  stopper.stopAt = 2;  // the first primal iteration, after the presolve report
  env.setProgressCallback(probeCallback, &stopper);
  LpProblem q(env, "stop");
  ASSERT_EQ(problemTransport(12).load(q), 0);
  ASSERT_EQ(q.optimize(Method::Primal), 0);
  EXPECT_EQ(stopper.calls, 2);
  EXPECT_EQ(stopper.lastWhere, where::Primal);
  EXPECT_TRUE(q.stoppedByCallback());
  EXPECT_EQ(q.status(), status::None);
  // The point where the run stopped can still be read.
  std::vector<double> x(q.numCols());
  EXPECT_EQ(q.getX(x.data(), 0, q.numCols() - 1), 0);

  // Without the callback the same problem solves to the same optimum.
  env.setProgressCallback(nullptr, nullptr);
  ASSERT_EQ(q.optimize(Method::Primal), 0);
  EXPECT_EQ(q.status(), status::Optimal);
  double v;
  ASSERT_EQ(q.getObjVal(&v), 0);
  EXPECT_NEAR(v, optimum, 1e-6);
}

TEST_F(Fixture, CallbackStopsABranchAndBound) {
  // A knapsack-like MIP that needs a search.
  Lp lp;
  std::vector<std::pair<int, double>> cap;
  for (int j = 0; j < 25; ++j) {
    int c = lp.col(-(10 + (j * 37) % 23), 0, 1);
    cap.push_back({c, 7.0 + (j * 11) % 13});
  }
  lp.row('L', 60.5, cap);
  ASSERT_EQ(lp.load(p), 0);
  ASSERT_EQ(p.copyColumnTypes(std::string(25, 'I').c_str()), 0);
  Probe stopper;
  stopper.stopAt = 1;
  env.setProgressCallback(probeCallback, &stopper);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_GE(stopper.calls, 1);
  EXPECT_EQ(stopper.lastWhere, where::Mip);
  EXPECT_TRUE(p.stoppedByCallback());
  EXPECT_TRUE(p.status() == status::MipAbortFeasible || p.status() == status::MipAbortInfeasible)
      << p.status();
}

namespace {
struct PresolveWatch {
  std::vector<int> wheres;
  int rows = -1, cols = -1, aggregated = -1, badDouble = 0;
  bool stop = false;
  static int callback(const ProgressQuery& q, int where, void* user) {
    auto* w = static_cast<PresolveWatch*>(user);
    w->wheres.push_back(where);
    if (where != where::Presolve) return 0;
    q.queryInt(info::PresolveRowsRemoved, &w->rows);
    q.queryInt(info::PresolveColsRemoved, &w->cols);
    q.queryInt(info::PresolveAggregated, &w->aggregated);
    double d;
    w->badDouble = q.queryDouble(info::PrimalObjective, &d);
    return w->stop ? 1 : 0;
  }
};

// A transportation problem with two columns fixed by their bounds and three rows of one entry:
// presolve takes out at least those.
Lp problemPresolvable() {
  Lp lp = problemTransport(6);
  const int f1 = lp.col(3, 1, 1), f2 = lp.col(4, 2, 2);
  lp.row('L', 30, {{0, 1}, {f1, 1}});
  lp.row('G', 1, {{7, 1}, {f2, 1}});
  for (int j : {1, 8, 15}) lp.row('L', 8, {{j, 1}});
  return lp;
}
}  // namespace

// The first simplex run after a load reports once, before its first iteration, what presolve
// removed; later runs and runs without presolve report nothing of it; a stop asked for at the
// report ends the run before it starts.
TEST_F(Fixture, PresolveReportsWhatItRemovedBeforeTheFirstIteration) {
  const Lp lp = problemPresolvable();
  const int n = static_cast<int>(lp.obj.size()), m = static_cast<int>(lp.rows.size());
  for (const Method method : {Method::Dual, Method::Primal}) {
    SCOPED_TRACE(method == Method::Dual ? "dual" : "primal");
    PresolveWatch w;
    env.setProgressCallback(&PresolveWatch::callback, &w);
    LpProblem q(env, "presolve");
    ASSERT_EQ(lp.load(q), 0);
    ASSERT_EQ(q.optimize(method), 0);
    EXPECT_EQ(q.status(), status::Optimal);
    ASSERT_GE(w.wheres.size(), 2u);
    EXPECT_EQ(w.wheres.front(), where::Presolve);
    EXPECT_EQ(std::count(w.wheres.begin(), w.wheres.end(), where::Presolve), 1);
    EXPECT_GE(w.rows, 3);
    EXPECT_LE(w.rows, m);
    EXPECT_GE(w.cols, 2);
    EXPECT_LE(w.cols, n);
    EXPECT_EQ(w.aggregated, 0);
    EXPECT_EQ(w.badDouble, err::BadArgument);
    // A re-solve starts from the basis it finds: no presolve.
    w.wheres.clear();
    const int j = 0;
    const char upper = 'U';
    const double four = 4;
    ASSERT_EQ(q.changeBounds(1, &j, &upper, &four), 0);
    ASSERT_EQ(q.optimize(method), 0);
    EXPECT_EQ(std::count(w.wheres.begin(), w.wheres.end(), where::Presolve), 0);
  }

  PresolveWatch off;
  env.setProgressCallback(&PresolveWatch::callback, &off);
  ASSERT_EQ(env.setIntParam(param::PresolveIndicator, 0), 0);
  LpProblem r(env, "no presolve");
  ASSERT_EQ(lp.load(r), 0);
  ASSERT_EQ(r.optimize(Method::Dual), 0);
  EXPECT_EQ(r.status(), status::Optimal);
  EXPECT_EQ(std::count(off.wheres.begin(), off.wheres.end(), where::Presolve), 0);
  ASSERT_EQ(env.setIntParam(param::PresolveIndicator, 1), 0);

  PresolveWatch stopper;
  stopper.stop = true;
  env.setProgressCallback(&PresolveWatch::callback, &stopper);
  LpProblem s(env, "stopped");
  ASSERT_EQ(lp.load(s), 0);
  ASSERT_EQ(s.optimize(Method::Dual), 0);
  EXPECT_EQ(stopper.wheres, std::vector<int>{where::Presolve});
  EXPECT_TRUE(s.stoppedByCallback());
  EXPECT_EQ(s.status(), status::None);
  std::vector<double> x(s.numCols());
  EXPECT_EQ(s.getX(x.data(), 0, s.numCols() - 1), 0);
  env.setProgressCallback(nullptr, nullptr);
  ASSERT_EQ(s.optimize(Method::Dual), 0);
  EXPECT_EQ(s.status(), status::Optimal);
}

TEST_F(Fixture, MessagesReachTheirChannels) {
  std::vector<std::string> results, warnings;
  auto collect = [](void* u, const char* m) {
    static_cast<std::vector<std::string>*>(u)->push_back(m);
  };
  env.addMessageDest(Channel::Results, collect, &results);
  env.addMessageDest(Channel::Warning, collect, &warnings);
  ASSERT_EQ(problemA().load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back().back(), '\n');
  env.message(Channel::Warning, "Slack removed by singularity.");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Slack removed by singularity.");
  env.removeMessageDest(Channel::Warning, collect, &warnings);
  env.message(Channel::Warning, "again");
  EXPECT_EQ(warnings.size(), 1u);
  // The simplex display level 0 silences the optimizer.
  results.clear();
  ASSERT_EQ(env.setIntParam(param::SimplexDisplay, 0), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_TRUE(results.empty());
}

// ---- ranging ----------------------------------------------------------------------------------

TEST_F(Fixture, ObjectiveAndRhsRanging) {
  ASSERT_EQ(problemA().load(p), 0);
  double lo[5], up[5];
  EXPECT_EQ(p.objRanging(lo, up, 0, 3), err::NoSolution);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.objRanging(lo, up, 0, 3), 0);
  const double eol[] = {-kInf, 1, -1, 3}, eou[] = {4, 5, kInf, kInf};
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(lo[j], eol[j], 1e-9) << j;  // exact ends: no tolerance widens them
    EXPECT_NEAR(up[j], eou[j], 1e-9) << j;
  }
  ASSERT_EQ(p.rhsRanging(lo, up, 0, 4), 0);
  const double erl[] = {3, 0, 3, 1, -kInf}, eru[] = {13, 4, kInf, kInf, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(lo[i], erl[i], 1e-5) << i;
    EXPECT_NEAR(up[i], eru[i], 1e-5) << i;
  }
}

// Ranging only reads the solution: the values, duals, reduced costs, slacks and objective read after
// it are those the solve gave, in a minimisation and a maximisation whose rows CLP scales.
TEST_F(Fixture, RangingLeavesTheSolutionOfTheSolve) {
  struct Case {
    const char* name;
    Lp lp;
    std::vector<double> pi, dj;
  };
  std::vector<Case> cases;
  {
    // min -4a - b - 3c + d - 4e + 3f: optimum -12 at (2, 0, 1, 6, 4, 3) with c2 and c3 binding.
    Lp lp;
    int a = lp.col(-4, -1, 2), b = lp.col(-1, 0, 0), c = lp.col(-3, 0, 1), d = lp.col(1), e = lp.col(-4, -kInf, kInf),
        f = lp.col(3, -1, 3);
    lp.row('G', 4, {{a, 4}, {d, 1}});
    lp.row('G', 12, {{a, -1}, {b, 2}, {d, 4}, {e, -1}, {f, -2}});
    lp.row('G', 3, {{b, 2}, {c, 3}, {d, -1}, {f, 2}});
    lp.row('L', 8, {{b, -1}, {d, -2}, {e, 1}, {f, 1}});
    cases.push_back({"minimisation", lp, {0, 4, 15, 0}, {0, -39, -48, 0, 0, -19}});
  }
  {
    // max 5a - 3b + 5c - 5d - e with c fixed at 3: b = 7/4 by the equality row, which is worth
    // -3/4 per unit of its right-hand side.
    Lp lp;
    int a = lp.col(5, -2, 2), b = lp.col(-3), c = lp.col(5, 3, 3), d = lp.col(-5);
    lp.col(-1, 0, 4);
    lp.row('L', 8, {{a, -3}, {b, -2}, {c, -2}});
    lp.row('E', 7, {{b, 4}, {d, -3}});
    lp.objSense = -1;
    cases.push_back({"maximisation", lp, {0, -0.75}, {5, 0, 5, -7.25, -1}});
  }
  for (const Case& k : cases) {
    LpProblem q(env, k.name);
    ASSERT_EQ(k.lp.load(q), 0) << k.name;
    ASSERT_EQ(q.optimize(Method::Dual), 0) << k.name;
    ASSERT_EQ(q.status(), status::Optimal) << k.name;
    const int n = q.numCols(), m = q.numRows();
    struct Read {
      std::vector<double> x, dj, pi, slack;
      double obj = 0;
    };
    auto read = [&]() {
      Read r{std::vector<double>(n), std::vector<double>(n), std::vector<double>(m), std::vector<double>(m)};
      EXPECT_EQ(q.solution(nullptr, &r.obj, r.x.data(), r.pi.data(), r.slack.data(), r.dj.data()), 0);
      return r;
    };
    const Read before = read();
    for (int i = 0; i < m; ++i) EXPECT_NEAR(before.pi[i], k.pi[i], 1e-9) << k.name << " row " << i;
    std::vector<double> lo(n + m), up(n + m);
    ASSERT_EQ(q.objRanging(lo.data(), up.data(), 0, n - 1), 0) << k.name;
    const Read between = read();
    ASSERT_EQ(q.rhsRanging(lo.data(), up.data(), 0, m - 1), 0) << k.name;
    for (const Read& after : {between, read()}) {
      for (int i = 0; i < m; ++i) {
        EXPECT_NEAR(after.pi[i], k.pi[i], 1e-9) << k.name << " row " << i;
        EXPECT_DOUBLE_EQ(after.slack[i], before.slack[i]) << k.name << " row " << i;
      }
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(after.dj[j], k.dj[j], 1e-9) << k.name << " column " << j;
        EXPECT_DOUBLE_EQ(after.x[j], before.x[j]) << k.name << " column " << j;
      }
      EXPECT_DOUBLE_EQ(after.obj, before.obj) << k.name;
    }
  }
}

// ---- infeasibility set --------------------------------------------------------------------------

TEST_F(Fixture, InfeasibilitySetNamesTheConflictingRows) {
  ASSERT_EQ(problemInfeasible().load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  std::vector<int> rows, cols;
  ASSERT_EQ(p.findInfeasibleSubset(&rows, &cols), 0);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(cols.empty());

  // A conflict held by column bounds: x >= 5 as a row against x <= 3 as a bound.
  Lp lp;
  int x = lp.col(1, 0, 3), y = lp.col(1, 0, 4);
  lp.row('L', 100, {{y, 1}});
  lp.row('G', 5, {{x, 1}});
  LpProblem q(env, "bounds");
  ASSERT_EQ(lp.load(q), 0);
  ASSERT_EQ(q.findInfeasibleSubset(&rows, &cols), 0);
  EXPECT_EQ(rows, (std::vector<int>{1}));
  EXPECT_EQ(cols, (std::vector<int>{0}));

  LpProblem f(env, "feasible");
  ASSERT_EQ(problemA().load(f), 0);
  EXPECT_EQ(f.findInfeasibleSubset(&rows, &cols), err::NotInfeasible);
  EXPECT_TRUE(rows.empty());
}

// The set is the one a plain filter finds that relaxes one row, then one bounded column, at a time
// (each solved afresh here by the primal simplex without objective), on random infeasible problems
// with free columns and several conflicts, with and without an objective.
TEST_F(Fixture, InfeasibilitySetIsTheOneOfTheEntryByEntryFilter) {
  // Without presolve: CoinUtils' presolve leaks on some of these problems.
  ASSERT_EQ(env.setIntParam(param::PresolveIndicator, 0), 0);
  struct Case {
    unsigned seed;
    bool objective;
    const char* senses;
    int problems;
  };
  for (const Case& c : {Case{23, false, "LGE", 100}, Case{1, true, "LGEE", 150}}) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int senses = static_cast<int>(std::strlen(c.senses));
    int compared = 0;
    for (int round = 0; round < 10 * c.problems && compared < c.problems; ++round) {
      Lp lp;
      const int n = pick(3, 10), m = pick(5, 20);
      for (int j = 0; j < n; ++j) {
        const int kind = pick(0, 2);
        const double cost = c.objective ? pick(-2, 3) : 0;
        lp.col(cost, kind == 0 ? -kInf : pick(-3, 0), kind == 1 ? kInf : pick(1, 6));
      }
      for (int i = 0; i < m; ++i) {
        std::vector<std::pair<int, double>> coefs;
        for (int j = 0; j < n; ++j)
          if (pick(0, 2) == 0) coefs.push_back({j, static_cast<double>(pick(1, 3) * (pick(0, 1) ? 1 : -1))});
        if (coefs.empty()) coefs.push_back({pick(0, n - 1), 1.0});
        lp.row(c.senses[pick(0, senses - 1)], pick(-12, 12), coefs);
      }
      // Feasibility of the problem with some rows and column bounds taken away.
      auto feasible = [&](const std::vector<bool>& rowOff, const std::vector<bool>& colOff) {
        Lp sub;
        for (int j = 0; j < n; ++j) sub.col(0, colOff[j] ? -kInf : lp.lb[j], colOff[j] ? kInf : lp.ub[j]);
        for (int i = 0; i < m; ++i)
          if (!rowOff[i]) sub.rows.push_back(lp.rows[i]);
        if (sub.rows.empty()) sub.row('L', 1, {{0, 0.0}});
        LpProblem q(env, "sub");
        EXPECT_EQ(sub.load(q), 0);
        q.optimize(Method::Primal);
        return q.primalOutcome() == status::Optimal;
      };
      std::vector<bool> rowOff(m, false), colOff(n, false);
      if (feasible(rowOff, colOff)) continue;
      std::vector<int> wantRows, wantCols;
      for (int i = 0; i < m; ++i) {
        rowOff[i] = true;
        if (feasible(rowOff, colOff)) rowOff[i] = false, wantRows.push_back(i);
      }
      for (int j = 0; j < n; ++j) {
        if (lp.lb[j] <= -1e30 && lp.ub[j] >= 1e30) continue;
        colOff[j] = true;
        if (feasible(rowOff, colOff)) colOff[j] = false, wantCols.push_back(j);
      }
      LpProblem q(env, "whole");
      ASSERT_EQ(lp.load(q), 0);
      std::vector<int> rows, cols;
      ASSERT_EQ(q.findInfeasibleSubset(&rows, &cols), 0) << round;
      EXPECT_EQ(rows, wantRows) << round;
      EXPECT_EQ(cols, wantCols) << round;
      ++compared;
    }
    EXPECT_EQ(compared, c.problems);
  }
}

// A problem on which CLP's dual, warm from the filter's earlier runs, claims that relaxing the single
// row 13 leaves it infeasible: believed, the set returned was row 14 alone, which is feasible.
TEST_F(Fixture, InfeasibilitySetDoesNotBelieveAWrongClaimOfTheDual) {
  ASSERT_EQ(env.setIntParam(param::PresolveIndicator, 0), 0);
  Lp lp;
  for (const auto& [lo, up] : std::vector<std::pair<double, double>>{
           {-kInf, 2}, {0, 4}, {-kInf, 5}, {-kInf, 2}, {-1, kInf}, {-1, kInf}, {-kInf, 1}, {-kInf, 1}})
    lp.col(0, lo, up);
  lp.row('G', -9, {{0, -1}, {1, -2}, {7, -3}});
  lp.row('E', -4, {{3, 1}, {5, -2}});
  lp.row('E', -4, {{7, 2}});
  lp.row('G', -10, {{6, 1}});
  lp.row('E', 0, {{2, -3}, {6, 1}});
  lp.row('E', 5, {{1, -2}, {5, 3}, {6, -1}, {7, 1}});
  lp.row('E', -5, {{0, -3}, {5, -1}});
  lp.row('G', 6, {{2, 3}, {5, 3}, {6, -2}});
  lp.row('E', -6, {{3, 3}});
  lp.row('L', -8, {{0, -1}, {3, -3}, {7, -2}});
  lp.row('E', 4, {{0, 1}, {1, 3}, {3, -3}});
  lp.row('E', -1, {{2, -2}, {3, -3}, {5, 3}});
  lp.row('L', -2, {{2, 1}, {6, -2}});
  lp.row('E', -4, {{3, -3}, {4, -1}, {7, -3}});
  lp.row('G', 6, {{3, -3}, {4, -1}});
  LpProblem p(env, "claim");
  ASSERT_EQ(lp.load(p), 0);
  std::vector<int> rows, cols;
  ASSERT_EQ(p.findInfeasibleSubset(&rows, &cols), 0);
  // x7 <= 1 and 3 x3 + x4 + 3 x7 = 4 with -3 x3 - x4 >= 6.
  EXPECT_EQ(rows, (std::vector<int>{13, 14}));
  EXPECT_EQ(cols, (std::vector<int>{7}));
}

TEST_F(Fixture, InfeasibilitySetGivesUpAtTheTimeLimit) {
  ASSERT_EQ(problemInfeasible().load(p), 0);
  ASSERT_EQ(env.setDblParam(param::TimeLimit, 0.0), 0);
  std::vector<int> rows{7}, cols{7};
  EXPECT_EQ(p.findInfeasibleSubset(&rows, &cols), err::TimeLimitReached);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(cols.empty());
}

// ---- problem files --------------------------------------------------------------------------------

namespace {

// Runs a program with an argument list (no shell) and returns its exit code.
int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (FILE* devnull = std::fopen("/dev/null", "w")) dup2(fileno(devnull), STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The objective glpsol reports in its solution file ("Objective:  obj = 11 (MINimum)").
bool glpsolObjective(const std::filesystem::path& mps, double* obj) {
  const auto out = mps.string() + ".sol";
  if (runProgram({"glpsol", "--freemps", mps.string(), "-o", out}) != 0) return false;
  const std::string text = readFile(out);
  const auto at = text.find("Objective:");
  if (at == std::string::npos) return false;
  const auto eq = text.find('=', at);
  if (eq == std::string::npos) return false;
  *obj = std::strtod(text.c_str() + eq + 1, nullptr);
  return true;
}

// glpsol's reading of an LP problem file ("--freemps" or "--lp"): the optimum and each column's
// bounds by name (+/-kInf for none), from the tables of its solution report.
bool glpsolRead(const std::filesystem::path& file, bool lp, double* obj,
                std::map<std::string, std::pair<double, double>>* columns) {
  const auto out = file.string() + ".sol";
  if (runProgram({"glpsol", lp ? "--lp" : "--freemps", file.string(), "-o", out}) != 0) return false;
  const std::string text = readFile(out);
  if (text.find("Status:     OPTIMAL") == std::string::npos) return false;
  const auto at = text.find("Objective:");
  const auto eq = at == std::string::npos ? at : text.find('=', at);
  if (eq == std::string::npos) return false;
  *obj = std::strtod(text.c_str() + eq + 1, nullptr);
  std::istringstream in(text.substr(text.find("Column name")));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  // The dashes give the fields' places: number, name, status, activity, lower, upper, marginal.
  std::vector<std::pair<size_t, size_t>> fields;
  for (size_t k = line.find('-'); k != std::string::npos; k = line.find('-', k)) {
    const size_t e = std::min(line.find(' ', k), line.size());
    fields.push_back({k, e - k});
    k = e;
  }
  if (fields.size() < 6) return false;
  auto field = [&](const std::string& l, int f) {
    std::string v = fields[f].first < l.size() ? l.substr(fields[f].first, fields[f].second) : "";
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
  };
  while (std::getline(in, line) && !line.empty()) {
    const std::string lower = field(line, 4), upper = field(line, 5);
    const double lo = lower.empty() ? -kInf : std::strtod(lower.c_str(), nullptr);
    const double up = upper.empty() ? kInf : upper == "=" ? lo : std::strtod(upper.c_str(), nullptr);
    (*columns)[field(line, 1)] = {lo, up};
  }
  return true;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/tavlpXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST_F(Fixture, MpsFileSolvesToTheSameOptimumInGlpsol) {
  TempDir dir;
  struct Case { const char* file; Lp (*make)(); const char* ctype; double optimum; };
  const Case cases[] = {{"a.mps", problemA, nullptr, 11}, {"mip.mps", problemMip, "II", -20}};
  for (const Case& c : cases) {
    LpProblem q(env, "glp");
    ASSERT_EQ(c.make().load(q), 0);
    if (c.ctype) {
      ASSERT_EQ(q.copyColumnTypes(c.ctype), 0);
    }
    const auto file = dir.path / c.file;
    ASSERT_EQ(q.writeProblem(file.string()), 0);
    double ours = 0, theirs = 0;
    ASSERT_EQ(q.optimize(c.ctype ? Method::Mip : Method::Dual), 0);
    ASSERT_EQ(q.getObjVal(&ours), 0);
    ASSERT_TRUE(glpsolObjective(file, &theirs)) << readFile(file);
    EXPECT_NEAR(ours, c.optimum, 1e-7);
    EXPECT_NEAR(theirs, c.optimum, 1e-7) << c.file;
  }
}

// Columns in no row at cost 0 with every kind of bounds, and a column with only an upper bound
// that the optimum presses against: min 2 x1 - 3 x2 with x1 - x2 >= -1, x2 <= 3 is -5 at (2, 3).
// Both files read back with every column and its bounds: the MPS file used to leave the bare
// columns out altogether and the LP file those with the default bounds, and the LP file made x2
// free, so that glpsol found no optimum.
TEST_F(Fixture, ProblemFilesKeepEveryColumnAndItsBounds) {
  TempDir dir;
  Lp lp;
  const int x1 = lp.col(2), x2 = lp.col(-3, -kInf, 3);
  lp.col(0);
  lp.col(0, 0, 0);
  lp.col(0, 1, 5);
  lp.col(0, -kInf, kInf);
  lp.col(0, -kInf, 3);
  lp.col(0, 2.5, kInf);
  lp.col(0, -4, -4);
  lp.row('G', -1, {{x1, 1}, {x2, -1}});
  ASSERT_EQ(lp.load(p), 0);
  for (const char* name : {"bare.mps", "bare.lp"}) {
    const auto file = dir.path / name;
    ASSERT_EQ(p.writeProblem(file.string()), 0);
    double obj = 0;
    std::map<std::string, std::pair<double, double>> columns;
    const bool isLp = file.extension() == ".lp";
    ASSERT_TRUE(glpsolRead(file, isLp, &obj, &columns)) << readFile(file);
    EXPECT_NEAR(obj, -5, 1e-7) << name;
    ASSERT_EQ(columns.size(), lp.obj.size()) << readFile(file);
    for (size_t j = 0; j < lp.obj.size(); ++j) {
      const std::string column = "x" + std::to_string(j + 1);
      ASSERT_TRUE(columns.count(column)) << name << " " << column;
      EXPECT_EQ(columns[column].first, lp.lb[j]) << name << " " << column;
      EXPECT_EQ(columns[column].second, lp.ub[j]) << name << " " << column;
    }
  }
  // Without any cost the LP file still has a term in its objective: glpsol refused the empty one.
  {
    Lp costless = lp;
    std::fill(costless.obj.begin(), costless.obj.end(), 0.0);
    LpProblem q(env, "nocost");
    ASSERT_EQ(costless.load(q), 0);
    const auto file = dir.path / "nocost.lp";
    ASSERT_EQ(q.writeProblem(file.string()), 0);
    double obj = -1;
    std::map<std::string, std::pair<double, double>> columns;
    ASSERT_TRUE(glpsolRead(file, true, &obj, &columns)) << readFile(file);
    EXPECT_EQ(obj, 0.0);
    EXPECT_EQ(columns.size(), costless.obj.size()) << readFile(file);
  }
  // A MIP with a bare integer and a bare binary column (x3 and x6): both files keep them as such.
  ASSERT_EQ(p.copyColumnTypes("CCICCBCCC"), 0);
  for (const char* name : {"bare_mip.mps", "bare_mip.lp"}) {
    const auto file = dir.path / name;
    ASSERT_EQ(p.writeProblem(file.string()), 0);
    const std::string out = file.string() + ".sol";
    ASSERT_EQ(runProgram({"glpsol", file.extension() == ".lp" ? "--lp" : "--freemps", file.string(), "-o", out}), 0);
    const std::string text = readFile(out);
    EXPECT_NE(text.find("Columns:    9 (2 integer, 1 binary)"), std::string::npos) << text;
    EXPECT_NE(text.find("Status:     INTEGER OPTIMAL"), std::string::npos) << text;
    EXPECT_NE(text.find("= -5 (MINimum)"), std::string::npos) << text;
  }
}

TEST_F(Fixture, LpFileNamesColumnsAndRowsLikeTheLog) {
  TempDir dir;
  ASSERT_EQ(problemA().load(p), 0);
  const auto file = dir.path / "a.lp";
  ASSERT_EQ(p.writeProblem(file.string()), 0);
  const std::string text = readFile(file);
  EXPECT_NE(text.find("c5:"), std::string::npos) << text;
  EXPECT_NE(text.find("x4"), std::string::npos) << text;
  EXPECT_EQ(p.writeProblem((dir.path / "missing" / "a.mps").string()), err::FileWrite);
  EXPECT_EQ(p.writeProblem(file.string(), "SAV"), err::BadArgument);
}

TEST_F(Fixture, PlaceholderAndMaximisation) {
  // The one-column placeholder: min x with x <= 10.
  Lp ph;
  int x = ph.col(1);
  ph.row('L', 10, {{x, 1}});
  ASSERT_EQ(ph.load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(p.status(), status::Optimal);
  double obj = -1;
  ASSERT_EQ(p.getObjVal(&obj), 0);
  EXPECT_EQ(obj, 0.0);

  // max 5a + 4b over the relaxation of problemMip: 21 at (3, 1.5), duals 0.75 and 0.5.
  Lp mx = problemMip();
  mx.obj = {5, 4};
  mx.objSense = -1;
  LpProblem q(env, "max");
  ASSERT_EQ(mx.load(q), 0);
  EXPECT_EQ(q.objSense(), -1);
  ASSERT_EQ(q.optimize(Method::Primal), 0);
  double pi[2];
  ASSERT_EQ(q.getObjVal(&obj), 0);
  ASSERT_EQ(q.getPi(pi, 0, 1), 0);
  EXPECT_NEAR(obj, 21, 1e-7);
  EXPECT_NEAR(pi[0], 0.75, 1e-7);
  EXPECT_NEAR(pi[1], 0.5, 1e-7);
}

TEST_F(Fixture, DualRunStopsAtTheUpperObjectiveLimit) {
  ASSERT_EQ(problemTransport(12).load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double optimum;
  ASSERT_EQ(p.getObjVal(&optimum), 0);

  LpProblem q(env, "limit");
  ASSERT_EQ(problemTransport(12).load(q), 0);
  ASSERT_EQ(env.setDblParam(param::UpperObjectiveLimit, optimum / 2), 0);
  ASSERT_EQ(q.optimize(Method::Dual), 0);
  EXPECT_EQ(q.status(), status::ObjectiveLimit);
}

namespace {
// The cutoff rule the solve driver applies in its callback: a dual-feasible dual simplex point
// whose objective exceeds the cutoff ends the run.
struct Cutoff { double value; int stops = 0; };
int cutoffCallback(const ProgressQuery& q, int where, void* user) {
  auto* c = static_cast<Cutoff*>(user);
  if (where != where::Dual) return 0;
  int feasible = 0;
  if (q.queryInt(info::DualFeasible, &feasible) != 0) return 1;
  double obj = 0;
  if (feasible && q.queryDouble(info::DualObjective, &obj) == 0 && obj > c->value) {
    ++c->stops;
    return 1;
  }
  return 0;
}
}  // namespace

TEST_F(Fixture, CallbackCanApplyADualObjectiveCutoff) {
  Cutoff cut{1.0};
  env.setProgressCallback(cutoffCallback, &cut);
  ASSERT_EQ(problemTransport(12).load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_EQ(cut.stops, 1);
  EXPECT_TRUE(p.stoppedByCallback());
  EXPECT_EQ(p.status(), status::None);
}

TEST_F(Fixture, RangedRowKeepsActivityBetweenRhsAndRhsPlusRange) {
  // min -x with 2 <= x <= 5 as one ranged row: x = 5, slack = rhs - activity = -3.
  const double obj = -1, rhs = 2, rng = 3, lb = 0, ub = kInf, val = 1;
  const int beg = 0, cnt = 1, ind = 0;
  const char sense = 'R';
  EXPECT_EQ(p.load(1, 1, 1, &obj, &rhs, &sense, &beg, &cnt, &ind, &val, &lb, &ub, nullptr),
            err::BadArgument);  // a ranged row needs its range
  ASSERT_EQ(p.load(1, 1, 1, &obj, &rhs, &sense, &beg, &cnt, &ind, &val, &lb, &ub, &rng), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double x, slack, r;
  ASSERT_EQ(p.getX(&x, 0, 0), 0);
  ASSERT_EQ(p.getSlack(&slack, 0, 0), 0);
  ASSERT_EQ(p.getRange(&r, 0, 0), 0);
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(slack, -3, 1e-9);
  EXPECT_EQ(r, 3);
}

TEST_F(Fixture, QualityMeasuresOfTheSolution) {
  ASSERT_EQ(problemA().load(p), 0);
  double q;
  EXPECT_EQ(p.getQuality(1, &q), err::NoSolution);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  ASSERT_EQ(p.getQuality(1, &q), 0);
  EXPECT_LE(q, 1e-9);
  ASSERT_EQ(p.getQuality(11, &q), 0);
  EXPECT_LE(q, 1e-9);
  ASSERT_EQ(p.getQuality(23, &q), 0);
  EXPECT_NEAR(q, 3, 1e-9);   // x = 3
  ASSERT_EQ(p.getQuality(28, &q), 0);
  EXPECT_NEAR(q, 9, 1e-9);   // slack of c4
  EXPECT_EQ(p.getQuality(52, &q), err::NotAvailable);

  // The last point of an infeasible run violates something.
  LpProblem f(env, "inf");
  ASSERT_EQ(problemInfeasible().load(f), 0);
  ASSERT_EQ(f.optimize(Method::Primal), 0);
  ASSERT_EQ(f.getQuality(1, &q), 0);
  EXPECT_GT(q, 1e-6);
}

TEST_F(Fixture, MipMessagesFollowTheMipDisplayLevel) {
  std::vector<std::string> results;
  env.addMessageDest(Channel::Results, [](void* u, const char* m) {
    static_cast<std::vector<std::string>*>(u)->push_back(m);
  }, &results);
  ASSERT_EQ(problemMip().load(p), 0);
  ASSERT_EQ(p.copyColumnTypes("II"), 0);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_FALSE(results.empty());
  results.clear();
  ASSERT_EQ(env.setIntParam(param::MipDisplay, 0), 0);
  ASSERT_EQ(p.optimize(Method::Mip), 0);
  EXPECT_EQ(p.status(), status::MipOptimal);
  EXPECT_TRUE(results.empty());
  // An LP run afterwards speaks at the simplex display level again.
  ASSERT_EQ(p.copyColumnTypes(nullptr), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  EXPECT_FALSE(results.empty());
}

TEST_F(Fixture, BarrierReportsProgressAndHonoursItsLimits) {
  std::vector<int> wheres;
  env.setProgressCallback([](const ProgressQuery& q, int where, void* u) {
    auto* w = static_cast<std::vector<int>*>(u);
    if (w->empty() || w->back() != where) w->push_back(where);
    double d;
    return where == where::Barrier && q.queryDouble(info::PrimalInfeasibility, &d) != 0 ? 1 : 0;
  }, &wheres);
  ASSERT_EQ(problemTransport(12).load(p), 0);
  // Nothing of the run may reach standard output: console and trimopt output must stay clean.
  testing::internal::CaptureStdout();
  ASSERT_EQ(p.optimize(Method::Barrier), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(p.status(), status::Optimal);
  ASSERT_FALSE(wheres.empty());
  EXPECT_EQ(wheres.front(), where::Barrier);
  EXPECT_EQ(wheres.back(), where::PrimalCrossover);
  double viaBarrier;
  ASSERT_EQ(p.getObjVal(&viaBarrier), 0);

  // A stop request during the barrier ends the run without crossover.
  Probe stopper;
  stopper.stopAt = 2;
  env.setProgressCallback(probeCallback, &stopper);
  LpProblem q(env, "stop");
  ASSERT_EQ(problemTransport(12).load(q), 0);
  ASSERT_EQ(q.optimize(Method::Barrier), 0);
  EXPECT_EQ(stopper.lastWhere, where::Barrier);
  EXPECT_TRUE(q.stoppedByCallback());
  EXPECT_EQ(q.status(), status::None);

  // The barrier iteration limit stops it too.
  env.setProgressCallback(nullptr, nullptr);
  ASSERT_EQ(env.setIntParam(param::BarrierIterationLimit, 1), 0);
  LpProblem r(env, "limit");
  ASSERT_EQ(problemTransport(12).load(r), 0);
  ASSERT_EQ(r.optimize(Method::Barrier), 0);
  EXPECT_EQ(r.status(), status::IterationLimit);

  // Dual simplex agrees with barrier plus crossover.
  ASSERT_EQ(env.setIntParam(param::BarrierIterationLimit, 2100000000), 0);
  ASSERT_EQ(r.optimize(Method::Dual), 0);
  double viaDual;
  ASSERT_EQ(r.getObjVal(&viaDual), 0);
  EXPECT_NEAR(viaBarrier, viaDual, 1e-6);
}

TEST_F(Fixture, ObjectiveRangingOfAMaximisation) {
  // max 5a + 4b, 6a + 4b <= 24, a + 2b <= 6: the vertex (3, 1.5) stays optimal while
  // 0.5 <= ca / cb <= 1.5, so ca in [2, 6] with cb = 4 and cb in [10/3, 10] with ca = 5.
  Lp mx = problemMip();
  mx.obj = {5, 4};
  mx.objSense = -1;
  ASSERT_EQ(mx.load(p), 0);
  ASSERT_EQ(p.optimize(Method::Dual), 0);
  double lo[2], up[2];
  ASSERT_EQ(p.objRanging(lo, up, 0, 1), 0);
  EXPECT_NEAR(lo[0], 2, 1e-9);
  EXPECT_NEAR(up[0], 6, 1e-9);
  EXPECT_NEAR(lo[1], 10.0 / 3, 1e-9);
  EXPECT_NEAR(up[1], 10, 1e-9);
}
