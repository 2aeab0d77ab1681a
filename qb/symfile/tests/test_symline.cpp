// Line words and numbers: the sorted pair index, lookups and read marks, word helpers, the number
// text forms both ways (also under a comma-decimal locale) and the expression fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/expr.h"
#include "symfile/symline.h"
#include "symfile/symnumber.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"

namespace {

using Line = symtest::WordLine;

std::string Value(Line& line, const char* tag) {
    char buffer[kSymValueBufferSize];
    return GetTagValueByText(buffer, line.count(), line.data(), tag) ? buffer : "(none)";
}

TEST(SymLine, SortedLookupAcrossSizesAndMarks) {
    // 4 pairs and 9 pairs: every tag is found in both, whatever the order it was written in.
    for (int pairs : {4, 9}) {
        std::vector<std::string> w{"cmd"};
        for (int i = pairs - 1; i >= 0; --i) {
            w.push_back("<t" + std::to_string(i) + ">");
            w.push_back("v" + std::to_string(i));
        }
        Line line(w);
        ClearReadMarks();
        SortTagPairs(line.count(), line.data());
        for (int i = 0; i < pairs; ++i)
            EXPECT_EQ(Value(line, ("<t" + std::to_string(i) + ">").c_str()), "v" + std::to_string(i));
        EXPECT_EQ(Value(line, "<zz>"), "(none)");
        for (int p = 1; p < line.count(); ++p) EXPECT_TRUE(IsWordRead(p)) << p;
        EXPECT_FALSE(IsWordRead(0));
    }
}

TEST(SymLine, RepeatedTagsAndOrderAreStable) {
    // Seven or more pairs with one tag repeated: the copy last in the file wins, every time.
    Line line({"cmd", "<a>", "1", "<b>", "2", "<a>", "3", "<c>", "4", "<d>", "5", "<e>", "6", "<a>", "7", "<f>", "8"});
    for (int round = 0; round < 3; ++round) {
        SortTagPairs(line.count(), line.data());
        EXPECT_EQ(Value(line, "<a>"), "7");
    }
    // The comparison starts after the first character: "[a>" finds "<a>".
    EXPECT_EQ(Value(line, "[a>"), "7");
}

TEST(SymLine, TagFilterNeverRulesOutATagTheLookupFinds) {
    // For every tag of the table and lines of each shape, the filter may admit an absent tag but must
    // admit every tag GetTagValue finds: paired lines (tags at odd positions only), unpaired lines
    // (any position), a tag whose first character differs, empty words and a tag in last place.
    const std::vector<std::vector<std::string>> lines = {
        {"addnode", "<name>", "N", "<type>", "Supply", "<period>", "P1", "<max>", "5"},
        {"addarc", "<from>", "A", "<to>", "B", "<from>", "C"},
        {"addnode", "<name>", "<type>", "Demand", "<max>"},
        {"addnode", "[name>", "N", "", "x", "<cost>", ""},
        {"addnode", "Supply", "<name>", "<period>", "<cost>", "<period>", "P2"},
        {"addroot"},
    };
    for (const auto& words : lines) {
        Line line(words);
        SymLineTagFilter filter;
        SymBuildTagFilter(line.count(), line.data(), &filter);
        int admitted = 0;
        for (uint32_t tag = 0; tag < static_cast<uint32_t>(SS_TAG_COUNT); ++tag) {
            char buffer[kSymValueBufferSize];
            ClearReadMarks();
            const bool found = GetTagValue(buffer, line.count(), line.data(), tag) != nullptr;
            const bool admits = SymTagMayBePresent(filter, tag);
            if (found) {
                EXPECT_TRUE(admits) << words[0] << " " << SSTagNames[tag];
            }
            admitted += admits ? 1 : 0;
        }
        // A filter that admits everything would not save any lookups.
        EXPECT_LT(admitted, SS_TAG_COUNT / 4) << words[0];
    }
}

TEST(SymLine, IdLookupAndTagSetAgreeWithTheTextLookup) {
    // Lookups by id go through the line's tag ids; they must find what the search by text finds,
    // and the line's tag set must hold exactly the ids found: repeated tags (the last wins), tags
    // whose first character differs, empty words, values that look like tags, unpaired lines.
    const std::vector<std::vector<std::string>> lines = {
        {"addnode", "<name>", "N", "<type>", "Supply", "<period>", "P1", "<max>", "5"},
        {"addarc", "<from>", "A", "<to>", "B", "<from>", "C", "<cost>", "<to>"},
        {"addnode", "[name>", "N", "", "x", "<cost>", "", "Xmax>", "7"},
        {"addnode", "<name>", "<type>", "Demand", "<max>"},
        {"addnode", "<min>", "1", "<min>", "2", "[min>", "3", "<name>", "M"},
        {"addroot"},
    };
    for (const auto& words : lines) {
        Line line(words);
        ClearReadMarks();
        SortTagPairs(line.count(), line.data());
        SymLineTags tags;
        const bool paired = SymGetLineTags(line.count(), line.data(), &tags);
        EXPECT_EQ(paired, line.count() % 2 == 1) << words[0];
        for (uint32_t tag = 0; tag < static_cast<uint32_t>(SS_TAG_COUNT); ++tag) {
            char byId[kSymValueBufferSize], byText[kSymValueBufferSize];
            const char* id = GetTagValue(byId, line.count(), line.data(), tag);
            const char* text = GetTagValueByText(byText, line.count(), line.data(), SSTagNames[tag]);
            ASSERT_EQ(id != nullptr, text != nullptr) << words[1] << " " << SSTagNames[tag];
            if (id != nullptr) {
                EXPECT_STREQ(byId, byText) << SSTagNames[tag];
            }
            if (paired) {
                EXPECT_EQ(tags.Has(tag), id != nullptr) << words[1] << " " << SSTagNames[tag];
            }
        }
    }
    Line repeated({"addnode", "<min>", "1", "<min>", "2", "[min>", "3", "<name>", "M"});
    char buffer[kSymValueBufferSize];
    EXPECT_STREQ(GetTagValue(buffer, repeated.count(), repeated.data(), Tag_min), "3");
}

TEST(SymLine, TagWordSearchAndAbsenceAgreeWithTheWordByWordSearch) {
    // FindTagWordFromEnd finds the last tag word that is the tag's text on a paired line (values do not
    // count) and answers as FindWordFromEnd on an unpaired one, and SymLineLacksTag holds exactly where
    // the look-up finds nothing on a paired line: values that are a tag's text (after its tag word,
    // before it, with no such tag word), a tag word with another first character after or before the
    // exact one, repeated tags, a line indexed through the last line's tags, an unpaired line.
    const std::vector<std::vector<std::string>> lines = {
        {"addnode", "<name>", "N", "<type>", "Supply", "<period>", "P1", "<max>", "5"},
        {"addnode", "<name>", "N", "<type>", "Supply", "<period>", "<name>", "<max>", "<integrationId>"},
        {"addnode", "<cost>", "<name>", "<name>", "N"},
        {"addnode", "<name>", "A", "[name>", "B"},
        {"addnode", "[name>", "A", "<name>", "B", "<x>", "<name>"},
        {"addarc", "<from>", "A", "<to>", "B", "<from>", "C", "<cost>", "<to>"},
        {"addnode", "[name>", "N", "", "x", "<cost>", "", "Xmax>", "7"},
        {"addnode", "<min>", "1", "<min>", "2", "[min>", "3", "<name>", "M"},
        {"addnode", "<name>", "<integrationId>", "<type>", "Demand"},
        {"addnode", "<name>", "<type>", "Demand", "<max>"},
        {"addroot"},
    };
    for (const auto& words : lines) {
        Line line(words);
        ClearReadMarks();
        SortTagPairs(line.count(), line.data());
        const bool paired = line.count() % 2 == 1;
        for (uint32_t tag = 0; tag < static_cast<uint32_t>(SS_TAG_COUNT); ++tag) {
            int expected = -1;
            if (!paired || SSTagNames[tag][0] == 0) {
                expected = FindWordFromEnd(SSTagNames[tag], line.count(), line.data());
            } else {
                for (int i = line.count() - 2; i >= 1 && expected < 0; i -= 2)
                    if (words[i] == SSTagNames[tag]) expected = i;
            }
            EXPECT_EQ(FindTagWordFromEnd(tag, line.count(), line.data()), expected)
                << words[1] << " " << SSTagNames[tag];
            char buffer[kSymValueBufferSize];
            const bool found = GetTagValue(buffer, line.count(), line.data(), tag) != nullptr;
            EXPECT_EQ(SymLineLacksTag(line.count(), line.data(), tag), paired && !found)
                << words[1] << " " << SSTagNames[tag];
        }
    }
}

TEST(SymLine, EveryTagOfTheTableIsFoundByIdOnItsOwnLine) {
    // The tag ids are found through a hash of each word's length and first and last bytes: every tag
    // of the table, short or long, and whatever others share those bytes, is found by its id as the
    // search by text finds it, and a word one byte off is not.
    for (uint32_t tag = 1; tag < static_cast<uint32_t>(SS_TAG_COUNT); ++tag) {
        const std::string text = SSTagNames[tag];
        if (text.empty()) continue;
        for (const std::string& word : {text, text + "x", text.substr(0, text.size() - 1)}) {
            Line line({"rec", word, "v", "<name>", "N"});
            ClearReadMarks();
            SortTagPairs(line.count(), line.data());
            char byId[kSymValueBufferSize], byText[kSymValueBufferSize];
            const char* id = GetTagValue(byId, line.count(), line.data(), tag);
            const char* found = GetTagValueByText(byText, line.count(), line.data(), SSTagNames[tag]);
            ASSERT_EQ(id != nullptr, found != nullptr) << word << " for " << text;
            if (word == text) {
                EXPECT_NE(id, nullptr) << text;
            }
            if (id != nullptr) {
                EXPECT_STREQ(byId, byText) << word;
            }
        }
    }
}

// Tags compare from their second character; an empty word equals only an empty one.
bool SameTagText(const char* a, const char* b) {
    if (a[0] == 0 || b[0] == 0) return a[0] == b[0];
    return std::strcmp(a + 1, b + 1) == 0;
}

// What the index must answer for every tag of the table, found by a plain scan of the line: the value
// after the tag's last pair, and the set of tags the line carries.
void ExpectIndexAnswersForTheLine(Line& line, const std::string& label) {
    SymLineTags tags;
    ASSERT_TRUE(SymGetLineTags(line.count(), line.data(), &tags)) << label;
    for (uint32_t tag = 1; tag < static_cast<uint32_t>(SS_TAG_COUNT); ++tag) {
        int last = -1;
        for (int k = 1; k + 1 < line.count(); k += 2)
            if (SameTagText(line.words[k], SSTagNames[tag])) last = k;
        char buffer[kSymValueBufferSize];
        const char* found = GetTagValue(buffer, line.count(), line.data(), tag);
        ASSERT_EQ(found != nullptr, last >= 0) << label << " " << SSTagNames[tag];
        if (found != nullptr) {
            EXPECT_STREQ(buffer, line.words[static_cast<size_t>(last) + 1]) << label << " " << SSTagNames[tag];
        }
        EXPECT_EQ(tags.Has(tag), last >= 0) << label << " " << SSTagNames[tag];
        found = GetTagValueByText(buffer, line.count(), line.data(), SSTagNames[tag]);
        ASSERT_EQ(found != nullptr, last >= 0) << label << " by text " << SSTagNames[tag];
    }
}

TEST(SymLine, ALineWithTheLastLinesTagsInTheirPlacesIsIndexedAsItsOwn) {
    // Line after line, as a file is read: the index of a line that repeats the last one's tags is kept
    // and must still answer for the new line's words; a line that differs in one tag, in its length, in
    // a tag spelled differently, with an unknown tag, a repeated tag or a tag word changed in place
    // after it was indexed must be indexed afresh.
    const std::vector<std::vector<std::string>> lines = {
        {"addnode", "<type>", "Supply", "<name>", "S0", "<period>", "P1", "<max>", "5"},
        {"addnode", "<type>", "Supply", "<name>", "S0", "<period>", "P2", "<max>", "6"},
        {"addnode", "<type>", "Demand", "<name>", "D0", "<period>", "P1", "<min>", "7"},
        {"addnode", "<type>", "Demand", "<name>", "D0", "<period>", "P2", "<min>", "8", "<max>", "9"},
        {"addnode", "<type>", "Demand", "<name>", "D0", "<period>", "P2", "<min>", "8"},
        {"addnode", "[type>", "Demand", "<name>", "D1", "<period>", "P3", "<min>", "1"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<period>", "P3", "<mi>", "1"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<period>", "P3", "<mi>", "2"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<period>", "P3", "<min>", "2"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<zzz>", "P3", "<min>", "2"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<zzz>", "P3", "<min>", "2"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<name>", "D2", "<min>", "3"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<name>", "D2", "<min>", "4"},
        {"addnode", "<type>", "Demand", "", "D1", "<name>", "D2", "<min>", "4"},
        {"addnode", "<type>", "Demand", "<name>", "D1", "<name>", "D2", "<min>", "4"},
        {"addarc", "<commodity>", "Item", "<from>", "S0", "<to>", "D0", "<cost>", "1.5"},
        {"addarc", "<commodity>", "Item", "<from>", "S1", "<to>", "D0", "<cost>", "2.5"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        Line line(lines[i]);
        ClearReadMarks();
        SortTagPairs(line.count(), line.data());
        ExpectIndexAnswersForTheLine(line, "line " + std::to_string(i));
        // An unpaired line between two of the same tags: it has no index, the next line has its own.
        Line unpaired({"rec", "<name>", "x", "<min>"});
        ClearReadMarks();
        SortTagPairs(unpaired.count(), unpaired.data());
        char buffer[kSymValueBufferSize];
        EXPECT_STREQ(GetTagValueByText(buffer, unpaired.count(), unpaired.data(), "<name>"), "x");
        Line again(lines[i]);
        ClearReadMarks();
        SortTagPairs(again.count(), again.data());
        ExpectIndexAnswersForTheLine(again, "line " + std::to_string(i) + " after an unpaired line");
    }
    // A tag word changed in place, then the line indexed again: the same words, another tag.
    Line line(lines[1]);
    ClearReadMarks();
    SortTagPairs(line.count(), line.data());
    ExpectIndexAnswersForTheLine(line, "before the change");
    line.storage[7] = "<min>";
    line.words[7] = line.storage[7].data();
    SortTagPairs(line.count(), line.data());
    ExpectIndexAnswersForTheLine(line, "after the change");
    // The same line twice in one buffer, then a shorter line in the same words.
    SortTagPairs(line.count(), line.data());
    ExpectIndexAnswersForTheLine(line, "again");
    SortTagPairs(line.count() - 2, line.data());
    char buffer[kSymValueBufferSize];
    EXPECT_EQ(GetTagValue(buffer, line.count() - 2, line.data(), Tag_min), nullptr);
    EXPECT_STREQ(GetTagValue(buffer, line.count() - 2, line.data(), Tag_period), "P2");
}

// The one-call test agrees with IsWordRead at every odd position: tag words read or not, in first,
// middle or last place, values read or not, a line of the command alone, a line longer than the marks.
TEST(SymLine, EveryOddWordReadAgreesWithEachWord) {
    struct Case {
        int wordCount;
        std::vector<int> marked;
        bool expected;
    } cases[] = {
        {9, {1, 3, 5, 7}, true},
        {9, {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {9, {3, 5, 7}, false},
        {9, {1, 3, 7}, false},
        {9, {1, 3, 5}, false},
        {9, {2, 4, 6, 8}, false},
        {8, {1, 3, 5, 7}, true},
        {1, {}, true},
        {kSymMaxWords + 3, {}, false},
    };
    for (const Case& c : cases) {
        ClearReadMarks();
        for (int p : c.marked) MarkWordRead(p);
        if (c.wordCount > kSymMaxWords)
            for (int p = 1; p < kSymMaxWords; p += 2) MarkWordRead(p);
        EXPECT_EQ(EveryOddWordRead(c.wordCount), c.expected) << c.wordCount << " words, " << c.marked.size() << " marked";
        bool each = true;
        for (int p = 1; p < c.wordCount; p += 2) each = each && IsWordRead(p);
        EXPECT_EQ(each, c.expected) << c.wordCount << " words, " << c.marked.size() << " marked";
    }
}

TEST(SymLine, IdLookupAndOldTagRenames) {
    Line line({"addnode", "<phasestodelay>", "2", "<actualPercent>", "40", "<maxPercent>", "9", "<name>", "N"});
    SortTagPairs(line.count(), line.data());
    RenameOldTags(line.count(), line.data());
    char buffer[kSymValueBufferSize];
    EXPECT_STREQ(GetTagValue(buffer, line.count(), line.data(), Tag_actualParts), "40");
    EXPECT_STREQ(GetTagValue(buffer, line.count(), line.data(), Tag_maxParts), "9");
    EXPECT_STREQ(GetTagValue(buffer, line.count(), line.data(), Tag_name), "N");
    EXPECT_STREQ(line.words[1], "<periodstodelay>");
    EXPECT_EQ(GetTagValue(buffer, line.count(), line.data(), Tag_minParts), nullptr);
    EXPECT_STREQ(buffer, "");
}

TEST(SymLine, OldTagRenamesCompareFromTheSecondCharacter) {
    // Lookups and the sort ignore a tag's first character; the renames must agree with them.
    Line line({"echo", "Xphase>", "v", "[minPercent>", "3"});
    SortTagPairs(line.count(), line.data());
    RenameOldTags(line.count(), line.data());
    EXPECT_STREQ(line.words[1], "<period>");
    EXPECT_STREQ(line.words[3], "<minParts>");
    char buffer[kSymValueBufferSize];
    EXPECT_STREQ(GetTagValue(buffer, line.count(), line.data(), Tag_minParts), "3");
}

TEST(SymLine, LongValuesAreCutTo511) {
    Line line({"cmd", "<name>", std::string(600, 'x')});
    SortTagPairs(line.count(), line.data());
    EXPECT_EQ(Value(line, "<name>"), std::string(511, 'x'));
}

TEST(SymLine, WordHelpers) {
    Line line({"addnode", "<symbol>", "1", "<name>", "N", "<symbol>", "2"});
    EXPECT_EQ(FindWordFromEnd("<symbol>", line.count(), line.data()), 5);
    EXPECT_EQ(FindWordFromEnd("addnode", line.count(), line.data()), -1);
    int count = line.count();
    RemoveTagPair(&count, line.data(), Tag_symbol);
    ASSERT_EQ(count, 5);
    EXPECT_STREQ(line.words[1], "<name>");
    EXPECT_STREQ(line.words[3], "<symbol>");
    RemoveTagPair(&count, line.data(), Tag_mapx);  // absent: nothing changes
    EXPECT_EQ(count, 5);

    char text[] = " \t name \xC3\xA9 \n";
    EXPECT_STREQ(TrimSpaces(text), "name \xC3\xA9");
    EXPECT_EQ(TrimSpaces(nullptr), nullptr);
}

struct FormatCase {
    double value;
    int precision;
    const char* text;
};

TEST(SymNumber, FormatForms) {
    const FormatCase cases[] = {
        {1e75, 8, "+default_infinity"}, {2e80, 8, "+default_infinity"}, {-1e75, 8, "-default_infinity"},
        {1e20, 8, "+infinity"},         {-3e20, 8, "-infinity"},          {0.0, 8, "0"},
        {-0.0, 8, "0"},                 {2.5, 8, "2.5"},                  {3.0, 8, "3"},
        {0.1, 8, "0.1"},                {1234.5678, 8, "1234.5678"},      {-7.25, 8, "-7.25"},
        {5e-7, 8, "0.0000005"},         {1e-9, 8, "0"},                   {-1e-9, 8, "0"},
        {1.0 / 3.0, 10, "0.3333333333"}, {1.0 / 3.0, 8, "0.33333333"},    {2147483648.0, 8, "2147483648"},
        {99999999999.125, 8, "99999999999.125"},
    };
    char buffer[kSymNumberBufferSize];
    for (const auto& c : cases)
        EXPECT_STREQ(SymFormatNumberWithPrecision(buffer, c.value, c.precision), c.text) << c.value;
    EXPECT_STREQ(IntToText(buffer, -2147483647 - 1), "-2147483648");
}

// The writer takes a shortcut through the shortest text for most values; whatever the value and the
// precision, its text must be the correctly rounded fixed form with the trailing zeros removed.
TEST(SymNumber, FormatMatchesTheRoundedFixedForm) {
    auto rounded = [](double value, int precision) {
        char text[kSymNumberBufferSize];
        auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, precision);
        char* end = result.ptr;
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
        std::string s(text, end);
        return s == "-0" ? std::string("0") : s;
    };
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    char buffer[kSymNumberBufferSize];
    for (int i = 0; i < 200000; ++i) {
        const int precision = 8 + static_cast<int>(next() % 13);
        double value;
        switch (i % 4) {
        case 0:  // a few decimals, as typed
            value = static_cast<double>(static_cast<int64_t>(next() % 2000000000) - 1000000000) /
                    std::pow(10.0, static_cast<int>(next() % 12));
            break;
        case 1:  // any magnitude below the infinity words
            value = std::ldexp(static_cast<double>(next() % (1ULL << 53)), static_cast<int>(next() % 110) - 90);
            break;
        case 2:  // sums and quotients that fall between decimals
            value = static_cast<double>(next() % 100000) / 3.0 + 0.1 * static_cast<double>(next() % 7);
            break;
        default:  // near the edges of the shortcut
            value = std::nextafter(std::ldexp(1.0, 52) / std::pow(10.0, precision) * (0.25 + 0.5 * (i % 3)),
                                   (i & 8) ? 0.0 : 1e300);
            break;
        }
        if (next() % 2 == 0) value = -value;
        if (std::fabs(value) >= 1e20) continue;
        ASSERT_EQ(SymFormatNumberWithPrecision(buffer, value, precision), rounded(value, std::clamp(precision, 8, 20)))
            << std::hexfloat << value << " precision " << precision;
    }
}

struct ParseCase {
    const char* text;
    double value;
};

TEST(SymNumber, ParseForms) {
    const ParseCase cases[] = {
        {"+infinity", 1e20},  {"-infinity", -1e20}, {"Inf", 1e20},     {"iNF", 1e20},
        {"-Def", -1e75},      {"+default_infinity", 1e75}, {"DEFAULT", 1e75}, {"12.5", 12.5},
        {"-3", -3},           {"", 0},              {"1.2.3", 1.2},    {".", 0},
        {"1e5", 1e5},         {"2 * 3", 6},         {"x + 1", 8},
    };
    SetExprTokenizerFlag(1);  // "x" is the current value, as the engine sets it at start-up
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(SymParseNumber(7.0, c.text, nullptr), c.value) << c.text;
}

// Short decimals take a quicker way than from_chars: both must give the same double, bit for bit,
// over every length and point position the quick way takes and the longer texts it leaves.
TEST(SymNumber, PlainDecimalsReadAsFromCharsReadsThem) {
    uint64_t state = 20261215;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 17;
    };
    for (int n = 0; n < 300000; ++n) {
        const int digits = 1 + static_cast<int>(next() % 18);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + next() % 10);
        const int point = static_cast<int>(next() % (digits + 2));
        if (point <= digits) text.insert(static_cast<size_t>(point), ".");
        if (next() % 8 == 0) text += ".5";  // the longest decimal prefix stops at a second point
        double expected = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::fixed).ec != std::errc())
            expected = 0;
        double value = -1;
        ASSERT_TRUE(SymParsePlainNumber(text.c_str(), &value)) << text;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        ASSERT_TRUE(SymParsePlainNumber(("-" + text).c_str(), &value)) << text;
        ASSERT_EQ(value, -expected) << text;
    }
    double value = 3;
    EXPECT_FALSE(SymParsePlainNumber("2*3", &value));
    EXPECT_FALSE(SymParsePlainNumber("1e5", &value));
    EXPECT_FALSE(SymParsePlainNumber(nullptr, &value));
    // A byte other than a digit or a point anywhere, also past the second point or the 15th digit.
    for (const char* text : {"1.2.x", "1..2a", "12345678901234567x", "1.2.3 ", "x1", ".5-"})
        EXPECT_FALSE(SymParsePlainNumber(text, &value)) << text;
    EXPECT_EQ(value, 3);
}

TEST(SymNumber, ExpressionErrorsKeepTheDefaultAndWarn) {
    SymBeginLoadMessages();
    SymSetCurrentLine(4);
    EXPECT_EQ(SymParseNumber(7.0, "5/0", nullptr), 7.0);
    EXPECT_EQ(SymParseNumber(7.0, "5 +* (", nullptr), 7.0);
    SymShowLoadMessages(true);
    const std::string summary = SymLastLoadSummary();
    EXPECT_NE(summary.find("line 4 - warning: Expression evaluation error in: 5/0 is ignored.\n"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("line 4 - warning: Expression syntax error in: 5 +* ( is ignored.\n"), std::string::npos);
}

TEST(SymNumber, CommaDecimalLocaleChangesNothing) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale";
    char buffer[kSymNumberBufferSize];
    EXPECT_STREQ(SymFormatNumberWithPrecision(buffer, 1234.5, 8), "1234.5");
    EXPECT_DOUBLE_EQ(SymParseNumber(0, "12.25", nullptr), 12.25);
    EXPECT_DOUBLE_EQ(SymParseNumber(0, "1.5 * 2", nullptr), 3.0);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SymMessages, SummaryBoxOrLogAndTheQuietSymbolTag) {
    SymBeginLoadMessages();
    SymSetCurrentLine(3);
    SymLineMessage("Tag \"<symbol>\" is not recognized.", false);
    EXPECT_TRUE(SymLoadMessagesIssued());
    SymShowLoadMessages(true);
    EXPECT_STREQ(SymLastLoadSummary(), "Unknown error on SymLoad.");

    SymBeginLoadMessages();
    SymSetCurrentLine(9);
    SymReportMissingTag("<name>");
    SymCannotFind("<before>", "P9");
    SymCannotFind("Commodity", "");
    SymShowLoadMessages(true);
    EXPECT_STREQ(SymLastLoadSummary(),
                 "line 9 - warning: <name> must be specified.\n"
                 "line 9 - warning: Cannot find <before>, P9.\n"
                 "line 9 - warning: Cannot find Commodity.\n");
}

}  // namespace

namespace {

TEST(SymLine, IndexNeverAnswersForAnotherLine) {
    Line first({"cmd", "<name>", "A", "<x>", "1"});
    ClearReadMarks();
    SortTagPairs(first.count(), first.data());
    EXPECT_EQ(Value(first, "<name>"), "A");
    // A second line in the same word array, looked up without sorting (as an association handler does).
    first.storage = {"cmd", "<y>", "2", "<name>", "B"};
    for (size_t i = 0; i < first.storage.size(); ++i) first.words[i] = first.storage[i].data();
    ClearReadMarks();
    EXPECT_EQ(Value(first, "<name>"), "B");
    EXPECT_EQ(Value(first, "<y>"), "2");
}

}  // namespace
