// Process package states: the preprocessing pass (routing tables and Process node lines) and the
// process pass (operations, produced and consumed bills of material, resource sets, time-varying
// events, implementing resources, routing lot multiples), their warnings and failures.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/preprocessstates.h"
#include "connector/parseStates/processstates.h"
#include "connector/parseStates/translator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using statetest::Strings;

// What a process pass collected, taken at the end of its root element (the state is deleted right
// after).
struct Collected {
    // Keyed by branch code and operation code joined with the concatenator, such as "P1^OP5"; each
    // group holds its item sets by set code. producedBoms uses the same key.
    std::map<std::string, tav::ConsumedBomGroup> consumedBoms;
    // Keyed by operation code, then resource set code, such as "OP5^RS1". The bills inside carry
    // their own three-part key of branch, operation and resource group, such as "P1^OP5^G1".
    std::map<std::string, tav::ResourceSetData> resourceSets;
    std::map<std::string, tav::ProducedBomGroup> producedBoms;
    // Takes its type from the state's own member, so a change of the container there needs no edit
    // here. Read by routing code, it gives one bucket per period.
    decltype(tav::ProcessState::routingLotMultiples) routingLotMultiples;
    // The last operation code that was not empty, as it stood when the root element ended.
    std::string currentOperationCode;
    // Stays false when a failure stops the pass before the root element ends, which lets a test
    // tell a broken-off pass from one that ran through and found nothing.
    bool ended = false;
};

// Lets the real state do its work and copies its result maps out at the last moment they exist. A
// test cannot read the state after the parse, so it reads the Collected object instead.
class CollectingProcessState : public tav::ProcessState {
public:
    // The tables handed to the base all come from the one translator. Routings that a preceding
    // PreProcess call stored there are therefore the ones this pass looks up.
    CollectingProcessState(std::ostream& out, tav::Translator& t, Collected& collected)
        : ProcessState(out, t.processNodeMap, t.routingOperationSetMap, t.routingRecordMap, t.resourceMap,
                       t.commodityMap, t.storageNodes, t.machineNodeMap, t.branchMap, t.routingNameMap,
                       t.fixedProductionMap, t.operationRoutingMap, t.routingTimeMap, t),
          collected(collected)
    {
    }
    void OnEndElement() override
    {
        // The base must run first: lot multiples are held back until the pass ends and are then
        // applied to the routings, so a copy taken before this call would have routingLotMultiples
        // still empty.
        ProcessState::OnEndElement();
        // The ends of inner elements leave here. Copying on them would take half-filled maps and
        // set ended too early.
        if (!IsElement("vopr-extract"))
            return;
        // The braced values are matched to the fields of Collected by position, so the two orders
        // have to change together.
        collected = {consumedBoms, resourceSets, producedBoms, routingLotMultiples, currentOperationCode, true};
    }

private:
    // Refers to the fixture's object, which outlives the state; a copy held here would be lost
    // with the state.
    Collected& collected;
};

// Drives either pass on a fixture file or on inline XML and holds what the tests then check.
// GoogleTest builds a new fixture for each test, so the translator's tables and the scratch folder
// start fresh, while two passes run within one test share them.
class ProcessStatesTest : public statetest::StateTest {
protected:
    ProcessStatesTest()
    {
        // P1 is the branch the tests treat as known. Its name "Plant A" becomes the middle part of
        // the Process node names, whereas P9, which is not entered, leaves that part empty.
        translator.branchMap["P1"] = BranchRecord{"P1", "Plant A", "0", "0", "Plant"};
        // mkdtemp needs the six X at the end of the pattern and overwrites them in place, hence a
        // modifiable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "tav_process_XXXXXX").string();
        scratch = ::mkdtemp(pattern.data());
    }
    // Removes the folder with its contents, so package files and converted output written there
    // need no clean-up in the tests.
    ~ProcessStatesTest() override { std::filesystem::remove_all(scratch); }

    // Runs the first pass and returns "ok" or the text of the failure. The results are read from
    // the translator's own tables, which the state receives here, and a later Process call in the
    // same test builds on them.
    std::string PreProcess(const std::string& fileOrXml)
    {
        return Parse(FileOf(fileOrXml), [&](std::ostream& out) {
            return new tav::PreProcessState(out, translator.processNodeMap, translator.routingOperationSetMap,
                                            translator.routingRecordMap, translator.routingNameMap,
                                            translator.operationRoutingMap, translator.routingTimeMap, translator);
        });
    }

    // A fixture of the states folder, or (text starting with "<") the given XML in a scratch file.
    std::string FileOf(const std::string& fileOrXml) const
    {
        // Anything that does not begin with "<" is passed on as a file name, the empty text
        // included.
        if (fileOrXml.empty() || fileOrXml[0] != '<')
            return fileOrXml;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the parse opens it. The name is always the same: a second inline
        // document replaces the first, and a test can use just one at a time.
        std::ofstream(scratch + "/package.xml", std::ios::binary) << fileOrXml;
        // Made relative to the states folder so that both kinds of argument end up as names of the
        // same form, like "process_routings.xml".
        return std::filesystem::relative(scratch + "/package.xml", statetest::kStates).string();
    }

    // Runs the second pass alone and returns "ok" or the text of the failure. A test that needs
    // routings either calls PreProcess first or fills operationRoutingMap by hand.
    std::string Process(const std::string& fileOrXml)
    {
        const std::string file = FileOf(fileOrXml);
        // Cleared before the parse, since a failing pass never reaches the copy at the root's end.
        // Without this, a loop over cases would see the maps and the ended flag of the case
        // before.
        collected = Collected();
        return Parse(file, [&](std::ostream& out) { return new CollectingProcessState(out, translator, collected); });
    }

    // One operation OP5 whose body is given.
    static std::string Operation(const std::string& body)
    {
        // Code and name stand ahead of the body because a code reaches only the lists that start
        // after it. With the code behind the body, keys would read "P1^" in place of "P1^OP5".
        return "<vopr-extract><operationList><operation><operationCode>OP5</operationCode>"
               "<operationName>Assemble</operationName>" +
               body + "</operation></operationList></vopr-extract>";
    }
    // A bill of resources of RS1 at P1 with the given buckets and implementing resources.
    static std::string Bor(const std::string& buckets, const std::string& resources,
                           const std::string& unit = "Hours")
    {
        // Group, unit and branch must all be filled for the bill to be kept, so passing an empty
        // unit is the way to have it dropped. The buckets stand ahead of the resources whose
        // quantities are calculated from them.
        return Operation("<resourceSetList><resourceSet><resourceSetCode>RS1</resourceSetCode>"
                         "<resourceSetName>Line</resourceSetName><operationBorList><operationBor>"
                         "<resourceGroupName>G1</resourceGroupName><durationUnit>" +
                         unit + "</durationUnit><branchCode>P1</branchCode><bucketList>" + buckets +
                         "</bucketList><implementingResourceList>" + resources +
                         "</implementingResourceList></operationBor></operationBorList></resourceSet>"
                         "</resourceSetList>");
    }
    // Consumed item bills of set S1 at P1: (item, bucket contents) in document order.
    static std::string Consumed(const std::vector<std::pair<std::string, std::string>>& boms)
    {
        // Each pair becomes one bill with a single bucket, and every bucket has the same start
        // date, so the cases differ in items, bucket contents and document order alone.
        std::string body;
        for (const auto& [item, bucket] : boms)
            body += "<consumedItemBom><itemCode>" + item + "</itemCode><branchCode>P1</branchCode><bucketList>"
                    "<bucket startDate=\"2009-01-05\">" + bucket + "</bucket></bucketList></consumedItemBom>";
        return Operation("<consumedItemSetList><consumedItemSet><consumedItemSetCode>S1</consumedItemSetCode>"
                         "<consumedItemBomList>" + body + "</consumedItemBomList></consumedItemSet>"
                         "</consumedItemSetList>");
    }

    // Gives the item codes in the order in which the set stores them. A missing group or set makes
    // at() throw, which fails the test and does not pass as an empty order.
    Strings SetOrder(const std::string& key = "P1^OP5", const std::string& set = "S1") const
    {
        Strings codes;
        for (const tav::ProcessBomEntry& entry : collected.consumedBoms.at(key).itemSets.at(set).entries)
            codes.push_back(entry.code);
        return codes;
    }

    // Shared by the passes of one test: the first fills its routing tables and the second reads
    // them.
    tav::Translator translator;
    // Result of the latest Process call; the one before is discarded.
    Collected collected;
    // Path of the test's own temporary folder, without a closing slash, so file names are appended
    // with "/".
    std::string scratch;
};

// ---- preprocessing pass ---------------------------------------------------------------------------

TEST_F(ProcessStatesTest, PreprocessingWritesOneProcessNodePerBranchRoutingAndFillsTheRoutingTables)
{
    ASSERT_EQ(PreProcess("process_routings.xml"), "ok");
    // Builds the expected line from the parts that vary. The x value is the same for every node,
    // while y starts at 10 and grows by 30 with each node in key order: 10, 40, 70.
    const auto node = [](const std::string& name, const std::string& id, int y) {
        return "addnode <type> \"Process\" <name> \"" + name + "\" <integrationId> \"" + id +
               "\" <Category> \"Manufacturing\" <x> \"750\" <y> \"" + std::to_string(y) + "\"";
    };
    // Key order; the repeated branch routing is dropped; an unknown branch leaves its name part empty;
    // a routing without a name is named by its code.
    EXPECT_EQ(lines, (Strings{node("PR^Plant A^Assembly", "PR^P1^R100", 10), node("PR^Plant A^R200", "PR^P1^R200", 40),
                              node("PR^^Assembly", "PR^P9^R100", 70)}));
    EXPECT_TRUE(log.empty());

    // The key is the integration id of the node line, so it is made of codes. The display name,
    // with the branch and routing names, is not used for lookup.
    const tav::ProcessNode& first = translator.processNodeMap.at("PR^P1^R100");
    EXPECT_EQ(first.routingCode, "R100");
    EXPECT_EQ(first.routingName, "Assembly");
    EXPECT_EQ(first.branchCode, "P1");
    EXPECT_TRUE(first.processSteps.empty());
    EXPECT_EQ(translator.processNodeMap.at("PR^P1^R200").routingName, "R200");

    // One entry per routing code, however many branches use it: R100 has nodes at P1 and P9 but
    // appears once. R200 is entered under its own code for want of a name.
    EXPECT_EQ(translator.routingNameMap, (tav::RoutingNameMap{{"R100", "Assembly"}, {"R200", "R200"}}));
    // Setup times 1 and 2 count; the relation before the operation sets and the one naming an unknown
    // set add nothing.
    EXPECT_EQ(translator.routingTimeMap, (tav::RoutingTimeMap{{"R100", 3.0}}));
    EXPECT_EQ(translator.operationRoutingMap,
              (tav::OperationRoutingMap{{"OP5", {"R100", "R200"}}, {"OP6", {"R100"}}}));
    // Flattens the table to "key:first/second" so that one comparison covers both parts. R100
    // occurs three times as a key, so a routing keeps an entry for each of its operation sets.
    Strings sets;
    for (const auto& [routing, entry] : translator.routingOperationSetMap)
        sets.push_back(routing + ":" + entry.first + "/" + entry.second);
    EXPECT_EQ(sets, (Strings{"R100:R100/OS1", "R100:R100/OS2", "R100:R100/OS3", "R200:R200/OS9"}));
    // The size is checked before the lookup to show that this is the sole record. Its key joins
    // branch or group, routing and operation set.
    ASSERT_EQ(translator.routingRecordMap.size(), 1u);
    const tav::BranchOperationSetData& record = translator.routingRecordMap.at("P1^R100^OS1");
    EXPECT_EQ(record.branchOrGroup, "P1");
    EXPECT_EQ(record.routingCode, "R100");
    EXPECT_EQ(record.operationSetCode, "OS1");
    EXPECT_EQ(record.preferredOperation, "OP5");
}

TEST_F(ProcessStatesTest, PreprocessingKeysAndNamesFollowTheConcatenator)
{
    // Has to be set before the parse, because the keys are joined while the tables are being
    // filled. The same character then shows up in node names, integration ids and record keys.
    ConnectorParameters::Instance().SetConcatenator("#");
    ASSERT_EQ(PreProcess("process_routings.xml"), "ok");
    // Ends the test here when nothing was written, so that lines[0] below is never read from an
    // empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "addnode <type> \"Process\" <name> \"PR#Plant A#Assembly\" <integrationId> \"PR#P1#R100\" "
                        "<Category> \"Manufacturing\" <x> \"750\" <y> \"10\"");
    EXPECT_TRUE(translator.routingRecordMap.count("P1#R100#OS1"));
}

TEST_F(ProcessStatesTest, PreprocessingFailuresEndThePass)
{
    EXPECT_EQ(PreProcess("<foo/>"), "expected \"vopr-extract\" as the first tag, but got \"foo\"");
    // The branch routing is complete and valid, and the bad setup time comes after it. This gives
    // the check on lines its meaning: a node was ready to be written when the pass failed.
    EXPECT_EQ(PreProcess("<vopr-extract><branchRoutingList><branchRouting><routingCode>R1</routingCode>"
                         "<branchCode>P1</branchCode></branchRouting></branchRoutingList><routingList><routing>"
                         "<temporalRelation><setupTime>soon</setupTime></temporalRelation></routing>"
                         "</routingList></vopr-extract>"),
              "Value not a double: soon");
    // The node lines are written only at the end of the document.
    EXPECT_TRUE(lines.empty());
}

// ---- process pass: the worked example -------------------------------------------------------------

TEST_F(ProcessStatesTest, WorkedExampleFillsConsumedProducedAndResourceSetMaps)
{
    // Entered by hand because this test skips the first pass. Without a routing for OP5 the lot
    // multiples would have nowhere to go, and the last two checks would fail.
    translator.operationRoutingMap["OP5"] = {"R10"};
    ASSERT_EQ(Process("../translator/packages/process.xml"), "ok");
    ASSERT_TRUE(collected.ended);
    // The streamed message is evaluated only when the check fails, which means the log has at
    // least one entry, so log[0] is not read from an empty list.
    EXPECT_TRUE(log.empty()) << log[0];
    // This pass fills maps for later steps and writes no import lines of its own here.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(collected.currentOperationCode, "OP5");

    ASSERT_EQ(collected.consumedBoms.size(), 1u);
    const tav::ConsumedBomGroup& consumed = collected.consumedBoms.at("P1^OP5");
    EXPECT_EQ(consumed.branchCode, "P1");
    EXPECT_EQ(consumed.operationCode, "OP5");
    EXPECT_EQ(SetOrder(), (Strings{"A", "B"}));
    // Item A of the set, the entry that stands first in preference order.
    const tav::ProcessBomEntry& alpha = consumed.itemSets.at("S1").entries.front();
    EXPECT_EQ(consumed.itemSets.at("S1").setCode, "S1");
    EXPECT_TRUE(alpha.consumed);
    EXPECT_EQ(alpha.preference, 1);
    // The entry key is the item code with a flag for consumed: "A^True" here, "C^False" for the
    // produced item below. An item that is both consumed and produced thus has two distinct keys.
    EXPECT_EQ(alpha.Key(), "A^True");
    ASSERT_EQ(alpha.buckets.size(), 3u);
    EXPECT_EQ(alpha.buckets.front().Period(), "2009-01-05");
    EXPECT_DOUBLE_EQ(alpha.buckets.front().Quantity(), 2.0);
    EXPECT_DOUBLE_EQ(alpha.buckets.front().Cost(), 0.1);

    ASSERT_EQ(collected.producedBoms.size(), 1u);
    const tav::ProducedBomGroup& produced = collected.producedBoms.at("P1^OP5");
    ASSERT_EQ(produced.entries.size(), 1u);
    const tav::ProcessBomEntry& gamma = produced.entries.front();
    EXPECT_EQ(gamma.Key(), "C^False");
    // Minus 1 stands for no preference.
    EXPECT_EQ(gamma.preference, -1);
    ASSERT_EQ(gamma.buckets.size(), 3u);
    EXPECT_DOUBLE_EQ(gamma.buckets.back().Quantity(), 1.0);
    EXPECT_DOUBLE_EQ(gamma.buckets.back().Cost(), 0.75);
    EXPECT_EQ(gamma.buckets.back().Period(), "2009-01-19");

    ASSERT_EQ(collected.resourceSets.size(), 1u);
    const tav::ResourceSetData& line = collected.resourceSets.at("OP5^RS1");
    EXPECT_EQ(line.operationName, "Assemble");
    EXPECT_EQ(line.resourceSetName, "Line");
    ASSERT_EQ(line.bors.size(), 1u);
    const tav::OperationBorData& bor = line.bors.at("P1^OP5^G1");
    EXPECT_EQ(bor.durationUnit, "Minutes");
    EXPECT_EQ(bor.resourceSetCode, "RS1");
    ASSERT_EQ(bor.periods.size(), 3u);
    EXPECT_FALSE(bor.periods.back().available);
    ASSERT_EQ(bor.resources.size(), 1u);
    // Turned into text to compare the whole list at once; std::to_string always writes six
    // decimals. The quantity of a resource in a period is capacity times duration divided by lot
    // multiple.
    Strings quantities;
    for (const tav::BomBucket& bucket : bor.resources.front().buckets)
        quantities.push_back(std::to_string(bucket.Quantity()));
    // 4 × 30 ÷ 4, and 0 where the period is not available.
    EXPECT_EQ(quantities, (Strings{"30.000000", "30.000000", "0.000000"}));
    EXPECT_EQ(bor.resources.front().code, "M1");

    // R10 has the lot multiples of OP5's three periods although the process pass was given no
    // first pass: the hand-made entry above is the link between the two.
    ASSERT_EQ(collected.routingLotMultiples.count("R10"), 1u);
    EXPECT_EQ(collected.routingLotMultiples.at("R10").size(), 3u);
}

TEST_F(ProcessStatesTest, ProcessPassWithoutOperationListCollectsNothing)
{
    // A package without operations is valid. The pass reaches its end with empty maps, which
    // differs from a failure, where ended would be false.
    ASSERT_EQ(Process("<vopr-extract><routingList/></vopr-extract>"), "ok");
    EXPECT_TRUE(collected.ended);
    EXPECT_TRUE(collected.consumedBoms.empty() && collected.producedBoms.empty() && collected.resourceSets.empty());
}

// ---- implementing resources and lot multiples -----------------------------------------------------

TEST_F(ProcessStatesTest, ImplementingResourceQuantitiesPairBucketsAndCapacitiesByPosition)
{
    // With capacity 2 this bucket gives 2 × 3 ÷ 4 = 1.5, a result that would change if any of the
    // three factors were left out.
    const std::string bucket3 = "<bucket startDate=\"2009-01-05\"><duration>3</duration><available>yes</available>"
                                "<lotMultiple>4</lotMultiple></bucket>";
    // Leaves out duration and availability to test their defaults. Capacity 3 gives 3 × 1 ÷ 2 =
    // 1.5, so the duration counts as 1 and the period as available.
    const std::string onlyLot = "<bucket startDate=\"2009-01-12\"><lotMultiple>2</lotMultiple></bucket>";
    // The lot multiple is still needed, since a bucket without one ends the pass even when the
    // period is not available. "No" here and "yes" above are both accepted as booleans.
    const std::string off = "<bucket startDate=\"2009-01-19\"><available>No</available><lotMultiple>1</lotMultiple>"
                            "</bucket>";
    struct Case {
        const char* name;
        std::string xml;
        std::vector<double> quantities;
        Strings log;
    };
    // Expected when a resource has fewer capacities than the bill has buckets. The opposite case,
    // more capacities than buckets, gives no warning.
    const std::string shortWarning =
        "Warning(1): OperationBOR sizes for TimeVaryngEventList and ImplementingResourceList are not the same.";
    // In the case with too few capacities, the second gives 1 × 1 ÷ 2 = 0.5 and the third bucket
    // gets no entry at all, not a zero. In the case with an empty capacity, that element takes no
    // position: 2 goes to the first bucket (1.5) and 4 to the second, 4 × 1 ÷ 2 = 2.
    const Case cases[] = {
        {"duration 3, lot 4, capacity 2", Bor(bucket3, "<implementingResource><resourceCode>M1</resourceCode>"
                                                        "<capacityRequired>2</capacityRequired></implementingResource>"),
         {1.5}, {}},
        {"defaults: available, duration 1", Bor(onlyLot, "<implementingResource><resourceCode>M1</resourceCode>"
                                                          "<capacityRequired>3</capacityRequired></implementingResource>"),
         {1.5}, {}},
        {"not available gives 0", Bor(off, "<implementingResource><resourceCode>M1</resourceCode>"
                                           "<capacityRequired>3</capacityRequired></implementingResource>"),
         {0.0}, {}},
        {"fewer capacities than buckets", Bor(bucket3 + onlyLot + off,
                                              "<implementingResource><resourceCode>M1</resourceCode>"
                                              "<capacityRequired>2</capacityRequired><capacityRequired>1</capacityRequired>"
                                              "</implementingResource>"),
         {1.5, 0.5}, {shortWarning}},
        {"surplus capacities ignored", Bor(bucket3, "<implementingResource><resourceCode>M1</resourceCode>"
                                                    "<capacityRequired>2</capacityRequired><capacityRequired>9</capacityRequired>"
                                                    "</implementingResource>"),
         {1.5}, {}},
        {"empty capacity shifts the next", Bor(bucket3 + onlyLot,
                                               "<implementingResource><resourceCode>M1</resourceCode>"
                                               "<capacityRequired></capacityRequired><capacityRequired>2</capacityRequired>"
                                               "<capacityRequired>4</capacityRequired></implementingResource>"),
         {1.5, 2.0}, {"Warning(1): OperationBOR capacityRequired element is empty."}},
        {"no buckets read, no quantities", Bor("", "<implementingResource><resourceCode>M1</resourceCode>"
                                                          "<capacityRequired>2</capacityRequired></implementingResource>"),
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT leaves the whole test, so the cases behind it are not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_EQ(Process(c.xml), "ok");
        const tav::OperationBorData& bor = collected.resourceSets.at("OP5^RS1").bors.at("P1^OP5^G1");
        ASSERT_EQ(bor.resources.size(), 1u);
        std::vector<double> quantities;
        for (const tav::BomBucket& bucket : bor.resources.front().buckets)
            quantities.push_back(bucket.Quantity());
        // Exact comparison of doubles works here because the expected values, such as 0.5, 1.5 and
        // 2.0, have exact binary forms. A new case with a result like 0.1 would need a tolerance.
        EXPECT_EQ(quantities, c.quantities);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(ProcessStatesTest, LotMultiplesKeepTheLargestValuePerPeriodForEveryRoutingOfTheOperation)
{
    // Two routings share the operation, so both must end up with the same periods and values.
    translator.operationRoutingMap["OP5"] = {"R10", "R20"};
    // The first three buckets are one period, since "2009-1-5" is normalised to "2009-01-05". The
    // largest value, 6, stands in the middle, so neither keeping the first (4) nor keeping the
    // last (5) would pass.
    const std::string buckets = "<bucket startDate=\"2009-1-5\"><lotMultiple>4</lotMultiple></bucket>"
                                "<bucket startDate=\"2009-01-05\"><lotMultiple>6</lotMultiple></bucket>"
                                "<bucket startDate=\"2009-01-05\"><lotMultiple>5</lotMultiple></bucket>"
                                "<bucket startDate=\"2009-01-12\"><lotMultiple>2</lotMultiple></bucket>";
    // The resource list is empty: lot multiples come from the time buckets and need no
    // implementing resource.
    ASSERT_EQ(Process(Bor(buckets, "")), "ok");
    for (const char* routing : {"R10", "R20"}) {
        SCOPED_TRACE(routing);
        const std::vector<tav::BomBucket>& lots = collected.routingLotMultiples.at(routing);
        ASSERT_EQ(lots.size(), 2u);
        EXPECT_EQ(lots.front().Period(), "2009-01-05");
        EXPECT_DOUBLE_EQ(lots.front().Quantity(), 6.0);
        EXPECT_DOUBLE_EQ(lots.back().Quantity(), 2.0);
    }
    // No routing other than the two named for OP5 may have been given an entry.
    EXPECT_EQ(collected.routingLotMultiples.size(), 2u);
}

TEST_F(ProcessStatesTest, LotMultiplesReadBeforeTheRoutingListReachTheRoutingsItGives)
{
    // OP5's lot multiples come first, then OP6's, then the routings, which the first pass has read:
    // R10 uses both operations, R20 only OP6. A routing's value of a period is the largest of its
    // operations'.
    const auto lots = [](const char* operation, const std::string& values) {
        std::string buckets;
        // Each character of values is one lot multiple in a bucket of its own, all in the same
        // period, so "27" means 2 and then 7. Values are therefore limited to single digits.
        for (const char value : values)
            buckets += "<bucket startDate=\"2009-01-05\"><lotMultiple>" + std::string(1, value) +
                       "</lotMultiple></bucket>";
        // The bill names no resource group, unit or branch. Its lot multiples count all the same,
        // because they are recorded by operation and period.
        return std::string("<operation><operationCode>") + operation +
               "</operationCode><resourceSetList><resourceSet><resourceSetCode>RS1</resourceSetCode>"
               "<operationBorList><operationBor><bucketList>" +
               buckets + "</bucketList></operationBor></operationBorList></resourceSet></resourceSetList></operation>";
    };
    const auto routing = [](const char* code, const std::string& operations) {
        std::string sets;
        // Each character is the last digit of an operation: "56" gives set S5 with OP5 and set S6
        // with OP6.
        for (const char operation : operations)
            sets += std::string("<operationSet><operationSetCode>S") + operation +
                    "</operationSetCode><operationCode>OP" + operation + "</operationCode></operationSet>";
        return std::string("<routing><routingCode>") + code + "</routingCode><operationSetList>" + sets +
               "</operationSetList></routing>";
    };
    // The operations stand ahead of the routings on purpose. During the second pass the lot
    // multiples are read before the routing list of the same document comes by.
    const std::string document = "<vopr-extract><operationList>" + lots("OP5", "27") + lots("OP6", "4") +
                                 "</operationList><routingList>" + routing("R10", "56") + routing("R20", "6") +
                                 "</routingList></vopr-extract>";
    // The first pass reads the whole document and stores which routings use which operation. The
    // second pass depends on that table, so the two calls cannot be swapped.
    ASSERT_EQ(PreProcess(document), "ok");
    ASSERT_EQ(Process(document), "ok");
    ASSERT_EQ(collected.routingLotMultiples.size(), 2u);
    // R10 takes the larger of OP5's 7 and OP6's 4, and R20 has just OP6's 4. The first pair spells
    // out its type because the loop must deduce one element type from the list, which a bare pair
    // of braces does not provide.
    for (const auto& [code, value] : {std::pair<const char*, double>{"R10", 7.0}, {"R20", 4.0}}) {
        SCOPED_TRACE(code);
        const std::vector<tav::BomBucket>& kept = collected.routingLotMultiples.at(code);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front().Period(), "2009-01-05");
        EXPECT_DOUBLE_EQ(kept.front().Quantity(), value);
    }
}

TEST_F(ProcessStatesTest, RoutingLookupsOfTheProcessState)
{
    translator.operationRoutingMap["OP5"] = {"R10", "R20"};
    std::ostringstream out;
    // Built directly and never given a document, so the lot multiple methods can be called one by
    // one and the point at which the values are applied can be seen between the calls.
    tav::ProcessState state(out, translator.processNodeMap, translator.routingOperationSetMap,
                            translator.routingRecordMap, translator.resourceMap, translator.commodityMap,
                            translator.storageNodes, translator.machineNodeMap, translator.branchMap,
                            translator.routingNameMap, translator.fixedProductionMap, translator.operationRoutingMap,
                            translator.routingTimeMap, translator);
    // Answers from the operation's list of routings. A routing not in the list and an operation
    // not in the table both give false.
    EXPECT_TRUE(state.OperationInRouting("R20", "OP5"));
    EXPECT_FALSE(state.OperationInRouting("R30", "OP5"));
    EXPECT_FALSE(state.OperationInRouting("R10", "OP9"));

    // An operation no routing uses changes nothing, but its date is still checked.
    state.currentOperationCode = "OP9";
    // Records under the state's current operation code, which therefore has to be set before the
    // call.
    state.RecordLotMultiple("2009-01-05", 3.0);
    state.ApplyLotMultiples();
    EXPECT_TRUE(state.routingLotMultiples.empty());
    // The date is checked while recording, before it matters whether a routing uses the operation,
    // so OP9 does not shield a bad date.
    EXPECT_THROW(state.RecordLotMultiple("2009-13-45", 3.0), KefException);

    state.currentOperationCode = "OP5";
    state.RecordLotMultiple("2009-01-05", 3.0);
    // A smaller value after a larger one must not replace it: of 3 and 1, 3 remains.
    state.RecordLotMultiple("2009-01-05", 1.0);
    // Kept until the pass's end, where they are applied in one run.
    EXPECT_TRUE(state.routingLotMultiples.empty());
    state.ApplyLotMultiples();
    // The lookup normalises the date as well, so "2009-1-5" finds the value stored for
    // "2009-01-05".
    EXPECT_DOUBLE_EQ(state.RoutingLotMultiple("2009-1-5", "R20"), 3.0);
    // 0 means that nothing is recorded, whether the period or the routing is unknown. It cannot be
    // mistaken for a real lot multiple, since a package with 0 is refused.
    EXPECT_DOUBLE_EQ(state.RoutingLotMultiple("2009-01-12", "R20"), 0.0);
    EXPECT_DOUBLE_EQ(state.RoutingLotMultiple("2009-01-05", "R30"), 0.0);
    EXPECT_TRUE(out.str().empty());
}

// ---- consumed item preferences --------------------------------------------------------------------

TEST_F(ProcessStatesTest, ConsumedItemsStandInPreferenceOrder)
{
    // Wraps the value without checking it; a bill meant to have no preference passes an empty
    // bucket body, because an empty preference element ends the pass.
    const auto pref = [](const std::string& value) { return "<preference>" + value + "</preference>"; };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> boms;
        Strings order;
    };
    // The case with four items fixes the outcome for mixed input: C with 1 moves ahead of A and B,
    // while D with 2 stays behind B with 3. An item without a preference holds minus 1 and so
    // stands ahead of 1, whichever of the two is read first.
    const Case cases[] = {
        {"5 then 3", {{"A", pref("5")}, {"B", pref("3")}}, {"B", "A"}},
        {"3 then 5", {{"A", pref("3")}, {"B", pref("5")}}, {"A", "B"}},
        {"equal keep document order", {{"A", pref("5")}, {"B", pref("5")}}, {"A", "B"}},
        {"2, 3, 1, 2 give 1, 2, 3, 2", {{"A", pref("2")}, {"B", pref("3")}, {"C", pref("1")}, {"D", pref("2")}},
         {"C", "A", "B", "D"}},
        {"none goes in front of 1", {{"A", pref("1")}, {"B", ""}}, {"B", "A"}},
        {"1 goes behind none", {{"A", ""}, {"B", pref("1")}}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the collected maps, so set S1 starts empty every time and the order
        // is decided by this case's bills alone.
        ASSERT_EQ(Process(Consumed(c.boms)), "ok");
        EXPECT_EQ(SetOrder(), c.order);
    }
}

TEST_F(ProcessStatesTest, TheFirstPreferenceOfAnEntryWins)
{
    const std::string xml =
        Operation("<consumedItemSetList><consumedItemSet><consumedItemSetCode>S1</consumedItemSetCode>"
                  "<consumedItemBomList><consumedItemBom><itemCode>A</itemCode><branchCode>P1</branchCode>"
                  "<bucketList><bucket startDate=\"2009-01-05\"><preference>4</preference></bucket>"
                  "<bucket startDate=\"2009-01-12\"><preference>later</preference><quantity></quantity></bucket>"
                  "</bucketList></consumedItemBom></consumedItemBomList></consumedItemSet></consumedItemSetList>");
    // Passes although the second preference, "later", is not a number: once the entry has a
    // preference, further ones are not converted. As a first preference the same text would end
    // the pass.
    ASSERT_EQ(Process(xml), "ok");
    const tav::ProcessBomEntry& entry = collected.consumedBoms.at("P1^OP5").itemSets.at("S1").entries.front();
    EXPECT_EQ(entry.preference, 4);
    // The second bucket is kept in spite of its ignored preference and empty quantity.
    ASSERT_EQ(entry.buckets.size(), 2u);
    // An empty quantity costs a warning that names the period, whereas one made of blanks ends the
    // pass.
    EXPECT_EQ(log, Strings{"Warning(1): ConsumedItemBOM quantity in period \"2009-01-12\" is empty."});

    // A preference with all bits set is the value that stands for none: a later one is taken.
    ASSERT_EQ(Process(Operation("<consumedItemSetList><consumedItemSet><consumedItemSetCode>S1</consumedItemSetCode>"
                                "<consumedItemBomList><consumedItemBom><itemCode>A</itemCode><branchCode>P1</branchCode>"
                                "<bucketList><bucket startDate=\"2009-01-05\"><preference>4294967295</preference>"
                                "</bucket><bucket startDate=\"2009-01-12\"><preference>3</preference></bucket>"
                                "</bucketList></consumedItemBom></consumedItemBomList></consumedItemSet>"
                                "</consumedItemSetList>")),
              "ok");
    // 4294967295 is 2^32 − 1, which becomes minus 1 as a signed int. The entry therefore still
    // counts as having no preference when the second bucket brings 3.
    EXPECT_EQ(collected.consumedBoms.at("P1^OP5").itemSets.at("S1").entries.front().preference, 3);
}

// ---- codes carried down, warnings and dropped records ---------------------------------------------

TEST_F(ProcessStatesTest, CodesReachOnlyTheListsThatStartAfterThem)
{
    // The set code after the bill list and the operation code after the produced list are not seen.
    const std::string xml =
        "<vopr-extract><operationList><operation><producedItemList><producedItem><itemCode>C</itemCode>"
        "<producedItemBomList><producedItemBom><branchCode>P1</branchCode></producedItemBom></producedItemBomList>"
        "</producedItem></producedItemList><operationCode>OP7</operationCode>"
        "<consumedItemSetList><consumedItemSet><consumedItemBomList><consumedItemBom><itemCode>A</itemCode>"
        "<branchCode>P1</branchCode></consumedItemBom></consumedItemBomList>"
        "<consumedItemSetCode>S9</consumedItemSetCode></consumedItemSet></consumedItemSetList>"
        "<operationCode></operationCode></operation></operationList></vopr-extract>";
    ASSERT_EQ(Process(xml), "ok");
    // The operation code was still unknown when the produced list began, so the second part of the
    // key is empty. The bill is kept under "P1^" and is not moved once OP7 is read.
    EXPECT_TRUE(collected.producedBoms.count("P1^"));
    // OP7 came before this list and is in the key, while the set code came after its bills, which
    // leaves the set under an empty code.
    EXPECT_EQ(SetOrder("P1^OP7", ""), Strings{"A"});
    // An empty code leaves the current operation as it was.
    EXPECT_EQ(collected.currentOperationCode, "OP7");
    EXPECT_EQ(log, Strings{"Warning(1): Operation operationCode element is empty."});
}

TEST_F(ProcessStatesTest, ProducedBillsOfOneBranchAndOperationShareAGroup)
{
    // The inner part follows the branch code, so a case can place the quantity ahead of the bucket
    // list, behind it, or leave the list out.
    const auto bom = [](const std::string& item, const std::string& branch, const std::string& inner) {
        return "<producedItem><itemCode>" + item + "</itemCode><producedItemBomList><producedItemBom><branchCode>" +
               branch + "</branchCode>" + inner + "</producedItemBom></producedItemBomList></producedItem>";
    };
    const std::string xml = Operation(
        "<producedItemList>" +
        bom("C", "P1", "<quantity>2</quantity><bucketList><bucket startDate=\"2009-1-5\">"
                       "<productionOverheadCost></productionOverheadCost></bucket></bucketList>") +
        bom("D", "P1", "<bucketList><bucket startDate=\"2009-01-05\"/></bucketList><quantity>7</quantity>") +
        bom("C", "P2", "<quantity></quantity>") + "</producedItemList>");
    ASSERT_EQ(Process(xml), "ok");
    const tav::ProducedBomGroup& p1 = collected.producedBoms.at("P1^OP5");
    // The branch and operation form the key and the item does not, so C and D become two entries
    // of one group in document order, while C at P2 opens a second group.
    ASSERT_EQ(p1.entries.size(), 2u);
    EXPECT_EQ(p1.entries.front().code, "C");
    EXPECT_EQ(p1.entries.front().buckets.front().Period(), "2009-01-05");
    // The quantity of the bill, 2, was read before its bucket list and is handed to the bucket.
    EXPECT_DOUBLE_EQ(p1.entries.front().buckets.front().Quantity(), 2.0);
    // A quantity after the bucket list has no effect on the buckets.
    EXPECT_DOUBLE_EQ(p1.entries.back().buckets.front().Quantity(), 0.0);
    // A bill without buckets is still recorded as an entry.
    EXPECT_TRUE(collected.producedBoms.at("P2^OP5").entries.front().buckets.empty());
    // An empty cost names the period and an empty quantity names item and operation. Neither drops
    // the bill.
    EXPECT_EQ(log, (Strings{"Warning(1): ProducedItemBOM productionOverheadCost in period \"2009-01-05\" is empty.",
                            "Warning(1): ProducedItemBOM quantity with item \"C\" and operation \"OP5\" is empty."}));
}

TEST_F(ProcessStatesTest, BillsWithoutBranchCodeAreSkippedWithAWarning)
{
    const std::string xml = Operation(
        "<producedItemList><producedItem><itemCode>C</itemCode><producedItemBomList><producedItemBom>"
        "<quantity>1</quantity></producedItemBom></producedItemBomList></producedItem></producedItemList>"
        "<consumedItemSetList><consumedItemSet><consumedItemSetCode>S1</consumedItemSetCode><consumedItemBomList>"
        "<consumedItemBom><itemCode>A</itemCode></consumedItemBom></consumedItemBomList></consumedItemSet>"
        "</consumedItemSetList>");
    // A missing branch code would leave the group key incomplete, so the bill is dropped, but the
    // pass itself goes on and succeeds.
    ASSERT_EQ(Process(xml), "ok");
    EXPECT_TRUE(collected.producedBoms.empty());
    EXPECT_TRUE(collected.consumedBoms.empty());
    // The exact list shows one warning per bill, in document order.
    EXPECT_EQ(log, (Strings{"Warning(1): producedItemBom of item \"C\" in operation \"OP5\" has no branchCode; skipped.",
                            "Warning(1): consumedItemBom of item \"A\" in operation \"OP5\" has no branchCode; skipped."}));
}

TEST_F(ProcessStatesTest, ResourceSetWarningsAndDroppedBillsOfResources)
{
    // A valid bucket with a lot multiple, so that no bill below ends the pass for the lack of one.
    const std::string lot = "<bucket startDate=\"2009-01-05\"><lotMultiple>1</lotMultiple></bucket>";
    // Group and unit are what the cases vary: G1 has an empty unit, and G2 comes twice with
    // different units to show which of the two is kept.
    const auto bor = [&](const std::string& group, const std::string& unit) {
        return "<operationBor><resourceGroupName>" + group + "</resourceGroupName><durationUnit>" + unit +
               "</durationUnit><branchCode>P1</branchCode><bucketList>" + lot + "</bucketList></operationBor>";
    };
    // The last set has an empty code followed by a filled one. The empty element gives a warning,
    // and RS2 is then taken as the code.
    const std::string xml = Operation(
        "<resourceSetList>"
        "<resourceSet><resourceSetCode>RS1</resourceSetCode><resourceSetName>Line</resourceSetName>"
        "<operationBorList>" + bor("G1", "") + bor("G2", "Hours") + bor("G2", "Minutes") + "</operationBorList>"
        "</resourceSet>"
        "<resourceSet><resourceSetCode>RS1</resourceSetCode><resourceSetName>Other</resourceSetName></resourceSet>"
        "<resourceSet><resourceSetCode></resourceSetCode><resourceSetCode>RS2</resourceSetCode>"
        "<resourceSetName></resourceSetName></resourceSet>"
        "</resourceSetList>");
    ASSERT_EQ(Process(xml), "ok");
    // Three entries and no more: the repeated set RS1 and the second bill of G2 are dropped
    // without a message. The dropped G1 bill does get one.
    EXPECT_EQ(log, (Strings{
                       "Warning(1): One or more elements( resourceGroupName, durationUnit, branchCode ) in the "
                       "operationBor are empty for operationCode \"OP5\" and resourceSetCode \"RS1\".",
                       "Warning(1): OperationBorList resourceSetCode element for operationCode \"OP5\" is empty.",
                       "Warning(1): OperationBorList resourceSetName element for operationCode \"OP5\" is empty.",
                   }));
    const tav::ResourceSetData& first = collected.resourceSets.at("OP5^RS1");
    // The repeated set is dropped whole; of two bills of one group the first stays.
    EXPECT_EQ(first.resourceSetName, "Line");
    // G1 is gone for its empty unit and the two G2 bills share one key, which leaves a single
    // entry.
    ASSERT_EQ(first.bors.size(), 1u);
    EXPECT_EQ(first.bors.at("P1^OP5^G2").durationUnit, "Hours");
    // An empty name takes the code.
    EXPECT_EQ(collected.resourceSets.at("OP5^RS2").resourceSetName, "RS2");
}

// ---- failures --------------------------------------------------------------------------------------

TEST_F(ProcessStatesTest, MalformedValuesEndThePass)
{
    // A valid lot multiple, added where something else is the fault under test, so that the
    // missing value cannot be what ends the pass.
    const std::string lot = "<lotMultiple>1</lotMultiple>";
    // Takes the attributes as text, leading blank included, so that a bucket can be written
    // without a start date.
    const auto timeBucket = [](const std::string& attributes, const std::string& inner) {
        return Bor("<bucket" + attributes + ">" + inner + "</bucket>", "");
    };
    const auto consumedBucket = [](const std::string& inner) { return Consumed({{"A", inner}}); };
    struct Case {
        const char* name;
        std::string xml;
        std::string error;
        Strings log;
    };
    // Zero is recognised by value, not by spelling: "0e0" is refused like "0.0". An empty lot
    // multiple first gives a warning and then fails as not provided. The lot multiple failures
    // also write an error to the log, while bad booleans, dates, numbers and the wrong root are
    // reported through the returned text alone.
    const Case cases[] = {
        {"lot multiple 0", timeBucket(" startDate=\"2009-01-05\"", "<lotMultiple>0e0</lotMultiple>"),
         "OperationBOR lotMultiple element is 0.0.", {"Error(1): OperationBOR lotMultiple element is 0.0."}},
        {"bucket without lot multiple", timeBucket(" startDate=\"2009-01-05\"", "<lotMultiple></lotMultiple>"),
         "OperationBOR lotMultiple element is 0.0 or is not provided.",
         {"Warning(1): OperationBOR lotMultiple element is empty.",
          "Error(1): OperationBOR lotMultiple element is 0.0 or is not provided."}},
        {"bucket with no lot multiple element", timeBucket(" startDate=\"2009-01-05\"", "<duration>2</duration>"),
         "OperationBOR lotMultiple element is 0.0 or is not provided.",
         {"Error(1): OperationBOR lotMultiple element is 0.0 or is not provided."}},
        {"available not a boolean", timeBucket(" startDate=\"2009-01-05\"", "<available>maybe</available>" + lot),
         "Value not a boolean: maybe", {}},
        {"time bucket without start", timeBucket("", lot), "Required attribute not found: startDate", {}},
        {"invalid start date of a lot multiple", timeBucket(" startDate=\"2009-02-30\"", lot),
         "Invalid date: \"2009-02-30\"", {}},
        {"preference not a number", consumedBucket("<preference>x</preference>"), "Value not a valid unsigned int: x",
         {}},
        {"empty preference", consumedBucket("<preference></preference>"), "Value not a valid unsigned int: ", {}},
        {"quantity of blanks", consumedBucket("<quantity>  </quantity>"), "Value not a double:   ", {}},
        {"wrong root", "<operationList/>", "expected \"vopr-extract\" as the first tag, but got \"operationList\"",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Process(c.xml), c.error);
        EXPECT_EQ(log, c.log);
        // The pass broke off before the end of the root element, so nothing was copied.
        EXPECT_FALSE(collected.ended);
    }
}

TEST_F(ProcessStatesTest, AnOperationBorWithAnEmptyDurationUnitIsLost)
{
    ASSERT_EQ(Process(Bor("<bucket startDate=\"2009-01-05\"><lotMultiple>2</lotMultiple></bucket>",
                          "<implementingResource><resourceCode>M1</resourceCode><capacityRequired>1"
                          "</capacityRequired></implementingResource>",
                          "")),
              "ok");
    // The message is the same for any of the three elements and does not say which one was empty.
    EXPECT_EQ(log, Strings{"Warning(1): One or more elements( resourceGroupName, durationUnit, branchCode ) in the "
                           "operationBor are empty for operationCode \"OP5\" and resourceSetCode \"RS1\"."});
    // The set itself stays, with no bills in it. The time bucket and resource M1 of the dropped
    // bill go with it.
    EXPECT_TRUE(collected.resourceSets.at("OP5^RS1").bors.empty());
}

}  // namespace

// ---- the conversion of the process step ------------------------------------------------------------

TEST_F(ProcessStatesTest, ConvertProcessesRunsBothPassesIntoOneFileAndForgetsEarlierRoutings)
{
    // Lies in the scratch folder, so the fixture's destructor removes it.
    const std::string output = scratch + "/process.imp";
    {
        // The inner block ends this capture before the second one further down begins.
        testlog::LogCapture capture;
        translator.ConvertProcesses(statetest::kStates + "process_routings.xml", output, false);
        const Strings traces = capture.Lines();
        // The order of the traces is the order of the steps: the first pass finishes before the
        // second, and blocking starts after both.
        EXPECT_EQ(traces, (Strings{"Trace(1): ConvertProcesses", "Trace(1): Finished PreProcessState",
                                   "Trace(1): Finished ProcessState", "Trace(1): Start Blocking",
                                   "Trace(1): Finished ConvertProcesses"}));
    }
    std::ifstream in(output);
    Strings written;
    for (std::string line; std::getline(in, line);)
        written.push_back(line);
    // The Process nodes of the first pass come first.
    ASSERT_GE(written.size(), 3u);
    // The third line is the third node in key order, the one for the unknown branch P9, so the
    // first pass's lines head the file.
    EXPECT_EQ(written[2], "addnode <type> \"Process\" <name> \"PR^^Assembly\" <integrationId> \"PR^P9^R100\" "
                          "<Category> \"Manufacturing\" <x> \"750\" <y> \"70\"");
    // The conversion leaves its output path in the registry, a single shared instance that
    // outlasts the call.
    EXPECT_EQ(BlockRegistry::Instance().BlockFilePath(), output);
    // OP6 is used in the first package but not in the second, so the comparison after the second
    // conversion shows that it has been forgotten.
    EXPECT_EQ(translator.operationRoutingMap.count("OP6"), 1u);

    // The tables kept across commands start anew with the next conversion: only the second
    // package's routings remain (the command's own tables are emptied by Initialize).
    translator.Initialize(nullptr);
    // Initialize leaves this table filled. That makes the checks below meaningful: it is the
    // second conversion that empties it, not this call.
    ASSERT_EQ(translator.routingTimeMap.count("R100"), 1u);
    testlog::LogCapture capture;
    translator.ConvertProcesses(statetest::kStates + "../translator/packages/process.xml", scratch + "/second.imp",
                                false);
    // Compared as a whole, so a leftover OP6, or R100 still listed under OP5, would be noticed.
    EXPECT_EQ(translator.operationRoutingMap, (tav::OperationRoutingMap{{"OP5", {"R10"}}}));
    EXPECT_EQ(translator.routingTimeMap, (tav::RoutingTimeMap{{"R10", 2.5}}));
    // Three nodes came from the first package; the single one left belongs to the second.
    EXPECT_EQ(translator.processNodeMap.size(), 1u);
}
