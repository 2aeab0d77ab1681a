// The corrections report window: the node and arc corrections of the last solve in two read-only
// tables, sorted for the report, with query buttons on the selected row. One window at a time,
// created on demand from ShowCorrectionsReport and deleted when the log is cleared.
#pragma once

#include <QtWidgets/QDialog>

class QTableWidget;
class QPushButton;

class CorrectionsReportDialog : public QDialog {
    Q_OBJECT

public:
    CorrectionsReportDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    QTableWidget* nodeTable() const { return nodeTable_; }
    QTableWidget* arcTable() const { return arcTable_; }
    QPushButton* queryNodeButton() const { return queryNode_; }
    QPushButton* queryArcButton() const { return queryArc_; }

public slots:
    void Cancelpressed();
    void nodepressed();
    void arcpressed();

private:
    QTableWidget* nodeTable_ = nullptr;
    QTableWidget* arcTable_ = nullptr;
    QPushButton* queryNode_ = nullptr;
    QPushButton* queryArc_ = nullptr;
};

// The open report window, or null.
CorrectionsReportDialog* CurrentCorrectionsReport();

// The query buttons' actions on a row of the sorted log (-1: nothing selected).
void QueryCorrectedNode(int row);
void QueryCorrectedArc(int row);

// The window behind ShowCorrectionsReport and ResetCorrectionsLog, and the main window's
// "Corrections Report" entry.
void RegisterCorrectionsReport();
void UnregisterCorrectionsReport();
