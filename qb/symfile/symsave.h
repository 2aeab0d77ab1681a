// The model command-file writer: SymSaveModel writes a whole model (or the pattern model of a report,
// "smt") in the fixed record order the reader needs, with the save progress shared by every record
// writer and one error exit for every failed write.
#pragma once

#include <cstdint>

class SaveFileManager;
struct Root;

// Writes root into the open manager; 1 when everything was written, 0 when a write failed (what was
// written stays in the manager: the caller discards it). fileName is the target, or null for the
// current model path (the crash save). root becomes and stays the current model root.
int SymSaveModel(Root* root, SaveFileManager* manager, const char* fileName);

// The save progress shared by the record writers: one record written. Every `step` records the
// percentage done / total is shown (not below a total of 1000).
void SymSaveProgressStep();
// Sets the counters up for total steps: what SymSaveModel does before its records, and what a record
// writer called outside a whole-model save does first.
void SymStartSaveCounters(int32_t total);
struct SymSaveCounters {
    int32_t total;
    int32_t step;     // 2147483647 when the save is too small to show progress
    int32_t counter;
    int32_t done;
};
const SymSaveCounters& SymSaveProgressCounters();

// Wraps SymSaveModel for the crash save: the current model root, the current model path as title.
bool SymCrashSaveWriter(SaveFileManager& manager);

// Writer steps of the libraries above the command files (groups, reports, alerts, scenarios and
// events, KPI settings), run in a full save at their place in the record order, in registration
// order. A failed write throws SymWriteError. AfterBatchScripts and AfterFindQueries steps log their
// own "SymSave: write ..." line.
enum class SymSavePlace { AfterCommodities, AfterPeriods, Reports, AfterBatchScripts, AfterFindQueries };
using SymSaveStep = void (*)(SaveFileManager* manager);
void AddSymSaveStep(SymSavePlace place, SymSaveStep step);
void RunSymSaveSteps(SymSavePlace place, SaveFileManager* manager);

// The set records of a full save: every link and structural set's members with a structural set's
// CAM data, a block set's CAM data, then each set's information title and text ("_selectedLast_" and
// "_markedLast_" left out).
void SymWriteSets(SaveFileManager* manager, Root* root);
