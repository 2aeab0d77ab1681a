// The bar-chart window opened through the main window's bar-chart entry on a selected arc: its field list,
// zoom, chart values from the query's rows and their bounds, the list opener's order and its one note on
// Process nodes, and the chart following a solve. The multi-period rows are built here as the query
// windows build them.
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include <cfloat>

#include "analysisui/analysisui.h"
#include "analysisui/barchart.h"
#include "dataeditor/dataeditor.h"
#include "console/hooks.h"
#include "kernel/notify.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"

namespace {

QStringList g_barBoxTexts;
QStringList g_barBoxTitles;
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
    for (Arc* arc = root->topGraph->firstArc; arc; arc = reinterpret_cast<Arc*>(arc->base.base.next))
        if (arc->fromLink && arc->fromLink->node && std::strcmp(arc->fromLink->node->name, from) == 0)
            return arc;
    return nullptr;
}

void SelectOnly(Arc* arc)
{
    for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        b->base.flags |= ObjFlagSelected;
}

QueryMultiBarchartDialog* OpenWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QueryMultiBarchartDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class BarChartTest : public QObject {
    Q_OBJECT

private:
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
            const KDChartVectorTableData& data = chart->chartData();
            QCOMPARE(data.usedCols(), 3);
            double v = 0;
            QVERIFY(data.cellCoord(0, 0, &v));
            QCOMPARE(v, 120.0);
            QCOMPARE(data.cellPropertySet(0, 0), chart->aboveMaxBar());
            QCOMPARE(data.cellPropertySet(0, 1), chart->belowMinBar());
            for (int c = 0; c < 2; ++c) {
                QVERIFY(data.cellCoord(1, c, &v));
                QCOMPARE(v, 50.0);
                QVERIFY(data.cellCoord(2, c, &v));
                QCOMPARE(v, 100.0);
            }
            QCOMPARE(chart->labels().first(), QStringLiteral("Week 1  "));
            // 250 % stretches the chart to two and a half times the view's width.
            d->chartView()->resize(400, d->chartView()->height());
            d->zoomSpin()->setValue(250);
            QCOMPARE(chart->width(), 1000);
            QCOMPARE(chart->height(), d->chartView()->height());
            // A change announced for a charted record redraws the chart.
            b0->flow = 77;
            NotifyObjChanged(b0, ChangeFieldChanged, &b0->flow);
            QVERIFY(data.cellCoord(0, 0, &v));
            QCOMPARE(v, 77.0);
            // A solve writes new flows: the open chart shows them.
            for (ArcBkt* b : {b0, b1}) {
                b->min = 0;
                b->max = 1e20;
            }
            w->solveNowAction->trigger();
            QTRY_VERIFY2(b0->flow != 77, qPrintable(g_barBoxTexts.join('|')));
            QVERIFY(data.cellCoord(0, 0, &v));
            QCOMPARE(v, b0->flow);
            QVERIFY(data.cellCoord(0, 1, &v));
            QCOMPARE(v, b1->flow);
            d->close();
            QVERIFY(QueryBarChart(chart->query()) == nullptr);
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
        g_barBoxTexts.clear();
        g_barBoxTitles.clear();
        guitest::RunGui([&](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            QVERIFY(root->queryFirst == nullptr);
            QueryObjectList list;
            for (const QString& name : given) {
                Node* node = FindNodeByName(root->topGraph, name.toUtf8().constData(), nullptr);
                QVERIFY2(node, qPrintable(name));
                list.nodes.push_back(&node->base.base.base);
            }
            OpenBarChartQueries(list);
            QStringList opened;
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

    // The one-object opener serves no Process node and says nothing about it.
    void singleOpenerRefusesProcessSilently()
    {
        SetBarChartQueryBuilder(CreateQueryMulti);
        g_barBoxTexts.clear();
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            Node* furnace = FindNodeByName(root->topGraph, "Blast Furnace", nullptr);
            QVERIFY(furnace);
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
