// The model record of one trim run: the parameters, the machines, orders and freight rates read
// from the input files with the demand derived from them, the pattern generation and selection on
// the solver layer, and the writers of the model import file.
#pragma once

#include "trimopt/parameters.h"
#include "trimopt/pattern.h"
#include "trimopt/records.h"
#include "trimopt/skiplist.h"

#include "solver/lp/lplayer.h"

#include <QString>

#include <fstream>
#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace trimopt {

// Run-wide totals for the log's last lines.
extern double totalDemand;   // sum of quantity x width over the written order demand lines
extern int patternCount;     // patterns that entered a pattern set

// What a line reader found.
enum class LineRead { endOfFile, emptyLine, filled };

// One row of a period's program as the pricing sees it: dual value per inch of width.
struct DualEntry {
    double width = 0.0;
    double dual = 0.0;
    double ratio = 0.0;   // dual / width, 0 for a width of 0
};

// The columns one pricing pass adds to the program, column-wise.
struct ColumnAdditions {
    std::vector<double> objective;
    std::vector<int> starts;
    std::vector<int> rowIndices;
    std::vector<double> coefficients;
    std::vector<double> lowerBounds;
    std::vector<double> upperBounds;
    int columnCount = 0;
    int nonzeroCount = 0;
};

// The pick set of the draws: the given share of the n demand widths, at least 15 (or all n).
int pickSetSize(double percent, int widthCount);
// One dual-list entry per row of `widths` from the row duals `pi`, sorted by dual per inch,
// greatest first (exchange sort; the draws depend on its order among equal ratios).
void fillDualList(const std::vector<DemandWidth> &widths, const double *pi, std::vector<DualEntry> &duals);
// The pattern's distinct widths with their counts, widest first.
std::vector<std::pair<double, int>> patternWidthCounts(const Pattern &pattern);

class TrimModel : public Parameters {
public:
    TrimModel();
    ~TrimModel();
    TrimModel(const TrimModel &) = delete;
    TrimModel &operator=(const TrimModel &) = delete;

    // Each opens its file through `file`, reads it to the end and closes it; a file that cannot
    // be opened or read to its end ends the program. Machines first: an order is kept only when a
    // machine can cut it.
    void readMachines(std::ifstream &file);
    void readOrders(std::ifstream &file);
    void readFreightRates(std::ifstream &file);

    // The same on an open stream.
    void readMachineLines(std::istream &in);
    void readOrderLines(std::istream &in);
    void readFreightRateLines(std::istream &in);

    // One line each; an empty line sets nothing. Orders' texts are Latin-1, the others' UTF-8.
    static LineRead readCutterLine(std::istream &in, Cutter &cutter);
    static LineRead readOrderLine(std::istream &in, Order &order);
    static LineRead readFreightRateLine(std::istream &in, FreightRate &rate);

    // Some machine makes the order's grade and is at least as wide as the order.
    bool canCutOrder(const Order &order) const;

    // The demand node lines of one order: the full node with its attach point and set membership
    // the first time its name is met (firstTime 1, row advanced), else one more period's demand.
    void writeOrderDemand(std::ostream &out, const Order &order, skipList<QString> &nodeNames,
                          skipList<QString> &customerSetNames, int &row, int &firstTime);

    // ---- pattern generation (column generation per grade and period) ----

    // The whole generation of one grade; deckles are the grade's distinct machine widths, ascending.
    void optimizeGrade(const QString &grade, const std::vector<double> &deckles);
    // Loads the period's program with one single-width column per demand width.
    void buildInitialLp(const std::vector<double> &deckles, const std::vector<DemandWidth> &widths, int period,
                        const QString &grade);
    // Optimizes the loaded program; returns only when it is optimal (else the run ends).
    void solveLp(int period, const QString &grade);
    // The program's duals, one entry per row, sorted by dual per inch, greatest first.
    void getDualValues(const std::vector<DemandWidth> &widths, std::vector<DualEntry> &duals);
    void allocateColumnAdditions(int rows);
    // One randomized try for a pattern of negative reduced cost on the deckle: 1 when found.
    int generatePattern(Pattern &pattern, double deckle, const std::vector<DualEntry> &duals);
    // One pricing pass over the grade's entries into `additions`: 1 when a pattern was added.
    int priceColumns(const std::vector<DemandWidth> &widths, const std::vector<DualEntry> &duals,
                     const QString &grade);
    // priceColumns, then the new columns go into the loaded program.
    int addPatternColumns(const std::vector<DemandWidth> &widths, const std::vector<DualEntry> &duals,
                          const QString &grade);
    // The grade's demand in the period: distinct widths (first quantity counts), widest first.
    std::vector<DemandWidth> getPeriodDemand(int period, const QString &grade) const;

    // ---- run driver and pattern selection ----

    // generatePatterns, selectPatterns, coverDemandWidths, removeUnselectedPatterns.
    void runOptimization();
    // Seeds the draws (the seed goes to the log), creates one generation entry per grade and
    // deckle width and runs the generation of every grade.
    void generatePatterns();
    // Per grade and period, one program over all the grade's patterns: each pattern gets its
    // value, reduced cost and an unset mark for the period, and each entry a list of its patterns
    // ordered by that reduced cost.
    void selectPatterns();
    // Marks, per entry and period, the patterns of positive value, then the best-priced ones
    // until each demand width of the grade is in `occurMin` marked patterns (else reported).
    void coverDemandWidths();
    // Appends the record's widths not yet listed (all periods), then sorts the list widest first.
    static void collectGradeWidths(const GradeDemand &record, std::vector<double> &widths);
    void ensureWidthCoverage(PatternCompPattern &entry, const std::vector<double> &widths);
    // Keeps in every entry only the patterns marked in some period, in their order.
    void removeUnselectedPatterns();
    // The seed the run uses: the parameter, or the clock in seconds modulo 10000 when negative.
    int runSeed() const;

    // ---- model import file ----

    void writeRootLine(std::ostream &out) const;
    void writeCommodities(std::ostream &out) const;
    void writePeriods(std::ostream &out) const;
    void writeMachines(std::ostream &out);
    void writePatterns(std::ostream &out);
    void writeStorageAndArcs(std::ostream &out);
    void writeCustomerDemand(std::ostream &out);
    // All of the above in file order, then the closing comment line.
    void writeImportFile(std::ostream &out);

    double freightCost(const Cutter &machine, const Order &order, const QString &mode) const;
    static QString batchName(const PatternCompPattern &entry, const Cutter &machine, int n);
    static QString patternName(const PatternCompPattern &entry, const Cutter &machine, int n);
    // The generation entry of the machine's grade and width, or null.
    PatternCompPattern *entryOf(const Cutter &machine) const;
    bool hasGrade(const QString &grade) const;

    // The columns of the current pricing pass (kept for inspection by checks).
    ColumnAdditions additions;

    std::vector<QString> periods;        // in order of first appearance in the orders file
    std::vector<QString> grades;         // ascending
    std::vector<double> deckleWidths;    // distinct machine widths, ascending
    skipList<Cutter> machines;           // CutterComp, no duplicates
    skipList<Order> orders;              // OrderComp; equal orders are merged by the reader
    std::list<GradeDemand> gradeDemands; // stable addresses: generation entries point into it
    std::vector<PatternCompPattern *> entries;   // generation entries, in creation order; owned
    skipList<FreightRate> freightRates;  // FreightRateComp, no duplicates

private:
    void writeMachine(std::ostream &out, const Cutter &machine, bool writeMachineNode);
    void writeCutterPatterns(std::ostream &out, const Cutter &machine);
    void writeMachineStorage(std::ostream &out, const Cutter &machine);
    void writeGradeWaste(std::ostream &out, const QString &grade);
    void writePatternArcs(std::ostream &out, const Cutter &machine);
    void writeFreightArcs(std::ostream &out, const Cutter &machine, const Order &order);
    void loadProgram(int columns, int rows, const double *objective, const double *rhs, const char *senses,
                     const int *starts, const int *counts, const int *rowIndices, const double *coefficients,
                     const double *lowerBounds, const double *upperBounds);
    void freeProgram();
    void openEnvironment();
    void releaseEntries();

    std::unique_ptr<tav::lp::LpEnv> lpEnv_;
    std::unique_ptr<tav::lp::LpProblem> lp_;
    // Layout rows of the import file's drawing.
    int machineRow_ = 0;
    int patternRow_ = 0;
    int storageRow_ = 2;
    int delayRow_ = 0;

    bool machineNamesFit(const Cutter &cutter) const;
    bool orderNamesFit(const Order &order) const;
    // A stored machine of the same name at another location, or null.
    const Cutter *machineAtOtherMill(const Cutter &cutter) const;
    // A node name of the machines (storage demand, process, block, machine node, grade waste) that
    // the order's demand node or customer set would also take, or empty.
    QString machineNodeNamedLike(const Order &order) const;
    void addDemand(const Order &order);
};

}  // namespace trimopt
