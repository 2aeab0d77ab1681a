// IntHashSet over the fixed-size pools: entries from the hash-entry pool, bucket arrays of up to 128
// buckets from one pool per bucket count, larger arrays from the general heap.
#include "layout/inthashset.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "layout/pool.h"

namespace {

FixedSizePool* EntryPool() {
    static FixedSizePool* pool = GetFixedSizePool(sizeof(IntHashEntry), 4096);
    return pool;
}

constexpr size_t kPooledBuckets = 128;

FixedSizePool* BucketPool(size_t count) {
    static FixedSizePool* pools[kPooledBuckets + 1];
    if (pools[count] == nullptr) pools[count] = GetFixedSizePool(count * sizeof(IntHashEntry*), 1024);
    return pools[count];
}

bool IsPrime(size_t n) {
    if (n < 2) return false;
    for (size_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

}  // namespace

IntHashSet::IntHashSet(size_t initialSize) {
    if (initialSize != 0) resize(initialSize);
}

IntHashSet::~IntHashSet() { clear(); }

void IntHashSet::freeBuckets() {
    if (buckets_ == nullptr) return;
    if (bucketCount_ <= kPooledBuckets) BucketPool(bucketCount_)->free(buckets_);
    else std::free(buckets_);
    buckets_ = nullptr;
}

void IntHashSet::resize(size_t n) {
    if (n == 0) {
        freeBuckets();
        bucketCount_ = 0;
        return;
    }
    size_t count = 3;
    if (n >= 3) {
        count = n % 2 == 0 ? n + 1 : n;
        while (!IsPrime(count)) count += 2;
    }
    if (count == bucketCount_) return;
    freeBuckets();
    void* array = count <= kPooledBuckets ? BucketPool(count)->allocate() : std::malloc(count * sizeof(IntHashEntry*));
    if (array == nullptr) throw std::bad_alloc();
    std::memset(array, 0, count * sizeof(IntHashEntry*));
    buckets_ = static_cast<IntHashEntry**>(array);
    bucketCount_ = count;
    for (IntHashEntry* e = list_; e != nullptr; e = e->listNext) {
        IntHashEntry*& head = buckets_[e->key % count];
        e->bucketNext = head;
        head = e;
    }
}

// At the head of its bucket and of the entry list.
void IntHashSet::place(IntHashEntry* e) {
    IntHashEntry*& head = buckets_[e->key % bucketCount_];
    e->bucketNext = head;
    head = e;
    e->listPrev = nullptr;
    e->listNext = list_;
    if (list_ != nullptr) list_->listPrev = e;
    list_ = e;
}

void IntHashSet::insert(uint32_t key, void* value) {
    if (bucketCount_ != 0)
        for (IntHashEntry* e = buckets_[key % bucketCount_]; e != nullptr; e = e->bucketNext)
            if (e->key == key) {
                e->value = value;
                return;
            }
    auto* e = static_cast<IntHashEntry*>(EntryPool()->allocate());
    e->key = key;
    e->value = value;
    e->bucketNext = nullptr;
    ++count_;
    // Behind waiting entries a new one waits too (a resize may have made room meanwhile), so entries
    // are placed in the order they came and the last value of a key wins.
    if (pendingHead_ == nullptr && count_ < bucketCount_ - bucketCount_ / 4) {
        place(e);
        return;
    }
    e->listNext = nullptr;
    e->listPrev = pendingTail_;
    if (pendingTail_ != nullptr) pendingTail_->listNext = e;
    else pendingHead_ = e;
    pendingTail_ = e;
}

void IntHashSet::flush() {
    // Placed entries left without buckets by resize(0) need buckets again before any lookup.
    if (pendingHead_ == nullptr && (bucketCount_ != 0 || list_ == nullptr)) return;
    if (count_ >= bucketCount_ - bucketCount_ / 4) resize(2 * count_ + 1);
    IntHashEntry* e = pendingHead_;
    pendingHead_ = pendingTail_ = nullptr;
    while (e != nullptr) {
        IntHashEntry* following = e->listNext;
        IntHashEntry* placed = buckets_[e->key % bucketCount_];
        while (placed != nullptr && placed->key != e->key) placed = placed->bucketNext;
        if (placed != nullptr) {
            placed->value = e->value;
            EntryPool()->free(e);
            --count_;
        } else {
            place(e);
        }
        e = following;
    }
}

IntHashEntry* IntHashSet::find(uint32_t key) {
    flush();
    if (bucketCount_ == 0) return nullptr;
    for (IntHashEntry* e = buckets_[key % bucketCount_]; e != nullptr; e = e->bucketNext)
        if (e->key == key) return e;
    return nullptr;
}

void IntHashSet::shrink() {
    flush();
    if (count_ <= bucketCount_ / 4) resize(count_ + count_ / 2 + 1);
}

void IntHashSet::clear() {
    for (IntHashEntry* lists[2] = {list_, pendingHead_}; IntHashEntry* e : lists)
        while (e != nullptr) {
            IntHashEntry* following = e->listNext;
            EntryPool()->free(e);
            e = following;
        }
    list_ = pendingHead_ = pendingTail_ = nullptr;
    freeBuckets();
    bucketCount_ = 0;
    count_ = 0;
}

IntHashEntry* IntHashSet::first() {
    flush();
    return list_;
}
