// Purchase order states: booking by dates, grouping, the supplier chain values, the broker nodes and
// chains, the block lines, warnings and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/purchasestates.h"
#include "connector/parseStates/translator.h"

#include <algorithm>

namespace {

using statetest::Strings;

// Values go into the markup unescaped, so arguments must be plain text. An empty date still writes
// its element, as in <shipDate></shipDate>, which is how the tests below give an order without a
// ship date.
std::string Order(const std::string& supplier, const std::string& branch, const std::string& item,
                  const std::string& ship, const std::string& arrive, const std::string& quantity,
                  const std::string& cost = "2")
{
    return "<purchaseOrder><supplierCode>" + supplier + "</supplierCode><destinationBranchCode>" + branch +
           "</destinationBranchCode><itemCode>" + item + "</itemCode><shipDate>" + ship + "</shipDate><arriveDate>" +
           arrive + "</arriveDate><quantity>" + quantity + "</quantity><unitCost>" + cost +
           "</unitCost></purchaseOrder>";
}

// Joins the raw order text into one list, so a caller can pass several orders, or a hand-written
// fragment whose elements stand in another order than Order() gives them.
std::string PurchasePackage(const std::string& orders)
{
    return "<?xml version=\"1.0\"?>\n<vopr-extract><purchaseOrderList>" + orders +
           "</purchaseOrderList></vopr-extract>\n";
}

// Every test starts from the same small supply side: supplier S1 sells item I1 to branch B1 over
// three weekly periods. An order matching that triple takes the supplier road, while S8 and S9 are
// unknown here and lead to the broker.
class PurchaseStatesTest : public statetest::StateTest {
protected:
    PurchaseStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "0", "0", "DC"};
        translator.commodityMap["I1"].name = "Widget";
        translator.commodityMap["I2"].name = "Gadget";
        // A reference, not a copy: the periods must land in the translator's own horizon, since
        // Run() hands exactly that object to the state.
        PeriodHorizon& horizon = translator.periodHorizon;
        horizon.expectedPeriods = 3;
        horizon.periodSize = "Week";
        // The number of starts matches expectedPeriods above, and they run in ascending order. The
        // horizon begins on 2007-12-31 and its last week starts on 2008-01-14, so 2008-01-09 falls
        // into the period "2008-01-07" and 2008-02-01 lies beyond the end.
        for (const char* start : {"2007-12-31", "2008-01-07", "2008-01-14"})
            horizon.Build(start);
        tav::SupplyNode supply;
        supply.supplierCode = "S1";
        supply.supplierName = "Acme";
        supply.itemCode = "I1";
        supply.branchCode = "B1";
        supply.integrationId = "S1^I1";
        supply.name = "Acme^Widget";
        supply.longitude = "5";
        supply.latitude = "6";
        // The buckets repeat the horizon's three period starts. They matter beyond S1 itself: a
        // broker node takes its periods from a supplier item that has some, so these give the
        // broker its three lines in the tests below.
        for (const char* start : {"2007-12-31", "2008-01-07", "2008-01-14"}) {
            BucketData bucket;
            bucket.SetPeriod(start);
            bucket.SetQuantity(50);
            supply.buckets.push_back(bucket);
        }
        // The same node is stored under two keys: supplier^item here, and supplier^branch^item in
        // supplierItemMap below. The tests change the two maps separately, so an entry can exist
        // in one without the other.
        translator.supplierMap["S1^I1"] = supply;
        translator.supplierItemMap["S1^B1^I1"] = supply;
        // The registry is one instance shared by the whole process, so blocks registered by an
        // earlier test would still be there. Its groups 0 to 4 are emptied before each test and
        // again in the destructor.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }
    ~PurchaseStatesTest() override
    {
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    // The state works on the fixture's own translator and maps, so what it adds stays visible to
    // the test afterwards and to the next Run() of the same test. The result is "ok" or the error
    // text, and the tests then read lines and log.
    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) {
            return new tav::PurchaseOrderState(out, &translator.periodHorizon, translator.supplierMap,
                                               translator.supplierItemMap, translator);
        });
    }

    tav::Translator translator;
};

// The two lines that end the output when the suppliers' set has members. Their mapx 5 and mapy 6
// equal the longitude and latitude the fixture gives S1, so changing those there means checking
// this text too.
const char* kSuppliersBlock[] = {
    "blockset \"BL^Suppliers\"",
    "addnode <type> \"Block\" <name> \"BL^Suppliers\" <Category> \"Supply\" <isLocation> \"false\" <mapx> \"5\" "
    "<mapy> \"6\" <x> \"50\" <y> \"100\" <symbol> \"2\" <mapnodecolor> \"GREEN()\"",
};

TEST_F(PurchaseStatesTest, SupplierRoadGroupsSetTheSupplyChainValues)
{
    // 5 shipped before the horizon and 7 shipped inside it, both arriving in the second week.
    ASSERT_EQ(Run(PurchasePackage(Order("S1", "B1", "I1", "2007-12-20", "2008-01-08", "5") +
                          Order("S1", "B1", "I1", "2008-01-07", "2008-01-09", "7") +
                          Order("S1", "B1", "I1", "2008-01-10", "2008-01-09", "9"))),
              "ok");
    // The order shipped on 2007-12-20 is on its way when the horizon starts, so its 5 is the Delay
    // inject. The controller's min counts both arrivals of the week: 5 + 7 = 12. The 9 of the
    // third order would make it 21, but that order is dropped because it ships after it arrives.
    const Strings expected = {
        "addnode <type> \"Delay\" <name> \"DL^DC^Acme^North^Widget\" <integrationId> \"DL^DC^S1^B1^I1\" <Category> "
        "\"Supply\" <period> \"2008-01-07\" <inject> \"5.00\"",
        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^Acme^North^Widget\" <integrationId> "
        "\"CS^DC_PO^S1^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Inter-Organization\" <period> "
        "\"2008-01-07\" <min> \"12.00\"",
        kSuppliersBlock[0],
        kSuppliersBlock[1],
    };
    // Comparing the whole list also fixes the order of the lines and shows that a known supplier
    // gets no Supply node or arcs from this package.
    EXPECT_EQ(lines, expected);
    // The dropped order costs one warning and does not stop the package, since Run() still
    // returned "ok". The two blanks after the ship date are part of the expected text.
    EXPECT_EQ(log, Strings{"Warning(1): Ship date \"2008-01-10\"  is later than arrival date \"2008-01-09\""});
}

// Calls Book() directly, without XML, to check how the two dates set inTransit, valid and period
// on a single order.
TEST_F(PurchaseStatesTest, DatesPlaceOrDropTheOrder)
{
    struct Case {
        const char* ship;
        const char* arrive;
        bool inTransit;
        bool valid;
        // Read only when valid is true; for a dropped order the empty text is just a filler.
        const char* period;
    };
    // An arrival before the horizon is moved to its first period: 2007-12-05 becomes "2007-12-31".
    // An arrival after the end is not moved back but makes the order invalid. Without a ship date
    // the arrival alone decides, so 2007-12-05 counts as in transit and 2008-01-15 does not.
    const std::vector<Case> cases = {
        {"2008-01-02", "2008-01-09", false, true, "2008-01-07"},   // both inside
        {"2007-12-01", "2008-01-09", true, true, "2008-01-07"},    // shipped before the horizon
        {"2007-12-01", "2007-12-05", true, true, "2007-12-31"},    // both before
        {"", "2007-12-05", true, true, "2007-12-31"},              // no ship date, arrives before
        {"", "2008-01-15", false, true, "2008-01-14"},             // no ship date, arrives inside
        {"2008-01-02", "2008-02-01", false, false, ""},            // arrives after the horizon
        {"2008-02-01", "2008-02-01", false, false, ""},            // shipped after the horizon
        {"", "", false, false, ""},                                // no dates
        {"2008-01-09", "2008-01-09", false, true, "2008-01-07"},   // equal dates pass
    };
    tav::PurchaseOrderState state(std::cout, &translator.periodHorizon, translator.supplierMap,
                                  translator.supplierItemMap, translator);
    for (const Case& c : cases) {
        // A fresh record for each row, because Book() writes its results into the record and flags
        // from the row before must not carry over.
        tav::PurchaseOrderRecord order;
        // An empty text leaves the date at its default, which stands for an order that gave none;
        // no KefDate is built from an empty string.
        if (*c.ship)
            order.shipDate = KefDate(c.ship);
        if (*c.arrive)
            order.arriveDate = KefDate(c.arrive);
        state.Book(order);
        EXPECT_EQ(order.inTransit, c.inTransit) << c.ship << " " << c.arrive;
        EXPECT_EQ(order.valid, c.valid) << c.ship << " " << c.arrive;
        if (c.valid) {
            EXPECT_EQ(order.period, c.period) << c.ship << " " << c.arrive;
        }
    }
}

TEST_F(PurchaseStatesTest, BrokerGroupWritesTheBrokerNodeChainAndBlocks)
{
    // S9 is no supplier of I1 at B1; the order arrives in the middle of the second week.
    ASSERT_EQ(Run(PurchasePackage(Order("S9", "B1", "I1", "2008-01-02", "2008-01-09", "8", "3"))), "ok");
    // Names are built from the item's name and ids from its code, hence Widget in one and I1 in
    // the other. The ordering supplier S9 appears in neither: the node belongs to the broker.
    const std::string node = "<name> \"SU^SUP^BROKER^Widget\" <integrationId> \"SU^SUP^BROKER^I1\"";
    const std::string supplyHead =
        "addnode <type> \"Supply\" " + node + " <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" ";
    // Stops the test before the fixed indexes 0 to 5 are read from a shorter list.
    ASSERT_GE(lines.size(), 6u);
    // Each period gets a line, also those without arrivals, which carry zero quantities and cost.
    // Only the first one has the x and y position.
    EXPECT_EQ(lines[0], supplyHead + "<x> \"10\" <y> \"10\" <period> \"2007-12-31\" <min> \"0.0\" <max> \"0.0\" "
                                     "<cost> \"0.0\" <undercost> \"10000.00\" <overcost> \"10000.00\"");
    // In the arrival week min and max are both the ordered 8, so the broker supplies exactly that
    // amount, at the order's unit cost of 3.
    EXPECT_EQ(lines[1], supplyHead + "<period> \"2008-01-07\" <min> \"8.00\" <max> \"8.00\" <cost> \"3.00\" "
                                     "<undercost> \"10000.00\" <overcost> \"10000.00\"");
    EXPECT_EQ(lines[3], "addattach <node> \"SU^SUP^BROKER^Widget\" <integrationId> \"SU^SUP^BROKER^I1\" "
                        "<commodity> \"Widget\" <commodityId> \"I1\" <in> \"False\"");
    // After the period lines and the attachment the arrival week is written once more, with the
    // quantities alone.
    EXPECT_EQ(lines[4], "addnode <type> \"Supply\" " + node + " <period> \"2008-01-07\" <min> \"8.00\" <max> \"8.00\"");
    EXPECT_EQ(lines[5], "addnode <type> \"Delay\" <name> \"DL^DC^BROKER^North^Widget\" <integrationId> "
                        "\"DL^DC^BROKER^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" <x> "
                        "\"100\" <y> \"10\" <period> \"2007-12-31\"");
    // The arriving quantity stands in the arrival period of the single controller.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^BROKER^North^Widget\" <integrationId> "
                        "\"CS^DC_PO^BROKER^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" "
                        "<period> \"2008-01-07\" <min> \"8.00\" <max> \"8.00\""),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addarc <commodity> \"Widget\" <commodityId> \"I1\" <from> \"CO^DC_TR_C^BROKER^North\" "
                        "<fromId> \"CO^DC_TR_C^BROKER^B1\" <to> \"CO^DC_GR^North\" <toId> \"CO^DC_GR^B1\" <period> "
                        "\"2008-01-14\""),
              lines.end());
    // Taking the last six is valid because at least six lines were asserted above.
    const Strings tail(lines.end() - 6, lines.end());
    // Members are added to a set before the blockset line that names it: first the node to the
    // broker's own set, then the broker's block to the suppliers' set, and the suppliers' block
    // last.
    const Strings expectedTail = {
        "addnodetoset \"BL^Supplier^BROKER\" \"SU^SUP^BROKER^Widget\" \"SU^SUP^BROKER^I1\"",
        "blockset \"BL^Supplier^BROKER\"",
        "addnode <type> \"Block\" <name> \"BL^Supplier^BROKER\" <Category> \"Supply\" <mapx> \"0\" <mapy> \"0\" "
        "<symbol> \"2\" <mapnodecolor> \"GREEN()\" <isLocation> \"true\"",
        "addnodetoset \"BL^Suppliers\" \"BL^Supplier^BROKER\"",
        kSuppliersBlock[0],
        kSuppliersBlock[1],
    };
    EXPECT_EQ(tail, expectedTail);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    // The state has entered the broker into the translator's supplierMap under BROKER and the item
    // code. The entry outlives the run, so a test that runs twice must erase it to start without a
    // broker node.
    EXPECT_EQ(translator.supplierMap.count("BROKER^I1"), 1u);
    EXPECT_EQ(translator.SupplierName("BROKER^I1"), "BROKER");
    // The branch's purchase order block goes to the shared registry, not to the end of this
    // output. The count is meaningful because the constructor emptied the groups.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(3).count("BL^DC^North^PurchaseOrders"), 1u);
}

// The supply package builds no chain for an item-branch without periods and no node for a supplier
// item without periods: an order of such an item-branch goes through the broker instead of onto bare
// nodes that no arc reaches, and the broker takes its periods from a supplier item that has them.
// An order of an item-branch whose supplier sells no such supplier item keeps the supplier's name,
// which the chain's nodes carry.
TEST_F(PurchaseStatesTest, OrdersGoWhereTheSupplyPackageBuiltNodes)
{
    // This node gets no buckets and is reused for two entries, so neither of them has periods.
    tav::SupplyNode bare;
    bare.supplierCode = "S0";
    bare.supplierName = "Zero";
    bare.itemCode = "I9";
    bare.integrationId = "S0^I9";
    translator.supplierMap["S0^I9"] = bare;  // first in key order, no periods
    bare.supplierCode = "S2";
    bare.itemCode = "I2";
    bare.branchCode = "B1";
    // The triple S2, B1, I2 is found in the map but has no periods. Finding the key alone must
    // therefore not be enough to take the supplier road.
    translator.supplierItemMap["S2^B1^I2"] = bare;
    // A copy that keeps the three buckets of S1. It goes only into supplierItemMap and has no
    // S3^I1 entry in supplierMap, so the name Zeta in the expected line can come only from this
    // entry.
    tav::SupplyNode chain = translator.supplierItemMap["S1^B1^I1"];
    chain.supplierCode = "S3";
    chain.supplierName = "Zeta";
    translator.supplierItemMap["S3^B1^I1"] = chain;

    ASSERT_EQ(Run(PurchasePackage(Order("S2", "B1", "I2", "2008-01-02", "2008-01-09", "8", "3") +
                                  Order("S3", "B1", "I1", "", "2008-01-15", "4"))),
              "ok");
    EXPECT_EQ(statetest::UnmadeNodes(lines), Strings{}) << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("S2^B1^I2"), std::string::npos) << line;
    // Three lines, one for each period, though the first entry of supplierMap has none: the
    // periods come from S1^I1. The prefix runs up to <Category>, which leaves out the short line
    // that repeats the arrival week.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("addnode <type> \"Supply\" <name> \"SU^SUP^BROKER^Gadget\" "
                                                  "<integrationId> \"SU^SUP^BROKER^I2\" <Category> ",
                                                  0) == 0;
                            }),
              3);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^BROKER^North^Gadget\" <integrationId> "
                        "\"CS^DC_PO^BROKER^B1^I2\" <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" "
                        "<period> \"2008-01-07\" <min> \"8.00\" <max> \"8.00\""),
              lines.end());
    // The arrival on 2008-01-15 falls into the week of 2008-01-14. This supplier road line has a
    // min of 4 and no max, whereas the broker's line above sets both.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^Zeta^North^Widget\" <integrationId> "
                        "\"CS^DC_PO^S3^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Inter-Organization\" "
                        "<period> \"2008-01-14\" <min> \"4.00\""),
              lines.end())
        << ::testing::PrintToString(lines);
}

TEST_F(PurchaseStatesTest, SecondBrokerGroupOfAnItemAddsToItsArrivalPeriod)
{
    // Two suppliers: one broker node, the second group's N2 line with the sum and the higher cost;
    // a third group whose period the node lacks is warned about (none here: every period is held).
    ASSERT_EQ(Run(PurchasePackage(Order("S8", "B1", "I1", "2008-01-02", "2008-01-09", "8", "3") +
                          Order("S9", "B1", "I1", "2008-01-02", "2008-01-10", "4", "5"))),
              "ok");
    const auto supplyLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("addnode <type> \"Supply\"", 0) == 0;
    });
    EXPECT_EQ(supplyLines, 5);  // three N1, the first group's N2, the second group's N2
    // The sum is 8 + 4 = 12 and the cost is the higher of 3 and 5. Here the short line carries a
    // cost, unlike the first group's.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"Supply\" <name> \"SU^SUP^BROKER^Widget\" <integrationId> "
                        "\"SU^SUP^BROKER^I1\" <period> \"2008-01-07\" <min> \"12.00\" <max> \"12.00\" <cost> \"5.00\""),
              lines.end());
    // The closing quote in the prefix matters: without it the ControllerSingle lines would be
    // counted too.
    const auto controllerLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("addnode <type> \"Controller\"", 0) == 0;
    });
    EXPECT_EQ(controllerLines, 3);  // the branch's broker controller once, one line per period
    // Both suppliers' orders share this controller, because its name and id hold BROKER in place
    // of the supplier. Its quantity is therefore the sum of both groups.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^BROKER^North^Widget\" <integrationId> "
                        "\"CS^DC_PO^BROKER^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" "
                        "<period> \"2008-01-07\" <min> \"12.00\" <max> \"12.00\""),
              lines.end());
}

TEST_F(PurchaseStatesTest, BrokerGroupCountsEveryOrderOfTheGroup)
{
    // S9 ships I1 to B1 twice in the second week, 4 shipped before the horizon and 6 inside it: one
    // group of 10, whether it makes the broker node or adds to the node S8's order made.
    const std::string twoOrders = Order("S9", "B1", "I1", "2007-12-20", "2008-01-08", "4", "3") +
                                  Order("S9", "B1", "I1", "2008-01-07", "2008-01-10", "6", "3");
    const std::string node = "<name> \"SU^SUP^BROKER^Widget\" <integrationId> \"SU^SUP^BROKER^I1\"";
    // Ends just before <min>, so that each case can append its own quantities.
    const std::string single =
        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_PO^BROKER^North^Widget\" <integrationId> "
        "\"CS^DC_PO^BROKER^B1^I1\" <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" <period> "
        "\"2008-01-07\" ";
    struct Case {
        std::string orders;
        Strings expected;  // lines that must be among the output
    };
    // The first case makes the node with 4 + 6 = 10. In the second S8 makes it with 8 and the
    // group of S9 raises it to 18. The line with 18 has no cost, since both groups cost 3 and the
    // cost does not rise.
    const std::vector<Case> cases = {
        {twoOrders,
         {"addnode <type> \"Supply\" " + node + " <Category> \"Supply\" <userDefinedField1> \"Supplier-BROKER\" "
          "<period> \"2008-01-07\" <min> \"10.00\" <max> \"10.00\" <cost> \"3.00\" <undercost> \"10000.00\" "
          "<overcost> \"10000.00\"",
          "addnode <type> \"Supply\" " + node + " <period> \"2008-01-07\" <min> \"10.00\" <max> \"10.00\"",
          single + "<min> \"10.00\" <max> \"10.00\""}},
        {Order("S8", "B1", "I1", "2008-01-02", "2008-01-09", "8", "3") + twoOrders,
         {"addnode <type> \"Supply\" " + node + " <period> \"2008-01-07\" <min> \"18.00\" <max> \"18.00\"",
          single + "<min> \"18.00\" <max> \"18.00\""}},
    };
    for (const Case& c : cases) {
        // The run before left its broker in the map. Without the erase the second case would not
        // start by making a new node.
        translator.supplierMap.erase("BROKER^I1");
        ASSERT_EQ(Run(PurchasePackage(c.orders)), "ok");
        for (const std::string& line : c.expected)
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
        EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    }
}

// Without suppliers and broker purchases the suppliers' set has no members: no block is written
// for it (tav_ui would refuse it: no such set).
TEST_F(PurchaseStatesTest, WithoutSupplyTablesNothingIsWrittenAndTheOrderIsWarnedAbout)
{
    // With both maps empty the order matches no supplier item and falls to the broker, which then
    // finds no periods to copy. The outcome is a warning and a run that still ends "ok".
    translator.supplierMap.clear();
    translator.supplierItemMap.clear();
    ASSERT_EQ(Run(PurchasePackage(Order("S1", "B1", "I1", "2008-01-02", "2008-01-09", "8"))), "ok");
    EXPECT_EQ(lines, Strings{});
    EXPECT_EQ(log, Strings{"Warning(1): Purchase order from supplier \"S1\" of item \"I1\" to branch \"B1\" is ignored: "
                           "no supplier item with periods to place the broker on"});
}

TEST_F(PurchaseStatesTest, WarningsAndDamagedPackages)
{
    // In the first order the quantity stands before the supplier code, so the code is not yet
    // known when the empty quantity is reported and the warning names supplier "". The second
    // order has a negative quantity and shipped before the horizon.
    ASSERT_EQ(Run(PurchasePackage("<purchaseOrder><quantity></quantity><supplierCode>S1</supplierCode>"
                          "<destinationBranchCode>B1</destinationBranchCode><itemCode>I1</itemCode>"
                          "<arriveDate>2008-01-09</arriveDate></purchaseOrder>" +
                          Order("S1", "B1", "I1", "2007-12-01", "2008-01-15", "-3"))),
              "ok");
    // The -3 is warned about twice because it is used twice: as inject of the Delay node and as
    // quantity of the controller, each set to 0.
    const Strings expectedLog = {
        "Warning(1): PurchaseOrder quantity from supplier \"\" is empty.",
        "Warning(1): Delay node \"DL^DC^Acme^North^Widget \" has negative inject set to 0 in \"2008-01-14\"",
        "Warning(1): ControllerSingle node \"CS^DC_PO^Acme^North^Widget \" has negative inject set to 0 in "
        "\"2008-01-14\"",
    };
    EXPECT_EQ(log, expectedLog);
    ASSERT_GE(lines.size(), 3u);
    // The first order has no ship date and arrives inside the horizon, so it writes no Delay line
    // and its controller comes first, with 0.00 for the empty quantity. The Delay line of the
    // second order follows.
    EXPECT_NE(lines[0].find("<period> \"2008-01-07\" <min> \"0.00\""), std::string::npos);
    EXPECT_NE(lines[1].find("<inject> \"0.00\""), std::string::npos);

    struct Case {
        std::string xml;
        // When empty, the case requires only that the run fails and leaves the error text open.
        std::string message;
    };
    // A broken date, two broken numbers, a wrong root element and a cut package. The cut at 120
    // characters falls inside the opening tag of destinationBranchCode, so no element from there
    // on is ever closed.
    const std::vector<Case> cases = {
        {PurchasePackage(Order("S1", "B1", "I1", "2008-01-02", "2008-1x-09", "8")), ""},
        {PurchasePackage(Order("S1", "B1", "I1", "2008-01-02", "2008-01-09", "eight")), "Value not a double: eight"},
        {PurchasePackage(Order("S1", "B1", "I1", "2008-01-02", "2008-01-09", "8", "x3")), "Value not a double: x3"},
        {"<?xml version=\"1.0\"?><orders/>", ""},
        {PurchasePackage(Order("S1", "B1", "I1", "2008-01-02", "2008-01-09", "8")).substr(0, 120), ""},
    };
    for (const Case& c : cases) {
        const std::string result = Run(c.xml);
        EXPECT_NE(result, "ok") << c.xml;
        if (!c.message.empty()) {
            EXPECT_EQ(result, c.message);
        }
    }
}

}  // namespace
