// PeriodHorizon: building the boundary list with the last period's length rules, and the lookups.
#include "connector/parseStates/periodhorizon.h"

#include "foundation/util/connectorlog.h"
#include "foundation/util/kefdate.h"

#include <algorithm>

namespace {
// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned. "Bi-Week" therefore does not pass as "Week".
bool StartsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

std::int32_t DaysFromTo(const std::string& from, const std::string& to)
{
    return KefDate(from).DaysBetween(KefDate(to));
}
}  // namespace

// The three containers go together: firstPosition and greatestSoFar hold positions into
// boundaries, and a position left over from the last command would keep its place when Append
// meets the same date again.
void PeriodHorizon::Reset()
{
    boundaries.clear();
    firstPosition.clear();
    greatestSoFar.clear();
    periodsRead = 0;
    expectedPeriods = 0;
}

// With expectedPeriods 3, the first two calls append one start each and the third appends its
// start and the end, giving four boundaries for three periods.
void PeriodHorizon::Build(const std::string& periodStart)
{
    ++periodsRead;
    if (periodsRead < expectedPeriods) {
        Append(periodStart);
        return;
    }

    // The end is worked out before the last start is appended, because LastPeriodLength takes
    // everything in boundaries as starts before the last one. Appending first would make the
    // newest measured length 0.
    std::string end;
    if (StartsWith(periodSize, "Month")) {
        end = KefDate(periodStart).Add(KefDate::Months, 1).ToString();
    } else {
        end = KefDate(periodStart).Add(KefDate::Days, LastPeriodLength(periodStart)).ToString();
    }

    // A repeated last start is entered once, except for months, where both stay.
    if (StartsWith(periodSize, "Month") || boundaries.empty() || boundaries.back() != periodStart)
        Append(periodStart);
    Append(end);
}

// The greatest position is found before the push, while boundaries still ends at the previous
// entry; the test for position 0 keeps back() off an empty vector. Dates as YYYY-MM-DD compare in
// time order as plain text. Entries January, March, February give greatestSoFar 0, 1, 1.
void PeriodHorizon::Append(const std::string& boundary)
{
    const std::size_t position = boundaries.size();
    firstPosition.emplace(boundary, position);  // an earlier equal entry keeps its place
    greatestSoFar.push_back(position > 0 && !(boundaries[greatestSoFar.back()] < boundary)
                                ? greatestSoFar.back()
                                : position);
    boundaries.push_back(boundary);
}

// Measures up to three periods before the last one, c being the newest and a the oldest; a length
// without enough starts stays 0. The count passed on is m + 1 because the last start is not in
// boundaries yet.
std::int32_t PeriodHorizon::LastPeriodLength(const std::string& lastStart) const
{
    const std::size_t m = boundaries.size();  // starts before the last one
    const std::int32_t c = m >= 1 ? DaysFromTo(boundaries[m - 1], lastStart) : 0;

    if (StartsWith(periodSize, "Fiscal")) {
        const std::int32_t b = m >= 2 ? DaysFromTo(boundaries[m - 2], boundaries[m - 1]) : 0;
        const std::int32_t a = m >= 3 ? DaysFromTo(boundaries[m - 3], boundaries[m - 2]) : 0;
        return FiscalLength(a, b, c, m + 1);
    }
    if (StartsWith(periodSize, "Day"))
        return 1;
    if (StartsWith(periodSize, "Week"))
        return 7;
    if (StartsWith(periodSize, "Bi-Week"))
        return 14;
    ConnectorLog::Trace(1, "Invalid period size type \"" + periodSize + "\". Set to 0 days.");
    return 0;
}

// Deduces the last length from the ones before it: in the patterns 445, 454 and 544, three periods
// in a row hold one of 35 days and two of 28. The pattern's name is consulted only where the
// lengths leave the choice open.
std::int32_t PeriodHorizon::FiscalLength(std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::size_t periods) const
{
    const std::string quoted = "\"" + periodSize + "\"";
    auto trace = [](const std::string& message) { ConnectorLog::Trace(1, message); };
    const std::string invalid = "Invalid fiscal month definition " + quoted + ". Assume fixed length.";

    if (periods == 1) {
        if (Contains(periodSize, "544")) {
            trace("Only one period exists for " + quoted + ". Set to 5 weeks.");
            return 35;
        }
        trace("Only one period exists for " + quoted + ". Set to 4 weeks.");
        return 28;
    }
    if (periods == 2) {
        if (c == 28 && Contains(periodSize, "454")) {
            trace("Only two periods exist for " + quoted + ". Set to 5 weeks.");
            return 35;
        }
        trace("Only two periods exist for " + quoted + ". Set to 4 weeks.");
        return 28;
    }
    // Two known lengths settle the third: 28 and 28 leave 35, while one 35 among them leaves 28.
    if (periods == 3) {
        if (b == 28 && c == 28)
            return 35;
        if ((b == 35 && c == 28) || (b == 28 && c == 35))
            return 28;
        trace("Not enough information to determine valid fiscal month definition of " + quoted +
              ". Assume fixed length.");
        return c;
    }
    // The pattern repeats every three periods, so in each accepted case the result equals a: 35,
    // 28, 28 is followed by 35, and 28, 35, 28 by 28.
    if (a == 28 || a == 35) {
        if (a == 35 && b == 28 && c == 28)
            return 35;
        if ((a == 28 && b == 35 && c == 28) || (a == 28 && b == 28 && c == 35))
            return 28;
        trace(invalid);
        return c;
    }
    // Here a is neither 28 nor 35, so only b and c count.
    if ((b == 35 && c == 28) || (b == 28 && c == 35))
        return 28;
    if (b == 28 && c == 28) {
        if (Contains(periodSize, "445"))
            return 35;
        trace(invalid);
        return 28;
    }
    trace(invalid);
    return c;
}

std::string PeriodHorizon::FirstBoundary() const
{
    return boundaries.empty() ? std::string() : boundaries.front();
}

std::string PeriodHorizon::PeriodStartFor(const std::string& date) const
{
    // The first entry not before the date decides: itself when equal, else the entry before it
    // ("-" when it is the first). It is the first position whose greatest entry so far is not
    // before the date, whatever the order of the list.
    const auto found = std::partition_point(greatestSoFar.begin(), greatestSoFar.end(),
                                            [&](std::size_t k) { return boundaries[k] < date; });
    std::string result = "+";
    if (found != greatestSoFar.end()) {
        // At this position the greatest entry has just changed, so boundaries[i] is itself the
        // first entry not before the date. With starts 2024-01-01 and 2024-02-01 and end
        // 2024-03-01, the date 2024-02-15 gives i = 2 and the result 2024-02-01.
        const std::size_t i = static_cast<std::size_t>(found - greatestSoFar.begin());
        if (boundaries[i] == date)
            result = boundaries[i];
        else
            result = i > 0 ? boundaries[i - 1] : "-";
    }
    // The last boundary closes the horizon and starts no period, so a date equal to it counts as
    // after the horizon.
    if (!boundaries.empty() && result == boundaries.back())
        return "+";
    return result;
}

std::string PeriodHorizon::EndOfPeriodStarting(const std::string& boundary) const
{
    const auto found = firstPosition.find(boundary);
    if (found == firstPosition.end() || found->second + 1 >= boundaries.size())
        return {};
    return boundaries[found->second + 1];
}

std::string PeriodHorizon::EndOfPeriod(std::uint32_t index) const
{
    // Widened before adding 1, so that where size_t is larger than 32 bits the greatest index does
    // not wrap round to 0.
    const std::size_t next = static_cast<std::size_t>(index) + 1;
    return next < boundaries.size() ? boundaries[next] : std::string();
}

std::string PeriodHorizon::HorizonEnd() const
{
    // Without this return, periodsRead - 1 would wrap to the greatest unsigned value.
    if (periodsRead == 0)
        return {};
    // Day starts 01-01, 01-02, 01-02 leave the boundaries 01-01, 01-02, 01-03. Index 2 then has no
    // successor, and the fallback below returns 01-03.
    const std::string end = EndOfPeriod(periodsRead - 1);
    // A repeated last start is entered once, which leaves one boundary fewer than periods read;
    // the end of a complete build is still its last boundary.
    if (end.empty() && periodsRead >= expectedPeriods && !boundaries.empty())
        return boundaries.back();
    return end;
}
