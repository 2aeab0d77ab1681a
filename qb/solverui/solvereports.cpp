/*
 * Builds and fills two modal windows that show the costs of a solved model: a summary and a grid
 * of costs by object type. One pointer per window holds the instance, which is made on demand and
 * then hidden and refilled rather than rebuilt. The figures come from the current model root,
 * whose reportBy selects the basis: 0 cost, 1 risk adjusted cost, 2 profit. A click on a basis
 * button stores the new basis, recomputes the costs by type and then refreshes the windows that
 * are visible. Filling takes the totals as they stand, so computing has to come first.
 */
#include "solverui/solvereports.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/hooks.h"
#include "console/textutil.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "solver/costbreakdown.h"
#include "solver/solvereport.h"

namespace {

// A QPointer turns null when its dialog is destroyed, for instance together with the parent main
// window, so the null tests below also cover a window that existed once.
QPointer<SolverReportDialog> g_report;
QPointer<CostReportDialog> g_costReport;

// Both windows look up their texts in this one translation context, except for the object type
// names, which TypeName looks up under "CostReportDialog".
QString Tr(const char* text) { return QCoreApplication::translate("SolverReportDialog", text); }

// The format must take exactly one double. The print is held to 64 of the 96 bytes, so at least 32
// stay spare when the text goes to InsertThousandsSeparators.
QString WithSeparators(const char* format, double value)
{
    char text[96];
    std::snprintf(text, 64, format, value);
    return QString::fromLatin1(InsertThousandsSeparators(text));
}

// Without a model the basis reads as 0, so buttons and title fall back to cost.
int32_t ReportBy()
{
    const Root* root = CurrentModelRoot();
    return root ? root->solve.reportBy : 0;
}

// Selects the button of the stored basis; a value other than 1 or 2 selects cost.
void CheckReportBy(QRadioButton* cost, QRadioButton* risk, QRadioButton* profit)
{
    const int32_t by = ReportBy();
    QRadioButton* on = by == 2 ? profit : by == 1 ? risk : cost;
    for (QRadioButton* b : {cost, risk, profit}) {
        // Qt does not let setChecked(false) clear the checked button of an auto-exclusive group,
        // so exclusivity is lifted while the state is written and restored right after.
        b->setAutoExclusive(false);
        b->setChecked(b == on);
        b->setAutoExclusive(true);
    }
}

// The "Report by:" box of both windows.
QGroupBox* ReportByBox(QWidget* parent, QRadioButton** cost, QRadioButton** risk, QRadioButton** profit)
{
    // The shared parent box is what makes Qt treat the three buttons as one exclusive group. They
    // are handed back through the pointers so that each dialog can connect its own slots.
    auto* box = new QGroupBox(Tr("Report by:"), parent);
    auto* layout = new QVBoxLayout(box);
    *cost = new QRadioButton(Tr("Cost"), box);
    *risk = new QRadioButton(Tr("Risk Adjusted Cost"), box);
    *profit = new QRadioButton(Tr("Profit"), box);
    (*cost)->setObjectName(QStringLiteral("costRadio"));
    (*risk)->setObjectName(QStringLiteral("riskCostRadio"));
    (*profit)->setObjectName(QStringLiteral("profitRadio"));
    for (QRadioButton* b : {*cost, *risk, *profit})
        layout->addWidget(b);
    // The dialogs connect their slots after this call returns, and the box already shows the basis
    // of the model by then.
    CheckReportBy(*cost, *risk, *profit);
    return box;
}

QFrame* BaseFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setBackgroundRole(QPalette::Base);
    // Without auto fill the frame would show its parent's background instead of the Base colour.
    frame->setAutoFillBackground(true);
    return frame;
}

// The basis buttons of both windows: the basis, the per-type costs, then both windows.
void SwitchReportBasis(int32_t by, bool risk)
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    // Stored before the two calls because both read reportBy from the root again. Profit arrives
    // as 2 with risk false, since it is worked out from real costs.
    root->solve.reportBy = by;
    RecalcCostBreakdown(risk);
    UpdateSolveReportWindow();
}

} // namespace

// ---------------------------------------------------------------- summary window

SolverReportDialog::SolverReportDialog(QWidget* parent, const char* name, Root*, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(Tr("Summary Report"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    // Figures are right aligned so that their decimals line up down the column; captions keep the
    // default left alignment.
    auto valueLabel = [](QWidget* parent, const QString& text) {
        auto* label = new QLabel(text, parent);
        label->setBackgroundRole(QPalette::Base);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    auto caption = [](QWidget* parent, const QString& text) {
        auto* label = new QLabel(text, parent);
        label->setBackgroundRole(QPalette::Base);
        label->setAutoFillBackground(true);
        return label;
    };

    totalsBox = new QGroupBox(this);
    auto* totalsLayout = new QVBoxLayout(totalsBox);
    QFrame* totalsFrame = BaseFrame(totalsBox);
    auto* totalsGrid = new QGridLayout(totalsFrame);
    totalsGrid->setSpacing(6);
    totalsGrid->setContentsMargins(11, 11, 11, 11);
    totalLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    totalChangeLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    realLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    realChangeLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    penaltyLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    penaltyChangeLabel = valueLabel(totalsFrame, QStringLiteral("0.00"));
    currencyLabel = valueLabel(totalsFrame, QStringLiteral(" "));
    // Each entry becomes one grid row with caption, value and change in columns 0 to 2. The
    // currency has no change figure, and its null pointer leaves column 2 empty.
    const struct {
        const char* caption;
        QLabel* value;
        QLabel* change;
    } totals[] = {
        {"Total:", totalLabel, totalChangeLabel},
        {"Real:", realLabel, realChangeLabel},
        {"Penalty:", penaltyLabel, penaltyChangeLabel},
        {"Currency:", currencyLabel, nullptr},
    };
    int row = 0;
    for (const auto& t : totals) {
        totalsGrid->addWidget(caption(totalsFrame, Tr(t.caption)), row, 0);
        totalsGrid->addWidget(t.value, row, 1);
        if (t.change)
            totalsGrid->addWidget(t.change, row, 2);
        ++row;
    }
    totalsLayout->addWidget(totalsFrame);
    totalsLayout->addWidget(ReportByBox(totalsBox, &costRadio, &riskCostRadio, &profitRadio));
    outer->addWidget(totalsBox);

    auto* statistics = new QGroupBox(Tr("Solver Statistics"), this);
    auto* statisticsLayout = new QVBoxLayout(statistics);
    QFrame* statisticsFrame = BaseFrame(statistics);
    auto* statisticsGrid = new QGridLayout(statisticsFrame);
    statisticsGrid->setSpacing(6);
    statisticsGrid->setContentsMargins(11, 11, 11, 11);
    solveTimeLabel = valueLabel(statisticsFrame, QStringLiteral("0.00"));
    algorithmLabel = valueLabel(statisticsFrame, QStringLiteral(" "));
    variablesLabel = valueLabel(statisticsFrame, QStringLiteral("0"));
    constraintsLabel = valueLabel(statisticsFrame, QStringLiteral("0"));
    nonZerosLabel = valueLabel(statisticsFrame, QStringLiteral("0"));
    lastSolvedLabel = valueLabel(statisticsFrame, QStringLiteral(" "));
    const struct {
        const char* caption;
        QLabel* value;
    } stats[] = {
        {"Solve Time (sec):", solveTimeLabel}, {"Solver Algorithm:", algorithmLabel},
        {"Variables:", variablesLabel},         {"Constraints:", constraintsLabel},
        {"Non Zero Coefs:", nonZerosLabel},     {"Last Solved:", lastSolvedLabel},
    };
    row = 0;
    for (const auto& s : stats) {
        statisticsGrid->addWidget(caption(statisticsFrame, Tr(s.caption)), row, 0);
        statisticsGrid->addWidget(s.value, row, 1);
        ++row;
    }
    statisticsLayout->addWidget(statisticsFrame);
    outer->addWidget(statistics);

    auto* ok = new QPushButton(Tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    outer->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &SolverReportDialog::CancelPressed);
    // The slots hang on clicked, which setChecked does not emit. syncReportBy can therefore move
    // the selection without starting a recalculation.
    connect(costRadio, &QRadioButton::clicked, this, &SolverReportDialog::reportRealCostPressed);
    connect(riskCostRadio, &QRadioButton::clicked, this, &SolverReportDialog::reportRiskCostPressed);
    connect(profitRadio, &QRadioButton::clicked, this, &SolverReportDialog::reportProfitPressed);
    // Needs totalsBox, which has been created without a title above.
    updateReportByTitle();
}

void SolverReportDialog::syncReportBy() { CheckReportBy(costRadio, riskCostRadio, profitRadio); }

void SolverReportDialog::updateReportByTitle()
{
    const int32_t by = ReportBy();
    totalsBox->setTitle(by == 2 ? Tr("Profit") : by == 1 ? Tr("Risk Adjusted Cost") : Tr("Cost"));
}

// Hiding keeps the object and g_report alive, so the next report refills this same window. There
// is nothing to apply or undo, as a basis click takes effect at once.
void SolverReportDialog::CancelPressed() { hide(); }

// When clicked arrives the exclusive group has already switched, so the risk button is off here
// and the basis becomes 0.
void SolverReportDialog::reportRealCostPressed() { SwitchReportBasis(riskCostRadio->isChecked() ? 1 : 0, false); }

void SolverReportDialog::reportRiskCostPressed() { SwitchReportBasis(riskCostRadio->isChecked() ? 1 : 0, true); }

void SolverReportDialog::reportProfitPressed() { SwitchReportBasis(profitRadio->isChecked() ? 2 : 0, false); }

// Before separators, 2.5 gives "2.50", 5e12 gives "5.000000e+12" and 6e19 gives "*".
QString FormatSolveReportAmount(double v)
{
    if (std::fabs(v) >= 5e19)
        return QStringLiteral("*");
    return WithSeparators(v != 0.0 && std::fabs(v) >= 1e12 ? "%#e" : "%.2f", v);
}

// The value is a change in cost, and a rise in cost is a fall in profit. So 250 gives "(up:
// 250.00)" on a cost basis and "(down: 250.00)" with profit set.
QString FormatSolveReportChange(double v, bool profit)
{
    if (std::fabs(v) >= 5e19)
        return QStringLiteral("*");
    // Written as two negated comparisons so that a NaN, which fails both, also ends here instead
    // of being given a direction.
    if (!(v > 0.0) && !(v < 0.0))
        return Tr("(no change)");
    const double magnitude = std::fabs(v);
    // Unequal booleans act as exclusive or: a positive value means up unless profit is set, a
    // negative one means up only if it is. The words carry the sign, so the number is printed as a
    // magnitude.
    const bool up = (v > 0.0) != profit;
    return (up ? Tr("(up: ") : Tr("(down: ")) + WithSeparators(magnitude >= 1e12 ? "%#e" : "%.2f", magnitude) +
           QStringLiteral(")");
}

// The longest int32_t text, "-2147483648", needs 12 bytes with its terminator, so the limit of 20
// never cuts it and at least 12 bytes stay spare.
QString FormatSolveReportCount(int32_t value)
{
    char text[32];
    std::snprintf(text, 20, "%d", value);
    return QString::fromLatin1(InsertThousandsSeparators(text));
}

SolverReportDialog* ExistingSolveReportDialog() { return g_report; }

// Prints the root's totals with the sign they have at the time of the call. In profit view
// ShowSolveReport has to negate them first; calling this directly would show them as costs.
void FillSolveReportLabels(Root* r)
{
    SolverReportDialog* d = g_report;
    if (!d || !DisplayWidget() || !r)
        return;
    const bool profit = r->solve.reportBy == 2;
    // The change figures are only read here. RefreshSolveReportTotals has them computed before it
    // gets to this fill.
    const SolveReportChanges& changes = GetSolveReportChanges();
    d->totalLabel->setText(FormatSolveReportAmount(r->totalCost));
    d->totalChangeLabel->setText(FormatSolveReportChange(changes.totalCostChange, profit));
    d->realLabel->setText(FormatSolveReportAmount(r->realCost));
    d->realChangeLabel->setText(FormatSolveReportChange(changes.realCostChange, profit));
    d->penaltyLabel->setText(FormatSolveReportAmount(r->penaltyCost));
    d->penaltyChangeLabel->setText(FormatSolveReportChange(changes.penaltyCostChange, profit));
    d->solveTimeLabel->setText(FormatSolveReportAmount(r->solutionTime));
    d->variablesLabel->setText(FormatSolveReportCount(r->variables));
    d->constraintsLabel->setText(FormatSolveReportCount(r->constraints));
    d->nonZerosLabel->setText(FormatSolveReportCount(r->nonZeroCoefs));
    static const char* const kAlgorithms[] = {"Primal Simplex", "Dual Simplex", "Network Primal", "Network Dual",
                                              "Barrier", "MIP"};
    // Used as an index into the list above: 0 gives "Primal Simplex", 5 gives "MIP". The bound in
    // the test below has to grow with the list.
    const int32_t algorithm = r->solve.lastSolverAlgorithm;
    // A code the list does not name leaves the label blank rather than reading past the list.
    d->algorithmLabel->setText(algorithm >= 0 && algorithm < 6 ? Tr(kAlgorithms[algorithm]) : QStringLiteral(" "));
    // Null and empty text are treated alike: a blank here, "Default" for the currency below.
    d->lastSolvedLabel->setText(r->lastSolved && r->lastSolved[0] ? QString::fromUtf8(r->lastSolved)
                                                                   : QStringLiteral(" "));
    d->currencyLabel->setText(r->baseCurrency && r->baseCurrency[0] ? QString::fromUtf8(r->baseCurrency)
                                                                     : Tr("Default"));
}

void ShowSolveReport(Root* r)
{
    // A console going on after the GUI keeps the totals of its solves as they are.
    if (!r || !MainWindow())
        return;
    // The totals of the report basis: the solve's own unless its cost kind differs from the basis.
    if (r->solve.riskCostModel && r->solve.reportBy != 1)
        ComputeCostsByNodeType(false);
    else if (!r->solve.riskCostModel && r->solve.reportBy == 1)
        ComputeCostsByNodeType(true);
    // The flag is taken once and guards both calls of NegateReportCosts. They must stay paired
    // around the fill: a return between them would leave the root's totals negated for everything
    // that reads them later.
    const bool profit = r->solve.reportBy == 2;
    if (profit)
        NegateReportCosts(r);
    // An existing window may still show an earlier basis, so its title and button are brought up
    // to date. A new one takes both from the root in its constructor and stays hidden until a
    // caller shows it.
    if (g_report) {
        if (DisplayWidget()) {
            g_report->updateReportByTitle();
            g_report->syncReportBy();
        }
    } else if (DisplayWidget() && MainWindow()) {
        g_report = new SolverReportDialog(MainWindow(), "reportUI", r, true);
    }
    // Does nothing if no window could be made, so a run without a display still gets its costs
    // computed above.
    FillSolveReportLabels(r);
    if (profit)
        NegateReportCosts(r);
}

void RefreshSolveReportTotals(Root* r)
{
    if (!r)
        return;
    // Must come before the report is shown, because the labels read the change figures this call
    // works out.
    ComputeSolveReportChanges(r);
    ShowSolveReport(r);
}

void UpdateSolveReportWindow()
{
    // A summary that is closed or was never made is skipped here; ShowSolveSummaryFromMenu refills
    // it when it is opened.
    Root* root = CurrentModelRoot();
    if (!g_report || !g_report->isVisible() || !root)
        return;
    // A shown report is reported anew: the time of the switch, the document marked, and today's
    // totals the reference of the next change figures.
    ShowSolveReport(root);
    TimeStampSolveReport(root);
    g_report->show();
}

void ShowSolveSummaryFromMenu()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    // Refilled on every opening, which picks up a basis switched from the detailed report while
    // the summary was closed.
    ShowSolveReport(root);
    // The window can still be missing here when there is no main window or display to create it
    // with.
    if (g_report) {
        g_report->show();
        g_report->raise();
    }
}

// ---------------------------------------------------------------- detailed report

CostReportDialog::CostReportDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(Tr("Detailed Report"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    // Only the Window colour of this frame is replaced. The labels do not fill their own
    // background, so the white shows through behind them.
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    frame->setAutoFillBackground(true);
    grid = new QGridLayout(frame);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    // Keeps a gap of 20 pixels between the type names and the figures, in the column that
    // AddGridLabel skips.
    grid->setColumnMinimumWidth(1, 20);
    outer->addWidget(frame, 4);
    auto* byRow = new QHBoxLayout;
    byRow->addWidget(ReportByBox(this, &costRadio, &riskCostRadio, &profitRadio));
    byRow->addStretch();
    outer->addLayout(byRow, 1);
    outer->addStretch(1);
    auto* okRow = new QHBoxLayout;
    auto* ok = new QPushButton(Tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    okRow->addStretch();
    okRow->addWidget(ok);
    outer->addLayout(okRow);
    outer->addStretch();
    // Ties the dialog to its size hint, so it grows and shrinks with the number of rows at each
    // refill and cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &CostReportDialog::CancelPressed);
    connect(costRadio, &QRadioButton::clicked, this, &CostReportDialog::detailedRealCostPressed);
    connect(riskCostRadio, &QRadioButton::clicked, this, &CostReportDialog::detailedRiskCostPressed);
    connect(profitRadio, &QRadioButton::clicked, this, &CostReportDialog::detailedProfitPressed);
}

void CostReportDialog::syncReportBy() { CheckReportBy(costRadio, riskCostRadio, profitRadio); }

// The cell index runs row by row over six columns. The first label goes to cell 0, then the index
// steps over cell 1 to 2, so a full line is five labels, in columns 0, 2, 3, 4 and 5. Callers must
// pad short lines with empty labels, or the next text lands in the same row.
void CostReportDialog::AddGridLabel(const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, frame);
    grid->addWidget(label, nextCell / 6, nextCell % 6, alignment);
    label->show();
    labels.append(label);
    ++nextCell;
    const int row = nextCell / 6;
    // After the header's fifth label the index is 6, row 1, and jumps to 12, so the lines start in
    // row 2. In the same way 30 becomes 36, which leaves row 5 blank.
    if (row == 1 || row == 5)
        nextCell += 6;
    if (nextCell % 6 == 1)
        ++nextCell;
}

// Leaves the window hidden even if it was showing; a caller that wants it back has to note its
// visibility beforehand, as FillCostBreakdownView does.
void CostReportDialog::HideLabelList()
{
    hide();
    // Deleting a label also takes it out of the grid. The list is cleared straight after so that
    // it holds no pointers to deleted labels, and the index returns to 0 for the next header.
    qDeleteAll(labels);
    labels.clear();
    nextCell = 0;
}

void CostReportDialog::CancelPressed() { hide(); }

void CostReportDialog::detailedRealCostPressed() { SwitchReportBasis(riskCostRadio->isChecked() ? 1 : 0, false); }

void CostReportDialog::detailedRiskCostPressed() { SwitchReportBasis(riskCostRadio->isChecked() ? 1 : 0, true); }

void CostReportDialog::detailedProfitPressed() { SwitchReportBasis(profitRadio->isChecked() ? 2 : 0, false); }

QString FormatCostBreakdownAmount(double v)
{
    // A zero negated for a revenue line is still shown as 0.00.
    if (v == 0.0)
        v = 0.0;
    // Tiny values keep their exponent form so that they can be told from a true zero: 1e-13 prints
    // as "1.000000e-13", while 0.001 still rounds to "0.00".
    const double a = std::fabs(v);
    return WithSeparators(v != 0.0 && (a >= 1e12 || a <= 1e-12) ? "%#e" : "%.2f", v);
}

CostReportDialog* ExistingCostReportDialog() { return g_costReport; }

namespace {

// Shares are plain numbers: only the amounts carry thousands separators.
QString Percent(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return QString::fromLatin1(text);
}

// Cuts the "Bkt" ending before the lookup, so "DemandBkt" is translated and shown as "Demand". A
// null name gives an empty text.
QString TypeName(const CostBreakdownRow& row)
{
    QString name = QString::fromLatin1(row.typeName ? row.typeName : "");
    if (name.endsWith(QStringLiteral("Bkt")))
        name.chop(3);
    return QCoreApplication::translate("CostReportDialog", name.toLatin1().constData());
}

// The bucket classes that may show revenue, with the node class whose fields decide it.
struct RevenuePair {
    int32_t bucketClass;
    int32_t nodeClass;
};
// Searched from the top by bucket class. A class added to the breakdown needs an entry here, or a
// case in ProfitSide, to appear in the profit layout.
constexpr RevenuePair kRevenuePairs[] = {
    {ClassDemandBkt, ClassDemand},   {ClassSupplyBkt, ClassSupply},           {ClassMachineBkt, ClassMachine},
    {ClassMachineDeltaBkt, ClassMachineDelta}, {ClassCrewBkt, ClassCrew},     {ClassToolBkt, ClassTool},
    {ClassStockBkt, ClassStock},     {ClassControllerBkt, ClassController},   {ClassControllerSingle, ClassControllerSingle},
    {ClassMonitorBkt, ClassMonitor}, {ClassArcBkt, ClassArc},
};

// 1 revenue line, 2 cost line, 0 not shown in the profit layout.
int ProfitSide(const CostBreakdownRow& row)
{
    if (row.classId == ClassPromotionBkt)
        return 1;
    if (row.classId == ClassStorageBkt || row.classId == ClassStorageDemandBkt || row.classId == ClassStorageCoverBkt ||
        row.classId == ClassStorageCoverLocalBkt)
        return 2;
    for (const RevenuePair& p : kRevenuePairs) {
        if (p.bucketClass != row.classId)
            continue;
        // When the node classes show neither cost nor revenue, the sign of the real cost decides:
        // -40 is a revenue line, 40 a cost line, and 0 is dropped.
        const bool revenue = ClassShowsRevenue(p.nodeClass);
        if (ClassShowsNeitherCostNorRevenue())
            return row.realCost < 0.0 ? 1 : row.realCost > 0.0 ? 2 : 0;
        return revenue ? 1 : 2;
    }
    // Such a row is missing from both lists of the profit view and from its totals as well.
    return 0;
}

} // namespace

void FillCostBreakdownView()
{
    CostReportDialog* d = g_costReport;
    Root* root = CurrentModelRoot();
    if (!d || !root)
        return;
    SortCostBreakdownRows();
    // Read before HideLabelList, which hides the window. RecalcCostBreakdown and the menu entry
    // hide it themselves beforehand, so they also show it again themselves.
    const bool wasVisible = d->isVisible();
    d->HideLabelList();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    // Blank labels move the cell index on: five of them make an empty line, fewer finish a line
    // already begun.
    auto empty = [&](int n) {
        for (int i = 0; i < n; ++i)
            d->AddGridLabel(QString(), left);
    };
    auto line = [&](const QString& name, double real, double realPct, double penalty, double penaltyPct) {
        d->AddGridLabel(name, left);
        d->AddGridLabel(FormatCostBreakdownAmount(real), right);
        d->AddGridLabel(Percent(realPct), right);
        d->AddGridLabel(FormatCostBreakdownAmount(penalty), right);
        d->AddGridLabel(Percent(penaltyPct), right);
    };
    // A zero facility cost gets no line. Two labels and three blanks keep each line at five cells.
    auto facilityLines = [&] {
        const struct {
            const char* caption;
            double value;
        } facility[] = {{"Fixed Facility Cost:", root->facilityCostFixed},
                        {"Startup/Shutdown Facility Cost:", root->facilityCostStartupShutdown}};
        for (const auto& f : facility) {
            if (f.value == 0.0)
                continue;
            d->AddGridLabel(Tr(f.caption), left);
            d->AddGridLabel(FormatCostBreakdownAmount(f.value), right);
            empty(3);
        }
    };
    // The initial 'O' picks out "Object Type", the one heading that is left aligned over the
    // names.
    for (const char* header : {"Object Type", "Real", "Real %", "Penalty", "Penalty %"})
        d->AddGridLabel(Tr(header), header[0] == 'O' ? left : right);
    const std::vector<CostBreakdownRow>& rows = CostBreakdownRows();
    const double facilities = root->facilityCostFixed + root->facilityCostStartupShutdown;
    if (root->solve.reportBy != 2) {
        double real = 0.0, penalty = 0.0;
        for (const CostBreakdownRow& r : rows) {
            // A promotion counts against the cost, so its sign is turned: a real cost of 30 is
            // shown as -30 and lowers the total by 30.
            const double shown = r.classId == ClassPromotionBkt ? -r.realCost : r.realCost;
            line(TypeName(r), shown, r.realPercent, r.penaltyCost, r.penaltyPercent);
            real += shown;
            penalty += r.penaltyCost;
        }
        facilityLines();
        line(Tr("Total Cost:"), real + facilities, 100.0, penalty, 100.0);
    } else {
        // The side of each row is settled once, so the revenue and the cost pass below work from
        // the same answer.
        std::vector<int> side;
        side.reserve(rows.size());
        for (const CostBreakdownRow& r : rows)
            side.push_back(ProfitSide(r));
        double revenue = 0.0, cost = 0.0, penalty = 0.0;
        empty(5);
        d->AddGridLabel(QStringLiteral("   ") + Tr("Revenue Breakdown:"), left);
        empty(4);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (side[i] != 1)
                continue;
            const CostBreakdownRow& r = rows[i];
            // Revenue is held as a negative cost, except for promotions. A row of -200 and a
            // promotion of 30 show as 200 and 30 and add up to 230.
            const double shown = r.classId == ClassPromotionBkt ? r.realCost : -r.realCost;
            line(TypeName(r), shown, r.realPercent, -r.penaltyCost, r.penaltyPercent);
            revenue += shown;
            penalty += r.penaltyCost;
        }
        d->AddGridLabel(Tr("Total Revenue:"), left);
        d->AddGridLabel(FormatCostBreakdownAmount(revenue), right);
        // Three blanks finish the total's line and five more make an empty line before the cost
        // part.
        empty(8);
        d->AddGridLabel(QStringLiteral("   ") + Tr("Cost Breakdown:"), left);
        empty(4);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (side[i] != 2)
                continue;
            const CostBreakdownRow& r = rows[i];
            line(TypeName(r), r.realCost, r.realPercent, r.penaltyCost, r.penaltyPercent);
            cost += r.realCost;
            penalty += r.penaltyCost;
        }
        facilityLines();
        d->AddGridLabel(Tr("Total Cost:"), left);
        d->AddGridLabel(FormatCostBreakdownAmount(cost + facilities), right);
        empty(3);
        empty(5);
        // With revenue 230, costs 150 and facility costs 20 the profit is 60. The facility costs
        // are taken off here because the cost sum holds the type rows alone.
        line(Tr("Total Profit:"), revenue - cost - facilities, 100.0, penalty, 100.0);
    }
    if (root->baseCurrency && root->baseCurrency[0]) {
        d->AddGridLabel(Tr("Currency:"), left);
        d->AddGridLabel(QString::fromUtf8(root->baseCurrency), left);
    }
    if (wasVisible)
        d->show();
}

// Prepares the window and its rows but neither fills the grid nor shows it. Costs are recomputed
// only if the solve's cost kind differs from the basis, and profit counts as the real cost kind.
void CreateCostBreakdownWindow()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    if (root->solve.riskCostModel && root->solve.reportBy != 1)
        ComputeCostsByNodeType(false);
    else if (!root->solve.riskCostModel && root->solve.reportBy == 1)
        ComputeCostsByNodeType(true);
    if (!g_costReport && MainWindow())
        g_costReport = new CostReportDialog(MainWindow(), "", true);
    if (DisplayWidget())
        RowsFromRootTotals(root);
}

// On the first call the window is just created and its grid stays empty;
// ShowDetailedCostReportFromMenu fills it when it is opened.
void RefreshCostBreakdown(Root* root)
{
    if (!g_costReport) {
        CreateCostBreakdownWindow();
        return;
    }
    RowsFromRootTotals(root);
    FillCostBreakdownView();
}

void RecalcCostBreakdown(bool useRiskAdjustedCost)
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    // Profit is worked out from real costs, whatever the caller passed.
    if (root->solve.reportBy == 2)
        useRiskAdjustedCost = false;
    ComputeCostsByNodeType(useRiskAdjustedCost);
    if (!g_costReport) {
        CreateCostBreakdownWindow();
        return;
    }
    // The rows follow the totals just computed, or a switched basis would show the old figures.
    RowsFromRootTotals(root);
    if (!g_costReport->isVisible())
        return;
    // Hidden first so that the labels are replaced out of sight, and shown once the button and the
    // figures agree.
    g_costReport->hide();
    g_costReport->syncReportBy();
    FillCostBreakdownView();
    g_costReport->show();
}

void ShowDetailedCostReportFromMenu()
{
    // Creation fails without a model or a main window, and then there is nothing to open.
    if (!g_costReport) {
        CreateCostBreakdownWindow();
        if (!g_costReport)
            return;
    }
    g_costReport->hide();
    g_costReport->syncReportBy();
    // The grid is rebuilt on every opening, because the refreshes made while the window was hidden
    // may have changed only the rows.
    FillCostBreakdownView();
    g_costReport->show();
    g_costReport->raise();
}

void DeleteCostBreakdownWindow()
{
    // Deleting through a null pointer is harmless, so this may be called when no window exists.
    // The next report creates a new one.
    delete g_costReport.data();
    g_costReport = nullptr;
}
