// Progress of loading and saving large model command files: a percentage line on the console that
// overwrites itself and the elapsed time at the end, or the GUI's progress dialog.
#pragma once

#include <cstdint>

class LoadFileManager;

// Files of this many bytes or more show progress; smaller ones show none.
inline constexpr int64_t kSymProgressMinSize = 400000;

// Before a load (saving false) or a save (saving true): the start time, no percentage shown yet.
void StartModelProgress(bool saving);
// Shows percent (held to 0..100) with the label "Loaded" or "Saved" unless it is the one shown last.
void SetModelProgress(const char* label, int percent);
// After a load of size bytes (the size the reader recorded; below kSymProgressMinSize nothing happens):
// the final percentage (position / size for a plain file, 100 for a compressed one), then the timing
// line "\nLoaded model in %d seconds.\n" on the console.
void FinishLoadProgress(LoadFileManager* manager, int64_t size);
// The end of a save (the writer has shown its last percentage): "\nSaved model in %d seconds.\n".
void FinishSaveProgress();

// The GUI's progress dialog, registered while a main window exists; without it a GUI-mode load shows
// no progress.
struct ModelProgressDialogHooks {
    void (*start)(bool saving) = nullptr;   // create the dialog ("Loading..." / "Saving...")
    void (*setValue)(int percent) = nullptr;  // set the value and process pending events
    void (*finish)() = nullptr;              // delete the dialog
};
ModelProgressDialogHooks& ModelProgressDialog();

// The main window's steps around a load, registered while a main window exists: the selection
// actions are disabled at the start; at the end the period-group level combo is refilled and the
// view-option buttons follow the root's display bits.
struct SymLoadWindowHookSet {
    void (*disableSelectionActions)() = nullptr;
    void (*fillPeriodGroupLevelCombo)() = nullptr;
    void (*updateViewOptionButtons)() = nullptr;
};
SymLoadWindowHookSet& SymLoadWindowHooks();
