// Pattern generation: the pick set, the dual list, the randomized pricing of one pattern, one
// pricing pass into column additions, the signs of duals and reduced costs the pricing relies on,
// and whole grade runs on the solver layer.
#include "trimopt/trimmodel.h"

#include "capture.h"

#include "solver/lp/lplayer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <numeric>
#include <sstream>

using namespace trimopt;

namespace {

// A fresh generator state for each test; the draws run on through a whole run otherwise.
struct DrawState {
    explicit DrawState(uint32_t high, uint32_t seed = 1)
    {
        saved = randomGenerator;
        randomGenerator.seed = seed;
        randomGenerator.low = 0;
        randomGenerator.high = high;
    }
    ~DrawState() { randomGenerator = saved; }
    RandomGenerator saved;
};

struct Counters {
    Counters() : demand(totalDemand), patterns(patternCount) { patternCount = 0; }
    ~Counters()
    {
        totalDemand = demand;
        patternCount = patterns;
    }
    double demand;
    int patterns;
};

std::vector<DualEntry> duals(std::vector<std::pair<double, double>> widthAndDual)
{
    std::vector<DualEntry> out;
    for (auto [w, d] : widthAndDual)
        out.push_back({w, d, w == 0.0 ? 0.0 : d / w});
    return out;
}

void load(TrimModel &m, const std::string &machines, const std::string &orders)
{
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream mi(machines), oi(orders);
    m.readMachineLines(mi);
    m.readOrderLines(oi);
}

PatternCompPattern *addEntry(TrimModel &m, double deckle, const QString &grade)
{
    auto *e = new PatternCompPattern;
    e->deckleWidth = deckle;
    for (GradeDemand &g : m.gradeDemands) {
        if (g.grade == grade)
            e->gradeDemand = &g;
    }
    e->patterns = new skipList<Pattern>(e, 0, 3);
    m.entries.push_back(e);
    return e;
}

std::vector<Pattern *> patternsOf(const PatternCompPattern &e)
{
    std::vector<Pattern *> out;
    skipListIterator<Pattern> it(*e.patterns);
    it.first(nullptr);
    while (Pattern *p = it.next())
        out.push_back(p);
    return out;
}

}  // namespace

TEST(Generation, PickSetSize)
{
    struct Case {
        double percent;
        int n, expected;
    };
    const Case cases[] = {
        {10.0, 100, 15}, {50.0, 100, 50}, {10.0, 5, 5}, {10.0, 14, 14}, {10.0, 15, 15},
        {10.0, 200, 20}, {100.0, 20, 20}, {1.0, 1, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickSetSize(c.percent, c.n), c.expected) << c.percent << "% of " << c.n;
}

TEST(Generation, DualListIsSortedByDualPerInchWithTheExchangeSort)
{
    const std::vector<DemandWidth> widths{{50, 1}, {40, 1}, {30, 1}, {20, 1}, {0, 1}};
    const double pi[] = {50, 20, 30, 20, 7};
    std::vector<DualEntry> list;
    fillDualList(widths, pi, list);
    ASSERT_EQ(list.size(), 5u);
    // Ratios 1, 0.5, 1, 1, 0 (a width of 0 has ratio 0): the exchange sort moves 30 and then 20
    // in front of 40.
    const double order[] = {50, 30, 20, 40, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(list[i].width, order[i]) << i;
    EXPECT_EQ(list[3].dual, 20);
    EXPECT_EQ(list[3].ratio, 0.5);
    EXPECT_EQ(list[4].ratio, 0.0);
    EXPECT_EQ(list[4].dual, 7);
}

TEST(Generation, GeneratePatternWithOneDrawableWidth)
{
    // high = 0: every draw takes the first dual-list entry, so the construction is fixed.
    struct Case {
        const char *what;
        std::vector<std::pair<double, double>> list;
        double deckle;
        int maxWidths;
        int expected;
        std::vector<double> widths;
        double waste;
    };
    const Case cases[] = {
        {"a drawn width that no longer fits closes the pattern when nothing fits",
         {{30, 40}, {20, 5}}, 100, 5, 1, {30, 30, 30}, 10},
        {"the fitting width of greatest dual replaces it; the later one among equal duals",
         {{60, 70}, {30, 20}, {20, 20}}, 100, 5, 1, {60, 20, 20}, 0},
        {"never more widths than the maximum, repeats included",
         {{10, 21}}, 100, 5, 1, {10, 10, 10, 10, 10}, 50},
        {"a maximum of 6 places one more", {{10, 21}}, 100, 6, 1, {10, 10, 10, 10, 10, 10}, 40},
        {"not improving after the last attempt", {{10, 15}}, 100, 5, 0, {10, 10, 10, 10, 10}, 50},
        {"a reduced cost of -5e-9 counts as 0", {{50, 50 + 2.5e-9}}, 100, 5, 0, {50, 50}, 0},
        {"a reduced cost of -2e-8 improves", {{50, 50 + 1e-8}}, 100, 5, 1, {50, 50}, 0},
        {"a width of dual 0 still fits in", {{60, 101}, {30, 0}}, 100, 5, 1, {60, 30}, 10},
    };
    for (const Case &c : cases) {
        DrawState draws(0);
        TrimModel m;
        m.maxWidthsInPattern = c.maxWidths;
        m.stopGeneratingThreshold = 100;
        Pattern p;
        EXPECT_EQ(m.generatePattern(p, c.deckle, duals(c.list)), c.expected) << c.what;
        EXPECT_EQ(p.widths, c.widths) << c.what;
        EXPECT_NEAR(p.waste, c.waste, 1e-12) << c.what;
    }
}

TEST(Generation, GeneratePatternStopsAfterTheThresholdOfAttempts)
{
    DrawState draws(0);
    TrimModel m;
    m.stopGeneratingThreshold = 100;
    Pattern p;
    // Every attempt draws the 10 five times (maximum 5) and then stops: 5 draws per attempt.
    EXPECT_EQ(m.generatePattern(p, 100, duals({{10, 15}})), 0);
    RandomGenerator expected;
    expected.seed = 1;
    expected.low = 0;
    expected.high = 0;
    for (int i = 0; i < 500; ++i)
        expected.draw();
    EXPECT_EQ(randomGenerator.seed, expected.seed);
}

TEST(Generation, GeneratedPatternsRespectWidthCountAndDeckle)
{
    DrawState draws(6, 4711);
    TrimModel m;
    m.stopGeneratingThreshold = 1000;
    auto list = duals({{47, 50}, {33.5, 40}, {31, 30}, {22.25, 25}, {18, 17}, {9, 9.5}, {7, 1}});
    for (int i = 0; i < 200; ++i) {
        Pattern p;
        const int found = m.generatePattern(p, 100, list);
        double sum = std::accumulate(p.widths.begin(), p.widths.end(), 0.0);
        EXPECT_LE(p.widths.size(), 5u);
        EXPECT_LE(sum, 100.0);
        EXPECT_NEAR(p.waste, 100.0 - sum, 1e-9);
        EXPECT_TRUE(std::is_sorted(p.widths.rbegin(), p.widths.rend()));
        if (found) {
            double rc = 100;
            for (double w : p.widths)
                for (const DualEntry &e : list)
                    if (e.width == w)
                        rc -= e.dual;
            EXPECT_LT(rc, -1e-8);
        }
    }
}

TEST(Generation, PricingPassFillsColumnAdditions)
{
    Counters counters;
    DrawState draws(0);
    TrimModel m;
    m.newPatternsPerIteration = 10;
    m.stopGeneratingThreshold = 100;
    load(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1,80,500,2.5,1\nMill1,PM3,G2,100,500,2.5,1\n",
         "P1,G1,30,10,ACME\nP1,G2,30,10,ACME\n");
    PatternCompPattern *wide = addEntry(m, 100, "G1");
    PatternCompPattern *narrow = addEntry(m, 80, "G1");
    PatternCompPattern *other = addEntry(m, 100, "G2");
    const std::vector<DemandWidth> widths{{30, 10}};
    const auto list = duals({{30, 41}});

    m.allocateColumnAdditions(1);
    EXPECT_EQ(m.priceColumns(widths, list, "G1"), 1);
    // Each entry finds its pattern once; its nine further tries are duplicates.
    const ColumnAdditions &a = m.additions;
    EXPECT_EQ(a.columnCount, 2);
    EXPECT_EQ(a.nonzeroCount, 2);
    EXPECT_EQ(a.objective, (std::vector<double>{100, 80}));
    EXPECT_EQ(a.starts, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.rowIndices, (std::vector<int>{0, 0}));
    EXPECT_EQ(a.coefficients, (std::vector<double>{3.0, 2.0}));   // 30 three times, twice
    EXPECT_EQ(a.lowerBounds, (std::vector<double>{0, 0}));
    EXPECT_EQ(a.upperBounds, (std::vector<double>{1e20, 1e20}));
    EXPECT_EQ(patternCount, 2);
    EXPECT_EQ(wide->patterns->count(), 1);
    EXPECT_EQ(narrow->patterns->count(), 1);
    EXPECT_EQ(other->patterns->count(), 0);   // another grade's entry does not price here

    // A second pass finds only duplicates.
    m.allocateColumnAdditions(1);
    EXPECT_EQ(m.priceColumns(widths, list, "G1"), 0);
    EXPECT_EQ(m.additions.columnCount, 0);
    EXPECT_EQ(patternCount, 2);

    // A time limit of 0 generates nothing.
    m.timeLimit = 0;
    m.allocateColumnAdditions(1);
    EXPECT_EQ(m.priceColumns(widths, duals({{30, 60}}), "G2"), 0);
    EXPECT_EQ(other->patterns->count(), 0);
}

TEST(Generation, PricingRowsFollowTheDemandWidthOrder)
{
    Counters counters;
    DrawState draws(0);
    TrimModel m;
    m.newPatternsPerIteration = 10;
    load(m, "Mill1,PM1,G1,100,500,2.5,1\n", "P1,G1,45,10,ACME\nP1,G1,36,10,ACME\nP1,G1,14,10,ACME\n");
    addEntry(m, 100, "G1");
    // W is widest first; the draws take the first dual-list entry (36) while it fits, then the
    // fitting width of greatest dual (14): {36, 36, 14, 14}, reduced cost 100 - 80 - 32 = -12.
    const std::vector<DemandWidth> widths{{45, 10}, {36, 10}, {14, 10}};
    auto list = duals({{36, 40}, {45, 46}, {14, 16}});
    m.allocateColumnAdditions(3);
    EXPECT_EQ(m.priceColumns(widths, list, "G1"), 1);
    ASSERT_EQ(m.additions.columnCount, 1);
    EXPECT_EQ(m.additions.rowIndices, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.additions.coefficients, (std::vector<double>{2.0, 2.0}));
}

// The pricing takes a pattern's reduced cost as its deckle less the row duals of its widths and
// calls it improving when negative; the selection orders by the reduced costs of the layer. Both
// need the layer's duals of '>=' rows of a minimisation to be non-negative and its reduced costs
// to be c - A'pi, for the primal and the barrier run alike.
TEST(Generation, LayerDualAndReducedCostSigns)
{
    for (tav::lp::Method method : {tav::lp::Method::Primal, tav::lp::Method::Barrier}) {
        tav::lp::LpEnv env;
        tav::lp::LpProblem lp(env, "selectPatterns");
        // Two rows (widths 45 and 36, demands 97 and 610), single-width columns of cost 100.
        const double obj[] = {100, 100}, rhs[] = {97, 610}, lb[] = {0, 0}, ub[] = {1e20, 1e20};
        const char sense[] = {'G', 'G'};
        const int beg[] = {0, 1}, cnt[] = {1, 1}, ind[] = {0, 1};
        const double val[] = {1, 1};
        ASSERT_EQ(lp.load(2, 2, 1, obj, rhs, sense, beg, cnt, ind, val, lb, ub, nullptr), 0);
        ASSERT_EQ(lp.optimize(method), 0);
        ASSERT_EQ(lp.status(), tav::lp::status::Optimal);
        double pi[2];
        ASSERT_EQ(lp.getPi(pi, 0, 1), 0);
        EXPECT_NEAR(pi[0], 100, 1e-7);
        EXPECT_NEAR(pi[1], 100, 1e-7);

        // The pattern {45, 36} prices at 100 - 100 - 100 = -100: improving. Added with warm start.
        const double obj2[] = {100}, val2[] = {1, 1}, lb2[] = {0}, ub2[] = {1e20};
        const int beg2[] = {0}, ind2[] = {0, 1};
        ASSERT_EQ(lp.addCols(1, 2, obj2, beg2, ind2, val2, lb2, ub2), 0);
        ASSERT_EQ(lp.optimize(method), 0);
        ASSERT_EQ(lp.status(), tav::lp::status::Optimal);
        double x[3], dj3[3];
        ASSERT_EQ(lp.getX(x, 0, 2), 0);
        ASSERT_EQ(lp.getPi(pi, 0, 1), 0);
        ASSERT_EQ(lp.getDj(dj3, 0, 2), 0);
        double objVal = 0;
        ASSERT_EQ(lp.getObjVal(&objVal), 0);
        EXPECT_NEAR(objVal, 100 * 610, 1e-6);   // every roll of 36 now carries a 45 along
        EXPECT_GE(x[0] + x[2], 97 - 1e-7);
        EXPECT_NEAR(x[1] + x[2], 610, 1e-7);
        EXPECT_GE(pi[0], -1e-9);
        EXPECT_GE(pi[1], -1e-9);
        EXPECT_NEAR(pi[0], 0, 1e-7);
        EXPECT_NEAR(pi[1], 100, 1e-7);
        // Reduced costs are c - A'pi and never negative at the optimum of a minimisation.
        EXPECT_NEAR(dj3[0], 100 - pi[0], 1e-7);
        EXPECT_NEAR(dj3[1], 100 - pi[1], 1e-7);
        EXPECT_NEAR(dj3[2], 100 - pi[0] - pi[1], 1e-7);
        for (double d : dj3)
            EXPECT_GE(d, -1e-9);
    }
}

TEST(Generation, InitialProgramAndItsDuals)
{
    Counters counters;
    TrimModel m;
    load(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1,80,500,2.5,1\n", "P1,G1,30,10,ACME\nP1,G1,20,5,ACME\n");
    PatternCompPattern *narrow = addEntry(m, 80, "G1");
    PatternCompPattern *wide = addEntry(m, 100, "G1");
    const std::vector<double> deckles{80, 100};
    const std::vector<DemandWidth> widths = m.getPeriodDemand(0, "G1");
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0].width, 30);
    EXPECT_EQ(widths[0].quantity, 10);

    m.buildInitialLp(deckles, widths, 0, "G1");
    // The single-width patterns belong to the widest deckle's entry.
    EXPECT_EQ(narrow->patterns->count(), 0);
    auto ps = patternsOf(*wide);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]->widths, (std::vector<double>{20}));
    EXPECT_EQ(ps[0]->waste, 80);
    EXPECT_EQ(patternCount, 2);
    m.solveLp(0, "G1");
    std::vector<DualEntry> list;
    m.getDualValues(widths, list);
    // Every row is covered by its own column of cost 100: its dual is 100; 20 has the greater
    // dual per inch.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].width, 20);
    EXPECT_NEAR(list[0].dual, 100, 1e-7);
    EXPECT_NEAR(list[0].ratio, 5, 1e-9);
    EXPECT_NEAR(list[1].dual, 100, 1e-7);

    // The same single-width patterns in a later period are duplicates and not counted again.
    m.buildInitialLp(deckles, widths, 0, "G1");
    EXPECT_EQ(wide->patterns->count(), 2);
    EXPECT_EQ(patternCount, 2);
}

TEST(Generation, PeriodDemandTakesDistinctWidthsWidestFirst)
{
    TrimModel m;
    load(m, "Mill1,PM1,G1,100,500,2.5,1\n",
         "P1,G1,20,5,ACME\nP1,G1,30,10,ACME\nP2,G1,40,1,ACME\nP1,G1,20,3,BETA\nP1,G1,45,2,BETA\n");
    auto d = m.getPeriodDemand(0, "G1");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].width, 45);
    EXPECT_EQ(d[1].width, 30);
    EXPECT_EQ(d[2].width, 20);
    EXPECT_EQ(d[2].quantity, 8);
    EXPECT_TRUE(m.getPeriodDemand(0, "G9").empty());
    EXPECT_EQ(m.getPeriodDemand(1, "G1").size(), 1u);
    EXPECT_TRUE(m.getPeriodDemand(2, "G1").empty());
}

// The classic cutting-stock instance: rolls of 100 cut into 97 x 45, 610 x 36, 395 x 31 and
// 211 x 14, whose LP bound is 452.25 rolls. Generation and selection must reach it closely; the
// sum of deckle times value over the kept patterns is the selection program's optimum.
TEST(Generation, ClassicInstanceReachesTheLpBound)
{
    Counters counters;
    TrimModel m;
    m.setRandNumGenSeed("42");
    load(m, "Mill1,PM1,G1,100,500,2.5,1\n",
         "P1,G1,45,97,ACME\nP1,G1,36,610,ACME\nP1,G1,31,395,ACME\nP1,G1,14,211,ACME\n");
    {
        StreamCapture out(std::cout);
        m.runOptimization();
    }
    ASSERT_EQ(m.entries.size(), 1u);
    double rolls = 0;
    for (Pattern *p : patternsOf(*m.entries[0]))
        rolls += p->xValues[0];
    EXPECT_GE(rolls, 452.25 - 1e-6);
    EXPECT_LE(rolls, 452.25 * 1.01);
    EXPECT_GT(patternCount, 4);
}
