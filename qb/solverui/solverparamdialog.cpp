/*
 * Shows the solver parameters as one spin box per row of SolverParamTable and writes them back to
 * the model on OK. The constructor takes each field's limits from the LP environment, and
 * showEnvironmentValues then loads the current values. Edits and restored defaults live only in
 * the fields until OK commits all rows together. Each row's type in the table decides between a
 * real and an integer field, and the methods rely on that when they cast the stored widgets.
 */
#include "solverui/solverparamdialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/solverparams.h"
#include "solverui/settingwidgets.h"

// The grid holds nine rows per column: row 8 ends the first column, row 9 starts the second, and
// row 16 is the last. A changed count has to be checked against that layout.
static_assert(SolverParamCount == 17, "the dialog lays out seventeen rows");

namespace {

QPointer<SolverParamDialog> g_currentParams;

bool IsRealRow(int row) { return SolverParamTable[row].type == SolverParamDouble; }

// The objective limits' fields come to accept only values between 0 and the one shown.
bool TakesRangeMark(int row)
{
    const char* label = SolverParamTable[row].label;
    return std::strcmp(label, "Upper Objective Limit") == 0 || std::strcmp(label, "Lower Objective Limit") == 0;
}

// A return code of 0 means success; the result may be used only if ok is set. An int passes
// through the double without loss, so callers can cast it back.
double EnvironmentValue(tav::lp::LpEnv& env, int row, bool* ok)
{
    const int param = SolverParamTable[row].param;
    if (IsRealRow(row)) {
        double v = 0;
        *ok = env.getDblParam(param, &v) == 0;
        return v;
    }
    int v = 0;
    *ok = env.getIntParam(param, &v) == 0;
    return v;
}

} // namespace

SolverParamDialog::SolverParamDialog(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setModal(true);
    setWindowTitle(tr("Advanced - Solver Parameters"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    tav::lp::LpEnv* env = GetLPEnvironment();
    for (int row = 0; row < SolverParamCount; ++row) {
        const SolverParamRow& r = SolverParamTable[row];
        QWidget* widget;
        if (IsRealRow(row)) {
            double def = 0, low = 1.0, high = 2.0;
            // The limits are set again on failure, so the fallback range holds whatever the failed
            // call left in them.
            if (!env || env->infoDblParam(r.param, &def, &low, &high) != 0) {
                low = 1.0;
                high = 2.0;
            }
            widget = new SpinboxLabelDouble(panel, nullptr, tr(r.label), 0, low, high);
        } else {
            int def = 0, low = -20000000, high = 20000000;
            if (!env || env->infoIntParam(r.param, &def, &low, &high) != 0) {
                low = -20000000;
                high = 20000000;
            }
            widget = new SpinboxLabelInt(panel, nullptr, tr(r.label), 0, low, high, 1);
        }
        // Kept by table row, so that an index means the same parameter here, in the table and in
        // the committed values.
        rows_[row] = widget;
        grid->addWidget(widget, row % 9, row / 9);
    }
    outer->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* restore = new QPushButton(tr("Restore Defaults"), this);
    restore->setObjectName(QStringLiteral("restoreButton"));
    for (QPushButton* b : {ok, cancel, restore})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &SolverParamDialog::Cancelpressed);
    connect(ok, &QPushButton::clicked, this, &SolverParamDialog::OKpressed);
    connect(restore, &QPushButton::clicked, this, &SolverParamDialog::Restorepressed);
}

// A parameter that cannot be read is skipped and its field keeps what it shows; without an
// environment no field is touched.
void SolverParamDialog::showEnvironmentValues()
{
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env)
        return;
    for (int row = 0; row < SolverParamCount; ++row) {
        bool ok = false;
        const double v = EnvironmentValue(*env, row, &ok);
        if (!ok)
            continue;
        if (auto* real = qobject_cast<SpinboxLabelDouble*>(rows_[row])) {
            // The mark is set before setValue so that it is already in place when the value
            // arrives.
            if (TakesRangeMark(row))
                real->rangeFromValue = 1;
            real->setValue(v);
        } else if (auto* integer = qobject_cast<SpinboxLabelInt*>(rows_[row])) {
            integer->setValue(static_cast<int>(v));
        }
    }
}

// Nothing has been written to the model at this point, so hiding is enough to drop the edits.
void SolverParamDialog::Cancelpressed()
{
    if (g_currentParams)
        g_currentParams->hide();
}

void SolverParamDialog::OKpressed()
{
    Root* root = CurrentModelRoot();
    // Without an environment or a model there is nothing to commit to, and the dialog just closes.
    if (!GetLPEnvironment() || !root) {
        hide();
        return;
    }
    double values[SolverParamCount];
    for (int row = 0; row < SolverParamCount; ++row) {
        if (auto* real = qobject_cast<SpinboxLabelDouble*>(rows_[row]))
            values[row] = real->value();
        else
            values[row] = static_cast<SpinboxLabelInt*>(rows_[row])->value();
    }
    // Taken before the commit, which overwrites the stored values; the comparison below then finds
    // real changes, so OK without a change does not mark the document.
    double before[SolverParamCount];
    for (int row = 0; row < SolverParamCount; ++row)
        before[row] = GetRootSolverParam(root, row);
    // A refused row is reported there, and the environment is put back; the dialog stays open.
    if (CommitSolverParamValues(root, values) != 0)
        return;
    // The parameters are saved with the model: a change must be asked about before a close drops it.
    for (int row = 0; row < SolverParamCount; ++row)
        if (GetRootSolverParam(root, row) != before[row]) {
            SetDocumentModified(true);
            break;
        }
    hide();
}

// Changes the fields only. The defaults reach the model when OK is pressed, and Cancel still
// discards them.
void SolverParamDialog::Restorepressed()
{
    if (!GetLPEnvironment())
        return;
    for (int row = 0; row < SolverParamCount; ++row) {
        const double v = SolverParamDefault(row);
        if (auto* real = qobject_cast<SpinboxLabelDouble*>(rows_[row])) {
            if (TakesRangeMark(row))
                real->rangeFromValue = 1;
            real->setValue(v);
        } else if (auto* integer = qobject_cast<SpinboxLabelInt*>(rows_[row])) {
            integer->setValue(static_cast<int>(v));
        }
    }
}

SolverParamDialog* CreateSolverParamDialog(QWidget* parent)
{
    // Runs before the constructor, which already asks the environment for the limits.
    PrepareSolverParamDialog();
    g_currentParams = new SolverParamDialog(parent, "");
    g_currentParams->showEnvironmentValues();
    // Returns at once although the dialog is modal, so the caller gets the pointer while the user
    // is still editing.
    g_currentParams->show();
    return g_currentParams;
}

SolverParamDialog* CurrentSolverParamDialog() { return g_currentParams; }
