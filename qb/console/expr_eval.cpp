// Expression evaluation: node semantics with the unbounded value 1e20, lazy IF and RANGEMAP,
// the key-performance-indicator step, and the standard function set.
#include "console/expr_int.h"

#include "console/clocale.h"

#include <QtCore/QDebug>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Thrown with the error code; caught by ExprEvaluate, where evaluation starts.
struct EvalError {
    // One of the kExpr codes, which ExprEvaluate keeps for ExprLastError.
    int code;
};

int g_lastError = kExprOk;
ExprFieldResolver g_defaultResolver = nullptr;
// Written by the utilisation hooks or through ExprUtilizationStats, and read by KpiValue and
// RangeMap. The figures stay as they are between evaluations.
UtilizationStats g_utilization = {0.0, 0, 0.0};
BlockUtilizationFn g_averageHook = nullptr;
BlockUtilizationFn g_maximumHook = nullptr;

// The inputs of one evaluation, passed by reference through the whole recursion.
struct EvalContext {
    const CompiledExpr* expr;
    double x;
    ExprFieldResolver resolver;
    void* object;
};

struct KpiFunction {
    const char* name;
    bool average;
    const char* kind;
};

const KpiFunction kKpiFunctions[] = {
    {"AvgUtil", true, "any"},           {"MaxUtil", false, "any"},
    {"AvgMachineUtil", true, "Machine"}, {"MaxMachineUtil", false, "Machine"},
    {"AvgStorageUtil", true, "Storage"}, {"MaxStorageUtil", false, "Storage"},
    {"AvgSupplyUtil", true, "Supply"},   {"MaxSupplyUtil", false, "Supply"},
    {"AvgDemandSat", true, "Demand"},    {"MaxDemandSat", false, "Demand"},
};

// Declared ahead because Eval and the call helpers below call each other.
double Eval(const EvalContext& c, int index);

// Matches the name used in the formula, not the function pointer, because all ten indicators share
// KpiValue. The hook sets the figures for this object, and KpiValue then returns them; without a
// hook the earlier figures remain.
void ComputeKpiIfNamed(const char* name, void* object)
{
    for (const KpiFunction& k : kKpiFunctions) {
        if (std::strcmp(k.name, name) == 0) {
            BlockUtilizationFn hook = k.average ? g_averageHook : g_maximumHook;
            if (hook)
                hook(object, k.kind);
            return;
        }
    }
}

void RequireExpressionArgs(const ExprNode& n)
{
    // A text argument has index -1, which Eval would use to read in front of the node array.
    for (int i = 1; i < n.argCount; ++i) {
        if (n.argIndex[i] < 0)
            throw EvalError{kExprFunctionFailed};
    }
}

// The usual call: indicator step first, then every expression argument from left to right, then
// the function. An error in any argument ends the evaluation, even if the function would ignore
// that argument.
double GenericCall(const EvalContext& c, const ExprNode& n)
{
    ComputeKpiIfNamed(n.argSlots[0], c.object);
    if (n.argIndex[0] != -1 && n.argCount > 1) {
        for (int i = 1; i < n.argCount; ++i) {
            if (n.argIndex[i] >= 0) {
                double v = Eval(c, n.argIndex[i]);
                // The values go into the slots of the compiled node itself, so evaluating writes
                // to the CompiledExpr although it is passed as const. Two threads must not
                // evaluate the same one at the same time.
                std::memcpy(n.argSlots[i], &v, sizeof v);
            }
        }
    }
    double result = 0.0;
    if (!n.u.function || !n.u.function(&result, n.argCount, n.argSlots, n.argIndex, c.object))
        throw EvalError{kExprFunctionFailed};
    return result;
}

// Arguments are an indicator, pairs of upper limit and value, and an optional default. In
// RANGEMAP(AvgUtil(), 50, RED(), 80, YELLOW(), GREEN()) a figure of 65 fails 50, lies in (50, 80]
// and gives YELLOW, which is 3; a figure of 90 gives GREEN, which is 6.
double RangeMap(const EvalContext& c, const ExprNode& n)
{
    RequireExpressionArgs(n);
    const int count = n.argCount - 1;
    // With two arguments there is no limit to compare with: the second one is the answer and the
    // first is not evaluated.
    if (count == 2)
        return Eval(c, n.argIndex[2]);
    (void)Eval(c, n.argIndex[1]); // for its effect on the indicator figures
    // Copied before the limits are evaluated, since an indicator used in one of them would
    // overwrite the shared figure.
    const double kpi = g_utilization.kpiValue;
    // Large enough for any call: the compiler admits 32 arguments, which make at most 15 pairs.
    double thresholds[32];
    int t = 0;
    // All limits are evaluated and checked for order before one is compared. Equal neighbours
    // pass, but the second of them has an empty range and cannot match.
    for (int i = 2; i < count; i += 2, ++t) {
        thresholds[t] = Eval(c, n.argIndex[i]);
        if (t > 0 && thresholds[t] < thresholds[t - 1]) {
            CallCreateErrorDialog(" Invalid sequence of values.");
            throw EvalError{kExprFunctionFailed};
        }
    }
    t = 0;
    for (int i = 2; i < count; i += 2, ++t) {
        double threshold = thresholds[t];
        if (threshold < 0) {
            char text[128];
            {
                tav::CLocaleScope cLocale;
                std::snprintf(text, sizeof text, " Invalid value,  \"%.2f\" is < 0.", threshold);
            }
            CallCreateErrorDialog(text);
            throw EvalError{kExprFunctionFailed};
        }
        // The first range includes 0 and its limit; each later one excludes the limit before it,
        // so a figure equal to a limit belongs to the lower range. A negative figure matches none.
        bool match = t == 0 ? (kpi >= 0 && kpi <= threshold) : (thresholds[t - 1] < kpi && kpi <= threshold);
        if (match)
            return Eval(c, n.argIndex[i + 1]);
    }
    // Pairs start at argument 2, so an even count means one argument is left over, and that is the
    // default.
    if (count % 2 == 0)
        return Eval(c, n.argIndex[count]);
    return GenericCall(c, n);
}

double Call(const EvalContext& c, const ExprNode& n)
{
    // IF and RANGEMAP are recognised by their function pointer, so they stay lazy under any name
    // they are registered with.
    if (n.u.function == ExprIfFunction) {
        RequireExpressionArgs(n);
        double condition = Eval(c, n.argIndex[1]);
        // Just the chosen branch is evaluated, which lets a formula protect a division: IF(y = 0,
        // 0, 1 / y) gives 0 for y = 0 and no error.
        return condition == 0 ? Eval(c, n.argIndex[3]) : Eval(c, n.argIndex[2]);
    }
    if (n.u.function == ExprRangeMapFunction)
        return RangeMap(c, n);
    return GenericCall(c, n);
}

// Walks the tree from the given node. Leaves and calls return from the first switch; what remains
// are the two-operand kinds, whose child links are valid in u.
double Eval(const EvalContext& c, int index)
{
    const ExprNode& n = c.expr->nodes[index];
    switch (n.kind) {
    case 'n':
        return n.u.value;
    case 'v':
        return c.x;
    case 'f': {
        double value = 0.0;
        // A missing resolver is treated like a name it does not know: the whole evaluation fails.
        if (c.resolver && c.resolver(&value, n.u.name, c.object))
            return value;
        throw EvalError{kExprUnknownField};
    }
    case 'F':
        return Call(c, n);
    default:
        break;
    }
    const int left = n.u.kids.left;
    const int right = n.u.kids.right;
    if (n.kind == '/' || n.kind == '%') {
        // The divisor comes first, so a zero divisor is the error reported even when the dividend
        // would fail too.
        double r = Eval(c, right);
        if (r == 0)
            throw EvalError{kExprDivideByZero};
        double l = Eval(c, left);
        // An unbounded dividend stays unbounded: * / 4 is 1e20 and not 2.5e19, which later tests
        // against the limit would no longer recognise.
        if (l >= kUnbounded)
            return kUnbounded;
        return n.kind == '/' ? l / r : std::fmod(l, r);
    }
    // Both operands are evaluated before the operator is looked at, so AND and OR do not skip
    // their right side: "y <> 0 AND 1 / y > 2" fails with a division by zero when y is 0. IF is
    // the lazy form.
    double l = Eval(c, left);
    double r = Eval(c, right);
    switch (n.kind) {
    case '+':
        return l + r;
    case '-':
        return l - r;
    case '*':
        if (!(l >= kUnbounded) && !(r >= kUnbounded))
            return l * r;
        // Multiplying by 0 or 1 keeps its ordinary meaning with an unbounded operand: * times 0 is
        // 0. Otherwise the product is held at 1e20 and does not grow past it.
        if (l == 1 || l == 0 || r == 1 || r == 0)
            return l * r;
        return kUnbounded;
    case '=':
        return l == r ? 1 : 0;
    case 'N':
        return l != r ? 1 : 0;
    case '<':
        return l < r ? 1 : 0;
    case '>':
        return l > r ? 1 : 0;
    case 'L':
        return l <= r ? 1 : 0;
    case 'G':
        return l >= r ? 1 : 0;
    case '&':
        // Any nonzero operand counts as true, and the result is exactly 0 or 1.
        return l == 0 ? 0 : (r != 0 ? 1 : 0);
    case '|':
        return l != 0 ? 1 : (r != 0 ? 1 : 0);
    case '^':
        return (l != 0) != (r != 0) ? 1 : 0;
    default:
        throw EvalError{kExprFunctionFailed};
    }
}

// ---- Standard functions ----------------------------------------------------------------------

bool AllNumbers(int argCount, const int32_t* argIndex)
{
    // Starts at 1 because index 0 is a marker and not an argument.
    for (int i = 1; i < argCount; ++i) {
        if (argIndex[i] < 0)
            return false;
    }
    return true;
}

#define TAV_EXPR_FN(name) int name(double* result, int argCount, char** argSlots, int32_t* idx, void* object)
// Has to stand before the first ARG: it leaves the function with 0 when an argument is text, whose
// slot may be shorter than the 8 bytes that ExprArgValue reads.
#define TAV_NUMERIC_ARGS()             \
    (void)object;                      \
    if (!AllNumbers(argCount, idx))    \
        return 0
#define ARG(i) ExprArgValue(argSlots, (i))

TAV_EXPR_FN(Power)
{
    TAV_NUMERIC_ARGS();
    errno = 0;
    double v = std::pow(ARG(1), ARG(2));
    // A result outside the range of a double, such as 10 to the power 400, makes the call fail
    // instead of passing infinity on.
    if (errno == ERANGE)
        return 0;
    *result = v;
    return 1;
}

TAV_EXPR_FN(Percent)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1), y = ARG(2);
    // Zero as a share of zero is 0, while any other share of zero fails. PERCENT(1,4) is 25.
    if (y == 0) {
        if (x != 0)
            return 0;
        *result = 0;
        return 1;
    }
    *result = x / y * 100;
    return 1;
}

TAV_EXPR_FN(Sqrt)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1);
    // Returning 0 makes the whole evaluation fail with kExprFunctionFailed; it is not a result of
    // 0.
    if (x < 0)
        return 0;
    errno = 0;
    double v = std::sqrt(x);
    if (errno == EDOM)
        return 0;
    *result = v;
    return 1;
}

TAV_EXPR_FN(Exp)
{
    TAV_NUMERIC_ARGS();
    errno = 0;
    double v = std::exp(ARG(1));
    if (errno == EDOM)
        return 0;
    *result = v;
    return 1;
}

TAV_EXPR_FN(Log10)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1);
    if (x < 0)
        return 0;
    errno = 0;
    double v = std::log10(x);
    if (errno == EDOM)
        return 0;
    *result = v;
    return 1;
}

TAV_EXPR_FN(Ln)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1);
    if (x < 0)
        return 0;
    errno = 0;
    double v = std::log(x);
    if (errno == EDOM)
        return 0;
    *result = v;
    return 1;
}

TAV_EXPR_FN(Abs)
{
    TAV_NUMERIC_ARGS();
    *result = std::fabs(ARG(1));
    return 1;
}

TAV_EXPR_FN(Sign)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1);
    *result = x < 0 ? -1 : x > 0 ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Pos)
{
    TAV_NUMERIC_ARGS();
    *result = ARG(1) > 0 ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Neg)
{
    TAV_NUMERIC_ARGS();
    *result = ARG(1) < 0 ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Zero)
{
    TAV_NUMERIC_ARGS();
    *result = ARG(1) == 0 ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Round)
{
    TAV_NUMERIC_ARGS();
    double x = ARG(1);
    double k = 0;
    if (argCount > 2) {
        // The number of places is cut to a whole number, so 1.9 counts as 1. ROUND(1234.56, 1)
        // scales to 12345.6, becomes 12346 and gives 1234.6; ROUND(-2.5) gives -3.
        k = std::trunc(ARG(2));
        if (k < 0)
            return 0;
    }
    double scale = std::pow(10.0, k);
    double scaled = x * scale;
    // A scaled value of 2^52 or more (or past the range of a double) has no digits left to round
    // at that many places: the value is already rounded. Scaling would give infinity or not a
    // number instead.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) {
        *result = x;
        return 1;
    }
    // Half away from zero, cut to a whole number (also outside the 32-bit range).
    *result = std::trunc(scaled < 0 ? scaled - 0.5 : scaled + 0.5) / scale;
    return 1;
}

TAV_EXPR_FN(OverUnder)
{
    TAV_NUMERIC_ARGS();
    // The signed distance outside the limits: OVERUNDER(10,7,20) is -3, with 25 in the middle it
    // is 5, and with 15 it is 0. Crossed limits fail.
    double lb = ARG(1), x = ARG(2), ub = ARG(3);
    if (lb > ub)
        return 0;
    *result = x < lb ? x - lb : x > ub ? x - ub : 0;
    return 1;
}

TAV_EXPR_FN(IsMultiple)
{
    TAV_NUMERIC_ARGS();
    double value = ARG(1), multiple = ARG(2);
    if (multiple == 0) {
        *result = value == 0 ? 1 : 0;
        return 1;
    }
    // The remainder may land just below the multiple through rounding: 0.3 by 0.1 leaves about
    // 0.09999999999999998, which the second comparison accepts.
    double r = std::fmod(value, multiple);
    *result = (std::fabs(r) < 1e-6 || std::fabs(r - multiple) < 1e-6) ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Between)
{
    TAV_NUMERIC_ARGS();
    double lb = ARG(1), x = ARG(2), ub = ARG(3);
    *result = lb <= x && x <= ub ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(Sum)
{
    TAV_NUMERIC_ARGS();
    double s = 0;
    for (int i = 1; i < argCount; ++i)
        s += ARG(i);
    *result = s;
    return 1;
}

TAV_EXPR_FN(Product)
{
    TAV_NUMERIC_ARGS();
    double p = 1;
    for (int i = 1; i < argCount; ++i)
        p *= ARG(i);
    *result = p;
    return 1;
}

enum class TolKind { Lt, Le, Eq, Ne, Ge, Gt };

// The tolerance widens each comparison except Ne, which it narrows; its sign is ignored.
// LTTOL(5.05, 5, 0.1) is 1 because the difference of 0.05 is below 0.1, and GTTOL of the same
// values is 1 as well. A difference equal to the tolerance counts as equal for Le, Eq and Ge.
int Tolerance(TolKind kind, double* result, int argCount, char** argSlots, int32_t* idx)
{
    if (!AllNumbers(argCount, idx))
        return 0;
    double x = ARG(1), y = ARG(2);
    double d = std::fabs(x - y);
    double t = std::fabs(ARG(3));
    bool v = false;
    switch (kind) {
    case TolKind::Lt:
        v = d < t || x < y;
        break;
    case TolKind::Le:
        v = d <= t || x <= y;
        break;
    case TolKind::Eq:
        v = d <= t;
        break;
    case TolKind::Ne:
        v = d > t;
        break;
    case TolKind::Ge:
        v = d <= t || x >= y;
        break;
    case TolKind::Gt:
        v = d < t || x > y;
        break;
    }
    *result = v ? 1 : 0;
    return 1;
}

TAV_EXPR_FN(LtTol)
{
    (void)object;
    return Tolerance(TolKind::Lt, result, argCount, argSlots, idx);
}
TAV_EXPR_FN(LeTol)
{
    (void)object;
    return Tolerance(TolKind::Le, result, argCount, argSlots, idx);
}
TAV_EXPR_FN(EqTol)
{
    (void)object;
    return Tolerance(TolKind::Eq, result, argCount, argSlots, idx);
}
TAV_EXPR_FN(NeTol)
{
    (void)object;
    return Tolerance(TolKind::Ne, result, argCount, argSlots, idx);
}
TAV_EXPR_FN(GeTol)
{
    (void)object;
    return Tolerance(TolKind::Ge, result, argCount, argSlots, idx);
}
TAV_EXPR_FN(GtTol)
{
    (void)object;
    return Tolerance(TolKind::Gt, result, argCount, argSlots, idx);
}

// The value is 1 whatever the arguments are. GenericCall has evaluated them from left to right
// before this runs, so their effects happen and their errors still count.
TAV_EXPR_FN(Sequence)
{
    TAV_NUMERIC_ARGS();
    (void)argSlots;
    *result = 1;
    return 1;
}

TAV_EXPR_FN(Max)
{
    TAV_NUMERIC_ARGS();
    double m = ARG(1);
    for (int i = 2; i < argCount; ++i)
        m = ARG(i) > m ? ARG(i) : m;
    *result = m;
    return 1;
}

TAV_EXPR_FN(Min)
{
    TAV_NUMERIC_ARGS();
    double m = ARG(1);
    for (int i = 2; i < argCount; ++i)
        m = ARG(i) < m ? ARG(i) : m;
    *result = m;
    return 1;
}

TAV_EXPR_FN(Avg)
{
    TAV_NUMERIC_ARGS();
    double s = 0;
    for (int i = 1; i < argCount; ++i)
        s += ARG(i);
    *result = s / (argCount - 1);
    return 1;
}

// RAND draws from a generator of its own (same sequence every run), not the C library's.
uint32_t g_randomState = 1;

TAV_EXPR_FN(Rand)
{
    (void)argCount;
    (void)argSlots;
    (void)idx;
    (void)object;
    // Unsigned arithmetic wraps at 32 bits, which the sequence depends on. Results are whole
    // numbers from 0 to 999; from state 1 the first one is 838.
    g_randomState = g_randomState * 1103515245u + 12345u;
    *result = static_cast<double>((g_randomState >> 16) % 1000u);
    return 1;
}

TAV_EXPR_FN(Sin)
{
    TAV_NUMERIC_ARGS();
    *result = std::sin(ARG(1));
    return 1;
}

TAV_EXPR_FN(Cos)
{
    TAV_NUMERIC_ARGS();
    *result = std::cos(ARG(1));
    return 1;
}

TAV_EXPR_FN(Tan)
{
    TAV_NUMERIC_ARGS();
    *result = std::tan(ARG(1));
    return 1;
}

TAV_EXPR_FN(Atan2)
{
    TAV_NUMERIC_ARGS();
    *result = std::atan2(ARG(1), ARG(2));
    return 1;
}

TAV_EXPR_FN(RadToDeg)
{
    TAV_NUMERIC_ARGS();
    *result = ARG(1) / kTwoPi * 360;
    return 1;
}

TAV_EXPR_FN(DegToRad)
{
    TAV_NUMERIC_ARGS();
    *result = ARG(1) / 360 * kTwoPi;
    return 1;
}

// One instantiation for each fixed value. The cast comes before the division, so a denominator
// other than 1 would give a fraction.
template <int Numerator, int Denominator = 1>
int ConstantValue(double* result, int, char**, int32_t*, void*)
{
    *result = static_cast<double>(Numerator) / Denominator;
    return 1;
}

int Pi(double* result, int, char**, int32_t*, void*)
{
    *result = 3.141592653589793;
    return 1;
}

// The indicator functions only report; the evaluator's indicator step has set the figures.
int KpiValue(double* result, int, char**, int32_t*, void*)
{
    *result = g_utilization.kpiValue;
    return 1;
}

#undef ARG
#undef TAV_NUMERIC_ARGS
#undef TAV_EXPR_FN

} // namespace

// In formulas Call chooses the branch itself and needs just this address. The body serves a direct
// call through the registry, where all three values have already been computed.
int ExprIfFunction(double* result, int argCount, char** argSlots, int32_t* idx, void*)
{
    if (argCount != 4 || !AllNumbers(argCount, idx))
        return 0;
    *result = ExprArgValue(argSlots, 1) != 0 ? ExprArgValue(argSlots, 2) : ExprArgValue(argSlots, 3);
    return 1;
}

// Reached only when no range matched and there is no default: the value is 0.
int ExprRangeMapFunction(double* result, int, char**, int32_t*, void*)
{
    *result = 0;
    return 1;
}

// Copies the bytes because a slot is a plain character buffer. The index must be that of an
// expression argument, 1 or higher; slot 0 is the name.
double ExprArgValue(char** argSlots, int i)
{
    double v;
    std::memcpy(&v, argSlots[i], sizeof v);
    return v;
}

int ExprEvaluate(double* result, const CompiledExpr* expr, double x, ExprFieldResolver resolver, void* objectContext)
{
    g_lastError = kExprOk;
    if (!expr)
        return 0;
    EvalContext c{expr, x, resolver, objectContext};
    try {
        // The result is stored after Eval has returned, so an error thrown at any depth leaves
        // *result as it was.
        double v = Eval(c, expr->root);
        *result = v;
        return 1;
    } catch (const EvalError& e) {
        g_lastError = e.code;
        return 0;
    }
}

// Describes the latest ExprEvaluate call. A null expression returns 0 there but leaves this at
// kExprOk.
int ExprLastError()
{
    return g_lastError;
}

// Just stored for GetExprFieldCallback: ExprEvaluate uses the resolver it is given and does not
// fall back on this one.
void SetExprFieldCallback(ExprFieldResolver resolver)
{
    g_defaultResolver = resolver;
}

ExprFieldResolver GetExprFieldCallback()
{
    return g_defaultResolver;
}

void CallCreateErrorDialog(const char* text)
{
    (void)text;
    qDebug("TODO - remove CallCreateErrorDialog");
}

UtilizationStats& ExprUtilizationStats()
{
    return g_utilization;
}

void SetBlockUtilizationHooks(BlockUtilizationFn average, BlockUtilizationFn maximum)
{
    g_averageHook = average;
    g_maximumHook = maximum;
}

void ExprResetRandomForTests()
{
    g_randomState = 1;
}

// A second call replaces the same entries and does not use up more of the table. Lookup does not
// depend on the order here, because RegisterFunc sorts by name.
void RegisterStandardFunctions()
{
    RegisterFunc("POWER", Power, 2, 2, "(x,y)");
    RegisterFunc("PERCENT", Percent, 2, 2, "(x,y)");
    RegisterFunc("SQRT", Sqrt, 1, 1, "(x)");
    RegisterFunc("EXP", Exp, 1, 1, "(x)");
    RegisterFunc("LOG", Log10, 1, 1, "(x)");
    RegisterFunc("LN", Ln, 1, 1, "(x)");
    RegisterFunc("ABS", Abs, 1, 1, "(x)");
    RegisterFunc("SIGN", Sign, 1, 1, "(x)");
    RegisterFunc("POS", Pos, 1, 1, "(x)");
    RegisterFunc("NEG", Neg, 1, 1, "(x)");
    RegisterFunc("ZERO", Zero, 1, 1, "(x)");
    RegisterFunc("ROUND", Round, 1, 2, "(x, [num decimal places])");
    RegisterFunc("OVERUNDER", OverUnder, 3, 3, "(lb,x,ub)");
    RegisterFunc("ISMULTIPLE", IsMultiple, 2, 2, "(value,multiple)");
    // Shares the function of ZERO, since a value is false exactly when it equals 0.
    RegisterFunc("NOT", Zero, 1, 1, "(x)");
    RegisterFunc("IF", ExprIfFunction, 3, 3, "(x,y,z)");
    RegisterFunc("BETWEEN", Between, 3, 3, "(lb,x,ub)");
    RegisterFunc("SUM", Sum, 2, 32, "(a,b...)");
    RegisterFunc("PRODUCT", Product, 2, 32, "(a,b...)");

    RegisterFunc("LTTOL", LtTol, 3, 3, "(x,y,tol)");
    RegisterFunc("LETOL", LeTol, 3, 3, "(x,y,tol)");
    RegisterFunc("EQTOL", EqTol, 3, 3, "(x,y,tol)");
    RegisterFunc("NETOL", NeTol, 3, 3, "(x,y,tol)");
    RegisterFunc("GETOL", GeTol, 3, 3, "(x,y,tol)");
    RegisterFunc("GTTOL", GtTol, 3, 3, "(x,y,tol)");

    RegisterFunc("SEQUENCE", Sequence, 1, 32, "(a,b...)");
    RegisterFunc("MAX", Max, 2, 32, "(a,b...)");
    RegisterFunc("MIN", Min, 2, 32, "(a,b...)");
    RegisterFunc("AVG", Avg, 2, 32, "(a,b...)");
    RegisterFunc("RAND", Rand, 0, 0, "()");
    RegisterFunc("SIN", Sin, 1, 1, "(x)");
    RegisterFunc("COS", Cos, 1, 1, "(x)");
    RegisterFunc("TAN", Tan, 1, 1, "(x)");
    RegisterFunc("ATAN2", Atan2, 2, 2, "(x,y)");
    RegisterFunc("RadToDeg", RadToDeg, 1, 1, "(x)");
    RegisterFunc("DegToRad", DegToRad, 1, 1, "(x)");

    // These three are folded into numbers during compilation. The colour codes below are ordinary
    // functions and are called at each evaluation.
    RegisterConstantFunc("PI", Pi, "()");
    RegisterConstantFunc("TRUE", ConstantValue<1>, "()");
    RegisterConstantFunc("FALSE", ConstantValue<0>, "()");
    RegisterFunc("DEFAULT", ConstantValue<0>, 0, 0, "()");
    RegisterFunc("SELECT", ConstantValue<2>, 0, 0, "()");
    RegisterFunc("RED", ConstantValue<4>, 0, 0, "()");
    RegisterFunc("BLUE", ConstantValue<5>, 0, 0, "()");
    RegisterFunc("GREEN", ConstantValue<6>, 0, 0, "()");
    RegisterFunc("YELLOW", ConstantValue<3>, 0, 0, "()");
    RegisterFunc("GRAY", ConstantValue<1>, 0, 0, "()");
    RegisterFunc("BLACK", ConstantValue<7>, 0, 0, "()");
    RegisterFunc("PINK", ConstantValue<9>, 0, 0, "()");
    RegisterFunc("VIOLET", ConstantValue<10>, 0, 0, "()");
    RegisterFunc("ORANGE", ConstantValue<8>, 0, 0, "()");
    RegisterFunc("WHITE", ConstantValue<11>, 0, 0, "()");

    RegisterFunc("RANGEMAP", ExprRangeMapFunction, 2, 32, "(a...)");
    // Registered from the same table that ComputeKpiIfNamed searches, so each name has its hook
    // step. They must not be constant functions: their value depends on the object being
    // evaluated.
    for (const KpiFunction& k : kKpiFunctions)
        RegisterFunc(k.name, KpiValue, 0, 0, "()");
}
