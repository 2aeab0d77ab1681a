// Shared by the GUI shell's Qt tests: a console command run by its id, and a test body run inside the
// GUI (the window closes afterwards without the exit's save question).
#pragma once

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "shell/options.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <QtCore/QTimer>

#include <functional>
#include <initializer_list>
#include <vector>

namespace guitest {

// Writes a test's input file into its folder and returns the path; an empty path when it could not.
inline QString WriteTestFile(const QDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush())
        return QString();
    f.close();
    return f.error() == QFileDevice::NoError ? path : QString();
}

inline int Run(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words)
        argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

// The engine as "tav_ui -log DIR/tav.log" starts it, with HOME, QORBHOME (DIR/inst) and the working
// folder in dir, no model loaded.
inline void StartEngineWithoutModelIn(const QString& dir)
{
    qputenv("HOME", dir.toUtf8());
    qputenv("QORBHOME", (dir + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir::setCurrent(dir);
    const QByteArray log = (dir + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
}

// As StartEngineWithoutModelIn, with the example model loaded and the GUI set to return to the
// console; false when the model did not load.
inline bool StartEngineIn(const QString& dir)
{
    StartEngineWithoutModelIn(dir);
    const bool loaded = Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}) == 1;
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    return loaded;
}

// A body that does nothing for every slot whose window comes from a library above the shell (not
// linked here), so the entries' enabling by mode and selection can be tested on their own.
inline void RegisterStandInSlotBodies()
{
    for (WindowSlot slot : WaitingSlots())
        SetWindowSlotBody(slot, [](QORBQtMainWindow*, QAction*) {});
}

inline void RunGui(const std::function<void(QORBQtMainWindow*)>& body)
{
    QTimer::singleShot(0, [body] {
        if (QORBQtMainWindow* window = MainWindow()) {
            body(window);
            // Whatever the body left unsaved: the exit's save question is not part of these tests.
            SetModelModified(false);
            window->close();
        }
    });
    char name[] = "tav_ui";
    char* argv[] = {name, nullptr};
    StartGUI(1, argv);
}

} // namespace guitest
