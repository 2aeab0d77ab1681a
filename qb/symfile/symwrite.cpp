// Command-file write primitives: every failed output leaves the save through SymWriteError.
#include "symfile/symwrite.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "console/clocale.h"
#include "kernel/ls.h"
#include "symfile/filemanager.h"

void SymPrintf(SaveFileManager* manager, const char* format, ...) {
    tav::CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    if (length < 0 || manager->puts(text.c_str()) < 0) throw SymWriteError();
}

void SymPutc(int character, SaveFileManager* manager) {
    if (manager->putc(character) != character) throw SymWriteError();
}

void SymPuts(const char* text, SaveFileManager* manager) {
    if (manager->puts(text) == -1) throw SymWriteError();
}

void SymWriteTextLines(SaveFileManager* manager, const char* keyword, char* text) {
    if (text == nullptr || *text == 0) return;
    for (char* q = text; *q != 0; ++q)
        if (*q == '"') *q = '\'';
    const char* p = text;
    while (*p != 0) {
        SymPrintf(manager, "%s \"", keyword);
        int written = 0;
        while (*p != 0 && *p != '\n' && written < 80) {
            SymPutc(*p++, manager);
            ++written;
        }
        if (*p != 0 && *p != '\n') SymPuts("\\c", manager);
        SymPuts("\"\n", manager);
        if (*p == '\n') ++p;
    }
    manager->endGroup();
}

char* AppendTextLine(char* text, const char* line) {
    std::string joined = text != nullptr ? text : "";
    if (!joined.empty()) {
        if (joined.size() >= 2 && joined.compare(joined.size() - 2, 2, "\\c") == 0)
            joined.resize(joined.size() - 2);
        else
            joined += '\n';
    }
    joined += line != nullptr ? line : "";
    const LSAllocators& alloc = LSGetAllocators();
    auto* result = static_cast<char*>(alloc.blockAlloc(std::max<size_t>(joined.size() + 1, 8)));
    std::memcpy(result, joined.c_str(), joined.size() + 1);
    if (text != nullptr) alloc.blockFree(text);
    return result;
}
