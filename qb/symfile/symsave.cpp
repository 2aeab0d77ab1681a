// SymSaveModel: the header, the records in the order the reader needs them (the libraries above add
// theirs at their save places), the save progress and the writer's one error exit.
#include "symfile/symsave.h"
#include "symfile/symmatchrecords.h"
#include "symfile/symfindqueries.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/general_commands.h"
#include "console/hooks.h"
#include "console/log.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symfields.h"
#include "symfile/symarcs.h"
#include "symfile/symassoc.h"
#include "symfile/symcurrency.h"
#include "symfile/symnodes.h"
#include "symfile/symroot.h"
#include "symfile/symunits.h"
#include "symfile/symperiods.h"
#include "symfile/symprogress.h"
#include "symfile/symprolog.h"
#include "symfile/symwrite.h"
#include "symfile/symcam.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsets.h"
#include "symfile/symviews.h"
#include "kernel/blocks.h"

namespace {

constexpr int32_t kNoProgress = 2147483647;
constexpr int32_t kProgressThreshold = 1000;

SymSaveCounters g_counters{0, kNoProgress, 0, 0};

// The number and currency precisions of the model being written, for the length of one save; the
// previous ones come back afterwards, so that saving another model (a report pattern) leaves the
// shown model's number formats alone.
class SavePrecisionScope {
public:
    explicit SavePrecisionScope(const Root* root) : precision_(GetPrecision()), currency_(GetCurrencyPrecision()) {
        SetPrecision(static_cast<uint32_t>(root->precision));
        SetCurrencyPrecision(static_cast<uint32_t>(root->currencyPrecision));
    }
    ~SavePrecisionScope() {
        SetPrecision(precision_);
        SetCurrencyPrecision(currency_);
    }
    SavePrecisionScope(const SavePrecisionScope&) = delete;
    SavePrecisionScope& operator=(const SavePrecisionScope&) = delete;

private:
    uint32_t precision_;
    uint32_t currency_;
};

template <class T>
T* NextInList(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}


int WriteNodeCallback(void* context, void* object) {
    SymSaveNode(static_cast<SaveFileManager*>(context), static_cast<Node*>(object));
    return 0;
}

int WriteArcCallback(void* context, void* object) {
    SymSaveArc(static_cast<SaveFileManager*>(context), static_cast<Arc*>(object));
    return 0;
}

// "addperiod", its basis status and all its fields.
void WritePeriods(SaveFileManager* manager, Root* root) {
    for (Period* period = root->firstPeriod; period != nullptr; period = NextInList(period)) {
        SymPuts("addperiod", manager);
        WriteBucketStat(manager, period);
        SymWriteFields(manager, period, 0, SymFieldCount(period), false);
        SymPutc('\n', manager);
        SymSaveProgressStep();
    }
    manager->endGroup();
}

std::vector<SymSaveStep>& SaveSteps(SymSavePlace place) {
    static std::vector<SymSaveStep> steps[5];
    return steps[static_cast<int>(place)];
}

// The blocks the save prologue opened, closed again: inner blocks first, so that a block's line
// finds the blocks inside it already made. Each: its inner nodes' membership lines, "blockset", its
// own node lines.
void WriteExpandedBlocks(SaveFileManager* manager, Root* root) {
    const std::vector<Set*>& sets = ExpandedBlocks();
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        Set* set = *it;
        if (set->kind != BlockSet || set->block == nullptr) continue;
        Block* block = set->block;
        // In text order, as the set members are, so that the file does not depend on creation order.
        std::vector<std::string> lines;
        if (block->graph != nullptr)
            for (Node* node = block->graph->firstNode; node != nullptr; node = NextInList(node))
                if (std::string line = SetMemberLine(set, node); !line.empty()) lines.push_back(std::move(line));
        std::stable_sort(lines.begin(), lines.end());
        for (const std::string& line : lines) {
            SymPuts(line.c_str(), manager);
            SymSaveProgressStep();
        }
        const std::string name = symrec::Quotable(block->base.name);
        SymPrintf(manager, "blockset \"%s\"\n", name.c_str());
        SymSaveNode(manager, &block->base);
        manager->endGroup();
    }
    (void)root;
}

void WriteSaveBody(Root* root, SaveFileManager* manager, bool patternSave) {
    if (!patternSave) {
        LogPrintf("SymSave: write Root");
        SymSaveRoot(manager, root, false, false);
        LogPrintf("SymSave: write uom");
        SymSaveUoms(manager);
        LogPrintf("SymSave: write batch sequence");
        SymSaveBatchScripts(manager);
        // The alert configurations.
        RunSymSaveSteps(SymSavePlace::AfterBatchScripts, manager);
    }

    LogPrintf("SymSave: write commodity");
    for (Commodity* commodity = root->commodityFirst; commodity != nullptr; commodity = NextInList(commodity)) {
        SymWriteCommodity(manager, commodity);
        SymSaveProgressStep();
    }
    manager->endGroup();
    if (!patternSave) {
        LogPrintf("SymSave: write commodity groups");
        RunSymSaveSteps(SymSavePlace::AfterCommodities, manager);
    }

    LogPrintf("SymSave: write periods");
    WritePeriods(manager, root);

    if (!patternSave) {
        LogPrintf("SymSave: write period groups");
        RunSymSaveSteps(SymSavePlace::AfterPeriods, manager);
        LogPrintf("SymSave: write currency");
        if (root->currencyFirst != nullptr) {
            const uint32_t precision = GetPrecision();
            SetPrecision(GetCurrencyPrecision());
            try {
                for (Currency* c = root->currencyFirst; c != nullptr; c = NextInList(c)) SymSaveCurrency(manager, c);
            } catch (...) {
                SetPrecision(precision);
                throw;
            }
            SetPrecision(precision);
        }
        LogPrintf("SymSave: write risks");
        for (RiskStrategy* s = root->riskFirst; s != nullptr; s = NextInList(s)) SymSaveRiskStrategy(manager, s);
        LogPrintf("SymSave: write Reports");
        RunSymSaveSteps(SymSavePlace::Reports, manager);
    }

    // Blocks are written from the expanded-block list, never by the node walk.
    SetSymBlockWriting(false);
    if (root->topGraph != nullptr) {
        LogPrintf("SymSave: write nodes");
        ForEachNode(root->topGraph, WriteNodeCallback, manager);
        LogPrintf("SymSave: write arcs");
        ForEachArc(root->topGraph, WriteArcCallback, manager);
    }
    SetSymBlockWriting(true);
    if (!patternSave) {
        LogPrintf("SymSave: block up all");
        ReblockAll();
        LogPrintf("SymSave: write blocks");
        WriteExpandedBlocks(manager, root);
        LogPrintf("SymSave: write sets and CAM data");
        SymWriteSets(manager, root);
        LogPrintf("SymSave: write views");
        SymWriteViews(manager, root);
        LogPrintf("SymSave: write map legends");
        SymWriteMapLegendKeys(manager, root);
    }
    LogPrintf("SymSave: prepare match node info");
    LogPrintf("SymSave: prepare match arc info");
    SymWriteMatchRecords(manager, root, patternSave);
    LogPrintf("SymSave: free match info");
    LogPrintf("SymSave: write node association");
    WriteNodeFieldDefs(manager, root);
    LogPrintf("SymSave: write node mapping");
    WriteNodeAssociations(manager, root);
    if (!patternSave) {
        LogPrintf("SymSave: write find query");
        SymWriteFindQueries(manager, root);
        // Scenarios and events, then the KPI settings.
        RunSymSaveSteps(SymSavePlace::AfterFindQueries, manager);
    }
}

}  // namespace

void AddSymSaveStep(SymSavePlace place, SymSaveStep step) {
    if (step != nullptr) SaveSteps(place).push_back(step);
}

void RunSymSaveSteps(SymSavePlace place, SaveFileManager* manager) {
    for (SymSaveStep step : SaveSteps(place)) step(manager);
}

void SymWriteSets(SaveFileManager* manager, Root* root) {
    for (Set* set = root->setFirst; set != nullptr; set = NextInList(set)) {
        if (IsSelectionSnapshotSet(set)) continue;
        // Capital asset data names its set, which the load makes again from its member lines (or a
        // title or text line, written after the data): without members the data would name a set the
        // reload lacks when it reads it.
        const bool camData = (set->kind == StructuralSet || set->kind == BlockSet) && !IsSetEmpty(root, set);
        if (set->kind == LinkSet || set->kind == StructuralSet) {
            SymSaveSetMembers(manager, root, set);
            if (set->kind == StructuralSet && camData) SymSaveCamData(manager, set);
            manager->endGroup();
        } else if (set->kind == BlockSet && camData) {
            SymSaveCamData(manager, set);
        }
        // A blank title is written as none: its line would reload as an empty title, not a blank one.
        if (const std::string title = symrec::Quotable(set->text1); !title.empty()) {
            const std::string name = symrec::Quotable(set->name);
            SymPrintf(manager, "setinfotitle \"%s\" \"%s\"\n", name.c_str(), title.c_str());
        }
        if (set->text2 != nullptr && set->text2[0] != 0) {
            const std::string prefix = "setinfotext \"" + symrec::Quotable(set->name) + "\"";
            SymWriteTextLines(manager, prefix.c_str(), set->text2);
        }
        manager->endGroup();
    }
}

void SymStartSaveCounters(int32_t total) {
    g_counters.total = total;
    g_counters.step = total >= kProgressThreshold ? total / 50 : kNoProgress;
    g_counters.counter = 0;
    g_counters.done = 0;
}

const SymSaveCounters& SymSaveProgressCounters() { return g_counters; }

void SymSaveProgressStep() {
    ++g_counters.counter;
    if (g_counters.counter < g_counters.step) return;
    g_counters.done += g_counters.counter;
    g_counters.counter = 0;
    if (g_counters.total <= 0) return;
    SetModelProgress("Saved", static_cast<int>(static_cast<int64_t>(g_counters.done) * 100 / g_counters.total));
}

int SymSaveModel(Root* root, SaveFileManager* manager, const char* fileName) {
    LogPrintf("SymSave: initializing");
    bool patternSave = false;
    if (fileName != nullptr) {
        LogPrintf("SymSave: checking file %s extension", fileName);
        // The last suffix only, and case counts: "x.SMT" and "x.smt.gz" are full saves.
        if (const char* dot = std::strrchr(fileName, '.'))
            patternSave = std::strcmp(dot + 1, GetFileKindExtension(kFileKindReport)) == 0;
    }
    StartModelProgress(true);
    SavePrecisionScope precision(root);
    try {
        if (fileName != nullptr) {
            LogPrintf("SymSave: writing system header");
            if (manager->writeProlog(fileName) < 0) throw SymWriteError();
        } else {
            const std::string path = GetModelPath().toStdString();
            LogPrintf("SymSave: writing system header using current file name %s", path.c_str());
            if (manager->writeProlog(path.c_str()) < 0) throw SymWriteError();
        }
        SetCurrentModelRoot(root);
        PurgeAllSets(root);

        int32_t nodes = 0;
        int32_t arcs = 0;
        if (root->topGraph != nullptr) {
            ForEachNode(root->topGraph, CountObject, &nodes);
            ForEachArc(root->topGraph, CountObject, &arcs);
        }
        const int64_t total = (static_cast<int64_t>(nodes) + arcs) * root->periodCount;
        SymStartSaveCounters(total > kNoProgress ? kNoProgress : static_cast<int32_t>(total));
        LogPrintf("SymSave: totalObj = %d, objCount= %d", g_counters.total, g_counters.step);

        WriteSaveBody(root, manager, patternSave);
    } catch (const SymWriteError&) {
        SetSymBlockWriting(true);
        SetSaveInProgress(false);
        LogPrintf("SymSave: write failed");
        if (MainWindow() != nullptr && ModelProgressDialog().finish != nullptr) ModelProgressDialog().finish();
        return 0;
    }

    // A full disk shows here, before the save says it is done.
    if (!manager->flush()) {
        SetSaveInProgress(false);
        LogPrintf("SymSave: write failed");
        if (MainWindow() != nullptr && ModelProgressDialog().finish != nullptr) ModelProgressDialog().finish();
        return 0;
    }
    // The final step shows the last percentage (100 when every node and arc has all its buckets).
    if (g_counters.step != kNoProgress) {
        g_counters.step = 0;
        SymSaveProgressStep();
    }
    FinishSaveProgress();
    LogPrintf("SymSave: finished");
    return 1;
}

bool SymCrashSaveWriter(SaveFileManager& manager) {
    Root* root = CurrentModelRoot();
    // In Report mode the current root is the report's pattern: the work to recover is the model
    // whose lists it shares.
    if (Root* model = SharedModelRoot(root)) root = model;
    if (root == nullptr) return false;  // nothing in memory to save
    SaveProlog(nullptr, root, manager.fileName().c_str());
    return SymSaveModel(root, &manager, nullptr) == 1;
}
