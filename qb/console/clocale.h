// Number formatting and parsing in the C locale, whatever LC_NUMERIC the user or Qt has set.
#pragma once

#include <locale.h>

namespace tav {

// The process-wide C locale object (created on first use, never freed).
locale_t CLocale();

// Switches the calling thread to the C locale for the scope's lifetime, so printf-style
// formatting of doubles always writes a "." as decimal point.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

// Reads a decimal number from [begin, end) like atof does (the longest valid prefix, 0 when
// there is none), always with "." as decimal point.
double ParseCDouble(const char* begin, const char* end);

} // namespace tav
