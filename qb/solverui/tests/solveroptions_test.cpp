// The option dialogs behind the solve configuration's "Options..." buttons (the heuristics, the
// batch scripts, the capital asset limits) and the heuristic reset of the Replace menu, driven from
// their buttons on the example model (three periods).
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cstring>
#include <functional>

#include "console/hooks.h"
#include "console/scriptids.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "display/gdisplay.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "solver/solve.h"
#include "solverui/batchscripts.h"
#include "solverui/heuristicoptions.h"
#include "solverui/heurresetdialog.h"
#include "solverui/kofnoptions.h"
#include "solverui/settingwidgets.h"
#include "solverui/solveconfig.h"
#include "solverui/solverui.h"

namespace {

// The text of each message box in the order shown, added by Runner and emptied before each test.
// The tests read it with value(n), which gives an empty string past the end, so a message that
// never came fails a comparison instead of reading out of range.
QStringList g_optionsTexts;
// The return value handed to each message box. The tests leave it at 1 to go on and set it to 2
// for "No".
int g_answer = 1;
// What the runner does with a dialog other than a message box (null: reject it).
std::function<void(QDialog*)> g_fill;

// Answers the dialogs in place of a user. A message box is noted and answered here without
// reaching g_fill, so a g_fill callback may click a button that raises a message box: the nested
// call ends in the first branch and the callback carries on.
void Runner(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_optionsTexts << box->textLabel()->text();
        box->setReturnValue(g_answer);
        return;
    }
    // An empty std::function throws when called, so a dialog the test did not prepare for is
    // rejected here instead.
    if (g_fill)
        g_fill(dialog);
    else
        dialog->reject();
}

// Opens the dialog through the menu entry, as a user would. Gives null when the menu or the entry
// is not found; QVERIFY returns without a value and so cannot stand in a function that returns a
// pointer, which is why the callers check the result.
SolverConfigureDialog* OpenConfigure(QORBQtMainWindow* w)
{
    QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
    QAction* entry = solve ? ButtonList::findActionByText(solve, QStringLiteral("Configure...")) : nullptr;
    if (!entry)
        return nullptr;
    // The dialog is asked for right after this, so the entry's handler must have run by the time
    // trigger() returns.
    entry->trigger();
    return CurrentSolveConfigureDialog();
}

// Finds the button by its object name. A failed check returns from this helper only: the test is
// marked as failed, but the calling code goes on with its next line.
void Click(QWidget* dialog, const char* name)
{
    auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    // click() does nothing on a disabled button, so without the isEnabled() check a wrongly
    // disabled button would show up only later, as some other failure.
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

// Replaces the whole list, bypassing "Add..." and its numbering, so that a test can put in rows
// the dialog has to refuse. The new items need no delete here: the table owns them once they are
// set.
void SetRows(BatchScriptTable* t, const QList<QPair<QString, QString>>& rows)
{
    // "Add..." leaves a cell of the new row in edit, so that edit is ended before its row is taken
    // away.
    t->endEdit(false);
    t->setRowCount(0);
    for (const auto& r : rows) {
        // The row count before the insertion is the index of the new last row. The row must exist
        // before its two items are set: column 0 holds the sequence, column 1 the script.
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, new QTableWidgetItem(r.first));
        t->setItem(row, 1, new QTableWidgetItem(r.second));
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on one engine and one process.
// What a test leaves in the model can reach the next one, so the tests that load or rebuild a
// model stand at the end and their order matters.
class SolverOptionsTest : public QObject {
    Q_OBJECT

private:
    // Holds the models the tests save. As a member it outlives each single test, and it deletes
    // the directory together with the test object.
    QTemporaryDir dir_;

private slots:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them. The engine is
    // started before the solver dialogs are registered, and Runner is installed last, before any
    // test opens a dialog.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterSolverUi();
        SetDialogRunner(Runner);
    }

    // Runs before each test. Clearing g_fill matters beyond a fresh start: some callbacks capture
    // a local variable of their test by reference, and a test that stopped early would leave one
    // behind that refers to a variable that is gone.
    void init()
    {
        g_optionsTexts.clear();
        g_answer = 1;
        g_fill = nullptr;
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }

    // Covers the four heuristic dialogs from one table. The capital asset button is not among
    // them, because on the example model it answers with a message instead of a dialog; the last
    // test covers that.
    void optionButtonsOpenTheirDialogs()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            const struct {
                QPushButton* button;
                // A function and not a pointer, since the current dialog has to be asked for both
                // before and after the click.
                std::function<QDialog*()> current;
                const char* title;
            } rows[] = {
                {d->ssOptionsButton, [] { return CurrentSSOptionsDialog(); }, "Single Sourcing Options"},
                {d->limOptionsButton, [] { return CurrentLimOptionsDialog(); }, "Limiter Options"},
                {d->mrlOptionsButton, [] { return CurrentMRLOptionsDialog(); }, "Minimum Run Length Options"},
                {d->batOptionsButton, [] { return CurrentBatOptionsDialog(); }, "Batch Options"},
            };
            for (const auto& r : rows) {
                QVERIFY2(r.button->isEnabled(), r.title);
                // Remembered so that the check after the click can tell a newly made dialog from
                // an earlier one that is merely shown again.
                QDialog* before = r.current();
                r.button->click();
                QDialog* o = r.current();
                QVERIFY2(o && o != before && o->isVisible(), r.title);
                QCOMPARE(o->windowTitle(), QString::fromLatin1(r.title));
                QCOMPARE(o->objectName(), QStringLiteral("option"));
                // QCOMPARE wants both sides of the same type, hence the cast to QWidget*.
                QCOMPARE(o->parentWidget(), static_cast<QWidget*>(d));
                Click(o, "cancelButton");
                // A cancelled heuristic dialog is hidden and not destroyed, so it can still be
                // read here. A later test relies on the same when it looks at a box of a dialog it
                // has cancelled.
                QVERIFY(!o->isVisible());
            }
            // A MIP sub-problem has no rounding options.
            CurrentModelRoot()->mipInHeur = 1;
            // The configuration is opened anew so that it is filled with the flag already set,
            // before "MIP" is looked up by its text.
            SolverConfigureDialog* fresh = OpenConfigure(w);
            QVERIFY(fresh);
            fresh->mrlAlgorithmBox->setCurrentIndex(fresh->mrlAlgorithmBox->findText(QStringLiteral("MIP")));
            // Only the index was changed and no activated() signal was sent, so the button has to
            // follow the box's index itself.
            QVERIFY(!fresh->mrlOptionsButton->isEnabled());
            fresh->mrlAlgorithmBox->setCurrentIndex(1);
            QVERIFY(fresh->mrlOptionsButton->isEnabled());
            // The flag is part of the model and not of the dialog, so closing the dialog would not
            // undo it.
            CurrentModelRoot()->mipInHeur = 0;
        });
    }

    // Follows three dialogs over the same settings: a stepped count that is cancelled, a limiter
    // count that is first left alone and then stepped, and a single sourcing dialog accepted as it
    // opened. The modified mark is cleared before a step whose effect on it is checked.
    void okStoresOnlyItsOwnDialog()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            // A reference into the model, so what "OK" stores can be read through it at once. It
            // holds only as long as no other model is loaded.
            SolveSettings& s = CurrentModelRoot()->solve;
            QCOMPARE(GetPeriodCount(CurrentModelRoot()), 3);
            // These values lie outside what the boxes can show: 99999 is above the 9999 of
            // "Tries", 99 is above the three periods, and the 0 is below the smallest count of 1.
            s.minRunLenTuneTries = 99999;
            s.minRunLenPeriods = 99;
            s.limiterResolveFrequency = 0;
            s.singleSource = 0;
            s.singleSourceBBUpperBound = 100000000.0;
            SetModelModified(false);
            d->mrlOptionsButton->click();
            MRLOptionsDialog* mrl = CurrentMRLOptionsDialog();
            // Counts shown within the boxes' ranges: "First Periods" beyond the three periods as 3.
            QCOMPARE(mrl->firstPeriodsBox->value(), 3);
            QCOMPARE(mrl->triesBox->value(), 9999);
            // The box already stands at its maximum of 9999, so only a step down changes it, to
            // 9998. "Cancel" then has a real edit to drop.
            QTest::keyClick(mrl->triesBox->spinBox, Qt::Key_Down);
            Click(mrl, "cancelButton");
            QVERIFY(!IsModelModified());

            d->limOptionsButton->click();
            LimOptionsDialog* lim = CurrentLimOptionsDialog();
            QCOMPARE(lim->algoBox->resolveBox->value(), 1);
            QVERIFY(lim->algoBox->roundDownButton->isChecked());
            // Left as shown, the stored 0 stays.
            Click(lim, "okButton");
            QCOMPARE(s.limiterResolveFrequency, 0);
            QVERIFY(!IsModelModified());
            d->limOptionsButton->click();
            lim = CurrentLimOptionsDialog();
            // The step starts from the count shown and not from the one stored: 0 is stored, 1 is
            // shown, and one step up makes 2.
            QTest::keyClick(lim->algoBox->resolveBox->spinBox, Qt::Key_Up);
            Click(lim, "okButton");
            QCOMPARE(s.limiterResolveFrequency, 2);
            // The options are saved with the model: a close asks before dropping them.
            QVERIFY(IsModelModified());
            // "OK" again with nothing changed leaves nothing to ask about.
            SetModelModified(false);
            d->limOptionsButton->click();
            Click(CurrentLimOptionsDialog(), "okButton");
            QVERIFY(!IsModelModified());
            // The cancelled dialog's edit and its shown values stay out of the model.
            QCOMPARE(s.minRunLenTuneTries, 99999);
            // Both values belong to the minimum run length dialog. Had the limiter's "OK" stored
            // every open dialog, they would now read 9999 and 3, the counts shown there.
            QCOMPARE(s.minRunLenPeriods, 99);
            // ...and the refresh after "OK" showed it the model again.
            QCOMPARE(mrl->triesBox->value(), 9999);

            d->ssOptionsButton->click();
            SSOptionsDialog* ss = CurrentSSOptionsDialog();
            QVERIFY(ss->roundByVolumeButton->isChecked());
            QVERIFY(ss->fullSolveButton->isChecked());
            // The branch and bound fields can be used only while that method is chosen, and here
            // the full solve is.
            QVERIFY(!ss->findChild<QWidget*>(QStringLiteral("branchAndBoundPanel"))->isEnabled());
            QCOMPARE(ss->upperBoundBox->lineEdit->text(), QStringLiteral("1e+08"));
            Click(ss, "okButton");
            // The stored 0 does not survive as the limiter's 0 did: the algorithm is taken from
            // the checked button, and "round by volume" stores 2.
            QCOMPARE(s.singleSource, 2);
            QCOMPARE(s.singleSourceBBUpperBound, 100000000.0);
        });
    }

    // "First Periods", "Choices/Resolve" and "Tries" of every option dialog: a stored count shows
    // held within its box's range ("First Periods" up to the model's three periods) and "OK" with the
    // box left alone keeps the stored count; a count stepped by the user is stored as shown.
    void countsShowWithinTheirBoxesAndStayWhenLeftAlone()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            SolveSettings& s = CurrentModelRoot()->solve;
            // The maximum of 3 given for "mrl first" in the table below is this period count.
            QCOMPARE(GetPeriodCount(CurrentModelRoot()), 3);
            // The algorithms under which "Choices/Resolve" is enabled.
            s.singleSource = 2;
            s.limiterAlgorithm = 0;
            s.minRunLenAlgorithm = 0;
            // One row for each count box. The box is fetched by a function because its dialog is
            // known only after the button is clicked, while the field pointer leads straight into
            // the model and serves for setting the value and for checking it.
            const struct {
                const char* name;
                QPushButton* button;
                std::function<SpinboxLabelInt*()> box;
                int32_t* field;
                int maximum;
            } rows[] = {
                {"ss resolve", d->ssOptionsButton, [] { return CurrentSSOptionsDialog()->resolveBox; },
                 &s.singleSourceRVResolveFrequency, 99999999},
                {"lim resolve", d->limOptionsButton, [] { return CurrentLimOptionsDialog()->algoBox->resolveBox; },
                 &s.limiterResolveFrequency, 100},
                {"mrl first", d->mrlOptionsButton, [] { return CurrentMRLOptionsDialog()->firstPeriodsBox; },
                 &s.minRunLenPeriods, 3},
                {"mrl resolve", d->mrlOptionsButton, [] { return CurrentMRLOptionsDialog()->algoBox->resolveBox; },
                 &s.minRunLenResolveFrequency, 100},
                {"mrl tries", d->mrlOptionsButton, [] { return CurrentMRLOptionsDialog()->triesBox; },
                 &s.minRunLenTuneTries, 9999},
                {"bat resolve", d->batOptionsButton, [] { return CurrentBatOptionsDialog()->resolveBox; },
                 &s.batchResolveFrequency, 100},
                {"bat tries", d->batOptionsButton, [] { return CurrentBatOptionsDialog()->triesBox; },
                 &s.batchSizeTuneTries, 100},
            };
            // The stored counts lie above, at, inside and below the ranges. For a box that goes to
            // 100 they show as 100, 100, 4, 3, 2 and 1; for "First Periods" with its limit of 3
            // they show as 3, 3, 3, 3, 2 and 1.
            for (const auto& r : rows)
                for (const int32_t stored : {99999, 100, 4, 3, 2, 0}) {
                    // The count the box has to show, by the same rule for every row: 0 becomes 1,
                    // and 99999 becomes 9999 in the minimum run length "Tries" but stays 99999 in
                    // the single sourcing box, which goes higher.
                    const int shown = std::clamp<int>(stored, 1, r.maximum);
                    const QString what = QStringLiteral("%1 %2").arg(QLatin1String(r.name)).arg(stored);
                    *r.field = stored;
                    r.button->click();
                    SpinboxLabelInt* box = r.box();
                    // window() gives the option dialog the box sits in, so the loop can reach its
                    // "Tune" box and its "OK" without knowing which of the dialogs it is.
                    QVERIFY2(box->window()->isVisible(), qPrintable(what));
                    QVERIFY2(box->value() == shown, qPrintable(what + QStringLiteral(": %1").arg(box->value())));
                    // The tuning boxes are used only with "Tune" ticked.
                    if (auto* tune = box->window()->findChild<Checkbox*>(QStringLiteral("tuneCheck")))
                        tune->setChecked(true);
                    Click(box->window(), "okButton");
                    // The first round leaves the box alone, so the stored count must come back
                    // even where another was shown: 99999 stays 99999 after "OK" on a box showing
                    // 100.
                    QVERIFY2(*r.field == stored, qPrintable(what));

                    // The second round opens the dialog again on the same stored count, this time
                    // to step the box.
                    r.button->click();
                    box = r.box();
                    if (auto* tune = box->window()->findChild<Checkbox*>(QStringLiteral("tuneCheck")))
                        tune->setChecked(true);
                    // A step up at the maximum would change nothing, so the box is stepped down
                    // there. In the limiter box a stored 99999 shows as 100 and ends as 99, while
                    // a stored 0 shows as 1 and ends as 2.
                    const bool up = shown < r.maximum;
                    QTest::keyClick(box->spinBox, up ? Qt::Key_Up : Qt::Key_Down);
                    Click(box->window(), "okButton");
                    QVERIFY2(*r.field == (up ? shown + 1 : shown - 1), qPrintable(what));
                }
        });
    }

    // Checks how the stored algorithm number picks the button and enables the fields, what an
    // emptied number field stores, and that the batch dialog leaves the other dialog's flags
    // alone.
    void algorithmsFlagsAndEmptyFields()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            SolveSettings& s = CurrentModelRoot()->solve;
            // In the minimum run length settings 2 stands for rounding up and 1 for dual descent.
            // The resolve count can be used only with the former and "violations only" only with
            // the latter, so the two boxes trade places below.
            s.minRunLenAlgorithm = 2;
            d->mrlOptionsButton->click();
            MRLOptionsDialog* mrl = CurrentMRLOptionsDialog();
            QVERIFY(mrl->algoBox->roundUpButton->isChecked());
            QVERIFY(mrl->algoBox->resolveBox->isEnabled());
            QVERIFY(!mrl->algoBox->violationsOnlyCheck->isEnabled());
            s.minRunLenAlgorithm = 1;
            // Fills the open option dialogs from the model again. The dialog behind mrl is not
            // reopened, so the change of buttons has to come from this call.
            LoadSolverOptionDialogs();
            QVERIFY(mrl->algoBox->dualDescentButton->isChecked());
            QVERIFY(!mrl->algoBox->resolveBox->isEnabled());
            QVERIFY(mrl->algoBox->violationsOnlyCheck->isEnabled());
            // An emptied stop cost stores 0.
            mrl->tuneCheck->setChecked(true);
            mrl->stopCostBox->lineEdit->clear();
            Click(mrl, "okButton");
            QCOMPARE(s.minRunTuneStopThreshold, 0.0);

            // Unticking the batch tuning clears its bit only.
            s.heuristicSwitches = kMinRunLenTuneBit | kMinRunLenViolationsOnlyBit | kBatchSizeTuneBit;
            d->batOptionsButton->click();
            BatOptionsDialog* bat = CurrentBatOptionsDialog();
            QVERIFY(bat->tuneCheck->isChecked());
            // click() is used and not setChecked(), because it also sends clicked() as a user's
            // click does.
            bat->tuneCheck->click();
            QVERIFY(!bat->triesBox->isEnabled());
            Click(bat, "okButton");
            // The switches of both dialogs share one field. The batch dialog must take out its own
            // bit and leave the two minimum run length bits standing; storing the field as a whole
            // would lose them.
            QCOMPARE(s.heuristicSwitches, kMinRunLenTuneBit | kMinRunLenViolationsOnlyBit);
        });
    }

    // A real shown in six digits and left alone keeps every digit through "OK"; one typed anew is
    // stored as typed.
    void untouchedRealsKeepTheirDigits()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            SolveSettings& s = CurrentModelRoot()->solve;
            // Reading this back from the six digits shown would give 123457000, so the value
            // survives "OK" only if an untouched field keeps the stored number and is not parsed
            // again.
            s.singleSourceBBUpperBound = 123456789.0;
            s.singleSourceBBPerc = 12.3456789;
            s.singleSourceBBAbsl = 1000.0;
            d->ssOptionsButton->click();
            SSOptionsDialog* ss = CurrentSSOptionsDialog();
            QVERIFY(ss);
            QCOMPARE(ss->upperBoundBox->lineEdit->text(), QStringLiteral("1.23457e+08"));
            QCOMPARE(ss->percentBox->lineEdit->text(), QStringLiteral("12.3457"));
            // One field is changed while the two beside it are left alone: whether a value is kept
            // or read anew is decided for each field and not for the dialog as a whole.
            ss->costBox->lineEdit->setText(QStringLiteral("2500.125"));
            Click(ss, "okButton");
            // QCOMPARE allows doubles a tiny relative difference, about one part in 10 to the
            // 12th. The gap between 123456789 and 123457000 is far larger, so a rounded value
            // would be noticed.
            QCOMPARE(s.singleSourceBBUpperBound, 123456789.0);
            QCOMPARE(s.singleSourceBBPerc, 12.3456789);
            QCOMPARE(s.singleSourceBBAbsl, 2500.125);

            // Edited to the text it showed, the value is the text's.
            s.minRunTuneStopThreshold = 45.6789012;
            d->mrlOptionsButton->click();
            MRLOptionsDialog* mrl = CurrentMRLOptionsDialog();
            QVERIFY(mrl);
            // The stop cost can be used only while "Tune" is ticked, so the box is ticked before
            // the field is tested.
            mrl->tuneCheck->setChecked(true);
            QCOMPARE(mrl->stopCostBox->lineEdit->text(), QStringLiteral("45.6789"));
            Click(mrl, "okButton");
            QCOMPARE(s.minRunTuneStopThreshold, 45.6789012);
            d->mrlOptionsButton->click();
            mrl = CurrentMRLOptionsDialog();
            mrl->stopCostBox->lineEdit->selectAll();
            // The first key replaces the selected text, so the field passes through other texts
            // before it ends at the one it showed. Comparing only the final text with the first
            // would miss this edit and wrongly keep 45.6789012.
            QTest::keyClicks(mrl->stopCostBox->lineEdit, QStringLiteral("45.6789"));
            Click(mrl, "okButton");
            QCOMPARE(s.minRunTuneStopThreshold, 45.6789);
        });
    }

    // Every setting of the configuration and of the four heuristic dialogs, picked and typed as a
    // user does, comes back from the saved model.
    void everySettingComesBackFromTheSavedModel()
    {
        const QString saved = dir_.path() + QStringLiteral("/options.sym");
        // Declared outside the callback because it has to outlast the model it is copied from: two
        // other models are loaded before it is compared.
        SolveSettings want{};
        guitest::RunGui([&](QORBQtMainWindow* w) {
            // Set before the configuration opens, since "MIP" is picked below for the capital
            // asset algorithm.
            CurrentModelRoot()->mipInHeur = 1;
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            SolveSettings& s = CurrentModelRoot()->solve;
            // The flags start from zero because the check boxes are driven with click(), which
            // toggles: from a known 0 each click gives 1. It also lets the switches be compared at
            // the end as a whole.
            s.heuristicSwitches = 0;
            s.useIISFinder = 0;
            s.riskCostModel = 0;
            // The configuration was opened before the flags were cleared, so the dialogs have to
            // read the model again; otherwise a box still ticked would be unticked by the click
            // below.
            LoadSolverOptionDialogs();
            // Picks an entry by its text. Qt sends activated() only when a user chooses an entry,
            // not from setCurrentIndex(), so the signal is sent by hand for code that listens to
            // it. An unknown text fails here instead of setting index -1, which would clear the
            // choice.
            auto pick = [](QComboBox* box, const char* text) {
                const int at = box->findText(QString::fromLatin1(text));
                QVERIFY2(at >= 0, text);
                box->setCurrentIndex(at);
                emit box->activated(at);
            };
            pick(d->lpAlgorithmBox, "Network Dual");
            pick(d->camModeBox, "On");
            pick(d->camAlgorithmBox, "MIP");
            pick(d->ssModeBox, "Use Old");
            pick(d->ssAlgorithmBox, "Barrier");
            pick(d->limModeBox, "On");
            pick(d->limAlgorithmBox, "Dual Simplex");
            pick(d->mrlModeBox, "Use Old");
            pick(d->mrlAlgorithmBox, "Network Primal");
            pick(d->batModeBox, "On");
            pick(d->batAlgorithmBox, "Barrier");
            pick(d->lsModeBox, "Use Old");
            pick(d->lsAlgorithmBox, "Network Dual");
            d->iisFinderCheck->click();
            d->riskCostCheck->click();

            // Types the number over the selected one. The value is compared at once, so a number
            // the box does not take, such as a period count above 3, fails at this field and not
            // at the end of the test.
            auto typeInt = [](SpinboxLabelInt* box, int v) {
                box->spinBox->selectAll();
                QTest::keyClicks(box->spinBox, QString::number(v));
                QCOMPARE(box->value(), v);
            };
            // Empties the field and types key by key. Comparing the text afterwards shows whether
            // each key arrived, because a line edit drops keys that its validator refuses.
            auto typeReal = [](SpinboxLabelDouble* box, const char* text) {
                box->lineEdit->selectAll();
                QTest::keyClick(box->lineEdit, Qt::Key_Delete);
                QTest::keyClicks(box->lineEdit, QString::fromLatin1(text));
                QCOMPARE(box->lineEdit->text(), QString::fromLatin1(text));
            };

            d->ssOptionsButton->click();
            SSOptionsDialog* ss = CurrentSSOptionsDialog();
            QVERIFY(ss);
            typeInt(ss->firstPeriodsBox, 2);
            typeInt(ss->resolveBox, 3);
            // This button has to come before the upper bound, whose panel is disabled under other
            // methods. The resolve count is typed before it, while a rounding method may still be
            // chosen, and must be stored all the same.
            ss->branchAndBoundButton->click();
            typeReal(ss->upperBoundBox, "7654321.5");
            ss->skipPercentButton->click();
            typeReal(ss->percentBox, "7.25");
            // Each skip button is clicked before its own field is typed into. The cost button
            // comes last, so the stored mode ends at 2, yet the percentage typed earlier has to be
            // kept as well.
            ss->skipCostButton->click();
            typeReal(ss->costBox, "2500.125");
            Click(ss, "okButton");

            d->limOptionsButton->click();
            LimOptionsDialog* lim = CurrentLimOptionsDialog();
            QVERIFY(lim);
            typeInt(lim->firstPeriodsBox, 3);
            lim->algoBox->roundDownButton->click();
            typeInt(lim->algoBox->resolveBox, 2);
            // Dual descent is chosen after the resolve count is typed, because it disables that
            // box. The limiter therefore ends with algorithm 1 and still stores the 2 typed under
            // rounding down.
            lim->algoBox->dualDescentButton->click();
            Click(lim, "okButton");

            d->mrlOptionsButton->click();
            MRLOptionsDialog* mrl = CurrentMRLOptionsDialog();
            QVERIFY(mrl);
            typeInt(mrl->firstPeriodsBox, 2);
            mrl->algoBox->roundUpButton->click();
            typeInt(mrl->algoBox->resolveBox, 3);
            // A click toggles, so it is made only when the box is not ticked yet. The stop cost
            // and the tries below need it ticked.
            if (!mrl->tuneCheck->isChecked())
                mrl->tuneCheck->click();
            typeReal(mrl->stopCostBox, "42.5");
            typeInt(mrl->triesBox, 3);
            Click(mrl, "okButton");

            d->batOptionsButton->click();
            BatOptionsDialog* bat = CurrentBatOptionsDialog();
            QVERIFY(bat);
            typeInt(bat->firstPeriodsBox, 3);
            bat->strategyBox->roundUpButton->click();
            typeInt(bat->resolveBox, 2);
            if (!bat->tuneCheck->isChecked())
                bat->tuneCheck->click();
            typeReal(bat->stopCostBox, "17.75");
            typeInt(bat->triesBox, 2);
            Click(bat, "okButton");

            // The same entry stores the same number for every heuristic: "Network Dual" is 3 here
            // and in lsLP, "Barrier" is 4 in ssLP and batLP. Among the modes "On" is 1 and "Use
            // Old" is 2.
            QCOMPARE(s.initialSolverAlgorithm, 3);
            QCOMPARE(s.kOfNMode, 1);
            QCOMPARE(s.capManLP, 5);
            QCOMPARE(s.singleSourceMode, 2);
            QCOMPARE(s.ssLP, 4);
            QCOMPARE(s.limiterMode, 1);
            QCOMPARE(s.limLP, 1);
            QCOMPARE(s.minRunLenMode, 2);
            QCOMPARE(s.mrlLP, 2);
            QCOMPARE(s.batchMode, 1);
            QCOMPARE(s.batLP, 4);
            QCOMPARE(s.loadSmoothMode, 2);
            QCOMPARE(s.lsLP, 3);
            QCOMPARE(int(s.useIISFinder), 1);
            QCOMPARE(int(s.riskCostModel), 1);
            QCOMPARE(s.singleSourcePeriods, 2);
            QCOMPARE(s.singleSource, 3);
            QCOMPARE(s.singleSourceRVResolveFrequency, 3);
            QCOMPARE(s.singleSourceBBUpperBound, 7654321.5);
            QCOMPARE(s.singleSourceBBMode, 2);
            QCOMPARE(s.singleSourceBBPerc, 7.25);
            QCOMPARE(s.singleSourceBBAbsl, 2500.125);
            QCOMPARE(s.limiterPeriods, 3);
            QCOMPARE(s.limiterAlgorithm, 1);
            QCOMPARE(s.limiterResolveFrequency, 2);
            QCOMPARE(s.minRunLenPeriods, 2);
            QCOMPARE(s.minRunLenAlgorithm, 2);
            QCOMPARE(s.minRunLenResolveFrequency, 3);
            QCOMPARE(s.minRunTuneStopThreshold, 42.5);
            QCOMPARE(s.minRunLenTuneTries, 3);
            QCOMPARE(s.batchPeriods, 3);
            QCOMPARE(s.batchStrategy, 1);
            QCOMPARE(s.batchResolveFrequency, 2);
            QCOMPARE(s.batchTuneStopThreshold, 17.75);
            QCOMPARE(s.batchSizeTuneTries, 2);
            // Compared as a whole: the switches started at 0, so besides the two ticked tuning
            // boxes no other bit may have been set on the way.
            QCOMPARE(s.heuristicSwitches, kMinRunLenTuneBit | kBatchSizeTuneBit);
            // Copied while s still refers to the edited model, before the loads below replace it.
            want = s;
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        });
        // The example is loaded in between so that the edited settings leave memory. What the
        // second load brings back can then come only from the saved file.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        // Guards the comparison below: had the example kept the edited tries of 2, the settings
        // could match without having been read from the saved model.
        QVERIFY(CurrentModelRoot()->solve.batchSizeTuneTries != want.batchSizeTuneTries);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        // The model root is asked for again after the load, because a reference taken earlier
        // would belong to the model that was replaced.
        const SolveSettings& got = CurrentModelRoot()->solve;
// Names the field that differs, as #f turns it into text. The reals are compared exactly here,
// which is fair because 7654321.5, 7.25, 2500.125, 42.5 and 17.75 all have an exact binary form.
#define SAME(f) QVERIFY2(got.f == want.f, #f)
        SAME(initialSolverAlgorithm); SAME(kOfNMode); SAME(capManLP); SAME(singleSourceMode); SAME(ssLP);
        SAME(limiterMode); SAME(limLP); SAME(minRunLenMode); SAME(mrlLP); SAME(batchMode); SAME(batLP);
        SAME(loadSmoothMode); SAME(lsLP); SAME(useIISFinder); SAME(riskCostModel);
        SAME(singleSourcePeriods); SAME(singleSource); SAME(singleSourceRVResolveFrequency);
        SAME(singleSourceBBUpperBound); SAME(singleSourceBBMode); SAME(singleSourceBBPerc);
        SAME(singleSourceBBAbsl); SAME(limiterPeriods); SAME(limiterAlgorithm); SAME(limiterResolveFrequency);
        SAME(minRunLenPeriods); SAME(minRunLenAlgorithm); SAME(minRunLenResolveFrequency);
        SAME(minRunTuneStopThreshold); SAME(minRunLenTuneTries); SAME(batchPeriods); SAME(batchStrategy);
        SAME(batchResolveFrequency); SAME(batchTuneStopThreshold); SAME(batchSizeTuneTries);
        SAME(heuristicSwitches);
#undef SAME
    }

    // Opens the script list four times from the batch options. Each time g_fill plays the user
    // inside the open dialog, and the checks after the click look at the messages noted and at the
    // model's script list.
    void batchScripts()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            d->batOptionsButton->click();
            BatOptionsDialog* bat = CurrentBatOptionsDialog();
            Root* root = CurrentModelRoot();
            // A refused list leaves the dialog open; then a good one replaces the model's scripts.
            int runs = 0;
            g_fill = [&runs](QDialog* dialog) {
                auto* b = qobject_cast<BatchScriptDialogImpl*>(dialog);
                QVERIFY(b);
                ++runs;
                QCOMPARE(b->windowTitle(), QStringLiteral("Batch Scripts"));
                // The edit buttons in one row, OK and Cancel in the row below it.
                auto* edits = b->findChild<QHBoxLayout*>(QStringLiteral("layout35"));
                auto* closing = b->findChild<QHBoxLayout*>(QStringLiteral("layout21"));
                QVERIFY(edits && closing);
                for (QPushButton* pb : {b->addPostScriptPB, b->editPostScriptPB, b->deletePostScriptPB})
                    QVERIFY(edits->indexOf(pb) >= 0);
                QVERIFY(closing->indexOf(b->applyClosePB) >= 0 && closing->indexOf(b->cancelPB) >= 0);
                // Nothing is in the list yet, so there is no script to edit, and "Add..." gives
                // its first row the number 1.
                QVERIFY(!b->editPostScriptPB->isEnabled());
                b->addPostScriptPB->click();
                QCOMPARE(b->postScriptsLB->item(0, 0)->text(), QStringLiteral("1"));
                // The sequence 5 stands twice, with another row between, so looking at
                // neighbouring rows only would not find it.
                SetRows(b->postScriptsLB, {{"5", "a.tcl"}, {"3", "b.tcl"}, {"5", "c.tcl"}});
                b->applyClosePB->click();
                QVERIFY(b->result() != QDialog::Accepted);
                SetRows(b->postScriptsLB, {{"2", "x.tcl"}, {"", "y.tcl"}});
                b->applyClosePB->click();
                // A script of blanks alone counts as empty, so the text must be trimmed before it
                // is tested.
                SetRows(b->postScriptsLB, {{"4", "  "}});
                b->applyClosePB->click();
                // An acceptable list, but out of order, with blanks around one path and a
                // non-ASCII letter in the other. The model has to get it sorted by sequence,
                // trimmed and as UTF-8.
                SetRows(b->postScriptsLB, {{"7", " late.tcl "}, {"0", "zéro.tcl"}});
                b->addPostScriptPB->click();
                // A new row gets one more than the highest number in use: with 7 and 0 in the list
                // that is 8, where counting the rows would give 3 and looking at the last row 1.
                QCOMPARE(b->postScriptsLB->item(2, 0)->text(), QStringLiteral("8"));
                b->deletePostScriptPB->click();
                QCOMPARE(b->postScriptsLB->rowCount(), 2);
                b->applyClosePB->click();
            };
            SetModelModified(false);
            Click(bat, "advancedButton");
            // One run for all the attempts: a refused list leaves the same dialog open and does
            // not start another.
            QCOMPARE(runs, 1);
            QCOMPARE(g_optionsTexts.value(0), QStringLiteral("Sequence 5 cannot be assigned to multiple scripts."));
            QCOMPARE(g_optionsTexts.value(1), QStringLiteral("Sequence values must be integer numbers."));
            QCOMPARE(g_optionsTexts.value(2), QStringLiteral("Script of sequence 4 cannot be empty."));
            // The example has no batch node: both numbers are warned about, in ascending order.
            QCOMPARE(g_optionsTexts.value(3),
                     QStringLiteral("Batch node of sequence 0 does not exist. Do you want to continue anyway?"));
            QCOMPARE(g_optionsTexts.value(4),
                     QStringLiteral("Batch node of sequence 7 does not exist. Do you want to continue anyway?"));
            QVERIFY(root->scriptFirst);
            QCOMPARE(root->scriptFirst->sequence, 0);
            QCOMPARE(QString::fromUtf8(root->scriptFirst->text), QStringLiteral("zéro.tcl"));
            // The scripts are linked through the base part of their records, hence the cast back
            // to Script. Being equal to scriptLast shows that the list holds just these two.
            auto* second = reinterpret_cast<Script*>(root->scriptFirst->base.next);
            QVERIFY(second && second == root->scriptLast);
            QCOMPARE(second->sequence, 7);
            QCOMPARE(QString::fromUtf8(second->text), QStringLiteral("late.tcl"));
            QVERIFY(IsModelModified());

            // "No" to a warning keeps the dialog open and the model's scripts as they were.
            g_optionsTexts.clear();
            g_answer = 2;
            g_fill = [](QDialog* dialog) {
                auto* b = qobject_cast<BatchScriptDialogImpl*>(dialog);
                QCOMPARE(b->postScriptsLB->rowCount(), 2);
                SetRows(b->postScriptsLB, {{"9", "nine.tcl"}});
                b->applyClosePB->click();
                QVERIFY(b->result() != QDialog::Accepted);
                // Answering "No" leaves the dialog open, so the callback has to close it itself,
                // and in a way that stores nothing.
                b->reject();
            };
            Click(bat, "advancedButton");
            QCOMPARE(g_optionsTexts.size(), 1);
            // Still the first script of the earlier list; had the refused list been stored, this
            // would be 9.
            QCOMPARE(root->scriptFirst->sequence, 0);

            // The same list accepted again saves as before: nothing to ask about on a close.
            g_answer = 1;
            SetModelModified(false);
            g_fill = [](QDialog* dialog) {
                auto* b = qobject_cast<BatchScriptDialogImpl*>(dialog);
                QCOMPARE(b->postScriptsLB->rowCount(), 2);
                // Sequences 0 and 7 still have no batch node, so the warnings come up again and
                // are answered with 1.
                b->applyClosePB->click();
                QCOMPARE(b->result(), int(QDialog::Accepted));
            };
            Click(bat, "advancedButton");
            QCOMPARE(root->scriptFirst->sequence, 0);
            QVERIFY(!IsModelModified());

            // Typed as a user types: "Add..." opens the new row's script cell, the path (with blanks)
            // goes into its editor, and OK takes it without the edit being closed first.
            g_fill = [](QDialog* dialog) {
                auto* b = qobject_cast<BatchScriptDialogImpl*>(dialog);
                // The dialog must be on screen before the mouse and the keys are used, because the
                // cell editor is found through the keyboard focus.
                b->show();
                QVERIFY(QTest::qWaitForWindowExposed(b));
                QTest::mouseClick(b->addPostScriptPB, Qt::LeftButton);
                QCOMPARE(b->postScriptsLB->rowCount(), 3);
                // "Add..." is expected to leave the focus in the editor of the new script cell, so
                // the widget with the focus is where a user's typing would go.
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(editor);
                QTest::keyClicks(editor, QStringLiteral("my dir/seq 8.scr"));
                QTest::mouseClick(b->applyClosePB, Qt::LeftButton);
                QCOMPARE(b->result(), int(QDialog::Accepted));
            };
            Click(bat, "advancedButton");
            QVERIFY(root->scriptLast);
            // The list held 0 and 7, so the added row got 8 and became the last.
            QCOMPARE(root->scriptLast->sequence, 8);
            QCOMPARE(QString::fromUtf8(root->scriptLast->text), QStringLiteral("my dir/seq 8.scr"));
            QVERIFY(IsModelModified());
        });
    }

    // The first opening tries the controls and cancels; then the reset is accepted once with the
    // defaults and once with "Fix" on a selected node, with a save on either side to show that the
    // model changed.
    void heuristicResetPeriods()
    {
        guitest::RunGui([this](QORBQtMainWindow* w) {
            bool seen = false;
            g_fill = [&seen](QDialog* dialog) {
                auto* r = qobject_cast<HeuristicsResetDialogImpl*>(dialog);
                QVERIFY(r);
                seen = true;
                QCOMPARE(r->windowTitle(), QStringLiteral("Reset Heuristic Information"));
                // One entry for each of the model's three periods. The range starts out as the
                // whole of it, from index 0 to index 2.
                QCOMPARE(r->fromBox->count(), 3);
                QCOMPARE(r->fromBox->currentIndex(), 0);
                QCOMPARE(r->toBox->currentIndex(), 2);
                QVERIFY(r->ignore->isChecked() && r->selected->isChecked());
                QVERIFY(!r->rangeFrame->isEnabled());
                r->range->click();
                QVERIFY(r->rangeFrame->isEnabled());
                r->toBox->setCurrentIndex(1);
                // The two boxes keep "from" no later than "to" by moving the other one. With the
                // range at 0 to 1, choosing 2 as "from" pulls "to" up to 2; choosing 0 as "to"
                // then pulls "from" down to 0. The adjustment is driven by activated(), which
                // setCurrentIndex() does not send.
                emit r->toBox->activated(1);
                r->fromBox->setCurrentIndex(2);
                emit r->fromBox->activated(2);
                QCOMPARE(r->toBox->currentIndex(), 2);
                r->toBox->setCurrentIndex(0);
                emit r->toBox->activated(0);
                QCOMPARE(r->fromBox->currentIndex(), 0);
                r->all->click();
                QVERIFY(!r->rangeFrame->isEnabled());
                r->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            };
            QMenu* edit = w->findMenuByTitle(QStringLiteral("Edit"));
            QAction* replace = edit ? ButtonList::findActionByText(edit, QStringLiteral("Replace")) : nullptr;
            QAction* reset = replace && replace->menu()
                                 ? ButtonList::findActionByText(replace->menu(), QStringLiteral("Reset..."))
                                 : nullptr;
            QVERIFY(reset && reset->isEnabled());
            reset->trigger();
            // The checks above stand in a callback. If the dialog never came up none of them would
            // run, and the test would pass without this line.
            QVERIFY(seen);

            // "Fix" over all periods of a selected node changes what the saved model holds.
            const QString a = dir_.filePath(QStringLiteral("reset_a.sym")), b = dir_.filePath(QStringLiteral("reset_b.sym"));
            Root* root = CurrentModelRoot();
            // The dialog opens with "selected" checked, so the selection is cleared first and the
            // furnace becomes the only node the reset applies to.
            UnselectAll(root);
            Node* furnace = FindNodeByName(root->topGraph, "Blast Furnace", nullptr);
            QVERIFY(furnace);
            SelectObject(&furnace->base);
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", a.toUtf8().constData()}), 1);
            // Cleared after the save and before each reset is judged, so that the mark can come
            // only from the reset itself.
            SetModelModified(false);
            // Accepted as it opens ("Ignore", nothing checked): nothing changes, nothing to ask about.
            g_fill = [](QDialog* dialog) {
                dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            };
            reset->trigger();
            QVERIFY(!IsModelModified());
            g_fill = [](QDialog* dialog) {
                auto* r = qobject_cast<HeuristicsResetDialogImpl*>(dialog);
                QVERIFY(r);
                r->fix->click();
                r->all->click();
                r->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            };
            reset->trigger();
            QVERIFY(IsModelModified());
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", b.toUtf8().constData()}), 1);
            QFile before(a), after(b);
            QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
            // Both files are saved from the same model, with the reset as the only edit between
            // them, so differing bytes show that the fixed values reach the saved model.
            QVERIFY(before.readAll() != after.readAll());
            UnselectAll(root);
        });
    }

    // The limits typed into the dialog of the two-facility model: "OK" keeps them through a save and a
    // reload, "Cancel" keeps nothing and leaves the model unmarked. It loads its own model and the
    // example again at its end.
    void capitalAssetLimitsSavedAndReloaded()
    {
        const QString saved = dir_.filePath(QStringLiteral("kofn_limits.sym"));
        // Kept in a variable because constData() points into this array, and the path is used for
        // the save and again for the reload.
        const QByteArray savedPath = saved.toUtf8();
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/kofn/kofn.sym"}), 1);
            Root* root = CurrentModelRoot();
            Set* cam = FindSetByName(root, "CAM1", StructuralSet);
            QVERIFY(cam);
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            d->camOptionsButton->click();
            KofNOptionsDialog* k = CurrentKofNOptionsDialog();
            QVERIFY(k && k->isVisible());
            QCOMPARE(k->periodRows.size(), size_t(2));
            QCOMPARE(k->kValue(), 1);
            // The first argument is the row of the period, counted from 0; in the second, 1 means
            // the openings and 2 the closings.
            QCOMPARE(k->periodValue(0, 1), 1);
            QCOMPARE(k->periodValue(1, 2), 1);
            // Cancel: nothing stored, the model not marked.
            SetModelModified(false);
            k->setkValue(2);
            k->periodRows[0].openings->setValue(0);
            Click(k, "cancelButton");
            // Closing this dialog also takes it away as the current one, so k must not be used
            // after either button and is fetched again after each opening.
            QVERIFY(!CurrentKofNOptionsDialog());
            QCOMPARE(cam->target, 1);
            QCOMPARE(cam->camFirst->maxOpenings, 1);
            QVERIFY(!IsModelModified());

            d->camOptionsButton->click();
            k = CurrentKofNOptionsDialog();
            QVERIFY(k);
            // The 2 and the 0 typed before "Cancel" are gone: the new dialog is filled from the
            // model.
            QCOMPARE(k->kValue(), 1);
            QCOMPARE(k->periodValue(0, 1), 1);
            k->setkValue(2);
            k->periodRows[0].openings->setValue(0);
            k->periodRows[1].closings->setValue(2);
            Click(k, "okButton");
            QVERIFY(!CurrentKofNOptionsDialog());
            QVERIFY(IsModelModified());
            QCOMPARE(cam->target, 2);
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", savedPath.constData()}), 1);

            // The original is loaded between the save and the reload. With the target back at 1,
            // the 2 checked afterwards can have come only from the saved file.
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/kofn/kofn.sym"}), 1);
            QCOMPARE(FindSetByName(CurrentModelRoot(), "CAM1", StructuralSet)->target, 1);
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", savedPath.constData()}), 1);
            // The set is looked up again after each load, because the earlier pointer belongs to
            // the model that was replaced.
            cam = FindSetByName(CurrentModelRoot(), "CAM1", StructuralSet);
            QVERIFY(cam);
            QCOMPARE(cam->target, 2);
            QCOMPARE(cam->minTarget, 0);
            struct Limits {
                const char* period;
                int openings, closings;
            };
            // Each period had one of its limits changed and keeps the other as loaded: P1 went to
            // 0 openings with closings still 1, P2 to 2 closings with openings still 1.
            const Limits expected[] = {{"P1", 0, 1}, {"P2", 1, 2}};
            CAMdata* c = cam->camFirst;
            for (const Limits& e : expected) {
                QVERIFY2(c, e.period);
                QCOMPARE(QString::fromUtf8(c->name), QString::fromLatin1(e.period));
                QCOMPARE(c->maxOpenings, e.openings);
                QCOMPARE(c->maxClosings, e.closings);
                c = reinterpret_cast<CAMdata*>(c->base.next);
            }
            // The list ends after P2, so storing changed the two records and did not add further
            // ones.
            QVERIFY(!c);
            // The reloaded values are what the dialog shows again.
            d = OpenConfigure(w);
            QVERIFY(d);
            d->camOptionsButton->click();
            k = CurrentKofNOptionsDialog();
            QVERIFY(k);
            QCOMPARE(k->kValue(), 2);
            QCOMPARE(k->periodValue(0, 1), 0);
            QCOMPARE(k->periodValue(1, 2), 2);
            Click(k, "cancelButton");

            // A set without the record of P2 shows zeros for it; "Cancel" leaves it without one (the
            // solve leaves such a period unlimited), "OK" stores one.
            QFile fixture(QStringLiteral(TAV_TESTDATA_DIR "/kofn/kofn.sym"));
            QVERIFY(fixture.open(QIODevice::ReadOnly));
            QByteArray text = fixture.readAll();
            // If the line were not found in the text, replace() would change nothing. The check
            // after the load, that the first record is also the last, makes sure P2 is really
            // gone.
            text.replace("addCAMdata \"CAM1\" \"1\" \"0\" \"P2\" \"1\" \"1\"\n", "");
            const QString partial = guitest::WriteTestFile(QDir(dir_.path()), QStringLiteral("kofn_p1.sym"), text);
            QVERIFY(!partial.isEmpty());
            const QByteArray partialPath = partial.toUtf8();
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", partialPath.constData()}), 1);
            cam = FindSetByName(CurrentModelRoot(), "CAM1", StructuralSet);
            QVERIFY(cam && cam->camFirst && cam->camFirst == cam->camLast);
            // "Cancel" has to come first: "OK" adds the record for P2, after which the set would
            // no longer be the one this case needs.
            for (const char* button : {"cancelButton", "okButton"}) {
                SetModelModified(false);
                d = OpenConfigure(w);
                QVERIFY(d);
                d->camOptionsButton->click();
                k = CurrentKofNOptionsDialog();
                QVERIFY(k);
                QCOMPARE(k->periodRows.size(), size_t(2));
                QCOMPARE(k->periodValue(1, 1), 0);
                // The zeros shown for a period without a record do not count as a change, though
                // nothing is stored for it. Only the edit below makes a difference.
                QVERIFY(!k->shownValuesDiffer());
                k->periodRows[1].openings->setValue(1);
                Click(k, button);
                const bool stored = std::strcmp(button, "okButton") == 0;
                QCOMPARE(IsModelModified(), stored);
                // The set began with one record, so first and last differ exactly when a record
                // for P2 was added.
                QCOMPARE(cam->camFirst != cam->camLast, stored);
            }
            QCOMPARE(QString::fromUtf8(cam->camLast->name), QStringLiteral("P2"));
            QCOMPARE(cam->camLast->maxOpenings, 1);
            // The closings were never touched, so the new record takes the 0 the dialog showed for
            // them.
            QCOMPARE(cam->camLast->maxClosings, 0);
            // "OK" with the values as stored leaves nothing to ask about.
            SetModelModified(false);
            d->camOptionsButton->click();
            k = CurrentKofNOptionsDialog();
            QVERIFY(k && !k->shownValuesDiffer());
            Click(k, "okButton");
            QVERIFY(!IsModelModified());
            // Two sets: switching with changed values asks "Save set options ? "; "OK" stores them
            // into the set shown, "No" drops them; the dialog's "OK" stores the set then shown.
            text = fixture.seek(0) ? fixture.readAll() : QByteArray();
            // Adds a second rationalized block to the full fixture text: a supply node in its own
            // set, blocked as "C", which then joins CAM2. That set gets records for both periods,
            // so the dialog has two complete sets to choose from.
            text += "addnode <type> \"Supply\" <name> \"SC\" <max> 100 <cost> 1\n"
                    "addattach <node> \"SC\" <commodity> \"Steel\" <in> False\n"
                    "addnodetoset \"C\" \"SC\" \"undefined\"\nblockset \"C\"\n"
                    "addnode <type> \"Block\" <name> \"C\" <SSCAMset> \"CAM2\" <capMan> True <openAtStart> False\n"
                    "addnodetoset \"CAM2\" \"C\" \"undefined\"\n"
                    "addCAMdata \"CAM2\" \"0\" \"0\" \"P1\" \"0\" \"0\"\naddCAMdata \"CAM2\" \"0\" \"0\" \"P2\" \"0\" \"0\"\n";
            const QString twoSets = guitest::WriteTestFile(QDir(dir_.path()), QStringLiteral("kofn_two.sym"), text);
            QVERIFY(!twoSets.isEmpty());
            const QByteArray twoPath = twoSets.toUtf8();
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", twoPath.constData()}), 1);
            d = OpenConfigure(w);
            QVERIFY(d);
            d->camOptionsButton->click();
            k = CurrentKofNOptionsDialog();
            QVERIFY(k);
            QCOMPARE(k->setChooser->count(), 2);
            // The chooser lists the sets in the model's set list order; the first one is shown.
            Set* first = k->camSets[0];
            Set* second = k->camSets[1];
            QCOMPARE(k->shownSet(), first);
            QCOMPARE(k->setChooser->itemText(1), QString::fromUtf8(second->name));
            // The signal is sent by hand because setCurrentIndex() alone does not send
            // activated().
            auto pickSet = [&](int index) {
                k->setChooser->setCurrentIndex(index);
                emit k->setChooser->activated(index);
            };
            // Either set may come first in the list, so the new values are derived from the stored
            // ones and not fixed: a stored 0 becomes 1 and anything else becomes 0, which is a
            // change in both cases.
            const int firstTarget = first->target;
            g_optionsTexts.clear();
            pickSet(0);  // unchanged: rebuilt without a question
            QVERIFY(g_optionsTexts.isEmpty());
            k->setkValue(firstTarget == 0 ? 1 : 0);
            g_answer = 1;
            pickSet(1);
            QCOMPARE(g_optionsTexts, QStringList{QStringLiteral("Save set options ? ")});
            QCOMPARE(first->target, firstTarget == 0 ? 1 : 0);
            QCOMPARE(k->shownSet(), second);
            const int secondOpenings = second->camFirst->maxOpenings;
            k->periodRows[0].openings->setValue(secondOpenings == 0 ? 1 : 0);
            // From here the question is answered with "No", so the openings changed in the second
            // set must not reach it.
            g_answer = 2;
            pickSet(0);
            QCOMPARE(second->camFirst->maxOpenings, secondOpenings);
            QCOMPARE(k->shownSet(), first);
            const int secondClosings = second->camLast->maxClosings;
            k->periodRows[1].closings->setValue(first->camLast->maxClosings == 0 ? 1 : 0);
            // Read before the click, because the dialog cannot be asked any more after "OK".
            const int typed = k->periodValue(1, 2);
            Click(k, "okButton");
            QCOMPARE(first->camLast->maxClosings, typed);
            // The second set was left with "No" and is not shown, so the dialog's "OK" must not
            // touch it.
            QCOMPARE(second->camLast->maxClosings, secondClosings);
            g_answer = 1;
            // The example again, for the test after this one.
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        });
    }

    // Last: it blocks a node of the example into a rationalized block.
    void capitalAssetLimits()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            SolverConfigureDialog* d = OpenConfigure(w);
            QVERIFY(d);
            // No structural set yet: the message, no dialog.
            QVERIFY(d->camOptionsButton->isEnabled());
            // The button stays enabled without any structural set: the condition is tested only on
            // the click, and the message tells the user what to do.
            d->camOptionsButton->click();
            QVERIFY(!CurrentKofNOptionsDialog());
            // Only the beginning of the message is compared, so the rest of its wording may change
            // without failing the test.
            QVERIFY(g_optionsTexts.value(0).startsWith(QStringLiteral("No Structural Sets found.  Please create")));

            Node* depot = FindNodeByName(root->topGraph, "Depot", nullptr);
            QVERIFY(depot);
            Set* gather = CreateSet(root, "Plant A", StructuralSet, reinterpret_cast<intptr_t>(depot));
            Block* block = GdBlockNodes(DisplayWidget(), root->topGraph, "Plant A", gather, 1);
            QVERIFY(block);
            Set* cam = CreateSet(root, "CAM1", StructuralSet, reinterpret_cast<intptr_t>(block));
            QVERIFY(cam);
            // Brings the set's name into the block, where the check below reads it.
            UpdateCamSetNames(root);
            QCOMPARE(QString::fromUtf8(block->camSet), QStringLiteral("CAM1"));
            // A structural set but no rationalized block.
            g_optionsTexts.clear();
            d->camOptionsButton->click();
            QVERIFY(!CurrentKofNOptionsDialog());
            QVERIFY(g_optionsTexts.value(0).startsWith(QStringLiteral("Please select the Block nodes you wish to rationalize.")));
            // The refusal must come before any records are made, or the set would keep CAM data
            // from a dialog that never opened.
            QCOMPARE(cam->camFirst, nullptr);

            block->rationalize = 1;
            block->openAtStart = 1;
            // Set beyond the single asset while the set has no CAM data yet, so that the target
            // shown later proves the old 7 was not taken over.
            cam->target = 7;
            d->camOptionsButton->click();
            KofNOptionsDialog* k = CurrentKofNOptionsDialog();
            QVERIFY(k && k->isVisible());
            QCOMPARE(k->windowTitle(), QStringLiteral("Capital Asset Management Options"));
            QCOMPARE(k->setChooser->count(), 1);
            QCOMPARE(k->setChooser->itemText(0), QStringLiteral("CAM1"));
            QCOMPARE(k->shownSet(), cam);
            // The chosen set got one record per period; the target shows within the asset count.
            QCOMPARE(k->periodRows.size(), size_t(3));
            int records = 0;
            // Walks the list to its end, so that a surplus record would be noticed as well as a
            // missing one.
            for (CAMdata* c = cam->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next))
                ++records;
            QCOMPARE(records, 3);
            QCOMPARE(k->kValue(), 0);  // new CAM data starts at Target 0
            // The limit follows the number of assets to choose from, and the set holds one block.
            QCOMPARE(k->periodRows[1].openings->maximum(), 1);
            QStringList counts;
            // The counts are plain labels without a pointer in the dialog, so they are collected
            // by the colon in their text.
            for (QLabel* l : k->periodPanel->findChildren<QLabel*>())
                if (l->text().contains(QLatin1Char(':')))
                    counts << l->text();
            QVERIFY(counts.contains(QStringLiteral("Assets for Analysis: 1")));
            QVERIFY(counts.contains(QStringLiteral("Open at Start: 1")));

            // A structural set made later that the dialog never listed gets no CAM data.
            Set* later = CreateSet(root, "CAM2", StructuralSet, 0);
            QCOMPARE(later->camFirst, nullptr);
            QCOMPARE(CurrentKofNOptionsDialog(), k);

            // "OK" stores into the shown set and closes.
            k->periodRows[1].openings->setValue(1);
            k->setkValue(1);
            SetModelModified(false);
            Click(k, "okButton");
            // The records stand in the order of the rows, so periodRows[1] belongs to the second
            // record.
            QCOMPARE(reinterpret_cast<CAMdata*>(cam->camFirst->base.next)->maxOpenings, 1);
            QCOMPARE(cam->target, 1);
            QVERIFY(IsModelModified());
            QVERIFY(!CurrentKofNOptionsDialog());

            // Deleting the shown set closes the dialog without storing.
            d->camOptionsButton->click();
            k = CurrentKofNOptionsDialog();
            QVERIFY(k);
            // An edit still waiting when the set goes. The model keeps its 0 until "OK", as the
            // next line shows.
            k->periodRows[0].closings->setValue(1);
            QCOMPARE(cam->camFirst->maxClosings, 0);
            // The set and its CAM data are freed with it: the dialog must not store into them.
            DeleteSet(root, cam);
            // From here on cam points to a freed set, so only the dialog is checked and the set is
            // not read again.
            QVERIFY(!CurrentKofNOptionsDialog());
        });
    }
};

// The test class is declared in a source file and not in a header, so the code moc makes for its
// Q_OBJECT has to be included here; without it the program would not link.
TAV_QTEST_GROUP_MAIN(SolverOptionsTest)
#include "solveroptions_test.moc"
