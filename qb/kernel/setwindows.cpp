/*
 * Forwards each set-window call through one process-wide table of function pointers, testing the
 * pointer on every call, so that bodies can be registered or cleared while the program runs.
 */
#include "kernel/setwindows.h"

SetWindowServiceHooks& SetWindowHooks() {
    // Constructed on the first call, so code running during static initialization can already
    // register; later calls return the same object.
    static SetWindowServiceHooks hooks;
    return hooks;
}

void RefreshSetBrowser() {
    if (SetWindowHooks().refreshSetBrowser) SetWindowHooks().refreshSetBrowser();
}

void RefreshSetBrowserForClassSet(int32_t classId) {
    if (SetWindowHooks().refreshSetBrowserForClassSet) SetWindowHooks().refreshSetBrowserForClassSet(classId);
}

void RefreshSetBrowserIfShown(Set* set) {
    if (SetWindowHooks().refreshSetBrowserIfShown) SetWindowHooks().refreshSetBrowserIfShown(set);
}

void OpenSetBrowser(Set* set) {
    if (SetWindowHooks().openSetBrowser) SetWindowHooks().openSetBrowser(set);
}

void RefreshSetUIDialog() {
    if (SetWindowHooks().refreshSetUIDialog) SetWindowHooks().refreshSetUIDialog();
}

// Has no slot of its own: it runs whatever refreshSetUIDialog holds.
void RefreshSetUIDialogIfOpen() { RefreshSetUIDialog(); }

void SelectSetInSetUIDialog(Set* set) {
    if (SetWindowHooks().selectSetInSetUIDialog) SetWindowHooks().selectSetInSetUIDialog(set);
}

Set* GetSelectedUISet() {
    // An empty slot must still yield a value here, so callers have to handle null.
    return SetWindowHooks().selectedUISet ? SetWindowHooks().selectedUISet() : nullptr;
}

void SuspendSetWindows(bool hide) {
    if (SetWindowHooks().suspendSetWindows) SetWindowHooks().suspendSetWindows(hide);
}

void SetWindowsAfterSave() {
    if (SetWindowHooks().afterSave) SetWindowHooks().afterSave();
}

void SetWindowsStarted() {
    if (SetWindowHooks().windowStarted) SetWindowHooks().windowStarted();
}

void SetWindowsExiting() {
    if (SetWindowHooks().windowExiting) SetWindowHooks().windowExiting();
}
