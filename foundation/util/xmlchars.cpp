// A strict UTF-8 reading that stops at each character XML 1.0 does not allow.
#include "foundation/util/xmlchars.h"

#include <cstdint>

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 character at text[i] that XML allows, or 0 when the bytes there
// are none; `skip` is then the length of the maximal malformed part to replace (at least 1).
std::size_t AllowedAt(std::string_view text, std::size_t i, std::size_t& skip)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char b = byte(i);
    skip = 1;
    if (b < 0x80)
        return b >= 0x20 || b == '\t' || b == '\n' || b == '\r' ? 1 : 0;
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;
    std::uint32_t code;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        code = b & 0x0Fu;
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        code = b & 0x07u;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    std::size_t at = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++at) {
        if (at >= text.size() || byte(at) < low || byte(at) > high) {
            skip = at - i;
            return 0;
        }
        code = (code << 6) | (byte(at) & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    if (code == 0xFFFE || code == 0xFFFF) {
        skip = need + 1;
        return 0;
    }
    return need + 1;
}
}  // namespace

std::string ReplaceNonXmlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x80) {
            ++i;
            continue;
        }
        std::size_t skip = 1;
        const std::size_t length = AllowedAt(text, i, skip);
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(text, start, i - start);
        out += kReplacement;
        i += skip;
        start = i;
    }
    out.append(text, start, text.size() - start);
    return out;
}
