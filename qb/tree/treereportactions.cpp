// The actions on reports of the model tree: report groups and reports made, added, saved, deleted
// and shown, their auto-open marks, and the report runs on the model, the selection or the sets.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>

#include "console/graphmode.h"
#include "console/messages.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/reportselection.h"
#include "symfile/symprolog.h"
#include "tree/modelobjecttree.h"

namespace {

int ActionMode() { return GraphModeManager::instance()->mode; }
void SetMode(int mode) { GraphModeManager::instance()->setGraphMode(mode); }
// A report item's data text is its group and its path joined by a bar: "Costs|C:\out\steel.txt"
// gives "Costs" here and "C:\out\steel.txt" from ActionPathOf. The path takes everything behind
// the first bar, so a further bar stays part of it.
QString ActionGroupOf(const MOTListViewItem* item) { return item->dataText().section('|', 0, 0); }
QString ActionPathOf(const MOTListViewItem* item) { return item->dataText().section('|', 1); }
// Accepts null, so the slots can pass firstSelectedItem() straight in and leave on false.
bool IsReportFolder(const MOTListViewItem* item) {
    return item != nullptr && (item->itemKind == KindReportsRoot || item->itemKind == KindReportGroup);
}

// A new report's name, whatever case the file name starts with.
bool IsUntitledPath(const QString& path) {
    // Looks at the file name alone, so a folder called "untitled" does not count. The word is the
    // translated one, and whatever follows it is ignored: "Untitled2" matches.
    return QFileInfo(path).fileName().startsWith(QObject::tr("untitled"), Qt::CaseInsensitive);
}

// The group of a report folder's item: its text, "Reports" for the folder whatever its translation.
QString GroupNameOf(const MOTListViewItem* item) {
    // The manager knows the top group by the fixed name "Reports", so the translated text must not
    // reach it. For other groups the item's text is the name.
    return item->text(0) == QObject::tr("Reports") ? QStringLiteral("Reports") : item->text(0);
}

}  // namespace



// Null when nothing is selected, when the item is no report folder, or when the manager has no
// group of that name. A result other than null therefore also proves that firstSelectedItem() is a
// folder.
ModelQueryGroup* ModelObjectTree::selectedReportGroup() const {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return nullptr;
    return ModelQueryManager::instance()->findGroup(item->dataText());
}

void ModelObjectTree::slotNewModelQueryGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    ModelQueryManager* queries = ModelQueryManager::instance();
    // The name is made unique before the group is added: tr("Group") is only the base for it.
    const QString name = queries->makeUniqueGroupName(tr("Group"));
    queries->addGroup(GroupNameOf(item), name, tr("Description of group"), true);
}

void ModelObjectTree::slotNewModelQueryToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    // Copied out before the queries are closed and the mode changes, so that nothing below depends
    // on the item any more.
    const QString group = GroupNameOf(item);
    if (ActionMode() != kGraphModeReport) {
        CloseAllQueries();
        SetMode(kGraphModeReport);
    }
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString path = QDir::toNativeSeparators(queries->makeUntitledQueryPath());
    // Only the last suffix is dropped: "plan.v2.txt" gives "plan.v2". An empty path gives an empty
    // name, and the test below then leaves before anything is added.
    const QString displayName = QFileInfo(path).completeBaseName();
    if (path.isEmpty()) return;
    // Without a report from the manager there is no item and nothing is opened, so the tree shows
    // no entry that has no report behind it.
    if (ModelQuery* report = queries->addQueryToGroup(group, path, displayName, true, false)) {
        addReportQueryItem(group, report, true);
        queries->openQueryByDisplayName(displayName);
    }
}

void ModelObjectTree::slotNewModelQueryFromSelectedToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    const QString group = GroupNameOf(item);
    ModelQueryManager* queries = ModelQueryManager::instance();
    // A selection that makes no pattern makes no report either.
    if (!SelectionMakesReport(queries->mainRoot())) return;
    // Read before the report is added, so that a failure further down can put the flag back: a
    // model that already had changes stays modified, an unchanged one does not become so.
    const bool wasModified = IsModelModified();
    const QString path = QDir::toNativeSeparators(queries->makeUntitledQueryPath());
    const QString displayName = QFileInfo(path).completeBaseName();
    if (path.isEmpty()) return;
    ModelQuery* report = queries->addQueryToGroup(group, path, displayName, true, false);
    if (report == nullptr) return;
    addReportQueryItem(group, report, true);
    queries->openQueryByDisplayName(displayName);
    report->modified = true;
    // Opening the report comes first; the model's root is then made active again, because the
    // pattern is taken from the selection in the model.
    queries->activateModelRoot();
    if (!CreateReportFromSelection(path)) {
        // The pattern could not be made (written or read): the report made for it goes again.
        queries->removeQueryFromGroup(path, group);
        // The manager's entry and the item were made separately above, so both have to be taken
        // back here.
        removeReportQueryItem(group, path);
        SetModelModified(wasModified);
    }
}

void ModelObjectTree::slotAddModelQueryToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item) || mainWindow_ == nullptr) return;
    const QString group = GroupNameOf(item);
    // Remembered because adding a report needs Report mode; the last line of the slot goes back to
    // Flow if the planner started there.
    const bool wasFlow = ActionMode() == kGraphModeFlow;
    if (ActionMode() != kGraphModeReport) SetMode(kGraphModeReport);
    QString chosen;
    // The command returns the chosen file through its argument. If that is empty, so is the
    // display name: the addition is skipped, but the mode is still restored below.
    mainWindow_->slotLoadSmt(chosen);
    const QString path = QDir::toNativeSeparators(chosen);
    const QString displayName = QFileInfo(path).completeBaseName();
    if (!displayName.isEmpty()) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        if (ModelQuery* report = queries->addQueryToGroup(group, path, displayName, true, true)) {
            // The open command has just read the file: the new report takes that pattern.
            queries->adoptUnlistedRoot(report);
            addReportQueryItem(group, report, true);
            // Opened by the name the report holds, not by the local one passed in: a report can
            // take a unique form of its file's name when another report already goes by that.
            queries->openQueryByDisplayName(report->displayName);
        }
    }
    if (wasFlow) SetMode(kGraphModeFlow);
}

void ModelObjectTree::slotDeleteModelQueryGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindReportGroup) return;
    const int answer = ShowWarningBox(mainWindow_, tr("Delete Report Group"),
                                      tr("Are you sure you want to delete \"%1\"?").arg(item->text(0)), tr("Yes"),
                                      tr("No"), QString(), 2);
    // 1 is the first button, Yes. Every other answer leaves the group as it is.
    if (answer != 1) return;
    // Fetched while the item still exists; it becomes the current item once the group's item is
    // deleted.
    QTreeWidgetItem* parent = item->parent();
    // The manager deletes first: if it refuses, the tree keeps the group and its reports.
    if (!ModelQueryManager::instance()->deleteGroup(item->text(0)) || mainWindow_ == nullptr) return;
    clearSelection();
    // The remembered item is a bare pointer that selectRememberedItem() may use later, so it is
    // cleared before the deletion if it is the group or a direct child. indexOfChild() gives -1
    // for an item that is not a child.
    if (rememberedItem_ != nullptr && (rememberedItem_ == item || item->indexOfChild(rememberedItem_) >= 0))
        rememberedItem_ = nullptr;
    deleteChildItems(item);
    delete item;
    SetModelModified(true);
    setCurrentItem(parent);
    mainWindow_->setPeriodTabBarHidden(true);
}

void ModelObjectTree::slotDeleteModelQueryFromGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindReportQuery) return;
    // Both are copies, still needed after removeReportQueryItem() has taken the item out of the
    // tree.
    const QString group = ActionGroupOf(item), path = ActionPathOf(item);
    QTreeWidgetItem* parent = item->parent();
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQuery* report = queries->findQueryInGroup(path, group);
    // The report is looked up only for the question's text; if it is not found, the path is shown
    // in place of its name.
    const QString shown = report != nullptr ? report->displayName : path;
    // Translated for the question only. The calls below go on using the untranslated group name,
    // which is the one the manager knows.
    const QString shownGroup = group == QLatin1String("Reports") ? tr("Reports") : group;
    const int answer =
        ShowWarningBox(mainWindow_, tr("Delete Report"),
                       tr("Are you sure you want to delete \"%1\" from group \"%2\"?").arg(shown, shownGroup), tr("Yes"),
                       tr("No"), QString(), 2);
    if (answer != 1) return;
    if (!queries->removeQueryFromGroup(path, group) || mainWindow_ == nullptr) return;
    SetModelModified(true);
    removeReportQueryItem(group, path);
    setCurrentItem(parent);
    mainWindow_->setPeriodTabBarHidden(true);
    showReportGroup(group);
}



void ModelObjectTree::slotExportModelQueryItem() {
    // The export works on the manager's current query, not on the selected item, so it is this
    // query that has to exist.
    if (!ModelQueryManager::instance()->hasCurrentQuery()) {
        qDebug("****** NO report info was found");
        return;
    }
    MatchMGT::instance()->slotExportMgtSelect();
}

void ModelObjectTree::slotEditModelQueryItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (ActionMode() != kGraphModeReport) {
        CloseAllQueries();
        SetMode(kGraphModeReport);
    }
    // A report's item shows the report's display name, which is why its text can serve as the key
    // here.
    ModelQueryManager::instance()->openQueryByDisplayName(item->text(0));
}

// Shared by Save and Save As. The report is opened in Report mode first, because the window's save
// commands are given only a path and not a report; afterwards the tree and the manager take over a
// changed path.
void ModelObjectTree::saveReportItem(bool saveAs) {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindReportQuery || mainWindow_ == nullptr) return;
    const bool wasReport = ActionMode() == kGraphModeReport;
    if (!wasReport) SetMode(kGraphModeReport);
    const QString group = ActionGroupOf(item), oldPath = ActionPathOf(item);
    ModelQueryManager* queries = ModelQueryManager::instance();
    queries->openQueryByDisplayName(item->text(0));
    QString newPath;
    if (saveAs) {
        mainWindow_->slotSaveAsMgt(newPath);
        newPath = QDir::toNativeSeparators(newPath);
    } else {
        // The path goes in and may come back changed: Save starts from the report's own path, Save
        // As from an empty one.
        newPath = oldPath;
        mainWindow_->slotSaveMgt(newPath);
    }
    // Save As counts as a rename when it returns a path other than the old one. Save counts only
    // for a report still untitled: "untitled1" saved as "steel" is a rename, while "steel" saved
    // again is not.
    const bool renamed = saveAs ? !newPath.isEmpty() && newPath != oldPath : !newPath.isEmpty() && IsUntitledPath(oldPath);
    if (renamed) {
        item->setReportQueryPath(newPath);
        // Has to come before renameQueryFile(), since the report is looked up here by its old
        // path; after that call it is found by the new one.
        if (ModelQuery* report = queries->findQueryInGroup(oldPath, group)) report->loaded = true;
        queries->renameQueryFile(oldPath, newPath);
        // The item shows the name the report took, which is a unique form when another report goes
        // by the file's name.
        if (ModelQuery* report = queries->findQuery(newPath)) item->setDisplayText(report->displayName, KindReportQuery);
    }
    if (!wasReport) SetMode(kGraphModeFlow);
}

void ModelObjectTree::slotSaveModelQueryItem() { saveReportItem(false); }
void ModelObjectTree::slotSaveAsModelQueryItem() { saveReportItem(true); }

void ModelObjectTree::slotMarkAllForAutoOpenReportGroup() {
    // The group itself is not used: a non-null result only shows that the selected item is a
    // folder of an existing group, which the marking then works on.
    if (selectedReportGroup() != nullptr) markReportsForAutoOpen(firstSelectedItem());
}

void ModelObjectTree::slotUnmarkAllReportsInGroup() {
    if (selectedReportGroup() != nullptr) unmarkReportsForAutoOpen(firstSelectedItem());
}

void ModelObjectTree::slotMarkForOpenModelQueryItem() { toggleReportAutoOpen(firstSelectedItem()); }

// Runs one report, found by display name, and brings back the mode and selection the planner had.
// Updates of the window are held off meanwhile, so every way out has to call setGuiUpdates(true).
void ModelObjectTree::runReport(const QString& displayName, int target, bool onlyActive) {
    MOTListViewItem* kept = firstSelectedItem();
    ModelQueryManager* queries = ModelQueryManager::instance();
    queries->setGuiUpdates(false);
    const int oldMode = ActionMode();
    if (oldMode != kGraphModeReport) SetMode(kGraphModeReport);
    ModelQuery* report = queries->findQueryByDisplayName(displayName);
    if (report == nullptr) {
        SetMode(oldMode);
        queries->setGuiUpdates(true);
        return;
    }
    queries->openQuery(report);
    // Started outside Report mode, the model's root is made active and the old mode restored
    // before the matcher runs. Started in Report mode, the report simply stays open.
    if (oldMode != kGraphModeReport) {
        queries->activateModelRoot();
        SetMode(oldMode);
    }
    if (GDisplayWidget* display = DisplayWidget()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        RepaintDisplay(display);
    }
    UpdateWindowTitle();
    // Concerns only runs of marked reports: one whose file is missing loses its mark, and the
    // planner is asked to save it. An untitled report without a file passes this test and is run.
    if (!report->fileExists() && !report->isUntitled() && onlyActive && report->active) {
        report->active = false;
        ShowMessageDialogQString(mainWindow_, kMessageCritical,
                                 tr("Please save the report %1 first and then run it again.").arg(displayName), nullptr,
                                 nullptr, nullptr, nullptr, kMessageDefaultOk, false);
        RestoreBusyCursor();
        queries->setGuiUpdates(true);
        return;
    }
    MatchMGT* matcher = MatchMGT::instance();
    switch (target) {
    case ReportOnSelection:
        matcher->applyMgts(kScopeSelected);
        break;
    case ReportOnSets:
        matcher->applyMgts(kScopeChosenSet);
        break;
    default:
        // ReportOnModel ends up here, and it is the only target that hands onlyActive on to the
        // matcher.
        matcher->slotApplySelectedMgt(onlyActive);
        break;
    }
    // Switching modes and opening the report may have moved the selection, so the item selected at
    // the start is selected again.
    if (kept != nullptr) {
        setCurrentItem(kept);
        kept->setSelected(true);
    }
    queries->setGuiUpdates(true);
}

// Goes through the group depth first, in the order of its children. The counter is shared by all
// levels: two reports in the group and three in a subgroup add five.
void ModelObjectTree::runReportsInGroup(const QString& groupName, int target, bool onlyActive, int& counter) {
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQueryGroup* group = queries->findGroup(groupName);
    const int n = queries->getGroupQueryCount(groupName);
    if (group == nullptr || n < 1) return;
    // childCount() is read again on each pass, so the index stays within the group even if a run
    // shortens it, while n keeps the value from before the first run.
    for (int i = 0; i < n && i < group->childCount(); ++i) {
        ModelTreeComponent* child = group->childAt(i);
        if (auto* sub = dynamic_cast<ModelQueryGroup*>(child)) {
            runReportsInGroup(sub->name(), target, onlyActive, counter);
        } else if (auto* report = dynamic_cast<ModelQuery*>(child)) {
            // The mark is asked for by report and group together, so the answer holds for the
            // report in this group.
            if (onlyActive && !queries->isQueryActive(report->name(), groupName)) continue;
            // Counted before the run, so a report that runReport() turns away still counts as
            // found and no "nothing found" message follows.
            ++counter;
            runReport(report->displayName, target, onlyActive);
        }
    }
}

void ModelObjectTree::openReports(int target, bool onlyActive) {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (item->itemKind == KindReportQuery) {
        // A single report runs whether it is marked or not, but only by the plain commands; the
        // commands for marked reports do nothing on it and show no message.
        if (!onlyActive) runReport(item->text(0), target, false);
        return;
    }
    if (!IsReportFolder(item)) return;
    const QString groupName = onlyActive ? item->dataText() : item->dataText().section('|', 0, 0);
    int counter = 0;
    runReportsInGroup(groupName, target, onlyActive, counter);
    if (counter == 0) {
        // Nothing was found in the folder or its subgroups. Only a run of marked reports on the
        // model has a text of its own; the other five commands share the second one.
        const QString text = onlyActive && target == ReportOnModel ? tr("No marked report is found!")
                                                                   : tr("No active components found!");
        ShowInformationBox(mainWindow_, tr("Run Reports"), text, tr("OK"), QString(), QString(), 1);
    }
}

// The six slots differ only in what the reports run on and in whether the marks are respected;
// openReports() does the rest from the selected item.
void ModelObjectTree::slotOpenModelReports() { openReports(ReportOnModel, false); }
void ModelObjectTree::slotOpenReportsdOnSelectedNodesArcs() { openReports(ReportOnSelection, false); }
void ModelObjectTree::slotOpenReportsOnSets() { openReports(ReportOnSets, false); }
void ModelObjectTree::slotOpenMarkedModelReports() { openReports(ReportOnModel, true); }
void ModelObjectTree::slotOpenMarkedReportsOnSelectedNodesArcs() { openReports(ReportOnSelection, true); }
void ModelObjectTree::slotOpenMarkedReportsOnSets() { openReports(ReportOnSets, true); }

void ModelObjectTree::openAutoOpenReports() {
    // The reports of "Reports" and its groups that are marked, on the model.
    int counter = 0;
    // Uses the manager's fixed name, not a translated one, and does not depend on the selection.
    // The counter is not looked at afterwards, so nothing is said when no report is marked.
    runReportsInGroup(QStringLiteral("Reports"), ReportOnModel, true, counter);
}
