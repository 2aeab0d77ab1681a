// The scenario and event dialogs driven offscreen through their widgets, on the scenario fixture
// model; every box and nested dialog is answered through the dialog runner.
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <fstream>
#include <functional>

#include "console/hooks.h"
#include "analysisui/eventdialog.h"
#include "analysisui/eventoptions.h"
#include "analysisui/findreplacesummary.h"
#include "analysisui/listpicker.h"
#include "analysisui/matchchange.h"
#include "analysisui/scenariodialog.h"
#include "analysisui/scenarioui.h"
#include "dataeditor/matrixtable.h"
#include "groups/reportitems.h"
#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "match/matchcontext.h"
#include "match/querymanager.h"
#include "match/replace.h"
#include "scenario/riskmanager.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"

namespace {

// Box texts seen, the answer to the next boxes, and the handler of every other dialog.
QStringList g_boxes;
// Looked up afresh on each box. A box without this button is rejected, so a test that expects a
// Yes/No question must set Yes or No before the click that raises it. The value then holds for the
// later boxes of the same test.
QMessageBox::StandardButton g_boxAnswer = QMessageBox::Ok;
// Receives the dialogs that are not message boxes; while it is empty they are rejected, as if the
// user had cancelled. Handlers often capture locals of their test by reference, so init() clears
// it before the next test can run a stale one.
std::function<void(QDialog*)> g_dialog;

// The runner that initTestCase installs. It is handed the dialog that would otherwise wait for a
// user, answers it through its widgets and returns, so the click that opened the dialog comes back
// with the outcome settled. The box text is recorded before the button is pressed, which keeps
// g_boxes in the order the boxes appeared.
void ScenarioAnswer(QDialog* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        g_boxes << box->text();
        if (QAbstractButton* b = box->button(g_boxAnswer)) b->click();
        else box->reject();
        return;
    }
    if (g_dialog) {
        // Runs a copy, because a handler may assign g_dialog while it executes, as
        // summaryEditRenamesInWorkingEventOnly does for the dialog nested inside its own. Calling
        // g_dialog directly would destroy the running closure and its captures.
        auto handler = g_dialog;
        handler(dialog);
    } else {
        dialog->reject();
    }
}

RiskManager* RM() { return RiskManager::instance(); }

// Types the text into the grid's row whose label starts with the given text, as a user does, and
// commits it with Return.
void TypeIntoRow(MatrixTableWidget* grid, const QString& label, const QString& text) {
    // The label is escaped so that dots or brackets in it match literally. A label that is not
    // found gives -1, and the check then reports which one was missing. A failed check leaves this
    // helper only, not the test that called it.
    const int row = grid->rowLabels().indexOf(QRegularExpression("^" + QRegularExpression::escape(label)));
    QVERIFY2(row >= 0, qPrintable(label));
    grid->setFocus();
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
    QWidget* editor = grid->openEditor();
    QVERIFY2(editor, qPrintable(label));
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view handles the commit of a Return from its event queue. Without this turn of the loop
    // the value might not be in the grid yet when the caller types into the next row or presses
    // OK.
    QCoreApplication::processEvents();
}

// A saved model without its title and date lines.
QByteArray SavedModelText(const QString& path) {
    // Run gives 1 on success. The UTF-8 temporary lives until the end of the whole condition, so
    // the pointer passed to the command stays valid during the save.
    if (guitest::Run(script::kSymSave, {"symsave", path.toUtf8().constData()}) != 1) return "(not saved)";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(not read)";
    QByteArray text;
    // The two header lines are dropped so that a difference in them does not count as a change of
    // the model. Splitting text that ends in a newline gives one last empty piece, so the result
    // has an extra newline at its end, alike in the texts being compared.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.startsWith("##Title:") && !line.startsWith("##CreationDate:")) text += line + '\n';
    return text;
}

// Keeps the order of the event's query list, so comparisons made with it check the order as well
// as the names.
QStringList QueryNames(const scen::Event& event) {
    QStringList names;
    for (MatchChange* q : event.findReplaceQueries()) names << QString::fromUtf8(q->name);
    return names;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, here against one model loaded at
// the start. What a test stores is seen by the later ones, so most delete what they create, and a
// new test that relies on the fixture's contents belongs before those that reload the model.
class ScenarioDialogsTest : public QObject {
    Q_OBJECT

private:
    // Holds the report files and the saved models. The directory and its contents are removed when
    // the test object is destroyed.
    QTemporaryDir dir_;

    // The model saved and read back as a fresh start reads it; false when the reading stopped.
    bool SaveAndReload() {
        // Kept in a named variable because both commands take a pointer into it. Being an ordinary
        // private method, this function is not picked up as a test.
        const QByteArray path = (dir_.path() + "/reloaded.sym").toUtf8();
        // The second command runs only if the save gave 1, so a failed save leaves the loaded
        // model in place. After a successful load the scenarios and events must be fetched anew
        // through RM().
        return guitest::Run(script::kSymSave, {"symsave", path.constData()}) == 1 &&
               guitest::Run(script::kSymLoadFile, {"symloadfile", path.constData()}) == 1;
    }

private slots:
    // Runs once, before the first test. The engine has to be up before the model can be loaded,
    // and the reports are added after the load, to the root group that the tests then work with.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        guitest::StartEngineWithoutModelIn(dir_.path());
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/scenario/model.sym"}), 1);
        SetDialogRunner(ScenarioAnswer);
        // One saved active report and one saved inactive one.
        for (const char* name : {"active", "inactive"}) {
            const QString path = dir_.path() + "/" + name + ".smt";
            // The unnamed stream is closed at the end of this statement, so the file, holding a
            // single newline, is complete on disk before the report is built on its path.
            std::ofstream(path.toStdString()) << "\n";
            auto* report = new ModelQuery(path);
            report->displayName = QString::fromLatin1(name);
            // True for the first name only. A new scenario is expected to list the active report
            // by itself, while the inactive one has to be added through the picker.
            report->active = std::string(name) == "active";
            ModelQueryManager::instance()->rootGroup()->add(report);
        }
    }

    // Qt Test calls this before each test function and again before each data row. The file
    // chooser is not reset here, so a test that sets one must put it back itself.
    void init() {
        g_boxes.clear();
        g_boxAnswer = QMessageBox::Ok;
        g_dialog = nullptr;
    }

    void newScenarioDefaultsAndOk() {
        ScenarioDialogImpl dialog(nullptr, false);
        QCOMPARE(dialog.nameLE->text(), QStringLiteral("New Scenario 1"));
        QVERIFY(dialog.runCB->isChecked());
        QVERIFY(!dialog.setBaselineCB->isChecked());
        QCOMPARE(dialog.reportNames(), QStringList{"active"});
        QCOMPARE(dialog.reportsListWidget->count(), 1);
        // The spy has to exist before the click, since it records only signals emitted after it
        // was made. The first argument of the signal is expected to be the new scenario's name.
        QSignalSpy added(RM(), &RiskManager::addNewChartScenarioSignal);
        dialog.applyClosePB->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("New Scenario 1"));
        const scen::Scenario& s = RM()->scenarioRef("New Scenario 1");
        QVERIFY(RM()->scenarioExists("New Scenario 1"));
        QVERIFY(s.runFromBaseline());
        QVERIFY(!s.setAsBaseline());
        QCOMPARE(s.demandSeries(), QStringLiteral("Baseline"));
        QCOMPARE(s.safetyStockSeries(), QStringLiteral("Baseline"));
        QCOMPARE(s.reports(), QStringList{"active"});
        QVERIFY(s.eventNames().isEmpty());
        QVERIFY(s.view().isEmpty());
        QVERIFY(g_boxes.isEmpty());
        // Leaves the shared model as it was found. addEventsPicker later expects its own new
        // dialog to carry the name "New Scenario 1" again.
        RM()->deleteScenario("New Scenario 1");
    }

    // The first three rows are refused for the name alone and leave the periods empty, which means
    // that no event row is added. The last has an acceptable name, so its message can only come
    // from the period check: P3 comes after P1.
    void refusalsStoreNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "" << "" << "" << "Could not create new scenario.";
        QTest::newRow("blank name") << "   " << "" << "" << "Could not create new scenario.";
        QTest::newRow("taken name") << "Base" << "" << "" << "Scenario with the name \"Base\" already exist.";
        QTest::newRow("To before From") << "Reversed" << "P3" << "P1" << "Invalid period range.";
    }

    void refusalsStoreNothing() {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const QStringList before = RM()->scenarioNames();
        ScenarioDialogImpl dialog(nullptr, false);
        dialog.nameLE->setText(name);
        // Adding the reversed row succeeds; the range P3 to P1 is judged only when OK is pressed.
        // This is what lets the dialog hold a mistake for the user to correct.
        if (!from.isEmpty()) QVERIFY(dialog.addEventRow("Strike", from, to, false));
        QSignalSpy added(RM(), &RiskManager::addNewChartScenarioSignal);
        dialog.applyClosePB->click();
        QCOMPARE(g_boxes, QStringList{message});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(added.count(), 0);
        QCOMPARE(RM()->scenarioNames(), before);
        // Everything entered stays in the dialog.
        QCOMPARE(dialog.nameLE->text(), name);
    }

    // The unknown value is written straight into the stored scenario, past the dialog. The combo
    // box then falls back to "Baseline", and OK stores what the box shows, so "Safety 9" is
    // replaced. The known "Demand 2", the period range, the scripts and the description must come
    // through the same OK untouched.
    void unknownSeriesOpensAndSavesAsBaseline() {
        // A series none of the entries carries.
        RM()->findScenario("Base")->setSafetyStockSeries("Safety 9");
        // In these tests true goes with a stored scenario that setScenario then loads, and false
        // with a new one.
        ScenarioDialogImpl dialog(nullptr, true);
        dialog.setScenario("Base");
        QCOMPARE(dialog.demandSeriesCbb->currentData().toString(), QStringLiteral("Demand 2"));
        QCOMPARE(dialog.safetyStockSeriesCbb->currentData().toString(), QStringLiteral("Baseline"));
        QCOMPARE(dialog.eventsTable->rowCount(), 1);
        QCOMPARE(qobject_cast<QComboBox*>(dialog.eventsTable->cellWidget(0, 1))->currentText(), QStringLiteral("P2"));
        QCOMPARE(qobject_cast<QComboBox*>(dialog.eventsTable->cellWidget(0, 2))->currentText(), QStringLiteral("P3"));
        dialog.applyClosePB->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const scen::Scenario& s = RM()->scenarioRef("Base");
        QCOMPARE(s.safetyStockSeries(), QStringLiteral("Baseline"));
        QCOMPARE(s.demandSeries(), QStringLiteral("Demand 2"));
        QCOMPARE(s.eventPeriodRange("Strike"), scen::PeriodRange("P2", "P3"));
        QCOMPARE(s.startScripts(), QStringList{"start.scr"});
        QCOMPARE(s.description(), QStringLiteral("what if"));
    }

    // A description left as it is comes back unchanged, even when it reads like markup; an edited
    // plain one is stored as typed.
    void scenarioDescriptionKeptUnlessEdited_data() {
        QTest::addColumn<QString>("description");
        QTest::newRow("tag") << "Line <b>2</b> down";
        QTest::newRow("line break tag") << "before<br>after";
        QTest::newRow("plain") << "plain text";
    }

    // Works in three stages: create the scenario with the typed text, reopen it twice and press OK
    // without touching the text, then append to the text if it is plain. Each stage uses a fresh
    // dialog, so the description has to come from the stored scenario.
    void scenarioDescriptionKeptUnlessEdited() {
        QFETCH(QString, description);
        // Built from the row's tag, giving for instance "Described tag", so that each data row
        // works on a scenario of its own.
        const QString name = QStringLiteral("Described ") + QString::fromLatin1(QTest::currentDataTag());
        {
            ScenarioDialogImpl dialog(nullptr, false);
            dialog.nameLE->setText(name);
            dialog.descrTE->setFocus();
            // Entered as key presses because QTextEdit::setText guesses the format and would take
            // "<b>" as markup instead of as characters.
            QTest::keyClicks(dialog.descrTE, description);
            dialog.applyClosePB->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(RM()->scenarioRef(name).description(), description);
        for (int reopening = 0; reopening < 2; ++reopening) {
            ScenarioDialogImpl dialog(nullptr, true);
            dialog.setScenario(name);
            // Changes something other than the description, so each of the two OKs has a real edit
            // to store while the text must stay the same.
            dialog.setBaselineCB->click();
            dialog.applyClosePB->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(RM()->scenarioRef(name).description(), description);
        }
        // Qt takes "Line <b>2</b> down" and "before<br>after" for rich text, so only the "plain"
        // row gets here. It ends as "plain text now".
        if (!Qt::mightBeRichText(description)) {
            ScenarioDialogImpl dialog(nullptr, true);
            dialog.setScenario(name);
            dialog.descrTE->setFocus();
            // The cursor of a freshly filled text edit is at the start; without the move the new
            // words would go in front of the old text.
            dialog.descrTE->moveCursor(QTextCursor::End);
            QTest::keyClicks(dialog.descrTE, " now");
            dialog.applyClosePB->click();
            QCOMPARE(RM()->scenarioRef(name).description(), description + " now");
        }
        QVERIFY(g_boxes.isEmpty());
        RM()->deleteScenario(name);
    }

    // Covers two levels of acceptance. OK in the options dialog hands its script lists to the
    // scenario dialog, but the stored scenario changes only when that dialog is accepted in turn,
    // so Cancel there must drop the added script.
    void cancelAfterAcceptedScriptsKeepsStoredScripts() {
        // Stands in for the file dialog and returns a fixed path whatever it is asked. It stays
        // installed until it is replaced, hence the reset at the end of the test.
        SetScenarioFileChooser([](QWidget*, const QString&, const QString&, const QString&) {
            return QStringLiteral("/tmp/extra.scr");
        });
        ScenarioDialogImpl dialog(nullptr, true);
        dialog.setScenario("Base");
        // A failed check inside the handler returns from the handler alone. Since the flag is set
        // on its last line, testing it afterwards proves that the options dialog was opened and
        // that the handler ran to its end.
        bool ran = false;
        g_dialog = [&ran](QDialog* d) {
            auto* options = qobject_cast<ScenarioOptionsDialogImpl*>(d);
            QVERIFY(options);
            QVERIFY(!options->editPreScriptPB->isEnabled());
            options->addPreScriptPB->click();
            options->applyClosePB->click();
            ran = true;
        };
        dialog.optionsPB->click();
        QVERIFY(ran);
        QCOMPARE(dialog.preScripts(), (QStringList{"start.scr", "/tmp/extra.scr"}));
        dialog.cancelPB->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(RM()->scenarioRef("Base").startScripts(), QStringList{"start.scr"});
        SetScenarioFileChooser(nullptr);
    }

    void duplicateScriptIsRefused_data() {
        QTest::addColumn<QStringList>("pre");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QString>("message");
        // The second entry equals the first once its blanks are removed, and the message quotes
        // the trimmed form.
        QTest::newRow("trimmed twin") << QStringList{"x", " x "} << QStringList{}
                                      << "Script \"x\" appears more than once in the scenario.";
        // Both lists hold a twin, yet only "a" is reported: the first duplicate found ends the
        // check, and the pre list is looked at before the post list.
        QTest::newRow("pre list first") << QStringList{"a", "a"} << QStringList{"b", "b"}
                                        << "Script \"a\" appears more than once in the scenario.";
        // Names are compared with case, so "x" and "X" are two scripts. The row after this one
        // shows that the same script may stand once in each list.
        QTest::newRow("case differs") << QStringList{"x", "X"} << QStringList{} << "";
        QTest::newRow("both lists once") << QStringList{"x"} << QStringList{"x"} << "";
    }

    void duplicateScriptIsRefused() {
        QFETCH(QStringList, pre);
        QFETCH(QStringList, post);
        QFETCH(QString, message);
        ScenarioOptionsDialogImpl options(nullptr, pre, post);
        options.applyClosePB->click();
        // An empty message in the data stands for acceptance: no box may appear and the dialog
        // must close as accepted. Otherwise exactly one box is expected and the dialog must not be
        // accepted.
        QCOMPARE(g_boxes, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(options.result() == QDialog::Accepted, message.isEmpty());
    }

    // The handler runs within the click on the add button, so the table is checked after the
    // picker has closed. Apply adds the event and leaves the picker open, which lets the second
    // press find "Promo" already listed. Cancelling afterwards does not take back the row that was
    // applied.
    void addEventsPicker() {
        ScenarioDialogImpl dialog(nullptr, false);
        g_dialog = [](QDialog* d) {
            auto* picker = qobject_cast<AddEventsToScenarioDialogImpl*>(d);
            QVERIFY(picker);
            QTreeWidgetItem* top = picker->selectEventLV->topLevelItem(0);
            picker->selectEventLV->setCurrentItem(top);
            QVERIFY(!picker->applyPB->isEnabled());
            // The tree is three levels deep here, and the event is the first leaf under the first
            // group. The top entry is a heading, so selecting it leaves Apply disabled.
            QTreeWidgetItem* promo = top->child(0)->child(0);
            QCOMPARE(promo->text(0), QStringLiteral("Promo"));
            picker->selectEventLV->setCurrentItem(promo);
            picker->applyPB->click();
            picker->applyPB->click();  // already listed: the warning
            picker->cancelPB->click();
        };
        dialog.addEventPB->click();
        QCOMPARE(dialog.eventsTable->rowCount(), 1);
        QCOMPARE(g_boxes, QStringList{"Event \"Promo\" is already in scenario \"New Scenario 1\"."});
        // A new row spans the whole period range.
        QCOMPARE(qobject_cast<QComboBox*>(dialog.eventsTable->cellWidget(0, 1))->currentText(), QStringLiteral("P1"));
        QCOMPARE(qobject_cast<QComboBox*>(dialog.eventsTable->cellWidget(0, 2))->currentText(), QStringLiteral("P3"));
        dialog.deleteEventPB->click();
        QCOMPARE(dialog.eventsTable->rowCount(), 0);
        // Pressed once more with no row left. Nothing is checked afterwards; the click only has to
        // return.
        dialog.deleteEventPB->click();
    }

    void reportsPickerAndDelete() {
        ScenarioDialogImpl dialog(nullptr, false);
        dialog.reportsListWidget->setCurrentRow(0);
        QVERIFY(!dialog.deleteReportPB->isEnabled());  // an active report stays
        g_dialog = [](QDialog* d) {
            auto* picker = qobject_cast<AddReportsToScenarioDialogImpl*>(d);
            QVERIFY(picker);
            QTreeWidgetItem* top = picker->selectReportLV->topLevelItem(0);
            picker->selectReportLV->setCurrentItem(top);
            QVERIFY(!picker->okPB->isEnabled());
            QTreeWidgetItem* active = nullptr;
            QTreeWidgetItem* inactive = nullptr;
            // The two reports are looked up by their text, so the test does not depend on the
            // order in which the picker lists them.
            for (int i = 0; i < top->childCount(); ++i) {
                if (top->child(i)->text(0) == "active") active = top->child(i);
                if (top->child(i)->text(0) == "inactive") inactive = top->child(i);
            }
            QVERIFY(active && inactive);
            QVERIFY(active->isDisabled());  // already listed
            QVERIFY(!inactive->isDisabled());
            picker->selectReportLV->setCurrentItem(inactive);
            QVERIFY(picker->okPB->isEnabled());
            picker->okPB->click();
            // The entry is disabled as soon as it has been added, so the same report cannot be
            // chosen twice.
            QVERIFY(inactive->isDisabled());
        };
        dialog.addReportPB->click();
        QCOMPARE(dialog.reportNames(), (QStringList{"active", "inactive"}));
        // The added report comes after the active one, so row 1 is "inactive". Unlike row 0 it can
        // be deleted, which returns the list to its first state.
        dialog.reportsListWidget->setCurrentRow(1);
        QVERIFY(dialog.deleteReportPB->isEnabled());
        dialog.deleteReportPB->click();
        QCOMPARE(dialog.reportNames(), QStringList{"active"});
        QCOMPARE(dialog.reportsListWidget->count(), 1);
    }

    // ---- Event dialog.

    void blankEventNameIsRefused() {
        EventDialogImpl dialog(scen::kPlannedEvent, nullptr, "EventTabWidget");
        QCOMPARE(dialog.nameLE->text(), QStringLiteral("New Event 1"));
        // Not empty but made of blanks only, so a plain test for an empty string would let it
        // through.
        dialog.nameLE->setText("   ");
        dialog.okButton->click();
        QCOMPARE(g_boxes, QStringList{"Event name cannot be null."});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!RM()->eventExists("   "));
    }

    // A description is plain text: one that reads like markup comes back as it was typed, and
    // one typed anew is stored as typed, through a reopening.
    void eventDescriptionComesBackAsTyped_data() {
        QTest::addColumn<QString>("description");
        QTest::newRow("tag") << "Line <b>2</b> down";
        QTest::newRow("line break tag") << "before<br>after";
        // The hard case for repeated storing: read as markup this would come back as "R&D", and
        // escaped once more at each OK it would grow. Both the characters and the entity have to
        // survive as typed.
        QTest::newRow("entity") << "<p>R&amp;D</p>";
        QTest::newRow("lines") << "first\nsecond";
        QTest::newRow("plain") << "plain text";
    }

    void eventDescriptionComesBackAsTyped() {
        QFETCH(QString, description);
        const QString name = QStringLiteral("Described ") + QString::fromLatin1(QTest::currentDataTag());
        {
            EventDialogImpl dialog(scen::kPlannedEvent, nullptr, "EventTabWidget");
            dialog.nameLE->setText(name);
            dialog.descrTE->setFocus();
            // Clears whatever the new dialog put into the field, so that the stored text can only
            // be what is typed below.
            dialog.descrTE->selectAll();
            QTest::keyClick(dialog.descrTE, Qt::Key_Delete);
            for (const QString& line : description.split(QLatin1Char('\n'))) {
                // An empty document still counts one character, its closing paragraph mark. For
                // "first\nsecond" the count is 1 before "first", so no Return is sent; it is 6
                // before "second", so one Return separates the two lines.
                if (dialog.descrTE->document()->characterCount() > 1) QTest::keyClick(dialog.descrTE, Qt::Key_Return);
                QTest::keyClicks(dialog.descrTE, line);
            }
            dialog.okButton->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(RM()->eventRef(name).description(), description);
        // Two rounds of OK without an edit. One round could hide a change that shows only when
        // text the dialog itself has stored is read and stored again.
        for (int reopening = 0; reopening < 2; ++reopening) {
            EventDialogImpl dialog(RM()->eventRef(name), nullptr, "EventTabWidget");
            QCOMPARE(dialog.descrTE->toPlainText(), description);
            dialog.okButton->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(RM()->eventRef(name).description(), description);
        }
        QVERIFY(g_boxes.isEmpty());
        RM()->deleteEvent(name);
    }

    // Each press of the add button opens two dialogs in turn, the type picker and then the find
    // and replace dialog, and one handler answers both by looking at the type of the dialog.
    void newQueriesAreNamedAndEnginesCleared() {
        EventDialogImpl dialog(scen::kPlannedEvent, nullptr, "EventTabWidget");
        QStringList seen;
        int step = 0;
        g_dialog = [&](QDialog* d) {
            if (auto* picker = qobject_cast<ListPicker*>(d)) {
                QVERIFY(!picker->okButton()->isEnabled());
                const QList<QListWidgetItem*> items = picker->list()->findItems("Supply", Qt::MatchExactly);
                QCOMPARE(items.size(), 1);
                QVERIFY(picker->list()->findItems("Arc", Qt::MatchExactly).size() == 1);
                QVERIFY(picker->list()->findItems("Node", Qt::MatchExactly).isEmpty());
                picker->list()->setCurrentItem(items.first());
                picker->okButton()->click();
                return;
            }
            auto* mc = qobject_cast<MatchChangeUIDialog*>(d);
            QVERIFY(mc);
            // While the find and replace dialog is open, the match context and the replace state
            // point at the query being edited. Both must be null again once it has closed, or they
            // would go on pointing at a query of an event that may be dropped.
            QVERIFY(GetMatchContext()->query != nullptr);
            QVERIFY(GetReplaceState().change != nullptr);
            QVERIFY(mc->findHalf()->grid());
            seen << mc->nameField()->text();
            // The counter is 0 in the first find and replace dialog and 1 in the second, so only
            // the second tries the taken name. The refusal leaves the dialog open, and the same
            // handler can then enter another name; its blanks are gone from the stored "Second".
            if (step++ == 1) {
                // Renaming the second query to the first one's name is refused.
                mc->nameField()->setText(seen.first());
                mc->okButton()->click();
                QCOMPARE(g_boxes, QStringList{"Match change names cannot be duplicates."});
                QVERIFY(mc->result() != QDialog::Accepted);
                mc->nameField()->setText(" Second ");
            }
            mc->okButton()->click();
        };
        dialog.mcAddPB->click();
        QVERIFY(GetMatchContext()->query == nullptr);
        QVERIFY(GetReplaceState().change == nullptr);
        dialog.mcAddPB->click();
        // These are the names proposed when the dialogs opened, recorded before any renaming. The
        // number at the end rises with each query added.
        QCOMPARE(seen, (QStringList{"Unnamed_Find_Replace_Supply_0", "Unnamed_Find_Replace_Supply_1"}));
        QCOMPARE(QueryNames(dialog.workingEvent()), (QStringList{"Unnamed_Find_Replace_Supply_0", "Second"}));
        QCOMPARE(dialog.mcLB->count(), 2);
        // Untouched grids store no values.
        QCOMPARE(dialog.workingEvent().match("Second"), scen::ValuePairs{});
        QCOMPARE(dialog.workingEvent().change("Second"), scen::ValuePairs{});
        QVERIFY(GetMatchContext()->query == nullptr);
        QVERIFY(GetReplaceState().change == nullptr);
        dialog.cancelButton->click();
    }

    void cancelLeavesStoredEventUnchanged() {
        const scen::Event& stored = RM()->eventRef("Strike");
        QCOMPARE(QueryNames(stored), QStringList{"Fewer"});
        // The addresses are kept as well as the contents, so that the checks at the end notice a
        // stored query that was replaced by an equal one. The values are copied into a variable of
        // their own, because the reference to the stored event would show any change made to it.
        MatchChange* storedQuery = stored.findReplaceQueries().first();
        LoadSave* storedMatch = storedQuery->matchRecord;
        const scen::ValuePairs storedValues = stored.match("Fewer");
        {
            EventDialogImpl dialog(stored, nullptr, "EventTabWidget");
            // The name of an event that is already stored is locked, and a query can be edited
            // only after it has been selected in the list.
            QVERIFY(!dialog.nameLE->isEnabled());
            QVERIFY(!dialog.mcEditPB->isEnabled());
            // The summary of the stored query.
            g_dialog = [](QDialog* d) {
                auto* summary = qobject_cast<FindReplaceSummaryDialogImpl*>(d);
                QVERIFY(summary);
                QCOMPARE(summary->findLB->item(0)->text(), QStringLiteral("Type = Supply"));
                QVERIFY(summary->findLB->count() >= 1);
                QVERIFY(!summary->queryNameEdit->isEnabled());
                summary->okPB->click();
            };
            dialog.mcLB->setCurrentRow(0);
            QVERIFY(dialog.mcEditPB->isEnabled());
            dialog.mcEditPB->click();
            // Delete it (Yes), then add another one, then change the import files.
            g_boxAnswer = QMessageBox::Yes;
            dialog.mcDeletePB->click();
            QCOMPARE(dialog.mcLB->count(), 0);
            QVERIFY(dialog.workingEvent().findReplaceQueries().isEmpty());
            // One handler serves both clicks that follow: adding a query opens the picker and the
            // find and replace dialog, and the options button opens the dialog whose only import
            // file is deleted, with Yes still set as the answer.
            g_dialog = [](QDialog* d) {
                if (auto* picker = qobject_cast<ListPicker*>(d)) {
                    picker->list()->setCurrentRow(0);
                    picker->okButton()->click();
                } else if (auto* mc = qobject_cast<MatchChangeUIDialog*>(d)) {
                    mc->okButton()->click();
                } else if (auto* options = qobject_cast<EventOptionsDialogImpl*>(d)) {
                    options->importLB->setCurrentIndex(options->importLB->model()->index(0, 0));
                    options->importDeletePB->click();
                    options->buttonOk->click();
                }
            };
            dialog.mcAddPB->click();
            QCOMPARE(dialog.mcLB->count(), 1);
            dialog.mcOptionsPB->click();
            QVERIFY(dialog.workingEvent().importFiles().isEmpty());
            dialog.cancelButton->click();
        }
        // Checked after the dialog has been destroyed, so it also covers what its destructor
        // releases: the stored query and its match record must still be the same objects.
        const scen::Event& after = RM()->eventRef("Strike");
        QCOMPARE(QueryNames(after), QStringList{"Fewer"});
        QCOMPARE(after.findReplaceQueries().first(), storedQuery);
        QCOMPARE(after.findReplaceQueries().first()->matchRecord, storedMatch);
        QCOMPARE(after.match("Fewer"), storedValues);
        QCOMPARE(after.importFiles(), QStringList{"strike.imp"});
    }

    // Goes three dialogs deep: event, query summary, find and replace. The new name and value must
    // show in the summary and in the event dialog's working copy, while the stored event keeps
    // "All arcs" because the outermost dialog is cancelled.
    void summaryEditRenamesInWorkingEventOnly() {
        EventDialogImpl dialog(RM()->eventRef("Promo"), nullptr, "EventTabWidget");
        QString typedLabel;
        g_dialog = [&typedLabel](QDialog* d) {
            auto* summary = qobject_cast<FindReplaceSummaryDialogImpl*>(d);
            QVERIFY(summary);
            QCOMPARE(summary->findLB->item(0)->text(), QStringLiteral("Type = Arc"));
            // Replaces the handler from within itself, so that the dialog opened by the edit
            // button reaches the inner one. The outer handler goes on undisturbed because the
            // runner is executing a copy of it.
            g_dialog = [&typedLabel](QDialog* inner) {
                auto* mc = qobject_cast<MatchChangeUIDialog*>(inner);
                QVERIFY(mc);
                QCOMPARE(mc->windowTitle(), QStringLiteral("Find and Replace - Arc"));
                QCOMPARE(mc->nameField()->text(), QStringLiteral("All arcs"));
                MatrixTableWidget* grid = mc->findHalf()->grid();
                QVERIFY(grid && grid->rowCount() > 0);
                const int row = grid->rowLabels().indexOf(QRegularExpression("^Name.*"));
                QVERIFY(row >= 0);
                // The complete label is read from the grid because the summary line and the stored
                // pair are both built with it.
                typedLabel = grid->rowLabels()[row];
                // The blanks are there to be removed: the summary and the stored value are both
                // expected to read "Hub*".
                grid->item(row, 0)->setText("  Hub*  ");
                mc->nameField()->setText(" Renamed ");
                mc->okButton()->click();
                QCOMPARE(mc->result(), int(QDialog::Accepted));
            };
            summary->editPB->click();
            QCOMPARE(summary->queryNameEdit->text(), QStringLiteral("Renamed"));
            const QString wanted = typedLabel + " = Hub*";
            QVERIFY(!summary->findLB->findItems(wanted, Qt::MatchExactly).isEmpty());
            summary->okPB->click();
        };
        dialog.mcLB->setCurrentRow(0);
        dialog.mcEditPB->click();
        QCOMPARE(QueryNames(dialog.workingEvent()), QStringList{"Renamed"});
        QCOMPARE(dialog.mcLB->item(0)->text(), QStringLiteral("Renamed"));
        // The values are held under the query's name, so the rename has to move them. Asking for
        // the old name gives an empty list.
        QVERIFY(dialog.workingEvent().match("All arcs").isEmpty());
        QVERIFY(dialog.workingEvent().match("Renamed").contains(qMakePair(typedLabel, QStringLiteral("Hub*"))));
        dialog.cancelButton->click();
        QCOMPARE(QueryNames(RM()->eventRef("Promo")), QStringList{"All arcs"});
        QVERIFY(RM()->eventRef("Promo").match("Renamed").isEmpty());
    }

    // Works on an event that was never given to the manager, so the result is read from the
    // dialog's own copy. The row count goes from 3, unchanged after No, to 2 once the blank row is
    // deleted, and back to 3 with the added empty row; OK then keeps 2 paths.
    void eventOptionsKeepNonBlankRows() {
        scen::Event event("E", scen::kPlannedEvent, QString());
        event.setImportFiles({"a.imp", "  ", " b.imp "});
        EventOptionsDialogImpl options(event, nullptr);
        QVERIFY(!options.importDeletePB->isEnabled());
        QAbstractItemModel* model = options.importLB->model();
        // "No" keeps a named file; a blank row goes without a question.
        g_boxAnswer = QMessageBox::No;
        options.importLB->setCurrentIndex(model->index(0, 0));
        QVERIFY(options.importDeletePB->isEnabled());
        options.importDeletePB->click();
        QCOMPARE(g_boxes, QStringList{"Are you sure you want to delete \"a.imp\"?"});
        QCOMPARE(model->rowCount(), 3);
        options.importLB->setCurrentIndex(model->index(1, 0));
        options.importDeletePB->click();
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(model->rowCount(), 2);
        // A cancelled file choice leaves an empty row, dropped on OK.
        SetScenarioFileChooser([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        options.importAddPB->click();
        QCOMPARE(model->rowCount(), 3);
        options.buttonOk->click();
        SetScenarioFileChooser(nullptr);
        // A path is kept without the blanks around it, as a save and reload give it back.
        QCOMPARE(options.event().importFiles(), (QStringList{"a.imp", "b.imp"}));
    }

    void pickFromListCancelled() {
        g_dialog = [](QDialog* d) { d->reject(); };
        // The result is a null string, which callers can tell from an entry that was picked.
        QVERIFY(PickFromList({"a", "b"}, "t", nullptr).isNull());
    }

    // The Views list shows the model's views but not the one the program keeps while blocks are
    // open: it deletes that one itself.
    void viewsListLeavesOutTheProgramsOwnView() {
        // Builds two ordinary views and then has the program save its own, which the lookup by
        // LastViewName confirms. Without that check the list could look right merely because there
        // was nothing to leave out.
        Root* root = CurrentModelRoot();
        View* alpha = CreateView(root, "Alpha");
        View* beta = CreateView(root, "Beta");
        QVERIFY(alpha && beta);
        SaveViewAndSelection(root);
        QVERIFY(FindViewByName(root, LastViewName));
        {
            ScenarioDialogImpl dialog(nullptr, false);
            QStringList shown;
            for (int i = 0; i < dialog.viewsList->count(); ++i) shown << dialog.viewsList->item(i)->text();
            QCOMPARE(shown, (QStringList{"Alpha", "Beta"}));
        }
        // Ends the saved state before the two views are deleted, so that the model is left for the
        // later tests without them.
        RestoreViewAndSelection(root);
        DeleteView(root, beta);
        DeleteView(root, alpha);
    }

    // A range the scenario keeps for an event it does not link (the run applies it for an unplanned
    // event) has no row in the dialog: OK keeps it; a deleted row's range goes.
    void okKeepsTheRangesOfEventsNotLinked() {
        // Only "Strike" is linked. "Promo" gets a range without a link, which the manager accepts,
        // so the scenario has two ranges but the dialog shows one row.
        QVERIFY(RM()->createScenario("Ranged", QString()));
        QVERIFY(RM()->linkEventToScenario("Strike", "Ranged"));
        QVERIFY(RM()->setEventPeriodRange("Strike", "Ranged", scen::PeriodRange("P2", "P3")));
        QVERIFY(RM()->setEventPeriodRange("Promo", "Ranged", scen::PeriodRange("P1", "P2")));
        // The order matters: the first pass must leave the "Strike" row in place for the second
        // one to delete.
        for (bool deleteRow : {false, true}) {
            ScenarioDialogImpl dialog(nullptr, true);
            dialog.setScenario("Ranged");
            QCOMPARE(dialog.eventsTable->rowCount(), 1);
            if (deleteRow) {
                dialog.eventsTable->selectRow(0);
                dialog.deleteEventPB->click();
            }
            dialog.applyClosePB->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // "Promo" is expected in both passes. "Strike" joins it only when its row was kept, so
            // the map has two entries in the first pass and one in the second.
            scen::PeriodRangeMap expected{{"Promo", scen::PeriodRange("P1", "P2")}};
            if (!deleteRow) expected.insert("Strike", scen::PeriodRange("P2", "P3"));
            QCOMPARE(RM()->scenarioRef("Ranged").eventPeriodRanges(), expected);
        }
        QVERIFY(RM()->deleteScenario("Ranged"));
    }

    // Whatever is done in a dialog and the dialogs it opens, Cancel leaves the model as its file has
    // it and not marked modified (the query grids store values as they are typed).
    void cancelLeavesTheModelUnchangedAndUnmarked() {
        SetScenarioFileChooser([](QWidget*, const QString&, const QString&, const QString&) {
            return QStringLiteral("/tmp/chosen.imp");
        });
        g_boxAnswer = QMessageBox::Yes;
        // Types into both halves of the query, the find side and the replace side, and accepts it,
        // so that there are real values for the outer Cancel to discard. The handlers take it by
        // value, as they are kept in a global.
        const auto typeQuery = [](MatchChangeUIDialog* mc) {
            TypeIntoRow(mc->findHalf()->grid(), "Name", "S");
            TypeIntoRow(mc->replaceHalf()->grid(), "Max", "70");
            mc->okButton()->click();
        };
        // Each flow opens its own dialog, makes changes at every level it reaches, accepts the
        // nested dialogs and cancels the outer one. The name beside it is what a failure prints.
        const QList<QPair<const char*, std::function<void()>>> flows = {
            {"new scenario", [] {
                 ScenarioDialogImpl dialog(nullptr, false);
                 g_dialog = [](QDialog* d) {
                     if (auto* picker = qobject_cast<AddEventsToScenarioDialogImpl*>(d)) {
                         picker->selectEventLV->setCurrentItem(picker->selectEventLV->topLevelItem(0)->child(0)->child(0));
                         picker->okPB->click();
                     } else if (auto* options = qobject_cast<ScenarioOptionsDialogImpl*>(d)) {
                         options->addPreScriptPB->click();
                         options->applyClosePB->click();
                     }
                 };
                 dialog.addEventPB->click();
                 dialog.optionsPB->click();
                 dialog.setBaselineCB->click();
                 dialog.cancelPB->click();
             }},
            {"scenario properties", [] {
                 ScenarioDialogImpl dialog(nullptr, true);
                 dialog.setScenario("Base");
                 dialog.eventsTable->selectRow(0);
                 dialog.deleteEventPB->click();
                 dialog.demandSeriesCbb->setCurrentIndex(0);
                 dialog.cancelPB->click();
             }},
            {"new event", [typeQuery] {
                 EventDialogImpl dialog(scen::kPlannedEvent, nullptr, "EventTabWidget");
                 g_dialog = [typeQuery](QDialog* d) {
                     if (auto* picker = qobject_cast<ListPicker*>(d)) {
                         picker->list()->setCurrentItem(picker->list()->findItems("Supply", Qt::MatchExactly).first());
                         picker->okButton()->click();
                     } else if (auto* mc = qobject_cast<MatchChangeUIDialog*>(d)) {
                         typeQuery(mc);
                     } else if (auto* options = qobject_cast<EventOptionsDialogImpl*>(d)) {
                         options->importAddPB->click();
                         options->buttonOk->click();
                     }
                 };
                 dialog.mcAddPB->click();
                 QCOMPARE(dialog.mcLB->count(), 1);
                 dialog.mcOptionsPB->click();
                 dialog.cancelButton->click();
             }},
            {"event properties", [typeQuery] {
                 EventDialogImpl dialog(RM()->eventRef("Strike"), nullptr, "EventTabWidget");
                 g_dialog = [typeQuery](QDialog* d) {
                     auto* summary = qobject_cast<FindReplaceSummaryDialogImpl*>(d);
                     QVERIFY(summary);
                     // From here on the handler answers the find and replace dialog that the
                     // summary's edit button opens; the summary itself is already being handled by
                     // the copy in progress.
                     g_dialog = [typeQuery](QDialog* inner) {
                         if (auto* mc = qobject_cast<MatchChangeUIDialog*>(inner)) typeQuery(mc);
                     };
                     summary->editPB->click();
                     summary->okPB->click();
                 };
                 dialog.mcLB->setCurrentRow(0);
                 dialog.mcEditPB->click();
                 dialog.cancelButton->click();
             }},
        };
        const QString path = dir_.path() + "/cancelled.sym";
        const QByteArray before = SavedModelText(path);
        for (const auto& [name, flow] : flows) {
            // Both flags are cleared before every flow, so that a mark found afterwards belongs to
            // that flow. They are read before the model is saved for the comparison, which keeps
            // the save from influencing them.
            SetModelModified(false);
            SetDocumentModified(false);
            flow();
            g_dialog = nullptr;
            QVERIFY2(!IsModelModified() && !IsDocumentModified(), name);
            QCOMPARE(SavedModelText(path), before);
        }
        SetScenarioFileChooser(nullptr);
    }

    // ---- What OK stores, through a save and a reload of the model (last: they replace the model).

    // A new name is taken as the model file keeps it (no white space around it, a double quote as
    // a single one), so a name that would reload as a taken one is refused, and every name reloads
    // as it was.
    void newNamesAreTheNamesTheModelFileKeeps() {
        // Gives back whether OK was accepted. A refused name shows up as false here and as a text
        // in g_boxes.
        const auto newScenario = [](const QString& typed) {
            ScenarioDialogImpl dialog(nullptr, false);
            dialog.nameLE->setText(typed);
            dialog.applyClosePB->click();
            return dialog.result() == QDialog::Accepted;
        };
        const auto newEvent = [](uint32_t type, const QString& typed) {
            EventDialogImpl dialog(type, nullptr, "EventTabWidget");
            dialog.nameLE->setText(typed);
            dialog.okButton->click();
            return dialog.result() == QDialog::Accepted;
        };
        // Stored as "Say 'hi'": the outer blanks go and the double quotes become single ones. The
        // next attempt differs only by blanks at its end and therefore meets the same name.
        QVERIFY(newScenario(" Say \"hi\" "));
        QVERIFY(RM()->scenarioExists("Say 'hi'"));
        QVERIFY(!newScenario("Say 'hi'  "));
        QCOMPARE(g_boxes, QStringList{"Scenario with the name \"Say 'hi'\" already exist."});
        g_boxes.clear();
        QVERIFY(newEvent(scen::kPlannedEvent, "Cut \"S\""));
        QVERIFY(RM()->eventExists("Cut 'S'"));
        // The taken name belongs to a planned event and this one is unplanned, so a name has to be
        // unique across both kinds.
        QVERIFY(!newEvent(scen::kUnplannedEvent, " Cut 'S'"));
        QCOMPARE(g_boxes, QStringList{"Event with the name \"Cut 'S'\" already exist."});
        // The lists are copies and outlive the reload, so the names from before can be compared
        // with those read back from the file.
        const QStringList scenarios = RM()->scenarioNames();
        const QStringList planned = RM()->plannedEventNames(), unplanned = RM()->unplannedEventNames();
        QVERIFY(SaveAndReload());
        QCOMPARE(RM()->scenarioNames(), scenarios);
        QCOMPARE(RM()->plannedEventNames(), planned);
        QCOMPARE(RM()->unplannedEventNames(), unplanned);
    }

    // Script paths typed with blanks around them are stored as the model file gives them back, and a
    // blank row not at all: the run would fail to open them until the model is reloaded.
    void typedScriptPathsAreStoredTrimmed() {
        SetScenarioFileChooser([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        // Adds a row and fills it as a user would. The chooser returns nothing, so the new row is
        // left empty with its editor open, and that editor is found as the list's line edit.
        const auto typeRow = [](QPushButton* add, QTreeView* list, const QString& text) {
            add->click();
            auto* editor = list->findChild<QLineEdit*>();
            QVERIFY(editor);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The view commits a Return from its event queue; the closed editor goes then, so
            // that the next row's is the only one.
            QCoreApplication::processEvents();
            // Deleting a closed editor is a deferred event, which processEvents does not deliver
            // on its own; it has to be sent explicitly, or the search for the next row's editor
            // could find the old one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        {
            ScenarioDialogImpl dialog(nullptr, false);
            dialog.nameLE->setText("Scripted");
            g_dialog = [&typeRow](QDialog* d) {
                auto* options = qobject_cast<ScenarioOptionsDialogImpl*>(d);
                QVERIFY(options);
                typeRow(options->addPreScriptPB, options->preScriptsLB, "  ");
                typeRow(options->addPreScriptPB, options->preScriptsLB, " /tmp/pre.scr ");
                typeRow(options->addPostScriptPB, options->postScriptsLB, "/tmp/post.scr  ");
                // Until OK the dialog still holds the rows exactly as typed, the blank one
                // included. The cleaned lists are checked on the stored scenario further down.
                QCOMPARE(options->preScripts(), (QStringList{"  ", " /tmp/pre.scr "}));
                options->applyClosePB->click();
                QCOMPARE(options->result(), int(QDialog::Accepted));
            };
            dialog.optionsPB->click();
            dialog.applyClosePB->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        SetScenarioFileChooser(nullptr);
        // The first pass checks what OK stored and then reloads; the second checks what the file
        // gave back. The scenario is looked up again in each pass because the reload replaces the
        // model.
        for (int reloaded = 0; reloaded < 2; ++reloaded) {
            const scen::Scenario& s = RM()->scenarioRef("Scripted");
            QCOMPARE(s.startScripts(), QStringList{"/tmp/pre.scr"});
            QCOMPARE(s.endScripts(), QStringList{"/tmp/post.scr"});
            if (reloaded == 0) QVERIFY(SaveAndReload());
        }
    }

    // The longest name the model file reads back is as long as the name field takes; a description
    // of any length reloads whole.
    void longNamesAndDescriptionsReloadWhole() {
        QString description;
        // Gives 10 pieces of 30 characters and 50 of 31, so 1850 in all, and 1853 with the closing
        // "end". The numbers make each piece different, and the last word shows whether the tail
        // was cut off.
        for (int i = 0; i < 60; ++i) description += QStringLiteral("line %1 of a long description, ").arg(i);
        description += QStringLiteral("end");
        const QString name(kMaxScenarioNameLength, QLatin1Char('n'));
        {
            ScenarioDialogImpl dialog(nullptr, false);
            // The proposed name has to go first, or it would take up part of the field's length.
            dialog.nameLE->clear();
            dialog.nameLE->setFocus();
            // Types more than the field takes. The surplus is ignored, which leaves exactly
            // kMaxScenarioNameLength letters.
            QTest::keyClicks(dialog.nameLE, QString(300, QLatin1Char('n')));
            QCOMPARE(dialog.nameLE->text(), name);
            dialog.descrTE->setFocus();
            QTest::keyClicks(dialog.descrTE, description);
            dialog.applyClosePB->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QVERIFY(RM()->scenarioExists(name));
        // Its copy's name would be longer than the file takes.
        QVERIFY(!RM()->duplicateScenario(name));
        {
            EventDialogImpl dialog(scen::kUnplannedEvent, nullptr, "EventTabWidget");
            dialog.nameLE->setText("Told");
            dialog.descrTE->setFocus();
            QTest::keyClicks(dialog.descrTE, description);
            dialog.okButton->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QStringList scenarios = RM()->scenarioNames();
        QVERIFY(SaveAndReload());
        QCOMPARE(RM()->scenarioNames(), scenarios);
        QCOMPARE(RM()->scenarioRef(name).description(), description);
        QCOMPARE(RM()->eventRef("Told").description(), description);
        QVERIFY(g_boxes.isEmpty());
    }

};

TAV_QTEST_GROUP_MAIN(ScenarioDialogsTest)
#include "scenario_dialogs_test.moc"
#include "shell/gui/tests/qtest_group.h"
