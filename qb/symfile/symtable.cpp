// Record tables and word splitting of command-file lines: a table's command words and column tags
// lead every row, limits refused with a line message, never overrun.
#include "symfile/symtable.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/shell.h"
#include "symfile/symline.h"

namespace {

// Each stored table word keeps at most this many bytes; a longer one refuses the table.
constexpr size_t kTableWordMax = 1023;

struct RecordTableState {
    bool inTable = false;
    std::vector<std::string> commandWords;
    std::vector<std::string> columnTags;
};
RecordTableState g_table;

// Splits text into at most kSymMaxWords words; false after reporting the error.
bool Split(char* text, int* count, char** words) {
    char badQuote = 0;
    if (SplitCommandWords(text, count, words, &badQuote, kSymMaxWords)) return true;
    if (badQuote != 0)
        SymLineMessageF(true, "Missing matching %c", badQuote);
    else
        SymLineMessageF(true, "Too many words in command (at most %d).", kSymMaxWords);
    *count = 0;
    return false;
}

bool Keep(std::vector<std::string>& into, char** words, int count) {
    into.clear();
    for (int i = 0; i < count; ++i) {
        if (std::strlen(words[i]) > kTableWordMax) {
            SymLineMessageF(true, "Table word is longer than %d characters.", static_cast<int>(kTableWordMax));
            into.clear();
            return false;
        }
        into.emplace_back(words[i]);
    }
    return true;
}

}  // namespace

int StrCaseCompare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

void SymResetTableState() { g_table.inTable = false; }
bool SymInTable() { return g_table.inTable; }

bool SymTableLine(char* line, int* wordCount, char** words) {
    if (!Split(line, wordCount, words)) return false;
    if (*wordCount == 0) return true;
    // Both keywords start with '$', which has no other case: most lines are told apart by it.
    const bool dollar = words[0][0] == '$';
    const bool begin = dollar && StrCaseCompare(words[0], "$begintable") == 0;
    const bool end = dollar && StrCaseCompare(words[0], "$endtable") == 0;

    if (g_table.inTable) {
        if (end) {
            g_table.inTable = false;
            *wordCount = 0;
            return true;
        }
        if (begin) {
            SymLineMessage("Nested table is not allowed.", true);
            return false;
        }
        const int columns = static_cast<int>(g_table.columnTags.size());
        if (*wordCount != columns) {
            SymLineMessage("Wrong number of columns.", true);
            return false;
        }
        char* row[kSymMaxWords];
        std::memcpy(row, words, sizeof(char*) * static_cast<size_t>(columns));
        int n = 0;
        for (auto& word : g_table.commandWords) words[n++] = word.data();
        for (int i = 0; i < columns; ++i) {
            words[n++] = g_table.columnTags[static_cast<size_t>(i)].data();
            words[n++] = row[i];
        }
        *wordCount = n;
        return true;
    }

    if (begin) {
        g_table.inTable = true;
        if (*wordCount < 2) {
            SymLineMessage("No command given for table.", true);
            return false;
        }
        if (!Keep(g_table.columnTags, words + 2, *wordCount - 2)) return false;
        // The command text is split on its own; it lives in the line buffer until copied.
        char* command = words[1];
        if (std::strlen(command) > 4095) command[4095] = 0;
        int commandCount = 0;
        char* commandWords[kSymMaxWords];
        if (!Split(command, &commandCount, commandWords)) return false;
        if (!Keep(g_table.commandWords, commandWords, commandCount)) return false;
        // Every row expands to the command words and a tag and a word per column: refuse a table whose
        // rows could not fit the word list instead of cutting them.
        if (commandCount + 2 * static_cast<int>(g_table.columnTags.size()) > kSymMaxWords) {
            SymLineMessageF(true, "Too many columns for table (a row would exceed %d words).", kSymMaxWords);
            return false;
        }
        *wordCount = 0;
        return true;
    }
    if (end) {
        SymLineMessage("Tag <endtable> is out of place.", true);
        return false;
    }
    return true;
}

bool SymEcho(Root* /*root*/, int wordCount, char** words) {
    FILE* out = ConsoleOut();
    for (int i = 1; i < wordCount; ++i) std::fprintf(out, "%s ", words[i]);
    std::fputc('\n', out);
    std::fflush(out);
    return true;
}
