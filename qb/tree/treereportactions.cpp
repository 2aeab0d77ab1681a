// The actions on reports of the model tree: report groups and reports made, added, saved, deleted
// and shown, their auto-open marks, and the report runs on the model, the selection or the sets.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "console/graphmode.h"
#include "console/messages.h"
#include "display/gdisplay.h"
#include "groups/commoditygroups.h"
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
#include "views/reportproperties.h"

namespace {

MOTListViewItem* Mot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }
int Mode() { return GraphModeManager::instance()->mode; }
void SetMode(int mode) { GraphModeManager::instance()->setGraphMode(mode); }
QString GroupOf(const MOTListViewItem* item) { return item->dataText().section('|', 0, 0); }
QString PathOf(const MOTListViewItem* item) { return item->dataText().section('|', 1); }
bool IsReportFolder(const MOTListViewItem* item) {
    return item != nullptr && (item->itemKind == KindReportsRoot || item->itemKind == KindReportGroup);
}

// A new report's name, whatever case the file name starts with.
bool IsUntitledPath(const QString& path) {
    return QFileInfo(path).fileName().startsWith(QObject::tr("untitled"), Qt::CaseInsensitive);
}

// The group of a report folder's item: its text, "Reports" for the folder whatever its translation.
QString GroupNameOf(const MOTListViewItem* item) {
    return item->text(0) == QObject::tr("Reports") ? QStringLiteral("Reports") : item->text(0);
}

}  // namespace

void ModelObjectTree::setReportActionsEnabled(bool on) {
    for (QAction* a : {reportSaveAction_, reportSaveAsAction_, openReportsMenu_ ? openReportsMenu_->menuAction() : nullptr,
                       reportMarkAction_, reportUnmarkAction_, reportEditAction_, reportExportAction_})
        if (a != nullptr) a->setEnabled(on);
}

bool ModelObjectTree::groupHasReports(QTreeWidgetItem* item) const {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (Mot(item->child(i))->itemKind == KindReportQuery) return true;
        if (groupHasReports(item->child(i))) return true;
    }
    return false;
}

ModelQueryGroup* ModelObjectTree::selectedReportGroup() const {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return nullptr;
    return ModelQueryManager::instance()->findGroup(item->dataText());
}

void ModelObjectTree::slotNewModelQueryGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString name = queries->makeUniqueGroupName(tr("Group"));
    queries->addGroup(GroupNameOf(item), name, tr("Description of group"), true);
}

void ModelObjectTree::slotNewModelQueryToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    const QString group = GroupNameOf(item);
    if (Mode() != kGraphModeReport) {
        CloseAllQueries();
        SetMode(kGraphModeReport);
    }
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString path = QDir::toNativeSeparators(queries->makeUntitledQueryPath());
    const QString displayName = QFileInfo(path).completeBaseName();
    if (path.isEmpty()) return;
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
    const QString path = QDir::toNativeSeparators(queries->makeUntitledQueryPath());
    const QString displayName = QFileInfo(path).completeBaseName();
    if (path.isEmpty()) return;
    ModelQuery* report = queries->addQueryToGroup(group, path, displayName, true, false);
    if (report == nullptr) return;
    addReportQueryItem(group, report, true);
    queries->openQueryByDisplayName(displayName);
    report->modified = true;
    queries->activateModelRoot();
    CreateReportFromSelection(path);
}

void ModelObjectTree::slotAddModelQueryToGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item) || mainWindow_ == nullptr) return;
    const QString group = GroupNameOf(item);
    const bool wasFlow = Mode() == kGraphModeFlow;
    if (Mode() != kGraphModeReport) SetMode(kGraphModeReport);
    QString chosen;
    mainWindow_->slotLoadSmt(chosen);
    const QString path = QDir::toNativeSeparators(chosen);
    const QString displayName = QFileInfo(path).completeBaseName();
    if (!displayName.isEmpty()) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        if (ModelQuery* report = queries->addQueryToGroup(group, path, displayName, true, true)) {
            addReportQueryItem(group, report, true);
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
    if (answer != 1) return;
    QTreeWidgetItem* parent = item->parent();
    if (!ModelQueryManager::instance()->deleteGroup(item->text(0)) || mainWindow_ == nullptr) return;
    clearSelection();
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
    const QString group = GroupOf(item), path = PathOf(item);
    QTreeWidgetItem* parent = item->parent();
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQuery* report = queries->findQueryInGroup(path, group);
    const QString shown = report != nullptr ? report->displayName : path;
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

void ModelObjectTree::slotPropertiesModelQueryRoot() { slotPropertiesModelQueryGroup(); }

void ModelObjectTree::slotPropertiesModelQueryGroup() {
    MOTListViewItem* item = firstSelectedItem();
    if (!IsReportFolder(item)) return;
    QStringList contents;
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = Mot(item->child(i));
        const QString data = child->dataText();
        contents << (data.contains('|') ? data.section('|', 1) : data);
    }
    ShowModelQueryGroupProperties(item->text(0), item->itemKind == KindReportsRoot, contents);
}

void ModelObjectTree::slotPropertiesModelQueryItem() {
    ModelQuery* report = ModelQueryManager::instance()->getCurrentQuery();
    if (report == nullptr) return;
    ShowModelQueryItemProperties(report->displayName, report->name());
}

void ModelObjectTree::slotExportModelQueryItem() {
    if (!ModelQueryManager::instance()->hasCurrentQuery()) {
        qDebug("****** NO report info was found");
        return;
    }
    MatchMGT::instance()->slotExportMgtSelect();
}

void ModelObjectTree::slotEditModelQueryItem() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (Mode() != kGraphModeReport) {
        CloseAllQueries();
        SetMode(kGraphModeReport);
    }
    ModelQueryManager::instance()->openQueryByDisplayName(item->text(0));
}

void ModelObjectTree::saveReportItem(bool saveAs) {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind != KindReportQuery || mainWindow_ == nullptr) return;
    const bool wasReport = Mode() == kGraphModeReport;
    if (!wasReport) SetMode(kGraphModeReport);
    const QString group = GroupOf(item), oldPath = PathOf(item);
    ModelQueryManager* queries = ModelQueryManager::instance();
    queries->openQueryByDisplayName(item->text(0));
    QString newPath;
    if (saveAs) {
        mainWindow_->slotSaveAsMgt(newPath);
        newPath = QDir::toNativeSeparators(newPath);
    } else {
        newPath = oldPath;
        mainWindow_->slotSaveMgt(newPath);
    }
    const bool renamed = saveAs ? !newPath.isEmpty() && newPath != oldPath : !newPath.isEmpty() && IsUntitledPath(oldPath);
    if (renamed) {
        item->setReportQueryPath(newPath);
        if (ModelQuery* report = queries->findQueryInGroup(oldPath, group)) report->loaded = true;
        queries->renameQueryFile(oldPath, newPath);
    }
    if (!wasReport) SetMode(kGraphModeFlow);
}

void ModelObjectTree::slotSaveModelQueryItem() { saveReportItem(false); }
void ModelObjectTree::slotSaveAsModelQueryItem() { saveReportItem(true); }

void ModelObjectTree::slotMarkAllForAutoOpenReportGroup() {
    if (selectedReportGroup() != nullptr) markReportsForAutoOpen(firstSelectedItem());
}

void ModelObjectTree::slotUnmarkAllReportsInGroup() {
    if (selectedReportGroup() != nullptr) unmarkReportsForAutoOpen(firstSelectedItem());
}

void ModelObjectTree::slotMarkForOpenModelQueryItem() { toggleReportAutoOpen(firstSelectedItem()); }

void ModelObjectTree::runReport(const QString& displayName, int target, bool onlyActive) {
    MOTListViewItem* kept = firstSelectedItem();
    ModelQueryManager* queries = ModelQueryManager::instance();
    queries->setGuiUpdates(false);
    const int oldMode = Mode();
    if (oldMode != kGraphModeReport) SetMode(kGraphModeReport);
    ModelQuery* report = queries->findQueryByDisplayName(displayName);
    if (report == nullptr) {
        SetMode(oldMode);
        queries->setGuiUpdates(true);
        return;
    }
    queries->openQuery(report);
    if (oldMode != kGraphModeReport) {
        queries->activateModelRoot();
        SetMode(oldMode);
    }
    if (GDisplayWidget* display = DisplayWidget()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        RepaintDisplay(display);
    }
    UpdateWindowTitle();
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
        matcher->slotApplySelectedMgt(onlyActive);
        break;
    }
    if (kept != nullptr) {
        setCurrentItem(kept);
        kept->setSelected(true);
    }
    queries->setGuiUpdates(true);
}

void ModelObjectTree::runReportsInGroup(const QString& groupName, int target, bool onlyActive, int& counter) {
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQueryGroup* group = queries->findGroup(groupName);
    const int n = queries->getGroupQueryCount(groupName);
    if (group == nullptr || n < 1) return;
    for (int i = 0; i < n && i < group->childCount(); ++i) {
        ModelTreeComponent* child = group->childAt(i);
        if (auto* sub = dynamic_cast<ModelQueryGroup*>(child)) {
            runReportsInGroup(sub->name(), target, onlyActive, counter);
        } else if (auto* report = dynamic_cast<ModelQuery*>(child)) {
            if (onlyActive && !queries->isQueryActive(report->name(), groupName)) continue;
            ++counter;
            runReport(report->displayName, target, onlyActive);
        }
    }
}

void ModelObjectTree::openReports(int target, bool onlyActive) {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    if (item->itemKind == KindReportQuery) {
        if (!onlyActive) runReport(item->text(0), target, false);
        return;
    }
    if (!IsReportFolder(item)) return;
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString groupName = onlyActive ? item->dataText() : item->dataText().section('|', 0, 0);
    int counter = 0;
    if (ModelQueryGroup* group = queries->findGroup(groupName)) {
        // A run may rebuild nothing of the group, but the list is taken first all the same.
        std::vector<ModelTreeComponent*> children;
        for (int i = 0; i < group->childCount(); ++i) children.push_back(group->childAt(i));
        for (ModelTreeComponent* child : children) {
            if (auto* sub = dynamic_cast<ModelQueryGroup*>(child)) {
                runReportsInGroup(sub->name(), target, onlyActive, counter);
            } else if (auto* report = dynamic_cast<ModelQuery*>(child)) {
                if (onlyActive && !queries->isQueryActive(report->name(), groupName)) continue;
                ++counter;
                runReport(report->displayName, target, onlyActive);
            }
        }
    }
    if (counter == 0) {
        const QString text = onlyActive && target == ReportOnModel ? tr("No marked report is found!")
                                                                   : tr("No active components found!");
        ShowInformationBox(mainWindow_, tr("Run Reports"), text, tr("OK"), QString(), QString(), 1);
    }
}

void ModelObjectTree::slotOpenModelReports() { openReports(ReportOnModel, false); }
void ModelObjectTree::slotOpenReportsdOnSelectedNodesArcs() { openReports(ReportOnSelection, false); }
void ModelObjectTree::slotOpenReportsOnSets() { openReports(ReportOnSets, false); }
void ModelObjectTree::slotOpenMarkedModelReports() { openReports(ReportOnModel, true); }
void ModelObjectTree::slotOpenMarkedReportsOnSelectedNodesArcs() { openReports(ReportOnSelection, true); }
void ModelObjectTree::slotOpenMarkedReportsOnSets() { openReports(ReportOnSets, true); }

void ModelObjectTree::openAutoOpenReports() {
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQueryGroup* root = queries->findGroup(QStringLiteral("Reports"));
    const int n = queries->getGroupQueryCount(QStringLiteral("Reports"));
    if (root == nullptr) return;
    std::vector<ModelTreeComponent*> members;
    for (int i = 0; i < n && i < root->childCount(); ++i) members.push_back(root->childAt(i));
    int counter = 0;
    for (ModelTreeComponent* member : members) {
        if (auto* group = dynamic_cast<ModelQueryGroup*>(member))
            runReportsInGroup(group->name(), ReportOnModel, true, counter);
        else if (auto* report = dynamic_cast<ModelQuery*>(member);
                 report != nullptr && queries->isQueryActive(report->name(), QStringLiteral("Reports")))
            runReport(report->displayName, ReportOnModel, true);
    }
}

// ---- The report and commodity menus.

void ModelObjectTree::buildReportCommodityMenus() {
    auto add = [this](QMenu* menu, const char* text, void (ModelObjectTree::*slot)()) {
        QAction* action = menu->addAction(tr(text));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    openReportsMenu_ = new QMenu(tr("Open"), this);
    add(openReportsMenu_, "On Model", &ModelObjectTree::slotOpenModelReports);
    add(openReportsMenu_, "Selected Nodes and Arcs", &ModelObjectTree::slotOpenReportsdOnSelectedNodesArcs);
    add(openReportsMenu_, "Sets", &ModelObjectTree::slotOpenReportsOnSets);
    openMarkedReportsMenu_ = new QMenu(tr("Open Marked"), this);
    add(openMarkedReportsMenu_, "On Model", &ModelObjectTree::slotOpenMarkedModelReports);
    add(openMarkedReportsMenu_, "Selected Nodes and Arcs", &ModelObjectTree::slotOpenMarkedReportsOnSelectedNodesArcs);
    add(openMarkedReportsMenu_, "Sets", &ModelObjectTree::slotOpenMarkedReportsOnSets);

    QMenu* m = reportsFolderMenu_ = new QMenu(this);
    m->addMenu(openReportsMenu_);
    m->addMenu(openMarkedReportsMenu_);
    rootMarkAllAction_ = add(m, "Mark All for AutoOpen", &ModelObjectTree::slotMarkAllForAutoOpenReportGroup);
    rootUnmarkAllAction_ = add(m, "Unmark All for AutoOpen", &ModelObjectTree::slotUnmarkAllReportsInGroup);
    m->addSeparator();
    add(m, "New Group", &ModelObjectTree::slotNewModelQueryGroup);
    m->addSeparator();
    add(m, "New Report", &ModelObjectTree::slotNewModelQueryToGroup);
    rootNewFromSelectedAction_ = add(m, "New from Selected", &ModelObjectTree::slotNewModelQueryFromSelectedToGroup);
    add(m, "Add Report...", &ModelObjectTree::slotAddModelQueryToGroup);
    m->addSeparator();
    add(m, "Properties", &ModelObjectTree::slotPropertiesModelQueryRoot);

    m = reportGroupMenu_ = new QMenu(this);
    m->addMenu(openReportsMenu_);
    m->addMenu(openMarkedReportsMenu_);
    groupMarkAllAction_ = add(m, "Mark All for AutoOpen", &ModelObjectTree::slotMarkAllForAutoOpenReportGroup);
    groupUnmarkAllAction_ = add(m, "Unmark All for AutoOpen", &ModelObjectTree::slotUnmarkAllReportsInGroup);
    m->addSeparator();
    add(m, "New Report", &ModelObjectTree::slotNewModelQueryToGroup);
    groupNewFromSelectedAction_ = add(m, "New from Selected", &ModelObjectTree::slotNewModelQueryFromSelectedToGroup);
    m->addSeparator();
    groupRenameAction_ = add(m, "Rename", &ModelObjectTree::RenameSlot);
    add(m, "Add Report...", &ModelObjectTree::slotAddModelQueryToGroup);
    m->addSeparator();
    add(m, "Delete", &ModelObjectTree::slotDeleteModelQueryGroup);
    add(m, "Properties", &ModelObjectTree::slotPropertiesModelQueryGroup);

    m = reportMenu_ = new QMenu(this);
    reportSaveAction_ = add(m, "Save", &ModelObjectTree::slotSaveModelQueryItem);
    reportSaveAsAction_ = add(m, "Save As...", &ModelObjectTree::slotSaveAsModelQueryItem);
    m->addSeparator();
    m->addMenu(openReportsMenu_);
    reportMarkAction_ = add(m, "Mark for AutoOpen", &ModelObjectTree::slotMarkForOpenModelQueryItem);
    reportUnmarkAction_ = add(m, "Unmark for AutoOpen", &ModelObjectTree::slotMarkForOpenModelQueryItem);
    m->addSeparator();
    reportEditAction_ = add(m, "Edit", &ModelObjectTree::slotEditModelQueryItem);
    m->addSeparator();
    add(m, "Delete", &ModelObjectTree::slotDeleteModelQueryFromGroup);
    m->addSeparator();
    reportExportAction_ = add(m, "Export...", &ModelObjectTree::slotExportModelQueryItem);
    add(m, "Properties", &ModelObjectTree::slotPropertiesModelQueryItem);

    m = commodityGroupsFolderMenu_ = new QMenu(this);
    add(m, "Edit Commodities...", &ModelObjectTree::slotOpenCommodity);
    m->addSeparator();
    add(m, "New Commodity Group", &ModelObjectTree::slotNewCommodityGroup);
    m->addSeparator();
    folderPasteAction_ = add(m, "Paste", &ModelObjectTree::slotPasteCommodityGroup);
    m->addSeparator();
    filterOffAction_ = add(m, "Filter Off", &ModelObjectTree::slotTurnOffFilter);
    m->addSeparator();
    add(m, "Properties", &ModelObjectTree::slotPropertiesCommodityGroup);

    m = commodityGroupMenu_ = new QMenu(this);
    add(m, "New Commodity Group", &ModelObjectTree::slotNewCommodityGroup);
    add(m, "Add Commodities to Group...", &ModelObjectTree::slotAddCommodityToGroup);
    m->addSeparator();
    groupFilterAction_ = m->addAction(tr("Filter"));
    groupFilterAction_->setCheckable(true);
    connect(groupFilterAction_, &QAction::triggered, this, &ModelObjectTree::slotFilterCommodityGroup);
    m->addSeparator();
    add(m, "Cut", &ModelObjectTree::slotCutCommodityGroup);
    groupPasteAction_ = add(m, "Paste", &ModelObjectTree::slotPasteCommodityGroup);
    m->addSeparator();
    add(m, "Rename", &ModelObjectTree::RenameSlot);
    add(m, "Delete Group", &ModelObjectTree::slotDeleteCommodityGroup);
    m->addSeparator();
    add(m, "Properties", &ModelObjectTree::slotPropertiesCommodityGroup);

    m = commodityMenu_ = new QMenu(this);
    commodityFilterAction_ = m->addAction(tr("Filter"));
    commodityFilterAction_->setCheckable(true);
    connect(commodityFilterAction_, &QAction::triggered, this, &ModelObjectTree::slotFilterCommodityItem);
    m->addSeparator();
    add(m, "Duplicate", &ModelObjectTree::slotDuplicateCommodityItem);
    m->addSeparator();
    add(m, "Edit Commodity...", &ModelObjectTree::slotOpenCommodity);
    m->addSeparator();
    add(m, "Cut", &ModelObjectTree::slotCutCommodityItem);
    add(m, "Copy", &ModelObjectTree::slotCopyCommodityItem);
    m->addSeparator();
    add(m, "Delete from Group", &ModelObjectTree::slotDeleteCommodityItem);
    m->addSeparator();
    add(m, "Properties", &ModelObjectTree::slotPropertiesCommodityItem);

    const bool empty = CommodityClipboard::instance()->held == nullptr;
    folderPasteAction_->setEnabled(!empty);
    groupPasteAction_->setEnabled(!empty);
    filterOffAction_->setEnabled(false);
}

QMenu* ModelObjectTree::reportCommodityMenuFor(MOTListViewItem* item) {
    if (item == nullptr) return nullptr;
    const int mode = Mode();
    const bool report = mode == kGraphModeReport;
    auto enable = [](std::initializer_list<QAction*> actions, bool on) {
        for (QAction* a : actions) a->setEnabled(on);
    };
    // The filter check shows whether this item is the filter's.
    auto check = [this, item](QAction* filter) {
        if (commodityFilterItem_ != nullptr) filter->setChecked(commodityFilterItem_ == item);
    };
    switch (item->itemKind) {
    case KindReportsRoot:
        rootNewFromSelectedAction_->setEnabled(mode == kGraphModeFlow);
        enable({openReportsMenu_->menuAction(), openMarkedReportsMenu_->menuAction(), rootMarkAllAction_,
                rootUnmarkAllAction_},
               groupHasReports(reportsItem_));
        return reportsFolderMenu_;
    case KindReportGroup:
        groupNewFromSelectedAction_->setEnabled(mode == kGraphModeFlow);
        enable({openReportsMenu_->menuAction(), openMarkedReportsMenu_->menuAction(), groupMarkAllAction_,
                groupUnmarkAllAction_},
               item->childCount() > 0);
        groupRenameAction_->setEnabled(item->isEditable());
        return reportGroupMenu_;
    case KindReportQuery: {
        ModelQueryManager* queries = ModelQueryManager::instance();
        if (ModelQuery* current = queries->getCurrentQuery()) {
            ModelQuery* found = queries->findQuery(current->name());
            ModelQuery* r = found != nullptr ? found : current;
            if (r->fileExists()) {
                setReportActionsEnabled(true);
                reportMarkAction_->setVisible(!r->active);
                reportUnmarkAction_->setVisible(r->active);
                enable({reportSaveAsAction_, reportExportAction_}, true);
            } else if (!r->isUntitled()) {
                setReportActionsEnabled(false);
            } else {
                setReportActionsEnabled(true);
                enable({reportMarkAction_, reportUnmarkAction_}, false);
            }
        }
        return reportMenu_;
    }
    case KindCommodityGroup:
        if (report) return nullptr;
        check(groupFilterAction_);
        return commodityGroupMenu_;
    case KindCommodity:
        if (report) return nullptr;
        check(commodityFilterAction_);
        return commodityMenu_;
    case KindFolder:
        return !report && item == commodityGroupsItem_ ? commodityGroupsFolderMenu_ : nullptr;
    default:
        return nullptr;
    }
}
