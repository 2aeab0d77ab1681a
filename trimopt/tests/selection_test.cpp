// Run driver and pattern selection: generation entries, the seed, the marking of patterns until
// every demand width is covered, the removal of unmarked patterns, and the invariants of a whole
// run over a larger fixture.
#include "trimopt/runlog.h"
#include "trimopt/trimmodel.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>

using namespace trimopt;

namespace {

struct SelectionCounters {
    SelectionCounters() : demand(totalDemand), patterns(patternCount), draws(randomGenerator) { patternCount = 0; }
    ~SelectionCounters()
    {
        totalDemand = demand;
        patternCount = patterns;
        randomGenerator = draws;
    }
    double demand;
    int patterns;
    RandomGenerator draws;
};

// Routes the run log into a string for the test's lifetime.
struct LogCapture {
    LogCapture() { logStream = &text; }
    ~LogCapture() { logStream = nullptr; }
    std::ostringstream text;
};

void selectionLoad(TrimModel &m, const std::string &machines, const std::string &orders)
{
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream mi(machines), oi(orders);
    m.readMachineLines(mi);
    m.readOrderLines(oi);
}

// One pattern with its results per period: (x value, reduced cost).
struct PatternRow {
    std::vector<double> widths;
    std::vector<std::pair<double, double>> results;
};

// An entry of grade G1 on a deckle of 100 holding the patterns, with the per-period lists that
// the selection files, as if its programs had been solved.
PatternCompPattern *entryWithResults(TrimModel &m, const std::vector<PatternRow> &rows)
{
    auto *e = new PatternCompPattern;
    e->deckleWidth = 100;
    e->gradeDemand = &m.gradeDemands.front();
    e->patterns = new skipList<Pattern>(e, 0, 3);
    m.entries.push_back(e);
    for (const PatternRow &r : rows) {
        auto *p = new Pattern;
        p->widths = r.widths;
        p->waste = 100 - std::accumulate(r.widths.begin(), r.widths.end(), 0.0);
        for (auto [x, rc] : r.results) {
            p->xValues.push_back(x);
            p->reducedCosts.push_back(rc);
            p->selected.push_back(0);
        }
        EXPECT_EQ(e->patterns->insert(p, nullptr), 0);
    }
    for (size_t period = 0; period < m.periods.size(); ++period) {
        auto *comparator = new PatternCompRedCost(static_cast<int>(period));
        auto *list = new skipList<Pattern>(comparator, 0, 3);
        e->periodPatterns.push_back(list);
        e->periodComparators.push_back(comparator);
        skipListIterator<Pattern> it(*e->patterns);
        it.first(nullptr);
        while (Pattern *p = it.next())
            list->insert(p, nullptr);
    }
    return e;
}

std::vector<Pattern *> selectionPatternsOf(const PatternCompPattern &e)
{
    std::vector<Pattern *> out;
    skipListIterator<Pattern> it(*e.patterns);
    it.first(nullptr);
    while (Pattern *p = it.next())
        out.push_back(p);
    return out;
}

const char *const oneMachine = "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM9,G2,100,500,2.5,1\n";
// G1 demands 30, 20 and 10 in P1 only; P2 exists through G2.
const char *const threeWidths = "P1,G1,30,5,ACME\nP1,G1,20,5,ACME\nP1,G1,10,5,ACME\nP2,G2,50,1,ACME\n";

// Patterns {30,30,30} (x 3, rc 0), {30,20} (rc 5), {20,20,10} (rc 1) and {10} (rc 2) in P1; in P2
// no demand, so no value, and other reduced costs.
const std::vector<PatternRow> fourPatterns = {
    {{30, 30, 30}, {{3, 0}, {0, 3}}},
    {{30, 20}, {{0, 5}, {0, 1}}},
    {{20, 20, 10}, {{0, 1}, {0, 2}}},
    {{10}, {{0, 2}, {0, 0}}},
};

}  // namespace

TEST(Selection, CoverageMarksSolutionPatternsThenTheBestPricedUntilOccurMin)
{
    struct Case {
        int occurMin;
        std::vector<int> selectedP1;   // per pattern of fourPatterns
        std::vector<int> selectedP2;
        std::string messages;
    };
    const Case cases[] = {
        // A width in a pattern of positive value needs no further pattern; 20 takes the cheapest
        // pattern holding it, which covers 10 as well. P2 has no values: the cheapest pattern per
        // width is marked.
        {1, {1, 0, 1, 0}, {0, 1, 0, 1}, ""},
        // Marking {30,20} for 30 also counts 20; each width ends in two marked patterns.
        {2, {1, 1, 1, 1}, {1, 1, 1, 1}, ""},
        // Fewer patterns than asked: all are marked and each short width is reported.
        {3, {1, 1, 1, 1}, {1, 1, 1, 1},
         "Deckle Width: 100.000, Demand Width: 30.000 is in 2 patterns.\n"
         "Deckle Width: 100.000, Demand Width: 20.000 is in 2 patterns.\n"
         "Deckle Width: 100.000, Demand Width: 10.000 is in 2 patterns.\n"
         "Deckle Width: 100.000, Demand Width: 30.000 is in 2 patterns.\n"
         "Deckle Width: 100.000, Demand Width: 20.000 is in 2 patterns.\n"
         "Deckle Width: 100.000, Demand Width: 10.000 is in 2 patterns.\n"},
    };
    for (const Case &c : cases) {
        TrimModel m;
        selectionLoad(m, oneMachine, threeWidths);
        ASSERT_EQ(m.periods.size(), 2u);
        m.occurMin = c.occurMin;
        PatternCompPattern *e = entryWithResults(m, fourPatterns);
        std::vector<Pattern *> byInput;
        for (const PatternRow &r : fourPatterns) {
            for (Pattern *p : selectionPatternsOf(*e))
                if (p->widths == r.widths)
                    byInput.push_back(p);
        }
        ASSERT_EQ(byInput.size(), 4u);
        LogCapture log;
        StreamCapture out(std::cout);
        m.coverDemandWidths();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(byInput[i]->selected[0], c.selectedP1[i]) << "occur min " << c.occurMin << " pattern " << i;
            EXPECT_EQ(byInput[i]->selected[1], c.selectedP2[i]) << "occur min " << c.occurMin << " pattern " << i;
        }
        EXPECT_EQ(out.text(), c.messages);
        EXPECT_EQ(log.text.str(), c.messages);
    }
}

TEST(Selection, RemovalKeepsMarkedPatternsInOrder)
{
    TrimModel m;
    selectionLoad(m, oneMachine, threeWidths);
    PatternCompPattern *e = entryWithResults(m, fourPatterns);
    std::vector<Pattern *> before = selectionPatternsOf(*e);
    // Marked in P2 only, in P1 only, in none, in none.
    before[0]->selected = {0, 1};
    before[1]->selected = {1, 0};
    m.removeUnselectedPatterns();
    std::vector<Pattern *> after = selectionPatternsOf(*e);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_TRUE(e->periodPatterns.empty());
    EXPECT_TRUE(e->periodComparators.empty());
}

TEST(Selection, EntriesPerGradeAndDeckleWidthAndTheSeed)
{
    SelectionCounters counters;
    TrimModel m;
    selectionLoad(m,
         "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1,100,500,2.5,1\nMill1,PM3,G1,80,500,2.5,1\n"
         "Mill2,PM4,G3,100,500,2.5,1\n",
         "P1,G1,30,10,ACME\nP1,G1,20,5,ACME\n");
    m.setRandNumGenSeed("42");
    m.timeLimit = 0;
    LogCapture log;
    m.generatePatterns();
    EXPECT_EQ(log.text.str(), "Seed                 : 42\n");
    // Two machines of one width share an entry; a grade without demand gets none.
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0]->deckleWidth, 100);
    EXPECT_EQ(m.entries[1]->deckleWidth, 80);
    EXPECT_EQ(m.entries[0]->gradeDemand->grade, "G1");
    // With a time limit of 0 only the single-width patterns of the widest deckle exist.
    EXPECT_EQ(m.entries[0]->patterns->count(), 2);
    EXPECT_EQ(m.entries[1]->patterns->count(), 0);
    EXPECT_EQ(patternCount, 2);

    TrimModel clock;
    for (int i = 0; i < 3; ++i) {
        const int seed = clock.runSeed();
        EXPECT_GE(seed, 0);
        EXPECT_LT(seed, 10000);
    }
}

TEST(Selection, SelectionValuesPerPeriod)
{
    SelectionCounters counters;
    TrimModel m;
    // Width 20 has demand in P2 only: 0 on its row in P1.
    selectionLoad(m, "Mill1,PM1,G1,100,500,2.5,1\n", "P1,G1,30,10,ACME\nP2,G1,20,5,ACME\nP2,G1,30,3,ACME\n");
    m.setRandNumGenSeed("1");
    m.timeLimit = 0;
    {
        LogCapture log;
        m.generatePatterns();
    }
    m.selectPatterns();
    std::vector<Pattern *> ps = selectionPatternsOf(*m.entries[0]);
    ASSERT_EQ(ps.size(), 2u);   // {20} and {30}, fewer widths then smaller widths first
    EXPECT_EQ(ps[0]->widths, (std::vector<double>{20}));
    for (Pattern *p : ps) {
        ASSERT_EQ(p->xValues.size(), 2u);
        ASSERT_EQ(p->reducedCosts.size(), 2u);
        EXPECT_EQ(p->selected, (std::vector<int>{0, 0}));
    }
    EXPECT_NEAR(ps[0]->xValues[0], 0, 1e-9);
    EXPECT_NEAR(ps[0]->xValues[1], 5, 1e-9);
    EXPECT_NEAR(ps[1]->xValues[0], 10, 1e-9);
    EXPECT_NEAR(ps[1]->xValues[1], 3, 1e-9);
    // {30} is used in both periods: reduced cost 0. Each period's list runs cheapest first.
    EXPECT_NEAR(ps[1]->reducedCosts[0], 0, 1e-7);
    EXPECT_NEAR(ps[1]->reducedCosts[1], 0, 1e-7);
    ASSERT_EQ(m.entries[0]->periodPatterns.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        skipListIterator<Pattern> it(*m.entries[0]->periodPatterns[p]);
        it.first(nullptr);
        std::vector<double> costs;
        while (Pattern *pattern = it.next())
            costs.push_back(pattern->reducedCosts[p]);
        EXPECT_EQ(costs.size(), 2u);
        EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end()));
    }
}

// A run over three grades, three periods and several deckle widths per grade: every generated
// pattern fits its deckle with at most the maximum widths, the selection programs cover the
// demand, every demand width is covered or reported, and only marked patterns remain.
TEST(Selection, InvariantsOfAWholeRun)
{
    for (int occurMin : {1, 4}) {
        SelectionCounters counters;
        TrimModel m;
        m.setRandNumGenSeed("3");
        m.occurMin = occurMin;
        {
            std::ifstream machines(TAV_TESTDATA_DIR "/trimopt/large/machines.data");
            std::ifstream orders(TAV_TESTDATA_DIR "/trimopt/large/orders.data");
            ASSERT_TRUE(machines && orders);
            StreamCapture out(std::cout);
            m.readMachineLines(machines);
            m.readOrderLines(orders);
            ASSERT_EQ(out.text(), "");
        }
        ASSERT_EQ(m.grades.size(), 3u);
        ASSERT_EQ(m.periods.size(), 3u);

        LogCapture log;
        m.generatePatterns();
        ASSERT_EQ(m.entries.size(), 5u);   // A: 100, 120; B: 90; C: 150, 130
        int generated = 0;
        for (PatternCompPattern *e : m.entries) {
            std::vector<double> gradeWidths;
            TrimModel::collectGradeWidths(*e->gradeDemand, gradeWidths);
            for (Pattern *p : selectionPatternsOf(*e)) {
                ++generated;
                const double sum = std::accumulate(p->widths.begin(), p->widths.end(), 0.0);
                EXPECT_GE(p->widths.size(), 1u);
                EXPECT_LE(static_cast<int>(p->widths.size()), m.maxWidthsInPattern);
                EXPECT_LE(sum, e->deckleWidth + 1e-9);
                EXPECT_NEAR(p->waste, e->deckleWidth - sum, 1e-9);
                EXPECT_TRUE(std::is_sorted(p->widths.rbegin(), p->widths.rend()));
                for (double w : p->widths)
                    EXPECT_GE(listIndexOf(gradeWidths, w), 0) << w << " is no demand width of the grade";
            }
        }
        EXPECT_EQ(generated, patternCount);
        EXPECT_GT(generated, 100);

        m.selectPatterns();
        // Each period's program covers the demand: sum of count x value per width.
        for (size_t p = 0; p < m.periods.size(); ++p) {
            for (const QString &grade : m.grades) {
                std::map<double, double> produced;
                for (PatternCompPattern *e : m.entries) {
                    if (e->gradeDemand->grade != grade)
                        continue;
                    for (Pattern *pattern : selectionPatternsOf(*e)) {
                        ASSERT_EQ(pattern->xValues.size(), m.periods.size());
                        EXPECT_GE(pattern->xValues[p], -1e-9);
                        EXPECT_GE(pattern->reducedCosts[p], -1e-7);
                        for (double w : pattern->widths)
                            produced[w] += pattern->xValues[p];
                    }
                }
                for (const DemandWidth &d : m.getPeriodDemand(static_cast<int>(p), grade))
                    EXPECT_GE(produced[d.width], d.quantity - 1e-6) << grade.toStdString() << " " << d.width;
            }
        }

        std::string reported;
        {
            StreamCapture out(std::cout);
            m.coverDemandWidths();
            reported = out.text();
        }
        int marked = 0;
        for (PatternCompPattern *e : m.entries) {
            std::vector<double> gradeWidths;
            TrimModel::collectGradeWidths(*e->gradeDemand, gradeWidths);
            std::vector<Pattern *> ps = selectionPatternsOf(*e);
            for (Pattern *pattern : ps) {
                bool any = false;
                for (size_t p = 0; p < m.periods.size(); ++p) {
                    if (pattern->xValues[p] > 0.0) {
                        EXPECT_EQ(pattern->selected[p], 1);
                    }
                    any = any || pattern->selected[p];
                }
                marked += any ? 1 : 0;
            }
            for (size_t p = 0; p < m.periods.size(); ++p) {
                for (double w : gradeWidths) {
                    int count = 0;
                    for (Pattern *pattern : ps)
                        count += (pattern->selected[p] && listIndexOf(pattern->widths, w) >= 0) ? 1 : 0;
                    if (count < occurMin) {
                        char text[160];
                        std::snprintf(text, sizeof text, "Deckle Width: %.3f, Demand Width: %.3f is in %d patterns.\n",
                                      e->deckleWidth, w, count);
                        EXPECT_NE(reported.find(text), std::string::npos) << "not covered and not reported: " << text;
                    }
                }
            }
        }
        if (occurMin == 1)
            EXPECT_EQ(reported, "");
        else
            EXPECT_NE(reported, "");

        m.removeUnselectedPatterns();
        int kept = 0;
        for (PatternCompPattern *e : m.entries) {
            for (Pattern *pattern : selectionPatternsOf(*e)) {
                ++kept;
                EXPECT_NE(std::find(pattern->selected.begin(), pattern->selected.end(), 1), pattern->selected.end());
            }
        }
        EXPECT_EQ(kept, marked);
        EXPECT_LT(kept, generated);
    }
}
