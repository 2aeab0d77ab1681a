// Shared by the GUI shell's Qt tests: a console command run by its id, and a test body run inside the
// GUI (the window closes afterwards without the exit's save question).
#pragma once

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

#include <QtCore/QTimer>

#include <functional>
#include <initializer_list>
#include <vector>

namespace guitest {

inline int Run(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words)
        argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

// A body that does nothing for every slot whose window comes from a later library, so the entries'
// enabling by mode and selection can be tested on their own.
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
