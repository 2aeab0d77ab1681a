// The solver parameter table and the moves of its values between model root, solver environment
// and dialog; the environment's parameter registry does the range check.
#include "solver/solverparams.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/clocale.h"
#include "console/log.h"
#include "kernel/records.h"
#include "console/messages.h"
#include "solver/lpsolver.h"

namespace lpparam = tav::lp::param;

// The row order is shared by gDefaults, gSaved, gRefused and the value arrays of callers, and
// PrepareSolverParamDialog addresses the last row by position, so moving or appending rows affects
// it. The type must match the Root field at the offset: a double row is copied as a double, the
// other two types as an int32_t.
const SolverParamRow SolverParamTable[SolverParamCount] = {
    {"Solution Time Limit", SolverParamDouble, offsetof(Root, solnTimeLim), lpparam::TimeLimit},
    {"Iteration Limit", SolverParamInt, offsetof(Root, iterationLim), lpparam::IterationLimit},
    {"Refactorization Frequency", SolverParamInt, offsetof(Root, refacFreq),
     lpparam::RefactorInterval},
    {"Reduced Cost Tolerance", SolverParamDouble, offsetof(Root, reducedCostTol),
     lpparam::OptimalityTolerance},
    {"Perturbation Constant", SolverParamDouble, offsetof(Root, perturbConst),
     lpparam::PerturbationConstant},
    {"Perturbation Indicator", SolverParamIndicator, offsetof(Root, perturbInd),
     lpparam::PerturbationIndicator},
    {"Upper Objective Limit", SolverParamDouble, offsetof(Root, upperObjLim),
     lpparam::UpperObjectiveLimit},
    {"Lower Objective Limit", SolverParamDouble, offsetof(Root, lowerObjLim),
     lpparam::LowerObjectiveLimit},
    {"Singularity Limit", SolverParamInt, offsetof(Root, singularityLim),
     lpparam::SingularityLimit},
    {"Feasibility Tolerance", SolverParamDouble, offsetof(Root, feasibilityTol),
     lpparam::FeasibilityTolerance},
    {"Markowitz Pivot Tolerance", SolverParamDouble, offsetof(Root, markowitzPivotTol),
     lpparam::MarkowitzTolerance},
    {"Crash Algorithm Indicator", SolverParamInt, offsetof(Root, crashAlgInd),
     lpparam::CrashIndicator},
    {"Scale Algorithm Indicator", SolverParamInt, offsetof(Root, scaleAlgInd),
     lpparam::ScalingIndicator},
    {"Simplex Display Level", SolverParamInt, offsetof(Root, simplexDispLev),
     lpparam::SimplexDisplay},
    {"Network Extraction Level", SolverParamInt, offsetof(Root, networkExtLev),
     lpparam::NetworkExtraction},
    {"Barrier Iteration Limit", SolverParamInt, offsetof(Root, barrierIterLim),
     lpparam::BarrierIterationLimit},
    {"MIP Relative Gap Tolerance", SolverParamDouble, offsetof(Root, mipTolerance),
     lpparam::MipRelativeGap},
};

namespace {

// All zero until ReadSolverParamDefaults has run. These are the start values InitRootSolverParams
// hands out and the fallback for values the environment refuses.
double gDefaults[SolverParamCount];
double gSaved[SolverParamCount];
// Rows whose model value the environment refused at the last ApplySolverParams.
bool gRefused[SolverParamCount];
// SetEnvValue leaves the limits of the row it handled here, and LogRefusedParam and
// ShowSolverParamError quote them, so those two must run before the next SetEnvValue.
std::string gRangeLow, gRangeHigh;

void ClearRange() {
    gRangeLow.clear();
    gRangeHigh.clear();
}

bool IsDouble(int row) { return SolverParamTable[row].type == SolverParamDouble; }

// Reads a row's environment value; false when the environment does not know the parameter.
bool GetEnvValue(tav::lp::LpEnv& env, int row, double* value) {
    const int p = SolverParamTable[row].param;
    if (IsDouble(row)) return env.getDblParam(p, value) == 0;
    int v = 0;
    if (env.getIntParam(p, &v) != 0) return false;
    *value = v;
    return true;
}

// Sets a row's parameter and, for int and double rows, fills the range texts with its limits
// whether or not the value was accepted; indicator rows have none.
bool SetEnvValue(tav::lp::LpEnv& env, int row, double value) {
    const SolverParamRow& r = SolverParamTable[row];
    tav::CLocaleScope cLocale;
    char low[64], high[64];
    if (r.type == SolverParamIndicator) {
        // Without the clearing, an error message for an indicator row would quote the limits of an
        // earlier row.
        ClearRange();
        return env.setIntParam(r.param, static_cast<int>(value)) == 0;
    }
    if (r.type == SolverParamDouble) {
        const bool ok = env.setDblParam(r.param, value) == 0;
        double def = 0, mn = 0, mx = 0;
        if (env.infoDblParam(r.param, &def, &mn, &mx) == 0) {
            std::snprintf(low, sizeof low, "%g", mn);
            std::snprintf(high, sizeof high, "%g", mx);
            gRangeLow = low;
            gRangeHigh = high;
        }
        return ok;
    }
    // An integer field never holds a value beyond int range; refuse rather than wrap.
    const bool representable = value >= INT32_MIN && value <= INT32_MAX;
    // A value of 3000000000 fails the test, so the cast, which could not hold it, is never
    // reached; NaN fails it too. The limits are still fetched below for the message.
    const bool ok = representable && env.setIntParam(r.param, static_cast<int>(value)) == 0;
    int def = 0, mn = 0, mx = 0;
    if (env.infoIntParam(r.param, &def, &mn, &mx) == 0) {
        std::snprintf(low, sizeof low, "%d", mn);
        std::snprintf(high, sizeof high, "%d", mx);
        gRangeLow = low;
        gRangeHigh = high;
    }
    return ok;
}

std::string ParamText(int row, double value) {
    tav::CLocaleScope cLocale;
    char text[64];
    if (IsDouble(row)) std::snprintf(text, sizeof text, "%g", value);
    else std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The range texts hold the refused row's limits (none for an indicator row).
void LogRefusedParam(int row, double value) {
    const std::string range = gRangeLow.empty() || gRangeHigh.empty()
                                  ? std::string()
                                  : " (range " + gRangeLow + " to " + gRangeHigh + ")";
    LogPrintf("Solver parameter \"%s\": the value %s is refused%s; the default %s is used.",
              SolverParamTable[row].label, ParamText(row, value).c_str(), range.c_str(),
              ParamText(row, gDefaults[row]).c_str());
}

}  // namespace

// memcpy reads the field at its byte offset without treating the storage as another type. An
// int32_t converts to double exactly, so integer settings lose nothing by passing through this
// interface.
double GetRootSolverParam(const Root* root, int row) {
    const char* p = reinterpret_cast<const char*>(root) + SolverParamTable[row].rootOffset;
    if (IsDouble(row)) {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void SetRootSolverParam(Root* root, int row, double value) {
    char* p = reinterpret_cast<char*>(root) + SolverParamTable[row].rootOffset;
    if (IsDouble(row)) {
        std::memcpy(p, &value, sizeof value);
        return;
    }
    // The fraction is dropped, 2.9 becoming 2, and the value must lie within int32_t range.
    // CommitSolverParamValues gets here only after SetEnvValue has accepted every row.
    const int32_t v = static_cast<int32_t>(value);
    std::memcpy(p, &v, sizeof v);
}

// The defaults are whatever the environment holds at this moment, so this must run before the
// first ApplySolverParams or commit; otherwise a model's settings would be taken for defaults.
void ReadSolverParamDefaults() {
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env) return;
    ClearRange();
    for (int row = 0; row < SolverParamCount; ++row) GetEnvValue(*env, row, &gDefaults[row]);
}

double SolverParamDefault(int row) { return gDefaults[row]; }

void InitRootSolverParams(Root* root) {
    if (!GetLPEnvironment() || !root) return;
    for (int row = 0; row < SolverParamCount; ++row) SetRootSolverParam(root, row, gDefaults[row]);
}

// Gives -1 without an environment, 0 when every value was accepted, and otherwise the one-based
// row of the first refusal: refusals at indexes 3 and 7 give 4. The loop goes on after a refusal,
// so the remaining parameters are set as well.
int ApplySolverParams(Root* root) {
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env) return -1;
    ClearRange();
    int first = 0;
    for (int row = 0; row < SolverParamCount; ++row) {
        const double value = GetRootSolverParam(root, row);
        gRefused[row] = !SetEnvValue(*env, row, value);
        if (!gRefused[row]) continue;
        if (!first) first = row + 1;
        // The refused value's parameter takes its default, so that no value of an earlier model or
        // solve is used in its place; the model keeps its own value.
        LogRefusedParam(row, value);
        const std::string low = gRangeLow, high = gRangeHigh;
        SetEnvValue(*env, row, gDefaults[row]);
        gRangeLow = low;
        gRangeHigh = high;
    }
    return first;
}

int ReadSolverParams(Root* root) {
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env) return -1;
    ClearRange();
    for (int row = 0; row < SolverParamCount; ++row) {
        double v = 0;
        // A refused row's parameter holds the default, and reading it back would overwrite the
        // value the model is meant to keep. The flags date from the last ApplySolverParams or
        // successful commit, so root should be the model used there.
        if (!gRefused[row] && GetEnvValue(*env, row, &v)) SetRootSolverParam(root, row, v);
    }
    return 0;
}

namespace {
void (*gDialogRefill)() = nullptr;
}  // namespace

void SetSolverParamDialogRefill(void (*refill)()) { gDialogRefill = refill; }

void RefreshSolverParamDialog(Root* root) {
    if (!GetLPEnvironment()) return;
    // Applied first, so that a refill that reads the environment finds this model's settings
    // there.
    ApplySolverParams(root);
    if (gDialogRefill) gDialogRefill();
}

// All or nothing for the model: every row is tried on the environment, and the root is written
// only when all were accepted. The result is -1 without an environment, 0 on success, or the
// one-based row that was refused.
int CommitSolverParamValues(Root* root, const double values[SolverParamCount]) {
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env) return -1;
    ClearRange();
    for (int row = 0; row < SolverParamCount; ++row) GetEnvValue(*env, row, &gSaved[row]);
    int rejected = 0;
    for (int row = 0; row < SolverParamCount && !rejected; ++row)
        if (!SetEnvValue(*env, row, values[row])) rejected = row + 1;
    if (rejected) {
        // The message must come before the restoring, because each SetEnvValue replaces the range
        // texts it quotes. If index 4 is refused, indexes 0 to 3 have already changed and get
        // their saved values back.
        ShowSolverParamError(rejected);
        for (int row = 0; row < SolverParamCount; ++row)
            if (!SetEnvValue(*env, row, gSaved[row])) break;
        return rejected;
    }
    for (int row = 0; row < SolverParamCount; ++row) {
        SetRootSolverParam(root, row, values[row]);
        // The environment now holds the model's own value for this row, so ReadSolverParams may
        // read it back again.
        gRefused[row] = false;
    }
    return 0;
}

void PrepareSolverParamDialog() {
    // The last row is "MIP Relative Gap Tolerance". From here on 0.1 is also what
    // InitRootSolverParams gives it and what replaces a refused value, until
    // ReadSolverParamDefaults runs again.
    gDefaults[SolverParamCount - 1] = 0.1;
    gSaved[SolverParamCount - 1] = 0.1;
}

const std::string& SolverParamRangeLow() { return gRangeLow; }
const std::string& SolverParamRangeHigh() { return gRangeHigh; }

std::string ShowSolverParamError(int row) {
    std::string label;
    // The row is one-based, as ApplySolverParams and CommitSolverParamValues return it; 0 or a
    // number past the table leaves the label empty.
    if (row >= 1 && row <= SolverParamCount) {
        const char* s = SolverParamTable[row - 1].label;
        const size_t n = std::strlen(s);
        // A lone '&' marks a keyboard accelerator; "&&" is a literal ampersand and stays.
        for (size_t i = 0; i < n; ++i) {
            // "A&B" comes out as "AB", while in "A&&B" each ampersand has the other as its
            // neighbour and both stay.
            const bool lone = s[i] == '&' && (i == 0 || s[i - 1] != '&') &&
                              (i + 1 == n || s[i + 1] != '&');
            if (!lone) label += s[i];
        }
    }
    std::string text = "Error in field: " + label;
    if (!gRangeLow.empty() && !gRangeHigh.empty())
        text += "\n\nValue must be in range " + gRangeLow + " to " + gRangeHigh + ".";
    // Logged, and a critical box with one OK button while a main window exists.
    ShowMessageDialog(nullptr, kMessageCritical, text.c_str(), [](QWidget*, void*, void*) {}, nullptr, nullptr, nullptr,
                      kMessageDefaultOk, false);
    return text;
}
