// The translator: configuration load and its entries, the map and name lookups, the input file
// search, output path errors, the refresh steps of the root, commodity, group, period and
// configuration packages with their fresh-output rules, and the report list.
#include "connector/parseStates/translator.h"
#include "logcapture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/lanestates.h"
#include "connector/parseStates/runflags.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlimportstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <stdlib.h>
#include <zlib.h>

namespace {

using testlog::LogCapture;
using Strings = std::vector<std::string>;

// Root of the sample data; TAV_TESTDATA_DIR is a string macro that the build has to define. The
// tests read meta (configuration), packages (inputs), expected (golden outputs) and bad (damaged
// inputs) below it and write their own files to temporary directories.
const std::string kData = std::string(TAV_TESTDATA_DIR) + "/connector/translator";

// A fresh directory of its own under the temporary directory, removed afterwards.
class TranslatorDir {
public:
    TranslatorDir()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a modifiable
        // string of its own; data() on a non-const std::string gives that buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "tav_translator_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TranslatorDir() { std::filesystem::remove_all(path); }
    // A copy would name the same directory, and the first destructor to run would delete it under
    // the other object.
    TranslatorDir(const TranslatorDir&) = delete;
    TranslatorDir& operator=(const TranslatorDir&) = delete;
    // Joins the path and touches nothing on disk, which lets tests ask for names that a step
    // should or should not have created.
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string Dir() const { return path; }
    // A file that cannot be opened reads as an empty string, because the stream iterator is at its
    // end at once. Tests that have to tell an absent file from an empty one ask
    // std::filesystem::exists as well.
    static std::string ReadAll(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path;
};

Strings TranslatorLines(const std::string& text)
{
    std::istringstream in(text);
    Strings lines;
    // getline drops the line feed and gives no extra empty line after a final one, so a text of
    // two finished lines yields two entries and an empty text none. A carriage return would stay
    // in the line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Strings FileLines(const std::string& path)
{
    return TranslatorLines(TranslatorDir::ReadAll(path));
}

// Returns the unpacked text. If the file cannot be opened, the marker text comes back instead; it
// counts as one line and so fails a check that expects several.
std::string GunzipAll(const std::string& path)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return "<cannot open>";
    std::string text;
    char buffer[4096];
    // gzread gives 0 at the end and -1 on an error, and either one ends the loop. n has to stay
    // signed for that; the cast to size_t is reached with positive values only.
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    gzclose(file);
    return text;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of this statement, so the text is written out
    // before the caller goes on. An existing file is replaced, which tests use to swap one input
    // for the next.
    std::ofstream(path, std::ios::binary) << text;
}

// Compares whole lines, so a line that carries an elapsed time cannot be found with it; tests
// check those by their start with rfind(text, 0) == 0.
bool Contains(const Strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Base of the translator tests: a Tcl interpreter, a translator and a directory for
// configurations, new for each test. Run flags and connector parameters are shared by the whole
// process, so they are reset before a test and again after it; otherwise settings of one test,
// such as optimizationType, would reach the next.
class TranslatorTest : public ::testing::Test {
protected:
    TranslatorTest()
    {
        ClearRunFlags();
        ConnectorParameters::ResetInstance();
        interp = Tcl_CreateInterp();
        // tav::metaDataDir lives in this namespace; Tcl refuses to set a qualified variable whose
        // namespace does not exist.
        Tcl_Eval(interp, "namespace eval tav {}");
    }
    ~TranslatorTest() override
    {
        ClearRunFlags();
        ConnectorParameters::ResetInstance();
        Tcl_DeleteInterp(interp);
    }

    void SetMetaDataDir(const std::string& directory)
    {
        Tcl_SetVar(interp, "tav::metaDataDir", directory.c_str(), TCL_GLOBAL_ONLY);
    }

    // Loads the configuration of the directory; returns the error text or "ok".
    std::string Load(const std::string& directory)
    {
        // Initialize reads the directory from the Tcl variable, so it has to be set first. Since
        // Initialize also empties the tables of a command, tests call Load again to begin a new
        // command.
        SetMetaDataDir(directory);
        try {
            translator.Initialize(interp);
        } catch (const KefException& e) {
            // Exceptions of other types are not caught here and fail the test. Parser errors do
            // arrive: the nested root test gets its message for the configuration through this
            // return.
            return e.what();
        }
        return "ok";
    }

    // A meta-data directory holding the given configuration text.
    std::string Config(const std::string& xml)
    {
        // Each call replaces the file in the same directory, so a loop can load one configuration
        // after another.
        WriteFile(meta.File("TavConnectorConfig.xml"), xml);
        return meta.Dir();
    }

    Tcl_Interp* interp;
    tav::Translator translator;
    TranslatorDir meta;
};

// ---- configuration -------------------------------------------------------------------------------

TEST_F(TranslatorTest, SampleConfigurationCompletesTheFileNames)
{
    ASSERT_EQ("ok", Load(kData + "/meta"));
    EXPECT_EQ(kData + "/meta", translator.metaDataDir);
    EXPECT_EQ((tav::Translator::FilePair{"commodity.xml", "commodity.imp"}), translator.LookupImpMap("Commodity"));
    EXPECT_EQ((tav::Translator::FilePair{"period.xml", "period.imp"}), translator.LookupImpMap("Period"));
    EXPECT_EQ((tav::Translator::FilePair{"TavSourcingRecommendations.xml", "sourcingRecommendation.xml"}),
              translator.LookupPublishMap("Sourcing"));
}

TEST_F(TranslatorTest, EntriesAnywhereFirstOfANameWinsTextIgnored)
{
    // The suffixes are appended without looking at the value: p1 becomes p1.xml, an empty xml
    // attribute becomes .xml and in.xml becomes in.xml.xml. The out attribute of a publish entry
    // is taken as it stands. Of the two Period entries the one met first wins, although it is
    // nested deeper, and its element text plays no part.
    ASSERT_EQ("ok", Load(Config(R"(<tav-connector-config>
      <group><deeper><vopr-imp-map name="Period" xml="p1" imp="i1">period.xml</vopr-imp-map></deeper></group>
      <vopr-imp-map name="Period" xml="p2" imp="i2"/>
      <vopr-imp-map name="Empty" xml="" imp="e"/>
      <xml-publish-map name="Out" xml="in.xml" out="result.csv"/>
    </tav-connector-config>)")));
    EXPECT_EQ((tav::Translator::FilePair{"p1.xml", "i1.imp"}), translator.LookupImpMap("Period"));
    EXPECT_EQ((tav::Translator::FilePair{".xml", "e.imp"}), translator.LookupImpMap("Empty"));
    EXPECT_EQ((tav::Translator::FilePair{"in.xml.xml", "result.csv"}), translator.LookupPublishMap("Out"));
}

TEST_F(TranslatorTest, BrokenEntriesNameTheirFirstMissingAttribute)
{
    struct Case {
        const char* element;
        const char* expected;
    };
    // Attributes are checked in the order name, xml, then imp or out, and the search stops at the
    // first gap: the fourth case lacks both name and imp and is reported for name.
    const Case cases[] = {
        {R"(<xml-publish-map xml="a" out="b"/>)", "'name' attribute missing in publish element"},
        {R"(<xml-publish-map name="a" out="b"/>)", "'xml' attribute missing in publish element"},
        {R"(<xml-publish-map name="a" xml="b"/>)", "'out' attribute missing in publish element"},
        {R"(<vopr-imp-map xml="a"/>)", "'name' attribute missing in imp element"},
        {R"(<vopr-imp-map name="a" imp="b"/>)", "'xml' attribute missing in imp element"},
        {R"(<vopr-imp-map name="a" xml="b"/>)", "'imp' attribute missing in imp element"},
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<tav-connector-config><vopr-imp-map name=\"Before\" xml=\"b\" imp=\"b\"/>") +
                                c.element + "</tav-connector-config>";
        EXPECT_EQ(c.expected, Load(Config(xml))) << c.element;
        // Entries read before the failure stay.
        EXPECT_EQ(1u, translator.impMap.count("Before")) << c.element;
    }
}

TEST_F(TranslatorTest, ConfigurationLoadFailures)
{
    // Four ways to fail, each with its own text: a wrong root element, a directory that does not
    // exist, a directory without the configuration file, and a Tcl variable that is not set. The
    // first is compared by a part of its message, the others in full.
    EXPECT_NE(std::string::npos, Load(Config("<vopr-extract/>")).find("expected \"tav-connector-config\""));
    EXPECT_EQ("Cannot find meta-data directory " + meta.File("nowhere"), Load(meta.File("nowhere")));
    TranslatorDir empty;
    EXPECT_EQ("cannot load 'TavConnectorConfig.xml'", Load(empty.Dir()));

    Tcl_UnsetVar(interp, "tav::metaDataDir", TCL_GLOBAL_ONLY);
    // EXPECT_THROW checks the type alone, so the inner handler compares the text and then throws
    // on for the outer check.
    EXPECT_THROW(
        {
            try {
                translator.Initialize(interp);
            } catch (const KefException& e) {
                EXPECT_STREQ("Tcl variable tav::metaDataDir is not defined", e.what());
                throw;
            }
        },
        KefException);
}

// Without an interpreter there is no variable to read the directory from, so this call shows just
// the clearing between commands. Items, refreshed packages, publish mode and the expected period
// count go; prices, snapshot date and period size stay until something writes them anew.
TEST_F(TranslatorTest, InitializeEmptiesTheCommandTablesButKeepsTheLastingOnes)
{
    translator.commodityMap["A"] = CommodityData();
    translator.refreshedPackages["Period"] = "Period";
    translator.itemPriceMap.emplace("B", BucketData());
    translator.snapshotDate = "2009-01-01";
    translator.periodHorizon.periodSize = "Week";
    translator.periodHorizon.expectedPeriods = 3;
    translator.SetPublishMode(true);
    translator.Initialize(nullptr);
    EXPECT_TRUE(translator.commodityMap.empty());
    EXPECT_TRUE(translator.refreshedPackages.empty());
    EXPECT_FALSE(translator.PublishMode());
    EXPECT_EQ(0u, translator.periodHorizon.expectedPeriods);
    EXPECT_EQ(1u, translator.itemPriceMap.size());
    EXPECT_EQ("2009-01-01", translator.snapshotDate);
    EXPECT_EQ("Week", translator.periodHorizon.periodSize);
}

// ---- lookups ---------------------------------------------------------------------------------------

TEST_F(TranslatorTest, CommandFileNameFollowsPublishModeThenCombinedOutput)
{
    ASSERT_EQ("ok", Load(kData + "/meta"));
    struct Case {
        bool publish;
        bool combined;
        const char* expected;
    };
    // Publish mode beats combined output: with both set the name is tempmodel.imp1, with combined
    // output alone model.imp, and with neither the entry's own period.imp. The input name is the
    // same in the four cases.
    for (const Case c : {Case{false, false, "period.imp"}, Case{false, true, "model.imp"},
                         Case{true, false, "tempmodel.imp1"}, Case{true, true, "tempmodel.imp1"}}) {
        translator.SetPublishMode(c.publish);
        combinedOutput = c.combined;
        const auto files = translator.LookupImpMap("Period");
        EXPECT_EQ("period.xml", files.first);
        EXPECT_EQ(c.expected, files.second) << c.publish << c.combined;
    }
    try {
        // The lookup has to throw, with the name asked for in its text; FAIL is reached if it
        // returns. The publish map follows the same pattern with a text of its own.
        translator.LookupImpMap("Nope");
        FAIL();
    } catch (const KefException& e) {
        EXPECT_STREQ("tav vopr imp map 'Nope' not found", e.what());
    }
    try {
        translator.LookupPublishMap("Nope");
        FAIL();
    } catch (const KefException& e) {
        EXPECT_STREQ("tav xml publish map 'Nope' not found", e.what());
    }
}

TEST_F(TranslatorTest, NameLookups)
{
    CommodityData item;
    item.name = "Item A";
    translator.commodityMap["A"] = item;
    CommodityData resource;
    resource.name = "Machine M";
    translator.resourceMap["M"] = resource;
    // A now stands in both tables, so the first lookup below shows that the item name wins over
    // the resource name. M is known as a resource alone and shows the fallback.
    translator.resourceMap["A"] = resource;
    translator.branchMap["B1"] = BranchRecord{"B1", "Branch One", "1", "2", "DC"};
    tav::SupplyNode supplier;
    supplier.supplierName = "Acme";
    translator.supplierMap["S^A"] = supplier;

    // Reads through the const interface, so a lookup is a const call, and an unknown code is
    // answered with an empty name instead of an exception. The supplier key is the whole text
    // "S^A"; "S" alone finds nothing.
    const tav::NameHandler& names = translator;
    EXPECT_EQ("Item A", names.CommodityName("A"));
    EXPECT_EQ("Machine M", names.CommodityName("M"));
    EXPECT_EQ("", names.CommodityName("X"));
    EXPECT_EQ("Branch One", names.BranchName("B1"));
    EXPECT_EQ("", names.BranchName("B2"));
    EXPECT_EQ("Acme", names.SupplierName("S^A"));
    EXPECT_EQ("", names.SupplierName("S"));
}

// ---- conversion frame ---------------------------------------------------------------------------------

TEST_F(TranslatorTest, FindInputFilePrefersThePlainFileThenTheGzipOne)
{
    TranslatorDir dir;
    WriteFile(dir.File("both.xml"), "x");
    WriteFile(dir.File("both.xml.gz"), "x");
    WriteFile(dir.File("zipped.xml.gz"), "x");

    // The path is changed in place: with both.xml present it stays as it is, while zipped.xml
    // comes back as zipped.xml.gz. A caller therefore has to open the path as it stands after the
    // call.
    std::string path = dir.File("both.xml");
    EXPECT_TRUE(translator.FindInputFile(path));
    EXPECT_EQ(dir.File("both.xml"), path);
    path = dir.File("zipped.xml");
    EXPECT_TRUE(translator.FindInputFile(path));
    EXPECT_EQ(dir.File("zipped.xml.gz"), path);

    path = dir.File("missing.xml");
    LogCapture log;
    // Built before the call, because FindInputFile takes path by reference and may change it. The
    // text names both candidates and goes out twice, as the exception and as a logged error.
    const std::string message = "File " + path + " or " + path + ".gz not found.";
    try {
        translator.FindInputFile(path);
        FAIL();
    } catch (const KefException& e) {
        EXPECT_EQ(message, e.what());
    }
    EXPECT_EQ(Strings{"Error(1): " + message}, log.Lines());
}

// The file name is cut from the message just for tempmodel.imp1 in publish mode:
// /no/such/dir/tempmodel.imp1 becomes /no/such/dir/, while x.imp is shown whole even then. The
// last case names an existing directory as the output file, which the system refuses for a reason
// of its own.
TEST_F(TranslatorTest, InvalidOutputPathHidesTheTemporaryFileInPublishMode)
{
    struct Case {
        bool publish;
        const char* path;
        const char* expected;
    };
    // The system's reason follows the path.
    for (const Case c : {Case{false, "/no/such/dir/tempmodel.imp1", "Invalid output path:/no/such/dir/tempmodel.imp1: No such file or directory"},
                         Case{true, "/no/such/dir/tempmodel.imp1", "Invalid output path:/no/such/dir/: No such file or directory"},
                         Case{true, "/no/such/dir/x.imp", "Invalid output path:/no/such/dir/x.imp: No such file or directory"},
                         Case{false, "/tmp", "Invalid output path:/tmp: Is a directory"}}) {
        translator.SetPublishMode(c.publish);
        LogCapture log;
        try {
            translator.OpenOutputFile(c.path, false);
            // ADD_FAILURE and not FAIL, which would leave the test: the remaining cases still run.
            ADD_FAILURE() << c.path;
        } catch (const KefException& e) {
            EXPECT_STREQ(c.expected, e.what());
        }
        EXPECT_EQ(Strings{std::string("Error(1): ") + c.expected}, log.Lines());
    }
}

TEST_F(TranslatorTest, ElapsedTimeHasOneDecimal)
{
    // StartTime counts in milliseconds: a start 12345 earlier reads as about 12.3 sec. The pattern
    // leaves the decimal open, since some time passes between the two calls.
    const std::string text = tav::Translator::ElapsedTime(tav::Translator::StartTime() - 12345);
    EXPECT_TRUE(::testing::internal::RE::FullMatch(text, "12\\.[0-9] sec")) << text;
}

// ---- refresh steps --------------------------------------------------------------------------------------

class RefreshTest : public TranslatorTest {
protected:
    // Loads the sample configuration so that the steps find their file names. The ASSERT macros of
    // gtest return from the function, which a constructor does not allow, hence EXPECT.
    RefreshTest() { EXPECT_EQ("ok", Load(kData + "/meta")); }
    std::string In() const { return kData + "/packages"; }
    std::string Out(const std::string& name) const { return out.File(name); }
    // Empty at the start of a test, so a file found here was written by the test itself or by one
    // of its steps.
    TranslatorDir out;
};

// Items are sorted by code as text, so A10 stands before A9, and the units from the package are
// sorted too (BOX, EA, KG, M3). The three time units are a block of their own in front and do not
// take part in that sorting.
TEST_F(RefreshTest, CommodityStartsWithTimeUnitsThenUnitsAndItemsSorted)
{
    LogCapture log;
    translator.RefreshCommodity(In(), out.Dir(), false);
    EXPECT_EQ((Strings{"addUom \"Hours\"", "addUom \"Minutes\"", "addUom \"Seconds\"", "addUom \"BOX\"",
                       "addUom \"EA\"", "addUom \"KG\"", "addUom \"M3\"",
                       "addcommodity <name> \"Alpha\" <commodityId> \"A\" <description> \"\" <planningUom> \"EA\"",
                       "addcommodity <name> \"Bolt 10mm\" <commodityId> \"A10\" <description> \"Steel 'hex' bolt\" "
                       "<planningUom> \"EA\"",
                       "addcommodity <name> \"Bolt 9mm\" <commodityId> \"A9\" <description> \"Steel bolt\" "
                       "<planningUom> \"EA\"",
                       "addcommodity <name> \"Beta\" <commodityId> \"B\" <description> \"\" <planningUom> \"EA\"",
                       "addcommodity <name> \"Gamma\" <commodityId> \"C\" <description> \"\" <planningUom> \"EA\""}),
              FileLines(Out("commodity.imp")));
    const Strings lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Trace(1): Refreshing Commodity", lines.front());
    // The elapsed time differs from run to run, so the line is compared by its start; the position
    // 0 limits rfind to a match at the very beginning.
    EXPECT_EQ(0u, lines.back().rfind("Trace(1): Finished Refreshing Commodity. Elapsed time ", 0)) << lines.back();
    EXPECT_FALSE(freshOutput);
}

TEST_F(RefreshTest, AStepRunsOncePerCommandAndStartsItsFileAnewInTheNext)
{
    // This line must be gone after the step. Four lines remain: three periods and addroot.
    WriteFile(Out("period.imp"), "old line\n");
    translator.RefreshPeriod(In(), out.Dir(), false);
    const Strings first = FileLines(Out("period.imp"));
    EXPECT_EQ(4u, first.size());
    {
        LogCapture log;
        // Within the same command the step is already noted in refreshedPackages, so this call
        // returns before it logs or writes anything.
        translator.RefreshPeriod(In(), out.Dir(), false);
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(first, FileLines(Out("period.imp")));
    // The package also fills state outside its output file: the period size in the horizon, the
    // snapshot date in the translator and the extract version in the connector parameters.
    EXPECT_EQ("Week", translator.periodHorizon.periodSize);
    EXPECT_EQ("2009-01-02", translator.snapshotDate);
    EXPECT_EQ("3.5", ConnectorParameters::Instance().extractVersion);

    // Starts a new command: refreshedPackages is emptied, so the step runs again. The file then
    // equals the first result instead of holding it twice, because the first write of a command
    // starts the file anew.
    translator.Initialize(interp);
    translator.RefreshPeriod(In(), out.Dir(), false);
    EXPECT_EQ(first, FileLines(Out("period.imp")));
}

TEST_F(RefreshTest, CombinedOutputAppendsToModelImp)
{
    TranslatorDir in;
    // Gives the root step a line of its own to write. The name is passed without a directory below
    // and is found in the input directory.
    WriteFile(in.File("note.mgr"), "<configRules><page><parameter name=\"usrmessage\">From root</parameter>"
                                   "</page></configRules>");
    translator.RefreshRoot(in.Dir(), out.Dir(), "note.mgr", false);
    const Strings root = FileLines(Out("model.imp"));
    ASSERT_FALSE(root.empty());
    // Set after the root has run, so the two steps below open model.imp within the same command
    // and add to it instead of starting it anew.
    combinedOutput = true;
    translator.RefreshPeriod(In(), out.Dir(), false);
    translator.RefreshCommodityGroup(In(), out.Dir(), false);
    const Strings lines = FileLines(Out("model.imp"));
    // Root's lines, three periods, addroot, and the group without its members (no items converted).
    ASSERT_EQ(root.size() + 5, lines.size());
    // The root's lines must stand unchanged in front. The three periods follow at root.size() to
    // root.size() + 2, which puts addroot at root.size() + 3.
    EXPECT_TRUE(std::equal(root.begin(), root.end(), lines.begin()));
    EXPECT_EQ("addroot <periodSize> \"Week\" <horizonEndDate> \"2009-01-26\"", lines[root.size() + 3]);
    EXPECT_EQ("addcommoditygroup \"Bolts\" \"All bolts\"", lines.back());
    EXPECT_FALSE(std::filesystem::exists(Out("period.imp")));
}

TEST_F(RefreshTest, GroupMembersComeFromTheCommodityMapOfTheSameCommand)
{
    // The group package holds item codes; the names in the member lines come from the items
    // converted here. Without this step the members are left out, as the combined output test
    // shows. Members keep the order of the extract, A9 before A10.
    translator.RefreshCommodity(In(), out.Dir(), false);
    translator.RefreshCommodityGroup(In(), out.Dir(), false);
    EXPECT_EQ((Strings{"addcommoditygroup \"Bolts\" \"All bolts\"", "addcommoditytogroup \"Bolt 9mm\" \"Bolts\" \"A9\"",
                       "addcommoditytogroup \"Bolt 10mm\" \"Bolts\" \"A10\""}),
              FileLines(Out("commodityGroup.imp")));
}

TEST_F(RefreshTest, GzipOutputAndGzipInput)
{
    TranslatorDir in;
    {
        // The archive has to be closed before the step opens it, since gzclose writes out what is
        // still buffered. No plain period.xml exists in this directory, so the step has to find
        // the .gz name.
        const std::string text = TranslatorDir::ReadAll(In() + "/period.xml");
        gzFile file = gzopen(in.File("period.xml.gz").c_str(), "wb");
        gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
        gzclose(file);
    }
    translator.RefreshPeriod(in.Dir(), out.Dir(), true);
    // With the last argument true the step adds .gz to the output name and packs its lines: three
    // periods and addroot.
    EXPECT_EQ(4u, TranslatorLines(GunzipAll(Out("period.imp.gz"))).size());
}

TEST_F(RefreshTest, ConfigurationKeepsRootsLinesButNotAnEarlierCommands)
{
    // Two passes. Without the root step the configuration must replace model.imp, so its four
    // lines stand alone; with the root step before it in the same command it must append, giving
    // root.size() + 4. The line planted at the start of each pass must be gone in both.
    for (const bool rootFirst : {false, true}) {
        translator.Initialize(interp);
        WriteFile(Out("model.imp"), "earlier command\n");
        Strings root;
        if (rootFirst) {
            // The file lies in the meta directory and not in the input directory, so it is passed
            // to the step by its full path.
            WriteFile(meta.File("note.mgr"), "<configRules><page><parameter name=\"usrmessage\">From root"
                                             "</parameter></page></configRules>");
            translator.RefreshRoot(In(), out.Dir(), meta.File("note.mgr"), false);
            root = FileLines(Out("model.imp"));
        }
        LogCapture log;
        translator.RefreshConfiguration(In(), out.Dir(), false);
        const Strings lines = FileLines(Out("model.imp"));
        EXPECT_EQ(root.size() + 4, lines.size());
        EXPECT_EQ(rootFirst, Contains(lines, "usrmessage \"From root\""));
        EXPECT_FALSE(Contains(lines, "earlier command"));
        // With root empty this holds without comparing anything; the check counts in the second
        // pass.
        EXPECT_TRUE(std::equal(root.begin(), root.end(), lines.begin()));
        // The step writes to model.imp, yet both shared flags are off afterwards, so a following
        // step goes back to its own file.
        EXPECT_FALSE(combinedOutput);
        EXPECT_FALSE(freshOutput);
        const Strings logLines = log.Lines();
        EXPECT_EQ("Trace(1): Refreshing Configuration", logLines.front());
        EXPECT_EQ(0u, logLines.back().rfind("Trace(1): Finished Refreshing Configuration. Elapsed time ", 0));
    }
}

TEST_F(RefreshTest, EachCommandStartsItsFilesAnewWhateverRanBefore)
{
    // Left by an earlier command: every step of this one must replace them, also the storage step
    // after its commodity prerequisite and the manufacturing step, which has no fresh-output rule.
    for (const char* name : {"storage.imp", "commodity.imp", "commodityManufacturing.imp"})
        WriteFile(Out(name), "stale\n");
    Strings firstRun;
    for (int run = 0; run < 2; ++run) {
        // Each pass is a command of its own. The storage step brings the commodity step with it,
        // so two calls write the three files.
        translator.Initialize(interp);
        translator.RefreshStorage(In(), out.Dir(), false);
        translator.RefreshCommodityManufacturing(In(), out.Dir(), false);
        Strings all;
        for (const char* name : {"storage.imp", "commodity.imp", "commodityManufacturing.imp"}) {
            const Strings lines = FileLines(Out(name));
            EXPECT_FALSE(Contains(lines, "stale")) << name;
            // Joins the three files in a fixed order. A file that was appended to instead of
            // replaced would make the second result longer than the first.
            all.insert(all.end(), lines.begin(), lines.end());
        }
        if (run == 0)
            firstRun = all;
        else
            EXPECT_EQ(firstRun, all);
    }
}

TEST_F(RefreshTest, MissingInputFileFailsTheStep)
{
    TranslatorDir empty;
    LogCapture log;
    // Logging the error is not enough: the step has to throw, and the closing trace must stay
    // away, since it would report a refresh that did not take place.
    EXPECT_THROW(translator.RefreshPeriod(empty.Dir(), out.Dir(), false), KefException);
    const Strings lines = log.Lines();
    EXPECT_TRUE(Contains(lines, "Error(1): File " + empty.File("period.xml") + " or " + empty.File("period.xml") +
                                    ".gz not found."));
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find("Finished Refreshing"));
}

TEST_F(RefreshTest, RootWritesModelImpAnewAndFindsTheManagerFile)
{
    TranslatorDir in;
    WriteFile(in.File("site.mgr"),
              "<configRules><page><parameter name=\"baseCurrency\">EUR</parameter>"
              "<parameter name=\"currencyForecast\">Rates</parameter></page></configRules>");
    struct Case {
        std::string managerFile;
        std::string expectedPath;
        bool warning;
    };
    // An empty name takes Default.mgr from the meta-data directory without a warning. A bare name
    // is looked up in the input directory, a full path is taken as it is, and a name that is not
    // found falls back to the default with a warning.
    const Case cases[] = {
        {"", kData + "/meta/Default.mgr", false},
        {"site.mgr", in.File("site.mgr"), false},
        {in.File("site.mgr"), in.File("site.mgr"), false},
        {"absent.mgr", kData + "/meta/Default.mgr", true},
    };
    // The path is traced at level 2, so that level has to be switched on to see it. The log is
    // shared by the process; the level goes back to 1 at the end.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::TraceType, 2);
    for (const Case& c : cases) {
        translator.Initialize(interp);
        WriteFile(Out("model.imp"), "stale\n");
        LogCapture log;
        translator.RefreshRoot(in.Dir(), out.Dir(), c.managerFile, false);
        const Strings lines = log.Lines();
        EXPECT_TRUE(Contains(lines, "Trace(2): Mgr file: " + c.expectedPath)) << c.managerFile;
        EXPECT_EQ(c.warning, Contains(lines, "Warning(1): absent.mgr not found. Using default mgr file"));
        EXPECT_FALSE(Contains(FileLines(Out("model.imp")), "stale"));
        EXPECT_FALSE(combinedOutput);
        EXPECT_FALSE(freshOutput);
    }
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::TraceType, 1);
}

TEST_F(RefreshTest, RootGivesCombinedOutputBackAsItFoundIt)
{
    // The test above starts from false and sees false afterwards; this one starts from true.
    // Together they show that the step restores the value instead of clearing it.
    combinedOutput = true;
    translator.RefreshRoot(In(), out.Dir(), "", false);
    EXPECT_TRUE(combinedOutput);
}

// ---- forecast, calendar, manufacturing, fixed production and storage steps ------------------------------

class PackageStepTest : public RefreshTest {
protected:
    // The block registry is shared by the process, so sets filled by one test would otherwise show
    // up in the next. The destructor clears it again for tests that use other fixtures.
    PackageStepTest() { ClearBlocks(); }
    ~PackageStepTest() override { ClearBlocks(); }
    static void ClearBlocks()
    {
        // Empties the groups 0 to 4. A further group in the registry needs a higher bound here, or
        // its sets would outlast the test.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }
};

TEST_F(PackageStepTest, StorageRunsCommodityFirstAndHandsOnBlockFileAndBranches)
{
    LogCapture log;
    translator.RefreshStorage(In(), out.Dir(), false);
    // The golden file ends with the block file lines, which the refresh command appends later.
    Strings expected = FileLines(kData + "/expected/storage.imp");
    // Keeps the 84 lines that the step itself writes. The number has to follow when the sample
    // package or the golden file changes; a golden file with fewer lines would be filled up with
    // empty ones, and the comparison would fail.
    expected.resize(84);
    EXPECT_EQ(expected, FileLines(Out("storage.imp")));
    EXPECT_TRUE(Contains(FileLines(Out("commodity.imp")), "addUom \"Hours\""));
    // The step leaves its output path in the registry for the block lines, together with the
    // branches it has read.
    EXPECT_EQ(Out("storage.imp"), BlockRegistry::Instance().BlockFilePath());
    EXPECT_EQ(1u, BlockRegistry::Instance().BranchMap().count("B1"));
    EXPECT_TRUE(translator.itemPriceMap.empty());  // "cost": one parse only
    const Strings lines = log.Lines();
    EXPECT_FALSE(Contains(lines, "Trace(1): ConvertItemBranchPrice"));
    EXPECT_EQ(0u, lines.back().rfind("Trace(1): Finished Refreshing Storage. Elapsed time ", 0))
        << ::testing::PrintToString(lines);
}

TEST_F(PackageStepTest, ProfitReadsThePricesOnceEveryCommand)
{
    // Makes the storage step read the prices as well, which it leaves out in the test above.
    // Initialize keeps itemPriceMap, so a single entry after the second command shows that prices
    // do not pile up from one command to the next.
    ConnectorParameters::Instance().optimizationType = "profit";
    for (int command = 0; command < 2; ++command) {
        translator.Initialize(interp);
        translator.RefreshStorage(In(), out.Dir(), false);
        ASSERT_EQ(1u, translator.itemPriceMap.count("B1^A9")) << command;
        EXPECT_EQ(1.25, translator.itemPriceMap.find("B1^A9")->second.Price());
    }
}

TEST_F(PackageStepTest, FixedProductionFillsItsTableOnceEveryCommand)
{
    // fixedProductionMap holds a list for each key, so entries carried over from the first command
    // would show as a size of 2 in the second.
    for (int command = 0; command < 2; ++command) {
        translator.Initialize(interp);
        translator.RefreshFixedProduction(In(), out.Dir(), false);
        ASSERT_EQ(1u, translator.fixedProductionMap.at("B1^A9").size()) << command;
        EXPECT_EQ(20.0, translator.fixedProductionMap.at("B1^A9").front().Quantity());
        // The step writes no lines, but its file is opened all the same.
        EXPECT_TRUE(std::filesystem::exists(Out("fixedProduction.imp")));
        EXPECT_TRUE(FileLines(Out("fixedProduction.imp")).empty());
    }
}

TEST_F(PackageStepTest, ForecastWritesThePlanAndKeepsTheDemandNodes)
{
    ConnectorParameters::Instance().baseDemand = "Forecast";
    translator.RefreshForecast(In(), out.Dir(), false);
    const Strings lines = FileLines(Out("forecast.imp"));
    ASSERT_EQ(17u, lines.size());
    EXPECT_EQ("addroot <demandPlanName> \"Forecast\"", lines[0]);
    EXPECT_EQ("usrmessage \"Sample demand plan\"", lines[1]);
    // The nodes stay in demandNodeMap under branch, item and the word Demand after the file is
    // written, each with its buckets. The demand step merges the sales with them, as the
    // enterprise forecast test shows.
    ASSERT_EQ(1u, translator.demandNodeMap.count("B1^A9^Demand"));
    EXPECT_EQ(2u, translator.demandNodeMap.at("B1^A9^Demand").buckets.size());
}

TEST_F(PackageStepTest, CalendarFillsTheTableWithoutAnOutputFile)
{
    LogCapture log;
    translator.RefreshCalendar(In(), out.Dir(), false);
    // The calendar lives in this table alone; the lane step takes its maximum from it.
    EXPECT_EQ(2u, translator.calendarMap.at("Standard").Buckets().size());
    EXPECT_FALSE(std::filesystem::exists(Out("calendar.imp")));
    EXPECT_TRUE(Contains(log.Lines(), "Trace(1): ConvertCalendar"));

    TranslatorDir empty;
    // A new command, so the calendar no longer counts as refreshed and the step looks for its
    // input again. Having no output file does not mean that an absent input is let pass.
    translator.Initialize(interp);
    EXPECT_THROW(translator.RefreshCalendar(empty.Dir(), out.Dir(), false), KefException);
}

TEST_F(PackageStepTest, CommodityManufacturingWritesTheTimeCommodities)
{
    translator.RefreshCommodityManufacturing(In(), out.Dir(), false);
    const Strings lines = FileLines(Out("commodityManufacturing.imp"));
    ASSERT_EQ(9u, lines.size());
    // Name and id both get the suffix -Time, with Hours as the unit: M1 gives M1-Time. Index 6 is
    // the AllofSet entry, where name and id are the same text.
    EXPECT_EQ("addcommodity <name> \"Mill-Time\" <commodityId> \"M1-Time\" <description> \"\" "
              "<planningUom> \"Hours\"",
              lines[0]);
    EXPECT_EQ("addcommodity <name> \"AllofSet-Time\" <commodityId> \"AllofSet-Time\" <description> \"\" "
              "<planningUom> \"Hours\"",
              lines[6]);
    // The resource names answer the commodity name lookup.
    EXPECT_EQ("Welder-Time", translator.CommodityName("W1-Time"));
}

TEST_F(PackageStepTest, EnterpriseForecastWritesForecastStorageAndDemandIntoModelImp)
{
    ConnectorParameters::Instance().baseDemand = "Forecast";
    LogCapture log;
    translator.RefreshEnterpriseForecast(In(), out.Dir(), false);
    const Strings trace = log.Lines();
    // The step sends the lines of three conversions to model.imp and then leaves both shared flags
    // off.
    EXPECT_FALSE(combinedOutput);
    EXPECT_FALSE(freshOutput);
    const Strings lines = FileLines(Out("model.imp"));
    // Index of the first line with this start, or -1. The cast and the L suffix give both returns
    // the type long, which a lambda with a deduced return type requires.
    auto first = [&](const std::string& start) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return static_cast<long>(i);
        return -1L;
    };
    const long plan = first("addroot <demandPlanName>");
    const long storage = first("addnode <type> \"Storage\"");
    const long demand = first("addnode <type> \"Demand\"");
    // plan >= 0 is needed, as -1 would pass the comparison with storage. The other two need no
    // such check: when the chain holds, storage and demand lie above plan.
    EXPECT_TRUE(plan >= 0 && plan < storage && storage < demand) << plan << " " << storage << " " << demand;
    EXPECT_FALSE(std::filesystem::exists(Out("demand.imp")));
    // The forecast merged with the sales: 40 against 30 in the first week.
    EXPECT_NE(lines[demand].find("<min> \"40.00\""), std::string::npos) << lines[demand];
    EXPECT_EQ(trace.back().rfind("Trace(1): Finished Refreshing EnterpriseForecast. Elapsed time ", 0), 0u);
    // A second demand step in the same command writes nothing and logs nothing.
    LogCapture again;
    translator.RefreshDemand(In(), out.Dir(), false);
    EXPECT_TRUE(again.Lines().empty());
}

TEST_F(PackageStepTest, TransferConvertsEveryCallThePeriodStepOnce)
{
    LogCapture log;
    translator.RefreshTransfer(In(), out.Dir(), false);
    translator.RefreshTransferOrders(In(), out.Dir(), false);
    Strings converted;
    // Reduces the log to the names of the converted files in their order, taking the part after
    // the last slash, so that the directory does not matter.
    for (const std::string& line : log.Lines())
        if (line.rfind("Trace(1): Convert from ", 0) == 0)
            converted.push_back(line.substr(line.rfind('/') + 1));
    // The controllers are named after branches and items: Storage (with Commodity) runs once, after
    // the periods.
    EXPECT_EQ(converted, (Strings{"period.xml", "commodity.xml", "storage.xml", "transfer.xml", "transfer.xml"}));
    // The first call writes transfer.imp and the second model.imp. Both convert the same package,
    // so the two files hold the same single line.
    EXPECT_EQ(FileLines(Out("transfer.imp")), FileLines(Out("model.imp")));
    EXPECT_EQ(1u, FileLines(Out("transfer.imp")).size());
}

TEST_F(PackageStepTest, SupplyRunsStorageFirstAndTakesTheBlockFile)
{
    translator.RefreshSupply(In(), out.Dir(), false);
    // Storage sets its own path when it runs as the prerequisite; supply must take the place over
    // afterwards.
    EXPECT_EQ(Out("supply.imp"), BlockRegistry::Instance().BlockFilePath());
    EXPECT_EQ(1u, translator.refreshedPackages.count("Storage"));
    EXPECT_EQ("Purchased", translator.commodityMap.at("A9").itemClass);
    EXPECT_EQ("Acme", translator.SupplierName("S1^A9"));
}

// A step whose lines put nodes into block sets after the supply step takes the block file from it:
// the block lines close those sets, so they must follow its lines.
TEST_F(PackageStepTest, StepsFillingBlockSetsAfterSupplyTakeTheBlockFile)
{
    using Step = void (tav::Translator::*)(const std::string&, const std::string&, bool);
    // The three steps share one signature and can be called through a pointer to member. The
    // second value is the file that each has to leave as the block file.
    const std::pair<Step, const char*> cases[] = {{&tav::Translator::RefreshDemand, "demand.imp"},
                                                  {&tav::Translator::RefreshPurchase, "purchase.imp"},
                                                  {&tav::Translator::RefreshCustomer, "customer.imp"}};
    for (const auto& [step, file] : cases) {
        // Load begins a new command for each case, so the supply step runs again and sets the path
        // that the step under test must replace.
        ASSERT_EQ("ok", Load(kData + "/meta"));
        translator.RefreshSupply(In(), out.Dir(), false);
        // Checked before the step as well, so the comparison after it shows a change and not a
        // path left by the previous case.
        ASSERT_EQ(Out("supply.imp"), BlockRegistry::Instance().BlockFilePath());
        (translator.*step)(In(), out.Dir(), false);
        EXPECT_EQ(Out(file), BlockRegistry::Instance().BlockFilePath()) << file;
    }
}

TEST_F(PackageStepTest, CustomerConvertsTheFileOncePerPassIntoOneFile)
{
    LogCapture log;
    translator.RefreshDemand(In(), out.Dir(), false);
    translator.RefreshCustomer(In(), out.Dir(), false);
    translator.RefreshCustomer(In(), out.Dir(), false);
    const Strings all = log.Lines();
    Strings trace;
    // Picks the customer lines and shortens each conversion line, which holds a full path, to
    // "convert", so that the sequence can be compared as a whole.
    for (const std::string& line : all)
        if (line.find("Customer") != std::string::npos || line.find("/customer.xml") != std::string::npos)
            trace.push_back(line.rfind("Trace(1): Convert from ", 0) == 0 ? "convert" : line);
    ASSERT_EQ(trace.size(), 9u) << ::testing::PrintToString(all);
    // Three passes over the same input, each a conversion followed by its own trace. trace[7] is
    // compared with itself here because it holds the elapsed time; its start is checked next.
    EXPECT_EQ(Strings(trace.begin(), trace.begin() + 8),
              (Strings{"Trace(1): Refreshing Customer", "convert", "Trace(1): CreateCustomerState", "convert",
                       "Trace(1): CreateCustomerSourcingState", "convert",
                       "Trace(1): CreateCustomerProdSubstitutionState", trace[7]}));
    EXPECT_EQ(trace[7].rfind("Trace(1): Finished Refreshing Customer. Elapsed time ", 0), 0u);
    // A second call in the same command only says that it was called.
    EXPECT_EQ(trace[8], "Trace(1): Refreshing Customer");
    // The golden file ends with the block file lines, which the refresh command appends later.
    Strings expected = FileLines(kData + "/expected/customer.imp");
    // Keeps the 83 lines that come from the step. As the comparison covers the whole output file,
    // it also shows that the second call added nothing.
    expected.resize(83);
    EXPECT_EQ(FileLines(Out("customer.imp")), expected);
}

TEST_F(PackageStepTest, MachineTracesBeforeItsGuardAndTakesTheBlockFile)
{
    LogCapture log;
    translator.RefreshPeriod(In(), out.Dir(), false);
    translator.RefreshMachine(In(), out.Dir(), false);
    translator.RefreshMachine(In(), out.Dir(), false);
    Strings trace;
    // Cuts the elapsed time off the closing line. The other lines stay whole, since find then
    // gives npos and substr takes everything.
    for (const std::string& line : log.Lines())
        if (line.find("Refreshing Machine") != std::string::npos)
            trace.push_back(line.substr(0, line.find(". Elapsed")));
    // The third entry belongs to the second call: it logs its start and then stops at the guard,
    // so no closing line follows.
    EXPECT_EQ(trace, (Strings{"Trace(1): Refreshing Machine", "Trace(1): Finished Refreshing Machine",
                              "Trace(1): Refreshing Machine"}));
    EXPECT_EQ(Out("machine.imp"), BlockRegistry::Instance().BlockFilePath());
    // The resources stay for the packages after it; the crew without buckets took the period starts.
    ASSERT_EQ(1u, translator.machineNodeMap.count("CR^B1^W1"));
    // Three buckets, one for each period built by the period step at the top of the test; that
    // step has to run first.
    EXPECT_EQ(3u, translator.machineNodeMap.at("CR^B1^W1").buckets.size());
    EXPECT_EQ(1u, translator.machineNodeMap.count("MA^P1^M1"));
}

TEST_F(PackageStepTest, ItemUnitsAppendUnlessACallerAskedForAFreshFile)
{
    translator.RefreshCommodity(In(), out.Dir(), false);
    translator.RefreshItemUOM(In(), out.Dir(), false, false);
    const Strings first = FileLines(Out("itemUom.imp"));
    ASSERT_EQ(4u, first.size());
    EXPECT_EQ("addUom \"Carton\"", first[0]);
    // A later command starts the file anew; the reversal comes from the step's flag.
    ASSERT_EQ("ok", Load(kData + "/meta"));
    translator.RefreshCommodity(In(), out.Dir(), false);
    translator.RefreshItemUOM(In(), out.Dir(), false, true);
    const Strings second = FileLines(Out("itemUom.imp"));
    // Four lines and not eight: Load began a new command, so the step started the file anew
    // instead of adding to the first result.
    ASSERT_EQ(4u, second.size());
    // The flag passed as the last argument turns the factor over; 0.125 is 1 / 8.
    EXPECT_NE(std::string::npos, second[3].find("<planningFactor> \"0.125000\"")) << second[3];
}

TEST_F(PackageStepTest, CurrencyNeedsAForecastAndRunsThePeriodStepFirst)
{
    {
        LogCapture log;
        translator.RefreshCurrency(In(), out.Dir(), false);
        EXPECT_EQ(log.Lines(), Strings{"Warning(1): Parameter <currencyForecast> is empty or is not provided."});
        // The step returns before it runs its prerequisite: not even Period is marked as
        // refreshed.
        EXPECT_TRUE(translator.refreshedPackages.empty());
    }
    ConnectorParameters::Instance().currencyForecast = "F1";
    ConnectorParameters::Instance().baseCurrency = "USD";
    translator.RefreshCurrency(In(), out.Dir(), false);
    // The currency step itself pulled the period step in; the test never calls it.
    EXPECT_EQ(1u, translator.refreshedPackages.count("Period"));
    EXPECT_EQ(FileLines(Out("currency.imp")), FileLines(kData + "/expected/currency.imp"));
}

TEST_F(PackageStepTest, MissingCurrencyFileFailsOnlyForARealBaseCurrency)
{
    // The periods are there, the forecast file is not.
    TranslatorDir in;
    // Gives the prerequisite its input, so that the failure can come from currency.xml and not
    // from the periods.
    std::filesystem::copy_file(In() + "/period.xml", in.File("period.xml"));
    const std::string input = in.File("currency.xml");
    const std::string message =
        "File " + input + " or " + input + ".gz not found, although parameter <currencyForecast> is provided.";
    struct Case {
        const char* baseCurrency;
        bool fails;
        const char* logged;
    };
    // The comparison minds the case: "Default" counts as no real currency and lets the absent file
    // pass with a warning, while "default" is taken for a currency and makes the step fail as
    // "USD" does.
    for (const Case c : {Case{"USD", true, "Error(1): "}, Case{"default", true, "Error(1): "},
                         Case{"Default", false, "Warning(1): "}}) {
        SCOPED_TRACE(c.baseCurrency);
        translator.Initialize(interp);
        ConnectorParameters::Instance().currencyForecast = "F1";
        ConnectorParameters::Instance().baseCurrency = c.baseCurrency;
        LogCapture log;
        if (c.fails) {
            try {
                translator.RefreshCurrency(in.Dir(), out.Dir(), false);
                ADD_FAILURE() << "no exception";
            } catch (const KefException& e) {
                EXPECT_EQ(message, e.what());
            }
        } else {
            EXPECT_NO_THROW(translator.RefreshCurrency(in.Dir(), out.Dir(), false));
        }
        const Strings lines = log.Lines();
        // The text is the same in both outcomes. What differs is the log type in front of it and
        // whether it is thrown as well.
        EXPECT_TRUE(Contains(lines, c.logged + message)) << ::testing::PrintToString(lines);
        // One message only: the step's own, not the general missing-file error as well.
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                      return line.find("not found") != std::string::npos;
                  }));
        EXPECT_EQ(1u, translator.refreshedPackages.count("Period"));
        EXPECT_FALSE(std::filesystem::exists(Out("currency.imp")));
        // An error is recorded as the first error, a warning is not. The record is static and has
        // to be cleared after each case; otherwise "Default", which comes last, would find the
        // error of the case before it.
        EXPECT_EQ(c.fails, !ConnectorLog::FirstError().empty());
        ConnectorLog::ClearFirstError();
    }
}

// ---- import states through the steps ------------------------------------------------------------------

class StateFileTest : public RefreshTest {
protected:
    // Runs a step over one package text written as the step's input; returns the error or "ok".
    template <class Step>
    std::string Run(const std::string& xmlName, const std::string& xml, Step step)
    {
        // step is a pointer to a member with the usual three parameters: input directory, output
        // directory and gzip flag. A step with a further one, such as RefreshItemUOM, does not
        // fit.
        WriteFile(in.File(xmlName), xml);
        try {
            (translator.*step)(in.Dir(), out.Dir(), false);
        } catch (const KefException& e) {
            return e.what();
        }
        return "ok";
    }
    // An input directory of the test's own, apart from the sample packages that In() names.
    TranslatorDir in;
};

TEST_F(StateFileTest, PeriodListCases)
{
    struct Case {
        const char* name;
        const char* parameters;
        const char* result;
        Strings lines;
    };
    // Supplies the version attribute that the root element must have; the last check of this test
    // leaves it out on purpose.
    const auto wrap = [](const std::string& body) {
        return "<vopr-extract version=\"3.4\"><modelParametersList><modelParameters>" + body +
               "</modelParameters></modelParametersList></vopr-extract>";
    };
    // The count must come before the list, as it decides how many periods are taken. With a count
    // of 2 the third period is dropped, and the horizon ends one period after the last one kept:
    // 2009-01-06 plus a day is 2009-01-07. Too few periods, or periods without a count before
    // them, are an error. A count of 0 with an empty list passes with an empty end date. The input
    // 2009-1-5 is written out as 2009-01-05.
    const Case cases[] = {
        {"extra periods dropped",
         "<numberOfPlanningPeriods>2</numberOfPlanningPeriods><periodSize>Day</periodSize>"
         "<periodList><period>2009-1-5</period><period>2009-01-06</period><period>2009-01-07</period></periodList>",
         "ok",
         {"addperiod <name> \"2009-01-05\"", "addperiod <name> \"2009-01-06\"",
          "addroot <periodSize> \"Day\" <horizonEndDate> \"2009-01-07\""}},
        {"fewer than planned",
         "<numberOfPlanningPeriods>3</numberOfPlanningPeriods><periodSize>Week</periodSize>"
         "<periodList><period>2009-01-05</period><period>2009-01-12</period></periodList>",
         "Expected 3 periods, but got only 2 (while parsing \"periodList\")",
         {}},  // a failed conversion keeps none of its lines
        {"count after the list",
         "<periodSize>Week</periodSize><periodList><period>2009-01-05</period></periodList>"
         "<numberOfPlanningPeriods>1</numberOfPlanningPeriods>",
         "Got 1 periods, but numberOfPlanningPeriods is 0 or not given before them (while parsing \"periodList\")",
         {}},
        {"no count",
         "<periodSize>Week</periodSize><periodList><period>2009-01-05</period><period>2009-01-12</period></periodList>",
         "Got 2 periods, but numberOfPlanningPeriods is 0 or not given before them (while parsing \"periodList\")",
         {}},
        {"count 0, empty list",
         "<numberOfPlanningPeriods>0</numberOfPlanningPeriods><periodSize>Week</periodSize><periodList/>",
         "ok",
         {"addroot <periodSize> \"Week\" <horizonEndDate> \"\""}},
        {"no period list", "<periodSize>Week</periodSize>", "ok", {"addroot <periodSize> \"Week\" <horizonEndDate> \"\""}},
    };
    for (const Case& c : cases) {
        translator.Initialize(interp);
        // Removes the result of the previous case, so that finding no lines afterwards means that
        // the failed step left none.
        std::filesystem::remove(Out("period.imp"));
        EXPECT_EQ(c.result, Run("period.xml", wrap(c.parameters), &tav::Translator::RefreshPeriod)) << c.name;
        EXPECT_EQ(c.lines, FileLines(Out("period.imp"))) << c.name;
    }

    translator.Initialize(interp);
    const std::string bad = Run("period.xml",
                                wrap("<numberOfPlanningPeriods>1</numberOfPlanningPeriods><periodList>"
                                     "<period>2009-13-01</period></periodList>"),
                                &tav::Translator::RefreshPeriod);
    // 25 is the length of the expected tail, which names the element being read; the text in front
    // of it is not compared here.
    EXPECT_EQ(" (while parsing \"period\")", bad.substr(bad.size() - 25)) << bad;

    translator.Initialize(interp);
    EXPECT_EQ("Required attribute not found: version",
              Run("period.xml", "<vopr-extract><modelParametersList/></vopr-extract>", &tav::Translator::RefreshPeriod));
}

TEST_F(StateFileTest, CommodityRecordsFirstOfACodeWinsAndFieldsAtAnyDepth)
{
    // A field counts at any depth inside an item, here itemCode within wrap, but not outside one.
    // The item without a code is kept under the empty code and therefore sorts first. Units come
    // from planningUom and volumeUom alike; KG and kg are two units, as case matters, and the
    // empty unit of B writes no addUom.
    EXPECT_EQ("ok", Run("commodity.xml",
                        "<vopr-extract><itemList>"
                        "<item><wrap><itemCode>B</itemCode></wrap><itemName>first</itemName><planningUom></planningUom></item>"
                        "<item><itemCode>B</itemCode><itemName>second</itemName></item>"
                        "<item><itemName>no code</itemName><planningUom>kg</planningUom><volumeUom>KG</volumeUom></item>"
                        "</itemList><itemCode>outside</itemCode></vopr-extract>",
                        &tav::Translator::RefreshCommodity));
    EXPECT_EQ((Strings{"addUom \"Hours\"", "addUom \"Minutes\"", "addUom \"Seconds\"", "addUom \"KG\"", "addUom \"kg\"",
                       "addcommodity <name> \"no code\" <commodityId> \"\" <description> \"\" <planningUom> \"kg\"",
                       "addcommodity <name> \"first\" <commodityId> \"B\" <description> \"\" <planningUom> \"\""}),
              FileLines(Out("commodity.imp")));
}

TEST_F(StateFileTest, GroupsSortedMembersInExtractOrder)
{
    // The names of A9 and A10 come from the sample package, the groups from the text below.
    translator.RefreshCommodity(In(), out.Dir(), false);
    EXPECT_EQ("ok", Run("commodityGroup.xml",
                        "<vopr-extract><itemGroupList>"
                        "<itemGroup><members><itemCode>A10</itemCode><name>inside</name></members>"
                        "<members><itemCode>A9</itemCode><itemCode>A10</itemCode></members><name>Z</name></itemGroup>"
                        "<itemGroup><name>M</name><description>d</description></itemGroup>"
                        "<itemGroup><name>M</name><description>dropped</description></itemGroup>"
                        "</itemGroupList></vopr-extract>",
                        &tav::Translator::RefreshCommodityGroup));
    // The groups are written first, sorted by name, and the members after them, with A10 repeated
    // as often as it is given. The name inside the members element gives way to the later Z. Of
    // the two groups named M the first is kept.
    EXPECT_EQ((Strings{"addcommoditygroup \"M\" \"d\"", "addcommoditygroup \"Z\" \"\"",
                       "addcommoditytogroup \"Bolt 10mm\" \"Z\" \"A10\"", "addcommoditytogroup \"Bolt 9mm\" \"Z\" \"A9\"",
                       "addcommoditytogroup \"Bolt 10mm\" \"Z\" \"A10\""}),
              FileLines(Out("commodityGroup.imp")));
}

// A commodity package without items fails the refresh with its message (the process goes on); the
// output file is closed with the lines written before.
// An exit hook as the fuzz target's: notes the status and throws instead of ending the process.
int exitStatusSeen = 0;
// Marks the exit and carries no data. The status travels through exitStatusSeen, since the parser
// passes the exception on under its own type.
struct ExitCalled {};
// Declared noreturn, and the throw keeps to that without ending the test process.
[[noreturn]] void ThrowExitCalled(int status)
{
    exitStatusSeen = status;
    throw ExitCalled{};
}

TEST_F(StateFileTest, NoItemsEndsTheProcessWith255AndLeavesNoFile)
{
    // EXPECT_EXIT below runs its block in a child process, so the exit does not end the tests,
    // while the changes to the directory are seen here all the same. A status of -1 arrives as
    // 255, its lowest eight bits.
    WriteFile(in.File("commodity.xml"), TranslatorDir::ReadAll(kData + "/bad/commodity_no_items.xml"));
    // As in a command, within a batch: the unit lines' file, closed before the exit, goes with it.
    EXPECT_EXIT(
        {
            OutputBatch batch;
            translator.RefreshCommodity(in.Dir(), out.Dir(), true);
        },
        ::testing::ExitedWithCode(255), "No items found in the Commodity Map. Aborting refresh.");
    EXPECT_TRUE(std::filesystem::is_empty(out.Dir()));
    // Through the hook: status -1, and neither the unit lines written before nor a temporary file
    // stay behind.
    SetConnectorExitHook(&ThrowExitCalled);
    // Set to a value other than the expected one, so that -1 below proves that the hook was called
    // in this run.
    exitStatusSeen = 0;
    {
        // Lives inside the block, so that the batch has ended before the directory is checked.
        OutputBatch batch;
        // The parser hands on what a state threw under its own type.
        EXPECT_THROW(translator.RefreshCommodity(in.Dir(), out.Dir(), true), KefException);
    }
    // The hook is set for the whole process; a later test that expects a real exit would otherwise
    // get an exception.
    SetConnectorExitHook(nullptr);
    EXPECT_EQ(-1, exitStatusSeen);
    EXPECT_TRUE(std::filesystem::is_empty(out.Dir()));
}

// A nested root element in any landed package or configuration is the parser's error, before the
// first state could take it for the end of the document (for the commodity package: "no items" and
// an exit while the extract holds items).
TEST_F(StateFileTest, NestedRootElementIsAParseError)
{
    // A sound item list, so that the error in the commodity cases cannot come from a package
    // without items.
    const std::string items = "<itemList><item><itemCode>A</itemCode><itemName>a</itemName></item></itemList>";
    struct Case {
        const char* name;
        std::string input;
        std::string xml;
        void (tav::Translator::*step)(const std::string&, const std::string&, bool);
    };
    const Case cases[] = {
        {"commodity, inner root first", "commodity.xml", "<vopr-extract><vopr-extract/>" + items + "</vopr-extract>",
         &tav::Translator::RefreshCommodity},
        {"commodity, inner root last", "commodity.xml", "<vopr-extract>" + items + "<vopr-extract/></vopr-extract>",
         &tav::Translator::RefreshCommodity},
        {"commodity group", "commodityGroup.xml",
         "<vopr-extract><vopr-extract/><itemGroupList><itemGroup><name>G</name></itemGroup></itemGroupList>"
         "</vopr-extract>",
         &tav::Translator::RefreshCommodityGroup},
        {"period", "period.xml",
         "<vopr-extract version=\"3.4\"><vopr-extract version=\"9\"/><modelParametersList/></vopr-extract>",
         &tav::Translator::RefreshPeriod},
    };
    // The element is the root's own name, which differs between the packages, the manager file and
    // the configuration.
    const auto nested = [](const std::string& element) {
        return "Malformed input: element \"" + element + "\" nested inside the document's root element of the same name";
    };
    for (const Case& c : cases) {
        translator.Initialize(interp);
        if (c.step == &tav::Translator::RefreshCommodityGroup)
            translator.RefreshCommodity(In(), out.Dir(), false);   // the items the members name
        WriteFile(in.File(c.input), c.xml);
        try {
            (translator.*c.step)(in.Dir(), out.Dir(), false);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const XmlParserException& e) {
            // The handler takes XmlParserException and not the wider KefException, so an error
            // raised elsewhere under another type would leave it and fail the test.
            EXPECT_EQ(nested("vopr-extract"), e.what()) << c.name;
        }
    }

    // The root package (its manager file) and the connector configuration.
    translator.Initialize(interp);
    // An empty inner root is enough to raise the error, even with a valid page in front of it.
    WriteFile(in.File("site.mgr"), "<configRules><page><parameter name=\"baseCurrency\">EUR</parameter></page>"
                                   "<configRules/></configRules>");
    try {
        translator.RefreshRoot(in.Dir(), out.Dir(), "site.mgr", false);
        ADD_FAILURE() << "root: no error";
    } catch (const XmlParserException& e) {
        EXPECT_EQ(nested("configRules"), e.what());
    }
    EXPECT_EQ(nested("tav-connector-config"),
              Load(Config("<tav-connector-config><tav-connector-config/>"
                          "<refresh><vopr-imp-map name=\"Root\" xml=\"root\" imp=\"model\"/></refresh>"
                          "</tav-connector-config>")));
}

// Three files with different fates: earlier.imp is closed by the test process beforehand and must
// keep its content; open.imp.gz is still open at the exit and must vanish; done.imp is closed in
// the child process before the exit, and whether it stays depends on the batch.
TEST(OutputFileExitTest, ExitLeavesNoOpenFileBehindAndKeepsEarlierOnes)
{
    TranslatorDir dir;
    const std::string path = dir.File("open.imp.gz");
    const std::string earlier = dir.File("earlier.imp");
    {
        // The block closes this stream before the child process starts, so that the child does not
        // take over an open file.
        OutputFileStream file(earlier, false, false);
        file.Stream() << "complete\n";
    }
    // Without a batch the pointer in the block below stays null. With one, the batch is created
    // before the files, so that it is there when they are opened.
    for (const bool inBatch : {false, true}) {
        EXPECT_EXIT(
            {
                std::unique_ptr<OutputBatch> batch(inBatch ? new OutputBatch : nullptr);
                {
                    OutputFileStream done(dir.File("done.imp"), false, false);
                    done.Stream() << "closed before the exit\n";
                }
                OutputFileStream file(path, false, true);
                file.Stream() << "written before the exit\n";
                ExitClosingOutputFiles(-1);
            },
            ::testing::ExitedWithCode(255), "");
        // Outside a batch a file closed before the exit was complete and stays; a batch's files
        // all go with the unfinished command.
        EXPECT_EQ(!inBatch, std::filesystem::exists(dir.File("done.imp"))) << inBatch;
        // Taken away so that the listing below expects the same in both passes and the second pass
        // starts without it.
        std::filesystem::remove(dir.File("done.imp"));
        EXPECT_FALSE(std::filesystem::exists(path));
        // Listing the directory also catches temporary files whose names the test does not know.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Dir()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{"earlier.imp"}, names);
    }
    EXPECT_EQ("complete\n", TranslatorDir::ReadAll(earlier));
}

// ---- report list ----------------------------------------------------------------------------------------

class ReportListTest : public TranslatorTest {
protected:
    ReportListTest()
    {
        // The log chooses its file on first use: create it before QORBHOME names a home.
        ConnectorLog::Instance();
        const char* home = std::getenv("QORBHOME");
        // The value is copied before setenv, as the pointer from getenv may not stay valid after
        // it. hadHome tells an unset variable from an empty one, so that the destructor can
        // restore either state.
        savedHome = home ? home : "";
        hadHome = home != nullptr;
        ::setenv("QORBHOME", dir.Dir().c_str(), 1);
    }
    ~ReportListTest() override
    {
        if (hadHome)
            ::setenv("QORBHOME", savedHome.c_str(), 1);
        else
            ::unsetenv("QORBHOME");
    }
    TranslatorDir dir;
    std::string savedHome;
    bool hadHome = false;
};

TEST_F(ReportListTest, LinesAndTheirEntries)
{
    // One space is taken after the tag, so " two.rpt" keeps its second space in the name. Leading
    // spaces of a line are skipped, and the carriage return does not become part of the last name.
    // Of the two inv.rpt lines the first wins. Seven lines lack one of the three parts and give no
    // entry.
    WriteFile(dir.File("tavReportList.txt"),
              "# <orig> c.rpt <storageCover> x <storageCoverLocal> y\n"
              "  <orig> inv.rpt <storageCover> invCover.rpt <storageCoverLocal> invLocal.rpt\n"
              "<orig> inv.rpt <storageCover> second.rpt <storageCoverLocal> second.rpt\n"
              "<orig>  two.rpt <storageCover> a <storageCoverLocal> b\r\n"
              "<orig> nolocal.rpt <storageCover> a\n"
              "<orig>  <storageCover> a <storageCoverLocal> b\n"
              "<orig>\n"
              "<orig> <storageCover> a <storageCoverLocal> b\n"
              "<orig> cut.rpt <storageCover>\n"
              "<orig> cut2.rpt <storageCover> <storageCoverLocal> b\n"
              "<orig> cut3.rpt <storageCover> a <storageCoverLocal>\n"
              "<orig> last.rpt <storageCover> c <storageCoverLocal> d\n");
    LogCapture log;
    // Must be gone afterwards: a list that was read replaces the table instead of adding to it.
    translator.reportNameMap["stale"] = {"s", "s"};
    translator.LoadReportList();
    const std::map<std::string, std::vector<std::string>> expected = {
        {"inv.rpt", {"invCover.rpt", "invLocal.rpt"}},
        {" two.rpt", {"a", "b"}},
        {"last.rpt", {"c", "d"}},
    };
    EXPECT_EQ(expected, translator.reportNameMap);
    // The lines with a tag but no separator or name after it are reported, not fatal.
    size_t warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.rfind("Warning(1): Skipping malformed line in ", 0) == 0;
    // Five of the seven unusable lines are warned about; the other two are passed over without
    // this warning.
    EXPECT_EQ(5u, warnings);
}

TEST_F(ReportListTest, MissingFileOrHomeKeepsTheTable)
{
    translator.reportNameMap["kept"] = {"a", "b"};
    // The message is logged at level 2 and needs that level to be seen. The level is set back
    // below because the log is shared.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 2);
    {
        LogCapture log;
        translator.LoadReportList();
        EXPECT_EQ(Strings{"Error(2): File " + dir.File("tavReportList.txt") + " not found."}, log.Lines());
    }
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 1);
    ::unsetenv("QORBHOME");
    // With no QORBHOME there is no place to look, and the call returns with the table as it was.
    // The destructor puts the variable back.
    translator.LoadReportList();
    EXPECT_EQ(1u, translator.reportNameMap.count("kept"));
}

TEST_F(ReportListTest, RootReadsTheListOnlyForCoverNodeTypes)
{
    WriteFile(dir.File("tavReportList.txt"), "<orig> inv.rpt <storageCover> c.rpt <storageCoverLocal> l.rpt\n");
    TranslatorDir in;
    TranslatorDir out;
    // Storage comes first, so that its count of 0 cannot be disturbed by the entry that the
    // StorageCover pass loads.
    for (const char* type : {"Storage", "StorageCover"}) {
        ASSERT_EQ("ok", Load(kData + "/meta"));
        WriteFile(in.File("cover.mgr"), std::string("<configRules><page><parameter name=\"storageNodeType\">") + type +
                                            "</parameter></page></configRules>");
        translator.RefreshRoot(in.Dir(), out.Dir(), "cover.mgr", false);
        EXPECT_EQ(std::string(type) == "Storage" ? 0u : 1u, translator.reportNameMap.size()) << type;
        // Drops the storageNodeType that the manager file has set, so that it does not reach the
        // next pass.
        ConnectorParameters::ResetInstance();
    }
}

}  // namespace

namespace {

TEST_F(RefreshTest, PurchaseConvertsAtEveryCallAfterThePeriods)
{
    LogCapture log;
    // Brings the supplier, the branch and the item whose names Acme, North and Bolt 9mm appear in
    // the delay line.
    translator.RefreshSupply(In(), out.Dir(), false);
    translator.RefreshPurchase(In(), out.Dir(), false);
    const Strings once = FileLines(Out("purchase.imp"));
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(0u, once.front().rfind("addnode <type> \"Delay\" <name> \"DL^DC^Acme^North^Bolt 9mm\"", 0)) << once.front();
    // A second call in the same command converts again and appends; the periods stay as they were.
    translator.RefreshPurchase(In(), out.Dir(), false);
    const Strings twice = FileLines(Out("purchase.imp"));
    // Purchase writes its whole output a second time, while the period file below keeps its four
    // lines, as that step ran once.
    ASSERT_EQ(2 * once.size(), twice.size());
    EXPECT_EQ(4u, FileLines(Out("period.imp")).size());
    // The step is marked as refreshed, but the mark does not stop a second call.
    EXPECT_EQ(1u, translator.refreshedPackages.count("Purchase"));
}

TEST_F(RefreshTest, LaneRunsStorageAndCalendarFirstAndTakesTheBlockLines)
{
    LogCapture log;
    translator.RefreshLane(In(), out.Dir(), false);
    for (const char* package : {"Storage", "Calendar", "Lane"})
        EXPECT_EQ(1u, translator.refreshedPackages.count(package)) << package;
    // Storage ran before it as a prerequisite, so the lane step has to replace the path that was
    // set then.
    EXPECT_EQ(Out("lane.imp"), BlockRegistry::Instance().BlockFilePath());
    // The order within the key counts: the two directions between B1 and P1 are separate lanes.
    const tav::LaneMap expected = {{{"B1", "P1"}, "L1"}, {{"P1", "B1"}, "L2"}};
    EXPECT_EQ(expected, translator.laneMap);
    // The calendar gives the first periods' maximum: 2 vehicles of 10 at uptime 40.
    EXPECT_NE(std::string::npos, FileLines(Out("lane.imp")).front().find("<max> \"800.00\""));
    // A lane belongs to one command, so Initialize empties this table with the others of the
    // command.
    translator.Initialize(interp);
    EXPECT_TRUE(translator.laneMap.empty());
}

TEST_F(RefreshTest, InventoryAndSafetyPackageStepsWritePeriodsToTheirOwnFile)
{
    LogCapture log;
    ConnectorParameters::Instance().baseSafety = "Safety";
    translator.RefreshStorage(In(), out.Dir(), false);
    translator.RefreshBeginningInventory(In(), out.Dir(), false);
    translator.RefreshInventorySafetyTargets(In(), out.Dir(), false);
    // The periods go to their own file although the steps that need them write to model.imp.
    EXPECT_EQ(4u, FileLines(Out("period.imp")).size());
    const Strings model = FileLines(Out("model.imp"));
    // The first line carries an inventory inject and the last a safety value, so the second step
    // added to the file that the first had started.
    ASSERT_EQ(4u, model.size());
    EXPECT_NE(std::string::npos, model[0].find("<inject> \"12.50\""));
    EXPECT_NE(std::string::npos, model[3].find("<safety> \"20.00\""));
    // Both steps write to model.imp, yet the shared flag is off afterwards and a later step uses
    // its own file.
    EXPECT_FALSE(combinedOutput);
}

}  // namespace
