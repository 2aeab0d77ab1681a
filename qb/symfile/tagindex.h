// The per-class tag index of the command file: which field row of a class carries a tag text, and
// the known-tag test of a line's words (a class's own tags, its bucket class's, extra and always
// accepted tags).
#pragma once

#include <cstdint>

struct FieldDesc;

// Builds the class's index over its standard field table when it does not exist yet; rows later in
// the table replace earlier rows with the same text, rows without a tag sit under "NULL".
void BuildClassTagIndex(int32_t classId);
// The row of the class's standard table that carries the tag text; null when none does (and for
// "NULL", which no word of a file may reach).
const FieldDesc* FindFieldByTagText(int32_t classId, const char* tagText);
// Whether a word may be a tag of a line of this class: a word beginning with '<' that is a tag of the
// class, of its bucket class (a node or arc line carries its buckets' tags), one of the caller's extra
// tags or one of the tags every line may carry.
bool IsKnownTag(int32_t classId, const char* word, const char* const* extraTags, int extraCount);
