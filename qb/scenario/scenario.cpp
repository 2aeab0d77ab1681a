// Scenarios of the scenario tree: lists, series, linked events with their period ranges, and the KPI
// block with the records of the ERP export.
#include "scenario/scenario.h"

#include <cmath>

#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "scenario/event.h"
#include "scenario/riskmanager.h"
#include "symfile/symlookup.h"

namespace scen {

// The one shared hook set is built on the first call and returned by reference, so a hook assigned
// through it is seen by every later caller.
ScenarioServiceHooks& ScenarioHooks() {
    static ScenarioServiceHooks hooks;
    return hooks;
}

namespace {

// Returns false for an empty text or one already listed, so the list keeps its first-added order
// without repeats. The comparison is case-sensitive.
bool AddUnique(QStringList& list, const QString& text) {
    if (text.isEmpty() || list.contains(text)) return false;
    list.append(text);
    return true;
}

// A null period gives an empty name, which lets linkEvent build a range even when there is no
// model or no period.
QString PeriodName(const Period* period) { return period ? QString::fromUtf8(period->name) : QString(); }

// The link is stored in the nested base record, so the cast back is right only while the chain
// holds nothing but periods.
Period* NextPeriod(const Period* period) { return reinterpret_cast<Period*>(period->base.base.base.next); }

}  // namespace

Scenario::Scenario(const QString& name, const QString& description) : ModelTreeGroup(name, description) {}

// The base receives just the name and description, so the copy starts without linked events
// although it already carries their ranges. linkEvent leaves an existing range alone, so an event
// linked to the copy afterwards gets the range it had in the source.
Scenario::Scenario(const Scenario& other)
    : ModelTreeGroup(other.name(), other.description()),
      reports_(other.reports_),
      startScripts_(other.startScripts_),
      endScripts_(other.endScripts_),
      view_(other.view_),
      demandSeries_(other.demandSeries_),
      safetyStockSeries_(other.safetyStockSeries_),
      ranges_(other.ranges_),
      kpis_(other.kpis_),
      costRecords_(other.costRecords_),
      demandRecords_(other.demandRecords_),
      showInKpiView_(other.showInKpiView_),
      runFromBaseline_(other.runFromBaseline_),
      setAsBaseline_(other.setAsBaseline_) {}

Scenario::~Scenario() {
    ranges_.clear();
    resetKpis();
    // The linked events leave this scenario; one that no group holds any more goes with it.
    const QList<ModelTreeComponent*> linked = children_;
    // Walks a copy of the child list, so that detaching cannot disturb the iteration. The parent
    // count is read after the detach, when this scenario no longer counts: an event still held by
    // another group stays above zero and survives.
    for (ModelTreeComponent* child : linked) {
        child->detachFrom(this);
        if (child->parentCount() == 0) {
            child->deleteDescendants();
            delete child;
        }
    }
}

QString Scenario::escapedDescription() const { return EscapeDescription(description()); }
void Scenario::setDescriptionFromText(const QString& text) { setDescription(UnescapeDescription(text)); }

// The report is taken only if the reportQueryUsable hook is set and accepts the name. Until that
// hook is assigned, every report is dropped silently.
void Scenario::addReport(const QString& name) {
    if (name.isEmpty() || reports_.contains(name)) return;
    if (!ScenarioHooks().reportQueryUsable || !ScenarioHooks().reportQueryUsable(name)) return;
    reports_.append(name);
}

void Scenario::addStartScript(const QString& path) { AddUnique(startScripts_, path); }
void Scenario::addEndScript(const QString& path) { AddUnique(endScripts_, path); }

// The range is stored only after the event was found and added, so a failed link leaves ranges_ as
// it was.
bool Scenario::linkEvent(const QString& event) {
    if (hasChildNamed(event)) return false;
    Event* linked = RiskManager::instance()->findEvent(event);
    if (linked == nullptr || !add(linked)) return false;
    // A new link covers the whole horizon, from the first to the last period. A range already
    // stored under this name, such as one brought in by the copy constructor, wins over that
    // default.
    if (!ranges_.contains(event)) {
        const Root* root = CurrentModelRoot();
        ranges_.insert(event, PeriodRange(PeriodName(root ? root->firstPeriod : nullptr),
                                          PeriodName(root ? root->lastPeriod : nullptr)));
    }
    return true;
}

// An event unknown to the risk manager changes nothing. For a known one the range goes too, so
// linking it again starts from the full horizon.
bool Scenario::unlinkEvent(const QString& event) {
    if (RiskManager::instance()->findEvent(event) == nullptr) return false;
    ranges_.remove(event);
    return remove(event, true);
}

QStringList Scenario::eventNames() const {
    QStringList names;
    for (int i = 0; i < childCount(); ++i)
        if (dynamic_cast<Event*>(childAt(i)) != nullptr) names.append(childAt(i)->name());
    return names;
}

bool Scenario::setEventPeriodRange(const QString& event, const PeriodRange& range) {
    ranges_.remove(event);
    Root* root = CurrentModelRoot();
    const QByteArray startName = range.first.toUtf8(), endName = range.second.toUtf8();
    Period* start = root ? FindPeriodByExactName(root, startName.constData()) : nullptr;
    Period* end = root ? FindPeriodByExactName(root, endName.constData()) : nullptr;
    // Equal pointers mean the same period, two unknown names or no model, and need no order check;
    // unequal ones imply that root is not null. With periods P1, P2, P3, the range P3 to P1 meets
    // its end first and is refused, while P1 to P3 meets its start and passes. An unknown end
    // passes as well, but an unknown start with a known end is refused.
    if (start != end) {
        // Whichever of the two comes first in the period list decides.
        for (Period* p = root->firstPeriod; p != nullptr; p = NextPeriod(p)) {
            if (p == start) break;
            if (p == end) return false;
        }
    }
    ranges_.insert(event, range);
    return true;
}

// Moves only the range to the new key; the linked event itself is not touched. If the new name
// already has a range, that one stays and the old one is dropped.
bool Scenario::renameEventLink(const QString& oldName, const QString& newName) {
    if (!ranges_.contains(oldName)) return false;
    const PeriodRange range = ranges_.take(oldName);
    if (!ranges_.contains(newName)) ranges_.insert(newName, range);
    return true;
}

// Clearing the lists destroys the records, so pointers obtained from addCostRecord or
// addDemandRecord must not be used after this.
void Scenario::resetKpis() {
    kpis_.reset();
    costRecords_.clear();
    demandRecords_.clear();
}

// The totals and each valid record receive the same two facility amounts in full; nothing is
// apportioned between records here.
void Scenario::finalizeKpis(double facilityFixed, double facilityStartupShutdown) {
    kpis_.finalize(facilityFixed, facilityStartupShutdown);
    for (auto* records : {&demandRecords_, &costRecords_})
        for (ScenarioKpis& record : *records)
            if (record.valid) record.finalize(facilityFixed, facilityStartupShutdown);
}

// The totals work out their own utilizations instead of combining those of the records.
void Scenario::computeUtilizations() {
    kpis_.computeUtilizations();
    for (auto* records : {&demandRecords_, &costRecords_})
        for (ScenarioKpis& record : *records)
            if (record.valid) record.computeUtilizations();
}

namespace {
// The second quantity of a usage or fill must be a solver value for either to count.
void AddUsage(double ScenarioKpis::*used, double ScenarioKpis::*available, ScenarioKpis& block,
              ScenarioKpis* record, double usedValue, double availableValue) {
    // Skipping both values together keeps the two sums over the same entries; adding the used part
    // alone would distort their ratio.
    if (!IsFiniteQuantity(availableValue)) return;
    block.*used += usedValue;
    block.*available += availableValue;
    // The record is null when its keys were refused, yet the usage still counts in the scenario
    // totals.
    if (record != nullptr) {
        record->*used += usedValue;
        record->*available += availableValue;
    }
}
}  // namespace

void Scenario::addLaborUsage(ScenarioKpis* record, double used, double available) {
    AddUsage(&ScenarioKpis::laborUsed, &ScenarioKpis::laborAvailable, kpis_, record, used, available);
}
void Scenario::addMachineUsage(ScenarioKpis* record, double used, double available) {
    AddUsage(&ScenarioKpis::machineUsed, &ScenarioKpis::machineAvailable, kpis_, record, used, available);
}
// Demand met takes the place of the used quantity and total demand that of the available one, so
// an unusable total discards the met amount too.
void Scenario::addDemandFill(ScenarioKpis* record, double met, double total) {
    AddUsage(&ScenarioKpis::demandMet, &ScenarioKpis::demandTotal, kpis_, record, met, total);
}

void Scenario::addSeriesDemandFill(ScenarioKpis* record, const QString& series, double met, double baseDemand,
                                   double demand1, double demand2, double feasibilityTolerance) {
    double demand;
    bool known = true;
    if (series == QLatin1String("Baseline"))
        demand = baseDemand;
    else if (series == QLatin1String("Demand 1"))
        demand = demand1;
    else if (series == QLatin1String("Demand 2"))
        demand = demand2;
    else
        known = false, demand = 0;
    // With a tolerance of 0.001, met 0 against demand 0 is skipped, while met 0 against demand 50
    // is kept and counts as unfilled. A series with another name bypasses both tests.
    if (known) {
        if (feasibilityTolerance > std::abs(met) && feasibilityTolerance > std::abs(demand)) return;
        if (!IsFiniteQuantity(demand)) return;
    }
    kpis_.addDemandFill(series, met, baseDemand, demand1, demand2);
    if (record != nullptr) record->addDemandFill(series, met, baseDemand, demand1, demand2);
}

namespace {
// Stamps the record with the solution time and solve text the model holds at this moment. The
// valid flag set here is what finalizeKpis, computeUtilizations and writeKpiCsvRows test. The
// costs go into the record alone, not into the scenario totals.
ScenarioKpis NewRecord(int32_t periodIndex, const QString& category, const CostPair& costs) {
    ScenarioKpis record;
    record.periodIndex = periodIndex;
    if (const Root* root = CurrentModelRoot()) {
        record.solutionTime = root->solutionTime;
        record.lastSolved = QString::fromUtf8(root->lastSolved);
    }
    record.valid = true;
    record.addCategoryCosts(category, costs);
    return record;
}
bool Empty(const char* text) { return text == nullptr || text[0] == 0; }
}  // namespace

// Organization and item are required, the third key is optional. Each call appends, so repeated
// keys give separate records rather than a merged one.
ScenarioKpis* Scenario::addCostRecord(const char* organizationKey, const char* itemKey, const char* thirdKey,
                                      int32_t periodIndex, const QString& category, const CostPair& costs) {
    if (Empty(organizationKey) || Empty(itemKey)) return nullptr;
    ScenarioKpis record = NewRecord(periodIndex, category, costs);
    record.organizationKey = QString::fromUtf8(organizationKey);
    record.itemKey = QString::fromUtf8(itemKey);
    record.thirdKey = QString::fromUtf8(thirdKey ? thirdKey : "");
    costRecords_.push_back(record);
    // Points at the stored copy, not the local record, so that usage added through it reaches the
    // export.
    return &costRecords_.back();
}

// Needs an item and at least one of organization and customer: a customer without an organization
// is accepted, an item alone is not. Missing optional keys are stored as empty text.
ScenarioKpis* Scenario::addDemandRecord(const char* sourceOrganizationKey, const char* organizationKey,
                                        const char* itemKey, const char* customerKey, int32_t periodIndex,
                                        const QString& category, const CostPair& costs) {
    if ((Empty(organizationKey) && Empty(customerKey)) || Empty(itemKey)) return nullptr;
    ScenarioKpis record = NewRecord(periodIndex, category, costs);
    record.sourceOrganizationKey = QString::fromUtf8(sourceOrganizationKey ? sourceOrganizationKey : "");
    record.organizationKey = QString::fromUtf8(organizationKey ? organizationKey : "");
    record.itemKey = QString::fromUtf8(itemKey);
    record.customerKey = QString::fromUtf8(customerKey ? customerKey : "");
    demandRecords_.push_back(record);
    return &demandRecords_.back();
}

// Demand records come before cost records, each list in the order of its additions. An empty
// writer is turned away first, because calling it would throw.
void Scenario::writeKpiCsvRows(const KpiRowWriter& row) const {
    if (!row) return;
    for (const auto* records : {&demandRecords_, &costRecords_})
        for (const ScenarioKpis& record : *records)
            if (record.valid) row(*this, record);
}

}  // namespace scen
