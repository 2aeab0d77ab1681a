// The chart layer's data model and its drawing through Qt Charts: a bar chart (one bar set per data
// row, or per bar colour when there is one data row) on a category abscissa and an ordinate of our own
// scale, the extra-line marks as line series, the polar (radar) chart with one closed line per row;
// value texts, excess arrows, turned abscissa labels and the depth of three-dimensional bars painted
// over the rendered chart.
#include "analysisui/kdchart.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsScene>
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

// The font made smaller, a tenth at a time, until the text with its margin is no wider than the width
// (down to one pixel); *w and *h become the text's width with margin and its height in it.
void ShrinkToWidth(QFont* font, const QString& text, double width, double* w, double* h)
{
    const bool points = font->pointSizeF() > 0;
    double size = points ? font->pointSizeF() : font->pixelSize();
    while (*w > width && size > 1) {
        size = std::max(1.0, size * 0.9);
        if (points)
            font->setPointSizeF(size);
        else
            font->setPixelSize(static_cast<int>(size));
        const QFontMetricsF metrics(*font);
        *w = metrics.horizontalAdvance(text) + 4;
        *h = metrics.height();
    }
}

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

// ---------------------------------------------------------------- Qt Charts

namespace {

// Qt's category axes keep one category per distinct text: a repeated text gets zero-width spaces
// appended, so that every column keeps its own category.
QStringList DistinctTexts(const QStringList& texts)
{
    QStringList out;
    QSet<QString> seen;
    for (QString text : texts) {
        while (seen.contains(text))
            text += QChar(0x200B);
        seen.insert(text);
        out << text;
    }
    return out;
}

void StyleAxis(QAbstractAxis* axis, const KDChartAxisParams& p)
{
    axis->setLabelsVisible(p.labelsVisible);
    axis->setLabelsFont(p.labelsFont);
    axis->setLabelsColor(p.labelsColor);
    axis->setLinePen(QPen(Qt::black, p.lineWidth));
    axis->setGridLineVisible(p.showGrid);
    axis->setGridLinePen(QPen(QColor(200, 200, 200), 1));
    axis->setMinorGridLineVisible(false);
    axis->setTitleVisible(false);
}

} // namespace

// One chart built from the parameters and data and laid out to a size, in a scene of its own; the
// drawn cells' regions and what is painted over the chart come from the chart's geometry.
class KDChartScene {
public:
    KDChartScene(const KDChartParams& params, const KDChartVectorTableData& data, const QSize& size);
    QChart* chart() const { return chart_; }
    // Renders the chart into the rectangle, paints the depth of three-dimensional bars, the value texts,
    // excess arrows and turned abscissa labels over it and appends the regions (in the painter's
    // coordinates).
    void render(QPainter* painter, const QRect& rect, QList<KDChartDataRegion>* regions);

private:
    void buildBars(const KDChartParams& params, const KDChartVectorTableData& data);
    void buildPolar(const KDChartParams& params, const KDChartVectorTableData& data);
    void placeBars(const KDChartParams& params);
    // Shrinks the laid-out data area so that the depth of three-dimensional bars fits beside it.
    void makeRoomForDepth(const KDChartParams& params);

    // A cell drawn as a bar: its bar set and its slot in the column's group.
    struct Cell {
        int row;
        int column;
        double value;
        QColor color;
        int set;
        int slot;
    };
    struct Mark {
        QLineSeries* series;
        KDChartPropertySet set;
    };
    struct Text {
        QRectF rect;
        QString text;
        QFont font;
    };
    struct Arrow {
        QPolygonF shape;
        QColor color;
    };
    // The top and right side of a three-dimensional bar, receding up and to the right from its front.
    struct Depth {
        QRectF front;
        double depth;
        QColor color;
        bool outline;  // as the bar's set draws it
    };
    // A turned abscissa label: its text ends (or starts) at the point below the column's centre.
    struct TurnedLabel {
        QPointF at;
        QString text;
    };

    QGraphicsScene scene_;
    QChart* chart_ = nullptr;
    QSize size_;
    bool polar_ = false;
    QAbstractBarSeries* bars_ = nullptr;
    int slots_ = 1;
    int columns_ = 0;
    KDChartOrdinate ordinate_;
    std::vector<Cell> cells_;
    std::vector<Mark> marks_;
    QList<KDChartDataRegion> regions_;
    QFont textFont_;
    std::vector<Text> texts_;
    std::vector<Arrow> arrows_;
    std::vector<Depth> depths_;
    QFont xLabelFont_;
    QColor xLabelColor_;
    int xLabelAngle_ = 0;
    double xLabelLength_ = 0;
    std::vector<TurnedLabel> turnedLabels_;
};

KDChartScene::KDChartScene(const KDChartParams& params, const KDChartVectorTableData& data, const QSize& size)
    : size_(size), polar_(params.chartType() == KDChartParams::Polar)
{
    chart_ = polar_ ? new QPolarChart() : new QChart();
    scene_.addItem(chart_);
    chart_->setAnimationOptions(QChart::NoAnimation);
    // Drawn flat over the widget's background, or over the frame's when there is one.
    chart_->setBackgroundVisible(params.frameBackground.style() != Qt::NoBrush);
    chart_->setBackgroundBrush(params.frameBackground);
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setDropShadowEnabled(false);
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setTitle(params.headerText);
    chart_->setTitleFont(params.headerFont);
    chart_->setTitleBrush(Qt::black);
    QMargins margins(4 + params.globalLeadingLeft, 4 + params.globalLeadingTop, 12, 4);
    if (polar_) {
        buildPolar(params, data);
    } else {
        buildBars(params, data);
        // The axis areas are at least their minimum sizes. Qt sizes an axis area by its labels and
        // paddings; the margin takes what the labels' own extent leaves of the minimum, so one layout
        // pass suffices.
        const KDChartAxisParams& xp = params.axis(0);
        const KDChartAxisParams& yp = params.axis(1);
        const QFontMetricsF xm(xp.labelsFont), ym(yp.labelsFont);
        double yExtent = 0, xExtent = xm.height();
        for (const QString& label : ordinate_.labels)
            yExtent = std::max(yExtent, ym.horizontalAdvance(label));
        if (xp.labelsRotation % 180 != 0)
            for (const QString& label : xp.labelTexts.mid(0, data.usedCols()))
                xExtent = std::max(xExtent, xm.horizontalAdvance(label));
        auto rest = [](int minimum, bool shown, double extent) {
            return std::max(0, minimum - static_cast<int>(std::ceil(shown ? extent : 0)));
        };
        margins.setLeft(margins.left() + rest(yp.areaMinSize, yp.labelsVisible, yExtent));
        if (xLabelAngle_ != 0) {
            // Turned labels are ours: the margin holds them.
            xLabelLength_ = xExtent;
            margins.setBottom(margins.bottom() + std::max(xp.areaMinSize, static_cast<int>(std::ceil(xExtent)) + 6));
        } else {
            margins.setBottom(margins.bottom() + rest(xp.areaMinSize, xp.labelsVisible, xExtent));
        }
    }
    chart_->setMargins(margins);
    chart_->legend()->setVisible(params.legendShown);
    chart_->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    chart_->layout()->activate();
    if (!polar_)
        placeBars(params);
}

void KDChartScene::buildBars(const KDChartParams& params, const KDChartVectorTableData& data)
{
    ordinate_ = ComputeOrdinate(params, data);
    const int columns = data.usedCols();
    std::vector<int> entryRows;
    for (int r = 0; r < data.usedRows(); ++r)
        if (params.rowSourceMode(r) == KDChartParams::DataEntry)
            entryRows.push_back(r);
    // Qt Charts colours bars by set only. With one data row every bar colour is a set of its own,
    // stacked with 0 in the other columns, so each cell shows its property set's colour; with several
    // rows each row is a set side by side in its row colour.
    const bool single = entryRows.size() == 1;
    std::vector<QColor> colors;
    for (size_t b = 0; b < entryRows.size(); ++b) {
        const int r = entryRows[b];
        if (!single)
            colors.push_back(params.dataColor(r));
        for (int c = 0; c < columns; ++c) {
            double v;
            if (!data.cellCoord(r, c, &v) || std::isnan(v))
                continue;
            KDChartPropertySet set;
            params.properties(data.cellPropertySet(r, c), &set);
            if (set.showBarDefined && !set.showBar)
                continue;
            const QColor color = set.barColorDefined ? set.barColor : params.dataColor(r);
            int index = static_cast<int>(b);
            if (single) {
                auto at = std::find(colors.begin(), colors.end(), color);
                index = static_cast<int>(at - colors.begin());
                if (at == colors.end())
                    colors.push_back(color);
            }
            cells_.push_back(Cell{r, c, v, single ? color : colors[b], index, single ? 0 : static_cast<int>(b)});
        }
    }
    if (colors.empty())
        colors.push_back(params.dataColor(entryRows.empty() ? 0 : entryRows.front()));
    slots_ = single ? 1 : static_cast<int>(colors.size());

    // Values beyond the scale are given at its end (Qt Charts cannot place the largest double); the
    // excess arrow shows that they go on.
    std::vector<QList<qreal>> values(colors.size(), QList<qreal>(columns, 0.0));
    for (const Cell& cell : cells_)
        values[static_cast<size_t>(cell.set)][cell.column] = std::clamp(cell.value, ordinate_.start, ordinate_.end);
    if (single)
        bars_ = new QStackedBarSeries();
    else
        bars_ = new QBarSeries();
    for (const QList<qreal>& setValues : values) {
        auto* set = new QBarSet(QString());
        set->append(setValues);
        bars_->append(set);
    }
    // A group of bars takes three quarters of its column.
    bars_->setBarWidth(0.75);
    chart_->addSeries(bars_);
    for (size_t k = 0; k < colors.size(); ++k) {
        QBarSet* set = bars_->barSets().at(static_cast<int>(k));
        set->setColor(colors[k]);
        // Stacked sets carry zero-height bars in the other columns; an outline would show them.
        set->setPen(single ? QPen(Qt::NoPen) : QPen(colors[k].darker(150), 1));
    }

    // The abscissa: the columns sit at 0, 1, 2 ... with a half column to either side.
    // Unturned labels are Qt's: a category axis with the column texts on the columns' centres. (Qt's
    // bar category axis leaves each label a share of the width as if there were two columns more,
    // which cuts "Revenue" in a two-column chart; this one counts one more.) Its grid lines would run
    // through the bars' centres, so it has none, as the abscissa never had.
    // Turned labels are drawn over the chart: Qt measures a turned label's width against its share
    // of the axis and shortens it to an ellipsis whenever the columns are narrower than that share
    // with its paddings, so that with 60 periods across 1200 pixels no period name would show. That
    // axis is a plain value axis without labels; of the drawn labels those that would overlap the one
    // before are left out.
    const KDChartAxisParams& xp = params.axis(0);
    columns_ = columns;
    QValueAxis* x = nullptr;
    if (xp.labelsVisible && xp.labelsRotation % 180 != 0) {
        xLabelAngle_ = xp.labelsRotation > 180 ? xp.labelsRotation - 360 : xp.labelsRotation;
        xLabelFont_ = xp.labelsFont;
        xLabelColor_ = xp.labelsColor;
        x = new QValueAxis();
        x->setTickCount(2);
        StyleAxis(x, xp);
        x->setLabelsVisible(false);
    } else {
        auto* categories = new QCategoryAxis();
        categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        categories->setStartValue(-0.5);
        QStringList labels = xp.labelTexts.mid(0, columns);
        while (labels.size() < columns)
            labels << QString();
        labels = DistinctTexts(labels);
        for (int c = 0; c < columns; ++c)
            categories->append(labels[c], c);
        x = categories;
        StyleAxis(x, xp);
    }
    x->setRange(-0.5, std::max(columns, 1) - 0.5);
    x->setGridLineVisible(false);
    // The ordinate shows our own scale: its labels at their values, so that replaced end labels work.
    auto* y = new QCategoryAxis();
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setStartValue(ordinate_.start);
    const QStringList yLabels = DistinctTexts(ordinate_.labels);
    for (int i = 0; i < yLabels.size(); ++i)
        y->append(yLabels[i], ordinate_.start + i * ordinate_.step);
    y->setRange(ordinate_.start, ordinate_.end);
    StyleAxis(y, params.axis(1));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    bars_->attachAxis(x);
    bars_->attachAxis(y);

    // Extra lines: one line series per property set, without a line, each point showing the set's
    // mark as its marker (sized once the data area is known); added after the bars, so in front.
    std::map<int, size_t> markOf;
    for (int r = 0; r < data.usedRows(); ++r) {
        if (params.rowSourceMode(r) != KDChartParams::ExtraLinesAnchor)
            continue;
        for (int c = 0; c < columns; ++c) {
            double v;
            KDChartPropertySet set;
            const int id = data.cellPropertySet(r, c);
            if (!data.cellCoord(r, c, &v) || std::isnan(v) || !params.properties(id, &set) || !set.extraLines)
                continue;
            auto it = markOf.find(id);
            if (it == markOf.end()) {
                auto* series = new QLineSeries();
                series->setPen(Qt::NoPen);
                series->setPointsVisible(false);
                chart_->addSeries(series);
                series->attachAxis(x);
                series->attachAxis(y);
                it = markOf.emplace(id, marks_.size()).first;
                marks_.push_back(Mark{series, set});
            }
            marks_[it->second].series->append(c, std::clamp(v, ordinate_.start, ordinate_.end));
        }
    }
    textFont_ = params.dataValuesFont;
}

void KDChartScene::makeRoomForDepth(const KDChartParams& params)
{
    if (!params.threeDBars || params.threeDBarDepth <= 0 || columns_ <= 0)
        return;
    // The top of a bar at the scale's end recedes above the data area by its depth, and the side
    // of the last bar to the right of it: the room between the header (under the top margin) and
    // the data area, and right of the data area, must hold them, or the top is drawn over the
    // header and the side cut off at the edge. Qt places the header just above the data area,
    // so the data area itself is made smaller by what is missing.
    QRectF plot = chart_->plotArea();
    const double column = plot.width() / columns_;
    const double depth = column * bars_->barWidth() / slots_ * params.threeDBarDepth;
    const double headerBottom =
        params.headerText.isEmpty() ? 0.0 : chart_->margins().top() + QFontMetricsF(params.headerFont).height() + 2;
    const double missingTop = std::ceil(depth - (plot.top() - headerBottom));
    const double missingRight =
        std::ceil(depth - (size_.width() - plot.right()) - column * (1 - bars_->barWidth()) / 2);
    if ((missingTop > 0 || missingRight > 0) && missingTop < plot.height() / 2 && missingRight < plot.width() / 2) {
        plot.setTop(plot.top() + std::max(missingTop, 0.0));
        plot.setRight(plot.right() - std::max(missingRight, 0.0));
        chart_->setPlotArea(plot);
        // The axes are laid out again along the new data area.
        chart_->layout()->invalidate();
        chart_->layout()->activate();
    }
}

void KDChartScene::placeBars(const KDChartParams& params)
{
    // Qt Charts shortens a label wider than its share of the axis with an ellipsis; an unrotated one
    // is broken into lines at its blanks instead (Qt's axis labels are rich text). The share is the
    // plot width over one more than the categories, less the label's paddings.
    auto* x = qobject_cast<QCategoryAxis*>(chart_->axes(Qt::Horizontal).value(0));
    if (x && x->count() > 0 && params.axis(0).labelsRotation % 180 == 0) {
        const double room = chart_->plotArea().width() / (x->count() + 1) - 10;
        const QFontMetricsF metrics(params.axis(0).labelsFont);
        bool wrapped = false;
        for (const QString& label : x->categoriesLabels()) {
            if (metrics.horizontalAdvance(label) <= room)
                continue;
            // Lines filled word by word; a word may also break after a slash.
            QStringList lines;
            for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QString joint = QStringLiteral(" ");
                static const QRegularExpression afterSlash(QStringLiteral("(?<=/)(?=.)"));
                for (const QString& part : word.split(afterSlash)) {
                    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + joint + part) <= room)
                        lines.last() += joint + part;
                    else
                        lines << part;
                    joint.clear();
                }
            }
            if (lines.size() < 2)
                continue;
            for (QString& line : lines)
                line = line.toHtmlEscaped();
            const QString html = lines.join(QStringLiteral("<br>"));
            x->replaceLabel(label, QStringLiteral("<div align=\"center\">%1</div>").arg(html));
            wrapped = true;
        }
        if (wrapped) {
            chart_->layout()->invalidate();
            chart_->layout()->activate();
        }
    }
    makeRoomForDepth(params);
    const QRectF plot = chart_->plotArea();
    if (xLabelAngle_ != 0) {
        const QFontMetricsF metrics(xLabelFont_);
        const QStringList texts = params.axis(0).labelTexts;
        double last = -1e9;
        for (int c = 0; c < columns_ && c < texts.size(); ++c) {
            const double at = chart_->mapToPosition(QPointF(c, ordinate_.start), bars_).x();
            if (at - last < metrics.height())
                continue;
            turnedLabels_.push_back(TurnedLabel{QPointF(at, plot.bottom() + 4), texts[c]});
            last = at;
        }
    }

    // Qt draws a marker image into a square of the marker size centred on the point: the mark is a band
    // of the line width across the middle of a square as wide as the mark is long.
    for (Mark& mark : marks_) {
        const double length = mark.set.extraLinesLength < 0 ? -mark.set.extraLinesLength / 1000.0 * plot.width()
                                                             : static_cast<double>(mark.set.extraLinesLength);
        const int side = std::max(1, static_cast<int>(std::lround(length)));
        const int band = std::clamp(mark.set.extraLinesWidth, 1, side);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(0, (side - band) / 2, side, band, mark.set.extraLinesColor);
        painter.end();
        mark.series->setMarkerSize(side);
        mark.series->setLightMarker(image);
    }

    const double width = bars_->barWidth() / slots_;
    const QFontMetricsF metrics(textFont_);
    for (const Cell& cell : cells_) {
        const double left = cell.column - bars_->barWidth() / 2 + cell.slot * width;
        const double v = std::clamp(cell.value, ordinate_.start, ordinate_.end);
        QRectF bar = QRectF(chart_->mapToPosition(QPointF(left, v), bars_),
                            chart_->mapToPosition(QPointF(left + width, 0), bars_)).normalized();
        bar.setTop(std::clamp(bar.top(), plot.top(), plot.bottom()));
        bar.setBottom(std::clamp(bar.bottom(), plot.top(), plot.bottom()));
        QRect region = bar.toAlignedRect();
        if (region.height() < 1)
            region.setHeight(1);
        regions_.append(KDChartDataRegion{cell.row, cell.column, region});
        // Qt Charts draws flat bars only: a three-dimensional bar gets its top and side drawn over,
        // receding by the depth factor times its width.
        if (params.threeDBars && params.threeDBarDepth > 0 && bar.height() >= 1)
            depths_.push_back(Depth{bar, bar.width() * params.threeDBarDepth, cell.color, slots_ > 1});
        // Qt Charts has no excess arrows: a bar beyond the scale ends in one drawn over its end.
        QRectF reach = bar;
        const bool above = cell.value > ordinate_.end, below = cell.value < ordinate_.start;
        if ((above || below) && params.solidExcessArrows) {
            const double base = above ? bar.top() : bar.bottom();
            const double tip = above ? base - bar.width() / 2 : base + bar.width() / 2;
            arrows_.push_back(Arrow{QPolygonF({QPointF(bar.left(), base), QPointF(bar.right(), base),
                                               QPointF(bar.center().x(), tip)}),
                                    cell.color});
            if (above)
                reach.setTop(tip);
            else
                reach.setBottom(tip);
        }
        // Qt Charts' bar labels can neither be left off for some bars nor be written with fixed
        // decimals: the value texts are drawn over, beyond the bar's end (and its arrow).
        if (params.printDataValues && (!IsBeyondScale(cell.value) || params.printDataValuesForInfinite)) {
            const QString text = QString::number(cell.value, 'f', params.dataValuesDigits);
            QFont font = textFont_;
            double w = metrics.horizontalAdvance(text) + 4, h = metrics.height();
            if (params.dataValuesShrinkToFit)
                ShrinkToWidth(&font, text, bar.width(), &w, &h);
            const double y = cell.value >= 0 ? reach.top() - h - 1 : reach.bottom() + 1;
            texts_.push_back(Text{QRectF(bar.center().x() - w / 2, y, w, h), text, font});
        }
    }
}

void KDChartScene::buildPolar(const KDChartParams& params, const KDChartVectorTableData& data)
{
    const int axes = data.usedCols();
    if (axes == 0)
        return;
    auto* polar = static_cast<QPolarChart*>(chart_);
    const KDChartAxisParams& circular = params.axis(1);
    // Every axis runs from 0 to the largest value of the table, in five rings.
    double top = 0;
    for (int r = 0; r < data.usedRows(); ++r)
        for (int c = 0; c < axes; ++c) {
            double v;
            if (data.cellCoord(r, c, &v) && std::isfinite(v))
                top = std::max(top, v);
        }
    if (top <= 0)
        top = 1;
    // One angular category per axis, labelled at its value; the angular grid lines are the axes. Qt
    // starts the angle at the top (the zero-degree position -90) and turns clockwise.
    auto* angular = new QCategoryAxis();
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    angular->setStartValue(0);
    QStringList texts;
    for (int a = 0; a < axes; ++a)
        texts << circular.labelTexts.value(a).trimmed();
    texts = DistinctTexts(texts);
    for (int a = 0; a < axes; ++a)
        angular->append(texts[a], a);
    angular->setRange(0, axes);
    StyleAxis(angular, circular);
    angular->setGridLineVisible(true);
    angular->setGridLinePen(QPen(Qt::black, circular.lineWidth));
    angular->setLinePen(QPen(QColor(190, 190, 190), 1));
    auto* radial = new QValueAxis();
    radial->setRange(0, top);
    radial->setTickCount(6);
    radial->setLabelsVisible(false);
    radial->setLineVisible(false);
    radial->setGridLinePen(QPen(QColor(190, 190, 190), 1));
    polar->addAxis(angular, QPolarChart::PolarOrientationAngular);
    polar->addAxis(radial, QPolarChart::PolarOrientationRadial);
    for (int r = 0; r < data.usedRows(); ++r) {
        auto* line = new QLineSeries();
        auto valueAt = [&](int a) {
            double v = 0;
            data.cellCoord(r, a, &v);
            return std::isfinite(v) ? std::clamp(v, 0.0, top) : 0.0;
        };
        if (axes == 1) {
            // One axis: the line runs along it from the centre.
            line->append(0, 0);
            line->append(0, valueAt(0));
        } else {
            for (int a = 0; a < axes; ++a)
                line->append(a, valueAt(a));
            line->append(axes, valueAt(0));
        }
        polar->addSeries(line);
        line->attachAxis(angular);
        line->attachAxis(radial);
        line->setPen(QPen(params.dataColor(r), params.polarLineWidth));
        line->setPointsVisible(params.polarMarker);
    }
}

void KDChartScene::render(QPainter* painter, const QRect& rect, QList<KDChartDataRegion>* regions)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, polar_);
    // The scene is as large as the rectangle: rendered without scaling.
    scene_.render(painter, QRectF(rect), QRectF(QPointF(0, 0), QSizeF(size_)));
    painter->translate(rect.topLeft());
    if (!depths_.empty()) {
        // Left to right, each bar's side before the next bar's top, which stands in front of it; the
        // fronts, nearest of all, are drawn again last over any side that reached into them.
        std::vector<const Depth*> order;
        for (const Depth& d : depths_)
            order.push_back(&d);
        std::stable_sort(order.begin(), order.end(),
                         [](const Depth* a, const Depth* b) { return a->front.left() < b->front.left(); });
        for (const Depth* d : order) {
            const QRectF& f = d->front;
            const QPointF back(d->depth, -d->depth);
            painter->setPen(QPen(d->color.darker(150), 1));
            painter->setBrush(d->color.darker(130));
            painter->drawPolygon(QPolygonF({f.topRight(), f.bottomRight(), f.bottomRight() + back, f.topRight() + back}));
            painter->setBrush(d->color.lighter(120));
            painter->drawPolygon(QPolygonF({f.topLeft(), f.topRight(), f.topRight() + back, f.topLeft() + back}));
        }
        for (const Depth* d : order) {
            painter->setPen(d->outline ? QPen(d->color.darker(150), 1) : QPen(Qt::NoPen));
            painter->setBrush(d->color);
            painter->drawRect(d->front);
        }
    }
    for (const Arrow& arrow : arrows_) {
        painter->setPen(arrow.color.darker(150));
        painter->setBrush(arrow.color);
        painter->drawPolygon(arrow.shape);
    }
    painter->setPen(Qt::black);
    for (const Text& text : texts_) {
        painter->setFont(text.font);
        painter->drawText(text.rect, Qt::AlignCenter, text.text);
    }
    painter->setFont(xLabelFont_);
    painter->setPen(xLabelColor_);
    const double lineHeight = QFontMetricsF(xLabelFont_).height();
    for (const TurnedLabel& label : turnedLabels_) {
        painter->save();
        painter->translate(label.at);
        painter->rotate(xLabelAngle_);
        // Turned back (reading upwards) the text ends at the axis; turned forward it starts there.
        if (xLabelAngle_ < 0)
            painter->drawText(QRectF(-xLabelLength_ - 2, -lineHeight / 2, xLabelLength_ + 2, lineHeight),
                              Qt::AlignRight | Qt::AlignVCenter, label.text);
        else
            painter->drawText(QRectF(0, -lineHeight / 2, xLabelLength_ + 2, lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, label.text);
        painter->restore();
    }
    painter->restore();
    if (regions)
        for (KDChartDataRegion region : regions_) {
            region.region.translate(rect.topLeft());
            regions->append(region);
        }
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

KDChartWidget::~KDChartWidget() = default;

QChart* KDChartWidget::chart() const { return scene_ ? scene_->chart() : nullptr; }

void KDChartWidget::renderChart(QPainter* painter, const QRect& rect)
{
    regions_.clear();
    scene_.reset();
    if (params_->chartType() == KDChartParams::NoType || rect.isEmpty())
        return;
    scene_ = std::make_unique<KDChartScene>(*params_, *data_, rect.size());
    scene_->render(painter, rect, &regions_);
}

void KDChartWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    renderChart(&painter, rect());
}

void KDChartWidget::paintChart(QPainter* painter, const KDChartParams& params, const KDChartVectorTableData& data,
                               QList<KDChartDataRegion>* regions, const QRect& rect)
{
    if (regions)
        regions->clear();
    if (params.chartType() == KDChartParams::NoType || rect.isEmpty())
        return;
    KDChartScene(params, data, rect.size()).render(painter, rect, regions);
}
