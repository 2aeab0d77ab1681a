// Customer states: customer demand nodes in the customer map, their Demand, attach and block lines
// for the customers with demand, the name field helper, and damaged customer packages.
#include "statefixture.h"

#include "connector/parseStates/customerstates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// Customer K1 "Kestrel" buys P9 "Bolt" from branch B1 at 3 and 4 in two periods.
const char* const kKestrel = R"(<vopr-extract><customerList><customer>
  <customerCode>K1</customerCode><name>Kestrel</name><longitude>13.4</longitude><latitude>52.5</latitude>
  <itemPriceList><itemPrice><itemCode>P9</itemCode><branchCode>B1</branchCode><bucketList>
    <bucket startDate="2024-01-01"><price>3</price></bucket>
    <bucket startDate="2024-02-01"><price>4</price></bucket>
  </bucketList></itemPrice></itemPriceList>
</customer></customerList></vopr-extract>)";

// The translator holds the item table before the parse and the customer map after it. Demand is
// not part of the customer package, so a test that wants output lines has to record it before it
// calls RunText.
class CustomerStatesTest : public statetest::StateTest {
protected:
    CustomerStatesTest()
    {
        // P5 is a known item with an empty name. It stands beside P6, which is in no table, so
        // that the tests cover both ways in which an item name can be empty.
        for (auto [code, name] : {std::pair{"P9", "Bolt"}, std::pair{"P7", "Nut"}, std::pair{"P5", ""}}) {
            CommodityData& item = translator.commodityMap[code];
            item.commodityId = code;
            item.name = name;
        }
    }

    // Returns "ok" or the message of the failed parse. The callback gives the customer state the
    // stream whose text the tests later read as lines.
    std::string RunText(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateCustomerState(out); });
    }

    // Demand for customer K1 and item P9: 5 units in January, and 9 in March, which has no price.
    void RecordDemand(const std::string& customer = "K1", const std::string& item = "P9")
    {
        // Quantity, demand1 and demand2 get the different values 5, 6 and 7, so a mix-up between
        // min and max and the two demand fields would show. March sets the quantity alone, and its
        // two demand fields come out as 0.00.
        BucketData january;
        january.SetPeriod("2024-01-01");
        january.SetQuantity(5);
        january.demand1Quantity = 6;
        january.demand2Quantity = 7;
        BucketData march;
        march.SetPeriod("2024-03-01");
        march.SetQuantity(9);
        // Each call appends an entry, so demand for a second customer or item adds to what is
        // already recorded. The item is the key of the list and the customer stands inside the
        // entry.
        translator.customerItemLists[item].push_back(tav::CustomerDemand{customer, {january, march}});
    }

    Strings Warnings() const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                found.push_back(line);
        return found;
    }

    tav::Translator translator;
};

// A priced item is enough for a node in the customer map; demand decides whether lines are written
// for it. The sourcing state depends on this map.
TEST_F(CustomerStatesTest, CustomerDemandNodeEntersTheMapWithItsNames)
{
    ASSERT_EQ(RunText(kKestrel), "ok");
    EXPECT_TRUE(lines.empty());  // no demand was recorded
    // The count is asserted first, because at would throw for an absent key and hide the real
    // failure.
    ASSERT_EQ(translator.customerMap.count("P9^K1"), 1u);
    const tav::CustomerNode& node = translator.customerMap.at("P9^K1");
    // The getters return the id and the name with the DM prefix in front.
    EXPECT_EQ(node.GetIntegrationId(), "DM^K1^P9^Demand");
    EXPECT_EQ(node.GetName(), "DM^Kestrel^Bolt^Demand");
    EXPECT_EQ(node.customerCode, "K1");
    EXPECT_EQ(node.customerName, "Kestrel");
    EXPECT_EQ(node.longitude, "13.4");
    EXPECT_EQ(node.latitude, "52.5");
    // Taking front and back of an empty list is undefined, so the size has to be settled before.
    // The back bucket is February with the price 4.
    ASSERT_EQ(node.buckets.size(), 2u);
    EXPECT_EQ(node.buckets.front().Period(), "2024-01-01");
    EXPECT_EQ(node.buckets.back().Price(), 4);
}

TEST_F(CustomerStatesTest, DemandGivesNodeAttachSetAndBlockLines)
{
    // The price reaches the output as a cost in this mode alone among the two tested here, with
    // its sign turned: 3 becomes -3.00.
    ConnectorParameters::Instance().optimizationType = "profit";
    RecordDemand();
    ASSERT_EQ(RunText(kKestrel), "ok");
    const std::string node = "addnode <type> \"Demand\" <name> \"DM^Kestrel^Bolt^Demand\" <integrationId> "
                             "\"DM^K1^P9^Demand\" <Category> \"Demand\" <userDefinedField1> \"Customer\"";
    // The position stands in the node's first line and is not repeated for later periods, and the
    // attach line follows directly after that first line. The node is placed at 350 and 40, the
    // block after it at 360 and 50. The block has lines for the two priced periods and none for
    // March, which has demand but no price.
    const Strings expected = {
        node + " <x> \"350\" <y> \"40\" <period> \"2024-01-01\" <min> \"5.00\" <max> \"5.00\" <demand1> \"6.00\" "
               "<demand2> \"7.00\" <undercost> \"10000.00\" <overcost> \"10000.00\" <cost> \"-3.00\"",
        "addattach <node> \"DM^Kestrel^Bolt^Demand\" <integrationId> \"DM^K1^P9^Demand\" <commodity> \"Bolt\" "
        "<commodityId> \"P9\" <in> \"True\"",
        // No demand in February: the price period still gets its line, with nothing wanted.
        node + " <period> \"2024-02-01\" <min> \"0.00\" <max> \"0.00\" <demand1> \"0.00\" <demand2> \"0.00\" "
               "<undercost> \"10000.00\" <overcost> \"10000.00\" <cost> \"-4.00\"",
        // March has demand but no price: its line comes after the price periods, without a cost.
        node + " <period> \"2024-03-01\" <min> \"9.00\" <max> \"9.00\" <demand1> \"0.00\" <demand2> \"0.00\" "
               "<undercost> \"10000.00\" <overcost> \"10000.00\"",
        "addnodetoset \"BL^DM^Kestrel^Demand\" \"DM^Kestrel^Bolt^Demand\" \"DM^K1^P9^Demand\"",
        "blockset \"BL^DM^Kestrel^Demand\"",
        "addnode <type> \"Block\" <name> \"BL^DM^Kestrel^Demand\" <Category> \"Demand\" <isLocation> \"false\" "
        "<mapx> \"13.4\" <mapy> \"52.5\" <x> \"360\" <y> \"50\" <symbol> \"4\" <mapnodecolor> \"WHITE()\" "
        "<period> \"2024-01-01\"",
        "addnode <type> \"Block\" <name> \"BL^DM^Kestrel^Demand\" <Category> \"Demand\" <isLocation> \"false\" "
        "<period> \"2024-02-01\"",
        "addnodetoset \"BL^Kestrel\" \"BL^DM^Kestrel^Demand\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(CustomerStatesTest, DemandOutsideThePricePeriodsKeepsItsQuantity)
{
    // Only January is priced; March comes twice (the first bucket counts), April once and May with
    // nothing wanted.
    ConnectorParameters::Instance().optimizationType = "profit";
    // The order is mixed on purpose. January comes out first because it is priced; the others
    // follow as March with 9, not the later 4, and April with 2.50. May wants nothing and has no
    // price, so it gets no line.
    const char* const periods[][2] = {{"2024-03-01", "9"}, {"2024-01-01", "5"}, {"2024-03-01", "4"},
                                      {"2024-04-01", "2.5"}, {"2024-05-01", "0"}};
    std::list<BucketData> buckets;
    for (const auto& [period, quantity] : periods) {
        BucketData& bucket = buckets.emplace_back();
        bucket.SetPeriod(period);
        bucket.SetQuantity(std::stod(quantity));
        // Only demand1 is set beside the quantity, so demand2 is expected as 0.00 in the lines
        // below.
        bucket.demand1Quantity = bucket.Quantity();
    }
    translator.customerItemLists["P9"].push_back(tav::CustomerDemand{"K1", buckets});
    const std::string xml = R"(<vopr-extract><customerList><customer>
      <customerCode>K1</customerCode><name>Kestrel</name><itemPriceList><itemPrice><itemCode>P9</itemCode>
      <branchCode>B1</branchCode><bucketList><bucket startDate="2024-01-01"><price>3</price></bucket></bucketList>
      </itemPrice></itemPriceList></customer></customerList></vopr-extract>)";
    ASSERT_EQ(RunText(xml), "ok");
    Strings demand;
    // Keeps the demand node lines and cuts off the type, name and id in front, which are the same
    // for each period of this node.
    for (const std::string& line : lines)
        if (line.rfind("addnode <type> \"Demand\"", 0) == 0)
            demand.push_back(line.substr(line.find("<userDefinedField1>")));
    // Both kinds of line share this ending; the priced period has its cost after it and the
    // unpriced ones stop here.
    const std::string tail = " <undercost> \"10000.00\" <overcost> \"10000.00\"";
    EXPECT_EQ(demand, (Strings{
                          "<userDefinedField1> \"Customer\" <x> \"350\" <y> \"40\" <period> \"2024-01-01\" <min> \"5.00\" "
                          "<max> \"5.00\" <demand1> \"5.00\" <demand2> \"0.00\"" + tail + " <cost> \"-3.00\"",
                          "<userDefinedField1> \"Customer\" <period> \"2024-03-01\" <min> \"9.00\" <max> \"9.00\" "
                          "<demand1> \"9.00\" <demand2> \"0.00\"" + tail,
                          "<userDefinedField1> \"Customer\" <period> \"2024-04-01\" <min> \"2.50\" <max> \"2.50\" "
                          "<demand1> \"2.50\" <demand2> \"0.00\"" + tail,
                      }));
    // The attach line follows the first line only; the set line closes the node's lines.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1].rfind("addattach", 0), 0u) << lines[1];
    // Index 4 follows from the line order: January, the attach line, March, April and then the set
    // line. A line for May would push it back by one.
    EXPECT_EQ(lines[4].rfind("addnodetoset", 0), 0u) << lines[4];
    EXPECT_TRUE(Warnings().empty());
}

// The optimization type is left as the fixture provides it. Prices 3 and 4 are read as before, but
// no line may mention a cost.
TEST_F(CustomerStatesTest, CostOptimizationWritesNoCost)
{
    RecordDemand();
    ASSERT_EQ(RunText(kKestrel), "ok");
    // Without any output the loop below would check nothing and pass.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<cost>"), std::string::npos) << line;
}

TEST_F(CustomerStatesTest, DemandWithoutCustomerNodeIsWarnedAndSkipped)
{
    // K2 has demand but no price in the package, so the customer map has no node for it. K1 is the
    // other way round, a node without demand, and is passed over without a warning.
    RecordDemand("K2");
    ASSERT_EQ(RunText(kKestrel), "ok");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Warnings(), Strings{"Warning(1): CustomerPackage - can't find customer; customer demand node will not be "
                           "generated."});
}

TEST_F(CustomerStatesTest, TwoItemsOfOneCustomerShareOneBlockAndItemsComeInCodeOrder)
{
    // P9 is priced twice, at 3 for branch B1 and at 8 for B2. The node belongs to item and
    // customer without the branch, so there is one node for both and the price read first stays.
    const std::string xml = R"(<vopr-extract><customerList><customer>
      <customerCode>K1</customerCode><name>Kestrel</name>
      <itemPriceList>
        <itemPrice><itemCode>P9</itemCode><branchCode>B1</branchCode><bucketList>
          <bucket startDate="2024-01-01"><price>3</price></bucket></bucketList></itemPrice>
        <itemPrice><itemCode>P7</itemCode><branchCode>B1</branchCode><bucketList>
          <bucket startDate="2024-01-01"><price>2</price></bucket></bucketList></itemPrice>
        <itemPrice><itemCode>P9</itemCode><branchCode>B2</branchCode><bucketList>
          <bucket startDate="2024-01-01"><price>8</price></bucket></bucketList></itemPrice>
      </itemPriceList></customer></customerList></vopr-extract>)";
    ConnectorParameters::Instance().optimizationType = "profit";
    // P9 is recorded before P7 and also comes first in the XML, so the expected order, P7 before
    // P9, can come from the item code alone.
    RecordDemand("K1", "P9");
    RecordDemand("K1", "P7");
    ASSERT_EQ(RunText(xml), "ok");
    Strings nodes, blocks;
    for (const std::string& line : lines) {
        // A node's first line, the one that places it.
        if (line.rfind("addnode <type> \"Demand\"", 0) == 0 && line.find("<x>") != std::string::npos)
            nodes.push_back(line.substr(0, line.find(" <Category>")));
        if (line.rfind("blockset", 0) == 0)
            blocks.push_back(line);
    }
    EXPECT_EQ(nodes, (Strings{"addnode <type> \"Demand\" <name> \"DM^Kestrel^Nut^Demand\" <integrationId> "
                              "\"DM^K1^P7^Demand\"",
                              "addnode <type> \"Demand\" <name> \"DM^Kestrel^Bolt^Demand\" <integrationId> "
                              "\"DM^K1^P9^Demand\""}));
    EXPECT_EQ(blocks, Strings{"blockset \"BL^DM^Kestrel^Demand\""});
    // The first price of P9 wins; the block follows two nodes: x 370, y 60.
    EXPECT_NE(lines[0].find("<cost> \"-2.00\""), std::string::npos) << lines[0];
    // Each node: its price period, the attach line, the unpriced March and its set line.
    EXPECT_NE(lines[4].find("<x> \"360\" <y> \"50\""), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("<cost> \"-3.00\""), std::string::npos) << lines[4];
    EXPECT_NE(lines[9].find("<x> \"370\" <y> \"60\""), std::string::npos) << lines[9];
}

// The empty second list writes the node and block lines again, since the recorded demand and the
// customer map are still there when it ends. Positions continue at 370 and 60 instead of starting
// over.
TEST_F(CustomerStatesTest, NameWithTheConcatenatorAndASecondListGoOnCounting)
{
    const std::string customer = R"(<customer><customerCode>K1</customerCode><name>Kes^trel</name><itemPriceList>
        <itemPrice><itemCode>P9</itemCode><branchCode>B1</branchCode><bucketList>
        <bucket startDate="2024-01-01"><price>3</price></bucket></bucketList></itemPrice></itemPriceList></customer>)";
    // Recorded once, although two lists are parsed: the demand is not used up by the first list.
    RecordDemand();
    ASSERT_EQ(RunText("<vopr-extract><customerList>" + customer + "</customerList><customerList/></vopr-extract>"),
              "ok");
    Strings sets, positions;
    for (const std::string& line : lines) {
        if (line.rfind("addnodetoset", 0) == 0)
            sets.push_back(line);
        const std::size_t x = line.find("<x>");
        // The cut runs from the x tag to the first blank and tag after the y value, so the result
        // holds the two coordinates and nothing of the period or symbol that may follow.
        if (x != std::string::npos)
            positions.push_back(line.substr(x, line.find(" <", line.find("<y>")) - x));
    }
    // The set names must hold the whole customer name. Field 2 of BL^DM^Kes^trel^Demand is just
    // Kes, so splitting the set name would file the block under BL^Kes.
    EXPECT_EQ(sets, (Strings{"addnodetoset \"BL^DM^Kes^trel^Demand\" \"DM^Kes^trel^Bolt^Demand\" \"DM^K1^P9^Demand\"",
                             "addnodetoset \"BL^Kes^trel\" \"BL^DM^Kes^trel^Demand\"",
                             "addnodetoset \"BL^DM^Kes^trel^Demand\" \"DM^Kes^trel^Bolt^Demand\" \"DM^K1^P9^Demand\"",
                             "addnodetoset \"BL^Kes^trel\" \"BL^DM^Kes^trel^Demand\""}));
    EXPECT_EQ(positions, (Strings{"<x> \"350\" <y> \"40\"", "<x> \"360\" <y> \"50\"", "<x> \"370\" <y> \"60\"",
                                  "<x> \"380\" <y> \"70\""}));
}

TEST_F(CustomerStatesTest, RejectedItemPricesAreWarnedAndGiveNoNode)
{
    // Each item price has one thing wrong with it, apart from P5, which also has an empty start
    // date and an empty price. An empty start date gives a warning and parsing goes on, unlike an
    // absent attribute, which fails the parse.
    const std::string xml = R"(<vopr-extract>
      <customer><customerCode>K0</customerCode><itemPriceList><itemPrice><itemCode>P9</itemCode>
        <branchCode>B1</branchCode><bucketList><bucket startDate="2024-01-01"/></bucketList></itemPrice>
      </itemPriceList></customer>
      <customerList><customer><customerCode></customerCode><name></name><itemPriceList>
        <itemPrice><itemCode>P5</itemCode><branchCode>B1</branchCode><bucketList>
          <bucket startDate=""><price></price></bucket></bucketList></itemPrice>
        <itemPrice><itemCode></itemCode><branchCode>B1</branchCode><bucketList>
          <bucket startDate="2024-01-01"/></bucketList></itemPrice>
        <itemPrice><itemCode>P7</itemCode><branchCode></branchCode><bucketList>
          <bucket startDate="2024-01-01"/></bucketList></itemPrice>
        <itemPrice><itemCode>P9</itemCode><branchCode>B1</branchCode><bucketList/></itemPrice>
        <itemPrice><itemCode>P6</itemCode><branchCode>B1</branchCode><bucketList>
          <bucket startDate="2024-01-01"/></bucketList></itemPrice>
      </itemPriceList></customer></customerList></vopr-extract>)";
    ASSERT_EQ(RunText(xml), "ok");
    // The two item name warnings come last, although P5 is the first item price in the XML: names
    // are looked up after the prices of the customer have been read. The P9 price with an empty
    // bucket list gives no warning at all.
    const Strings expected = {
        "Warning(1): CustomerPackage - customerCode is empty.",
        "Warning(1): CustomerPackage - customer name is empty.",
        "Warning(1): CustomerPackage - startDate in bucket is empty.",
        "Warning(1): CustomerPackage - price element in bucket is empty.",
        "Warning(1): CustomerPackage - itemCode is empty.",
        "Warning(1): CustomerPackage - branchCode is empty.",
        "Warning(1): CustomerPackage - itemName for the itemCode \"P5\" from commodity table is empty.",
        "Warning(1): CustomerPackage - itemName for the itemCode \"P6\" from commodity table is empty.",
    };
    EXPECT_EQ(Warnings(), expected);
    // K0 stood outside "customerList"; the P9 price had no bucket; P6 is no known item.
    EXPECT_TRUE(translator.customerMap.empty());
}

// An item price without a bucket list of its own is an item price without prices: it does not take
// the periods and prices of the item price before it, so no customer demand of its item is priced
// with another item's prices.
TEST_F(CustomerStatesTest, ItemPriceWithoutBucketListTakesNoOtherPrices)
{
    std::string xml = kKestrel;
    const std::string end = "</itemPrice></itemPriceList>";
    // The first end of an item price list is replaced by the same end with a P7 price in between,
    // so P7 directly follows P9 and its prices 3 and 4.
    xml.replace(xml.find(end), end.size(),
                "</itemPrice><itemPrice><itemCode>P7</itemCode><branchCode>B1</branchCode></itemPrice>"
                "</itemPriceList>");
    ConnectorParameters::Instance().optimizationType = "profit";
    RecordDemand("K1", "P7");
    ASSERT_EQ(RunText(xml), "ok");
    EXPECT_EQ(translator.customerMap.count("P9^K1"), 1u);
    // If the buckets of P9 were still held when P7 ends, P7 would get a node here and its demand
    // would be written at a cost of -3.00.
    EXPECT_EQ(translator.customerMap.count("P7^K1"), 0u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<cost>"), std::string::npos) << line;
    EXPECT_EQ(Warnings(),
              Strings{"Warning(1): CustomerPackage - can't find customer; customer demand node will not be generated."});
}

TEST_F(CustomerStatesTest, DamagedPackagesFailTheParse)
{
    const std::string head = "<vopr-extract><customerList><customer><itemPriceList><itemPrice><bucketList>";
    const std::string tail = "</bucketList></itemPrice></itemPriceList></customer></customerList></vopr-extract>";
    // The word invalid marks a case where the parse must fail but the message is not compared. The
    // date in it, 30 February, is well-formed and still no day of the calendar.
    const std::pair<std::string, std::string> cases[] = {
        {"<bucket><price>1</price></bucket>", "Required attribute not found: startDate"},
        {"<bucket startDate=\"2024-02-30\"/>", "invalid"},
        {"<bucket startDate=\"2024-01-01\"><price>cheap</price></bucket>", "Value not a double: cheap"},
    };
    for (const auto& [bucket, message] : cases) {
        const std::string result = RunText(head + bucket + tail);
        EXPECT_NE(result, "ok") << bucket;
        if (message != "invalid") {
            EXPECT_EQ(result, message) << bucket;
        }
    }
    // The root tag is checked by name, so a customer list without its enclosing element is refused
    // even though it would be well-formed XML.
    EXPECT_EQ(RunText("<customerList/>"), "expected \"vopr-extract\" as the first tag, but got \"customerList\"");
}

// The helper gets the concatenator as an argument and needs no translator, so this is a plain test
// without the fixture.
TEST(NameFieldTest, FieldsByIndex)
{
    // Fields count from 0. An index past the last field and an empty text both give an empty
    // string, the same as a field that is there but empty. The text with Kes^trel shows the limit
    // of the helper: it cannot tell a concatenator inside a name from a separator.
    const struct {
        const char* text;
        std::uint32_t n;
        const char* field;
    } cases[] = {
        {"BL^DM^Kestrel^Demand", 2, "Kestrel"},
        {"BL^DM^Kestrel^Demand", 0, "BL"},
        {"BL^DM^Kestrel^Demand", 3, "Demand"},
        {"CO^DC_TR_C^North^Kestrel^Truck", 3, "Kestrel"},
        {"BL^DM^Kes^trel^Demand", 2, "Kes"},
        {"BL^DM", 2, ""},  // too few concatenators
        {"BL^DM^", 2, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tav::NameField(c.text, c.n, "^"), c.field) << c.text << " " << c.n;
}

}  // namespace
