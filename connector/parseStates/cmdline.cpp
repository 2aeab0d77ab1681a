// The model command line builder: quoting, tag brackets and the C-locale texts of numbers.
#include "connector/parseStates/cmdline.h"

#include "foundation/util/kefexception.h"

#include <charconv>
#include <limits>

namespace {
std::uint32_t gPrecision = 2;

// Line breaks inside a value or tag would end the command line early on the reader's side.
std::string OneLine(const std::string& value)
{
    std::string out = value;
    for (char& ch : out)
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    return out;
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

CmdLine& AppendQuoted(CmdLine& line, const std::string& valueText)
{
    line.AppendRaw(" \"" + valueText + "\"");
    return line;
}

CmdLine& AppendTagged(CmdLine& line, const std::string& tag, const std::string& valueText)
{
    line.AppendRaw(" <" + OneLine(tag) + "> \"" + valueText + "\"");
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
    return AppendQuoted(line, OneLine(value));
}

CmdLine& CmdLineAddQuotedValue(CmdLine& line, const char* value)
{
    return AppendQuoted(line, OneLine(value ? value : ""));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, const std::string& value)
{
    return AppendTagged(line, tag, OneLine(value));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, const char* value)
{
    return AppendTagged(line, tag, OneLine(value ? value : ""));
}

CmdLine& CmdLineAddTaggedValue(CmdLine& line, const std::string& tag, std::int32_t value)
{
    return AppendTagged(line, tag, std::to_string(value));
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
