// The LP index tables: the static declaration of each bucket class's LP row and column members
// and the start-up build that puts every class's ancestors' entries in front of its own.
#include "kernel/lpindex.h"

#include <cstddef>
#include <cstring>

#include "kernel/lpindex_int.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

namespace {

constexpr uint32_t R = LPIndexRow;
constexpr uint32_t C = LPIndexColumn;

// LPX(SupplyBkt, C, iFlowV) yields the kind C, the text "iFlowV" and the member's byte offset in
// SupplyBkt. ResetObjLPIndexes writes four bytes at that offset, so only 32-bit members may be
// listed.
#define LPX(T, kind, m) LPIndexDesc{kind, #m, static_cast<uint32_t>(offsetof(T, m))}
// Takes the count from the array's own size, so it needs a real array; a pointer would give a
// wrong count.
#define LPT(a) LPIndexTable{a, static_cast<uint32_t>(sizeof(a) / sizeof((a)[0]))}

// Each list holds the class's own entries, and their order is kept when the ancestors' entries are
// put in front. The merge removes no duplicates: a member listed both here and by an ancestor
// would appear twice.
const LPIndexDesc kSupplyBkt[] = {LPX(SupplyBkt, C, iFlowV),    LPX(SupplyBkt, C, iAmountV), LPX(SupplyBkt, C, iOverV),
                                  LPX(SupplyBkt, C, iUnderV),   LPX(SupplyBkt, C, iStorageV), LPX(SupplyBkt, R, iFlowC),
                                  LPX(SupplyBkt, R, iConserveC)};
// MachineBkt, CrewBkt and ToolBkt share one layout and one list.
const LPIndexDesc kMachineBkt[] = {LPX(MachineBkt, C, iFlowV), LPX(MachineBkt, C, iAmountV),
                                   LPX(MachineBkt, C, iOverV), LPX(MachineBkt, C, iUnderV),
                                   LPX(MachineBkt, R, iFlowC), LPX(MachineBkt, R, iConserveC)};
const LPIndexDesc kDemandBkt[] = {LPX(DemandBkt, C, iFlowV),  LPX(DemandBkt, C, iAmountV),  LPX(DemandBkt, C, iOverV),
                                  LPX(DemandBkt, C, iUnderV), LPX(DemandBkt, C, iStorageV), LPX(DemandBkt, R, iFlowC),
                                  LPX(DemandBkt, R, iConserveC)};
const LPIndexDesc kWorkingBkt[] = {LPX(WorkingBkt, R, iConserveC)};
// Array elements need their offset worked out by hand: REPL(3) is named "rgiReplicatorC[3]" and
// lies 3 * 4 = 12 bytes after the start of the array.
#define REPL(i) \
    LPIndexDesc { R, "rgiReplicatorC[" #i "]", static_cast<uint32_t>(offsetof(ReplicatorBkt, rgiReplicatorC) + (i) * sizeof(int32_t)) }
const LPIndexDesc kReplicatorBkt[] = {LPX(ReplicatorBkt, C, iFlowV), LPX(ReplicatorBkt, R, iFlowC),
                                      REPL(0),  REPL(1),  REPL(2),  REPL(3),  REPL(4),  REPL(5),
                                      REPL(6),  REPL(7),  REPL(8),  REPL(9),  REPL(10), REPL(11),
                                      REPL(12), REPL(13), REPL(14), REPL(15)};
// Stops the build when the row count changes, so that the REPL entries above are brought into
// line; otherwise added rows would be missed by the reset.
static_assert(ReplicatorRows == 16, "the replicator list names 16 rows");
// Two sets of seven members in the same order, first those with the suffix s, then those with d.
const LPIndexDesc kStockBkt[] = {
    LPX(StockBkt, C, iFlowVs), LPX(StockBkt, C, iAmountVs), LPX(StockBkt, C, iOverVs),    LPX(StockBkt, C, iUnderVs),
    LPX(StockBkt, C, iStorageVs), LPX(StockBkt, R, iFlowCs), LPX(StockBkt, R, iConserveCs), LPX(StockBkt, C, iFlowVd),
    LPX(StockBkt, C, iAmountVd), LPX(StockBkt, C, iOverVd),  LPX(StockBkt, C, iUnderVd),   LPX(StockBkt, C, iStorageVd),
    LPX(StockBkt, R, iFlowCd),   LPX(StockBkt, R, iConserveCd)};
const LPIndexDesc kControllerBkt[] = {LPX(ControllerBkt, R, iSumC),   LPX(ControllerBkt, C, iFlowV),
                                      LPX(ControllerBkt, C, iAmountV), LPX(ControllerBkt, C, iOverV),
                                      LPX(ControllerBkt, C, iUnderV), LPX(ControllerBkt, R, iFlowC),
                                      LPX(ControllerBkt, R, iAllocC)};
const LPIndexDesc kBlenderBkt[] = {LPX(BlenderBkt, C, iFlowV), LPX(BlenderBkt, C, iSlackV), LPX(BlenderBkt, R, iFlowC),
                                   LPX(BlenderBkt, R, iConserveC)};
const LPIndexDesc kArcBkt[] = {LPX(ArcBkt, C, iFlowV)};
const LPIndexDesc kPALinkBkt[] = {LPX(PALinkBkt, R, iQuantityC)};
// The Blender and Separator link buckets share one layout and one list.
const LPIndexDesc kBlenderLinkBkt[] = {LPX(BlenderLinkBkt, C, iFlowV), LPX(BlenderLinkBkt, C, iOverV),
                                       LPX(BlenderLinkBkt, C, iUnderV), LPX(BlenderLinkBkt, R, iFlowC),
                                       LPX(BlenderLinkBkt, R, iMinPartsC), LPX(BlenderLinkBkt, R, iMaxPartsC)};
const LPIndexDesc kCALinkBkt[] = {LPX(CALinkBkt, R, iConserveC), LPX(CALinkBkt, C, iForNextV),
                                  LPX(CALinkBkt, R, iForNextC)};
const LPIndexDesc kStorageBkt[] = {
    LPX(StorageBkt, C, iStorageOverV), LPX(StorageBkt, C, iStorageUnderV), LPX(StorageBkt, C, iStorageV),
    LPX(StorageBkt, R, iConserveC),    LPX(StorageBkt, R, iMaxC),          LPX(StorageBkt, R, iMinC),
    LPX(StorageBkt, R, iSafetyUnderC), LPX(StorageBkt, C, iSafetyUnderV),  LPX(StorageBkt, R, iStorageC)};
const LPIndexDesc kStorageDemandBkt[] = {LPX(StorageDemandBkt, C, iBackorderV), LPX(StorageDemandBkt, C, iDemandFlowV),
                                         LPX(StorageDemandBkt, R, iBackorderConserveC)};
// Repeats the twelve member names of kStorageBkt and kStorageDemandBkt and adds eight. The offsets
// are taken within StorageCoverBkt, so those two lists cannot stand in for this one unless the
// layouts agree.
const LPIndexDesc kStorageCoverBkt[] = {
    LPX(StorageCoverBkt, C, iStorageOverV), LPX(StorageCoverBkt, C, iStorageUnderV),
    LPX(StorageCoverBkt, C, iStorageV),     LPX(StorageCoverBkt, C, iOutflowV),
    LPX(StorageCoverBkt, R, iOutflowC),     LPX(StorageCoverBkt, R, iConserveC),
    LPX(StorageCoverBkt, R, iMaxC),         LPX(StorageCoverBkt, R, iMinC),
    LPX(StorageCoverBkt, R, iSafetyUnderC), LPX(StorageCoverBkt, C, iSafetyUnderV),
    LPX(StorageCoverBkt, R, iStorageC),     LPX(StorageCoverBkt, C, iSafetyCoverV),
    LPX(StorageCoverBkt, R, iSafetyCoverC), LPX(StorageCoverBkt, C, iMinCoverV),
    LPX(StorageCoverBkt, R, iMinCoverC),    LPX(StorageCoverBkt, C, iMaxCoverV),
    LPX(StorageCoverBkt, R, iMaxCoverC),    LPX(StorageCoverBkt, C, iBackorderV),
    LPX(StorageCoverBkt, C, iDemandFlowV),  LPX(StorageCoverBkt, R, iBackorderConserveC)};
// The eight columns come first, then the eight rows. The spelling iOutFlowC differs from iOutflowV
// and must match the record's member, since LPX uses it both for the offset and as the entry's
// name.
const LPIndexDesc kStorageCoverLocalBkt[] = {
    LPX(StorageCoverLocalBkt, C, iStorageV),     LPX(StorageCoverLocalBkt, C, iDemandFlowV),
    LPX(StorageCoverLocalBkt, C, iStorageOverV), LPX(StorageCoverLocalBkt, C, iStorageUnderV),
    LPX(StorageCoverLocalBkt, C, iSafetyUnderV), LPX(StorageCoverLocalBkt, C, iBackorderV),
    LPX(StorageCoverLocalBkt, C, iOutflowV),     LPX(StorageCoverLocalBkt, C, iMaxCoverV),
    LPX(StorageCoverLocalBkt, R, iStorageC),     LPX(StorageCoverLocalBkt, R, iConserveC),
    LPX(StorageCoverLocalBkt, R, iSafetyUnderC), LPX(StorageCoverLocalBkt, R, iStorageUnderC),
    LPX(StorageCoverLocalBkt, R, iStorageOverC), LPX(StorageCoverLocalBkt, R, iDemandFlowC),
    LPX(StorageCoverLocalBkt, R, iOutFlowC),     LPX(StorageCoverLocalBkt, R, iMaxCoverC)};
const LPIndexDesc kDelayBkt[] = {LPX(DelayBkt, C, iForNextV), LPX(DelayBkt, R, iForNextC), LPX(DelayBkt, R, iConserveC)};
const LPIndexDesc kMachineDeltaBkt[] = {LPX(MachineDeltaBkt, C, iChangeCostV), LPX(MachineDeltaBkt, R, iUpC),
                                        LPX(MachineDeltaBkt, R, iDownC)};
const LPIndexDesc kBatchBkt[] = {LPX(BatchBkt, R, iConserveC),     LPX(BatchBkt, R, iSumC),   LPX(BatchBkt, R, iSetupC),
                                 LPX(BatchBkt, C, iFlowV),         LPX(BatchBkt, C, iSetupV), LPX(BatchBkt, R, iBatchC),
                                 LPX(BatchBkt, C, iBatchV),        LPX(BatchBkt, R, iMinRunLengthC),
                                 LPX(BatchBkt, C, iMinRunLengthV)};
const LPIndexDesc kMonitorBkt[] = {LPX(MonitorBkt, C, iFlowV),  LPX(MonitorBkt, R, iFlowC), LPX(MonitorBkt, C, iAmountV),
                                   LPX(MonitorBkt, C, iOverV),  LPX(MonitorBkt, C, iUnderV),
                                   LPX(MonitorBkt, R, iConserveC)};
const LPIndexDesc kPromotionBkt[] = {LPX(PromotionBkt, C, iDemandV), LPX(PromotionBkt, C, iPromoV),
                                     LPX(PromotionBkt, R, iFlowC),   LPX(PromotionBkt, R, iDemandC),
                                     LPX(PromotionBkt, R, iPromoC)};
const LPIndexDesc kSeparatorBkt[] = {LPX(SeparatorBkt, C, iFlowV), LPX(SeparatorBkt, C, iWasteV),
                                     LPX(SeparatorBkt, R, iFlowC), LPX(SeparatorBkt, R, iConserveC)};

#undef REPL
#undef LPX

// Null until the first LPIndexTableInit, then kept, so that references handed out by
// GetLPIndexTable stay valid.
LPIndexClassTable* g_tables = nullptr;

// Merge marks of the build live in the runtime class rows (SysDesc::mark), zero outside it.
uint32_t& Mark(int32_t classId) { return LSTable()[classId].mark; }

// Returns -1 when there is no class table, the class has no descriptor or its parent code is out
// of range. The comparison is unsigned, so a parent code of -1 becomes 4294967295 and also counts
// as no parent. The caller must pass a classId within 0..ClassCount-1.
int32_t ParentOf(int32_t classId) {
    const SysDesc* classes = LSTable();
    if (!classes || !classes[classId].desc) return -1;
    uint32_t parent = classes[classId].desc->parent;
    return parent < static_cast<uint32_t>(ClassCount) ? static_cast<int32_t>(parent) : -1;
}

}  // namespace

// Rows may stand in any order because LPIndexBuildTable places them by class id; for a class
// listed twice the later row would win. A class with a null list, or with no row at all, ends up
// with just its ancestors' entries. The ClassCount row ends the table and must stay last.
const LPIndexClassTable LPIndexDeclaration[] = {
    {ClassSupplyBkt, LPT(kSupplyBkt)},
    {ClassMachineBkt, LPT(kMachineBkt)},
    {ClassDemandBkt, LPT(kDemandBkt)},
    {ClassWorkingBkt, LPT(kWorkingBkt)},
    {ClassReplicatorBkt, LPT(kReplicatorBkt)},
    {ClassStockBkt, LPT(kStockBkt)},
    {ClassControllerBkt, LPT(kControllerBkt)},
    {ClassProcessBkt, {nullptr, 0}},
    {ClassBlenderBkt, LPT(kBlenderBkt)},
    {ClassBlockBkt, {nullptr, 0}},
    {ClassArcBkt, LPT(kArcBkt)},
    {ClassPALinkBkt, LPT(kPALinkBkt)},
    {ClassBlenderLinkBkt, LPT(kBlenderLinkBkt)},
    {ClassCALinkBkt, LPT(kCALinkBkt)},
    {ClassSeparatorLinkBkt, LPT(kBlenderLinkBkt)},
    {ClassStorageBkt, LPT(kStorageBkt)},
    {ClassStorageDemandBkt, LPT(kStorageDemandBkt)},
    {ClassStorageCoverBkt, LPT(kStorageCoverBkt)},
    {ClassStorageCoverLocalBkt, LPT(kStorageCoverLocalBkt)},
    {ClassDelayBkt, LPT(kDelayBkt)},
    {ClassMachineDeltaBkt, LPT(kMachineDeltaBkt)},
    {ClassBatchBkt, LPT(kBatchBkt)},
    {ClassMonitorBkt, LPT(kMonitorBkt)},
    {ClassPromotionBkt, LPT(kPromotionBkt)},
    {ClassSeparatorBkt, LPT(kSeparatorBkt)},
    {ClassCrewBkt, LPT(kMachineBkt)},
    {ClassToolBkt, LPT(kMachineBkt)},
    {ClassCount, {nullptr, 0}},
};

#undef LPT

// Merges the parent first by recursion, so class ids need not follow the order of inheritance. The
// parent's list is by then complete, and one copy of it brings in all the ancestors. The parent
// chain must not contain a cycle: the mark is set only at the end and would not stop the
// recursion.
void MergeParentLPIndexes(LPIndexClassTable* table, int32_t classId) {
    if (Mark(classId)) return;
    int32_t parent = ParentOf(classId);
    if (parent >= 0) {
        MergeParentLPIndexes(table, parent);
        const LPIndexTable& p = table[parent].table;
        LPIndexTable& own = table[classId].table;
        uint32_t total = p.count + own.count;
        // With one parent entry and seven own entries, total is 8: the parent's goes to index 0
        // and the own ones to 1..7. When both lists are empty the pointer stays null, which
        // delete[] accepts.
        LPIndexDesc* merged = total ? new LPIndexDesc[total] : nullptr;
        if (p.count) std::memcpy(merged, p.entries, sizeof(LPIndexDesc) * p.count);
        if (own.count) std::memcpy(merged + p.count, own.entries, sizeof(LPIndexDesc) * own.count);
        // The replaced pointer leads to a static declaration array, so it is not deleted.
        own = {merged, total};
    } else if (table[classId].table.count) {
        // Every runtime list is owned by the table, so a parentless class gets its own copy too.
        LPIndexTable& own = table[classId].table;
        auto* copy = new LPIndexDesc[own.count];
        std::memcpy(copy, own.entries, sizeof(LPIndexDesc) * own.count);
        own.entries = copy;
    }
    // Without the mark, a class reached first through a descendant and then by the build loop
    // would receive its parent's entries twice.
    Mark(classId) = 1;
}

// Builds a separate table with one row per class, so that a class id serves directly as the index.
// The runtime class table must exist beforehand, because the merge marks are stored in its rows.
// The caller owns the result and releases it with LPIndexFreeTable.
LPIndexClassTable* LPIndexBuildTable(const LPIndexClassTable* declaration) {
    auto* table = new LPIndexClassTable[ClassCount];
    for (int32_t i = 0; i < ClassCount; ++i) table[i] = {i, {nullptr, 0}};
    // Any id outside 0..ClassCount-1 ends the declaration, a negative one as well as ClassCount.
    for (const LPIndexClassTable* d = declaration; d->classId >= 0 && d->classId < ClassCount; ++d)
        table[d->classId].table = d->table;
    for (int32_t i = 0; i < ClassCount; ++i) MergeParentLPIndexes(table, i);
    // Marks left set would make the next build skip its merges; its rows would then still point to
    // the static arrays, which LPIndexFreeTable would try to delete.
    for (int32_t i = 0; i < ClassCount; ++i) Mark(i) = 0;
    return table;
}

// Accepts only tables from LPIndexBuildTable, where each list is null or has its own allocation.
// The shared table must not be passed here, as g_tables would keep pointing to it.
void LPIndexFreeTable(LPIndexClassTable* table) {
    if (!table) return;
    for (int32_t i = 0; i < ClassCount; ++i) delete[] table[i].table.entries;
    delete[] table;
}

// The declaration counts only on the first call; later calls return the existing table whatever
// they pass.
LPIndexClassTable* LPIndexTableInit(const LPIndexClassTable* declaration) {
    if (!g_tables) g_tables = LPIndexBuildTable(declaration);
    return g_tables;
}

// Does not trigger the build, so the result is null until LPIndexTableInit or a successful
// GetLPIndexTable lookup has run.
LPIndexClassTable* LPIndexTables() { return g_tables; }

// Builds the shared table on first use. A class id out of range, or a call before the class table
// exists, gets the empty list, so callers can loop over the result without a check; in the second
// case nothing is built and a later call can still do it.
const LPIndexTable& GetLPIndexTable(int32_t classId) {
    static const LPIndexTable empty = {nullptr, 0};
    if (classId < 0 || classId >= ClassCount || !LSTable()) return empty;
    return LPIndexTableInit(LPIndexDeclaration)[classId].table;
}

// Sets every listed row and column member of the bucket to -1, inherited ones included, since the
// merged list holds them too. The classId must match the record's real layout, because the offsets
// are applied to its raw bytes. A class without entries is left untouched, and the result is 0 in
// every case.
int ResetObjLPIndexes(LoadSave* bucket) {
    const LPIndexTable& t = GetLPIndexTable(bucket->classId);
    for (uint32_t i = 0; i < t.count; ++i) {
        int32_t minus1 = -1;
        std::memcpy(reinterpret_cast<char*>(bucket) + t.entries[i].member, &minus1, sizeof minus1);
    }
    return 0;
}
