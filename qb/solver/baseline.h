// Services beside the solve: the baseline copy of every result bucket's main value (set and
// restore), the restricted solve set and its mark, and block utilisation (class method 20).
#pragma once

#include <cstdint>

struct Bucket;
struct FieldDesc;
struct LoadSave;
struct Root;
struct Set;

// The value and "Baseline" fields of the bucket's class; true when both exist. For a computed
// value field the getter's result on this bucket is stored in computedValue.
bool GetBaselineFields(Bucket* bucket, const FieldDesc** valueField, const FieldDesc** baselineField,
                       double* computedValue);
// Walk callbacks (ForEachNodeAndArc): every bucket's "Baseline" := its value, and the reverse.
int SetObjBaseline(void* context, void* object);
int RestoreObjBaseline(void* context, void* object);
// The whole model ("setbaseline", "restorebaseline", a scenario run set as baseline and the main
// window's slots), then the open queries refreshed; the main window's slots also apply the display
// filters.
void SetModelBaseline(Root* root);
void RestoreModelBaseline(Root* root);

// Restricted solve: copies the set into "__Restricted__", marks its members (bit 0x2000) and raises
// the flag; the end clears the marks and deletes the set. Begin returns false when the set could
// not be made.
bool BeginRestrictedSolve(Set* set);
void EndRestrictedSolve();
bool IsRestrictedSolveRunning();

// Block utilisation of the nodes of a kind inside a Block ("any", "Machine", "Storage", "Supply",
// "Demand"); the result is left in the utilisation statistics' value. Both return 0.
int BlockAverageUtilization(LoadSave* node, const char* kind);
int BlockMaximumUtilization(LoadSave* node, const char* kind);

// Class method 20 and the expression language's block utilisation hooks.
void InstallUtilizationMethods();
