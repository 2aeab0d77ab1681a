// The model command line builder: every line the connector writes for tav_ui (keyword, quoted
// positional values, tagged values) is put together here, so spacing, quoting and number texts
// are the same whichever import state wrote the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// One model command line under construction. A value: copies hold the same text. It may hold
// several command lines joined by CmdLineAppendLine; it never ends with a line break.
class CmdLine {
public:
    // Room for a typical line up front, so that building one costs a single allocation.
    explicit CmdLine(std::string_view keyword)
    {
        text.reserve(256);
        text.assign(keyword);
    }
    const std::string& Text() const { return text; }
    // Raw access for the builder functions below; states use those, never these.
    void AppendRaw(std::string_view raw) { text.append(raw); }
    void ReplaceRaw(std::string_view raw) { text.assign(raw); }
    std::string& RawText() { return text; }

private:
    std::string text;
};

// Decimals of double values: process-wide, kDefaultCmdLinePrecision until the Root package's
// "connectorPrecision" sets it; every refresh starts from the default again.
constexpr std::uint32_t kDefaultCmdLinePrecision = 2;
// Above this a fixed-point double could run to hundreds of digits; callers validate against it.
constexpr std::uint32_t kMaxCmdLinePrecision = 17;

CmdLine CmdLineBegin(std::string_view keyword);
CmdLine CmdLineCopy(const CmdLine& source);
CmdLine& CmdLineRestart(CmdLine& line, std::string_view keyword);
std::string CmdLineText(const CmdLine& line);

// Appends a blank and the value in double quotes. Carriage returns and line feeds inside the value
// become blanks, so no outside text can start a second command line.
CmdLine& CmdLineAddQuotedValue(CmdLine& line, const std::string& value);
CmdLine& CmdLineAddQuotedValue(CmdLine& line, const char* value);

// Longest name, in bytes, of a node ("addnode") or commodity ("addcommodity") that tav_ui reads.
constexpr std::size_t kMaxCmdLineNameLength = 255;

// Appends a blank, "<tag>", a blank and the value in double quotes: texts as they are (line breaks
// become blanks), integers in decimal, truth values "True"/"False", doubles in fixed-point
// notation with the process-wide precision, plus infinity as "+infinity". A "name" of an
// "addnode" or "addcommodity" line longer than kMaxCmdLineNameLength throws KefException.
CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, const std::string& value);
CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, const char* value);
CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, std::int32_t value);
CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, double value);
CmdLine& CmdLineAddTaggedValue(CmdLine& line, std::string_view tag, bool value);

// The text CmdLineAddTaggedValue gives a double, into a buffer of kCmdLineNumberRoom characters;
// gives its length. With CmdLineAddTaggedNumberText a value that several tags share is formed once.
constexpr std::size_t kCmdLineNumberRoom = 400;
std::size_t CmdLineNumberText(double value, char* buffer);
// Appends a blank, "<tag>", a blank and a text of CmdLineNumberText in double quotes.
CmdLine& CmdLineAddTaggedNumberText(CmdLine& line, std::string_view tag, std::string_view number);

// Appends the values of a line begun with an empty keyword: values shared by many lines are
// formed once.
CmdLine& CmdLineAddValuesOf(CmdLine& line, const CmdLine& values);

// Appends a line break and the other line's text.
CmdLine& CmdLineAppendLine(CmdLine& line, const CmdLine& other);

// Writes the text and a line break and flushes; the line stays usable.
std::ostream& CmdLineWrite(const CmdLine& line, std::ostream& out);
// The same for a line handed over by the caller, which is gone afterwards.
std::ostream& CmdLineWriteAndFree(std::ostream& out, CmdLine&& line);

// Sets the precision (at most kMaxCmdLinePrecision) and gives back the previous one.
std::uint32_t CmdLineSetPrecision(std::uint32_t decimals);
std::uint32_t CmdLinePrecision();

// Chaining on a line built in the same expression: CmdLineWriteAndFree(out,
// CmdLineAddTaggedValue(CmdLineBegin("addroot"), "showProfit", true)).
template <class... Args>
CmdLine&& CmdLineAddQuotedValue(CmdLine&& line, Args&&... args)
{
    CmdLineAddQuotedValue(line, std::forward<Args>(args)...);
    return std::move(line);
}
template <class... Args>
CmdLine&& CmdLineAddTaggedValue(CmdLine&& line, Args&&... args)
{
    CmdLineAddTaggedValue(line, std::forward<Args>(args)...);
    return std::move(line);
}
inline CmdLine&& CmdLineAppendLine(CmdLine&& line, const CmdLine& other)
{
    CmdLineAppendLine(line, other);
    return std::move(line);
}
