// The solver layer's environment: the parameter registry (numbers, types, defaults and ranges),
// the progress callback slot and the message channels.
#include "solver/lp/lplayer_int.h"

#include <algorithm>
#include <cmath>

namespace tav::lp {

namespace {

// LpEnv's default TimeLimit is this value, and the infeasibility filter in lpiis.cpp compares its
// limit with a literal 1e75 to decide whether the run is timed at all, so the two must change
// together.
constexpr double kBig = 1e75;        // "no limit" for double parameters
// Kept below the 32-bit int maximum of 2147483647, so casting a limit or default back to int
// cannot overflow.
constexpr double kIntMax = 2100000000;  // "no limit" for integer parameters

// One row per parameter, in number order. Values outside [min, max] are refused.
const std::vector<ParamInfo> kParams = {
    {param::BasisInterval, ParamType::Int, "basis save interval", 50000, 0, kIntMax},
    {param::CrashIndicator, ParamType::Int, "crash ordering", 1, -1, 1},
    {param::DualPricing, ParamType::Int, "dual pricing", 0, 0, 5},
    {param::MarkowitzTolerance, ParamType::Double, "Markowitz tolerance", 0.01, 0.0001, 0.99999},
    {param::OptimalityTolerance, ParamType::Double, "optimality tolerance", 1e-6, 1e-9, 1e-1},
    {param::PerturbationConstant, ParamType::Double, "perturbation constant", 1e-6, 1e-8, kBig},
    {param::FeasibilityTolerance, ParamType::Double, "feasibility tolerance", 1e-6, 1e-9, 1e-1},
    {param::SimplexDisplay, ParamType::Int, "simplex display", 1, 0, 2},
    {param::IterationLimit, ParamType::Int, "iteration limit", kIntMax, 0, kIntMax},
    {param::NetworkExtraction, ParamType::Int, "network extraction", 2, 1, 3},
    {param::LowerObjectiveLimit, ParamType::Double, "lower objective limit", -kBig, -kBig, kBig},
    {param::UpperObjectiveLimit, ParamType::Double, "upper objective limit", kBig, -kBig, kBig},
    {param::PerturbationIndicator, ParamType::Int, "perturbation indicator", 0, 0, 1},
    {param::PrimalPricing, ParamType::Int, "primal pricing", 0, -1, 4},
    {param::PresolveIndicator, ParamType::Int, "presolve indicator", 1, 0, 1},
    {param::RefactorInterval, ParamType::Int, "refactorization interval", 0, 0, 10000},
    {param::ScalingIndicator, ParamType::Int, "scaling", 0, -1, 1},
    {param::SingularityLimit, ParamType::Int, "singularity limit", 10, 0, kIntMax},
    {param::TimeLimit, ParamType::Double, "time limit", kBig, 0, kBig},
    {param::Threads, ParamType::Int, "threads", 0, 0, kIntMax},
    {param::MemoryEmphasis, ParamType::Int, "memory emphasis", 0, 0, 1},
    {param::MipAbsoluteGap, ParamType::Double, "MIP absolute gap", 1e-6, 0, kBig},
    {param::MipRelativeGap, ParamType::Double, "MIP relative gap", 1e-4, 0, 1},
    {param::IntegralityTolerance, ParamType::Double, "integrality tolerance", 1e-5, 0, 0.5},
    {param::MipDisplay, ParamType::Int, "MIP display", 2, 0, 5},
    {param::MipSolutionLimit, ParamType::Int, "MIP solution limit", kIntMax, 1, kIntMax},
    {param::NodeFileIndicator, ParamType::Int, "node file indicator", 1, 0, 3},
    {param::NodeLimit, ParamType::Int, "node limit", kIntMax, 0, kIntMax},
    {param::TreeMemoryLimit, ParamType::Double, "tree memory limit", kBig, 0, kBig},
    {param::VariableSelection, ParamType::Int, "variable selection", 0, -1, 4},
    {param::MipEmphasis, ParamType::Int, "MIP emphasis", 0, 0, 4},
    {param::MipKappaStats, ParamType::Int, "MIP kappa statistics", 0, -1, 2},
    {param::BarrierDisplay, ParamType::Int, "barrier display", 1, 0, 2},
    {param::BarrierIterationLimit, ParamType::Int, "barrier iteration limit", kIntMax, 0, kIntMax},
};

}  // namespace

// Returns null for an unknown number. A non-null result points into the constant table and stays
// valid for the life of the program.
const ParamInfo* findParam(int number) {
  // The binary search relies on kParams being in ascending number order; a row added out of place
  // could make existing numbers unfindable.
  auto it = std::lower_bound(kParams.begin(), kParams.end(), number,
                             [](const ParamInfo& p, int n) { return p.number < n; });
  // lower_bound gives the first row not below the number, so a gap must be told from a hit: 1005
  // lands on the row of 1007 and yields null, while 4000 runs past the last row and must not be
  // dereferenced.
  return it != kParams.end() && it->number == number ? &*it : nullptr;
}

const std::vector<ParamInfo>& LpEnv::paramTable() { return kParams; }

// Looks up with find, so reading never adds an entry; a number without a stored value reads as 0.
double LpEnv::Impl::dbl(int number) const {
  auto it = values.find(number);
  return it == values.end() ? 0.0 : it->second;
}

// Meant for Int parameters, whose stored doubles are whole numbers within int range. A fractional
// value would be truncated, 1e-6 becoming 0.
int LpEnv::Impl::integer(int number) const { return static_cast<int>(dbl(number)); }

// Calls the destinations one after another in the order they were added, in the caller's thread.
// The character pointer is borrowed from text, so a receiver that keeps the message must copy it.
void LpEnv::Impl::send(Channel ch, const std::string& text) const {
  for (const auto& [fn, user] : dests[static_cast<int>(ch)]) fn(user, text.c_str());
}

// Filling in the defaults here means every table parameter has a value before the first getter or
// solve reads it.
LpEnv::LpEnv() : d_(std::make_unique<Impl>()) { setDefaults(); }
LpEnv::~LpEnv() = default;

// Resets parameter values only; the progress callback and message destinations stay as they are.
void LpEnv::setDefaults() {
  for (const auto& p : kParams) d_->values[p.number] = p.defaultValue;
}

ParamType LpEnv::paramType(int number) const {
  const ParamInfo* p = findParam(number);
  return p ? p->type : ParamType::None;
}

// Shared by both setters. The value is stored only after every check has passed, so a refusal
// leaves the old one in place. Limits are inclusive: for MipDisplay (0 to 5), 5 is stored and 6
// returns ParamTooBig.
static int checkAndSet(LpEnv::Impl& d, int number, ParamType type, double value) {
  const ParamInfo* p = findParam(number);
  if (!p || p->type != type) return err::BadParamNumber;
  // NaN compares false with everything, so without this test it would slip through both range
  // checks below and be stored.
  if (std::isnan(value)) return err::BadArgument;
  if (value < p->minValue) return err::ParamTooSmall;
  if (value > p->maxValue) return err::ParamTooBig;
  d.values[number] = value;
  return err::Ok;
}

// The int widens to double exactly. A Double parameter is refused here rather than converted.
int LpEnv::setIntParam(int number, int value) {
  return checkAndSet(*d_, number, ParamType::Int, value);
}

int LpEnv::setDblParam(int number, double value) {
  return checkAndSet(*d_, number, ParamType::Double, value);
}

// The number and type are checked before the pointer, so an unknown number with a null pointer
// reports BadParamNumber. On an error *value is left untouched.
int LpEnv::getIntParam(int number, int* value) const {
  const ParamInfo* p = findParam(number);
  if (!p || p->type != ParamType::Int) return err::BadParamNumber;
  if (!value) return err::BadArgument;
  *value = d_->integer(number);
  return err::Ok;
}

int LpEnv::getDblParam(int number, double* value) const {
  const ParamInfo* p = findParam(number);
  if (!p || p->type != ParamType::Double) return err::BadParamNumber;
  if (!value) return err::BadArgument;
  *value = d_->dbl(number);
  return err::Ok;
}

// Reports the table's default and limits, not the current value. Each output may be null when the
// caller does not need it.
int LpEnv::infoIntParam(int number, int* def, int* minValue, int* maxValue) const {
  const ParamInfo* p = findParam(number);
  if (!p || p->type != ParamType::Int) return err::BadParamNumber;
  if (def) *def = static_cast<int>(p->defaultValue);
  if (minValue) *minValue = static_cast<int>(p->minValue);
  if (maxValue) *maxValue = static_cast<int>(p->maxValue);
  return err::Ok;
}

int LpEnv::infoDblParam(int number, double* def, double* minValue, double* maxValue) const {
  const ParamInfo* p = findParam(number);
  if (!p || p->type != ParamType::Double) return err::BadParamNumber;
  if (def) *def = p->defaultValue;
  if (minValue) *minValue = p->minValue;
  if (maxValue) *maxValue = p->maxValue;
  return err::Ok;
}

// Replaces the previous pair; there is one callback slot per environment, shared by its problems.
void LpEnv::setProgressCallback(ProgressFn fn, void* user) {
  d_->progress = fn;
  d_->progressUser = user;
}

// Null functions are dropped here because send() calls each entry without testing it. Duplicates
// are kept, so a pair added twice receives each message twice.
void LpEnv::addMessageDest(Channel ch, MessageFn fn, void* user) {
  if (fn) d_->dests[static_cast<int>(ch)].emplace_back(fn, user);
}

// Function and user pointer must both match. Every matching entry goes, including duplicates, the
// others keep their order, and an unknown pair changes nothing.
void LpEnv::removeMessageDest(Channel ch, MessageFn fn, void* user) {
  auto& v = d_->dests[static_cast<int>(ch)];
  v.erase(std::remove(v.begin(), v.end(), std::make_pair(fn, user)), v.end());
}

void LpEnv::message(Channel ch, const std::string& text) { d_->send(ch, text); }

bool isDualTypeMethod(Method m) { return m == Method::Dual || m == Method::NetworkDual; }

}  // namespace tav::lp
