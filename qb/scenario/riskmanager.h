// The risk manager (RiskManager): the one owner of the scenarios and events of the loaded model, kept
// in a tree "Scenarios & Events" -> "Scenarios", "Events" -> "Planned", "Unplanned"; the scenario
// colours, the KPI display settings, the scenario run state the find, replace and solve code reads,
// the "Baseline" working copy that receives the KPIs of a plain solve, the travel distance store, and
// the signals that tell the views of every change. Names are compared exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "scenario/event.h"
#include "scenario/scenario.h"
#include "scenario/traveldistances.h"

class SaveFileManager;

// The longest scenario name the model file reads back; a longer one stops the reading at its line.
inline constexpr int kMaxScenarioNameLength = 255;

class RiskManager : public QObject {
    Q_OBJECT

public:
    static RiskManager* instance();
    ~RiskManager() override;

    // ---- Run state, read and written directly by the scenario run and its callers.
    bool scenarioRunning = false;
    QString currentScenario;
    QString queryPeriodRange;
    bool skipScenarioCommands = false;
    bool solvingUnplannedEvents = false;

    // currentScenario = name; a scenario runs exactly when the name is not empty.
    void setCurrentScenario(const QString& name);
    // The run state back to its values after construction.
    void resetRunState();

    // ---- Scenario run (scenariorun.cpp, lpstore.cpp).
    // The steps of a run (see RunScenario, scenariorun.h). The name is the scenario's.
    bool runStartScripts(const QString& name);
    bool runEndScripts(const QString& name);
    bool loadScenarioReports(scen::Scenario* scenario);
    // The find-and-replace queries of the linked events of one type (0 planned, 1 unplanned), each
    // restricted to the event's period range.
    void applyScenarioFindReplace(const QString& name, uint32_t eventType);
    // The import files of the linked events of one type; false at the first file that fails.
    bool importScenarioFiles(const QString& name, uint32_t eventType);
    void applyScenarioView(const QString& name);
    // The text of the last run's status.
    QString runStatusText() const;
    // The stored LP solution: emptied; filled with the column values of the solver's current
    // solution (false when the solver has none to give; the values then stay zero), each noted
    // with the bucket and LP entry it belongs to. savedSolution() is indexed by the columns of the
    // problem it was stored from.
    void clearSavedSolution();
    bool saveSolution();
    const std::vector<double>& savedSolution() const;
    // Walk callback of the solve (object: a node or an arc): every LP column of its buckets, and of
    // a node's attach links, whose period comes before the period named unplannedStartPeriod is
    // fixed at the value stored for that bucket's entry, whatever column it has now. A bucket
    // without a stored value (added since, as by an event's import file) stays free.
    static int fixPeriodsBeforeStart(void* context, void* object);

    // The model root's "Demand Series", "Safety Stock Series" and "Solved Scenario".
    QString getDemandSeries() const;
    QString getSafetyStockSeries() const;
    QString solvedScenarioName() const;
    // Before every solve: the running scenario's series and name into the root, else "Baseline",
    // "Baseline" and an empty text.
    void prepareSolveSeries();

    // ---- Tree.
    // The run state, chart type and colour turn back to their start, a new tree of five groups, no
    // working copy. The shown KPI flags stay.
    void buildTree();
    // Deletes every event and scenario and the groups (only deleteAllScenariosAndEventsSignal).
    void clearScenariosAndEvents();
    // Empties every scenario's report list (a reload during a run keeps the tree).
    void clearScenarioReports();

    scen::Scenario* findScenario(const QString& name) const;
    bool scenarioExists(const QString& name) const { return findScenario(name) != nullptr; }
    // The scenario below "Scenarios", or a shared empty one.
    const scen::Scenario& scenarioRef(const QString& name) const;
    scen::RiskManagementGroup* findGroup(const QString& name) const;
    scen::RiskManagementGroup* scenariosGroup() const { return findGroup(QStringLiteral("Scenarios")); }
    scen::RiskManagementGroup* eventsGroup() const { return findGroup(QStringLiteral("Events")); }
    QStringList scenarioNames() const;
    QStringList kpiScenarioNames() const;
    QStringList scenarioEventNames(const QString& scenario) const;
    bool isEventLinkedToScenario(const QString& event, const QString& scenario) const;
    scen::ChartColor scenarioColor(const QString& name) const;
    bool isScenarioInKpi(const QString& name) const;
    bool isExcludedFromKpi(const QString& name) const { return !isScenarioInKpi(name); }
    bool isRunFromBaseline(const QString& name) const;
    bool isSetAsBaseline(const QString& name) const;
    bool scenarioHasKpiResults(const QString& name) const;
    bool scenarioKpiValues(const QString& name, QStringList& values, bool fullPrecision) const;

    // ---- Scenario changes.
    bool createScenario(const QString& name, const QString& description);
    bool addScenario(const scen::Scenario& scenario);
    bool duplicateScenario(const QString& name);
    QString copyScenarioName(const QString& name) const;
    QString newScenarioName() const;
    bool renameScenario(const QString& oldName, const QString& newName);
    bool deleteScenario(const QString& name);
    // The stored scenario of the edited one's name takes over its settings and events.
    bool updateScenario(const scen::Scenario& edited);
    void setScenarioDescription(const QString& name, const QString& text);
    bool setScenarioView(const QString& name, const QString& view);
    // The scenarios that apply the view `from` apply `to` instead (none when empty), so that a view
    // renamed or deleted leaves no scenario naming a view the model no longer holds.
    void replaceViewInScenarios(const QString& from, const QString& to);
    bool setScenarioDemandSeries(const QString& name, const QString& series);
    bool setScenarioSafetyStockSeries(const QString& name, const QString& series);
    bool addReportToScenario(const QString& name, const QString& report);
    // The scenarios that list the report query `from` (a display name) list `to` in its place, or
    // drop it when `to` is empty or listed already: a report deleted or renamed leaves no scenario
    // naming a report the model no longer holds.
    void replaceReportInScenarios(const QString& from, const QString& to);
    bool addStartScriptToScenario(const QString& name, const QString& path);
    bool addEndScriptToScenario(const QString& name, const QString& path);
    bool linkEventToScenario(const QString& event, const QString& scenario);
    bool unlinkEventFromScenario(const QString& event, const QString& scenario);
    bool unlinkAllEvents(const QString& scenario);
    bool setEventPeriodRange(const QString& event, const QString& scenario, const scen::PeriodRange& range);
    void setScenarioColor(const QString& name, const scen::ChartColor& color);
    void setScenarioInKpi(const QString& name, bool on, bool notify);
    void toggleScenarioInKpi(const QString& name);
    void setRunFromBaseline(const QString& name, bool on);
    void setSetAsBaseline(const QString& name, bool on);
    bool setScenarioKpis(const QString& name, const scen::ScenarioKpis& kpis);
    scen::ChartColor nextScenarioColor();

    // ---- Events.
    scen::Event* findEvent(const QString& name) const;
    bool eventExists(const QString& name) const { return findEvent(name) != nullptr; }
    // The event, or a shared empty one (type 2).
    const scen::Event& eventRef(const QString& name) const;
    // 0 planned, 1 unplanned, 2 unknown.
    uint32_t eventType(const QString& name) const;
    QStringList plannedEventNames() const;
    QStringList unplannedEventNames() const;
    bool isEventInGroup(const QString& event, const QString& group) const;
    int eventCountInGroup(const QString& group) const;
    bool createEvent(const QString& name, uint32_t type, const QString& description);
    bool addEvent(const scen::Event& event);
    bool duplicateEvent(const QString& name);
    QString copyEventName(const QString& name) const;
    QString newEventName() const;
    bool renameEvent(const QString& oldName, const QString& newName);
    bool deleteEvent(const QString& name);
    bool deleteEventsInGroup(const QString& group);
    // The stored event of the edited one's name takes over its description, import files, texts and
    // queries; the queries move (the edited event is left without any).
    bool updateEvent(scen::Event& edited);
    void setEventDescription(const QString& name, const QString& text);

    // ---- KPI display settings.
    bool isKpiShown(int i) const;
    void setKpiShown(int i, bool on);
    void showKpiGroup(int group);
    void setShownCostKpis(uint32_t bits);
    void setShownPercentKpis(uint32_t bits);
    uint32_t packShownKpis(bool costGroup) const;
    int shownKpiCount() const;
    int shownValueKpiCount() const;
    int shownPercentKpiCount() const;
    QStringList kpiNames(bool all) const;
    bool includePenaltyCosts() const { return includePenaltyCosts_; }
    void setIncludePenaltyCosts(bool on);
    // The value of the model file's "addKPIConfiguration" line.
    QString kpiConfigurationText() const;
    // The chart page of the KPI analysis view (0 or 1), kept here by that view.
    uint32_t kpiChartType = 0;

    // ---- KPI collection: into the running scenario, else the working copy.
    scen::Scenario* kpiTarget();
    scen::Scenario* workingCopy() const { return workingCopy_; }
    scen::Scenario* createBaselineWorkingCopy();
    void discardWorkingCopy();
    void addCategoryCosts(const QString& category, const scen::CostPair& costs);
    scen::ScenarioKpis* addCostRecord(const char* organizationKey, const char* itemKey, int32_t periodIndex,
                                      const char* thirdKey, const QString& category, const scen::CostPair& costs);
    scen::ScenarioKpis* addDemandRecord(const char* sourceOrganizationKey, const char* organizationKey,
                                        const char* itemKey, const char* customerKey, int32_t periodIndex,
                                        const QString& category, const scen::CostPair& costs);
    void addLaborUsage(scen::ScenarioKpis* record, double used, double available);
    void addMachineUsage(scen::ScenarioKpis* record, double used, double available);
    void addDemandFill(scen::ScenarioKpis* record, double met, double demand);
    void addSeriesDemandFill(scen::ScenarioKpis* record, double met, double baseDemand, double demand1,
                             double demand2);
    // The result update of a solved model (nothing without "Last Solved"): the bucket KPIs, travel
    // distances and facility costs into the running scenario (with the cost cross-check), else into a
    // new "Baseline" working copy. The solve, the load and GUI start call it outside a run; the
    // scenario run calls it itself.
    void updateKpis();
    // Every scenario's event ranges against the model's periods: an end no period has becomes the
    // start, a start none has becomes the end, both missing become the first period's name.
    void refreshEventPeriodRanges();
    // A period's new name into every scenario's event ranges that name it by its old one.
    void renameEventPeriod(const QString& oldName, const QString& newName);

    // ---- Travel distances of the last KPI collection.
    void addTravelDistance(const char* itemKey, uint32_t periodIndex, const char* mode, double value);
    void clearTravelDistances() { travelDistances_.clear(); }
    const scen::TravelDistanceStore& travelDistances() const { return travelDistances_; }

    // ---- Output.
    // Every event (each name once), then every scenario: events precede the lines that name them.
    void saveScenariosAndEvents(SaveFileManager* manager);
    // "\nScenario Name: %s\n", "\tEvent %d: %s\n" per event, "\n", on standard output.
    void printScenarios() const;
    // The ERP rows of the scenario named currentScenario (the working copy when the name is empty);
    // isOpen and end are the writer's open test and end of output (either may be empty).
    void writeScenarioKpiRows(const std::function<bool()>& isOpen, const scen::KpiRowWriter& row,
                              const std::function<void()>& end);
    void writeTravelDistanceRows(const std::function<bool()>& isOpen, const scen::TravelDistanceRowWriter& row,
                                 const std::function<void()>& end);

signals:
    void addEventSignal(QString event, QString group);
    void duplicatedEventSignal();
    void deleteEventSignal(QString event, QString group);
    void renameEventSignal(QString oldName, QString newName, QString group);
    void addScenarioSignal(QString scenario);
    void addNewChartScenarioSignal(QString scenario);
    void removeChartScenarioSignal(QString scenario);
    void duplicateScenarioSignal(QString scenario);
    void deleteScenarioSignal(QString scenario);
    void renameScenarioSignal(QString oldName, QString newName);
    void linkEventToScenarioSignal(QString event, QString scenario);
    void removeLinkEventToScenarioSignal(QString event, QString scenario);
    void deleteAllScenariosAndEventsSignal();
    void changeScenarioColorSignal(QString scenario, scen::ChartColor color);
    void updateShownKpisSignal();

private:
    RiskManager();
    bool addScenarioCopy(const scen::Scenario& scenario, const QStringList& linkOrder, bool* added);
    QList<scen::Scenario*> scenarios() const;
    QList<scen::Event*> eventsBelow(const QString& group) const;
    // The notification hub's signals.
    void notifyKpiResultChanged(const QString& scenario);
    void notifyScenariosIncludeInKpiChanged();
    void notifyScenariosIncludeCostsChanged();

    scen::RiskManagementGroup* treeRoot_ = nullptr;
    uint32_t nextColorIndex_ = 0;
    bool shownKpis_[scen::kKpiColumnCount];
    bool includePenaltyCosts_ = false;
    scen::Scenario* workingCopy_ = nullptr;
    scen::TravelDistanceStore travelDistances_;
};

// Start-up: the solve driver writes the solve series through the risk manager before every solve.
void RegisterRiskManagerHooks();
// Start-up of the KPI collection: the bucket KPI and facility cost methods, the result update after a
// solve (after the alerts) and after a load, the event ranges after a period change or a load.
void InstallKpiCollection();

// The ERP rows in the shape of the publishing side's row walks (PublishDataHooks, assigned at start-up
// by the engine start, which sits above both): each valid KPI record of the scenario being run (the
// working copy when none is) as its scenario's name and csvRow; each travel distance total in key order.
void ScenarioKpiRowWalk(const std::function<void(const std::string& scenarioName, const std::string& kpiRow)>& row);
void TravelDistanceRowWalk(
    const std::function<void(const std::string& itemKey, const std::string& mode, uint32_t periodIndex, double distance)>&
        row);
