// symmatch: command-line reading, line splitting, selection and output formatting.
// Selection works on the words of a line alone; no keyword table of the reader is consulted.
#include "tools/symmatch/symmatch.h"

#include <QString>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

namespace symmatch {
namespace {

// Old period words still seen in command lines and scripts; the reader takes the new ones.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRenames{{
    {"<phase>", "<period>"},
    {"<phasestodelay>", "<periodstodelay>"},
    {"addphase", "addperiod"},
}};

// Values the reader assumes for tags a line leaves out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDefaults{{
    {"<min>", "0.0"},
    {"<max>", "infinity"},
    {"<cost>", "0.0"},
    {"<undercost>", "infinity"},
    {"<overcost>", "infinity"},
    {"<fixed>", "False"},
    {"<redcost>", "0.0"},
}};

constexpr std::string_view kCommandTag = "<command>";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUnknown = "unknown";
// Characters that always match themselves: a backslash is put before them.
constexpr std::string_view kEscaped = "(){}&@";
// Characters that make a criterion value a regular expression.
constexpr std::string_view kRegexChars = "(){}&@[-]^$!?:.*";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsNumberText(std::string_view text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> DefaultFor(std::string_view tag)
{
    for (const auto& [name, value] : kDefaults) {
        if (name == tag) {
            return value;
        }
    }
    return std::nullopt;
}

// The word after the first occurrence of `tag` at an odd position (a tag position of a pair).
const Word* FindTagValue(const std::vector<Word>& words, std::string_view tag)
{
    for (std::size_t i = 1; i < words.size(); i += 2) {
        if (words[i].text == tag) {
            return i + 1 < words.size() ? &words[i + 1] : nullptr;
        }
    }
    return nullptr;
}

// Prepares "tag=value"; returns false with the exit status and message set on error.
bool PrepareCriterion(std::string_view word, std::string_view program, MatchCriterion& criterion,
                      ParseResult& result)
{
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos) {
        result.status = kStatusBadMatch;
        result.message = std::string(program) + ": error - bad match on \"" + std::string(word) + "\"\n";
        return false;
    }
    criterion.tag = NormalizeTag(word.substr(0, eq));
    const std::string value = Rename(word.substr(eq + 1));

    std::string prepared;
    prepared.reserve(value.size() * 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (kEscaped.find(value[i]) != std::string_view::npos && (i == 0 || value[i - 1] != '\\')) {
            prepared += '\\';
        }
        prepared += value[i];
    }
    criterion.value = prepared;
    criterion.isRegex = prepared.find_first_of(kRegexChars) != std::string::npos;
    if (criterion.isRegex) {
        // Latin-1 keeps every input byte one character, so any byte text can be matched.
        criterion.regex = QRegularExpression(QString::fromLatin1(prepared.data(), qsizetype(prepared.size())));
        if (!criterion.regex.isValid()) {
            result.status = kStatusUsage;
            result.message = std::string(program) + ": bad match expression \"" + value + "\"\n";
            return false;
        }
    }
    return true;
}

bool CriterionHolds(const MatchCriterion& criterion, const std::vector<Word>& words)
{
    const Word* value = nullptr;
    if (criterion.tag == kCommandTag) {
        value = &words.front();
    } else {
        value = FindTagValue(words, criterion.tag);
    }
    if (value == nullptr) {
        return false;
    }
    if (!criterion.isRegex) {
        return value->text == criterion.value;
    }
    const QString subject = QString::fromLatin1(value->text.data(), qsizetype(value->text.size()));
    return criterion.regex.match(subject).hasMatch();
}

std::string Quote(const Options& options, const std::string& value, bool wasQuoted)
{
    bool quote = wasQuoted;
    switch (options.quote) {
    case QuoteMode::All: quote = true; break;
    case QuoteMode::None: quote = false; break;
    case QuoteMode::Text: quote = IsNumberText(value) ? wasQuoted : true; break;
    case QuoteMode::Keep: break;
    }
    if (!quote) return value;
    // A value that holds a double quote (the model writer keeps them in free texts, between other
    // quotes) goes between the first quote character it does not hold, so that it reads back whole.
    for (const char q : {'"', '\'', '`'})
        if (value.find(q) == std::string::npos) return q + value + q;
    return "\"" + value + "\"";
}

// N of a positional print tag "<@N>": the digits after the "@"; no digits give 0.
std::size_t PositionOf(std::string_view tag)
{
    std::size_t n = 0;
    for (std::size_t i = tag.find('@') + 1; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i) {
        n = n > 100000000 ? n : n * 10 + std::size_t(tag[i] - '0');
    }
    return n;
}

}  // namespace

std::string UsageText(std::string_view program)
{
    const std::string p(program);
    return "\nusage: " + p + " [options]\n"
           "\n\twhere options can be any or all of:\n"
           "\n\t-quotenone\t    do NOT output data fields in quotes.\n"
           "\t-quoteall\t    output all data fields in quotes.\n"
           "\t-quotetext\t    output all text data fields in quotes.\n"
           "\t    (default is to keep quotes the same as in the .sym file)\n"
           "\n\t-table prefix\t    use this option to make output importable\n"
           "\t\t\t    by Qorb as a table.\n"
           "\n"
           "\t-separator 'field_sep'\t    set the output field separator (default=space).\n"
           "\t-match field=regexps...\t    specify match criteria (required).\n"
           "\t-print datafieldtags...\t    specify output fields (required).\n"
           "\n\tExample:\n\n"
           "\t" + p + " -match command=addarc -print from to flow < model.sym\n"
           "\n\tThis prints the from, to and flow fields of all arcs in model.sym.\n"
           "\n";
}

std::string Rename(std::string_view text)
{
    for (const auto& [from, to] : kRenames) {
        if (text == from) {
            return std::string(to);
        }
    }
    return std::string(text);
}

std::string NormalizeTag(std::string_view tag)
{
    std::string t(tag);
    if (t.empty() || t.front() != '<') {
        t.insert(t.begin(), '<');
    }
    if (t.back() != '>') {
        t += '>';
    }
    return Rename(t);
}

ParseResult ParseArguments(const std::vector<std::string>& args, std::string_view program)
{
    ParseResult result;
    auto usage = [&]() {
        result.status = kStatusUsage;
        result.message = UsageText(program);
        return result;
    };
    if (args.size() < 2) {
        return usage();
    }

    // Quoting options may stand anywhere, even between a mode's words: take them all out first.
    bool quoteAll = false, quoteNone = false, quoteText = false;
    std::vector<std::string> words;
    for (const std::string& a : args) {
        if (a == "-quoteall") {
            quoteAll = true;
        } else if (a == "-quotenone") {
            quoteNone = true;
        } else if (a == "-quotetext") {
            quoteText = true;
        } else {
            words.push_back(a);
        }
    }
    Options& o = result.options;
    o.quote = quoteAll ? QuoteMode::All : quoteNone ? QuoteMode::None : quoteText ? QuoteMode::Text : QuoteMode::Keep;

    enum class Mode { None, Match, Print } mode = Mode::None;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "-match") {
            mode = Mode::Match;
        } else if (w == "-print" || w == "-fields") {
            mode = Mode::Print;
        } else if (w == "-table" || w == "-separator") {
            if (i + 1 >= words.size()) {
                return usage();  // the value is missing: never read past the arguments
            }
            const std::string& value = words[++i];
            if (w == "-table") {
                o.table = true;
                o.tablePrefix = value;
            } else {
                o.separator = value == "tab" ? "\t" : value == "space" ? " " : value;
            }
        } else if (mode == Mode::Match) {
            MatchCriterion c;
            if (!PrepareCriterion(w, program, c, result)) {
                return result;
            }
            o.criteria.push_back(std::move(c));
        } else if (mode == Mode::Print) {
            o.printTags.push_back(NormalizeTag(w));
        } else {
            return usage();
        }
    }
    // Both lists are required: without criteria or print tags there is nothing sensible to do.
    if (o.criteria.empty() || o.printTags.empty()) {
        return usage();
    }
    return result;
}

std::vector<Word> SplitWords(std::string_view line)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsSpace(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        const char c = line[i];
        if (c == '"' || c == '\'' || c == '`') {
            const std::size_t close = line.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            words.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
            i = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !IsSpace(line[end])) {
                ++end;
            }
            words.push_back({std::string(line.substr(i, end - i)), false});
            i = end;
        }
    }
    return words;
}

bool LineMatches(const Options& options, const std::vector<Word>& words)
{
    if (words.empty()) {
        return false;
    }
    for (const MatchCriterion& c : options.criteria) {
        if (!CriterionHolds(c, words)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> FormatLine(const Options& options, const std::vector<Word>& words)
{
    if (words.empty()) {
        return std::nullopt;
    }
    const bool positional = !options.criteria.empty() && options.criteria.front().tag == kCommandTag;
    const bool isAddroot = words.front().text == "addroot";
    bool lastPositionalZero = false;
    std::string out;
    for (const std::string& tag : options.printTags) {
        std::string value;
        bool quoted = false;
        if (positional && tag.find('@') != std::string::npos) {
            const std::size_t n = PositionOf(tag);
            lastPositionalZero = n == 0;
            if (n == 0) {
                continue;
            }
            if (n < words.size()) {
                value = words[n].text;
                quoted = words[n].quoted;
            } else if (isAddroot) {
                continue;
            } else {
                value = kUnknown;
            }
        } else if (const Word* w = FindTagValue(words, tag)) {
            value = w->text;
            quoted = w->quoted;
        } else if (auto d = DefaultFor(tag)) {
            value = *d;
        } else if (isAddroot) {
            continue;
        } else {
            value = kUnknown;
        }
        out += Quote(options, value, quoted);
        out += options.separator;
    }
    if (out.empty() || lastPositionalZero) {
        return std::nullopt;
    }
    out.resize(out.size() - options.separator.size());
    return out;
}

std::string TableHeader(const Options& options)
{
    std::string header = "$begintable '" + options.tablePrefix + "' ";
    for (const std::string& tag : options.printTags) {
        header += tag;
        header += ' ';
    }
    header += '\n';
    return header;
}

int Run(const std::vector<std::string>& args, std::string_view program, std::istream& in,
        std::ostream& out, std::ostream& err)
{
    const ParseResult parsed = ParseArguments(args, program);
    if (parsed.status != kStatusOk) {
        err << parsed.message;
        return parsed.status;
    }
    const Options& options = parsed.options;
    errno = 0;
    if (options.table) {
        out << TableHeader(options);
    }
    std::string line;
    bool first = true;
    while (out && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();  // CRLF files
        }
        // A file saved by an editor may begin with a UTF-8 byte order mark, which the command-file
        // reader skips; kept, it would be part of the first keyword and that command never match.
        if (first && line.starts_with(kByteOrderMark)) {
            line.erase(0, kByteOrderMark.size());
        }
        first = false;
        const std::vector<Word> words = SplitWords(line);
        if (!LineMatches(options, words)) {
            continue;
        }
        if (std::optional<std::string> text = FormatLine(options, words)) {
            out << *text << '\n';
        }
    }
    // A read that failed is no end of the input: the lines after it were never seen, so the
    // output is not complete (and a table is left without its end line).
    if (in.bad()) {
        const int error = errno;
        out.flush();
        err << program << ": could not read the input" << (error != 0 ? ": " : ".")
            << (error != 0 ? std::strerror(error) : "") << '\n';
        return kStatusInput;
    }
    if (options.table) {
        out << "$endtable\n";
    }
    out.flush();
    if (!out) {
        const int error = errno;
        err << program << ": could not write the output" << (error != 0 ? ": " : ".")
            << (error != 0 ? std::strerror(error) : "") << '\n';
        return kStatusOutput;
    }
    return kStatusOk;
}

}  // namespace symmatch
