// run_TAV_Publish: how the word forms map onto the request, and the two script texts.
#include "tools/runpublish/runpublish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runpublish::Outcome;

// Builds a full argument list whose first seven words, indexes 0 to 6, are fixed except for the
// type at index 2; the tail starts at index 7. The parse tests vary the tail, or overwrite single
// words by index: 1 is the root, 5 the input folder and 6 the output folder.
std::vector<std::string> Words(std::vector<std::string> tail, const std::string& type = "TAV")
{
    std::vector<std::string> words = {"-xrn", "/root", type, "7", "m.sym", "/in", "/out"};
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
}

TEST(RunPublishParse, WordFormsGiveGzipScenarioAndPackage)
{
    struct Case {
        const char* label;
        std::vector<std::string> words;
        bool gzip;
        std::string scenario;
        std::string package;
    };
    // The labels count the program name too, so "8 words" is the seven fixed words with an empty
    // tail. "-gzip" is an option only directly after the output folder: in the last case it comes
    // one word later and is read as the package. With ZIRQ and "-gzip" alone the scenario becomes
    // a single space, not empty text. In "11 words" the extra "x" is accepted and shows up in
    // neither scenario nor package.
    const std::vector<Case> cases = {
        {"8 words", Words({}), false, "", ""},
        {"9 words ZIRQ", Words({"Base"}, "ZIRQ"), false, "Base", ""},
        {"9 words ZIRQ gzip", Words({"-gzip"}, "ZIRQ"), true, " ", ""},
        {"10 words", Words({"Base", "ProductionForecast"}), false, "Base", "ProductionForecast"},
        {"10 words gzip", Words({"-gzip", "Base"}), true, "Base", ""},
        {"11 words gzip", Words({"-gzip", "Base", "ConstrainedForecast"}), true, "Base", "ConstrainedForecast"},
        {"11 words", Words({"Base", "ProductionForecast", "x"}), false, "Base", "ProductionForecast"},
        {"gzip only as word 8", Words({"Base", "-gzip"}), false, "Base", "-gzip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = runpublish::ParseArguments(c.words);
        ASSERT_EQ(parsed.outcome, Outcome::Run);
        EXPECT_EQ(parsed.request.root, "/root");
        EXPECT_EQ(parsed.request.model, "m.sym");
        EXPECT_EQ(parsed.request.in, "/in");
        EXPECT_EQ(parsed.request.out, "/out");
        EXPECT_EQ(parsed.request.gzip, c.gzip);
        EXPECT_EQ(parsed.request.scenario, c.scenario);
        EXPECT_EQ(parsed.request.package, c.package);
    }
}

TEST(RunPublishParse, RefusedForms)
{
    EXPECT_EQ(runpublish::ParseArguments({}).outcome, Outcome::NotXrn);
    EXPECT_EQ(runpublish::ParseArguments({"-Xrn"}).outcome, Outcome::NotXrn);
    EXPECT_EQ(runpublish::ParseArguments({"-xrn"}).outcome, Outcome::Usage);
    EXPECT_EQ(runpublish::ParseArguments({"-xrn", "/root", "CUSTMODEL", "7", "m.sym"}).outcome, Outcome::Usage);
    // The same tail is accepted for ZIRQ in the test above; TAV needs a scenario after "-gzip".
    EXPECT_EQ(runpublish::ParseArguments(Words({"-gzip"}, "TAV")).outcome, Outcome::Usage);
    EXPECT_EQ(runpublish::ParseArguments(Words({"a", "b", "c", "d"})).outcome, Outcome::Usage);
    // An empty root, input or output folder would name places under the file system's root.
    for (const std::size_t word : {1, 5, 6}) {
        // A fresh list each round keeps exactly one word empty, so a refusal can only come from
        // that word.
        auto empty = Words({});
        empty[word].clear();
        EXPECT_EQ(runpublish::ParseArguments(empty).outcome, Outcome::Usage) << word;
    }
    // Folders that cannot be braced matter only where a Tcl line is written.
    auto braced = Words({"Base", "ProductionForecast"});
    // The output folder goes between braces in the Tcl line, where an unmatched "}" would end the
    // word early. TAV is therefore refused, while the same words with type BLV still run.
    braced[6] = "/out}";
    EXPECT_EQ(runpublish::ParseArguments(braced).outcome, Outcome::Usage);
    braced[2] = "BLV";
    EXPECT_EQ(runpublish::ParseArguments(braced).outcome, Outcome::Run);
}

TEST(RunPublishScripts, ProfileLineAndTclLine)
{
    std::string package = "ProductionForecast";
    const auto row = runpublish::LookUpType("TAV", package);
    EXPECT_EQ(runpublish::TavScript("a b.sym", row),
              "symloadfile \"a b.sym\"\npublishprofile \"Release Production Forecast\" -nosc\n");
    std::string none = "Anything";
    // The type is found in lower case as well. A package without a profile leaves the name empty,
    // hence the two spaces before -nosc.
    EXPECT_EQ(runpublish::TavScript("m.sym", runpublish::LookUpType("tav", none)),
              "symloadfile \"m.sym\"\npublishprofile  -nosc\n");
    EXPECT_EQ(runpublish::TavScript("m.sym", runpublish::LookUpType("CUSTMODEL", none)), "symloadfile \"m.sym\"\n");

    runpublish::Request request;
    request.type = "TAV";
    request.gzip = true;
    request.out = "D:\\out $x";
    request.in = "D:\\in [y]\\";
    // The output folder comes before the input folder. Braces keep the space, "$" and "[y]"
    // literal in Tcl; backslashes become slashes, since one right before the closing brace would
    // keep it from closing.
    EXPECT_EQ(runpublish::ConnectorLine(request, "ConstrainedForecast"),
              "package require Tav; tav::model publish -gzip -packages ConstrainedForecast {D:/out $x} {D:/in [y]/}\n");
    request.type = "ZIRQ";
    // The request still has gzip set, yet ZIRQ gives -csv.
    EXPECT_EQ(runpublish::ConnectorLine(request, "SourcingRecommendations"),
              "package require Tav; tav::model publish -csv -packages SourcingRecommendations {D:/out $x} {D:/in [y]/}\n");
}

// Only the first "refresh/target" turns into "publish/target"; a path without it comes back
// unchanged.
TEST(RunPublishScripts, PublishedModelPathReplacesTheFirstMarker)
{
    EXPECT_EQ(runpublish::PublishedModelPath("/p/refresh/target/refresh/target/m.sym"),
              "/p/publish/target/refresh/target/m.sym");
    EXPECT_EQ(runpublish::PublishedModelPath("/p/m.sym"), "/p/m.sym");
}

}  // namespace
