// The KPI chart tabs, the KPI bar charts and the polar chart.
#include "analysisui/kpicharts.h"

#include "console/hooks.h"
#include "kernel/create.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariokpis.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

QColor KpiToQColor(const scen::ChartColor& c) { return QColor(c.red, c.green, c.blue); }

// Collects the names of the shown KPIs from first to last, both included, in column order. The row
// fillers walk the same ranges with the same isKpiShown test, which is what keeps label i and cell
// column i on the same KPI. Change one side only and bars appear under the wrong label.
QStringList ShownKpiNames(int first, int last)
{
    QStringList names;
    for (int k = first; k <= last; ++k)
        if (RiskManager::instance()->isKpiShown(k))
            names << QString::fromUtf8(scen::KpiColumnNames[k]);
    return names;
}

QStringList ScenarioTexts(const QString& name)
{
    QStringList texts;
    RiskManager::instance()->scenarioKpiValues(name, texts, true);
    return texts;
}

} // namespace

// ---------------------------------------------------------------- bar charts

KpisBarChartView::KpisBarChartView(QWidget* parent, const char* name) : QWidget(parent)
{
    // A null name leaves the object name unset, so no string is built from a null pointer.
    if (name)
        setObjectName(QString::fromUtf8(name));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 0, 20, 0);
    // setupChart creates the chart's widget, so it has to run before that widget is put into the
    // grid. The grid has four columns: revenue/margin takes one and plan metrics three in the top
    // row, and costs spans all four below.
    setupChart(charts_[PlanMetrics], tr("Plan Metrics"), 30, -2);
    setupChart(charts_[RevenueMargin], tr("Plan Revenue/Margin"), 40, 0);
    grid->addWidget(charts_[RevenueMargin].widget, 0, 0);
    grid->addWidget(charts_[PlanMetrics].widget, 0, 1, 1, 3);
    setupChart(charts_[Costs], tr("Costs"), 40, 0);
    grid->addWidget(charts_[Costs].widget, 1, 0, 1, 4);

    if (QORBQtMainWindow* window = MainWindow())
        connect(window, &QORBQtMainWindow::loadKpisDataSignal, this, &KpisBarChartView::loadKpisDataSlot);
    RiskManager* risk = RiskManager::instance();
    // The lambda drops the colour the signal carries, because the slot takes only the scenario
    // name. Passing this as context ends the connection when the view is destroyed.
    connect(risk, &RiskManager::changeScenarioColorSignal, this,
            [this](const QString& scenario, const scen::ChartColor&) { changeScenarioColorSlot(scenario); });
    connect(NotificationManager::instance(), &NotificationManager::KPIResultChangedSignal, this,
            &KpisBarChartView::updateScenarioKpiDataSlot);
    connect(risk, &RiskManager::removeChartScenarioSignal, this, &KpisBarChartView::removeChartScenarioSlot);
    connect(risk, &RiskManager::addNewChartScenarioSignal, this, &KpisBarChartView::newScenarioInModelSlot);
    connect(risk, &RiskManager::duplicateScenarioSignal, this, &KpisBarChartView::duplicateScenarioInModelSlot);
    connect(risk, &RiskManager::updateShownKpisSignal, this, &KpisBarChartView::updateShownKpisSlot);
}

// Each chart widget keeps pointers to the params and data inside charts_. Those members are
// destroyed before the QWidget base deletes its children, so the widgets are deleted here while
// what they point to still exists. A deleted child leaves its parent's list, so it is not deleted
// a second time.
KpisBarChartView::~KpisBarChartView()
{
    for (ChartParts& chart : charts_)
        delete chart.widget;
}

// Sets the fixed look of one bar chart and creates its widget over the chart's own params and
// data. From then on a change to these objects shows after widget->update(), with no need to hand
// them over again. Row colours, labels and cells come later, from loadKpisData.
void KpisBarChartView::setupChart(ChartParts& chart, const QString& title, int leadingLeft, int datasetGap)
{
    KDChartParams& p = chart.params;
    p.setChartType(KDChartParams::Bar);
    p.threeDBars = true;
    p.threeDBarDepth = 0.3;
    p.legendShown = false;
    p.printDataValues = false;
    p.axis(1).labelsVisible = true;
    p.globalLeadingLeft = leadingLeft;
    p.datasetGap = datasetGap;
    chart.title = title;
    p.headerText = title;
    QFont header = font();
    header.setWeight(QFont::Bold);
    // The size is only capped, never raised. A font specified in pixels reports a point size of -1
    // and so passes unchanged.
    if (header.pointSize() > 10)
        header.setPointSize(10);
    p.headerFont = header;
    // Both axes get a copy of the ordinate's parameters, so the abscissa starts with the same font
    // and visibility. Its label texts are set separately at each load.
    KDChartAxisParams axis = p.axis(1);
    QFont labels = font();
    if (labels.pointSize() > 8)
        labels.setPointSize(8);
    axis.labelsFont = labels;
    axis.labelsFontUseRelSize = false;
    p.setAxisParams(0, axis);
    p.setAxisParams(1, axis);
    chart.widget = new KDChartWidget(&chart.params, &chart.data, this);
    chart.widget->setAutoFillBackground(true);
    QPalette pal = chart.widget->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    chart.widget->setPalette(pal);
}

void KpisBarChartView::emptyChart(ChartParts& chart)
{
    chart.data.clearAllCells();
    chart.params.setChartType(KDChartParams::NoType);
    chart.widget->update();
}

// Requests a reload that survives the view being hidden: loadKpisData returns early while it is
// invisible and leaves the flag set, and the next showEvent picks it up.
void KpisBarChartView::markAndLoad()
{
    reloadPending_ = true;
    loadKpisData();
}

void KpisBarChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (reloadPending_)
        loadKpisData();
}

// Rebuilds all three charts from the current scenarios and shown KPIs, one row per scenario and
// one column per shown KPI. Does nothing unless the view is visible and a reload is pending. Chart
// type, table size and labels are set first, then the rows are filled.
void KpisBarChartView::loadKpisData()
{
    if (!isVisible() || !reloadPending_)
        return;
    RiskManager* risk = RiskManager::instance();
    const QStringList names = risk->kpiScenarioNames();
    const int n = static_cast<int>(names.size());
    // With no scenarios the charts are blanked and the pending flag stays set, so the next show
    // tries again.
    if (n == 0) {
        for (ChartParts& chart : charts_)
            emptyChart(chart);
        return;
    }
    // Prepares one chart for n rows and one column per label; an empty label list turns the chart
    // off. The cells are cleared before expand because expand keeps the contents of cells inside
    // both sizes, and old values would otherwise stay in the table.
    auto setUp = [n](ChartParts& chart, const QStringList& labels) {
        if (labels.isEmpty()) {
            chart.data.clearAllCells();
            chart.params.setChartType(KDChartParams::NoType);
        } else {
            chart.data.clearAllCells();
            chart.params.setChartType(KDChartParams::Bar);
            chart.data.expand(n, static_cast<int>(labels.size()));
            chart.params.axis(0).labelTexts = labels;
        }
        chart.widget->update();
    };
    const QStringList revenueMargin = ShownKpiNames(1, 2);
    // The value KPIs are columns 1 to 10, split over the revenue/margin and costs charts, so a
    // count of zero blanks both. The percent KPIs, columns 11 to 14, are handled on their own
    // below.
    if (risk->shownValueKpiCount() == 0) {
        emptyChart(charts_[Costs]);
        emptyChart(charts_[RevenueMargin]);
    } else {
        setUp(charts_[Costs], ShownKpiNames(3, 10));
        setUp(charts_[RevenueMargin], revenueMargin);
    }
    const int p = risk->shownPercentKpiCount();
    setUp(charts_[PlanMetrics], p > 0 ? ShownKpiNames(11, 14) : QStringList());
    for (int r = 0; r < n; ++r) {
        const QColor color = KpiToQColor(risk->scenarioColor(names[r]));
        const QStringList texts = ScenarioTexts(names[r]);
        // Taking the shown revenue and margin KPIs off the shown value KPIs leaves the number of
        // cost KPIs. With 5 value KPIs shown, 2 of them revenue and margin, 3 cost columns are
        // left to fill.
        if (risk->shownValueKpiCount() - revenueMargin.size() > 0) {
            charts_[Costs].params.setDataColor(r, color);
            fillCostsRow(r, texts);
        }
        if (!revenueMargin.isEmpty()) {
            charts_[RevenueMargin].params.setDataColor(r, color);
            fillRevenueMarginRow(r, texts);
        }
        if (p > 0) {
            charts_[PlanMetrics].params.setDataColor(r, color);
            fillPlanMetricsRow(r, texts);
        }
    }
    // update() only schedules a paint, so the requests already made in setUp do not draw
    // half-filled tables: painting waits until control is back in the event loop.
    for (ChartParts& chart : charts_)
        chart.widget->update();
    reloadPending_ = false;
}

// Reads the number at the start of a text and ignores what follows, so "12.5 %" gives 12.5 and
// "-3e2 x" gives -300. A text without a leading number gives 0. The pattern is static, so it is
// compiled once.
double KpisBarChartView::leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Fills one row with the shown KPIs of a column range. The texts start at KPI 1, hence texts[k -
// 1], while the cell column advances only for shown KPIs: with 3 and 5 shown and 4 hidden, KPI 5
// reads texts[4] and lands in column 1. A missing text gives 0.
void KpisBarChartView::fillGroupRow(ChartParts& chart, int first, int last, int row, const QStringList& texts)
{
    int column = 0;
    for (int k = first; k <= last; ++k)
        if (RiskManager::instance()->isKpiShown(k))
            chart.data.setCell(row, column++, k - 1 < texts.size() ? leadingNumber(texts[k - 1]) : 0.0);
    chart.params.headerText = chart.title;
}

void KpisBarChartView::fillCostsRow(int row, const QStringList& texts) { fillGroupRow(charts_[Costs], 3, 10, row, texts); }

void KpisBarChartView::fillPlanMetricsRow(int row, const QStringList& texts)
{
    fillGroupRow(charts_[PlanMetrics], 11, 14, row, texts);
}

void KpisBarChartView::fillRevenueMarginRow(int row, const QStringList& texts)
{
    // A text that does not convert counts as 0, so both shown KPIs always get a cell.
    double values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double v = i < texts.size() ? texts[i].toDouble(&ok) : 0.0;
        values[i] = ok ? v : 0.0;
    }
    const bool anyPositive = values[0] > 0 || values[1] > 0;
    const bool allZero = values[0] == 0 && values[1] == 0;
    const bool someZero = values[0] == 0 || values[1] == 0;
    // Applies when one value is negative and the other zero: {-500, 0} becomes {-500, 0.0000001},
    // so the row holds a positive value. {500, 0} and {0, 0} stay as they are. Both values take
    // part in the test even when only one KPI is shown.
    if (!anyPositive && !allZero && someZero)
        for (double& v : values)
            if (v == 0)
                v = 0.0000001;
    ChartParts& chart = charts_[RevenueMargin];
    int column = 0;
    for (int k = 1; k <= 2; ++k)
        if (RiskManager::instance()->isKpiShown(k))
            chart.data.setCell(row, column++, values[k - 1]);
    chart.params.headerText = chart.title;
}

// Refreshes the cells in place and turns off charts without columns. Row colours and axis labels
// are not touched; they remain as loadKpisData last set them. Unlike a load, this runs whether or
// not the view is visible.
void KpisBarChartView::updateValues()
{
    RiskManager* risk = RiskManager::instance();
    const QStringList names = risk->kpiScenarioNames();
    const int n = static_cast<int>(names.size());
    const int p = risk->shownPercentKpiCount();
    ChartParts& metrics = charts_[PlanMetrics];
    if (p > 0) {
        metrics.data.clearAllCells();
        metrics.data.expand(n, p);
        for (int r = 0; r < n; ++r)
            fillPlanMetricsRow(r, ScenarioTexts(names[r]));
    } else {
        metrics.params.setChartType(KDChartParams::NoType);
    }
    metrics.widget->update();
    const int c = static_cast<int>(ShownKpiNames(3, 10).size());
    const int m = static_cast<int>(ShownKpiNames(1, 2).size());
    if (c == 0) {
        charts_[Costs].params.setChartType(KDChartParams::NoType);
        charts_[RevenueMargin].params.setChartType(KDChartParams::NoType);
    } else {
        charts_[Costs].data.clearAllCells();
        charts_[Costs].data.expand(n, c);
        for (int r = 0; r < n; ++r)
            fillCostsRow(r, ScenarioTexts(names[r]));
        if (m == 0) {
            charts_[RevenueMargin].params.setChartType(KDChartParams::NoType);
        } else {
            charts_[RevenueMargin].data.clearAllCells();
            charts_[RevenueMargin].data.expand(n, m);
            for (int r = 0; r < n; ++r)
                fillRevenueMarginRow(r, ScenarioTexts(names[r]));
        }
    }
    charts_[Costs].widget->update();
    charts_[RevenueMargin].widget->update();
}

// Finds the bar under a point given in this view's coordinates and builds its tip, or returns an
// empty string between bars. The regions come from each chart's last paint, in that chart widget's
// coordinates, so the point is mapped per chart. The first region that contains it wins.
QString KpisBarChartView::valueTipAt(const QPoint& position) const
{
    const QStringList names = RiskManager::instance()->kpiScenarioNames();
    for (Chart which : {PlanMetrics, Costs, RevenueMargin}) {
        const ChartParts& chart = charts_[which];
        const QPoint local = chart.widget->mapFrom(this, position);
        for (const KDChartDataRegion& region : chart.widget->dataRegions()) {
            if (!region.contains(local))
                continue;
            double v = DBL_MIN;
            if (!chart.data.cellCoord(region.row, region.col, &v))
                v = DBL_MIN;
            // The scenario list is read now but the regions date from the last paint, so a row may
            // lie past the end of a list that has shrunk since; the name is then left empty.
            const QString scenario = region.row < names.size() ? names[region.row] : QString();
            // Plan metrics show up to six significant digits and a percent sign, as in "A: 12.5%";
            // the other two charts use fixed notation with GetPrecision() decimals.
            if (which == PlanMetrics)
                return scenario + QStringLiteral(": ") + QString::number(v, 'g', 6) + QStringLiteral("%");
            return scenario + QStringLiteral(": ") + QString::number(v, 'f', static_cast<int>(GetPrecision()));
        }
    }
    return QString();
}

// The chart widgets do not handle tool tip events themselves, so Qt passes them up to this view
// with the position translated to its coordinates. An empty tip is passed on too, since that hides
// one still showing.
bool KpisBarChartView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        ShowChartValueTip(help->globalPos(), valueTipAt(help->pos()), this);
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- polar chart

KpisPolarChartView::KpisPolarChartView(QWidget* parent) : QScrollArea(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setupChart();
    widget_ = new KDChartWidget(&params_, &data_, this);
    widget_->setAutoFillBackground(true);
    QPalette wp = widget_->palette();
    wp.setColor(QPalette::Base, Qt::white);
    wp.setColor(QPalette::Window, Qt::white);
    widget_->setPalette(wp);
    layout->addWidget(widget_, 1);

    if (QORBQtMainWindow* window = MainWindow())
        connect(window, &QORBQtMainWindow::loadKpisDataSignal, this, &KpisPolarChartView::loadKpisDataSlot);
    RiskManager* risk = RiskManager::instance();
    connect(risk, &RiskManager::changeScenarioColorSignal, this,
            [this](const QString& scenario, const scen::ChartColor&) { changeScenarioColorSlot(scenario); });
    connect(NotificationManager::instance(), &NotificationManager::KPIResultChangedSignal, this,
            &KpisPolarChartView::updateScenarioKpiDataSlot);
    connect(risk, &RiskManager::removeChartScenarioSignal, this, &KpisPolarChartView::removeChartScenarioSlot);
    connect(risk, &RiskManager::addNewChartScenarioSignal, this, &KpisPolarChartView::newScenarioInModelSlot);
    connect(risk, &RiskManager::duplicateScenarioSignal, this, &KpisPolarChartView::duplicateScenarioInModelSlot);
    connect(risk, &RiskManager::updateShownKpisSignal, this, &KpisPolarChartView::updateShownKpisSlot);
}

// Sets the polar look and one label per shown KPI from column 1 on. It runs again at every load
// because the set of shown KPIs may have changed. It also sets the type to Polar, so loadKpisData
// has to decide between Polar and NoType after this call.
void KpisPolarChartView::setupChart()
{
    params_.setChartType(KDChartParams::Polar);
    params_.legendShown = false;
    params_.printDataValues = false;
    params_.polarMarker = false;
    params_.polarLineWidth = 3;
    params_.polarZeroDegreePos = -90;
    QStringList labels;
    for (int k = 1; k < scen::kKpiColumnCount; ++k)
        if (RiskManager::instance()->isKpiShown(k))
            labels << QString::fromUtf8(scen::KpiColumnNames[k]) + QStringLiteral(" ");
    QFont labelFont = params_.axis(0).labelsFont;
    labelFont.setPointSize(10);
    for (int a : {1, 0}) {
        KDChartAxisParams axis = params_.axis(a);
        axis.labelTexts = labels;
        axis.shortLabelTexts = labels;
        axis.lineWidth = 2;
        axis.labelsFont = labelFont;
        axis.labelsFontUseRelSize = false;
        axis.labelsColor = Qt::black;
        params_.setAxisParams(a, axis);
    }
}

// Reloads at every show. Loads requested while hidden return at once and leave no pending mark, so
// this is where such changes are caught up.
void KpisPolarChartView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    loadKpisData();
}

void KpisPolarChartView::updateScenarioKpiDataSlot(const QString& name)
{
    if (RiskManager::instance()->isScenarioInKpi(name))
        loadKpisData();
}

void KpisPolarChartView::newScenarioInModelSlot(const QString& name)
{
    if (RiskManager::instance()->isScenarioInKpi(name))
        loadKpisData();
}

// Reads the raw values of all scenarios, derives one range per KPI and then replaces the values by
// scaled ones. The order matters: rescaleValues overwrites the table, so the ranges must be
// computed from the raw values first, and each load must start again from the texts.
void KpisPolarChartView::loadKpisData()
{
    if (!isVisible())
        return;
    kpiRanges_.clear();
    setupChart();
    noChartData_ = true;
    RiskManager* risk = RiskManager::instance();
    const QStringList names = risk->kpiScenarioNames();
    const int n = static_cast<int>(names.size());
    // Column 0 is not plotted, so the table has one column fewer than the shown count; std::max
    // keeps the size from going negative when nothing is shown.
    const int m = risk->shownKpiCount() - 1;
    data_.clearAllCells();
    data_.expand(n, std::max(m, 0));
    bool hasData = false;
    if (m >= 1 && n >= 1) {
        int r = 0;
        for (const QString& name : names) {
            if (!risk->isScenarioInKpi(name))
                continue;
            params_.setDataColor(r, KpiToQColor(risk->scenarioColor(name)));
            if (fillScenarioRow(r, name) > 0)
                hasData = true;
            // Rows are counted separately from the names, so a skipped scenario leaves no gap
            // between the filled rows.
            ++r;
        }
    }
    computeKpiRanges();
    rescaleValues();
    if (hasData)
        noChartData_ = false;
    params_.setChartType(noChartData_ ? KDChartParams::NoType : KDChartParams::Polar);
    widget_->update();
}

// Writes the raw values of one scenario and returns the number of columns written; 0 tells the
// caller that the row brought no data. A text that does not convert is stored as 0.
int KpisPolarChartView::fillScenarioRow(int row, const QString& name)
{
    RiskManager* risk = RiskManager::instance();
    if (!risk->isScenarioInKpi(name))
        return 0;
    const QStringList texts = ScenarioTexts(name);
    int column = 0;
    for (int k = 1; k < scen::kKpiColumnCount; ++k) {
        if (!risk->isKpiShown(k))
            continue;
        QString text = k - 1 < texts.size() ? texts[k - 1] : QString();
        if (k >= 11) {
            const int p = static_cast<int>(text.indexOf(QLatin1Char('%')));
            if (p >= 1)
                text = text.left(p - 1);
        }
        bool ok = false;
        const double v = text.toDouble(&ok);
        data_.setCell(row, column++, ok ? v : 0.0);
    }
    return column;
}

// Appends a low and a high per column, so kpiRanges_ must be empty beforehand; loadKpisData clears
// it. The low end is moved 20 percent away from the smallest value so that this value does not
// scale to 0: for 50 and 100 the range is 40 to 100, for -10 and 10 it is -12 to 10.
void KpisPolarChartView::computeKpiRanges()
{
    const int n = data_.usedRows();
    for (int c = 0; c < data_.usedCols(); ++c) {
        double low = 1e20, high = -1e20;
        for (int j = 0; j < n; ++j) {
            double v = DBL_MIN;
            if (!data_.cellCoord(j, c, &v))
                v = DBL_MIN;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (n >= 1) {
            if (low < 0)
                low *= 1.2;
            else if (low > 0)
                low *= 0.8;
        } else {
            low *= 0.8;
        }
        kpiRanges_.emplace_back(low, high);
    }
}

// Scales each KPI column by its own range so that KPIs of different size share one radial axis,
// with the column's highest value at 10. In the range 40 to 100, 50 becomes 10 * 10 / 60, about
// 1.67. With a single scenario each non-zero value lands at 10. Calling it twice would scale
// values already scaled.
void KpisPolarChartView::rescaleValues()
{
    for (int c = 0; c < data_.usedCols() && c < static_cast<int>(kpiRanges_.size()); ++c) {
        const auto [low, high] = kpiRanges_[static_cast<size_t>(c)];
        for (int j = 0; j < data_.usedRows(); ++j) {
            double v = DBL_MIN;
            if (!data_.cellCoord(j, c, &v))
                v = DBL_MIN;
            // An exact zero stays zero whatever the range, and is also kept out of the 0.5 minimum
            // below.
            if (v == 0) {
                data_.setCell(j, c, 0);
                continue;
            }
            // Equal bounds would divide by zero, so the plain magnitude is used then.
            double scaled = high == low ? std::abs(v) : std::abs((v - low) * 10 / (high - low));
            // Keeps small non-zero values visible: next to 1000, a value of 1 scales to about
            // 0.002 and is raised to 0.5.
            if (scaled < 0.5)
                scaled = 0.5;
            data_.setCell(j, c, scaled);
        }
    }
}

// Recolours without reloading, so the scaled values in the table stay valid. The chart type is set
// again from noChartData_, which keeps an empty chart turned off.
void KpisPolarChartView::changeScenarioColorSlot(const QString& name)
{
    RiskManager* risk = RiskManager::instance();
    if (risk->scenarioExists(name) && risk->scenarioHasKpiResults(name) && risk->isScenarioInKpi(name)) {
        const int row = static_cast<int>(risk->kpiScenarioNames().indexOf(name));
        if (row >= 0)
            params_.setDataColor(row, KpiToQColor(risk->scenarioColor(name)));
    }
    params_.setChartType(noChartData_ ? KDChartParams::NoType : KDChartParams::Polar);
    widget_->update();
}

// ---------------------------------------------------------------- tabs

RiskAnalysisWidget::RiskAnalysisWidget(QWidget* parent, const char* name) : QTabWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    bar_ = new KpisBarChartView(this);
    addTab(bar_, QStringLiteral("Bar"));
    polar_ = new KpisPolarChartView(this);
    addTab(polar_, QStringLiteral("Polar"));
    setTabPosition(QTabWidget::South);
    // Connected only after both tabs are in: the first addTab makes its tab current and emits
    // currentChanged, which would overwrite the stored kpiChartType with 0. The tab order matters
    // too, as the stored type is the tab index, 0 for bar and 1 for polar.
    connect(this, &QTabWidget::currentChanged, this, qOverload<int>(&RiskAnalysisWidget::currentChartChangedSlot));
    RiskManager* risk = RiskManager::instance();
    connect(risk, &RiskManager::addScenarioSignal, this, &RiskAnalysisWidget::newScenarioInModelSlot);
    connect(risk, &RiskManager::updateShownKpisSignal, this, qOverload<>(&RiskAnalysisWidget::currentChartChangedSlot));
}

// Stores the chosen tab and passes the change on. An index of -1, which QTabWidget reports when it
// has no tab, is stored as 0 because the field is unsigned, while the signal carries the index
// unchanged.
void RiskAnalysisWidget::currentChartChangedSlot(int index)
{
    RiskManager::instance()->kpiChartType = static_cast<uint32_t>(std::max(index, 0));
    emit changeKpisChartSignal(index);
}

// Goes the other way and selects the stored tab. If that changes the current tab, the overload
// above runs and stores the same index again; setting an unchanged index emits nothing, so the two
// do not loop.
void RiskAnalysisWidget::currentChartChangedSlot()
{
    setCurrentIndex(static_cast<int>(RiskManager::instance()->kpiChartType));
}
