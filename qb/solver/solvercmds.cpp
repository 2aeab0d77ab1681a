// Bodies of the solver report script commands: "problemstats", "cplexdump", "cvreport",
// "solvereport", "detailedreport", "solutionquality", "setsolveralgorithm", "solverlog" and
// "memtest".
#include "solver/solvercmds.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>

#include "console/clocale.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "solver/costbreakdown.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/sensitivity.h"
#include "solver/solution.h"
#include "solver/solverlog.h"
#include "console/scriptids.h"

namespace {

using namespace script;

// Formats in the C locale so amounts always carry a '.'.
__attribute__((format(printf, 1, 0))) std::string Format(const char* format, va_list args) {
    tav::CLocaleScope c;
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// Written to the console only.
__attribute__((format(printf, 1, 2))) void Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    std::fputs(text.c_str(), ConsoleOut());
}

// Written to the console and to the log.
__attribute__((format(printf, 1, 2))) void CmdSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    std::fputs(text.c_str(), ConsoleOut());
    LogPrintf("%s", text.c_str());
}

const char* CmdText(const char* s) { return s ? s : ""; }

// The negated amount; a zero stays 0 so that no "-0.00" is printed.
double Neg(double v) { return v == 0.0 ? 0.0 : -v; }

// ---- problemstats -------------------------------------------------------------------------------

int ExecProblemStats(int, char**) {
    Root* root = CurrentModelRoot();
    LPSolver* solver = GetLPSolver();
    // The statistics describe the model's problem, generated first when the placeholder is loaded.
    // A model that gives no problem (none loaded, or nothing in it to solve) has no statistics: the
    // placeholder's would be shown and stored in the model as its own.
    if (solver != nullptr && !solver->matrixLoaded && root != nullptr) GenerateMatrix(root);
    if (root == nullptr || solver == nullptr || !solver->matrixLoaded) {
        CmdSay("problemstats: no problem is generated; there are no statistics.\n");
        return CommandFailure();
    }
    ExecGenerate(solver, false);
    // The statistics are saved with the model: new ones mark it, the same ones leave it as it was.
    const auto stats = [root] {
        return std::make_tuple(root->constraints, root->variables, root->nonZeroCoefs, root->rhsNonZero,
                               root->rhsIdenticalZero, root->minRhsNonZero, root->maxRhsNonZero,
                               root->minLinearNonZeroConstraints, root->maxLinearNonZeroConstraints,
                               root->nonZeroObjective, root->minNonZeroObjective, root->maxNonZeroObjective,
                               root->minVariablesLB, root->maxVariablesUB);
    };
    const auto before = stats();
    ParseProblemStats(root);
    if (stats() != before) SetDocumentModified(true);
    return 1;
}

// ---- cplexdump ----------------------------------------------------------------------------------

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int ExecCplexDump(int argc, char** argv) {
    const std::string name = ExpandPathCString(argv[1]);
    // An empty name is no file: the extension alone would make a hidden ".lp" of it.
    if (name.empty()) {
        CmdSay("cplexdump: could not write \"\": %s\n", SystemReason(ENOENT).c_str());
        return WriteFailureResult();
    }
    const DumpTarget target = ChooseDumpTarget(name, argc >= 3 ? argv[2] : nullptr);
    if (target.path.size() > kMaxDumpNameLength) {
        CmdSay("cplexdump: file name \"%s\" is too long (at most %zu characters).\n", target.path.c_str(),
            kMaxDumpNameLength);
        return CommandFailure();
    }
    if (target.format == DumpFormat::Sav) {
        CmdSay("cplexdump: the \".sav\" format is not available; use lp or mps.\n");
        return CommandFailure();
    }
    // Right after a solve the solver holds its placeholder again: the model's problem is generated
    // anew, as "problemstats" does, never the placeholder written.
    LPSolver* solver = GetLPSolver();
    if (solver != nullptr && !solver->matrixLoaded)
        if (Root* root = CurrentModelRoot()) GenerateMatrix(root);
    tav::lp::LpProblem* problem = GetLPProblem();
    if (solver == nullptr || !solver->matrixLoaded || problem == nullptr) {
        CmdSay("cplexdump: no problem is generated; \"%s\" is not written.\n", target.path.c_str());
        return WriteFailureResult();
    }
    // The solver library writes without telling a failed write: it writes into memory, and the text
    // reaches the file through a checked write that puts it in place whole.
    const int memory = memfd_create("cplexdump", MFD_CLOEXEC);
    if (memory < 0) {
        CmdSay("cplexdump: could not write \"%s\": %s\n", target.path.c_str(), SystemReason(errno).c_str());
        return WriteFailureResult();
    }
    const std::string memoryPath = "/proc/self/fd/" + std::to_string(memory);
    const int rc = problem->writeProblem(memoryPath, target.format == DumpFormat::Lp ? "LP" : "MPS");
    if (rc != 0) {
        close(memory);
        CmdSay("cplexdump: could not write file \"%s\".\n", target.path.c_str());
        return WriteFailureResult();
    }
    const bool written = WriteWholeFile("cplexdump", target.path, [&](FILE* stream) {
        char buffer[1 << 16];
        off_t at = 0;
        for (;;) {
            const ssize_t n = pread(memory, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            std::fwrite(buffer, 1, static_cast<size_t>(n), stream);
            at += n;
        }
    });
    close(memory);
    if (!written) return WriteFailureResult();
    Out("Wrote file \"%s\" (rows=%d columns=%d)\n", target.path.c_str(), problem->numRows(), problem->numCols());
    return 1;
}

// ---- cvreport -----------------------------------------------------------------------------------

int ExecCvReport(int argc, char** argv) {
    // Words that make no report (the usage is printed instead) fail the command: a batch must not
    // go on as if the report had been written.
    if (std::strcmp(argv[1], "-") == 0) {
        const bool reported = cvreport(CurrentModelRoot(), stdout, argc - 2, argv + 2);
        std::fflush(stdout);
        return reported ? 1 : CommandFailure();
    }
    // The report appears whole or not at all: a failed write leaves a former file as it was.
    const std::string path = ExpandPathCString(argv[1]);
    OutputFile file(path);
    if (!file.open()) {
        ShowUserMessage("Cannot open file \"%s\".\n", argv[1]);
        return WriteFailureResult();
    }
    if (!cvreport(CurrentModelRoot(), file.stream(), argc - 2, argv + 2)) {
        // Nothing was written: a former report stays as it was.
        file.discard();
        return CommandFailure();
    }
    if (!file.commit()) {
        ReportWriteFailure("cvreport", path, file.reason());
        return WriteFailureResult();
    }
    return 1;
}

// ---- solvereport and detailedreport -------------------------------------------------------------

// The per-type fields as the report choice wants them (1: risk adjusted costs).
void RecomputeCosts(Root* root) { ComputeCostsByNodeType(root->solve.reportBy == 1); }

const char* AlgorithmName(int32_t code) {
    return code >= 0 && code < 6 ? SolverAlgorithmNames[code] : "unknown";
}

// A report without a model says so and fails: a batch must not take the silence for a report.
bool NoModelToReport(const Root* root, const char* keyword) {
    if (root != nullptr) return false;
    CmdSay("%s: no model is loaded; nothing is reported.\n", keyword);
    return true;
}

int ExecSolveReport(int, char** argv) {
    Root* root = CurrentModelRoot();
    if (NoModelToReport(root, argv[0])) return CommandFailure();
    RecomputeCosts(root);
    const bool profit = root->solve.reportBy == 2;
    auto amount = [profit](double v) { return profit ? Neg(v) : v; };
    CmdSay("%s", profit ? "Profit:\n" : "Cost:\n");
    CmdSay("Total    = %.2f\n", amount(root->totalCost));
    CmdSay("Real     = %.2f\n", amount(root->realCost));
    CmdSay("Penalty  = %.2f\n", amount(root->penaltyCost));
    CmdSay("Currency = %s\n", CmdText(root->baseCurrency));
    CmdSay("Solver Statistics\n");
    CmdSay("Solve time(sec)   = %.2f\n", root->solutionTime);
    CmdSay("Solver Algorithm  = %s\n", AlgorithmName(static_cast<int32_t>(root->solve.initialSolverAlgorithm)));
    CmdSay("Variables         = %d\n", root->variables);
    CmdSay("Constraints       = %d\n", root->constraints);
    CmdSay("Non Zero Coefs    = %d\n", root->nonZeroCoefs);
    CmdSay("Last Solved       = %s\n", CmdText(root->lastSolved));
    return 1;
}

struct DetailRow {
    const char* label;
    double Root::*field;
    bool penalty;
    int32_t revenueClass;   // the class of a real-cost row that may show revenue instead, else -1
    const char* revenueLabel;
};

// The rows in table order; row index 17 (ControllerSingle real cost) goes before 16 in profit mode.
const DetailRow kDetailRows[] = {
    {"Arc Real Cost                 = %.2f\n", &Root::arcCost, false, ClassArc, "Arc               = %.2f\n"},
    {"Arc Penalty                   = %.2f\n", &Root::arcPenalty, true, -1, nullptr},
    {"Demand Real Cost              = %.2f\n", &Root::demandCost, false, ClassDemand, "Demand            = %.2f\n"},
    {"Demand Penalty                = %.2f\n", &Root::demandPenalty, true, -1, nullptr},
    {"Supply Real Cost              = %.2f\n", &Root::supplyCost, false, ClassSupply, "Supply            = %.2f\n"},
    {"Supply Penalty                = %.2f\n", &Root::supplyPenalty, true, -1, nullptr},
    {"Machine Real Cost             = %.2f\n", &Root::machineCost, false, ClassMachine, "Machine           = %.2f\n"},
    {"Machine Penalty               = %.2f\n", &Root::machinePenalty, true, -1, nullptr},
    {"Crew Real Cost             = %.2f\n", &Root::crewCost, false, ClassCrew, "Crew           = %.2f\n"},
    {"Crew Penalty               = %.2f\n", &Root::crewPenalty, true, -1, nullptr},
    {"Tool Real Cost             = %.2f\n", &Root::toolCost, false, ClassTool, "Tool           = %.2f\n"},
    {"Tool Penalty               = %.2f\n", &Root::toolPenalty, true, -1, nullptr},
    {"MachineDelta Real Cost        = %.2f\n", &Root::machineDeltaCost, false, ClassMachineDelta,
     "MachineDelta      = %.2f\n"},
    {"MachineDelta Penalty          = %.2f\n", &Root::machineDeltaPenalty, true, -1, nullptr},
    {"Stock Real Cost               = %.2f\n", &Root::stockCost, false, ClassStock, "Stock             = %.2f\n"},
    {"Stock Penalty                 = %.2f\n", &Root::stockPenalty, true, -1, nullptr},
    {"Controller Real Cost          = %.2f\n", &Root::controllerCost, false, ClassController,
     "Controller        = %.2f\n"},
    {"Controller Penalty            = %.2f\n", &Root::controllerPenalty, true, -1, nullptr},
    {"Controller Single Real Cost          = %.2f\n", &Root::controllerSingleCost, false, ClassControllerSingle,
     "Controller Single        = %.2f\n"},
    {"Controller Single Penalty            = %.2f\n", &Root::controllerSinglePenalty, true, -1, nullptr},
    {"Monitor Real Cost             = %.2f\n", &Root::monitorCost, false, ClassMonitor, "Monitor           = %.2f\n"},
    {"Monitor Penalty               = %.2f\n", &Root::monitorPenalty, true, -1, nullptr},
    {"Storage Real Cost             = %.2f\n", &Root::storageCost, false, -1, nullptr},
    {"Storage Penalty               = %.2f\n", &Root::storagePenalty, true, -1, nullptr},
    {"StorageCover Real Cost        = %.2f\n", &Root::storageCoverCost, false, -1, nullptr},
    {"StorageCover Penalty          = %.2f\n", &Root::storageCoverPenalty, true, -1, nullptr},
    {"StorageCoverLocal Real Cost   = %.2f\n", &Root::storageCoverLocalCost, false, -1, nullptr},
    {"StorageCoverLocal Penalty     = %.2f\n", &Root::storageCoverLocalPenalty, true, -1, nullptr},
    {"StorageDemand Real Cost       = %.2f\n", &Root::storageDemandCost, false, -1, nullptr},
    {"Fixed Facility Cost           = %.2f\n", &Root::facilityCostFixed, false, -1, nullptr},
    {"Startup/Shutdown Facility Cost = %.2f\n", &Root::facilityCostStartupShutdown, false, -1, nullptr},
    {"StorageDemand Penalty         = %.2f\n", &Root::storageDemandPenalty, true, -1, nullptr},
};
constexpr size_t kDetailRowCount = sizeof kDetailRows / sizeof kDetailRows[0];
static_assert(kDetailRowCount == 32);

struct Sums {
    double real = 0, penalty = 0;
};

void DetailLine(const Root* root, const DetailRow& row, Sums& sums) {
    const double amount = root->*row.field;
    if (amount == 0.0) return;
    CmdSay(row.label, amount);
    (row.penalty ? sums.penalty : sums.real) += amount;
}

void CostTotals(const Sums& sums) {
    CmdSay("Total Real Cost       = %.2f\n", sums.real);
    CmdSay("Total Penalty Cost    = %.2f\n", sums.penalty);
    CmdSay("Total Cost            = %.2f\n", sums.real + sums.penalty);
}

int ExecDetailedReport(int, char** argv) {
    Root* root = CurrentModelRoot();
    if (NoModelToReport(root, argv[0])) return CommandFailure();
    RecomputeCosts(root);
    Sums sums;
    if (root->solve.reportBy != 2) {
        CmdSay("Detailed Cost List:\n");
        for (const DetailRow& row : kDetailRows) DetailLine(root, row, sums);
        CostTotals(sums);
        CmdSay("Currency              = %s\n", CmdText(root->baseCurrency));
        return 1;
    }
    // Profit mode: the classes showing revenue first, then the costs without those classes' real
    // costs.
    bool revenueClass[kDetailRowCount] = {};
    double revenue = 0;
    CmdSay("Revenue Breakdown:\n");
    for (size_t i = 0; i < kDetailRowCount; ++i) {
        const DetailRow& row = kDetailRows[i];
        if (row.revenueClass < 0 || !ClassShowsRevenue(row.revenueClass)) continue;
        revenueClass[i] = true;
        CmdSay(row.revenueLabel, Neg(root->*row.field));
        revenue += root->*row.field;
    }
    if (root->promotionCost != 0.0) {
        CmdSay("Promotion         = %.2f\n", Neg(root->promotionCost));
        revenue += root->promotionCost;
    }
    CmdSay("Total Revenue:    = %.2f\n", Neg(revenue));
    CmdSay("Cost Breakdown:\n");
    for (size_t k = 0; k < kDetailRowCount; ++k) {
        const size_t i = k == 17 ? 18 : k == 18 ? 17 : k;
        if (revenueClass[i]) continue;
        DetailLine(root, kDetailRows[i], sums);
    }
    CostTotals(sums);
    CmdSay("Total Profit          = %.2f\n", Neg(revenue + sums.real + sums.penalty));
    CmdSay("Currency              = %s\n", CmdText(root->baseCurrency));
    return 1;
}

// ---- solutionquality ----------------------------------------------------------------------------

int ExecSolutionQuality(int, char**) {
    Root* root = CurrentModelRoot();
    if (!root || !HasSolutionQualityData(root)) {
        Out("No solution exists. Solve the model before using this command\n");
        // Nothing to report is a failure, as for the other solver reports: a batch asking for the
        // quality of a solve that did not happen ends failing instead of going on.
        return CommandFailure();
    }
    CmdSay("Max unscaled (scaled) bound infeas.               = %.6g(%.6g)\n", root->maxBoundInfeasibility,
        root->maxScaledBoundInfeasibility);
    CmdSay("Max unscaled (scaled) reduced-cost infeas.        = %.6g(%.6g)\n", root->maxReducedCostInfeasibility,
        root->maxScaledReducedCostInfeasibility);
    CmdSay("Max unscaled (scaled) primal residual (|Ax-b|)    = %.6g(%.6g)\n", root->maxPrimalResidual,
        root->maxScaledPrimalResidual);
    CmdSay("Max unscaled (scaled) dual residual (|c-B'Pi|)    = %.6g(%.6g)\n", root->maxDualResidual,
        root->maxScaledDualResidual);
    CmdSay("Max unscaled (scaled) X value                     = %.6g(%.6g)\n", root->maxX, root->maxScaledX);
    CmdSay("Max unscaled (scaled) slack value                 = %.6g(%.6g)\n", root->maxSlack, root->maxScaledSlack);
    CmdSay("Max unscaled (scaled) value in dual solution (pi) = %.6g(%.6g)\n", root->maxPi, root->maxScaledPi);
    CmdSay("Max unscaled (scaled) reduced-cost                = %.6g(%.6g)\n", root->maxReducedCost,
        root->maxScaledReducedCost);
    if (GetActiveAlgorithm() != AlgMip) {
        CmdSay("Kappa                                             = %.6g\n", root->kappa);
    } else if (root->mipKappaStats <= 0) {
        CmdSay("MIP Kappa statistics is not available. Change value of <mipKappaStats> and retry\n");
    } else {
        CmdSay("Max Condition number:                         = %.6g\n", root->kappaMax);
        CmdSay("Percentage of stable bases:                   = %.6g\n", root->kappaStable);
        CmdSay("Percentage of suspicious bases:               = %.6g\n", root->kappaSuspicious);
        CmdSay("Percentage of unstable bases:                 = %.6g\n", root->kappaUnstable);
        CmdSay("Percentage of ill-posed bases:                = %.6g\n", root->kappaIllPosed);
        CmdSay("Attention level:                              = %.6g\n", root->kappaAttention);
    }
    return 1;
}

// ---- setsolveralgorithm, solverlog --------------------------------------------------------------

int ExecSetSolverAlgorithm(int, char** argv) {
    if (SetSolverAlgorithmByName(argv[1])) return 1;
    Out("Unknown solver algorithm \"%s\" specified.\n", argv[1]);
    Out("Valid algorithms are:\n");
    for (const char* name : SolverAlgorithmNames) Out("%s\n", name);
    return CommandFailure();
}

int ExecSolverLog(int, char** argv) {
    // The log gets "Cannot open solver log." from the opening; the console is told as well.
    const bool opened = argv[1][0] != 'y' || ReopenSolverLog() != nullptr;
    if (!opened) Out("Cannot open solver log \"qbSolve.log\": %s\n", SystemReason(errno).c_str());
    ResetLPCallbackCounter();
    InstallLPProgressCallback();
    return opened ? 1 : CommandFailure();
}

// ---- memtest ------------------------------------------------------------------------------------

[[noreturn]] int ExecMemTest(int, char**) {
    constexpr int64_t kBlock = 1048576;
    int64_t meg = 0;
    // Zero-filled blocks until the allocator refuses or the ceiling is reached; the blocks are
    // never freed: the process ends right after.
    while (meg < kMemTestCeilingMeg && std::calloc(1, kBlock)) {
        ++meg;
        Out("Successfully allocated %lld Meg (%lld bytes)...\n", static_cast<long long>(meg),
            static_cast<long long>(meg * kBlock));
    }
    // Nothing is freed, but the console's redirection file and record are put in place as "exit"
    // does, and what was logged stays logged.
    const bool finished = FinishConsoleFiles();
    FlushLog();
    std::fflush(nullptr);
    std::_Exit(finished || !XrnFlowMode ? 0 : 1);
}

}  // namespace

DumpTarget ChooseDumpTarget(const std::string& expandedName, const char* formatWord) {
    if (EndsWith(expandedName, ".lp")) return {expandedName, DumpFormat::Lp};
    if (EndsWith(expandedName, ".mps")) return {expandedName, DumpFormat::Mps};
    if (EndsWith(expandedName, ".sav")) return {expandedName, DumpFormat::Sav};
    std::string path = expandedName;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash)) path.erase(dot);
    if (formatWord && formatWord[0] == 'm') return {path + ".mps", DumpFormat::Mps};
    if (formatWord && formatWord[0] == 's') return {path + ".sav", DumpFormat::Sav};
    return {path + ".lp", DumpFormat::Lp};
}

void RegisterSolverReportScriptCommands() {
    SetScriptCommandBody(kProblemStats, ExecProblemStats);
    SetScriptCommandBody(kCplexDump, ExecCplexDump);
    SetScriptCommandBody(kCvReport, ExecCvReport);
    SetScriptCommandBody(kSolveReport, ExecSolveReport);
    SetScriptCommandBody(kDetailedReport, ExecDetailedReport);
    SetScriptCommandBody(kSolutionQuality, ExecSolutionQuality);
    SetScriptCommandBody(kSetSolverAlgorithm, ExecSetSolverAlgorithm);
    SetScriptCommandBody(kSolverLog, ExecSolverLog);
    SetScriptCommandBody(kMemTest, ExecMemTest);
}
