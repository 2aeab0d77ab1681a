// Texts of the solver: status and error code messages, callback location names, and the four
// message channel handlers that write the solver's own messages to the log.
#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/log.h"
#include "solver/lpsolver.h"

namespace {

// Turns the solver's numbers and raw messages into readable text. LPStatusText words statuses 3, 2
// and 1017 itself, looks the others up in kStatusTable and falls back to a list of possible
// causes; each result ends up in the one buffer gStatusText. LPSolverAlgorithmName combines a
// callback location with the active algorithm and returns literals. The message handlers go
// through LogChannelLine, each with its own heading, and the error and warning handlers first drop
// one particular message each.
QString Tr(const char* text) { return QCoreApplication::translate("QObject", text); }

// The text is a plain literal that LPStatusText inserts as it stands; only the frame around it
// goes through Tr.
struct StatusRow {
    int code;
    const char* text;
};

// Searched from the top, first match. 2 and 3 have texts of their own and never get here.
const StatusRow kStatusTable[] = {
    {1, "Optimal solution found."},
    {3, "Problem is infeasible."},
    {2, "Problem is unbounded."},
    {12, "Aborted due to an objective limit "},
    {10, "Aborted due to an iteration limit "},
    {6, "Solution is available, but not proved optimal, due to numeric difficulties during "
        "optimization."},
    {11, "Aborted due to a time limit "},
    {5, "Optimal solution is available, but with infeasibilities after unscaling."},
    {21, "Aborted barrier, violated primal objective limit."},
    {22, "Aborted barrier, violated dual objective limit."},
    {20, "Barrier has unbounded optimal face."},
    {101, "Optimal integer solution found."},
    {102, "Optimal integer solution within tolerance found."},
    {103, "Integer solution infeasible."},
    {104, "Mixed integer solutions limit exceeded."},
    {105, "Node limit exceeded, integer solution exists."},
    {106, "Node limit exceeded, integer solution does not exist."},
    {107, "Time limit exceeded, integer solution exists."},
    {108, "Time limit exceeded, integer solution does not exist."},
    {109, "Unrecoverable failure, integer solution exists."},
    {110, "Unrecoverable failure, integer solution does not exist."},
    {111, "Memory limit reached, integer solution exists."},
    {112, "Memory limit reached, integer solution does not exist."},
    {113, "Aborted, integer solution exists."},
    {114, "Aborted, integer solution does not exist."},
    {115, "Problem has optimal solution, with unscaled infeasibilities."},
    {116, "Out of memory, no tree, integer solution exists."},
    {117, "Out of memory, no tree, integer solution does not exist."},
    {118, "MIP solution is unbounded."},
    {119, "MIP solution is either infeasible or unbounded."},
    {1001, "Out of memory."},
    {1101, "Problem infeasible or unbounded."},
    // The solver layer's own codes.
    {3019, "Failure to solve a MIP subproblem."},
    {9001, "No solver environment."},
    {9002, "No problem loaded."},
    {9003, "Invalid argument."},
    {9004, "Index out of range."},
    {9005, "Unknown parameter number."},
    {9006, "Parameter value too small."},
    {9007, "Parameter value too big."},
    {9008, "No solution exists."},
    {9009, "Ranging needs an optimal LP solution."},
    {9010, "Problem file not written."},
    {9011, "The problem is not infeasible."},
    {9012, "Time limit reached before the infeasible set was found."},
    {9013, "Semi-continuous column without a finite upper bound."},
    {9014, "Unknown column type."},
    {9015, "Value not available."},
};

// Holds the last text LPStatusText built. The next call overwrites it, so a caller that keeps a
// text must copy it, and two threads must not ask for one at the same time.
char gStatusText[512];

}  // namespace

// The solver argument is not used; the code and the installed translation decide the text. The
// result is never null, and the caller must not free it.
const char* LPStatusText(LPSolver*, int code) {
    QString t;
    if (code == 3) {
        t = QStringLiteral("\\") + Tr("Problem is infeasible.") + QStringLiteral("\n\n") +
            Tr("See the \"%1\" User Set to find the objects involved.")
                .arg(QStringLiteral("-Infeasible")) +
            QStringLiteral("\n");
    } else if (code == 2) {
        t = Tr("Problem is unbounded.") + QStringLiteral("\n\n") +
            Tr("Possible causes are nodes with Revenue > 0 (or Cost < 0)") + QStringLiteral("\n") +
            Tr("where Max = * and Over Cost = *.") + QStringLiteral("\n");
    } else if (code == 1017) {
        // 1017 has no row in the table, so without this branch it would be reported as an unknown
        // status.
        t = QStringLiteral("\n") + Tr("    Problem is already of mixed integer type.") +
            QStringLiteral("\n") + Tr("    Can not solve again with non-MIP algorithms.") +
            QStringLiteral("\n") + Tr("    Change problem type and solve again.") +
            QStringLiteral("\n");
    } else {
        const char* text = nullptr;
        for (const StatusRow& row : kStatusTable)
            if (row.code == code) {
                text = row.text;
                break;
            }
        if (text) {
            // Both values go into one arg call, which fills the two places in a single pass, so a
            // percent sign in the text could not be taken for a place marker. Code 101 gives
            // "Optimal integer solution found." (status "101").
            t = Tr("\"%1\" (status \"%2\")").arg(QString::fromUtf8(text), QString::number(code));
        } else {
            // Reached for a code without a table row, 0 included. The number itself does not
            // appear in this text.
            t = Tr("Unknown return status.") + QStringLiteral("\n\n") + Tr("Possible causes:") +
                QStringLiteral("\n\n-\t") + Tr("Unable to extract network when using Network LP") +
                QStringLiteral("\n-\t") + Tr("Exceeded solution time limit") +
                QStringLiteral("\n-\t") + Tr("Not enough memory") + QStringLiteral("\n");
        }
    }
    // The byte array needs a name of its own: constData points into it and must stay valid until
    // the copy below is done.
    const QByteArray utf8 = t.toUtf8();
    // At most 511 bytes are copied, which leaves the last byte of the buffer for the terminator
    // that memcpy does not write.
    const size_t n = std::min<size_t>(static_cast<size_t>(utf8.size()), sizeof gStatusText - 1);
    std::memcpy(gStatusText, utf8.constData(), n);
    gStatusText[n] = '\0';
    return gStatusText;
}

const char* LPSolverAlgorithmName(int whereFrom) {
    const uint32_t active = GetActiveAlgorithm();
    // A MIP run is tested first, so it answers "Mip" for every location, even for 101 or one the
    // switch does not know.
    if (active == AlgMip) return "Mip";
    // Locations 1 and 2 are shared by the plain and the network simplex, so the active algorithm
    // has to tell them apart. Location 1 gives "Network Primal" under AlgNetworkPrimal and "Primal
    // Simplex" under the other non-MIP algorithms.
    if (whereFrom == 1 && active == AlgNetworkPrimal) return "Network Primal";
    if (whereFrom == 2 && active == AlgNetworkDual) return "Network Dual";
    switch (whereFrom) {
    case 1: return "Primal Simplex";
    case 2: return "Dual Simplex";
    case 3: return "Network";
    case 4: return "Primal Crossover";
    case 5: return "Dual Crossover";
    case 6: return "Barrier";
    case 7: return "Presolve";
    case 101: return "mipoptimize";
    default: return "";
    }
}

// --- Message channels ---------------------------------------------------------------------------

namespace {

// The built line is handed to the log as an argument, never read as a format.
void LogChannelLine(const char* heading, const char* message) {
    char line[1024];
    // snprintf cuts heading and message together to 1023 characters and always terminates the
    // line. A null message leaves the heading alone.
    std::snprintf(line, sizeof line, "%s%s", heading, message ? message : "");
    LogPrintf("%s", line);
}

}  // namespace

void SolverErrorMessage(void*, const char* message) {
    // A substring match, so text around the sentence, such as a line end, does not matter; the two
    // spaces before 1101 do. A null message skips the test and is logged as a bare heading.
    if (message &&
        std::strstr(message,
                    "CPLEX Error  1101: Presolve determines problem is infeasible or unbounded."))
        return;
    LogChannelLine("Solver system ERROR message:\n", message);
}

void SolverResultMessage(void*, const char* message) {
    LogChannelLine("Solver system RESULT message:\n", message);
}

void SolverWarningMessage(void*, const char* message) {
    // Here the whole message must be equal; one that merely contains this sentence is still
    // logged.
    if (message && std::strcmp(message, "Slack removed by singularity.") == 0) return;
    LogChannelLine("Solver system WARNING message:\n", message);
}

void SolverLogMessage(void*, const char* message) {
    LogChannelLine("Solver system LOG message:\n", message);
}
