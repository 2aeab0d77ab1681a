// Engine start-up of tav_ui: InitModelEngine builds the model engine's process-wide tables in their
// fixed order and installs the crash handlers that save the model on a fatal signal.
#pragma once

// Runs once, after the command line is read and the log opened, before any command runs. The
// result is that of the final solver reset: 1 when the placeholder problem exists, 0 when it could
// not be made, -1 without a solver environment.
int InitModelEngine();

// The handlers of SIGSEGV, SIGFPE, SIGILL and SIGABRT (on an alternate stack: a stack overflow must still
// reach the save) and of Ctrl+C (exit status 130). A crash handler calls the registered panic-save
// handler and aborts. Installed by InitModelEngine unless TAV_NO_PANIC_SAVE is set.
void InstallCrashHandlers();
bool AreCrashHandlersInstalled();

// Step 3 of the start-up: when HOME is unset or empty it becomes QORBHOME, or "." when that is
// unset or empty too.
void EnsureHomeIsSet();
