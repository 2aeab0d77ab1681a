// The main window's file commands: the file-name flows with their dialogs (a seam lets tests choose
// the file), opening, starting afresh, saving and leaving with the save prompts before each, the
// GUI's load and save progress dialog, and the help document.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QWidget;
class TavFileIOManager;
struct Node;

// ---- File-name flows ----

// A work function gets the opened file manager; true when the load or save succeeded.
using FileWorkFn = bool (*)(TavFileIOManager* manager);
using FileDoneFn = void (*)(bool ok);

// What a file dialog is asked, and what the user chose (an empty name: cancelled).
struct FileDialogRequest {
    bool save = false;
    QString caption;
    QString directory;
    QString filters; // ";;"-separated
};
struct FileDialogAnswer {
    QString name;
    QString filter;
};
using FileDialogRunner = FileDialogAnswer (*)(QWidget* parent, const FileDialogRequest& request);
// Tests answer the dialogs; null puts QFileDialog back.
void SetFileDialogRunner(FileDialogRunner runner);
// A file dialog over the main window through the runner (QFileDialog without one).
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

// File > Import after its dialog: the name without the characters scripts and command lines take as
// syntax, remembered as the last visited path, imported (ImportThisFile); the model is marked modified
// whatever the result.
void ImportChosenFile(QString name);

// "The file "…" already exists." with Yes and No (No the default); the button pressed.
QMessageBox::StandardButton AskReplaceExistingFile(const QString& fileName);
// The model flow: with a completion function an open dialog ("*.sym", "*.sym.gz", "*.symgz") and the
// save question first, else a save dialog ("*.sym", "*.sym.gz"); the kind and extension follow the
// chosen filter, then FNameOKCB. Parent, default name, caption and flag have no effect.
void IOToFileName_FlowMode(QWidget* parent, const QString& defaultName, const char* mode, const QString& caption,
                           int flag, FileWorkFn work, FileDoneFn completion, FileDoneFn cancel);
// The report flow ("*.smt"); the name chosen, empty when cancelled.
QString IOToFileName_SmartMode(QWidget* parent, const QString& defaultName, const char* mode, const QString& caption,
                               int flag, FileWorkFn work, FileDoneFn completion, FileDoneFn cancel);
// Save As for the current kind (1 or 2) through saveGivenFile; false when cancelled.
bool IOToFileName_ForFileKind(QWidget* parent, const QString& defaultName, const char* mode, const QString& caption,
                              int flag, FileWorkFn work, FileDoneFn completion, FileDoneFn cancel);
// Completes a flow for a chosen name: the name cleaned of "`\"<>,%^@*[]{}|'", tabs and line feeds,
// the question before replacing a file, the manager opened, the work function run; the document is
// marked saved only when the work function succeeded.
bool FNameOKCB(const QString& name);
bool FNameOKCB_ForFileKind(const QString& name, int kind);
// Reads a report file without a dialog (kind 2, the keep-open flag set from keepOpen).
bool OpenReportFile(const QString& name, FileWorkFn work, bool keepOpen);

// ---- Load, new, open ----

// Loads the file the opened manager reads (the current file name names it) into a new root; refuses
// kinds other than 1, 2, 8 and 9. True when the file was read whole (or a kept report left alone).
// A model the reader stopped in stays loaded as far as it was read, under an untitled name.
bool LoadAll(TavFileIOManager* manager);
void OpenModelCB();
// Clears the keep-open flag of report loads, as the open commands do.
void ClearKeepOpenReport();
QString OpenReportCB();
void NewModelCB();
// Positions of the members of a Block (class 25) made relative to it, nested Blocks first moved by
// their block's position; others are left alone.
void MakeBlockMembersRelative(Node* block);

// ---- Save ----

void Save_FlowMode(bool fromReport, bool saveAs);
void SaveSymFile(int kind, const QString& path, bool saveAs);
void SaveData_FlowMode(FileDoneFn completion, FileDoneFn cancel, const QString& path);
// Work functions of the save flows: true only when the model was written and put in place.
bool SaveAll(TavFileIOManager* manager);
bool saveGivenFile(TavFileIOManager* manager);
// The model saved under the name (or through Save As for an untitled one); true when saved.
bool saveFileOnFormat(const QString& name);
// The current report saved (through the dialog when untitled or saveAs); the name it was saved
// under, empty when it was not saved (cancelled, or the file could not be written).
QString SaveReportFile(int kind, const QString& name, bool saveAs);
QString SaveReportAs(int kind, const QString& name);
QString SaveReportAsDialog(FileDoneFn completion, FileDoneFn cancel, const QString& name);
// Shows the names that are not unique in their first characters; true when there were any.
bool CheckForNodeCollisions();

// ---- Save prompts ----

// Before exit: reports, then the model; false when the user cancelled or the model save failed.
bool checkToSaveFiles();
// Before a new model, a load or a scenario run: true when the caller may go on.
bool askToSaveChanges(bool skipFlag, bool saveWithoutAsking);
// Before a model save: the reports; false on Cancel.
bool ReportSavePrompts();

// ---- Help ----

// The help document "$QORBHOME/help/TAV.pdf", opened in the desktop's viewer for PDF files.
class PdfHelpViewer {
public:
    const QString helpFileName = QStringLiteral("TAV.pdf");
    QString helpFilePath;
};
// Null (and logged) while QORBHOME is not set.
PdfHelpViewer* GetHelpViewer();
void OpenHelpDocument(PdfHelpViewer* viewer);
// Tests see the document instead of the desktop opening it; the result tells whether it opened.
using HelpOpener = bool (*)(const QString& path);
void SetHelpOpener(HelpOpener opener);

// The window steps of loads, imports and saves (the publish run's model copy too), and the progress
// dialog, while the window exists.
void RegisterWindowCommandHooks();
void UnregisterWindowCommandHooks();
