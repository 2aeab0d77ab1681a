// The windows of a report run in the GUI (see reportrunwindows.h).
#include "shell/gui/reportrunwindows.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include "console/graphmode.h"
#include "console/messages.h"
#include "console/paths.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "publish/publishprofiles.h"
#include "publish/smartxml.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/windowcommands.h"
#include "symfile/symprolog.h"

namespace {

// Set by the FeedbackDialog constructor and cleared by its destructor, so it drops to null however
// the dialog is destroyed, by delete or with its parent.
FeedbackDialog* g_feedback = nullptr;
// No destructor resets this one, so UnregisterReportRunWindows has to: a later beginProgress would
// otherwise reuse a dialog that is gone.
QProgressDialog* g_progress = nullptr;

QString ReportrunwindowsTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Lets pending paints and a click on Cancel through while a run keeps the GUI thread busy. Slots
// run inside this call, so Cancelpressed may have closed the feedback window by the time it
// returns.
void ProcessEvents() { QCoreApplication::processEvents(); }

void ExportReport(ModelQuery* query) {
    FileDialogRequest request;
    request.save = true;
    request.caption = ReportrunwindowsTr("Export %1 As").arg(query->name());
    QString directory;
    request.directory = GetLastVisitedPath(directory);
    const QString csvFilter = ReportrunwindowsTr("CSV (Comma delimited) (*.csv)");
    request.filters = ReportrunwindowsTr("XML (*.xml);;") + csvFilter;
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.name.isEmpty()) return;
    MatchMGT* matcher = MatchMGT::instance();
    // The chosen filter decides the format, not the extension typed. The comparison needs the very
    // string that went into request.filters, so csvFilter is translated once and used for both.
    if (answer.filter == csvFilter) {
        const std::string name = ChangeFileExtension(answer.name.toLocal8Bit().constData(), "csv");
        StoreLastVisitedPath(QString::fromLocal8Bit(name.c_str()));
        // An export is no edit of the document: the modified flag gets its earlier value back,
        // whatever ExportMgt did to it.
        const bool modified = IsDocumentModified();
        matcher->ExportMgt(query, name.c_str());
        SetDocumentModified(modified);
        return;
    }
    const std::string name = ChangeFileExtension(answer.name.toLocal8Bit().constData(), "xml");
    StoreLastVisitedPath(QString::fromLocal8Bit(name.c_str()));
    QString solution;
    if (!matcher->getSmtOutPut(solution)) return;
    SmartXmlWriter writer;
    const QString path = QString::fromLocal8Bit(name.c_str());
    // A failed convert() brings up a message only when writeFailure() has a text to show;
    // otherwise the export ends silently.
    if (!writer.convert(solution, path) && !writer.writeFailure().empty())
        ShowMessageDialogQString(nullptr, kMessageCritical,
                                 QCoreApplication::translate("QObject", "Could not write \"%1\": %2")
                                     .arg(path, QString::fromStdString(writer.writeFailure())),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

}  // namespace

FeedbackDialog::FeedbackDialog(QWidget* parent) : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("Feedback Dialog"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    heading_ = new QLabel(ReportrunwindowsTr("Running Report Queries... "), this);
    heading_->setMinimumWidth(200);
    grid->addWidget(heading_, 0, 0, 1, 3);
    reportCaption_ = new QLabel(ReportrunwindowsTr("Report file:"), this);
    outputCaption_ = new QLabel(ReportrunwindowsTr("Output file:"), this);
    sizeCaption_ = new QLabel(ReportrunwindowsTr("File size:"), this);
    reportValue_ = new QLabel(this);
    outputValue_ = new QLabel(this);
    sizeValue_ = new QLabel(this);
    const std::pair<QLabel*, QLabel*> rows[] = {
        {reportCaption_, reportValue_}, {outputCaption_, outputValue_}, {sizeCaption_, sizeValue_}};
    // The three pairs land in rows 2, 3 and 4. Rows 1 and 5 stay empty between the heading in row
    // 0 and the button in row 6.
    int row = 2;
    for (const auto& [caption, value] : rows) {
        caption->setBuddy(value);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1, 1, 2);
        ++row;
    }
    auto* cancel = new QPushButton(ReportrunwindowsTr("&Cancel"), this);
    grid->addWidget(cancel, 6, 0, 1, 3);
    connect(cancel, &QPushButton::clicked, this, &FeedbackDialog::Cancelpressed);
    g_feedback = this;
}

FeedbackDialog::~FeedbackDialog() {
    // The test keeps the end of an older dialog from clearing the registration of a newer one.
    if (g_feedback == this) g_feedback = nullptr;
}

FeedbackDialog* FeedbackDialog::current() { return g_feedback; }

void FeedbackDialog::showReport(const QString& reportPath, const QString& outputPath) {
    const QString profile = PublishProfileManager::instance()->currentProfileName;
    setWindowTitle(profile.isEmpty() ? ReportrunwindowsTr("Meridane") : ReportrunwindowsTr("Publish: ") + profile);
    setMinimumWidth(200);
    reportValue_->setText(reportPath);
    outputValue_->setText(outputPath);
    sizeValue_->setText(QStringLiteral("0.00 KB"));
    setModal(true);
    show();
    ProcessEvents();
}

void FeedbackDialog::setSizeText(const QString& text) {
    sizeValue_->setText(text);
    sizeValue_->repaint();
    ProcessEvents();
}

void FeedbackDialog::Cancelpressed() {
    // close() hides the window without deleting it. The object must live on here, as this slot can
    // run inside the ProcessEvents call of its own showReport or setSizeText; closeFeedback
    // deletes it later.
    MatchMGT::instance()->cancel();
    close();
}

QProgressDialog* DataEditorProgressDialog() { return g_progress; }

void RegisterReportRunWindows() {
    ReportRunWindowServiceHooks& h = ReportRunWindowHooks();
    h.openFeedback = [] {
        // Keeps to one feedback window at a time: the destructor nulls g_feedback, then the
        // constructor below registers the new dialog, which is why the result of new is not
        // stored.
        delete g_feedback;
        new FeedbackDialog(DisplayWidget());
    };
    h.showFeedback = [](const QString& report, const QString& output) {
        if (g_feedback) g_feedback->showReport(report, output);
    };
    h.refreshFeedback = [](const QString& text) {
        if (g_feedback) g_feedback->setSizeText(text);
    };
    h.closeFeedback = [] {
        if (!g_feedback) return false;
        g_feedback->close();
        delete g_feedback;
        return true;
    };
    h.beginProgress = [] {
        if (!g_progress) {
            // The null cancel text gives a dialog without a Cancel button. The dialog is kept
            // between runs, so each run sets it back to 0 below.
            g_progress = new QProgressDialog(ReportrunwindowsTr("Reading data in Data Editor..."), QString(), 0, 100, DisplayWidget());
            g_progress->setWindowTitle(ReportrunwindowsTr("Meridane"));
            g_progress->setMinimumDuration(0);
        }
        g_progress->setValue(0);
        g_progress->show();
    };
    h.setProgress = [](int percent) {
        if (!g_progress) return;
        // setValue() processes events itself only for a modal dialog, which this one is not, hence
        // the explicit call after it. At 100, the maximum, QProgressDialog by default resets and
        // hides itself.
        g_progress->setValue(percent);
        ProcessEvents();
    };
    h.endProgress = [] {
        if (g_progress) g_progress->close();
    };
    h.showCurrentModel = [] {
        if (GDisplayWidget* display = DisplayWidget(); display && CurrentModelRoot()) {
            ShowModelInDisplay(display, CurrentModelRoot());
            RepaintDisplay(display);
        }
    };
    h.exportReport = ExportReport;
}

void UnregisterReportRunWindows() {
    delete g_feedback;
    // The progress dialog is a child of the display, which goes with the window.
    g_progress = nullptr;
    // Replaces the callbacks all at once with a default-constructed table, so none of the lambdas
    // set by RegisterReportRunWindows is reached through it once the windows are gone.
    ReportRunWindowHooks() = ReportRunWindowServiceHooks{};
}
