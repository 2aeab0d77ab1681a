// Forecast states: demand nodes of the selected forecasts, saleable items, the demand plan lines
// and the report group lines with their storage-type alternatives.
#include "statefixture.h"

#include "connector/parseStates/forecaststates.h"

namespace {

using statetest::Strings;

// Every test converts the same package; what varies is the parameters and what the maps hold
// beforehand. The state gets pointers to these maps, so its results can be read from them after
// the run.
class ForecastStatesTest : public statetest::StateTest {
protected:
    ForecastStatesTest()
    {
        // A9 starts with a class and the other two without one, which shows whether the saleable
        // mark is added to an existing class or replaces it. A11 is the item that must stay
        // unmarked.
        commodities["A9"].itemClass = "Purchased";
        commodities["A10"];
        commodities["A11"];
        // F1 feeds the quantity of a bucket and F2 its demand1 series. A forecast with another
        // code is not selected.
        ConnectorParameters::Instance().baseDemand = "F1";
        ConnectorParameters::Instance().demand1 = "F2";
    }

    std::string Run()
    {
        return Parse("forecast.xml", [&](std::ostream& out) {
            return new tav::ForecastState(out, &commodities, &demandNodes, &reportNames);
        });
    }

    // Counts the report lines from 1, after the two plan lines: 1 is lines[2] and 15 is lines[16].
    // It does not fit a run without a base forecast, where the plan lines are absent and
    // everything moves up by two.
    std::string ReportLine(std::size_t pair) const { return lines.at(pair + 1); }

    std::map<std::string, CommodityData> commodities;
    tav::DemandNodeMap demandNodes;
    tav::ReportNameMap reportNames;
};

TEST_F(ForecastStatesTest, BaseForecastWritesThePlanAndTheFifteenReportLines)
{
    ASSERT_EQ(Run(), "ok");
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "addroot <demandPlanName> \"F1\"");
    EXPECT_EQ(lines[1], "usrmessage \"Base 'plan'\"");
    EXPECT_EQ(lines[2], "addreportgroup <group> \"Demand\" <groupdesc> \"Demand\"");
    EXPECT_EQ(ReportLine(2), "addreporttogroup <reportname> \"$QORBHOME/reports/integration/Demand Fill Rate.smt\" "
                             "<displayName> \"Demand Fill Rate\" <group> \"Demand\" <active> \"false\"");
    EXPECT_EQ(lines[16], "addreporttogroup <reportname> \"$QORBHOME/reports/integration/Transportation.smt\" "
                         "<displayName> \"Transportation\" <group> \"Transportation\" <active> \"false\"");
    // Only the first word of each line is kept, which pins the order: each of the six groups is
    // added before the reports that go into it. Six groups and nine reports make the fifteen
    // lines.
    Strings keywords;
    for (const std::string& line : lines)
        keywords.push_back(line.substr(0, line.find(' ')));
    const Strings expected = {"addroot", "usrmessage", "addreportgroup", "addreporttogroup", "addreportgroup",
                              "addreporttogroup", "addreportgroup", "addreporttogroup", "addreporttogroup",
                              "addreportgroup", "addreporttogroup", "addreporttogroup", "addreporttogroup",
                              "addreportgroup", "addreporttogroup", "addreportgroup", "addreporttogroup"};
    EXPECT_EQ(keywords, expected);
    // An empty quantity is only warned about; the conversion still ends with "ok".
    EXPECT_EQ(log, Strings{"Warning(1): Forecast quantity in period \"2009-01-05\" is empty."});
}

TEST_F(ForecastStatesTest, DetailsOfTheSelectedForecastsShareOneNodePerKey)
{
    ASSERT_EQ(Run(), "ok");
    ASSERT_EQ(demandNodes.size(), 2u);  // the unselected F3 adds nothing
    const tav::DemandNode& branchNode = demandNodes.at("B1^A9^Demand");
    EXPECT_EQ(branchNode.customerCode, "");  // "-1:-1" keys by branch
    ASSERT_EQ(branchNode.buckets.size(), 3u);
    auto bucket = branchNode.buckets.begin();
    EXPECT_EQ(bucket->Period(), "2009-01-05");
    EXPECT_EQ(bucket->Quantity(), 10.0);
    EXPECT_EQ(bucket->Maximum(), 0.0);
    ++bucket;
    // "2009-1-12" and "2009-01-12" are one period; F2 is demand1.
    EXPECT_EQ(bucket->Period(), "2009-01-12");
    // One bucket holds both forecasts, 6 from F1 and 7 from F2, kept apart and not summed. If the
    // two spellings of the date were compared as plain text, there would be two buckets here.
    EXPECT_EQ(bucket->Quantity(), 6.0);
    EXPECT_EQ(bucket->demand1Quantity, 7.0);
    ++bucket;
    EXPECT_EQ(bucket->Period(), "2009-01-19");
    // Only the demand1 figure is filled in this period. The quantity stays 0 and does not take
    // over the 2.
    EXPECT_EQ(bucket->Quantity(), 0.0);
    EXPECT_EQ(bucket->demand1Quantity, 2.0);

    EXPECT_EQ(demandNodes.at("C7^A10^Demand").customerCode, "C7");
    // The mark is appended, so "Purchased" becomes "PurchasedSaleable" and an empty class becomes
    // "Saleable".
    EXPECT_EQ(commodities.at("A9").itemClass, "PurchasedSaleable");
    EXPECT_EQ(commodities.at("A10").itemClass, "Saleable");
    EXPECT_EQ(commodities.at("A11").itemClass, "");
}

TEST_F(ForecastStatesTest, NoBaseForecastWarnsAndStillWritesTheReports)
{
    ConnectorParameters::Instance().baseDemand = "Other";
    ASSERT_EQ(Run(), "ok");
    // The two plan lines are gone, which leaves 17 - 2 = 15, and the first report group moves up
    // to index 0.
    EXPECT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "addreportgroup <group> \"Demand\" <groupdesc> \"Demand\"");
    // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Warning(1): baseDemand parameter does not match any forecastCode in EnterpriseForecast "
                          "package. TAV will ignore this package and generate demand quantity based on sale orders "
                          "only.");
    // F2 alone is selected: its quantities land only in demand1.
    EXPECT_EQ(demandNodes.at("B1^A9^Demand").buckets.front().Quantity(), 0.0);
}

TEST_F(ForecastStatesTest, StorageCoverTypesTakeTheReportListAlternatives)
{
    // The key is the report's own file name. The first alternative applies to StorageCover, the
    // second to StorageCoverLocal, and the plain Storage type uses neither.
    reportNames["Inventory.smt"] = {"A.smt", "B.smt"};
    reportNames["Supply.smt"] = {"", ""};
    // This is the path shared by the reports, so it also serves the Supply check below, where the
    // 10 added to its length is the length of "Supply.smt".
    const std::string inventory = "addreporttogroup <reportname> \"$QORBHOME/reports/integration/";
    struct Case {
        const char* nodeType;
        const char* inventoryFile;
    };
    for (const Case& c : {Case{"StorageCover", "A.smt"}, Case{"StorageCoverLocal", "B.smt"},
                          Case{"Storage", "Inventory.smt"}}) {
        ConnectorParameters::Instance().storageNodeType = c.nodeType;
        ASSERT_EQ(Run(), "ok");
        EXPECT_EQ(ReportLine(4), inventory + c.inventoryFile +
                                     "\" <displayName> \"Inventory\" <group> \"Inventory\" <active> \"false\"")
            << c.nodeType;
        // An empty alternative keeps the report's own file.
        EXPECT_EQ(ReportLine(13).substr(0, inventory.size() + 10), inventory + "Supply.smt") << c.nodeType;
        // The passes share the fixture's maps, so the nodes are removed to let the next pass begin
        // without them. The commodities are not reset.
        demandNodes.clear();
    }
}

}  // namespace
