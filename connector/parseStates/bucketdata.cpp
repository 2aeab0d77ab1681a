// BucketData and CalendarData operations.
#include "connector/parseStates/bucketdata.h"

#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

// Rewrites period text and the unlimited marker before storing them, and keeps a calendar's
// buckets in a list searched front to back by start date.
void BucketData::SetPeriod(const std::string& text)
{
    // SamePeriod compares periods as text, so both sides must have gone through this rewriting to
    // match.
    period = KefDate(text).ToString();
}

void BucketData::SetPremiumCapacity(double value)
{
    if (value == -1) {
        premiumCapacity = kInfinity;
    } else if (value < 0) {
        // The warning names the current period, so SetPeriod has to run first for it to say which
        // bucket was meant; -0.5, for example, ends up here and becomes 0.
        ConnectorLog::Warning(1, "PremiumCapacity in period \"" + period +
                                     "\" is negative value but not -1.00. Set to 0.00.");
        premiumCapacity = 0;
    } else {
        premiumCapacity = value;
    }
}

void CalendarData::AddBucket(const KefDate& startDate, double standardUptime, double premium)
{
    buckets.push_back(CalendarBucket{startDate, standardUptime, premium});
}

bool CalendarData::ContainsBucket(const KefDate& startDate) const
{
    for (const CalendarBucket& bucket : buckets)
        if (bucket.startDate == startDate)
            return true;
    return false;
}

CalendarBucket CalendarData::GetBucket(const KefDate& startDate) const
{
    REQUIRE(ContainsBucket(startDate));
    for (const CalendarBucket& bucket : buckets)
        if (bucket.startDate == startDate)
            return bucket;
    return {};
}
