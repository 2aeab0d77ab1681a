// "Solving Model": the window shown during a GUI solve. It computes nothing; the solve writes its
// labels through the solve hooks, adds points to its bound graph and deletes it when it ends.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <cstdint>

class QLabel;
class QPainter;
class QPen;
class QPushButton;
class QVBoxLayout;

// The ring of the last 60 samples; 1e20 marks an empty slot.
struct BoundHistory {
    int32_t newest;
    int32_t sinceRescale;
    double viewLow;   // drawn at the bottom edge
    double viewHigh;  // drawn at the top edge
    double low[60];
    double high[60];
};

class Solver_Graph : public QWidget {
    Q_OBJECT
public:
    Solver_Graph(QWidget* parent, const char* name);
    ~Solver_Graph() override;

    void reset();
    // One sample (the smaller value is its low); the visible range follows, and a visible graph
    // repaints at once.
    void addBounds(double a, double b);

    BoundHistory* history;
    QPen* boundPen;
    QPen* zeroPen;
    QPainter* painter;
    // Segments of both curves drawn by the last paint (for inspection).
    int lastSegmentsDrawn = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SolverInfoDialog : public QDialog {
    Q_OBJECT
public:
    SolverInfoDialog(QWidget* parent, const char* name, bool withHeuristicRows, Qt::WindowFlags flags = {});
    // Keeps and shows the graph (when not null), then the "Cancel Solve" row; returns its button.
    QPushButton* addCancelButton(Solver_Graph* graph);

    QLabel* heuristicPhaseLabel = nullptr;
    QLabel* upperBoundLabel = nullptr;
    QLabel* lowerBoundLabel = nullptr;
    QLabel* lpPhaseLabel;
    QLabel* variablesLabel;
    QLabel* constraintsLabel;
    QLabel* iterationsLabel;
    QLabel* cpuTimeLabel;
    QLabel* objectiveCaption;
    QLabel* objectiveValue;
    QLabel* secondCaption;
    QLabel* secondValue;
    Solver_Graph* graph = nullptr;
    QVBoxLayout* mainLayout;

public slots:
    void Cancelpressed();
    // Escape and the window's close button cancel as "Cancel Solve" does; the window stays until the
    // solve returns (with it gone the main window would start a second solve inside the first).
    void reject() override;
};

// The graph of a progress window: named "solverGraph", a child of parent, reset.
Solver_Graph* CreateSolverGraph(QWidget* parent);
void AddSolverGraphPoint(Solver_Graph* graph, double a, double b);

// The GUI solve's window: opened over the main window (heuristic rows when any heuristic mode is
// on), closed and forgotten when the solve returns. Null while none is open.
void OpenSolveProgressWindow();
void CloseSolveProgressWindow();
SolverInfoDialog* SolveProgressWindow();
QPushButton* SolveProgressButton();
// Registers the window with the solve's hooks.
void RegisterSolveProgressWindow();
