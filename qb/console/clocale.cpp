// The C locale object and locale-independent number reading.
#include "console/clocale.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace tav {

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

double ParseCDouble(const char* begin, const char* end)
{
    double value = 0.0;
    auto res = std::from_chars(begin, end, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value unset on overflow; atof gives infinity or 0.
        std::string copy(begin, end);
        return strtod_l(copy.c_str(), nullptr, CLocale());
    }
    return res.ec == std::errc() ? value : 0.0;
}

} // namespace tav
