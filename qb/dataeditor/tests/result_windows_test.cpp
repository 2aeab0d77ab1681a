// The result windows inside the main window: Replace Results after a saved find-and-replace query,
// the corrections report over the corrections log, the expression error window of a block colour,
// and the edit-management properties window.
#include <cstring>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include "console/exprerror.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "dataeditor/correctionsreport.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/editmgtview.h"
#include "dataeditor/exprerror.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/replaceresults.h"
#include "kernel/checks.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/queries.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "match/editmgt.h"
#include "match/replace.h"
#include "match/results.h"
#include "scenario/riskmanager.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "solver/corrections.h"
#include "solver/solveobjects.h"

namespace {

// Texts of the message boxes answered so far, in order. A test clears the list before a step so
// that a comparison with one string also proves that exactly one box came up.
QStringList g_resultBoxes;
// Handles dialogs that aren't message boxes. Tests store lambdas here that capture their own
// locals by reference, so a handler must not be called once its test has returned.
std::function<void(QDialog*)> g_dialog;

// Stands in for the user while inGui has it installed as dialog runner. A message box has its text
// recorded and is answered with 1. Another dialog goes to g_dialog, or is rejected when no handler
// is set, so an unexpected dialog can't leave the test waiting for input.
void Answer(QDialog* dialog) {
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_resultBoxes << box->textLabel()->text();
        box->setReturnValue(1);
        box->hide();
        return;
    }
    if (g_dialog) {
        // The call goes through a copy because a handler may assign g_dialog, and replacing a
        // std::function while it runs would destroy the lambda being executed.
        auto handler = g_dialog;
        handler(dialog);
        return;
    }
    dialog->reject();
}

Node* NodeNamed(const char* name) { return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr); }

// Collects the max of each bucket in list order, three values for S in the test model. The cast
// isn't checked, so pass only a node whose buckets are SupplyBkt.
std::vector<double> Maxima(Node* node) {
    std::vector<double> values;
    for (Bucket* b = FirstBucketOf(&node->base.base.base); b != nullptr; b = NextBucket(b))
        values.push_back(reinterpret_cast<SupplyBkt*>(b)->max);
    return values;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, on one engine and one loaded
// model. A test that changes the model therefore has to undo the change or load the model again,
// because later tests rely on values such as S having maxima of 100, 100, 100.
class ResultWindowsTest : public QObject {
    Q_OBJECT

private:
    // Working directory of the engine, where tav.log is read from and the last test writes its
    // import file. It is removed together with the test object.
    QTemporaryDir dir_;

    // Runs a test body in the GUI with Answer as dialog runner. A failing QVERIFY or QCOMPARE in
    // the body returns only from that lambda, so the runner is still reset afterwards and the code
    // after inGui in the calling test still runs.
    void inGui(const std::function<void(QORBQtMainWindow*)>& body) {
        bool ran = false;
        guitest::RunGui([&](QORBQtMainWindow* window) {
            SetDialogRunner(Answer);
            g_resultBoxes.clear();
            // Drops a handler left by an earlier test, whose captured locals no longer exist.
            g_dialog = nullptr;
            body(window);
            SetDialogRunner(nullptr);
            ran = true;
        });
        // Guards against a test passing merely because RunGui never called the body.
        QVERIFY(ran);
    }

    // Gives a mark to take before an action; passing it to logSince afterwards returns only what
    // was appended in between. A log that doesn't exist yet counts as size 0.
    qint64 logSize() const { return QFileInfo(dir_.path() + "/tav.log").size(); }
    // Returns the log from the given offset to its end, or an empty array if the file can't be
    // opened, which makes a following contains check fail.
    QByteArray logSince(qint64 offset) const {
        QFile file(dir_.path() + "/tav.log");
        if (!file.open(QIODevice::ReadOnly)) return {};
        file.seek(offset);
        return file.readAll();
    }

private slots:
    // Qt Test calls this once before the first test. The engine starts without a model, so the
    // load has to succeed here for the other tests to find S, D and the Strike event.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        guitest::StartEngineWithoutModelIn(dir_.path());
        RegisterDataEditor();
        guitest::Run(script::kCopyright, {"copyright", "n"});
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/model.sym"}), 1);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
    }

    void replaceResultsListAndUndoAll() {
        inGui([this](QORBQtMainWindow* window) {
            Node* s = NodeNamed("S");
            QCOMPARE(Maxima(s), (std::vector<double>{100, 100, 100}));
            // The query saved with the Strike event halves the maximum of S in three periods, from
            // 100 to 50. That is where the count of 3 in the log, the label and the list comes
            // from.
            MatchChange* query = RiskManager::instance()->findEvent("Strike")->findReplaceQueries().first();
            const qint64 logBefore = logSize();
            ApplyMatchChange(query);
            QCOMPARE(Maxima(s), (std::vector<double>{50, 50, 50}));
            // The window shows the result; the log keeps it too, and no box is shown beside it.
            QVERIFY(logSince(logBefore).contains("Replace succeeded 3 times\n"));
            QVERIFY(g_resultBoxes.isEmpty());
            ReplaceResultsDialogImpl* dialog = ReplaceResultsDialogImpl::current();
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(window));
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->resultsLabel()->text(), QStringLiteral("Replace succeeded 3 times\n"));
            QTreeWidget* list = dialog->listView();
            QCOMPARE(list->topLevelItemCount(), 3);
            QCOMPARE(list->headerItem()->text(6), QStringLiteral("Commodity"));
            // Sorted on the period column, descending and ascending, by the model's period order.
            list->sortItems(2, Qt::DescendingOrder);
            QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("P3"));
            list->sortItems(2, Qt::AscendingOrder);
            QStringList periods;
            for (int i = 0; i < 3; ++i) periods << list->topLevelItem(i)->text(2);
            QCOMPARE(periods, (QStringList{"P1", "P2", "P3"}));
            // After the ascending sort row 0 is P1, with the value before the replace in column 4
            // and the value after it in column 5.
            QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("100"));
            QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("50"));
            QVERIFY(dialog->viewButton()->isEnabled());
            QCOMPARE(dialog->kindCombo()->currentIndex(), 1);
            ReplaceResultsRow row;
            // The test selects no row itself, so this passes only if the window already has one
            // selected. The row must describe a node: S, with neither the arc nor the attach point
            // set.
            QVERIFY(dialog->selectedRow(&row));
            QCOMPARE(row.name, QStringLiteral("S"));
            QVERIFY(!row.arc && !row.attachPoint);
            // Undoing everything must restore the model, empty the list, disable the buttons that
            // need a row and clear the recorded changes. If the record stayed, a later undo could
            // be applied to changes already taken back.
            dialog->undoAllButton()->click();
            QCOMPARE(Maxima(s), (std::vector<double>{100, 100, 100}));
            QCOMPARE(list->topLevelItemCount(), 0);
            QVERIFY(!dialog->viewButton()->isEnabled());
            QVERIFY(!dialog->undoAllButton()->isEnabled());
            QVERIFY(GetChangeContext()->lists[kChangeLabel].empty());
            // A newer replace retires the window.
            QPointer<ReplaceResultsDialogImpl> old = dialog;
            // The undo above put the maxima back to 100, so the same query finds its three matches
            // again and opens a new window. The old one is still dereferenced below, so at this
            // point it has to be hidden but not yet deleted.
            ApplyMatchChange(query);
            QVERIFY(ReplaceResultsDialogImpl::current() != old.data());
            QVERIFY(!old->isVisible());
            // Leaves S at 100 for the tests that follow.
            ReplaceResultsDialogImpl::current()->undoAllButton()->click();
            QCOMPARE(Maxima(s), (std::vector<double>{100, 100, 100}));
        });
    }




    // Rows of the report that name no node it can open: each says why through Query Node, and nothing
    // opens.
    void correctionsReportRowsWithoutANode() {
        // Records corrections on the root, a set and a period, then presses Query Node on each row
        // and expects one message and no open query.
        inGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            // Starts from an empty log so that the three records below are the only rows.
            ResetCorrectionsLog();
            Set* set = CreateSet(root, "Corrected", LinkSet, 0);
            QVERIFY(set);
            RecordCorrection(root, 1, 2, nullptr, "Precision");
            RecordCorrection(set, 1, 2, nullptr, "K");
            RecordCorrection(root->firstPeriod, 1, 2, nullptr, "Length");
            QVERIFY(ShowCorrectionsReport().empty());
            CorrectionsReportDialog* report = CurrentCorrectionsReport();
            QVERIFY(report && report->nodeTable());
            // Keyed by the name in column 0, so the check doesn't depend on the order of the rows.
            // The period's row shows a single space as its name.
            const QMap<QString, QString> told = {{"Root", "Cannot query root."},
                                                 {"Corrected", "Cannot query set."},
                                                 {" ", "Cannot query this object."}};
            QTableWidget* table = report->nodeTable();
            QCOMPARE(table->rowCount(), 3);
            for (int row = 0; row < table->rowCount(); ++row) {
                const QString name = table->item(row, 0)->text();
                // Cleared for each row; otherwise the second row would be compared with two
                // messages.
                g_resultBoxes.clear();
                table->setCurrentCell(row, 0);
                report->queryNodeButton()->click();
                QCOMPARE(g_resultBoxes, QStringList{told.value(name)});
                QCOMPARE(CountOpenQueries(root), 0);
            }
            // The log is reset while the set still exists, so neither a record nor the report
            // window outlives the object it refers to.
            ResetCorrectionsLog();
            DeleteSet(root, set);
        });
    }

    // A model load takes the changed objects away: the results window and the record of the replace go
    // with them, so nothing is left to view or undo in the model loaded.
    void replaceResultsGoWithALoad() {
        // Opens the results window with three rows, loads the same model file over the current
        // model, and checks that the window, the change record and the replaced values are all
        // gone.
        inGui([](QORBQtMainWindow*) {
            MatchChange* query = RiskManager::instance()->findEvent("Strike")->findReplaceQueries().first();
            ApplyMatchChange(query);
            // A QPointer becomes null when its object is destroyed. The check after the load thus
            // demands a window that is really deleted, not just hidden, and without the test
            // delivering deferred deletes first.
            QPointer<ReplaceResultsDialogImpl> dialog = ReplaceResultsDialogImpl::current();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->listView()->topLevelItemCount(), 3);
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/model.sym"}), 1);
            QVERIFY(dialog.isNull());
            QVERIFY(!ReplaceResultsDialogImpl::current());
            // The context is fetched after the load, and every list in it must be empty, not just
            // the one used for replaces, since its entries would refer to objects of the model
            // that was unloaded.
            const ChangeContext* context = GetChangeContext();
            QVERIFY(context->changedNodes.empty() && context->changedArcs.empty() && context->changedAttachLinks.empty());
            for (const auto& list : context->lists) QVERIFY(list.empty());
            // S is looked up again because the Node from before the load is no longer valid.
            QCOMPARE(Maxima(NodeNamed("S")), (std::vector<double>{100, 100, 100}));
        });
    }

    void correctionsReport() {
        inGui([](QORBQtMainWindow*) {
            ResetCorrectionsLog();
            // ShowCorrectionsReport returns an empty result when the window is shown. With an
            // empty log it returns something else, tells the user in a box and creates no window.
            QVERIFY(!ShowCorrectionsReport().empty());
            QCOMPARE(g_resultBoxes, QStringList{"There is no Corrections Report available.  Either you have not done a solve or "
                                          "the model has no corrections."});
            QVERIFY(!CurrentCorrectionsReport());
            g_resultBoxes.clear();
            // Arc corrections only: period 2 recorded before period 1; one to infinity.
            Root* root = CurrentModelRoot();
            Arc* arc = root->topGraph->firstArc;
            Bucket* first = FirstBucketOf(&arc->base.base.base);
            Bucket* second = NextBucket(first);
            RecordCorrection(second, 3, 4, nullptr);
            RecordCorrection(first, 1e25, 1e20, nullptr);
            QVERIFY(ShowCorrectionsReport().empty());
            QPointer<CorrectionsReportDialog> report = CurrentCorrectionsReport();
            QVERIFY(report);
            QCOMPARE(report->objectName(), QStringLiteral("corrReport"));
            QCOMPARE(report->size(), QSize(600, 300));
            // No node correction was recorded, so the report has no node table at all. Query Node
            // can still be pressed and must cope with the missing table by asking for a selection.
            QVERIFY(!report->nodeTable());
            QTableWidget* arcs = report->arcTable();
            QVERIFY(arcs);
            // P1 comes first although it was recorded second: rows follow the period order, not
            // the recording order. Its record of 1e25 and 1e20 shows as an asterisk in column 6
            // instead of a long number.
            QCOMPARE(arcs->item(0, 3)->text(), QStringLiteral("P1"));
            QCOMPARE(arcs->item(0, 6)->text(), QStringLiteral("*"));
            QCOMPARE(arcs->item(1, 3)->text(), QStringLiteral("P2"));
            QVERIFY(report->queryArcButton()->isEnabled());
            report->queryNodeButton()->click();
            QCOMPARE(g_resultBoxes, QStringList{"Please select a node in the Corrections Report."});
            g_resultBoxes.clear();
            // The arc table exists but no cell has been made current, so this button asks for a
            // selection too.
            report->queryArcButton()->click();
            QCOMPARE(g_resultBoxes, QStringList{"Please select an arc in the Corrections Report."});
            // Shown again, the same window; a new solve's reset deletes it.
            ShowCorrectionsReport();
            QCOMPARE(CurrentCorrectionsReport(), report.data());
            ResetCorrectionsLog();
            QVERIFY(report.isNull());
            QVERIFY(!CurrentCorrectionsReport());
        });
    }

    // Each reported error runs the handler once in place of a user. It notes the title and the
    // marker position, then accepts the dialog so that the report call returns.
    void expressionErrorWindow() {
        inGui([](QORBQtMainWindow*) {
            int shown = 0;
            int markerX = -1;
            QString title;
            g_dialog = [&](QDialog* d) {
                ++shown;
                title = d->windowTitle();
                // -1 means that no marker widget was found, which keeps a dialog without one apart
                // from a marker at position 0.
                markerX = -1;
                // The dynamic_cast goes by the C++ type, so the search works whether or not the
                // widget class has its own Qt meta-object.
                for (QWidget* child : d->findChildren<QWidget*>())
                    if (auto* marker = dynamic_cast<ExprErrorWidget*>(child)) markerX = marker->markerX();
                QVERIFY(IsExprErrorWindowOpen());
                // A report made meanwhile opens nothing.
                ReportExprError(nullptr, "again", "BLUE(", nullptr, true);
                d->accept();
            };
            QVERIFY(!CheckColorExpression("RED("));
            // One and not two: had the report made inside the handler opened a dialog, it would
            // have come through Answer and raised the count again.
            QCOMPARE(shown, 1);
            QCOMPARE(title, QStringLiteral("Expression Error"));
            QVERIFY(markerX > 0);
            QVERIFY(!IsExprErrorWindowOpen());
            // The same pointer is passed as expression and as error position. With no text before
            // the error the marker sits at x = 0.
            const char* text = "+";
            ReportExprError(nullptr, "Unable to perform Find", text, text, true);
            QCOMPARE(shown, 2);
            QCOMPARE(markerX, 0);
            // An evaluation error has no marker.
            ReportExprError(nullptr, "Unable to perform Find", "x/0", nullptr, false);
            QCOMPARE(shown, 3);
            QCOMPARE(markerX, -1);
            // An expression that looks like markup is shown as typed, as wide as the marker measures.
            const char* markup = "Cost<b x>2";
            // -1 stays if no label holds the text, and the last check then fails, since -1 is less
            // than the typed width of 0.
            int shownWidth = -1, typedWidth = 0;
            g_dialog = [&](QDialog* d) {
                ++shown;
                markerX = -1;
                for (QWidget* child : d->findChildren<QWidget*>())
                    if (auto* marker = dynamic_cast<ExprErrorWidget*>(child)) markerX = marker->markerX();
                for (QLabel* label : d->findChildren<QLabel*>())
                    if (label->text() == QLatin1String(markup)) {
                        // Comparing text() isn't enough, because a QLabel returns the string it
                        // was given even when it renders it as rich text. There the tag would
                        // vanish from the display and the label would come out narrower than the
                        // typed characters.
                        shownWidth = label->sizeHint().width();
                        typedWidth = QFontMetrics(label->font()).horizontalAdvance(QLatin1String(markup));
                    }
                d->accept();
            };
            // The error position is the end of the string, so the marker must stand after all ten
            // characters, at exactly the width that the label's font gives for them.
            ReportExprError(nullptr, "Unable to perform Find", markup, markup + std::strlen(markup), true);
            QCOMPARE(shown, 4);
            QCOMPARE(markerX, typedWidth);
            QVERIFY2(shownWidth >= typedWidth, qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(typedWidth)));
        });
    }

    // Opens the properties of S twice, closing them once by a change of graph mode and once by the
    // user.
    void editMgtPropertiesCloseOnModeChange() {
        inGui([](QORBQtMainWindow* window) {
            Node* s = NodeNamed("S");
            // The slot works on the selected objects, so setting the flag takes the place of a
            // click on the node.
            s->base.flags |= ObjFlagSelected;
            window->slotEditMgtNodesUI();
            QCOMPARE(OpenEditMgtViews().size(), size_t(1));
            auto* dialog = window->findChild<EditMgtViewDialog*>("editMgtViewShellUI");
            QVERIFY(dialog);
            QPointer<EditMgtViewDialog> open = dialog;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Properties of Supply"));
            QVERIFY(dialog->grid());
            QCOMPARE(dialog->grid()->columnCount(), 3);
            // Asked again for the same node: no second window.
            window->slotEditMgtNodesUI();
            QCOMPARE(OpenEditMgtViews().size(), size_t(1));
            const int mode = GraphModeManager::instance()->mode;
            // Picks a mode that differs from the current one, whichever that is, so that a change
            // really takes place.
            GraphModeManager::instance()->setGraphMode(mode == kGraphModeReport ? kGraphModeFlow : kGraphModeReport);
            QVERIFY(OpenEditMgtViews().empty());
            // The view goes at once but the dialog may only be scheduled for deletion. No event
            // loop runs inside the test body, so the deferred deletes have to be delivered by hand
            // before the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(open.isNull());
            GraphModeManager::instance()->setGraphMode(mode);
            // Closed by the user: the view goes with it.
            s->base.flags |= ObjFlagSelected;
            window->slotEditMgtNodesUI();
            // The lookup by object name finds the new dialog because the first one is known to be
            // destroyed by now.
            auto* again = window->findChild<EditMgtViewDialog*>("editMgtViewShellUI");
            QVERIFY(again);
            again->close();
            QVERIFY(OpenEditMgtViews().empty());
            s->base.flags &= ~ObjFlagSelected;
        });
    }

    // Deleting the object of an open properties window closes the window with its view: nothing is
    // left showing the deleted object or the records that went with it. (It changes the model, which
    // is loaded again at its end.)
    void editMgtPropertiesCloseWithTheirObject() {
        inGui([](QORBQtMainWindow* window) {
            Root* root = CurrentModelRoot();
            Arc* arc = root->topGraph->firstArc;
            Node* s = NodeNamed("S");
            QVERIFY(arc && s);
            // One row for each kind of object: the slot that opens its window, the element to
            // select and the call that deletes it. The arc comes first, so its pointer, taken
            // before the loop, is still valid when its turn comes.
            const struct {
                const char* what;
                void (QORBQtMainWindow::*slot)();
                Element* object;
                std::function<void()> remove;
            } cases[] = {
                {"arc", &QORBQtMainWindow::slotEditMgtArcsUI, &arc->base, [&] { DeleteArc(root->topGraph, arc); }},
                {"node", &QORBQtMainWindow::slotEditMgtNodesUI, &s->base, [&] { DeleteNode(root->topGraph, s); }},
            };
            for (const auto& c : cases) {
                c.object->flags |= ObjFlagSelected;
                (window->*c.slot)();
                // Deselected before the removal: the element must not be touched once it is
                // deleted, and only one object may be selected when a slot runs.
                c.object->flags &= ~ObjFlagSelected;
                QCOMPARE(OpenEditMgtViews().size(), size_t(1));
                QPointer<EditMgtViewDialog> dialog = window->findChild<EditMgtViewDialog*>("editMgtViewShellUI");
                QVERIFY2(dialog && dialog->isVisible(), c.what);
                // An open properties view counts as an open query of the root, so the count must
                // drop back to 0 with the deletion.
                QCOMPARE(CountOpenQueries(root), 1);
                c.remove();
                QVERIFY2(OpenEditMgtViews().empty(), c.what);
                QCOMPARE(CountOpenQueries(root), 0);
                // Right after the removal the dialog may be deleted already or only hidden. It has
                // to be gone once the deferred deletes are delivered.
                QVERIFY2(dialog.isNull() || !dialog->isVisible(), c.what);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY2(dialog.isNull(), c.what);
            }
        });
        // Stands outside the GUI body so that the model is restored even when a check in the body
        // fails and ends it early.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/model.sym"}), 1);
    }

    // "All" opens the selected arcs' views before the nodes', whatever the order of selection.
    void editMgtAllOpensArcsFirst() {
        inGui([](QORBQtMainWindow* window) {
            Node* s = NodeNamed("S");
            Arc* arc = CurrentModelRoot()->topGraph->firstArc;
            QVERIFY(arc);
            // Static because a Qt message handler is a plain function pointer: the lambda can't
            // capture anything, but it can use a static local.
            static QStringList debugLines;
            debugLines.clear();
            QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                    if (type == QtDebugMsg) debugLines << text;
                });
            const struct {
                void (QORBQtMainWindow::*slot)();
                // The objects expected in OpenEditMgtViews, in opening order.
                std::vector<LoadSave*> objects;
                bool debugLine;
            } cases[] = {
                {&QORBQtMainWindow::slotEditMgtAllUI, {&arc->base.base.base, &s->base.base.base}, true},
                {&QORBQtMainWindow::slotEditMgtNodesUI, {&s->base.base.base}, false},
                {&QORBQtMainWindow::slotEditMgtArcsUI, {&arc->base.base.base}, false},
            };
            for (const auto& c : cases) {
                debugLines.clear();
                // Both objects are selected in every case, node first. The first case still
                // expects the arc ahead of the node, and the other two must pass over the selected
                // object of the other kind.
                s->base.flags |= ObjFlagSelected;
                arc->base.flags |= ObjFlagSelected;
                (window->*c.slot)();
                std::vector<LoadSave*> opened;
                for (EditMgtView* v : OpenEditMgtViews()) opened.push_back(v->object);
                QVERIFY(opened == c.objects);
                QCOMPARE(debugLines.contains(QStringLiteral("EditMgtAllUICB()")), c.debugLine);
                // Closes the views so that the next case starts with none open and its comparison
                // sees only its own.
                CloseAllEditMgtViews();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY(OpenEditMgtViews().empty());
            }
            // Puts the earlier handler back, so that later debug output isn't collected here.
            qInstallMessageHandler(previous);
            s->base.flags &= ~ObjFlagSelected;
            arc->base.flags &= ~ObjFlagSelected;
        });
    }

    // Query Arc and Query Node open the objects the model holds now: the corrected arc deleted and
    // made again, the corrected node deleted and its name given to another. (Last: it changes the
    // model, which is loaded again at its end.)
    void correctionsReportQueriesTheObjectsFoundNow() {
        inGui([this](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            // Returns the object shown by the first open query, or null if none is open. The casts
            // are unchecked and expect a QueryMulti whose base query is a QueryNatural.
            // CloseAllQueries after each step keeps the first query the one just opened.
            auto shown = [&]() -> LoadSave* {
                auto* multi = reinterpret_cast<QueryMulti*>(root->queryFirst);
                auto* natural = multi ? reinterpret_cast<QueryNatural*>(multi->baseQuery) : nullptr;
                return natural ? natural->queryObject : nullptr;
            };
            ResetCorrectionsLog();
            Node* s = NodeNamed("S");
            Node* d = NodeNamed("D");
            RecordCorrection(FirstBucketOf(&s->base.base.base), 1, 2, nullptr);
            RecordCorrection(FirstBucketOf(&root->topGraph->firstArc->base.base.base), 3, 4, nullptr);
            QVERIFY(ShowCorrectionsReport().empty());
            QPointer<CorrectionsReportDialog> report = CurrentCorrectionsReport();
            QVERIFY(report && report->nodeTable() && report->arcTable());

            // The report stays open while its arc is deleted, so its row now outlives the object
            // it was made from.
            DeleteArc(root->topGraph, root->topGraph->firstArc);
            const QString again = dir_.path() + "/again.imp";
            QFile imp(again);
            QVERIFY(imp.open(QIODevice::WriteOnly));
            imp.write("addarc <commodity> \"Steel\" <from> \"S\" <to> \"D\" <cost> 5\n");
            // Closing writes the buffered line to disk before the import reads the file.
            imp.close();
            guitest::Run(script::kImport, {"import", again.toUtf8().constData()});
            Arc* made = root->topGraph->firstArc;
            QVERIFY(made);
            // The row dates from the deleted arc, yet the query must open the arc just imported
            // and not follow the old pointer.
            report->arcTable()->setCurrentCell(0, 0);
            report->queryArcButton()->click();
            QCOMPARE(shown(), &made->base.base.base);
            CloseAllQueries();

            DeleteNode(root->topGraph, s);
            // With s deleted and D renamed, the name S now leads to d. The row recorded for the
            // old node must therefore open d, which shows that it is found by name at the time of
            // the click.
            LSSetString(&d->name, "S");
            report->nodeTable()->setCurrentCell(0, 0);
            report->queryNodeButton()->click();
            QCOMPARE(shown(), &d->base.base.base);
            CloseAllQueries();
            ResetCorrectionsLog();
        });
        // Brings back the deleted node and arc and the name of D, which nothing in the body
        // restores.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/model.sym"}), 1);
    }
};

TAV_QTEST_GROUP_MAIN(ResultWindowsTest)
#include "result_windows_test.moc"
