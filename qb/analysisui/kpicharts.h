// The KPI chart page of the main window: the "Bar" and "Polar" tabs (RiskAnalysisWidget), the three
// bar charts of the KPI groups (KpisBarChartView) and the polar chart of all shown KPIs rescaled to 0..10
// (KpisPolarChartView). They keep no data: every signal makes them read the risk manager again.
#pragma once

#include "analysisui/kdchart.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>

#include <utility>
#include <vector>

// Shows the risk manager's KPIs as charts and refreshes them through slots that take the changes
// as signals. In the bar view a changed KPI value goes through updateValues(), while its other
// slots share markAndLoad(). The polar view runs loadKpisData() straight from its inline slots;
// colour changes, value updates and new scenarios have slot bodies of their own. Both views hold
// their chart parameters and table data by value and hand out pointers into them, so such a
// pointer must not outlive its view.
class KpisBarChartView : public QWidget {
    Q_OBJECT

public:
    KpisBarChartView(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpisBarChartView() override;

    // The values index charts_ directly: Costs is 1 and so means charts_[1]. A further chart needs
    // a larger array as well as a new value here.
    enum Chart { PlanMetrics, Costs, RevenueMargin };
    KDChartWidget* chartWidget(Chart chart) const { return charts_[chart].widget; }
    KDChartParams* chartParams(Chart chart) { return &charts_[chart].params; }
    KDChartVectorTableData* chartData(Chart chart) { return &charts_[chart].data; }
    bool reloadPending() const { return reloadPending_; }

    // The tooltip text at a position of the view, or an empty text over no bar.
    QString valueTipAt(const QPoint& position) const;
    // The leading number of a text ("97.50 %" gives 97.5, a text without one 0).
    static double leadingNumber(const QString& text);

public slots:
    void loadKpisDataSlot() { markAndLoad(); }
    void changeScenarioColorSlot(const QString&) { markAndLoad(); }
    void updateScenarioKpiDataSlot(const QString&) { updateValues(); }
    void removeChartScenarioSlot(const QString&) { markAndLoad(); }
    void newScenarioInModelSlot(const QString&) { markAndLoad(); }
    void duplicateScenarioInModelSlot(const QString&) { markAndLoad(); }
    void updateShownKpisSlot() { markAndLoad(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The widget pointer starts as null, so chartWidget() returns null for a chart until a widget
    // has been assigned to it.
    struct ChartParts {
        KDChartParams params;
        KDChartVectorTableData data;
        KDChartWidget* widget = nullptr;
        QString title;
    };
    void markAndLoad();
    void loadKpisData();
    void updateValues();
    void setupChart(ChartParts& chart, const QString& title, int leadingLeft, int datasetGap);
    void emptyChart(ChartParts& chart);
    void fillCostsRow(int row, const QStringList& texts);
    void fillPlanMetricsRow(int row, const QStringList& texts);
    void fillGroupRow(ChartParts& chart, int first, int last, int row, const QStringList& texts);
    void fillRevenueMarginRow(int row, const QStringList& texts);

    // Starts true, so a new view reports a pending reload before its first load.
    bool reloadPending_ = true;
    ChartParts charts_[3];
};

class KpisPolarChartView : public QScrollArea {
    Q_OBJECT

public:
    explicit KpisPolarChartView(QWidget* parent = nullptr);

    KDChartWidget* chartWidget() const { return widget_; }
    KDChartParams* chartParams() { return &params_; }
    KDChartVectorTableData* chartData() { return &data_; }
    // Refers to the view's own vector: a caller that keeps the reference sees later recalculations
    // and must not hold it longer than the view lives.
    const std::vector<std::pair<double, double>>& kpiRanges() const { return kpiRanges_; }
    bool noChartData() const { return noChartData_; }

public slots:
    void loadKpisDataSlot() { loadKpisData(); }
    void changeScenarioColorSlot(const QString& name);
    void updateScenarioKpiDataSlot(const QString& name);
    void removeChartScenarioSlot(const QString&) { loadKpisData(); }
    void newScenarioInModelSlot(const QString& name);
    void duplicateScenarioInModelSlot(const QString&) { loadKpisData(); }
    void updateShownKpisSlot() { loadKpisData(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupChart();
    void loadKpisData();
    int fillScenarioRow(int row, const QString& name);
    void computeKpiRanges();
    void rescaleValues();

    // Starts true, so the view counts as having no data until a load clears the flag.
    bool noChartData_ = true;
    KDChartWidget* widget_ = nullptr;
    KDChartParams params_;
    KDChartVectorTableData data_;
    std::vector<std::pair<double, double>> kpiRanges_;
};

class RiskAnalysisWidget : public QTabWidget {
    Q_OBJECT

public:
    RiskAnalysisWidget(QWidget* parent = nullptr, const char* name = nullptr);
    KpisBarChartView* barChartView() const { return bar_; }
    KpisPolarChartView* polarChartView() const { return polar_; }

signals:
    // KpisTable connects to this and reloads its rows whatever the index is.
    void changeKpisChartSignal(int index);

public slots:
    void currentChartChangedSlot(int index);
    // Does nothing here; the two views have their own slots of this name.
    void newScenarioInModelSlot(const QString&) {}
    // Overloads the slot above, so a connection by member pointer has to name the wanted
    // signature, for example with qOverload<int>.
    void currentChartChangedSlot();

private:
    // Neither pointer has an initialiser, so the constructor must set both before an accessor is
    // used.
    KpisBarChartView* bar_;
    KpisPolarChartView* polar_;
};
