// The static class list (SysDescList): for each of the 115 classes its parent, instance size,
// member descriptors (which pointers are owned strings, objects or blocks) and the class methods
// it declares. Member counts after merging are checked at compile time.
#include <cstddef>

#include "kernel/checkbodies_int.h"
#include "kernel/bounds.h"
#include "kernel/classinit_int.h"
#include "kernel/costtotals.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/periods.h"
#include "kernel/nodetypes.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/slotbodies_int.h"

namespace {

// offsetof on records whose first member is another record: all are standard-layout.
#define STR(T, m) LSMemberDesc{LSKindString, static_cast<uint32_t>(offsetof(T, m)), 0, 0}
// Records the kind and the offset of one object pointer; the last two fields stay 0 because a
// single pointer has no element size and no count. The entry says nothing about direction or
// ownership: Link's prev and next get the same kind as the list heads in Root, so code that walks
// objects can't tell them apart from the descriptor.
#define OBJ(T, m) LSMemberDesc{LSKindObject, static_cast<uint32_t>(offsetof(T, m)), 0, 0}
// A block needs two offsets: the one of the pointer and the one of the count member c, which must
// lie in the same record T. The table thus fixes the element size at compile time, while the
// number of elements is read from the instance. E must be the element type, not the pointer to it,
// or the byte length comes out wrong.
#define BLK(T, m, E, c) \
    LSMemberDesc{LSKindArray, static_cast<uint32_t>(offsetof(T, m)), sizeof(E), static_cast<uint32_t>(offsetof(T, c))}
// The cast drops the function's signature, so the compiler can't tell whether fn suits the slot; a
// body put in the wrong slot still builds and is then called with the wrong arguments. A
// reinterpret_cast is also not allowed in a constant expression, which is why the method lists are
// const while the member lists are constexpr. The descriptors can still be constexpr, as they take
// just the address and the length of a list.
#define M(slot, fn) LSMethodEntry{slot, reinterpret_cast<LSMethod>(fn)}
// Marks a slot that the class names but has no body for. A class that gets instances must replace
// it, itself or through a parent nearer to it.
#define PURE(slot) LSMethodEntry{slot, LSPureVirtual}
// Works on true arrays only: on a pointer the division would give a meaningless number without an
// error.
#define COUNT(a) static_cast<uint32_t>(sizeof(a) / sizeof((a)[0]))
// Expands to two initialisers, the address and the length, so a list and its count can't drift
// apart. It can be passed to DESC as one argument, since the preprocessor splits the arguments
// before it expands them and the new comma no longer counts.
#define MEMBERS(a) a, COUNT(a)
#define METHODS(a) a, COUNT(a)
// Supplies the same pair for a class without entries of its own; a zero-length array is not valid
// C++, so there is no empty list to point at.
#define NO_MEMBERS nullptr, 0
#define NO_METHODS nullptr, 0
// The parent is given as a class id and not as a pointer, so descriptors may stand in any order:
// kElementDesc names ClassLink long before kLinkDesc is defined. The size comes from sizeof(T), so
// T must be the record of this very class, even where the member list is borrowed from another
// record.
#define DESC(var, parent, T, members, methods) \
    constexpr LSClassDesc var = {static_cast<uint32_t>(parent), static_cast<int32_t>(sizeof(T)), members, methods}

// ---- Member descriptors (own entries only; LSInit puts the parents' first).

constexpr LSMemberDesc kLoadSaveMembers[] = {{LSKindNone, 0, 0, 0}};
// These two entries reach every class below Link. A derived class must not list prev or next
// again, because its own entries are added to those of its parents and the same pointer would then
// stand twice in the merged list.
constexpr LSMemberDesc kLinkMembers[] = {OBJ(Link, prev), OBJ(Link, next)};
constexpr LSMemberDesc kBucketMembers[] = {STR(Bucket, name)};
constexpr LSMemberDesc kCommodityMembers[] = {STR(Commodity, name), STR(Commodity, description),
                                              STR(Commodity, family), STR(Commodity, commodityId)};
constexpr LSMemberDesc kAttachMembers[] = {STR(Attach, name), OBJ(Attach, commodity)};
// A pointer added to the Node record needs an entry here, since the lists are written by hand and
// no assertion compares them with the record. The 22 entries join 0 from Element, 2 from Link and
// 1 from LoadSave, which makes 25 for a node type without members of its own.
constexpr LSMemberDesc kNodeMembers[] = {
    STR(Node, name),          OBJ(Node, containingBlock), OBJ(Node, attachLast),   OBJ(Node, attachFirst),
    OBJ(Node, inLast),        OBJ(Node, inFirst),         OBJ(Node, outLast),      OBJ(Node, outFirst),
    OBJ(Node, currentBucket), OBJ(Node, lastBucket),      OBJ(Node, firstBucket),  OBJ(Node, mapping),
    STR(Node, currency),      STR(Node, prevCurrency),    STR(Node, riskStrategy), STR(Node, uom),
    STR(Node, integrationId), STR(Node, category),        STR(Node, field1),       STR(Node, field2),
    STR(Node, field3),        STR(Node, field4)};
// Block is the node type with the most members: these 5 on top of Node's 25 give a merged list of
// 30, the longest after Root's.
constexpr LSMemberDesc kBlockMembers[] = {OBJ(Block, graph), STR(Block, image), OBJ(Block, blockSet),
                                          STR(Block, camSet), STR(Block, mapNodeColor)};
constexpr LSMemberDesc kStorageMembers[] = {STR(Storage, storageLevelUom)};
constexpr LSMemberDesc kBlockBktMembers[] = {STR(BlockBkt, lastSource)};
constexpr LSMemberDesc kLimiterBktMembers[] = {STR(LimiterBkt, lastCommodities)};
// Besides prev and next from Link, an arc has one neighbour pair for the in side and one for the
// out side, so it carries three pairs of neighbour pointers. Each pair needs its own entries. With
// 21 own entries the merged list has 24.
constexpr LSMemberDesc kArcMembers[] = {
    STR(Arc, name),         OBJ(Arc, commodity),  OBJ(Arc, fromLink),     OBJ(Arc, toLink),   OBJ(Arc, currentBucket),
    OBJ(Arc, lastBucket),   OBJ(Arc, firstBucket), OBJ(Arc, inPrev),      OBJ(Arc, inNext),   OBJ(Arc, outPrev),
    OBJ(Arc, outNext),      STR(Arc, mapArcColor), STR(Arc, currency),    STR(Arc, prevCurrency),
    STR(Arc, riskStrategy), STR(Arc, uom),        STR(Arc, category),     STR(Arc, field1),   STR(Arc, field2),
    STR(Arc, field3),       STR(Arc, field4)};
// Ties an attach to a node; the link classes derived from it inherit both pointers and add just
// what they need, such as buckets.
constexpr LSMemberDesc kAttachLinkMembers[] = {OBJ(AttachLink, attach), OBJ(AttachLink, node)};
// The bucket pointers sit in the nested base record, but offsetof counts from the start of PALink,
// so the offsets fit the whole instance. PALink has its own list instead of kLinkBucketMembers
// because of the extra string uom.
constexpr LSMemberDesc kPALinkMembers[] = {OBJ(PALink, base.currentBucket), OBJ(PALink, base.lastBucket),
                                           OBJ(PALink, base.firstBucket), STR(PALink, uom)};
// Shared by BlenderLink, CALink and SeparatorLink. The offsets are taken from LinkBuckets, so
// those three records must keep these pointers exactly where LinkBuckets has them; a field put in
// front of them in one of the records would make its descriptor point at the wrong bytes.
constexpr LSMemberDesc kLinkBucketMembers[] = {OBJ(LinkBuckets, currentBucket), OBJ(LinkBuckets, lastBucket),
                                               OBJ(LinkBuckets, firstBucket)};
constexpr LSMemberDesc kGraphMembers[] = {OBJ(Graph, lastNode), OBJ(Graph, firstNode), OBJ(Graph, lastArc),
                                          OBJ(Graph, firstArc)};
constexpr LSMemberDesc kPeriodMembers[] = {STR(Period, name)};
// Root derives straight from LoadSave and so has no prev and next. Its 40 entries and the one of
// LoadSave make 41, the longest merged list, and the assertions at the end of the table depend on
// that.
constexpr LSMemberDesc kRootMembers[] = {
    STR(Root, text),           OBJ(Root, topGraph),        OBJ(Root, commodityLast),   OBJ(Root, commodityFirst),
    OBJ(Root, attachLast),     OBJ(Root, attachFirst),     STR(Root, lastSolved),      STR(Root, demandSeries),
    STR(Root, safetyStockSeries), STR(Root, solvedScenario), STR(Root, storageNodeType), STR(Root, demandPlanName),
    STR(Root, supplyPlanName), STR(Root, planId),          OBJ(Root, setLast),         OBJ(Root, setFirst),
    OBJ(Root, viewLast),       OBJ(Root, viewFirst),       OBJ(Root, queryLast),       OBJ(Root, queryFirst),
    STR(Root, horizonEndDate), STR(Root, appServerURL),    OBJ(Root, currentPeriod),   OBJ(Root, lastPeriod),
    OBJ(Root, firstPeriod),    STR(Root, mapFile),         OBJ(Root, blockTree),       OBJ(Root, nodeRowDef),
    STR(Root, baseCurrency),   OBJ(Root, currencyLast),    OBJ(Root, currencyFirst),   OBJ(Root, riskLast),
    OBJ(Root, riskFirst),      STR(Root, dateFormat),      OBJ(Root, legendLast),      OBJ(Root, legendFirst),
    OBJ(Root, matchLast),      OBJ(Root, matchFirst),      OBJ(Root, scriptLast),      OBJ(Root, scriptFirst)};
// Here the block holds the QueryCell records themselves, so the element size is sizeof(QueryCell).
// The row blocks of the table queries hold pointers instead.
constexpr LSMemberDesc kQueryNaturalMembers[] = {OBJ(QueryNatural, queryObject),
                                                 BLK(QueryNatural, cells, QueryCell, cellCount)};
// The elements are QueryCell pointers, hence the pointer type in the third argument. Passing
// QueryCell here would multiply rowCount by the size of a record and run past the end of the
// block.
constexpr LSMemberDesc kQueryTableMembers[] = {OBJ(QueryTable, rowTail), OBJ(QueryTable, rowHead),
                                               BLK(QueryTable, rowCells, QueryCell*, rowCount)};
// The row list and the row block are missing here because QueryMulti derives from QueryTable and
// gets them from there.
constexpr LSMemberDesc kQueryMultiMembers[] = {OBJ(QueryMulti, baseQuery)};
// This class derives from Query and not from QueryTable, so it must list its row pointers and its
// row block itself, with offsets from its own record.
constexpr LSMemberDesc kQueryMPMCMembers[] = {
    OBJ(QueryMultiPeriodMultiCommodity, baseQuery), OBJ(QueryMultiPeriodMultiCommodity, rowTail),
    OBJ(QueryMultiPeriodMultiCommodity, rowHead),
    BLK(QueryMultiPeriodMultiCommodity, rowCells, QueryCell*, rowCount)};
// An object entry covers one pointer, so the array heads takes ten entries, one for each index
// from 0 to 9. If the array grows, the list must grow with it, or the new heads stay unknown to
// the class system.
constexpr LSMemberDesc kSetMembers[] = {
    STR(Set, name),     OBJ(Set, block),    STR(Set, text1),    STR(Set, text2),    OBJ(Set, camLast),
    OBJ(Set, camFirst), OBJ(Set, heads[0]), OBJ(Set, heads[1]), OBJ(Set, heads[2]), OBJ(Set, heads[3]),
    OBJ(Set, heads[4]), OBJ(Set, heads[5]), OBJ(Set, heads[6]), OBJ(Set, heads[7]), OBJ(Set, heads[8]),
    OBJ(Set, heads[9])};
constexpr LSMemberDesc kViewMembers[] = {STR(View, mapFile), OBJ(View, skeletonLast), OBJ(View, skeletonFirst),
                                         STR(View, fieldVisibility)};
// Each level lists just the pointer it adds; the lower ones come from the parent classes. For L =
// 4 the entry is forward[3], while forward[0] to forward[2] come from levels 1 to 3. This holds as
// long as forward begins at the same offset in every ElLinkN.
template <int L>
constexpr LSMemberDesc kElLinkMembers[] = {OBJ(ElLinkN<L>, forward[L - 1])};
constexpr LSMemberDesc kBlockTreeMembers[] = {OBJ(BlockTree, set), OBJ(BlockTree, parent),
                                              OBJ(BlockTree, nextSibling), OBJ(BlockTree, firstChild)};
constexpr LSMemberDesc kNodeRowDefMembers[] = {OBJ(NodeRowDef, defFirst), OBJ(NodeRowDef, defLast),
                                               OBJ(NodeRowDef, mappingFirst), OBJ(NodeRowDef, mappingLast)};
constexpr LSMemberDesc kNodeFieldDefMembers[] = {STR(NodeFieldDef, name)};
constexpr LSMemberDesc kNodeMappingMembers[] = {OBJ(NodeMapping, valueFirst), OBJ(NodeMapping, valueLast),
                                                OBJ(NodeMapping, node), STR(NodeMapping, key)};
constexpr LSMemberDesc kNodeFieldDataMembers[] = {STR(NodeFieldData, value), OBJ(NodeFieldData, def)};
constexpr LSMemberDesc kCAMdataMembers[] = {STR(CAMdata, name)};
// Currency derives from Link and not from Element or Node, so it lists its own name and its own
// three bucket pointers.
constexpr LSMemberDesc kCurrencyMembers[] = {STR(Currency, name), STR(Currency, code), OBJ(Currency, currentBucket),
                                             OBJ(Currency, lastBucket), OBJ(Currency, firstBucket)};
constexpr LSMemberDesc kRiskStrategyMembers[] = {STR(RiskStrategy, name), STR(RiskStrategy, description),
                                                 STR(RiskStrategy, text3)};
constexpr LSMemberDesc kMapLegendKeyMembers[] = {STR(MapLegendKey, description), STR(MapLegendKey, mapNodeColor)};
constexpr LSMemberDesc kScenarioMembers[] = {
    STR(Scenario, text1),      STR(Scenario, text2),      OBJ(Scenario, list1First), OBJ(Scenario, list1Last),
    OBJ(Scenario, list2First), OBJ(Scenario, list2Last),  OBJ(Scenario, list3First), OBJ(Scenario, list3Last),
    OBJ(Scenario, list4First), OBJ(Scenario, list4Last),  OBJ(Scenario, list5First), OBJ(Scenario, list5Last),
    STR(Scenario, text3),      OBJ(Scenario, object)};
constexpr LSMemberDesc kMatchChangeMembers[] = {STR(MatchChange, name), OBJ(MatchChange, matchRecord),
                                                OBJ(MatchChange, changeRecord)};
constexpr LSMemberDesc kScenImportMembers[] = {STR(ScenImport, text)};
constexpr LSMemberDesc kSmartMembers[] = {STR(Smart, text)};
constexpr LSMemberDesc kSolveCfgMembers[] = {OBJ(SolveCfg, setLast), OBJ(SolveCfg, setFirst)};
constexpr LSMemberDesc kSolveResMembers[] = {STR(SolveRes, text1), STR(SolveRes, text2)};
constexpr LSMemberDesc kScriptMembers[] = {STR(Script, text)};
constexpr LSMemberDesc kScenarioTreeMembers[] = {OBJ(ScenarioTree, object1), OBJ(ScenarioTree, object2),
                                                 OBJ(ScenarioTree, object3), OBJ(ScenarioTree, object4)};

// ---- Method declarations.

// Bases.
const LSMethodEntry kBucketMethods[] = {PURE(SlotInit), M(SlotResetLPIndexes, ResetObjLPIndexes),
                                        PURE(SlotValidateChange), M(SlotIsAtBound, IsAtBoundReturn0),
                                        M(SlotCheckAlerts, CheckAlertsReturn0), M(SlotAddScenarioKpis, PeriodReturn0),
                                        M(SlotAddTravelDistance, PeriodReturn0),
                                        M(SlotAddFacilityCosts, FacilityCostsReturn0),
                                        M(SlotAddResourceCosts, PeriodReturn0)};
// Node leaves six slots pure, and the node types below fill all six, with a body, a placeholder or
// a function that returns 0. The other entries are defaults: without an entry of its own, a type
// gets ClassWorkingBkt as bucket class, ClassAttachLink as link class, and 0 from the utilization,
// currency and cost total slots.
const LSMethodEntry kNodeMethods[] = {
    PURE(SlotInit), PURE(SlotDrawIcon), PURE(SlotGenCostsAndBounds), PURE(SlotGenConstraints),
    PURE(SlotSetStartBasis), PURE(SlotCopySolution), M(SlotBucketClass, ConstClassId<ClassWorkingBkt>),
    M(SlotFirstBucket, NodeFirstBucket), M(SlotCurrentBucket, NodeCurrentBucket),
    M(SlotAttachLinkClass, ConstClassId<ClassAttachLink>), M(SlotAddUtilization, ObjReturn0),
    M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0), M(SlotAddCostTotals, ObjReturn0),
    M(SlotMakePeriodCurrent, NodeMakePeriodCurrent), M(SlotDeletePeriodBucket, ObjDeletePeriodBucket),
    M(SlotInsertPeriodBucket, ObjInsertPeriodBucket)};

// Node types. A node type declares its bucket class (12), its node kind (16), the placeholders of
// its pure slots (installed over from above the kernel) and the slots whose body only returns 0.
#define NODE_CORE(T, bucket, kind) \
    M(SlotInit, TAV_INIT_##T), M(SlotDrawIcon, PendingSlot1_##T), M(SlotBucketClass, ConstClassId<bucket>), \
        M(SlotNodeKind, ConstNodeKind<kind>)
// Covers the four LP slots and the unit scaling in one go. A type for which one of these slots
// just returns 0 can't use the macro and spells out its entries instead, as Limiter and
// StorageCoverLocal do. The type name is pasted into the function names, so a new type needs its
// own PendingSlot6, 7, 8 and 10 functions before this builds.
#define NODE_LP(T)                                                                                     \
    M(SlotGenCostsAndBounds, PendingSlot6_##T), M(SlotGenConstraints, PendingSlot7_##T),               \
        M(SlotSetStartBasis, PendingSlot8_##T), M(SlotCopySolution, PendingSlot10_##T), M(SlotScaleUom, ScaleNodeUom)
// Class method 22 of the node types with money, Block and Arc.
#define MONEY M(SlotUpdateCurrencyCosts, UpdateObjCurrencyCosts)
// Class method 23 of the classes that add to a cost total of the root.
#define COSTS M(SlotAddCostTotals, AddObjCostTotals)

// The full pattern of a node type with money: 4 entries from NODE_CORE, 5 from NODE_LP and one
// each from MONEY and COSTS, 11 in all.
const LSMethodEntry kSupplyMethods[] = {NODE_CORE(Supply, ClassSupplyBkt, NodeKindSupply), NODE_LP(Supply), MONEY, COSTS};
// The node kind is coarser than the class: Machine, MachineDelta, Crew and Tool all answer
// NodeKindResource. Code that needs the exact type must look at the class id.
const LSMethodEntry kMachineMethods[] = {NODE_CORE(Machine, ClassMachineBkt, NodeKindResource), NODE_LP(Machine), MONEY, COSTS};
const LSMethodEntry kDemandMethods[] = {NODE_CORE(Demand, ClassDemandBkt, NodeKindDemand), NODE_LP(Demand), MONEY, COSTS};
// Of the LP slots, Working keeps just the constraint step; costs and bounds, start basis and
// copying the solution return 0. The functions that return 0 exist in several versions, chosen by
// slot, and since M casts them, a mixed-up pair would not be caught by the compiler.
const LSMethodEntry kWorkingMethods[] = {
    NODE_CORE(Working, ClassWorkingBkt, NodeKindTransit), M(SlotGenCostsAndBounds, GenReturn0),
    M(SlotGenConstraints, PendingSlot7_Working), M(SlotSetStartBasis, StartBasisReturn0),
    M(SlotCopySolution, CopySolutionReturn0), M(SlotScaleUom, ScaleUomReturn0),
    M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0), M(SlotAddCostTotals, ObjReturn0)};
// Differs from Working in that the costs and bounds slot holds a placeholder too, so a body can be
// installed there.
const LSMethodEntry kReplicatorMethods[] = {
    NODE_CORE(Replicator, ClassReplicatorBkt, NodeKindTransit), M(SlotGenCostsAndBounds, PendingSlot6_Replicator),
    M(SlotGenConstraints, PendingSlot7_Replicator), M(SlotSetStartBasis, StartBasisReturn0),
    M(SlotCopySolution, CopySolutionReturn0), M(SlotScaleUom, ScaleUomReturn0),
    M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0), M(SlotAddCostTotals, ObjReturn0)};
const LSMethodEntry kStockMethods[] = {NODE_CORE(Stock, ClassStockBkt, NodeKindTransit), NODE_LP(Stock), MONEY, COSTS};
// Replaces Node's default link class with ClassCALink, whose links own buckets of their own.
const LSMethodEntry kControllerMethods[] = {NODE_CORE(Controller, ClassControllerBkt, NodeKindController),
                                            NODE_LP(Controller), M(SlotAttachLinkClass, ConstClassId<ClassCALink>), MONEY, COSTS};
// Derives from Controller and declares just what differs: icon, node kind and LP slots. Bucket
// class, link class, currency costs and cost totals come from Controller, so a change to
// kControllerMethods in one of those slots changes this class as well. InitController is named
// again and serves both.
const LSMethodEntry kControllerSingleMethods[] = {
    M(SlotInit, InitController), M(SlotDrawIcon, PendingSlot1_ControllerSingle),
    M(SlotNodeKind, ConstNodeKind<NodeKindControllerSingle>), NODE_LP(ControllerSingle)};
// The same LP pattern as Working, with constraints as the one active step, but the attach links
// are PALinks.
const LSMethodEntry kProcessMethods[] = {
    NODE_CORE(Process, ClassProcessBkt, NodeKindProcess), M(SlotGenCostsAndBounds, GenReturn0),
    M(SlotGenConstraints, PendingSlot7_Process), M(SlotSetStartBasis, StartBasisReturn0),
    M(SlotCopySolution, CopySolutionReturn0), M(SlotAttachLinkClass, ConstClassId<ClassPALink>),
    M(SlotScaleUom, ScaleUomReturn0), M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
    M(SlotAddCostTotals, ObjReturn0)};
// Takes part in all LP steps but has neither MONEY nor COSTS; the two entries that return 0 repeat
// what Node already declares.
const LSMethodEntry kBlenderMethods[] = {
    NODE_CORE(Blender, ClassBlenderBkt, NodeKindBlender), NODE_LP(Blender),
    M(SlotAttachLinkClass, ConstClassId<ClassBlenderLink>), M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
    M(SlotAddCostTotals, ObjReturn0)};
// A block adds nothing to the LP itself: costs, constraints, start basis, dropping of entries and
// copying of the solution all return 0. It answers the same node kind as Process, so the kind
// alone does not tell the two apart. It is also the one node type here with a field check of its
// own, and it updates currency costs while adding no cost totals.
const LSMethodEntry kBlockMethods[] = {
    NODE_CORE(Block, ClassBlockBkt, NodeKindProcess), M(SlotGenCostsAndBounds, GenReturn0),
    M(SlotGenConstraints, GenReturn0), M(SlotSetStartBasis, StartBasisReturn0), M(SlotDropLPEntries, GenReturn0),
    M(SlotCopySolution, CopySolutionReturn0), M(SlotAttachLinkClass, ConstClassId<ClassBALink>),
    M(SlotAddCostTotals, ObjReturn0), M(SlotValidateChange, ValidateChange_Block), MONEY};
const LSMethodEntry kStorageMethods[] = {NODE_CORE(Storage, ClassStorageBkt, NodeKindStorage), NODE_LP(Storage), MONEY, COSTS};
// Derives from Storage, so node kind, currency costs and cost totals come from there. It must name
// its own bucket class, since otherwise new buckets would be made as StorageBkt.
const LSMethodEntry kStorageDemandMethods[] = {
    M(SlotInit, InitStorage), M(SlotDrawIcon, PendingSlot1_StorageDemand),
    M(SlotBucketClass, ConstClassId<ClassStorageDemandBkt>), NODE_LP(StorageDemand)};
// Although its parent is Storage, it declares the complete set again, so later changes to
// kStorageMethods in these slots don't reach it.
const LSMethodEntry kStorageCoverMethods[] = {NODE_CORE(StorageCover, ClassStorageCoverBkt, NodeKindStorage),
                                              NODE_LP(StorageCover), MONEY, COSTS};
// The start basis returns 0 here, so the five LP entries are written out instead of taken from
// NODE_LP, which would put the placeholder for slot 8 in the list.
const LSMethodEntry kStorageCoverLocalMethods[] = {
    NODE_CORE(StorageCoverLocal, ClassStorageCoverLocalBkt, NodeKindStorage),
    M(SlotGenCostsAndBounds, PendingSlot6_StorageCoverLocal), M(SlotGenConstraints, PendingSlot7_StorageCoverLocal),
    M(SlotSetStartBasis, StartBasisReturn0), M(SlotCopySolution, PendingSlot10_StorageCoverLocal),
    M(SlotScaleUom, ScaleNodeUom), MONEY, COSTS};
// Shares NodeKindTransit with Working, Replicator and Stock, but unlike Working and Replicator it
// has a placeholder in every LP slot.
const LSMethodEntry kDelayMethods[] = {NODE_CORE(Delay, ClassDelayBkt, NodeKindTransit), NODE_LP(Delay),
                                       M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
                                       M(SlotAddCostTotals, ObjReturn0)};
// Its parent is Machine, yet bucket class, icon and LP slots must be declared again, as each type
// has its own placeholders and a body installed for Machine would otherwise be meant for both.
const LSMethodEntry kMachineDeltaMethods[] = {NODE_CORE(MachineDelta, ClassMachineDeltaBkt, NodeKindResource),
                                              NODE_LP(MachineDelta), MONEY, COSTS};
// Like Controller it answers NodeKindController and uses CALinks, but start basis and unit scaling
// return 0 and it has no part in currency costs or cost totals.
const LSMethodEntry kLimiterMethods[] = {
    NODE_CORE(Limiter, ClassLimiterBkt, NodeKindController), M(SlotGenCostsAndBounds, PendingSlot6_Limiter),
    M(SlotGenConstraints, PendingSlot7_Limiter), M(SlotSetStartBasis, StartBasisReturn0),
    M(SlotCopySolution, PendingSlot10_Limiter), M(SlotAttachLinkClass, ConstClassId<ClassCALink>),
    M(SlotScaleUom, ScaleUomReturn0), M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
    M(SlotAddCostTotals, ObjReturn0)};
const LSMethodEntry kBatchMethods[] = {NODE_CORE(Batch, ClassBatchBkt, NodeKindBatch), NODE_LP(Batch),
                                       M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
                                       M(SlotAddCostTotals, ObjReturn0)};
// Answers NodeKindDemand just as Demand does, but with its own bucket class and its own LP
// placeholders.
const LSMethodEntry kMonitorMethods[] = {NODE_CORE(Monitor, ClassMonitorBkt, NodeKindDemand), NODE_LP(Monitor), MONEY, COSTS};
const LSMethodEntry kPromotionMethods[] = {NODE_CORE(Promotion, ClassPromotionBkt, NodeKindPromotion),
                                           NODE_LP(Promotion), MONEY, COSTS};
const LSMethodEntry kSeparatorMethods[] = {
    NODE_CORE(Separator, ClassSeparatorBkt, NodeKindSeparator), NODE_LP(Separator),
    M(SlotAttachLinkClass, ConstClassId<ClassSeparatorLink>), M(SlotUpdateCurrencyCosts, CurrencyCostsReturn0),
    M(SlotAddCostTotals, ObjReturn0)};
const LSMethodEntry kCrewMethods[] = {NODE_CORE(Crew, ClassCrewBkt, NodeKindResource), NODE_LP(Crew), MONEY, COSTS};
const LSMethodEntry kToolMethods[] = {NODE_CORE(Tool, ClassToolBkt, NodeKindResource), NODE_LP(Tool), MONEY, COSTS};

// Buckets: each with its own initialisation (0) and field check (11).
#define BKT_OWN(T) M(SlotInit, TAV_INIT_##T), M(SlotValidateChange, ValidateChange_##T)
// Bucket leaves initialisation and field check pure, so a class directly below it must supply
// both; BKT_OWN does that in one step. The bound check is optional, because Bucket has a default
// that returns 0.
const LSMethodEntry kSupplyBktMethods[] = {BKT_OWN(SupplyBkt), M(SlotIsAtBound, IsAtBoundUsedMinMax)};
const LSMethodEntry kMachineBktMethods[] = {BKT_OWN(MachineBkt), M(SlotIsAtBound, IsAtBoundUsedMinMax)};
// Demand, stock, storage and block buckets each have a bound check of their own; the other bucket
// types with limits share IsAtBoundUsedMinMax or IsAtBoundAmountMinMax.
const LSMethodEntry kDemandBktMethods[] = {BKT_OWN(DemandBkt), M(SlotIsAtBound, IsAtBoundDemandBkt)};
// Even a bucket with nothing to set up or check must name both slots, or the pure entries of
// Bucket would remain in place.
const LSMethodEntry kWorkingBktMethods[] = {M(SlotInit, InitReturn0), M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kReplicatorBktMethods[] = {M(SlotInit, InitReturn0), M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kStockBktMethods[] = {BKT_OWN(StockBkt), M(SlotIsAtBound, IsAtBoundStockBkt)};
const LSMethodEntry kControllerBktMethods[] = {BKT_OWN(ControllerBkt), M(SlotIsAtBound, IsAtBoundAmountMinMax)};
// Replaces Bucket's ResetObjLPIndexes with a function that returns 0, so a reset over the buckets
// leaves this type alone. BlockBkt and Period do the same.
const LSMethodEntry kProcessBktMethods[] = {M(SlotInit, InitReturn0), M(SlotResetLPIndexes, ResetLPReturn0),
                                            M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kBlenderBktMethods[] = {BKT_OWN(BlenderBkt)};
const LSMethodEntry kBlockBktMethods[] = {BKT_OWN(BlockBkt), M(SlotResetLPIndexes, ResetLPReturn0),
                                          M(SlotIsAtBound, IsAtBoundBlockBkt)};
const LSMethodEntry kArcBktMethods[] = {BKT_OWN(ArcBkt), M(SlotCheckAlerts, CheckAlertsReturn0),
                                        M(SlotIsAtBound, IsAtBoundUsedMinMax)};
const LSMethodEntry kPALinkBktMethods[] = {M(SlotInit, InitPALinkBkt),
                                           M(SlotValidateChange, ValidateReturn0)};
// Shares InitLinkBlendBkt with SeparatorLinkBkt, so a change to that function affects the buckets
// of both link types.
const LSMethodEntry kBlenderLinkBktMethods[] = {M(SlotInit, InitLinkBlendBkt),
                                                M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kCALinkBktMethods[] = {M(SlotInit, InitReturn0), M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kSeparatorLinkBktMethods[] = {M(SlotInit, InitLinkBlendBkt),
                                                  M(SlotValidateChange, ValidateReturn0)};
// A period is itself a bucket by inheritance, so it has to fill the pure slots as well.
const LSMethodEntry kPeriodMethods[] = {M(SlotInit, InitPeriod), M(SlotResetLPIndexes, ResetLPReturn0),
                                        M(SlotValidateChange, ValidateReturn0)};
const LSMethodEntry kStorageBktMethods[] = {BKT_OWN(StorageBkt), M(SlotIsAtBound, IsAtBoundStorageBkt)};
// Field check and bound check come from StorageBkt, its parent, which is why initialisation alone
// is enough here.
const LSMethodEntry kStorageDemandBktMethods[] = {M(SlotInit, InitStorageDemandBkt)};
// StorageCoverBkt derives from Bucket and not from StorageBkt, so it needs its own field check;
// the bound check restates Bucket's default.
const LSMethodEntry kStorageCoverBktMethods[] = {BKT_OWN(StorageCoverBkt), M(SlotIsAtBound, IsAtBoundReturn0)};
const LSMethodEntry kStorageCoverLocalBktMethods[] = {BKT_OWN(StorageCoverLocalBkt),
                                                      M(SlotIsAtBound, IsAtBoundReturn0)};
// Without an entry for the bound check the class keeps the one from Bucket and so answers 0, like
// BlenderBkt, PromotionBkt and SeparatorBkt.
const LSMethodEntry kDelayBktMethods[] = {BKT_OWN(DelayBkt)};
// Derives from MachineBkt and takes the field check and the bound check from there.
const LSMethodEntry kMachineDeltaBktMethods[] = {M(SlotInit, InitMachineDeltaBkt)};
// The field check here returns 1, as for BatchBkt and CurrencyBkt, whereas Working, Process,
// Period and the link buckets use the version that returns 0. The two give callers different
// answers and must not be swapped.
const LSMethodEntry kLimiterBktMethods[] = {M(SlotInit, InitLimiterBkt),
                                            M(SlotValidateChange, ValidateReturn1)};
const LSMethodEntry kBatchBktMethods[] = {M(SlotInit, InitBatchBkt), M(SlotValidateChange, ValidateReturn1)};
const LSMethodEntry kMonitorBktMethods[] = {BKT_OWN(MonitorBkt), M(SlotIsAtBound, IsAtBoundAmountMinMax)};
const LSMethodEntry kPromotionBktMethods[] = {BKT_OWN(PromotionBkt)};
const LSMethodEntry kSeparatorBktMethods[] = {BKT_OWN(SeparatorBkt)};
const LSMethodEntry kCurrencyBktMethods[] = {M(SlotInit, InitCurrencyBkt),
                                             M(SlotValidateChange, ValidateReturn1)};
const LSMethodEntry kCrewBktMethods[] = {BKT_OWN(CrewBkt), M(SlotIsAtBound, IsAtBoundUsedMinMax)};
const LSMethodEntry kToolBktMethods[] = {BKT_OWN(ToolBkt), M(SlotIsAtBound, IsAtBoundUsedMinMax)};

// Owners of buckets other than nodes.
const LSMethodEntry kArcMethods[] = {M(SlotInit, InitArc), M(SlotBucketClass, ConstClassId<ClassArcBkt>), M(SlotFirstBucket, ArcFirstBucket),
                                     M(SlotCurrentBucket, ArcCurrentBucket), M(SlotScaleUom, ScaleUomReturn0),
                                     M(SlotValidateChange, ValidateChange_Arc), MONEY, COSTS,
                                     M(SlotMakePeriodCurrent, NodeMakePeriodCurrent),
                                     M(SlotDeletePeriodBucket, ObjDeletePeriodBucket),
                                     M(SlotInsertPeriodBucket, ObjInsertPeriodBucket)};
// The parent AttachLink declares no methods, so each link class with buckets must bring all six
// bucket slots itself. Initialisation and unit scaling are left out because they differ between
// the link classes. The functions that delete and insert a period bucket are the ones that nodes,
// arcs and currencies use too.
#define LINK_BUCKETS(bucket)                                                                       \
    M(SlotBucketClass, ConstClassId<bucket>), M(SlotFirstBucket, LinkFirstBucket),                 \
        M(SlotCurrentBucket, LinkCurrentBucket), M(SlotMakePeriodCurrent, LinkMakePeriodCurrent),    \
        M(SlotDeletePeriodBucket, ObjDeletePeriodBucket), M(SlotInsertPeriodBucket, ObjInsertPeriodBucket)
// Needs InitPALink instead of the shared InitLinkBuckets, as the record has more than the three
// bucket pointers.
const LSMethodEntry kPALinkMethods[] = {M(SlotInit, InitPALink), LINK_BUCKETS(ClassPALinkBkt), M(SlotScaleUom, ScaleLinkUom)};
const LSMethodEntry kBlenderLinkMethods[] = {M(SlotInit, InitLinkBuckets), LINK_BUCKETS(ClassBlenderLinkBkt),
                                             M(SlotScaleUom, ScaleLinkUom)};
// Declares no unit scaling, and no parent has an entry for that slot either, so it stays
// undeclared for CALink; check this before calling the slot on links in general.
const LSMethodEntry kCALinkMethods[] = {M(SlotInit, InitLinkBuckets), LINK_BUCKETS(ClassCALinkBkt)};
const LSMethodEntry kSeparatorLinkMethods[] = {M(SlotInit, InitLinkBuckets), LINK_BUCKETS(ClassSeparatorLinkBkt),
                                               M(SlotScaleUom, ScaleLinkUom)};
// Neither Link nor LoadSave declares methods, so nothing is inherited here. Currency has no entry
// for making a period current, unlike nodes, arcs and links with buckets.
const LSMethodEntry kCurrencyMethods[] = {M(SlotInit, InitCurrency), M(SlotBucketClass, ConstClassId<ClassCurrencyBkt>),
                                          M(SlotFirstBucket, CurrencyFirstBucket),
                                          M(SlotCurrentBucket, CurrencyCurrentBucket),
                                          M(SlotDeletePeriodBucket, ObjDeletePeriodBucket),
                                          M(SlotInsertPeriodBucket, ObjInsertPeriodBucket)};

// Initialisation only (class method 0).
#define INIT_ONLY(T) const LSMethodEntry k##T##InitMethods[] = {M(SlotInit, Init##T)};
// The name is pasted twice: this line defines kCommodityInitMethods with InitCommodity as its
// single entry. The descriptors further down refer to the arrays by these names, so a class
// removed here breaks its DESC line.
INIT_ONLY(Commodity)
INIT_ONLY(RiskStrategy)
INIT_ONLY(MapLegendKey)
INIT_ONLY(MatchChange)
INIT_ONLY(Script)
INIT_ONLY(NodeRowDef)
INIT_ONLY(NodeFieldDef)
INIT_ONLY(CAMdata)
INIT_ONLY(View)
INIT_ONLY(SolveCfg)
INIT_ONLY(Root)
#undef INIT_ONLY

// Classes whose initialisation only returns 0.
const LSMethodEntry kInitReturn0Methods[] = {M(SlotInit, InitReturn0)};

// ---- Class descriptors.

DESC(kLoadSaveDesc, LSNoParent, LoadSave, MEMBERS(kLoadSaveMembers), NO_METHODS);
// Adds neither members nor methods, but still needs a descriptor, since other classes name
// ClassElement as parent and the walk up to Link passes through it.
DESC(kElementDesc, ClassLink, Element, NO_MEMBERS, NO_METHODS);
DESC(kBucketDesc, ClassElement, Bucket, MEMBERS(kBucketMembers), METHODS(kBucketMethods));
DESC(kCommodityDesc, ClassElement, Commodity, MEMBERS(kCommodityMembers), METHODS(kCommodityInitMethods));
DESC(kAttachDesc, ClassLink, Attach, MEMBERS(kAttachMembers), NO_METHODS);
DESC(kNodeDesc, ClassElement, Node, MEMBERS(kNodeMembers), METHODS(kNodeMethods));
DESC(kSupplyDesc, ClassNode, Supply, NO_MEMBERS, METHODS(kSupplyMethods));
DESC(kSupplyBktDesc, ClassBucket, SupplyBkt, NO_MEMBERS, METHODS(kSupplyBktMethods));
DESC(kMachineDesc, ClassNode, Machine, NO_MEMBERS, METHODS(kMachineMethods));
DESC(kMachineBktDesc, ClassBucket, MachineBkt, NO_MEMBERS, METHODS(kMachineBktMethods));
DESC(kDemandDesc, ClassNode, Demand, NO_MEMBERS, METHODS(kDemandMethods));
DESC(kDemandBktDesc, ClassBucket, DemandBkt, NO_MEMBERS, METHODS(kDemandBktMethods));
DESC(kWorkingDesc, ClassNode, Working, NO_MEMBERS, METHODS(kWorkingMethods));
DESC(kWorkingBktDesc, ClassBucket, WorkingBkt, NO_MEMBERS, METHODS(kWorkingBktMethods));
DESC(kReplicatorDesc, ClassNode, Replicator, NO_MEMBERS, METHODS(kReplicatorMethods));
DESC(kReplicatorBktDesc, ClassBucket, ReplicatorBkt, NO_MEMBERS, METHODS(kReplicatorBktMethods));
DESC(kStockDesc, ClassNode, Stock, NO_MEMBERS, METHODS(kStockMethods));
DESC(kStockBktDesc, ClassBucket, StockBkt, NO_MEMBERS, METHODS(kStockBktMethods));
DESC(kControllerDesc, ClassNode, Controller, NO_MEMBERS, METHODS(kControllerMethods));
DESC(kControllerBktDesc, ClassBucket, ControllerBkt, NO_MEMBERS, METHODS(kControllerBktMethods));
// Its chain is ControllerSingle, Controller, Node, Element, Link, LoadSave. A change to the parent
// would also take away the slots it leaves undeclared, such as the bucket class.
DESC(kControllerSingleDesc, ClassController, ControllerSingle, NO_MEMBERS, METHODS(kControllerSingleMethods));
DESC(kProcessDesc, ClassNode, Process, NO_MEMBERS, METHODS(kProcessMethods));
DESC(kProcessBktDesc, ClassBucket, ProcessBkt, NO_MEMBERS, METHODS(kProcessBktMethods));
DESC(kBlenderDesc, ClassNode, Blender, NO_MEMBERS, METHODS(kBlenderMethods));
DESC(kBlenderBktDesc, ClassBucket, BlenderBkt, NO_MEMBERS, METHODS(kBlenderBktMethods));
DESC(kBlockDesc, ClassNode, Block, MEMBERS(kBlockMembers), METHODS(kBlockMethods));
DESC(kBlockBktDesc, ClassBucket, BlockBkt, MEMBERS(kBlockBktMembers), METHODS(kBlockBktMethods));
DESC(kArcDesc, ClassElement, Arc, MEMBERS(kArcMembers), METHODS(kArcMethods));
DESC(kArcBktDesc, ClassBucket, ArcBkt, NO_MEMBERS, METHODS(kArcBktMethods));
DESC(kLinkDesc, ClassLoadSave, Link, MEMBERS(kLinkMembers), NO_METHODS);
DESC(kAttachLinkDesc, ClassLink, AttachLink, MEMBERS(kAttachLinkMembers), NO_METHODS);
DESC(kPALinkDesc, ClassAttachLink, PALink, MEMBERS(kPALinkMembers), METHODS(kPALinkMethods));
DESC(kPALinkBktDesc, ClassBucket, PALinkBkt, NO_MEMBERS, METHODS(kPALinkBktMethods));
// The member list is the shared one, but the size is that of BlenderLink itself, so the instance
// gets its own full length.
DESC(kBlenderLinkDesc, ClassAttachLink, BlenderLink, MEMBERS(kLinkBucketMembers), METHODS(kBlenderLinkMethods));
DESC(kBlenderLinkBktDesc, ClassBucket, BlenderLinkBkt, NO_MEMBERS, METHODS(kBlenderLinkBktMethods));
DESC(kCALinkDesc, ClassAttachLink, CALink, MEMBERS(kLinkBucketMembers), METHODS(kCALinkMethods));
DESC(kCALinkBktDesc, ClassBucket, CALinkBkt, NO_MEMBERS, METHODS(kCALinkBktMethods));
DESC(kSeparatorLinkDesc, ClassAttachLink, SeparatorLink, MEMBERS(kLinkBucketMembers),
     METHODS(kSeparatorLinkMethods));
DESC(kSeparatorLinkBktDesc, ClassBucket, SeparatorLinkBkt, NO_MEMBERS, METHODS(kSeparatorLinkBktMethods));
// A plain AttachLink under its own id: same members and no methods, so Block can name a link class
// of its own. SALink is built the same way.
DESC(kBALinkDesc, ClassAttachLink, BALink, NO_MEMBERS, NO_METHODS);
DESC(kGraphDesc, ClassLoadSave, Graph, MEMBERS(kGraphMembers), NO_METHODS);
// Through Bucket a period also gets prev and next from Link, so periods can be chained like other
// buckets.
DESC(kPeriodDesc, ClassBucket, Period, MEMBERS(kPeriodMembers), METHODS(kPeriodMethods));
DESC(kPSkeletonDesc, ClassLink, PSkeleton, NO_MEMBERS, NO_METHODS);
DESC(kRootDesc, ClassLoadSave, Root, MEMBERS(kRootMembers), METHODS(kRootInitMethods));
// The one-entry list is shared by several classes. The query classes below declare no methods and
// take their initialisation from here.
DESC(kQueryDesc, ClassLink, Query, NO_MEMBERS, METHODS(kInitReturn0Methods));
DESC(kQueryNaturalDesc, ClassQuery, QueryNatural, MEMBERS(kQueryNaturalMembers), NO_METHODS);
DESC(kQuerySingleDesc, ClassQueryNatural, QuerySingle, NO_MEMBERS, NO_METHODS);
DESC(kQueryTableDesc, ClassQuery, QueryTable, MEMBERS(kQueryTableMembers), NO_METHODS);
// The merged list follows the whole chain: 1 entry of its own, 3 from QueryTable, 0 from Query, 2
// from Link and 1 from LoadSave, 7 in all.
DESC(kQueryMultiDesc, ClassQueryTable, QueryMulti, MEMBERS(kQueryMultiMembers), NO_METHODS);
DESC(kQueryProcessDesc, ClassQueryMulti, QueryProcess, NO_MEMBERS, NO_METHODS);
DESC(kQueryMPMCDesc, ClassQuery, QueryMultiPeriodMultiCommodity, MEMBERS(kQueryMPMCMembers), NO_METHODS);
DESC(kSetDesc, ClassElement, Set, MEMBERS(kSetMembers), NO_METHODS);
// A view is a set with 4 more entries: 4 + 16 from Set + 0 from Element + 2 + 1 gives 23. Set
// declares no initialisation, so InitView is the first one in this chain.
DESC(kViewDesc, ClassSet, View, MEMBERS(kViewMembers), METHODS(kViewInitMethods));
DESC(kQueryProcessMultiDesc, ClassQueryMulti, QueryProcessMulti, NO_MEMBERS, NO_METHODS);
DESC(kStorageDesc, ClassNode, Storage, MEMBERS(kStorageMembers), METHODS(kStorageMethods));
DESC(kStorageBktDesc, ClassBucket, StorageBkt, NO_MEMBERS, METHODS(kStorageBktMethods));
// Node class and bucket class are derived in parallel here: StorageDemand from Storage and
// StorageDemandBkt from StorageBkt. For the cover types just the node class derives from the
// storage class, while their buckets come straight from Bucket.
DESC(kStorageDemandDesc, ClassStorage, StorageDemand, NO_MEMBERS, METHODS(kStorageDemandMethods));
DESC(kStorageDemandBktDesc, ClassStorageBkt, StorageDemandBkt, NO_MEMBERS, METHODS(kStorageDemandBktMethods));
DESC(kStorageCoverDesc, ClassStorage, StorageCover, NO_MEMBERS, METHODS(kStorageCoverMethods));
DESC(kStorageCoverBktDesc, ClassBucket, StorageCoverBkt, NO_MEMBERS, METHODS(kStorageCoverBktMethods));
DESC(kStorageCoverLocalDesc, ClassStorage, StorageCoverLocal, NO_MEMBERS, METHODS(kStorageCoverLocalMethods));
DESC(kStorageCoverLocalBktDesc, ClassBucket, StorageCoverLocalBkt, NO_MEMBERS,
     METHODS(kStorageCoverLocalBktMethods));
DESC(kDelayDesc, ClassNode, Delay, NO_MEMBERS, METHODS(kDelayMethods));
DESC(kDelayBktDesc, ClassBucket, DelayBkt, NO_MEMBERS, METHODS(kDelayBktMethods));
DESC(kMachineDeltaDesc, ClassMachine, MachineDelta, NO_MEMBERS, METHODS(kMachineDeltaMethods));
DESC(kMachineDeltaBktDesc, ClassMachineBkt, MachineDeltaBkt, NO_MEMBERS, METHODS(kMachineDeltaBktMethods));
DESC(kLimiterDesc, ClassNode, Limiter, NO_MEMBERS, METHODS(kLimiterMethods));
DESC(kLimiterBktDesc, ClassBucket, LimiterBkt, MEMBERS(kLimiterBktMembers), METHODS(kLimiterBktMethods));
DESC(kBatchDesc, ClassNode, Batch, NO_MEMBERS, METHODS(kBatchMethods));
DESC(kBatchBktDesc, ClassBucket, BatchBkt, NO_MEMBERS, METHODS(kBatchBktMethods));
DESC(kSALinkDesc, ClassAttachLink, SALink, NO_MEMBERS, NO_METHODS);
DESC(kMonitorDesc, ClassNode, Monitor, NO_MEMBERS, METHODS(kMonitorMethods));
DESC(kMonitorBktDesc, ClassBucket, MonitorBkt, NO_MEMBERS, METHODS(kMonitorBktMethods));
// Skip-list nodes: level L extends level L - 1 by one forward pointer. (Plain variables, not a
// variable template: sanitizer builds cannot compare a template instance's address at compile time.)
#define EL_DESC(L, parent) DESC(kElLink##L##Desc, parent, ElLinkN<L>, MEMBERS(kElLinkMembers<L>), NO_METHODS)
// Level 1 starts the chain and hangs directly under LoadSave, so skip-list nodes have no prev and
// next from Link.
EL_DESC(1, ClassLoadSave);
// The parent of level 2 is named ClassElLink, without a number; from level 3 on it is computed
// from the level.
EL_DESC(2, ClassElLink);
// The second argument must always be one less than the first. With a wrong level the class would
// miss a forward pointer or list one twice, and the assertions below would not notice, since they
// look at counts and not at offsets.
EL_DESC(3, ElLinkClassOfLevel(2));
EL_DESC(4, ElLinkClassOfLevel(3));
EL_DESC(5, ElLinkClassOfLevel(4));
EL_DESC(6, ElLinkClassOfLevel(5));
EL_DESC(7, ElLinkClassOfLevel(6));
EL_DESC(8, ElLinkClassOfLevel(7));
EL_DESC(9, ElLinkClassOfLevel(8));
EL_DESC(10, ElLinkClassOfLevel(9));
EL_DESC(11, ElLinkClassOfLevel(10));
EL_DESC(12, ElLinkClassOfLevel(11));
EL_DESC(13, ElLinkClassOfLevel(12));
EL_DESC(14, ElLinkClassOfLevel(13));
// The longest chain in the table: each of the 15 levels adds one pointer, and with LoadSave's
// entry the merged list has 16.
EL_DESC(15, ElLinkClassOfLevel(14));
DESC(kBlockTreeDesc, ClassLoadSave, BlockTree, MEMBERS(kBlockTreeMembers), NO_METHODS);
DESC(kPromotionDesc, ClassNode, Promotion, NO_MEMBERS, METHODS(kPromotionMethods));
DESC(kPromotionBktDesc, ClassBucket, PromotionBkt, NO_MEMBERS, METHODS(kPromotionBktMethods));
DESC(kSeparatorDesc, ClassNode, Separator, NO_MEMBERS, METHODS(kSeparatorMethods));
DESC(kSeparatorBktDesc, ClassBucket, SeparatorBkt, NO_MEMBERS, METHODS(kSeparatorBktMethods));
DESC(kNodeRowDefDesc, ClassLoadSave, NodeRowDef, MEMBERS(kNodeRowDefMembers), METHODS(kNodeRowDefInitMethods));
DESC(kNodeFieldDefDesc, ClassLink, NodeFieldDef, MEMBERS(kNodeFieldDefMembers), METHODS(kNodeFieldDefInitMethods));
DESC(kNodeMappingDesc, ClassLink, NodeMapping, MEMBERS(kNodeMappingMembers), METHODS(kInitReturn0Methods));
DESC(kNodeFieldDataDesc, ClassLink, NodeFieldData, MEMBERS(kNodeFieldDataMembers), NO_METHODS);
DESC(kCAMdataDesc, ClassLink, CAMdata, MEMBERS(kCAMdataMembers), METHODS(kCAMdataInitMethods));
DESC(kCurrencyDesc, ClassLink, Currency, MEMBERS(kCurrencyMembers), METHODS(kCurrencyMethods));
DESC(kCurrencyBktDesc, ClassBucket, CurrencyBkt, NO_MEMBERS, METHODS(kCurrencyBktMethods));
DESC(kRiskStrategyDesc, ClassLink, RiskStrategy, MEMBERS(kRiskStrategyMembers), METHODS(kRiskStrategyInitMethods));
DESC(kMapLegendKeyDesc, ClassLink, MapLegendKey, MEMBERS(kMapLegendKeyMembers), METHODS(kMapLegendKeyInitMethods));
DESC(kScenarioDesc, ClassLink, Scenario, MEMBERS(kScenarioMembers), METHODS(kInitReturn0Methods));
DESC(kMatchChangeDesc, ClassLink, MatchChange, MEMBERS(kMatchChangeMembers), METHODS(kMatchChangeInitMethods));
DESC(kScenImportDesc, ClassLink, ScenImport, MEMBERS(kScenImportMembers), METHODS(kInitReturn0Methods));
DESC(kSmartDesc, ClassLink, Smart, MEMBERS(kSmartMembers), METHODS(kInitReturn0Methods));
DESC(kSolveCfgDesc, ClassLink, SolveCfg, MEMBERS(kSolveCfgMembers), METHODS(kSolveCfgInitMethods));
DESC(kSolveResDesc, ClassLink, SolveRes, MEMBERS(kSolveResMembers), METHODS(kInitReturn0Methods));
DESC(kScriptDesc, ClassLink, Script, MEMBERS(kScriptMembers), METHODS(kScriptInitMethods));
DESC(kScenarioTreeDesc, ClassLink, ScenarioTree, MEMBERS(kScenarioTreeMembers), METHODS(kInitReturn0Methods));
DESC(kCrewDesc, ClassNode, Crew, NO_MEMBERS, METHODS(kCrewMethods));
DESC(kCrewBktDesc, ClassBucket, CrewBkt, NO_MEMBERS, METHODS(kCrewBktMethods));
DESC(kToolDesc, ClassNode, Tool, NO_MEMBERS, METHODS(kToolMethods));
DESC(kToolBktDesc, ClassBucket, ToolBkt, NO_MEMBERS, METHODS(kToolBktMethods));

}  // namespace

// The row number in front must match the class id that the rest of the kernel uses, because
// lookups compare ids. Names are not unique: rows 23 and 33 both read "Blender", so a name can't
// stand in for the id. Rows 48 and 53 share one descriptor, which makes two classes of the same
// layout and behaviour. The last row has ClassCount as its id and null pointers and marks the end,
// so new rows go before it.
constexpr SysDesc SysDescList[] = {
    {0, &kLoadSaveDesc, "LoadSave", 0},
    {1, &kElementDesc, "Element", 0},
    {2, &kBucketDesc, "Bucket", 0},
    {3, &kCommodityDesc, "Commodity", 0},
    {4, &kAttachDesc, "Attach", 0},
    {5, &kNodeDesc, "Node", 0},
    {6, &kSupplyDesc, "Supply", 0},
    {7, &kSupplyBktDesc, "SupplyBkt", 0},
    {8, &kMachineDesc, "Machine", 0},
    {9, &kMachineBktDesc, "MachineBkt", 0},
    {10, &kDemandDesc, "Demand", 0},
    {11, &kDemandBktDesc, "DemandBkt", 0},
    {12, &kWorkingDesc, "Working", 0},
    {13, &kWorkingBktDesc, "WorkingBkt", 0},
    {14, &kReplicatorDesc, "Replicator", 0},
    {15, &kReplicatorBktDesc, "ReplicatorBkt", 0},
    {16, &kStockDesc, "Stock", 0},
    {17, &kStockBktDesc, "StockBkt", 0},
    {18, &kControllerDesc, "Controller", 0},
    {19, &kControllerBktDesc, "ControllerBkt", 0},
    {20, &kControllerSingleDesc, "ControllerSingle", 0},
    {21, &kProcessDesc, "Process", 0},
    {22, &kProcessBktDesc, "ProcessBkt", 0},
    {23, &kBlenderDesc, "Blender", 0},
    {24, &kBlenderBktDesc, "BlenderBkt", 0},
    {25, &kBlockDesc, "Block", 0},
    {26, &kBlockBktDesc, "BlockBkt", 0},
    {27, &kArcDesc, "Arc", 0},
    {28, &kArcBktDesc, "ArcBkt", 0},
    {29, &kLinkDesc, "Link", 0},
    {30, &kAttachLinkDesc, "AttachLink", 0},
    {31, &kPALinkDesc, "PALink", 0},
    {32, &kPALinkBktDesc, "PALinkBkt", 0},
    {33, &kBlenderLinkDesc, "Blender", 0},
    {34, &kBlenderLinkBktDesc, "BlenderBkt", 0},
    {35, &kCALinkDesc, "CALink", 0},
    {36, &kCALinkBktDesc, "CALinkBkt", 0},
    {37, &kSeparatorLinkDesc, "Separator", 0},
    {38, &kSeparatorLinkBktDesc, "SeparatorBkt", 0},
    {39, &kBALinkDesc, "BALink", 0},
    {40, &kGraphDesc, "Graph", 0},
    {41, &kPeriodDesc, "Period", 0},
    {42, &kPSkeletonDesc, "PSkeleton", 0},
    {43, &kRootDesc, "Root", 0},
    {44, &kQueryDesc, "Query", 0},
    {45, &kQueryNaturalDesc, "QueryNatural", 0},
    {46, &kQuerySingleDesc, "QuerySingle", 0},
    {47, &kQueryTableDesc, "QueryTable", 0},
    {48, &kQueryMultiDesc, "QueryMulti", 0},
    {49, &kQueryProcessDesc, "QueryProcess", 0},
    {50, &kQueryMPMCDesc, "QueryMultiPeriodMultiCommodity", 0},
    {51, &kSetDesc, "Set", 0},
    {52, &kViewDesc, "View", 0},
    {53, &kQueryMultiDesc, "QueryMultiBarchart", 0},
    {54, &kQueryProcessMultiDesc, "QueryProcessMulti", 0},
    {55, &kStorageDesc, "Storage", 0},
    {56, &kStorageBktDesc, "StorageBkt", 0},
    {57, &kStorageDemandDesc, "StorageDemand", 0},
    {58, &kStorageDemandBktDesc, "StorageDemandBkt", 0},
    {59, &kStorageCoverDesc, "StorageCover", 0},
    {60, &kStorageCoverBktDesc, "StorageCoverBkt", 0},
    {61, &kStorageCoverLocalDesc, "StorageCoverLocal", 0},
    {62, &kStorageCoverLocalBktDesc, "StorageCoverLocalBkt", 0},
    {63, &kDelayDesc, "Delay", 0},
    {64, &kDelayBktDesc, "DelayBkt", 0},
    {65, &kMachineDeltaDesc, "MachineDelta", 0},
    {66, &kMachineDeltaBktDesc, "MachineDeltaBkt", 0},
    {67, &kLimiterDesc, "Limiter", 0},
    {68, &kLimiterBktDesc, "LimiterBkt", 0},
    {69, &kBatchDesc, "Batch", 0},
    {70, &kBatchBktDesc, "BatchBkt", 0},
    {71, &kSALinkDesc, "SALink", 0},
    {72, &kMonitorDesc, "Monitor", 0},
    {73, &kMonitorBktDesc, "MonitorBkt", 0},
    {74, &kElLink1Desc, "ElLink", 0},
    {75, &kElLink2Desc, "ElLink2", 0},
    {76, &kElLink3Desc, "ElLink3", 0},
    {77, &kElLink4Desc, "ElLink4", 0},
    {78, &kElLink5Desc, "ElLink5", 0},
    {79, &kElLink6Desc, "ElLink6", 0},
    {80, &kElLink7Desc, "ElLink7", 0},
    {81, &kElLink8Desc, "ElLink8", 0},
    {82, &kElLink9Desc, "ElLink9", 0},
    {83, &kElLink10Desc, "ElLink10", 0},
    {84, &kElLink11Desc, "ElLink11", 0},
    {85, &kElLink12Desc, "ElLink12", 0},
    {86, &kElLink13Desc, "ElLink13", 0},
    {87, &kElLink14Desc, "ElLink14", 0},
    {88, &kElLink15Desc, "ElLink15", 0},
    {89, &kBlockTreeDesc, "BlockTree", 0},
    {90, &kPromotionDesc, "Promotion", 0},
    {91, &kPromotionBktDesc, "PromotionBkt", 0},
    {92, &kSeparatorDesc, "Separator", 0},
    {93, &kSeparatorBktDesc, "SeparatorBkt", 0},
    {94, &kNodeRowDefDesc, "NodeRowDef", 0},
    {95, &kNodeFieldDefDesc, "NodeFieldDef", 0},
    {96, &kNodeMappingDesc, "NodeMapping", 0},
    {97, &kNodeFieldDataDesc, "NodeFieldData", 0},
    {98, &kCAMdataDesc, "CAMdata", 0},
    {99, &kCurrencyDesc, "Currency", 0},
    {100, &kCurrencyBktDesc, "CurrencyBkt", 0},
    {101, &kRiskStrategyDesc, "RiskStrategy", 0},
    {102, &kMapLegendKeyDesc, "MapLegendKey", 0},
    {103, &kScenarioDesc, "Scenario", 0},
    {104, &kMatchChangeDesc, "MatchChange", 0},
    {105, &kScenImportDesc, "ScenImport", 0},
    {106, &kSmartDesc, "Smart", 0},
    {107, &kSolveCfgDesc, "SolveCfg", 0},
    {108, &kSolveResDesc, "SolveRes", 0},
    {109, &kScriptDesc, "Script", 0},
    {110, &kScenarioTreeDesc, "ScenarioTree", 0},
    {111, &kCrewDesc, "Crew", 0},
    {112, &kCrewBktDesc, "CrewBkt", 0},
    {113, &kToolDesc, "Tool", 0},
    {114, &kToolBktDesc, "ToolBkt", 0},
    {static_cast<uint32_t>(ClassCount), nullptr, nullptr, 0},
};

namespace {

// Searches by id, not by position, and returns the first match, so a second row with the same id
// would never be found. For ClassCount it returns the end row, which exists but has no descriptor;
// callers therefore test desc as well as the pointer.
constexpr const SysDesc* FindRow(uint32_t id) {
    for (const SysDesc& r : SysDescList)
        if (r.classId == id) return &r;
    // The result for an id without a row; this or a row with a null descriptor is what stops the
    // walk up the parents.
    return nullptr;
}

// Member entries of a class with its parents', as LSInit merges them.
constexpr uint32_t MergedMemberCount(uint32_t id) {
    // The count includes the single LSKindNone entry of LoadSave, so a class below it has at least
    // 1.
    uint32_t n = 0;
    // Climbs from the class to the root of its chain and adds up the own entries on the way. For
    // Block that is 5 + 22 from Node + 0 from Element + 2 from Link + 1 from LoadSave = 30. If two
    // classes named each other as parent, the loop would not end, and the compiler would reject
    // the constant expression.
    for (const SysDesc* r = FindRow(id); r && r->desc; r = FindRow(r->desc->parent)) n += r->desc->memberCount;
    return n;
}

// Runs at compile time, so a forgotten row stops the build instead of surfacing at run time as a
// null descriptor.
constexpr bool AllClassesDefined() {
    // Stops before ClassCount, because the end row has no descriptor and would fail the test.
    for (uint32_t id = 0; id < static_cast<uint32_t>(ClassCount); ++id)
        if (!FindRow(id) || !FindRow(id)->desc) return false;
    // With every id found, the size test limits the table to one further row: 115 classes and the
    // end row make 116. A class entered twice would give 117 and fail here, even though FindRow
    // would have been content with the first of the two.
    return sizeof(SysDescList) / sizeof(SysDescList[0]) == static_cast<size_t>(ClassCount) + 1;
}

// Takes the maximum over merged lists, not own ones, since a class with few entries can still be
// long through its parents, as a block is through Node.
constexpr uint32_t LargestMemberCount() {
    uint32_t most = 0;
    // Walks the ids of the real classes; a class without a row would simply count 0 here, which is
    // why the completeness check is a separate assertion.
    for (uint32_t id = 0; id < static_cast<uint32_t>(ClassCount); ++id)
        if (MergedMemberCount(id) > most) most = MergedMemberCount(id);
    return most;
}

// Comes first, as the two counts below mean little if a class has no row.
static_assert(AllClassesDefined(), "every class id 0..114 needs a row with a descriptor");
// LSMaxMembers is the room for one merged list, so it has to hold the longest one. If this fails
// after a member was added, the limit must be raised along with the storage that depends on it.
static_assert(LargestMemberCount() <= LSMaxMembers, "a member list overflows the walk cursor");
// Ties the limit to one known class: Root has 41 entries and Block, the next, has 30. A tie still
// passes, so Block could grow by 11 entries; with the 12th it would be the largest and this line
// would stop the build.
static_assert(MergedMemberCount(ClassRoot) == LargestMemberCount(), "the root has the largest member list");

}  // namespace

// The table macros end here: in a unity build the next source follows in the same file.
#undef STR
#undef OBJ
#undef BLK
#undef M
#undef PURE
#undef COUNT
#undef MEMBERS
#undef METHODS
#undef NO_MEMBERS
#undef NO_METHODS
#undef DESC
#undef NODE_CORE
#undef NODE_LP
#undef MONEY
#undef COSTS
#undef BKT_OWN
#undef LINK_BUCKETS
#undef EL_DESC
