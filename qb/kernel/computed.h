// Computed bucket fields: utilisation, availability, promotion revenue, link parts, the flow of
// working and replicator nodes, the setup of resources, the outputs a limiter uses and the "Delta"
// against the baseline. Each getter keeps its result in a value of its own
// and returns its address; the value stays valid until the same getter runs again.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// "% Util" of MachineBkt, CrewBkt and ToolBkt (one shared row list, so one getter serves all three).
const void* GetMachineBktUtil(void* bucket, void* context);
const void* GetControllerBktUtil(void* bucket, void* context);
// "Avail." of the resource buckets and of ControllerBkt.
const void* GetMachineBktAvail(void* bucket, void* context);
const void* GetControllerBktAvail(void* bucket, void* context);
const void* GetPromotionBktRevenue(void* bucket, void* context);
const void* GetPromotionBktRevenueInCurrency(void* bucket, void* context);
// "Commodity Parts" of the two link bucket classes; the shared row names the Blender getter,
// which hands a SeparatorBkt link bucket to the Separator one.
const void* GetBlenderLinkBktCommodityParts(void* bucket, void* context);
const void* GetSeparatorLinkBktCommodityParts(void* bucket, void* context);
// "Flow" of WorkingBkt (arcs leaving the node) and ReplicatorBkt (arcs entering it); the shared
// row names the Working getter, which hands a ReplicatorBkt to the Replicator one.
const void* GetWorkingBktFlow(void* bucket, void* context);
const void* GetReplicatorBktFlow(void* bucket, void* context);
// "Setup" of the resource buckets: the flow on the node's first SALink, in base units.
const void* GetMachineBktSetup(void* bucket, void* context);
const void* GetLimiterBktUsedOutputs(void* bucket, void* context);
// "Commodity" of an attach link (a char** to the text), from its attach point's name.
const void* GetAttachLinkCommodity(void* link, void* context);
// "Delta": the bucket's value field minus its "Baseline".
const void* GetBucketDelta(void* bucket, void* context);

double GetControllerBktAggregatedFlow(const void* bucket);
// The object's bucket of the current period (class slot 14).
LoadSave* GetObjCurrentBucket(LoadSave* object);

// Helpers the over/under and cover computations share.
// Position of a bucket in its owner's list (0 for the first).
int32_t BucketPosition(const Bucket* bucket);
// The owner's bucket at a position, null beyond the list.
Bucket* OwnerBucketAt(LoadSave* owner, int32_t position);
// Base units in one unit of the commodity: planning factor / unit factor; 1 for the base unit,
// an unlisted unit, a null unit or a commodity without a table.
double UomRatio(const Commodity* commodity, const char* unit);
// Calls fn for every arc on the node's link (arcs leaving through an output link, entering through
// an input link).
using ArcOnLinkFn = void (*)(void* context, Arc* arc);
void ForEachArcOnLink(Node* node, AttachLink* link, ArcOnLinkFn fn, void* context);
// Adds the Flow of the arc's bucket at the period position, converted from the arc's unit to its
// commodity's base unit, to the total.
void AddArcFlowInBaseUnit(int32_t period, Arc* arc, double* total);
