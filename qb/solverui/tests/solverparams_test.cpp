// The advanced solver parameters window, opened from the solve configuration's "Advanced..." and
// from the main window: values go into the solver environment and the model root only when the
// environment accepts every one; a refused value is named with its range and changes nothing.
#include <QtCore/QTemporaryDir>
#include <QtGui/QDoubleValidator>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/hooks.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/solverparams.h"
#include "solverui/settingwidgets.h"
#include "solverui/solveconfig.h"
#include "solverui/solverparamdialog.h"
#include "solverui/solverui.h"

namespace {

// Message box texts collected since the current test began. init() empties the list before each
// test, so a test can compare the whole list, and an empty one means that no message was recorded.
QStringList g_paramsTexts;
// Installed as the dialog runner by initTestCase. It reads the text of a TAVMessageBox and returns
// without pressing a button; any other kind of dialog leaves no trace in the list.
void ParamsAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_paramsTexts << box->textLabel()->text();
}

// The comparison is exact, including case, so a label used in a test has to match the table's text
// to the letter. The first match wins, so two rows sharing a label would both lead to the earlier
// one.
int RowOf(const char* label)
{
    for (int row = 0; row < SolverParamCount; ++row)
        if (std::strcmp(SolverParamTable[row].label, label) == 0)
            return row;
    return -1;
}

// For rows of real type: on an integer row the cast yields null, and the tests use the result
// without checking it.
SpinboxLabelDouble* RealRow(SolverParamDialog* d, const char* label)
{
    return qobject_cast<SpinboxLabelDouble*>(d->rowWidget(RowOf(label)));
}

// Types the text into the field as a user does (the field keeps text outside its range while edited).
void Type(SpinboxLabelDouble* field, const QString& text)
{
    // The old text is selected and deleted first, so the new text replaces it instead of being
    // appended. With an empty text no further keys are sent and the field stays empty, which the
    // empty field test relies on. Key events also pass through the field's validator, which
    // setText() would bypass.
    field->lineEdit->selectAll();
    QTest::keyClick(field->lineEdit, Qt::Key_Delete);
    QTest::keyClicks(field->lineEdit, text);
}

// Gives one double per table row, in table order, as RootValues() does. The two results and the
// list of typed values can therefore be compared directly with ==.
std::vector<double> EnvironmentValues()
{
    std::vector<double> values;
    tav::lp::LpEnv* env = GetLPEnvironment();
    for (int row = 0; row < SolverParamCount; ++row) {
        double v = 0;
        if (SolverParamTable[row].type == SolverParamDouble) {
            env->getDblParam(SolverParamTable[row].param, &v);
        } else {
            // Integer parameters are read through their own call into an int, then widened to
            // double, which holds any 32-bit int exactly.
            int i = 0;
            env->getIntParam(SolverParamTable[row].param, &i);
            v = i;
        }
        values.push_back(v);
    }
    return values;
}

// Asks for the current root on each call, so after a model is loaded the result describes that
// model and not the one before it.
std::vector<double> RootValues()
{
    std::vector<double> values;
    for (int row = 0; row < SolverParamCount; ++row)
        values.push_back(GetRootSolverParam(CurrentModelRoot(), row));
    return values;
}

// Takes the user's route: Solve menu, "Configure...", then the advanced button. It gives null if a
// step is missing or the button is disabled, so callers check the result before they use it.
SolverParamDialog* OpenFromConfigure(QORBQtMainWindow* w)
{
    QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
    QAction* entry = solve ? ButtonList::findActionByText(solve, QStringLiteral("Configure...")) : nullptr;
    if (!entry)
        return nullptr;
    entry->trigger();
    SolverConfigureDialog* configure = CurrentSolveConfigureDialog();
    if (!configure || !configure->advancedButton->isEnabled())
        return nullptr;
    QTest::mouseClick(configure->advancedButton, Qt::LeftButton);
    SolverParamDialog* d = CurrentSolverParamDialog();
    // The parent tells this window from one opened from the main window, whose parent is the main
    // window itself.
    return d && d->parentWidget() == configure ? d : nullptr;
}

} // namespace

// QtTest runs the slots in the order they are declared, after a single initTestCase. init() resets
// nothing but the message list, so the tests take snapshots of the environment and the root and
// compare against those instead of assuming fixed starting values.
class SolverParamsTest : public QObject {
    Q_OBJECT

private:
    // Holds the engine's working directory and the model saved by one of the tests. QTemporaryDir
    // deletes it when the test object is destroyed.
    QTemporaryDir dir_;

private slots:
    // The solver and its environment are checked after the engine has started. A failure here
    // makes QtTest skip all the tests, so they can use both without checking again.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        QVERIFY(GetLPSolver());
        QVERIFY(GetLPEnvironment());
        RegisterSolverUi();
        SetDialogRunner(ParamsAnswer);
    }

    void init() { g_paramsTexts.clear(); }

    void refusedValueIsNamedAndChangesNothing()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverParamDialog* d = OpenFromConfigure(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QVERIFY(d->isModal());
            QCOMPARE(d->windowTitle(), QStringLiteral("Advanced - Solver Parameters"));
            // Taken once the window is open, so that the later comparisons cover what "OK" does
            // and not what opening did.
            const std::vector<double> env = EnvironmentValues();
            const std::vector<double> root = RootValues();
            SetModelModified(false);
            // A row before the refused one is set and then put back.
            Type(RealRow(d, "Solution Time Limit"), QStringLiteral("60"));
            Type(RealRow(d, "Markowitz Pivot Tolerance"), QStringLiteral("1.5"));
            // 1.5 lies above the top of 0.99999 but stays in the field while it is edited; the
            // refusal comes when "OK" is pressed.
            QCOMPARE(RealRow(d, "Markowitz Pivot Tolerance")->lineEdit->text(), QStringLiteral("1.5"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QCOMPARE(g_paramsTexts,
                     QStringList{QStringLiteral("Error in field: Markowitz Pivot Tolerance\n\nValue must be in range "
                                                "0.0001 to 0.99999.")});
            QVERIFY(d->isVisible());
            // An exact comparison of all rows: the 60 typed for the time limit was acceptable by
            // itself, yet it must not remain in the environment.
            QVERIFY(EnvironmentValues() == env);
            QVERIFY(RootValues() == root);
            QVERIFY(!IsModelModified());

            // Corrected: both reach the environment and the root, and the window closes.
            Type(RealRow(d, "Markowitz Pivot Tolerance"), QStringLiteral("0.5"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            // The list was not cleared, so a size of 1 is the earlier refusal and shows that the
            // second "OK" added no message. The 60 was not typed again; it was still in its field.
            QCOMPARE(g_paramsTexts.size(), 1);
            QVERIFY(!d->isVisible());
            double timeLimit = 0, markowitz = 0;
            GetLPEnvironment()->getDblParam(1039, &timeLimit);
            GetLPEnvironment()->getDblParam(tav::lp::param::MarkowitzTolerance, &markowitz);
            QCOMPARE(timeLimit, 60.0);
            QCOMPARE(markowitz, 0.5);
            QCOMPARE(CurrentModelRoot()->solnTimeLim, 60.0);
            QCOMPARE(CurrentModelRoot()->markowitzPivotTol, 0.5);
            // The parameters are saved with the model: a close asks before dropping them.
            QVERIFY(IsModelModified());

            // "OK" with every value as it was leaves nothing to ask about.
            SetModelModified(false);
            d = OpenFromConfigure(w);
            QVERIFY(d);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QVERIFY(!IsModelModified());
        });
    }

    void emptyFieldIsZeroAndCancelKeepsEverything()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverParamDialog* d = OpenFromConfigure(w);
            QVERIFY(d);
            const std::vector<double> env = EnvironmentValues();
            const std::vector<double> root = RootValues();
            // 5 is a valid value, so it is the cancel button, not a refusal, that keeps it out of
            // the environment and the root.
            Type(RealRow(d, "Solution Time Limit"), QStringLiteral("5"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QVERIFY(EnvironmentValues() == env);
            QVERIFY(RootValues() == root);
            QVERIFY(g_paramsTexts.isEmpty());

            d = OpenFromConfigure(w);
            QVERIFY(d);
            Type(RealRow(d, "Solution Time Limit"), QString());
            QCOMPARE(RealRow(d, "Solution Time Limit")->value(), 0.0);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QVERIFY(g_paramsTexts.isEmpty());
            QCOMPARE(CurrentModelRoot()->solnTimeLim, 0.0);
        });
    }

    // Every row typed anew with a value the environment accepts comes back from
    // the saved model, in the root and in the environment.
    void everyValueComesBackFromTheSavedModel()
    {
        const QString saved = dir_.path() + QStringLiteral("/params.sym");
        std::vector<double> typed;
        // Captured by reference because the typed values are needed after the window has gone. A
        // failed check inside the lambda returns from the lambda alone, so the code after RunGui
        // still runs.
        guitest::RunGui([&](QORBQtMainWindow* w) {
            SolverParamDialog* d = OpenFromConfigure(w);
            QVERIFY(d);
            tav::lp::LpEnv* env = GetLPEnvironment();
            const std::vector<double> before = EnvironmentValues();
            for (int row = 0; row < SolverParamCount; ++row) {
                const SolverParamRow& r = SolverParamTable[row];
                if (r.type == SolverParamDouble) {
                    double def = 0, lo = 0, hi = 0;
                    QCOMPARE(env->infoDblParam(r.param, &def, &lo, &hi), 0);
                    // A value inside the range, other than the one shown.
                    double v = before[row] != 0 ? before[row] * 0.5 : 0.125;
                    // Halving can fall below the range, and then doubling is tried. A current
                    // value of 0.0001 with a lower limit of 0.0001 gives 0.00005, which is too
                    // small, so 0.0002 is used.
                    if (v < lo || v > hi)
                        v = before[row] * 2;
                    // The model file writes 1e20 and beyond as infinity.
                    if (std::fabs(v) >= 1e20)
                        v = std::copysign(5e19, v);
                    // Stops at a row where no usable value was found. A current value of 0 in a
                    // range without 0.125 would end as 0 again, and typing it would prove nothing.
                    QVERIFY2(v >= lo && v <= hi && v != before[row], r.label);
                    // Typed with the field's six decimals.
                    const QString text = QString::number(v, 'e', 5);
                    Type(RealRow(d, r.label), text);
                    // The expected value is what the text says, not v itself: 0.1234567 is typed
                    // as 1.23457e-01, so 0.123457 has to come back.
                    typed.push_back(text.toDouble());
                } else {
                    int def = 0, lo = 0, hi = 0;
                    QCOMPARE(env->infoIntParam(r.param, &def, &lo, &hi), 0);
                    // One step up, or one down when the value is already at the top: in a range of
                    // 0 to 1, 0 becomes 1 and 1 becomes 0.
                    const int v = before[row] < hi ? int(before[row]) + 1 : int(before[row]) - 1;
                    auto* box = qobject_cast<SpinboxLabelInt*>(d->rowWidget(row));
                    QVERIFY2(box, r.label);
                    box->spinBox->selectAll();
                    QTest::keyClicks(box->spinBox, QString::number(v));
                    // A spin box applies its own range to typed text, so this confirms that it
                    // took the number before the number is expected elsewhere.
                    QCOMPARE(box->value(), v);
                    typed.push_back(v);
                }
            }
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QCOMPARE(g_paramsTexts, QStringList{});
            QVERIFY(!d->isVisible());
            const std::vector<double> root = RootValues();
            // Exact equality, with 17 digits in the message, since that many are enough to tell
            // any two different doubles apart.
            for (int row = 0; row < SolverParamCount; ++row)
                QVERIFY2(root[row] == typed[row],
                         qPrintable(QStringLiteral("%1: %2 typed, %3 stored")
                                        .arg(QString::fromLatin1(SolverParamTable[row].label))
                                        .arg(typed[row], 0, 'g', 17)
                                        .arg(root[row], 0, 'g', 17)));
            QVERIFY(EnvironmentValues() == typed);
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        });
        // Another model is loaded in between so that the root no longer holds the typed values.
        // Without this, the comparison after the second load could pass on what the dialog had
        // left behind.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        QVERIFY(RootValues() != typed);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        const std::vector<double> loaded = RootValues();
        for (int row = 0; row < SolverParamCount; ++row)
            QVERIFY2(loaded[row] == typed[row],
                     qPrintable(QStringLiteral("%1: %2 saved, %3 loaded")
                                    .arg(QString::fromLatin1(SolverParamTable[row].label))
                                    .arg(typed[row], 0, 'g', 17)
                                    .arg(loaded[row], 0, 'g', 17)));
        // Loading must reach the solver environment as well as the root, without the dialog being
        // opened.
        QVERIFY(EnvironmentValues() == typed);
    }

    void restoreShowsTheDefaultsAndTheObjectiveLimitsTakeTheirRange()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverParamDialog* d = OpenFromConfigure(w);
            QVERIFY(d);
            Type(RealRow(d, "MIP Relative Gap Tolerance"), QStringLiteral("0.7"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("restoreButton")), Qt::LeftButton);
            QCOMPARE(RealRow(d, "MIP Relative Gap Tolerance")->lineEdit->text(), QStringLiteral("0.1"));
            // The last row is expected to show 0.1 rather than its SolverParamDefault(). A row
            // that is not a SpinboxLabelDouble is taken to be a SpinboxLabelInt without a check,
            // so a third kind of widget would need its own branch here.
            for (int row = 0; row < SolverParamCount; ++row) {
                if (auto* real = qobject_cast<SpinboxLabelDouble*>(d->rowWidget(row)))
                    QCOMPARE(real->value(), row == SolverParamCount - 1 ? 0.1 : SolverParamDefault(row));
                else
                    QCOMPARE(static_cast<SpinboxLabelInt*>(d->rowWidget(row))->value(), int(SolverParamDefault(row)));
            }
            // Only the two objective limits take the shown value as their range.
            for (const char* label : {"Upper Objective Limit", "Lower Objective Limit"}) {
                SpinboxLabelDouble* field = RealRow(d, label);
                auto* v = qobject_cast<const QDoubleValidator*>(field->lineEdit->validator());
                const double shown = field->value();
                // The range runs between zero and the shown value, whichever side that is on: -5
                // would give -5 to 0, and 5 would give 0 to 5.
                QCOMPARE(v->bottom(), std::min(shown, 0.0));
                QCOMPARE(v->top(), std::max(shown, 0.0));
            }
            auto* markowitz = qobject_cast<const QDoubleValidator*>(RealRow(d, "Markowitz Pivot Tolerance")->lineEdit->validator());
            QCOMPARE(markowitz->top(), 0.99999);
            // Nothing is stored until OK.
            QCOMPARE(CurrentModelRoot()->mipTolerance == 0.7, false);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
    }

    // "OK" after an edit of one field keeps every other value as the environment holds it, also
    // where its six-digit text would read back as another number.
    void untouchedFieldsKeepTheirValues()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            // Both values have more digits than the field shows. 1234567.5 appears as 1.23457e+06,
            // which would read back as 1234570, so storing the text of an untouched field would
            // change the number.
            root->solnTimeLim = 1234567.5;
            root->feasibilityTol = 1.23456789e-7;
            RefreshSolverParamDialog(root);
            SolverParamDialog* d = OpenFromConfigure(w);
            QVERIFY(d);
            QCOMPARE(RealRow(d, "Solution Time Limit")->lineEdit->text(), QStringLiteral("1.23457e+06"));
            QCOMPARE(RealRow(d, "Feasibility Tolerance")->lineEdit->text(), QStringLiteral("1.23457e-07"));
            Type(RealRow(d, "Markowitz Pivot Tolerance"), QStringLiteral("0.125"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QVERIFY(g_paramsTexts.isEmpty());
            QVERIFY(!d->isVisible());
            // QCOMPARE allows doubles a relative difference of about 1e-12, far less than the loss
            // from six-digit text, so a value read back from the field would still fail here.
            QCOMPARE(root->solnTimeLim, 1234567.5);
            QCOMPARE(root->feasibilityTol, 1.23456789e-7);
            QCOMPARE(root->markowitzPivotTol, 0.125);
            double timeLimit = 0, feasibility = 0;
            GetLPEnvironment()->getDblParam(1039, &timeLimit);
            GetLPEnvironment()->getDblParam(tav::lp::param::FeasibilityTolerance, &feasibility);
            QCOMPARE(timeLimit, 1234567.5);
            QCOMPARE(feasibility, 1.23456789e-7);
        });
    }

    void aSecondDialogTakesOverTheRefresh()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverParamDialog* first = OpenFromConfigure(w);
            QVERIFY(first);
            QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            // Opens the window from the main window this time. The first dialog is hidden but
            // still exists, and its fields are read again below.
            w->slotSolver();
            SolverParamDialog* second = CurrentSolverParamDialog();
            QVERIFY(second && second != first);
            QCOMPARE(second->parentWidget(), static_cast<QWidget*>(w));
            QVERIFY(!first->isVisible());
            const QString before = RealRow(first, "Markowitz Pivot Tolerance")->lineEdit->text();
            // The root is changed directly, so the dialog learns of it through the refresh call.
            // That call must reach the second dialog and leave the hidden first one as it was.
            CurrentModelRoot()->markowitzPivotTol = 0.25;
            RefreshSolverParamDialog(CurrentModelRoot());
            QCOMPARE(RealRow(second, "Markowitz Pivot Tolerance")->lineEdit->text(), QStringLiteral("0.25"));
            QCOMPARE(RealRow(first, "Markowitz Pivot Tolerance")->lineEdit->text(), before);
            // Cancel hides the current dialog.
            QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            QVERIFY(!second->isVisible());
        });
    }

    void settingWidgets()
    {
        QWidget parent;
        // -5 and 500 are passed, yet the box ends up with 0 to 99, the range a plain QSpinBox
        // starts with. The next box does take its 1 to 10, and setValue() clamps to it: 500
        // becomes 10 and -3 becomes 1.
        SpinboxLabelInt defaults(&parent, "d", QStringLiteral("Tries"), 0, -5, 500, 0);
        QCOMPARE(defaults.spinBox->minimum(), 0);
        QCOMPARE(defaults.spinBox->maximum(), 99);
        SpinboxLabelInt ranged(&parent, "r", QStringLiteral("Tries"), 10, 1, 10, 1);
        ranged.setValue(500);
        QCOMPARE(ranged.value(), 10);
        ranged.setValue(-3);
        QCOMPARE(ranged.value(), 1);
        QVERIFY(!ranged.field);

        SpinboxLabelDouble real(&parent, "x", QStringLiteral("Limit"), 0, 1.0, 2.0);
        QVERIFY(!real.field);
        QCOMPARE(real.value(), 0.0);  // empty
        // Six significant digits, with an exponent where the number is large. Values outside the
        // field's range of 1 to 2 are shown as given, since setValue() does not clamp here as the
        // integer box does.
        const struct {
            double value;
            const char* text;
        } shown[] = {{1e20, "1e+20"}, {0.05, "0.05"}, {1234567, "1.23457e+06"}, {-5, "-5"}};
        for (const auto& c : shown) {
            real.setValue(c.value);
            QCOMPARE(real.lineEdit->text(), QString::fromLatin1(c.text));
        }
        // setText() is not checked by the validator, so this puts text in the field that is no
        // number; value() reads it as 0, the same as an empty field.
        real.lineEdit->setText(QStringLiteral("abc"));
        QCOMPARE(real.value(), 0.0);
        // The pointer is kept across the setValue() calls below, so those calls must adjust this
        // validator rather than replace it.
        auto* v = qobject_cast<const QDoubleValidator*>(real.lineEdit->validator());
        QCOMPARE(v->bottom(), 1.0);
        // Works for one call: setValue(-5) sets the range to -5 to 0 and clears the flag. The
        // following setValue(10) shows 10 but leaves the range alone.
        real.rangeFromValue = 1;
        real.setValue(-5);
        QCOMPARE(v->bottom(), -5.0);
        QCOMPARE(v->top(), 0.0);
        QCOMPARE(real.rangeFromValue, uint8_t(0));
        real.setValue(10);
        QCOMPARE(real.lineEdit->text(), QStringLiteral("10"));
        QCOMPARE(v->bottom(), -5.0);
        QCOMPARE(v->top(), 0.0);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file rather than in a header.
TAV_QTEST_GROUP_MAIN(SolverParamsTest)
#include "solverparams_test.moc"
