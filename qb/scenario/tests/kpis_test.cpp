// The KPI block (sums, finalising, percentages, value texts, the text form), the ERP row of a KPI
// record, the key helpers and the travel distance store.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <map>
#include <string>
#include <vector>

#include "kernel/create.h"
#include "scenario/kpikeys.h"
#include "scenario/scenariokpis.h"
#include "scenario/traveldistances.h"

namespace {

using scen::ScenarioKpis;

// Pins the global precision at 4 for each test, so expected texts such as "0.0000" hold whatever
// was set before, and puts the saved value back afterwards. Example builds a block with known
// sums; Words and Read together carry a block's text form through fromText, as the round-trip
// tests need.
class Kpis : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GetPrecision();
        SetPrecision(4);
    }
    void TearDown() override { SetPrecision(saved_); }

    // Revenue 1000 (demand -1000), transportation 300 and manufacturing 200 in both elements.
    static ScenarioKpis Example() {
        ScenarioKpis k;
        k.addCategoryCosts("Demand", {-1000, -1000});
        k.addCategoryCosts("Transportation", {300, 300});
        k.addCategoryCosts("Manufacturing", {200, 200});
        return k;
    }
    // The words of a text split at blanks, with the quoted last-solved text as one word.
    static std::vector<std::string> Words(const QString& text) {
        std::vector<std::string> words;
        const std::string s = text.toStdString();
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == ' ') { ++i; continue; }
            if (s[i] == '"') {
                const size_t end = s.find('"', i + 1);
                // Relies on the closing quote being there. The quotes are dropped, and an empty
                // quoted text still counts as one word, so later words keep their positions.
                words.push_back(s.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                const size_t end = s.find(' ', i);
                words.push_back(s.substr(i, end == std::string::npos ? std::string::npos : end - i));
                i = end == std::string::npos ? s.size() : end;
            }
        }
        return words;
    }
    // Takes the words by value because argv holds writable pointers into their buffers, which have
    // to live until fromText returns. Parsing starts at index 2, after the command and scenario
    // names.
    static ScenarioKpis Read(std::vector<std::string> words) {
        std::vector<char*> argv{const_cast<char*>("addscenariosolveres"), const_cast<char*>("Base")};
        for (std::string& w : words) argv.push_back(w.data());
        ScenarioKpis k;
        // Neither value is part of the text form. Starting them at 7 lets the round-trip test see
        // that fromText sets them to 0 instead of leaving them alone.
        k.laborUsed = k.demandMet = 7;
        k.fromText(argv.data(), 2, static_cast<int>(argv.size()));
        return k;
    }
    uint32_t saved_ = 10;
};

// Revenue is the negated demand, 1000, and the costs are 300 + 200 = 500. That leaves a margin of
// 500, which is 50 % of the revenue.
TEST_F(Kpis, FinalisingGivesTotalMarginAndItsPercentage) {
    ScenarioKpis k = Example();
    k.finalize(0, 0);
    EXPECT_DOUBLE_EQ(k.totalCost[0], 500);
    EXPECT_DOUBLE_EQ(k.totalCost[1], 500);
    EXPECT_DOUBLE_EQ(k.margin, 500);
    EXPECT_DOUBLE_EQ(k.marginPercent, 50);
    // Costs beyond the revenue: the margin percentage keeps the loss's sign.
    k.addCategoryCosts("Other", {600, 600});
    // Finalising again starts from the category sums, not from the earlier total: 500 + 600 = 1100
    // and 1000 - 1100 = -100. Adding onto the old total would count the first 500 twice.
    k.finalize(0, 0);
    EXPECT_DOUBLE_EQ(k.margin, -100);
    EXPECT_DOUBLE_EQ(k.marginPercent, -10);
    // Facility costs join both totals.
    k.finalize(40, 60);
    // The two facility costs are summed and the same 100 goes into each element: 1100 + 40 + 60 =
    // 1200.
    EXPECT_DOUBLE_EQ(k.totalCost[0], 1200);
    EXPECT_DOUBLE_EQ(k.margin, -200);
}

// The sign of the summed demand decides, not that of each addition. At first 50 + 1 = 51 is all
// cost; after -500 the demand sum is -450, so it becomes a revenue of 450 and only the supply cost
// of 1 stays in the category total.
TEST_F(Kpis, CategoriesAndTheDemandRule) {
    ScenarioKpis k;
    k.addCategoryCosts("Demand", {50, 70});     // penalties count
    k.addCategoryCosts("Supply", {1, 2});
    k.addCategoryCosts("Freight", {99, 99});    // no such category
    EXPECT_DOUBLE_EQ(k.categoryTotal(0), 51);
    EXPECT_DOUBLE_EQ(k.categoryTotal(1), 72);
    k.addCategoryCosts("Demand", {-500, -500});  // revenue does not
    EXPECT_DOUBLE_EQ(k.categoryTotal(0), 1);
    k.finalize(0, 0);
    EXPECT_DOUBLE_EQ(k.marginPercent, (450.0 - 1.0) / 450.0 * 100.0);
}

// The result tells whether the series counts as demand, not whether anything was added: the
// infinite record returns true, yet leaves both the total and the met amount as they were.
TEST_F(Kpis, DemandFillBySeries) {
    ScenarioKpis k;
    EXPECT_TRUE(k.addDemandFill("Demand 2", 5, 10, 20, 30));
    EXPECT_DOUBLE_EQ(k.demandTotal, 30);
    EXPECT_DOUBLE_EQ(k.demandMet, 5);
    EXPECT_FALSE(k.addDemandFill("Safety Stock 1", 5, 10, 20, 30));
    EXPECT_TRUE(k.addDemandFill("Baseline", 5, 1e20, 20, 30));  // infinite demand adds nothing
    EXPECT_DOUBLE_EQ(k.demandTotal, 30);
    EXPECT_DOUBLE_EQ(k.demandMet, 5);
}

TEST_F(Kpis, EmptyBlockFillsAHundredPercent) {
    ScenarioKpis k;
    k.computeUtilizations();
    k.finalize(0, 0);
    const QStringList texts = k.valueTexts(false, false);
    // Asserted, not just expected, so that the test stops before indexing a list that is too
    // short.
    ASSERT_EQ(texts.size(), 14);
    EXPECT_EQ(texts[11], "100.0000 %");
    EXPECT_EQ(texts[10], "0.0000 %");
    // Revenue is a negated sum, and negating a floating-point 0 gives -0, which would print with a
    // minus sign.
    EXPECT_EQ(texts[0], "0.0000");  // never "-0.0000"
}

TEST_F(Kpis, ValueTextsChooseTheElementByThePenaltySwitch) {
    ScenarioKpis k = Example();
    k.addCategoryCosts("Inventory", {10, 25});
    k.finalize(0, 0);
    EXPECT_EQ(k.valueTexts(false, false)[2], "510.0000");
    EXPECT_EQ(k.valueTexts(false, true)[2], "525.0000");
    // The first argument decides whether this precision applies. With true the inventory cost
    // prints as "25.00"; with false the revenue keeps four decimals although the precision is now
    // 2.
    SetPrecision(2);
    EXPECT_EQ(k.valueTexts(true, true)[6], "25.00");
    EXPECT_EQ(k.valueTexts(false, true)[0], "1000.0000");  // revenue always from element 0
}

TEST_F(Kpis, TextFormRoundTrip) {
    ScenarioKpis k = Example();
    k.finalize(12.5, 3);
    k.laborUtilization = 40;
    k.solutionTime = 2.5;
    k.lastSolved = "Mon 14 \"Dec\"";
    k.valid = true;
    const std::vector<std::string> words = Words(k.toText());
    ASSERT_EQ(words.size(), 23u);
    EXPECT_EQ(words[20], "true");
    EXPECT_EQ(words[19], "Mon 14 'Dec'");  // a double quote cannot be read back
    const ScenarioKpis back = Read(words);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.totalCost, k.totalCost);
    EXPECT_EQ(back.demandCost, k.demandCost);
    EXPECT_DOUBLE_EQ(back.fixedCosts, 12.5);
    EXPECT_DOUBLE_EQ(back.startupShutdownCosts, 3);
    EXPECT_DOUBLE_EQ(back.margin, k.margin);
    EXPECT_DOUBLE_EQ(back.marginPercent, k.marginPercent);
    EXPECT_DOUBLE_EQ(back.laborUtilization, 40);
    EXPECT_DOUBLE_EQ(back.laborUsed, 0);
    EXPECT_DOUBLE_EQ(back.demandMet, 0);
    // The texts agree although the last-solved text went in with double quotes: they were already
    // written as single ones, which a second writing leaves unchanged.
    EXPECT_EQ(back.toText(), k.toText());
}

TEST_F(Kpis, OlderLinesOfTwentyWordsReadWithoutFacilityCosts) {
    ScenarioKpis k = Example();
    k.finalize(5, 5);
    k.valid = true;
    std::vector<std::string> words = Words(k.toText());
    // Erase before cutting: this moves the valid flag from index 20 to 19, so that shortening to
    // 20 words removes just the two facility costs behind it.
    words.erase(words.begin() + 17);  // the stored margin percent
    words.resize(20);                 // no facility costs
    const ScenarioKpis back = Read(words);
    EXPECT_TRUE(back.valid);
    EXPECT_DOUBLE_EQ(back.fixedCosts, 0);
    EXPECT_DOUBLE_EQ(back.startupShutdownCosts, 0);
    // The total is taken as stored, 500 + 5 + 5 = 510, even though both facility costs read as 0.
    // The percentage has no word here and is worked out again: 490 / 1000 = 49 %.
    EXPECT_DOUBLE_EQ(back.totalCost[0], 510);
    EXPECT_DOUBLE_EQ(back.margin, 490);
    EXPECT_DOUBLE_EQ(back.marginPercent, 49);
    // Text that is no number reads as 0; "TRUE" is true.
    words[0] = "abc";
    words[19] = "TRUE";
    const ScenarioKpis odd = Read(words);
    EXPECT_DOUBLE_EQ(odd.totalCost[0], 0);
    EXPECT_TRUE(odd.valid);
}

// One record and its expected row. The value goes into both cost elements, and the name becomes
// the suffix of the generated test.
struct RowCase {
    const char* name;
    const char* category;
    double value;
    const char* organization;
    const char* item;
    const char* source;
    const char* customer;
    // Source OrganizationID .. ZoneName; empty expected: no row.
    std::vector<std::string> fields;
};

// Deriving from Kpis as well brings in the precision of 4 that the expected "12.5000" depends on.
class KpiRows : public Kpis, public ::testing::WithParamInterface<RowCase> {};

// Strips the outer quotes from each field. A quoted empty field survives SkipEmptyParts because
// its two quotes are still there. Commas inside a text would split it, so this suits only rows
// without them.
std::vector<std::string> Fields(const QString& row) {
    std::vector<std::string> fields;
    for (const QString& f : row.split(",", Qt::SkipEmptyParts)) fields.push_back(f.mid(1, f.size() - 2).toStdString());
    return fields;
}

TEST_P(KpiRows, RowOfARecord) {
    const RowCase& c = GetParam();
    ScenarioKpis r;
    r.addCategoryCosts(c.category, {c.value, c.value});
    r.organizationKey = c.organization;
    r.itemKey = c.item;
    r.sourceOrganizationKey = c.source;
    r.customerKey = c.customer;
    const QString row = r.csvRow();
    if (c.fields.empty()) {
        EXPECT_TRUE(row.isEmpty()) << row.toStdString();
        return;
    }
    const std::vector<std::string> fields = Fields(row);
    ASSERT_EQ(fields.size(), 15u) << row.toStdString();
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 9), c.fields);
    EXPECT_EQ(fields[9], "");  // no period in this model
    const bool demand = std::string(c.category) == "Demand";
    EXPECT_EQ(fields[10], demand ? "0.0000" : "12.5000");
    EXPECT_EQ(fields[12], demand ? "-7.0000" : "0.0000");
}

// Expected in each column for which the record's keys give no usable value, such as an absent
// source or an item part that is not an integer.
const std::string M = "-23453";
// Keys appear with their second part first, so "A:B" gives B, A; the customer key keeps its order.
// A customer key without a colon, "North", fills the zone column instead.
INSTANTIATE_TEST_SUITE_P(
    Records, KpiRows,
    ::testing::Values(
        RowCase{"Transportation", "Transportation", 12.5, "A:B", "D:7", "", "", {}},
        RowCase{"Supply", "Supply", 12.5, "A:B", "D:7", "", "", {}},
        RowCase{"NoCost", "Manufacturing", 0, "A:B", "D:7", "", "", {}},
        RowCase{"Manufacturing", "Manufacturing", 12.5, "A:B", "D:7", "", "", {M, M, "B", "A", "7", "D", M, M, M}},
        RowCase{"ItemNotInteger", "Manufacturing", 12.5, "A:B", "D:X7", "", "", {M, M, "B", "A", M, "D", M, M, M}},
        RowCase{"OrganizationWithoutColon", "Manufacturing", 12.5, "AB", "D:7", "", "",
                {M, M, M, M, "7", "D", M, M, M}},
        RowCase{"Customer", "Demand", -7, "A:B", "D:7", "S:T", "C1:S2", {"T", "S", "B", "A", "7", "D", "C1", "S2", M}},
        RowCase{"Zone", "Demand", -7, "A:B", "D:7", "", "North", {M, M, "B", "A", "7", "D", M, M, "North"}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A customer key's texts holding a double quote or a comma keep their field: the quote is doubled.
TEST_F(Kpis, RowTextsDoubleTheirQuotes) {
    // Searches the raw row because Fields would split "S,2" at its comma.
    ScenarioKpis r;
    r.addCategoryCosts("Demand", {-7, -7});
    r.organizationKey = "A:B";
    r.itemKey = "D:7";
    r.customerKey = "C \"1\":S,2";
    EXPECT_NE(r.csvRow().indexOf(QStringLiteral(",\"C \"\"1\"\"\",\"S,2\",")), -1) << r.csvRow().toStdString();
    r.customerKey = "North \"x\"";
    EXPECT_NE(r.csvRow().indexOf(QStringLiteral(",\"North \"\"x\"\"\",")), -1) << r.csvRow().toStdString();
}

// Fields count from 0, and a missing field, a negative index and an empty field all give the same
// empty text, so callers cannot tell them apart.
TEST(KpiKeys, FieldsAndParts) {
    EXPECT_EQ(scen::KeyPart0("A:B"), "A");
    EXPECT_EQ(scen::KeyPart1("A:B"), "B");
    EXPECT_EQ(scen::KeyPart1("AB"), "");
    EXPECT_EQ(scen::KeyPart1("A:"), "");  // the separator is the last character
    EXPECT_EQ(scen::KeyPart0(":B"), "");
    EXPECT_EQ(scen::KeyField2("a^b^c^d"), "c");
    EXPECT_EQ(scen::KeyField5("a^b"), "");
    EXPECT_EQ(scen::GetKeyField("a:b", -1, ":"), "");
    EXPECT_EQ(scen::KeyField2("a^b^c"), "c");
    EXPECT_EQ(scen::KeyField2("a^b^"), "");  // the separator ends the text
    EXPECT_EQ(scen::KeyField2("a^b"), "");
    EXPECT_EQ(scen::GetKeyField("^a", 0, "^"), "");
    EXPECT_EQ(scen::IntegrationIdField(nullptr, 0), "");
    // Only "^" separates here, so the colon stays inside the field and the result can still be
    // split into key parts.
    EXPECT_EQ(scen::IntegrationIdField("x^o1:o2", 1), "o1:o2");
    // A machine's item key keeps its first two parts.
    EXPECT_EQ(scen::FirstTwoKeyParts("d:i:e"), "d:i");
    EXPECT_EQ(scen::FirstTwoKeyParts("d:i:e:f"), "d:i");
    EXPECT_EQ(scen::FirstTwoKeyParts("d:i"), "d:i");
    EXPECT_EQ(scen::FirstTwoKeyParts("di"), "di");
}

// Entries sort by item, then mode, then period, with no mode first: that is why period 2 without a
// mode precedes Rail's period 0. Equal keys add up, 5 + 6 = 11.
TEST(TravelDistances, SumsPerEntryInKeyOrder) {
    scen::TravelDistanceStore store;
    store.add("I:2", 1, "Truck", 5);
    store.add("I:1", 2, nullptr, 1);
    store.add("I:1", 2, "", 2);  // the same entry as no mode
    store.add("I:1", 0, "Rail", 4);
    store.add("I:2", 1, "Truck", 6);
    store.add("I:1", 1, "Rail", 3);
    std::vector<std::string> rows;
    store.forEach([&](const QString& item, const QString& mode, uint32_t period, double value) {
        rows.push_back(item.toStdString() + "|" + mode.toStdString() + "|" + std::to_string(period) + "|" +
                       std::to_string(static_cast<int>(value)));
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"I:1||2|3", "I:1|Rail|0|4", "I:1|Rail|1|3", "I:2|Truck|1|11"}));
    store.clear();
    EXPECT_TRUE(store.isEmpty());
}

}  // namespace
