// The file-name flows, the load, new, save and save-prompt commands of the main window, the
// windows' steps around loads and saves, the progress dialog and the help document.
#include "shell/gui/windowcommands.h"
#include "shell/gui/nodebrowser.h"
#include "shell/gui/opendialoglist.h"
#include "shell/gui/solverwindows.h"

#include "display/gdisplay.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "groups/commoditylist.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/associations.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/setwindows.h"
#include "match/querymanager.h"
#include "publish/publishprofiles.h"
#include "scenario/riskmanager.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/guistart.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/analysispanes.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/properties.h"
#include "console/messages.h"
#include "console/outputfile.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symcommands.h"
#include "symfile/symprogress.h"
#include "symfile/symprolog.h"
#include "symfile/symsave.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QProgressDialog>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString WindowcommandsTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString Product()
{
    return WindowcommandsTr("Meridane");
}

void Critical(const QString& text)
{
    ShowMessageDialogQString(MainWindow(), kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

// The pending file operation of a dialog flow, used by FNameOKCB.
struct PendingOperation {
    QByteArray mode;
    FileWorkFn work = nullptr;
    FileDoneFn completion = nullptr;
    FileDoneFn cancel = nullptr;
};
PendingOperation g_pending;
// Whether the work function of the last flow that reached it succeeded: a flow without a
// completion callback tells its caller only the name chosen.
bool g_lastWorkDone = false;
FileDialogRunner g_fileDialogRunner = nullptr;
bool g_keepOpenReport = false;

void StorePending(const char* mode, FileWorkFn work, FileDoneFn completion, FileDoneFn cancel)
{
    g_pending = PendingOperation{QByteArray(mode ? mode : ""), work, completion, cancel};
}

QString StartDirectory()
{
    QString directory;
    return GetLastVisitedPath(directory);
}

bool IsModelKind(int kind)
{
    return kind == kFileKindModel || kind == kFileKindReport || kind == kFileKindSymGz || kind == kFileKindSymgz;
}

bool IsWrittenKind(int kind)
{
    return kind == kFileKindModel || kind == kFileKindReport || kind == kFileKindSymGz;
}

QString LastExtension(const QString& name)
{
    const QString file = QFileInfo(name).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot + 1);
}

bool InReportMode()
{
    return GraphModeManager::instance()->mode == kGraphModeReport;
}

ModelQuery* MainRecord()
{
    return ModelQueryManager::instance()->mainRecord();
}

// The model's own root: the main record's, else the current one.
Root* ModelRoot()
{
    ModelQuery* record = MainRecord();
    return record && record->root ? record->root : CurrentModelRoot();
}

void NoteModelFile(const QString& name)
{
    if (ModelQuery* record = MainRecord())
        record->setName(name);
}

QString NativeName(const QString& name)
{
    return QDir::toNativeSeparators(name);
}

// The prompt box: product title, warning icon, Yes (default), No and Cancel.
QMessageBox::StandardButton AskSavePrompt(const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::Icon icon, bool yesDefault)
{
    QMessageBox box(icon, Product(), text, buttons, MainWindow(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (yesDefault)
        box.setDefaultButton(QMessageBox::Yes);
    RunDialog(&box);
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return (buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    return box.standardButton(clicked);
}

// The system's words for an errno value, for the boxes that say why a file could not be opened.
QString ReasonText(int error)
{
    return QString::fromStdString(SystemReason(error));
}

// The kind a typed name's own model extension gives it (reading: also the report and the old
// compressed kind), or -1 when the name has none: a name typed with a known extension is kept as
// typed, whatever filter the dialog shows.
int TypedModelFileKind(const QString& name, bool reading)
{
    struct Extension {
        const char* suffix;
        int readKind;
        int writeKind; // -1: not kept when saving
    };
    static const Extension kExtensions[] = {
        {".sym.gz", kFileKindSymGz, kFileKindSymGz}, {".symgz", kFileKindSymgz, kFileKindSymGz},
        {".sym", kFileKindModel, kFileKindModel},    {".imp.gz", kFileKindModel, kFileKindModel},
        {".imp", kFileKindModel, kFileKindModel},    {".smt", kFileKindReport, -1},
    };
    for (const Extension& e : kExtensions)
        if (name.endsWith(QLatin1String(e.suffix), Qt::CaseInsensitive))
            return reading ? e.readKind : e.writeKind;
    return -1;
}

// The name a save dialog starts with: the suggested path, in the last visited folder when it names
// no folder of its own (an untitled model).
QString SuggestedSavePath(const QString& suggested)
{
    if (suggested.isEmpty())
        return StartDirectory();
    const QString name = QDir::fromNativeSeparators(suggested);
    if (QFileInfo(name).isAbsolute())
        return name;
    const QString folder = StartDirectory();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

bool ContainsUnsafeCharacter(QChar c)
{
    static const QString kUnsafe = QStringLiteral("`\"<>,%^@*[]{}|'\t\n");
    return kUnsafe.contains(c);
}

QString CleanFileName(const QString& name)
{
    QString cleaned;
    for (QChar c : name)
        if (!ContainsUnsafeCharacter(c))
            cleaned += c;
    return cleaned;
}

// A report query as it was met. While a box or a save's file dialog is up, events go on, and a
// command among them may close a report: alive() is the query while the manager still holds it,
// open() while it does so under the same path (a new query at a freed one's address is not it).
struct KeptQuery {
    ModelQuery* query;
    QString path;
    ModelQuery* alive() const
    {
        std::unique_ptr<ModelTreeLeafIterator> it(ModelQueryManager::instance()->rootGroup()->createLeafIterator());
        for (it->first(); !it->isDone(); it->next())
            if (it->currentItem() == query)
                return query;
        return nullptr;
    }
    ModelQuery* open() const
    {
        ModelQuery* q = alive();
        return q && q->name() == path ? q : nullptr;
    }
};

// The report prompts shared by the three sequences; returns false on Cancel, or when onYes returns
// false (a report that was not saved stops the sequence). onYes and onNo act on the query answered,
// which is looked for again around each prompt. An untitled query is asked with untitledText when
// one is given.
template <class Yes, class No>
bool ReportLoop(bool switchOnlyOutsideReport, Yes onYes, No onNo, const char* text,
                const char* untitledText = nullptr)
{
    ModelQueryManager* m = ModelQueryManager::instance();
    std::vector<KeptQuery> due;
    for (ModelQuery* q = m->firstQuery(); q; q = m->nextQuery())
        if (q->modified || q->isUntitled())
            due.push_back({q, q->name()});
    if (due.empty())
        return true;
    if (!switchOnlyOutsideReport || !InReportMode())
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    for (const KeptQuery& kept : due) {
        ModelQuery* q = kept.open();
        if (!q)
            continue;
        const QString shown = QFileInfo(kept.path).completeBaseName();
        const QMessageBox::StandardButton answer =
            AskSavePrompt(WindowcommandsTr(untitledText && q->isUntitled() ? untitledText : text).arg(shown),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                          QMessageBox::Warning, true);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return false;
        if (!(q = kept.open()))
            continue; // closed while its box was up
        if (answer == QMessageBox::Yes) {
            if (!onYes(q))
                return false;
        } else {
            onNo(q);
        }
    }
    return true;
}

// Saves the open report through the main window's report slots; the name used, empty when none.
// The query is looked for again after the save: its file dialog runs events, and a command among
// them may close the report (q is then null).
QString SaveQueryFile(ModelQuery*& q, bool asNew)
{
    QORBQtMainWindow* window = MainWindow();
    if (!window)
        return QString();
    const KeptQuery kept{q, q->name()};
    if (ModelTreePanelHooks().openReport)
        ModelTreePanelHooks().openReport(q);
    QString name = asNew ? QString() : NativeName(q->name());
    if (asNew)
        window->slotSaveAsMgt(name);
    else
        window->slotSaveMgt(name);
    q = kept.alive();
    return name;
}

void RemoveDeclinedReports(const QStringList& declined)
{
    ModelTreePanelServiceHooks& tree = ModelTreePanelHooks();
    ModelQueryManager* queries = ModelQueryManager::instance();
    for (const QString& path : declined) {
        // The report leaves the group its item is filed under; without the panel, the group that
        // holds it.
        QString group = tree.reportGroupOfPath ? tree.reportGroupOfPath(path) : QString();
        if (group.isNull()) {
            ModelQuery* q = queries->findQuery(path);
            group = q && q->parentCount() > 0 ? q->parentAt(0)->name() : queries->rootGroup()->name();
        }
        queries->removeQueryFromGroup(path, group);
        if (tree.removeReportQueryItem)
            tree.removeReportQueryItem(group, path);
    }
}

// ---- the windows' steps around loads and saves ----

void KeepDisplayView(GDisplayWidget* display, Root* root)
{
    if (!root || (InReportMode() && GetFileKind() == kFileKindModel))
        return;
    root->xCorner = display->originX();
    root->yCorner = display->originY();
    root->scale = display->scale();
}

void LoadPrologWindows(GDisplayWidget* display, Root* root, bool importing)
{
    KeepDisplayView(display, root);
    display->suspendPainting(true);
    CloseAllQueries();
    // The view dialog hides and the set browser forgets its set through their load steps
    // (LoadSaveHooks), and so does the show and hide fields dialog. The model tree follows the load
    // through the command files' own load steps.
    // A report's load keeps the model's alerts (the alert manager keeps them too); only a model's
    // load empties the panel.
    if (!InReportMode() && AnalysisPaneHooks().clearAllAlerts)
        AnalysisPaneHooks().clearAllAlerts();
    QORBQtMainWindow* window = MainWindow();
    if (!window)
        return;
    if (AssociationWindowHooks().close)
        AssociationWindowHooks().close();
    window->syncZoomModeActions(0);
    for (QAction* a : {window->zoomToSelectedAction, window->zoomInAction, window->zoomOutAction}) {
        QSignalBlocker block(a);
        a->setChecked(false);
    }
    if (GraphModeManager::instance()->mode == kGraphModeMap && !importing)
        window->slotSetFlowMode();
}

void ShowModelInDisplayHook(GDisplayWidget* display, Root* root)
{
    display->setGraph(root->topGraph);
    display->setExtentX(0);
    display->setExtentY(0);
    display->computeAllNodeGeometry();
    GDResize(display, root->scale, root->xCorner, root->yCorner);
}

void RepaintDisplayHook(GDisplayWidget* display)
{
    if (QORBQtMainWindow* window = MainWindow())
        window->update();
    display->suspendPainting(false);
    display->emptyDamageRect();
    GdApplyDisplayFilters(&display->view());
    display->update();
}

void LoadEpilogWindows(GDisplayWidget* display, Root* root, const char* name)
{
    ShowModelInDisplayHook(display, root);
    // The set dialog, set browser, view dialog and set calculator follow through their load steps
    // (LoadSaveHooks).
    if (QORBQtMainWindow* window = MainWindow())
        window->refreshViewOptionsDialog(root);
    if (SolverWindowHooks().closeModelOptions)
        SolverWindowHooks().closeModelOptions();
    if (SolverWindowHooks().showModelReports)
        SolverWindowHooks().showModelReports(root);
    if (PeriodHooks().refreshPeriodLists)
        PeriodHooks().refreshPeriodLists();
    RefreshPeriodDisplay(nullptr, root);
    if (QORBQtMainWindow* window = MainWindow())
        window->nodeUIDialog();
    if (PropertiesDialog* properties = ExistingPropertiesDialog())
        properties->refresh();
    // Only model files that exist join the recent files: an import file there would be reopened as a
    // model, and a new model's untitled name names no file.
    const int kind = GetFileKind();
    const bool model = kind == kFileKindModel || kind == kFileKindSymGz || kind == kFileKindSymgz;
    // The model's record names the model now shown, whoever loaded it (a script's "symloadfile"
    // too): the save questions name it, and their Yes writes there, never over the model before.
    if (model)
        NoteModelFile(GetModelPath());
    if (name && model && !IsUntitledFileName(QString::fromUtf8(name)))
        prependLastFile(QString::fromUtf8(name));
    writeLastContext();
}

void SavePrologWindows(GDisplayWidget* display, Root* root)
{
    KeepDisplayView(display, root);
    display->suspendPainting(true);
    SaveQueryWindowPositions(root);
    if (SolverWindowHooks().beforeSave)
        SolverWindowHooks().beforeSave();
    RecomputeModelCosts();
    if (PropertiesDialog* properties = ExistingPropertiesDialog())
        properties->storeDescription();
}

void SaveEpilogWindows(GDisplayWidget* display, Root*, const char* name, bool written)
{
    SetWindowsAfterSave();
    // A file that was not written is no recent model: its entry would open nothing, or another file.
    if (written && name && (GetFileKind() == kFileKindModel || GetFileKind() == kFileKindSymGz)) {
        // The model written under its own (perhaps new) name, by a script's "symsave" too: the save
        // questions name that file from now on, as the title does.
        if (QString::fromUtf8(name) == GetModelPath()) {
            NoteModelFile(GetModelPath());
            UpdateWindowTitle();
        }
        prependLastFile(QString::fromUtf8(name));
    }
    writeLastContext();
    display->suspendPainting(false);
}

// ---- progress dialog ----

QProgressDialog* g_commandProgress = nullptr;

void ProgressStart(bool saving)
{
    if (!g_commandProgress) {
        g_commandProgress = new QProgressDialog(QObject::tr("Loading..."), QString(), 0, 100, MainWindow(),
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        g_commandProgress->setObjectName(QStringLiteral("model progress"));
        g_commandProgress->setCancelButton(nullptr);
        g_commandProgress->setWindowTitle(Product());
        g_commandProgress->setMinimumWidth(250);
        g_commandProgress->setMinimumDuration(0);
    }
    if (saving)
        g_commandProgress->setLabelText(QObject::tr("Saving..."));
}

void ProgressValue(int percent)
{
    if (g_commandProgress)
        g_commandProgress->setValue(percent);
    QCoreApplication::processEvents();
}

void ProgressFinish()
{
    delete g_commandProgress;
    g_commandProgress = nullptr;
}

// ---- help ----

HelpOpener g_helpOpener = nullptr;

} // namespace

// ---------------------------------------------------------------- file-name flows

FileDialogAnswer RunFileDialog(const FileDialogRequest& request)
{
    QWidget* parent = MainWindow();
    if (g_fileDialogRunner)
        return g_fileDialogRunner(parent, request);
    FileDialogAnswer answer;
    if (request.save)
        answer.name = QFileDialog::getSaveFileName(parent, request.caption, request.directory, request.filters,
                                                   &answer.filter, QFileDialog::DontConfirmOverwrite);
    else
        answer.name =
            QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filters, &answer.filter);
    return answer;
}

void SetFileDialogRunner(FileDialogRunner runner)
{
    g_fileDialogRunner = runner;
}

QMessageBox::StandardButton AskReplaceExistingFile(const QString& fileName)
{
    const QString text = WindowcommandsTr("The file \"%1\" already exists.").arg(fileName) + QLatin1Char('\n') +
                         WindowcommandsTr("Do you want to replace the existing file?");
    const int pressed = ShowWarningBox(MainWindow(), Product(), text, WindowcommandsTr("Yes"), WindowcommandsTr("No"), QString(), 2);
    return pressed == 1 ? QMessageBox::Yes : QMessageBox::No;
}

void IOToFileName_FlowMode(QWidget*, const QString& suggested, const char* mode, const QString&, int, FileWorkFn work,
                           FileDoneFn completion, FileDoneFn cancel)
{
    LogPrintf("IOToFileName_FlowMode: initializing");
    StorePending(mode, work, completion, cancel);
    LogPrintf("IOToFileName_FlowMode: create filter string for Win32");
    const bool reading = mode && mode[0] == 'r';
    FileDialogRequest request;
    request.save = !completion;
    // A save starts on the model's own path; an open in the folder last visited.
    request.directory = request.save ? SuggestedSavePath(suggested) : StartDirectory();
    request.filters = reading ? QStringLiteral("*.sym;;*.sym.gz;;*.symgz") : QStringLiteral("*.sym;;*.sym.gz;;");
    LogPrintf(completion ? "IOToFileName_FlowMode: calling getOpenFileName"
                         : "IOToFileName_FlowMode: calling getSaveFileName");
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.name.isEmpty()) {
        if (cancel)
            cancel(true);
        return;
    }
    QString name = QDir::toNativeSeparators(answer.name);
    int kind = kFileKindModel;
    if (const int typed = TypedModelFileKind(name, !request.save); typed >= 0) {
        kind = typed;
    } else if (answer.filter == QLatin1String("*.sym.gz")) {
        kind = kFileKindSymGz;
        EnsureFileExtension(name, GetFileKindExtension(kFileKindSymGz));
    } else if (answer.filter == QLatin1String("*.symgz")) {
        kind = kFileKindSymgz;
        EnsureFileExtension(name, GetFileKindExtension(kFileKindSymgz));
    } else {
        EnsureFileExtension(name, GetFileKindExtension(kFileKindModel));
    }
    if (completion) {
        LogPrintf("IOToFileName_FlowMode: bring sup save warning");
        // The chosen file's kind is taken only once the model shown may go: a Cancel keeps the
        // shown model's kind, which its title and its next save follow.
        if (!askToSaveChanges(true, false))
            return;
        SetFileKind(kind);
        StorePending(mode, work, completion, cancel);
        LogPrintf("IOToFileName_FlowMode: calling FNameOKCB for saving");
        FNameOKCB(name);
    } else {
        SetFileKind(kind);
        LogPrintf("IOToFileName_FlowMode: calling FNameOKCB for loading");
        FNameOKCB(name);
    }
    LogPrintf("IOToFileName_FlowMode: finished");
}

QString IOToFileName_SmartMode(QWidget* parent, const QString& defaultName, const char* mode, const QString& caption,
                               int flag, FileWorkFn work, FileDoneFn completion, FileDoneFn cancel)
{
    StorePending(mode, work, completion, cancel);
    SetFileKind(kFileKindReport);
    FileDialogRequest request;
    request.save = !completion;
    request.directory = QString::fromUtf8(GetModelDir());
    request.filters = QStringLiteral("*.%1").arg(QString::fromUtf8(GetFileKindExtension(kFileKindReport)));
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.name.isEmpty()) {
        if (cancel)
            cancel(true);
        return QString();
    }
    QString name = QDir::toNativeSeparators(answer.name);
    EnsureFileExtension(name, GetFileKindExtension(kFileKindReport));
    if (completion) {
        if (!InReportMode() && !askToSaveChanges(true, false))
            return name;
        SetFileKind(kFileKindReport);
        StorePending(mode, work, completion, cancel);
        FNameOKCB(name);
        return name;
    }
    if (!FNameOKCB(name))
        return IOToFileName_SmartMode(parent, defaultName, mode, caption, flag, work, completion, cancel);
    return name;
}

bool IOToFileName_ForFileKind(QWidget*, const QString& defaultName, const char* mode, const QString&, int,
                              FileWorkFn work, FileDoneFn completion, FileDoneFn cancel)
{
    StorePending(mode, work, completion, cancel);
    const int kind = GetFileKind();
    FileDialogRequest request;
    request.save = true;
    request.directory = defaultName;
    QString name;
    if (kind == kFileKindReport) {
        request.filters = QStringLiteral("*.%1").arg(QString::fromUtf8(GetFileKindExtension(kFileKindReport)));
        name = RunFileDialog(request).name;
        if (!name.isEmpty())
            EnsureFileExtension(name, GetFileKindExtension(kFileKindReport));
    } else if (kind == kFileKindModel) {
        request.filters = QStringLiteral("*.sym;;*.sym.gz;;*.symgz");
        const FileDialogAnswer answer = RunFileDialog(request);
        if (answer.name.isEmpty())
            return false;
        name = answer.name;
        const QString filter = answer.filter.size() > 2 ? answer.filter.mid(2) : QStringLiteral("sym");
        if (TypedModelFileKind(name, false) < 0)
            EnsureFileExtension(name, filter.toUtf8().constData());
    }
    if (name.isEmpty())
        return false;
    name = QDir::toNativeSeparators(name);
    g_pending.work = saveGivenFile;
    return FNameOKCB_ForFileKind(name, kind);
}

bool FNameOKCB(const QString& name)
{
    LogPrintf("FNameOKCB: initializing");
    const QString cleaned = CleanFileName(name);
    const QByteArray path = cleaned.toUtf8();
    StoreLastVisitedPath(cleaned);
    const PendingOperation op = g_pending;
    const bool writing = op.mode.startsWith('w');
    if (writing) {
        LogPrintf("FNameOKCB: writing mode");
        if (QFileInfo::exists(cleaned)) {
            const QString shown = QFileInfo(cleaned).fileName();
            if (GetFileKind() == kFileKindReport) {
                LogPrintf("FNameOKCB: warn against existing report file");
                ShowWarningBox(MainWindow(), Product(),
                               WindowcommandsTr("The file \"%1\" already exists.  Please select another file name.").arg(shown),
                               WindowcommandsTr("OK"), QString(), QString(), 1);
                return false;
            }
            LogPrintf("FNameOKCB: warn against existing model file");
            if (AskReplaceExistingFile(shown) == QMessageBox::No) {
                if (op.completion) {
                    LogPrintf("FNameOKCB: calling saving function with false");
                    op.completion(false);
                } else {
                    LogPrintf("FNameOKCB: calling IOToFileName_FlowMode as default saving function");
                    IOToFileName_FlowMode(MainWindow(), cleaned, "w", WindowcommandsTr("Save:"), 0, SaveAll, nullptr, nullptr);
                }
                LogPrintf("FNameOKCB: finished successfully");
                return true;
            }
        }
    }
    LogPrintf("FNameOKCB: open file %s", path.constData());
    std::unique_ptr<TavFileIOManager> manager;
    if (writing) {
        LogPrintf("FNameOKCB: open for saving");
        manager = CreateSaveFileManager(path.constData());
    } else {
        LogPrintf("FNameOKCB: open for loading");
        manager = CreateLoadFileManager(path.constData());
    }
    if (!manager->isOpen()) {
        const int error = errno;
        LogPrintf("FNameOKCB: open file failed");
        Critical(WindowcommandsTr("Could not open file \"%1\".  %2.").arg(cleaned, ReasonText(error)));
        if (op.completion) {
            LogPrintf("FNameOKCB: calling save function with false");
            op.completion(false);
        }
        LogPrintf("FNameOKCB: finsihed unsuccessfully");
        return false;
    }
    SetModelFileName(cleaned);
    bool outcome = false;
    if (op.work) {
        LogPrintf("FNameOKCB: calling save function on file manager");
        outcome = op.work(manager.get());
    }
    g_lastWorkDone = outcome;
    manager.reset();
    if (outcome) {
        SetDocumentModified(false);
    } else {
        LogPrintf("FNameOKCB: calling save function on file manager failed on %s", GetModelFileName().toUtf8().constData());
        Critical(WindowcommandsTr("The operation on file \"%1\" failed.").arg(GetModelFileName()));
    }
    if (op.completion) {
        LogPrintf("FNameOKCB: calling saveOK function with %d", outcome ? 1 : 0);
        op.completion(outcome);
    }
    LogPrintf("FNameOKCB: finished");
    return true;
}

bool FNameOKCB_ForFileKind(const QString& name, int kind)
{
    const QString cleaned = CleanFileName(name);
    const QByteArray path = cleaned.toUtf8();
    StoreLastVisitedPath(cleaned);
    const PendingOperation op = g_pending;
    const bool writing = op.mode.startsWith('w');
    if (writing && QFileInfo::exists(cleaned) && AskReplaceExistingFile(cleaned) == QMessageBox::No) {
        if (op.completion) {
            op.completion(false);
            return false;
        }
        return IOToFileName_ForFileKind(MainWindow(), cleaned, "w", WindowcommandsTr("Save:"), 0, nullptr, nullptr, nullptr);
    }
    std::unique_ptr<TavFileIOManager> manager;
    if (writing)
        manager = CreateSaveFileManager(path.constData());
    else
        manager = CreateLoadFileManager(path.constData());
    if (!manager->isOpen()) {
        const int error = errno;
        Critical(WindowcommandsTr("Could not open file \"%1\".  %2.").arg(cleaned, ReasonText(error)));
        if (op.completion)
            op.completion(false);
        return false;
    }
    SetFileKind(kind);
    SetModelFileName(cleaned);
    const bool outcome = op.work ? op.work(manager.get()) : false;
    manager.reset();
    if (!outcome) {
        Critical(WindowcommandsTr("The operation on file \"%1\" failed.").arg(GetModelFileName()));
        // The caller learns that nothing was saved.
        return false;
    }
    return true;
}

bool OpenReportFile(const QString& name, FileWorkFn work, bool keepOpen)
{
    g_pending.work = work;
    SetFileKind(kFileKindReport);
    g_keepOpenReport = keepOpen;
    g_pending.mode = "r";
    g_pending.completion = nullptr;
    g_pending.cancel = nullptr;
    return FNameOKCB(name);
}

// ---------------------------------------------------------------- load, new, open

void MakeBlockMembersRelative(Node* block)
{
    if (!block || block->base.base.base.classId != ClassBlock)
        return;
    Graph* inner = reinterpret_cast<Block*>(block)->graph;
    if (!inner)
        return;
    auto clamp = [](double v) {
        return static_cast<int32_t>(std::min(std::max(v, -2147482647.0), 2147482647.0));
    };
    for (Node* member = inner->firstNode; member; member = reinterpret_cast<Node*>(member->base.base.next)) {
        if (member->base.base.base.classId == ClassBlock) {
            member->x = clamp(double(member->x) + block->x);
            member->y = clamp(double(member->y) + block->y);
            MakeBlockMembersRelative(member);
        }
        member->x = clamp(double(member->x) - block->x);
        member->y = clamp(double(member->y) - block->y);
    }
}

bool LoadAll(TavFileIOManager* file)
{
    qDebug("=========== loadAll");
    const QString name = GetModelFileName();
    const QByteArray path = name.toUtf8();
    writeLastContext();
    const uint32_t precision = GetPrecision();
    const uint32_t currencyPrecision = GetCurrencyPrecision();
    const int kind = GetFileKind();
    auto* manager = dynamic_cast<LoadFileManager*>(file);
    // Only the model and report kinds describe a file a new root can be read from.
    if (!manager || !IsModelKind(kind)) {
        LogPrintf("LoadAll: cannot load \"%s\" as file kind %d\n", path.constData(), kind);
        return false;
    }
    const bool report = LastExtension(name) == QString::fromUtf8(GetFileKindExtension(kFileKindReport));
    GDisplayWidget* display = DisplayWidget();
    ModelQueryManager* queries = ModelQueryManager::instance();
    ModelQuery* found = nullptr;
    if (report) {
        found = queries->findQuery(name);
        if (found && display && found->loaded && found->modified) {
            if (!RiskManager::instance()->scenarioRunning) {
                if (g_keepOpenReport)
                    return true;
                if (!AskYesNoQuestion(MainWindow(), WindowcommandsTr("Report has been modified. Load original?"), false))
                    return true;
            }
            if (g_keepOpenReport)
                return true;
        }
    }
    ClearCollectedNodeList();
    if (display)
        SetBusyCursor();
    DeleteNodeBrowser();
    // A model load ends the tree's commodity filter with the set of the blocks it opened.
    const bool filterSet = !report && TreeHooks().commodityFilterBlockSet && TreeHooks().commodityFilterBlockSet();
    ForgetCommodityFilterBlockSet();
    if (filterSet && MainWindow() && ModelTreePanelHooks().setCommodityFilterActive) {
        ModelTreePanelHooks().setCommodityFilterActive(false);
        CommodityListData::instance()->refresh();
    }
    SuspendSetWindows(true);
    bool complete = true;
    if (!report) {
        complete = LoadModelFile(display, manager, path.constData(), "LoadAll");
        if (!complete) {
            // The reader stopped early: what it read stays to be looked at, but untitled, so that no
            // Save writes the part over the whole file without the user naming a file.
            SetFileKind(kFileKindModel);
            SetModelPath(MakeUntitledFileName(kFileKindModel));
        }
        NoteModelFile(complete ? name : GetModelPath());
        if (ModelQuery* record = MainRecord())
            record->modified = false;
        // The reader's blocking already keeps members relative to their Block: nothing to redo here.
    } else {
        Root* before = CurrentModelRoot();
        LoadProlog(display, before, GetActiveModelFileName().toUtf8().constData(), false);
        Root* loaded = nullptr;
        const bool wasModified = IsDocumentModified();
        complete = ::OpenReportFile(name, &loaded, manager);
        SetDocumentModified(wasModified);
        if (loaded) {
            ModelQuery* target = found ? found : queries->getCurrentQuery();
            if (target && target->name() != name)
                target->setName(name);
            LoadEpilog(display, loaded, path.constData());
            // The report's old pattern goes once the new one is shown; the open report stays open on it.
            // A file no report lists: the manager keeps its pattern (the open record shows it) until a
            // report of that file takes it or nothing shows it any more.
            if (found) {
                queries->replaceQueryRoot(found, loaded, found->root == before);
                // The report equals its file again.
                found->modified = false;
            } else {
                queries->keepUnlistedRoot(name, loaded, before);
            }
        }
        SetPrecision(precision);
        SetCurrencyPrecision(currencyPrecision);
    }
    SuspendSetWindows(false);
    UpdateWindowTitle();
    if (display)
        RestoreBusyCursor();
    LogPrintf("LoadAll: loaded \"%s\"\n", report ? path.constData() : GetModelPath().toUtf8().constData());
    return complete;
}

void ClearKeepOpenReport()
{
    g_keepOpenReport = false;
}

void OpenModelCB()
{
    if (SolverWindowHooks().closeModelOptions)
        SolverWindowHooks().closeModelOptions();
    g_keepOpenReport = false;
    IOToFileName_FlowMode(MainWindow(), GetModelPath(), "r", WindowcommandsTr("Open:"), 0, LoadAll, [](bool) {}, [](bool) {});
}

QString OpenReportCB()
{
    g_keepOpenReport = false;
    return IOToFileName_SmartMode(MainWindow(), GetActiveModelFileName(), "r", WindowcommandsTr("Open:"), 0, LoadAll, [](bool) {},
                                  [](bool) {});
}

void NewModelCB()
{
    writeLastContext();
    QORBQtMainWindow* window = MainWindow();
    if (window && !askToSaveChanges(false, false))
        return;
    SetFileKind(kFileKindModel);
    if (window)
        window->setSelectionActionsEnabled(false);
    if (SolverWindowHooks().closeModelOptions)
        SolverWindowHooks().closeModelOptions();
    ForgetCommodityFilterBlockSet();
    OpenDialogList::instance()->closeAll();
    ReplaceWithNewModel(DisplayWidget());
    qDebug("Created a new root object, width = %d", DisplayWidget() ? DisplayWidget()->width() : 0);
    NoteModelFile(GetModelPath());
    if (ModelQuery* record = MainRecord())
        record->modified = false;
    DeleteNodeBrowser();
    RiskManager::instance()->showKpiGroup(2);
    UpdateWindowTitle();
}

// ---------------------------------------------------------------- save

void Save_FlowMode(bool fromReport, bool saveAs)
{
    LogPrintf("Save_FlowMode: initializing");
    GDisplayWidget* display = DisplayWidget();
    // In Report mode the current file is the report's (a report file no report lists is known by no
    // other name): the model's save must not leave the model's name in its place.
    const QString reportFile = GetModelFileName();
    if (fromReport)
        SetDisplayWidget(nullptr);
    ReportSavePrompts();
    Root* root = CurrentModelRoot();
    if (GraphModeManager::instance()->mode != kGraphModeFlow)
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    LogPrintf("Save_FlowMode: calling SaveSymFile");
    SaveSymFile(kFileKindModel, GetModelPath(), saveAs);
    LogPrintf("Save_FlowMode: finished calling SaveSymFile");
    if (fromReport) {
        SetModelFileName(reportFile);
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        RestoreCurrentModelRoot(root);
        SetDisplayWidget(display);
        // A report saved under a new name was read back as a new pattern: the display let go of the
        // old one when it was freed, and shows the new one.
        if (display && display->graph() == nullptr && BlockHooks().modelShown)
            BlockHooks().modelShown();
    }
    LogPrintf("Save_FlowMode: finished");
}

void SaveSymFile(int kind, const QString& givenPath, bool saveAs)
{
    LogPrintf("SaveSymFile: initializing");
    if (IsUntitledFileName(givenPath) || saveAs) {
        LogPrintf("SaveSymFile: calling SaveData_FlowMode(3)");
        SaveData_FlowMode(nullptr, nullptr, givenPath);
        return;
    }
    writeLastContext();
    QString path = givenPath;
    if (QFileInfo(path).suffix().isEmpty())
        EnsureFileExtension(path, GetFileKindExtension(kFileKindModel));
    SetModelPath(path);
    const QByteArray name = GetModelPath().toUtf8();
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(name.constData());
    const int openError = errno;
    if (manager->isOpen()) {
        SetFileKind(kind);
        SetModelFileName(GetModelPath());
        LogPrintf("SaveSymFile: calling SaveAll");
        const bool saved = SaveAll(manager.get());
        LogPrintf("SaveSymFile: finsihed calling SaveAll");
        manager->close();
        SetFileKind(kind);
        // A failed save leaves the model as modified as it was.
        if (saved) {
            SetDocumentModified(false);
            NoteModelFile(GetModelPath());
        }
        LogPrintf("SaveSymFile:  calling CheckForNodeCollisions");
        CheckForNodeCollisions();
    } else {
        LogPrintf("SaveSymFile: can't save %s", name.constData());
        Critical(WindowcommandsTr("Could NOT save to \"%1\".  %2.").arg(GetModelPath(), ReasonText(openError)));
    }
    LogPrintf("SaveSymFile: finished");
}

void SaveData_FlowMode(FileDoneFn completion, FileDoneFn cancel, const QString& path)
{
    LogPrintf("SaveData_FlowMode(3): initializing");
    writeLastContext();
    QString suggested = path;
    if (IsUntitledFileName(path)) {
        LogPrintf("SaveData_FlowMode(3): replace suffix of untitled file");
        suggested = QString::fromStdString(ChangeFileExtension(path.toUtf8().constData(), "sym"));
    }
    LogPrintf("SaveData_FlowMode(3): calling IOToFileName_FlowMode");
    g_lastWorkDone = false;
    IOToFileName_FlowMode(MainWindow(), suggested, "w", WindowcommandsTr("Save:"), 0, SaveAll, completion, cancel);
    // Only a model that was written takes the new name.
    if (ModelQuery* record = MainRecord(); record && g_lastWorkDone && !IsDocumentModified())
        record->setName(GetModelPath());
    LogPrintf("SaveData_FlowMode(3): finished");
}

// The box of a save that failed: the system's text, then the reason the write was refused.
static QString SaveFailureText(const SaveFileManager* manager, const QString& name)
{
    QString text = WindowcommandsTr("Insufficient space to save model.");
    if (manager && manager->errorNumber() != 0)
        text += QLatin1Char('\n') + WindowcommandsTr("Could not write \"%1\": %2")
                                        .arg(name, ReasonText(manager->errorNumber()));
    return text;
}

// The write of one root inside the save prologue and epilogue: true only when the whole file was
// written and took the place of the old one; otherwise the old file stays as it was.
static bool SaveRootBetweenPrologAndEpilog(GDisplayWidget* display, Root* root, SaveFileManager* manager, int kind,
                                           const QByteArray& path, const char* writtenName)
{
    SaveProlog(display, root, path.constData());
    bool saved = false;
    if (manager && IsWrittenKind(kind))
        saved = SymSaveModel(root, manager, writtenName) == 1 && manager->commit();
    if (manager && !saved)
        manager->discard();
    SaveEpilog(display, root, path.constData(), saved);
    return saved;
}

bool SaveAll(TavFileIOManager* file)
{
    LogPrintf("SaveAll: initializing");
    SetBusyCursor();
    auto* manager = dynamic_cast<SaveFileManager*>(file);
    const QString name = GetModelFileName();
    const QByteArray path = name.toUtf8();
    const int kind = GetFileKind();
    const bool report = LastExtension(name) == QString::fromUtf8(GetFileKindExtension(kFileKindReport));
    const QString formerPath = GetModelPath();
    if (!report)
        SetModelPath(name);
    Root* writeRoot = report ? (ModelQueryManager::instance()->getCurrentQuery()
                                    ? ModelQueryManager::instance()->getCurrentQuery()->root
                                    : nullptr)
                             : ModelRoot();
    if (!writeRoot)
        writeRoot = CurrentModelRoot();
    GDisplayWidget* display = DisplayWidget();
    if (display && writeRoot && (!InReportMode() || kind != kFileKindModel))
        writeRoot->scale = display->scale();
    UpdateWindowTitle();
    const bool wasModified = IsDocumentModified();
    const bool saved = writeRoot && SaveRootBetweenPrologAndEpilog(display, writeRoot, manager, kind, path,
                                                                  path.constData());
    RestoreBusyCursor();
    if (!saved) {
        // The file there is unchanged and the model keeps its changes and its name.
        SetDocumentModified(wasModified);
        if (!report) {
            SetModelPath(formerPath);
            UpdateWindowTitle();
        }
        LogPrintf("SaveAll: not enough space to save");
        Critical(SaveFailureText(manager, name));
    }
    LogPrintf("SaveAll: finished");
    return saved;
}

bool saveGivenFile(TavFileIOManager* file)
{
    LogPrintf("saveGivenFile: initializing");
    SetBusyCursor();
    auto* manager = dynamic_cast<SaveFileManager*>(file);
    const QString name = GetModelFileName();
    const QByteArray path = name.toUtf8();
    LogPrintf("saveGivenFile: saving in %s", path.constData());
    const int kind = GetFileKind();
    Root* root = CurrentModelRoot();
    GDisplayWidget* display = DisplayWidget();
    if (display && root)
        root->scale = display->scale();
    const bool wasModified = IsDocumentModified();
    const bool saved = root && SaveRootBetweenPrologAndEpilog(display, root, manager, kind, path,
                                                             NativeName(name).toUtf8().constData());
    // Only a model that was written takes the file's name: after a failed save the save question
    // names the model's own file again, not one that holds none of it.
    if (saved && (kind == kFileKindModel || kind == kFileKindSymGz))
        NoteModelFile(name);
    LogPrintf("saveGivenFile: finished saving \"%s\"\n", path.constData());
    if (IsWrittenKind(kind) && display) {
        LogPrintf("saveGivenFile: calling setSavingViaGui");
        SetSavingModel(false);
        LogPrintf("saveGivenFile: calling SetUISaveEpilog");
        SetWindowsAfterSave();
        LogPrintf("saveGivenFile: calling prependLastFile");
        if (kind == kFileKindModel && saved)
            prependLastFile(name);
        LogPrintf("saveGivenFile: calling writeLastContext");
        writeLastContext();
        display->suspendPainting(false);
    }
    RestoreBusyCursor();
    if (!saved) {
        SetDocumentModified(wasModified);
        LogPrintf("saveGivenFile: bring up not enough space dialog");
        Critical(SaveFailureText(manager, name));
    }
    LogPrintf("saveGivenFile: finished");
    return saved;
}

bool saveFileOnFormat(const QString& name)
{
    LogPrintf("saveFileOnFormat: saving in %s", name.toUtf8().constData());
    const int kind = GetFileKind();
    if (!IsWrittenKind(kind))
        return false;
    if (IsUntitledFileName(name)) {
        const QString suggested =
            QString::fromStdString(ChangeFileExtension(name.toUtf8().constData(), GetFileKindExtension(kind)));
        if (!IOToFileName_ForFileKind(MainWindow(), suggested, "w", WindowcommandsTr("Save:"), 0, nullptr, nullptr, nullptr))
            return false;
        // The model written under the chosen name is that file's from now on: a later Save writes
        // there, and a run from the baseline finds it.
        if (kind == kFileKindModel || kind == kFileKindSymGz) {
            SetModelPath(GetModelFileName());
            UpdateWindowTitle();
        }
        LogPrintf("saveFileOnFormat: check if all node names are ok in untitled model");
        CheckForNodeCollisions();
        return true;
    }
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(name.toUtf8().constData());
    if (!manager->isOpen()) {
        Critical(WindowcommandsTr("Could NOT save to \"%1\".").arg(name));
        return false;
    }
    SetFileKind(kind);
    SetModelFileName(name);
    const bool saved = saveGivenFile(manager.get());
    SetFileKind(kind);
    LogPrintf("saveFileOnFormat: check if all node names are ok after saving!");
    CheckForNodeCollisions();
    return saved;
}

QString SaveReportFile(int kind, const QString& name, bool saveAs)
{
    if (!IsUntitledFileName(name) && !saveAs) {
        writeLastContext();
        auto manager = std::make_unique<StandardSaveFileManager>();
        if (!manager->openFile(name.toUtf8().constData())) {
            Critical(WindowcommandsTr("Could NOT save to \"%1\"").arg(name));
            return QString();
        }
        SetFileKind(kind);
        SetModelFileName(name);
        const bool saved = SaveAll(manager.get());
        if (saved)
            SetDocumentModified(false);
        CheckForNodeCollisions();
        return saved ? name : QString();
    }
    g_lastWorkDone = false;
    const QString chosen = SaveReportAsDialog(nullptr, nullptr, name);
    // A name whose file could not be written is no saved report.
    if (chosen.isEmpty() || !g_lastWorkDone)
        return QString();
    CheckForNodeCollisions();
    return chosen;
}

QString SaveReportAs(int kind, const QString& name)
{
    return SaveReportFile(kind, name, true);
}

QString SaveReportAsDialog(FileDoneFn completion, FileDoneFn cancel, const QString& name)
{
    writeLastContext();
    QString suggested = name;
    if (IsUntitledFileName(name))
        suggested = QString::fromStdString(ChangeFileExtension(name.toUtf8().constData(), "smt"));
    return IOToFileName_SmartMode(MainWindow(), suggested, "w", WindowcommandsTr("Save:"), 0, SaveAll, completion, cancel);
}

bool CheckForNodeCollisions()
{
    Root* root = CurrentModelRoot();
    std::vector<const char*> names;
    if (!root || !FindDuplicateNodeNames(root, &names))
        return false;
    QByteArray text = QByteArray("Warning - all nodes") + (InReportMode() ? ", arc" : "") +
                      QByteArray(" and sets must be unique in the first ") + QByteArray::number(MaxStringLength) +
                      " characters.\n" + "The following are considered non-unique:\n\n";
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const QByteArray line = QByteArray("    ") + *it + "\n";
        if (text.size() + line.size() >= 864) {
            text += "\n\n--- Too Many Duplicates ---\n";
            break;
        }
        text += line;
    }
    text += "\nPlease give these nodes unique names.\n";
    ShowMessageDialog(MainWindow(), kMessageCritical, text.constData(), nullptr, nullptr, nullptr, nullptr,
                      kMessageDefaultOk, false);
    return true;
}

// ---------------------------------------------------------------- save prompts

bool checkToSaveFiles()
{
    const int mode = GraphModeManager::instance()->mode;
    QStringList declined;
    ModelQueryManager* queries = ModelQueryManager::instance();
    const bool reportsDone = ReportLoop(
        false,
        [&](ModelQuery* q) {
            const QString used = SaveQueryFile(q, q->isUntitled());
            if (!q)
                return true; // closed while the save's dialog was up
            // A report that was not saved keeps its changes, and the exit waits: they would be lost.
            if (used.isEmpty())
                return false;
            if (used != q->name()) {
                queries->renameQueryFile(q->name(), used);
                if (ModelTreePanelHooks().reloadReportItems)
                    ModelTreePanelHooks().reloadReportItems();
            }
            q->modified = q->isUntitled();
            return true;
        },
        [&](ModelQuery* q) {
            if (q->isUntitled())
                declined << q->name();
            q->modified = true;
        },
        "Do you want to save changes to the report \"%1\"?");
    if (!reportsDone)
        return false;
    if (mode != kGraphModeReport) {
        // The save question is asked over the flow view. An exit that ends the process without
        // asking shows nothing more: the mode is set, but the closing window does not show the
        // model again (a whole model drawing on a large model).
        if (IsModelModified() || IsReturnFromUiOn())
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        else
            GraphModeManager::instance()->mode = kGraphModeFlow;
    }
    if (!IsModelModified())
        return true;
    ModelQuery* record = MainRecord();
    const QString shown = record ? record->name() : GetModelPath();
    const QMessageBox::StandardButton answer =
        AskSavePrompt(WindowcommandsTr("Do you want to save changes to \"%1\"?").arg(shown),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, true);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    record = MainRecord(); // as it is after the box's events
    RemoveDeclinedReports(declined);
    Root* root = CurrentModelRoot();
    const int kind = GetFileKind();
    if (record && record->root)
        SetCurrentModelRoot(record->root);
    SetFileKind(kFileKindModel);
    const bool saved = saveFileOnFormat(record ? record->name() : GetModelPath());
    if (saved)
        SetModelModified(false);
    RestoreCurrentModelRoot(root);
    SetFileKind(kind);
    // A model that could not be saved stops the exit: its changes would be lost.
    return saved;
}

bool askToSaveChanges(bool, bool saveWithoutAsking)
{
    QStringList declined;
    const bool reportsDone = ReportLoop(
        true,
        [&](ModelQuery* q) {
            const bool asNew = !q->fileExists();
            const QString used = SaveQueryFile(q, asNew);
            if (!q)
                return true; // closed while the save's dialog was up
            // A report that was not saved keeps its changes, and nothing replaces it.
            if (used.isEmpty())
                return false;
            if (asNew) {
                q->setName(used);
                q->displayName = QFileInfo(used).baseName();
            }
            q->modified = false;
            if (ModelTreePanelHooks().reloadReportItems)
                ModelTreePanelHooks().reloadReportItems();
            if (q->isUntitled())
                SetModelModified(true);
            return true;
        },
        [&](ModelQuery* q) {
            if (q->isUntitled())
                declined << q->name();
            SetModelModified(true);
        },
        "Do you want to save changes to the report \"%1\"?");
    if (!reportsDone)
        return false;
    if (GraphModeManager::instance()->mode != kGraphModeFlow)
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    if (!IsDocumentModified())
        return true;
    ModelQuery* record = MainRecord();
    QString shown = GetTitleModelFileName();
    if (!IsUntitledFileName(shown) && record)
        shown = NativeName(record->name());
    if (!saveWithoutAsking) {
        const bool running = RiskManager::instance()->scenarioRunning;
        const bool untitled = IsUntitledFileName(shown);
        QMessageBox::StandardButton answer;
        if (!running || !untitled)
            answer = AskSavePrompt(WindowcommandsTr("Do you want to save changes to \"%1\"?").arg(shown),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
                                   false);
        else
            answer = AskSavePrompt(
                WindowcommandsTr("Temporary model \"%1\" must be saved before running the scenario.  Do you want to continue?")
                    .arg(shown),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, false);
        if (answer == QMessageBox::No)
            return !(running && untitled);
        if (answer != QMessageBox::Yes)
            return false;
        record = MainRecord(); // as it is after the box's events
    }
    RemoveDeclinedReports(declined);
    Root* root = CurrentModelRoot();
    const int kind = GetFileKind();
    if (record && record->root)
        SetCurrentModelRoot(record->root);
    SetFileKind(kFileKindModel);
    const bool saved = saveFileOnFormat(record ? record->name() : GetModelPath());
    if (saved) {
        if (record)
            record->modified = false;
        SetModelModified(false);
        SetDocumentModified(false);
        // An untitled model took the name it was saved under.
        SetModelFileName(IsUntitledFileName(shown) ? GetModelPath() : shown);
    }
    RestoreCurrentModelRoot(root);
    // A failed or cancelled save keeps the model's changes marked.
    SetFileKind(kind);
    return saved;
}

bool ReportSavePrompts()
{
    ModelQueryManager* queries = ModelQueryManager::instance();
    return ReportLoop(
        true,
        [&](ModelQuery* q) {
            const bool untitled = q->isUntitled();
            const QString used = SaveQueryFile(q, q->name().isEmpty() || untitled);
            if (!q)
                return true; // closed while the save's dialog was up
            // Not saved: the report keeps its changes; the model's save goes on.
            if (!used.isEmpty()) {
                q->modified = false;
                const QString old = q->name();
                if (untitled && queries->renameQueryFile(old, used)) {
                    if (ModelTreePanelHooks().renameReportFileItems)
                        // The whole path: the file the save chose may lie in another folder.
                        ModelTreePanelHooks().renameReportFileItems(old, used);
                    SetModelModified(true);
                }
                SetModelModified(true);
            }
            return true;
        },
        [&](ModelQuery* q) {
            if (q->isUntitled()) {
                // Removed from the group it is filed under, with its item in the tree.
                RemoveDeclinedReports({q->name()});
                if (ModelTreePanelHooks().reloadReportItems)
                    ModelTreePanelHooks().reloadReportItems();
            }
            SetModelModified(true);
        },
        "Do you want to save changes to the report \"%1\"?",
        "Do you want to save the report \"%1\" (the report will be removed if it is not saved)?");
}

// ---------------------------------------------------------------- help

void SetHelpOpener(HelpOpener opener)
{
    g_helpOpener = opener;
}

PdfHelpViewer* GetHelpViewer()
{
    static PdfHelpViewer* viewer = nullptr;
    if (viewer)
        return viewer;
    const QByteArray home = qgetenv("QORBHOME");
    if (home.isEmpty()) {
        LogPrintf("The QORBHOME environment variable isn't set. Cannot create PDF help viewer.");
        return nullptr;
    }
    viewer = new PdfHelpViewer;
    viewer->helpFilePath = QStringLiteral("%1/help/%2").arg(QString::fromLocal8Bit(home), viewer->helpFileName);
    return viewer;
}

void OpenHelpDocument(PdfHelpViewer* viewer)
{
    if (!viewer)
        return;
    // The user's own viewer shows it; nothing of it is closed when the program ends.
    const bool opened = g_helpOpener ? g_helpOpener(viewer->helpFilePath)
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(viewer->helpFilePath));
    if (!opened)
        ShowMessageDialogQString(MainWindow(), kMessageCritical, WindowcommandsTr("Adobe Acrobat Reader not installed."), nullptr,
                                 nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

// ---------------------------------------------------------------- hooks

void RegisterWindowCommandHooks()
{
    SymLoadWindowHookSet& h = SymLoadWindowHooks();
    h.loadProlog = LoadPrologWindows;
    h.loadEpilog = LoadEpilogWindows;
    h.saveProlog = SavePrologWindows;
    h.saveEpilog = SaveEpilogWindows;
    h.showModelInDisplay = ShowModelInDisplayHook;
    h.repaintDisplay = RepaintDisplayHook;
    h.modelTreeLoadEpilog = ModelTreePanelHooks().loadEpilog;
    h.collapseModelTree = ModelTreePanelHooks().collapseScenariosEvents;
    ModelProgressDialog().start = ProgressStart;
    ModelProgressDialog().setValue = ProgressValue;
    ModelProgressDialog().finish = ProgressFinish;
    // The publish run's model copy: the local settings written first, the node names checked after.
    PublishWindowHooks().beforeModelSave = writeLastContext;
    PublishWindowHooks().afterModelSave = [] { CheckForNodeCollisions(); };
    // A model the console loaded before the window opened: its record names its file.
    if (ModelQuery* record = MainRecord(); record && !IsUntitledFileName(GetModelPath()))
        record->setName(GetModelPath());
}

void UnregisterWindowCommandHooks()
{
    ProgressFinish();
    SymLoadWindowHookSet& h = SymLoadWindowHooks();
    h.loadProlog = nullptr;
    h.loadEpilog = nullptr;
    h.saveProlog = nullptr;
    h.saveEpilog = nullptr;
    h.showModelInDisplay = nullptr;
    h.repaintDisplay = nullptr;
    h.modelTreeLoadEpilog = nullptr;
    h.collapseModelTree = nullptr;
    ModelProgressDialog() = ModelProgressDialogHooks{};
    PublishWindowHooks().beforeModelSave = nullptr;
    PublishWindowHooks().afterModelSave = nullptr;
}
