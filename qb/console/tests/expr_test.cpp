// Expression compiler and evaluator: structure of compiled forms, precedence, error positions,
// the unbounded-value rules, lazy IF and RANGEMAP, the standard functions, the registry limit and
// the C locale.
#include "console/expr_int.h"
#include "console/log.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The registry is filled once, as the engine start-up does, with the tokenizer option on.
struct ExprEnvironment : ::testing::Environment {
    // GoogleTest calls this before the first test, so the tests find the standard functions in
    // place. Functions that a test registers later stay in the registry for the rest of the
    // process.
    void SetUp() override
    {
        RegisterStandardFunctions();
        SetExprTokenizerFlag(1);
    }
};
// Registered during static initialisation, before the tests are run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ExprEnvironment);

// Fields known to the test resolver.
int TestResolver(double* value, const char* name, void*)
{
    // The period suffix is part of the name that is looked up, so "Demand:-1" has its own entry.
    // "PI" is 99 here to tell the field PI from the function PI().
    static const std::map<std::string, double> fields = {
        {"a", 1}, {"b", 2}, {"c", 3}, {"Demand", 10}, {"Net Req", 4}, {"Demand:-1", 7}, {"PI", 99},
    };
    auto it = fields.find(name);
    // An unknown name returns 0 and leaves the output alone; the evaluation that asked for it then
    // fails.
    if (it == fields.end())
        return 0;
    *value = it->second;
    return 1;
}

// Writes the compiled form as a prefix text: numbers, fields ('name'), x, calls NAME(args).
std::string Show(const CompiledExpr* e, int i)
{
    const ExprNode& n = e->nodes[i];
    std::ostringstream out;
    switch (n.kind) {
    case 'n':
        // The stream's default precision of six digits shapes the expected texts: pi shows as
        // 3.14159 and 1e20 as 1e+20.
        out << n.u.value;
        break;
    case 'v':
        out << "x";
        break;
    case 'f':
        out << "'" << n.u.name << "'";
        break;
    // Slot 0 holds the function's name and counts as an argument, so SUM(1,2) has an argCount of 3
    // and its real arguments start at 1.
    case 'F': {
        out << n.argSlots[0] << "(";
        for (int a = 1; a < n.argCount; ++a) {
            if (a > 1)
                out << ",";
            // A negative index marks a text argument, which exists only as the slot's string; any
            // other index leads to the node of a compiled sub-expression.
            if (n.argIndex[a] < 0)
                out << n.argSlots[a];
            else
                out << Show(e, n.argIndex[a]);
        }
        out << ")";
        break;
    }
    // The remaining kinds are binary operators whose kind is a printable character. Those written
    // with two characters have a letter: L for <=, G for >= and N for both != and <>.
    default:
        out << "(" << static_cast<char>(n.kind) << " " << Show(e, n.u.kids.left) << " " << Show(e, n.u.kids.right)
            << ")";
    }
    return out.str();
}

// Compiles, prints and frees in one step. A failure is given as the zero-based offset of the error
// pointer in the text, so a table row can expect either a shape or a position.
std::string Compiled(const char* text)
{
    const char* err = nullptr;
    CompiledExpr* e = ExprCompile(text, &err);
    if (!e)
        return "error at " + std::to_string(err - text);
    // A successful compilation must leave the error pointer null.
    EXPECT_EQ(err, nullptr);
    std::string s = Show(e, e->root);
    ExprFree(e);
    return s;
}

struct CompileCase {
    const char* text;
    const char* shape; // prefix form, or "error at N"
};

class CompileTable : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileTable, Shape)
{
    EXPECT_EQ(Compiled(GetParam().text), GetParam().shape) << GetParam().text;
}

// Positions count from 0: in "a < b < c" the second "<" is character 6. In "sum(1,2)" the error is
// at the parenthesis, since the lower-case name is no function. SUM(1) is refused at offset 6, the
// end of the text, because the argument count is checked after the closing parenthesis. A lone "*"
// is an operand, the number 1e20. PI without parentheses stays a field, while PI() folds to a
// number. In "Demand:#3+1" the suffix ends with its digits, so "+1" is an addition.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CompileTable,
    ::testing::Values(
        // Unary minus folds into numbers; elsewhere it subtracts from a new zero.
        CompileCase{"2*-3", "(* 2 -3)"}, CompileCase{"-Demand", "(- 0 'Demand')"}, CompileCase{"--3", "3"},
        CompileCase{"+-+4", "-4"},
        // Precedence and left grouping.
        CompileCase{"a AND b OR c", "(| (& 'a' 'b') 'c')"}, CompileCase{"1 + 2 * 3", "(+ 1 (* 2 3))"},
        CompileCase{"8 / 4 / 2", "(/ (/ 8 4) 2)"}, CompileCase{"1 - 2 + 3", "(+ (- 1 2) 3)"},
        CompileCase{"(1 + 2) * 3", "(* (+ 1 2) 3)"}, CompileCase{"a + 1 < b * 2", "(< (+ 'a' 1) (* 'b' 2))"},
        CompileCase{"1 < 2 XOR 3 >= 4", "(^ (< 1 2) (G 3 4))"}, CompileCase{"3 != 4", "(N 3 4)"},
        CompileCase{"3 <> 4", "(N 3 4)"}, CompileCase{"2 <= 2", "(L 2 2)"}, CompileCase{"5 % 3", "(% 5 3)"},
        CompileCase{"*", "1e+20"},
        // One comparison per condition; an empty text; left-over text.
        CompileCase{"a < b < c", "error at 6"}, CompileCase{"", "error at 0"}, CompileCase{"   ", "error at 3"},
        CompileCase{"(1 + 2", "error at 6"}, CompileCase{"1 2", "error at 2"}, CompileCase{"3 ! 4", "error at 1"},
        CompileCase{"1 +", "error at 3"},
        // Numbers.
        CompileCase{"1.2.3", "error at 3"}, CompileCase{".5", "0.5"}, CompileCase{"1e3", "1000"},
        CompileCase{"1e", "1"}, CompileCase{"2.5E-1", "0.25"},
        // Functions: case-sensitive, counts checked, trailing comma, constants folded.
        CompileCase{"sum(1,2)", "error at 3"}, CompileCase{"SUM(1)", "error at 6"},
        CompileCase{"SUM(1,2,)", "SUM(1,2)"}, CompileCase{"PI", "'PI'"}, CompileCase{"PI()", "3.14159"},
        CompileCase{"TRUE()", "1"}, CompileCase{"-PI()", "-3.14159"}, CompileCase{"RED()", "RED()"},
        CompileCase{"NOSUCH(1)", "error at 6"}, CompileCase{"MAX(1,,2)", "error at 6"},
        CompileCase{"SUM(1 2)", "error at 6"},
        // Text arguments and quoted names.
        CompileCase{"#Demand", "error at 0"}, CompileCase{"SUM(#a b)", "error at 7"},
        CompileCase{"'Net Req' * 2", "(* 'Net Req' 2)"}, CompileCase{"'Net Req", "error at 0"},
        CompileCase{"SUM(1, '#Net Req')", "SUM(1,#Net Req)"},
        // The current value and period suffixes.
        CompileCase{"x > 5", "(> x 5)"}, CompileCase{"xDemand", "error at 6"}, CompileCase{"'xDemand'", "'xDemand'"},
        CompileCase{"Demand:-1", "'Demand:-1'"}, CompileCase{"Demand:#3+1", "(+ 'Demand:#3' 1)"},
        CompileCase{"Demand:1abc", "error at 10"}, CompileCase{"'Demand:2'", "'Demand:2'"},
        CompileCase{"'Demand:2x'", "error at 0"}));

TEST(ExprCompile, SumWith33ArgumentsFailsAnd32Compile)
{
    std::string args32 = "SUM(1";
    // The text starts with one argument and the loop adds 31, which makes 32.
    for (int i = 1; i < 32; ++i)
        args32 += ",1";
    // Calling rfind with position 0 tests only the start of the text, so the check does not depend
    // on the full shape or the error offset.
    EXPECT_EQ(Compiled((args32 + ")").c_str()).rfind("SUM(", 0), 0u);
    EXPECT_EQ(Compiled((args32 + ",1)").c_str()).rfind("error", 0), 0u);
}

TEST(ExprCompile, ConditionsAreTold)
{
    const char* err;
    // A comparison or a logical operator at the root makes a condition; a sum or the bare current
    // value does not.
    for (auto [text, condition] : std::map<std::string, int>{{"1 < 2", 1}, {"a AND b", 1}, {"a + b", 0}, {"x", 0}}) {
        CompiledExpr* e = ExprCompile(text.c_str(), &err);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ExprIsCondition(e) != 0, condition == 1) << text;
        ExprFree(e);
    }
    // Null is accepted by both calls: it is no condition, and freeing it does nothing.
    EXPECT_EQ(ExprIsCondition(nullptr), 0);
    ExprFree(nullptr);
}

TEST(ExprCompile, SumPeriodsStyleTextArgumentCompiles)
{
    // A function that takes a field label as text, like the engine's SUMPERIODS.
    RegisterFunc("TESTTEXT", [](double* r, int argc, char** slots, int32_t* idx, void*) {
        *r = argc == 2 && idx[0] == -1 && idx[1] == -1 ? static_cast<double>(std::strlen(slots[1])) : -1;
        // Success is reported in either case, so an argument that arrives in the wrong form shows
        // up as the result -1 and not as a failed evaluation. One argument means argc 2, because
        // slot 0 is the name.
        return 1;
    }, 1, 1, "(#field)");
    double v = 0;
    const char* err;
    CompiledExpr* e = ExprCompile("TESTTEXT(#Demand)", &err);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 1);
    EXPECT_EQ(v, 7); // "#Demand"
    ExprFree(e);
    e = ExprCompile("TESTTEXT('#Net Req')", &err);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 1);
    // The quotes are dropped but the hash sign and the space stay: "#Net Req" has 8 characters.
    EXPECT_EQ(v, 8);
    ExprFree(e);
}

TEST(ExprCompile, LongNameIsCutAt128Characters)
{
    std::string name(130, 'n');
    // The rest of the name is read as a second name: left-over text, marked at its last character.
    EXPECT_EQ(Compiled(name.c_str()), "error at 129");
    // A name of exactly 128 characters stays whole, which pins the limit from the other side.
    std::string fits(128, 'n');
    EXPECT_EQ(Compiled(fits.c_str()), "'" + fits + "'");
}

TEST(ExprCompile, LargeExpressionsCompileAndOversizedOnesAreRefused)
{
    std::string big = "1";
    // The field a is 1, so the leading 1 and 450 additions give 451. The text has 901 operands and
    // operators, all of which must fit in one compiled form.
    for (int i = 0; i < 450; ++i)
        big += "+a";
    double v = 0;
    const char* err;
    CompiledExpr* e = ExprCompile(big.c_str(), &err);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ExprEvaluate(&v, e, 0, TestResolver, nullptr), 1);
    EXPECT_EQ(v, 451);
    ExprFree(e);
    // Too many nodes, too deep parentheses and too long sign chains fail instead of crashing.
    std::string huge = "1";
    for (int i = 0; i < 100000; ++i)
        huge += "+1";
    EXPECT_EQ(ExprCompile(huge.c_str(), &err), nullptr);
    // A refusal for size must set the error pointer too, since callers subtract the text's start
    // from it to get a position.
    EXPECT_NE(err, nullptr);
    std::string parens = std::string(200000, '(') + "1" + std::string(200000, ')');
    EXPECT_EQ(ExprCompile(parens.c_str(), &err), nullptr);
    std::string signs = std::string(200000, '-') + "1";
    EXPECT_EQ(ExprCompile(signs.c_str(), &err), nullptr);
    // 300 nested parentheses must still compile, so the depth limit has to lie somewhere between
    // this and the 200000 refused above.
    std::string fits = std::string(300, '(') + "2" + std::string(300, ')');
    e = ExprCompile(fits.c_str(), &err);
    ASSERT_NE(e, nullptr);
    ExprFree(e);
}

TEST(ExprRegistry, ConstantRegisteredWithoutAFunctionFailsAtEvaluation)
{
    // Constants are normally folded while compiling. With no function to call the node has to stay
    // in the compiled form, so compiling succeeds and the fault appears only at evaluation, which
    // leaves the 3 in v.
    RegisterConstantFunc("NOFUNC", nullptr, "()");
    const char* err;
    CompiledExpr* e = ExprCompile("NOFUNC()", &err);
    ASSERT_NE(e, nullptr);
    double v = 3;
    EXPECT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 0);
    EXPECT_EQ(v, 3);
    ExprFree(e);
}

// ---- Evaluation ------------------------------------------------------------------------------

struct EvalCase {
    const char* text;
    // When this is false the row expects a failed evaluation, and its value is not compared.
    bool ok;
    double value;
    // The current value that "x" stands for; rows that do not use it leave it out.
    double x = 0;
};

class EvalTable : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvalTable, Value)
{
    const EvalCase& c = GetParam();
    const char* err = nullptr;
    CompiledExpr* e = ExprCompile(c.text, &err);
    ASSERT_NE(e, nullptr) << c.text << " fails to compile at " << (err - c.text);
    // No row expects this number, so it shows whether a failed evaluation wrote to the result.
    double v = -12345;
    // The same resolver serves all rows, so a row fails on a name such as "Unknown" only because
    // the field map lacks it.
    int ok = ExprEvaluate(&v, e, c.x, TestResolver, nullptr);
    EXPECT_EQ(ok, c.ok ? 1 : 0) << c.text;
    if (c.ok)
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    else
        EXPECT_EQ(v, -12345) << c.text << ": a failed evaluation must leave the result untouched";
    ExprFree(e);
}

// The number that stands for an unbounded value. Multiplying it by 2 or even -2, dividing it by
// 0.5 or taking it modulo 7 gives 1e20 again, while multiplying by 0 gives 0. Its negative is an
// ordinary number: -1e20 * 2 is -2e20.
constexpr double kInf = 1e20;

// Left grouping shows in the results: 2 - 3 - 4 is -5, and 8 / 4 / 2 is 1. A divisor that only
// becomes zero when computed, as in 5 / (1 - 1), fails like a written 0. Logical operators take
// any non-zero number as true and answer 0 or 1, so 0 OR 2 is 1. In "* * 3" the first star is the
// unbounded operand and the second multiplies it.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, EvalTable,
    ::testing::Values(EvalCase{"2*-3", true, -6}, EvalCase{"1 + 2 * 3", true, 7}, EvalCase{"8 / 4 / 2", true, 1},
                      EvalCase{"2 - 3 - 4", true, -5}, EvalCase{"-Demand", true, -10}, EvalCase{"x * 2", true, 7, 3.5},
                      EvalCase{"5 / 0", false, 0}, EvalCase{"5 % 0", false, 0}, EvalCase{"5 / (1 - 1)", false, 0},
                      EvalCase{"0 / 0", false, 0}, EvalCase{"7 % 4", true, 3}, EvalCase{"1e20 / 0.5", true, kInf},
                      EvalCase{"1e20 % 7", true, kInf}, EvalCase{"1e20 * 0", true, 0}, EvalCase{"1e20 * 2", true, kInf},
                      EvalCase{"1e20 * -2", true, kInf}, EvalCase{"0.5 * 1e20", true, kInf},
                      EvalCase{"1e20 * 1", true, kInf}, EvalCase{"-1e20 * 2", true, -2e20}, EvalCase{"* * 3", true, kInf},
                      EvalCase{"1 AND 0", true, 0}, EvalCase{"0 OR 2", true, 1}, EvalCase{"1 XOR 1", true, 0},
                      EvalCase{"0 XOR 3", true, 1}, EvalCase{"3 > 2", true, 1}, EvalCase{"2 <= 2", true, 1},
                      EvalCase{"2 >= 3", true, 0}, EvalCase{"2 = 2", true, 1}, EvalCase{"2 <> 2", true, 0},
                      EvalCase{"a AND b OR 0", true, 1}, EvalCase{"'Net Req' * 2", true, 8},
                      EvalCase{"Demand:-1", true, 7}, EvalCase{"Unknown + 1", false, 0}, EvalCase{"PI", true, 99},
                      EvalCase{"PI()", true, 3.141592653589793}));

// ROUND takes halves away from zero: -2.5 gives -3, and -2.25 to one place gives -2.3. Scaling
// 1e300 by ten places, or 1.5 by 400, would overflow a double, so such values must come back
// unchanged. OVERUNDER takes low, value, high: 5 against 10 to 20 is -5, 25 is 5, 15 is 0, and
// swapped bounds fail. EQTOL ignores the tolerance's sign: 5 and 5.2 differ by 0.2, within 0.3.
// PERCENT(0, 0) is 0, but any other share of 0 fails. RANGEMAP succeeds even when its first
// argument fails.
INSTANTIATE_TEST_SUITE_P(
    Functions, EvalTable,
    ::testing::Values(
        EvalCase{"IF(0, 1/0, 7)", true, 7}, EvalCase{"IF(1, 8, 1/0)", true, 8}, EvalCase{"IF(#a, 1, 2)", false, 0},
        EvalCase{"ROUND(2.5)", true, 3}, EvalCase{"ROUND(-2.5)", true, -3}, EvalCase{"ROUND(3.14159, 2)", true, 3.14},
        EvalCase{"ROUND(1, -1)", false, 0}, EvalCase{"ROUND(1, #a)", false, 0}, EvalCase{"ROUND(5e12)", true, 5e12},
        EvalCase{"ROUND(1e300, 10)", true, 1e300}, EvalCase{"ROUND(1.5, 400)", true, 1.5},
        EvalCase{"ROUND(-2.25, 1)", true, -2.3},
        EvalCase{"PERCENT(0, 0)", true, 0}, EvalCase{"PERCENT(1, 0)", false, 0}, EvalCase{"PERCENT(1, 4)", true, 25},
        EvalCase{"OVERUNDER(10, 5, 20)", true, -5}, EvalCase{"OVERUNDER(10, 25, 20)", true, 5},
        EvalCase{"OVERUNDER(10, 15, 20)", true, 0}, EvalCase{"OVERUNDER(20, 5, 10)", false, 0},
        EvalCase{"ISMULTIPLE(10, 2.5)", true, 1}, EvalCase{"ISMULTIPLE(10, 3)", true, 0},
        EvalCase{"LETOL(5.05, 5, 0.1)", true, 1}, EvalCase{"GETOL(4.95, 5, 0.1)", true, 1},
        EvalCase{"GETOL(1, 5, 0.1)", true, 0}, EvalCase{"GTTOL(5, 5, 0)", true, 0}, EvalCase{"LTTOL(4, 5, 0)", true, 1},
        EvalCase{"EQTOL(5, 5.2, -0.3)", true, 1}, EvalCase{"NETOL(5, 5.2, 0.1)", true, 1},
        EvalCase{"SUM(1, #Demand)", false, 0}, EvalCase{"SUM(1,2,)", true, 3}, EvalCase{"MAX(3, 9, 4)", true, 9},
        EvalCase{"MIN(3, -9, 4)", true, -9}, EvalCase{"AVG(1, 2, 3, 6)", true, 3}, EvalCase{"SEQUENCE(1, 2)", true, 1},
        EvalCase{"SEQUENCE(1/0)", false, 0}, EvalCase{"PRODUCT(2, 3, 4)", true, 24}, EvalCase{"POWER(2, 10)", true, 1024},
        EvalCase{"POWER(10, 400)", false, 0}, EvalCase{"SQRT(16)", true, 4}, EvalCase{"SQRT(-1)", false, 0},
        EvalCase{"LOG(1000)", true, 3}, EvalCase{"LN(-1)", false, 0}, EvalCase{"EXP(0)", true, 1},
        EvalCase{"ABS(-2)", true, 2}, EvalCase{"SIGN(-0.5)", true, -1}, EvalCase{"SIGN(0)", true, 0},
        EvalCase{"POS(2)", true, 1}, EvalCase{"NEG(2)", true, 0}, EvalCase{"ZERO(0)", true, 1}, EvalCase{"NOT(3)", true, 0},
        EvalCase{"BETWEEN(1, 1, 2)", true, 1}, EvalCase{"BETWEEN(1, 3, 2)", true, 0},
        EvalCase{"RadToDeg(PI())", true, 180}, EvalCase{"DegToRad(180)", true, 3.141592653589793},
        EvalCase{"ATAN2(1, 1) * 4", true, 3.141592653589793}, EvalCase{"COS(0) + SIN(0) + TAN(0)", true, 1},
        EvalCase{"DEFAULT() + SELECT() * 100", true, 200}, EvalCase{"YELLOW() + GRAY() + BLACK()", true, 11},
        EvalCase{"RED() + BLUE() + GREEN() + PINK() + VIOLET() + ORANGE() + WHITE()", true, 53},
        EvalCase{"TRUE() + FALSE()", true, 1}, EvalCase{"RANGEMAP(1/0, 7)", true, 7}));

TEST(ExprEvaluate, NullResolverFailsEveryField)
{
    const char* err;
    CompiledExpr* e = ExprCompile("a + 1", &err);
    double v = 5;
    // Without a resolver the expression still compiles; the field is looked up only at evaluation,
    // which returns 0 and leaves v at 5.
    EXPECT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(ExprLastError(), kExprUnknownField);
    ExprFree(e);
}

TEST(ExprEvaluate, ErrorCodesNameTheFault)
{
    const char* err;
    // The order matters: 2+2 runs after two failures, so it also checks that a successful
    // evaluation sets the code back to kExprOk.
    struct {
        const char* text;
        int code;
    } cases[] = {{"5/0", kExprDivideByZero}, {"SQRT(-1)", kExprFunctionFailed}, {"2+2", kExprOk}};
    for (const auto& c : cases) {
        CompiledExpr* e = ExprCompile(c.text, &err);
        double v;
        // The return value is ignored because two of the three cases fail on purpose; v is not
        // read either.
        ExprEvaluate(&v, e, 0, TestResolver, nullptr);
        EXPECT_EQ(ExprLastError(), c.code) << c.text;
        ExprFree(e);
    }
}

TEST(ExprEvaluate, CompiledFormIsReusedWithOtherValues)
{
    const char* err;
    // The value of x is supplied at each evaluation, so one compiled form must give 3 * x every
    // time. These numbers are small and whole, which makes the exact comparison valid.
    CompiledExpr* e = ExprCompile("SUM(x, x * 2)", &err);
    for (double x : {1.0, -4.0, 10.0}) {
        double v;
        ASSERT_EQ(ExprEvaluate(&v, e, x, nullptr, nullptr), 1);
        EXPECT_EQ(v, 3 * x);
    }
    ExprFree(e);
}

TEST(ExprEvaluate, RandIsAReproducibleWholeNumberBelow1000)
{
    const char* err;
    CompiledExpr* e = ExprCompile("RAND()", &err);
    // Puts the generator at its start, so earlier RAND() calls in this process do not affect the
    // recorded numbers.
    ExprResetRandomForTests();
    double first[5];
    for (double& v : first) {
        ASSERT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 1);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1000);
        EXPECT_EQ(v, std::floor(v));
    }
    // From the same start the five numbers must come again in the same order.
    ExprResetRandomForTests();
    for (double expected : first) {
        double v;
        ExprEvaluate(&v, e, 0, nullptr, nullptr);
        EXPECT_EQ(v, expected);
    }
    ExprFree(e);
}

// RANGEMAP compares the indicator figure that its first argument left; a test function sets it.
int SetKpi(double* r, int, char** slots, int32_t*, void*)
{
    // Index 1 is the function's first argument. The figure goes into statistics shared by the
    // whole process, while the function's own result stays 0, so a RANGEMAP that compared the
    // result instead would pick the wrong range.
    ExprUtilizationStats().kpiValue = ExprArgValue(slots, 1);
    *r = 0;
    return 1;
}

class RangeMapTest : public ::testing::Test {
protected:
    // Runs before each test of this fixture. Registering a known name replaces its entry, so the
    // repeats do not use up more of the registry.
    void SetUp() override { RegisterFunc("SetKpi", SetKpi, 1, 1, "(v)"); }
    bool Eval(const std::string& text, double* v)
    {
        const char* err;
        CompiledExpr* e = ExprCompile(text.c_str(), &err);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns bool.
        EXPECT_NE(e, nullptr) << text;
        bool ok = ExprEvaluate(v, e, 0, nullptr, nullptr) == 1;
        ExprFree(e);
        return ok;
    }
};

TEST_F(RangeMapTest, PicksTheFirstMatchingRangeOrTheDefault)
{
    struct {
        double kpi;
        // The first range covers 0 to 0.5 with both ends included, the second goes on to 0.8
        // inclusive, and anything above or below zero takes the default. So 0.5 gives GREEN (6),
        // 0.51 and 0.8 give YELLOW (3), and 0.95 and -0.1 give RED (4).
        double expected;
    } cases[] = {{0.8, 3}, {0.95, 4}, {0.5, 6}, {0.0, 6}, {0.51, 3}, {-0.1, 4}};
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(Eval("RANGEMAP(SetKpi(" + std::to_string(c.kpi) + "), 0.5, GREEN(), 0.8, YELLOW(), RED())", &v));
        EXPECT_EQ(v, c.expected) << "KPI " << c.kpi;
    }
}

TEST_F(RangeMapTest, OnlyTheChosenResultIsEvaluated)
{
    double v = 0;
    // 0.2 falls in the first range. The other two results divide by zero and would make the whole
    // evaluation fail if they were computed.
    ASSERT_TRUE(Eval("RANGEMAP(SetKpi(0.2), 0.5, 1, 0.8, 1/0, 1/0)", &v));
    EXPECT_EQ(v, 1);
}

TEST_F(RangeMapTest, BadThresholdsFail)
{
    double v = 42;
    // 0.6 would fit under the first threshold, 0.8, but the call must still fail because the
    // thresholds do not rise.
    EXPECT_FALSE(Eval("RANGEMAP(SetKpi(0.6), 0.8, YELLOW(), 0.5, GREEN(), RED())", &v));
    EXPECT_FALSE(Eval("RANGEMAP(SetKpi(0.6), -1, YELLOW(), 0.5, GREEN(), RED())", &v));
    // A text argument cannot serve as a threshold.
    EXPECT_FALSE(Eval("RANGEMAP(SetKpi(0.6), #a, 1)", &v));
    // Checked once for all three calls: none of them may have changed v.
    EXPECT_EQ(v, 42);
}

TEST_F(RangeMapTest, NoMatchAndNoDefaultGivesZero)
{
    double v = 42;
    // 0.9 lies above the only threshold and there is no default. That counts as success, so the 42
    // is overwritten with 0.
    ASSERT_TRUE(Eval("RANGEMAP(SetKpi(0.9), 0.5, GREEN())", &v));
    EXPECT_EQ(v, 0);
}

// The indicator functions reach the solver's block utilisation through registered hooks.
std::string g_kpiCalls;
void AverageHook(void* context, const char* kind)
{
    g_kpiCalls += std::string("avg:") + kind + ";";
    // The context is the pointer given to ExprEvaluate, here the test's own double. The hook
    // returns nothing; its answer is the figure it leaves in the shared statistics.
    ExprUtilizationStats().kpiValue = *static_cast<double*>(context);
}
void MaximumHook(void* context, const char* kind)
{
    g_kpiCalls += std::string("max:") + kind + ";";
    // Doubled so that the result shows which of the two hooks ran.
    ExprUtilizationStats().kpiValue = *static_cast<double*>(context) * 2;
}

TEST(ExprKpi, IndicatorFunctionsCallTheBlockUtilisation)
{
    SetBlockUtilizationHooks(AverageHook, MaximumHook);
    const char* err;
    CompiledExpr* e =
        ExprCompile("RANGEMAP(AvgMachineUtil(), 0.5, GREEN(), 0.8, YELLOW(), RED()) + MaxDemandSat() * 100", &err);
    ASSERT_NE(e, nullptr);
    double context = 0.7;
    double v = 0;
    // Cleared just before evaluating, so the list holds only the calls made by this evaluation, in
    // their order.
    g_kpiCalls.clear();
    ASSERT_EQ(ExprEvaluate(&v, e, 0, nullptr, &context), 1);
    EXPECT_EQ(g_kpiCalls, "avg:Machine;max:Demand;");
    // The average is 0.7, which lies between 0.5 and 0.8 and gives YELLOW, 3. The maximum is twice
    // the context, 1.4, and times 100 adds 140.
    EXPECT_DOUBLE_EQ(v, 3 + 140);
    ExprFree(e);
    // The hooks are process-wide, so they are taken out again for the tests that follow.
    SetBlockUtilizationHooks(nullptr, nullptr);
}

TEST(ExprRegistry, OrderAndReplacement)
{
    // Sorted by unsigned byte order: upper-case names before "RadToDeg" before lower case.
    for (int i = 1; i < ExprFuncCount(); ++i)
        EXPECT_LT(std::strcmp(ExprFuncAt(i - 1)->name, ExprFuncAt(i)->name), 0);
    const ExprFuncEntry* pi = ExprFindFunc("PI");
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->constant, 1);
    ASSERT_NE(ExprFindFunc("IF"), nullptr);
    EXPECT_STREQ(ExprFindFunc("ROUND")->usage, "(x, [num decimal places])");

    // Registering a known name replaces the entry and clears the constant flag.
    int count = ExprFuncCount();
    RegisterFunc("CONSTX", [](double* r, int, char**, int32_t*, void*) { *r = 5; return 1; }, 0, 0, "()");
    // As a constant, the function is called while compiling and its result replaces the call, so
    // the compiled form below is just 6.
    RegisterConstantFunc("CONSTX", [](double* r, int, char**, int32_t*, void*) { *r = 6; return 1; }, "()");
    EXPECT_EQ(ExprFindFunc("CONSTX")->constant, 1);
    EXPECT_EQ(Compiled("CONSTX()"), "6");
    RegisterFunc("CONSTX", [](double* r, int, char**, int32_t*, void*) { *r = 7; return 1; }, 0, 1, "(a)");
    // Three registrations under one name add a single entry.
    EXPECT_EQ(ExprFuncCount(), count + 1);
    EXPECT_EQ(ExprFindFunc("CONSTX")->constant, 0);
    // With the constant flag cleared, the call stays in the compiled form although it has no
    // arguments.
    EXPECT_EQ(Compiled("CONSTX()"), "CONSTX()");
}

TEST(ExprRegistryDeathTest, The257thFunctionAborts)
{
    // In this style the child process runs the test binary afresh. The registry is filled up only
    // there, so the other tests keep their free entries.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern needs both lines in this order on stderr. The marker is printed after the
    // replacement, which proves that the replacement passed and that the new name caused the
    // abort.
    EXPECT_DEATH(
        {
            auto f = [](double* r, int, char**, int32_t*, void*) {
                *r = 0;
                return 1;
            };
            char name[16];
            int i = 0;
            while (ExprFuncCount() < 256) {
                // The counter makes each name new, so every pass adds an entry until 256 are in
                // use.
                std::snprintf(name, sizeof name, "ZZ%03d", i++);
                RegisterFunc(name, f, 0, 0, "()");
            }
            RegisterFunc("ZZ000", f, 0, 0, "()"); // a known name still replaces
            std::fprintf(stderr, "registry full\n");
            RegisterFunc("ZZnew", f, 0, 0, "()");
        },
        "registry full\nRegisterFunc: out of available functions\\.");
}

// Numbers are read and written in the C locale whatever LC_NUMERIC says.
TEST(ExprLocale, NumbersIgnoreAGermanNumericLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/setup.sh generates it)";
    char probe[32];
    // Shows that the decimal comma is really in force; without it the checks below would pass and
    // prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the German locale is not in force";

    EXPECT_EQ(Compiled("1.5 + 2.25"), "(+ 1.5 2.25)");
    const char* err;
    CompiledExpr* e = ExprCompile("1.5 * 2 + .25", &err);
    ASSERT_NE(e, nullptr);
    double v = 0;
    ASSERT_EQ(ExprEvaluate(&v, e, 0, nullptr, nullptr), 1);
    // 3.25 and the numbers it is made from are exact in binary, so no tolerance is needed.
    EXPECT_EQ(v, 3.25);
    ExprFree(e);
    // "1,5" is two arguments, never one and a half.
    EXPECT_EQ(Compiled("SUM(1,5)"), "SUM(1,5)");

    // The log formats numbers in the C locale too.
    std::string path = ::testing::TempDir() + "expr_locale_" + std::to_string(getpid()) + ".log";
    // The process id keeps parallel runs apart, and removing a leftover file makes sure that the
    // first line read comes from this run.
    std::remove(path.c_str());
    // Closes a log that an earlier test may have left open, so that InitLog starts with the new
    // path.
    CloseLogForTests();
    ASSERT_EQ(InitLog(path.c_str()), 1);
    LogPrintf("value %.2f", 2.5);
    // Closed before reading, so that the line has reached the file.
    CloseLogForTests();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("> value 2.50"), std::string::npos) << line;

    // The locale belongs to the whole process, so the saved one is put back for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
