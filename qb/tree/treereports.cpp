// The "Reports" branch of the model tree: report groups and reports as the report query manager
// holds them, their file paths and auto-open marks, and the switch to a report's own model root.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMessageBox>

#include "console/graphmode.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "symfile/filekind.h"
#include "symfile/symprolog.h"
#include "tree/modelobjecttree.h"

namespace {

// Report items are matched to the query manager's reports through text: a report item's data text
// holds the group name, a '|' and the file path, while a group item holds just its name. Code that
// adds, renames or repairs entries must keep that text in step, because later lookups split it
// again. Changing an auto-open mark or repairing a path updates the report and its item together
// and flags the model as modified. Opening a report or showing a group makes its root, if it has
// one, the current model root before the display is refreshed.
int ReportMode() { return GraphModeManager::instance()->mode; }
MOTListViewItem* ReportMot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }
// Takes the text before the first '|': "North|/m/a.rep" gives "North". A group name must therefore
// not contain '|' itself, or its tail would be read as part of the path.
QString GroupOf(const MOTListViewItem* item) { return item->dataText().section('|', 0, 0); }
// Takes everything after the first '|' up to the end, so a path with a '|' of its own comes back
// whole. Text without a separator gives an empty string.
QString PathOf(const MOTListViewItem* item) { return item->dataText().section('|', 1); }

int ReportIcon(const ModelQuery* report) {
    // A missing file takes precedence over the auto-open mark. An untitled report is exempt, so
    // having no file yet does not make it count as missing.
    if (!report->fileExists() && !report->isUntitled()) return 67;
    return report->active ? 75 : 74;
}

}  // namespace

// The branch item itself counts as a group when its data text equals the name, which lets callers
// add directly below the root of the branch. Otherwise the first match among the child subtrees
// wins, and null means there is no such group.
MOTListViewItem* ModelObjectTree::findReportGroupItem(const QString& name) const {
    if (reportsItem_->dataText() == name) return reportsItem_;
    for (int i = 0; i < reportsItem_->childCount(); ++i)
        if (MOTListViewItem* found = findChildItemByText(name, reportsItem_->child(i), KindReportGroup)) return found;
    return nullptr;
}

void ModelObjectTree::addReportGroupItem(const QString& parentName, const QString& name, bool expand, bool editable) {
    MOTListViewItem* parent = findReportGroupItem(parentName);
    if (parent == nullptr) return;
    auto* item = new MOTListViewItem(parent, KindReportGroup);
    item->setDataText(name);
    item->setDisplayText(name, KindReportGroup);
    // The item has to be editable before editItem below, since Qt opens no editor on an item
    // without the editable flag.
    if (editable) item->makeEditable();
    item->setExpanded(expand);
    reportsItem_->setExpanded(expand);
    parent->setExpanded(expand);
    item->setIcon(0, GetIcon(66));
    if (expand) setCurrentItem(item);
    if (editable) editItem(item, 0);
}

// A null report or an unknown group adds nothing, and the caller is not told.
void ModelObjectTree::addReportQueryItem(const QString& groupName, ModelQuery* report, bool select) {
    if (report == nullptr) return;
    MOTListViewItem* group = findReportGroupItem(groupName);
    if (group == nullptr) return;
    auto* item = new MOTListViewItem(group, KindReportQuery);
    // The two-argument form of arg fills both places in one pass, so a "%1" or "%2" inside a group
    // name or path is left as it is.
    item->setDataText(QStringLiteral("%1|%2").arg(groupName, report->name()));
    item->setDisplayText(report->displayName, KindReportQuery);
    item->setIcon(0, GetIcon(ReportIcon(report)));
    if (select) {
        group->setExpanded(true);
        setCurrentItem(item);
    }
}

void ModelObjectTree::clearReportItems() { deleteChildItems(reportsItem_); }

void ModelObjectTree::renameReportGroupItem(const QString& oldName, const QString& newName) {
    MOTListViewItem* group = findReportGroupItem(oldName);
    if (group == nullptr) return;
    group->setDataText(newName);
    group->setDisplayText(newName, KindReportGroup);
    // The direct report children repeat the group name in their data text, so each is rewritten:
    // "North|/m/a.rep" becomes "South|/m/a.rep". Skipping this would make lookups by group and
    // path ask for the old group. Nested groups are left alone, as their reports carry the nested
    // group's name.
    for (int i = 0; i < group->childCount(); ++i) {
        MOTListViewItem* child = ReportMot(group->child(i));
        if (child->itemKind == KindReportQuery)
            child->setDataText(QStringLiteral("%1|%2").arg(newName, PathOf(child)));
    }
    setCurrentItem(group);
}

// Searches depth first, testing the item itself before its children, and returns the first match.
// The stored path is converted to native separators but the argument is not, so callers must pass
// it in native form.
MOTListViewItem* ModelObjectTree::findReportItemByPath(const QString& path, QTreeWidgetItem* item) const {
    if (item == nullptr) return nullptr;
    MOTListViewItem* m = ReportMot(item);
    if (m->itemKind == KindReportQuery && QDir::toNativeSeparators(PathOf(m)) == path) return m;
    for (int i = 0; i < item->childCount(); ++i)
        if (MOTListViewItem* found = findReportItemByPath(path, item->child(i))) return found;
    return nullptr;
}

void ModelObjectTree::setReportItemFile(MOTListViewItem* item, const QString& oldPath, const QString& newName) {
    // The new name replaces the file name within the old directory: "/m/old.rep" with "new.rep"
    // gives "/m/new.rep".
    const QString path = QDir::toNativeSeparators(QFileInfo(oldPath).dir().filePath(newName));
    item->setDataText(QStringLiteral("%1|%2").arg(GroupOf(item), path));
    // The name the report took, a unique form when another report goes by the file's name.
    const ModelQuery* report = ModelQueryManager::instance()->findQuery(path);
    // The manager is asked by the new path, so it finds the report only if that was renamed
    // beforehand. Otherwise the label falls back to the file name without its last suffix:
    // "q1.final.rep" shows as "q1.final".
    item->setDisplayText(report != nullptr ? report->displayName : QFileInfo(newName).completeBaseName(), KindReportQuery);
}

void ModelObjectTree::renameReportFileItems(const QString& oldPath, const QString& newName) {
    // An equal path would find the same item again for ever.
    const QString target = QDir::toNativeSeparators(QFileInfo(oldPath).dir().filePath(newName));
    if (QDir::toNativeSeparators(oldPath) != target) {
        // One file may be listed in several groups. Each pass moves one item to the new path, so
        // it no longer matches, and the loop ends when no item with the old path remains.
        while (MOTListViewItem* item = findReportItemByPath(oldPath, reportsItem_))
            setReportItemFile(item, oldPath, newName);
    }
    setCurrentItem(nullptr);
}

void ModelObjectTree::removeReportQueryItem(const QString& groupName, const QString& path) {
    MOTListViewItem* group = findReportGroupItem(groupName);
    if (group == nullptr) return;
    if (MOTListViewItem* item = findReportItemByPath(path, group)) {
        // The remembered pointer is dropped before the delete, or it would be left pointing at a
        // destroyed item.
        if (item == rememberedItem_) rememberedItem_ = nullptr;
        delete item;
    }
}

// Looks at the reports directly below the branch and at those one group further down. Paths are
// compared exactly, without converting separators, and an empty string means no match.
QString ModelObjectTree::reportGroupOfPath(const QString& path) const {
    for (int i = 0; i < reportsItem_->childCount(); ++i) {
        MOTListViewItem* child = ReportMot(reportsItem_->child(i));
        if (child->itemKind == KindReportQuery && PathOf(child) == path) return GroupOf(child);
        if (child->itemKind == KindReportGroup)
            for (int j = 0; j < child->childCount(); ++j) {
                MOTListViewItem* report = ReportMot(child->child(j));
                if (report->hasDataText() && PathOf(report) == path) return GroupOf(report);
            }
    }
    return QString();
}

void ModelObjectTree::toggleReportAutoOpen(MOTListViewItem* item) {
    if (item == nullptr || item->itemKind != KindReportQuery) return;
    // Path and group are both given, because the path alone does not say which entry is meant when
    // a file appears in two groups.
    ModelQuery* report = ModelQueryManager::instance()->findQueryInGroup(PathOf(item), GroupOf(item));
    if (report == nullptr) return;
    report->active = !report->active;
    item->setIcon(0, GetIcon(report->active ? 75 : 74));
    MatchMGT::instance()->setMgtActive(PathOf(item), report->active);
    // The marks are saved with the model's report lines.
    SetModelModified(true);
}

namespace {

// The marking walk of one level; false ends the walk of the level above too (a report the manager
// does not know).
bool MarkLevel(QTreeWidgetItem* item, bool mark, bool* changed) {
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = ReportMot(item->child(i));
        if (child->itemKind != KindReportQuery) {
            MarkLevel(child, mark, changed);
            continue;
        }
        // The lookup goes by the label in column 0, not by the data text, so the label must equal
        // the report's display name.
        ModelQuery* report = ModelQueryManager::instance()->findQueryByDisplayName(child->text(0));
        if (report == nullptr) return false;
        // A report whose file is missing keeps its mark and its icon; the walk goes on with the
        // next item.
        if (!report->fileExists() && !report->isUntitled()) continue;
        // Reports already in the wanted state are passed over, so marking a fully marked branch
        // does not flag the model as modified.
        if (mark != report->active) {
            report->active = mark;
            child->setIcon(0, GetIcon(mark ? 75 : 74));
            *changed = true;
        }
    }
    return true;
}

// The marks are saved with the model's report lines: a walk that changed one modifies the model.
void MarkReports(QTreeWidgetItem* item, bool mark) {
    bool changed = false;
    if (item != nullptr) MarkLevel(item, mark, &changed);
    // The flag is tested even when the walk stopped early, since marks set before the stop remain
    // in place.
    if (changed) SetModelModified(true);
}

}  // namespace

void ModelObjectTree::markReportsForAutoOpen(QTreeWidgetItem* item) { MarkReports(item, true); }

void ModelObjectTree::unmarkReportsForAutoOpen(QTreeWidgetItem* item) { MarkReports(item, false); }

void ModelObjectTree::openReport(ModelQuery* report) {
    GraphModeManager* modes = GraphModeManager::instance();
    // Read before setGraphMode changes it; the rest of the method needs the previous mode to
    // choose between a full prolog and epilog and a plain redraw.
    const bool wasReport = modes->mode == kGraphModeReport;
    modes->setGraphMode(kGraphModeReport);
    SetReportModeButtons(true);
    ModelQueryManager* queries = ModelQueryManager::instance();
    // The mode and the buttons have already been switched here, so an unknown or null report
    // leaves report mode on without changing the model root.
    if (report == nullptr || !queries->containsQuery(report->name())) {
        qDebug("****** NO graph info is found for %s", report != nullptr ? qPrintable(report->name()) : "");
        return;
    }
    queries->openQuery(report);
    ModelQuery* current = queries->getCurrentQuery();
    // The report's root is already current, so there is no view to store and nothing to load.
    if (current != nullptr && current->root != nullptr && current->root == CurrentModelRoot()) return;
    SetReportModeButtons(true);
    SetMapViewButtonMode(false);
    // This and the prolog must run while the outgoing root is still current; SetCurrentModelRoot
    // below replaces it.
    StoreViewInModel();
    GDisplayWidget* display = DisplayWidget();
    if (!wasReport) ::LoadProlog(display, CurrentModelRoot(), nullptr, true);
    if (current != nullptr && current->root != nullptr) SetCurrentModelRoot(current->root);
    // Coming from another report, it is enough to show the new root. Coming from another mode, the
    // epilog completes the prolog begun above, now with the incoming root.
    if (wasReport) {
        if (display != nullptr) {
            ShowModelInDisplay(display, CurrentModelRoot());
            RepaintDisplay(display);
        }
    } else {
        ::LoadEpilog(display, CurrentModelRoot(), nullptr);
    }
    UpdateWindowTitle();
    if (mainWindow_ != nullptr) mainWindow_->fillPeriodTabBar();
    SetFileKindFromGraphMode();
}

void ModelObjectTree::showQueryRoot(ModelQuery* report) {
    if (ReportMode() != kGraphModeReport || report == nullptr) return;
    // A report without a root of its own leaves the current root in place, and the refreshes below
    // then apply to that one.
    if (report->root != nullptr) SetCurrentModelRoot(report->root);
    if (mainWindow_ != nullptr) mainWindow_->refreshViewOptionsDialog(CurrentModelRoot());
    UpdateWindowTitle();
    if (mainWindow_ != nullptr) mainWindow_->fillPeriodTabBar();
    SetFileKindFromGraphMode();
    if (GDisplayWidget* display = DisplayWidget()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        RepaintDisplay(display);
        GdApplyDisplayFilters(&display->view());
        display->update();
    }
}

void ModelObjectTree::showReportGroup(const QString& name) {
    if (ReportMode() != kGraphModeReport) return;
    ModelQueryManager* queries = ModelQueryManager::instance();
    if (ModelQueryGroup* group = queries->findGroup(name); group != nullptr && group->root != nullptr) {
        // Fetched before the switch, so that the group's root can take over the font index of the
        // root shown until now.
        Root* before = CurrentModelRoot();
        SetCurrentModelRoot(group->root);
        if (before != nullptr) group->root->fontIndex = before->fontIndex;
    }
    queries->closeCurrentQuery();
    if (mainWindow_ != nullptr) {
        mainWindow_->setPeriodTabBarHidden(true);
        mainWindow_->refreshViewOptionsDialog(CurrentModelRoot());
        mainWindow_->setWindowTitle(tr("Meridane") + ": " + name);
    }
    if (GDisplayWidget* display = DisplayWidget()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        RepaintDisplay(display);
    }
    UpdateWindowTitle();
}

void ModelObjectTree::repairReports(const QString& directory) {
    QStringList failed;
    bool nothing = true;
    // Both results are filled by the recursive walk. Failures are reported first, so with two
    // missing files of which one was found, the user sees the error listing the other one.
    repairReportItems(reportsItem_, directory, failed, nothing);
    if (!failed.isEmpty())
        QMessageBox::critical(this, tr("Refresh Error"),
                              tr("The following files could not be repaired! Please revise the filepath and/or file "
                                 "name.") + "\n" + failed.join("\n"),
                              QMessageBox::Ok);
    else if (nothing)
        QMessageBox::information(this, tr("Refresh"), tr("No reports to repair!"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Refresh"), tr("Repair completed successfully!"), QMessageBox::Ok);
}

void ModelObjectTree::repairReportItems(QTreeWidgetItem* item, const QString& directory, QStringList& failed,
                                        bool& nothingToRepair) {
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = ReportMot(item->child(i));
        if (child->itemKind != KindReportQuery) {
            repairReportItems(child, directory, failed, nothingToRepair);
            continue;
        }
        const QString group = GroupOf(child), path = PathOf(child);
        ModelQuery* report = ModelQueryManager::instance()->findQueryInGroup(path, group);
        if (report == nullptr || report->fileExists()) continue;
        // Only the file name is kept from the old path: "/old/q1.rep" with the directory "/new"
        // gives "/new/q1.rep". Subdirectories of the chosen directory are not searched.
        const QString candidate = QDir::toNativeSeparators(QDir(directory).filePath(QFileInfo(path).fileName()));
        if (QFileInfo::exists(candidate)) {
            report->setName(candidate);
            report->active = true;
            // The item's text must follow the report's new name, or the next lookup by path and
            // group would ask for the old path.
            child->setDataText(QStringLiteral("%1|%2").arg(group, candidate));
            child->setIcon(0, GetIcon(75));
            // The new path and the mark are saved with the model's report lines.
            SetModelModified(true);
        } else {
            failed << candidate;
        }
        // Cleared for a failed repair as well: it records that a file was missing, not that one
        // was fixed.
        nothingToRepair = false;
    }
}
