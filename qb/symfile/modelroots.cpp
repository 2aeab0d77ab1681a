// CreateModelRoot and DestroyModelRoot: the order of a root's teardown, which indexes and tables
// outside the object walk must be released before the delete walk.
#include "symfile/modelroots.h"

#include "kernel/periods.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/modelprofile.h"
#include "console/hooks.h"
#include "console/paths.h"
#include "kernel/views.h"
#include "symfile/filekind.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"

namespace {
constexpr uint32_t kEventAdded = 2;
constexpr uint32_t kEventAboutToDelete = 4;
constexpr uint32_t kEventDeleted = 8;
}  // namespace

namespace {

// The roots holding the list heads of a model root, each with that model root.
struct Share {
    Root* report;
    Root* model;
};
std::vector<Share>& Shares() {
    static std::vector<Share> shares;
    return shares;
}

void DropSharedLists(Root* root) {
    root->currencyFirst = root->currencyLast = nullptr;
    root->riskFirst = root->riskLast = nullptr;
}

void CopyListHeads(const Root* from, Root* to) {
    to->currencyFirst = from->currencyFirst;
    to->currencyLast = from->currencyLast;
    to->riskFirst = from->riskFirst;
    to->riskLast = from->riskLast;
}

// The two lists change only through the current root, so the current root holds the heads of its
// group (a model root and the roots sharing its lists): the others take them over when it stops being
// current, or before one of the group is freed.
void CopySharedHeads(Root* from) {
    if (from == nullptr) return;
    Root* model = from;
    for (const Share& s : Shares())
        if (s.report == from) model = s.model;
    const auto take = [from](Root* to) {
        if (to != from) CopyListHeads(from, to);
    };
    bool grouped = false;
    for (const Share& s : Shares()) {
        if (s.model != model) continue;
        take(s.report);
        grouped = true;
    }
    if (grouped) take(model);
}

// Before root is freed: its own shared heads go, and the heads of the roots sharing its lists.
void ForgetSharing(Root* root) {
    CopySharedHeads(CurrentModelRoot());
    std::vector<Share>& shares = Shares();
    for (auto it = shares.begin(); it != shares.end();) {
        if (it->report == root || it->model == root) {
            DropSharedLists(it->report);
            it = shares.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

bool SharesModelLists(const Root* root) {
    if (root == nullptr) return false;
    for (const Share& s : Shares())
        if (s.report == root) return true;
    return false;
}

Root* SharedModelRoot(const Root* root) {
    if (root == nullptr) return nullptr;
    for (const Share& s : Shares())
        if (s.report == root) return ModelRootAlive(s.model) ? s.model : nullptr;
    return nullptr;
}

bool ReplacePatternRoot(Root* pattern) {
    Root* model = nullptr;
    for (const Share& s : Shares())
        if (s.report == pattern) model = s.model;
    if (model == nullptr) return false;
    Root* fresh = nullptr;
    CreateModelRoot(fresh);
    if (fresh == nullptr) return false;
    ShareModelLists(fresh, model);
    // Made current before the old pattern goes, so that its destruction is no current root's: the
    // model's document record, open queries and tables stay as they are.
    SetCurrentModelRoot(fresh);
    DestroyModelRoot(pattern);
    return true;
}

void ShareModelLists(Root* report, Root* model) {
    if (report == nullptr || model == nullptr || report == model) return;
    SetRootLeavingHook(CopySharedHeads);
    CopySharedHeads(CurrentModelRoot());
    CopyListHeads(model, report);
    std::vector<Share>& shares = Shares();
    const auto same = [report](const Share& s) { return s.report == report; };
    shares.erase(std::remove_if(shares.begin(), shares.end(), same), shares.end());
    shares.push_back({report, model});
}

ModelRootServiceHooks& ModelRootHooks() {
    static ModelRootServiceHooks hooks;
    return hooks;
}

namespace {
std::unordered_set<const Root*>& LiveRoots() {
    static std::unordered_set<const Root*> roots;
    return roots;
}
}  // namespace

bool ModelRootAlive(const Root* root) { return root != nullptr && LiveRoots().count(root) != 0; }

void RestoreCurrentModelRoot(Root* saved) {
    if (saved == nullptr || ModelRootAlive(saved)) SetCurrentModelRoot(saved);
}

void CreateModelRoot(Root*& place) {
    place = CreateRootObject();
    if (place != nullptr) LiveRoots().insert(place);
    if (place != nullptr) NotifyObjChanged(place, kEventAdded, nullptr);
}

void DestroyModelRoot(Root*& place) {
    Root* root = place;
    if (root == nullptr) return;
    NotifyObjChanged(root, kEventAboutToDelete, nullptr);
    if (BlockHooks().rootGoing) BlockHooks().rootGoing(root);
    ForgetSharing(root);
    if (CurrentModelRoot() == root) {
        // The display shows no graph and lets go of the old model's objects before they are freed.
        if (BlockHooks().modelDropped) BlockHooks().modelDropped();
        CloseAllQueries();
        if (ModelRootHooks().currentRootDestroyed) ModelRootHooks().currentRootDestroyed(root);
        // Nothing may go on with the freed root.
        SetCurrentModelRoot(nullptr);
    }
    ModelProfileManager::instance()->removeProfile(root);
    // Purges every set (DropSetIndex), so tombstones held only by member lists go before the walk.
    PurgeAllSets(root);
    DropSetIndex(root);
    const bool display = ModelRootHooks().displayExists && ModelRootHooks().displayExists();
    if (!display) FreeCurrencyCodeTable();
    // The unit tables, lookup indexes, open queries and per-object records.
    DropRootIndexes(root);
    NotifyObjChanged(root, kEventDeleted, nullptr);
    LiveRoots().erase(root);
    LSDeleteObjAll(LSTable(), root);
    place = nullptr;
    // The commodity list keeps the commodities of the root it was filled from (the current one, or a
    // report's pattern before it was replaced) until it is refilled: File > New loads nothing.
    if (ConsoleHooks().refreshCommodityList) ConsoleHooks().refreshCommodityList();
}

void ReplaceWithNewModel(GDisplayWidget* display) {
    SetFileKind(kFileKindModel);
    Root* current = CurrentModelRoot();
    const std::string oldPath = GetModelPath().toStdString();
    LoadProlog(display, current, oldPath.c_str(), false);
    DestroyModelRoot(current);
    Root* fresh = nullptr;
    CreateModelRoot(fresh);
    SetCurrentModelRoot(fresh);
    if (ModelRootHooks().modelRootReplaced) ModelRootHooks().modelRootReplaced(fresh);
    // Units, risk strategies ("No Risk" again), currency codes, the reader's caches and the registered
    // resets (groups, report queries).
    ResetModelTables();
    SetModelPath(MakeUntitledFileName(kFileKindModel));
    if (PeriodHooks().updateWindowTitle) PeriodHooks().updateWindowTitle();
    const std::string path = GetModelPath().toStdString();
    LoadEpilog(display, fresh, path.c_str());
    if (BlockHooks().modelShown) BlockHooks().modelShown();
    ModelProfileManager::instance()->createProfile();
    HideIntegrationFields();
}

bool SymNewModel(Root* root, char** args) {
    (void)args;
    // In a report's pattern the pattern starts again; the working model and the tables it shares with
    // the pattern (units, risk strategies, currencies) are not the pattern's to reset.
    if (!ReplacePatternRoot(root)) ReplaceWithNewModel(nullptr);
    // The reader goes on with the new root, never with the freed one.
    SymNoteModelReplaced();
    return true;
}
