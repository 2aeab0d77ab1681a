// Tests of the data corrections log: records of node, arc, process link, root, period and set
// corrections, their log lines, the report orders and the empty report message.
#include "solver/corrections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/records.h"
#include "solver_test_util.h"

namespace {

// The class table is built on the first call and shared by the tests of this process, as a
// function-local static runs its initializer once. The malloc family is passed in because the
// fixture releases its objects with std::free.
SysDesc* Table() {
    static SysDesc* t = [] {
        SysDesc* table =
            LSInit(SysDescList, std::malloc, std::free, std::malloc, std::realloc, std::free);
        // Runs after LSInit and inside the same initializer, so the field labels FieldOf looks up
        // are set up before the first object is created.
        SEInit(FieldClassMap);
        return table;
    }();
    return t;
}

// The address of the field labelled `label` in an object of its class.
void* FieldOf(void* object, const char* label) {
    // The object must begin with a LoadSave, since its classId selects the field table; position
    // is the field's byte offset from the start of the object.
    const int32_t classId = static_cast<LoadSave*>(object)->classId;
    const int32_t row = FindFieldByLabel(classId, label);
    EXPECT_GE(row, 0) << label;
    // EXPECT_GE reports a missing label but lets the test go on, so this return is what prevents
    // rows from being indexed with a negative number.
    if (row < 0) return nullptr;
    return static_cast<char*>(object) + ClassFieldTable(classId).rows[row].position;
}

// A tiny model built by hand: two periods, a supply node with two buckets, an arc between two
// nodes, a process with a link bucket, a replicator bucket and a set. Freed with the fixture.
class Corrections : public ::testing::Test {
protected:
    // T must be the record type of classId, as the cast is unchecked. The fixture owns each object
    // through objects_, so tests never free what they make.
    template <typename T>
    T* Make(int32_t classId) {
        auto* p = reinterpret_cast<T*>(LSCreateObj(Table(), classId));
        objects_.push_back(p);
        return p;
    }
    // Gives a heap copy the fixture owns. The strings are listed apart from the objects because
    // TearDown frees plain memory and does not look into the members.
    char* Str(const char* s) {
        char* p = strdup(s);
        strings_.push_back(p);
        return p;
    }
    // Links b after a (both Link-based records).
    static void Chain(void* a, void* b) {
        static_cast<Link*>(a)->next = static_cast<LoadSave*>(b);
        static_cast<Link*>(b)->prev = static_cast<LoadSave*>(a);
    }
    // Sets the owner and chains the bucket behind previous, or starts a chain when that is null.
    // The owner's own bucket list is not filled, so the period of a bucket can only come from its
    // place in the chain: sb1_ stands for Jan and sb2_ for Feb.
    template <typename B>
    B* BucketOf(int32_t classId, void* owner, B* previous) {
        B* b = Make<B>(classId);
        reinterpret_cast<Bucket*>(b)->owner = static_cast<LoadSave*>(owner);
        if (previous) Chain(previous, b);
        return b;
    }
    // A null id is kept as null and an empty one as an empty string, so tests can cover both forms
    // of a missing ID.
    Node* NodeOf(int32_t classId, const char* name, const char* id) {
        Node* n = Make<Node>(classId);
        n->name = Str(name);
        n->integrationId = id ? Str(id) : nullptr;
        return n;
    }

    uint32_t savedPrecision_ = 0;

    void SetUp() override {
        // The log is shared by the whole process, so it is emptied before as well as after each
        // test.
        ResetCorrectionsLog();
        root_ = Make<Root>(ClassRoot);
        root_->precision = 2;
        // The log lines print with the model's number precision (a load sets it from the root).
        savedPrecision_ = GetPrecision();
        SetPrecision(2);
        SetCurrentModelRoot(root_);
        p1_ = Make<Period>(ClassPeriod);
        p2_ = Make<Period>(ClassPeriod);
        p1_->name = Str("Jan");
        p2_->name = Str("Feb");
        Chain(p1_, p2_);
        root_->firstPeriod = p1_;
        root_->lastPeriod = p2_;
        supply_ = NodeOf(ClassSupply, "S1", "ID-S1");
        sb1_ = BucketOf<Bucket>(ClassSupplyBkt, supply_, static_cast<Bucket*>(nullptr));
        sb2_ = BucketOf<Bucket>(ClassSupplyBkt, supply_, sb1_);
        stock_ = NodeOf(ClassStock, "K1", "ID-K1");
        comm_ = Make<Commodity>(ClassCommodity);
        comm_->name = Str("Steel");
        comm_->commodityId = Str("C-7");
        auto* from = Make<AttachLink>(ClassAttachLink);
        auto* to = Make<AttachLink>(ClassAttachLink);
        // An arc reaches its end nodes through attach links, so the names and IDs in an arc record
        // are two steps away: arc, link, node.
        from->node = supply_;
        to->node = stock_;
        arc_ = Make<Arc>(ClassArc);
        arc_->fromLink = from;
        arc_->toLink = to;
        arc_->commodity = comm_;
        ab1_ = BucketOf<Bucket>(ClassArcBkt, arc_, static_cast<Bucket*>(nullptr));
        ab2_ = BucketOf<Bucket>(ClassArcBkt, arc_, ab1_);
    }
    void TearDown() override {
        // The precision is global, so the value found in SetUp is put back for tests outside this
        // fixture.
        SetPrecision(savedPrecision_);
        // Records hold pointers to model objects and the current root points to root_, so both are
        // cleared before the memory below is freed.
        ResetCorrectionsLog();
        SetCurrentModelRoot(nullptr);
        for (void* p : objects_) std::free(p);
        for (char* s : strings_) std::free(s);
    }

    // A new fixture object is made for each test, so a capture starts without lines from the tests
    // before it.
    LogCapture log_;
    std::vector<void*> objects_;
    std::vector<char*> strings_;
    Root* root_ = nullptr;
    Period *p1_ = nullptr, *p2_ = nullptr;
    Node *supply_ = nullptr, *stock_ = nullptr;
    Bucket *sb1_ = nullptr, *sb2_ = nullptr, *ab1_ = nullptr, *ab2_ = nullptr;
    Commodity* comm_ = nullptr;
    Arc* arc_ = nullptr;
};

TEST_F(Corrections, NodeBucketCorrectionIsRecordedAndLogged) {
    // The correction is made on a bucket, but the record names its owner: object, name and ID are
    // those of the supply node. The second bucket in the chain gives period Feb with index 1, as
    // indices start at 0.
    RecordCorrection(sb2_, 1e25, 10000, FieldOf(sb2_, "Cost"));
    ASSERT_EQ(ObjectCorrections().size(), 1u);
    EXPECT_TRUE(ArcCorrections().empty());
    const ObjectCorrection& r = ObjectCorrections()[0];
    EXPECT_EQ(r.object, &supply_->base.base.base);
    EXPECT_EQ(r.name, "S1");
    EXPECT_TRUE(r.hasIntegrationId);
    EXPECT_EQ(r.integrationId, "ID-S1");
    EXPECT_EQ(r.className, "Supply");
    EXPECT_EQ(r.period, "Feb");
    EXPECT_EQ(r.periodIndex, 1);
    EXPECT_EQ(r.field, "Cost");
    EXPECT_EQ(r.oldValue, 1e25);
    EXPECT_EQ(r.newValue, 10000);
    // 1e25 has no exact double; the digits shown are those of the nearest one, printed with two
    // decimals.
    EXPECT_TRUE(log_.contains("Field Cost of node S1 in period Feb had value changed from "
                              "10000000000000000905969664.00 to 10000.00."));
}

TEST_F(Corrections, ArcBucketCorrectionGoesToTheArcStore) {
    // The owner's class decides the store: an arc bucket leaves the object corrections empty.
    // Names and IDs come from the nodes at both ends and from the commodity.
    RecordCorrection(ab1_, 5, 0, FieldOf(ab1_, "Cost"));
    ASSERT_EQ(ArcCorrections().size(), 1u);
    EXPECT_TRUE(ObjectCorrections().empty());
    const ArcCorrection& r = ArcCorrections()[0];
    EXPECT_EQ(r.fromName, "S1");
    EXPECT_EQ(r.toName, "K1");
    EXPECT_EQ(r.commodityName, "Steel");
    EXPECT_EQ(r.fromId, "ID-S1");
    EXPECT_EQ(r.toId, "ID-K1");
    EXPECT_EQ(r.commodityId, "C-7");
    EXPECT_EQ(r.period, "Jan");
    EXPECT_EQ(r.periodIndex, 0);
    EXPECT_EQ(r.field, "Cost");
    EXPECT_TRUE(log_.contains("Field Cost of arc from S1 to K1 for commodity Steel in period Jan "
                              "had value changed from 5.00 to 0.00."));
}

TEST_F(Corrections, RootPeriodSetAndOtherObjects) {
    root_->precision = 0;
    // With no decimals the log lines round, so 1.4 and 2.6 appear as 1 and 3 below.
    SetPrecision(0);
    RecordCorrection(root_, 1.4, 2.6, nullptr);
    RecordCorrection(p2_, 3, 4, nullptr);
    Set* set = Make<Set>(ClassSet);
    set->name = Str("Mine");
    RecordCorrection(set, 5, 6, nullptr);
    auto* cam = Make<LoadSave>(ClassCAMdata);
    RecordCorrection(cam, 7, 8, nullptr);       // records nothing
    RecordCorrection(comm_, 7, 8, nullptr);     // not a bucket: nothing
    ASSERT_EQ(ObjectCorrections().size(), 3u);
    const ObjectCorrection& r = ObjectCorrections()[0];
    // The root record carries no object pointer and no ID. A single space and index -1 stand for
    // "no period".
    EXPECT_EQ(r.object, nullptr);
    EXPECT_EQ(r.name, "Root");
    EXPECT_FALSE(r.hasIntegrationId);
    EXPECT_EQ(r.className, "Root");
    EXPECT_EQ(r.period, " ");
    EXPECT_EQ(r.periodIndex, -1);
    const ObjectCorrection& p = ObjectCorrections()[1];
    // A period record is the mirror image: the period is filled in and the name is the single
    // space.
    EXPECT_EQ(p.name, " ");
    EXPECT_EQ(p.period, "Feb");
    EXPECT_EQ(p.periodIndex, 1);
    EXPECT_EQ(p.className, "Period");
    const ObjectCorrection& s = ObjectCorrections()[2];
    EXPECT_EQ(s.name, "Mine");
    EXPECT_EQ(s.className, "Set");
    EXPECT_EQ(s.periodIndex, -1);
    const std::vector<std::string> expected = {
        "Field Unknown of root had value changed from 1 to 3.",
        "Field Unknown of period Feb had value changed from 3 to 4.",
        "Field Unknown of set Mine had value changed from 5 to 6.",
    };
    // Comparing the whole list also shows that the CAMdata and commodity calls logged nothing, not
    // just that they left no record.
    EXPECT_EQ(log_.lines(), expected);
}

TEST_F(Corrections, LabelsFromTheFieldTable) {
    Node* rep = NodeOf(ClassReplicator, "R1", "ID-R1");
    Bucket* rb = BucketOf<Bucket>(ClassReplicatorBkt, rep, static_cast<Bucket*>(nullptr));
    // Without a field address the label depends on the bucket's class: the replicator bucket has a
    // fixed one, while the supply bucket below falls back to "Unknown".
    RecordCorrection(rb, 1, 2, nullptr);
    RecordCorrection(sb1_, 1, 2, nullptr);
    // A position inside the bucket where no numeric row lies (the bucket's name pointer).
    RecordCorrection(sb1_, 1, 2, &sb1_->name);
    ASSERT_EQ(ObjectCorrections().size(), 3u);
    EXPECT_EQ(ObjectCorrections()[0].field, "Arc Max Exceeded");
    EXPECT_EQ(ObjectCorrections()[1].field, "Unknown");
    EXPECT_EQ(ObjectCorrections()[2].field, "Unknown");
}

TEST_F(Corrections, ProcessLinkBucketIsRecordedForTheProcessNode) {
    Node* proc = NodeOf(ClassProcess, "P1", nullptr);
    auto* link = Make<PALink>(ClassPALink);
    // The bucket's owner is the link, so the record has to follow the link's node pointer to reach
    // P1.
    link->base.base.node = proc;
    Bucket* lb = BucketOf<Bucket>(ClassPALinkBkt, link, static_cast<Bucket*>(nullptr));
    RecordCorrection(lb, 1, 2, nullptr);
    ASSERT_EQ(ObjectCorrections().size(), 1u);
    EXPECT_EQ(ObjectCorrections()[0].name, "P1");
    EXPECT_EQ(ObjectCorrections()[0].integrationId, "");
    // True although the node's ID is null: the flag says that this kind of object can have an ID,
    // and the text is then empty. The root record has false here.
    EXPECT_TRUE(ObjectCorrections()[0].hasIntegrationId);
    EXPECT_EQ(ObjectCorrections()[0].className, "Process");
}

TEST_F(Corrections, ReportOrderAndReset) {
    Node* other = NodeOf(ClassSupply, "A0", "ID-A0");
    Bucket* ob1 = BucketOf<Bucket>(ClassSupplyBkt, other, static_cast<Bucket*>(nullptr));
    // Recorded out of order on purpose, with the later period first, so the expected order can
    // only come from the sort.
    RecordCorrection(sb2_, 1, 2, nullptr);  // period 1, ID-S1
    RecordCorrection(sb1_, 1, 2, nullptr);  // period 0, ID-S1
    RecordCorrection(ob1, 1, 2, nullptr);   // period 0, ID-A0
    RecordCorrection(root_, 1, 2, nullptr); // period -1
    RecordCorrection(p1_, 1, 2, nullptr);   // period 0, no id
    SortCorrectionsForReport();
    std::vector<std::string> order;
    for (const ObjectCorrection& r : ObjectCorrections())
        order.push_back(r.name + "@" + std::to_string(r.periodIndex));
    // The period index orders first, then the ID. Within period 0 the period record has no ID and
    // leads, followed by ID-A0 and ID-S1.
    EXPECT_EQ(order, (std::vector<std::string>{"Root@-1", " @0", "A0@0", "S1@0", "S1@1"}));

    // Nodes without an ID order by name, ahead of those with one, whatever order the solve met them.
    ResetCorrectionsLog();
    Node* noIdB = NodeOf(ClassSupply, "B9", nullptr);
    // An empty ID here and a null one above must be treated alike. B9 is recorded before A9, so
    // the expected A9, B9 shows the ordering by name.
    Node* noIdA = NodeOf(ClassSupply, "A9", "");
    RecordCorrection(sb1_, 1, 2, nullptr);  // period 0, ID-S1
    RecordCorrection(BucketOf<Bucket>(ClassSupplyBkt, noIdB, static_cast<Bucket*>(nullptr)), 1, 2, nullptr);
    RecordCorrection(BucketOf<Bucket>(ClassSupplyBkt, noIdA, static_cast<Bucket*>(nullptr)), 1, 2, nullptr);
    SortCorrectionsForReport();
    order.clear();
    for (const ObjectCorrection& r : ObjectCorrections()) order.push_back(r.name + "@" + std::to_string(r.periodIndex));
    EXPECT_EQ(order, (std::vector<std::string>{"A9@0", "B9@0", "S1@0"}));

    ArcCorrection a{}, b{};
    // Equal periods make the comparison fall through to the from node.
    a.periodIndex = b.periodIndex = 0;
    a.fromName = "Z";
    b.fromName = "A";
    EXPECT_GT(CompareArcCorrections(a, b), 0);  // names stand in for ids missing on both
    // The names still say Z after A, so the negative result shows that IDs outrank names once they
    // are present.
    a.fromId = "1";
    b.fromId = "2";
    EXPECT_LT(CompareArcCorrections(a, b), 0);

    // The three object records from above are still in the log, as a and b were only compared and
    // never recorded. An empty return therefore means there was a report to show; after the reset
    // the message text comes back instead.
    EXPECT_TRUE(ShowCorrectionsReport().empty());
    ResetCorrectionsLog();
    EXPECT_TRUE(ObjectCorrections().empty());
    EXPECT_EQ(ShowCorrectionsReport(),
              "There is no Corrections Report available.  Either you have not done a solve or the "
              "model has no corrections.");
}

}  // namespace
