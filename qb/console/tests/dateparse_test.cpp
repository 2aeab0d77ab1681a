// The format-driven date parser: conversions, two-digit years, week numbers, names,
// normalisation, refusals, and the check of date formats.
#include "console/dateparse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

struct DateCase {
    const char* text;
    const char* format;
    int ok;
    int year, month, day; // calendar values (month 1-12) when ok
    int hour = 0, minute = 0;
};

class ParseDate : public ::testing::TestWithParam<DateCase> {
protected:
    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetDateLanguageForTests("English");
    }
    static void TearDownTestSuite() { SetDateLanguageForTests(""); }
};

// The date and time read, for a case that reads.
void ExpectDateRead(const DateCase& c, const struct tm& t)
{
    if (!c.ok)
        return;
    EXPECT_EQ(t.tm_year + 1900, c.year) << c.text;
    EXPECT_EQ(t.tm_mon + 1, c.month) << c.text;
    EXPECT_EQ(t.tm_mday, c.day) << c.text;
    EXPECT_EQ(t.tm_hour, c.hour) << c.text;
    EXPECT_EQ(t.tm_min, c.minute) << c.text;
}

TEST_P(ParseDate, Reads)
{
    const DateCase& c = GetParam();
    struct tm t {};
    ASSERT_EQ(ParseDateText(c.text, c.format, &t), c.ok) << c.text << " with " << c.format;
    ExpectDateRead(c, t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDate,
    ::testing::Values(
        DateCase{"2024/02/30", "%Y/%m/%d", 1, 2024, 3, 1}, DateCase{"2024/02/30x", "%Y/%m/%d", 0, 0, 0, 0},
        DateCase{"2024/2/3", "%Y/%m/%d", 0, 0, 0, 0}, DateCase{"2024/2/3", "%Y/%1.2m/%1.2d", 1, 2024, 2, 3},
        // "-" reads what strftime writes for it: the number without padding.
        DateCase{"20241-3", "%Y%-m-%-d", 1, 2024, 1, 3}, DateCase{"2024/11/30", "%Y/%-m/%-d", 1, 2024, 11, 30},
        DateCase{"2024//3", "%Y/%-m/%-d", 0, 0, 0, 0},
        DateCase{"05.06.37", "%d.%m.%y", 1, 2037, 6, 5}, DateCase{"05.06.38", "%d.%m.%y", 1, 1938, 6, 5},
        DateCase{"05.06.00", "%d.%m.%y", 1, 2000, 6, 5}, DateCase{"mar 2023", "%b %Y", 1, 2023, 3, 1},
        DateCase{"SEPTEMBER 2023", "%B %Y", 1, 2023, 9, 1}, DateCase{"Xyz 2023", "%b %Y", 0, 0, 0, 0},
        DateCase{"2023-12-31 07:45", "%Y-%m-%d %H:%M", 1, 2023, 12, 31, 7, 45},
        DateCase{"2023-12-31 07:45PM", "%Y-%m-%d %I:%M%p", 1, 2023, 12, 31, 19, 45},
        DateCase{"2023-12-31 12:05am", "%Y-%m-%d %I:%M%p", 1, 2023, 12, 31, 0, 5},
        DateCase{"2024 03 061", "%Y %m %j", 1, 2024, 3, 1},
        // A day of the year alone names the date, in a leap year and not, the year before or after it.
        DateCase{"1999/313", "%Y/%j", 1, 1999, 11, 9}, DateCase{"2024/060", "%Y/%j", 1, 2024, 2, 29},
        DateCase{"2023/060", "%Y/%j", 1, 2023, 3, 1}, DateCase{"366 2024", "%j %Y", 1, 2024, 12, 31},
        // Week numbers move to the week's first day, and a weekday name within that week.
        DateCase{"2024 W01", "%Y W%W", 1, 2024, 1, 1}, DateCase{"2024 W02", "%Y W%W", 1, 2024, 1, 8},
        DateCase{"2023 U01", "%Y U%U", 1, 2023, 1, 1}, DateCase{"2021 V01", "%Y V%V", 1, 2021, 1, 4},
        DateCase{"2024 W02 Wed", "%Y W%W %a", 1, 2024, 1, 10}, DateCase{"100%", "%d%%", 0, 0, 0, 0},
        DateCase{"10%\t2020/01", "%d%%%t%Y/%m", 1, 2020, 1, 10}, DateCase{"2020", "%Y%q", 0, 0, 0, 0},
        DateCase{"Mon, Jan 06, 2025", "%x", 1, 2025, 1, 6}, DateCase{"", "%Y", 0, 0, 0, 0}));

// The reading of stored dates: what the text wrote, or a refusal, never a rolled-over other date.
class ParseDateExact : public ParseDate {};

TEST_P(ParseDateExact, Reads)
{
    const DateCase& c = GetParam();
    struct tm t {};
    ASSERT_EQ(ParseDateTextExact(c.text, c.format, &t), c.ok) << c.text << " with " << c.format;
    EXPECT_EQ(IsDateText(c.text, c.format, &t), c.ok == 1) << c.text;
    ExpectDateRead(c, t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDateExact,
    ::testing::Values(
        // Month ends, leap years and centuries.
        DateCase{"2024/02/29", "%Y/%m/%d", 1, 2024, 2, 29}, DateCase{"2023/02/29", "%Y/%m/%d", 0, 0, 0, 0},
        DateCase{"2024/02/30", "%Y/%m/%d", 0, 0, 0, 0}, DateCase{"2000/02/29", "%Y/%m/%d", 1, 2000, 2, 29},
        DateCase{"1900/02/29", "%Y/%m/%d", 0, 0, 0, 0}, DateCase{"2023/04/31", "%Y/%m/%d", 0, 0, 0, 0},
        DateCase{"2023/12/31", "%Y/%m/%d", 1, 2023, 12, 31}, DateCase{"2023/12/32", "%Y/%m/%d", 0, 0, 0, 0},
        DateCase{"2023/00/10", "%Y/%m/%d", 0, 0, 0, 0}, DateCase{"2023/13/01", "%Y/%m/%d", 0, 0, 0, 0},
        DateCase{"2023/01/00", "%Y/%m/%d", 0, 0, 0, 0}, DateCase{"20230131", "%Y%m%d", 1, 2023, 1, 31},
        DateCase{"20231301", "%Y%m%d", 0, 0, 0, 0}, DateCase{"feb 2023", "%b %Y", 1, 2023, 2, 1},
        // Days of the year, with and without a month.
        DateCase{"2024/366", "%Y/%j", 1, 2024, 12, 31}, DateCase{"2023/366", "%Y/%j", 0, 0, 0, 0},
        DateCase{"2023/000", "%Y/%j", 0, 0, 0, 0}, DateCase{"2024 03 061", "%Y %m %j", 1, 2024, 3, 1},
        DateCase{"2024 03 092", "%Y %m %j", 0, 0, 0, 0},
        // Times of day.
        DateCase{"2023-12-31 23:59", "%Y-%m-%d %H:%M", 1, 2023, 12, 31, 23, 59},
        DateCase{"2023-12-31 24:00", "%Y-%m-%d %H:%M", 0, 0, 0, 0}, DateCase{"2023-12-31 07:60", "%Y-%m-%d %H:%M", 0, 0, 0, 0},
        // Week numbers still place the date.
        DateCase{"2024 W02 Wed", "%Y W%W %a", 1, 2024, 1, 10}));

TEST(ParseDate, EmptyTextIsADate)
{
    struct tm t {};
    EXPECT_TRUE(IsDateText("", "%Y/%m/%d", &t));
    EXPECT_TRUE(IsDateText("2020/01/01", "%Y/%m/%d", &t));
    EXPECT_FALSE(IsDateText("2020-01-01", "%Y/%m/%d", &t));
}

TEST(ParseDate, LanguageChoosesTheDateFormat)
{
    struct tm t {};
    SetDateLanguageForTests("Italian");
    EXPECT_EQ(ParseDateText("2025/01/06", "%x", &t), 1);
    EXPECT_EQ(ParseDateText("2025/01/06 2025/01/06", "%c", &t), 1);
    SetDateLanguageForTests("French");
    EXPECT_EQ(ParseDateText("2025/01/06", "%x", &t), 1);
    SetDateLanguageForTests("");
}

struct BadFormatCase {
    const char* format;
    int position;
};

class BadDateConversion : public ::testing::TestWithParam<BadFormatCase> {};

TEST_P(BadDateConversion, Found)
{
    EXPECT_EQ(FindBadDateConversion(GetParam().format), GetParam().position) << GetParam().format;
}

INSTANTIATE_TEST_SUITE_P(Table, BadDateConversion,
                         ::testing::Values(BadFormatCase{"%W/%Y", 1}, BadFormatCase{"%Y/%W", -1}, BadFormatCase{"%q", 1},
                                           BadFormatCase{"", -1}, BadFormatCase{"%Y/%m/%d", -1},
                                           BadFormatCase{"%x %X %c", -1}, BadFormatCase{"%y %U", -1},
                                           BadFormatCase{"ab%", 3}, BadFormatCase{"%-2.3d %V", 8},
                                           BadFormatCase{"%Y %k", 4}));

} // namespace
