// Records of the 24 node types and of every per-period record (bucket) class. A bucket holds the
// Bucket fields, its stored field rows in field-table order (computed rows have no storage), its
// LP row/column index fields (i32, -1 while the bucket has no LP entry; names as the LP index
// tables spell them) and then its further members.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// ---- Node types (stored fields beyond Node; Commodity, Commodity Id and Output Commodity are
// computed from the attach points).

struct Supply { Node base; };
// The record adds nothing to Node but has to stay a type of its own, because MachineDelta embeds
// it as its base. Node types begin with their Node, directly or through such a parent, so a Node
// pointer can be cast to the concrete record once the class id is known.
struct Machine { Node base; };
struct Demand { Node base; };
struct Working { Node base; };
struct Replicator { Node base; };
struct Stock { Node base; };
struct Controller {
    Node base;
    char* source;               // C string the node does not own
};
struct ControllerSingle { Controller base; };
struct Process { Node base; };
struct Blender {                // 23, the node
    Node base;
    uint8_t makeUpSlack;
};
struct Block {
    Node base;
    // An object, like blockSet below, whereas image, camSet and mapNodeColor are strings the node
    // owns. Code that copies or frees a Block has to handle the two kinds differently.
    Graph* graph;               // object: the block's contents
    double longitude;
    double latitude;
    uint32_t mapSymbol;         // choice index
    char* image;                // owned
    Set* blockSet;              // object: the block's own BlockSet
    char* camSet;               // owned
    uint8_t rationalize;
    uint8_t openAtStart;
    uint8_t isLocation;
    double shutdownBenefit;
    double shutdownBenefitInCurrency;
    double startupCost;
    double startupCostInCurrency;
    char* mapNodeColor;         // owned
};
// A storage node carries two units: the one in Node for its main commodity and storageLevelUom for
// the arcs on the storage level commodity. A rename of a unit has to visit both.
struct Storage {
    Node base;
    char* storageLevelUom;      // owned
};
// This and the two cover types begin with a Storage, which is what lets code cast any of the four
// storage class ids to Storage and reach storageLevelUom.
struct StorageDemand { Storage base; };
struct StorageCover { Storage base; };
struct StorageCoverLocal { Storage base; };
struct Delay { Node base; };
struct MachineDelta { Machine base; };
struct Limiter { Node base; };
struct Batch {
    Node base;
    uint8_t singlePeriodSetups;
    int32_t sequence;
};
struct Monitor { Node base; };
struct Promotion { Node base; };
struct Separator {              // 92, the node
    Node base;
    uint8_t allowWaste;
};
struct Crew { Node base; };
struct Tool { Node base; };

// ---- Buckets.

struct SupplyBkt {              // 7
    // As the first member it shares the record's address, so a pointer can be cast between Bucket
    // and the concrete bucket type. A member placed before it would break that.
    Bucket base;
    double used;                // "Used:"
    uint8_t fix;
    uint8_t relaxedConstraint;
    double opportunity;
    double min;
    double max;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double underCost;
    double overCost;
    double storage;
    double storageCost;
    double storageCostInCurrency;
    double storageMin;
    double storageMax;
    double baseline;
    // Filling the record with zeros does not mark these as absent: 0 reads as an index, and only
    // -1 means no LP entry.
    int32_t iFlowV, iAmountV, iOverV, iUnderV, iStorageV, iFlowC, iConserveC;
    // Marks riskCost as typed by hand. It is a 32-bit field, unlike the one-byte flags above, so
    // the two kinds cannot be read through the same pointer type.
    int32_t riskCostChanged;
};

// MachineBkt (9); CrewBkt (112) and ToolBkt (114) have the same layout.
struct MachineBkt {
    // Three bucket classes share this one C++ type, so an overload or template cannot tell them
    // apart; only the class id can. A member added for one of them appears in all three and also
    // moves the fields of MachineDeltaBkt, which embeds this record.
    Bucket base;
    double used;                // "Used:"
    uint8_t fix;
    uint8_t relaxedConstraint;
    double opportunity;
    double min;
    double max;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double underCost;
    double overCost;
    double baseline;
    int32_t iFlowV, iAmountV, iOverV, iUnderV, iFlowC, iConserveC;
    int32_t riskCostChanged;
};
using CrewBkt = MachineBkt;
using ToolBkt = MachineBkt;

// Close to SupplyBkt but not interchangeable with it: relaxedConstraint is absent and demand1 and
// demand2 are added, so the fields after fix lie at other places in the list.
struct DemandBkt {              // 11
    Bucket base;
    double satisfied;
    uint8_t fix;
    double opportunity;
    double min;
    double max;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double underCost;
    double overCost;
    double storage;
    double storageCost;
    double storageCostInCurrency;
    double storageMin;
    double storageMax;
    double baseline;
    double demand1;
    double demand2;
    int32_t iFlowV, iAmountV, iOverV, iUnderV, iStorageV, iFlowC, iConserveC;
    int32_t riskCostChanged;
};

// No field row is stored here; the record exists to keep its one LP index for the period.
struct WorkingBkt {             // 13
    Bucket base;
    int32_t iConserveC;
};

// Fixes the array size inside each ReplicatorBkt, so valid positions are 0 to 15 and a new value
// changes the size of the record.
constexpr int ReplicatorRows = 16;
struct ReplicatorBkt {          // 15
    Bucket base;
    int32_t iFlowV, iFlowC;
    // Each entry needs its own -1. An initializer such as {-1} would set the first and leave the
    // other 15 at 0, which reads as an index.
    int32_t rgiReplicatorC[ReplicatorRows];
};

struct StockBkt {               // 17: a supply side and a demand side
    Bucket base;
    double storage;
    double storCost;
    double storCostInCurrency;
    double storMin;
    double maximumStorage;
    double demSatisfied;
    uint8_t demFix;
    double demandOpportunity;
    double minimumDemand;
    double maximumDemand;
    double demCost;
    double demRevenue;
    double demCostInCurrency;
    double demRevenueInCurrency;
    double demUnderCost;
    double demOverCost;
    double supUsed;
    uint8_t supFix;
    double supplyOpportunity;
    double minimumSupply;
    double maximumSupply;
    double supCost;
    double supRevenue;
    double supCostInCurrency;
    double supRevenueInCurrency;
    double supUnderCost;
    double supOverCost;
    // Two sets of seven, the names ending in s for the supply side and those in d for the demand
    // side. A reset has to put -1 in all 14.
    int32_t iFlowVs, iAmountVs, iOverVs, iUnderVs, iStorageVs, iFlowCs, iConserveCs;
    int32_t iFlowVd, iAmountVd, iOverVd, iUnderVd, iStorageVd, iFlowCd, iConserveCd;
    // Without field rows: each side's risk adjusted cost with its hand-typed flag, the supply
    // side's storage group and the demand side's baseline (the unit conversion scales them).
    double supRiskCost;
    // The flag is kept per side, so a cost typed by hand on the supply side says nothing about the
    // demand side's cost.
    int32_t supRiskCostChanged;
    double demRiskCost;
    int32_t demRiskCostChanged;
    double supStorage;
    double supStorageMin;
    double supStorageMax;
    double supStorageCost;
    double supStorageCostInCurrency;
    double demBaseline;
};

// Serves both Controller and ControllerSingle, which name the same bucket class in NodeTypeTable.
struct ControllerBkt {          // 19
    Bucket base;
    double aggregatedFlow;
    uint8_t fix;
    uint8_t relaxedConstraint;
    double opportunity;
    double min;
    double max;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double underCost;
    double overCost;
    double periodsToDelay;
    double baseline;
    int32_t iSumC, iFlowV, iAmountV, iOverV, iUnderV, iFlowC, iAllocC;
    int32_t riskCostChanged;
};

// Holds no quantities, since a Process has no unit of its own; units and rates sit on its links,
// see PALinkBkt.
struct ProcessBkt {             // 22
    Bucket base;
};

// Mirror of SeparatorBkt: a blender is measured by what flows out, a separator by what flows in.
// The unit code follows the same split when it picks the links that count.
struct BlenderBkt {             // 24, bucket of the Blender node
    Bucket base;
    double outFlow;             // "Out Flow:"
    double totalParts;
    double baseline;
    uint8_t relaxedConstraint;
    int32_t iFlowV, iSlackV, iFlowC, iConserveC;
};

struct BlockBkt {               // 26
    Bucket base;
    double fixedCost;
    double fixedCostInCurrency;
    // A choice of three, so a plain true or false test cannot tell all the values apart.
    uint8_t open;               // "Open:" YesNoIgnore
    uint8_t openStatusFrozen;
    uint8_t singleSrc;
    uint8_t srcCanChange;
    // The bucket owns this string, so a bytewise copy of the record would leave two buckets owning
    // the same memory.
    char* lastSource;           // owned
};

struct ArcBkt {                 // 28
    Bucket base;
    double flow;
    uint8_t fix;
    uint8_t relaxedConstraint;
    double opportunity;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double min;
    double max;
    double baseline;
    int32_t iFlowV;
    int32_t riskCostChanged;
};

// A unit change on a Process scales link by link, each by the ratio of that link's own unit, so
// two links of one node can change by different factors.
struct PALinkBkt {              // 32
    Bucket base;
    double quantityRate;
    int32_t iQuantityC;
};

// BlenderLinkBkt (34) and SeparatorLinkBkt (38): buckets of the Blender and Separator links.
struct BlenderLinkBkt {
    Bucket base;
    double commodityFlow;
    double minParts;
    double maxParts;
    double underCost;
    double overCost;
    int32_t iFlowV, iOverV, iUnderV, iFlowC, iMinPartsC, iMaxPartsC;
};
using SeparatorLinkBkt = BlenderLinkBkt;

struct CALinkBkt {              // 36
    Bucket base;
    int32_t iConserveC, iForNextV, iForNextC;
};

struct StorageBkt {             // 56
    Bucket base;
    double storage;
    double opportunity;
    double min;
    double safety;
    double max;
    double cost;
    double costInCurrency;
    double riskCost;
    double underCost;
    double safetyCost;
    double overCost;
    double inject;
    double baseline;
    double safetyStock1;
    double safetyStock2;
    uint8_t relaxedConstraint;
    int32_t iStorageOverV, iStorageUnderV, iStorageV, iConserveC, iMaxC, iMinC, iSafetyUnderC,
        iSafetyUnderV, iStorageC;
    int32_t riskCostChanged;
};

// Extends StorageBkt by nesting, so the shared fields are reached through base and the LP indexes
// lie in two groups: nine in the base and three here.
struct StorageDemandBkt {       // 58
    StorageBkt base;
    double revenue;
    double revenueInCurrency;
    double backorder;
    double satisfied;
    double demand;
    int32_t iBackorderV, iDemandFlowV, iBackorderConserveC;
};

// Starts from Bucket, not StorageBkt, although its node type derives from Storage. The fields run
// parallel up to inject, but then backorder stands where StorageBkt has baseline, so a cast to
// StorageBkt would read wrong values from there on.
struct StorageCoverBkt {        // 60
    Bucket base;
    double storage;
    double opportunity;
    double minCover;
    double safetyCover;
    double maxCover;
    double cost;
    double costInCurrency;
    double riskCost;
    double underCost;
    double safetyCost;
    double overCost;
    double inject;
    double backorder;
    double demand;
    double baseline;
    double safetyCover1;
    double safetyCover2;
    uint8_t relaxedConstraint;
    int32_t iStorageOverV, iStorageUnderV, iStorageV, iOutflowV, iOutflowC, iConserveC, iMaxC, iMinC,
        iSafetyUnderC, iSafetyUnderV, iStorageC, iSafetyCoverV, iSafetyCoverC, iMinCoverV, iMinCoverC,
        iMaxCoverV, iMaxCoverC, iBackorderV, iDemandFlowV, iBackorderConserveC;
    int32_t riskCostChanged;
};

// Another layout again: with no opportunity field, minCover already stands where StorageBkt has
// opportunity. Pick the record by bucket class, not by the parent of the node type.
struct StorageCoverLocalBkt {   // 62
    Bucket base;
    double storage;
    double minCover;
    double safetyCover;
    // Decides how max is to be read, as a cover or as a quantity, so the two fields must be read
    // and changed together.
    uint8_t maxInCover;         // "Max expressed as Cover"
    double max;
    double cost;
    double costInCurrency;
    double riskCost;
    double underCost;
    double safetyCost;
    double overCost;
    double inject;
    double backorder;
    double demand;
    double baseline;
    double safetyCover1;
    double safetyCover2;
    uint8_t relaxedConstraint;
    // Keep the uneven spelling of iOutflowV and iOutFlowC, since the names follow the LP index
    // tables.
    int32_t iStorageV, iDemandFlowV, iStorageOverV, iStorageUnderV, iSafetyUnderV, iBackorderV, iOutflowV,
        iMaxCoverV, iStorageC, iConserveC, iSafetyUnderC, iStorageUnderC, iStorageOverC, iDemandFlowC,
        iOutFlowC, iMaxCoverC;
    int32_t riskCostChanged;
};

struct DelayBkt {               // 64
    Bucket base;
    double periodsToDelay;
    double amount;              // "Amount:"
    double min;
    double inject;
    uint8_t relaxedConstraint;
    int32_t iForNextV, iForNextC, iConserveC;
};

// Nesting goes two levels deep: the Bucket is base.base and the machine fields are in base. A
// reset of LP indexes covers six in MachineBkt and three here.
struct MachineDeltaBkt {        // 66
    MachineBkt base;
    double maxUpChange;
    double maxDownChange;
    double changeThreshold;
    double changeCost;
    int32_t lastThreshold;
    int32_t iChangeCostV, iUpC, iDownC;
};

struct LimiterBkt {             // 68
    Bucket base;
    double maxOutputs;
    // A new bucket holds a text here, not null, so a null test does not tell whether a commodity
    // has been used.
    char* lastCommodities;      // owned: the last commodities used ("Invalid" for a new bucket)
};

struct BatchBkt {               // 70
    Bucket base;
    double flow;
    uint8_t fix;
    uint8_t relaxedConstraint;
    double minRunLength;
    double batchSize;
    double setup;
    int32_t lastRun;
    int32_t lastBatches;
    double baseline;
    int32_t iConserveC, iSumC, iSetupC, iFlowV, iSetupV, iBatchC, iBatchV, iMinRunLengthC, iMinRunLengthV;
};

// Monitor has the same node kind as Demand but another record, without the storage group. The
// bucket class in NodeTypeTable, not the node kind, tells which layout applies.
struct MonitorBkt {             // 73
    Bucket base;
    double amount;              // "Amount:"
    uint8_t fix;
    uint8_t relaxedConstraint;
    double opportunity;
    double min;
    double max;
    double cost;
    double costInCurrency;
    double revenue;
    double revenueInCurrency;
    double riskCost;
    double underCost;
    double overCost;
    double baseline;
    int32_t iFlowV, iFlowC, iAmountV, iOverV, iUnderV, iConserveC;
    int32_t riskCostChanged;
};

struct PromotionBkt {           // 91
    Bucket base;
    double salesPlanned;        // "Sales Planned:"
    uint8_t fix;
    double price;
    double priceInCurrency;
    double maxDemand;
    double baseDemand;
    double minSales;
    double salesPerPromotion;   // "Sales/Promotion"
    double promotionSpending;
    double promotionSpendingInCurrency;
    double baseline;
    int32_t iDemandV, iPromoV, iFlowC, iDemandC, iPromoC;
};

struct SeparatorBkt {           // 93, bucket of the Separator node
    Bucket base;
    double inFlow;              // "In Flow:"
    double totalParts;
    double baseline;
    uint8_t relaxedConstraint;
    int32_t iFlowV, iWasteV, iFlowC, iConserveC;
};

// Not the bucket of a node type: no row of NodeTypeTable names its class.
struct CurrencyBkt {            // 100
    Bucket base;
    double rate;
};
