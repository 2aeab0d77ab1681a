// Model records of the common classes: the bases (Link, Element, Bucket), graph, commodity,
// attach points and links, node and arc bases, periods, sets and views, currencies, risk
// strategies, queries, association tables, the smaller records and the model root.
//
// Layout rules (field tables and dumps address these records by byte offset, so the order and
// types below are load-bearing):
// - Every record is a standard-layout struct whose first member is its parent class's record
//   (named `base`), so an object pointer converts to each of its parents' record pointers.
// - Own members follow in the order the model defines them. "owned" strings are char* blocks of at
//   least 8 bytes released by the delete walk; "object" pointers are followed by the walks; plain
//   references are followed by nothing. Each class's member descriptors (sysdesc.cpp) list exactly
//   its owned strings, objects and blocks.
// - The node types and all per-period records are in noderecords.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/ls.h"

struct Attach;
struct AttachLink;
struct Block;
struct BlockTree;
struct Bucket;
struct CAMdata;
struct Commodity;
struct Currency;
struct FieldDesc;
struct Graph;
struct IntMap;
struct MapLegendKey;
struct MatchChange;
struct Node;
struct NodeFieldData;
struct NodeFieldDef;
struct NodeMapping;
struct NodeRowDef;
struct Period;
struct PSkeleton;
struct Query;
struct RiskStrategy;
struct Set;
struct SkipList;           // string-keyed skip list of the console services
class UOMConversionTable; // unit conversion table of a commodity
struct View;
struct Arc;

// Bits of the element flag word (ObjFlag).
enum ObjFlag : uint32_t {
    ObjFlagVisible = 0x1,
    ObjFlagDrawn = 0x2,           // the last paint of the network display drew it
    ObjFlagShown = 0x4,           // passed the display's arc filters (nodes: copy of visible)
    ObjFlagMarked = 0x8,
    ObjFlagSelected = 0x10,
    ObjFlagShownInQuery = 0x20,
    ObjFlagSetTemp1 = 0x40,
    ObjFlagChanged = 0x100,
    ObjFlagCompressed = 0x200,    // drawn as a small box with its attach points in the centre
    ObjFlagWorkingSelection = 0x400,
    ObjFlagSetTemp2 = 0x4000,
    ObjFlagSetTemp3 = 0x8000,
    ObjFlagSetTemp4 = 0x10000,
    ObjFlagBaseAmountGiven = 0x20000,     // while a model file is read: its lines gave a base amount
    ObjFlagCurrencyAmountGiven = 0x40000, // ... and an amount in the object's currency
    ObjFlagPerPeriodMask = 0x1918, // bits a node or arc mirrors from its current bucket
};

// Link (29): list member of a doubly linked model list.
struct Link {
    LoadSave base;
    LoadSave* prev;   // object
    LoadSave* next;   // object
};

// Element (1): base of nodes, arcs, buckets, commodities and sets.
struct Element {
    Link base;
    uint32_t flags;        // ObjFlag bits
    int32_t setCount;      // sets holding the element; negative for a tombstone
    LoadSave* scratch;     // reference; selection duplication chains nodes through it
};

// Bucket (2, abstract): per-period record of a node, arc, attach link or currency. The k-th bucket
// of an owner belongs to the k-th period of the root's period list.
struct Bucket {
    Element base;
    LoadSave* owner;  // reference: a bucket is freed by its owner's walk, never the reverse
    char* name;       // owned; holds the bucket's LP status text (one character per LP index field)
};

// Graph (40): the nodes and arcs of the top level or of a block's contents.
struct Graph {
    LoadSave base;
    Node* lastNode;    // object
    Node* firstNode;   // object
    Arc* lastArc;      // object
    Arc* firstArc;     // object
    Block* block;      // reference: the block whose contents this is; null for the top graph
};

// Commodity (3): indexed while in the root's commodity list and index.
struct Commodity {
    Element base;
    char* name;          // owned
    char* description;   // owned
    char* family;        // owned
    char* commodityId;   // owned
    UOMConversionTable* uomTable;  // reference, created and destroyed with the commodity
};

// Attach (4): attach point; indexed while in the root's attach list and index.
struct Attach {
    Link base;
    char* name;          // owned
    uint8_t direction;   // 1 for an input attach point
    Commodity* commodity;  // object (indexed commodities are not freed with it)
};

// AttachLink (30): connection of a node to an attach point. BALink (39) adds its inner link, SALink
// (71) nothing.
struct AttachLink {
    Link base;
    Attach* attach;  // object
    Node* node;      // object
};

// The shared prefix of the four attach link classes with per-period records (31, 33, 35, 37).
struct LinkBuckets {
    AttachLink base;
    Bucket* currentBucket;  // object
    Bucket* lastBucket;     // object
    Bucket* firstBucket;    // object
};

struct PALink {             // 31, link of a Process
    LinkBuckets base;
    char* uom;              // owned, Unit of Measure
};
struct BlenderLink {        // 33 "Blender", input link of a Blender node
    LinkBuckets base;
};
struct CALink {             // 35, link of a Controller or Limiter
    LinkBuckets base;
};
struct SeparatorLink {      // 37 "Separator", output link of a Separator node
    LinkBuckets base;
};
struct BALink {             // 39, link of a Block
    AttachLink base;
    AttachLink* inner;      // reference: the link inside the block it stands for
};
struct SALink {             // 71, created by no operation
    AttachLink base;
};

// Node (5, abstract): the common part of the 24 node types.
struct Node {
    Element base;
    char* name;                // owned
    int32_t x;                 // display position
    int32_t y;
    Block* containingBlock;    // object; null in the top graph
    uint8_t border;            // 1 when an attach link is represented by a BALink of the block
    AttachLink* attachLast;    // object
    AttachLink* attachFirst;   // object
    Arc* inLast;               // object; incoming arcs, chained through Arc::inPrev/inNext
    Arc* inFirst;              // object
    Arc* outLast;              // object; outgoing arcs, chained through Arc::outPrev/outNext
    Arc* outFirst;             // object
    Bucket* currentBucket;     // object
    Bucket* lastBucket;        // object
    Bucket* firstBucket;       // object
    NodeMapping* mapping;      // object; association record
    char* currency;            // owned
    char* prevCurrency;        // owned
    char* riskStrategy;        // owned
    char* uom;                 // owned, Unit of Measure
    char* integrationId;       // owned
    char* category;            // owned
    char* field1;              // owned
    char* field2;              // owned
    char* field3;              // owned
    char* field4;              // owned
};

// Arc (27).
struct Arc {
    Element base;
    char* name;                // owned
    Commodity* commodity;      // object
    AttachLink* fromLink;      // object: link at the source node's output
    AttachLink* toLink;        // object: link at the destination node's input
    Bucket* currentBucket;     // object
    Bucket* lastBucket;        // object
    Bucket* firstBucket;       // object
    Arc* inPrev;               // object
    Arc* inNext;               // object
    Arc* outPrev;              // object
    Arc* outNext;              // object
    double distance;
    char* mapArcColor;         // owned
    char* currency;            // owned
    char* prevCurrency;        // owned
    char* riskStrategy;        // owned
    char* uom;                 // owned
    char* category;            // owned
    char* field1;              // owned
    char* field2;              // owned
    char* field3;              // owned
    char* field4;              // owned
};

// Period (41), a Bucket owned by the root.
struct Period {
    Bucket base;
    char* name;               // owned
    uint32_t highlight;       // set browser display bits
    uint8_t ignore;
    int32_t targetOpen;
    int32_t targetClose;
    uint32_t ordinal;         // position in the period list
    int32_t julianStartDate;
    int32_t julianEndDate;
};

// PSkeleton (42): per-period entry of a view.
struct PSkeleton {
    Link base;
    Period* period;           // reference
    uint8_t ignore;           // copy of the period's ignore flag
};

enum SetKind : int32_t {
    SetKindDeleted = -1,
    LinkSet = 0,
    StructuralSet = 1,
    BlockSet = 2,
    MaskSet = 3,
    TypeSet = 4,
};

constexpr int SetSkipLevels = 10;

// Set (51).
struct Set {
    Element base;
    char* name;                 // owned
    int32_t kind;               // SetKind
    Block* block;               // object, for a BlockSet
    uint32_t mask;              // for a MaskSet
    int32_t classId;            // for a TypeSet, -1 none
    char* text1;                // owned
    char* text2;                // owned
    uint8_t hidden;             // not listed in the set dialogs
    int32_t minTarget;
    int32_t target;
    CAMdata* camLast;           // object
    CAMdata* camFirst;          // object
    LoadSave* heads[SetSkipLevels];  // objects: element skip list heads, one per level
};

// View (52).
struct View {
    Set base;
    int32_t xCorner;
    int32_t yCorner;
    double scale;
    double mapZoom;
    double mapScrollX;
    double mapScrollY;
    double mapPanX;
    double mapPanY;
    char* mapFile;              // owned
    uint8_t isViewInMapMode;
    uint32_t displayOptions;    // 0x100000 for a new view
    uint32_t displayOptions2;
    PSkeleton* skeletonLast;    // object
    PSkeleton* skeletonFirst;   // object
    char* fieldVisibility;      // owned: '0'/'1' per field of every class
};

// ElLink (74) .. ElLink15 (88): set element skip-list nodes; a node of level k (class 73 + k) has
// k forward pointers (objects) after the element reference.
template <int Level>
struct ElLinkN {
    LoadSave base;
    LoadSave* element;          // reference
    LoadSave* forward[Level];   // objects
};
using ElLink = ElLinkN<1>;
using ElLink2 = ElLinkN<2>;
using ElLink3 = ElLinkN<3>;
using ElLink4 = ElLinkN<4>;
using ElLink5 = ElLinkN<5>;
using ElLink6 = ElLinkN<6>;
using ElLink7 = ElLinkN<7>;
using ElLink8 = ElLinkN<8>;
using ElLink9 = ElLinkN<9>;
using ElLink10 = ElLinkN<10>;
using ElLink11 = ElLinkN<11>;
using ElLink12 = ElLinkN<12>;
using ElLink13 = ElLinkN<13>;
using ElLink14 = ElLinkN<14>;
using ElLink15 = ElLinkN<15>;

// The forward pointers of a skip-list node of any level (its class id tells how many it has).
inline LoadSave** ElLinkForwards(LoadSave* node) {
    return reinterpret_cast<LoadSave**>(reinterpret_cast<char*>(node) + offsetof(ElLink, forward));
}

// BlockTree (89): an entry of the tree of the model's blocks.
struct BlockTree {
    LoadSave base;
    Set* set;                   // object
    BlockTree* parent;          // object
    BlockTree* nextSibling;     // object
    BlockTree* firstChild;      // object
};

// Node association table: NodeRowDef (94), NodeFieldDef (95), NodeMapping (96), NodeFieldData (97).
struct NodeRowDef {
    LoadSave base;
    NodeFieldDef* defFirst;     // object
    NodeFieldDef* defLast;      // object
    uint32_t defCount;
    NodeMapping* mappingFirst;  // object
    NodeMapping* mappingLast;   // object
};

enum NodeFieldType : int32_t { NodeFieldString = 0, NodeFieldNumeric = 1, NodeFieldDate = 2 };

struct NodeFieldDef {
    Link base;
    char* name;                 // owned
    int32_t type;               // NodeFieldType
    uint32_t isNew;             // 1 for a new definition
};

struct NodeMapping {
    Link base;
    NodeFieldData* valueFirst;  // object
    NodeFieldData* valueLast;   // object
    Node* node;                 // object (the node the record belongs to)
    char* key;                  // owned
};

struct NodeFieldData {
    Link base;
    char* value;                // owned: text, or a broken-down calendar time of nine i32
    NodeFieldDef* def;          // object
};

// CAMdata (98): capital asset targets of a set for one period.
struct CAMdata {
    Link base;
    char* name;                 // owned
    int32_t maxOpenings;
    int32_t maxClosings;
};

// Currency (99) with CurrencyBkt buckets.
struct Currency {
    Link base;
    char* name;                 // owned
    char* code;                 // owned
    Bucket* currentBucket;      // object
    Bucket* lastBucket;         // object
    Bucket* firstBucket;        // object
};

// RiskStrategy (101).
struct RiskStrategy {
    Link base;
    char* name;                 // owned
    char* description;          // owned
    char* text3;                // owned
    double riskMultiple;
    double riskAddition;
};

// MapLegendKey (102).
struct MapLegendKey {
    Link base;
    char* description;          // owned
    char* mapNodeColor;         // owned
    uint32_t mapSymbol;         // choice index
};

// Scenario (103), created by no operation.
struct Scenario {
    Link base;
    char* text1;                // owned
    char* text2;                // owned
    LoadSave* list1First;       // objects: five lists, first and last
    LoadSave* list1Last;
    LoadSave* list2First;
    LoadSave* list2Last;
    LoadSave* list3First;
    LoadSave* list3Last;
    LoadSave* list4First;
    LoadSave* list4Last;
    LoadSave* list5First;
    LoadSave* list5Last;
    char* text3;                // owned
    LoadSave* object;           // object
};

// MatchChange (104): a find-and-replace query.
struct MatchChange {
    Link base;
    char* name;                 // owned
    int32_t objectClass;
    LoadSave* matchRecord;      // object
    LoadSave* changeRecord;     // object
};

struct ScenImport {             // 105, created by no operation
    Link base;
    char* text;                 // owned
};
struct Smart {                  // 106, created by no operation
    Link base;
    char* text;                 // owned
};
struct SolveRes {               // 108, created by no operation
    Link base;
    char* text1;                // owned
    char* text2;                // owned
};
struct Script {                 // 109, a batch script
    Link base;
    char* text;                 // owned
    int32_t sequence;           // unique within the model's script list
};
struct ScenarioTree {           // 110, created by no operation
    Link base;
    LoadSave* object1;          // objects
    LoadSave* object2;
    LoadSave* object3;
    LoadSave* object4;
};

// Heuristic switch bits of the solver settings.
enum SolveSwitch : uint32_t {
    SwitchLimiterSolve = 1,
    SwitchLimiterDD = 2,
    SwitchMinRunLenSolve = 4,
    SwitchMinRunLenTune = 8,
    SwitchMinRunLenDD = 16,
    SwitchMinRunLenDDViolationsOnly = 32,
    SwitchBatchSizeSolve = 64,
    SwitchBatchSizeTune = 128,
};

// The solver settings block shared by SolveCfg and the root. Algorithm fields are indexes of the
// algorithm list (0 primal, 1 dual, 2 network primal, 3 network dual, 4 barrier, 5 MIP).
struct SolveSettings {
    uint32_t firstWord;
    int32_t loadSmooth;                 // "<loadsmooth>"
    int32_t singleSource;               // "<singlesource>"
    uint32_t heuristicSwitches;         // SolveSwitch bits
    int32_t limiterResolveFrequency;
    int32_t minRunLenResolveFrequency;
    int32_t batchResolveFrequency;
    int32_t limiterPeriods;
    int32_t minRunLenPeriods;
    int32_t batchPeriods;
    double minRunTuneStopThreshold;
    double batchTuneStopThreshold;
    int32_t minRunLenTuneTries;
    int32_t batchSizeTuneTries;
    int32_t initialSolverAlgorithm;     // "<initialSolverAlgorithm>"
    int32_t kOfNMode;
    int32_t target;
    int32_t capManLP;                   // "<capManLP>"
    int32_t singleSourceMode;
    int32_t singleSourcePeriods;
    int32_t singleSourceRVResolveFrequency;
    double singleSourceBBUpperBound;
    int32_t singleSourceBBMode;
    double singleSourceBBPerc;
    double singleSourceBBAbsl;
    int32_t ssLP;                       // "<SSLP>"
    int32_t limiterMode;
    int32_t limiterAlgorithm;
    int32_t limLP;                      // "<LimLP>"
    int32_t minRunLenMode;
    int32_t minRunLenAlgorithm;
    int32_t mrlLP;                      // "<MRLLP>"
    int32_t batchMode;
    int32_t batLP;                      // "<BatLP>"
    int32_t batchStrategy;              // "<batchStrategy>"
    int32_t loadSmoothMode;
    int32_t lsLP;                       // "<LSLP>"
    uint8_t useIISFinder;
    uint8_t solveMessageOn;
    int32_t lastSolverAlgorithm;        // "<lastSolverAlgorithm>"
    int32_t reportBy;
    uint8_t riskCostModel;
};

// SolveCfg (107), created by no operation.
struct SolveCfg {
    Link base;
    SolveSettings settings;
    Set* setLast;               // object: copied structural sets
    Set* setFirst;              // object
};

// A cell of a data-editor query (one field of one object shown).
struct QueryCell {
    void* cellObject;
    const FieldDesc* field;
    uint32_t markWord;
    uint8_t suppressed;
    void* editCallback;
    void* cellGrid;
    // The cell shows its node's association key in place of the stored text (a node's Name, an
    // arc's From or To; UpdateQueryCellNameField chooses). The field description stays as it is.
    uint8_t showsKey = 0;
};

// Query (44) and its kinds: data-editor queries. Widget pointers are opaque to the engine.
struct Query {
    Link base;
    void* window;
    void* grid;
    int32_t x;
    int32_t y;
};

struct QueryNatural {           // 45
    Query base;
    LoadSave* queryObject;      // object
    QueryCell* cells;           // block of cellCount cells
    int32_t cellCount;
    int32_t handlerId;
    double chartValue;
};

struct QuerySingle {            // 46
    QueryNatural base;
    int32_t bucketHandlerId;
};

struct QueryTable {             // 47
    Query base;
    LoadSave* rowTail;          // object
    LoadSave* rowHead;          // object
    int32_t rowCount;
    int32_t columnCount;
    QueryCell** rowCells;       // block of rowCount pointers
    int32_t periodIndex;
    int32_t chartFieldIndex;
    void* chartWidget;
    void* periodTabs;
    void* periodCombo;
};

struct QueryMulti {             // 48; also the layout of QueryProcess (49), 53 and 54
    QueryTable base;
    LoadSave* baseQuery;        // object
    uint8_t barChart;
    void* rowsGrid;
};
using QueryProcess = QueryMulti;
using QueryMultiBarchart = QueryMulti;
using QueryProcessMulti = QueryMulti;

struct QueryMultiPeriodMultiCommodity {  // 50
    Query base;
    LoadSave* baseQuery;        // object
    LoadSave* rowTail;          // object
    LoadSave* rowHead;          // object
    int32_t rowCount;
    int32_t columnCount;
    QueryCell** rowCells;       // block of rowCount pointers
    int32_t linkCount;
    int32_t currentLink;
    AttachLink** links;         // freed by the query code, not a member
    void* baseGrid;
    void* linkTabs;
    void* linkCombo;
    void* unitCombo;
};

// Root (43): one per model.
struct Root {
    LoadSave base;
    char* text;                         // owned

    // Problem statistics of the last solve.
    int32_t constraints;
    int32_t variables;
    int32_t nonZeroCoefs;
    int32_t rhsNonZero;
    int32_t rhsIdenticalZero;
    double minRhsNonZero;
    double maxRhsNonZero;
    double minLinearNonZeroConstraints;
    double maxLinearNonZeroConstraints;
    int32_t nonZeroObjective;
    double minNonZeroObjective;
    double maxNonZeroObjective;
    double minVariablesLB;
    double maxVariablesUB;

    Graph* topGraph;                    // object

    double scale;
    double mapZoom;
    double mapScrollX;
    double mapScrollY;
    double mapPanX;
    double mapPanY;

    Commodity* commodityLast;           // object
    Commodity* commodityFirst;          // object
    Attach* attachLast;                 // object
    Attach* attachFirst;                // object

    // Solve results.
    double totalCost;
    double penaltyCost;
    double realCost;
    double lastTotalCost;
    double lastPenaltyCost;
    double lastRealCost;
    double maxBoundInfeasibility;
    double maxScaledBoundInfeasibility;
    double maxReducedCostInfeasibility;
    double maxScaledReducedCostInfeasibility;
    double maxPrimalResidual;
    double maxScaledPrimalResidual;
    double maxDualResidual;
    double maxScaledDualResidual;
    double maxX;
    double maxScaledX;
    double maxSlack;
    double maxScaledSlack;
    double maxPi;
    double maxScaledPi;
    double maxReducedCost;
    double maxScaledReducedCost;
    double kappa;
    double kappaStable;
    double kappaSuspicious;
    double kappaUnstable;
    double kappaIllPosed;
    double kappaMax;
    double kappaAttention;
    double solutionTime;
    double zeroCutoff;
    int32_t solveResUpdFreq;

    char* lastSolved;                   // owned
    char* demandSeries;                 // owned
    char* safetyStockSeries;            // owned
    char* solvedScenario;               // owned
    char* storageNodeType;              // owned
    char* demandPlanName;               // owned
    char* supplyPlanName;               // owned
    char* planId;                       // owned
    uint8_t localPublish;
    uint8_t publishDefinedUOM;
    uint8_t showProfit;
    uint8_t updatePerImport;
    uint8_t useRACForRevenue;
    uint8_t skipVerification;

    // Cost and penalty totals per node type.
    double arcCost, arcPenalty;
    double batchCost, batchPenalty;
    double blenderCost, blenderPenalty;
    double controllerCost, controllerPenalty;
    double controllerSingleCost, controllerSinglePenalty;
    double delayCost, delayPenalty;
    double demandCost, demandPenalty;
    double facilityCostFixed, facilityCostStartupShutdown;
    double limiterCost, limiterPenalty;
    double machineCost, machinePenalty;
    double machineDeltaCost, machineDeltaPenalty;
    double crewCost, crewPenalty;
    double toolCost, toolPenalty;
    double monitorCost, monitorPenalty;
    double processCost, processPenalty;
    double promotionCost, promotionPenalty;
    double replicationCost, replicationPenalty;
    double separatorCost, separatorPenalty;
    double stockCost, stockPenalty;
    double storageCost, storagePenalty;
    double storageCoverCost, storageCoverPenalty;
    double storageCoverLocalCost, storageCoverLocalPenalty;
    double storageDemandCost, storageDemandPenalty;
    double supplyCost, supplyPenalty;
    double workingCost, workingPenalty;
    double blalinkCost, blalinkPenalty;
    double sepalinkCost, sepalinkPenalty;
    int32_t xCorner;
    int32_t yCorner;

    Set* setLast;                       // object
    Set* setFirst;                      // object
    View* viewLast;                     // object
    View* viewFirst;                    // object
    Query* queryLast;                   // object: open data-editor queries
    Query* queryFirst;                  // object
    SkipList* setIndex;                 // set name index, built on first use
    SkipList* commodityIndex;           // built on first use

    uint32_t periodSize;                // 1 Day, 2 Week, other Month
    char* horizonEndDate;               // owned
    char* appServerURL;                 // owned

    Period* currentPeriod;              // object
    Period* lastPeriod;                 // object
    Period* firstPeriod;                // object
    uint32_t periodCount;
    uint32_t currentPeriodIndex;

    // Optimizer settings.
    int32_t iterationLim;
    int32_t refacFreq;
    double reducedCostTol;
    double perturbConst;
    double solnTimeLim;
    int32_t perturbInd;
    int32_t pricingAlgInd;
    double upperObjLim;
    double lowerObjLim;
    int32_t singularityLim;
    double feasibilityTol;
    double markowitzPivotTol;
    int32_t crashAlgInd;
    int32_t scaleAlgInd;
    int32_t barrierThreads;
    int32_t simplexDispLev;
    int32_t networkExtLev;
    int32_t barrierIterLim;
    double mipTolerance;
    int32_t mipConserveMemory;
    int32_t mipEmphasis;
    int32_t mipVarSelection;
    int32_t mipKappaStats;
    int32_t mipInHeur;
    int32_t mipNodeFileInd;
    double mipTreLim;
    double mipInfinity;
    int32_t precision;
    int32_t currencyPrecision;
    int32_t fontIndex;

    // Embedded solver settings block, laid out like a SolveCfg record: its header is zeroed and
    // its two list words hold the record-extension maps.
    LoadSave solveHeader;
    IntMap* recordExtensionMaps[2];     // object -> match record, object -> label record
    SolveSettings solve;

    int32_t commodityDisplay;           // "<commoditydisplay>" index
    uint32_t commodityDisplay2;

    char* mapFile;                      // owned
    BlockTree* blockTree;               // object
    NodeRowDef* nodeRowDef;             // object: the association table
    SkipList* associationIndex;         // key text -> NodeMapping

    char* baseCurrency;                 // owned
    Currency* currencyLast;             // object
    Currency* currencyFirst;            // object
    RiskStrategy* riskLast;             // object
    RiskStrategy* riskFirst;            // object
    char* dateFormat;                   // owned
    uint8_t currencyModel;

    MapLegendKey* legendLast;           // object
    MapLegendKey* legendFirst;          // object
    int32_t mapLegendXPosition;
    int32_t mapLegendYPosition;
    double mapLegendRed;
    double mapLegendGreen;
    double mapLegendBlue;

    MatchChange* matchLast;             // object: find queries
    MatchChange* matchFirst;            // object

    // Private fields of the solver, display and query logic.
    SkipList* attachIndex;              // built on first use
    uint32_t displayOptions;            // 0x100000 for a new root
    uint32_t displayOptions2;
    double bestTotalCost;               // the further cost triple of a new root (1e20, 0, 1e20)
    double bestPenaltyCost;
    double bestRealCost;
    uint32_t nameCounter;               // running counter of generated names
    Script* scriptLast;                 // object: the batch sequence scripts
    Script* scriptFirst;                // object
    // The other two per-object record maps (recordExtensionMaps holds the match and label records).
    IntMap* outputRecordMap;            // object -> output record
    IntMap* extensionArrayMap;          // record -> eight extension texts
};
