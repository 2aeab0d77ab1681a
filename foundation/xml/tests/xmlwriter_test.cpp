// XmlWriter output: declaration, escaping of text and attributes, number forms, gzip and stderr.
#include "foundation/xml/xmlwriter.h"
#include "foundation/xml/xmldomparser.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <zlib.h>

namespace {

// The process id in the name keeps test runs going on at the same time out of each other's files.
// Each test deletes what it created, since nothing here cleans up the shared temporary folder.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("kef_xmlwriter_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::string ReadRaw(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, so comparisons are byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Gunzip(const std::string& path)
{
    gzFile in = gzopen(path.c_str(), "rb");
    std::string text;
    char buffer[256];
    int n;
    // gzread gives 0 at the end and a negative count on an error. Both end the loop, so a damaged
    // stream yields just the text decoded before the damage.
    while ((n = gzread(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    gzclose(in);
    return text;
}

TEST(XmlWriterTest, WritesDeclarationElementsAndEscapes)
{
    const std::string path = TempPath("plain.xml");
    {
        XmlWriter writer(path, 1);
        XmlAttributeList attrs;
        // The value carries the same markup characters as the element text below plus double
        // quotes. Quotes must become &quot; here, where they would end the attribute, but stay as
        // they are in the "quote" element.
        XmlAddAttribute(attrs, "version", "a<b&c>d \"q\"");
        writer.StartElement("publication", &attrs);
        writer.WriteElement(std::string("a<b&c>d"), "text");
        writer.WriteElement("it's \"quoted\"", "quote");
        writer.WriteElement(std::string(), "empty");
        writer.WriteElement(-5, "int");
        // The largest 32-bit value shows that unsigned numbers do not pass through a signed form,
        // which would print -1.
        writer.WriteElement(4294967295u, "unsigned");
        writer.WriteElement(0.5, "half");
        writer.WriteElement("M\xc3\xbcller", "utf8");
        writer.EndElement("publication");
        EXPECT_FALSE(std::filesystem::exists(path));  // complete only at Close
        writer.Close();
    }
    EXPECT_EQ(ReadRaw(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<publication version=\"a&lt;b&amp;c&gt;d &quot;q&quot;\">\n"
              "<text>a&lt;b&amp;c&gt;d</text>\n"
              "<quote>it's \"quoted\"</quote>\n"
              "<empty></empty>\n"
              "<int>-5</int>\n"
              "<unsigned>4294967295</unsigned>\n"
              "<half>0.5</half>\n"
              "<utf8>M\xc3\xbcller</utf8>\n"
              "</publication>\n");
    std::filesystem::remove(path);
}

TEST(XmlWriterTest, DoubleForms)
{
    struct Case { double value; const char* text; };
    // Six significant digits are kept: 123456 fits and stays plain, while 1234567 needs a seventh
    // and becomes 1.23457e+06. On the small side 0.0001 is the last plain power of ten and 0.00001
    // turns into 1e-05. Negative zero loses its sign, but -1e-300 keeps it, so the sign is dropped
    // for zero itself and not for tiny values.
    const Case cases[] = {{0.5, "0.5"}, {1234567.0, "1.23457e+06"}, {100.0, "100"}, {0.0001, "0.0001"},
                          {0.00001, "1e-05"}, {-2.25, "-2.25"}, {123456.0, "123456"},
                          {-0.0, "0"}, {0.0, "0"}, {-1e-300, "-1e-300"}};
    for (const Case& c : cases)
        EXPECT_EQ(XmlWriter::FormatDouble(c.value), c.text) << c.value;
}

TEST(XmlWriterTest, GzipByModeOrName)
{
    // Mode 2 compresses although the name has no .gz ending; mode 0 leaves the choice to the name.
    for (const auto& [name, mode] : {std::pair<std::string, std::uint32_t>{"forced.xml", 2}, {"named.xml.gz", 0}}) {
        const std::string path = TempPath(name);
        {
            XmlWriter writer(path, mode);
            writer.WriteElement(3, "n");
            writer.Close();
        }
        const std::string raw = ReadRaw(path);
        ASSERT_GE(raw.size(), 2u);
        // gzread hands through input that is not gzip unchanged, so the text comparison below
        // would also pass for a plain file. The first byte of the gzip header proves the
        // compression.
        EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1f) << name;
        EXPECT_EQ(Gunzip(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<n>3</n>\n") << name;
        std::filesystem::remove(path);
    }
}

TEST(XmlWriterTest, OtherModesWriteToStandardError)
{
    const std::string path = TempPath("never.xml");
    testing::internal::CaptureStderr();
    {
        // No Close here: text for standard error is expected to arrive all the same, unlike a
        // file, which appears only at Close.
        XmlWriter writer(path, 3);
        writer.WriteElement(std::string("x"), "e");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<e>x</e>\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(XmlWriterTest, UnopenableFileThrowsWithTheReason)
{
    const std::string folder = TempPath("folder.xml");
    std::filesystem::create_directories(folder);
    // The first path fails because its parent folder does not exist, the second because a folder
    // already has that name. The constructor itself must report both, before anything is written.
    const std::pair<std::string, std::string> cases[] = {
        {TempPath("no/such/dir.xml"), "No such file or directory"},
        {folder, "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        for (std::uint32_t mode : {1u, 2u}) {
            try {
                XmlWriter writer(path, mode);
                ADD_FAILURE() << "no exception: " << path;
            } catch (const KefException& e) {
                EXPECT_EQ(std::string(e.what()), "Could not open: " + path + ": " + reason) << mode;
            }
        }
    }
    // The failed attempts must not have removed or replaced the folder that stood at the path.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove(folder);
}

// Control characters, a NUL and bytes that are no UTF-8, in element text and in attribute values,
// become U+FFFD: the publication is a document another parser reads back, the rest of each value
// keeps its place, and tabs, line ends and UTF-8 text pass unchanged. Plain and gzip alike.
TEST(XmlWriterTest, CharactersXmlDoesNotAllowBecomeReplacementCharacters)
{
    const std::string r = "\xef\xbf\xbd";
    struct Case { std::string value; std::string read; };
    // The first literal is split because "\x01b" would be read as the single character 0x1b. The
    // NUL case gives its length, as the string would otherwise end at the NUL. The number of
    // replacements varies: an encoded surrogate gives one for each of its three bytes, while
    // U+FFFE, which is well-formed UTF-8, and a cut-off character give one for the whole sequence.
    const Case cases[] = {
        {"a\x01" "b", "a" + r + "b"},
        {std::string("x\0y", 3), "x" + r + "y"},
        {"\x08\x0b\x0c\x0e\x1f", r + r + r + r + r},
        {"tab\there", "tab\there"},
        {"lines\r\nend\n", "lines\r\nend\n"},
        {"Caf\xe9 au lait", "Caf" + r + " au lait"},
        {"\xff\xfe", r + r},
        {"\xed\xa0\x80", r + r + r},          // an encoded surrogate
        {"\xef\xbf\xbe!", r + "!"},           // U+FFFE
        {"cut \xe2\x82", "cut " + r},         // a character cut short
        {"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80", "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"&<>\x02\"", "&<>" + r + "\""},
    };
    for (const std::uint32_t mode : {1u, 2u}) {
        const std::string path = TempPath(mode == 2 ? "chars.xml.gz" : "chars.xml");
        {
            XmlWriter writer(path, mode);
            writer.StartElement("publication");
            for (const Case& c : cases) {
                XmlAttributeList attrs;
                XmlAddAttribute(attrs, "v", c.value);
                writer.WriteElement(c.value, "e", &attrs);
            }
            writer.EndElement("publication");
            writer.Close();
        }
        std::string plainPath = path;
        if (mode == 2) {
            // The DOM parser gets an unpacked copy. The unnamed stream closes at the end of its
            // statement, so the copy is complete before it is parsed.
            plainPath = TempPath("chars_unzipped.xml");
            std::ofstream(plainPath, std::ios::binary) << Gunzip(path);
        }
        XmlDomParser parser;
        ASSERT_NO_THROW(parser.Parse(plainPath)) << "mode " << mode;
        const auto elements = parser.GetChildElements(parser.GetElement("publication"));
        // Checked with ASSERT because the loop uses the same index for both the elements and the
        // cases.
        ASSERT_EQ(elements.size(), std::size(cases));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // An XML parser turns a raw tab or line end in an attribute value into a space, and a
            // raw CR LF in text into LF. These values can come back whole only if the writer puts
            // such characters out as character references.
            EXPECT_EQ(parser.GetAttribute(elements[i], "v"), cases[i].read) << i << " mode " << mode;
            EXPECT_EQ(XmlToUtf8(elements[i]->getTextContent()), cases[i].read) << i << " mode " << mode;
        }
        std::filesystem::remove(path);
        // In plain mode both names are the same file, and this second remove just finds nothing.
        std::filesystem::remove(plainPath);
    }
}

TEST(XmlWriterTest, WriteFailureThrows)
{
    // /dev/full can be opened, but writing to it fails as on a full disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    XmlWriter writer("/dev/full", 1);
    // About 100,000 characters outgrow the writer's buffer, so the error surfaces in one of the
    // WriteElement calls, without a Close.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i)
                writer.WriteElement(std::string(1000, 'x'), "e");
        },
        KefException);
}

// A short publication fits the buffer: only the close finds the full disk. Through a link the
// device is written in place, never replaced; plain and gzip alike.
TEST(XmlWriterTest, FailedCloseThrowsAndReplacesNothing)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const std::uint32_t mode : {1u, 2u}) {
        const std::string link = TempPath("full_link.xml");
        // Creating a link fails if the name is taken, so one left by an aborted run goes first.
        // The removal affects the link, not the device.
        std::filesystem::remove(link);
        std::filesystem::create_symlink("/dev/full", link);
        XmlWriter writer(link, mode);
        writer.WriteElement(1, "n");
        try {
            writer.Close();
            ADD_FAILURE() << "no exception, mode " << mode;
        } catch (const KefException& e) {
            EXPECT_EQ("Could not write: " + link + ": No space left on device", std::string(e.what()));
        }
        // Had the writer moved a finished file over the path, an ordinary file would now stand in
        // place of the link.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
        std::filesystem::remove(link);
    }
}

// Without Close (an error passing) nothing is left, and an earlier file of that name stays whole.
TEST(XmlWriterTest, WriterEndingWithoutCloseLeavesTheOldFile)
{
    const std::string path = TempPath("kept.xml");
    {
        XmlWriter writer(path, 1);
        writer.WriteElement(1, "old");
        writer.Close();
        // A closed writer refuses further elements, so the finished file cannot change afterwards.
        EXPECT_THROW(writer.WriteElement(2, "late"), KefException);
    }
    const std::string old = ReadRaw(path);
    {
        XmlWriter writer(path, 1);
        writer.WriteElement(2, "new");
    }
    EXPECT_EQ(old, ReadRaw(path));
    std::size_t files = 0;
    const std::string name = std::filesystem::path(path).filename().string();
    // Counts the entries whose names begin with the publication's name. A partial file left beside
    // it under a longer name would make the count 2.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.path().filename().string().rfind(name, 0) == 0;
    EXPECT_EQ(1u, files);
    std::filesystem::remove(path);
}

}  // namespace
