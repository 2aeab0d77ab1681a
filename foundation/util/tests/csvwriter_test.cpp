// CsvWriter line building and OpenFileForWriting.
#include "foundation/util/csvwriter.h"
#include "foundation/util/kefexception.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Compares the CSV writer's lines and files as whole texts. The Add calls append quoted fields to
// a string in call order, and WriteLine then sends that string to the stream with a line end. The
// last tests cover OpenFileForWriting, which replaces an existing file or throws.
TEST(CsvWriterTest, FieldsAreQuotedAndEachEndsWithAComma)
{
    std::ostringstream out;
    std::string line;
    CsvWriter::AddString(out, line, "abc");
    CsvWriter::AddInt(out, line, -5);
    // The largest 32-bit unsigned value; passed through a signed int it would come out as -1.
    CsvWriter::AddUnsigned(out, line, 4294967295u);
    CsvWriter::AddString(out, line, "say \"hi\", ok");  // quotes doubled
    CsvWriter::AddString(out, line, "");
    EXPECT_EQ(line, "\"abc\",\"-5\",\"4294967295\",\"say \"\"hi\"\", ok\",\"\",");
    // The Add calls take the stream but put nothing into it.
    EXPECT_TRUE(out.str().empty());
    CsvWriter::WriteLine(out, line);
    EXPECT_EQ(out.str(), line + "\n");
}

// What a CSV reader gives back for each field: delimiters, quotes, line breaks, blanks and long
// text stay inside their field, and the line's last comma reads as one empty field more.
TEST(CsvWriterTest, FieldsReadBackWhole)
{
    struct Case { std::string text; std::string written; };
    // written leaves out the comma that follows each field; it is added in the comparison. A lone
    // quote becomes four: the opening one, the quote doubled, and the closing one.
    const Case cases[] = {
        {"", "\"\""},
        {"a,b", "\"a,b\""},
        {"\"", "\"\"\"\""},
        {"\"quoted\"", "\"\"\"quoted\"\"\""},
        {"say \"\"hi\"\"", "\"say \"\"\"\"hi\"\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"  padded  ", "\"  padded  \""},
        {std::string(100000, 'x') + "\"", "\"" + std::string(100000, 'x') + "\"\"\""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::string line;
        CsvWriter::AddString(out, line, c.text);
        // The failure note is cut to 40 characters because the last case has 100001.
        EXPECT_EQ(line, c.written + ",") << c.text.substr(0, 40);
    }
}

TEST(CsvWriterTest, IntExtremes)
{
    std::ostringstream out;
    std::string line;
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // constant of a wider type.
    CsvWriter::AddInt(out, line, -2147483647 - 1);
    CsvWriter::AddInt(out, line, 0);
    EXPECT_EQ(line, "\"-2147483648\",\"0\",");
}

TEST(OpenFileForWritingTest, ReplacesAnExistingFile)
{
    ScratchDir dir;
    const std::string path = dir.File("out.csv");
    {
        std::ofstream first(path);
        // Longer than the new text, so any remainder would show if the file were not truncated.
        first << "old content that is longer\n";
    }
    std::ofstream stream;
    OpenFileForWriting(stream, path);
    stream << "new\n";
    // Closing flushes the buffer; before that the file may still be empty.
    stream.close();
    EXPECT_EQ(ScratchDir::ReadAll(path), "new\n");
}

TEST(OpenFileForWritingTest, UnwritablePathThrows)
{
    ScratchDir dir;
    // A missing parent folder makes the open fail for every user, which a permission bit would not
    // do for root.
    const std::string path = dir.File("missing/out.csv");
    std::ofstream stream;
    try {
        OpenFileForWriting(stream, path);
        FAIL() << "no exception";
    } catch (const KefException& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to open file " + path + " for writing");
    }
}

}  // namespace
