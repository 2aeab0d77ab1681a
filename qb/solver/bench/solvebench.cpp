// Benchmark of the solve on a generated model: writes a transportation model of a few thousand
// nodes over several periods as a command file into a temporary folder, loads it with
// "symloadfile", and times the load, matrix generation, the LP solve (with presolve, as the
// solver layer runs it, and once more without) and the solution copy-back separately. Run by hand:
// solvebench [supplies demands periods arcsPerDemand]; SOLVEBENCH_MPS=file also writes the LP as
// an MPS file for the clp program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "engine/startup.h"
#include "solver/bench/benchrun.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"

namespace {

using benchrun::Clock;
using benchrun::Seconds;

// A small deterministic generator (the figures must not depend on the C library's rand).
struct Lcg {
    uint64_t state = 12345;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 11) & 0xFFFFF) / static_cast<double>(0xFFFFF);
    }
};

// The model: supplies holding stock between periods, demands with a level per period, each demand
// fed by a few supplies; plain costs (no risk adjustment).
void WriteModel(const std::string& path, int supplies, int demands, int periods, int perDemand) {
    std::ofstream out(path);
    Lcg rng;
    out << "addroot <solveWithRiskCost> False\n";
    for (int t = 0; t < periods; ++t) out << "addperiod <name> \"P" << t + 1 << "\"\n";
    out << "addcommodity <name> \"Item\"\n";
    for (int i = 0; i < supplies; ++i) {
        out << "addnode <type> \"Supply\" <name> \"S" << i << "\" <max> " << 40 + 40 * rng.next() * demands / supplies
            << " <cost> " << 1 + 4 * rng.next() << " <storagecost> 0.2 <storagemax> 1000\n";
        out << "addattach <node> \"S" << i << "\" <commodity> \"Item\" <in> False\n";
    }
    for (int j = 0; j < demands; ++j) {
        out << "addnode <type> \"Demand\" <name> \"D" << j << "\"\n";
        for (int t = 0; t < periods; ++t) {
            const double level = 10 + 20 * rng.next();
            out << "addnode <type> \"Demand\" <name> \"D" << j << "\" <period> \"P" << t + 1 << "\" <min> " << level
                << " <max> " << level << "\n";
        }
        out << "addattach <node> \"D" << j << "\" <commodity> \"Item\" <in> True\n";
        for (int k = 0; k < perDemand; ++k)
            out << "addarc <commodity> \"Item\" <from> \"S" << (j * 7 + k * 13) % supplies << "\" <to> \"D" << j
                << "\" <cost> " << 0.5 + 3 * rng.next() << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int supplies = argc > 1 ? std::atoi(argv[1]) : 500;
    const int demands = argc > 2 ? std::atoi(argv[2]) : 2500;
    const int periods = argc > 3 ? std::atoi(argv[3]) : 6;
    const int perDemand = argc > 4 ? std::atoi(argv[4]) : 3;
    const auto dir = std::filesystem::temp_directory_path() / ("tav_solvebench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitLog((dir / "solvebench.log").c_str());
    StartLogKeeper();   // as tav_ui does
    InitModelEngine();
    const std::string model = (dir / "model.sym").string();
    WriteModel(model, supplies, demands, periods, perDemand);

    // The load's progress lines are not part of the report.
    if (FILE* quiet = std::fopen("/dev/null", "w")) SetConsoleOut(quiet);
    const auto t0 = Clock::now();
    char word[] = "symloadfile";
    char* words[] = {word, const_cast<char*>(model.c_str())};
    FExecute(28, 2, words);
    Root* root = CurrentModelRoot();
    const auto t1 = Clock::now();
    GenerateMatrix(root);
    const auto t2 = Clock::now();
    const std::clock_t c2 = std::clock();
    const benchrun::SolveRun run = benchrun::SolveDual();
    const int rc = run.rc, status = run.status;
    const double objective = run.objective;
    const auto t3 = Clock::now();
    const std::clock_t c3 = std::clock();
    const bool copied = CollectSolution(root);
    const auto t4 = Clock::now();
    // The problem as an MPS file, for the clp program as a reference ("clp FILE -dualsimplex").
    const char* mps = std::getenv("SOLVEBENCH_MPS");
    if (mps && GetLPProblem()) GetLPProblem()->writeProblem(mps, "MPS");

    // The same LP without presolve: generated again (a fresh load), presolve switched off.
    tav::lp::LpEnv* env = GetLPEnvironment();
    env->setIntParam(tav::lp::param::PresolveIndicator, 0);
    GenerateMatrix(root);
    const auto t5 = Clock::now();
    const std::clock_t c5 = std::clock();
    const benchrun::SolveRun plain = benchrun::SolveDual();
    const auto t6 = Clock::now();
    const std::clock_t c6 = std::clock();
    env->setIntParam(tav::lp::param::PresolveIndicator, 1);
    auto cpu = [](std::clock_t a, std::clock_t b) { return static_cast<double>(b - a) / CLOCKS_PER_SEC; };
    std::printf("nodes %d, arcs %d, periods %d (model file %ju bytes)\n", supplies + demands, demands * perDemand,
                periods, static_cast<uintmax_t>(std::filesystem::file_size(model)));
    std::printf("LP: %d rows, %d columns; optimizer result %d, status %d, objective %.2f, copied %s\n",
                LPGetRowCount(), LPGetColumnCount(), rc, status, objective, copied ? "yes" : "no");
    std::printf("load                     %8.3f s\n", Seconds(t0, t1));
    std::printf("generation               %8.3f s\n", Seconds(t1, t2));
    std::printf("solver (presolve)        %8.3f s (%.3f s CPU)\n", Seconds(t2, t3), cpu(c2, c3));
    std::printf("copy-back                %8.3f s\n", Seconds(t3, t4));
    std::printf("solver (no presolve)     %8.3f s (%.3f s CPU), status %d, objective %.2f\n", Seconds(t5, t6),
                cpu(c5, c6), plain.status, plain.objective);
    SetConsoleOut(stderr);
    std::filesystem::remove_all(dir);
    return rc == 0 && status == 1 && copied && plain.status == 1 ? 0 : 1;
}
