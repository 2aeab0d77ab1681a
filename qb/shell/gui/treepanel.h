// The main window's side of the model tree panel. The panel's library lives above the window and
// registers its entries here at start-up (RegisterModelTreePanel in the program entry); without it
// the window keeps a labelled placeholder and every call below does nothing.
#pragma once

#include <QtCore/QString>

#include <vector>

class ModelQuery;
class QAction;
class QORBQtMainWindow;
class QWidget;

// A context-menu entry of the panel whose receiver is the window: the action and the window's slot
// as SLOT() writes its signature. The window connects them when it has built the panel.
struct ModelTreeWindowEntry {
    QAction* action;
    const char* slot;
};

struct ModelTreePanelServiceHooks {
    // Builds the panel (the title label and the tree) as a child of the parent, fills the
    // commodity-group and report branches, and returns the panel.
    QWidget* (*buildPanel)(QWidget* parent, QORBQtMainWindow* window) = nullptr;
    // The window's Report-mode flag, kept in the tree.
    void (*setReportModeFlag)(bool on) = nullptr;
    // Around a solve: the selected item remembered, then selected again.
    void (*rememberSelectedItem)() = nullptr;
    void (*selectRememberedItem)() = nullptr;
    // New alerts: the "Alerts" folder's texts and counts.
    void (*updateAlertsItem)() = nullptr;
    // The first selected item is a block's; "Blocks" made the current item.
    bool (*isBlockItemSelected)() = nullptr;
    void (*selectBlocksItem)() = nullptr;
    // The report prompts: the report opened in Report mode, the group of a report file's item, the
    // item removed, the report branch rebuilt, the items of a renamed report file.
    void (*openReport)(ModelQuery* report) = nullptr;
    QString (*reportGroupOfPath)(const QString& path) = nullptr;
    void (*removeReportQueryItem)(const QString& group, const QString& path) = nullptr;
    void (*reloadReportItems)() = nullptr;
    // The items of the report file oldPath name newName (a path, or a file name in oldPath's folder).
    void (*renameReportFileItems)(const QString& oldPath, const QString& newName) = nullptr;
    // The view options' report page: whether the tree holds reports, and their repair against a folder.
    bool (*hasReports)() = nullptr;
    void (*repairReports)(const QString& directory) = nullptr;
    // The alert views picked an alert of the category.
    void (*selectAlertItem)(int category) = nullptr;
    // The tree's branches filled again after a ".scn" import (which runs no load epilogue) and its
    // scenario branch collapsed when the reader starts on a file; the window hands both to the
    // command files while it exists.
    void (*loadEpilog)() = nullptr;
    void (*collapseScenariosEvents)() = nullptr;
    // The text of the first selected item (empty when none) and the "Period Groups" branch rebuilt:
    // the period dialog opens on a selected level and refreshes the branch when it closes.
    QString (*firstSelectedItemText)() = nullptr;
    // Opens the editor on the first selected item's text (column 0), when one is selected.
    void (*editFirstSelectedItem)() = nullptr;
    void (*fillPeriodGroupItems)() = nullptr;
    // The tree's commodity filter: on or off, turned off (a save), applied again (back to Flow),
    // its mark set (a load drops the filter's block set).
    bool (*commodityFilterActive)() = nullptr;
    void (*turnOffCommodityFilter)() = nullptr;
    void (*applyCommodityFilter)() = nullptr;
    void (*setCommodityFilterActive)(bool on) = nullptr;
    // After a solve: the reports marked for auto-open run on the model.
    void (*openAutoOpenReports)() = nullptr;
    // The panel's context-menu entries whose receiver is the window.
    std::vector<ModelTreeWindowEntry> (*windowEntries)() = nullptr;
};
ModelTreePanelServiceHooks& ModelTreePanelHooks();

// The window's services the panel's actions call; each does nothing without a main window.
// The model's stored view shown again; the displayed block's contents arranged; the selection
// copied (1000 nodes and arcs, 1001 with the paths between them); the selected nodes deleted after
// the window's question; the period dialog; a period-group level chosen in the window's list; the
// list filled again, keeping its choice or else choosing the named level.
void WindowRestoreModelView();
void WindowFormatBlock();
void WindowCopySelection(int how);
void WindowDeleteSelectedNodes();
void WindowOpenPeriodDialog();
void WindowSelectPeriodGroup(const QString& name);
void WindowRefreshPeriodGroupList(const QString& name);

// The category's item under "Alerts" selected (nothing without the panel).
void SelectAlertInModelTree(int category);
