// The view engine and the partial writers on a started engine: the selection export (Blocks with
// everything inside them first), the user-settings file, ApplyView with a window hook, and the
// failures of both writers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risklist.h"
#include "symfile/modelroots.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "engine/startup.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "symfile/filekind.h"
#include "symfile/symblocks.h"
#include "symfile/symfixups.h"
#include "symfile/symlookup.h"
#include "symfile/symselection.h"
#include "symfile/symline.h"
#include "symfile/symreader.h"

namespace fs = std::filesystem;

namespace {

class ViewsEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tav_views_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        ViewHooks() = ViewServiceHooks{};
        ViewHooks().isSavingModel = nullptr;
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        fs::remove_all(dir);
    }

    Root* Load(const std::string& file) {
        std::string name = file;
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data()};
        EXPECT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
        return CurrentModelRoot();
    }
    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Fixture(const char* name) { return std::string(TAV_TESTDATA_DIR) + "/symfile/views/" + name; }
    static Node* NodeNamed(Root* root, const char* name) { return FindNodeInGraph(root->topGraph, name, nullptr); }
    static void Select(Node* node) {
        node->base.flags |= ObjFlagSelected;
        if (node->currentBucket != nullptr) node->currentBucket->base.flags |= ObjFlagSelected;
    }
    static size_t At(const std::string& text, const std::string& line) {
        const size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << "missing: " << line << "\n" << text;
        return at;
    }

    fs::path dir;
};

TEST_F(ViewsEngine, SelectedBlockExportsItsContentsTheMembershipThenTheBlock) {
    Root* root = Load(Fixture("blocks.sym"));
    ASSERT_NE(nullptr, root);
    Node* b1 = NodeNamed(root, "B1");
    ASSERT_NE(nullptr, b1);
    Select(b1);
    const fs::path file = dir / "sel.imp";
    ASSERT_TRUE(SaveSelectionAsImportFile(root, file.c_str()));
    const std::string text = Text(file);
    // B2 is inside B1: it comes out complete before B1's own membership lines.
    const size_t innerNode = At(text, "addnode <type> \"Process\" <name> \"P2\"");
    const size_t innerMember = At(text, "addnodetoset \"B2\" \"D2\" \"undefined\"");
    const size_t innerBlock = At(text, "blockset \"B2\"\n");
    const size_t innerLines = At(text, "addnode <type> \"Block\" <name> \"B2\"");
    const size_t outerNode = At(text, "addnode <type> \"Supply\" <name> \"S1\"");
    const size_t outerMember = At(text, "addnodetoset \"B1\" \"B2\" \"undefined\"");
    const size_t outerBlock = At(text, "blockset \"B1\"\n");
    const size_t outerLines = At(text, "addnode <type> \"Block\" <name> \"B1\"");
    EXPECT_LT(innerNode, innerMember);
    EXPECT_LT(innerMember, innerBlock);
    EXPECT_LT(innerBlock, innerLines);
    EXPECT_LT(innerLines, outerMember);
    EXPECT_LT(outerNode, outerMember);
    EXPECT_LT(outerMember, outerBlock);
    EXPECT_LT(outerBlock, outerLines);
    // Nodes outside the selection stay out; no header block.
    EXPECT_EQ(std::string::npos, text.find("<name> \"S2\"")) << text;
    EXPECT_EQ(0u, text.rfind("addnode", 0));
    // The file reads back into a fresh model as the same blocks.
    const fs::path model = dir / "back.sym";
    std::ofstream(model) << "addperiod <name> P1\naddperiod <name> P2\naddcommodity <name> Steel\n" << text;
    Root* back = Load(model.string());
    EXPECT_NE(nullptr, FindSetByName(back, "B1", BlockSet));
    EXPECT_NE(nullptr, FindSetByName(back, "B2", BlockSet));
}

TEST_F(ViewsEngine, WritersReportAFailedWriteOrOpen) {
    Root* root = Load(Fixture("blocks.sym"));
    Select(NodeNamed(root, "S2"));
    // A device that takes no bytes: every write fails.
    if (fs::exists("/dev/full")) {
        CloseLogForTests();
        ASSERT_EQ(1, InitLog((dir / "t.log").c_str()));
        EXPECT_FALSE(SaveSelectionAsImportFile(root, "/dev/full"));
        CloseLogForTests();
        // The message keeps its text and names the reason.
        EXPECT_NE(std::string::npos,
                  Text(dir / "t.log").find("Insufficient space to save import file.\nCould not write \"/dev/full\": No space left on device"))
            << Text(dir / "t.log");
        int error = 0;
        EXPECT_FALSE(SymSaveUserSettings("/dev/full", false, &error));
        EXPECT_EQ(ENOSPC, error);
    }
    const fs::path missing = dir / "no" / "such" / "folder" / "settings.imp";
    int error = 0;
    EXPECT_FALSE(SymSaveUserSettings(missing.c_str(), false, &error));
    EXPECT_EQ(ENOENT, error);
    EXPECT_FALSE(SaveSelectionAsImportFile(root, missing.c_str()));
    EXPECT_FALSE(fs::exists(missing));
    // The model keeps its blocks closed after the failed writes.
    EXPECT_NE(nullptr, FindSetByName(root, "B1", BlockSet));
}

TEST_F(ViewsEngine, UserSettingsHaveNoHeaderAndNodePositions) {
    Root* root = Load(Fixture("records.sym"));
    ASSERT_NE(nullptr, root);
    const fs::path file = dir / "settings.imp";
    ASSERT_TRUE(SymSaveUserSettings(file.c_str(), false));
    const std::string text = Text(file);
    EXPECT_EQ(std::string::npos, text.find("##"));
    EXPECT_NE(std::string::npos, text.find("nodePosition <name> \"S1\""));
    EXPECT_NE(std::string::npos, text.find("addview <name> \"V1\""));
    EXPECT_NE(std::string::npos, text.find("addmaplegendkey <symbol> 2"));
    // Every strategy is "No Risk": no assignment lines.
    EXPECT_EQ(std::string::npos, text.find("\naddnode "));
    EXPECT_EQ(std::string::npos, text.find("\naddarc "));
    // The saved view and selection are gone again.
    EXPECT_EQ(nullptr, FindViewByName(root, LastViewName));
    EXPECT_EQ(nullptr, FindSetByName(root, "_selectedLast_", AnySetKind));
}

TEST_F(ViewsEngine, ApplyViewRestoresBlocksSettingsAndAsksForItsMode) {
    Root* root = Load(Fixture("blocks.sym"));
    static std::vector<bool> modes;
    modes.clear();
    ViewHooks().switchGraphMode = [](bool map) { modes.push_back(map); };
    GraphModeManager::instance()->setGraphMode(kGraphModeMap);
    root->scale = 0.25;
    root->xCorner = 70;
    View* view = CreateView(root, "  Mapped  ");
    ASSERT_NE(nullptr, view);
    EXPECT_STREQ("Mapped", view->base.name);
    AssignCurrentToView(root, view);
    EXPECT_EQ(1, view->isViewInMapMode);
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    // Everything changes: the blocks open, the display settings move.
    View* open = CreateView(root, "Open");
    AssignViewToCurrent(root, open);
    EXPECT_EQ(nullptr, FindSetByName(root, "B1", BlockSet));
    EXPECT_EQ(nullptr, FindSetByName(root, "B2", BlockSet));
    EXPECT_DOUBLE_EQ(1.0, root->scale);
    ApplyView(view);
    ASSERT_EQ(1u, modes.size());
    EXPECT_TRUE(modes[0]);
    EXPECT_NE(nullptr, FindSetByName(root, "B1", BlockSet));
    EXPECT_NE(nullptr, FindSetByName(root, "B2", BlockSet));
    EXPECT_DOUBLE_EQ(0.25, root->scale);
    EXPECT_EQ(70, root->xCorner);
    EXPECT_TRUE(IsDocumentModified());
    // A view stored in Flow mode asks for Flow mode.
    ApplyView(open);
    ASSERT_EQ(2u, modes.size());
    EXPECT_FALSE(modes[1]);
    DeleteView(root, open);
    DeleteView(root, view);
    EXPECT_EQ(nullptr, FindViewByName(root, "Open"));
}

// Storing a view for a root other than the main document's takes the display's position into
// that root, except for a report shown over a plain model file.
TEST_F(ViewsEngine, StoringAViewTakesTheDisplayPositionIntoAnotherRoot) {
    Root* root = Load(Fixture("blocks.sym"));
    View* view = CreateView(root, "Position");
    ASSERT_NE(nullptr, view);
    BlockHooks().currentDisplay = [] { return reinterpret_cast<GDisplayWidget*>(0x1); };
    ViewHooks().displayState = [](int32_t* x, int32_t* y, double* scale) {
        *x = 40;
        *y = 50;
        *scale = 2.0;
        return true;
    };
    const int savedKind = GetFileKind();
    const struct {
        int mode;
        int kind;
        bool ownRoot;   // the root is the main document's
        bool taken;
    } cases[] = {
        {kGraphModeFlow, kFileKindModel, false, true},
        {kGraphModeMap, kFileKindModel, false, true},
        {kGraphModeReport, kFileKindModel, false, false},
        {kGraphModeReport, kFileKindReport, false, true},
        {kGraphModeReport, kFileKindSymGz, false, true},
        {kGraphModeFlow, kFileKindModel, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " kind " << c.kind << " own " << c.ownRoot);
        GraphModeManager::instance()->setGraphMode(c.mode);
        SetFileKind(c.kind);
        root->xCorner = 7;
        root->yCorner = 8;
        root->scale = 0.5;
        if (!c.ownRoot) SetCurrentModelRoot(nullptr);
        AssignCurrentToView(root, view);
        SetCurrentModelRoot(root);
        EXPECT_EQ(c.taken ? 40 : 7, root->xCorner);
        EXPECT_EQ(c.taken ? 50 : 8, root->yCorner);
        EXPECT_DOUBLE_EQ(c.taken ? 2.0 : 0.5, root->scale);
        EXPECT_DOUBLE_EQ(c.taken ? 2.0 : 0.5, view->scale);
        // The view's position comes from the display whenever it shows one above 0.
        EXPECT_EQ(40, view->xCorner);
        EXPECT_EQ(50, view->yCorner);
    }
    SetFileKind(savedKind);
    BlockHooks().currentDisplay = nullptr;
    DeleteView(root, view);
}

TEST_F(ViewsEngine, UnnamedViewsTakeTheFirstFreeName) {
    Root* root = Load(Fixture("blocks.sym"));
    View* first = CreateView(root, nullptr);
    View* second = CreateView(root, nullptr);
    EXPECT_STREQ("New View", first->base.name);
    EXPECT_STREQ("New View (2)", second->base.name);
    DeleteView(root, first);
    View* third = CreateView(root, nullptr);
    EXPECT_STREQ("New View", third->base.name);
}

TEST_F(ViewsEngine, ASolveOverClosedBlocksKeepsThemClosedAndTheMarks) {
    Root* root = Load(Fixture("blocks.sym"));
    Node* s1 = NodeNamed(root, "S1");  // inside B1
    ASSERT_NE(nullptr, s1);
    s1->base.flags |= ObjFlagMarked;
    s1->currentBucket->base.flags |= ObjFlagMarked;
    char keyword[] = "solve";
    char* argv[] = {keyword};
    FExecute(script::kSolve, 1, argv);
    EXPECT_DOUBLE_EQ(68.0, root->totalCost);
    EXPECT_NE(nullptr, FindSetByName(root, "B1", BlockSet));
    EXPECT_NE(nullptr, FindSetByName(root, "B2", BlockSet));
    EXPECT_NE(0u, s1->currentBucket->base.flags & ObjFlagMarked);
    EXPECT_EQ(nullptr, FindViewByName(root, LastViewName));
    EXPECT_EQ(nullptr, FindSetByName(root, "_markedLast_", AnySetKind));
}

TEST_F(ViewsEngine, RenameAndDeleteChecks) {
    Root* root = Load(Fixture("blocks.sym"));
    View* view = CreateView(root, "Mine");
    EXPECT_FALSE(RenameView(nullptr, "A"));
    EXPECT_FALSE(RenameView(view, ""));
    EXPECT_FALSE(RenameView(view, "Mine"));
    EXPECT_TRUE(RenameView(view, "Yours"));
    // The program's own transient views: a user's view of such a name would not survive a save.
    EXPECT_FALSE(RenameView(view, LastViewName));
    EXPECT_FALSE(RenameView(view, UnblockAllViewName));
    SetViewName(root, view, "  Yours ");
    EXPECT_STREQ("Yours", view->base.name);
    // Without a window nobody answers: nothing is deleted or overwritten.
    EXPECT_FALSE(ConfirmDeleteView(view));
    static int asked = 0;
    asked = 0;
    ViewHooks().askYesNo = [](const char*, const char*) { return ++asked == 1; };
    EXPECT_TRUE(ConfirmDeleteView(view));
    EXPECT_FALSE(ConfirmDeleteView(view));
    // Overwriting asks the standard question, never the delete question's hook: with no window
    // the answer is No whatever that hook says.
    root->scale = 0.5;
    SetDocumentModified(false);
    for (int i = 0; i < 2; ++i) {
        asked = 0;
        SaveCurrentToView(view);
        EXPECT_DOUBLE_EQ(1.0, view->scale);
        EXPECT_FALSE(IsDocumentModified());
    }
    EXPECT_EQ(0, asked);
}

// Nothing comes out of a load selected, though every new arc's buckets are selected while it is
// read: a file without a saved view leaves the clearing of the buckets to the load's end, which
// clears them with everything else; a file with one (blocks closed again) clears them first.
TEST_F(ViewsEngine, ALoadLeavesNoBucketSelected) {
    auto selectedBuckets = [](Root* root) {
        size_t found = 0;
        ForEachBucketWithFlags(root->topGraph, ObjFlagSelected, [](void* count, void*) {
            ++*static_cast<size_t*>(count);
            return 0;
        }, &found);
        return found;
    };
    const std::string plain = (dir / "plain.sym").string();
    std::ofstream(plain) << "addperiod <name> P1\naddperiod <name> P2\naddcommodity <name> Steel\n"
                            "addnode <type> Supply <name> S <max> 10\naddnode <type> Demand <name> D <min> 4\n"
                            "addattach <node> S <commodity> Steel <in> False\n"
                            "addattach <node> D <commodity> Steel <in> True\n"
                            "addarc <commodity> Steel <from> S <to> D <cost> 1\n";
    Root* root = Load(plain);
    ASSERT_NE(nullptr, root->topGraph->firstArc);
    EXPECT_EQ(nullptr, FindViewByName(root, LastViewName));
    EXPECT_EQ(0u, selectedBuckets(root));
    // A model file whose name ends in "imp" skips the cost walk at the load's end: the buckets are
    // cleared without it.
    const std::string imp = (dir / "plain.imp").string();
    fs::copy_file(plain, imp);
    root = Load(imp);
    ASSERT_NE(nullptr, root->topGraph->firstArc);
    EXPECT_EQ(0u, selectedBuckets(root));

    root = Load(Fixture("blocks.sym"));
    EXPECT_EQ(0u, selectedBuckets(root));
    Select(NodeNamed(root, "S2"));
    std::string saved = (dir / "blocks_saved.sym").string();
    char keyword[] = "symsave";
    char* argv[] = {keyword, saved.data()};
    ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
    ASSERT_NE(std::string::npos, Text(saved).find("addview <name> \"_viewLast_\""));
    root = Load(saved);
    EXPECT_NE(nullptr, FindSetByName(root, "B1", BlockSet));
    EXPECT_EQ(0u, selectedBuckets(root));
}

// A closed block refilled out of the opened block around it stands at the top level: opened there,
// the save closes it again and writes it as a block, which the reload makes again.
TEST_F(ViewsEngine, ABlockRefilledOutOfAnOpenedOneIsSavedAsABlock) {
    Root* root = Load(Fixture("blocks.sym"));
    ASSERT_TRUE(UnblockSetByName(root, "B1", nullptr));
    Set* b1 = FindSetByName(root, "B1", StructuralSet);
    ASSERT_NE(nullptr, b1);
    Node* s1 = NodeNamed(root, "S1");
    ASSERT_NE(nullptr, s1);
    s1->currentBucket->base.flags |= ObjFlagWorkingSelection;
    StoreSelectionInSet(root, b1);
    s1->currentBucket->base.flags &= ~ObjFlagWorkingSelection;
    std::string first = (dir / "refilled.sym").string();
    char keyword[] = "symsave";
    char* argv[] = {keyword, first.data()};
    ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
    ASSERT_TRUE(UnblockSetByName(root, "B2", nullptr));
    ASSERT_NE(nullptr, FindSetByName(root, "B2", StructuralSet));
    std::string second = (dir / "refilled_open.sym").string();
    argv[1] = second.data();
    ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
    for (const std::string& saved : {first, second}) {
        const std::string text = Text(saved);
        EXPECT_NE(std::string::npos, text.find("blockset \"B2\"\n")) << saved;
        EXPECT_NE(std::string::npos, text.find("blockset \"B1\"\n")) << saved;
        EXPECT_EQ(std::string::npos, text.find("addnodetoset \"B1\" \"B2\"")) << saved;
        // The reload makes the block again, open as it was saved or closed at the top level.
        Root* back = Load(saved);
        Set* b2 = FindSetByName(back, "B2", AnySetKind);
        ASSERT_NE(nullptr, b2) << saved;
        ASSERT_NE(nullptr, b2->block) << saved;
        if (b2->kind == BlockSet) {
            EXPECT_EQ(nullptr, GetEnclosingBlock(&b2->block->base)) << saved;
        }
    }
    EXPECT_EQ(StructuralSet, FindSetByName(CurrentModelRoot(), "B2", AnySetKind)->kind);
}

// A period added while a view holds a block's buckets: the new buckets are held by no set, so a
// deletion frees them rather than keeping them as tombstones no set drops.
TEST_F(ViewsEngine, APeriodAddedWhileAViewHoldsTheBucketsGivesFreeBuckets) {
    const std::string file = (dir / "held.sym").string();
    std::ofstream(file) << "addnode <type> Supply <name> S3\naddnodetoset East S3\nblockset East\n"
                           "unblocksets\naddperiod <name> P1\naddperiod <name> P2\n";
    Root* root = Load(file);
    Node* block = root->topGraph->firstNode;
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(ClassBlock, reinterpret_cast<LoadSave*>(block)->classId);
    ASSERT_NE(block->firstBucket, block->lastBucket);
    // The load's end dropped the view: no set holds any bucket now.
    for (Bucket* b = block->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        EXPECT_EQ(0, b->base.setCount);
}

// The bucket part of a restore's clear, left to the cost walk: the objects lose their bits at once,
// the buckets keep them until the walk (or the explicit clear) takes them, over every node and arc
// bucket, those inside the closed blocks included, and only for the root they were recorded for.
TEST_F(ViewsEngine, TheCostWalkClearsTheBucketBitsARestoreLeftIt) {
    const uint32_t bits = ObjFlagSelected | ObjFlagMarked;
    auto count = [](Graph* graph, uint32_t mask) {
        size_t found = 0;
        ForEachBucketWithFlags(graph, mask, [](void* n, void*) {
            ++*static_cast<size_t*>(n);
            return 0;
        }, &found);
        return found;
    };
    auto flagAll = [](Graph* graph, uint32_t mask) {
        ForEachBucketWithFlags(graph, 0, [](void* m, void* b) {
            static_cast<Element*>(b)->flags |= *static_cast<uint32_t*>(m);
            return 0;
        }, &mask);
    };
    const uint64_t oneSided = ArcsLinkedOnOneSide();
    Root* root = Load(Fixture("blocks.sym"));
    EXPECT_EQ(oneSided, ArcsLinkedOnOneSide()) << "closing the blocks links every arc on both sides";
    EXPECT_EQ(0u, count(root->topGraph, ObjFlagSelected));
    EXPECT_EQ(0u, count(root->topGraph, ObjFlagMarked));
    Node* b1 = NodeNamed(root, "B1");
    ASSERT_NE(nullptr, b1);
    ASSERT_EQ(ClassBlock, b1->base.base.base.classId);
    Graph* inner = reinterpret_cast<Block*>(b1)->graph;
    ASSERT_NE(nullptr, inner);
    const size_t all = count(root->topGraph, 0);
    const size_t inside = count(inner, 0);
    ASSERT_GT(inside, 0u);
    ASSERT_GT(all, inside);
    Node* s2 = NodeNamed(root, "S2");
    for (int round = 0; round < 2; ++round) {
        flagAll(root->topGraph, bits | ObjFlagVisible);
        s2->base.flags |= bits;
        BeginDeferredBucketFlagClear();
        RestoreViewAndSelection(root);
        EndDeferredBucketFlagClear();
        EXPECT_EQ(0u, s2->base.flags & bits) << "the objects' bits go at once";
        EXPECT_EQ(all, count(root->topGraph, bits)) << "the buckets keep theirs";
        EXPECT_EQ(0u, TakeDeferredBucketFlags(nullptr)) << "recorded for this root only";
        if (round == 0) {
            ASSERT_EQ(bits, TakeDeferredBucketFlags(root));
            EXPECT_EQ(0u, TakeDeferredBucketFlags(root)) << "taken once";
            ClearDeferredBucketFlags();
            EXPECT_EQ(all, count(root->topGraph, bits)) << "taken bits are the walk's to clear";
            UpdateProfitFieldsAndCurrency(0, nullptr, bits);
        } else {
            ClearDeferredBucketFlags();
            EXPECT_EQ(0u, TakeDeferredBucketFlags(root));
        }
        EXPECT_EQ(0u, count(root->topGraph, ObjFlagSelected)) << round;
        EXPECT_EQ(0u, count(root->topGraph, ObjFlagMarked)) << round;
        EXPECT_EQ(0u, count(inner, ObjFlagSelected)) << round;
        EXPECT_EQ(all, count(root->topGraph, ObjFlagVisible)) << "other bits stay, round " << round;
    }
    // Outside the deferral the restore clears every bucket itself.
    flagAll(root->topGraph, bits);
    RestoreViewAndSelection(root);
    EXPECT_EQ(0u, count(root->topGraph, ObjFlagSelected));
    EXPECT_EQ(0u, TakeDeferredBucketFlags(root));
}

// The load's end sums the per-type cost totals in its walk over the objects: the same totals, to the
// bit, as the cost breakdown's own walk gives, with the plain and with the risk adjusted costs.
TEST_F(ViewsEngine, ALoadSumsTheCostTotalsAsTheBreakdownDoes) {
    for (const char* reportBy : {"cost", "riskAdjustedCost"}) {
        const std::string path = (dir / "costs.sym").string();
        std::ofstream(path) << "addroot <reportBy> " << reportBy
                            << "\naddperiod <name> P1\naddperiod <name> P2\naddcommodity <name> Steel\n"
                               "addnode <type> Supply <name> S <max> 10 <cost> 0.7 <amount> 2\n"
                               "addnode <type> Supply <name> S <period> P2 <amount> 3.3\n"
                               "addnode <type> Demand <name> D <min> 4 <amount> 4 <cost> 0.1\n"
                               "addattach <node> S <commodity> Steel <in> False\n"
                               "addattach <node> D <commodity> Steel <in> True\n"
                               "addarc <commodity> Steel <from> S <to> D <cost> 1.1 <flow> 3 <riskCost> 1.9 "
                               "<riskCostChanged> 1\n"
                               "addarc <commodity> Steel <from> S <to> D <period> P2 <flow> 5\n";
        Root* root = Load(path);
        const double arc = root->arcCost, supply = root->supplyCost, demand = root->demandCost;
        const double real = root->realCost, total = root->totalCost;
        const bool risk = std::string(reportBy) == "riskAdjustedCost";
        EXPECT_DOUBLE_EQ(arc, (risk ? 1.9 : 1.1) * 8) << reportBy;
        EXPECT_GT(supply, 0) << reportBy;
        ComputeCostsByNodeType(risk);
        EXPECT_EQ(arc, root->arcCost) << reportBy;
        EXPECT_EQ(supply, root->supplyCost) << reportBy;
        EXPECT_EQ(demand, root->demandCost) << reportBy;
        EXPECT_EQ(real, root->realCost) << reportBy;
        EXPECT_EQ(total, root->totalCost) << reportBy;
    }
}

TEST_F(ViewsEngine, RestoringWithoutASavedSelectionClearsTheFlags) {
    Root* root = Load(Fixture("blocks.sym"));
    Node* s2 = NodeNamed(root, "S2");
    Select(s2);
    s2->base.flags |= ObjFlagMarked;
    RestoreViewAndSelection(root);
    EXPECT_EQ(0u, s2->base.flags & (ObjFlagSelected | ObjFlagMarked));
    EXPECT_EQ(0u, s2->currentBucket->base.flags & ObjFlagSelected);
    // A saved selection comes back after the blocks were opened and closed.
    Select(s2);
    SaveViewAndSelection(root);
    s2->base.flags &= ~ObjFlagSelected;
    s2->currentBucket->base.flags &= ~ObjFlagSelected;
    View* open = CreateView(root, "Open");
    AssignViewToCurrent(root, open);
    RestoreViewAndSelection(root);
    EXPECT_NE(0u, s2->currentBucket->base.flags & ObjFlagSelected);
    EXPECT_NE(nullptr, FindSetByName(root, "B1", BlockSet));
    EXPECT_EQ(nullptr, FindSetByName(root, "_selectedLast_", AnySetKind));
}

// A report's root shares the model's risk strategies and currencies. The strategies rewritten while
// the report's root is current (Tools > Risk Registry's OK) reach the model once it is current
// again: its save writes them, and freeing the report's root frees none of them.
TEST_F(ViewsEngine, SharedListsChangedThroughTheReportRootReachTheModel) {
    const fs::path file = dir / "risk.sym";
    std::ofstream(file) << "addriskstrategy <riskStrategyName> \"Careful\" <riskStrategyMultiple> 2 <riskStrategyAddition> 0\n"
                           "addperiod <name> \"P1\"\n";
    Root* model = Load(file.string());
    ASSERT_NE(nullptr, model);
    Root* report = nullptr;
    CreateModelRoot(report);
    ShareModelLists(report, model);
    SetCurrentModelRoot(report);
    RiskListData* list = RiskListData::instance();
    list->reset();
    RiskRow bold;
    bold.name = bold.previousName = "Bold";
    bold.riskMultiple = 3.0;
    ASSERT_GE(list->addRow(bold), 0);
    list->apply();
    SetCurrentModelRoot(model);
    EXPECT_EQ(model->riskFirst, report->riskFirst);
    EXPECT_EQ(model->riskLast, report->riskLast);
    DestroyModelRoot(report);
    EXPECT_EQ(model, CurrentModelRoot());
    const std::string saved = (dir / "risk_saved.sym").string();
    std::string name = saved;
    char keyword[] = "symsave";
    char* argv[] = {keyword, name.data()};
    ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
    const std::string text = Text(saved);
    EXPECT_NE(std::string::npos, text.find("<riskStrategyName> \"Bold\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<riskStrategyName> \"Careful\"")) << text;
}

}  // namespace

// The settings file read back after the model changed: a node that is gone is skipped with a
// warning, neither stopping the file nor coming back to life from its risk-strategy line.
TEST_F(ViewsEngine, UserSettingsReadBackIntoAChangedModel) {
    const fs::path home = dir / "home";
    fs::create_directories(home / "plan1");
    setenv("SETTINGSHOME", home.c_str(), 1);
    const std::string model = "addroot <planId> plan1\n" + Text(Fixture("records.sym")) +
                              "addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5\n"
                              "addnode <type> Supply <name> S2 <riskStrategy> Careful\n";
    std::ofstream(dir / "m.sym") << model;
    Root* root = Load((dir / "m.sym").string());
    ASSERT_NE(nullptr, root);
    NodeNamed(root, "S2")->x = 777;
    NodeNamed(root, "N1")->x = 555;
    ASSERT_NE(nullptr, CreateView(root, "V3"));
    ASSERT_TRUE(SymSaveUserSettings((home / "plan1" / "settings.imp").c_str(), false));

    const struct {
        const char* change;
        const char* gone;
    } cases[] = {
        {"", nullptr},
        {"deletenode S2\n", "S2"},
        {"renamenode S2 S9\n", "S2"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "changed.sym") << model << c.change;
        root = Load((dir / "changed.sym").string());
        ASSERT_NE(nullptr, root) << c.change;
        const std::string summary = SymLastLoadSummary();
        // The settings after the missing node still apply.
        EXPECT_EQ(555, NodeNamed(root, "N1")->x) << c.change << summary;
        EXPECT_NE(nullptr, FindViewByName(root, "V3")) << c.change << summary;
        if (c.gone == nullptr) {
            EXPECT_EQ(777, NodeNamed(root, "S2")->x);
            continue;
        }
        EXPECT_EQ(nullptr, NodeNamed(root, c.gone)) << c.change;
        EXPECT_NE(std::string::npos, summary.find("Cannot update node S2 - node does not exist.")) << summary;
        EXPECT_EQ(std::string::npos, summary.find("Reading stopped")) << summary;
    }
    // The import leaves the reader out of update-only mode.
    EXPECT_FALSE(UpdateOnlyMode());
    unsetenv("SETTINGSHOME");
}

// The tree's commodity filter sets two display flags of its own: "symsave" while it is on writes the
// model's flags (the root's line and the block-context view, which a load makes the root's) without
// them, and the running display keeps them; the user's own flags are written as they are.
TEST_F(ViewsEngine, ASaveUnderTheCommodityFilterWritesTheModelsOwnDisplayFlags) {
    struct FilterOn {
        FilterOn() { TreeHooks().commodityFilterApplied = [] { return true; }; }
        ~FilterOn() { TreeHooks().commodityFilterApplied = nullptr; }
    };
    constexpr uint32_t kLonely = 0x2, kUnselected = 0x80, kFatArcs = 0x100;
    const struct {
        bool filter;
        uint32_t flags;
        uint32_t reloaded;
    } cases[] = {
        {true, kLonely | kUnselected, 0},
        {true, kLonely | kUnselected | kFatArcs, kFatArcs},
        {false, kLonely | kUnselected | kFatArcs, kLonely | kUnselected | kFatArcs},
    };
    for (const auto& c : cases) {
        Root* root = Load(Fixture("records.sym"));
        ASSERT_NE(nullptr, root);
        root->displayOptions = (root->displayOptions & ~(kLonely | kUnselected | kFatArcs)) | c.flags;
        const fs::path file = dir / "filtered.sym";
        {
            std::optional<FilterOn> filter;
            if (c.filter) filter.emplace();
            std::string name = file.string();
            char keyword[] = "symsave";
            char* argv[] = {keyword, name.data()};
            ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
            // The session goes on filtered.
            EXPECT_EQ(c.flags, root->displayOptions & (kLonely | kUnselected | kFatArcs)) << c.flags;
        }
        const std::string text = Text(file);
        const char* lonely = (c.reloaded & kLonely) != 0 ? "<HideLonelyNodes> True" : "<HideLonelyNodes> False";
        for (const char* head : {"addroot <HideUnusedNodes>", "addview <name> \"_viewLast_\""}) {
            const size_t at = At(text, head);
            const std::string line = text.substr(at, text.find('\n', at) - at);
            EXPECT_NE(std::string::npos, line.find(lonely)) << c.flags << ": " << line;
        }
        root = Load(file.string());
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(c.reloaded, root->displayOptions & (kLonely | kUnselected | kFatArcs)) << c.flags;
    }
}

// The user-settings file holds every map legend key, and the settings import follows every load:
// the keys the model has already are not added again, so load after load keeps the legend as it is;
// a key that differs in one field is a key of its own.
TEST_F(ViewsEngine, TheSettingsImportAddsNoSecondCopyOfALegendKey) {
    const fs::path home = dir / "home";
    fs::create_directories(home / "plan1");
    setenv("SETTINGSHOME", home.c_str(), 1);
    const std::string model = "addroot <planId> plan1\n" + Text(Fixture("records.sym")) +
                              "addmaplegendkey <symbol> 3 <description> 'the \"north\"' <mapnodecolor> \"RED\"\n";
    std::ofstream(dir / "m.sym") << model;
    const auto keys = [](Root* root) {
        std::vector<std::string> list;
        for (MapLegendKey* k = root->legendFirst; k != nullptr; k = reinterpret_cast<MapLegendKey*>(k->base.next))
            list.push_back(std::to_string(k->mapSymbol) + "|" + (k->description ? k->description : "") + "|" +
                           (k->mapNodeColor ? k->mapNodeColor : ""));
        return list;
    };
    Root* root = Load((dir / "m.sym").string());
    ASSERT_NE(nullptr, root);
    const std::vector<std::string> before = keys(root);
    ASSERT_EQ(3u, before.size());
    EXPECT_EQ("3|the \"north\"|RED", before[2]);
    ASSERT_TRUE(SymSaveUserSettings((home / "plan1" / "settings.imp").c_str(), false));
    for (int load = 0; load < 2; ++load) {
        root = Load((dir / "m.sym").string());
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(before, keys(root)) << load;
    }
    std::ofstream(dir / "m.sym", std::ios::app) << "addmaplegendkey <symbol> 3 <description> 'the \"north\"'\n";
    root = Load((dir / "m.sym").string());
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(4u, keys(root).size());
    unsetenv("SETTINGSHOME");
}

// The settings file is a part of the model's load: it starts with the integration fields hidden, as
// the load does, whatever a view record of the model showed; an import into the loaded model keeps
// the fields as they are shown, but for its own view records.
TEST_F(ViewsEngine, TheSettingsImportHidesTheIntegrationFieldsAnImportKeepsThem) {
    const fs::path home = dir / "home";
    fs::create_directories(home / "plan1");
    setenv("SETTINGSHOME", home.c_str(), 1);
    const auto idHidden = [] {
        const FieldTable* table = StandardFieldTables()[ClassSupply].table;
        for (uint32_t i = 0; i < table->count; ++i)
            if (table->rows[i].label != nullptr && std::strcmp(table->rows[i].label, "Integration ID") == 0)
                return table->rows[i].hidden != 0;
        ADD_FAILURE() << "no Integration ID row";
        return false;
    };
    // No saved display: the view record's showing of the fields is what the model's reading leaves.
    std::ofstream(dir / "m.sym") << "addroot <planId> plan1\naddperiod <name> P1\n"
                                    "addnode <type> Supply <name> S1 <x> 1 <y> 2\n"
                                    "addview <name> V\naddhideshownodetoview <viewName> V <type> Supply <max> True\n";
    const struct {
        const char* settings;
        bool hidden;
    } cases[] = {{nullptr, false}, {"nodePosition <name> S1 <x> 5 <y> 6\n", true}};
    for (const auto& c : cases) {
        fs::remove(home / "plan1" / "settings.imp");
        if (c.settings != nullptr) std::ofstream(home / "plan1" / "settings.imp") << c.settings;
        Root* root = Load((dir / "m.sym").string());
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(c.hidden, idHidden()) << (c.settings ? c.settings : "no settings");
        if (c.settings != nullptr) {
            EXPECT_EQ(5, NodeNamed(root, "S1")->x);
        }
    }
    unsetenv("SETTINGSHOME");
    // The fields shown stay shown through an import of a node line.
    ASSERT_NE(nullptr, Load((dir / "m.sym").string()));
    ASSERT_FALSE(idHidden());
    std::ofstream(dir / "n.imp") << "addnode <type> Supply <name> S1 <max> 4\n";
    std::string name = (dir / "n.imp").string();
    char keyword[] = "import";
    char* argv[] = {keyword, name.data()};
    EXPECT_EQ(1, FExecute(script::kImport, 2, argv));
    EXPECT_FALSE(idHidden());
}
