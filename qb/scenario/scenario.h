// A scenario of the scenario tree (scen::Scenario): one what-if set-up of the model (report queries,
// start and end scripts, view, demand and safety-stock series, the linked events with the period
// range of each, chart colour) with the KPI block of its last run and the KPI records of the ERP
// export; and the plain groups of the tree (scen::RiskManagementGroup). Not the model class 103.
#pragma once

#include <deque>
#include <functional>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "groups/modeltree.h"
#include "scenario/scenariokpis.h"

struct MatchChange;

namespace scen {

// A chart colour: red, green, blue (full opacity), or none.
struct ChartColor {
    int red = 0, green = 0, blue = 0;
    bool valid = false;
    static ChartColor rgb(int r, int g, int b) { return ChartColor{r, g, b, true}; }
    bool operator==(const ChartColor&) const = default;
};

// (start period name, end period name).
using PeriodRange = QPair<QString, QString>;
// Event name -> its range, in name order.
using PeriodRangeMap = QMap<QString, PeriodRange>;

// The five groups of the tree; they write nothing themselves.
class RiskManagementGroup : public ModelTreeGroup {
public:
    using ModelTreeGroup::ModelTreeGroup;
    void save(SaveFileManager*) override {}
};

// The row writer of the ERP KPI file (the publishing side's WriteKpisCsvRow): it puts its own columns
// in front of the record's csvRow and writes the row when that is not empty.
class Scenario;
using KpiRowWriter = std::function<void(const Scenario& scenario, const ScenarioKpis& record)>;

class Scenario : public ModelTreeGroup {
public:
    Scenario(const QString& name, const QString& description);
    // Copies everything but the linked events and the colour.
    Scenario(const Scenario& other);
    Scenario& operator=(const Scenario&) = delete;
    // Unlinks its events (an event no group holds any more goes with it).
    ~Scenario() override;

    // The scenario's lines of the model command file.
    void save(SaveFileManager* manager) override;

    QString escapedDescription() const;
    void setDescriptionFromText(const QString& text);

    // Reports and scripts: no empty text, no duplicate.
    const QStringList& reports() const { return reports_; }
    bool hasReport(const QString& name) const { return reports_.contains(name); }
    // Only a report query the report manager knows with an existing report file.
    void addReport(const QString& name);
    void setReports(const QStringList& list) { reports_ = list; }
    void clearReports() { reports_.clear(); }
    const QStringList& startScripts() const { return startScripts_; }
    const QStringList& endScripts() const { return endScripts_; }
    void addStartScript(const QString& path);
    void addEndScript(const QString& path);
    void setStartScripts(const QStringList& list) { startScripts_ = list; }
    void setEndScripts(const QStringList& list) { endScripts_ = list; }

    const QString& view() const { return view_; }
    void setView(const QString& view) { view_ = view; }
    const QString& demandSeries() const { return demandSeries_; }
    void setDemandSeries(const QString& series) { demandSeries_ = series; }
    const QString& safetyStockSeries() const { return safetyStockSeries_; }
    void setSafetyStockSeries(const QString& series) { safetyStockSeries_ = series; }
    const ChartColor& color() const { return color_; }
    void setColor(const ChartColor& color) { color_ = color; }
    bool showInKpiView() const { return showInKpiView_; }
    void setShowInKpiView(bool on) { showInKpiView_ = on; }
    bool runFromBaseline() const { return runFromBaseline_; }
    void setRunFromBaseline(bool on) { runFromBaseline_ = on; }
    bool setAsBaseline() const { return setAsBaseline_; }
    void setSetAsBaseline(bool on) { setAsBaseline_ = on; }

    // Events. linkEvent adds the manager's event as a child with the range (first period, last
    // period) unless a range is kept for it already.
    bool linkEvent(const QString& event);
    bool unlinkEvent(const QString& event);
    QStringList eventNames() const;
    PeriodRange eventPeriodRange(const QString& event) const { return ranges_.value(event); }
    const PeriodRangeMap& eventPeriodRanges() const { return ranges_; }
    // The range replaces the event's; refused (leaving none) when the end period comes first.
    bool setEventPeriodRange(const QString& event, const PeriodRange& range);
    void setEventPeriodRanges(const PeriodRangeMap& map) { ranges_ = map; }
    bool renameEventLink(const QString& oldName, const QString& newName);

    // KPI results and records.
    const ScenarioKpis& kpis() const { return kpis_; }
    ScenarioKpis& kpis() { return kpis_; }
    void setKpis(const ScenarioKpis& kpis) { kpis_ = kpis; }
    bool hasKpiResults() const { return kpis_.valid; }
    void resetKpis();
    void finalizeKpis(double facilityFixed, double facilityStartupShutdown);
    void computeUtilizations();
    QStringList kpiValueTexts(bool fullPrecision, bool includePenaltyCosts) const {
        return kpis_.valueTexts(fullPrecision, includePenaltyCosts);
    }
    void addLaborUsage(ScenarioKpis* record, double used, double available);
    void addMachineUsage(ScenarioKpis* record, double used, double available);
    void addDemandFill(ScenarioKpis* record, double met, double total);
    // feasibilityTolerance: the solver's; quantities below it on both sides add nothing.
    void addSeriesDemandFill(ScenarioKpis* record, const QString& series, double met, double baseDemand,
                             double demand1, double demand2, double feasibilityTolerance);
    // The new record, or null when a key is missing.
    ScenarioKpis* addCostRecord(const char* organizationKey, const char* itemKey, const char* thirdKey,
                                int32_t periodIndex, const QString& category, const CostPair& costs);
    ScenarioKpis* addDemandRecord(const char* sourceOrganizationKey, const char* organizationKey,
                                  const char* itemKey, const char* customerKey, int32_t periodIndex,
                                  const QString& category, const CostPair& costs);
    const std::deque<ScenarioKpis>& costRecords() const { return costRecords_; }
    const std::deque<ScenarioKpis>& demandRecords() const { return demandRecords_; }
    // The valid demand records, then the valid cost records, through the row writer.
    void writeKpiCsvRows(const KpiRowWriter& row) const;

private:
    QStringList reports_;
    QStringList startScripts_;
    QStringList endScripts_;
    QString view_;
    QString demandSeries_{QStringLiteral("Baseline")};
    QString safetyStockSeries_{QStringLiteral("Baseline")};
    ChartColor color_;
    PeriodRangeMap ranges_;
    ScenarioKpis kpis_;
    // Deques: a record handed out stays where it is while later ones are appended.
    std::deque<ScenarioKpis> costRecords_;
    std::deque<ScenarioKpis> demandRecords_;
    bool showInKpiView_ = true;
    bool runFromBaseline_ = false;
    bool setAsBaseline_ = false;
};

}  // namespace scen

namespace scen {

// What the scenarios use of the libraries above them, registered at start-up.
struct ScenarioServiceHooks {
    // The report query manager knows a report query of that display name and its file exists
    // (registered by the report query library). Null: no report is accepted.
    bool (*reportQueryUsable)(const QString& displayName) = nullptr;

    // ---- The scenario run's services of the find/replace and report query library (registered
    // with it; null: the step logs as failing, see scenariorun.cpp).
    // A saved find-and-replace query applied as the find and replace dialog applies it, and its
    // twin for the unplanned events (the find without its epilogue).
    void (*applyMatchChange)(MatchChange* query) = nullptr;
    void (*applyEventMatchChange)(MatchChange* query) = nullptr;
    // Opens the report query of that display name: -1 no such query, 0 it could not be loaded (no
    // current query, its file missing or not loaded), 1 loaded.
    int (*openReportQuery)(const QString& displayName) = nullptr;
    // Runs the scenario's report queries (MatchMGT::applyScenarioMgts); false when their solution
    // file could not be written.
    bool (*applyScenarioReports)(Scenario* scenario) = nullptr;
    // The window side of a run: painting of the network display and the map view's refresh held
    // (true) and resumed (false). Null in console use.
    void (*suspendDisplay)(bool suspend) = nullptr;
};
ScenarioServiceHooks& ScenarioHooks();

}  // namespace scen
