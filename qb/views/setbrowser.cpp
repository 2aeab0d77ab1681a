/*
 * Lists the members of a set in a tree window and opens the queries of the row picked there. A
 * fill walks the set, turning each arc, node or bucket into a text row, keeping the objects behind
 * the rows in g_nodes and g_arcs and marking the periods met for the period tabs. Opening works
 * backwards: the selected row's texts are matched against those objects, the found set or the last
 * replace's objects. The set shown is remembered in g_shownSet even while the window is hidden,
 * and change handlers drop deleted objects from this shared state. Fills need a visible window, so
 * callers show it first.
 */
#include "views/setbrowser.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/arcs.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periodnames.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "match/results.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/opendialoglist.h"
#include "views/findreplace.h"
#include "views/setcommands.h"
#include "views/setqueries.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Row types, the "Arc" test and the "Empty" test all compare translated texts, so each must go
// through this one translation context to match.
QString BrowserTr(const char* text) { return QCoreApplication::translate("QObject", text); }
// Null becomes an empty string, which the row matching below treats as "not given".
QString Utf8(const char* text) { return QString::fromUtf8(text ? text : ""); }
int32_t ClassOfObj(const void* o) { return static_cast<const LoadSave*>(o)->classId; }

SetElementRows g_rows;
// The objects behind the rows, not owned. An owner is added again for each of its buckets that
// gets a row, so these lists can hold duplicates and don't run parallel to g_rows.
std::vector<LoadSave*> g_nodes;
std::vector<LoadSave*> g_arcs;
// Turns null when the parent window deletes the browser, which is why the functions below test it
// before use.
QPointer<SetBrowserDialogImpl> g_browser;
// Not owned. SetBrowserSetChanged clears it when the set is deleted, and ForgetSetBrowserSet on
// request.
Set* g_shownSet = nullptr;
// Whether the window was visible when SuspendSetBrowser last hid it. The uncover pair has a flag
// of its own, so neither pair overwrites what the other remembers.
bool g_wasVisible = false;
bool g_hiddenForUncover = false;

const char kDoneLine[] = "UpdateSetBrowserDisplay: done filling in items vector";

void RebuildPeriodTabs()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->fillPeriodTabBar();
}

// Every period's marks cleared but the selection's; the tabs rebuilt when one showed the set.
void ClearPeriodMarks()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    bool shown = false;
    // The loop goes on after the first shown period, since the marks of the rest must be cleared
    // too; the tabs are then rebuilt once at most.
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        shown = shown || (p->highlight & ShownSetMark) != 0;
        p->highlight &= SelectedBucketMark;
    }
    if (shown)
        RebuildPeriodTabs();
}

Period* NextPeriod(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

void FillArcColumns(SetElementRow& row, Arc* arc)
{
    // A missing end or commodity leaves its columns empty, and RowMatchesArc later compares these
    // blanks.
    row.name = Utf8(arc->name);
    if (Node* from = GetArcFromNode(arc)) {
        row.fromName = Utf8(from->name);
        row.fromId = Utf8(from->integrationId);
    }
    if (Node* to = GetArcToNode(arc)) {
        row.toName = Utf8(to->name);
        row.toId = Utf8(to->integrationId);
    }
    if (arc->commodity) {
        row.commodityName = Utf8(arc->commodity->name);
        row.commodityId = Utf8(arc->commodity->commodityId);
    }
}

QString RowType(LoadSave* object)
{
    // The row type is the class name without a "Bkt" ending, so a bucket class "ArcBkt" would show
    // as "Arc", the same type as the arc itself. The later test for arc rows relies on this.
    QByteArray name(LSTable()[object->classId].name);
    if (name.endsWith("Bkt"))
        name.chop(3);
    return BrowserTr(name.constData());
}

// The positions and periods of the buckets one fill browses. A bucket's period is the one at the
// bucket's position in its owner's list: counting back to the list's start, then forward through
// the periods, for every bucket costs the periods' count per member. A fill meets each owner's
// buckets in period order or against it (a set walks them by serial number), so the position is
// counted from the owner's bucket browsed last; the periods are indexed once. The results are
// GetBucketIndex's, GetPeriodAt's, GetBucketPeriodName's and GetPeriodIndexByName's; the model's
// periods and buckets stay as they are during the fill.
class BucketPeriods {
public:
    explicit BucketPeriods(Root* root) : root_(root)
    {
        for (Period* p = root ? root->firstPeriod : nullptr; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            periods_.push_back(p);
    }

    uint32_t position(LoadSave* bucket)
    {
        // Buckets without an owner share the null key. The result holds even if they lie in
        // different lists: the two walks then don't meet, and the count to the bucket's own list
        // start decides.
        const LoadSave* owner = reinterpret_cast<Bucket*>(bucket)->owner;
        const auto last = lastBrowsed_.find(owner);
        const Link* back = reinterpret_cast<const Link*>(bucket);
        uint32_t at = 0;
        if (last == lastBrowsed_.end()) {
            // First bucket of this owner: the number of links before it is its position.
            for (; back->prev; back = reinterpret_cast<const Link*>(back->prev))
                ++at;
        } else {
            // Back from the bucket and back from the owner's last browsed one at once: one meets
            // the other, or the bucket's walk the list's start.
            const Link* browsedLast = reinterpret_cast<const Link*>(last->second.bucket);
            const Link* browsed = browsedLast;
            for (uint32_t k = 0;; ++k) {
                // After k steps the bucket's walk stands k places before the bucket. With the last
                // one at position 5, a bucket at 7 meets it at k = 2, giving 5 + 2 = 7; the same
                // bucket again matches at k = 0.
                if (back == browsedLast) {
                    at = last->second.position + k;
                    break;
                }
                // The other direction: with the last one at 5, its walk reaches a bucket at 3
                // after two steps, giving 5 - 2 = 3.
                if (browsed == reinterpret_cast<const Link*>(bucket)) {
                    at = last->second.position - k;
                    break;
                }
                // The bucket's walk reached the start first, so its step count is the position: a
                // bucket at 1 ends here at k = 1 even if the last one was at 50.
                if (!back->prev) {
                    at = k;
                    break;
                }
                back = reinterpret_cast<const Link*>(back->prev);
                // Once past the start this walk stays null and can't match any more, while the
                // bucket's walk goes on.
                browsed = browsed && browsed->prev ? reinterpret_cast<const Link*>(browsed->prev) : nullptr;
            }
        }
        // Stored for every bucket, so the next one of this owner is counted from its neighbour and
        // costs one step when the set walks in period order.
        lastBrowsed_[owner] = {bucket, at};
        return at;
    }

    Period* periodAt(uint32_t index) const
    {
        // Null for a position past the periods; periodName falls back to the last period, but
        // BrowseSetMember marks nothing.
        return root_ && index < root_->periodCount && index < periods_.size() ? periods_[index] : nullptr;
    }

    // The name of the period at the position, or of the last period beyond them.
    char** periodName(uint32_t index) const
    {
        if (!root_ || !root_->firstPeriod)
            return nullptr;
        Period* p = periodAt(index);
        if (!p)
            p = root_->lastPeriod;
        // Hands out the address of the name field, so a caller must test both the pointer and the
        // name behind it for null.
        return &p->name;
    }

    // The first period of the name as NamesEqual compares it (its first MaxStringLength bytes).
    uint32_t indexByName(const char* name)
    {
        if (!root_ || !root_->firstPeriod)
            return 0;
        // The name index is built on first use, so a set without buckets doesn't pay for it.
        if (!names_)
            names_.emplace();
        return names_->position(name);
    }

private:
    struct Browsed {
        const LoadSave* bucket;
        uint32_t position;
    };
    Root* root_;
    std::vector<Period*> periods_;
    std::unordered_map<const LoadSave*, Browsed> lastBrowsed_;
    std::optional<PeriodNameIndex> names_;
};

int BrowseSetMember(void* context, void* member)
{
    // Called by ForEachSetMember for each member, with the fill's BucketPeriods as context. Each
    // path returns 0, also for a member that gets no row.
    auto* lookups = static_cast<BucketPeriods*>(context);
    LoadSave* object = static_cast<LoadSave*>(member);
    SetElementRow row;
    const int32_t cls = ClassOfObj(object);
    if (cls == ClassArc) {
        row.type = RowType(object);
        FillArcColumns(row, reinterpret_cast<Arc*>(object));
        g_arcs.push_back(object);
        g_rows.push_back(row);
    } else if (ObjDerivesFrom(object, ClassNode)) {
        Node* node = reinterpret_cast<Node*>(object);
        row.type = RowType(object);
        row.name = Utf8(node->name);
        row.id = Utf8(node->integrationId);
        g_nodes.push_back(object);
        g_rows.push_back(row);
    } else if (ObjDerivesFrom(object, ClassBucket)) {
        Root* root = CurrentModelRoot();
        // The period is marked before the tests below, so it counts as shown even when the bucket
        // gets no row for want of a suitable owner or because of the risk filter.
        const uint32_t index = lookups->position(object);
        if (Period* p = lookups->periodAt(index))
            p->highlight |= ShownSetMark;
        LoadSave* owner = reinterpret_cast<Bucket*>(object)->owner;
        if (!owner)
            return 0;
        const bool arcOwner = ClassOfObj(owner) == ClassArc;
        if (!arcOwner && !ObjDerivesFrom(owner, ClassNode))
            return 0;
        // While the associations of a risk are browsed, only the current period's bucket gives a
        // row: an owner with buckets in 12 periods is listed once instead of 12 times.
        if (SetWindowHooks().riskAssociationBrowsing && root && index != root->currentPeriodIndex)
            return 0;
        // An arc row takes its type from the bucket's class, a node row from the owner's class, so
        // the row tells which class of node it is.
        row.type = RowType(arcOwner ? object : owner);
        if (arcOwner) {
            FillArcColumns(row, reinterpret_cast<Arc*>(owner));
        } else {
            Node* node = reinterpret_cast<Node*>(owner);
            row.name = Utf8(node->name);
            row.id = Utf8(node->integrationId);
        }
        char** periodName = lookups->periodName(index);
        row.period = Utf8(periodName ? *periodName : nullptr);
        // The index comes from the name and not from the position: of two periods with the same
        // name, both rows get the first one's index. A period without a name gives -1.
        row.periodIndex = periodName && *periodName ? static_cast<int32_t>(lookups->indexByName(*periodName)) : -1;
        (arcOwner ? g_arcs : g_nodes).push_back(owner);
        g_rows.push_back(row);
    }
    return 0;
}

void FillLog(Set* set)
{
    if (set)
        LogPrintf("UpdateSetBrowserDisplay: filling in items vector from contents of set %s", set->name ? set->name : "");
}

void SetBrowserSetChanged(void* object, void*, const ChangeEvent* event)
{
    // The set is compared as a pointer only. The first of the two events clears g_shownSet, so the
    // second one for the same set ends here.
    if (!(event->events & (ChangeObjAboutToBeDeleted | ChangeObjDeleted)) || object != g_shownSet)
        return;
    if (IsSetBrowserVisible()) {
        UpdateSetElementList(nullptr);
        LogPrintf("%s", kDoneLine);
    }
    g_shownSet = nullptr;
}

// A node or arc going away while the browser lists it: the lists the rows open from let go of it
// at once (no row may reach it any more), and a visible browser is refilled once the deleting
// code is done, since some deletions (an attach point's arcs) refresh nothing themselves. A node
// that got another name or id (a grid's Name cell, a block renamed in the tree) is refilled too:
// its rows, and those of its arcs, would name it as it was and open nothing.
bool g_refillPending = false;

void BrowsedObjectChanged(void* object, void*, const ChangeEvent* event)
{
    bool refill = false;
    if (event->events & ChangeObjAboutToBeDeleted) {
        // Removes every copy of the object, since an owner is listed once per browsed bucket.
        auto drop = [object](std::vector<LoadSave*>& list) {
            const auto end = std::remove(list.begin(), list.end(), static_cast<LoadSave*>(object));
            const bool found = end != list.end();
            list.erase(end, list.end());
            return found;
        };
        // A plain | and not ||, because both lists must be searched even when the first one held
        // the object.
        refill = drop(g_nodes) | drop(g_arcs);
    } else if ((event->events & ChangeFieldChanged) && event->data && ObjDerivesFrom(static_cast<LoadSave*>(object), ClassNode)) {
        Node* node = static_cast<Node*>(object);
        // The event's data is compared with the address of the field, so changes to other fields
        // of a node refill nothing.
        refill = event->data == &node->name || event->data == &node->integrationId;
    }
    // Stands after the lists were pruned, so a hidden browser lets go of the object too. The
    // pending flag folds a run of deletions into one refill.
    if (!refill || g_refillPending || !IsSetBrowserVisible())
        return;
    g_refillPending = true;
    // A delay of 0 runs the refill from the event loop, after the deleting code has returned. With
    // the browser as context object, it is dropped if the window is destroyed first;
    // CreateSetBrowser resets the flag for that case.
    QTimer::singleShot(0, g_browser.data(), [] {
        g_refillPending = false;
        if (IsSetBrowserVisible())
            RefreshSetBrowserImpl();
    });
}

} // namespace

// ---- Rows.

SetElementRows& GetSetBrowserRows() { return g_rows; }
SetBrowserDialogImpl* ExistingSetBrowser() { return g_browser.data(); }
Set* ShownBrowserSet() { return g_shownSet; }
bool IsSetBrowserVisible() { return g_browser && g_browser->isVisible(); }
const std::vector<LoadSave*>& BrowsedNodes() { return g_nodes; }
const std::vector<LoadSave*>& BrowsedArcs() { return g_arcs; }

void UpdateSetElementList(Set* set)
{
    // Works in three steps: move each period's shown mark to the previous mark, refill the rows
    // while BrowseSetMember sets new marks, then compare the two to decide on the tabs. A null set
    // empties the rows and leaves no period shown.
    Root* root = CurrentModelRoot();
    // Sets of these kinds count as present in every period, so all periods are marked without
    // looking at the members.
    const bool wholePeriods = set && (set->kind == StructuralSet || set->kind == BlockSet || set->kind == TypeSet);
    if (root) {
        for (Period* p = root->firstPeriod; p; p = NextPeriod(p)) {
            if (wholePeriods) {
                p->highlight |= ShownSetMark;
                p->highlight &= ~PreviousShownSetMark;
            } else {
                // A period shown before now holds only the previous mark. If the fill meets a
                // bucket of it, it has both marks and is unchanged; if not, the previous mark
                // alone tells that it dropped out. All other marks are kept.
                p->highlight = (p->highlight & ~(ShownSetMark | PreviousShownSetMark)) |
                               ((p->highlight & ShownSetMark) ? PreviousShownSetMark : 0);
            }
        }
    }
    LogPrintf("UpdateSetElementList: --- clean up match records in items vector ---");
    // Emptied before the fill, and also when there is no set or no model, so no row or object of
    // the last fill survives.
    g_rows.clear();
    g_nodes.clear();
    g_arcs.clear();
    if (set && root) {
        LogPrintf("UpdateSetElementList: filling in items vector from contents of set %s", set->name ? set->name : "");
        BucketPeriods lookups(root);
        ForEachSetMember(root->topGraph, set, BrowseSetMember, &lookups);
        LogPrintf("UpdateSetElementList: done filling in items vector with %d items and %d bytes",
                  static_cast<int>(g_rows.size()), static_cast<int>(g_rows.size() * sizeof(SetElementRow)));
    }
    // Done for a null set as well, so the window then shows its "Empty" row instead of old
    // members.
    if (IsSetBrowserVisible())
        g_browser->showSet(g_rows, set);
    bool changed = wholePeriods;
    if (root) {
        for (Period* p = root->firstPeriod; p; p = NextPeriod(p)) {
            const bool now = (p->highlight & ShownSetMark) != 0, before = (p->highlight & PreviousShownSetMark) != 0;
            changed = changed || now != before;
            // The previous mark lives only within this call; left standing, it would be taken for
            // an earlier showing by nobody but this loop, yet it would stay in the period's flags.
            p->highlight &= ~PreviousShownSetMark;
        }
    }
    // Rebuilding the tabs is spared when the same periods are shown as before.
    if (changed)
        RebuildPeriodTabs();
}

void UpdateSetBrowserDisplay(Set* set)
{
    if (IsSetBrowserVisible()) {
        FillLog(set);
        UpdateSetElementList(set);
        LogPrintf("%s", kDoneLine);
    }
    // Remembered even when the window is hidden and nothing was filled, so that a later refresh
    // knows which set to list.
    g_shownSet = set;
}

void RefreshSetBrowserIfShownImpl(Set* set)
{
    if (!IsSetBrowserVisible())
        return;
    // Nothing is remembered, for example after the shown set was deleted, so the visible rows are
    // emptied whatever set was passed.
    if (!g_shownSet) {
        UpdateSetElementList(nullptr);
        LogPrintf("%s", kDoneLine);
        return;
    }
    if (set) {
        // Compared by name and not by pointer: another set object of the same name takes the place
        // of the shown one, and a differently named set leaves the browser alone.
        if (Utf8(set->name) == Utf8(g_shownSet->name))
            UpdateSetBrowserDisplay(set);
    } else if (g_shownSet->kind == MaskSet) {
        UpdateSetBrowserDisplay(g_shownSet);
    }
}

void RefreshSetBrowserForClassSetImpl(int32_t classId)
{
    // Class 0 stands for any class; another value refreshes only when the shown type set is of
    // just that class.
    if (!g_shownSet || g_shownSet->kind != TypeSet || (classId != 0 && classId != g_shownSet->classId) ||
        !IsSetBrowserVisible())
        return;
    FillLog(g_shownSet);
    UpdateSetElementList(g_shownSet);
    LogPrintf("%s", kDoneLine);
}

void RefreshSetBrowserImpl()
{
    // Empties the browser and fills it again from the remembered set. g_shownSet is null during
    // both fills and is put back at the end, also when the window is hidden and nothing was
    // filled.
    Set* remembered = g_shownSet;
    g_shownSet = nullptr;
    if (IsSetBrowserVisible()) {
        UpdateSetElementList(nullptr);
        LogPrintf("%s", kDoneLine);
        FillLog(remembered);
        UpdateSetElementList(remembered);
        LogPrintf("%s", kDoneLine);
    }
    g_shownSet = remembered;
}

void RefreshSetBrowserAfterLoad() { RefreshSetBrowserImpl(); }

void ShowSetInSetBrowser(Set* set)
{
    if (!IsSetBrowserVisible())
        return;
    // Without a given set the one selected in the interface is taken; if there is none either, the
    // browser keeps its contents.
    if (!set)
        set = GetSelectedUISet();
    if (!set)
        return;
    UpdateSetBrowserDisplay(set);
}

void CreateSetBrowser(QWidget* parent)
{
    if (g_browser)
        return;
    // A refill asked of a window that went with its GUI never ran.
    g_refillPending = false;
    g_browser = new SetBrowserDialogImpl(parent, "setBrowserUIForm", false,
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    RegisterChangeHandlerEx(ClassSet, SetBrowserSetChanged, nullptr, ChangeObjAboutToBeDeleted | ChangeObjDeleted, 0, 0, 1);
    // Nodes are watched for field changes as well as deletion, because arc rows show the names of
    // their end nodes; arcs are watched for deletion alone.
    RegisterChangeHandlerEx(ClassNode, BrowsedObjectChanged, nullptr, ChangeObjAboutToBeDeleted | ChangeFieldChanged, 0, 0, 1);
    RegisterChangeHandlerEx(ClassArc, BrowsedObjectChanged, nullptr, ChangeObjAboutToBeDeleted, 0, 0, 1);
}

void OpenSetBrowserImpl(Set* set)
{
    CreateSetBrowser(MainWindow());
    // Shown before the fill, as ShowSetInSetBrowser does nothing for a hidden window.
    g_browser->show();
    g_browser->raise();
    ShowSetInSetBrowser(set);
}

void SuspendSetBrowser(bool hide)
{
    // Hiding records whether the window was visible. A call with hide false for a browser that
    // wasn't visible also comes here and leaves it hidden. Calls must come in pairs: a second hide
    // in a row records false, and the next show keeps the window hidden.
    if (g_browser && (hide || !g_wasVisible)) {
        g_wasVisible = g_browser->isVisible();
        g_browser->hide();
        ClearPeriodMarks();
    } else if (g_browser && !hide && g_wasVisible) {
        g_browser->show();
        g_browser->raise();
        // The load, import or reblock ran while the window was hidden, so no refresh refilled it:
        // its rows (and the nodes and arcs they open) may still be those of objects it deleted or
        // renamed, or of the model a load replaced.
        RefreshSetBrowserImpl();
    }
    // Its matches may name objects the hiding or the showing again moved into or out of blocks.
    HideFindReplaceDialog();
}

void HideSetBrowserForUncover()
{
    if (IsSetBrowserVisible()) {
        g_hiddenForUncover = true;
        g_browser->hide();
        ClearPeriodMarks();
    } else {
        // Resets an older answer, so the restore doesn't open a browser that was closed before
        // this uncover.
        g_hiddenForUncover = false;
    }
}

void RestoreSetBrowserAfterUncover()
{
    if (!g_hiddenForUncover || !g_browser)
        return;
    g_browser->show();
    g_browser->raise();
    g_hiddenForUncover = false;
    // Comes after the show, since the refresh fills only a visible window; it also sets the period
    // marks again that the hiding cleared.
    RefreshSetBrowserImpl();
    RefreshFindReplaceDialogIfVisible();
}

void CloseSetBrowser()
{
    if (!g_browser)
        return;
    // The window is only hidden and keeps its rows and the remembered set; a later open reuses it.
    g_browser->hide();
    OpenDialogList::instance()->remove(g_browser);
    ClearPeriodMarks();
}

// Drops the pointer alone; rows already listed stay until the next fill.
void ForgetSetBrowserSet() { g_shownSet = nullptr; }

// ---- Rows of the tree.


// ---- The widget.

SetBrowserWidget::SetBrowserWidget(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("listView"));
    tree_->setRootIsDecorated(false);
    // Columns 0 to 8 are type, name, from, to, commodity, three ids and period. Column 5 holds the
    // from-node's id in an arc row but the node's own id in a node row; fillTree and selectedRow
    // must agree on this.
    tree_->setColumnCount(9);
    tree_->setHeaderLabels({BrowserTr("Type"), BrowserTr("Name"), BrowserTr("From"), BrowserTr("To"), BrowserTr("Commodity"), QStringLiteral("FromId"),
                            QStringLiteral("ToId"), QStringLiteral("Commodity Id"), BrowserTr("Period")});
    tree_->setSortingEnabled(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->header()->setSectionsMovable(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(tree_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label_);
    kind_ = new QComboBox(this);
    // The position of an entry is passed on as the kind of query to open, so the order here must
    // follow the kBrowser constants.
    kind_->addItems({BrowserTr("Single-Period"), BrowserTr("Multi-Period"), BrowserTr("Bar Chart")});
    kind_->setCurrentIndex(1);
    row->addWidget(kind_);
    view_ = new QPushButton(BrowserTr("View..."), this);
    view_->setAutoDefault(true);
    view_->setDefault(false);
    row->addWidget(view_);
    row->addSpacing(20);
    row->addStretch();
    show_ = new QPushButton(BrowserTr("Show"), this);
    row->addWidget(show_);
    outer->addLayout(row);
    resize(QSize(368, 383).expandedTo(sizeHint()));

    menu_ = new QMenu;
    // Setting the parent with the popup flag gives the widget ownership and keeps the menu a
    // popup; setParent without flags would reset them and embed it.
    menu_->setParent(this, Qt::Popup);
    connect(menu_->addAction(BrowserTr("Single-Period")), &QAction::triggered, this, &SetBrowserWidget::openSinglePeriodDialogBox);
    connect(menu_->addAction(BrowserTr("Multi-Period")), &QAction::triggered, this, &SetBrowserWidget::openMultiPeriodDialogBox);
    connect(menu_->addAction(BrowserTr("Bar Chart")), &QAction::triggered, this, &SetBrowserWidget::openBarChartDialogBox);
    view_->setEnabled(false);
    show_->setEnabled(false);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &SetBrowserWidget::slotEnableViewButton);
    connect(tree_, &QTreeWidget::itemActivated, this, &SetBrowserWidget::slotListViewItemActivated);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, &SetBrowserWidget::slotContextMenuRequested);
    connect(view_, &QPushButton::clicked, this, &SetBrowserWidget::slotViewButtonClicked);
    connect(show_, &QPushButton::clicked, this, &SetBrowserWidget::slotUncover);
}

void SetBrowserWidget::fillTree(const SetElementRows& rows, Set* set)
{
    // Keeps a copy of the name and not the set, so slotUncover looks the set up again and doesn't
    // reach one deleted in the meantime.
    browsedSetName_ = QByteArray(set && set->name ? set->name : "");
    // Sorting is off during the fill, since a sorted tree could move an item with each text set.
    tree_->setSortingEnabled(false);
    tree_->clear();
    for (int c = 2; c <= 4; ++c)
        tree_->setColumnHidden(c, false);
    const QString arc = BrowserTr("Arc");
    bool anyArc = false;
    for (const SetElementRow& row : rows) {
        // The item carries the period index besides the period's text, and selectedRow reads it
        // back from there.
        auto* item = new PeriodIndexListViewItem(tree_, 8, row.periodIndex);
        item->setText(0, row.type);
        if (row.type == arc) {
            anyArc = true;
            item->setText(2, row.fromName);
            item->setText(3, row.toName);
            item->setText(4, row.commodityName);
            item->setText(5, row.fromId);
            item->setText(6, row.toId);
            item->setText(7, row.commodityId);
        } else {
            item->setText(1, row.name);
            item->setText(5, row.id);
        }
        item->setText(8, row.period);
    }
    // An empty set gets one placeholder row. Its type text is what slotEnableViewButton and
    // OpenRowQueries recognise, so it can't be opened.
    if (rows.empty()) {
        auto* item = new PeriodIndexListViewItem(tree_, 8, 0);
        item->setText(0, BrowserTr("Empty"));
    }
    for (int c = 2; c <= 4; ++c)
        tree_->setColumnHidden(c, !anyArc);
    // The id columns are hidden but filled: selectedRow reads the ids from them to tell apart
    // objects of the same name.
    for (int c = 5; c <= 7; ++c)
        tree_->setColumnHidden(c, true);
    view_->setEnabled(!rows.empty());
    show_->setEnabled(!rows.empty() && fromFoundSet);
    // Sorting is turned on before the first item is picked, so the selection lands on the top row
    // as displayed and not on the first one added.
    tree_->setSortingEnabled(true);
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    tree_->resizeColumnToContents(0);
    tree_->resizeColumnToContents(1);
    // Sets the View button by the row now selected, which turns it off for the placeholder.
    slotEnableViewButton();
}

SetElementRow SetBrowserWidget::selectedRow() const
{
    // Rebuilt from the item's texts, because sorting breaks any link between tree position and
    // g_rows. With nothing selected the type stays empty, and openKind stops on that.
    SetElementRow row;
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty())
        return row;
    QTreeWidgetItem* item = selected.first();
    row.type = item->text(0);
    row.period = item->text(8);
    if (auto* p = dynamic_cast<PeriodIndexListViewItem*>(item))
        row.periodIndex = p->periodIndex();
    if (row.type != BrowserTr("Arc")) {
        row.name = item->text(1);
        row.id = item->text(5);
    } else {
        row.fromName = item->text(2);
        row.toName = item->text(3);
        row.commodityName = item->text(4);
        row.fromId = item->text(5);
        row.toId = item->text(6);
        row.commodityId = item->text(7);
    }
    return row;
}

void SetBrowserWidget::openKind(int kind)
{
    const SetElementRow row = selectedRow();
    if (row.type.isEmpty())
        return;
    OpenQueriesOfBrowserSelection(row, kind, fromFoundSet);
}

// A double click and the View button use the kind chosen in the combo box; the menu entries each
// bring their own kind and ignore it.
void SetBrowserWidget::slotListViewItemActivated(QTreeWidgetItem*, int) { openKind(kind_->currentIndex()); }
void SetBrowserWidget::slotViewButtonClicked() { openKind(kind_->currentIndex()); }
void SetBrowserWidget::slotContextMenuRequested(const QPoint& pos) { menu_->popup(tree_->viewport()->mapToGlobal(pos)); }
void SetBrowserWidget::openSinglePeriodDialogBox() { openKind(kBrowserSinglePeriod); }
void SetBrowserWidget::openMultiPeriodDialogBox() { openKind(kBrowserMultiPeriod); }
void SetBrowserWidget::openBarChartDialogBox() { openKind(kBrowserBarChart); }

void SetBrowserWidget::slotUncover()
{
    Root* root = CurrentModelRoot();
    Set* set = root ? FindSetByName(root, browsedSetName_.constData(), AnySetKind) : nullptr;
    // The set may have been deleted or renamed since the fill. Leaving before the busy cursor is
    // set keeps the set and restore calls paired.
    if (!set)
        return;
    SetBusyCursor();
    UncoverSetCB(set);
    if (QORBQtMainWindow* window = MainWindow())
        window->ChangeGraphMode(kGraphModeFlow);
    RestoreBusyCursor();
}

void SetBrowserWidget::slotEnableViewButton()
{
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    view_->setEnabled(!selected.isEmpty() && selected.first()->text(0) != BrowserTr("Empty"));
}

// ---- Opening the row's queries.

namespace {

bool RowMatchesNode(const SetElementRow& row, Node* node)
{
    // An id decides alone: a node with the row's name but another id doesn't match. The name
    // counts only for a row without an id, and a row with neither matches nothing.
    if (!row.id.isEmpty())
        return Utf8(node->integrationId) == row.id;
    if (!row.name.isEmpty())
        return Utf8(node->name) == row.name;
    return false;
}

bool RowMatchesArc(const SetElementRow& row, Arc* arc)
{
    Node* from = GetArcFromNode(arc);
    Node* to = GetArcToNode(arc);
    if (!from || !to)
        return false;
    // Without a from-id all three parts are compared by name, even if the row has a to-id or a
    // commodity id. An arc without a commodity matches a row whose commodity is blank.
    if (row.fromId.isEmpty())
        return Utf8(from->name) == row.fromName && Utf8(to->name) == row.toName &&
               Utf8(arc->commodity ? arc->commodity->name : nullptr) == row.commodityName;
    // An end or commodity without an id is known by its name: two empty ids are equal for every
    // arc, which would take the first arc of the from-node for the row.
    auto same = [](const char* id, const char* name, const QString& rowId, const QString& rowName) {
        return rowId.isEmpty() ? Utf8(name) == rowName : Utf8(id) == rowId;
    };
    return same(from->integrationId, from->name, row.fromId, row.fromName) &&
           same(to->integrationId, to->name, row.toId, row.toName) &&
           same(arc->commodity ? arc->commodity->commodityId : nullptr, arc->commodity ? arc->commodity->name : nullptr,
                row.commodityId, row.commodityName);
}

struct FoundWalk {
    bool arcs;
    std::vector<LoadSave*> out;
};

int CollectFound(void* context, void* member)
{
    auto* walk = static_cast<FoundWalk*>(context);
    LoadSave* o = static_cast<LoadSave*>(member);
    // A bucket stands for its owner, so an arc or node that is in the set only through its buckets
    // is found too.
    if (ObjDerivesFrom(o, ClassBucket))
        o = reinterpret_cast<Bucket*>(o)->owner;
    if (!o)
        return 0;
    const bool isArc = ClassOfObj(o) == ClassArc;
    if (walk->arcs ? !isArc : !ObjDerivesFrom(o, ClassNode))
        return 0;
    // Each object is kept once: an arc with 12 buckets in the set gives one entry. The search is
    // linear, so the cost grows with the square of the objects found.
    for (LoadSave* seen : walk->out)
        if (seen == o)
            return 0;
    walk->out.push_back(o);
    return 0;
}

// The objects a row may name: the browser's last fill, or the "-Found" set, or the objects the
// last replace changed (with the nodes of its changed attach links as the match records' objects).
struct RowCandidates {
    std::vector<LoadSave*> nodes;
    std::vector<LoadSave*> arcs;
    std::vector<LoadSave*> matchRecordNodes;
};

std::vector<LoadSave*> FoundSetMembers(bool arcs)
{
    FoundWalk walk{arcs, {}};
    Root* root = CurrentModelRoot();
    // Without a model or without a "-Found" set the result is empty, and no row will match.
    if (Set* found = root ? FindSetByName(root, "-Found", LinkSet) : nullptr)
        ForEachSetMember(root->topGraph, found, CollectFound, &walk);
    return walk.out;
}

uint32_t RowPeriodIndex(const SetElementRow& row)
{
    Root* root = CurrentModelRoot();
    // A row of a node or arc itself has no period and opens for the current one. Otherwise the
    // name is resolved again now, against the periods as they are at this moment.
    if (row.period.isEmpty())
        return root ? root->currentPeriodIndex : 0;
    return GetPeriodIndexByName(row.period.toUtf8().constData());
}

void OpenByKind(const QueryObjectList& list, int kind, const SetElementRow& row, bool processKind)
{
    // The process flag matters for the single-period kind alone, and there the row's period isn't
    // passed on. Any kind other than single or multi opens the bar chart.
    if (kind == kBrowserSinglePeriod) {
        if (processKind)
            OpenSinglePeriodQueries(list);
        else
            OpenSetQueriesSingle(list, RowPeriodIndex(row));
    } else if (kind == kBrowserMultiPeriod) {
        OpenSetQueriesMulti(list);
    } else {
        OpenSetQueriesBarChart(list);
    }
}

void OpenRowQueries(const SetElementRow& row, int kind, bool fromFoundSet, const RowCandidates& candidates)
{
    if (row.type == BrowserTr("Empty"))
        return;
    if (row.type == BrowserTr("Arc")) {
        // The first matching arc is opened and the search ends; an arc row without a match opens
        // nothing and doesn't fall through to the nodes.
        for (LoadSave* o : candidates.arcs) {
            if (RowMatchesArc(row, reinterpret_cast<Arc*>(o))) {
                QueryObjectList list;
                list.arcs.push_back(o);
                OpenByKind(list, kind, row, false);
                return;
            }
        }
        return;
    }
    // Arc rows have returned above, so only node rows that come from a match record are switched
    // from bar chart to multi-period.
    if (kind == kBrowserBarChart && row.fromMatchRecord && !fromFoundSet)
        kind = kBrowserMultiPeriod;
    LoadSave* object = nullptr;
    for (LoadSave* o : candidates.nodes)
        if (RowMatchesNode(row, reinterpret_cast<Node*>(o))) {
            object = o;
            break;
        }
    // The nodes of changed attach links are tried only after the changed nodes themselves gave no
    // match.
    if (!object && row.fromMatchRecord && !fromFoundSet)
        for (LoadSave* o : candidates.matchRecordNodes)
            if (RowMatchesNode(row, reinterpret_cast<Node*>(o))) {
                object = o;
                break;
            }
    if (!object)
        return;
    const int32_t cls = ClassOfObj(object);
    QueryObjectList list;
    list.nodes.push_back(object);
    OpenByKind(list, kind, row, cls == ClassProcess || cls == ClassBlender || cls == ClassSeparator);
}

} // namespace

void OpenQueriesOfBrowserSelection(const SetElementRow& row, int kind, bool fromFoundSet)
{
    RowCandidates candidates;
    if (fromFoundSet) {
        candidates.nodes = FoundSetMembers(false);
        candidates.arcs = FoundSetMembers(true);
    } else {
        // Copies of the lists are searched, so a refill set off by opening a query can't disturb
        // the walk.
        candidates.nodes = g_nodes;
        candidates.arcs = g_arcs;
    }
    OpenRowQueries(row, kind, fromFoundSet, candidates);
}

void OpenQueriesOfReplacedObject(const SetElementRow& row, int kind)
{
    RowCandidates candidates;
    if (ChangeContext* context = GetChangeContext()) {
        // Pruned before its lists are read, as they are copied into the candidates and
        // dereferenced for the comparison. Without a context the candidates stay empty and nothing
        // opens.
        PruneChangeContext(context);
        candidates.nodes = context->changedNodes;
        candidates.arcs = context->changedArcs;
        for (LoadSave* link : context->changedAttachLinks)
            if (Node* node = reinterpret_cast<AttachLink*>(link)->node)
                candidates.matchRecordNodes.push_back(reinterpret_cast<LoadSave*>(node));
    }
    OpenRowQueries(row, kind, false, candidates);
}

// ---- The dialog.

SetBrowserDialogImpl::SetBrowserDialogImpl(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QString::fromLatin1(name ? name : "SetBrowserDialog"));
    // Stands only until the first fill, when showSet replaces the title.
    setWindowTitle(BrowserTr("Find Results"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumWidth(250);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    sb_ = new SetBrowserWidget(this, "sb");
    layout->addWidget(sb_);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addItem(new QSpacerItem(98, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(BrowserTr("OK"), this);
    ok->setObjectName(QStringLiteral("closePB"));
    ok->setAutoDefault(true);
    ok->setDefault(false);
    row->addWidget(ok);
    layout->addLayout(row);
    resize(QSize(476, 305).expandedTo(sizeHint()));
    setModal(modal);
    connect(ok, &QPushButton::clicked, this, &SetBrowserDialogImpl::slotClose);
}

void SetBrowserDialogImpl::showSet(const SetElementRows& rows, Set* set)
{
    sb_->fillTree(rows, set);
    // The ten characters compared are the whole prefix: "Risk Name:Flood" gives the title "Risk
    // Name:Flood - Associated Nodes and Arcs", while any other or missing name gives the plain
    // title.
    if (set && set->name && std::strncmp(set->name, "Risk Name:", 10) == 0)
        setWindowTitle(BrowserTr("%1 - Associated Nodes and Arcs").arg(Utf8(set->name)));
    else
        setWindowTitle(BrowserTr("Set Browser"));
}

namespace {

void CloseBrowserAndReturnToRegistry()
{
    // Shared by the OK button and the window's close event, so both ways out hide the browser,
    // clear the period marks and, after risk browsing, lead back to the registry.
    CloseSetBrowser();
    SetWindowServiceHooks& hooks = SetWindowHooks();
    if (hooks.riskAssociationBrowsing && MainWindow()) {
        // Cleared before the registry is shown, so a second close doesn't open it again and later
        // fills list the buckets of all periods.
        hooks.riskAssociationBrowsing = false;
        if (hooks.showRiskRegistry)
            hooks.showRiskRegistry();
    }
}

} // namespace

void SetBrowserDialogImpl::slotClose() { CloseBrowserAndReturnToRegistry(); }

void SetBrowserDialogImpl::closeEvent(QCloseEvent* event)
{
    CloseBrowserAndReturnToRegistry();
    event->accept();
}

void SetBrowserDialogImpl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at each show, also when the window returns after a suspend or an uncover. Those hide it
    // without taking it off the list; only CloseSetBrowser removes it.
    OpenDialogList::instance()->add(this);
}
