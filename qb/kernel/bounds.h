// Over/under, cover and bound tests: the computed "+O -U", cover and delay fields of the buckets
// with bounds, the class slot 19 bodies (VirtIsAtBound) and the bound formatting of the dumps.
// Each getter keeps its result in a double of its own, valid until the same getter runs again.
#pragma once

#include <cstdint>

#include "kernel/records.h"

const void* GetSupplyBktOverUnder(void* bucket, void* context);
const void* GetDemandBktOverUnder(void* bucket, void* context);
const void* GetStockBktSupplyOverUnder(void* bucket, void* context);
const void* GetStockBktDemandOverUnder(void* bucket, void* context);
// MachineBkt, CrewBkt and ToolBkt share one row list and so this one getter.
const void* GetMachineBktOverUnder(void* bucket, void* context);
const void* GetMonitorBktOverUnder(void* bucket, void* context);
const void* GetControllerBktOverUnder(void* bucket, void* context);
// The two link bucket classes share one row list; the Blender getter hands a Separator link
// bucket to the Separator one.
const void* GetBlenderLinkBktOverUnder(void* bucket, void* context);
const void* GetSeparatorLinkBktOverUnder(void* bucket, void* context);
// StorageBkt and StorageDemandBkt.
const void* GetStorageBktOverUnder(void* bucket, void* context);
const void* GetStorageCoverBktCover(void* bucket, void* context);
const void* GetStorageCoverBktOverUnder(void* bucket, void* context);
const void* GetStorageCoverLocalBktLocalCover(void* bucket, void* context);
const void* GetStorageCoverLocalBktTotalCover(void* bucket, void* context);
const void* GetStorageCoverLocalBktOverUnder(void* bucket, void* context);
const void* GetDelayBktQuantityInDelay(void* bucket, void* context);

// v - lo when lo > v; v - hi when v > hi; else 0 (a shortage is negative, an excess positive).
double OverUnder(double value, double lo, double hi);
// The number of later periods whose demand the quantity covers (StorageCoverBkt).
double CoverPeriods(const void* bucket, double quantity);
// The quantity that covers n later periods of demand (StorageCoverBkt).
double QuantityForCover(const void* bucket, double periods);
// The quantity that covers a number of later periods from the later buckets' "Demand"
// (StorageCoverLocalBkt); 0 when the cover is not above 0. The solver's cover bounds use it too.
double CoverPeriodsToQuantity(const void* bucket, double cover);

// Slot 19 bodies. side 0 lower, 1 upper; strict 0 reaching, 1 passing; anything else false.
uint8_t IsAtBoundUsedMinMax(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
uint8_t IsAtBoundAmountMinMax(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
uint8_t IsAtBoundDemandBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
uint8_t IsAtBoundStorageBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
uint8_t IsAtBoundStockBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);
uint8_t IsAtBoundBlockBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter);

// "infinity" at or above 1e20, "-infinity" at or below -1e20, else "%f"; one static buffer.
const char* FormatBoundValue(double value);
