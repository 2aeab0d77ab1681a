// Customer sourcing states: the transport chain per customer transport mode, the receiving
// controllers and blocks at the end of the list, the capacity modes, and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/customersourcingstates.h"
#include "connector/parseStates/translator.h"

#include <algorithm>

namespace {

using statetest::Strings;

// The arguments go into the XML unescaped, so buckets and items must be well-formed fragments. The
// mode code TR ends up in the integration ids and the description Truck in the names, which lets
// the expectations tell the two apart. The default item P9 is the one for which the fixture
// records demand.
std::string Mode(const std::string& customer, const std::string& branch, const std::string& buckets,
                 const std::string& items = "<customerItemTransportMode><itemCode>P9</itemCode>"
                                            "</customerItemTransportMode>")
{
    return "<customerTransportMode><customerCode>" + customer + "</customerCode><branchCode>" + branch +
           "</branchCode><transportModeCode>TR</transportModeCode><description>Truck</description>"
           "<volumeCapacityUom>m3</volumeCapacityUom><weightCapacityUom>kg</weightCapacityUom><bucketList>" +
           buckets + "</bucketList><customerItemTransportModeList>" + items +
           "</customerItemTransportModeList></customerTransportMode>";
}

// The customerList in front holds a customerCode element too, K9, which belongs to no transport
// mode. The expectations are written for K1, so a code picked up from that list would change the
// output.
std::string Document(const std::string& modes)
{
    return "<vopr-extract><customerList><customer><customerCode>K9</customerCode></customer></customerList>"
           "<customerTransportModeList>" + modes + "</customerTransportModeList></vopr-extract>";
}

// Read by volume, this bucket gives a max of +infinity from the capacity -1, a cost of 2.00 and a
// delay of 2.00 from the lead time 2.4. The weight capacity 7 differs from the volume values, so
// reading the wrong element would show in the controller's line.
const std::string kOneBucket = R"(<bucket startDate="2024-01-01"><volumeCapacity>-1</volumeCapacity>
    <costPerVolumeUnit>2</costPerVolumeUnit><weightCapacity>7</weightCapacity><leadTime>2.4</leadTime></bucket>)";

// GoogleTest builds a new fixture object for each test, so what one test changes in the
// translator's maps does not reach the next. A test adjusts the maps first and calls RunText
// afterwards, because the parse reads them while it writes its lines.
class CustomerSourcingStatesTest : public statetest::StateTest {
protected:
    // K1 gets customer nodes for both P9 and P7, but demand for P9 alone. Tests rely on that
    // difference: a mode for P7 is refused until a test adds K1 to the demand list of P7.
    CustomerSourcingStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "13.4", "52.5", "DC"};
        for (auto [code, name] : {std::pair{"P9", "Bolt"}, std::pair{"P7", "Nut"}}) {
            CommodityData& item = translator.commodityMap[code];
            item.commodityId = code;
            item.name = name;
            AddCustomerNode(code, name);
        }
        // The id and the name are stored without a prefix. The arc lines show them as
        // ST^DC^B1^P9^Standard and ST^DC^North^Bolt^Standard, so the prefix is added on the way
        // out and must not be put in here.
        tav::StorageNode storage;
        storage.branchCode = "B1";
        storage.itemCode = "P9";
        storage.integrationId = "B1^P9^Standard";
        storage.name = "North^Bolt^Standard";
        // Storage nodes are keyed by branch and then item, while the customer map is keyed by item
        // and then customer. A key in the wrong order would not be found.
        translator.storageNodes.emplace("B1^P9", storage);
        // The bucket list stays empty on purpose: for the sourcing state it is enough that the
        // customer stands in the item's list, no quantity is needed.
        translator.customerItemLists["P9"].push_back(tav::CustomerDemand{"K1", {}});
    }

    // The customer is K1 in each call; the item varies. Key, id and name are joined with a literal
    // ^, so a test that sets another concatenator has to rebuild them. The id lacks the DM prefix
    // that the arc to the demand node shows, and the coordinates 9.9 and 53.5 come back as mapx
    // and mapy of the blocks.
    void AddCustomerNode(const std::string& item, const std::string& itemName)
    {
        tav::CustomerNode node;
        node.customerCode = "K1";
        node.customerName = "Kestrel";
        node.itemCode = item;
        node.longitude = "9.9";
        node.latitude = "53.5";
        node.integrationId = "K1^" + item + "^Demand";
        node.name = "Kestrel^" + itemName + "^Demand";
        translator.customerMap[item + "^K1"] = node;
    }

    // The result is "ok" or the message of the failed parse, so tests compare it directly. The
    // same translator serves repeated calls within one test, and whatever an earlier run left in
    // it is still there.
    std::string RunText(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateCustomerSourcingState(out); });
    }

    // Searching backwards from position 0 can match at the start of the line alone, so a log line
    // that has the word further on is not counted. The order of the log is kept, which lets tests
    // check the order of the warnings as well.
    Strings Warnings() const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                found.push_back(line);
        return found;
    }

    // The part may stand anywhere in the line, so a bare node name also finds the attach, arc and
    // set lines that mention it. Tests that want the node lines include the type in the part.
    // Matches keep the order of the output.
    Strings Containing(const std::string& part) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    tav::Translator translator;
};

// Both comparisons together cover the output from the first line to the last: the chain with its
// receiving end, then the blocks. An extra, lost or moved line fails the test, so a deliberate
// change of the order has to be carried over here.
TEST_F(CustomerSourcingStatesTest, OneModeWritesTheWholeChain)
{
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket))), "ok");
    EXPECT_TRUE(Warnings().empty());
    // Names are built from the descriptive texts, ids from the codes. The transport and receiving
    // controllers carry no item in either, which is why several items can share them, while the
    // delay and the single controller name the item.
    const std::string co = "<name> \"CO^DC_TR_C^North^Kestrel^Truck\" <integrationId> \"CO^DC_TR_C^B1^K1^TR\"";
    const std::string dl = "<name> \"DL^DC^North^Kestrel^Bolt^Truck\" <integrationId> \"DL^DC^B1^K1^P9^TR\"";
    const std::string cs = "<name> \"CS^DC_TR_C^North^Kestrel^Bolt^Truck\" <integrationId> \"CS^DC_TR_C^B1^K1^P9^TR\"";
    const std::string gr = "<name> \"CO^DC_GR^Kestrel\" <integrationId> \"CO^DC_GR^K1\"";
    // An attach line repeats the node's name and id with the name tag turned into a node tag; 6 is
    // the length of that tag. Each item is attached twice per node, once with in True and once
    // with False.
    auto attach = [](const std::string& node, const char* in) {
        std::string line = "addattach " + node;
        line.replace(line.find("<name>"), 6, "<node>");
        return line + " <commodity> \"Bolt\" <commodityId> \"P9\" <in> \"" + in + "\"";
    };
    // Turns a node's name and id into the source end of an arc. The lengths 6 and 15 are those of
    // the name and integrationId tags, so they must change together with the searched text.
    auto from = [](const std::string& node) {
        std::string text = node;
        text.replace(text.find("<name>"), 6, "<from>");
        text.replace(text.find("<integrationId>"), 15, "<fromId>");
        return text;
    };
    auto to = [](const std::string& node) {
        std::string text = node;
        text.replace(text.find("<name>"), 6, "<to>");
        text.replace(text.find("<integrationId>"), 15, "<toId>");
        return text;
    };
    const std::string bolt = "addarc <commodity> \"Bolt\" <commodityId> \"P9\" ";
    const std::string period = " <period> \"2024-01-01\"";
    // The arcs run from the storage node through the delay, the single controller and the
    // transport controller to the receiving controller and the demand node. Positions start at 300
    // and 30 and grow by 10 for each placed node, so the receiving controller, fourth in line,
    // stands at 330 and 60. The arc that leaves the delay is the one that carries the mode code as
    // its name.
    const Strings expected = {
        "addnode <type> \"Controller\" " + co +
            " <Category> \"Transportation\" <uom> \"m3\" <x> \"300\" <y> \"30\"" + period +
            " <max> \"+infinity\" <cost> \"2.00\"",
        attach(co, "True"),
        attach(co, "False"),
        "addnode <type> \"Delay\" " + dl + " <Category> \"Transportation\" <x> \"310\" <y> \"40\"" + period +
            " <periodstodelay> \"2.00\"",
        attach(dl, "True"),
        attach(dl, "False"),
        bolt + "<from> \"ST^DC^North^Bolt^Standard\" <fromId> \"ST^DC^B1^P9^Standard\" " + to(dl) + period,
        "addnodetoset \"BL^DM^Kestrel^Delay\" \"DL^DC^North^Kestrel^Bolt^Truck\" \"DL^DC^B1^K1^P9^TR\"",
        "addnode <type> \"ControllerSingle\" " + cs +
            " <Category> \"Transportation\" <userDefinedField1> \"Customer\" <x> \"320\" <y> \"50\"" + period,
        attach(cs, "True"),
        attach(cs, "False"),
        bolt + from(dl) + " " + to(cs) + " <name> \"TR\"" + period,
        bolt + from(cs) + " " + to(co) + period,
        "addnodetoset \"BL^DM^Kestrel^InTransit\" \"CS^DC_TR_C^North^Kestrel^Bolt^Truck\" "
        "\"CS^DC_TR_C^B1^K1^P9^TR\"",
        "addnodetoset \"BL^DM^Kestrel^TransportConstraint\" \"CO^DC_TR_C^North^Kestrel^Truck\" "
        "\"CO^DC_TR_C^B1^K1^TR\"",
        // End of the list: the receiving controller and its arcs.
        "addnode <type> \"Controller\" " + gr + " <Category> \"Other\" <x> \"330\" <y> \"60\"" + period,
        "addnodetoset \"BL^DM^Kestrel^Receiving\" \"CO^DC_GR^Kestrel\" \"CO^DC_GR^K1\"",
        attach(gr, "True"),
        attach(gr, "False"),
        bolt + from(co) + " " + to(gr) + period,
        bolt + from(gr) + " <to> \"DM^Kestrel^Bolt^Demand\" <toId> \"DM^K1^P9^Demand\"" + period,
    };
    // This has to stop the test when the output is too short, because the iterators below would
    // otherwise run past the end of lines.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);

    // A block takes three lines: its set, its node and its entry in the customer's set. Position
    // and period are the parts that come from the run, the coordinates from the customer node.
    auto block = [&](const std::string& name, const std::string& x, const std::string& y) {
        return Strings{"blockset \"" + name + "\"",
                       "addnode <type> \"Block\" <name> \"" + name + "\" <Category> \"Other\" <isLocation> "
                       "\"false\" <mapx> \"9.9\" <mapy> \"53.5\" <x> \"" + x + "\" <y> \"" + y +
                           "\" <symbol> \"5\" <mapnodecolor> \"GRAY()\"" + period,
                       "addnodetoset \"BL^Kestrel\" \"" + name + "\""};
    };
    Strings blocks;
    // The blocks go on counting where the receiving controller stopped at 330 and 60, so their
    // order here decides their positions: the first gets 340 and 70, the fourth 370 and 100.
    for (const Strings& part : {block("BL^DM^Kestrel^Receiving", "340", "70"), block("BL^DM^Kestrel^Delay", "350", "80"),
                                block("BL^DM^Kestrel^InTransit", "360", "90"),
                                block("BL^DM^Kestrel^TransportConstraint", "370", "100")})
        blocks.insert(blocks.end(), part.begin(), part.end());
    // The customer's block has a line with the period, the block of all customers has none and
    // puts isLocation last. Both take a position, which makes ten placed nodes for one mode with
    // one item and one bucket.
    const Strings customers = {
        "blockset \"BL^Kestrel\"",
        "addnode <type> \"Block\" <name> \"BL^Kestrel\" <Category> \"Demand\" <isLocation> \"true\" <mapx> \"9.9\" "
        "<mapy> \"53.5\" <x> \"380\" <y> \"110\" <symbol> \"4\" <mapnodecolor> \"WHITE()\"" + period,
        "addnodetoset \"BL^Customers\" \"BL^Kestrel\"",
        "blockset \"BL^Customers\"",
        "addnode <type> \"Block\" <name> \"BL^Customers\" <Category> \"Demand\" <mapx> \"9.9\" <mapy> \"53.5\" "
        "<x> \"390\" <y> \"120\" <symbol> \"4\" <mapnodecolor> \"WHITE()\" <isLocation> \"false\"",
    };
    blocks.insert(blocks.end(), customers.begin(), customers.end());
    EXPECT_EQ(Strings(lines.begin() + static_cast<long>(expected.size()), lines.end()), blocks);
}

// Lead times are rounded to whole periods with the half going up: 2.4 gives 2.00 and 2.5 gives
// 3.00. A negative lead time gives 0.00.
TEST_F(CustomerSourcingStatesTest, LeadTimeRoundsAndBucketsRepeatPerPeriod)
{
    const std::string buckets = R"(<bucket startDate="2024-01-01"><leadTime>2.4</leadTime></bucket>
        <bucket startDate="2024-02-01"><leadTime>2.5</leadTime><volumeCapacity>-5</volumeCapacity></bucket>
        <bucket startDate="2024-03-01"><leadTime>-1</leadTime></bucket>)";
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", buckets))), "ok");
    Strings delays;
    // Cutting the line at the period drops the name and the position, so the comparison is about
    // period and delay alone.
    for (const std::string& line : Containing("<type> \"Delay\""))
        delays.push_back(line.substr(line.find("<period>")));
    EXPECT_EQ(delays, (Strings{"<period> \"2024-01-01\" <periodstodelay> \"2.00\"",
                               "<period> \"2024-02-01\" <periodstodelay> \"3.00\"",
                               "<period> \"2024-03-01\" <periodstodelay> \"0.00\""}));
    // No capacity element keeps 0; -5 is warned about and becomes 0.
    for (const std::string& line : Containing("<type> \"Controller\" <name> \"CO^DC_TR_C"))
        EXPECT_NE(line.find("<max> \"0.00\" <cost> \"0.00\""), std::string::npos) << line;
    // The loop above would pass with no line at all, so the count proves that it looked at three.
    EXPECT_EQ(Containing("<type> \"Controller\" <name> \"CO^DC_TR_C").size(), 3u);
    EXPECT_EQ(Containing("<name> \"TR\"").size(), 1u);  // the delay arc of the first bucket only
    EXPECT_EQ(Containing("<type> \"Block\" <name> \"BL^Kestrel\"").size(), 3u);
    // The one warning belongs to the volume capacity -5; the lead time -1 becomes 0 without one.
    EXPECT_EQ(Warnings().size(), 1u);
}

// With constant buckets the structure is written from the first bucket and without a period, so
// the max is 4.00 and the second bucket's 5 does not appear. The blocks still get a line for each
// of the two buckets.
TEST_F(CustomerSourcingStatesTest, ConstantBucketsWriteOneLinePerGroupButBlocksPerBucket)
{
    ConnectorParameters::Instance().useConstantBuckets = true;
    const std::string buckets = R"(<bucket startDate="2024-01-01"><volumeCapacity>4</volumeCapacity></bucket>
        <bucket startDate="2024-02-01"><volumeCapacity>5</volumeCapacity></bucket>)";
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", buckets))), "ok");
    for (const char* part : {"<type> \"Delay\"", "<type> \"ControllerSingle\"", "<name> \"TR\"", "<fromId> \"ST^DC",
                             "<type> \"Controller\" <name> \"CO^DC_TR_C", "<type> \"Controller\" <name> \"CO^DC_GR"})
        EXPECT_EQ(Containing(part).size(), 1u) << part;
    // The closing quote in the searched type keeps the ControllerSingle line out, so this looks at
    // the transport and the receiving controller.
    for (const std::string& line : Containing("<type> \"Controller\""))
        EXPECT_EQ(line.find("<period>"), std::string::npos) << line;
    // Index 0 is the controller's own node line, since it is written before the attach and arc
    // lines that also hold the name.
    EXPECT_NE(Containing("CO^DC_TR_C^North")[0].find("<max> \"4.00\""), std::string::npos);
    EXPECT_EQ(Containing("<type> \"Block\" <name> \"BL^DM^Kestrel^Delay\"").size(), 2u);
}

TEST_F(CustomerSourcingStatesTest, SkippedModesAndItemsAreWarned)
{
    const std::string modes = Mode("K1", "B7", kOneBucket) +  // unknown branch
                              Mode("K5", "B1", kOneBucket) +  // customer without demand: silent
                              Mode("K1", "B1", kOneBucket,
                                   "<customerItemTransportMode><itemCode>P7</itemCode></customerItemTransportMode>"
                                   "<customerItemTransportMode><itemCode></itemCode></customerItemTransportMode>");
    ASSERT_EQ(RunText(Document(modes)), "ok");
    // The empty item code is reported before P7, although P7 comes first in the XML: an empty code
    // is noticed while the elements are read, the customer of an item is looked up later. P7 has a
    // customer node but no demand entry, and that is what the last message is about.
    EXPECT_EQ(Warnings(), (Strings{"Warning(1): BranchName from BranchGeoLocation table is empty.",
                                   "Warning(1): itemCode element in customerItemTransportMode is empty.",
                                   "Warning(1): Customer \"K1\" from item \"P7\" not found."}));
    // Nothing of a chain; the customer block and the all-customers block still come.
    EXPECT_TRUE(Containing("DC_TR_C").empty());
    EXPECT_TRUE(Containing("DC_GR").empty());
    // The two are BL^Kestrel and BL^Customers. The four blocks of the chain have no members here
    // and get no set line.
    EXPECT_EQ(Containing("blockset").size(), 2u);
}

// A mode without periods makes no node of its chain: it is warned about, no line names one of its
// nodes, and standing last it no longer leaves the blocks without their node lines.
TEST_F(CustomerSourcingStatesTest, ModeWithoutPeriodsIsWarnedAndNamesNoNode)
{
    translator.branchMap["B2"] = BranchRecord{"B2", "South", "1", "2", "Plant"};
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket) + Mode("K1", "B2", ""))), "ok");
    EXPECT_EQ(Warnings(), Strings{"Warning(1): Periods are missing in customerTransportMode \"TR\" from branch "
                                  "\"B2\" to customer \"K1\". No transport structure is generated."});
    EXPECT_EQ(statetest::UnmadeNodes(lines), Strings{}) << ::testing::PrintToString(lines);
    // Node names hold the branch name, so any line about a node of the second mode would contain
    // South.
    EXPECT_TRUE(Containing("South").empty());
    for (const char* block : {"BL^DM^Kestrel^Receiving", "BL^DM^Kestrel^Delay", "BL^DM^Kestrel^InTransit",
                              "BL^DM^Kestrel^TransportConstraint", "BL^Kestrel", "BL^Customers"})
        EXPECT_EQ(Containing(std::string("addnode <type> \"Block\" <name> \"") + block + "\"").size(), 1u) << block;
}

// A customer with demand, but neither a transport chain nor a demand node (its demand is for an
// item it has no price for) gets no block: its set would be empty, the block refused and its entry
// in the customers block would stop the model's load.
TEST_F(CustomerSourcingStatesTest, CustomerWithoutChainOrDemandNodeGetsNoBlock)
{
    // A copy is needed, because the new entry is changed field by field and K1's node must stay as
    // it is.
    tav::CustomerNode osprey = translator.customerMap.at("P9^K1");
    osprey.customerCode = "K3";
    osprey.customerName = "Osprey";
    osprey.integrationId = "K3^P9^Demand";
    osprey.name = "Osprey^Bolt^Demand";
    translator.customerMap["P9^K3"] = osprey;
    // K3 has a node for P9 but its demand is for P3, for which the customer map has no K3 entry,
    // so no pair of item and customer fits.
    translator.customerItemLists["P3"].push_back(tav::CustomerDemand{"K3", {}});
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket))), "ok");
    EXPECT_TRUE(Containing("Osprey").empty()) << ::testing::PrintToString(Containing("Osprey"));
    EXPECT_EQ(Containing("addnodetoset \"BL^Customers\" \"BL^Kestrel\"").size(), 1u);
    EXPECT_EQ(Containing("addnode <type> \"Block\" <name> \"BL^Customers\"").size(), 1u);
}

// Without a transport mode that had periods, a customer whose set holds its demand block still
// gets its block's node line (once, without a period), so its entry in the customers block and the
// customers block itself are made.
TEST_F(CustomerSourcingStatesTest, CustomerBlockWithoutAnyPeriodsGetsOneNodeLine)
{
    // No chain node was placed before, so the customer's block takes the first position, 300 and
    // 30, and the block of all customers the next one.
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", ""))), "ok");
    const Strings expected = {
        "blockset \"BL^Kestrel\"",
        "addnode <type> \"Block\" <name> \"BL^Kestrel\" <Category> \"Demand\" <isLocation> \"true\" <mapx> \"9.9\" "
        "<mapy> \"53.5\" <x> \"300\" <y> \"30\" <symbol> \"4\" <mapnodecolor> \"WHITE()\"",
        "addnodetoset \"BL^Customers\" \"BL^Kestrel\"",
        "blockset \"BL^Customers\"",
        "addnode <type> \"Block\" <name> \"BL^Customers\" <Category> \"Demand\" <mapx> \"9.9\" <mapy> \"53.5\" <x> "
        "\"310\" <y> \"40\" <symbol> \"4\" <mapnodecolor> \"WHITE()\" <isLocation> \"false\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(CustomerSourcingStatesTest, TwoItemsShareTheTransportControllerAndTheReceivingArcs)
{
    // The item lists P9, P7 and P9 again. Work per item line, such as the delay nodes, counts 3,
    // while what is kept once per item counts 2 and what is shared counts 1.
    translator.customerItemLists["P7"].push_back(tav::CustomerDemand{"K1", {}});
    const std::string items = "<customerItemTransportMode><itemCode>P9</itemCode></customerItemTransportMode>"
                              "<customerItemTransportMode><itemCode>P7</itemCode></customerItemTransportMode>"
                              "<customerItemTransportMode><itemCode>P9</itemCode></customerItemTransportMode>";
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket, items))), "ok");
    EXPECT_EQ(Containing("addnode <type> \"Controller\" <name> \"CO^DC_TR_C").size(), 1u);
    EXPECT_EQ(Containing("addattach <node> \"CO^DC_TR_C").size(), 4u);  // P9 and P7, twice each
    EXPECT_EQ(Containing("<type> \"Delay\"").size(), 3u);              // P9 handled twice
    EXPECT_EQ(Containing("addattach <node> \"CO^DC_GR").size(), 4u);
    // One arc for each distinct item enters the receiving controller and one leaves it for that
    // item's demand node; the repeated P9 adds none.
    EXPECT_EQ(Containing("<toId> \"CO^DC_GR^K1\"").size(), 2u);
    EXPECT_EQ(Containing("<fromId> \"CO^DC_GR^K1\"").size(), 2u);
    EXPECT_EQ(Containing("BL^DM^Kestrel^TransportConstraint\" \"CO^DC_TR_C").size(), 1u);
}

TEST_F(CustomerSourcingStatesTest, WeightModeReadsTheWeightElements)
{
    ConnectorParameters::Instance().capacityByVolume = false;
    // The second weight element is empty: it is warned about and the 7 read before it stays. The
    // volume capacity -1 would turn the max into +infinity if it were read in this mode.
    const std::string bucket = R"(<bucket startDate="2024-01-01"><weightCapacity>7</weightCapacity>
        <costPerWeightUnit>1.5</costPerWeightUnit><volumeCapacity>-1</volumeCapacity><weightCapacity/></bucket>)";
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", bucket))), "ok");
    const Strings controller = Containing("addnode <type> \"Controller\" <name> \"CO^DC_TR_C");
    ASSERT_EQ(controller.size(), 1u);
    EXPECT_NE(controller[0].find("<uom> \"kg\""), std::string::npos) << controller[0];
    EXPECT_NE(controller[0].find("<max> \"7.00\" <cost> \"1.50\""), std::string::npos) << controller[0];
    EXPECT_EQ(Warnings(), Strings{"Warning(1): weightCapacity element in bucket is empty."});
}

TEST_F(CustomerSourcingStatesTest, ASecondListRepeatsTheBlocksAndPositionsGoOn)
{
    // Document writes a single list, so the text with two lists is put together here.
    const std::string list = "<customerTransportModeList>" + Mode("K1", "B1", kOneBucket) + "</customerTransportModeList>";
    ASSERT_EQ(RunText("<vopr-extract>" + list + list + "</vopr-extract>"), "ok");
    Strings blocks;
    for (const std::string& line : Containing("blockset"))
        blocks.push_back(line);
    const Strings once = {"blockset \"BL^DM^Kestrel^Receiving\"", "blockset \"BL^DM^Kestrel^Delay\"",
                          "blockset \"BL^DM^Kestrel^InTransit\"", "blockset \"BL^DM^Kestrel^TransportConstraint\"",
                          "blockset \"BL^Kestrel\"", "blockset \"BL^Customers\""};
    Strings twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(blocks, twice);
    // Ten positioned nodes in the first list; the second list's transport controller is the eleventh.
    const Strings controllers = Containing("<type> \"Controller\" <name> \"CO^DC_TR_C");
    ASSERT_EQ(controllers.size(), 2u);
    // The last node of the first list, BL^Customers, stands at 390 and 120. The counter is not
    // reset between lists, so the next node gets 400 and 130.
    EXPECT_NE(controllers[1].find("<x> \"400\" <y> \"130\""), std::string::npos) << controllers[1];
}

TEST_F(CustomerSourcingStatesTest, WithoutDemandCustomersTheEmptyCustomersSetGetsNoBlock)
{
    // With no demand recorded for any item, the mode's customer is not one with demand and there
    // is nobody to enter in the set of all customers.
    translator.customerItemLists.clear();
    const std::string list = "<customerTransportModeList>" + Mode("K1", "B1", kOneBucket) + "</customerTransportModeList>";
    ASSERT_EQ(RunText("<vopr-extract>" + list + "</vopr-extract>"), "ok");
    EXPECT_TRUE(Containing("BL^Customers").empty()) << ::testing::PrintToString(lines);
}

TEST_F(CustomerSourcingStatesTest, NamesUseTheConcatenatorOfTheRoot)
{
    ConnectorParameters::Instance().SetConcatenator("#");
    // The fixture filled these maps with ^ in the keys, and lookups under # would miss them, so
    // they are emptied and one customer node is put back under a new key.
    translator.customerMap.clear();
    translator.storageNodes.clear();
    AddCustomerNode("P9", "Bolt");
    // The node is taken by value, since the next statement empties the map and a reference into it
    // would dangle.
    tav::CustomerNode node = translator.customerMap.at("P9^K1");
    translator.customerMap.clear();
    node.integrationId = "K1#P9#Demand";
    node.name = "Kestrel#Bolt#Demand";
    translator.customerMap["P9#K1"] = node;
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket))), "ok");
    // addnode, two attaches, the arc in, the constraint set, the arc to the receiving controller
    EXPECT_EQ(Containing("CO#DC_TR_C#North#Kestrel#Truck").size(), 6u);
    EXPECT_EQ(Containing("addnodetoset \"BL#DM#Kestrel#Receiving\" \"CO#DC_GR#Kestrel\" \"CO#DC_GR#K1\"").size(), 1u);
    EXPECT_EQ(Containing("<toId> \"DM#K1#P9#Demand\"").size(), 1u);
    EXPECT_EQ(Containing("addnodetoset \"BL#Kestrel\" \"BL#DM#Kestrel#Delay\"").size(), 1u);
}

// Branch codes and names and customer names may hold the concatenator: the receiving controller,
// its set and the customer's block sets still take the customer's own name and code.
TEST_F(CustomerSourcingStatesTest, TextsHoldingTheConcatenatorKeepTheCustomerNameAndCode)
{
    // Splitting the controller's name CO^DC_TR_C^North^East^Kes^trel^Truck at the concatenator
    // would give East as field 3, where a plain name has the customer. In the id, field 3 would be
    // 1 instead of K1.
    translator.branchMap["B^1"] = BranchRecord{"B^1", "North^East", "13.4", "52.5", "DC"};
    for (auto& [key, node] : translator.customerMap)
        node.customerName = "Kes^trel";
    ASSERT_EQ(RunText(Document(Mode("K1", "B^1", kOneBucket))), "ok");
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
    const std::string gr = "<name> \"CO^DC_GR^Kes^trel\" <integrationId> \"CO^DC_GR^K1\"";
    EXPECT_EQ(Containing("addnode <type> \"Controller\" " + gr).size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(Containing("addnodetoset \"BL^DM^Kes^trel^Receiving\" \"CO^DC_GR^Kes^trel\" \"CO^DC_GR^K1\"").size(), 1u);
    EXPECT_EQ(Containing("<fromId> \"CO^DC_TR_C^B^1^K1^TR\" <to> \"CO^DC_GR^Kes^trel\" <toId> \"CO^DC_GR^K1\"").size(), 1u);
    // The demand node keeps Kestrel here, because the loop changed customerName and left the
    // stored node name alone.
    EXPECT_EQ(Containing("<fromId> \"CO^DC_GR^K1\" <to> \"DM^Kestrel^Bolt^Demand\" <toId> \"DM^K1^P9^Demand\"").size(), 1u);
    for (const char* block : {"Receiving", "Delay", "InTransit", "TransportConstraint"})
        EXPECT_EQ(Containing("addnodetoset \"BL^Kes^trel\" \"BL^DM^Kes^trel^" + std::string(block) + "\"").size(), 1u)
            << block;
}

// A customer whose only item code holds the concatenator still gets its customer block.
TEST_F(CustomerSourcingStatesTest, CustomerBlockOfAnItemCodeHoldingTheConcatenator)
{
    tav::CustomerNode node = translator.customerMap.at("P9^K1");
    node.customerCode = "K2";
    node.customerName = "Osprey";
    node.itemCode = "P^9";
    // Split at the first concatenator, this key would read as item P and customer 9^K2, and K2
    // would not be found.
    translator.customerMap["P^9^K2"] = node;
    translator.customerItemLists["P^9"].push_back(tav::CustomerDemand{"K2", {}});
    ASSERT_EQ(RunText(Document(Mode("K1", "B1", kOneBucket))), "ok");
    EXPECT_EQ(Containing("blockset \"BL^Osprey\"").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(Containing("addnodetoset \"BL^Customers\" \"BL^Osprey\"").size(), 1u);
    EXPECT_EQ(Containing("addnodetoset \"BL^Customers\" \"BL^Kestrel\"").size(), 1u);
}

TEST_F(CustomerSourcingStatesTest, NoListWritesNothingAndDamagedBucketsFail)
{
    // K1 has demand in the fixture, yet no block is written: the blocks come at the end of a
    // transport mode list, and this document has none.
    ASSERT_EQ(RunText("<vopr-extract><customerList/></vopr-extract>"), "ok");
    EXPECT_TRUE(lines.empty());
    const std::pair<std::string, std::string> cases[] = {
        {"<bucket><leadTime>1</leadTime></bucket>", "Required attribute not found: startDate"},
        {"<bucket startDate=\"2024-01-01\"><leadTime>soon</leadTime></bucket>", "Value not a double: soon"},
        {"<bucket startDate=\"2024-01-01\"><volumeCapacity>lots</volumeCapacity></bucket>",
         "Value not a double: lots"},
    };
    for (const auto& [bucket, message] : cases)
        EXPECT_EQ(RunText(Document(Mode("K1", "B1", bucket))), message) << bucket;
    // Month 13 has to be refused; the wording of the message is left open here.
    EXPECT_NE(RunText(Document(Mode("K1", "B1", "<bucket startDate=\"2024-13-01\"/>"))), "ok");
}

}  // namespace
