// Runs in a process of its own: the object pointer hash is first sized small by another user,
// then a delete walk must still free everything once (the walk records hash slots, so a table
// that doubled under it would lose track of entries).
#include <gtest/gtest.h>

#include <vector>

#include "kernel/objhash.h"
#include "kernel/records.h"
#include "kernel_test_util.h"

namespace {

TEST(ObjHashFresh, DeleteWalkAfterASmallResetFreesEverythingOnce) {
    KernelTable();
    ObjHashReset(4);  // e.g. a small duplication ran first and left the table clean
    ASSERT_EQ(8u, ObjHashCapacity());
    ASSERT_TRUE(ObjHashIsClean());
    Commodity* head = nullptr;
    for (int i = 0; i < 40; ++i) {
        auto* c = Create<Commodity>(ClassCommodity);
        c->name = OwnedString("commodity");
        c->base.base.next = Hdr(head);
        head = c;
    }
    AllocStats before = KernelStats();
    LSDeleteObj(KernelTable(), head, nullptr);
    AllocStats after = KernelStats();
    EXPECT_EQ(40, after.objFrees - before.objFrees);
    EXPECT_EQ(40, after.blockFrees - before.blockFrees - (after.blockAllocs - before.blockAllocs));
    EXPECT_EQ(0, after.wrongFrees);
    EXPECT_TRUE(ObjHashIsClean());
    EXPECT_EQ(0, ObjHashCount());
}

}  // namespace
