// The record arena behind the object system: records by size from mapped parts, freed records
// reused, large records and records past the part limit from the heap, blocks resized, and a model
// built and deleted through the object system with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "kernel/classids.h"
#include "kernel/heap.h"
#include "kernel/ls.h"

namespace {

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

// Runs first in its process (tests run in the order written): no record has been made yet.
TEST(ModelObjectArena, APartLimitOfNoneGivesHeapRecordsThatFreeAsSuch) {
    ASSERT_EQ(ModelObjectPartCount(), 0u);
    const size_t old = SetModelObjectPartLimit(0);
    void* record = ModelObjectAlloc(64);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(IsModelObjectInPart(record));
    std::memset(record, 7, 64);
    EXPECT_EQ(ModelObjectPartCount(), 0u);
    ModelObjectFree(record);  // back to the C library: a wrong free would abort here
    SetModelObjectPartLimit(old);
}

TEST(ModelObjectArena, EverySizeUpTo512BytesComesFromAPartDistinctAndAligned) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    std::vector<void*> records;
    std::set<uintptr_t> seen;
    for (size_t size = 0; size <= 512; ++size) {
        void* r = ModelObjectAlloc(size);
        ASSERT_NE(r, nullptr) << size;
        EXPECT_TRUE(IsModelObjectInPart(r)) << size;
        EXPECT_TRUE(Aligned(r)) << size;
        std::memset(r, 0xAB, size);
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(r)).second) << size;
        records.push_back(r);
    }
    // Each record is still whole after all the others were written.
    for (size_t size = 1; size <= 512; ++size) {
        const auto* bytes = static_cast<const unsigned char*>(records[size]);
        EXPECT_EQ(bytes[0], 0xAB) << size;
        EXPECT_EQ(bytes[size - 1], 0xAB) << size;
    }
    void* large = ModelObjectAlloc(513);
    EXPECT_FALSE(IsModelObjectInPart(large));
    std::memset(large, 1, 513);
    ModelObjectFree(large);
    for (void* r : records) ModelObjectFree(r);
    ModelObjectFree(nullptr);
    EXPECT_FALSE(IsModelObjectInPart(nullptr));
}

TEST(ModelObjectArena, AFreedRecordIsReusedByTheNextOfItsSizeOnly) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    void* a = ModelObjectAlloc(168);
    void* b = ModelObjectAlloc(168);
    ModelObjectFree(a);
    void* other = ModelObjectAlloc(24);  // another size: not a's slot
    EXPECT_NE(other, a);
    void* again = ModelObjectAlloc(161);  // rounds to the same 168-byte size
    EXPECT_EQ(again, a);
    ModelObjectFree(b);
    ModelObjectFree(again);
    ModelObjectFree(other);
}

// A run of records comes from the rest of the newest page of the size, side by side and apart from
// every other record; it stops at the page's end, leaves a size with freed records to
// ModelObjectAlloc, and its records free and are reused like any other.
TEST(ModelObjectArena, RunsOfRecordsAreDistinctAndEndAtTheirPage) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    struct Case {
        size_t bytes, step;
    } cases[] = {{168, 168}, {97, 104}, {1, 8}, {512, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::set<void*> seen;
        std::vector<void*> all;
        void* run[16];
        // Records other tests freed are handed out one at a time first; then runs, through several
        // pages: a run never crosses the end of one.
        size_t afterFirstRun = 0;
        bool sawRun = false;
        for (int i = 0; afterFirstRun < 3 * (64u << 10) / c.step && i < 1000000; ++i) {
            size_t n = ModelObjectAllocRun(c.bytes, 16, run);
            if (n == 0) {
                run[0] = ModelObjectAlloc(c.bytes);  // a freed record, or the page is used up
                n = 1;
            } else {
                sawRun = true;
            }
            ASSERT_LE(n, 16u);
            for (size_t k = 0; k < n; ++k) {
                ASSERT_TRUE(IsModelObjectInPart(run[k]));
                ASSERT_TRUE(seen.insert(run[k]).second) << "a record handed out twice";
                ASSERT_EQ(reinterpret_cast<uintptr_t>(run[k]) % 8, 0u);
                if (k > 0) {
                    ASSERT_EQ(static_cast<char*>(run[k]) - static_cast<char*>(run[k - 1]), static_cast<ptrdiff_t>(c.step));
                }
                // Every record lies inside one 64 KB page.
                const uintptr_t start = reinterpret_cast<uintptr_t>(run[k]);
                ASSERT_EQ(start >> 16, (start + c.step - 1) >> 16);
                std::memset(run[k], 0x5A, c.bytes);
                all.push_back(run[k]);
            }
            if (sawRun) afterFirstRun += n;
        }
        EXPECT_TRUE(sawRun);
        // A freed record is reused first: no run while the size has one.
        ModelObjectFree(all.back());
        EXPECT_EQ(ModelObjectAllocRun(c.bytes, 16, run), 0u);
        EXPECT_EQ(ModelObjectAlloc(c.bytes), all.back());
        for (void* r : all) ModelObjectFree(r);
    }
    void* none[1];
    EXPECT_EQ(ModelObjectAllocRun(0, 1, none), 0u);
    EXPECT_EQ(ModelObjectAllocRun(513, 1, none), 0u) << "records over 512 bytes come from the heap";
}

// Past its last part the arena hands out heap records; both kinds free correctly and freed part
// records are still reused. The records are not written, so filling the part costs no memory.
TEST(ModelObjectArena, RecordsPastThePartLimitComeFromTheHeap) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    void* first = ModelObjectAlloc(512);
    ASSERT_TRUE(IsModelObjectInPart(first));
    const size_t old = SetModelObjectPartLimit(ModelObjectPartCount());
    std::vector<void*> inPart{first};
    void* outside = nullptr;
    for (int i = 0; i < 200000 && outside == nullptr; ++i) {
        void* r = ModelObjectAlloc(512);
        ASSERT_NE(r, nullptr);
        if (IsModelObjectInPart(r)) inPart.push_back(r);
        else outside = r;
    }
    ASSERT_NE(outside, nullptr) << "a part holds fewer than 200,000 records of 512 bytes";
    EXPECT_GT(inPart.size(), 1000u);
    std::memset(outside, 3, 512);
    ModelObjectFree(outside);
    ModelObjectFree(inPart.back());
    EXPECT_EQ(ModelObjectAlloc(512), inPart.back());
    for (void* r : inPart) ModelObjectFree(r);
    SetModelObjectPartLimit(old);
}

TEST(ModelObjectArena, BlocksResizeWithTheirContents) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    auto* text = static_cast<char*>(ModelObjectRealloc(nullptr, 8));
    ASSERT_TRUE(IsModelObjectInPart(text));
    std::memcpy(text, "abcdefg", 8);
    EXPECT_EQ(ModelObjectRealloc(text, 5), text) << "a smaller size fits where it is";
    text = static_cast<char*>(ModelObjectRealloc(text, 300));
    EXPECT_STREQ(text, "abcdefg");
    text = static_cast<char*>(ModelObjectRealloc(text, 4000));  // out to the heap
    EXPECT_FALSE(IsModelObjectInPart(text));
    EXPECT_STREQ(text, "abcdefg");
    text = static_cast<char*>(ModelObjectRealloc(text, 8000));
    EXPECT_STREQ(text, "abcdefg");
    ModelObjectFree(text);
}

// Objects, owned strings and the delete walk's blocks all through the arena.
TEST(ModelObjectArena, ObjectsMadeAndDeletedThroughTheObjectSystem) {
    if (!ModelObjectArenaOn()) GTEST_SKIP() << "records come from the heap in a sanitizer build";
    LSInit(SysDescList, ModelObjectAlloc, ModelObjectFree, ModelObjectAlloc, ModelObjectRealloc, ModelObjectFree);
    std::vector<LoadSave*> objects;
    for (int i = 0; i < 1000; ++i) {
        LoadSave* o = LSCreateObj(LSTable(), ClassPeriod);
        ASSERT_TRUE(IsModelObjectInPart(o));
        objects.push_back(o);
    }
    char* name = LSCopyString("a period name longer than sixteen bytes");
    EXPECT_TRUE(IsModelObjectInPart(name));
    LSFreeString(name);
    for (LoadSave* o : objects) LSDeleteObj(LSTable(), o, nullptr);
    // The freed records come back for the next objects of the class.
    LoadSave* again = LSCreateObj(LSTable(), ClassPeriod);
    EXPECT_NE(std::find(objects.begin(), objects.end(), again), objects.end());
    LSDeleteObj(LSTable(), again, nullptr);
}

}  // namespace
