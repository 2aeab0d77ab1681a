// The chart layer's data model (cells, property sets, ordinate scale and labels, the regions a paint
// leaves) and the query bar chart's data rows and axes, without looking at pixels.
#include "analysisui/barchart.h"
#include "analysisui/kdchart.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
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

QList<KDChartDataRegion> Paint(const KDChartParams& params, const KDChartVectorTableData& data, QSize size = {400, 300})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QList<KDChartDataRegion> regions;
    KDChartWidget::paintChart(&painter, params, data, &regions, QRect(QPoint(0, 0), size));
    return regions;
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
