// tav::model through a Tcl interpreter with the shipped descriptor: flow selection and run order,
// package and option errors, the run flags between runs, the block file step, publish clean-up
// and the log sub-commands.
#include "connector/process/tavconnectorcommand.h"
#include "connector/process/tavflow.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/runflags.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <stdlib.h>

namespace {

using Strings = std::vector<std::string>;

const std::string kLibrary = std::string(TAV_SOURCE_DIR) + "/connector/process";
const std::string kData = std::string(TAV_TESTDATA_DIR) + "/connector/translator";
const std::string kPublish = std::string(TAV_TESTDATA_DIR) + "/connector/publish";

const bool kEnvironmentCleared = [] {
    ::unsetenv("QORBLOGDIR");
    ::unsetenv("QORBHOME");
    return true;
}();

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tav_connector_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    const std::string& Dir() const { return path; }

private:
    std::string path;
};

Strings FileLines(const std::string& path)
{
    std::ifstream in(path);
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A publish input directory: the model packages of the sample extract and the solution documents.
void FillPublishInput(const std::string& dir)
{
    for (const std::string& from : {kData + "/packages", kPublish})
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
}

Strings Matching(const Strings& lines, const std::string& prefix)
{
    Strings found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found;
}

class TavModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "namespace eval tav {}");
        Tcl_SetVar(interp, "tav::library", kLibrary.c_str(), TCL_GLOBAL_ONLY);
        TavConnectorCommand::Create(interp);
    }

    TavModelTest() { Tcl_SetVar(interp, "tav::metaDataDir", (kData + "/meta").c_str(), TCL_GLOBAL_ONLY); }
    ~TavModelTest() override { ClearRunFlags(); }

    // Runs a script; returns "ok" or the error result, and the log lines it wrote.
    std::string Eval(const std::string& script)
    {
        ::testing::internal::CaptureStdout();
        const int code = Tcl_Eval(interp, script.c_str());
        const std::string result = Tcl_GetStringResult(interp);
        std::istringstream captured(::testing::internal::GetCapturedStdout());
        log.clear();
        for (std::string line; std::getline(captured, line);)
            log.push_back(line);
        return code == TCL_OK ? "ok" : result;
    }

    std::string Refresh(const std::string& options, const std::string& in, const std::string& out)
    {
        return Eval("tav::model refresh " + options + " {" + in + "} {" + out + "}");
    }

    static Tcl_Interp* interp;
    Strings log;
    TempDir out;
    const std::string in = kData + "/packages";
};

Tcl_Interp* TavModelTest::interp = nullptr;

TEST_F(TavModelTest, FlowsRunInRegistrationOrderWithRootFirst)
{
    ASSERT_EQ("ok", Refresh("-packages {Period Commodity}", in, out.Dir()));
    EXPECT_EQ((Strings{"Trace(1): Refreshing Root", "Trace(1): Refreshing Commodity",
                       "Trace(1): Refreshing Commodity Group", "Trace(1): Refreshing CommodityManufacturing",
                       "Trace(1): Refreshing ItemUOM", "Trace(1): Refreshing Period"}),
              Matching(log, "Trace(1): Refreshing "));
    EXPECT_EQ((Strings{"Trace(1): Calling translator.RefreshRoot", "Trace(1): Calling translator.RefreshCommodityGroup",
                       "Trace(1): Calling translator.RefreshCommodityManufacturing",
                       "Trace(1): Calling translator.RefreshItemUOM", "Trace(1): Calling translator.RefreshPeriod"}),
              Matching(log, "Trace(1): Calling translator."));
    EXPECT_EQ("Trace(1): TavConnectorCommand::refreshModel() called", log.front());
    EXPECT_EQ("Trace(1): TavConnectorCommand::refreshModel() finished", log.back());
    // No block set was named: no block file step.
    EXPECT_TRUE(Matching(log, "Trace(1): Creating blocks").empty());
    // Each package writes its own file, started anew.
    EXPECT_EQ(12u, FileLines(out.File("commodity.imp")).size());
    EXPECT_EQ(9u, FileLines(out.File("commodityManufacturing.imp")).size());
    EXPECT_EQ(3u, FileLines(out.File("commodityGroup.imp")).size());
    EXPECT_EQ("addroot <periodSize> \"Week\" <horizonEndDate> \"2009-01-26\"", FileLines(out.File("period.imp")).back());
    EXPECT_TRUE(std::filesystem::exists(out.File("model.imp")));
    EXPECT_FALSE(combinedOutput || freshOutput || multiPackageRequest || packageAlreadyRun);
}

TEST_F(TavModelTest, AllPackagesWriteModelImp)
{
    ASSERT_EQ("ok", Refresh("", in, out.Dir()));
    const Strings lines = FileLines(out.File("model.imp"));
    // Every all-packages step in registration order after the root lines, then the block file lines
    // (the storage step made "model.imp" the block file).
    auto position = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto hours = position("addUom \"Hours\"");
    const auto group = position("addcommoditygroup \"Bolts\" \"All bolts\"");
    const auto plan = position("addroot <demandPlanName> \"Forecast\"");
    const auto periods = position("addroot <periodSize> \"Week\" <horizonEndDate> \"2009-01-26\"");
    const auto process = position("addnode <type> \"Process\" <name> \"PR^Plant 1^Assembly\" <integrationId> "
                                  "\"PR^P1^R10\" <Category> \"Manufacturing\" <x> \"750\" <y> \"10\"");
    const auto blocks = position("blockset \"BL^North\"");
    ASSERT_LT(blocks, static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(hours, group);
    EXPECT_LT(group, plan);
    EXPECT_LT(plan, periods);
    EXPECT_LT(periods, process);
    EXPECT_LT(process, blocks);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "addUom \"Hours\""));
    EXPECT_EQ(0u, lines.back().rfind("addnode <type> \"Block\" <name> \"BL^Plant 1\"", 0)) << lines.back();
    EXPECT_FALSE(std::filesystem::exists(out.File("period.imp")));
    EXPECT_FALSE(std::filesystem::exists(out.File("storage.imp")));
    EXPECT_FALSE(std::filesystem::exists(out.File("process.imp")));
    // The configuration package runs only when named.
    EXPECT_TRUE(Matching(log, "Trace(1): Refreshing Configuration").empty());
}

TEST_F(TavModelTest, PackageListErrorsRunNothing)
{
    struct Case {
        const char* packages;
        const char* expected;
    };
    for (const Case c : {Case{"{supplier}", "tav::model: invalid package: \"supplier\""},
                         Case{"{Period Suppliers}", "tav::model: invalid package: \"Suppliers\""},
                         Case{"{Period Period}", "tav::model: illegal argument: duplicate elements in \"packageList\"."},
                         Case{"{}", "tav::model: illegal argument: invalid empty element in \"packageList\"."}}) {
        EXPECT_EQ(c.expected, Refresh(std::string("-packages ") + c.packages, in, out.Dir())) << c.packages;
        EXPECT_TRUE(Matching(log, "Trace(1): Calling").empty()) << c.packages;
        EXPECT_FALSE(std::filesystem::exists(out.File("model.imp"))) << c.packages;
    }
}

TEST_F(TavModelTest, UsageTextsAndOptionOrder)
{
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"tav::model publish -gzip -csv /tmp /tmp",
         "Invalid publish options: cannot use both <-csv> and <-gzip> option."},
        {"tav::model publish -csv -gzip /tmp /tmp",
         "wrong # args: should be tav::model publish ?-gzip? ?-csv? ?-packages packageList? outputDirectory "
         "inputDirectory"},
        {"tav::model refresh", "wrong # args: should be tav::model refresh ?-packages packageList? ?-gzip? "
                               "inputDirectory outputDirectory ?-mgr managerFile? ?-uomRev?"},
        {"tav::model enableLogging trace", "wrong # args: should be tav::model enableLogging messageType enable"},
        {"tav::model loggingLevel trace 1 2", "wrong # args: should be tav::model loggingLevel messageType level"},
        {"tav::model logToFile", "wrong # args: should be tav::model logToFile enable"},
        {"tav::model enableLogging Trace 0", "Unknown message type: Trace. Use one of [error, warning, trace]"},
        {"tav::model loggingLevel {} 1", "Unknown message type: . Use one of [error, warning, trace]"},
        {"tav::model loggingLevel trace x", "illegal argument: error converting \"x\" to integer value."},
        {"tav::model", "wrong # args: should be \"tav::model sub-command ?arg arg ...?\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string("tav::model: ") + c.expected, Eval(c.script)) << c.script;
}

TEST_F(TavModelTest, LogSettingsApplyToLaterMessages)
{
    ASSERT_EQ("ok", Eval("tav::model loggingLevel warning 2"));
    ASSERT_EQ("ok", Eval("tav::model enableLogging trace 0"));
    ::testing::internal::CaptureStdout();
    ConnectorLog::Warning(2, "detail");
    ConnectorLog::Trace(1, "hidden");
    EXPECT_EQ("Warning(2): detail\n", ::testing::internal::GetCapturedStdout());
    ASSERT_EQ("ok", Eval("tav::model enableLogging trace 1; tav::model loggingLevel warning 1; tav::model logToFile 1"));
}

TEST_F(TavModelTest, AFailedRunLeavesNoFlagsForTheNext)
{
    // An all-packages run that fails in its last step leaves "model.imp" mode behind without the
    // start-of-run clearing; the next partial run must still write the package's own file.
    TempDir broken;
    std::filesystem::copy(in, broken.Dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(broken.File("period.xml"));
    EXPECT_EQ("tav::model: File " + broken.File("period.xml") + " or " + broken.File("period.xml") + ".gz not found.",
              Refresh("", broken.Dir(), out.Dir()));
    EXPECT_TRUE(combinedOutput);

    ASSERT_EQ("ok", Refresh("-packages {Period}", in, out.Dir()));
    EXPECT_EQ(4u, FileLines(out.File("period.imp")).size());
}

TEST_F(TavModelTest, ARefreshTakesOnlyItsOwnManagerFilesParameters)
{
    // The expected storage lines are those of the default parameters ("^", two decimals); a later
    // refresh whose manager file leaves the parameter out writes them again.
    TempDir mgr;
    std::ofstream(mgr.File("plain.mgr")) << "<configRules><page><parameter name=\"baseCurrency\">USD</parameter>"
                                            "</page></configRules>\n";
    const std::string expected = ReadFile(kData + "/expected/storage.imp");
    for (const char* parameter : {"<parameter name=\"concatenator\">#</parameter>",
                                  "<parameter name=\"connectorPrecision\">4</parameter>"}) {
        std::ofstream(mgr.File("other.mgr")) << "<configRules><page>" << parameter
                                                << "<parameter name=\"baseCurrency\">USD</parameter></page></configRules>\n";
        for (const char* packages : {"{Storage}", "{Storage Period}"}) {
            ASSERT_EQ("ok", Eval("tav::model refresh -packages " + std::string(packages) + " {" + in + "} {" +
                                 out.Dir() + "} -mgr {" + mgr.File("other.mgr") + "}"));
            EXPECT_NE(expected, ReadFile(out.File("storage.imp"))) << parameter << packages;
            ASSERT_EQ("ok", Eval("tav::model refresh -packages " + std::string(packages) + " {" + in + "} {" +
                                 out.Dir() + "} -mgr {" + mgr.File("plain.mgr") + "}"));
            EXPECT_EQ(expected, ReadFile(out.File("storage.imp"))) << parameter << packages;
        }
    }
}

TEST_F(TavModelTest, ProcessLinesTakeTheFixedProductionOfTheirOwnExtract)
{
    // The sample fixes 40 of Gamma at Plant 1 in the first period; an extract without the fixed
    // production package fixes nothing, also after a command that read one.
    TempDir bare;
    std::filesystem::copy(in, bare.Dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(bare.File("fixedProduction.xml"));
    const std::string controller = "addnode <type> \"ControllerSingle\" <name> \"CS^MF_PRD^Plant 1^Gamma\" ";
    struct Case {
        const char* packages;
        std::string input;
        const char* file;
        const char* minimum;
    };
    const Case cases[] = {
        {"{Process}", in, "process.imp", "<min> \"40.00\""},
        {"{Manufacturing}", in, "model.imp", "<min> \"40.00\""},
        {"{FixedProduction Process}", in, "process.imp", "<min> \"40.00\""},
        {"{Process}", bare.Dir(), "process.imp", "<min> \"0.00\""},
        {"{Manufacturing}", bare.Dir(), "model.imp", "<min> \"0.00\""},
    };
    for (const Case& c : cases) {
        TempDir result;
        ASSERT_EQ("ok", Refresh("-packages " + std::string(c.packages), c.input, result.Dir())) << c.packages;
        const Strings lines = Matching(FileLines(result.File(c.file)), controller);
        ASSERT_FALSE(lines.empty()) << c.packages;
        EXPECT_NE(std::string::npos, lines.front().find(c.minimum)) << c.packages << " " << c.input << ": " << lines.front();
    }
}

TEST_F(TavModelTest, BlockFileStepWritesTheSetsOfThisRunOnly)
{
    BlockRegistry& registry = BlockRegistry::Instance();
    // Sets named before the run (by a run that failed) are forgotten when the next one starts.
    registry.AddToGroup1("SET", "B1");
    ASSERT_EQ("ok", Refresh("-packages {Period}", in, out.Dir()));
    EXPECT_TRUE(Matching(log, "Trace(1): Creating blocks").empty());
    EXPECT_TRUE(BlockGroupsEmpty(registry));

    // The storage step names its sets and makes its own file the block file.
    ASSERT_EQ("ok", Refresh("-packages {Storage}", in, out.Dir()));
    EXPECT_EQ(Strings{"Trace(1): Block file: " + out.File("storage.imp")}, Matching(log, "Trace(1): Block file: "));
    const Strings lines = FileLines(out.File("storage.imp"));
    EXPECT_EQ(lines, FileLines(kData + "/expected/storage.imp"));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "blockset \"SET\""));
    EXPECT_TRUE(BlockGroupsEmpty(registry));
}

TEST_F(TavModelTest, PublishRemovesTheTemporaryFile)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    const std::string traced = "Trace(1): Publishing: cannot remove temporary file :" + out.File("tempmodel.imp1");
    // A scratch file left before the run is removed without a word; one that is not there is
    // traced, and the publish still completes.
    const struct {
        bool scratchBefore;
        Strings trace;
    } cases[] = {
        {true, {}},
        {false, {traced}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scratchBefore);
        if (c.scratchBefore)
            std::ofstream(out.File("tempmodel.imp1")) << "scratch\n";
        ASSERT_EQ("ok", Eval("tav::model publish -packages {ProductionForecast} {" + out.Dir() + "} {" + pin.Dir() + "}"));
        EXPECT_FALSE(std::filesystem::exists(out.File("tempmodel.imp1")));
        EXPECT_EQ(c.trace, Matching(log, "Trace(1): Publishing: cannot remove"));
        EXPECT_EQ(Strings{"Trace(1): TavFlowCommand::End of Run tcl cmd"},
                  Matching(log, "Trace(1): TavFlowCommand::End of Run"));
    }
    EXPECT_FALSE(translator.PublishMode());
    // A failed publish leaves publish mode on until the next command initialises the translator.
    EXPECT_EQ("tav::model: invalid package: \"Root\"", Eval("tav::model publish -packages Root /tmp /tmp"));
    EXPECT_TRUE(translator.PublishMode());
}

TEST_F(TavModelTest, PublishAllPackagesWritesTheFourPublications)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    ASSERT_EQ("ok", Eval("tav::model publish {" + out.Dir() + "} {" + pin.Dir() + "}"));
    for (const char* name : {"inventoryBuildTarget.xml", "productionForecast.xml", "constrainedForecast.xml",
                             "sourcingRecommendation.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(kPublish + "/expected/" + name), ReadFile(out.File(name)));
    }
    // Registration order; each model package is converted once.
    EXPECT_EQ((Strings{"Trace(1): Publishing InventoryBuildTargets", "Trace(1): Publishing SourcingRecommendation",
                       "Trace(1): Publishing Production Forecast", "Trace(1): Publishing Constrained Forecast"}),
              Matching(log, "Trace(1): Publishing "));
    EXPECT_EQ(Strings{"Trace(1): Refreshing Period"}, Matching(log, "Trace(1): Refreshing Period"));
    EXPECT_FALSE(std::filesystem::exists(out.File("tempmodel.imp1")));
    EXPECT_TRUE(Matching(log, "Error(").empty());
}

TEST_F(TavModelTest, PublishRefreshStepsReadTheInputAndAFailedRunLeavesNoScratch)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    std::filesystem::remove(pin.File("TavSourcingRecommendations.xml"));
    EXPECT_EQ("tav::model: File " + pin.File("TavSourcingRecommendations.xml") + " or " + pin.File("TavSourcingRecommendations.xml") +
                  ".gz not found.",
              Eval("tav::model publish -gzip -packages {SourcingRecommendations} {" + out.Dir() + "} {" +
                   pin.Dir() + "}"));
    const Strings steps = Matching(log, "Trace(1): Refreshing ");
    EXPECT_EQ((Strings{"Trace(1): Refreshing Period", "Trace(1): Refreshing Configuration",
                       "Trace(1): Refreshing Calendar", "Trace(1): Refreshing Distribution",
                       "Trace(1): Refreshing Storage", "Trace(1): Refreshing Commodity",
                       "Trace(1): Refreshing Lane"}),
              steps);
    // The failed run leaves nothing: no scratch file, no package file, no temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(out.Dir()));

    // With the input in place the same call publishes gzip-compressed, with ".gz" appended.
    std::filesystem::copy_file(kPublish + "/TavSourcingRecommendations.xml", pin.File("TavSourcingRecommendations.xml"));
    ASSERT_EQ("ok", Eval("tav::model publish -gzip -packages {SourcingRecommendations} {" + out.Dir() + "} {" +
                         pin.Dir() + "}"));
    const std::string gz = ReadFile(out.File("sourcingRecommendation.xml.gz"));
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ("\x1f\x8b", gz.substr(0, 2));
    EXPECT_FALSE(std::filesystem::exists(out.File("tempmodel.imp1")));
}

TEST_F(TavModelTest, PublishCsvWritesSourcingOnlyAsCsv)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    std::ofstream(out.File("sourcingRecommendation.xml")) << "old\n";
    ASSERT_EQ("ok", Eval("tav::model publish -csv -packages {SourcingRecommendations ProductionForecast} {" +
                         out.Dir() + "} {" + pin.Dir() + "}"));
    EXPECT_FALSE(std::filesystem::exists(out.File("sourcingRecommendation.xml")));
    EXPECT_EQ(ReadFile(kPublish + "/expected/sourcingRecommendation.csv"),
              ReadFile(out.File("sourcingRecommendation.csv")));
    // Only the sourcing step takes "-csv".
    EXPECT_EQ(ReadFile(kPublish + "/expected/productionForecast.xml"), ReadFile(out.File("productionForecast.xml")));
}

TEST_F(TavModelTest, PublishWithoutPlanIdNamesTheLanesOfTheDistributionStep)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    std::filesystem::remove(pin.File("TavSourcingRecommendations.xml"));
    std::filesystem::copy_file(kPublish + "/TavSourcingRecommendations_noplan.xml", pin.File("TavSourcingRecommendations.xml"));
    ASSERT_EQ("ok", Eval("tav::model publish -csv -packages {SourcingRecommendations} {" + out.Dir() + "} {" +
                         pin.Dir() + "}"));
    // Only P1 to B1 has a lane (L2) in the sample extract; the supplier and the customer have none.
    const Strings lines = FileLines(out.File("sourcingRecommendation.xml"));
    EXPECT_EQ(Strings{"<laneCode>L2</laneCode>"}, Matching(lines, "<laneCode>"));
    EXPECT_EQ(Strings{"<transportModeCode>RAIL</transportModeCode>"}, Matching(lines, "<transportModeCode>"));
    EXPECT_EQ(Strings{"<planName>Supply S1</planName>"}, Matching(lines, "<planName>"));
    EXPECT_FALSE(std::filesystem::exists(out.File("sourcingRecommendation.csv")));
}

TEST_F(TavModelTest, PublishOfDamagedOrEmptySolutionDocumentFails)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    const std::string good = ReadFile(kPublish + "/TavProductionForecast.xml");
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", ""},
        {good.substr(0, good.size() / 2), ""},
        {"<foo/>", "tav::model: expected \"tav-smart\" as the first tag, but got \"foo\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(pin.File("TavProductionForecast.xml"), std::ios::trunc) << c.text;
        const std::string result =
            Eval("tav::model publish -packages {ProductionForecast} {" + out.Dir() + "} {" + pin.Dir() + "}");
        if (c.error.empty())
            EXPECT_NE("ok", result);
        else
            EXPECT_EQ(c.error, result);
        EXPECT_FALSE(std::filesystem::exists(out.File("productionForecast.xml")));
    }
}

// An error of the log fails the command with the first message, even at level 2 and with the
// default threshold, which writes it; the files are written all the same (without the broken
// record), and the next command starts without the mark.
TEST_F(TavModelTest, LoggedErrorFailsTheCommand)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    std::string demand = ReadFile(pin.File("demand.xml"));
    demand.insert(demand.find("</salesList>"),
                  "<sales><itemCode>A9</itemCode><branchCode>P1</branchCode><bucketList></bucketList></sales>");
    std::ofstream(pin.File("demand.xml"), std::ios::trunc) << demand;
    EXPECT_EQ("tav::model: Demand node \"DM^Plant 1^Bolt 9mm^Demand\" has no buckets",
              Refresh("-packages {Demand}", pin.Dir(), out.Dir()));
    EXPECT_EQ((Strings{"Error(2): Demand node \"DM^Plant 1^Bolt 9mm^Demand\" has no buckets",
                       "Error(2): Check EnterpriseForecast or SalesOrder with branch code and item code."}),
              Matching(log, "Error("));
    EXPECT_FALSE(FileLines(out.File("demand.imp")).empty());
    EXPECT_EQ("ok", Refresh("-packages {Period}", in, out.Dir()));

    // A sourcing document with one empty period: that source's group alone is dropped.
    std::string sourcing = ReadFile(pin.File("TavSourcingRecommendations.xml"));
    const std::size_t f2 = sourcing.find("<f2>");
    ASSERT_NE(std::string::npos, f2);
    sourcing.replace(f2, sourcing.find("</f2>", f2) - f2, "<f2>");
    std::ofstream(pin.File("TavSourcingRecommendations.xml"), std::ios::trunc) << sourcing;
    EXPECT_EQ("tav::model: number of buckets does not match the horizons's size.",
              Eval("tav::model publish -packages {SourcingRecommendations} {" + out.Dir() + "} {" + pin.Dir() + "}"));
    const Strings published = FileLines(out.File("sourcingRecommendation.xml"));
    const Strings expected = FileLines(kPublish + "/expected/sourcingRecommendation.xml");
    const auto details = [](const Strings& lines) {
        return std::count(lines.begin(), lines.end(), "<sourcingRecommendationDetail>");
    };
    EXPECT_EQ(details(expected) - 1, details(published));
    EXPECT_GT(details(published), 0);
}

TEST_F(TavModelTest, PublishKeysOfTheConfiguration)
{
    TempDir pin;
    FillPublishInput(pin.Dir());
    // A configuration of old: the sourcing entry under its package name, no inventory entry.
    TempDir meta;
    std::filesystem::copy_file(kData + "/meta/Default.mgr", meta.File("Default.mgr"));
    std::string config = ReadFile(kData + "/meta/TavConnectorConfig.xml");
    config.replace(config.find("name=\"Sourcing\""), 15, "name=\"SourcingRecommendations\"");
    config.replace(config.find("name=\"Inventory\""), 16, "name=\"Unused\"");
    std::ofstream(meta.File("TavConnectorConfig.xml")) << config;
    Tcl_SetVar(interp, "tav::metaDataDir", meta.Dir().c_str(), TCL_GLOBAL_ONLY);
    EXPECT_EQ("tav::model: tav xml publish map 'Inventory' not found",
              Eval("tav::model publish -packages {InventoryBuildTargets} {" + out.Dir() + "} {" + pin.Dir() + "}"));
    // The configuration refresh ran first.
    EXPECT_FALSE(Matching(log, "Trace(1): Refreshing Period").empty());
    EXPECT_FALSE(std::filesystem::exists(out.File("inventoryBuildTarget.xml")));
    ASSERT_EQ("ok", Eval("tav::model publish -packages {SourcingRecommendations} {" + out.Dir() + "} {" +
                         pin.Dir() + "}"));
    EXPECT_EQ(ReadFile(kPublish + "/expected/sourcingRecommendation.xml"),
              ReadFile(out.File("sourcingRecommendation.xml")));
}

TEST_F(TavModelTest, ConfigurationErrorsFailTheCommand)
{
    Tcl_UnsetVar(interp, "tav::metaDataDir", TCL_GLOBAL_ONLY);
    EXPECT_EQ("tav::model: Tcl variable tav::metaDataDir is not defined", Refresh("", in, out.Dir()));
    Tcl_SetVar(interp, "tav::metaDataDir", out.Dir().c_str(), TCL_GLOBAL_ONLY);
    EXPECT_EQ("tav::model: cannot load 'TavConnectorConfig.xml'", Refresh("", in, out.Dir()));
}

TEST(TavConnectorCommandCreateTest, UndefinedLibraryVariable)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    try {
        GetTavLibraryDirectory(interp);
        ADD_FAILURE();
    } catch (const KefException& e) {
        EXPECT_STREQ("initialization failed: variable tav::library is undefined", e.what());
    }
    Tcl_DeleteInterp(interp);
}

}  // namespace
