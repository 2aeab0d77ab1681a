// The central area of QORBQtMainWindow: the two splitters (model tree | views, views / alerts), the
// page stack under the mode label, the period bar with its tab bar and level combo, and the slots
// that switch pages and periods. The panes of the libraries above the window (model tree, KPI page,
// alerts) come through their hooks; without them a labelled placeholder stands in.
#include "shell/gui/mainwindow.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "kernel/periodnames.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "scenario/riskmanager.h"
#include "shell/gui/analysispanes.h"
#include "shell/gui/icons.h"
#include "shell/gui/contextmenu.h"
#include "shell/gui/splitter.h"
#include "shell/gui/treepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QShortcut>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks the text up in the "QObject" context. The entries "All" and "Edit Period Groups..." are
// filled in and later recognised by their translated text, so filling and comparing must both go
// through this function with the same literal.
QString CentralwidgetTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// The model's periods the tabs count (periodCount of them at most), in list order.
template <typename Visit>
void ForEachCountedPeriod(Root* root, Visit visit)
{
    // Two limits end the walk: the end of the list and periodCount. With five periods linked and a
    // count of 3, the visitor sees the first three; with two linked and a count of 3 it sees both
    // and stops at the null link.
    uint32_t i = 0;
    for (Period* p = root->firstPeriod; p && i < root->periodCount; ++i) {
        visit(p);
        // The link is read after the visit, so a visitor must leave the period it is given alive
        // and in its list.
        p = reinterpret_cast<Period*>(p->base.base.base.next);
    }
}

} // namespace

// The parent owns the label. It is disabled so that it looks greyed out and takes no input, and it
// fills its own background so that nothing beneath it shows through.
QWidget* QORBQtMainWindow::createPlaceholder(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    label->setAutoFillBackground(true);
    return label;
}

QLabel* QORBQtMainWindow::createModeLabel()
{
    // Created without a parent: createCentralWidget adds it to the container's layout, which makes
    // the container its owner.
    modeLabel = new QLabel(QStringLiteral("Flow"));
    modeLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    modeLabel->setFixedHeight(20);
    QFont font = modeLabel->font();
    font.setBold(true);
    modeLabel->setFont(font);
    return modeLabel;
}

QWidget* QORBQtMainWindow::createPeriodBar()
{
    // Also created without a parent and adopted by the container's layout. The tab bar, label and
    // combo are children of the bar, so hiding the bar in showRiskAnalysisView hides them
    // together.
    periodBar = new QWidget();
    auto* layout = new QHBoxLayout(periodBar);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    periodBar->setFixedHeight(18);
    periodTabBar = new PeriodTabBar(periodBar);
    periodTabBar->setShape(QTabBar::TriangularSouth);
    periodTabBar->setDrawBase(false);
    // Stands in until fillPeriodTabBar puts the model's own names here. The tab bar's
    // currentChanged is not connected yet, so adding this tab does not reach slotTabChanged.
    periodTabBar->addTab(CentralwidgetTr("Period_1"));
    layout->addWidget(periodTabBar);
    layout->addStretch();
    periodGroupLevelLabel = new QLabel(CentralwidgetTr("Period group level:"), periodBar);
    periodGroupLevelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(periodGroupLevelLabel);
    periodGroupLevelCombo = new QComboBox(periodBar);
    periodGroupLevelCombo->setFixedWidth(125);
    layout->addWidget(periodGroupLevelCombo);
    fillPeriodGroupLevelCombo();
    // QComboBox::activated fires when the user chooses an entry, not on setCurrentIndex. The fill
    // methods can therefore move the index freely, while setPeriodGroupLevel has to call the slot
    // itself.
    connect(periodGroupLevelCombo, &QComboBox::activated, this, &QORBQtMainWindow::slotSetActivePeriodGroupsLevel);
    return periodBar;
}

// Builds from the outside in: main splitter, tree panel, view splitter, page stack, period bar,
// alerts. The order matters, as later steps use members set by earlier ones; the shortcuts need
// the display widget and the last connect needs the tab bar that createPeriodBar makes.
void QORBQtMainWindow::createCentralWidget()
{
    mainSplitter = new TavSplitter(Qt::Horizontal, this, "mainSplitter");
    // The model tree panel fills its commodity-group and report branches as it is built.
    if (ModelTreePanelHooks().buildPanel) {
        modelTreePanel = ModelTreePanelHooks().buildPanel(mainSplitter, this);
        // The panel's menu entries served by this window; an entry left unconnected stays disabled.
        if (ModelTreePanelHooks().windowEntries)
            for (const ModelTreeWindowEntry& entry : ModelTreePanelHooks().windowEntries())
                connect(entry.action, SIGNAL(triggered()), this, entry.slot);
    } else
        modelTreePanel = createPlaceholder(mainSplitter, "modelTreePanel", CentralwidgetTr("Model tree"));
    mainSplitter->setResizeMode(modelTreePanel, TavSplitter::KeepSize);
    setCentralWidget(mainSplitter);

    viewSplitter = new TavSplitter(Qt::Vertical, mainSplitter, "viewSplitter");
    auto* container = new QWidget(viewSplitter);
    container->setObjectName(QStringLiteral("viewContainer"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createModeLabel());
    centralPageStack = new QStackedWidget(container);
    // The stack is handed over as host before a map exists. showMapView makes the map widget the
    // current page without adding it to the stack, and QStackedWidget accepts only a widget it
    // already holds.
    SetMapViewHost(centralPageStack);
    layout->addWidget(centralPageStack);

    displayPage = new QFrame(centralPageStack);
    displayPage->setObjectName(QStringLiteral("displayPage"));
    displayPage->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Being a child of the stack does not make the frame a page; it has to be inserted as one
    // before setCurrentWidget can choose it below.
    centralPageStack->insertWidget(0, displayPage);
    if (AnalysisPaneHooks().buildKpiPage)
        kpiPage = AnalysisPaneHooks().buildKpiPage(centralPageStack, this);
    else
        kpiPage = createPlaceholder(centralPageStack, "kpiPage", CentralwidgetTr("Key Performance Indicators"));
    centralPageStack->addWidget(kpiPage);

    auto* grid = new QGridLayout(displayPage);
    const int frame = displayPage->frameWidth();
    grid->setContentsMargins(frame, frame, frame, frame);
    grid->setSpacing(0);
    auto* display = new GDisplayWidget(displayPage, "displayWidget");
    displayWidget = display;
    grid->addWidget(displayWidget, 0, 0);
    verticalScrollBar = new QScrollBar(Qt::Vertical, displayPage);
    grid->addWidget(verticalScrollBar, 0, 1);
    horizontalScrollBar = new QScrollBar(Qt::Horizontal, displayPage);
    grid->addWidget(horizontalScrollBar, 1, 0);
    display->setScrollBars(horizontalScrollBar, verticalScrollBar);
    connect(display, &GDisplayWidget::NodeArcSelected, this, &QORBQtMainWindow::slotSelectedNodeArc);
    BuildDisplayContextMenu(this, display);
    centralPageStack->setCurrentWidget(displayPage);
    layout->addWidget(createPeriodBar());

    if (AnalysisPaneHooks().buildAlertsView)
        alertsView = AnalysisPaneHooks().buildAlertsView(viewSplitter, this);
    else
        alertsView = createPlaceholder(viewSplitter, "alertsView", CentralwidgetTr("Alerts"));
    viewSplitter->setResizeMode(alertsView, TavSplitter::KeepSize);
    // The alerts start out collapsed. The handler for the collapsed signal is connected only after
    // this call, so the initial state does not write alertsHeightAtCollapse_, which showAlertsPage
    // reads when no alertsPageHeight hook is set.
    viewSplitter->setCollapsed(alertsView, true);
    connect(viewSplitter, &TavSplitter::collapsed, this, [this](QWidget* child, bool isCollapsed) {
        if (child == alertsView && isCollapsed)
            alertsHeightAtCollapse_ = alertsView->height();
    });

    // The variables are named after the period step, not the key: Ctrl+PageUp calls slotPeriodDown
    // and Ctrl+PageDown calls slotPeriodUp.
    auto* down = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(down, &QShortcut::activated, display, &GDisplayWidget::slotPeriodDown);
    auto* up = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(up, &QShortcut::activated, display, &GDisplayWidget::slotPeriodUp);
    // Connected last, so the tab changes made while the window is built neither change the current
    // period nor repaint views.
    connect(periodTabBar, &QTabBar::currentChanged, this, &QORBQtMainWindow::slotTabChanged);
}

void QORBQtMainWindow::setInitialSplitterSizes()
{
    const int w = width();
    // The fraction is cut off and the rest goes to the views, so the two sizes add up to the
    // width: 1283 gives 256 for the tree and 1027 for the views.
    const int first = static_cast<int>(w * 0.2);
    mainSplitter->setSizes({first, w - first});
}

QStringList QORBQtMainWindow::periodTabNames() const
{
    QStringList names;
    Root* root = CurrentModelRoot();
    if (!root)
        return names;
    // Level "All" lists the model's periods; another level lists its groups.
    if (isAllPeriodsLevel()) {
        // Ignored periods are listed too, and a null name becomes an empty string. Each counted
        // period thus yields exactly one tab, which selectPeriodTab needs because it passes the
        // tab index to GetPeriodAt.
        ForEachCountedPeriod(root, [&names](Period* p) { names.append(QString::fromUtf8(p->name ? p->name : "")); });
    } else if (!isEditPeriodGroupsChosen() && periodGroupLevelCombo) {
        // Every group below the level, nested ones included, in tree order.
        names = PeriodGroupManager::instance()->subGroupNames(periodGroupLevelCombo->currentText());
    }
    return names;
}

QStringList QORBQtMainWindow::activePeriodTabNames() const
{
    QStringList names;
    Root* root = CurrentModelRoot();
    if (!root || !isAllPeriodsLevel())
        return names;
    // Skipping ignored periods breaks the match between index and position: of three periods with
    // the second ignored, entry 1 is the third. Use these names as text, not as indexes for
    // GetPeriodAt. At a group level the list is empty.
    ForEachCountedPeriod(root, [&names](Period* p) {
        if (!p->ignore)
            names.append(QString::fromUtf8(p->name ? p->name : ""));
    });
    return names;
}

void QORBQtMainWindow::fillPeriodGroupLevelCombo()
{
    // Report mode keeps the entries and only goes back to the first one, then hides the selector.
    // The list is rebuilt by the next call in another mode.
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        periodGroupLevelCombo->setCurrentIndex(0);
        periodGroupLevelLabel->hide();
        periodGroupLevelCombo->hide();
        return;
    }
    periodGroupLevelCombo->clear();
    periodGroupLevelCombo->addItem(CentralwidgetTr("All"));
    periodGroupLevelCombo->setCurrentIndex(0);
    // The levels that hold groups; an empty level offers nothing to show.
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    for (const QString& level : groups->levelNames())
        if (!groups->subGroupNames(level).isEmpty())
            periodGroupLevelCombo->addItem(level);
    periodGroupLevelCombo->addItem(CentralwidgetTr("Edit Period Groups..."));
    // "All" and the edit entry are there in every case, so a count of 2 means that no level holds
    // groups and the selector is hidden. One level with groups makes it 3 and shows it.
    const bool shown = periodGroupLevelCombo->count() >= 3;
    periodGroupLevelLabel->setVisible(shown);
    periodGroupLevelCombo->setVisible(shown);
}

void QORBQtMainWindow::refillPeriodGroupLevelCombo(const QString& fallback)
{
    // The text is saved before the refill because clearing the list loses the choice, and a
    // level's index can shift when levels come or go.
    const QString remembered = periodGroupLevelCombo->currentText();
    fillPeriodGroupLevelCombo();
    int at = periodGroupLevelCombo->findText(remembered);
    if (at < 0) {
        // The remembered level is gone: the fallback is taken if it is listed, otherwise entry 0,
        // "All". The tabs are not rebuilt here, since setCurrentIndex does not fire activated.
        at = 0;
        for (int i = 0; i < periodGroupLevelCombo->count(); ++i)
            if (periodGroupLevelCombo->itemText(i) == fallback)
                at = i;
    }
    periodGroupLevelCombo->setCurrentIndex(at);
}

void QORBQtMainWindow::setPeriodGroupLevel(const QString& level)
{
    const int at = periodGroupLevelCombo->findText(level);
    if (at < 0)
        return;
    periodGroupLevelCombo->setCurrentIndex(at);
    // Called directly because the index change alone does not run it. An unknown level has
    // returned above, leaving the selector, the tabs and the current period as they were.
    slotSetActivePeriodGroupsLevel(at);
}

void QORBQtMainWindow::resetPeriodGroupLevel()
{
    // Only the selector and the query tabs change here. A caller that also needs the main tab bar
    // to follow calls fillPeriodTabBar afterwards, as slotSetActivePeriodGroupsLevel does.
    periodGroupLevelCombo->setCurrentIndex(0);
    if (PeriodGroupHooks().updateQueryPeriodTabs)
        PeriodGroupHooks().updateQueryPeriodTabs();
}

QString QORBQtMainWindow::currentPeriodTabText() const
{
    const int at = periodTabBar->currentIndex();
    return at < 0 ? QString() : periodTabBar->tabText(at);
}

bool QORBQtMainWindow::isAllPeriodsLevel() const
{
    // False without a combo, as is isEditPeriodGroupsChosen. With a group level chosen both are
    // false as well, so neither test can stand in for the negation of the other.
    return periodGroupLevelCombo && periodGroupLevelCombo->currentText() == CentralwidgetTr("All");
}

bool QORBQtMainWindow::isEditPeriodGroupsChosen() const
{
    return periodGroupLevelCombo && periodGroupLevelCombo->currentText() == CentralwidgetTr("Edit Period Groups...");
}

void QORBQtMainWindow::fillPeriodTabBar()
{
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        // The open report query's file name without folders and last extension.
        QString name;
        // completeBaseName drops only the last extension: "plans/q1.west.txt" gives "q1.west".
        // Without the hook the name stays empty and the bar shows one blank tab.
        if (ConsoleHooks().currentQueryFileName)
            name = QFileInfo(QString::fromStdString(ConsoleHooks().currentQueryFileName())).completeBaseName();
        periodTabBar->show();
        periodTabBar->setTabs({name}, {}, QIcon(), 0);
        periodTabBar->update();
        return;
    }
    Root* root = CurrentModelRoot();
    const QStringList names = periodTabNames();
    const bool allPeriods = isAllPeriodsLevel();
    // A tab names the first period of its name, as FindPeriodByName finds it.
    const PeriodNameIndex periodsByName;
    std::vector<bool> marked(static_cast<size_t>(names.size()), false);
    // Runs parallel to names, one first period per group, and is read by the same index in the
    // loop. At level "All" it stays empty and the name index is used instead.
    const std::vector<Period*> groupFirsts =
        allPeriods ? std::vector<Period*>() : PeriodGroupManager::instance()->firstPeriodsOfGroups(names);
    // Tab 0 is the choice when no tab stands for the current period; -1 means there are no tabs.
    int current = names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        // A group's tab stands for the group's first period: its mark and whether it is current.
        Period* period = nullptr;
        if (allPeriods) {
            period = periodsByName.find(names[i].toUtf8().constData());
        } else {
            period = groupFirsts[static_cast<size_t>(i)];
        }
        marked[static_cast<size_t>(i)] = period && (period->base.base.flags & 4u);
        // The loop does not stop at a match, so the last one wins: if tabs 0 and 1 are groups that
        // both begin with the current period, tab 1 is selected.
        if (period && root && period == root->currentPeriod)
            current = i;
    }
    periodTabBar->show();
    periodTabBar->setTabs(names, marked, QIcon(QPixmap::fromImage(FindEmbeddedImage("pinky"))), current);
    periodTabBar->update();
}

void QORBQtMainWindow::selectPeriodTab(int index)
{
    // Without the blocker, setCurrentIndex would emit currentChanged and enter this method again
    // through slotTabChanged. It holds to the end of the method, so signals the tab bar would send
    // during the calls below are dropped too.
    QSignalBlocker block(periodTabBar);
    periodTabBar->setCurrentIndex(index);
    if (isAllPeriodsLevel()) {
        // An index of -1, an empty bar, hands null to MakePeriodCurrent. At a group level the same
        // index changes nothing.
        Period* period = index >= 0 ? GetPeriodAt(static_cast<uint32_t>(index)) : nullptr;
        MakePeriodCurrent(period);
        if (PeriodGroupHooks().updateQueryPeriodTabs)
            PeriodGroupHooks().updateQueryPeriodTabs();
    } else if (index >= 0 && !isEditPeriodGroupsChosen()) {
        PeriodGroupManager::instance()->makeGroupCurrent(periodTabBar->tabText(index));
    }
}

void QORBQtMainWindow::slotTabChanged(int index)
{
    // The period has to change first, because the repaint draws whichever period is current.
    selectPeriodTab(index);
    repaintPeriodViews();
}

void QORBQtMainWindow::repaintPeriodViews()
{
    // The map shows the flows and styles of the current period: rebuilt in Map mode.
    if (GraphModeManager::instance()->mode == kGraphModeMap) {
        if (MapWidget* map = MapWidget::existing()) {
            // The flag is set before refresh so that this refresh already rebuilds. In Map mode
            // without a map widget nothing is repainted, and the network display is left alone as
            // well.
            map->needRebuild = true;
            map->refresh();
        }
    } else if (PeriodHooks().repaintNetworkDisplay) {
        PeriodHooks().repaintNetworkDisplay();
    }
}

// The index argument is unused; the choice is read from the combo's text.
void QORBQtMainWindow::slotSetActivePeriodGroupsLevel(int)
{
    if (isEditPeriodGroupsChosen()) {
        slotPeriodUI();
        // The dialog's Close puts the selector back on "All"; ended with Escape it leaves the edit
        // entry chosen, which names no level, and every later rebuild would leave the bar without
        // tabs. It ends as Close would.
        if (isEditPeriodGroupsChosen()) {
            resetPeriodGroupLevel();
            fillPeriodTabBar();
        }
        return;
    }
    if (PeriodHooks().closeAllQueries)
        PeriodHooks().closeAllQueries();
    fillPeriodTabBar();
    // Filling picks a tab from the current period; this call then makes the model follow the tab.
    // If the current period begins none of the listed groups, tab 0 was picked and its group now
    // becomes current.
    selectPeriodTab(periodTabBar->currentIndex());
    repaintPeriodViews();
}

void QORBQtMainWindow::showFlowView()
{
    centralPageStack->setCurrentWidget(displayPage);
    displayPage->show();
    periodBar->show();
    showAlertsPage();
}

void QORBQtMainWindow::showMapView()
{
    // Fetched on first use and kept. If there is still no widget, the method returns with the
    // previous page showing.
    if (!mapViewWidget)
        mapViewWidget = MapWidget::instance();
    if (!mapViewWidget)
        return;
    centralPageStack->setCurrentWidget(mapViewWidget);
    mapViewWidget->show();
    periodBar->show();
    showAlertsPage();
}

void QORBQtMainWindow::showAlertsPage()
{
    // The panel comes back collapsed when it was collapsed as its alerts page was last left.
    const int height = AnalysisPaneHooks().alertsPageHeight ? AnalysisPaneHooks().alertsPageHeight() : alertsHeightAtCollapse_;
    // Heights of 0 and 1 count as collapsed; from 2 upwards the panel opens.
    viewSplitter->setCollapsed(alertsView, height < 2);
    if (AnalysisPaneHooks().showAlertsPage)
        AnalysisPaneHooks().showAlertsPage();
}

void QORBQtMainWindow::showRiskAnalysisView()
{
    {
        // Opening the page on the kept chart tab is no change of chart.
        QSignalBlocker block(kpiPage);
        // The cast gives null for the placeholder, which is a label, so the tab is restored only
        // on a real tabbed page.
        if (auto* tabs = qobject_cast<QTabWidget*>(kpiPage))
            tabs->setCurrentIndex(static_cast<int>(RiskManager::instance()->kpiChartType));
        centralPageStack->setCurrentWidget(kpiPage);
    }
    kpiPage->show();
    periodBar->hide();
    if (AnalysisPaneHooks().showKpiPage)
        AnalysisPaneHooks().showKpiPage();
    // Opened whatever height was remembered, unlike showAlertsPage. The data signal goes out last,
    // when the page is already in front.
    viewSplitter->setCollapsed(alertsView, false);
    emit loadKpisDataSignal();
}

void QORBQtMainWindow::updateShownKpis()
{
    emit RiskManager::instance()->updateShownKpisSignal();
}

void QORBQtMainWindow::setAlertsViewCollapsed(bool collapsed)
{
    // The height is taken while the view is still open. A second call with true skips this, so it
    // cannot replace the remembered height with that of a collapsed view.
    if (collapsed && alertsView && !viewSplitter->isCollapsed(alertsView))
        alertsHeightAtCollapse_ = alertsView->height();
    viewSplitter->setCollapsed(alertsView, collapsed);
}

bool QORBQtMainWindow::isAlertsViewExpanded() const
{
    // Not the plain negation of isAlertsViewCollapsed: without an alerts view both return false.
    return alertsView && !viewSplitter->isCollapsed(alertsView);
}

bool QORBQtMainWindow::isAlertsViewCollapsed() const
{
    return alertsView && viewSplitter->isCollapsed(alertsView);
}

void QORBQtMainWindow::updateAlerts()
{
    LogPrintf("Calling updateAlerts");
    if (!alertsView || !AnalysisPaneHooks().loadAllAlerts)
        return;
    LogPrintf("Calling loadAllAlerts");
    // Alerts are loaded before the tree item is updated. Without the load hook the method has
    // already returned, so the tree item is not touched either.
    AnalysisPaneHooks().loadAllAlerts();
    LogPrintf("Calling updateAlertsTree");
    if (ModelTreePanelHooks().updateAlertsItem)
        ModelTreePanelHooks().updateAlertsItem();
    LogPrintf("Done calling updateAlerts");
}
