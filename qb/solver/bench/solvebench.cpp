// Benchmark of a generated transportation model: builds a model of a few thousand nodes over
// several periods through the kernel API and times the build, matrix generation, the LP solve and
// the solution copy-back separately. Run by hand: solvebench [supplies demands periods arcsPerDemand].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/startup.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solve.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A small deterministic generator (the figures must not depend on the C library's rand).
struct Lcg {
    uint64_t state = 12345;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 11) & 0xFFFFF) / static_cast<double>(0xFFFFF);
    }
};

template <typename T>
T* BucketAt(void* owner, int k) {
    LoadSave* b = GetFirstBucket(static_cast<LoadSave*>(owner));
    for (int i = 0; i < k && b; ++i) b = reinterpret_cast<Link*>(b)->next;
    return reinterpret_cast<T*>(b);
}

Node* MakeNode(Root* root, int32_t classId, const std::string& name, Commodity* c, bool input) {
    auto* node = CreateObjectAs<Node>(classId);
    node->name = LSCopyString(name.c_str());
    AddNodeToGraph(root->topGraph, node);
    AddAllocationAttachPoint(node, FindAttach(root, c, input ? AttachInput : AttachOutput));
    return node;
}

}  // namespace

int main(int argc, char** argv) {
    const int supplies = argc > 1 ? std::atoi(argv[1]) : 500;
    const int demands = argc > 2 ? std::atoi(argv[2]) : 2500;
    const int periods = argc > 3 ? std::atoi(argv[3]) : 6;
    const int perDemand = argc > 4 ? std::atoi(argv[4]) : 3;
    const auto home = std::filesystem::temp_directory_path() / "tav_solvebench";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitLog((home / "solvebench.log").c_str());
    InitModelEngine();

    const auto t0 = Clock::now();
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    for (int k = 1; k < periods; ++k) {
        auto* p = CreateObjectAs<Period>(ClassPeriod);
        p->name = LSCopyString(("P" + std::to_string(k + 1)).c_str());
        InsertPeriod(p, nullptr, false);
    }
    MakePeriodCurrent(root->firstPeriod);
    auto* c = CreateObjectAs<Commodity>(ClassCommodity);
    c->name = LSCopyString("Item");
    AddCommodity(root, c);
    Lcg rng;
    std::vector<Node*> sup, dem;
    for (int i = 0; i < supplies; ++i) {
        Node* n = MakeNode(root, ClassSupply, "S" + std::to_string(i), c, false);
        for (int t = 0; t < periods; ++t) {
            auto* b = BucketAt<SupplyBkt>(n, t);
            b->max = 40 + 40 * rng.next() * demands / supplies;
            b->cost = b->riskCost = 1 + 4 * rng.next();
            b->storageCost = 0.2;
            b->storageMax = 1000;
        }
        sup.push_back(n);
    }
    int arcs = 0;
    for (int j = 0; j < demands; ++j) {
        Node* n = MakeNode(root, ClassDemand, "D" + std::to_string(j), c, true);
        for (int t = 0; t < periods; ++t) {
            auto* b = BucketAt<DemandBkt>(n, t);
            b->min = b->max = 10 + 20 * rng.next();
        }
        for (int k = 0; k < perDemand; ++k) {
            Node* s = sup[static_cast<size_t>((j * 7 + k * 13) % supplies)];
            auto* arc = CreateObjectAs<Arc>(ClassArc);
            arc->fromLink = s->attachFirst;
            arc->toLink = n->attachFirst;
            arc->commodity = c;
            LinkArc(root->topGraph, arc);
            for (int t = 0; t < periods; ++t) {
                auto* ab = BucketAt<ArcBkt>(arc, t);
                ab->cost = ab->riskCost = 0.5 + 3 * rng.next();
            }
            ++arcs;
        }
        dem.push_back(n);
    }
    const auto t1 = Clock::now();
    GenerateMatrix(root);
    const auto t2 = Clock::now();
    SetActiveAlgorithm(AlgDual);
    const int rc = RunLPAlgorithm(GetLPSolver());
    int status = 0;
    double objective = 0;
    GetSolution(GetLPSolver(), &status, &objective, nullptr, nullptr, nullptr, nullptr);
    const auto t3 = Clock::now();
    const bool copied = CollectSolution(root);
    const auto t4 = Clock::now();
    std::printf("nodes %d, arcs %d, periods %d\n", supplies + demands, arcs, periods);
    std::printf("LP: %d rows, %d columns; optimizer result %d, status %d, objective %.2f, copied %s\n",
                LPGetRowCount(), LPGetColumnCount(), rc, status, objective, copied ? "yes" : "no");
    std::printf("build (stands for the load) %8.3f s\n", Seconds(t0, t1));
    std::printf("generation                  %8.3f s\n", Seconds(t1, t2));
    std::printf("solver                      %8.3f s\n", Seconds(t2, t3));
    std::printf("copy-back                   %8.3f s\n", Seconds(t3, t4));
    return rc == 0 && status == 1 && copied ? 0 : 1;
}
