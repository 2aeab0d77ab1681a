// The Replace Results window over the replace engine's change context.
#include "dataeditor/replaceresults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFont>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>

#include <string>

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/periodnames.h"
#include "dataeditor/querywindows.h"
#include "kernel/arcs.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "match/replace.h"
#include "match/results.h"
#include "match/updatemodel.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/opendialoglist.h"

namespace {

// A row of the list, its period placed by the period's position in the model.
void AddResultRow(QTreeWidget* list, const PeriodNameIndex& periods, const QStringList& texts, int periodColumn) {
    // The position is looked up from the period text already in the row, so periodColumn must name
    // the cell that holds it: 2 in the node layout, 3 in the arc layout. A column beyond the texts
    // looks up an empty name.
    const int32_t index = static_cast<int32_t>(periods.position(texts.value(periodColumn).toUtf8().constData()));
    // Constructing the item with the list as parent inserts it and gives the list ownership, so
    // nothing else keeps or frees it. selectedRow later reads the index back through
    // periodIndex().
    auto* item = new PeriodIndexListViewItem(list, periodColumn, index);
    for (int c = 0; c < texts.size(); ++c) item->setText(c, texts[c]);
}

// Set by the constructor and cleared by the destructor; null while no window has taken the role.
ReplaceResultsDialogImpl* g_current = nullptr;
// While this is null, openQuery falls back to OpenChangedObject.
ReplaceResultsOpener g_opener = nullptr;

QString ReplaceTr(const char* text) { return QCoreApplication::translate("ReplaceResultsDialogImpl", text); }
// Class names and field labels come as data from the change context and are translated under
// "QObject", not under the dialog's own context as in ReplaceTr.
QString ReplaceTrObj(const std::string& text) { return QCoreApplication::translate("QObject", text.c_str()); }

// Works on its own copy, so the context's lists stay as they are. An entry of just "\n" becomes
// empty, which lets the fill methods treat it as having no field or no commodity.
std::string NoLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

QString Q(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// The field decides how the value is read, so pass the untranslated label with its line feeds
// already removed.
QString ValueText(const std::string& field, const std::string& value) {
    return Q(TranslateRiskStrategyValue(field.c_str(), value.c_str()));
}

// A missing node or name gives an empty string, so the comparisons in FindChangedObject need no
// null checks of their own.
std::string NameOf(const Node* node) { return node != nullptr && node->name != nullptr ? node->name : ""; }

// The changed object a row names: a node by name, an arc by its ends and commodity.
LoadSave* FindChangedObject(const ReplaceResultsRow& row) {
    // Rows hold display text and no pointers, so the object is searched for again at each opening.
    // The match is by name alone and the first hit wins; the row's period and field play no part.
    ChangeContext* context = GetChangeContext();
    if (context == nullptr) return nullptr;
    // Must come before the loops, which dereference every object pointer they pass in the
    // context's lists.
    PruneChangeContext(context);
    if (row.arc) {
        for (LoadSave* object : context->changedArcs) {
            auto* arc = reinterpret_cast<Arc*>(object);
            const Commodity* c = arc->commodity;
            // Both sides are compared as QString after the same UTF-8 conversion that filled the
            // cells. An arc without a commodity matches a row whose commodity cell is empty.
            if (Q(NameOf(GetArcFromNode(arc))) == row.from && Q(NameOf(GetArcToNode(arc))) == row.to &&
                QString::fromUtf8(c != nullptr && c->name != nullptr ? c->name : "") == row.commodity)
                return object;
        }
        // An arc row is never looked for among the nodes, since its name field is empty.
        return nullptr;
    }
    for (LoadSave* object : context->changedNodes)
        if (Q(NameOf(reinterpret_cast<Node*>(object))) == row.name) return object;
    // An attach point has no window of its own here: its row carries the node's name, and the
    // node's base record is returned in place of the link.
    for (LoadSave* object : context->changedAttachLinks) {
        Node* node = reinterpret_cast<AttachLink*>(object)->node;
        if (Q(NameOf(node)) == row.name) return &node->base.base.base;
    }
    return nullptr;
}

// The fallback opener ignores the kind: Multi-Period and Bar Chart also give the single-period
// window. A row whose object is no longer found opens nothing.
void OpenChangedObject(const ReplaceResultsRow& row, int /*kind*/) {
    LoadSave* object = FindChangedObject(row);
    if (object == nullptr) return;
    QueryObjectList list;
    (row.arc ? list.arcs : list.nodes).push_back(object);
    OpenSinglePeriodQueries(list);
}

void ShowResults(const char* headline) {
    // The constructor already retires the previous window and fills the list from the change
    // context, so the context must be complete before this runs. The main window is the parent and
    // owns the dialog.
    auto* dialog = new ReplaceResultsDialogImpl(MainWindow(), false);
    dialog->setLabelText(QString::fromUtf8(headline));
    dialog->show();
    dialog->raise();
}

}  // namespace

// Passing null brings back the fallback opener.
void SetReplaceResultsOpener(ReplaceResultsOpener opener) { g_opener = opener; }

ReplaceResultsDialogImpl::ReplaceResultsDialogImpl(QWidget* parent, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("ReplaceResultsDialog"));
    setWindowTitle(ReplaceTr("Replace Results"));
    resize(518, 350);
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    resultsLabel_ = new QLabel(ReplaceTr("Results Found"), this);
    resultsLabel_->setObjectName(QStringLiteral("resultsLabel"));
    QFont bold = resultsLabel_->font();
    bold.setPointSize(11);
    bold.setBold(true);
    resultsLabel_->setFont(bold);
    resultsLabel_->setWordWrap(false);
    grid->addWidget(resultsLabel_, 0, 0);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("listView1"));
    list_->setAllColumnsShowFocus(true);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    list_->setRootIsDecorated(false);
    list_->header()->setSectionsMovable(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // These six columns remain if there is no change context; otherwise initData sets its own
    // seven.
    list_->setHeaderLabels({ReplaceTr("Node"), ReplaceTr("Type"), ReplaceTr("Period"), ReplaceTr("Field"), ReplaceTr("From"), ReplaceTr("To")});
    grid->addWidget(list_, 1, 0);

    auto* row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("hboxLayout"));
    row2->setSpacing(6);
    row2->addItem(new QSpacerItem(300, 19, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* properties = new QLabel(ReplaceTr("Properties : "), this);
    properties->setObjectName(QStringLiteral("textLabelProperties"));
    properties->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row2->addWidget(properties);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("comboBox1"));
    row2->addWidget(kind_);
    view_ = new QPushButton(ReplaceTr("&View..."), this);
    view_->setObjectName(QStringLiteral("pushButtonView"));
    row2->addWidget(view_);
    grid->addLayout(row2, 2, 0);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0);

    auto* row4 = new QHBoxLayout();
    row4->setObjectName(QStringLiteral("hboxLayout1"));
    row4->setSpacing(6);
    undoAll_ = new QPushButton(ReplaceTr("&Undo All"), this);
    undoAll_->setObjectName(QStringLiteral("pushButtonUndoAll"));
    row4->addWidget(undoAll_);
    row4->addItem(new QSpacerItem(353, 22, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ok_ = new QPushButton(ReplaceTr("&OK"), this);
    ok_->setObjectName(QStringLiteral("pushButtonOK"));
    row4->addWidget(ok_);
    grid->addLayout(row4, 4, 0);
    // Grows the window where translated captions need more than 518 by 350, and never shrinks it.
    resize(size().expandedTo(sizeHint()));

    connect(view_, &QPushButton::clicked, this, &ReplaceResultsDialogImpl::slotViewButtonClicked);
    connect(undoAll_, &QPushButton::clicked, this, &ReplaceResultsDialogImpl::slotUndoAllButtonClicked);
    connect(ok_, &QPushButton::clicked, this, &ReplaceResultsDialogImpl::slotCancelButtonClicked);
    connect(list_, &QTreeWidget::itemActivated, this, &ReplaceResultsDialogImpl::slotListViewItemActivated);
    connect(list_, &QTreeWidget::customContextMenuRequested, this,
            &ReplaceResultsDialogImpl::slotContextMenuRequested);

    setModal(modal);
    // The previous window is retired while g_current still points to it; after the assignment
    // below it could no longer be reached from here.
    if (g_current != nullptr) g_current->retire();
    g_current = this;

    menu_ = new QMenu(this);
    menu_->addAction(ReplaceTr("Single-Period"), this, &ReplaceResultsDialogImpl::openSinglePeriodDialogBox);
    menu_->addAction(ReplaceTr("Multi-Period"), this, &ReplaceResultsDialogImpl::openMultiPeriodDialogBox);
    menu_->addAction(ReplaceTr("Bar Chart"), this, &ReplaceResultsDialogImpl::openBarChartDialogBox);
    // The order is the kind numbering: the combo's index goes straight to openQuery, so 0, 1 and 2
    // must stay single-period, multi-period and bar chart, as in the menu slots.
    kind_->addItems({ReplaceTr("Single-Period"), ReplaceTr("Multi-Period"), ReplaceTr("Bar Chart")});
    kind_->setCurrentIndex(1);
    // Has to precede initData, which enables the button again once there is a row to view.
    view_->setEnabled(false);
    arcRowsShown_ = false;
    // Users cannot drag the column widths; initData still sets them from code to fit the contents.
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    // Comes last because it uses the list and the View button, which must exist by then.
    initData();
}

ReplaceResultsDialogImpl::~ReplaceResultsDialogImpl() {
    list_->clear();
    // A retired window may be destroyed after a newer one took over, so the pointer is cleared
    // just when it still means this window.
    if (g_current == this) g_current = nullptr;
}

ReplaceResultsDialogImpl* ReplaceResultsDialogImpl::current() { return g_current; }

// Hides and empties the window and ends it with result 0, but does not delete it; g_current is
// left for the caller to replace.
void ReplaceResultsDialogImpl::retire() {
    hide();
    list_->clear();
    done(0);
}

void ReplaceResultsDialogImpl::setLabelText(const QString& text) { resultsLabel_->setText(text); }

// The three fill methods run in a fixed order. The arc step must be last: if any arc changed, it
// discards the node and attach rows and switches the list to the arc layout. The fill methods do
// not test the context for null and rely on the check here.
void ReplaceResultsDialogImpl::initData() {
    const ChangeContext* context = GetChangeContext();
    list_->clear();
    arcRowsShown_ = false;
    if (context == nullptr) return;
    list_->setColumnCount(7);
    // The seventh column, Commodity, is what tells attach point rows from node rows when
    // selectedRow reads them back.
    list_->setHeaderLabels({ReplaceTr("Node"), ReplaceTr("Type"), ReplaceTr("Period"), ReplaceTr("Field"), ReplaceTr("From"), ReplaceTr("To"), ReplaceTr("Commodity")});
    LogPrintf("initData: initNodeData called");
    initNodeData();
    LogPrintf("initData: initNodeData finished");
    LogPrintf("initData: initAttachPointsData called");
    initAttachPointsData();
    LogPrintf("initData: initAttachPointsData finished");
    LogPrintf("initData: initArcData called");
    initArcData();
    LogPrintf("initData: initArcData finished");
    for (int c = 0; c < list_->columnCount(); ++c) list_->resizeColumnToContents(c);
    if (list_->topLevelItemCount() > 0) {
        // Sorting is on, so this is the first row in sorted order, not the first one added. Making
        // it current also selects it, so View has a row to work on at once.
        list_->setCurrentItem(list_->topLevelItem(0));
        view_->setEnabled(true);
    }
}

namespace {
// The number of described changes when the field, old and new lists agree; 0 otherwise.
size_t ChangeCount(const ChangeContext* c) {
    // The lists are parallel, entry i of each describing one change. With 5 labels, 5 old values
    // and 4 new values the result is 0 and no rows appear, as values could otherwise land beside
    // the wrong field. Other columns may be shorter, which At covers.
    const size_t n = c->lists[kChangeLabel].size();
    if (n == 0 || c->lists[kChangeOldValue].size() != n || c->lists[kChangeNewValue].size() != n) return 0;
    return n;
}
// Entry i of a column, empty where the column is shorter.
const std::string& At(const ChangeContext* c, int column, size_t i) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    const auto& list = c->lists[column];
    return i < list.size() ? list[i] : empty;
}
}  // namespace

// Takes the entries without a commodity; initAttachPointsData takes those with one. An entry with
// commodity "\n" is therefore a node row, and one with "Crude\n" is skipped here.
void ReplaceResultsDialogImpl::initNodeData() {
    const ChangeContext* c = GetChangeContext();
    arcRowsShown_ = false;
    if (c->changedNodes.empty()) return;
    const size_t n = ChangeCount(c);
    // Built once and shared by all rows of the fill.
    const PeriodNameIndex periods;
    for (size_t i = 0; i < n; ++i) {
        if (!NoLineFeeds(At(c, kChangeCommodity, i)).empty()) continue;
        const std::string field = NoLineFeeds(At(c, kChangeLabel, i));
        // The context also notes each changed object on a line of its own, without a field.
        if (field.empty()) continue;
        // The last cell stays empty, which selectedRow reads as not being an attach point. Column
        // 2 holds the period.
        AddResultRow(list_, periods,
                                    {Q(At(c, kChangeNodeName, i)), ReplaceTrObj(At(c, kChangeClass, i)),
                                     Q(At(c, kChangePeriod, i)), ReplaceTrObj(field),
                                     ValueText(field, At(c, kChangeOldValue, i)),
                                     ValueText(field, At(c, kChangeNewValue, i)), QString()},
                                    2);
    }
}

void ReplaceResultsDialogImpl::initAttachPointsData() {
    const ChangeContext* c = GetChangeContext();
    arcRowsShown_ = false;
    // Without changed links, entries that carry a commodity get no row in the node layout.
    if (c->changedAttachLinks.empty()) return;
    const size_t n = ChangeCount(c);
    const PeriodNameIndex periods;
    for (size_t i = 0; i < n; ++i) {
        const std::string commodity = NoLineFeeds(At(c, kChangeCommodity, i));
        if (commodity.empty()) continue;
        const std::string field = NoLineFeeds(At(c, kChangeLabel, i));
        if (field.empty()) continue;
        // The commodity cell is never empty here, which marks the row as an attach point. Unlike
        // in the other two fills, the values are shown without the risk strategy translation.
        AddResultRow(list_, periods,
                                    {Q(At(c, kChangeNodeName, i)), ReplaceTrObj(At(c, kChangeClass, i)),
                                     Q(At(c, kChangePeriod, i)), ReplaceTrObj(field), Q(At(c, kChangeOldValue, i)),
                                     Q(NoLineFeeds(At(c, kChangeNewValue, i))), Q(commodity)},
                                    2);
    }
}

void ReplaceResultsDialogImpl::initArcData() {
    const ChangeContext* c = GetChangeContext();
    // Leaving here keeps the rows and the node layout set up by the earlier steps.
    if (c->changedArcs.empty()) return;
    list_->clear();
    // Must change together with the headers: selectedRow uses this flag to decide what each column
    // means.
    arcRowsShown_ = true;
    list_->setColumnCount(7);
    list_->setHeaderLabels(
        {ReplaceTr("From Node"), ReplaceTr("To Node"), ReplaceTr("Commodity"), ReplaceTr("Period"), ReplaceTr("Field"), ReplaceTr("From"), ReplaceTr("To")});
    const size_t n = ChangeCount(c);
    const PeriodNameIndex periods;
    // There is no commodity filter here: each entry with a field becomes an arc row, and the
    // commodity is an ordinary column.
    for (size_t i = 0; i < n; ++i) {
        const std::string field = NoLineFeeds(At(c, kChangeLabel, i));
        if (field.empty()) continue;
        // The period sits in column 3 in this layout, hence the different last argument.
        AddResultRow(list_, periods,
                                    {Q(At(c, kChangeFromNode, i)), Q(At(c, kChangeToNode, i)),
                                     Q(At(c, kChangeCommodity, i)), Q(At(c, kChangePeriod, i)), ReplaceTrObj(field),
                                     ValueText(field, At(c, kChangeOldValue, i)),
                                     ValueText(field, At(c, kChangeNewValue, i))},
                                    3);
    }
}

// Rebuilds the record from the cell texts, so its column numbers must follow the headers set in
// initData and initArcData. Without a selection it returns false and leaves the caller's record
// untouched.
bool ReplaceResultsDialogImpl::selectedRow(ReplaceResultsRow* row) const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return false;
    const QTreeWidgetItem* item = selected.first();
    *row = ReplaceResultsRow{};
    if (arcRowsShown_) {
        row->arc = true;
        row->type = QCoreApplication::translate("QObject", "Arc");
        row->from = item->text(0);
        row->to = item->text(1);
        row->commodity = item->text(2);
        row->period = item->text(3);
    } else {
        row->name = item->text(0);
        row->type = item->text(1);
        row->period = item->text(2);
        row->attachPoint = !item->text(6).isEmpty();
        row->commodity = item->text(6);
    }
    // The index was stored when the row was added; for another item type it stays at the default
    // 0.
    if (const auto* p = dynamic_cast<const PeriodIndexListViewItem*>(item)) row->periodIndex = p->periodIndex();
    return true;
}

// View, row activation and the context menu all end here. For example, Bar Chart on a row with
// commodity "Crude" passes kind 1, while on a plain node row it passes 2.
void ReplaceResultsDialogImpl::openQuery(int kind) {
    ReplaceResultsRow row;
    if (!selectedRow(&row)) return;
    // A bar chart has no attach-point form: such a row opens the multi-period window.
    if (kind == 2 && row.attachPoint) kind = 1;
    (g_opener != nullptr ? g_opener : OpenChangedObject)(row, kind);
}

void ReplaceResultsDialogImpl::slotViewButtonClicked() { openQuery(kind_->currentIndex()); }

void ReplaceResultsDialogImpl::slotListViewItemActivated(QTreeWidgetItem*, int) { openQuery(kind_->currentIndex()); }

void ReplaceResultsDialogImpl::openSinglePeriodDialogBox() { openQuery(0); }
void ReplaceResultsDialogImpl::openMultiPeriodDialogBox() { openQuery(1); }
void ReplaceResultsDialogImpl::openBarChartDialogBox() { openQuery(2); }

void ReplaceResultsDialogImpl::slotContextMenuRequested(const QPoint& point) {
    // The point is relative to the list's viewport, so it is mapped from there and not from the
    // list, whose header would shift it. The chosen action applies to the selected row.
    menu_->popup(list_->viewport()->mapToGlobal(point));
}

// The undo runs before the context is reset. Afterwards the rows would name changes that are gone,
// so the list is emptied and both buttons are disabled, which also prevents a second undo from
// this window.
void ReplaceResultsDialogImpl::slotUndoAllButtonClicked() {
    UndoReplace();
    undoAll_->setEnabled(false);
    resetChangeContext(GetChangeContext());
    list_->clear();
    view_->setEnabled(false);
}

// OK just dismisses the window; the replaced values stay.
void ReplaceResultsDialogImpl::slotCancelButtonClicked() { reject(); }

void ReplaceResultsDialogImpl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OpenDialogList::instance()->add(this);
}

void ReplaceResultsDialogImpl::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    OpenDialogList::instance()->remove(this);
}

void RegisterReplaceResults() {
    ReplaceHooks().showResults = ShowResults;
    // Deleting also resets g_current through the destructor, so a repeated call deletes null,
    // which does nothing.
    ReplaceHooks().discardResults = [] { delete g_current; };
}

void UnregisterReplaceResults() {
    // The hooks are cleared before the window is deleted, so they no longer lead here once it is
    // gone.
    ReplaceHooks().showResults = nullptr;
    ReplaceHooks().discardResults = nullptr;
    delete g_current;
}
