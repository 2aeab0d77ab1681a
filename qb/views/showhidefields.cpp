/*
 * Lets the user move names between a shown and a hidden list for a node type, the arcs and the
 * periods, and keeps the choice as hidden marks in the kernel's field tables and as flags on the
 * periods. The lists are filled from those marks, the move slots send back conflicting fields, and
 * applyPending checks the lists, writes the marks and has the query windows rebuilt. Snapshots of
 * the node and arc lists show whether a page has changes not yet applied. The marks and the hidden
 * period names outlive the dialog, so they are cleared when another model is loaded.
 */
#include "views/showhidefields.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <map>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "dataeditor/queryperiods.h"
#include "dataeditor/querywindows.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/modelprofile.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"
#include "symfile/symimport.h"
#include "symfile/symprolog.h"

namespace {

// The list entries and the prefixes that fillLists removes both pass through this lookup, which
// keeps them comparable in a translated interface.
QString ShowHideTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Returned by reference so the entry points can replace or clear the pointer; it turns null by
// itself when the dialog is deleted.
QPointer<QueryCustom>& ShowHideHolder()
{
    static QPointer<QueryCustom> dialog;
    return dialog;
}

// The id indexes the class table directly, so it must be a valid class; callers rule out -1 first.
// A class without a name gives an empty label.
QString ClassLabel(int32_t classId)
{
    const char* name = LSTable()[classId].name;
    return ShowHideTr(name ? name : "");
}

// A field's label as the lists show it: translated, its first line break a blank.
QString DisplayText(const char* label)
{
    QString text = ShowHideTr(label ? label : "");
    const int at = text.indexOf(QLatin1Char('\n'));
    if (at >= 0)
        text[at] = QLatin1Char(' ');
    return text;
}

Period* NextPeriodOf(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

// The attach-link bucket class whose fields a node type's page also lists; -1 for none.
int32_t AttachBucketClass(int32_t nodeClass)
{
    switch (nodeClass) {
    case ClassProcess: return ClassPALinkBkt;
    case ClassBlender: return ClassBlenderLinkBkt;
    case ClassSeparator: return ClassSeparatorLinkBkt;
    // addFields returns at once on -1, and applyVisibility tests for it before marking.
    default: return -1;
    }
}

// The first node class in registry order of which the model has nodes; -1 for none.
int32_t FirstNodeClassWithNodes()
{
    ModelProfileManager* profiles = ModelProfileManager::instance();
    // Index 0 is passed over here and in the constructor's combo box alike, so the type found here
    // is also one offered there.
    for (int i = 1; i < GetNodeClassCount(); ++i)
        if (profiles->nodeCount(GetNodeClassAt(i)) > 0)
            return GetNodeClassAt(i);
    return -1;
}

// Building a single-object query settles the shown and hidden marks of the type's cost and revenue
// fields; the query and its object are dropped at once.
void SettleCostMarks(int32_t classId)
{
    LoadSave* object = CreateObject(classId);
    if (!object)
        return;
    // The query is deleted before the object it was built on. When no query results, the object is
    // still deleted below.
    if (QuerySingle* query = CreateQuerySingle(object, false, false, false))
        DeleteQueryTree(reinterpret_cast<LoadSave*>(query));
    LSDeleteObj(LSTable(), object, nullptr);
}

// Removes at most one item, the first whose text begins with the prefix in any case. fillLists
// calls it before sorting, so "first" means table order, with the node type's own rows ahead of
// its buckets' rows.
void RemoveFirstStartingWith(QListWidget* list, const QString& prefix)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete list->takeItem(i);
            return;
        }
}

// Gives the texts in list order, so two results are equal only when the lists are ordered alike.
QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Finds the first item with exactly this text, or null; the pointer is good only until a slot
// removes the item.
QListWidgetItem* FindText(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

// Each variant has its own field tables, and UseFieldList selects the one that ClassFieldTable
// then answers from. A loop over these must therefore end with UseStandardFieldList, or later
// readers would get the wrong tables.
const int kVariants[] = {FieldListMatch, FieldListChange, FieldListSelect, FieldListStandard};

// Rewrites the marks of one class in the field list currently in use. Every visited row is first
// set to shown and hidden only if its label is listed, so fields brought back by the user need no
// separate step. With skipFirst, row 0 keeps its mark.
void MarkHiddenFields(int32_t classId, const QStringList& labels, bool skipFirst)
{
    const FieldTable& table = ClassFieldTable(classId);
    for (uint32_t i = skipFirst ? 1 : 0; i < table.count; ++i) {
        FieldDesc& field = table.rows[i];
        field.hidden = 0;
        QString label = QString::fromUtf8(field.label ? field.label : "");
        // Labels can end in a sign with one character before it, and both are cut off for the
        // comparison: "Cost =" is matched as "Cost".
        if (label.endsWith(QLatin1Char('?')) || label.endsWith(QLatin1Char('=')))
            label.chop(2);
        const int at = label.indexOf(QLatin1Char('\n'));
        if (at >= 0)
            label[at] = QLatin1Char(' ');
        if (labels.contains(label))
            field.hidden = 1;
    }
}

} // namespace

// ---- KDListBoxPair

KDListBoxPair::KDListBoxPair(const QString& leftTitle, const QString& rightTitle, QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The list is passed by reference, so left_ and right_ are set while their columns are built;
    // the connections at the end rely on both.
    auto column = [&](const QString& title, QListWidget*& list, const char* listName) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(title, this));
        list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(listName));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        box->addWidget(list);
        return box;
    };
    row->addLayout(column(leftTitle, left_, "left"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    toRight_ = new QPushButton(QStringLiteral(">>"), this);
    toRight_->setToolTip(tr("Move the selected items to the right list"));
    toLeft_ = new QPushButton(QStringLiteral("<<"), this);
    toLeft_->setToolTip(tr("Move the selected items to the left list"));
    buttons->addWidget(toRight_);
    buttons->addWidget(toLeft_);
    buttons->addStretch();
    row->addLayout(buttons);
    row->addLayout(column(rightTitle, right_, "right"));
    connect(toRight_, &QPushButton::clicked, this, &KDListBoxPair::moveSelectedRight);
    connect(toLeft_, &QPushButton::clicked, this, &KDListBoxPair::moveSelectedLeft);
    // A double click goes through the same slot as the button, so it moves everything selected,
    // not just the item under the mouse.
    connect(left_, &QListWidget::itemDoubleClicked, this, &KDListBoxPair::moveSelectedRight);
    connect(right_, &QListWidget::itemDoubleClicked, this, &KDListBoxPair::moveSelectedLeft);
}

void KDListBoxPair::moveSelectedRight() { move(left_, right_, true); }
void KDListBoxPair::moveSelectedLeft() { move(right_, left_, false); }

// Moves the selected entries one by one. Each is first added to the target, then announced while
// both items exist, and only then removed from the source, so a connected slot can compare the two
// and turn the move down.
void KDListBoxPair::move(QListWidget* from, QListWidget* to, bool toRight)
{
    // By text: a slot may take items out of either list while the moves run.
    QStringList texts;
    for (QListWidgetItem* item : from->selectedItems())
        texts << item->text();
    for (const QString& text : texts) {
        // Looked up again for each text because the slot run for an earlier one may have changed
        // the list; a text no longer there is skipped.
        QListWidgetItem* old = FindText(from, text);
        if (!old)
            continue;
        auto* item = new QListWidgetItem(text);
        to->addItem(item);
        // The slot may delete the new item when it refuses the move, so item is not to be used
        // after the signal.
        if (toRight)
            emit itemMovedLeftToRight(old, item);
        else
            emit itemMovedRightToLeft(old, item);
        // A refused move has put the text back into the source, which then holds it twice, and
        // removing one leaves it once. With "Revenue" shown, moving "Cost" out of the hidden list
        // gives two hidden "Cost" entries after the slot and one after this.
        if (QListWidgetItem* still = FindText(from, text))
            delete from->takeItem(from->row(still));
    }
}

// ---- QueryCustom

QueryCustom::QueryCustom(QWidget* parent, const QString& typeName)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("QueryCustom"));
    setWindowTitle(tr("Show/Hide Fields"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    top->addWidget(tabs_);
    const char* const kAbout[] = {
        "Use the lists below to show/hide fields in all properties dialogs for a selected node type in the current model",
        "Use the lists below to show/hide fields in all properties dialogs for a selected arc type in the current model",
        "Use the lists below to show/hide fields in all properties dialogs for a selected period type in the current model"};
    const char* const kPairNames[] = {"nodesLB", "_arcsLB", "periodsLB"};
    const char* const kTitles[] = {"Nodes", "Arcs", "Periods"};
    // The page number serves as tab index and as index into pairs_ and the snapshots, so the tabs
    // must be added in the order of NodesPage, ArcsPage and PeriodsPage.
    for (int page = 0; page < 3; ++page) {
        auto* widget = new QWidget;
        auto* column = new QVBoxLayout(widget);
        auto* about = new QLabel(tr(kAbout[page]), widget);
        about->setWordWrap(true);
        column->addWidget(about);
        if (page == NodesPage) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(tr("Node Type : "), widget));
            nodeTypes_ = new QComboBox(widget);
            nodeTypes_->setEditable(false);
            row->addWidget(nodeTypes_, 1);
            column->addLayout(row);
        }
        pairs_[page] = new KDListBoxPair(tr("Shown fields"), tr("Hidden fields"), widget, kPairNames[page]);
        column->addWidget(pairs_[page], 1);
        tabs_->addTab(widget, tr(kTitles[page]));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(3);
    ok_ = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // activated reports only the user's choices, so preselecting a type further down does not run
    // slotSelectNodeType on a dialog that is only half set up.
    connect(nodeTypes_, qOverload<int>(&QComboBox::activated), this, &QueryCustom::slotSelectNodeType);
    // Hiding a field cannot create a conflict, so it only needs sorting; showing one is checked
    // first. The period lists have no slot and keep the order in which names are added.
    connect(pairs_[NodesPage], &KDListBoxPair::itemMovedLeftToRight, this, &QueryCustom::slotSortListBoxes);
    connect(pairs_[NodesPage], &KDListBoxPair::itemMovedRightToLeft, this, &QueryCustom::slotVerifyMaybeUndoMoveNodes);
    connect(pairs_[ArcsPage], &KDListBoxPair::itemMovedLeftToRight, this, &QueryCustom::slotSortListBoxes);
    connect(pairs_[ArcsPage], &KDListBoxPair::itemMovedRightToLeft, this, &QueryCustom::slotVerifyMaybeUndoMoveArcs);
    connect(tabs_, &QTabWidget::currentChanged, this, &QueryCustom::slotChangeTab);
    connect(ok_, &QPushButton::clicked, this, &QueryCustom::okPressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(800, 600);

    // The node types of which the model has nodes, by translated name (one entry per name).
    std::map<QString, int32_t> types;
    ModelProfileManager* profiles = ModelProfileManager::instance();
    // Of two classes with the same translated name, the later one in the registry replaces the
    // earlier.
    for (int i = 1; i < GetNodeClassCount(); ++i) {
        const int32_t cls = GetNodeClassAt(i);
        if (profiles->nodeCount(cls) > 0)
            types[ClassLabel(cls)] = cls;
    }
    // The map supplies the entries in label order, and the class id stored with each is what
    // selects the sample node later.
    for (const auto& [label, cls] : types)
        nodeTypes_->addItem(label, cls);

    // typeName is the untranslated class name, while the combo box holds translated labels. If the
    // label is not found, the combo box stays on its first entry.
    QString wanted = ShowHideTr(typeName.toUtf8().constData());
    currentPage_ = tabs_->widget(NodesPage);
    if (typeName == QLatin1String("Arc")) {
        // Held back because currentPage_ is set by hand here and slotChangeTab has no page to
        // leave yet.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(ArcsPage);
        currentPage_ = tabs_->widget(ArcsPage);
        const int32_t first = FirstNodeClassWithNodes();
        wanted = first >= 0 ? ClassLabel(first) : ShowHideTr("Batch");
    }
    const int at = nodeTypes_->findText(wanted);
    if (at >= 0)
        nodeTypes_->setCurrentIndex(at);
    QORBQtMainWindow* window = MainWindow();
    tabs_->widget(PeriodsPage)->setEnabled(!window || window->isAllPeriodsLevel());
    // Without any node in the model the combo box is empty; no sample is made then, and the node
    // lists stay empty.
    if (nodeTypes_->currentIndex() >= 0)
        newSampleNode(nodeTypes_->currentData().toInt());
    refill();
}

// The sample node is created for this dialog only, so it has to be deleted with it.
QueryCustom::~QueryCustom()
{
    if (sample_)
        LSDeleteObj(LSTable(), sample_, nullptr);
}

// Replaces the object that stands for the chosen node type. The lists and applyVisibility both go
// by nodeType_ and sample_, so changes to the previous type must be applied before this call. A
// negative id leaves no sample, and the node page is then passed over.
void QueryCustom::newSampleNode(int32_t classId)
{
    if (sample_)
        LSDeleteObj(LSTable(), sample_, nullptr);
    sample_ = nullptr;
    nodeType_ = classId;
    if (classId < 0)
        return;
    sample_ = CreateObject(classId);
    // Has to run before the lists are filled, as addFields reads the marks it settles.
    SettleCostMarks(classId);
}

// Loads all three pages from the current marks and flags, which drops moves the user has not
// applied.
void QueryCustom::refill()
{
    if (sample_) {
        fillLists(NodesPage);
        takeSnapshot(NodesPage);
    }
    // The arc marks must be settled before fillLists reads them for the arc page.
    SettleCostMarks(ClassArc);
    fillLists(NodesPage);
    fillLists(ArcsPage);
    fillLists(PeriodsPage);
    // Only nodes and arcs get a snapshot; changes to the period lists are never asked about when
    // the page is left.
    takeSnapshot(NodesPage);
    takeSnapshot(ArcsPage);
}

// Appends the fields of one class to the two lists by their hidden mark, without clearing or
// sorting, so fillLists can join several classes on one page. A class id of -1 adds nothing.
void QueryCustom::addFields(int32_t classId, bool skipFirst, QListWidget* shown, QListWidget* hidden)
{
    if (classId < 0)
        return;
    const FieldTable& table = ClassFieldTable(classId);
    for (uint32_t i = skipFirst ? 1 : 0; i < table.count; ++i) {
        const FieldDesc& field = table.rows[i];
        const QString text = DisplayText(field.label);
        (field.hidden ? hidden : shown)->addItem(text);
        // Keeps the untranslated label behind the text on display, since the tables are marked by
        // label. Equal texts share one entry, and the last one added stays.
        labelByText_[text] = QString::fromUtf8(field.label ? field.label : "");
    }
}

// Rebuilds one page from the stored marks or flags. It serves to load a page and equally to
// discard moves that were not applied.
void QueryCustom::fillLists(int page)
{
    QListWidget* shown = pairs_[page]->leftListBox();
    QListWidget* hidden = pairs_[page]->rightListBox();
    if (page == NodesPage) {
        if (!sample_)
            return;
        shown->clear();
        hidden->clear();
        addFields(nodeType_, false, shown, hidden);
        // A node type's page joins the fields of the node, of its current bucket and of its attach
        // links; a node without a bucket just contributes fewer.
        if (LoadSave* bucket = GetObjCurrentBucket(sample_))
            addFields(bucket->classId, false, shown, hidden);
        // Skips row 0 of the attach-link table, and applyVisibility passes the same flag, so that
        // row is neither offered nor changed here.
        addFields(AttachBucketClass(nodeType_), true, shown, hidden);
        // Taken out of the shown list, the name and the period cannot be picked for hiding.
        RemoveFirstStartingWith(shown, ShowHideTr("Name"));
        RemoveFirstStartingWith(shown, ShowHideTr("Period"));
        // Removed from both lists, since the field means nothing for such a type whatever its mark
        // says.
        if (ClassLacksCurrency(nodeType_)) {
            RemoveFirstStartingWith(shown, ShowHideTr("Currency"));
            RemoveFirstStartingWith(hidden, ShowHideTr("Currency"));
        }
        if (ClassLacksRiskStrategy(nodeType_)) {
            RemoveFirstStartingWith(shown, ShowHideTr("Risk Strategy"));
            RemoveFirstStartingWith(hidden, ShowHideTr("Risk Strategy"));
        }
        shown->sortItems();
        hidden->sortItems();
    } else if (page == ArcsPage) {
        shown->clear();
        hidden->clear();
        addFields(ClassArc, false, shown, hidden);
        addFields(ClassArcBkt, false, shown, hidden);
        RemoveFirstStartingWith(shown, ShowHideTr("Period"));
        shown->sortItems();
        hidden->sortItems();
    } else {
        shown->clear();
        hidden->clear();
        // The selected flag decides the side, and the periods keep the model's order, unlike the
        // sorted field lists.
        if (Root* root = CurrentModelRoot())
            for (Period* p = root->firstPeriod; p; p = NextPeriodOf(p))
                ((p->base.base.flags & ObjFlagSelected) ? shown : hidden)->addItem(QString::fromUtf8(p->name ? p->name : ""));
        // Filling this page also rebuilds the multi-period queries, so refill has that effect too,
        // not only applying.
        RebuildMultiQueries();
    }
}

void QueryCustom::takeSnapshot(int page)
{
    snapshotHidden_[page] = Texts(pairs_[page]->rightListBox());
    snapshotShown_[page] = Texts(pairs_[page]->leftListBox());
}

// Compares texts and order. As the lists are sorted when filled and after each move, hiding "Cost"
// and showing it again leaves them equal to the snapshot and no question is asked.
bool QueryCustom::listsChanged(int page) const
{
    return Texts(pairs_[page]->rightListBox()) != snapshotHidden_[page] ||
           Texts(pairs_[page]->leftListBox()) != snapshotShown_[page];
}

// Allows a cost field and its revenue counterpart to be shown one at a time. Each pair found
// complete in the shown list brings a warning, and one of the two goes back to the hidden list.
void QueryCustom::slotVerifyMaybeUndoMove(int page, QListWidgetItem*, QListWidgetItem* newItem)
{
    static const char* const kPairs[][2] = {
        {"Cost", "Revenue"},
        {"Cost", "Revenue in Currency"},
        {"Cost in Currency", "Revenue"},
        {"Cost in Currency", "Revenue in Currency"},
        {"Sup. Cost", "Sup. Revenue"},
        {"Sup. Cost", "Sup. Revenue in Currency"},
        {"Sup. Cost in Currency", "Sup. Revenue"},
        {"Sup. Cost in Currency", "Sup. Revenue in Currency"},
        {"Dem. Cost", "Dem. Revenue"},
        {"Dem. Cost", "Dem. Revenue in Currency"},
        {"Dem. Cost in Currency", "Dem. Revenue"},
        {"Dem. Cost in Currency", "Dem. Revenue in Currency"},
    };
    QListWidget* shown = pairs_[page]->leftListBox();
    QListWidget* hidden = pairs_[page]->rightListBox();
    for (const auto& pair : kPairs) {
        const QString a = QString::fromLatin1(pair[0]);
        const QString b = QString::fromLatin1(pair[1]);
        QListWidgetItem* itemA = FindText(shown, a);
        QListWidgetItem* itemB = FindText(shown, b);
        // Searched afresh for each pair, because an earlier pair may have sent one of these fields
        // back already.
        if (!itemA || !itemB)
            continue;
        ShowWarningBox(this, tr("Item conflicts"), tr("Items \"%1\" and \"%2\" cannot both be visible.").arg(a, b),
                       tr("OK"), QString(), QString(), 1);
        // The field just moved is the one to return: for "Cost" and "Revenue", moving "Revenue"
        // matches itemB, and moving "Cost" falls to itemA. newItem may be deleted by then, so it
        // is compared but never followed.
        QListWidgetItem* back = itemB == newItem ? itemB : itemA;
        hidden->addItem(back->text());
        delete shown->takeItem(shown->row(back));
    }
}

void QueryCustom::slotVerifyMaybeUndoMoveNodes(QListWidgetItem* oldItem, QListWidgetItem* newItem)
{
    // The check applies only when the sample's bucket has cost fields; the lists are sorted in
    // either case.
    LoadSave* bucket = sample_ ? GetObjCurrentBucket(sample_) : nullptr;
    if (bucket && BucketHasCostFields(bucket))
        slotVerifyMaybeUndoMove(NodesPage, oldItem, newItem);
    slotSortListBoxes();
}

void QueryCustom::slotVerifyMaybeUndoMoveArcs(QListWidgetItem* oldItem, QListWidgetItem* newItem)
{
    slotVerifyMaybeUndoMove(ArcsPage, oldItem, newItem);
    slotSortListBoxes();
}

// Sorts both field pages whichever one changed, and leaves the periods in their own order.
void QueryCustom::slotSortListBoxes()
{
    for (int page : {NodesPage, ArcsPage}) {
        pairs_[page]->leftListBox()->sortItems();
        pairs_[page]->rightListBox()->sortItems();
    }
}

// Checks the whole dialog, whichever page is open: at least one period and one arc field must
// remain shown. The first failure is reported and ends the check.
bool QueryCustom::validate()
{
    if (pairs_[PeriodsPage]->leftListBox()->count() == 0) {
        ShowMessageDialog(this, kMessageCritical, "At least one period must be left visible.", nullptr, nullptr, nullptr,
                          nullptr, kMessageDefaultOk, false);
        return false;
    }
    const QStringList shown = Texts(pairs_[ArcsPage]->leftListBox());
    // Only the arc's own fields count here; shown fields that belong to the arc bucket alone do
    // not satisfy the rule.
    const FieldTable& arc = ClassFieldTable(ClassArc);
    for (uint32_t i = 0; i < arc.count; ++i)
        if (shown.contains(ShowHideTr(arc.rows[i].label ? arc.rows[i].label : "")))
            return true;
    QString text = tr("At least one of the following fields must be left visible:") + QLatin1Char('\n');
    for (uint32_t i = 0; i < arc.count; ++i)
        text += QLatin1Char('\n') + QString(24, QLatin1Char(' ')) + QString::fromUtf8(arc.rows[i].label ? arc.rows[i].label : "");
    ShowMessageDialogQString(this, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    return false;
}

// Returns one list per page, in page order. Field texts are turned back into labels, and period
// names, which addFields does not record, normally come through unchanged.
QList<QStringList> QueryCustom::collectHiddenLabels() const
{
    QList<QStringList> out;
    for (int page = 0; page < 3; ++page) {
        QStringList labels;
        for (const QString& text : Texts(pairs_[page]->rightListBox()))
            labels << labelByText_.value(text, text);
        out << labels;
    }
    return out;
}

// Writes the choice into the tables and the model, then rebuilds the windows that show it. The
// labels must hold one list per page, as collectHiddenLabels returns them.
void QueryCustom::applyVisibility(const QList<QStringList>& labels)
{
    if (sample_) {
        LoadSave* bucket = GetObjCurrentBucket(sample_);
        // Each variant is marked in turn, so the find, replace and select lists hide the same
        // fields as the standard one.
        for (int kind : kVariants) {
            UseFieldList(kind);
            MarkHiddenFields(nodeType_, labels[NodesPage], false);
            if (bucket)
                MarkHiddenFields(bucket->classId, labels[NodesPage], false);
            if (AttachBucketClass(nodeType_) >= 0)
                MarkHiddenFields(AttachBucketClass(nodeType_), labels[NodesPage], true);
        }
    }
    // Kept apart from the node loop, so arc choices are applied even when there is no sample node.
    for (int kind : kVariants) {
        UseFieldList(kind);
        MarkHiddenFields(ClassArc, labels[ArcsPage], false);
        MarkHiddenFields(ClassArcBkt, labels[ArcsPage], false);
    }
    // Has to come before the lists are filled below, as they read whichever field list is in use.
    UseStandardFieldList();
    if (Root* root = CurrentModelRoot()) {
        // All periods are made visible first, so one that has left the hidden list needs no step
        // of its own.
        for (Period* p = root->firstPeriod; p; p = NextPeriodOf(p)) {
            p->ignore = 0;
            p->base.base.flags |= ObjFlagSelected;
        }
        // A hidden name stands for the first period of that name.
        QHash<QString, Period*> firstByName;
        for (Period* p = root->firstPeriod; p; p = NextPeriodOf(p)) {
            const QString name = QString::fromUtf8(p->name ? p->name : "");
            if (!firstByName.contains(name)) firstByName.insert(name, p);
        }
        for (const QString& name : labels[PeriodsPage])
            if (Period* p = firstByName.value(name, nullptr)) {
                // ignore and the selected flag are kept opposite: 1 and cleared for a hidden
                // period, 0 and set for a shown one.
                p->ignore = 1;
                p->base.base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
            }
        // The query windows' period tabs read the same choice.
        HiddenPeriodList() = labels[PeriodsPage];
        SetDocumentModified(true);
    }
    // Reads back the flags written above, and so must follow them.
    fillLists(PeriodsPage);
    RebuildAllQueryWindows();
}

// On a refusal nothing has been written and the lists are untouched.
bool QueryCustom::applyPending()
{
    if (!validate())
        return false;
    applyVisibility(collectHiddenLabels());
    return true;
}

void QueryCustom::slotApply()
{
    applyPending();
    takeSnapshot(NodesPage);
    takeSnapshot(ArcsPage);
}

// A refused choice keeps the dialog open with the user's lists, so it can be corrected.
void QueryCustom::okPressed()
{
    if (!applyPending())
        return;
    takeSnapshot(NodesPage);
    takeSnapshot(ArcsPage);
    accept();
}

void QueryCustom::slotSelectNodeType(int index)
{
    // The question comes before the type changes, because applyVisibility marks the tables of
    // nodeType_, still the previous type here. Any answer but 1 drops the moves.
    if (listsChanged(NodesPage) &&
        ShowWarningBox(this, tr("Apply Changes"), tr("OK to apply changes to this node?"), tr("OK"), tr("Cancel"),
                       QString(), 1) == 1) {
        applyPending();
        takeSnapshot(NodesPage);
    }
    // From here on the dialog works for the new type; the lists and the snapshot have to follow in
    // this order.
    newSampleNode(nodeTypes_->itemData(index).toInt());
    fillLists(NodesPage);
    takeSnapshot(NodesPage);
}

void QueryCustom::slotChangeTab(int index)
{
    // The signal carries only the new index, so the page being left is remembered in currentPage_
    // and replaced at each change.
    QWidget* left = currentPage_;
    currentPage_ = tabs_->widget(index);
    if (left != tabs_->widget(ArcsPage))
        return;
    if (listsChanged(ArcsPage) &&
        ShowWarningBox(this, tr("Apply Changes"), tr("OK to apply changes to arcs?"), tr("OK"), tr("Cancel"), QString(), 1) == 1) {
        applyPending();
        takeSnapshot(ArcsPage);
    }
    // Runs after either answer: applied changes are read back from the marks, and declined ones
    // disappear.
    fillLists(ArcsPage);
    takeSnapshot(ArcsPage);
}

// ---- Entry points

QueryCustom* ShowHideFieldsDialog() { return ShowHideHolder(); }

void OpenShowHideFieldsDialog(const QString& typeName)
{
    ShowHideHolder() = nullptr;
    auto* dialog = new QueryCustom(MainWindow(), typeName);
    ShowHideHolder() = dialog;
    // Replaces the 800 by 600 size set in the constructor.
    dialog->resize(350, 400);
    dialog->show();
}

// A dialog that is not visible is left alone.
void RefreshShowHideFieldsDialog()
{
    if (QueryCustom* dialog = ShowHideHolder(); dialog && dialog->isVisible())
        dialog->refill();
}

void DismissShowHideFieldsDialog()
{
    QueryCustom* dialog = ShowHideHolder();
    if (!dialog)
        return;
    // Cleared before closing, so code that runs during the close finds no dialog.
    ShowHideHolder() = nullptr;
    dialog->close();
}

void CloseShowHideFieldsDialog()
{
    QueryCustom* dialog = ShowHideHolder();
    // Afterwards the pointer serves only as a sign that a dialog existed, which decides how many
    // field lists are cleared below.
    if (dialog)
        dialog->close();
    // Also when the dialog was never opened: the marks a view or the saved display of the model
    // being replaced set would hide those fields in the next model, and its save would keep them.
    // Those marks are the standard tables' only; the find, replace and select tables keep the marks
    // they start with until the dialog, which marks every table, has been used.
    if (GraphModeManager::instance()->mode == kGraphModeReport || IsImportingFile())
        return;
    for (int kind : kVariants) {
        if (!dialog && kind != FieldListStandard)
            continue;
        UseFieldList(kind);
        FieldClassEntry* tables = CurrentFieldTables();
        // A missing table array or a class without a table is passed over.
        for (int32_t cls = 0; tables && cls < ClassCount; ++cls)
            if (FieldTable* table = tables[cls].table)
                for (uint32_t i = 0; i < table->count; ++i)
                    table->rows[i].hidden = 0;
    }
    UseStandardFieldList();
    // The hidden names belong to the model being replaced.
    HiddenPeriodList().clear();
    // Follows the clearing of the names, so that the periods are brought in line with an empty
    // list.
    SyncPeriodHiddenFlags();
}

// Meant to run once: the load prolog is a list, and a second call would add the closing step
// again.
void RegisterShowHideFields()
{
    ViewHooks().dismissShowHideFieldsDialog = [] {
        // The view about to be applied sets which periods are hidden: the names the dialog hid
        // would hide them again at the next period deletion check.
        HiddenPeriodList().clear();
        DismissShowHideFieldsDialog();
    };
    QueryDialog::openShowHideFields = OpenShowHideFieldsDialog;
    // Also for a console load: the dialog shows the model being replaced.
    LoadSaveHooks().loadProlog.push_back([](const SymLoadContext&) { CloseShowHideFieldsDialog(); });
    SetWindowSlotBody(&QORBQtMainWindow::slotQueryCustomize, [](QORBQtMainWindow*, QAction*) {
        // The class name is passed untranslated, as the dialog's constructor does the translating;
        // "Batch" stands in when the model has no nodes.
        const int32_t first = FirstNodeClassWithNodes();
        OpenShowHideFieldsDialog(first >= 0 ? QString::fromUtf8(LSTable()[first].name) : QStringLiteral("Batch"));
    });
}
