// The chart layer of the analysis windows: chart parameters with one axis parameter set per axis and
// registered property sets, a table of cell values, the data regions a paint leaves behind for tool
// tips, and the widget that paints them. Bar and polar charts only, built as Qt Charts charts at each
// paint and rendered into the widget, with what Qt Charts does not draw (value texts, excess arrows,
// turned abscissa labels, the depth of three-dimensional bars) painted over them (see
// docs/ARCHITECTURE.md, "Charts"); the KPI charts and the query bar chart fill these objects and
// repaint.
#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>
#include <vector>

class KDChartScene;
class QChart;
class QPainter;

// A table of cells, each empty or a double with a property-set id.
class KDChartVectorTableData {
public:
    KDChartVectorTableData(int rows = 0, int columns = 0) { expand(rows, columns); }

    int usedRows() const { return rows_; }
    int usedCols() const { return columns_; }
    // Resizes to rows by columns; cells inside both sizes keep their contents, new ones are empty.
    void expand(int rows, int columns);
    // Empties every cell; the size stays.
    void clearAllCells();
    void setCell(int row, int column, double value, int propertySet = 0);
    void setCellEmpty(int row, int column);
    void setCellPropertySet(int row, int column, int propertySet);
    // False for an empty cell or one outside the table.
    bool cellCoord(int row, int column, double* value) const;
    int cellPropertySet(int row, int column) const;

private:
    struct Cell {
        bool hasValue = false;
        double value = 0;
        int propertySet = 0;
    };
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Cell> cells_;
};

// How a cell's bar and extra lines are drawn. A property left undefined takes the chart's default.
struct KDChartPropertySet {
    bool showBarDefined = false;
    bool showBar = true;
    bool barColorDefined = false;
    QColor barColor;
    // Extra lines: a horizontal mark centred on the cell's value position, in front of the bars.
    bool extraLines = false;
    // Positive: pixels; negative: per mille of the data area's width.
    int extraLinesLength = 0;
    int extraLinesWidth = 1;
    QColor extraLinesColor;
};

class KDChartAxisParams {
public:
    enum CalcMode { CalcAutomatic, CalcFixed };

    bool labelsVisible = true;
    QFont labelsFont;
    // True: the font's own size; false: relative to the chart size.
    bool labelsFontUseRelSize = false;
    QColor labelsColor = Qt::black;
    bool labelsRotateAutomatically = false;
    int labelsRotation = 0;
    int lineWidth = 1;
    // Label texts given by the caller (category axes, polar axes); empty for computed labels.
    QStringList labelTexts;
    QStringList shortLabelTexts;
    // Ordinate scale: automatic or fixed start, end and step, and the digits of its labels.
    CalcMode calcMode = CalcAutomatic;
    double start = 0;
    double end = 0;
    double step = 0;
    int digits = 2;
    int maxEmptyInnerSpan = 67;
    bool showGrid = true;
    bool showSubDelimiters = true;
    int areaMinSize = 0;
    // Replacements of the lowest and highest computed label (empty: none).
    QString firstLabelReplace;
    QString lastLabelReplace;
};

class KDChartParams {
public:
    enum ChartType { NoType, Bar, Polar };
    enum SourceMode { DataEntry, ExtraLinesAnchor };

    KDChartParams();

    ChartType chartType() const { return chartType_; }
    void setChartType(ChartType type) { chartType_ = type; }
    bool threeDBars = false;
    double threeDBarDepth = 1.0;
    bool legendShown = false;
    // Value texts at the bars, with their digits; off for infinite values unless asked.
    bool printDataValues = false;
    int dataValuesDigits = 2;
    QFont dataValuesFont;
    // A value text wider than its bar is written in a font made smaller until it fits.
    bool dataValuesShrinkToFit = false;
    bool printDataValuesForInfinite = false;
    bool solidExcessArrows = false;
    int globalLeadingLeft = 0;
    int globalLeadingTop = 0;
    int datasetGap = 0;
    QString headerText;
    QFont headerFont;
    // The background of a flat frame without a line around the chart; no brush: no frame.
    QBrush frameBackground;
    // Polar settings.
    int polarLineWidth = 1;
    bool polarMarker = false;
    int polarZeroDegreePos = 0;

    KDChartAxisParams& axis(int index) { return axes_[index == 0 ? 0 : 1]; }
    const KDChartAxisParams& axis(int index) const { return axes_[index == 0 ? 0 : 1]; }
    void setAxisParams(int index, const KDChartAxisParams& params) { axis(index) = params; }

    // Data set (row) colours; a row without one takes a colour from the default list.
    void setDataColor(int row, const QColor& color) { dataColors_[row] = color; }
    QColor dataColor(int row) const;

    void setRowSourceMode(int row, SourceMode mode) { sourceModes_[row] = mode; }
    SourceMode rowSourceMode(int row) const;

    // Property sets: registering gives the id; id 0 is the default set (a bar in the row colour).
    int registerProperties(const KDChartPropertySet& set);
    bool properties(int id, KDChartPropertySet* set) const;
    bool setProperties(int id, const KDChartPropertySet& set);

private:
    ChartType chartType_ = Bar;
    KDChartAxisParams axes_[2];
    std::map<int, QColor> dataColors_;
    std::map<int, SourceMode> sourceModes_;
    std::vector<KDChartPropertySet> propertySets_;
};

// One drawn cell and where it lies on the widget.
struct KDChartDataRegion {
    int row = 0;
    int col = 0;
    QRect region;
    bool contains(const QPoint& p) const { return region.contains(p); }
};

// The ordinate of a bar chart as a paint lays it out: the scale and its label texts, bottom first.
struct KDChartOrdinate {
    double start = 0;
    double end = 1;
    double step = 0.1;
    QStringList labels;
};
// Computes the scale from the axis parameters and the finite values of the data entry rows (values at
// the largest double count as beyond the scale); the label replacements applied.
KDChartOrdinate ComputeOrdinate(const KDChartParams& params, const KDChartVectorTableData& data);

// Shows the tip at a tooltip event's global position over the widget, or hides the shown tip when empty.
void ShowChartValueTip(const QPoint& globalPosition, const QString& tip, QWidget* widget);

class KDChartWidget : public QWidget {
    Q_OBJECT

public:
    KDChartWidget(KDChartParams* params, KDChartVectorTableData* data, QWidget* parent = nullptr);
    ~KDChartWidget() override;

    KDChartParams* params() const { return params_; }
    KDChartVectorTableData* data() const { return data_; }
    const QList<KDChartDataRegion>& dataRegions() const { return regions_; }
    void setDoubleBuffered(bool on) { doubleBuffered_ = on; }

    // Paints the chart into the rectangle and fills regions (when given) with one entry per drawn cell.
    static void paintChart(QPainter* painter, const KDChartParams& params, const KDChartVectorTableData& data,
                           QList<KDChartDataRegion>* regions, const QRect& rect);
    // The Qt Charts chart of the last paint (null before the first and for chart type none); it lives
    // until the next paint.
    QChart* chart() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Builds the chart over the widget's parameters and data, renders it into the rectangle and fills
    // the widget's regions.
    void renderChart(QPainter* painter, const QRect& rect);
    QList<KDChartDataRegion> regions_;

private:
    std::unique_ptr<KDChartScene> scene_;
    KDChartParams* params_;
    KDChartVectorTableData* data_;
    bool doubleBuffered_ = true;
};
