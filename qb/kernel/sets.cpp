// Sets: the skip-list member lists (ordered by object serial number, one process-wide search path
// and level register), membership by set kind with tombstones for deleted members, the set walks,
// creation, lookup, renaming and deletion through the root's set list and name index, the
// working-selection operations and the "CAM Set" texts of blocks.
#include "kernel/sets.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/skiplist.h"
#include "kernel/blocks.h"
#include "kernel/delete.h"
#include "kernel/create.h"
#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/kernelutil_int.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"

namespace {

void Notify(void* object, uint32_t events) { NotifyObjChanged(object, events, nullptr); }

constexpr uint32_t MarkedSelectedBits = ObjFlagMarked | ObjFlagSelected;
constexpr uint32_t CombineTempBits = 0x1C040;

// ---- Small accessors.

bool IsElement(LoadSave* o) { return o && ObjIsA(o, ClassElement); }
bool IsDeleted(LoadSave* o) { return El(o)->setCount < 0; }
bool SetsIsBlock(LoadSave* o) { return o && o->classId == ClassBlock; }
Graph* InnerGraph(LoadSave* block) { return reinterpret_cast<Block*>(block)->graph; }
bool HasBucketClass(LoadSave* o) { return GetObjBucketClass(o) != -1; }

LoadSave* FirstBucket(LoadSave* owner) { return HasBucketClass(owner) ? VirtFirstBucket(owner) : nullptr; }


bool SameSetName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }


// ---- Member list.

// Search path: per level, the last node whose member orders before the object (null: the head).
LoadSave* g_path[SetSkipLevels];
uint32_t g_levelRegister = 0xBBD7F646u;

LoadSave* Member(LoadSave* node) { return reinterpret_cast<ElLink*>(node)->element; }
LoadSave** Forwards(LoadSave* node) { return ElLinkForwards(node); }
int LevelOf(LoadSave* node) { return node->classId - ElLinkClassOfLevel(0); }
LoadSave*& NextRef(Set* set, LoadSave* at, int level) { return at ? Forwards(at)[level] : set->heads[level]; }

// The identity order: serial numbers, unique per object.
bool Before(const LoadSave* a, const LoadSave* b) {
    if (a->serial != b->serial) return a->serial < b->serial;
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);  // only unnumbered objects
}

LoadSave* Search(Set* set, LoadSave* object) {
    LoadSave* at = nullptr;
    for (int level = SetSkipLevels - 1; level >= 0; --level) {
        LoadSave* next;
        while ((next = NextRef(set, at, level)) && Before(Member(next), object)) at = next;
        g_path[level] = at;
    }
    LoadSave* candidate = NextRef(set, g_path[0], 0);
    return candidate && Member(candidate) == object ? candidate : nullptr;
}

// Each further level takes two zero bits of the register (probability 1/4).
int DrawLevel() {
    int level = 1;
    while (level < SetSkipLevels) {
        if (g_levelRegister & 0x80000000u) break;
        g_levelRegister <<= 1;
        if (g_levelRegister & 0x80000000u) break;
        g_levelRegister <<= 1;
        if (++level == SetSkipLevels) return level;
    }
    g_levelRegister = ((g_levelRegister ^ 0x57u) << 1) | 1u;
    return level;
}

// The next node of each member-list walk in progress (walks nest through their callbacks): a walk
// whose next node is released finds its place again.
struct WalkWatch {
    LoadSave* next;
    bool released;
    WalkWatch* outer;
};
WalkWatch* g_walks = nullptr;

void ReleaseNode(LoadSave* node) {
    for (WalkWatch* w = g_walks; w != nullptr; w = w->outer)
        if (w->next == node) w->released = true;
    int level = LevelOf(node);
    for (int i = 0; i < level; ++i) Forwards(node)[i] = nullptr;
    reinterpret_cast<ElLink*>(node)->element = nullptr;
    LSGetAllocators().objFree(node);
}

// Takes one set's hold off a deleted member: the last hold releases the tombstone.
void DropDeletedMember(LoadSave* object) {
    Element* e = El(object);
    if (e->setCount == -1) {
        LSClearRefs(LSTable(), object, 0);
        LSDeleteObj(LSTable(), object, nullptr);
    } else {
        e->setCount += 1;
    }
}

bool HasMemberList(const Set* set) { return set->kind == LinkSet || set->kind == StructuralSet; }

// ---- Graph contents of blocks (the block walks of block sets and deep walks).

template <typename F>
void ForEachIn(LoadSave* first, F f) {
    for (LoadSave* o = first; o;) {
        LoadSave* next = NextOf(o);
        f(o);
        o = next;
    }
}
LoadSave* FirstNode(Graph* g) { return g ? Hdr(g->firstNode) : nullptr; }
LoadSave* FirstArc(Graph* g) { return g ? Hdr(g->firstArc) : nullptr; }

// The arcs of a block's inner graph, then its nodes, each inner block followed at once by its own
// contents.
template <typename F>
void WalkBlockContents(LoadSave* block, F f) {
    Graph* g = InnerGraph(block);
    ForEachIn(FirstArc(g), f);
    ForEachIn(FirstNode(g), [&](LoadSave* n) {
        f(n);
        if (SetsIsBlock(n)) WalkBlockContents(n, f);
    });
}

template <typename F>
void ForEachBucketOf(LoadSave* owner, F f) {
    ForEachIn(FirstBucket(owner), f);
}

// The first node whose member orders after the object of that serial and address (which may be
// gone by now), or null.
LoadSave* NodeAfter(Set* set, uint64_t serial, uintptr_t address) {
    auto before = [&](const LoadSave* m) {
        if (m->serial != serial) return m->serial < serial;
        return reinterpret_cast<uintptr_t>(m) <= address;
    };
    LoadSave* at = nullptr;
    for (int level = SetSkipLevels - 1; level >= 0; --level) {
        LoadSave* next;
        while ((next = NextRef(set, at, level)) && before(Member(next))) at = next;
    }
    return NextRef(set, at, 0);
}

// The live members of a member list. f may remove members and delete objects: the current one, and
// any other (opening a block around a member drops the block's own members), so when the next node
// goes the walk finds its place again from the member's identity.
template <typename F>
void WalkMemberList(Set* set, F f) {
    LoadSave* node = SkipDeletedMembers(set, set->heads[0]);
    while (node) {
        LoadSave* member = Member(node);
        const uint64_t serial = member->serial;
        const uintptr_t address = reinterpret_cast<uintptr_t>(member);
        WalkWatch watch{Forwards(node)[0], false, g_walks};
        g_walks = &watch;
        struct Pop {
            WalkWatch& w;
            ~Pop() { g_walks = w.outer; }
        } pop{watch};
        f(member);
        node = SkipDeletedMembers(set, watch.released ? NodeAfter(set, serial, address) : watch.next);
    }
}

// Nodes and arcs of exactly the type set's class.
struct TypeWalk {
    int32_t classId;
    SetWalkFn callback;
    void* context;
    bool buckets;
};
int TypeWalkStep(void* context, void* object) {
    auto* w = static_cast<TypeWalk*>(context);
    auto* o = static_cast<LoadSave*>(object);
    if (o->classId != w->classId) return 0;
    if (w->buckets)
        ForEachBucketOf(o, [&](LoadSave* b) { w->callback(w->context, b); });
    else
        w->callback(w->context, o);
    return 0;
}
void WalkTypeSet(Graph* graph, Set* set, SetWalkFn callback, void* context, bool buckets) {
    if (set->classId < 0) return;
    TypeWalk w{set->classId, callback, context, buckets};
    ForEachNodeAndArc(graph, TypeWalkStep, &w);
}

// Deep walk of a mask set: buckets sharing any bit with the mask.
void WalkMaskDeep(Graph* graph, uint32_t mask, SetWalkFn callback, void* context) {
    auto take = [&](LoadSave* b) {
        if (El(b)->flags & mask) callback(context, b);
    };
    ForEachIn(FirstArc(graph), [&](LoadSave* a) { ForEachBucketOf(a, take); });
    ForEachIn(FirstNode(graph), [&](LoadSave* n) {
        ForEachBucketOf(n, take);
        if (SetsIsBlock(n)) WalkMaskDeep(InnerGraph(n), mask, callback, context);
    });
}

// ---- Mask bits.

void ApplyMask(LoadSave* o, uint32_t mask) {
    if (!IsElement(o)) return;
    Element* e = El(o);
    if (mask & MarkedSelectedBits) e->flags &= ~MarkedSelectedBits;
    e->flags |= mask;
}
void ClearMask(LoadSave* o, uint32_t mask) {
    if (IsElement(o)) El(o)->flags &= ~mask;
}
// The object, its owner when it is a bucket, and its current bucket when it has buckets.
template <typename F>
void ForMaskTargets(LoadSave* o, F f) {
    f(o);
    if (ObjIsA(o, ClassBucket)) f(reinterpret_cast<Bucket*>(o)->owner);
    if (HasBucketClass(o)) {
        if (LoadSave* current = VirtCurrentBucket(o)) f(current);
    }
}

// ---- The root's set list and name index.

void PushSet(Root* root, Set* set) {
    Link& l = set->base.base;
    l.prev = nullptr;
    l.next = Hdr(root->setFirst);
    if (root->setFirst)
        root->setFirst->base.base.prev = Hdr(set);
    else
        root->setLast = set;
    root->setFirst = set;
}

void UnlinkSet(Root* root, Set* set) {
    Link& l = set->base.base;
    if (!l.prev && root->setFirst != set) return;  // not in the list
    if (l.prev)
        reinterpret_cast<Link*>(l.prev)->next = l.next;
    else
        root->setFirst = reinterpret_cast<Set*>(l.next);
    if (l.next)
        reinterpret_cast<Link*>(l.next)->prev = l.prev;
    else
        root->setLast = reinterpret_cast<Set*>(l.prev);
    l.prev = nullptr;
    l.next = nullptr;
}

template <typename F>
void ForEachSetOf(Root* root, F f) {
    ForEachIn(Hdr(root->setFirst), [&](LoadSave* s) { f(reinterpret_cast<Set*>(s)); });
}

SkipList* SetIndex(Root* root) {
    if (!root->setIndex) {
        root->setIndex = SkipListCreate();
        // Newest first: an older set of the same name does not displace a newer one.
        ForEachSetOf(root, [&](Set* s) {
            if (s->name && s->kind != SetKindDeleted && !SkipListFind(root->setIndex, s->name))
                SkipListInsert(root->setIndex, s->name, reinterpret_cast<intptr_t>(s));
        });
    }
    return root->setIndex;
}

void IndexRemove(Root* root, Set* set) {
    SkipList* index = SetIndex(root);
    if (set->name && SkipListFind(index, set->name) == reinterpret_cast<intptr_t>(set))
        SkipListRemove(index, set->name);
}

void IndexInsert(Root* root, Set* set) {
    if (set->name) SkipListInsert(SetIndex(root), set->name, reinterpret_cast<intptr_t>(set));
}

void RemoveAllMembers(Set* set) {
    WalkMemberList(set, [&](LoadSave* m) { RemoveFromSet(set, m); });
}

int RemoveFromSetStep(void* context, void* object) {
    RemoveFromSet(static_cast<Set*>(context), static_cast<LoadSave*>(object));
    return 0;
}
int AddToSetStep(void* context, void* object) {
    AddToSet(static_cast<Set*>(context), static_cast<LoadSave*>(object));
    return 0;
}

// Empties a set before it is refilled: member lists lose their members, mask sets their bits.
void EmptySet(Graph* graph, Set* set) {
    if (HasMemberList(set))
        RemoveAllMembers(set);
    else if (set->kind == MaskSet)
        ForEachSetMemberDeep(graph, set, RemoveFromSetStep, set);
}

void SetBits(LoadSave* b, uint32_t bits) { El(b)->flags |= bits; }

}  // namespace

// ---- Member list.

LoadSave* SetNodeNext(LoadSave* node) { return node ? Forwards(node)[0] : nullptr; }
LoadSave* SetNodeMember(LoadSave* node) { return node ? Member(node) : nullptr; }

bool FindSetElement(Set* set, LoadSave* object) { return Search(set, object) != nullptr; }

bool InsertSetElement(Set* set, LoadSave* object) {
    if (Search(set, object)) return false;
    int level = DrawLevel();
    LoadSave* node = LSCreateObj(LSTable(), ElLinkClassOfLevel(level));
    reinterpret_cast<ElLink*>(node)->element = object;
    for (int i = level - 1; i >= 0; --i) {
        LoadSave*& link = NextRef(set, g_path[i], i);
        Forwards(node)[i] = link;
        link = node;
    }
    return true;
}

bool RemoveSetElement(Set* set, LoadSave* object) {
    LoadSave* node = Search(set, object);
    if (!node) return false;
    for (int i = LevelOf(node) - 1; i >= 0; --i) {
        LoadSave*& link = NextRef(set, g_path[i], i);
        if (link == node) link = Forwards(node)[i];
    }
    ReleaseNode(node);
    return true;
}

LoadSave* SkipDeletedMembers(Set* set, LoadSave* node) {
    while (node && IsDeleted(Member(node))) {
        LoadSave* next = Forwards(node)[0];
        LoadSave* object = Member(node);
        RemoveSetElement(set, object);
        DropDeletedMember(object);
        node = next;
    }
    return node;
}

void PurgeDeletedMembers(Set* set) {
    if (!HasMemberList(set)) return;
    for (LoadSave* node = SkipDeletedMembers(set, set->heads[0]); node;)
        node = SkipDeletedMembers(set, Forwards(node)[0]);
}

void PurgeAllSets(Root* root) {
    if (!root) return;
    ForEachSetOf(root, PurgeDeletedMembers);
    ForEachIn(Hdr(root->viewFirst), [](LoadSave* v) { PurgeDeletedMembers(reinterpret_cast<Set*>(v)); });
}

void RebuildSetIndex(Set* set) {
    if (!HasMemberList(set)) return;
    bool ordered = true;
    std::vector<LoadSave*> members;
    for (LoadSave* node = set->heads[0]; node; node = Forwards(node)[0]) {
        if (!members.empty() && Before(Member(node), members.back())) ordered = false;
        members.push_back(Member(node));
    }
    if (ordered) return;
    for (LoadSave* node = set->heads[0]; node;) {
        LoadSave* next = Forwards(node)[0];
        ReleaseNode(node);
        node = next;
    }
    for (LoadSave*& head : set->heads) head = nullptr;
    for (auto it = members.rbegin(); it != members.rend(); ++it) InsertSetElement(set, *it);
}

void RebuildAllSetIndexes() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    ForEachSetOf(root, RebuildSetIndex);
    ForEachIn(Hdr(root->viewFirst), [](LoadSave* v) { RebuildSetIndex(reinterpret_cast<Set*>(v)); });
}

// ---- Membership.

bool AddToSet(Set* set, LoadSave* object) {
    if (!set || !object) return false;
    switch (set->kind) {
    case SetKindDeleted:
        return false;
    case LinkSet:
        if (!IsElement(object)) return false;
        if (HasBucketClass(object)) {
            ForEachBucketOf(object, [&](LoadSave* b) { AddToSet(set, b); });
            return true;
        }
        if (InsertSetElement(set, object)) El(object)->setCount += 1;
        return true;
    case StructuralSet:
    case BlockSet: {
        if (set->kind == BlockSet && !ObjIsA(object, ClassSet)) return false;
        if (!HasBucketClass(object) && !ObjIsA(object, ClassSet)) {
            // A bucket stands for its owner; nothing else without buckets is a structural member.
            if (!ObjIsA(object, ClassBucket)) return false;
            object = reinterpret_cast<Bucket*>(object)->owner;
        }
        // Attach links and currencies have buckets but no membership count.
        if (!IsElement(object) || !InsertSetElement(set, object)) return false;
        El(object)->setCount += 1;
        if (SetsIsBlock(object)) {
            // The block's own set lists the structural sets that hold the block.
            Set* own = reinterpret_cast<Block*>(object)->blockSet;
            if (own && own->kind == BlockSet) {
                own->kind = StructuralSet;
                AddToSet(own, Hdr(set));
                own->kind = BlockSet;
            }
        }
        return true;
    }
    case MaskSet:
        ForMaskTargets(object, [&](LoadSave* o) { ApplyMask(o, set->mask); });
        return true;
    case TypeSet:
        return false;
    default:
        return true;
    }
}

void RemoveFromSet(Set* set, LoadSave* object) {
    if (!set || !object) return;
    switch (set->kind) {
    case BlockSet:
        if (object->classId != ClassSet) return;
        [[fallthrough]];
    case LinkSet:
    case StructuralSet: {
        if (!RemoveSetElement(set, object)) return;
        El(object)->setCount -= 1;
        if (SetsIsBlock(object)) {
            Set* own = reinterpret_cast<Block*>(object)->blockSet;
            if (own && own->kind != SetKindDeleted && RemoveSetElement(own, Hdr(set))) set->base.setCount -= 1;
        }
        return;
    }
    case MaskSet:
        ForMaskTargets(object, [&](LoadSave* o) { ClearMask(o, set->mask); });
        return;
    default:
        return;
    }
}

bool SetContains(Set* set, LoadSave* object) {
    if (!set || !object) return false;
    switch (set->kind) {
    case LinkSet:
        return FindSetElement(set, object);
    case StructuralSet:
        if (!ObjIsA(object, ClassSet) && !HasBucketClass(object)) return false;
        return FindSetElement(set, object);
    case BlockSet: {
        if (!set->block) return false;
        Graph* g = set->block->graph;
        LoadSave* first = nullptr;
        if (IsNodeClass(object->classId))
            first = FirstNode(g);
        else if (object->classId == ClassArc)
            first = FirstArc(g);
        for (LoadSave* o = first; o; o = NextOf(o))
            if (o == object) return true;
        return false;
    }
    case MaskSet:
        return IsElement(object) && (El(object)->flags & set->mask) != 0;
    case TypeSet:
        return object->classId == (set->classId < 0 ? -1 : set->classId);
    default:
        return false;
    }
}

namespace {

struct FirstMatch {
    bool (*test)(LoadSave*);
    bool found = false;
};
int FirstMatchStep(void* context, void* object) {
    auto* m = static_cast<FirstMatch*>(context);
    auto* o = static_cast<LoadSave*>(object);
    if (m->found) return 0;
    if (!m->test) {  // any member at all
        m->found = true;
        return 0;
    }
    if (ObjIsA(o, ClassBucket)) o = reinterpret_cast<Bucket*>(o)->owner;
    if (o && m->test(o)) m->found = true;
    return 0;
}
bool AnyMember(Root* root, Set* set, bool (*test)(LoadSave*)) {
    FirstMatch m{test};
    ForEachSetMember(root->topGraph, set, FirstMatchStep, &m);
    return m.found;
}
int CountStep(void* context, void*) {
    ++*static_cast<int32_t*>(context);
    return 0;
}

}  // namespace

bool SetHasArc(Root* root, Set* set) {
    return AnyMember(root, set, [](LoadSave* o) { return o->classId == ClassArc; });
}
bool SetHasNode(Root* root, Set* set) {
    return AnyMember(root, set, [](LoadSave* o) { return IsNodeClass(o->classId); });
}
bool IsSetEmpty(Root* root, Set* set) {
    return !AnyMember(root, set, nullptr);
}
int32_t CountSetMembers(Root* root, Set* set) {
    int32_t n = 0;
    ForEachSetMember(root->topGraph, set, CountStep, &n);
    return n;
}
std::vector<LoadSave*> SetMembersInOrder(Root* root, Set* set) {
    std::vector<LoadSave*> members;
    ForEachSetMember(
        root->topGraph, set,
        [](void* context, void* object) {
            static_cast<std::vector<LoadSave*>*>(context)->push_back(static_cast<LoadSave*>(object));
            return 0;
        },
        &members);
    return members;
}
LinkSetBefore LookAtLinkSet(Root* root, const char* name) {
    LinkSetBefore before;
    if (Set* set = root != nullptr ? FindSetByName(root, name, LinkSet) : nullptr)
        before.members = SetMembersInOrder(root, set);
    return before;
}
void MarkModelIfLinkSetChanged(Root* root, const char* name, const LinkSetBefore& before) {
    if (root == nullptr) return;
    if (LookAtLinkSet(root, name).members != before.members) SetModelModified(true);
}

// ---- Walks.

void ForEachSetMember(Graph* graph, Set* set, SetWalkFn callback, void* context) {
    switch (set->kind) {
    case LinkSet:
    case StructuralSet:
        WalkMemberList(set, [&](LoadSave* m) { callback(context, m); });
        break;
    case BlockSet:
        if (!set->block) break;
        callback(context, set->block);
        WalkBlockContents(Hdr(set->block), [&](LoadSave* o) { callback(context, o); });
        break;
    case MaskSet:
        ForEachBucketWithFlags(graph, set->mask, callback, context);
        break;
    case TypeSet:
        WalkTypeSet(graph, set, callback, context, false);
        break;
    default:
        break;
    }
}

void ForEachSetBucket(Graph* graph, Set* set, SetWalkFn callback, void* context) {
    auto buckets = [&](LoadSave* owner) { ForEachBucketOf(owner, [&](LoadSave* b) { callback(context, b); }); };
    switch (set->kind) {
    case LinkSet:
    case MaskSet:
        ForEachSetMember(graph, set, callback, context);
        break;
    case StructuralSet:
        WalkMemberList(set, buckets);
        break;
    case BlockSet:
        if (!set->block) break;
        buckets(Hdr(set->block));
        WalkBlockContents(Hdr(set->block), buckets);
        break;
    case TypeSet:
        WalkTypeSet(graph, set, callback, context, true);
        break;
    default:
        break;
    }
}

void ForEachSetMemberOwner(Graph* graph, Set* set, SetWalkFn callback, void* context) {
    if (set->kind == MaskSet)
        ForEachObjWithFlaggedBucket(graph, set->mask, callback, context);
    else
        ForEachSetMember(graph, set, callback, context);
}

void ForEachSetMemberDeep(Graph* graph, Set* set, SetWalkFn callback, void* context) {
    auto visit = [&](LoadSave* o) { callback(context, o); };
    switch (set->kind) {
    case LinkSet:
    case StructuralSet:
        WalkMemberList(set, [&](LoadSave* m) {
            bool block = SetsIsBlock(m);  // read before the callback, which may release a removed member
            callback(context, m);
            if (block) WalkBlockContents(m, visit);
        });
        break;
    case MaskSet:
        WalkMaskDeep(graph, set->mask, callback, context);
        break;
    default:
        ForEachSetMember(graph, set, callback, context);
        break;
    }
}

// ---- Creation, lookup and changes.

SetServiceHooks& SetHooks() {
    static SetServiceHooks hooks;
    return hooks;
}

namespace {
void CreateCamData() {
    if (SetHooks().createCamDataForSets) SetHooks().createCamDataForSets();
}
}  // namespace

Set* CreateSet(Root* root, const char* givenName, int32_t kind, intptr_t argument) {
    if (!root) return nullptr;
    // A name with a double quote is kept as the file keeps it (a single quote in its place), so the
    // set reloads under its own name and a clash with a set named with a single quote shows now.
    std::string scratch;
    const char* name = KeptLookupName(givenName, scratch);
    SkipList* index = SetIndex(root);
    if (name && SkipListFind(index, name)) return nullptr;
    auto* set = reinterpret_cast<Set*>(CreateObject(ClassSet));
    set->name = LSCopyString(name);
    set->kind = kind;
    set->classId = -1;
    switch (kind) {
    case LinkSet:
    case StructuralSet:
        if (argument) AddToSet(set, reinterpret_cast<LoadSave*>(argument));
        break;
    case BlockSet:
        set->block = reinterpret_cast<Block*>(argument);
        if (set->block) set->block->base.base.setCount += 1;
        break;
    case MaskSet:
        set->mask = static_cast<uint32_t>(argument);
        break;
    case TypeSet:
        set->classId = static_cast<int32_t>(argument);
        break;
    default:
        break;
    }
    PushSet(root, set);
    IndexInsert(root, set);
    if (kind == LinkSet || kind == StructuralSet) CreateCamData();
    return set;
}

Set* FindSetByName(Root* root, const char* givenName, int32_t kind) {
    if (!root || !givenName) return nullptr;
    std::string scratch;
    const char* name = KeptLookupName(givenName, scratch);
    auto* set = reinterpret_cast<Set*>(SkipListFind(SetIndex(root), name));
    if (!set || (kind != AnySetKind && set->kind != kind)) return nullptr;
    return set;
}

Set* FindSelectedSet(Root* root, int32_t kind) { return FindSetByName(root, Translated("Selected").c_str(), kind); }

Set* FindTypeSet(Root* root, int32_t classId) {
    if (classId < 0 || classId >= ClassCount || !LSTable()) return nullptr;
    return FindSetByName(root, Translated(LSTable()[classId].name).c_str(), TypeSet);
}

bool IsSetNameFree(Root* root, const char* name) { return FindSetByName(root, name, AnySetKind) == nullptr; }

bool IsSelectionSnapshotSet(const Set* set) {
    return set && set->name && (std::strcmp(set->name, "_selectedLast_") == 0 || std::strcmp(set->name, "_markedLast_") == 0);
}

void DeleteSet(Root* root, Set* set) {
    if (!root || !set) return;
    if (SetHooks().closeCamOptionsDialog) SetHooks().closeCamOptionsDialog();
    Notify(set, 4);
    SetIndex(root);
    if (set->kind == SetKindDeleted) return;
    switch (set->kind) {
    case LinkSet:
        RemoveAllMembers(set);
        break;
    case StructuralSet:
        ResetCamSetNames(root);
        RemoveFromBlockTree(root, set);
        RemoveAllMembers(set);
        UpdateCamSetNames(root);
        break;
    case BlockSet:
        RemoveFromBlockTree(root, set);
        // Creation counted the set's reference to its block; forgetting the block takes it back,
        // or a deleted block would stay a tombstone that no list ever drops.
        if (set->block) {
            // The block no longer has a set of its own: its reference (an object member, which the
            // walks of a save or of the model's deletion follow) would otherwise outlive the set.
            if (set->block->blockSet == set) set->block->blockSet = nullptr;
            LoadSave* block = Hdr(set->block);
            set->block = nullptr;
            if (El(block)->setCount > 0)
                El(block)->setCount -= 1;
            else if (El(block)->setCount < 0)
                DropDeletedMember(block);
        }
        set->kind = LinkSet;
        RemoveAllMembers(set);
        set->kind = BlockSet;
        break;
    case MaskSet:
        ForEachSetMemberDeep(root->topGraph, set, RemoveFromSetStep, set);
        break;
    default:
        break;
    }
    UnlinkSet(root, set);
    IndexRemove(root, set);
    set->kind = SetKindDeleted;
    bool held = set->base.setCount > 0;
    // The general keep rule: a set other sets still hold stays as a tombstone until the last drops it.
    LSDeleteObj(LSTable(), set, KeepSetMembers);
    // A tombstone keeps no references to what its delete released.
    if (held) LSClearRefs(LSTable(), set, 1);
}

void DetachSet(Root* root, Set* set) {
    if (!root || !set) return;
    UnlinkSet(root, set);
    IndexRemove(root, set);
}

void AttachSet(Root* root, Set* set) {
    if (!root || !set) return;
    PushSet(root, set);
    IndexInsert(root, set);
}

Set* RemakeLinkSet(Root* root, const char* name) {
    if (!root || !name) return nullptr;
    if (Set* old = FindSetByName(root, name, AnySetKind)) {
        if (old->kind != LinkSet) return nullptr;
        DeleteSet(root, old);
    }
    return CreateSet(root, name, LinkSet, 0);
}

bool IsSetNameTakenByOtherKind(Root* root, const char* name) {
    Set* set = FindSetByName(root, name, AnySetKind);
    return set && set->kind != LinkSet;
}

std::string SetNameTakenText(const char* name) {
    return QCoreApplication::translate("QObject", "The User set \"%1\" cannot be made: a set of another kind has that name.")
        .arg(QString::fromUtf8(name ? name : ""))
        .toUtf8()
        .toStdString();
}

void ClearSet(Root* root, Set* set) {
    if (!root || !set) return;
    EmptySet(root->topGraph, set);
}

void RenameSet(Root* root, Set* set, const char* givenName) {
    if (!root || !set) return;
    std::string scratch;
    const char* newName = KeptLookupName(givenName, scratch);
    IndexRemove(root, set);
    LSSetString(&set->name, newName);
    IndexInsert(root, set);
    ResetCamSetNames(root);
    UpdateCamSetNames(root);
    CreateCamData();
}

void SyncBlockSetName(Root* root, Block* block) {
    if (!root || !block) return;
    Set* found = nullptr;
    // An open block's structural set keeps the block it closes into again: that set follows the
    // block's name too, or the next closing (every save closes the blocks) would give the block
    // the set's old name back.
    ForEachSetOf(root, [&](Set* s) {
        if (!found && (s->kind == BlockSet || s->kind == StructuralSet) && s->block == block) found = s;
    });
    if (!found || SameSetName(found->name, block->base.name)) return;
    IndexRemove(root, found);
    LSSetString(&found->name, block->base.name);
    IndexInsert(root, found);
    ResetCamSetNames(root);
    UpdateCamSetNames(root);
    CreateCamData();
    RefreshSetUIDialogIfOpen();
}

void DropSetIndex(Root* root) {
    if (!root) return;
    // The root's destruction calls this first: tombstones only member lists still hold are released
    // now, as the delete walk does not follow member lists.
    PurgeAllSets(root);
    SkipListDestroy(root->setIndex);
    root->setIndex = nullptr;
}

void AddBlockToMemberSets(Block* block) {
    Set* own = block ? block->blockSet : nullptr;
    if (!own || own->kind == SetKindDeleted) return;
    std::vector<Set*> holders;
    WalkMemberList(own, [&](LoadSave* m) {
        if (m->classId == ClassSet && reinterpret_cast<Set*>(m)->kind == StructuralSet)
            holders.push_back(reinterpret_cast<Set*>(m));
    });
    for (Set* s : holders) AddToSet(s, Hdr(block));
}

// ---- The working selection.

namespace {

int SetTemp1Step(void*, void* b) {
    SetBits(static_cast<LoadSave*>(b), ObjFlagSetTemp1);
    return 0;
}
int SetTemp1And3Step(void*, void* b) {
    SetBits(static_cast<LoadSave*>(b), ObjFlagSetTemp1 | ObjFlagSetTemp3);
    return 0;
}
int ClearTemp1Step(void*, void* b) {
    El(static_cast<LoadSave*>(b))->flags &= ~static_cast<uint32_t>(ObjFlagSetTemp1);
    return 0;
}
int CombineStep(void* context, void* object) {
    int32_t operation = *static_cast<int32_t*>(context);
    Element* e = El(static_cast<LoadSave*>(object));
    bool inSet = (e->flags & ObjFlagSetTemp3) != 0;
    bool selected = (e->flags & ObjFlagWorkingSelection) != 0;
    bool keep = operation == 0 || (operation == 1 && inSet && selected) || (operation == 2 && !(inSet && selected));
    if (keep)
        e->flags |= ObjFlagWorkingSelection;
    else
        e->flags &= ~static_cast<uint32_t>(ObjFlagWorkingSelection);
    e->flags &= ~CombineTempBits;
    return 0;
}

// Fills a set from the buckets carrying a flag: bucket sets take the buckets, structural sets the
// arcs and nodes having such a bucket.
void FillFromFlag(Root* root, Set* set, uint32_t flag) {
    if (set->kind == LinkSet || set->kind == MaskSet)
        ForEachBucketWithFlags(root->topGraph, flag, AddToSetStep, set);
    else if (set->kind == StructuralSet)
        ForEachObjWithFlaggedBucket(root->topGraph, flag, AddToSetStep, set);
}

}  // namespace

void StoreSelectionInSet(Root* root, Set* set) {
    if (!root || !set) return;
    if (set->kind == StructuralSet) ResetCamSetNames(root);
    EmptySet(root->topGraph, set);
    FillFromFlag(root, set, ObjFlagWorkingSelection);
    if (set->kind == StructuralSet) {
        UpdateBlockTreeForSet(set);
        UpdateCamSetNames(root);
    }
}

void CopySetMembers(Root* root, Set* target, Set* source) {
    if (!root || !target || !source) return;
    EmptySet(root->topGraph, target);
    if (source->kind == MaskSet) {
        // The members of a mask set are the buckets that carry its bit: one walk over the model
        // fills the target in the order of the three walks through a temporary bit.
        FillFromFlag(root, target, source->mask);
        if (target->kind == StructuralSet) UpdateBlockTreeForSet(target);
        return;
    }
    ForEachSetBucket(root->topGraph, source, SetTemp1Step, nullptr);
    FillFromFlag(root, target, ObjFlagSetTemp1);
    if (target->kind == StructuralSet) UpdateBlockTreeForSet(target);
    ForEachSetBucket(root->topGraph, source, ClearTemp1Step, nullptr);
}

void CombineSelectionWithSet(Root* root, Set* set, int32_t operation) {
    if (!root || !set || operation < 0 || operation > 3) return;
    if (operation == 3) {
        StoreSelectionInSet(root, set);
        return;
    }
    ForEachSetBucket(root->topGraph, set, SetTemp1And3Step, nullptr);
    ForEachBucketWithFlags(root->topGraph, ObjFlagWorkingSelection, SetTemp1Step, nullptr);
    ForEachBucketWithFlags(root->topGraph, ObjFlagSetTemp1, CombineStep, &operation);
}

// ---- "CAM Set" texts.

const char* GetSetCategoryName(const Set* set) {
    switch (set != nullptr ? set->kind : SetKindDeleted) {
    case LinkSet: return "User Sets";
    case StructuralSet: return "Structural Sets";
    case BlockSet: return "Block Sets";
    case MaskSet: return "Visual Sets";
    case TypeSet: return "Class Sets";
    default: return "";
    }
}

const char* NotInASetText() {
    static std::string text;
    text = Translated("Not in a Set");
    return text.c_str();
}

namespace {

template <typename F>
void ForEachBlockOfStructuralSets(Root* root, F f) {
    ForEachSetOf(root, [&](Set* s) {
        if (s->kind != StructuralSet) return;
        WalkMemberList(s, [&](LoadSave* m) {
            if (SetsIsBlock(m)) f(s, reinterpret_cast<Block*>(m));
        });
    });
}

int NotifyBlockStep(void*, void* object) {
    if (SetsIsBlock(static_cast<LoadSave*>(object))) Notify(object, 1);
    return 0;
}

}  // namespace

void ResetCamSetNames(Root* root) {
    if (!root) return;
    const std::string none = NotInASetText();
    ForEachBlockOfStructuralSets(root, [&](Set*, Block* b) { LSSetString(&b->camSet, none.c_str()); });
}

void UpdateCamSetNames(Root* root) {
    if (!root) return;
    if (SetHooks().closeCamOptionsDialog) SetHooks().closeCamOptionsDialog();
    const std::string none = NotInASetText();
    const size_t limit = MaxStringLength > 0 ? static_cast<size_t>(MaxStringLength) : 0;
    ForEachBlockOfStructuralSets(root, [&](Set* s, Block* b) {
        const char* name = s->name ? s->name : "";
        if (!b->camSet || none == b->camSet)
            LSSetString(&b->camSet, name);
        else if (std::strncmp(b->camSet, name, limit) != 0)
            LSSetString(&b->camSet, "<...>");
    });
    ForEachNode(root->topGraph, NotifyBlockStep, nullptr);
}

void ResetCamSetNames() { ResetCamSetNames(CurrentModelRoot()); }
void UpdateCamSetNames() { UpdateCamSetNames(CurrentModelRoot()); }
