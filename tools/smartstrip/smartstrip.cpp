// smartstrip: command-line reading, header and data line handling, and the flat-file prolog.
#include "tools/smartstrip/smartstrip.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>
#include <utility>

namespace smartstrip {
namespace {

constexpr std::string_view kFieldNames = "FieldNames:";
constexpr std::string_view kFieldTypes = "FieldTypes:";
constexpr std::string_view kPeriodValues = "PeriodValues:";
// The marker includes the tab before it, so "###" inside a field stays data, and cutting at the
// marker leaves no empty field behind.
constexpr std::string_view kCommentMarker = "\t###";
// The solution file writes an empty text value as two double quotes.
constexpr std::string_view kEmptyText = "\"\"";

// Gives the words for the prolog's type line; a column without a known type reads "NULL" there.
const char* TypeName(FieldType t)
{
    switch (t) {
    case FieldType::String: return "string";
    case FieldType::Real: return "real";
    case FieldType::Date: return "date";
    case FieldType::Boolean: return "boolean";
    case FieldType::Untyped: break;
    }
    return "NULL";
}

// Case matters here: an empty result makes ReadTypes reject the whole line.
std::optional<FieldType> TypeFromLetter(char c)
{
    switch (c) {
    case 'B':
    case 'Y': return FieldType::Boolean;
    case 'D':
    case 'P': return FieldType::Date;  // "PeriodValues:" columns hold period names
    case 'N': return FieldType::Real;
    case 'S': return FieldType::String;
    default: return std::nullopt;
    }
}

}  // namespace

std::string UsageText(std::string_view program)
{
    const std::string p(program);
    return "\nusage: " + p + " [-separator sep] [-quote] [-wexheader]\n"
           "\n\t\"sep\" can be any ascii character.\n"
           "\tFor convenience, if sep is \"tab\" or \"semicolon\"\n"
           "\tthen " + p + " will substitute the tab or ';' character.\n"
           "\n"
           "\tThe -quote option specifies that string fields should\n"
           "\tbe surrounded by double quotes (for example \"Factory1\").\n"
           "\n\texample:\n"
           "\n\t" + p + " < tav.smart > strip.out -separator semicolon -quote\n"
           "\n\t(produces semicolon separated fields with strings in quotes)\n"
           "\n\tThe -wexheader option will add an WEX compliant flat file\n"
           "\theader to the output.\n\n";
}

// Words are read left to right and a repeated -separator replaces the earlier one. Reading stops
// at the first bad word, with the status and message set for Run to print.
ParseResult ParseArguments(const std::vector<std::string>& args, std::string_view program)
{
    ParseResult result;
    Settings& s = result.settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w == "-separator") {
            if (i + 1 >= args.size()) {
                // The value is missing: never read past the arguments.
                result.status = kStatusUsage;
                result.message = UsageText(program);
                return result;
            }
            // The next word is taken whatever it is, even one that looks like an option, and "++i"
            // keeps the loop from reading it again. A separator may be longer than one character.
            const std::string& sep = args[++i];
            s.separator = sep == "tab" ? "\t" : sep == "semicolon" ? ";" : sep;
        } else if (w == "-quote") {
            s.quote = true;
        } else if (w == "-wexheader") {
            s.prolog = true;
        } else {
            result.status = kStatusUsage;
            result.message = std::string(program) + ": unknown option \"" + w + "\".\n" + UsageText(program);
            return result;
        }
    }
    return result;
}

// The pieces are views into the text, so they hold only as long as its buffer does. Empty fields
// inside the line are kept, but nothing is added after a final tab: "a\t\tb" gives three pieces,
// "a\t" gives one and an empty text gives none.
std::vector<std::string_view> SplitTabs(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    return pieces;
}

PrologInfo CurrentPrologInfo(std::string invokedAs)
{
    PrologInfo info;
    info.invokedAs = std::move(invokedAs);
    // The effective user's account name comes first, the USER variable second; with neither, the
    // name stays empty.
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        info.user = pw->pw_name;
    } else if (const char* user = std::getenv("USER")) {
        info.user = user;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Zeroed so that the date is an empty string when the local time cannot be had.
    char buf[64] = {};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(buf, sizeof buf, "%Y/%m/%d/%H/%M/%S", &local);
    }
    info.date = buf;
    return info;
}

Converter::Converter(Settings settings, PrologInfo info)
    : settings_(std::move(settings)), info_(std::move(info))
{
}

// Names can arrive without a types line, so a column past the end of types_ counts as untyped
// instead of being read out of range.
FieldType Converter::TypeOf(std::size_t field) const
{
    return field < types_.size() ? types_[field] : FieldType::Untyped;
}

// A returned text is an error that ends the run; nullopt means the line was handled, whether or
// not it wrote anything. Names must come before types and data, since both are checked against the
// number of names.
std::optional<std::string> Converter::ProcessLine(std::string_view line, std::ostream& out)
{
    if (!line.empty() && line.front() == '#') {
        return std::nullopt;
    }
    if (line.starts_with(kFieldNames)) {
        // A new names line replaces the old names but leaves types_ alone, so earlier types go on
        // applying by position until the next types line.
        names_.clear();
        for (std::string_view name : SplitTabs(line.substr(kFieldNames.size()))) {
            // Copied, because the caller reuses the line's buffer for the next line.
            names_.emplace_back(name);
        }
        return std::nullopt;
    }
    if (line.starts_with(kFieldTypes)) {
        return ReadTypes(line.substr(kFieldTypes.size()));
    }
    if (line.starts_with(kPeriodValues)) {
        return std::nullopt;
    }
    return WriteData(line, out);
}

std::optional<std::string> Converter::ReadTypes(std::string_view text)
{
    const std::vector<std::string_view> pieces = SplitTabs(text);
    if (pieces.size() != names_.size()) {
        return std::string("FieldTypes line does not agree with FieldNames line.\n");
    }
    if (types_.size() < pieces.size()) {
        types_.resize(pieces.size(), FieldType::Untyped);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Only the first character of a piece counts, so "S" and "String" both give a text column;
        // an empty piece is an error.
        const std::optional<FieldType> t = pieces[i].empty() ? std::nullopt : TypeFromLetter(pieces[i].front());
        if (!t) {
            return std::string("Unknown field type.\n");
        }
        types_[i] = *t;
    }
    return std::nullopt;
}

std::optional<std::string> Converter::WriteData(std::string_view line, std::ostream& out)
{
    // The prolog waits for the first data line because names and types are known only by then.
    // Clearing the flag keeps it to one per run; input without data lines gets none.
    if (settings_.prolog) {
        WriteProlog(out);
        settings_.prolog = false;
    }
    // Cut before splitting, so that the remark does not count as a field: "a\tb\t### note" leaves
    // two.
    if (const std::size_t marker = line.find(kCommentMarker); marker != std::string_view::npos) {
        line = line.substr(0, marker);
    }
    std::vector<std::string_view> pieces = SplitTabs(line);
    if (pieces.empty()) {
        pieces.emplace_back();  // a blank line still holds one (empty) field
    }
    if (pieces.size() != names_.size()) {
        return std::string("Not enough fields.\n");
    }
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += settings_.separator;
        }
        // Under -quote only real columns stay bare; dates, booleans and untyped columns are quoted
        // too. With types S and N and separator ";", the line "x\t5" becomes "x";5 with the quotes
        // around x.
        if (settings_.quote && TypeOf(i) != FieldType::Real) {
            // An empty text already stands as "" in the file; quoting it again would give """".
            if (pieces[i] == kEmptyText) {
                text += kEmptyText;
            } else {
                text += '"';
                text += pieces[i];
                text += '"';
            }
        } else {
            text += pieces[i];
        }
    }
    text += '\n';
    out << text;
    return std::nullopt;
}

// Columns are counted by names_, so both lists have the same length: names A and B with types S
// and N give "<A> <B>" and "string real".
void Converter::WriteProlog(std::ostream& out) const
{
    std::string p = "%%BeginProlog\n%%FieldNames: ";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        p += (i > 0 ? " <" : "<") + names_[i] + ">";
    }
    p += "\n%%FieldTypes: ";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0) {
            p += ' ';
        }
        p += TypeName(TypeOf(i));
    }
    p += "\n%%FileType: delimited\n%%FieldDelimiter: <";
    // A tab would be invisible between the angle brackets, so its name is written.
    p += settings_.separator == "\t" ? std::string("tab") : settings_.separator;
    p += ">\n%%Creator: " + info_.user;
    p += "\n%%CreatationDate: " + info_.date;
    p += "\n%%CreatedBy: " + info_.invokedAs;
    p += "\n%%EndProlog\n";
    out << p;
}

// Stops at the first error and returns its status; rows written before it stay in the output.
int Run(const std::vector<std::string>& args, std::string_view program, const PrologInfo& info,
        std::istream& in, std::ostream& out, std::ostream& err)
{
    const ParseResult parsed = ParseArguments(args, program);
    if (parsed.status != kStatusOk) {
        err << parsed.message;
        return parsed.status;
    }
    Converter converter(parsed.settings, info);
    std::string line;
    long lineNumber = 0;
    // Cleared so that an old error is not reported as the reason for a later stream failure; zero
    // selects the message without a reason.
    errno = 0;
    // Testing the output first ends the loop once a write has failed, instead of reading the
    // remaining input for nothing; the check after the loop reports it.
    while (out && std::getline(in, line)) {
        ++lineNumber;
        // Otherwise the carriage return would become part of the last field, or turn a blank line
        // into a one-character field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();  // CRLF files
        }
        if (std::optional<std::string> error = converter.ProcessLine(line, out)) {
            // Flushed first so that the finished rows are handed on before the message appears.
            out.flush();
            err << program << ": line " << lineNumber << " - " << *error << '\n';
            return kStatusInput;
        }
    }
    // A read that failed is no end of the input: the lines after it were never seen.
    if (in.bad()) {
        // Saved before the flush, which may change errno.
        const int error = errno;
        out.flush();
        err << program << ": could not read the input" << (error != 0 ? ": " : ".")
            << (error != 0 ? std::strerror(error) : "") << '\n';
        return kStatusInput;
    }
    // Buffered rows may fail only when flushed, so the stream is tested afterwards; a full disk
    // would otherwise end with the success status.
    out.flush();
    if (!out) {
        const int error = errno;
        err << program << ": could not write the output" << (error != 0 ? ": " : ".")
            << (error != 0 ? std::strerror(error) : "") << '\n';
        return kStatusOutput;
    }
    return kStatusOk;
}

}  // namespace smartstrip
