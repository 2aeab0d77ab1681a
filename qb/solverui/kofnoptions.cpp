/*
 * Edits one structural set's limits at a time and writes them back to the set and its per-period
 * records. ShowKofNOptionsDialog creates the dialog or shows the one already open;
 * createSetChooser has to run before fillPeriodTable, which puts the table beneath the chooser
 * row. Edits live in the spin boxes until StoreKofNOptions copies them, on OK or when the user
 * switches sets and agrees to save. The free functions reach the dialog through the shared
 * g_dialog pointer, so storing works only while it is set. OK, Cancel and CloseKofNOptionsDialog
 * all end in Cancelpressed, which clears the pointer and schedules the deletion.
 */
#include "solverui/kofnoptions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "solver/solve.h"
#include "solverui/settingwidgets.h"
#include "solverui/solveconfig.h"

namespace {

// Turns null by itself when the dialog is destroyed, for instance along with its parent window.
QPointer<KofNOptionsDialog> g_dialog;

const char* const kNoStructuralSets =
    "No Structural Sets found.  Please create Structural Sets containing Block nodes for CAM to proceed.";

// Visits only the nodes directly in the top graph, and calls nothing when there is no model. The
// next pointer is read after fn returns, so fn must not delete the node it is given.
template <typename Fn>
void ForEachTopBlock(Fn fn)
{
    Root* root = CurrentModelRoot();
    if (!root || !root->topGraph)
        return;
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (ObjIsA(n, ClassBlock))
            fn(reinterpret_cast<Block*>(n));
}

// A null name on either side is no match. At most 256 characters are compared, so two names that
// first differ after that count as the same.
bool NamesSet(const Block* b, const Set* set)
{
    return b->rationalize && b->camSet && set->name && std::strncmp(b->camSet, set->name, 256) == 0;
}

// Keeps the order of the model's set list; the chooser is filled from this vector, so a chooser
// index is also an index into it.
std::vector<Set*> CamSetsInUse()
{
    std::vector<Set*> sets;
    Root* root = CurrentModelRoot();
    for (Set* s = root ? root->setFirst : nullptr; s; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind == StructuralSet && IsCamSetInUse(s))
            sets.push_back(s);
    return sets;
}

// Used only to pick the message when no set is in use: either no structural set exists, or some
// exist but no Block is set up for them.
bool HasStructuralSet()
{
    Root* root = CurrentModelRoot();
    for (Set* s = root ? root->setFirst : nullptr; s; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind == StructuralSet)
            return true;
    return false;
}

void Inform(QWidget* parent, const QString& text)
{
    ShowMessageDialogQString(parent, kMessageInformation, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

} // namespace

bool IsCamSetInUse(const Set* set)
{
    // The walk has no early exit; once a match is found, the short circuit merely skips the
    // remaining name comparisons.
    bool used = false;
    if (set)
        ForEachTopBlock([&](Block* b) { used = used || NamesSet(b, set); });
    return used;
}

KofNOptionsDialog::KofNOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Capital Asset Management Options"));
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);
    // Stays outside the main layout until createSetChooser adds it after the chooser row, which
    // keeps the buttons at the bottom.
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &KofNOptionsDialog::Applypressed);
    connect(cancel, &QPushButton::clicked, this, &KofNOptionsDialog::Cancelpressed);
}

QWidget* KofNOptionsDialog::createSetChooser(QWidget* messageParent)
{
    camSets = CamSetsInUse();
    // New and renamed sets get CAM data only when listed here.
    SetKofNCamSets(camSets);
    // With nothing to choose from, no widget is built, and the null result tells
    // ShowKofNOptionsDialog to discard the dialog.
    if (camSets.empty()) {
        Inform(messageParent,
               HasStructuralSet()
                   ? tr("Please select the Block nodes you wish to rationalize. Verify that they belong to a CAM set. "
                        "The Rationalize field should be set to Yes for each Block node.")
                   : tr(kNoStructuralSets));
        return nullptr;
    }
    setChooser = new QComboBox(this);
    setChooser->setObjectName(QStringLiteral("setChooser"));
    setChooser->setFixedSize(100, 23);
    for (Set* s : camSets)
        setChooser->addItem(QString::fromUtf8(s->name ? s->name : ""));
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(6);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new QLabel(tr("Show Set:"), row));
    rowLayout->addWidget(setChooser);
    rowLayout->addStretch(3);
    mainLayout->addWidget(row);
    mainLayout->addLayout(buttonRow);
    // The activated signal comes from user choices only, so filling the box does not trigger
    // ChangeSet. It also comes when the current entry is picked again, which rebuilds the table
    // for the same set.
    connect(setChooser, qOverload<int>(&QComboBox::activated), this, &KofNOptionsDialog::ChangeSet);
    return row;
}

// Rebuilds the whole panel instead of updating it, since the rows, the upper bounds and the counts
// can all differ between sets. Nothing is stored here: unsaved edits in the old table are lost, so
// callers ask first. Without a model or a set it returns null and leaves the old table standing.
QWidget* KofNOptionsDialog::fillPeriodTable(Set* set)
{
    static const QString period = tr("Period"), openings = tr("Max. Openings"), closings = tr("Max. Closings"),
                         finalOpen = tr("Max. Facilities Open in Final Period");
    Root* root = CurrentModelRoot();
    if (!root || !set)
        return nullptr;
    // Deleting the panel also deletes its child widgets, among them the target box and each row's
    // spin boxes. The pointers to them are therefore reset before anything else can read them.
    delete periodPanel;
    periodPanel = nullptr;
    targetBox = nullptr;
    periodRows.clear();
    periodPanel = new QWidget(this);
    periodPanel->setObjectName(QStringLiteral("periodPanel"));
    // Index 0 is the chooser row; inserting at 1 pushes the buttons down. The deleted panel has
    // left the layout by now, so the same index holds on every rebuild.
    mainLayout->insertWidget(1, periodPanel);
    auto* panelLayout = new QVBoxLayout(periodPanel);
    panelLayout->setContentsMargins(11, 11, 11, 11);
    panelLayout->setSpacing(6);
    shownSet_ = set;
    // The number of assets is the upper bound of every spin box below. With five rationalized
    // Blocks naming the set, three of them open at start, the boxes run from 0 to 5 and the labels
    // show 5 and 3.
    int assets = 0, openAtStart = 0;
    ForEachTopBlock([&](Block* b) {
        if (!NamesSet(b, set))
            return;
        ++assets;
        if (b->openAtStart)
            ++openAtStart;
    });

    auto* scroll = new QScrollArea(periodPanel);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(340);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->addWidget(new QLabel(period, content), 0, 0);
    grid->addWidget(new QLabel(openings, content), 0, 1);
    grid->addWidget(new QLabel(closings, content), 0, 2);
    auto spin = [&](int value) {
        auto* box = new QSpinBox(content);
        // The range has to come before the value, because a spin box clamps to the range it has at
        // that moment; the default one ends at 99.
        box->setRange(0, assets);
        box->setSingleStep(1);
        box->setValue(value);
        return box;
    };
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        const char* name = p->name ? p->name : "";
        CAMdata* record = nullptr;
        // Records are matched to periods by their full name, not by position, and the first match
        // wins.
        for (CAMdata* c = set->camFirst; c; c = reinterpret_cast<CAMdata*>(c->base.next))
            if (c->name && std::strcmp(c->name, name) == 0) {
                record = c;
                break;
            }
        // A period without its record shows zeros; the record is made when the values are stored,
        // so a dialog left with "Cancel" leaves the set as it was.
        const int row = static_cast<int>(periodRows.size()) + 1;
        // Rows start at 1 because row 0 holds the headings; the first period, with periodRows
        // still empty, gets 0 + 1.
        PeriodRow r{QString::fromUtf8(name), record, spin(record ? record->maxOpenings : 0),
                    spin(record ? record->maxClosings : 0)};
        grid->addWidget(new QLabel(r.name, content), row, 0);
        grid->addWidget(r.openings, row, 1);
        grid->addWidget(r.closings, row, 2);
        periodRows.push_back(r);
    }
    // The empty row after the last period takes the spare height, so a short list stays packed at
    // the top.
    grid->setRowStretch(static_cast<int>(periodRows.size()) + 1, 1);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    scroll->setWidget(content);

    auto* counts = new QHBoxLayout;
    for (const QString& text :
         {tr("Assets for Analysis: %1").arg(assets), tr("Open at Start: %1").arg(openAtStart)}) {
        auto* label = new QLabel(text, periodPanel);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setMargin(5);
        counts->addWidget(label);
    }
    counts->addStretch();
    panelLayout->addLayout(counts);
    targetBox = new SpinboxLabelInt(periodPanel, tr("target").toLatin1().constData(), finalOpen, 0, 0, assets, 1);
    targetBox->setMinimumWidth(265);
    // A stored target above the asset count is shown reduced: target 8 with 5 assets appears as 5.
    // The set itself keeps 8 until the values are stored.
    targetBox->setValue(std::min(assets, set->target));
    panelLayout->addWidget(targetBox);
    panelLayout->addWidget(scroll);
    periodPanel->show();
    return periodPanel;
}

// Gives 0 while no table has been built.
int KofNOptionsDialog::kValue() const { return targetBox ? targetBox->value() : 0; }

// The row counts periods from 0, unlike the grid rows, which start at 1 below the headings:
// periodValue(0, 2) is the first period's closings.
int KofNOptionsDialog::periodValue(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(periodRows.size()))
        return 0;
    const PeriodRow& r = periodRows[static_cast<size_t>(row)];
    return column == 1 ? r.openings->value() : column == 2 ? r.closings->value() : 0;
}

// Compares with what the set and its records hold now, not with what was first shown. A value
// clamped to the asset count therefore counts as different even if the user never touched it. A
// missing record compares as zeros.
bool KofNOptionsDialog::shownValuesDiffer() const
{
    if (!shownSet_)
        return false;
    if (kValue() != shownSet_->target)
        return true;
    for (const PeriodRow& r : periodRows)
        if (r.openings->value() != (r.record ? r.record->maxOpenings : 0) ||
            r.closings->value() != (r.record ? r.record->maxClosings : 0))
            return true;
    return false;
}

void KofNOptionsDialog::storeSolveCfg()
{
    // Into the set whose values are shown: the chooser's index may stand on another set after a
    // refused switch or a rebuilt table.
    if (shownSet_)
        StoreKofNOptions(shownSet_);
}

// The bounds check also drops the index -1 that a combo box uses for no selection.
void KofNOptionsDialog::ChangeSet(int index)
{
    if (index >= 0 && index < static_cast<int>(camSets.size()))
        ConfirmStoreKofNOptions(camSets[static_cast<size_t>(index)]);
}

void KofNOptionsDialog::setkValue(int value)
{
    if (targetBox)
        targetBox->setValue(value);
}

// Clears the shared pointer at once, so a new dialog can be created while this one still waits for
// deletion. Deletion is deferred because this slot can run inside the clicked signal of one of the
// dialog's own buttons.
void KofNOptionsDialog::Cancelpressed()
{
    if (g_dialog == this)
        g_dialog = nullptr;
    deleteLater();
    hide();
}

// Storing has to come before Cancelpressed: StoreKofNOptions reads the values through g_dialog,
// which Cancelpressed sets to null.
void KofNOptionsDialog::Applypressed()
{
    // Only this dialog's values; the other option dialogs keep theirs until their own "OK".
    storeSolveCfg();
    LoadSolverOptionDialogs();
    Cancelpressed();
}

// Takes the values from the open dialog, whatever set is passed, and does nothing without a
// dialog.
void StoreKofNOptions(Set* set)
{
    KofNOptionsDialog* d = g_dialog;
    if (!d || !set)
        return;
    // Values stored as they were leave the saved model as it was: nothing to ask about on a close.
    bool changed = set != d->shownSet() || d->shownValuesDiffer();
    // A row without a record counts as a change even when it shows zeros, because storing appends
    // a record to the set.
    for (const KofNOptionsDialog::PeriodRow& r : d->periodRows)
        changed = changed || !r.record;
    // Written only after the comparison above, which needs the old target to detect a change.
    set->target = d->kValue();
    if (changed)
        SetDocumentModified(true);
    for (KofNOptionsDialog::PeriodRow& r : d->periodRows) {
        // The new record is kept in the row, so storing again updates it instead of appending a
        // second one for the same period.
        if (!r.record)
            r.record = AppendCamData(set, r.name.toUtf8().constData());
        // When no record could be made, only this period is skipped; the others are still stored.
        if (!r.record)
            continue;
        r.record->maxOpenings = r.openings->value();
        r.record->maxClosings = r.closings->value();
    }
}

// The question appears only when shown and stored values differ. Whatever the answer, the table is
// then rebuilt for the new set, so edits that were not stored are gone. A null set leaves the old
// table in place.
void ConfirmStoreKofNOptions(Set* set)
{
    KofNOptionsDialog* d = g_dialog;
    if (!d)
        return;
    if (d->shownSet() && d->shownValuesDiffer()) {
        const int answer = ShowWarningBox(MainWindow(), QObject::tr("Solve Configuration"),
                                          QObject::tr("Save set options ? "), QObject::tr("OK"), QObject::tr("No"),
                                          QString(), 1);
        if (answer == 1)
            StoreKofNOptions(d->shownSet());
    }
    d->fillPeriodTable(set);
}

// Returns null when the CAM checks refuse or no set is in use. The dialog is opened with show(),
// so the function returns before the user has finished with it.
KofNOptionsDialog* ShowKofNOptionsDialog()
{
    if (CamChecksRefuse())
        return nullptr;
    SolverConfigureDialog* config = CurrentSolveConfigureDialog();
    if (!g_dialog) {
        auto* d = new KofNOptionsDialog(config, "option", true);
        // Set before the chooser is built and taken back if that fails, so no half-built dialog
        // stays registered.
        g_dialog = d;
        if (!d->createSetChooser(config)) {
            g_dialog = nullptr;
            delete d;
            LoadSolverOptionDialogs();
            return nullptr;
        }
        // Runs after createSetChooser has registered the sets in use and before the table looks up
        // their records. Taking front() is valid because a non-null chooser row means camSets is
        // not empty.
        CreateCamDataForSets();
        d->fillPeriodTable(d->camSets.front());
    } else {
        // An open dialog keeps its table, and with it any edits not yet stored.
        CreateCamDataForSets();
    }
    g_dialog->show();
    LoadSolverOptionDialogs();
    return g_dialog;
}

KofNOptionsDialog* CurrentKofNOptionsDialog() { return g_dialog; }

void CloseKofNOptionsDialog()
{
    if (KofNOptionsDialog* d = g_dialog)
        d->Cancelpressed();
}
