// Load and save progress: one process-wide state for the one load or save at a time.
#include "symfile/symprogress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/general_commands.h"
#include "console/hooks.h"
#include "symfile/filemanager.h"

namespace {

// Reports load or save progress through the GUI's registered dialog hooks or, without a main
// window, on stdout when console progress is on. StartModelProgress has to run first, because it
// resets the clock and the last shown percentage that the later calls read. Percentages then pass
// through SetModelProgress, and a finishing call closes the dialog or prints the elapsed time.
struct ProgressState {
    std::chrono::steady_clock::time_point start{};
    // -1 lies outside 0..100, so the first percentage is shown even when it is 0.
    int lastShown = -1;
};
ProgressState g_progress;

bool GuiMode() { return MainWindow() != nullptr; }

int ElapsedSeconds() {
    auto elapsed = std::chrono::steady_clock::now() - g_progress.start;
    // The cast drops the fraction: 2.9 seconds count as 2.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

void FinishLine(const char* label) {
    if (GuiMode()) {
        if (ModelProgressDialog().finish != nullptr) ModelProgressDialog().finish();
    } else if (IsLoadSaveProgressOn()) {
        std::fprintf(stdout, "\n%s model in %d seconds.\n", label, ElapsedSeconds());
        std::fflush(stdout);
    }
}

}  // namespace

ModelProgressDialogHooks& ModelProgressDialog() {
    static ModelProgressDialogHooks hooks;
    return hooks;
}

SymLoadWindowHookSet& SymLoadWindowHooks() {
    static SymLoadWindowHookSet hooks;
    return hooks;
}

void StartModelProgress(bool saving) {
    g_progress.start = std::chrono::steady_clock::now();
    g_progress.lastShown = -1;
    if (GuiMode() && ModelProgressDialog().start != nullptr) ModelProgressDialog().start(saving);
}

void SetModelProgress(const char* label, int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == g_progress.lastShown) return;
    if (GuiMode()) {
        if (ModelProgressDialog().setValue != nullptr) ModelProgressDialog().setValue(percent);
    } else if (IsLoadSaveProgressOn()) {
        std::fprintf(stdout, "%s %3d%% of model...\r", label, percent);
        // Without a newline the text could stay in the buffer, so each update is flushed.
        std::fflush(stdout);
    }
    g_progress.lastShown = percent;
}

void FinishLoadProgress(LoadFileManager* manager, int64_t size) {
    if (size < kSymProgressMinSize) return;
    // Stays 1.0 for a compressed or closed file; otherwise position 300000 of 400000 bytes gives
    // 75 percent.
    double fraction = 1.0;
    if (manager != nullptr && !manager->isCompressed() && manager->isOpen())
        fraction = static_cast<double>(manager->tell()) / static_cast<double>(size);
    SetModelProgress("Loaded", static_cast<int>(fraction * 100.0));
    FinishLine("Loaded");
}

void FinishSaveProgress() {
    FinishLine("Saved");
}
