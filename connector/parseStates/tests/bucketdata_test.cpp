// BucketData defaults, periods and premium capacity rules; CalendarData lookups.
#include "connector/parseStates/bucketdata.h"
#include "logcapture.h"

#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

namespace {

using testlog::LogCapture;
using Strings = std::vector<std::string>;
// Expectations compare against BucketData's own constant, so they stay exact whatever number it
// uses for infinity.
constexpr double kInf = BucketData::kInfinity;

TEST(BucketDataTest, NewAndResetBucketsHoldTheDefaults)
{
    BucketData bucket;
    bucket.SetPeriod("2024-01-05");
    bucket.SetQuantity(5);
    bucket.safety = 3;
    bucket.Reset();
    // The loop copies both buckets after the Reset call, so a new bucket and one whose period,
    // quantity and safety were changed must meet the same expectations.
    for (const BucketData& b : {BucketData(), bucket}) {
        EXPECT_EQ(b.premiumCost, kInf);
        EXPECT_EQ(b.Maximum(), kInf);
        EXPECT_EQ(b.OverCost(), 10000);
        EXPECT_EQ(b.Quantity() + b.Minimum() + b.Cost() + b.Price() + b.PremiumCapacity(), 0);
        EXPECT_EQ(b.safety + b.leadTime + b.demand1Quantity + b.demand2Quantity + b.inject, 0);
        EXPECT_EQ(b.Period(), "");
    }
}

TEST(BucketDataTest, PeriodIsStoredAsYyyyMmDdAndInvalidDatesLeaveIt)
{
    BucketData a;
    BucketData b;
    // The unpadded date is normalised on storing, which is why it equals the padded one in
    // SamePeriod.
    a.SetPeriod("2024-1-5");
    b.SetPeriod("2024-01-05");
    EXPECT_EQ(a.Period(), "2024-01-05");
    EXPECT_TRUE(a.SamePeriod(b));
    // 30 February is missing even in a leap year. The refused call must leave the period set
    // earlier, as the next line checks.
    EXPECT_THROW(a.SetPeriod("2024-02-30"), KefException);
    EXPECT_EQ(a.Period(), "2024-01-05");
}

TEST(BucketDataTest, SettersStoreNegativesAndInfinityUnchanged)
{
    BucketData b;
    b.SetMinimum(-2);
    b.SetMaximum(kInf);
    b.SetCost(-1);
    EXPECT_EQ(b.Minimum(), -2);
    EXPECT_EQ(b.Maximum(), kInf);
    EXPECT_EQ(b.Cost(), -1);
}

TEST(BucketDataTest, PremiumCapacityRules)
{
    struct Case {
        double value;
        double stored;
        bool warned;
    };
    // Exactly -1 stands for unlimited and is stored as infinity without a warning. Other
    // negatives, even -0.5, become 0 with a warning, while 0 and 12.5 are kept silently.
    const Case cases[] = {{-1, kInf, false}, {-0.5, 0, true}, {0, 0, false}, {-3, 0, true}, {12.5, 12.5, false}};
    for (const Case& c : cases) {
        BucketData b;
        // The warning quotes the period, so it has to be set before the capacity.
        b.SetPeriod("2024-03-04");
        LogCapture log;
        b.SetPremiumCapacity(c.value);
        const Strings lines = log.Lines();
        EXPECT_EQ(b.PremiumCapacity(), c.stored) << c.value;
        if (c.warned)
            EXPECT_EQ(lines, Strings{"Warning(1): PremiumCapacity in period \"2024-03-04\" is negative value "
                                     "but not -1.00. Set to 0.00."});
        else
            EXPECT_TRUE(lines.empty()) << c.value;
    }
}

TEST(CalendarDataTest, FirstBucketOfAStartDateIsReturned)
{
    CalendarData calendar;
    EXPECT_EQ(calendar.Name(), "");
    calendar.SetName("Main");
    calendar.AddBucket(KefDate("2024-01-01"), 8, 2);
    calendar.AddBucket(KefDate("2024-01-08"), 7, 1);
    // The repeated date is appended, not merged: the list grows to 3, yet GetBucket finds the
    // earlier entry with uptime 7, not 6.
    calendar.AddBucket(KefDate("2024-01-08"), 6, 0);
    EXPECT_TRUE(calendar.ContainsBucket(KefDate("2024-1-8")));
    EXPECT_FALSE(calendar.ContainsBucket(KefDate("2024-01-15")));
    EXPECT_EQ(calendar.GetBucket(KefDate("2024-01-08")).standardUptime, 7);
    EXPECT_EQ(calendar.Buckets().size(), 3u);
}

TEST(CalendarDataDeathTest, MissingBucketBreaksTheInvariant)
{
    CalendarData calendar;
    // Callers must check ContainsBucket before GetBucket: a missing date ends the process instead
    // of throwing. The death test runs the call in a child process and looks for the check's name
    // in its error output.
    EXPECT_DEATH(calendar.GetBucket(KefDate("2024-01-01")), "ContainsBucket");
}

}  // namespace
