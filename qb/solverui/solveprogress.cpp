/*
 * Shows a running solve in a modal window with status labels and a small scrolling graph.
 * RegisterSolveProgressWindow hands the solve a set of callbacks, through which it opens the
 * window, reports phases, bounds and LP progress, and closes it again. The window, graph and
 * button are kept in file-level pointers that are set and cleared together, and the reports do
 * nothing while these are null. The callbacks run pending events themselves, and such an event may
 * close the window, so the pointer must be checked again before further use.
 */
#include "solverui/solveprogress.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "solver/lp/lplayer.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"

namespace {

// Marks a history slot without a value. The drawing code tests for it with exact comparison, which
// works because this very constant is stored.
constexpr double kEmpty = 1e20;
// Has to equal the length of the low and high arrays in BoundHistory, since reset and the ring
// arithmetic go by it.
constexpr int kSamples = 60;

SolverInfoDialog* g_window = nullptr;
Solver_Graph* g_graph = nullptr;
QPushButton* g_button = nullptr;
// The last value of each bound, for the graph point a new bound makes with the other one.
double g_lastLower = kEmpty;
double g_lastUpper = kEmpty;

// "%.2f" with "," between thousands; the infinities by name. The lower bound names only the exact
// infinities the heuristics start from, so a bound computed beyond them still shows its figure.
QString BoundText(double value, bool exactInfinities = false)
{
    if (exactInfinities ? value == 1e20 : value >= 1e20)
        return QStringLiteral("Inf.");
    if (exactInfinities ? value == -1e20 : value <= -1e20)
        return QStringLiteral("- Inf.");
    // A lower bound beyond 1e20 is printed in full, and the largest double has 309 digits before
    // the point, so the buffer must be far longer than usual figures need.
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", value);
    QString s = QString::fromLatin1(text);
    const int start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Works leftwards from the point: "1234567.89" gets a comma at 4, then at 1, giving
    // "1,234,567.89". Stopping at start keeps "-123.45" from becoming "-,123.45".
    for (int i = s.indexOf(QLatin1Char('.')) - 3; i > start; i -= 3)
        s.insert(i, QLatin1Char(','));
    return s;
}

QElapsedTimer g_clock;
qint64 g_lastRefresh = -1;   // ms of the clock at the last label refresh
// The last whole second written to the time label; -1 lets second 0 be written too.
qint64 g_secondsShown = -1;

QString Thousands(qint64 n)
{
    QString s = QString::number(n);
    // The same grouping for whole numbers: 1234567 has 7 digits, so commas go in at 4 and then at
    // 1.
    for (int i = s.size() - 3; i > (n < 0 ? 1 : 0); i -= 3)
        s.insert(i, QLatin1Char(','));
    return s;
}

// Decides who feeds the graph: LP progress while no heuristic is on, otherwise the bounds arriving
// through ShowBound.
bool HeuristicActive()
{
    const Root* root = CurrentModelRoot();
    return root && AnyHeuristicOn(root);
}

void RefreshFromProgress(const tav::lp::ProgressQuery& query, int whereFrom, int counter, int& lastShown)
{
    namespace info = tav::lp::info;
    namespace where = tav::lp::where;
    if (!g_window)
        return;
    // Runs on every report, ahead of the one-second limit below, so that a click on the cancel
    // button is noticed between label refreshes.
    QCoreApplication::processEvents();
    if (!g_window)  // closed by an event
        return;
    const qint64 now = g_clock.elapsed();
    // The presolve report comes once, right before the first iteration: it is shown at once and
    // leaves the next refresh to that iteration.
    const bool presolve = whereFrom == where::Presolve;
    // After a refresh at 250 ms, a report at 1100 ms is skipped (850 ms later) and one at 1250 ms
    // refreshes again.
    if (presolve || g_lastRefresh < 0 || now - g_lastRefresh >= 1000) {
        if (!presolve)
            g_lastRefresh = now;
        g_window->iterationsLabel->setText(Thousands(counter));
        const bool simplex = whereFrom == where::Primal || whereFrom == where::Dual;
        // lastShown belongs to the caller and carries the phase from one report to the next, so
        // the phase label is rewritten only on a change.
        if (whereFrom != lastShown) {
            lastShown = whereFrom;
            g_window->lpPhaseLabel->setText(QString::fromLatin1(LPSolverAlgorithmName(whereFrom)));
            // The second row is filled by the barrier method alone; a change to simplex has to
            // clear what barrier left there.
            if (simplex) {
                g_window->secondCaption->clear();
                g_window->secondValue->clear();
            }
        }
        if (simplex) {
            const bool primal = whereFrom == where::Primal;
            int feasible = 0;
            // The flag decides what the figure means: the objective once feasible, the
            // infeasibility before that. The caption below must follow the same choice.
            query.queryInt(primal ? info::PrimalFeasible : info::DualFeasible, &feasible);
            double value = 0;
            if (primal)
                query.queryDouble(feasible ? info::PrimalObjective : info::PrimalInfeasibility, &value);
            else
                query.queryDouble(feasible ? info::DualObjective : info::DualInfeasibility, &value);
            const char* caption = primal ? (feasible ? "Cost:" : "Infeasibility:")
                                         : (feasible ? "Dual Objective:" : "Dual Infeasibility:");
            g_window->objectiveCaption->setText(QObject::tr(caption));
            g_window->objectiveValue->setText(BoundText(value));
            // With kEmpty as the other value, addBounds puts the figure in low and leaves high
            // empty, so simplex draws a single curve.
            if (!HeuristicActive())
                AddSolverGraphPoint(g_graph, kEmpty, value);
        } else if (whereFrom == where::Barrier) {
            double primalInf = 0, dualInf = 0;
            query.queryDouble(info::PrimalInfeasibility, &primalInf);
            query.queryDouble(info::DualInfeasibility, &dualInf);
            g_window->objectiveCaption->setText(QObject::tr("Primal Infeasibility:"));
            g_window->secondCaption->setText(QObject::tr("Dual Infeasibility:"));
            // Infeasibilities can be tiny: the two decimals of BoundText would turn 0.000001 into
            // 0.00, while this format gives 1e-06.
            g_window->objectiveValue->setText(QString::number(primalInf, 'g', 6));
            g_window->secondValue->setText(QString::number(dualInf, 'g', 6));
            if (!HeuristicActive())
                AddSolverGraphPoint(g_graph, primalInf, dualInf);
        } else if (presolve) {
            int rows = 0, cols = 0, aggregated = 0;
            query.queryInt(info::PresolveRowsRemoved, &rows);
            query.queryInt(info::PresolveColsRemoved, &cols);
            query.queryInt(info::PresolveAggregated, &aggregated);
            if (const Root* root = CurrentModelRoot()) {
                // An aggregation takes away one row and one column, so it counts in both labels:
                // 1000 constraints with 40 aggregated and 60 removed leave 900.
                g_window->constraintsLabel->setText(Thousands(qint64(root->constraints) - aggregated - rows));
                g_window->variablesLabel->setText(Thousands(qint64(root->variables) - aggregated - cols));
            }
        }
    }
    // This is time elapsed on g_clock, not processor time. It stands outside the refresh limit and
    // is written when a new second begins: 2999 ms gives 2, 3000 ms gives 3.
    const qint64 seconds = now / 1000;
    if (seconds > g_secondsShown) {
        g_secondsShown = seconds;
        g_window->cpuTimeLabel->setText(Thousands(seconds));
    }
}

// The heuristics run between LP calls without an event loop: the window repaints and its stop button
// is pressed only while these let pending events run.
void ShowPhase(const char* text)
{
    // The label is null when the window was opened without the heuristic rows.
    if (g_window && g_window->heuristicPhaseLabel) {
        g_window->heuristicPhaseLabel->setText(QString::fromUtf8(text));
        QCoreApplication::processEvents();
    }
}

void ShowBound(bool upper, const char*, double value)
{
    if (!g_window || !g_window->upperBoundLabel)
        return;
    (upper ? g_window->upperBoundLabel : g_window->lowerBoundLabel)->setText(BoundText(value, !upper));
    (upper ? g_lastUpper : g_lastLower) = value;
    // A new bound is paired with the last known value of the other: lower 80 followed by upper 120
    // adds (120, 80), stored as low 80 and high 120. A bound never reported so far is kEmpty and
    // draws nothing.
    AddSolverGraphPoint(g_graph, value, upper ? g_lastLower : g_lastUpper);
    if (upper)
        QCoreApplication::processEvents();
}

void ShowButton(const char* text)
{
    if (g_button) {
        g_button->setText(QString::fromUtf8(text));
        QCoreApplication::processEvents();
    }
}

} // namespace

// The history, pens and painter are plain objects owned by the graph and freed in its destructor.
// The painter is reused, active only between begin and end in paintEvent.
Solver_Graph::Solver_Graph(QWidget* parent, const char* name)
    : QWidget(parent), history(new BoundHistory), boundPen(new QPen(QColor(Qt::blue), 3)),
      zeroPen(new QPen(QColor(Qt::green), 1)), painter(new QPainter)
{
    setObjectName(QString::fromLatin1(name));
    // The width of 180 gives each of the 60 samples a step of 3 pixels.
    setFixedSize(180, 100);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    reset();
}

Solver_Graph::~Solver_Graph()
{
    delete painter;
    delete zeroPen;
    delete boundPen;
    delete history;
}

void Solver_Graph::reset()
{
    BoundHistory& h = *history;
    h.newest = 0;
    h.sinceRescale = 0;
    h.viewLow = 0;
    // Just above viewLow, so that addBounds never divides by a zero range. The first sample
    // replaces both limits.
    h.viewHigh = 0.000001;
    std::fill(h.low, h.low + kSamples, kEmpty);
    std::fill(h.high, h.high + kSamples, kEmpty);
}

void Solver_Graph::addBounds(double a, double b)
{
    BoundHistory& h = *history;
    const double lo = std::min(a, b), hi = std::max(a, b);
    // The ring fills backwards (0, 59, 58 and so on), so newest + k is the sample k steps older,
    // which is how paintEvent reads it.
    h.newest = h.newest == 0 ? kSamples - 1 : h.newest - 1;
    ++h.sinceRescale;
    h.low[h.newest] = lo;
    h.high[h.newest] = hi;
    // Starting just around zero keeps the zero line within the fitted range and the range at 0.002
    // or more, even if both values are infinite and skipped.
    double mn = -0.001, mx = 0.001;
    for (double v : {lo, hi}) {
        if (std::fabs(v) >= 1e20)
            continue;
        if (v <= mn)
            mn = v;
        if (v >= mx)
            mx = v;
    }
    const double range = mx - mn;
    double newLow = h.viewLow, newHigh = h.viewHigh;
    bool rescale = false, store = false;
    // Zooms in when the sample covers under 5% of the view and over 30 samples have passed since
    // the last change. In a view from -50 to 250, a sample of 0 and 10 gives about -2.5 to 22.5,
    // with extra room on top.
    if (range / (h.viewHigh - h.viewLow) < 0.05 && h.sinceRescale > 30) {
        rescale = true;
        newLow = mn - 0.25 * range;
        newHigh = mx + 1.25 * range;
    }
    if (h.viewLow > mn) {
        rescale = true;
        newLow = mn - 0.25 * range;
    }
    // Growth is immediate, with a quarter of the range as margin: a first sample of 100 and 200
    // sets the view to about -50 to 250. A limit that is not exceeded keeps its value.
    if (mx > h.viewHigh) {
        newHigh = mx + 0.25 * range;
        store = true;
    } else if (!rescale) {
        // With no change for more than 120 samples, the view is fitted afresh to the latest
        // sample.
        if (h.sinceRescale > 120) {
            newLow = mn - 0.25 * range;
            newHigh = mx + 0.25 * range;
            store = true;
        }
    } else {
        store = true;
    }
    if (store) {
        h.viewLow = newLow;
        h.viewHigh = newHigh;
        h.sinceRescale = 0;
    }
    // repaint() draws at once, whereas update() would wait for an event loop that does not turn
    // during the solve's own work.
    if (isVisible())
        repaint();
}

void Solver_Graph::paintEvent(QPaintEvent* event)
{
    const BoundHistory& h = *history;
    lastSegmentsDrawn = 0;
    painter->begin(this);
    const int w = width(), ht = height();
    // Below 60 pixels the integer step would be 0 and all samples would fall on one spot; an empty
    // or infinite view has no usable scale.
    if (!(h.viewLow < h.viewHigh) || std::fabs(h.viewLow) >= 1e20 || std::fabs(h.viewHigh) >= 1e20 || w < 60) {
        painter->end();
        return;
    }
    const int step = w / kSamples;
    const double scale = ht / (h.viewHigh - h.viewLow);
    // Widget y grows downwards, hence the subtraction from the height: in a view from -50 to 250
    // and 100 pixels high, 100 lands at y = 50.
    auto y = [&](double v) { return ht - (v - h.viewLow) * scale; };
    auto line = [&](double x1, double y1, double x2, double y2) {
        // An infinite or far-off value gives a coordinate too large to draw; such a segment is
        // dropped and not counted.
        for (double c : {x1, y1, x2, y2})
            if (std::fabs(c) >= 32767)
                return false;
        painter->drawLine(int(x1 + 0.5), int(y1 + 0.5), int(x2 + 0.5), int(y2 + 0.5));
        return true;
    };
    const QRect region = event->rect();
    painter->setPen(*zeroPen);
    line(region.left(), y(0), w, y(0));
    painter->setPen(*boundPen);
    // Newest sample at the right edge, older ones leftwards. Sixty samples make 59 segments; one
    // more would join the oldest to the newest.
    for (int k = 0; k < kSamples - 1; ++k) {
        const int i = (h.newest + k) % kSamples, j = (h.newest + k + 1) % kSamples;
        const double x1 = w - k * step, x2 = w - (k + 1) * step;
        // QRect::right() is one less than left plus width, so the added 1 keeps the newest point,
        // at x = w, inside.
        auto inside = [&](double x) { return x >= region.left() && x <= region.right() + 1; };
        if (!inside(x1) && !inside(x2))
            continue;
        if (h.low[i] != kEmpty && h.low[j] != kEmpty && line(x1, y(h.low[i]), x2, y(h.low[j])))
            ++lastSegmentsDrawn;
        if (h.high[i] != kEmpty && h.high[j] != kEmpty && line(x1, y(h.high[i]), x2, y(h.high[j])))
            ++lastSegmentsDrawn;
    }
    painter->end();
}

SolverInfoDialog::SolverInfoDialog(QWidget* parent, const char* name, bool withHeuristicRows, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setModal(true);
    setWindowTitle(tr("Solving Model"));
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);
    auto row = [this](QLabel* caption, const QString& text) {
        auto* value = new QLabel(text, this);
        auto* line = new QHBoxLayout;
        line->addWidget(caption);
        line->addWidget(value);
        mainLayout->addLayout(line);
        return value;
    };
    auto captioned = [&](const char* caption, const QString& text) { return row(new QLabel(tr(caption), this), text); };
    const QString blank = QStringLiteral(" ");
    // Without these rows the three labels stay null, which ShowPhase and ShowBound test for.
    if (withHeuristicRows) {
        heuristicPhaseLabel = captioned("Heuristic Phase:", tr("Initial LP"));
        upperBoundLabel = captioned("Upper Bound:", QStringLiteral("00"));
        lowerBoundLabel = captioned("Lower Bound:", QStringLiteral("00"));
    }
    lpPhaseLabel = captioned("LP Phase:", tr("Generating Matrix"));
    variablesLabel = captioned("Variables:", blank);
    constraintsLabel = captioned("Constraints:", blank);
    iterationsLabel = captioned("Iterations:", blank);
    cpuTimeLabel = captioned("CPU Time:", blank);
    objectiveCaption = new QLabel(blank, this);
    objectiveValue = row(objectiveCaption, blank);
    secondCaption = new QLabel(blank, this);
    secondValue = row(secondCaption, blank);
}

// Separate from the constructor because the graph needs the finished dialog as its parent. The
// rows are appended, so the graph and button end up below the labels.
QPushButton* SolverInfoDialog::addCancelButton(Solver_Graph* g)
{
    if (g) {
        graph = g;
        mainLayout->addWidget(g, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    auto* line = new QHBoxLayout;
    line->addStretch();
    auto* button = new QPushButton(tr("Cancel Solve"), this);
    button->setObjectName(QStringLiteral("cancelSolveButton"));
    line->addWidget(button);
    mainLayout->addLayout(line);
    connect(button, &QPushButton::clicked, this, &SolverInfoDialog::Cancelpressed);
    return button;
}

// Only asks the solve to end its phase; the window is left for the solve to close.
void SolverInfoDialog::Cancelpressed() { RequestEndSolvePhase(); }

void SolverInfoDialog::reject() { Cancelpressed(); }

Solver_Graph* CreateSolverGraph(QWidget* parent)
{
    auto* graph = new Solver_Graph(parent, "solverGraph");
    graph->reset();
    return graph;
}

void AddSolverGraphPoint(Solver_Graph* graph, double a, double b)
{
    if (graph)
        graph->addBounds(a, b);
}

void OpenSolveProgressWindow()
{
    QORBQtMainWindow* main = MainWindow();
    Root* root = CurrentModelRoot();
    if (!main || !root)
        return;
    // Removes a window left open earlier, so there is at most one and its pointers are not lost.
    CloseSolveProgressWindow();
    g_window = new SolverInfoDialog(main, "", AnyHeuristicOn(root));
    g_graph = CreateSolverGraph(g_window);
    g_button = g_window->addCancelButton(g_graph);
    // The last bounds stay from the previous solve: its first point pairs with the other one.
    g_window->show();
    // Gives the window a chance to appear before the solve takes over the thread.
    QCoreApplication::processEvents();
    LogPrintf("******** Solver result Update Frequency is set to %d\n", root->solveResUpdFreq);
    InstallLPProgressCallback();
    ResetLPCallbackCounter();
    g_clock.start();
    // The -1 values make the first report refresh the labels and time without waiting a second.
    g_lastRefresh = -1;
    g_secondsShown = -1;
}

// Deleting null is harmless, so this may be called with no window open. The pointers must be
// cleared here because later reports rely on them.
void CloseSolveProgressWindow()
{
    delete g_window;  // its graph and button with it
    g_window = nullptr;
    g_graph = nullptr;
    g_button = nullptr;
}

SolverInfoDialog* SolveProgressWindow() { return g_window; }
QPushButton* SolveProgressButton() { return g_button; }

// Has to run before a solve for the window to appear, since the solve reaches these functions only
// through the hooks.
void RegisterSolveProgressWindow()
{
    SolveServiceHooks& hooks = SolveHooks();
    hooks.openProgressWindow = OpenSolveProgressWindow;
    hooks.closeProgressWindow = CloseSolveProgressWindow;
    hooks.phaseText = ShowPhase;
    hooks.boundText = ShowBound;
    hooks.buttonText = ShowButton;
    SetLPProgressWindowHook(RefreshFromProgress);
}
