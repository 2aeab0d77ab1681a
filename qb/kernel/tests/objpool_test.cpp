// The object memory pool: size classes, chunk growth, the search around a class on release, chunks
// returned when their last object goes, and objects made through the object system with the pool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/objpool.h"

namespace {

// An object header of a class for PoolFree (the class decides the size it starts from).
void* NewObject(size_t size, int32_t classId) {
    void* p = PoolAlloc(size);
    std::memcpy(p, &classId, sizeof classId);
    return p;
}

class ObjPoolTest : public testing::Test {
protected:
    static void SetUpTestSuite() { LSInit(SysDescList, PoolAlloc, PoolFree, std::malloc, std::realloc, std::free); }
};

int32_t SizeOf(int32_t classId) {
    const int32_t s = LSTable()[classId].desc->instanceSize;
    return s < 0 ? -s : s;
}

TEST_F(ObjPoolTest, SizeClassesAndChunkGrowth) {
    ASSERT_EQ(PoolChunkCount(), 0u);
    std::vector<void*> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(NewObject(100, -1));
    EXPECT_TRUE(PoolHolds(13, objects[0]));  // 104-byte slots
    EXPECT_EQ(PoolClassState(13).chunks, 1u);
    EXPECT_EQ(PoolChunkBytes(), 4u * 104u);
    objects.push_back(NewObject(100, -1));
    const PoolClassInfo grown = PoolClassState(13);
    EXPECT_EQ(grown.chunks, 2u);
    EXPECT_EQ(grown.firstChunkSlots, 9u);  // 1024 / 104
    EXPECT_EQ(grown.nextChunkBytes, 2048u);
    // Slots are 8-byte aligned and distinct.
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects[i]) % 8, 0u);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(objects[i], objects[j]);
    }
    // A slot freed in the full first chunk puts that chunk first again, and is handed out again.
    void* again = objects.front();
    PoolFree(again);
    objects.front() = NewObject(100, -1);
    EXPECT_EQ(objects.front(), again);
    for (void* p : objects) PoolFree(p);
    EXPECT_EQ(PoolClassState(13).chunks, 0u);
    EXPECT_EQ(PoolClassState(13).nextChunkBytes, 512u);
    EXPECT_EQ(PoolChunkCount(), 0u);
    EXPECT_EQ(PoolChunkBytes(), 0u);
}

TEST_F(ObjPoolTest, RecordsLargerThanTheirClassAreFoundAround) {
    // A class of at most 216 bytes, allocated 40 bytes larger: five classes up.
    int32_t cls = -1;
    for (int32_t c = 0; c < ClassCount && cls < 0; ++c)
        if (LSTable()[c].desc != nullptr && SizeOf(c) > 16 && SizeOf(c) <= 216) cls = c;
    ASSERT_GE(cls, 0);
    std::vector<void*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(NewObject(static_cast<size_t>(SizeOf(cls)) + 40, cls));
    for (int i = 0; i < 50; ++i) objects.push_back(NewObject(static_cast<size_t>(SizeOf(cls)), cls));
    // Larger than every class: the system allocator both ways.
    objects.push_back(NewObject(300, cls));
    EXPECT_GT(PoolChunkCount(), 1u);
    for (size_t i = 0; i < objects.size(); i += 2) PoolFree(objects[i]);
    for (size_t i = 1; i < objects.size(); i += 2) PoolFree(objects[i]);
    EXPECT_EQ(PoolChunkCount(), 0u);
}

TEST_F(ObjPoolTest, ObjectSystemOnThePool) {
    std::vector<LoadSave*> objects;
    for (int i = 0; i < 2000; ++i) objects.push_back(LSCreateObj(LSTable(), i % 2 ? ClassWorking : ClassPeriod));
    EXPECT_GT(PoolChunkCount(), 2u);
    for (LoadSave* o : objects) EXPECT_EQ(o->classId == ClassWorking || o->classId == ClassPeriod, true);
    for (LoadSave* o : objects) LSDeleteObj(LSTable(), o, nullptr);
    PoolFree(nullptr);
    EXPECT_EQ(PoolChunkCount(), 0u);
}

}  // namespace
