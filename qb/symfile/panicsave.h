// The crash save: on a fatal processor signal the model in memory is written to "TAVSave.sym" so
// the user can load the work again, and what happened is reported on standard error and in the log.
#pragma once

#include <string>

class SaveFileManager;

// The handler the crash signals call before the process aborts. Does nothing while the panic-save
// switch is off. A call made while a save is already running (a fault inside the save) reports
// that the save attempt failed and returns at once.
void PanicSave(const char* condition, const char* sourceFile, int line, const char* message);

// With a main window: shows the text in a critical message box and quits the application after
// 60 seconds. Without one it does nothing.
void ShowTimedFatalMessage(const char* text);

// Writes the whole model into the open manager for the crash save; true when every write went
// through. Registered by the model writer; until then the crash save can save nothing.
using CrashSaveWriter = bool (*)(SaveFileManager& manager);
void SetCrashSaveWriter(CrashSaveWriter writer);

// The solver's side of the crash save, registered by the engine start-up (the command files do not
// link the solver): the solver log is closed after the save, the solver environment after a
// successful save and after a fault inside the save. Null members are skipped.
struct CrashSolverHooks {
    void (*closeSolverLog)() = nullptr;
    void (*closeEnvironment)() = nullptr;
};
void SetCrashSolverHooks(CrashSolverHooks hooks);

// The GUI's local settings, written at the start of a crash save while a main window exists (the
// recent files survive the crash); null: nothing to write.
using CrashSettingsWriter = void (*)();
void SetCrashSettingsWriter(CrashSettingsWriter writer);

// The report built by the last PanicSave and the path it saved to or tried last.
const std::string& PanicSaveReport();
const char* PanicSavePath();

// Puts the nesting counter, the failure flag and the texts back to their start (tests only).
void ResetPanicSaveForTests();
