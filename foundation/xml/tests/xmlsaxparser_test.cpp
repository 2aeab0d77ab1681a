// XmlSaxParser end to end over fixture files: the worked trace of recording states (plain and gzip),
// the gzip choice, and every refused input (wrong root, missing file, cut-off or damaged input,
// external entities and DTDs, entity expansion, prefixed names, a nested root element, nesting
// beyond the depth limit).
#include "foundation/xml/xmlsaxparser.h"
#include "recordingstate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <zlib.h>

namespace {

const std::string kData = std::string(TAV_TESTDATA_DIR) + "/connector/foundation/";

class XmlSaxParserTest : public ::testing::Test {
protected:
    XmlSaxParserTest()
        : dir(std::filesystem::temp_directory_path() /
              ("kef_sax_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~XmlSaxParserTest() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    RecordingState* Root() { return new RecordingState("R", "vopr-extract", log, {{"itemList", "L"}}); }

    // Parses and returns the exception text, or "ok".
    std::string ParseError(const std::string& path, std::uint32_t mode = 0)
    {
        try {
            parser.Parse(path, Root(), mode);
            return "ok";
        } catch (const XmlParserException& e) {
            return e.what();
        }
    }

    XmlSaxParser parser;
    StateLog log;
    std::filesystem::path dir;
};

const std::vector<std::string> kWorkedTrace = {
    "R start vopr-extract", "R start itemList", "L start item", "I start name",       "I end name text=A",
    "I end item text=A",    "I deleted",        "L end itemList text=", "L deleted", "R end vopr-extract text=",
    "R deleted"};

TEST_F(XmlSaxParserTest, GzipExtractGivesTheWorkedTraceAndAnEmptyStack)
{
    parser.Parse(kData + "item_extract.xml.gz", Root(), 0);
    EXPECT_EQ(log.lines, kWorkedTrace);
    EXPECT_EQ(log.alive, 0);
}

TEST_F(XmlSaxParserTest, PlainExtractAndParserReuse)
{
    parser.Parse(kData + "item_extract.xml", Root(), 0);
    EXPECT_EQ(log.lines, kWorkedTrace);
    log.lines.clear();
    parser.Parse(kData + "item_extract.xml.gz", Root(), 2);  // forced gzip
    EXPECT_EQ(log.lines, kWorkedTrace);
    EXPECT_EQ(log.alive, 0);
}

TEST_F(XmlSaxParserTest, GzipChoiceByModeAndName)
{
    struct Case { const char* path; std::uint32_t mode; bool gzip; };
    const Case cases[] = {
        {"a.xml.gz", 0, true}, {"a.XML.GZ", 0, false}, {".gz", 0, false}, {"x.gz", 0, true},
        {"a.xml", 2, true},    {"a.xml.gz", 1, false}, {"a.xml.gz", 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlSaxParser::UsesGzip(c.path, c.mode), c.gzip) << c.path << " mode " << c.mode;
    // A gzip file named in capitals is read as plain XML, which fails.
    const std::string upper = (dir / "A.XML.GZ").string();
    std::filesystem::copy_file(kData + "item_extract.xml.gz", upper);
    EXPECT_NE(ParseError(upper), "ok");
}

TEST_F(XmlSaxParserTest, WrongRootElement)
{
    EXPECT_EQ(ParseError(kData + "wrong_root.xml"), "expected \"vopr-extract\" as the first tag, but got \"item\"");
    EXPECT_EQ(log.alive, 0);
    // The parser stays usable after a failed parse.
    log.lines.clear();
    EXPECT_EQ(ParseError(kData + "item_extract.xml"), "ok");
    EXPECT_EQ(log.lines, kWorkedTrace);
}

TEST_F(XmlSaxParserTest, MissingGzipFile)
{
    const std::string path = (dir / "missing.xml.gz").string();
    EXPECT_EQ(ParseError(path), "Could not open: " + path + " for gzip xml reading");
    EXPECT_EQ(log.alive, 0);
    EXPECT_NE(ParseError((dir / "missing.xml").string()), "ok");
}

TEST_F(XmlSaxParserTest, CutOffDocumentDeletesTheStates)
{
    const std::string path = Write("cut.xml", "<vopr-extract><itemList><item><name>A</na");
    const std::string error = ParseError(path);
    EXPECT_NE(error.find("expected end of tag 'name'"), std::string::npos) << error;
    EXPECT_EQ(log.alive, 0);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "I deleted"), log.lines.end());
}

// A damaged document is named with the line and column where it goes wrong, plain or gzip; bytes
// that are no UTF-8 are placed where they stand, not where the library's reader had got to.
TEST_F(XmlSaxParserTest, DamagedDocumentErrorsSayWhere)
{
    std::string longText(5000, 'x');
    struct Case { const char* label; std::string content; const char* message; const char* place; };
    const Case cases[] = {
        {"cut mid-element", "<vopr-extract>\n<itemList>\n<item><name>A</na", "expected end of tag 'name'", "line 3, column 16"},
        {"mismatched end tag", "<vopr-extract>\n<itemList>\n</item>\n</vopr-extract>", "expected end of tag 'itemList'",
         "line 3, column 3"},
        {"Latin-1 byte", "<vopr-extract>\n<itemList>\n<item><name>" + longText + "\n  Bolt 10\xe9mm</name></item>\n"
                         "</itemList>\n</vopr-extract>\n",
         "byte sequence", "line 4, column 10"},
        {"cut inside a character", "<vopr-extract>\n<itemList><item><name>\xc3", "", "line 2, column 23"},
    };
    for (bool gzip : {false, true}) {
        for (const Case& c : cases) {
            std::string path;
            if (gzip) {
                path = (dir / "damaged.xml.gz").string();
                gzFile out = gzopen(path.c_str(), "wb");
                ASSERT_NE(out, nullptr);
                gzwrite(out, c.content.data(), static_cast<unsigned>(c.content.size()));
                gzclose(out);
            } else {
                path = Write("damaged.xml", c.content);
            }
            const std::string error = ParseError(path);
            EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
            EXPECT_NE(error.find(std::string("(") + c.place + " of " + path + ")"), std::string::npos)
                << c.label << (gzip ? " (gzip)" : "") << ": " << error;
            EXPECT_EQ(log.alive, 0) << c.label;
        }
    }
}

TEST_F(XmlSaxParserTest, DamagedGzipStreamIsAParseError)
{
    // A valid gzip header followed by garbage: zlib reports an error (a negative count).
    std::string bytes = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03";
    bytes += std::string(64, '\xff');
    const std::string path = Write("damaged.xml.gz", bytes);
    const std::string error = ParseError(path);
    EXPECT_EQ(error.rfind("Damaged gzip xml input: " + path + ": ", 0), 0u) << error;
    EXPECT_EQ(log.alive, 0);
}

// A gzip file cut off inside its stream is damaged even when what it gave is a whole document:
// without its trailer the data were never checked.
TEST_F(XmlSaxParserTest, CutOffGzipFileIsAParseError)
{
    const std::string document = "<vopr-extract><itemList><item><name>A</name></item></itemList></vopr-extract>";
    const std::string full = (dir / "full.xml.gz").string();
    gzFile out = gzopen(full.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzwrite(out, document.data(), static_cast<unsigned>(document.size()));
    gzclose(out);
    std::ifstream in(full, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(ParseError(full), "ok");
    for (size_t cut : {size_t{8}, size_t{4}, bytes.size() / 2}) {
        const std::string path = Write("cut.xml.gz", bytes.substr(0, bytes.size() - cut));
        EXPECT_EQ(ParseError(path), "Damaged gzip xml input: " + path + ": unexpected end of file") << cut;
        EXPECT_EQ(log.alive, 0) << cut;
    }
}

TEST_F(XmlSaxParserTest, ExternalEntityIsRefusedWithoutReadingIt)
{
    const std::string error = ParseError(kData + "external_entity.xml");
    EXPECT_NE(error.find("External entity refused"), std::string::npos) << error;
    EXPECT_NE(error.find("secret.txt"), std::string::npos) << error;
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("TOP-SECRET"), std::string::npos) << line;
    EXPECT_EQ(log.alive, 0);
}

TEST_F(XmlSaxParserTest, ExternalDtdIsRefused)
{
    const std::string error = ParseError(kData + "external_dtd.xml");
    EXPECT_NE(error.find("External entity refused"), std::string::npos) << error;
    EXPECT_EQ(log.alive, 0);
}

TEST_F(XmlSaxParserTest, EntityExpansionIsLimited)
{
    const std::string error = ParseError(kData + "entity_expansion.xml");
    EXPECT_NE(error.find("entity expansions"), std::string::npos) << error;
    EXPECT_EQ(log.alive, 0);
}

TEST_F(XmlSaxParserTest, PredefinedEntitiesAndCharacterReferencesAreFine)
{
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "&amp;&#65;";
    const std::string path = Write("ok.xml", "<vopr-extract><itemList><item><name>" + many +
                                                 "</name></item></itemList></vopr-extract>");
    EXPECT_EQ(ParseError(path), "ok");
}

TEST_F(XmlSaxParserTest, SchemaHintIsNotFollowed)
{
    const std::string path =
        Write("hint.xml",
              "<vopr-extract xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"http://example.invalid/extract.xsd\"><itemList/></vopr-extract>");
    EXPECT_EQ(ParseError(path), "ok");
}

TEST_F(XmlSaxParserTest, PrefixedElementNameIsRefused)
{
    const std::string path = Write("prefixed.xml", "<vopr-extract xmlns:e=\"urn:e\"><e:itemList/></vopr-extract>");
    EXPECT_EQ(ParseError(path), "Malformed input: element names with a namespace prefix are not supported: \"e:itemList\"");
    EXPECT_EQ(log.alive, 0);
}

// A nested root element is refused at its start tag, wherever it sits, before the first state
// could take its end tag for the end of the document.
TEST_F(XmlSaxParserTest, NestedRootElementIsRefusedAtItsStartTag)
{
    const std::string message =
        "Malformed input: element \"vopr-extract\" nested inside the document's root element of the same name";
    for (const char* body : {"<vopr-extract/>", "<x><vopr-extract/></x>", "<itemList><item><vopr-extract/></item></itemList>"}) {
        log.lines.clear();
        const std::string path = Write("repeat.xml", std::string("<vopr-extract>") + body + "</vopr-extract>");
        EXPECT_EQ(ParseError(path), message) << body;
        EXPECT_EQ(log.alive, 0) << body;
        for (const std::string& line : log.lines)
            EXPECT_NE(line, "R end vopr-extract text=") << body;
    }
}

// Nesting is limited to 256 levels, the root element's included: far above any extract, and a
// hostile document of 200,000 levels ends at once instead of costing the parser quadratic time.
TEST_F(XmlSaxParserTest, NestingDeeperThanTheLimitIsRefused)
{
    const auto nested = [](int levels) {
        std::string text = "<vopr-extract>";
        for (int i = 1; i < levels; ++i)
            text += "<x>";
        for (int i = 1; i < levels; ++i)
            text += "</x>";
        return text + "</vopr-extract>";
    };
    EXPECT_EQ(ParseError(Write("deepest.xml", nested(256))), "ok");
    const std::string message = "Malformed input: elements nested deeper than 256 levels";
    for (const int levels : {257, 200000}) {
        log.lines.clear();
        EXPECT_EQ(ParseError(Write("deeper.xml", nested(levels))), message) << levels;
        EXPECT_EQ(log.alive, 0) << levels;
    }
    // Depth, not element count: many siblings at a shallow depth are fine.
    std::string wide = "<vopr-extract>";
    for (int i = 0; i < 1000; ++i)
        wide += "<x><y/></x>";
    EXPECT_EQ(ParseError(Write("wide.xml", wide + "</vopr-extract>")), "ok");
}

TEST_F(XmlSaxParserTest, StateExceptionsKeepTheirText)
{
    class Failing : public XmlImportState {
    public:
        Failing() : XmlImportState("vopr-extract") {}
        void OnEndElement() override
        {
            if (IsElement("name"))
                TextAsDouble();
        }
    };
    const std::string path = Write("bad.xml", "<vopr-extract><name>abc</name></vopr-extract>");
    try {
        parser.Parse(path, new Failing, 0);
        FAIL() << "no exception";
    } catch (const XmlParserException& e) {
        EXPECT_STREQ(e.what(), "Value not a double: abc");
    }
}

TEST_F(XmlSaxParserTest, TextAndAttributesArriveAsUtf8)
{
    class Reader : public XmlImportState {
    public:
        Reader(std::string& text, std::string& attr) : XmlImportState("vopr-extract"), text(text), attr(attr) {}
        void OnStartElement() override
        {
            if (IsElement("name"))
                attr = XmlGetRequiredAttribute(Attributes(), "lang");
        }
        void OnEndElement() override
        {
            if (IsElement("name"))
                text = Text();
        }
        std::string& text;
        std::string& attr;
    };
    const std::string path = Write("utf8.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><vopr-extract><name "
                                               "lang=\"Gr\xc3\xbc\xc3\x9f\">M\xc3\xbcller &quot;x&quot;</name></vopr-extract>");
    std::string text, attr;
    parser.Parse(path, new Reader(text, attr), 0);
    EXPECT_EQ(text, "M\xc3\xbcller 'x'");
    EXPECT_EQ(attr, "Gr\xc3\xbc\xc3\x9f");
}

// The handler fills one attribute list again for every element: each element must see exactly its
// own attributes, however many the element before it had, and a state's list stays as it was read.
TEST_F(XmlSaxParserTest, EachElementSeesOnlyItsOwnAttributes)
{
    class Lister : public XmlImportState {
    public:
        explicit Lister(std::vector<std::string>& seen) : XmlImportState("vopr-extract"), seen(seen) {}
        void OnStartElement() override
        {
            std::string line = CurrentElement() + ":";
            for (const auto& [name, value] : Attributes())
                line += " " + name + "=" + value;
            seen.push_back(line);
        }
        void OnEndElement() override
        {
            // The end tag leaves the list of the element's start tag in place.
            if (IsElement("c"))
                seen.push_back("c end: " + std::to_string(Attributes().size()));
        }
        std::vector<std::string>& seen;
    };
    const std::string path =
        Write("attributes.xml", "<vopr-extract><a x=\"1\" y=\"a long value that leaves the short form\" z=\"3\"/>"
                                "<b/><c q=\"M\xc3\xbcller\"/><d w=\"4\" v=\"5\"/></vopr-extract>");
    std::vector<std::string> seen;
    parser.Parse(path, new Lister(seen), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"vopr-extract:", "a: x=1 y=a long value that leaves the short form z=3",
                                              "b:", "c: q=M\xc3\xbcller", "c end: 1", "d: w=4 v=5"}));
}

}  // namespace
