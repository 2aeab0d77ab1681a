// Class methods: the 29 numbered slots, one typedef per slot with its contract, and the one
// dispatch path through the runtime class table. A class inherits every slot it does not
// implement; an unset slot holds LSNullVirtual and a pure one LSPureVirtual, both of which abort,
// so callers that may meet a class without the slot ask LSHasMethod first.
#pragma once

#include <cstdint>

#include "kernel/ls.h"

struct Attach;
struct Bucket;
struct FieldRef;           // one field of one object (field change checks)
struct GenContext;         // LP generation context (solver)
struct BasisArrays;        // starting basis status arrays (solver)
struct SolutionArrays;     // solution value arrays (solver)
struct SolveCollections;   // infeasible and exception collections (solver)
struct Period;

enum VirtSlot : uint32_t {
    SlotInit = 0,
    SlotDrawIcon = 1,
    SlotMakePeriodCurrent = 2,
    SlotDeletePeriodBucket = 3,
    SlotInsertPeriodBucket = 4,
    SlotResetLPIndexes = 5,
    SlotGenCostsAndBounds = 6,
    SlotGenConstraints = 7,
    SlotSetStartBasis = 8,
    SlotDropLPEntries = 9,
    SlotCopySolution = 10,
    SlotValidateChange = 11,
    SlotBucketClass = 12,
    SlotFirstBucket = 13,
    SlotCurrentBucket = 14,
    SlotAttachLinkClass = 15,
    SlotNodeKind = 16,
    SlotCollectInfeasible = 17,
    SlotCollectExceptions = 18,
    SlotIsAtBound = 19,
    SlotAddUtilization = 20,
    SlotScaleUom = 21,
    SlotUpdateCurrencyCosts = 22,
    SlotAddCostTotals = 23,
    SlotCheckAlerts = 24,
    SlotAddScenarioKpis = 25,
    SlotAddTravelDistance = 26,
    SlotAddFacilityCosts = 27,
    SlotAddResourceCosts = 28,
};

constexpr uint32_t SlotCount = 29;

// 0: initialisation after creation (field defaults already set). Returns 0.
using VirtInitFn = int (*)(LoadSave* object);
// 1: draws the node type's icon at a position in one of two sizes (sizeChoice 0 or 1).
using VirtDrawIconFn = void (*)(LoadSave* node, double x, double y, int32_t sizeChoice);
// 2: points the current bucket at the bucket of the period event index; context is the walk
//    context (the model's graph), unused by the bodies. Returns 0.
using VirtMakePeriodCurrentFn = int (*)(LoadSave* object, void* context);
// 3: unlinks and frees the bucket at the period event index. Returns 0.
using VirtDeletePeriodBucketFn = int (*)(LoadSave* object);
// 4: inserts a bucket for a new period at the period event index, copied from the bucket there
//    (or the last one). Returns 0.
using VirtInsertPeriodBucketFn = int (*)(LoadSave* object);
// 5: sets the bucket's LP row and column index fields to -1. Returns 0.
using VirtResetLPIndexesFn = int (*)(LoadSave* bucket);
// 6: creates the LP columns of the current period's bucket with their costs and bounds,
//    correcting out-of-range model data. Returns 0.
using VirtGenCostsAndBoundsFn = int (*)(GenContext* context, LoadSave* object);
// 7: creates the LP rows of the current period's bucket. Returns 0.
using VirtGenConstraintsFn = int (*)(GenContext* context, LoadSave* object);
// 8: writes the starting basis status of the object's columns (0 at lower bound, 1 basic,
//    2 at upper bound). Returns 0.
using VirtSetStartBasisFn = int (*)(LoadSave* object, BasisArrays* basis);
// 9: deletes the LP rows and columns of the current bucket (index fields back to -1); nodes and
//    arcs forward to their current bucket. Returns 0.
using VirtDropLPEntriesFn = int (*)(GenContext* context, LoadSave* object);
// 10: copies LP values back into the buckets; a change of at least 1e-8 is stored. Returns 0.
using VirtCopySolutionFn = int (*)(LoadSave* object, SolutionArrays* solution);
// 11: checks and corrects after a field change (value limits 1e20 and 1e7, minimum not above
//     maximum, derived values). Returns 1 when the typed value was accepted, 0 when corrected.
using VirtValidateChangeFn = uint8_t (*)(LoadSave* object, FieldRef* field);
// 12: class id of the per-period records; a constant (the argument, object or class
//     descriptor, is not used).
using VirtBucketClassFn = int32_t (*)(const void* objectOrDesc);
// 13: the first bucket of the owner.
using VirtFirstBucketFn = LoadSave* (*)(LoadSave* owner);
// 14: the current bucket of the owner.
using VirtCurrentBucketFn = LoadSave* (*)(LoadSave* owner);
// 15: class id of the attach links the node type creates; a constant.
using VirtAttachLinkClassFn = int32_t (*)(const void* objectOrDesc);
// 16: node kind code, which decides the attach-point rules; the attach point (may be null) is
//     not used by the bodies.
using VirtNodeKindFn = int32_t (*)(LoadSave* node, Attach* attach);
// 17: puts the buckets whose LP rows or columns violate their bounds into the infeasible
//     collection. Returns 0.
using VirtCollectInfeasibleFn = int (*)(LoadSave* object, SolveCollections* collections);
// 18: puts the buckets with backorder, under or over quantities into the exception collections.
//     Returns 0.
using VirtCollectExceptionsFn = int (*)(LoadSave* object, SolveCollections* collections);
// 19: true when the bucket's value reaches (strict 0) or passes (strict 1) its minimum (side 0)
//     or maximum (side 1); classFilter (-1 every class) is used by the BlockBkt body only.
using VirtIsAtBoundFn = uint8_t (*)(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
// 20: adds the current bucket's used/maximum ratio to the utilisation statistics. Returns 0.
using VirtAddUtilizationFn = int (*)(LoadSave* node);
// 21: converts quantities (times factor) and per-unit costs (divided by it) of the bucket at
//     periodIndex, or of every bucket when periodIndex is negative. Returns 0.
using VirtScaleUomFn = int (*)(LoadSave* object, int32_t periodIndex, double factor);
// 22: recomputes currency amounts of the bucket at periodIndex with rateFactor; mode 1 base side
//     from currency side, 2 currency side from base side. Returns 0.
using VirtUpdateCurrencyCostsFn = int (*)(LoadSave* object, uint32_t periodIndex, double rateFactor,
                                          uint32_t mode);
// 23: adds the object's costs to the root's cost total of its type. Returns 0.
using VirtAddCostTotalsFn = int (*)(LoadSave* object);
// 24: alert check of the bucket of period index periodIndex (0 = first period) against category,
//     the owner's Category text (never null; "" when missing); files its alerts with the alert
//     manager. Returns 0. The base body files nothing.
using VirtCheckAlertsFn = int (*)(LoadSave* bucket, const char* category, uint32_t periodIndex);
// 25: reports the costs, records and demand fill of the bucket at period index periodIndex (its
//     position in the owner's chain, 0 = first) to the scenario KPI store. Returns 0. The base
//     body reports nothing.
using VirtAddScenarioKpisFn = int (*)(LoadSave* bucket, uint32_t periodIndex);
// 26: reports the travel distance of an arc bucket at periodIndex. Returns 0; the base reports nothing.
using VirtAddTravelDistanceFn = int (*)(LoadSave* bucket, uint32_t periodIndex);
// 27: adds the facility costs of a block bucket at periodIndex to the facility cost collector; with
//     withoutKeys the record carries no instance and organization id. Returns 0; the base adds nothing.
using VirtAddFacilityCostsFn = int (*)(LoadSave* bucket, uint32_t periodIndex, bool withoutKeys);
// 28: reports the costs and usage of a machine, crew or tool bucket at periodIndex. Returns 0; the
//     base reports nothing.
using VirtAddResourceCostsFn = int (*)(LoadSave* bucket, uint32_t periodIndex);

// The function of a slot for a class, LSNullVirtual when the slot lies beyond the class's dense
// method array. The one lookup every dispatch goes through.
LSMethod LSMethodOf(const SysDesc* table, int32_t classId, uint32_t slot);

// Typed dispatch: the default functions are called without arguments (they abort).
template <typename Fn>
Fn LSSlot(const LoadSave* object, uint32_t slot) {
    LSMethod f = LSMethodOf(LSTable(), object->classId, slot);
    if (f == LSNullVirtual || f == LSPureVirtual) f();
    return reinterpret_cast<Fn>(f);
}

inline int VirtInit(LoadSave* o) { return LSSlot<VirtInitFn>(o, SlotInit)(o); }
inline void VirtDrawIcon(LoadSave* o, double x, double y, int32_t size) {
    LSSlot<VirtDrawIconFn>(o, SlotDrawIcon)(o, x, y, size);
}
inline int VirtMakePeriodCurrent(LoadSave* o, void* ctx) {
    return LSSlot<VirtMakePeriodCurrentFn>(o, SlotMakePeriodCurrent)(o, ctx);
}
inline int VirtDeletePeriodBucket(LoadSave* o) { return LSSlot<VirtDeletePeriodBucketFn>(o, SlotDeletePeriodBucket)(o); }
inline int VirtInsertPeriodBucket(LoadSave* o) { return LSSlot<VirtInsertPeriodBucketFn>(o, SlotInsertPeriodBucket)(o); }
inline int VirtResetLPIndexes(LoadSave* o) { return LSSlot<VirtResetLPIndexesFn>(o, SlotResetLPIndexes)(o); }
inline int VirtGenCostsAndBounds(GenContext* c, LoadSave* o) {
    return LSSlot<VirtGenCostsAndBoundsFn>(o, SlotGenCostsAndBounds)(c, o);
}
inline int VirtGenConstraints(GenContext* c, LoadSave* o) {
    return LSSlot<VirtGenConstraintsFn>(o, SlotGenConstraints)(c, o);
}
inline int VirtSetStartBasis(LoadSave* o, BasisArrays* b) { return LSSlot<VirtSetStartBasisFn>(o, SlotSetStartBasis)(o, b); }
inline int VirtDropLPEntries(GenContext* c, LoadSave* o) {
    return LSSlot<VirtDropLPEntriesFn>(o, SlotDropLPEntries)(c, o);
}
inline int VirtCopySolution(LoadSave* o, SolutionArrays* s) { return LSSlot<VirtCopySolutionFn>(o, SlotCopySolution)(o, s); }
inline uint8_t VirtValidateChange(LoadSave* o, FieldRef* f) {
    return LSSlot<VirtValidateChangeFn>(o, SlotValidateChange)(o, f);
}
inline int32_t VirtBucketClass(LoadSave* o) { return LSSlot<VirtBucketClassFn>(o, SlotBucketClass)(o); }
inline LoadSave* VirtFirstBucket(LoadSave* o) { return LSSlot<VirtFirstBucketFn>(o, SlotFirstBucket)(o); }
inline LoadSave* VirtCurrentBucket(LoadSave* o) { return LSSlot<VirtCurrentBucketFn>(o, SlotCurrentBucket)(o); }
inline int32_t VirtAttachLinkClass(LoadSave* o) { return LSSlot<VirtAttachLinkClassFn>(o, SlotAttachLinkClass)(o); }
inline int32_t VirtNodeKind(LoadSave* o, Attach* a) { return LSSlot<VirtNodeKindFn>(o, SlotNodeKind)(o, a); }
inline int VirtCollectInfeasible(LoadSave* o, SolveCollections* c) {
    return LSSlot<VirtCollectInfeasibleFn>(o, SlotCollectInfeasible)(o, c);
}
inline int VirtCollectExceptions(LoadSave* o, SolveCollections* c) {
    return LSSlot<VirtCollectExceptionsFn>(o, SlotCollectExceptions)(o, c);
}
inline uint8_t VirtIsAtBound(LoadSave* o, int32_t side, int32_t strict, int32_t filter) {
    return LSSlot<VirtIsAtBoundFn>(o, SlotIsAtBound)(o, side, strict, filter);
}
inline int VirtAddUtilization(LoadSave* o) { return LSSlot<VirtAddUtilizationFn>(o, SlotAddUtilization)(o); }
inline int VirtScaleUom(LoadSave* o, int32_t period, double factor) {
    return LSSlot<VirtScaleUomFn>(o, SlotScaleUom)(o, period, factor);
}
inline int VirtUpdateCurrencyCosts(LoadSave* o, uint32_t period, double rate, uint32_t mode) {
    return LSSlot<VirtUpdateCurrencyCostsFn>(o, SlotUpdateCurrencyCosts)(o, period, rate, mode);
}
inline int VirtAddCostTotals(LoadSave* o) { return LSSlot<VirtAddCostTotalsFn>(o, SlotAddCostTotals)(o); }
inline int VirtCheckAlerts(LoadSave* o, const char* category, uint32_t periodIndex) {
    return LSSlot<VirtCheckAlertsFn>(o, SlotCheckAlerts)(o, category, periodIndex);
}
inline int VirtAddScenarioKpis(LoadSave* o, uint32_t p) {
    return LSSlot<VirtAddScenarioKpisFn>(o, SlotAddScenarioKpis)(o, p);
}
inline int VirtAddTravelDistance(LoadSave* o, uint32_t p) {
    return LSSlot<VirtAddTravelDistanceFn>(o, SlotAddTravelDistance)(o, p);
}
inline int VirtAddFacilityCosts(LoadSave* o, uint32_t p, bool withoutKeys) {
    return LSSlot<VirtAddFacilityCostsFn>(o, SlotAddFacilityCosts)(o, p, withoutKeys);
}
inline int VirtAddResourceCosts(LoadSave* o, uint32_t p) {
    return LSSlot<VirtAddResourceCostsFn>(o, SlotAddResourceCosts)(o, p);
}

// -1 when the object's class id is not below the class count or the class lacks slot 12; else
// the class id of its per-period records.
int32_t GetObjBucketClass(const LoadSave* object);

// Names of the slots ("VirtInit" ...), indexed by slot.
extern const char* const VirtSlotNames[SlotCount];
