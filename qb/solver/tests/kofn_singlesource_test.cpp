// Single sourcing and K-of-N on the command files of testdata/singlesource and testdata/kofn, loaded
// as the console loads them: the "Use Old" pass of recorded sources, the phases leaving the blocks
// and the marks as they were, the K-of-N corrections of k and frozen facilities, the shut-down of a
// facility fixed closed and the assignment of a given MIP solution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/modelprofile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/arcs.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "engine/startup.h"
#include "kernel/walkers.h"
#include "solver/corrections.h"
#include "solver/heuristics_int.h"
#include "solver/kofn.h"
#include "solver/kofn_int.h"
#include "solver/lpmatrix.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/singlesource.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"
#include "solver_test_util.h"

namespace {

std::string ReadFixture(const char* relative) {
    std::ifstream in(std::string(TAV_TESTDATA_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class LoadedModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool started = [] {
            const auto home = std::filesystem::temp_directory_path() / "tav_kofn_home";
            std::filesystem::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("TAV_NO_PANIC_SAVE", "1", 1);
            InitModelEngine();
            return true;
        }();
        (void)started;
    }
    void SetUp() override {
        log = std::make_unique<LogCapture>();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        file = (std::filesystem::temp_directory_path() /
                ("tav_kofn_" + std::to_string(::getpid()) + "_" + name + ".sym")).string();
    }
    void TearDown() override {
        FreeKofNData();
        FreeLPBuildRecords();
        ResetLPSolver(GetLPSolver(), 16, 16, 16);
        if (Root* r = CurrentModelRoot()) {
            SetCurrentModelRoot(nullptr);
            ModelProfileManager::instance()->removeProfile(r);
            DropSetIndex(r);
            DropRootIndexes(r);
            LSDeleteObjAll(LSTable(), r);
        }
        ResetCorrectionsLog();
        std::filesystem::remove(file);
        log.reset();
    }

    // The generated model solved as the LP phase of the solve driver runs it.
    SolveState& SolveLpPhase() {
        SolveState& st = GetSolveState();
        SolvePhase phase{SolveKindLP, 1e20, -1e20, nullptr, nullptr};
        st.currentPhase = &phase;
        st.failureStatus = SolveFailNone;
        SolveLP(root);
        st.currentPhase = nullptr;
        return st;
    }

    Root* Load(const std::string& text) {
        std::ofstream(file) << text;
        std::string command = "symloadfile";
        std::vector<char*> argv{command.data(), file.data()};
        EXPECT_EQ(FExecute(script::kSymLoadFile, 2, argv.data()), 1);
        root = CurrentModelRoot();
        return root;
    }

    Node* NodeNamed(const char* name) {
        struct Find {
            const char* name;
            Node* found;
        } f{name, nullptr};
        ForEachNode(
            root->topGraph,
            [](void* c, void* o) {
                auto* f = static_cast<Find*>(c);
                auto* n = static_cast<Node*>(o);
                if (n->name && std::string(n->name) == f->name) f->found = n;
                return 0;
            },
            &f);
        return f.found;
    }
    template <typename B>
    B* Bucket(const char* node, int p) {
        return reinterpret_cast<B*>(GetBucketByIndex(NodeNamed(node), p));
    }
    // The arc from the named node into the demand D, and its flow column's bounds in a period.
    ArcBkt* ArcFrom(const char* from, int p) {
        for (Arc* a : ArcsInto("D"))
            if (std::string(GetArcFromNode(a)->name) == from) return reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, p));
        return nullptr;
    }
    std::vector<Arc*> ArcsInto(const char* name) {
        std::vector<Arc*> arcs;
        ForEachInArcThroughBlocks(
            NodeNamed(name), [](void* c, Arc* a) { static_cast<std::vector<Arc*>*>(c)->push_back(a); }, &arcs);
        return arcs;
    }
    static double Lower(int32_t column) {
        double v = 0;
        LPGetLowerBounds(&v, column, column);
        return v;
    }
    static double Upper(int32_t column) {
        double v = 0;
        LPGetUpperBounds(&v, column, column);
        return v;
    }

    // The flag words of every node, arc and bucket, in walk order.
    std::vector<uint32_t> Flags() {
        std::vector<uint32_t> v;
        ForEachNodeAndArc(
            root->topGraph,
            [](void* c, void* o) {
                auto* v = static_cast<std::vector<uint32_t>*>(c);
                v->push_back(static_cast<Element*>(o)->flags);
                ForEachBucketOf(static_cast<LoadSave*>(o), [&](::Bucket* b) { v->push_back(b->base.flags); });
                return 0;
            },
            &v);
        return v;
    }

    std::unique_ptr<LogCapture> log;
    std::string file;
    Root* root = nullptr;
};

// ---- Single sourcing -------------------------------------------------------------------------------

// Two periods of the single-source model, K single-sourced in both, recorded sources given per case.
std::string TwoPeriodModel() {
    std::string text = ReadFixture("singlesource/single.sym");
    text = Replace(text, "addperiod <name> \"P1\"\n", "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\n");
    text = Replace(text, "<singleSourceMode> 1 <singleSourcePeriods> 1", "<singleSourceMode> 2 <singleSourcePeriods> 2");
    return text;
}

struct OldSourceCase {
    const char* name;
    const char* p1Source;
    const char* p2Source;
    bool p2CanChange;
    int32_t periods;            // "SingleSourcePeriods"
    const char* p1After;        // P1's "Last Source" after the pass
    const char* p2After;
    bool s2HeldInP1;            // S2's arc held at 0 in P1
    bool s1HeldInP2;
    bool p2Single = true;       // P2's "Single Src"
};

void PrintTo(const OldSourceCase& c, std::ostream* os) { *os << c.name; }

class OldSources : public LoadedModel, public ::testing::WithParamInterface<OldSourceCase> {};

TEST_P(OldSources, FixTheOtherSourcesOrResetTheRecord) {
    const OldSourceCase& c = GetParam();
    Load(TwoPeriodModel());
    root->solve.singleSourcePeriods = c.periods;
    auto* k1 = Bucket<BlockBkt>("K", 0);
    auto* k2 = Bucket<BlockBkt>("K", 1);
    LSSetString(&k1->lastSource, c.p1Source);
    LSSetString(&k2->lastSource, c.p2Source);
    k2->srcCanChange = c.p2CanChange;
    k2->singleSrc = c.p2Single;
    GenerateMatrix(root);
    ApplyOldSingleSources(root);
    EXPECT_STREQ(k1->lastSource, c.p1After);
    EXPECT_STREQ(k2->lastSource, c.p2After);
    EXPECT_EQ(Upper(ArcFrom("S2", 0)->iFlowV) == 0.0, c.s2HeldInP1);
    EXPECT_EQ(Upper(ArcFrom("S1", 1)->iFlowV) == 0.0, c.s1HeldInP2);
    // The recorded source itself is never held.
    EXPECT_GT(Upper(ArcFrom("S1", 0)->iFlowV), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldSources,
    ::testing::Values(
        // The source may change in P2: P1 keeps S1 and only P1's S2 arc is held.
        OldSourceCase{"MayChange", "S1", "None", true, 2, "S1", "None", true, false},
        // P2 must keep P1's source but recorded S2: P1 is reset and left free; P2 holds S1 at 0.
        OldSourceCase{"Disagrees", "S1", "S2", false, 2, "None", "S2", false, true},
        // A source that no longer feeds K: reset, nothing held.
        OldSourceCase{"Gone", "Ghost", "None", true, 2, "None", "None", false, false},
        // Beyond "SingleSourcePeriods" nothing is touched.
        OldSourceCase{"BeyondPeriods", "S1", "Ghost", true, 1, "S1", "Ghost", true, false},
        // A next period that asks for no single source, or lies beyond "SingleSourcePeriods", shares
        // no source with P1 (it never records one): P1 keeps S1 although P2 may not change.
        OldSourceCase{"NextNotSingle", "S1", "None", false, 2, "S1", "None", true, false, false},
        OldSourceCase{"NextBeyondPeriods", "S1", "None", false, 1, "S1", "None", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

using PhaseFn = void (*)(SolvePhase*, Root*);
class SingleSourcePhase : public LoadedModel, public ::testing::WithParamInterface<PhaseFn> {};

// A phase changes only the loaded problem and the records: every block stays closed with its contents,
// and no flag of a node, an arc or a bucket changes.
TEST_P(SingleSourcePhase, LeavesBlocksAndMarksAlone) {
    Load(ReadFixture("singlesource/single.sym"));
    Node* k = NodeNamed("K");
    Node* d = NodeNamed("D");
    GenerateMatrix(root);
    const std::vector<uint32_t> before = Flags();
    SolveState& st = GetSolveState();
    st.failureStatus = SolveFailNone;
    SetActiveAlgorithm(AlgDual);
    SolveLP(root);
    ASSERT_EQ(st.solveStatus, SolveOptimal);
    SolvePhase phase{SolveKindSingleBAndB, 1e20, -1e20, nullptr, nullptr};
    GetParam()(&phase, root);
    EXPECT_EQ(st.failureStatus, SolveFailNone);
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(k->base.base.base.classId, ClassBlock);
    EXPECT_EQ(d->containingBlock, reinterpret_cast<Block*>(k));
    // One source carries the flow and was recorded.
    const double s1 = heur::ValueOf(ArcFrom("S1", 0)->iFlowV), s2 = heur::ValueOf(ArcFrom("S2", 0)->iFlowV);
    EXPECT_TRUE(s1 == 0.0 || s2 == 0.0) << s1 << " " << s2;
    EXPECT_STRNE(Bucket<BlockBkt>("K", 0)->lastSource, "None");
}

INSTANTIATE_TEST_SUITE_P(Methods, SingleSourcePhase, ::testing::Values(SingleBAndB, qbSingleVolume, SingleSCost));

// The user ends the branch and bound: before any single-sourced plan the solve is cancelled; after the
// first one (460, S1 alone) that plan is solved once more, recorded and stored.
TEST_F(LoadedModel, UserEndsTheBranchAndBound) {
    struct Case {
        bool afterIncumbent;
        bool stored;
        const char* source;
    } cases[] = {{false, false, "None"}, {true, true, "S1"}};
    for (const Case& c : cases) {
        Load(ReadFixture("singlesource/single.sym"));
        SetResetSolverAfterSolve(true);
        InstallLPProgressCallback();
        SetEndSolvePhaseEnabled(true);
        if (c.afterIncumbent)
            SolveHooks().buttonText = [](const char* text) {
                if (std::string(text) == "End Solve Phase") RequestEndSolvePhase();
            };
        else
            SolveHooks().phaseText = [](const char* text) {
                if (std::string(text) == "Single Sourcing, Branch and Bound") RequestEndSolvePhase();
            };
        PerformAppropriateSolve();
        SolveHooks().buttonText = nullptr;
        SolveHooks().phaseText = nullptr;
        SetEndSolvePhaseEnabled(false);
        ClearEndSolvePhaseRequest();
        EXPECT_EQ(GetSolveState().solveSucceeded, c.stored) << c.afterIncumbent;
        EXPECT_STREQ(Bucket<BlockBkt>("K", 0)->lastSource, c.source);
        if (c.stored) {
            EXPECT_NEAR(root->totalCost, 460.0, 1e-6);
            EXPECT_TRUE(log->contains("The user skipped part(s) of the solve."));
        } else {
            EXPECT_TRUE(log->contains("The Solve was Canceled by the user in Single Sourcing, Branch and Bound."));
        }
    }
}

// ---- K-of-N --------------------------------------------------------------------------------------------

TEST_F(LoadedModel, NegativeKBecomesZeroAsACorrection) {
    Load(ReadFixture("kofn/kofn.sym"));
    Set* cam = FindSetByName(root, "CAM1", AnySetKind);
    ASSERT_NE(cam, nullptr);
    cam->target = -2;
    EXPECT_TRUE(GenerateMatrix(root));
    EXPECT_TRUE(log->contains("Value of k in changed from -2 to 0."));
    EXPECT_EQ(cam->target, 0);
    bool recorded = false;
    for (const ObjectCorrection& c : ObjectCorrections())
        recorded = recorded || (c.field == "Target" && c.oldValue == -2 && c.newValue == 0);
    EXPECT_TRUE(recorded);
}

TEST_F(LoadedModel, FrozenFacilities) {
    Load(ReadFixture("kofn/kofn.sym"));
    // A frozen at Ignore in P1 cannot be held: it is unfrozen and free; frozen closed in P2 it is fixed
    // closed there.
    auto* a1 = Bucket<BlockBkt>("A", 0);
    a1->openStatusFrozen = 1;
    a1->open = 2;
    auto* a2 = Bucket<BlockBkt>("A", 1);
    a2->openStatusFrozen = 1;
    a2->open = 0;
    GenerateMatrix(root);
    kofn::KofNSetData& sd = kofn::Data().sets.at(0);
    ASSERT_EQ(sd.members, 2);
    EXPECT_EQ(a1->openStatusFrozen, 0);
    EXPECT_EQ(a1->open, 2);
    EXPECT_EQ(Lower(sd.at(0, 0).y), 0.0);
    EXPECT_EQ(Upper(sd.at(0, 0).y), 1.0);
    EXPECT_EQ(Upper(sd.at(0, 1).y), 0.0);
    EXPECT_EQ(sd.at(0, 1).status, kofn::KofNClosed);
    bool corrected = false;
    for (const ObjectCorrection& c : ObjectCorrections()) corrected = corrected || c.field == "Open Status Frozen";
    EXPECT_TRUE(corrected);
    // Before the MIP the facility closed in P2 gives up its supply in P2 only.
    auto* sa1 = Bucket<SupplyBkt>("SA", 0);
    auto* sa2 = Bucket<SupplyBkt>("SA", 1);
    PrepareKofNMip(root);
    EXPECT_EQ(Upper(sa2->iAmountV), 0.0);
    EXPECT_EQ(Upper(sa1->iAmountV), 100.0);
    char sense = 0;
    LPGetSenses(&sense, sa2->iFlowC, sa2->iFlowC);
    EXPECT_EQ(sense, 'E');
}

// A closer closed in P1 stays closed; with "Use Old" the recorded "Open:" fixes every facility.
TEST_F(LoadedModel, UseOldFixesTheRecordedDecisions) {
    Load(ReadFixture("kofn/kofn.sym"));
    root->solve.kOfNMode = 2;
    Bucket<BlockBkt>("A", 0)->open = 0;
    Bucket<BlockBkt>("A", 1)->open = 1;   // a closer cannot reopen
    Bucket<BlockBkt>("B", 0)->open = 1;
    Bucket<BlockBkt>("B", 1)->open = 2;
    GenerateMatrix(root);
    kofn::KofNSetData& sd = kofn::Data().sets.at(0);
    EXPECT_EQ(Upper(sd.at(0, 0).y), 0.0);
    EXPECT_EQ(Upper(sd.at(0, 1).y), 0.0);
    EXPECT_EQ(Bucket<BlockBkt>("A", 1)->open, 0);
    EXPECT_EQ(Lower(sd.at(1, 0).y), 1.0);
    EXPECT_EQ(Lower(sd.at(1, 1).y), 1.0);
    EXPECT_EQ(Bucket<BlockBkt>("B", 1)->open, 1);
}

// A mode other than Off, On and Use Old counts as On: an unfrozen recorded decision is dropped.
TEST_F(LoadedModel, OtherModeValuesCountAsOn) {
    Load(ReadFixture("kofn/kofn.sym"));
    root->solve.kOfNMode = 7;
    Bucket<BlockBkt>("A", 0)->open = 0;
    GenerateMatrix(root);
    EXPECT_EQ(Bucket<BlockBkt>("A", 0)->open, 2);
    EXPECT_EQ(Upper(kofn::Data().sets.at(0).at(0, 0).y), 1.0);
}

// The MIP of the LP phase with its preparation, assignment and resolve: the facilities are decided,
// every block stays closed with its contents and no flag changes.
TEST_F(LoadedModel, KofNPhaseLeavesBlocksAndMarksAlone) {
    Load(ReadFixture("kofn/kofn.sym"));
    Node* a = NodeNamed("A");
    Node* sa = NodeNamed("SA");
    GenerateMatrix(root);
    const std::vector<uint32_t> before = Flags();
    const SolveState& st = SolveLpPhase();
    EXPECT_EQ(st.solveStatus, SolveOptimal);
    EXPECT_NEAR(st.lastObjective, 165.0, 1e-6);
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(sa->containingBlock, reinterpret_cast<Block*>(a));
    EXPECT_EQ(a->base.base.base.classId, ClassBlock);
    EXPECT_EQ(Bucket<BlockBkt>("A", 0)->open, 0);
    EXPECT_EQ(Bucket<BlockBkt>("B", 1)->open, 1);
    EXPECT_FALSE(kofn::Data().allocated);
}

// Unlimited supplies inside the facilities (the default "mip_infinity" is infinite): the plan is the
// one of the limited fixture, whose limits never bind (165, A closed, B open in both periods), not
// every facility closed and the demand unmet; a finite "mip_infinity" is used as it stands.
TEST_F(LoadedModel, UnlimitedAmountsDecideAsLimitedOnes) {
    for (const double mipInfinity : {1e20, 1e5}) {
        SCOPED_TRACE(mipInfinity);
        std::string text = ReadFixture("kofn/kofn.sym");
        text = Replace(text, "<name> \"SA\" <max> 100", "<name> \"SA\" <max> +infinity");
        text = Replace(text, "<name> \"SB\" <max> 100", "<name> \"SB\" <max> +infinity");
        Load(text);
        root->mipInfinity = mipInfinity;
        GenerateMatrix(root);
        const SolveState& st = SolveLpPhase();
        EXPECT_EQ(st.solveStatus, SolveOptimal);
        EXPECT_NEAR(st.lastObjective, 165.0, 1e-6);
        EXPECT_EQ(Bucket<BlockBkt>("A", 0)->open, 0);
        EXPECT_EQ(Bucket<BlockBkt>("B", 0)->open, 1);
        EXPECT_EQ(Bucket<BlockBkt>("B", 1)->open, 1);
        EXPECT_FALSE(kofn::Data().allocated);
    }
}

struct AssignCase {
    const char* name;
    double amount;   // value of A's unlimited amount in P1
    int open;        // A's "Open:" in P1 afterwards
};
void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class Assignment : public LoadedModel, public ::testing::WithParamInterface<AssignCase> {};

// A fractional open variable is decided by its unlimited amount: any flow keeps the facility open;
// none closes it, bounds its amounts to 0 and asks for the one resolve.
TEST_P(Assignment, FractionalOpenVariable) {
    const AssignCase& c = GetParam();
    Load(Replace(ReadFixture("kofn/kofn.sym"), "<name> \"SA\" <max> 100", "<name> \"SA\" <max> +infinity"));
    GenerateMatrix(root);
    ASSERT_EQ(GetActiveAlgorithm(), AlgMip);
    kofn::KofNSetData& sd = kofn::Data().sets.at(0);
    const int32_t y = sd.at(0, 0).y;
    ASSERT_EQ(kofn::Data().amountMap.count(y), 1u);
    const int32_t amount = kofn::Data().amountMap.at(y);
    EXPECT_EQ(amount, Bucket<SupplyBkt>("SA", 0)->iAmountV);
    PrepareKofNMip(root);
    SolveState& st = GetSolveState();
    st.solutionValues.assign(static_cast<size_t>(LPGetColumnCount()), 0.0);
    st.solutionValues[static_cast<size_t>(y)] = 0.4;
    st.solutionValues[static_cast<size_t>(amount)] = c.amount;
    for (int p = 0; p < 2; ++p) st.solutionValues[static_cast<size_t>(sd.at(1, p).y)] = 1.0;
    st.solutionValues[static_cast<size_t>(sd.at(0, 1).y)] = 1.0;
    AssignSolverSolutionToBlocks(root);
    EXPECT_EQ(Bucket<BlockBkt>("A", 0)->open, c.open);
    EXPECT_EQ(Bucket<BlockBkt>("B", 0)->open, 1);
    const std::string set = "AssignSolverSolutionToBlocks: x" + std::to_string(y + 1) + " set to " +
                            std::to_string(c.open) + "!!!";
    EXPECT_TRUE(log->contains(set)) << set;
    EXPECT_EQ(Upper(amount) == 0.0, c.open == 0);
    st.failureStatus = SolveFailNone;
    st.solveStatus = SolveOptimal;
    st.lastObjective = 0.0;
    ResolveLPKofNByMIPAfterBound(root);
    EXPECT_EQ(log->contains("ResolveLPKofNByMIPAfterBound: resolving model after bounding Over/Under to zero"),
              c.open == 0);
    EXPECT_FALSE(kofn::Data().allocated);
}

INSTANTIATE_TEST_SUITE_P(Cases, Assignment,
                         ::testing::Values(AssignCase{"Flow", 12.5, 1}, AssignCase{"NoFlow", 0.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first assignment with the given open values (A in P1, A in P2, B in P1, B in P2) on the model
// whose A holds a storage and whose B holds only a process.
class ClosedFacility : public LoadedModel {
protected:
    void Assign(std::vector<double> open) {
        Load(ReadFixture("kofn/storage_process.sym"));
        GenerateMatrix(root);
        kofn::KofNSetData& sd = kofn::Data().sets.at(0);
        PrepareKofNMip(root);
        SolveState& st = GetSolveState();
        st.solutionValues.assign(static_cast<size_t>(LPGetColumnCount()), 0.0);
        for (int b = 0; b < 2; ++b)
            for (int p = 0; p < 2; ++p) st.solutionValues[static_cast<size_t>(sd.at(b, p).y)] = open[b * 2 + p];
        AssignSolverSolutionToBlocks(root);
        st.failureStatus = SolveFailNone;
        st.solveStatus = SolveOptimal;
        st.lastObjective = 0.0;
    }
    double ArcUpper(const char* from, const char* to, int p) {
        for (Arc* a : ArcsInto(to))
            if (std::string(GetArcFromNode(a)->name) == from)
                return Upper(reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, p))->iFlowV);
        ADD_FAILURE() << from << " -> " << to;
        return -1;
    }
};

TEST_F(ClosedFacility, StorageArcsAreHeldInTheClosedPeriod) {
    Assign({0, 1, 1, 1});
    EXPECT_EQ(ArcUpper("SA", "ST", 0), 0.0);
    EXPECT_EQ(ArcUpper("ST", "D", 0), 0.0);
    EXPECT_GT(ArcUpper("SA", "ST", 1), 0.0);
    EXPECT_GT(ArcUpper("ST", "D", 1), 0.0);
    EXPECT_EQ(Bucket<BlockBkt>("A", 0)->open, 0);
    EXPECT_EQ(Bucket<BlockBkt>("A", 1)->open, 1);
    ResolveLPKofNByMIPAfterBound(root);
    EXPECT_TRUE(log->contains("ResolveLPKofNByMIPAfterBound: resolving"));
}

TEST_F(ClosedFacility, ProcessOnlyFacilityNeedsNoResolve) {
    Assign({1, 1, 0, 0});
    EXPECT_EQ(Bucket<BlockBkt>("B", 0)->open, 0);
    EXPECT_EQ(Bucket<BlockBkt>("B", 1)->open, 0);
    EXPECT_GT(ArcUpper("SB", "PB", 0), 0.0);
    ResolveLPKofNByMIPAfterBound(root);
    EXPECT_FALSE(log->contains("ResolveLPKofNByMIPAfterBound: resolving"));
}

TEST_F(LoadedModel, DefaultCamSetLeavesAnotherKindAlone) {
    std::string text = ReadFixture("kofn/kofn.sym");
    text = Replace(text, "<SSCAMset> \"CAM1\" ", "");
    text = Replace(text, "<SSCAMset> \"CAM1\" ", "");
    std::string plain;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("CAM1") == std::string::npos) plain += line + "\n";
    Load(plain + "addnodetouserset \"Default\" \"D\" \"P1\" \"undefined\"\n");
    Set* set = FindSetByName(root, "Default", AnySetKind);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->kind, StructuralSet);
    EXPECT_EQ(set->camFirst, nullptr);
    EXPECT_STREQ(reinterpret_cast<Block*>(NodeNamed("A"))->camSet, NotInASetText());
    CreateDefaultCamSet(root);
    EXPECT_EQ(FindSetByName(root, "Default", AnySetKind), set);
    EXPECT_EQ(set->camFirst, nullptr);
}

}  // namespace
