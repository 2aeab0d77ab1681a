// Class method dispatch and the kernel's own small slot bodies: first and current bucket, the
// constant-returning bodies, and GetObjBucketClass.
#include "kernel/methods.h"

#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/slotbodies_int.h"

// The order must follow VirtSlot, since a slot number is used directly as the index. A new slot
// needs its name here at the same position; a list that is too short still compiles and leaves
// null pointers at the end.
const char* const VirtSlotNames[SlotCount] = {
    "VirtInit", "VirtDrawIcon", "VirtMakePeriodCurrent", "VirtDeletePeriodBucket", "VirtInsertPeriodBucket",
    "VirtResetLPIndexes", "VirtGenCostsAndBounds", "VirtGenConstraints", "VirtSetStartBasis",
    "VirtDropLPEntries", "VirtCopySolution", "VirtValidateChange", "VirtBucketClass", "VirtFirstBucket",
    "VirtCurrentBucket", "VirtAttachLinkClass", "VirtNodeKind", "VirtCollectInfeasible",
    "VirtCollectExceptions", "VirtIsAtBound", "VirtAddUtilization", "VirtScaleUom", "VirtUpdateCurrencyCosts",
    "VirtAddCostTotals", "VirtCheckAlerts", "VirtAddScenarioKpis", "VirtAddTravelDistance",
    "VirtAddFacilityCosts", "VirtAddResourceCosts",
};

// Never returns null: a missing table or descriptor, a class id out of range and an empty entry
// all end in LSNullVirtual. For example, slot 28 of a class whose methodCount is 20 is rejected
// before the array is read. A pure slot is returned as stored, so LSSlot tests for both.
LSMethod LSMethodOf(const SysDesc* table, int32_t classId, uint32_t slot) {
    if (!table || classId < 0 || classId >= ClassCount || !table[classId].desc) return LSNullVirtual;
    const LSClassDesc* d = table[classId].desc;
    if (slot >= d->methodCount || !d->methods[slot].function) return LSNullVirtual;
    return d->methods[slot].function;
}

int32_t GetObjBucketClass(const LoadSave* object) {
    if (!object || object->classId < 0 || object->classId >= ClassCount) return -1;
    // Asked before the lookup, because calling the default function of an unset slot would abort
    // instead of giving -1.
    if (!LSHasMethod(LSTable(), object->classId, SlotBucketClass)) return -1;
    return reinterpret_cast<VirtBucketClassFn>(LSMethodOf(LSTable(), object->classId, SlotBucketClass))(object);
}

// Bodies for classes that have nothing to do in a slot: the dispatch finds a real function and
// carries on, where an unset slot would abort. There is one per signature, because LSSlot casts
// the stored pointer to the slot's type and the call must match it.
int InitReturn0(LoadSave*) { return 0; }
int ResetLPReturn0(LoadSave*) { return 0; }
int GenReturn0(GenContext*, LoadSave*) { return 0; }
int StartBasisReturn0(LoadSave*, BasisArrays*) { return 0; }
int CopySolutionReturn0(LoadSave*, SolutionArrays*) { return 0; }
// The result has a meaning here: 0 reports the typed value as corrected, 1 as accepted.
uint8_t ValidateReturn0(LoadSave*, FieldRef*) { return 0; }
uint8_t ValidateReturn1(LoadSave*, FieldRef*) { return 1; }
uint8_t IsAtBoundReturn0(LoadSave*, int32_t, int32_t, int32_t) { return 0; }
int ObjReturn0(LoadSave*) { return 0; }
int ScaleUomReturn0(LoadSave*, int32_t, double) { return 0; }
int CurrencyCostsReturn0(LoadSave*, uint32_t, double, uint32_t) { return 0; }
int PeriodReturn0(LoadSave*, uint32_t) { return 0; }
int FacilityCostsReturn0(LoadSave*, uint32_t, bool) { return 0; }
int CheckAlertsReturn0(LoadSave*, const char*, uint32_t) { return 0; }

// Each pair reads the bucket pointers through its own owner structure, so a body may only be
// installed for classes with that layout. The owner is not tested for null.
LoadSave* NodeFirstBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<Node*>(o)->firstBucket); }
LoadSave* NodeCurrentBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<Node*>(o)->currentBucket); }
LoadSave* ArcFirstBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<Arc*>(o)->firstBucket); }
LoadSave* ArcCurrentBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<Arc*>(o)->currentBucket); }
LoadSave* LinkFirstBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<LinkBuckets*>(o)->firstBucket); }
LoadSave* LinkCurrentBucket(LoadSave* o) {
    return reinterpret_cast<LoadSave*>(reinterpret_cast<LinkBuckets*>(o)->currentBucket);
}
LoadSave* CurrencyFirstBucket(LoadSave* o) { return reinterpret_cast<LoadSave*>(reinterpret_cast<Currency*>(o)->firstBucket); }
LoadSave* CurrencyCurrentBucket(LoadSave* o) {
    return reinterpret_cast<LoadSave*>(reinterpret_cast<Currency*>(o)->currentBucket);
}
