// The model profile and its manager: filling a profile from the current root (node and arc walks,
// LP estimates by node class, structural and block sets), printing it, and the node counts kept
// current between refills.
#include "kernel/modelprofile.h"

#include "console/clocale.h"
#include "console/textutil.h"
#include "kernel/computed.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"

#include <cstdlib>

namespace {

// Gathers statistics about the current model and hands them out per model root. The manager, a
// single instance held here, maps each root to a profile it owns. Creating a profile calls
// update(), which copies the root's last results, counts its periods, then walks nodes, arcs and
// sets with callbacks that add into the profile's rows. Rows are found by a class's place in the
// node class registry, with arcs in one extra row at the end. Periods must be counted before the
// walks, since the estimates are multiplied by them. Between fills updateNodeCount adjusts the
// node counts alone.
ModelProfileManager* g_profileManager = nullptr;

// Gives 0 for a missing table, an id out of range or a class without a descriptor, so such objects
// add nothing to the size columns. The sign of the stored size is dropped, as a negative one would
// shrink the sums.
int32_t InstanceSize(int32_t classId)
{
    SysDesc* table = LSTable();
    if (!table || classId < 0 || classId >= ClassCount || !table[classId].desc)
        return 0;
    return std::abs(table[classId].desc->instanceSize);
}

// An unknown class yields an empty string instead of null, because the result goes straight to a
// %s.
const char* ClassName(int32_t classId)
{
    SysDesc* table = LSTable();
    if (!table || classId < 0 || classId >= ClassCount || !table[classId].name)
        return "";
    return table[classId].name;
}

// The row of a class in the class table: its place in the node class registry, else the arc row.
int32_t RowOf(int32_t classId, int32_t classCount)
{
    // A linear search, run once per counted object. In a registry of 30 classes the result lies
    // between 0 and 29 for a node class and is 30 for anything else.
    for (int32_t i = 0; i < classCount; ++i)
        if (GetNodeClassAt(i) == classId)
            return i;
    // This index is valid in classCounts, which has classCount + 1 rows, but not in the rows of a
    // set, which stop at classCount. CountSetMember therefore tests the result before using it.
    return classCount;
}

// Figures for one period; CountNode multiplies them by the number of periods.
struct Estimate {
    int32_t variables;
    int32_t constraints;
};

// LP variables and constraints a node of the class brings per period.
Estimate EstimateOf(int32_t classId)
{
    // A fixed table, independent of how the node is set up. A Stock node gives 9 variables and 4
    // constraints, so over 12 periods it adds 108 and 48. Classes not listed fall to the default
    // and add to the counts and sizes but not to the LP estimates.
    switch (classId) {
    case ClassSupply:
    case ClassDemand:
        return {5, 2};
    case ClassMachine:
    case ClassMonitor:
    case ClassCrew:
    case ClassTool:
        return {4, 2};
    case ClassWorking:
    case ClassProcess:
        return {0, 1};
    case ClassReplicator:
        return {1, 3};
    case ClassStock:
        return {9, 4};
    case ClassController:
    case ClassStorageDemand:
        return {6, 6};
    case ClassControllerSingle:
        return {5, 4};
    case ClassBlender:
    case ClassSeparator:
        return {11, 11};
    case ClassStorage:
        return {4, 5};
    case ClassStorageCover:
        return {10, 9};
    case ClassStorageCoverLocal:
        return {8, 7};
    case ClassDelay:
        return {1, 2};
    case ClassMachineDelta:
        return {4, 4};
    case ClassLimiter:
        return {0, 3};
    case ClassBatch:
    case ClassPromotion:
        return {2, 3};
    default:
        return {0, 0};
    }
}

const char* AlgorithmName(int32_t code)
{
    // The position in this list is the solver's algorithm code, so the order must not change. A
    // code outside 0 to 5 gives an empty name.
    static const char* const kNames[] = {"Primal Simplex", "Dual Simplex", "Network Primal",
                                         "Network Dual",   "Barrier",      "MIP"};
    return code >= 0 && code < 6 ? kNames[code] : "";
}

int64_t ObjectSize(LoadSave* object, int32_t periods)
{
    // The object itself plus one bucket per period, taking the current bucket's class as the size
    // of each. With a 200 byte object, 40 byte buckets and 52 periods this is 200 + 2080 = 2280
    // bytes. The product is widened to 64 bits before it is multiplied.
    int64_t size = InstanceSize(object->classId);
    if (LoadSave* bucket = GetObjCurrentBucket(object))
        size += static_cast<int64_t>(InstanceSize(bucket->classId)) * periods;
    return size;
}

// Carries the profile through the void pointer of the walkers.
struct FillContext {
    ModelProfile* profile;
};

int CountNode(void* context, void* object)
{
    ModelProfile* p = static_cast<FillContext*>(context)->profile;
    auto* node = static_cast<LoadSave*>(object);
    // The reference goes into classCounts, which update() sizes before the walk and which must not
    // be resized during it.
    ClassCounts& row = p->classCounts[RowOf(node->classId, p->classCount)];
    const Estimate e = EstimateOf(node->classId);
    row.number += 1;
    row.size += ObjectSize(node, p->periodCount);
    row.variables += static_cast<int64_t>(e.variables) * p->periodCount;
    row.constraints += static_cast<int64_t>(e.constraints) * p->periodCount;
    p->nodeCount += 1;
    // Row 0 keeps the running number of nodes of all classes; sizes and estimates go to the row of
    // the class alone.
    p->classCounts[0].number += 1;
    return 1;
}

int CountArc(void* context, void* object)
{
    ModelProfile* p = static_cast<FillContext*>(context)->profile;
    // Arcs share the one row behind the node classes. Each arc is estimated at one variable per
    // period and no constraints.
    ClassCounts& row = p->classCounts[p->classCount];
    row.number += 1;
    row.size += ObjectSize(static_cast<LoadSave*>(object), p->periodCount);
    row.variables += p->periodCount;
    p->arcCount += 1;
    return 1;
}

// The rows belong to the profile; this is a borrowed pointer that lives for the walk of one set.
struct SetCountContext {
    std::vector<ClassCounts>* rows;
    int32_t classCount;
    bool blockSet;
};

int CountSetMember(void* context, void* object)
{
    auto* c = static_cast<SetCountContext*>(context);
    auto* member = static_cast<LoadSave*>(object);
    // Members that are not nodes are passed over without ending the walk.
    if (!member || !IsNodeClass(member->classId))
        return 1;
    // In a block set the member blocks themselves are not counted, while in a structural set they
    // are.
    if (c->blockSet && member->classId == ClassBlock)
        return 1;
    const int32_t row = RowOf(member->classId, c->classCount);
    if (row < c->classCount)
        (*c->rows)[row].number += 1;
    return 1;
}

int CountAnyArc(void* context, void*)
{
    *static_cast<bool*>(context) = true;
    return 1;
}

void PrintRow(FILE* stream, const char* name, const ClassCounts& row)
{
    // The widths match the heading written in print(), so a change to one needs the same change in
    // the other. The casts make the 64-bit counts fit %lld on platforms where int64_t is a
    // different type.
    std::fprintf(stream, "%-17s %9d : %12lld : %11lld : %11lld\n", name, row.number, static_cast<long long>(row.size),
                 static_cast<long long>(row.variables), static_cast<long long>(row.constraints));
}

} // namespace

void ModelProfile::update()
{
    // The lists are emptied before the root is looked up, so a refill without a root leaves
    // classCounts empty. That is the state nodeCount and updateNodeCount test for before they
    // index it.
    blockSetNames.clear();
    blockSetCounts.clear();
    heuristics.clear();
    classCounts.clear();
    Root* root = CurrentModelRoot();
    if (!root)
        return;

    modelName = GetModelPath().toStdString();
    // A model without a path is given -1 without asking for a file. Any result that is not
    // positive is then stored as 0.
    const long long bytes = modelName.empty() ? -1 : GetFileSize(modelName);
    modelSize = bytes > 0 ? bytes : 0;

    lastSolved = root->lastSolved ? root->lastSolved : "";
    lastSolveTime = root->solutionTime;
    totalCost = root->totalCost;
    realCost = root->realCost;
    penaltyCost = root->penaltyCost;
    variableCount = root->variables;
    constraintCount = root->constraints;
    nonZeroCount = root->nonZeroCoefs;
    // The registry's size is kept with the profile, because later lookups must use the same number
    // the rows were built with.
    classCount = GetNodeClassCount();
    periodCount = 0;
    for (LoadSave* p = reinterpret_cast<LoadSave*>(root->firstPeriod); p; p = AsLink(p)->next)
        ++periodCount;
    commodityCount = 0;
    for (LoadSave* c = reinterpret_cast<LoadSave*>(root->commodityFirst); c; c = AsLink(c)->next)
        ++commodityCount;

    const SolveSettings& solve = root->solve;
    algorithmName = AlgorithmName(solve.initialSolverAlgorithm);
    // Pairs each heuristic's mode with its printed name. A mode other than 0 counts as selected,
    // and the names are listed in this order.
    const struct {
        int32_t mode;
        const char* name;
    } kHeuristics[] = {
        {solve.kOfNMode, "Capital Asset Management"}, {solve.singleSourceMode, "Single Sourcing"},
        {solve.limiterMode, "Limiter"},               {solve.minRunLenMode, "Minimum Run Length"},
        {solve.batchMode, "Batch"},                   {solve.loadSmoothMode, "Load Smoothing"},
    };
    for (const auto& h : kHeuristics)
        if (h.mode != 0)
            heuristics.emplace_back(h.name);

    // One row per node class and one for arcs, all zero. This must come before the walks, which
    // add to the rows.
    classCounts.assign(static_cast<size_t>(classCount) + 1, ClassCounts {});
    arcCount = 0;
    nodeCount = 0;
    FillContext context {this};
    ForEachNode(root->topGraph, CountNode, &context);
    ForEachArc(root->topGraph, CountArc, &context);

    // Sets of other kinds are skipped. A node that belongs to several of the remaining sets is
    // counted in each of them.
    for (LoadSave* s = reinterpret_cast<LoadSave*>(root->setFirst); s; s = AsLink(s)->next) {
        auto* set = reinterpret_cast<Set*>(s);
        if (set->kind != StructuralSet && set->kind != BlockSet)
            continue;
        blockSetNames.emplace_back(set->name ? set->name : "");
        // Names and rows grow together, so an index in one list fits the other. The pointer to the
        // new rows is taken afresh for each set, because growing the outer vector may move its
        // elements.
        blockSetCounts.emplace_back(static_cast<size_t>(classCount), ClassCounts {});
        SetCountContext counts {&blockSetCounts.back(), classCount, set->kind == BlockSet};
        ForEachSetMember(root->topGraph, set, CountSetMember, &counts);
    }
}

int ModelProfile::print(FILE* stream, bool showBlocks) const
{
    // Stays alive to the end of the method, so the numbers below are written under it.
    tav::CLocaleScope cLocale;
    std::fprintf(stream, "\n");
    std::fprintf(stream, "Model Name: \"%s\"\n", modelName.c_str());
    std::fprintf(stream, "Model Size: %lld (b)\n", static_cast<long long>(modelSize));
    std::fprintf(stream, "Number of Arcs: %d\n", arcCount);
    std::fprintf(stream, "Number of Nodes: %d\n", nodeCount);
    std::fprintf(stream, "Number of Commodities: %d\n", commodityCount);
    std::fprintf(stream, "Number of Periods: %d\n", periodCount);
    std::fprintf(stream, "Selected Solver Algorithm: \"%s\"\n", algorithmName.c_str());
    std::fprintf(stream, "Selected Solver Heuristics:");
    for (const std::string& h : heuristics)
        std::fprintf(stream, " \"%s\"", h.c_str());
    std::fprintf(stream, "\n");
    // A model never solved has no date of its last solve.
    std::fprintf(stream, "Last Solved: %s\n", lastSolved.empty() ? "never" : lastSolved.c_str());
    std::fprintf(stream, "Last Solve Time: %f (s)\n", lastSolveTime);
    std::fprintf(stream, "Number of Variables: %d\n", variableCount);
    std::fprintf(stream, "Number of Constraints: %d\n", constraintCount);
    std::fprintf(stream, "Number of Non-Zero Constraints: %d\n", nonZeroCount);
    std::fprintf(stream, "Total Cost: %f\n", totalCost);
    std::fprintf(stream, "Real Cost: %f\n", realCost);
    std::fprintf(stream, "Penalty Cost: %f\n", penaltyCost);
    std::fprintf(stream, "Object Classes:\n");
    std::fprintf(stream, "%-17s %9s : %12s : %11s : %11s\n", "", "Number", "Size (b)", "Variables", "Constraints");
    ClassCounts total;
    auto printAndAdd = [&](const char* name, const ClassCounts& row) {
        PrintRow(stream, name, row);
        total.number += row.number;
        total.size += row.size;
        total.variables += row.variables;
        total.constraints += row.constraints;
    };
    // The second bound matters when classCounts is empty while classCount still holds an earlier
    // value. Classes with a zero count get no line.
    for (int32_t i = 0; i < classCount && i < static_cast<int32_t>(classCounts.size()); ++i)
        if (classCounts[i].number != 0)
            printAndAdd(ClassName(GetNodeClassAt(i)), classCounts[i]);
    if (static_cast<int32_t>(classCounts.size()) > classCount && classCounts[classCount].number != 0)
        printAndAdd(ClassName(ClassArc), classCounts[classCount]);
    std::fprintf(stream, "%-17s %-9s : %-12s : %-11s : %-11s\n", "", "---------", "------------", "-----------",
                 "-----------");
    PrintRow(stream, "", total);
    if (showBlocks) {
        std::fprintf(stream, "Blocksets and Contained Elements:");
        for (size_t s = 0; s < blockSetNames.size(); ++s) {
            std::fprintf(stream, "\n\"%s\"\n", blockSetNames[s].c_str());
            const std::vector<ClassCounts>& rows = blockSetCounts[s];
            for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i)
                if (rows[i].number != 0)
                    std::fprintf(stream, "%5d  %s\n", rows[i].number, ClassName(GetNodeClassAt(i)));
        }
    }
    std::fprintf(stream, "\n");
    // Zero when the stream was flushed, EOF when writing the buffered text failed.
    return std::fflush(stream);
}

ModelProfileManager::~ModelProfileManager()
{
    // The map holds plain owning pointers, so they are deleted by hand. Clearing the global
    // pointer lets instance() build a new manager instead of returning a dead one.
    for (auto& entry : profiles_)
        delete entry.second;
    profiles_.clear();
    if (g_profileManager == this)
        g_profileManager = nullptr;
}

ModelProfileManager* ModelProfileManager::instance()
{
    if (!g_profileManager)
        g_profileManager = new ModelProfileManager;
    return g_profileManager;
}

ModelProfile* ModelProfileManager::profileOf(Root* root) const
{
    if (!root)
        return nullptr;
    // Uses find because indexing the map would insert a null entry for a root without a profile.
    auto it = profiles_.find(root);
    return it == profiles_.end() ? nullptr : it->second;
}

const ModelProfile* ModelProfileManager::currentProfile() const
{
    return profileOf(CurrentModelRoot());
}

void ModelProfileManager::createProfile()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    // The earlier profile is deleted first, so pointers obtained from currentProfile() for this
    // root are dead after this call.
    removeProfile(root);
    auto* profile = new ModelProfile;
    profiles_[root] = profile;
    // update() looks up the current root itself; it is the root used as the key above, so the
    // profile and its key agree.
    profile->update();
}

void ModelProfileManager::removeProfile(Root* root)
{
    auto it = root ? profiles_.find(root) : profiles_.end();
    if (it == profiles_.end())
        return;
    delete it->second;
    profiles_.erase(it);
}

void ModelProfileManager::printProfile(FILE* stream, bool showBlocks) const
{
    if (const ModelProfile* profile = currentProfile())
        profile->print(stream, showBlocks);
}

int32_t ModelProfileManager::nodeCount(int32_t classId) const
{
    const ModelProfile* p = currentProfile();
    if (!p || p->classCounts.empty())
        return 0;
    return p->classCounts[RowOf(classId, p->classCount)].number;
}

void ModelProfileManager::updateNodeCount(int32_t classId, bool added)
{
    ModelProfile* p = profileOf(CurrentModelRoot());
    if (!p || p->classCounts.empty())
        return;
    // The class row, row 0 and nodeCount move together to stay in step. Sizes and LP estimates are
    // left alone: adding a Stock node raises three counters by one, while its size column waits
    // for the next update().
    const int32_t step = added ? 1 : -1;
    p->classCounts[RowOf(classId, p->classCount)].number += step;
    p->classCounts[0].number += step;
    p->nodeCount += step;
}

bool ModelProfileManager::isModelEmpty() const
{
    const ModelProfile* p = currentProfile();
    // Answers from the stored counts. The number of arcs dates from the last fill, as
    // updateNodeCount does not touch it.
    return !p || (p->nodeCount == 0 && p->arcCount == 0);
}

bool ModelProfileManager::hasArcs() const
{
    Root* root = CurrentModelRoot();
    if (!root || !profileOf(root))
        return false;
    bool found = false;
    // Walks the graph because the stored arcCount is not kept current between fills.
    ForEachArc(root->topGraph, CountAnyArc, &found);
    return found;
}
