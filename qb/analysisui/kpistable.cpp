// The KPI table, its model over the risk manager and its sort proxy.
#include "analysisui/kpistable.h"

#include "analysisui/kpicharts.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariokpis.h"
#include "shell/gui/mainwindow.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHeaderView>

namespace {

// Presents the risk manager's scenarios and shown KPIs as a sortable table.
// KpisTableModel::reload() copies headers, names and value texts, and the model answers from these
// copies, except for the scenario colour, which it asks for each time a swatch is drawn. Signals
// from the main window, the chart page, the notification manager and the risk manager all end in
// reload(). The view works on the sort proxy, so its row numbers are not the model's.
QPixmap Swatch(const QColor& color)
{
    QPixmap pixmap(15, 15);
    pixmap.fill(color);
    return pixmap;
}

QColor ToQColor(const scen::ChartColor& c) { return QColor(c.red, c.green, c.blue); }

} // namespace

KpisTableModel::KpisTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rebuilds everything between beginResetModel() and endResetModel(), so that attached views and
// the proxy drop their old indexes. The first header label must belong to the scenario name,
// because data() gives column 0 to the name and column 1 to the first shown value.
void KpisTableModel::reload()
{
    beginResetModel();
    scenarioValues.clear();
    scenarioNames.clear();
    RiskManager* risk = RiskManager::instance();
    headerLabels = risk->kpiNames(false);
    for (const QString& name : risk->kpiScenarioNames()) {
        // Creates the map entry at once, so a scenario keeps its row even when none of its KPIs is
        // shown.
        std::vector<QString>& values = scenarioValues[name];
        values.clear();
        QStringList texts;
        risk->scenarioKpiValues(name, texts, true);
        // KPI numbers start at 1 and the texts at 0. With three texts and KPIs 1 and 3 shown,
        // values gets texts[0] and texts[2], which appear in columns 1 and 2.
        for (int k = 1; k <= texts.size() && k < scen::kKpiColumnCount; ++k)
            if (risk->isKpiShown(k))
                values.push_back(texts[k - 1]);
        scenarioNames << name;
    }
    endResetModel();
}

// Counts the map's keys, while data() takes the name from scenarioNames; the two agree as long as
// scenario names are unique.
int KpisTableModel::rowCount(const QModelIndex&) const { return static_cast<int>(scenarioValues.size()); }

int KpisTableModel::columnCount(const QModelIndex&) const { return static_cast<int>(headerLabels.size()); }

QVariant KpisTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount()
        || index.row() >= scenarioNames.size())
        return QVariant();
    const QString& name = scenarioNames[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (c == 0)
            return name;
        // In this const method operator[] returns a copy, kept alive by the reference, and a
        // missing name gives an empty vector without being inserted.
        const std::vector<QString>& values = scenarioValues[name];
        // A scenario with fewer values than the header has columns leaves the remaining cells
        // empty.
        return c <= static_cast<int>(values.size()) ? QVariant(values[static_cast<size_t>(c - 1)]) : QVariant();
    }
    case Qt::DecorationRole:
        return c == 0 ? QVariant(Swatch(ToQColor(RiskManager::instance()->scenarioColor(name)))) : QVariant();
    case Qt::TextAlignmentRole:
        return c == 0 || (c >= 11 && c <= 14) ? int(Qt::AlignLeft) : int(Qt::AlignRight);
    default:
        return QVariant();
    }
}

QVariant KpisTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section >= 0 && section < headerLabels.size() ? tr(headerLabels[section].toUtf8().constData()) : QVariant();
    if (role == Qt::DecorationRole && section != 0 && section != 3 && section < 11)
        return Swatch(QApplication::palette().color(QPalette::Active, QPalette::Button));
    return QVariant();
}

bool KpiTableSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString l = sourceModel()->data(left, Qt::DisplayRole).toString();
    const QString r = sourceModel()->data(right, Qt::DisplayRole).toString();
    const int c = left.column();
    if (c >= 1 && c <= 10) {
        bool lok = false, rok = false;
        const double lv = l.toDouble(&lok), rv = r.toDouble(&rok);
        // A text that does not convert sorts after every number; two such texts compare as text.
        if (lok && rok)
            return lv < rv;
        // Exactly one side is a number here: the result is true when that is the left one, which
        // keeps the order consistent when the sides are swapped.
        if (lok != rok)
            return lok;
        return QString::localeAwareCompare(l, r) < 0;
    }
    // Cutting two characters turns "97.50 %" into "97.50". For a text shorter than that the count
    // is negative, and left() then returns the whole text.
    if (c >= 11 && c <= 14)
        return QString::localeAwareCompare(l.left(l.size() - 2), r.left(r.size() - 2)) < 0;
    return QString::localeAwareCompare(l, r) < 0;
}

// Does not load by itself: the table stays empty until one of the connected signals calls
// reload().
KpisTable::KpisTable(QWidget* parent) : QTableView(parent)
{
    proxy_ = new KpiTableSortFilterProxyModel(this);
    model_ = new KpisTableModel(this);
    // Makes the proxy sort again when the model changes, so a reload keeps the user's chosen
    // order.
    proxy_->setDynamicSortFilter(true);
    proxy_->setSourceModel(model_);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();

    connect(this, &QTableView::doubleClicked, this, &KpisTable::setScenarioChartColorSlot);
    QORBQtMainWindow* window = MainWindow();
    if (window) {
        // The chart page must already exist when the table is built, or its tab changes are not
        // connected.
        if (auto* charts = qobject_cast<RiskAnalysisWidget*>(window->kpisViewWidget()))
            connect(charts, &RiskAnalysisWidget::changeKpisChartSignal, this, &KpisTable::changeKpisChartSlot);
        connect(window, &QORBQtMainWindow::loadKpisDataSignal, this, &KpisTable::loadKpisDataSlot);
    }
    connect(NotificationManager::instance(), &NotificationManager::KPIResultChangedSignal, this,
            &KpisTable::updateScenarioDataSlot);
    RiskManager* risk = RiskManager::instance();
    connect(risk, &RiskManager::renameScenarioSignal, this, &KpisTable::scenarioRenamedInModelSlot);
    connect(risk, &RiskManager::addNewChartScenarioSignal, this, &KpisTable::newScenarioInModelSlot);
    connect(risk, &RiskManager::removeChartScenarioSignal, this, &KpisTable::removeChartScenarioSlot);
    connect(risk, &RiskManager::duplicateScenarioSignal, this, &KpisTable::duplicateScenarioInModelSlot);
    connect(risk, &RiskManager::updateShownKpisSignal, this, &KpisTable::updateShownKpisSlot);

    setModel(proxy_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

void KpisTable::setScenarioChartColorSlot(const QModelIndex& index)
{
    QORBQtMainWindow* window = MainWindow();
    if (index.column() != 0 || !window || !qobject_cast<RiskAnalysisWidget*>(window->kpisViewWidget()))
        return;
    // The index comes from the view and so counts sorted rows; reading the name through it finds
    // the right scenario under any sort order.
    const QString name = index.data(Qt::DisplayRole).toString();
    RiskManager* risk = RiskManager::instance();
    const QColor chosen = QColorDialog::getColor(ToQColor(risk->scenarioColor(name)), this);
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    // The colour is saved with the model: a new one is a change to save.
    if (chosen.rgb() != ToQColor(risk->scenarioColor(name)).rgb()) SetModelModified(true);
    risk->setScenarioColor(name, scen::ChartColor::rgb(chosen.red(), chosen.green(), chosen.blue()));
    // None of the signals connected in the constructor reports a colour change, so the swatch is
    // refreshed from here.
    model_->reload();
}
