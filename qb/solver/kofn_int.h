// The K-of-N data shared by generation (kofngen.cpp) and the MIP phase (kofnmip.cpp): per structural
// set its member facilities in name order, their records per period, the row index members of the
// K-of-N rows, the chunked row index pool of the resource rows and the amount map.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kernel/noderecords.h"
#include "kernel/records.h"

struct SkipList;

namespace kofn {

enum KofNStatus : int32_t { KofNFree = 0, KofNOpen = 1, KofNClosed = 2 };

struct KofNBlockRecord {
    Block* block = nullptr;
    int32_t status = KofNFree;
    int32_t y = -1;            // LP column of the open variable (an LP index member)
    double fixedCost = 0.0;
};

// One structural set. Sized once by the generation, so the index members never move.
struct KofNSetData {
    Set* set = nullptr;
    int32_t members = 0;
    int32_t closers = 0;       // open at start
    int32_t openers = 0;       // closed at start
    SkipList* closerLookup = nullptr;   // keys: the blocks' names
    SkipList* openerLookup = nullptr;
    std::vector<KofNBlockRecord> records;   // period-major: [p * members + b]
    int32_t maxRow = -1;
    int32_t minRow = -1;
    std::vector<int32_t> closeRows;         // per period
    std::vector<int32_t> openRows;          // per period
    std::vector<int32_t> monoRows;          // [b * (T - 1) + p]

    KofNBlockRecord& at(int32_t b, int32_t p) { return records[static_cast<size_t>(p * members + b)]; }
    bool IsCloser(const Block* block) const;
};

struct KofNData {
    KofNData() = default;
    KofNData(const KofNData&) = delete;
    KofNData& operator=(const KofNData&) = delete;
    // A generation that never reached the MIP ("generate") keeps its data to the program's end.
    ~KofNData();
    bool allocated = false;
    int32_t periods = 0;
    std::vector<KofNSetData> sets;
    // Row index members of the resource rows, in chunks of 8192 that never move.
    std::vector<std::unique_ptr<int32_t[]>> pool;
    size_t poolUsed = 0;
    // y column -> the unbounded amount column it controls.
    std::map<int32_t, int32_t> amountMap;
};

KofNData& Data();
// Every node and arc of the block's contents (nested blocks included) and the attach links of each
// node: fn gets each one's bucket at the period position p (none past its end).
void ForEachInnerBucketInPeriod(int32_t p, Block* block, const std::function<void(Bucket*)>& fn);
// The last column entry of the bucket's class named "iAmountV" or "iAmountVs" (null when none).
int32_t* AmountColumn(Bucket* bucket);
// A new row index member (-1) from the pool.
int32_t* NewKofNRowIndex();
// Empties the pool (PrepareKofNMip).
void ReleaseRowIndexPool();

}  // namespace kofn
