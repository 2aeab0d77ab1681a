// Object creation: the one entry for new model objects (field defaults, LP index reset, node
// defaults, class initialisation), per-period bucket lists, the standard sets of a model and the
// process-wide number precisions a new root copies.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// A new initialised object of the class; null when the class has no descriptor or no runtime
// class table exists.
LoadSave* CreateObject(int32_t classId);

template <typename T>
T* CreateObjectAs(int32_t classId) {
    return reinterpret_cast<T*>(CreateObject(classId));
}

// Every stored field of the object's class in the current field-table array to its type's default
// (strings to null without releasing them).
void SetFieldDefaults(LoadSave* object);
// Currency, risk strategy, unit, integration id, category and Field 1-4 of a new node.
void InitNewNodeDefaults(Node* node);
// One bucket per period of the current root, in period order; returns the current one (the
// current bucket is left unchanged when the root has no period).
Bucket* CreateBucketList(LoadSave* owner, Bucket** first, Bucket** last, Bucket** current, int32_t bucketClass);
// While one is open (a file load: millions of buckets of a few classes), CreateObject keeps each
// class's record as its field defaults and LP index reset leave it, and CreateBucketList each bucket
// class's new record, and copies them into the next records of the class instead of making them
// again; the records come out the same, with serials in the same order. Scopes nest; the kept
// records go when the outermost closes, and one made under another class table or field-table array
// is made again.
class BucketImageScope {
public:
    BucketImageScope();
    ~BucketImageScope();
    BucketImageScope(const BucketImageScope&) = delete;
    BucketImageScope& operator=(const BucketImageScope&) = delete;
};
// The mask sets "Selected" and "Marked", a type set per node class and Arc, and " Null ".
void CreateStandardSets(Root* root);

// A new model root made with CreateObject(ClassRoot): first period, standard sets, settings and
// reserved commodities. It is not made the current root.
Root* CreateRootObject();
// Frees what a root holds outside the object walk (attach, commodity and association indexes,
// commodity unit tables); the root's destruction calls it before LSDeleteObjAll.
void DropRootIndexes(Root* root);

// A new field visibility string: one '0' per row of every class's runtime field table.
char* NewFieldFlagString();
// The position of the class's first character in a field flag string (field k of the class is at
// FieldFlagOffset(c) + k), and the string's length; fixed after the first call.
uint32_t FieldFlagOffset(int32_t classId);
uint32_t FieldFlagLength();

void SetPrecision(uint32_t n);
uint32_t GetPrecision();
uint32_t GetMaxPrecision();
void SetCurrencyPrecision(uint32_t n);
uint32_t GetCurrencyPrecision();

// Services of later subsystems that creation calls through registered functions (the solver and
// the file manager build on the kernel). Null: the step is left out.
struct CreateServiceHooks {
    // InitRootSolverParams: the solver's remembered parameter defaults into a new root.
    void (*initRootSolverParams)(Root* root) = nullptr;
    // GetFileKind: the kind code of the current file (2 report query file).
    int (*fileKind)() = nullptr;
};
CreateServiceHooks& CreateHooks();
