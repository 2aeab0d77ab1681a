// Pattern comparators and pattern sets, the record comparators, the random generator and the
// list position search.
#include "trimopt/pattern.h"
#include "trimopt/skiplist.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trimopt;

namespace {

// Returns a heap object that the caller owns until a set accepts it. The vectors are taken by
// value and moved in, so a braced list at the call costs no second copy. Reduced costs may stay
// empty where the comparator in use orders by widths and waste.
Pattern *makePattern(std::vector<double> widths, double waste, std::vector<double> reducedCosts = {})
{
    auto *p = new Pattern;
    p->widths = std::move(widths);
    p->waste = waste;
    p->reducedCosts = std::move(reducedCosts);
    return p;
}

}  // namespace

// The first difference beyond 1e-8 decides, in the order count, widths, waste. For 70, 10 against
// 60, 40 the first pair already gives 1, and the smaller second width no longer counts.
TEST(PatternComparators, PatternCompPatternOrdersByCountWidthsAndWaste)
{
    PatternCompPattern entry;
    struct Case {
        std::vector<double> aw;
        double awaste;
        std::vector<double> bw;
        double bwaste;
        int expected;
    };
    const Case cases[] = {
        {{60, 40}, 0, {60, 40, 0.5}, 0, -1},            // fewer widths first
        {{60, 40, 0.5}, 0, {60, 40}, 0, 1},
        {{60, 40}, 0, {60, 40 + 5e-9}, 5e-9, 0},        // within 1e-8 everywhere
        {{60, 40}, 0, {60, 40 + 2e-8}, 0, -1},
        {{60, 40}, 1.0, {60, 40}, 0.5, 1},              // then the waste
        {{70, 10}, 0, {60, 40}, 0, 1},                  // the widths in list order
    };
    for (const Case &c : cases) {
        Pattern a, b;
        // Both patterns are new for each row, so nothing carries over from the row before.
        a.widths = c.aw, a.waste = c.awaste, b.widths = c.bw, b.waste = c.bwaste;
        EXPECT_EQ(entry.compare(a, b), c.expected);
    }
}

TEST(PatternComparators, PatternSetRefusesNearDuplicates)
{
    // The set must behave alike with and without the pools, so the whole sequence runs once under
    // each setting.
    for (int pooled : {0, 1}) {
        int saved = useMemoryPools;
        // Switched before the list is built, so that its elements are inserted and removed under
        // one setting.
        useMemoryPools = pooled;
        PatternCompPattern entry;
        skipList<Pattern> set(&entry, 0, 3);
        EXPECT_EQ(set.insert(makePattern({60, 40}, 0), nullptr), 0);
        // Differs from the stored pattern by 1e-9 in both widths and the waste, below the
        // tolerance of 1e-8, so the two compare as equal.
        Pattern *twin = makePattern({60 + 1e-9, 40 - 1e-9}, 1e-9);
        Pattern *present = nullptr;
        EXPECT_EQ(set.insert(twin, &present), 2);
        EXPECT_NE(present, twin);
        // A refused pattern is not taken over by the set: the test still owns it and would leak it
        // without this delete.
        delete twin;
        EXPECT_EQ(set.insert(makePattern({50, 30, 20}, 0), nullptr), 0);
        EXPECT_EQ(set.count(), 2);
        // Frees the two accepted patterns and returns their number; it comes before the setting is
        // restored.
        EXPECT_EQ(set.clearAndDelete(), 2);
        useMemoryPools = saved;
    }
}

TEST(PatternComparators, PatternCompRedCostIgnoresWaste)
{
    // The argument is a position in the reduced costs, counted from 0. In the first row 9 and 0 at
    // position 0 are ignored, and the equal -3 at position 1 counts.
    PatternCompRedCost period1(1);
    struct Case {
        std::vector<double> arc;
        std::vector<double> aw;
        double awaste;
        std::vector<double> brc;
        std::vector<double> bw;
        double bwaste;
        int expected;
    };
    const Case cases[] = {
        {{9, -3}, {60, 40}, 0, {0, -3}, {60, 40}, 7, 0},          // equal cost and widths
        {{0, -3}, {60, 40}, 0, {0, -2}, {60, 40}, 0, -1},         // the period's cost decides
        {{0, -3}, {60, 40}, 0, {0, -3 + 5e-9}, {60, 40}, 0, 0},   // within 1e-8
        {{0, -3}, {60, 40, 5}, 0, {0, -3}, {60, 40}, 0, 1},       // then fewer widths
        {{0, -3}, {50, 40}, 0, {0, -3}, {60, 40}, 0, -1},         // then smaller widths
    };
    for (const Case &c : cases) {
        Pattern a, b;
        a.reducedCosts = c.arc, a.widths = c.aw, a.waste = c.awaste;
        b.reducedCosts = c.brc, b.widths = c.bw, b.waste = c.bwaste;
        EXPECT_EQ(period1.compare(a, b), c.expected);
    }
}

TEST(RecordComparators, KeysInOrderAndWidthsWithoutTolerance)
{
    Order a{1, "G1", "ACME", 36.0, 1, "P1"};
    Order b = a;
    EXPECT_EQ(orderComp.compare(a, b), 0);
    b.width = 36.0000001;
    EXPECT_EQ(orderComp.compare(a, b), -1);
    // Assigning a first undoes the change before. The two new keys pull in opposite directions: P0
    // puts b first, ZZZ would put it last, so the result 1 shows which key is looked at first.
    b = a, b.period = "P0", b.customer = "ZZZ";
    EXPECT_EQ(orderComp.compare(a, b), 1);   // period before customer
    // G1 is a prefix of G10, and the shorter text sorts first.
    b = a, b.grade = "G10";
    EXPECT_EQ(orderComp.compare(a, b), -1);

    // The cutters differ in grade alone, which separates them for the full comparator and leaves
    // them equal for the one by name.
    Cutter c1{"Mill1", "PM1", "G1"}, c2{"Mill1", "PM1", "G2"};
    EXPECT_EQ(cutterComp.compare(c1, c2), -1);
    EXPECT_EQ(cutterCompByName.compare(c1, c2), 0);

    FreightRate r1{"ACME", "Mill1", "Rail"}, r2{"ACME", "Mill1", "Truck"};
    EXPECT_EQ(freightRateComp.compare(r1, r2), -1);
    EXPECT_EQ(freightRateCustMillComp.compare(r1, r2), 0);
    EXPECT_EQ(strComp.compare(QString("B"), QString("a")), -1);   // character codes: upper case first
    // The difference is far below the 1e-8 that the pattern comparators overlook, yet it still
    // decides.
    EXPECT_EQ(doubleComp.compare(1.0, 1.0 + 1e-12), -1);
}

// Worked from seed 1: 205 + 29573 = 29778, and 10 x 29778 / 139968 is 2 after truncation. The next
// seed is 6134063 mod 139968 = 115439, which gives 8.
TEST(RandomGenerator, SeedOneDrawsTwoThenEight)
{
    RandomGenerator g;
    g.low = 0, g.high = 9;
    EXPECT_EQ(g.draw(), 2u);
    EXPECT_EQ(g.seed, 29778u);
    EXPECT_EQ(g.draw(), 8u);
    EXPECT_EQ(g.seed, 115439u);
    // Every draw stays in its range.
    g.low = 3, g.high = 5;
    for (int i = 0; i < 1000; ++i) {
        uint32_t v = g.draw();
        ASSERT_GE(v, 3u);
        ASSERT_LE(v, 5u);
    }
    // The seed belongs to the object, so the draws above leave a new generator at 1.
    RandomGenerator fresh;
    EXPECT_EQ(fresh.seed, 1u);
    EXPECT_EQ(fresh.high, 100u);
}

// Twelve draws from several seeds and ranges, computed apart from the program by the formula in
// 32-bit unsigned arithmetic (seed = (seed x 205 + 29573) mod 139968, low + (range x seed) / 139968):
// a seed above the modulus, as a run's parameter may give, wraps in the first product.
TEST(RandomGenerator, DrawsFollowTheFormula)
{
    struct Case {
        uint32_t seed, low, high;
        std::vector<uint32_t> draws;
        uint32_t lastSeed;
    };
    // The last row wraps in the second product as well: at its sixth draw the seed is 129892, and
    // 40001 x 129892 exceeds 32 bits, so the draw is 6436 where wider arithmetic would give 37121.
    const Case cases[] = {
        {1, 0, 9, {2, 8, 2, 7, 2, 5, 6, 7, 9, 4, 3, 5}, 82789},
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 93300},
        {9999, 0, 4, {4, 3, 4, 2, 3, 0, 4, 0, 4, 3, 4, 3}, 109779},
        {139967, 0, 100, {21, 22, 18, 99, 90, 67, 66, 86, 25, 37, 56, 74}, 103811},
        {2147483647, 0, 6, {6, 5, 1, 3, 6, 4, 3, 4, 0, 3, 5, 2}, 46147},
        {1234, 0, 40000, {745, 1182, 10758, 13877, 13213, 6436, 18151, 9349, 4995, 1770, 21812, 9253}, 139750},
    };
    for (const Case &c : cases) {
        RandomGenerator g;
        g.seed = c.seed, g.low = c.low, g.high = c.high;
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.draws.size(); ++i)
            got.push_back(g.draw());
        EXPECT_EQ(got, c.draws) << c.seed;
        // The division drops detail, so equal draws could hide a different state; the final seed
        // shows it.
        EXPECT_EQ(g.seed, c.lastSeed) << c.seed;
    }
}

// Of equal values the first position counts: 1 for the list 3, 1, 1. An empty list gives -1 like a
// missing value.
TEST(ListIndexOf, FirstPositionOrMinusOne)
{
    EXPECT_EQ(listIndexOf(std::vector<double>{}, 1.0), -1);
    EXPECT_EQ(listIndexOf(std::vector<double>{3, 1, 1}, 1.0), 1);
    EXPECT_EQ(listIndexOf(std::vector<double>{3, 1}, 2.0), -1);
    EXPECT_EQ(listIndexOf(std::vector<QString>{"a", "b"}, QString("b")), 1);
    // Demand widths are equal by width alone.
    std::vector<DemandWidth> widths{{12.5, 10}, {20, 3}};
    EXPECT_EQ(listIndexOf(widths, DemandWidth{20, 99}), 1);
}
