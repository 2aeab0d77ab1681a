// Node, attach point, arc and root records read through the reader into a model of three periods,
// their refusals, the record writers and the round trip of a whole network through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/uom.h"
#include "kernel/nodeuom.h"
#include "console/paths.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "symfile/filemanager.h"
#include "symfile/symarcs.h"
#include "symfile/symattach.h"
#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnodes.h"
#include "symfile/symperiods.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "symfile/symselection.h"
#include "symfile/symwrite.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

// Steps along a model list. The cast reads the item as a Link, so T must be a record that begins
// with its Link, and the item must not be null. The last item gives null, which ends the list
// loops below.
template <typename T>
T* Next(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

std::string Fixture(const char* name) { return std::string(TAV_TESTDATA_DIR) + "/symfile/records/" + name; }

// Each case owns one model, root_, and one scratch folder. Cases that loop over many inputs call
// TearDown and SetUp themselves, so that one input leaves nothing behind for the next; pointers
// into the earlier model are dead after that. Some functions, such as ScaleModelToFit, are given
// no root and work on the current model, so a case that builds a second model makes root_ current
// again before it goes on.
class Network : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
    }
    // The process id keeps test processes that run side by side out of each other's folder. Cases
    // within one process share the name, so TearDown has to remove the folder before the next
    // SetUp.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("symnetwork_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        root_ = NewRoot();
    }
    // Besides the model this puts back what lives outside it: the unit list, the update-only mode
    // and the name length limit, which one case lowers to 10. Destroying the root alone would
    // carry these into the next case. It also runs when an ASSERT has left a case early.
    void TearDown() override {
        Destroy(root_);
        root_ = nullptr;
        UOMManager::reset();  // units a case added must not reach the next case in this process
        SetUpdateOnlyMode(false);
        SetMaxStringLength(256);
        fs::remove_all(dir_);
    }
    // A current model of the three periods Jan, Feb and Mar.
    static Root* NewRoot() {
        // A new root already holds one period, so that one is renamed to Jan and only Feb and Mar
        // are inserted. Each goes in behind the period that is last at that moment, which gives
        // the order Jan, Feb, Mar; the bucket numbers 0, 1 and 2 used in the cases rest on it.
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        // A reference to the pointer, so that the assignment below changes the period's own name.
        // The old text goes back to the model's allocator and the new one is taken from the same
        // place; 8 bytes hold a three-letter name and its terminator.
        char*& first = root->firstPeriod->name;
        LSGetAllocators().blockFree(first);
        first = static_cast<char*>(LSGetAllocators().blockAlloc(8));
        std::strcpy(first, "Jan");
        for (const char* name : {"Feb", "Mar"}) {
            auto* period = CreateObjectAs<Period>(ClassPeriod);
            period->name = static_cast<char*>(LSGetAllocators().blockAlloc(8));
            std::strcpy(period->name, name);
            InsertPeriod(period, root->lastPeriod, false);
        }
        // The strategy every new node and arc refers to; the model's own "No Risk" list entry comes with
        // the risk list.
        auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
        noRisk->name = LSCopyString("No Risk");
        // A risk cost is the cost times the multiple plus the addition, so 1 and 0 leave it equal
        // to the cost. The strategy is the only list entry and therefore both first and last.
        noRisk->riskMultiple = 1;
        noRisk->riskAddition = 0;
        root->riskFirst = root->riskLast = noRisk;
        return root;
    }
    // A new current model as a load starts from: the default first period and the "No Risk" strategy.
    static Root* FreshRoot() {
        // Unlike NewRoot this keeps the root's single default period. It suits files that bring
        // their own period lines: two cases turn SetFirstPeriodReplaceable on around such a load,
        // so that the file's first period takes the place of the default one instead of standing
        // beside it.
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
        noRisk->name = LSCopyString("No Risk");
        noRisk->riskMultiple = 1;
        root->riskFirst = root->riskLast = noRisk;
        return root;
    }
    // The model writer's file, with the save's prologue and epilogue around it, without its header lines.
    std::string SaveModel(Root* root, const char* name) {
        // Returns the saved text with the lines that begin with "##" taken out, so that two saves
        // of equal models compare equal. Reading by getline and adding the newline again also
        // gives a last line its newline if the file had none.
        fs::path path = dir_ / name;
        {
            // The order matters: the manager is made first, the prologue, model and epilogue
            // follow, and commit comes last. The manager's scope closes before the file is opened
            // for reading below.
            auto manager = CreateSaveFileManager(path.c_str());
            SaveProlog(nullptr, root, path.c_str());
            EXPECT_EQ(SymSaveModel(root, manager.get(), path.c_str()), 1);
            SaveEpilog(nullptr, root, path.c_str());
            EXPECT_TRUE(manager->commit());
        }
        std::ifstream in(path);
        std::string text, line;
        while (std::getline(in, line))
            if (line.rfind("##", 0) != 0) text += line + "\n";
        return text;
    }
    // The current-model pointer is cleared before the model goes, so nothing can reach a destroyed
    // root through it. It is cleared whichever model is passed: after destroying a copy a case has
    // to call SetCurrentModelRoot(root_) again.
    static void Destroy(Root* root) {
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root);
    }
    void LoadPath(Root* root, const std::string& path) {
        symtest::LoadModelFile(root, path);
    }
    // Several loads in one case add up on the same model, since nothing is cleared in between.
    // Line numbers in the messages count from 1 in each text, not over all the loads of the case.
    void Load(const std::string& text) {
        LoadPath(root_, symtest::WriteModelText(dir_, text));
    }
    // Holds the messages of the last load only, so check it before the next Load. An empty text
    // means that the load had nothing to say.
    std::string Summary() const { return SymLastLoadSummary(); }
    // Loads text into a fresh model and checks the load's messages: none for an empty expected text,
    // else a summary holding it. label names the case in a failure.
    void ExpectFreshLoadMessage(const std::string& text, const std::string& expected, const std::string& label) {
        // The fresh start also resets the length limit and the update-only mode, so a setting that
        // a case made earlier does not hold for the text loaded here. A non-empty expected text is
        // only searched for: further messages in the summary do not fail the check, so a case that
        // must rule one out tests for that itself.
        TearDown();
        SetUp();
        Load(text);
        if (expected.empty())
            EXPECT_EQ(Summary(), "") << label;
        else
            EXPECT_NE(Summary().find(expected), std::string::npos) << label << "\n" << Summary();
    }
    // Runs body on a save manager and returns what it wrote. The file name is fixed, so each call
    // replaces the text of the one before. An empty result means that body wrote nothing, which
    // some cases expect. The inner scope ends the manager before the file is read back.
    std::string Write(const std::function<void(SaveFileManager*)>& body) {
        fs::path path = dir_ / "written.sym";
        {
            auto manager = CreateSaveFileManager(path.c_str());
            body(manager.get());
            EXPECT_TRUE(manager->commit());
        }
        return symtest::ReadFileText(path);
    }
    // The records of the whole network in the order a reload keeps: the root, then nodes and arcs from
    // the ends of their lists (both are built by putting new items at the head).
    std::string WriteNetwork(Root* root) {
        // Records that others refer to come first: attach lines, written with their node, name a
        // commodity, and an arc line needs the attach points at both of its ends. Walking the
        // lists backwards writes the oldest item first, so a reload, which puts each new node and
        // arc at the head, ends with the same order.
        return Write([root](SaveFileManager* m) {
            SymSaveRoot(m, root, false, false);
            for (Commodity* c = root->commodityLast; c; c = reinterpret_cast<Commodity*>(c->base.base.prev))
                SymWriteCommodity(m, c);
            for (Node* n = root->topGraph->lastNode; n; n = reinterpret_cast<Node*>(n->base.base.prev))
                SymSaveNode(m, n);
            for (Arc* a = root->topGraph->lastArc; a; a = reinterpret_cast<Arc*>(a->base.base.prev)) SymSaveArc(m, a);
        });
    }
    // The null id means that the name alone decides. Nodes inside Blocks are found too, and an
    // unknown name gives null.
    Node* FindNode(const char* name) { return FindNodeInGraph(root_->topGraph, name, nullptr); }
    // Returns the bucket k steps behind first: 0 is Jan, 1 is Feb and 2 is Mar in a model from
    // NewRoot. Past the end of the list the result is null. The cast is unchecked, so T must fit
    // the owner's class, such as SupplyBkt for a Supply node.
    template <typename T>
    static T* BucketAt(Bucket* first, int k) {
        for (int i = 0; i < k && first; ++i) first = Next(first);
        return reinterpret_cast<T*>(first);
    }
    // Counts the top graph only. A Block there counts as one node and the nodes inside it not at
    // all; ArcCount is limited to the top graph in the same way.
    int NodeCount() const {
        int n = 0;
        for (Node* node = root_->topGraph->firstNode; node; node = Next(node)) ++n;
        return n;
    }
    int ArcCount() const {
        int n = 0;
        for (Arc* arc = root_->topGraph->firstArc; arc; arc = Next(arc)) ++n;
        return n;
    }
    // By name alone (the commodity index keys a commodity with an id by its id).
    Commodity* CommodityNamed(const char* name) {
        // Takes the first match in list order, so it cannot tell two commodities of one name
        // apart; cases with such a pair use FindCommodityIn with the id instead. Entries without a
        // name are passed over.
        for (Commodity* c = root_->commodityFirst; c; c = Next(c))
            if (c->name && std::string(c->name) == name) return c;
        return nullptr;
    }
    // Goes from the commodity to its attach point for the direction, and from there to the node's
    // link to that point. A missing commodity, point or link all give null, so a null result alone
    // does not tell which of them was absent.
    AttachLink* LinkOf(Node* node, const char* commodity, uint8_t direction) {
        Commodity* c = CommodityNamed(commodity);
        Attach* attach = c ? FindAttach(root_, c, direction) : nullptr;
        return attach ? FindNodeAttachLink(node, attach) : nullptr;
    }

    Root* root_ = nullptr;
    fs::path dir_;
};

// ---- Nodes ----------------------------------------------------------------------------------------

TEST_F(Network, NodeLinesFillEveryPeriodOrTheNamedOne) {
    // The first line names no period, so 50 goes into all three buckets; the second names Feb and
    // overwrites that one alone, hence 50, 80, 50. The blanks around S1 have to be trimmed, or the
    // second line would create another node instead of finding this one.
    Load("addnode <type> \"Supply\" <name> \" S1 \" <x> 10 <y> 20 <max> 50\n"
         "addnode <type> Supply <name> S1 <period> Feb <max> 80 <riskCostChanged> 1\n");
    EXPECT_EQ(Summary(), "");
    Node* s1 = FindNode("S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->x, 10);
    EXPECT_EQ(s1->y, 20);
    const double expected[] = {50, 80, 50};
    for (int k = 0; k < 3; ++k) {
        auto* bucket = BucketAt<SupplyBkt>(s1->firstBucket, k);
        ASSERT_NE(bucket, nullptr);
        EXPECT_EQ(bucket->max, expected[k]) << k;
        EXPECT_EQ(bucket->riskCostChanged, k == 1 ? 1 : 0) << k;
    }
}

// The later lines of a node still set whatever field of the node they carry, and a line whose only
// field of the node is its name, written with blanks around it, leaves the node under its trimmed name.
TEST_F(Network, LaterNodeLinesSetTheFieldsOfTheNodeTheyCarry) {
    // Only the first two lines carry a maximum. The three after them name a period but set fields
    // that belong to the whole node, so the buckets must still read 50, 80, 50 at the end. The
    // strategy is defined first so that the node's line can refer to it.
    Load("addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 "
         "<riskStrategyAddition> 2\n"
         "addnode <type> Supply <name> S1 <max> 50\n"
         "addnode <type> Supply <name> \" S1 \" <period> Feb <max> 80\n"
         "addnode <type> Supply <name> S1 <period> Mar <Category> Other <userDefinedField2> f2\n"
         "addnode <type> Supply <name> S1 <period> Jan <riskStrategy> Careful\n"
         "addnode <type> Supply <name> S1 <period> Feb <integrationId> S1-id\n");
    EXPECT_EQ(Summary(), "");
    Node* s1 = FindNode("S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_STREQ(s1->name, "S1");
    EXPECT_STREQ(s1->category, "Other");
    EXPECT_STREQ(s1->field2, "f2");
    EXPECT_STREQ(s1->riskStrategy, "Careful");
    EXPECT_STREQ(s1->integrationId, "S1-id");
    const double expected[] = {50, 80, 50};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(BucketAt<SupplyBkt>(s1->firstBucket, k)->max, expected[k]) << k;
}

// Node lines pass the old map symbol pairs by. On a paired line only tag words are taken for them: a
// value spelled as one (a user field holding "<mapx>", as a save writes it) stays with its tag, and
// the pair after it is read, where the value once took that pair out with it.
TEST_F(Network, NodeLinesPassOldMapSymbolPairsBy) {
    // What follows "addnode <type> Supply <name> S1 " on the line, with the values it must leave
    // behind. The pairs stand before, between and after the fields that count, because a pair
    // taken out at the wrong place would shift the tags and values behind it.
    struct Case {
        std::string line;
        double max;  // of the bucket of Jan
        std::string field1;
    } cases[] = {
        {"<mapx> 10 <mapy> 20 <symbol> 3 <period> Jan <max> 5", 5, ""},
        {"<period> Jan <userDefinedField1> <mapx> <max> 5", 5, "<mapx>"},
        {"<mapy> 2 <period> Jan <userDefinedField1> <mapy> <max> 5", 5, "<mapy>"},
        {"<period> Jan <max> 5 <userDefinedField1> <symbol>", 5, "<symbol>"},
        {"<userDefinedField1> <mapx> <period> Jan <max> 5", 5, "<mapx>"},
        {"<period> Jan <max> 5 <mapx> 10", 5, ""},
        {"<period> Jan <max> 5 <mapy> 1 <mapx> 10", 5, ""},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Load("addnode <type> Supply <name> S1 " + c.line + "\n");
        EXPECT_EQ(Summary(), "") << c.line;
        Node* s1 = FindNode("S1");
        ASSERT_NE(s1, nullptr) << c.line;
        EXPECT_EQ(BucketAt<SupplyBkt>(s1->firstBucket, 0)->max, c.max) << c.line;
        // A new Supply has 1e20 here. That Feb keeps it shows that the period pair was read as
        // well: with "<period> Jan" lost, the 5 would have gone into all the buckets.
        EXPECT_EQ(BucketAt<SupplyBkt>(s1->firstBucket, 1)->max, 1e20) << c.line;  // Feb's: not on the line
        EXPECT_EQ(std::string(s1->field1 != nullptr ? s1->field1 : ""), c.field1) << c.line;
    }
}

// The same for "<totalParts>": a blender's line spreads its Total Parts to its input links when the
// line carries the tag, not when a value is spelled as it.
TEST_F(Network, BlenderLinesSpreadTotalPartsForTheTagOnly) {
    const std::string head = "addcommodity <name> Wood\naddnode <type> Blender <name> Mix\n"
                             "addattach <node> Mix <commodity> Wood <maxParts> 7\n";
    // Gives Jan's maximum parts on the link from Wood into Mix. It looks the node up on each call
    // because every case builds a new model. Without a link it gives -1, which no case expects, so
    // the check fails with the case's line instead of reading through null.
    auto maxParts = [&] {
        AttachLink* in = LinkOf(FindNode("Mix"), "Wood", AttachInput);
        return in != nullptr ? BucketAt<BlenderLinkBkt>(reinterpret_cast<LinkBuckets*>(in)->firstBucket, 0)->maxParts
                             : -1.0;
    };
    // The head alone leaves the 7 from its attach line. A real tag with 20 overwrites it, and the
    // tag's spelling as the value of a user field must leave the 7 alone.
    struct Case {
        std::string line;
        double maxParts;
    } cases[] = {
        {"", 7},
        {"addnode <type> Blender <name> Mix <totalParts> 20", 20},
        {"addnode <type> Blender <name> Mix <userDefinedField1> <totalParts>", 7},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Load(head + c.line + "\n");
        EXPECT_EQ(Summary(), "") << c.line;
        EXPECT_EQ(maxParts(), c.maxParts) << c.line;
    }
}

// The same for "<integrationId>" and "<name>": a value spelled as the tag neither clears the node's id
// nor stands in for the name in the length check.
TEST_F(Network, NodeLinesTakeTheIdAndNameFromTheirTagWordsOnly) {
    // The first line of the node gives it the id S1-id. It must survive a user field that is
    // merely spelled like the tag, change to "other" when the real tag stands on the same line,
    // and become empty only when the real tag carries an empty text.
    struct Case {
        std::string second;  // the node's second line, after "addnode <type> Supply <name> S1 "
        std::string id;
        std::string field1;
    } cases[] = {
        {"<period> Jan <userDefinedField1> <integrationId> <max> 5", "S1-id", "<integrationId>"},
        {"<userDefinedField1> <integrationId>", "S1-id", "<integrationId>"},
        {"<integrationId> other <userDefinedField1> <integrationId>", "other", "<integrationId>"},
        {"<integrationId> \"\" <max> 5", "", ""},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Load("addnode <type> Supply <name> S1 <integrationId> S1-id\naddnode <type> Supply <name> S1 " + c.second +
             "\n");
        EXPECT_EQ(Summary(), "") << c.second;
        Node* s1 = FindNode("S1");
        ASSERT_NE(s1, nullptr) << c.second;
        EXPECT_EQ(std::string(s1->integrationId != nullptr ? s1->integrationId : ""), c.id) << c.second;
        EXPECT_EQ(std::string(s1->field1 != nullptr ? s1->field1 : ""), c.field1) << c.second;
    }
    TearDown();
    SetUp();
    // The value of the user field is spelled "<name>" here. A check that took it for the tag would
    // measure the word after it, "<max>", and let the 300 characters through. The name is refused
    // outright, so no node may exist afterwards.
    const std::string longName(300, 'N');
    Load("addnode <type> Supply <name> " + longName + " <userDefinedField1> <name> <max> 5\n");
    EXPECT_NE(Summary().find("Node name must be less than 255 characters."), std::string::npos) << Summary();
    EXPECT_EQ(FindNode(longName.c_str()), nullptr);
}

TEST_F(Network, NodeNameOverTheLoweredLimitWarnsButIsKept) {
    // The 12 characters of the name exceed this limit but not the fixed one of the message about
    // 255 characters. The lowered limit only warns, while the fixed one refuses the node. TearDown
    // sets the limit back to 256.
    SetMaxStringLength(10);
    Load("addnode <type> Demand <name> ABCDEFGHIJKL\n");
    EXPECT_NE(Summary().find("line 1 - warning: Node ABCDEFGHIJKL exceeds maximum length of 10.\n"), std::string::npos)
        << Summary();
    EXPECT_NE(FindNode("ABCDEFGHIJKL"), nullptr);
}

TEST_F(Network, UpdateOnlyModeRefusesNewArcs) {
    Load("addcommodity <name> Wood\naddnode <type> Supply <name> F\naddnode <type> Process <name> M\n"
         "addattach <node> F <commodity> Wood <in> False\naddattach <node> M <commodity> Wood\n"
         "updateonly y\naddarc <commodity> Wood <from> F <to> M\n");
    EXPECT_NE(Summary().find("line 7 - warning: Cannot update arc from F to M because arc does not exist.\n"),
              std::string::npos)
        << Summary();
    EXPECT_EQ(ArcCount(), 0);
}

TEST_F(Network, DeleteRenameAndPositionRecords) {
    struct Case {
        std::string text;
        const char* message;  // "" when the file loads without a message
        std::vector<std::string> nodes;  // top graph, list order
    };
    const std::string base = "addnode <type> Supply <name> A <x> 1 <y> 2\naddnode <type> Demand <name> B "
                             "<integrationId> B-7\n";
    const Case cases[] = {
        {base + "deletenode A\n", "", {"B"}},
        {base + "deletenode Zed\n", "line 3 - warning: Cannot delete node because node Zed is not found.\n",
         {"B", "A"}},
        {base + "deletenode Other B-7\n", "", {"A"}},  // the id decides
        {base + "renamenode A C\n", "", {"B", "C"}},
        {base + "renamenode \" A \" \" C \"\n", "", {"B", "C"}},
        {base + "renamenode A B\n", "line 3 - warning: Cannot rename node because new name B already exists.\n",
         {"B", "A"}},
        {base + "renamenode Q B\n", "line 3 - warning: Cannot rename node because node Q is not found.\n",
         {"B", "A"}},
        // A nameless node would be saved without its name and lost on the next load.
        {base + "renamenode A \"\"\n", "line 3 - warning: Cannot rename node A to an empty name.\n", {"B", "A"}},
        {base + "renamenode A \"  \"\n", "line 3 - warning: Cannot rename node A to an empty name.\n", {"B", "A"}},
        {base + "nodeposition <x> 4\n", "line 3 - warning: <name> must be specified.\n", {"B", "A"}},
        {base + "nodeposition <name> " + std::string(256, 'n') + "\necho after\n",
         "line 3 - error: Node name must be less than 255 characters.\n", {"B", "A"}},
    };
    for (const Case& c : cases) {
        // Builds a new model for the case, so root_ has to be read after this call. The node list
        // is compared as well as the message, since a refused record must leave both nodes with
        // their names and places.
        ExpectFreshLoadMessage(c.text, c.message, c.text);
        std::vector<std::string> names;
        for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) names.push_back(n->name);
        EXPECT_EQ(names, c.nodes) << c.text;
    }
    // Both warnings when the new name is taken and the old one is missing.
    TearDown();
    SetUp();
    // The new name B is taken and the old name Q does not exist. The table above asks for one
    // message per case and would pass with either of them alone, so the two are checked separately
    // here.
    Load(base + "renamenode Q B\n");
    EXPECT_NE(Summary().find("new name B already exists"), std::string::npos);
    EXPECT_NE(Summary().find("node Q is not found"), std::string::npos);
}

// A save writes a double quote in a node name as a single quote: the lines take the name in that
// form, so 'a"b' beside a'b is that node (as a reload of the saved model would have it), not a
// second node that the reload merges into the first.
TEST_F(Network, ADoubleQuoteInANodeNameIsTheSingleQuoteTheFileKeeps) {
    // The nodes are listed as name and x, such as "a'b 7". The x tells whether a line changed the
    // node already there or another one, and the length of the list tells whether a second node
    // was made.
    struct Case {
        std::string text;
        const char* message;  // "" when the file loads without a message
        std::vector<std::string> nodes;  // top graph, list order, with x
    };
    // Only the base node has an apostrophe in its name; the cases name it with a double quote
    // inside single-quoted words. In the first case x goes from 1 to 7 on the same node. In the
    // second, trimming and the change of quotes turn the name into 'c', which is a new node.
    const std::string base = "addnode <type> Supply <name> \"a'b\" <x> 1\naddnode <type> Demand <name> B <x> 2\n";
    const Case cases[] = {
        {base + "addnode <type> Supply <name> 'a\"b' <x> 7\n", "", {"B 2", "a'b 7"}},
        {base + "addnode <type> Demand <name> ' \"c\" ' <x> 3\n", "", {"'c' 3", "B 2", "a'b 1"}},
        {base + "renamenode B 'a\"b'\n",
         "line 3 - warning: Cannot rename node because new name a'b already exists.\n", {"B 2", "a'b 1"}},
        {base + "renamenode 'a\"b' 'x\"y'\n", "", {"B 2", "x'y 1"}},
        {base + "nodeposition <name> 'a\"b' <x> 9\n", "", {"B 2", "a'b 9"}},
        {base + "deletenode 'a\"b'\n", "", {"B 2"}},
    };
    for (const Case& c : cases) {
        ExpectFreshLoadMessage(c.text, c.message, c.text);
        std::vector<std::string> nodes;
        for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) nodes.push_back(std::string(n->name) + " " + std::to_string(n->x));
        EXPECT_EQ(nodes, c.nodes) << c.text;
    }
    // The lines that name the node find it by the name it was given.
    ExpectFreshLoadMessage("addcommodity <name> Oak\naddnode <type> Supply <name> 'F\"1'\n"
                           "addnode <type> Demand <name> D\n"
                           "addattach <node> 'F\"1' <commodity> Oak <in> False\naddattach <node> D <commodity> Oak\n"
                           "addarc <commodity> Oak <from> 'F\"1' <to> D\n",
                           "", "lines naming the node");
    // One arc means that both attach lines and the arc line found the node F'1 under the spelling
    // F"1. The written text then has to use the stored form.
    EXPECT_EQ(ArcCount(), 1);
    const std::string text = WriteNetwork(root_);
    EXPECT_NE(text.find("<from> \"F'1\""), std::string::npos) << text;
}

TEST_F(Network, NodePositionSetsOnlyWhatTheLineCarries) {
    Load("addnode <type> Supply <name> N1 <x> 1 <y> 2\n"
         "nodeposition <name> N1 <integrationId> undefined <x> 10\n"
         "nodeposition <name> Ghost <x> 1\n"
         "nodeposition <name> N1 <y> 99\n");
    Node* n1 = FindNode("N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1->x, 10);
    EXPECT_EQ(n1->y, 2);  // the unknown node stopped the file: line 4 never ran
    // The position handler reports failure without a message of its own; the reader turns that
    // into the error that ends the file. That is stricter than "deletenode", where an unknown node
    // only gives a warning.
    EXPECT_NE(Summary().find("line 3 - error: Reading stopped at command nodeposition.\n"), std::string::npos)
        << Summary();
    EXPECT_EQ(Summary().find("Ghost"), std::string::npos) << "the handler itself names nothing";
}

// ---- Attach points ----------------------------------------------------------------------------------

TEST_F(Network, AttachLinesAddPointsAndFillLinkBuckets) {
    // The first attach line has no <in> and makes an input; the second asks for an output with
    // False; the third spells true as "yes". The second also names Mar, so its quantity 3 belongs
    // to that bucket alone.
    Load("addcommodity <name> Wood\naddcommodity <name> Chair\n"
         "addnode <type> Process <name> Mill\naddnode <type> Demand <name> Shop\n"
         "addattach <node> Mill <commodity> Wood <quantity> 2\n"
         "addattach <node> Mill <integrationId> undefined <commodity> Chair <in> False <uom> kg <period> Mar "
         "<quantity> 3\n"
         "addattach <node> Shop <commodity> Chair <in> yes\n");
    EXPECT_EQ(Summary(), "");
    Node* mill = FindNode("Mill");
    AttachLink* in = LinkOf(mill, "Wood", AttachInput);
    AttachLink* out = LinkOf(mill, "Chair", AttachOutput);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // Mill is a Process, so its links are read as PALink. The unit sits on the link and not in a
    // bucket: it applies as a whole although the line that brought it named only Mar.
    EXPECT_STREQ(reinterpret_cast<PALink*>(out)->uom, "kg");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(BucketAt<PALinkBkt>(reinterpret_cast<LinkBuckets*>(in)->firstBucket, k)->quantityRate, 2) << k;
        EXPECT_EQ(BucketAt<PALinkBkt>(reinterpret_cast<LinkBuckets*>(out)->firstBucket, k)->quantityRate,
                  k == 2 ? 3 : 1)  // a new process link's rate is 1
            << k;
    }
    EXPECT_NE(LinkOf(FindNode("Shop"), "Chair", AttachInput), nullptr);
    // A unit the model has, named in another case or with blanks, is taken as the model spells it.
    Load("adduom kg\naddattach <node> Mill <commodity> Chair <in> False <uom> \" KG \"\n");
    // The second load works on the same model and finds the same link, so the pointer taken before
    // it still holds. With kg now in the unit list, " KG " is trimmed and matched without regard
    // to case.
    EXPECT_EQ(Summary(), "");
    EXPECT_STREQ(reinterpret_cast<PALink*>(out)->uom, "kg");
}

// Attach lines find the commodity's points as they are at the line: a commodity deleted and made
// again between two attach lines of it has new points, which the later line's link gets.
TEST_F(Network, AttachLinesFindTheCommoditysPointsOfTheirLine) {
    // Mill and Saw are both attached to the first Wood, and Chair lines stand between the Wood
    // lines. After the delete, Shop is a node that had no Wood link before and Saw one that had,
    // so both ways of getting a link to the new Wood are covered.
    Load("addcommodity <name> Wood\naddcommodity <name> Chair\n"
         "addnode <type> Process <name> Mill\naddnode <type> Process <name> Saw\n"
         "addnode <type> Process <name> Shop\n"
         "addattach <node> Mill <commodity> Wood\n"
         "addattach <node> Mill <commodity> Chair <in> False\n"
         "addattach <node> Saw <commodity> Chair <in> False\n"
         "addattach <node> Saw <commodity> Wood\n"
         "deletecommodity Wood\n"
         "addcommodity <name> Wood\n"
         "addattach <node> Shop <commodity> Wood\n"
         "addattach <node> Saw <commodity> Wood\n");
    EXPECT_EQ(Summary(), "");
    Commodity* wood = CommodityNamed("Wood");
    EXPECT_EQ(LinkOf(FindNode("Mill"), "Wood", AttachInput), nullptr);  // gone with the first Wood
    EXPECT_NE(LinkOf(FindNode("Mill"), "Chair", AttachOutput), nullptr);
    for (const char* name : {"Shop", "Saw"}) {
        AttachLink* link = LinkOf(FindNode(name), "Wood", AttachInput);
        ASSERT_NE(link, nullptr) << name;
        // A link alone would not be enough: its point has to belong to the Wood that is in the
        // model now, not to the deleted one of the same name.
        EXPECT_EQ(link->attach->commodity, wood) << name;
    }
}

// Two commodities of one name, one with an id: lines naming one right after the other find each its
// own, in either order, for attach points and arcs alike.
TEST_F(Network, CommoditiesSharingANameAreToldApartByTheirIds) {
    // P is attached to the commodity with the id first and to the plain one second, and Q the
    // other way round. The two arcs change between the commodities as well. A look-up that reused
    // the last commodity because the name is the same would give one node two links to one Steel.
    Load("addcommodity <name> Steel\naddcommodity <name> Steel <commodityId> C1\n"
         "addnode <type> Process <name> P\naddnode <type> Process <name> Q\n"
         "addnode <type> Supply <name> S\naddnode <type> Supply <name> T\n"
         "addattach <node> P <commodity> Steel <commodityId> C1\n"
         "addattach <node> P <commodity> Steel\n"
         "addattach <node> Q <commodity> Steel\n"
         "addattach <node> Q <commodity> Steel <commodityId> C1\n"
         "addattach <node> S <commodity> Steel <in> False\n"
         "addattach <node> T <commodity> Steel <commodityId> C1 <in> False\n"
         "addarc <commodity> Steel <commodityId> C1 <from> T <to> P\n"
         "addarc <commodity> Steel <from> S <to> P\n");
    EXPECT_EQ(Summary(), "");
    // A null id asks for the Steel that has none. CommodityNamed would not do here, as it returns
    // whichever of the two stands first in the list.
    Commodity* plain = FindCommodityIn(root_, "Steel", nullptr);
    Commodity* withId = FindCommodityIn(root_, "Steel", "C1");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withId, nullptr);
    ASSERT_NE(plain, withId);
    for (const char* name : {"P", "Q"}) {
        int plainLinks = 0, idLinks = 0;
        // Adds a comparison's result, 0 or 1, to each counter. Exactly one of each kind is wanted:
        // two of one and none of the other would mean that both lines reached the same commodity.
        for (AttachLink* l = FindNode(name)->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
            plainLinks += l->attach->commodity == plain;
            idLinks += l->attach->commodity == withId;
        }
        EXPECT_EQ(plainLinks, 1) << name;
        EXPECT_EQ(idLinks, 1) << name;
    }
    int arcs = 0;
    for (Arc* a = root_->topGraph->firstArc; a; a = Next(a)) {
        ++arcs;
        // T supplies the Steel with the id and S the plain one, so the from node tells which
        // commodity the arc must carry.
        EXPECT_EQ(a->commodity, std::string(GetArcFromNode(a)->name) == "T" ? withId : plain);
    }
    EXPECT_EQ(arcs, 2);
}

TEST_F(Network, AttachAndDeleteAttachRefusals) {
    struct Case {
        std::string line;
        const char* message;
    };
    // The start model holds Wood and Mill but no attach line, so deleting Mill's output point
    // fails because there is none. In the tag message the double brackets are right: the tag keeps
    // its own pair inside the pair that the message adds.
    const Case cases[] = {
        {"addattach <commodity> Wood", "warning: <node> must be specified.\n"},
        {"addattach <node> Nope <commodity> Wood", "warning: Cannot find <node>, Nope.\n"},
        {"addattach <node> Mill", "warning: <commodity> must be specified.\n"},
        {"addattach <node> Mill <commodity> Iron", "warning: Cannot find <commodity>, Iron.\n"},
        {"addattach <node> Mill <commodity> Wood <period> P9", "warning: Cannot find <period>, P9.\n"},
        {"addattach <node> Mill <commodity> Wood <frob> 1", "warning: Tag <<frob>> is not recognized.\n"},
        {"deleteattach <commodity> Wood", "warning: <node> must be specified.\n"},
        {"deleteattach <node> Nope <commodity> Wood", "warning: Cannot find <node>, Nope.\n"},
        {"deleteattach <node> Mill", "warning: <commodity> must be specified.\n"},
        {"deleteattach <node> Mill <commodity> \"-Storage Level\"",
         "warning: Cannot delete attach point that belongs to predefined commodity.\n"},
        {"deleteattach <node> Mill <commodity> Iron", "warning: Cannot find <commodity>, Iron.\n"},
        {"deleteattach <node> Mill <commodity> Wood <in> False", "warning: Cannot delete node's attach point.\n"},
    };
    for (const Case& c : cases) {
        ExpectFreshLoadMessage("addcommodity <name> Wood\naddnode <type> Process <name> Mill\n" + c.line + "\n",
                               std::string("line 3 - ") + c.message, c.line);
    }
}

TEST_F(Network, DeleteAttachRemovesThePointAndItsArcs) {
    // The arc from F runs into the point that the last line deletes, and an arc cannot stand
    // without the points at its ends, so it goes as well, with no message. F's own point is not
    // asked for here.
    Load("addcommodity <name> Wood\naddnode <type> Supply <name> F\naddnode <type> Process <name> M\n"
         "addattach <node> F <commodity> Wood <in> False\naddattach <node> M <commodity> Wood\n"
         "addarc <commodity> Wood <from> F <to> M\n"
         "deleteattach <node> M <commodity> Wood <in> True\n");
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(LinkOf(FindNode("M"), "Wood", AttachInput), nullptr);
    EXPECT_EQ(ArcCount(), 0);
}

// ---- Arcs ---------------------------------------------------------------------------------------------

const char* const kTwoEnds =
    "addcommodity <name> Wood\naddnode <type> Supply <name> F <integrationId> F-1\n"
    "addnode <type> Process <name> M\n"
    "addattach <node> F <integrationId> F-1 <commodity> Wood <in> False\n"
    "addattach <node> M <commodity> Wood\n";

TEST_F(Network, ArcLinesCreateTheArcAndFillItsBuckets) {
    // The second line calls the from node "Renamed", a name no node has, but gives its id F-1. The
    // id decides, so the line finds the arc of the first line and updates Feb instead of failing
    // or adding a second arc.
    Load(std::string(kTwoEnds) +
         "addarc <commodity> Wood <from> F <fromId> F-1 <to> M <cost> 2 <name> A1 <uom> DEFAULT_uom\n"
         "addarc <commodity> Wood <commodityId> undefined <from> Renamed <fromId> F-1 <to> M <period> Feb <cost> 5\n");
    EXPECT_EQ(Summary(), "");
    ASSERT_EQ(ArcCount(), 1);
    Arc* arc = root_->topGraph->firstArc;
    EXPECT_STREQ(arc->name, "A1");
    EXPECT_STREQ(arc->uom, "Default_UOM");  // spelled as the unit list holds it
    EXPECT_EQ(GetArcFromNode(arc), FindNode("F"));
    EXPECT_EQ(GetArcToNode(arc), FindNode("M"));
    // The first line has no period and puts 2 into all buckets; the second replaces Feb's with 5.
    const double costs[] = {2, 5, 2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(BucketAt<ArcBkt>(arc->firstBucket, k)->cost, costs[k]) << k;
        // The bit has to be set in each bucket, also in Jan and Mar, which only the line without a
        // period reached.
        EXPECT_NE(BucketAt<ArcBkt>(arc->firstBucket, k)->base.base.flags & 0x800u, 0u) << k;
    }
    EXPECT_TRUE(SymArcsCreated());
}

// A line without a period fills every bucket as if each had read it: values from the text alone are
// read once and copied, while an expression of the bucket's own value, a value refused with a warning
// per bucket and a revenue bringing its cost along are still read bucket by bucket.
TEST_F(Network, LinesWithoutAPeriodFillEachBucketAsItsOwnReadWould) {
    SetExprTokenizerFlag(1);  // "x" is the current value, as the engine sets it at start-up
    // Starts of the lines below, kept short so that a line shows only the fields that matter.
    // Every line built from one of them addresses the same arc or the same node, so later lines
    // change what earlier ones left.
    const std::string arc = "addarc <commodity> Wood <from> F <fromId> F-1 <to> M ";
    const std::string node = "addnode <type> Supply <name> S ";
    Load(std::string(kTwoEnds) + arc + "<period> Jan <cost> 1 <max> 4\n" + arc + "<period> Feb <cost> 2 <max> 5\n" +
         arc + "<period> Mar <cost> 3 <max> 6\n" +
         arc + "<fixed> True <min> 2.5 <riskCostChanged> 1 <stat> 1\n" +  // line 9: the text alone
         arc + "<cost> x*10\n" +                                        // line 10: each bucket's own cost
         arc + "<max> -1\n" +                                           // line 11: refused in each bucket
         node + "<period> Jan <max> 1\n" + node + "<period> Feb <max> 2\n" + node + "<period> Mar <max> 3\n" +
         node + "<max> x+100 <cost> 0.5 <riskCostChanged> 1\n");         // line 15
    const std::string summary = Summary();
    size_t refused = 0;
    for (size_t at = summary.find("line 11 - warning: <max> data must be positive"); at != std::string::npos;
         at = summary.find("line 11 - warning: <max> data must be positive", at + 1))
        ++refused;
    EXPECT_EQ(refused, 3u) << summary;
    ASSERT_EQ(ArcCount(), 1);
    Arc* a = root_->topGraph->firstArc;
    for (int k = 0; k < 3; ++k) {
        auto* bucket = BucketAt<ArcBkt>(a->firstBucket, k);
        EXPECT_EQ(bucket->cost, 10.0 * (k + 1)) << k;
        EXPECT_EQ(bucket->max, 4.0 + k) << k;
        EXPECT_EQ(bucket->min, 2.5) << k;
        EXPECT_EQ(bucket->fix, 1) << k;
        EXPECT_EQ(bucket->riskCostChanged, 1) << k;
        // Stops the case when the text that came with <stat> is missing, since the next check
        // reads its first character.
        ASSERT_NE(bucket->base.name, nullptr) << k;
        EXPECT_EQ(bucket->base.name[0], '1') << k;
        EXPECT_NE(bucket->base.base.flags & 0x800u, 0u) << k;
    }
    Node* s = FindNode("S");
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 3; ++k) {
        auto* bucket = BucketAt<SupplyBkt>(s->firstBucket, k);
        // The expression x+100 turns 1, 2, 3 into 101, 102, 103. The same line also holds plain
        // values, 0.5 and 1, which must reach all three buckets although the maximum beside them
        // is worked out for each one.
        EXPECT_EQ(bucket->max, 101.0 + k) << k;
        EXPECT_EQ(bucket->cost, 0.5) << k;
        EXPECT_EQ(bucket->riskCostChanged, 1) << k;
    }
    // A revenue brings each bucket's cost along.
    TearDown();
    SetUp();
    Load(std::string(kTwoEnds) + arc + "<revenue> 7\n");
    // The arc is looked up again, as the old pointer belongs to the model that TearDown destroyed.
    // The revenue 7 must give the cost -7 in all three buckets.
    a = root_->topGraph->firstArc;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(BucketAt<ArcBkt>(a->firstBucket, k)->revenue, 7) << k;
        EXPECT_EQ(BucketAt<ArcBkt>(a->firstBucket, k)->cost, -7) << k;
    }
}

// A model without currencies gets the default ones at its first node line: before that line's first
// bucket is read, so that a revenue brings the cost along in every bucket alike, the first one too.
TEST_F(Network, FirstNodeLineOfAModelWithoutCurrenciesFillsEveryBucketAlike) {
    // The case only means something for a model without currencies. NewRoot adds none; this stops
    // the case if a new root should ever come with one.
    ASSERT_EQ(root_->currencyFirst, nullptr);
    Load("addnode <type> Supply <name> S <revenue> -50\n");
    Node* s = FindNode("S");
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 3; ++k) {
        // The revenue -50 gives a cost of 50, and under "No Risk" the risk cost is 50 * 1 + 0, the
        // same. Bucket 0 is the one to watch: if the currencies came after it was read, it would
        // differ from the other two.
        EXPECT_EQ(BucketAt<SupplyBkt>(s->firstBucket, k)->cost, 50) << k;
        EXPECT_EQ(BucketAt<SupplyBkt>(s->firstBucket, k)->riskCost, 50) << k;
    }
}

TEST_F(Network, ArcRefusals) {
    struct Case {
        std::string line;
        const char* message;
        bool stops;
    };
    const Case cases[] = {
        {"addarc <commodity> Wood <from> M <to> M",
         "warning: Cannot add arc because we cannot connect both ends of arc to the same node.\n", false},
        {"addarc <commodity> Wood <from> F <fromId> F-1 <to> M <periodIndex> 1",
         "error: The <periodIndex> tag is only valid while importing.\n", true},
        {"addarc <commodity> Wood <to> M", "warning: <from> must be specified.\n", false},
        {"addarc <commodity> Wood <from> F <fromId> F-1", "warning: <to> must be specified.\n", false},
        {"addarc <commodity> Wood <from> X <to> M", "warning: Cannot find <from>, X.\n", false},
        {"addarc <commodity> Wood <from> F <fromId> F-1 <to> Y", "warning: Cannot find <to>, Y.\n", false},
        {"addarc <from> F <fromId> F-1 <to> M", "warning: <commodity> must be specified.\n", false},
        {"addarc <commodity> Iron <from> F <fromId> F-1 <to> M", "warning: Cannot find <commodity>, Iron.\n", false},
        {"addarc <commodity> Wood <from> M <to> F <toId> F-1",
         "warning: Cannot add arc because cannot find <from> attach point.\n", false},
        {"addarc <commodity> Wood <from> F <fromId> F-1 <to> M <period> P9", "warning: Cannot find <period>, P9.\n",
         false},
    };
    for (const Case& c : cases) {
        ExpectFreshLoadMessage(std::string(kTwoEnds) + c.line + "\necho after\n", std::string("line 6 - ") + c.message,
                               c.line);
    }
    // With both ends wrong only the from end is told: the ends are looked up in that order.
    const Case bothWrong[] = {{"addarc <commodity> Wood <from> X <to> Y", "warning: Cannot find <from>, X.\n", false},
                              {"addarc <commodity> Wood <to> Y", "warning: <from> must be specified.\n", false}};
    for (const Case& c : bothWrong) {
        ExpectFreshLoadMessage(std::string(kTwoEnds) + c.line + "\necho after\n", std::string("line 6 - ") + c.message,
                               c.line);
        // The helper only looks for the expected message and would accept a second one beside it,
        // so the absence of a message about the to end needs its own check.
        EXPECT_EQ(std::string::npos, Summary().find("Cannot find <to>")) << c.line;
    }
}

TEST_F(Network, DeleteArcRecords) {
    struct Case {
        const char* line;
        const char* message;
        int arcs;
    };
    // The words are from node, to node and commodity by name, and then, if given, their ids in the
    // same order; an empty text stands for no id. An arc has a direction: M to F is not found
    // although both nodes and the arc from F to M exist.
    const Case cases[] = {
        {"deletearc F M Wood", "", 0},
        {"deletearc Other M Wood F-1 \"\" \"\"", "", 0},  // the from id decides
        {"deletearc X M Wood", "warning: Cannot delete arc because <fromNode> X is not found.\n", 1},
        {"deletearc F Y Wood", "warning: Cannot delete arc because <toNode> Y is not found.\n", 1},
        {"deletearc F M Iron", "warning: Cannot delete arc because commodity Iron is not found.\n", 1},
        {"deletearc M F Wood", "warning: Cannot delete arc because arc is not found.\n", 1},
    };
    for (const Case& c : cases) {
        ExpectFreshLoadMessage(std::string(kTwoEnds) + "addarc <commodity> Wood <from> F <fromId> F-1 <to> M\n" +
                                   c.line + "\n",
                               *c.message == 0 ? std::string() : std::string("line 7 - ") + c.message, c.line);
        EXPECT_EQ(ArcCount(), c.arcs) << c.line;
    }
}

// ---- Root ----------------------------------------------------------------------------------------------

TEST_F(Network, RootLineWarnsAndRepairs) {
    // Option names are matched exactly: "Mixed" is refused here, while another case sets the same
    // option with "mixed". The refused option leaves displayOptions2 at 0, whereas the scale 0 is
    // replaced by 1.0.
    Load("addroot <LayoutType> Mixed <scale> 0\n");
    EXPECT_NE(Summary().find("line 1 - warning: Unrecognized <LayoutType> option.\n"), std::string::npos) << Summary();
    EXPECT_NE(Summary().find("line 1 - warning: Scale factor must be between 0.0 and 1.0.  A scale factor of 1.0 "
                             "will be used.\n"),
              std::string::npos);
    EXPECT_EQ(root_->scale, 1.0);
    EXPECT_EQ(root_->displayOptions2, 0u);

    struct Case {
        const char* line;
        const char* message;
    };
    // One record per model, each refused for one reason: a scale above the range, an algorithm
    // name, a batch strategy name and a tag that the root does not know.
    const Case cases[] = {
        {"addroot <scale> 1.5", "Scale factor must be between 0.0 and 1.0."},
        {"addroot <initialSolverAlgorithm> PrimalSolve", "Unrecognized <initialSolverAlgorithm> option."},
        {"addroot <batchStrategy> rdmb", "Unrecognized <batchStrategy> option."},
        {"addroot <bogus> 1", "Tag <<bogus>> is not recognized."},
    };
    for (const Case& c : cases) {
        ExpectFreshLoadMessage(std::string(c.line) + "\n", c.message, c.line);
    }
}

// A tag a record does not read sets nothing: each record says so on its line, as "addnode" does,
// and the rest of the file loads. The same lines without it load without a word.
TEST_F(Network, RecordLinesTellATagTheyDoNotRead) {
    // Supplies what the records below refer to: a period, a commodity, two nodes, a view, a unit
    // assigned to the commodity and a node field. It has eight lines, which the line numbers
    // further down are counted from.
    const std::string head =
        "addperiod <name> W1\naddcommodity <name> Steel\naddnode <type> Supply <name> S1\n"
        "addnode <type> Demand <name> D1\naddview <name> V1\nadduom Box\n"
        "addUomToCommodity <commodityName> Steel <uom> Box <uomFactor> 12 <planningFactor> 1\n"
        "addnodefielddef <defname> Region <deftype> String\n";
    // The record, its other lines before it; "@" is where the mistyped tag goes.
    const char* const cases[] = {
        "nodeposition <name> S1 <x> 5 <y> 7@",
        "addcurrency <currencyName> Euro <currencyCode> EUR <period> W1 <conversionRate> 0.8@",
        "addriskstrategy <riskStrategyName> Careful <riskStrategyDescription> d <riskStrategyMultiple> 1.5@",
        "addriskstrategy <riskStrategyName> Careful\naddriskstrategy <riskStrategyName> Careful <riskStrategyAddition> 2@",
        "addriskstrategy <riskStrategyName> \"No Risk\" <riskStrategyMultiple> 1@",
        "addUomToCommodity <commodityName> Steel <uom> Box <uomFactor> 6 <planningFactor> 1@",
        "deleteUomFromCommodity <commodityName> Steel <uom> Box@",
        "addbatchsequencescript <sequence> 0 <script> s.scr@",
        "addhideshownodetoview <viewName> V1 <type> Supply <max> True <name> False@",
        "addhideshowperiodtoview <viewName> V1 <period> W1 <ignore> True@",
        "addhideshowarctoview <viewName> V1 <cost> True <fromId> True@",
        "addmaplegendkey <symbol> 2 <mapnodecolor> red <description> Plants@",
        "addnodefielddef <defname> Code <deftype> Numeric@",
        "createnodeassociation <field.Region> EU <name> S1@",
        "createnodeassociation <field.Region> EU <name> S1\ndeletenodeassociation <name> S1@",
        "createnodeassociation <field.Region> EU <name> S1\ndeletenodeassociation <field.Region> EU@",
        // The association lines: the pairs stand between their plain words.
        "createnodeassociation <field.Region> EU <name> S1\naddnodetosetwithassoc Set1 <field.Region> EU@",
        "createnodeassociation <field.Region> EU <name> S1\naddnodetousersetwithassoc Set2 <field.Region> EU@ W1",
        "createnodeassociation <field.Region> EU <name> S1\ndeletenodewithassoc <field.Region> EU@",
        "createnodeassociation <field.Region> EU <name> S1\ncreatenodeassociation <field.Region> NA <name> D1\n"
        "addattachwithassoc <field.Region> EU <commodity> Steel <in> False\n"
        "addattachwithassoc <field.Region> NA <commodity> Steel <in> True\n"
        "addarcwithassoc <fromField.Region> EU <toField.Region> NA <commodity> Steel\n"
        "addarctosetwithassoc Set1 <fromField.Region> EU <toField.Region> NA <commodity> Steel@ x",
        "createnodeassociation <field.Region> EU <name> S1\ncreatenodeassociation <field.Region> NA <name> D1\n"
        "addattachwithassoc <field.Region> EU <commodity> Steel <in> False\n"
        "addattachwithassoc <field.Region> NA <commodity> Steel <in> True\n"
        "addarcwithassoc <fromField.Region> EU <toField.Region> NA <commodity> Steel\n"
        "addarctousersetwithassoc Set3 W1 <fromField.Region> EU <toField.Region> NA <commodity> Steel@ x",
        "createnodeassociation <field.Region> EU <name> S1\ncreatenodeassociation <field.Region> NA <name> D1\n"
        "addattachwithassoc <field.Region> EU <commodity> Steel <in> False\n"
        "addattachwithassoc <field.Region> NA <commodity> Steel <in> True\n"
        "connectnodeswithassoc <fromField.Region> EU <toField.Region> NA@",
    };
    for (const char* c : cases) {
        std::string line = c;
        const size_t at = line.find('@');
        // The same record twice: without the "@", and with " <bgus> 1" in its place, so that plain
        // words behind the pairs, such as W1, stay where they belong. A case needs its "@":
        // without one find gives npos, at + 1 wraps to 0 and the text would be doubled.
        const std::string whole = line.substr(0, at) + line.substr(at + 1);
        const std::string mistyped = line.substr(0, at) + " <bgus> 1" + line.substr(at + 1);
        ExpectFreshLoadMessage(head + whole + "\n", "", whole);
        const int lineNumber = static_cast<int>(std::count(head.begin(), head.end(), '\n') +
                                                std::count(whole.begin(), whole.end(), '\n')) + 1;
        ExpectFreshLoadMessage(head + mistyped + "\naddcommodity <name> After\n",
                               "line " + std::to_string(lineNumber) + " - warning: Tag <<bgus>> is not recognized.\n",
                               mistyped);
        // The commodity on the line after the record exists only if the warning did not end the
        // load.
        EXPECT_NE(CommodityNamed("After"), nullptr) << mistyped;
    }
}

TEST_F(Network, RootLineSetsWhatItNames) {
    // Remembers the new model's own value. The last line tries to change it with a name that is
    // refused, and the check below needs no fixed number for what must remain.
    const int32_t algorithm = root_->solve.initialSolverAlgorithm;
    // Eight lines on one model, so a field set by an early line must also survive the later ones
    // that do not name it. Where two lines give the same field, as with the demand plan name, the
    // later one wins.
    Load("addroot <mipTolerance> 1.5 <mipEmphasis> 9 <mipTreeLim> -1 <mipInfinity> 0\n"
         "addroot <LayoutType> forceDirected <HideAllArcs> true <FatNodes> T <localPublish> true <showProfit> True\n"
         "addroot <limiterSolve> yes <minRunLenTune> no <limiterTune> 7 <singlesourcemincost> 3\n"
         "addroot <capManLP> dualSolve <singlesource> roundByVolume <commoditydisplay> nameAndFamily\n"
         "addroot <demandPlanName> First\naddroot <demandPlanName> Second <periodSize> Weekly\n"
         "addroot <horizonEndDate> 2026-12-31 <costprofitmodel> True <scale> 1\n"
         "addroot <initialSolverAlgorithm> PrimalSolve\n");
    // These four were given values out of range and end at usable ones: a tolerance of 1.5 reads
    // 0.1, an emphasis of 9 reads 0, a tree limit of -1 reads 50000 and an infinity of 0 reads
    // 1e20.
    EXPECT_EQ(root_->mipTolerance, 0.1);
    EXPECT_EQ(root_->mipEmphasis, 0);
    EXPECT_EQ(root_->mipTreLim, 50000.0);
    EXPECT_EQ(root_->mipInfinity, 1e20);
    EXPECT_EQ(root_->displayOptions2, 2u);
    EXPECT_EQ(root_->displayOptions & 0x10u, 0x10u);
    EXPECT_EQ(root_->displayOptions & 0x8000u, 0x8000u);
    EXPECT_EQ(root_->localPublish, 0);  // only the exact text True sets a boolean
    EXPECT_EQ(root_->showProfit, 1);
    EXPECT_EQ(root_->solve.heuristicSwitches & (SwitchLimiterSolve | SwitchMinRunLenTune), SwitchLimiterSolve);
    // The capacity management LP keeps the value a line gave it through the later lines without it.
    EXPECT_EQ(root_->solve.capManLP, 1);
    EXPECT_EQ(root_->solve.singleSource, 2);
    EXPECT_EQ(root_->commodityDisplay, 4);
    EXPECT_EQ(root_->solve.initialSolverAlgorithm, algorithm);
    EXPECT_STREQ(root_->demandPlanName, "Second");
    EXPECT_EQ(root_->periodSize, 2u);
    EXPECT_STREQ(root_->horizonEndDate, "2026-12-31");
    EXPECT_EQ(root_->solve.reportBy, 2);
    EXPECT_EQ(root_->scale, 1.0);
    // No line names these four texts, so they show what the model holds when a file is silent
    // about them.
    EXPECT_STREQ(root_->demandSeries, "Baseline");
    EXPECT_STREQ(root_->safetyStockSeries, "Baseline");
    EXPECT_STREQ(root_->solvedScenario, "");
    EXPECT_STREQ(root_->baseCurrency, "Default");
    const std::string s = Summary();
    EXPECT_EQ(s.find("is not recognized"), std::string::npos) << s;
    EXPECT_NE(s.find("line 8 - warning: Unrecognized <initialSolverAlgorithm> option.\n"), std::string::npos) << s;
}

TEST_F(Network, PathVariableRoundTrip) {
    const std::string home = (dir_ / "qorb").string();
    fs::create_directories(home + "/reports");
    ::setenv("QORBHOME", home.c_str(), 1);
    struct Case {
        std::string path;
        std::string written;
    };
    // The variable replaces the folder only at the start of a path and only as a whole folder
    // name. A bare text comparison would also accept the folder whose name merely begins the same,
    // and turn it into a path below the wrong folder.
    const Case cases[] = {
        {home, "$QORBHOME"},
        {home + "/reports", "$QORBHOME/reports"},
        {home + "x/reports", home + "x/reports"},            // a longer folder name is no match
        {"/elsewhere" + home + "/r", "/elsewhere" + home + "/r"},  // occurring inside is no match
        {"relative/path", "relative/path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePathVariable(c.path), c.written) << c.path;
        // Whatever was written must expand to the path it came from, also for paths that went
        // through unchanged.
        EXPECT_EQ(ExpandPathVariable(MakePathVariable(c.path)), c.path) << c.path;
    }
    ::setenv("QORBHOME", (home + "/").c_str(), 1);
    // The variable now ends with a slash. It has to be ignored in the match and the separator kept
    // in the result, so that the written path is the same as without it.
    EXPECT_EQ(MakePathVariable(home + "/reports"), "$QORBHOME/reports");
    ::setenv("QORBHOME", "", 1);
    // An empty variable must count as no folder: an empty text begins every path, and taking it
    // for a match would put "$QORBHOME" in front of all of them. Expanding goes the other way and
    // simply puts in nothing, which leaves "/r".
    EXPECT_EQ(MakePathVariable("/any/path"), "/any/path");
    EXPECT_EQ(ExpandPathVariable("$QORBHOME/r"), "/r");
    ::unsetenv("QORBHOME");
    EXPECT_EQ(MakePathVariable("/any/path"), "/any/path");

    // Through the root record: the written default reports path comes back as the same folder.
    ::setenv("QORBHOME", home.c_str(), 1);
    // The folder is kept outside the model, so it is cleared before the load and once more at the
    // end for the cases that follow.
    SetModelDir("");
    Load("addroot <defaultReportsPath> \"$QORBHOME/reports\"\naddroot <defaultReportsPath> /no/such/folder\n");
    // The second line names a folder that does not exist and must not replace the one set by the
    // first.
    EXPECT_EQ(std::string(GetModelDir()), home + "/reports");
    const std::string text = Write([this](SaveFileManager* m) { SymSaveRoot(m, root_, true, true); });
    EXPECT_NE(text.find("addroot <defaultReportsPath> \"$QORBHOME/reports\"\n"), std::string::npos) << text;
    ::unsetenv("QORBHOME");
    SetModelDir("");
}

// ---- Writers -------------------------------------------------------------------------------------------

TEST_F(Network, WritersTurnDoubleQuotesIntoSingleQuotes) {
    // Single quotes around a script word allow double quotes inside it, which is how the names,
    // the id and the unit here get theirs. The writers put their values in double quotes, so one
    // inside a value would end it early on the next load.
    Load("addcommodity <name> 'Oak 2\"'\n"
         "addnode <type> Supply <name> 'Big \"Forest\"' <integrationId> 'id\"1'\n"
         "addnode <type> Process <name> Mill\n"
         "addattach <node> 'Big \"Forest\"' <integrationId> 'id\"1' <commodity> 'Oak 2\"' <in> False\n"
         "addattach <node> Mill <commodity> 'Oak 2\"' <uom> 'in\"'\n"
         "addarc <commodity> 'Oak 2\"' <from> 'Big \"Forest\"' <fromId> 'id\"1' <to> Mill\n");
    ASSERT_EQ(Summary(), "");
    ASSERT_EQ(ArcCount(), 1);
    const std::string text = WriteNetwork(root_);
    EXPECT_EQ(text.find("\"Forest\""), std::string::npos) << text;
    EXPECT_NE(text.find("<name> \"Big 'Forest'\""), std::string::npos) << text;
    EXPECT_NE(text.find("<uom> \"in'\""), std::string::npos) << text;
    EXPECT_NE(text.find("<from> \"Big 'Forest'\" <fromId> \"id'1\""), std::string::npos) << text;
    // The root's texts and the user message get the same treatment. This load adds to the same
    // model; only the root is written afterwards.
    Load("addroot <appServerURL> 'http://x/\"q\"' <demandPlanName> 'Plan \"A\"'\nusrmessage 'say \"hi\"'\n");
    const std::string root = Write([this](SaveFileManager* m) { SymSaveRoot(m, root_, false, false); });
    EXPECT_NE(root.find("<appServerURL> \"http://x/'q'\""), std::string::npos) << root;
    EXPECT_NE(root.find("<demandPlanName> \"Plan 'A'\""), std::string::npos) << root;
    EXPECT_NE(root.find("usrmessage \"say 'hi'\""), std::string::npos) << root;
    // Calls the writer directly with plain texts, no model needed. The empty commodity id comes
    // out as "undefined", and the factors 1000 and 0.001 are written without an exponent.
    const std::string uom =
        Write([](SaveFileManager* m) { SymSaveUomAssignments(m, "Oak \"2\"", "", "t\"", 1000, 0.001); });
    EXPECT_EQ(uom, "addUomToCommodity <commodityName> \"Oak '2'\" <commodityId> \"undefined\" <uom> \"t'\" "
                   "<uomFactor> 1000 <planningFactor> 0.001\n");
}

TEST_F(Network, NodeAndAttachLinesHaveTheirShape) {
    Load("addcommodity <name> Wood\naddnode <type> Process <name> Mill <x> 5 <y> -6\n"
         "addattach <node> Mill <commodity> Wood <uom> kg <quantity> 2\n");
    const std::string text = Write([this](SaveFileManager* m) { SymSaveNode(m, FindNode("Mill")); });
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << text;  // three node lines, three attach lines
    // rfind with position 0 looks at the very start of the line, so the result 0 means that the
    // line begins with this text.
    EXPECT_EQ(lines[0].rfind("addnode <type> \"Process\" <name> \"Mill\" <integrationId> \"undefined\"", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(" <x> 5 <y> -6 <period> \"Jan\""), std::string::npos) << lines[0];
    // In the Feb line the period follows the id directly, which leaves no room for the position.
    EXPECT_EQ(
        lines[1].rfind("addnode <type> \"Process\" <name> \"Mill\" <integrationId> \"undefined\" <period> \"Feb\"", 0),
        0u)
        << lines[1];
    EXPECT_EQ(lines[3].rfind("addattach <node> \"Mill\" <integrationId> \"undefined\" <commodity> \"Wood\" "
                             "<commodityId> \"undefined\" <uom> \"kg\" <in> True",
                             0),
              0u)
        << lines[3];
    EXPECT_EQ(lines[4].find("<uom>"), std::string::npos) << lines[4];
    for (int i = 3; i < 6; ++i) EXPECT_NE(lines[i].find("<quantity> 2"), std::string::npos) << lines[i];
    EXPECT_NE(lines[5].find("<period> \"Mar\""), std::string::npos) << lines[5];
    EXPECT_EQ(Write([this](SaveFileManager* m) { SymWriteNodePosition(m, FindNode("Mill")); }),
              "nodePosition <name> \"Mill\" <integrationId> \"undefined\" <x> 5 <y> -6\n");
    // A Block is left out while the block-writing switch is off.
    auto* block = CreateObjectAs<Block>(ClassBlock);
    // The switch holds for the whole process and has to be on again for later saves. The block was
    // not put into any graph, so this case deletes it itself.
    SetSymBlockWriting(false);
    EXPECT_EQ(Write([block](SaveFileManager* m) { SymSaveNode(m, &block->base); }), "");
    SetSymBlockWriting(true);
    LSDeleteObjAll(LSTable(), block);
}

TEST_F(Network, FixtureNetworkLoadsAndRoundTrips) {
    // The fixture file brings its own periods, so the model of SetUp is exchanged for one that has
    // only the default period. The replacing of that period is allowed for this load alone and
    // switched off again right after it.
    Destroy(root_);
    root_ = FreshRoot();
    SetFirstPeriodReplaceable(true);
    LoadPath(root_, Fixture("network.sym"));
    SetFirstPeriodReplaceable(false);
    EXPECT_EQ(Summary(), "");
    std::string names;
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) names += std::string(n->name) + ",";
    EXPECT_EQ(NodeCount(), 6) << names;
    EXPECT_EQ(ArcCount(), 4);
    Node* forest = FindNode("Forest");
    ASSERT_NE(forest, nullptr);
    EXPECT_STREQ(forest->integrationId, "F-1");
    const double forestMax[] = {100, 80, 100};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(BucketAt<SupplyBkt>(forest->firstBucket, k)->max, forestMax[k]);
        EXPECT_EQ(BucketAt<SupplyBkt>(forest->firstBucket, k)->cost, 2);
    }
    EXPECT_EQ(BucketAt<StorageBkt>(FindNode("Depot")->firstBucket, 2)->max, 70);
    // Only Mar was given 70 at Depot; Feb must still match Jan, whatever that value is.
    EXPECT_EQ(BucketAt<StorageBkt>(FindNode("Depot")->firstBucket, 1)->max,
              BucketAt<StorageBkt>(FindNode("Depot")->firstBucket, 0)->max);
    Node* mix = FindNode("Mix");
    AttachLink* mixIn = LinkOf(mix, "Wood", AttachInput);
    ASSERT_NE(mixIn, nullptr);
    // The blender's last line spread its Total Parts, period by period, to the input link added since.
    const double parts[] = {4, 6, 4};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(BucketAt<BlenderLinkBkt>(reinterpret_cast<LinkBuckets*>(mixIn)->firstBucket, k)->maxParts, parts[k]);
    AttachLink* millOut = LinkOf(FindNode("Mill"), "Chair", AttachOutput);
    ASSERT_NE(millOut, nullptr);
    EXPECT_STREQ(reinterpret_cast<PALink*>(millOut)->uom, "Default_UOM");
    EXPECT_EQ(BucketAt<PALinkBkt>(reinterpret_cast<LinkBuckets*>(millOut)->firstBucket, 2)->quantityRate, 3);
    Commodity* wood = CommodityNamed("Wood");
    Arc* forestMill = FindArc(forest, FindNode("Mill"), wood);
    ASSERT_NE(forestMill, nullptr);
    EXPECT_EQ(BucketAt<ArcBkt>(forestMill->firstBucket, 2)->max, 500);
    EXPECT_EQ(BucketAt<ArcBkt>(forestMill->firstBucket, 0)->cost, 1.5);
    Arc* depotShop = FindArc(FindNode("Depot"), FindNode("Shop"), CommodityNamed("Chair"));
    ASSERT_NE(depotShop, nullptr);
    // A single-period line again: Jan keeps a cost of 0 while Feb has 3.
    EXPECT_EQ(BucketAt<ArcBkt>(depotShop->firstBucket, 0)->cost, 0);
    EXPECT_EQ(BucketAt<ArcBkt>(depotShop->firstBucket, 1)->cost, 3);
    EXPECT_EQ(root_->displayOptions2, 1u);
    EXPECT_EQ(root_->scale, 0.5);
    EXPECT_EQ(root_->solve.capManLP, 1);
    EXPECT_STREQ(root_->demandPlanName, "Plan A");
    EXPECT_STREQ(root_->demandSeries, "Forecast");

    const std::string first = WriteNetwork(root_);
    // A model that already has the three periods, so the first text can be read with its values
    // for each of them. NewRoot also makes the copy current. Writing the copy must give the same
    // text, which covers the order of the records as well as their values.
    Root* copy = NewRoot();
    fs::path path = dir_ / "copy.sym";
    std::ofstream(path, std::ios::binary) << first;
    LoadPath(copy, path.string());
    EXPECT_EQ(Summary(), "");
    const std::string second = WriteNetwork(copy);
    EXPECT_EQ(second, first);
    Destroy(copy);
    // Destroying the copy left no current model, so root_ is set again before the save below.
    SetCurrentModelRoot(root_);

    // The same through the model writer: its file, read into a new model, is written again line for line.
    const std::string saved = SaveModel(root_, "saved.sym");
    EXPECT_NE(saved.find("addperiod"), std::string::npos);
    // The saved file holds period lines, unlike the copy above, so it is read into a model with
    // only the default period and with the replacing allowed, as the fixture was.
    Root* reloaded = FreshRoot();
    SetFirstPeriodReplaceable(true);
    LoadPath(reloaded, (dir_ / "saved.sym").string());
    SetFirstPeriodReplaceable(false);
    EXPECT_EQ(Summary(), "");
    // Compares whole files without their header lines. A field that the save writes but the load
    // drops, or the reverse, would show as a difference here.
    EXPECT_EQ(SaveModel(reloaded, "again.sym"), saved);
    Destroy(reloaded);
    SetCurrentModelRoot(root_);
}

// ---- Model helpers -------------------------------------------------------------------------------------

TEST_F(Network, NodeSearchLooksInsideBlocks) {
    Load("addnode <type> Supply <name> Top <integrationId> T1\naddnode <type> Supply <name> Twin\n");
    // A Block built by hand: the Block points to its graph, the graph points back to the Block,
    // and each node put inside names its containing Block. All three links are needed for the
    // nodes to count as being inside it.
    auto* block = CreateObjectAs<Block>(ClassBlock);
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    AddNodeToGraph(root_->topGraph, &block->base);
    auto* inner = CreateObjectAs<Node>(ClassDemand);
    inner->name = LSCopyString("Inner");
    LSFreeString(inner->integrationId);
    inner->integrationId = LSCopyString("I-9");
    inner->containingBlock = block;
    AddNodeToGraph(block->graph, inner);
    // A second "Twin", inside the block and with the id TW, beside the top-level one without an
    // id. The name alone cannot tell them apart.
    auto* twin = CreateObjectAs<Node>(ClassDemand);
    twin->name = LSCopyString("Twin");
    LSFreeString(twin->integrationId);
    twin->integrationId = LSCopyString("TW");
    twin->containingBlock = block;
    AddNodeToGraph(block->graph, twin);

    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Inner", nullptr), inner);
    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Other name", "I-9"), inner);
    // An empty id counts as none, so the first search goes by the name Top. The second has a wrong
    // name and the right id T1, and must give the same node.
    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Top", ""), FindNodeInGraph(root_->topGraph, "x", "T1"));
    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Nobody", nullptr), nullptr);

    EXPECT_TRUE(FindAndSelectNode(root_->topGraph, "Twin", "TW"));
    EXPECT_NE(twin->base.flags & ObjFlagSelected, 0u);
    // A given id has to match. The name Twin exists twice, but with an unknown id the search
    // selects neither.
    EXPECT_FALSE(FindAndSelectNode(root_->topGraph, "Twin", "nope"));
    // The mark is cleared through the node's current bucket, and the flag on the node itself has
    // to go with it.
    ClearSelectedMark(nullptr, twin->currentBucket);
    EXPECT_EQ(twin->base.flags & ObjFlagSelected, 0u);

    // The block's nodes were put into their graph by hand after the load, so the index is built
    // anew before the delete record looks for one of them.
    RebuildNodeIndex(root_);
    char name[] = "Inner";
    // The words of a "deletenode" record, name first; the null stands where an id could follow.
    char* args[] = {name, nullptr};
    EXPECT_TRUE(SymDeleteNode(root_, args));
    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Inner", nullptr), nullptr);
    ClearNodeIndex();
}

TEST_F(Network, ScaleModelToFitUsesTheDefaultNodeSize) {
    Load("addnode <type> Supply <name> A <x> -50 <y> 100\naddnode <type> Supply <name> B <x> 879 <y> 200\n");
    // Width 879 - 0 + 120 + 1 = 1000; height 200 - 100 + 50 + 1 = 151. A window larger than the
    // model fits it at full size, never above: a command file takes scales up to 1 only.
    const struct {
        int width, height;
        double scale;
    } cases[] = {{1024, 768, 1.0}, {500, 768, 0.5}, {1000, 151, 1.0}, {2000, 75, 75 / 151.0}};
    // The scale is the smaller of the two ratios, capped at 1. A window of 500 by 768 has 0.5
    // across and about 5.09 down, so 0.5; one of 2000 by 75 is limited by its height to 75 / 151.
    for (const auto& c : cases) {
        ScaleModelToFit(c.width, c.height);
        // The corner uses the uncapped ratio of its own axis, not the scale. It lies 10 window
        // units before the model's edge: at a width of 500 that is 10 / 0.5 = 20, so xCorner is
        // -20. The cast cuts toward zero, so a width of 1024 gives -9 and not -10.
        const double sx = c.width / 1000.0, sy = c.height / 151.0;
        EXPECT_DOUBLE_EQ(root_->scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(root_->xCorner, static_cast<int32_t>(0 - 10 / sx)) << c.width;
        EXPECT_EQ(root_->yCorner, static_cast<int32_t>(100 - 10 / sy)) << c.height;
    }
}

TEST_F(Network, ScriptAddRootRunsTheHandlerOnTheCurrentModel) {
    RegisterRootScriptCommands();
    // The word array holds pointers into these strings, so storage must stay alive and unchanged
    // for as long as the words are used.
    std::vector<std::string> storage = {"addroot", "<scale>", "0.25", "<LayoutType>", "mixed"};
    std::vector<char*> words;
    for (auto& s : storage) words.push_back(s.data());
    EXPECT_EQ(FExecute(2, static_cast<int>(words.size()), words.data()), 1);
    EXPECT_EQ(root_->displayOptions2, 1u);
    EXPECT_EQ(root_->scale, 0.25);
    // Unpaired words are searched as they stand.
    std::vector<std::string> odd = {"addroot", "<scale>", "0.5", "<LayoutType>"};
    words.clear();
    for (auto& s : odd) words.push_back(s.data());
    // Here <LayoutType> has no value behind it. The scale before it must still be read, and the
    // layout option keeps the 1 from the call above.
    EXPECT_TRUE(ExecAddRoot(nullptr, static_cast<int>(words.size()), words.data()));
    EXPECT_EQ(root_->scale, 0.5);
    EXPECT_EQ(root_->displayOptions2, 1u);
    // Registered commands belong to the process and not to the model, so the case removes them
    // itself.
    ResetScriptCommandsForTests();
}

TEST_F(Network, SmallModelRecords) {
    // The "\c" at the end of the first message holds back its newline, so the next one continues
    // the line and the third starts a new one. The second half switches the update-only mode with
    // yes, false, t and no, each followed by a node that shows its effect.
    Load("usrmessage \"first part \\c\"\nusrmessage \"joined\"\nusrmessage second\n"
         "setinfotitle NewSet \"A title\"\nsetinfotext NewSet one\nsetinfotext NewSet two\n"
         "setinfotitle Selected Picked\n"
         "setinfotext \" NewSet \" three\n"
         "addnode <type> Supply <name> Old\n"
         "updateonly yes\naddnode <type> Supply <name> Refused\naddnode <type> Supply <name> Old <x> 7\n"
         "updateonly false\naddnode <type> Supply <name> Made\n"
         "updateonly t\naddnode <type> Supply <name> Refused2\nupdateonly no\naddnode <type> Supply <name> Made2\n");
    EXPECT_STREQ(root_->text, "first part joined\nsecond");
    // The title line made the set, as no earlier line names it, and it came out as a structural
    // one. Each text line after it adds a line to text2.
    Set* set = FindSetByName(root_, "NewSet", AnySetKind);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->kind, StructuralSet);
    EXPECT_STREQ(set->text1, "A title");
    EXPECT_STREQ(set->text2, "one\ntwo\nthree");  // a set name with blanks around it stands for its trimmed self
    EXPECT_STREQ(FindSetByName(root_, "Selected", AnySetKind)->text1, "Picked");  // any kind of set
    EXPECT_EQ(FindNode("Refused"), nullptr);
    EXPECT_EQ(FindNode("Refused2"), nullptr);
    // In update-only mode a node that exists is still changed; only new ones are refused.
    EXPECT_EQ(FindNode("Old")->x, 7);
    EXPECT_NE(FindNode("Made"), nullptr);
    EXPECT_NE(FindNode("Made2"), nullptr);
    EXPECT_NE(Summary().find("line 11 - warning: Cannot update node Refused - node does not exist.\n"),
              std::string::npos)
        << Summary();
    // The reader leaves update-only mode at the end of the file.
    EXPECT_FALSE(UpdateOnlyMode());
    // A blank title is saved as none (its line would reload as an empty title); the text is kept.
    Load("setinfotitle Blank \"  \"\nsetinfotext Blank kept\n");
    const std::string sets = Write([this](SaveFileManager* m) { SymWriteSets(m, root_); });
    EXPECT_EQ(sets.find("setinfotitle \"Blank\""), std::string::npos) << sets;
    EXPECT_NE(sets.find("setinfotext \"Blank\" \"kept\""), std::string::npos) << sets;
}

// A date format the date reader cannot take is told and the one before kept: every date of the
// model would otherwise be saved in a form the next load drops.
TEST_F(Network, DateFormatsTheReaderCannotTakeAreRefused) {
    Load("addroot <dateFormat> \"%d.%m.%Y\"\naddroot <dateFormat> \"%e.%m.%Y\"\naddroot <dateFormat> \" \"\n"
         "addroot <dateFormat> \"%Y%-m%d\"\n");
    EXPECT_STREQ(root_->dateFormat, "%Y%-m%d");
    EXPECT_NE(Summary().find("line 2 - warning: Date format \"%e.%m.%Y\" is not supported; \"%d.%m.%Y\" is kept.\n"),
              std::string::npos)
        << Summary();
    EXPECT_NE(Summary().find("line 3 - warning: Date format \"\" is not supported"), std::string::npos) << Summary();
}

TEST_F(Network, BlockAssetLinesRoundTrip) {
    // The Block is put into the graph by hand, so the lines below find an existing Plant and only
    // fill in its settings.
    auto* block = CreateObjectAs<Block>(ClassBlock);
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    block->base.name = LSCopyString("Plant");
    AddNodeToGraph(root_->topGraph, &block->base);
    // Spelled exactly as the writer spells them, since the same text is compared with its output.
    // Benefit, startup cost and location belong to the Block and stand on the Jan line only; the
    // other two fields have a value in each period.
    const std::string lines =
        "addnode <type> \"Block\" <name> \"Plant\" <integrationId> \"undefined\" <shutdownBenefit> 12 "
        "<startupCost> -3 <isLocation> True <period> \"Jan\" <operational> True <fixedCost> 100.5\n"
        "addnode <type> \"Block\" <name> \"Plant\" <integrationId> \"undefined\" <period> \"Feb\" <operational> "
        "False <fixedCost> 0\n"
        "addnode <type> \"Block\" <name> \"Plant\" <integrationId> \"undefined\" <period> \"Mar\" <operational> "
        "Ignore <fixedCost> 7\n";
    Load(lines);
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(block->shutdownBenefit, 12);
    EXPECT_EQ(block->startupCost, -3);
    EXPECT_EQ(block->isLocation, 1);
    EXPECT_EQ(BucketAt<BlockBkt>(block->base.firstBucket, 0)->fixedCost, 100.5);
    // The field has three states: "Ignore", on the Mar line, is held as 2, beside True and False.
    EXPECT_EQ(BucketAt<BlockBkt>(block->base.firstBucket, 2)->open, 2);
    EXPECT_EQ(Write([block](SaveFileManager* m) { SymWriteBlockAssetSettings(m, &block->base); }), lines);
    Load("addnode <type> Supply <name> S\n");
    EXPECT_EQ(Write([this](SaveFileManager* m) { SymWriteBlockAssetSettings(m, FindNode("S")); }), "")
        << "nothing for a node that is no Block";
}

TEST_F(Network, CopyRecordsShiftTheSelection) {
    Load("addcommodity <name> Wood\naddnode <type> Supply <name> F <integrationId> \" \" <x> 300 <y> 400\n"
         "addnode <type> Demand <name> D <x> 500 <y> 700\n"
         "addattach <node> F <commodity> Wood <in> False\naddattach <node> D <commodity> Wood\n"
         "addarc <commodity> Wood <from> F <to> D\n");
    ASSERT_EQ(Summary(), "");
    // Corner and scale of the copy: a written coordinate is (old - corner) * scale + 50. D at 500,
    // 700 gives 200 * 0.5 + 50 = 150 and 300 * 0.5 + 50 = 200. F lies on the corner and gives 50,
    // 50.
    SetSymPlainShift(300, 400, 0.5);
    const std::string d = Write([this](SaveFileManager* m) { SymWriteNodePlain(m, FindNode("D")); });
    EXPECT_NE(d.find(" <x> 150 <y> 200\naddattach <node> \"D\" <commodity> \"Wood\" <in> True\n"), std::string::npos)
        << d;
    const std::string f = Write([this](SaveFileManager* m) { SymWriteNodePlain(m, FindNode("F")); });
    EXPECT_NE(f.find(" <x> 50 <y> 50\n"), std::string::npos) << f;
    // Ids are trimmed on reading, so only a node changed elsewhere has an id of blanks; the copy arc line
    // writes it as "undefined", and it has no fields.
    EXPECT_STREQ(FindNode("F")->integrationId, "");
    // Puts an id of two blanks in place by hand, after freeing the old text, because a load would
    // have trimmed it away.
    LSFreeString(FindNode("F")->integrationId);
    FindNode("F")->integrationId = LSCopyString("  ");
    EXPECT_EQ(Write([this](SaveFileManager* m) { SymWriteArcPlain(m, root_->topGraph->firstArc); }),
              "addarc <commodity> \"Wood\" <from> \"F\" <fromId> \"undefined\" <to> \"D\"\n");
    // Read back into a model of its own, the copy makes the same network.
    Root* copy = NewRoot();
    fs::path path = dir_ / "copy.sym";
    // The node text already contains the attach lines, but not the commodity they name, so that
    // line is put in front. The arc follows both of its ends.
    std::ofstream(path, std::ios::binary) << "addcommodity <name> Wood\n" << d << f
                                          << "addarc <commodity> \"Wood\" <from> \"F\" <to> \"D\"\n";
    LoadPath(copy, path.string());
    EXPECT_EQ(Summary(), "");
    ASSERT_NE(copy->topGraph->firstArc, nullptr);
    EXPECT_EQ(FindNodeInGraph(copy->topGraph, "D", nullptr)->x, 150);
    Destroy(copy);
    SetCurrentModelRoot(root_);
}

// The selection as a model of its own: the selected nodes (no Block) with the commodities of their attach
// points once, the arcs among them only, shifted to start at 50, 50; read back it makes that network.
TEST_F(Network, SelectionWriterCopiesTheSelectedNetwork) {
    // Five arcs: F to D and F to P have both ends selected and stay. F to E and G to P each have
    // an end that is not selected, and H to D is dropped because H is moved into a closed Block
    // below.
    Load("addcommodity <name> Wood\naddcommodity <name> Coal\naddcommodity <name> Iron\n"
         "addnode <type> Supply <name> F <x> 300 <y> 400\naddnode <type> Demand <name> D <x> 500 <y> 700\n"
         "addnode <type> Demand <name> E <x> 100 <y> 100\naddnode <type> Supply <name> G <x> 0 <y> 0\n"
         "addnode <type> Process <name> P <x> 400 <y> 400\naddnode <type> Supply <name> H <x> 600 <y> 600\n"
         "addattach <node> F <commodity> Wood <in> False\naddattach <node> D <commodity> Wood\n"
         "addattach <node> H <commodity> Wood <in> False\naddarc <commodity> Wood <from> H <to> D\n"
         "addattach <node> E <commodity> Wood\naddattach <node> G <commodity> Iron <in> False\n"
         "addattach <node> P <commodity> Wood <in> True\naddattach <node> P <commodity> Coal <in> False\n"
         "addattach <node> P <commodity> Iron <in> True\n"
         "addarc <commodity> Wood <from> F <to> D\naddarc <commodity> Wood <from> F <to> P\n"
         "addarc <commodity> Wood <from> F <to> E\naddarc <commodity> Iron <from> G <to> P\n");
    ASSERT_EQ(Summary(), "");
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) n->base.flags &= ~ObjFlagSelected;
    // The mark is set on the node and on its current bucket. All the nodes were cleared first, so
    // E and G are certain to be unselected.
    for (const char* name : {"F", "D", "P", "H"}) {
        FindNode(name)->base.flags |= ObjFlagSelected;
        FindNode(name)->currentBucket->base.flags |= ObjFlagSelected;
    }
    root_->scale = 0.5;
    // A selected Block is left out.
    auto* block = CreateObjectAs<Block>(ClassBlock);
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    block->base.name = LSCopyString("Plant");
    // Places the Block left of F. If a Block counted for the corner of the copy, F would no longer
    // come out at 50, 50.
    block->base.x = 0;
    block->base.base.flags |= ObjFlagSelected;
    AddNodeToGraph(root_->topGraph, &block->base);
    // A node inside the closed Block keeps a selected flag: it is not shown, so neither it nor its
    // arc to D is copied.
    Node* hidden = FindNode("H");
    // Moves the node without deleting it: it leaves the top graph, is appended to the block's
    // graph, and keeps its links, its arc and its selected flags.
    RemoveNodeFromGraph(root_->topGraph, hidden);
    AppendNodeToGraph(block->graph, hidden);

    const std::string text = Write([this](SaveFileManager* m) { EXPECT_EQ(SymSaveModelPlain(root_, m, "x"), 1); });
    EXPECT_EQ(text.rfind("addroot <scale> 1.0\naddperiod <name> \"Period_1\"\naddcommodity", 0), 0u) << text;
    // Counts the places where a text occurs in the output. Quoted names such as "\"E\"" are
    // searched with their quotes, so that they do not match inside other words.
    auto count = [&text](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // Iron is needed although its arc is left out: P has an attach point for it, and P is copied.
    EXPECT_EQ(count("addcommodity"), 3u) << "Wood, Coal and Iron once each\n" << text;
    EXPECT_EQ(count("addnode"), 3u) << text;
    EXPECT_EQ(count("\"G\""), 0u) << "the arc from G is left out with G";
    EXPECT_EQ(count("\"Plant\""), 0u);
    EXPECT_EQ(count("\"E\""), 0u);
    EXPECT_EQ(count("\"H\""), 0u) << text;
    EXPECT_EQ(count("addarc"), 2u);
    EXPECT_NE(text.find(" <x> 50 <y> 50\n"), std::string::npos) << "F is the corner";
    EXPECT_NE(text.find(" <x> 150 <y> 200\n"), std::string::npos) << "D shifted by the root's scale";
    // P is at 400, 400 and the corner at 300, 400, so with the scale 0.5 it lands on 50 + 50 = 100
    // and 0 + 50 = 50.
    EXPECT_NE(text.find(" <x> 100 <y> 50\n"), std::string::npos) << "P";
    // Cuts the text from its last "addview" and checks how that part begins: the copy's view
    // starts at 0, 0 in full size, whatever scale the model itself has.
    EXPECT_EQ(text.substr(text.rfind("addview")).rfind("addview <name> \"_viewLast_\" <x> 0 <y> 0 <scale> 1.0", 0), 0u);
    EXPECT_EQ(text.back(), '\n');

    // The text brings its own period line, so it is read into a new model that holds only the
    // default period.
    Root* copy = FreshRoot();
    fs::path path = dir_ / "pattern.sym";
    std::ofstream(path, std::ios::binary) << text;
    LoadPath(copy, path.string());
    EXPECT_EQ(Summary(), "");
    int nodes = 0, arcs = 0;
    for (Node* n = copy->topGraph->firstNode; n; n = Next(n)) ++nodes;
    for (Arc* a = copy->topGraph->firstArc; a; a = Next(a)) ++arcs;
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(FindNodeInGraph(copy->topGraph, "F", nullptr)->x, 50);
    EXPECT_EQ(FindNodeInGraph(copy->topGraph, "D", nullptr)->y, 200);
    Destroy(copy);
    SetCurrentModelRoot(root_);

    // Nothing selected: a model with no nodes.
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) n->base.flags &= ~ObjFlagSelected;
    // The loop above reached the top graph only, so H still carries its selected flags inside the
    // closed Block. It must not appear in the copy even so.
    const std::string empty = Write([this](SaveFileManager* m) { EXPECT_EQ(SymSaveModelPlain(root_, m, "x"), 1); });
    EXPECT_EQ(empty.find("addnode"), std::string::npos);
    EXPECT_EQ(empty.find("addcommodity"), std::string::npos);
}

TEST_F(Network, BlockImagePathFallsBackToTheSampleData) {
    auto* block = CreateObjectAs<Block>(ClassBlock);
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    block->base.name = LSCopyString("Plant");
    AddNodeToGraph(root_->topGraph, &block->base);
    // The content is no picture at all; for this case it is enough that a file of that name exists
    // in the folder.
    std::ofstream(dir_ / "pic.png") << "png";
    ::setenv("TAVIMAGES", dir_.c_str(), 1);
    ::setenv("QORBHOME", "/opt/qorb", 1);
    Load("addnode <type> Block <name> Plant <image> $TAVIMAGES/pic.png\n");
    // The block keeps the path as it was written, with the variable in it. Only GetBlockImagePath
    // puts the real folder in.
    EXPECT_STREQ(block->image, "$TAVIMAGES/pic.png");
    EXPECT_EQ(GetBlockImagePath(block), (dir_ / "pic.png").string());
    // No such file exists, so the path is replaced: the file name is kept and the folder becomes
    // the sample data below QORBHOME, written out in full.
    Load("addnode <type> Block <name> Plant <image> $TAVIMAGES/gone.png\n");
    EXPECT_STREQ(block->image, "/opt/qorb/sample_data/gone.png");
    ::unsetenv("TAVIMAGES");
    ::unsetenv("QORBHOME");
}

TEST_F(Network, ImportLinesUsePeriodIndexAndGlobalReplacing) {
    Load("addcommodity <name> Wood\naddnode <type> Machine <name> M1\naddnode <type> Machine <name> M2\n"
         "addnode <type> Supply <name> S1\naddnode <type> Process <name> P\n"
         "addattach <node> S1 <commodity> Wood <in> False\naddattach <node> P <commodity> Wood\n"
         "addarc <commodity> Wood <from> S1 <to> P\n");
    ASSERT_EQ(Summary(), "");
    // A Machine inside a block receives the global line too.
    auto* block = CreateObjectAs<Block>(ClassBlock);
    block->graph = CreateObjectAs<Graph>(ClassGraph);
    block->graph->block = block;
    block->base.name = LSCopyString("B");
    AddNodeToGraph(root_->topGraph, &block->base);
    // Added by hand after the load and placed only in the block's graph, so the global line has to
    // look inside Blocks to reach it.
    auto* inner = CreateObjectAs<Node>(ClassMachine);
    inner->name = LSCopyString("M3");
    inner->containingBlock = block;
    AddNodeToGraph(block->graph, inner);

    fs::path imp = dir_ / "more.imp";
    std::ofstream(imp) << "addnode <type> Machine <max> 9\n"
                          "addnode <type> Supply <name> S1 <periodIndex> 2 <max> 7\n"
                          "addnode <type> Supply <name> S1 <periodIndex> 4 <max> 8\n"
                          "addarc <commodity> Wood <from> S1 <to> P <periodIndex> 3 <cost> 4\n"
                          "addnode <type> Demand <max> 1\n";
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    EXPECT_NE(Summary().find("line 3 - warning: Cannot find <periodIndex>, 4.\n"), std::string::npos) << Summary();
    for (Node* machine : {FindNode("M1"), FindNode("M2"), static_cast<Node*>(inner)})
        for (int k = 0; k < 3; ++k) EXPECT_EQ(BucketAt<MachineBkt>(machine->firstBucket, k)->max, 9) << machine->name;
    const double supply[] = {1e20, 7, 1e20};  // a new Supply has no upper limit
    for (int k = 0; k < 3; ++k) EXPECT_EQ(BucketAt<SupplyBkt>(FindNode("S1")->firstBucket, k)->max, supply[k]);
    const double cost[] = {0, 0, 4};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(BucketAt<ArcBkt>(root_->topGraph->firstArc->firstBucket, k)->cost, cost[k]);
}

// A settings file's risk assignments are imported without a cost recompute: an arc whose line gives
// it another strategy takes its risk adjusted costs along in every period, as a node does; an arc
// line that leaves the strategy alone keeps them as they were.
TEST_F(Network, ImportedRiskAssignmentsCarryTheRiskAdjustedCosts) {
    Load("addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2\n"
         "addcommodity <name> Wood\naddnode <type> Supply <name> S1 <cost> 10\naddnode <type> Demand <name> D1\n"
         "addnode <type> Supply <name> S2\n"
         "addattach <node> S1 <commodity> Wood <in> False\naddattach <node> S2 <commodity> Wood <in> False\n"
         "addattach <node> D1 <commodity> Wood <in> True\n"
         "addarc <commodity> Wood <from> S1 <to> D1 <cost> 4\naddarc <commodity> Wood <from> S2 <to> D1 <cost> 6\n");
    ASSERT_EQ(Summary(), "");
    // Turns off the recompute that would otherwise follow the import. What the risk costs read
    // below therefore comes from the import lines themselves.
    root_->updatePerImport = 0;
    Arc* changed = FindArc(FindNode("S1"), FindNode("D1"), FindCommodityIn(root_, "Wood", nullptr));
    Arc* kept = FindArc(FindNode("S2"), FindNode("D1"), FindCommodityIn(root_, "Wood", nullptr));
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(kept, nullptr);
    // A value that no calculation gives: with a cost of 6, "No Risk" would yield 6 and Careful 6 *
    // 1.5 + 2 = 11. If 9 is still there after the import, the arc's risk costs were not worked out
    // again.
    for (int k = 0; k < 3; ++k) BucketAt<ArcBkt>(kept->firstBucket, k)->riskCost = 9;  // as read

    fs::path imp = dir_ / "settings.imp";
    // The first two lines name only Jan, but the strategy belongs to the whole node or arc, so the
    // costs of all three periods have to follow. The third line repeats the strategy that the arc
    // already has and changes just Feb's maximum.
    std::ofstream(imp) << "addnode <type> \"Supply\" <name> \"S1\" <integrationId> \"undefined\" "
                          "<riskStrategy> \"Careful\" <period> \"Jan\"\n"
                          "addarc <commodity> \"Wood\" <commodityId> \"undefined\" <from> \"S1\" <fromId> \"undefined\" "
                          "<to> \"D1\" <toId> \"undefined\" <riskStrategy> \"Careful\" <period> \"Jan\"\n"
                          "addarc <commodity> Wood <from> S2 <to> D1 <riskStrategy> \"No Risk\" <period> Feb <max> 5\n";
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    EXPECT_EQ(Summary(), "");
    EXPECT_STREQ(changed->riskStrategy, "Careful");
    for (int k = 0; k < 3; ++k) {
        // Careful takes the cost times 1.5 plus 2: the node's 10 gives 17 and the arc's 4 gives 8.
        EXPECT_DOUBLE_EQ(BucketAt<SupplyBkt>(FindNode("S1")->firstBucket, k)->riskCost, 17) << k;
        EXPECT_DOUBLE_EQ(BucketAt<ArcBkt>(changed->firstBucket, k)->riskCost, 8) << k;
        EXPECT_DOUBLE_EQ(BucketAt<ArcBkt>(kept->firstBucket, k)->riskCost, 9) << k;
    }
}

// A node or an arc naming a strategy the model does not hold is priced at the end of the load as
// under "No Risk" (the node then names it), with its revenues, instead of keeping the -1 of the
// failed look-up, which a risk adjusted solve took for a gain; one naming a strategy the file
// defines after it takes that strategy's costs.
TEST_F(Network, AStrategyTheModelDoesNotHoldPricesAsNoRisk) {
    // S1 and its arc name a strategy that is not defined anywhere; S2 and its arc name one that
    // only the last line defines. The path is kept because the end of the load is run by hand with
    // it.
    const std::string path = symtest::WriteModelText(dir_, "addcommodity <name> Wood\n"
         "addnode <type> Supply <name> S1 <cost> 3 <riskStrategy> Missing\n"
         "addnode <type> Supply <name> S2 <cost> 3 <riskStrategy> Later\n"
         "addnode <type> Demand <name> D1\n"
         "addattach <node> S1 <commodity> Wood <in> False\naddattach <node> S2 <commodity> Wood <in> False\n"
         "addattach <node> D1 <commodity> Wood <in> True\n"
         "addarc <commodity> Wood <from> S1 <to> D1 <cost> 2 <riskStrategy> Missing\n"
         "addarc <commodity> Wood <from> S2 <to> D1 <cost> 2 <riskStrategy> Later\n"
         "addriskstrategy <riskStrategyName> Later <riskStrategyMultiple> 2 <riskStrategyAddition> 1\n");
    LoadPath(root_, path);
    // Runs the work that waits until the whole file has been read. Only now can a strategy that is
    // defined later in the file be told from one that is missing.
    LoadEpilog(nullptr, root_, path.c_str());
    Node* s1 = FindNode("S1");
    Node* s2 = FindNode("S2");
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    Arc* missing = FindArc(s1, FindNode("D1"), FindCommodityIn(root_, "Wood", nullptr));
    Arc* later = FindArc(s2, FindNode("D1"), FindCommodityIn(root_, "Wood", nullptr));
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_STREQ(s1->riskStrategy, "No Risk");
    EXPECT_STREQ(s2->riskStrategy, "Later");
    // Without this a model with no periods would pass the loop below without checking anything.
    ASSERT_GT(root_->periodCount, 0u);
    for (uint32_t k = 0; k < root_->periodCount; ++k) {
        // Priced as under "No Risk", the risk cost equals the cost, 3 for the node and 2 for the
        // arc, and the revenue is its negative. Later has the multiple 2 and the addition 1: 3 * 2
        // + 1 = 7 for S2 and 2 * 2 + 1 = 5 for its arc.
        EXPECT_DOUBLE_EQ(BucketAt<SupplyBkt>(s1->firstBucket, k)->riskCost, 3) << k;
        EXPECT_DOUBLE_EQ(BucketAt<SupplyBkt>(s1->firstBucket, k)->revenue, -3) << k;
        EXPECT_DOUBLE_EQ(BucketAt<ArcBkt>(missing->firstBucket, k)->riskCost, 2) << k;
        EXPECT_DOUBLE_EQ(BucketAt<ArcBkt>(missing->firstBucket, k)->revenue, -2) << k;
        EXPECT_DOUBLE_EQ(BucketAt<SupplyBkt>(s2->firstBucket, k)->riskCost, 7) << k;
        EXPECT_DOUBLE_EQ(BucketAt<ArcBkt>(later->firstBucket, k)->riskCost, 5) << k;
    }
}

// The import's unit factor: Each (1, 1) and Box (12, 1) in the commodity's table, 12 Box to 1 Each;
// the requested name is matched ignoring case; a unit the table does not hold, or an object without
// a commodity, gives 1.
TEST_F(Network, ObjectUnitFactorOfAnImport) {
    Load("adduom Each\nadduom Box\naddcommodity <name> Wood <planningUom> Each\n"
         "adduomtocommodity <commodityName> Wood <uom> Box <uomFactor> 12 <planningFactor> 1\n"
         "addnode <type> Supply <name> S1 <uom> \"nonexistent\"\naddnode <type> Demand <name> D1\n"
         "addattach <node> S1 <commodity> Wood <in> False\naddattach <node> D1 <commodity> Wood <in> True\n"
         "addarc <commodity> Wood <from> S1 <to> D1 <uom> Box\n");
    ASSERT_EQ(Summary(), "");
    auto* arc = reinterpret_cast<LoadSave*>(root_->topGraph->firstArc);
    Node* s1 = FindNode("S1");
    // The unknown unit of the Supply node was repaired at the end of the load.
    EXPECT_STREQ(s1->uom, "Each");
    // The factor turns an amount in the object's own unit into the requested one or the reverse,
    // depending on which of the two is the larger: the arc counts in Box and gives 1/12 for Each,
    // the node counts in Each and gives 12 for Box. The same unit on both sides gives 1.
    struct Case {
        LoadSave* object;
        const char* unit;
        double factor;
    } cases[] = {
        {arc, "each", 1.0 / 12.0},
        {arc, "Box", 1.0},
        {arc, "Crate", 1.0},
        {reinterpret_cast<LoadSave*>(s1), "BOX", 12.0},
        {reinterpret_cast<LoadSave*>(s1), "Each", 1.0},
        {nullptr, "Each", 1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetObjUomFactor(c.object, c.unit), c.factor) << c.unit;
    // An arc of its own, outside the graph and without a commodity, so there is no unit table to
    // look in. No model owns it, and the case deletes it at the end.
    auto* loose = CreateObjectAs<Arc>(ClassArc);
    EXPECT_EQ(GetObjUomFactor(reinterpret_cast<LoadSave*>(loose), "Box"), 1.0);
    LSDeleteObj(LSTable(), loose, nullptr);
}

TEST_F(Network, ModelWriterSavesTheNetworkThatLoadsAgain) {
    Destroy(root_);
    root_ = FreshRoot();
    // Wood has the id W1, so the attach and arc lines give that id beside the name. The saved arc
    // line has to carry it as well, or a reload could not tell this Wood from another one.
    Load("addcommodity <name> Wood <commodityId> W1\naddnode <type> Supply <name> F <max> 5 <cost> 2\n"
         "addnode <type> Process <name> M <x> 3\naddattach <node> F <commodity> Wood <commodityId> W1 <in> False\n"
         "addattach <node> M <commodity> Wood <commodityId> W1 <quantity> 2\n"
         "addarc <commodity> Wood <commodityId> W1 <from> F <to> M <cost> 1.5\naddroot <demandPlanName> Plan\n");
    ASSERT_EQ(Summary(), "");
    const std::string first = SaveModel(root_, "first.sym");
    EXPECT_NE(first.find("addnode <type> \"Supply\" <name> \"F\""), std::string::npos) << first;
    EXPECT_NE(first.find("addattach <node> \"M\""), std::string::npos) << first;
    EXPECT_NE(first.find("addarc <commodity> \"Wood\" <commodityId> \"W1\" <from> \"F\" <to> \"M\""),
              std::string::npos);
    EXPECT_NE(first.find("addroot <demandPlanName> \"Plan\""), std::string::npos);
}

TEST_F(Network, RecordsReachIntoBlocks) {
    Load(std::string(kTwoEnds) + "addarc <commodity> Wood <from> F <fromId> F-1 <to> M <max> 4\n");
    ASSERT_EQ(Summary(), "");
    // Block M alone: only its current bucket stays selected.
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n))
        n->currentBucket->base.flags &= ~ObjFlagSelected;
    // GdBlockNodes takes what is selected by the current buckets. With M marked and F cleared by
    // the loop above, the new block Plant holds M alone and the arc from F runs into it.
    FindNode("M")->currentBucket->base.flags |= ObjFlagSelected;
    Block* block = GdBlockNodes(nullptr, root_->topGraph, "Plant", nullptr, 1);
    ASSERT_NE(block, nullptr);
    // FindNode still finds M, since the search goes into Blocks; its containing Block tells that
    // it has moved.
    ASSERT_EQ(FindNode("M")->containingBlock, block);

    Load("renamenode Plant Works\n");
    EXPECT_EQ(Summary(), "");
    EXPECT_STREQ(block->base.name, "Works");
    // A Block has a set of the same name beside it. The rename has to change both, otherwise the
    // set would remain under the old name.
    EXPECT_NE(FindSetByName(root_, "Works", AnySetKind), nullptr);
    EXPECT_EQ(FindSetByName(root_, "Plant", AnySetKind), nullptr);

    // The arc's to node lies inside the block: the block is opened and the arc deleted.
    Load("deletearc F M Wood F-1 \"\" \"\"\n");
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(ArcCount(), 0);
    // Opening the block has put M back into the top graph and removed the block itself, so its new
    // name finds nothing any more.
    EXPECT_EQ(FindNode("M")->containingBlock, nullptr);
    EXPECT_EQ(FindNode("Works"), nullptr);
}

TEST_F(Network, RootSettingsLinesSpreadTheFieldsEvenly) {
    // Turns on two switches, so the first lines must show True at exactly these and False at the
    // switches around them.
    root_->solve.heuristicSwitches = SwitchLimiterDD | SwitchBatchSizeTune;
    const std::string text = Write([this](SaveFileManager* m) { SymWriteRootSettings(m, root_); });
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const int n = SymFieldCount(root_);
    // Aims at six lines by whole-number division. The rest makes a further line: 20 fields would
    // give 3 per line, and the rounded-up division below gives 7 lines. Three lines for the
    // heuristic switches and related settings stand before them, hence the 3.
    const int chunk = n / 6;
    ASSERT_EQ(static_cast<int>(lines.size()), 3 + (n + chunk - 1) / chunk) << text;
    EXPECT_EQ(lines[0], "addroot <limiterSolve> False <limiterDD> True <minRunLenSolve> False <minRunLenTune> False");
    EXPECT_EQ(lines[1].rfind("addroot <minRunLenDD> False <minRunLenDDViolationsOnly> False <batchSizeSolve> False "
                             "<batchSizeTune> True <batchStrategy> ",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("addroot <loadsmooth> ", 0), 0u);
    // Every field line but the last carries n / 6 fields (the root's tags are one word each).
    for (size_t k = 3; k + 1 < lines.size(); ++k) {
        int tags = 0;
        // Counts tags by the blank and bracket in front of them, again moving on by one after each
        // hit so that the search ends.
        for (size_t p = lines[k].find(" <"); p != std::string::npos; p = lines[k].find(" <", p + 1)) ++tags;
        EXPECT_LE(tags, chunk) << lines[k];
    }
}


// The layout records: "formatblock" finds a Block at the top or inside Blocks and arranges its inner
// graph centred, warns about other nodes; "layout" ends a load outside Flow mode.
TEST_F(Network, LayoutRecordsArrangeBlocksAndLayoutNeedsFlowMode) {
    Load("addcommodity <name> \"Steel\"\n"
         "addnode <type> \"Supply\" <name> \"s\" <x> 10 <y> 10\n"
         "addnode <type> \"Demand\" <name> \"t\" <x> 90 <y> 90\n"
         "addattach <node> \"s\" <commodity> \"Steel\" <in> False\n"
         "addattach <node> \"t\" <commodity> \"Steel\" <in> True\n"
         "addarc <commodity> \"Steel\" <from> \"s\" <to> \"t\"\n");
    Node* s = FindNodeInGraph(root_->topGraph, "s", nullptr);
    Node* t = FindNodeInGraph(root_->topGraph, "t", nullptr);
    ASSERT_NE(nullptr, s);
    ASSERT_NE(nullptr, t);
    // Marks both nodes and their current buckets, so that GdBlockNodes takes them together with
    // the arc between them into the block.
    for (Node* n : {s, t}) {
        n->base.flags |= ObjFlagSelected;
        n->currentBucket->base.flags |= ObjFlagSelected;
    }
    Block* block = GdBlockNodes(nullptr, root_->topGraph, "Plant", nullptr, 1);
    ASSERT_NE(nullptr, block);
    // The three lines cover a Block, a node that exists but is no Block, found inside Plant, and a
    // name that nobody has. The last two only warn, so the third line is still read after the
    // second.
    Load("formatblock Plant\nformatblock s\nformatblock nowhere\n");
    EXPECT_EQ(-750, s->x);  // s at column 0 and t at 1500, both moved back by 750
    EXPECT_EQ(750, t->x);
    EXPECT_EQ(0, s->y);
    EXPECT_NE(Summary().find("line 2 - warning: Cannot format block because node is not a block."), std::string::npos)
        << Summary();
    EXPECT_NE(Summary().find("line 3 - warning: Cannot format block because block is not found."), std::string::npos)
        << Summary();

    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    const std::string path = symtest::WriteModelText(dir_, "layout\naddnode <type> \"Demand\" <name> \"late\"\n");
    // The load is run directly on the reader, so that the graph mode can be set back to Flow
    // straight after it, before any check. The mode is global and would otherwise stay on Report
    // for later cases.
    auto manager = CreateLoadFileManager(path.c_str());
    SymLoadFile(root_, path.c_str(), manager.get());
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    EXPECT_NE(Summary().find("Reading stopped at command layout."), std::string::npos) << Summary();
    // The node on the line after "layout" must not exist, as the load ended there, and the
    // position from the earlier "formatblock" must be unchanged.
    EXPECT_EQ(nullptr, FindNodeInGraph(root_->topGraph, "late", nullptr));
    EXPECT_EQ(-750, s->x);
}

}  // namespace
