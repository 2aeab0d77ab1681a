// The KPI selection dialog: one check box per KPI in a grid of seven rows and two columns; OK writes
// the choice into the risk manager's shown flags (the caller announces the change).
#pragma once

#include <QtWidgets/QDialog>

class QTableWidget;

class SelectKPIsDialog : public QDialog {
    Q_OBJECT

public:
    SelectKPIsDialog(QWidget* parent, const QString& name);
    QTableWidget* kpiTable() const { return table_; }

public slots:
    void selectKpisSlot();

private:
    void fillKpiTable();
    QTableWidget* table_ = nullptr;
};

// Runs the dialog over the parent; when it is accepted the risk manager announces the new shown KPIs.
void RunSelectKPIsDialog(QWidget* parent);
