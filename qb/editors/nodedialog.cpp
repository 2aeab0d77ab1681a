// The "Nodes" window. Its recent node types are mirrored into the local settings whenever they
// change, so every writer of ".tav.ini" (exit, load, mode change, crash save) stores them.
#include "editors/nodedialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "console/hooks.h"
#include "display/gdisplay.h"
#include "editors/nodesplit.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/opendialoglist.h"
#include "symfile/messagebuf.h"

namespace {

// Looks the name up in the "QObject" translation context. CreateRecentNodeType translates with the
// same context and indexOfName compares the results as text, so the two have to stay alike.
QString TrClass(int32_t classId) { return QCoreApplication::translate("QObject", LSTable()[classId].name); }

// Read from the local settings on the first call and kept until the program ends. Later calls do
// not look at the settings again, so a change has to go through setRecentNodeTypes, which writes
// both copies.
QStringList& Recent()
{
    static QStringList list = LocalSettings::instance()->recentlyAddedNodes;
    return list;
}

// Gives the ids in ascending order; the alphabetical order on screen comes from the dialog's
// proxy. ClassBlock and ClassNode are left out whatever IsNodeClass says of them.
std::vector<int32_t> NodeTypeIds()
{
    std::vector<int32_t> ids;
    for (int32_t c = 0; c < ClassCount; ++c)
        if (c != ClassBlock && c != ClassNode && IsNodeClass(c))
            ids.push_back(c);
    return ids;
}

Root* Model() { return CurrentModelRoot(); }

}  // namespace

LSObjListModel::LSObjListModel(std::vector<int32_t> classIds, QObject* parent)
    : QAbstractListModel(parent), ids_(std::move(classIds))
{
}

int LSObjListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant LSObjListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return TrClass(ids_[static_cast<size_t>(index.row())]);
}

// Compares translated names and returns an index of this model, which is in class id order. A
// caller working on the sorted view has to map it through the proxy first. An unknown name gives
// an invalid index.
QModelIndex LSObjListModel::indexOfName(const QString& text) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (TrClass(ids_[static_cast<size_t>(row)]) == text)
            return index(row, 0);
    return {};
}

NodeUIDialog::NodeUIDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("NodeUIDialog"));
    setWindowTitle(tr("Nodes"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(6, 6, 6, 6);

    newNode_ = new QPushButton(tr("New Node"), this);
    newNode_->setObjectName(QStringLiteral("newNodeButton"));
    menuBar_ = new QMenuBar(this);
    menuBar_->setStyleSheet(QStringLiteral("QMenuBar { background: white; }"));
    layout->setMenuBar(menuBar_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("nodeTypeList"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new LSObjListModel(NodeTypeIds(), this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortCaseSensitivity(Qt::CaseSensitive);
    // Sorting reorders the proxy only. model_ keeps its id order, so a row number of the view is
    // not a row of model_ and has to be mapped before classAt is asked.
    proxy_->sort(0, Qt::AscendingOrder);
    list_->setModel(proxy_);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(newNode_);
    layout->addLayout(row);
    resize(200, 485);

    QMenu* actions = menuBar_->addMenu(tr("&Actions"));
    actions->addAction(tr("&New"), this, &NodeUIDialog::slotCreateNode);
    QMenu* splitMenu = actions->addMenu(tr("&Split"));
    splitMenu->addAction(tr("&On Right of Selected Nodes"), this, &NodeUIDialog::slotMenuSplitRight);
    splitMenu->addAction(tr("On &Left of Selected Nodes"), this, &NodeUIDialog::slotMenuSplitLeft);
    QMenu* spliceMenu = actions->addMenu(tr("S&plice"));
    spliceMenu->addAction(tr("&On <to> End of Selected Arcs"), this, &NodeUIDialog::slotMenuSpliceTo);
    spliceMenu->addAction(tr("On &<from> End of Selected Arcs"), this, &NodeUIDialog::slotMenuSpliceFrom);
    actions->addSeparator();
    actions->addAction(tr("C&lose"), this, &QDialog::accept);

    connect(list_, &QListView::activated, this, &NodeUIDialog::createNode);
    connect(newNode_, &QPushButton::clicked, this, &NodeUIDialog::slotCreateNode);
}

NodeUIDialog* NodeUIDialog::instance()
{
    // The QPointer turns null when the dialog is destroyed, so the next call builds a new one
    // instead of handing out a dangling pointer.
    static QPointer<NodeUIDialog> dialog;
    if (!dialog)
        dialog = new NodeUIDialog(nullptr);
    return dialog;
}

int32_t NodeUIDialog::selectedNodeType() const
{
    QItemSelectionModel* selection = list_->selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return -1;
    // The selected row belongs to the sorted proxy, while classAt expects a row of model_.
    const QModelIndex source = proxy_->mapToSource(rows.first());
    return source.isValid() ? model_->classAt(source.row()) : -1;
}

void NodeUIDialog::selectNodeType(const QString& name)
{
    // Cleared before the lookup so that an unknown name leaves nothing selected. slotCreateNode
    // then warns instead of creating a node of the type selected earlier.
    list_->selectionModel()->clearSelection();
    const QModelIndex source = model_->indexOfName(name);
    if (!source.isValid())
        return;
    const QModelIndex at = proxy_->mapFromSource(source);
    if (at.isValid())
        list_->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
}

QStringList NodeUIDialog::recentNodeTypes() { return Recent(); }

void NodeUIDialog::setRecentNodeTypes(const QStringList& types)
{
    // Both copies change together: Recent() serves the running program, the local settings serve
    // whatever saves them.
    Recent() = types;
    LocalSettings::instance()->setRecentlyAddedNodes(types);
}

void NodeUIDialog::warn(QWidget* parent, const QString& text)
{
    ShowWarningBox(parent, tr("TAV Error"), text, tr("OK"), QString(), QString(), 1);
}

void NodeUIDialog::slotCreateNode()
{
    const int32_t type = selectedNodeType();
    if (type == -1) {
        // The parent is the main window and not this dialog, since CreateRecentNodeType runs this
        // slot without showing the dialog.
        warn(MainWindow(), tr("No selected node type to create. Please select a node type."));
        return;
    }
    // Moves the type to the front without duplicates. With a limit of 5, creating C from A, B, C,
    // D, E gives C, A, B, D, E; creating F after that drops E.
    QStringList recent = Recent();
    // The class name is stored untranslated, so the list stays usable after a change of language.
    // CreateRecentNodeType translates it when it is needed.
    const QString name = QString::fromUtf8(LSTable()[type].name);
    recent.removeAll(name);
    recent.prepend(name);
    while (recent.size() > LocalSettings::kMaxRecentNodes)
        recent.removeLast();
    setRecentNodeTypes(recent);

    // The recent list is already updated here, so the type is remembered even when there is no
    // display to create the node in.
    GDisplayWidget* display = DisplayWidget();
    if (!display)
        return;
    // Negative mark coordinates are raised to 0, so a mark at (-5, 40) puts the node at (0, 40).
    const int32_t x = std::max(0, display->markX());
    const int32_t y = std::max(0, display->markY());
    display->createNode(x, y, type);
    // Moves the mark down so that repeated creation stacks the nodes: after a node at (40, 60) the
    // next one goes to (40, 88).
    display->moveMark(x, y + 28);
    if (Root* root = Model())
        RefreshSetBrowserIfShown(FindTypeSet(root, type));
}

// The index is ignored; the type comes from the selection, as it does for the button.
void NodeUIDialog::createNode(const QModelIndex&) { slotCreateNode(); }

void NodeUIDialog::slotMenuSplitRight() { split(1); }
void NodeUIDialog::slotMenuSplitLeft() { split(0); }
void NodeUIDialog::slotMenuSpliceTo() { splice(1); }
void NodeUIDialog::slotMenuSpliceFrom() { splice(0); }

void NodeUIDialog::split(int side)
{
    const int32_t type = selectedNodeType();
    if (type == -1) {
        warn(this, tr("No selected node type to use for splitting. Please select a node type."));
        return;
    }
    Root* root = Model();
    // Inserting at the front reverses the graph's order: selected nodes A, B, C are handed to
    // SplitNodes as C, B, A.
    std::vector<Node*> nodes;
    if (root)
        for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->base.flags & ObjFlagSelected)
                nodes.insert(nodes.begin(), n);
    if (nodes.empty()) {
        warn(this, tr("No selected nodes to split. Please select some nodes."));
        return;
    }
    const int32_t kind = NodeKindOfClass(type);
    if (!IsSplitNodeKind(kind)) {
        warn(this, tr("Selected node type cannot be used for splitting. Please select a valid node type."));
        return;
    }
    const int32_t buffer = NewMessageBuffer();
    AppendMessage(buffer, (tr("Cannot split.") + "\n" + tr("The following nodes have ambiguous attach points:") +
                           "\n\n").toUtf8().constData());
    bool listed = false;
    // A node is ambiguous when two neighbouring links of its list share the same non-null attach.
    // The break names it once, however many such pairs it has.
    for (Node* n : nodes) {
        for (AttachLink* p = n->attachFirst; p && p->base.next; p = reinterpret_cast<AttachLink*>(p->base.next)) {
            if (p->attach && p->attach == reinterpret_cast<AttachLink*>(p->base.next)->attach) {
                AppendMessage(buffer, (std::string(n->name ? n->name : "") + "\n").c_str());
                listed = true;
                break;
            }
        }
    }
    // The text is taken into a QString before the buffer holding it is freed.
    const QString refusal = QString::fromUtf8(GetMessageText(buffer));
    FreeMessageBuffer(buffer);
    // Ambiguity stops the split for kinds 0 and 4 only. SplitNodes gives these one new node for
    // all points, where two points with the same attach would end up on a single link; the other
    // kinds get a node per point.
    if (listed && (kind == 0 || kind == 4)) {
        warn(this, refusal);
        return;
    }
    const QStringList kept = SplitNodes(side, nodes, type);
    if (!kept.isEmpty())
        warn(this, tr("The new node type cannot take some attach points; they stay with their arcs at: %1")
                       .arg(kept.join(QStringLiteral(", "))));
    if (GDisplayWidget* display = DisplayWidget())
        display->repaintUnlessSuspended();
}

void NodeUIDialog::splice(int end)
{
    const int32_t type = selectedNodeType();
    if (type == -1) {
        warn(this, tr("No selected node type to use for splicing. Please select a node type."));
        return;
    }
    Root* root = Model();
    // Collected in reverse graph order, like the nodes in split. The checks also run in the same
    // order: type chosen, something selected, kind allowed. Nothing in the model has changed when
    // one of them fails.
    std::vector<Arc*> arcs;
    if (root)
        for (Arc* a = root->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
            if (a->base.flags & ObjFlagSelected)
                arcs.insert(arcs.begin(), a);
    if (arcs.empty()) {
        warn(this, tr("No selected arcs to splice into. Please select some arcs."));
        return;
    }
    if (!IsSplitNodeKind(NodeKindOfClass(type))) {
        warn(this, tr("Selected node type cannot be used for splicing. Please select a valid node type."));
        return;
    }
    const QStringList kept = SpliceNodeIntoArcs(end, arcs, type);
    if (!kept.isEmpty())
        warn(this, tr("The new node type cannot take the commodity of these arcs; they stay as they were: %1")
                       .arg(kept.join(QStringLiteral(", "))));
    if (GDisplayWidget* display = DisplayWidget())
        display->repaintUnlessSuspended();
}

void NodeUIDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OpenDialogList::instance()->add(this);
}

void NodeUIDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    OpenDialogList::instance()->remove(this);
}

NodeUIDialog* MainWindowNodeUIDialog()
{
    static QPointer<NodeUIDialog> dialog;
    QORBQtMainWindow* window = MainWindow();
    // A dialog whose parent is not the current main window is replaced by a new one. This dialog
    // is separate from the parentless one of NodeUIDialog::instance, so each has its own
    // selection, while the recent types are shared.
    if (!dialog || dialog->parentWidget() != window)
        dialog = new NodeUIDialog(window);
    return dialog;
}

void CreateRecentNodeType(const QString& className)
{
    NodeUIDialog* dialog = NodeUIDialog::instance();
    // The stored class name is translated to match the text shown in the list. If no row matches,
    // the selection stays empty and slotCreateNode shows its warning.
    dialog->selectNodeType(QCoreApplication::translate("QObject", className.toUtf8().constData()));
    dialog->slotCreateNode();
}
