// Periods, naming, arcs through blocks and deletion on a small hand-built model: bucket lists kept
// in step by insert/delete, the checked period operations and their messages, unique names,
// distance, FindArc across a block border, the change events of DeleteNode and the field copy of a
// block bucket.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "fields_env.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/bucketcursor.h"
#include "kernel/checks.h"
#include "kernel/computed.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/delete.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "kernel_test_util.h"

namespace {

// Views any list record through its Link prefix to reach next and prev. The cast is unchecked, so
// the object must begin with a Link, as periods, buckets and view entries do here.
Link* Lk(void* o) { return static_cast<Link*>(o); }

// Fixture with a fresh hand-built model for each test: a root with a top graph, a block tree and
// periods P1 to P3, the first one current. The helpers link records straight into the lists
// instead of going through the period operations under test, so the tests start from a state those
// operations did not produce. Periods must be added before nodes and arcs, because buckets are
// made for the periods that exist at that moment.
class PeriodsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FieldsReady();
        root = Create<Root>(ClassRoot);
        root->topGraph = Create<Graph>(ClassGraph);
        root->blockTree = Create<BlockTree>(ClassBlockTree);
        SetCurrentModelRoot(root);
        // AddPeriod does not touch currentPeriod, so it is set by hand once the list is filled.
        for (const char* n : {"P1", "P2", "P3"}) AddPeriod(n);
        root->currentPeriod = root->firstPeriod;
    }
    void TearDown() override {
        // Handlers registered by a test go first, so none stays registered for the next test.
        ClearChangeHandlers();
        // The index is dropped by way of the root, so this has to happen while the root still
        // exists.
        DropSetIndex(root);
        SetCurrentModelRoot(nullptr);
        LSDeleteObj(KernelTable(), root, nullptr);
        // The indexed commodity and attach points outlive the model, as in a model root's walk.
        for (LoadSave* o : indexed) {
            // All marks and commodity pointers are cleared in this first pass, before anything is
            // deleted in the second. Wire stores the commodity ahead of its attach points, so it
            // is deleted first, and an attach that still pointed at it would hold a freed address.
            // Only the indexed bit is removed; the other walk bits keep their values.
            o->walk &= static_cast<uint8_t>(~LSWalkIndexed);
            if (o->classId == ClassAttach) reinterpret_cast<Attach*>(o)->commodity = nullptr;
        }
        for (LoadSave* o : indexed) LSDeleteObj(KernelTable(), o, nullptr);
    }
    // A commodity with its output and input attach points, indexed as the model keeps them.
    Commodity* Wire(Attach** out, Attach** in) {
        // Both attach points refer to the same commodity, and only the input one has its direction
        // set to 1. The three records are put into the indexed list as well, which makes TearDown
        // responsible for deleting them.
        auto* c = Create<Commodity>(ClassCommodity);
        *out = Create<Attach>(ClassAttach);
        (*out)->commodity = c;
        *in = Create<Attach>(ClassAttach);
        (*in)->commodity = c;
        (*in)->direction = 1;
        for (LoadSave* o : {Hdr(c), Hdr(*out), Hdr(*in)}) {
            o->walk |= LSWalkIndexed;
            indexed.push_back(o);
        }
        return c;
    }
    // Records made by Wire, in creation order. They are not linked under the root, so TearDown
    // deletes them separately after it.
    std::vector<LoadSave*> indexed;
    // Appends a period by raw list insertion, where a null reference means the end, and counts it
    // by hand. Owners that already exist get no bucket for it and views get no entry, unlike with
    // InsertPeriod.
    void AddPeriod(const char* name) {
        auto* p = Create<Period>(ClassPeriod);
        p->name = OwnedString(name);
        p->base.owner = Hdr(root);
        InsertLinkBefore(reinterpret_cast<LoadSave**>(&root->lastPeriod), reinterpret_cast<LoadSave**>(&root->firstPeriod),
                         Hdr(p), nullptr);
        root->periodCount++;
    }
    // One bucket per period; bucket k carries k in its flag word's high bits as a marker.
    template <typename Owner>
    void AddBuckets(Owner* owner, int32_t cls) {
        for (uint32_t k = 0; k < root->periodCount; ++k) {
            auto* b = reinterpret_cast<Bucket*>(LSCreateObj(KernelTable(), cls));
            b->owner = Hdr(owner);
            // Markers start at 1, so the three default periods give 1, 2, 3. A bucket copied by a
            // period insert repeats the marker of its source, which lets the tests see which
            // period it was copied from.
            b->base.flags = (k + 1) << 20;
            InsertLinkBefore(reinterpret_cast<LoadSave**>(&owner->lastBucket),
                             reinterpret_cast<LoadSave**>(&owner->firstBucket), Hdr(b), nullptr);
        }
        // The first bucket becomes current whatever period the root has current, so owners built
        // here agree with the root only while the first period is current.
        owner->currentBucket = owner->firstBucket;
    }
    // T must be the record type that belongs to cls, and it must begin with a Node because the
    // result is also used through a Node pointer. The bucket class is looked up from the new
    // object, so supplies, demands and blocks each get their own kind. Without a graph argument
    // the node goes into the top graph.
    template <typename T = Supply>
    T* AddNode(int32_t cls, const char* name, Graph* g = nullptr) {
        auto* n = Create<T>(cls);
        Node* node = reinterpret_cast<Node*>(n);
        node->name = OwnedString(name);
        AddBuckets(node, GetObjBucketClass(Hdr(n)));
        AddNodeToGraph(g ? g : root->topGraph, node);
        return n;
    }
    // The record is created with the class passed in, so a call with ClassBALink gives a full
    // border link behind the AttachLink pointer, and the caller may cast it back.
    AttachLink* AddLink(Node* node, Attach* attach, int32_t cls = ClassAttachLink) {
        auto* l = Create<AttachLink>(cls);
        l->attach = attach;
        l->node = node;
        InsertLinkBefore(reinterpret_cast<LoadSave**>(&node->attachLast), reinterpret_cast<LoadSave**>(&node->attachFirst),
                         Hdr(l), nullptr);
        return l;
    }
    // Arcs own one bucket per period just as nodes do. Both ends are set before LinkArc is called,
    // so it receives a complete arc.
    Arc* AddArc(AttachLink* from, AttachLink* to, Graph* g = nullptr) {
        auto* a = Create<Arc>(ClassArc);
        AddBuckets(a, ClassArcBkt);
        a->fromLink = from;
        a->toLink = to;
        LinkArc(g ? g : root->topGraph, a);
        return a;
    }
    // Reads the markers in list order, which shows the number of buckets, their order and their
    // source in one vector. Going through VirtFirstBucket lets it take an owner of any
    // bucket-carrying class.
    std::vector<uint32_t> Markers(LoadSave* owner) {
        std::vector<uint32_t> out;
        for (LoadSave* b = VirtFirstBucket(owner); b; b = Lk(b)->next)
            out.push_back(reinterpret_cast<Element*>(b)->flags >> 20);
        return out;
    }
    // The period is named but has no owner and is in no list yet; InsertPeriod does the linking.
    Period* NewPeriod(const char* name) {
        auto* p = Create<Period>(ClassPeriod);
        p->name = OwnedString(name);
        return p;
    }

    Root* root = nullptr;
};

TEST_F(PeriodsTest, LookupsByIndexAndName) {
    // An unknown name gives the period count, 3 here, which is one past the last valid index. A
    // null name gives 0xFFFFFFFF instead, so a caller that tests for failure has to allow for
    // both.
    EXPECT_EQ(3u, GetPeriodIndexByName("nope"));
    EXPECT_EQ(0xFFFFFFFFu, GetPeriodIndexByName(nullptr));
    EXPECT_EQ(1u, GetPeriodIndexByName("P2"));
    // Valid indexes run from 0 to 2; the count itself already gives null.
    EXPECT_EQ(nullptr, GetPeriodAt(3));
    EXPECT_STREQ("P3", GetPeriodAt(2)->name);
    EXPECT_EQ(nullptr, FindPeriodByName("nope"));
}

// The cursors answer what the walks from the start answer, whatever the order of the look-ups:
// forwards, backwards, nearer the start than the last one, past the end and back, and on an owner
// with fewer buckets than periods.
TEST_F(PeriodsTest, CursorsGiveWhatTheWalksFromTheStartGive) {
    // The extra periods come before the nodes, so both nodes start with seven buckets.
    for (const char* n : {"P4", "P5", "P6", "P7"}) AddPeriod(n);
    Node* full = &AddNode(ClassSupply, "Full")->base;
    Node* shortOne = &AddNode(ClassSupply, "Short")->base;
    // Short keeps its first three buckets only.
    while (BucketIndex(reinterpret_cast<Bucket*>(shortOne->lastBucket)) > 2) {
        // Removes buckets from the end until the last one has index 2. Each is unlinked before it
        // is deleted, so that the owner's last pointer and the neighbour's next do not keep a
        // freed address. The current bucket is the first one and is not affected.
        auto* last = reinterpret_cast<Bucket*>(shortOne->lastBucket);
        UnlinkLink(reinterpret_cast<LoadSave**>(&shortOne->firstBucket), reinterpret_cast<LoadSave**>(&shortOne->lastBucket),
                   Hdr(last));
        LSDeleteObj(KernelTable(), Hdr(last), nullptr);
    }
    // With seven periods the valid indexes are 0 to 6. The values 7, 8, 9 and -1 test both ends,
    // the repeated 3 tests a look-up at the remembered place, and the jumps back to 0 test a
    // restart.
    const std::vector<int32_t> orders[] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {6, 5, 4, 3, 2, 1, 0, -1},
        {5, 1, 6, 0, 3, 3, 2, 9, 4, 7, 2},
        {2, 8, 2, 7, 6, 0, 6},
    };
    for (const auto& order : orders) {
        // Period names of buckets met in this order, switching owners half way.
        BucketPeriodMemo names;
        for (size_t i = 0; i < order.size(); ++i) {
            // In the second order, 6, 5, 4, 3 are looked up on Full and 2, 1, 0, -1 on Short. The
            // one memo must therefore notice that the owner changed. Look-ups outside the list
            // give no bucket and are skipped.
            Bucket* b = OwnerBucketAt(Hdr(i < order.size() / 2 ? full : shortOne), order[i]);
            if (b != nullptr) {
                EXPECT_EQ(GetBucketPeriodName(b), names.nameOf(b)) << order[i];
            }
        }
        // The cursors live through a whole order, so each look-up starts from the place the last
        // one left behind. The shared one is asked for both owners in turn at every step, and the
        // one without an owner must answer null for every index.
        BucketCursor fullAt(Hdr(full)), shortAt(Hdr(shortOne)), none;
        BucketCursors many;
        PeriodCursor periods(root);
        for (const int32_t k : order) {
            EXPECT_EQ(OwnerBucketAt(Hdr(full), k), fullAt.at(k)) << k;
            EXPECT_EQ(OwnerBucketAt(Hdr(shortOne), k), shortAt.at(k)) << k;
            EXPECT_EQ(OwnerBucketAt(Hdr(shortOne), k), many.at(Hdr(shortOne), k)) << k;
            EXPECT_EQ(OwnerBucketAt(Hdr(full), k), many.at(Hdr(full), k)) << k;
            // PeriodAt takes an unsigned index, so -1 would turn into a huge number; the expected
            // null for negative indexes is given directly.
            EXPECT_EQ(k < 0 ? nullptr : PeriodAt(root, static_cast<uint32_t>(k)), periods.at(k)) << k;
            EXPECT_EQ(nullptr, none.at(k));
        }
    }
}

TEST_F(PeriodsTest, InsertBeforeFirstCopiesTheFirstBucketEverywhere) {
    Supply* n = AddNode(ClassSupply, "S");
    Period* p = NewPeriod("P0");
    // The last argument chooses the side: true puts the new period before the reference, false
    // after it.
    InsertPeriod(p, root->firstPeriod, true);
    EXPECT_EQ(p, root->firstPeriod);
    EXPECT_EQ(4u, root->periodCount);
    // Marker 1 appears twice because the bucket for P0 is a copy of the one for P1.
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 2, 3}), Markers(Hdr(n)));
    // Ordinals are renumbered from 0 along the list, so the former third period moves from place 2
    // to 3.
    EXPECT_EQ(0u, p->ordinal);
    EXPECT_EQ(3u, root->lastPeriod->ordinal);
    // The new bucket is a separate record owned by the node.
    EXPECT_NE(n->base.firstBucket, reinterpret_cast<Bucket*>(Lk(n->base.firstBucket)->next));
    EXPECT_EQ(Hdr(n), n->base.firstBucket->owner);
}

// A period placed after another starts as a copy of it, while the reference keeps its own bucket
// records: the sets that hold them and the current bucket stay with the reference's period.
TEST_F(PeriodsTest, InsertAfterMiddleLinksBothWays) {
    Supply* n = AddNode(ClassSupply, "S");
    Period* mid = GetPeriodAt(1);
    LoadSave* held = GetObjBucketForPeriod(Hdr(n), mid);
    Set* set = CreateSet(root, "U", LinkSet, 0);
    ASSERT_TRUE(AddToSet(set, held));
    MakePeriodCurrent(mid);
    Period* p = NewPeriod("Pm");
    InsertPeriod(p, mid, false);
    EXPECT_EQ(Hdr(p), Lk(mid)->next);
    EXPECT_EQ(Hdr(p), Lk(GetPeriodAt(3))->prev);
    EXPECT_EQ(2u, GetPeriodIndexByName("Pm"));
    // The markers cannot tell which of the two 2s is the original and which the copy. That is why
    // the record itself is compared with the held pointer next, in the period, in the set and as
    // the current bucket.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2, 3}), Markers(Hdr(n)));
    EXPECT_EQ(held, GetObjBucketForPeriod(Hdr(n), mid));
    EXPECT_TRUE(SetContains(set, held));
    EXPECT_FALSE(SetContains(set, GetObjBucketForPeriod(Hdr(n), p)));
    EXPECT_EQ(held, Hdr(n->base.currentBucket));
    // After the last period the copy is appended.
    Period* end = NewPeriod("End");
    // The list is now P1, P2, Pm, P3, so index 3 is the last period and the copy repeats marker 3.
    InsertPeriod(end, root->lastPeriod == p ? p : GetPeriodAt(3), false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2, 3, 3}), Markers(Hdr(n)));
    EXPECT_EQ(end, root->lastPeriod);
}

TEST_F(PeriodsTest, DeletingTheCurrentPeriodMakesItsPredecessorCurrent) {
    Supply* n = AddNode(ClassSupply, "S");
    MakePeriodCurrent(GetPeriodAt(1));
    EXPECT_EQ(1u, root->currentPeriodIndex);
    // Making a period current moves the current bucket of the nodes too: P2 has index 1 and marker
    // 2.
    EXPECT_EQ(2u, reinterpret_cast<Element*>(n->base.currentBucket)->flags >> 20);
    DeletePeriod(root, GetPeriodAt(1));
    // With P2 gone the current period falls back to P1, so the index drops from 1 to 0 and the
    // node's current bucket from marker 2 to 1. Period, index and bucket have to move together, or
    // values would be read from different periods.
    EXPECT_STREQ("P1", root->currentPeriod->name);
    EXPECT_EQ(0u, root->currentPeriodIndex);
    EXPECT_EQ(2u, root->periodCount);
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), Markers(Hdr(n)));
    EXPECT_EQ(1u, reinterpret_cast<Element*>(n->base.currentBucket)->flags >> 20);
}

TEST_F(PeriodsTest, RenameRefusesAnotherPeriodsName) {
    Period* p = GetPeriodAt(0);
    // Renaming a period to the name it already has succeeds here, while RenamePeriodChecked treats
    // that name as taken.
    EXPECT_TRUE(RenamePeriod(p, "P1"));
    EXPECT_FALSE(RenamePeriod(p, "P2"));
    EXPECT_STREQ("P1", p->name);
    EXPECT_TRUE(RenamePeriod(p, "Jan"));
    EXPECT_STREQ("Jan", p->name);
}

TEST_F(PeriodsTest, ViewsKeepOneEntryPerPeriod) {
    auto* v = Create<View>(ClassView);
    // The view is hooked in after the periods and has no entries for P1 to P3, so the only entry
    // to expect after the insert is the one for P4.
    root->viewFirst = root->viewLast = v;
    Period* p = NewPeriod("P4");
    InsertPeriod(p, nullptr, true);
    ASSERT_NE(nullptr, v->skeletonFirst);
    EXPECT_EQ(p, v->skeletonFirst->period);
    DeletePeriod(root, p);
    EXPECT_EQ(nullptr, v->skeletonFirst);
}

// A view lists its period entries in period order, whether a period is inserted before or after
// its reference, appended, or renamed; a rename keeps the hidden mark the view stored.
TEST_F(PeriodsTest, ViewEntriesFollowThePeriodOrder) {
    // The view joins a model that already has periods, so its entries for them are made by hand in
    // the loop below, in period order.
    auto* v = Create<View>(ClassView);
    root->viewFirst = root->viewLast = v;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next)) AddPeriodToViews(root, p, nullptr);
    auto viewOrder = [&] {
        std::string names;
        for (PSkeleton* e = v->skeletonFirst; e; e = reinterpret_cast<PSkeleton*>(Lk(e)->next))
            names += std::string(e->period->name) + (e->ignore ? "(hidden) " : " ");
        return names;
    };
    // Writes the model in the same format as viewOrder, so that one string comparison covers
    // names, order and hidden marks.
    auto modelOrder = [&] {
        std::string names;
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next))
            names += std::string(p->name) + (p->ignore ? "(hidden) " : " ");
        return names;
    };
    Period* p2 = GetPeriodAt(1);
    Period* before = NewPeriod("B");
    // Marked hidden before the insert, so the view entry has to take the mark over when it is
    // created.
    before->ignore = 1;
    InsertPeriod(before, p2, true);
    InsertPeriod(NewPeriod("A"), p2, false);
    InsertPeriod(NewPeriod("Last"), nullptr, false);
    EXPECT_TRUE(RenamePeriod(GetPeriodAt(0), "Jan"));
    EXPECT_TRUE(RenamePeriod(p2, "Feb"));
    // P1 P2 P3 becomes P1 B P2 P3, then P1 B P2 A P3, then Last is appended because the reference
    // is null; the renames leave the order alone.
    EXPECT_EQ("Jan B(hidden) Feb A P3 Last ", modelOrder());
    EXPECT_EQ(modelOrder(), viewOrder());
    // The view hides Feb while the model shows it: the view's mark outlives a rename.
    for (PSkeleton* e = v->skeletonFirst; e; e = reinterpret_cast<PSkeleton*>(Lk(e)->next))
        if (e->period == p2) e->ignore = 1;
    EXPECT_TRUE(RenamePeriod(p2, "February"));
    // Only the view entry was marked, and the period's own ignore stays 0. A rename that rebuilt
    // the entry from the period would lose the mark.
    EXPECT_EQ("Jan B(hidden) February(hidden) A P3 Last ", viewOrder());
}

// The checked operations report through the logged message dialog; the tests read the log.
class PeriodOpsTest : public PeriodsTest {
protected:
    // The process id in the file name keeps test processes running side by side from reading each
    // other's log. An earlier log is closed and an old file removed before the new one is opened,
    // so the text starts empty.
    void SetUp() override {
        PeriodsTest::SetUp();
        logPath = "/tmp/periodops_" + std::to_string(::getpid()) + ".log";
        std::remove(logPath.c_str());
        CloseLogForTests();
        ASSERT_EQ(1, InitLog(logPath.c_str()));
    }
    void TearDown() override {
        CloseLogForTests();
        std::remove(logPath.c_str());
        // The hooks and the length limit are shared by the whole process, so they are put back
        // before the next test can see them.
        PeriodHooks() = PeriodServiceHooks{};
        SetMaxStringLength(256);
        PeriodsTest::TearDown();
    }
    // The log text written since the last call.
    std::string Messages() {
        // Reads the whole file again and returns the part beyond what was seen before, so each
        // call consumes the messages. The minimum keeps substr from throwing if the file is
        // shorter than last time.
        std::ifstream in(logPath);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        std::string fresh = text.substr(std::min(seen, text.size()));
        seen = text.size();
        return fresh;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(Lk(p)->next)) out.push_back(p->name);
        return out;
    }
    std::string logPath;
    size_t seen = 0;
};

const char* const kUniqueMessage = "Period names must be unique. Please choose a unique name.";

TEST_F(PeriodOpsTest, AddFromDialogPlacesTheNewPeriodAndMakesItsSuccessorCurrent) {
    Supply* n = AddNode(ClassSupply, "S");
    // After the last period: the new period itself becomes current.
    Period* p4 = AddPeriodFromDialog("  P4 ", GetPeriodAt(2));
    ASSERT_NE(nullptr, p4);
    // The blanks around the name are stripped before it is stored.
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3", "P4"}), Names());
    EXPECT_EQ(p4, root->currentPeriod);
    EXPECT_EQ(3u, root->currentPeriodIndex);
    // The new period starts with a copy of the bucket of P3, the period it was placed after.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 3}), Markers(Hdr(n)));
    EXPECT_EQ(Hdr(n->base.currentBucket), GetObjBucketForPeriod(Hdr(n), p4));
    // After a middle period: the period after the new one becomes current.
    Period* q = AddPeriodFromDialog("Q", GetPeriodAt(0));
    ASSERT_NE(nullptr, q);
    EXPECT_EQ((std::vector<std::string>{"P1", "Q", "P2", "P3", "P4"}), Names());
    EXPECT_STREQ("P2", root->currentPeriod->name);
    // Q takes index 1, so its successor P2 moves to index 2 and becomes current, replacing P4.
    EXPECT_EQ(2u, root->currentPeriodIndex);
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 2, 3, 3}), Markers(Hdr(n)));
    EXPECT_EQ(Hdr(n->base.currentBucket), GetObjBucketForPeriod(Hdr(n), root->currentPeriod));
    // Covers both adds, since the log was not read in between: a successful add writes no message.
    EXPECT_EQ("", Messages());
}

// The dialog's add refuses what the rename refuses: a duplicate name or one too long to reload.
TEST_F(PeriodOpsTest, AddFromDialogRefusals) {
    struct Case {
        int limit;
        QString name;
        const char* message;  // null: refused silently
        bool added;
    };
    // The smaller of the set limit and 255 applies, and a name of exactly that length is accepted.
    // At limit 256 a name of 255 characters passes and 256 is refused; at limit 40, 40 passes and
    // 41 is refused. Names of blanks alone are dropped without a message.
    const Case cases[] = {
        {256, "   ", nullptr, false},
        {256, QString(QChar(0)) + "P9", "Invalid period name.", false},
        {256, "P2", kUniqueMessage, false},
        {256, " P2 ", kUniqueMessage, false},
        // The file's limit of 255 is the tighter one and the message names it.
        {256, QString(256, 'p'), "Period names must be shorter than 255 characters. Please choose another.", false},
        {256, QString(255, 'p'), nullptr, true},
        {1000, QString(300, 'p'), "Period names must be shorter than 255 characters. Please choose another.", false},
        {40, QString(41, 'p'), "Period names must be shorter than 40 characters. Please choose another.", false},
        {40, QString(40, 'p'), nullptr, true},
    };
    for (const Case& c : cases) {
        SetMaxStringLength(c.limit);
        Period* p = AddPeriodFromDialog(c.name, GetPeriodAt(2));
        std::string messages = Messages();
        EXPECT_EQ(c.added, p != nullptr) << c.name.toStdString();
        if (c.message) {
            EXPECT_NE(std::string::npos, messages.find(c.message)) << c.name.toStdString() << "\n" << messages;
        } else {
            EXPECT_EQ("", messages) << c.name.toStdString();
        }
        // An accepted period is removed again, so every case starts from the same three. For the
        // refused cases the comparison of names shows that nothing was inserted.
        if (p) DeletePeriod(root, p);
        EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3"}), Names());
    }
}

TEST_F(PeriodOpsTest, RenameChecked) {
    struct Case {
        int limit;
        QString name;
        const char* message;
        const char* result;  // the first period's name afterwards
    };
    // Each case starts with the first period named P1, so a result of P1 means the refused name
    // left the old one in place.
    const Case cases[] = {
        {256, "P1", kUniqueMessage, "P1"},  // its own name counts as taken
        {256, "P2", kUniqueMessage, "P1"},
        {256, " \t", "Invalid period name. Original name is restored.", "P1"},
        {40, QString(40, 'j'), nullptr, "jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj"},
        // Blanks are stripped before the uniqueness test but count for the length.
        {40, " " + QString(40, 'j'), "Period names must be shorter than 40 characters. Please choose another.", "P1"},
        {256, " Jan ", nullptr, "Jan"},
    };
    // Static because the handler is a lambda without captures and could not reach a local counter
    // otherwise.
    static int notified = 0;
    RegisterChangeHandlerEx(ClassPeriod, [](void*, void*, const ChangeEvent*) { ++notified; }, nullptr, 0xFFFFFFFFu,
                            0, 0, 0);
    for (const Case& c : cases) {
        LSSetString(&root->firstPeriod->name, "P1");
        SetMaxStringLength(c.limit);
        // Cleared after the name has been reset, so that only events from the checked rename are
        // counted: one on success, none on refusal.
        notified = 0;
        bool ok = RenamePeriodChecked(c.name, root->firstPeriod);
        std::string messages = Messages();
        EXPECT_EQ(c.message == nullptr, ok) << c.name.toStdString();
        EXPECT_EQ(ok ? 1 : 0, notified) << c.name.toStdString();
        if (c.message) {
            EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
        }
        EXPECT_STREQ(c.result, root->firstPeriod->name);
    }
    // A null period is refused with the same message as a blank name.
    EXPECT_FALSE(RenamePeriodChecked("X", nullptr));
    EXPECT_NE(std::string::npos, Messages().find("Invalid period name. Original name is restored."));
}

TEST_F(PeriodOpsTest, DeletableChecks) {
    const std::string onlyShown = "You cannot delete period P1 because it is the only shown period.  Use Show/Hide "
                                  "Fields to show another period before deleting this period.";
    EXPECT_FALSE(CheckPeriodDeletable(nullptr));
    EXPECT_NE(std::string::npos, Messages().find("No period to delete. Please select a period."));
    // Two periods hidden: the shown one may not go, a hidden one may.
    GetPeriodAt(1)->ignore = 1;
    GetPeriodAt(2)->ignore = 1;
    EXPECT_FALSE(CheckPeriodDeletable(GetPeriodAt(0)));
    EXPECT_NE(std::string::npos, Messages().find(onlyShown));
    EXPECT_TRUE(CheckPeriodDeletable(GetPeriodAt(1)));
    // An allowed deletion writes nothing; the earlier messages were already consumed by the calls
    // above.
    EXPECT_EQ("", Messages());
    // The hidden list is brought up to date first.
    static Root* model = nullptr;
    // The hook's lambda captures nothing and reaches the model through this static pointer, which
    // is set again on each run.
    model = root;
    // The hook shows P2 again. P1 then is no longer the only shown period, so the check below can
    // succeed only if the hook runs before the shown periods are counted.
    PeriodHooks().pruneHiddenPeriodList = [] { reinterpret_cast<Period*>(Lk(model->firstPeriod)->next)->ignore = 0; };
    EXPECT_TRUE(CheckPeriodDeletable(GetPeriodAt(0)));
    PeriodHooks().pruneHiddenPeriodList = nullptr;
    // Deleted from the end, so that index 1 still means P2 for the second call.
    DeletePeriod(root, GetPeriodAt(2));
    DeletePeriod(root, GetPeriodAt(1));
    EXPECT_FALSE(CheckPeriodDeletable(GetPeriodAt(0)));
    EXPECT_NE(std::string::npos, Messages().find("Cannot delete last period."));
    EXPECT_EQ(1u, root->periodCount);
}

// Each hook appends one letter, so the string records which hooks ran, how often and in what
// order. It is global because the lambdas capture nothing.
std::string g_hookCalls;
TEST_F(PeriodOpsTest, DeleteAndRefreshClosesQueriesFirstThenRefreshesTheWindows) {
    Supply* n = AddNode(ClassSupply, "S");
    g_hookCalls.clear();
    PeriodHooks().closeAllQueries = [] { g_hookCalls += "q"; };
    PeriodHooks().refreshPeriodLists = [] { g_hookCalls += "l"; };
    PeriodHooks().fillPeriodTabBar = [] { g_hookCalls += "t"; };
    PeriodHooks().applyDisplayFilters = [] { g_hookCalls += "f"; };
    PeriodHooks().repaintNetworkDisplay = [] { g_hookCalls += "r"; };
    DeletePeriodAndRefresh(GetPeriodAt(0));
    // Queries are closed first, then come the period lists, the tab bar, the display filters and
    // last the repaint.
    EXPECT_EQ("qltfr", g_hookCalls);
    EXPECT_EQ((std::vector<std::string>{"P2", "P3"}), Names());
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), Markers(Hdr(n)));
    // The first period has no predecessor to fall back on, so the one that is now first, P2,
    // becomes current.
    EXPECT_EQ(root->firstPeriod, root->currentPeriod);
}

// Inserting before the current period moves its index with it, so objects made afterwards take
// their current bucket in the same period as the others.
TEST_F(PeriodsTest, InsertBeforeTheCurrentPeriodKeepsItsIndexInStep) {
    Supply* old = AddNode(ClassSupply, "Old");
    MakePeriodCurrent(GetPeriodAt(1));
    InsertPeriod(NewPeriod("P0"), root->firstPeriod, true);
    EXPECT_STREQ("P2", root->currentPeriod->name);
    // P2 was at index 1 and P0 went in before it, so the index becomes 2 although the current
    // period is the same.
    EXPECT_EQ(2u, root->currentPeriodIndex);
    EXPECT_EQ(2u, GetBucketIndex(old->base.currentBucket));
    // Uses CreateObject and not the AddNode helper, because the helper would take the first bucket
    // as current whatever the index says.
    auto* made = reinterpret_cast<Node*>(CreateObject(ClassSupply));
    AddNodeToGraph(root->topGraph, made);
    EXPECT_EQ(2u, GetBucketIndex(made->currentBucket));
}

TEST_F(PeriodsTest, UniqueNamesFromTheRunningCounter) {
    // One counter serves all base names and moves on with each name: 7, 8, 9, 10. A number after
    // an underscore is replaced, so Depot_7 gives Depot_8, while 2024 has no underscore and is
    // kept whole. Depot_ gets no second underscore.
    root->nameCounter = 7;
    const std::pair<const char*, const char*> cases[] = {
        {"Depot", "Depot_7"}, {"Depot_7", "Depot_8"}, {"2024", "2024_9"}, {"Depot_", "Depot_10"}};
    for (auto& [base, want] : cases) {
        char* name = MakeUniqueName(base);
        EXPECT_STREQ(want, name);
        // The name comes from the kernel's block allocator and belongs to the caller, so it must
        // be released through the same allocator.
        LSGetAllocators().blockFree(name);
    }
    // A candidate that names a set is skipped.
    CreateSet(root, "Depot_11", LinkSet, 0);
    char* name = MakeUniqueName("Depot");
    // The counter stood at 11 after the four names above; Depot_11 is taken by the set, so the
    // search moves on to 12.
    EXPECT_STREQ("Depot_12", name);
    LSGetAllocators().blockFree(name);
    root->nameCounter = 12345;
    AdvanceNameCounter();
    // The counter does not step by one here: it goes from 12345 up to 20000.
    EXPECT_EQ(20000u, root->nameCounter);
}

// Names cut to the length limit differ in their last digit only: once those ten are taken (by
// sets, or by nodes for a node's name) the search goes on with more digits instead of for ever.
TEST_F(PeriodsTest, UniqueNamesCutToTheLimitEndWhenTheirTenAreTaken) {
    // The limit is global and this fixture's TearDown does not reset it, so the old value is kept
    // for the end of the test.
    const int32_t limit = MaxStringLength;
    MaxStringLength = 12;
    // Unnamed_Sup and Unnamed_Blo have 11 characters each, so under a limit of 12 there is room
    // for a single digit. The loop takes all ten digits for both, as node names and as set names.
    for (int d = 0; d < 10; ++d) {
        AddNode(ClassSupply, ("Unnamed_Sup" + std::to_string(d)).c_str());
        CreateSet(root, ("Unnamed_Blo" + std::to_string(d)).c_str(), LinkSet, 0);
    }
    for (const char* base : {"Unnamed_Supply", "Unnamed_Block"}) {
        char* name = std::string(base) == "Unnamed_Supply" ? MakeUniqueNodeName(base) : MakeUniqueName(base);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(std::strlen(name), 12u) << name;
        EXPECT_EQ(FindNodeByName(root->topGraph, name, nullptr), nullptr) << name;
        EXPECT_EQ(FindSetByName(root, name, AnySetKind), nullptr) << name;
        LSGetAllocators().blockFree(name);
    }
    MaxStringLength = limit;
}

TEST_F(PeriodsTest, DistanceBetweenBlocksAndZeroWithoutAPosition) {
    // Both pairs of points are a quarter of a great circle apart, about 10002 kilometres; the last
    // argument switches the result to miles.
    EXPECT_NEAR(10002.05, GreatCircleDistance(0, 0, 0, 90, false), 0.01);
    EXPECT_NEAR(6215.15, GreatCircleDistance(0, 0, 0, 90, true), 0.01);
    Attach* out = nullptr;
    Attach* in = nullptr;
    Wire(&out, &in);
    auto* a = AddNode(ClassSupply, "A");
    auto* c = AddNode<Demand>(ClassDemand, "C");
    auto* b1 = AddNode<Block>(ClassBlock, "B1");
    auto* b2 = AddNode<Block>(ClassBlock, "B2");
    b1->latitude = 0; b1->longitude = 0;
    b2->latitude = 0; b2->longitude = 90;
    // The block and its set point at each other, and both directions are filled in by hand before
    // the block goes into the tree.
    b1->blockSet = CreateSet(root, "B1", StructuralSet, 0);
    b1->blockSet->block = b1;
    b2->blockSet = CreateSet(root, "B2", StructuralSet, 0);
    b2->blockSet->block = b2;
    AddToSet(b1->blockSet, Hdr(a));
    AddToSet(b2->blockSet, Hdr(c));
    AddBlockToTree(b1);
    AddBlockToTree(b2);
    Arc* arc = AddArc(AddLink(&a->base, out), AddLink(&c->base, in));
    // The end nodes are given no position here; the result matches the distance between the blocks
    // whose sets contain them, 90 degrees of longitude apart on the equator.
    EXPECT_NEAR(10002.05, *static_cast<const double*>(GetArcDistanceField(arc, nullptr)), 0.01);
    // Without a position the distance is 0, not the last value computed.
    b2->longitude = 1e20;
    EXPECT_EQ(0.0, *static_cast<const double*>(GetArcDistanceField(arc, nullptr)));
    // The location of an arc is made from the names of the two blocks, the from side first.
    EXPECT_STREQ("B1 - B2", GetObjLocationName(Hdr(arc)));
    // The tree's sets keep references to the blocks: detach them before the root goes.
    for (Block* b : {b1, b2}) { b->blockSet->block = nullptr; b->blockSet = nullptr; }
}

TEST_F(PeriodsTest, FindArcThroughABlockBorder) {
    Attach* out = nullptr;
    Attach* in = nullptr;
    Commodity* commodity = Wire(&out, &in);
    auto* b = AddNode<Block>(ClassBlock, "B");
    // B gets a graph of its own that points back to it, and A is placed in that graph as a border
    // node. The arc made below lies in the top graph, outside the block.
    b->graph = Create<Graph>(ClassGraph);
    b->graph->block = b;
    auto* a = AddNode(ClassSupply, "A", b->graph);
    a->base.containingBlock = b;
    a->base.border = 1;
    auto* c = AddNode<Demand>(ClassDemand, "C");
    AttachLink* inner = AddLink(&a->base, out);
    // The block's border link uses the same attach point as the link on A, and its inner pointer
    // leads from the border to A. This is the connection by which the search gets from the inner
    // node to an arc that starts at the block.
    auto* border = reinterpret_cast<BALink*>(AddLink(&b->base, out, ClassBALink));
    border->inner = inner;
    Arc* arc = AddArc(&border->base, AddLink(&c->base, in));
    EXPECT_EQ(arc, FindArc(&a->base, &c->base, commodity));
    // The arc starts at the border link, yet its from node is resolved through the inner link to
    // A. The displayed from field gives the block's name B instead.
    EXPECT_EQ(&a->base, GetArcFromNode(arc));
    EXPECT_EQ(&c->base, GetArcToNode(arc));
    // Arcs are directed, so the same two nodes the other way round find nothing.
    EXPECT_EQ(nullptr, FindArc(&c->base, &a->base, commodity));
    EXPECT_STREQ("B", *static_cast<char* const*>(GetArcFromField(arc, nullptr)));
}

// Object addresses with their event bits, in order of arrival. The addresses are compared and not
// followed, as the objects may be gone by the time the test looks.
std::vector<std::pair<LoadSave*, uint32_t>> g_events;
void Record(void* object, void*, const ChangeEvent* event) {
    g_events.push_back({static_cast<LoadSave*>(object), event->events});
}

TEST_F(PeriodsTest, DeleteNodeAnnouncesEachArcThenTheNode) {
    auto* a = AddNode(ClassSupply, "A");
    auto* c = AddNode<Demand>(ClassDemand, "C");
    Attach* out = nullptr;
    Attach* in = nullptr;
    Wire(&out, &in);
    AttachLink* from = AddLink(&a->base, out);
    AttachLink* to = AddLink(&c->base, in);
    Arc* x = AddArc(from, to);
    Arc* y = AddArc(from, to);
    g_events.clear();
    RegisterChangeHandlerEx(ClassArc, Record, nullptr, 0xFFFFFFFFu, 0, 0, 0);
    RegisterChangeHandlerEx(ClassDemand, Record, nullptr, 0xFFFFFFFFu, 0, 0, 0);
    DeleteNode(root->topGraph, &c->base);
    // Each arc is announced with event 4 and then 8, and the arc added last comes first.
    std::vector<std::pair<LoadSave*, uint32_t>> want = {{Hdr(y), 4}, {Hdr(y), 8}, {Hdr(x), 4}, {Hdr(x), 8}};
    // Stops here if events are missing, since the next lines index back from the end. The last two
    // belong to the node; the list is then cut to the first four to compare the arcs alone.
    ASSERT_GE(g_events.size(), 4u);
    EXPECT_EQ(4u, g_events[g_events.size() - 2].second);
    EXPECT_EQ(8u, g_events.back().second);
    g_events.resize(4);
    EXPECT_EQ(want, g_events);
    // A is both first and last, so C was unlinked from both ends of the node list.
    EXPECT_EQ(&a->base, root->topGraph->firstNode);
    EXPECT_EQ(&a->base, root->topGraph->lastNode);
}

TEST_F(PeriodsTest, DeletedSetMemberStaysATombstoneUntilPurged) {
    auto* a = AddNode(ClassSupply, "A");
    Set* s = CreateSet(root, "S", StructuralSet, 0);
    AddToSet(s, Hdr(a));
    DeleteNode(root->topGraph, &a->base);
    // The set still refers to the node, so its record is kept after the deletion, with a negative
    // setCount as the mark.
    EXPECT_TRUE(IsLiveObject(a));
    EXPECT_LT(a->base.base.setCount, 0);
    PurgeAllSets(root);
    // Once the sets have let go, the record is gone and the pointer may be used only as an
    // address.
    EXPECT_FALSE(IsLiveObject(a));
}

TEST_F(PeriodsTest, CopyObjFieldsKeepsOpenAndSeparatesStrings) {
    auto* src = Create<BlockBkt>(ClassBlockBkt);
    auto* dst = Create<BlockBkt>(ClassBlockBkt);
    src->open = 1;
    src->fixedCost = 12.5;
    src->lastSource = OwnedString("X");
    // Plain values are copied, but the string has to be duplicated. Both records are deleted
    // below, and a shared string would be freed twice.
    CopyObjFields(Hdr(dst), Hdr(src), false);
    EXPECT_EQ(1, dst->open);
    EXPECT_EQ(12.5, dst->fixedCost);
    EXPECT_STREQ("X", dst->lastSource);
    EXPECT_NE(src->lastSource, dst->lastSource);
    // These buckets were not linked to any owner, so the root's deletion does not reach them and
    // the test deletes them itself.
    LSDeleteObj(KernelTable(), src, nullptr);
    LSDeleteObj(KernelTable(), dst, nullptr);
}

}  // namespace
