// Engine start-up: the HOME fallback, the state InitModelEngine leaves, and the crash handlers
// (each crash runs in a death-test child: the save report, the abort, the re-entry guard).
#include "engine/startup.h"

#include "console/expr.h"
#include "console/general_commands.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "kernel/create.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/nodeclasses.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/slotbodies_int.h"
#include "solver/solve.h"
#include "kernel/validate.h"
#include "solver/lpsolver.h"
#include "symfile/filemanager.h"
#include "symfile/panicsave.h"
#include "symfile/symcommands.h"
#include "symfile/symkeywords.h"
#include "symfile/symimport.h"
#include "symfile/symprolog.h"
#include "symfile/symroot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct HomeCase {
    const char* home;     // null: unset
    const char* qorbHome; // null: unset
    const char* expected;
};

class HomeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeTest, HomeIsAlwaysSetAfterStartUp)
{
    const HomeCase& c = GetParam();
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.qorbHome ? setenv("QORBHOME", c.qorbHome, 1) : unsetenv("QORBHOME");
    EnsureHomeIsSet();
    EXPECT_STREQ(std::getenv("HOME"), c.expected);
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("QORBHOME");
}

INSTANTIATE_TEST_SUITE_P(Start, HomeTest,
                         ::testing::Values(HomeCase{"", nullptr, "."}, HomeCase{nullptr, nullptr, "."},
                                           HomeCase{"", "/opt/tav", "/opt/tav"}, HomeCase{"", "", "."},
                                           HomeCase{"/home/u", "/opt/tav", "/home/u"}));

// Runs InitModelEngine in a working folder of its own; TAV_NO_PANIC_SAVE is set so the test process
// keeps the default crash behaviour, except in the death tests that install the handlers.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("startup_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        cwd_ = fs::current_path();
        fs::current_path(dir_);
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        ResetPanicSaveForTests();
    }
    void TearDown() override
    {
        fs::current_path(cwd_);
        fs::remove_all(dir_);
        unsetenv("TAV_NO_PANIC_SAVE");
    }
    fs::path dir_;
    fs::path cwd_;
};

TEST_F(StartupTest, EngineStateAfterStartUp)
{
    SetPanicSaveOn(false);
    SetDocumentModified(true);
    EXPECT_EQ(InitModelEngine(), 1);
    EXPECT_TRUE(IsPanicSaveOn());
    EXPECT_FALSE(AreCrashHandlersInstalled()); // TAV_NO_PANIC_SAVE
    EXPECT_EQ(GetPanicSaveHandler(), nullptr);
    EXPECT_NE(LSTable(), nullptr);
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeFlow);
    EXPECT_FALSE(IsDocumentModified());
    EXPECT_NE(ExprFindFunc("ABS"), nullptr);
    // The tokenizer option is on: the current-value token compiles.
    const char* error = nullptr;
    CompiledExpr* expr = ExprCompile("x+1", &error);
    ASSERT_NE(expr, nullptr);
    double value = 0;
    EXPECT_NE(ExprEvaluate(&value, expr, 2.0, nullptr, nullptr), 0);
    EXPECT_EQ(value, 3.0);
    ExprFree(expr);
    // A directory without a file name gets an untitled name of the current kind.
    EXPECT_EQ(ChangeFileExtension("/tmp/", "sym").rfind("/tmp/untitled", 0), 0u);
}

// The solver's side of the command files, wired by the start-up: every "addroot" line hands its
// (repaired) MIP gap to the solver environment, and a load epilogue leaves no generated problem.
TEST_F(StartupTest, RootLinesAndLoadsReachTheSolver)
{
    ASSERT_EQ(InitModelEngine(), 1);
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    struct Case {
        const char* value;
        double handed;
    } cases[] = {{"0.25", 0.25}, {"1.5", 0.1}, {"0", 0.0}};
    for (const Case& c : cases) {
        char keyword[] = "addroot", tag[] = "<mipTolerance>";
        std::string value = c.value;
        char* words[] = {keyword, tag, value.data()};
        ExecAddRoot(root, 3, words);
        double gap = -1;
        ASSERT_EQ(GetLPEnvironment()->getDblParam(tav::lp::param::MipRelativeGap, &gap), 0);
        EXPECT_DOUBLE_EQ(gap, c.handed) << c.value;
    }
    GetLPSolver()->matrixLoaded = true;
    LoadEpilog(nullptr, root, "model.sym");
    EXPECT_FALSE(GetLPSolver()->matrixLoaded);
    SetCurrentModelRoot(nullptr);
    DropSetIndex(root);
    DropRootIndexes(root);
    LSDeleteObjAll(LSTable(), root);
}

// The kernel's hooks into the libraries above it: the currency check asks the file manager whether an
// import runs; a new structural set gets no capital-asset data: the registered step walks only the sets
// the capital asset options listed, and none are listed at engine start.
TEST_F(StartupTest, KernelHooksReachTheSolverAndTheImport)
{
    ASSERT_EQ(InitModelEngine(), 1);
    EXPECT_EQ(ValidateHooks().isImportingFile, &IsImportingFile);
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    Set* set = CreateSet(root, "CAM1", StructuralSet, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SetHooks().createCamDataForSets, &CreateCamDataForSets);
    EXPECT_EQ(set->camFirst, nullptr);
    SetCurrentModelRoot(nullptr);
    DropSetIndex(root);
    DropRootIndexes(root);
    LSDeleteObjAll(LSTable(), root);
}

// The class methods whose bodies live above the kernel are installed before any command runs: no
// placeholder of the generation, start-basis and copy-back slots is left (the icons' come with the
// GUI), and every class that the class method table gives a body of the solver's or the scenario
// engine's slots has one that does more than return 0.
TEST_F(StartupTest, ClassMethodBodiesFromAboveTheKernelAreInstalled)
{
    ASSERT_EQ(InitModelEngine(), 1);
    SysDesc* table = LSTable();
    for (uint32_t i = 0; i < PendingSlotRowCount; ++i) {
        const PendingSlotRow& row = PendingSlotRows[i];
        if (row.slot == SlotDrawIcon)
            continue;
        const int32_t id = FindNodeClassByName(row.className);
        ASSERT_GE(id, 0) << row.className;
        EXPECT_NE(LSMethodOf(table, id, row.slot), row.function) << "slot " << row.slot << " of " << row.className;
        EXPECT_TRUE(LSHasMethod(table, id, row.slot)) << "slot " << row.slot << " of " << row.className;
    }

    const LSMethod constants[] = {
        reinterpret_cast<LSMethod>(&ObjReturn0),           reinterpret_cast<LSMethod>(&GenReturn0),
        reinterpret_cast<LSMethod>(&StartBasisReturn0),    reinterpret_cast<LSMethod>(&CopySolutionReturn0),
        reinterpret_cast<LSMethod>(&CheckAlertsReturn0),   reinterpret_cast<LSMethod>(&PeriodReturn0),
        reinterpret_cast<LSMethod>(&FacilityCostsReturn0)};
    const std::vector<int32_t> collectors = {ClassNode, ClassProcess, ClassBlender, ClassBlock, ClassArc};
    struct Row {
        uint32_t slot;
        std::vector<int32_t> classes;
    };
    const Row rows[] = {
        {SlotGenCostsAndBounds, {ClassArc}},
        {SlotSetStartBasis, {ClassArc}},
        {SlotCopySolution, {ClassArc}},
        {SlotDropLPEntries, {ClassBucket, ClassNode, ClassArc, ClassController, ClassProcess, ClassBlender, ClassLimiter}},
        {SlotCollectInfeasible, collectors},
        {SlotCollectExceptions, collectors},
        {SlotAddUtilization, {ClassSupply, ClassMachine, ClassMachineDelta, ClassCrew, ClassTool, ClassDemand,
                              ClassStorage, ClassStorageDemand, ClassStorageCover, ClassStorageCoverLocal}},
        {SlotCheckAlerts, {ClassSupplyBkt, ClassMachineBkt, ClassDemandBkt, ClassStockBkt, ClassControllerBkt,
                           ClassBlenderBkt, ClassStorageBkt, ClassStorageDemandBkt, ClassStorageCoverBkt,
                           ClassStorageCoverLocalBkt, ClassMachineDeltaBkt, ClassMonitorBkt, ClassSeparatorBkt,
                           ClassCrewBkt, ClassToolBkt}},
        {SlotAddScenarioKpis, {ClassSupplyBkt, ClassDemandBkt, ClassStockBkt, ClassControllerBkt, ClassArcBkt,
                               ClassStorageBkt, ClassStorageDemandBkt, ClassStorageCoverBkt,
                               ClassStorageCoverLocalBkt, ClassDelayBkt, ClassMonitorBkt}},
        {SlotAddTravelDistance, {ClassArcBkt}},
        {SlotAddFacilityCosts, {ClassBlockBkt}},
        {SlotAddResourceCosts, {ClassMachineBkt, ClassMachineDeltaBkt, ClassCrewBkt, ClassToolBkt}},
    };
    for (const Row& row : rows) {
        for (int32_t id : row.classes) {
            SCOPED_TRACE("slot " + std::to_string(row.slot) + " of class " + std::to_string(id));
            ASSERT_TRUE(LSHasMethod(table, id, row.slot));
            const LSMethod body = LSMethodOf(table, id, row.slot);
            for (LSMethod constant : constants)
                EXPECT_NE(body, constant);
        }
    }
}

// A writer that puts a one-line model into the crash save.
bool WriteOneLine(SaveFileManager& manager)
{
    return manager.puts("addroot name crash\n") >= 0;
}

// A writer that aborts, as a library does on data it cannot take.
bool AbortWhileWriting(SaveFileManager&)
{
    std::abort();
    return true;
}

// A writer that faults, as a damaged model would while it is being written.
bool FaultWhileWriting(SaveFileManager&)
{
    std::raise(SIGSEGV);
    return true;
}

void CrashAfterStartUp(CrashSaveWriter writer, int signal)
{
    unsetenv("TAV_NO_PANIC_SAVE");
    InitModelEngine();
    SetCrashSaveWriter(writer);
    std::raise(signal);
}

void CrashWithoutHandlers()
{
    InitModelEngine(); // TAV_NO_PANIC_SAVE is set
    std::raise(SIGSEGV);
}

// Death tests fork: the child shares the working folder, so the parent sees what it saved.
using StartupDeathTest = StartupTest;

TEST_F(StartupDeathTest, SegmentationViolationSavesAndAborts)
{
    EXPECT_EXIT(CrashAfterStartUp(WriteOneLine, SIGSEGV), ::testing::KilledBySignal(SIGABRT),
                "Segmentation Violation(.|\n)*Your model was saved correctly");
    EXPECT_TRUE(fs::exists(dir_ / "TAVSave.sym"));
}

TEST_F(StartupDeathTest, EachCrashSignalIsNamed)
{
    EXPECT_EXIT(CrashAfterStartUp(WriteOneLine, SIGFPE), ::testing::KilledBySignal(SIGABRT),
                "Assert Failure: \\(Floating Point Exception\\) Floating Point Exception");
    EXPECT_EXIT(CrashAfterStartUp(WriteOneLine, SIGILL), ::testing::KilledBySignal(SIGABRT),
                "Illegal Instruction Violation");
}

// An abort inside a library still leaves a crash save; the handler's own abort ends the process
// instead of coming back to it, also when the save itself aborts.
TEST_F(StartupDeathTest, AbortSavesOnceAndEndsInAbort)
{
    EXPECT_EXIT(CrashAfterStartUp(WriteOneLine, SIGABRT), ::testing::KilledBySignal(SIGABRT),
                "Assert Failure: \\(Abort\\) Abort(.|\n)*Your model was saved correctly");
    EXPECT_TRUE(fs::exists(dir_ / "TAVSave.sym"));
    fs::remove(dir_ / "TAVSave.sym");
    EXPECT_EXIT(CrashAfterStartUp(AbortWhileWriting, SIGABRT), ::testing::KilledBySignal(SIGABRT),
                "An attempt was made to save your model in \"TAVSave.sym\"");
    EXPECT_FALSE(fs::exists(dir_ / "TAVSave.sym"));
}

TEST_F(StartupDeathTest, FaultDuringTheSaveIsReportedNotSavedAndStillAborts)
{
    EXPECT_EXIT(CrashAfterStartUp(FaultWhileWriting, SIGSEGV), ::testing::KilledBySignal(SIGABRT),
                "An attempt was made to save your model in \"TAVSave.sym\"");
    // The interrupted save left no partial file behind.
    EXPECT_FALSE(fs::exists(dir_ / "TAVSave.sym"));
}

// A line the test's model files use to fault in the middle of their reading.
bool FaultWhileReading(Root*, int, char**)
{
    std::raise(SIGSEGV);
    return true;
}

// Loads the file with the crash save of the real writer in place, then faults (unless the file
// faulted first).
void LoadThenCrash(const char* file)
{
    unsetenv("TAV_NO_PANIC_SAVE");
    InitModelEngine();
    SymRegisterCommand({"faultwhilereading", FaultWhileReading});
    LoadModelFromFile(file, "test");
    std::raise(SIGSEGV);
}

// A fault while a model file is read: the model in memory is only a part of that file, which is
// whole. The earlier crash save stays (it may be the very file being read); a fault after the load
// saves the whole model read.
TEST_F(StartupDeathTest, FaultWhileAModelIsReadKeepsTheEarlierCrashSave)
{
    const std::string earlier = "addperiod <name> P1\naddnode <type> Supply <name> \"Recovered\"\n";
    const auto write = [](const fs::path& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    const auto read = [](const fs::path& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    write(dir_ / "TAVSave.sym", earlier);
    write(dir_ / "cut.sym", "addperiod <name> P1\naddnode <type> Supply <name> \"First\"\nfaultwhilereading\n"
                            "addnode <type> Demand <name> \"Second\"\n");
    for (const char* file : {"cut.sym", "TAVSave.sym"}) {
        SCOPED_TRACE(file);
        if (std::string(file) == "TAVSave.sym")
            write(dir_ / file, earlier + "faultwhilereading\n");
        const std::string before = read(dir_ / "TAVSave.sym");
        EXPECT_EXIT(LoadThenCrash(file), ::testing::KilledBySignal(SIGABRT),
                    std::string("The model was being read from \".*/") + file +
                        "\": that file is as it was, and nothing was saved\\.");
        EXPECT_EQ(read(dir_ / "TAVSave.sym"), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
    write(dir_ / "whole.sym", "addperiod <name> P1\naddnode <type> Supply <name> \"Whole\"\n");
    EXPECT_EXIT(LoadThenCrash("whole.sym"), ::testing::KilledBySignal(SIGABRT), "Your model was saved correctly");
    EXPECT_NE(read(dir_ / "TAVSave.sym").find("\"Whole\""), std::string::npos);
}

TEST_F(StartupDeathTest, PanicSaveOffAbortsWithoutAReport)
{
    EXPECT_EXIT(
        {
            unsetenv("TAV_NO_PANIC_SAVE");
            InitModelEngine();
            SetCrashSaveWriter(WriteOneLine);
            SetPanicSaveOn(false);
            std::fputs("before\n", stderr);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGABRT), "^before\n$");
    EXPECT_FALSE(fs::exists(dir_ / "TAVSave.sym"));
}

TEST_F(StartupDeathTest, WithoutHandlersTheSignalKillsTheProcess)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports the signal itself";
#endif
    EXPECT_EXIT(CrashWithoutHandlers(), ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
