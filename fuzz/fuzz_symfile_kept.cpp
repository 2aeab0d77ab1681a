// Fuzz target of what the command-file reader keeps from line to line. The reader keeps state across
// the lines that fill a node's, an arc's or an attach point's records (the bucket it reached, the
// currency factors and risk rule of the node's last full pass, the commodity's attach points) and
// the look-ups of its last keywords; every other line drops that state. Each input is loaded as it
// is, and again with a line of an unknown keyword after each of its lines outside a table, which
// drops the kept state before every line and takes a keyword slot. The two models must save as one
// file (aborts otherwise): kept state may only spare work, never change what a line does. The hidden
// fields of the saved views are left out of the comparison: they are the display's, kept from model
// to model, so a load saves those the model before it left.
//
// A node or arc line without a period fills every bucket, reading the line once and copying what it
// read into the later buckets when that came from the text alone. A third load writes each such line
// as one line per period, each naming its period: it must save as the plain load does too. It is
// made only when the model's periods are those of the final model at every line it writes so: all
// lines that could change the periods or replace the model come before them, and the period names
// are distinct and can be written as quoted words.
#include "fuzz/fuzz_model_commands.h"
#include "fuzz/fuzz_support.h"

#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Separator(char c)
{
    return c == ' ' || c == ',' || (c >= '\t' && c <= '\r');
}

// The line's first word as the reader splits words (blanks and commas between them; a word that
// starts with a quote runs to the next one): in lower case, and where it ends in the line.
struct FirstWordOf {
    std::string lower;
    size_t end = 0;

    explicit FirstWordOf(const std::string& line)
    {
        size_t at = 0;
        while (at < line.size() && Separator(line[at]))
            ++at;
        if (at == line.size()) {
            end = at;
            return;
        }
        const char quote = line[at];
        size_t stop;
        if (quote == '"' || quote == '\'' || quote == '`') {
            const size_t close = line.find(quote, at + 1);
            stop = close == std::string::npos ? line.size() : close;
            end = close == std::string::npos ? line.size() : close + 1;
            ++at;
        } else {
            stop = at;
            while (stop < line.size() && !Separator(line[stop]))
                ++stop;
            end = stop;
        }
        for (; at < stop; ++at)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(line[at])));
    }
};

std::string FirstWord(const std::string& line)
{
    return FirstWordOf(line).lower;
}

// The input with a line "keptdrop" after each of its lines, except within a table (whose rows must
// follow its head and each other).
std::string WithDrops(const std::string& input)
{
    std::string out;
    bool inTable = false;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        out += line;
        out += '\n';
        const std::string word = FirstWord(line);
        if (word == "$begintable")
            inTable = true;
        else if (word == "$endtable")
            inTable = false;
        if (!inTable)
            out += "keptdrop\n";
        start = end + 1;
    }
    return out;
}

std::vector<std::string> Lines(const std::string& input)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ChangesPeriods(const std::string& line)
{
    const std::string word = FirstWord(line);
    if (word == "new" || word.find("period") != std::string::npos || word.find("phase") != std::string::npos)
        return true;
    // A table's head names its rows' command.
    if (word == "$begintable") {
        std::string rest;
        for (const char c : line)
            rest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return rest.find("period") != std::string::npos || rest.find("phase") != std::string::npos;
    }
    return false;
}

// The current model's period names, when they are distinct, each fits in a quoted word and none
// holds a '<' (an unpaired line takes a value spelled as a tag for that tag); empty otherwise.
std::vector<std::string> PeriodNames()
{
    std::vector<std::string> names;
    const Root* root = CurrentModelRoot();
    if (root == nullptr)
        return {};
    for (Period* p = root->firstPeriod; p != nullptr; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        const std::string name = p->name != nullptr ? p->name : "";
        if (name.empty() || name.find_first_of("\"\n\r<") != std::string::npos || name.front() == ' ' ||
            name.back() == ' ' || name.size() > 200)
            return {};
        for (const std::string& other : names)
            if (other == name)
                return {};
        names.push_back(name);
    }
    return names;
}

// The input with each "addnode" and "addarc" line that names no period written once per period of
// `periods` (the period's pair after the keyword), after the last line that could change them; empty when no line is written so or the
// text would grow too long.
std::string PerPeriod(const std::string& input, const std::vector<std::string>& periods)
{
    const std::vector<std::string> lines = Lines(input);
    size_t after = 0;
    bool periodTable = false;  // within a table of period rows, up to its end
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string word = FirstWord(lines[i]);
        if (word == "$begintable" && ChangesPeriods(lines[i]))
            periodTable = true;
        if (periodTable || ChangesPeriods(lines[i]))
            after = i + 1;
        if (word == "$endtable")
            periodTable = false;
    }
    std::string out;
    bool expanded = false;
    bool inTable = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string word = FirstWord(line);
        if (word == "$begintable")
            inTable = true;
        else if (word == "$endtable")
            inTable = false;
        // Lines of up to 3,000 bytes (the reader's buffer holds 4 KB) without a period tag, outside tables.
        const bool each = !inTable && i >= after && (word == "addnode" || word == "addarc") && line.size() < 3000 &&
                          line.find("<period") == std::string::npos && line.find('\r') == std::string::npos;
        if (!each) {
            out += line;
            out += '\n';
            continue;
        }
        // The pair goes right after the keyword: at the end it would give a last tag without a value one.
        const size_t keyword = FirstWordOf(line).end;
        for (const std::string& period : periods) {
            out += line.substr(0, keyword);
            out += " <period> \"" + period + "\" ";
            out += line.substr(keyword);
            out += '\n';
        }
        expanded = true;
        if (out.size() > 4000000)
            return {};
    }
    return expanded ? out : std::string();
}

std::vector<std::string> ComparedLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("##CreationDate:", 0) != 0 && line.rfind("##Title:", 0) != 0 &&
            line.rfind("addhideshownodetoview", 0) != 0 && line.rfind("addhideshowarctoview", 0) != 0)
            lines.push_back(line);
    return lines;
}

// Loads the text from the one input path and saves the model to `saved`; false when the load fails
// (aborts when the save does).
// *periods, when given: the loaded model's period names (see PeriodNames), read before the save,
// which writes double quotes in texts as apostrophes and keeps them so in the model.
bool LoadAndSave(const std::string& text, const std::string& saved, std::vector<std::string>* periods = nullptr)
{
    const std::string input = fuzzsupport::WriteScratchFile(
        "input.sym", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::remove(saved.c_str());
    if (fuzzsupport::FileCommand(script::kSymLoadFile, "symloadfile", input) != 1 || CurrentModelRoot() == nullptr)
        return false;
    if (periods != nullptr)
        *periods = PeriodNames();
    // The command tells a failed save by its message only: the file is then missing. Every model a
    // load leaves must save.
    if (fuzzsupport::FileCommand(script::kSymSave, "symsave", saved) != 1 || !std::filesystem::exists(saved)) {
        std::fprintf(stderr, "kept state: the loaded model could not be saved\n");
        std::abort();
    }
    return true;
}

void Compare(const std::string& plain, const std::string& other, const char* how)
{
    const std::vector<std::string> a = ComparedLines(plain), b = ComparedLines(other);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i])
            continue;
        std::fprintf(stderr, "kept state: the saves of the plain load and the load %s differ at compared line %zu:\n< %s\n> %s\n",
                     how, i + 1, i < a.size() ? a[i].c_str() : "(end)", i < b.size() ? b[i].c_str() : "(end)");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::StartModelEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader stops at a NUL byte outside a quoted word; the text up to the first one is enough.
    const std::string text = fuzzsupport::AsText(data, size);
    const std::string plain = fuzzsupport::ScratchDir() + "/plain.sym";
    const std::string dropped = fuzzsupport::ScratchDir() + "/dropped.sym";
    std::vector<std::string> periods;
    if (!LoadAndSave(text, plain, &periods))
        return 0;
    if (!LoadAndSave(WithDrops(text), dropped)) {
        std::fprintf(stderr, "kept state: the load with drops failed where the plain one did not\n");
        std::abort();
    }
    Compare(plain, dropped, "with drops");
    const std::string perPeriod = periods.empty() ? std::string() : PerPeriod(text, periods);
    if (perPeriod.empty())
        return 0;
    if (!LoadAndSave(perPeriod, dropped)) {
        std::fprintf(stderr, "kept state: the load per period failed where the plain one did not\n");
        std::abort();
    }
    Compare(plain, dropped, "per period");
    return 0;
}
