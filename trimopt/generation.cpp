// Cutting-pattern generation of one grade: per period a program that covers the demand of each
// width with patterns at least total deckle width, priced by randomized construction against its
// duals and extended column by column until a pass finds no new improving pattern.
#include "trimopt/trimmodel.h"

#include "trimopt/numtext.h"
#include "trimopt/runlog.h"

#include <chrono>
#include <new>
#include <string>
#include <utility>

namespace trimopt {

namespace {

// Whole seconds of a monotonic clock: the time limit is counted in them.
long long wholeSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// A width already listed gets one more, a new one is appended with count 1, in the pattern's order.
std::vector<std::pair<double, int>> widthCounts(const Pattern &pattern)
{
    std::vector<std::pair<double, int>> counts;
    for (double w : pattern.widths) {
        bool found = false;
        for (auto &c : counts) {
            if (c.first == w) {
                ++c.second;
                found = true;
                break;
            }
        }
        if (!found)
            counts.emplace_back(w, 1);
    }
    return counts;
}

}  // namespace

void TrimModel::openEnvironment()
{
    lpEnv_ = std::make_unique<tav::lp::LpEnv>();
    // The optimizer's own display would reach standard output (the barrier writes there even
    // with no message destination); the run's messages are its own.
    lpEnv_->setIntParam(tav::lp::param::SimplexDisplay, 0);
}

int pickSetSize(double percent, int widthCount)
{
    int k = static_cast<int>(percent / 100.0 * widthCount);
    if (k < 15)
        k = widthCount < 15 ? widthCount : 15;
    return k;
}

std::vector<std::pair<double, int>> patternWidthCounts(const Pattern &pattern)
{
    auto counts = widthCounts(pattern);
    // Widest first (exchange sort: a later greater width is swapped in).
    for (size_t i = 0; i < counts.size(); ++i) {
        for (size_t j = i + 1; j < counts.size(); ++j) {
            if (counts[j].first > counts[i].first)
                std::swap(counts[i], counts[j]);
        }
    }
    return counts;
}

void fillDualList(const std::vector<DemandWidth> &widths, const double *pi, std::vector<DualEntry> &duals)
{
    for (size_t i = 0; i < widths.size(); ++i) {
        DualEntry e;
        e.width = widths[i].width;
        e.dual = pi[i];
        e.ratio = e.width == 0.0 ? 0.0 : e.dual / e.width;
        duals.push_back(e);
    }
    // Greatest dual per inch first. The draws take the first entries of this order, so the
    // exchange sort (and what it does with equal ratios) is part of the run's result.
    for (size_t i = 0; i < duals.size(); ++i) {
        for (size_t j = i + 1; j < duals.size(); ++j) {
            if (duals[j].ratio > duals[i].ratio)
                std::swap(duals[i], duals[j]);
        }
    }
}

std::vector<DemandWidth> TrimModel::getPeriodDemand(int period, const QString &grade) const
{
    std::vector<DemandWidth> demand;
    if (period < 0 || static_cast<size_t>(period) >= periods.size())
        return demand;
    const QString &name = periods[static_cast<size_t>(period)];
    for (const GradeDemand &g : gradeDemands) {
        if (g.grade != grade)
            continue;
        for (const PeriodDemand &pd : g.periods) {
            if (pd.period != name)
                continue;
            for (const DemandWidth &w : pd.widths) {
                if (listIndexOf(demand, w) < 0)
                    demand.push_back(w);
            }
            break;
        }
    }
    for (size_t i = 0; i < demand.size(); ++i) {
        for (size_t j = i + 1; j < demand.size(); ++j) {
            if (demand[j].width > demand[i].width)
                std::swap(demand[i], demand[j]);
        }
    }
    return demand;
}

void TrimModel::optimizeGrade(const QString &grade, const std::vector<double> &deckles)
{
    if (deckles.empty())
        return;
    openEnvironment();
    for (size_t p = 0; p < periods.size(); ++p) {
        const int period = static_cast<int>(p);
        const std::vector<DemandWidth> widths = getPeriodDemand(period, grade);
        if (widths.empty())
            continue;   // no demand of the grade in this period: no program
        const int n = static_cast<int>(widths.size());
        const int k = pickSetSize(widthPickSetSize, n);
        randomGenerator.low = 0;
        randomGenerator.high = static_cast<uint32_t>(k - 1);

        buildInitialLp(deckles, widths, period, grade);
        std::vector<DualEntry> duals;
        for (;;) {
            solveLp(period, grade);
            duals.clear();
            getDualValues(widths, duals);
            allocateColumnAdditions(n);
            const int added = addPatternColumns(widths, duals, grade);
            additions = ColumnAdditions();
            if (!added)
                break;
        }
        freeProgram();
    }
    lpEnv_.reset();
}

void TrimModel::buildInitialLp(const std::vector<double> &deckles, const std::vector<DemandWidth> &widths, int,
                               const QString &grade)
{
    const double widest = deckles.back();
    PatternCompPattern *initial = nullptr;
    for (PatternCompPattern *e : entries) {
        if (e->gradeDemand && e->gradeDemand->grade == grade && e->deckleWidth == widest && e->patterns) {
            initial = e;
            break;
        }
    }

    const int n = static_cast<int>(widths.size());
    std::vector<double> objective, rhs, lower, upper, coefficients;
    std::vector<char> senses;
    std::vector<int> starts, counts, rowIndices;
    try {
        objective.assign(n, widest);
        senses.assign(n, 'G');
        starts.resize(n);
        counts.assign(n, 1);
        rowIndices.resize(n);
        coefficients.assign(n, 1.0);
        lower.assign(n, 0.0);
        upper.assign(n, tav::lp::kInfinity);
        rhs.resize(n);
    } catch (const std::bad_alloc &) {
        fatal("Error: Could not allocate memory for constraint matrix.");
    }
    for (int j = 0; j < n; ++j) {
        rhs[j] = static_cast<double>(widths[j].quantity);
        starts[j] = j;
        rowIndices[j] = j;
    }

    // The single-width patterns of the widest deckle; one already found in an earlier period is
    // not counted again.
    for (int j = 0; j < n; ++j) {
        auto *pattern = new Pattern;
        pattern->widths.push_back(widths[j].width);
        pattern->waste = widest - widths[j].width;
        if (!initial || initial->patterns->insert(pattern, nullptr) == 2)
            delete pattern;
        else
            ++patternCount;
    }

    loadProgram(n, n, objective.data(), rhs.data(), senses.data(), starts.data(), counts.data(), rowIndices.data(),
                coefficients.data(), lower.data(), upper.data());
}

void TrimModel::loadProgram(int columns, int rows, const double *objective, const double *rhs, const char *senses,
                            const int *starts, const int *counts, const int *rowIndices, const double *coefficients,
                            const double *lowerBounds, const double *upperBounds)
{
    if (!lpEnv_)
        openEnvironment();
    try {
        lp_ = std::make_unique<tav::lp::LpProblem>(*lpEnv_, "selectPatterns");
    } catch (const std::exception &) {
        fatal("Error: Could not create LP.");
    }
    // A refused load shows at the solve, which then reports the failure.
    lp_->load(columns, rows, 1, objective, rhs, senses, starts, counts, rowIndices, coefficients, lowerBounds,
              upperBounds, nullptr);
}

void TrimModel::freeProgram()
{
    lp_.reset();
}

void TrimModel::solveLp(int period, const QString &grade)
{
    const QString periodName =
        static_cast<size_t>(period) < periods.size() ? periods[static_cast<size_t>(period)] : QString();
    // "Dual" is the default name, yet the restricted programs are solved by the primal simplex:
    // after columns are added the old basis stays primal feasible, so the primal run warm-starts.
    const bool barrier = solver() == QLatin1String("Barrier");
    const int rc = lp_->optimize(barrier ? tav::lp::Method::Barrier : tav::lp::Method::Primal);
    if (rc != 0) {
        report("Error: No solution to lp, status : " + std::to_string(rc) + "\nGrade : " + grade.toStdString() +
               "\nPeriod : " + periodName.toStdString() + "\n");
        fatal("Error: Solution not optimal, status : " + std::to_string(lp_->status()) + "\n");
    }
    if (lp_->status() != tav::lp::status::Optimal)
        fatal("Error: Solution not optimal.");
}

void TrimModel::getDualValues(const std::vector<DemandWidth> &widths, std::vector<DualEntry> &duals)
{
    const int n = static_cast<int>(widths.size());
    std::vector<double> pi(static_cast<size_t>(n), 0.0);
    if (n > 0) {
        const int rc = lp_->getPi(pi.data(), 0, n - 1);
        if (rc != 0)
            fatal("Error: Could not get dual values from LP : " + std::to_string(rc) + "\n");
    }
    fillDualList(widths, pi.data(), duals);
}

void TrimModel::allocateColumnAdditions(int rows)
{
    // Room for one entry's full pass, each pattern with as many distinct widths as it can hold;
    // the buffers grow when more entries of the grade add patterns.
    const size_t columns = static_cast<size_t>(newPatternsPerIteration);
    const size_t perColumn = static_cast<size_t>(rows < maxWidthsInPattern ? rows : maxWidthsInPattern);
    additions = ColumnAdditions();
    try {
        additions.objective.reserve(columns);
    } catch (const std::bad_alloc &) {
        fatal("Error: Could not allocate memory for additional objective function coefficients.");
    }
    try {
        additions.starts.reserve(columns);
        additions.rowIndices.reserve(columns * perColumn);
        additions.coefficients.reserve(columns * perColumn);
    } catch (const std::bad_alloc &) {
        fatal("Error: Could not allocate memory for additions to the constraint matrix.");
    }
    try {
        additions.lowerBounds.reserve(columns);
    } catch (const std::bad_alloc &) {
        fatal("Error: Could not allocate memory for additions to the lower bounds.");
    }
    try {
        additions.upperBounds.reserve(columns);
    } catch (const std::bad_alloc &) {
        fatal("Error: Could not allocate memory for additions to the upper bounds.");
    }
}

int TrimModel::generatePattern(Pattern &pattern, double deckle, const std::vector<DualEntry> &duals)
{
    double rc = deckle;
    int attempts = 0;
    while (!(rc < 0.0) && attempts < stopGeneratingThreshold) {
        ++attempts;
        pattern.widths.clear();
        double remaining = deckle;
        rc = deckle;
        bool stop = false;
        int placed = 0;
        while (placed < maxWidthsInPattern && remaining > 0.0 && !stop) {
            const uint32_t drawn = randomGenerator.draw();
            const DualEntry *taken = nullptr;
            if (drawn < duals.size() && remaining - duals[drawn].width >= 0.0) {
                taken = &duals[drawn];
            } else {
                // The fitting width of greatest dual; among equal duals the later one.
                double best = 0.0;
                for (const DualEntry &e : duals) {
                    if (e.width <= remaining && e.dual >= best) {
                        best = e.dual;
                        taken = &e;
                    }
                }
                if (!taken) {
                    stop = true;
                    continue;
                }
            }
            pattern.widths.push_back(taken->width);
            remaining -= taken->width;
            rc -= taken->dual;
            ++placed;
        }
        pattern.waste = remaining;
        for (size_t i = 0; i < pattern.widths.size(); ++i) {
            for (size_t j = i + 1; j < pattern.widths.size(); ++j) {
                if (pattern.widths[j] > pattern.widths[i])
                    std::swap(pattern.widths[i], pattern.widths[j]);
            }
        }
        if (rc > -1e-8 && rc < 1e-8)
            rc = 0.0;
    }
    return rc < 0.0 ? 1 : 0;
}

int TrimModel::priceColumns(const std::vector<DemandWidth> &widths, const std::vector<DualEntry> &duals,
                            const QString &grade)
{
    if (timeLimit == 0)
        return 0;   // the program keeps its single-width columns
    bool adding = false;
    for (PatternCompPattern *entry : entries) {
        if (!entry->gradeDemand || entry->gradeDemand->grade != grade || !entry->patterns)
            continue;
        const long long start = wholeSeconds();
        for (int tries = 0; tries < newPatternsPerIteration; ++tries) {
            if (timeLimit >= 0 && wholeSeconds() - start > timeLimit) {
                report("Timed out on grade: " + grade.toStdString() + ", deckle width: " +
                       fixedText(entry->deckleWidth, 3) + " after generating " + std::to_string(tries) +
                       " patterns.");
                break;
            }
            auto *pattern = new Pattern;
            if (!generatePattern(*pattern, entry->deckleWidth, duals)) {
                delete pattern;
                break;
            }
            if (entry->patterns->insert(pattern, nullptr) == 2) {
                delete pattern;   // found before: the try still counts
                continue;
            }
            adding = true;
            ++patternCount;
            additions.starts.push_back(additions.nonzeroCount);
            additions.objective.push_back(entry->deckleWidth);
            additions.lowerBounds.push_back(0.0);
            additions.upperBounds.push_back(tav::lp::kInfinity);
            ++additions.columnCount;
            for (const auto &[width, count] : patternWidthCounts(*pattern)) {
                additions.rowIndices.push_back(listIndexOf(widths, DemandWidth{width, 0}));
                additions.coefficients.push_back(static_cast<double>(count));
                ++additions.nonzeroCount;
            }
        }
    }
    return adding ? 1 : 0;
}

int TrimModel::addPatternColumns(const std::vector<DemandWidth> &widths, const std::vector<DualEntry> &duals,
                                 const QString &grade)
{
    if (!priceColumns(widths, duals, grade))
        return 0;
    const int rc = lp_->addCols(additions.columnCount, additions.nonzeroCount, additions.objective.data(),
                                additions.starts.data(), additions.rowIndices.data(), additions.coefficients.data(),
                                additions.lowerBounds.data(), additions.upperBounds.data());
    if (rc != 0)
        fatal("Error: Could not add columns to LP.");
    return 1;
}

}  // namespace trimopt
