// Lane states: the lane map, per-period capacity from calendars, the transport chain lines,
// warnings and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/lanestates.h"
#include "connector/parseStates/translator.h"

#include <algorithm>

namespace {

using statetest::Strings;

// Builds small lane packages as XML text, runs them through a LaneState and compares three
// results: the returned text ("ok" or an error), the emitted lines and the log. The fixture's
// translator supplies the branches, items, calendar and storage nodes a lane refers to, and takes
// back the lane map. That translator lives for a whole test, so a test that parses several
// packages clears the lane map between runs when a leftover pair would matter. The block registry
// lives outside the fixture and is emptied before and after each test.
std::string Package(const std::string& lanes)
{
    // The text after the XML declaration has no whitespace between elements, so a character
    // position in a package can be computed; the "cut short" case in DamagedPackagesFail relies on
    // one.
    return "<?xml version=\"1.0\"?>\n<vopr-extract><laneList>" + lanes + "</laneList></vopr-extract>\n";
}

// One lane 10 -> 20 with one transport mode; the mode's inner elements are given.
std::string Lane(const std::string& code, const std::string& mode, const std::string& origin = "10",
                 const std::string& destination = "20")
{
    // With the default branches 10 and 20 a lane refers to records the fixture knows. Passing them
    // swapped gives a second, distinct branch pair that raises no duplicate warning.
    return "<lane><laneCode>" + code + "</laneCode><originBranchCode>" + origin +
           "</originBranchCode><destinationBranchCode>" + destination +
           "</destinationBranchCode><transportModeList><transportMode>" + mode +
           "</transportMode></transportModeList></lane>";
}

// GoogleTest builds a new fixture object for each TEST_F, so the maps below start from the same
// content every time. Loops inside one test share a single translator.
class LaneStatesTest : public statetest::StateTest {
protected:
    LaneStatesTest()
    {
        // Code and name differ on purpose: the expected lines carry names in <name>
        // (CO^DC_TR_C^North^South^TRUCK) and codes in <integrationId> (CO^DC_TR_C^10^20^TRUCK), so
        // a mix-up of the two shows.
        translator.branchMap["10"] = BranchRecord{"10", "North", "0", "0", "DC"};
        translator.branchMap["20"] = BranchRecord{"20", "South", "0", "0", "DC"};
        translator.commodityMap["A"].name = "Bolt";
        translator.commodityMap["B"].name = "Nut";
        CalendarData calendar;
        calendar.SetName("Fleet");
        // The only calendar bucket starts on 2008-01-07 with an uptime of 0.5. A period with
        // another start date finds no uptime, which is why the 2008-01-14 period of kTruck ends
        // with a maximum of 0.00.
        calendar.AddBucket(KefDate("2008-01-07"), 0.5, 0);
        translator.calendarMap["Fleet"] = calendar;
        tav::StorageNode storage;
        // The id is branch code, item code and storage class joined by "^", and it ends in the
        // node's own storageClass. The arcs expected in TransportChainLines start from this node
        // as ST^DC^10^A^Standard.
        storage.integrationId = "10^A^Standard";
        storage.storageClass = "Standard";
        storage.name = "North^Bolt^Standard";
        translator.storageNodes.emplace("10^A", storage);
        // The copy keeps storageClass "Standard" while its id gets another ending, so id and class
        // disagree. TransportChainLines compares the complete output and would fail if an arc
        // started from this node.
        tav::StorageNode other = storage;
        other.integrationId = "10^A^Other";  // not ending in its own class: no arcs
        translator.storageNodes.emplace("10^A", other);
        // The registry is reached through Instance() and outlives the fixture. Block names left by
        // an earlier test would let the GroupAt(...).count checks succeed without this test having
        // registered anything.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }
    ~LaneStatesTest() override
    {
        // Emptying the five groups again keeps this test's blocks from reaching whatever test runs
        // next in the same process.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    // Parses one package and returns "ok" or the error text. Afterwards the inherited lines and
    // log hold the output of this run, so a test can call it repeatedly and compare both in full.
    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) {
            // The state gets the translator's own maps as well as the translator. Tests read
            // translator.laneMap after the run to see what was entered, so the state has to write
            // to that map and not to a copy.
            auto* pState = new tav::LaneState(out, translator.storageNodes, translator.branchMap,
                                              translator.calendarMap, translator.laneMap, translator);
            return pState;
        });
    }

    // The maxima of the supply controller lines, in order.
    Strings Maxima() const
    {
        // Collects one value per period line of a supply controller. With two periods in kTruck
        // the result has two entries, unless constant buckets reduce them to one.
        Strings maxima;
        for (const std::string& line : lines) {
            // The closing quote after Controller is part of the prefix; without it the
            // "ControllerSingle" lines of the items would match too, and those have no <max>
            // field.
            if (line.rfind("addnode <type> \"Controller\"", 0) != 0)
                continue;
            const std::size_t at = line.find("<max> \"");
            // Relies on <max> being the last field of the line. The marker takes 7 characters and
            // the closing quote 1, hence the 8: for <max> "15.00" the rest of the line is 13
            // characters long, and 13 - 8 leaves the 5 of 15.00.
            maxima.push_back(line.substr(at + 7, line.size() - at - 8));
        }
        return maxima;
    }

    // Input and result store of the runs: the constructor fills the lookup maps, and the parsing
    // adds to laneMap. Changes made by one Run are still there for the next Run of the same test.
    tav::Translator translator;
};

// Two periods chosen for their edge cases. The first gives 3 vehicles * 10 * uptime 0.5 = 15.00;
// the second has vehicles but no calendar bucket, so 0.00. Lead times are written as whole
// periods: 1.5 becomes 2.00 and 0.49 becomes 0.00. The bucket list stands before the item list
// because an item takes only the periods read before it.
const char* kTruck =
    "<transportModeCode>TRUCK</transportModeCode><volumeCapacityUom>m3</volumeCapacityUom>"
    "<volumeCapacityPerVehicle>10</volumeCapacityPerVehicle><availabilityCalendar>Fleet</availabilityCalendar>"
    "<bucketList><bucket startDate=\"2008-01-07\"><numberOfVehicles>3</numberOfVehicles>"
    "<costPerVolumeUnit>1.5</costPerVolumeUnit><leadTime>1.5</leadTime></bucket>"
    "<bucket startDate=\"2008-01-14\"><numberOfVehicles>2</numberOfVehicles>"
    "<costPerVolumeUnit>2</costPerVolumeUnit><leadTime>0.49</leadTime></bucket></bucketList>"
    "<itemTransportModeList><itemTransportMode><itemCode>A</itemCode></itemTransportMode>"
    "</itemTransportModeList>";

// A branch pair is directed: 10 to 20 and 20 to 10 are two pairs, each with its own lane.
TEST_F(LaneStatesTest, FirstLaneOfAPairKeepsItAndALaterOneIsWarnedAbout)
{
    // L2 repeats the pair of L1 and must lose; L3 runs the other way and must be entered without a
    // warning.
    ASSERT_EQ(Run(Package(Lane("L1", kTruck) + Lane("L2", kTruck) + Lane("L3", kTruck, "20", "10"))), "ok");
    const tav::LaneMap expected = {{{"10", "20"}, "L1"}, {{"20", "10"}, "L3"}};
    EXPECT_EQ(translator.laneMap, expected);
    // Comparing the whole log also proves that L3 caused no warning. The message names the
    // rejected lane first and the lane already in the map second.
    EXPECT_EQ(log, Strings{"Warning(1): There are multiple lanes (\"L2\" and \"L1\") between the branches \"10\" "
                           "and \"20\"."});
}

// Pins the full output for one lane, one mode and one item. Goods run from the storage node ST
// through the delay DL and the item's controller CS to the shared controller CO, and from there to
// the DC_GR node of the destination.
TEST_F(LaneStatesTest, TransportChainLines)
{
    ASSERT_EQ(Run(Package(Lane("L1", kTruck))), "ok");
    // CO has no item in its name because the items of a lane and mode share it. DL and CS below
    // carry the item, so those two exist once per item.
    const std::string co = "<name> \"CO^DC_TR_C^North^South^TRUCK\" <integrationId> \"CO^DC_TR_C^10^20^TRUCK\"";
    const std::string dl = "<name> \"DL^DC^North^South^Bolt^TRUCK\" <integrationId> \"DL^DC^10^20^A^TRUCK\"";
    const std::string cs = "<name> \"CS^DC_TR_C^North^South^Bolt^TRUCK\" <integrationId> \"CS^DC_TR_C^10^20^A^TRUCK\"";
    const std::string st = "<from> \"ST^DC^North^Bolt^Standard\" <fromId> \"ST^DC^10^A^Standard\"";
    const std::string bolt = "<commodity> \"Bolt\" <commodityId> \"A\"";
    const std::string gr = "<to> \"CO^DC_GR^South\" <toId> \"CO^DC_GR^20\"";
    // Attach lines use the same name and id as the node line, only with <node> in place of <name>.
    // The 6 is the length of that tag.
    auto attach = [&](const std::string& node, const char* in) {
        std::string text = node;
        text.replace(text.find("<name>"), 6, "<node>");
        return "addattach " + text + " " + bolt + " <in> \"" + in + "\"";
    };
    // Turns a node's name and id into the start of an arc by swapping the two tags, of 6 and 15
    // characters. The ids stay untouched, so an arc is bound to exactly the node defined above.
    auto from = [](const std::string& node) {
        std::string text = node;
        text.replace(text.find("<name>"), 6, "<from>");
        text.replace(text.find("<integrationId>"), 15, "<fromId>");
        return text;
    };
    // Same replacement for the end of an arc. The DC_GR target is written out in full instead,
    // since no addnode line for it belongs to this output.
    auto to = [](const std::string& node) {
        std::string text = node;
        text.replace(text.find("<name>"), 6, "<to>");
        text.replace(text.find("<integrationId>"), 15, "<toId>");
        return text;
    };
    // Order is part of the expectation: first the shared controller with its set, attach and arcs,
    // then the item's nodes, sets, attaches and arcs. Unit and position stand only on a node's
    // first period line, so the 2008-01-14 lines are shorter. CO is attached inward only, while DL
    // and CS are attached both ways.
    const Strings expected = {
        "addnode <type> \"Controller\" " + co +
            " <Category> \"Transportation\" <x> \"3400\" <y> \"100\" <uom> \"m3\" <period> \"2008-01-07\" <cost> "
            "\"1.50\" <max> \"15.00\"",
        "addnode <type> \"Controller\" " + co +
            " <Category> \"Transportation\" <period> \"2008-01-14\" <cost> \"2.00\" <max> \"0.00\"",
        "addnodetoset \"BL^DC^South^TransportConstraint\" \"CO^DC_TR_C^North^South^TRUCK\" \"CO^DC_TR_C^10^20^TRUCK\"",
        attach(co, "True"),
        "addarc " + bolt + " " + from(co) + " " + gr + " <period> \"2008-01-07\"",
        "addarc " + bolt + " " + from(co) + " " + gr + " <period> \"2008-01-14\"",
        "addnode <type> \"Delay\" " + dl +
            " <Category> \"Transportation\" <x> \"2600\" <y> \"10\" <period> \"2008-01-07\" <periodstodelay> \"2.00\"",
        "addnode <type> \"ControllerSingle\" " + cs +
            " <Category> \"Transportation\" <userDefinedField1> \"Inter-Organization\" <x> \"3000\" <y> \"10\" "
            "<period> \"2008-01-07\"",
        "addnode <type> \"Delay\" " + dl +
            " <Category> \"Transportation\" <period> \"2008-01-14\" <periodstodelay> \"0.00\"",
        "addnode <type> \"ControllerSingle\" " + cs +
            " <Category> \"Transportation\" <userDefinedField1> \"Inter-Organization\" <period> \"2008-01-14\"",
        "addnodetoset \"BL^DC^South^Delay\" \"DL^DC^North^South^Bolt^TRUCK\" \"DL^DC^10^20^A^TRUCK\"",
        "addnodetoset \"BL^DC^South^TransportConstraint\" \"CS^DC_TR_C^North^South^Bolt^TRUCK\" "
        "\"CS^DC_TR_C^10^20^A^TRUCK\"",
        attach(dl, "True"),
        attach(dl, "False"),
        attach(cs, "True"),
        attach(cs, "False"),
        "addarc " + bolt + " " + st + " " + to(dl) + " <period> \"2008-01-07\"",
        "addarc " + bolt + " <name> \"TRUCK\" " + from(dl) + " " + to(cs) + " <period> \"2008-01-07\"",
        "addarc " + bolt + " " + from(cs) + " " + to(co) + " <period> \"2008-01-07\"",
        "addarc " + bolt + " " + st + " " + to(dl) + " <period> \"2008-01-14\"",
        "addarc " + bolt + " <name> \"TRUCK\" " + from(dl) + " " + to(cs) + " <period> \"2008-01-14\"",
        "addarc " + bolt + " " + from(cs) + " " + to(co) + " <period> \"2008-01-14\"",
    };
    EXPECT_EQ(lines, expected);
    // The second period has no calendar bucket and still logs nothing: only a calendar that is not
    // defined at all is reported, not a date it lacks.
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    // The sets named in the addnodetoset lines must also be registered as blocks, the delay block
    // in group 1 and the constraint block in group 4. Both are named after the destination South,
    // not the origin.
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(1).count("BL^DC^South^Delay"), 1u);
    EXPECT_EQ(BlockRegistry::Instance().GroupAt(4).count("BL^DC^South^TransportConstraint"), 1u);
}

// The maximum is vehicles * capacity per vehicle * calendar uptime. Each case removes or changes
// one of the three factors.
TEST_F(LaneStatesTest, MaximumFromVehiclesCapacityAndCalendar)
{
    struct Case {
        const char* name;
        std::string mode;
        Strings maxima;
        // Left out of a case, this stays empty, and the comparison below then demands an empty
        // log.
        Strings warnings = {};
    };
    // The second and third arguments are complete elements, not values, so an empty string leaves
    // the element out. That differs from an element that is present but empty, which
    // EmptyValuesAreWarnedAboutAndKeepTheirResetValues covers.
    auto mode = [](const std::string& calendar, const std::string& vehicles, const std::string& perVehicle) {
        return "<transportModeCode>T</transportModeCode>" + perVehicle + "<availabilityCalendar>" + calendar +
               "</availabilityCalendar><bucketList><bucket startDate=\"2008-01-07\">" + vehicles +
               "</bucket></bucketList><itemTransportModeList><itemTransportMode><itemCode>A</itemCode>"
               "</itemTransportMode></itemTransportModeList>";
    };
    const std::string ten = "<volumeCapacityPerVehicle>10</volumeCapacityPerVehicle>";
    const std::string three = "<numberOfVehicles>3</numberOfVehicles>";
    // With all three factors given, 3 * 10 * 0.5 = 15.00. A missing vehicle count means no limit
    // (+infinity), whereas a missing capacity per vehicle or calendar gives 0.00. Only the
    // calendar cases warn.
    const std::vector<Case> cases = {
        {"uptime 0.5", mode("Fleet", three, ten), {"15.00"}},
        {"undefined calendar", mode("Nowhere", three, ten), {"0.00"},
         {"Warning(1): Distribution availabilityCalendar \"Nowhere\" is not defined. Max constraint is 0."}},
        {"no calendar", mode("", three, ten), {"0.00"},
         {"Warning(1): Distribution availabilityCalendar \"\" is not defined. Max constraint is 0."}},
        {"no bucket at the date", mode("Fleet", three, ten), {"0.00"}},
        {"no numberOfVehicles", mode("Fleet", "", ten), {"+infinity"}},
        {"no capacity per vehicle", mode("Fleet", three, ""), {"0.00"}},
    };
    for (const Case& c : cases) {
        // The pair 10 to 20 of the previous case is still in the map and could be reported as a
        // second lane, which would upset the exact log comparison.
        translator.laneMap.clear();
        std::string xml = Package(Lane("L1", c.mode));
        // Converting to std::string compares the text; two const char pointers would be compared
        // by address. The package holds a single date, so the first hit is the bucket's. Moving it
        // one day to 2008-01-08 leaves the period without uptime, which shows that a calendar
        // bucket counts for its exact start date only.
        if (std::string(c.name) == "no bucket at the date")
            xml.replace(xml.find("2008-01-07"), 10, "2008-01-08");
        ASSERT_EQ(Run(xml), "ok") << c.name;
        EXPECT_EQ(Maxima(), c.maxima) << c.name;
        EXPECT_EQ(log, c.warnings) << c.name;
    }
    // One warning per unknown calendar, however many periods and modes name it.
    const std::string twoPeriods =
        "<transportModeCode>T</transportModeCode>" + ten +
        "<availabilityCalendar>Nowhere</availabilityCalendar><bucketList><bucket startDate=\"2008-01-07\">" + three +
        "</bucket><bucket startDate=\"2008-01-14\">" + three +
        "</bucket></bucketList><itemTransportModeList><itemTransportMode><itemCode>A</itemCode>"
        "</itemTransportMode></itemTransportModeList>";
    translator.laneMap.clear();
    // Two lanes with two periods each need the unknown calendar four times, yet one warning is
    // expected. L2 runs from 20 to 10 so that no duplicate lane warning joins it.
    ASSERT_EQ(Run(Package(Lane("L1", twoPeriods) + Lane("L2", twoPeriods, "20", "10"))), "ok");
    EXPECT_EQ(log, Strings{"Warning(1): Distribution availabilityCalendar \"Nowhere\" is not defined. Max "
                           "constraint is 0."});
}

// An element that is present but empty logs a warning and leaves the value as if the element were
// absent.
TEST_F(LaneStatesTest, EmptyValuesAreWarnedAboutAndKeepTheirResetValues)
{
    // Holds both the volume and the weight elements, all of them empty, so that one text serves
    // both settings of capacityByVolume.
    const std::string mode =
        "<transportModeCode>T</transportModeCode><volumeCapacityPerVehicle></volumeCapacityPerVehicle>"
        "<weightCapacityPerVehicle></weightCapacityPerVehicle><costPerWeightUnit></costPerWeightUnit>"
        "<bucketList><bucket startDate=\"2008-01-07\"><numberOfVehicles></numberOfVehicles>"
        "<costPerVolumeUnit></costPerVolumeUnit><costPerWeightUnit></costPerWeightUnit><leadTime></leadTime>"
        "</bucket></bucketList><itemTransportModeList><itemTransportMode><itemCode>A</itemCode>"
        "</itemTransportMode></itemTransportModeList>";
    ASSERT_EQ(Run(Package(Lane("L1", mode))), "ok");
    // Four warnings for seven empty elements: the three weight elements are silent while capacity
    // is counted by volume.
    const Strings expected = {
        "Warning(1): Distribution volumeCapacityPerVehicle in lane \"L1\" with transportmode \"T\" is empty.",
        "Warning(1): Distribution numberOfVehicles in period \"2008-01-07\" is empty. Max constraint is not "
        "calculated.",
        "Warning(1): Distribution costPerVolumeUnit in period \"2008-01-07\" is empty.",
        "Warning(1): Distribution leadTime in period \"2008-01-07\" is empty.",
    };
    EXPECT_EQ(log, expected);
    // Without a vehicle count the maximum is not calculated and stays unlimited. That also
    // explains why this mode, which names no calendar, logs no calendar warning.
    EXPECT_EQ(Maxima(), Strings{"+infinity"});

    // By weight the volume elements are silent and the weight ones speak.
    ConnectorParameters::Instance().capacityByVolume = false;
    // Needed because L1 is parsed a second time; log.front() below must be the capacity warning
    // and not one about the lane.
    translator.laneMap.clear();
    ASSERT_EQ(Run(Package(Lane("L1", mode))), "ok");
    EXPECT_EQ(log.front(), "Warning(1): Distribution weightCapacityPerVehicle in lane \"L1\" with transportmode "
                           "\"T\" is empty.");
    EXPECT_EQ(log.size(), 4u);
    // The cost warning keeps the third place it had by volume; only the element it names changes.
    EXPECT_NE(log[2].find("costPerWeightUnit"), std::string::npos);
}

// Three item and mode combinations but two modes: the delay is made per combination, the supply
// controller per mode.
TEST_F(LaneStatesTest, ItemsShareTheSupplyControllerOfTheirLaneAndMode)
{
    // Two items on one mode, a second mode with a description, one item listed twice.
    const std::string items = "<itemTransportModeList><itemTransportMode><itemCode>B</itemCode></itemTransportMode>"
                              "<itemTransportMode><itemCode>A</itemCode></itemTransportMode>"
                              "<itemTransportMode><itemCode>A</itemCode></itemTransportMode>"
                              "</itemTransportModeList>";
    // A bucket with only a start date is a valid period, and one period gives one line per node,
    // so the line counts below equal node counts.
    const std::string buckets = "<bucketList><bucket startDate=\"2008-01-07\"/></bucketList>";
    // Written out by hand because Lane() holds a single mode. The description contains double
    // quotes, which also delimit fields in the output lines.
    const std::string lane =
        "<lane><laneCode>L1</laneCode><originBranchCode>10</originBranchCode><destinationBranchCode>20"
        "</destinationBranchCode><transportModeList><transportMode><transportModeCode>TRUCK</transportModeCode>" +
        buckets + items + "</transportMode><transportMode><transportModeCode>RAIL</transportModeCode>"
        "<description>Rail \"fast\"</description>" + buckets +
        "<itemTransportModeList><itemTransportMode><itemCode>A</itemCode></itemTransportMode>"
        "</itemTransportModeList></transportMode></transportModeList></lane>";
    ASSERT_EQ(Run(Package(lane)), "ok");
    Strings controllers;
    Strings delays;
    for (const std::string& line : lines) {
        if (line.rfind("addnode <type> \"Controller\"", 0) == 0)
            controllers.push_back(line);
        if (line.rfind("addnode <type> \"Delay\"", 0) == 0)
            delays.push_back(line);
    }
    ASSERT_EQ(controllers.size(), 2u);
    // Keys in order: 10^20^A^RAIL, 10^20^A^TRUCK, 10^20^B^TRUCK.
    EXPECT_NE(controllers[0].find("<name> \"CO^DC_TR_C^North^South^Rail 'fast'\" <integrationId> "
                                  "\"CO^DC_TR_C^10^20^RAIL\" <Category> \"Transportation\" <x> \"3400\" <y> \"100\""),
              std::string::npos);
    // Controllers are placed 100 apart in key order. RAIL comes second in the document but sorts
    // first, so TRUCK gets 200.
    EXPECT_NE(controllers[1].find("<y> \"200\""), std::string::npos);
    // The item A listed twice for TRUCK makes one chain, not two. The three delays stand at 10,
    // 110 and 210, again in key order.
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_NE(delays[0].find("<y> \"10\""), std::string::npos);
    EXPECT_NE(delays[1].find("<y> \"110\""), std::string::npos);
    EXPECT_NE(delays[2].find("DL^DC^10^20^B^TRUCK\" <Category> \"Transportation\" <x> \"2600\" <y> \"210\""),
              std::string::npos);
    // The TRUCK controller is written once, while handling A, but B must still be attached to it.
    // Counting complete lines catches both a missing and a repeated attach.
    const auto attachB = std::count(lines.begin(), lines.end(),
                                    "addattach <node> \"CO^DC_TR_C^North^South^TRUCK\" <integrationId> "
                                    "\"CO^DC_TR_C^10^20^TRUCK\" <commodity> \"Nut\" <commodityId> \"B\" <in> \"True\"");
    EXPECT_EQ(attachB, 1);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

// An item without periods (its mode has none, or they follow the item) makes no node of its chain:
// no line names one, and an item of the same mode with periods still makes the shared controller.
TEST_F(LaneStatesTest, ItemsWithoutPeriodsAreWarnedAndNameNoNode)
{
    const std::string buckets = "<bucketList><bucket startDate=\"2008-01-07\"><leadTime>1</leadTime></bucket>"
                                "</bucketList>";
    // Gives an item list with a single item, so it can be placed before or after the buckets of a
    // mode.
    auto items = [](const char* item) {
        return std::string("<itemTransportModeList><itemTransportMode><itemCode>") + item +
               "</itemCode></itemTransportMode></itemTransportModeList>";
    };
    // In TRUCK the item A stands before the buckets and B after them, so only B has a period. RAIL
    // has no buckets at all, which leaves its A without one too.
    const std::string lane =
        "<lane><laneCode>L1</laneCode><originBranchCode>10</originBranchCode><destinationBranchCode>20"
        "</destinationBranchCode><transportModeList><transportMode><transportModeCode>TRUCK</transportModeCode>" +
        items("A") + buckets + items("B") +
        "</transportMode><transportMode><transportModeCode>RAIL</transportModeCode>" + items("A") +
        "</transportMode></transportModeList></lane>";
    ASSERT_EQ(Run(Package(lane)), "ok");
    EXPECT_EQ(statetest::UnmadeNodes(lines), Strings{}) << ::testing::PrintToString(lines);
    EXPECT_EQ(Maxima(), Strings{"+infinity"});
    // Stricter than the check for unmade nodes: the skipped mode may not appear in any line, not
    // even as an arc name.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("RAIL"), std::string::npos) << line;
    // The warnings follow the key order, RAIL before TRUCK, although TRUCK comes first in the
    // package.
    const Strings warnings = {
        "Warning(1): Distribution periods are missing for item \"A\" with transportmode \"RAIL\" from branch "
        "\"10\" to branch \"20\". No transport structure is generated.",
        "Warning(1): Distribution periods are missing for item \"A\" with transportmode \"TRUCK\" from branch "
        "\"10\" to branch \"20\". No transport structure is generated.",
    };
    EXPECT_EQ(log, warnings);
    // The one chain made is B's, placed in the first row.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("addnode <type> \"Delay\"", 0) == 0; }),
              1);
    // The y value 100 is that of a first row: the two skipped items use up no position. The unit
    // is empty, the cost 0.00 and the maximum unlimited because the mode and its bucket give none
    // of them.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "addnode <type> \"Controller\" <name> \"CO^DC_TR_C^North^South^TRUCK\" <integrationId> "
                        "\"CO^DC_TR_C^10^20^TRUCK\" <Category> \"Transportation\" <x> \"3400\" <y> \"100\" "
                        "<uom> \"\" <period> \"2008-01-07\" <cost> \"0.00\" <max> \"+infinity\""),
              lines.end())
        << ::testing::PrintToString(lines);
}

// Only the first period is written, so the second one's maximum of 0.00 must not appear.
TEST_F(LaneStatesTest, ConstantBucketsWriteTheFirstBucketWithoutPeriods)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    ASSERT_EQ(Run(Package(Lane("L1", kTruck))), "ok");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<period>"), std::string::npos) << line;
    EXPECT_EQ(Maxima(), Strings{"15.00"});
    // The same package gives 22 lines with periods. Seven belong to the second period (one CO
    // node, one CO arc, one DL, one CS and three item arcs), which leaves 15.
    EXPECT_EQ(lines.size(), 15u);  // C1 C2 C3 C4 D1 D2 D3-D8 A1-A3
}

TEST_F(LaneStatesTest, DamagedPackagesFail)
{
    struct Case {
        const char* name;
        std::string xml;
        // An empty message means that only the failure is checked, not its wording.
        std::string message;
    };
    // The 200 characters of the last case end three characters into the opening tag of
    // transportModeCode, so the parser meets the end of the text inside a tag.
    const std::vector<Case> cases = {
        {"bucket without startDate",
         Package(Lane("L1", "<bucketList><bucket><leadTime>1</leadTime></bucket></bucketList>")),
         "Required attribute not found: startDate"},
        {"not a double",
         Package(Lane("L1", "<bucketList><bucket startDate=\"2008-01-07\"><leadTime>x1</leadTime></bucket>"
                            "</bucketList>")),
         "Value not a double: x1"},
        {"capacity not a double", Package(Lane("L1", "<volumeCapacityPerVehicle>ten</volumeCapacityPerVehicle>")),
         "Value not a double: ten"},
        {"bad date", Package(Lane("L1", "<bucketList><bucket startDate=\"2008-13-07\"/></bucketList>")), ""},
        {"wrong root", "<?xml version=\"1.0\"?><extract><laneList/></extract>", ""},
        {"cut short", Package(Lane("L1", kTruck)).substr(0, 200), ""},
    };
    for (const Case& c : cases) {
        const std::string result = Run(c.xml);
        EXPECT_NE(result, "ok") << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(result, c.message) << c.name;
        }
    }
    // Without a lane list both tables stay empty and nothing is written.
    translator.laneMap.clear();
    // A package with the right root but no lane list is valid, so this run must succeed where the
    // cases above fail.
    ASSERT_EQ(Run("<?xml version=\"1.0\"?><vopr-extract/>"), "ok");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(translator.laneMap.empty());
}

}  // namespace
