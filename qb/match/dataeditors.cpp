// Data editor processes: the solution file split into one temporary file per block and one data
// editor started per block with its command arguments; all of them stopped on exit.
#include "match/matchmgt.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include "console/log.h"
#include "console/processmanager.h"
#include "console/shell.h"
#include "console/paths.h"
#include "match/querymanager.h"
#include "console/messages.h"

namespace {

// A path that is not empty means the file is still ours to delete. lineCount includes the "# Start
// of output" line that opens the block.
struct DataEditorEntry {
    std::string path;  // empty once handed over or removed
    QString reportName = QStringLiteral("Unknown");
    int lineCount = 0;
};

QString EditorsTr(const char* text) { return QCoreApplication::translate("QObject", text); }

void Critical(const QString& text) {
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Clearing each path makes a second call harmless and passes over files already handed to an
// editor.
void RemoveAll(std::vector<DataEditorEntry>& entries) {
    for (DataEditorEntry& e : entries)
        if (!e.path.empty()) {
            std::remove(e.path.c_str());
            e.path.clear();
        }
}

QString DirectoryOf(const std::string& path) {
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    return cut == std::string::npos ? QStringLiteral(".") : QString::fromStdString(path.substr(0, cut));
}

}  // namespace

// Writes # and everything beyond ASCII as # with four hex digits: "#" becomes "#0023" and "é"
// becomes "#00e9". Since # is escaped itself, one left in the result always begins an escape. A
// character outside the 16-bit range gives two escapes, one for each surrogate.
QString EscapeDataEditorTitle(const QString& text) {
    QString out;
    for (QChar ch : text) {
        if (ch == QLatin1Char('#') || ch.unicode() > 127)
            out += QStringLiteral("#%1").arg(static_cast<uint>(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

// Works in two passes: first the whole output is split into temporary files, then the editors are
// started. No editor runs before every block is written, so a full disk can be handled by deleting
// all the files.
void MatchMGT::RunDataEditors(bool keepRunning) {
    (void)keepRunning;
    const QByteArray name = ModelQueryManager::instance()->getQueryOutputFileName().toLocal8Bit();
    FILE* in = std::fopen(name.constData(), "r");
    if (in == nullptr) {
        std::fprintf(stderr, "RunDataEditors: cannot open file \"%s\" (errno=%d)\n", name.constData(), errno);
        return;
    }
    LogPrintf("Read from %s", name.constData());
    // A large read shows its progress, a small one the busy cursor.
    const ReportRunWindowServiceHooks& windows = ReportRunWindowHooks();
    const bool display = ReportScenarioHooks().displayExists && ReportScenarioHooks().displayExists();
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::rewind(in);
    bool progress = false;
    long step = 400;
    int shown = -1;
    if (display) {
        // The progress window needs both the model and the file to exceed 400000 and the hook to
        // be set; otherwise the busy cursor has to do.
        if (modelSize_ <= 400000 || size <= 400000 || windows.beginProgress == nullptr) {
            SetBusyCursor();
        } else {
            // Spaces the updates by file size: 1450000 bytes give one check every 200 lines of a
            // block.
            step = size >= 400 ? std::max(1L, size / 7250) : 400;
            progress = true;
            windows.beginProgress();
        }
    }
    // Ends the progress display and restores the cursor. Every return from here on has to call it
    // first.
    auto finish = [&] {
        if (!display) return;
        if (progress && windows.endProgress) windows.endProgress();
        RestoreBusyCursor();
    };
    std::vector<DataEditorEntry> entries;
    FILE* out = nullptr;
    std::string line;
    char buffer[4096];
    bool failed = false;
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
        line = buffer;
        // A line longer than the buffer is copied whole.
        while (!line.empty() && line.back() != '\n' && std::fgets(buffer, sizeof buffer, in) != nullptr) line += buffer;
        // These lines are left out of the editors' files and do not count as lines.
        if (line.rfind("# addroot", 0) == 0) continue;
        if (line.rfind("# Start of output ", 0) == 0) {
            // The block before is whole only if its close wrote the rest of its buffer.
            if (out != nullptr && std::fclose(out) != 0) {
                out = nullptr;
                failed = true;
                break;
            }
            // Already closed by the test above; cleared so that a failed open below is seen as
            // null.
            out = nullptr;
            DataEditorEntry entry;
            // The report name is what follows the first colon, less one leading blank and any
            // trailing white space: "# Start of output 1: Costs" gives "Costs". Without a name the
            // entry stays "Unknown".
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string report = line.substr(colon + 1);
                if (!report.empty() && report[0] == ' ') report.erase(0, 1);
                while (!report.empty() && std::isspace(static_cast<unsigned char>(report.back()))) report.pop_back();
                if (!report.empty()) entry.reportName = QString::fromUtf8(report.c_str());
            }
            entry.path = MakeTempFileName("dd");
            if (!entry.path.empty()) out = std::fopen(entry.path.c_str(), "w");
            if (out == nullptr) {
                std::fprintf(stderr, "RunDataEditors: cannot open temp file \"%s\" (errno=%d)\n", entry.path.c_str(),
                             errno);
                // This entry is not in the list yet, so RemoveAll would miss its file.
                if (!entry.path.empty()) std::remove(entry.path.c_str());
                RemoveAll(entries);
                Critical(EditorsTr("The Data Editor will not start because the temporary directory does not exist or cannot be "
                            "written to. Please verify at least one of the following environment variables is set to an "
                            "existing directory with write privileges: TMPDIR, TMP, TEMP and HOME. The application must "
                            "restart if environment variables are changed."));
                std::fclose(in);
                finish();
                return;
            }
            entries.push_back(entry);
        }
        // Lines before the first block header belong to no file and are dropped.
        if (out == nullptr) continue;
        if (std::fputs(line.c_str(), out) < 0) {
            failed = true;
            break;
        }
        ++entries.back().lineCount;
        if (progress && size >= 400 && entries.back().lineCount % step == 0 && windows.setProgress) {
            // The position in the input gives the percentage, 700000 of 1400000 bytes being 50.
            // The window is told only when the whole number changes.
            const int percent = static_cast<int>(std::clamp(std::ftell(in) * 100 / size, 0L, 100L));
            if (percent != shown) {
                shown = percent;
                windows.setProgress(percent);
            }
        }
    }
    std::fclose(in);
    // Buffered data may reach the disk only at the close, so a full disk can first show up here.
    // After a failed write the file is still open and is closed here too.
    if (out != nullptr && std::fclose(out) != 0) failed = true;
    if (failed) {
        // Taken before RemoveAll, which empties the paths.
        const QString dir = entries.empty() ? QString() : DirectoryOf(entries.back().path);
        RemoveAll(entries);
        Critical(EditorsTr("Not enough temporary disk space in %1.  Cannot start Data Editor(s).  Change the TMPDIR environment "
                    "variable to a directory with more space and restart the application.")
                     .arg(dir));
        finish();
        return;
    }
    EnsureConsoleApplication();
    // Only the presence of the variable counts, whatever its value. The editors are then not told
    // to delete their files.
    const bool preserve = std::getenv("TAV_PRESERVE_DATA_EDITOR_TMP_FILES") != nullptr;
    const QString program = QString::fromStdString(GetDispExePath());
    for (size_t i = 0; i < entries.size(); ++i) {
        DataEditorEntry& e = entries[i];
        // The header line counts, so a block with fewer than two lines after it gets no editor and
        // its file is deleted.
        if (e.lineCount < 3) {
            std::remove(e.path.c_str());
            e.path.clear();
            continue;
        }
        const QString temp = QString::fromStdString(e.path);
        QStringList args;
        // The commands depend on their order: the table is read before the rm added below deletes
        // its file, and the window is opened last.
        args << program << QStringLiteral("exitOnCmdError %1").arg(QLatin1Char('y'))
             << QStringLiteral("cd \"%1\"").arg(DirectoryOf(e.path)) << QStringLiteral("readTable \"%1\"").arg(temp);
        LogPrintf("DISP temp file name=%s", e.path.c_str());
        if (!preserve) args << QStringLiteral("rm \"%1\"").arg(temp);
        args << QStringLiteral("ui \"%1\"").arg(EscapeDataEditorTitle(e.reportName));
        LogPrintf("%s", args.join(QLatin1Char(' ')).toUtf8().constData());
        if (ProcessManager::instance()->startProcess(args) == nullptr) {
            QString reason;
            // Turns the error number of the failed start into a reason the user can act on.
            switch (ProcessManager::instance()->lastStartError()) {
            case EAGAIN: reason = EditorsTr("Process limit exceeded."); break;
            case ECHILD: reason = EditorsTr("Child unable to start."); break;
            case ENOMEM: reason = EditorsTr("Not enough memory to run Data Editor."); break;
            default: reason = EditorsTr("Unknown error - the Data Editor executable might be corrupted."); break;
            }
            Critical(EditorsTr("Unable to start the Data Editor.") + QStringLiteral("  ") + reason);
            // Deletes the files of this entry and of those not yet started. Editors already
            // running keep theirs, as their paths were cleared.
            RemoveAll(entries);
            finish();
            return;
        }
        e.path.clear();  // the editor owns the file now
    }
    finish();
}

void MatchMGT::closeDataEditors() {
    // The count is asked first, so the manager's instance is not touched when nothing is running.
    if (ProcessManager::runningCount() > 0) ProcessManager::instance()->killAll();
}
