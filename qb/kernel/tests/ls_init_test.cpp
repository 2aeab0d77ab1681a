// Tests of the runtime class table: LSInit's merging and checks, object creation, class tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/noderecords.h"
#include "kernel_test_util.h"

namespace {

// Exercises the runtime class table from several sides: row layout, merged member lists, method
// arrays, object creation, class tests and the release of owned members. Tests that use a finished
// table take the process-wide one from KernelTable(), read its descriptors or create and delete
// objects through it, and compare KernelStats() snapshots to count allocations and frees. The
// start-up checks instead run LSBuildTable on a ListCopy with one or two rows altered, inside
// death tests, so the shared table is not disturbed.
TEST(LSInit, SecondCallReturnsTheSameTableUnchanged) {
    SysDesc* first = KernelTable();
    uint32_t supplyMembers = first[ClassSupply].desc->memberCount;
    // KernelTable() has already built the table, so this call must hand it back and ignore its
    // arguments. The unchanged Supply count shows that inherited entries were not merged in a
    // second time.
    SysDesc* again = LSInit(SysDescList, std::malloc, std::free, std::malloc, std::realloc, std::free);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, LSTable());
    EXPECT_EQ(supplyMembers, again[ClassSupply].desc->memberCount);
    // The allocators given first stay in force.
    EXPECT_NE(LSGetAllocators().objAlloc, static_cast<void* (*)(size_t)>(std::malloc));
}

TEST(LSInit, RowsAreIndexedByClassIdWithNames) {
    SysDesc* t = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        // Other code finds a class by writing t[id], so a row whose classId differs from its
        // position would give the wrong descriptor.
        EXPECT_EQ(static_cast<uint32_t>(id), t[id].classId);
        ASSERT_NE(nullptr, t[id].desc) << id;
        EXPECT_EQ(0u, t[id].mark) << id;
    }
    EXPECT_STREQ("Blender", t[ClassBlender].name);
    // Names are not unique: a node class and its link class can share one, as ClassBlender and
    // ClassBlenderLink do here. Only the class id identifies a class.
    EXPECT_STREQ("Blender", t[ClassBlenderLink].name);
    EXPECT_STREQ("SeparatorBkt", t[ClassSeparatorLinkBkt].name);
    EXPECT_STREQ("ToolBkt", t[ClassToolBkt].name);
}

TEST(LSInit, MergedMembersStartWithTheRootsAndFitTheCursor) {
    SysDesc* t = KernelTable();
    uint32_t most = 0;
    for (int32_t id = 0; id < ClassCount; ++id) {
        const LSClassDesc* d = t[id].desc;
        ASSERT_GE(d->memberCount, 1u);
        // Entry 0 is the header entry that each merged list begins with, and it describes no slot.
        // That is why loops over real members start at index 1.
        EXPECT_EQ(LSKindNone, d->members[0].kind) << id;
        EXPECT_LE(d->memberCount, LSMaxMembers) << id;
        for (uint32_t i = 1; i < d->memberCount; ++i) EXPECT_NE(LSKindNone, d->members[i].kind) << id;
        most = std::max(most, d->memberCount);
    }
    // Root has the longest merged list, so it is the first class to reach the LSMaxMembers limit
    // when members are added.
    EXPECT_EQ(most, t[ClassRoot].desc->memberCount);
    // Supply: LoadSave's entry, Link's previous and next, then the node's own members.
    const LSClassDesc* supply = t[ClassSupply].desc;
    // The count must be asserted before entries are indexed. With 1 header entry and 2 from Link,
    // Supply's inherited lines fill indexes 0 to 2, so the first node member, name, sits at index
    // 3 of 25.
    ASSERT_EQ(1u + 2u + 22u, supply->memberCount);
    EXPECT_EQ(offsetof(Link, prev), supply->members[1].position);
    EXPECT_EQ(offsetof(Node, name), supply->members[3].position);
    EXPECT_EQ(LSKindString, supply->members[3].kind);
    // StorageDemandBkt: Bucket's name after the header entries, nothing else owned.
    EXPECT_EQ(4u, t[ClassStorageDemandBkt].desc->memberCount);
    // ElLink of level k has k forward pointers after the element.
    EXPECT_EQ(1u + 15u, t[ClassElLink15].desc->memberCount);
    // Entry i describes forward[i - 1], so the last entry, 15, must give the offset of
    // forward[14].
    EXPECT_EQ(offsetof(ElLink15, forward[14]), t[ClassElLink15].desc->members[15].position);
}

TEST(LSInit, SharedDescriptorIsMergedOncePerClass) {
    SysDesc* t = KernelTable();
    // Both rows take their data from one descriptor. If the merge ran on it once per row,
    // inherited entries would be added twice and the two counts or parents could differ.
    EXPECT_EQ(t[ClassQueryMulti].desc->memberCount, t[ClassQueryMultiBarchart].desc->memberCount);
    EXPECT_EQ(t[ClassQueryMulti].desc->parent, t[ClassQueryMultiBarchart].desc->parent);
}

TEST(LSInit, OnlyBucketAndNodeAreAbstract) {
    SysDesc* t = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        // The sign of instanceSize carries the abstract flag: positive means objects can be
        // created, zero or negative means they cannot.
        bool abstract = t[id].desc->instanceSize <= 0;
        EXPECT_EQ(id == ClassBucket || id == ClassNode, abstract) << t[id].name;
    }
    // An abstract class still records its size, negated. The member checks further down rely on
    // this to get a bound for Node and Bucket as well.
    EXPECT_EQ(-static_cast<int32_t>(sizeof(Node)), t[ClassNode].desc->instanceSize);
}

TEST(LSInit, DenseMethodArraysCarryTheImplementingClass) {
    SysDesc* t = KernelTable();
    const LSClassDesc* single = t[ClassControllerSingle].desc;
    // This has to stop the test on failure, because the lines below index the method array
    // directly up to this slot.
    ASSERT_GT(single->methodCount, static_cast<uint32_t>(SlotNodeKind));
    // The id in an entry names the class whose body is used, not the class that owns the array.
    // ControllerSingle takes its bucket class from Controller, supplies its own node kind and gets
    // the first-bucket accessor from Node.
    EXPECT_EQ(static_cast<uint32_t>(ClassController), single->methods[SlotBucketClass].id);
    EXPECT_EQ(static_cast<uint32_t>(ClassController), single->methods[SlotAttachLinkClass].id);
    EXPECT_EQ(static_cast<uint32_t>(ClassControllerSingle), single->methods[SlotNodeKind].id);
    EXPECT_EQ(static_cast<uint32_t>(ClassNode), single->methods[SlotFirstBucket].id);
    // An unset slot inside the array holds the null default with no implementing class.
    EXPECT_EQ(0u, single->methods[SlotDropLPEntries].id);
    // Calling such a slot ends the process through LSNullVirtual, so a filled position in the
    // array does not prove that a method exists.
    EXPECT_EQ(reinterpret_cast<LSMethod>(LSNullVirtual), single->methods[SlotDropLPEntries].function);
    // Classes that declare nothing and inherit nothing have no array.
    EXPECT_EQ(0u, t[ClassGraph].desc->methodCount);
    // With no array the pointer is null, so methodCount has to be compared with the slot before
    // methods is indexed.
    EXPECT_EQ(nullptr, t[ClassGraph].desc->methods);
}

TEST(LSCreateObj, EveryConcreteClassCanBeCreated) {
    SysDesc* t = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        // LSCreateObj aborts the process for these two abstract classes, which the death tests
        // below cover.
        if (id == ClassBucket || id == ClassNode) continue;
        AllocStats before = KernelStats();
        LoadSave* o = LSCreateObj(t, id);
        ASSERT_NE(nullptr, o) << id;
        EXPECT_EQ(id, o->classId);
        EXPECT_EQ(0, o->walk);
        EXPECT_EQ(nullptr, o->walkLink);
        EXPECT_GT(o->serial, 0u);
        const auto* bytes = reinterpret_cast<const unsigned char*>(o);
        size_t size = static_cast<size_t>(t[id].desc->instanceSize);
        bool zero = true;
        // Checks that the memory is zeroed apart from classId and serial. The scan starts after
        // the 4 bytes of classId, covers walk and walkLink, skips from serial to the end of the
        // header, then covers the rest of the record. Zeroed members matter because deletion
        // follows the pointers it finds there.
        for (size_t i = sizeof(int32_t); i < size; ++i)
            if (i < offsetof(LoadSave, serial) || i >= sizeof(LoadSave)) zero = zero && bytes[i] == 0;
        EXPECT_TRUE(zero) << t[id].name;
        EXPECT_TRUE(ObjIsA(o, id));
        LSDeleteObj(t, o, nullptr);
        AllocStats after = KernelStats();
        // One allocation and one free per object: a new object owns nothing else. wrongFrees is
        // compared as a running total, so a mismatch from an earlier step would also show here.
        EXPECT_EQ(1, after.objAllocs - before.objAllocs);
        EXPECT_EQ(1, after.objFrees - before.objFrees);
        EXPECT_EQ(0, after.wrongFrees);
    }
}

TEST(LSCreateObj, SerialNumbersFollowCreationOrderAndAreNeverReused) {
    SysDesc* t = KernelTable();
    LoadSave* a = LSCreateObj(t, ClassSupply);
    LoadSave* b = LSCreateObj(t, ClassSupplyBkt);
    // The serial is saved now because a is deleted before the comparison.
    uint64_t first = a->serial;
    // Taking a number directly uses it up. If a has serial 10, b has 11, this call returns 12 and
    // c must get more than 12, even when c lands at a's old address.
    uint64_t taken = LSNextSerial();
    LSDeleteObj(t, a, nullptr);
    LoadSave* c = LSCreateObj(t, ClassSupply);  // may reuse a's memory, never its serial
    EXPECT_EQ(first + 1, b->serial);
    EXPECT_EQ(b->serial + 1, taken);
    EXPECT_GT(c->serial, taken);
    LSDeleteObj(t, b, nullptr);
    LSDeleteObj(t, c, nullptr);
}

TEST(LSCreateObj, RecordSizesMatchTheClassTable) {
    SysDesc* t = KernelTable();
    EXPECT_EQ(static_cast<int32_t>(sizeof(Root)), t[ClassRoot].desc->instanceSize);
    EXPECT_EQ(static_cast<int32_t>(sizeof(StorageDemandBkt)), t[ClassStorageDemandBkt].desc->instanceSize);
    // ToolBkt has no record type of its own in this check; its size is that of MachineBkt, so a
    // change to MachineBkt alters ToolBkt objects too.
    EXPECT_EQ(static_cast<int32_t>(sizeof(MachineBkt)), t[ClassToolBkt].desc->instanceSize);
    EXPECT_EQ(static_cast<int32_t>(sizeof(ElLink10)), t[ElLinkClassOfLevel(10)].desc->instanceSize);
}

TEST(LSCreateObj, ClassWithoutDescriptorOrOutOfRangeGivesNull) {
    // Only the rows are copied; the descriptors behind them are still shared. Clearing a desc
    // pointer in the copy is therefore harmless to the process table, while writing through one
    // would not be.
    std::vector<SysDesc> copy(KernelTable(), KernelTable() + ClassCount);
    copy[ClassScript].desc = nullptr;
    EXPECT_EQ(nullptr, LSCreateObj(copy.data(), ClassScript));
    // Both ends of the id range are tested: -1 and ClassCount, the first id past the table. These
    // give null, unlike an abstract class, which aborts.
    EXPECT_EQ(nullptr, LSCreateObj(KernelTable(), -1));
    EXPECT_EQ(nullptr, LSCreateObj(KernelTable(), ClassCount));
}

using LSCreateObjDeathTest = ::testing::Test;

TEST(LSCreateObjDeathTest, AbstractNodeAborts) {
    KernelTable();
    // The statement runs in a child process, so the abort does not end the test run. The pattern
    // requires the report to start at slot 0 and go on to slot 10, which means the open slots are
    // listed before the process stops.
    EXPECT_DEATH(LSCreateObj(KernelTable(), ClassNode),
                 "LSCreatObj: \"Node\" has pure virtual functions - cannot create instance\\.\n"
                 "LSCreateObj: pure virtual function\\(s\\) not defined:\n"
                 "\tclass = \"Node\", parent = \"Element\", virtualindex = 0\n"
                 "(.|\n)*virtualindex = 10\n");
}

TEST(LSCreateObjDeathTest, AbstractBucketAborts) {
    KernelTable();
    // Bucket's report must reach slot 11, one further than Node's.
    EXPECT_DEATH(LSCreateObj(KernelTable(), ClassBucket),
                 "LSCreatObj: \"Bucket\" has pure virtual functions(.|\n)*virtualindex = 11");
}

// A copy of the static list with one row changed, for the start-up checks.
struct ListCopy {
    std::vector<SysDesc> rows;
    std::vector<LSClassDesc> descs;
    std::vector<LSMethodEntry> methods;
    ListCopy() {
        // Copies rows up to and including the first whose classId is ClassCount or more. That row
        // closes the list, so it has to be in the copy for the end to be found.
        for (const SysDesc* r = SysDescList;; ++r) {
            rows.push_back(*r);
            if (r->classId >= static_cast<uint32_t>(ClassCount)) break;
        }
    }
    // Looks the row up by its classId rather than by position, and returns a reference so that a
    // test can swap the descriptor. An id that is absent yields the closing row.
    SysDesc& Row(int32_t id) {
        for (SysDesc& r : rows)
            if (r.classId == static_cast<uint32_t>(id)) return r;
        return rows.back();
    }
};

TEST(LSInitDeathTest, UndefinedClassAborts) {
    ListCopy list;
    list.Row(ClassScript).desc = nullptr;
    EXPECT_DEATH(LSBuildTable(list.rows.data(), LSDefaultAllocators()),
                 "AugmentFieldList: obj type=109 is not defined in the SysDescList!\naborting \\.\\.\\.");
}

TEST(LSInitDeathTest, MissingClassRowAborts) {
    ListCopy list;
    // Uses the class id as a position, which holds only while the static list is in id order. The
    // expected message, type 73, confirms that the intended row was removed.
    list.rows.erase(list.rows.begin() + ClassMonitorBkt);
    EXPECT_DEATH(LSBuildTable(list.rows.data(), LSDefaultAllocators()), "obj type=73 is not defined");
}

TEST(LSInitDeathTest, InheritedPureSlotLeftOpenIsListedThenAborts) {
    ListCopy list;
    // Supply and SupplyBkt without their own entries for the pure slots.
    LSClassDesc supply = *list.Row(ClassSupply).desc;
    // Without their own entries, both concrete classes are left with the pure defaults inherited
    // from Node and Bucket.
    supply.methods = nullptr;
    supply.methodCount = 0;
    LSClassDesc supplyBkt = *list.Row(ClassSupplyBkt).desc;
    supplyBkt.methods = nullptr;
    supplyBkt.methodCount = 0;
    // The rows now point at local copies, which must stay in scope until LSBuildTable has run.
    list.Row(ClassSupply).desc = &supply;
    list.Row(ClassSupplyBkt).desc = &supplyBkt;
    // Slots of both classes must appear in one report, Supply's 0 to 10 and then SupplyBkt's 11,
    // so the build goes through the classes before it aborts rather than stopping at the first
    // open slot.
    EXPECT_DEATH(LSBuildTable(list.rows.data(), LSDefaultAllocators()),
                 "LSInit: pure virtual function not defined:\n"
                 "\tclass = \"Supply\", parent = \"Node\", virtualindex = 0\n"
                 "(.|\n)*class = \"Supply\", parent = \"Node\", virtualindex = 10\n"
                 "(.|\n)*class = \"SupplyBkt\", parent = \"Bucket\", virtualindex = 11\n");
}

TEST(LSInitDeathTest, MemberListBeyondTheCursorAborts) {
    ListCopy list;
    // 63 own entries plus the header entry make 64, one more than the limit. All share one offset,
    // since only their number matters to this check.
    std::vector<LSMemberDesc> many(63, LSMemberDesc{LSKindString, offsetof(Root, text), 0, 0});
    LSClassDesc root = *list.Row(ClassRoot).desc;
    root.members = many.data();
    root.memberCount = static_cast<uint32_t>(many.size());
    list.Row(ClassRoot).desc = &root;
    EXPECT_DEATH(LSBuildTable(list.rows.data(), LSDefaultAllocators()),
                 "LSInit: class \"Root\" has 64 member entries, at most 63 fit the walk cursor\\.");
}

// One question about a pair of classes with both answers: isA also accepts the class itself, while
// derives needs a real ancestor. ClassNode against ClassNode is the case that separates them.
struct IsACase {
    int32_t classId;
    int32_t base;
    bool isA;
    bool derives;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter instead of
// its raw bytes.
void PrintTo(const IsACase& c, std::ostream* os) { *os << c.classId << "_isa_" << c.base; }

class ClassIsATest : public ::testing::TestWithParam<IsACase> {};

TEST_P(ClassIsATest, ClimbsTheParents) {
    // The two functions called below take no table argument, so the process table is built first.
    KernelTable();
    const IsACase& c = GetParam();
    EXPECT_EQ(c.isA, ClassIsA(c.classId, c.base));
    EXPECT_EQ(c.derives, ClassDerivesFrom(c.classId, c.base));
}

// The cases cover direct and distant ancestors, a link class that shares a name with a node class
// without deriving from it, and ids that stand for no class, which must answer false.
INSTANTIATE_TEST_SUITE_P(Cases, ClassIsATest,
                         ::testing::Values(IsACase{ClassControllerSingle, ClassController, true, true},
                                           IsACase{ClassControllerSingle, ClassNode, true, true},
                                           IsACase{ClassControllerSingle, ClassLoadSave, true, true},
                                           IsACase{ClassNode, ClassNode, true, false},
                                           IsACase{ClassStorageDemandBkt, ClassStorageBkt, true, true},
                                           IsACase{ClassStorageDemandBkt, ClassBucket, true, true},
                                           IsACase{ClassPeriod, ClassBucket, true, true},
                                           IsACase{ClassBlenderLink, ClassBlender, false, false},
                                           IsACase{ClassBlenderLink, ClassAttachLink, true, true},
                                           IsACase{ClassArc, ClassNode, false, false},
                                           IsACase{ClassNone, ClassLoadSave, false, false},
                                           IsACase{ClassCount, ClassLoadSave, false, false},
                                           IsACase{ClassElLink15, ClassElLink, true, true}));

TEST(ObjIsA, UsesTheObjectsClassAndRefusesNegativeIds) {
    auto* b = Create<LoadSave>(ClassSupplyBkt);
    EXPECT_TRUE(ObjDerivesFrom(b, ClassBucket));
    EXPECT_TRUE(ObjIsA(b, ClassSupplyBkt));
    EXPECT_FALSE(ObjDerivesFrom(b, ClassSupplyBkt));
    // An invalid id is planted to show that it is refused rather than used as an index. The real
    // id has to be put back before LSDeleteObj, which needs the object's class.
    b->classId = -1;
    EXPECT_FALSE(ObjIsA(b, ClassLoadSave));
    EXPECT_FALSE(ObjDerivesFrom(b, ClassLoadSave));
    b->classId = ClassSupplyBkt;
    LSDeleteObj(KernelTable(), b, nullptr);
    EXPECT_FALSE(ObjIsA(nullptr, ClassLoadSave));
}

}  // namespace

namespace {

TEST(MemberDescriptors, AreDistinctAlignedPointerSlotsInsideTheRecord) {
    SysDesc* t = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        const LSClassDesc* d = t[id].desc;
        // Removes the sign that marks abstract classes, so their member offsets are checked
        // against the real record size too.
        uint32_t size = static_cast<uint32_t>(d->instanceSize < 0 ? -d->instanceSize : d->instanceSize);
        std::set<uint32_t> positions;
        for (uint32_t i = 1; i < d->memberCount; ++i) {
            const LSMemberDesc& m = d->members[i];
            // A slot inside the header would let deletion or a walk treat header fields as an
            // owned pointer.
            EXPECT_GE(m.position, sizeof(LoadSave)) << t[id].name;
            EXPECT_LE(m.position + sizeof(void*), size) << t[id].name;
            EXPECT_EQ(0u, m.position % alignof(void*)) << t[id].name;
            // insert reports false for an offset already seen. Two entries for the same slot would
            // make deletion release one pointer twice.
            EXPECT_TRUE(positions.insert(m.position).second) << t[id].name << " member " << i;
            if (m.kind == LSKindArray) {
                EXPECT_GT(m.elementSize, 0u);
                // An array's length is read from a separate 32-bit field of the same record, so
                // that field must lie inside the record as well.
                EXPECT_LE(m.countPosition + sizeof(int32_t), size);
            }
        }
    }
}

TEST(MemberDescriptors, EveryOwnedStringIsReleasedWithItsObject) {
    SysDesc* t = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        if (t[id].desc->instanceSize <= 0) continue;
        LoadSave* o = LSCreateObj(t, id);
        const LSClassDesc* d = t[id].desc;
        int strings = 0;
        for (uint32_t i = 1; i < d->memberCount; ++i) {
            if (d->members[i].kind != LSKindString) continue;
            *LSMemberSlot(o, d->members[i].position) = OwnedString("text");
            ++strings;
        }
        // Taken after the strings have been allocated, so the difference counts only what deletion
        // does. Members of other kinds are still zero and add no frees, which makes the number of
        // strings the exact expected count.
        AllocStats before = KernelStats();
        LSDeleteObj(t, o, nullptr);
        AllocStats after = KernelStats();
        EXPECT_EQ(strings, after.blockFrees - before.blockFrees) << t[id].name;
        EXPECT_EQ(1, after.objFrees - before.objFrees) << t[id].name;
        EXPECT_EQ(0, after.wrongFrees);
    }
}

TEST(MemberDescriptors, SkipListNodesOfEveryLevelShareTheirForwardPointers) {
    auto* node = Create<ElLink4>(ElLinkClassOfLevel(4));
    auto* next = Create<LoadSave>(ElLinkClassOfLevel(1));
    // A level 4 node has forward pointers 0 to 3, so index 3 is the last one. ElLinkForwards is
    // given only the header, yet must land on the same storage as the typed field.
    ElLinkForwards(Hdr(node))[3] = next;
    EXPECT_EQ(next, node->forward[3]);
    AllocStats before = KernelStats();
    LSDeleteObj(KernelTable(), node, nullptr);
    // One free is for the node and one for next, which deletion reached through forward[3]. next
    // must not be deleted again.
    EXPECT_EQ(2, KernelStats().objFrees - before.objFrees);  // forward pointers are objects
}

}  // namespace
