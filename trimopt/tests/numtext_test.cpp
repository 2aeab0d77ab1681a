// Number reading and formatting of the optimizer's files, and the comma splitting of input lines.
#include "trimopt/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trimopt;

TEST(NumText, LeadingNumbersReadAsAtofAndAtoi)
{
    // The same text is read both ways, so the two results may differ: "1e3" is 1000 as a double
    // but 1 as an int, which stops at the e. Integers outside the range end at its limits. The
    // lowest int is written as a subtraction because 2147483648 does not fit an int.
    struct Case {
        const char *text;
        double d;
        int i;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"12.5", 12.5, 12},    {" 12.5abc", 12.5, 12}, {"+3", 3, 3},     {"-2.5", -2.5, -2},
        {"ACME", 0, 0},        {"", 0, 0},             {"1e3", 1000, 1}, {".5", 0.5, 0},
        {"--1", 0, 0},         {"1e999", inf, 1},      {"1e-999", 0, 1}, {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(leadingDouble(c.text), c.d) << c.text;
        EXPECT_EQ(leadingInt(c.text), c.i) << c.text;
    }
}

TEST(NumText, SixtyFourBitReadingShowsValuesBeyondTheIntRange)
{
    EXPECT_EQ(leadingInt64("2147483647"), 2147483647LL);
    EXPECT_EQ(leadingInt64(" 2147483648x"), 2147483648LL);
    EXPECT_EQ(leadingInt64("-2147483649"), -2147483649LL);
    // Overflow stops at 2 to the power 62 on either side, not at the limits of the type.
    EXPECT_EQ(leadingInt64("99999999999999999999999999"), 1LL << 62);
    EXPECT_EQ(leadingInt64("-99999999999999999999999999"), -(1LL << 62));
    EXPECT_EQ(leadingInt64("x1"), 0);
}

TEST(NumText, FormatsLikePrintf)
{
    struct Case {
        double value;
        const char *fixed3, *fixed0, *general;
    };
    // Ties go to the even digit, so 12.5 gives "12" and 180.5 gives "180". The general form keeps
    // six significant digits.
    const Case cases[] = {
        {12.5, "12.500", "12", "12.5"},         {7, "7.000", "7", "7"},
        {12.3456, "12.346", "12", "12.3456"},   {123.4567, "123.457", "123", "123.457"},
        {180.5, "180.500", "180", "180.5"},     {1234567, "1234567.000", "1234567", "1.23457e+06"},
        {0.0001, "0.000", "0", "0.0001"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fixedText(c.value, 3), c.fixed3);
        EXPECT_EQ(fixedText(c.value, 0), c.fixed0);
        EXPECT_EQ(numText(c.value), c.general);
    }
}

TEST(NumText, CommaRunsAreOneSeparator)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitFields("a,b,c"), (V{"a", "b", "c"}));
    // Empty fields vanish, so a field left out in the middle of a line moves the later ones
    // forward.
    EXPECT_EQ(splitFields(",,a,,b,"), (V{"a", "b"}));
    // Spaces are kept; trimming is left to the caller.
    EXPECT_EQ(splitFields(" a , b"), (V{" a ", " b"}));
    EXPECT_EQ(splitFields(""), V{});
    EXPECT_EQ(splitFields(",,,"), V{});
}
