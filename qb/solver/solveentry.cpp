// The entries of a solve: PerformAppropriateSolve (the solve itself), the GUI solve with its
// checks, restricted solves, and the K-of-N (CAM) block set checks.
#include <QtCore/QCoreApplication>

#include <cfloat>
#include <cstring>

#include "kernel/currency.h"
#include "kernel/queries.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/checks.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "console/messages.h"
#include "solver/baseline.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "kernel/subgraph.h"

namespace {

// Takes a solve from the request to the updated model. The entries all lead to
// PerformAppropriateSolve, which resets the solver, calls RunSolve and then converts currency and
// refreshes queries; the GUI entry adds checks and window handling around it, and the restricted
// entries enclose it between BeginRestrictedSolve and EndRestrictedSolve. The CAM checks first
// build a message, where an empty one means passed, and show it afterwards. The remaining
// functions keep a list of CAM sets tied to one model and write CAM records and solver switches
// into the current model.
bool g_solving = false;
bool g_restrictedSolve = false;
// When off, the solver keeps its contents after RunSolve until the reset that opens the next
// solve.
bool g_resetAfterSolve = true;
bool g_camCheckFailed = false;

QString EntryTr(const char* text) { return QCoreApplication::translate("QObject", text); }

void Critical(const QString& text) {
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Calls fn for the root's sets in list order, passing over deleted ones, until fn returns false.
// The next pointer is read after fn returns, so fn must not free or unlink the set it is given.
template <typename Fn>
void ForEachRootSet(Root* root, Fn fn) {
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind != SetKindDeleted && !fn(s)) return;
}

}  // namespace

bool IsSolving() { return g_solving; }
void SetResetSolverAfterSolve(bool on) { g_resetAfterSolve = on; }
bool IsResetSolverAfterSolve() { return g_resetAfterSolve; }
bool GetResetSolverAfterSolve() { return g_resetAfterSolve; }

void PerformAppropriateSolve() {
    Root* root = CurrentModelRoot();
    LogPrintf("Check need to update model from import");
    if (IsDocumentModified() && SolveHooks().updateModelCosts && root)
        SolveHooks().updateModelCosts(!root->updatePerImport);
    LogPrintf("Start solve");
    // Requests left over from an earlier solve are dropped before this one starts; otherwise an
    // old stop could end it at once.
    UnsetStopSolve();
    ClearEndSolvePhaseRequest();
    SetEndSolvePhaseEnabled(true);
    g_solving = true;
    // The null test comes first, so a missing model ends in the same message as a solver whose
    // reset does not return 1.
    if (!root || ResetLPSolver(GetLPSolver(), 16, 16, 16) != 1) {
        // No solve ran, so the last solve's success must not be reported for this one.
        GetSolveState().solveSucceeded = false;
        Critical(EntryTr("Solve failed: Solver is not responding."));
    } else {
        LogPrintf("All the costs in base currency have been changed accordingly to the ones in the local currency");
        // With DBL_MAX no objective is cut off. This and the series preparation have to come
        // before RunSolve, which works with both.
        SetSolveCutoff(DBL_MAX);
        if (SolveHooks().prepareSolveSeries) SolveHooks().prepareSolveSeries();
        RunSolve(root);
        // Stop state 2 keeps the solver as RunSolve left it, even with the reset switched on.
        if (g_resetAfterSolve && GetStopState() != 2) {
            LogPrintf("PerformAppropriateSolve: Calling ResetLPSolver");
            ResetLPSolver(GetLPSolver(), 16, 16, 16);
            LogPrintf("PerformAppropriateSolve: finished calling ResetLPSolver");
        }
        LogPrintf("Finished solve");
        // Runs after RunSolve whatever its outcome; only the failed reset above skips it.
        ConvertModelCurrency(2);
        UpdateAllOpenQueries();
    }
    // Both branches come through here. A return added further up would leave IsSolving true and
    // the end-phase button enabled.
    g_solving = false;
    SetEndSolvePhaseEnabled(false);
}

void PerformAppropriateSolveCB() {
    // Both refusals come before the progress window opens and the cursor changes, so they have
    // nothing to undo. Past them, the function must run to its end to restore the cursor and close
    // the window.
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        Critical(EntryTr("Solve failed: Can not solve from Smart mode."));
        return;
    }
    Root* root = CurrentModelRoot();
    if (root && (root->solve.kOfNMode == 1 || root->solve.kOfNMode == 2)) {
        if (CamChecksRefuse()) return;
    }
    if (SolveHooks().openProgressWindow) SolveHooks().openProgressWindow();
    if (SolveHooks().loadSolverOptionDialogs) SolveHooks().loadSolverOptionDialogs();
    SetBusyCursor();
    if (BlockHooks().beginRedraw) BlockHooks().beginRedraw();
    PerformAppropriateSolve();
    if (BlockHooks().updateDamage) BlockHooks().updateDamage();
    RestoreBusyCursor();
    RefreshSetBrowserIfShown(nullptr);
    if (SolveHooks().closeProgressWindow) SolveHooks().closeProgressWindow();
}

void PerformRestrictedSolve(Set* set) {
    if (!BeginRestrictedSolve(set)) {
        // Callers such as the solve command read this flag right after the call, and the previous
        // solve's success would otherwise pass for this one. EndRestrictedSolve is called only
        // after a begin that succeeded.
        GetSolveState().solveSucceeded = false;
        return;
    }
    PerformAppropriateSolve();
    EndRestrictedSolve();
}

void SolveRestrictedToSet(intptr_t which) {
    Root* root = CurrentModelRoot();
    Set* set = nullptr;
    // With which 0 and no model, this test and the next both fail, the last branch casts 0 to a
    // null set, and the call ends in the message that no set is selected.
    if (which == 0 && root) {
        PropagateBlockSelection(root->topGraph);
        set = FindSelectedSet(root, AnySetKind);
    } else if (which == 1) {
        set = SolveHooks().selectedUISet ? SolveHooks().selectedUISet() : nullptr;
    } else {
        set = reinterpret_cast<Set*>(which);
    }
    if (!set) {
        Critical(EntryTr("No Restricted Set is selected. Please select a Set in the Set Dialog."));
        return;
    }
    // With no member nothing may move: the solve would hold every flow and report a success that
    // changed nothing.
    if (root && IsSetEmpty(root, set)) {
        Critical(EntryTr("The Restricted Set \"%1\" is empty. Nothing can be solved.")
                     .arg(QString::fromUtf8(set->name ? set->name : "")));
        return;
    }
    if (!BeginRestrictedSolve(set)) return;
    g_restrictedSolve = true;
    PerformAppropriateSolveCB();
    g_restrictedSolve = false;
    EndRestrictedSolve();
}

namespace {

// The message of the nested-block check; empty when it passes.
QString NestedCamBlocksFailure() {
    Root* root = CurrentModelRoot();
    if (!root) return QString();
    QString failure;
    // Tests ordered pairs of block sets: the check fails when a contains the block of b and that
    // block has rationalize on. The block of a need not have it.
    ForEachRootSet(root, [&](Set* a) {
        if (a->kind != BlockSet) return true;
        ForEachRootSet(root, [&](Set* b) {
            if (b->kind != BlockSet || !b->block || !b->block->rationalize) return true;
            // Sets of equal name are not tested against each other, which also covers a named set
            // meeting itself.
            if (a->name && b->name && std::strcmp(a->name, b->name) == 0) return true;
            if (!SetContains(a, &b->block->base.base.base.base)) return true;
            // snprintf cuts the message at 1023 bytes plus the terminator, so a very long set name
            // shortens the text and cannot overrun the buffer.
            char text[1024];
            std::snprintf(text, sizeof text, "%s\n%s \"%s\".",
                          EntryTr("Nested blocks are not allowed in CAM.").toUtf8().constData(),
                          EntryTr("The nested block is:").toUtf8().constData(), a->name ? a->name : "");
            failure = QString::fromUtf8(text);
            return false;
        });
        // The false returned inside ends only the inner walk; this result ends the outer one, so
        // the first pair found is the one reported.
        return failure.isEmpty();
    });
    return failure;
}

// The message of the check of blocks in more than one set; empty when it passes.
QString CamBlockSetsFailure() {
    Root* root = CurrentModelRoot();
    if (!root || !root->topGraph) return QString();
    QString failure;
    for (Node* n = root->topGraph->firstNode; n && failure.isEmpty(); n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (!ObjIsA(n, ClassBlock)) continue;
        // Remembers the first link or structural set that holds the block; a second one is the
        // failure. A block in S1 and S2, in that list order, is reported with S1 first and S2
        // second, while a block in S1 alone passes.
        Set* first = nullptr;
        ForEachRootSet(root, [&](Set* s) {
            if (s->kind != LinkSet && s->kind != StructuralSet) return true;
            if (!SetContains(s, &n->base.base.base)) return true;
            if (!first) {
                first = s;
                return true;
            }
            // The three names go in through a single arg call, so a name that itself contains %2
            // stays as it is, which chained calls would not ensure.
            failure = EntryTr("Block \"%1\" is included in more than one set:\nfirst set: \"%2\" \nsecond set: \"%3\".")
                          .arg(QString::fromUtf8(n->name ? n->name : ""), QString::fromUtf8(first->name ? first->name : ""),
                               QString::fromUtf8(s->name ? s->name : ""));
            return false;
        });
    }
    return failure;
}

// Turns a check's message into its verdict: a non-empty one is shown and gives true, an empty one
// gives false without any dialog.
bool Refused(const QString& failure) {
    g_camCheckFailed = !failure.isEmpty();
    if (g_camCheckFailed) Critical(failure);
    return g_camCheckFailed;
}

}  // namespace

bool CheckNestedCamBlocks() { return Refused(NestedCamBlocksFailure()); }

bool CheckCamBlockSets() { return Refused(CamBlockSetsFailure()); }

bool CamChecksRefuse() {
    Root* root = CurrentModelRoot();
    // Declared outside the inner block because the message must outlive the object that keeps the
    // blocks closed.
    QString failure;
    {
        // A K-of-N solve decides on the model's blocks with the opened ones closed: that is the
        // structure judged, and the message is shown once they are open again.
        BlocksClosedForKofN closed(root);
        failure = NestedCamBlocksFailure();
        // The second check runs only when the first passed, so at most one message is shown.
        if (failure.isEmpty()) failure = CamBlockSetsFailure();
        closed.Reopen(true);
    }
    return Refused(failure);
}

Set* FindCamStructuralSet() {
    Root* root = CurrentModelRoot();
    if (!root || !root->topGraph) return nullptr;
    Set* found = nullptr;
    // The outer walk is over the sets, so when several of them are named by blocks, the first in
    // the root's set list wins, whatever the order of the blocks.
    ForEachRootSet(root, [&](Set* s) {
        if (s->kind != StructuralSet || !s->name) return true;
        for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
            if (!ObjIsA(n, ClassBlock)) continue;
            auto* block = reinterpret_cast<Block*>(n);
            if (block->rationalize && block->camSet && std::strncmp(block->camSet, s->name, 256) == 0) {
                found = s;
                return false;
            }
        }
        return true;
    });
    return found;
}

namespace {
// The sets the capital asset options listed, with the model they belong to: a list left from another
// model is never walked.
struct KofNSetList {
    Root* root = nullptr;
    std::vector<Set*> sets;
};
KofNSetList& CamSetList() {
    static KofNSetList list;
    return list;
}
}  // namespace

void SetKofNCamSets(const std::vector<Set*>& sets) {
    CamSetList().root = CurrentModelRoot();
    CamSetList().sets = sets;
}

const std::vector<Set*>& KofNCamSets() {
    static const std::vector<Set*> none;
    // The test for a stored root keeps a list set without a model from matching while there still
    // is none. The reference stays valid, but the contents behind it change with the next set or
    // clear.
    return CamSetList().root && CamSetList().root == CurrentModelRoot() ? CamSetList().sets : none;
}

void ClearKofNCamSets() { CamSetList() = KofNSetList{}; }

void CreateCamDataForSets() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    for (Set* s : KofNCamSets()) {
        // A set that already has records is passed over whole, so its target and limits stay as
        // they are and a second call adds nothing.
        if (s->kind != StructuralSet || s->camFirst) continue;
        s->target = 0;
        // With 12 periods a set gets 12 records in period order. A record that cannot be made ends
        // the work on this set only; the next set is still tried.
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            if (!AppendCamData(s, p->name)) break;
    }
}

CAMdata* AppendCamData(Set* set, const char* periodName) {
    auto* cam = CreateObjectAs<CAMdata>(ClassCAMdata);
    if (!cam) return nullptr;
    LSSetString(&cam->name, periodName);
    cam->maxOpenings = cam->maxClosings = 0;
    cam->base.prev = reinterpret_cast<LoadSave*>(set->camLast);
    cam->base.next = nullptr;
    // The old tail must be linked to the new record before camLast moves on. An empty list has no
    // tail, so the record becomes its head as well.
    if (set->camLast) set->camLast->base.next = reinterpret_cast<LoadSave*>(cam);
    else set->camFirst = cam;
    set->camLast = cam;
    return cam;
}

// Stored as 1 or 0 in the current model's settings; without a model the call has no effect.
void SetUseIisFinder(bool on) {
    if (Root* root = CurrentModelRoot()) root->solve.useIISFinder = on ? 1 : 0;
}

void SetSolveWithRiskCost(bool on) {
    if (Root* root = CurrentModelRoot()) root->solve.riskCostModel = on ? 1 : 0;
}
