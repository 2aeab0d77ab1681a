// Fuzz target of the expression language: compile the input, then ask whether it is a condition
// and evaluate it with a current value and the registered field resolver. The first byte sets the
// tokenizer mode ("x" and period suffixes, as the bucket formulas use it).
#include "fuzz/fuzz_support.h"

#include "console/expr.h"
#include "engine/startup.h"

#include <cstdlib>
#include <cstring>

namespace {

// Used while no resolver is registered: every name is a number derived from its length.
int ResolveByLength(double* value, const char* name, void*)
{
    if (name == nullptr || name[0] == 0)
        return 0;
    *value = static_cast<double>(std::strlen(name)) * 1.5;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitModelEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetExprTokenizerFlag(data[0] & 1);
    const std::string text = fuzzsupport::AsText(data + 1, size - 1);
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile(text.c_str(), &errorPos);
    if (expr == nullptr)
        return 0;
    (void)ExprIsCondition(expr);
    const ExprFieldResolver registered = GetExprFieldCallback();
    double result = 0;
    (void)ExprEvaluate(&result, expr, 2.5, registered != nullptr ? registered : ResolveByLength, nullptr);
    ExprFree(expr);
    return 0;
}
