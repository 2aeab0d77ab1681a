// Transfer order states: orders placed on the horizon by their dates, grouped by lane, item, period
// and mode, written as delay and single controller lines; warnings and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/transferstates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// Fills a translator with what the order state looks up while it writes: two branches, the item
// names and three weekly periods. Branch B9 and item X1 of the cases file are not registered, so
// their name parts come out empty, as in "CS^DC_TR_C^^South^^Rail", while the integrationId keeps
// the codes.
class TransferStatesTest : public statetest::StateTest {
protected:
    TransferStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "0", "0", "DC"};
        translator.branchMap["B2"] = BranchRecord{"B2", "South", "0", "0", "DC"};
        translator.commodityMap["I1"].name = "Widget";
        // code + 1 skips the letter I, so "I10" is named "W10". Delay and Single build the same
        // name with item.substr(1); a change here has to be made there too.
        for (const char* code : {"I2", "I3", "I7", "I8", "I9", "I10"})
            translator.commodityMap[code].name = std::string("W") + (code + 1);
        PeriodHorizon& horizon = translator.periodHorizon;
        // The count equals the number of starts built below, one week apart.
        horizon.expectedPeriods = 3;
        horizon.periodSize = "Week";
        for (const char* start : {"2007-12-31", "2008-01-07", "2008-01-14"})
            horizon.Build(start);
    }

    std::string Run(const std::string& file)
    {
        return Parse(file, [&](std::ostream& out) {
            return new tav::TransferOrderState(out, &translator.periodHorizon, translator);
        });
    }

    // The name takes the display names and the integrationId the codes: for "I3" the first holds
    // W3 and the second I3. The lane and the mode are fixed, so a line with another lane or mode
    // has to be spelled out in the test.
    static std::string Delay(const std::string& item, const std::string& period, const char* inject)
    {
        return "addnode <type> \"Delay\" <name> \"DL^DC^North^South^W" + item.substr(1) +
               "^Truck\" <integrationId> \"DL^DC^B1^B2^" + item + "^Truck\" <Category> \"Transportation\" <period> \"" +
               period + "\" <inject> \"" + inject + "\"";
    }
    // Differs from the Delay line in its prefix, in the extra userDefinedField1 and in carrying
    // the amount as min instead of inject.
    static std::string Single(const std::string& item, const std::string& period, const char* minimum)
    {
        return "addnode <type> \"ControllerSingle\" <name> \"CS^DC_TR_C^North^South^W" + item.substr(1) +
               "^Truck\" <integrationId> \"CS^DC_TR_C^B1^B2^" + item +
               "^Truck\" <Category> \"Transportation\" <userDefinedField1> \"Inter-Organization\" <period> \"" +
               period + "\" <min> \"" + minimum + "\"";
    }

    tav::Translator translator;
};

TEST_F(TransferStatesTest, OrderInTransitIntoTheHorizonWritesItsTwoLines)
{
    ASSERT_EQ(Run("transfer.xml"), "ok");
    const Strings expected = {
        "addnode <type> \"Delay\" <name> \"DL^DC^North^South^Widget^Truck\" <integrationId> "
        "\"DL^DC^B1^B2^I1^Truck\" <Category> \"Transportation\" <period> \"2008-01-07\" <inject> \"40.00\"",
        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_TR_C^North^South^Widget^Truck\" <integrationId> "
        "\"CS^DC_TR_C^B1^B2^I1^Truck\" <Category> \"Transportation\" <userDefinedField1> \"Inter-Organization\" "
        "<period> \"2008-01-07\" <min> \"40.00\"",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

// Lines come sorted by item code as text, so I10 stands before I2. A group may get both nodes or
// one: I2 and I7 have a controller line alone, I8 a delay line alone. I9 shows that the two
// amounts are worked out apart, 20.00 on the delay and 50.00 on the controller for the same
// period.
TEST_F(TransferStatesTest, DatesDecideTheNodesAndTheirPeriod)
{
    ASSERT_EQ(Run("transfer_cases.xml"), "ok");
    const Strings expected = {
        Delay("I10", "2008-01-14", "0.00"),
        Single("I10", "2008-01-14", "0.00"),
        Single("I2", "2008-01-07", "12.00"),
        Delay("I3", "2007-12-31", "13.00"),
        Single("I3", "2007-12-31", "13.00"),
        Single("I7", "2008-01-14", "17.00"),
        Delay("I8", "2007-12-31", "18.00"),
        Delay("I9", "2008-01-07", "20.00"),
        Single("I9", "2008-01-07", "50.00"),
        "addnode <type> \"ControllerSingle\" <name> \"CS^DC_TR_C^^South^^Rail\" <integrationId> "
        "\"CS^DC_TR_C^B9^B2^X1^Rail\" <Category> \"Transportation\" <userDefinedField1> \"Inter-Organization\" "
        "<period> \"2007-12-31\" <min> \"0.00\"",
    };
    EXPECT_EQ(lines, expected);
    // None of these stops the parse. The X1 order without a quantity still writes its line with
    // 0.00, and the negative amount of I10 becomes 0.00 in both nodes, with one warning for each.
    const Strings warnings = {
        "Warning(1): Ship date \"2008-01-02\" is later than arrival date \"1971-01-01\"",
        "Warning(1): TransferOrder quantity of item \"X1\" is empty.",
        "Warning(1): Delay node \"DL^DC^North^South^W10^Truck\" has negative inject set to 0 in \"2008-01-14\"",
        "Warning(1): ControllerSingle node \"CS^DC_TR_C^North^South^W10^Truck\" has negative inject set to 0 in "
        "\"2008-01-14\"",
    };
    EXPECT_EQ(log, warnings);
}

TEST_F(TransferStatesTest, WithoutPeriodsEveryOrderFallsOutsideTheHorizon)
{
    translator.periodHorizon.Reset();
    ASSERT_EQ(Run("transfer_cases.xml"), "ok");
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

TEST_F(TransferStatesTest, DamagedOrdersFailWithTheirMessage)
{
    struct Case {
        const char* fields;
        const char* message;
    };
    const Case cases[] = {
        {"<shipDate>2008-13-01</shipDate>", "Invalid date: \"2008-13-01\""},
        {"<arriveDate>next week</arriveDate>", "Invalid date string: \"next week\""},
        {"<quantity>boxes</quantity>", "Value not a double: boxes"},
    };
    for (const Case& c : cases) {
        // The order holds one damaged field and an item code, so the message comes from that
        // field. A date of the right shape with month 13 and a text that is no date give different
        // messages.
        const std::string result = ParseText(
            std::string("<vopr-extract><transferOrderList><transferOrder><itemCode>I1</itemCode>") + c.fields +
                "</transferOrder></transferOrderList></vopr-extract>",
            [&](std::ostream& out) { return new tav::TransferOrderState(out, &translator.periodHorizon, translator); });
        EXPECT_EQ(result, c.message) << c.fields;
        EXPECT_TRUE(lines.empty()) << c.fields;
    }
}

}  // namespace
