// Progress of loading and saving large model command files: a percentage line on the console that
// overwrites itself and the elapsed time at the end, or the GUI's progress dialog.
#pragma once

#include <cstdint>

class GDisplayWidget;
class LoadFileManager;
struct Root;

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

// The windows' steps around loads, imports and saves, registered while a main window exists (the
// console runs without them). The reader's: the selection actions are disabled at the start; at the
// end the period-group level combo is refilled and the view-option buttons follow the root's display
// bits. The prologues' and epilogues' steps run only when they are given a display.
struct SymLoadWindowHookSet {
    void (*disableSelectionActions)() = nullptr;
    void (*fillPeriodGroupLevelCombo)() = nullptr;
    void (*updateViewOptionButtons)() = nullptr;
    // LoadProlog: the display's view kept in the root, painting suspended, the windows over the old
    // model closed, the zoom actions cleared, Map mode left for Flow (not for an import).
    void (*loadProlog)(GDisplayWidget* display, Root* root, bool importing) = nullptr;
    // LoadEpilog (while GUI updates are on): the model shown, the dialogs that show model data
    // refreshed, a model file first among the recent files, the settings file written.
    void (*loadEpilog)(GDisplayWidget* display, Root* root, const char* name) = nullptr;
    // SaveProlog: the display's view kept in the root, painting suspended, the Properties dialog's
    // description stored in the root.
    void (*saveProlog)(GDisplayWidget* display, Root* root) = nullptr;
    // SaveEpilog: the saved file first among the recent files when it was written (a failed save
    // ends with its epilogue too), the settings file written.
    void (*saveEpilog)(GDisplayWidget* display, Root* root, const char* name, bool written) = nullptr;
    // RepaintDisplay: the main window repainted, the display's painting resumed and repainted; the
    // model shown again with its filters applied (ShowModelInDisplay, after a load).
    void (*repaintDisplay)(GDisplayWidget* display) = nullptr;
    void (*showModelInDisplay)(GDisplayWidget* display, Root* root) = nullptr;
    // The model tree panel: its branches filled again after a ".scn" import (which runs no
    // LoadEpilog); its scenario branch collapsed when a file is read.
    void (*modelTreeLoadEpilog)() = nullptr;
    void (*collapseModelTree)() = nullptr;
};
SymLoadWindowHookSet& SymLoadWindowHooks();
