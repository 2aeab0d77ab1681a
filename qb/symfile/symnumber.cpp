// Number text forms of command files: formatting with the model's precision and parsing with the
// infinity words and the expression fallback, independent of the process locale.
#include "symfile/symnumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "console/expr.h"
#include "kernel/create.h"
#include "symfile/symline.h"

namespace {
int32_t g_smallValues = 0;

// A text of digits and points only. Its value when it has at most 15 digits up to the end or a second
// point (the longest decimal prefix): the digits as an integer below 2^53 and a power of ten up to
// 10^15 are exact doubles, so one division is correctly rounded, the value from_chars gives.
// One pass over the text: a bucket line's numbers are read by the million.
enum class Decimal { NotPlain, Short, Long };
Decimal ReadDecimal(const char* p, double* value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false, ended = false;
    for (; *p != 0; ++p) {
        const char c = *p;
        if (c == '.') {
            if (point) ended = true;  // the rest is only checked
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return Decimal::NotPlain;
        if (ended) continue;
        ++count;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        if (point) ++decimals;
    }
    // No digit ("", "."), or more than 15 (from_chars reads those).
    if (count == 0 || count > 15) return Decimal::Long;
    *value = static_cast<double>(digits) / kPowers[decimals];
    return Decimal::Short;
}
}  // namespace

namespace {

size_t Copy(char* buffer, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(buffer, text, n + 1);
    return n;
}

}  // namespace

size_t SymFormatNumberText(char* buffer, double value, int precision) {
    if (value >= 1e75) return Copy(buffer, "+default_infinity");
    if (value >= 1e20) return Copy(buffer, "+infinity");
    if (value <= -1e75) return Copy(buffer, "-default_infinity");
    if (value <= -1e20) return Copy(buffer, "-infinity");
    if (value == 0 || std::isnan(value)) return Copy(buffer, "0");
    const int p = std::clamp(precision, 8, 20);
    // Fast path: the shortest text that reads back as the value, when it has at most p decimals and
    // the value's spacing (ulp, at most |value| * 2^-52) is below 10^-p. The value then lies within
    // half that spacing of the text, so the text is the nearest p-decimal number: the correctly
    // rounded form below, with its trailing zeros gone.
    static const auto limits = [] {
        std::array<double, 21> l{};
        for (int i = 8; i <= 20; ++i) l[i] = std::ldexp(1.0, 51) / std::pow(10.0, i);  // a factor 2 to spare
        return l;
    }();
    if (std::fabs(value) < limits[p]) {
        auto shortest = std::to_chars(buffer, buffer + kSymNumberBufferSize - 1, value, std::chars_format::fixed);
        if (shortest.ec == std::errc()) {
            const char* point = static_cast<const char*>(std::memchr(buffer, '.', shortest.ptr - buffer));
            if (point == nullptr || shortest.ptr - point - 1 <= p) {
                *shortest.ptr = 0;
                return static_cast<size_t>(shortest.ptr - buffer);
            }
        }
    }
    // Correctly rounded fixed point straight into the buffer; the magnitude is below 1e20, so 21
    // digits, the point and p decimals fit. p is at least 8, so there is always a point.
    auto result = std::to_chars(buffer, buffer + kSymNumberBufferSize - 1, value, std::chars_format::fixed, p);
    char* end = result.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    *end = 0;
    // A tiny negative number rounds to zero: write "0", not "-0".
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') return Copy(buffer, "0");
    return static_cast<size_t>(end - buffer);
}

char* SymFormatNumberWithPrecision(char* buffer, double value, int precision) {
    SymFormatNumberText(buffer, value, precision);
    return buffer;
}

char* IntToText(char* buffer, int32_t value) {
    auto result = std::to_chars(buffer, buffer + 16, value);
    *result.ptr = 0;
    return buffer;
}

bool SymParsePlainNumber(const char* text, double* value) {
    if (text == nullptr) return false;
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if ((p[0] == 'I' || p[0] == 'i') && ((p[1] == 'n' && p[2] == 'f') || (p[1] == 'N' && p[2] == 'F'))) {
        *value = negative ? -1e20 : 1e20;
        return true;
    }
    if ((p[0] == 'D' || p[0] == 'd') && ((p[1] == 'e' && p[2] == 'f') || (p[1] == 'E' && p[2] == 'F'))) {
        *value = negative ? -1e75 : 1e75;
        return true;
    }
    double v = 0;
    const Decimal kind = ReadDecimal(p, &v);
    if (kind == Decimal::NotPlain) return false;
    if (kind == Decimal::Long) {
        // Longest decimal prefix, as the C library's atof takes it ("1.2.3" is 1.2, "." is 0).
        auto result = std::from_chars(p, p + std::strlen(p), v, std::chars_format::fixed);
        if (result.ec != std::errc()) v = 0;
    }
    *value = negative ? -v : v;
    return true;
}

double SymParseNumber(double defaultValue, const char* text, SymReadingContext* context) {
    if (text == nullptr) return defaultValue;
    if (double value = 0; SymParsePlainNumber(text, &value)) return value;
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile(text, &errorPos);
    if (expr == nullptr) {
        SymLineMessageF(false, "Expression syntax error in: %s is ignored.", text);
        return defaultValue;
    }
    double result = defaultValue;
    const int ok = ExprEvaluate(&result, expr, defaultValue, GetExprFieldCallback(), context);
    ExprFree(expr);
    // A result that is not a number ("-1e400*0") is an evaluation error: it must not reach a field.
    if (!ok || std::isnan(result)) {
        SymLineMessageF(false, "Expression evaluation error in: %s is ignored.", text);
        return defaultValue;
    }
    return result;
}

int32_t SymSmallValueCount() { return g_smallValues; }
void SymResetSmallValueCount() { g_smallValues = 0; }
void SymSetSmallValueCount(int32_t count) { g_smallValues = count; }
void SymCountSmallValue() { ++g_smallValues; }

// The number precision in effect: the model writer sets it from the model it saves and switches it
// to the currency precision for the currency lines.
char* SymFormatNumber(char* buffer, double value) {
    return SymFormatNumberWithPrecision(buffer, value, static_cast<int>(GetPrecision()));
}

size_t SymFormatNumberLength(char* buffer, double value) {
    return SymFormatNumberText(buffer, value, static_cast<int>(GetPrecision()));
}
