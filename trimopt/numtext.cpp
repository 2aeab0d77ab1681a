// C-locale number conversions and the comma splitting of the optimizer's input lines.
#include "trimopt/numtext.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

namespace trimopt {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipSignAndBlanks(std::string_view text, bool &negative)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = (text[i] == '-');
        ++i;
    }
    return text.substr(i);
}

}  // namespace

double leadingDouble(std::string_view text)
{
    bool negative;
    std::string_view rest = skipSignAndBlanks(text, negative);
    // A second sign after the first is no number.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
        return 0.0;
    double value = 0.0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        // As atof: too large gives infinity, too small gives 0.
        std::string_view digits(rest.data(), static_cast<size_t>(r.ptr - rest.data()));
        size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

long long leadingInt64(std::string_view text)
{
    // Clamped at 2^62, far beyond any int, so the sum of the digits so far never overflows.
    constexpr long long limit = 1LL << 62;
    bool negative;
    std::string_view rest = skipSignAndBlanks(text, negative);
    long long value = 0;
    for (size_t i = 0; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        value = value * 10 + (rest[i] - '0');
        if (value >= limit / 10) {
            value = limit;
            break;
        }
    }
    return negative ? -value : value;
}

int leadingInt(std::string_view text)
{
    const long long value = leadingInt64(text);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A whole number beyond the int range stands at the end of the range it passed, so the checks
// that follow take it as the huge value it is (a time limit of 99999999999 is no limit of 0).
int wholeInt(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = t.toInt(&ok, 10);
    if (ok)
        return v;
    qsizetype i = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i == t.size())
        return 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return 0;
    }
    return t.startsWith(QLatin1Char('-')) ? INT_MIN : INT_MAX;
}

// The same for a number: one beyond the float range is taken as infinite, one too small as 0.
float wholeFloat(const QString &text)
{
    const std::string t = text.trimmed().toStdString();
    const char *first = t.data();
    const char *last = first + t.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first == '+' || *first == '-')
        return 0.0f;
    double value = 0.0;
    auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return 0.0f;
    if (r.ec == std::errc::result_out_of_range) {
        const std::string_view digits(first, static_cast<size_t>(last - first));
        const size_t e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (value != value)
        return 0.0f;   // "nan" is no number either
    if (value > std::numeric_limits<float>::max())
        value = std::numeric_limits<double>::infinity();
    return static_cast<float>(negative ? -value : value);
}

std::string fixedText(double value, int decimals)
{
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string numText(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ',')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ',')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

}  // namespace trimopt
