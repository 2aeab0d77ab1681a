// The model command line builder: quoting, tag brackets and the C-locale texts of numbers.
#include "connector/parseStates/cmdline.h"

#include "foundation/util/kefexception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
std::uint32_t gPrecision = kDefaultCmdLinePrecision;

constexpr double kPowersOfTen[kMaxCmdLinePrecision + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// True when one of the eight bytes is '\r' or '\n': such a byte leaves a zero byte in one of the two
// xors.
bool WordHasLineBreak(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t cr = word ^ (kOnes * '\r');
    const std::uint64_t lf = word ^ (kOnes * '\n');
    return ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs) != 0;
}

// Whether the text holds a line break. Nearly every text has none and most are short (tags, codes,
// dates), so it reads whole words, the last one overlapping the one before. It reads the caller's
// text, not the copy just made of it: a wide load of bytes stored a moment ago stalls the processor
// until the stores are done (a quarter of the line builder's time when it read the copies).
bool HasLineBreak(std::string_view text)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        std::uint64_t word;
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            std::memcpy(&word, data + at, 8);
            if (WordHasLineBreak(word))
                return true;
        }
        std::memcpy(&word, data + size - 8, 8);
        return WordHasLineBreak(word);
    }
    if (size >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + size - 4, 4);
        return WordHasLineBreak(low | (static_cast<std::uint64_t>(high) << 32));
    }
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            return true;
    return false;
}

// Turns every line break of a copy into a blank: a break inside a value or tag would end the command
// line early on the reader's side.
void BlankLineBreaks(char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            data[i] = ' ';
}

void AppendOneLine(std::string& text, std::string_view value)
{
    const std::size_t at = text.size();
    text.append(value);
    if (HasLineBreak(value))
        BlankLineBreaks(text.data() + at, value.size());
}

// Copies the value with its line breaks as blanks; gives the end of the copy.
char* CopyOneLine(char* out, std::string_view value)
{
    std::memcpy(out, value.data(), value.size());
    if (HasLineBreak(value))
        BlankLineBreaks(out, value.size());
    return out + value.size();
}

// A tagged value is put together on the stack and appended in one piece; the stack piece takes
// tags of up to kMaxPieceTag characters and the widest number after them.
constexpr std::size_t kMaxPieceTag = 256;
constexpr std::size_t kPieceSize = 1024;

// Writes ` <tag> "` into the piece; gives its end.
char* StartTagged(char* out, std::string_view tag)
{
    *out++ = ' ';
    *out++ = '<';
    out = CopyOneLine(out, tag);
    std::memcpy(out, "> \"", 3);
    return out + 3;
}

// Appends pieces that hold no line break.
template <std::size_t N>
void AppendLiteral(std::string& text, const char (&literal)[N])
{
    text.append(literal, N - 1);
}

// The fixed-point text of the value at the process-wide precision, as std::to_chars writes it, into
// the buffer (at least 400 characters); gives its length.
std::size_t FixedText(double value, char* buffer)
{
    if (value == std::numeric_limits<double>::infinity()) {
        std::memcpy(buffer, "+infinity", 9);
        return 9;
    }
    // Most values are small with few decimals: the value scaled by the precision's power of ten
    // lies far from a rounding tie, and the scaled product's own error (below 2^-13 under 2^40) cannot
    // move it across one, so the rounded integer is the exact decimal rounding of the value.
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * kPowersOfTen[gPrecision];
    if (scaled < 1099511627776.0) {  // 2^40; false for NaN
        // Truncation of a positive value below 2^40 plus one half (exact there) rounds it.
    const double rounded = static_cast<double>(static_cast<std::uint64_t>(scaled + 0.5));
        if (std::fabs(scaled - rounded) < 0.375) {
            auto digits = static_cast<std::uint64_t>(rounded);
            // Zeros ahead: at least one integer digit before the decimals.
            char reversed[24];
            std::memcpy(reversed, "000000000000000000000000", sizeof reversed);
            std::size_t count = 0;
            do {
                reversed[count++] = static_cast<char>('0' + digits % 10);
                digits /= 10;
            } while (digits != 0);
            count = std::max<std::size_t>(count, gPrecision + 1);
            std::size_t length = 0;
            if (std::signbit(value))
                buffer[length++] = '-';
            for (std::size_t i = count; i-- > 0;) {
                buffer[length++] = reversed[i];
                if (i == gPrecision && gPrecision != 0)
                    buffer[length++] = '.';
            }
            return length;
        }
    }
    const auto result =
        std::to_chars(buffer, buffer + 400, value, std::chars_format::fixed, static_cast<int>(gPrecision));
    if (result.ec != std::errc()) {
        std::memcpy(buffer, "nan", 3);
        return 3;
    }
    return static_cast<std::size_t>(result.ptr - buffer);
}

CmdLine& AppendQuoted(CmdLine& line, std::string_view value)
{
    std::string& text = line.RawText();
    if (value.size() + 3 <= kPieceSize) {
        char piece[kPieceSize];
        piece[0] = ' ';
        piece[1] = '"';
        char* out = CopyOneLine(piece + 2, value);
        *out++ = '"';
        text.append(piece, static_cast<std::size_t>(out - piece));
        return line;
    }
    AppendLiteral(text, " \"");
    AppendOneLine(text, value);
    text.push_back('"');
    return line;
}

// True when the line's keyword is the given one.
bool HasKeyword(const std::string& text, std::string_view keyword)
{
    return text.compare(0, keyword.size(), keyword) == 0 && (text.size() == keyword.size() || text[keyword.size()] == ' ');
}

// tav_ui refuses a node or commodity name of more than kMaxCmdLineNameLength bytes and abandons the
// rest of the model's load there: such a line fails the package instead, naming the name.
void RequireReadableName(const CmdLine& line, std::string_view tag, std::string_view value)
{
    if (value.size() <= kMaxCmdLineNameLength || tag != "name")
        return;
    const std::string& text = line.Text();
    const char* what = HasKeyword(text, "addnode") ? "Node" : HasKeyword(text, "addcommodity") ? "Commodity" : nullptr;
    if (what != nullptr)
        throw KefException(std::string(what) + " name longer than " + std::to_string(kMaxCmdLineNameLength) +
                           " characters: \"" + std::string(value) + "\"");
}

CmdLine& AppendTagged(CmdLine& line, std::string_view tag, std::string_view value)
{
    RequireReadableName(line, tag, value);
    std::string& text = line.RawText();
    if (tag.size() + value.size() + 6 <= kPieceSize) {
        char piece[kPieceSize];
        char* out = StartTagged(piece, tag);
        out = CopyOneLine(out, value);
        *out++ = '"';
        text.append(piece, static_cast<std::size_t>(out - piece));
        return line;
    }
    AppendLiteral(text, " <");
    AppendOneLine(text, tag);
    AppendLiteral(text, "> \"");
    AppendOneLine(text, value);
    text.push_back('"');
    return line;
}

// A number's text (digits, sign, point, "+infinity", "nan") holds no line break, and one just formed
// is not read again.
CmdLine& AppendTaggedNumber(CmdLine& line, std::string_view tag, std::string_view number)
{
    if (tag.size() + number.size() + 6 > kPieceSize)
        return AppendTagged(line, tag, number);
    char piece[kPieceSize];
    char* out = StartTagged(piece, tag);
    std::memcpy(out, number.data(), number.size());
    out += number.size();
    *out++ = '"';
    line.RawText().append(piece, static_cast<std::size_t>(out - piece));
    return line;
}
}  // namespace

CmdLine CmdLineBegin(std::string_view keyword)
{
    return CmdLine(keyword);
}

CmdLine CmdLineCopy(const CmdLine& source)
{
    return source;
}

CmdLine& CmdLineRestart(CmdLine& line, std::string_view keyword)
{
    line.ReplaceRaw(keyword);
    return line;
}

std::string CmdLineText(const CmdLine& line)
{
    return line.Text();
}

CmdLine& CmdLineAddQuotedValue(CmdLine& line, const std::string& value)
{
    return AppendQuoted(line, value);
}

CmdLine& CmdLineAddQuotedValue(CmdLine& line, const char* value)
{
    return AppendQuoted(line, value ? value : "");
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, const std::string& value)
{
    return AppendTagged(line, tag, value);
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, const char* value)
{
    return AppendTagged(line, tag, value ? value : "");
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AppendTaggedNumber(line, tag, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, double value)
{
    // Room for the widest fixed-point double (309 digits) at the highest precision after the tag.
    static_assert(kPieceSize >= kMaxPieceTag + 6 + 400);
    if (tag.size() <= kMaxPieceTag) {
        char piece[kPieceSize];
        char* out = StartTagged(piece, tag);
        out += FixedText(value, out);
        *out++ = '"';
        line.RawText().append(piece, static_cast<std::size_t>(out - piece));
        return line;
    }
    char buffer[400];
    return AppendTagged(line, tag, std::string_view(buffer, FixedText(value, buffer)));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, bool value)
{
    return AppendTagged(line, tag, value ? "True" : "False");
}

std::size_t CmdLineNumberText(double value, char* buffer)
{
    static_assert(kCmdLineNumberRoom >= 400);
    return FixedText(value, buffer);
}

CmdLine& CmdLineAddTaggedNumberText(CmdLine& line, std::string_view tag, std::string_view number)
{
    return AppendTaggedNumber(line, tag, number);
}

CmdLine& CmdLineAddValuesOf(CmdLine& line, const CmdLine& values)
{
    line.AppendRaw(values.Text());
    return line;
}

CmdLine& CmdLineAppendLine(CmdLine& line, const CmdLine& other)
{
    std::string& text = line.RawText();
    text.push_back('\n');
    text.append(other.Text());
    return line;
}

std::ostream& CmdLineWrite(const CmdLine& line, std::ostream& out)
{
    out << line.Text() << '\n';
    out.flush();
    return out;
}

std::ostream& CmdLineWriteAndFree(std::ostream& out, CmdLine&& line)
{
    CmdLine owned = std::move(line);
    return CmdLineWrite(owned, out);
}

std::uint32_t CmdLineSetPrecision(std::uint32_t decimals)
{
    REQUIRE(decimals <= kMaxCmdLinePrecision);
    const std::uint32_t previous = gPrecision;
    gPrecision = decimals;
    return previous;
}

std::uint32_t CmdLinePrecision()
{
    return gPrecision;
}
