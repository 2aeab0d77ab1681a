// Paints of the chart layer into an offscreen image: the query bar chart over many periods (one data
// row in three colours, two rows of bound marks, rotated labels, value texts, an infinite value), the
// KPI costs chart (two rows of eight) and the polar chart (two rows of fourteen axes).
// chartbench [PERIODS [PAINTS]] prints, for each chart, the median milliseconds of one paint.
#include "analysisui/barchart.h"
#include "analysisui/kdchart.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double MedianPaintMs(const KDChartParams& params, const KDChartVectorTableData& data, QSize size, int paints)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    QList<KDChartDataRegion> regions;
    for (int i = 0; i < paints; ++i) {
        image.fill(Qt::white);
        QElapsedTimer clock;
        clock.start();
        {
            QPainter painter(&image);
            KDChartWidget::paintChart(&painter, params, data, &regions, image.rect());
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int periods = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int paints = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    // The query bar chart as the bridge builds it from its samples: bars coloured by their bounds, the
    // bounds as marks, turned labels, value texts, an infinite value.
    KDChartBridge bridge(nullptr, nullptr);
    bridge.resize(1200, 500);
    std::vector<BarChartSample> samples(static_cast<size_t>(periods));
    for (int c = 0; c < periods; ++c) {
        BarChartSample& s = samples[static_cast<size_t>(c)];
        const double v = (c * 37) % 150;
        s.value = c == periods / 2 ? DBL_MAX : v;
        s.hasLower = s.hasUpper = true;
        s.lower = 50;
        s.upper = 100;
        s.label = QStringLiteral("Week %1").arg(c + 1);
    }
    bridge.fillSamples(samples);
    const KDChartParams& bars = bridge.chartParams();
    const KDChartVectorTableData& barData = bridge.chartData();

    // The KPI costs chart: two scenarios over eight costs.
    KDChartParams costs;
    costs.headerText = QStringLiteral("Costs");
    costs.globalLeadingLeft = 40;
    costs.axis(0).labelTexts = QStringList({"Total Cost", "Transportation Cost", "Manufacturing Cost", "Supply Cost",
                                            "Inventory Cost", "Other Costs", "Fixed Costs", "Startup/Shutdown Costs"});
    KDChartVectorTableData costData(2, 8);
    for (int c = 0; c < 8; ++c) {
        costData.setCell(0, c, 100 + 250 * c);
        costData.setCell(1, c, 2000 - 200 * c);
    }

    // The polar chart: two scenarios over the fourteen KPIs, rescaled to 0 to 10.
    KDChartParams polar;
    polar.setChartType(KDChartParams::Polar);
    polar.polarLineWidth = 3;
    polar.polarZeroDegreePos = -90;
    KDChartVectorTableData polarData(2, 14);
    for (int c = 0; c < 14; ++c) {
        polar.axis(1).labelTexts << QStringLiteral("KPI %1 ").arg(c + 1);
        polarData.setCell(0, c, 0.5 + (c * 37) % 10);
        polarData.setCell(1, c, 10 - (c * 13) % 9);
    }

    std::printf("bar chart, %d periods: %.2f ms\n", periods, MedianPaintMs(bars, barData, QSize(1200, 500), paints));
    std::printf("KPI costs chart: %.2f ms\n", MedianPaintMs(costs, costData, QSize(1000, 260), paints));
    std::printf("polar chart: %.2f ms\n", MedianPaintMs(polar, polarData, QSize(800, 460), paints));
    return 0;
}
