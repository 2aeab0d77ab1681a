// The bar chart of a multi-period query: one bar per period (or period group off level "All") of the
// charted field, coloured by the field's bounds (green within, yellow below, red above) with the bounds
// as marks, infinite values drawn to the scale's end; the scroll view that stretches it by a zoom; and
// the refreshes the open-query walks call.
#pragma once

#include "analysisui/kdchart.h"
#include "dataeditor/querywindows.h"
#include "kernel/records.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <vector>

class MatrixTableWidget;
class QComboBox;
class QFontMetrics;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;

// One column of the chart as read from the query.
struct BarChartSample {
    double value = 0;
    bool hasLower = false;
    double lower = 0;
    bool hasUpper = false;
    double upper = 0;
    QString label;
};

class KDChartBridge : public KDChartWidget {
    Q_OBJECT

public:
    KDChartBridge(Query* query, QWidget* parent);
    ~KDChartBridge() override;

    void rebuild();
    void setQuery(Query* query) { query_ = query; }
    Query* query() const { return query_; }
    void setFieldName(const QString& name) { fieldName_ = name; }
    const QString& fieldName() const { return fieldName_; }
    // The k-th numeric shown field of the rows is charted (k from the window's field list).
    void setChartFieldIndex(int k) { chartFieldIndex_ = k; }
    int chartFieldIndex() const { return chartFieldIndex_; }

    // Fills the data rows, labels and axes from the columns (the periods or groups of the query).
    void fillSamples(const std::vector<BarChartSample>& samples);
    const QStringList& labels() const { return labels_; }
    KDChartParams& chartParams() { return chartParams_; }
    KDChartVectorTableData& chartData() { return chartData_; }
    int normalBar() const { return normalBar_; }
    int aboveMaxBar() const { return aboveMaxBar_; }
    int belowMinBar() const { return belowMinBar_; }
    int boundMark() const { return boundMark_; }
    // The tooltip at a widget position: the cell's value with 6 significant digits, empty over no bar.
    QString valueTipAt(const QPoint& position) const;
    // The abscissa and ordinate areas' minimum sizes as the last build or resize set them.
    void renderNow();
    // Whether a bound of the charted field now differs from the one the last build by periods drew
    // (its bar colour and marks follow the bounds).
    bool boundsDifferFromDrawn();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupDataValues();
    void collectPeriodGroupTexts();
    std::vector<BarChartSample> periodSamples(bool storeChartValues, bool withLabels = true);
    std::vector<BarChartSample> groupSamples();
    void setupAxes(bool positiveInfinite, bool negativeInfinite, bool finite);

    Query* query_;
    QString fieldName_;
    int chartFieldIndex_ = 0;
    QStringList labels_;
    KDChartParams chartParams_;
    KDChartVectorTableData chartData_;
    std::vector<std::vector<QString>> groupTexts_;
    QString infinityText_;
    QString negInfinityText_;
    int valueDigits_ = 2;
    std::unique_ptr<QFontMetrics> xLabelMetrics_;
    std::unique_ptr<QFontMetrics> yLabelMetrics_;
    int xLabelWidth_ = 0;
    int yLabelWidth_ = 0;
    int mmWidth_ = 0;
    int normalBar_ = 0;
    int aboveMaxBar_ = 0;
    int belowMinBar_ = 0;
    int boundMark_ = 0;
    QPixmap pixmap_;
    bool dirty_ = true;
    // The columns of the last build by periods, empty after a build by period groups.
    std::vector<BarChartSample> drawnPeriodSamples_;
};

// The scroll area of the bar-chart window: the chart fills the view's height and its width times the
// zoom, without scroll bars.
class KDChartScrollView : public QScrollArea {
public:
    explicit KDChartScrollView(QWidget* parent = nullptr);
    void setChart(QWidget* chart) { chart_ = chart; }
    QWidget* chart() const { return chart_; }
    double zoom = 1.0;
    // The chart resized to the view's visible width times the zoom and its height.
    void fitChart();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* chart_ = nullptr;
};

// The window of a multi-period query with its bar-chart flag: the field to chart, a horizontal zoom, the
// object's own fields in a one-row grid, and the chart.
class QueryMultiBarchartDialog : public QueryDialog {
    Q_OBJECT

public:
    QueryMultiBarchartDialog(QueryMulti* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    // After the shown fields changed: a new field list (first entry charted), grid and chart at zoom 1.
    void rebuild() override;

    KDChartBridge* chart() const { return chart_; }
    KDChartScrollView* chartView() const { return chartView_; }
    MatrixTableWidget* baseGrid() const { return baseGrid_; }
    QSpinBox* zoomSpin() const { return zoomSpin_; }
    QComboBox* fieldCombo() const { return fieldCombo_; }

public slots:
    void slotChangeQueryField(int index);
    void setZoom(int percent);

private:
    QComboBox* createFieldCombo();
    void buildBaseGrid();
    void buildChart();

    KDChartBridge* chart_ = nullptr;
    KDChartScrollView* chartView_ = nullptr;
    MatrixTableWidget* baseGrid_ = nullptr;
    QSpinBox* zoomSpin_ = nullptr;
    QComboBox* fieldCombo_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* chartRow_ = nullptr;
    QHBoxLayout* gridRow_ = nullptr;
    QHBoxLayout* topRow_ = nullptr;
};

// The multi-period query of an object with its rows, as the query windows build it (null when none
// comes out). The bar-chart openers and entries wait until it is given.
using BarChartQueryBuilder = QueryMulti* (*)(LoadSave* object);
void SetBarChartQueryBuilder(BarChartQueryBuilder builder);

// The openers: the found or new bar-chart window of the object (none for a Process node); the list
// opener takes the nodes in their given order, last first, then the arcs, within the open-query limit,
// and tells once per call that Process nodes have no bar chart.
QueryMulti* OpenBarChartQuery(LoadSave* object, int x, int y);
void OpenBarChartQueries(const QueryObjectList& list);
// The commands: the selected nodes with block members (only those of the class unless it is 0 or -1),
// the arcs with a selected bucket, or both while fewer than 20 windows are open.
void OpenBarChartQueryOnSelectedNodes(int classId);
void OpenBarChartQueryOnSelectedArcs();
void OpenBarChartQueriesOnSelection();

// The chart of the query, when one is open.
KDChartBridge* QueryBarChart(Query* query);
// Records the chart as the query's (the bar-chart window does at every build).
void SetQueryBarChart(Query* query, KDChartBridge* chart);
// Rebuilds the query's visible chart (the name, when not null, becomes its field name).
void RefreshBarChart(Query* query, const QString& fieldName = QString());
// Rebuilds it only when a charted value differs from the one last drawn.
void RefreshBarChartIfChanged(Query* query);
// Numbers of the shown fields of the rows: true and the value when the field gives a number.
bool ReadCellNumber(const QueryCell* cell, double* value);
// Whether a field type gives a number (1, 3, 5, 7, 8, 9, 10, 13).
bool IsNumericFieldType(uint32_t type);

// Joins the open-query walks (start-up).
void RegisterBarCharts();
