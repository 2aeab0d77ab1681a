// Small helpers the solve modules share for walking an object's buckets and reading the LP index
// fields of a bucket through its class's LP index table.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/records.h"

// The object's first bucket (class method 13), null for a class without buckets.
inline Bucket* FirstBucketOf(LoadSave* object) {
    if (!object || !LSHasMethod(LSTable(), object->classId, SlotFirstBucket)) return nullptr;
    return reinterpret_cast<Bucket*>(VirtFirstBucket(object));
}
inline Bucket* NextBucket(Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.next); }
inline Bucket* PrevBucket(Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.prev); }

template <typename Fn>
void ForEachBucketOf(LoadSave* object, Fn fn) {
    for (Bucket* b = FirstBucketOf(object); b; b = NextBucket(b)) fn(b);
}

// The node's attach links in list order.
template <typename Fn>
void ForEachAttachLinkOf(Node* node, Fn fn) {
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) fn(l);
}

inline int32_t* LPIndexField(Bucket* b, const LPIndexDesc& e) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(b) + e.member);
}
inline int32_t LPIndexAt(Bucket* b, const LPIndexDesc& e) { return e.member == UINT32_MAX ? -1 : *LPIndexField(b, e); }

// An LP entry whose name marks it as a penalty ("Over", "Under" or "Backorder").
inline bool IsPenaltyEntry(const char* name) {
    return name && (std::strstr(name, "Over") || std::strstr(name, "Under") || std::strstr(name, "Backorder"));
}
