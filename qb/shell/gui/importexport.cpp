// File > Import and File > Export: a command file read into the current model, and the selection
// written as one.
#include "console/graphmode.h"
#include "console/messages.h"
#include "console/outputfile.h"
#include "console/paths.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"
#include "symfile/symselection.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include <cerrno>

namespace {

QString ImportexportTr(const char* text) { return QCoreApplication::translate("QORBQtMainWindow", text); }

} // namespace

void ImportChosenFile(QString name)
{
    // Characters the command-file reader or a script line would take as syntax; "/" stays.
    static const QString kDropped = QStringLiteral("`\"<>,%^@*[]{}|\\'\t\n");
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name)
        if (!kDropped.contains(c))
            cleaned.append(c);
    StoreLastVisitedPath(cleaned);
    // The import says nothing of a file it cannot open (the cleaned name may name none): the user
    // is told why, as a load tells it.
    const std::string expanded = ExpandPathCString(cleaned.toUtf8().constData());
    bool readable = false;
    int openError = 0;
    {
        std::unique_ptr<LoadFileManager> probe = CreateLoadFileManager(expanded.c_str());
        openError = errno;
        readable = probe->isOpen();
    }
    if (readable) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ImportThisFile(DisplayWidget(), CurrentModelRoot(), cleaned.toUtf8().constData());
        QGuiApplication::restoreOverrideCursor();
    } else {
        ShowMessageDialogQString(MainWindow(), kMessageCritical,
                                 QCoreApplication::translate("QObject", "Could not open file \"%1\".  %2.")
                                     .arg(cleaned, QString::fromStdString(SystemReason(openError))),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    }
    SetDocumentModified(true);
}

void QORBQtMainWindow::slotImport()
{
    FileDialogRequest request;
    request.caption = ImportexportTr("Import");
    QString directory;
    request.directory = GetLastVisitedPath(directory);
    request.filters = ImportexportTr("TAV Import File (*.imp *.imp.gz)");
    const FileDialogAnswer answer = RunFileDialog(request);
    if (!answer.name.isEmpty())
        ImportChosenFile(answer.name);
}

void QORBQtMainWindow::slotExport()
{
    FileDialogRequest request;
    request.save = true;
    request.caption = ImportexportTr("Export");
    QString directory;
    request.directory = GetLastVisitedPath(directory);
    request.filters = QStringLiteral("*.imp;;*.imp.gz");
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.name.isEmpty())
        return;
    QString name = answer.name;
    if (answer.filter == QStringLiteral("*.imp.gz")) {
        SetFileKind(kFileKindImportGz);
        EnsureFileExtension(name, "imp.gz");
    } else if (answer.filter == QStringLiteral("*.imp")) {
        SetFileKind(kFileKindImport);
        EnsureFileExtension(name, "imp");
    }
    // The dialog does not ask about an existing file; No opens the dialog again.
    if (QFileInfo::exists(name) &&
        AskReplaceExistingFile(QFileInfo(name).fileName()) != QMessageBox::Yes) {
        slotExport();
        return;
    }
    if (SaveSelectionAsImportFile(CurrentModelRoot(), QDir::toNativeSeparators(name).toUtf8().constData()))
        StoreLastVisitedPath(name);
    SetFileKind(kFileKindModel);
}
