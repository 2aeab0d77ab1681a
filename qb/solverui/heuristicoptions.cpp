#include "solverui/heuristicoptions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "solver/solve.h"
#include "solverui/batchscripts.h"
#include "solverui/settingwidgets.h"
#include "solverui/solveconfig.h"

namespace {

QPointer<SSOptionsDialog> g_ss;
QPointer<LimOptionsDialog> g_lim;
QPointer<MRLOptionsDialog> g_mrl;
QPointer<BatOptionsDialog> g_bat;

int32_t PeriodCount()
{
    const Root* root = CurrentModelRoot();
    return root ? GetPeriodCount(root) : 0;
}

// A stored count is shown held within the box's range: "First Periods" beyond the model's periods
// as all of them (which is what the heuristics make of it), "Choices/Resolve" and "Tries", which
// count no periods, at most at the box's maximum.
void ShowInt(SpinboxLabelInt* box, int32_t* field)
{
    box->field = field;
    box->setValue(*field);
}

void ShowDouble(SpinboxLabelDouble* box, double* field)
{
    box->field = field;
    box->setValue(*field);
}

void StoreInt(const SpinboxLabelInt* box)
{
    // A box left as shown keeps the stored count, also one it could only show within its range.
    if (box->field && !box->holdsShownValue())
        *box->field = box->value();
}

void StoreDouble(const SpinboxLabelDouble* box)
{
    if (box->field)
        *box->field = box->value();
}

void EnableWith(QRadioButton* button, QWidget* target)
{
    QObject::connect(button, &QRadioButton::toggled, target, &QWidget::setEnabled);
}

void EnableWith(Checkbox* box, std::initializer_list<QWidget*> targets)
{
    for (QWidget* t : targets)
        QObject::connect(box, &QCheckBox::toggled, t, &QWidget::setEnabled);
}

template <class Dialog>
Dialog* ShowOptions(QPointer<Dialog>& current)
{
    current = new Dialog(CurrentSolveConfigureDialog(), "option", true);
    current->show();
    LoadSolverOptionDialogs();
    return current;
}

} // namespace

// ---------------------------------------------------------------- base

BasisOptionsDialog::BasisOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);
    descriptionLabel = new QLabel(this);
    mainLayout->addWidget(descriptionLabel);
    firstPeriodsBox =
        new SpinboxLabelInt(this, "firstPeriodsBox", tr("First Periods"), 0, 1, std::max<int32_t>(1, PeriodCount()), 1);
    mainLayout->addWidget(firstPeriodsBox);
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &BasisOptionsDialog::Cancelpressed);
    connect(ok, &QPushButton::clicked, this, &BasisOptionsDialog::Applypressed);
}

void BasisOptionsDialog::Cancelpressed() { hide(); }

void BasisOptionsDialog::Applypressed()
{
    // Only this dialog's values: another option dialog left hidden after "Cancel" keeps its edits
    // out of the model.
    const Root* root = CurrentModelRoot();
    SolveSettings before;
    if (root)
        std::memcpy(&before, &root->solve, sizeof before);
    storeSolveCfg();
    // The options are saved with the model: a change must be asked about before a close drops it.
    if (root && std::memcmp(&before, &root->solve, sizeof before) != 0)
        SetDocumentModified(true);
    LoadSolverOptionDialogs();
    hide();
}

void BasisOptionsDialog::showFirstPeriods(int32_t* field)
{
    ShowInt(firstPeriodsBox, field);
}

void BasisOptionsDialog::storeFirstPeriods() { StoreInt(firstPeriodsBox); }

// ---------------------------------------------------------------- algorithm box

AlgoBox::AlgoBox(QWidget* parent, bool withRoundUp) : QGroupBox(tr("Algorithm"), parent)
{
    setObjectName(QStringLiteral("algoBox"));
    auto* layout = new QVBoxLayout(this);
    roundDownButton = new QRadioButton(tr("Round Down Move Backward"), this);
    roundDownButton->setObjectName(QStringLiteral("roundDownButton"));
    layout->addWidget(roundDownButton);
    if (withRoundUp) {
        roundUpButton = new QRadioButton(tr("Round Up Move Forward"), this);
        roundUpButton->setObjectName(QStringLiteral("roundUpButton"));
        layout->addWidget(roundUpButton);
    }
    resolveBox = new SpinboxLabelInt(this, "resolveBox", tr("Choices/Resolve"), 0, 1, 100, 1);
    layout->addWidget(resolveBox);
    dualDescentButton = new QRadioButton(tr("Dual Descent"), this);
    dualDescentButton->setObjectName(QStringLiteral("dualDescentButton"));
    layout->addWidget(dualDescentButton);
    if (withRoundUp) {
        auto* row = new QHBoxLayout;
        violationsOnlyCheck = new Checkbox(tr("Violations Only"), this, "violationsOnlyCheck");
        row->addSpacing(15);
        row->addWidget(violationsOnlyCheck);
        row->addStretch();
        layout->addLayout(row);
    }
    for (QRadioButton* b : {roundDownButton, roundUpButton, dualDescentButton})
        if (b)
            connect(b, &QRadioButton::toggled, this, &AlgoBox::updateEnabled);
    if (roundUpButton)
        roundUpButton->setChecked(true);
    roundDownButton->setChecked(true);
    dualDescentButton->setChecked(true);
    updateEnabled();
}

void AlgoBox::updateEnabled()
{
    resolveBox->setEnabled(roundDownButton->isChecked() || (roundUpButton && roundUpButton->isChecked()));
    if (violationsOnlyCheck)
        violationsOnlyCheck->setEnabled(dualDescentButton->isChecked());
}

// ---------------------------------------------------------------- single sourcing

SSOptionsDialog::SSOptionsDialog(QWidget* parent, const char* name, bool modal)
    : BasisOptionsDialog(parent, name, modal)
{
    descriptionLabel->hide();
    auto* algorithm = new QGroupBox(tr("Algorithm"), this);
    auto* layout = new QVBoxLayout(algorithm);
    roundByVolumeButton = new QRadioButton(tr("Round By Volume"), algorithm);
    roundByVolumeButton->setObjectName(QStringLiteral("roundByVolumeButton"));
    resolveBox = new SpinboxLabelInt(algorithm, "resolveBox", tr("Choices/Resolve"), 0, 1, 99999999, 1);
    roundByCostButton = new QRadioButton(tr("Round By Cost"), algorithm);
    roundByCostButton->setObjectName(QStringLiteral("roundByCostButton"));
    branchAndBoundButton = new QRadioButton(tr("Branch and Bound"), algorithm);
    branchAndBoundButton->setObjectName(QStringLiteral("branchAndBoundButton"));
    for (QWidget* w : std::initializer_list<QWidget*>{roundByVolumeButton, resolveBox, roundByCostButton,
                                                      branchAndBoundButton})
        layout->addWidget(w);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(15);
    auto* panel = new QWidget(algorithm);
    panel->setObjectName(QStringLiteral("branchAndBoundPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    upperBoundBox = new SpinboxLabelDouble(panel, "upperBoundBox", tr("Upper Bound"), 0, 1.0, 99999999.0);
    fullSolveButton = new QRadioButton(tr("Full Solve"), panel);
    fullSolveButton->setObjectName(QStringLiteral("fullSolveButton"));
    skipPercentButton = new QRadioButton(tr("Skip branch if percent improvement is less than:"), panel);
    skipPercentButton->setObjectName(QStringLiteral("skipPercentButton"));
    percentBox = new SpinboxLabelDouble(panel, "percentBox", QString(), 0, 1.0, 100.0);
    skipCostButton = new QRadioButton(tr("Skip branch if cost improvement is less than:"), panel);
    skipCostButton->setObjectName(QStringLiteral("skipCostButton"));
    costBox = new SpinboxLabelDouble(panel, "costBox", QString(), 0, 1.0, 99999999.0);
    for (QWidget* w : std::initializer_list<QWidget*>{upperBoundBox, fullSolveButton, skipPercentButton, percentBox,
                                                      skipCostButton, costBox})
        panelLayout->addWidget(w);
    indent->addWidget(panel);
    layout->addLayout(indent);
    mainLayout->addWidget(algorithm);
    mainLayout->addLayout(buttonRow);
    setWindowTitle(tr("Single Sourcing Options"));

    EnableWith(branchAndBoundButton, panel);
    EnableWith(roundByVolumeButton, resolveBox);
    EnableWith(skipPercentButton, percentBox);
    EnableWith(skipCostButton, costBox);
    for (QRadioButton* b : {skipCostButton, skipPercentButton, fullSolveButton, branchAndBoundButton,
                            roundByCostButton, roundByVolumeButton})
        b->setChecked(true);
    panel->setEnabled(false);
    percentBox->setEnabled(false);
    costBox->setEnabled(false);
}

void SSOptionsDialog::loadSolveCfg(SolveSettings* s)
{
    if (!s)
        return;
    showFirstPeriods(&s->singleSourcePeriods);
    ShowInt(resolveBox, &s->singleSourceRVResolveFrequency);
    ShowDouble(upperBoundBox, &s->singleSourceBBUpperBound);
    ShowDouble(percentBox, &s->singleSourceBBPerc);
    ShowDouble(costBox, &s->singleSourceBBAbsl);
    strategyField = &s->singleSource;
    bbModeField = &s->singleSourceBBMode;
    (s->singleSource == 1 ? roundByCostButton : s->singleSource == 3 ? branchAndBoundButton : roundByVolumeButton)
        ->setChecked(true);
    (s->singleSourceBBMode == 1 ? skipPercentButton : s->singleSourceBBMode == 2 ? skipCostButton : fullSolveButton)
        ->setChecked(true);
}

void SSOptionsDialog::storeSolveCfg()
{
    storeFirstPeriods();
    StoreInt(resolveBox);
    StoreDouble(upperBoundBox);
    StoreDouble(percentBox);
    StoreDouble(costBox);
    if (strategyField)
        *strategyField = roundByCostButton->isChecked() ? 1 : branchAndBoundButton->isChecked() ? 3 : 2;
    if (bbModeField)
        *bbModeField = skipPercentButton->isChecked() ? 1 : skipCostButton->isChecked() ? 2 : 0;
}

// ---------------------------------------------------------------- limiter

LimOptionsDialog::LimOptionsDialog(QWidget* parent, const char* name, bool modal)
    : BasisOptionsDialog(parent, name, modal)
{
    descriptionLabel->hide();
    algoBox = new AlgoBox(this, false);
    mainLayout->addWidget(algoBox);
    mainLayout->addLayout(buttonRow);
    setWindowTitle(tr("Limiter Options"));
}

void LimOptionsDialog::loadSolveCfg(SolveSettings* s)
{
    if (!s)
        return;
    showFirstPeriods(&s->limiterPeriods);
    ShowInt(algoBox->resolveBox, &s->limiterResolveFrequency);
    algorithmField = &s->limiterAlgorithm;
    (s->limiterAlgorithm == 0 ? algoBox->roundDownButton : algoBox->dualDescentButton)->setChecked(true);
}

void LimOptionsDialog::storeSolveCfg()
{
    storeFirstPeriods();
    StoreInt(algoBox->resolveBox);
    if (algorithmField)
        *algorithmField = algoBox->roundDownButton->isChecked() ? 0 : 1;
}

// ---------------------------------------------------------------- minimum run length

MRLOptionsDialog::MRLOptionsDialog(QWidget* parent, const char* name, bool modal)
    : BasisOptionsDialog(parent, name, modal)
{
    descriptionLabel->hide();
    algoBox = new AlgoBox(this, true);
    mainLayout->addWidget(algoBox);
    tuneCheck = new Checkbox(tr("Tune"), this, "tuneCheck");
    mainLayout->addWidget(tuneCheck);
    stopCostBox = new SpinboxLabelDouble(this, "stopCostBox", tr("Stop Cost"), 15, 1.0, 100.0);
    mainLayout->addWidget(stopCostBox);
    triesBox = new SpinboxLabelInt(this, "triesBox", tr("Tries"), 15, 1, 9999, 1);
    mainLayout->addWidget(triesBox);
    mainLayout->addLayout(buttonRow);
    setWindowTitle(tr("Minimum Run Length Options"));
    EnableWith(tuneCheck, {stopCostBox, triesBox});
    tuneCheck->setChecked(true);
}

void MRLOptionsDialog::loadSolveCfg(SolveSettings* s)
{
    if (!s)
        return;
    showFirstPeriods(&s->minRunLenPeriods);
    ShowInt(algoBox->resolveBox, &s->minRunLenResolveFrequency);
    ShowDouble(stopCostBox, &s->minRunTuneStopThreshold);
    ShowInt(triesBox, &s->minRunLenTuneTries);
    tuneCheck->field = &s->heuristicSwitches;
    tuneCheck->showBit(kMinRunLenTuneBit);
    algoBox->violationsOnlyCheck->field = &s->heuristicSwitches;
    algoBox->violationsOnlyCheck->showBit(kMinRunLenViolationsOnlyBit);
    algorithmField = &s->minRunLenAlgorithm;
    const int32_t a = s->minRunLenAlgorithm;
    (a == 0 ? algoBox->roundDownButton : a == 2 ? algoBox->roundUpButton : algoBox->dualDescentButton)
        ->setChecked(true);
}

void MRLOptionsDialog::storeSolveCfg()
{
    storeFirstPeriods();
    StoreInt(algoBox->resolveBox);
    StoreDouble(stopCostBox);
    StoreInt(triesBox);
    tuneCheck->storeBit(kMinRunLenTuneBit);
    algoBox->violationsOnlyCheck->storeBit(kMinRunLenViolationsOnlyBit);
    if (algorithmField)
        *algorithmField = algoBox->roundDownButton->isChecked() ? 0 : algoBox->roundUpButton->isChecked() ? 2 : 1;
}

// ---------------------------------------------------------------- batch

BatOptionsDialog::BatOptionsDialog(QWidget* parent, const char* name, bool modal)
    : BasisOptionsDialog(parent, name, modal)
{
    descriptionLabel->hide();
    strategyBox = new AlgStrategyBox(this);
    mainLayout->addWidget(strategyBox);
    resolveBox = new SpinboxLabelInt(this, "resolveBox", tr("Choices/Resolve"), 0, 1, 100, 1);
    mainLayout->addWidget(resolveBox);
    tuneCheck = new Checkbox(tr("Tune"), this, "tuneCheck");
    mainLayout->addWidget(tuneCheck);
    stopCostBox = new SpinboxLabelDouble(this, "stopCostBox", tr("Stop Cost"), 15, 1.0, 100.0);
    mainLayout->addWidget(stopCostBox);
    triesBox = new SpinboxLabelInt(this, "triesBox", tr("Tries"), 15, 1, 100, 1);
    mainLayout->addWidget(triesBox);
    auto* advancedRow = new QHBoxLayout;
    advancedRow->addStretch(3);
    auto* advanced = new QPushButton(tr("Advanced..."), this);
    advanced->setObjectName(QStringLiteral("advancedButton"));
    advancedRow->addWidget(advanced);
    mainLayout->addLayout(advancedRow);
    mainLayout->addLayout(buttonRow);
    setWindowTitle(tr("Batch Options"));
    EnableWith(tuneCheck, {stopCostBox, triesBox});
    tuneCheck->setChecked(true);
    connect(advanced, &QPushButton::clicked, this, &BatOptionsDialog::slotAdvanced);
}

void BatOptionsDialog::loadSolveCfg(SolveSettings* s)
{
    if (!s)
        return;
    showFirstPeriods(&s->batchPeriods);
    strategyBox->field = &s->batchStrategy;
    strategyBox->showValue(s->batchStrategy);
    ShowInt(resolveBox, &s->batchResolveFrequency);
    tuneCheck->field = &s->heuristicSwitches;
    tuneCheck->showBit(kBatchSizeTuneBit);
    ShowDouble(stopCostBox, &s->batchTuneStopThreshold);
    ShowInt(triesBox, &s->batchSizeTuneTries);
}

void BatOptionsDialog::storeSolveCfg()
{
    storeFirstPeriods();
    if (strategyBox->field)
        *strategyBox->field = strategyBox->value();
    StoreInt(resolveBox);
    tuneCheck->storeBit(kBatchSizeTuneBit);
    StoreDouble(stopCostBox);
    StoreInt(triesBox);
}

void BatOptionsDialog::slotAdvanced() { EditBatchScripts(this); }

// ---------------------------------------------------------------- openers

SSOptionsDialog* ShowSSOptionsDialog() { return ShowOptions(g_ss); }
LimOptionsDialog* ShowLimOptionsDialog() { return ShowOptions(g_lim); }
MRLOptionsDialog* ShowMRLOptionsDialog() { return ShowOptions(g_mrl); }
BatOptionsDialog* ShowBatOptionsDialog() { return ShowOptions(g_bat); }
SSOptionsDialog* CurrentSSOptionsDialog() { return g_ss; }
LimOptionsDialog* CurrentLimOptionsDialog() { return g_lim; }
MRLOptionsDialog* CurrentMRLOptionsDialog() { return g_mrl; }
BatOptionsDialog* CurrentBatOptionsDialog() { return g_bat; }

void LoadHeuristicOptionDialogs(SolveSettings* settings)
{
    if (g_bat)
        g_bat->loadSolveCfg(settings);
    if (g_mrl)
        g_mrl->loadSolveCfg(settings);
    if (g_lim)
        g_lim->loadSolveCfg(settings);
    if (g_ss)
        g_ss->loadSolveCfg(settings);
}
