// Beside find and replace: the heuristic information reset over the "Selected" set in its three period
// scopes, and the edit-management views with the field-visibility snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/replicate.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"
#include "kernel/validate.h"
#include "kernel/walkers.h"
#include "match/criteria.h"
#include "match/editmgt.h"
#include "match/heurreset.h"
#include "match/matchcontext.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

// Reads or writes a field in place through its byte offset. Nothing checks the type or the range,
// so the caller must choose T to match how the field is stored (uint8_t for "Fix", int32_t for
// "Last Run", char* for "Last Source") and must not pass the -1 that Position gives for an unknown
// label.
template <typename T>
T& At(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

// Searches depth first: a block's own name is tested before the nodes in its graph, and those come
// before the block's next sibling. With equal names the first one met wins. Nodes without a name
// are passed over, and null means that no level holds the name.
Node* NodeNamed(Graph* graph, const char* name) {
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (n->name && std::strcmp(n->name, name) == 0) return n;
        if (n->base.base.base.classId == ClassBlock)
            if (Node* inner = NodeNamed(reinterpret_cast<Block*>(n)->graph, name)) return inner;
    }
    return nullptr;
}

// Goes from the object's class to the label's row in the field table, and from there to the byte
// offset At needs. The label must match the table's text, as in "Open:" with its colon. An offset
// belongs to one class, so it is looked up from the very object that is then read.
int32_t Position(const LoadSave* object, const char* label) {
    const int32_t row = FindFieldByLabel(object->classId, label);
    return row >= 0 ? ClassFieldTable(object->classId).rows[row].position : -1;
}

// Gives each test a model of its own, loaded from heurmodel.sym, while the class tables and the
// graph mode are set once and shared by the whole suite. A test may change its model freely, but
// must put back what it changes in the shared tables.
class PeripheryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
        LPIndexTableInit(LPIndexDeclaration);
        BuildFieldListVariants();
        SSDataInit();
        SetExprFieldCallback(GetFieldValueByName);
        GraphModeManager::instance()->mode = kGraphModeFlow;
        // Covers the first test only; TearDown registers the views again for the next one, after
        // it has replaced the query hooks.
        RegisterEditMgtViews();
    }
    // Also called directly by a test that needs several fresh models, so it must work again after
    // a TearDown in the same test.
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process use the same path in turn, which works because TearDown removes
        // the directory.
        dir_ = fs::temp_directory_path() / ("tavperiphery_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A log still open from earlier is closed first, so that InitLog starts one in this test's
        // directory.
        CloseLogForTests();
        InitLog((dir_ / "t.log").c_str());
        root_ = CreateRootObject();
        SetCurrentModelRoot(root_);
        LSSetString(&root_->firstPeriod->name, "P1");
        symtest::LoadModelFile(root_, std::string(TAV_TESTDATA_DIR) + "/match/heurmodel.sym");
        // Clears selection flags that may have come with the file, so a test starts from an empty
        // "Selected" set.
        Select({});
    }
    // The order matters: the views refer to records of the model and are closed while it still
    // exists, and the current root is unset before the model is destroyed, so that it never points
    // to freed memory.
    void TearDown() override {
        CloseAllEditMgtViews();
        // Fresh hooks drop whatever a test changed in them, such as the displayExists that the
        // view test sets to null. The registration has to follow, as it would otherwise be
        // overwritten.
        QueryHooks() = QueryWindowHooks{};
        RegisterEditMgtViews();
        ClearChangeHandlers();
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root_);
        // The log file lies in dir_, so it is closed before the directory is removed.
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // Searches blocks too, so a node is still found after it has been moved into one. Gives null
    // for an unknown name.
    LoadSave* N(const char* name) { return reinterpret_cast<LoadSave*>(NodeNamed(root_->topGraph, name)); }
    // k counts from zero, so Bkt("S", 0) is the record of the first period.
    LoadSave* Bkt(const char* name, uint32_t k) { return OwnerRecordAt(N(name), k); }
    // Selects exactly the given per-period records (and nothing else).
    void Select(std::vector<LoadSave*> records) {
        // Clearing comes first and covers the owners as well as their records. A flag set by hand
        // on a node the walk visits is therefore gone after the next call.
        ForEachNodeAndArc(
            root_->topGraph,
            [](void*, void* o) {
                reinterpret_cast<Element*>(o)->flags &= ~ObjFlagSelected;
                BucketList list{};
                // An object without per-period records either fails this call or has no list head;
                // in both cases only its own flag is cleared.
                if (GetBucketList(static_cast<LoadSave*>(o), &list) && list.first)
                    for (Bucket* b = *list.first; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
                        b->base.flags &= ~ObjFlagSelected;
                return 0;
            },
            nullptr);
        // Marks just the record, not the node or arc that owns it. The resets must therefore find
        // the object from a selected record.
        for (LoadSave* r : records) reinterpret_cast<Element*>(r)->flags |= ObjFlagSelected;
    }
    // Gives the "Fix" bytes of the first ten records, the index being the period. The named object
    // must exist and have at least ten records, since neither is checked here.
    std::vector<int> Fixed(const char* name) {
        std::vector<int> out;
        for (uint32_t k = 0; k < 10; ++k) {
            LoadSave* b = Bkt(name, k);
            out.push_back(At<uint8_t>(b, Position(b, "Fix")));
        }
        return out;
    }

    // Holds the log and the model texts that tests write; it exists from SetUp to TearDown.
    fs::path dir_;
    // Owned by the fixture: created in SetUp, destroyed in TearDown. Pointers to nodes, records or
    // commodities must not be kept beyond that.
    Root* root_ = nullptr;
};

// The steps build on one another: the records are not fixed again in between, so each expected
// list contains the zeros left by the calls before it.
TEST_F(PeripheryTest, ScopesOfTheFixReset) {
    ASSERT_EQ(Fixed("S"), std::vector<int>(10, 1));
    HeuristicResets unfix;
    unfix.unfix = true;
    // Nothing selected: nothing changes.
    ResetHeuristicInformation(root_, kResetAllPeriods, 0, 0, unfix);
    EXPECT_EQ(Fixed("S"), std::vector<int>(10, 1));

    Select({Bkt("S", 0)});
    // The selected record only names the object here; the range picks the periods. Both ends
    // count, so 3 to 5 clears the records at 3, 4 and 5, while record 0 keeps its 1 although it is
    // the selected one.
    ResetHeuristicInformation(root_, kResetPeriodRange, 3, 5, unfix);
    EXPECT_EQ(Fixed("S"), (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 1, 1, 1}));
    // Now the selection itself is the scope: record 0 alone changes, and the zeros at 3 to 5 are
    // from the previous call.
    ResetHeuristicInformation(root_, kResetSelectedRecords, 0, 0, unfix);
    EXPECT_EQ(Fixed("S"), (std::vector<int>{0, 1, 1, 0, 0, 0, 1, 1, 1, 1}));
    // One selected record is enough to reach all ten. The range 0, 0 does not limit this scope, or
    // the records after the first would keep their 1.
    ResetHeuristicInformation(root_, kResetAllPeriods, 0, 0, unfix);
    EXPECT_EQ(Fixed("S"), std::vector<int>(10, 0));
    // Unfix runs before fix: both leave every record fixed.
    HeuristicResets both;
    both.unfix = both.fix = true;
    ResetHeuristicInformation(root_, kResetAllPeriods, 0, 0, both);
    EXPECT_EQ(Fixed("S"), std::vector<int>(10, 1));
}

// One call carries four resets, and the selection mixes three classes of record. The unselected
// neighbours, B at period 1 and M at period 3, must keep their loaded 4 and 6, which shows that
// the reset stays within the selected records.
TEST_F(PeripheryTest, ClassResets) {
    Select({Bkt("B", 2), Bkt("M", 2), Bkt("L", 2)});
    HeuristicResets all;
    all.batchLastRun = all.batchLastBatches = all.machineDeltaThreshold = all.limiterState = true;
    // Puts in a real name first, so that the "Invalid" checked below can only come from the reset.
    LSSetString(&reinterpret_cast<LimiterBkt*>(Bkt("L", 2))->lastCommodities, "Steel");
    ResetHeuristicInformation(root_, kResetSelectedRecords, 0, 0, all);
    EXPECT_EQ(At<int32_t>(Bkt("B", 2), Position(Bkt("B", 2), "Last Run")), -1);
    EXPECT_EQ(At<int32_t>(Bkt("B", 2), Position(Bkt("B", 2), "Last Batches")), -1);
    EXPECT_EQ(At<int32_t>(Bkt("B", 1), Position(Bkt("B", 1), "Last Run")), 4);
    EXPECT_EQ(At<int32_t>(Bkt("M", 2), Position(Bkt("M", 2), "Last Threshold")), -1);
    EXPECT_EQ(At<int32_t>(Bkt("M", 3), Position(Bkt("M", 3), "Last Threshold")), 6);
    EXPECT_STREQ(reinterpret_cast<LimiterBkt*>(Bkt("L", 2))->lastCommodities, "Invalid");
}

TEST_F(PeripheryTest, BlockResetsReachTheBlocksContents) {
    Select({});
    reinterpret_cast<Element*>(N("Inner"))->flags |= ObjFlagSelected;
    // Flags the ten records along with the node, so that Inner counts as selected in all its
    // periods when the block is made from the selection.
    for (uint32_t k = 0; k < 10; ++k) reinterpret_cast<Element*>(Bkt("Inner", k))->flags |= ObjFlagSelected;
    Block* block = GdBlockNodes(nullptr, root_->topGraph, "Blk", nullptr, 1);
    ASSERT_NE(block, nullptr);
    LoadSave* blockBucket = OwnerRecordAt(reinterpret_cast<LoadSave*>(block), 0);
    // Starts from 1, so the 2 expected later proves that the reset wrote the field.
    At<uint8_t>(blockBucket, Position(blockBucket, "Open:")) = 1;
    // Names only the block's first record; Inner is left for the propagation to reach.
    Select({blockBucket});
    // As the reset dialog does: the selection reaches from the block to its contents.
    PropagateBlockSelection(root_->topGraph);
    HeuristicResets r;
    // Mixes two resets for the block's own record with one that concerns the supply inside, so a
    // single call has to serve both levels.
    r.blockOpen = r.blockLastSource = r.fix = true;
    ResetHeuristicInformation(root_, kResetSelectedRecords, 0, 0, r);
    EXPECT_EQ(At<uint8_t>(blockBucket, Position(blockBucket, "Open:")), 2);
    EXPECT_STREQ(At<char*>(blockBucket, Position(blockBucket, "Last Source")), "None");
    // The fix reset went through the block to the supply inside it.
    LoadSave* inner = Bkt("Inner", 0);
    EXPECT_EQ(At<uint8_t>(inner, Position(inner, "Fix")), 1);
}

TEST_F(PeripheryTest, EditManagementViews) {
    std::vector<EditMgtView*> opened;
    QueryHooks().displayExists = nullptr;
    // Kept for comparison below: opening views must not leave a field of the shared table hidden
    // or shown differently.
    const uint8_t hiddenBefore = ClassFieldTable(ClassSupplyBkt).rows[0].hidden;
    EditMgtView* view = OpenEditMgtView(nullptr, root_, N("S"));
    ASSERT_NE(view, nullptr);
    // Views are kept one per object: asking again for S returns the open view, while B gets a new
    // one. That makes two views after three calls.
    EXPECT_EQ(OpenEditMgtView(nullptr, root_, N("S")), view);
    EXPECT_NE(OpenEditMgtView(nullptr, root_, N("B")), view);
    EXPECT_EQ(OpenEditMgtViews().size(), 2u);
    EXPECT_EQ(view->matchRecord, GetObjMatchRecord(root_, N("S")));
    EXPECT_NE(GetRecordExtensions(root_, view->outputRecord), nullptr);
    // The head of the model's query list is the match query of the view at index 1, so opening a
    // view links its query into the model.
    EXPECT_EQ(root_->queryFirst, &OpenEditMgtViews()[1]->matchQuery->base.base);
    EXPECT_EQ(CurrentFieldTables(), FieldListOfKind(FieldListStandard));
    EXPECT_EQ(ClassFieldTable(ClassSupplyBkt).rows[0].hidden, hiddenBefore);
    int32_t count = 0;
    QueryCell* cells = QueryCells(&view->outputQuery->base.base.base.base, &count);
    // Stops the test here if there are too few cells; with a count of 0, cells[count - 1] below
    // would read in front of the array.
    ASSERT_GT(count, kQueryExtensionCells);
    EXPECT_EQ(cells[0].markWord, 1u);
    EXPECT_EQ(cells[count - 1].markWord, 2u);
    // Closing every query window closes the views; the records stay with the objects.
    CloseAllQueries();
    EXPECT_TRUE(OpenEditMgtViews().empty());
    EXPECT_EQ(root_->queryFirst, nullptr);
    EXPECT_NE(GetObjMatchRecord(root_, N("S")), nullptr);
    EXPECT_NE(GetObjLabelRecord(root_, N("B")), nullptr);
    EXPECT_NE(GetObjOutputRecord(root_, N("B")), nullptr);
}

// Flips the flag between saving and restoring, for example 0 to 1, so the last check fails if the
// restore does nothing. As row refers to the live table entry, it sees the restored value
// directly.
TEST_F(PeripheryTest, FieldVisibilitySnapshot) {
    FieldDesc& row = ClassFieldTable(ClassSupplyBkt).rows[1];
    const uint8_t before = row.hidden;
    SaveFieldVisibility();
    row.hidden = before ? 0 : 1;
    RestoreFieldVisibility();
    EXPECT_EQ(row.hidden, before);
}

}  // namespace

namespace {

TEST_F(PeripheryTest, NamesOfCommodityCopies) {
    auto* steel = CreateObjectAs<Commodity>(ClassCommodity);
    steel->name = LSCopyString("Steel");
    auto* copper = CreateObjectAs<Commodity>(ClassCommodity);
    copper->name = LSCopyString("Copper");
    auto* b = CreateObjectAs<Commodity>(ClassCommodity);
    b->name = LSCopyString("B");
    // In the model, which frees them with their unit tables.
    for (Commodity* c : {steel, copper, b}) AddCommodity(root_, c);
    // The rows show the rules in turn. A name containing "Steel" has its first occurrence
    // replaced, so "SteelSteel" becomes "CopperSteel". Without it, the new name goes in before the
    // last underscore: "A_B_C" gives "A_BCopper_C". With no underscore either, it is appended
    // after one: "D" gives "D_Copper".
    const struct {
        const char* name;
        Commodity* to;
        const char* copy;
    } rows[] = {{"Plant_Steel", copper, "Plant_Copper"}, {"Mill_A", copper, "MillCopper_A"},
                {"A_B_C", copper, "A_BCopper_C"},      {"D", copper, "D_Copper"},
                {"SteelSteel", copper, "CopperSteel"}};
    for (const auto& r : rows) {
        // The result belongs to the caller and is released with LSFreeString. The new commodity is
        // the second argument and the one being replaced is the third.
        char* name = RenameForCommodity(r.name, r.to, steel);
        EXPECT_STREQ(name, r.copy) << r.name;
        LSFreeString(name);
    }
    // "B" is a node's name already: the copy gets a fresh one.
    char* name = RenameForCommodity("Steel", b, steel);
    EXPECT_STRNE(name, "B");
    EXPECT_TRUE(IsNameUnique(name));
    LSFreeString(name);
    // A model file reads node names of up to 255 characters back: no copy's name is longer, fresh
    // or not, and none is cut inside a character.
    auto* wide = CreateObjectAs<Commodity>(ClassCommodity);
    // 249 letters and one two-byte character make 251 bytes, so short prefixes are enough to bring
    // a name to the limit.
    wide->name = LSCopyString((std::string(249, 'W') + "\xC3\xA9").c_str());
    AddCommodity(root_, wide);
    // Replacing "Steel" gives 14 + 251 = 265 bytes for the first name and 5 + 251 = 256 for the
    // second, where a plain cut at 255 would split the last character. The third fits with 253 but
    // has little room left for a fresh ending. In the fourth, the part before "Steel" is already
    // 257 bytes long.
    for (const std::string& source : {std::string("LongPlantName_Steel"), std::string("Mill_Steel"), std::string("D_Steel"),
                                      "LongPlantName_" + std::string(242, 'W') + "_Steel"}) {
        std::string taken;
        for (int round = 0; round < 2; ++round) {
            char* copy = RenameForCommodity(source.c_str(), wide, steel);
            // Copied before the release, because the checks below still need the text.
            const std::string text = copy;
            LSFreeString(copy);
            EXPECT_LE(text.size(), 255u) << source;
            // 0xC3 opens a two-byte UTF-8 character, so as the last byte it would mean that the
            // second byte was cut off.
            EXPECT_NE(static_cast<unsigned char>(text.back()), 0xC3u) << source;
            EXPECT_TRUE(IsNameUnique(text.c_str())) << source;
            EXPECT_NE(text, taken) << source;
            // The second round finds the first one's name taken by a node.
            taken = text;
            // Adding the node through a model text also tests the reading side: the lookup below
            // succeeds only if the name came back whole.
            symtest::LoadModelFile(
                root_, symtest::WriteModelText(dir_, "addnode <type> Supply <name> \"" + text + "\"\n"));
            ASSERT_NE(NodeNamed(root_->topGraph, text.c_str()), nullptr) << text;
        }
    }
}

TEST_F(PeripheryTest, UnitsOfASimilarCommodity) {
    // The lines are read in order, so a unit stands before the commodity that uses it, and a
    // commodity before the one made similar to it. Steel has a planning unit and Iron has none,
    // which gives one case of each.
    const std::string path = symtest::WriteModelText(dir_,
                                                     "adduom kg\n"
                                                     "addcommodity <name> Steel <planningUom> kg\n"
                                                     "addcommodity <name> Iron\n"
                                                     "addcommodity <name> Copper <similarto> Steel\n"
                                                     "addcommodity <name> Tin <similarto> Iron\n");
    symtest::LoadModelFile(root_, path);
    UOMManager* units = UOMManager::instance();
    auto find = [&](const char* name) {
        for (Commodity* c = root_->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next))
            if (c->name && std::strcmp(c->name, name) == 0) return c;
        // The cast gives both returns the same type; a bare nullptr would not compile in a lambda
        // whose return type is deduced.
        return static_cast<Commodity*>(nullptr);
    };
    ASSERT_NE(find("Copper"), nullptr);
    EXPECT_EQ(units->baseUom(find("Copper")), "kg");
    const std::vector<std::string>* kg = units->usagesOf("kg");
    ASSERT_NE(kg, nullptr);
    // The unit must also be entered in the manager's list of users, not just be returned for the
    // commodity.
    EXPECT_NE(std::find(kg->begin(), kg->end(), "Copper"), kg->end());
    EXPECT_EQ(units->baseUom(find("Tin")), "Default_UOM");
    const std::vector<std::string>* none = units->usagesOf("Default_UOM");
    // No usage beyond the one every commodity gets when it is made (Iron's).
    if (none != nullptr) {
        // Iron's count serves as the measure, so the test need not know how often a new commodity
        // is entered. A second entry for Tin would make the counts differ.
        EXPECT_EQ(std::count(none->begin(), none->end(), "Tin"), std::count(none->begin(), none->end(), "Iron"));
    }
}

}  // namespace

namespace {

TEST_F(PeripheryTest, SimilarCommodityUnderAnIdCopiesTheOthersNetwork) {
    // Under its own id the line's lookup would find the new commodity itself and copy nothing.
    const struct {
        // Text put after Steel's name, empty for no id. With copperLine it covers an id on the new
        // commodity only, on both, and on neither.
        const char* steelId;
        const char* copperLine;
    } rows[] = {
        {"", "addcommodity <name> Copper <commodityId> K2 <similarto> Steel\n"},
        {" <commodityId> S1", "addcommodity <name> Copper <commodityId> K2 <similarto> Steel\n"},
        {"", "addcommodity <name> Copper <similarto> Steel\n"},
    };
    for (const auto& r : rows) {
        // SetUp has already run once for the test, so its model is taken down first. A fresh one
        // per row is needed, since Copper and its copied nodes would otherwise still be there for
        // the next row. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        const std::string steel = std::string("Steel") + r.steelId;
        // The attach and arc lines must repeat the id, so that they mean the same Steel as the
        // commodity line.
        const std::string attachTail = *r.steelId ? std::string(" <commodityId> S1") : std::string();
        // Copper's line comes last because it copies the network that exists when it is read.
        const std::string path = symtest::WriteModelText(
            dir_, "addcommodity <name> " + steel + "\n" +
                      "addnode <type> Supply <name> Plant_Steel\n"
                      "addnode <type> Demand <name> Cust\n"
                      "addattach <node> Plant_Steel <commodity> Steel" + attachTail + " <in> False\n" +
                      "addattach <node> Cust <commodity> Steel" + attachTail + " <in> True\n" +
                      "addarc <commodity> Steel" + attachTail + " <from> Plant_Steel <to> Cust <cost> 7\n" +
                      r.copperLine);
        symtest::LoadModelFile(root_, path);
        Node* plant = NodeNamed(root_->topGraph, "Plant_Copper");
        // "Cust" contains neither "Steel" nor an underscore, so its copy gets the new name
        // appended.
        Node* cust = NodeNamed(root_->topGraph, "Cust_Copper");
        ASSERT_NE(plant, nullptr) << r.copperLine << r.steelId;
        ASSERT_NE(cust, nullptr) << r.copperLine << r.steelId;
        // Looks Copper up the way its line declared it: with K2 if the line has that id, otherwise
        // with null.
        Commodity* copper = FindCommodityIn(root_, "Copper", std::strstr(r.copperLine, "K2") ? "K2" : nullptr);
        ASSERT_NE(copper, nullptr);
        EXPECT_NE(FindArc(plant, cust, copper), nullptr) << r.copperLine << r.steelId;
    }
}

}  // namespace

namespace {

TEST_F(PeripheryTest, CopiedArcsKeepTheirUnit) {
    // An arc in an alternative unit keeps it on its copy: its bounds and costs are in that unit.
    const std::string path = symtest::WriteModelText(
        dir_,
        "adduom kg\n"
        "adduom t\n"
        "addcommodity <name> Iron <planningUom> kg\n"
        "addUomToCommodity <commodityName> Iron <uom> t <planningFactor> 1000 <uomFactor> 1\n"
        "addnode <type> Supply <name> S_Iron\n"
        "addnode <type> Demand <name> D_Iron\n"
        "addnode <type> Demand <name> E_Iron\n"
        "addattach <node> S_Iron <commodity> Iron <in> False\n"
        "addattach <node> D_Iron <commodity> Iron <in> True\n"
        "addattach <node> E_Iron <commodity> Iron <in> True\n"
        "addarc <commodity> Iron <from> S_Iron <to> D_Iron <uom> t <max> 2\n"
        "addarc <commodity> Iron <from> S_Iron <to> E_Iron <max> 2\n"
        "addcommodity <name> Tin <similarto> Iron\n");
    symtest::LoadModelFile(root_, path);
    Commodity* tin = FindCommodityIn(root_, "Tin", nullptr);
    ASSERT_NE(tin, nullptr);
    // The arc to D_Iron names t, and its copy must keep it. The arc to E_Iron names no unit and
    // shows kg, Iron's planning unit, so a copy that put t on both arcs would fail.
    const struct {
        const char* to;
        const char* uom;
    } rows[] = {{"D_Tin", "t"}, {"E_Tin", "kg"}};
    for (const auto& r : rows) {
        Arc* arc = FindArc(NodeNamed(root_->topGraph, "S_Tin"), NodeNamed(root_->topGraph, r.to), tin);
        ASSERT_NE(arc, nullptr) << r.to;
        EXPECT_STREQ(arc->uom, r.uom) << r.to;
    }
}

}  // namespace

namespace {

TEST_F(PeripheryTest, ProcessInputOfASimilarCommodityCountsInTheSameUnit) {
    // Mill's input is 2 in t, and the line for P2 changes only that period's quantity to 3. The
    // copy must therefore carry over both the unit and the differing rate.
    const std::string path = symtest::WriteModelText(
        dir_,
        "addperiod <name> P2\n"
        "adduom kg\n"
        "adduom t\n"
        "addcommodity <name> Iron <planningUom> kg\n"
        "addUomToCommodity <commodityName> Iron <uom> t <planningFactor> 1000 <uomFactor> 1\n"
        "addnode <type> Supply <name> S_Iron\n"
        "addnode <type> Process <name> Mill\n"
        "addattach <node> S_Iron <commodity> Iron <in> False\n"
        "addattach <node> Mill <commodity> Iron <in> True <uom> t <quantity> 2\n"
        "addattach <node> Mill <commodity> Iron <in> True <period> P2 <quantity> 3\n"
        "addarc <commodity> Iron <from> S_Iron <to> Mill\n"
        "addcommodity <name> Tin <similarto> Iron\n");
    symtest::LoadModelFile(root_, path);
    Commodity* tin = FindCommodityIn(root_, "Tin", nullptr);
    ASSERT_NE(tin, nullptr);
    Node* mill = NodeNamed(root_->topGraph, "Mill");
    ASSERT_NE(mill, nullptr);
    // Takes two steps: first the model's attach for this commodity and direction, then the node's
    // link to it. Mill itself is not copied; it gains a second input.
    AttachLink* link = FindNodeAttachLink(mill, FindAttach(root_, tin, AttachInput));
    ASSERT_NE(link, nullptr);
    // Must hold before the casts to PALink and its records below.
    ASSERT_EQ(reinterpret_cast<LoadSave*>(link)->classId, ClassPALink);
    // Two and three tonnes a unit, as the iron input.
    EXPECT_STREQ(reinterpret_cast<PALink*>(link)->uom, "t");
    // Collects the rates in list order, one per record, so the index is the period.
    auto rates = [](AttachLink* l) {
        std::vector<double> values;
        for (Bucket* b = reinterpret_cast<LinkBuckets*>(l)->firstBucket; b;
             b = reinterpret_cast<Bucket*>(b->base.base.next))
            values.push_back(reinterpret_cast<PALinkBkt*>(b)->quantityRate);
        return values;
    };
    Commodity* iron = FindCommodityIn(root_, "Iron", nullptr);
    AttachLink* ironLink = FindNodeAttachLink(mill, FindAttach(root_, iron, AttachInput));
    ASSERT_NE(ironLink, nullptr);
    EXPECT_EQ(rates(link), rates(ironLink));
    // Comparing with iron alone would also pass if the P2 line had been ignored for both; the
    // fixed 3 rules that out. at() throws if there is no second record, instead of reading past
    // the end.
    EXPECT_EQ(rates(link).at(1), 3);
    // The arc runs from the copied supply to the shared Mill, so only one of its ends is new.
    EXPECT_NE(FindArc(NodeNamed(root_->topGraph, "S_Tin"), mill, tin), nullptr);
}

}  // namespace

namespace {

TEST_F(PeripheryTest, SingleCommodityControllerIsCopiedForASimilarCommodity) {
    // It takes no second commodity: kept as it is, the copied network would stop at it.
    const std::string path = symtest::WriteModelText(dir_,
                                                     "addnode <type> Supply <name> S_Steel\n"
                                                     "addnode <type> ControllerSingle <name> Ctl\n"
                                                     "addnode <type> Demand <name> D_Steel\n"
                                                     "addattach <node> S_Steel <commodity> Steel <in> False\n"
                                                     "addattach <node> Ctl <commodity> Steel <in> True\n"
                                                     "addattach <node> D_Steel <commodity> Steel <in> True\n"
                                                     "addarc <commodity> Steel <from> S_Steel <to> Ctl\n"
                                                     "addarc <commodity> Steel <from> Ctl <to> D_Steel\n"
                                                     "addcommodity <name> Copper <similarto> Steel\n");
    symtest::LoadModelFile(root_, path);
    Commodity* copper = FindCommodityIn(root_, "Copper", nullptr);
    ASSERT_NE(copper, nullptr);
    // "Ctl" does not contain the commodity's name, so the copy is found under the appended form.
    Node* ctl = NodeNamed(root_->topGraph, "Ctl_Copper");
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(reinterpret_cast<LoadSave*>(ctl)->classId, ClassControllerSingle);
    // Both sides are checked, since the copied flow is whole only if it enters the new controller
    // and leaves it again.
    EXPECT_NE(FindArc(NodeNamed(root_->topGraph, "S_Copper"), ctl, copper), nullptr);
    EXPECT_NE(FindArc(ctl, NodeNamed(root_->topGraph, "D_Copper"), copper), nullptr);
    Node* original = NodeNamed(root_->topGraph, "Ctl");
    // Walks the links of the original controller, inputs and outputs alike; none may carry copper,
    // which belongs to the copy alone.
    for (AttachLink* l = original->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        EXPECT_NE(l->attach->commodity, copper);
}

}  // namespace
