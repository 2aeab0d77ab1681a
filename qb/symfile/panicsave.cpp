// PanicSave: the report of a fatal error and the save of the model to "TAVSave.sym", in the working
// directory or else in HOME. Success is reported only when the file is in place.
#include "symfile/panicsave.h"

#include "console/general_commands.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/version.h"
#include "console/messages.h"
#include "symfile/filemanager.h"
#include "symfile/symcommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMessageSeconds = 60;
constexpr const char* kSaveName = "TAVSave.sym";

int g_nesting = -1;
bool g_failedDuringSave = false;
char g_savePath[512] = "";
std::string g_message;
CrashSaveWriter g_writer = nullptr;
CrashSolverHooks g_solver;
CrashSettingsWriter g_settingsWriter = nullptr;

void CloseSolverEnvironment()
{
    if (g_solver.closeEnvironment)
        g_solver.closeEnvironment();
}

// Appends a piece to the report; shown pieces also go to the log (unchanged) and standard error.
void Append(bool show, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(bool show, const char* format, ...)
{
    char piece[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    g_message += piece;
    if (show) {
        // Taken as text, never as a format; flushed, since the process aborts right after.
        LogPrintf("%s", piece);
        std::fputs(piece, stderr);
        std::fflush(stderr);
    }
}

void SetSavePath(const char* path)
{
    std::snprintf(g_savePath, sizeof g_savePath, "%s", path);
}

} // namespace

void SetCrashSaveWriter(CrashSaveWriter writer)
{
    g_writer = writer;
}

void SetCrashSolverHooks(CrashSolverHooks hooks)
{
    g_solver = hooks;
}

void SetCrashSettingsWriter(CrashSettingsWriter writer)
{
    g_settingsWriter = writer;
}

const std::string& PanicSaveReport()
{
    return g_message;
}

const char* PanicSavePath()
{
    return g_savePath;
}

void ResetPanicSaveForTests()
{
    g_nesting = -1;
    g_failedDuringSave = false;
    g_savePath[0] = '\0';
    g_message.clear();
    g_writer = nullptr;
    g_solver = CrashSolverHooks {};
}

void ShowTimedFatalMessage(const char* text)
{
    if (!MainWindow())
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(kMessageSeconds * 1000, app, &QCoreApplication::quit);
    ShowMessageDialog(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    QCoreApplication::processEvents();
}

void PanicSave(const char* condition, const char* sourceFile, int line, const char* message)
{
    if (!IsPanicSaveOn())
        return;
    if (g_nesting < 0 && g_settingsWriter)
        g_settingsWriter();
    ++g_nesting;
    if (g_nesting >= 1) {
        // A fault inside the save: the outer save cannot be trusted any more.
        g_failedDuringSave = true;
        if (g_nesting == 1) {
            Append(true, "An attempt was made to save your model in \"%s\".\n", g_savePath);
            Append(true, "Unfortunatly, further serious errors were encountered\n");
            Append(true, "and this save attempt failed.  Your changes were lost.\n\n");
            Append(true, "This message will time out in %d seconds ...\n", kMessageSeconds);
            ShowTimedFatalMessage(g_message.c_str());
        }
        --g_nesting;
        CloseSolverEnvironment();
        return;
    }

    g_message.clear();
    std::fputs("Unexpected error occurred, saving current model...\n", stderr);
    {
        VersionInformationObject version;
        Append(true, "%s %s\n\n", version.productName().toUtf8().constData(), version.version().toUtf8().constData());
    }
    Append(true, "Internal error: \n\n");
    Append(true, "    Assert Failure: (%s) %s\n", condition ? condition : "", message ? message : "");
    Append(true, "        Source File: \"%s\"\n", sourceFile ? sourceFile : "");
    if (line >= 0)
        Append(true, "        Line: %d\n\n", line);
    else
        Append(true, "%d \n\n", line);
    Append(false, "This error has been logged in your \"tav.log\" file.\n");
    Append(false, "Please inform your Velmora customer support\n            representative of this problem.\n\n");

    // A crash while a model file is read into a new root: the model in memory is only the part read
    // so far, and the file is whole. Writing the part would replace an earlier crash save (the very
    // file being read, when that is the one the user recovers from) with a cut-down model.
    if (const char* reading = ModelFileBeingRead()) {
        Append(true, "The model was being read from \"%s\": that file is as it was, and nothing was saved.\n", reading);
        Append(false, "\nThis message will time out in %d seconds ...\n", kMessageSeconds);
        if (g_solver.closeSolverLog)
            g_solver.closeSolverLog();
        CloseSolverEnvironment();
        ShowTimedFatalMessage(g_message.c_str());
        --g_nesting;
        return;
    }

    StandardSaveFileManager manager;
    SetSavePath(kSaveName);
    if (!manager.openFile(g_savePath)) {
        const char* home = std::getenv("HOME");
        if (home) {
            char path[sizeof g_savePath];
            std::snprintf(path, sizeof path, "%s/%s", home, kSaveName);
            SetSavePath(path);
        }
        manager.openFile(g_savePath);
    }
    if (!manager.isOpen()) {
        Append(true, "Cannot open:\n\"%s\" or\n\"%s\" to save model.\n\nChanges lost.\n", kSaveName, g_savePath);
        Append(true, "\nThis message will time out in %d seconds ...\n", kMessageSeconds);
        ShowTimedFatalMessage(g_message.c_str());
        --g_nesting;
        return;
    }

    // The file only takes the place of an earlier TAVSave.sym when the whole model was written and
    // no fault broke into the writing.
    bool saved = g_writer != nullptr && g_writer(manager) && !g_failedDuringSave && manager.commit();
    if (!saved)
        manager.discard();
    if (g_solver.closeSolverLog)
        g_solver.closeSolverLog();

    if (saved && !g_failedDuringSave) {
        Append(true, "Your model was saved correctly.\n");
        Append(true, "You may recover your work by loading \"%s\".\n", g_savePath);
    } else {
        Append(true, "Your model could not be saved in \"%s\".  Your changes were lost.\n", g_savePath);
    }
    Append(false, "\nThis message will time out in %d seconds ...\n", kMessageSeconds);
    if (saved && !g_failedDuringSave)
        CloseSolverEnvironment();
    ShowTimedFatalMessage(g_message.c_str());
    --g_nesting;
}
