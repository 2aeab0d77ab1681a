// "Solving Model" during a GUI solve started from the solve configuration, and its bound graph:
// the window's rows by heuristic mode, the stop button ending the running phase, the window gone
// after the solve, and the graph's ring, range and empty slots.
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <memory>

#include "console/hooks.h"
#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "solver/startbasis.h"
#include "solver/solve.h"
#include "solverui/solveconfig.h"
#include "solverui/solveprogress.h"
#include "solverui/solverui.h"

namespace {

QStringList g_progressTexts;
void ProgressAnswer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_progressTexts << box->textLabel()->text();
}

QStringList Captions(SolverInfoDialog* d)
{
    QStringList texts;
    for (QLabel* l : d->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// What the window showed while the solve ran.
struct Seen {
    bool window = false;
    bool modal = false;
    QString title;
    QStringList labels;
    QStringList phases;
    bool pressed = false;
    bool shownAfterPress = false;
} g_seen;

void (*g_phaseText)(const char*) = nullptr;
// How the running solve is cancelled: not at all, "Cancel Solve", Escape, the window's close button.
enum class Cancel { None, Button, Escape, Close };
Cancel g_pressCancel = Cancel::None;

void WatchPhase(const char* text)
{
    g_phaseText(text);
    g_seen.phases << QString::fromUtf8(text);
    SolverInfoDialog* d = SolveProgressWindow();
    if (!d || g_seen.window)
        return;
    g_seen.window = d->isVisible();
    g_seen.modal = d->isModal();
    g_seen.title = d->windowTitle();
    g_seen.labels = Captions(d);
    if (g_pressCancel != Cancel::None && SolveProgressButton()) {
        if (g_pressCancel == Cancel::Button)
            QTest::mouseClick(SolveProgressButton(), Qt::LeftButton);
        else if (g_pressCancel == Cancel::Escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        g_seen.pressed = true;
        g_seen.shownAfterPress = SolveProgressWindow() == d && d->isVisible();
    }
}

// The LP rows as the window showed them when the solve returned.
struct LpRows {
    bool seen = false;
    bool heuristicRows = false;
    QString phase, iterations, caption, value, variables, constraints;
    int graphSamples = 0;
} g_rows;
void (*g_close)() = nullptr;
void WatchClose()
{
    if (SolverInfoDialog* d = SolveProgressWindow()) {
        g_rows.seen = true;
        g_rows.heuristicRows = d->heuristicPhaseLabel != nullptr;
        g_rows.phase = d->lpPhaseLabel->text();
        g_rows.iterations = d->iterationsLabel->text();
        g_rows.caption = d->objectiveCaption->text();
        g_rows.value = d->objectiveValue->text();
        g_rows.variables = d->variablesLabel->text();
        g_rows.constraints = d->constraintsLabel->text();
        for (double v : d->graph->history->low)
            g_rows.graphSamples += v != 1e20;
    }
    g_close();
}

int Segments(Solver_Graph& g)
{
    g.grab();
    return g.lastSegmentsDrawn;
}

} // namespace

class SolveProgressTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterSolverUi();
        SetDialogRunner(ProgressAnswer);
        g_phaseText = SolveHooks().phaseText;
        QVERIFY(g_phaseText);
        SolveHooks().phaseText = WatchPhase;
        g_close = SolveHooks().closeProgressWindow;
        QVERIFY(g_close);
        SolveHooks().closeProgressWindow = WatchClose;
    }

    void init()
    {
        g_progressTexts.clear();
        g_seen = Seen();
        g_pressCancel = Cancel::None;
    }

    // Escape and the close button cancel as the button does; the window stays up until the solve
    // returns, so that nothing else (a second solve) can start from the main window meanwhile.
    void heuristicSolveShowsItsRowsAndCancelEndsThePhase_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel Solve") << int(Cancel::Button);
        QTest::newRow("Escape") << int(Cancel::Escape);
        QTest::newRow("close button") << int(Cancel::Close);
    }

    void heuristicSolveShowsItsRowsAndCancelEndsThePhase()
    {
        QFETCH(int, how);
        guitest::RunGui([how](QORBQtMainWindow* w) {
            QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
            ButtonList::findActionByText(solve, QStringLiteral("Configure..."))->trigger();
            SolverConfigureDialog* d = CurrentSolveConfigureDialog();
            QVERIFY(d);
            Root* root = CurrentModelRoot();
            root->solve.limiterMode = 0;
            root->solve.minRunLenMode = 0;
            root->solve.kOfNMode = 0;
            root->solve.singleSourceMode = 0;
            root->solve.batchMode = 0;
            root->solve.loadSmoothMode = 0;
            LoadSolverOptionDialogs();
            QTest::keyClick(d->limModeBox, Qt::Key_Home);  // "On"
            QCOMPARE(root->solve.limiterMode, 1);
            g_pressCancel = static_cast<Cancel>(how);
            QTest::mouseClick(d->solveButton, Qt::LeftButton);
            QVERIFY2(g_seen.window, qPrintable(g_seen.phases.join(QLatin1Char('|'))));
            QVERIFY(g_seen.modal);
            QCOMPARE(g_seen.title, QStringLiteral("Solving Model"));
            for (const char* caption : {"Heuristic Phase:", "Upper Bound:", "Lower Bound:", "LP Phase:", "CPU Time:"})
                QVERIFY2(g_seen.labels.contains(QString::fromLatin1(caption)), caption);
            QVERIFY(g_seen.pressed);
            QVERIFY(g_seen.shownAfterPress);
            // Ending the limiter's phase keeps the plan found so far and says a part was skipped.
            QCOMPARE(g_progressTexts, QStringList{QStringLiteral("The user skipped part(s) of the solve.  A feasible solution "
                                                         "has been transfered to the model.")});
            QVERIFY(GetSolveState().userSkipped);
            // Gone after the solve, and nothing points at it.
            QVERIFY(!SolveProgressWindow());
            QVERIFY(!SolveProgressButton());
            QVERIFY(w->findChildren<SolverInfoDialog*>().isEmpty());
            root->solve.limiterMode = 0;
        });
    }

    // An infeasible LP under a heuristic: the window's phase tells that the infeasible set is being
    // looked for before the question about it comes.
    void infeasibleHeuristicSolveSaysItLooksForTheInfeasibleSet()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            const QDir dir = QDir::current();
            // The customer wants more than the mines may ever give.
            const QByteArray bump = guitest::WriteTestFile(dir, QStringLiteral("bump.imp"),
                "addnode <type> \"Demand\" <name> \"Customer\" <min> 5000 <max> 5000\n"
                "addnode <type> \"Supply\" <name> \"Ore Mine\" <overcost> +infinity\n"
                "addnode <type> \"Supply\" <name> \"Coke Plant\" <overcost> +infinity\n").toUtf8();
            const QByteArray back = guitest::WriteTestFile(dir, QStringLiteral("back.imp"),
                "addnode <type> \"Demand\" <name> \"Customer\" <min> 100 <max> 150\n"
                "addnode <type> \"Demand\" <name> \"Customer\" <period> \"Week 3\" <min> 180 <max> 220\n"
                "addnode <type> \"Supply\" <name> \"Ore Mine\" <overcost> 10000\n"
                "addnode <type> \"Supply\" <name> \"Coke Plant\" <overcost> 10000\n").toUtf8();
            QVERIFY(!bump.isEmpty() && !back.isEmpty());
            Root* root = CurrentModelRoot();
            // The later tests solve the model as it was.
            const auto restore = qScopeGuard([&] {
                root->solve.limiterMode = 0;
                guitest::Run(script::kImport, {"import", back.constData()});
            });
            QCOMPARE(guitest::Run(script::kImport, {"import", bump.constData()}), 1);
            root->solve.limiterMode = 1;
            QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
            QAction* now = ButtonList::findActionByText(solve, QStringLiteral("Solve Now..."));
            QVERIFY(now && now->isEnabled());
            now->trigger();
            QVERIFY(!GetSolveState().solveSucceeded);
            QVERIFY2(g_seen.phases.contains(QStringLiteral("Problem Infeasible, finding infeasible set")),
                     qPrintable(g_seen.phases.join(QLatin1Char('|'))));
            QVERIFY2(!g_progressTexts.isEmpty() && g_progressTexts.first().startsWith(
                         QStringLiteral("There is no feasible solution for the model.")),
                     qPrintable(g_progressTexts.join(QLatin1Char('|'))));
        });
    }

    void lpRowsFollowTheProgressCalls_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::newRow("every call") << 1;
        QTest::newRow("counting only") << 0;
    }

    void lpRowsFollowTheProgressCalls()
    {
        QFETCH(int, frequency);
        g_rows = LpRows();
        int variables = 0, constraints = 0;
        guitest::RunGui([frequency, &variables, &constraints](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            root->solve.limiterMode = 0;
            root->solveResUpdFreq = frequency;
            // A start from the last solve's basis may need no iteration at all.
            DiscardBasis(root);
            QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
            ButtonList::findActionByText(solve, QStringLiteral("Configure..."))->trigger();
            QTest::mouseClick(CurrentSolveConfigureDialog()->solveButton, Qt::LeftButton);
            root->solveResUpdFreq = 1;
            variables = root->variables;
            constraints = root->constraints;
        });
        QVERIFY(g_rows.seen);
        QVERIFY(!g_rows.heuristicRows);
        if (frequency == 0) {
            QCOMPARE(g_rows.phase, QStringLiteral("Generating Matrix"));
            QCOMPARE(g_rows.iterations, QStringLiteral(" "));
            QCOMPARE(g_rows.variables, QStringLiteral(" "));
            QCOMPARE(g_rows.constraints, QStringLiteral(" "));
            return;
        }
        // The size the optimizer works on after presolve: the model's, less what presolve removed.
        const QString shownVariables = QString(g_rows.variables).remove(QLatin1Char(','));
        const QString shownConstraints = QString(g_rows.constraints).remove(QLatin1Char(','));
        bool ok = false;
        const int v = shownVariables.toInt(&ok);
        QVERIFY2(ok && v >= 0 && v <= variables, qPrintable(g_rows.variables));
        const int c = shownConstraints.toInt(&ok);
        QVERIFY2(ok && c >= 0 && c <= constraints, qPrintable(g_rows.constraints));
        QVERIFY(variables > 0 && constraints > 0);
        QVERIFY2(g_rows.phase == QStringLiteral("Dual Simplex") || g_rows.phase == QStringLiteral("Primal Simplex"),
                 qPrintable(g_rows.phase));
        QVERIFY(g_rows.iterations.toInt() >= 1);
        QVERIFY2(QStringList({"Cost:", "Infeasibility:", "Dual Objective:", "Dual Infeasibility:"}).contains(g_rows.caption),
                 qPrintable(g_rows.caption));
        // Without a heuristic the graph takes the LP's figure as its lower curve.
        QVERIFY(g_rows.graphSamples >= 1);
    }

    void withoutHeuristicsTheWindowHasNoHeuristicRows()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverInfoDialog plain(w, "", false);
            QVERIFY(!plain.heuristicPhaseLabel && !plain.upperBoundLabel && !plain.lowerBoundLabel);
            QVERIFY(!Captions(&plain).contains(QStringLiteral("Heuristic Phase:")));
            QCOMPARE(plain.lpPhaseLabel->text(), QStringLiteral("Generating Matrix"));
            SolverInfoDialog withRows(w, "", true);
            QCOMPARE(withRows.heuristicPhaseLabel->text(), QStringLiteral("Initial LP"));
            QCOMPARE(withRows.upperBoundLabel->text(), QStringLiteral("00"));
            // "Cancel Solve" outside a solve changes nothing.
            QPushButton* button = withRows.addCancelButton(nullptr);
            QCOMPARE(button->text(), QStringLiteral("Cancel Solve"));
            const bool requested = IsEndSolvePhaseRequested();
            GetSolveState().userSkipped = false;
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(IsEndSolvePhaseRequested(), requested);
            QVERIFY(!GetSolveState().userSkipped);
            // A console solve without the window touches nothing.
            QVERIFY(!SolveProgressWindow());
            SetHeuristicPhaseText("Limiter, Dual Descent");
            SetSolveButtonEndPhase();
        });
    }

    // The bound rows and what the heuristics' updates let happen, with a heuristic on and the window
    // opened as a solve opens it.
    void boundRowsNameInfinitiesAndKeepLastBounds()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            root->solve.limiterMode = 1;
            OpenSolveProgressWindow();
            SolverInfoDialog* d = SolveProgressWindow();
            QVERIFY(d && d->upperBoundLabel && d->lowerBoundLabel);
            const struct {
                bool upper;
                double value;
                const char* shown;
            } cases[] = {
                {false, 1e20, "Inf."},
                {false, -1e20, "- Inf."},
                // Only the exact infinities are named on the lower bound; beyond them the figure shows.
                {false, 1e21, "1,000,000,000,000,000,000,000.00"},
                {false, -2e20, "-200,000,000,000,000,000,000.00"},
                {false, -1234567.891, "-1,234,567.89"},
                {true, 1e20, "Inf."},
                {true, 1e21, "Inf."},
                {true, -1e21, "- Inf."},
                {true, 999.5, "999.50"},
                {true, 1234.5, "1,234.50"},
            };
            for (const auto& c : cases) {
                (c.upper ? ShowSolveUpperBound : ShowSolveLowerBound)(c.value);
                QCOMPARE((c.upper ? d->upperBoundLabel : d->lowerBoundLabel)->text(), QString::fromLatin1(c.shown));
            }

            // The last bounds outlive the window: a new solve's first point pairs with the old upper one.
            ShowSolveUpperBound(500);
            CloseSolveProgressWindow();
            OpenSolveProgressWindow();
            ShowSolveLowerBound(100);
            const BoundHistory& h = *SolveProgressWindow()->graph->history;
            QCOMPARE(h.low[h.newest], 100.0);
            QCOMPARE(h.high[h.newest], 500.0);

            // Between LP calls only these updates let the window take events (a press of its button).
            const struct {
                const char* what;
                void (*update)();
            } updates[] = {
                {"phase", [] { SetHeuristicPhaseText("Limiter, Dual Descent"); }},
                {"upper bound", [] { ShowSolveUpperBound(42); }},
                {"end phase button", [] { SetSolveButtonEndPhase(); }},
                {"cancel button", [] { SetSolveButtonCancel(); }},
            };
            for (const auto& u : updates) {
                auto ran = std::make_shared<bool>(false);
                QMetaObject::invokeMethod(qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
                u.update();
                QVERIFY2(*ran, u.what);
            }
            QCOMPARE(SolveProgressButton()->text(), QStringLiteral("Cancel Solve"));
            CloseSolveProgressWindow();
            root->solve.limiterMode = 0;
        });
    }

    void graphRingAndRange()
    {
        Solver_Graph g(nullptr, "solverGraph");
        QCOMPARE(g.size(), QSize(180, 100));
        const BoundHistory& h = *g.history;
        QCOMPARE(h.viewLow, 0.0);
        QCOMPARE(h.viewHigh, 0.000001);
        // The first sample always rescales; the newest goes one slot back in the ring.
        g.addBounds(10, 2);
        QCOMPARE(h.newest, 59);
        QCOMPARE(h.low[59], 2.0);
        QCOMPARE(h.high[59], 10.0);
        QCOMPARE(h.sinceRescale, 0);
        QVERIFY(h.viewLow < 0 && h.viewHigh > 10);
        // Exactly 1e20 is an empty slot, never joined: only the lower curve is drawn.
        g.reset();
        for (int i = 0; i < 10; ++i)
            g.addBounds(1e20, 5 + i);
        QCOMPARE(Segments(g), 9);
        // After 60 samples the oldest is overwritten; at most 59 segments per curve.
        g.reset();
        for (int i = 0; i < 75; ++i)
            g.addBounds(1 + i % 3, 4 + i % 3);
        QCOMPARE(Segments(g), 118);
        // A value whose drawn position reaches 32767 is stored but its segments are skipped.
        g.addBounds(-1e19, 3);
        QCOMPARE(h.low[h.newest], -1e19);
        // A flat history zooms in after more than 30 samples since the last rescale.
        g.reset();
        g.addBounds(0, 1000);
        const double wide = g.history->viewHigh - g.history->viewLow;
        for (int i = 0; i < 31; ++i)
            g.addBounds(1, 1.01);
        QVERIFY(g.history->viewHigh - g.history->viewLow < wide / 10);
        // An empty range draws nothing, and the next paint draws again.
        g.history->viewHigh = g.history->viewLow;
        QCOMPARE(Segments(g), 0);
        g.history->viewHigh = g.history->viewLow + 10;
        QVERIFY(Segments(g) > 0);
    }
};

TAV_QTEST_GROUP_MAIN(SolveProgressTest)
#include "solveprogress_test.moc"
