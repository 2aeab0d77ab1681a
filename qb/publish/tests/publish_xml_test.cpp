// The solution XML as the connector's XML reader sees it: names and values holding markup
// characters come back as written in the smart output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "publish/smartxml.h"
#include "foundation/xml/xmldomparser.h"
#include "foundation/xml/xmlimportstate.h"
#include "foundation/xml/xmlsaxparser.h"

#include <map>

namespace fs = std::filesystem;

TEST(SolutionXmlReadBack, NamesWithMarkupCharactersReadBack)
{
    const fs::path dir = fs::temp_directory_path() / ("tavpublishxml_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "in.smart", std::ios::binary)
        << "# Start of output for smart graph: /q/a&b<c>.smt\n"
           "# addroot <supplyPlanName> \"S<1>\" <demandPlanName> \"D&1\" <planId> \"P\\\"Q\" <description> \"x < y & z\"\n"
           "FieldNames:Name<1>\tQty & \"Value\"\t\n"
           "a<b\t1&2\t### c\n"
           "\"\"\t3\t### c\n";
    SmartXmlWriter writer;
    ASSERT_TRUE(writer.convert(QString::fromStdString((dir / "in.smart").string()),
                               QString::fromStdString((dir / "out.xml").string())));
    XmlDomParser parser;
    ASSERT_NO_THROW(parser.Parse((dir / "out.xml").string()));
    const auto names = parser.GetChildElements(parser.GetElement("fieldNames"));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("Name<1>", parser.GetAttribute(names[0], "name"));
    EXPECT_EQ("Qty & \"Value\"", parser.GetAttribute(names[1], "name"));
    EXPECT_EQ(2u, parser.GetChildElements(parser.GetElement("smartData")).size());
    EXPECT_EQ("12.2", parser.GetAttribute(parser.GetElement("tav-smart"), "version"));
    fs::remove_all(dir);
}

// A name in another encoding (a Latin-1 "é") or holding a control character still gives a
// document an XML parser reads: those bytes become U+FFFD, the rest of the value stays, and UTF-8
// text passes unchanged.
TEST(SolutionXmlReadBack, BytesThatAreNoXmlTextBecomeReplacementCharacters)
{
    const fs::path dir = fs::temp_directory_path() / ("tavpublishxml_c" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "in.smart", std::ios::binary)
        << "# Start of output for smart graph: /q/r\x01.smt\n"
           "# addroot <supplyPlanName> \"S\x02\" <demandPlanName> \"D\" <planId> \"P\xff\" <description> \"d\x1f\"\n"
           "FieldNames:N\x07\tQ\t\n"
           "Caf\xe9\tA\x01" "B\t### c\n"
           "Caf\xc3\xa9 \xe2\x82\xac\t\xf0\x9f\x98\x80\t### c\n";
    SmartXmlWriter writer;
    ASSERT_TRUE(writer.convert(QString::fromStdString((dir / "in.smart").string()),
                               QString::fromStdString((dir / "out.xml").string())));
    XmlDomParser parser;
    ASSERT_NO_THROW(parser.Parse((dir / "out.xml").string()));
    const std::string r = "\xef\xbf\xbd";
    const auto names = parser.GetChildElements(parser.GetElement("fieldNames"));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("N" + r, parser.GetAttribute(names[0], "name"));
    const auto tuples = parser.GetChildElements(parser.GetElement("smartData"));
    ASSERT_EQ(2u, tuples.size());
    std::ifstream in(dir / "out.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& want : {"<f1>Caf" + r + "</f1>", "<f2>A" + r + "B</f2>", "<planId>P" + r + "</planId>",
                                    std::string("<f1>Caf\xc3\xa9 \xe2\x82\xac</f1>"),
                                    std::string("<f2>\xf0\x9f\x98\x80</f2>")})
        EXPECT_NE(std::string::npos, text.find(want)) << want << " in\n" << text;
    fs::remove_all(dir);
}

namespace {

// Keeps the text of every element that ends, as the connector's publish states read it.
class TextRecorder : public XmlImportState {
public:
    explicit TextRecorder(std::map<std::string, std::string>& texts) : XmlImportState("tav-smart"), texts(texts) {}
    void OnEndElement() override { texts[CurrentElement()] = Text(); }

private:
    std::map<std::string, std::string>& texts;
};

std::map<std::string, std::string> ConnectorTexts(const fs::path& dir, const std::string& rootLine)
{
    std::ofstream(dir / "in.smart", std::ios::binary) << "# Start of output for smart graph: /q/a.smt\n" << rootLine
                                                      << "FieldNames:Name\t\n"
                                                         "a\t### c\n";
    SmartXmlWriter writer;
    EXPECT_TRUE(writer.convert(QString::fromStdString((dir / "in.smart").string()),
                               QString::fromStdString((dir / "out.xml").string())));
    std::map<std::string, std::string> texts;
    XmlSaxParser parser;
    parser.Parse((dir / "out.xml").string(), new TextRecorder(texts), 1);
    return texts;
}

}  // namespace

// The connector takes element text whole: the plan header must reach it without line ends around
// the values, so that a model without a plan id publishes the form without one.
TEST(SolutionXmlReadBack, PlanHeaderTextsReachTheConnectorWhole)
{
    const fs::path dir = fs::temp_directory_path() / ("tavpublishxml_h" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto texts = ConnectorTexts(dir, "# addroot <supplyPlanName> \"S 1\" <demandPlanName> \"D&1\" <planId> \"42\" "
                                     "<description> \"one\\ntwo\"\n");
    EXPECT_EQ("S 1", texts["supplyPlanName"]);
    EXPECT_EQ("D&1", texts["demandPlanName"]);
    EXPECT_EQ("42", texts["planId"]);
    EXPECT_EQ("one\ntwo", texts["description"]);
    EXPECT_EQ("a", texts["f1"]);

    texts = ConnectorTexts(dir, "# addroot <supplyPlanName> \"\" <demandPlanName> \"\" <planId> \"\" <description> \"\"\n");
    EXPECT_EQ("", texts["planId"]);
    EXPECT_EQ("", texts["supplyPlanName"]);
    EXPECT_EQ("", texts["description"]);
    fs::remove_all(dir);
}
