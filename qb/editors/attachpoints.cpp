/*
 * Adds attach points for the selected commodities to the selected nodes of the top graph, removes
 * them again, and runs the window that offers both. The window turns the rows picked in its list
 * into selected flags on the model's commodities, and the operations read those flags, not the
 * list, so they also work without the window. Each operation stores its direction in a file-level
 * variable, gathers the selected nodes and runs one step function on each. A step changes the
 * model, marks the document modified and redraws what it touched. The shared direction and refusal
 * buffer mean that one operation must finish before the next begins.
 */
#include "editors/attachpoints.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "editors/commoditylistdialog.h"
#include "groups/commoditylist.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "match/criteria.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/opendialoglist.h"
#include "symfile/messagebuf.h"

namespace {

// Set by instance() and cleared by the destructor. A window built directly through the public
// constructor is not recorded here.
AttachPointsUIDialog* g_attachDialog = nullptr;

// The walk of one operation: its direction and, while adding, the refusal buffer.
uint8_t g_direction = 1;
// Holds a buffer only while AddSelectedAttachPoints runs and is -1 otherwise. The buffer and the
// direction are globals because a NodeStep receives just the display and the node.
int32_t g_messages = -1;

// Tested on a node's flags before its query is deleted or the query strings are refreshed.
constexpr uint32_t kQueryShown = 0x20;
// Set on a node, and on its current bucket if it has one, when an attach point has been added.
constexpr uint32_t kChanged = 0x100;

QWidget* MainWidget()
{
    return static_cast<QWidget*>(MainWindow());
}

void AttachCritical(const QString& text)
{
    ShowMessageDialogQString(MainWidget(), kMessageCritical, text, nullptr, nullptr, nullptr, nullptr,
                             kMessageDefaultOk, false);
}

// The cast relies on a Commodity beginning with its Link part; a member placed before it would
// break every walk over the commodity list.
Commodity* AttachNextCommodity(Commodity* c)
{
    return reinterpret_cast<Commodity*>(reinterpret_cast<Link*>(c)->next);
}

// The list is a snapshot in model order, so later changes to the flags do not disturb a loop over
// it. It is empty when nothing is selected.
std::vector<Commodity*> SelectedCommodities(Root* root)
{
    std::vector<Commodity*> list;
    for (Commodity* c = root->commodityFirst; c; c = AttachNextCommodity(c))
        if (c->base.flags & ObjFlagSelected)
            list.push_back(c);
    return list;
}

LoadSave* Obj(void* p)
{
    return static_cast<LoadSave*>(p);
}

int32_t ClassOfNode(Node* node)
{
    return Obj(node)->classId;
}

bool IsBlockNode(Node* node)
{
    return ClassOfNode(node) == ClassBlock;
}

Bucket* CurrentBucketOf(Node* node)
{
    return node->currentBucket;
}

// The display's redraw protocol around one change; all of it is skipped without a display.
struct Redraw {
    // Display and root are read when the object is constructed. begin() uses the root without a
    // check once there is a display, so a model must be open by then; the public operations return
    // early without one.
    GDisplayWidget* display = DisplayWidget();
    Root* root = CurrentModelRoot();
    void begin()
    {
        if (!display)
            return;
        display->setGraph(root->topGraph);
        // The rectangle starts out empty, so an earlier change adds nothing to the area that end()
        // redraws.
        display->setDamageRect(15000, 15000, 0, 0);
    }
    // Covers the node together with its incoming and outgoing arcs. When something is to be
    // deleted, call this first: afterwards the arcs are no longer in the node's lists and their
    // old picture would stay on screen.
    void damage(Node* node)
    {
        if (!display)
            return;
        GdView& view = display->view();
        GdDamageVisibleNode(&view, node);
        for (Arc* a = node->inFirst; a; a = a->inNext)
            GdDamageVisibleArc(&view, a);
        for (Arc* a = node->outFirst; a; a = a->outNext)
            GdDamageVisibleArc(&view, a);
    }
    // Independent of begin() and end(), so it may run before, between or after them.
    void geometry(Node* node)
    {
        if (display)
            GdComputeNodeGeometry(&display->view(), node);
    }
    void end()
    {
        if (display)
            display->updateDamageRect();
    }
};

// Call this before the node's attach points change. Only a shown query of a node that passes
// IsMultiAnyType is deleted; other queries stay open.
void CloseMultiQueries(Node* node)
{
    if ((node->base.flags & kQueryShown) && IsMultiAnyType(node))
        DeleteQueryOfObj(Obj(node));
}

// Builds one sentence without a line end; the caller adds that. For class name X, node N1, id A
// and kind 1 it gives "X" node "N1"-"A" can only have 1 input attach point. Without an id the
// second quoted part is left out. The names go in through one arg() call, so a name that itself
// contains %1 is not substituted again.
QString RefusalLine(Node* node)
{
    const int32_t kind = VirtNodeKind(Obj(node), nullptr);
    const QString cls = QObject::tr(LSTable()[ClassOfNode(node)].name);
    const QString name = QString::fromUtf8(node->name ? node->name : "");
    const QString id = QString::fromUtf8(node->integrationId ? node->integrationId : "");
    QString who = id.isEmpty() ? QStringLiteral("\"%1\" node \"%2\"").arg(cls, name)
                               : QStringLiteral("\"%1\" node \"%2\"-\"%3\"").arg(cls, name, id);
    switch (kind) {
    case 1: return who + QObject::tr(" can only have 1 input attach point.");
    case 2: return who + QObject::tr(" can only have 1 output attach point.");
    case 3: return who + QObject::tr(" can only have 1 input and 1 output attach point.");
    default: return who + QObject::tr(" cannot take another attach point.");
    }
}

// The Working node inside a block that carries the block's new attach point, placed where the
// attach point is drawn.
void BuildInnerNode(Node* blockNode, Attach* attach, Redraw& redraw)
{
    // The casts here rely on a Block beginning with its Node part and a BALink with its AttachLink
    // part. The block must already carry the attach point, or there is no link to hang the inner
    // node on and nothing is built.
    auto* block = reinterpret_cast<Block*>(blockNode);
    auto* blockLink = reinterpret_cast<BALink*>(FindNodeAttachLink(blockNode, attach));
    if (blockLink == nullptr)
        return;
    // A block gets its inner graph with the first attach point that needs one; later ones add
    // their node to the same graph.
    if (block->graph == nullptr)
        block->graph = CreateObjectAs<Graph>(ClassGraph);
    auto* inner = CreateObjectAs<Node>(ClassWorking);
    // The inner node carries the same Attach as the block. Storing its link in the block's link is
    // what joins the outside of the block to the inside.
    AttachLink* innerLink = AddAllocationAttachPoint(inner, attach);
    blockLink->inner = innerLink;
    char* unique = MakeUniqueName(attach->name);
    LSSetString(&inner->name, unique);
    LSFreeString(unique);
    inner->containingBlock = block;
    inner->border = 1;
    // The geometry keeps an attach point as an offset from its node's box: the point is drawn at the
    // block's pixel plus that offset (scaled with the box in a coarse view), and that pixel is taken
    // back into the model and made relative to the block.
    int32_t ax = 0, ay = 0;
    GdAttachOffset(&blockLink->base, &ax, &ay);
    GdView unscaled;
    // Without a display a default view does the conversion, so the inner node gets a position in
    // that case too.
    const GdView& view = redraw.display ? redraw.display->view() : unscaled;
    // An offset of 10 in a coarse view of scale 0.5 moves the point 5 pixels from the block's
    // pixel; in a view that is not coarse it moves the full 10.
    const double k = GdViewIsCoarse(view) ? view.scale : 1.0;
    const int32_t px = GdWorldToPixelX(view, blockNode->x) + GdClampToInt(ax * k);
    const int32_t py = GdWorldToPixelY(view, blockNode->y) + GdClampToInt(ay * k);
    // Coordinates inside a block are relative to the block. If the pixel maps back to 110 and the
    // block stands at 100, the inner node gets 10.
    inner->x = GdPixelToWorldX(view, px) - blockNode->x;
    inner->y = GdPixelToWorldY(view, py) - blockNode->y;
    inner->base.flags |= ObjFlagVisible;
    if (Bucket* b = CurrentBucketOf(inner))
        reinterpret_cast<Element*>(b)->flags |= ObjFlagVisible;
    AddNodeToGraph(block->graph, inner);
    // Comes last because the geometry depends on the position set above.
    redraw.geometry(inner);
}

// Tries each selected commodity on one node. A commodity without an attach point for the current
// direction, or one the node already carries, is skipped without a message, so repeating the
// operation adds nothing twice.
void AddAttachToNode(GDisplayWidget*, Node* node)
{
    Root* root = CurrentModelRoot();
    for (Commodity* c : SelectedCommodities(root)) {
        Attach* attach = FindAttach(root, c, g_direction);
        if (attach == nullptr || FindNodeAttachLink(node, attach) != nullptr)
            continue;
        CloseMultiQueries(node);
        LogPrintf("AddAttachToNode: putting %s on %s\n", attach->name ? attach->name : "", node->name ? node->name : "");
        // Null means that the node refused the attach point. The refusal is noted and the loop
        // goes on, so one refused commodity does not stop the others.
        if (AddAllocationAttachPoint(node, attach) == nullptr) {
            AppendMessage(g_messages, (RefusalLine(node) + QLatin1Char('\n')).toUtf8().constData());
            continue;
        }
        node->base.flags |= kChanged;
        if (Bucket* b = CurrentBucketOf(node))
            reinterpret_cast<Element*>(b)->flags |= kChanged;
        Redraw redraw;
        // The geometry is computed before the damage is recorded, so that the damaged area is
        // taken from the node's new shape.
        redraw.geometry(node);
        redraw.begin();
        redraw.damage(node);
        SetDocumentModified(true);
        redraw.end();
        if (node->base.flags & kQueryShown)
            UpdateAllQueryFuncStrings();
        // Must follow the successful add, since BuildInnerNode looks up the link that the add
        // created.
        if (IsBlockNode(node))
            BuildInnerNode(node, attach, redraw);
    }
}

// Takes the selected commodities' attach points of the current direction off one node. Commodities
// the node does not carry are passed over silently.
void DeleteAttachFromNode(GDisplayWidget*, Node* node)
{
    Root* root = CurrentModelRoot();
    for (Commodity* c : SelectedCommodities(root)) {
        Attach* attach = FindAttach(root, c, g_direction);
        AttachLink* link = attach ? FindNodeAttachLink(node, attach) : nullptr;
        if (link == nullptr)
            continue;
        CloseMultiQueries(node);
        LogPrintf("DeleteAttachFromNode: deleting %s from %s\n", attach->name ? attach->name : "",
                  node->name ? node->name : "");
        LogPrintf("Delete Attach Point.\n");
        // A block keeps its attach point; DeleteAllAttachFromNode leaves blocks out as well.
        if (IsBlockNode(node))
            continue;
        Redraw redraw;
        redraw.begin();
        // The old picture is recorded while the link and its arcs still exist, then the link is
        // deleted, and the geometry follows from what remains. The link must not be used after the
        // deletion.
        redraw.damage(node);
        NodeAttachLinkDel(root->topGraph, node, link);
        // The attach point and its arcs are gone from what a save writes.
        SetDocumentModified(true);
        redraw.geometry(node);
        redraw.end();
    }
}

// Links without an Attach are skipped, so a caller may use the result's attach unchecked.
AttachLink* FirstLinkOfDirection(Node* node)
{
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction == g_direction)
            return l;
    return nullptr;
}

void DeleteAllAttachFromNode(GDisplayWidget*, Node* node)
{
    if (IsBlockNode(node))
        return;
    Root* root = CurrentModelRoot();
    bool first = true;
    // The search starts again from the head each time, because the link just found is deleted in
    // the loop body and its next pointer cannot be followed. The loop ends only because each pass
    // really removes that link.
    while (AttachLink* link = FirstLinkOfDirection(node)) {
        // The query is closed once, before the first deletion, and stays open when the node has no
        // link of this direction.
        if (first)
            CloseMultiQueries(node);
        first = false;
        LogPrintf("DeleteAllAttachFromNode: deleting %s from %s\n", link->attach->name ? link->attach->name : "",
                  node->name ? node->name : "");
        Redraw redraw;
        redraw.begin();
        redraw.damage(node);
        NodeAttachLinkDel(root->topGraph, node, link);
        // The attach point and its arcs are gone from what a save writes.
        SetDocumentModified(true);
        redraw.geometry(node);
        redraw.end();
    }
}

using NodeStep = void (*)(GDisplayWidget*, Node*);

// Visits only nodes directly in the top graph, not those inside blocks. They are collected before
// any step runs, so a step may change the model without upsetting the walk over the list.
void WalkSelectedNodes(NodeStep step)
{
    Root* root = CurrentModelRoot();
    std::vector<Node*> nodes;
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(reinterpret_cast<Link*>(n)->next))
        if (n->base.flags & ObjFlagSelected)
            nodes.push_back(n);
    Redraw redraw;
    redraw.begin();
    // Each step makes its own Redraw, whose begin() resets the damage rectangle, so a change is
    // drawn by the step's own end(). The display passed here may be null.
    for (Node* n : nodes)
        step(redraw.display, n);
    redraw.end();
}

} // namespace

void AddSelectedAttachPoints(int direction)
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    if (SelectedCommodities(root).empty()) {
        AttachCritical(QObject::tr("No selected commodities to add to node(s). Please select some commodities."));
        return;
    }
    // Direction and buffer must be set before the walk, as the steps read both.
    g_direction = static_cast<uint8_t>(direction);
    g_messages = NewMessageBuffer();
    WalkSelectedNodes(AddAttachToNode);
    // The text is turned into a QString while the buffer still exists; freeing comes after.
    // Without refusals no dialog appears.
    if (HasMessages(g_messages))
        AttachCritical(QString::fromUtf8(GetMessageText(g_messages)));
    FreeMessageBuffer(g_messages);
    g_messages = -1;
}

void DeleteSelectedAttachPoints(int direction)
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    if (SelectedCommodities(root).empty()) {
        AttachCritical(QObject::tr("No selected commodities to delete from node(s). Please select some commodities."));
        return;
    }
    g_direction = static_cast<uint8_t>(direction);
    WalkSelectedNodes(DeleteAttachFromNode);
}

// Ignores which commodities are selected, so unlike the other two operations it does not ask for a
// selection.
void DeleteAllAttachPoints(int direction)
{
    if (CurrentModelRoot() == nullptr)
        return;
    g_direction = static_cast<uint8_t>(direction);
    WalkSelectedNodes(DeleteAllAttachFromNode);
}

// ---- AttachPointsUIDialog

AttachPointsUIDialog* AttachPointsUIDialog::existing()
{
    return g_attachDialog;
}

// The parent counts only for the call that creates the window; later calls return the existing one
// and ignore theirs. Closing merely hides the window, so its masks and rows survive until it is
// destroyed.
AttachPointsUIDialog* AttachPointsUIDialog::instance(QWidget* parent)
{
    if (g_attachDialog == nullptr)
        g_attachDialog = new AttachPointsUIDialog(parent);
    return g_attachDialog;
}

AttachPointsUIDialog::AttachPointsUIDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("AttachPointsUIDialog"));
    setWindowTitle(tr("Node Attach Points"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* bar = new QMenuBar(this);
    bar->setAutoFillBackground(true);
    QMenu* actions = bar->addMenu(tr("&Actions"));
    QMenu* add = actions->addMenu(tr("&Add"));
    connect(add->addAction(tr("&Input")), &QAction::triggered, this, &AttachPointsUIDialog::slotNodeAddInput);
    connect(add->addAction(tr("&Output")), &QAction::triggered, this, &AttachPointsUIDialog::slotNodeAddOutput);
    QMenu* del = actions->addMenu(tr("&Delete"));
    connect(del->addAction(tr("&Selected Input")), &QAction::triggered, this,
            &AttachPointsUIDialog::slotNodeDeleteSelectedInput);
    connect(del->addAction(tr("Selected &Output")), &QAction::triggered, this,
            &AttachPointsUIDialog::slotNodeDeleteSelectedOutput);
    connect(del->addAction(tr("Selected &Input and Output")), &QAction::triggered, this,
            &AttachPointsUIDialog::slotNodeDeleteSelectedInputOutput);
    del->addSeparator();
    connect(del->addAction(tr("&All Input")), &QAction::triggered, this, &AttachPointsUIDialog::slotNodeDeleteAllInput);
    connect(del->addAction(tr("A&ll Output")), &QAction::triggered, this, &AttachPointsUIDialog::slotNodeDeleteAllOutput);
    connect(del->addAction(tr("All I&nput and Output")), &QAction::triggered, this,
            &AttachPointsUIDialog::slotNodeDeleteAllInputOutput);
    actions->addSeparator();
    connect(actions->addAction(tr("S&elect Unused Commodities")), &QAction::triggered, this,
            &AttachPointsUIDialog::slotActionsSelectUnused);
    actions->addSeparator();
    connect(actions->addAction(tr("&Close")), &QAction::triggered, this, &AttachPointsUIDialog::slotActionsClose);
    layout->setMenuBar(bar);

    auto line = [this] {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    layout->addSpacing(10);
    auto* filterHeading = new QHBoxLayout;
    filterHeading->addWidget(new QLabel(tr("Filter"), this), 1);
    filterHeading->addWidget(line(), 20);
    layout->addLayout(filterHeading);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Name"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Description"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Family"), this), 0, 2);
    // The three fields start as "*", which slotFilterButtonClicked takes as no filter at all.
    nameField_ = new QLineEdit(QStringLiteral("*"), this);
    descriptionField_ = new QLineEdit(QStringLiteral("*"), this);
    familyField_ = new QLineEdit(QStringLiteral("*"), this);
    descriptionField_->setMinimumWidth(250);
    grid->addWidget(nameField_, 1, 0);
    grid->addWidget(descriptionField_, 1, 1);
    grid->addWidget(familyField_, 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 2);
    layout->addLayout(grid);
    auto* filterRow = new QHBoxLayout;
    filterRow->addStretch(3);
    filterButton_ = new QPushButton(tr("Filter"), this);
    // Push buttons in a dialog are auto-default unless told otherwise. Without this, Filter would
    // take over the Enter key from OK whenever it had the focus.
    filterButton_->setAutoDefault(false);
    filterRow->addWidget(filterButton_);
    layout->addLayout(filterRow);
    auto* listHeading = new QHBoxLayout;
    listHeading->setSpacing(0);
    listHeading->addWidget(new QLabel(tr("List"), this), 1);
    listHeading->addWidget(line(), 20);
    layout->addLayout(listHeading);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(4);
    list_->setHeaderLabels({tr("Name"), tr("Id"), tr("Description"), tr("Family")});
    // The hidden id column is still needed: slotItemSelected finds a row's commodity by name and
    // id together.
    list_->setColumnHidden(1, true);
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setMinimumSize(300, 100);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_);
    layout->addSpacing(20);
    layout->addWidget(line());
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(3);
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setDefault(true);
    bottom->addWidget(okButton_);
    layout->addLayout(bottom);

    // Slots run in the order they were connected, so OK closes the window and then clears the list
    // selection. Clearing it runs slotItemSelected, which unselects the commodities too. The
    // menu's Close leaves the selection as it is.
    connect(okButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(okButton_, &QPushButton::clicked, this, &AttachPointsUIDialog::slotUnselectButtonClicked);
    connect(filterButton_, &QPushButton::clicked, this, &AttachPointsUIDialog::slotFilterButtonClicked);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &AttachPointsUIDialog::slotItemSelected);
}

AttachPointsUIDialog::~AttachPointsUIDialog()
{
    OpenDialogList::instance()->remove(this);
    // The constructor is public, so another instance may be the one going away; the pointer is
    // cleared only for the recorded one.
    if (g_attachDialog == this)
        g_attachDialog = nullptr;
}

// Searches submenus as well and returns the first match, or null. "A&ll Output" is found as "All
// Output". The comparison uses the translated text, and the '&' is removed from a copy, not from
// the action.
QAction* AttachPointsUIDialog::menuEntry(const QString& text) const
{
    for (QMenu* menu : findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == text)
                return action;
    return nullptr;
}

void AttachPointsUIDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OpenDialogList::instance()->add(this);
}

void AttachPointsUIDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    OpenDialogList::instance()->remove(this);
}

// Rebuilds the list from the current model. The fields are joined into one mask, for example "A* :
// * : *", and compared with the string BuildSearchMask makes for each commodity. Commodities that
// do not match also lose their selection, so an operation cannot touch one that the filter has
// excluded.
void AttachPointsUIDialog::slotFilterButtonClicked()
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    const QString mask = QStringLiteral("%1 : %2 : %3").arg(nameField_->text(), descriptionField_->text(),
                                                            familyField_->text());
    const bool all = mask == QLatin1String("* : * : *");
    const QByteArray maskText = mask.toUtf8();
    const QRegularExpression expression = CompileSearchMask(maskText.constData());
    // A bad mask returns before anything is changed, leaving rows and selection as they were.
    if (!all && !expression.isValid()) {
        AttachCritical(tr("Bad Search Mask"));
        return;
    }
    auto matches = [&](Commodity* c) {
        return all || SearchMaskMatches(expression, BuildSearchMask(c).c_str());
    };
    int matched = 0;
    for (Commodity* c = root->commodityFirst; c; c = AttachNextCommodity(c)) {
        if (matches(c))
            ++matched;
        else
            c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    }
    // Without the block, clearing selected rows would run slotItemSelected, which unselects every
    // commodity, including the matching ones that are meant to keep their flag.
    list_->blockSignals(true);
    list_->clear();
    list_->blockSignals(false);
    // Sorting is off while rows are added, so the list is sorted once at the end and not after
    // each insertion.
    list_->setSortingEnabled(false);
    if (matched == 0)
        new QTreeWidgetItem(list_, {tr("<Filtered - None Found>"), QString(), QString(), QString()});
    auto text = [](const char* s) { return QString::fromUtf8(s ? s : ""); };
    for (Commodity* c = root->commodityFirst; c; c = AttachNextCommodity(c))
        if (matches(c) && !IsReservedCommodity(c))
            new QTreeWidgetItem(list_, {text(c->name), text(c->commodityId), text(c->description), text(c->family)});
    list_->setSortingEnabled(true);
}

void AttachPointsUIDialog::slotUnselectButtonClicked()
{
    list_->clearSelection();
}

// Copies the list selection to the model. The flag is first cleared on every commodity, so those
// without a row are unselected too; rows for which no commodity is found are ignored.
void AttachPointsUIDialog::slotItemSelected()
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    for (Commodity* c = root->commodityFirst; c; c = AttachNextCommodity(c))
        c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    for (QTreeWidgetItem* item : list_->selectedItems())
        if (Commodity* c = CommodityListData::instance()->findCommodityObject(item->text(0), item->text(1)))
            c->base.flags |= ObjFlagSelected;
}

void AttachPointsUIDialog::slotActionsSelectUnused()
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    list_->clearSelection();
    // With signals on, each setSelected() below would run slotItemSelected, which rebuilds the
    // flags from the rows and would drop an unused commodity that the filter keeps out of the
    // list.
    list_->blockSignals(true);
    for (Commodity* c = root->commodityFirst; c; c = AttachNextCommodity(c)) {
        // Needed despite clearSelection() above, which gives no signal when no row was selected
        // and so may leave old flags standing.
        c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
        if (IsCommodityAttached(c) || IsReservedCommodityName(c->name))
            continue;
        c->base.flags &= ~static_cast<uint32_t>(ObjFlagMarked);
        c->base.flags |= ObjFlagSelected;
        const QString name = QString::fromUtf8(c->name ? c->name : "");
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            if (list_->topLevelItem(i)->text(0) == name)
                list_->topLevelItem(i)->setSelected(true);
    }
    list_->blockSignals(false);
    // The display filters are applied again, after the flags have changed, only when bit 0x80 is
    // set. Bit 0x100 then chooses the redraw: options 0x180 repaint the whole display, 0x80 alone
    // just the damaged rectangle.
    if ((root->displayOptions & 0x80u) != 0)
        if (GDisplayWidget* display = DisplayWidget()) {
            display->setGraph(root->topGraph);
            display->setDamageRect(15000, 15000, 0, 0);
            GdApplyDisplayFilters(&display->view());
            if (root->displayOptions & 0x100u)
                display->update();
            else
                display->updateDamageRect();
        }
}

void AttachPointsUIDialog::slotActionsClose()
{
    hide();
    // hide() sends no close event, so closeEvent does not run and the entry has to be removed
    // here.
    OpenDialogList::instance()->remove(this);
}

void AttachPointsUIDialog::slotNodeAddInput() { AddSelectedAttachPoints(1); }
void AttachPointsUIDialog::slotNodeAddOutput() { AddSelectedAttachPoints(0); }
void AttachPointsUIDialog::slotNodeDeleteSelectedInput() { DeleteSelectedAttachPoints(1); }
void AttachPointsUIDialog::slotNodeDeleteSelectedOutput() { DeleteSelectedAttachPoints(0); }
// A walk handles one direction, so both are done by two complete walks, input first.
void AttachPointsUIDialog::slotNodeDeleteSelectedInputOutput()
{
    DeleteSelectedAttachPoints(1);
    DeleteSelectedAttachPoints(0);
}
void AttachPointsUIDialog::slotNodeDeleteAllInput() { DeleteAllAttachPoints(1); }
void AttachPointsUIDialog::slotNodeDeleteAllOutput() { DeleteAllAttachPoints(0); }
void AttachPointsUIDialog::slotNodeDeleteAllInputOutput()
{
    DeleteAllAttachPoints(1);
    DeleteAllAttachPoints(0);
}

void ShowAttachPointsDialog(QWidget* parent)
{
    AttachPointsUIDialog* dialog = AttachPointsUIDialog::instance(parent);
    // Refilling before show() picks up commodities added or removed since the last time. A reused
    // window filters with the masks last typed into it.
    dialog->slotFilterButtonClicked();
    dialog->show();
    // Each mask is selected from its end back to its start, so a long one shows its beginning.
    for (QLineEdit* field : {dialog->nameField(), dialog->descriptionField(), dialog->familyField()}) {
        field->end(false);
        field->home(true);
    }
}

// A null name or id is passed on as an empty string. The attach points window is only hidden, not
// destroyed, and is not shown again here when the commodity list returns.
void ShowCommodityUIDialog(const char* name, bool groupMode, const char* id)
{
    if (g_attachDialog && !g_attachDialog->isHidden())
        g_attachDialog->hide();
    OpenCommodityList(MainWidget(), groupMode, QString::fromUtf8(name ? name : ""), QString::fromUtf8(id ? id : ""));
}
