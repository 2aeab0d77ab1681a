// Customer product substitution states: the Process node with its attaches, the arcs from the
// substitute's and to the item's storage nodes, the substitution blocks; branches chosen from the
// storage nodes, unknown branches, blocks once per list, availability words, constant buckets,
// positions, and damaged packages.
#include "statefixture.h"

#include "connector/parseStates/substitutionstates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// The item, substitute, ratio and branch elements stand before the bucket list, so in document
// order they have been read when the first bucket opens. With empty buckets the bucketList element
// itself is still present.
std::string Substitution(const std::string& fields, const std::string& buckets)
{
    return "<customerProductSubstitution>" + fields + "<bucketList>" + buckets +
           "</bucketList></customerProductSubstitution>";
}

// One available bucket. In the expected lines it turns into cost "3.00", max "+infinity" and
// period "2008-01-07".
const std::string kBucket = R"(<bucket startDate="2008-01-07"><cost>3</cost><available>YES</available></bucket>)";
// A1 is the item being replaced and A2 its substitute. No branch code is included: a test that
// wants a single branch appends one, and a test that uses this text alone makes the state find the
// branches through the storage nodes.
const std::string kAxle = "<itemCode>A1</itemCode><substituteItemCode>A2</substituteItemCode><ratio>1</ratio>";

// Takes any number of substitutions joined into one string. Where a list ends matters to the
// tests, because a branch's blocks are written once per list.
std::string List(const std::string& substitutions)
{
    return "<customerProductSubstitutionList>" + substitutions + "</customerProductSubstitutionList>";
}

// Takes one list or several joined lists under a single root element.
std::string SubstitutionDocument(const std::string& lists)
{
    return "<vopr-extract>" + lists + "</vopr-extract>";
}

// GoogleTest builds a new fixture for each test, so storage nodes and branches added by one test
// do not reach the next. Several runs inside one test do share the translator.
class SubstitutionStatesTest : public statetest::StateTest {
protected:
    // Both items are stored at B1 only. B2 is a known branch that stores nothing, so it stays out
    // of the output until a test gives it a storage node.
    SubstitutionStatesTest()
    {
        translator.branchMap["B1"] = BranchRecord{"B1", "North", "11.6", "48.1", "Plant"};
        translator.branchMap["B2"] = BranchRecord{"B2", "South", "9.1", "45.2", "DC"};
        // The two items differ in name and unit, so an attach or arc that took the other
        // commodity's texts would not match the expected line.
        AddItem("A1", "Axle", "EA");
        AddItem("A2", "Axle Plus", "BX");
        AddStorage("B1", "A1", "Z1");
        AddStorage("B1", "A2", "Z2");
    }

    void AddItem(const std::string& code, const std::string& name, const std::string& unit)
    {
        // The subscript creates the record when the code is new. The code is then held twice, as
        // the key and inside the record.
        CommodityData& item = translator.commodityMap[code];
        item.commodityId = code;
        item.name = name;
        item.planningUom = unit;
    }

    // A storage node whose name and id are written as <tag>N and <tag>I.
    void AddStorage(const std::string& branch, const std::string& item, const std::string& tag)
    {
        tav::StorageNode storage;
        storage.typePrefix = "Z";
        // Tag "Z1" gives the id "Z^Z1I" and the name "Z^Z1N". The last letter shows whether an arc
        // put the name in <from> or <to> and the id in <fromId> or <toId>, or mixed them up.
        storage.integrationId = "Z^" + tag + "I";
        storage.name = "Z^" + tag + "N";
        storage.branchCode = branch;
        storage.itemCode = item;
        // The key joins branch and item, as in "B1^A1". A test adds a second node under that same
        // key and expects arcs to both, so the container has to keep duplicates.
        translator.storageNodes.emplace(branch + "^" + item, storage);
    }

    // Returns "ok" or the error text. The written lines and the log are left in the fixture, where
    // Matching and Warnings read them, so those two are useful only after a run. Tests that call
    // this in a loop count on lines holding the latest run alone.
    std::string Run(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateCustomerProdSubstitutionState(out); });
    }

    // rfind with position 0 can match only at the start of the line, which makes it a starts-with
    // test. The written order is kept, so callers may check results by index.
    Strings Matching(const std::string& prefix) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    // Leaves out log lines of other kinds, so a test on warnings does not depend on whatever else
    // is logged.
    Strings Warnings() const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                found.push_back(line);
        return found;
    }

    // The state takes its branches, items and storage nodes from here, so they must be filled in
    // before Run.
    tav::Translator translator;
};

TEST_F(SubstitutionStatesTest, SubstituteFlowsFromItsStorageIntoTheItemsStorage)
{
    // The branch is given explicitly here, so the storage nodes serve only as ends of the arcs.
    // One unit of substitute goes in as quantity "-1", and the ratio 1 comes out as "1.00".
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle + "<branchCode>B1</branchCode>", kBucket)))));
    // Storage nodes are written with their own prefix, "Z^Z1N" standing for the storage name. Each
    // attach and arc carries its own commodity's unit: Axle in EA, Axle Plus in BX.
    const Strings expected = {
        R"(addnode <type> "Process" <name> "PR^DC_SUB^North^Axle^Axle Plus" <integrationId> "PR^DC_SUB^B1^A1^A2" <Category> "Other" <x> "300" <y> "30")",
        R"(addnodetoset "BL^DC^North^Substitutions" "PR^DC_SUB^North^Axle^Axle Plus" "PR^DC_SUB^B1^A1^A2")",
        R"(addattach <node> "PR^DC_SUB^North^Axle^Axle Plus" <integrationId> "PR^DC_SUB^B1^A1^A2" <commodity> "Axle Plus" <commodityId> "A2" <uom> "BX" <in> "True" <quantity> "-1" <period> "2008-01-07")",
        R"(addattach <node> "PR^DC_SUB^North^Axle^Axle Plus" <integrationId> "PR^DC_SUB^B1^A1^A2" <commodity> "Axle" <commodityId> "A1" <uom> "EA" <in> "False" <quantity> "1.00" <period> "2008-01-07")",
        R"(addarc <commodity> "Axle Plus" <commodityId> "A2" <uom> "BX" <from> "Z^Z2N" <fromId> "Z^Z2I" <to> "PR^DC_SUB^North^Axle^Axle Plus" <toId> "PR^DC_SUB^B1^A1^A2" <cost> "3.00" <max> "+infinity" <period> "2008-01-07")",
        R"(addarc <commodity> "Axle" <commodityId> "A1" <uom> "EA" <from> "PR^DC_SUB^North^Axle^Axle Plus" <fromId> "PR^DC_SUB^B1^A1^A2" <to> "Z^Z1N" <toId> "Z^Z1I" <period> "2008-01-07")",
        R"(blockset "BL^DC^North^Substitutions")",
        R"x(addnode <type> "Block" <name> "BL^DC^North^Substitutions" <Category> "Manufacturing" <isLocation> "false" <mapx> "0.0" <mapy> "0.0" <x> "310" <y> "40" <symbol> "5" <mapnodecolor> "GRAY()" <period> "2008-01-07")x",
        R"(addnodetoset "BL^DC^North" "BL^DC^North^Substitutions")",
    };
    // Comparing the whole output checks the order too: the Process node comes before the lines
    // that name it, and the block lines follow the substitution. The block line needs the R"x(
    // form because its text contains GRAY()", whose last two characters would end a plain raw
    // string.
    EXPECT_EQ(expected, lines);
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(log);
}

TEST_F(SubstitutionStatesTest, WithoutBranchEveryBranchStoringTheItemOnceInKeyOrder)
{
    AddStorage("B1", "A1", "Z3");  // a second storage node of A1 at B1
    AddStorage("B2", "A1", "Z4");
    // A10 starts with A1. A search that compared only the beginning of the item code would take Z5
    // for storage of A1 and add an arc to it.
    AddStorage("B2", "A10", "Z5");
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle, kBucket)))));
    const Strings nodes = Matching(R"(addnode <type> "Process")");
    // Two nodes from three storage nodes of A1, since B1 counts once although it holds two. This
    // is an ASSERT because the next lines index into the result.
    ASSERT_EQ(2u, nodes.size()) << ::testing::PrintToString(lines);
    // Each new node moves on by 10 in both directions: 300/30, then 310/40. The blocks below go on
    // with 320/50 and 330/60, so Process and Block nodes draw on one running position.
    EXPECT_NE(std::string::npos, nodes[0].find(R"("PR^DC_SUB^B1^A1^A2" <Category> "Other" <x> "300" <y> "30")"));
    EXPECT_NE(std::string::npos, nodes[1].find(R"("PR^DC_SUB^B2^A1^A2" <Category> "Other" <x> "310" <y> "40")"));
    // Into the item's two storage nodes at B1 and its one at B2; the substitute is stored at B1 only.
    EXPECT_EQ((Strings{"Z^Z1N", "Z^Z3N", "Z^Z4N"}), [&] {
        Strings to;
        for (const std::string& arc : Matching(R"(addarc <commodity> "Axle" )")) {
            // The searched text <to> " is six characters long, so adding 6 lands on the first
            // character of the name. The closing bracket in it keeps <toId> from matching.
            const std::size_t at = arc.find("<to> \"") + 6;
            to.push_back(arc.substr(at, arc.find('"', at) - at));
        }
        return to;
    }());
    // B2 does not store the substitute, so its Process node is written without an incoming arc.
    EXPECT_EQ(1u, Matching(R"(addarc <commodity> "Axle Plus" )").size());
    // Both branches' blocks follow the substitution, in branch order, with the next positions.
    const Strings blocks = Matching(R"(addnode <type> "Block")");
    ASSERT_EQ(2u, blocks.size());
    EXPECT_NE(std::string::npos, blocks[0].find(R"("BL^DC^North^Substitutions" <Category> "Manufacturing" <isLocation> "false" <mapx> "0.0" <mapy> "0.0" <x> "320" <y> "50")"));
    EXPECT_NE(std::string::npos, blocks[1].find(R"("BL^DC^South^Substitutions" <Category> "Manufacturing" <isLocation> "false" <mapx> "0.0" <mapy> "0.0" <x> "330" <y> "60")"));
}

// A branch code holding the concatenator is still found as a branch storing the item.
TEST_F(SubstitutionStatesTest, WithoutBranchABranchCodeHoldingTheConcatenatorIsFound)
{
    // The storage key becomes "B^3^A1". Cutting it at the first concatenator would give branch
    // "B", which is not in the branch table.
    translator.branchMap["B^3"] = BranchRecord{"B^3", "East", "1", "2", "DC"};
    AddStorage("B^3", "A1", "Z6");
    AddStorage("B^3", "A2", "Z7");
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle, kBucket)))));
    const Strings nodes = Matching(R"(addnode <type> "Process")");
    // B1 comes first because the character 1 sorts before ^ in ASCII.
    ASSERT_EQ(2u, nodes.size()) << ::testing::PrintToString(lines);
    EXPECT_NE(std::string::npos, nodes[0].find(R"(<integrationId> "PR^DC_SUB^B1^A1^A2")")) << nodes[0];
    EXPECT_NE(std::string::npos, nodes[1].find(R"(<name> "PR^DC_SUB^East^Axle^Axle Plus" <integrationId> "PR^DC_SUB^B^3^A1^A2")"))
        << nodes[1];
    // The arcs on both sides must end at the East storage nodes, Z7 for the substitute and Z6 for
    // the item, so the storage lookup has to cope with this branch code as well.
    EXPECT_EQ(1u, Matching(R"(addarc <commodity> "Axle Plus" <commodityId> "A2" <uom> "BX" <from> "Z^Z7N")").size());
    EXPECT_EQ(1u, Matching(R"(addarc <commodity> "Axle" <commodityId> "A1" <uom> "EA" <from> "PR^DC_SUB^East^Axle^Axle Plus" <fromId> "PR^DC_SUB^B^3^A1^A2" <to> "Z^Z6N")").size());
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(log);
}

TEST_F(SubstitutionStatesTest, UnknownBranchWarnsAndTheOthersAreWritten)
{
    // B7 stores the item but has no entry in branchMap, so the search through the storage nodes
    // finds a branch that cannot be named.
    AddStorage("B7", "A1", "Z7");
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle, kBucket)))));
    // The pass still ends with "ok". The unknown branch costs one warning, and B1 gets its node as
    // usual.
    EXPECT_EQ((Strings{"Warning(1): BranchName from BranchGeoLocation table is empty."}), Warnings());
    EXPECT_EQ(1u, Matching(R"(addnode <type> "Process")").size());
    // Joining the lines lets one search cover the whole output. Integration ids carry the branch
    // code, so even a partly written B7 node would show up, while the tag Z7 does not match.
    EXPECT_EQ(std::string::npos, [&] {
        std::string all;
        for (const std::string& line : lines)
            all += line;
        return all.find("B7");
    }());
}

TEST_F(SubstitutionStatesTest, BlocksOfABranchOncePerList)
{
    // The second substitution swaps the two items and has no ratio. Both are at B1 and so share
    // the same blocks.
    const std::string two = Substitution(kAxle + "<branchCode>B1</branchCode>", kBucket) +
                            Substitution("<itemCode>A2</itemCode><substituteItemCode>A1</substituteItemCode>"
                                         "<branchCode>B1</branchCode>",
                                         kBucket);
    // Using the pair in two lists tells the rules apart: four Process nodes with two blocksets.
    // Blocks once per document would give one blockset, and blocks per substitution would give
    // four.
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(two) + List(two))));
    EXPECT_EQ(4u, Matching(R"(addnode <type> "Process")").size());
    EXPECT_EQ(2u, Matching("blockset").size());
    // The blocks follow the first substitution of each list.
    std::size_t firstBlockset = 0;
    // Stops at the end of the vector when there is no blockset line. The ASSERT_LT that follows
    // then fails before anything is read past the end.
    while (firstBlockset < lines.size() && lines[firstBlockset].rfind("blockset", 0) != 0)
        ++firstBlockset;
    ASSERT_LT(firstBlockset + 3, lines.size());
    // With one bucket the block group takes three lines: blockset, the Block node and its set
    // entry. The line three further on is therefore the Process node of the second substitution.
    EXPECT_NE(std::string::npos, lines[firstBlockset + 3].find("PR^DC_SUB^B1^A2^A1")) << lines[firstBlockset + 3];
    // The second substitution's absent ratio writes quantity 0.
    EXPECT_EQ(2u, Matching(R"(addattach <node> "PR^DC_SUB^North^Axle Plus^Axle" <integrationId> "PR^DC_SUB^B1^A2^A1" <commodity> "Axle Plus" <commodityId> "A2" <uom> "BX" <in> "False" <quantity> "0.00")").size());
}

TEST_F(SubstitutionStatesTest, UnknownSubstituteGivesEmptyNamesAndUnitsWithoutAMessage)
{
    // Q9 is neither an item nor stored anywhere. Its code still goes into the ids and commodityId,
    // while the name and unit come out empty, which is why the node name ends in the concatenator.
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(
                        "<itemCode>A1</itemCode><substituteItemCode>Q9</substituteItemCode><branchCode>B1</branchCode>",
                        kBucket)))));
    EXPECT_EQ(1u, Matching(R"(addnode <type> "Process" <name> "PR^DC_SUB^North^Axle^" <integrationId> "PR^DC_SUB^B1^A1^Q9")").size());
    EXPECT_EQ(1u, Matching(R"(addattach <node> "PR^DC_SUB^North^Axle^" <integrationId> "PR^DC_SUB^B1^A1^Q9" <commodity> "" <commodityId> "Q9" <uom> "" <in> "True")").size());
    EXPECT_EQ(1u, Matching(R"(addattach <node> "PR^DC_SUB^North^Axle^" <integrationId> "PR^DC_SUB^B1^A1^Q9" <commodity> "Axle" <commodityId> "A1" <uom> "EA" <in> "False")").size());
    // No storage of the substitute: no arc into the node; the item's storage still receives.
    EXPECT_EQ(0u, Matching(R"(addarc <commodity> "")").size());
    EXPECT_EQ(1u, Matching(R"(addarc <commodity> "Axle")").size());
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(log);
}

TEST_F(SubstitutionStatesTest, OnlyYesInAnyCaseMakesABucketAvailable)
{
    // An unavailable bucket still gets its arc, only with a maximum of 0, so the cases differ in
    // the <max> value and not in the number of arcs.
    struct Case {
        const char* word;
        const char* max;
    };
    for (const Case& c : {Case{"yes", "+infinity"}, Case{"Yes", "+infinity"}, Case{"YES", "+infinity"},
                          Case{"Y", "0.00"}, Case{"1", "0.00"}, Case{"TRUE", "0.00"}}) {
        // No cost element is given, hence the cost "0.00" in the expected arc.
        const std::string bucket =
            std::string(R"(<bucket startDate="2008-01-07"><available>)") + c.word + "</available></bucket>";
        ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle + "<branchCode>B1</branchCode>", bucket)))));
        const Strings arcs = Matching(R"(addarc <commodity> "Axle Plus")");
        ASSERT_EQ(1u, arcs.size());
        EXPECT_NE(std::string::npos, arcs[0].find(std::string("<cost> \"0.00\" <max> \"") + c.max + "\""))
            << c.word << ": " << arcs[0];
    }
}

TEST_F(SubstitutionStatesTest, ConstantBucketsKeepThePeriodOnlyWhereTheyMust)
{
    // The switch sits in the shared parameters and not in the translator, and it has to be set
    // before the run that should obey it.
    ConnectorParameters::Instance().useConstantBuckets = true;
    // Two buckets with different dates are needed: with one, output per bucket and output written
    // once would look the same.
    const std::string buckets = kBucket + R"(<bucket startDate="2008-01-14"><cost>4</cost></bucket>)";
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle + "<branchCode>B1</branchCode>", buckets)))));
    const Strings attaches = Matching("addattach");
    ASSERT_EQ(2u, attaches.size());
    for (const std::string& line : attaches)
        EXPECT_EQ(std::string::npos, line.find("<period>")) << line;
    const Strings arcs = Matching("addarc");
    ASSERT_EQ(2u, arcs.size());
    // The substitute's arc into the node comes first and has no period. The second arc, from the
    // node to the item's storage, keeps the date of the first bucket.
    EXPECT_EQ(std::string::npos, arcs[0].find("<period>"));
    EXPECT_NE(std::string::npos, arcs[1].find(R"(<period> "2008-01-07")"));
    // Block nodes stay one per bucket, each with its period.
    const Strings blocks = Matching(R"(addnode <type> "Block")");
    ASSERT_EQ(2u, blocks.size());
    // In the second Block node the period follows isLocation directly. Map position, coordinates
    // and symbol are written with a branch's first Block node only.
    EXPECT_NE(std::string::npos, blocks[1].find(R"(<isLocation> "false" <period> "2008-01-14")")) << blocks[1];
}

TEST_F(SubstitutionStatesTest, EmptyBucketListWritesNodeSetAndBlockMembershipOnly)
{
    ASSERT_EQ("ok", Run(SubstitutionDocument(List(Substitution(kAxle + "<branchCode>B1</branchCode>", "")))));
    // Attaches, arcs and Block nodes are written per bucket and so are missing. What remains is
    // the Process node with its set entry, then the blockset and its membership in the branch
    // block. Only the first word of each line is compared.
    EXPECT_EQ((Strings{"addnode", "addnodetoset", "blockset", "addnodetoset"}), [&] {
        Strings keywords;
        for (const std::string& line : lines)
            keywords.push_back(line.substr(0, line.find(' ')));
        return keywords;
    }());
}

TEST_F(SubstitutionStatesTest, EmptyElementsWarnWhereverTheyStand)
{
    // The empty itemCode under customer lies outside any substitution, yet it gives the same
    // message as the one inside. That is why the first two expected warnings are equal.
    const std::string xml = SubstitutionDocument(
        "<customerList><customer><itemCode></itemCode></customer></customerList>" +
        List(Substitution("<itemCode></itemCode><substituteItemCode></substituteItemCode><ratio></ratio>",
                          R"(<bucket startDate=""><cost></cost><available></available></bucket>)")));
    // Empty values are only warned about, in document order, and the pass goes on. A missing
    // startDate or a text that is not a number fails it instead, as the next test shows.
    ASSERT_EQ("ok", Run(xml));
    EXPECT_EQ((Strings{"Warning(1): itemCode element in customerProductSubstitution is empty.",
                       "Warning(1): itemCode element in customerProductSubstitution is empty.",
                       "Warning(1): mSubstituteItemCode element in customerProductSubstitution is empty.",
                       "Warning(1): mRatio element in customerProductSubstitution is empty.",
                       "Warning(1): Start date in bucket is empty !",
                       "Warning(1): cost element in bucket is empty.",
                       "Warning(1): available element in bucket is empty."}),
              Warnings());
}

TEST_F(SubstitutionStatesTest, DamagedPackagesFailThePass)
{
    struct Case {
        std::string substitution;
        const char* error;
    };
    for (const Case& c :
         {Case{Substitution(kAxle, "<bucket><cost>1</cost></bucket>"), "Required attribute not found: startDate"},
          Case{Substitution(kAxle, R"(<bucket startDate="2008-01-07"><cost>cheap</cost></bucket>)"),
               "Value not a double: cheap"},
          Case{Substitution("<ratio>half</ratio>", kBucket), "Value not a double: half"},
          Case{Substitution(kAxle, R"(<bucket startDate="2008-13-01"/>)"), ""}}) {
        const std::string result = Run(SubstitutionDocument(List(c.substitution)));
        EXPECT_NE("ok", result) << c.substitution;
        // The message is compared only when the case gives one. Otherwise any result other than
        // "ok" is accepted.
        if (*c.error) {
            EXPECT_EQ(c.error, result);
        }
        // A failed pass leaves no partial output, even when the fields before the damaged one were
        // good.
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    }
}

}  // namespace
