// The model record of one trim run: the parameters, the machines, orders and freight rates read
// from the input files with the demand derived from them, and the order demand lines of the
// import file.
#pragma once

#include "trimopt/parameters.h"
#include "trimopt/pattern.h"
#include "trimopt/records.h"
#include "trimopt/skiplist.h"

#include <QString>

#include <fstream>
#include <istream>
#include <list>
#include <ostream>
#include <vector>

namespace trimopt {

// Run-wide totals for the log's last lines.
extern double totalDemand;   // sum of quantity x width over the written order demand lines
extern int patternCount;     // patterns that entered a pattern set

// What a line reader found.
enum class LineRead { endOfFile, emptyLine, filled };

class TrimModel : public Parameters {
public:
    TrimModel();
    ~TrimModel();
    TrimModel(const TrimModel &) = delete;
    TrimModel &operator=(const TrimModel &) = delete;

    // Each opens its file through `file`, reads it to the end and closes it; a file that cannot
    // be opened ends the program. Machines first: an order is kept only when a machine can cut it.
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

    std::vector<QString> periods;        // in order of first appearance in the orders file
    std::vector<QString> grades;         // ascending
    std::vector<double> deckleWidths;    // distinct machine widths, ascending
    skipList<Cutter> machines;           // CutterComp, no duplicates
    skipList<Order> orders;              // OrderComp; equal orders are merged by the reader
    std::list<GradeDemand> gradeDemands; // stable addresses: generation entries point into it
    std::vector<PatternCompPattern *> entries;   // generation entries, in creation order
    skipList<FreightRate> freightRates;  // FreightRateComp, no duplicates

private:
    bool machineNamesFit(const Cutter &cutter) const;
    bool orderNamesFit(const Order &order) const;
    void addDemand(const Order &order);
};

}  // namespace trimopt
