// Supply states: the supplier tables and their bucket values with warnings, item families, and the
// five passes of the supply network against a golden file, with constant buckets and block groups.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/supplystates.h"
#include "connector/parseStates/translator.h"

#include <fstream>

namespace {

using statetest::Strings;

// The state under test works on the translator's tables and also records blocks in the
// BlockRegistry singleton. The fixture renews the first for each test by construction and has to
// clear the second by hand.
class SupplyStatesTest : public statetest::StateTest {
protected:
    SupplyStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "13.4", "52.5", "DC"};
        // The three families cover what reading a supplier item does to them: Saleable is
        // extended, an empty one is filled, and one that already says purchased stays as it is.
        for (auto [code, name, family] : {std::tuple{"I1", "Bolt", "Saleable"}, std::tuple{"I2", "Nut", ""},
                                          std::tuple{"I3", "Pin", "PurchasedSaleable"}}) {
            CommodityData& item = translator.commodityMap[code];
            item.commodityId = code;
            item.name = name;
            item.itemClass = family;
        }
        // The registry outlives the fixture, so entries from an earlier test could otherwise still
        // be there when this one starts.
        ClearBlocks();
    }
    // Clears once more afterwards, so that tests outside this fixture in the same program do not
    // find these blocks.
    ~SupplyStatesTest() override { ClearBlocks(); }

    static void ClearBlocks()
    {
        // Covers groups 0 to 4. A further group in the registry would need this bound raised, or
        // its entries would carry over between tests.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    // The state receives the translator's own tables, which is why the tests can look at them
    // after the run. The fixture neither keeps nor deletes the new object; it goes straight to the
    // parse helper that called for it.
    tav::SupplyState* MakeState(std::ostream& out)
    {
        return new tav::SupplyState(out, translator.branchMap, translator.supplierMap, translator.supplierItemMap,
                                    translator.commodityMap, translator);
    }
    // For packages kept as files. Tests with inline XML call ParseText with the same factory.
    std::string Run(const std::string& file)
    {
        return Parse(file, [&](std::ostream& out) { return MakeState(out); });
    }

    // Many callers end the start text with the closing quote of a name, so "BL^Supplier^Zero" does
    // not also match longer names that begin the same way.
    Strings Starting(const std::string& start) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    // What a run puts into the tables stays for the next run of the same test, as it does between
    // packages.
    tav::Translator translator;
};

TEST_F(SupplyStatesTest, OneSupplierItemAndBranchWriteTheFivePasses)
{
    ASSERT_EQ(Run("supply.xml"), "ok");
    // If the golden file cannot be opened, expected stays empty and the comparison fails against
    // the written lines.
    std::ifstream golden(statetest::kStates + "supply_expected.imp");
    Strings expected;
    for (std::string line; std::getline(golden, line);)
        expected.push_back(line);
    // Compares the order as well as the text, so moving a pass or a line within one means updating
    // the golden file.
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);

    const BlockRegistry& registry = BlockRegistry::Instance();
    // Each group maps a block name, built from the branch name, to the branch code. at() throws
    // for a missing entry, which GoogleTest reports as a failure of this test.
    EXPECT_EQ(registry.GroupAt(2).at("BL^DC^North^ReceiptingConstraint"), "B1");
    EXPECT_EQ(registry.GroupAt(1).at("BL^DC^North^Delay"), "B1");
    EXPECT_EQ(registry.GroupAt(3).at("BL^DC^North^PurchaseOrders"), "B1");
    EXPECT_EQ(registry.GroupAt(0).at("BL^DC^North"), "B1");
    // The names given while writing stay in the translator's tables for later packages.
    EXPECT_EQ(translator.supplierMap.at("S1^I1").GetName(), "SU^SUP^Alpha^Bolt");
    // The key contains the branch, but the id does not: the item-branch S1^B1^I1 refers to the
    // supply node of S1 and I1, which its supplier shares between branches.
    EXPECT_EQ(translator.supplierItemMap.at("S1^B1^I1").GetIntegrationId(), "SU^SUP^S1^I1");
    EXPECT_EQ(translator.SupplierName("S1^I1"), "Alpha");
}

TEST_F(SupplyStatesTest, ConstantBucketsWriteEveryNodeAndArcOnceWithoutPeriods)
{
    // Must be set before the run, because it decides whether nodes and arcs are repeated for each
    // bucket.
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run("supply.xml"), "ok");
    // Receipt controller, supply controller, supply node, delay, single controller, two blocks.
    EXPECT_EQ(Starting("addnode ").size(), 7u);
    // Supply controller to receipt controller, then the three arcs of the delay chain.
    EXPECT_EQ(Starting("addarc ").size(), 4u);
    // Here no line keeps a period, unlike the substitution states, where the arc into the item's
    // storage still has one.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<period>"), std::string::npos) << line;
}

TEST_F(SupplyStatesTest, BucketValuesWarningsAndTheTablesLeftBehind)
{
    ASSERT_EQ(Run("supply_cases.xml"), "ok");
    // The second supplier item of S1 and I1 replaced the first, buckets included.
    const std::list<BucketData>& item = translator.supplierMap.at("S1^I1").buckets;
    // The ASSERT protects the iterator below, which steps through exactly four buckets without
    // checking for the end.
    ASSERT_EQ(item.size(), 4u);
    auto bucket = item.begin();
    // A negative maximum other than -1 is set to 0, with a warning. The cost was left empty and
    // also becomes 0.
    EXPECT_EQ(bucket->Maximum(), 0.0);  // -0.5
    EXPECT_EQ(bucket->Cost(), 0.0);
    // Each ++bucket moves to the next bucket. GoogleTest evaluates the argument once, so the
    // following line still reads this same bucket.
    EXPECT_EQ((++bucket)->Maximum(), BucketData::kInfinity);  // empty
    EXPECT_EQ(bucket->leadTime, 0.0);                          // not read for supplier items
    // This maximum of 0 brings no warning: the list below has maximumQuantity messages for the
    // first two periods only.
    EXPECT_EQ((++bucket)->Maximum(), 0.0);
    EXPECT_EQ((++bucket)->Maximum(), BucketData::kInfinity);  // no elements: the defaults

    Strings leadTimes;
    // Lead times are rounded to whole numbers and do not go below 0: 1.5 gives 2, 1.49 gives 1,
    // and both -3 and 0.4 give 0. The cast only shortens the text to compare.
    for (const BucketData& b : translator.supplierItemMap.at("S1^B1^I1").buckets)
        leadTimes.push_back(std::to_string(static_cast<int>(b.leadTime)));
    EXPECT_EQ(leadTimes, (Strings{"2", "1", "0", "0"}));  // 1.5, 1.49, -3, 0.4; the second entry won

    // A supplier whose name follows its items gives them no name; they do not take the previous
    // supplier's texts.
    const tav::SupplyNode& late = translator.supplierMap.at("S2^I1");
    EXPECT_EQ(late.supplierName, "");
    EXPECT_EQ(late.latitude, "");

    // Being supplied adds Purchased in front of the family: Saleable becomes PurchasedSaleable and
    // the empty one Purchased. I3 already had it and is not given it twice.
    EXPECT_EQ(translator.commodityMap.at("I1").itemClass, "PurchasedSaleable");
    EXPECT_EQ(translator.commodityMap.at("I2").itemClass, "Purchased");
    EXPECT_EQ(translator.commodityMap.at("I3").itemClass, "PurchasedSaleable");
    // An item missing from the commodity table is not added to it, but its supplier entry is still
    // kept. count() is used because a subscript would create the entry being tested for.
    EXPECT_EQ(translator.commodityMap.count("X9"), 0u);
    EXPECT_EQ(translator.supplierMap.count("S1^X9"), 1u);

    const Strings warnings = {
        "Warning(1): Supplier minimumQuantity in period \"2024-01-01\" is empty.",
        "Warning(1): Supplier maximumQuantity in period \"2024-01-01\" is negative value but not -1.00. Set to 0.00.",
        "Warning(1): Supplier standardCost in period \"2024-01-01\" is empty.",
        "Warning(1): Supplier maximumQuantity in period \"2024-02-01\" is empty. Set Max to Infinity",
        "Warning(1): Supplier standardLeadTime in period \"2024-05-01\" is empty.",
        "Warning(1): Periods are missing in SupplierItem for SupplierSU^SUP^Alpha^Nut No Supply structure is "
        "generated.",
    };
    // The whole log is compared, in order and to the character, so a reworded message in the state
    // has to be changed here too.
    EXPECT_EQ(log, warnings);

    // The item-branch without buckets has no delay chain, but the controllers list its item.
    EXPECT_TRUE(Starting("addnode <type> \"Delay\" <name> \"DL^DC^Alpha^North^Nut\"").empty());
    EXPECT_EQ(Starting("addattach <node> \"CO^DC_TR_C^Alpha^North\"").size(), 6u);
    EXPECT_EQ(Starting("addattach <node> \"CO^DC_GR^North\"").size(), 6u);
    // One Delay node per bucket: the four come from the four buckets of S1^B1^I1.
    EXPECT_EQ(Starting("addnode <type> \"Delay\"").size(), 4u);
}

TEST_F(SupplyStatesTest, ControllersStackByAttachedItemsAndCarryTheNameTheirArcsUse)
{
    // A second branch is needed to see the stacking. The supplier item covers I1 only, while the
    // item-branches are I1 at B1 and I2 at B2, so I2 has no supplier item to take a name from.
    translator.branchMap["B2"] = BranchRecord{"B2", "South", "1", "2", "Plant"};
    // A bucket with a date and no elements is valid and uses the default values.
    const std::string bucket = "<bucketList><bucket startDate=\"2024-01-01\"/></bucketList>";
    ASSERT_EQ(ParseText("<vopr-extract><supplierList><supplier><supplierCode>S1</supplierCode><name>Alpha</name>"
                        "<supplierItemList><supplierItem><itemCode>I1</itemCode>" + bucket +
                            "</supplierItem></supplierItemList><supplierItemBranchList>"
                            "<supplierItemBranch><branchCode>B1</branchCode><itemCode>I1</itemCode>" + bucket +
                            "</supplierItemBranch><supplierItemBranch><branchCode>B2</branchCode><itemCode>I2</itemCode>" +
                            bucket + "</supplierItemBranch></supplierItemBranchList></supplier></supplierList>"
                                     "</vopr-extract>",
                        [&](std::ostream& out) { return MakeState(out); }),
              "ok");
    const Strings controllers = Starting("addnode <type> \"Controller\"");
    // One receipt controller per branch, then one supply controller per supplier and branch. The
    // receipt controllers are written first, and the indexes below rely on that.
    ASSERT_EQ(controllers.size(), 4u);
    EXPECT_NE(controllers[0].find("<name> \"CO^DC_GR^North\" <integrationId> \"CO^DC_GR^B1\" <Category> \"Other\" "
                                  "<x> \"300\" <y> \"50\""),
              std::string::npos);
    // Each attached item moves the next controller down by 5. North has one item, so South stands
    // at 55 after 50, and the supply controllers at x 200 follow the same steps.
    EXPECT_NE(controllers[1].find("\"CO^DC_GR^B2\" <Category> \"Other\" <x> \"300\" <y> \"55\""), std::string::npos);
    EXPECT_NE(controllers[2].find("<name> \"CO^DC_TR_C^Alpha^North\" <integrationId> \"CO^DC_TR_C^S1^B1\" "
                                  "<Category> \"Supply\" <x> \"200\" <y> \"50\""),
              std::string::npos);
    // No supplier item of S1 and I2: the controller still carries its supplier's name, the one the
    // delay chain's arc names it by (an arc naming it otherwise renamed the node in the model).
    EXPECT_NE(controllers[3].find("<name> \"CO^DC_TR_C^Alpha^South\" <integrationId> \"CO^DC_TR_C^S1^B2\" "
                                  "<Category> \"Supply\" <x> \"200\" <y> \"55\""),
              std::string::npos)
        << controllers[3];
    // The <to> name and id must equal those of controllers[3] above. at(0) throws when the arc is
    // missing, so the test fails instead of reading an empty vector.
    EXPECT_EQ(Starting("addarc <commodity> \"Nut\" <commodityId> \"I2\" <from> \"CS^DC_PO^Alpha^South^Nut\"").at(0),
              "addarc <commodity> \"Nut\" <commodityId> \"I2\" <from> \"CS^DC_PO^Alpha^South^Nut\" <fromId> "
              "\"CS^DC_PO^S1^B2^I2\" <to> \"CO^DC_TR_C^Alpha^South\" <toId> \"CO^DC_TR_C^S1^B2\" <period> "
              "\"2024-01-01\"");
    const Strings delays = Starting("addnode <type> \"Delay\"");
    // One bucket in each of the two item-branches, so one Delay node each.
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_NE(delays[1].find("<x> \"330\" <y> \"15\""), std::string::npos) << delays[1];
}

// Entries without periods make no node, so nothing may name one: the first item-branch (in key
// order) without periods no longer leaves the controllers without node lines, and a supplier item
// without periods gets no attach point or block entry.
TEST_F(SupplyStatesTest, EntriesWithoutPeriodsLeaveNoLineNamingAnUnmadeNode)
{
    // The list element is there but holds no bucket, so the entry reaches the tables without
    // periods.
    const std::string empty = "<bucketList></bucketList>";
    auto bucket = [](const char* date) {
        return std::string("<bucket startDate=\"") + date + "\"><standardLeadTime>0</standardLeadTime></bucket>";
    };
    const std::string two = "<bucketList>" + bucket("2024-01-01") + bucket("2024-02-01") + "</bucketList>";
    // S0 sorts before S1, so the first item-branch in key order is the one without periods. S1
    // then supplies the two periods that the controllers need.
    ASSERT_EQ(ParseText("<vopr-extract><supplierList><supplier><supplierCode>S0</supplierCode><name>Zero</name>"
                        "<supplierItemList><supplierItem><itemCode>I3</itemCode>" + empty +
                            "</supplierItem></supplierItemList><supplierItemBranchList>"
                            "<supplierItemBranch><branchCode>B1</branchCode><itemCode>I3</itemCode>" + empty +
                            "</supplierItemBranch></supplierItemBranchList></supplier>"
                            "<supplier><supplierCode>S1</supplierCode><name>Alpha</name>"
                            "<supplierItemList><supplierItem><itemCode>I1</itemCode>" + two +
                            "</supplierItem></supplierItemList><supplierItemBranchList>"
                            "<supplierItemBranch><branchCode>B1</branchCode><itemCode>I1</itemCode>" + two +
                            "</supplierItemBranch></supplierItemBranchList></supplier></supplierList></vopr-extract>",
                        [&](std::ostream& out) { return MakeState(out); }),
              "ok");
    // No line may refer to a node that was not written. The counts below then show that the right
    // nodes were made, since an empty output would pass this check too.
    EXPECT_EQ(statetest::UnmadeNodes(lines), Strings{}) << ::testing::PrintToString(lines);
    // The controllers take the periods of the first item-branch that has any.
    EXPECT_EQ(Starting("addnode <type> \"Controller\" <name> \"CO^DC_GR^North\"").size(), 2u);
    // S0 has no periods of its own, yet its controller is written for two, those of S1's
    // item-branch.
    EXPECT_EQ(Starting("addnode <type> \"Controller\" <name> \"CO^DC_TR_C^Zero^North\"").size(), 2u);
    EXPECT_EQ(Starting("addnode <type> \"Controller\" <name> \"CO^DC_TR_C^Alpha^North\"").size(), 2u);
    // Pin has no supply node, so neither an attach nor a supplier block may mention it.
    EXPECT_TRUE(Starting("addattach <node> \"SU^SUP^Zero^Pin\"").empty());
    EXPECT_TRUE(Starting("blockset \"BL^Supplier^Zero\"").empty());
    // Two supply controllers, Zero and Alpha, each with an arc to the receipt controller, and
    // three arcs in Alpha's delay chain, all for two periods: 4 + 6 = 10.
    EXPECT_EQ(Starting("addarc ").size(), 2u * 2 + 3u * 2);

    // No item-branch with periods: no controller is made, and none is named.
    translator.supplierMap.clear();
    // Both tables are emptied because S1's entries from the first run would otherwise still
    // provide periods, and controllers would be written again.
    translator.supplierItemMap.clear();
    ASSERT_EQ(ParseText("<vopr-extract><supplierList><supplier><supplierCode>S0</supplierCode><name>Zero</name>"
                        "<supplierItemBranchList><supplierItemBranch><branchCode>B1</branchCode><itemCode>I3</itemCode>" +
                            empty + "</supplierItemBranch></supplierItemBranchList></supplier></supplierList>"
                                    "</vopr-extract>",
                        [&](std::ostream& out) { return MakeState(out); }),
              "ok");
    EXPECT_EQ(statetest::UnmadeNodes(lines), Strings{}) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Starting("addnode <type> \"Controller\"").empty()) << ::testing::PrintToString(lines);
}

// A supplier without a code does not take the previous supplier's: its items were filed under that
// supplier's code and replaced that supplier's own items, buckets and name included.
TEST_F(SupplyStatesTest, SupplierWithoutCodeKeepsOffThePreviousSuppliersItems)
{
    // Both suppliers get the same item code and date and differ only in the maximum, which then
    // shows whose bucket an entry holds.
    auto item = [](const char* max) {
        return std::string("<supplierItemList><supplierItem><itemCode>I1</itemCode><bucketList><bucket "
                           "startDate=\"2024-01-01\"><maximumQuantity>") +
               max + "</maximumQuantity></bucket></bucketList></supplierItem></supplierItemList>";
    };
    ASSERT_EQ(ParseText("<vopr-extract><supplierList><supplier><supplierCode>S1</supplierCode><name>Alpha</name>"
                        "<latitude>50.1</latitude>" + item("200") + "</supplier><supplier><name>Other</name>" +
                            item("20") + "</supplier></supplierList></vopr-extract>",
                        [&](std::ostream& out) { return MakeState(out); }),
              "ok");
    const tav::SupplyNode& first = translator.supplierMap.at("S1^I1");
    EXPECT_EQ(first.supplierName, "Alpha");
    EXPECT_EQ(first.latitude, "50.1");
    EXPECT_EQ(first.buckets.front().Maximum(), 200.0);
    // With no supplier code the key begins with the concatenator. The entry stands beside "S1^I1"
    // and does not replace it.
    const tav::SupplyNode& other = translator.supplierMap.at("^I1");
    EXPECT_EQ(other.supplierName, "Other");
    // Only the first supplier gave a latitude. The 50.1 must not be carried over to the next one.
    EXPECT_EQ(other.latitude, "");
    EXPECT_EQ(other.buckets.front().Maximum(), 20.0);
}

TEST_F(SupplyStatesTest, SupplierItemsWithoutItemBranchesWriteNothing)
{
    ASSERT_EQ(ParseText("<vopr-extract><supplierList><supplier><supplierCode>S1</supplierCode><name>Alpha</name>"
                        "<supplierItemList><supplierItem><itemCode>I1</itemCode><bucketList>"
                        "<bucket startDate=\"2024-01-01\"/></bucketList></supplierItem></supplierItemList>"
                        "</supplier></supplierList></vopr-extract>",
                        [&](std::ostream& out) { return MakeState(out); }),
              "ok");
    // The output is driven by the item-branches. Without any of them nothing is written, not even
    // the supply node of a supplier item that has a period.
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    // The supplier item is still stored, so it is there for a later package that brings the
    // item-branches.
    EXPECT_EQ(translator.supplierMap.count("S1^I1"), 1u);
}

TEST_F(SupplyStatesTest, DamagedPackagesFailWithTheirMessage)
{
    struct Case {
        const char* bucket;
        const char* message;
    };
    // Each bucket is placed in an item-branch. The cases are a missing date attribute, a month of
    // 00 and two texts that are not numbers; the message quotes the bad value where there is one.
    const Case cases[] = {
        {"<bucket><minimumQuantity>1</minimumQuantity></bucket>", "Required attribute not found: startDate"},
        {"<bucket startDate=\"2024-00-10\"/>", "Invalid date: \"2024-00-10\""},
        {"<bucket startDate=\"2024-01-01\"><standardLeadTime>two</standardLeadTime></bucket>",
         "Value not a double: two"},
        {"<bucket startDate=\"2024-01-01\"><maximumQuantity>lots</maximumQuantity></bucket>",
         "Value not a double: lots"},
    };
    for (const Case& c : cases) {
        const std::string result = ParseText(
            std::string("<vopr-extract><supplierList><supplier><supplierCode>S1</supplierCode>"
                        "<supplierItemBranchList><supplierItemBranch><branchCode>B1</branchCode><itemCode>I1</itemCode>"
                        "<bucketList>") +
                c.bucket + "</bucketList></supplierItemBranch></supplierItemBranchList></supplier></supplierList>"
                           "</vopr-extract>",
            [&](std::ostream& out) { return MakeState(out); });
        EXPECT_EQ(result, c.message) << c.bucket;
        // The supplier and branch before the bucket are well formed, yet nothing of them may be
        // written once the bucket fails.
        EXPECT_TRUE(lines.empty()) << c.bucket;
    }
    // A document that breaks off and one with a different root element must both fail. The texts
    // are not compared, only that the result is not "ok".
    EXPECT_NE(ParseText("<vopr-extract><supplierList>", [&](std::ostream& out) { return MakeState(out); }), "ok");
    EXPECT_NE(ParseText("<supplierList/>", [&](std::ostream& out) { return MakeState(out); }), "ok");
}

}  // namespace
