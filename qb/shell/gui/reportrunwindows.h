// The windows of a report run in the GUI: the feedback window with its Cancel, the data editors'
// reading progress, and the export's save dialog with the CSV or XML file it writes. The matcher
// reaches them through ReportRunWindowHooks() while the GUI runs.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QProgressDialog;

class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    explicit FeedbackDialog(QWidget* parent);
    ~FeedbackDialog() override;
    // The window of the run, or null outside a run over a large model.
    static FeedbackDialog* current();
    void showReport(const QString& reportPath, const QString& outputPath);
    void setSizeText(const QString& text);
    QLabel* sizeLabel() const { return sizeValue_; }

private slots:
    void Cancelpressed();

private:
    QLabel* heading_ = nullptr;
    QLabel* reportCaption_ = nullptr;
    QLabel* outputCaption_ = nullptr;
    QLabel* sizeCaption_ = nullptr;
    QLabel* reportValue_ = nullptr;
    QLabel* outputValue_ = nullptr;
    QLabel* sizeValue_ = nullptr;
};

// The data editors' progress dialog, made on first use and kept (null before).
QProgressDialog* DataEditorProgressDialog();

void RegisterReportRunWindows();
void UnregisterReportRunWindows();
