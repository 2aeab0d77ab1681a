// Demand states: sales records into demand nodes, the merge with the forecast, customer demand
// handed on, the Demand node lines with their arcs, prices and demand blocks, and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/demandstates.h"
#include "connector/parseStates/translator.h"
#include "foundation/util/connectorlog.h"


namespace {

using statetest::Strings;

// The state under test is given references to the translator's maps, so a test sets its scene by
// filling them before Run and reads the results from them afterwards, besides checking the written
// lines and the log. Branch B1 and the items I1 and I2 are known in every test; only I1 has
// storage nodes, so a demand node for I2 has no storage to draw from.
class DemandStatesTest : public statetest::StateTest {
protected:
    DemandStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "13.4", "52.5", "DC"};
        for (auto [code, name] : {std::pair{"I1", "Bolt"}, std::pair{"I2", "Nut"}}) {
            CommodityData& item = translator.commodityMap[code];
            item.commodityId = code;
            item.name = name;
        }
        // Both nodes go in under the same key, branch and item, and differ only in kind. A demand
        // node for B1 and I1 must find both of them, which gives two arcs per period, Bulk before
        // Standard as they were put in.
        for (const char* kind : {"Bulk", "Standard"}) {
            tav::StorageNode storage;
            storage.branchCode = "B1";
            storage.itemCode = "I1";
            storage.integrationId = std::string("B1^I1^") + kind;
            storage.name = std::string("North^Bolt^") + kind;
            translator.storageNodes.emplace("B1^I1", storage);
        }
        // The block registry is a single instance that outlives the fixture. It is emptied here as
        // well as in the destructor, so that a test neither sees blocks left by earlier ones nor
        // leaves its own behind.
        ClearBlocks();
    }
    ~DemandStatesTest() override { ClearBlocks(); }

    // Empties groups 0 to 4. Group 0 is the one the tests look into, and the check that a node
    // without buckets registers no block depends on starting from an empty group.
    static void ClearBlocks()
    {
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    tav::DemandState* MakeState(std::ostream& out)
    {
        return new tav::DemandState(out, translator.storageNodes, translator.demandNodeMap, translator.branchMap,
                                    translator.itemPriceMap, translator.commodityMap, translator.customerItemLists,
                                    translator);
    }
    // Returns "ok" or the text of the failure, so one string comparison covers both outcomes. The
    // output stream comes from Parse, which is why the state is built inside the callback and not
    // beforehand.
    std::string Run(const std::string& file)
    {
        return Parse(file, [&](std::ostream& out) { return MakeState(out); });
    }
    std::string RunText(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return MakeState(out); });
    }

    // Puts a node into the map as if a forecast had been converted earlier, so "B1^I1" ends up
    // under "B1^I1^Demand", the key that a sales record for the same branch and item also reaches.
    // An empty customer makes it branch demand, a filled one customer demand. The item code is
    // fixed to I1 whatever the key says; a test for another item has to overwrite it.
    tav::DemandNode& Forecast(const std::string& key, const std::string& branch, const std::string& customer)
    {
        tav::DemandNode& node = translator.demandNodeMap[key + "^Demand"];
        node.integrationId = key + "^Demand";
        node.branchCode = branch;
        node.itemCode = "I1";
        node.customerCode = customer;
        return node;
    }

    // The two series default to 0 and do not follow the quantity, so a test that expects them in
    // the demand1 and demand2 tags has to pass them.
    static BucketData Bucket(const char* period, double quantity, double series1 = 0, double series2 = 0)
    {
        BucketData bucket;
        bucket.SetMaximum(0);
        bucket.SetPeriod(period);
        bucket.SetQuantity(quantity);
        bucket.demand1Quantity = series1;
        bucket.demand2Quantity = series2;
        return bucket;
    }

    // Searching backwards from position 0 can match only at the start of a line, so text further
    // inside a line does not count. The lines keep their written order, which lets tests address
    // periods and nodes by index.
    Strings Starting(const std::string& start) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    tav::Translator translator;
};

// Two periods, 5 in January and 7 in February. The position and the attach line belong to the node
// as a whole and so come with its first period only, while the arcs repeat for each period. The
// block lines follow once the node is finished, and the item's family line ends the output.
TEST_F(DemandStatesTest, BranchSalesWriteDemandLinesArcsAndTheDemandBlock)
{
    ASSERT_EQ(Run("demand_branch.xml"), "ok");
    const std::string node = "<name> \"DM^North^Bolt^Demand\" <integrationId> \"DM^B1^I1^Demand\"";
    const std::string tail = " <undercost> \"10000.00\" <overcost> \"10000.00\"";
    // An arc names each end twice, by name (type, branch name, item name) and by id (type, branch
    // code, item code). Only the storage kind and the period vary here.
    auto arc = [&](const char* kind, const char* period) {
        return std::string("addarc <commodity> \"Bolt\" <commodityId> \"I1\" <from> \"ST^DC^North^Bolt^") + kind +
               "\" <fromId> \"ST^DC^B1^I1^" + kind + "\" <to> \"DM^North^Bolt^Demand\" <toId> \"DM^B1^I1^Demand\" "
               "<period> \"" + period + "\"";
    };
    const Strings expected = {
        "addnode <type> \"Demand\" " + node +
            " <Category> \"Demand\" <x> \"2000\" <y> \"30\" <period> \"2024-01-01\" <min> \"5.00\" <max> \"5.00\" "
            "<demand1> \"5.00\" <demand2> \"5.00\"" + tail,
        "addattach " + std::string("<node> \"DM^North^Bolt^Demand\" <integrationId> \"DM^B1^I1^Demand\"") +
            " <commodity> \"Bolt\" <commodityId> \"I1\" <in> \"True\"",
        arc("Bulk", "2024-01-01"),
        arc("Standard", "2024-01-01"),
        "addnode <type> \"Demand\" " + node +
            " <Category> \"Demand\" <period> \"2024-02-01\" <min> \"7.00\" <max> \"7.00\" <demand1> \"7.00\" "
            "<demand2> \"7.00\"" + tail,
        arc("Bulk", "2024-02-01"),
        arc("Standard", "2024-02-01"),
        "addnodetoset \"BL^DC^North^Demand\" \"DM^North^Bolt^Demand\" \"DM^B1^I1^Demand\"",
        "blockset \"BL^DC^North^Demand\"",
        "addnode <type> \"Block\" <name> \"BL^DC^North^Demand\" <Category> \"Demand\" <isLocation> \"false\" "
        "<mapx> \"13.4\" <mapy> \"52.5\" <symbol> \"1\" <mapnodecolor> \"GREEN()\"",
        "addnodetoset \"BL^DC^North\" \"BL^DC^North^Demand\" \"BL^DC^North^Demand\"",
        "addcommodity <name> \"Bolt\" <commodityId> \"I1\" <family> \"Saleable\"",
    };
    // The whole list is compared, so an extra line or a changed order fails as well as a wrong
    // text.
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    // The registry holds the branch's own block without the "^Demand" ending and maps it to the
    // branch code.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(0).at("BL^DC^North"), "B1");
}

// The same package gives three demand lines in the profit test below. Here one is left, with its
// two arcs for Bulk and Standard, and it carries the first period's quantity of 5, not a sum or an
// average.
TEST_F(DemandStatesTest, ConstantBucketsWriteTheFirstPeriodOnlyWithoutPeriodTags)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run("demand_three.xml"), "ok");
    ASSERT_EQ(Starting("addnode <type> \"Demand\"").size(), 1u);
    EXPECT_EQ(Starting("addarc").size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<period>"), std::string::npos) << line;
    EXPECT_NE(lines[0].find("<min> \"5.00\""), std::string::npos) << lines[0];
}

// January is forecast as 4 with series 3 and 6, and the sales quantity is 5. Each figure is
// compared by itself: 4 becomes 5, 3 becomes 5, and 6 stays. March exists only in the sales, so
// its bucket is appended with quantity 2 while both series stay 0.
TEST_F(DemandStatesTest, ForecastMergeTakesTheLargerQuantityAndAddsTheNewPeriods)
{
    ConnectorParameters::Instance().demand1 = "F1";
    Forecast("B1^I1", "B1", "").buckets = {Bucket("2024-01-01", 4, 3, 6)};
    ASSERT_EQ(Run("demand_merge.xml"), "ok");
    const auto& buckets = translator.demandNodeMap.at("B1^I1^Demand").buckets;
    ASSERT_EQ(buckets.size(), 2u);
    const BucketData& january = buckets.front();
    const BucketData& march = buckets.back();
    EXPECT_EQ(january.Period(), "2024-01-01");
    EXPECT_EQ(january.Quantity(), 5.0);
    EXPECT_EQ(january.demand1Quantity, 5.0);
    EXPECT_EQ(january.demand2Quantity, 6.0);
    EXPECT_EQ(march.Period(), "2024-03-01");
    EXPECT_EQ(march.Quantity(), 2.0);
    EXPECT_EQ(march.demand1Quantity, 0.0);
    EXPECT_EQ(march.demand2Quantity, 0.0);
    // The forecast node is written (with its series), the sales node not.
    const Strings demand = Starting("addnode <type> \"Demand\"");
    // Two lines stand for two periods of one node. A sales node written beside the forecast node
    // would raise the count.
    ASSERT_EQ(demand.size(), 2u);
    EXPECT_NE(demand[0].find("<min> \"5.00\" <max> \"5.00\" <demand1> \"5.00\" <demand2> \"6.00\""),
              std::string::npos)
        << demand[0];
    EXPECT_NE(demand[1].find("<min> \"2.00\" <max> \"2.00\" <demand1> \"0.00\" <demand2> \"0.00\""),
              std::string::npos)
        << demand[1];
}

TEST_F(DemandStatesTest, EachSeriesIsWrittenWithItsOwnText)
{
    // A quantity's text serves the tags whose value is the same bit for bit; a negative zero is not.
    Forecast("B1^I1", "B1", "").buckets = {Bucket("2024-01-01", 0, -0.0, 2.5), Bucket("2024-02-01", 3, 3, 3)};
    // The sales list is empty, so these lines come from the forecast node alone: nodes already in
    // the map are written even when no sales record touches them.
    ASSERT_EQ(RunText("<vopr-extract><salesList/></vopr-extract>"), "ok");
    const Strings demand = Starting("addnode <type> \"Demand\"");
    ASSERT_EQ(demand.size(), 2u);
    // 0 and -0.0 are equal under ==, so reusing the quantity's text on that test would print
    // "0.00" for demand1. The search text runs on to the undercost tag to pin that nothing stands
    // between it and demand2.
    EXPECT_NE(demand[0].find("<min> \"0.00\" <max> \"0.00\" <demand1> \"-0.00\" <demand2> \"2.50\" <undercost>"),
              std::string::npos)
        << demand[0];
    EXPECT_NE(demand[1].find("<min> \"3.00\" <max> \"3.00\" <demand1> \"3.00\" <demand2> \"3.00\" <undercost>"),
              std::string::npos)
        << demand[1];
}

TEST_F(DemandStatesTest, CustomerDemandIsHandedOnAndNotWritten)
{
    Forecast("C2^I1", "B1", "C2").buckets = {Bucket("2024-05-01", 3, 1, 2)};
    ASSERT_EQ(Run("demand_cases.xml"), "ok");
    const auto& lists = translator.customerItemLists;
    // The lists are keyed by item code, so both customers land under I1, each as a record of its
    // own.
    ASSERT_EQ(lists.count("I1"), 1u);
    const std::list<tav::CustomerDemand>& records = lists.at("I1");
    ASSERT_EQ(records.size(), 2u);
    // The sales node of C1 (from B1, then B2): shared periods summed, new ones appended.
    const tav::CustomerDemand& sales = records.front();
    EXPECT_EQ(sales.customerCode, "C1");
    // Period and quantity are joined into one text per bucket, so a single comparison covers
    // count, order and values. The cast drops fractions, which suits only whole quantities like
    // these.
    Strings periods;
    for (const BucketData& bucket : sales.buckets) {
        periods.push_back(bucket.Period() + "=" + std::to_string(static_cast<int>(bucket.Quantity())));
        EXPECT_EQ(bucket.demand1Quantity, bucket.Quantity());
        EXPECT_EQ(bucket.demand2Quantity, bucket.Quantity());
    }
    EXPECT_EQ(periods, (Strings{"2024-01-01=4", "2024-02-01=7", "2024-03-01=2"}));
    // The customer forecast node goes over unchanged.
    EXPECT_EQ(records.back().customerCode, "C2");
    // The forecast's second series is still 2 although its quantity is 3; for the sales node
    // above, both series equal the quantity.
    EXPECT_EQ(records.back().buckets.front().demand2Quantity, 2.0);
    // Neither code may turn up in any line, whether as a node, an arc or a block entry.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("C1"), std::string::npos) << line;
        EXPECT_EQ(line.find("C2"), std::string::npos) << line;
    }
}

TEST_F(DemandStatesTest, RepeatedPeriodAddsToTheEarlierBucketAndBranchNodesKeepTheirQuantities)
{
    ASSERT_EQ(Run("demand_cases.xml"), "ok");
    const Strings demand = Starting("addnode <type> \"Demand\" <name> \"DM^North^Nut^Demand\"");
    ASSERT_EQ(demand.size(), 4u) << ::testing::PrintToString(lines);
    // January: 5 and the repeated 3 (its own record); the later record's 70 and 60 are not taken.
    // March: the repeated period in the record's second bucket list adds 9 to the empty bucket.
    // April: the later record's 8 and its repeated 1.
    const char* expected[] = {"<period> \"2024-01-01\" <min> \"8.00\"", "<period> \"2024-02-01\" <min> \"0.00\"",
                              "<period> \"2024-03-01\" <min> \"9.00\"", "<period> \"2024-04-01\" <min> \"9.00\""};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(demand[i].find(expected[i]), std::string::npos) << demand[i];
    // The empty February quantity does not stop the run: it gives this one warning and the period
    // is written with 0.00.
    EXPECT_EQ(log, Strings{"Warning(1): Demand quantity in period \"2024-02-01\" is empty."});
    // The fixture sets only id and name for I2, so the class comes from the run: a sales record
    // marks its item as saleable.
    EXPECT_EQ(translator.commodityMap.at("I2").itemClass, "Saleable");
}

// Three prices share one key and are told apart by period. January has two, and the first, 3.5,
// wins; February has none and gets no cost tag at all, not a zero; March has 4. A price is written
// with its sign turned, as -3.50 and -4.00, because the tag states a cost.
TEST_F(DemandStatesTest, ProfitGivesTheNegatedPriceOfTheSamePeriodOnly)
{
    translator.itemPriceMap.emplace("B1^I1", Bucket("2024-03-01", 0));
    translator.itemPriceMap.emplace("B1^I1", Bucket("2024-01-01", 0));
    translator.itemPriceMap.emplace("B1^I1", Bucket("2024-01-01", 0));
    // The three entries have equal keys, so the prices go in by position: 4 to March, 3.5 to the
    // first January entry and 99 to the second. This relies on equal keys being met in the order
    // they were added.
    auto price = translator.itemPriceMap.begin();
    (price++)->second.SetPrice(4);
    (price++)->second.SetPrice(3.5);
    price->second.SetPrice(99);  // a later price of the same period is not taken
    // Both passes use the same translator, so the second starts with whatever the first left in
    // its maps and must still give three lines.
    for (const char* type : {"cost", "profit"}) {
        ConnectorParameters::Instance().optimizationType = type;
        ASSERT_EQ(Run("demand_three.xml"), "ok");
        const Strings demand = Starting("addnode <type> \"Demand\"");
        ASSERT_EQ(demand.size(), 3u);
        const bool profit = std::string(type) == "profit";
        const std::string end = profit ? "<overcost> \"10000.00\" <cost> \"-3.50\"" : "<overcost> \"10000.00\"";
        // The end of the line is compared, not just any part of it: under "cost" nothing may
        // follow the overcost tag, and under "profit" only the price may.
        EXPECT_EQ(demand[0].substr(demand[0].size() - end.size()), end) << demand[0];
        EXPECT_EQ(demand[1].find("<cost>"), std::string::npos) << demand[1];
        EXPECT_EQ(demand[2].find("<cost> \"-4.00\"") != std::string::npos, profit) << demand[2];
    }
}

// The node's key is "XDemandY^I1^Demand" and the price's is "XDemandY^I1". Cutting the node's key
// at the first "Demand" would leave "X" and find no price; only the ending may be taken off.
TEST_F(DemandStatesTest, PriceKeyIsBranchAndItemEvenWhenACodeHoldsDemand)
{
    ConnectorParameters::Instance().optimizationType = "profit";
    translator.branchMap["XDemandY"] = BranchRecord{"XDemandY", "West", "0", "0", "Plant"};
    BucketData price = Bucket("2024-01-01", 0);
    price.SetPrice(2);
    translator.itemPriceMap.emplace("XDemandY^I1", price);
    ASSERT_EQ(RunText("<vopr-extract><salesList><sales><itemCode>I1</itemCode><branchCode>XDemandY</branchCode>"
                      "<bucketList><bucket startDate=\"2024-01-01\"><quantity>1</quantity></bucket></bucketList>"
                      "</sales></salesList></vopr-extract>"),
              "ok");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("<cost> \"-2.00\""), std::string::npos) << lines[0];
}

TEST_F(DemandStatesTest, NodeWithoutBucketsLogsTwoErrorsAndWritesNothingOfItsOwn)
{
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 2);
    const std::string result = Run("demand_no_buckets.xml");
    // The level goes back to 1 before the first assertion, because a failing ASSERT leaves the
    // function at once and would otherwise leave the shared log at level 2. This is why the result
    // is kept in a variable.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 1);
    ASSERT_EQ(result, "ok");
    EXPECT_EQ(log, (Strings{"Error(2): Demand node \"DM^North^Bolt^Demand\" has no buckets",
                            "Error(2): Check EnterpriseForecast or SalesOrder with branch code and item code."}));
    // Only the item's family line: no node, no block.
    EXPECT_EQ(lines, Strings{"addcommodity <name> \"Bolt\" <commodityId> \"I1\" <family> \"Saleable\""});
    EXPECT_TRUE(BlockRegistry::Instance().GroupAt(0).empty());
}

// Four lines come from three nodes: Bolt in B1 has two periods, the others one each. The height
// grows by 80 per node, not per line: 30, 110, 190. B9 is not in the branch map, so its name part
// is empty in "DM^^Bolt^Demand" while the id keeps the code B9, and its block falls back to zero
// coordinates and gray.
TEST_F(DemandStatesTest, NodesAreStackedAndUnknownBranchesGetAGrayBlock)
{
    Forecast("B9^I1", "B9", "").buckets = {Bucket("2024-01-01", 1)};
    Forecast("B1^I2", "B1", "").buckets = {Bucket("2024-01-01", 1)};
    // Forecast always enters I1, so the item is set right here; otherwise this node would be
    // written as a second Bolt.
    translator.demandNodeMap.at("B1^I2^Demand").itemCode = "I2";
    ASSERT_EQ(Run("demand_branch.xml"), "ok");
    const Strings first = Starting("addnode <type> \"Demand\"");
    ASSERT_EQ(first.size(), 4u);
    EXPECT_NE(first[0].find("<y> \"30\""), std::string::npos);
    EXPECT_NE(first[2].find("<name> \"DM^North^Nut^Demand\" <integrationId> \"DM^B1^I2^Demand\" <Category> "
                            "\"Demand\" <x> \"2000\" <y> \"110\""),
              std::string::npos)
        << first[2];
    EXPECT_NE(first[3].find("<name> \"DM^^Bolt^Demand\" <integrationId> \"DM^B9^I1^Demand\" <Category> \"Demand\" "
                            "<x> \"2000\" <y> \"190\""),
              std::string::npos)
        << first[3];
    EXPECT_EQ(Starting("addnode <type> \"Block\" <name> \"BL^DC^^Demand\""),
              Strings{"addnode <type> \"Block\" <name> \"BL^DC^^Demand\" <Category> \"Demand\" <isLocation> "
                      "\"false\" <mapx> \"0\" <mapy> \"0\" <symbol> \"0\" <mapnodecolor> \"GRAY()\""});
}

TEST_F(DemandStatesTest, DamagedPackagesFailWithTheirMessage)
{
    // The message is the exact result expected, except for the word "unclosed". That one marks the
    // case where the XML itself is broken, for which any result but "ok" will do.
    struct Case {
        const char* bucket;
        const char* message;
    };
    // The two bad dates fail differently: 2024-02-30 has the right form but names a day that does
    // not exist, while "soon" cannot be read as a date at all.
    const Case cases[] = {
        {"<bucket><quantity>1</quantity></bucket>", "Required attribute not found: startDate"},
        {"<bucket startDate=\"2024-02-30\"/>", "Invalid date: \"2024-02-30\""},
        {"<bucket startDate=\"soon\"/>", "Invalid date string: \"soon\""},
        {"<bucket startDate=\"2024-01-01\"><quantity>many</quantity></bucket>", "Value not a double: many"},
        {"<bucket startDate=\"2024-01-01\"><quantity>1</quantity>", "unclosed"},
    };
    for (const Case& c : cases) {
        const std::string result =
            RunText(std::string("<vopr-extract><salesList><sales><itemCode>I1</itemCode><branchCode>B1</branchCode>"
                                "<bucketList>") +
                    c.bucket + "</bucketList></sales></salesList></vopr-extract>");
        if (std::string(c.message) == "unclosed")
            EXPECT_NE(result, "ok") << c.bucket;
        else
            EXPECT_EQ(result, c.message) << c.bucket;
        // The conversion stopped before the end of the document: nothing was written.
        EXPECT_TRUE(lines.empty()) << c.bucket;
    }
}

}  // namespace
