// PeriodHorizon: the boundary list for each period size, the fiscal rules with their traces, and
// the mapping of dates onto periods.
#include "connector/parseStates/periodhorizon.h"
#include "logcapture.h"

#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

namespace {

using testlog::LogCapture;
using Strings = std::vector<std::string>;

PeriodHorizon Built(const std::string& size, const Strings& starts)
{
    PeriodHorizon horizon;
    horizon.periodSize = size;
    horizon.expectedPeriods = static_cast<std::uint32_t>(starts.size());
    for (const std::string& start : starts)
        horizon.Build(start);
    return horizon;
}

TEST(PeriodHorizonTest, WeeklyHorizonBoundariesAndLookups)
{
    const PeriodHorizon h = Built("Week", {"2008-01-07", "2008-01-14", "2008-01-21"});
    EXPECT_EQ(h.Boundaries(), (Strings{"2008-01-07", "2008-01-14", "2008-01-21", "2008-01-28"}));
    EXPECT_EQ(h.HorizonEnd(), "2008-01-28");
    EXPECT_EQ(h.FirstBoundary(), "2008-01-07");
    EXPECT_EQ(h.EndOfPeriodStarting("2008-01-14"), "2008-01-21");
    EXPECT_EQ(h.EndOfPeriodStarting("2008-01-28"), "");
    EXPECT_EQ(h.EndOfPeriodStarting("2008-01-15"), "");
    EXPECT_EQ(h.EndOfPeriod(0), "2008-01-14");
    EXPECT_EQ(h.EndOfPeriod(3), "");

    const std::pair<const char*, const char*> cases[] = {
        {"2008-01-06", "-"},          {"2008-01-07", "2008-01-07"}, {"2008-01-08", "2008-01-07"},
        {"2008-01-20", "2008-01-14"}, {"2008-01-21", "2008-01-21"}, {"2008-01-27", "2008-01-21"},
        {"2008-01-28", "+"},          {"2009-06-01", "+"},          {"1999-01-01", "-"}};
    for (const auto& [date, start] : cases)
        EXPECT_EQ(h.PeriodStartFor(date), start) << date;
}

TEST(PeriodHorizonTest, LastPeriodLengthByPeriodSize)
{
    struct Case {
        const char* size;
        Strings starts;
        const char* end;
    };
    const Case cases[] = {
        {"Day", {"2008-02-28", "2008-02-29"}, "2008-03-01"},
        {"Bi-Week", {"2008-01-07"}, "2008-01-21"},
        {"Week", {"2008-12-29"}, "2009-01-05"},
        {"Month", {"2008-01-31"}, "2008-02-29"},
        {"Month", {"2008-01-01"}, "2008-02-01"},
        {"Monthly", {"2008-03-01", "2008-04-01"}, "2008-05-01"},
    };
    for (const Case& c : cases) {
        const PeriodHorizon h = Built(c.size, c.starts);
        EXPECT_EQ(h.HorizonEnd(), c.end) << c.size;
        EXPECT_EQ(h.Boundaries().size(), c.starts.size() + 1) << c.size;
    }
}

struct FiscalCase {
    const char* size;
    Strings starts;
    const char* end;
    const char* trace;  // empty: no message
};

class FiscalTest : public ::testing::TestWithParam<FiscalCase> {};

TEST_P(FiscalTest, LastPeriodLengthAndMessage)
{
    const FiscalCase& c = GetParam();
    LogCapture log;
    const PeriodHorizon h = Built(c.size, c.starts);
    const Strings lines = log.Lines();
    EXPECT_EQ(h.HorizonEnd(), c.end);
    if (std::string(c.trace).empty())
        EXPECT_TRUE(lines.empty());
    else
        EXPECT_EQ(lines, Strings{std::string("Trace(1): ") + c.trace});
}

// Starts 2008-01-01 + lengths: 28 -> 01-29, 35 -> 02-05, 21 -> 01-22.
INSTANTIATE_TEST_SUITE_P(
    Rules, FiscalTest,
    ::testing::Values(
        FiscalCase{"Fiscal 544", {"2008-01-01"}, "2008-02-05",
                   "Only one period exists for \"Fiscal 544\". Set to 5 weeks."},
        FiscalCase{"Fiscal 445", {"2008-01-01"}, "2008-01-29",
                   "Only one period exists for \"Fiscal 445\". Set to 4 weeks."},
        FiscalCase{"Fiscal 454", {"2008-01-01", "2008-01-29"}, "2008-03-04",
                   "Only two periods exist for \"Fiscal 454\". Set to 5 weeks."},
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-29"}, "2008-02-26",
                   "Only two periods exist for \"Fiscal 445\". Set to 4 weeks."},
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-29", "2008-02-26"}, "2008-04-01", ""},
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-02-05", "2008-03-04"}, "2008-04-01", ""},
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-22", "2008-02-19"}, "2008-03-18",
                   "Not enough information to determine valid fiscal month definition of \"Fiscal 445\". "
                   "Assume fixed length."},
        // Four periods, the first three of 28, 28 and 35 days: 28, no message.
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-29", "2008-02-26", "2008-04-01"}, "2008-04-29", ""},
        // 35, 28, 28: 35.
        FiscalCase{"Fiscal 544", {"2008-01-01", "2008-02-05", "2008-03-04", "2008-04-01"}, "2008-05-06", ""},
        // 28, 28, 28: 28 and the invalid-definition message.
        FiscalCase{"Fiscal 544", {"2008-01-01", "2008-01-29", "2008-02-26", "2008-03-25"}, "2008-04-22",
                   "Invalid fiscal month definition \"Fiscal 544\". Assume fixed length."},
        // 21, 28, 28: 35 with "445", else 28 and the message.
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-22", "2008-02-19", "2008-03-18"}, "2008-04-22", ""},
        FiscalCase{"Fiscal 454", {"2008-01-01", "2008-01-22", "2008-02-19", "2008-03-18"}, "2008-04-15",
                   "Invalid fiscal month definition \"Fiscal 454\". Assume fixed length."},
        // 21, 35, 28: 28 whatever the pattern.
        FiscalCase{"Fiscal 454", {"2008-01-01", "2008-01-22", "2008-02-26", "2008-03-25"}, "2008-04-22", ""},
        // 21, 21, 21: the last distance, with the message.
        FiscalCase{"Fiscal 445", {"2008-01-01", "2008-01-22", "2008-02-12", "2008-03-04"}, "2008-03-25",
                   "Invalid fiscal month definition \"Fiscal 445\". Assume fixed length."}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PeriodHorizonTest, RepeatedLastStartIsEnteredOnceExceptForMonths)
{
    const PeriodHorizon weekly = Built("Week", {"2008-01-07", "2008-01-14", "2008-01-14"});
    EXPECT_EQ(weekly.Boundaries(), (Strings{"2008-01-07", "2008-01-14", "2008-01-21"}));
    EXPECT_EQ(weekly.HorizonEnd(), "2008-01-21");  // the end survives the shorter list
    EXPECT_EQ(weekly.PeriodStartFor("2008-01-20"), "2008-01-14");
    const PeriodHorizon monthly = Built("Month", {"2008-01-01", "2008-02-01", "2008-02-01"});
    EXPECT_EQ(monthly.Boundaries(), (Strings{"2008-01-01", "2008-02-01", "2008-02-01", "2008-03-01"}));
}

TEST(PeriodHorizonTest, LookupsOnRepeatedAndUnorderedStartsTakeTheFirstEntry)
{
    // Boundaries 01-14, 01-07, 01-28, 01-21, 01-07 and the end 01-14: out of order, two texts twice.
    const PeriodHorizon unordered =
        Built("Week", {"2008-01-14", "2008-01-07", "2008-01-28", "2008-01-21", "2008-01-07"});
    const PeriodHorizon monthly = Built("Month", {"2008-01-01", "2008-02-01", "2008-02-01"});
    struct Case {
        const PeriodHorizon* horizon;
        const char* text;
        const char* endOfPeriod;  // EndOfPeriodStarting(text)
        const char* periodStart;  // PeriodStartFor(text)
    };
    const Case cases[] = {
        {&unordered, "2008-01-01", "", "-"},
        {&unordered, "2008-01-07", "2008-01-28", "-"},  // the first entry is already later
        {&unordered, "2008-01-14", "2008-01-07", "+"},  // equal to the first entry, which is the end's text
        {&unordered, "2008-01-20", "", "2008-01-07"},
        {&unordered, "2008-01-21", "2008-01-07", "2008-01-07"},
        {&unordered, "2008-01-28", "2008-01-21", "2008-01-28"},
        {&unordered, "2008-01-29", "", "+"},
        {&monthly, "2008-02-01", "2008-02-01", "2008-02-01"},
        {&monthly, "2008-02-15", "", "2008-02-01"},
        {&monthly, "2008-03-01", "", "+"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.horizon->EndOfPeriodStarting(c.text), c.endOfPeriod) << c.text;
        EXPECT_EQ(c.horizon->PeriodStartFor(c.text), c.periodStart) << c.text;
    }

    // A horizon built again after a reset knows only its new boundaries.
    PeriodHorizon rebuilt = Built("Week", {"2008-01-07", "2008-01-14"});
    rebuilt.Reset();
    rebuilt.expectedPeriods = 2;
    rebuilt.Build("2008-03-03");
    rebuilt.Build("2008-03-10");
    EXPECT_EQ(rebuilt.EndOfPeriodStarting("2008-01-07"), "");
    EXPECT_EQ(rebuilt.EndOfPeriodStarting("2008-03-03"), "2008-03-10");
    EXPECT_EQ(rebuilt.PeriodStartFor("2008-01-20"), "-");
    EXPECT_EQ(rebuilt.PeriodStartFor("2008-03-12"), "2008-03-10");
}

TEST(PeriodHorizonTest, IncompleteBuildHasNoEndYet)
{
    PeriodHorizon h;
    h.periodSize = "Week";
    h.expectedPeriods = 3;
    h.Build("2008-01-07");
    h.Build("2008-01-14");
    EXPECT_EQ(h.HorizonEnd(), "");
    EXPECT_EQ(h.PeriodStartFor("2008-01-08"), "2008-01-07");
}

TEST(PeriodHorizonTest, EmptyHorizonMapsEveryDateToPlus)
{
    PeriodHorizon h;
    EXPECT_EQ(h.PeriodStartFor("2008-01-01"), "+");
    EXPECT_EQ(h.HorizonEnd(), "");
    EXPECT_EQ(h.FirstBoundary(), "");
}

TEST(PeriodHorizonTest, UnknownSizeEndsAtTheLastStartWithATrace)
{
    LogCapture log;
    const PeriodHorizon h = Built("Quarter", {"2008-01-01"});
    EXPECT_EQ(log.Lines(), Strings{"Trace(1): Invalid period size type \"Quarter\". Set to 0 days."});
    EXPECT_EQ(h.HorizonEnd(), "2008-01-01");
}

TEST(PeriodHorizonTest, ResetKeepsThePeriodSizeOnly)
{
    PeriodHorizon h = Built("Week", {"2008-01-07", "2008-01-14"});
    h.Reset();
    EXPECT_EQ(h.periodsRead, 0u);
    EXPECT_EQ(h.expectedPeriods, 0u);
    EXPECT_TRUE(h.Boundaries().empty());
    EXPECT_EQ(h.periodSize, "Week");
}

TEST(PeriodHorizonTest, EndBeyondTheDateRangeThrows)
{
    PeriodHorizon h;
    h.periodSize = "Week";
    h.expectedPeriods = 1;
    EXPECT_THROW(h.Build("2999-12-30"), KefException);
}

}  // namespace
