// The KPI page and the alerts panel in the main window, offscreen: the polar rescaling, the chart tab
// signal, the KPI table's columns, sort and reload, the Revenue/Margin bars, the KPI selection dialog,
// the alert tabs, their numbers, sorts and drill-down, the alert properties dialog and a solve's refill.
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include "analysisui/alertproperties.h"
#include "analysisui/alertstable.h"
#include "analysisui/alertsview.h"
#include "analysisui/analysisui.h"
#include "analysisui/kpicharts.h"
#include "analysisui/kpiselect.h"
#include "analysisui/kpistable.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "scenario/alertmanager.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "tree/modelobjecttree.h"
#include "tree/motlistviewitem.h"

namespace {

QStringList g_boxTexts;
void KpiAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_boxTexts << box->textLabel()->text();
}

// A scenario included in the KPIs with the given values (Revenue, Margin, Total Cost, Demand Fill %).
void AddScenario(const QString& name, double revenue, double margin, double totalCost, double demandFill = 0)
{
    RiskManager* risk = RiskManager::instance();
    risk->createScenario(name, QString());
    scen::ScenarioKpis kpis;
    kpis.demandCost = {-revenue, -revenue};
    kpis.margin = margin;
    kpis.totalCost = {totalCost, totalCost};
    kpis.demandFill = demandFill;
    kpis.valid = true;
    risk->setScenarioKpis(name, kpis);
    risk->setScenarioInKpi(name, true, false);
}

QColor ToQColorForTest(const scen::ChartColor& c) { return QColor(c.red, c.green, c.blue); }

void ClearScenarios()
{
    RiskManager* risk = RiskManager::instance();
    for (const QString& name : risk->scenarioNames())
        risk->deleteScenario(name);
    for (int k = 1; k < 15; ++k)
        risk->setKpiShown(k, true);
}

RiskAnalysisWidget* Charts(QORBQtMainWindow* w) { return qobject_cast<RiskAnalysisWidget*>(w->kpisViewWidget()); }

QStringList Headers(QTableView* table)
{
    QStringList texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts << table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

void AddAlert(const char* category, const QString& node, const QString& period, double quantity)
{
    AlertRecord r;
    r.type = AlertManager::firstTypeOf(AlertManager::categoryIndex(category));
    r.nodeName = node;
    r.nodeType = QStringLiteral("Demand");
    r.commodity = QStringLiteral("Steel");
    r.location = QStringLiteral("here");
    r.periodName = period;
    r.planningUOM = QStringLiteral("Default_UOM");
    r.quantity = quantity;
    r.percentage = 1;
    AlertManager::instance()->addAlert(category, r);
}

QStringList TableRows(QTableView* table)
{
    QStringList rows;
    QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList ScenarioOrder(QTableView* table)
{
    QStringList names;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        names << table->model()->index(r, 0).data().toString();
    return names;
}

} // namespace

class KpiAlertsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        RegisterModelTreePanel();
        RegisterAnalysisUi();
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        SetDialogRunner(KpiAnswer);
    }

    void init()
    {
        g_boxTexts.clear();
        ClearScenarios();
        AlertManager::instance()->clearAlerts();
        AlertManager::instance()->resetConfigurations();
        SetPrecision(2);
        RiskManager::instance()->kpiChartType = 0;
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }

    // The scenario runs of testdata/scenario/run (supply S at 1 a unit, lane S->ST at 1, ST->D at 0, a
    // demand of 80 in each of six periods, no revenue), worked out by hand:
    //   Plain: 480 units, supply 480, transportation 480, total 960, margin -960.
    //   Cheap (Promo: every Steel lane at 0.5): supply 480, transportation 240, the uncategorised lane
    //   ST->D 240 as other costs, total 960.
    //   Base (Promo, and Strike halving the supply in P3 and P4 with P1 and P2 kept): 80 * 4 + 50 * 2 =
    //   420 units, supply 420, transportation 210, other 210, total 840.
    //   Hidden is run but left out of the KPIs; Never is never run and shows zeros.
    // The demand has no "Demand" category, so the fill has no demand to measure and is 100 %.
    void kpiTableAndChartsFollowTheScenarioRuns()
    {
        QFile base(QStringLiteral(TAV_TESTDATA_DIR "/scenario/run/run.sym"));
        QVERIFY(base.open(QIODevice::ReadOnly));
        const QString model = guitest::WriteTestFile(QDir(dir_.path()), QStringLiteral("runs.sym"),
            base.readAll() + "addroot <precision> 2\n"
            "addscenario <scenarioName> \"Cheap\" <showInKpiView> \"true\"\n"
            "addeventtoscenario <eventName> \"Promo\" <scenarioName> \"Cheap\"\n"
            "addscenario <scenarioName> \"Hidden\" <showInKpiView> \"false\"\n"
            "addscenario <scenarioName> \"Never\" <showInKpiView> \"true\"\n");
        QVERIFY(!model.isEmpty());
        const QByteArray path = model.toUtf8();
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", path.constData()}), 1);
        guitest::RunGui([this](QORBQtMainWindow* w) {
            w->kpiViewAction->trigger();
            KpisTable* table = AlertsView::instance()->kpisTable();
            for (const char* scenario : {"Plain", "Cheap", "Base", "Hidden"})
                QCOMPARE(guitest::Run(script::kRunScenario, {"runscenario", scenario}), 1);
            table->sortByColumn(0, Qt::AscendingOrder);
            const QString zeros = QStringLiteral("|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00 %|0.00 %|0.00 %|0.00 %");
            QCOMPARE(TableRows(table),
                     QStringList({"Base|0.00|-840.00|840.00|210.00|0.00|420.00|0.00|210.00|0.00|0.00|0.00 %|100.00 %|0.00 %|0.00 %",
                                  "Cheap|0.00|-960.00|960.00|240.00|0.00|480.00|0.00|240.00|0.00|0.00|0.00 %|100.00 %|0.00 %|0.00 %",
                                  "Never" + zeros,
                                  "Plain|0.00|-960.00|960.00|480.00|0.00|480.00|0.00|0.00|0.00|0.00|0.00 %|100.00 %|0.00 %|0.00 %"}));
            // Amounts sort as numbers (equal ones keep their order), percentages as texts.
            table->sortByColumn(4, Qt::AscendingOrder);
            QCOMPARE(ScenarioOrder(table), QStringList({"Never", "Base", "Cheap", "Plain"}));
            table->sortByColumn(2, Qt::DescendingOrder);
            QCOMPARE(ScenarioOrder(table), QStringList({"Never", "Base", "Cheap", "Plain"}));
            table->sortByColumn(12, Qt::AscendingOrder);
            QCOMPARE(ScenarioOrder(table).first(), QStringLiteral("Never"));
            // The bars in the order of the scenarios (Base, Plain, Cheap, Never), each in its colour.
            KpisBarChartView* bars = Charts(w)->barChartView();
            KDChartVectorTableData* costs = bars->chartData(KpisBarChartView::Costs);
            QCOMPARE(costs->usedRows(), 4);
            const QStringList order = RiskManager::instance()->kpiScenarioNames();
            QCOMPARE(order, QStringList({"Base", "Plain", "Cheap", "Never"}));
            const double transport[] = {210, 480, 240, 0};
            for (int r = 0; r < 4; ++r) {
                double v = -1;
                QVERIFY(costs->cellCoord(r, 1, &v));
                QCOMPARE(v, transport[r]);
                QCOMPARE(bars->chartParams(KpisBarChartView::Costs)->dataColor(r),
                         ToQColorForTest(RiskManager::instance()->scenarioColor(order[r])));
            }
            // The polar chart: Total Cost over 0..960 (the lowest value is Never's 0), so 840 at 8.75.
            Charts(w)->setCurrentIndex(1);
            KpisPolarChartView* polar = Charts(w)->polarChartView();
            QCOMPARE(polar->chartData()->usedRows(), 4);
            QCOMPARE(polar->kpiRanges()[2], std::make_pair(0.0, 960.0));
            double total = 0;
            QVERIFY(polar->chartData()->cellCoord(0, 2, &total));
            QCOMPARE(total, 8.75);
            // The chart tab goes with the model: saved on "Polar", loaded again it opens there.
            const QByteArray saved = (dir_.path() + QStringLiteral("/runs-polar.sym")).toUtf8();
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
            w->flowViewAction->trigger();
            Charts(w)->setCurrentIndex(0);
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.constData()}), 1);
            QCOMPARE(RiskManager::instance()->kpiChartType, 1u);
            w->kpiViewAction->trigger();
            QCOMPARE(Charts(w)->currentIndex(), 1);
            QCOMPARE(TableRows(table).size(), 4);
            w->flowViewAction->trigger();
        });
        // The cases after this one work on the example model.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    void polarRangesAndTabSignal()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            RiskAnalysisWidget* charts = Charts(w);
            QVERIFY(charts);
            AddScenario(QStringLiteral("One"), 100, 0, 100);
            QSignalSpy tabs(charts, &RiskAnalysisWidget::changeKpisChartSignal);
            w->kpiViewAction->trigger();
            QCOMPARE(w->centralStack()->currentWidget(), static_cast<QWidget*>(charts));
            QCOMPARE(tabs.count(), 0);
            // Choosing "Polar" announces tab 1 and the risk manager keeps it.
            QTest::mouseClick(charts->tabBar(), Qt::LeftButton, {}, charts->tabBar()->tabRect(1).center());
            QCOMPARE(tabs.count(), 1);
            QCOMPARE(tabs.first().first().toInt(), 1);
            QCOMPARE(RiskManager::instance()->kpiChartType, 1u);
            KpisPolarChartView* polar = charts->polarChartView();
            QVERIFY(polar->isVisible());
            QVERIFY(!polar->kpiRanges().empty());
            QCOMPARE(polar->kpiRanges()[0].first, 80.0);
            QCOMPARE(polar->kpiRanges()[0].second, 100.0);
            double v = 0;
            QVERIFY(polar->chartData()->cellCoord(0, 0, &v));
            QCOMPARE(v, 10.0);
            QCOMPARE(polar->chartParams()->chartType(), KDChartParams::Polar);
            // Two scenarios' Total Cost 100 and 200: range 80..200, drawn at 1.67 and 10.
            AddScenario(QStringLiteral("Two"), 100, 0, 200);
            emit NotificationManager::instance()->KPIResultChangedSignal(QStringLiteral("Two"));
            QVERIFY(polar->chartData()->cellCoord(0, 2, &v));
            QVERIFY(qAbs(v - 20.0 * 10 / 120) < 1e-9);
            QVERIFY(polar->chartData()->cellCoord(1, 2, &v));
            QCOMPARE(v, 10.0);
            // Back to the flow view and to the KPI view: on "Polar" again, without a tab signal.
            w->flowViewAction->trigger();
            w->kpiViewAction->trigger();
            QCOMPARE(charts->currentIndex(), 1);
            QCOMPARE(tabs.count(), 1);
            w->flowViewAction->trigger();
        });
    }

    void kpiTableColumnsSortAndReload()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            // The model's two decimals (the GUI start reads the root's setting).
            SetPrecision(2);
            AlertsView* panel = AlertsView::instance();
            QVERIFY(panel);
            AddScenario(QStringLiteral("A"), 100, 10, 90, 10);
            AddScenario(QStringLiteral("B"), 100, 10, 90, 9.5);
            w->kpiViewAction->trigger();
            KpisTable* table = panel->kpisTable();
            QVERIFY(table->isVisible());
            QCOMPARE(panel->page(), 1);
            QCOMPARE(Headers(table).size(), 15);
            QCOMPARE(table->model()->rowCount(), 2);
            // Sorting "Demand Fill %" ascending compares the texts: "10.00 %" before "9.50 %".
            table->sortByColumn(12, Qt::AscendingOrder);
            QCOMPARE(table->model()->index(0, 12).data().toString(), QStringLiteral("10.00 %"));
            QCOMPARE(table->model()->index(1, 12).data().toString(), QStringLiteral("9.50 %"));
            // Hiding "Total Cost" leaves 14 headers; "Transportation Cost" takes its place.
            RiskManager::instance()->setKpiShown(3, false);
            emit RiskManager::instance()->updateShownKpisSignal();
            QCOMPARE(Headers(table).size(), 14);
            QCOMPARE(Headers(table).at(3), QStringLiteral("Transportation Cost"));
            // New values stored for a scenario show after the result signal.
            scen::ScenarioKpis kpis = RiskManager::instance()->findScenario(QStringLiteral("A"))->kpis();
            kpis.margin = 42;
            RiskManager::instance()->setScenarioKpis(QStringLiteral("A"), kpis);
            emit NotificationManager::instance()->KPIResultChangedSignal(QStringLiteral("A"));
            table->sortByColumn(0, Qt::AscendingOrder);
            QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("42.00"));
            // A double click on a scenario's name picks its chart colour, which the model saves:
            // the same colour changes nothing, a new one marks the model modified.
            const QModelIndex nameCell = table->model()->index(0, 0);
            const QString scenario = nameCell.data().toString();
            const QColor before(ToQColorForTest(RiskManager::instance()->scenarioColor(scenario)));
            auto pick = [table, nameCell](QColor color) {
                QTimer::singleShot(0, [color] {
                    auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                    QVERIFY(d);
                    d->setCurrentColor(color);
                    d->accept();
                });
                const QPoint at = table->visualRect(nameCell).center();
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            };
            SetModelModified(false);
            pick(before);
            QVERIFY(!IsModelModified());
            pick(QColor(12, 34, 56));
            QVERIFY(IsModelModified());
            QCOMPARE(ToQColorForTest(RiskManager::instance()->scenarioColor(scenario)), QColor(12, 34, 56));
            w->flowViewAction->trigger();
            QCOMPARE(panel->page(), 0);
            QVERIFY(!table->isVisible());
        });
    }

    void revenueMarginBarsAndSelection()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            AddScenario(QStringLiteral("Loss"), 0, -500, 500);
            w->kpiViewAction->trigger();
            KpisBarChartView* bars = Charts(w)->barChartView();
            QVERIFY(bars->isVisible());
            QVERIFY(!bars->reloadPending());
            KDChartVectorTableData* data = bars->chartData(KpisBarChartView::RevenueMargin);
            double revenue = 0, margin = 0;
            QVERIFY(data->cellCoord(0, 0, &revenue));
            QVERIFY(data->cellCoord(0, 1, &margin));
            QCOMPARE(revenue, 1e-7);
            QCOMPARE(margin, -500.0);
            QCOMPARE(bars->chartParams(KpisBarChartView::Costs)->axis(0).labelTexts.first(), QStringLiteral("Total Cost"));

            // The selection dialog: Cancel emits nothing, unchecking "Margin %" and OK emits once.
            // The shown KPIs are saved with the model: OK with a change marks it modified.
            SetModelModified(false);
            QSignalSpy shown(RiskManager::instance(), &RiskManager::updateShownKpisSignal);
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<SelectKPIsDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("KPI Selection Dialog"));
                d->kpiTable()->item(3, 1)->setCheckState(Qt::Unchecked);
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Cancel"))
                        b->click();
            });
            RunSelectKPIsDialog(w);
            QCOMPARE(shown.count(), 0);
            QVERIFY(RiskManager::instance()->isKpiShown(11));
            QVERIFY(!IsModelModified());
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<SelectKPIsDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                QTableWidgetItem* item = d->kpiTable()->item(3, 1);
                QCOMPARE(item->text(), QStringLiteral("Margin %"));
                QCOMPARE(item->checkState(), Qt::Checked);
                item->setCheckState(Qt::Unchecked);
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("OK"))
                        b->click();
            });
            RunSelectKPIsDialog(w);
            QCOMPARE(shown.count(), 1);
            QVERIFY(!RiskManager::instance()->isKpiShown(11));
            QVERIFY(IsModelModified());
            QCOMPARE(bars->chartData(KpisBarChartView::PlanMetrics)->usedCols(), 3);
            w->flowViewAction->trigger();
        });
    }

    void alertTabsNumbersAndSorts()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            AlertsView* panel = AlertsView::instance();
            QVERIFY(panel);
            for (int i = 0; i < 12; ++i)
                AddAlert("Demand", QStringLiteral("D%1").arg(i), i % 2 ? QStringLiteral("Week 3") : QStringLiteral("Week 10"), i);
            AddAlert("Demand", QStringLiteral("Big"), QStringLiteral("Week 2"), 2e20);
            // Twelve plus one: the thirteenth is the one of quantity 2e20.
            emit NotificationManager::instance()->alertsGeneratedSignal();
            QCOMPARE(panel->tabWidget()->tabText(0), QStringLiteral("Demand (13)"));
            QCOMPARE(panel->tabWidget()->tabText(4), QStringLiteral("Supply"));
            AlertsTable* table = panel->table(0);
            QAbstractItemModel* m = table->model();
            int big = -1;
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 1).data().toString() == QStringLiteral("Big"))
                    big = r;
            QVERIFY(big >= 0);
            QCOMPARE(m->index(big, 6).data().toString(), QStringLiteral("*"));
            QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
            // "*" sorts like 0: between D0 (0) and D1 (1) ascending, after them none.
            table->sortByColumn(6, Qt::AscendingOrder);
            QStringList order;
            for (int r = 0; r < 3; ++r)
                order << m->index(r, 1).data().toString();
            QVERIFY2(order.contains(QStringLiteral("Big")) && order.contains(QStringLiteral("D0")), qPrintable(order.join(',')));
            // By period in the model's order: Week 2, Week 3, then the unknown "Week 10".
            table->sortByColumn(5, Qt::AscendingOrder);
            QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("Week 2"));
            QCOMPARE(m->index(1, 5).data().toString(), QStringLiteral("Week 3"));
            QCOMPARE(m->index(m->rowCount() - 1, 5).data().toString(), QStringLiteral("Week 10"));
            // Drill-down on a node the model does not have.
            table->setCurrentIndex(m->index(m->rowCount() - 1, 1));
            const QString name = m->index(m->rowCount() - 1, 1).data().toString();
            table->drilldownAction()->trigger();
            QCOMPARE(g_boxTexts, QStringList({QStringLiteral("Failed to find the node with name %1.").arg(name)}));
            // A reload sorts by "Violation" again; clearing drops the counts.
            panel->clearAllAlerts();
            QCOMPARE(panel->tabWidget()->tabText(0), QStringLiteral("Demand"));
            QCOMPARE(m->rowCount(), 0);
        });
    }

    // The remembered row of a long table comes into view when the alerts are reloaded, from above and
    // from below; and a step of the arrow key past the last row in view moves the rows by less than
    // a page and keeps the new current row in view.
    void reloadAndArrowKeysKeepTheCurrentRowInView()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            AlertsView* panel = AlertsView::instance();
            for (int i = 0; i < 100; ++i)
                AddAlert("Supply", QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Week 1"), i);
            w->setAlertsViewCollapsed(false);
            panel->tabWidget()->setCurrentIndex(4);
            emit NotificationManager::instance()->alertsGeneratedSignal();
            AlertsTable* table = panel->table(4);
            QTRY_VERIFY(table->isVisible());
            // The panel's layout settled first, so the table keeps a size of several rows.
            QCoreApplication::processEvents();
            table->resize(500, 200);
            QScrollBar* bar = table->verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            const auto inView = [table](int row) {
                return table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 1)));
            };
            // A row in the middle, clicked where it is shown; the table scrolled to its start, then to
            // its end.
            bar->setValue(bar->maximum() / 2);
            const QModelIndex middle = table->indexAt(table->viewport()->rect().center());
            QVERIFY(middle.row() > 20 && middle.row() < 80);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(middle).center());
            QCOMPARE(table->selectedRow(), middle.row());
            for (int end : {0, bar->maximum()}) {
                bar->setValue(end);
                QVERIFY(!inView(middle.row()));
                emit NotificationManager::instance()->alertsGeneratedSignal();
                QVERIFY2(inView(middle.row()), qPrintable(QStringLiteral("row %1, scroll bar at %2 of %3 from %4")
                                                              .arg(middle.row()).arg(bar->value()).arg(bar->maximum()).arg(end)));
            }
            // Arrow down from the last row wholly in view.
            bar->setValue(0);
            int last = table->indexAt(QPoint(5, table->viewport()->height() - 1)).row();
            if (!inView(last))
                --last;
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(last, 1)).center());
            const int firstBefore = table->indexAt(QPoint(5, 0)).row();
            QTest::keyClick(table, Qt::Key_Down);
            QCOMPARE(table->currentIndex().row(), last + 1);
            QVERIFY(inView(last + 1));
            const int firstAfter = table->indexAt(QPoint(5, 0)).row();
            QVERIFY2(firstAfter - firstBefore <= 2, qPrintable(QStringLiteral("first row %1 -> %2").arg(firstBefore).arg(firstAfter)));
            panel->clearAllAlerts();
        });
    }

    // Each sort by period takes the periods as they are then: a period renamed between two sorts
    // moves its alerts.
    void periodSortFollowsARenamedPeriod()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            AlertsView* panel = AlertsView::instance();
            for (const char* period : {"Week 3", "Week 10", "Week 2"})
                AddAlert("Demand", QStringLiteral("D"), QString::fromLatin1(period), 1);
            emit NotificationManager::instance()->alertsGeneratedSignal();
            AlertsTable* table = panel->table(0);
            QAbstractItemModel* m = table->model();
            auto periods = [m] {
                QStringList texts;
                for (int r = 0; r < m->rowCount(); ++r)
                    texts << m->index(r, 5).data().toString();
                return texts;
            };
            table->sortByColumn(5, Qt::AscendingOrder);
            QCOMPARE(periods(), (QStringList{"Week 2", "Week 3", "Week 10"}));
            Period* week2 = FindPeriodByName("Week 2");
            QVERIFY(week2);
            char* own = week2->name;
            week2->name = LSCopyString("Week 10");
            // Descending: "Week 2" is unknown now, after the last period; "Week 10" is the second.
            table->sortByColumn(5, Qt::DescendingOrder);
            QCOMPARE(periods(), (QStringList{"Week 2", "Week 3", "Week 10"}));
            LSFreeString(week2->name);
            week2->name = own;
            table->sortByColumn(5, Qt::AscendingOrder);
            QCOMPARE(periods(), (QStringList{"Week 2", "Week 3", "Week 10"}));
            panel->clearAllAlerts();
        });
    }

    // A report opened in Report mode leaves the model's alerts in the panel.
    void aReportLoadKeepsTheAlertsShown()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            AlertsView* panel = AlertsView::instance();
            AddAlert("Demand", QStringLiteral("D1"), QStringLiteral("Week 1"), 5);
            emit NotificationManager::instance()->alertsGeneratedSignal();
            QCOMPARE(panel->tabWidget()->tabText(0), QStringLiteral("Demand (1)"));
            GraphModeManager::instance()->setGraphMode(kGraphModeReport);
            const QString report = QStringLiteral(TAV_TESTDATA_DIR "/reports/sup.smt");
            SetFileKind(kFileKindReport);
            SetModelFileName(report);
            std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(report.toUtf8().constData());
            QVERIFY(manager->isOpen());
            LoadAll(manager.get());
            QCOMPARE(panel->tabWidget()->tabText(0), QStringLiteral("Demand (1)"));
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            panel->clearAllAlerts();
        });
    }

    void treeAlertItemsLoadTheirCategory()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            AlertsView* panel = AlertsView::instance();
            AddAlert("Demand", QStringLiteral("D1"), QStringLiteral("Week 1"), 5);
            AlertRecord other;
            other.type = AlertManager::firstTypeOf(AlertCategorySupply) + 1;
            other.nodeName = QStringLiteral("S2");
            other.periodName = QStringLiteral("Week 1");
            AlertManager::instance()->addAlert("Supply", other);
            AddAlert("Supply", QStringLiteral("S1"), QStringLiteral("Week 1"), 5);
            emit NotificationManager::instance()->alertsGeneratedSignal();
            QCOMPARE(panel->tabWidget()->tabText(4), QStringLiteral("Supply (2)"));
            w->setAlertsViewCollapsed(true);
            // The first alert type under "Supply" in the tree: its tab made current with that type only.
            ModelObjectTree* tree = ModelObjectTree::instance();
            QVERIFY(tree);
            MOTListViewItem* typeItem = nullptr;
            std::function<void(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) {
                auto* mot = static_cast<MOTListViewItem*>(item);
                if (!typeItem && mot->alertKey() && mot->alertKey()->category == AlertCategorySupply
                    && mot->alertKey()->type == static_cast<int>(AlertManager::firstTypeOf(AlertCategorySupply)))
                    typeItem = mot;
                for (int i = 0; i < item->childCount(); ++i)
                    find(item->child(i));
            };
            find(tree->alertsItem());
            QVERIFY(typeItem);
            tree->clearSelection();
            typeItem->setSelected(true);
            QCOMPARE(panel->tabWidget()->currentIndex(), 4);
            QCOMPARE(panel->tabWidget()->tabText(4), QStringLiteral("Supply (1)"));
            QCOMPARE(panel->table(4)->model()->index(0, 1).data().toString(), QStringLiteral("S1"));
            QVERIFY(w->isAlertsViewExpanded());
        });
    }

    void alertPropertiesDialog()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            AlertPropertiesDialogImpl d(1, w, nullptr, true);
            QCOMPARE(d.windowTitle(), QStringLiteral("Alert Properties"));
            QCOMPARE(d.tabAlertCategories->tabText(d.tabAlertCategories->currentIndex()), QStringLiteral("Inventory"));
            QCOMPARE(d.currentCategory(), 1);
            // The buttons' keys: "&OK" answers Alt+P, the others their underlined letters.
            const std::pair<QPushButton*, const char*> keys[] = {
                {d.okPB, "Alt+P"}, {d.cancelPB, "Alt+C"}, {d.applyPB, "Alt+A"}};
            for (const auto& [button, key] : keys)
                QCOMPARE(button->shortcut(), QKeySequence(QString::fromLatin1(key)));
            // A stored count of 0 shows the model's three periods, and "&OK" stores 3.
            QCOMPARE(d.periodsEd[1]->text(), QStringLiteral("3"));
            QVERIFY(d.absRb[1]->isChecked());
            QVERIFY(d.percentEd[1]->isReadOnly());
            int pos = 0;
            QString text = QStringLiteral("1000");
            QCOMPARE(d.periodsEd[1]->validator()->validate(text, pos), QValidator::Invalid);
            text = QStringLiteral("999");
            QCOMPARE(d.periodsEd[1]->validator()->validate(text, pos), QValidator::Acceptable);
            d.percentRb[1]->setChecked(true);
            QVERIFY(d.absEd[1]->isReadOnly());
            QVERIFY(!d.percentEd[1]->isReadOnly());
            d.percentEd[1]->setText(QStringLiteral("12.5"));
            d.periodsEd[2]->clear();
            d.show();
            QTest::mouseClick(d.okPB, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            AlertManager* alerts = AlertManager::instance();
            QCOMPARE(alerts->configuration(0).numberOfPeriods, 3u);
            QCOMPARE(alerts->configuration(1).useAbsolute, false);
            QCOMPARE(alerts->configuration(1).tolerancePercent, 12.5);
            QCOMPARE(alerts->configuration(2).numberOfPeriods, 0u);
            // Category 6 and others open on "Demand".
            AlertPropertiesDialogImpl other(6, w, nullptr, true);
            QCOMPARE(other.tabAlertCategories->currentIndex(), 0);
        });
    }

    // A tolerance shown in fewer decimals than it has keeps its value through "&Apply" unless it is
    // edited; an edited one is stored as typed.
    void untouchedTolerancesKeepTheirValues()
    {
        const uint32_t precision = GetPrecision();
        const auto restore = qScopeGuard([precision] { SetPrecision(precision); });
        AlertManager* alerts = AlertManager::instance();
        guitest::RunGui([alerts](QORBQtMainWindow* w) {
            SetPrecision(0);
            alerts->setConfiguration(3, AlertConfiguration(0, true, 0.4, 2.75));
            alerts->setConfiguration(4, AlertConfiguration(0, false, 7.5, 0.25));
            AlertPropertiesDialogImpl d(0, w, nullptr, true);
            QCOMPARE(d.absEd[3]->text(), QStringLiteral("0"));
            QCOMPARE(d.percentEd[4]->text(), QStringLiteral("0"));
            d.show();
            d.absEd[0]->setFocus();
            d.absEd[0]->selectAll();
            QTest::keyClicks(d.absEd[0], QStringLiteral("1.5"));
            QTest::mouseClick(d.applyPB, Qt::LeftButton);
            QCOMPARE(alerts->configuration(0).toleranceAbsolute, 1.5);
            QCOMPARE(alerts->configuration(3).toleranceAbsolute, 0.4);
            QCOMPARE(alerts->configuration(3).tolerancePercent, 2.75);
            QCOMPARE(alerts->configuration(4).toleranceAbsolute, 7.5);
            QCOMPARE(alerts->configuration(4).tolerancePercent, 0.25);
            // Typed over with the text it showed, the typed value counts.
            d.tabAlertCategories->setCurrentIndex(4);
            d.percentEd[4]->setFocus();
            d.percentEd[4]->selectAll();
            QTest::keyClicks(d.percentEd[4], QStringLiteral("0"));
            QTest::mouseClick(d.okPB, Qt::LeftButton);
            QCOMPARE(alerts->configuration(4).tolerancePercent, 0.0);
            QCOMPARE(alerts->configuration(3).toleranceAbsolute, 0.4);
        });
        for (int c : {0, 3, 4})
            alerts->setConfiguration(c, AlertConfiguration(0, true, 0, 0));
    }

    // The counts and tolerances are C-locale numbers whatever the user's locale.
    void alertPropertiesTakeCNumbersInAnyLocale()
    {
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::German));
        guitest::RunGui([](QORBQtMainWindow* w) {
            AlertPropertiesDialogImpl d(1, w, nullptr, true);
            const std::pair<QLineEdit*, const char*> cases[] = {
                {d.periodsEd[1], "12"}, {d.absEd[1], "1.5"}, {d.percentEd[1], "12.5"}};
            for (const auto& [edit, number] : cases) {
                QString text = QString::fromLatin1(number);
                int pos = 0;
                QCOMPARE(edit->validator()->validate(text, pos), QValidator::Acceptable);
                QCOMPARE(edit->validator()->locale(), QLocale::c());
            }
        });
    }

    void solveRefillsThePanel()
    {
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/solve.sym"}), 1);
        guitest::RunGui([](QORBQtMainWindow* w) {
            AlertsView* panel = AlertsView::instance();
            QCOMPARE(panel->tabWidget()->tabText(4), QStringLiteral("Supply"));
            w->solveNowAction->trigger();
            QTRY_COMPARE(panel->tabWidget()->tabText(4), QStringLiteral("Supply (1)"));
            QCOMPARE(panel->table(4)->model()->index(0, 1).data().toString(), QStringLiteral("S1"));
        });
    }
};

TAV_QTEST_GROUP_MAIN(KpiAlertsTest)
#include "kpialerts_test.moc"
