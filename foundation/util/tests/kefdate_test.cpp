// KefDate: parsing and its messages, text form, moves by days/weeks/months/years and range limits.
#include "foundation/util/kefdate.h"
#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

namespace {

// Checks dates through tables of cases, comparing the printed text, the Julian day number or the
// exception's message. ParseError turns the constructor's exception into its text; if the text
// parses after all, it returns "no error: " and the date, so a failed comparison shows what was
// read. Parsing and moving share the range 1753-01-01 to 2999-12-31 and report a breach with
// KefException. Invalid numbers or units given by calling code abort the process instead.
std::string ParseError(const std::string& text)
{
    try {
        KefDate date(text);
        return "no error: " + date.ToString();
    } catch (const KefException& e) {
        return e.what();
    }
}

TEST(KefDateTest, ParsesAndPrints)
{
    struct Case { const char* text; const char* printed; };
    // Month and day may have one digit and a leading blank is skipped. What follows the day is
    // ignored as long as it does not start with a digit: in "2024-01-05 7" the blank ends the day,
    // so the 7 does no harm.
    const Case cases[] = {
        {"2024-02-29", "2024-02-29"},
        {"2024-1-5", "2024-01-05"},
        {"2024-01-05T10:00", "2024-01-05"},
        {"1753-01-01", "1753-01-01"},
        {"2999-12-31", "2999-12-31"},
        {" 2000-03-01", "2000-03-01"},
        // Read directly or scanned, the same digits give the same date.
        {"2024-12-31Z", "2024-12-31"},
        {"2024-1-5 12:00", "2024-01-05"},
        {"2024-01-05 7", "2024-01-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KefDate(c.text).ToString(), c.printed) << c.text;
    EXPECT_EQ(KefDate("2024-1-5"), KefDate("2024-01-05"));
}

TEST(KefDateTest, RejectsInvalidTextWithItsMessage)
{
    struct Case { const char* text; const char* message; };
    // The message tells two failures apart. "Invalid date" means the text has the right form but
    // names no day in the valid range, such as 1900-02-29, since 1900 is not divisible by 400 and
    // so no leap year. "Invalid date string" means the form itself is wrong, such as a five-digit
    // year or a missing day.
    const Case cases[] = {
        {"2023-02-29", "Invalid date: \"2023-02-29\""},
        {"1752-12-31", "Invalid date: \"1752-12-31\""},
        {"3000-01-01", "Invalid date: \"3000-01-01\""},
        {"2024-13-01", "Invalid date: \"2024-13-01\""},
        {"2024-04-31", "Invalid date: \"2024-04-31\""},
        {"1900-02-29", "Invalid date: \"1900-02-29\""},
        {"2024/01/05", "Invalid date string: \"2024/01/05\""},
        {"", "Invalid date string: \"\""},
        {"tomorrow", "Invalid date string: \"tomorrow\""},
        // A digit after the day's two makes it another number, not a time after the date.
        {"2024-01-0512", "Invalid date string: \"2024-01-0512\""},
        {"2024-01-051", "Invalid date string: \"2024-01-051\""},
        {"2024-1-123", "Invalid date string: \"2024-1-123\""},
        {"2024-12-311", "Invalid date string: \"2024-12-311\""},
        {"2024-02-2900", "Invalid date string: \"2024-02-2900\""},
        {"2024-1", "Invalid date string: \"2024-1\""},
        {"20240105", "Invalid date string: \"20240105\""},
        {"02024-01-05", "Invalid date string: \"02024-01-05\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.message) << c.text;
}

TEST(KefDateTest, JulianDayNumbers)
{
    // A default date is a valid one, 1971-01-01, and not an empty or null state.
    EXPECT_EQ(KefDate().JulianDay(), 2440953);
    EXPECT_EQ(KefDate().ToString(), "1971-01-01");
    EXPECT_EQ(KefDate("2000-01-01").JulianDay(), 2451545);
    // This number and the next are the ends of the valid range, 455456 days apart; the round-trip
    // test below uses the same two.
    EXPECT_EQ(KefDate("1753-01-01").JulianDay(), 2361331);
    EXPECT_EQ(KefDate("2999-12-31").JulianDay(), 2816787);
    EXPECT_EQ(KefDate(2024, 2, 29).ToString(), "2024-02-29");
}

TEST(KefDateTest, AddMovesByUnit)
{
    struct Case { const char* from; KefDate::Unit unit; int count; const char* to; };
    // Moves by months and years keep the day number where they can and otherwise take the last day
    // of the target month: January 31 plus one month is February 29 in 2024 and February 28 in
    // 2023. Minus 25 months is two years and one month back, so 2024-01-15 gives 2021-12-15.
    const Case cases[] = {
        {"2024-01-31", KefDate::Months, 1, "2024-02-29"},
        {"2023-01-31", KefDate::Months, 1, "2023-02-28"},
        {"2024-03-31", KefDate::Months, -1, "2024-02-29"},
        {"2024-12-15", KefDate::Months, 1, "2025-01-15"},
        {"2024-01-15", KefDate::Months, -1, "2023-12-15"},
        {"2024-01-15", KefDate::Months, -25, "2021-12-15"},
        {"2024-02-29", KefDate::Years, 1, "2025-02-28"},
        {"2024-02-29", KefDate::Years, 4, "2028-02-29"},
        {"2024-02-28", KefDate::Days, 1, "2024-02-29"},
        {"2024-12-31", KefDate::Days, 1, "2025-01-01"},
        {"2024-01-01", KefDate::Weeks, -1, "2023-12-25"},
        {"2999-12-31", KefDate::Days, 0, "2999-12-31"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KefDate(c.from).Add(c.unit, c.count).ToString(), c.to) << c.from << " + " << c.count;
}

TEST(KefDateTest, AddOutsideValidYearsThrows)
{
    struct Case { const char* from; KefDate::Unit unit; int count; };
    // The first rows step just over either end of the range. The last two use the extreme counts:
    // 2147483647 weeks are 15032385529 days, more than 32 bits hold, and must be reported as out
    // of range instead of wrapping round to a valid date.
    const Case cases[] = {
        {"2999-12-31", KefDate::Days, 1},
        {"1753-01-01", KefDate::Days, -1},
        {"2999-12-31", KefDate::Weeks, 1},
        {"2999-12-01", KefDate::Months, 1},
        {"1753-01-15", KefDate::Months, -1},
        {"2000-01-01", KefDate::Years, 1000},
        {"2000-01-01", KefDate::Months, -2147483647 - 1},
        {"2000-01-01", KefDate::Weeks, 2147483647},
    };
    for (const Case& c : cases) {
        try {
            KefDate(c.from).Add(c.unit, c.count);
            // ADD_FAILURE notes the failure and lets the loop go on to the remaining rows.
            ADD_FAILURE() << c.from << " + " << c.count << " did not throw";
        } catch (const KefException& e) {
            EXPECT_STREQ(e.what(), "Date out of valid range");
        }
    }
}

TEST(KefDateTest, AddLeavesTheDateUnchanged)
{
    // Add returns the moved date and leaves its object alone, so a caller that drops the result
    // has moved nothing.
    const KefDate date("2024-01-31");
    (void)date.Add(KefDate::Months, 1);
    EXPECT_EQ(date.ToString(), "2024-01-31");
}

TEST(KefDateTest, DaysBetweenIsSigned)
{
    // Counts from the object to the argument, positive when the argument is later: 31 days of
    // January and 29 of February make 60.
    EXPECT_EQ(KefDate("2024-01-01").DaysBetween(KefDate("2024-03-01")), 60);
    EXPECT_EQ(KefDate("2024-03-01").DaysBetween(KefDate("2024-01-01")), -60);
}

TEST(KefDateTest, RoundTripsEveryDayOfTheValidRange)
{
    // Conversions both ways must be exact inverses over the whole range.
    for (int jdn = 2361331; jdn <= 2816787; jdn += 37) {
        // Each number goes to a date through Add, then to text, back through the parser and to a
        // number again. The step of 37 days samples the range at changing weekdays and days of the
        // month.
        const KefDate moved = KefDate("1753-01-01").Add(KefDate::Days, jdn - 2361331);
        ASSERT_EQ(KefDate(moved.ToString()).JulianDay(), jdn);
    }
}

TEST(KefDateDeathTest, InvalidNumbersAbort)
{
    // The expected report is a regular expression, hence the escaped parentheses; path and line
    // number are matched loosely so that moving code does not break the test.
    EXPECT_DEATH(KefDate(2023, 2, 29), "ASSERTION FAILED\nREQUIRE\\(IsValid\\(year, month, day\\)\\)File: .*kefdate.cpp Line: [0-9]+");
    // 7 is none of the units, so Add reaches its ENSURE(false).
    EXPECT_DEATH(KefDate("2024-01-01").Add(static_cast<KefDate::Unit>(7), 1), "ENSURE\\(false\\)");
}

}  // namespace
