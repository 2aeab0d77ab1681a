// Storage package states: branches, item storages and controllers, inventory policies and the
// storage network lines with their block sets.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/storagestates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// Keeps one Translator for a whole test, so the maps a parse fills can be read afterwards, and a
// test that parses several packages has to clear them between cases. The block registry is a
// process-wide singleton that outlives the fixture, which is why it is emptied both before and
// after each test; the connector parameters are reset by the base class.
class StorageStatesTest : public statetest::StateTest {
protected:
    StorageStatesTest()
    {
        // Items have to be known before a storage package is read, because a storage of an unknown
        // item is left out with a warning. The four entries stand in for an item package parsed
        // earlier.
        for (const char* item : {"A9", "P", "Q", "R"}) {
            CommodityData& data = translator.commodityMap[item];
            data.commodityId = item;
            data.name = std::string("Item ") + item;
            data.planningUom = "EA";
            data.volumeUom = "M3";
        }
        // Gives A9 a name that shares nothing with its code, so expected lines show which field is
        // built from names ("North^Bolt 9mm") and which from codes ("B1^A9").
        translator.commodityMap["A9"].name = "Bolt 9mm";
        ClearBlocks();
    }
    // Runs before the base destructor and leaves no block behind for later tests in the same
    // process.
    ~StorageStatesTest() override { ClearBlocks(); }

    static void ClearBlocks()
    {
        // The number of groups is fixed here, so entries in a group with index 5 or above would
        // survive from one test to the next.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    // Takes a file name below the states test data directory and returns "ok" or the failure's
    // text. Each call replaces lines and log, while the translator's maps keep what earlier calls
    // put there. No period horizon is passed, so storage buckets are not checked against model
    // periods.
    std::string Run(const std::string& file)
    {
        return Parse(file, [&](std::ostream& out) {
            return new tav::NodeStorageState(out, translator.commodityMap, translator.storageNodes,
                                             translator.branchMap, translator);
        });
    }

    // Returns the written lines that begin with start, in output order, so an index into the
    // result tells which node came first. rfind with position 0 matches at the beginning of the
    // line only. End the prefix with a closing quote where one name begins another: "Storage" with
    // its quote does not match "StorageCover".
    Strings LinesStarting(const std::string& start) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    tav::Translator translator;
};

TEST_F(StorageStatesTest, OneBranchOneItemTwoPeriodsGivesTheTwentyFiveLines)
{
    // A failed parse still leaves the lines written up to that point, so the test stops here
    // instead of comparing a partial output.
    ASSERT_EQ(Run("storage.xml"), "ok");
    const std::string controller = "<name> \"CO^DC_GR^North\" <integrationId> \"CO^DC_GR^B1\"";
    const std::string storage = "<name> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\"";
    const std::string storageArc = "<from> \"ST^DC^North^Bolt 9mm^Standard\" <fromId> \"ST^DC^B1^A9^Standard\"";
    const std::string monitor = "<name> \"MO^DC_SC^North^Standard\" <integrationId> \"MO^DC_SC^B1^Standard\"";
    const std::string monitorArc = "<to> \"MO^DC_SC^North^Standard\" <toId> \"MO^DC_SC^B1^Standard\"";
    // The order is part of the expectation: a node's own lines come before the set, attach and arc
    // lines that name it, because a model load stops at a set entry for a node it has not read.
    // With two periods, a node gets two lines; the first carries position and unit, the second
    // only what varies by period. An arc into the monitor likewise gives its unit once.
    const Strings expected = {
        "addnode <type> \"Controller\" " + controller +
            " <Category> \"Other\" <x> \"1600\" <y> \"200\" <period> \"2009-01-05\"",
        "addnode <type> \"Controller\" " + controller + " <Category> \"Other\" <period> \"2009-01-12\"",
        "addattach <node> \"CO^DC_GR^North\" <integrationId> \"CO^DC_GR^B1\" <commodity> \"Bolt 9mm\" "
        "<commodityId> \"A9\" <in> \"True\"",
        "addattach <node> \"CO^DC_GR^North\" <integrationId> \"CO^DC_GR^B1\" <commodity> \"Bolt 9mm\" "
        "<commodityId> \"A9\" <in> \"False\"",
        "addnodetoset \"BL^DC^North^ReceiptingConstraint\" \"CO^DC_GR^North\" \"CO^DC_GR^B1\"",
        // The policy's one bucket sets the first period; the second keeps its levels.
        "addnode <type> \"Storage\" " + storage +
            " <Category> \"Inventory\" <x> \"2000\" <y> \"10\" <uom> \"EA\" <storageLevelUom> \"M3\" "
            "<period> \"2009-01-05\" <storagecost> \"1.50\" <storagemin> \"5.00\" <storagemax> \"50.00\" "
            "<safety> \"5.00\"",
        "addnode <type> \"Storage\" " + storage +
            " <Category> \"Inventory\" <period> \"2009-01-12\" <storagecost> \"0.00\" <storagemin> \"0.00\" "
            "<storagemax> \"+infinity\" <safety> \"0.00\"",
        "addnodetoset \"BL^DC^North^Storage\" \"ST^DC^North^Bolt 9mm^Standard\" \"ST^DC^B1^A9^Standard\"",
        "addattach <node> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" "
        "<commodity> \"Bolt 9mm\" <commodityId> \"A9\" <in> \"True\"",
        "addattach <node> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" "
        "<commodity> \"Bolt 9mm\" <commodityId> \"A9\" <in> \"False\"",
        "addattach <node> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" "
        "<commodity> \"-Storage Level\" <in> \"False\"",
        "addarc <commodity> \"Bolt 9mm\" <commodityId> \"A9\" <from> \"CO^DC_GR^North\" <fromId> \"CO^DC_GR^B1\" "
        "<to> \"ST^DC^North^Bolt 9mm^Standard\" <toId> \"ST^DC^B1^A9^Standard\" <period> \"2009-01-05\"",
        "addarc <commodity> \"Bolt 9mm\" <commodityId> \"A9\" <from> \"CO^DC_GR^North\" <fromId> \"CO^DC_GR^B1\" "
        "<to> \"ST^DC^North^Bolt 9mm^Standard\" <toId> \"ST^DC^B1^A9^Standard\" <period> \"2009-01-12\"",
        "addnode <type> \"Monitor\" " + monitor +
            " <Category> \"Inventory\" <x> \"2200\" <y> \"10\" <uom> \"M3\" <period> \"2009-01-05\" "
            "<max> \"+infinity\" <overcost> \"10000.00\"",
        "addnode <type> \"Monitor\" " + monitor +
            " <Category> \"Inventory\" <period> \"2009-01-12\" <max> \"+infinity\" <overcost> \"10000.00\"",
        "addnodetoset \"BL^DC^North^StorageConstraint\" \"MO^DC_SC^North^Standard\" \"MO^DC_SC^B1^Standard\"",
        "addattach " + std::string("<node> \"MO^DC_SC^North^Standard\" <integrationId> \"MO^DC_SC^B1^Standard\"") +
            " <commodity> \"-Storage Level\" <in> \"True\"",
        "addarc <commodity> \"-Storage Level\" " + storageArc + " " + monitorArc +
            " <uom> \"M3\" <period> \"2009-01-05\"",
        "addarc <commodity> \"-Storage Level\" " + storageArc + " " + monitorArc + " <period> \"2009-01-12\"",
        "blockset \"BL^DC^North^Storage\"",
        "addnode <type> \"Block\" <name> \"BL^DC^North^Storage\" <Category> \"Inventory\" <isLocation> \"false\" "
        "<mapx> \"13.4\" <mapy> \"52.5\" <symbol> \"1\" <mapnodecolor> \"GREEN()\"",
        "addnodetoset \"BL^DC^North\" \"BL^DC^North^Storage\"",
        "blockset \"BL^DC^North^StorageConstraint\"",
        "addnode <type> \"Block\" <name> \"BL^DC^North^StorageConstraint\" <Category> \"Inventory\" "
        "<isLocation> \"false\" <mapx> \"13.4\" <mapy> \"52.5\" <symbol> \"1\" <mapnodecolor> \"GREEN()\"",
        "addnodetoset \"BL^DC^North\" \"BL^DC^North^StorageConstraint\"",
    };
    // Compares the whole list, so an extra, missing or reordered line fails as well as a changed
    // one.
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(translator.branchMap.at("B1").name, "North");
    // The receipting set goes to group 2, the branch block to group 0.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(2).at("BL^DC^North^ReceiptingConstraint"), "B1");
    // Neither of these two blocks has a "blockset" line in the list above, although set entries
    // refer to both. The registry is where they are kept, under the block's name and with the
    // branch code, not the branch name, as value.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(0).at("BL^DC^North"), "B1");
}

TEST_F(StorageStatesTest, DuplicatesPoliciesAndMonitorsFollowDocumentOrder)
{
    // Has to be set before the parse, since the node lines are written while the package is read.
    ConnectorParameters::Instance().storageNodeType = "StorageCover";
    ASSERT_EQ(Run("storage_two_items.xml"), "ok");
    auto& registry = translator.storageNodes;
    // The registry key is branch code and item code, as in "B1^P", so two storages of P at B1
    // compete for one entry and three remain. The size is asserted first because the lookups below
    // dereference find() without checking for end().
    ASSERT_EQ(registry.size(), 3u);
    // The second P is dropped with its later bucket; the policy read before P left it alone.
    EXPECT_EQ(registry.find("B1^P")->second.buckets.size(), 1u);
    // Levels of 0 show that a policy is applied to storages already read and is not kept for a
    // later one, so the order of policies and branches in the package matters.
    EXPECT_EQ(registry.find("B1^P")->second.buckets.front().Minimum(), 0.0);
    EXPECT_EQ(registry.find("B1^Q")->second.buckets.front().Minimum(), 2.0);
    // An absent storage type leaves an empty last part, but its separator stays: the id is
    // "B1^R^", not "B1^R".
    EXPECT_EQ(registry.find("B1^R")->second.integrationId, "B1^R^");  // no storage type element
    EXPECT_EQ(translator.branchMap.size(), 2u);

    // One controller lists P, Q, R once each.
    const Strings attaches = LinesStarting("addattach <node> \"CO^DC_GR^North\"");
    // Three items with one attach line for each direction give 3 * 2 = 6. Had the second P been
    // attached again there would be 8.
    ASSERT_EQ(attaches.size(), 6u);
    EXPECT_NE(attaches[4].find("<commodityId> \"R\""), std::string::npos);
    // P and Q share the "Standard" monitor, R has its own: y 10, 60 (after a new monitor), 10.
    const Strings storages = LinesStarting("addnode <type> \"StorageCover\"");
    // Three lines for three storages also mean one period each, so the indexes below stand for P,
    // Q and R in that order.
    ASSERT_EQ(storages.size(), 3u);
    EXPECT_NE(storages[0].find("<y> \"10\""), std::string::npos);
    EXPECT_NE(storages[1].find("<y> \"60\""), std::string::npos);
    EXPECT_NE(storages[2].find("<y> \"10\""), std::string::npos);
    // Storage cover nodes carry no levels.
    EXPECT_EQ(storages[1].find("storagemin"), std::string::npos);
    // Monitors are shared by storage type within a branch, so three storages need only two, each
    // with a line for its single period.
    EXPECT_EQ(LinesStarting("addnode <type> \"Monitor\"").size(), 2u);
    EXPECT_EQ(LinesStarting("blockset").size(), 2u);  // one storage set, one constraint set
}

TEST_F(StorageStatesTest, ConstantBucketsWriteOneLinePerNodeWithoutPeriods)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run("storage.xml"), "ok");
    // The same package gives 25 lines with periods. Five things are written there once per period:
    // controller, storage, monitor, the arc into the storage and the arc into the monitor. With
    // two periods collapsed into one, each loses a line: 25 - 5 = 20.
    EXPECT_EQ(lines.size(), 20u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<period>"), std::string::npos) << line;
}

// Policy levels go to the storage bucket of the same start date; dates outside the storage's
// buckets are ignored and buckets without a policy date keep their levels. A policy without dates
// is paired by position.
TEST_F(StorageStatesTest, PoliciesPairBucketsByStartDate)
{
    using Levels = std::vector<std::pair<double, double>>;
    // A bucket whose maximum was never set reports kInfinity, so {7, inf} in the table is a
    // storage bucket that no policy bucket touched.
    const double inf = BucketData::kInfinity;
    struct Case {
        const char* name;
        std::vector<const char*> policyDates;  // "" for a bucket without a date
        Levels expected;
    };
    // Policy levels count up by position in the policy, whatever the date: the first bucket gets 1
    // and 10, the second 2 and 20. With the dates out of order, "2009-04-06" comes first and
    // brings {1, 10} to the third storage bucket, "2009-02-02" brings {2, 20} to the first, and
    // the middle one keeps {7, inf}.
    const Case cases[] = {
        {"same dates", {"2009-02-02", "2009-03-02", "2009-04-06"}, {{1, 10}, {2, 20}, {3, 30}}},
        {"first policy bucket in the second period", {"2009-03-02", "2009-04-06"}, {{7, inf}, {1, 10}, {2, 20}}},
        {"a date before the horizon", {"2009-01-05", "2009-02-02"}, {{2, 20}, {7, inf}, {7, inf}}},
        {"dates out of order", {"2009-04-06", "2009-02-02"}, {{2, 20}, {7, inf}, {1, 10}}},
        {"no dates: by position", {"", ""}, {{1, 10}, {2, 20}, {7, inf}}},
    };
    for (const Case& c : cases) {
        tav::StorageNode storage;
        tav::StorageNode policy;
        for (const char* period : {"2009-02-02", "2009-03-02", "2009-04-06"}) {
            storage.buckets.emplace_back().SetPeriod(period);
            // 7 marks an untouched bucket: the policies in the table have at most three buckets,
            // so their minimums are 1 to 3 and cannot be mistaken for it.
            storage.buckets.back().SetMinimum(7);
        }
        double level = 1;
        for (const char* date : c.policyDates) {
            // A bucket for an empty date never gets SetPeriod, which is how a policy without dates
            // looks to CopyLevels.
            BucketData& bucket = policy.buckets.emplace_back();
            if (*date)
                bucket.SetPeriod(date);
            bucket.SetMinimum(level);
            bucket.SetMaximum(level * 10);
            ++level;
        }
        // Called directly, without a parse. The storage node is the target and is changed in
        // place; the policy node is the source.
        tav::InventoryPolicyEachState::CopyLevels(storage, policy);
        Levels levels;
        for (const BucketData& bucket : storage.buckets)
            levels.emplace_back(bucket.Minimum(), bucket.Maximum());
        EXPECT_EQ(levels, c.expected) << c.name;
        // Only levels may move. In the case with a date before the horizon the policy starts at
        // "2009-01-05", so pairing by position or copying whole buckets would show up here.
        EXPECT_EQ(storage.buckets.front().Period(), "2009-02-02") << c.name;  // periods stay
    }
}

// One branch B1 (North) storing ITEM with the given buckets, then the given policy list.
std::string StoragePackage(const std::string& item, const std::string& buckets, const std::string& policies = "")
{
    // The branch list has to stand before the policy list, because a policy finds only storages
    // that were already read. The arguments are pasted in as they are, so they must be well-formed
    // XML; with the default for policies the policy list is present but empty.
    return "<vopr-extract><branchList><branch><branchCode>B1</branchCode><branchName>North</branchName>"
           "<storageList><storage><storageType>Standard</storageType><itemStorageList><itemStorage><itemCode>" +
           item + "</itemCode><bucketList>" + buckets +
           "</bucketList></itemStorage></itemStorageList></storage></storageList></branch></branchList>"
           "<inventoryPolicyList>" +
           policies + "</inventoryPolicyList></vopr-extract>";
}

// Values tav_ui refuses ("data must be positive") or that no stock can meet are not written: the
// period keeps its cost or its levels, and the log says which value, item, branch and period.
TEST_F(StorageStatesTest, OutOfRangeCostsAndLevelsAreWarnedAboutAndLeftOut)
{
    // The cost of 0.5 in both periods shows that dropping a policy's levels leaves the storage's
    // own cost in place.
    const std::string twoPeriods = "<bucket startDate=\"2009-01-05\"><storageCost>0.5</storageCost></bucket>"
                                   "<bucket startDate=\"2009-01-12\"><storageCost>0.5</storageCost></bucket>";
    struct Case {
        const char* name;
        std::string buckets;
        std::string policyBuckets;
        const char* firstLevels;   // storagecost, storagemin, storagemax of 2009-01-05
        const char* secondLevels;  // the same of 2009-01-12
        const char* warning;       // "" for none
    };
    // Equal levels are in range, including 0 and 0. When one level is out of range the pair is
    // dropped: -2 and 8 leave 0 and +infinity, so the 8 is not kept either. A level the policy
    // omits counts as 0 for the minimum and +infinity for the maximum, so 3 alone is accepted,
    // while a lone maximum of -1 is reported with minimum 0.00. A bad bucket does not affect its
    // neighbour: after 50 above 10 in the first week, the second still gets its 3.
    const Case cases[] = {
        {"levels in range", twoPeriods,
         "<bucket startDate=\"2009-01-05\"><minimumLevel>5</minimumLevel><maximumLevel>5</maximumLevel></bucket>"
         "<bucket startDate=\"2009-01-12\"><minimumLevel>0</minimumLevel><maximumLevel>0</maximumLevel></bucket>",
         "\"0.50\" <storagemin> \"5.00\" <storagemax> \"5.00\"", "\"0.50\" <storagemin> \"0.00\" <storagemax> \"0.00\"",
         ""},
        {"minimum above maximum", twoPeriods,
         "<bucket startDate=\"2009-01-05\"><minimumLevel>50</minimumLevel><maximumLevel>10</maximumLevel></bucket>"
         "<bucket startDate=\"2009-01-12\"><minimumLevel>3</minimumLevel></bucket>",
         "\"0.50\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "\"0.50\" <storagemin> \"3.00\" <storagemax> \"+infinity\"",
         "Warning(1): Ignoring inventory policy levels (minimumLevel \"50.00\", maximumLevel \"10.00\") for item "
         "\"A9\" at branch \"B1\" in \"2009-01-05\": the minimum is above the maximum."},
        {"negative minimum", twoPeriods,
         "<bucket startDate=\"2009-01-12\"><minimumLevel>-2</minimumLevel><maximumLevel>8</maximumLevel></bucket>",
         "\"0.50\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "\"0.50\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "Warning(1): Ignoring inventory policy levels (minimumLevel \"-2.00\", maximumLevel \"8.00\") for item "
         "\"A9\" at branch \"B1\" in \"2009-01-12\": a level is negative."},
        {"negative maximum", twoPeriods,
         "<bucket startDate=\"2009-01-05\"><maximumLevel>-1</maximumLevel></bucket>",
         "\"0.50\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "\"0.50\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "Warning(1): Ignoring inventory policy levels (minimumLevel \"0.00\", maximumLevel \"-1.00\") for item "
         "\"A9\" at branch \"B1\" in \"2009-01-05\": a level is negative."},
        {"negative storage cost",
         "<bucket startDate=\"2009-01-05\"><storageCost>-5</storageCost></bucket>"
         "<bucket startDate=\"2009-01-12\"><storageCost>0</storageCost></bucket>",
         "", "\"0.00\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "\"0.00\" <storagemin> \"0.00\" <storagemax> \"+infinity\"",
         "Warning(1): Ignoring negative storageCost \"-5.00\" for item \"A9\" at branch \"B1\" in \"2009-01-05\"; "
         "the cost stays 0."},
    };
    for (const Case& c : cases) {
        // All cases store A9 at B1, and a storage already in the registry makes a second one a
        // duplicate, so each case has to start with empty maps and blocks.
        translator.storageNodes.clear();
        translator.branchMap.clear();
        ClearBlocks();
        // A case without policy buckets gets no inventoryPolicy element at all, rather than one
        // with an empty bucket list.
        const std::string policy = c.policyBuckets.empty()
                                       ? ""
                                       : "<inventoryPolicy><itemCode>A9</itemCode><branchCode>B1</branchCode>"
                                         "<bucketList>" +
                                             c.policyBuckets + "</bucketList></inventoryPolicy>";
        ASSERT_EQ(ParseText(StoragePackage("A9", c.buckets, policy),
                            [&](std::ostream& out) {
                                return new tav::NodeStorageState(out, translator.commodityMap,
                                                                 translator.storageNodes, translator.branchMap,
                                                                 translator);
                            }),
                  "ok")
            << c.name;
        const Strings storages = LinesStarting("addnode <type> \"Storage\"");
        // Checked with ASSERT because both lines are indexed next. It also shows that a rejected
        // value never costs the period its line.
        ASSERT_EQ(storages.size(), 2u) << c.name;
        // The table text continues from the cost through the minimum to the maximum, so one search
        // checks the three values and their order; the fields after them are not compared.
        EXPECT_NE(storages[0].find(std::string("<storagecost> ") + c.firstLevels), std::string::npos)
            << c.name << ": " << storages[0];
        EXPECT_NE(storages[1].find(std::string("<storagecost> ") + c.secondLevels), std::string::npos)
            << c.name << ": " << storages[1];
        // Only warnings count here; log lines of another kind do not fail the case.
        Strings warnings;
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                warnings.push_back(line);
        // Comparing the whole list means exactly one warning, or none where the table has an empty
        // text, which *c.warning tests by its first character.
        EXPECT_EQ(warnings, *c.warning ? Strings{c.warning} : Strings{}) << c.name;
    }
}

// An item storage of an item that no package has read writes nothing that names it: tav_ui would
// refuse the controller's attach points ("Cannot find <commodity>"). A resource the name handler
// knows is no such item and gives no warning.
TEST_F(StorageStatesTest, StorageOfAnUnknownItemIsWarnedAboutAndNotAttached)
{
    const std::string bucket = "<bucket startDate=\"2009-01-05\"><storageCost>1</storageCost></bucket>";
    // "ZZ" is in neither map. "W1-Time" is missing from the commodity map too, but is entered as a
    // resource below, so the two runs differ only in whether the name can be resolved.
    for (const char* item : {"ZZ", "W1-Time"}) {
        translator.storageNodes.clear();
        translator.branchMap.clear();
        translator.resourceMap.clear();
        ClearBlocks();
        const bool resource = std::string(item) == "W1-Time";
        if (resource)
            translator.resourceMap[item].name = "Welder-Time";
        ASSERT_EQ(ParseText(StoragePackage(item, bucket),
                            [&](std::ostream& out) {
                                return new tav::NodeStorageState(out, translator.commodityMap,
                                                                 translator.storageNodes, translator.branchMap,
                                                                 translator);
                            }),
                  "ok")
            << item;
        EXPECT_EQ(LinesStarting("addnode <type> \"Storage\"").size(), 0u) << item;
        // The controller belongs to the branch and is written even when its only storage is left
        // out; the package's single bucket gives it one line.
        EXPECT_EQ(LinesStarting("addnode <type> \"Controller\"").size(), 1u) << item;
        // A resource can be named, so the controller gets its in and out attach lines, 2 in total,
        // although no storage node is written for it. For the unknown item there are none.
        EXPECT_EQ(LinesStarting("addattach").size(), resource ? 2u : 0u) << item;
        const Strings expected =
            resource ? Strings{}
                     : Strings{"Warning(1): Ignoring storage of item \"ZZ\" at branch \"B1\": the item is not in "
                               "the Commodity Map."};
        EXPECT_EQ(log, expected) << item;
    }
}

// Buckets on dates that start no period of the model are left out with a warning (tav_ui refuses
// their lines with "Cannot find <period>"); without periods, or under constant buckets, all stay.
TEST_F(StorageStatesTest, StorageBucketsOutsideTheModelPeriodsAreLeftOut)
{
    // Against weeks starting on January 5, 12 and 19, the second date falls inside a week without
    // starting it, the third lies before the first week and the fourth after the last. The fifth
    // is written "2009-1-19" and must still match, since it is kept as "2009-01-19".
    const std::string buckets = "<bucket startDate=\"2009-01-05\"><storageCost>1</storageCost></bucket>"
                                "<bucket startDate=\"2009-01-07\"><storageCost>2</storageCost></bucket>"
                                "<bucket startDate=\"2008-12-29\"><storageCost>3</storageCost></bucket>"
                                "<bucket startDate=\"2009-01-26\"><storageCost>4</storageCost></bucket>"
                                "<bucket startDate=\"2009-1-19\"><storageCost>5</storageCost></bucket>";
    struct Case {
        const char* name;
        bool periods;
        bool constantBuckets;
        Strings periodsKept;
    };
    const Case cases[] = {
        {"model periods", true, false, {"2009-01-05", "2009-01-19"}},
        {"no periods read", false, false, {"2009-01-05", "2009-01-07", "2008-12-29", "2009-01-26", "2009-01-19"}},
        {"constant buckets", true, true, {"2009-01-05", "2009-01-07", "2008-12-29", "2009-01-26", "2009-01-19"}},
    };
    for (const Case& c : cases) {
        translator.storageNodes.clear();
        translator.branchMap.clear();
        // Without this the horizon built for the first case would still be filled in the second,
        // which is meant to have none.
        translator.periodHorizon.Reset();
        ClearBlocks();
        ConnectorParameters::Instance().useConstantBuckets = c.constantBuckets;
        // The case without periods still hands over the horizon, only an empty one, so it shows
        // that an empty horizon filters nothing.
        if (c.periods) {
            translator.periodHorizon.expectedPeriods = 3;
            translator.periodHorizon.periodSize = "Week";
            for (const char* period : {"2009-01-05", "2009-01-12", "2009-01-19"})
                translator.periodHorizon.Build(period);
        }
        ASSERT_EQ(ParseText(StoragePackage("A9", buckets),
                            [&](std::ostream& out) {
                                // The horizon is an optional last argument; this is the test that
                                // passes it and so turns on the check of bucket dates.
                                return new tav::NodeStorageState(out, translator.commodityMap,
                                                                 translator.storageNodes, translator.branchMap,
                                                                 translator, &translator.periodHorizon);
                            }),
                  "ok")
            << c.name;
        Strings kept;
        // Reads the registry instead of the output, because under constant buckets the lines carry
        // no period to compare. The kept buckets stay in document order and are not sorted by
        // date: "2008-12-29" remains third.
        for (const BucketData& bucket : translator.storageNodes.find("B1^A9")->second.buckets)
            kept.push_back(bucket.Period());
        EXPECT_EQ(kept, c.periodsKept) << c.name;
        const Strings expected =
            c.periods && !c.constantBuckets
                ? Strings{"Warning(1): Ignoring storage bucket for item \"A9\" at branch \"B1\" in \"2009-01-07\": "
                          "the date starts no period of the model.",
                          "Warning(1): Ignoring storage bucket for item \"A9\" at branch \"B1\" in \"2008-12-29\": "
                          "the date starts no period of the model.",
                          "Warning(1): Ignoring storage bucket for item \"A9\" at branch \"B1\" in \"2009-01-26\": "
                          "the date starts no period of the model."}
                : Strings{};
        EXPECT_EQ(log, expected) << c.name;
        // One node line per kept bucket holds only with periods. Under constant buckets a node has
        // a single line however many buckets it keeps.
        if (!c.constantBuckets) {
            EXPECT_EQ(LinesStarting("addnode <type> \"Storage\"").size(), c.periodsKept.size()) << c.name;
        }
    }
}

// A storage without buckets writes no node line, so its set and attach lines would name a node
// tav_ui has not read, and it stops reading there: the storage is left out with a warning, and the
// controllers take the periods of the first storage that has buckets.
TEST_F(StorageStatesTest, StoragesWithoutBucketsAreLeftOut)
{
    // The storage without buckets comes first and is the only one of its branch, so the East
    // controller cannot take periods from its own storage and needs those of Q in the other
    // branch.
    const std::string twoBranches =
        "<vopr-extract><branchList>"
        "<branch><branchCode>A1</branchCode><branchName>East</branchName><storageList><storage>"
        "<storageType/><itemStorageList><itemStorage><itemCode>P</itemCode><bucketList/></itemStorage>"
        "</itemStorageList></storage></storageList></branch>"
        "<branch><branchCode>B1</branchCode><branchName>North</branchName><storageList><storage>"
        "<storageType/><itemStorageList><itemStorage><itemCode>Q</itemCode><bucketList>BUCKETS</bucketList>"
        "</itemStorage></itemStorageList></storage></storageList></branch></branchList></vopr-extract>";
    for (const bool secondHasBuckets : {true, false}) {
        translator.storageNodes.clear();
        translator.branchMap.clear();
        ClearBlocks();
        std::string xml = twoBranches;
        // 7 is the length of the placeholder "BUCKETS". A bucket with nothing but a start date is
        // enough to give a storage its period.
        xml.replace(xml.find("BUCKETS"), 7,
                    secondHasBuckets ? "<bucket startDate=\"2009-01-05\"/><bucket startDate=\"2009-01-12\"/>" : "");
        ASSERT_EQ(ParseText(xml,
                            [&](std::ostream& out) {
                                return new tav::NodeStorageState(out, translator.commodityMap,
                                                                 translator.storageNodes, translator.branchMap,
                                                                 translator);
                            }),
                  "ok");
        // The fragment is the middle of the storage's name, so it catches node, set, attach and
        // arc lines that name that storage, but not lines that merely mention the item.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("East^Item P"), std::string::npos) << line;
        Strings expected{
            "Warning(1): Ignoring storage of item \"P\" at branch \"A1\": it has no bucket in a period of the model."};
        if (!secondHasBuckets) {
            // With no bucket in the whole package there is no period to write a controller for, so
            // the output is empty rather than a set of lines naming unwritten nodes.
            EXPECT_EQ(lines, Strings{});
            expected.push_back("Warning(1): Ignoring storage of item \"Q\" at branch \"B1\": it has no bucket in a "
                               "period of the model.");
            EXPECT_EQ(log, expected);
            continue;
        }
        EXPECT_EQ(log, expected);
        // Both controllers have their node lines, in Q's two periods, before their set lines.
        for (const char* branch : {"East", "North"}) {
            const Strings nodes = LinesStarting(std::string("addnode <type> \"Controller\" <name> \"CO^DC_GR^") +
                                                branch + "\"");
            // Two lines for each branch, one per period of Q, even though East's own storage was
            // skipped.
            ASSERT_EQ(nodes.size(), 2u) << branch;
            EXPECT_NE(nodes[1].find("<period> \"2009-01-12\""), std::string::npos) << nodes[1];
        }
        // Both lines are Q's, one for each of its periods.
        EXPECT_EQ(LinesStarting("addnode <type> \"Storage\"").size(), 2u);
    }
}

using StorageStatesDeathTest = StorageStatesTest;

TEST_F(StorageStatesDeathTest, NoBranchEndsTheProcess)
{
    // EXPECT_EXIT runs the statement in a child process, so ending the process does not end the
    // test run, and nothing the parse changes reaches this fixture. The exit code and the message
    // on standard error must both match; the message is a regular expression, hence the escaped
    // dots. If Run returned normally the test would fail.
    EXPECT_EXIT(Run("storage_no_branch.xml"), ::testing::ExitedWithCode(255),
                "No branch information found\\. Aborting refresh\\.");
}

}  // namespace
