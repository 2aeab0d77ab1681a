// A small problem written row by row, as the layer's tests and its re-solve fuzz target build
// them; load() hands it to a problem column-wise.
#pragma once

#include "solver/lp/lplayer.h"

#include <utility>
#include <vector>

namespace tav::lp::fixture {

struct RowwiseLp {
  std::vector<double> obj, lb, ub;
  struct Row {
    char sense;
    double rhs;
    std::vector<std::pair<int, double>> coefs;
    double range = 0;  // of an 'R' row: between rhs and rhs + range
  };
  std::vector<Row> rows;
  int objSense = 1;

  int col(double c, double l = 0, double u = kInfinity) {
    obj.push_back(c), lb.push_back(l), ub.push_back(u);
    return static_cast<int>(obj.size()) - 1;
  }
  int row(char s, double r, std::vector<std::pair<int, double>> c) {
    rows.push_back({s, r, std::move(c)});
    return static_cast<int>(rows.size()) - 1;
  }
  int load(LpProblem& p) const {
    const int n = static_cast<int>(obj.size()), m = static_cast<int>(rows.size());
    std::vector<std::vector<std::pair<int, double>>> byCol(n);
    for (int i = 0; i < m; ++i)
      for (const auto& [j, v] : rows[i].coefs) byCol[j].push_back({i, v});
    std::vector<int> beg(n), cnt(n), ind;
    std::vector<double> val, rhs(m), rng(m);
    std::vector<char> sense(m);
    for (int j = 0; j < n; ++j) {
      beg[j] = static_cast<int>(ind.size());
      for (const auto& [i, v] : byCol[j]) ind.push_back(i), val.push_back(v);
      cnt[j] = static_cast<int>(byCol[j].size());
    }
    for (int i = 0; i < m; ++i) rhs[i] = rows[i].rhs, sense[i] = rows[i].sense, rng[i] = rows[i].range;
    return p.load(n, m, objSense, obj.data(), rhs.data(), sense.data(), beg.data(), cnt.data(), ind.data(),
                  val.data(), lb.data(), ub.data(), rng.data());
  }
};

}  // namespace tav::lp::fixture
