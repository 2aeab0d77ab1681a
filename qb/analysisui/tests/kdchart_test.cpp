// The chart layer's data model (cells, property sets, ordinate scale and labels, the regions a paint
// leaves), the Qt Charts chart it builds (series, sets, geometry behind the regions), what it paints
// over that chart, and the query bar chart's data rows and axes.
#include "analysisui/barchart.h"
#include "analysisui/kdchart.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtWidgets/QApplication>

#include <cfloat>

namespace {

class ChartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "kdchart_test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

// The bar chart painted over a white image, flat or with the bars' depth (0.3 of a bar's width); its
// data regions.
QList<KDChartDataRegion> PaintBars(KDChartParams& params, const KDChartVectorTableData& data, bool threeD,
                                   QImage* image)
{
    params.threeDBars = threeD;
    params.threeDBarDepth = 0.3;
    image->fill(Qt::white);
    QList<KDChartDataRegion> regions;
    QPainter painter(image);
    KDChartWidget::paintChart(&painter, params, data, &regions, image->rect());
    return regions;
}

QList<KDChartDataRegion> Paint(const KDChartParams& params, const KDChartVectorTableData& data, QSize size = {400, 300})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QList<KDChartDataRegion> regions;
    KDChartWidget::paintChart(&painter, params, data, &regions, QRect(QPoint(0, 0), size));
    return regions;
}

template <typename T>
std::vector<T*> SeriesOf(QChart* chart)
{
    std::vector<T*> found;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s))
            found.push_back(t);
    return found;
}

// Whether any pixel of the box is near black (text is drawn black; grid lines, bars and their outlines
// are not).
bool HasDarkPixel(const QImage& image, const QRect& box)
{
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (const QColor c = image.pixel(x, y); std::max({c.red(), c.green(), c.blue()}) < 100)
                return true;
    return false;
}

std::vector<BarChartSample> Samples(std::initializer_list<double> values)
{
    std::vector<BarChartSample> samples;
    int i = 0;
    for (double v : values) {
        BarChartSample s;
        s.value = v;
        s.label = QStringLiteral("P%1  ").arg(++i);
        samples.push_back(s);
    }
    return samples;
}

} // namespace

TEST_F(ChartTest, TableCellsKeepValuesAndIdsAcrossExpand)
{
    KDChartVectorTableData data;
    data.expand(2, 2);
    data.setCell(0, 0, 1.5, 3);
    data.setCell(1, 1, -2);
    data.setCell(5, 5, 9);  // outside: ignored
    data.expand(3, 4);
    double v = 0;
    ASSERT_TRUE(data.cellCoord(0, 0, &v));
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(data.cellPropertySet(0, 0), 3);
    ASSERT_TRUE(data.cellCoord(1, 1, &v));
    EXPECT_EQ(v, -2);
    EXPECT_FALSE(data.cellCoord(2, 3, &v));
    data.expand(1, 1);
    EXPECT_FALSE(data.cellCoord(1, 1, &v));
    data.clearAllCells();
    EXPECT_EQ(data.usedRows(), 1);
    EXPECT_FALSE(data.cellCoord(0, 0, &v));
}

TEST_F(ChartTest, PropertySetsAreNumberedFromOneAndRewritable)
{
    KDChartParams params;
    KDChartPropertySet set;
    set.barColorDefined = true;
    set.barColor = Qt::green;
    const int first = params.registerProperties(set);
    const int second = params.registerProperties(KDChartPropertySet());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    KDChartPropertySet read;
    ASSERT_TRUE(params.properties(first, &read));
    EXPECT_EQ(read.barColor, QColor(Qt::green));
    read.extraLinesLength = -110;
    ASSERT_TRUE(params.setProperties(first, read));
    ASSERT_TRUE(params.properties(first, &read));
    EXPECT_EQ(read.extraLinesLength, -110);
    EXPECT_FALSE(params.properties(7, &read));
    EXPECT_FALSE(params.setProperties(-1, read));
}

TEST_F(ChartTest, OrdinateScales)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        KDChartAxisParams::CalcMode mode;
        double start, end, step;
        const char* first;
        const char* last;
    } cases[] = {
        {"automatic over 10 and 20, the largest double left out", {10, 20, DBL_MAX}, KDChartAxisParams::CalcAutomatic, 0, 20, 5, "0.00", "20.00"},
        {"negative values reach below zero", {-30, 40}, KDChartAxisParams::CalcAutomatic, -40, 40, 20, "-40.00", "40.00"},
        {"all zero still has a scale", {0, 0}, KDChartAxisParams::CalcAutomatic, 0, 1, 0.2, "0.00", "1.00"},
        {"fixed", {5}, KDChartAxisParams::CalcFixed, 0, 1250, 250, "0.00", "1250.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KDChartParams params;
        KDChartVectorTableData data(1, static_cast<int>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            data.setCell(0, static_cast<int>(i), c.values[i]);
        params.axis(1).calcMode = c.mode;
        params.axis(1).start = 0;
        params.axis(1).end = 1250;
        params.axis(1).step = 250;
        const KDChartOrdinate o = ComputeOrdinate(params, data);
        EXPECT_DOUBLE_EQ(o.start, c.start);
        EXPECT_DOUBLE_EQ(o.end, c.end);
        EXPECT_DOUBLE_EQ(o.step, c.step);
        EXPECT_EQ(o.labels.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(o.labels.last(), QString::fromLatin1(c.last));
    }
}

TEST_F(ChartTest, PaintLeavesOneRegionPerDrawnBar)
{
    KDChartParams params;
    KDChartVectorTableData data(3, 4);
    data.setCell(0, 0, 5);
    data.setCell(0, 1, 7);
    data.setCell(1, 2, 3);
    params.setRowSourceMode(2, KDChartParams::ExtraLinesAnchor);
    data.setCell(2, 3, 4);  // an anchor row draws no bar
    KDChartPropertySet hidden;
    hidden.showBarDefined = true;
    hidden.showBar = false;
    data.setCell(1, 3, 6, params.registerProperties(hidden));
    const QList<KDChartDataRegion> regions = Paint(params, data);
    ASSERT_EQ(regions.size(), 3);
    EXPECT_EQ(regions[0].row, 0);
    EXPECT_EQ(regions[0].col, 0);
    EXPECT_EQ(regions[2].row, 1);
    EXPECT_EQ(regions[2].col, 2);
    // A taller value gives a taller bar; bars of one column do not overlap.
    EXPECT_GT(regions[1].region.height(), regions[0].region.height());
    params.setChartType(KDChartParams::NoType);
    EXPECT_TRUE(Paint(params, data).isEmpty());
}

TEST_F(ChartTest, BarChartColoursByBoundsAndMarksBoth)
{
    KDChartBridge chart(nullptr, nullptr);
    std::vector<BarChartSample> samples = Samples({120, 20});
    for (BarChartSample& s : samples) {
        s.hasLower = s.hasUpper = true;
        s.lower = 50;
        s.upper = 100;
    }
    chart.fillSamples(samples);
    const KDChartVectorTableData& data = chart.chartData();
    ASSERT_EQ(data.usedRows(), 3);
    ASSERT_EQ(data.usedCols(), 2);
    EXPECT_EQ(data.cellPropertySet(0, 0), chart.aboveMaxBar());
    EXPECT_EQ(data.cellPropertySet(0, 1), chart.belowMinBar());
    for (int c = 0; c < 2; ++c) {
        double lower = 0, upper = 0;
        ASSERT_TRUE(data.cellCoord(1, c, &lower));
        ASSERT_TRUE(data.cellCoord(2, c, &upper));
        EXPECT_EQ(lower, 50);
        EXPECT_EQ(upper, 100);
        EXPECT_EQ(data.cellPropertySet(1, c), chart.boundMark());
    }
    KDChartPropertySet mark;
    ASSERT_TRUE(chart.chartParams().properties(chart.boundMark(), &mark));
    EXPECT_EQ(mark.extraLinesLength, -550);
    EXPECT_EQ(chart.labels(), QStringList({"P1  ", "P2  "}));
}

TEST_F(ChartTest, BarChartInfiniteBoundsDrawNoMark)
{
    KDChartBridge chart(nullptr, nullptr);
    std::vector<BarChartSample> samples = Samples({150});
    samples[0].hasLower = samples[0].hasUpper = true;
    samples[0].lower = -1e20;
    samples[0].upper = 1e20;
    chart.fillSamples(samples);
    EXPECT_EQ(chart.chartData().cellPropertySet(0, 0), chart.normalBar());
    EXPECT_FALSE(chart.chartData().cellCoord(1, 0, nullptr));
    EXPECT_FALSE(chart.chartData().cellCoord(2, 0, nullptr));
}

TEST_F(ChartTest, BarChartInfiniteValues)
{
    {
        KDChartBridge chart(nullptr, nullptr);
        chart.fillSamples(Samples({10, 20, 1e20}));
        double v = 0;
        ASSERT_TRUE(chart.chartData().cellCoord(0, 2, &v));
        EXPECT_EQ(v, DBL_MAX);
        const KDChartOrdinate o = ComputeOrdinate(chart.chartParams(), chart.chartData());
        EXPECT_EQ(o.labels.last(), QStringLiteral("Infinity"));
        EXPECT_TRUE(chart.chartParams().solidExcessArrows);
        EXPECT_FALSE(chart.chartParams().printDataValuesForInfinite);
    }
    {
        KDChartBridge chart(nullptr, nullptr);
        chart.fillSamples(Samples({-1e20, -1e20}));
        EXPECT_FALSE(chart.chartData().cellCoord(0, 0, nullptr));
        EXPECT_FALSE(chart.chartData().cellCoord(0, 1, nullptr));
        const KDChartOrdinate o = ComputeOrdinate(chart.chartParams(), chart.chartData());
        EXPECT_EQ(o.start, 0);
        EXPECT_EQ(o.end, 1250);
        EXPECT_EQ(o.step, 250);
        EXPECT_EQ(o.labels.first(), QStringLiteral("-Infinity"));
    }
    {
        // Infinite before the first finite value: empty; the finite last value is kept.
        KDChartBridge chart(nullptr, nullptr);
        chart.fillSamples(Samples({1e20, 5}));
        double v = 0;
        EXPECT_FALSE(chart.chartData().cellCoord(0, 0, &v));
        ASSERT_TRUE(chart.chartData().cellCoord(0, 1, &v));
        EXPECT_EQ(v, 5);
        EXPECT_EQ(chart.chartParams().axis(1).calcMode, KDChartAxisParams::CalcAutomatic);
    }
    {
        KDChartBridge chart(nullptr, nullptr);
        chart.fillSamples({});
        EXPECT_EQ(chart.chartData().usedCols(), 0);
        KDChartPropertySet mark;
        ASSERT_TRUE(chart.chartParams().properties(chart.boundMark(), &mark));
        EXPECT_EQ(mark.extraLinesLength, 0);
        // No columns: axes without bars.
        chart.resize(300, 200);
        chart.renderNow();
        EXPECT_TRUE(chart.chart());
        EXPECT_TRUE(chart.dataRegions().isEmpty());
    }
}

TEST_F(ChartTest, BarChartTooltipAndZoom)
{
    KDChartScrollView view;
    view.resize(400, 300);
    auto* chart = new KDChartBridge(nullptr, view.viewport());
    view.setWidget(chart);
    view.setChart(chart);
    view.show();
    view.zoom = 2.5;
    view.fitChart();
    EXPECT_EQ(chart->width(), 1000);
    EXPECT_EQ(chart->height(), 300);
    chart->fillSamples(Samples({1234.5678}));
    chart->renderNow();
    ASSERT_EQ(chart->dataRegions().size(), 1);
    EXPECT_EQ(chart->valueTipAt(chart->dataRegions().first().region.center()), QStringLiteral("1234.57"));
    EXPECT_TRUE(chart->valueTipAt(QPoint(1, 1)).isEmpty());
}


TEST_F(ChartTest, BarsAreQtChartsBarsAndRegionsLieOnThem)
{
    // Two data rows side by side in their row colours, an anchor row with marks, a hidden and an empty cell.
    KDChartParams params;
    params.setDataColor(0, QColor(0, 114, 214));
    params.setDataColor(1, QColor(230, 120, 20));
    params.axis(0).labelTexts = QStringList({"A", "B", "C"});
    params.setRowSourceMode(2, KDChartParams::ExtraLinesAnchor);
    KDChartPropertySet hidden;
    hidden.showBarDefined = true;
    hidden.showBar = false;
    KDChartPropertySet mark;
    mark.showBarDefined = true;
    mark.showBar = false;
    mark.extraLines = true;
    mark.extraLinesLength = 40;
    mark.extraLinesWidth = 3;
    mark.extraLinesColor = QColor(154, 205, 255);
    const int hiddenId = params.registerProperties(hidden);
    const int markId = params.registerProperties(mark);
    KDChartVectorTableData data(3, 3);
    const double values[2][3] = {{30, -10, 20}, {45, 0, 0}};
    data.setCell(0, 0, 30);
    data.setCell(0, 1, -10);
    data.setCell(0, 2, 20);
    data.setCell(1, 0, 45);
    data.setCell(1, 1, 5, hiddenId);  // hidden: no bar, no region
    data.setCell(2, 0, 25, markId);
    data.setCell(2, 2, 15, markId);

    KDChartWidget widget(&params, &data);
    widget.resize(500, 320);
    widget.grab();
    QChart* chart = widget.chart();
    ASSERT_TRUE(chart);
    const std::vector<QBarSeries*> bars = SeriesOf<QBarSeries>(chart);
    ASSERT_EQ(bars.size(), 1u);
    QBarSeries* series = bars.front();
    ASSERT_EQ(series->count(), 2);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        QBarSet* set = series->barSets().at(r);
        EXPECT_EQ(set->color(), params.dataColor(r));
        ASSERT_EQ(set->count(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(set->at(c), values[r][c]);
    }
    // The marks: one line series of the mark's set, its points at the anchor cells.
    const std::vector<QLineSeries*> lines = SeriesOf<QLineSeries>(chart);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front()->points(), QList<QPointF>({QPointF(0, 25), QPointF(2, 15)}));
    EXPECT_EQ(lines.front()->markerSize(), 40);
    EXPECT_FALSE(lines.front()->lightMarker().isNull());

    // One region per drawn bar; its centre maps back to its column, its row's side of the column, and
    // a value between zero and the cell's value.
    const QList<KDChartDataRegion>& regions = widget.dataRegions();
    ASSERT_EQ(regions.size(), 4);
    for (const KDChartDataRegion& region : regions) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(region.row).arg(region.col).toStdString());
        const QPointF at = chart->mapToValue(QPointF(region.region.center()), series);
        EXPECT_EQ(qRound(at.x()), region.col);
        EXPECT_EQ(at.x() > region.col, region.row == 1);
        double v = 0;
        ASSERT_TRUE(data.cellCoord(region.row, region.col, &v));
        EXPECT_GE(at.y(), std::min(v, 0.0));
        EXPECT_LE(at.y(), std::max(v, 0.0));
        EXPECT_TRUE(chart->plotArea().adjusted(-1, -1, 1, 1).contains(QRectF(region.region)));
    }
    // The ordinate's labels are our own scale's.
    const KDChartOrdinate ordinate = ComputeOrdinate(params, data);
    const QPointF top = chart->mapToValue(chart->plotArea().topLeft(), series);
    const QPointF bottom = chart->mapToValue(chart->plotArea().bottomLeft(), series);
    EXPECT_NEAR(top.y(), ordinate.end, 1e-6);
    EXPECT_NEAR(bottom.y(), ordinate.start, 1e-6);
}

TEST_F(ChartTest, OneDataRowStacksOneSetPerBarColour)
{
    // The query bar chart: green, red and yellow bars, each column in the set of its colour only.
    KDChartBridge chart(nullptr, nullptr);
    chart.resize(600, 400);
    std::vector<BarChartSample> samples = Samples({120, 20, 75, 90});
    for (BarChartSample& s : samples) {
        s.hasLower = s.hasUpper = true;
        s.lower = 50;
        s.upper = 100;
    }
    chart.fillSamples(samples);
    chart.renderNow();
    ASSERT_TRUE(chart.chart());
    const std::vector<QStackedBarSeries*> stacked = SeriesOf<QStackedBarSeries>(chart.chart());
    ASSERT_EQ(stacked.size(), 1u);
    const QList<QBarSet*> sets = stacked.front()->barSets();
    ASSERT_EQ(sets.size(), 3);
    const QColor colours[] = {Qt::red, Qt::yellow, Qt::green};
    const double expected[3][4] = {{120, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 75, 90}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sets[k]->color(), colours[k]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sets[k]->at(c), expected[k][c]);
    }
    // Both bounds of every column are marks of the one mark set.
    const std::vector<QLineSeries*> marks = SeriesOf<QLineSeries>(chart.chart());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front()->count(), 8);
    ASSERT_EQ(chart.dataRegions().size(), 4);
    for (const KDChartDataRegion& region : chart.dataRegions()) {
        const QPointF at = chart.chart()->mapToValue(QPointF(region.region.center()), stacked.front());
        EXPECT_EQ(qRound(at.x()), region.col);
        EXPECT_EQ(chart.valueTipAt(region.region.center()), QString::number(samples[region.col].value, 'g', 6));
    }
}

TEST_F(ChartTest, BeyondTheScaleKeepsRegionAndArrowButNoTextWhenInfinite)
{
    // A fixed scale of 0 to 100: 50 inside, 150 beyond it, the largest double (infinite) beyond it.
    KDChartParams params;
    params.setDataColor(0, QColor(0, 0, 255));
    params.axis(1).calcMode = KDChartAxisParams::CalcFixed;
    params.axis(1).start = 0;
    params.axis(1).end = 100;
    params.axis(1).step = 20;
    params.printDataValues = true;
    params.printDataValuesForInfinite = false;
    params.solidExcessArrows = true;
    params.globalLeadingTop = 60;
    KDChartVectorTableData data(1, 8);
    data.setCell(0, 1, 50);
    data.setCell(0, 3, 150);
    data.setCell(0, 5, DBL_MAX);
    QImage image(480, 360, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QList<KDChartDataRegion> regions;
    {
        QPainter painter(&image);
        KDChartWidget::paintChart(&painter, params, data, &regions, image.rect());
    }
    ASSERT_EQ(regions.size(), 3);
    const QRect inside = regions[0].region, beyond = regions[1].region, infinite = regions[2].region;
    EXPECT_EQ(regions[2].col, 5);
    // Both bars beyond the scale end at its top, where the plot ends.
    EXPECT_EQ(beyond.top(), infinite.top());
    EXPECT_LT(beyond.top(), inside.top());
    EXPECT_GT(infinite.height(), inside.height());
    const int arrow = beyond.width() / 2;
    for (const QRect& bar : {beyond, infinite}) {
        // The arrow: the bar's colour just above its end, up to about half the bar's width.
        EXPECT_EQ(QColor(image.pixel(bar.center().x(), bar.top() - 2)), QColor(0, 0, 255));
        EXPECT_EQ(QColor(image.pixel(bar.center().x(), bar.top() - arrow + 3)), QColor(0, 0, 255));
    }
    EXPECT_NE(QColor(image.pixel(inside.center().x(), inside.top() - 2)), QColor(0, 0, 255));
    // Value texts above the bar, or above its arrow; none for the infinite value.
    EXPECT_TRUE(HasDarkPixel(image, QRect(inside.center().x() - 15, inside.top() - 22, 30, 20)));
    EXPECT_TRUE(HasDarkPixel(image, QRect(beyond.center().x() - 15, beyond.top() - arrow - 22, 30, 20)));
    EXPECT_FALSE(HasDarkPixel(image, QRect(infinite.center().x() - 15, infinite.top() - arrow - 22, 30, 20 + arrow)));
    // Asked for, the infinite value gets its text too.
    params.printDataValuesForInfinite = true;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        KDChartWidget::paintChart(&painter, params, data, &regions, image.rect());
    }
    EXPECT_TRUE(HasDarkPixel(image, QRect(infinite.center().x() - 15, infinite.top() - arrow - 22, 30, 20)));
}

TEST_F(ChartTest, ValueTextsWiderThanTheirBarsShrinkToFit)
{
    // Ten columns of 10000 across 480 pixels: each bar is some 30 pixels wide, its text about twice that.
    // Shrunk, no text reaches into the gap between two bars; left as they are, they run together.
    KDChartParams params;
    params.setDataColor(0, QColor(0, 0, 255));
    params.printDataValues = true;
    params.globalLeadingTop = 60;
    KDChartVectorTableData data(1, 10);
    for (int c = 0; c < 10; ++c)
        data.setCell(0, c, 10000);
    for (const bool shrink : {true, false}) {
        params.dataValuesShrinkToFit = shrink;
        QImage image(480, 360, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QList<KDChartDataRegion> regions;
        {
            QPainter painter(&image);
            KDChartWidget::paintChart(&painter, params, data, &regions, image.rect());
        }
        ASSERT_EQ(regions.size(), 10);
        bool textInAGap = false;
        for (int c = 0; c + 1 < regions.size(); ++c) {
            const QRect left = regions[c].region, right = regions[c + 1].region;
            ASSERT_LE(left.right() + 2, right.left() - 2);
            textInAGap = textInAGap || HasDarkPixel(image, QRect(QPoint(left.right() + 2, left.top() - 30),
                                                                   QPoint(right.left() - 2, left.top() - 2)));
        }
        EXPECT_EQ(textInAGap, !shrink) << (shrink ? "shrunk" : "as they are");
        if (shrink) {  // still written: dark pixels right above the bars
            const QRect bar = regions[0].region;
            EXPECT_TRUE(HasDarkPixel(image, QRect(QPoint(bar.left(), bar.top() - 30), QPoint(bar.right(), bar.top() - 2))));
        }
    }
}

TEST_F(ChartTest, ThreeDimensionalBarsRecedeUpAndRight)
{
    // Two rows side by side, the left bar taller: each bar's top (lighter) and side (darker) recede by
    // the depth factor times its width; the right bar's front stays whole over the left one's side.
    const QColor blue(0, 114, 214), orange(230, 120, 20);
    KDChartParams params;
    params.setDataColor(0, blue);
    params.setDataColor(1, orange);
    params.globalLeadingTop = 40;
    KDChartVectorTableData data(2, 2);
    data.setCell(0, 0, 80);
    data.setCell(1, 0, 40);
    data.setCell(0, 1, 20);
    data.setCell(1, 1, 60);
    QImage flat(480, 360, QImage::Format_ARGB32), deep(480, 360, QImage::Format_ARGB32);
    const QList<KDChartDataRegion> flatRegions = PaintBars(params, data, false, &flat);
    const QList<KDChartDataRegion> regions = PaintBars(params, data, true, &deep);
    ASSERT_EQ(regions.size(), 4);
    ASSERT_EQ(flatRegions.size(), regions.size());
    for (int i = 0; i < regions.size(); ++i)  // the fronts, and so the tool tips, do not move
        EXPECT_EQ(regions[i].region, flatRegions[i].region);
    auto regionOf = [&](int row, int col) {
        for (const KDChartDataRegion& r : regions)
            if (r.row == row && r.col == col)
                return r.region;
        return QRect();
    };
    const QRect tall = regionOf(0, 0), low = regionOf(1, 0);  // column 0, side by side
    ASSERT_LE(std::abs(low.left() - tall.right()), 1);
    const int depth = static_cast<int>(tall.width() * 0.3);
    ASSERT_GE(depth, 6);
    // Just above the top's middle, and just right of the side's middle where nothing stands in front.
    const QPoint top(tall.center().x() + depth / 2, tall.top() - depth / 2);
    const QPoint side(low.right() + depth / 2, (low.top() + low.bottom()) / 2);
    EXPECT_EQ(flat.pixel(top), QColor(Qt::white).rgb());
    EXPECT_EQ(deep.pixel(top), blue.lighter(120).rgb());
    EXPECT_EQ(deep.pixel(side), orange.darker(130).rgb());
    // The left bar's side above the right bar is seen; below its top the right bar's front hides it.
    EXPECT_EQ(deep.pixel(tall.right() + depth / 2, (tall.top() + low.top()) / 2), blue.darker(130).rgb());
    EXPECT_EQ(deep.pixel(low.left() + depth / 2, low.center().y()), orange.rgb());
    // Flat bars leave all of that white.
    EXPECT_EQ(flat.pixel(side), QColor(Qt::white).rgb());
}

// A bar at the scale's end (here 100, on the scale's last label) with its depth: its top stays under
// the header and leaves it whole, and the last bar's side stays inside the chart, whatever the widths
// of the bars.
TEST_F(ChartTest, ThreeDimensionalBarTopsStayBelowTheHeader)
{
    const QColor blue(0, 114, 214);
    for (const int rows : {1, 3}) {
        KDChartParams params;
        params.headerText = QStringLiteral("Plan Metrics");
        QFont header = params.headerFont;
        header.setWeight(QFont::Bold);
        params.headerFont = header;
        for (int r = 0; r < rows; ++r)
            params.setDataColor(r, blue);
        KDChartVectorTableData data(rows, 4);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                data.setCell(r, c, c == 1 ? 100 : 20);
        QImage flat(760, 310, QImage::Format_ARGB32), deep(760, 310, QImage::Format_ARGB32);
        PaintBars(params, data, false, &flat);
        const QList<KDChartDataRegion> regions = PaintBars(params, data, true, &deep);
        ASSERT_EQ(regions.size(), 4 * rows);
        // The header's line: from the top to where the flat chart's tallest bar begins.
        int tallTop = deep.height(), right = 0, depth = 0;
        for (const KDChartDataRegion& r : regions) {
            if (r.col == 1)
                tallTop = std::min(tallTop, r.region.top());
            right = std::max(right, r.region.right());
            depth = static_cast<int>(r.region.width() * 0.3);
        }
        ASSERT_GE(depth, rows == 1 ? 20 : 6) << rows;
        const int headerBottom = QFontMetrics(header).height();
        EXPECT_GE(tallTop - depth, headerBottom) << rows;
        EXPECT_LT(right + depth, deep.width()) << rows;
        // Every dark pixel of the header is still there.
        int darkFlat = 0, darkDeep = 0;
        for (int y = 0; y < headerBottom; ++y)
            for (int x = 0; x < flat.width(); ++x) {
                darkFlat += qGray(flat.pixel(x, y)) < 80;
                darkDeep += qGray(deep.pixel(x, y)) < 80;
            }
        EXPECT_GT(darkFlat, 20) << rows;
        EXPECT_EQ(darkDeep, darkFlat) << rows;
    }
}

TEST_F(ChartTest, PolarChartIsAQtPolarChartWithOneClosedLinePerRow)
{
    KDChartParams params;
    params.setChartType(KDChartParams::Polar);
    params.polarLineWidth = 3;
    params.axis(1).labelTexts = QStringList({"Revenue ", "Margin ", "Total Cost "});
    params.setDataColor(0, Qt::blue);
    params.setDataColor(1, Qt::darkYellow);
    KDChartVectorTableData data(2, 3);
    for (int c = 0; c < 3; ++c) {
        data.setCell(0, c, 2 + c);
        data.setCell(1, c, 10 - c);
    }
    KDChartWidget widget(&params, &data);
    widget.resize(400, 400);
    widget.grab();
    QChart* chart = widget.chart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->chartType(), QChart::ChartTypePolar);
    const std::vector<QLineSeries*> lines = SeriesOf<QLineSeries>(chart);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->points(), QList<QPointF>({QPointF(0, 2), QPointF(1, 3), QPointF(2, 4), QPointF(3, 2)}));
    EXPECT_EQ(lines[1]->pen().color(), QColor(Qt::darkYellow));
    EXPECT_EQ(lines[1]->pen().width(), 3);
    EXPECT_FALSE(lines[0]->pointsVisible());
    EXPECT_TRUE(widget.dataRegions().isEmpty());
    // Chart type none: nothing built, nothing drawn.
    params.setChartType(KDChartParams::NoType);
    widget.grab();
    EXPECT_EQ(widget.chart(), nullptr);
}
