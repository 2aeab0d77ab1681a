// The grids and period-group values inside the main window: the level selector decides whether
// multi-record grids edit, the period tabs name the groups, and the display's arc flow follows the
// current group.
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include <cstdlib>
#include <fstream>

#include "console/hooks.h"
#include "console/scriptids.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/querytabs.h"
#include "dataeditor/querywindows.h"
#include "display/gdcore.h"
#include "engine/startup.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/options.h"
#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/tests/gui_test_support.h"

class GridWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
        qputenv("TAV_NO_PANIC_SAVE", "1");
        QDir::setCurrent(dir_.path());
        const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
        char a0[] = "tav_ui", a1[] = "-log";
        char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
        int argc = 3;
        ParseCommandLineOptions(&argc, argv);
        RegisterGuiShell();
        RegisterDataEditor();
        guitest::Run(script::kCopyright, {"copyright", "n"});
    }

    // Loads a model of three periods, P1 to P3, and one arc A1 from S to D, with the period group
    // lines given, and leaves the console for the window.
    static void LoadArcModel(const char* fileName, const char* groupLines)
    {
        const QString file =
            QDir::tempPath() + QStringLiteral("/%1_%2.sym").arg(QLatin1String(fileName)).arg(QCoreApplication::applicationPid());
        std::ofstream(file.toStdString()) << "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                                             "addcommodity <name> Steel\n"
                                             "addnode <type> \"Supply\" <name> S <x> 50 <y> 50\n"
                                             "addnode <type> \"Demand\" <name> D <x> 250 <y> 50\n"
                                             "addattach <node> S <commodity> Steel <in> False\n"
                                             "addattach <node> D <commodity> Steel <in> True\n"
                                             "addarc <commodity> Steel <from> S <to> D <name> A1\n"
                                          << groupLines;
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", file.toUtf8().constData()}), 1);
        QFile::remove(file);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
    }

    void groupLevelsDecideFlowsAndEditing()
    {
        LoadArcModel("tav_gridwin", "addperiodgroup Q1 Quarterly\n"
                                    "addperiodtogroup P1 Q1\naddperiodtogroup P2 Q1\naddperiodtogroup P3 Q1\n");
        bool ran = false;
        guitest::RunGui([&ran](QORBQtMainWindow* window) {
            Root* root = CurrentModelRoot();
            Arc* arc = FindArcByName(root->topGraph, "A1");
            QVERIFY(arc);
            const double flows[] = {10, 20, 30};
            for (int p = 0; p < 3; ++p)
                reinterpret_cast<ArcBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), GetPeriodAt(p)))->flow =
                    flows[p];
            QuerySingle* q = CreateQuerySingle(arc->currentBucket ? reinterpret_cast<LoadSave*>(arc->currentBucket)
                                                                  : reinterpret_cast<LoadSave*>(arc),
                                               false, false, false);
            QueryCell* records[] = {q->base.cells};
            QWidget parent;
            // Level "All": the period's own flow, grids of several records edit.
            window->fillPeriodGroupLevelCombo();
            QVERIFY(window->isAllPeriodsLevel());
            QCOMPARE(GdArcFlowValue(arc), reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow);
            MatrixTableWidget* all = BuildFieldRowsMatrix(&parent, records, 1, q->base.cellCount, {"P1"});
            QVERIFY(all->isEditable());
            QCOMPARE(PeriodGroupManager::instance()->periodTabName(2), QStringLiteral("P3"));
            // Level "Quarterly", tab Q1: the flow summed over the group, grids read-only.
            window->setPeriodGroupLevel(QStringLiteral("Quarterly"));
            QVERIFY(!window->isAllPeriodsLevel());
            QCOMPARE(PeriodGroupManager::instance()->periodTabName(0), QStringLiteral("Q1"));
            QCOMPARE(PeriodGroupManager::instance()->lastPeriodNameOfTab(0), QStringLiteral("P3"));
            window->selectPeriodTab(0);
            QCOMPARE(window->currentPeriodTabText(), QStringLiteral("Q1"));
            QCOMPARE(GdArcFlowValue(arc), 60.0);
            MatrixTableWidget* grouped = BuildFieldRowsMatrix(&parent, records, 1, q->base.cellCount, {"P1"});
            QVERIFY(!grouped->isEditable());
            // An arc table at the group's tab shows the flow summed over the group, read-only.
            OpenTableQueries({{}, {reinterpret_cast<LoadSave*>(arc)}});
            auto* table = reinterpret_cast<QueryTable*>(root->queryFirst);
            auto* tableWindow = dynamic_cast<QueryTableDialog*>(QueryDialog::ofQuery(&table->base));
            QVERIFY(tableWindow && tableWindow->periodTabs());
            emit tableWindow->periodTabs()->currentChanged(0);
            QVERIFY(tableWindow->windowTitle().endsWith(QStringLiteral("| Q1")));
            MatrixTableWidget* rows = tableWindow->grid();
            QVERIFY(rows && !rows->isEditable());
            int flowColumn = -1;
            for (int c = 0; c < rows->columnCount(); ++c)
                if (rows->horizontalHeaderItem(c)->text() == QStringLiteral("Flow"))
                    flowColumn = c;
            QVERIFY(flowColumn >= 0);
            QCOMPARE(rows->item(0, flowColumn)->text(), QString::fromStdString(FormatFieldDouble(60, nullptr)));
            // A refresh of every open window (a solve's end, a baseline restored) keeps the group's value.
            UpdateAllOpenQueries();
            QCOMPARE(rows->item(0, flowColumn)->text(), QString::fromStdString(FormatFieldDouble(60, nullptr)));
            // So does a change of one field of the group's last period (another window, the console, a
            // solve's copy-back of one arc): the cell shows the new sum, not that period's flow.
            auto* last = reinterpret_cast<ArcBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), GetPeriodAt(2)));
            last->flow = 40;
            NotifyObjChanged(last, ChangeFieldChanged, &last->flow);
            QCOMPARE(rows->item(0, flowColumn)->text(), QString::fromStdString(FormatFieldDouble(70, nullptr)));
            // Without a field address the whole row is refreshed: the same.
            last->flow = 50;
            NotifyObjChanged(last, ChangeFieldChanged, nullptr);
            QCOMPARE(rows->item(0, flowColumn)->text(), QString::fromStdString(FormatFieldDouble(80, nullptr)));
            CloseAllQueries();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window->resetPeriodGroupLevel();
            delete all;
            delete grouped;
            FreeQuery(reinterpret_cast<LoadSave*>(q));
            ran = true;
        });
        QVERIFY(ran);
    }

    // At a group level the "Show period:" entries are the level's groups: each shows its own group,
    // also with a period out of use (the entries then no longer line up with the periods in use).
    void periodComboAtAGroupLevelShowsTheChosenGroup()
    {
        LoadArcModel("tav_gridwin2", "addperiodgroup Q1 Quarterly\naddperiodgroup Q2 Quarterly\n"
                                     "addperiodtogroup P1 Q1\naddperiodtogroup P2 Q1\naddperiodtogroup P3 Q2\n");
        bool ran = false;
        guitest::RunGui([&ran](QORBQtMainWindow* window) {
            Root* root = CurrentModelRoot();
            Arc* arc = FindArcByName(root->topGraph, "A1");
            QVERIFY(arc);
            const double flows[] = {10, 20, 5};
            for (int p = 0; p < 3; ++p)
                reinterpret_cast<ArcBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), GetPeriodAt(p)))->flow =
                    flows[p];
            for (const bool firstOutOfUse : {false, true}) {
                GetPeriodAt(0)->ignore = firstOutOfUse ? 1 : 0;
                window->fillPeriodTabBar();
                window->fillPeriodGroupLevelCombo();
                window->setPeriodGroupLevel(QStringLiteral("Quarterly"));
                window->selectPeriodTab(0);
                OpenTableQueries({{}, {reinterpret_cast<LoadSave*>(arc)}});
                auto* table = reinterpret_cast<QueryTable*>(root->queryFirst);
                auto* tableWindow = dynamic_cast<QueryTableDialog*>(QueryDialog::ofQuery(&table->base));
                QVERIFY(tableWindow);
                QComboBox* combo = tableWindow->periodCombo();
                MatrixTableWidget* rows = tableWindow->grid();
                int flowColumn = -1;
                for (int c = 0; c < rows->columnCount(); ++c)
                    if (rows->horizontalHeaderItem(c)->text() == QStringLiteral("Flow"))
                        flowColumn = c;
                QVERIFY(flowColumn >= 0);
                // "Current" first while the current period P1 is in use.
                const int q1 = combo->findText(QStringLiteral("Q1")), q2 = combo->findText(QStringLiteral("Q2"));
                QCOMPARE(q1, firstOutOfUse ? 0 : 1);
                QCOMPARE(q2, q1 + 1);
                for (const int entry : {q2, q1}) {
                    combo->setCurrentIndex(entry);
                    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, entry));
                    QVERIFY2(tableWindow->windowTitle().endsWith(QStringLiteral("| ") + combo->itemText(entry)),
                             qPrintable(tableWindow->windowTitle()));
                    QCOMPARE(table->periodIndex, entry - q1);
                }
                combo->setCurrentIndex(q2);
                QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, q2));
                QCOMPARE(rows->item(0, flowColumn)->text(), QString::fromStdString(FormatFieldDouble(5, nullptr)));
                CloseAllQueries();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                window->resetPeriodGroupLevel();
            }
            GetPeriodAt(0)->ignore = 0;
            window->fillPeriodTabBar();
            ran = true;
        });
        QVERIFY(ran);
    }
};

TAV_QTEST_GROUP_MAIN(GridWindowTest)
#include "grid_window_test.moc"
