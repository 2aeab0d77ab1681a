// The risk manager's tree on a started engine: colours, free names, lookups, scenario and event
// changes with their signals, period ranges, event queries with one owner, the KPI settings, the
// collection target and the solve series.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "solver/solve.h"
#include "scenario/event.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenario.h"
#include "solver/matgen.h"

namespace fs = std::filesystem;

namespace {

using scen::ChartColor;
using scen::Event;
using scen::PeriodRange;

// Runs each test against one shared engine and the process-wide RiskManager. SetUp loads a fresh
// four-period model and TearDown empties the tree, since the manager outlives the test. TearDown
// does not reset the current scenario, skipScenarioCommands or the penalty switch, so a test that
// changes one of them must put it back itself.
class Tree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before InitModelEngine, so that the variable is already in the environment while the
        // engine starts.
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        // The local static makes the engine start once per process, even if the suite is set up
        // again; a later pass only checks the remembered result.
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from
        // overwriting each other's model file.
        dir_ = fs::temp_directory_path() / ("tav_scen_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Four periods P1..P4.
        Load("addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddperiod <name> \"P3\"\naddperiod <name> \"P4\"\n");
        risk = RiskManager::instance();
    }
    void TearDown() override {
        // Clearing comes first and buildTree after it, so the next test meets the standard groups
        // with no scenarios or events in them.
        risk->clearScenariosAndEvents();
        risk->buildTree();
        // Column switches are kept in the manager, not in the tree, so a test that hides some
        // would otherwise change the counts and packed numbers of the next one.
        for (int i = 0; i < scen::kKpiColumnCount; ++i) risk->setKpiShown(i, true);
        fs::remove_all(dir_);
    }
    // Puts the text in a file and runs the same load command a script would. A failing ASSERT in
    // here returns only from Load, not from the test that called it.
    void Load(const std::string& text) {
        const fs::path file = dir_ / "m.sym";
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before the command opens the file. Each call overwrites the previous text.
        std::ofstream(file) << text;
        std::string name = file.string();
        char keyword[] = "symloadfile";
        // The command takes writable char pointers, hence the array for the keyword and
        // name.data() for the path; both must live until FExecute returns.
        char* argv[] = {keyword, name.data()};
        ASSERT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
    }
    // The caller gets a raw pointer and passes it on to an event, which then owns the query.
    MatchChange* Query(const char* name) { return CreateMatchChange(name, ClassSupply); }

    RiskManager* risk = nullptr;
    fs::path dir_;
};

// Also pins down what lookups give for an unknown name: they answer with defaults and empty
// placeholder objects instead of failing, so callers need no existence check before reading.
TEST_F(Tree, NewTreeHasFiveGroupsAndAllColumnsShown) {
    ASSERT_NE(risk->findGroup("Scenarios & Events"), nullptr);
    for (const char* g : {"Scenarios", "Events", "Planned", "Unplanned"}) EXPECT_NE(risk->findGroup(g), nullptr) << g;
    EXPECT_EQ(risk->shownKpiCount(), 15);
    EXPECT_EQ(risk->workingCopy(), nullptr);
    EXPECT_EQ(risk->newScenarioName(), "New Scenario 1");
    EXPECT_EQ(risk->newEventName(), "New Event 1");
    // Names that are not found.
    EXPECT_TRUE(risk->isRunFromBaseline("none"));
    EXPECT_TRUE(risk->isScenarioInKpi("none"));
    EXPECT_FALSE(risk->isSetAsBaseline("none"));
    // 2 is neither the planned nor the unplanned type, and createEvent refuses it, so it can serve
    // as the answer for an event that does not exist.
    EXPECT_EQ(risk->eventType("none"), 2u);
    EXPECT_EQ(risk->eventRef("none").type(), 2u);
    EXPECT_TRUE(risk->scenarioRef("none").name().isNull());
    // An unknown name gets the same colour as the first entry of the turn, so this colour alone
    // does not prove that a scenario exists.
    EXPECT_EQ(risk->scenarioColor("none"), ChartColor::rgb(0, 170, 255));
}

TEST_F(Tree, ColoursTurnThroughFifteenEntries) {
    // Sixteen scenarios are one more than the table holds: S1 takes entry 0, S15 entry 14, and S16
    // is 15 modulo 15, entry 0 again.
    for (int i = 1; i <= 16; ++i) ASSERT_TRUE(risk->createScenario(QString("S%1").arg(i), QString()));
    EXPECT_EQ(risk->scenarioColor("S1"), ChartColor::rgb(0, 170, 255));
    EXPECT_EQ(risk->scenarioColor("S13"), ChartColor::rgb(206, 170, 255));
    // The last two entries of the turn hold no valid colour, so the scenarios that land on them
    // have none, and code that draws a scenario must check the valid flag.
    EXPECT_FALSE(risk->scenarioColor("S14").valid);
    EXPECT_FALSE(risk->scenarioColor("S15").valid);
    EXPECT_EQ(risk->scenarioColor("S16"), ChartColor::rgb(0, 170, 255));
    // A name in use and an empty name are both refused.
    EXPECT_FALSE(risk->createScenario("S1", QString()));
    EXPECT_FALSE(risk->createScenario("", QString()));
}

TEST_F(Tree, DuplicatesTakeTheFirstFreeCopyName) {
    ASSERT_TRUE(risk->createScenario("Base", QString()));
    ASSERT_TRUE(risk->createEvent("Strike", scen::kPlannedEvent, QString()));
    ASSERT_TRUE(risk->linkEventToScenario("Strike", "Base"));
    ASSERT_TRUE(risk->setEventPeriodRange("Strike", "Base", PeriodRange("P2", "P3")));
    risk->setScenarioDemandSeries("Base", "Demand 2");
    QSignalSpy duplicated(risk, &RiskManager::duplicateScenarioSignal);
    EXPECT_TRUE(risk->duplicateScenario("Base"));
    EXPECT_TRUE(risk->duplicateScenario("Base"));
    ASSERT_EQ(duplicated.count(), 2);
    // The signal's first argument carries the name of the new copy, not that of the source.
    EXPECT_EQ(duplicated[0][0].toString(), "Copy of Base_1");
    // The number is the first free one: the first call finds _1 free, the second finds it taken
    // and moves on to _2.
    EXPECT_EQ(risk->scenarioNames(), (QStringList{"Base", "Copy of Base_1", "Copy of Base_2"}));
    // The copy links the events of the ranges and keeps their range, series and flags.
    const scen::Scenario& copy = risk->scenarioRef("Copy of Base_1");
    EXPECT_EQ(copy.eventNames(), QStringList{"Strike"});
    EXPECT_EQ(copy.eventPeriodRange("Strike"), PeriodRange("P2", "P3"));
    EXPECT_EQ(copy.demandSeries(), "Demand 2");
    EXPECT_FALSE(risk->duplicateScenario("none"));
}

// The model file reads scenario names of up to 255 characters back (a longer one stops the reading):
// no scenario gets a longer one by adding, duplicating or renaming.
TEST_F(Tree, ScenarioNamesStayWithinWhatTheFileReadsBack) {
    // Exactly at the limit, so that one more character is the smallest name to be refused.
    const QString longest(kMaxScenarioNameLength, QLatin1Char('n'));
    EXPECT_FALSE(risk->addScenario(scen::Scenario(longest + "n", QString())));
    ASSERT_TRUE(risk->addScenario(scen::Scenario(longest, QString())));
    // A copy's name adds "Copy of " and "_1", ten characters, so a source of 255 would need 265
    // and the duplicate is refused rather than cut short.
    EXPECT_FALSE(risk->duplicateScenario(longest));
    EXPECT_FALSE(risk->renameScenario(longest, longest + "x"));
    // 250 kept characters plus 5 new ones make exactly 255, which is still allowed.
    EXPECT_TRUE(risk->renameScenario(longest, longest.left(250) + "abcde"));
    EXPECT_EQ(risk->scenarioNames(), QStringList{longest.left(250) + "abcde"});
}

TEST_F(Tree, DeletingAnEventLinkedTwiceUnlinksThenDeletes) {
    ASSERT_TRUE(risk->createEvent("Strike", scen::kUnplannedEvent, QString()));
    for (const char* s : {"A", "B"}) {
        ASSERT_TRUE(risk->createScenario(s, QString()));
        ASSERT_TRUE(risk->linkEventToScenario("Strike", s));
    }
    EXPECT_FALSE(risk->linkEventToScenario("Strike", "A"));  // linked already
    // A new link covers the whole horizon, from the first period of the model to the last.
    EXPECT_EQ(risk->scenarioRef("A").eventPeriodRange("Strike"), PeriodRange("P1", "P4"));
    QSignalSpy unlinked(risk, &RiskManager::removeLinkEventToScenarioSignal);
    QSignalSpy deleted(risk, &RiskManager::deleteEventSignal);
    // Each handler stores the next number of the shared counter. With two unlinks and one delete,
    // unlinkSeen ends at 2 and deleteSeen at 3, so the comparison below proves that the delete
    // signal comes after the last unlink.
    int order = 0, unlinkSeen = 0, deleteSeen = 0;
    QObject::connect(risk, &RiskManager::removeLinkEventToScenarioSignal, [&] { unlinkSeen = ++order; });
    QObject::connect(risk, &RiskManager::deleteEventSignal, [&] { deleteSeen = ++order; });
    EXPECT_TRUE(risk->deleteEvent("Strike"));
    ASSERT_EQ(unlinked.count(), 2);
    // Argument 1 is the scenario that loses the link.
    EXPECT_EQ(unlinked[0][1].toString(), "A");
    EXPECT_EQ(unlinked[1][1].toString(), "B");
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted[0][0].toString(), "Strike");
    EXPECT_EQ(deleted[0][1].toString(), "Unplanned");
    EXPECT_GT(deleteSeen, unlinkSeen);
    EXPECT_FALSE(risk->eventExists("Strike"));
    EXPECT_TRUE(risk->scenarioEventNames("A").isEmpty());
    // The period range goes together with the link; a leftover range would name an event that no
    // longer exists.
    EXPECT_TRUE(risk->scenarioRef("B").eventPeriodRanges().isEmpty());
    // The lambdas above hold references to this function's locals while the manager lives on.
    // Without this call, a signal sent after the test returns would write to variables that are
    // gone.
    risk->disconnect();
}

TEST_F(Tree, EventsByTypeAndRename) {
    QSignalSpy added(risk, &RiskManager::addEventSignal);
    // Types other than planned and unplanned are refused before anything is stored, so no add
    // signal goes out.
    EXPECT_FALSE(risk->createEvent("Odd", 2, QString()));
    EXPECT_EQ(added.count(), 0);
    ASSERT_TRUE(risk->createEvent("E1", scen::kPlannedEvent, QString()));
    // Event names are unique across both types, not just within one.
    EXPECT_FALSE(risk->createEvent("E1", scen::kUnplannedEvent, QString()));
    ASSERT_TRUE(risk->createEvent("E2", scen::kUnplannedEvent, QString()));
    EXPECT_EQ(risk->plannedEventNames(), QStringList{"E1"});
    EXPECT_EQ(risk->unplannedEventNames(), QStringList{"E2"});
    EXPECT_EQ(risk->eventCountInGroup("Events"), 2);
    // Only events count, so the scenario group gives 0.
    EXPECT_EQ(risk->eventCountInGroup("Scenarios"), 0);
    ASSERT_TRUE(risk->createScenario("S", QString()));
    ASSERT_TRUE(risk->linkEventToScenario("E2", "S"));
    QSignalSpy renamed(risk, &RiskManager::renameEventSignal);
    EXPECT_TRUE(risk->renameEvent("E2", "Flood"));
    EXPECT_FALSE(risk->renameEvent("E1", "Flood"));
    // Still one signal after two calls: the refused rename to a name in use sends nothing.
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0][2].toString(), "Unplanned");
    // Ranges are keyed by event name, so a rename must move the key in the scenarios that link the
    // event, or the range would be lost.
    EXPECT_EQ(risk->scenarioRef("S").eventPeriodRanges().keys(), QStringList{"Flood"});
    EXPECT_TRUE(risk->isEventLinkedToScenario("Flood", "S"));
}

TEST_F(Tree, PeriodRangesRefuseAnEndBeforeTheStart) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    ASSERT_TRUE(risk->createEvent("E", scen::kPlannedEvent, QString()));
    ASSERT_TRUE(risk->linkEventToScenario("E", "S"));
    EXPECT_TRUE(risk->setEventPeriodRange("E", "S", PeriodRange("P2", "P2")));
    // The results in this test fit an unknown period being placed after every known one: P2 to an
    // unknown end passes, an unknown start to P2 fails, and two unknown names count as equal and
    // pass.
    EXPECT_TRUE(risk->setEventPeriodRange("E", "S", PeriodRange("P2", "none")));
    EXPECT_FALSE(risk->setEventPeriodRange("E", "S", PeriodRange("none", "P2")));
    // The start is the third period and the end the first, so the range runs backwards.
    EXPECT_FALSE(risk->setEventPeriodRange("E", "S", PeriodRange("P3", "P1")));
    // A refused range leaves the event without one.
    EXPECT_TRUE(risk->scenarioRef("S").eventPeriodRange("E").first.isNull());
    EXPECT_TRUE(risk->setEventPeriodRange("E", "S", PeriodRange("x", "y")));
    EXPECT_FALSE(risk->setEventPeriodRange("none", "S", PeriodRange("P1", "P1")));
}

TEST_F(Tree, DeletingAScenarioKeepsItsEvents) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    ASSERT_TRUE(risk->createEvent("E", scen::kPlannedEvent, QString()));
    ASSERT_TRUE(risk->linkEventToScenario("E", "S"));
    QSignalSpy removedChart(risk, &RiskManager::removeChartScenarioSignal);
    // Deleting a scenario drops its links only. The event stays in the tree, where other scenarios
    // can still use it.
    EXPECT_TRUE(risk->deleteScenario("S"));
    EXPECT_EQ(removedChart.count(), 1);
    EXPECT_FALSE(risk->scenarioExists("S"));
    EXPECT_TRUE(risk->eventExists("E"));
    EXPECT_FALSE(risk->deleteScenario("S"));
}

TEST_F(Tree, ClearingEmitsOneSignal) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    ASSERT_TRUE(risk->createEvent("E", scen::kPlannedEvent, QString()));
    ASSERT_TRUE(risk->linkEventToScenario("E", "S"));
    QSignalSpy all(risk, &RiskManager::deleteAllScenariosAndEventsSignal);
    QSignalSpy unlinked(risk, &RiskManager::removeLinkEventToScenarioSignal);
    QSignalSpy deletedScenario(risk, &RiskManager::deleteScenarioSignal);
    risk->clearScenariosAndEvents();
    // One signal stands for the whole clearing, and no delete signal is sent for the single
    // scenario. A listener that tracks scenarios one by one must therefore handle this signal as
    // well.
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(deletedScenario.count(), 0);
    risk->buildTree();
    EXPECT_TRUE(risk->scenarioNames().isEmpty());
    EXPECT_FALSE(risk->eventExists("E"));
}

TEST_F(Tree, AnEventOwnsItsQueries) {
    // This event is a local outside the tree, so its ownership of queries is tested without the
    // manager.
    Event event("E", scen::kPlannedEvent, QString());
    MatchChange* q = Query("Q");
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(event.addFindReplaceQuery(q));
    ASSERT_TRUE(event.addFindReplaceQuery(Query("R")));
    EXPECT_FALSE(event.addFindReplaceQuery(nullptr));
    // A second query of a held name gives its records to the held one, which keeps its place.
    MatchChange* again = Query("Q");
    // Read before the hand-over, because the query belongs to the event afterwards and the test
    // must not look into it again.
    LoadSave* newMatch = again->matchRecord;
    ASSERT_TRUE(event.addFindReplaceQuery(again));
    ASSERT_EQ(event.findReplaceQueries().size(), 2);
    EXPECT_EQ(event.findReplaceQueries()[0], q);
    EXPECT_EQ(q->matchRecord, newMatch);
    // A copy holds copies; freeing either leaves the other whole.
    {
        // The copy dies at the end of this block. If it shared query pointers with the original,
        // the name check after the block would read freed memory.
        Event copy(event);
        ASSERT_EQ(copy.findReplaceQueries().size(), 2);
        EXPECT_NE(copy.findReplaceQueries()[0], q);
        EXPECT_STREQ(copy.findReplaceQueries()[0]->name, "Q");
    }
    EXPECT_STREQ(event.findReplaceQueries()[0]->name, "Q");
    event.setMatch("Q", {{"Name", "S"}});
    // Match texts are stored by name whether or not a query of that name exists. Removing "Z" then
    // fails for want of a query and leaves both texts in place.
    event.setMatch("Z", {{"Name", "T"}});
    EXPECT_FALSE(event.removeFindReplaceQuery("Z"));
    EXPECT_EQ(event.matchMap().size(), 2);
    EXPECT_TRUE(event.removeFindReplaceQuery("Q"));
    // Removing a query also drops its match text.
    EXPECT_TRUE(event.match("Q").isEmpty());
    EXPECT_EQ(event.findReplaceQueries().size(), 1);
}

TEST_F(Tree, AnUpdateHandsTheQueriesOver) {
    ASSERT_TRUE(risk->createEvent("E", scen::kPlannedEvent, QString()));
    // Editing works on a copy: the stored event stays as it is until updateEvent takes the changes
    // over.
    Event edited(risk->eventRef("E"));
    edited.addFindReplaceQuery(Query("Q"));
    edited.addImportFile("a.imp");
    // An import file is listed once. Names are compared with case, so "A.imp" below counts as a
    // different file.
    EXPECT_FALSE(edited.addImportFile("a.imp"));
    EXPECT_TRUE(edited.addImportFile("A.imp"));
    edited.setDescription("new");
    EXPECT_TRUE(risk->updateEvent(edited));
    // The update moves the queries out of the edited event instead of copying them, so each has
    // one owner and the edited copy has nothing left to free. Code that still needs the queries
    // must read them from the stored event.
    EXPECT_TRUE(edited.findReplaceQueries().isEmpty());
    const Event& stored = risk->eventRef("E");
    ASSERT_EQ(stored.findReplaceQueries().size(), 1);
    EXPECT_EQ(stored.importFiles(), (QStringList{"a.imp", "A.imp"}));
    EXPECT_EQ(stored.description(), "new");
    // A second update replaces the held queries (the old ones are freed, not leaked).
    Event second(stored);
    // Frees the copy's own "Q"; the stored event keeps its query until the update replaces it.
    second.removeFindReplaceQuery("Q");
    second.addFindReplaceQuery(Query("R"));
    EXPECT_TRUE(risk->updateEvent(second));
    ASSERT_EQ(risk->eventRef("E").findReplaceQueries().size(), 1);
    EXPECT_STREQ(risk->eventRef("E").findReplaceQueries()[0]->name, "R");
    Event unknown("X", 0, QString());
    // An update changes an existing event only; it does not create a missing one.
    EXPECT_FALSE(risk->updateEvent(unknown));
}

TEST_F(Tree, DescriptionsKeepTheirEmptyLines) {
    Event event("E", 0, "a\n\nb");
    // Each line break turns into two backslashes and an n, so the two breaks in a row both survive
    // and the text reads back with its empty line.
    EXPECT_EQ(event.escapedDescription(), "a\\\\n\\\\nb");
    event.setDescriptionFromText(event.escapedDescription());
    EXPECT_EQ(event.description(), "a\n\nb");
    Event plain("P", 0, QString());
    // A null description stays null and does not become an empty string.
    EXPECT_TRUE(plain.escapedDescription().isNull());
}

TEST_F(Tree, ReadingRebuildsTheQueriesAndTheirTexts) {
    std::ifstream in(std::string(TAV_TESTDATA_DIR) + "/scenario/model.sym");
    std::stringstream text;
    text << in.rdbuf();
    // The test data goes through the same temporary file as the short models, so it is read by the
    // ordinary load command.
    Load(text.str());
    const Event& strike = risk->eventRef("Strike");
    ASSERT_EQ(strike.findReplaceQueries().size(), 1);
    const MatchChange* q = strike.findReplaceQueries()[0];
    EXPECT_STREQ(q->name, "Fewer");
    EXPECT_EQ(q->objectClass, ClassSupply);
    EXPECT_NE(q->matchRecord, nullptr);
    EXPECT_NE(q->changeRecord, nullptr);
    EXPECT_EQ(strike.match("Fewer"), (scen::ValuePairs{{"Name", "S"}}));
    EXPECT_EQ(strike.change("Fewer"), (scen::ValuePairs{{"Max", "50"}}));
    EXPECT_EQ(strike.description(), "a\n\nb");
    EXPECT_EQ(strike.importFiles(), QStringList{"strike.imp"});
    const Event& promo = risk->eventRef("Promo");
    ASSERT_EQ(promo.findReplaceQueries().size(), 1);
    EXPECT_EQ(promo.findReplaceQueries()[0]->objectClass, ClassArc);
    EXPECT_EQ(promo.change("All arcs").size(), 1);
    const scen::Scenario& base = risk->scenarioRef("Base");
    EXPECT_EQ(base.safetyStockSeries(), "Safety Stock 2");
    EXPECT_FALSE(base.setAsBaseline());
    EXPECT_TRUE(base.hasKpiResults());
    EXPECT_DOUBLE_EQ(base.kpis().marginPercent, 50);
    EXPECT_EQ(risk->kpiChartType, 1u);
    // 1021 is 1023 less 2, so bit 1 is clear and one of the ten cost columns is hidden.
    EXPECT_EQ(risk->packShownKpis(true), 1021u);
    // A second model file brings its own tree.
    Load("addperiod <name> \"P1\"\n");
    EXPECT_FALSE(risk->eventExists("Strike"));
    EXPECT_FALSE(risk->scenarioExists("Base"));
}

TEST_F(Tree, SkippedCommandsKeepTheTreeAndEmptyOnlyTheReports) {
    ASSERT_TRUE(risk->createScenario("Mine", QString()));
    ASSERT_TRUE(risk->createEvent("Kept", scen::kUnplannedEvent, QString()));
    ASSERT_TRUE(risk->linkEventToScenario("Kept", "Mine"));
    ASSERT_TRUE(risk->setEventPeriodRange("Kept", "Mine", PeriodRange("P3", "P4")));
    // With the switch on, a load still reads the periods but passes over the scenario and event
    // commands, so the tree in memory survives it.
    risk->skipScenarioCommands = true;
    Load("addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddperiod <name> \"P3\"\naddperiod <name> \"P4\"\n"
         "addscenario <scenarioName> \"Other\"\naddevent <eventName> \"E\" <eventType> \"Planned\"\n"
         "addeventperiodrangetoscenario <eventName> \"Kept\" <scenarioName> \"Mine\" <startPeriod> \"P1\" "
         "<endPeriod> \"P2\"\n");
    EXPECT_TRUE(risk->scenarioExists("Mine"));
    EXPECT_FALSE(risk->scenarioExists("Other"));
    EXPECT_FALSE(risk->eventExists("E"));
    // The range set in memory is the one the run uses, not the file's.
    EXPECT_EQ(risk->scenarioRef("Mine").eventPeriodRange("Kept"), PeriodRange("P3", "P4"));
    // Put back here because TearDown does not do it, and the loads of later tests would otherwise
    // skip their scenarios.
    risk->skipScenarioCommands = false;
}

TEST_F(Tree, RecordsReadAsTheManagerExpects) {
    Load("addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddperiod <name> \"P3\"\n"
         "addscenario <scenarioName> \" A \" <setAsBaseline> \"FALSE\" <red> \"255\" <green> \"0\"\n"
         "addevent <eventName> \"E\" <eventType> \"planned\"\n"
         "addeventimport <eventName> \"E\" <importName> \"x.imp\"\n"
         "addeventimport <eventName> \"E\" <importName> \"x.imp\"\n"
         "addeventtoscenario <eventName> \"E\" <scenarioName> \"A\"\n"
         "addeventperiodrangetoscenario <eventName> \"E\" <scenarioName> \"A\" <startPeriodIndex> \"2\"\n"
         "addkpiconfiguration <KPIChartType> 2 <KPICostsShown> 5\n");
    const scen::Scenario& a = risk->scenarioRef("A");
    // The file has the name with a space on each side; reading trims it, so lookups use "A".
    ASSERT_EQ(a.name(), "A");
    EXPECT_FALSE(a.setAsBaseline());
    EXPECT_TRUE(a.runFromBaseline());  // absent: set
    EXPECT_TRUE(a.showInKpiView());
    // No blue: the next colour of the turn (the creation took the first).
    EXPECT_EQ(a.color(), ChartColor::rgb(206, 154, 255));
    // The type text is compared with case: "planned" in lower case is not taken as planned and the
    // event becomes unplanned.
    EXPECT_EQ(risk->eventType("E"), scen::kUnplannedEvent);
    // The file names the import twice, and it is kept once.
    EXPECT_EQ(risk->eventRef("E").importFiles(), QStringList{"x.imp"});
    // The index counts from 1, so "2" means P2. No end is given, and the range then runs to the
    // last of the three periods.
    EXPECT_EQ(a.eventPeriodRange("E"), PeriodRange("P2", "P3"));
    EXPECT_EQ(risk->kpiChartType, 0u);
    EXPECT_EQ(risk->packShownKpis(true), 5u);
    // The record has no value for the percent columns, and all four stay shown.
    EXPECT_EQ(risk->packShownKpis(false), 15u);
    EXPECT_TRUE(risk->isKpiShown(0));
}

// The chart type read is 0 or 1 as written, any other number 0; a scenario's colour is taken when all
// three components are 0 to 255. Numbers beyond 32 bits are not wrapped into either range.
TEST_F(Tree, ChartTypeAndColoursBeyondTheirRangesAreNotTaken) {
    const struct {
        const char* chartType;
        // 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1, so both would become a valid 1 if
        // cut to 32 bits. Both must read as 0.
        uint32_t read;
    } chartTypes[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}, {"4294967297", 0}, {"-4294967295", 0}, {"x", 0}};
    for (const auto& c : chartTypes) {
        // Starts from the opposite value, so that the check cannot pass just because the load left
        // the old number in place.
        risk->kpiChartType = 1 - c.read;
        Load(std::string("addperiod <name> \"P1\"\naddkpiconfiguration <KPIChartType> ") + c.chartType +
             " <KPICostsShown> 1023\n");
        EXPECT_EQ(risk->kpiChartType, c.read) << c.chartType;
    }
    Load("addperiod <name> \"P1\"\n"
         "addscenario <scenarioName> \"Kept\" <red> \"1\" <green> \"2\" <blue> \"255\"\n"
         "addscenario <scenarioName> \"Wide\" <red> \"4294967297\" <green> \"2\" <blue> \"3\"\n"
         "addscenario <scenarioName> \"Low\" <red> \"1\" <green> \"-4294967295\" <blue> \"3\"\n");
    EXPECT_EQ(risk->scenarioColor("Kept"), ChartColor::rgb(1, 2, 255));
    // Out of range: not the wrapped numbers (1, 2, 3) and (1, 1, 3), but colours of the turn.
    EXPECT_NE(risk->scenarioColor("Wide"), ChartColor::rgb(1, 2, 3));
    EXPECT_NE(risk->scenarioColor("Low"), ChartColor::rgb(1, 1, 3));
}

TEST_F(Tree, KpiColumnsPackIntoTheConfigurationText) {
    // Ten cost columns give 2^10 - 1 = 1023, and four percent columns give 2^4 - 1 = 15. With
    // column 0, which is in neither number, that makes the 15 columns.
    EXPECT_EQ(risk->packShownKpis(true), 1023u);
    EXPECT_EQ(risk->packShownKpis(false), 15u);
    EXPECT_EQ(risk->kpiConfigurationText(),
              "<scenarioIncludePenaltyCost> false <KPIChartType> 0 <KPICostsShown> 1023 <KPIPercentsShown> 15");
    // Bit n stands for column n + 1. 5 is binary 101, so bits 0 and 2 show columns 1 and 3 and
    // hide the other cost columns up to 10.
    risk->setShownCostKpis(5);
    EXPECT_TRUE(risk->isKpiShown(1));
    EXPECT_FALSE(risk->isKpiShown(2));
    EXPECT_TRUE(risk->isKpiShown(3));
    EXPECT_FALSE(risk->isKpiShown(10));
    EXPECT_EQ(risk->packShownKpis(true), 5u);
    EXPECT_EQ(risk->shownValueKpiCount(), 2);
    // Eight of the 15 columns are hidden, which leaves column 0, two cost columns and the four
    // percent columns.
    EXPECT_EQ(risk->kpiNames(false).size(), 7);
    // Valid indexes run from 0 to 14; one past the end counts as not shown.
    EXPECT_FALSE(risk->isKpiShown(15));
    risk->showKpiGroup(0);
    EXPECT_EQ(risk->packShownKpis(true), 1023u);
}

TEST_F(Tree, PenaltySwitchNotifiesOnlyOnChange) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    QSignalSpy changed(NotificationManager::instance(), &NotificationManager::KPIResultChangedSignal);
    QSignalSpy costs(NotificationManager::instance(), &NotificationManager::ScenariosIncludeCostsChangedSignal);
    // The switch is off already, so setting it to the same value sends nothing.
    risk->setIncludePenaltyCosts(false);
    EXPECT_EQ(costs.count(), 0);
    risk->setIncludePenaltyCosts(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(costs.count(), 1);
    // The switch lives in the manager beyond this test, so it goes back to off.
    risk->setIncludePenaltyCosts(false);
}

TEST_F(Tree, KpisGoToTheRunningScenarioElseTheWorkingCopy) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    // No scenario is running, so the costs need a place to go: the manager creates the working
    // copy, named "Baseline", and leaves currentScenario empty.
    risk->addCategoryCosts("Supply", {3, 4});
    ASSERT_NE(risk->workingCopy(), nullptr);
    EXPECT_EQ(risk->workingCopy()->name(), "Baseline");
    EXPECT_DOUBLE_EQ(risk->workingCopy()->kpis().supplyCost[0], 3);
    EXPECT_TRUE(risk->currentScenario.isEmpty());
    risk->setCurrentScenario("S");
    scen::ScenarioKpis* record = risk->addCostRecord("A:B", "D:7", 1, "x", "Inventory", {2, 2});
    ASSERT_NE(record, nullptr);
    // Adds to the returned record and to the scenario's own totals, which is why laborAvailable of
    // S is checked further down.
    risk->addLaborUsage(record, 5, 10);
    risk->addLaborUsage(record, 5, 1e20);  // no limit: nothing counts
    EXPECT_DOUBLE_EQ(record->laborUsed, 5);
    // Without the second key no record is made: the call gives null and the count of S below stays
    // at 1.
    EXPECT_EQ(risk->addCostRecord("A:B", "", 1, "x", "Inventory", {2, 2}), nullptr);
    const scen::Scenario& s = risk->scenarioRef("S");
    EXPECT_DOUBLE_EQ(s.kpis().laborAvailable, 10);
    EXPECT_EQ(s.costRecords().size(), 1u);
    risk->setCurrentScenario("");
    // Every solve starts without the working copy.
    ASSERT_NE(risk->workingCopy(), nullptr);
    ASSERT_NE(SolveHooks().discardWorkingCopy, nullptr);
    // The hook is called directly here, so its effect is tested without running a solve.
    SolveHooks().discardWorkingCopy();
    EXPECT_EQ(risk->workingCopy(), nullptr);
}

TEST_F(Tree, SolveSeriesComeFromTheRunningScenario) {
    Root* root = CurrentModelRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(risk->createScenario("S", QString()));
    risk->setScenarioDemandSeries("S", "Demand 2");
    risk->setScenarioSafetyStockSeries("S", "Safety Stock 1");
    risk->setCurrentScenario("S");
    // Copies the running scenario's series names and its own name into the model root, which the
    // checks below read directly.
    risk->prepareSolveSeries();
    EXPECT_STREQ(root->demandSeries, "Demand 2");
    EXPECT_STREQ(root->safetyStockSeries, "Safety Stock 1");
    EXPECT_STREQ(root->solvedScenario, "S");
    EXPECT_EQ(risk->getDemandSeries(), "Demand 2");
    EXPECT_STREQ(CurrentDemandSeries(nullptr), "Demand 2");
    EXPECT_EQ(risk->solvedScenarioName(), "S");
    risk->setCurrentScenario("");
    risk->prepareSolveSeries();
    // With no running scenario both series fall back to "Baseline" and the solved name is empty,
    // so nothing of S carries over into the next solve.
    EXPECT_STREQ(root->demandSeries, "Baseline");
    EXPECT_STREQ(root->safetyStockSeries, "Baseline");
    EXPECT_STREQ(root->solvedScenario, "");
}

TEST_F(Tree, ErpRowsOfTheCurrentScenario) {
    ASSERT_TRUE(risk->createScenario("S", QString()));
    risk->setCurrentScenario("S");
    risk->addCostRecord("A:B", "D:7", 0, "", "Manufacturing", {1, 1});
    risk->addDemandRecord("", "A:B", "D:7", "North", 0, "Demand", {-2, -2});
    int rows = 0, ends = 0;
    const auto count = [&](const scen::Scenario&, const scen::ScenarioKpis&) { ++rows; };
    // The first callback says whether to write at all, the second takes each row and the third
    // closes the output. The closing call comes even when there are no rows, so ends is 1.
    risk->writeScenarioKpiRows([] { return true; }, count, [&] { ++ends; });
    EXPECT_EQ(rows, 0);  // no KPI results yet
    EXPECT_EQ(ends, 1);
    // The block becomes valid; the records stay.
    risk->findScenario("S")->kpis().valid = true;
    std::vector<QString> categories;
    risk->writeScenarioKpiRows([] { return true; },
                               [&](const scen::Scenario&, const scen::ScenarioKpis& r) {
                                   categories.push_back(r.customerKey);
                                   ++rows;
                               },
                               [&] { ++ends; });
    // One demand record and one cost record. The rows appear only now, although both were added
    // before the block became valid.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(categories.front(), "North");  // demand records first
    // In the shape publishing walks: the scenario's name and the record's row ("" for none to write).
    std::vector<std::string> walked;
    ScenarioKpiRowWalk([&](const std::string& scenario, const std::string& row) { walked.push_back(scenario + row); });
    ASSERT_EQ(walked.size(), 2u);
    // Only the start of the row is compared. Keys are split at the colon and written with the
    // second part first: "A:B" gives "B","A" and "D:7" gives "7","D".
    EXPECT_EQ(walked[0].rfind("S,\"-23453\",\"-23453\",\"B\",\"A\",\"7\",\"D\",\"-23453\",\"-23453\",\"North\"", 0), 0u)
        << walked[0];
    risk->writeScenarioKpiRows([] { return false; }, count, [&] { ++ends; });
    // When the first callback refuses, neither rows nor the closing call follow, so the count
    // stays at 2.
    EXPECT_EQ(ends, 2);
    risk->addTravelDistance("I:1", 0, "Truck", 2);
    int distances = 0;
    // The closing callback may be null.
    risk->writeTravelDistanceRows([] { return true; },
                                  [&](const QString&, const QString&, uint32_t, double) { ++distances; }, nullptr);
    EXPECT_EQ(distances, 1);
    TravelDistanceRowWalk([&](const std::string& item, const std::string& mode, uint32_t period, double value) {
        EXPECT_EQ(item + "|" + mode, "I:1|Truck");
        EXPECT_EQ(period, 0u);
        EXPECT_DOUBLE_EQ(value, 2);
        ++distances;
    });
    // Both walks add to the same counter: one distance from the writer and one from the walk that
    // publishing uses.
    EXPECT_EQ(distances, 2);
    risk->clearTravelDistances();
    // Leaves no running scenario behind, since later tests expect KPIs without one to go to the
    // working copy.
    risk->setCurrentScenario("");
}

}  // namespace
