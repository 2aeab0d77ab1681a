// Internal state of the solver layer's environment, shared by the parameter registry, the message
// channels and the COIN-OR driver (which alone includes COIN headers).
#pragma once

#include "solver/lp/lplayer.h"

#include <map>
#include <utility>

namespace tav::lp {

struct LpEnv::Impl {
  std::map<int, double> values;  // current value of every registered parameter (ints exact)
  ProgressFn progress = nullptr;
  void* progressUser = nullptr;
  std::vector<std::pair<MessageFn, void*>> dests[4];

  double dbl(int number) const;
  int integer(int number) const;
  void send(Channel ch, const std::string& text) const;
};

const ParamInfo* findParam(int number);

}  // namespace tav::lp
