// The expression language: compile a formula text once into a CompiledExpr, evaluate it many
// times with a current value x, a field resolver and an object context; the registry of
// functions callable from expressions.
#pragma once

#include <cstdint>

struct CompiledExpr;

// A registered function: (result out, argument count = arguments + 1, argument slots, argument
// node indices, object context) -> nonzero on success. Slot 0 is the name as called; slot i is
// a text argument ("#..." with index i = -1) or the 8-byte value of an expression argument
// (read it with ExprArgValue). Index 0 is -1 when every argument is text, else 0.
using ExprFunction = int (*)(double* result, int argCount, char** argSlots, int32_t* argIndex, void* objectContext);

// Turns a field name (period suffix included) into a number for the object: nonzero when
// resolved and *value written.
using ExprFieldResolver = int (*)(double* value, const char* name, void* objectContext);

// Compiles the text. On success *errorPos is null and the caller owns the result (ExprFree).
// On a syntax error the result is null and *errorPos points into text at the error.
CompiledExpr* ExprCompile(const char* text, const char** errorPos);
void ExprFree(CompiledExpr* expr);
// Nonzero when the root is a comparison or a logical operator.
int ExprIsCondition(const CompiledExpr* expr);

// 1 and *result written on success; 0 with *result untouched on an evaluation error.
int ExprEvaluate(double* result, const CompiledExpr* expr, double x, ExprFieldResolver resolver,
                 void* objectContext);

// The registry: at most 256 entries sorted by name (case-sensitive). Registering a known name
// replaces its entry; a 257th name aborts the process.
void RegisterFunc(const char* name, ExprFunction function, int minArgs, int maxArgs, const char* usage);
// A function of no arguments evaluated once, when an expression calling it is compiled.
void RegisterConstantFunc(const char* name, ExprFunction function, const char* usage);
// The standard functions, in their fixed order.
void RegisterStandardFunctions();
// Nonzero: "x" is the current value and names may carry a period suffix (":n", ":#n", ":-n").
void SetExprTokenizerFlag(int flag);

void SetExprFieldCallback(ExprFieldResolver resolver);
ExprFieldResolver GetExprFieldCallback();

// The expression error hook of RANGEMAP: writes a fixed debug line only.
void CallCreateErrorDialog(const char* text);

// The value of expression argument i inside a registered function.
double ExprArgValue(char** argSlots, int i);

// The key-performance-indicator figures shared with the block utilisation computations and
// class method 20.
struct UtilizationStats {
    double kpiValue;
    int32_t nodeCount;
    double maximum;
};
UtilizationStats& ExprUtilizationStats();

// The solver's block utilisation computations, called with the object context (which begins
// with a pointer to a bucket) and the node kind ("any", "Machine", "Storage", "Supply",
// "Demand"). Registered by the solver; until then the indicator functions leave the figures
// as they are.
using BlockUtilizationFn = void (*)(void* objectContext, const char* nodeKind);
void SetBlockUtilizationHooks(BlockUtilizationFn average, BlockUtilizationFn maximum);

// Registry inspection.
struct ExprFuncEntry {
    char name[64];
    ExprFunction function;
    int32_t minArgs;
    int32_t maxArgs;
    int32_t constant;
    char usage[132];
};
int ExprFuncCount();
const ExprFuncEntry* ExprFuncAt(int index);
const ExprFuncEntry* ExprFindFunc(const char* name);
