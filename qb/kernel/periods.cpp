// Periods and buckets: lookups, the period class methods (make current, delete bucket, insert
// bucket) and the period operations that keep every node, arc, attach link and currency in step.
#include "kernel/periods.h"

#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/kernelutil_int.h"
#include "kernel/walkers.h"

uint32_t PeriodEventIndex = 0;

PeriodServiceHooks& PeriodHooks() {
    static PeriodServiceHooks hooks;
    return hooks;
}

namespace {


Root* Model() { return CurrentModelRoot(); }

// A Blender link carries buckets only on an input attach point, a Separator link only on an output.
bool LinkHasBuckets(LoadSave* link) {
    auto* al = reinterpret_cast<AttachLink*>(link);
    if (link->classId == ClassBlenderLink) return al->attach && al->attach->direction != 0;
    if (link->classId == ClassSeparatorLink) return al->attach && al->attach->direction == 0;
    return true;
}

Bucket* BucketAt(Bucket* first, uint32_t index) {
    Bucket* b = first;
    for (uint32_t k = 0; b && k < index; ++k) b = reinterpret_cast<Bucket*>(Lk(b)->next);
    return b;
}

void MirrorFromCurrent(LoadSave* object, Bucket* current) {
    if (!ObjDerivesFrom(object, ClassElement) || !current) return;
    El(object)->flags = (El(object)->flags & ~ObjFlagPerPeriodMask) | (El(current)->flags & ObjFlagPerPeriodMask);
}

bool IsNodeOrArc(LoadSave* o) { return ObjDerivesFrom(o, ClassNode) || o->classId == ClassArc; }

// Calls a slot on each attach link of a node that implements it.
void ForEachNodeLink(LoadSave* node, uint32_t slot, void* context) {
    AttachLink* next = nullptr;
    for (AttachLink* l = reinterpret_cast<Node*>(node)->attachFirst; l; l = next) {
        next = reinterpret_cast<AttachLink*>(Lk(l)->next);
        if (!LSHasMethod(LSTable(), Hdr(l)->classId, slot)) continue;
        if (slot == SlotInsertPeriodBucket && GetObjBucketClass(Hdr(l)) == -1) continue;
        if (slot == SlotMakePeriodCurrent) VirtMakePeriodCurrent(Hdr(l), context);
        else if (slot == SlotDeletePeriodBucket) VirtDeletePeriodBucket(Hdr(l));
        else VirtInsertPeriodBucket(Hdr(l));
    }
}

int KeepIndexed(LoadSave*) { return 0; }

void CallHook(void (*hook)()) {
    if (hook) hook();
}

// Steps shared by every owner: delete the bucket at PeriodEventIndex.
void DeleteBucketAt(BucketList& list) {
    Bucket* b = BucketAt(*list.first, PeriodEventIndex);
    if (!b) return;
    if (*list.current == b) {
        Bucket* moved = reinterpret_cast<Bucket*>(Lk(b)->prev ? Lk(b)->prev : Lk(b)->next);
        *list.current = moved;
    }
    LoadSave* prev = Lk(b)->prev;
    LoadSave* next = Lk(b)->next;
    if (prev) Lk(prev)->next = next; else *list.first = reinterpret_cast<Bucket*>(next);
    if (next) Lk(next)->prev = prev; else *list.last = reinterpret_cast<Bucket*>(prev);
    LSClearRefs(LSTable(), b, 0);
    // A bucket in a set (a user set holds buckets of one period) stays as the set's deleted member
    // until the set lets it go, as a deleted node does: freed now, the set would read freed memory.
    LSDeleteObj(LSTable(), b, KeepSetMembers);
}

// A closed block's set keeps the capital-asset records it had while open.
bool HoldsCamData(const Set* s) { return s->kind == StructuralSet || s->kind == BlockSet; }

// True while InsertPeriod places its period after the reference: the copies then go after the
// reference's buckets, which keep their place and with it their set memberships.
bool g_insertAfter = false;

// Steps shared by every owner: a copy of the bucket at PeriodEventIndex (or of the last) put before it
// (after it while g_insertAfter is set).
void InsertBucketAt(BucketList& list, LoadSave* owner) {
    if (!*list.first) return;
    // A period appended to the list (the new period is the last of the count): no walk to find
    // that there is no bucket at its position.
    const Root* root = Model();
    const bool appended = root && PeriodEventIndex + 1 == root->periodCount;
    Bucket* t = appended ? nullptr : BucketAt(*list.first, PeriodEventIndex);
    Bucket* source = t ? t : *list.last;
    int32_t cls = Hdr(*list.first)->classId;
    LoadSave* fresh = CreateObject(cls);
    int32_t size = LSTable()[cls].desc->instanceSize;
    if (size < 0) size = -size;
    LoadSave header = *fresh;
    // The copy below replaces every member: the texts the class's initialiser gave the new bucket go
    // first, or they would be lost.
    const LSClassDesc* desc = LSTable()[cls].desc;
    for (uint32_t m = 0; m < desc->memberCount; ++m) {
        if (desc->members[m].kind != LSKindString) continue;
        auto** text = reinterpret_cast<char**>(reinterpret_cast<char*>(fresh) + desc->members[m].position);
        LSFreeString(*text);
        *text = nullptr;
    }
    std::memcpy(static_cast<void*>(fresh), source, static_cast<size_t>(size));
    *fresh = header;
    CopyObjFieldsAll(fresh, Hdr(source));
    reinterpret_cast<Bucket*>(fresh)->owner = owner;
    // No set holds the new bucket: a count copied from the source (held by a view or a link set)
    // would keep it as a tombstone at its deletion, never freed.
    El(fresh)->setCount = 0;
    Lk(fresh)->prev = Lk(fresh)->next = nullptr;
    InsertLinkBefore(reinterpret_cast<LoadSave**>(list.last), reinterpret_cast<LoadSave**>(list.first), fresh,
                     t && g_insertAfter ? Lk(t)->next : Hdr(t));
}

// A set's capital-asset record of the named period (null when it has none).
CAMdata* CamRecordOf(Set* s, const char* periodName) {
    for (CAMdata* c = s->camFirst; c; c = reinterpret_cast<CAMdata*>(Lk(c)->next))
        if (NamesEqual(c->name, periodName)) return c;
    return nullptr;
}

// A new period gets a capital-asset record in every set that keeps them, with the limits of the
// reference period's record (the last period's when appending), as every bucket of the new period
// starts as a copy of the reference's. Without it the period would have no limits of its own, and
// the dialog would show it with none until it appended a record of zeros.
void InsertCamRecords(Root* root, Period* period, Period* reference) {
    Period* source = reference ? reference : reinterpret_cast<Period*>(Lk(period)->prev);
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(Lk(s)->next)) {
        if (!HoldsCamData(s) || !s->camFirst || CamRecordOf(s, period->name)) continue;
        CAMdata* model = source ? CamRecordOf(s, source->name) : nullptr;
        auto* cam = CreateObjectAs<CAMdata>(ClassCAMdata);
        if (!cam) return;
        LSSetString(&cam->name, period->name);
        cam->maxOpenings = model ? model->maxOpenings : 0;
        cam->maxClosings = model ? model->maxClosings : 0;
        // Before the record of the first later period that has one, so the list keeps the periods' order.
        CAMdata* successor = nullptr;
        for (Period* q = reinterpret_cast<Period*>(Lk(period)->next); q && !successor;
             q = reinterpret_cast<Period*>(Lk(q)->next))
            successor = CamRecordOf(s, q->name);
        InsertLinkBefore(reinterpret_cast<LoadSave**>(&s->camLast), reinterpret_cast<LoadSave**>(&s->camFirst), Hdr(cam),
                         successor ? Hdr(successor) : nullptr);
    }
}

}  // namespace

bool NamesEqual(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}

Period* GetPeriodAt(uint32_t index) {
    Root* root = Model();
    if (!root || index >= root->periodCount) return nullptr;
    return reinterpret_cast<Period*>(BucketAt(reinterpret_cast<Bucket*>(root->firstPeriod), index));
}

Period* FindPeriodByName(const char* name) {
    Root* root = Model();
    if (!root || !name) return nullptr;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next))
        if (NamesEqual(p->name, name)) return p;
    return nullptr;
}

uint32_t GetPeriodIndexByName(const char* name) {
    if (!name) return 0xFFFFFFFFu;
    Root* root = Model();
    if (!root || !root->firstPeriod) return 0;
    uint32_t k = 0;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next), ++k)
        if (NamesEqual(p->name, name)) return k;
    return k;
}

uint32_t GetBucketIndex(const void* item) {
    uint32_t k = 0;
    for (const Link* l = static_cast<const Link*>(item); l && l->prev; l = static_cast<const Link*>(static_cast<void*>(l->prev))) ++k;
    return k;
}

LoadSave* GetObjBucketForPeriod(LoadSave* object, const void* item) {
    if (!object || !item || !LSHasMethod(LSTable(), object->classId, SlotFirstBucket)) return nullptr;
    LoadSave* b = VirtFirstBucket(object);
    for (const Link* l = static_cast<const Link*>(item); b && l->prev;
         l = static_cast<const Link*>(static_cast<void*>(l->prev)))
        b = Lk(b)->next;
    return b;
}

BucketPeriodNames::BucketPeriodNames() : root_(Model()), period_(root_ ? root_->firstPeriod : nullptr) {}

char** BucketPeriodNames::next() {
    if (!root_ || !root_->firstPeriod) return nullptr;
    Period* p = index_ < root_->periodCount ? period_ : nullptr;
    if (!p) p = root_->lastPeriod;
    ++index_;
    if (period_) period_ = reinterpret_cast<Period*>(Lk(period_)->next);
    return &p->name;
}

char** GetBucketPeriodName(const void* bucket) {
    Root* root = Model();
    if (!root || !root->firstPeriod) return nullptr;
    uint32_t index = GetBucketIndex(bucket);
    Period* p = GetPeriodAt(index);
    if (!p) p = root->lastPeriod;
    return &p->name;
}

BucketPeriodMemo::BucketPeriodMemo() : root_(Model()), periods_(root_) {}

char** BucketPeriodMemo::nameOf(const Bucket* bucket) {
    if (!root_ || !root_->firstPeriod) return nullptr;
    if (last_ && bucket->base.base.prev == &last_->base.base.base)
        ++index_;
    else if (last_ && bucket->base.base.next == &last_->base.base.base && index_ > 0)
        --index_;
    else
        index_ = GetBucketIndex(bucket);
    last_ = bucket;
    Period* p = index_ < root_->periodCount ? periods_.at(static_cast<int32_t>(index_)) : nullptr;
    if (!p) p = root_->lastPeriod;
    return &p->name;
}

void InsertLinkBefore(LoadSave** last, LoadSave** first, LoadSave* item, LoadSave* successor) {
    if (!successor) {
        Lk(item)->prev = *last;
        Lk(item)->next = nullptr;
        if (*last) Lk(*last)->next = item; else *first = item;
        *last = item;
        return;
    }
    LoadSave* prev = Lk(successor)->prev;
    Lk(item)->prev = prev;
    Lk(item)->next = successor;
    Lk(successor)->prev = item;
    if (prev) Lk(prev)->next = item; else *first = item;
}

bool GetBucketList(LoadSave* owner, BucketList* out) {
    if (!owner) return false;
    if (ObjDerivesFrom(owner, ClassNode)) {
        auto* n = reinterpret_cast<Node*>(owner);
        *out = {&n->currentBucket, &n->lastBucket, &n->firstBucket};
        return true;
    }
    switch (owner->classId) {
    case ClassArc: {
        auto* a = reinterpret_cast<Arc*>(owner);
        *out = {&a->currentBucket, &a->lastBucket, &a->firstBucket};
        return true;
    }
    case ClassPALink: case ClassBlenderLink: case ClassCALink: case ClassSeparatorLink: {
        auto* l = reinterpret_cast<LinkBuckets*>(owner);
        *out = {&l->currentBucket, &l->lastBucket, &l->firstBucket};
        return true;
    }
    case ClassCurrency: {
        auto* c = reinterpret_cast<Currency*>(owner);
        *out = {&c->currentBucket, &c->lastBucket, &c->firstBucket};
        return true;
    }
    default:
        return false;
    }
}

int NodeMakePeriodCurrent(LoadSave* object, void* context) {
    BucketList list;
    if (!GetBucketList(object, &list)) return 0;
    if (*list.current) {
        auto* cur = El(*list.current);
        cur->flags = (cur->flags & ~ObjFlagPerPeriodMask) | (El(object)->flags & ObjFlagPerPeriodMask);
    }
    Bucket* b = BucketAt(*list.first, PeriodEventIndex);
    if (b) *list.current = b;
    MirrorFromCurrent(object, *list.current);
    if (ObjDerivesFrom(object, ClassNode)) ForEachNodeLink(object, SlotMakePeriodCurrent, context);
    return 0;
}

int LinkMakePeriodCurrent(LoadSave* object, void*) {
    BucketList list;
    if (!LinkHasBuckets(object) || !GetBucketList(object, &list)) return 0;
    Bucket* b = BucketAt(*list.first, PeriodEventIndex);
    if (b) *list.current = b;
    return 0;
}

int ObjDeletePeriodBucket(LoadSave* object) {
    BucketList list;
    if (!GetBucketList(object, &list)) return 0;
    if (ObjDerivesFrom(object, ClassAttachLink) && !LinkHasBuckets(object)) return 0;
    DeleteBucketAt(list);
    if (IsNodeOrArc(object)) MirrorFromCurrent(object, *list.current);
    if (ObjDerivesFrom(object, ClassNode)) ForEachNodeLink(object, SlotDeletePeriodBucket, nullptr);
    return 0;
}

int ObjInsertPeriodBucket(LoadSave* object) {
    BucketList list;
    if (!GetBucketList(object, &list)) return 0;
    if (ObjDerivesFrom(object, ClassAttachLink) && !LinkHasBuckets(object)) return 0;
    InsertBucketAt(list, object);
    if (IsNodeOrArc(object)) MirrorFromCurrent(object, *list.current);
    if (ObjDerivesFrom(object, ClassNode)) ForEachNodeLink(object, SlotInsertPeriodBucket, nullptr);
    return 0;
}

int DispatchMakePeriodCurrent(void* context, void* object) {
    LoadSave* o = Hdr(object);
    if (o->classId < ClassCount && LSHasMethod(LSTable(), o->classId, SlotMakePeriodCurrent))
        VirtMakePeriodCurrent(o, context);
    return 0;
}

int DispatchDeletePeriodBucket(void*, void* object) {
    LoadSave* o = Hdr(object);
    if (o->classId < ClassCount && LSHasMethod(LSTable(), o->classId, SlotDeletePeriodBucket))
        VirtDeletePeriodBucket(o);
    return 0;
}

int DispatchInsertPeriodBucket(void*, void* object) {
    LoadSave* o = Hdr(object);
    if (o->classId < ClassCount && LSHasMethod(LSTable(), o->classId, SlotInsertPeriodBucket))
        VirtInsertPeriodBucket(o);
    return 0;
}

void MakePeriodCurrent(Period* period) {
    Root* root = Model();
    if (period && root) {
        PeriodEventIndex = GetBucketIndex(period);
        root->currentPeriodIndex = PeriodEventIndex;
        root->currentPeriod = period;
        ForEachNodeAndArc(root->topGraph, DispatchMakePeriodCurrent, root->topGraph);
    }
    // The hooks are registered only while the main window and its display exist.
    CallHook(PeriodHooks().applyDisplayFilters);
    CallHook(PeriodHooks().updateWindowTitle);
    CallHook(PeriodHooks().fillPeriodTabBar);
    if (period && root) NotifyObjChanged(period, 1, nullptr);
}

void MakePeriodGroupCurrent(Period* period) { MakePeriodCurrent(period); }

void InsertPeriod(Period* period, Period* reference, bool placeBefore) {
    Root* root = Model();
    if (!root || !period) return;
    PeriodEventIndex = reference ? GetBucketIndex(reference) : root->periodCount;
    auto** last = reinterpret_cast<LoadSave**>(&root->lastPeriod);
    auto** first = reinterpret_cast<LoadSave**>(&root->firstPeriod);
    if (placeBefore || !reference)
        InsertLinkBefore(last, first, Hdr(period), Hdr(reference));
    else
        InsertLinkBefore(last, first, Hdr(period), Lk(reference)->next);
    period->base.owner = Hdr(root);
    root->periodCount += 1;
    SetDocumentModified(true);
    g_insertAfter = !placeBefore && reference;
    ForEachNodeAndArc(root->topGraph, DispatchInsertPeriodBucket, nullptr);
    for (Currency* c = root->currencyFirst; c; c = reinterpret_cast<Currency*>(Lk(c)->next)) {
        BucketList list{&c->currentBucket, &c->lastBucket, &c->firstBucket};
        InsertBucketAt(list, Hdr(c));
    }
    g_insertAfter = false;
    // Ordinals name list positions: only the new period and those after it move (none after an
    // appended one, so a file of many "addperiod" lines does not renumber the list per line).
    auto* previous = reinterpret_cast<Period*>(Lk(period)->prev);
    uint32_t k = previous ? previous->ordinal + 1 : 0;
    for (Period* p = period; p; p = reinterpret_cast<Period*>(Lk(p)->next)) p->ordinal = k++;
    // The current period stays; its index moves when the new period goes before it. A stale index
    // would give objects created later their current bucket in another period than the rest.
    if (root->currentPeriod) root->currentPeriodIndex = GetBucketIndex(root->currentPeriod);
    InsertCamRecords(root, period, reference);
    AddPeriodToViews(root, period, reference);
}

void DeletePeriod(Root* root, Period* period) {
    if (!root || !period) return;
    if (root->currentPeriod == period)
        root->currentPeriod = reinterpret_cast<Period*>(Lk(period)->prev ? Lk(period)->prev : Lk(period)->next);
    RemovePeriodFromViews(root, period);
    if (PeriodHooks().removePeriodFromAllGroups) PeriodHooks().removePeriodFromAllGroups(period);
    PeriodEventIndex = GetBucketIndex(period);
    ForEachNodeAndArc(root->topGraph, DispatchDeletePeriodBucket, nullptr);
    LoadSave* prev = Lk(period)->prev;
    LoadSave* next = Lk(period)->next;
    if (prev) Lk(prev)->next = next; else root->firstPeriod = reinterpret_cast<Period*>(next);
    if (next) Lk(next)->prev = prev; else root->lastPeriod = reinterpret_cast<Period*>(prev);
    Lk(period)->prev = Lk(period)->next = nullptr;
    root->periodCount -= 1;
    root->currentPeriodIndex = root->currentPeriod ? GetBucketIndex(root->currentPeriod) : 0;
    // Ordinals name list positions; the periods after the deleted one move up.
    uint32_t k = 0;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next)) p->ordinal = k++;
    // Structural sets, of open and closed blocks alike, drop their capital-asset record of the period.
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(Lk(s)->next)) {
        if (!HoldsCamData(s)) continue;
        CAMdata* nextCam = nullptr;
        for (CAMdata* c = s->camFirst; c; c = nextCam) {
            nextCam = reinterpret_cast<CAMdata*>(Lk(c)->next);
            if (!NamesEqual(c->name, period->name)) continue;
            LoadSave* cp = Lk(c)->prev;
            LoadSave* cn = Lk(c)->next;
            if (cp) Lk(cp)->next = cn; else s->camFirst = reinterpret_cast<CAMdata*>(cn);
            if (cn) Lk(cn)->prev = cp; else s->camLast = reinterpret_cast<CAMdata*>(cp);
            Lk(c)->prev = Lk(c)->next = nullptr;
            LSDeleteObj(LSTable(), c, KeepIndexed);
        }
    }
    CallHook(PeriodHooks().closeCamOptionsDialog);
    for (Currency* c = root->currencyFirst; c; c = reinterpret_cast<Currency*>(Lk(c)->next)) {
        BucketList list{&c->currentBucket, &c->lastBucket, &c->firstBucket};
        DeleteBucketAt(list);
    }
    period->base.owner = nullptr;
    LSDeleteObj(LSTable(), period, KeepIndexed);
    SetDocumentModified(true);
    CallHook(PeriodHooks().refreshSetBrowser);
    CallHook(PeriodHooks().updateWindowTitle);
}

bool RenamePeriod(Period* period, const char* name) {
    Root* root = Model();
    if (!period || !root) return false;
    if (NamesEqual(name, period->name)) return true;
    if (name && FindPeriodByName(name)) return false;
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(Lk(s)->next)) {
        if (!HoldsCamData(s)) continue;
        for (CAMdata* c = s->camFirst; c; c = reinterpret_cast<CAMdata*>(Lk(c)->next)) {
            if (!NamesEqual(c->name, period->name)) continue;
            LSSetString(&c->name, name);
        }
    }
    CallHook(PeriodHooks().closeCamOptionsDialog);
    // The views' entries hold the period itself, with the hidden mark each view stored: they stay.
    const std::string oldName = period->name ? period->name : "";
    LSSetString(&period->name, name);
    const char* newName = period->name ? period->name : "";
    if (PeriodHooks().periodRenamed) PeriodHooks().periodRenamed(oldName.c_str(), newName);
    if (PeriodHooks().hiddenPeriodRenamed) PeriodHooks().hiddenPeriodRenamed(oldName.c_str(), newName);
    return true;
}

void AddPeriodToViews(Root* root, Period* period, Period* reference) {
    if (!root || !period) return;
    // The entry goes where the period stands in the model's list (next to the reference it was
    // inserted at), so every view lists its periods in period order: before the entry of the first
    // later period that has one, else at the end.
    (void)reference;
    for (View* v = root->viewFirst; v; v = reinterpret_cast<View*>(Lk(v)->next)) {
        auto* entry = reinterpret_cast<PSkeleton*>(LSCreateObj(LSTable(), ClassPSkeleton));
        entry->period = period;
        entry->ignore = period->ignore;
        PSkeleton* before = nullptr;
        for (auto* p = reinterpret_cast<Period*>(Lk(period)->next); p && !before;
             p = reinterpret_cast<Period*>(Lk(p)->next))
            for (PSkeleton* e = v->skeletonFirst; e && !before; e = reinterpret_cast<PSkeleton*>(Lk(e)->next))
                if (e->period == p) before = e;
        InsertLinkBefore(reinterpret_cast<LoadSave**>(&v->skeletonLast), reinterpret_cast<LoadSave**>(&v->skeletonFirst),
                         Hdr(entry), before ? Hdr(before) : nullptr);
    }
}

void RemovePeriodFromViews(Root* root, Period* period) {
    if (!root || !period) return;
    for (View* v = root->viewFirst; v; v = reinterpret_cast<View*>(Lk(v)->next)) {
        for (PSkeleton* e = v->skeletonFirst; e; e = reinterpret_cast<PSkeleton*>(Lk(e)->next)) {
            if (e->period != period) continue;
            LoadSave* prev = Lk(e)->prev;
            LoadSave* next = Lk(e)->next;
            if (prev) Lk(prev)->next = next; else v->skeletonFirst = reinterpret_cast<PSkeleton*>(next);
            if (next) Lk(next)->prev = prev; else v->skeletonLast = reinterpret_cast<PSkeleton*>(prev);
            Lk(e)->prev = Lk(e)->next = nullptr;
            e->period = nullptr;
            LSDeleteObj(LSTable(), e, KeepIndexed);
            break;
        }
    }
}

const void* GetBucketPeriodField(void* object, void*) {
    static char* text = nullptr;
    static char empty[1] = "";
    char** name = GetBucketPeriodName(object);
    text = name && *name ? *name : empty;
    return &text;
}
