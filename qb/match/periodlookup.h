// Look-ups by period index for the walks of find, replace and report queries. The model's periods
// and each object's per-period records are linked lists, so a look-up from the start costs the
// index: a walk over the periods that looks up each one that way costs periods squared per object.
// These step on from the last one found, for walks that go through the periods in order. They hold
// plain pointers: keep one only while no period or per-period record is added or deleted.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kernel/bucketcursor.h"
#include "kernel/records.h"

class PeriodLookup {
public:
    // Over the current model.
    PeriodLookup();

    // The period at the index: GetPeriodAt's answer.
    Period* period(uint32_t index);
    // The owner's per-period record at the position: OwnerRecordAt's answer.
    LoadSave* record(LoadSave* owner, uint32_t position);
    // The same for the owners that keep a bucket list (nodes, arcs, bucketed links, currencies);
    // null for any other object.
    LoadSave* listRecord(LoadSave* owner, uint32_t position);
    // The period of a per-period record by its position in its owner's list:
    // GetPeriodAt(GetBucketIndex(bucket)). Cheap for the records of an owner asked in list order,
    // either way.
    Period* periodOf(LoadSave* bucket);
    // The record a period reference leads to: the record at the position in the owner's bucket
    // list, or with clampToLast its last one when the list is shorter; null beyond the list
    // otherwise, and for an owner without records.
    LoadSave* referenced(LoadSave* owner, uint32_t position, bool clampToLast);

private:
    Root* root_;
    PeriodCursor periods_;
    std::unordered_map<LoadSave*, BucketCursor> buckets_;
    // Per owner: the record periodOf placed last, its position and the period there.
    struct Placed {
        const LoadSave* bucket = nullptr;
        uint32_t position = 0;
        Period* period = nullptr;
    };
    std::unordered_map<const LoadSave*, Placed> placed_;
    // Per owner: its records from the first, as far as a reference has asked.
    std::unordered_map<LoadSave*, std::vector<Bucket*>> prefixes_;
};

// Puts a look-up in a slot for a scope, and back what was there before.
class PeriodLookupScope {
public:
    PeriodLookupScope(PeriodLookup*& slot, PeriodLookup* lookup) : slot_(slot), outer_(slot) { slot_ = lookup; }
    ~PeriodLookupScope() { slot_ = outer_; }
    PeriodLookupScope(const PeriodLookupScope&) = delete;
    PeriodLookupScope& operator=(const PeriodLookupScope&) = delete;

private:
    PeriodLookup*& slot_;
    PeriodLookup* outer_;
};
