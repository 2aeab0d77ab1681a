/*
 * Runs the one set dialog, in which five rows, each with a category and a name mask, feed a single
 * list from the current model's sets. fillSetList does the central work: its selection in the
 * list, like the user's, raises slotSetHighlighted, and HighlightSetByName passes the set on to
 * the calculator, the set tool and the browser. The choice is kept as a flag on the set objects,
 * so it outlives a refill. Commands read the choice back through selectedSet, which looks the list
 * text up in the model. The free functions at the end create, show, refill and delete the dialog
 * through g_setDialog.
 */
#include "views/setdialog.h"

#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "match/criteria.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/opendialoglist.h"
#include "views/setbrowser.h"
#include "views/setcalc.h"
#include "views/setqueries.h"
#include "views/settool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cstring>

namespace {

QString SetDlgTr(const char* text) { return QCoreApplication::translate("QObject", text); }
// A null name becomes an empty string. Filling the list and looking a set up by its text both use
// this conversion, so the two sides compare equal.
QString SetDlgUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// QPointer turns null by itself when the parent window destroys the dialog, so the tests on it
// also cover that case.
QPointer<SetUIDialog> g_setDialog;
// Visibility noted when ShowSetUIDialog hides the dialog, and read when it is asked to bring it
// back.
bool g_setWasVisible = false;

// A refill the program asks for (after a set changed, a save, a solve, a find) selects the
// highlighted set in the list again; that is no pick of the user's, so the set calculator must not
// take it: an operation repeated on it would change the result, a Difference undoing itself.
int g_programRefill = 0;
// Counts instead of setting a bool because the guards nest: ShowAndBrowseUserSet holds one (1),
// the RefreshSetUIDialogImpl it reaches adds another (2) and drops it (1), and the later selection
// still counts as the program's. Copying is deleted since a copy would decrement without having
// incremented.
struct ProgramRefill {
    ProgramRefill() { ++g_programRefill; }
    ~ProgramRefill() { --g_programRefill; }
    ProgramRefill(const ProgramRefill&) = delete;
    ProgramRefill& operator=(const ProgramRefill&) = delete;
};

constexpr uint32_t kHighlightMark = 0x10;

// Sets are chained through their record header, starting at the root's setFirst; null ends the
// chain.
Set* NextSet(Set* s) { return reinterpret_cast<Set*>(s->base.base.next); }

void SetDlgCritical(QWidget* parent, const char* text)
{
    ShowMessageDialogQString(parent, kMessageCritical, SetDlgTr(text), nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Draws a filled triangle pointing right for the current row, or a thin bar for the others. The 40
// by 16 size matches the icon size of the row buttons. A new QBitmap has undefined content, hence
// the clear before painting.
QBitmap Marker(bool arrow)
{
    QBitmap bitmap(40, 16);
    bitmap.clear();
    QPainter painter(&bitmap);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    if (arrow) {
        const QPoint points[] = {{0, 0}, {39, 8}, {0, 15}};
        painter.drawPolygon(points, 3);
    } else {
        painter.drawRect(0, 7, 39, 1);
    }
    return bitmap;
}

// The highlighted set keeps its mark on the set object, so returning to a row re-selects it.
bool IsHighlighted(const Set* set) { return (set->base.flags & kHighlightMark) != 0; }
// Touches the one bit only: flags 0x13 become 0x03 when switched off, and the remaining bits keep
// their values.
void SetHighlight(Set* set, bool on)
{
    if (on)
        set->base.flags |= kHighlightMark;
    else
        set->base.flags &= ~kHighlightMark;
}

// The two switches say which objects to keep. The member order matters, as querySet fills this by
// position: list, nodes, arcs.
struct ObjectCollector {
    QueryObjectList list;
    bool nodes;
    bool arcs;
};

// Arcs are recognised by their exact class, nodes by derivation, so the many node classes all land
// in the nodes list. Anything else, or a type that is switched off, is dropped.
int CollectQueryObject(void* context, void* object)
{
    auto* c = static_cast<ObjectCollector*>(context);
    LoadSave* o = static_cast<LoadSave*>(object);
    if (o->classId == ClassArc) {
        if (c->arcs)
            c->list.arcs.push_back(o);
    } else if (c->nodes && ObjDerivesFrom(o, ClassNode)) {
        c->list.nodes.push_back(o);
    }
    return 0;
}

} // namespace

// Builds the widgets and connections but leaves the list empty. Filling it here would be too
// early: g_setDialog is assigned only after the constructor returns, and HighlightSetByName gives
// up while it is null.
SetUIDialog::SetUIDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(SetDlgTr("Sets"));
    currentMarker_ = Marker(true);
    otherMarker_ = Marker(false);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    auto* left = new QVBoxLayout;
    left->setSpacing(11);
    auto* grid = new QGridLayout;
    grid->setSpacing(11);
    rowGroup_ = new QButtonGroup(this);
    QStringList titles;
    for (const SetCategoryRow& row : SetCategoryTable)
        titles << SetDlgTr(row.title);
    for (int r = 0; r < 5; ++r) {
        rowButtons[r] = new QRadioButton(this);
        rowButtons[r]->setIconSize(QSize(40, 16));
        // The id r is what idClicked hands to slotLineChanged, so it must equal the row index that
        // fillSetList takes. Without an explicit id the group would assign negative numbers, which
        // fillSetList ignores.
        rowGroup_->addButton(rowButtons[r], r);
        categoryBoxes[r] = new QComboBox(this);
        categoryBoxes[r]->addItems(titles);
        categoryBoxes[r]->setCurrentIndex(r);
        maskFields[r] = new QLineEdit(QStringLiteral("*"), this);
        // Enter in a mask shows that row with it, as the row's button does.
        connect(maskFields[r], &QLineEdit::returnPressed, this, [this, r] { fillSetList(r); });
        grid->addWidget(rowButtons[r], r, 0);
        grid->addWidget(categoryBoxes[r], r, 1);
        grid->addWidget(maskFields[r], r, 2);
    }
    left->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(11);
    uncoverButton = new QPushButton(SetDlgTr("&Uncover"), this);
    blockButton = new QPushButton(SetDlgTr("&Block"), this);
    unblockButton = new QPushButton(SetDlgTr("U&nblock"), this);
    // None of the three is the dialog's default: Enter in a mask field or on a set of the list
    // would otherwise uncover (or block) the highlighted set, changing the selection and the
    // blocks, besides what the key does there.
    for (QPushButton* b : {uncoverButton, blockButton, unblockButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(uncoverButton);
    buttons->addWidget(blockButton);
    buttons->addWidget(unblockButton);
    left->addLayout(buttons);
    left->addStretch();
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    right->setSpacing(11);
    right->addWidget(new QLabel(SetDlgTr("Sets:"), this));
    setList = new QListWidget(this);
    setList->setSelectionMode(QAbstractItemView::SingleSelection);
    right->addWidget(setList);
    outer->addLayout(right);
    buildMenuBar();

    connect(uncoverButton, &QPushButton::clicked, this, &SetUIDialog::slotUncover);
    connect(blockButton, &QPushButton::clicked, this, &SetUIDialog::slotBlock);
    connect(unblockButton, &QPushButton::clicked, this, &SetUIDialog::slotUnblock);
    connect(setList, &QListWidget::itemSelectionChanged, this, &SetUIDialog::slotSetHighlighted);
    connect(setList, &QListWidget::itemActivated, this, &SetUIDialog::slotSetSelected);
    connect(rowGroup_, &QButtonGroup::idClicked, this, &SetUIDialog::slotLineChanged);
    // The activated signal comes only from a choice by the user, so the setCurrentIndex call in
    // ShowAndBrowseUserSet starts no fill of its own.
    connect(categoryBoxes[0], &QComboBox::activated, this, &SetUIDialog::slotCombo1Activated);
    connect(categoryBoxes[1], &QComboBox::activated, this, &SetUIDialog::slotCombo2Activated);
    connect(categoryBoxes[2], &QComboBox::activated, this, &SetUIDialog::slotCombo3Activated);
    connect(categoryBoxes[3], &QComboBox::activated, this, &SetUIDialog::slotCombo4Activated);
    connect(categoryBoxes[4], &QComboBox::activated, this, &SetUIDialog::slotCombo5Activated);
}

void SetUIDialog::buildMenuBar()
{
    QMenu* actions = menuBar->addMenu(SetDlgTr("&Actions"));
    connect(actions->addAction(SetDlgTr("&Union with Selected")), &QAction::triggered, this, &SetUIDialog::slotUnionWithSelected);
    connect(actions->addAction(SetDlgTr("&Intersect with Selected")), &QAction::triggered, this,
            &SetUIDialog::slotIntersectWithSelected);
    connect(actions->addAction(SetDlgTr("&Difference with Selected")), &QAction::triggered, this,
            &SetUIDialog::slotDifferenceWithSelected);
    connect(actions->addAction(SetDlgTr("&Assign Selected to Set")), &QAction::triggered, this, &SetUIDialog::slotAssignSelected);
    actions->addSeparator();
    connect(actions->addAction(SetDlgTr("&Close")), &QAction::triggered, this, &SetUIDialog::slotClose);
    QMenu* edit = menuBar->addMenu(SetDlgTr("&Edit"));
    connect(edit->addAction(SetDlgTr("&Browser...")), &QAction::triggered, this, &SetUIDialog::slotBrowser);
    connect(edit->addAction(SetDlgTr("&Set Tool...")), &QAction::triggered, this, &SetUIDialog::slotSetTool);
    connect(edit->addAction(SetDlgTr("&Calculator...")), &QAction::triggered, this, &SetUIDialog::slotCalculator);
    queryMenu = menuBar->addMenu(SetDlgTr("&Query Set"));
    using Slot = void (SetUIDialog::*)();
    // Adds a submenu with the same three entries and returns it, so that the multi-period and
    // bar-chart ones can be enabled or disabled afterwards.
    auto addSub = [this](const char* title, Slot all, Slot arcs, Slot nodes) {
        QMenu* sub = queryMenu->addMenu(SetDlgTr(title));
        connect(sub->addAction(SetDlgTr("&All")), &QAction::triggered, this, all);
        connect(sub->addAction(SetDlgTr("A&rcs")), &QAction::triggered, this, arcs);
        connect(sub->addAction(SetDlgTr("&Nodes")), &QAction::triggered, this, nodes);
        return sub;
    };
    QMenu* multi = addSub("&Multi-Period", &SetUIDialog::slotQueryMultiAll, &SetUIDialog::slotQueryMultiArcs,
                          &SetUIDialog::slotQueryMultiNodes);
    QMenu* bar = addSub("Multi-Period &Bar Chart", &SetUIDialog::slotQueryMultiBarChartAll,
                        &SetUIDialog::slotQueryMultiBarChartArcs, &SetUIDialog::slotQueryMultiBarChartNodes);
    addSub("&Single-Period", &SetUIDialog::slotQuerySingleAll, &SetUIDialog::slotQuerySingleArcs,
           &SetUIDialog::slotQuerySingleNodes);
    queryMenu->addSeparator();
    connect(queryMenu->addAction(SetDlgTr("&Close All")), &QAction::triggered, this, &SetUIDialog::slotCloseAll);
    // The multi-period and bar-chart windows come from other libraries: their entries follow the
    // openers' registration.
    auto follow = [](QMenu* sub, bool ready, const QString& tip) {
        sub->menuAction()->setEnabled(ready);
        sub->menuAction()->setStatusTip(ready ? QString() : tip);
    };
    // The openers are looked up each time the menu is about to open, so one registered after this
    // dialog was built still enables its entry. The two calls after this connection set the state
    // for the time before that.
    connect(queryMenu, &QMenu::aboutToShow, this, [multi, bar, follow] {
        follow(multi, SetQueryOpeners().openMultiPeriod != nullptr, SetDlgTr("Multi-period windows are not available yet"));
        follow(bar, SetQueryOpeners().openBarChart != nullptr, SetDlgTr("Bar charts are not available yet"));
    });
    follow(multi, SetQueryOpeners().openMultiPeriod != nullptr, SetDlgTr("Multi-period windows are not available yet"));
    follow(bar, SetQueryOpeners().openBarChart != nullptr, SetDlgTr("Bar charts are not available yet"));
}

// Shows one row's sets in the list and restores the highlighted one. A row outside 0 to 4 is
// ignored. The row and its category are stored first, because the selection made further down is
// resolved through currentCategory.
void SetUIDialog::fillSetList(int row)
{
    if (row < 0 || row > 4)
        return;
    currentRow_ = row;
    currentCategory_ = rowCategories_[row];
    for (int r = 0; r < 5; ++r)
        rowButtons[r]->setIcon(QIcon(QPixmap::fromImage((r == row ? currentMarker_ : otherMarker_).toImage())));
    // setChecked does not raise the group's idClicked, so this does not call back into the fill.
    rowButtons[row]->setChecked(true);
    // A mask that does not compile ends the fill with a message, and the names already listed
    // stay.
    const QRegularExpression expression = CompileSearchMask(maskFields[row]->text().toUtf8().constData());
    if (!expression.isValid()) {
        SetDlgCritical(MainWindow(), "Bad Search Mask");
        return;
    }
    Root* root = CurrentModelRoot();
    Set* remembered = nullptr;
    QStringList names;
    for (Set* s = root ? root->setFirst : nullptr; s; s = NextSet(s)) {
        if (s->hidden || IsSelectionSnapshotSet(s) || GetSetCategory(s) != currentCategory_)
            continue;
        if (!SearchMaskMatches(expression, s->name))
            continue;
        // A mask set is listed only if its mask holds at least one of the marked and selected
        // bits.
        if (s->kind == MaskSet && (s->mask & (ObjFlagMarked | ObjFlagSelected)) == 0)
            continue;
        // At most one listed set may carry the mark. If sets A and B are both found marked, in
        // that order, A loses its mark and B is remembered.
        if (IsHighlighted(s)) {
            if (remembered)
                SetHighlight(remembered, false);
            remembered = s;
        }
        names << SetDlgUtf8(s->name);
    }
    // Taken before the placeholder goes in, since names has an entry after that. The sort compares
    // character codes, so "Zeta" comes before "alpha".
    const bool empty = names.isEmpty();
    if (empty)
        names << SetDlgTr(" <None Found>");
    else
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    // Blocked so that clearing and refilling do not report passing selections to the calculator,
    // the set tool and the browser.
    setList->blockSignals(true);
    setList->clear();
    setList->addItems(names);
    setList->blockSignals(false);
    // Row 0 is the fallback when no listed set carried the mark.
    int current = 0;
    if (!empty && remembered) {
        for (int i = 0; i < setList->count(); ++i)
            if (setList->item(i)->text() == SetDlgUtf8(remembered->name)) {
                current = i;
                break;
            }
    }
    // Signals are on again, so this selection runs slotSetHighlighted and from there
    // HighlightSetByName. With the placeholder selected, that function returns as soon as its
    // lookup finds no set.
    setList->setCurrentRow(current);
    // The selection handler clears the marks of the listed sets before it sets one, so the mark of
    // the remembered set is put back explicitly.
    if (remembered)
        SetHighlight(remembered, true);
    uncoverButton->setEnabled(SetCategoryAllows(currentCategory_, kSetOpUncover));
    blockButton->setEnabled(SetCategoryAllows(currentCategory_, kSetOpBlock));
    unblockButton->setEnabled(SetCategoryAllows(currentCategory_, kSetOpUnblock));
    // With nothing listed, the set tool and the browser are left as they are.
    if (!empty) {
        UpdateSetToolDialog(remembered);
        ShowSetInSetBrowser(remembered);
    }
}

// More than a getter: it clears the marks of the listed sets and marks the one it returns, so each
// caller moves the highlight. With no row selected the marks are still cleared and the result is
// null.
Set* SetUIDialog::selectedSet()
{
    ClearListedSetMarks(this);
    const QList<QListWidgetItem*> selected = setList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const QString text = selected.first()->text();
    Root* root = CurrentModelRoot();
    Set* null = nullptr;
    Set* result = nullptr;
    // The first set in model order that is not hidden and whose name equals the text wins. The set
    // named " Null " is noted on the way as a stand-by for a text that matches nothing, such as
    // the placeholder; slotBlock treats that set as no choice.
    for (Set* s = root ? root->setFirst : nullptr; s && !result; s = NextSet(s)) {
        if (s->name && std::strcmp(s->name, " Null ") == 0)
            null = s;
        if (!s->hidden && SetDlgUtf8(s->name) == text)
            result = s;
    }
    if (!result)
        result = null;
    if (result)
        SetHighlight(result, true);
    return result;
}

// Reaches only sets named in the list and of the current category's kind. Marks in other
// categories survive, which is how a row finds its earlier choice again.
void ClearListedSetMarks(SetUIDialog* dialog)
{
    Root* root = CurrentModelRoot();
    if (!dialog || !root)
        return;
    const int32_t kind = SetKindOfCategory(dialog->currentCategory());
    for (int i = 0; i < dialog->setList->count(); ++i)
        if (Set* s = FindSetByName(root, dialog->setList->item(i)->text().toUtf8().constData(), kind))
            SetHighlight(s, false);
}

// The set is looked up before any mark is cleared, so an unknown name leaves the present highlight
// alone.
void HighlightSetByName(const QString& name)
{
    Root* root = CurrentModelRoot();
    if (!g_setDialog || !root)
        return;
    Set* set = FindSetByName(root, name.toUtf8().constData(), SetKindOfCategory(g_setDialog->currentCategory()));
    if (!set)
        return;
    ClearListedSetMarks(g_setDialog);
    SetHighlight(set, true);
    // Only a selection made outside a ProgramRefill reaches the calculator; the set tool and the
    // browser follow in both cases.
    if (g_programRefill == 0)
        SetCalcSetChosen(set);
    UpdateSetToolDialog(set);
    ShowSetInSetBrowser(set);
}

// A null result needs no test here, since UncoverSetCB reports the missing set itself; slotUnblock
// relies on UnblockSetCB in the same way.
void SetUIDialog::slotUncover() { UncoverSetCB(selectedSet()); }

void SetUIDialog::slotBlock()
{
    Set* set = selectedSet();
    if (set && !(set->name && std::strcmp(set->name, " Null ") == 0))
        BlockSetCB(set);
    else
        SetDlgCritical(this, "No structural set to block. Please select a set.");
}

void SetUIDialog::slotUnblock() { UnblockSetCB(selectedSet()); }
void SetUIDialog::slotUnionWithSelected() { SetCalcOperateWithSelected(kSetCalcUnion); }
void SetUIDialog::slotIntersectWithSelected() { SetCalcOperateWithSelected(kSetCalcIntersect); }
void SetUIDialog::slotDifferenceWithSelected() { SetCalcOperateWithSelected(kSetCalcDifference); }
void SetUIDialog::slotAssignSelected() { SetCalcOperateWithSelected(kSetCalcAssign); }

// hide() sends no close event, so the dialog is taken off the open-dialog list here as well as in
// closeEvent.
void SetUIDialog::slotClose()
{
    hide();
    OpenDialogList::instance()->remove(this);
    HideSetToolDialog();
}

void SetUIDialog::slotBrowser() { OpenSetBrowserImpl(nullptr); }

void SetUIDialog::slotSetTool()
{
    SetToolDialogImpl* tool = SetToolDialogImpl::instance(MainWindow());
    tool->show();
    tool->raise();
    tool->update(nullptr);
}

void SetUIDialog::slotCalculator() { ShowSetCalcDialog(nullptr); }

// kind: 0 single-period, 1 multi-period, 2 bar chart.
void SetUIDialog::querySet(int kind, bool nodes, bool arcs)
{
    // This goes through selectedSet and therefore also renews the highlight mark.
    Set* set = GetSelectedUISetImpl();
    Root* root = CurrentModelRoot();
    if (!set || !root) {
        SetDlgCritical(MainWindow(), "No Set is selected. Please select a Set in the Set Dialog.");
        return;
    }
    ObjectCollector collector{{}, nodes, arcs};
    // The members are collected through a temporary structural copy, deleted before any query
    // window opens. If it cannot be created, the set itself is walked with the same callback.
    if (Set* temp = CreateSet(root, "__querySet__", StructuralSet, 0)) {
        CopySetMembers(root, temp, set);
        ForEachSetMemberOwner(root->topGraph, temp, CollectQueryObject, &collector);
        DeleteSet(root, temp);
    } else {
        ForEachSetMemberOwner(root->topGraph, set, CollectQueryObject, &collector);
    }
    if (kind == 0)
        OpenSetQueriesSingle(collector.list, root->currentPeriodIndex);
    else if (kind == 1)
        OpenSetQueriesMulti(collector.list);
    else
        OpenSetQueriesBarChart(collector.list);
}

void SetUIDialog::slotQueryMultiAll() { querySet(1, true, true); }
void SetUIDialog::slotQueryMultiArcs() { querySet(1, false, true); }
void SetUIDialog::slotQueryMultiNodes() { querySet(1, true, false); }
void SetUIDialog::slotQueryMultiBarChartAll() { querySet(2, true, true); }
void SetUIDialog::slotQueryMultiBarChartArcs() { querySet(2, false, true); }
void SetUIDialog::slotQueryMultiBarChartNodes() { querySet(2, true, false); }
// Two separate queries, nodes before arcs, instead of one with both switches on: this allows the
// limit to be tested in between, and once it is reached the arcs are skipped.
void SetUIDialog::slotQuerySingleAll()
{
    slotQuerySingleNodes();
    if (!IsQueryLimitReached())
        slotQuerySingleArcs();
}
void SetUIDialog::slotQuerySingleArcs() { querySet(0, false, true); }
void SetUIDialog::slotQuerySingleNodes() { querySet(0, true, false); }
void SetUIDialog::slotCloseAll() { CloseAllQueries(); }

void SetUIDialog::slotSetHighlighted()
{
    const QList<QListWidgetItem*> selected = setList->selectedItems();
    if (!selected.isEmpty())
        HighlightSetByName(selected.first()->text());
}

void SetUIDialog::slotSetSelected(QListWidgetItem*)
{
    // The placeholder counts as an empty list only when it is the sole entry, so its text must
    // stay the same as the one fillSetList adds.
    if (setList->count() == 1 && setList->item(0)->text() == SetDlgTr(" <None Found>"))
        SetDlgCritical(this, "No set is defined.");
    else
        OpenSetBrowserImpl(nullptr);
}

void SetUIDialog::slotLineChanged(int id) { fillSetList(id); }
void SetUIDialog::slotCombo1Activated(int pos) { fillSetList(pos); }
void SetUIDialog::slotCombo2Activated(int pos) { fillSetList(pos); }
void SetUIDialog::slotCombo3Activated(int pos) { fillSetList(pos); }
void SetUIDialog::slotCombo4Activated(int pos) { fillSetList(pos); }
void SetUIDialog::slotCombo5Activated(int pos) { fillSetList(pos); }

void SetUIDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    OpenDialogList::instance()->remove(this);
}

// Each show puts the dialog back on the open-dialog list, as slotClose and closeEvent take it off.
void SetUIDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OpenDialogList::instance()->add(this);
}

// ---- The singleton.

SetUIDialog* ExistingSetUIDialog() { return g_setDialog.data(); }

namespace {

// The standard sets are requested before the caller fills the list, so they can appear in it. This
// happens on each load, save and show, not just when the dialog is created. The parent counts only
// for the call that creates the dialog; later calls keep the existing one.
void EnsureDialog(QWidget* parent, Root* root)
{
    if (root)
        CreateStandardSets(root);
    if (!g_setDialog)
        g_setDialog = new SetUIDialog(parent, nullptr, false);
}

} // namespace

// Creates the dialog without showing it and fills it from the current model root, which is where
// fillSetList reads the sets; the root passed in serves only for the standard sets.
void InitSetUIDialogAfterLoad(QWidget* parent, Root* root)
{
    EnsureDialog(parent, root);
    RefreshSetUIDialogImpl();
}

void InitSetUIDialogAfterSave(QWidget* parent, Root* root) { InitSetUIDialogAfterLoad(parent, root); }

void ShowSetUIDialogFromWindow(QWidget* window)
{
    EnsureDialog(window, CurrentModelRoot());
    RefreshSetUIDialogImpl();
    g_setDialog->show();
    g_setDialog->raise();
    RefreshSetUIDialogImpl();
}

// Hiding records whether the dialog was visible, so a later call with false brings back only one
// that was on screen. Hides should not be doubled: a second one would record the already hidden
// state.
void ShowSetUIDialog(bool hide)
{
    if (!g_setDialog)
        return;
    if (hide) {
        g_setWasVisible = g_setDialog->isVisible();
        g_setDialog->hide();
    } else if (g_setWasVisible) {
        g_setDialog->show();
        RefreshSetUIDialogImpl();
    } else {
        g_setWasVisible = g_setDialog->isVisible();
        g_setDialog->hide();
    }
}

// Works on row 0, the user sets, so a set that this row does not list is not selected and no
// browser opens. The guard lives for the whole function, which keeps both the fill and the
// selection below away from the calculator.
void ShowAndBrowseUserSet(SetUIDialog* dialog, Set* set)
{
    if (!dialog || !set)
        return;
    const ProgramRefill refill;
    ShowSetUIDialogFromWindow(dialog->parentWidget());
    dialog->categoryBoxes[0]->setCurrentIndex(0);
    // The mask goes back to "*" before the list is filled: filled with the mask the row had, the
    // list could leave out the very set to show, and the field would claim all sets are listed.
    dialog->maskFields[0]->setText(QStringLiteral("*"));
    dialog->fillSetList(0);
    dialog->rowButtons[0]->setChecked(true);
    // Compares the UTF-8 bytes of the list text with the set's name, a null name counting as
    // empty. The row is selected before the browser opens, so the highlight has already moved to
    // this set.
    for (int i = 0; i < dialog->setList->count(); ++i) {
        if (dialog->setList->item(i)->text().toUtf8() == QByteArray(set->name ? set->name : "")) {
            dialog->setList->setCurrentRow(i);
            OpenSetBrowserImpl(nullptr);
            return;
        }
    }
}

// Deleting a null pointer does nothing, so this may be called when no dialog was ever made.
void DeleteSetUIDialog()
{
    delete g_setDialog.data();
    g_setDialog = nullptr;
}

// Refills the current row as a program refill. An operation in the calculator is therefore not
// repeated when a set changes, though the set tool and the browser are still brought up to date.
void RefreshSetUIDialogImpl()
{
    const ProgramRefill refill;
    if (g_setDialog)
        g_setDialog->fillSetList(g_setDialog->currentRow());
}

// Does not create the dialog; without an existing one the request is dropped.
void SelectSetInSetUIDialogImpl(Set* set)
{
    if (g_setDialog)
        ShowAndBrowseUserSet(g_setDialog, set);
}

// Null without a dialog or a selected row. Otherwise it has the effect of selectedSet on the
// highlight marks, so it is not a plain query.
Set* GetSelectedUISetImpl() { return g_setDialog ? g_setDialog->selectedSet() : nullptr; }
