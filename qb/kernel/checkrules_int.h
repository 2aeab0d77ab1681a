// The shared rules of the field change checks, used by the slot 11 bodies: each rule acts only
// when its field is the changed one (except the derived steps, which act when told to).
#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/checks.h"
#include "kernel/currency.h"
#include "kernel/risk.h"

struct Bucket;

namespace checks {

constexpr double Infinite = 1e20;
constexpr double CutValue = 1e7;

// The frame of one check: the changed address and the result byte (1 accepted, 0 corrected).
struct Check {
    const char* changed;
    uint8_t result = 1;
    Check(LoadSave* object, FieldRef* ref);
    bool is(const void* field) const { return changed && changed == static_cast<const char*>(field); }
    void corrected() { result = 0; }
};

// The rate of the owner's currency for a bucket, looked up on first use (the look-up turns zero
// rates of that currency into 1.0, so it runs only when a rule needs the rate).
class LazyRate {
public:
    LazyRate(const Bucket* bucket, const char* code) : bucket_(bucket), code_(code) {}
    double value() { resolve(); return rate_; }
    bool found() { resolve(); return found_; }
private:
    void resolve() {
        if (!done_) rate_ = BucketCurrencyRate(bucket_, code_, &found_);
        done_ = true;
    }
    const Bucket* bucket_;
    const char* code_;
    bool done_ = false;
    bool found_ = false;
    double rate_ = 1.0;
};

// Rule 1: at or above 1e20 becomes 1e7. Rule 2: at or below -1e20 becomes -1e7.
inline void UpperCut(Check& c, double& v) {
    if (c.is(&v) && v >= Infinite) { v = CutValue; c.corrected(); }
}
inline void LowerCut(Check& c, double& v) {
    if (c.is(&v) && v <= -Infinite) { v = -CutValue; c.corrected(); }
}
inline void Cut(Check& c, double& v) { UpperCut(c, v); LowerCut(c, v); }

// Rule 3: a changed minimum above its maximum takes the maximum; a changed maximum below its
// minimum takes the minimum; abs makes the value taken over non-negative.
inline void BoundPair(Check& c, double& min, double& max, bool abs) {
    if (c.is(&min) && max < min) { min = abs ? std::fabs(max) : max; c.corrected(); }
    else if (c.is(&max) && max < min) { max = abs ? std::fabs(min) : min; c.corrected(); }
}

// Cost when Cost is above the Risk Adjusted Cost, else the Risk Adjusted Cost.
inline double Larger(double cost, double riskCost) { return cost > riskCost ? cost : riskCost; }

// Rule 4: a changed penalty not above m becomes m + 1 (|m| + 1 with abs).
inline void PenaltyFloor(Check& c, double& penalty, double cost, double riskCost, bool abs) {
    if (!c.is(&penalty)) return;
    double m = Larger(cost, riskCost);
    if (!(penalty > m)) { penalty = abs ? std::fabs(m) + 1 : m + 1; c.corrected(); }
}
// Rule 5: a changed penalty at or below 0 becomes 1.
inline void PositivePenalty(Check& c, double& penalty) {
    if (c.is(&penalty) && penalty <= 0) { penalty = 1; c.corrected(); }
}

// Rule 6: a typed Risk Adjusted Cost is overruled by a real strategy; under "No Risk" it stays
// and the bucket remembers that it was typed.
inline void TypedRiskCost(Check& c, double& riskCost, double cost, int32_t& flag, const char* strategy) {
    if (!c.is(&riskCost)) return;
    if (IsNoRiskStrategy(strategy)) flag = 1;
    else riskCost = ApplyRiskStrategy(strategy, cost, riskCost, flag);
}
inline void RiskRule(double& riskCost, double cost, int32_t flag, const char* strategy) {
    riskCost = ApplyRiskStrategy(strategy, cost, riskCost, flag);
}

// A penalty below m becomes m + 1 (one equal to m stays).
inline void Raise(double& penalty, double m) {
    if (penalty < m) penalty = m + 1;
}

// Rule 8: the other side of an amount and its amount in currency.
inline bool CurrencyPairChanged(Check& c, const double& amount, const double& inCurrency) {
    return c.is(&amount) || c.is(&inCurrency);
}
inline void CurrencyPair(Check& c, double& amount, double& inCurrency, double rate) {
    if (c.is(&inCurrency)) amount = inCurrency / rate;
    else if (c.is(&amount)) inCurrency = rate * amount;
}

// The four money fields of rule 9.
struct Money {
    double* cost;
    double* costInCurrency;
    double* revenue;
    double* revenueInCurrency;
};
enum class Changed { None, Cost, CostInCurrency, Revenue, RevenueInCurrency };

inline Changed WhichMoney(Check& c, const Money& m) {
    if (c.is(m.costInCurrency)) return Changed::CostInCurrency;
    if (c.is(m.cost)) return Changed::Cost;
    if (c.is(m.revenueInCurrency)) return Changed::RevenueInCurrency;
    if (c.is(m.revenue)) return Changed::Revenue;
    return Changed::None;
}

// Rule 9 without the risk step and the raise: the other three fields follow the changed one.
inline Changed Couple(Check& c, const Money& m, double rate) {
    Changed w = WhichMoney(c, m);
    switch (w) {
    case Changed::CostInCurrency:
        *m.cost = *m.costInCurrency / rate;
        *m.revenue = NegateValue(*m.cost);
        *m.revenueInCurrency = NegateValue(*m.costInCurrency);
        break;
    case Changed::Cost:
        *m.costInCurrency = rate * *m.cost;
        *m.revenue = NegateValue(*m.cost);
        *m.revenueInCurrency = NegateValue(*m.costInCurrency);
        break;
    case Changed::RevenueInCurrency:
        *m.revenue = *m.revenueInCurrency / rate;
        *m.cost = NegateValue(*m.revenue);
        *m.costInCurrency = NegateValue(*m.revenueInCurrency);
        break;
    case Changed::Revenue:
        *m.cost = NegateValue(*m.revenue);
        *m.revenueInCurrency = rate * *m.revenue;
        *m.costInCurrency = NegateValue(*m.revenueInCurrency);
        break;
    case Changed::None: break;
    }
    return w;
}

// Sets the three fields derived from a (cut) Cost.
inline void SetFromCost(const Money& m, double cost, double rate) {
    *m.cost = cost;
    *m.costInCurrency = rate * cost;
    *m.revenue = NegateValue(cost);
    *m.revenueInCurrency = NegateValue(*m.costInCurrency);
}

// The cut of a Cost computed in the coupling: 1e7 at or above 1e20, -1e7 at or below -1e20 (a
// negated revenue beyond the limit arrives as exactly -1e20); 0 when in range.
inline double CouplingCut(double cost) {
    if (cost >= Infinite) return CutValue;
    if (cost <= -Infinite) return -CutValue;
    return 0.0;
}

// Rule 9 exactly: coupling, the risk rule from the new Cost, then each penalty raised above the
// larger of Cost and Risk Adjusted Cost.
inline void CostCoupling(Check& c, const Money& m, double& riskCost, int32_t flag, const char* strategy,
                         LazyRate& rate, double* penalty1, double* penalty2) {
    if (WhichMoney(c, m) == Changed::None) return;
    Couple(c, m, rate.value());
    RiskRule(riskCost, *m.cost, flag, strategy);
    double top = Larger(*m.cost, riskCost);
    if (penalty1) Raise(*penalty1, top);
    if (penalty2) Raise(*penalty2, top);
}

}  // namespace checks
