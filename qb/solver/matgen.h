// Matrix generation: GenerateMatrix, which turns the model into the LP period by period through
// the class methods 6 (costs and bounds) and 7 (constraints), and the framework every generator
// shares: entry creation, 1e20 as infinity, held-fixed buckets, the risk-cost exchange, the unit
// factor, the arc coefficient walk, data corrections with the "-Corrected" set, the drop family
// (method 9) and the bucket cursor of the generation walks.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/methods.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "solver/lpmatrix.h"

// The opaque walk context of one generation; generators hand it on unchanged.
struct GenContext {
    Root* root;
};

// The value standing for infinity: an upper bound of LPInfinity is no bound, and a cost or limit
// at or above it means the feature it prices or limits is absent.
constexpr double LPInfinity = 1e20;

// Flag word bit of the members of a restricted solve's set (and their buckets).
constexpr uint32_t ObjFlagRestricted = 0x2000;

// ---- Generation state, process-wide for one GenerateMatrix call (not reentrant).

// The row AddArcFlowToCurrentRow puts arc flow columns into, and their coefficient.
extern int32_t* CurrentLPRow;
extern double CurrentLPCoefficient;
// Set by every data correction; cleared at the start of GenerateMatrix, which returns it.
extern bool CorrectionsMade;
// Set by the storage cover generator; GenerateMatrix then runs the cover pass once.
extern bool StorageCoverPresent;
// True while a restricted solve runs (set and cleared by the solve driver's restriction).
extern bool RestrictedSolveActive;

// ---- Entry creation: the generators' names for the LP builder's setters. Each takes the address
// of a bucket's index field and creates the entry when the field is -1.
inline int LPSetCoefficient(int32_t* row, int32_t* column, double value) { return SetLPCoefficient(row, column, value); }
inline int LPSetRowSense(int32_t* row, char sense) { return SetLPRowSense(row, sense); }
inline int LPSetRowRhs(int32_t* row, double rhs) { return SetLPRowRhs(row, rhs); }
inline int LPSetColumnCost(int32_t* column, double cost) { return SetLPColumnCost(column, cost); }
inline int LPSetColumnBounds(int32_t* column, double lower, double upper) { return SetLPColumnBounds(column, lower, upper); }
inline int LPSetColumnCostAndBounds(int32_t* column, double cost, double lower, double upper) {
    return SetLPColumnCostAndBounds(column, cost, lower, upper);
}
inline int LPSetColumnType(int32_t* column, char type) { return SetLPColumnType(column, type); }
inline void LPDeleteColumn(int32_t* column) { DeleteLPColumn(column); }
inline void LPDeleteRow(int32_t* row) { DeleteLPRow(row); }

// A column with its cost and bounds; a lower bound above the upper is cut down to it.
void SetColumn(int32_t* column, double cost, double lower, double upper);
// The column with cost `cost` when the cost is below LPInfinity (bounds [lower, upper], lower cut
// to upper), else the column is deleted. True when the column exists afterwards.
bool SetColumnIfPriced(int32_t* column, double cost, double lower, double upper);
// A penalty column of a split quantity: cost penalty - base and bounds [0, 1e20] while the
// penalty and the difference are below LPInfinity; otherwise deleted. True when it exists.
bool SetPenaltyColumn(int32_t* column, double penalty, double base);
// A row with its sense and right-hand side.
void SetRow(int32_t* row, char sense, double rhs);
// Puts the coefficient when the column exists (index not -1); nothing otherwise.
void AddExistingColumn(int32_t* row, int32_t* column, double value);

// ---- Shared rules.

// "Fix" is Yes, or a restricted solve runs and the bucket is not marked as restricted.
bool IsHeldFixed(const void* bucket, uint8_t fix);
// The current model's "RiskCostModel" setting.
bool RiskCostModelOn(const GenContext* context);
// Exchanges a cost with its risk adjusted cost when "RiskCostModel" is on (call it again to
// exchange them back).
void ExchangeRiskCost(const GenContext* context, double* cost, double* riskCost);
// The factor between a unit and the commodity's base unit (1 when unknown or 0).
double UnitFactor(Commodity* commodity, const char* uom);
// The factor of the node's first attach link's commodity and its "Unit of Measure" (1 without
// attach links).
double NodeUnitFactor(Node* node);
// The demand series of the current scenario setting ("Demand 1", "Demand 2" or another name).
const char* CurrentDemandSeries(const GenContext* context);

// ---- Data corrections.

// Records the correction of a field of a bucket (or node/arc) in the corrections log, stores the
// new value, puts the object into "-Corrected" and sets CorrectionsMade.
void CorrectValue(LoadSave* bucket, double* field, double newValue);
// Puts the object into the user set named by the translation of "-Corrected" (created on first
// use); a process attach link's bucket is represented by the process node. AddToSet's result.
bool AddToCorrectedSet(LoadSave* object);
// The translated name of the corrected-objects set.
const char* CorrectedSetName();
// The common corrections: a cost at or above 1e20 becomes 10000, at or below -1e20 -10000.
void CorrectInfiniteCost(LoadSave* bucket, double* cost);
// "Max" below "Min" becomes "Min".
void CorrectMaxBelowMin(LoadSave* bucket, double* max, double min);
// A penalty cost not above m becomes m + 1.
void CorrectPenaltyNotAbove(LoadSave* bucket, double* penalty, double m);

// ---- Arc walks of the generators: the kernel's walks, following arcs through block borders.
void ForEachArcIntoNode(Node* node, WalkFn callback, void* context);   // all input attach links
void ForEachArcOutOfNode(Node* node, WalkFn callback, void* context);  // all output attach links
void ForEachArcOnAttachLink(AttachLink* link, WalkFn callback, void* context);

// Arc coefficient walk: the current-period iFlowV of each arc gets the coefficient in the row.
int AddArcFlowToCurrentRow(void* context, void* arc);
void AddArcsIntoNodeToRow(Node* node, int32_t* row, double coefficient);
void AddArcsOutOfNodeToRow(Node* node, int32_t* row, double coefficient);
void AddArcsOnLinkToRow(AttachLink* link, int32_t* row, double coefficient);

// True when an arc lies on the attach link, looking through blocks (the walk stops at the first).
bool AttachPointHasAnyArc(AttachLink* link);
// The node's attach links in list order, and whether a link is an input.
inline AttachLink* FirstAttachLink(Node* node) { return node ? node->attachFirst : nullptr; }
inline AttachLink* NextAttachLink(AttachLink* link) { return reinterpret_cast<AttachLink*>(link->base.next); }
inline bool IsInputLink(const AttachLink* link) { return link->attach && link->attach->direction == 1; }
// The current bucket of an attach link with buckets, null for other links.
Bucket* LinkCurrentBucketOf(AttachLink* link);
// The bucket before the given one in its owner's list (the previous period), null for the first.
inline Bucket* PreviousBucket(Bucket* bucket) { return reinterpret_cast<Bucket*>(bucket->base.base.prev); }

// ---- Values the solver cannot take.

// The magnitude a bound or right-hand side at or beyond 1e20 is cut to where 1e20 does not mean
// "no limit" (a lower bound of a column, an '=' row …): the solver cannot take an infinite one.
constexpr double LPClampMagnitude = 1e7;
// Columns whose bound stands in for none the model gives them (the solver needs a finite one there):
// noted while the matrix is generated, forgotten at the next generation. A MIP point that takes
// such a column up to that bound found the stand-in, not a plan: the model is unbounded there.
void NoteStandInBound(int32_t* column, double bound);
void SettleStandInBounds();  // once the matrix is loaded
void ForgetStandInBounds();
// The first noted column whose value in x reaches its stand-in bound (its index, or -1), with the bound.
int32_t ColumnAtStandInBound(const std::vector<double>& x, double* bound);
// Records the correction of an LP value (`label` names it: "LP cost" …) against the bucket that
// holds the LP index field, puts its object into "-Corrected" and returns newValue. A field that no
// bucket of the model holds is logged on its own.
double CorrectLPEntryValue(const int32_t* indexField, const char* label, double oldValue,
                           double newValue);

// ---- Method 9: the drop family.
int BucketDropLPEntries(GenContext* context, LoadSave* bucket);
int NodeDropLPEntries(GenContext* context, LoadSave* node);
int ArcDropLPEntries(GenContext* context, LoadSave* arc);
int ControllerDropLPEntries(GenContext* context, LoadSave* node);
int ProcessDropLPEntries(GenContext* context, LoadSave* node);
int BlenderDropLPEntries(GenContext* context, LoadSave* node);

// Method 6 of Arc.
int ArcCostsAndBounds(GenContext* context, LoadSave* arc);

// ---- The bucket cursor and the walk callbacks (context: the GenContext).

// Null for a null object, a class id outside the table or a class without method 13.
LoadSave* GetFirstBucket(LoadSave* object);
// Every LP index of every bucket of the object (and of a node's attach links) back to -1. 1.
int ResetObjLPEntries(void* context, void* object);
// Current bucket := first bucket (node, arc and the attach links with buckets). 0.
int RewindObjBuckets(void* context, void* object);
// Current bucket := its next bucket. 0.
int AdvanceObjBuckets(void* context, void* object);
// Method 6 of the object, then bits 0x100 and 0x1000 of its flag word cleared.
int GenObjCostsAndBounds(void* context, void* object);
// Method 7 of the node.
int CallGenConstraints(void* context, void* node);
// A Block node is expanded into its enclosing graph; other nodes return 0 at once.
int UnblockForGeneration(void* context, void* node);
// Set by UnblockForGeneration when it expanded a block.
extern bool BlockExpanded;

// Services of later subsystems GenerateMatrix calls through registered functions. Null: the step
// is left out.
struct GenerationServiceHooks {
    // SaveViewAndSelection / RestoreViewAndSelection (views). Generation expands the model's
    // blocks only while both exist, so that the blocks come back after the generation.
    void (*saveViewAndSelection)() = nullptr;
    void (*restoreViewAndSelection)() = nullptr;
    // The scenario run's flags (registered by the scenario engine; null: no run). While a run is in
    // progress the generation and the collection leave the view restore to the run, and the
    // generation of an unplanned-event solve does not save the view over the run's own save.
    struct ScenarioRunFlags {
        bool running = false;
        bool unplannedEvents = false;
    };
    ScenarioRunFlags (*scenarioRunFlags)() = nullptr;
};
GenerationServiceHooks& GenerationHooks();
// The registered run flags, or none.
GenerationServiceHooks::ScenarioRunFlags CurrentScenarioRunFlags();

// K-of-N decides on the closed top-level blocks: a block opened to look inside stays the facility
// it stands for (or the block around the ones it holds). While one of these lives, the opened
// blocks of a K-of-N model are closed; Reopen opens them again through the saved view and
// selection. During a scenario run they stay closed: the run opens them itself at its end.
class BlocksClosedForKofN {
public:
    explicit BlocksClosedForKofN(Root* root);
    ~BlocksClosedForKofN() { Reopen(); }
    BlocksClosedForKofN(const BlocksClosedForKofN&) = delete;
    BlocksClosedForKofN& operator=(const BlocksClosedForKofN&) = delete;

    // True when this one closed blocks and is to open them again.
    bool KeepsView() const { return reopen_; }
    // The model's modified mark as it was before any closing.
    bool WasModified() const { return wasModified_; }
    // With unmarked, the model's modified mark is put back as it was before the closing: closing
    // and opening again are no change of the model's own.
    void Reopen(bool unmarked = false);

private:
    bool reopen_ = false;
    bool wasModified_ = false;
};

// ---- The front end.

// Turns the root's model into the LP and loads it into the solver; returns true when some input
// value was corrected. LastMatrixLoadResult tells how the load went (LoadLPMatrix's result).
bool GenerateMatrix(Root* root);
// True while GenerateMatrix runs (its temporary model changes are not for the views).
bool IsGeneratingMatrix();
int LastMatrixLoadResult();

// The corrections report after a solve: logs, and warns when corrections were made (unless
// TAV_SOLVE_IGNORE_CORRECTION silences it); without corrections the "-Corrected" set is deleted.
void ReportDataCorrections(bool correctionsMade);

// Installs the generator bodies (methods 6, 7, 8 and 9) into the runtime class table; called by
// InitModelEngine after the table is built. Idempotent.
void InstallMatrixGenMethods();
