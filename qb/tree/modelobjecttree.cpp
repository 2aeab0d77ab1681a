// The model object tree: construction, folders, filling, selection, keys, the double click and the
// command-file load prologue and epilogue.
#include "tree/modelobjecttree.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

#include "analysisui/alertsview.h"
#include "console/hooks.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "groups/periodgroups.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/views.h"
#include "kernel/records.h"
#include "match/querymanager.h"
#include "scenario/alertmanager.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "groups/commoditygroups.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/widgetutil.h"

namespace {

// Builds the dock panel that holds the model tree and keeps the tree's rows in step with the
// current model, the selection and the graph mode. The constructor lays out the fixed folders,
// connects the signals, does the one full fill and then registers change handlers that reach the
// tree through g_tree. A command-file load is bracketed by LoadProlog and LoadEpilog: the first
// empties branches, the second clears and refills them, and a load skipped during a scenario run
// is made up by catchUpAfterRun. Selecting a row drives the display, report and alert views, while
// activating one may switch the mode before an action slot is invoked by name.
ModelObjectTree* g_tree = nullptr;
QWidget* g_panel = nullptr;

int Mode() { return GraphModeManager::instance()->mode; }

// The list links through the common header at the front of the object, so the next pointer has to
// be cast back to the type the list holds.
View* NextView(View* v) { return reinterpret_cast<View*>(v->base.base.base.next); }
MatchChange* NextQuery(MatchChange* q) { return reinterpret_cast<MatchChange*>(q->base.next); }

// Unchecked cast: it relies on the rows of this tree being created as MOTListViewItem. Null stays
// null, which firstSelectedItem's callers and DoubleClickedSlot test for.
MOTListViewItem* Mot(QTreeWidgetItem* item) { return static_cast<MOTListViewItem*>(item); }

// Deepest first, so no item outlives its parent's deletion in the middle of a walk.
void DeleteDescendants(QTreeWidgetItem* item) {
    // Deleting a QTreeWidgetItem takes it out of its parent, so the count falls by one per pass
    // and the loop ends. Taking the last child leaves the indexes of the others unchanged.
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(item->childCount() - 1);
        DeleteDescendants(child);
        delete child;
    }
}

}  // namespace

// Null until BuildModelTreePanel has stored the tree, and null again once that tree is destroyed.
ModelObjectTree* ModelObjectTree::instance() { return g_tree; }

QWidget* ModelTreePanel() { return g_panel; }

QWidget* BuildModelTreePanel(QWidget* parent, QORBQtMainWindow* mainWindow) {
    g_panel = new QWidget(parent);
    g_panel->setObjectName(QStringLiteral("modelTreePanel"));
    auto* tree = new ModelObjectTree(mainWindow);
    // Stored only after the constructor has returned, so instance() is still null during the first
    // fill and a change handler called that early does nothing.
    g_tree = tree;
    auto* layout = new QVBoxLayout();
    layout->addWidget(new QLabel(QObject::tr("Model Workspace")));
    // The tree was created without a parent; setting the layout on the panel below makes the panel
    // its owner.
    layout->addWidget(tree);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    g_panel->setLayout(layout);
    return g_panel;
}

// A null parent makes a top-level row. The text is translated and goes to the visible column,
// while the key goes to hidden column 1, so the order of the folders does not depend on the
// language.
MOTListViewItem* ModelObjectTree::makeFolder(QTreeWidgetItem* parent, const char* text, const QString& key, int kind,
                                             int icon) {
    auto* item = parent != nullptr ? new MOTListViewItem(parent, kind) : new MOTListViewItem(this, kind);
    item->setText(0, tr(text));
    item->setText(1, key);
    item->setIcon(0, GetIcon(icon));
    return item;
}

ModelObjectTree::ModelObjectTree(QORBQtMainWindow* mainWindow) : QTreeWidget(nullptr), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("modelObjectTree"));
    // A refused rename is reported by a message box from within the commit.
    setItemDelegate(new CommitSafeStyledDelegate(this));
    setColumnCount(2);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIconSize(QSize(32, 32));
    setSortingEnabled(true);
    // Rows are ordered by column 1, which the next lines hide. The top folders carry "1" to "5"
    // there, and the three folders under Model Data carry their own "1" to "3".
    sortByColumn(1, Qt::AscendingOrder);
    header()->setSectionHidden(1, true);
    header()->hide();
    setEditTriggers(QAbstractItemView::SelectedClicked);

    // The folders have to exist before the signals are connected and the fill runs, since the
    // slots and fill methods use these pointers without a null check in most places.
    modelDataItem_ = makeFolder(nullptr, "Model Data", "1", KindFolder, 56);
    modelDataItem_->setDataText("Model Data");
    alertsItem_ = new MOTListViewItem(this, KindAlertsRoot);
    alertsItem_->setText(1, "2");
    alertsItem_->setIcon(0, GetIcon(57));
    alertsItem_->setDataText("Alerts");
    alertsItem_->setDisplayText(tr("Alerts"), KindAlertsRoot);
    // This folder has the same kind as a saved view's row, so code that switches on KindView also
    // meets the folder itself; deleteSelectedItem compares the pointer to tell them apart.
    favoritesItem_ = makeFolder(nullptr, "Favorites", "3", KindView, 58);
    favoritesItem_->setDataText("Favorites");
    reportsItem_ = makeFolder(nullptr, "Reports", "4", KindReportsRoot, 66);
    reportsItem_->setDataText("Reports");
    scenariosEventsItem_ = makeFolder(nullptr, "Scenarios & Events", "5", KindScenariosEventsRoot, 59);
    scenariosEventsItem_->setDataText("Scenarios & Events");
    blocksItem_ = makeFolder(modelDataItem_, "Blocks", "1", KindFolder, 60);
    blocksItem_->setDataText("Blocks");
    commodityGroupsItem_ = makeFolder(modelDataItem_, "Commodity Groups", "2", KindFolder, 53);
    commodityGroupsItem_->setDataText("Commodity Groups");
    periodGroupsItem_ = makeFolder(modelDataItem_, "Period Groups", "3", KindFolder, 50);
    periodGroupsItem_->setDataText("Period Groups");

    buildMenus();
    // The manager keeps a plain pointer to this tree, which the destructor has to take out again.
    GraphModeManager::instance()->addObserver(this);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &ModelObjectTree::slotSelectionChanged);
    connect(this, &QTreeWidget::itemActivated, this, &ModelObjectTree::DoubleClickedSlot);
    connect(this, &QTreeWidget::itemChanged, this, &ModelObjectTree::ItemRenamedSlot);
    RiskManager* risk = RiskManager::instance();
    connect(risk, &RiskManager::addEventSignal, this, &ModelObjectTree::newEventAddedInModelSlot);
    connect(risk, &RiskManager::duplicatedEventSignal, this, &ModelObjectTree::duplicateEventAddedInModelSlot);
    connect(risk, &RiskManager::renameEventSignal, this, &ModelObjectTree::eventRenamedInModelSlot);
    connect(risk, &RiskManager::deleteEventSignal, this, &ModelObjectTree::eventDeletedInModelSlot);
    connect(risk, &RiskManager::addScenarioSignal, this, &ModelObjectTree::newScenarioAddedInModelSlot);
    connect(risk, &RiskManager::duplicateScenarioSignal, this, &ModelObjectTree::duplicateScenarioInModelSlot);
    connect(risk, &RiskManager::deleteScenarioSignal, this, &ModelObjectTree::scenarioDeletedInModelSlot);
    connect(risk, &RiskManager::renameScenarioSignal, this, &ModelObjectTree::scenarioRenamedInModelSlot);
    connect(risk, &RiskManager::linkEventToScenarioSignal, this, &ModelObjectTree::linkEventToScenarioSlot);
    connect(risk, &RiskManager::removeLinkEventToScenarioSignal, this, &ModelObjectTree::removeLinkEventToScenarioSlot);
    connect(risk, &RiskManager::deleteAllScenariosAndEventsSignal, this,
            &ModelObjectTree::deleteAllScenariosAndEventsSlot);
    NotificationManager* notes = NotificationManager::instance();
    connect(notes, &NotificationManager::ScenariosIncludeInKPIChangedSignal, this,
            &ModelObjectTree::updateScenarioIncludeInKpiMenuSlot);
    connect(notes, &NotificationManager::ScenariosIncludeCostsChangedSignal, this,
            &ModelObjectTree::updateScenarioIncludeCostsMenuSlot);

    // The full fill creates the alert and scenario rows. The later fills in LoadEpilog and
    // catchUpAfterRun pass false and leave those rows in place, so passing true a second time
    // would add them twice.
    fillModelItems(true);

    // The handlers capture nothing and look up g_tree on each call, so they do not depend on the
    // lifetime of one tree object.
    auto added = [](void* object, void*, const ChangeEvent*) {
        if (g_tree != nullptr) g_tree->onObjectAdded(object);
    };
    auto deleting = [](void* object, void*, const ChangeEvent*) {
        if (g_tree != nullptr) g_tree->onObjectDeleting(object);
    };
    auto changed = [](void* object, void*, const ChangeEvent*) {
        if (g_tree != nullptr) g_tree->onObjectChanged(object);
    };
    // One row per class: a row answers one class.
    for (uint32_t c : {ClassSet, ClassView, ClassMatchChange}) RegisterChangeHandlerEx(c, added, nullptr, 2, 0, 0, 1);
    // The class lists differ on purpose of use: a root is followed only for its deletion, a block
    // only for changes, and a find query for adding and deletion but not for changes.
    for (uint32_t c : {ClassRoot, ClassSet, ClassView, ClassMatchChange})
        RegisterChangeHandlerEx(c, deleting, nullptr, 4, 0, 0, 1);
    for (uint32_t c : {ClassBlock, ClassSet, ClassView}) RegisterChangeHandlerEx(c, changed, nullptr, 1, 0, 0, 1);
}

ModelObjectTree::~ModelObjectTree() {
    // The handlers stay registered and find no tree.
    if (g_tree == this) g_tree = nullptr;
    auto& observers = GraphModeManager::instance()->observers;
    // The pointer compared is that of the GraphModeObserver base, the form in which the tree was
    // registered. Left in the list, it would let a later mode change call into a destroyed object.
    observers.erase(std::remove(observers.begin(), observers.end(), static_cast<GraphModeObserver*>(this)),
                    observers.end());
}

// The mode is only logged: the tree gets a white base and black text in every mode.
void ModelObjectTree::ChangeGraphMode(int mode) {
    qDebug("ModelObjectTree::ChangeGraphMode(%d)", mode);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    setPalette(p);
}

void ModelObjectTree::LoadProlog() {
    qDebug("ModelObjectTree::LoadProlog");
    // Set ahead of the early return, so isLoading() is true even for a load that leaves the tree
    // untouched. LoadEpilog has to follow, as it resets the flag on both of its paths.
    loading_ = true;
    // An import is let through by its forced tree update, so that the epilogue rebuilds what this
    // clears; one while a scenario runs or in Report mode leaves the tree as it is.
    if (!((modelReplaced_ && Mode() != kGraphModeReport) || !IsModelBusy())) return;
    CommodityGroupManager::instance()->clearCurrent();
    deleteChildItems(reportsItem_);
    AlertManager::instance()->clearAlerts();
    updateAlertsItem();
}

void ModelObjectTree::LoadEpilog() {
    qDebug("ModelObjectTree::LoadEpilog");
    loading_ = false;
    // The same test as in LoadProlog. With the model busy and modelReplaced_ false the rebuild is
    // skipped; with modelReplaced_ true it goes ahead unless the mode is Report; with the model
    // idle it goes ahead in every mode.
    if (!((modelReplaced_ && Mode() != kGraphModeReport) || !IsModelBusy())) {
        // An import of a scenario run: the end of the run brings the branches up to date.
        if (RiskManager::instance()->scenarioRunning) modelItemsBehindRun_ = true;
        return;
    }
    modelItemsBehindRun_ = false;
    // Clearing comes before filling because addBlockItems does not look for existing rows and
    // would list each block a second time.
    clearModelItems(CurrentModelRoot());
    fillModelItems(false);
    reloadCommodityGroupItems();
    reloadReportItems();
    // Has to follow the fill, which expands open blocks and makes each added view the current row.
    resetExpansion();
    // Reset last: while the model is busy, addViewItem and the find query loop of fillModelItems
    // add rows only when this flag is still set.
    modelReplaced_ = false;
}

void ModelObjectTree::catchUpAfterRun() {
    // If the model is still busy the mark stays set, so a later call can do the work. Without a
    // skipped import there is nothing to do. Reports and the expansion state are not touched here.
    if (!modelItemsBehindRun_ || IsModelBusy()) return;
    modelItemsBehindRun_ = false;
    // The branches the run's imports left as they were: blocks, favorites, period and commodity groups.
    clearModelItems(CurrentModelRoot());
    fillModelItems(false);
    reloadCommodityGroupItems();
}

void ModelObjectTree::resetExpansion() {
    modelDataItem_->setExpanded(false);
    // Expanded although its parent Model Data is closed, so the blocks show as soon as the user
    // opens Model Data.
    blocksItem_->setExpanded(true);
    commodityGroupsItem_->setExpanded(false);
    periodGroupsItem_->setExpanded(false);
    alertsItem_->setExpanded(false);
    favoritesItem_->setExpanded(true);
    reportsItem_->setExpanded(true);
    for (int i = 0; i < reportsItem_->childCount(); ++i) reportsItem_->child(i)->setExpanded(false);
    scenariosEventsItem_->setExpanded(false);
    // Changing the selection this way runs slotSelectionChanged, whose default branch may switch
    // the root back and stores this row's text as nameBeforeEdit_.
    setCurrentItem(modelDataItem_);
}

void ModelObjectTree::collapseScenariosEvents() {
    if (scenariosEventsItem_->isExpanded()) scenariosEventsItem_->setExpanded(false);
    // A lambda cannot call itself by name, hence the std::function. Closing the nested rows too
    // means that reopening the top folder does not bring back deeper levels already open.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (child->isExpanded()) child->setExpanded(false);
            walk(child);
        }
    };
    walk(scenariosEventsItem_);
}

void ModelObjectTree::selectBlocksItem() { setCurrentItem(blocksItem_); }

void ModelObjectTree::selectRememberedItem() {
    if (rememberedItem_ != nullptr) {
        setCurrentItem(rememberedItem_);
        rememberedItem_->setSelected(true);
    }
}

// With nothing selected this stores null, and selectRememberedItem then leaves the selection
// alone. The pointer is not owned; deleteChildItems resets it when its row is about to go.
void ModelObjectTree::rememberSelectedItem() { rememberedItem_ = firstSelectedItem(); }

bool ModelObjectTree::hasReports() const { return reportsItem_->childCount() > 0; }

void ModelObjectTree::reloadReportItems() {
    ModelQueryManager::instance()->clearModelTreeEntries();
    ModelQueryManager::instance()->fillModelTree();
}

void ModelObjectTree::reloadCommodityGroupItems() {
    CommodityGroupManager::instance()->clearCurrent();
    CommodityGroupManager::instance()->fillModelTree();
}

void ModelObjectTree::updateAlertsItem() { fillAlertItems(alertsItem_, false); }

// Empties a folder but keeps the folder itself. The kept pointers are checked before the deletion,
// because the check climbs through parents that must still be alive.
void ModelObjectTree::deleteChildItems(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    // Items about to go must not stay remembered.
    auto forget = [&](MOTListViewItem*& kept) {
        // Climbs from the kept row until some ancestor, or the row itself, is a direct child of
        // the folder. For a cut commodity inside a group, the first step sees the group as parent
        // and the second sees the folder, so the pointer is reset. A pointer to the folder itself
        // is kept.
        for (QTreeWidgetItem* p = kept; p != nullptr; p = p->parent())
            if (p->parent() == item) {
                kept = nullptr;
                return;
            }
    };
    forget(rememberedItem_);
    forget(commodityFilterItem_);
    forget(cutItem_);
    DeleteDescendants(item);
}

MOTListViewItem* ModelObjectTree::findItemByData(QTreeWidgetItem* item, const void* object) const {
    if (item == nullptr || object == nullptr) return nullptr;
    // Children are searched before the row itself, and the starting row counts as a candidate.
    // Rows are matched by object address, so equal names do not confuse them.
    for (int i = 0; i < item->childCount(); ++i)
        if (MOTListViewItem* found = findItemByData(item->child(i), object)) return found;
    return Mot(item)->object() == object ? Mot(item) : nullptr;
}

MOTListViewItem* ModelObjectTree::findChildItemByText(const QString& name, QTreeWidgetItem* item, int kind) const {
    if (item == nullptr) return nullptr;
    bool match = false;
    // The kind picks how names are compared; it does not filter rows by their own kind. A search
    // with KindScenario can therefore return an event row with the same text, so the caller should
    // start at the right branch. Kinds not listed find nothing.
    switch (kind) {
    case KindCommodityGroup:
    case KindScenario:
    case KindEventsFolder:
        match = item->text(0) == name;
        break;
    case KindReportGroup:
        match = Mot(item)->hasDataText() && Mot(item)->dataText() == name;
        break;
    case KindAlertCategory: {
        const QString text = item->text(0);
        const int open = text.indexOf('(');
        // Drops a bracketed suffix and the one character before it: in "Inventory (3)" the bracket
        // is at index 10, so the first 9 characters, "Inventory", are compared. Text without a
        // bracket is compared whole.
        match = (open > 0 ? text.left(open - 1) : text) == name;
        break;
    }
    default:
        break;
    }
    if (match) return Mot(item);
    // Here the row itself was tested first, so a parent wins over a descendant with the same name.
    for (int i = 0; i < item->childCount(); ++i)
        if (MOTListViewItem* found = findChildItemByText(name, item->child(i), kind)) return found;
    return nullptr;
}

void ModelObjectTree::setCurrentCommodityGroup(const QString& name, const QString& data) {
    currentCommodityGroupName_ = name;
    currentCommodityGroupData_ = data;
}

// ---- Filling.

void ModelObjectTree::fillModelItems(bool full) {
    // Without a root the blocks, views and find queries are left out, but the period groups,
    // alerts and scenarios below are still handled.
    Root* root = CurrentModelRoot();
    if (root != nullptr) {
        addBlockItems(blocksItem_, root->blockTree);
        for (View* v = root->viewFirst; v != nullptr; v = NextView(v)) addViewItem(v);
        for (MatchChange* q = root->matchFirst; q != nullptr; q = NextQuery(q)) {
            // Duplicates are recognised by object, not by name, so two queries with equal names
            // each get a row and a repeated fill adds none.
            if (findItemByData(favoritesItem_, q) != nullptr) continue;
            // Skips new rows while the model is busy, unless the model was replaced; addViewItem
            // applies the same rule.
            if (!modelReplaced_ && IsModelBusy()) continue;
            auto* item = new MOTListViewItem(favoritesItem_, KindFindQuery);
            item->setObject(q);
            item->setDisplayText(QString::fromUtf8(q->name), KindFolder);
            item->makeEditable();
            item->setIcon(0, GetIcon(61));
        }
    }
    fillPeriodGroupItems();
    fillAlertItems(alertsItem_, full);
    fillScenarioEventItems(scenariosEventsItem_, full);
}

void ModelObjectTree::addBlockItems(QTreeWidgetItem* parent, BlockTree* node) {
    if (node == nullptr) return;
    // A node without a set gets no row, and its children are attached to the row above. A setless
    // node with two block children thus puts both directly under parent.
    QTreeWidgetItem* below = parent;
    if (Set* set = node->set) {
        auto* item = new MOTListViewItem(parent, KindBlock);
        item->setObject(set);
        item->setDisplayText(QString::fromUtf8(set->name), KindFolder);
        item->makeEditable();
        if (set->kind == StructuralSet) {
            // While a commodity filter is active the expansion state is left as it is. Otherwise
            // an open block is expanded together with its parent, so that its contents can be
            // seen.
            if (!commodityFilterActive_) {
                item->setExpanded(true);
                parent->setExpanded(true);
            }
            item->setIcon(0, GetIcon(48));
        } else {
            item->setIcon(0, GetIcon(49));
        }
        below = item;
    }
    for (BlockTree* child = node->firstChild; child != nullptr; child = child->nextSibling) addBlockItems(below, child);
}

void ModelObjectTree::addViewItem(View* view) {
    // Unnamed and transient views are not listed. The name is tested before the conversion below,
    // so a null name ends here and does not become an empty row.
    if (view == nullptr || view->base.name == nullptr || IsTransientView(view)) return;
    const QString name = QString::fromUtf8(view->base.name);
    if (findItemByData(favoritesItem_, view) != nullptr) return;
    if (!modelReplaced_ && IsModelBusy()) return;
    auto* item = new MOTListViewItem(favoritesItem_, KindView);
    item->setObject(view);
    item->setDisplayText(name, KindFolder);
    item->makeEditable();
    item->setIcon(0, GetIcon(62));
    // Stored before the row becomes current, so a rename that starts right away has the old name
    // to compare with. In a fill with several views, the last one added ends up current.
    nameBeforeEdit_ = name;
    setCurrentItem(item);
}

void ModelObjectTree::fillPeriodGroupItems() {
    PeriodGroupManager* periods = PeriodGroupManager::instance();
    if (periods == nullptr) return;
    // Rebuilt from scratch on each call, so no duplicate check is needed; the remembered and cut
    // pointers are looked after by deleteChildItems.
    deleteChildItems(periodGroupsItem_);
    QStringList names = periods->levelNames();
    names.prepend(tr("All"));
    for (const QString& name : names) {
        // A level without subgroups gets no row. If the only level is empty, just "All" is left,
        // the count is 1, and the check after the loop removes it.
        if (periods->subGroupNames(name).isEmpty()) continue;
        auto* item = new MOTListViewItem(periodGroupsItem_, KindPeriodGroup);
        item->setDisplayText(name, KindFolder);
        CompositePeriodGroup* group = periods->findGroup(name);
        // Predefined groups cannot be renamed in place; a name for which no group is found stays
        // editable.
        if (group == nullptr || !group->predefined()) item->makeEditable();
        item->setIcon(0, GetIcon(51));
    }
    // A lone "All" is not shown.
    if (periodGroupsItem_->childCount() < 2) deleteChildItems(periodGroupsItem_);
}

void ModelObjectTree::fillAlertItems(MOTListViewItem* folder, bool full) {
    if (folder == nullptr) return;
    // The short form adds no rows: it sets the text of the existing category and type rows again,
    // which keeps their expansion and selection.
    if (!full) {
        folder->setDisplayText(tr("Alerts"), KindAlertsRoot);
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i) {
                MOTListViewItem* child = Mot(item->child(i));
                if (child->itemKind == KindAlertCategory || child->itemKind == KindAlertType)
                    child->setDisplayText(child->text(0), KindAlertCategory);
                walk(child);
            }
        };
        walk(folder);
        return;
    }
    AlertManager* alerts = AlertManager::instance();
    const QStringList& categories = alerts->categoryNames();
    int type = 0;
    // The last category gets no row. An empty list gives a bound of -1, and the loop does not run.
    for (int c = 0; c < categories.size() - 1; ++c) {
        auto* category = new MOTListViewItem(folder, KindAlertCategory);
        // slotSelectionChanged reads this key back and passes both numbers to the alerts view; a
        // category row carries 16 where a type row carries its type number.
        category->setAlertKey(c, 16);
        category->setDisplayText(tr(categories[c].toUtf8().constData()), KindAlertCategory);
        for (const QString& name : alerts->violationNamesOfCategory(categories[c])) {
            auto* item = new MOTListViewItem(category, KindAlertType);
            // The type number runs on across categories: with three names in the first category
            // and two in the second, the types are 0, 1, 2 and then 3, 4. The order of the names
            // therefore decides which alerts a row opens.
            item->setAlertKey(c, type++);
            item->setDisplayText(tr(name.toUtf8().constData()), KindAlertType);
        }
    }
}

void ModelObjectTree::fillScenarioEventItems(MOTListViewItem* folder, bool full) {
    // Only a full fill builds this branch; after that the risk manager's signals keep it up to
    // date.
    if (folder == nullptr || !full) return;
    RiskManager* risk = RiskManager::instance();
    scenariosItem_ = new MOTListViewItem(folder, KindScenariosFolder);
    scenariosItem_->setDisplayText(tr("Scenarios"), KindScenariosFolder);
    scenariosItem_->setIcon(0, GetIcon(70));
    for (const QString& scenario : risk->scenarioNames()) {
        // Uses the slots that also serve the signals, so rows made at start match rows added
        // later. The scenario's row goes in before its events are linked to it.
        newScenarioAddedInModelSlot(scenario);
        for (const QString& event : risk->scenarioEventNames(scenario)) linkEventToScenarioSlot(event, scenario);
    }
    auto* events = new MOTListViewItem(folder, KindEventsFolder);
    events->setDisplayText(tr("Events"), KindEventsFolder);
    events->setIcon(0, GetIcon(63));
    // "Planned" and "Unplanned" keep no sort key: they stay in their order of insertion.
    plannedEventsItem_ = new MOTListViewItem(events, KindEventsFolder);
    plannedEventsItem_->setDisplayText(tr("Planned"), KindEventsFolder);
    plannedEventsItem_->setIcon(0, GetIcon(64));
    // The type is passed as the untranslated word, although the folder shows the translated one.
    for (const QString& name : risk->plannedEventNames()) newEventAddedInModelSlot(name, "Planned");
    unplannedEventsItem_ = new MOTListViewItem(events, KindEventsFolder);
    unplannedEventsItem_->setDisplayText(tr("Unplanned"), KindEventsFolder);
    unplannedEventsItem_->setIcon(0, GetIcon(65));
    for (const QString& name : risk->unplannedEventNames()) newEventAddedInModelSlot(name, "Unplanned");
}

// ---- Selection and lookup.

MOTListViewItem* ModelObjectTree::firstSelectedItem() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : Mot(items.first());
}

MOTListViewItem* ModelObjectTree::findItemByText(const QString& text) const {
    // Searches the visible text of the whole tree, so where two branches hold the same text, the
    // caller gets the first match and cannot tell which branch it came from.
    const QList<QTreeWidgetItem*> items = findItems(text, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap, 0);
    return items.isEmpty() ? nullptr : Mot(items.first());
}

bool ModelObjectTree::isBlockItemSelected() const {
    MOTListViewItem* item = firstSelectedItem();
    return item != nullptr && item->itemKind == KindBlock;
}

void ModelObjectTree::selectAlertItem(int category) {
    const QString name = AlertManager::instance()->categoryName(category);
    MOTListViewItem* target = nullptr;
    const QString own = alertsItem_->text(0);
    const int open = own.indexOf('(');
    // Cuts a bracketed suffix as findChildItemByText does, so the root row is recognised with or
    // without one. The categories are searched only if the root does not match.
    if ((open > 0 ? own.left(open - 1) : own) == name) target = alertsItem_;
    for (int i = 0; target == nullptr && i < alertsItem_->childCount(); ++i)
        target = findChildItemByText(name, alertsItem_->child(i), KindAlertCategory);
    if (target == nullptr) return;
    MOTListViewItem* s = firstSelectedItem();
    // A selected alert type directly under the wanted category is kept, so the user's narrower
    // choice is not replaced by the whole category.
    if (s != nullptr && s->parent() == target) return;
    // Deselecting first runs slotSelectionChanged on an empty selection, where it returns at once;
    // selecting the target then loads its alerts.
    if (s != nullptr) s->setSelected(false);
    target->setSelected(true);
}

void ModelObjectTree::collectItemTexts(QTreeWidgetItem* item, QStringList& texts) const {
    for (int i = 0; i < item->childCount(); ++i) {
        MOTListViewItem* child = Mot(item->child(i));
        // A commodity with an id is filed under it alone: its name may be another commodity's key.
        if (child->itemKind == KindCommodity && child->hasDataText() && !child->dataText().isEmpty())
            texts << child->dataText();
        else
            texts << child->text(0);
        // Other rows add their data text after their visible text, so one row can give two
        // entries. A commodity "Oil" with id "C7" gives only "C7", while a group "Fuels" with data
        // text "F1" gives both.
        if (child->itemKind != KindCommodity && child->hasDataText()) texts << child->dataText();
        collectItemTexts(child, texts);
    }
}

void ModelObjectTree::rootSwitch() {
    Root* main = ModelQueryManager::instance()->mainRoot();
    // Acts only in Flow mode, and only when the current root is not the main one, so the commodity
    // list is not refreshed on each selection.
    if (Mode() != kGraphModeFlow || main == nullptr || CurrentModelRoot() == main) return;
    SetCurrentModelRoot(main);
    // A report file opened in Flow mode filled the commodity list from its pattern.
    if (ConsoleHooks().refreshCommodityList) ConsoleHooks().refreshCommodityList();
}

void ModelObjectTree::slotSelectionChanged() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr || item->itemKind == KindUnset) return;
    // Block, report and alert rows do not go through rootSwitch; the remaining kinds do, and also
    // store their text for a later rename.
    switch (item->itemKind) {
    case KindReportsRoot:
        showReportGroup("Reports");
        break;
    case KindBlock:
        // The display selection is updated before the signal goes out, so its receivers see the
        // new block.
        selectBlockInDisplay(item);
        if (GDisplayWidget* display = DisplayWidget()) emit display->NodeArcSelected(true);
        break;
    case KindCommodityGroup:
    case KindCommodity:
    case KindPeriodGroup:
        rootSwitch();
        nameBeforeEdit_ = item->text(0);
        // Cleared when the row has no data text, so an id from an earlier selection cannot be
        // taken for this row's.
        dataBeforeEdit_ = item->hasDataText() && !item->dataText().isEmpty() ? item->dataText() : QString();
        break;
    case KindReportGroup:
        showReportGroup(item->dataText());
        break;
    case KindReportQuery:
        ModelQueryManager::instance()->openQueryByDisplayName(item->text(0).trimmed());
        break;
    case KindAlertCategory:
    case KindAlertType:
        if (const AlertKey* key = item->alertKey()) {
            // The alerts panel is opened before the alerts are loaded into it. Each pointer is
            // tested separately, as either may be missing.
            if (QORBQtMainWindow* window = MainWindow()) window->setAlertsViewCollapsed(false);
            if (AlertsView* view = AlertsView::instance()) view->loadCategoryAlerts(key->category, key->type, true);
        }
        break;
    default:
        rootSwitch();
        nameBeforeEdit_ = item->text(0);
        break;
    }
}

void ModelObjectTree::RenameSlot() {
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    nameBeforeEdit_ = item->text(0);
    if (item->itemKind == KindCommodityGroup || item->itemKind == KindPeriodGroup || item->itemKind == KindCommodity)
        dataBeforeEdit_ = item->hasDataText() ? item->dataText() : QString();
    // The old text is stored before the editor opens, because the row's text changes when the edit
    // is committed. For a row that is not editable, only the stored text changes.
    if (item->isEditable()) editItem(item, 0);
}

void ModelObjectTree::keyReleaseEvent(QKeyEvent* event) {
    // Other keys end here, as the base class handler is not called.
    if (event->key() == Qt::Key_Delete) deleteSelectedItem();
}

void ModelObjectTree::deleteSelectedItem() {
    // The Delete key does nothing in Report mode, whatever row is selected.
    if (Mode() == kGraphModeReport) return;
    MOTListViewItem* item = firstSelectedItem();
    if (item == nullptr) return;
    switch (item->itemKind) {
    case KindView:
        if (item != favoritesItem_) invokeSlot("ViewDeleteSlot");
        break;
    case KindBlock: {
        // A closed block's node is selected in the display with its item; an open block is no node.
        auto* set = static_cast<Set*>(item->object());
        if (set != nullptr && set->kind != StructuralSet) WindowDeleteSelectedNodes();
        break;
    }
    case KindFindQuery:
        invokeSlot("FindDeleteSlot");
        break;
    default:
        break;
    }
}

bool ModelObjectTree::invokeSlot(const char* slot) {
    // The action slots are found by name, so an action without its slot does nothing.
    return QMetaObject::invokeMethod(this, slot, Qt::DirectConnection);
}

// Connected to itemActivated, so the Enter key, and on some platforms a single click, arrive here
// as well as a double click.
void ModelObjectTree::DoubleClickedSlot(QTreeWidgetItem* treeItem, int) {
    MOTListViewItem* item = Mot(treeItem);
    if (item == nullptr) return;
    // Read once on entry: the tests below refer to the mode at the time of the click, even after
    // toFlow has switched it.
    const int mode = Mode();
    const bool reportOrKpi = mode == kGraphModeReport || mode == kGraphModeKpi;
    GraphModeManager* modes = GraphModeManager::instance();
    auto toFlow = [&] {
        if (reportOrKpi) modes->setGraphMode(kGraphModeFlow);
    };
    switch (item->itemKind) {
    case KindFolder:
    case KindBlock:
        if (reportOrKpi) {
            toFlow();
            WindowRestoreModelView();
            item->setSelected(true);
        }
        // These folders share KindFolder with Model Data and Blocks, so they are told apart by
        // pointer. For the latter two, only the return to Flow mode above applies.
        if (item == periodGroupsItem_) {
            WindowOpenPeriodDialog();
        } else if (item == commodityGroupsItem_) {
            invokeSlot("slotOpenCommodity");
        } else if (item->itemKind == KindBlock) {
            // A double click closes an open block and opens a closed one.
            auto* set = static_cast<Set*>(item->object());
            invokeSlot(set != nullptr && set->kind == StructuralSet ? "BlockSlot" : "UnblockSlot");
        }
        break;
    case KindReportsRoot:
    case KindReportGroup:
        // Only KPI mode is left for Report mode; in Flow mode the row leaves the mode as it is.
        if (mode == kGraphModeKpi) modes->setGraphMode(kGraphModeReport);
        break;
    case KindReportQuery:
        if (mode == kGraphModeKpi) modes->setGraphMode(kGraphModeReport);
        invokeSlot("slotOpenModelReports");
        break;
    case KindView:
        if (reportOrKpi) {
            toFlow();
            item->setSelected(true);
        }
        invokeSlot("ViewRestoreSlot");
        break;
    case KindAlertsRoot:
    case KindCommodityGroup:
    case KindCommodity:
    case KindAlertCategory:
    case KindAlertType:
        if (reportOrKpi) {
            toFlow();
            item->setSelected(true);
        }
        break;
    case KindFindQuery:
        if (reportOrKpi) {
            toFlow();
            item->setSelected(true);
        }
        openFindQuery(static_cast<MatchChange*>(item->object()));
        break;
    case KindPeriodGroup:
        toFlow();
        item->setSelected(true);
        WindowSelectPeriodGroup(item->text(0));
        break;
    case KindScenariosFolder:
        // Unlike the other rows, this folder asks for KPI mode whatever the current mode is.
        modes->setGraphMode(kGraphModeKpi);
        break;
    case KindScenario:
        invokeSlot("slotScenarioProperties");
        break;
    case KindEvent:
        invokeSlot("slotEditEvent");
        break;
    default:
        break;
    }
}
