// Services of later subsystems that the console reaches through registered functions, because
// those subsystems build on the console (report query manager, commodity list data, file kinds,
// main window). Each is null until its owner registers it; the console then uses the fallback
// named beside it.
#pragma once

#include <string>

class QORBQtMainWindow;

struct ConsoleServiceHooks {
    // ModelQueryManager::guiUpdates; null: updates allowed.
    bool (*guiUpdates)() = nullptr;
    // CommodityListData::refresh on the instance; null: nothing to refresh.
    void (*refreshCommodityList)() = nullptr;
    // The main model's ModelQuery record's modified flag; null: a flag held by the console.
    bool* (*modelModifiedFlag)() = nullptr;
    // The current report query's modified flag, null when no query is open; null hook: none open.
    bool* (*currentQueryModifiedFlag)() = nullptr;
    // MakeUntitledFileName(GetFileKind()); null: no name is generated.
    std::string (*untitledFileName)() = nullptr;
    // Shows a user message over the main window (ShowMessageDialog, kind 2); registered while a
    // main window exists. Null: console mode, the text goes to standard error.
    int (*showUserMessage)(const char* text) = nullptr;
    // The main window's user menu buttons (AddMenuButton with the slot "slotMenuMacro()" and the
    // script as data, RemoveMenuButton); true on success. Null: the button list cannot be reached.
    bool (*addMenuButton)(const char* path, const char* script) = nullptr;
    bool (*removeMenuButton)(const char* path) = nullptr;
    // The open report query's file name (ModelQueryManager); null hook or empty: none open.
    std::string (*currentQueryFileName)() = nullptr;
    // The publishing library's run state (PublishProfileManager): whether a publish run is in
    // progress, and where a failing script line's return code or the uploader's exit code goes
    // during one. Null: no publish run can be in progress.
    bool (*publishRunning)() = nullptr;
    void (*setPublishStatus)(int status) = nullptr;
};

// The registered hooks; owners assign their member.
ConsoleServiceHooks& ConsoleHooks();

// The main window: null until the GUI has built it and again after the GUI is torn down; null
// means console mode.
QORBQtMainWindow* MainWindow();
void SetMainWindow(QORBQtMainWindow* window);
