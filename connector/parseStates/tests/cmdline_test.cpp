// The model command line builder: value texts by type, precision across lines, line reuse,
// joined lines, writing, and line breaks inside values.
#include "connector/parseStates/cmdline.h"

#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// Restores the process-wide precision however a test ends.
struct PrecisionGuard {
    std::uint32_t saved = CmdLinePrecision();
    ~PrecisionGuard() { CmdLineSetPrecision(saved); }
};

struct DoubleCase {
    double value;
    std::uint32_t precision;
    const char* text;
};

class CmdLineDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(CmdLineDoubleTest, FixedPointAtThePrecisionInForce)
{
    PrecisionGuard guard;
    CmdLineSetPrecision(GetParam().precision);
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "max", GetParam().value);
    EXPECT_EQ(CmdLineText(line), std::string("addnode <max> \"") + GetParam().text + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Values, CmdLineDoubleTest,
    ::testing::Values(DoubleCase{12.5, 2, "12.50"}, DoubleCase{3.14159, 2, "3.14"},
                      DoubleCase{1000000.0, 2, "1000000.00"}, DoubleCase{-3, 2, "-3.00"},
                      DoubleCase{60, 2, "60.00"}, DoubleCase{2.5, 0, "2"}, DoubleCase{7.25, 0, "7"},
                      DoubleCase{10000, 3, "10000.000"}, DoubleCase{0.1, 17, "0.10000000000000001"},
                      DoubleCase{1e22, 2, "10000000000000000000000.00"},
                      DoubleCase{std::numeric_limits<double>::infinity(), 2, "+infinity"},
                      DoubleCase{std::numeric_limits<double>::infinity(), 0, "+infinity"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Small values take a shortcut past std::to_chars; whatever the value and precision, the text must
// be the one std::to_chars writes (correct rounding, ties to even, the sign of a negative zero),
// also when formed on its own for several tags.
TEST(CmdLineDoubleTest, EveryValueReadsAsStdToCharsWritesIt)
{
    PrecisionGuard guard;
    std::vector<double> values = {0.0,       -0.0,      0.005,     0.015,    0.125,     0.375,   -0.125,
                                  2.675,     1.005,     -0.001,    -0.004,   -0.005,    0.0049,  99.995,
                                  1e-9,      -1e-9,     0.5,       1.5,      2.5,       -2.5,    1234567.891,
                                  1e10,      1e12,      1e15,      -1e15,    1099511627.77, 10995116277.76,
                                  4503599627370495.5, 9007199254740993.0, 1e300, 5e-324, 0.1,  0.7};
    // A fixed sequence of values of every size, from a linear congruential generator.
    std::uint64_t state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>((state >> 3) % 24) - 8;
        double value = unit * std::pow(10.0, exponent);
        if (i % 3 == 0)
            value = std::round(value * 1000) / 1000;  // few decimals, near the rounding ties
        values.push_back(i % 2 ? -value : value);
    }
    for (std::uint32_t precision = 0; precision <= kMaxCmdLinePrecision; ++precision) {
        CmdLineSetPrecision(precision);
        for (const double value : values) {
            char expected[400];
            const auto end = std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed,
                                           static_cast<int>(precision));
            CmdLine line = CmdLineBegin("a");
            CmdLineAddTaggedValue(line, "v", value);
            ASSERT_EQ(CmdLineText(line), "a <v> \"" + std::string(expected, end.ptr) + "\"")
                << "value " << value << " precision " << precision;
            // The text formed once for several tags is the same.
            char text[kCmdLineNumberRoom];
            CmdLine shared = CmdLineBegin("a");
            CmdLineAddTaggedNumberText(shared, "v", std::string_view(text, CmdLineNumberText(value, text)));
            ASSERT_EQ(CmdLineText(shared), CmdLineText(line)) << "value " << value << " precision " << precision;
        }
    }
}

TEST(CmdLineTest, TaggedAndQuotedValuesOfEveryType)
{
    CmdLine line = CmdLineBegin("addUomToCommodity");
    CmdLineAddTaggedValue(line, "uom", "Minutes");
    CmdLineAddTaggedValue(line, "uomFactor", 60.0);
    EXPECT_EQ(CmdLineText(line), "addUomToCommodity <uom> \"Minutes\" <uomFactor> \"60.00\"");

    CmdLine other = CmdLineBegin("k");
    CmdLineAddQuotedValue(other, std::string("A"));
    CmdLineAddQuotedValue(other, "");
    CmdLineAddTaggedValue(other, "i", std::int32_t{-7});
    CmdLineAddTaggedValue(other, "t", true);
    CmdLineAddTaggedValue(other, "f", false);
    CmdLineAddTaggedValue(other, "s", std::string("a \\ b"));
    EXPECT_EQ(CmdLineText(other), "k \"A\" \"\" <i> \"-7\" <t> \"True\" <f> \"False\" <s> \"a \\ b\"");
}

TEST(CmdLineTest, PrecisionHoldsForEveryLaterLineAndReturnsThePreviousOne)
{
    PrecisionGuard guard;
    CmdLineSetPrecision(2);
    EXPECT_EQ(CmdLineSetPrecision(4), 2u);
    CmdLine first = CmdLineBegin("a");
    CmdLineAddTaggedValue(first, "v", 1.5);
    CmdLine second = CmdLineBegin("b");
    CmdLineAddTaggedValue(second, "v", 2.0);
    EXPECT_EQ(CmdLineText(first), "a <v> \"1.5000\"");
    EXPECT_EQ(CmdLineText(second), "b <v> \"2.0000\"");
    EXPECT_EQ(CmdLineSetPrecision(2), 4u);
}

TEST(CmdLineTest, NumbersIgnoreTheUserLocale)
{
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!changed)
        changed = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    CmdLine line = CmdLineBegin("a");
    CmdLineAddTaggedValue(line, "v", 1234.5);
    CmdLineAddTaggedValue(line, "n", std::int32_t{123456});
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(CmdLineText(line), "a <v> \"1234.50\" <n> \"123456\"");
}

TEST(CmdLineTest, RestartLeavesOnlyTheNewKeyword)
{
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "name", "X");
    CmdLineAddTaggedValue(line, "max", 12.5);
    CmdLineRestart(line, "addarc");
    EXPECT_EQ(CmdLineText(line), "addarc");
}

TEST(CmdLineTest, CopyIsIndependentOfItsSource)
{
    CmdLine source = CmdLineBegin("a");
    CmdLine copy = CmdLineCopy(source);
    CmdLineAddQuotedValue(copy, "x");
    EXPECT_EQ(CmdLineText(source), "a");
    EXPECT_EQ(CmdLineText(copy), "a \"x\"");
}

TEST(CmdLineTest, WritingGivesEachLineAndAnAppendedLineItsOwnLineBreak)
{
    std::ostringstream out;
    CmdLine bare = CmdLineBegin("addroot");
    CmdLineWrite(bare, out);
    EXPECT_EQ(out.str(), "addroot\n");
    EXPECT_EQ(CmdLineText(bare), "addroot");  // still usable

    CmdLine a = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(a, "A");
    CmdLineAddQuotedValue(a, "B");
    CmdLine b = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(b, "name", "X");
    CmdLineAddTaggedValue(b, "max", 12.5);
    CmdLineAppendLine(a, b);
    std::ostringstream joined;
    CmdLineWrite(a, joined);
    EXPECT_EQ(joined.str(), "addnodetoset \"A\" \"B\"\naddnode <name> \"X\" <max> \"12.50\"\n");
}

TEST(CmdLineTest, ChainedLineHandedOverIsWrittenOnce)
{
    std::ostringstream out;
    CmdLineWriteAndFree(out, CmdLineAddTaggedValue(CmdLineAddQuotedValue(CmdLineBegin("usrmessage"), "hi"),
                                                   "n", std::int32_t{3}));
    EXPECT_EQ(out.str(), "usrmessage \"hi\" <n> \"3\"\n");
}

// Outside text with line breaks must not become a second command line (or a forged tag on it).
TEST(CmdLineTest, LineBreaksInsideValuesAndTagsBecomeBlanks)
{
    std::ostringstream out;
    CmdLine line = CmdLineBegin("addroot");
    CmdLineAddTaggedValue(line, "note", "a\r\naddnode <type> \"Block\"");
    CmdLineAddQuotedValue(line, std::string("x\ny"));
    CmdLineAddTaggedValue(line, "t\ng", "v");
    CmdLineWrite(line, out);
    EXPECT_EQ(out.str(), "addroot <note> \"a  addnode <type> \"Block\"\" \"x y\" <t g> \"v\"\n");
}

// Breaks are looked for a word at a time, the last word overlapping: a break at any place of a short
// or a word-sized text, alone or beside another, and bytes that differ from a break by one bit.
TEST(CmdLineTest, LineBreaksAtEveryPlaceOfShortTextsBecomeBlanks)
{
    for (std::size_t length = 0; length <= 24; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const char mark : {'\n', '\r'}) {
                std::string value(length, 'a');
                for (std::size_t i = 0; i < length; ++i)
                    value[i] = "\x0c\x0b\x0e\x8an\x8d"[i % 6];  // near misses
                std::string expected = value;
                if (at < length) {
                    value[at] = mark;
                    expected[at] = ' ';
                    if (at + 3 < length) {
                        value[at + 3] = '\n';
                        expected[at + 3] = ' ';
                    }
                }
                CmdLine line = CmdLineBegin("k");
                CmdLineAddTaggedValue(line, value, value);
                ASSERT_EQ(CmdLineText(line), "k <" + expected + "> \"" + expected + "\"")
                    << "length " << length << " at " << at;
            }
        }
    }
}

// Long tags and values are put together another way than short ones: the same texts, breaks and all.
TEST(CmdLineTest, LongTagsAndValuesKeepTheirTextAndLoseTheirBreaks)
{
    for (const std::size_t length : {7u, 8u, 9u, 255u, 256u, 300u, 1017u, 1018u, 1024u, 3000u}) {
        std::string value(length, 'v');
        std::string tag(length, 't');
        value[length / 2] = '\n';
        value[length - 1] = '\r';
        tag[0] = '\r';
        std::string cleanValue = value;
        std::string cleanTag = tag;
        cleanValue[length / 2] = ' ';
        cleanValue[length - 1] = ' ';
        cleanTag[0] = ' ';
        CmdLine line = CmdLineBegin("k");
        CmdLineAddTaggedValue(line, tag, value);
        CmdLineAddQuotedValue(line, value);
        CmdLineAddTaggedValue(line, tag, 2.5);
        CmdLineAddTaggedValue(line, tag, std::int32_t{-4});
        EXPECT_EQ(CmdLineText(line), "k <" + cleanTag + "> \"" + cleanValue + "\" \"" + cleanValue + "\" <" + cleanTag +
                                         "> \"2.50\" <" + cleanTag + "> \"-4\"")
            << length;
    }
}

// tav_ui refuses node and commodity names of more than 255 bytes and abandons the rest of the
// load: such a name fails the line instead; other tags, other keywords and names up to the limit
// pass.
TEST(CmdLineTest, NodeAndCommodityNamesBeyondTheReadableLengthThrow)
{
    struct Case {
        const char* keyword;
        const char* tag;
        std::size_t length;
        const char* error;  // nullptr: written
    };
    const Case cases[] = {
        {"addnode", "name", 255, nullptr},
        {"addnode", "name", 256, "Node name longer than 255 characters: "},
        {"addcommodity", "name", 255, nullptr},
        {"addcommodity", "name", 300, "Commodity name longer than 255 characters: "},
        {"addnode", "integrationId", 300, nullptr},
        {"addnodetoset", "name", 300, nullptr},
        {"addnodes", "name", 300, nullptr},
        {"addperiod", "name", 300, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name(c.length, 'n');
        CmdLine line = CmdLineBegin(c.keyword);
        CmdLineAddTaggedValue(line, "type", "Delay");
        if (c.error == nullptr) {
            EXPECT_NO_THROW(CmdLineAddTaggedValue(line, c.tag, name)) << c.keyword << c.length;
            continue;
        }
        try {
            CmdLineAddTaggedValue(line, c.tag, name.c_str());
            ADD_FAILURE() << c.keyword << c.length << " written";
        } catch (const KefException& e) {
            EXPECT_EQ(std::string(c.error) + "\"" + name + "\"", e.what()) << c.keyword;
        }
    }
}

}  // namespace

