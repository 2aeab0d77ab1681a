// The console's solver report commands: problem dumps and statistics, the cost and solver
// summaries, solution quality, the algorithm choice, the solver log, the sensitivity report
// command and the allocation test.
#pragma once

#include <cstdint>
#include <string>

// Installs the bodies of "problemstats", "cplexdump", "cvreport", "solvereport",
// "detailedreport", "solutionquality", "setsolveralgorithm", "solverlog" and "memtest".
void RegisterSolverReportScriptCommands();

// The file "cplexdump" writes and its format, from the expanded name and the optional format
// word: a name ending in ".lp", ".mps" or ".sav" keeps its name and sets the format; any other
// name loses its extension and gets ".mps" (word begins with 'm'), ".sav" ('s') or ".lp".
enum class DumpFormat { Lp, Mps, Sav };
struct DumpTarget {
    std::string path;
    DumpFormat format;
};
DumpTarget ChooseDumpTarget(const std::string& expandedName, const char* formatWord);

// The longest file name "cplexdump" accepts, extension included.
inline constexpr size_t kMaxDumpNameLength = 511;

// "memtest" stops at this many megabytes even when memory is left, so it can never take the
// machine down; the counts are 64-bit.
inline constexpr int64_t kMemTestCeilingMeg = 1024;
