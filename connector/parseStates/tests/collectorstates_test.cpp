// The states that only fill translator tables: calendars, item branch prices and fixed production.
#include "statefixture.h"

#include "connector/parseStates/calendarstates.h"
#include "connector/parseStates/fixedproductionstates.h"
#include "connector/parseStates/itembranchstates.h"

namespace {

using statetest::Strings;

class CollectorStatesTest : public statetest::StateTest {};

TEST_F(CollectorStatesTest, CalendarsKeepTheFirstOfANameWithTheirBucketsInDocumentOrder)
{
    tav::CalendarMap calendars;
    ASSERT_EQ(Parse("calendar.xml", [&](std::ostream&) { return new tav::CalendarState(&calendars); }), "ok");
    EXPECT_TRUE(lines.empty());
    // The empty uptime is reported with the normalised start date; the bucket still enters.
    EXPECT_EQ(log, Strings{"Warning(1): Calendar Standard uptime in period \"2009-03-02\" is empty."});

    ASSERT_EQ(calendars.size(), 2u);
    const auto& buckets = calendars.at("Standard").Buckets();
    ASSERT_EQ(buckets.size(), 3u);
    auto bucket = buckets.begin();
    EXPECT_EQ(bucket->startDate.ToString(), "2009-03-02");
    EXPECT_EQ(bucket->standardUptime, 0.0);  // no uptime holds 0
    EXPECT_EQ(bucket->premium, 4.0);
    ++bucket;
    EXPECT_EQ(bucket->standardUptime, 40.5);  // capital initials read alike
    EXPECT_EQ(bucket->premium, 8.0);
    ++bucket;
    EXPECT_EQ(bucket->startDate.ToString(), "2009-03-09");  // same date appended again
    EXPECT_EQ(bucket->standardUptime, 10.0);
    EXPECT_EQ(bucket->premium, 0.0);
    // No bucket list: no buckets; the name's double quotes became single ones.
    EXPECT_TRUE(calendars.at("Night 'shift'").Buckets().empty());
}

TEST_F(CollectorStatesTest, CalendarFailuresEndTheParseKeepingEarlierCalendars)
{
    tav::CalendarMap calendars;
    EXPECT_EQ(Parse("calendar_bad_uptime.xml", [&](std::ostream&) { return new tav::CalendarState(&calendars); }),
              "Value not a double: nan");
    EXPECT_EQ(calendars.size(), 1u);
    EXPECT_TRUE(calendars.count("Early"));

    calendars.clear();
    EXPECT_EQ(Parse("calendar_no_start.xml", [&](std::ostream&) { return new tav::CalendarState(&calendars); }),
              "Required attribute not found: startDate");
    EXPECT_TRUE(calendars.empty());
}

TEST_F(CollectorStatesTest, ItemPricesAreStoredOnlyUnderProfit)
{
    tav::ItemPriceMap prices;
    auto make = [&](std::ostream&) { return new tav::ItemBranchState(&prices); };
    const std::string missing = "Warning(1): Missing itemPrice Tag in period \"2009-03-02\" is empty for \"B1^I7\"";

    ConnectorParameters::Instance().optimizationType = "profit";
    ASSERT_EQ(Parse("itemBranch.xml", make), "ok");
    EXPECT_EQ(log, (Strings{missing, "Warning(1): itemPrice in period \"2009-03-09\" is empty for \"B1^I7\""}));
    ASSERT_EQ(prices.count("B1^I7"), 2u);
    auto [first, last] = prices.equal_range("B1^I7");
    EXPECT_EQ(first->second.Period(), "2009-02-23");
    EXPECT_EQ(first->second.Price(), 4.5);
    EXPECT_EQ(std::next(first)->second.Price(), 5.0);  // same period twice: both, in document order
    // A bucket list before the codes files its prices under the codes known then.
    EXPECT_EQ(prices.count("^"), 1u);

    prices.clear();
    ConnectorParameters::Instance().optimizationType = "cost";
    ASSERT_EQ(Parse("itemBranch.xml", make), "ok");
    EXPECT_TRUE(prices.empty());
    EXPECT_EQ(log, Strings{missing});
}

TEST_F(CollectorStatesTest, ItemBranchWithoutACodeIsAnError)
{
    tav::ItemPriceMap prices;
    EXPECT_EQ(Parse("itemBranch_empty_code.xml", [&](std::ostream&) { return new tav::ItemBranchState(&prices); }),
              "Missing branchCode in ItemBranch");
    EXPECT_EQ(log, Strings{"Error(1): Missing branchCode in ItemBranch"});
}

TEST_F(CollectorStatesTest, FixedProductionAppendsBucketsPerBranchAndItem)
{
    tav::FixedProductionMap table;
    ASSERT_EQ(Parse("fixedProduction.xml", [&](std::ostream&) { return new tav::FixedProductionState(&table); }),
              "ok");
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(table.size(), 2u);
    const auto& buckets = table.at("B1^A9");
    ASSERT_EQ(buckets.size(), 3u);
    auto bucket = buckets.begin();
    EXPECT_EQ(bucket->Period(), "2009-01-05");
    EXPECT_EQ(bucket->Quantity(), 12.5);
    EXPECT_EQ((++bucket)->Quantity(), 0.0);  // an empty quantity keeps the default
    EXPECT_EQ((++bucket)->Quantity(), 3.0);
    // No branch code and no buckets: an empty list under "^" + item.
    EXPECT_TRUE(table.at("^A10").empty());
}

}  // namespace
