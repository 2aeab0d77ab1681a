// The object pointer hash's table, shared with the delete walk's final pass.
#pragma once

#include <cstdint>

struct ObjHashEntry {
    const void* key;   // null: empty
    void* value;
};

struct ObjHashTable {
    ObjHashEntry* entries = nullptr;
    uint32_t capacity = 0;
    int32_t count = 0;     // insertions since the last reset
    bool clean = false;    // holds no entries
};

extern ObjHashTable g_objHash;
