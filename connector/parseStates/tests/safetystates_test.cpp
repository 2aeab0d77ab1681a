// Inventory safety target states: the three plans on one node, the storage bounds, cover types,
// pairing by period, unmatched targets, the missing base plan and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/safetystates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// One plan's target of item I1 at branch B1; buckets is the bucket list's content.
std::string Target(const std::string& plan, const std::string& buckets, const std::string& item = "I1")
{
    return "<inventorySafetyTarget><planName>" + plan +
           "</planName><inventorySafetyTargetDetailList><inventorySafetyTargetDetail><itemCode>" + item +
           "</itemCode><branchCode>B1</branchCode><bucketList>" + buckets +
           "</bucketList></inventorySafetyTargetDetail></inventorySafetyTargetDetailList></inventorySafetyTarget>";
}

std::string Level(const std::string& date, const std::string& value, const char* element = "safetyLevel")
{
    return "<bucket startDate=\"" + date + "\"><" + element + ">" + value + "</" + element + "></bucket>";
}

std::string SafetyPackage(const std::string& targets)
{
    return "<?xml version=\"1.0\"?>\n<vopr-extract><inventorySafetyTargetList>" + targets +
           "</inventorySafetyTargetList></vopr-extract>\n";
}

class SafetyStatesTest : public statetest::StateTest {
protected:
    SafetyStatesTest()
    {
        ConnectorParameters& parameters = ConnectorParameters::Instance();
        parameters.baseSafety = "Base";
        parameters.safetyStock1 = "High";
        parameters.safetyStock2 = "Low";
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "0", "0", "DC"};
        translator.commodityMap["I1"].name = "Bolt";
        SetStorage(5, 100);
    }

    void SetStorage(double minimum, double maximum)
    {
        translator.storageNodes.clear();
        tav::StorageNode storage;
        storage.integrationId = "B1^I1^Standard";
        storage.storageClass = "Standard";
        for (const char* start : {"2024-01-01", "2024-01-08"}) {
            BucketData bucket;
            bucket.SetPeriod(start);
            bucket.SetMinimum(minimum);
            bucket.SetMaximum(maximum);
            storage.buckets.push_back(bucket);
        }
        translator.storageNodes.emplace("B1^I1", storage);
    }

    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) {
            return new tav::InventorySafetyTargetsState(out, translator.storageNodes, translator);
        });
    }

    const std::string head = "addnode <type> \"Storage\" <name> \"ST^DC^North^Bolt^Standard\" <integrationId> "
                             "\"ST^DC^B1^I1^Standard\" <Category> \"Inventory\" <period> \"2024-01-01\" ";
    tav::Translator translator;
};

TEST_F(SafetyStatesTest, ThreePlansFillOneLine)
{
    const std::string xml = SafetyPackage(Target("Base", Level("2024-01-01", "10")) + Target("High", Level("2024-01-01", "12")) +
                                    Target("Low", Level("2024-01-01", "14")));
    ASSERT_EQ(Run(xml), "ok");
    EXPECT_EQ(lines, Strings{head + "<safety> \"10.00\" <safety1> \"12.00\" <safety2> \"14.00\""});
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);

    SetStorage(20, BucketData::kInfinity);
    ASSERT_EQ(Run(xml), "ok");
    EXPECT_EQ(lines, Strings{head + "<storagemin> \"10.00\" <safety> \"10.00\" <safety1> \"12.00\" <safety2> \"14.00\""});
}

// A plan parameter left empty names no plan, so a target without a plan name feeds none of them:
// with only the base plan given, an unnamed target's level does not become Safety Stock 1 and 2.
TEST_F(SafetyStatesTest, TargetWithoutPlanNameFeedsNoPlan)
{
    ConnectorParameters& parameters = ConnectorParameters::Instance();
    parameters.safetyStock1.clear();
    parameters.safetyStock2.clear();
    ASSERT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-01", "10")) + Target("", Level("2024-01-01", "40")))),
              "ok");
    EXPECT_EQ(lines, Strings{head + "<safety> \"10.00\" <safety1> \"0.00\" <safety2> \"0.00\""});
}

TEST_F(SafetyStatesTest, LevelsOutsideTheStorageBoundsAreDropped)
{
    ASSERT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-01", "150") + Level("2024-01-08", "-1") +
                                             Level("2024-01-15", "3")))),
              "ok");
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);  // the third bucket has no storage partner
    const Strings expected = {
        "Warning(1): Safety Stock Target > Max for Storage at <I1> <B1> <2024-01-01>, data will be ignored",
        "Warning(1): Safety Stock Target < 0 for Storage at <I1> <B1> <2024-01-08>, data will be ignored",
        "Warning(1): Safety Stock Target without storage period for Storage at <I1> <B1> <2024-01-15>, data will "
        "be ignored",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(SafetyStatesTest, TargetsMeetTheStorageLevelsOfTheirOwnPeriod)
{
    // Levels that differ per period: a target must be held to its own period's.
    translator.storageNodes.clear();
    tav::StorageNode storage;
    storage.integrationId = "B1^I1^Standard";
    storage.storageClass = "Standard";
    const struct {
        const char* start;
        double minimum;
        double maximum;
    } levels[] = {{"2024-01-01", 0, 200}, {"2024-01-08", 50, BucketData::kInfinity}, {"2024-01-15", 30, 100}};
    for (const auto& level : levels) {
        BucketData bucket;
        bucket.SetPeriod(level.start);
        bucket.SetMinimum(level.minimum);
        bucket.SetMaximum(level.maximum);
        storage.buckets.push_back(bucket);
    }
    translator.storageNodes.emplace("B1^I1", storage);

    const std::string node = "addnode <type> \"Storage\" <name> \"ST^DC^North^Bolt^Standard\" <integrationId> "
                             "\"ST^DC^B1^I1^Standard\" <Category> \"Inventory\" ";
    struct Case {
        std::string buckets;
        bool constantBuckets;
        Strings lines;
        Strings log;
    };
    const std::vector<Case> cases = {
        // A skipped first period: 250 is within the unbounded second week.
        {Level("2024-01-08", "250"), false,
         {node + "<period> \"2024-01-08\" <safety> \"250.00\" <safety1> \"0.00\" <safety2> \"0.00\""},
         {}},
        // Out of order: each target meets its own week's minimum and maximum.
        {Level("2024-01-15", "20") + Level("2024-01-01", "150"), false,
         {node + "<period> \"2024-01-15\" <storagemin> \"20.00\" <safety> \"20.00\" <safety1> \"0.00\" "
                 "<safety2> \"0.00\"",
          node + "<period> \"2024-01-01\" <safety> \"150.00\" <safety1> \"0.00\" <safety2> \"0.00\""},
         {}},
        // A week the storage node does not have gets no line, as a bucket beyond its list does, and is
        // warned about.
        {Level("2024-01-22", "5") + Level("2024-01-15", "120"), false,
         {},
         {"Warning(1): Safety Stock Target without storage period for Storage at <I1> <B1> <2024-01-22>, data "
          "will be ignored",
          "Warning(1): Safety Stock Target > Max for Storage at <I1> <B1> <2024-01-15>, data will be ignored"}},
        // Constant buckets: one line, the first target against the first levels.
        {Level("2024-01-08", "250"), true,
         {},
         {"Warning(1): Safety Stock Target > Max for Storage at <I1> <B1> <2024-01-08>, data will be ignored"}},
    };
    for (const Case& c : cases) {
        ConnectorParameters::Instance().useConstantBuckets = c.constantBuckets;
        ASSERT_EQ(Run(SafetyPackage(Target("Base", c.buckets))), "ok");
        EXPECT_EQ(lines, c.lines) << c.buckets;
        EXPECT_EQ(log, c.log) << c.buckets;
    }
    // A storage node without periods under constant buckets: one warning, for the first target.
    translator.storageNodes.begin()->second.buckets.clear();
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-08", "5") + Level("2024-01-15", "6")))), "ok");
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    EXPECT_EQ(log, Strings{"Warning(1): Safety Stock Target without storage period for Storage at <I1> <B1> "
                           "<2024-01-08>, data will be ignored"});
}

TEST_F(SafetyStatesTest, CoverTypesReadTheCoverage)
{
    ConnectorParameters::Instance().storageNodeType = "StorageCover";
    ASSERT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-01", "150", "safetyCoverage") + Level("2024-01-01", "9")) +
                          Target("Low", Level("2024-01-01", "2.5", "safetyCoverage")))),
              "ok");
    EXPECT_EQ(lines, Strings{"addnode <type> \"StorageCover\" <name> \"ST^DC^North^Bolt^Standard\" <integrationId> "
                             "\"ST^DC^B1^I1^Standard\" <Category> \"Inventory\" <period> \"2024-01-01\" "
                             "<safetycover> \"150.00\" <safetycover1> \"0.00\" <safetycover2> \"2.50\""});
}

TEST_F(SafetyStatesTest, UnmatchedTargetsMissingBasePlanAndConstantBuckets)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run(SafetyPackage(Target("Other", Level("2024-01-01", "7") + Level("2024-01-08", "")) +
                          Target("High", Level("2024-01-01", "8"), "I2"))),
              "ok");
    // The unnamed plan's node is written with zeros; constant buckets give one line without period.
    EXPECT_EQ(lines, Strings{"addnode <type> \"Storage\" <name> \"ST^DC^North^Bolt^Standard\" <integrationId> "
                             "\"ST^DC^B1^I1^Standard\" <Category> \"Inventory\" <storagemin> \"0.00\" <safety> "
                             "\"0.00\" <safety1> \"0.00\" <safety2> \"0.00\""});
    const Strings expected = {
        "Warning(1): InventorySafetyTarget safetyLevel in period \"2024-01-08\" is empty.",
        "Warning(1): Unmatched Safety stock target to existing storage at <I2> <B1, data will be ignored.",
        "Warning(1): Plan Base for base safety does not exist.",
    };
    EXPECT_EQ(log, expected);

    // The base plan seen in one document does not hide the warning in the next.
    ASSERT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-01", "7")))), "ok");
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    ASSERT_EQ(Run(SafetyPackage(Target("High", Level("2024-01-01", "7")))), "ok");
    EXPECT_EQ(log, Strings{"Warning(1): Plan Base for base safety does not exist."});
}

TEST_F(SafetyStatesTest, DamagedPackagesFail)
{
    EXPECT_EQ(Run(SafetyPackage(Target("Base", "<bucket><safetyLevel>1</safetyLevel></bucket>"))),
              "Required attribute not found: startDate");
    EXPECT_EQ(Run(SafetyPackage(Target("Base", Level("2024-01-01", "x1")))), "Value not a double: x1");
    EXPECT_NE(Run(SafetyPackage(Target("Base", Level("2024-02-30", "1")))), "ok");
    EXPECT_NE(Run("<?xml version=\"1.0\"?><targets/>"), "ok");
    EXPECT_NE(Run(SafetyPackage(Target("Base", Level("2024-01-01", "1"))).substr(0, 150)), "ok");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
