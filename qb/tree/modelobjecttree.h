// The model tree panel beside the network display: the "Model Workspace" label over one
// ModelObjectTree, which lists the model's blocks, commodity and period groups, saved views and
// find queries, alerts, reports, scenarios and events, and keeps itself in step with the model
// (kernel change handlers), the risk manager's signals and the command-file loads.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>

#include "console/graphmode.h"
#include "tree/motlistviewitem.h"
#include "shell/gui/treepanel.h"

class FindReplaceTabDialogImpl;
class ModelQuery;
class ModelQueryGroup;
class QORBQtMainWindow;
class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
struct BlockTree;
struct Block;
struct QueryObjectList;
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
    // After a scenario run: the model's branches again, when an import of the run left them behind.
    void catchUpAfterRun();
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
    // Every descendant's key in depth-first order: a commodity's id when it has one, else the text
    // (and the data text of any other item that has one).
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

    // Context menus (treemenus.cpp): built once from tables of text, slot and field; the handler
    // enables, checks and renames entries by mode and item before it shows a menu.
    void buildMenus();
    void RightButtonClickedSlot(QContextMenuEvent* event);
    // The menu the handler shows for the item in the current mode, prepared; null when none.
    QMenu* menuForItem(MOTListViewItem* item);
    std::vector<ModelTreeWindowEntry> windowEntries() const { return windowEntries_; }
    void setActionsEnabled(const QList<QAction*>& actions, bool on);
    void setReportActionsEnabled(bool on);
    bool groupHasReports(QTreeWidgetItem* item) const;
    void showFilterIcons(QTreeWidgetItem* item);
    void showPlainIcons(QTreeWidgetItem* item);
    void openFindQuery(MatchChange* query);

    // In-place renames (treerename.cpp), one per editable kind.
    void renameView(MOTListViewItem* item);
    void renameBlock(MOTListViewItem* item);
    void renameCommodityGroup(MOTListViewItem* item);
    void renameCommodity(MOTListViewItem* item);
    void renameFindQuery(MOTListViewItem* item);
    void renamePeriodGroup(MOTListViewItem* item);
    void renameReportGroup(MOTListViewItem* item);
    void renameScenario(MOTListViewItem* item);
    void renameEvent(MOTListViewItem* item);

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
    void ItemRenamedSlot(QTreeWidgetItem* item, int column);
    // The menus' own actions (treemenus.cpp).
    void slotFind();
    void slotReplace();
    void BlockAlignContentsSlot();
    void BlockDuplicateSubgraphSlot();
    void BlockDuplicateConnectedSubgraphSlot();
    void ViewNewSlot();
    void slotSelectKPIsColumns();
    void slotNewEvent();
    void slotPropertiesModelQueryItem();
    void slotPropertiesModelQueryRoot();
    void slotPropertiesModelQueryGroup();

    // Scenario, event and alert actions (treeactions.cpp); each acts on the first selected item.
    void slotNewScenario();
    void slotRunScenario();
    void slotDuplicateScenario();
    void slotDeleteScenario();
    void slotScenarioProperties();
    void slotShowKpi();
    void slotPenaltyCostsScenariosRoot();
    void slotEditEvent();
    void slotDuplicateEvent();
    void slotDeleteEvent();
    void slotDeleteEventFromScenario();
    void slotPropertiesAlertGroup();
    // Block, view, find query and period group actions (treeblockactions.cpp).
    void BlockSlot();
    void UnblockSlot();
    void BlockAddSelectedSlot();
    void BlockPropertiesSlot();
    void BlockSinglePeriodPropertiesSlot();
    void BlockMultiPeriodPropertiesSlot();
    void BlockBarChartPropertiesSlot();
    void ViewRestoreSlot();
    void ViewSaveCurrentSlot();
    void ViewDeleteSlot();
    void FindRunAllSlot();
    void EditFindQuerySlot();
    void FindNewSlot();
    void FindDeleteSlot();
    void PeriodDeleteSlot();

public:
    // False while a scenario runs: the reload of its model keeps the scenario branch as it is.
    bool collapseScenariosOnLoad() const { return collapseScenariosOnLoad_; }

private:
    Set* selectedBlockSet() const;
    View* selectedView() const;
    MatchChange* selectedFindQuery() const;
    // The block query windows on the selected block's Block node, within the open-window limit.
    void openBlockQueries(void (*open)(const QueryObjectList&));
    // The main window's find dialog with its type list filled, the favourite button off and the
    // class chosen; null without a main window.
    FindReplaceTabDialogImpl* prepareFindDialog(int32_t classId);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Every editor that opens, whatever opened it, takes the item's text as nameBeforeEdit.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected slots:
    void commitData(QWidget* editor) override;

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
    bool modelItemsBehindRun_ = false;
    bool commodityFilterActive_ = false;
    QORBQtMainWindow* mainWindow_ = nullptr;
    QString nameBeforeEdit_;
    QString dataBeforeEdit_;
    QString currentCommodityGroupName_;
    QString currentCommodityGroupData_;
    MOTListViewItem* cutItem_ = nullptr;
    bool collapseScenariosOnLoad_ = true;
    uint32_t handlerIds_[3] = {};

    // Context menus and the actions the handler or other slots change (null until built; the report
    // and commodity-group ones join the tables with their actions).
    bool isModelDataFolder(MOTListViewItem* item) const { return item == modelDataItem_; }
    bool isBlocksFolder(MOTListViewItem* item) const { return item == blocksItem_; }
    bool isCommodityGroupsFolder(MOTListViewItem* item) const { return item == commodityGroupsItem_; }
    bool isPeriodGroupsFolder(MOTListViewItem* item) const { return item == periodGroupsItem_; }
    bool isFavoritesFolder(MOTListViewItem* item) const { return item == favoritesItem_; }
    bool isAllPeriodGroup(MOTListViewItem* item) const;
    bool isPlannedFolder(MOTListViewItem* item) const;
    bool isUnplannedFolder(MOTListViewItem* item) const;
    bool isLinkedEvent(MOTListViewItem* item) const;
    void prepareBlocksFolderMenu(MOTListViewItem* item);
    void prepareReportsFolderMenu(MOTListViewItem* item);
    void prepareFavoritesMenu(MOTListViewItem* item);
    void prepareViewMenu(MOTListViewItem* item);
    void prepareBlockMenu(MOTListViewItem* item);
    void prepareCommodityGroupMenu(MOTListViewItem* item);
    void prepareCommodityMenu(MOTListViewItem* item);
    void preparePeriodGroupMenu(MOTListViewItem* item);
    void prepareReportGroupMenu(MOTListViewItem* item);
    void prepareReportMenu(MOTListViewItem* item);
    void prepareScenariosFolderMenu(MOTListViewItem* item);
    void prepareScenarioMenu(MOTListViewItem* item);
    void preparePlannedMenu(MOTListViewItem* item);
    void prepareUnplannedMenu(MOTListViewItem* item);
    void prepareLinkedEventMenu(MOTListViewItem* item);
    void prepareEventMenu(MOTListViewItem* item);
    void enableAction(QAction* action, bool on);
    bool invokeSlot(const char* slot);
    void restoreItemText(MOTListViewItem* item, const QString& text);

    QMenu* modelDataMenu_ = nullptr;
    QMenu* blocksFolderMenu_ = nullptr;
    QMenu* blockMenu_ = nullptr;
    QMenu* duplicateMenu_ = nullptr;
    QMenu* commodityGroupsFolderMenu_ = nullptr;
    QMenu* commodityGroupMenu_ = nullptr;
    QMenu* commodityMenu_ = nullptr;
    QMenu* periodGroupsFolderMenu_ = nullptr;
    QMenu* allPeriodGroupMenu_ = nullptr;
    QMenu* periodGroupMenu_ = nullptr;
    QMenu* favoritesMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* findQueryMenu_ = nullptr;
    QMenu* reportsFolderMenu_ = nullptr;
    QMenu* reportGroupMenu_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    QMenu* openReportsMenu_ = nullptr;
    QMenu* openMarkedReportsMenu_ = nullptr;
    QMenu* alertsMenu_ = nullptr;
    QMenu* scenariosFolderMenu_ = nullptr;
    QMenu* scenarioMenu_ = nullptr;
    QMenu* linkedEventMenu_ = nullptr;
    QMenu* eventMenu_ = nullptr;
    QList<QAction*> openBlockActions_;
    QList<QAction*> closedBlockActions_;
    QAction* newBlockAction_ = nullptr;
    QAction* unblockAction_ = nullptr;
    QAction* folderPasteAction_ = nullptr;
    QAction* filterOffAction_ = nullptr;
    QAction* groupFilterAction_ = nullptr;
    QAction* groupPasteAction_ = nullptr;
    QAction* commodityFilterAction_ = nullptr;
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
    QAction* newViewAction_ = nullptr;
    QAction* newFindQueryAction_ = nullptr;
    QAction* saveCurrentViewAction_ = nullptr;
    QAction* viewRenameAction_ = nullptr;
    QAction* viewDeleteAction_ = nullptr;
    QAction* allPeriodRenameAction_ = nullptr;
    QAction* allPeriodDeleteAction_ = nullptr;
    QAction* periodLevelRenameAction_ = nullptr;
    QAction* periodLevelDeleteAction_ = nullptr;
    QAction* newScenarioAction_ = nullptr;
    QAction* penaltyCostsAction_ = nullptr;
    QAction* scenarioRunAction_ = nullptr;
    QAction* scenarioKpiAction_ = nullptr;
    QAction* scenarioRenameAction_ = nullptr;
    QAction* scenarioDuplicateAction_ = nullptr;
    QAction* scenarioDeleteAction_ = nullptr;
    QAction* scenarioPropertiesAction_ = nullptr;
    QAction* removeEventFromScenarioAction_ = nullptr;
    QAction* newEventAction_ = nullptr;
    QAction* eventDuplicateAction_ = nullptr;
    QAction* eventRenameAction_ = nullptr;
    QAction* eventDeleteAction_ = nullptr;
    QAction* eventPropertiesAction_ = nullptr;
    std::vector<ModelTreeWindowEntry> windowEntries_;


    // ---- Report and commodity-group actions (treereportactions.cpp, treecommodityactions.cpp).
public:
    // Run targets of runReport: the whole model, the selected nodes and arcs, the set chosen in the
    // set dialog.
    enum ReportTarget { ReportOnModel = 0, ReportOnSelection = 1, ReportOnSets = 2 };
    // The filter mark; "Filter Off" follows it.
    void setCommodityFilterActive(bool on);
    // The filter of the filter item applied again (the return to Flow mode); icons and mark stay.
    void applyCommodityFilter();
    void runReport(const QString& displayName, int target, bool onlyActive);
    void runReportsInGroup(const QString& groupName, int target, bool onlyActive, int& counter);
    // After a solve: the reports marked for auto-open, on the model.
    void openAutoOpenReports();
    ModelQueryGroup* selectedReportGroup() const;
    MOTListViewItem* cutItem() const { return cutItem_; }
    QAction* filterOffAction() const { return filterOffAction_; }

public slots:
    void slotNewModelQueryGroup();
    void slotNewModelQueryToGroup();
    void slotNewModelQueryFromSelectedToGroup();
    void slotAddModelQueryToGroup();
    void slotDeleteModelQueryGroup();
    void slotDeleteModelQueryFromGroup();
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
    void openReports(int target, bool onlyActive);
    void saveReportItem(bool saveAs);
    // The filter by the selected group or commodity, or off.
    void filterDisplayBy(bool on, bool group);
};

// Builds the panel and the tree as a child of the parent and keeps both; the panel.
QWidget* BuildModelTreePanel(QWidget* parent, QORBQtMainWindow* mainWindow);
// The panel widget, or null before BuildModelTreePanel.
QWidget* ModelTreePanel();

// Registers the panel with the main window and the engine's hooks (the program entry, before the GUI
// starts).
void RegisterModelTreePanel();
