// The solution XML as the connector's XML reader sees it: names and values holding markup
// characters come back as written in the smart output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "publish/smartxml.h"
#include "foundation/xml/xmldomparser.h"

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
