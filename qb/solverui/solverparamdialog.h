// "Advanced - Solver Parameters": the seventeen optimizer parameters of the parameter table. It
// shows the solver environment's values; "OK" sets them into the environment and stores them in the
// model root only when the environment accepts every one.
#pragma once

#include <QtWidgets/QDialog>

class QWidget;

class SolverParamDialog : public QDialog {
    Q_OBJECT
public:
    SolverParamDialog(QWidget* parent, const char* name, Qt::WindowFlags flags = {});

    // The row's widget: a SpinboxLabelInt for an integer row, a SpinboxLabelDouble for a real row.
    QWidget* rowWidget(int row) const { return rows_[row]; }
    // Fills every field from the environment (nothing without one).
    void showEnvironmentValues();

public slots:
    void Cancelpressed();
    void OKpressed();
    void Restorepressed();

private:
    QWidget* rows_[17] = {};
};

// A new dialog over parent, made current and filled from the environment; shown without blocking.
SolverParamDialog* CreateSolverParamDialog(QWidget* parent);
SolverParamDialog* CurrentSolverParamDialog();
