// The risk manager: the scenario and event tree with its lookups and changes, the KPI display
// settings, the KPI collection target with the working copy, the travel distances, the solve series
// and the output of scenarios, events and KPI rows.
#include "scenario/riskmanager.h"

#include <cstdio>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "scenario/notificationmanager.h"
#include "solver/solve.h"
#include "solver/lpsolver.h"

using scen::ChartColor;
using scen::Event;
using scen::RiskManagementGroup;
using scen::ScenarioKpis;

namespace {

// These names serve as lookup keys: findGroup compares them exactly, isEventInGroup and
// eventCountInGroup take them as arguments, and the event signals carry them. They therefore stay
// untranslated, unlike the texts that go through Tr.
const QString kRootGroup = QStringLiteral("Scenarios & Events");
const QString kScenarios = QStringLiteral("Scenarios");
const QString kEvents = QStringLiteral("Events");
const QString kPlanned = QStringLiteral("Planned");
const QString kUnplanned = QStringLiteral("Unplanned");

// The colours handed out in turn; 13 and 14 are no colour.
const ChartColor kChartColors[15] = {
    ChartColor::rgb(0, 170, 255),   ChartColor::rgb(206, 154, 255), ChartColor::rgb(255, 170, 0),
    ChartColor::rgb(157, 230, 122), ChartColor::rgb(128, 164, 214), ChartColor::rgb(189, 183, 107),
    ChartColor::rgb(43, 124, 146),  ChartColor::rgb(43, 124, 146),  ChartColor::rgb(43, 124, 146),
    ChartColor::rgb(207, 224, 241), ChartColor::rgb(255, 105, 180), ChartColor::rgb(255, 255, 127),
    ChartColor::rgb(206, 170, 255), ChartColor{},                   ChartColor{},
};

QString Tr(const char* text) { return RiskManager::tr(text); }

void LogNoScenario(const QString& name) {
    LogPrintf("Error - Scenario <%s> does not exist!\n", name.toUtf8().constData());
}

void Modified() { SetModelModified(true); }

// The first free name of base + separator + n for n = 1..999, else base.
template <typename Taken>
QString FreeName(const QString& base, const QString& separator, Taken taken) {
    // With base "Copy of Plan" and separator "_", the first candidate is "Copy of Plan_1", then
    // "Copy of Plan_2" if that one is taken. The bare base is not tried, so even the first copy
    // carries a number.
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = base + separator + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
    // Reached only when all 999 numbers are taken. The base is returned without asking taken, so
    // the caller must still be ready for the name to be refused when it is added.
    return base;
}

// A null text in the model root becomes a null QString, so callers can treat an unset series like
// an empty one.
QString RootText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

RiskManager* RiskManager::instance() {
    // Lives until the program ends; never destroyed at exit, when the object system may be gone.
    static RiskManager* manager = new RiskManager;
    return manager;
}

RiskManager::RiskManager() {
    setObjectName(QStringLiteral("RiskManager"));
    // Every KPI column starts visible. buildTree does not touch these flags, so the user's choice
    // of columns outlives a rebuild of the tree.
    for (bool& shown : shownKpis_) shown = true;
    buildTree();
}

RiskManager::~RiskManager() {
    // An event hangs below its group and also below each scenario that links it. The links are cut
    // first, then the events go, and the tree comes last, so that no scenario still refers to an
    // event when its own node is deleted.
    for (scen::Scenario* s : scenarios())
        if (s->name() != kScenarios) unlinkAllEvents(s->name());
    deleteEventsInGroup(kEvents);
    discardWorkingCopy();
    if (treeRoot_ != nullptr) {
        treeRoot_->deleteDescendants();
        delete treeRoot_;
        treeRoot_ = nullptr;
    }
    travelDistances_.clear();
}

// ---- Run state and series.

void RiskManager::setCurrentScenario(const QString& name) {
    // The name and the flag change together: an empty name ends the run. kpiTarget relies on this
    // pair, sending KPI records to the named scenario while the flag is set and to the working
    // copy otherwise.
    currentScenario = name;
    scenarioRunning = !name.isEmpty();
}

void RiskManager::resetRunState() {
    scenarioRunning = false;
    currentScenario = QString();
    queryPeriodRange = QString();
    skipScenarioCommands = false;
    solvingUnplannedEvents = false;
}

QString RiskManager::getDemandSeries() const { return RootText(ModelDemandSeries()); }
QString RiskManager::getSafetyStockSeries() const { return RootText(ModelSafetyStockSeries()); }
QString RiskManager::solvedScenarioName() const {
    const Root* root = CurrentModelRoot();
    return root ? RootText(root->solvedScenario) : QString();
}

void RiskManager::prepareSolveSeries() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // These defaults stand for a solve outside a scenario run, and also for a run whose scenario
    // cannot be found: both series are "Baseline" and the solved scenario name is empty. For a
    // found scenario all three are replaced together, so the root never mixes one scenario's
    // series with another's name.
    QByteArray demand("Baseline"), safety("Baseline"), solved("");
    if (scenarioRunning && !currentScenario.isEmpty()) {
        if (const scen::Scenario* s = findScenario(currentScenario)) {
            demand = s->demandSeries().toUtf8();
            safety = s->safetyStockSeries().toUtf8();
            solved = s->name().toUtf8();
        }
    }
    LSSetString(&root->demandSeries, demand.constData());
    LSSetString(&root->safetyStockSeries, safety.constData());
    LSSetString(&root->solvedScenario, solved.constData());
}

// ---- Tree.

void RiskManager::buildTree() {
    // Run state, penalty switch, chart type and colour counter go back to their start values along
    // with the tree, so the first scenario created afterwards gets the first colour again.
    resetRunState();
    includePenaltyCosts_ = false;
    kpiChartType = 0;
    nextColorIndex_ = 0;
    if (treeRoot_ != nullptr) {
        treeRoot_->deleteDescendants();
        delete treeRoot_;
    }
    // The fixed groups must exist before anything is created: createScenario fails without the
    // scenarios group, and addEvent places each event by looking up the planned or unplanned
    // group.
    treeRoot_ = new RiskManagementGroup(kRootGroup, QStringLiteral("Root"));
    auto* scenarioGroup = new RiskManagementGroup(kScenarios, QStringLiteral("Root"));
    auto* eventGroup = new RiskManagementGroup(kEvents, QStringLiteral("Root"));
    treeRoot_->add(scenarioGroup);
    treeRoot_->add(eventGroup);
    eventGroup->add(new RiskManagementGroup(kPlanned, QString("")));
    eventGroup->add(new RiskManagementGroup(kUnplanned, QString("")));
    // KPI values collected outside a run must not carry over to the new tree; the next record
    // makes a fresh working copy.
    discardWorkingCopy();
}

void RiskManager::clearScenariosAndEvents() {
    // Events go while the scenarios still exist, because deleteEvent unlinks each event from its
    // scenarios and drops the period ranges kept for it.
    deleteEventsInGroup(kEvents);
    if (treeRoot_ != nullptr) {
        treeRoot_->remove(kEvents, true);
        if (RiskManagementGroup* group = scenariosGroup()) group->deleteChildren();
        treeRoot_->remove(kScenarios, true);
        treeRoot_->deleteDescendants();
        delete treeRoot_;
        // No tree is left after this call. findScenario and findGroup then return null and
        // creating a scenario or an event adds nothing, until buildTree makes a new root.
        treeRoot_ = nullptr;
    }
    nextColorIndex_ = 0;
    emit deleteAllScenariosAndEventsSignal();
}

void RiskManager::clearScenarioReports() {
    for (scen::Scenario* s : scenarios()) s->clearReports();
}

QList<scen::Scenario*> RiskManager::scenarios() const {
    // The list is a snapshot taken from the tree, so a caller may change the tree while looping
    // over it, but the pointers still belong to the tree and end with their scenarios. The cast is
    // needed because the walk also returns the events linked below each scenario.
    QList<scen::Scenario*> list;
    RiskManagementGroup* group = scenariosGroup();
    if (group == nullptr) return list;
    QList<ModelTreeComponent*> all;
    group->collectAll(all);
    for (ModelTreeComponent* c : all)
        if (auto* s = dynamic_cast<scen::Scenario*>(c)) list.append(s);
    return list;
}

QList<Event*> RiskManager::eventsBelow(const QString& groupName) const {
    // Asking for the top events group gives planned and unplanned events alike, since both groups
    // lie below it. The cast drops whatever else the leaf walk returns.
    QList<Event*> list;
    RiskManagementGroup* group = findGroup(groupName);
    if (group == nullptr) return list;
    QList<ModelTreeComponent*> leaves;
    group->collectUniqueLeaves(leaves);
    for (ModelTreeComponent* c : leaves)
        if (auto* e = dynamic_cast<Event*>(c)) list.append(e);
    return list;
}

scen::Scenario* RiskManager::findScenario(const QString& name) const {
    // The search starts at the root on each call, compares names exactly, including case, and
    // returns the first match. The pointer belongs to the tree and must not be kept across a
    // deletion or a rebuild.
    if (name.isEmpty() || treeRoot_ == nullptr) return nullptr;
    QList<ModelTreeComponent*> all;
    treeRoot_->collectAll(all);
    for (ModelTreeComponent* c : all)
        if (auto* s = dynamic_cast<scen::Scenario*>(c); s != nullptr && s->name() == name) return s;
    return nullptr;
}

const scen::Scenario& RiskManager::scenarioRef(const QString& name) const {
    // An unknown name gives this one shared empty scenario, so callers need no null check but must
    // recognise it by its empty name. A reference to a real scenario is valid only as long as that
    // scenario stays in the tree.
    static const scen::Scenario empty{QString(), QString()};
    if (!name.isEmpty())
        for (scen::Scenario* s : scenarios())
            if (s->name() == name) return *s;
    return empty;
}

RiskManagementGroup* RiskManager::findGroup(const QString& name) const {
    if (name.isEmpty() || treeRoot_ == nullptr) return nullptr;
    QList<ModelTreeComponent*> all;
    treeRoot_->collectAll(all);
    // The cast keeps a scenario or an event that happens to bear a group's name from being taken
    // for the group.
    for (ModelTreeComponent* c : all)
        if (auto* g = dynamic_cast<RiskManagementGroup*>(c); g != nullptr && g->name() == name) return g;
    return nullptr;
}

QStringList RiskManager::scenarioNames() const {
    QStringList names;
    for (scen::Scenario* s : scenarios()) names.append(s->name());
    return names;
}

QStringList RiskManager::kpiScenarioNames() const {
    QStringList names;
    for (scen::Scenario* s : scenarios())
        if (s->showInKpiView()) names.append(s->name());
    return names;
}

QStringList RiskManager::scenarioEventNames(const QString& scenario) const {
    QStringList names;
    scen::Scenario* s = findScenario(scenario);
    if (s == nullptr) return names;
    QList<ModelTreeComponent*> all;
    s->collectAll(all);
    for (ModelTreeComponent* c : all)
        if (dynamic_cast<Event*>(c) != nullptr) names.append(c->name());
    return names;
}

bool RiskManager::isEventLinkedToScenario(const QString& event, const QString& scenario) const {
    if (event.isEmpty() || scenario.isEmpty()) return false;
    scen::Scenario* s = findScenario(scenario);
    if (s == nullptr) return false;
    QList<ModelTreeComponent*> leaves;
    s->collectLeaves(leaves);
    // Only events count as links; an unknown scenario and an empty name both answer false, which
    // unlinkEventFromScenario relies on before it uses the scenario.
    for (ModelTreeComponent* c : leaves)
        if (dynamic_cast<Event*>(c) != nullptr && c->name() == event) return true;
    return false;
}

ChartColor RiskManager::scenarioColor(const QString& name) const {
    const scen::Scenario* s = findScenario(name);
    // This and the next three lookups answer for an unknown name with a default instead of an
    // error: the first colour, shown in the KPI view, run from the baseline, and not set as the
    // baseline.
    return s ? s->color() : kChartColors[0];
}
bool RiskManager::isScenarioInKpi(const QString& name) const {
    const scen::Scenario* s = findScenario(name);
    return s ? s->showInKpiView() : true;
}
bool RiskManager::isRunFromBaseline(const QString& name) const {
    const scen::Scenario* s = findScenario(name);
    return s ? s->runFromBaseline() : true;
}
bool RiskManager::isSetAsBaseline(const QString& name) const {
    const scen::Scenario* s = findScenario(name);
    return s ? s->setAsBaseline() : false;
}
bool RiskManager::scenarioHasKpiResults(const QString& name) const {
    const scen::Scenario* s = findScenario(name);
    return s ? s->hasKpiResults() : false;
}
bool RiskManager::scenarioKpiValues(const QString& name, QStringList& values, bool fullPrecision) const {
    const scen::Scenario* s = findScenario(name);
    // On false the caller's list keeps its old content, so the return value must be checked before
    // the list is used. The texts depend on the penalty cost switch, which is why
    // setIncludePenaltyCosts has to announce a change for each scenario.
    if (s == nullptr) return false;
    values = s->kpiValueTexts(fullPrecision, includePenaltyCosts_);
    return true;
}

// ---- Scenario changes.

bool RiskManager::createScenario(const QString& name, const QString& description) {
    RiskManagementGroup* group = scenariosGroup();
    // All conditions are checked before anything is allocated, and a refused call uses up no
    // colour.
    if (name.isEmpty() || scenarioExists(name) || group == nullptr) return false;
    // A null description is stored as an empty but non-null string.
    auto* scenario = new scen::Scenario(name, description.isNull() ? QString("") : description);
    scenario->setColor(nextScenarioColor());
    group->add(scenario);
    emit addScenarioSignal(name);
    Modified();
    return true;
}

// The events of the ranges are linked in linkOrder first, then the rest in key order: the planned
// events of a run apply in link order, so a copy linked alphabetically could end with another value
// where two events change the same field.
bool RiskManager::addScenarioCopy(const scen::Scenario& scenario, const QStringList& linkOrder, bool* added) {
    *added = false;
    // A blank name could never be addressed again by the tree or the script commands, nor a too
    // long one be read back from the model file.
    if (scenario.name().trimmed().isEmpty() || scenario.name().size() > kMaxScenarioNameLength ||
        scenarioExists(scenario.name()))
        return false;
    if (RiskManagementGroup* group = scenariosGroup()) {
        auto* copy = new scen::Scenario(scenario);
        copy->setColor(nextScenarioColor());
        group->add(copy);
        *added = true;
        // The scenario is announced before its events are linked, so a receiver sees it first
        // without the links made below and then gets one signal for each of them.
        emit addScenarioSignal(scenario.name());
        Modified();
    }
    const scen::PeriodRangeMap& ranges = scenario.eventPeriodRanges();
    // With linkOrder B, A, X and ranges for A, B and C, the list becomes B, A, C: X has no range
    // and is skipped, and C follows because only the ranges name it. The contains check keeps an
    // event that occurs twice in linkOrder from being linked twice.
    QStringList events;
    for (const QString& event : linkOrder)
        if (ranges.contains(event) && !events.contains(event)) events.append(event);
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it)
        if (!events.contains(it.key())) events.append(it.key());
    for (const QString& event : events) {
        scen::Scenario* target = findScenario(scenario.name());
        if (target == nullptr) {
            LogNoScenario(scenario.name());
            continue;
        }
        // The signal goes out only when the scenario accepted the link, so receivers do not count
        // refused ones.
        if (target->linkEvent(event)) emit linkEventToScenarioSignal(event, scenario.name());
    }
    return *added;
}

bool RiskManager::addScenario(const scen::Scenario& scenario) {
    bool added = false;
    return addScenarioCopy(scenario, scenario.eventNames(), &added);
}

bool RiskManager::duplicateScenario(const QString& name) {
    const scen::Scenario* source = findScenario(name);
    if (source == nullptr) return false;
    scen::Scenario copy(*source);
    const QString newName = copyScenarioName(name);
    copy.setName(newName);
    // The copy links what the source links, in its order, and no event only because the source
    // keeps a range for it; then it takes the source's ranges as they are (linking gives the whole
    // horizon).
    const QStringList linked = source->eventNames();
    const scen::PeriodRangeMap ranges = source->eventPeriodRanges();
    // With its ranges emptied, the copy gives addScenarioCopy no event to link. The links are made
    // by the loop below instead, which also covers linked events for which the source holds no
    // range.
    copy.setEventPeriodRanges(scen::PeriodRangeMap());
    bool added = false;
    // The prefix and number lengthen the name, so duplicating a scenario whose name is near the
    // length limit can be refused here. Nothing has been added to the tree at that point.
    if (!addScenarioCopy(copy, linked, &added)) return false;
    scen::Scenario* target = findScenario(newName);
    if (target == nullptr) return false;
    for (const QString& event : linked)
        if (target->linkEvent(event)) emit linkEventToScenarioSignal(event, newName);
    target->setEventPeriodRanges(ranges);
    // Sent last, after the add and link signals, so that a receiver looking up the new name finds
    // the scenario with its links and period ranges in place.
    emit duplicateScenarioSignal(newName);
    Modified();
    return true;
}

QString RiskManager::copyScenarioName(const QString& name) const {
    return FreeName(Tr("Copy of ") + name, QStringLiteral("_"), [this](const QString& n) { return scenarioExists(n); });
}

QString RiskManager::newScenarioName() const {
    return FreeName(Tr("New Scenario"), QStringLiteral(" "), [this](const QString& n) { return scenarioExists(n); });
}

bool RiskManager::renameScenario(const QString& oldName, const QString& newName) {
    if (oldName.isEmpty() || newName.isEmpty() || newName.size() > kMaxScenarioNameLength) return false;
    scen::Scenario* s = findScenario(oldName);
    // The new name must be free, so renaming a scenario to the name it already has also returns
    // false.
    if (s == nullptr || scenarioExists(newName)) return false;
    s->setName(newName);
    emit renameScenarioSignal(oldName, newName);
    return true;
}

bool RiskManager::deleteScenario(const QString& name) {
    scen::Scenario* s = findScenario(name);
    RiskManagementGroup* group = scenariosGroup();
    if (s == nullptr || group == nullptr) return false;
    // Links are removed while the scenario can still be found by name, so receivers of the unlink
    // signals can look it up. If one event cannot be unlinked the scenario stays, without the
    // events unlinked before that one.
    if (!unlinkAllEvents(name)) return false;
    group->removeComponent(s, true);
    Modified();
    // Both signals follow the removal: receivers get only the name and can no longer find the
    // scenario through it.
    emit deleteScenarioSignal(name);
    emit removeChartScenarioSignal(name);
    return true;
}

bool RiskManager::updateScenario(const scen::Scenario& edited) {
    // The stored scenario is found by the name in the edited copy, so this method cannot rename;
    // renameScenario does that. Colour, KPI values and the KPI view mark are not taken over and
    // stay as stored.
    scen::Scenario* stored = findScenario(edited.name());
    if (stored == nullptr) {
        LogNoScenario(edited.name());
        return false;
    }
    stored->setDescription(edited.description());
    stored->setRunFromBaseline(edited.runFromBaseline());
    stored->setSetAsBaseline(edited.setAsBaseline());
    stored->setStartScripts(edited.startScripts());
    stored->setEndScripts(edited.endScripts());
    // All links are removed and made again instead of merged, so that the link order follows the
    // edited scenario. That order matters because planned events apply in it. Receivers see an
    // unlink signal and a link signal even for events that did not change.
    unlinkAllEvents(stored->name());
    for (const QString& event : edited.eventNames()) {
        scen::Scenario* target = findScenario(edited.name());
        if (target == nullptr) {
            LogNoScenario(edited.name());
            continue;
        }
        if (target->linkEvent(event)) emit linkEventToScenarioSignal(event, edited.name());
    }
    // After the links: linking gives an event the whole period range.
    stored->setEventPeriodRanges(edited.eventPeriodRanges());
    stored->setReports(edited.reports());
    stored->setView(edited.view());
    stored->setDemandSeries(edited.demandSeries());
    stored->setSafetyStockSeries(edited.safetyStockSeries());
    Modified();
    return true;
}

void RiskManager::setScenarioDescription(const QString& name, const QString& text) {
    // An unknown name is ignored without a message, and a null text is passed on as an empty
    // string.
    if (scen::Scenario* s = findScenario(name)) s->setDescriptionFromText(text.isNull() ? QString("") : text);
}

bool RiskManager::setScenarioView(const QString& name, const QString& view) {
    scen::Scenario* s = findScenario(name);
    if (s) s->setView(view);
    return s != nullptr;
}
void RiskManager::replaceViewInScenarios(const QString& from, const QString& to) {
    // An empty name to replace is refused because it would match each scenario that has no view.
    // The new name may be empty, which clears the view in the scenarios that used the old one.
    if (from.isEmpty() || from == to) return;
    bool changed = false;
    for (scen::Scenario* s : scenarios())
        if (s->view() == from) {
            s->setView(to);
            changed = true;
        }
    if (changed) Modified();
}

void RiskManager::replaceReportInScenarios(const QString& from, const QString& to) {
    if (from.isEmpty() || from == to) return;
    bool changed = false;
    for (scen::Scenario* s : scenarios()) {
        QStringList reports = s->reports();
        const qsizetype at = reports.indexOf(from);
        if (at < 0) continue;
        // For reports A, B, C, replacing B by D gives A, D, C. Replacing B by C gives A, C,
        // because C would otherwise be listed twice, and replacing B by an empty name also gives
        // A, C.
        if (to.isEmpty() || reports.contains(to)) reports.removeAt(at);
        else reports[at] = to;
        s->setReports(reports);
        changed = true;
    }
    if (changed) Modified();
}

bool RiskManager::setScenarioDemandSeries(const QString& name, const QString& series) {
    scen::Scenario* s = findScenario(name);
    if (s) s->setDemandSeries(series);
    // The setters from here on return whether the scenario exists, not whether the value changed.
    return s != nullptr;
}
bool RiskManager::setScenarioSafetyStockSeries(const QString& name, const QString& series) {
    scen::Scenario* s = findScenario(name);
    if (s) s->setSafetyStockSeries(series);
    return s != nullptr;
}
bool RiskManager::addReportToScenario(const QString& name, const QString& report) {
    scen::Scenario* s = findScenario(name);
    if (s) s->addReport(report);
    return s != nullptr;
}
bool RiskManager::addStartScriptToScenario(const QString& name, const QString& path) {
    scen::Scenario* s = findScenario(name);
    if (s) s->addStartScript(path);
    return s != nullptr;
}
bool RiskManager::addEndScriptToScenario(const QString& name, const QString& path) {
    scen::Scenario* s = findScenario(name);
    if (s) s->addEndScript(path);
    return s != nullptr;
}

bool RiskManager::linkEventToScenario(const QString& event, const QString& scenario) {
    scen::Scenario* s = findScenario(scenario);
    if (s == nullptr) {
        LogNoScenario(scenario);
        return false;
    }
    if (!s->linkEvent(event)) return false;
    emit linkEventToScenarioSignal(event, scenario);
    return true;
}

bool RiskManager::unlinkEventFromScenario(const QString& event, const QString& scenario) {
    if (!eventExists(event) || !isEventLinkedToScenario(event, scenario)) return false;
    // The link check above is true only for a scenario that was found, so this second lookup
    // cannot give null.
    if (!findScenario(scenario)->unlinkEvent(event)) return false;
    emit removeLinkEventToScenarioSignal(event, scenario);
    return true;
}

bool RiskManager::unlinkAllEvents(const QString& scenario) {
    scen::Scenario* s = findScenario(scenario);
    if (s == nullptr) return false;
    // The loop stops at the first event that cannot be unlinked, and the ones before it stay
    // unlinked. A scenario without events counts as success; only an unknown scenario or a failed
    // unlink gives false.
    for (const QString& event : s->eventNames()) {
        if (!s->unlinkEvent(event)) return false;
        emit removeLinkEventToScenarioSignal(event, scenario);
    }
    return true;
}

bool RiskManager::setEventPeriodRange(const QString& event, const QString& scenario, const scen::PeriodRange& range) {
    scen::Scenario* s = findScenario(scenario);
    // Only the existence of the event is checked here, not its link to the scenario. deleteEvent
    // therefore clears ranges from all scenarios, not just from those that link the event.
    if (s == nullptr || !eventExists(event)) return false;
    return s->setEventPeriodRange(event, range);
}

void RiskManager::setScenarioColor(const QString& name, const ChartColor& color) {
    scen::Scenario* s = findScenario(name);
    if (s == nullptr) return;
    s->setColor(color);
    emit changeScenarioColorSignal(name, color);
}

void RiskManager::setScenarioInKpi(const QString& name, bool on, bool notify) {
    scen::Scenario* s = findScenario(name);
    if (s == nullptr) return;
    s->setShowInKpiView(on);
    // With notify off, a caller can set the mark on several scenarios and send a single hub
    // notification afterwards.
    if (notify) notifyScenariosIncludeInKpiChanged();
    Modified();
}

void RiskManager::toggleScenarioInKpi(const QString& name) {
    scen::Scenario* s = findScenario(name);
    if (s == nullptr) return;
    // Unlike setScenarioInKpi, this tells the charts which one scenario to add or drop and does
    // not ask the hub's receivers for a general refresh.
    s->setShowInKpiView(!s->showInKpiView());
    if (s->showInKpiView())
        emit addNewChartScenarioSignal(name);
    else
        emit removeChartScenarioSignal(name);
    Modified();
}

void RiskManager::setRunFromBaseline(const QString& name, bool on) {
    if (scen::Scenario* s = findScenario(name)) s->setRunFromBaseline(on);
}
void RiskManager::setSetAsBaseline(const QString& name, bool on) {
    if (scen::Scenario* s = findScenario(name)) s->setSetAsBaseline(on);
}

bool RiskManager::setScenarioKpis(const QString& name, const ScenarioKpis& kpis) {
    scen::Scenario* s = findScenario(name);
    if (s == nullptr) return false;
    s->setKpis(kpis);
    // A scenario hidden from the KPI view changes nothing on display, so no refresh is sent for
    // it.
    if (s->showInKpiView()) notifyScenariosIncludeInKpiChanged();
    return true;
}

ChartColor RiskManager::nextScenarioColor() {
    const ChartColor color = kChartColors[nextColorIndex_];
    // The index moves on with each scenario added and never goes back on a deletion. After entry
    // 14 it returns to 0, so the sixteenth scenario gets the first colour again. The 15 must match
    // the length of the colour table.
    if (++nextColorIndex_ == 15) nextColorIndex_ = 0;
    return color;
}

// ---- Events.

Event* RiskManager::findEvent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (Event* e : eventsBelow(kEvents))
        if (e->name() == name) return e;
    return nullptr;
}

const Event& RiskManager::eventRef(const QString& name) const {
    // As with scenarioRef, an unknown name gives a shared empty object. Its type 2 is the same
    // value eventType returns for an unknown name, so both answers agree.
    static const Event empty{QString(), 2, QString()};
    const Event* e = findEvent(name);
    return e ? *e : empty;
}

uint32_t RiskManager::eventType(const QString& name) const {
    const Event* e = findEvent(name);
    return e ? e->type() : 2;
}

QStringList RiskManager::plannedEventNames() const {
    QStringList names;
    for (Event* e : eventsBelow(kPlanned)) names.append(e->name());
    return names;
}
QStringList RiskManager::unplannedEventNames() const {
    QStringList names;
    for (Event* e : eventsBelow(kUnplanned)) names.append(e->name());
    return names;
}

bool RiskManager::isEventInGroup(const QString& event, const QString& group) const {
    if (event.isEmpty() || group.isEmpty() || findGroup(group) == nullptr) return false;
    for (Event* e : eventsBelow(group))
        if (e->name() == event) return true;
    return false;
}

int RiskManager::eventCountInGroup(const QString& group) const {
    // Only the three fixed groups are counted; any other name gives 0. The count for the top group
    // is the sum of planned and unplanned events, since their names are unique.
    if (group != kPlanned && group != kUnplanned && group != kEvents) return 0;
    return static_cast<int>(eventsBelow(group).size());
}

bool RiskManager::createEvent(const QString& name, uint32_t type, const QString& description) {
    return addEvent(Event(name, type, description));
}

bool RiskManager::addEvent(const Event& event) {
    if (eventExists(event.name())) {
        LogPrintf("Error - Event <%s> already exists !\n", event.name().toUtf8().constData());
        return false;
    }
    // The type decides the group, so a value other than the two known ones has no place in the
    // tree and is refused before anything is copied.
    if (event.type() != scen::kPlannedEvent && event.type() != scen::kUnplannedEvent) return false;
    const QString groupName = event.type() == scen::kPlannedEvent ? kPlanned : kUnplanned;
    RiskManagementGroup* group = findGroup(groupName);
    bool added = false;
    if (group != nullptr) {
        auto* copy = new Event(event);
        added = group->add(copy);
        // The group owns the copy only if it accepted it; otherwise the copy is still ours and has
        // to be deleted here.
        if (!added) delete copy;
    }
    emit addEventSignal(event.name(), groupName);
    Modified();
    return added;
}

bool RiskManager::duplicateEvent(const QString& name) {
    const Event* source = findEvent(name);
    if (source == nullptr) return false;
    Event copy(*source);
    copy.setName(copyEventName(name));
    if (!addEvent(copy)) return false;
    emit duplicatedEventSignal();
    Modified();
    return true;
}

QString RiskManager::copyEventName(const QString& name) const {
    return FreeName(Tr("Copy of ") + name, QStringLiteral("_"), [this](const QString& n) { return eventExists(n); });
}

QString RiskManager::newEventName() const {
    return FreeName(Tr("New Event"), QStringLiteral(" "), [this](const QString& n) { return eventExists(n); });
}

bool RiskManager::renameEvent(const QString& oldName, const QString& newName) {
    if (oldName.isEmpty() || newName.isEmpty()) return false;
    Event* e = findEvent(oldName);
    if (e == nullptr || eventExists(newName)) return false;
    // Scenarios refer to events by name, for instance in their period ranges, so each one has to
    // follow the rename. This runs before the event itself gets its new name; once that is done,
    // the old name no longer finds it.
    for (scen::Scenario* s : scenarios()) s->renameEventLink(oldName, newName);
    e->setName(newName);
    emit renameEventSignal(oldName, newName, e->type() == scen::kUnplannedEvent ? kUnplanned : kPlanned);
    return true;
}

bool RiskManager::deleteEvent(const QString& name) {
    if (!eventExists(name)) return false;
    for (scen::Scenario* s : scenarios()) {
        if (!isEventLinkedToScenario(name, s->name())) continue;
        // A failed unlink stops the deletion, so the event stays in its group while a scenario
        // still links it. Scenarios handled earlier in the loop have already lost their link.
        if (!s->unlinkEvent(name)) return false;
        Modified();
        emit removeLinkEventToScenarioSignal(name, s->name());
    }
    // A range kept for the event by a scenario that never linked it would be saved, and its line
    // would stop the next load: the event it names is gone.
    for (scen::Scenario* s : scenarios())
        if (s->eventPeriodRanges().contains(name)) {
            // The ranges are changed in a copy and set back as a whole, so the scenario's own map
            // is not modified while it is being read.
            scen::PeriodRangeMap ranges = s->eventPeriodRanges();
            ranges.remove(name);
            s->setEventPeriodRanges(ranges);
            Modified();
        }
    RiskManagementGroup* events = eventsGroup();
    QList<ModelTreeComponent*> groups;
    events->collectAll(groups);
    for (ModelTreeComponent* c : groups) {
        auto* group = dynamic_cast<ModelTreeGroup*>(c);
        // The top group is skipped because events sit directly below the planned or the unplanned
        // group. Event names are unique, so the first group with a child of this name is the right
        // one and the loop ends there.
        if (group == nullptr || group == events || !group->hasChildNamed(name)) continue;
        const QString groupName = group->name();
        const bool removed = group->remove(name, true);
        if (removed) {
            Modified();
            emit deleteEventSignal(name, groupName);
        }
        return removed;
    }
    return false;
}

bool RiskManager::deleteEventsInGroup(const QString& group) {
    if (group != kPlanned && group != kUnplanned && group != kEvents) return false;
    if (findGroup(group) == nullptr) return false;
    // Names are collected before the first deletion, because deleteEvent finds its event by name
    // and each call changes the groups being listed.
    QStringList names;
    for (Event* e : eventsBelow(group)) names.append(e->name());
    for (const QString& name : names)
        if (!deleteEvent(name)) return false;
    return true;
}

bool RiskManager::updateEvent(Event& edited) {
    Event* stored = findEvent(edited.name());
    if (stored == nullptr) {
        LogPrintf("Error - Event <%s> does not exist!\n", edited.name().toUtf8().constData());
        return false;
    }
    stored->setDescription(edited.description());
    // The queries are taken out of the edited event, which is why the parameter is not const; a
    // caller must not expect them to be there afterwards. The type is not taken over, so the event
    // stays in its planned or unplanned group.
    stored->setFindReplaceQueries(edited.releaseFindReplaceQueries());
    stored->setImportFiles(edited.importFiles());
    stored->setMatchMap(edited.matchMap());
    stored->setChangeMap(edited.changeMap());
    Modified();
    return true;
}

void RiskManager::setEventDescription(const QString& name, const QString& text) {
    if (Event* e = findEvent(name)) e->setDescriptionFromText(text.isNull() ? QString("") : text);
}

// ---- KPI display settings.

bool RiskManager::isKpiShown(int i) const { return i >= 0 && i < scen::kKpiColumnCount && shownKpis_[i]; }

void RiskManager::setKpiShown(int i, bool on) {
    if (i >= 0 && i < scen::kKpiColumnCount) shownKpis_[i] = on;
}

void RiskManager::showKpiGroup(int group) {
    // Group 0 selects the cost columns, 1 the percent columns, and any other value everything from
    // column 0 to the last percent column. The loop only switches columns on; those outside the
    // range keep their state.
    const int first = group == 0 ? scen::kFirstCostKpi : group == 1 ? scen::kFirstPercentKpi : 0;
    const int last = group == 0 ? scen::kLastCostKpi : scen::kLastPercentKpi;
    for (int i = first; i <= last; ++i) shownKpis_[i] = true;
}

void RiskManager::setShownCostKpis(uint32_t bits) {
    // Column k reads bit k - 1, so column 3 is governed by bit 2. A zero bit hides its column, so
    // the value describes the whole cost group and not just a change to it.
    for (int k = scen::kFirstCostKpi; k <= scen::kLastCostKpi; ++k) shownKpis_[k] = (bits >> (k - 1)) & 1u;
}

void RiskManager::setShownPercentKpis(uint32_t bits) {
    for (int k = scen::kFirstPercentKpi; k <= scen::kLastPercentKpi; ++k)
        shownKpis_[k] = (bits >> (k - scen::kFirstPercentKpi)) & 1u;
}

uint32_t RiskManager::packShownKpis(bool costGroup) const {
    const int first = costGroup ? scen::kFirstCostKpi : scen::kFirstPercentKpi;
    const int last = costGroup ? scen::kLastCostKpi : scen::kLastPercentKpi;
    uint32_t bits = 0;
    // Walking from last to first leaves the first column in bit 0, the layout setShownPercentKpis
    // reads. For three columns shown, hidden, shown, bits grows through binary 1, 10 and 101,
    // which is 5.
    for (int k = last; k >= first; --k) bits = (bits << 1) | (shownKpis_[k] ? 1u : 0u);
    return bits;
}

namespace {
int CountShown(const bool* flags, int first, int last) {
    int n = 0;
    // Both bounds are inclusive, so the count of all columns passes the column count minus one as
    // its last index.
    for (int i = first; i <= last; ++i) n += flags[i] ? 1 : 0;
    return n;
}
}  // namespace

int RiskManager::shownKpiCount() const { return CountShown(shownKpis_, 0, scen::kKpiColumnCount - 1); }
int RiskManager::shownValueKpiCount() const { return CountShown(shownKpis_, scen::kFirstCostKpi, scen::kLastCostKpi); }
int RiskManager::shownPercentKpiCount() const {
    return CountShown(shownKpis_, scen::kFirstPercentKpi, scen::kLastPercentKpi);
}

QStringList RiskManager::kpiNames(bool all) const {
    QStringList names;
    for (int i = 0; i < scen::kKpiColumnCount; ++i)
        if (all || shownKpis_[i]) names.append(QString::fromLatin1(scen::KpiColumnNames[i]));
    return names;
}

void RiskManager::setIncludePenaltyCosts(bool on) {
    // Setting the same value again sends nothing, which spares the views a refresh for each
    // scenario. On a real change the stored KPI values stay the same, but their texts are built
    // with this switch, so each scenario is reported as changed.
    if (on == includePenaltyCosts_) return;
    includePenaltyCosts_ = on;
    for (scen::Scenario* s : scenarios()) notifyKpiResultChanged(s->name());
    notifyScenariosIncludeCostsChanged();
}

QString RiskManager::kpiConfigurationText() const {
    // Each arg call fills the lowest numbered marker left, so the calls must stay in this order.
    // With the switch off, chart type 0 and packed flags 5 and 3, the four keys are followed by
    // false, 0, 5 and 3.
    return QStringLiteral("<scenarioIncludePenaltyCost> %1 <KPIChartType> %2 <KPICostsShown> %3 <KPIPercentsShown> %4")
        .arg(includePenaltyCosts_ ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(kpiChartType)
        .arg(packShownKpis(true))
        .arg(packShownKpis(false));
}

// ---- KPI collection.

scen::Scenario* RiskManager::kpiTarget() {
    // During a run, KPI records go to the scenario being run, and the result is null if its name
    // is not in the tree; the callers below then drop the record. Outside a run, the first record
    // creates the working copy, which collects all later ones until it is discarded.
    if (scenarioRunning) return findScenario(currentScenario);
    if (workingCopy_ == nullptr) workingCopy_ = createBaselineWorkingCopy();
    return workingCopy_;
}

scen::Scenario* RiskManager::createBaselineWorkingCopy() {
    // Making the working copy also clears the current scenario name, since writeScenarioKpiRows
    // picks the working copy only when that name is empty.
    currentScenario = QString("");
    scenarioRunning = false;
    return new scen::Scenario(QStringLiteral("Baseline"), QString(""));
}

void RiskManager::discardWorkingCopy() {
    if (workingCopy_ == nullptr) return;
    workingCopy_->resetKpis();
    delete workingCopy_;
    // Clearing the pointer makes a second call harmless and lets kpiTarget start a fresh copy. The
    // solve reaches this method through the hook set in RegisterRiskManagerHooks.
    workingCopy_ = nullptr;
}

void RiskManager::addCategoryCosts(const QString& category, const scen::CostPair& costs) {
    if (scen::Scenario* s = kpiTarget()) s->kpis().addCategoryCosts(category, costs);
}

ScenarioKpis* RiskManager::addCostRecord(const char* organizationKey, const char* itemKey, int32_t periodIndex,
                                         const char* thirdKey, const QString& category, const scen::CostPair& costs) {
    scen::Scenario* s = kpiTarget();
    // The argument order changes here: the scenario takes the third key before the period index.
    // The returned record can be handed to the usage and fill methods below, and it is null when
    // there is no target.
    return s ? s->addCostRecord(organizationKey, itemKey, thirdKey, periodIndex, category, costs) : nullptr;
}

ScenarioKpis* RiskManager::addDemandRecord(const char* sourceOrganizationKey, const char* organizationKey,
                                           const char* itemKey, const char* customerKey, int32_t periodIndex,
                                           const QString& category, const scen::CostPair& costs) {
    scen::Scenario* s = kpiTarget();
    return s ? s->addDemandRecord(sourceOrganizationKey, organizationKey, itemKey, customerKey, periodIndex, category,
                                  costs)
             : nullptr;
}

void RiskManager::addLaborUsage(ScenarioKpis* record, double used, double available) {
    if (scen::Scenario* s = kpiTarget()) s->addLaborUsage(record, used, available);
}
void RiskManager::addMachineUsage(ScenarioKpis* record, double used, double available) {
    if (scen::Scenario* s = kpiTarget()) s->addMachineUsage(record, used, available);
}
void RiskManager::addDemandFill(ScenarioKpis* record, double met, double demand) {
    if (scen::Scenario* s = kpiTarget()) s->addDemandFill(record, met, demand);
}
void RiskManager::addSeriesDemandFill(ScenarioKpis* record, double met, double baseDemand, double demand1,
                                      double demand2) {
    scen::Scenario* s = kpiTarget();
    if (s == nullptr) return;
    // A scenario without a demand series counts as using "Baseline", the same default that
    // prepareSolveSeries applies outside a run.
    const QString series = s->demandSeries().isEmpty() ? QStringLiteral("Baseline") : s->demandSeries();
    s->addSeriesDemandFill(record, series, met, baseDemand, demand1, demand2, SolverFeasibilityTolerance());
}

void RiskManager::addTravelDistance(const char* itemKey, uint32_t periodIndex, const char* mode, double value) {
    travelDistances_.add(itemKey, periodIndex, mode, value);
}

// ---- Output.

void RiskManager::saveScenariosAndEvents(SaveFileManager* manager) {
    // Events are written before scenarios because the scenarios' lines refer to events by name,
    // and a line naming an unknown event stops the load.
    for (Event* e : eventsBelow(kEvents)) e->save(manager);
    for (scen::Scenario* s : scenarios()) s->save(manager);
}

void RiskManager::printScenarios() const {
    for (scen::Scenario* s : scenarios()) {
        std::printf("\nScenario Name: %s\n", s->name().toUtf8().constData());
        int n = 0;
        for (const QString& event : s->eventNames()) std::printf("\tEvent %d: %s\n", ++n, event.toUtf8().constData());
        std::printf("\n");
    }
    std::fflush(stdout);
}

void RiskManager::writeScenarioKpiRows(const std::function<bool()>& isOpen, const scen::KpiRowWriter& row,
                                       const std::function<void()>& end) {
    // A null isOpen means there is nothing to check. If it reports false, nothing is written and
    // end is not called either.
    if (isOpen && !isOpen()) return;
    // Outside a run the rows come from the working copy, which is null until the first KPI record;
    // then neither row nor end is called.
    const scen::Scenario* s = currentScenario.isEmpty() ? workingCopy_ : findScenario(currentScenario);
    if (s == nullptr) return;
    if (s->hasKpiResults()) s->writeKpiCsvRows(row);
    // Called even if the scenario has no results, so the output can be closed without any rows.
    if (end) end();
}

void RiskManager::writeTravelDistanceRows(const std::function<bool()>& isOpen,
                                          const scen::TravelDistanceRowWriter& row, const std::function<void()>& end) {
    if (isOpen && !isOpen()) return;
    // Distances are kept once for the whole manager and not per scenario, so no scenario is chosen
    // here, and end follows even if there are no rows.
    if (row) travelDistances_.forEach(row);
    if (end) end();
}

// ---- Notification hub.

void RiskManager::notifyKpiResultChanged(const QString& scenario) {
    emit NotificationManager::instance()->KPIResultChangedSignal(scenario);
}
void RiskManager::notifyScenariosIncludeInKpiChanged() {
    emit NotificationManager::instance()->ScenariosIncludeInKPIChangedSignal();
}
void RiskManager::notifyScenariosIncludeCostsChanged() {
    emit NotificationManager::instance()->ScenariosIncludeCostsChangedSignal();
}

void RegisterRiskManagerHooks() {
    // The lambdas fetch the manager when the hook runs, so registering them does not create it.
    SolveHooks().prepareSolveSeries = [] { RiskManager::instance()->prepareSolveSeries(); };
    SolveHooks().discardWorkingCopy = [] { RiskManager::instance()->discardWorkingCopy(); };
}

void ScenarioKpiRowWalk(const std::function<void(const std::string& scenarioName, const std::string& kpiRow)>& row) {
    // Only one scenario is walked, the current one or else the working copy, not all scenarios in
    // the tree. The name is repeated with each row, and the callback is used only during this
    // call.
    RiskManager::instance()->writeScenarioKpiRows(
        nullptr,
        [&](const scen::Scenario& scenario, const ScenarioKpis& record) {
            row(scenario.name().toStdString(), record.csvRow().toStdString());
        },
        nullptr);
}

void TravelDistanceRowWalk(
    const std::function<void(const std::string& itemKey, const std::string& mode, uint32_t periodIndex, double distance)>&
        row) {
    // Each stored distance is passed on with its keys converted to standard strings; no open check
    // and no closing step are needed, hence the two null arguments.
    RiskManager::instance()->writeTravelDistanceRows(
        nullptr,
        [&](const QString& item, const QString& mode, uint32_t period, double value) {
            row(item.toStdString(), mode.toStdString(), period, value);
        },
        nullptr);
}
