// The scenario run on a started engine: the event range positions, the stored LP solution and the
// freezing of the periods before an unplanned event, the run with its unplanned-event re-plan, and
// the run's failure statuses with what each leaves behind.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "scenario/lpstore.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariorun.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "kernel/classids.h"
#include "kernel/views.h"
#include "kernel/walkers.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TAV_TESTDATA_DIR) + "/scenario/run/";

int Exec(int id, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return FExecute(id, static_cast<int>(argv.size()), argv.data());
}

Root* Load(const std::string& file) {
    EXPECT_EQ(1, Exec(script::kSymLoadFile, {"symloadfile", file}));
    return CurrentModelRoot();
}

// The "Used:" value of supply S in every period.
std::vector<double> SupplyUsed() {
    std::vector<double> used;
    Node* node = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
    if (node == nullptr) return used;
    for (LoadSave* b = GetFirstBucket(reinterpret_cast<LoadSave*>(node)); b; b = reinterpret_cast<Link*>(b)->next)
        used.push_back(reinterpret_cast<SupplyBkt*>(b)->used);
    return used;
}

std::vector<int32_t> SupplyFlowColumns() {
    std::vector<int32_t> columns;
    Node* node = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
    for (LoadSave* b = GetFirstBucket(reinterpret_cast<LoadSave*>(node)); b; b = reinterpret_cast<Link*>(b)->next)
        columns.push_back(reinterpret_cast<SupplyBkt*>(b)->iFlowV);
    return columns;
}

struct Bounds {
    std::vector<double> lower, upper;
};
Bounds ColumnBounds() {
    Bounds b;
    const int n = LPGetColumnCount();
    b.lower.assign(static_cast<size_t>(n), 0.0);
    b.upper.assign(static_cast<size_t>(n), 0.0);
    if (n > 0) {
        LPGetLowerBounds(b.lower.data(), 0, n - 1);
        LPGetUpperBounds(b.upper.data(), 0, n - 1);
    }
    return b;
}

int CountBlock(void* count, void* node) {
    if (static_cast<LoadSave*>(node)->classId == ClassBlock) ++*static_cast<int*>(count);
    return 0;
}
// Closed Block nodes among the top-level nodes.
int TopLevelBlocks() {
    int count = 0;
    ForEachGraphNode(CurrentModelRoot()->topGraph, CountBlock, &count);
    return count;
}

std::string FixtureText() {
    std::ifstream in(kFixtures + "run.sym");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScenarioRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tav_scenariorun_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SetResetSolverAfterSolve(true);
        unplannedStartPeriod = QString();
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }
    void TearDown() override {
        RiskManager* risk = RiskManager::instance();
        risk->scenarioRunning = false;
        risk->solvingUnplannedEvents = false;
        risk->clearSavedSolution();
        unplannedStartPeriod = QString();
        SetResetSolverAfterSolve(true);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path) << text;
        return path.string();
    }
    fs::path dir;
};

TEST_F(ScenarioRun, RangePositionsFollowThePeriodWalk) {
    Load(kFixtures + "run.sym");
    const struct {
        const char* start;
        const char* end;
        int first, last;
    } cases[] = {
        {"P2", "P4", 2, 4},
        {"P3", "P3", 3, 3},
        // An end before the start stops the walk first: its position twice.
        {"P4", "P2", 2, 2},
        {"Nope", "P3", 3, 3},
        {"P2", "Nope", 2, 6},
        {"Nope", "Nope", 6, 6},
        {"P1", "P6", 1, 6},
    };
    for (const auto& c : cases) {
        int first = -1, last = -1;
        EventRangeIndexes(QString::fromUtf8(c.start), QString::fromUtf8(c.end), &first, &last);
        EXPECT_EQ(c.first, first) << c.start << ".." << c.end;
        EXPECT_EQ(c.last, last) << c.start << ".." << c.end;
    }
}

TEST_F(ScenarioRun, StatusTextBeforeAnyRunIsSuccess) {
    lastRunStatus = kRunSuccessful;
    EXPECT_EQ(QStringLiteral("Successful!"), RiskManager::instance()->runStatusText());
}

TEST_F(ScenarioRun, FreezingFixesOnlyThePeriodsBeforeTheStart) {
    Load(kFixtures + "run.sym");
    RiskManager* risk = RiskManager::instance();
    SetResetSolverAfterSolve(false);
    ASSERT_EQ(1, Exec(script::kSolve, {"solve"}));
    ASSERT_TRUE(risk->saveSolution());
    const std::vector<double> stored = risk->savedSolution();
    ASSERT_EQ(static_cast<size_t>(LPGetColumnCount()), stored.size());

    const struct {
        const char* start;  // null: no unplanned start period
        size_t frozenPeriods;
    } cases[] = {{nullptr, 0}, {"P1", 0}, {"P3", 2}, {"P6", 5}, {"Nope", 6}};
    for (const auto& c : cases) {
        GenerateMatrix(CurrentModelRoot());
        const Bounds before = ColumnBounds();
        unplannedStartPeriod = c.start ? QString::fromUtf8(c.start) : QString();
        ForEachNodeAndArc(CurrentModelRoot()->topGraph, RiskManager::fixPeriodsBeforeStart, nullptr);
        const Bounds after = ColumnBounds();
        const std::vector<int32_t> flow = SupplyFlowColumns();
        ASSERT_EQ(6u, flow.size());
        for (size_t p = 0; p < flow.size(); ++p) {
            const auto col = static_cast<size_t>(flow[p]);
            if (p < c.frozenPeriods) {
                EXPECT_EQ(stored[col], after.lower[col]) << (c.start ? c.start : "null") << " period " << p + 1;
                EXPECT_EQ(stored[col], after.upper[col]) << (c.start ? c.start : "null") << " period " << p + 1;
            } else {
                EXPECT_EQ(before.lower[col], after.lower[col]) << (c.start ? c.start : "null") << " period " << p + 1;
                EXPECT_EQ(before.upper[col], after.upper[col]) << (c.start ? c.start : "null") << " period " << p + 1;
            }
        }
        // Outside the frozen periods no column moved at all.
        if (c.frozenPeriods == 0) {
            EXPECT_EQ(before.lower, after.lower);
            EXPECT_EQ(before.upper, after.upper);
        }
    }
}

TEST_F(ScenarioRun, BucketsWithoutStoredValuesStayFree) {
    // The values stored from a two-period model belong to its buckets, none of a six-period one
    // loaded afterwards: not even the columns their numbers reach are fixed.
    RiskManager* risk = RiskManager::instance();
    Load(Write("two.sym",
               "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddcommodity <name> \"Steel\"\n"
               "addnode <type> \"Supply\" <name> \"S\" <max> 100 <cost> 1\n"
               "addnode <type> \"Demand\" <name> \"D\" <min> 10 <max> 10\n"
               "addattach <node> \"S\" <commodity> \"Steel\" <in> False\n"
               "addattach <node> \"D\" <commodity> \"Steel\" <in> True\n"
               "addarc <commodity> \"Steel\" <from> \"S\" <to> \"D\" <cost> 0\n"));
    SetResetSolverAfterSolve(false);
    ASSERT_EQ(1, Exec(script::kSolve, {"solve"}));
    ASSERT_TRUE(risk->saveSolution());
    const size_t stored = risk->savedSolution().size();
    Load(kFixtures + "run.sym");
    GenerateMatrix(CurrentModelRoot());
    ASSERT_GT(static_cast<size_t>(LPGetColumnCount()), stored);
    const Bounds before = ColumnBounds();
    unplannedStartPeriod = QStringLiteral("P6");
    ForEachNodeAndArc(CurrentModelRoot()->topGraph, RiskManager::fixPeriodsBeforeStart, nullptr);
    const Bounds after = ColumnBounds();
    for (size_t col = 0; col < after.lower.size(); ++col) {
        EXPECT_EQ(before.lower[col], after.lower[col]) << "column " << col;
        EXPECT_EQ(before.upper[col], after.upper[col]) << "column " << col;
    }
}

TEST_F(ScenarioRun, SaveSolutionWithoutAProblemIsFalse) {
    RiskManager* risk = RiskManager::instance();
    Load(kFixtures + "run.sym");
    ResetLPSolver(GetLPSolver(), 16, 16, 16);
    // The unsolved placeholder problem gives no solution: false, the stored values all zero.
    EXPECT_FALSE(risk->saveSolution());
    for (double v : risk->savedSolution()) EXPECT_EQ(0.0, v);
}

TEST_F(ScenarioRun, UnplannedEventReplansFromItsStartWithThePastFrozen) {
    Load(kFixtures + "run.sym");
    ASSERT_EQ(1, Exec(script::kSolve, {"solve"}));
    const std::vector<double> first = SupplyUsed();
    ASSERT_EQ((std::vector<double>{80, 80, 80, 80, 80, 80}), first);
    EXPECT_EQ(1, Exec(script::kRunScenario, {"runscenario", "Base", "y"}));
    EXPECT_EQ(kRunSuccessful, lastRunStatus);
    const std::vector<double> after = SupplyUsed();
    ASSERT_EQ(6u, after.size());
    // Unfrozen, the re-plan would have supplied ahead in P1 and P2 to store for P3 and P4.
    EXPECT_EQ(first[0], after[0]);
    EXPECT_EQ(first[1], after[1]);
    EXPECT_EQ(50, after[2]);
    EXPECT_EQ(50, after[3]);
    RiskManager* risk = RiskManager::instance();
    EXPECT_FALSE(risk->scenarioRunning);
    EXPECT_FALSE(risk->solvingUnplannedEvents);
    EXPECT_TRUE(risk->queryPeriodRange.isNull());
    EXPECT_TRUE(risk->savedSolution().empty());
    EXPECT_EQ(QStringLiteral("P3"), unplannedStartPeriod);
    EXPECT_EQ(QStringLiteral("Base"), risk->currentScenario);
    EXPECT_TRUE(IsResetSolverAfterSolve());
}

TEST_F(ScenarioRun, AnEventAfterAnInfeasibleOneIsNotFrozenAtItsPoint) {
    // Demand must be met: with the supply stopped over P2..P3 and P1 frozen, "Stop" cannot be
    // solved; "Dear" (from P5) comes after it.
    Load(Write("twice.sym", FixtureText() + R"(addnode <type> "Demand" <name> "D" <undercost> +infinity
addevent <eventName> "Stop" <eventType> "Unplanned"
addeventmatch <eventName> "Stop" <matchChangeName> "zero" <type> "Supply" <name> "S"
addeventchange <eventName> "Stop" <matchChangeName> "zero" <type> "Supply" <max> "0"
addevent <eventName> "Dear" <eventType> "Unplanned"
addeventmatch <eventName> "Dear" <matchChangeName> "dear" <type> "Supply" <name> "S"
addeventchange <eventName> "Dear" <matchChangeName> "dear" <type> "Supply" <cost> "3"
addscenario <scenarioName> "Twice"
addeventtoscenario <eventName> "Stop" <scenarioName> "Twice"
addeventtoscenario <eventName> "Dear" <scenarioName> "Twice"
addeventperiodrangetoscenario <eventName> "Stop" <scenarioName> "Twice" <startPeriod> "P2" <endPeriod> "P3"
addeventperiodrangetoscenario <eventName> "Dear" <scenarioName> "Twice" <startPeriod> "P5" <endPeriod> "P6"
)"));
    Exec(script::kRunScenario, {"runscenario", "Twice", "y"});
    // The infeasible solve left its point in the problem; frozen at it, the next solve would plan
    // 160 in P2 against a maximum of 0 and the run would end as successful.
    EXPECT_EQ(kRunUnplannedSolveFailed, lastRunStatus);
    EXPECT_EQ((std::vector<double>{80, 80, 80, 80, 80, 80}), SupplyUsed());
    EXPECT_TRUE(RiskManager::instance()->savedSolution().empty());
}

TEST_F(ScenarioRun, ScenarioWithoutUnplannedEventsNeedsNoExtraSolve) {
    Load(kFixtures + "run.sym");
    RiskManager* risk = RiskManager::instance();
    EXPECT_EQ(kRunSuccessful, RunScenario_SolveWithUnplannedEvents(risk, QStringLiteral("Plain")));
    EXPECT_EQ(kRunUnplannedEventsFailed, RunScenario_SolveWithUnplannedEvents(risk, QStringLiteral("Nope")));
}

// The supply and the storage in a Block "B".
constexpr const char* kBlockLines = "addnodetoset \"B\" \"S\" \"undefined\"\naddnodetoset \"B\" \"ST\" \"undefined\"\nblockset \"B\"\n";

TEST_F(ScenarioRun, GenerationAndCollectionLeaveTheViewToTheRun) {
    Load(Write("block.sym", FixtureText() + kBlockLines));
    ASSERT_EQ(1, TopLevelBlocks());
    RiskManager* risk = RiskManager::instance();
    Root* root = CurrentModelRoot();
    // Outside a run a generation opens the blocks and closes them again.
    GenerateMatrix(root);
    EXPECT_EQ(1, TopLevelBlocks());
    // During a run it leaves them open for the run's own restore.
    risk->scenarioRunning = true;
    SaveViewAndSelection(root);
    GenerateMatrix(root);
    EXPECT_EQ(0, TopLevelBlocks());
    // The solves of the unplanned events do not save the open blocks over the run's save.
    risk->solvingUnplannedEvents = true;
    GenerateMatrix(root);
    GenerateMatrix(root);
    EXPECT_EQ(0, TopLevelBlocks());
    risk->solvingUnplannedEvents = false;
    risk->scenarioRunning = false;
    RestoreViewAndSelection(root);
    EXPECT_EQ(1, TopLevelBlocks());
    EXPECT_EQ(nullptr, FindViewByName(root, LastViewName));
}

TEST_F(ScenarioRun, ARunWithBlocksEndsWithTheBlocksClosed) {
    Load(Write("block.sym", FixtureText() + kBlockLines));
    ASSERT_EQ(1, Exec(script::kSolve, {"solve"}));
    ASSERT_EQ(1, TopLevelBlocks());
    const std::vector<double> first = SupplyUsed();
    EXPECT_EQ(1, Exec(script::kRunScenario, {"runscenario", "Base", "y"}));
    EXPECT_EQ(kRunSuccessful, lastRunStatus);
    EXPECT_EQ(1, TopLevelBlocks());
    EXPECT_EQ(nullptr, FindViewByName(CurrentModelRoot(), LastViewName));
    // The nodes inside the block were frozen too.
    const std::vector<double> after = SupplyUsed();
    ASSERT_EQ(6u, after.size());
    EXPECT_EQ(first[0], after[0]);
    EXPECT_EQ(first[1], after[1]);
    EXPECT_EQ(50, after[2]);
}

// "Satisfied" of demand D in every period.
std::vector<double> DemandSatisfied() {
    std::vector<double> satisfied;
    Node* node = FindNodeByName(CurrentModelRoot()->topGraph, "D", nullptr);
    if (node == nullptr) return satisfied;
    for (LoadSave* b = GetFirstBucket(reinterpret_cast<LoadSave*>(node)); b; b = reinterpret_cast<Link*>(b)->next)
        satisfied.push_back(reinterpret_cast<DemandBkt*>(b)->satisfied);
    return satisfied;
}

TEST_F(ScenarioRun, EventQueriesReachArcsIntoClosedBlocks) {
    // D alone in a closed block "B": the arc ST>D crosses its border, where its "To" reads "B". An
    // event over P3..P4 narrows that arc to 30 whether it is planned (also under single sourcing,
    // whose matrix is built with the blocks closed) or unplanned.
    const std::string events = R"(addnodetoset "B" "D" "undefined"
blockset "B"
addevent <eventName> "NarrowP" <eventType> "Planned"
addeventmatch <eventName> "NarrowP" <matchChangeName> "np" <type> "Arc" <from> "ST" <to> "D"
addeventchange <eventName> "NarrowP" <matchChangeName> "np" <type> "Arc" <max> "30"
addevent <eventName> "NarrowU" <eventType> "Unplanned"
addeventmatch <eventName> "NarrowU" <matchChangeName> "nu" <type> "Arc" <from> "ST" <to> "D"
addeventchange <eventName> "NarrowU" <matchChangeName> "nu" <type> "Arc" <max> "30"
addscenario <scenarioName> "Planned"
addeventtoscenario <eventName> "NarrowP" <scenarioName> "Planned"
addeventperiodrangetoscenario <eventName> "NarrowP" <scenarioName> "Planned" <startPeriod> "P3" <endPeriod> "P4"
addscenario <scenarioName> "Unplanned"
addeventtoscenario <eventName> "NarrowU" <scenarioName> "Unplanned"
addeventperiodrangetoscenario <eventName> "NarrowU" <scenarioName> "Unplanned" <startPeriod> "P3" <endPeriod> "P4"
)";
    const struct {
        const char* scenario;
        const char* root;
    } cases[] = {
        {"Planned", ""},
        {"Planned", "addroot <singleSourceMode> 1\n"},
        {"Unplanned", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + " " + c.root);
        Load(Write("narrow.sym", FixtureText() + c.root + events));
        ASSERT_EQ(1, TopLevelBlocks());
        EXPECT_EQ(1, Exec(script::kRunScenario, {"runscenario", c.scenario, "y"}));
        EXPECT_EQ(kRunSuccessful, lastRunStatus);
        EXPECT_EQ((std::vector<double>{80, 80, 30, 30, 80, 80}), DemandSatisfied());
        // The block is closed again, and the display's saved view is gone.
        EXPECT_EQ(1, TopLevelBlocks());
        EXPECT_EQ(nullptr, FindViewByName(CurrentModelRoot(), LastViewName));
    }
}

TEST_F(ScenarioRun, MissingScenarioDropsTheWorkingCopyAndChangesNothingElse) {
    Load(kFixtures + "run.sym");
    RiskManager* risk = RiskManager::instance();
    ASSERT_NE(nullptr, risk->kpiTarget());
    ASSERT_NE(nullptr, risk->workingCopy());
    SetResetSolverAfterSolve(true);
    EXPECT_EQ(kRunScenarioMissing, RunScenario(risk, QStringLiteral("Nope")));
    EXPECT_EQ(kRunScenarioMissing, lastRunStatus);
    EXPECT_EQ(nullptr, risk->workingCopy());
    EXPECT_FALSE(risk->scenarioRunning);
    EXPECT_TRUE(IsResetSolverAfterSolve());
    EXPECT_EQ(QStringLiteral("Scenario does not exist."), risk->runStatusText());
}

}  // namespace
