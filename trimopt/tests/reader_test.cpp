// Machines, orders and freight-rate readers, the demand by grade, period and width, the
// import-file names and the order demand lines.
#include "trimopt/trimmodel.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <locale>
#include <sstream>

using namespace trimopt;

namespace {

struct ReadResult {
    std::string out;
    std::string err;
};

ReadResult readMachines(TrimModel &m, const std::string &text)
{
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream in(text);
    m.readMachineLines(in);
    return {out.text(), err.text()};
}

ReadResult readOrders(TrimModel &m, const std::string &text)
{
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream in(text);
    m.readOrderLines(in);
    return {out.text(), err.text()};
}

ReadResult readRates(TrimModel &m, const std::string &text)
{
    StreamCapture out(std::cout), err(std::cerr);
    std::istringstream in(text);
    m.readFreightRateLines(in);
    return {out.text(), err.text()};
}

std::vector<Order> storedOrders(const TrimModel &m)
{
    std::vector<Order> out;
    skipListIterator<Order> it(m.orders);
    it.first(nullptr);
    while (Order *o = it.next())
        out.push_back(*o);
    return out;
}

const PeriodDemand *demandOf(const TrimModel &m, const QString &grade, const QString &period)
{
    for (const GradeDemand &g : m.gradeDemands) {
        if (g.grade != grade)
            continue;
        for (const PeriodDemand &p : g.periods) {
            if (p.period == period)
                return &p;
        }
    }
    return nullptr;
}

const char *const machineLine = "Mill1,PM1,G1,100,500,2.5,1\n";

}  // namespace

TEST(Readers, OrdersAreCheckedAgainstTheMachines)
{
    TrimModel m;
    readMachines(m, machineLine);
    ReadResult r = readOrders(m, "P1,G1,12.5,10,ACME\nP1,G1,0,10,ACME\nP1,G1,101,5,ACME\n");
    EXPECT_EQ(r.out, "Width must be > 0.0.\n"
                     "Warning: Order number 2 is bad.\n\n"
                     "Warning: No machine can process order number 3. Check grade and demand width.\n");
    auto orders = storedOrders(m);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].grade, "G1");
    EXPECT_EQ(orders[0].period, "P1");
    EXPECT_EQ(orders[0].customer, "ACME");
    EXPECT_EQ(orders[0].width, 12.5);
    EXPECT_EQ(orders[0].quantity, 10);
}

TEST(Readers, BadOrderLines)
{
    struct Case {
        const char *line;
        const char *out;
    };
    const Case cases[] = {
        // A doubled comma shifts the fields: the customer text becomes the quantity.
        {"P1,,12.5,10,ACME\n", "Quantity must be > 0.\nWarning: Order number 1 is bad.\n\n"},
        {"P1,G1,12.5,10\n", "Warning: Order number 1 is bad.\n\n"},
        {"P1,G1,-3,10,ACME\n", "Width must be > 0.0.\nWarning: Order number 1 is bad.\n\n"},
        {"P1,G1,12.5,0,ACME\n", "Quantity must be > 0.\nWarning: Order number 1 is bad.\n\n"},
        {"P1,G1,100,1,ACME\n", ""},   // exactly the machine's width
        {"P1,G2,10,1,ACME\n", "Warning: No machine can process order number 1. Check grade and demand width.\n"},
        {",,P1,,G1,,12.5,,10,,ACME,extra\n", ""},
    };
    for (const Case &c : cases) {
        TrimModel m;
        readMachines(m, machineLine);
        EXPECT_EQ(readOrders(m, c.line).out, c.out) << c.line;
    }
}

TEST(Readers, EmptyLinesAreSkippedButCounted)
{
    TrimModel m;
    readMachines(m, machineLine);
    ReadResult r = readOrders(m, "\nP1,G1,0,10,ACME\n\nP1,G1,200,1,ACME\nP1,G1,10,1,ACME\n");
    EXPECT_EQ(r.out, "Width must be > 0.0.\nWarning: Order number 2 is bad.\n\n"
                     "Warning: No machine can process order number 4. Check grade and demand width.\n");
    EXPECT_EQ(m.orders.count(), 1);
    EXPECT_EQ(m.periods, (std::vector<QString>{"P1"}));
}

TEST(Readers, FinalLineWithoutBreakIsRead)
{
    TrimModel m;
    readMachines(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1,120,500,2.5,1");
    EXPECT_EQ(m.machines.count(), 2);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{100, 120}));
    readOrders(m, "P1,G1,12.5,10,ACME\nP1,G1,110,4,ACME");
    EXPECT_EQ(m.orders.count(), 2);
    readRates(m, "ACME,Mill1,Truck,40,1");
    EXPECT_EQ(m.freightRates.count(), 1);
}

TEST(Readers, EqualOrdersMergeAndDemandIsOnePerWidth)
{
    TrimModel m;
    readMachines(m, machineLine);
    readOrders(m,
               "P1,G1,12.5,10,ACME\n"
               "P1,G1,12.5,10,ACME\n"    // the same order again: merged
               "P1,G1,12.5,5,BETA\n"     // another customer, the same width
               "P1,G1,20,3,ACME\n"
               "P2,G1,12.5,7,ACME\n");
    auto orders = storedOrders(m);
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[0].customer, "ACME");
    EXPECT_EQ(orders[0].width, 12.5);
    EXPECT_EQ(orders[0].quantity, 20);
    // Demand: each accepted order's own quantity, one entry per distinct width.
    const PeriodDemand *p1 = demandOf(m, "G1", "P1");
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->widths.size(), 2u);
    EXPECT_EQ(p1->widths[0].width, 12.5);
    EXPECT_EQ(p1->widths[0].quantity, 25);
    EXPECT_EQ(p1->widths[1].width, 20);
    EXPECT_EQ(p1->widths[1].quantity, 3);
    const PeriodDemand *p2 = demandOf(m, "G1", "P2");
    ASSERT_NE(p2, nullptr);
    ASSERT_EQ(p2->widths.size(), 1u);
    EXPECT_EQ(p2->widths[0].quantity, 7);
}

TEST(Readers, GradesSortedPeriodsInFirstAppearance)
{
    TrimModel m;
    readMachines(m, "M,A,G2,100\nM,B,G10,100\nM,C,g1,100\nM,D,G1,100\n");
    readOrders(m, "P3,G2,10,1,X\nP1,g1,10,1,X\nP2,G10,10,1,X\nP1,G1,10,1,X\n");
    EXPECT_EQ(m.grades, (std::vector<QString>{"G1", "G10", "G2", "g1"}));
    EXPECT_EQ(m.periods, (std::vector<QString>{"P3", "P1", "P2"}));
    ASSERT_EQ(m.gradeDemands.size(), 4u);
    EXPECT_EQ(m.gradeDemands.front().grade, "G2");   // demand records in order of appearance
}

TEST(Readers, OrderTextsAreLatin1)
{
    TrimModel m;
    readMachines(m, "Mill1,PM1,G\xc3\xa9,100\n");   // UTF-8 in both files
    ReadResult r = readOrders(m, "P1,G\xc3\xa9,10,1,ACME\nP1,G\xe9,10,1,ACME\n");
    EXPECT_EQ(r.out, "Warning: No machine can process order number 1. Check grade and demand width.\n");
    ASSERT_EQ(m.orders.count(), 1);
    EXPECT_EQ(m.grades, (std::vector<QString>{QString::fromUtf8("G\xc3\xa9")}));
}

TEST(Readers, MachineLines)
{
    TrimModel m;
    ReadResult r = readMachines(m,
                                "Mill1,PM1,G1,120,500,2.5,1\n"
                                "Mill1,PM1,G1,90,1,1,1\n"     // duplicate: dropped, but its width counts
                                "\n"
                                "Mill2,PM3,G2\n"              // no width: stored, adds no width
                                "Mill1,PM1,G2,100,10\n");
    EXPECT_EQ(r.err,
              "Could not set Width of cutter.\nCould not set Capacity of cutter.\n"
              "Could not set Lbs/Inch of cutter.\nCould not set WasteCost of cutter.\n"
              "Could not set Lbs/Inch of cutter.\nCould not set WasteCost of cutter.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(m.machines.count(), 3);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{90, 100, 120}));
    Cutter key;
    key.location = "Mill1", key.name = "PM1", key.grade = "G1";
    Cutter *first = nullptr;
    ASSERT_EQ(m.machines.find(key, &first), 0);
    EXPECT_EQ(first->width, 120);
    EXPECT_EQ(first->capacity, 500);
    EXPECT_EQ(first->lbsPerInch, 2.5);
    key.location = "Mill2", key.name = "PM3", key.grade = "G2";
    Cutter *noWidth = nullptr;
    ASSERT_EQ(m.machines.find(key, &noWidth), 0);
    EXPECT_FALSE(noWidth->hasWidth);
    EXPECT_EQ(noWidth->width, 0.0);
    EXPECT_EQ(noWidth->capacity, 0.0);
}

// The import file names a machine's nodes by its name (M_PM1, G1_PM1_100, G1_PM1_30.000): a
// namesake at another mill would take over the first one's nodes, capacity and freight costs. It
// is refused, named; namesakes at one mill (one machine making two grades) share their machine node.
TEST(Readers, MachineNamedLikeOneAtAnotherMillIsRefused)
{
    TrimModel m;
    ReadResult r = readMachines(m,
                                "Mill1,PM1,G1,100,500,2.5,1\n"
                                "Mill2,PM1,G1,100,300,2.5,1\n"   // same name, grade and width elsewhere
                                "Mill1,PM1,G2,90,200,2.5,1\n"    // the same machine, another grade
                                "Mill2,PM1,G3,80,100,1,1\n"      // same name, another grade elsewhere
                                "Mill2,PM2,G1,110,300,2.5,1\n");
    EXPECT_EQ(r.out, "Warning: Machine line 2 has the name of a machine at Mill1.\n"
                     "Warning: Machine line 4 has the name of a machine at Mill1.\n");
    EXPECT_EQ(m.machines.count(), 3);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{90, 100, 110}));
    Cutter key;
    key.location = "Mill1", key.name = "PM1", key.grade = "G1";
    Cutter *kept = nullptr;
    ASSERT_EQ(m.machines.find(key, &kept), 0);
    EXPECT_EQ(kept->capacity, 500);
    // An order only the refused machine could make is not taken.
    ReadResult orders = readOrders(m, "P1,G3,10,1,ACME\nP1,G1,10,1,ACME\n");
    EXPECT_EQ(orders.out, "Warning: No machine can process order number 1. Check grade and demand width.\n");
}

// Widths the import file writes alike would share one order demand node or storage node (width
// with three decimals, within a grade) or one DemandWidth commodity (six digits, all grades); the
// later order's demand would replace the earlier one's. The later order is refused, named.
TEST(Readers, OrderWidthsWrittenAlikeAreRefused)
{
    struct Case {
        const char *orders;
        const char *warning;   // empty: both orders taken
        int stored;
    };
    const Case cases[] = {
        {"P1,G1,12.3451,10,ACME\nP1,G1,12.3454,20,ACME\n",
         "Warning: Order number 2 is refused: the import file cannot tell its width 12.3454 from the width 12.3451.\n", 1},
        // Another customer or period: still the one storage node G1_PM1_12.345.
        {"P1,G1,12.3451,10,ACME\nP2,G1,12.3454,20,BETA\n",
         "Warning: Order number 2 is refused: the import file cannot tell its width 12.3454 from the width 12.3451.\n", 1},
        // Another grade: its own node names, and the commodities differ.
        {"P1,G1,12.3451,10,ACME\nP1,G2,12.3454,20,ACME\n", "", 2},
        // One commodity DemandWidth12.3456 for both, across grades.
        {"P1,G1,12.34561,10,ACME\nP1,G2,12.34564,20,ACME\n",
         "Warning: Order number 2 is refused: the import file cannot tell its width 12.34564 from the width 12.34561.\n", 1},
        {"P1,G1,1234567,10,ACME\nP1,G1,1234568,20,ACME\n",
         "Warning: Order number 2 is refused: the import file cannot tell its width 1234568 from the width 1234567.\n", 1},
        // Equal widths merge or stand side by side as before; widths 0.001 apart are told apart.
        {"P1,G1,12.5,10,ACME\nP1,G1,12.5,5,BETA\nP2,G1,12.5,1,ACME\nP1,G1,12.501,1,ACME\n", "", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orders);
        TrimModel m;
        readMachines(m, "Mill1,PM1,G1,2000000,500,2.5,1\nMill1,PM1,G2,2000000,500,2.5,1\n");
        ReadResult r = readOrders(m, c.orders);
        EXPECT_EQ(r.out, c.warning);
        EXPECT_EQ(m.orders.count(), c.stored);
        // The refused order adds no demand.
        int demandItems = 0;
        for (const GradeDemand &g : m.gradeDemands)
            for (const PeriodDemand &p : g.periods)
                demandItems += static_cast<int>(p.widths.size());
        EXPECT_EQ(demandItems, c.stored == 4 ? 3 : c.stored);
    }
}

TEST(Readers, NoMachinesNoOrders)
{
    TrimModel m;
    readMachines(m, "");
    ReadResult r = readOrders(m, "P1,G1,10,1,A\nP1,G1,20,1,B\n");
    EXPECT_EQ(r.out, "Warning: No machine can process order number 1. Check grade and demand width.\n"
                     "Warning: No machine can process order number 2. Check grade and demand width.\n");
    EXPECT_EQ(m.orders.count(), 0);
    EXPECT_TRUE(m.gradeDemands.empty());
}

TEST(Readers, DuplicateFreightRateIsReportedAndTheFirstKept)
{
    TrimModel m;
    ReadResult r = readRates(m, "ACME,Mill1,Truck,40,1\n\nACME,Mill1,Truck,12.5,2\nACME,Mill1,Rail,30\n");
    EXPECT_EQ(r.out, "Duplicate Freight Rate: Customer: ACME Mill: Mill1 Mode: Truck Rate: 12.5 Delay: 2\n");
    EXPECT_EQ(m.freightRates.count(), 2);
    FreightRate key{"ACME", "Mill1", "Truck"};
    FreightRate *stored = nullptr;
    ASSERT_EQ(m.freightRates.find(key, &stored), 0);
    EXPECT_EQ(stored->rate, 40);
    // Group find by customer and mill gives both modes.
    skipListGroupIterator<FreightRate> it(m.freightRates, &freightRateCustMillComp);
    FreightRate *first = nullptr;
    ASSERT_EQ(it.findGroup(key, &first), 0);
    EXPECT_EQ(first->mode, "Rail");
    int n = 0;
    while (it.nextInGroup())
        ++n;
    EXPECT_EQ(n, 2);
}

TEST(Readers, NamesThatWouldNotLoadAreRefused)
{
    const std::string longText(250, 'x');
    TrimModel m;
    ReadResult machines = readMachines(m, "Mill1,PM1,G1,100\nMill1,P\"M,G1,150\nMill1,PM2," + longText + ",200\n");
    EXPECT_EQ(machines.out,
              "Warning: Machine line 2 has a name with a double quote or longer than 255 characters.\n"
              "Warning: Machine line 3 has a name with a double quote or longer than 255 characters.\n");
    EXPECT_EQ(m.machines.count(), 1);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{100}));

    ReadResult orders = readOrders(m, "P1,G1,10,1,AC\"ME\nP1,G1,10,1," + longText +
                                          "\nP1,G1,10,1,ACME\nP" + std::string(255, '1') + ",G1,10,1,ACME\n");
    EXPECT_EQ(orders.out,
              "Warning: Order number 1 has a name with a double quote or longer than 255 characters.\n"
              "Warning: Order number 2 has a name with a double quote or longer than 255 characters.\n"
              "Warning: Order number 4 has a name with a double quote or longer than 255 characters.\n");
    EXPECT_EQ(m.orders.count(), 1);

    // A mode whose delay node names (mode_grade_customer_width, here 1 + 14 more) would be too long.
    ReadResult rates = readRates(m, "ACME,Mill1,Truck,1,1\nACME,Mill1," + std::string(241, 'm') +
                                        ",1,1\nACME,Mill1," + std::string(240, 'm') + ",1,1\n");
    EXPECT_EQ(rates.out,
              "Warning: Freight rate line 2 has a name with a double quote or longer than 255 characters.\n");
    EXPECT_EQ(m.freightRates.count(), 2);
}

// A negative deckle would leave the pattern program unbounded: its line is refused, named, and
// adds no width; a deckle of 0 cuts nothing and stays.
TEST(Readers, NegativeMachineWidthsAreRefused)
{
    TrimModel m;
    ReadResult machines = readMachines(m,
                                       "M,A,G1,-50,1,1,1\n"
                                       "M,B,G1,-0.001,1,1,1\n"
                                       "M,C,G1,0,1,1,1\n"
                                       "M,D,G1,100,1,1,1\n"
                                       "M,A,G1,-20,1,1,1\n");
    EXPECT_EQ(machines.out, "Warning: Machine line 1 has a width below 0.\n"
                            "Warning: Machine line 2 has a width below 0.\n"
                            "Warning: Machine line 5 has a width below 0.\n");
    EXPECT_EQ(m.machines.count(), 2);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{0, 100}));
}

// Numbers the solver cannot take (it aborts on a deckle of 1e30) or the import file cannot write
// refuse their line, named; a number just below the solver's infinity is kept.
TEST(Readers, NumbersBeyondTheSolversRangeAreRefused)
{
    TrimModel m;
    ReadResult machines = readMachines(m,
                                       "M,A,G1,inf,1,1,1\n"
                                       "M,B,G1,1e30,1,1,1\n"
                                       "M,C,G1,100,nan,1,1\n"
                                       "M,D,G1,100,1,-1e20,1\n"
                                       "M,E,G1,100,1,1,INFINITY\n"
                                       "M,F,G1,100,9.9e19,1,1\n");
    EXPECT_EQ(machines.out, "Warning: Machine line 1 has a number that is infinite, not a number or of 1e20 or more.\n"
                            "Warning: Machine line 2 has a number that is infinite, not a number or of 1e20 or more.\n"
                            "Warning: Machine line 3 has a number that is infinite, not a number or of 1e20 or more.\n"
                            "Warning: Machine line 4 has a number that is infinite, not a number or of 1e20 or more.\n"
                            "Warning: Machine line 5 has a number that is infinite, not a number or of 1e20 or more.\n");
    EXPECT_EQ(m.machines.count(), 1);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{100}));

    // An order no kept machine is as wide as stays out; a NaN width is never cut.
    ReadResult orders = readOrders(m, "P1,G1,1e30,1,ACME\nP1,G1,nan,1,ACME\nP1,G1,10,1,ACME\n");
    EXPECT_EQ(orders.out, "Warning: No machine can process order number 1. Check grade and demand width.\n"
                          "Warning: No machine can process order number 2. Check grade and demand width.\n");
    EXPECT_EQ(m.orders.count(), 1);

    ReadResult rates = readRates(m, "ACME,M,Truck,nan,1\nACME,M,Rail,1e300,1\nACME,M,Ship,1,-inf\nACME,M,Air,1,1\n");
    EXPECT_EQ(rates.out,
              "Warning: Freight rate line 1 has a number that is infinite, not a number or of 1e20 or more.\n"
              "Warning: Freight rate line 2 has a number that is infinite, not a number or of 1e20 or more.\n"
              "Warning: Freight rate line 3 has a number that is infinite, not a number or of 1e20 or more.\n");
    EXPECT_EQ(m.freightRates.count(), 1);
}

// tav_ui takes no negative periods to delay (each delay node line of the rate would be refused on
// import): the line is refused, named; a delay of 0 or a fraction of a period stays.
TEST(Readers, NegativeFreightDelaysAreRefused)
{
    TrimModel m;
    ReadResult rates = readRates(m,
                                 "ACME,Mill1,Truck,12.5,-1\n"
                                 "ACME,Mill1,Rail,12.5,-0.001\n"
                                 "ACME,Mill1,Ship,12.5,0\n"
                                 "ACME,Mill1,Air,12.5,0.5\n"
                                 "ACME,Mill1,Van,12.5\n");   // no delay: 0
    EXPECT_EQ(rates.out, "Warning: Freight rate line 1 has a delay below 0.\n"
                         "Warning: Freight rate line 2 has a delay below 0.\n");
    EXPECT_EQ(m.freightRates.count(), 3);
}

// Delay nodes are named by mode, grade, customer and width, not by mill: with delay nodes on, a
// rate of one mode to a customer from a second mill that makes one of the customer's grades would
// share the first mill's delay nodes, which hold one delay. With another delay it is refused.
TEST(Readers, RatesSharingDelayNodesWithAnotherDelayAreRefused)
{
    struct Case {
        const char *name;
        int delayNodes;
        const char *machines;
        const char *rates;
        const char *warning;
        int stored;
    };
    const char *const twoMills = "Mill1,PM1,G1,100,500,2.5,1\nMill2,PM2,G1,100,500,2.5,1\n";
    const char *const refused = "Warning: Freight rate line 2 is refused: its delay 2 differs from the delay 0.5 of "
                                "mode Truck from Mill1 to ACME, whose delay nodes it would share.\n";
    const Case cases[] = {
        {"another delay", 1, twoMills, "ACME,Mill1,Truck,12.5,0.5\nACME,Mill2,Truck,1,2\n", refused, 1},
        {"the same delay", 1, twoMills, "ACME,Mill1,Truck,12.5,2\nACME,Mill2,Truck,1,2\n", "", 2},
        {"another mode", 1, twoMills, "ACME,Mill1,Truck,12.5,0.5\nACME,Mill2,Rail,1,2\n", "", 2},
        {"another customer", 1, twoMills, "ACME,Mill1,Truck,12.5,0.5\nBETA,Mill2,Truck,1,2\n", "", 2},
        {"no grade of the customer in common", 1, "Mill1,PM1,G1,100,500,2.5,1\nMill2,PM2,G2,100,500,2.5,1\n",
         "ACME,Mill1,Truck,12.5,0.5\nACME,Mill2,Truck,1,2\n", "", 2},
        {"no delay nodes", 0, twoMills, "ACME,Mill1,Truck,12.5,0.5\nACME,Mill2,Truck,1,2\n", "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrimModel m;
        m.delay = c.delayNodes;
        readMachines(m, c.machines);
        readOrders(m, "P1,G1,30,10,ACME\nP1,G2,30,10,BETA\n");
        ReadResult r = readRates(m, c.rates);
        EXPECT_EQ(r.out, c.warning);
        EXPECT_EQ(m.freightRates.count(), c.stored);
    }
}

// An order whose demand node or customer set would carry the name of a node of the machines (a
// customer named like a machine, or "Waste") would turn that node into its own: refused, named.
TEST(Readers, OrdersNamedLikeMachineNodesAreRefused)
{
    TrimModel m;
    readMachines(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G2,100,500,2.5,1\n");
    ReadResult r = readOrders(m,
                              "P1,G1,30,10,PM1\n"      // G1_PM1_30.000: PM1's storage node
                              "P1,G1,30,10,Waste\n"    // customer set G1_Waste: the grade's waste node
                              "P1,G1,30,10,PM2\n"      // PM2 makes G2: G1_PM2 names nothing
                              "P1,G2,30,10,PM1\n"      // G2_PM1 names nothing either
                              "P1,G1,30,10,ACME\n");
    EXPECT_EQ(r.out, "Warning: Order number 1 is refused: its demand node or customer set would be named "
                     "\"G1_PM1_30.000\" like a node of the machines.\n"
                     "Warning: Order number 2 is refused: its demand node or customer set would be named "
                     "\"G1_Waste\" like a node of the machines.\n");
    EXPECT_EQ(m.orders.count(), 3);
}

// Names join their parts with "_": grade G1 with customer A_B and grade G1_A with customer B both
// give the demand node G1_A_B_30.000, where the later order's demand would replace the earlier
// one's. The later order is refused, named; the same grade and customer in another period share
// their node as they should.
TEST(Readers, OrdersSharingADemandNodeNameAreRefused)
{
    TrimModel m;
    readMachines(m, "Mill1,PM1,G1,100,500,2.5,1\nMill1,PM1,G1_A,100,500,2.5,1\n");
    ReadResult r = readOrders(m,
                              "P1,G1,30,10,A_B\n"
                              "P1,G1_A,30,20,B\n"
                              "P2,G1,30,5,A_B\n"
                              "P1,G1_A,20,20,B\n");
    EXPECT_EQ(r.out, "Warning: Order number 2 is refused: its demand node \"G1_A_B_30.000\" is that of grade G1 and "
                     "customer A_B.\n");
    EXPECT_EQ(m.orders.count(), 3);
    const PeriodDemand *p1 = demandOf(m, "G1_A", "P1");
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->widths.size(), 1u);
    EXPECT_EQ(p1->widths[0].width, 20);
}

TEST(Names, ImportFileNameFormats)
{
    Cutter c{"Mill1", "PM1", "G1", 180.4};
    EXPECT_EQ(c.processName(), "\"G1_PM1_180\"");
    EXPECT_EQ(c.machineNodeName(), "\"M_PM1\"");
    EXPECT_EQ(c.blockName(), "\"G1_PM1\"");
    EXPECT_EQ(c.storageDemandName(12.3456), "\"G1_PM1_12.346\"");
    Order o{1, "G1", "ACME", 12.5, 10, "P1"};
    EXPECT_EQ(o.demandNodeName(), "\"G1_ACME_12.500\"");
    EXPECT_EQ(o.customerSetName(), "\"G1_ACME\"");
    FreightRate r{"ACME", "Mill1", "Truck"};
    EXPECT_EQ(r.modeNodeName(o), "\"Truck_G1_ACME_12.500\"");
    EXPECT_TRUE(nameFits("\"" + QString(255, 'a') + "\""));
    EXPECT_FALSE(nameFits("\"" + QString(256, 'a') + "\""));
    EXPECT_TRUE(nameFits("\"" + QString(127, QChar(0xe9)) + "b\""));    // 255 bytes of UTF-8
    EXPECT_FALSE(nameFits("\"" + QString(128, QChar(0xe9)) + "\""));    // 256 bytes
    EXPECT_FALSE(nameFits("\"a\"b\""));
}

namespace {

struct DemandWriter {
    TrimModel m;
    skipList<QString> nodeNames{&strComp, 0, 3};
    skipList<QString> setNames{&strComp, 0, 3};
    int row = 0;
    int firstTime = -1;
    ~DemandWriter()
    {
        nodeNames.clearAndDelete();
        setNames.clearAndDelete();
    }
    std::string write(const Order &o)
    {
        std::ostringstream out;
        m.writeOrderDemand(out, o, nodeNames, setNames, row, firstTime);
        return out.str();
    }
};

}  // namespace

TEST(OrderDemand, NewNodeThenOneLinePerFurtherPeriod)
{
    totalDemand = 0;
    DemandWriter w;
    EXPECT_EQ(w.write(Order{1, "G1", "ACME", 12.5, 10, "P1"}),
              "addnode <type> \"StorageDemand\" <name> \"G1_ACME_12.500\" <x> 1200 <y> 0 <undercost> 50000 "
              "<storagemax> 0 <demandamount> 10 <period> \"P1\"\n"
              "addattach <node> \"G1_ACME_12.500\" <commodity> \"DemandWidth12.5\" <in> True\n"
              "addnodetoset \"G1_ACME\" \"G1_ACME_12.500\"\n");
    EXPECT_EQ(w.firstTime, 1);
    EXPECT_EQ(w.row, 1);
    EXPECT_EQ(w.write(Order{1, "G1", "ACME", 12.5, 4, "P2"}),
              "addnode <type> \"StorageDemand\" <name> \"G1_ACME_12.500\" <undercost> 50000 <storagemax> 0 "
              "<demandamount> 4 <period> \"P2\"\n");
    EXPECT_EQ(w.firstTime, 0);
    EXPECT_EQ(w.row, 1);
    EXPECT_EQ(totalDemand, 14 * 12.5);

    // A second width of the same customer: a new node one row lower, in the same set.
    std::string third = w.write(Order{1, "G1", "ACME", 20, 2, "P1"});
    EXPECT_NE(third.find("<x> 1200 <y> 20 "), std::string::npos);
    EXPECT_EQ(w.setNames.count(), 1);
    EXPECT_EQ(w.nodeNames.count(), 2);
    EXPECT_EQ(w.row, 2);
    EXPECT_EQ(totalDemand, 14 * 12.5 + 40);
}

TEST(OrderDemand, PositionsAndWidthNotations)
{
    struct Case {
        int batch, delay;
        double width;
        const char *x;
        const char *name;
        const char *commodity;
    };
    const Case cases[] = {
        {0, 0, 12.3456, "<x> 910 ", "\"G1_C_12.346\"", "\"DemandWidth12.3456\""},
        {1, 1, 7, "<x> 1490 ", "\"G1_C_7.000\"", "\"DemandWidth7\""},
        {1, 0, 36.25, "<x> 1200 ", "\"G1_C_36.250\"", "\"DemandWidth36.25\""},
        {0, 1, 123.4567, "<x> 1200 ", "\"G1_C_123.457\"", "\"DemandWidth123.457\""},
    };
    for (const Case &c : cases) {
        DemandWriter w;
        w.m.batch = c.batch, w.m.delay = c.delay;
        std::string text = w.write(Order{1, "G1", "C", c.width, 1, "P1"});
        EXPECT_NE(text.find(c.x), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("<name> ") + c.name), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("<commodity> ") + c.commodity), std::string::npos) << text;
    }
}

// Quantities stay within the int range the import file takes: a merge that would pass it is
// refused with the line's number, a larger quantity on one line is a bad line, and the demand of
// a width (all customers together) is kept in 64 bits.
TEST(Readers, QuantitiesDoNotOverflow)
{
    TrimModel m;
    readMachines(m, machineLine);
    ReadResult r = readOrders(m,
                              "P1,G1,10,2147483647,ACME\n"
                              "P1,G1,10,2147483647,ACME\n"    // merged: 4294967294, refused
                              "P1,G1,10,2147483647,BETA\n"    // another customer: its own order
                              "P1,G1,20,2147483646,ACME\n"
                              "P1,G1,20,1,ACME\n"             // exactly the largest quantity
                              "P1,G1,20,1,ACME\n"             // one more: refused
                              "P1,G1,30,2147483648,ACME\n"
                              "P1,G1,30,99999999999999999999999,ACME\n");
    EXPECT_EQ(r.out, "Warning: Order number 2 is refused: with it the quantity of its order would be 4294967294, "
                     "more than 2147483647.\n"
                     "Warning: Order number 6 is refused: with it the quantity of its order would be 2147483648, "
                     "more than 2147483647.\n"
                     "Quantity must be at most 2147483647.\nWarning: Order number 7 is bad.\n\n"
                     "Quantity must be at most 2147483647.\nWarning: Order number 8 is bad.\n\n");
    auto orders = storedOrders(m);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].customer, "ACME");
    EXPECT_EQ(orders[0].quantity, 2147483647);
    EXPECT_EQ(orders[1].customer, "ACME");
    EXPECT_EQ(orders[1].width, 20);
    EXPECT_EQ(orders[1].quantity, 2147483647);
    EXPECT_EQ(orders[2].customer, "BETA");
    EXPECT_EQ(orders[2].quantity, 2147483647);
    const PeriodDemand *p1 = demandOf(m, "G1", "P1");
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->widths.size(), 2u);
    EXPECT_EQ(p1->widths[0].quantity, 4294967294LL);
    EXPECT_EQ(p1->widths[1].quantity, 2147483647LL);

    // The writer gives the stored quantity as it is.
    totalDemand = 0;
    DemandWriter w;
    EXPECT_NE(w.write(orders[0]).find("<demandamount> 2147483647 "), std::string::npos);
    EXPECT_EQ(totalDemand, 2147483647.0 * 10);
}

TEST(OrderDemand, NumbersIgnoreTheUserLocale)
{
    std::locale german;
    try {
        german = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error &) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    std::locale saved = std::locale::global(german);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    TrimModel m;
    readMachines(m, "Mill1,PM1,G1,1000.5,500,2.5,1\n");
    readOrders(m, "P1,G1,12.5,1000,ACME\n");
    DemandWriter w;
    w.row = 1000;
    std::string text = w.write(storedOrders(m).at(0));
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(saved);
    EXPECT_EQ(m.deckleWidths, (std::vector<double>{1000.5}));
    EXPECT_NE(text.find("<y> 20000 "), std::string::npos) << text;
    EXPECT_NE(text.find("<demandamount> 1000 "), std::string::npos) << text;
    EXPECT_NE(text.find("\"DemandWidth12.5\""), std::string::npos) << text;
}
