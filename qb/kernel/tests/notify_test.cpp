// Change notification: ids and row reuse, class and event filtering, structural classes, bound and
// permanent handlers, and handlers that change the table while a notification runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/notify.h"
#include "kernel/noderecords.h"
#include "kernel_test_util.h"

namespace {

// The context that Count writes to. Both vectors grow together, so the same index in each belongs
// to the same call.
struct Calls {
    std::vector<void*> objects;
    std::vector<ChangeEvent> events;
};

void Count(void* object, void* context, const ChangeEvent* event) {
    auto* c = static_cast<Calls*>(context);
    c->objects.push_back(object);
    // Copies the event itself, so the checks made after the notification do not depend on the
    // pointer.
    c->events.push_back(*event);
}

class Notify : public testing::Test {
protected:
    void SetUp() override {
        KernelTable();
        // The handler table outlives a test, and its rows point at contexts that are locals of the
        // tests. It is therefore cleared before and after, which also makes the ids start at 1
        // again.
        ClearChangeHandlers();
        // The objects are zeroed apart from their class ids, which is what the dispatch goes by in
        // these tests.
        supply.base.base.base.base.classId = ClassSupply;
        arc.base.base.base.classId = ClassArc;
        commodity.base.base.base.classId = ClassCommodity;
    }
    void TearDown() override { ClearChangeHandlers(); }
    Supply supply{};
    Arc arc{};
    Commodity commodity{};
};

TEST_F(Notify, IdsAreRowNumbersAndTheRowFreedLastIsReusedFirst) {
    Calls c;
    // An event mask of 0 asks for no events, so no row is made; the answer 0 is not a valid id.
    EXPECT_EQ(RegisterChangeHandler(ClassNode, Count, &c, 0, 0), 0u);
    const uint32_t a = RegisterChangeHandler(ClassNode, Count, &c, 1, 0);
    const uint32_t b = RegisterChangeHandler(ClassNode, Count, &c, 1, 0);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    UnregisterChangeHandler(a);
    EXPECT_EQ(RegisterChangeHandler(ClassNode, Count, &c, 1, 0), 1u);
    const uint32_t d = RegisterChangeHandler(ClassNode, Count, &c, 1, 0);
    EXPECT_EQ(d, 3u);
    UnregisterChangeHandler(b);
    UnregisterChangeHandler(d);
    // Freed rows come back last in, first out: 2 was freed before 3, so 3 is handed out first.
    EXPECT_EQ(RegisterChangeHandler(ClassNode, Count, &c, 1, 0), 3u);
    EXPECT_EQ(RegisterChangeHandler(ClassNode, Count, &c, 1, 0), 2u);
    UnregisterChangeHandler(0);
    UnregisterChangeHandler(99);
    // Ids 0 and 99 name no row and are ignored, which leaves rows 1, 2 and 3.
    EXPECT_EQ(ChangeHandlerCount(), 3);
}

TEST_F(Notify, ClassAndEventFiltering) {
    Calls nodes, arcs;
    RegisterChangeHandler(ClassNode, Count, &nodes, ChangeFieldChanged, 0);
    // The last argument makes the handler structural, so it also hears of nodes and commodities,
    // but still only for the events in its mask. The arc added below therefore does not reach it.
    RegisterChangeHandler(ClassArc, Count, &arcs, ChangeFieldChanged | ChangeObjDeleted, 1);
    double field = 0;
    NotifyObjChanged(&supply, ChangeFieldChanged, &field);
    NotifyObjChanged(&supply, ChangeObjDeleted, &field);
    NotifyObjChanged(&arc, ChangeObjAdded, nullptr);
    NotifyObjChanged(&commodity, ChangeFieldChanged, nullptr);
    NotifyObjChanged(nullptr, ChangeFieldChanged, nullptr);
    ASSERT_EQ(nodes.objects.size(), 1u);
    EXPECT_EQ(nodes.objects[0], &supply);
    EXPECT_EQ(nodes.events[0].data, &field);
    // The arc handler is also structural: the supply node and the commodity reach it.
    ASSERT_EQ(arcs.objects.size(), 3u);
    EXPECT_EQ(arcs.objects[0], &supply);
    EXPECT_EQ(arcs.objects[1], &supply);
    EXPECT_EQ(arcs.events[1].events, ChangeObjDeleted);
    EXPECT_EQ(arcs.events[1].data, nullptr);  // only field changes carry the address
    EXPECT_EQ(arcs.objects[2], &commodity);
}

TEST_F(Notify, BoundHandlersGoWithTheirContextPermanentOnesStay) {
    Calls bound, permanent, plain;
    // The last two arguments are bound and permanent. A bound row dies with its context, while a
    // permanent one keeps its row.
    RegisterChangeHandlerEx(ClassNode, Count, &bound, 1, 0, 1, 0);
    const uint32_t p = RegisterChangeHandlerEx(ClassNode, Count, &permanent, 1, 0, 1, 1);
    RegisterChangeHandlerEx(ClassNode, Count, &plain, 1, 0, 0, 0);
    ChangeContextDestroyed(&bound);
    ChangeContextDestroyed(&permanent);
    NotifyObjChanged(&arc, ChangeObjAdded, nullptr);  // whatever object: the dead rows are dropped
    EXPECT_EQ(ChangeHandlerCount(), 2);
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    EXPECT_TRUE(bound.objects.empty());
    // The permanent row still counts, yet it is no longer called once its bound context is gone.
    EXPECT_TRUE(permanent.objects.empty());
    EXPECT_EQ(plain.objects.size(), 1u);
    // The ordinary call cannot remove a permanent row, so the count stays at 2.
    UnregisterChangeHandler(p);
    EXPECT_EQ(ChangeHandlerCount(), 2);
    UnregisterAllChangeHandlers();
    EXPECT_EQ(ChangeHandlerCount(), 1);  // the permanent one
    // This clears the permanent row as well, unlike the call before it.
    ClearChangeHandlers();
    EXPECT_EQ(ChangeHandlerCount(), 0);
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    EXPECT_EQ(plain.objects.size(), 1u);
    EXPECT_EQ(RegisterChangeHandler(ClassNode, Count, &plain, 1, 0), 1u);  // a fresh table
}

// The owner of a permanent row takes it back when it goes (the map view at the GUI's teardown); the
// freed row is reused and a wrong id changes nothing.
TEST_F(Notify, PermanentRowsGoOnlyWhenTheirOwnerSaysSo) {
    Calls permanent, plain;
    // Count would write through this null context, so the row has to be gone before the
    // notification further down.
    const uint32_t p = RegisterChangeHandlerEx(ClassNode, Count, nullptr, 1, 0, 0, 1);
    RegisterChangeHandlerEx(ClassNode, Count, &plain, 1, 0, 0, 0);
    UnregisterPermanentChangeHandler(0);
    UnregisterPermanentChangeHandler(99);
    EXPECT_EQ(ChangeHandlerCount(), 2);
    UnregisterPermanentChangeHandler(p);
    EXPECT_EQ(ChangeHandlerCount(), 1);
    UnregisterPermanentChangeHandler(p);  // twice: nothing more
    EXPECT_EQ(ChangeHandlerCount(), 1);
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    EXPECT_EQ(plain.objects.size(), 1u);
    // Getting the same id back shows that the row was really freed and not just silenced.
    EXPECT_EQ(RegisterChangeHandlerEx(ClassNode, Count, &permanent, 1, 0, 0, 1), p);
}

// A handler whose context is heap memory that it frees, unregistering itself, during dispatch.
struct SelfRemoving {
    uint32_t id = 0;
    int* calls;
};

void RemoveSelf(void*, void* context, const ChangeEvent*) {
    auto* s = static_cast<SelfRemoving*>(context);
    ++*s->calls;
    // The id is read from the context, so the row must be unregistered before the context is
    // deleted. The dispatcher may not use the context again after this handler returns.
    UnregisterChangeHandler(s->id);
    delete s;
}

// Holds the id of the handler to remove and the owner of its context, so that one call can end
// both.
struct Remover {
    uint32_t victim = 0;
    std::unique_ptr<SelfRemoving>* victimContext = nullptr;
    int calls = 0;
};

void RemoveOther(void*, void* context, const ChangeEvent*) {
    auto* r = static_cast<Remover*>(context);
    ++r->calls;
    // Runs again on the second notification, when the victim's row is already free, and must then
    // change nothing.
    UnregisterChangeHandler(r->victim);
    r->victimContext->reset();  // its context is gone too
}

void MustNotRun(void*, void*, const ChangeEvent*) { ADD_FAILURE() << "a removed handler was called"; }

TEST_F(Notify, HandlersMayUnregisterThemselvesAndOthersDuringDispatch) {
    int selfCalls = 0;
    // A plain new, because RemoveSelf deletes the object itself.
    auto* self = new SelfRemoving{0, &selfCalls};
    self->id = RegisterChangeHandler(ClassNode, RemoveSelf, self, 1, 0);
    Remover remover;
    RegisterChangeHandler(ClassNode, RemoveOther, &remover, 1, 0);
    auto victim = std::make_unique<SelfRemoving>();
    // Registered after the remover, so the pass has not reached this row when it is removed. A
    // call to it would fail the test.
    remover.victim = RegisterChangeHandler(ClassNode, MustNotRun, victim.get(), 1, 0);
    remover.victimContext = &victim;
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(remover.calls, 2);
    // Only the remover is left of the three; it ran in both notifications, the first handler just
    // once.
    EXPECT_EQ(ChangeHandlerCount(), 1);
}

struct Registrar {
    int calls = 0;
    Calls late;
};

void RegisterMany(void*, void* context, const ChangeEvent*) {
    auto* r = static_cast<Registrar*>(context);
    // Only the first call registers, so a repeated notification would not add another 301 rows.
    if (r->calls++ > 0) return;
    // Enough rows to move the table while this notification walks it.
    for (int i = 0; i < 300; ++i) RegisterChangeHandler(ClassArc, Count, &r->late, 1, 0);
    // The 300 rows above listen for arcs and ignore the supply node. This one matches and lies
    // behind them, so the pass reaches it only if it goes on to rows added while it runs.
    RegisterChangeHandler(ClassNode, Count, &r->late, 1, 0);
}

TEST_F(Notify, HandlersRegisteredDuringDispatchAreReachedInTheSamePass) {
    Registrar r;
    RegisterChangeHandler(ClassNode, RegisterMany, &r, 1, 0);
    NotifyObjChanged(&supply, ChangeFieldChanged, nullptr);
    EXPECT_EQ(r.late.objects.size(), 1u);
    // The registrar, the 300 arc rows and the late node row: 1 + 300 + 1 = 302.
    EXPECT_EQ(ChangeHandlerCount(), 302);
}

}  // namespace
