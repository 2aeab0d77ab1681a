#include "match/periodlookup.h"

#include "kernel/modelroot.h"
#include "kernel/periods.h"

namespace {

const Link* LookupLink(const LoadSave* object) { return reinterpret_cast<const Link*>(object); }

LoadSave* RecordHeader(Bucket* bucket) { return bucket != nullptr ? &bucket->base.base.base : nullptr; }

// The period so many places after (or before) the given one in the model's list, or none.
Period* StepPeriods(Period* period, uint32_t steps, bool forward) {
    for (; period != nullptr && steps > 0; --steps) {
        const Link* l = LookupLink(reinterpret_cast<LoadSave*>(period));
        period = reinterpret_cast<Period*>(forward ? l->next : l->prev);
    }
    return period;
}

}  // namespace

PeriodLookup::PeriodLookup() : root_(CurrentModelRoot()), periods_(root_) {}

Period* PeriodLookup::period(uint32_t index) {
    if (root_ == nullptr || index >= root_->periodCount) return nullptr;
    return periods_.at(static_cast<int32_t>(index));
}

LoadSave* PeriodLookup::record(LoadSave* owner, uint32_t position) {
    const auto at = static_cast<int32_t>(position);
    if (owner == nullptr || at < 0) return nullptr;
    return RecordHeader(buckets_.try_emplace(owner, owner).first->second.at(at));
}

LoadSave* PeriodLookup::listRecord(LoadSave* owner, uint32_t position) {
    BucketList list{};
    if (owner == nullptr || !GetBucketList(owner, &list)) return nullptr;
    return record(owner, position);
}

Period* PeriodLookup::periodOf(LoadSave* bucket) {
    // The position counts the records before this one. Searched from the record both ways at once,
    // it is known on meeting the record placed last (a walk in either direction meets it at once) or
    // the start of the list; the period steps along the model's list the same way.
    Placed& last = placed_[reinterpret_cast<Bucket*>(bucket)->owner];
    const Link* back = LookupLink(bucket);
    const Link* ahead = back;
    uint32_t steps = 0;
    uint32_t position = 0;
    Period* period = nullptr;
    for (;; ++steps) {
        if (last.bucket != nullptr && &back->base == last.bucket && last.period != nullptr) {
            position = last.position + steps;
            period = StepPeriods(last.period, steps, true);
            break;
        }
        if (last.bucket != nullptr && ahead != nullptr && &ahead->base == last.bucket && last.period != nullptr) {
            position = last.position - steps;
            period = StepPeriods(last.period, steps, false);
            break;
        }
        if (back->prev == nullptr) {
            position = steps;
            period = root_ != nullptr ? StepPeriods(root_->firstPeriod, steps, true) : nullptr;
            break;
        }
        back = LookupLink(back->prev);
        ahead = ahead != nullptr ? LookupLink(ahead->next) : nullptr;
    }
    last = Placed{bucket, position, period};
    // GetPeriodAt gives none past the model's period count.
    return root_ != nullptr && position < root_->periodCount ? period : nullptr;
}

LoadSave* PeriodLookup::referenced(LoadSave* owner, uint32_t position, bool clampToLast) {
    BucketList list{};
    if (owner == nullptr || !GetBucketList(owner, &list)) return nullptr;
    std::vector<Bucket*>& records = prefixes_[owner];
    while (records.size() <= position) {
        Bucket* next = records.empty() ? *list.first : reinterpret_cast<Bucket*>(records.back()->base.base.next);
        if (next == nullptr) break;
        records.push_back(next);
    }
    if (position < records.size()) return RecordHeader(records[position]);
    return clampToLast && !records.empty() ? RecordHeader(records.back()) : nullptr;
}
