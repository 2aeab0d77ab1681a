// The chart layer's data model and its QPainter drawing: flat bars grouped by column with extra-line
// marks, value texts and excess arrows, and the polar (radar) chart with one closed line per row.
#include "analysisui/kdchart.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cfloat>
#include <cmath>

// ---------------------------------------------------------------- table data

void KDChartVectorTableData::expand(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    std::vector<Cell> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c)
            cells[static_cast<size_t>(r) * columns + c] = cells_[static_cast<size_t>(r) * columns_ + c];
    cells_.swap(cells);
    rows_ = rows;
    columns_ = columns;
}

void KDChartVectorTableData::clearAllCells()
{
    std::fill(cells_.begin(), cells_.end(), Cell());
}

void KDChartVectorTableData::setCell(int row, int column, double value, int propertySet)
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return;
    cells_[static_cast<size_t>(row) * columns_ + column] = Cell{true, value, propertySet};
}

void KDChartVectorTableData::setCellEmpty(int row, int column)
{
    if (row >= 0 && column >= 0 && row < rows_ && column < columns_)
        cells_[static_cast<size_t>(row) * columns_ + column] = Cell();
}

void KDChartVectorTableData::setCellPropertySet(int row, int column, int propertySet)
{
    if (row >= 0 && column >= 0 && row < rows_ && column < columns_)
        cells_[static_cast<size_t>(row) * columns_ + column].propertySet = propertySet;
}

bool KDChartVectorTableData::cellCoord(int row, int column, double* value) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return false;
    const Cell& cell = cells_[static_cast<size_t>(row) * columns_ + column];
    if (cell.hasValue && value)
        *value = cell.value;
    return cell.hasValue;
}

int KDChartVectorTableData::cellPropertySet(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return 0;
    return cells_[static_cast<size_t>(row) * columns_ + column].propertySet;
}

// ---------------------------------------------------------------- parameters

KDChartParams::KDChartParams()
{
    propertySets_.push_back(KDChartPropertySet());
    headerFont.setPointSize(12);
}

QColor KDChartParams::dataColor(int row) const
{
    auto it = dataColors_.find(row);
    if (it != dataColors_.end())
        return it->second;
    static const QColor defaults[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow,
                                      Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkCyan};
    return defaults[static_cast<unsigned>(row) % (sizeof defaults / sizeof defaults[0])];
}

KDChartParams::SourceMode KDChartParams::rowSourceMode(int row) const
{
    auto it = sourceModes_.find(row);
    return it == sourceModes_.end() ? DataEntry : it->second;
}

int KDChartParams::registerProperties(const KDChartPropertySet& set)
{
    propertySets_.push_back(set);
    return static_cast<int>(propertySets_.size()) - 1;
}

bool KDChartParams::properties(int id, KDChartPropertySet* set) const
{
    if (id < 0 || id >= static_cast<int>(propertySets_.size()))
        return false;
    *set = propertySets_[static_cast<size_t>(id)];
    return true;
}

bool KDChartParams::setProperties(int id, const KDChartPropertySet& set)
{
    if (id < 0 || id >= static_cast<int>(propertySets_.size()))
        return false;
    propertySets_[static_cast<size_t>(id)] = set;
    return true;
}

// ---------------------------------------------------------------- ordinate

namespace {

bool IsBeyondScale(double v) { return v >= DBL_MAX || v <= -DBL_MAX; }

double NiceStep(double range)
{
    if (range <= 0)
        return 1;
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    return nice * magnitude;
}

} // namespace

KDChartOrdinate ComputeOrdinate(const KDChartParams& params, const KDChartVectorTableData& data)
{
    const KDChartAxisParams& axis = params.axis(1);
    KDChartOrdinate o;
    if (axis.calcMode == KDChartAxisParams::CalcFixed) {
        o.start = axis.start;
        o.end = axis.end;
        o.step = axis.step > 0 ? axis.step : (axis.end - axis.start) / 5;
    } else {
        double lo = 0, hi = 0;
        for (int r = 0; r < data.usedRows(); ++r)
            for (int c = 0; c < data.usedCols(); ++c) {
                double v;
                if (!data.cellCoord(r, c, &v) || IsBeyondScale(v) || std::isnan(v))
                    continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (hi - lo <= 0)
            hi = lo + 1;
        o.step = NiceStep(hi - lo);
        o.start = std::floor(lo / o.step + 1e-9) * o.step;
        o.end = std::ceil(hi / o.step - 1e-9) * o.step;
    }
    if (o.step <= 0 || o.end <= o.start) {
        o.step = 0.1;
        o.end = o.start + 1;
    }
    const int count = static_cast<int>(std::lround((o.end - o.start) / o.step));
    for (int i = 0; i <= count && i <= 1000; ++i)
        o.labels << QString::number(o.start + i * o.step, 'f', std::max(axis.digits, 0));
    if (!o.labels.isEmpty() && !axis.firstLabelReplace.isEmpty())
        o.labels.first() = axis.firstLabelReplace;
    if (!o.labels.isEmpty() && !axis.lastLabelReplace.isEmpty())
        o.labels.last() = axis.lastLabelReplace;
    return o;
}

// ---------------------------------------------------------------- widget

void ShowChartValueTip(const QPoint& globalPosition, const QString& tip, QWidget* widget)
{
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, tip, widget);
}

KDChartWidget::KDChartWidget(KDChartParams* params, KDChartVectorTableData* data, QWidget* parent)
    : QWidget(parent), params_(params), data_(data)
{
}

void KDChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    regions_.clear();
    paintChart(&painter, *params_, *data_, &regions_, rect());
}

namespace {

void DrawHeader(QPainter* p, const KDChartParams& params, QRect* area)
{
    if (params.headerText.isEmpty())
        return;
    p->setFont(params.headerFont);
    const int h = p->fontMetrics().height() + 4;
    p->setPen(Qt::black);
    p->drawText(QRect(area->left(), area->top(), area->width(), h), Qt::AlignCenter, params.headerText);
    area->setTop(area->top() + h);
}

QColor CellBarColor(const KDChartParams& params, const KDChartPropertySet& set, int row)
{
    return set.barColorDefined ? set.barColor : params.dataColor(row);
}

void PaintBars(QPainter* p, const KDChartParams& params, const KDChartVectorTableData& data,
               QList<KDChartDataRegion>* regions, QRect area)
{
    const KDChartAxisParams& xAxis = params.axis(0);
    const KDChartAxisParams& yAxis = params.axis(1);
    const KDChartOrdinate ord = ComputeOrdinate(params, data);
    const int columns = data.usedCols();
    std::vector<int> entryRows;
    for (int r = 0; r < data.usedRows(); ++r)
        if (params.rowSourceMode(r) == KDChartParams::DataEntry)
            entryRows.push_back(r);

    // Ordinate area on the left, abscissa labels below.
    p->setFont(yAxis.labelsFont);
    const QFontMetrics ym(yAxis.labelsFont);
    int yWidth = 0;
    for (const QString& l : ord.labels)
        yWidth = std::max(yWidth, ym.horizontalAdvance(l));
    yWidth = std::max(yWidth + 8, yAxis.areaMinSize);
    const QFontMetrics xm(xAxis.labelsFont);
    // Horizontal category labels wider than their column wrap onto a second line.
    const int columnsGuess = std::max(data.usedCols(), 1);
    const int columnGuess = (area.width() - params.globalLeadingLeft - 8 - yWidth) / columnsGuess;
    bool wrap = false;
    for (const QString& l : xAxis.labelTexts)
        wrap = wrap || xm.horizontalAdvance(l) > columnGuess;
    int xHeight = xm.height() * (wrap ? 2 : 1) + 6;
    if (xAxis.labelsRotation == 90 || xAxis.labelsRotation == 270) {
        int w = 0;
        for (const QString& l : xAxis.labelTexts)
            w = std::max(w, xm.horizontalAdvance(l));
        xHeight = w + 6;
    }
    xHeight = std::max(xHeight, xAxis.areaMinSize);
    area.adjust(params.globalLeadingLeft, params.globalLeadingTop, -8, 0);
    const QRect plot(area.left() + yWidth, area.top() + ym.height() / 2, std::max(area.width() - yWidth, 1),
                     std::max(area.height() - xHeight - ym.height() / 2, 1));

    const double span = ord.end - ord.start;
    auto yOf = [&](double v) {
        v = std::clamp(v, ord.start, ord.end);
        return plot.bottom() - (v - ord.start) / span * plot.height();
    };

    // Grid and ordinate labels.
    p->setPen(QColor(200, 200, 200));
    for (int i = 0; i < ord.labels.size(); ++i) {
        const double v = ord.start + i * ord.step;
        const int y = static_cast<int>(std::lround(yOf(v)));
        if (yAxis.showGrid)
            p->drawLine(plot.left(), y, plot.right(), y);
        if (yAxis.labelsVisible) {
            p->setPen(yAxis.labelsColor);
            p->drawText(QRect(area.left(), y - ym.height() / 2, yWidth - 6, ym.height()),
                        Qt::AlignRight | Qt::AlignVCenter, ord.labels[i]);
            p->setPen(QColor(200, 200, 200));
        }
    }
    p->setPen(QPen(Qt::black, yAxis.lineWidth));
    p->drawLine(plot.bottomLeft(), plot.topLeft());
    const int zeroY = static_cast<int>(std::lround(yOf(0)));
    p->drawLine(plot.left(), zeroY, plot.right(), zeroY);
    if (columns == 0)
        return;

    const double colWidth = static_cast<double>(plot.width()) / columns;
    const int bars = std::max(static_cast<int>(entryRows.size()), 1);
    const double groupWidth = colWidth * 0.75;
    const double gap = std::max(0.0, static_cast<double>(params.datasetGap));
    const double barWidth = std::max(1.0, (groupWidth - gap * (bars - 1)) / bars);

    // Abscissa labels.
    p->setFont(xAxis.labelsFont);
    p->setPen(xAxis.labelsColor);
    for (int c = 0; c < columns && c < xAxis.labelTexts.size() && xAxis.labelsVisible; ++c) {
        const double cx = plot.left() + (c + 0.5) * colWidth;
        if (xAxis.labelsRotation == 90 || xAxis.labelsRotation == 270) {
            p->save();
            p->translate(cx + xm.ascent() / 2.0, plot.bottom() + 4);
            p->rotate(-90);
            p->drawText(QRect(-xHeight + 4, -xm.ascent(), xHeight - 4, xm.height()), Qt::AlignRight | Qt::AlignVCenter,
                        xAxis.labelTexts[c]);
            p->restore();
        } else {
            p->drawText(QRect(static_cast<int>(cx - colWidth / 2), plot.bottom() + 3, static_cast<int>(colWidth), xHeight - 3),
                        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, xAxis.labelTexts[c]);
        }
    }

    // Bars of the data rows.
    for (int c = 0; c < columns; ++c) {
        const double groupLeft = plot.left() + c * colWidth + (colWidth - groupWidth) / 2;
        for (int b = 0; b < static_cast<int>(entryRows.size()); ++b) {
            const int r = entryRows[static_cast<size_t>(b)];
            double v;
            if (!data.cellCoord(r, c, &v) || std::isnan(v))
                continue;
            KDChartPropertySet set;
            params.properties(data.cellPropertySet(r, c), &set);
            if (set.showBarDefined && !set.showBar)
                continue;
            const double x = groupLeft + b * (barWidth + gap);
            const double y0 = yOf(0), y1 = yOf(v);
            QRectF bar(x, std::min(y0, y1), barWidth, std::max(std::abs(y1 - y0), 1.0));
            const QColor color = CellBarColor(params, set, r);
            p->fillRect(bar, color);
            p->setPen(color.darker(150));
            p->drawRect(bar);
            const bool excess = v > ord.end || v < ord.start;
            if (excess && params.solidExcessArrows) {
                QPolygonF arrow;
                const double tip = v > ord.end ? bar.top() - barWidth / 2 : bar.bottom() + barWidth / 2;
                const double base = v > ord.end ? bar.top() : bar.bottom();
                arrow << QPointF(bar.left(), base) << QPointF(bar.right(), base) << QPointF(bar.center().x(), tip);
                p->setBrush(color);
                p->drawPolygon(arrow);
                p->setBrush(Qt::NoBrush);
            }
            if (regions)
                regions->append(KDChartDataRegion{r, c, bar.toAlignedRect()});
            if (params.printDataValues && (!IsBeyondScale(v) || params.printDataValuesForInfinite)) {
                p->setFont(params.dataValuesFont);
                p->setPen(Qt::black);
                const QString text = QString::number(v, 'f', params.dataValuesDigits);
                const QFontMetrics vm(params.dataValuesFont);
                const int tw = vm.horizontalAdvance(text) + 4;
                const int tx = static_cast<int>(bar.center().x()) - tw / 2;
                if (v >= 0)
                    p->drawText(QRect(tx, static_cast<int>(bar.top()) - vm.height() - 1, tw, vm.height()), Qt::AlignCenter, text);
                else
                    p->drawText(QRect(tx, static_cast<int>(bar.bottom()) + 1, tw, vm.height()), Qt::AlignCenter, text);
            }
        }
    }

    // Extra lines of the anchor rows, in front of the bars.
    for (int r = 0; r < data.usedRows(); ++r) {
        if (params.rowSourceMode(r) != KDChartParams::ExtraLinesAnchor)
            continue;
        for (int c = 0; c < columns; ++c) {
            double v;
            KDChartPropertySet set;
            if (!data.cellCoord(r, c, &v) || !params.properties(data.cellPropertySet(r, c), &set) || !set.extraLines)
                continue;
            const double length = set.extraLinesLength < 0 ? -set.extraLinesLength / 1000.0 * plot.width()
                                                            : static_cast<double>(set.extraLinesLength);
            const double cx = plot.left() + (c + 0.5) * colWidth;
            const double y = yOf(v);
            p->setPen(QPen(set.extraLinesColor, set.extraLinesWidth, Qt::SolidLine, Qt::FlatCap));
            p->drawLine(QPointF(cx - length / 2, y), QPointF(cx + length / 2, y));
        }
    }
}

void PaintPolar(QPainter* p, const KDChartParams& params, const KDChartVectorTableData& data, QRect area)
{
    const int axes = data.usedCols();
    if (axes == 0)
        return;
    const KDChartAxisParams& circular = params.axis(1);
    const QFontMetrics fm(circular.labelsFont);
    int labelWidth = 0;
    for (const QString& l : circular.labelTexts)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(l));
    const double radius = std::max(10.0, std::min(area.width() / 2.0 - labelWidth - 8, area.height() / 2.0 - fm.height() - 8));
    const QPointF centre = QRectF(area).center();
    double top = 0;
    for (int r = 0; r < data.usedRows(); ++r)
        for (int c = 0; c < axes; ++c) {
            double v;
            if (data.cellCoord(r, c, &v) && std::isfinite(v))
                top = std::max(top, v);
        }
    if (top <= 0)
        top = 1;
    const double start = params.polarZeroDegreePos * M_PI / 180.0;
    auto point = [&](int axis, double value) {
        const double angle = start + 2 * M_PI * axis / axes;
        const double d = std::clamp(value / top, 0.0, 1.0) * radius;
        return QPointF(centre.x() + d * std::cos(angle), centre.y() + d * std::sin(angle));
    };
    p->setRenderHint(QPainter::Antialiasing, true);
    // Grid: five rings and the spokes, with the axis labels outside.
    p->setPen(QPen(QColor(190, 190, 190), 1));
    for (int ring = 1; ring <= 5; ++ring) {
        QPolygonF poly;
        for (int a = 0; a < axes; ++a)
            poly << point(a, top * ring / 5);
        if (axes > 2)
            p->drawPolygon(poly);
        else
            p->drawEllipse(centre, radius * ring / 5, radius * ring / 5);
    }
    p->setFont(circular.labelsFont);
    for (int a = 0; a < axes; ++a) {
        p->setPen(QPen(Qt::black, circular.lineWidth));
        p->drawLine(centre, point(a, top));
        if (a < circular.labelTexts.size()) {
            const QPointF at = point(a, top * 1.06);
            const QString text = circular.labelTexts[a].trimmed();
            const int w = fm.horizontalAdvance(text);
            double x = at.x() - w / 2.0;
            if (at.x() > centre.x() + 1) x = at.x();
            else if (at.x() < centre.x() - 1) x = at.x() - w;
            p->setPen(circular.labelsColor);
            // Labels above and below the centre move away from their spoke's end.
            const double lift = std::sin(start + 2 * M_PI * a / axes) * fm.height() * 0.5;
            p->drawText(QPointF(x, at.y() + fm.ascent() / 2.0 + lift), text);
        }
    }
    for (int r = 0; r < data.usedRows(); ++r) {
        QPolygonF line;
        for (int a = 0; a < axes; ++a) {
            double v = 0;
            data.cellCoord(r, a, &v);
            line << point(a, std::isfinite(v) ? v : 0);
        }
        p->setPen(QPen(params.dataColor(r), params.polarLineWidth));
        if (axes > 1)
            p->drawPolygon(line);
        else
            p->drawLine(centre, line.first());
    }
}

} // namespace

void KDChartWidget::paintChart(QPainter* painter, const KDChartParams& params, const KDChartVectorTableData& data,
                               QList<KDChartDataRegion>* regions, const QRect& rect)
{
    if (regions)
        regions->clear();
    if (params.chartType() == KDChartParams::NoType)
        return;
    painter->save();
    QRect area = rect.adjusted(4, 4, -4, -4);
    DrawHeader(painter, params, &area);
    if (params.chartType() == KDChartParams::Bar)
        PaintBars(painter, params, data, regions, area);
    else
        PaintPolar(painter, params, data, area);
    painter->restore();
}
