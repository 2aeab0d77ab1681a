// Text and file helpers: trimming, thousands separators, number-text checks, case-insensitive
// comparison and file queries.
#include "console/textutil.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Checks the text helpers on writable local buffers and the file helpers on a real file in the
// temporary directory. Two of the helpers are driven by tables: each row of a Values list becomes
// a test of its own and reaches the body through GetParam. The other tests call their helpers
// directly.
struct SeparatorCase {
    const char* in;
    const char* out;
};

class ThousandsSeparators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(ThousandsSeparators, Inserted)
{
    // The commas go in in place, so the text needs a writable buffer with spare room: the longest
    // row, "-1234567.891", grows from 12 to 14 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", GetParam().in);
    EXPECT_STREQ(InsertThousandsSeparators(buf), GetParam().out);
}

// "123456" shows that a full leading group gets no comma before it, "-123.4567" that a fraction is
// not grouped, and ".12345" that an empty integer part is left alone.
INSTANTIATE_TEST_SUITE_P(Table, ThousandsSeparators,
                         ::testing::Values(SeparatorCase{"-1234567.891", "-1,234,567.891"}, SeparatorCase{"123", "123"},
                                           SeparatorCase{"-123.4567", "-123.4567"}, SeparatorCase{"1234", "1,234"},
                                           SeparatorCase{"123456", "123,456"}, SeparatorCase{"1000000", "1,000,000"},
                                           SeparatorCase{"12345.6789", "12,345.6789"}, SeparatorCase{"", ""},
                                           SeparatorCase{"-", "-"}, SeparatorCase{".12345", ".12345"}));

struct NumericCase {
    const char* text;
    bool numeric;
};

class NumericText : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericText, Checked)
{
    EXPECT_EQ(IsNumericText(GetParam().text), GetParam().numeric) << GetParam().text;
}

// "-" counts only as the first character, so "1-2" and "--1" fail, while "*" may also follow a
// digit.
INSTANTIATE_TEST_SUITE_P(Table, NumericText,
                         ::testing::Values(NumericCase{"12.5", true}, NumericCase{"-3", true}, NumericCase{"1*", true},
                                           NumericCase{"", true}, NumericCase{".5", true}, NumericCase{"*", false},
                                           NumericCase{"-", false}, NumericCase{".", false}, NumericCase{"1-2", false},
                                           NumericCase{"a1", false}, NumericCase{"1 ", false}, NumericCase{"--1", false}));

TEST(TrimBlanks, CutsWhiteSpaceOnBothSides)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"   ", ""}, {"word ", "word"}, {"\t\n a b \r\v\f", "a b"}, {"", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        // A fresh buffer for each case, because trimming writes a terminator into it and returns a
        // pointer inside it.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(TrimBlanks(buf), c.out);
    }
    EXPECT_STREQ(TrimBlanks(nullptr), "");
    // Bytes of 128 and more are never white space.
    char high[] = "\xa0x\xa0";
    // 0xA0 is the no-break space in Latin-1, which a locale-dependent test could take for white
    // space.
    EXPECT_STREQ(TrimBlanks(high), "\xa0x\xa0");
}

TEST(TrimStdString, OnlyBlanksCount)
{
    EXPECT_EQ(TrimStdString("  a b  "), "a b");
    // Tabs stay here, unlike in TrimBlanks.
    EXPECT_EQ(TrimStdString("\ta\t"), "\ta\t");
    EXPECT_EQ(TrimStdString("    "), "");
}

TEST(CompareNoCase, IgnoresCase)
{
    EXPECT_EQ(CompareNoCase("Abc", "aBC"), 0);
    EXPECT_EQ(CompareNoCase("abc", "abd"), -1);
    EXPECT_EQ(CompareNoCase("abd", "ABC"), 1);
    EXPECT_EQ(CompareNoCase("ab", "abc"), -1);
    // With 3 the comparison stops before the differing letters, with 4 it reaches "x" against "y",
    // and with 10 it ends at the common terminator.
    EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 4), -1);
    EXPECT_EQ(CompareNoCaseN("ab", "ab", 10), 0);
}

TEST(IsAlphanumericText, LettersAndDigitsOnly)
{
    EXPECT_TRUE(IsAlphanumericText(""));
    EXPECT_TRUE(IsAlphanumericText("abc123XYZ"));
    EXPECT_FALSE(IsAlphanumericText("a b"));
    EXPECT_FALSE(IsAlphanumericText("a_b"));
}

TEST(Files, ExistenceSizeAndExtension)
{
    // The process id keeps test runs that go on at the same time off each other's file.
    std::string path = ::testing::TempDir() + "textutil_size_" + std::to_string(getpid()) + ".txt";
    {
        // The inner scope closes the stream, so the five bytes are written out before the size is
        // read.
        std::ofstream out(path);
        out << "12345";
    }
    EXPECT_TRUE(FileExists(path.c_str()));
    // A directory counts as existing too.
    EXPECT_TRUE(FileExists(::testing::TempDir().c_str()));
    EXPECT_EQ(GetFileSize(path), 5);
    std::remove(path.c_str());
    EXPECT_FALSE(FileExists(path.c_str()));
    EXPECT_EQ(GetFileSize(path), -1);
    EXPECT_EQ(GetFileNameExtension("model.sym.gz"), "gz");
    EXPECT_EQ(GetFileNameExtension("model"), "");
    EXPECT_EQ(GetFileNameExtension("model."), "");
    // Holds only where the account running the tests has an entry in the user database.
    EXPECT_FALSE(GetCurrentUserName().empty());
}

} // namespace
