// The process node builder on the sample process package (plant P1 "Plant 1", routing R10
// "Assembly", operation OP5 consuming A "Alpha" or B "Beta", producing C "Gamma", resource set RS1
// "Line" of group G1 on machine M1): the golden output, the substitution, batch, delay, controller,
// resource-set and block lines, and the builder's value helpers.
#include "logcapture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/processstates.h"
#include "connector/parseStates/translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

// Both paths are built while the test program starts, top to bottom within this source, so
// kTestdata has to stay above kPackage. TAV_TESTDATA_DIR must reach the compiler as a quoted
// string literal.
const std::string kTestdata = TAV_TESTDATA_DIR;
const std::string kPackage = kTestdata + "/connector/translator/packages/process.xml";

// Binary mode keeps every byte as stored, which the searches below for text with embedded newlines
// depend on. A path that cannot be opened gives an empty string rather than an error, so a
// conversion that wrote no file shows up as empty text.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at newlines and drops them, so text with or without a final newline gives the same list.
// Blank lines in the middle are kept as empty strings, and empty text gives an empty list.
Strings BuilderLines(const std::string& text)
{
    std::istringstream in(text);
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Fixture holding a translator whose lookup tables are filled by hand, so that only the process
// step runs. GoogleTest builds a fresh object for each test, but ConnectorParameters, the
// BlockRegistry and the command line precision are shared by the whole program, which is why they
// are reset here as well. A test adjusts tables or parameters first, then calls Convert and
// examines lines, log and traces.
class ProcessBuilderTest : public ::testing::Test {
protected:
    ProcessBuilderTest()
    {
        // Whatever an earlier test left in the shared parameters or block groups must go before
        // the first conversion, since both influence or collect what the builder produces.
        ConnectorParameters::ResetInstance();
        ClearBlocks();
        // mkdtemp writes the generated name over the X characters in place, so it needs the
        // mutable buffer of a named string. Each test then works in a directory of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "tav_builder_XXXXXX").string();
        scratch = ::mkdtemp(pattern.data());

        translator.branchMap["P1"] = BranchRecord{"P1", "Plant 1", "6.9", "50.9", "Plant"};
        // Codes and names differ on purpose: names turn up in the node names of the expected lines
        // and codes in their integration ids, as in "PR^DC_SUB^Plant 1^OP5^Beta^Alpha" beside
        // "PR^DC_SUB^P1^OP5^B^A".
        for (const auto& [code, name] : {std::pair<const char*, const char*>{"A", "Alpha"}, {"B", "Beta"}, {"C", "Gamma"}}) {
            CommodityData& item = translator.commodityMap[code];
            item.commodityId = code;
            item.name = name;
            item.planningUom = "EA";
            tav::StorageNode storage;
            storage.branchCode = "P1";
            storage.itemCode = code;
            storage.integrationId = std::string("P1^") + code + "^Standard";
            storage.name = std::string("Plant 1^") + name + "^Standard";
            // The key is branch code, caret, item code, without the storage's own suffix. Keys may
            // repeat: one test below adds a second storage under P1^C and expects arcs for both.
            translator.storageNodes.emplace(std::string("P1^") + code, storage);
        }
        // A machine's time commodity is found by the machine code followed by "-Time". Its
        // planning unit of Hours is the unit in which the expected machine time quantities are
        // written.
        CommodityData& time = translator.resourceMap["M1-Time"];
        time.commodityId = "M1-Time";
        time.name = "Mill-Time";
        time.planningUom = "Hours";
        time.resourceKind = 0;
        tav::MachineNode machine;
        machine.Reset(tav::MachineNode::Machine);
        machine.integrationId = "P1^M1";
        machine.name = "Plant 1^Mill";
        // These three periods are the horizon that the sample bill is matched against. They
        // explain the counts of 3 and 6 in the tests: one line per period, or a standard and a
        // premium line per period.
        for (const char* period : {"2009-01-05", "2009-01-12", "2009-01-19"}) {
            BucketData bucket;
            bucket.SetPeriod(period);
            machine.buckets.push_back(bucket);
        }
        // Fixed production of C at P1 in the first period only.
        BucketData fixed;
        // The quantity 40 comes back as the controller's <min> "40.00" in this one period.
        fixed.SetPeriod("2009-01-05");
        fixed.SetQuantity(40.0);
        translator.fixedProductionMap["P1^C"].push_back(fixed);
        // The map key is the integration id behind the prefix "MA^". The buckets have to be in
        // place before this line, because the map receives its own copy of the node.
        translator.machineNodeMap.emplace("MA^P1^M1", machine);
    }
    // Restores the shared state even when an assertion ended the test early, since GoogleTest
    // destroys the fixture in that case too. The precision goes back to the value read when the
    // fixture was created.
    ~ProcessBuilderTest() override
    {
        std::filesystem::remove_all(scratch);
        ConnectorParameters::ResetInstance();
        CmdLineSetPrecision(savedPrecision);
        ClearBlocks();
    }
    // Empties block groups 0 to 4. Besides the constructor and destructor, ConvertFile calls it,
    // so the block names of one conversion cannot affect the next one in the same test.
    static void ClearBlocks()
    {
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    // Converts the package text (the sample package when empty); "ok" or the failure's text.
    std::string Convert(const std::string& xml = std::string())
    {
        // Empty text selects the sample package on disk, so an empty document cannot be tested
        // through this method; ConvertFile takes a path for that.
        std::string input = kPackage;
        if (!xml.empty()) {
            input = scratch + "/process.xml";
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before the conversion opens it. Later calls in one test overwrite
            // the same input file.
            std::ofstream(input, std::ios::binary) << xml;
        }
        return ConvertFile(input);
    }

    // Runs one conversion and refreshes output, lines, log and traces, so each of them describes
    // the latest call only. The branch, item, storage, machine and fixed production tables stay as
    // they are, which lets a test change them once and then convert several packages. Only a
    // KefException becomes a result text; any other exception leaves the method and fails the
    // test.
    std::string ConvertFile(const std::string& input)
    {
        // A path opened before in the same command would be appended to.
        output = scratch + "/process" + std::to_string(++conversions) + ".imp";
        // What a new command forgets (Initialize would drop the fixture's tables as well).
        translator.processNodeMap.clear();
        translator.routingOperationSetMap.clear();
        translator.routingRecordMap.clear();
        translator.routingNameMap.clear();
        ClearBlocks();
        // The capture has to exist before the conversion starts, and its lines are taken out below
        // while it is still alive.
        testlog::LogCapture capture;
        std::string result = "ok";
        try {
            translator.ConvertProcesses(input, output, false);
        } catch (const KefException& e) {
            result = e.Message();
        }
        log.clear();
        traces.clear();
        // Progress traces are split from the rest so that a test can demand an empty log for a run
        // that still traces its steps. The conditional picks which list receives the line; rfind
        // with position 0 is a test for the prefix.
        for (const std::string& line : capture.Lines())
            (line.rfind("Trace(", 0) == 0 ? traces : log).push_back(line);
        // When the conversion left no file, ReadAll gives empty text and lines ends up empty.
        lines = BuilderLines(ReadAll(output));
        return result;
    }

    // The sample package with one replacement made.
    static std::string Sample(const std::string& from, const std::string& to)
    {
        // Replaces the first occurrence only, so the searched text has to be unique or its first
        // place the wanted one. If it is absent, the test is marked as failed and the unchanged
        // sample is returned. EXPECT is used because the ASSERT macros return without a value and
        // do not compile in a function that returns a string.
        std::string text = ReadAll(kPackage);
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // Compares whole lines, so a missing or additional attribute anywhere in the line makes it
    // false. Starting is the looser form, for a known beginning.
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Keeps file order and duplicates, so the size of the result counts how often a line was
    // written and an index gives the order of writing.
    Strings Starting(const std::string& start) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    // Member initialisers run before the constructor body, so this reads the precision before the
    // fixture or a conversion does anything.
    std::uint32_t savedPrecision = CmdLinePrecision();
    tav::Translator translator;
    std::string scratch;
    // Counts up for every conversion and numbers the output files, so two runs in one test write
    // to process1.imp and process2.imp.
    int conversions = 0;
    std::string output;  // of the last conversion
    Strings lines;
    Strings log;
    Strings traces;
};

// The node part shared by the attach lines of routing R10. Tests append a commodity to it to
// select the lines of one item.
const std::string kRouting = "<node> \"PR^Plant 1^Assembly\" <integrationId> \"PR^P1^R10\"";

TEST_F(ProcessBuilderTest, SamplePackageGivesTheGoldenLines)
{
    ASSERT_EQ(Convert(), "ok");
    // The streamed front() is evaluated only when the check fails, that is when log has at least
    // one entry. On success it never runs, so the empty list is not accessed.
    EXPECT_TRUE(log.empty()) << log.front();
    // Compares the entire output including its order. The single checks that follow name the
    // important lines, so that a difference points at the rule concerned.
    EXPECT_EQ(lines, BuilderLines(ReadAll(kTestdata + "/connector/states/process_builder.imp")));

    EXPECT_TRUE(Has("addnodetoset \"BL^Plant 1^Assembly\" \"PR^Plant 1^Assembly\" \"PR^P1^R10\""));
    for (const char* period : {"2009-01-05", "2009-01-12", "2009-01-19"}) {
        SCOPED_TRACE(period);
        const Strings attaches = Starting("addattach " + kRouting + " <commodity> \"Alpha\"");
        // Counts matches instead of asking whether one exists, so a period written twice fails
        // too. Consumption stands on the "in" side with a negative quantity: 2 units of Alpha
        // become "-2.00".
        EXPECT_EQ(1, std::count_if(attaches.begin(), attaches.end(), [&](const std::string& line) {
                      return line.find("<in> \"True\" <quantity> \"-2.00\" <period> \"" + std::string(period) + "\"") !=
                             std::string::npos;
                  }));
    }
    // Only the alternative gets a substitution node, not the primary item. Its name gives the
    // alternative first and the item it replaces second: Beta stands in for Alpha.
    EXPECT_EQ(Starting("addnode <type> \"Process\" <name> \"PR^DC_SUB^"),
              Strings{"addnode <type> \"Process\" <name> \"PR^DC_SUB^Plant 1^OP5^Beta^Alpha\" <integrationId> "
                      "\"PR^DC_SUB^P1^OP5^B^A\" <Category> \"Manufacturing\" <x> \"850\" <y> \"10\""});

    // Lot multiple 4, routing time 2.5, fixed production 40 in the first period.
    EXPECT_TRUE(Has("addnode <type> \"Batch\" <name> \"BA^MF^Plant 1^Assembly^Gamma\" <integrationId> "
                    "\"BA^MF^P1^R10^C\" <Category> \"Manufacturing\" <x> \"850\" <y> \"10\" <batchsize> \"4.00\" "
                    "<period> \"2009-01-05\""));
    // The routing time of 2.5 comes out as a delay of 3.00, a whole number of periods, whereas the
    // lot multiple of 4 above passes through unchanged.
    EXPECT_TRUE(Has("addnode <type> \"Delay\" <name> \"DL^MF^Plant 1^Assembly^Gamma\" <integrationId> "
                    "\"DL^MF^P1^R10^C\" <Category> \"Manufacturing\" <period> \"2009-01-05\" <periodstodelay> \"3.00\" "
                    "<x> \"850\" <y> \"10\""));
    EXPECT_TRUE(Has("addnode <type> \"ControllerSingle\" <name> \"CS^MF_PRD^Plant 1^Gamma\" <integrationId> "
                    "\"CS^MF_PRD^P1^C\" <Category> \"Manufacturing\" <userDefinedField1> \"Inter-Organization\" "
                    "<x> \"850\" <y> \"10\" <uom> \"EA\" <period> \"2009-01-05\" <min> \"40.00\" <cost> \"0\" "
                    "<undercost> \"10000\" <overcost> \"10000\""));

    // Resource set RS1 "Line" of OP5 "Assemble", fed by the all-of-set node of group G1.
    EXPECT_TRUE(Has("addnode <type> \"Process\" <name> \"PR^Plant 1^Assembly^Line\" <integrationId> "
                    "\"PR^P1^R10^OP5^RS1\" <Category> \"Manufacturing\" <x> \"850\" <y> \"10\""));
    EXPECT_TRUE(Has("addcommodity <name> \"Line:Assemble-Time\" <commodityId> \"RS1:OP5-Time\" <description> \"\" "
                    "<planningUom> \"Hours\""));
    // The commodity is planned in Hours, so the other two units carry how many of them make one
    // hour: 60.00 and 3600.00.
    EXPECT_EQ(Starting("addUomToCommodity"),
              (Strings{"addUomToCommodity <commodityName> \"Line:Assemble-Time\" <commodityId> \"RS1:OP5-Time\" "
                       "<uom> \"Minutes\" <planningFactor> \"1\" <uomFactor> \"60.00\"",
                       "addUomToCommodity <commodityName> \"Line:Assemble-Time\" <commodityId> \"RS1:OP5-Time\" "
                       "<uom> \"Seconds\" <planningFactor> \"1\" <uomFactor> \"3600.00\""}));
    EXPECT_TRUE(Has("addnode <type> \"Process\" <name> \"PR^Plant 1^Assembly^Line^G1\" <integrationId> "
                    "\"PR^P1^R10^OP5^RS1^G1\" <Category> \"Manufacturing\" <x> \"860\" <y> \"20\""));
    // A 30-minute bucket of a "Minutes" bill is half an hour of machine time.
    EXPECT_TRUE(Has("addattach <node> \"PR^Plant 1^Assembly^Line^G1\" <integrationId> \"PR^P1^R10^OP5^RS1^G1\" "
                    "<commodity> \"Mill-Time\" <commodityId> \"M1-Time\" <uom> \"Hours\" <in> \"True\" "
                    "<quantity> \"-0.50\" <period> \"2009-01-05\""));
    EXPECT_EQ(Starting("addarc <commodity> \"Mill-Time\"").size(), 6u);  // standard and premium, per period

    // Branch blocks last; the group goes to block group 0.
    EXPECT_EQ(lines.back(), "addnodetoset \"BL^MF^Plant 1\" \"BL^MF^Plant 1^Production\"");
    // The registry is keyed by block name and holds the branch code. It can be checked here
    // because ConvertFile clears it before a conversion and not after.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(0).at("BL^MF^Plant 1"), "P1");
}

TEST_F(ProcessBuilderTest, EachFurtherAlternativeExtendsTheSubstitutionPrefix)
{
    // C joins as a third choice behind A and B. Its first bucket lies in a period the primary has,
    // its second, 2009-01-26, in one the primary lacks, so both sources of the output quantity are
    // exercised. The text ends with the closing tag because that tag is what it replaces.
    const std::string third =
        "<consumedItemBom><itemCode>C</itemCode><branchCode>P1</branchCode><bucketList>"
        "<bucket startDate=\"2009-01-05\"><quantity>5</quantity><preference>3</preference></bucket>"
        "<bucket startDate=\"2009-01-26\"><quantity>6</quantity></bucket></bucketList></consumedItemBom>"
        "</consumedItemBomList>";
    ASSERT_EQ(Convert(Sample("</consumedItemBomList>", third)), "ok");
    const Strings nodes = Starting("addnode <type> \"Process\" <name> \"PR^DC_SUB");
    ASSERT_EQ(nodes.size(), 2u);
    // The first alternative has the prefix DC_SUB and the second DC_SUB^DC_SUB, so the prefix
    // grows with the position in the list.
    EXPECT_EQ(nodes[1], "addnode <type> \"Process\" <name> \"PR^DC_SUB^DC_SUB^Plant 1^OP5^Gamma^Alpha\" "
                        "<integrationId> \"PR^DC_SUB^DC_SUB^P1^OP5^C^A\" <Category> \"Manufacturing\" <x> \"850\" "
                        "<y> \"40\"");
    const std::string node = "<node> \"PR^DC_SUB^DC_SUB^Plant 1^OP5^Gamma^Alpha\" "
                             "<integrationId> \"PR^DC_SUB^DC_SUB^P1^OP5^C^A\"";
    // The output is the primary's quantity where the primary has the period, else the alternative's own.
    EXPECT_TRUE(Has("addattach " + node + " <commodity> \"Alpha\" <commodityId> \"A\" <uom> \"EA\" <in> \"False\" "
                    "<quantity> \"2.00\" <period> \"2009-01-05\""));
    // The primary has no bucket on 2009-01-26, so the alternative's own 6 is used, and the line
    // carries no <uom>. In the shared period, 5 of Gamma go in and 2.00 of Alpha come out.
    EXPECT_TRUE(Has("addattach " + node + " <commodity> \"Alpha\" <commodityId> \"A\" <in> \"False\" "
                    "<quantity> \"6.00\" <period> \"2009-01-26\""));
    EXPECT_TRUE(Has("addattach " + node + " <commodity> \"Gamma\" <commodityId> \"C\" <uom> \"EA\" <in> \"True\" "
                    "<quantity> \"-5.00\" <period> \"2009-01-05\""));
}

TEST_F(ProcessBuilderTest, WithoutBatchesTheDelayIsFedByTheRoutingNode)
{
    // Parameters are set after the fixture has reset them and before Convert reads them; the
    // destructor undoes the change.
    ConnectorParameters::Instance().manufactureBatch = false;
    ASSERT_EQ(Convert(), "ok");
    EXPECT_TRUE(Starting("addnode <type> \"Batch\"").empty());
    // With the batch node gone, the arc into the delay starts at the routing node itself, so the
    // chain from routing to delay stays connected.
    EXPECT_TRUE(Has("addarc <commodity> \"Gamma\" <commodityId> \"C\" <to> \"DL^MF^Plant 1^Assembly^Gamma\" "
                    "<toId> \"DL^MF^P1^R10^C\" <period> \"2009-01-05\" <from> \"PR^Plant 1^Assembly\" "
                    "<fromId> \"PR^P1^R10\""));
}

TEST_F(ProcessBuilderTest, ConstantBucketsWriteTheFirstBucketOnlyAndNoPeriods)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Convert(), "ok");
    // The condition also holds for an empty output, so the counts below are needed to show that
    // lines were written at all.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("<period>") != std::string::npos; }));
    EXPECT_EQ(Starting("addattach " + kRouting + " <commodity> \"Alpha\"").size(), 1u);
    EXPECT_EQ(Starting("addnode <type> \"Delay\"").size(), 1u);
    // One standard and one premium arc for the single bucket, against 6 arcs over three periods in
    // the golden run.
    EXPECT_EQ(Starting("addarc <commodity> \"Mill-Time\"").size(), 2u);
}

TEST_F(ProcessBuilderTest, ResourcesWithoutMachineCommodityOrFullHorizonAreSkippedWithAWarning)
{
    struct Case {
        const char* name;
        std::string xml;
        Strings log;
    };
    std::string shortBill = ReadAll(kPackage);
    // The pattern spans a line break and the indentation of the package, so reformatting
    // process.xml means changing it too. An unmatched pattern makes replace throw
    // std::out_of_range. Without this element the bill has one capacity fewer than it has periods.
    const std::string lastCapacity = "<capacityRequired>4</capacityRequired>\n                </implementingResource>";
    shortBill.replace(shortBill.find(lastCapacity), lastCapacity.size(), "</implementingResource>");
    // M7 has a time commodity of kind 2 but no node. That kind turns the lookup key from
    // "MA^P1^M7" into the "TL^P1^M7" seen in the warning, while M9, with no entry at all, is
    // looked up under "MA^".
    translator.resourceMap["M7-Time"] = CommodityData();
    translator.resourceMap["M7-Time"].resourceKind = 2;
    // M8 is the reverse case: its node exists, so the machine lookup succeeds and the missing
    // "M8-Time" is what gets reported.
    tav::MachineNode machine8;
    machine8.Reset(tav::MachineNode::Machine);
    translator.machineNodeMap.emplace("MA^P1^M8", machine8);
    const Case cases[] = {
        {"no machine", Sample("<resourceCode>M1</resourceCode>", "<resourceCode>M9</resourceCode>"),
         {"Warning(1): ProcessState: Machine node \"MA^P1^M9\" is not found in the resourceNodeMap."}},
        {"a tool is looked up as a tool", Sample("<resourceCode>M1</resourceCode>", "<resourceCode>M7</resourceCode>"),
         {"Warning(1): ProcessState: Machine node \"TL^P1^M7\" is not found in the resourceNodeMap."}},
        {"no time commodity", Sample("<resourceCode>M1</resourceCode>", "<resourceCode>M8</resourceCode>"),
         {"Warning(1): ProcessState: Commodity \"M8-Time\" is not found in the commodityMap."}},
        {"one bucket short", shortBill,
         {"Warning(1): OperationBOR sizes for TimeVaryngEventList and ImplementingResourceList are not the same.",
          "Warning(1): ProcessState: horizon size mismatch in AllOf-Set process node."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Convert(c.xml), "ok");
        // Compares the complete log, so a second warning for the same resource would fail. M9
        // lacks both node and commodity and yet yields only the machine warning, which shows that
        // the machine is looked up first.
        EXPECT_EQ(log, c.log);
        EXPECT_TRUE(Starting("addarc <commodity> \"Mill-Time\"").empty());
        // The all-of-set node still hands its own time to the resource-set node in every period.
        EXPECT_EQ(Starting("addarc <commodity> \"AllofSet-Time\"").size(), 3u);
    }
}

TEST_F(ProcessBuilderTest, WithoutMachinesThereAreNoResourceSetLines)
{
    // An empty machine map drops the resource-set part altogether, with neither nodes nor time
    // commodity. That differs from the test above, where the map has entries but not the wanted
    // one, and the resource-set node is still supplied.
    translator.machineNodeMap.clear();
    ASSERT_EQ(Convert(), "ok");
    EXPECT_TRUE(Starting("addnode <type> \"Process\" <name> \"PR^Plant 1^Assembly^Line").empty());
    EXPECT_TRUE(Starting("addcommodity").empty());
}

TEST_F(ProcessBuilderTest, ASecondStorageOfTheItemOnlyAddsArcsIntoTheController)
{
    tav::StorageNode second;
    second.integrationId = "P1^C^Cold";
    second.name = "Plant 1^Gamma^Cold";
    // Uses the same key as the fixture's storage of C, so the item now has two storages at P1.
    translator.storageNodes.emplace("P1^C", second);
    ASSERT_EQ(Convert(), "ok");
    // Still one controller for each of the three periods, not one per storage.
    EXPECT_EQ(Starting("addnode <type> \"ControllerSingle\"").size(), 3u);
    const std::string delayToController =
        "addarc <commodity> \"Gamma\" <commodityId> \"C\" <from> \"DL^MF^Plant 1^Assembly^Gamma\" "
        "<fromId> \"DL^MF^P1^R10^C\" <to> \"CS^MF_PRD^Plant 1^Gamma\" <toId> \"CS^MF_PRD^P1^C\" "
        "<period> \"2009-01-05\"";
    // The identical arc is written once for each storage, hence twice, while the arcs leaving the
    // controller stay at one per period and none of the lines leads to the second storage.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), delayToController), 2);
    EXPECT_EQ(Starting("addarc <commodity> \"Gamma\" <commodityId> \"C\" <from> \"CS^MF_PRD^Plant 1^Gamma\"").size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("ST^DC^P1^C^Cold"), std::string::npos) << line;
}

TEST_F(ProcessBuilderTest, RoutingsOfOneNameAndBranchShareTheirBlocks)
{
    // A second routing R11 of P1, also named "Assembly", over the same operation set.
    const std::string xml = Sample(
        "</branchRoutingList>",
        "<branchRouting><routingCode>R11</routingCode><branchCode>P1</branchCode></branchRouting></branchRoutingList>");
    std::string text = xml;
    // The line break and the two spaces are part of the match, which picks the end of the last
    // routing in the list rather than the end of an inner element.
    const std::string routingEnd = "</routing>\n  </routingList>";
    text.replace(text.find(routingEnd), routingEnd.size(),
                 "</routing><routing><routingCode>R11</routingCode><routingName>Assembly</routingName>"
                 "<operationSetList><operationSet><operationSetCode>OS1</operationSetCode><operationCode>OP5"
                 "</operationCode></operationSet></operationSetList></routing></routingList>");
    const std::string setsEnd = "</branchOperationSetList>";
    text.replace(text.find(setsEnd), setsEnd.size(),
                 "<branchOperationSet><routingCode>R11</routingCode><branchOrGroup>P1</branchOrGroup>"
                 "<operationSetCode>OS1</operationSetCode><preferredOperation>OP5</preferredOperation>"
                 "</branchOperationSet></branchOperationSetList>");
    ASSERT_EQ(Convert(text), "ok");
    EXPECT_EQ(Starting("blockset \"BL^Plant 1^Assembly\"").size(), 1u);
    // Both routings are called "Assembly", so the prefix without the integration id matches the
    // lines of R10 and R11: two members in one block that is declared once.
    EXPECT_EQ(Starting("addnodetoset \"BL^Plant 1^Assembly\" \"PR^Plant 1^Assembly\"").size(), 2u);
    EXPECT_EQ(Starting("blockset \"BL^MF^Plant 1^Process\"").size(), 1u);
    EXPECT_EQ(Starting("addnodetoset \"BL^MF^Plant 1^Process\" \"BL^Plant 1^Assembly\"").size(), 1u);
    // One controller per branch, item and period: the second routing's delay only adds arcs into it.
    EXPECT_EQ(Starting("addnode <type> \"ControllerSingle\"").size(), 3u);
    // The <fromId> restricts the match to R11's delay, which has one arc for each of the three
    // periods.
    EXPECT_EQ(Starting("addarc <commodity> \"Gamma\" <commodityId> \"C\" <from> \"DL^MF^Plant 1^Assembly^Gamma\" "
                       "<fromId> \"DL^MF^P1^R11^C\" <to> \"CS^MF_PRD^Plant 1^Gamma\"")
                  .size(),
              3u);
}

TEST_F(ProcessBuilderTest, ValueHelpers)
{
    // A missing key counts as zero when accumulating: 1.5, then 1.5 + 2.0 = 3.5, then 3.5 - 0.5 =
    // 3.0, with the total kept in the map. ValueOrInsert stores only the first value, so the later
    // 7.0 is ignored and 4.0 comes back.
    tav::ProcessState::ValueMap values;
    EXPECT_DOUBLE_EQ(tav::ProcessState::AccumulateValue(values, "k", 1.5), 1.5);
    EXPECT_DOUBLE_EQ(tav::ProcessState::AccumulateValue(values, "k", 2.0), 3.5);
    EXPECT_DOUBLE_EQ(tav::ProcessState::AccumulateValue(values, "k", -0.5), 3.0);
    EXPECT_DOUBLE_EQ(values.at("k"), 3.0);
    EXPECT_DOUBLE_EQ(tav::ProcessState::ValueOrInsert(values, "v", 4.0), 4.0);
    EXPECT_DOUBLE_EQ(tav::ProcessState::ValueOrInsert(values, "v", 7.0), 4.0);
}

TEST_F(ProcessBuilderTest, RoutingWithoutOperationSetsJoinsNoBlock)
{
    // P9 is not in the branch table and R5 has no routing entry. The expected node name "PR^^R5"
    // therefore has an empty branch name and the routing code in place of a name, while the id
    // keeps P9.
    const std::string xml =
        "<vopr-extract><branchRoutingList><branchRouting><routingCode>R5</routingCode><branchCode>P9</branchCode>"
        "</branchRouting></branchRoutingList></vopr-extract>";
    BlockRegistry::Instance().GroupAt(0).clear();
    ASSERT_EQ(Convert(xml), "ok");
    // The node alone: its branch's process and production sets have no members, so neither their
    // blocks (tav_ui would refuse them: no such set) nor the branch's group are written.
    EXPECT_EQ(lines, (Strings{
                         "addnode <type> \"Process\" <name> \"PR^^R5\" <integrationId> \"PR^P9^R5\" <Category> "
                         "\"Manufacturing\" <x> \"750\" <y> \"10\"",
                     }));
    // The searched name ends after the caret because the unknown branch contributes an empty name
    // to its block.
    EXPECT_TRUE(BlockRegistry::Instance().FindInGroup0("BL^MF^").empty());
}

}  // namespace

TEST_F(ProcessBuilderTest, EachRoutingOfAnOperationGetsItsResourceSetsOnItsOwnNode)
{
    // R11 over the same operation OP5, listed for R11 twice, and R12 over another operation OP6
    // with no resource set: the resource set of OP5 belongs to R10 and R11, once each.
    std::string text = Sample(
        "</branchRoutingList>",
        "<branchRouting><routingCode>R11</routingCode><branchCode>P1</branchCode></branchRouting>"
        "<branchRouting><routingCode>R12</routingCode><branchCode>P1</branchCode></branchRouting></branchRoutingList>");
    const std::string routingEnd = "</routing>\n  </routingList>";
    // R11 lists OP5 under two operation sets, OS1 and OS2, to show that a repeated operation does
    // not repeat the resource-set node. R12 only refers to OP6, which has no resource set.
    text.replace(text.find(routingEnd), routingEnd.size(),
                 "</routing><routing><routingCode>R11</routingCode><routingName>Second</routingName>"
                 "<operationSetList><operationSet><operationSetCode>OS1</operationSetCode><operationCode>OP5"
                 "</operationCode></operationSet><operationSet><operationSetCode>OS2</operationSetCode>"
                 "<operationCode>OP5</operationCode></operationSet></operationSetList></routing>"
                 "<routing><routingCode>R12</routingCode><routingName>Third</routingName>"
                 "<operationSetList><operationSet><operationSetCode>OS1</operationSetCode><operationCode>OP6"
                 "</operationCode></operationSet></operationSetList></routing></routingList>");
    const std::string setsEnd = "</branchOperationSetList>";
    text.replace(text.find(setsEnd), setsEnd.size(),
                 "<branchOperationSet><routingCode>R11</routingCode><branchOrGroup>P1</branchOrGroup>"
                 "<operationSetCode>OS1</operationSetCode><preferredOperation>OP5</preferredOperation>"
                 "</branchOperationSet><branchOperationSet><routingCode>R12</routingCode><branchOrGroup>P1"
                 "</branchOrGroup><operationSetCode>OS1</operationSetCode><preferredOperation>OP6"
                 "</preferredOperation></branchOperationSet></branchOperationSetList>");
    ASSERT_EQ(Convert(text), "ok");
    const std::string setNode = "addnode <type> \"Process\" <name> \"PR^Plant 1^";
    // The routing code in the integration id keeps the nodes apart: RS1 of OP5 appears once below
    // R10 and once below R11, even though both come from the same operation.
    EXPECT_EQ(Starting(setNode + "Assembly^Line\" <integrationId> \"PR^P1^R10^OP5^RS1\"").size(), 1u);
    EXPECT_EQ(Starting(setNode + "Second^Line\" <integrationId> \"PR^P1^R11^OP5^RS1\"").size(), 1u);
    EXPECT_TRUE(Starting(setNode + "Third^Line").empty());
    // Every period's lines name their own nodes, though the walk alternates between them.
    for (const char* routing : {"Assembly", "Second"}) {
        SCOPED_TRACE(routing);
        const std::string code = std::string(routing) == "Assembly" ? "R10" : "R11";
        // The closing quotation mark is left off here and in id, so the same beginnings serve the
        // routing node, by adding a quote, and its resource-set node, by adding "^Line" or
        // "^OP5^RS1" first.
        const std::string node = "<node> \"PR^Plant 1^" + std::string(routing);
        const std::string id = "<integrationId> \"PR^P1^" + code;
        for (const char* period : {"2009-01-05", "2009-01-12", "2009-01-19"}) {
            const std::string when = std::string(" <period> \"") + period + "\"";
            // Together the three lines form a chain for each period: the resource-set node takes
            // in one AllofSet-Time, puts out one Line:Assemble-Time, and the routing node consumes
            // that. A line attached to the other routing's node would break the chain.
            EXPECT_TRUE(Has("addattach " + node + "\" " + id + "\" <commodity> \"Line:Assemble-Time\" <commodityId> "
                            "\"RS1:OP5-Time\" <in> \"True\" <quantity> \"-1.0\"" + when));
            EXPECT_TRUE(Has("addattach " + node + "^Line\" " + id + "^OP5^RS1\" <commodity> \"Line:Assemble-Time\" "
                            "<commodityId> \"RS1:OP5-Time\" <in> \"False\" <quantity> \"1.0\"" + when));
            EXPECT_TRUE(Has("addattach " + node + "^Line\" " + id + "^OP5^RS1\" <commodity> \"AllofSet-Time\" "
                            "<commodityId> \"AllofSet-Time\" <in> \"True\" <quantity> \"-1.0\"" + when));
        }
    }
}

// The package's four lists in any order give the same lines: the first pass has read the routing
// tables before the second reads an operation.
TEST_F(ProcessBuilderTest, TheListsGiveTheSameLinesInAnyOrder)
{
    const std::string text = ReadAll(kPackage);
    // Cuts out one list including both tags. The 3 stands for the characters "</" and ">" around
    // the name: for routingList, 11 letters give a closing tag of 14 characters. The leading "<"
    // in the search keeps routingList from matching inside branchRoutingList.
    const auto list = [&](const std::string& name) {
        const std::size_t begin = text.find("<" + name + ">");
        const std::size_t end = text.find("</" + name + ">");
        EXPECT_TRUE(begin != std::string::npos && end != std::string::npos) << name;
        return text.substr(begin, end + name.size() + 3 - begin);
    };
    const std::string branchRoutings = list("branchRoutingList"), routings = list("routingList"),
                      branchSets = list("branchOperationSetList"), operations = list("operationList");
    const Strings golden = BuilderLines(ReadAll(kTestdata + "/connector/states/process_builder.imp"));
    // Two of the orders put the operations before every table they refer to, and the third puts
    // them between the tables.
    const Strings orders[] = {
        {operations, branchRoutings, routings, branchSets},
        {operations, branchSets, routings, branchRoutings},
        {branchRoutings, operations, branchSets, routings},
    };
    for (const Strings& order : orders) {
        std::string document = "<vopr-extract version=\"3.4\">";
        for (const std::string& part : order)
            document += part;
        document += "</vopr-extract>";
        // Sixty characters reach past the root tag into the first list, enough to show in a
        // failure which list came first.
        SCOPED_TRACE(document.substr(0, 60));
        ASSERT_EQ(Convert(document), "ok");
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(lines, golden);
    }
}

// A document that fails anywhere, in its tables or its operations, before or after the other
// lists, or an empty file, fails the step and leaves no output file at all. A fault the first pass
// meets is reported before "Finished PreProcessState"; one only the second pass meets after it.
TEST_F(ProcessBuilderTest, ADocumentThatFailsMidwayLeavesNoFile)
{
    const std::string text = ReadAll(kPackage);
    const std::string lastLot = "<available>no</available><lotMultiple>4</lotMultiple>";
    const std::string operationsEnd = "</operationList>";
    struct Case {
        const char* name;
        std::string xml;
        std::string error;  // empty: the parser's own message
        // Tells whether the run got through the first pass, and so whether the "Finished
        // PreProcessState" trace is expected.
        bool firstPassEnds;
    };
    // A lot multiple is only judged when the second pass reads the operations, so that case
    // completes the first pass. The bad setup time sits in a routing table, which the first pass
    // reads even when it follows the operations. Broken markup stops the first pass too, as that
    // pass goes through the whole document.
    const Case cases[] = {
        {"cut inside the operations", text.substr(0, text.find("<implementingResourceList>")), "", false},
        {"the last lot multiple 0", Sample(lastLot, "<available>no</available><lotMultiple>0</lotMultiple>"),
         "OperationBOR lotMultiple element is 0.0.", true},
        {"a table after the operations with a bad time",
         Sample(operationsEnd, operationsEnd + "<routingList><routing><routingCode>R10</routingCode><temporalRelation>"
                               "<setupTime>soon</setupTime></temporalRelation></routing></routingList>"),
         "Value not a double: soon", false},
        {"an unclosed element after the operations", Sample(operationsEnd, operationsEnd + "<routingList>"), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = Convert(c.xml);
        EXPECT_NE(result, "ok");
        if (!c.error.empty()) {
            EXPECT_EQ(result, c.error);
        }
        // ConvertFile sets output before it converts, so this looks for the very file that the
        // failed run would have written.
        EXPECT_FALSE(std::filesystem::exists(output));
        Strings expected{"Trace(1): ConvertProcesses"};
        if (c.firstPassEnds)
            expected.push_back("Trace(1): Finished PreProcessState");
        EXPECT_EQ(traces, expected);
    }
    const std::string empty = scratch + "/empty.xml";
    std::ofstream(empty, std::ios::binary).close();
    // Calls ConvertFile directly, because Convert would take empty text as a request for the
    // sample package.
    EXPECT_NE(ConvertFile(empty), "ok");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(traces, Strings{"Trace(1): ConvertProcesses"});
    // Nothing else was left behind (no temporary file either).
    std::size_t files = 0;
    // The inputs written by this test end in .xml and are left out of the count; everything else
    // in the directory, an .imp file or one with another ending, adds one.
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        files += entry.path().extension() == ".xml" ? 0 : 1;
    EXPECT_EQ(files, 0u);
}
