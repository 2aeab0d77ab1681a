// Benchmark of the find engine: a model of many Supply nodes over several periods, built through the
// kernel API, searched with a name mask plus a numeric criterion (Name "Plant 1*", Max ">500") and
// with a name mask alone. Run by hand: findbench [nodes periods].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/log.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "engine/startup.h"
#include "kernel/walkers.h"
#include "match/matchcontext.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Writes one criterion into a match record. The record's own fields and those of its first bucket
// come from two classes, so both tables are searched: in this bench the name belongs to the node
// and Max to the period data. The rows are compared with " ?" appended, so "Max" looks for "Max
// ?". A label found in neither table changes nothing.
void SetCriterion(LoadSave* record, const char* label, const char* text) {
    // The field list is switched only between this push and the pop at the end, so the table
    // lookups in between see the match fields and later code gets its previous list back.
    PushFieldList();
    UseMatchFieldList();
    const std::string wanted = std::string(label) + " ?";
    BucketList list{};
    GetBucketList(record, &list);
    // The record needs at least one bucket, since the current entry of the list is dereferenced
    // unchecked.
    for (LoadSave* object : {record, reinterpret_cast<LoadSave*>(*list.current)}) {
        const FieldTable& t = ClassFieldTable(object->classId);
        for (uint32_t i = 0; i < t.count; ++i)
            if (t.rows[i].label && wanted == t.rows[i].label)
                LSSetString(reinterpret_cast<char**>(reinterpret_cast<char*>(object) + t.rows[i].position), text);
    }
    PopFieldList();
}

// Creating and freeing the query stay outside the clock, so only the matching is measured. The
// result is read back from the set named kFoundSetName; when there is no such set the count is 0.
double TimeFind(MatchChange* query, int32_t* found) {
    FindQuery* q = CreateFindQuery(query->matchRecord);
    const auto t0 = Clock::now();
    ApplyMatchOfQuery(GetMatchContext(), q, true, false);
    const auto t1 = Clock::now();
    Root* root = CurrentModelRoot();
    Set* set = FindSetByName(root, kFoundSetName, LinkSet);
    *found = set ? CountSetMembers(root, set) : 0;
    FreeFindQuery(q);
    return Seconds(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int periods = argc > 2 ? std::atoi(argv[2]) : 6;
    const auto home = std::filesystem::temp_directory_path() / "tav_findbench";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitLog((home / "findbench.log").c_str());
    InitModelEngine();

    const auto t0 = Clock::now();
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    // Makes periods - 1 records, P2 to P6 for 6, next to the first period that comes with the
    // root.
    for (int k = 1; k < periods; ++k) {
        auto* p = CreateObjectAs<Period>(ClassPeriod);
        const std::string name = std::string("P").append(std::to_string(k + 1));
        p->name = LSCopyString(name.c_str());
        InsertPeriod(p, nullptr, false);
    }
    MakePeriodCurrent(root->firstPeriod);
    for (int i = 0; i < nodes; ++i) {
        auto* s = CreateObjectAs<Node>(ClassSupply);
        const std::string name = std::string(i % 2 ? "Plant " : "Site ").append(std::to_string(i));
        s->name = LSCopyString(name.c_str());
        AddNodeToGraph(root->topGraph, s);
        int k = 0;
        // Spreads the limits over 0 to 999 so the numeric criterion has to look at each period.
        // Node 11 gets 77, 208, 339, 470, 601 and 732: over 500 in the last two periods only.
        for (Bucket* b = s->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next), ++k)
            reinterpret_cast<SupplyBkt*>(b)->max = (i * 7 + k * 131) % 1000;
    }
    const auto t1 = Clock::now();

    MatchChange* both = CreateMatchChange("both", ClassSupply);
    SetCriterion(both->matchRecord, "Name", "Plant 1*");
    SetCriterion(both->matchRecord, "Max", ">500");
    MatchChange* mask = CreateMatchChange("mask", ClassSupply);
    SetCriterion(mask->matchRecord, "Name", "Plant*");
    int32_t foundBoth = 0, foundMask = 0;
    const double findBoth = TimeFind(both, &foundBoth);
    const double findMask = TimeFind(mask, &foundMask);

    std::printf("nodes %d, periods %d\n", nodes, periods);
    std::printf("build                       %8.3f s\n", Seconds(t0, t1));
    std::printf("find Name+Max (%7d found) %8.3f s\n", foundBoth, findBoth);
    std::printf("find Name     (%7d found) %8.3f s\n", foundMask, findMask);
    DeleteMatchChange(&both);
    DeleteMatchChange(&mask);
    return 0;
}
