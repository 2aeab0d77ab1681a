// The set windows (set dialog, set browser) seen from below: the model operations, the solver, the
// display and the editors refresh or open them through these calls. The window library registers
// the bodies while the main window exists; unregistered calls do nothing (headless runs).
#pragma once

#include <cstdint>

struct Set;

struct SetWindowServiceHooks {
    // The set browser, refilled for its shown set.
    void (*refreshSetBrowser)() = nullptr;
    // Refilled when it shows the type set of the class.
    void (*refreshSetBrowserForClassSet)(int32_t classId) = nullptr;
    // Refilled when it shows set (by name); with null, when it shows a mask set.
    void (*refreshSetBrowserIfShown)(Set* set) = nullptr;
    // Created when needed, shown, raised and showing set (null: the set dialog's highlighted set).
    void (*openSetBrowser)(Set* set) = nullptr;
    // The set dialog's list refilled; when it exists.
    void (*refreshSetUIDialog)() = nullptr;
    // The set dialog highlights and browses set; when it exists.
    void (*selectSetInSetUIDialog)(Set* set) = nullptr;
    // The set highlighted in the set dialog; null without the dialog.
    Set* (*selectedUISet)() = nullptr;

    // The set dialog and the set browser hidden around a load or an import (true before, false
    // after: shown again when they were visible).
    void (*suspendSetWindows)(bool hide) = nullptr;
    // After a save made through the window: the set dialog made sure of and refilled.
    void (*afterSave)() = nullptr;
    // The window's start (after the model is shown) and its exit: the view and set windows made
    // and filled, then deleted.
    void (*windowStarted)() = nullptr;
    void (*windowExiting)() = nullptr;

    // Risk-association browsing: set while the browser shows a risk strategy's users; closing the
    // browser clears it and shows the risk registry again (registered by the editors).
    bool riskAssociationBrowsing = false;
    void (*showRiskRegistry)() = nullptr;
};
SetWindowServiceHooks& SetWindowHooks();

void RefreshSetBrowser();
void RefreshSetBrowserForClassSet(int32_t classId);
void RefreshSetBrowserIfShown(Set* set);
void OpenSetBrowser(Set* set);
void RefreshSetUIDialog();
// The same as RefreshSetUIDialog: both do nothing without the dialog.
void RefreshSetUIDialogIfOpen();
void SelectSetInSetUIDialog(Set* set);
Set* GetSelectedUISet();
void SuspendSetWindows(bool hide);
void SetWindowsAfterSave();
void SetWindowsStarted();
void SetWindowsExiting();
