// The bar-chart window opened through the main window's bar-chart entry on a selected arc: its field list,
// zoom, chart values from the query's rows and their bounds, the list opener's order and its one note on
// Process nodes, the chart following a solve, and the window rebuilt after the shown fields change. The
// multi-period rows are built here as the query windows build them.
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include <cfloat>

#include "analysisui/analysisui.h"
#include "analysisui/barchart.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/queryperiods.h"
#include "console/hooks.h"
#include "groups/periodgroups.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/transform.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"

namespace {

// Opens real bar-chart windows in the GUI harness and compares the chart's cells, labels and bar
// colours with the bucket records they come from. The tests that chart something first install
// CreateQueryMulti as the row builder, work inside RunGui, and take the builder out at the end.
// Answer, installed as dialog runner for the whole class, writes message boxes into the two lists
// here, which later tests clear before counting. Guards put back changed periods, groups and field
// flags, so that the next test finds them as before.
QStringList g_barBoxTexts;
QStringList g_barBoxTitles;
// Stands in for running a dialog: a message box is recorded and not shown, and a dialog of another
// kind returns at once, unrecorded.
void Answer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_barBoxTexts << box->textLabel()->text();
        g_barBoxTitles << box->windowTitle();
    }
}

// A multi-period query of the object: the object's own fields, then one row per bucket.
Arc* ArcFrom(const char* from)
{
    Root* root = CurrentModelRoot();
    // Records are chained through the next pointer in their common base, hence the cast. An arc
    // without a from node is passed over before its name is read; null means that no arc starts at
    // such a node.
    for (Arc* arc = root->topGraph->firstArc; arc; arc = reinterpret_cast<Arc*>(arc->base.base.next))
        if (arc->fromLink && arc->fromLink->node && std::strcmp(arc->fromLink->node->name, from) == 0)
            return arc;
    return nullptr;
}

void SelectOnly(Arc* arc)
{
    // The arc is marked through its buckets: the flag is added to each of them, and other flags
    // stay as they are.
    for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        b->base.flags |= ObjFlagSelected;
}

QueryMultiBarchartDialog* OpenWindow()
{
    // Closed windows may still be among the top-level widgets, so only a visible one counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QueryMultiBarchartDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QStringList Entries(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The class's field with the label, as the show/hide fields dialog marks it.
FieldDesc* Field(int32_t classId, const char* label)
{
    // A negative row means that the class has no such label. Otherwise the pointer leads into the
    // class's own field table, so setting hidden through it changes the field for the whole
    // program until it is set back.
    const int32_t row = FindFieldByLabel(classId, label);
    return row < 0 ? nullptr : &ClassFieldTable(classId).rows[row];
}

// What the show/hide fields dialog does once the user's choice is marked.
void ApplyShownFields()
{
    // The rows are built before the windows that show them; the posted events then run, so that
    // the caller sees the finished widgets.
    RebuildMultiQueries();
    RebuildAllQueryWindows();
    QCoreApplication::processEvents();
}

} // namespace

// QtTest calls the private slots in the order declared, runs init before each test, and feeds a
// test from the slot of the same name ending in _data.
class BarChartTest : public QObject {
    Q_OBJECT

private:
    // The engine works in this directory, which goes away with the test object.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        RegisterDataEditor();  // the query windows, as the program registers them
        RegisterAnalysisUi();
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        SetDialogRunner(Answer);
    }

    // Put back before each test, since the graph mode is shared through the manager's one
    // instance.
    void init() { GraphModeManager::instance()->setGraphMode(kGraphModeFlow); }

    void entryFollowsTheRowBuilder()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            // Registered with the query windows' multi-period rows; without a builder the entries wait.
            QVERIFY(HasWindowSlotBody(&QORBQtMainWindow::slotQueryMultiBarchartSelectedArcs));
            SetBarChartQueryBuilder(nullptr);
            QVERIFY(!HasWindowSlotBody(&QORBQtMainWindow::slotQueryMultiBarchartSelectedArcs));
            SetBarChartQueryBuilder(CreateQueryMulti);
            QVERIFY(HasWindowSlotBody(&QORBQtMainWindow::slotQueryMultiBarchartSelectedArcs));
        });
    }

    void arcChartFollowsBoundsZoomAndSolve()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow* w) {
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            // Flows 120 and 20 against min 50 and max 100 in the first two weeks.
            auto* b0 = reinterpret_cast<ArcBkt*>(arc->firstBucket);
            auto* b1 = reinterpret_cast<ArcBkt*>(b0->base.base.base.next);
            b0->flow = 120;
            b1->flow = 20;
            for (ArcBkt* b : {b0, b1}) {
                b->min = 50;
                b->max = 100;
            }
            // The slot takes no object and works on what is selected, so the arc is marked first.
            SelectOnly(arc);
            w->slotQueryMultiBarchartSelectedArcs();
            QueryMultiBarchartDialog* d = OpenWindow();
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Arc Multi - Period Bar Chart"));
            QVERIFY(d->fieldCombo()->count() > 0);
            QCOMPARE(d->fieldCombo()->itemText(0), QStringLiteral("Flow"));
            QCOMPARE(d->zoomSpin()->minimum(), 10);
            QCOMPARE(d->zoomSpin()->maximum(), 1000);
            QCOMPARE(d->zoomSpin()->suffix(), QStringLiteral("%"));
            KDChartBridge* chart = d->chart();
            // Held by reference, so the checks after each redraw read the chart's current cells
            // rather than a copy.
            const KDChartVectorTableData& data = chart->chartData();
            QCOMPARE(data.usedCols(), 3);
            double v = 0;
            // Row 0 holds the values, with one column per bucket.
            QVERIFY(data.cellCoord(0, 0, &v));
            QCOMPARE(v, 120.0);
            // 120 is above the max of 100 and 20 below the min of 50, so each bar gets the colour
            // of the bound it breaks.
            QCOMPARE(data.cellPropertySet(0, 0), chart->aboveMaxBar());
            QCOMPARE(data.cellPropertySet(0, 1), chart->belowMinBar());
            // Rows 1 and 2 hold the lower and upper bound marks for the same columns.
            for (int c = 0; c < 2; ++c) {
                QVERIFY(data.cellCoord(1, c, &v));
                QCOMPARE(v, 50.0);
                QVERIFY(data.cellCoord(2, c, &v));
                QCOMPARE(v, 100.0);
            }
            // The chart adds two spaces after the period name, here and in the other label checks.
            QCOMPARE(chart->labels().first(), QStringLiteral("Week 1  "));
            // 250 % stretches the chart to two and a half times the view's width.
            d->chartView()->resize(400, d->chartView()->height());
            d->zoomSpin()->setValue(250);
            // With the view set to 400 wide, 400 * 250 / 100 gives 1000; the height isn't
            // stretched.
            QCOMPARE(chart->width(), 1000);
            QCOMPARE(chart->height(), d->chartView()->height());
            // A change announced for a charted record redraws the chart.
            b0->flow = 77;
            // The plain assignment tells nobody; the chart reads the 77 because of this
            // announcement.
            NotifyObjChanged(b0, ChangeFieldChanged, &b0->flow);
            QVERIFY(data.cellCoord(0, 0, &v));
            QCOMPARE(v, 77.0);
            // A solve writes new flows: the open chart shows them.
            for (ArcBkt* b : {b0, b1}) {
                // Wide bounds leave the solver free to pick another flow, and the 77 still in
                // place shows when it has.
                b->min = 0;
                b->max = 1e20;
            }
            w->solveNowAction->trigger();
            // Polls until the solve has overwritten the 77; if that never comes, the failure shows
            // the recorded box texts.
            QTRY_VERIFY2(b0->flow != 77, qPrintable(g_barBoxTexts.join('|')));
            QVERIFY(data.cellCoord(0, 0, &v));
            // Compared with the record and not with a fixed number, so the check doesn't depend on
            // which optimum the solver finds.
            QCOMPARE(v, b0->flow);
            QVERIFY(data.cellCoord(0, 1, &v));
            QCOMPARE(v, b1->flow);
            d->close();
            // A closed window is no longer found by its query.
            QVERIFY(QueryBarChart(chart->query()) == nullptr);
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // At a period group level the chart has one bar per group of the level, each the group's value.
    void barsPerPeriodGroupAtAGroupLevel()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow* w) {
            // A failing QVERIFY returns from this lambda only: the guard closes the queries, and
            // the builder is still reset after RunGui.
            auto closeAll = qScopeGuard([] { CloseAllQueries(); });
            Root* root = CurrentModelRoot();
            QVERIFY(root->periodCount >= 3);
            PeriodGroupManager* groups = PeriodGroupManager::instance();
            groups->addGroup("Quarterly", "G1");
            groups->addGroup("Quarterly", "G2");
            // First two periods to G1, third to G2: the split the sums below rest on.
            groups->addPeriodToGroup("G1", GetPeriodAt(0));
            groups->addPeriodToGroup("G1", GetPeriodAt(1));
            groups->addPeriodToGroup("G2", GetPeriodAt(2));
            // Guards run in reverse order, so the groups go while the chart is still open, and the
            // queries close last.
            auto ungroup = qScopeGuard([w, groups] {
                w->resetPeriodGroupLevel();
                groups->removeGroup("G1");
                groups->removeGroup("G2");
                w->fillPeriodGroupLevelCombo();
            });
            // Filled after the groups exist and before the level is chosen by name.
            w->fillPeriodGroupLevelCombo();
            w->setPeriodGroupLevel(QStringLiteral("Quarterly"));
            QVERIFY(!w->isAllPeriodsLevel());
            QCOMPARE(w->periodTabNames(), (QStringList{"G1", "G2"}));
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            // 10 + 20 falls in G1 and 5 in G2, so two bars of 30 and 5 are expected.
            const double flows[] = {10, 20, 5};
            for (int p = 0; p < 3; ++p)
                reinterpret_cast<ArcBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), GetPeriodAt(p)))->flow = flows[p];
            QueryMulti* query = OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), 0, 0);
            QVERIFY(query);
            // The window is found through the query it shows, not among the top-level widgets.
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            QCOMPARE(d->fieldCombo()->currentText(), QStringLiteral("Flow"));
            QCOMPARE(d->chart()->labels(), (QStringList{"G1  ", "G2  "}));
            // The flows summed over each group.
            double v = 0;
            QVERIFY(d->chart()->chartData().cellCoord(0, 0, &v));
            QCOMPARE(v, 30.0);
            QVERIFY(d->chart()->chartData().cellCoord(0, 1, &v));
            QCOMPARE(v, 5.0);
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // A period hidden from the windows leaves its bucket out of the rows: the bars step over it, each
    // labelled with its own period.
    void barsOverAHiddenPeriodKeepTheirPeriodNames()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow* w) {
            auto closeAll = qScopeGuard([] { CloseAllQueries(); });
            Root* root = CurrentModelRoot();
            auto* week2 = reinterpret_cast<Period*>(root->firstPeriod->base.base.base.next);
            // The guard below sets the flag again, so the test starts only if it was set.
            QVERIFY(week2 && (week2->base.base.flags & ObjFlagSelected));
            // Hiding takes both marks, ignore and the cleared selected flag; fillPeriodTabBar then
            // brings the tabs in line.
            week2->ignore = 1;
            week2->base.base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
            auto shownAgain = qScopeGuard([w, week2] {
                week2->ignore = 0;
                week2->base.base.flags |= ObjFlagSelected;
                w->fillPeriodTabBar();
            });
            w->fillPeriodTabBar();
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            QueryMulti* query = OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), 0, 0);
            QVERIFY(query);
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            // The second bar is named after the third period: the label comes from the bucket's
            // period, not from its place in the chart.
            QCOMPARE(d->chart()->labels(), (QStringList{"Week 1  ", "Week 3  "}));
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // After the shown periods change, the rows built again still redraw the chart when one of their
    // records announces a change, as the rows the window opened with did.
    void chartFollowsItsRecordsAfterTheShownPeriodsChange()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow*) {
            auto closeAll = qScopeGuard([] { CloseAllQueries(); });
            Root* root = CurrentModelRoot();
            auto* week2 = reinterpret_cast<Period*>(root->firstPeriod->base.base.base.next);
            QVERIFY(week2 && (week2->base.base.flags & ObjFlagSelected));
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            QueryMulti* query = OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), 0, 0);
            QVERIFY(query);
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            // Only the selected flag goes here; ignore stays as it was, and the rebuild below is
            // what takes the week out of the rows.
            week2->base.base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
            auto shownAgain = qScopeGuard([week2] { week2->base.base.flags |= ObjFlagSelected; });
            RebuildMultiQueries();
            QCOMPARE(d->chart()->labels().size(), root->periodCount - 1);
            QCOMPARE(d->chart()->labels().value(1), QStringLiteral("Week 3  "));
            // Week 2 is hidden, not deleted, so week 3 is still the arc's third bucket, while in
            // the chart it has moved from column 2 to column 1.
            auto* second = reinterpret_cast<Bucket*>(arc->firstBucket->base.base.next);
            auto* week3 = reinterpret_cast<ArcBkt*>(second->base.base.next);
            week3->flow = 321;
            NotifyObjChanged(week3, ChangeFieldChanged, &week3->flow);
            double v = 0;
            QVERIFY(d->chart()->chartData().cellCoord(0, 1, &v));
            QCOMPARE(v, 321.0);
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // The user charts "Min" at 200 %, then hides "Fix", listed before it: the window lists the fields
    // left, charts the first of them in a new view at zoom 1, and the spin box keeps showing 200 %.
    void shownFieldsRebuildFieldListAndChart()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow*) {
            auto closeAll = qScopeGuard([] { CloseAllQueries(); });
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            auto* b0 = reinterpret_cast<ArcBkt*>(arc->firstBucket);
            b0->flow = 120;
            b0->min = 50;
            b0->max = 100;
            QueryMulti* query = OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), 0, 0);
            QVERIFY(query);
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            QComboBox* oldCombo = d->fieldCombo();
            const QStringList before = Entries(oldCombo);
            const int minEntry = before.indexOf(QStringLiteral("Min"));
            // With Fix before Min, hiding Fix moves Min up by one, so an index kept over the
            // rebuild would point at another field.
            QVERIFY(before.indexOf(QStringLiteral("Fix")) >= 0 && before.indexOf(QStringLiteral("Fix")) < minEntry);
            QCOMPARE(before.first(), QStringLiteral("Flow"));
            d->zoomSpin()->setValue(200);
            oldCombo->setCurrentIndex(minEntry);
            // Setting the index from code doesn't emit activated, which a user's choice does, so
            // the signal is sent by hand.
            emit oldCombo->activated(minEntry);
            double v = 0;
            QVERIFY(d->chart()->chartData().cellCoord(0, 0, &v));
            QCOMPARE(v, 50.0);
            KDChartScrollView* oldView = d->chartView();
            // 200 % in the spin box is a factor of 2.0 in the view.
            QCOMPARE(oldView->zoom, 2.0);

            FieldDesc* fix = Field(ClassArcBkt, "Fix");
            QVERIFY(fix);
            fix->hidden = 1;
            // The field table is shared, so the flag has to be cleared even when a check below
            // fails.
            auto shownAgain = qScopeGuard([fix] { fix->hidden = 0; });
            ApplyShownFields();

            // The window itself survives; its combo box and chart view are replaced.
            QCOMPARE(QueryDialog::ofQuery(&query->base.base), d);
            QStringList expected = before;
            expected.removeAll(QStringLiteral("Fix"));
            QCOMPARE(Entries(d->fieldCombo()), expected);
            QVERIFY(d->fieldCombo()->isVisible());
            QVERIFY(!oldCombo->isVisible());
            QCOMPARE(d->fieldCombo()->currentIndex(), 0);
            // Back from Min to entry 0, Flow, so the first bar shows 120 and not 50.
            QCOMPARE(d->chart()->chartFieldIndex(), 0);
            QVERIFY(d->chart()->chartData().cellCoord(0, 0, &v));
            QCOMPARE(v, b0->flow);
            QVERIFY(d->chartView() != oldView);
            QVERIFY(d->chartView()->isVisible());
            QCOMPARE(d->chartView()->zoom, 1.0);
            QCOMPARE(d->zoomSpin()->value(), 200);
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // The show/hide choice shows every field it lists again; a Stock node has no risk strategy, so the
    // rebuilt grid of its own fields still leaves that column out.
    void shownFieldsKeepMissingRiskStrategyHidden()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            Node* depot = FindNodeByName(root->topGraph, "Depot", nullptr);
            QVERIFY(depot);
            const int32_t wasClass = depot->base.base.base.classId;
            // The change hands back the node to go on with; depot isn't used after this.
            Node* stock = ChangeNodeType(depot, ClassStock);
            QVERIFY(stock);
            // Declared before closeAll, so it runs after it: the queries on the stock node are
            // closed before the node is changed back.
            auto changeBack = qScopeGuard([&stock, wasClass] { QVERIFY(ChangeNodeType(stock, wasClass)); });
            FieldDesc* risk = Field(ClassStock, "Risk Strategy");
            QVERIFY(risk);
            QueryMulti* query = OpenBarChartQuery(&stock->base.base.base, 0, 0);
            QVERIFY(query);
            auto closeAll = qScopeGuard([risk, was = risk->hidden] {
                CloseAllQueries();
                risk->hidden = was;
            });
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            // Shows the field as the choice would; the rebuild is expected to set hidden again,
            // which the next checks read.
            risk->hidden = 0;
            ApplyShownFields();

            QCOMPARE(int(risk->hidden), 1);
            MatrixTableWidget* grid = d->baseGrid();
            QVERIFY(grid && grid->columnCount() > 0);
            // A header may carry more than the label, so the start of the text is compared.
            for (int c = 0; c < grid->columnCount(); ++c)
                QVERIFY(!grid->horizontalHeaderItem(c)->text().startsWith(QStringLiteral("Risk Strategy")));
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // The list opener over the given nodes: which bar charts open (head of the open-query list first,
    // that is the first given node last opened) and which boxes tell about Process nodes.
    void listOpenerKeepsOrderAndTellsProcessOnce_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("openHeadFirst");
        QTest::addColumn<int>("processBoxes");
        QTest::newRow("names out of order stay in the given order")
            << QStringList{"Ore Mine", "Coke Plant", "Depot"} << QStringList{"Ore Mine", "Coke Plant", "Depot"} << 0;
        // The same Process node is given twice to check that the box comes once per call, not once
        // per node.
        QTest::newRow("two Process nodes and a Supply node: one box, one chart")
            << QStringList{"Blast Furnace", "Ore Mine", "Blast Furnace"} << QStringList{"Ore Mine"} << 1;
        QTest::newRow("only a Process node: the box, no chart")
            << QStringList{"Blast Furnace"} << QStringList{} << 1;
    }

    void listOpenerKeepsOrderAndTellsProcessOnce()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, openHeadFirst);
        QFETCH(int, processBoxes);
        SetBarChartQueryBuilder(CreateQueryMulti);
        // The lists are shared by the whole class, so boxes of an earlier test or row would be
        // counted.
        g_barBoxTexts.clear();
        g_barBoxTitles.clear();
        guitest::RunGui([&](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            // The list of open charts has to start empty; a query left open elsewhere would stand
            // in it.
            QVERIFY(root->queryFirst == nullptr);
            QueryObjectList list;
            for (const QString& name : given) {
                Node* node = FindNodeByName(root->topGraph, name.toUtf8().constData(), nullptr);
                QVERIFY2(node, qPrintable(name));
                list.nodes.push_back(&node->base.base.base);
            }
            OpenBarChartQueries(list);
            QStringList opened;
            // Walks the open queries from the head through their link records; the charted node is
            // reached through the base query.
            for (auto* q = reinterpret_cast<LoadSave*>(root->queryFirst); q;
                 q = reinterpret_cast<Link*>(q)->next) {
                auto* multi = reinterpret_cast<QueryMulti*>(q);
                QVERIFY(multi->barChart);
                auto* node = reinterpret_cast<Node*>(reinterpret_cast<QueryNatural*>(multi->baseQuery)->queryObject);
                opened << QString::fromUtf8(node->name);
            }
            QCOMPARE(opened, openHeadFirst);
            QCOMPARE(g_barBoxTexts.size(), processBoxes);
            for (int i = 0; i < processBoxes; ++i) {
                QCOMPARE(g_barBoxTexts[i],
                         QStringLiteral("Bar chart is not applicable for process nodes because there is no data."));
                QCOMPARE(g_barBoxTitles[i], QStringLiteral("Display Bar Chart"));
            }
            CloseAllQueries();
            QVERIFY(root->queryFirst == nullptr);
        });
        SetBarChartQueryBuilder(nullptr);
    }


    // A bound edited on its own, as a grid or the console does, repaints the bar's colour and its marks:
    // a flow of 120 drawn red against min 50 and max 100 first.
    void boundEditedAloneRedrawsTheBar_data()
    {
        QTest::addColumn<bool>("editMax");
        QTest::addColumn<double>("bound");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("upperMark");
        QTest::newRow("max raised over the flow: green, mark moved") << true << 200.0 << "normal" << true;
        QTest::newRow("max to infinity: green, no upper mark") << true << 1e20 << "normal" << false;
        // With min 130 over max 100, a flow of 120 breaks both bounds at once: over 100 and under
        // 130.
        QTest::newRow("min raised over the flow: mark moved, red still wins over yellow") << false << 130.0 << "above" << true;
    }

    void boundEditedAloneRedrawsTheBar()
    {
        QFETCH(bool, editMax);
        QFETCH(double, bound);
        QFETCH(QString, colour);
        QFETCH(bool, upperMark);
        SetBarChartQueryBuilder(CreateQueryMulti);
        guitest::RunGui([&](QORBQtMainWindow*) {
            auto closeAll = qScopeGuard([] { CloseAllQueries(); });
            Arc* arc = ArcFrom("Ore Mine");
            QVERIFY(arc);
            auto* b0 = reinterpret_cast<ArcBkt*>(arc->firstBucket);
            b0->flow = 120;
            b0->min = 50;
            b0->max = 100;
            auto restore = qScopeGuard([b0] {
                b0->min = 0;
                b0->max = 1e20;
            });
            QueryMulti* query = OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), 0, 0);
            QVERIFY(query);
            auto* d = qobject_cast<QueryMultiBarchartDialog*>(QueryDialog::ofQuery(&query->base.base));
            QVERIFY(d);
            KDChartBridge* chart = d->chart();
            const KDChartVectorTableData& data = chart->chartData();
            QCOMPARE(data.cellPropertySet(0, 0), chart->aboveMaxBar());
            double* field = editMax ? &b0->max : &b0->min;
            *field = bound;
            // The notification names the bound alone; the flow has neither changed nor been
            // announced.
            NotifyObjChanged(b0, ChangeFieldChanged, field);
            // The data rows name colours in words, because the property set numbers come from the
            // chart object, which exists only here.
            const int expected = colour == QLatin1String("normal") ? chart->normalBar()
                                 : colour == QLatin1String("above") ? chart->aboveMaxBar()
                                                                    : chart->belowMinBar();
            QCOMPARE(data.cellPropertySet(0, 0), expected);
            double v = 0;
            QVERIFY(data.cellCoord(1, 0, &v));
            QCOMPARE(v, b0->min);
            // cellCoord returns false for a cell without a value, so with max at 1e20 the upper
            // mark has to be missing and v isn't compared.
            QCOMPARE(data.cellCoord(2, 0, &v), upperMark);
            if (upperMark)
                QCOMPARE(v, b0->max);
            // The bar itself must still stand at 120.
            QCOMPARE(data.cellCoord(0, 0, &v), true);
            QCOMPARE(v, 120.0);
        });
        SetBarChartQueryBuilder(nullptr);
    }

    // The one-object opener serves no Process node and says nothing about it.
    void singleOpenerRefusesProcessSilently()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        g_barBoxTexts.clear();
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            Node* furnace = FindNodeByName(root->topGraph, "Blast Furnace", nullptr);
            QVERIFY(furnace);
            // A null result, no query in the list and no box are expected, whereas
            // OpenBarChartQueries shows a box for the same node.
            QVERIFY(OpenBarChartQuery(&furnace->base.base.base, 0, 0) == nullptr);
            QVERIFY(root->queryFirst == nullptr);
            QVERIFY(g_barBoxTexts.isEmpty());
        });
        SetBarChartQueryBuilder(nullptr);
    }
};

TAV_QTEST_GROUP_MAIN(BarChartTest)
#include "barchart_test.moc"
#include "shell/gui/tests/qtest_group.h"
