/*
 * Builds the solver configuration dialog and ties its controls to the solver settings of the
 * current model root. ShowSolveConfigureDialog makes a dialog, records it in g_current and loads
 * it; loading hands each combo box the address of its setting and shows the value found there.
 * From then on a pick goes through the box's setValue and StoreSetting, which writes the setting
 * and marks the document modified, while the two check boxes go through setter functions. The
 * boxes hold raw pointers into the root, so they have to be loaded again when another root becomes
 * current.
 */
#include "solverui/solveconfig.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "display/map/mapwidget.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "match/matchmgt.h"
#include "solver/solve.h"
#include "solverui/heuristicoptions.h"
#include "solverui/kofnoptions.h"
#include "solverui/solverparamdialog.h"

namespace {

// A QPointer turns null by itself when the dialog is destroyed, for example along with its parent
// window, so a plain null test is enough to notice that.
QPointer<SolverConfigureDialog> g_current;

bool MipInHeuristics()
{
    const Root* root = CurrentModelRoot();
    return root && root->mipInHeur == 1;
}

// The settings are saved with the model: a pick that changes one must be asked about before a close
// drops it, and a pick of the value already held asks nothing.
template <typename Field, typename Value>
void StoreSetting(Field* field, Value value)
{
    // Both sides are compared in the field's own type, so the test sees exactly what the
    // assignment would store.
    if (*field == static_cast<Field>(value))
        return;
    *field = static_cast<Field>(value);
    SetDocumentModified(true);
}

} // namespace

OnOffBox::OnOffBox(QWidget* parent, const char* name) : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    addItem(tr("On"));
    addItem(tr("Off"));
    addItem(tr("Use Old"));
    // activated is emitted for a user's pick but not for setCurrentIndex, so showValue can move
    // the box without writing the setting back.
    connect(this, qOverload<int>(&QComboBox::activated), this, &OnOffBox::setValue);
}

void OnOffBox::showValue(int32_t mode)
{
    // The items stand in the order On, Off, Use Old, so codes 0 and 1 swap places: a stored 0
    // selects item 1, "Off".
    switch (mode) {
    case 0: setCurrentIndex(1); break;
    case 1: setCurrentIndex(0); break;
    case 2: setCurrentIndex(2); break;
    default: break;
    }
}

void OnOffBox::setValue(int index)
{
    // Until loadSolveCfg binds the box there is nowhere to write, and a pick is dropped.
    if (!field)
        return;
    // The inverse of the switch in showValue, indexed by item: picking "Off" (item 1) stores 0.
    // Both have to change together with the order of the addItem calls.
    static const int32_t modes[3] = {1, 0, 2};
    if (index >= 0 && index < 3)
        StoreSetting(field, modes[index]);
}

SolveAlgorithmBox::SolveAlgorithmBox(QWidget* parent, const char* name, bool mipOnlyFlag, bool mipAllowedFlag)
    : QComboBox(parent), mipOnly(mipOnlyFlag ? 1 : 0), mipAllowed(mipAllowedFlag ? 1 : 0)
{
    setObjectName(QString::fromLatin1(name));
    if (mipOnly) {
        addItem(tr("MIP"));
    } else {
        // These five must keep their order because their positions are stored as the codes 0 to 4.
        // MIP follows them, which puts it at position 5.
        for (const char* text : {"Primal Simplex", "Dual Simplex", "Network Primal", "Network Dual", "Barrier"})
            addItem(tr(text));
        if (mipAllowed && MipInHeuristics())
            addItem(tr("MIP"));
    }
    connect(this, qOverload<int>(&QComboBox::activated), this, &SolveAlgorithmBox::setValue);
}

// Code 5 selects position 5 only in a box that offers MIP beside the others. In a MIP-only box it
// selects position 0, the single item. Where MIP is not available it shows Primal Simplex instead,
// and the stored 5 stays until the user makes a pick. Codes outside 0 to 5 leave the selection as
// it is.
void SolveAlgorithmBox::showValue(int32_t code)
{
    if (code >= 0 && code <= 4)
        setCurrentIndex(code);  // a MIP-only box has no such item: it then shows none
    else if (code == 5)
        setCurrentIndex(mipAllowed && !mipOnly && MipInHeuristics() ? 5 : 0);
}

void SolveAlgorithmBox::setValue(int index)
{
    if (!field || index < 0 || index > 5)
        return;
    // Position 0 has two meanings: MIP (code 5) in a MIP-only box, Primal Simplex (code 0) in the
    // others. Position 5 stores 5 only if MIP is still enabled for heuristics at the time of the
    // pick, and 0 otherwise.
    if (index == 0)
        StoreSetting(field, mipOnly ? 5 : 0);
    else if (index <= 4)
        StoreSetting(field, index);
    else
        StoreSetting(field, mipAllowed && MipInHeuristics() ? 5 : 0);
}

// Creates the widgets and connections; the combo boxes stay unbound, and ignore picks, until
// loadSolveCfg has run.
SolverConfigureDialog::SolverConfigureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Solve Configure"));

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* general = new QGroupBox(tr("General Solver Options"), this);
    auto* generalLayout = new QVBoxLayout(general);
    auto* algorithmRow = new QHBoxLayout;
    algorithmRow->addWidget(new QLabel(tr("Solver Algorithm"), general));
    lpAlgorithmBox = new SolveAlgorithmBox(general, "lpAlgorithmBox", false, false);
    algorithmRow->addWidget(lpAlgorithmBox);
    algorithmRow->addStretch();
    generalLayout->addLayout(algorithmRow);
    iisFinderCheck = new QCheckBox(tr("Use IIS Finder for Infeasible Set"), general);
    generalLayout->addWidget(iisFinderCheck);
    riskCostCheck = new QCheckBox(tr("Solve with Risk Adjusted Costs"), general);
    generalLayout->addWidget(riskCostCheck);
    auto* advancedRow = new QHBoxLayout;
    advancedRow->addStretch();
    advancedButton = new QPushButton(tr("Advanced..."), general);
    advancedButton->setObjectName(QStringLiteral("advancedButton"));
    advancedRow->addWidget(advancedButton);
    generalLayout->addLayout(advancedRow);
    outer->addWidget(general);

    auto* heuristics = new QGroupBox(tr("Heuristic Specific Options"), this);
    auto* grid = new QGridLayout(heuristics);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    // Fills one grid row for a heuristic. A null button leaves column 3 empty, as for Load
    // Smoothing, and the caption then has no buddy.
    auto addRow = [&](int row, const QString& label, OnOffBox* mode, SolveAlgorithmBox* algorithm, QPushButton* button) {
        auto* caption = new QLabel(label, heuristics);
        grid->addWidget(caption, row, 0);
        grid->addWidget(mode, row, 1);
        grid->addWidget(algorithm, row, 2);
        if (button) {
            grid->addWidget(button, row, 3);
            caption->setBuddy(button);
        }
    };
    auto optionsButton = [heuristics](const char* name) {
        auto* b = new QPushButton(tr("Options..."), heuristics);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    camModeBox = new OnOffBox(heuristics, "camModeBox");
    // Built as MIP-only, so a pick of its sole item stores code 5.
    camAlgorithmBox = new SolveAlgorithmBox(heuristics, "camAlgorithmBox", true, false);
    camOptionsButton = optionsButton("camOptionsButton");
    addRow(0, tr("Capital Asset Management"), camModeBox, camAlgorithmBox, camOptionsButton);
    ssModeBox = new OnOffBox(heuristics, "ssModeBox");
    ssAlgorithmBox = new SolveAlgorithmBox(heuristics, "ssAlgorithmBox", false, false);
    ssOptionsButton = optionsButton("ssOptionsButton");
    addRow(1, tr("Single Sourcing"), ssModeBox, ssAlgorithmBox, ssOptionsButton);
    limModeBox = new OnOffBox(heuristics, "limModeBox");
    limAlgorithmBox = new SolveAlgorithmBox(heuristics, "limAlgorithmBox", false, false);
    limOptionsButton = optionsButton("limOptionsButton");
    addRow(2, tr("Limiter"), limModeBox, limAlgorithmBox, limOptionsButton);
    mrlModeBox = new OnOffBox(heuristics, "mrlModeBox");
    // Minimum Run Length and Batch are the two heuristics whose last flag is true, so only their
    // boxes can list MIP as a sixth item.
    mrlAlgorithmBox = new SolveAlgorithmBox(heuristics, "mrlAlgorithmBox", false, true);
    mrlOptionsButton = optionsButton("mrlOptionsButton");
    addRow(3, tr("Minimum Run Length"), mrlModeBox, mrlAlgorithmBox, mrlOptionsButton);
    batModeBox = new OnOffBox(heuristics, "batModeBox");
    batAlgorithmBox = new SolveAlgorithmBox(heuristics, "batAlgorithmBox", false, true);
    batOptionsButton = optionsButton("batOptionsButton");
    addRow(4, tr("Batch"), batModeBox, batAlgorithmBox, batOptionsButton);
    lsModeBox = new OnOffBox(heuristics, "lsModeBox");
    lsAlgorithmBox = new SolveAlgorithmBox(heuristics, "lsAlgorithmBox", false, false);
    addRow(5, tr("Load Smoothing"), lsModeBox, lsAlgorithmBox, nullptr);
    outer->addWidget(heuristics);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    bottom->addWidget(okButton);
    solveButton = new QPushButton(tr("Solve"), this);
    solveButton->setObjectName(QStringLiteral("solveButton"));
    bottom->addWidget(solveButton);
    outer->addLayout(bottom);

    // OK shares the slot that hides the window: the picks are already in the settings, so there is
    // nothing left to apply.
    connect(okButton, &QPushButton::clicked, this, &SolverConfigureDialog::Cancelpressed);
    connect(solveButton, &QPushButton::clicked, this, &SolverConfigureDialog::Solvepressed);
    connect(advancedButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotAdvancebutton);
    connect(camOptionsButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotKofNbutton);
    connect(ssOptionsButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotSSbutton);
    connect(limOptionsButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotLimbutton);
    connect(mrlOptionsButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotMRLbutton);
    connect(batOptionsButton, &QPushButton::clicked, this, &SolverConfigureDialog::slotBatbutton);
    // clicked reports the user's clicks but not setChecked, so loading values into the check boxes
    // neither calls the setters nor marks the document modified.
    connect(iisFinderCheck, &QCheckBox::clicked, this, &SolverConfigureDialog::useIISFinderpressed);
    connect(riskCostCheck, &QCheckBox::clicked, this, &SolverConfigureDialog::useRiskCostpressed);
    // Unlike activated, currentTextChanged also fires when code moves the box. Loading a stored 5
    // that shows as MIP therefore disables the options button without any pick.
    connect(mrlAlgorithmBox, &QComboBox::currentTextChanged, this, &SolverConfigureDialog::slotEnableMRLButton);
    connect(batAlgorithmBox, &QComboBox::currentTextChanged, this, &SolverConfigureDialog::slotEnableBatButton);

    if (const Root* root = CurrentModelRoot())
        riskCostCheck->setChecked(root->solve.riskCostModel != 0);
    okButton->setDefault(true);
    okButton->setFocus();
    // Ties the window to the layout's size hint, so it cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void SolverConfigureDialog::loadSolveCfg(SolveSettings* s)
{
    if (!s)
        return;
    iisFinderCheck->setChecked(s->useIISFinder != 0);
    riskCostCheck->setChecked(s->riskCostModel != 0);
    // Pairs each box with the setting it edits. A new heuristic needs an entry here, or its boxes
    // stay unbound. The general LP algorithm has no mode, hence its null entries.
    const struct {
        SolveAlgorithmBox* algorithm;
        int32_t* algorithmField;
        OnOffBox* mode;
        int32_t* modeField;
    } pairs[] = {
        {lpAlgorithmBox, &s->initialSolverAlgorithm, nullptr, nullptr},
        {camAlgorithmBox, &s->capManLP, camModeBox, &s->kOfNMode},
        {ssAlgorithmBox, &s->ssLP, ssModeBox, &s->singleSourceMode},
        {limAlgorithmBox, &s->limLP, limModeBox, &s->limiterMode},
        {mrlAlgorithmBox, &s->mrlLP, mrlModeBox, &s->minRunLenMode},
        {batAlgorithmBox, &s->batLP, batModeBox, &s->batchMode},
        {lsAlgorithmBox, &s->lsLP, lsModeBox, &s->loadSmoothMode},
    };
    for (const auto& p : pairs) {
        if (p.mode) {
            p.mode->field = p.modeField;
            p.mode->showValue(*p.modeField);
        }
        p.algorithm->field = p.algorithmField;
        p.algorithm->showValue(*p.algorithmField);
    }
}

// The dialog is hidden, not destroyed: it stays the current one and keeps its bindings.
void SolverConfigureDialog::Cancelpressed() { hide(); }

void SolverConfigureDialog::Solvepressed()
{
    // The map would otherwise redraw on every progress call of the solve.
    MapWidget* map = GraphModeManager::instance()->mode == kGraphModeMap ? MapWidget::instance() : nullptr;
    if (map)
        map->suspendRefresh(true);
    PerformAppropriateSolveCB();
    // Events can run during the solve, so the map seen before it may be gone by now. Its address
    // is compared with the existing map before it is used again.
    if (map && map == MapWidget::existing())
        map->suspendRefresh(false);
    MatchMGT::instance()->slotApplyActiveMgts();
}

void SolverConfigureDialog::slotAdvancebutton() { CreateSolverParamDialog(this); }

void SolverConfigureDialog::slotKofNbutton() { ShowKofNOptionsDialog(); }

void SolverConfigureDialog::slotSSbutton() { ShowSSOptionsDialog(); }

void SolverConfigureDialog::slotLimbutton() { ShowLimOptionsDialog(); }

void SolverConfigureDialog::slotMRLbutton() { ShowMRLOptionsDialog(); }

void SolverConfigureDialog::slotBatbutton() { ShowBatOptionsDialog(); }

void SolverConfigureDialog::useIISFinderpressed()
{
    const Root* root = CurrentModelRoot();
    // The old value has to be read before the setter runs, or the comparison below could not see a
    // change. Without a root nothing is marked modified.
    const bool was = root && root->solve.useIISFinder != 0;
    SetUseIisFinder(iisFinderCheck->isChecked());
    if (root && was != iisFinderCheck->isChecked())
        SetDocumentModified(true);
}

void SolverConfigureDialog::useRiskCostpressed()
{
    const Root* root = CurrentModelRoot();
    // Same order as for the IIS switch: old value, setter, comparison.
    const bool was = root && root->solve.riskCostModel != 0;
    SetSolveWithRiskCost(riskCostCheck->isChecked());
    if (root && was != riskCostCheck->isChecked())
        SetDocumentModified(true);
}

void SolverConfigureDialog::slotEnableMRLButton(const QString& text) { mrlOptionsButton->setEnabled(text != tr("MIP")); }

void SolverConfigureDialog::slotEnableBatButton(const QString& text) { batOptionsButton->setEnabled(text != tr("MIP")); }

SolverConfigureDialog* ShowSolveConfigureDialog(QWidget* mainWindow)
{
    // One current dialog: the one it replaces would only linger hidden.
    if (g_current)
        g_current->deleteLater();
    // The deleteLater above waits for the event loop, so a handler of the old dialog that is still
    // running keeps its object. The pointer is replaced at once, and before
    // LoadSolverOptionDialogs, which fills whichever dialog is current.
    g_current = new SolverConfigureDialog(mainWindow, "solveConfigUIForm", true);
    LoadSolverOptionDialogs();
    // show() returns immediately even for a modal dialog; modality only blocks input to the other
    // windows.
    g_current->show();
    return g_current;
}

SolverConfigureDialog* CurrentSolveConfigureDialog() { return g_current; }

void LoadSolverOptionDialogs()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    // The configure dialog is optional here: without one, the heuristic option dialogs are still
    // loaded.
    if (g_current)
        g_current->loadSolveCfg(&root->solve);
    // The capital asset options have no settings of the solve record to show.
    LoadHeuristicOptionDialogs(&root->solve);
}
