// Solver diagnostics: the "qbSolve.log" trace file, the LP input checker that reports faults of
// the arrays about to be loaded on the solver's message channels and builds the problem
// statistics texts, and the reading of those statistics into the model root.
#include "solver/solverlog.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/clocale.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/shell.h"
#include "kernel/records.h"
#include "solver/lpsolver.h"

using tav::lp::Channel;
using tav::lp::LpEnv;

// --- Solver log ---------------------------------------------------------------------------------

namespace {
// Null means no trace is open. Closing, and a failed write or flush, set it back to null, so no
// later call here touches a closed stream. GetSolverLogFile and ReopenSolverLog only lend the
// handle: a pointer kept from them is dead after the next close or failure.
FILE* gSolverLog = nullptr;

// A write, flush or close of the trace that failed is told with the system's reason, and the
// log is given up: the callback writes nothing more until the next "solverlog y".
void SolverLogWriteFailed(int error) {
    ConsoleSay("Cannot write solver log \"qbSolve.log\": %s\n", SystemReason(error).c_str());
}
}  // namespace

FILE* ReopenSolverLog() {
    // Closing first writes out the previous trace and tells its failures; mode "w" then empties
    // the file, so one trace never runs into the next. A failed close does not prevent the
    // reopening.
    CloseSolverLog();
    gSolverLog = std::fopen("qbSolve.log", "w");
    if (!gSolverLog) {
        // The caller may tell the system's reason.
        const int error = errno;
        LogPrintf("Cannot open solver log.");
        errno = error;
    }
    return gSolverLog;
}

void OpenSolverLog(bool on) {
    if (on) ReopenSolverLog();
}

bool CloseSolverLog() {
    if (!gSolverLog) return true;
    FILE* log = gSolverLog;
    gSolverLog = nullptr;
    errno = 0;
    const bool failed = std::ferror(log) != 0;
    const int error = errno;
    // fclose writes out what is still buffered, so a full disk may show only here. An error flag
    // left by an earlier write counts as a failure too, even if the close itself succeeds.
    if (std::fclose(log) != 0 || failed) {
        SolverLogWriteFailed(errno ? errno : (error ? error : EIO));
        return false;
    }
    return true;
}

bool WriteSolverLog(const char* format, ...) {
    // Without an open log this gives false, while FlushSolverLog and CloseSolverLog give true in
    // the same case; false here does not by itself mean that a write failed.
    if (!gSolverLog) return false;
    va_list ap;
    va_start(ap, format);
    errno = 0;
    const int n = std::vfprintf(gSolverLog, format, ap);
    va_end(ap);
    if (n >= 0 && !std::ferror(gSolverLog)) return true;
    // The reason is saved before fclose, which may change errno; EIO stands in when the stream
    // failed without setting one.
    const int error = errno ? errno : EIO;
    std::fclose(gSolverLog);
    gSolverLog = nullptr;
    SolverLogWriteFailed(error);
    return false;
}

bool FlushSolverLog() {
    if (!gSolverLog) return true;
    errno = 0;
    // ferror is asked too, because an error of an earlier write, perhaps through the handle lent
    // out by GetSolverLogFile, stays marked on the stream even when this flush succeeds.
    if (std::fflush(gSolverLog) == 0 && !std::ferror(gSolverLog)) return true;
    const int error = errno ? errno : EIO;
    std::fclose(gSolverLog);
    gSolverLog = nullptr;
    SolverLogWriteFailed(error);
    return false;
}

FILE* GetSolverLogFile() { return gSolverLog; }

// --- Statistics texts ---------------------------------------------------------------------------

namespace {

// A fixed text buffer of the checker: appends are cut at its end, never overrun it.
struct StatsText {
    char text[4096];
    size_t used = 0;
    void clear() {
        used = 0;
        text[0] = '\0';
    }
    void append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (used >= sizeof text - 1) return;
        va_list ap;
        va_start(ap, format);
        const int n = std::vsnprintf(text + used, sizeof text - used, format, ap);
        va_end(ap);
        // vsnprintf returns the length the whole text would have had, not what fitted. With used
        // at 4090 and a text of 20 characters, 5 are stored and used becomes min(4095, 4110) =
        // 4095; later appends then return at once.
        if (n > 0) used = std::min(sizeof text - 1, used + static_cast<size_t>(n));
    }
};

// The checks fill the two texts side by side: gReport for reading, gTags as tag and value pairs
// for ParseProblemStats. CheckProblemData only appends and TavCheckCopyLP does the clearing, so
// calling CheckProblemData directly adds to the text of the check before.
StatsText gReport{{'\0'}};
StatsText gTags{{'\0'}};

void Msg(LpEnv* env, Channel ch, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Msg(LpEnv* env, Channel ch, const char* format, ...) {
    // A null environment turns every message into a no-op, so the checks still run and return
    // their result. Longer messages are cut at 1023 characters.
    if (!env) return;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    env->message(ch, buf);
}

void Flush(LpEnv* env) {
    if (env) env->flushChannels();
}

// Only NaN is a fault here; an infinity passes. A null array counts as fine, since CheckRowData
// and CheckCols do their own null test first. The scan stops at the first NaN, so at most one is
// told per array.
int CheckValueArray(LpEnv* env, const double* values, int count, const char* name) {
    if (!values) return 0;
    Msg(env, Channel::Results, "Checking %s array for unrepresentable values:", name);
    Flush(env);
    for (int i = 0; i < count; ++i) {
        if (std::isnan(values[i])) {
            Msg(env, Channel::Error, "\nArray %s[%d] contains a number ", name, i);
            Msg(env, Channel::Error, "not representable in exponential notation.\n");
            return 1;
        }
    }
    Msg(env, Channel::Results, " OK.\n");
    return 0;
}

// Reads just the entries the columns own, matbeg[j] up to matbeg[j] + matcnt[j], so gaps between
// columns are never looked at. This relies on CheckCols having accepted matbeg and matcnt. The
// index in the message is the position in matval, not the column.
int CheckMatrixValues(LpEnv* env, int numCols, const int* matbeg, const int* matcnt,
                      const double* matval, const char* name) {
    if (!matval) return 0;
    Msg(env, Channel::Results, "Checking array %s for unrepresentable values:", name);
    Flush(env);
    for (int j = 0; j < numCols; ++j) {
        for (int k = matbeg[j]; k < matbeg[j] + matcnt[j]; ++k) {
            if (std::isnan(matval[k])) {
                Msg(env, Channel::Error, "\nArray %s[%d] contains a number ", name, k);
                Msg(env, Channel::Error, "not representable in exponential notation.\n");
                return 1;
            }
        }
    }
    Msg(env, Channel::Results, " OK.\n");
    return 0;
}

int CheckRowData(LpEnv* env, int numRows, const double* rhs, const char* sense,
                 const int* matbeg, const int* matcnt) {
    if (!matbeg || !matcnt || !rhs || !sense) {
        Msg(env, Channel::Error, "The following arrays are NULL:\n");
        Msg(env, Channel::Error, "%s%s%s%s", matbeg ? "" : "matbeg\n", matcnt ? "" : "matcnt\n",
            rhs ? "" : "rhs\n", sense ? "" : "sense\n");
        return 1;
    }
    for (int i = 0; i < numRows; ++i) {
        const char s = sense[i];
        if (s != 'L' && s != 'G' && s != 'E' && s != 'R') {
            Msg(env, Channel::Error, "Rows sense must be 'L', 'G', 'E', or 'R':  ");
            Msg(env, Channel::Error, "Entry %d is '%c'.\n", i, s);
            return 1;
        }
        // 'R' passes the letter test above but is still refused, because these checks are given no
        // range values to go with it.
        if (s == 'R') {
            Msg(env, Channel::Error, "Row %d has sense 'R' but range-value vector is NULL.\n", i);
            return 1;
        }
    }
    Flush(env);
    int nonzeros = 0;
    // 1e75 is only the start value of the minimum and gives way to the first smaller nonzero. For
    // right-hand sides 0, -4 and 0.5 the count is 2, the minimum 0.5 and the maximum 4.
    double minAbs = 1e75, maxAbs = 0;
    for (int i = 0; i < numRows; ++i) {
        const double a = std::fabs(rhs[i]);
        if (rhs[i] != 0) {
            ++nonzeros;
            if (a < minAbs) minAbs = a;
        }
        if (a > maxAbs) maxAbs = a;
    }
    gReport.append("RHS nonzeros : %d\n", nonzeros);
    gTags.append("<rhsnonzeros> %d ", nonzeros);
    if (maxAbs == 0) {
        Msg(env, Channel::Results, "RHS is identically zero.\n");
        gReport.append("RHS is identically zero.\n");
        gTags.append("<rhsidenticalzeros> 0 ");
    } else {
        Msg(env, Channel::Results, "Minimum absolute nonzero RHS       value %18.10e\n", minAbs);
        Msg(env, Channel::Results, "Maximum absolute         RHS       value %18.10e\n", maxAbs);
        gReport.append("RHS nonzeros : Min: %.10g Max: %.10g\n", minAbs, maxAbs);
        gTags.append("<minrhsnonzeros> %.10g ", minAbs);
        gTags.append("<maxrhsnonzeros> %.10g ", maxAbs);
    }
    // The NaN scan comes last, so the figures are already in both texts when it fails. A NaN is
    // counted as nonzero above but never becomes minimum or maximum, since comparisons with it are
    // false.
    return CheckValueArray(env, rhs, numRows, "rhs");
}

// The structure is checked before it is relied on: first the order of matbeg, then each column's
// count and extent, then each row index before it is used in counts. The scans for NaN come last.
// The three results are set only once the early checks have passed, so the caller gives them start
// values of its own.
int CheckCols(LpEnv* env, int numCols, int numRows, const double* obj, const int* matbeg,
              const int* matcnt, const int* matind, const double* matval, const double* lb,
              const double* ub, bool* zeroEntry, double* minAbs, double* maxAbs) {
    if (!matbeg || !matcnt || !matind || !matval || !obj || !lb || !ub) {
        Msg(env, Channel::Error, "The following arrays are NULL:\n");
        Msg(env, Channel::Error, "%s%s%s%s%s%s%s", matbeg ? "" : "matbeg\n",
            matcnt ? "" : "matcnt\n", matind ? "" : "matind\n", matval ? "" : "matval\n",
            obj ? "" : "obj\n", lb ? "" : "lb\n", ub ? "" : "ub\n");
        return 1;
    }
    for (int j = 0; j + 1 < numCols; ++j) {
        if (matbeg[j] > matbeg[j + 1]) {
            Msg(env, Channel::Error, "Components of matbeg must be ascending, ");
            Msg(env, Channel::Error, "but matbeg[%d] (%d) > matbeg[%d] (%d).\n", j, matbeg[j],
                j + 1, matbeg[j + 1]);
            return 1;
        }
    }
    // As matbeg is known to be ascending by now, a first entry of 0 or more means that none is
    // negative.
    if (numCols > 0 && matbeg[0] < 0) {
        Msg(env, Channel::Error, "Negative entry in matbeg: matbeg[0] = %d\n", matbeg[0]);
        return 1;
    }
    std::vector<int> counts;
    try {
        counts.assign(static_cast<size_t>(std::max(numRows, 0)), 0);
    } catch (const std::bad_alloc&) {
        Msg(env, Channel::Error, "Work vector malloc failed in checkcols.\n");
        return 1;
    }
    *zeroEntry = false;
    *maxAbs = 0;
    *minAbs = 1e75;
    int duplicates = 0;
    for (int j = 0; j < numCols; ++j) {
        if (matcnt[j] < 0) {
            Msg(env, Channel::Error, "Count of entries in column %d is negative (%d).\n", j,
                matcnt[j]);
            return 1;
        }
        if (matcnt[j] > numRows) {
            Msg(env, Channel::Error, "Count of entries in column %d (%d) > rows (%d).\n", j,
                matcnt[j], numRows);
            return 1;
        }
        // Gaps between columns are allowed, overlaps are not: with matbeg 0 and 3, a matcnt[0] of
        // 2 leaves position 2 unused and passes, while 4 fails.
        if (j + 1 < numCols && matbeg[j] + matcnt[j] > matbeg[j + 1]) {
            Msg(env, Channel::Error, "End of column %d overlaps start of column %d\n", j, j + 1);
            return 1;
        }
        const int end = matbeg[j] + matcnt[j];
        for (int k = matbeg[j]; k < end; ++k) {
            if (matind[k] < 0) {
                Msg(env, Channel::Error, "Entry matind[%d] is negative (%d).\n", k, matind[k]);
                return 1;
            }
            if (matind[k] >= numRows) {
                Msg(env, Channel::Error, "Entry matind[%d] (%d) invalid for number of rows (%d).\n",
                    k, matind[k], numRows);
                return 1;
            }
            counts[matind[k]] += 1;
            const double a = std::fabs(matval[k]);
            if (matval[k] == 0) {
                *zeroEntry = true;
            } else if (a < *minAbs) {
                *minAbs = a;
            }
            if (a > *maxAbs) *maxAbs = a;
        }
        // The second pass reports duplicates and clears the counters this column used, so counts
        // is all zero again for the next one without a sweep over all rows. With rows 2, 5, 2
        // counts[2] is 2: the first visit reports row 2 and zeroes it, the second finds 0, so a
        // row is reported once per column.
        for (int k = matbeg[j]; k < end; ++k) {
            const int row = matind[k];
            if (counts[row] > 1) {
                Msg(env, Channel::Error, "Duplicate row entry in matind: ");
                Msg(env, Channel::Error, "column %d, row %d.\n", j, row);
                if (++duplicates == 20) {
                    Msg(env, Channel::Error, "Quitting after %d duplicate row entries found.\n",
                        20);
                    return 1;
                }
            }
            counts[row] = 0;
        }
    }
    if (duplicates > 0) return 1;
    if (CheckValueArray(env, obj, numCols, "obj")) return 1;
    if (CheckMatrixValues(env, numCols, matbeg, matcnt, matval, "matval")) return 1;
    if (CheckValueArray(env, lb, numCols, "lb")) return 1;
    if (CheckValueArray(env, ub, numCols, "ub")) return 1;
    Flush(env);
    return 0;
}

}  // namespace

int CheckProblemData(LpEnv* env, int numCols, int numRows, int objSense, const double* obj,
                     const double* rhs, const char* sense, const int* matbeg, const int* matcnt,
                     const int* matind, const double* matval, const double* lb,
                     const double* ub) {
    // Keeps the numbers in the texts independent of the user's locale; ParseProblemStats reads
    // them back in the same form.
    tav::CLocaleScope cLocale;
    Msg(env, Channel::Results, "Checking problem data:\n");
    int fault = 0;
    if (numCols < 1) {
        Msg(env, Channel::Error, "Number of columns (%d) must be strictly positive.\n", numCols);
        fault = 1;
    } else if (numRows < 1) {
        Msg(env, Channel::Error, "Number of rows (%d) must be strictly positive.\n", numRows);
        fault = 1;
    }
    Flush(env);
    // Leaves before anything is appended, so after TavCheckCopyLP both texts are empty in this
    // case.
    if (fault) return 1;

    int nonzeros = 0;
    if (matcnt)
        for (int j = 0; j < numCols; ++j) nonzeros += matcnt[j];
    Msg(env, Channel::Results, "Rows                   %6d\n", numRows);
    Msg(env, Channel::Results, "Columns                %6d\n", numCols);
    Msg(env, Channel::Results, "Matrix nonzeros        %6d\n", nonzeros);
    // Figures are added as soon as they are known, ahead of the checks that may stop the run: a
    // fault further down leaves a shorter text that still consists of whole tag and value pairs.
    gReport.append("Variables : %d\n", numCols);
    gReport.append("Linear constraints : %d\n", numRows);
    gReport.append("Nonzeros : %d\n", nonzeros);
    gTags.append("<numvariables> %d ", numCols);
    gTags.append("<numconstraints> %d ", numRows);
    gTags.append("<numnonzerocoefs> %d ", nonzeros);
    Flush(env);

    if (objSense != 1 && objSense != -1) {
        Msg(env, Channel::Error, "Objective sense (%d) must be 1 (Min) or -1 (Max).\n", objSense);
        return 1;
    }
    if (CheckRowData(env, numRows, rhs, sense, matbeg, matcnt)) return 1;
    bool zeroEntry = false;
    double minAbs = 1e75, maxAbs = 0;
    if (CheckCols(env, numCols, numRows, obj, matbeg, matcnt, matind, matval, lb, ub, &zeroEntry,
                  &minAbs, &maxAbs))
        return 1;

    Msg(env, Channel::Results, "Minimum absolute nonzero matrix    value %18.10e.\n", minAbs);
    Msg(env, Channel::Results, "Maximum absolute         matrix    value %18.10e.\n", maxAbs);
    gReport.append("Linear constraints nonzeros : Min: %.10g Max: %.10g\n", minAbs, maxAbs);
    gTags.append("<minlinearnonzeroconstraints> %.10g ", minAbs);
    gTags.append("<maxlinearnonzeroconstraints> %.10g ", maxAbs);
    if (zeroEntry) Msg(env, Channel::Warning, "Warning:  Matrix contains zero entries.\n");
    Flush(env);

    int objNonzeros = 0;
    double objMin = 1e75, objMax = 0;
    for (int j = 0; j < numCols; ++j) {
        const double a = std::fabs(obj[j]);
        if (obj[j] != 0) {
            ++objNonzeros;
            if (a < objMin) objMin = a;
        }
        if (a > objMax) objMax = a;
    }
    gReport.append("Objective nonzeros : %d\n", objNonzeros);
    // This tag must be written before the marker for an all-zero objective. That marker shares its
    // name with the one for the right-hand side, and ParseProblemStats tells them apart by whether
    // this tag came first.
    gTags.append("<nonzerosobjective> %d ", objNonzeros);
    if (objMax == 0) {
        Msg(env, Channel::Results, "Objective is identically zero.\n");
        gReport.append("Objective is identically zero.\n");
        gTags.append("<rhsidenticalzeros> 0 ");
    } else {
        Msg(env, Channel::Results, "Minimum absolute nonzero objective value %18.10e.\n", objMin);
        Msg(env, Channel::Results, "Maximum absolute         objective value %18.10e.\n", objMax);
        gReport.append("Objective nonzeros : Min: %.10g Max: %.10g\n", objMin, objMax);
        gTags.append("<minnonzerosobjective> %.10g ", objMin);
        gTags.append("<maxnonzerosobjective> %.10g ", objMax);
    }
    Flush(env);

    double maxUb = -1e75, minLb = 1e75;
    bool finiteUb = false, finiteLb = false;
    for (int j = 0; j < numCols; ++j) {
        if (ub[j] < lb[j]) {
            Msg(env, Channel::Error, "Lower bound (%g) in column %d exceeds upper bound (%g).\n",
                lb[j], j, ub[j]);
            return 1;
        }
        // Upper bounds from 1e20 up and lower bounds from -1e20 down count as infinite and are
        // left out. With upper bounds 10, 1e20 and 25 the maximum is 25.
        if (ub[j] < 1e20 && ub[j] > maxUb) {
            maxUb = ub[j];
            finiteUb = true;
        }
        if (lb[j] > -1e20 && lb[j] < minLb) {
            minLb = lb[j];
            finiteLb = true;
        }
    }
    if (finiteUb) Msg(env, Channel::Results, "Maximum finite upper bound: %18.10e.\n", maxUb);
    if (finiteLb) Msg(env, Channel::Results, "Minimum finite lower bound: %18.10e.\n", minLb);
    // Unlike the messages, the texts get both values in any case. Where no bound is finite the
    // start value stands, so a model without a finite lower bound shows a Min LB of 1e+75.
    gReport.append("Variables : Min LB: %.10g Max UB: %.10g\n", minLb, maxUb);
    gTags.append("<minvariableslb> %.10g ", minLb);
    gTags.append("<maxvariablesub> %.10g ", maxUb);
    Flush(env);
    return 0;
}

// The result of CheckProblemData is not passed on; a fault is told only through the environment's
// error channel. A null environment returns before the texts are cleared, so they still hold the
// previous check.
void TavCheckCopyLP(LpEnv* env, const LPProblemData& data, bool quiet) {
    if (!env) {
        std::printf("Environment pointer in %s is NULL, cannot proceed.\n", "TavCheckCopyLP");
        return;
    }
    {
        // The probe only shows that the environment can make problems; it is not kept.
        tav::lp::LpProblem probe(*env, data.problemName ? data.problemName : "Qorb");
    }
    gReport.clear();
    gTags.clear();
    CheckProblemData(env, data.columnCount, data.rowCount, data.objSense, data.obj, data.rhs,
                     data.sense, data.matbeg, data.matcnt, data.matind, data.matval, data.lb,
                     data.ub);
    if (!quiet) {
        // The report goes out even when the check stopped at a fault; it then holds the figures
        // gathered up to there.
        std::fputs(gReport.text, ConsoleOut());
        LogPuts(gReport.text);
    }
}

const char* ProblemStatsReportText() { return gReport.text; }
const char* ProblemStatsTagText() { return gTags.text; }

// --- Problem statistics into the root -----------------------------------------------------------

void ParseProblemStats(Root* root) {
    if (!root) return;
    // The splitter takes a writable buffer, so it gets a copy and gTags keeps its text for another
    // reading. The copy must live as long as words, whose pointers may lead into it.
    std::string text = gTags.text;
    std::vector<char*> words(kMaxCommandWords);
    int count = 0;
    char badQuote = 0;
    if (!SplitCommandWords(text.data(), &count, words.data(), &badQuote, kMaxCommandWords))
        return;
    // The text is read as tag/value pairs. Positions would do for a complete text, but a check
    // that stopped early leaves fewer words, and an objective that is identically zero puts the
    // marker pair where its minimum and maximum stand; reading by tag keeps every field right.
    auto toInt = [](const char* s) { return static_cast<int32_t>(std::strtol(s, nullptr, 10)); };
    auto toReal = [](const char* s) { return tav::ParseCDouble(s, s + std::strlen(s)); };
    bool objectivePart = false;
    // The condition drops a last tag with no value after it, which a text cut at the buffer's end
    // can have.
    for (int i = 0; i + 1 < count; i += 2) {
        const char* tag = words[i];
        const char* value = words[i + 1];
        if (!std::strcmp(tag, "<numvariables>")) root->variables = toInt(value);
        else if (!std::strcmp(tag, "<numconstraints>")) root->constraints = toInt(value);
        else if (!std::strcmp(tag, "<numnonzerocoefs>")) root->nonZeroCoefs = toInt(value);
        else if (!std::strcmp(tag, "<rhsnonzeros>")) root->rhsNonZero = toInt(value);
        else if (!std::strcmp(tag, "<rhsidenticalzeros>")) {
            // For an all-zero objective the text runs "<nonzerosobjective> 0 <rhsidenticalzeros>
            // 0": the first tag sets objectivePart, so the marker clears the two objective fields
            // and leaves rhsIdenticalZero alone.
            if (objectivePart) {
                root->minNonZeroObjective = 0;
                root->maxNonZeroObjective = 0;
            } else {
                root->rhsIdenticalZero = toInt(value);
            }
        }
        else if (!std::strcmp(tag, "<minrhsnonzeros>")) root->minRhsNonZero = toReal(value);
        else if (!std::strcmp(tag, "<maxrhsnonzeros>")) root->maxRhsNonZero = toReal(value);
        else if (!std::strcmp(tag, "<minlinearnonzeroconstraints>"))
            root->minLinearNonZeroConstraints = toReal(value);
        else if (!std::strcmp(tag, "<maxlinearnonzeroconstraints>"))
            root->maxLinearNonZeroConstraints = toReal(value);
        else if (!std::strcmp(tag, "<nonzerosobjective>")) {
            root->nonZeroObjective = toInt(value);
            objectivePart = true;
        }
        else if (!std::strcmp(tag, "<minnonzerosobjective>")) root->minNonZeroObjective = toReal(value);
        else if (!std::strcmp(tag, "<maxnonzerosobjective>")) root->maxNonZeroObjective = toReal(value);
        else if (!std::strcmp(tag, "<minvariableslb>")) root->minVariablesLB = toReal(value);
        else if (!std::strcmp(tag, "<maxvariablesub>")) root->maxVariablesUB = toReal(value);
    }
}
