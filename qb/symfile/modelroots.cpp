// CreateModelRoot and DestroyModelRoot: the order of a root's teardown, which indexes and tables
// outside the object walk must be released before the delete walk.
#include "symfile/modelroots.h"

#include "console/modelprofile.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"

namespace {
constexpr uint32_t kEventAdded = 2;
constexpr uint32_t kEventAboutToDelete = 4;
constexpr uint32_t kEventDeleted = 8;
}  // namespace

ModelRootServiceHooks& ModelRootHooks() {
    static ModelRootServiceHooks hooks;
    return hooks;
}

void CreateModelRoot(Root*& place) {
    place = CreateRootObject();
    if (place != nullptr) NotifyObjChanged(place, kEventAdded, nullptr);
}

void DestroyModelRoot(Root*& place) {
    Root* root = place;
    if (root == nullptr) return;
    NotifyObjChanged(root, kEventAboutToDelete, nullptr);
    if (CurrentModelRoot() == root) {
        CloseAllQueries();
        if (ModelRootHooks().displayShowsNoGraph) ModelRootHooks().displayShowsNoGraph();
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
    LSDeleteObjAll(LSTable(), root);
    place = nullptr;
}
