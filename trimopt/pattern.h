// One cutting pattern with its per-period results, the two pattern comparators (the first of
// which is also a generation entry), and the run's random number generator.
#pragma once

#include "trimopt/comparison.h"
#include "trimopt/records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trimopt {

template <class T>
class skipList;

// Widths cut side by side from one deckle, and the pattern's results per period.
struct Pattern {
    std::vector<double> widths;          // descending, as generated
    double waste = 0.0;                  // deckle width less the sum of the widths
    std::vector<double> xValues;         // per period, in period order
    std::vector<double> reducedCosts;    // per period
    std::vector<int> selected;           // per period, 0 or 1

    // From the "Pattern" pool when pooling is on, else from the heap.
    static void *operator new(std::size_t size);
    static void operator delete(void *p);
};

// Fewer widths first, then the widths pairwise and then the waste, each within 1e-8. One object
// per grade and deckle width: the comparator of its own pattern set and the generation entry.
class PatternCompRedCost;
class PatternCompPattern : public Comparison<Pattern> {
public:
    int compare(const Pattern &a, const Pattern &b) const override;

    std::vector<skipList<Pattern> *> periodPatterns;         // one list per period, in period order
    std::vector<PatternCompRedCost *> periodComparators;    // their comparators, same order
    double deckleWidth = 0.0;
    GradeDemand *gradeDemand = nullptr;
    skipList<Pattern> *patterns = nullptr;                   // refuses duplicates; ordered by this
};

// Reduced cost in one period (within 1e-8), then the widths as above; the waste is not compared.
class PatternCompRedCost : public Comparison<Pattern> {
public:
    explicit PatternCompRedCost(int period = 0) : period(period) {}
    int compare(const Pattern &a, const Pattern &b) const override;
    int period;   // 0-based position in the run's period list
};

// Linear congruential draws in [low, high], all in 32-bit unsigned arithmetic.
struct RandomGenerator {
    uint32_t seed = 1;
    uint32_t multiplier = 205;
    uint32_t increment = 29573;
    uint32_t modulus = 139968;
    uint32_t low = 0;
    uint32_t high = 100;

    uint32_t draw()
    {
        seed = (seed * multiplier + increment) % modulus;
        return low + ((high - low + 1u) * seed) / modulus;
    }
};

extern RandomGenerator randomGenerator;

}  // namespace trimopt
