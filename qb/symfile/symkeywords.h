// The three keyword tables of the command file: tag/value commands (a), positional commands (b) and
// association commands (c). The reader looks a lower-cased keyword up in a, then b, then c.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Root;

// Table a: the handler reads the line's tag/value pairs itself. wordCount includes the keyword.
using SymCommandHandler = bool (*)(Root* root, int wordCount, char** words);
// Table b: args holds n (+ longForm) argument words; absent optional ids are null, absent words of a
// row without a count check are "". The handler reads only as many as its row declares.
using SymArgCommandHandler = bool (*)(Root* root, char** args);
// Table c: lead positional words after the keyword, then "<field.%s>" pairs, then trail words.
using SymAssocCommandHandler = bool (*)(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);

struct SymCommand {
    const char* keyword;
    SymCommandHandler handler;
};
struct SymArgCommand {
    const char* keyword;
    SymArgCommandHandler handler;
    uint32_t n;         // argument words the handler takes
    uint32_t longForm;  // 0: the count is not tested; else the line holds n or n + longForm words
};
struct SymAssocCommand {
    const char* keyword;
    SymAssocCommandHandler handler;
    uint32_t lead;
    uint32_t trail;
};

template <class Row>
struct SymTableView {
    const Row* rows;
    size_t count;
};

struct SymKeywordTables {
    SymTableView<SymCommand> a;
    SymTableView<SymArgCommand> b;
    SymTableView<SymAssocCommand> c;
};

// The tables in force: the program's own unless a test installed others.
const SymKeywordTables& CurrentSymKeywordTables();
// The program's own tables (constant, complete before the first file is read).
const SymKeywordTables& StandardSymKeywordTables();
// Installs other tables (tests of the reader's dispatch); null restores the program's own.
void SetSymKeywordTablesForTests(const SymKeywordTables* tables);

// Lookups of a lower-cased keyword in the current tables; null when the table has no such row.
const SymCommand* FindSymCommand(const char* key);
const SymArgCommand* FindSymArgCommand(const char* key);
const SymAssocCommand* FindSymAssocCommand(const char* key);

// The rows of the libraries above the command files (groups; match's model data updates and report
// queries; scenarios and alerts), added at start-up; they are looked up after the program's own
// rows of the same table while those are in force. A keyword registered twice keeps its first row.
void SymRegisterCommand(const SymCommand& row);
void SymRegisterArgCommand(const SymArgCommand& row);
// Changes whenever a lookup above may answer differently (tables installed, rows registered): a
// reader may keep the answer for a keyword while it stays the same.
uint64_t SymKeywordTablesVersion();
// The keywords registered so far (fuzz dictionaries).
std::vector<const char*> RegisteredSymKeywords();
