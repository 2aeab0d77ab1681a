// The solve driver: one complete solve of the model as a list of phases (the LP, then the
// rounding heuristics the settings switch on, then the final relaxation), the process-wide solve
// state the phases and the outcome report share, and the entries the GUI, the console, restricted
// solves and scenario runs reach it through.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct Root;
struct Set;

// The kinds of solve phase (names: SolveKindName).
enum SolveKind : uint32_t {
    SolveKindLP = 1,
    SolveKindLimiterRDMB = 2,
    SolveKindLimiterDD = 3,
    SolveKindMinRunLenRDMB = 4,
    SolveKindMinRunLenRUMF = 5,
    SolveKindMinRunLenDD = 6,
    SolveKindMinRunLenTune = 7,
    SolveKindBatch = 8,
    SolveKindBatchTune = 9,
    SolveKindSingleBAndB = 10,
    SolveKindSingleVolume = 11,
    SolveKindSingleCost = 12,
    SolveKindLoadSmoothing = 13,
    SolveKindRelaxation = 14,
    SolveKindCapitalManagement = 15,
};

// One phase of a solve; the list lives from the start of RunSolve to its end.
struct SolvePhase {
    uint32_t kind;
    double upperBound;   // starts at 1e20
    double lowerBound;   // starts at -1e20; a heuristic keeps its starting objective here
    SolvePhase* next;
    SolvePhase* prev;
};

// failureStatus values.
enum SolveFailure : int32_t {
    SolveFailNone = 0,
    SolveFailUserEnded = 1,
    SolveFailTimeLimit = 2,
    SolveFailCancelled = 3,
    SolveFailSolverError = 4,
};

// solveStatus values.
enum SolveResult : int32_t {
    SolveOptimal = 0,
    SolveFeasible = 1,
    SolveInfeasible = 2,
    SolveUnbounded = 3,
    SolveInfeasibleOrUnbounded = 4,
    SolveNoSingleSource = 5,
    SolveUnknown = 7,
};

// The solve in progress and the outcome of the last one. Fields read by other modules stay valid
// until the next solve starts.
struct SolveState {
    SolvePhase* phaseList = nullptr;
    SolvePhase* currentPhase = nullptr;
    int32_t failureStatus = 0;
    int32_t solveStatus = SolveUnknown;
    int32_t returnCode = 0;
    int32_t subReturnCode = 0;
    int32_t cplexStatus = 0;
    int32_t stopStatus = 0;
    bool unscaledInfeasible = false;
    bool partFailed = false;
    bool userSkipped = false;
    bool solveSucceeded = false;
    double lastObjective = 0.0;
    double bestObjective = -1e20;
    std::vector<double> solutionValues;
    std::vector<double> reducedCosts;
    // How often each of the two arrays above was filled afresh (a snapshot tells by them whether a
    // solve replaced what it kept).
    uint32_t solutionFills = 0;
    uint32_t reducedCostFills = 0;
    // The solver's mark of the read that filled solutionValues (0: none), and whether the next read
    // may bring them up to date from it (set by a heuristic's trial, whose arrays only reads fill).
    uint64_t solutionMark = 0;
    bool solutionSinceMark = false;
    // An array of reducedCosts' size kept for the next read of the reduced costs, so that the read
    // and the clearing of the costs after a solve (to none: they read as 0) need not fill one afresh.
    std::vector<double> reducedCostSpare;
    int32_t lpSolveCount = 0;
    int64_t startTime = 0;   // wall-clock seconds
    int64_t endTime = 0;
    double savedTotalCost = 0.0;
    double savedRealCost = 0.0;
    double savedPenaltyCost = 0.0;
    bool correctionsMade = false;
};

SolveState& GetSolveState();

// The one complete solve (see the file comment). Reports through the log, message boxes and the
// model; solveSucceeded tells whether the model received a solution.
void RunSolve(Root* root);

// The outcome of the phase loop (RunSolve's report step): stores the solution or reports why the
// model was left unchanged; every outcome that does not store a solution clears solveSucceeded.
void ReportRunSolveOutcome(Root* root);

// endTime := now; logs and returns endTime - startTime in seconds.
double ElapsedSolveTime();

// The note on an optimum with infeasibilities after unscaling that the last phase left (the phase
// named by kind): logged always, shown as an information box only in the GUI with the model's
// solve messages on.
void ReportUnscaledInfeasibility(const Root* root, uint32_t kind);

// Runs one phase (nothing once failureStatus is set).
void SolveTopLevel(SolvePhase* phase, Root* root);
// One optimization of the loaded problem with the active algorithm and the translation of its
// outcome into the solve state.
void SolveLP(Root* root);
// The outcome translation after a MIP optimization.
void HandleMipStatus(Root* root);

// The translated name of a phase kind; "Unknown" for any other value.
const char* SolveKindName(uint32_t kind);
bool IsCurrentSolvePhase(const SolvePhase* phase);
bool AnyHeuristicOn(const Root* root);
bool IsKofNLPPhase(const Root* root);
bool IsBatchMipPhase(const Root* root);
bool IsMinRunLenMipPhase(const Root* root);

// The MIP rule: 5 when K-of-N is on, or batch with a MIP batch LP, or minimum run length with a
// MIP minimum run length LP; otherwise the model's initial algorithm. Applies it as the active
// algorithm.
void ApplyMipRule(const Root* root);
// The algorithm the MIP rule gives: 5 in the cases above, otherwise `otherwise` (the initial
// algorithm, or a heuristic's own LP algorithm).
uint32_t MipRuleAlgorithm(const Root* root, int32_t otherwise);

// Raised while the model is being generated or a solve is being finished; the map view and the
// arc distance read it.
bool IsSolverBusy();
void SetSolverBusy(bool busy);

// The end-phase request of the progress window's button.
void RequestEndSolvePhase();
void SetEndSolvePhaseEnabled(bool enabled);
void ClearEndSolvePhaseRequest();
bool IsEndSolvePhaseRequested();

// The progress window's heuristic display. Each does nothing without the window (its hooks below)
// or when every heuristic mode is off. Bounds show "Inf." at or above 1e20, "- Inf." at or below
// -1e20, else the value with two decimals (FormatSolveBound).
void SetHeuristicPhaseText(const char* text);
void ShowSolveLowerBound(double value);
void ShowSolveUpperBound(double value);
void SetSolveButtonEndPhase();   // "End Solve Phase"
void SetSolveButtonCancel();     // "Cancel Solve"
std::string FormatSolveBound(double value);

// Number of periods of the root (0 without a list); the owner's bucket at a position from 0.
int32_t GetPeriodCount(const Root* root);
struct Bucket;
Bucket* GetBucketByIndex(void* owner, int32_t position);

// ---- Entries ------------------------------------------------------------------------------------

// The solve itself: cost update when the document is modified, LP reset ("Solve failed: Solver is
// not responding." when that fails), RunSolve, the reset after the solve.
void PerformAppropriateSolve();
// The GUI solve: Report mode refusal, the CAM checks, then PerformAppropriateSolve (the progress
// window and busy cursor are the GUI's hooks).
void PerformAppropriateSolveCB();
// A solve in which only the set's members move.
void PerformRestrictedSolve(Set* set);
// which 0: the set "Selected" after the block selection is propagated; 1: the set chosen in the
// set dialog (the GUI's hook; none without it); any other value is itself the set.
void SolveRestrictedToSet(intptr_t which);
bool IsSolving();
void SetResetSolverAfterSolve(bool on);
bool IsResetSolverAfterSolve();
bool GetResetSolverAfterSolve();

// The CAM checks of the K-of-N solve on the model as it is; true when they failed (the message is
// shown).
bool CheckNestedCamBlocks();
bool CheckCamBlockSets();
// Both checks, on the blocks a K-of-N solve decides on (the opened blocks closed for the time of
// the checks); true when one failed (its message is shown).
bool CamChecksRefuse();
// The first structural set named by the "CAM Set" of a Rationalize block among the top-level nodes
// (names compared over 256 characters); null when none.
Set* FindCamStructuralSet();
// Every structural set of the model without CAM data gets Target 0 and one CAM data record per
// period (named after the period, both counts 0), in period order.
void CreateCamDataForSets();
// A CAM data record named after the period (both limits 0) appended to the set's list; null when
// none could be made.
struct CAMdata;
CAMdata* AppendCamData(Set* set, const char* periodName);
// The structural sets the capital asset management options listed for the current model: the ones
// CreateCamDataForSets walks. A model load or a new model empties it; deleted sets are skipped.
void SetKofNCamSets(const std::vector<Set*>& sets);
const std::vector<Set*>& KofNCamSets();
void ClearKofNCamSets();
// The solve configuration's switches: "UseIISFinder" and "RiskCostModel" of the current model.
void SetUseIisFinder(bool on);
void SetSolveWithRiskCost(bool on);

// What the solve calls in the libraries above the solver (engine start-up, scenario engine, GUI),
// registered at start-up or while a window exists; a null entry is passed over.
struct SolveServiceHooks {
    // The model cost update after an import (UpdateModelCosts with the negated UpdatePerImport).
    void (*updateModelCosts)(bool) = nullptr;
    // The set chosen in the set dialog (GetSelectedUISet), null when none.
    Set* (*selectedUISet)() = nullptr;
    // Heuristic phases by kind (2..13); null: the phase logs and does nothing.
    void (*heuristic[16])(SolvePhase* phase, Root* root) = {};
    // Report mode test of the graph mode manager is the console's; the GUI's progress window.
    void (*openProgressWindow)() = nullptr;
    void (*closeProgressWindow)() = nullptr;
    // The progress window's phase label, bound fields (upper: "Upper Bound:", else "Lower Bound:")
    // and button text; registered while the window exists.
    void (*phaseText)(const char* text) = nullptr;
    void (*boundText)(bool upper, const char* text, double value) = nullptr;
    void (*buttonText)(const char* text) = nullptr;
    // Re-reads the open solver dialogs from the current root's settings.
    void (*loadSolverOptionDialogs)() = nullptr;
    // The MIP solution applied to the model (HandleMipStatus, after a MIP with a solution): the
    // K-of-N assignment of open and closed facilities in the K-of-N LP phase, the batch decisions
    // in a batch MIP phase, the minimum-run-length decisions in a minimum-run-length MIP phase.
    void (*assignKofNSolution)(Root* root) = nullptr;
    void (*recordBatchDecisions)(Root* root) = nullptr;
    void (*recordMinRunDecisions)(Root* root) = nullptr;
    // After a solve stored its solution in the model (the outcome rows that store one): the alerts,
    // then the KPIs; each owner adds its step at start-up and they run in that order.
    std::vector<void (*)(Root* root)> solutionStored;
    // Before every solve: the series and the solved scenario's name into the root
    // (RiskManager::prepareSolveSeries, registered by the scenario engine).
    void (*prepareSolveSeries)() = nullptr;
    // At the start of every solve: the scenario results' working copy goes
    // (RiskManager::discardWorkingCopy, registered by the scenario engine).
    void (*discardWorkingCopy)() = nullptr;
    // The facility costs of the model as it stands, for the cost totals of a K-of-N solve: the blocks'
    // fixed costs and their startup plus shutdown costs (registered by the scenario engine).
    void (*facilityCostTotals)(double* fixed, double* startupShutdown) = nullptr;
    // The GUI's report windows after a solution was stored: the summary prepared and filled
    // (ShowSolveReport, before the time stamp), its labels refilled (the costs as shown: negated in
    // Profit reporting), and the cost breakdown window sorted and refilled when it exists.
    void (*showSolveReport)(Root* root) = nullptr;
    void (*fillSolveReportLabels)(Root* root) = nullptr;
    void (*fillCostBreakdownView)() = nullptr;

    // ---- Scenario run (registered by the scenario engine).
    // True while a scenario run solves its unplanned events (both run flags set): right after the
    // matrix is generated, fixPeriodsBeforeStart then walks every node and arc to fix the columns of
    // the periods before the event at their stored values.
    bool (*solvingUnplannedEvents)() = nullptr;
    int (*fixPeriodsBeforeStart)(void* context, void* object) = nullptr;
};
SolveServiceHooks& SolveHooks();
