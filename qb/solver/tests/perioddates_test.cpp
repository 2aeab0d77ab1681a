// Period date helpers: ends by the next period's start or the model's end text, lengths by period
// type, lookups by name.
#include "solver/perioddates.h"

#include "kernel/modelroot.h"
#include "kernel/records.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A root with a plain period list (no object system needed: the helpers only read the list).
class PeriodDates : public ::testing::Test {
protected:
    // Names and end text are stored as pointers, not copies, so they must outlive the test; string
    // literals do. The list must not be empty, because front() and back() are taken. A second call
    // replaces the root and all periods.
    void Build(std::vector<const char*> names, const char* endText)
    {
        root = std::make_unique<Root>();
        // Sized in full before any address is taken: the links and the root point into this
        // vector, so growing it later would leave them dangling.
        periods.assign(names.size(), Period{});
        for (size_t k = 0; k < names.size(); ++k) {
            periods[k].name = const_cast<char*>(names[k]);
            Link* link = reinterpret_cast<Link*>(&periods[k]);
            link->prev = k ? reinterpret_cast<LoadSave*>(&periods[k - 1]) : nullptr;
            link->next = k + 1 < names.size() ? reinterpret_cast<LoadSave*>(&periods[k + 1]) : nullptr;
        }
        root->firstPeriod = &periods.front();
        root->lastPeriod = &periods.back();
        root->periodCount = static_cast<uint32_t>(names.size());
        root->horizonEndDate = const_cast<char*>(endText);
        // The helpers take no root argument, so the list is reached through this global pointer.
        SetCurrentModelRoot(root.get());
    }
    // Clears the global pointer before the fixture's root is destroyed.
    void TearDown() override { SetCurrentModelRoot(nullptr); }
    std::unique_ptr<Root> root;
    std::vector<Period> periods;
};

TEST_F(PeriodDates, MonthsOfALeapYear)
{
    Build({"2024-01-01", "2024-02-01"}, "2024-03-01");
    EXPECT_EQ(GetPeriodEnd(&periods[0]), "2024-02-01");
    EXPECT_EQ(GetPeriodEnd(&periods[1]), "2024-03-01");
    EXPECT_EQ(GetPeriodEndAt(0), "2024-02-01");
    EXPECT_EQ(GetPeriodEndAt(1), "2024-03-01");
    EXPECT_EQ(GetPeriodLengthInDays(&periods[0], 3), 31u);
    // The last period has no successor, so its length runs from 2024-02-01 to the end text
    // 2024-03-01: 29 days.
    EXPECT_EQ(GetPeriodLengthInDays(&periods[1], 3), 29u);
    EXPECT_EQ(GetPeriodLengthInDays(&periods[1], 1), 1u);
    EXPECT_EQ(GetPeriodLengthInDays(&periods[1], 2), 7u);
    EXPECT_EQ(GetPeriodLengthInDays(&periods[1], 4), 0u);
}

TEST_F(PeriodDates, DefaultEndTextGivesNoLength)
{
    Build({"2024-01-01", "2024-02-01"}, "Period_End");
    EXPECT_EQ(GetPeriodEnd(&periods[1]), "Period_End");
    // The end text is not a date here, so no day count can be formed.
    EXPECT_EQ(GetPeriodLengthInDays(&periods[1], 3), 0u);
}

TEST_F(PeriodDates, PositionsPastTheListAreEmpty)
{
    Build({"A", "B"}, "End");
    EXPECT_EQ(GetPeriodNameAt(0), "A");
    EXPECT_EQ(GetPeriodNameAt(1), "B");
    EXPECT_EQ(GetPeriodNameAt(2), "");
    EXPECT_EQ(GetPeriodNameAt(9), "");
    EXPECT_EQ(GetPeriodEndAt(2), "");
}

TEST_F(PeriodDates, SharedNamesUseTheFirstPeriod)
{
    Build({"A", "A", "B"}, "End");
    EXPECT_EQ(GetPeriodEnd(&periods[0]), "A");   // the first "A" is followed by the second
    // By position the successor is "B", but the name lookup stops at periods[0], whose successor
    // is the second "A".
    EXPECT_EQ(GetPeriodEnd(&periods[1]), "A");
    Build({"A", "B", "B"}, "End");
    // A first-match lookup alone would give "B", the start of periods[2]; matching the last
    // period's name takes precedence.
    EXPECT_EQ(GetPeriodEnd(&periods[1]), "End");  // the last period's name ends at the end text
    EXPECT_EQ(GetPeriodEnd(&periods[2]), "End");
}

TEST_F(PeriodDates, StartNeedsThePeriodInTheList)
{
    Build({"A", "B"}, "End");
    Period stranger{};
    stranger.name = const_cast<char*>("C");
    EXPECT_EQ(GetPeriodStart(&periods[1]), "B");
    EXPECT_EQ(GetPeriodStart(&stranger), "");
    EXPECT_EQ(GetPeriodEnd(&stranger), "");
}

TEST_F(PeriodDates, DayNumbers)
{
    Build({"A"}, "End");
    // The flag selects the field: true reads the start number, false the end number, with its sign
    // kept.
    periods[0].julianStartDate = 17;
    periods[0].julianEndDate = -3;
    EXPECT_EQ(FormatPeriodDayNumber(&periods[0], true), "17");
    EXPECT_EQ(FormatPeriodDayNumber(&periods[0], false), "-3");
    EXPECT_EQ(FormatPeriodDayNumber(nullptr, true), "");
}

} // namespace
