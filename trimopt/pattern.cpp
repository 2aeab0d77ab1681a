// Pattern allocation through its pool, the pattern comparators and the run's random generator.
#include "trimopt/pattern.h"

#include "trimopt/memmgr.h"

#include <new>

namespace trimopt {

RandomGenerator randomGenerator;

namespace {

// Created during static initialisation, with the factory, whether or not pooling is used later.
ZelMemMgr *const patternPool = ZelMemMgrFactory::instance().create(sizeof(Pattern), "Pattern", 256);

// The widths pairwise (fewer widths first), each within 1e-8.
int compareWidths(const Pattern &a, const Pattern &b)
{
    if (a.widths.size() != b.widths.size())
        return a.widths.size() < b.widths.size() ? -1 : 1;
    for (size_t i = 0; i < a.widths.size(); ++i) {
        if (int c = compareTolerant(a.widths[i], b.widths[i]))
            return c;
    }
    return 0;
}

}  // namespace

void *Pattern::operator new(std::size_t size)
{
    if (useMemoryPools)
        return patternPool->alloc();
    return ::operator new(size);
}

void Pattern::operator delete(void *p)
{
    if (!p)
        return;
    if (useMemoryPools)
        patternPool->freeMem(p);
    else
        ::operator delete(p);
}

int PatternCompPattern::compare(const Pattern &a, const Pattern &b) const
{
    if (int c = compareWidths(a, b))
        return c;
    return compareTolerant(a.waste, b.waste);
}

int PatternCompRedCost::compare(const Pattern &a, const Pattern &b) const
{
    auto p = static_cast<size_t>(period);
    double ra = p < a.reducedCosts.size() ? a.reducedCosts[p] : 0.0;
    double rb = p < b.reducedCosts.size() ? b.reducedCosts[p] : 0.0;
    if (int c = compareTolerant(ra, rb))
        return c;
    return compareWidths(a, b);
}

}  // namespace trimopt
