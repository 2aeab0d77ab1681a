// Benchmark of a large model end to end: writes a transportation-with-stock model (one "addnode"
// line per node and period, one "addattach" per node, one "addarc" per arc) from a fixed seed as a
// gzip command file, then times each step beside a reference measured in the same run: the load
// against `gzip -dc FILE | wc -l`, "symsave" against the load, the matrix generation and the
// solution copy-back against the LP solve, and the LP solve against the `clp` program on the MPS
// file that "cplexdump" writes. Prints the ratios and the peak memory.
// Run by hand: modelbench [supplies demands periods arcsPerDemand [nosolve|nogenerate|nosave]]
// (see docs/PERFORMANCE.md). Other modes:
//   modelbench periods [P1 P2 ... [chains=C]]  the load of a few nodes over many periods, processor
//                                              time per bucket at each period count (1000, 10000)
//   modelbench daily [supplies demands arcs]   the transportation model at 12 and 365 periods
//   modelbench heuristics [chains periods [phase]]  the rounding heuristics on a connected network
//                                              (chains fed by one supply), phase time over LP time
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <initializer_list>
#include <vector>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "engine/startup.h"
#include "solver/bench/benchrun.h"
#include "solver/heuristics.h"
#include "solver/solve.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"

namespace {

using benchrun::Clock;
using benchrun::Seconds;

// A small deterministic generator (the figures must not depend on the C library's rand).
struct Lcg {
    uint64_t state = 20261214;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 11) & 0xFFFFF) / static_cast<double>(0xFFFFF);
    }
};

// Buffered text into a gzip file.
class GzOut {
public:
    explicit GzOut(const std::string& path) : file_(gzopen(path.c_str(), "wb6")) {}
    ~GzOut() { close(); }
    bool ok() const { return file_ != nullptr; }
    void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n > 0) buffer_.append(line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
        ++lines_;
        if (buffer_.size() > (1u << 20)) flush();
    }
    long lines() const { return lines_; }
    void close() {
        if (!file_) return;
        flush();
        gzclose(file_);
        file_ = nullptr;
    }

private:
    void flush() {
        if (!buffer_.empty()) gzwrite(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        buffer_.clear();
    }
    gzFile file_;
    std::string buffer_;
    long lines_ = 0;
};

// Supplies hold stock from period to period and sell at a cost; each demand takes a fixed level in
// every period and is fed by arcsPerDemand supplies. Every node is written once per period; its
// first line creates it.
long WriteModel(const std::string& path, int supplies, int demands, int periods, int perDemand) {
    GzOut out(path);
    if (!out.ok()) return -1;
    Lcg rng;
    out.put("addroot <solveWithRiskCost> False\n");
    for (int t = 0; t < periods; ++t) out.put("addperiod <name> \"P%d\"\n", t + 1);
    out.put("addcommodity <name> \"Item\"\n");
    const double share = static_cast<double>(demands) * perDemand / supplies;
    for (int i = 0; i < supplies; ++i) {
        const double capacity = 8 * share + 16 * share * rng.next();
        const double cost = 1 + 4 * rng.next();
        for (int t = 0; t < periods; ++t)
            out.put("addnode <type> \"Supply\" <name> \"S%d\" <period> \"P%d\" <max> %.2f <cost> %.3f "
                    "<storagecost> 0.2 <storagemax> %.0f\n",
                    i, t + 1, capacity, cost, 4 * capacity);
        out.put("addattach <node> \"S%d\" <commodity> \"Item\" <in> False\n", i);
    }
    for (int j = 0; j < demands; ++j) {
        for (int t = 0; t < periods; ++t) {
            const double level = 10 + 20 * rng.next();
            out.put("addnode <type> \"Demand\" <name> \"D%d\" <period> \"P%d\" <min> %.2f <max> %.2f\n", j, t + 1,
                    level, level);
        }
        out.put("addattach <node> \"D%d\" <commodity> \"Item\" <in> True\n", j);
        for (int k = 0; k < perDemand; ++k)
            out.put("addarc <commodity> \"Item\" <from> \"S%d\" <to> \"D%d\" <cost> %.3f\n",
                    static_cast<int>((j * 7L + k * 13L) % supplies), j, 0.5 + 3 * rng.next());
    }
    const long lines = out.lines();
    out.close();
    return lines;
}

// A few nodes over many daily periods: chains of Supply -> Storage -> Demand, each node on one line
// without "<period>" (so each line fills every bucket of its node), two arcs per chain.
long WritePeriodModel(const std::string& path, int periods, int chains) {
    GzOut out(path);
    if (!out.ok()) return -1;
    for (int t = 0; t < periods; ++t) out.put("addperiod <name> \"P%05d\"\n", t);
    out.put("addcommodity <name> Steel\n");
    for (int c = 0; c < chains; ++c) {
        out.put("addnode <type> Supply <name> S%d <max> 100 <cost> 2\n", c);
        out.put("addnode <type> Storage <name> W%d <storagemax> 50 <storagecost> 1\n", c);
        out.put("addnode <type> Demand <name> D%d <min> 10 <max> 10\n", c);
        out.put("addattach <node> S%d <commodity> Steel <in> False\n", c);
        out.put("addattach <node> W%d <commodity> Steel <in> True\n", c);
        out.put("addattach <node> W%d <commodity> Steel <in> False\n", c);
        out.put("addattach <node> D%d <commodity> Steel <in> True\n", c);
        out.put("addarc <commodity> Steel <from> S%d <to> W%d <cost> 1\n", c, c);
        out.put("addarc <commodity> Steel <from> W%d <to> D%d <cost> 1\n", c, c);
    }
    const long lines = out.lines();
    out.close();
    return lines;
}

// A connected network for the rounding heuristics: n chains Batch -> Storage -> Demand over the
// periods, every Batch fed by one Supply (so the problem does not split into independent chains)
// whose capacity is 1.1 times the mean demand of a period. Each Batch has a minimum run of 20, 30 or 40 and a batch size of 0, 5 or
// 10; each Demand takes a fixed level per period (0 to 80) with an under cost of 50.
long WriteConnectedModel(const std::string& path, int chains, int periods) {
    GzOut out(path);
    if (!out.ok()) return -1;
    Lcg rng;
    auto pick = [&](std::initializer_list<double> values) {
        const auto n = static_cast<int>(values.size());
        int i = static_cast<int>(rng.next() * n);
        if (i >= n) i = n - 1;
        return *(values.begin() + i);
    };
    out.put("addroot <solveWithRiskCost> False <minRunLenPeriods> %d <batchSizePeriods> %d\n", periods, periods);
    for (int t = 0; t < periods; ++t) out.put("addperiod <name> \"P%d\"\n", t + 1);
    out.put("addcommodity <name> \"Steel\"\n");
    std::vector<std::vector<int>> demand(static_cast<size_t>(chains));
    double total = 0;
    for (auto& d : demand)
        for (int t = 0; t < periods; ++t) {
            d.push_back(static_cast<int>(pick({0, 5, 12, 20, 35, 45, 60, 80})));
            total += d.back();
        }
    out.put("addnode <type> \"Supply\" <name> \"S\" <max> %d <cost> 1 <undercost> +infinity <overcost> +infinity\n",
            static_cast<int>(total / periods * 1.1));
    out.put("addattach <node> \"S\" <commodity> \"Steel\" <in> False\n");
    for (int i = 0; i < chains; ++i) {
        out.put("addnode <type> \"Batch\" <name> \"B%d\" <minrunlength> %g <batchsize> %g\n", i, pick({20, 30, 40}),
                pick({0, 5, 10}));
        out.put("addnode <type> \"Storage\" <name> \"ST%d\" <storagecost> %g <storagemin> 0 <storagemax> 300\n", i,
                pick({0.2, 0.5, 1}));
        for (int t = 0; t < periods; ++t)
            out.put("addnode <type> \"Demand\" <name> \"D%d\" <period> \"P%d\" <min> %d <max> %d <undercost> 50 "
                    "<overcost> +infinity\n",
                    i, t + 1, demand[static_cast<size_t>(i)][static_cast<size_t>(t)],
                    demand[static_cast<size_t>(i)][static_cast<size_t>(t)]);
        out.put("addattach <node> \"B%d\" <commodity> \"Steel\" <in> True\n", i);
        out.put("addattach <node> \"B%d\" <commodity> \"Steel\" <in> False\n", i);
        out.put("addattach <node> \"ST%d\" <commodity> \"Steel\" <in> True\n", i);
        out.put("addattach <node> \"ST%d\" <commodity> \"Steel\" <in> False\n", i);
        out.put("addattach <node> \"D%d\" <commodity> \"Steel\" <in> True\n", i);
        out.put("addarc <commodity> \"Steel\" <from> \"S\" <to> \"B%d\" <cost> %g\n", i, pick({0.1, 0.5, 1}));
        out.put("addarc <commodity> \"Steel\" <from> \"B%d\" <to> \"ST%d\" <cost> 0\n", i, i);
        out.put("addarc <commodity> \"Steel\" <from> \"ST%d\" <to> \"D%d\" <cost> 0\n", i, i);
    }
    const long lines = out.lines();
    out.close();
    return lines;
}

// Runs a shell command line, returning its wall clock time and its standard output.
double TimeCommand(const std::string& command, std::string* output) {
    const auto t0 = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, n);
    const int rc = pclose(pipe);
    const double seconds = Seconds(t0, Clock::now());
    return rc == 0 ? seconds : -1;
}

// Processor time (user and system) of this process, or of its waited-for children, so far.
double CpuSeconds(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system processor time and page faults of this process so far: the load's system time is
// mostly the first touch of its records' memory, which swings with the host.
struct CpuSplit {
    double user = 0, system = 0;
    long faults = 0;
};
CpuSplit CpuSplitNow() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    CpuSplit s;
    s.user = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    s.system = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    s.faults = usage.ru_minflt + usage.ru_majflt;
    return s;
}

// Peak resident memory of the process so far, in MB.
double PeakMb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The objective of a clp run: the number after "objective" on its last line that has one.
double ClpObjective(const std::string& text) {
    double objective = 0;
    for (size_t at = text.find("bjective"); at != std::string::npos; at = text.find("bjective", at + 1)) {
        size_t p = at + 8;
        while (p < text.size() && (text[p] == ' ' || text[p] == ':' || text[p] == '=' || text[p] == 'v' ||
                                   text[p] == 'a' || text[p] == 'l' || text[p] == 'u' || text[p] == 'e'))
            ++p;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + p, &end);
        if (end != text.c_str() + p) objective = v;
    }
    return objective;
}

int Run(int id, const char* keyword, const std::string& argument) {
    char* words[] = {const_cast<char*>(keyword), const_cast<char*>(argument.c_str())};
    return FExecute(id, argument.empty() ? 1 : 2, words);
}

std::string Ratio(double a, double b) {
    char text[32];
    if (a < 0 || b <= 0) return "n/a";
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

// Sends the steps' progress lines (console and standard error) to /dev/null; the report goes to the
// saved standard output.
struct Quiet {
    int out = -1, err = -1;
    void on() {
        std::fflush(stdout);
        std::fflush(stderr);
        out = dup(1), err = dup(2);
        if (FILE* sink = std::fopen("/dev/null", "w")) {
            SetConsoleOut(sink);
            dup2(fileno(sink), 1);
            dup2(fileno(sink), 2);
        }
    }
    void off() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        SetConsoleOut(stderr);
    }
};

// The load of the many-period model at each period count: processor time per bucket (node and
// period), which must not grow with the number of periods.
int RunPeriods(const std::filesystem::path& dir, int argc, char** argv) {
    std::vector<int> counts;
    int chains = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "chains=", 7) == 0) chains = std::atoi(argv[i] + 7);
        else counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) counts = {1000, 10000};
    if (chains < 1) return 2;
    std::printf("many periods: %d chain(s) Supply -> Storage -> Demand, one line per node\n", chains);
    std::printf("%8s %8s %9s %12s %12s %14s %10s\n", "periods", "lines", "buckets", "load (s)", "load CPU (s)",
                "CPU per bucket", "vs first");
    double first = 0;
    for (int periods : counts) {
        if (periods < 1) return 2;
        const std::string model = (dir / ("periods" + std::to_string(periods) + ".sym.gz")).string();
        const long lines = WritePeriodModel(model, periods, chains);
        if (lines < 0) return 1;
        Quiet quiet;
        quiet.on();
        const auto t0 = Clock::now();
        const double c0 = CpuSeconds(RUSAGE_SELF);
        Run(script::kSymLoadFile, "symloadfile", model);
        const double cpu = CpuSeconds(RUSAGE_SELF) - c0;
        const double wall = Seconds(t0, Clock::now());
        quiet.off();
        const double buckets = 3.0 * chains * periods;
        const double perBucket = cpu / buckets * 1e6;
        if (first == 0) first = perBucket;
        std::printf("%8d %8ld %9.0f %12.3f %12.3f %11.2f us %9.2fx\n", periods, lines, buckets, wall, cpu, perBucket,
                    perBucket / first);
        std::fflush(stdout);
    }
    return 0;
}

// The rounding heuristics on the connected network: each phase on a freshly generated problem beside
// the LP solve before it, in processor time. Arguments: chains, periods, and a prefix of the phases
// to run.
int RunHeuristics(const std::filesystem::path& dir, int argc, char** argv) {
    const int chains = argc > 2 ? std::atoi(argv[2]) : 1500;
    const int periods = argc > 3 ? std::atoi(argv[3]) : 6;
    const char* only = argc > 4 ? argv[4] : nullptr;
    if (chains < 1 || periods < 1) return 2;
    const std::string model = (dir / "connected.sym.gz").string();
    if (WriteConnectedModel(model, chains, periods) < 0) return 1;
    Quiet quiet;
    quiet.on();
    Run(script::kSymLoadFile, "symloadfile", model);
    quiet.off();
    Root* root = CurrentModelRoot();
    struct Case {
        const char* name;
        void (*settings)(SolveSettings&);
        void (*phase)(SolvePhase*, Root*);
    };
    const Case cases[] = {
        {"min run, round down", [](SolveSettings& s) { s.minRunLenMode = 1; }, RoundDownMoveBkwd},
        {"min run, round up", [](SolveSettings& s) { s.minRunLenMode = 1; }, RoundUpMoveFwrd},
        {"min run, round down + tune",
         [](SolveSettings& s) { s.minRunLenMode = 1, s.heuristicSwitches |= SwitchMinRunLenTune; }, RoundDownMoveBkwd},
        {"min run, dual descent", [](SolveSettings& s) { s.minRunLenMode = 1; }, MinRunLenDualDescent},
        {"batch, round down", [](SolveSettings& s) { s.batchMode = 1, s.batchStrategy = 0; }, BatchRoundDownMoveBkwd},
        {"batch, round up", [](SolveSettings& s) { s.batchMode = 1, s.batchStrategy = 1; }, BatchRoundUpMoveFwrd},
    };
    const SolveSettings saved = root->solve;
    std::printf("connected network: %d chains Batch -> Storage -> Demand fed by one Supply, %d periods\n", chains,
                periods);
    std::printf("%-28s %9s %12s %9s %12s %8s %12s\n", "phase", "LP CPU", "LP objective", "phase CPU", "objective",
                "solves", "phase / LP");
    // A phase named in full runs alone; otherwise every phase whose name starts with the argument.
    bool exact = false;
    for (const Case& c : cases) exact = exact || (only && std::strcmp(c.name, only) == 0);
    for (const Case& c : cases) {
        if (only && (exact ? std::strcmp(c.name, only) != 0 : !std::string(c.name).starts_with(only))) continue;
        root->solve = saved;
        c.settings(root->solve);
        quiet.on();
        if (const char* mps = getenv("MODELBENCH_MPS")) {
            GenerateMatrix(root);
            Run(script::kCplexDump, "cplexdump", mps);
        }
        const benchrun::PhaseRun run = benchrun::TimePhase(root, c.phase);
        quiet.off();
        std::printf("%-28s %8.3fs %12.2f %8.3fs %12.2f %8d %11.2fx\n", c.name, run.lpCpu, run.lpObjective,
                    run.phaseCpu, run.objective, run.solves, run.phaseCpu / (run.lpCpu > 0 ? run.lpCpu : 1e-9));
        std::fflush(stdout);
    }
    root->solve = saved;
    return 0;
}

// The transportation model at 365 daily periods and at 12 periods with 365/12 times the nodes (about
// the same number of buckets and lines), each run as a program of its own (one model per process
// keeps the peak memory figures apart); prints the ratio lines of both.
int RunDaily(const char* self, int argc, char** argv) {
    const int supplies = argc > 2 ? std::atoi(argv[2]) : 10;
    const int demands = argc > 3 ? std::atoi(argv[3]) : 100;
    const int perDemand = argc > 4 ? std::atoi(argv[4]) : 5;
    if (supplies < 1 || demands < 1 || perDemand < 1) return 2;
    for (const int periods : {12, 365}) {
        const int scale = periods == 12 ? 365 : 12;
        const std::string command = std::string("'") + self + "' " + std::to_string(supplies * scale / 12) + " " +
                                    std::to_string(demands * scale / 12) + " " + std::to_string(periods) + " " +
                                    std::to_string(perDemand) + " 2>&1";
        std::string text;
        if (TimeCommand(command, &text) < 0) {
            std::printf("%d periods: the run failed\n%s", periods, text.c_str());
            return 1;
        }
        std::printf("---- %d periods\n", periods);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.find("ratio") != std::string::npos || line.starts_with("model:") ||
                line.starts_with("LP:") || line.starts_with("peak"))
                std::printf("%s\n", line.c_str());
            at = end + 1;
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "daily") == 0) return RunDaily(argv[0], argc, argv);
    const bool periodsMode = argc > 1 && std::strcmp(argv[1], "periods") == 0;
    const bool heuristicsMode = argc > 1 && std::strcmp(argv[1], "heuristics") == 0;
    const int supplies = argc > 1 ? std::atoi(argv[1]) : 125;
    const int demands = argc > 2 ? std::atoi(argv[2]) : 2500;
    const int periods = argc > 3 ? std::atoi(argv[3]) : 12;
    const int perDemand = argc > 4 ? std::atoi(argv[4]) : 5;
    // A fifth argument stops early, for profiling one step: "nosolve" after the generation, "nogenerate"
    // after the save, "nosave" after the load.
    const char* stop = argc > 5 ? argv[5] : "";
    const bool solveToo = std::strcmp(stop, "nosolve") != 0;
    const bool saveToo = std::strcmp(stop, "nosave") != 0;
    const bool generateToo = saveToo && std::strcmp(stop, "nogenerate") != 0;
    // MODELBENCH_KEEP=1 keeps the model, the saved file and the MPS file (to compare saves).
    const bool keep = getenv("MODELBENCH_KEEP") != nullptr;
    if (!periodsMode && !heuristicsMode && (supplies < 1 || demands < 1 || periods < 1 || perDemand < 1)) {
        std::fprintf(stderr, "usage: modelbench [supplies demands periods arcsPerDemand]\n");
        return 2;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("tav_modelbench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitLog((dir / "modelbench.log").c_str());
    StartLogKeeper();   // as tav_ui does
    InitModelEngine();
    if (periodsMode || heuristicsMode) {
        const int rc = periodsMode ? RunPeriods(dir, argc, argv) : RunHeuristics(dir, argc, argv);
        if (!keep) std::filesystem::remove_all(dir);
        return rc;
    }
    const std::string model = (dir / "model.sym.gz").string();
    const std::string saved = (dir / "saved.sym").string();
    const std::string mps = (dir / "model.mps").string();
    const long lines = WriteModel(model, supplies, demands, periods, perDemand);
    if (lines < 0) {
        std::fprintf(stderr, "modelbench: cannot write %s\n", model.c_str());
        return 1;
    }

    // References measured in this run.
    // Processor times beside the wall clock: on a shared machine they are the steadier ratios.
    double c0 = CpuSeconds(RUSAGE_CHILDREN);
    const double wc = TimeCommand("gzip -dc '" + model + "' | wc -l", nullptr);
    const double wcCpu = CpuSeconds(RUSAGE_CHILDREN) - c0;

    // The progress lines of the steps (console and standard error) are not part of the report.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedStdout = dup(1), savedStderr = dup(2);
    FILE* quiet = std::fopen("/dev/null", "w");
    if (quiet) {
        SetConsoleOut(quiet);
        dup2(fileno(quiet), 1);
        dup2(fileno(quiet), 2);
    }
    auto t0 = Clock::now();
    c0 = CpuSeconds(RUSAGE_SELF);
    const CpuSplit split0 = CpuSplitNow();
    Run(script::kSymLoadFile, "symloadfile", model);
    const double load = Seconds(t0, Clock::now());
    const double loadCpu = CpuSeconds(RUSAGE_SELF) - c0;
    const CpuSplit split1 = CpuSplitNow();
    // Each figure as soon as it is taken (a large solve runs long).
    auto progress = [&](const char* step, double seconds) { dprintf(savedStdout, "... %s %.3f s\n", step, seconds); };
    progress("load", load);
    const double peakLoad = PeakMb();
    Root* root = CurrentModelRoot();

    double save = 0, saveCpu = 0, generate = 0;
    if (saveToo) {
        t0 = Clock::now();
        c0 = CpuSeconds(RUSAGE_SELF);
        Run(script::kSymSave, "symsave", saved);
        save = Seconds(t0, Clock::now());
        saveCpu = CpuSeconds(RUSAGE_SELF) - c0;
        progress("symsave", save);
    }
    if (generateToo) {
        t0 = Clock::now();
        GenerateMatrix(root);
        generate = Seconds(t0, Clock::now());
        progress("generate", generate);
    }
    if (!solveToo || !generateToo) {
        std::fflush(stdout);
        dup2(savedStdout, 1);
        std::printf("%ld lines: wc %.3f s, load %.3f s, symsave %.3f s, generate %.3f s\n", lines, wc, load, save,
                    generate);
        std::printf("processor time: wc %.3f s, load %.3f s (ratio %s), symsave %.3f s (ratio to load %s)\n", wcCpu,
                    loadCpu, Ratio(loadCpu, wcCpu).c_str(), saveCpu, Ratio(saveCpu, loadCpu).c_str());
        std::printf("peak memory: %.0f MB after the load (%.0f bytes per line)\n", peakLoad,
                    peakLoad * 1048576.0 / static_cast<double>(lines));
        std::printf("load split: user %.3f s, system %.3f s, %ld page faults\n", split1.user - split0.user,
                    split1.system - split0.system, split1.faults - split0.faults);
        if (keep) std::printf("files kept in %s\n", dir.c_str()); else std::filesystem::remove_all(dir);
        return 0;
    }
    t0 = Clock::now();
    const benchrun::SolveRun run = benchrun::SolveDual();
    const double solve = Seconds(t0, Clock::now());
    progress("LP solve", solve);
    t0 = Clock::now();
    const bool copied = CollectSolution(root);
    const double copyBack = Seconds(t0, Clock::now());
    Run(script::kCplexDump, "cplexdump", mps);
    const double peak = PeakMb();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedStdout, 1);
    dup2(savedStderr, 2);
    SetConsoleOut(stderr);

    double clp = -1, clpObjective = 0;
    const bool haveClp = std::system("command -v clp >/dev/null 2>&1") == 0;
    if (haveClp) {
        std::string text;
        clp = TimeCommand("clp '" + mps + "' -dualsimplex 2>&1", &text);
        clpObjective = ClpObjective(text);
    }

    std::printf("model: %d supplies, %d demands, %d periods, %d arcs per demand: %ld lines, %ju bytes gzip\n",
                supplies, demands, periods, perDemand, lines,
                static_cast<uintmax_t>(std::filesystem::file_size(model)));
    std::printf("LP: %d rows, %d columns; result %d, status %d, objective %.2f, copied %s\n", LPGetRowCount(),
                LPGetColumnCount(), run.rc, run.status, run.objective, copied ? "yes" : "no");
    std::printf("%-26s %9.3f s\n", "gzip -dc | wc -l", wc);
    std::printf("%-26s %9.3f s   ratio to wc      %s\n", "load", load, Ratio(load, wc).c_str());
    std::printf("%-26s %9.3f s   ratio to load    %s\n", "symsave", save, Ratio(save, load).c_str());
    std::printf("%-26s wc %.3f s, load %.3f s (ratio %s), symsave %.3f s (ratio to load %s)\n", "processor time", wcCpu,
                loadCpu, Ratio(loadCpu, wcCpu).c_str(), saveCpu, Ratio(saveCpu, loadCpu).c_str());
    std::printf("%-26s %9.3f s   ratio to solve   %s\n", "generate", generate, Ratio(generate, solve).c_str());
    std::printf("%-26s %9.3f s   ratio to solve   %s\n", "copy-back", copyBack, Ratio(copyBack, solve).c_str());
    std::printf("%-26s %9.3f s   ratio to solve   %s\n", "generate + copy-back", generate + copyBack,
                Ratio(generate + copyBack, solve).c_str());
    std::printf("%-26s %9.3f s\n", "LP solve (dual)", solve);
    if (haveClp)
        std::printf("%-26s %9.3f s   solve/clp        %s   (clp objective %.2f)\n", "clp -dualsimplex", clp,
                    Ratio(solve, clp).c_str(), clpObjective);
    else
        std::printf("clp not found: the reference solve is skipped (install it with "
                    "`apt-get install coinor-clp`; it is for this bench only)\n");
    std::printf("peak memory: %.0f MB after the load (%.0f bytes per line), %.0f MB at the end\n", peakLoad,
                peakLoad * 1048576.0 / static_cast<double>(lines), peak);
    if (keep) std::printf("files kept in %s\n", dir.c_str()); else std::filesystem::remove_all(dir);
    return run.rc == 0 && run.status == 1 && copied ? 0 : 1;
}
