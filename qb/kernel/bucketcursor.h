// Look-ups by period index that step on from the last one found. An object's buckets and the
// model's periods are linked lists, so finding position k from the start costs k steps: a loop over
// the periods that looks each one up that way costs periods squared per object. A cursor makes a
// loop in period order cost one step per period. It holds plain pointers: keep one only while the
// model's periods and buckets are not added or deleted.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "kernel/methods.h"
#include "kernel/records.h"

// Steps along one list of buckets (an owner's, or the periods, which are buckets too) to a
// position, from the last one found, backwards when that is nearer than the start. A look-up past
// the end notes the list's length, so later ones past it cost nothing.
class BucketStepper {
public:
    // `first` is asked for the list's head on the first look-up (and when the start is nearer).
    template <typename First>
    Bucket* at(int32_t position, First first) {
        if (position < 0 || (end_ >= 0 && position >= end_)) return nullptr;
        if (bucket_ == nullptr || (position < position_ && position < position_ - position)) {
            bucket_ = first();
            position_ = 0;
            if (bucket_ == nullptr) {
                end_ = 0;
                return nullptr;
            }
        }
        while (position_ > position) {
            bucket_ = reinterpret_cast<Bucket*>(bucket_->base.base.prev);
            --position_;
        }
        while (position_ < position) {
            auto* next = reinterpret_cast<Bucket*>(bucket_->base.base.next);
            if (next == nullptr) {
                end_ = position_ + 1;
                return nullptr;
            }
            bucket_ = next;
            ++position_;
        }
        return bucket_;
    }

private:
    Bucket* bucket_ = nullptr;
    int32_t position_ = 0;
    int32_t end_ = -1;  // the list's length once a look-up went past it
};

// The buckets of one owner (node, arc, bucketed link, currency) by position.
class BucketCursor {
public:
    BucketCursor() = default;
    explicit BucketCursor(LoadSave* owner) : owner_(owner) {}

    LoadSave* owner() const { return owner_; }

    // The owner's bucket at `position` (0 for the first); null beyond its list, for a negative
    // position or an owner without buckets.
    Bucket* at(int32_t position) {
        if (owner_ == nullptr) return nullptr;
        return steps_.at(position, [this]() -> Bucket* {
            if (!LSHasMethod(LSTable(), owner_->classId, SlotFirstBucket)) return nullptr;
            return reinterpret_cast<Bucket*>(VirtFirstBucket(owner_));
        });
    }

private:
    LoadSave* owner_ = nullptr;
    BucketStepper steps_;
};

// Cursors of many owners, for loops that run over the periods outside and the objects inside.
class BucketCursors {
public:
    Bucket* at(LoadSave* owner, int32_t position) {
        if (owner == nullptr) return nullptr;
        auto it = cursors_.try_emplace(owner, owner).first;
        return it->second.at(position);
    }
    void clear() { cursors_.clear(); }

private:
    std::unordered_map<LoadSave*, BucketCursor> cursors_;
};

// The periods of one model by index (0 for the first).
class PeriodCursor {
public:
    explicit PeriodCursor(const Root* root) : root_(root) {}

    // The period at `index`; null beyond the list, for a negative index or without a model.
    Period* at(int32_t index) {
        if (root_ == nullptr) return nullptr;
        return reinterpret_cast<Period*>(
            steps_.at(index, [this]() { return reinterpret_cast<Bucket*>(root_->firstPeriod); }));
    }

private:
    const Root* root_;
    BucketStepper steps_;
};
