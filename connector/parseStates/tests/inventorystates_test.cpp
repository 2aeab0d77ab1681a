// Beginning inventory states: available entries summed per branch and item into the first period's
// inject, warnings, the empty horizon and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/inventorystates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// The quantity is passed as text, so a test can also give one that is not a number. The status
// comes last in the entry, after the quantity has been read.
std::string Entry(const std::string& item, const std::string& branch, const std::string& quantity,
                  const std::string& status = "Available")
{
    return "<beginningInventory><itemCode>" + item + "</itemCode><branchCode>" + branch + "</branchCode><quantity>" +
           quantity + "</quantity><lotStatus>" + status + "</lotStatus></beginningInventory>";
}

std::string InventoryPackage(const std::string& entries)
{
    return "<?xml version=\"1.0\"?>\n<vopr-extract><beginningInventoryList>" + entries +
           "</beginningInventoryList></vopr-extract>\n";
}

// B1 has a storage node for I1, while B2 is known as a branch but has none. An entry for B2
// therefore gives the warning about a non-existent node.
class InventoryStatesTest : public statetest::StateTest {
protected:
    InventoryStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "0", "0", "DC"};
        translator.branchMap["B2"] = BranchRecord{"B2", "South", "0", "0", "DC"};
        translator.commodityMap["I1"].name = "Bolt";
        // Two weeks are built although the tests expect only 2008-01-07 in the output; the second
        // shows that the stock is not repeated in later periods.
        PeriodHorizon& horizon = translator.periodHorizon;
        horizon.expectedPeriods = 2;
        horizon.periodSize = "Week";
        for (const char* start : {"2008-01-07", "2008-01-14"})
            horizon.Build(start);
        tav::StorageNode storage;
        storage.integrationId = "B1^I1^Standard";
        storage.storageClass = "Standard";
        translator.storageNodes.emplace("B1^I1", storage);
    }

    // The state gets the address of the translator's horizon, so a reset between two runs in one
    // test takes effect in the next run.
    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) {
            return new tav::StorageBeginningInventoryState(out, &translator.periodHorizon, translator.storageNodes,
                                                           translator);
        });
    }

    tav::Translator translator;
};

// For B1 only 5 and 7.5 count, giving 12.50. The 100 on "Hold", the 1 with a lower-case
// "available" and the 9 without a status are left out. B1 is written before B2 although B2 comes
// first in the package.
TEST_F(InventoryStatesTest, AvailableEntriesAreSummedIntoTheFirstPeriod)
{
    ASSERT_EQ(Run(InventoryPackage(Entry("I1", "B2", "3") + Entry("I1", "B1", "5") + Entry("I1", "B1", "100", "Hold") +
                          Entry("I1", "B1", "7.5") + Entry("I1", "B1", "1", "available") +
                          "<beginningInventory><itemCode>I1</itemCode><branchCode>B1</branchCode><quantity>9"
                          "</quantity></beginningInventory>")),
              "ok");
    const Strings expected = {
        "addnode <type> \"Storage\" <name> \"ST^DC^North^Bolt^Standard\" <integrationId> \"ST^DC^B1^I1^Standard\" "
        "<Category> \"Inventory\" <period> \"2008-01-07\" <inject> \"12.50\"",
        "addnode <type> \"Storage\" <name> \"ST^DC^South^Bolt^Standard\" <integrationId> \"ST^DC^B2^I1^Standard\" "
        "<Category> \"Inventory\" <period> \"2008-01-07\" <inject> \"3.00\"",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(log, Strings{"Warning(1): creating beginning inventory for non-existent storage node: "
                           "ST^DC^B2^I1^Standard"});
}

// B1 sums to 5 - 6 = -1 and gets a warning instead of a line. B2 sums to 2 - 2 = 0, which is not
// negative, so it is written. The last entry puts its empty quantity ahead of the codes, so the
// warning can name neither item nor branch.
TEST_F(InventoryStatesTest, NegativeSumIsWarnedAboutAndZeroIsWritten)
{
    // The parameter changes the node type in the line, while the name and id keep their "ST"
    // start.
    ConnectorParameters::Instance().storageNodeType = "StorageCover";
    ASSERT_EQ(Run(InventoryPackage(Entry("I1", "B1", "5") + Entry("I1", "B1", "-6") + Entry("I1", "B2", "2") +
                          Entry("I1", "B2", "-2") + "<beginningInventory><quantity></quantity>"
                          "<itemCode>I1</itemCode><branchCode>B1</branchCode></beginningInventory>")),
              "ok");
    const Strings expected = {
        "addnode <type> \"StorageCover\" <name> \"ST^DC^South^Bolt^Standard\" <integrationId> "
        "\"ST^DC^B2^I1^Standard\" <Category> \"Inventory\" <period> \"2008-01-07\" <inject> \"0.00\"",
    };
    EXPECT_EQ(lines, expected);
    // The order shows when each check is made: the missing node is reported for every entry, hence
    // twice for B2, while the negative sum can be judged only after all entries are read and so
    // comes last.
    const Strings expectedLog = {
        "Warning(1): creating beginning inventory for non-existent storage node: ST^DC^B2^I1^Standard",
        "Warning(1): creating beginning inventory for non-existent storage node: ST^DC^B2^I1^Standard",
        "Warning(1): BeginningInventory quantity for item \"\" and branch \"\" is empty.",
        "Warning(1): Ignoring negative inject for Storage node \"ST^DC^North^Bolt^Standard \" in \"2008-01-07\"",
    };
    EXPECT_EQ(log, expectedLog);
}

TEST_F(InventoryStatesTest, EmptyHorizonAndDamagedPackagesFail)
{
    EXPECT_EQ(Run(InventoryPackage(Entry("I1", "B1", "x5"))), "Value not a double: x5");
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(Run("<?xml version=\"1.0\"?><inventory/>"), "ok");
    // The first 90 characters end right after the opening itemCode tag, which leaves four elements
    // open.
    EXPECT_NE(Run(InventoryPackage(Entry("I1", "B1", "5")).substr(0, 90)), "ok");
    // A package without entries needs no horizon.
    translator.periodHorizon.Reset();
    EXPECT_EQ(Run(InventoryPackage("")), "ok");
    // The horizon stays empty from the reset above. It is needed only once there is an amount to
    // place in the first period, so the same setup passes without entries and fails with one.
    EXPECT_EQ(Run(InventoryPackage(Entry("I1", "B1", "5"))),
              "Period horizon is empty; the Period package must be converted first");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
