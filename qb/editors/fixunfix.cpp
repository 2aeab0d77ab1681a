// Fix and unfix of period data: for each chosen period the bucket at its position in every node and
// arc (or every selected one) gets its fix flags set or cleared.
#include "editors/fixunfix.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QPointer>

#include <cstring>
#include <string>
#include <unordered_map>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "kernel/bucketcursor.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/tagtable.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"

namespace {

// Becomes null by itself when the dialog is destroyed, for example along with its parent window,
// so a stale pointer is never used and instance() can build a new one.
QPointer<FixUnfixPeriodUIDialogImpl> g_dialog;

// One run over the chosen periods, each over every node and arc. Each object's bucket is found
// from where the previous period's look-up left it, and whether it holds a selected bucket is asked
// once: looking both up from the object's first bucket costs the periods' count per bucket.
struct FixState {
    // Zero-based position of the current period, and so of the bucket wanted in each object.
    int32_t periodIndex = 0;
    uint8_t value = 0;
    bool found = false;
    bool all = true;
    BucketCursors buckets;
    // Answers stay valid for one run only, because selection flags can change between runs; hence
    // the state is built anew in run().
    std::unordered_map<LoadSave*, bool> selected;
};

// Called for each node and arc. In selected mode one selected bucket qualifies the whole object:
// the bucket written is the one at the period's position, whether or not that bucket is itself
// selected.
int Fix_UnfixObjData(void* context, void* object)
{
    auto* state = static_cast<FixState*>(context);
    auto* o = static_cast<LoadSave*>(object);
    if (!state->all) {
        // The insertion succeeds only the first time an object is met, so with 12 periods its
        // bucket list is searched once and the other 11 passes read the stored answer.
        const auto known = state->selected.try_emplace(o, false);
        if (known.second)
            known.first->second = HasSelectedBucket(o);
        if (!known.first->second)
            return 0;
    }
    state->found = true;
    if (Bucket* b = state->buckets.at(o, state->periodIndex))
        SetBucketFixFlags(b, state->value);
    return 0;
}

}  // namespace

// Stops at the first selected bucket; an object without a bucket list, or with an empty one,
// counts as not selected.
bool HasSelectedBucket(LoadSave* owner)
{
    BucketList list{};
    if (!GetBucketList(owner, &list))
        return false;
    for (Bucket* b = *list.first; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        if (b->base.flags & ObjFlagSelected)
            return true;
    return false;
}

// List items carry only text, so periods are found again by name. The result follows the order of
// the items, and one item brings in every period sharing its name: with two periods called "Jan",
// a single "Jan" item yields both. Without a model the result is empty.
std::vector<Period*> PeriodsNamed(const QList<QListWidgetItem*>& items)
{
    std::vector<Period*> periods;
    Root* root = CurrentModelRoot();
    // The periods of each name in list order, gathered in one pass over the periods.
    std::unordered_map<std::string, std::vector<Period*>> named;
    for (Period* p = root ? root->firstPeriod : nullptr; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        if (p->name)
            named[p->name].push_back(p);
    for (QListWidgetItem* item : items) {
        const QByteArray name = item->text().toUtf8();
        // Compared as UTF-8 bytes, the encoding the list was filled from.
        const auto found = named.find(std::string(name.constData(), static_cast<size_t>(name.size())));
        if (found != named.end())
            periods.insert(periods.end(), found->second.begin(), found->second.end());
    }
    return periods;
}

// Finds the flags through the field table of the bucket's class instead of naming them, so a
// yes/no field whose tag contains "fixed" is covered without a change here. Returns whether such a
// field exists, not whether its value changed.
bool SetBucketFixFlags(void* bucket, uint8_t value)
{
    const FieldTable& table = ClassFieldTable(static_cast<LoadSave*>(bucket)->classId);
    bool any = false;
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& row = table.rows[i];
        if (row.type != FieldType::Boolean && row.type != FieldType::YesNo && row.type != FieldType::OnOff)
            continue;
        // The tag indexes SSTagNames below, so it must be in range before the name is read; a
        // negative position would write in front of the bucket.
        if (row.position < 0 || row.tag == 0 || row.tag >= static_cast<uint32_t>(SS_TAG_COUNT))
            continue;
        // A case-sensitive substring match: the word may stand anywhere in the tag name, but only
        // in lower case.
        if (std::strstr(SSTagNames[row.tag], "fixed") == nullptr)
            continue;
        *(static_cast<uint8_t*>(bucket) + row.position) = value;
        any = true;
    }
    return any;
}

// Puts the display back on the top graph, whichever graph it showed before. Open queries are
// updated even when there is no display; the filters are applied after that and before the repaint
// is requested.
void RefreshDisplayAfterPeriodData()
{
    GDisplayWidget* display = DisplayWidget();
    Root* root = CurrentModelRoot();
    if (display && root) {
        display->setGraph(root->topGraph);
        display->setDamageRect(15000, 15000, 0, 0);
    }
    UpdateAllOpenQueries();
    if (display) {
        GdApplyDisplayFilters(&display->view());
        display->update();
    }
}

FixUnfixPeriodUIDialogImpl::FixUnfixPeriodUIDialogImpl(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("FixUnfixPeriodUIDialog"));
    setWindowTitle(tr("Fix/Unfix Period"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(321, 295);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Period:"), this);
    label->setObjectName(QStringLiteral("periodLabel"));
    layout->addWidget(label);
    periodListBox = new QListWidget(this);
    periodListBox->setObjectName(QStringLiteral("periodListBox"));
    periodListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(periodListBox);
    auto* group = new QGroupBox(tr("Apply To:"), this);
    group->setObjectName(QStringLiteral("applyToButtonGroup"));
    group->setMinimumHeight(70);
    auto* groupLayout = new QVBoxLayout(group);
    applyToAll = new QRadioButton(tr("&All Nodes and Arcs"), group);
    applyToAll->setObjectName(QStringLiteral("applyToAll"));
    applyToAll->setChecked(true);
    applyToSelected = new QRadioButton(tr("&Selected Nodes and Arcs"), group);
    applyToSelected->setObjectName(QStringLiteral("applyToSelected"));
    groupLayout->addWidget(applyToAll);
    groupLayout->addWidget(applyToSelected);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch();
    fixButton = new QPushButton(tr("Fix"), this);
    fixButton->setObjectName(QStringLiteral("fixButton"));
    fixButton->setDefault(true);
    unfixButton = new QPushButton(tr("Unfix"), this);
    unfixButton->setObjectName(QStringLiteral("unfixButton"));
    closeButton = new QPushButton(tr("OK"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(fixButton);
    row->addWidget(unfixButton);
    row->addWidget(closeButton);
    layout->addLayout(row);
    // OK only closes: the data is changed by Fix and Unfix at the moment they are clicked.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(fixButton, &QPushButton::clicked, this, &FixUnfixPeriodUIDialogImpl::slotFix);
    connect(unfixButton, &QPushButton::clicked, this, &FixUnfixPeriodUIDialogImpl::slotUnfix);
    connect(periodListBox, &QListWidget::itemSelectionChanged, this,
            &FixUnfixPeriodUIDialogImpl::slotPeriodListSelectionChanged);
    // No selection signal has come yet, so the slot is called by hand; the list is still empty and
    // both buttons start disabled.
    slotPeriodListSelectionChanged();
}

// Creates the dialog on first use and returns the same one afterwards, while existing() never
// creates and may return null.
FixUnfixPeriodUIDialogImpl* FixUnfixPeriodUIDialogImpl::instance()
{
    if (!g_dialog)
        g_dialog = new FixUnfixPeriodUIDialogImpl(static_cast<QWidget*>(MainWindow()));
    return g_dialog;
}

FixUnfixPeriodUIDialogImpl* FixUnfixPeriodUIDialogImpl::existing() { return g_dialog; }

// Rebuilds the rows from the current model, in period order; does nothing until the dialog has
// been created. Without a model the list is left empty.
void FixUnfixPeriodUIDialogImpl::refreshPeriodList()
{
    if (!g_dialog)
        return;
    QListWidget* list = g_dialog->periodListBox;
    list->clear();
    if (Root* root = CurrentModelRoot())
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            list->addItem(QString::fromUtf8(p->name ? p->name : ""));
    // Selecting the first row emits the selection signal, which enables Fix and Unfix.
    if (list->count() > 0)
        list->item(0)->setSelected(true);
}

void FixUnfixPeriodUIDialogImpl::slotPeriodListSelectionChanged()
{
    const bool any = !periodListBox->selectedItems().isEmpty();
    fixButton->setEnabled(any);
    unfixButton->setEnabled(any);
}

void FixUnfixPeriodUIDialogImpl::slotFix() { run(true); }
void FixUnfixPeriodUIDialogImpl::slotUnfix() { run(false); }

// Handles the chosen periods one after another with a single FixState, so bucket cursors and
// selection answers carry over from one period to the next.
void FixUnfixPeriodUIDialogImpl::run(bool fix)
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    const std::vector<Period*> periods = PeriodsNamed(periodListBox->selectedItems());
    FixState state;
    state.all = applyToAll->isChecked();
    // Must come before the first walk, since that walk reads the selection flags and stores the
    // answers for the rest of the run.
    if (!state.all)
        PropagateBlockSelection(root->topGraph);
    // Numbers all periods in one pass, the first as 0 and the third as 2, so that the list is not
    // walked again for each chosen period.
    std::unordered_map<const Period*, int32_t> positions;
    int32_t position = 0;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        positions.emplace(p, position++);
    QStringList done;
    for (Period* p : periods) {
        const auto at = positions.find(p);
        state.periodIndex = at != positions.end() ? at->second : static_cast<int32_t>(GetBucketIndex(p));
        // Cleared for each period; otherwise a match in one period would make every later one
        // count as done.
        state.found = false;
        state.value = fix ? 1 : 0;
        ForEachNodeAndArc(root->topGraph, Fix_UnfixObjData, &state);
        if (state.found) {
            done << QString::fromUtf8(p->name ? p->name : "");
            SetDocumentModified(true);
        }
    }
    RefreshDisplayAfterPeriodData();
    QWidget* parent = static_cast<QWidget*>(MainWindow());
    // Empty when no chosen name matched a period or no object qualified, as in selected mode with
    // nothing selected.
    if (done.isEmpty()) {
        ShowMessageDialogQString(parent, kMessageCritical, fix ? tr("Nothing to fix.") : tr("Nothing to unfix."),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
        return;
    }
    QString text;
    if (fix)
        text = state.all ? tr("Fixed data in: \"%1\"") : tr("Fixed selected data in: \"%1\"");
    else
        text = state.all ? tr("Unfixed data in: \"%1\"") : tr("Unfixed selected data in: \"%1\"");
    // The names are joined before they are inserted, so fixing Jan and Feb for all objects
    // reports: Fixed data in: "Jan, Feb".
    ShowMessageDialogQString(parent, kMessageInformation, text.arg(done.join(QStringLiteral(", "))), nullptr,
                             nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}
