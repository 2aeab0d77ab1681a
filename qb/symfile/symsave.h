// The model command-file writer: SymSaveModel writes a whole model (or the pattern model of a report,
// "smt") in the fixed record order the reader needs, with the save progress shared by every record
// writer and one error exit for every failed write.
#pragma once

#include <cstdint>

class SaveFileManager;
struct Root;
struct Node;
struct Arc;

// Writes root into the open manager; 1 when everything was written, 0 when a write failed (what was
// written stays in the manager: the caller discards it). fileName is the target, or null for the
// current model path (the crash save). root becomes and stays the current model root.
int SymSaveModel(Root* root, SaveFileManager* manager, const char* fileName);

// The root, node and arc writers, installed at start-up by the module that owns them
// (InstallNetworkRecordWriters); a save without them writes no root, node or arc lines. Each throws
// SymWriteError on a failed write.
struct SymSaveRecordWriters {
    void (*saveRoot)(SaveFileManager* manager, Root* root, int skipHorizon, int skipPlan) = nullptr;  // SymSaveRoot
    void (*saveNode)(SaveFileManager* manager, Node* node) = nullptr;  // SymSaveNode
    void (*saveArc)(SaveFileManager* manager, Arc* arc) = nullptr;     // SymSaveArc
};
SymSaveRecordWriters& SymSaveWriters();

// The block-writing switch: off while the node walk runs (the node writer then leaves Blocks alone).
bool SymBlockWriting();
void SetSymBlockWriting(bool on);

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
