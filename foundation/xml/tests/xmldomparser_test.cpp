// XmlDomParser over the sample descriptor and over damaged documents.
#include "foundation/xml/xmldomparser.h"
#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

const std::string kDomData = std::string(TAV_TESTDATA_DIR) + "/connector/foundation/";

// The process id keeps parallel runs apart. Nothing removes the file here, so each caller does so
// after its parse.
std::string Write(const std::string& name, const std::string& content)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kef_dom_" + std::to_string(::getpid()) + "_" + name)).string();
    std::ofstream(path) << content;
    return path;
}

// Returns "no error" when f does not throw, so a call that wrongly succeeds fails the comparison
// with the expected message. Only KefException is caught; another type leaves the function and
// fails the test.
template <class F>
std::string DomErrorOf(F f)
{
    try {
        f();
        return "no error";
    } catch (const KefException& e) {
        return e.what();
    }
}

TEST(XmlDomParserTest, ReadsTheSampleDescriptor)
{
    XmlDomParser parser;
    parser.Parse(kDomData + "sample.cdx");
    XmlDomParser::Handle command = parser.GetElement("command");
    EXPECT_EQ(parser.GetNodeName(command), "command");
    EXPECT_EQ(parser.GetAttribute(command, "name"), "probe");
    EXPECT_EQ(parser.GetAttribute(command, "namespace"), "kef");
    EXPECT_EQ(parser.GetAttribute(command, "version"), "1.0");
    // Comparing an ordered list fixes the number, order and names of the children, with no other
    // node kinds among them; its four entries also account for the "found 4" error below.
    std::vector<std::string> names;
    for (XmlDomParser::Handle child : parser.GetChildElements(command))
        names.push_back(parser.GetNodeName(child) + ":" + parser.GetAttribute(child, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"subCommand:count", "subCommand:switch", "subCommand:collect",
                                               "subCommand:Zap"}));
    EXPECT_EQ(DomErrorOf([&] { parser.GetAttribute(command, "missing"); }),
              "Invalid XML document " + kDomData + "sample.cdx: element \"command\" has no attribute \"missing\"");
    EXPECT_EQ(DomErrorOf([&] { parser.GetElement("subCommand"); }),
              "Invalid XML document " + kDomData + "sample.cdx: expected one \"subCommand\" element, found 4");
    EXPECT_EQ(DomErrorOf([&] { parser.GetElement("nothing"); }),
              "Invalid XML document " + kDomData + "sample.cdx: expected one \"nothing\" element, found 0");

    // A second parse replaces the document.
    const std::string other = Write("other.xml", "<command name=\"b\"/>");
    parser.Parse(other);
    // Looks the element up again, since the handle in command came from the first document.
    EXPECT_EQ(parser.GetAttribute(parser.GetElement("command"), "name"), "b");
    std::filesystem::remove(other);
}

TEST(XmlDomParserTest, DamagedDocumentsAreRefused)
{
    struct Case { const char* name; const char* content; const char* expected; };
    const Case cases[] = {
        {"cut.cdx", "<command name=\"x\"><subCommand", "Unable to parse XML: "},
        {"empty.cdx", "", "Unable to parse XML: "},
        {"entity.cdx",
         "<!DOCTYPE command [<!ENTITY s SYSTEM \"secret.txt\">]><command name=\"&s;\"/>",
         "Unable to parse XML: "},
    };
    testing::internal::CaptureStderr();  // the error handler reports on standard error
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.content);
        // A fresh parser for each case, so no failed parse can affect the next.
        XmlDomParser parser;
        const std::string error = DomErrorOf([&] { parser.Parse(path); });
        // With position 0, rfind tests for a prefix only; the rest of the message depends on the
        // fault.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.back(), '.') << error;
        std::filesystem::remove(path);
    }
    // One parser takes both failing parses here: a missing file gives the same kind of error as a
    // refused document, also after an earlier failure.
    XmlDomParser parser;
    EXPECT_EQ(DomErrorOf([&] { parser.Parse(kDomData + "external_entity.xml"); }).rfind("Unable to parse XML: ", 0), 0u);
    EXPECT_EQ(DomErrorOf([&] { parser.Parse(kDomData + "no_such_file.cdx"); }).rfind("Unable to parse XML: ", 0), 0u);
    // Ends the capture begun above and drops the text; googletest allows one stderr capture at a
    // time, so the two calls must stay paired.
    testing::internal::GetCapturedStderr();
}

}  // namespace
