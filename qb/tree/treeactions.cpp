// The scenario, event and alert actions of the model tree's context menus. The risk manager owns the
// scenarios and events; its signals then add, rename or remove the items (treesync.cpp).
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include <memory>

#include "analysisui/alertproperties.h"
#include "analysisui/scenarioui.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "console/paths.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariorun.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "tree/modelobjecttree.h"

namespace {

// The texts of the run's failure codes 0 to 12; code 7 and success show no box.
QString RunFailureText(int code, const QString& name) {
    switch (code) {
    case kRunScenarioMissing:
        return QObject::tr("Failed to run scenario or cannot find scenario \"%1\".").arg(name);
    case kRunStartScriptsFailed:
    case kRunFindReplaceFailed:
        return QObject::tr("Failed to run startup scripts!");
    case kRunReportsFailed: return QObject::tr("Failed to load reports!");
    case kRunImportFailed: return QObject::tr("Failed to load import files!");
    case kRunSolveFailed: return QObject::tr("Failed to solve planned events!");
    case kRunUnplannedEventsFailed: return QObject::tr("Failed to solve unplanned events!");
    case kRunUnplannedImportFailed: return QObject::tr("Failed to load import file for unplanned events!");
    case kRunUnplannedSolveFailed: return QObject::tr("Failed to solve model for unplanned event!");
    case kRunReportsRunFailed: return QObject::tr("Failed to run reports!");
    case kRunViewFailed: return QObject::tr("Failed to apply view!");
    case kRunEndScriptsFailed: return QObject::tr("Failed to run end scripts!");
    default: return QString();
    }
}

// Reads the model file again into a new root with the manager its suffix calls for, the file kind
// following the suffix meanwhile (the caller puts the kept kind back). False when it could not be read.
bool ReloadModelFile() {
    SetModelFileName(GetModelPath());
    const QString name = GetModelFileName();
    const QString suffix = QFileInfo(name).suffix();
    std::unique_ptr<LoadFileManager> manager;
    const QByteArray path = name.toUtf8();
    if (suffix == QLatin1String("gz") || suffix == QLatin1String("symgz")) {
        manager = std::make_unique<GzipLoadFileManager>();
        SetFileKind(suffix == QLatin1String("gz") ? kFileKindSymGz : kFileKindSymgz);
    } else {
        // A compressed file under a plain model name reads as what it holds.
        if (HoldsGzipData(path.constData()))
            manager = std::make_unique<GzipLoadFileManager>();
        else
            manager = std::make_unique<StandardLoadFileManager>();
        SetFileKind(kFileKindModel);
    }
    manager->open(path.constData());
    if (!manager->isOpen()) return false;
    return LoadAll(manager.get());
}

}  // namespace

void ModelObjectTree::slotNewScenario() {
    if (firstSelectedItem() == nullptr) return;
    RunNewScenarioDialog(window());
}

void ModelObjectTree::slotScenarioProperties() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    RunScenarioPropertiesDialog(window(), item->text(0));
}

void ModelObjectTree::slotDuplicateScenario() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (!RiskManager::instance()->duplicateScenario(item->text(0)))
        ScenarioMessageBox(this, QMessageBox::Information, tr("Duplicate Scenario Error"), tr("Error in Scenario duplication !"));
}

void ModelObjectTree::slotDeleteScenario() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    const QString name = item->text(0);
    if (ScenarioMessageBox(window(), QMessageBox::Warning, tr("Delete Scenario"),
            tr("Are you sure you want to delete scenario \"%1\" ?").arg(name),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Scenarios and events are saved with the model: a deletion is a change a close must offer to save.
    if (RiskManager::instance()->deleteScenario(name))
        SetModelModified(true);
    else
        ScenarioMessageBox(this, QMessageBox::Information, tr("Delete Scenario Error"), tr("Error in Scenario deletion !"));
}

void ModelObjectTree::slotShowKpi() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    RiskManager* risk = RiskManager::instance();
    risk->toggleScenarioInKpi(item->text(0));
    item->setIcon(0, GetIcon(risk->isExcludedFromKpi(item->text(0)) ? 69 : 68));
}

void ModelObjectTree::slotPenaltyCostsScenariosRoot() {
    RiskManager* risk = RiskManager::instance();
    risk->setIncludePenaltyCosts(!risk->includePenaltyCosts());
    // The switch is saved with the scenarios.
    SetModelModified(true);
    if (MOTListViewItem* item = firstSelectedItem()) item->setIcon(0, GetIcon(risk->includePenaltyCosts() ? 70 : 71));
}

void ModelObjectTree::slotRunScenario() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    const QString name = item->text(0);
    const QString errorTitle = tr("Run Scenario Error");
    RiskManager* risk = RiskManager::instance();
    if (!risk->scenarioExists(name)) {
        ScenarioMessageBox(this, QMessageBox::Warning, errorTitle, tr("Cannot find scenario \"%1\".").arg(name));
        return;
    }
    const int keptKind = GetFileKind();
    const bool keptCollapse = collapseScenariosOnLoad_;
    collapseScenariosOnLoad_ = false;
    const bool fromBaseline = risk->isRunFromBaseline(name);
    const bool setAsBaseline = risk->isSetAsBaseline(name);
    risk->scenarioRunning = true;
    // Every way out of the run puts the flags back.
    auto abandon = [&] {
        risk->skipScenarioCommands = false;
        risk->scenarioRunning = false;
        collapseScenariosOnLoad_ = keptCollapse;
    };
    auto notRun = [&] {
        ScenarioMessageBox(window(), QMessageBox::Information, tr("Meridane"), tr("Scenario is not run"));
        abandon();
    };

    if (fromBaseline) {
        const QString path = GetModelPath();
        const bool untitled = IsUntitledFileName(path);
        bool save = false;
        if (IsModelModified() || untitled || ModelQueryManager::instance()->hasUnsavedQueries()) {
            const QMessageBox::StandardButton answer =
                ScenarioMessageBox(window(), QMessageBox::Question, tr("Meridane"),
                    tr("The model has changed. Since this scenario is running from baseline the changes will be lost. "
                       "Do you want to save the changes to the model first? "),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // An untitled model has no file to start from: only a save lets the run go on.
            if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton ||
                (untitled && answer != QMessageBox::Yes)) {
                abandon();
                return;
            }
            save = answer == QMessageBox::Yes;
        }
        risk->setCurrentScenario(name);
        risk->skipScenarioCommands = true;
        if (save) {
            if (!askToSaveChanges(false, false)) {
                notRun();
                return;
            }
            if (!untitled)
                ScenarioMessageBox(window(), QMessageBox::Information, tr("Meridane"), tr("Model has been saved."));
        }
        // Without the file (never saved, or gone since) a reload would lose the model in memory, and a
        // run that did not start from the file would not be a run from the baseline.
        if (!QFileInfo::exists(GetModelPath()) || !ReloadModelFile()) {
            SetFileKind(keptKind);
            notRun();
            return;
        }
    }
    risk->setCurrentScenario(name);
    if (DisplayWidget() != nullptr) RestoreBusyCursor();
    const int code = RunScenario(risk, name);
    const QString failure = RunFailureText(code, name);
    if (!failure.isEmpty()) ScenarioMessageBox(this, QMessageBox::Warning, errorTitle, failure);
    if (fromBaseline) risk->skipScenarioCommands = false;
    if (MOTListViewItem* again = findChildItemByText(name, scenariosItem(), KindScenario)) setCurrentItem(again);
    risk->scenarioRunning = false;
    // The window's own slot; the tree reaches it by name, as the menus do.
    if (setAsBaseline && code == kRunSuccessful && mainWindow_ != nullptr)
        QMetaObject::invokeMethod(window(), "slotSetBaseline");
    SetFileKind(keptKind);
    collapseScenariosOnLoad_ = keptCollapse;
}

void ModelObjectTree::slotEditEvent() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    // Nothing happens for a name no event has.
    RunEventPropertiesDialog(window(), item->text(0));
}

void ModelObjectTree::slotDuplicateEvent() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (!RiskManager::instance()->duplicateEvent(item->text(0)))
        ScenarioMessageBox(this, QMessageBox::Information, tr("Duplicate Event Error"), tr("Error - Event was not duplicated."));
}

void ModelObjectTree::slotDeleteEvent() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    const QString name = item->text(0);
    if (ScenarioMessageBox(window(), QMessageBox::Warning, tr("Delete Event"),
            tr("Are you sure you want to delete event \"%1\"? It will also be removed from all scenarios.").arg(name),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (RiskManager::instance()->deleteEvent(name))
        SetModelModified(true);
    else
        ScenarioMessageBox(this, QMessageBox::Information, tr("Delete Event Error"), tr("Error - Event was not deleted."));
}

void ModelObjectTree::slotDeleteEventFromScenario() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->parent() == nullptr) return;
    const QString event = item->text(0);
    const QString scenario = item->parent()->text(0);
    const QString title = tr("Delete Event from the Scenario");
    if (ScenarioMessageBox(window(), QMessageBox::Warning, title,
            tr("Are you sure you want to delete event \"%1\" from scenario \"%2\" ?").arg(event, scenario),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (RiskManager::instance()->unlinkEventFromScenario(event, scenario))
        SetModelModified(true);
    else
        ScenarioMessageBox(this, QMessageBox::Information, title,
            tr("Event %1 could not be deleted from scenario %2.").arg(event, scenario));
}

void ModelObjectTree::slotPropertiesAlertGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    const AlertKey* key = item->alertKey();
    const bool keyed = key != nullptr && (item->itemKind == KindAlertCategory || item->itemKind == KindAlertType);
    OpenAlertPropertiesDialog(keyed ? key->category : 6);
}
