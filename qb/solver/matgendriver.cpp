// GenerateMatrix and its walk callbacks: block expansion, the LP index reset, the bucket cursor
// that moves every object's current bucket period by period, the costs-and-bounds and constraint
// passes, the load into the solver and the starting basis; also the corrections report and the
// installation of the generator bodies into the class table.
#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstdlib>
#include <cstring>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "solver/gen_families.h"
#include "solver/generators.h"
#include "solver/lpsolver.h"
#include "solver/kofn.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "solver/startbasis.h"

bool BlockExpanded = false;

namespace {

int g_lastLoadResult = 0;

LoadSave* H(void* p) { return static_cast<LoadSave*>(p); }

bool IsNodeObject(LoadSave* o) { return ObjIsA(o, ClassNode); }

// The attach links of a node that carry buckets of their own.
template <typename Fn>
void ForEachBucketLink(Node* node, Fn fn) {
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l))
        if (LSHasMethod(LSTable(), H(l)->classId, SlotFirstBucket)) fn(H(l));
}

void ResetAllBuckets(LoadSave* owner) {
    for (LoadSave* b = GetFirstBucket(owner); b; b = reinterpret_cast<Link*>(b)->next) ResetObjLPIndexes(b);
}

void MoveCursor(LoadSave* owner, bool rewind) {
    BucketList list{};
    if (!GetBucketList(owner, &list)) return;
    if (rewind) *list.current = *list.first;
    else if (*list.current) *list.current = reinterpret_cast<Bucket*>((*list.current)->base.base.next);
}

int CursorStep(void* object, bool rewind) {
    LoadSave* o = H(object);
    if (!o) return 0;
    if (IsNodeObject(o)) {
        ForEachBucketLink(reinterpret_cast<Node*>(o), [&](LoadSave* l) { MoveCursor(l, rewind); });
        MoveCursor(o, rewind);
    } else if (o->classId == ClassArc || LSHasMethod(LSTable(), o->classId, SlotFirstBucket)) {
        MoveCursor(o, rewind);
    }
    return 0;
}

}  // namespace

// ---- Walk callbacks and the cursor.

LoadSave* GetFirstBucket(LoadSave* object) {
    if (!object || object->classId < 0 || object->classId >= ClassCount) return nullptr;
    if (!LSHasMethod(LSTable(), object->classId, SlotFirstBucket)) return nullptr;
    return VirtFirstBucket(object);
}

int ResetObjLPEntries(void*, void* object) {
    LoadSave* o = H(object);
    if (!o) return 1;
    if (IsNodeObject(o)) ForEachBucketLink(reinterpret_cast<Node*>(o), ResetAllBuckets);
    ResetAllBuckets(o);
    return 1;
}

int RewindObjBuckets(void*, void* object) { return CursorStep(object, true); }
int AdvanceObjBuckets(void*, void* object) { return CursorStep(object, false); }

int GenObjCostsAndBounds(void* context, void* object) {
    LoadSave* o = H(object);
    int result = VirtGenCostsAndBounds(static_cast<GenContext*>(context), o);
    reinterpret_cast<Element*>(o)->flags &= ~(0x100u | 0x1000u);
    return result;
}

int CallGenConstraints(void* context, void* node) {
    return VirtGenConstraints(static_cast<GenContext*>(context), H(node));
}

int UnblockForGeneration(void*, void* node) {
    if (!node || H(node)->classId != ClassBlock) return 0;
    // No display: the console and the solve run on the model alone.
    Node* moved = GdUnblock(nullptr, static_cast<Block*>(node));
    // A block without contents stays: only a block that opened asks for another walk, or the walk
    // would never end.
    if (moved != nullptr) BlockExpanded = true;
    return moved != nullptr;
}

GenerationServiceHooks& GenerationHooks() {
    static GenerationServiceHooks hooks;
    return hooks;
}

GenerationServiceHooks::ScenarioRunFlags CurrentScenarioRunFlags() {
    const GenerationServiceHooks& hooks = GenerationHooks();
    return hooks.scenarioRunFlags ? hooks.scenarioRunFlags() : GenerationServiceHooks::ScenarioRunFlags{};
}

// ---- The opened blocks of a K-of-N model.

namespace {

// An opened block at the top level, or inside blocks that are all open.
bool AnyOpenedBlock(const BlockTree* entry) {
    for (const BlockTree* c = entry ? entry->firstChild : nullptr; c; c = c->nextSibling) {
        if (!c->set || c->set->kind == BlockSet) continue;
        if (c->set->kind == StructuralSet || AnyOpenedBlock(c)) return true;
    }
    return false;
}

}  // namespace

BlocksClosedForKofN::BlocksClosedForKofN(Root* root) : wasModified_(IsDocumentModified()) {
    if (!root || root->solve.kOfNMode == 0 || !AnyOpenedBlock(root->blockTree)) return;
    const GenerationServiceHooks& hooks = GenerationHooks();
    const bool running = CurrentScenarioRunFlags().running;
    if (!running && !(hooks.saveViewAndSelection && hooks.restoreViewAndSelection)) return;
    LogPrintf("The opened blocks are closed for the K-of-N problem");
    reopen_ = !running;
    if (reopen_) hooks.saveViewAndSelection();
    ReblockAll();
}

void BlocksClosedForKofN::Reopen(bool unmarked) {
    if (!reopen_) return;
    reopen_ = false;
    GenerationHooks().restoreViewAndSelection();
    if (unmarked) SetDocumentModified(wasModified_);
}

// ---- GenerateMatrix.

namespace {
bool g_generatingMatrix = false;
// Raised for the whole generation, also when it leaves by an exception.
struct GeneratingMatrixFlag {
    GeneratingMatrixFlag() { g_generatingMatrix = true; }
    ~GeneratingMatrixFlag() { g_generatingMatrix = false; }
};
}  // namespace

bool IsGeneratingMatrix() { return g_generatingMatrix; }

bool GenerateMatrix(Root* root) {
    if (!root) return false;
    GeneratingMatrixFlag generating;
    GenContext context{root};
    LogPrintf("Start generating matrix");
    // A generation of its own ("generate", the dumps and statistics, the LP finders) builds the
    // problem a solve builds: with the opened blocks closed (a solve has closed them already), and
    // opened again once the matrix is loaded.
    BlocksClosedForKofN closedForKofN(root);
    // Opening the blocks and closing them again is no change of the model's own, as for the K-of-N
    // closing: the mark is put back as it was, set only for what the file keeps differently (a
    // dropped basis, the corrections and their set).
    const bool wasModified = closedForKofN.WasModified();
    bool changed = false;
    ForgetStandInBounds();
    BuildBlockAttachMap();
    ApplyMipRule(root);
    const int32_t initial = root->solve.initialSolverAlgorithm;
    if (initial == AlgNetworkPrimal || initial == AlgNetworkDual) {
        LogPrintf("DiscardBasis\n");
        changed = DiscardBasis(root) || changed;
    }
    if (GetActiveAlgorithm() == AlgMip) {
        LogPrintf("Discard basis for MIP LP relaxation.");
        changed = DiscardBasis(root) || changed;
    }
    StorageCoverPresent = false;
    CorrectionsMade = false;
    // Only the set a generation made: a block or structural set of that name is the user's.
    if (Set* old = FindSetByName(root, CorrectedSetName(), LinkSet)) {
        DeleteSet(root, old);
        RefreshSetUIDialog();
        changed = true;
    }
    Period* remembered = root->currentPeriod;
    const bool flat = !root->solve.kOfNMode && !root->solve.singleSourceMode;
    // The blocks are expanded only when the view can be restored afterwards, which blocks them
    // again; otherwise they stay closed and the generators follow arcs through their borders.
    const GenerationServiceHooks& hooks = GenerationHooks();
    const bool expand = flat && hooks.saveViewAndSelection && hooks.restoreViewAndSelection;
    // A scenario run saved the view itself and restores it once its solves are done; the solves of
    // its unplanned events find the blocks open already, and saving then would keep them open.
    const GenerationServiceHooks::ScenarioRunFlags run = CurrentScenarioRunFlags();
    if (flat) {
        SetSolverBusy(true);
        if (expand) {
            if (!(run.running && run.unplannedEvents)) hooks.saveViewAndSelection();
            do {
                BlockExpanded = false;
                ForEachGraphNode(root->topGraph, UnblockForGeneration, &context);
            } while (BlockExpanded);
        }
    }
    LPSolver* solver = GetLPSolver();
    if (solver->matrixLoaded) LogPrintf("Freeing existing matrix...\n");
    // Builder records of an earlier generation that never reached the solver point at index
    // fields about to be reset.
    FreeLPBuildRecords();

    LogPrintf("Resetting objects...\n");
    ForEachNodeAndArc(root->topGraph, ResetObjLPEntries, &context);

    LogPrintf("Generating costs and bounds...\n");
    ForEachNodeAndArc(root->topGraph, RewindObjBuckets, &context);
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        ForEachNodeAndArc(root->topGraph, GenObjCostsAndBounds, &context);
        ForEachNodeAndArc(root->topGraph, AdvanceObjBuckets, &context);
    }

    LogPrintf("Generating constraints...\n");
    ForEachNodeAndArc(root->topGraph, RewindObjBuckets, &context);
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        ForEachNode(root->topGraph, CallGenConstraints, &context);
        ForEachNodeAndArc(root->topGraph, AdvanceObjBuckets, &context);
    }

    root->currentPeriod = nullptr;
    MakePeriodCurrent(remembered ? remembered : root->firstPeriod);

    if (StorageCoverPresent) {
        LogPrintf("Creating storage cover constraints...\n");
        ForEachNode(root->topGraph, CallCoverConstraintsPass, &context);
    }
    if (root->solve.kOfNMode != 0) GenerateLPKofNVarsCons(root);

    LogPrintf("Creating sparse matrix...\n");
    g_lastLoadResult = LoadLPMatrix(solver);
    SettleStandInBounds();
    LogPrintf("Installing/Generating basis...\n");
    if (g_lastLoadResult == 1) InstallStartBasis(root);
    FreeBlockAttachMap();
    changed = changed || CorrectionsMade;
    if (expand && !run.running) {
        hooks.restoreViewAndSelection();
        SetDocumentModified(wasModified || changed);
    }
    if (flat) SetSolverBusy(false);
    if (closedForKofN.KeepsView()) {
        // No MIP follows this generation, and its K-of-N records name the closed blocks that the
        // opening deletes.
        FreeKofNData();
        closedForKofN.Reopen(true);
        if (changed) SetDocumentModified(true);
    }
    LogPrintf("Finished generating matrix");
    return CorrectionsMade;
}

int LastMatrixLoadResult() { return g_lastLoadResult; }

// ---- Corrections report.

void ReportDataCorrections(bool correctionsMade) {
    Root* root = CurrentModelRoot();
    Set* set = root ? FindSetByName(root, CorrectedSetName(), LinkSet) : nullptr;
    LogPrintf("Reporting data corrections (if any)...");
    if (correctionsMade) {
        // The corrections are made and logged all the same; only the set that lists them is missing.
        if (!set && IsSetNameTakenByOtherKind(root, CorrectedSetName()))
            ShowMessageDialog(nullptr, kMessageWarning, SetNameTakenText(CorrectedSetName()).c_str(), nullptr,
                              nullptr, nullptr, nullptr, kMessageDefaultOk, false);
        const char* ignore = std::getenv("TAV_SOLVE_IGNORE_CORRECTION");
        if (ignore && std::strcmp(ignore, "No") != 0 && std::strcmp(ignore, "NO") != 0) return;
        const QString text = QCoreApplication::translate(
                                 "QObject",
                                 "Some invalid data values were corrected. See the Corrections Report for details. "
                                 "The objects involved have been placed in the User Set \"%1\".")
                                 .arg(QString::fromUtf8(CorrectedSetName()));
        // A warning box with OK as its default; logged first, and only logged in console mode.
        ShowMessageDialogQString(nullptr, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                                 false);
        return;
    }
    if (set) DeleteSet(root, set);
    RefreshSetUIDialog();
}

// ---- Installation.

namespace {

template <typename Fn>
void Install(int32_t classId, uint32_t slot, Fn fn) {
    LSSetMethod(LSTable(), classId, slot, reinterpret_cast<LSMethod>(fn));
}

}  // namespace

void InstallMatrixGenMethods() {
    if (!LSTable()) return;
    // Method 9: buckets, then owners (derived classes follow their base unless they have their own).
    Install(ClassBucket, SlotDropLPEntries, BucketDropLPEntries);
    Install(ClassNode, SlotDropLPEntries, NodeDropLPEntries);
    Install(ClassArc, SlotDropLPEntries, ArcDropLPEntries);
    for (int32_t id : {ClassController, ClassControllerSingle, ClassLimiter})
        Install(id, SlotDropLPEntries, ControllerDropLPEntries);
    Install(ClassProcess, SlotDropLPEntries, ProcessDropLPEntries);
    Install(ClassBlender, SlotDropLPEntries, BlenderDropLPEntries);
    // Method 6.
    Install(ClassArc, SlotGenCostsAndBounds, ArcCostsAndBounds);
    Install(ClassSupply, SlotGenCostsAndBounds, SupplyCostsAndBounds);
    Install(ClassDemand, SlotGenCostsAndBounds, DemandCostsAndBounds);
    Install(ClassStock, SlotGenCostsAndBounds, StockCostsAndBounds);
    for (int32_t id : {ClassController, ClassControllerSingle})
        Install(id, SlotGenCostsAndBounds, ControllerCostsAndBounds);
    Install(ClassLimiter, SlotGenCostsAndBounds, LimiterCostsAndBounds);
    Install(ClassBlender, SlotGenCostsAndBounds, BlenderCostsAndBounds);
    Install(ClassSeparator, SlotGenCostsAndBounds, SeparatorCostsAndBounds);
    // Method 7.
    Install(ClassSupply, SlotGenConstraints, SupplyConstraints);
    Install(ClassDemand, SlotGenConstraints, DemandConstraints);
    Install(ClassStock, SlotGenConstraints, StockConstraints);
    // Method 8.
    Install(ClassArc, SlotSetStartBasis, ArcSetStartBasis);
    const struct {
        int32_t id;
        int (*fn)(LoadSave*, BasisArrays*);
    } basis[] = {
        {ClassSupply, SupplySetStartBasis},       {ClassDemand, DemandSetStartBasis},
        {ClassStock, StockSetStartBasis},         {ClassController, ControllerSetStartBasis},
        {ClassControllerSingle, ControllerSetStartBasis},
        {ClassBlender, BlenderSetStartBasis},     {ClassSeparator, SeparatorSetStartBasis},
        {ClassMachine, MachineSetStartBasis},     {ClassCrew, MachineSetStartBasis},
        {ClassTool, MachineSetStartBasis},        {ClassMachineDelta, MachineDeltaSetStartBasis},
        {ClassMonitor, MonitorSetStartBasis},     {ClassStorage, StorageSetStartBasis},
        {ClassStorageDemand, StorageDemandSetStartBasis},
        {ClassStorageCover, StorageCoverSetStartBasis},
        {ClassDelay, DelaySetStartBasis},         {ClassPromotion, PromotionSetStartBasis},
        {ClassBatch, BatchSetStartBasis},
    };
    for (const auto& b : basis) Install(b.id, SlotSetStartBasis, b.fn);
}
