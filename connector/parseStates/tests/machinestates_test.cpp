// Machine package states: standard and premium nodes per period, attaches, block sets, block nodes and
// reports; relaxed capacity, dropped premium nodes, default buckets, positions and key order, units
// and names of unknown codes, constant buckets, report alternatives, and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/machinestates.h"
#include "connector/parseStates/translator.h"

#include <algorithm>

namespace {

using statetest::Strings;

// Drives the machine state of a Translator with small XML packages and checks the lines it writes
// for machines, crews and tools. Text helpers nest buckets in resources, resources in lists and
// lists in a document; Run parses the result, after which Matching and Warnings filter the lines
// and the log. Parsed resources collect in translator.machineNodeMap, whose key order decides the
// order and position of the output. That map outlives a run, so loops clear it before each case.
// The block registry lies outside the fixture and is emptied around every test.
std::string Bucket(const std::string& start, const std::string& fields)
{
    // The start date goes in as given, without a check, so a test can also produce an impossible
    // one such as 2008-13-45.
    return "<bucket startDate=\"" + start + "\">" + fields + "</bucket>";
}

// Four different values, so that a mix-up shows: 40 and 2.5 must reach the standard node as <max>
// and <cost>, 8 and 4 the premium node.
const std::string kFullBucketFields = "<availableCapacity>40</availableCapacity><premiumCapacity>8</premiumCapacity>"
                                      "<operatingCost>2.5</operatingCost><premiumCost>4</premiumCost>";

// The element name is separate from the list around it, which allows a crew inside a machine list.
// The inner text may be empty, giving a resource without buckets.
std::string Resource(const std::string& element, const std::string& code, const std::string& branch,
                     const std::string& inner)
{
    return "<" + element + "><resourceCode>" + code + "</resourceCode><branchCode>" + branch + "</branchCode>" +
           inner + "</" + element + ">";
}

// Takes finished lists in whatever order the caller joins them, so that a test can show the output
// does not follow the order of the document.
std::string MachineDocument(const std::string& lists)
{
    return "<vopr-extract>" + lists + "</vopr-extract>";
}

// Only machines have a helper for their list; tests write the tags of the crew and tool lists
// themselves.
std::string Machines(const std::string& machines)
{
    return "<machineList>" + machines + "</machineList>";
}

// Sets up one known branch, one resource of each kind and a unit for the machine only. Codes
// outside this set, such as Q1 or B9, serve as unknown ones.
class MachineStatesTest : public statetest::StateTest {
protected:
    MachineStatesTest()
    {
        ClearBlocks();
        // The two numbers return as <mapx> and <mapy> of the block node, whose colour is then
        // BLUE(). An unknown branch gives 0, 0 and GRAY().
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "11.6", "48.1", "Plant"};
        // Resources are stored under the code plus "-Time", so R7 of a package is found as
        // R7-Time. Node names drop the same ending: Press-Time becomes Press in MA^North^Press.
        // The last argument is 0 for the machine, 1 for the crew and 2 for the tool.
        AddResource("R7-Time", "Press-Time", 0);
        AddResource("W1-Time", "Welder-Time", 1);
        AddResource("T1-Time", "Die-Time", 2);
        // The key joins resource name, node prefix and branch code. It supplies the "Hours" in the
        // <uom> fields of R7; W1 and T1 have no such entry.
        translator.itemUomMap["Press-Time^MA^B1"] = tav::ItemUOM("R7-Time", "Hours", "1", "1");
    }
    ~MachineStatesTest() override { ClearBlocks(); }

    static void ClearBlocks()
    {
        // The registry is shared by all tests of the process, so its five groups are emptied both
        // before and after a test.
        for (std::size_t group = 0; group < 5; ++group)
            BlockRegistry::Instance().GroupAt(group).clear();
    }

    void AddResource(const std::string& code, const std::string& name, std::int32_t kind)
    {
        // Creates the record on first use and returns the existing one for a known code. The code
        // is both the key and the commodityId.
        CommodityData& resource = translator.resourceMap[code];
        resource.commodityId = code;
        resource.name = name;
        resource.resourceKind = kind;
    }

    // Stores the period count and size first and then builds the horizon from the starts in the
    // given order. A test that fills the horizon a second time resets it beforehand.
    void SetWeeks(std::uint32_t expected, std::initializer_list<const char*> starts)
    {
        translator.periodHorizon.expectedPeriods = expected;
        translator.periodHorizon.periodSize = "Week";
        for (const char* start : starts)
            translator.periodHorizon.Build(start);
    }

    // Returns "ok" or the error text. The lines and the log belong to the latest run only, whereas
    // the translator keeps what earlier runs added.
    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateNodeMachineState(out); });
    }

    Strings Matching(const std::string& prefix) const
    {
        Strings found;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // Hits keep their output order, which lets tests index them by period or by resource.
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    Strings Warnings() const
    {
        Strings found;
        // Picks out the warnings so that other log lines do not affect the comparisons.
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                found.push_back(line);
        return found;
    }

    // Carries the lookup tables into a run and machineNodeMap out of it.
    tav::Translator translator;
};

// Pins the complete output for the plainest machine, as a reference for the tests that vary one
// thing.
TEST_F(MachineStatesTest, MachineWithTwoPeriodsWritesNodesAttachesSetsBlockAndReport)
{
    // Both periods have the same values, so what differs between their lines comes from the period
    // alone.
    const std::string buckets = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) +
                                Bucket("2008-01-14", kFullBucketFields) + "</bucketList>";
    ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", buckets)))));
    // Nodes are written period by period, standard before premium, with unit and position only in
    // the first period. Attaches and set lines follow once per node, whatever the number of
    // periods. Then come the block set, its block node, the link to the branch block and the
    // report.
    const Strings expected = {
        R"(addnode <type> "Machine" <name> "MA^North^Press^STD" <integrationId> "MA^B1^R7^STD" <Category> "Manufacturing" <max> "40.00" <cost> "2.50" <uom> "Hours" <x> "1500" <y> "10" <overcost> "10000.00" <period> "2008-01-07")",
        R"(addnode <type> "Machine" <name> "MA^North^Press^PREM" <integrationId> "MA^B1^R7^PREM" <Category> "Manufacturing" <max> "8.00" <cost> "4.00" <uom> "Hours" <x> "1500" <y> "40" <overcost> "10000.00" <period> "2008-01-07")",
        R"(addnode <type> "Machine" <name> "MA^North^Press^STD" <integrationId> "MA^B1^R7^STD" <Category> "Manufacturing" <max> "40.00" <cost> "2.50" <overcost> "10000.00" <period> "2008-01-14")",
        R"(addnode <type> "Machine" <name> "MA^North^Press^PREM" <integrationId> "MA^B1^R7^PREM" <Category> "Manufacturing" <max> "8.00" <cost> "4.00" <overcost> "10000.00" <period> "2008-01-14")",
        R"(addattach <node> "MA^North^Press^STD" <integrationId> "MA^B1^R7^STD" <commodity> "Press-Time" <commodityId> "R7-Time" <uom> "Hours" <in> "False")",
        R"(addattach <node> "MA^North^Press^PREM" <integrationId> "MA^B1^R7^PREM" <commodity> "Press-Time" <commodityId> "R7-Time" <uom> "Hours" <in> "False")",
        R"(addnodetoset "BL^MF^North^Machines" "MA^North^Press^STD" "MA^B1^R7^STD")",
        R"(addnodetoset "BL^MF^North^Machines" "MA^North^Press^PREM" "MA^B1^R7^PREM")",
        R"(blockset "BL^MF^North^Machines")",
        R"x(addnode <type> "Block" <name> "BL^MF^North^Machines" <Category> "Manufacturing" <isLocation> "false" <mapx> "11.6" <mapy> "48.1" <symbol> "0" <mapnodecolor> "BLUE()")x",
        R"(addnodetoset "BL^MF^North" "BL^MF^North^Machines")",
        R"(addreporttogroup <reportname> "$QORBHOME/reports/integration/Machine Utilization.smt" <displayName> "Machine Utilization" <group> "Manufacturing" <active> "false")",
    };
    EXPECT_EQ(expected, lines);
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(log);
    // The branch block goes to block group 0; the resource stays in the map, named, for later packages.
    EXPECT_EQ("B1", BlockRegistry::Instance().GroupAt(0).at("BL^MF^North"));
    // Stops the test here if the key is absent, because at() in the next lines would throw. The
    // key is prefix, branch code and resource code, without the STD or PREM ending of the node
    // ids.
    ASSERT_EQ(1u, translator.machineNodeMap.count("MA^B1^R7"));
    EXPECT_EQ("MA^North^Press", translator.machineNodeMap.at("MA^B1^R7").GetName());
    EXPECT_EQ(2u, translator.machineNodeMap.at("MA^B1^R7").buckets.size());
}

// The status is compared by its exact spelling: "relaxed" lifts both limits, while "Relaxed" and
// an empty status leave the bucket's 40 and 8 in force.
TEST_F(MachineStatesTest, RelaxedCapacityIsUnlimitedOnBothNodes)
{
    struct Case {
        const char* status;
        const char* standardMax;
        const char* premiumMax;
    };
    for (const Case& c : {Case{"relaxed", "+infinity", "+infinity"}, Case{"Relaxed", "40.00", "8.00"},
                          Case{"", "40.00", "8.00"}}) {
        const std::string inner = std::string("<capacityConstraintStatus>") + c.status +
                                  "</capacityConstraintStatus><bucketList>" + Bucket("2008-01-07", kFullBucketFields) +
                                  "</bucketList>";
        // The first resource of a key wins, so a machine left from the previous case could hide
        // the one with the new status.
        translator.machineNodeMap.clear();
        ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", inner)))));
        const Strings nodes = Matching("addnode <type> \"Machine\"");
        // One period gives one standard and one premium line, in that order; the indexes below
        // depend on it.
        ASSERT_EQ(2u, nodes.size()) << c.status;
        // The searched text includes both quotes, so the value has to match as a whole and not as
        // part of a longer number.
        EXPECT_NE(std::string::npos, nodes[0].find(std::string("<max> \"") + c.standardMax + "\"")) << nodes[0];
        EXPECT_NE(std::string::npos, nodes[1].find(std::string("<max> \"") + c.premiumMax + "\"")) << nodes[1];
    }
}

// The first bucket always has a premium capacity of 8; only the second one varies. This shows
// whether a value affects its own period or the whole node.
TEST_F(MachineStatesTest, PremiumCapacityCases)
{
    struct Case {
        const char* second;  // the second bucket's premium capacity element
        // Counts the premium node lines over both periods: 2 if the node is kept, 0 if it is
        // dropped.
        std::size_t premiumLines;
        const char* premiumMax;  // of the second period
        bool warned;
    };
    // An empty element in any bucket drops the premium node for all periods; an absent one keeps it.
    for (const Case& c : {Case{"<premiumCapacity></premiumCapacity>", 0, "", false},
                          Case{"", 2, "0.00", false},
                          Case{"<premiumCapacity>-1</premiumCapacity>", 2, "+infinity", false},
                          Case{"<premiumCapacity>-2</premiumCapacity>", 2, "0.00", true}}) {
        // Neither bucket has a premiumCost, which is why the check below expects a premium cost of
        // +infinity.
        const std::string inner = "<bucketList>" +
                                  Bucket("2008-01-07", "<availableCapacity>40</availableCapacity>"
                                                       "<premiumCapacity>8</premiumCapacity>") +
                                  Bucket("2008-01-14", std::string("<availableCapacity>40</availableCapacity>") +
                                                           c.second) +
                                  "</bucketList>";
        translator.machineNodeMap.clear();
        ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", inner))))) << c.second;
        // The prefix runs through the node name, so standard lines are left out and premium[1] is
        // the line of the second period.
        const Strings premium = Matching(R"(addnode <type> "Machine" <name> "MA^North^Press^PREM")");
        ASSERT_EQ(c.premiumLines, premium.size()) << c.second;
        // Attach and set lines come once per node and not once per period: 2 / 2 = 1 for a kept
        // node, 0 / 2 = 0 for a dropped one.
        EXPECT_EQ(c.premiumLines / 2, Matching(R"(addattach <node> "MA^North^Press^PREM")").size());
        EXPECT_EQ(c.premiumLines / 2, Matching(R"(addnodetoset "BL^MF^North^Machines" "MA^North^Press^PREM")").size());
        // For a dropped node the list is empty and premium[1] would read past its end.
        if (c.premiumLines) {
            // -1 stands for unlimited and gives +infinity. Another negative value such as -2 is
            // set to 0.00 with a warning, and an absent element gives 0.00 silently.
            EXPECT_NE(std::string::npos,
                      premium[1].find(std::string("<max> \"") + c.premiumMax + "\" <cost> \"+infinity\""))
                << premium[1];
        }
        const Strings warnings = Warnings();
        EXPECT_EQ(c.warned, warnings == Strings{"Warning(1): PremiumCapacity in period \"2008-01-14\" is negative "
                                                "value but not -1.00. Set to 0.00."})
            << ::testing::PrintToString(warnings);
    }
}

// A report is written once for each kind that has one. Tools have none, so a package with tools
// alone writes no report line.
TEST_F(MachineStatesTest, ReportsFollowTheKindsSeen)
{
    struct Case {
        std::string lists;
        Strings reports;
    };
    const std::string bucket = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) + "</bucketList>";
    const std::string machine = Machines(Resource("machine", "R7", "B1", bucket));
    const std::string crew = "<crewList>" + Resource("crew", "W1", "B1", bucket) + "</crewList>";
    const std::string tool = "<toolList>" + Resource("tool", "T1", "B1", bucket) + "</toolList>";
    // The last case lists the kinds as tool, crew, machine but expects the machine report first,
    // so the report order is fixed and does not follow the document.
    for (const Case& c : {Case{crew, {"Labor Utilization"}}, Case{tool, {}},
                          Case{tool + crew + machine, {"Machine Utilization", "Labor Utilization"}}}) {
        translator.machineNodeMap.clear();
        ASSERT_EQ("ok", Run(MachineDocument(c.lists)));
        Strings reports;
        for (const std::string& line : Matching("addreporttogroup")) {
            // The marker with its opening quote is 15 characters long; adding 15 moves from the
            // tag to the first character of the name, which then runs to the next quote.
            const std::size_t at = line.find("<displayName> \"") + 15;
            reports.push_back(line.substr(at, line.find('"', at) - at));
        }
        EXPECT_EQ(c.reports, reports) << c.lists;
    }
    // Crews, then machines, then tools (key order), each kind in its own block set of the branch.
    EXPECT_EQ((Strings{R"(blockset "BL^MF^North^Crews")", R"(blockset "BL^MF^North^Machines")",
                       R"(blockset "BL^MF^North^Tools")"}),
              Matching("blockset"));
}

// Combines resources that are kept, dropped and ignored, because each of them could shift the
// positions of the ones after it.
TEST_F(MachineStatesTest, PositionsAndKeyOrderFirstResourceOfAKeyWins)
{
    const std::string bucket = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) + "</bucketList>";
    // A capacity of 99 marks the duplicate; the check for 40.00 below would fail if it replaced
    // the first R7.
    const std::string other = "<bucketList>" + Bucket("2008-01-07", "<availableCapacity>99</availableCapacity>") +
                              "</bucketList>";
    // A crew inside the machine list is ignored; the second R7 of B1 is dropped; T1 has no buckets
    // and no horizon, so it takes no position.
    const std::string xml = MachineDocument(
        "<toolList>" + Resource("tool", "T1", "B1", "") + "</toolList>" +
        Machines(Resource("machine", "R7", "B1", bucket) + Resource("machine", "R7", "B1", other) +
                 Resource("crew", "X9", "B1", bucket)) +
        "<crewList>" + Resource("crew", "W1", "B1", bucket) + "</crewList>");
    ASSERT_EQ("ok", Run(xml));
    // The prefixes CR, MA and TL put crews before machines before tools, although the package
    // starts with the tool. X9 is missing because it stood in the wrong list.
    EXPECT_EQ((Strings{"CR^B1^W1", "MA^B1^R7", "TL^B1^T1"}), [&] {
        Strings keys;
        for (const auto& [key, node] : translator.machineNodeMap)
            keys.push_back(key);
        return keys;
    }());
    Strings nodes = Matching("addnode <type> \"");
    // Block nodes are written with addnode as well; they are removed so that the indexes below
    // count resource nodes only.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [](const std::string& line) { return line.find("\"Block\"") != std::string::npos; }),
                nodes.end());
    // Two nodes each for the crew and the machine. The tool has no period to write a node line
    // for.
    ASSERT_EQ(4u, nodes.size()) << ::testing::PrintToString(lines);
    EXPECT_NE(std::string::npos, nodes[0].find(R"(<name> "CR^North^Welder^STD")"));
    EXPECT_NE(std::string::npos, nodes[0].find(R"(<x> "1500" <y> "10")"));
    EXPECT_NE(std::string::npos, nodes[1].find(R"(<x> "1500" <y> "40")"));
    EXPECT_NE(std::string::npos, nodes[2].find(R"(<name> "MA^North^Press^STD")"));
    EXPECT_NE(std::string::npos, nodes[2].find(R"(<max> "40.00")"));
    // Each resource takes 50 and its premium node sits 30 below the standard one: 10 and 40 for
    // the crew, then 60 and 90 for the machine.
    EXPECT_NE(std::string::npos, nodes[2].find(R"(<x> "1500" <y> "60")"));
    EXPECT_NE(std::string::npos, nodes[3].find(R"(<x> "1500" <y> "90")"));
    // The tool still gets its attaches and set lines.
    EXPECT_EQ(2u, Matching(R"(addattach <node> "TL^North^Die^)").size());
}

// A resource without a bucket list gets one bucket per period of the horizon, with unlimited
// standard capacity at no cost and no premium capacity.
TEST_F(MachineStatesTest, DefaultBucketsAreThePeriodStartsOfTheHorizon)
{
    struct Case {
        std::uint32_t expected;
        Strings periods;
    };
    for (const Case& c : {Case{3, {"2009-01-05", "2009-01-12", "2009-01-19"}}, Case{1, {"2009-01-05"}}}) {
        translator.machineNodeMap.clear();
        // Starts of the previous case would otherwise stay in the horizon, and the second case
        // expects a single period.
        translator.periodHorizon.Reset();
        if (c.expected == 3)
            SetWeeks(3, {"2009-01-05", "2009-01-12", "2009-01-19"});
        else
            SetWeeks(1, {"2009-01-05"});
        ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", "")))));
        const Strings standard = Matching(R"(addnode <type> "Machine" <name> "MA^North^Press^STD")");
        const Strings premium = Matching(R"(addnode <type> "Machine" <name> "MA^North^Press^PREM")");
        // Checked before the loop, which uses one index for three lists.
        ASSERT_EQ(c.periods.size(), standard.size());
        ASSERT_EQ(c.periods.size(), premium.size());
        for (std::size_t i = 0; i < standard.size(); ++i) {
            // Maximum and cost are searched as one text, so the two values must stand side by side
            // in the same line.
            EXPECT_NE(std::string::npos, standard[i].find("<max> \"+infinity\" <cost> \"0.00\"")) << standard[i];
            EXPECT_NE(std::string::npos, premium[i].find("<max> \"0.00\" <cost> \"+infinity\"")) << premium[i];
            EXPECT_NE(std::string::npos, standard[i].find("<period> \"" + c.periods[i] + "\"")) << standard[i];
        }
    }
}

// Unknown codes do not stop the package. Names become empty while the ids keep the codes, so the
// nodes can still be told apart.
TEST_F(MachineStatesTest, UnknownCodesGiveEmptyNamesNoUnitAndDefaultBlockValues)
{
    const std::string bucket = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) + "</bucketList>";
    ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "Q1", "B9", bucket)))));
    // The unit field is left out altogether, not written empty. The commodity id is still formed
    // from the code as Q1-Time, and the empty branch name shows as two carets in a row in
    // BL^MF^^Machines.
    const Strings expected = {
        R"(addnode <type> "Machine" <name> "MA^^^STD" <integrationId> "MA^B9^Q1^STD" <Category> "Manufacturing" <max> "40.00" <cost> "2.50" <x> "1500" <y> "10" <overcost> "10000.00" <period> "2008-01-07")",
        R"(addnode <type> "Machine" <name> "MA^^^PREM" <integrationId> "MA^B9^Q1^PREM" <Category> "Manufacturing" <max> "8.00" <cost> "4.00" <x> "1500" <y> "40" <overcost> "10000.00" <period> "2008-01-07")",
        R"(addattach <node> "MA^^^STD" <integrationId> "MA^B9^Q1^STD" <commodity> "" <commodityId> "Q1-Time" <in> "False")",
        R"(addattach <node> "MA^^^PREM" <integrationId> "MA^B9^Q1^PREM" <commodity> "" <commodityId> "Q1-Time" <in> "False")",
        R"(addnodetoset "BL^MF^^Machines" "MA^^^STD" "MA^B9^Q1^STD")",
        R"(addnodetoset "BL^MF^^Machines" "MA^^^PREM" "MA^B9^Q1^PREM")",
        R"(blockset "BL^MF^^Machines")",
        R"x(addnode <type> "Block" <name> "BL^MF^^Machines" <Category> "Manufacturing" <isLocation> "false" <mapx> "0" <mapy> "0" <symbol> "0" <mapnodecolor> "GRAY()")x",
        R"(addnodetoset "BL^MF^" "BL^MF^^Machines")",
        R"(addreporttogroup <reportname> "$QORBHOME/reports/integration/Machine Utilization.smt" <displayName> "Machine Utilization" <group> "Manufacturing" <active> "false")",
    };
    EXPECT_EQ(expected, lines);
}

// Both buckets are parsed, but only the first is written, and without its date.
TEST_F(MachineStatesTest, ConstantBucketsWriteTheFirstPeriodOnceWithoutPeriod)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    const std::string buckets = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) +
                                Bucket("2008-01-14", kFullBucketFields) + "</bucketList>";
    ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", buckets)))));
    const Strings nodes = Matching(R"(addnode <type> "Machine")");
    // One standard and one premium line, where the same package gives four with periods.
    ASSERT_EQ(2u, nodes.size());
    for (const std::string& node : nodes)
        EXPECT_EQ(std::string::npos, node.find("<period>")) << node;
    EXPECT_EQ(2u, Matching("addattach").size());
    // Two nodes put into the machine set plus that set put into the branch block: the same three
    // lines as with periods, since sets do not depend on them.
    EXPECT_EQ(3u, Matching("addnodetoset").size());
}

TEST_F(MachineStatesTest, ReportFileFollowsTheStorageNodeType)
{
    // Maps the standard report file to its two alternatives, the first for StorageCover and the
    // second for StorageCoverLocal. With the type Storage the key itself is used.
    translator.reportNameMap["Machine Utilization.smt"] = {"Machine Cover.smt", "Machine Local.smt"};
    const std::string bucket = "<bucketList>" + Bucket("2008-01-07", kFullBucketFields) + "</bucketList>";
    struct Case {
        const char* nodeType;
        const char* file;
    };
    for (const Case& c : {Case{"StorageCover", "Machine Cover.smt"}, Case{"StorageCoverLocal", "Machine Local.smt"},
                          Case{"Storage", "Machine Utilization.smt"}}) {
        // The type is set before the run because the report line is written during it.
        ConnectorParameters::Instance().SetStorageNodeType(c.nodeType);
        translator.machineNodeMap.clear();
        ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", bucket)))));
        // The closing quote is added so that the file name has to match up to its end.
        EXPECT_EQ(1u, Matching(std::string("addreporttogroup <reportname> \"$QORBHOME/reports/integration/") + c.file +
                               "\"")
                          .size())
            << c.nodeType;
    }
}

TEST_F(MachineStatesTest, EmptyElementsWarnAndDamagedBucketsFail)
{
    // Three elements are empty and premiumCapacity is absent altogether; an empty one would drop
    // the premium node.
    const std::string empty = "<bucketList>" +
                              Bucket("2008-01-07", "<availableCapacity></availableCapacity>"
                                                   "<operatingCost></operatingCost><premiumCost></premiumCost>") +
                              "</bucketList>";
    ASSERT_EQ("ok", Run(MachineDocument(Machines(Resource("machine", "R7", "B1", empty)))));
    // Two warnings for three empty elements: an empty premiumCost is accepted silently.
    EXPECT_EQ((Strings{R"(Warning(1): Resource availableCapacity in period "2008-01-07" is empty.)",
                       R"(Warning(1): Resource operatingCost in period "2008-01-07" is empty.)"}),
              Warnings());
    // Empty values count as not given: capacity stays unlimited and the operating cost 0.00.
    EXPECT_EQ(1u, Matching(R"(addnode <type> "Machine" <name> "MA^North^Press^STD" <integrationId> "MA^B1^R7^STD" <Category> "Manufacturing" <max> "+infinity" <cost> "0.00")").size());

    struct Case {
        std::string bucket;
        // An empty text means that the case must fail but its wording is not compared.
        const char* error;
    };
    for (const Case& c : {Case{"<bucket><availableCapacity>4</availableCapacity></bucket>",
                               "Required attribute not found: startDate"},
                          Case{Bucket("2008-13-45", ""), ""},
                          Case{Bucket("2008-01-07", "<availableCapacity>lots</availableCapacity>"),
                               "Value not a double: lots"},
                          Case{Bucket("2008-01-07", "<premiumCost>x</premiumCost>"), "Value not a double: x"}}) {
        // Empties the map so that a resource left by the previous damaged package cannot affect
        // this one.
        translator.machineNodeMap.clear();
        const std::string result = Run(MachineDocument(Machines(Resource("machine", "R7", "B1",
                                                                  "<bucketList>" + c.bucket + "</bucketList>"))));
        EXPECT_NE("ok", result) << c.bucket;
        // Tests the first character, which is the terminating zero of an empty text.
        if (*c.error) {
            EXPECT_EQ(c.error, result);
        }
        // A damaged bucket must stop the package before the first line is written, so no
        // half-built machine reaches the output.
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    }
    // The machine list is well formed but lacks the vopr-extract root, and the message names both
    // the expected tag and the one found.
    EXPECT_EQ(R"(expected "vopr-extract" as the first tag, but got "machineList")",
              Run(Machines("")));
}

}  // namespace
