// The load and save prologue and epilogue with the console's null display: node, list and attach
// orders, save flags, precisions, the default currencies and the cost update. The window work and
// the steps of the libraries above (solver, scenarios, alerts, KPIs, views, tree) come through the
// registered window hooks and load steps.
#include "kernel/queries.h"
#include "symfile/symprolog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_set>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/associations.h"
#include "kernel/backups.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "kernel/blocks.h"
#include "kernel/subgraph.h"
#include "kernel/views.h"
#include "kernel/classids.h"
#include "symfile/filekind.h"
#include "symfile/symblocks.h"
#include "symfile/symfields.h"
#include "symfile/symfixups.h"
#include "symfile/symnumber.h"
#include "symfile/symprogress.h"
#include "console/hooks.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"

namespace {

bool g_savingModel = false;
bool g_saveInProgress = false;

const char* NameOrNull(const char* name) { return name != nullptr ? name : "NULL"; }

bool IsModelKind(int kind) {
    return kind == kFileKindModel || kind == kFileKindReport || kind == kFileKindSymGz || kind == kFileKindSymgz;
}

// Case-sensitive test of the name's end (".imp.gz" does not end in "imp").
bool EndsWith(const char* name, const char* suffix) {
    if (name == nullptr) return false;
    const size_t n = std::strlen(name);
    const size_t s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

int CompareText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : ""); }

const Node* NodeOf(const void* entry) { return *static_cast<const Node* const*>(entry); }

int CompareNodePosition(const void* a, const void* b) {
    const Node* x = NodeOf(a);
    const Node* y = NodeOf(b);
    if (x->y != y->y) return x->y < y->y ? -1 : 1;
    if (x->x != y->x) return x->x < y->x ? -1 : 1;
    return 0;
}

int CompareNodeName(const void* a, const void* b) { return CompareText(NodeOf(a)->name, NodeOf(b)->name); }

// Inputs (direction set) first, then by the attach point's name.
int CompareAttachLink(const void* a, const void* b) {
    const Attach* x = (*static_cast<const AttachLink* const*>(a))->attach;
    const Attach* y = (*static_cast<const AttachLink* const*>(b))->attach;
    const int dx = x != nullptr && x->direction != 0;
    const int dy = y != nullptr && y->direction != 0;
    if (dx != dy) return dx > dy ? -1 : 1;
    return CompareText(x != nullptr ? x->name : nullptr, y != nullptr ? y->name : nullptr);
}

const char* FromNodeName(const Arc* arc) {
    return arc->fromLink != nullptr && arc->fromLink->node != nullptr ? arc->fromLink->node->name : nullptr;
}

// Incoming arcs by the name of the node they come from, then by their commodity's name.
int CompareInArc(const void* a, const void* b) {
    const Arc* x = *static_cast<const Arc* const*>(a);
    const Arc* y = *static_cast<const Arc* const*>(b);
    if (int c = CompareText(FromNodeName(x), FromNodeName(y))) return c;
    return CompareText(x->commodity != nullptr ? x->commodity->name : nullptr,
                       y->commodity != nullptr ? y->commodity->name : nullptr);
}

// Commodities of one name, which their ids tell apart, go without an id first and then by id. A new
// commodity goes to the front of the list, so their list order is the reverse of the load's, and
// without this every save of a reloaded model would swap them.
int CompareCommodityName(const void* a, const void* b) {
    const Commodity* x = *static_cast<const Commodity* const*>(a);
    const Commodity* y = *static_cast<const Commodity* const*>(b);
    if (int c = CompareText(x->name, y->name)) return c;
    const bool xId = x->commodityId != nullptr && x->commodityId[0] != 0;
    const bool yId = y->commodityId != nullptr && y->commodityId[0] != 0;
    if (xId != yId) return xId ? 1 : -1;
    return CompareText(x->commodityId, y->commodityId);
}

int CompareSetName(const void* a, const void* b) {
    return CompareText((*static_cast<const Set* const*>(a))->name, (*static_cast<const Set* const*>(b))->name);
}

template <class T>
void SortList(T** first, T** last, LinkCompareFn compare) {
    SortLinkList(reinterpret_cast<LoadSave**>(first), reinterpret_cast<LoadSave**>(last), compare);
}


void SortGraphByPosition(Graph* graph) {
    if (graph == nullptr) return;
    SortList(&graph->firstNode, &graph->lastNode, CompareNodePosition);
    for (Node* node = graph->firstNode; node != nullptr; node = NextNode(node))
        if (node->base.base.base.classId == ClassBlock) SortGraphByPosition(reinterpret_cast<Block*>(node)->graph);
}

// The incoming arcs are chained through inNext/inPrev, not through the list links.
void SortInArcs(Node* node) {
    if (node->inFirst == nullptr) return;
    auto** head = reinterpret_cast<LoadSave**>(&node->inFirst);
    SortChain(head, offsetof(Arc, inNext), CompareInArc);
    Arc* previous = nullptr;
    for (Arc* arc = node->inFirst; arc != nullptr; arc = arc->inNext) {
        arc->inPrev = previous;
        previous = arc;
    }
    node->inLast = previous;
}

void SortGraphByName(Graph* graph) {
    if (graph == nullptr) return;
    SortList(&graph->firstNode, &graph->lastNode, CompareNodeName);
    for (Node* node = graph->firstNode; node != nullptr; node = NextNode(node)) {
        SortList(&node->attachFirst, &node->attachLast, CompareAttachLink);
        SortInArcs(node);
        if (node->base.base.base.classId == ClassBlock) SortGraphByName(reinterpret_cast<Block*>(node)->graph);
    }
}

bool HasCurrencyCode(Root* root, const char* code) {
    for (Currency* c = root->currencyFirst; c != nullptr; c = reinterpret_cast<Currency*>(c->base.next))
        if (c->code != nullptr && std::strncmp(c->code, code, static_cast<size_t>(MaxStringLength)) == 0) return true;
    return false;
}

struct DuplicateSearch {
    std::unordered_set<std::string> keys;
    std::vector<const char*>* names;
};

std::string KeyOf(const char* text) {
    std::string key = text != nullptr ? text : "";
    if (key.size() > static_cast<size_t>(MaxStringLength)) key.resize(static_cast<size_t>(MaxStringLength));
    return key;
}

void NoteKey(DuplicateSearch* search, const char* key, const char* name) {
    if (search->keys.insert(KeyOf(key)).second) return;
    const char* shown = name != nullptr ? name : "";
    for (const char* known : *search->names)
        if (std::strcmp(known, shown) == 0) return;
    search->names->push_back(shown);
}

int NoteNodeKey(void* context, void* object) {
    const Node* node = static_cast<const Node*>(object);
    const char* id = node->integrationId;
    const bool hasId = id != nullptr && id[0] != 0 && std::strcmp(id, "undefined") != 0;
    NoteKey(static_cast<DuplicateSearch*>(context), hasId ? id : node->name, node->name);
    return 0;
}

int NoteArcKey(void* context, void* object) {
    const Arc* arc = static_cast<const Arc*>(object);
    NoteKey(static_cast<DuplicateSearch*>(context), arc->name, arc->name);
    return 0;
}


}  // namespace

void ShowModelInDisplay(GDisplayWidget* display, Root* root) {
    if (display != nullptr && root != nullptr && SymLoadWindowHooks().showModelInDisplay != nullptr)
        SymLoadWindowHooks().showModelInDisplay(display, root);
}

void RepaintDisplay(GDisplayWidget* display) {
    if (display != nullptr && SymLoadWindowHooks().repaintDisplay != nullptr) SymLoadWindowHooks().repaintDisplay(display);
}

bool IsSavingModel() { return g_savingModel; }
void SetSavingModel(bool saving) { g_savingModel = saving; }
bool IsSaveInProgress() { return g_saveInProgress; }
void SetSaveInProgress(bool saving) { g_saveInProgress = saving; }

bool FindDuplicateNodeNames(Root* root, std::vector<const char*>* names) {
    names->clear();
    DuplicateSearch search{{}, names};
    // Clashes among the sets themselves are not reported: only their names are keys.
    for (Set* set = root->setFirst; set != nullptr; set = reinterpret_cast<Set*>(set->base.base.next))
        if (set->kind != BlockSet) search.keys.insert(KeyOf(set->name));
    if (root->topGraph != nullptr) {
        ForEachNode(root->topGraph, NoteNodeKey, &search);
        if (InReportMode() && GetFileKind() == kFileKindReport) ForEachArc(root->topGraph, NoteArcKey, &search);
    }
    return !names->empty();
}

std::vector<Set*>& ExpandedBlocks() {
    static std::vector<Set*> sets;
    return sets;
}

void LoadProlog(GDisplayWidget* display, Root* root, const char* name, bool importing) {
    LogPrintf("LoadProlog: about to load over top of \"%s\"\n", NameOrNull(name));
    SymResetSmallValueCount();
    SymSetCurrencyAmountsRead(0);
    SymSetAmountsReadGiveTheModel(!importing);
    ForgetBlocksClosedByLoad();
    // The replace backups point into the model that the load replaces or changes.
    ClearObjBackups();
    if (display != nullptr && SymLoadWindowHooks().loadProlog != nullptr)
        SymLoadWindowHooks().loadProlog(display, root, importing);
    // A load replaces the model's currencies and risk strategies; an import keeps them.
    if (!InReportMode()) {
        DeleteAllCurrencies(importing);
        DeleteAllRiskStrategies(importing);
        if (!importing) {
            RiskListData::instance()->clear();
            RiskListData::instance()->addNoRiskStrategy();
        }
    }
    const SymLoadContext context{display, root, name, importing, InReportMode()};
    for (SymLoadHook step : LoadSaveHooks().loadProlog) step(context);
}

SymLoadSaveHooks& LoadSaveHooks() {
    static SymLoadSaveHooks hooks;
    return hooks;
}

bool IsImpFileName(const char* name) { return EndsWith(name, "imp"); }

std::vector<SymLoadStep>& LoadEpilogSteps() {
    static std::vector<SymLoadStep> steps;
    return steps;
}

std::vector<SymLoadStep>& ModelLoadResetSteps() {
    static std::vector<SymLoadStep> steps;
    return steps;
}

void AddLoadEpilogStep(SymLoadStep step) {
    if (step != nullptr) LoadEpilogSteps().push_back(step);
}

void AddModelLoadResetStep(SymLoadStep step) {
    if (step != nullptr) ModelLoadResetSteps().push_back(step);
}

void ResetModelTables() {
    // The units and their usage maps belong to the model: the next one starts with "Default_UOM".
    UOMManager::reset();
    RiskListData::instance()->clear();
    RiskListData::instance()->addNoRiskStrategy();
    FreeCurrencyCodeTable();
    SymClearLastObjectCaches();
    for (SymLoadStep step : ModelLoadResetSteps()) step();
}

void LoadEpilog(GDisplayWidget* display, Root* root, const char* name) {
    // However the load's end is left, no bucket bits stay waiting for a walk of this root.
    struct DeferredClearScope {
        ~DeferredClearScope() {
            EndDeferredBucketFlagClear();
            ClearDeferredBucketFlags();
        }
    } deferredClear;
    const bool reportMode = InReportMode();
    FreeAllQueries(root);
    LogPrintf("LoadEpilog: %d values less than e-8 have been set to zero. \n", SymSmallValueCount());
    LogPrintf("LoadEpilog: finished loading \"%s\"\n", NameOrNull(name));
    // A model file writes its blocks' members at open positions; an import (a saved selection)
    // writes them relative to their block already.
    if (IsModelKind(GetFileKind())) MakeLoadedBlockMembersRelative(root);
    else ForgetBlocksClosedByLoad();
    if (IsModelKind(GetFileKind())) {
        // Nothing draws while the saved view closes the blocks again. The buckets' part of the
        // selection and marks clear is done by the cost walk below, which fetches every bucket
        // anyway; nothing before it reads those bits, and the display clears them first.
        ViewDisplayDetached detached;
        BeginDeferredBucketFlagClear();
        RestoreBlockContext(root);
        EndDeferredBucketFlagClear();
    }
    SortGraphByPosition(root->topGraph);

    RebuildAllSetIndexes();
    SetPrecision(static_cast<uint32_t>(root->precision));
    SetCurrencyPrecision(static_cast<uint32_t>(root->currencyPrecision));
    const bool guiUpdates = ConsoleHooks().guiUpdates == nullptr || ConsoleHooks().guiUpdates();
    if (display != nullptr && guiUpdates) {
        ClearDeferredBucketFlags();
        if (SymLoadWindowHooks().loadEpilog != nullptr) SymLoadWindowHooks().loadEpilog(display, root, name);
        if (name != nullptr && !EndsWith(name, GetFileKindExtension(kFileKindScenario))) SetDocumentModified(false);
        ShowModelInDisplay(display, root);
        RepaintDisplay(display);
    }

    UnregisterAllChangeHandlers();
    RekeyAllAssociations(root);
    // The solver's side: its discard-basis flag, the flag that it holds a generated problem, and
    // the default CAM set, before the costs are recomputed.
    for (SymLoadStep step : LoadEpilogSteps()) step();

    GiveDefaultCurrencies(root, reportMode);

    const bool recompute = name == nullptr || !EndsWith(name, "imp") || root->updatePerImport != 0;
    UpdateModelCosts(recompute);
    ClearDeferredBucketFlags();  // when no cost walk took them
    UpdateAllOpenQueries();
    // The alerts, the scenario event ranges and the KPIs of a solved model.
    const SymLoadContext context{display, root, name, false, reportMode};
    for (SymLoadHook step : LoadSaveHooks().loadEpilog) step(context);
    LogPrintf("LoadEpilog: call ended");
}

void GiveDefaultCurrencies(Root* root, bool reportMode) {
    if (root == nullptr) return;
    if (root->currencyFirst == nullptr) ResetCurrencies();
    if (!reportMode && root->baseCurrency != nullptr && root->baseCurrency[0] != 0 &&
        !HasCurrencyCode(root, root->baseCurrency))
        CreateBaseDefaultCurrency(root->baseCurrency);
}

void UpdateModelCosts(bool update) {
    // The rates first: the profit fields do not read them, the conversion does.
    FixZeroCurrencyRates();
    if (!update) {
        // The marks of the kinds of amount a model file gave its objects are for the walk below.
        if (SymAmountsReadGiveTheModel() && SymCurrencyAmountsRead() != 0) SymForgetAmountsGiven(CurrentModelRoot());
        return;
    }
    // Profit fields, currency amounts and profit fields again, in one walk over the objects; the
    // log still names the three steps.
    LogPrintf("LoadEpilog: update profitFields");
    LogPrintf("LoadEpilog: update cost values");
    LogPrintf("LoadEpilog: update costs");
    Root* root = CurrentModelRoot();
    const bool convert = root != nullptr && root->baseCurrency != nullptr;
    // The amounts a file gave stay as given: a model file with amounts of one kind only (a connector
    // refresh writes the base amounts of a currency model) has the other kind computed from them;
    // one with both kinds does so per node and arc, for those whose lines gave one kind only; with
    // both kinds on an object, or none, and after an import (whose lines converted their objects as
    // they were read), the model's setting says which kind counts.
    const bool whole = SymAmountsReadGiveTheModel();
    int direction = 0;
    if (convert) {
        const uint32_t given = whole ? SymCurrencyModeOfAmounts(SymCurrencyAmountsRead()) : 0;
        direction = given != 0 ? static_cast<int>(given) : root->currencyModel != 0 ? 1 : 2;
    }
    GivenAmounts marks = GivenAmounts::Unmarked;
    if (whole && SymCurrencyAmountsRead() != 0)
        marks = SymCurrencyAmountsRead() == (kBaseAmountRead | kCurrencyAmountRead) ? GivenAmounts::Decide
                                                                                    : GivenAmounts::Marked;
    struct Walk {
        int direction;
        uint32_t clearBits;
        GivenAmounts marks;
    } walk{direction, 0, marks};
    // The bucket bits a load's restore left to this walk: it meets every bucket the clear would,
    // as long as every arc sits in both its graph's list and its destination's incoming list.
    if (root != nullptr && root->topGraph != nullptr && ArcsLinkedOnOneSide() == 0)
        walk.clearBits = TakeDeferredBucketFlags(root);
    // Without the GUI's cost windows the per-type cost totals are summed in the same walk.
    RecomputeModelCostsInWalk(
        [](void* context, int (*addCosts)(void*, void*)) {
            const auto* w = static_cast<Walk*>(context);
            UpdateProfitFieldsAndCurrency(w->direction, addCosts, w->clearBits, w->marks);
        },
        &walk);
}

namespace {
// What SaveProlog set aside of an "unblocksets" until SaveEpilog.
KeptBlockContext g_keptBySave;
}  // namespace

void SaveProlog(GDisplayWidget* display, Root* root, const char* name) {
    SetSaveInProgress(true);
    // The list belongs to this save only: sets of an earlier save may be gone.
    ExpandedBlocks().clear();
    PurgeAllSets(root);
    LogPrintf("SaveProlog: saving \"%s\"\n", NameOrNull(name));
    if (display != nullptr) {
        SetSavingModel(true);
        if (SymLoadWindowHooks().saveProlog != nullptr) SymLoadWindowHooks().saveProlog(display, root);
    }
    if (IsModelKind(GetFileKind())) {
        SetCurrentModelRoot(root);
        LogPrintf("SaveProlog: SaveBlockContext");
        // The save's own context goes into the slot "unblocksets" fills; what an "unblocksets" kept
        // there waits for its "reblocksets", so the save puts it back at its end.
        g_keptBySave = SetAsideBlockContext(root);
        SaveBlockContext(root);
        ExpandedBlocks().clear();
        LogPrintf("SaveProlog: ReblockAll");
        ReblockAll();
        // Blocks inside blocks reach the top level one level per walk.
        for (bool expanded = true; expanded && root->topGraph != nullptr;) {
            expanded = false;
            std::vector<Block*> blocks;
            for (Node* node = root->topGraph->firstNode; node != nullptr; node = NextNode(node))
                if (node->base.base.base.classId == ClassBlock) blocks.push_back(reinterpret_cast<Block*>(node));
            // By name, so that the file does not depend on the order the nodes had in memory.
            std::stable_sort(blocks.begin(), blocks.end(),
                             [](const Block* a, const Block* b) { return CompareText(a->base.name, b->base.name) < 0; });
            for (Block* block : blocks) {
                Set* set = block->blockSet;
                if (GdUnblock(nullptr, block) == nullptr) continue;
                if (set != nullptr) ExpandedBlocks().push_back(set);
                expanded = true;
            }
        }
    }
    if (GetFileKind() != kFileKindReport) SortGraphByName(root->topGraph);
    SortList(&root->setFirst, &root->setLast, CompareSetName);
    SortList(&root->commodityFirst, &root->commodityLast, CompareCommodityName);
    SortList(&root->viewFirst, &root->viewLast, CompareSetName);
    LogPrintf("SaveProlog: finished");
}

void SaveEpilog(GDisplayWidget* display, Root* root, const char* name, bool written) {
    LogPrintf("SaveEpilog: finished saving \"%s\"\n", NameOrNull(name));
    if (display != nullptr) {
        SetSavingModel(false);
        if (SymLoadWindowHooks().saveEpilog != nullptr) SymLoadWindowHooks().saveEpilog(display, root, name, written);
    }
    if (IsModelKind(GetFileKind())) {
        LogPrintf("SaveEpilog: calling RestoreBlockContext");
        RestoreBlockContext(root);
        if (g_keptBySave.root == root) PutBackBlockContext(g_keptBySave);
        g_keptBySave = KeptBlockContext{};
    }
    ExpandedBlocks().clear();
    // After the blocks are back as they were: closing them again is no change of the saved model.
    SetDocumentModified(false);
    SetSaveInProgress(false);
    LogPrintf("SaveEpilog: finsihed SaveEpilog");
}
