// An ordered map from borrowed zero-terminated string keys to non-zero pointer-sized values: a
// skip list of at most 11 levels whose level choice comes from one deterministic bit source.
#pragma once

#include <cstdint>

constexpr int kSkipListMaxLevels = 11;

struct SkipListNode {
    const char* key; // borrowed: the caller keeps it alive and unchanged while it is in the list
    intptr_t value;  // never 0
    int16_t level;   // 1 to 11
    SkipListNode* next[1]; // `level` pointers (allocated to size)
};

struct SkipList {
    SkipListNode* levels[kSkipListMaxLevels];
    int32_t levelCount; // levels in use; only grows
    int32_t count;
};

SkipList* SkipListCreate();
void SkipListDestroy(SkipList* list); // frees nodes and head; keys and values are left alone
intptr_t SkipListFind(SkipList* list, const char* key); // 0 when absent
bool SkipListInsert(SkipList* list, const char* key, intptr_t value); // false for value 0
bool SkipListRemove(SkipList* list, const char* key);

// Key order: byte by byte, the first four bytes as signed 8-bit values, the rest unsigned; a
// prefix comes first. Exposed for tests.
int SkipListCompareKeys(const char* a, const char* b);

// Restarts the process-wide level generator (tests only: the same insertions then give the same
// node levels as in a fresh process).
void SkipListResetGeneratorForTests();
