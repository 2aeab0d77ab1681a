// Look-ups of other objects' buckets by period position from the walks over an object's buckets in
// period order (the KPI, facility cost and alert walks): for each bucket the methods read the bucket
// of the same (or the next) period of the node's arcs, its supplier or its enclosing block. While a
// BucketWalkScope lives those look-ups step on from the last one found for each owner, so a walk
// costs one step per period instead of a walk from the owner's first bucket per period. Outside one
// (a method called on its own) they walk from the first bucket. Keep a scope only while no bucket
// or period is added or deleted.
#pragma once

#include <cstdint>

#include "kernel/bucketcursor.h"
#include "kernel/records.h"
#include "solver/solve.h"

class BucketWalkScope {
public:
    BucketWalkScope() : previous_(current_) { current_ = &cursors_; }
    ~BucketWalkScope() { current_ = previous_; }
    BucketWalkScope(const BucketWalkScope&) = delete;
    BucketWalkScope& operator=(const BucketWalkScope&) = delete;

    // The owner's bucket at `position` (0 for the first); null beyond its list, as GetBucketByIndex.
    static Bucket* at(void* owner, int32_t position) {
        return current_ != nullptr ? current_->at(static_cast<LoadSave*>(owner), position)
                                   : GetBucketByIndex(owner, position);
    }

private:
    static inline BucketCursors* current_ = nullptr;
    BucketCursors cursors_;
    BucketCursors* previous_;
};
