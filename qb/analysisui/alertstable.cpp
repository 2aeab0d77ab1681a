// The alerts table of one category, its model of alert copies and its sort proxy.
#include "analysisui/alertstable.h"

#include "analysisui/alertsview.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/arcs.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/periods.h"
#include "kernel/selection.h"
#include "kernel/views.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {
// Hidden column with the node's ID. The table never shows it, but findAlertNode reads it to pass
// an ID along with the name.
constexpr int kNodeIdColumn = 9;
}

// ---------------------------------------------------------------- model

AlertsTableModel::AlertsTableModel(int category, QObject* parent) : QAbstractTableModel(parent), category(category) {}

// Fills the ten column labels by way of setHeaderData, which appends. Their order here must match
// the column switch in data() and the column numbers in lessThan.
void AlertsTableModel::setupHeaders()
{
    // Without this, a second call would append ten more labels, and columnCount, which counts the
    // labels, would rise to 20.
    headerLabels.clear();
    static const char* const labels[] = {"Violation", "Name",       "Type",         "Commodity", "Location",
                                         "Period",    "Quantity",   "Percentage",   "Planning UOM", "Node Id"};
    for (int i = 0; i < 10; ++i)
        setHeaderData(i, Qt::Horizontal, QString::fromLatin1(labels[i]), Qt::DisplayRole);
    beginResetModel();
    endResetModel();
}

// The reload goes through setData, which ignores its index, so an invalid one will do; the display
// role is what makes it load.
void AlertsTableModel::loadAlertType(int alertType) { setData(QModelIndex(), alertType, Qt::DisplayRole); }

void AlertsTableModel::clearAlerts()
{
    beginResetModel();
    alerts.clear();
    endResetModel();
}

QString AlertsTableModel::formatNumber(double value)
{
    if (value >= 1e20 || value <= -1e20)
        return QStringLiteral("*");
    return QString::number(value, 'f', static_cast<int>(GetPrecision()));
}

int AlertsTableModel::rowCount(const QModelIndex&) const { return static_cast<int>(alerts.size()); }

// The labels define the columns: until setupHeaders has run there are none, and index() and data()
// refuse every column.
int AlertsTableModel::columnCount(const QModelIndex&) const { return static_cast<int>(headerLabels.size()); }

QModelIndex AlertsTableModel::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

// Serves the display text and the alignment, with the two numeric columns 6 and 7 to the right.
// The proxy sorts on the same display text, so a change of format here also changes the order of
// rows.
QVariant AlertsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount()
        || index.column() >= columnCount())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == 6 || index.column() == 7 ? int(Qt::AlignRight) : int(Qt::AlignLeft);
    if (role != Qt::DisplayRole)
        return QVariant();
    const Alert& a = alerts[static_cast<size_t>(index.row())];
    switch (index.column()) {
    // The violation name may be null, which gives an empty cell and keeps null away from tr().
    case 0: return a.violationTypeName() ? tr(a.violationTypeName()) : QString();
    case 1: return a.nodeName();
    case 2: return tr(a.nodeType().toUtf8().constData());
    case 3: return a.commodity();
    case 4: return a.location();
    case 5: return a.periodName();
    case 6: return formatNumber(a.quantity());
    case 7: return formatNumber(a.percentage());
    case 8: return a.planningUOM();
    case 9: return a.nodeID();
    default: return QVariant();
    }
}

// Numbers the rows by their place on screen. The proxy asks with a source row, and mapping it back
// gives the sorted position: if source row 7 is sorted to the top, its header reads "1", not "8".
// Before setProxy the source row itself is numbered.
QVariant AlertsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < headerLabels.size() ? QVariant(headerLabels[section]) : QVariant();
    if (proxy_ && section >= 0 && section < rowCount())
        return QString::number(proxy_->mapFromSource(index(section, 0)).row() + 1);
    return QString::number(section + 1);
}

// Ignores the section and appends the label, so labels must arrive in column order. The reset
// tells attached views that the number of columns has changed.
bool AlertsTableModel::setHeaderData(int, Qt::Orientation orientation, const QVariant& value, int role)
{
    beginResetModel();
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        headerLabels << value.toString();
    endResetModel();
    return true;
}

// Replaces the whole table instead of one cell: the value is an alert type, with 16 for all types
// of the category. Another role changes no alerts but still resets the views and returns true.
bool AlertsTableModel::setData(const QModelIndex&, const QVariant& value, int role)
{
    // The reset must open before the rows are replaced, so that the proxy and view drop their
    // indexes into the old rows.
    beginResetModel();
    if (role == Qt::DisplayRole) {
        const int type = value.toInt();
        AlertManager* manager = AlertManager::instance();
        const QList<Alert*>& shown = type == 16 ? manager->visibleAlerts(category)
                                                : manager->visibleAlertsOfType(category, static_cast<uint32_t>(type));
        alerts.clear();
        alerts.reserve(static_cast<size_t>(shown.size()));
        // Copies the alerts, so the table does not depend on the manager's pointers afterwards. A
        // change in the manager shows up here only after another load.
        for (const Alert* a : shown)
            alerts.push_back(*a);
    }
    endResetModel();
    return true;
}

// ---------------------------------------------------------------- proxy

AlertsTableSortFilterProxyModel::AlertsTableSortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    auto drop = [this] { periods_.reset(); };
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, drop);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, drop);
}

// Both indexes belong to the source model, so the column numbers are those of data(). Text columns
// compare in the user's locale, on the translated words where data() translates.
bool AlertsTableSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString l = sourceModel()->data(left, Qt::DisplayRole).toString();
    const QString r = sourceModel()->data(right, Qt::DisplayRole).toString();
    switch (left.column()) {
    case 5: {
        // Built once and reused for all further comparisons of the sort, since a sort compares
        // many pairs; lessThan is const, hence the mutable member.
        if (!periods_)
            periods_.emplace();
        const PeriodNameIndex& periods = *periods_;
        auto position = [&periods](const QString& name) {
            const uint32_t count = periods.position("");
            const QByteArray utf8 = name.toUtf8();
            // 0xFFFFFFFF means that the name was not found; such a name takes the position given
            // for the empty name.
            const uint32_t index = periods.position(utf8.constData());
            return index == 0xFFFFFFFFu ? count : index;
        };
        return position(l) < position(r);
    }
    case 6:
    case 7:
        // Compared as numbers, since as text "10" would come before "9".
        return l.toDouble() < r.toDouble();
    default:
        return QString::localeAwareCompare(l, r) < 0;
    }
}

// ---------------------------------------------------------------- table

AlertsTable::AlertsTable(int category, QWidget* parent) : QTableView(parent)
{
    proxy_ = new AlertsTableSortFilterProxyModel(this);
    proxy_->setDynamicSortFilter(true);
    model_ = new AlertsTableModel(category, this);
    // The labels must exist before the column is hidden below, because the header needs a section
    // for it.
    model_->setupHeaders();
    proxy_->setSourceModel(model_);
    // Lets the model number its rows in sorted order, see headerData.
    model_->setProxy(proxy_);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // scrollTo moves the scroll bar by pixel distances, so the bar counts pixels, not rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Context menu events of the row header go through eventFilter, which selects the row before
    // the menu opens.
    verticalHeader()->installEventFilter(this);

    menu_ = new QMenu(this);
    drilldown_ = menu_->addAction(tr("Drill Down"), this, &AlertsTable::slotDrilldown);
    menu_->addSeparator();
    multiPeriod_ = menu_->addAction(tr("Multi-Period"), this, &AlertsTable::slotMultiPeriod);
    singlePeriod_ = menu_->addAction(tr("Single-Period"), this, &AlertsTable::slotSinglePeriod);
    barChart_ = menu_->addAction(tr("Bar Chart"), this, &AlertsTable::slotShowBarChart);

    setModel(proxy_);
    setColumnHidden(kNodeIdColumn, true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

// Reloads, sorts by violation again and puts the selection back at the same place on screen. That
// place is a sorted row number, not an alert: with row 4 remembered, a load of 3 rows selects
// nothing, and a load of 10 selects whatever alert is now fifth.
int AlertsTable::loadAlerts(int alertType)
{
    model_->loadAlertType(alertType);
    // Sorting comes before the selection, which counts sorted rows.
    sortByColumn(0, Qt::AscendingOrder);
    setColumnHidden(kNodeIdColumn, true);
    const int n = model_->rowCount();
    if (selectedRow_ >= 0 && selectedRow_ < n) {
        selectRow(selectedRow_);
        scrollTo(proxy_->index(selectedRow_, 1));
    }
    return n;
}

void AlertsTable::clearAlerts() { model_->clearAlerts(); }

void AlertsTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index, as when the current cell is cleared, leaves the remembered row alone so
    // that loadAlerts can restore it.
    if (current.isValid() && current.row() >= 0 && current.column() >= 0 && current.model())
        selectedRow_ = current.row();
}

bool AlertsTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalHeader() && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (menuEvent->pos().y() >= 0) {
            const int row = verticalHeader()->visualIndexAt(menuEvent->pos().y());
            // selectRow also makes the row current, and the menu's actions find their alert
            // through the current index.
            selectRow(row);
            selectedRow_ = row;
            menu_->popup(menuEvent->globalPos());
        }
        // The event ends here even when no menu was opened, so the header does not handle it as
        // well.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void AlertsTable::slotHeaderContextMenu(const QPoint& globalPosition) { menu_->popup(globalPosition); }

void AlertsTable::contextMenuEvent(QContextMenuEvent* event)
{
    // The actions are disabled in report mode. This is set again at each opening because the mode
    // can change in between.
    const bool enabled = GraphModeManager::instance()->mode != kGraphModeReport;
    for (QAction* a : {drilldown_, multiPeriod_, singlePeriod_, barChart_})
        a->setEnabled(enabled);
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= 0 && current.column() >= 0 && current.column() < 10
        && current.row() < model_->rowCount())
        menu_->popup(event->globalPos());
}

// Scrolls vertically by the least distance that shows the row and ignores the hint; the horizontal
// position stays as it is.
void AlertsTable::scrollTo(const QModelIndex& index, ScrollHint)
{
    const QRect r = visualRect(index);
    const QRect v = viewport()->rect();
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < v.top())
        bar->setValue(bar->value() - (v.top() - r.top()));
    else if (r.bottom() > v.bottom())
        bar->setValue(bar->value() + std::min(r.bottom() - v.bottom(), r.top() - v.top()));
    viewport()->update();
}

// Looks up the current row's node by name and ID in the top graph of the current model. The alerts
// are copies, so the node may be gone by now; then the user gets a message and the caller gets
// null and must stop.
Node* AlertsTable::findAlertNode()
{
    // The row is a sorted one, so the cells are read through the proxy, not the model.
    const int row = currentIndex().row();
    const QString name = proxy_->index(row, 1).data().toString();
    const QString id = proxy_->index(row, kNodeIdColumn).data().toString();
    Root* root = CurrentModelRoot();
    Node* node = nullptr;
    if (root && root->topGraph) {
        const QByteArray n = name.toUtf8(), i = id.toUtf8();
        // An empty ID is passed as null, leaving only the name to search by.
        node = FindNodeByName(root->topGraph, n.constData(), id.isEmpty() ? nullptr : i.constData());
    }
    if (!node)
        ShowMessageDialogQString(this, kMessageCritical, tr("Failed to find the node with name %1.").arg(name), nullptr,
                                 nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    return node;
}

namespace {

// Leaves the node as the only selected one. Unselecting must come before marking, or it would
// clear the new mark too. The node must not be null.
void SelectNodeAlone(Node* node)
{
    ExpandEnclosingBlocks(node);
    UnselectAll(CurrentModelRoot());
    MarkNodeSelectedCB(nullptr, node);
}

} // namespace

// Shows the alert's node in the network, switching to flow mode first if another mode is on.
// Unlike openQueries, it leaves the node selected.
void AlertsTable::slotDrilldown()
{
    Node* node = findAlertNode();
    if (!node)
        return;
    QORBQtMainWindow* window = MainWindow();
    if (window && GraphModeManager::instance()->mode != kGraphModeFlow)
        window->slotSetFlowMode();
    SelectNodeAlone(node);
    FitViewToNodes(-1, false);
    if (window)
        window->setSelectionActionsEnabled(true);
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
}

// Opens a query window for the alert's node by running the main window's own slot, which works on
// the selection. The node is therefore selected for the length of the call, and the user's view
// and selection are put back afterwards.
void AlertsTable::openQueries(QueryKind kind)
{
    Node* node = findAlertNode();
    // Leaves before painting is suspended, so a missing node cannot keep the display frozen.
    if (!node)
        return;
    GDisplayWidget* display = DisplayWidget();
    const bool map = GraphModeManager::instance()->mode == kGraphModeMap;
    MapWidget* mapWidget = map ? MapWidget::existing() : nullptr;
    // Painting stops until the selection is restored, so the temporary selection and expanded
    // blocks do not flash up.
    if (display)
        display->suspendPainting(true);
    if (mapWidget)
        mapWidget->suspendRefresh(true);
    Root* root = CurrentModelRoot();
    const BlockContextKeeper keeper(root);
    SaveViewAndSelection(root);
    SelectNodeAlone(node);
    QORBQtMainWindow* window = MainWindow();
    switch (kind) {
    case QueryKind::Multi:
        if (window)
            RunWindowSlotBody(&QORBQtMainWindow::slotNodeMulties, window, nullptr);
        break;
    case QueryKind::Single:
        if (window)
            RunWindowSlotBody(&QORBQtMainWindow::slotNodeTables, window, nullptr);
        break;
    case QueryKind::BarChart:
        if (window)
            RunWindowSlotBody(&QORBQtMainWindow::slotQueryMultiBarchartSelectedNodes, window, nullptr);
        break;
    }
    // Must come before painting resumes, and after the slot has read the selection.
    RestoreViewAndSelection(root);
    if (display)
        display->suspendPainting(false);
    if (mapWidget)
        mapWidget->suspendRefresh(false);
}

void AlertsTable::slotMultiPeriod() { openQueries(QueryKind::Multi); }
void AlertsTable::slotSinglePeriod() { openQueries(QueryKind::Single); }
void AlertsTable::slotShowBarChart() { openQueries(QueryKind::BarChart); }
