// Copy of period data: every stored field of the source period's bucket goes into the target
// periods' buckets of each selected node and arc, and of a node's attach links.
#include "editors/copyperiod.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "editors/fixunfix.h"
#include "kernel/computed.h"
#include "kernel/currency.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"

namespace {

// Becomes null by itself when the main window deletes the dialog, so instance() then builds a new
// one and existing() returns null.
QPointer<CopyPeriodUIDialogImpl> g_copyDialog;

// Travels through the object walk as its untyped context. Source and target are bucket indexes,
// not period pointers; copied records whether a selected object was met for the present target.
struct CopyState {
    int32_t source = 0;
    int32_t target = 0;
    bool copied = false;
};

// The field types whose values a period copy leaves alone in the target; CopyBuckets() saves and
// restores each as a single byte.
bool IsIgnoreType(FieldType type)
{
    return type == FieldType::BooleanIgnore || type == FieldType::YesNoIgnore || type == FieldType::OnOffIgnore;
}

// The field copy takes the three-state fields too (a duplicated block keeps its "Open:"); a period
// copy leaves them as the target period has them.
void CopyBuckets(LoadSave* owner, const CopyState& state)
{
    // An owner without a bucket for either period is passed over; no bucket is created here.
    Bucket* from = OwnerBucketAt(owner, state.source);
    Bucket* to = OwnerBucketAt(owner, state.target);
    if (!from || !to)
        return;
    // The bucket's own class id picks the field table. Rows with a negative position are not read,
    // since the position is used as a byte offset into the bucket.
    auto* target = reinterpret_cast<LoadSave*>(to);
    const FieldTable& table = ClassFieldTable(target->classId);
    std::vector<std::pair<int32_t, uint8_t>> kept;
    for (uint32_t i = 0; i < table.count; ++i)
        if (table.rows[i].position >= 0 && IsIgnoreType(table.rows[i].type))
            kept.emplace_back(table.rows[i].position, *(reinterpret_cast<uint8_t*>(to) + table.rows[i].position));
    // Copies everything, then puts the saved bytes back, so they have to be read before this call.
    // If such a field holds 2 in the target and 0 in the source, it is 0 after the copy and 2
    // again after the loop.
    CopyObjFieldsAll(target, reinterpret_cast<LoadSave*>(from));
    for (const auto& [position, value] : kept)
        *(reinterpret_cast<uint8_t*>(to) + position) = value;
}

// Called for each node and arc of the graph. Objects without a selected bucket are skipped; for
// the others the period's bucket is copied, the amounts are converted and, for a node, its attach
// links follow.
int CopyObjPeriodData(void* context, void* object)
{
    auto* state = static_cast<CopyState*>(context);
    auto* o = static_cast<LoadSave*>(object);
    if (!HasSelectedBucket(o))
        return 0;
    state->copied = true;
    CopyBuckets(o, *state);
    // The amounts came with the source period's rate: the target's rate makes the pair agree again,
    // the way a load of the saved model does (from the amounts in currency in a currency model).
    if (Root* root = CurrentModelRoot(); root && root->baseCurrency)
        ConvertObjectCurrency(o, root->currencyModel ? 1 : 2);
    // Arcs end here: the cast to Node below is valid only for the node classes.
    if (!IsNodeClass(o->classId))
        return 0;
    // The links are copied along with their node, without being asked for a selection of their
    // own.
    for (AttachLink* l = reinterpret_cast<Node*>(o)->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        CopyBuckets(reinterpret_cast<LoadSave*>(l), *state);
    return 0;
}

// Rebuilds the list from the model's periods, in their order. Without a model it stays empty, so
// that no period of a closed model can be picked.
void FillList(QListWidget* list, Root* root)
{
    list->clear();
    if (!root)
        return;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        list->addItem(QString::fromUtf8(p->name ? p->name : ""));
        // The current period is selected in both lists, so source and target start out the same;
        // slotCopy() skips such a pair.
        if (root->currentPeriod == p)
            list->item(list->count() - 1)->setSelected(true);
    }
}

void Critical(const QString& text)
{
    ShowMessageDialogQString(static_cast<QWidget*>(MainWindow()), kMessageCritical, text, nullptr, nullptr, nullptr,
                             nullptr, kMessageDefaultOk, false);
}

}  // namespace

CopyPeriodUIDialogImpl::CopyPeriodUIDialogImpl(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("CopyPeriodUIDialog"));
    setWindowTitle(tr("Copy Selected Data"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(262, 189);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(
        tr("Data will be copied between periods in all nodes and arcs that are currently selected in the Flow view."),
        this);
    label->setObjectName(QStringLiteral("label1"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* fromLabel = new QLabel(tr("From Period:"), this);
    fromLabel->setObjectName(QStringLiteral("fromLabel"));
    auto* toLabel = new QLabel(tr("To Period:"), this);
    toLabel->setObjectName(QStringLiteral("toLabel"));
    fromListWidget = new QListWidget(this);
    fromListWidget->setObjectName(QStringLiteral("fromListWidget"));
    // One source but several targets: this list takes a single row, the other an extended
    // selection.
    fromListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    toListWidget = new QListWidget(this);
    toListWidget->setObjectName(QStringLiteral("toListWidget"));
    toListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(fromLabel, 0, 1);
    grid->addWidget(toLabel, 0, 2);
    grid->addWidget(fromListWidget, 1, 1);
    grid->addWidget(toListWidget, 1, 2);
    layout->addLayout(grid);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separatorFrame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    row->addStretch();
    copyButton = new QPushButton(tr("Copy"), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    // Enter starts the copy. The other button, captioned OK, just closes the window; a copy leaves
    // it open, so further ones can follow.
    copyButton->setDefault(true);
    closeButton = new QPushButton(tr("OK"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(copyButton);
    row->addWidget(closeButton);
    layout->addLayout(row);
    setTabOrder(copyButton, closeButton);
    connect(copyButton, &QPushButton::clicked, this, &CopyPeriodUIDialogImpl::slotCopy);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

CopyPeriodUIDialogImpl* CopyPeriodUIDialogImpl::instance()
{
    // A new dialog has empty lists until refreshPeriodLists() runs, so a caller needs that call
    // after this one.
    if (!g_copyDialog)
        g_copyDialog = new CopyPeriodUIDialogImpl(static_cast<QWidget*>(MainWindow()));
    return g_copyDialog;
}

// Does not create the dialog; null while there is none.
CopyPeriodUIDialogImpl* CopyPeriodUIDialogImpl::existing() { return g_copyDialog; }

void CopyPeriodUIDialogImpl::refreshPeriodLists()
{
    if (!g_copyDialog)
        return;
    Root* root = CurrentModelRoot();
    FillList(g_copyDialog->fromListWidget, root);
    FillList(g_copyDialog->toListWidget, root);
}

// Resolves the selected rows to periods, copies the source into one target after another, and then
// reports which targets received data.
void CopyPeriodUIDialogImpl::slotCopy()
{
    Root* root = CurrentModelRoot();
    const QString noData =
        tr("There is no selected data to copy.  Select nodes and/or arcs before using Copy selected data.");
    if (!root)
        return;
    // The first selected row from the top names the source.
    Period* source = nullptr;
    for (int row = 0; row < fromListWidget->count(); ++row) {
        if (fromListWidget->item(row)->isSelected()) {
            // The row is turned into a period through its item. If no period matches, the source
            // stays null and the test below reports that there is nothing to copy.
            const std::vector<Period*> named = PeriodsNamed({fromListWidget->item(row)});
            source = named.empty() ? nullptr : named.front();
            break;
        }
    }
    const std::vector<Period*> targets = PeriodsNamed(toListWidget->selectedItems());
    if (!source || targets.empty()) {
        Critical(noData);
        return;
    }
    // Comes before the walk, because CopyObjPeriodData() goes by the selection it finds on each
    // object.
    PropagateBlockSelection(root->topGraph);
    CopyState state;
    state.source = static_cast<int32_t>(GetBucketIndex(source));
    QStringList done;
    bool missed = false;
    for (Period* target : targets) {
        // Copying a period onto itself is neither done nor reported. With source Jan and targets
        // Jan, Feb and Mar, the message names Feb and Mar; with Jan as the only target, no message
        // appears.
        if (target == source)
            continue;
        state.target = static_cast<int32_t>(GetBucketIndex(target));
        // Cleared for each target, or one successful period would count for all those after it.
        state.copied = false;
        ForEachNodeAndArc(root->topGraph, CopyObjPeriodData, &state);
        if (state.copied)
            done << QString::fromUtf8(target->name ? target->name : "");
        else
            missed = true;
    }
    // One refresh after all targets, and before the messages, so the display behind them already
    // shows the new data.
    RefreshDisplayAfterPeriodData();
    if (!done.isEmpty()) {
        ShowMessageDialogQString(static_cast<QWidget*>(MainWindow()), kMessageInformation,
                                 tr("The selected data has been copied from period \"%1\" to period(s) %2.")
                                     .arg(QString::fromUtf8(source->name ? source->name : ""),
                                          done.join(QStringLiteral(", "))),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
        // Reached only when at least one target received data; a copy that found nothing selected
        // leaves the document unmodified.
        SetDocumentModified(true);
    }
    if (missed)
        Critical(noData);
}
