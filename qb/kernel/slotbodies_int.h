// Slot bodies registered in the static class list: the small bodies of the kernel (bucket class,
// first/current bucket, attach link class, node kind), the bodies that only return a constant,
// and the named placeholders of the pure slots whose bodies the libraries above the kernel install
// after LSInit (the icons at GUI start, the solver's at engine start).
#pragma once

#include <cstdint>

#include "kernel/methods.h"

// Bodies that only return a value, one per slot signature.
int InitReturn0(LoadSave*);                                   // slot 0
int ResetLPReturn0(LoadSave*);                                // slot 5
int GenReturn0(GenContext*, LoadSave*);                       // slots 6, 7, 9
int StartBasisReturn0(LoadSave*, BasisArrays*);               // slot 8
int CopySolutionReturn0(LoadSave*, SolutionArrays*);          // slot 10
uint8_t ValidateReturn0(LoadSave*, FieldRef*);                // slot 11
uint8_t ValidateReturn1(LoadSave*, FieldRef*);                // slot 11
uint8_t IsAtBoundReturn0(LoadSave*, int32_t, int32_t, int32_t);  // slot 19
int ObjReturn0(LoadSave*);                                    // slots 20, 23
int ScaleUomReturn0(LoadSave*, int32_t, double);              // slot 21
int CurrencyCostsReturn0(LoadSave*, uint32_t, double, uint32_t);  // slot 22
int PeriodReturn0(LoadSave*, uint32_t);                       // slots 25, 26, 28
int FacilityCostsReturn0(LoadSave*, uint32_t, bool);          // slot 27
int CheckAlertsReturn0(LoadSave*, const char*, uint32_t);     // slot 24

// Slots 12 and 15: constant class ids.
template <int32_t V>
int32_t ConstClassId(const void*) {
    return V;
}
// Slot 16: constant node kind.
template <int32_t V>
int32_t ConstNodeKind(LoadSave*, Attach*) {
    return V;
}

// Slots 13 and 14.
LoadSave* NodeFirstBucket(LoadSave*);
LoadSave* NodeCurrentBucket(LoadSave*);
LoadSave* ArcFirstBucket(LoadSave*);
LoadSave* ArcCurrentBucket(LoadSave*);
LoadSave* LinkFirstBucket(LoadSave*);     // the four attach link classes with buckets
LoadSave* LinkCurrentBucket(LoadSave*);
LoadSave* CurrencyFirstBucket(LoadSave*);
LoadSave* CurrencyCurrentBucket(LoadSave*);

// Placeholders of pure slots: write "pending slot N of <class>" and abort. They stay in the static
// list as the guard for a program that never installs the body. Each row is (slot, C++ record
// name, class name); the list is the one source of the declarations, the definitions and the
// placeholder table in the architecture notes.
#define TAV_PENDING_SIG_1(fn) void fn(LoadSave*, double, double, int32_t)
#define TAV_PENDING_SIG_6(fn) int fn(GenContext*, LoadSave*)
#define TAV_PENDING_SIG_7(fn) int fn(GenContext*, LoadSave*)
#define TAV_PENDING_SIG_8(fn) int fn(LoadSave*, BasisArrays*)
#define TAV_PENDING_SIG_10(fn) int fn(LoadSave*, SolutionArrays*)

// Node types: slots 1, 6, 7, 8, 10 (minus the types whose body only returns 0).
#define TAV_PENDING_NODE_ALL(X, T, N) X(1, T, N) X(6, T, N) X(7, T, N) X(8, T, N) X(10, T, N)
#define TAV_PENDING_SLOTS(X)                                                                  \
    TAV_PENDING_NODE_ALL(X, Supply, "Supply")                                             \
    TAV_PENDING_NODE_ALL(X, Machine, "Machine")                                           \
    TAV_PENDING_NODE_ALL(X, Demand, "Demand")                                             \
    X(1, Working, "Working") X(7, Working, "Working")                                     \
    X(1, Replicator, "Replicator") X(6, Replicator, "Replicator")                         \
    X(7, Replicator, "Replicator")                                                        \
    TAV_PENDING_NODE_ALL(X, Stock, "Stock")                                               \
    TAV_PENDING_NODE_ALL(X, Controller, "Controller")                                     \
    TAV_PENDING_NODE_ALL(X, ControllerSingle, "ControllerSingle")                         \
    X(1, Process, "Process") X(7, Process, "Process")                                     \
    TAV_PENDING_NODE_ALL(X, Blender, "Blender")                                           \
    X(1, Block, "Block")                                                                  \
    TAV_PENDING_NODE_ALL(X, Storage, "Storage")                                           \
    TAV_PENDING_NODE_ALL(X, StorageDemand, "StorageDemand")                               \
    TAV_PENDING_NODE_ALL(X, StorageCover, "StorageCover")                                 \
    X(1, StorageCoverLocal, "StorageCoverLocal")                                          \
    X(6, StorageCoverLocal, "StorageCoverLocal") X(7, StorageCoverLocal, "StorageCoverLocal") \
    X(10, StorageCoverLocal, "StorageCoverLocal")                                         \
    TAV_PENDING_NODE_ALL(X, Delay, "Delay")                                               \
    TAV_PENDING_NODE_ALL(X, MachineDelta, "MachineDelta")                                 \
    X(1, Limiter, "Limiter") X(6, Limiter, "Limiter")                                     \
    X(7, Limiter, "Limiter") X(10, Limiter, "Limiter")                                    \
    TAV_PENDING_NODE_ALL(X, Batch, "Batch")                                               \
    TAV_PENDING_NODE_ALL(X, Monitor, "Monitor")                                           \
    TAV_PENDING_NODE_ALL(X, Promotion, "Promotion")                                       \
    TAV_PENDING_NODE_ALL(X, Separator, "Separator")                                       \
    TAV_PENDING_NODE_ALL(X, Crew, "Crew")                                                 \
    TAV_PENDING_NODE_ALL(X, Tool, "Tool")

#define TAV_PENDING_DECLARE(slot, T, N) TAV_PENDING_SIG_##slot(PendingSlot##slot##_##T);
TAV_PENDING_SLOTS(TAV_PENDING_DECLARE)
#undef TAV_PENDING_DECLARE

// The pending placeholders as rows (slot, class name), for listings and tests.
struct PendingSlotRow {
    uint32_t slot;
    const char* className;
    LSMethod function;
};
extern const PendingSlotRow PendingSlotRows[];
extern const uint32_t PendingSlotRowCount;
