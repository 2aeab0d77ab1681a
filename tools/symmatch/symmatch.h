// symmatch: selects command lines of a model command file by tag values and prints chosen fields
// of each selected line, optionally framed as a table block the command-file reader imports.
#pragma once

#include <QRegularExpression>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace symmatch {

// Exit statuses; the shell sees -1 as 255, -2 as 254, -3 as 253 and -4 as 252.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusUsage = -1;
inline constexpr int kStatusBadMatch = -2;
inline constexpr int kStatusOutput = -3;  // the lines could not be written (a full disk, a closed pipe)
inline constexpr int kStatusInput = -4;   // the input could not be read to its end (a folder, a read error)

// How printed values get double quotes.
enum class QuoteMode {
    Keep,  // quoted exactly when the input word was quoted
    All,
    None,
    Text,  // numbers ([0-9+-.] only) keep their input quoting, everything else is quoted
};

// One word of an input line; `quoted` says whether it stood in quotes (the quotes are dropped).
struct Word {
    std::string text;
    bool quoted = false;
};

// "tag=value" from the command line: the tag in brackets, the value literal or a regex.
struct MatchCriterion {
    std::string tag;
    std::string value;  // the prepared value (literal text, or the pattern's source)
    bool isRegex = false;
    QRegularExpression regex;
};

struct Options {
    std::vector<MatchCriterion> criteria;  // command-line order
    std::vector<std::string> printTags;    // command-line order, bracketed and renamed
    QuoteMode quote = QuoteMode::Keep;
    std::string separator = " ";
    bool table = false;
    std::string tablePrefix;
};

// Result of reading the command line: status kStatusOk with the options, or the exit status and
// the text that goes to standard error.
struct ParseResult {
    int status = kStatusOk;
    std::string message;
    Options options;
};

// The usage text, with `program` in its first and its example line.
std::string UsageText(std::string_view program);

// Brackets a tag ("from" and "<from" give "<from>") and applies the rename table.
std::string NormalizeTag(std::string_view tag);

// Whole-text renames of old period words ("<phase>" -> "<period>", "addphase" -> "addperiod" ...).
std::string Rename(std::string_view text);

// Reads the words after the program name.
ParseResult ParseArguments(const std::vector<std::string>& args, std::string_view program);

// Splits one line (line end already removed) into words; quotes (", ', `) group words.
std::vector<Word> SplitWords(std::string_view line);

// True when every criterion holds for the line.
bool LineMatches(const Options& options, const std::vector<Word>& words);

// The output line of a selected line without its line end, or nothing when the line is dropped.
std::optional<std::string> FormatLine(const Options& options, const std::vector<Word>& words);

// "$begintable '<prefix>' <tag> <tag> ... \n" for the table frame.
std::string TableHeader(const Options& options);

// The whole program: arguments after the program name, input, output, errors; returns the status.
int Run(const std::vector<std::string>& args, std::string_view program, std::istream& in,
        std::ostream& out, std::ostream& err);

}  // namespace symmatch
