#include "solverui/heurresetdialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "match/heurreset.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"

namespace {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title)
{
    auto* box = Named(new QGroupBox(title, parent), name);
    return box;
}

} // namespace

HeuristicsResetDialogImpl::HeuristicsResetDialogImpl(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("HeuristicsResetDialog"));
    setWindowTitle(tr("Reset Heuristic Information"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    auto* column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);

    QGroupBox* status = Group(this, "statusGroupBox", tr("Fix Status"));
    auto* statusLayout = new QVBoxLayout(status);
    ignore = Named(new QRadioButton(tr("Ignore"), status), "ignore");
    unfix = Named(new QRadioButton(tr("Unfix"), status), "unfix");
    fix = Named(new QRadioButton(tr("Fix"), status), "fix");
    for (QRadioButton* b : {ignore, unfix, fix})
        statusLayout->addWidget(b);
    ignore->setChecked(true);
    column->addWidget(status);

    QGroupBox* reset = Group(this, "resetGroupBox", tr("Reset Solutions"));
    auto* resetLayout = new QVBoxLayout(reset);
    kofnbox = Named(new QCheckBox(tr("Capital Asset Management"), reset), "kofnbox");
    single = Named(new QCheckBox(tr("Single Sourcing"), reset), "single");
    limiter = Named(new QCheckBox(tr("Limiter"), reset), "limiter");
    minrun = Named(new QCheckBox(tr("Min RunLength"), reset), "minrun");
    batch = Named(new QCheckBox(tr("Batch"), reset), "batch");
    load = Named(new QCheckBox(tr("Load Smoothing"), reset), "load");
    for (QCheckBox* b : {kofnbox, single, limiter, minrun, batch, load})
        resetLayout->addWidget(b);
    column->addWidget(reset);

    QGroupBox* periods = Group(this, "periodsGroupBox", tr("Apply Periods"));
    auto* periodsLayout = new QGridLayout(periods);
    selected = Named(new QRadioButton(tr("Selected Objects"), periods), "selected");
    all = Named(new QRadioButton(tr("All"), periods), "all");
    range = Named(new QRadioButton(tr("Range"), periods), "range");
    periodsLayout->addWidget(selected, 0, 0);
    periodsLayout->addWidget(all, 2, 0);
    periodsLayout->addWidget(range, 3, 0);
    rangeFrame = Named(new QFrame(periods), "rangeFrame");
    rangeFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* rangeLayout = new QGridLayout(rangeFrame);
    rangeLayout->addWidget(Named(new QLabel(tr("From"), rangeFrame), "TextLabel1_4"), 0, 0);
    fromBox = Named(new QComboBox(rangeFrame), "fromBox");
    rangeLayout->addWidget(fromBox, 0, 1);
    rangeLayout->addWidget(Named(new QLabel(tr("To"), rangeFrame), "tolabel_4"), 1, 0);
    toBox = Named(new QComboBox(rangeFrame), "toBox");
    rangeLayout->addWidget(toBox, 1, 1);
    periodsLayout->addWidget(rangeFrame, 4, 0);
    selected->setChecked(true);
    rangeFrame->setEnabled(false);
    column->addWidget(periods);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = Named(new QPushButton(tr("OK"), this), "OKButton");
    auto* cancel = Named(new QPushButton(tr("Cancel"), this), "CancelButton");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(range, &QRadioButton::toggled, rangeFrame, &QWidget::setEnabled);
    connect(fromBox, qOverload<int>(&QComboBox::activated), this, &HeuristicsResetDialogImpl::fromBox_activated);
    connect(toBox, qOverload<int>(&QComboBox::activated), this, &HeuristicsResetDialogImpl::toBox_activated);
    resize(QSize(203, 482).expandedTo(minimumSizeHint()));
}

void HeuristicsResetDialogImpl::fromBox_activated(int index)
{
    if (index > toBox->currentIndex())
        toBox->setCurrentIndex(index);
}

void HeuristicsResetDialogImpl::toBox_activated(int index)
{
    if (index < fromBox->currentIndex())
        fromBox->setCurrentIndex(index);
}

void RunHeuristicsResetDialog(Root* root)
{
    if (!root)
        return;
    HeuristicsResetDialogImpl dialog(MainWindow());
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        const QString name = QString::fromUtf8(p->name ? p->name : "");
        dialog.fromBox->addItem(name);
        dialog.toBox->addItem(name);
    }
    dialog.toBox->setCurrentIndex(dialog.toBox->count() - 1);
    RunDialog(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    int32_t scope = kResetSelectedRecords;
    if (dialog.all->isChecked())
        scope = kResetAllPeriods;
    if (dialog.range->isChecked())
        scope = kResetPeriodRange;
    HeuristicResets resets;
    resets.unfix = dialog.unfix->isChecked();
    resets.fix = dialog.fix->isChecked();
    resets.blockOpen = dialog.kofnbox->isChecked();
    resets.blockLastSource = dialog.single->isChecked();
    resets.limiterState = dialog.limiter->isChecked();
    resets.batchLastRun = dialog.minrun->isChecked();
    resets.batchLastBatches = dialog.batch->isChecked();
    resets.machineDeltaThreshold = dialog.load->isChecked();
    if (root->topGraph)
        PropagateBlockSelection(root->topGraph);
    ResetHeuristicInformation(root, scope, dialog.fromBox->currentIndex(), dialog.toBox->currentIndex(), resets);
    // The fixed marks and the heuristics' last decisions are saved with the model: a reset of a
    // selection must be asked about before a close drops it.
    const bool chosen = resets.unfix || resets.fix || resets.blockOpen || resets.blockLastSource ||
                        resets.limiterState || resets.batchLastRun || resets.batchLastBatches ||
                        resets.machineDeltaThreshold;
    Set* selectedSet = FindSelectedSet(root, MaskSet);
    if (chosen && selectedSet && CountSetMembers(root, selectedSet) > 0)
        SetDocumentModified(true);
}
