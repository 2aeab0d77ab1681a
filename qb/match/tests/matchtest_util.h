// Helpers shared by the find, replace and report tests.
#pragma once

#include <gtest/gtest.h>

#include "kernel/periods.h"
#include "kernel/records.h"

namespace matchtest {

// The first n per-period records of an object stay in its list for the scope, as for an object with
// fewer records than the model has periods; the others come back at its end.
class ShortRecords {
public:
    ShortRecords(LoadSave* owner, int n) {
        EXPECT_TRUE(GetBucketList(owner, &list_));
        Bucket* b = *list_.first;
        for (int k = 1; k < n; ++k) b = reinterpret_cast<Bucket*>(b->base.base.next);
        kept_ = b;
        cut_ = b->base.base.next;
        last_ = *list_.last;
        b->base.base.next = nullptr;
        *list_.last = b;
    }
    ~ShortRecords() {
        kept_->base.base.next = cut_;
        *list_.last = last_;
    }
    ShortRecords(const ShortRecords&) = delete;
    ShortRecords& operator=(const ShortRecords&) = delete;

private:
    BucketList list_{};
    Bucket* kept_ = nullptr;
    LoadSave* cut_ = nullptr;
    Bucket* last_ = nullptr;
};

}  // namespace matchtest
