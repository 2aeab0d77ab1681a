// The two windows that report a solve: the "Summary Report" (total, real and penalty cost with their
// change since the previous report, solver statistics) and the "Detailed Report" (costs by object
// type, or revenue and costs in profit view). Both switch the model's report basis (ReportBy); the
// figures are written into them by the fillers below.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
struct Root;

class SolverReportDialog : public QDialog {
    Q_OBJECT
public:
    SolverReportDialog(QWidget* parent, const char* name, Root* root, bool modal, Qt::WindowFlags flags = {});

    // The button and the totals' title of the root's current ReportBy.
    void syncReportBy();
    void updateReportByTitle();

    QLabel* lastSolvedLabel;
    QLabel* algorithmLabel;
    QLabel* totalLabel;
    QLabel* totalChangeLabel;
    QLabel* realLabel;
    QLabel* realChangeLabel;
    QLabel* penaltyLabel;
    QLabel* penaltyChangeLabel;
    QLabel* solveTimeLabel;
    QLabel* variablesLabel;
    QLabel* constraintsLabel;
    QLabel* nonZerosLabel;
    QLabel* currencyLabel;
    QRadioButton* costRadio;
    QRadioButton* riskCostRadio;
    QRadioButton* profitRadio;
    QGroupBox* totalsBox;

public slots:
    void CancelPressed();
    void reportRealCostPressed();
    void reportRiskCostPressed();
    void reportProfitPressed();
};

class CostReportDialog : public QDialog {
    Q_OBJECT
public:
    CostReportDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    void syncReportBy();
    // Adds a label at the next cell: six columns, column 1 and rows 1 and 5 stay empty.
    void AddGridLabel(const QString& text, Qt::Alignment alignment);
    // Hides the window and removes every label.
    void HideLabelList();

    QGridLayout* grid;
    int32_t nextCell = 0;
    QList<QLabel*> labels;
    QFrame* frame;
    QRadioButton* riskCostRadio;
    QRadioButton* costRadio;
    QRadioButton* profitRadio;

public slots:
    void CancelPressed();
    void detailedRealCostPressed();
    void detailedRiskCostPressed();
    void detailedProfitPressed();
};

// ---- The summary's figures.
// An amount: "*" at 5e19 or more in magnitude, "%#e" from 1e12, else "%.2f"; thousands separators.
QString FormatSolveReportAmount(double value);
// A change: "(no change)", or "(up: " / "(down: " with the magnitude and ")"; profit swaps them.
QString FormatSolveReportChange(double value, bool profit);
QString FormatSolveReportCount(int32_t value);

// Prepares the costs for the report basis, creates the window once the GUI exists and fills it; it
// does not show it.
void ShowSolveReport(Root* root);
void FillSolveReportLabels(Root* root);
// The changes from the current and "Last" costs (neither those nor the time move), then ShowSolveReport.
void RefreshSolveReportTotals(Root* root);
// A shown summary: refilled and time-stamped (the document is marked modified and the totals
// become the reference of the next change figures), shown again; a hidden one is left as it is,
// "Last" costs included.
void UpdateSolveReportWindow();
SolverReportDialog* ExistingSolveReportDialog();

// ---- The detailed report.
// An amount of the detailed report: "%#e" when not 0 and at least 1e12 or at most 1e-12 in
// magnitude, else "%.2f"; thousands separators.
QString FormatCostBreakdownAmount(double value);
void CreateCostBreakdownWindow();
void RefreshCostBreakdown(Root* root);
void RecalcCostBreakdown(bool useRiskAdjustedCost);
// Sorts the rows and refills the window when it exists.
void FillCostBreakdownView();
void DeleteCostBreakdownWindow();
CostReportDialog* ExistingCostReportDialog();

// The main window's Report menu entries.
void ShowSolveSummaryFromMenu();
void ShowDetailedCostReportFromMenu();
