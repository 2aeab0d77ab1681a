// The model command line builder: quoting, tag brackets and the C-locale texts of numbers.
#include "connector/parseStates/cmdline.h"

#include "foundation/util/kefexception.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace {
std::uint32_t gPrecision = 2;

// Line breaks inside a value or tag would end the command line early on the reader's side.
void AppendOneLine(CmdLine& line, std::string_view value)
{
    // memchr finds the breaks far faster than a byte loop on the long texts of big packages.
    auto next = [&value](std::size_t from) {
        const char* begin = value.data() + from;
        const std::size_t length = value.size() - from;
        const void* cr = std::memchr(begin, '\r', length);
        const void* lf = std::memchr(begin, '\n', length);
        const char* found = !cr ? static_cast<const char*>(lf)
                            : !lf ? static_cast<const char*>(cr)
                                  : std::min(static_cast<const char*>(cr), static_cast<const char*>(lf));
        return found ? static_cast<std::size_t>(found - value.data()) : std::string_view::npos;
    };
    std::size_t start = 0;
    for (std::size_t at = next(0); at != std::string_view::npos; at = next(start)) {
        line.AppendRaw(value.substr(start, at - start));
        line.AppendRaw(" ");
        start = at + 1;
    }
    line.AppendRaw(value.substr(start));
}

std::string FixedText(double value)
{
    if (value == std::numeric_limits<double>::infinity())
        return "+infinity";
    // Large enough for the widest fixed-point double (309 digits) at the highest precision.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      static_cast<int>(gPrecision));
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

CmdLine& AppendQuoted(CmdLine& line, std::string_view value)
{
    line.AppendRaw(" \"");
    AppendOneLine(line, value);
    line.AppendRaw("\"");
    return line;
}

CmdLine& AppendTagged(CmdLine& line, std::string_view tag, std::string_view value)
{
    line.AppendRaw(" <");
    AppendOneLine(line, tag);
    line.AppendRaw("> \"");
    AppendOneLine(line, value);
    line.AppendRaw("\"");
    return line;
}
}  // namespace

CmdLine CmdLineBegin(const std::string& keyword)
{
    return CmdLine(keyword);
}

CmdLine CmdLineCopy(const CmdLine& source)
{
    return source;
}

CmdLine& CmdLineRestart(CmdLine& line, const std::string& keyword)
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

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, const std::string& value)
{
    return AppendTagged(line, tag, value);
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, const char* value)
{
    return AppendTagged(line, tag, value ? value : "");
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AppendTagged(line, tag, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, double value)
{
    return AppendTagged(line, tag, FixedText(value));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, bool value)
{
    return AppendTagged(line, tag, value ? "True" : "False");
}

CmdLine& CmdLineAppendLine(CmdLine& line, const CmdLine& other)
{
    line.AppendRaw("\n" + other.Text());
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
