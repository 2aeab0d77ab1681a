// The script command set of tav_ui: its table of commands in sections and the executor FExecute
// with the frame every command runs in. A row whose service lives above the console runs the body
// the owning library registers (SetScriptCommandBody).
#pragma once

#include "console/shell.h"

// The set, named "qb" until the start-up renames it "TAV <version>".
DbgCommandSet* ScriptCommandSet();
// Renames the set (cut to 255 characters); done once, before it is registered.
void SetScriptCommandSetName(const char* name);

// Runs the command of the row id with its words (keyword first). 1 unless the command says
// otherwise; -1 ends the console shell. An id without a command (a section title typed as one
// quoted word) answers "fExecute: command \"<keyword>\" unavailable" and 1.
int FExecute(int id, int argc, char** argv);

// The body of a row whose service lives above the console (command files, solver): the library
// that owns the service registers it at start-up, keyed by the row's id. A row without a body
// answers like an id without a command.
using ScriptCommandBody = int (*)(int argc, char** argv);
void SetScriptCommandBody(int id, ScriptCommandBody body);

// True while a command runs for which FExecute switched the graph mode from Report to Flow.
bool IsCommandInReportMode();

// The body of "ui" (the GUI's StartGUI): registered by the GUI shell when it is built. Returns when
// the user interface hands control back to the console.
using StartGuiFunction = int (*)(int argc, char** argv);
void SetStartGuiHook(StartGuiFunction start);

// True when "ui" can show a window: a GUI is built in (the hook is set) and a display is there
// (DISPLAY or WAYLAND_DISPLAY naming a server that answers) or the offscreen platform is asked for
// (QT_QPA_PLATFORM).
bool CanShowGui();
// True once "ui" has started the user interface; it starts only once per process.
bool IsUiStarted();

// "returnfromui": whether leaving the user interface returns to the console (off at start).
bool IsReturnFromUiOn();
// "copyright": whether "ui" shows the start-up splash window (on at start).
bool IsSplashOn();

// Forgets the state of the commands (tests only).
void ResetScriptCommandsForTests();
