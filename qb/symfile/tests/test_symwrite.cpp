// Write primitives: the error exit on a failed write, multi-line texts written as continued lines and
// joined back.
#include "symfile/symwrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symrecords_int.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

std::string WriteLines(const std::string& text) {
    fs::path path = fs::temp_directory_path() / ("symwrite_" + std::to_string(::getpid()) + ".sym");
    {
        auto m = CreateSaveFileManager(path.c_str());
        std::string copy = text;
        SymWriteTextLines(m.get(), "usrmessage", copy.data());
        EXPECT_TRUE(m->commit());
    }
    return symtest::TakeFileText(path);
}

// Joins the quoted pieces of written lines back, as the "usrmessage" handler does.
std::string JoinBack(const std::string& written) {
    char* text = nullptr;
    std::istringstream in(written);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        text = AppendTextLine(text, line.substr(open + 1, line.size() - open - 2).c_str());
    }
    std::string result = text != nullptr ? text : "";
    LSFreeString(text);
    return result;
}

TEST(SymWrite, LongLinesAreContinuedAndJoinBack) {
    const std::string longLine(170, 'a');
    const std::string written = WriteLines(longLine + "\nsecond \"quoted\" line");
    EXPECT_EQ(written, "usrmessage \"" + std::string(80, 'a') + "\\c\"\n" + "usrmessage \"" + std::string(80, 'a') +
                           "\\c\"\n" + "usrmessage \"" + std::string(10, 'a') + "\"\n" +
                           "usrmessage \"second 'quoted' line\"\n");
    EXPECT_EQ(JoinBack(written), longLine + "\nsecond 'quoted' line");
    EXPECT_EQ(WriteLines(""), "");
}

// Bytes above 127 (any accented letter in UTF-8) are written as they are: the managers give back
// each byte as an unsigned char, and a text's char is negative there.
TEST(SymWrite, TextsBeyondAsciiAreWritten) {
    const std::string text = "Caf\xc3\xa9 M\xc3\xbcnchen\n\xff\x80 last";
    const std::string written = WriteLines(text);
    EXPECT_EQ(written, "usrmessage \"Caf\xc3\xa9 M\xc3\xbcnchen\"\nusrmessage \"\xff\x80 last\"\n");
    EXPECT_EQ(JoinBack(written), text);
}

// The text one writer step leaves in a file.
template <typename Write>
std::string Written(Write write) {
    fs::path path = fs::temp_directory_path() / ("symwrite_tv_" + std::to_string(::getpid()) + ".sym");
    {
        auto m = CreateSaveFileManager(path.c_str());
        write(m.get());
        EXPECT_TRUE(m->commit());
    }
    return symtest::TakeFileText(path);
}

// The field writer's direct tag/value output is the text the formatted form writes, byte for byte,
// also past the stack buffer and for a missing piece.
TEST(SymWrite, TagValuePairsMatchTheFormattedText) {
    const std::string longValue(1500, 'v');
    struct Case {
        const char* tag;
        const char* value;
    } cases[] = {{"<max>", "12.5"}, {"<name>", "S 1"}, {"<x>", ""}, {"<name>", longValue.c_str()},
                 {nullptr, "7"}, {"<cost>", nullptr}};
    for (const Case& c : cases) {
        for (bool quoted : {false, true}) {
            SCOPED_TRACE(std::string(c.tag ? c.tag : "(null)") + (quoted ? " quoted" : " plain"));
            const std::string direct = Written([&](SaveFileManager* m) { SymPutTagValue(m, c.tag, c.value, quoted); });
            const std::string formatted = Written([&](SaveFileManager* m) {
                if (quoted) SymPrintf(m, " %s \"%s\"", c.tag, c.value);
                else SymPrintf(m, " %s %s", c.tag, c.value);
            });
            EXPECT_EQ(direct, formatted);
            if (c.tag && c.value) {
                EXPECT_EQ(direct, std::string(" ") + c.tag + " " + (quoted ? "\"" : "") + c.value + (quoted ? "\"" : ""));
            }
        }
    }
    const std::string longText(3000, 't');
    EXPECT_EQ(Written([&](SaveFileManager* m) { SymPrintf(m, "[%s|%d]", longText.c_str(), 42); }),
              "[" + longText + "|42]");
}

// A quoted field is written the same through the pair buffer and directly, and names of the record
// writers are quoted the same way: trimmed of blanks, double quotes as apostrophes, nothing when
// blank; the object's text stays as it was. The long text passes the buffer's size.
TEST(SymWrite, QuotedTextsAreTheSameOnEveryPath) {
    const std::string longText = "  " + std::string(4000, 'q') + "\"" + std::string(5000, 'r') + "\t";
    const std::string longValue = std::string(4000, 'q') + "'" + std::string(5000, 'r');
    struct Case {
        const char* text;
        std::string value;
    } cases[] = {{nullptr, ""},
                 {"", ""},
                 {" \t\r\n\v\f ", ""},
                 {"S 1", "S 1"},
                 {"  a \"b\"\t", "a 'b'"},
                 {"\"", "'"},
                 {"\xc3\xa9 x\xa0", "\xc3\xa9 x\xa0"},
                 {longText.c_str(), longValue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? std::string(c.text).substr(0, 20) : std::string("(null)"));
        const std::string before = c.text != nullptr ? c.text : "";
        const std::string expected = c.value.empty() ? std::string() : " <name> \"" + c.value + "\"";
        EXPECT_EQ(Written([&](SaveFileManager* m) { SymPutQuotedTagValue(m, "<name>", c.text); }), expected);
        EXPECT_EQ(Written([&](SaveFileManager* m) {
                      SymPairBuffer buffer(m);
                      buffer.put("<a>", 3, "1", 1, false);
                      buffer.putQuoted("<name>", 6, c.text);
                      buffer.flush();
                  }),
                  " <a> 1" + expected);
        EXPECT_EQ(symrec::Quotable(c.text), c.value);
        if (c.text != nullptr) {
            EXPECT_EQ(std::string(c.text), before);
        }
    }
}

TEST(SymWrite, FailedWriteLeavesThroughTheErrorExit) {
    StandardSaveFileManager closed;  // never opened: every write fails
    EXPECT_THROW(SymPrintf(&closed, "x %d", 1), SymWriteError);
    EXPECT_THROW(SymPuts("x", &closed), SymWriteError);
    EXPECT_THROW(SymPutTagValue(&closed, "<x>", "1", true), SymWriteError);
    EXPECT_THROW(SymPutc('x', &closed), SymWriteError);
}

TEST(SymWrite, NumbersInTheCLocale) {
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr) GTEST_SKIP() << "no German locale";
    fs::path path = fs::temp_directory_path() / ("symwrite_c_" + std::to_string(::getpid()) + ".sym");
    {
        auto m = CreateSaveFileManager(path.c_str());
        SymPrintf(m.get(), "%.2f\n", 1.5);
        EXPECT_TRUE(m->commit());
    }
    std::setlocale(LC_ALL, "C");
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    fs::remove(path);
    EXPECT_EQ(line, "1.50");
}

}  // namespace

namespace {

// A free text comes back from the writer as one word the reader splits back to the same text: the
// first quote character it does not hold goes around it; only a text holding all three loses its
// double quotes to apostrophes.
TEST(SymWrite, FreeTextsTakeTheQuoteTheyDoNotHold) {
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"plain text", "\"plain text\""},
        {"", "\"\""},
        {"3/4\" pipe", "'3/4\" pipe'"},
        {"it's a \"pipe\"", "`it's a \"pipe\"`"},
        {"it's", "\"it's\""},
        {"x\"y'z`w", "\"x'y'z`w\""},
        {"a, b\tc", "\"a, b\tc\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.word, SymQuotedWord(c.text)) << c.text;
}

}  // namespace
