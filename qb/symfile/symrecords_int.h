// Helpers shared by the node, attach point, arc and root records: the owned-text replacement, the
// writers' form of a name and the ids of lines.
#pragma once

#include <cstring>
#include <string>

#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"

namespace symrec {

inline void ReplaceText(char*& slot, const char* value) {
    SymFreeOwnedString(slot);
    slot = SymCopyOwnedString(value);
}

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Text trimmed of white space at both ends.
inline std::string Trimmed(const char* text) {
    if (text == nullptr) return std::string();
    const char* begin = text;
    while (IsSpace(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsSpace(end[-1])) --end;
    return std::string(begin, end);
}

// A name as the writers put it between double quotes: trimmed, and a double quote inside it turned
// into a single quote, as the field writer does, so the reader never loses the rest of the line.
inline std::string Quotable(const char* text) {
    std::string value = Trimmed(text);
    for (char& c : value)
        if (c == '"') c = '\'';
    return value;
}

// An id as given on a line, trimmed of white space in its buffer: null for an absent, empty, blank or
// "undefined" value.
inline const char* GivenId(char* value) {
    if (value == nullptr) return nullptr;
    value = TrimSpaces(value);
    return *value == 0 || std::strcmp(value, "undefined") == 0 ? nullptr : value;
}

}  // namespace symrec
