// smartstrip: converts the solution text file (report query output) into a plain delimited table,
// optionally preceded by a flat-file prolog naming the fields, their types and the delimiter.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace smartstrip {

// Exit statuses; the shell sees -1 as 255, -2 as 254 and -3 as 253.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusUsage = -1;
inline constexpr int kStatusInput = -2;   // a line refused, or the input not readable to its end
inline constexpr int kStatusOutput = -3;  // the table could not be written (a full disk, a closed pipe)

enum class FieldType { Untyped, String, Real, Date, Boolean };

struct Settings {
    std::string separator = "\t";
    bool quote = false;   // text (non-real) fields go between double quotes
    bool prolog = false;  // write the prolog before the first data line
};

// Result of reading the command line: status kStatusOk with the settings, or the exit status and
// the text that goes to standard error.
struct ParseResult {
    int status = kStatusOk;
    std::string message;
    Settings settings;
};

// What the prolog says about the run; filled by CurrentPrologInfo, or by tests.
struct PrologInfo {
    std::string user;       // empty when the system does not tell
    std::string date;       // local time as %Y/%m/%d/%H/%M/%S
    std::string invokedAs;  // word 0 of the command line
};

std::string UsageText(std::string_view program);

// Reads the words after the program name.
ParseResult ParseArguments(const std::vector<std::string>& args, std::string_view program);

// Cuts text at each tab; a tab that ends the text starts no further piece; empty text has none.
std::vector<std::string_view> SplitTabs(std::string_view text);

// The running user, the current local time and the given program word.
PrologInfo CurrentPrologInfo(std::string invokedAs);

// The line-by-line conversion with the field names and types read so far.
class Converter {
public:
    Converter(Settings settings, PrologInfo info);

    // Handles one input line (line end removed). Returns the input error message (with its own
    // line end) when the line is refused; the run must then stop.
    std::optional<std::string> ProcessLine(std::string_view line, std::ostream& out);

    std::size_t FieldCount() const { return names_.size(); }
    FieldType TypeOf(std::size_t field) const;

private:
    std::optional<std::string> ReadTypes(std::string_view text);
    std::optional<std::string> WriteData(std::string_view line, std::ostream& out);
    void WriteProlog(std::ostream& out) const;

    Settings settings_;
    PrologInfo info_;
    std::vector<std::string> names_;
    std::vector<FieldType> types_;  // kept across header blocks; fields beyond it are untyped
};

// The whole program: arguments after the program name, input, output, errors; returns the status.
int Run(const std::vector<std::string>& args, std::string_view program, const PrologInfo& info,
        std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace smartstrip
