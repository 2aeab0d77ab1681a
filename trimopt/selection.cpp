// The run between reading the inputs and writing the import file: seeding, one generation entry
// per grade and deckle width, the generation of every grade, then per grade and period a program
// over all the grade's patterns whose solution marks the patterns to keep, topped up until every
// demand width occurs in enough marked patterns.
#include "trimopt/trimmodel.h"

#include "trimopt/numtext.h"
#include "trimopt/runlog.h"

#include <ctime>
#include <new>
#include <string>

namespace trimopt {

namespace {

// Adds one to the count of each distinct width of the pattern (its widths are widest first, so
// a repeat follows its first occurrence).
void countDistinctWidths(const Pattern &pattern, const std::vector<double> &widths, std::vector<int> &counts)
{
    // The flag is needed because previous starts at 0.0, which a first width of 0.0 would match.
    // Widths 40, 30, 30 add one to the count of 40 and one to that of 30.
    bool havePrevious = false;
    double previous = 0.0;
    for (double w : pattern.widths) {
        if (havePrevious && w == previous)
            continue;
        havePrevious = true;
        previous = w;
        const int i = listIndexOf(widths, w);
        // A width missing from the list is passed over.
        if (i >= 0)
            ++counts[static_cast<size_t>(i)];
    }
}

bool holdsWidth(const Pattern &pattern, double width)
{
    return listIndexOf(pattern.widths, width) >= 0;
}

}  // namespace

int TrimModel::runSeed() const
{
    // A negative setting, the default, takes the seed from the clock, giving 0 to 9999; zero or
    // more is used as it stands and makes the draws repeatable.
    if (randNumGenSeed >= 0)
        return randNumGenSeed;
    return static_cast<int>(std::time(nullptr) % 10000);
}

// The order is fixed: generation fills the entries, selection attaches solution values and
// per-period lists to them, coverage reads both to set the marks, and removal then drops the lists
// and every pattern without a mark.
void TrimModel::runOptimization()
{
    generatePatterns();
    selectPatterns();
    coverDemandWidths();
    removeUnselectedPatterns();
}

void TrimModel::generatePatterns()
{
    const int seed = runSeed();
    // Logged even when it came from the clock, so that the same seed can be set for a later run.
    if (logStream)
        *logStream << "Seed                 : " << std::to_string(seed) << std::endl;
    randomGenerator.seed = static_cast<uint32_t>(seed);

    for (GradeDemand &record : gradeDemands) {
        std::vector<double> deckles;
        skipListIterator<Cutter> it(machines);
        it.first(nullptr);
        while (Cutter *c = it.next()) {
            // Machines of one grade with equal widths share one entry: widths 200, 180, 200 give
            // two entries, for 200 and 180.
            if (c->grade != record.grade || listIndexOf(deckles, c->width) >= 0)
                continue;
            deckles.push_back(c->width);
            auto *entry = new PatternCompPattern;
            entry->deckleWidth = c->width;
            // The entry keeps the address of the record, so gradeDemands must leave its elements
            // in place as long as the entries exist.
            entry->gradeDemand = &record;
            // The entry is also the comparator of its own pattern list and therefore has to
            // outlive it.
            entry->patterns = new skipList<Pattern>(entry, 0, 3);
            entries.push_back(entry);
        }
        // Sorts the deckle widths ascending for optimizeGrade; the entries themselves stay in
        // machine order.
        for (size_t i = 0; i < deckles.size(); ++i) {
            for (size_t j = i + 1; j < deckles.size(); ++j) {
                if (deckles[j] < deckles[i])
                    std::swap(deckles[i], deckles[j]);
            }
        }
        optimizeGrade(record.grade, deckles);
    }
}

// Appends to `widths` without clearing it, so it can be called again for the same list without
// adding duplicates. Periods with widths 30, 40 and 40, 25 give 40, 30, 25; the descending order
// is what the right-hand side in selectPatterns relies on.
void TrimModel::collectGradeWidths(const GradeDemand &record, std::vector<double> &widths)
{
    for (const PeriodDemand &pd : record.periods) {
        for (const DemandWidth &w : pd.widths) {
            if (listIndexOf(widths, w.width) < 0)
                widths.push_back(w.width);
        }
    }
    for (size_t i = 0; i < widths.size(); ++i) {
        for (size_t j = i + 1; j < widths.size(); ++j) {
            if (widths[j] > widths[i])
                std::swap(widths[i], widths[j]);
        }
    }
}

void TrimModel::selectPatterns()
{
    openEnvironment();
    for (const QString &grade : grades) {
        // One program spans all deckle widths of the grade: a column is a pattern of any of these
        // entries, a row is a demand width of any period.
        std::vector<PatternCompPattern *> gradeEntries;
        int columns = 0;
        for (PatternCompPattern *e : entries) {
            if (e->gradeDemand && e->gradeDemand->grade == grade && e->patterns) {
                gradeEntries.push_back(e);
                columns += e->patterns->count();
            }
        }
        // Every accepted order has a machine, so a grade of the list has patterns; without any
        // there is nothing to select.
        if (columns == 0)
            continue;

        std::vector<double> rows;
        for (PatternCompPattern *e : gradeEntries)
            collectGradeWidths(*e->gradeDemand, rows);
        const int rowCount = static_cast<int>(rows.size());

        // A first pass counts the matrix entries, to reserve the arrays and to check the second
        // pass against.
        int nonzeros = 0;
        for (PatternCompPattern *e : gradeEntries) {
            skipListIterator<Pattern> it(*e->patterns);
            it.first(nullptr);
            while (Pattern *pattern = it.next())
                nonzeros += static_cast<int>(patternWidthCounts(*pattern).size());
        }

        std::vector<double> objective, coefficients, lower, upper, rhs;
        std::vector<char> senses;
        std::vector<int> starts, counts, rowIndices;
        try {
            objective.reserve(static_cast<size_t>(columns));
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for objective function coefficients.");
        }
        try {
            senses.assign(static_cast<size_t>(rowCount), 'G');
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for senses.");
        }
        try {
            starts.reserve(static_cast<size_t>(columns));
            counts.reserve(static_cast<size_t>(columns));
            rowIndices.reserve(static_cast<size_t>(nonzeros));
            coefficients.reserve(static_cast<size_t>(nonzeros));
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for constraint matrix.");
        }
        try {
            lower.assign(static_cast<size_t>(columns), 0.0);
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for lower bounds.");
        }
        try {
            upper.assign(static_cast<size_t>(columns), tav::lp::kInfinity);
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for upper bounds.");
        }
        try {
            rhs.assign(static_cast<size_t>(rowCount), 0.0);
        } catch (const std::bad_alloc &) {
            fatal("Error: Could not allocate memory for right hand side.");
        }

        // The matrix is the same for every period; only the right-hand side changes.
        for (PatternCompPattern *e : gradeEntries) {
            skipListIterator<Pattern> it(*e->patterns);
            it.first(nullptr);
            while (Pattern *pattern = it.next()) {
                // A pattern is weighed by its whole deckle width, waste included: any pattern on a
                // 200 inch deckle has the coefficient 200.
                objective.push_back(e->deckleWidth);
                // Columns lie one after another, each given by its start and its number of pairs.
                // With five pairs stored already, a pattern of one 40 and two 30s starts at 5, has
                // 2 pairs and the coefficients 1 and 2.
                starts.push_back(static_cast<int>(rowIndices.size()));
                int pairs = 0;
                for (const auto &[width, count] : patternWidthCounts(*pattern)) {
                    // Relies on every pattern width being a demand width of the grade, since
                    // listIndexOf gives a negative index for one it does not find.
                    rowIndices.push_back(listIndexOf(rows, width));
                    coefficients.push_back(static_cast<double>(count));
                    ++pairs;
                }
                counts.push_back(pairs);
            }
        }
        if (static_cast<int>(rowIndices.size()) != nonzeros)
            fatal("Error: Something wrong with coefficient matrix.");

        for (size_t p = 0; p < periods.size(); ++p) {
            const int period = static_cast<int>(p);
            const std::vector<DemandWidth> demand = getPeriodDemand(period, grade);
            // Walks rows and demand in step, so the demand has to be in the same descending order
            // as the rows. Rows 40, 30, 25 with a demand of 100 for 40 and 60 for 25 give 100, 0,
            // 60. A demand width without a matching row would hold the cursor, and all rows after
            // it would get 0.
            size_t cursor = 0;
            for (int r = 0; r < rowCount; ++r) {
                if (cursor < demand.size() && demand[cursor].width == rows[static_cast<size_t>(r)]) {
                    rhs[static_cast<size_t>(r)] = static_cast<double>(demand[cursor].quantity);
                    ++cursor;
                } else {
                    rhs[static_cast<size_t>(r)] = 0.0;
                }
            }

            loadProgram(columns, rowCount, objective.data(), rhs.data(), senses.data(), starts.data(), counts.data(),
                        rowIndices.data(), coefficients.data(), lower.data(), upper.data());
            solveLp(period, grade);

            std::vector<double> x, dj;
            try {
                x.assign(static_cast<size_t>(columns), 0.0);
            } catch (const std::bad_alloc &) {
                fatal("Error: Could not allocate memory for x values.");
            }
            try {
                dj.assign(static_cast<size_t>(columns), 0.0);
            } catch (const std::bad_alloc &) {
                fatal("Error: Could not allocate memory for reduced costs.");
            }
            lp_->getX(x.data(), 0, columns - 1);
            lp_->getDj(dj.data(), 0, columns - 1);

            // The columns are matched to patterns by position alone, so entries and patterns must
            // be walked in the order that built the matrix, and no pattern may be added or removed
            // in between.
            int column = 0;
            for (PatternCompPattern *e : gradeEntries) {
                auto *comparator = new PatternCompRedCost(period);
                auto *list = new skipList<Pattern>(comparator, 0, 3);
                e->periodPatterns.push_back(list);
                e->periodComparators.push_back(comparator);
                skipListIterator<Pattern> it(*e->patterns);
                it.first(nullptr);
                while (Pattern *pattern = it.next()) {
                    if (column < columns) {
                        // Each period appends one value to each of the three vectors, so index p
                        // in them is period p.
                        pattern->xValues.push_back(x[static_cast<size_t>(column)]);
                        pattern->reducedCosts.push_back(dj[static_cast<size_t>(column)]);
                        pattern->selected.push_back(0);
                        // Inserted only after its reduced cost is stored, because the comparator
                        // reads reducedCosts[period] and would take a missing value as 0.0. The
                        // list shares the pattern with e->patterns and does not own it.
                        list->insert(pattern, nullptr);
                    }
                    // Counts on past the last column, so that the check below notices surplus
                    // patterns as well as missing ones.
                    ++column;
                }
            }
            if (column != columns)
                fatal("Error: Something wrong with x values and reduced costs.");
            freeProgram();
        }
    }
    lpEnv_.reset();
}

void TrimModel::coverDemandWidths()
{
    for (const QString &grade : grades) {
        std::vector<double> widths;
        for (const GradeDemand &record : gradeDemands) {
            if (record.grade == grade) {
                collectGradeWidths(record, widths);
                break;
            }
        }
        // Each deckle width is topped up on its own: patterns marked for one entry do not count
        // towards another.
        for (PatternCompPattern *e : entries) {
            if (e->gradeDemand && e->gradeDemand->grade == grade)
                ensureWidthCoverage(*e, widths);
        }
    }
}

// Works period by period in two steps: it marks the patterns the solution uses, then adds unused
// ones for each width found in fewer than occurMin marked patterns. It needs the x values and
// per-period lists left by selectPatterns.
void TrimModel::ensureWidthCoverage(PatternCompPattern &entry, const std::vector<double> &widths)
{
    const int k = occurMin;
    std::vector<int> counts(widths.size(), 0);
    for (size_t p = 0; p < periods.size(); ++p) {
        if (p >= entry.periodPatterns.size())
            break;   // the entry's grade had no program
        skipList<Pattern> &list = *entry.periodPatterns[p];
        counts.assign(widths.size(), 0);

        // The solution's own patterns first.
        skipListIterator<Pattern> it(list);
        it.first(nullptr);
        while (Pattern *pattern = it.next()) {
            // Any positive amount counts, however small a fraction.
            if (pattern->xValues[p] > 0.0) {
                pattern->selected[p] = 1;
                countDistinctWidths(*pattern, widths, counts);
            }
        }
        // Then, for each width still short, the best-priced patterns that hold it.
        for (size_t i = 0; i < widths.size(); ++i) {
            // Patterns marked for an earlier width raise the counts of their other widths too, so
            // a width may be covered by the time its turn comes. With occurMin 2 and counts of 1
            // for 40 and 0 for 30, marking one pattern that holds both gives 2 and 1, and 30 needs
            // just one more.
            if (counts[i] >= k)
                continue;
            // The list is ordered by this period's reduced cost, so the walk can stop as soon as
            // the count is reached.
            skipListIterator<Pattern> walk(list);
            walk.first(nullptr);
            while (Pattern *pattern = walk.next()) {
                if (!pattern->selected[p] && holdsWidth(*pattern, widths[i])) {
                    pattern->selected[p] = 1;
                    countDistinctWidths(*pattern, widths, counts);
                }
                if (counts[i] >= k)
                    break;
            }
        }
        // A width that too few patterns hold is reported and the run goes on.
        for (size_t i = 0; i < widths.size(); ++i) {
            if (counts[i] < k)
                report("Deckle Width: " + fixedText(entry.deckleWidth, 3) + ", Demand Width: " +
                       fixedText(widths[i], 3) + " is in " + std::to_string(counts[i]) + " patterns.");
        }
    }
}

void TrimModel::removeUnselectedPatterns()
{
    for (PatternCompPattern *e : entries) {
        // The per-period lists served the marking only; they go before any pattern is deleted.
        for (skipList<Pattern> *list : e->periodPatterns)
            delete list;
        for (PatternCompRedCost *comparator : e->periodComparators)
            delete comparator;
        e->periodPatterns.clear();
        e->periodComparators.clear();
        if (!e->patterns)
            continue;

        // The new list has the same comparator, the entry, so the patterns come out of the old
        // list in the order the new one needs and can be appended at its end.
        auto *kept = new skipList<Pattern>(e, 0, 3);
        Pattern *pattern = nullptr;
        while (e->patterns->removeFirst(&pattern) == 0) {
            bool marked = false;
            // A mark in a single period is enough: marks 0, 1, 0 keep the pattern for the whole
            // run. A pattern that never got marks is deleted.
            for (size_t p = 0; p < periods.size() && p < pattern->selected.size(); ++p) {
                if (pattern->selected[p] == 1) {
                    marked = true;
                    break;
                }
            }
            if (marked)
                kept->append(pattern, nullptr);
            else
                delete pattern;
        }
        e->patterns->clear();
        delete e->patterns;
        e->patterns = kept;
    }
}

// Frees everything the entries own, whether or not removeUnselectedPatterns has run; after it the
// per-period vectors are empty and their loops do nothing. The per-period lists go first because
// they only share the patterns.
void TrimModel::releaseEntries()
{
    for (PatternCompPattern *e : entries) {
        for (skipList<Pattern> *list : e->periodPatterns)
            delete list;
        for (PatternCompRedCost *comparator : e->periodComparators)
            delete comparator;
        if (e->patterns) {
            e->patterns->clearAndDelete();
            delete e->patterns;
        }
        // The entry goes last, being the comparator of the list just deleted.
        delete e;
    }
    entries.clear();
}

}  // namespace trimopt
