// Writes a libFuzzer dictionary from the program's own tables, at build time, so the dictionaries
// follow the code: "symfile" (tag texts and the three keyword tables of the command file) or
// "expr" (the registered expression functions and the operators).
#include "console/expr.h"
#include "engine/startup.h"
#include "symfile/symkeywords.h"
#include "kernel/tagtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// One dictionary entry: the text in double quotes, with quotes, backslashes and bytes outside
// printable ASCII escaped as \xNN.
std::string Entry(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\' || c < 0x20 || c > 0x7e) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "symfile") != 0 && std::strcmp(argv[1], "expr") != 0)) {
        std::fprintf(stderr, "usage: %s symfile|expr <output file>\n", argv[0]);
        return 2;
    }
    std::set<std::string> words;
    if (std::strcmp(argv[1], "symfile") == 0) {
        for (const char* tag : SSTagNames)
            words.insert(tag);
        const SymKeywordTables& tables = StandardSymKeywordTables();
        for (size_t i = 0; i < tables.a.count; ++i)
            words.insert(tables.a.rows[i].keyword);
        for (size_t i = 0; i < tables.b.count; ++i)
            words.insert(tables.b.rows[i].keyword);
        for (size_t i = 0; i < tables.c.count; ++i)
            words.insert(tables.c.rows[i].keyword);
        // The rows the libraries above the command files register at start-up (the groups).
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        InitModelEngine();
        for (const char* keyword : RegisteredSymKeywords())
            words.insert(keyword);
        for (const char* syntax : {"##EndProlog", "##Title: ", "<field.", "<fromField.", "<toField.", "\"\"", "\\\""})
            words.insert(syntax);
    } else {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        InitModelEngine();
        for (int i = 0; i < ExprFuncCount(); ++i)
            words.insert(std::string(ExprFuncAt(i)->name) + "(");
        for (const char* op : {"x", ":", ":#", ":-", "&&", "||", "==", "!=", "<=", ">=", "<", ">", "!", "?", "#",
                               "\"", "(", ")", ",", "1e308", "-0", "0x"})
            words.insert(op);
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    for (const std::string& word : words)
        std::fprintf(out, "%s\n", Entry(word).c_str());
    return std::fclose(out) == 0 ? 0 : 1;
}
