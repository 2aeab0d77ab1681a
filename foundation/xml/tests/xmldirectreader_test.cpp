// The direct reader against Xerces: every document gives the same events and the same error with
// the direct reader on as with Xerces alone, whether the direct reader reads it whole or stops
// part way; a table says which documents it reads whole. Also documents longer than the reader's
// window, constructs longer than it, gzip input, and damaged variants of a document rich in
// constructs.
#include "foundation/xml/importhandler.h"
#include "foundation/xml/xmldirectreader.h"
#include "foundation/xml/xmlsaxparser.h"
#include "tracestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>
#include <zlib.h>

namespace {

// Puts a declaration, a comment, both quote styles, references, a multibyte character, a character
// section, a processing instruction and both line ends into one short document. By the XML rules
// the item gives code A&B, n with its tab read as a space, and text joined from plain characters,
// a reference and the section.
const std::string kRich = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- head --><r a=\"1\">\n"
                          "<item code='A&amp;B' n=\"x\ty\">t&#65;\xc3\xa9<![CDATA[c]]></item><?p d?>\r\n<e/></r>\n";

// Each test gets its own directory, and in it every document is written under one of two fixed
// names. A Write therefore replaces the document before it, and a path is good only until the next
// Write of the same kind.
class XmlDirectReaderTest : public ::testing::Test {
protected:
    XmlDirectReaderTest()
        : dir(std::filesystem::temp_directory_path() /
              ("kef_direct_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~XmlDirectReaderTest() override { std::filesystem::remove_all(dir); }

    // Returns the path of a closed file, so a parse sees the complete document: gzclose writes out
    // the compressed tail, and the unnamed ofstream closes at the end of its statement. Binary
    // mode keeps CR LF and lone LF as given, which the line end cases depend on.
    std::string Write(const std::string& content, bool gzip = false)
    {
        const std::string path = (dir / (gzip ? "doc.xml.gz" : "doc.xml")).string();
        if (gzip) {
            gzFile out = gzopen(path.c_str(), "wb");
            gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
            gzclose(out);
        } else {
            std::ofstream(path, std::ios::binary) << content;
        }
        return path;
    }

    std::vector<std::string> Trace(const std::string& path, bool direct) { return TraceOf(parser, path, direct); }

    // Whether the direct reader reads the whole file without Xerces.
    bool ReadsWhole(const std::string& path)
    {
        // Declared before the handler, because the handler's stack deletes a state still on it and
        // TraceState writes to the log as it is deleted. The reverse order would write to a
        // destroyed vector.
        std::vector<std::string> log;
        ImportHandler handler;
        handler.SetInitialState(new TraceState(log));
        try {
            return XmlDirectReader::Read(path, XmlSaxParser::UsesGzip(path, 0), handler);
        } catch (const XmlParserException&) {
            return true;  // a state's own error: the reader itself went on
        }
    }

    // The same trace both ways; returns whether the direct reader read it whole.
    bool ExpectSameTrace(const std::string& content, const std::string& label, bool gzip = false)
    {
        // One file serves three readings: two traces to compare and a third by the direct reader
        // alone, which decides the return value whatever the comparison found.
        const std::string path = Write(content, gzip);
        const auto direct = Trace(path, true);
        const auto xerces = Trace(path, false);
        // IsUtf8 looks at the uncompressed content. For valid UTF-8 the traces must be equal line
        // by line; otherwise SameOutcome also accepts a Xerces trace that stops earlier.
        EXPECT_TRUE(SameOutcome(direct, xerces, IsUtf8(content))) << label << "\ndirect: " << ::testing::PrintToString(direct)
                                                 << "\nXerces: " << ::testing::PrintToString(xerces);
        return ReadsWhole(path);
    }

    XmlSaxParser parser;
    std::filesystem::path dir;
};

TEST_F(XmlDirectReaderTest, SameEventsAndErrorsAsXerces)
{
    struct Case {
        const char* label;
        std::string document;
        bool whole;  // read by the direct reader alone
    };
    const std::string nested(300, 'x');
    // The 300 open tags are never closed, yet the error is the depth limit: r is level 1, the
    // 255th d is level 256, and the 256th d, level 257, makes DeliverStart throw before the input
    // ends.
    std::string deep = "<r>";
    for (int i = 0; i < 300; ++i)
        deep += "<d>";
    // The flag tells who read the document, not whether it was accepted: the depth limit and
    // nested root name rows end in an error thrown by ImportHandler and still count as whole. In
    // the line ends row XML turns the value into "x y z w v" and the text into three lines ended
    // by LF. The NUL row passes the length 10, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"rich", kRich, true},
        {"plain", "<r><a x=\"1\" y='2'>t</a><b/></r>", true},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>a</r>\n", true},
        {"declaration, single quotes, standalone", "<?xml version='1.0' encoding='utf-8' standalone='yes' ?><r/>", true},
        {"declaration without encoding", "<?xml version=\"1.0\"?><r/>", true},
        {"byte order mark", "\xef\xbb\xbf<?xml version=\"1.0\"?><r>\xc3\xa9</r>", true},
        {"comments and PIs everywhere", "<!-- c --><?pi data?><r><!-- - x --><?p?>a<!---->b</r><!--e--> <?q x?>\n", true},
        {"character section", "<r>a<![CDATA[<&>]] ]>\r\nx\ry]]>b</r>", true},
        {"references", "<r a=\"&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#xe9;&#x1F600;\">&lt;&#10;&#13;&#x9;</r>", true},
        {"line ends in text and values", "<r a=\"x\r\ny\rz\tw\nv\">1\r\n2\r3\n</r>", true},
        {"quotes inside values", "<r a=\"it's\" b='say \"x\"' c='&#34;'>\"</r>", true},
        {"multibyte UTF-8", "<r n=\"\xe2\x82\xac\xf0\x9f\x98\x80\">\xc3\xa4\xe2\x80\xa8</r>", true},
        {"white space in tags", "<r  a = \"1\"\n\tb\t=\t'2' ><e\n/></r\n>", true},
        {"text with > and ]", "<r>a > b ] ]] c</r>", true},
        {"nested root name", "<r><x><r/></x></r>", true},
        {"depth limit", deep, true},
        {"names with dots and dashes", "<r><a.b-c_d x.y-z=\"1\"/></r>", true},
        {"encoding ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>", false},
        {"version 1.1", "<?xml version=\"1.1\"?><r/>", false},
        {"document type with an entity",
         "<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>", false},
        {"external entity", "<!DOCTYPE r SYSTEM \"x.dtd\"><r/>", false},
        {"namespace declaration", "<r xmlns=\"u\"><a/></r>", false},
        {"prefixed attribute", "<r><a xml:lang=\"en\" p:x=\"1\"/></r>", false},
        {"prefixed element", "<r><p:a xmlns:p=\"u\"/></r>", false},
        {"duplicate attribute", "<r><a x=\"1\" x=\"2\"/></r>", false},
        {"attributes without space", "<r><a x=\"1\"y=\"2\"/></r>", false},
        {"less-than in a value", "<r><a x=\"<\"/></r>", false},
        {"unknown entity", "<r>a&nbsp;b</r>", false},
        {"bad character reference", "<r>&#0;</r>", false},
        {"unterminated reference", "<r>a & b</r>", false},
        {"end of section in text", "<r>a]]>b</r>", false},
        {"mismatched end tag", "<r><a>text</b></r>", false},
        {"cut off", "<r><a>A</a", false},
        {"cut off in text", "<r><a>A", false},
        {"garbage after the root", "<r/>x", false},
        {"second root", "<r/><r/>", false},
        {"empty document", "", false},
        {"white space only", " \n", false},
        {"text before the root", "x<r/>", false},
        {"double hyphen in a comment", "<r><!-- a -- b --></r>", false},
        {"comment ending in three hyphens", "<r><!-- a ---></r>", false},
        {"reserved PI target", "<r><?xml-stylesheet x?></r>", false},
        {"PI target followed by a question mark", "<?x?y z?><r/>", false},
        {"control character", std::string("<r>a\x01") + "</r>", false},
        {"NUL byte", std::string("<r>a\0b</r>", 10), false},
        {"C1 control", "<r>\xc2\x85</r>", false},
        {"invalid UTF-8", "<r>\xc3\x28</r>", false},
        {"over-long UTF-8", "<r>\xc0\xaf</r>", false},
        {"surrogate in UTF-8", "<r>\xed\xa0\x80</r>", false},
        {"non-ASCII name", "<r><\xc3\xa9/></r>", false},
        {"space after <", "<r>< a/></r>", false},
        {"declaration after space", " <?xml version=\"1.0\"?><r/>", false},
        {"long name", "<r><" + nested + "/></r>", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpectSameTrace(c.document, c.label), c.whole) << c.label;
}

TEST_F(XmlDirectReaderTest, GzipInput)
{
    EXPECT_TRUE(ExpectSameTrace("<r><a x=\"1\">t</a></r>", "gzip", true));
    // The mismatch shows only after two start tags, so the switch to Xerces is tried on compressed
    // input too.
    EXPECT_FALSE(ExpectSameTrace("<r><a>t</b></r>", "gzip, mismatched", true));
    // Not gzip at all: zlib passes plain bytes through, as Xerces' gzip input does.
    const std::string path = Write("<r>plain</r>");
    const std::string named = path + ".gz";
    std::filesystem::rename(path, named);
    EXPECT_EQ(Trace(named, true), Trace(named, false));
}

// Windows are refilled inside every kind of construct, and a construct longer than the window
// grows it.
TEST_F(XmlDirectReaderTest, DocumentsAcrossWindowBoundaries)
{
    // A fixed seed gives the same document on every run, as the standard fixes the output of
    // mt19937; the modulo below keeps it so, where a library distribution could differ.
    std::mt19937 random(5);
    std::string document = "<?xml version=\"1.0\"?>\n<r>\n";
    const char* pieces[] = {
        "<item code=\"A&amp;B\" n='x\r\ny'>text &#xe9; \xe2\x82\xac</item>\r\n",
        "<!-- a comment with - and > -->", "<?pi some data?>", "<![CDATA[ <raw> ]] ]]>",
        "<empty/>", "<list>\n  <e v=\"1\"/>\n</list>\n",
    };
    // The pieces fill about 3.5 million bytes and the three long constructs add 5 million, so the
    // document is about 8.5 MB.
    while (document.size() < 3'500'000)
        document += pieces[random() % std::size(pieces)];
    // Longer than the window: a value, a comment and a text run.
    document += "<big v=\"" + std::string(1'500'000, 'v') + "\"/><!--" + std::string(2'200'000, 'c') + "-->" +
                std::string(1'300'000, 't') + "</r>\n";
    EXPECT_TRUE(ExpectSameTrace(document, "large"));
}

// Damaged variants of a document rich in constructs: each gives Xerces' events and error.
TEST_F(XmlDirectReaderTest, DamagedDocumentsGiveXercesOutcome)
{
    const std::string base = kRich;
    std::mt19937 random(11);
    // Mostly characters with a meaning in XML, plus a control character and two bytes that break
    // UTF-8 when they stand alone. The draws below use sizeof minus 1, so the closing NUL is never
    // picked.
    const char replacements[] = "<>&;/\"'=!?-[] \r\n\x01\x80\xc3:x";
    int whole = 0;
    for (int round = 0; round < 1000; ++round) {
        std::string document = base;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes; ++i) {
            // Taken anew for each change because erase and insert alter the size. At most three
            // bytes can go, so the document never becomes empty and the modulo never divides by
            // zero.
            const std::size_t at = random() % document.size();
            switch (random() % 3) {
            case 0:
                document[at] = replacements[random() % (sizeof replacements - 1)];
                break;
            case 1:
                document.erase(at, 1);
                break;
            default:
                document.insert(at, 1, replacements[random() % (sizeof replacements - 1)]);
            }
        }
        whole += ExpectSameTrace(document, "round " + std::to_string(round) + ": " + document) ? 1 : 0;
        if (HasFailure())
            break;
    }
    // Guards the comparison itself: if the direct reader gave up on nearly every variant, Xerces
    // would mostly be compared with Xerces and the loop would pass without testing much.
    EXPECT_GT(whole, 50);  // the variants that stay well-formed are read directly
}

}  // namespace
