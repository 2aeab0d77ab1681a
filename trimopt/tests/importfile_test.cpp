// The model import file: a whole small file line by line, and the batch, patterns-only and delay
// forms, the layout rows, the names and the freight cost.
#include "trimopt/runlog.h"
#include "trimopt/trimmodel.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <sstream>

using namespace trimopt;

namespace {

// Lets a test read totalDemand from zero. The constructor stores the global's value before
// clearing it and the destructor puts it back, so a test that writes an import file leaves the
// global as it found it. Declare it ahead of the call to write, because the total grows while the
// file is written, not while the orders are read.
struct ImportCounters {
    ImportCounters() : demand(totalDemand) { totalDemand = 0; }
    ~ImportCounters() { totalDemand = demand; }
    double demand;
};

// Points the global logStream at a local buffer for as long as the object lives. The destructor
// sets the pointer to null instead of restoring an earlier target, so two captures must not
// overlap: the end of the inner one would also cut off the outer one. The reset matters because
// the buffer dies with the object.
struct ImportLogCapture {
    ImportLogCapture() { logStream = &text; }
    ~ImportLogCapture() { logStream = nullptr; }
    std::ostringstream text;
};

// Fills the model from three texts in the readers' line formats: machines first, then orders, then
// freight rates. An empty text stands for an input without lines. Call it before importAddEntry,
// which looks for its grade among the grades loaded here.
void importLoad(TrimModel &m, const std::string &machines, const std::string &orders, const std::string &rates)
{
    // Both console streams are held until the function returns, so whatever the readers print
    // stays out of the test output. Messages sent to logStream are not affected.
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream mi(machines), oi(orders), ri(rates);
    m.readMachineLines(mi);
    m.readOrderLines(oi);
    m.readFreightRateLines(ri);
}

// An entry of the grade and deckle holding patterns of the given widths (waste from the deckle).
PatternCompPattern *importAddEntry(TrimModel &m, const QString &grade, double deckle,
                             const std::vector<std::vector<double>> &patterns)
{
    // The model receives the raw pointer through m.entries, and the returned pointer is the same
    // object, so a test can go on adding patterns to it but must not delete it while the model
    // uses it.
    auto *e = new PatternCompPattern;
    e->deckleWidth = deckle;
    // The entry keeps the address of the model's own GradeDemand, so gradeDemands must not be
    // refilled or resized after this in a way that moves its elements. A grade that was not loaded
    // matches nothing and the pointer is left as the constructor set it.
    for (GradeDemand &g : m.gradeDemands) {
        if (g.grade == grade)
            e->gradeDemand = &g;
    }
    // The list decides the order of the patterns, not the caller. In the first test {30, 30, 20}
    // is inserted before {20}, yet {20} is written as pattern 0 and {30, 30, 20} as pattern 1.
    e->patterns = new skipList<Pattern>(e, 0, 3);
    m.entries.push_back(e);
    for (const auto &widths : patterns) {
        auto *p = new Pattern;
        p->widths = widths;
        // With deckle 100, the widths 30, 30 and 20 leave a waste of 20, and a single 20 leaves
        // 80. The start value has to be 0.0: with an int 0 the sum would be kept in an int and a
        // width such as 12.5 would lose its fraction.
        p->waste = deckle - std::accumulate(widths.begin(), widths.end(), 0.0);
        // A result other than 0 fails the test but lets the loop go on. ASSERT_EQ would not
        // compile here, since it returns without a value and this function returns a pointer.
        EXPECT_EQ(e->patterns->insert(p, nullptr), 0);
    }
    return e;
}

std::string write(TrimModel &m)
{
    std::ostringstream out;
    m.writeImportFile(out);
    return out.str();
}

// Splits at newlines and drops them. The newline that ends the file adds no empty last element,
// and an empty text gives an empty vector, so indexing the result needs a text with at least one
// line.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so a missing or additional field at the end of a line makes the search
// fail. It does not show where the line stands or how often it occurs; countLines serves for the
// latter.
bool hasLine(const std::string &text, const std::string &line)
{
    auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts the lines that contain the part, not its occurrences: a line holding it twice adds 1. The
// part may match anywhere in a line, so tests include the tag, as in <to> "name", to tell arcs
// into a node from arcs out of it.
int countLines(const std::string &text, const std::string &part)
{
    int n = 0;
    for (const std::string &l : linesOf(text))
        n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Location, machine, grade, then deckle width 100, which becomes Deckle100, the 500 written as the
// quantity of the process node's Deckle100 attachment, and the 2.5 pounds per inch that enters the
// freight cost.
const char *const machine = "Mill1,PM1,G1,100,500,2.5,1\n";
// Period, grade, width, amount, customer. ACME orders width 30 in both periods, so one demand node
// receives two amounts, while BETA orders width 20 in P1 only.
const char *const orders = "P1,G1,30,10,ACME\nP2,G1,30,4,ACME\nP1,G1,20,5,BETA\n";
// Air sorts before Truck: it is the first rate of ACME at Mill1. BETA has none.
const char *const rates = "ACME,Mill1,Truck,40,1\nACME,Mill1,Air,80,0\n";

}  // namespace

// Compares the complete output, so line order, spacing and number format are all fixed here. The
// other tests check selected lines or smaller forms and rely on this one for the rest.
TEST(ImportFile, WholeFileWithoutDelayNodes)
{
    ImportCounters counters;
    TrimModel m;
    // Without delay nodes the freight arcs run straight from the machine's storage node to the
    // customer's demand node, one per period, and carry the cost of the first rate only: 80 / 2000
    // x 2.5 x 30 = 3 for Air, not the 1.5 of Truck.
    m.delay = 0;
    importLoad(m, machine, orders, rates);
    importAddEntry(m, "G1", 100, {{30, 30, 20}, {20}});
    // Installed after loading, so that the exact comparison of the log covers only what
    // writeImportFile reports.
    ImportLogCapture log;
    const std::string text = write(m);
    // The text follows the material from machine to process, pattern, storage and customer, with x
    // growing from 10 to 910. Coordinates stand only on the first line of a node; the lines for
    // further periods leave them out. The P2 order of ACME finds its node already written, so it
    // adds a line with amount 4 but no second attachment, set entry or arcs. BETA gets a demand
    // node although no arc leads into it.
    const std::string expected = R"(addroot <CompressBlockNodes> True <batchSizeSolve> False <batchSizeTune> False <initialSolverAlgorithm> networkDualSolve <BatLP> dualSolve <batchSizePeriods> 1 <batchTuneStopThreshold> 100 <batchTuneTries> 99999 <batchSizeMode> 0 <batchSizePeriods> 9999 <batchSizeResolveFrequency> 5
addcommodity <name> "Deckle100"
addcommodity <name> "DemandWidth20"
addcommodity <name> "DemandWidth30"
addcommodity <name> "Waste"
addcommodity <name> "Machine_Time"
addperiod <name> "P1"
addperiod <name> "P2"
addnode <type> "Machine" <name> "M_PM1" <x> 10 <y> 210 <period> "P1" <fixed> False <min> 0 <max> 7 <cost> 0 <overcost> +infinity
addnode <type> "Machine" <name> "M_PM1" <period> "P2" <fixed> False <min> 0 <max> 7 <cost> 0 <overcost> +infinity
addattach <node> "M_PM1" <commodity> "Machine_Time" <in> False
addnode <type> "Process" <name> "G1_PM1_100" <x> 180 <y> 210 <period> "P1"
addattach <node> "G1_PM1_100" <commodity> "Machine_Time" <in> True
addattach <node> "G1_PM1_100" <commodity> "Deckle100" <quantity> 500 <in> False
addarc <commodity> "Machine_Time" <from> "M_PM1" <to> "G1_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity
addnode <type> "Process" <name> "G1_Pattern_0_PM1_100" <x> 420 <y> 0 <period> "P1"
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "Deckle100" <in> True <quantity> -1
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "DemandWidth20" <in> False <quantity> 1
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "Waste" <in> False <quantity> 80
addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Pattern_0_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Pattern_0_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P2"
addnode <type> "Process" <name> "G1_Pattern_1_PM1_100" <x> 420 <y> 20 <period> "P1"
addattach <node> "G1_Pattern_1_PM1_100" <commodity> "Deckle100" <in> True <quantity> -1
addattach <node> "G1_Pattern_1_PM1_100" <commodity> "DemandWidth30" <in> False <quantity> 2
addattach <node> "G1_Pattern_1_PM1_100" <commodity> "DemandWidth20" <in> False <quantity> 1
addattach <node> "G1_Pattern_1_PM1_100" <commodity> "Waste" <in> False <quantity> 20
addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Pattern_1_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Pattern_1_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P2"
addnode <type> "StorageDemand" <name> "G1_PM1_30.000" <x> 710 <y> 40 <storagemax> 0 <period> "P1"
addnode <type> "StorageDemand" <name> "G1_PM1_30.000" <storagemax> 0 <period> "P2"
addattach <node> "G1_PM1_30.000" <commodity> "DemandWidth30" <in> True
addattach <node> "G1_PM1_30.000" <commodity> "DemandWidth30" <in> False
addnodetoset "G1_PM1" "G1_PM1_30.000"
addnode <type> "StorageDemand" <name> "G1_PM1_20.000" <x> 710 <y> 40 <storagemax> 0 <period> "P1"
addnode <type> "StorageDemand" <name> "G1_PM1_20.000" <storagemax> 0 <period> "P2"
addattach <node> "G1_PM1_20.000" <commodity> "DemandWidth20" <in> True
addattach <node> "G1_PM1_20.000" <commodity> "DemandWidth20" <in> False
addnodetoset "G1_PM1" "G1_PM1_20.000"
blockset "G1_PM1"
addnode <type> "Block" <name> "G1_PM1" <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> 710 <y> 160 <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True <node> "None" <period> "P1"
addnode <type> "Demand" <name> "G1_Waste" <x> 710 <y> 240 <amount> 0 <fixed> False <period> "P1"
addattach <node> "G1_Waste" <commodity> "Waste" <in> True
addarc <commodity> "DemandWidth20" <from> "G1_Pattern_0_PM1_100" <to> "G1_PM1_20.000" <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Waste" <from> "G1_Pattern_0_PM1_100" <to> "G1_Waste" <flow> 0 <fixed> False <opportunity> 0 <cost> 1 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Waste" <from> "G1_Pattern_0_PM1_100" <to> "G1_Waste" <flow> 0 <fixed> False <opportunity> 0 <cost> 1 <min> 0 <max> +infinity <period> "P2"
addarc <commodity> "DemandWidth30" <from> "G1_Pattern_1_PM1_100" <to> "G1_PM1_30.000" <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "DemandWidth20" <from> "G1_Pattern_1_PM1_100" <to> "G1_PM1_20.000" <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Waste" <from> "G1_Pattern_1_PM1_100" <to> "G1_Waste" <flow> 0 <fixed> False <opportunity> 0 <cost> 1 <min> 0 <max> +infinity <period> "P1"
addarc <commodity> "Waste" <from> "G1_Pattern_1_PM1_100" <to> "G1_Waste" <flow> 0 <fixed> False <opportunity> 0 <cost> 1 <min> 0 <max> +infinity <period> "P2"
addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <x> 910 <y> 0 <undercost> 50000 <storagemax> 0 <demandamount> 10 <period> "P1"
addattach <node> "G1_ACME_30.000" <commodity> "DemandWidth30" <in> True
addnodetoset "G1_ACME" "G1_ACME_30.000"
addarc <commodity> "DemandWidth30" <from> "G1_PM1_30.000" <to> "G1_ACME_30.000" <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> "P1" <cost> 3
addarc <commodity> "DemandWidth30" <from> "G1_PM1_30.000" <to> "G1_ACME_30.000" <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> "P2" <cost> 3
addnode <type> "StorageDemand" <name> "G1_BETA_20.000" <x> 910 <y> 20 <undercost> 50000 <storagemax> 0 <demandamount> 5 <period> "P1"
addattach <node> "G1_BETA_20.000" <commodity> "DemandWidth20" <in> True
addnodetoset "G1_BETA" "G1_BETA_20.000"
addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <undercost> 50000 <storagemax> 0 <demandamount> 4 <period> "P2"
addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <undercost> 50000 <storagemax> 0 <period> "P1"
addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <undercost> 50000 <storagemax> 0 <period> "P2"
addnode <type> "StorageDemand" <name> "G1_BETA_20.000" <undercost> 50000 <storagemax> 0 <period> "P1"
addnode <type> "StorageDemand" <name> "G1_BETA_20.000" <undercost> 50000 <storagemax> 0 <period> "P2"
blockset "G1_ACME"
addnode <type> "Block" <name> "G1_ACME" <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> 910 <y> 0 <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True <node> "None"
blockset "G1_BETA"
addnode <type> "Block" <name> "G1_BETA" <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> 910 <y> 20 <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True <node> "None"
# End of Trim Opt. import file.
)";
    // One comparison of the whole text also catches lines that should not be there, which a search
    // for single lines cannot do.
    EXPECT_EQ(text, expected);
    // The missing rate goes to the log only, once per machine and new order node.
    EXPECT_EQ(log.text.str(), "No freight rates for: Mill1 - BETA.\n");
    // Amount times width summed over the orders: 300 + 100 + 120 = 520. BETA's 100 is included
    // even though no freight rate serves it.
    EXPECT_DOUBLE_EQ(totalDemand, 10 * 30 + 5 * 20 + 4 * 30);
}

// In batch form a batch node stands between the machine's process node and each pattern. It takes
// over the column x 420, and the columns behind it move right by 290: patterns to 710, storage and
// waste to 1000, customers to 1200.
TEST(ImportFile, BatchMode)
{
    ImportCounters counters;
    TrimModel m;
    m.batch = 1;
    m.delay = 0;
    importLoad(m, machine, orders, rates);
    importAddEntry(m, "G1", 100, {{30, 30, 20}});
    const std::string text = write(m);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The settings that differ from the normal form are batchSizeTune True, batchTuneStopThreshold
    // 0 and batchSizeMode 1, against False, 100 and 0.
    EXPECT_EQ(linesOf(text)[0].rfind("addroot <CompressBlockNodes> True <batchSizeSolve> False <batchSizeTune> True "
                                      "<initialSolverAlgorithm> networkDualSolve <BatLP> dualSolve <batchSizePeriods> 1 "
                                      "<batchTuneStopThreshold> 0 <batchTuneTries> 99999 <batchSizeMode> 1 ",
                                      0),
              0u);
    // The cost of 10 stays on the arc that leaves the process node, now ending at the batch node,
    // and the arc from batch to pattern costs 0. Charging both would count the pattern twice.
    // Unlike other nodes, the batch node repeats its coordinates in the second period.
    const char *const expected[] = {
        R"(addnode <type> "Batch" <name> "G1_Batch_0_PM1_100" <singlePeriodSetups> True <x> 420 <y> 0 <flow> 0 <fixed> False <minrunlength> 0 <batchsize> 1 <setup> 0 <period> "P1")",
        R"(addnode <type> "Batch" <name> "G1_Batch_0_PM1_100" <singlePeriodSetups> True <x> 420 <y> 0 <flow> 0 <fixed> False <minrunlength> 0 <batchsize> 1 <setup> 0 <period> "P2")",
        R"(addattach <node> "G1_Batch_0_PM1_100" <commodity> "Deckle100" <in> True)",
        R"(addattach <node> "G1_Batch_0_PM1_100" <commodity> "Deckle100" <in> False)",
        R"(addnode <type> "Process" <name> "G1_Pattern_0_PM1_100" <x> 710 <y> 0 <period> "P1")",
        R"(addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Batch_0_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P1")",
        R"(addarc <commodity> "Deckle100" <from> "G1_PM1_100" <to> "G1_Batch_0_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "P2")",
        R"(addarc <commodity> "Deckle100" <from> "G1_Batch_0_PM1_100" <to> "G1_Pattern_0_PM1_100" <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> "P1")",
        R"(addnode <type> "StorageDemand" <name> "G1_PM1_30.000" <x> 1000 <y> 40 <storagemax> 0 <period> "P1")",
        R"(addnode <type> "Demand" <name> "G1_Waste" <x> 1000 <y> 240 <amount> 0 <fixed> False <period> "P1")",
        R"(addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <x> 1200 <y> 0 <undercost> 50000 <storagemax> 0 <demandamount> 10 <period> "P1")",
    };
    for (const char *line : expected)
        EXPECT_TRUE(hasLine(text, line)) << line;
    EXPECT_EQ(countLines(text, "<to> \"G1_Pattern_0_PM1_100\""), 1);   // batch to pattern, first period only
}

// The patterns-only form takes precedence over both batch and delay: batch is set and delay keeps
// its default, yet the header has the normal settings and the pattern stays at x 420.
TEST(ImportFile, PatternsOnly)
{
    ImportCounters counters;
    TrimModel m;
    m.batch = 1;   // no batch form without the rest of the model
    m.patternsOnly = 1;
    importLoad(m, machine, orders, rates);
    importAddEntry(m, "G1", 100, {{30, 30, 20}});
    const std::string text = write(m);
    // All commodities and periods are still declared, even Machine_Time, which nothing here refers
    // to. What follows is the pattern node and its attachments, without machines, arcs, storage or
    // customers.
    const std::string expected = R"(addroot <CompressBlockNodes> True <batchSizeSolve> False <batchSizeTune> False <initialSolverAlgorithm> networkDualSolve <BatLP> dualSolve <batchSizePeriods> 1 <batchTuneStopThreshold> 100 <batchTuneTries> 99999 <batchSizeMode> 0 <batchSizePeriods> 9999 <batchSizeResolveFrequency> 5
addcommodity <name> "Deckle100"
addcommodity <name> "DemandWidth20"
addcommodity <name> "DemandWidth30"
addcommodity <name> "Waste"
addcommodity <name> "Machine_Time"
addperiod <name> "P1"
addperiod <name> "P2"
addnode <type> "Process" <name> "G1_Pattern_0_PM1_100" <x> 420 <y> 0 <period> "P1"
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "Deckle100" <in> True <quantity> -1
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "DemandWidth30" <in> False <quantity> 2
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "DemandWidth20" <in> False <quantity> 1
addattach <node> "G1_Pattern_0_PM1_100" <commodity> "Waste" <in> False <quantity> 20
# End of Trim Opt. import file.
)";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(totalDemand, 0.0);   // no order lines, no demand counted
}

// With delay on, every rate between a mill and a customer becomes its own route: storage node,
// delay node of the mode, demand node. Air has 0 periods to delay and Truck 1, the last field of
// their rate lines. The freight cost lies on the arc into the delay node and the arc out of it
// costs 0, so it is paid once. The customer column moves from x 910 to 1200 to make room.
TEST(ImportFile, DelayNodesPerTransportMode)
{
    ImportCounters counters;
    TrimModel m;   // delay is on by default
    importLoad(m, machine, orders, rates);
    importAddEntry(m, "G1", 100, {{30, 30, 20}});
    const std::string text = write(m);
    // Two modes from Mill1 to ACME: two delay nodes per period, both in row 0; costs
    // 80 / 2000 x 2.5 x 30 = 3 and 40 / 2000 x 2.5 x 30 = 1.5.
    const char *const expected[] = {
        R"(addnode <type> "Delay" <name> "Air_G1_ACME_30.000" <x> 910 <y> 0 <periodstodelay> 0 <period> "P1")",
        R"(addnode <type> "Delay" <name> "Air_G1_ACME_30.000" <periodstodelay> 0 <period> "P2")",
        R"(addattach <node> "Air_G1_ACME_30.000" <commodity> "DemandWidth30" <in> True)",
        R"(addattach <node> "Air_G1_ACME_30.000" <commodity> "DemandWidth30" <in> False)",
        R"(addarc <commodity> "DemandWidth30" <from> "G1_PM1_30.000" <to> "Air_G1_ACME_30.000" <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> "P2" <cost> 3)",
        R"(addarc <commodity> "DemandWidth30" <from> "Air_G1_ACME_30.000" <to> "G1_ACME_30.000" <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> "P1" <cost> 0)",
        R"(addnode <type> "Delay" <name> "Truck_G1_ACME_30.000" <x> 910 <y> 0 <periodstodelay> 1 <period> "P1")",
        R"(addarc <commodity> "DemandWidth30" <from> "G1_PM1_30.000" <to> "Truck_G1_ACME_30.000" <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> "P1" <cost> 1.5)",
        R"(addnode <type> "StorageDemand" <name> "G1_ACME_30.000" <x> 1200 <y> 0 <undercost> 50000 <storagemax> 0 <demandamount> 10 <period> "P1")",
        R"(addnode <type> "Block" <name> "G1_ACME" <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> 1200 <y> 0 <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True <node> "None")",
    };
    for (const char *line : expected)
        EXPECT_TRUE(hasLine(text, line)) << line;
    // Two modes times two periods make 4.
    EXPECT_EQ(countLines(text, "addnode <type> \"Delay\""), 4);   // the P2 order of the same node adds none
    // One arc into the Truck node for each period. A second pass for the P2 order would raise this
    // to 4.
    EXPECT_EQ(countLines(text, "<to> \"Truck_G1_ACME_30.000\""), 2);
    // No rate for BETA: no delay node, no arc into its demand node.
    EXPECT_EQ(countLines(text, "<to> \"G1_BETA_20.000\""), 0);
}

// Complements the two modes that share a row in the test above: here one mode serves two demand
// nodes, and the row moves on by 20 for the second.
TEST(ImportFile, DelayRowAdvancesPerNewDemandNodeWithRates)
{
    ImportCounters counters;
    TrimModel m;
    importLoad(m, machine, "P1,G1,30,10,ACME\nP1,G1,20,5,ACME\n", "ACME,Mill1,Truck,40,1\n");
    importAddEntry(m, "G1", 100, {{30, 30, 20}});
    const std::string text = write(m);
    // Width 20 gets row 0 although its order was entered after the one for 30, so rows follow the
    // model's own order of the demand nodes and not the input.
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Delay" <name> "Truck_G1_ACME_20.000" <x> 910 <y> 0 <periodstodelay> 1 <period> "P1")"));
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Delay" <name> "Truck_G1_ACME_30.000" <x> 910 <y> 20 <periodstodelay> 1 <period> "P1")"));
}

TEST(ImportFile, MachineRowsGroupsAndWasteFormat)
{
    ImportCounters counters;
    TrimModel m;
    m.delay = 0;
    // Mill0's machine makes a grade without orders: it writes nothing and takes no row. PM1 makes
    // two grades: one machine node, two process nodes in consecutive rows.
    importLoad(m, "Mill0,PM0,G9,100,500,2.5,1\nMill1,PM1,G1,100,500,2.5,1\nMill1,PM1,G2,100,300,2.5,1\n",
         "P1,G1,30,10,ACME\nP1,G2,50,3,ACME\n", "");
    importAddEntry(m, "G1", 100, {{30, 30}});
    // The list starts empty because the helper would compute a waste of exactly 100 - 50 - 50 = 0.
    // The pattern is built by hand to give it 5e-9 instead, a remainder such as rounding leaves
    // behind.
    PatternCompPattern *g2 = importAddEntry(m, "G2", 100, {});
    auto *almostFull = new Pattern;
    almostFull->widths = {50, 50};
    almostFull->waste = 5e-9;
    g2->patterns->insert(almostFull, nullptr);
    // Two equal lines are expected: ACME has one demand node for G1 and one for G2, and PM1 at
    // Mill1 makes both. Mill0 is not reported, since its grade has no orders.
    ImportLogCapture log;
    const std::string text = write(m);
    // With a single period a machine has one node line, so 1 also shows that the second grade of
    // PM1 did not write the machine again.
    EXPECT_EQ(countLines(text, "addnode <type> \"Machine\""), 1);
    EXPECT_EQ(countLines(text, "PM0"), 0);
    // The y of 210 is the same as for the only machine in the first test, which shows that PM0
    // used up no row. The process node of G2 follows one row lower, at 210 + 50 = 260.
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Machine" <name> "M_PM1" <x> 10 <y> 210 <period> "P1" <fixed> False <min> 0 <max> 7 <cost> 0 <overcost> +infinity)"));
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Process" <name> "G1_PM1_100" <x> 180 <y> 210 <period> "P1")"));
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Process" <name> "G2_PM1_100" <x> 180 <y> 260 <period> "P1")"));
    // Pattern rows run on from machine to machine; a waste below 1e-8 is written as 0.
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Process" <name> "G2_Pattern_0_PM1_100" <x> 420 <y> 20 <period> "P1")"));
    // The stored waste is 5e-9, so 0 here comes from the cut-off; general number formatting alone
    // would give 5e-09.
    EXPECT_TRUE(hasLine(text, R"(addattach <node> "G2_Pattern_0_PM1_100" <commodity> "Waste" <in> False <quantity> 0)"));
    // Storage rows: G1_PM1 in row 2, G2_PM1 in row 3, then the waste nodes in rows 4 and 5.
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "StorageDemand" <name> "G2_PM1_50.000" <x> 710 <y> 60 <storagemax> 0 <period> "P1")"));
    // Waste nodes stand 80 apart, so row 5 gives y 400, while storage nodes stand 20 apart and row
    // 3 gives 60.
    EXPECT_TRUE(hasLine(text, R"(addnode <type> "Demand" <name> "G2_Waste" <x> 710 <y> 400 <amount> 0 <fixed> False <period> "P1")"));
    // No rates at all: one log line per new order node and machine of its grade.
    EXPECT_EQ(log.text.str(), "No freight rates for: Mill1 - ACME.\nNo freight rates for: Mill1 - ACME.\n");
}

// Calls the naming and cost functions directly. No file is written, so totalDemand does not change
// and needs no ImportCounters.
TEST(ImportFile, NamesAndFreightCost)
{
    TrimModel m;
    importLoad(m, "Mill1,PM2,G1,100,500,2.5,1\n", "P1,G1,12.5,10,ACME\n", "ACME,Mill1,Truck,40,1\n");
    PatternCompPattern *e = importAddEntry(m, "G1", 100, {});
    // Built by hand rather than taken from the model: the name goes into the node names, the
    // location selects the freight rate and lbsPerInch scales it.
    Cutter pm2;
    pm2.name = "PM2";
    pm2.location = "Mill1";
    pm2.lbsPerInch = 2.5;
    // The quotes are part of the returned name, so callers must not add their own. The parts are
    // grade, kind, pattern index, machine and deckle, and the deckle is written as 100, without
    // decimals.
    EXPECT_EQ(TrimModel::batchName(*e, pm2, 3), "\"G1_Batch_3_PM2_100\"");
    EXPECT_EQ(TrimModel::patternName(*e, pm2, 3), "\"G1_Pattern_3_PM2_100\"");
    Order order;
    order.customer = "ACME";
    order.width = 12.5;
    // 40 / 2000 is 0.02 per pound and 2.5 x 12.5 is 31.25 pounds, which gives 0.625.
    EXPECT_DOUBLE_EQ(m.freightCost(pm2, order, "Truck"), 40.0 / 2000 * 2.5 * 12.5);
    // A mode without a rate costs 0 and raises no error, so the result alone cannot tell a missing
    // rate from a free one.
    EXPECT_EQ(m.freightCost(pm2, order, "Rail"), 0.0);
}

// Every commodity a line of the file names is declared by an addcommodity line, the Deckle0 of a
// machine line without a width (stored, with no deckle width of its own) among them.
TEST(ImportFile, EveryNamedCommodityIsDeclared)
{
    ImportCounters counters;
    TrimModel m;
    // The second machine line ends after the grade, which leaves PM2 with deckle 0 and quantity 0.
    importLoad(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1\n", "P1,G1,30,10,ACME\nP1,G1,20,4,ACME\n",
               "ACME,Mill1,Truck,12.5,0\n");
    // The zero deckle is not listed among the widths, so Deckle0 has to reach the declarations by
    // another way than this list.
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{100}));
    importAddEntry(m, "G1", 100, {{30, 30, 20}, {20}});
    // An entry for deckle 0 gives PM2 something to write. It holds no patterns, so the process
    // node G1_PM2_0 is the one that names Deckle0.
    importAddEntry(m, "G1", 0, {});
    ImportLogCapture log;
    const std::string text = write(m);
    std::vector<std::string> declared, named;
    for (const std::string &line : linesOf(text)) {
        const std::string nameTag = "addcommodity <name> \"";
        if (line.rfind(nameTag, 0) == 0) {
            // Cuts off the tag in front and the closing quote behind. For Waste the line has 27
            // characters and the tag 21, which leaves 27 - 21 - 1 = 5.
            declared.push_back(line.substr(nameTag.size(), line.size() - nameTag.size() - 1));
            continue;
        }
        const size_t at = line.find("<commodity> \"");
        // Nodes, periods, sets and blocks name no commodity and are passed over.
        if (at == std::string::npos)
            continue;
        // 13 is the length of the searched tag with its space and opening quote, so start is the
        // first character of the name. Change both together.
        const size_t start = at + 13;
        named.push_back(line.substr(start, line.find('"', start) - start));
    }
    // Equality of the vectors also fixes the order, with deckles and widths ascending though 30
    // was ordered first, and rules out a commodity declared twice.
    EXPECT_EQ(declared, (std::vector<std::string>{"Deckle0", "Deckle100", "DemandWidth20", "DemandWidth30", "Waste",
                                                  "Machine_Time"}));
    for (const std::string &name : named)
        EXPECT_NE(std::find(declared.begin(), declared.end(), name), declared.end()) << name;
    // Makes sure Deckle0 is really used. The loop above would also pass if no line named it.
    EXPECT_TRUE(hasLine(text, R"(addattach <node> "G1_PM2_0" <commodity> "Deckle0" <quantity> 0 <in> False)"));
}
