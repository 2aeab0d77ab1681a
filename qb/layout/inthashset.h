// IntHashSet: a chained hash table on unsigned 32-bit keys whose entries and bucket arrays live in
// the fixed-size pools. Insertions into a table that is three quarters full wait on a pending list
// and are placed by the next lookup or walk, so rehashing stays off the insertion path. Not the
// kernel's IntMap: entries keep their order (newest first), which the layered layout relies on.
#pragma once

#include <cstddef>
#include <cstdint>

struct IntHashEntry {
    uint32_t key;
    void* value;
    IntHashEntry* bucketNext;
    IntHashEntry* listNext;  // in the entry list (newest first), or in the pending list
    IntHashEntry* listPrev;
};

class IntHashSet {
public:
    explicit IntHashSet(size_t initialSize = 0);
    ~IntHashSet();
    IntHashSet(const IntHashSet&) = delete;
    IntHashSet& operator=(const IntHashSet&) = delete;

    // 0 frees the buckets (the entries stay and get buckets again at the next lookup); otherwise 3
    // for n < 3, else the smallest prime not below n (odd).
    void resize(size_t n);
    // A placed entry with the key gets the value; otherwise a new entry (placed now, or pending when
    // the table is three quarters full).
    void insert(uint32_t key, void* value);
    IntHashEntry* find(uint32_t key);
    void shrink();
    void clear();

    // The first entry of the entry list (newest first), after placing the pending entries.
    IntHashEntry* first();
    static IntHashEntry* next(const IntHashEntry* e) { return e->listNext; }

    size_t count() const { return count_; }
    size_t bucketCount() const { return bucketCount_; }

private:
    void flush();
    void place(IntHashEntry* e);
    void freeBuckets();

    IntHashEntry** buckets_ = nullptr;
    size_t bucketCount_ = 0;
    IntHashEntry* list_ = nullptr;
    IntHashEntry* pendingHead_ = nullptr;
    IntHashEntry* pendingTail_ = nullptr;
    size_t count_ = 0;
};
