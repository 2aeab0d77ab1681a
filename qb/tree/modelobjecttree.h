// The model tree panel beside the network display: the "Model Workspace" label over one
// ModelObjectTree, which lists the model's blocks, commodity and period groups, saved views and
// find queries, alerts, reports, scenarios and events, and keeps itself in step with the model
// (kernel change handlers), the risk manager's signals and the command-file loads.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>

#include "console/graphmode.h"
#include "tree/motlistviewitem.h"

class ModelQuery;
class ModelQueryGroup;
class QAction;
class QMenu;
class QORBQtMainWindow;
class QKeyEvent;
struct BlockTree;
struct Block;
struct MatchChange;
struct Root;
struct Set;
struct View;

class ModelObjectTree : public QTreeWidget, public GraphModeObserver {
    Q_OBJECT

public:
    explicit ModelObjectTree(QORBQtMainWindow* mainWindow);
    ~ModelObjectTree() override;

    // The tree, or null before BuildModelTreePanel.
    static ModelObjectTree* instance();

    void ChangeGraphMode(int mode) override;
    void LoadProlog();
    void LoadEpilog();
    void resetExpansion();
    void collapseScenariosEvents();
    void selectBlocksItem();
    void selectRememberedItem();
    void rememberSelectedItem();
    bool hasReports() const;
    void reloadReportItems();
    void reloadCommodityGroupItems();
    void updateAlertsItem();
    void deleteChildItems(QTreeWidgetItem* item);
    MOTListViewItem* findItemByData(QTreeWidgetItem* item, const void* object) const;
    MOTListViewItem* findChildItemByText(const QString& name, QTreeWidgetItem* item, int kind) const;
    void setReportModeFlag(bool on) { reportModeFlag_ = on; }
    bool reportModeFlag() const { return reportModeFlag_; }
    QString currentCommodityGroupName() const { return currentCommodityGroupName_; }
    void setCurrentCommodityGroup(const QString& name, const QString& data);
    bool commodityFilterActive() const { return commodityFilterActive_; }
    bool isLoading() const { return loading_; }

    // Filling (the folders whose content comes from the model and its managers).
    void fillModelItems(bool full);
    void addBlockItems(QTreeWidgetItem* parent, BlockTree* node);
    void addViewItem(View* view);
    void fillPeriodGroupItems();
    void fillAlertItems(MOTListViewItem* folder, bool full);
    void fillScenarioEventItems(MOTListViewItem* folder, bool full);

    // Selection and lookup.
    MOTListViewItem* firstSelectedItem() const;
    MOTListViewItem* findItemByText(const QString& text) const;
    bool isBlockItemSelected() const;
    void selectAlertItem(int category);
    void collectItemTexts(QTreeWidgetItem* item, QStringList& texts) const;
    void deleteSelectedItem();

    // Model synchronisation: blocks, views and find queries.
    void onObjectAdded(void* object);
    void onObjectDeleting(void* object);
    void onObjectChanged(void* object);
    void refreshBlockItems(Set* set);
    void removeBlockItem(Set* set);
    void updateBlockItem(Set* set);
    void updateBlockItemName(Block* block);
    void updateViewItemName(View* view);
    void addFindQueryItem(MatchChange* query, bool selectAndEdit);
    void clearModelItems(Root* root);
    void selectBlockInDisplay(MOTListViewItem* item);

    // Report items.
    void addReportGroupItem(const QString& parentName, const QString& name, bool expand, bool editable);
    void addReportQueryItem(const QString& groupName, ModelQuery* report, bool select);
    void clearReportItems();
    void showQueryRoot(ModelQuery* report);
    void openReport(ModelQuery* report);
    QString reportGroupOfPath(const QString& path) const;
    void renameReportFileItems(const QString& oldPath, const QString& newName);
    void removeReportQueryItem(const QString& groupName, const QString& path);
    void renameReportGroupItem(const QString& oldName, const QString& newName);
    MOTListViewItem* findReportItemByPath(const QString& path, QTreeWidgetItem* item) const;
    void setReportItemFile(MOTListViewItem* item, const QString& oldPath, const QString& newName);
    void toggleReportAutoOpen(MOTListViewItem* item);
    void markReportsForAutoOpen(QTreeWidgetItem* item);
    void unmarkReportsForAutoOpen(QTreeWidgetItem* item);
    void showReportGroup(const QString& name);
    void repairReports(const QString& directory);
    void repairReportItems(QTreeWidgetItem* item, const QString& directory, QStringList& failed, bool& nothingToRepair);
    MOTListViewItem* findReportGroupItem(const QString& name) const;

    // Commodity group items.
    void addCommodityGroupItem(const QString& parentName, const QString& name, bool expandAndEdit, bool reveal);
    void addCommodityItem(const QString& groupName, const QString& groupParentName, const QString& name,
                          const QString& id, bool expand);
    void addPastedCommodityItem(QTreeWidgetItem* parent, const QString& name, const QString& id, bool expand);
    void addDuplicatedCommodityItem(QTreeWidgetItem* parent, const QString& name, const QString& id);
    void renameCommodityGroupItem(const QString& oldName, const QString& newName);
    void replaceCommodityItems(const QString& oldName, const QString& newName, const QString& id);
    void removeCommodityGroupItem(const QString& name);
    void removeCommodityItem(const QString& groupName, const QString& name, const QString& id);
    void removeCommodityItemsNamed(const QString& name, const QString& id);
    void clearCommodityGroupItems();
    MOTListViewItem* findCommodityGroupItem(const QString& name, const QString& parentName, QTreeWidgetItem* item,
                                            int kind) const;
    MOTListViewItem* findCommodityItem(const QString& name, QTreeWidgetItem* item, const QString& id) const;
    MOTListViewItem* findCommodityGroupByName(const QString& name) const;

    // The folders.
    MOTListViewItem* modelDataItem() const { return modelDataItem_; }
    MOTListViewItem* alertsItem() const { return alertsItem_; }
    MOTListViewItem* favoritesItem() const { return favoritesItem_; }
    MOTListViewItem* reportsItem() const { return reportsItem_; }
    MOTListViewItem* scenariosEventsItem() const { return scenariosEventsItem_; }
    MOTListViewItem* blocksItem() const { return blocksItem_; }
    MOTListViewItem* commodityGroupsItem() const { return commodityGroupsItem_; }
    MOTListViewItem* periodGroupsItem() const { return periodGroupsItem_; }
    MOTListViewItem* scenariosItem() const { return scenariosItem_; }
    MOTListViewItem* plannedEventsItem() const { return plannedEventsItem_; }
    MOTListViewItem* unplannedEventsItem() const { return unplannedEventsItem_; }
    MOTListViewItem* commodityFilterItem() const { return commodityFilterItem_; }
    void setCommodityFilterItem(MOTListViewItem* item) { commodityFilterItem_ = item; }
    QString nameBeforeEdit() const { return nameBeforeEdit_; }
    QString dataBeforeEdit() const { return dataBeforeEdit_; }

public slots:
    void DoubleClickedSlot(QTreeWidgetItem* item, int column);
    void slotSelectionChanged();
    void RenameSlot();
    void newEventAddedInModelSlot(QString name, QString type);
    void duplicateEventAddedInModelSlot();
    void eventDeletedInModelSlot(QString name, QString type);
    void eventRenamedInModelSlot(QString oldName, QString newName, QString type);
    void newScenarioAddedInModelSlot(QString name);
    void duplicateScenarioInModelSlot(QString name);
    void scenarioDeletedInModelSlot(QString name);
    void scenarioRenamedInModelSlot(QString oldName, QString newName);
    void linkEventToScenarioSlot(QString event, QString scenario);
    void removeLinkEventToScenarioSlot(QString event, QString scenario);
    void deleteAllScenariosAndEventsSlot();
    void updateScenarioIncludeInKpiMenuSlot();
    void updateScenarioIncludeCostsMenuSlot();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    MOTListViewItem* makeFolder(QTreeWidgetItem* parent, const char* text, const QString& key, int kind, int icon);
    MOTListViewItem* eventFolderOf(const QString& type) const;
    MOTListViewItem* blockItemOfSet(Set* set) const;
    void rootSwitch();

    bool reportModeFlag_ = false;
    bool committingEdit_ = false;
    MOTListViewItem* modelDataItem_ = nullptr;
    MOTListViewItem* reportsItem_ = nullptr;
    MOTListViewItem* favoritesItem_ = nullptr;
    MOTListViewItem* alertsItem_ = nullptr;
    MOTListViewItem* scenariosEventsItem_ = nullptr;
    MOTListViewItem* scenariosItem_ = nullptr;
    MOTListViewItem* plannedEventsItem_ = nullptr;
    MOTListViewItem* unplannedEventsItem_ = nullptr;
    MOTListViewItem* blocksItem_ = nullptr;
    MOTListViewItem* commodityGroupsItem_ = nullptr;
    MOTListViewItem* periodGroupsItem_ = nullptr;
    MOTListViewItem* rememberedItem_ = nullptr;
    MOTListViewItem* commodityFilterItem_ = nullptr;
    bool loading_ = false;
    bool modelReplaced_ = false;
    bool commodityFilterActive_ = false;
    QORBQtMainWindow* mainWindow_ = nullptr;
    QString nameBeforeEdit_;
    QString dataBeforeEdit_;
    QString currentCommodityGroupName_;
    QString currentCommodityGroupData_;
    MOTListViewItem* cutItem_ = nullptr;
    bool collapseScenariosOnLoad_ = true;
    uint32_t handlerIds_[3] = {};

    // ---- Report and commodity-group actions (treereportactions.cpp, treecommodityactions.cpp).
public:
    // Run targets of runReport: the whole model, the selected nodes and arcs, the set chosen in the
    // set dialog.
    enum ReportTarget { ReportOnModel = 0, ReportOnSelection = 1, ReportOnSets = 2 };
    void setReportActionsEnabled(bool on);
    bool groupHasReports(QTreeWidgetItem* item) const;
    // The filter mark; "Filter Off" follows it.
    void setCommodityFilterActive(bool on);
    void showFilterIcons(QTreeWidgetItem* item);
    void showPlainIcons(QTreeWidgetItem* item);
    // The filter of the filter item applied again (the return to Flow mode); icons and mark stay.
    void applyCommodityFilter();
    void runReport(const QString& displayName, int target, bool onlyActive);
    void runReportsInGroup(const QString& groupName, int target, bool onlyActive, int& counter);
    // After a solve: the reports marked for auto-open, on the model.
    void openAutoOpenReports();
    ModelQueryGroup* selectedReportGroup() const;
    // The menu of "Reports", a report group, a report, "Commodity Groups", a commodity group or a
    // commodity, its actions set for the item as the context menu shows it; null for other items
    // and, where the menu is not shown there, in Report mode.
    QMenu* reportCommodityMenuFor(MOTListViewItem* item);
    MOTListViewItem* cutItem() const { return cutItem_; }
    QAction* filterOffAction() const { return filterOffAction_; }

public slots:
    void slotNewModelQueryGroup();
    void slotNewModelQueryToGroup();
    void slotNewModelQueryFromSelectedToGroup();
    void slotAddModelQueryToGroup();
    void slotDeleteModelQueryGroup();
    void slotDeleteModelQueryFromGroup();
    void slotPropertiesModelQueryRoot();
    void slotPropertiesModelQueryGroup();
    void slotPropertiesModelQueryItem();
    void slotExportModelQueryItem();
    void slotSaveModelQueryItem();
    void slotSaveAsModelQueryItem();
    void slotEditModelQueryItem();
    void slotMarkAllForAutoOpenReportGroup();
    void slotUnmarkAllReportsInGroup();
    void slotMarkForOpenModelQueryItem();
    void slotOpenModelReports();
    void slotOpenReportsdOnSelectedNodesArcs();
    void slotOpenReportsOnSets();
    void slotOpenMarkedModelReports();
    void slotOpenMarkedReportsOnSelectedNodesArcs();
    void slotOpenMarkedReportsOnSets();
    void slotOpenCommodity();
    void slotAddCommodityToGroup();
    void slotNewCommodityGroup();
    void slotFilterCommodityGroup(bool on);
    void slotFilterCommodityItem(bool on);
    void slotCutCommodityGroup();
    void slotCutCommodityItem();
    void slotCopyCommodityItem();
    void slotPasteCommodityGroup();
    void slotDeleteCommodityGroup();
    void slotDeleteCommodityItem();
    void slotDuplicateCommodityItem();
    void slotPropertiesCommodityGroup();
    void slotPropertiesCommodityItem();
    void slotTurnOffFilter();

private:
    void buildReportCommodityMenus();
    void openReports(int target, bool onlyActive);
    void saveReportItem(bool saveAs);
    void filterDisplayBy(MOTListViewItem* item, bool group);

    QMenu* reportsFolderMenu_ = nullptr;
    QMenu* reportGroupMenu_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    QMenu* openReportsMenu_ = nullptr;
    QMenu* openMarkedReportsMenu_ = nullptr;
    QMenu* commodityGroupsFolderMenu_ = nullptr;
    QMenu* commodityGroupMenu_ = nullptr;
    QMenu* commodityMenu_ = nullptr;
    QAction* rootMarkAllAction_ = nullptr;
    QAction* rootUnmarkAllAction_ = nullptr;
    QAction* rootNewFromSelectedAction_ = nullptr;
    QAction* groupMarkAllAction_ = nullptr;
    QAction* groupUnmarkAllAction_ = nullptr;
    QAction* groupNewFromSelectedAction_ = nullptr;
    QAction* groupRenameAction_ = nullptr;
    QAction* reportSaveAction_ = nullptr;
    QAction* reportSaveAsAction_ = nullptr;
    QAction* reportMarkAction_ = nullptr;
    QAction* reportUnmarkAction_ = nullptr;
    QAction* reportEditAction_ = nullptr;
    QAction* reportExportAction_ = nullptr;
    QAction* filterOffAction_ = nullptr;
    QAction* folderPasteAction_ = nullptr;
    QAction* groupPasteAction_ = nullptr;
    QAction* groupFilterAction_ = nullptr;
    QAction* commodityFilterAction_ = nullptr;
};

// Builds the panel and the tree as a child of the parent and keeps both; the panel.
QWidget* BuildModelTreePanel(QWidget* parent, QORBQtMainWindow* mainWindow);
// The panel widget, or null before BuildModelTreePanel.
QWidget* ModelTreePanel();

// Registers the panel with the main window and the engine's hooks (the program entry, before the GUI
// starts).
void RegisterModelTreePanel();
