// Name search masks: the mask-to-pattern conversion and the UTF-8 match.
#include "console/searchmask.h"

#include <cstring>

// Masks and names are UTF-8 texts: "?" and a bracketed class stand for one character, not for one
// byte of it (as the replace's patterns take them).
QRegularExpression CompileSearchMask(const char* mask) {
    const std::string pattern = SearchMaskToRegExp(mask);
    return QRegularExpression(QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
}

bool SearchMaskMatches(const QRegularExpression& expression, const char* name) {
    return expression.match(QString::fromUtf8(name != nullptr ? name : "")).hasMatch();
}

std::string SearchMaskToRegExp(const char* mask) {
    if (mask == nullptr || mask[0] == 0) return ".*";
    std::string out;
    if (mask[0] != '^') out += '^';
    char previous = 0;
    for (const char* p = mask; *p; previous = *p++) {
        const char c = *p;
        if (previous == '\\') out += c;
        else if (c == '!') out += previous == '[' ? "^" : "\\^";
        else if (c == '*') out += ".*";
        else if (c == '?') out += '.';
        else if (c == '^') out += "\\^";
        else if (std::strchr("(){}+.", c) != nullptr) {
            out += '\\';
            out += c;
        } else out += c;
    }
    if (out.empty() || out.back() != '$') out += '$';
    return out;
}
