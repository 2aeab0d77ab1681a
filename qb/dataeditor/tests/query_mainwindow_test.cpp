// The single-period query windows inside the main window: the baseline entries refresh them, applying a
// view and Query > Close All Properties close them, and deleting the blocks they show in Map mode
// leaves the map no symbol of a deleted block.
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <fstream>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptids.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/querywindows.h"
#include "display/gdcore.h"
#include "display/map/mapwidget.h"
#include "engine/startup.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "dataeditor/tests/query_test_support.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"

namespace {

using querytest::EntryNamed;

} // namespace

// Checks that query windows follow what happens to the model and the main window around them. The
// engine is started once in initTestCase; each test then loads its own model by script and runs
// its checks in a callback of guitest::RunGui. A failed check leaves that callback early, so a
// flag set on its last line tells the test outside whether it got through. The tests compare three
// views of one state: the root's list of open queries, the dialogs, and the grid or map symbols
// drawn from the model.
class QueryMainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        guitest::StartEngineWithoutModelIn(dir_.path());
        RegisterDataEditor();
        guitest::Run(script::kCopyright, {"copyright", "n"});
    }

    void baselineRefreshesAndViewsClose()
    {
        const QString file = dir_.path() + QStringLiteral("/model.sym");
        // The stream is an unnamed temporary, destroyed at the end of this statement. That flushes
        // and closes the file before the script command below reads it.
        std::ofstream(file.toStdString()) << "addperiod <name> P1\naddperiod <name> P2\n"
                                             "addnode <type> \"Supply\" <name> S <x> 50 <y> 50 <max> 40\n"
                                             "addnode <type> \"Supply\" <name> T <x> 50 <y> 150\n";
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", file.toUtf8().constData()}), 1);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
        bool ran = false;
        guitest::RunGui([&ran](QORBQtMainWindow* window) {
            Root* root = CurrentModelRoot();
            Node* s = FindNodeByName(root->topGraph, "S", nullptr);
            Node* t = FindNodeByName(root->topGraph, "T", nullptr);
            OpenSinglePeriodQueries({{reinterpret_cast<LoadSave*>(t), reinterpret_cast<LoadSave*>(s)}, {}});
            QCOMPARE(CountOpenQueries(root), 2);
            auto* query = reinterpret_cast<Query*>(FindQueryOfObj(reinterpret_cast<LoadSave*>(s)));
            QVERIFY(query);
            auto* dialog = static_cast<QuerySingleDialog*>(query->window);
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(window));
            MatrixTableWidget* grid = dialog->grid();
            // The row is looked up by its label, so the test does not depend on the order of the
            // fields. With no such label indexOf gives -1, and the check below prints the labels
            // that were there.
            const int usedRow = grid->rowLabels().indexOf(QStringLiteral("Used:"));
            QVERIFY2(usedRow >= 0, qPrintable(grid->rowLabels().join(",")));
            QAction* set = EntryNamed(window, "&Baseline", "&Set");
            QAction* restore = EntryNamed(window, "&Baseline", "&Restore");
            QVERIFY(set && restore);
            // The baseline keeps the result value; restoring it shows in the open window.
            auto* bucket = reinterpret_cast<SupplyBkt*>(s->currentBucket);
            // The bucket is written with no notification, so the 7 read from the cell two lines
            // down must come from the Set command refreshing the window.
            bucket->used = 7;
            set->trigger();
            QCOMPARE(grid->item(usedRow, 0)->text().toDouble(), 7.0);
            // Moves both bucket and cell away from the baseline. With 99 on screen first, the 7
            // expected after the restore cannot be left over from the earlier check.
            bucket->used = 99;
            NotifyObjChanged(bucket, ChangeFieldChanged, &bucket->used);
            QCOMPARE(grid->item(usedRow, 0)->text().toDouble(), 99.0);
            // No NotifyObjChanged follows: the command has to put 7 back into the bucket and also
            // bring the open cell up to date.
            restore->trigger();
            QCOMPARE(bucket->used, 7.0);
            QCOMPARE(grid->item(usedRow, 0)->text().toDouble(), 7.0);
            // Applying a view closes every query window.
            View* view = CreateView(root, "Plain");
            QVERIFY(view);
            // A QPointer becomes null when the dialog is destroyed, while the plain pointer would
            // dangle and could not be tested.
            QPointer<QuerySingleDialog> gone = dialog;
            ApplyView(view);
            QCOMPARE(CountOpenQueries(root), 0);
            // The queries have left the list by now, but the dialog may still wait for a deferred
            // delete. Control has not returned to the event loop, so the pending deletes are run
            // here by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(gone.isNull());
            // Query > Close All Properties closes the windows opened since.
            OpenSinglePeriodQueries({{reinterpret_cast<LoadSave*>(s), reinterpret_cast<LoadSave*>(t)}, {}});
            QCOMPARE(CountOpenQueries(root), 2);
            // Taken before the trigger, because the list is empty afterwards and no longer leads
            // to the window.
            QPointer<QDialog> open = static_cast<QDialog*>(root->queryFirst->window);
            QAction* closeAll = EntryNamed(window, "&Query", "&Close All Properties");
            QVERIFY(closeAll && closeAll->isEnabled());
            closeAll->trigger();
            QCOMPARE(CountOpenQueries(root), 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(open.isNull());
            // Closing has to undo both marks of an open query: the lookup from object to query and
            // the flag on the object itself.
            QVERIFY(!FindQueryOfObj(reinterpret_cast<LoadSave*>(s)));
            QVERIFY(!(s->base.flags & ObjFlagShownInQuery));
            ran = true;
        });
        QVERIFY(ran);
    }

    // A table window on the nodes inside a block closes when Edit > Delete > Selected Nodes and
    // Arcs deletes the block's contents, and its closing rebuilds the map while the block is still
    // in the graph: the block's symbol, gone at its announcement, must not come back for a block
    // that is freed right after. Zoom To 100% then reads every symbol left.
    void mapDeletionUnderATableWindowLeavesNoSymbolOfADeletedBlock()
    {
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example-map.sym"}), 1);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
        // Answers a dialog without a user: it clicks the button whose text, less the mnemonic
        // sign, is "Yes". A dialog without that button is just shown and hidden.
        SetDialogRunner([](QDialog* dialog) {
            dialog->show();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Yes"))
                    b->click();
            dialog->hide();
        });
        bool ran = false;
        guitest::RunGui([&ran](QORBQtMainWindow* window) {
            GraphModeManager::instance()->setGraphMode(kGraphModeMap);
            MapWidget* map = MapWidget::existing();
            QVERIFY(map && map->isCurrentPage());
            map->refresh();
            QCOMPARE(map->blockSymbols().size(), size_t(3));
            Root* root = CurrentModelRoot();
            auto* mines = reinterpret_cast<Block*>(FindNodeByName(root->topGraph, "Mines", nullptr));
            QVERIFY(mines && mines->graph);
            Node* ore = FindNodeByName(mines->graph, "Ore Mine", nullptr);
            Node* coke = FindNodeByName(mines->graph, "Coke Plant", nullptr);
            QVERIFY(ore && coke);
            // The window shows two nodes inside "Mines", not the block itself, so it depends on
            // contents that go away together with the block.
            QVERIFY(OpenTableQuery({reinterpret_cast<LoadSave*>(ore), reinterpret_cast<LoadSave*>(coke)}, 10, 10));
            QAction* deleteAll = querytest::EntryNamed(window, "Delete", "&Selected Nodes and Arcs");
            QVERIFY(deleteAll);
            // All but "Steel Works" (the window closes with "Mines"), then that one too.
            const char* kept[] = {"Steel Works", nullptr};
            for (const char* keep : kept) {
                // The second argument of GdSetFlags sets bits and the third clears them. On the
                // first pass "Steel Works" is deselected and the rest selected; on the second,
                // keep is null and all that is left gets selected.
                for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
                    if (keep && n->name && QByteArray(n->name) == keep)
                        GdSetFlags(&n->base, 0, ObjFlagSelected);
                    else
                        GdSetFlags(&n->base, ObjFlagSelected, 0);
                QVERIFY(deleteAll->isEnabled());
                deleteAll->trigger();
                // The nodes are collected again after the deletion and compared by address alone.
                // The equal count finds a missing or surplus symbol, the search below finds one
                // whose block has left the graph.
                std::vector<const void*> nodes;
                for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
                    nodes.push_back(n);
                QCOMPARE(map->blockSymbols().size(), nodes.size());
                for (MapSymbol* s : map->blockSymbols())
                    QVERIFY(std::find(nodes.begin(), nodes.end(), s->modelObject) != nodes.end());
                QCOMPARE(nodes.size(), size_t(keep ? 1 : 0));
                window->zoom100Action->trigger();
            }
            QCOMPARE(CountOpenQueries(root), 0);
            SetModelModified(false);
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            ran = true;
        });
        // The runner is shared state outside this test. It is reset here, after the callback and
        // before the last check, so that a failure in either does not leave it installed.
        SetDialogRunner(nullptr);
        QVERIFY(ran);
    }
};

TAV_QTEST_GROUP_MAIN(QueryMainWindowTest)
#include "query_mainwindow_test.moc"
#include "shell/gui/tests/qtest_group.h"
