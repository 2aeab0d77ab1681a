// Computed bucket fields and bound tests read through the field tables: over/under, utilisation,
// availability, cover, flows through nodes, limiter outputs, link parts, the delay quantity, the
// baseline delta, class slot 19 and FormatBoundValue.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "blocks_fixture.h"
#include "computed_fixture.h"
#include "kernel/bounds.h"
#include "kernel/computed.h"

namespace {

using ComputedTest = HandModelFixture;

// A value with its range and the expected distance outside it: negative below min, positive above
// max, and 0 within, with both ends counted as inside.
struct MinMaxCase {
    double value, min, max, overUnder;
};
// 5 lies 5 short of 10 and 25 lies 5 over 20. The last two rows sit exactly on a bound and must
// give 0.
const MinMaxCase kMinMaxCases[] = {{5, 10, 20, -5}, {25, 10, 20, 5}, {15, 10, 20, 0}, {10, 10, 20, 0}, {20, 10, 20, 0}};

// One table drives the same rule through several bucket classes, since each keeps the measured
// value in a field of its own: used, amount, aggregatedFlow, or the supply and demand pairs of a
// stock.
TEST_F(ComputedTest, OverUnderOfTheMinMaxBuckets) {
    auto* s = AddNode<Supply>(ClassSupply);
    auto* m = AddNode<Crew>(ClassCrew);
    auto* mon = AddNode<Monitor>(ClassMonitor);
    auto* c = AddNode<Controller>(ClassController);
    auto* st = AddNode<Stock>(ClassStock);
    for (const MinMaxCase& t : kMinMaxCases) {
        auto* sb = Bkt<SupplyBkt>(s, 0);
        sb->used = t.value, sb->min = t.min, sb->max = t.max;
        EXPECT_EQ(t.overUnder, Computed(sb, "+O -U")) << t.value;
        // The crew's bucket is read as a MachineBkt. Bkt merely casts, so this relies on both
        // classes sharing the layout of these fields.
        auto* mb = Bkt<MachineBkt>(m, 0);
        mb->used = t.value, mb->min = t.min, mb->max = t.max;
        EXPECT_EQ(t.overUnder, Computed(mb, "+O -U"));
        auto* nb = Bkt<MonitorBkt>(mon, 0);
        nb->amount = t.value, nb->min = t.min, nb->max = t.max;
        EXPECT_EQ(t.overUnder, Computed(nb, "+O -U"));
        auto* cb = Bkt<ControllerBkt>(c, 0);
        cb->aggregatedFlow = t.value, cb->min = t.min, cb->max = t.max;
        EXPECT_EQ(t.overUnder, Computed(cb, "+O -U"));
        auto* kb = Bkt<StockBkt>(st, 0);
        kb->supUsed = t.value, kb->minimumSupply = t.min, kb->maximumSupply = t.max;
        // The demand side is shifted by 100 to keep the two halves apart. With value 5, a getter
        // that mixed the demand value 105 with the supply range 10 to 20 would give 85 instead of
        // -5.
        kb->demSatisfied = t.value + 100, kb->minimumDemand = t.min + 100, kb->maximumDemand = t.max + 100;
        EXPECT_EQ(t.overUnder, Computed(kb, "Sup. +O -U"));
        EXPECT_EQ(t.overUnder, Computed(kb, "Dem. +O -U"));
    }
}

// Without a series the wide range 0 to 100 applies. Once the root names a series, that field acts
// as lower and upper limit at once: 28 is 2 short of Demand 1 (30) and 8 over Demand 2 (20).
TEST_F(ComputedTest, DemandOverUnderFollowsTheDemandSeries) {
    auto* d = AddNode<Demand>(ClassDemand);
    auto* b = Bkt<DemandBkt>(d, 0);
    b->satisfied = 28, b->min = 0, b->max = 100, b->demand1 = 30, b->demand2 = 20;
    EXPECT_EQ(0, Computed(b, "+O -U"));
    root->demandSeries = OwnedString("Demand 1");
    EXPECT_EQ(-2, Computed(b, "+O -U"));
    EXPECT_TRUE(VirtIsAtBound(Hdr(b), 0, 1, -1));  // 30 > 28: below its minimum
    // Overwrites the owned string in place, which fits because both names have the same length. A
    // longer name would need a new allocation.
    std::strcpy(root->demandSeries, "Demand 2");
    EXPECT_EQ(8, Computed(b, "+O -U"));
}

TEST_F(ComputedTest, UtilisationAndAvailability) {
    struct Case {
        // Utilisation is used / max x 100, so 30 of 120 gives 25, and a max of 0 gives 0 instead
        // of a division by zero. Availability is max - used but not below 0: 120 of 100 leaves 0,
        // not -20. With a max of 1e20, subtracting 5 is lost in double precision, so the exact
        // comparison with 1e20 holds.
        double used, max, util, avail;
    } cases[] = {{30, 120, 25, 90}, {30, 0, 0, 0}, {120, 100, 120, 0}, {5, 1e20, 5e-18, 1e20}};
    auto* m = AddNode<Machine>(ClassMachine);
    auto* t = AddNode<Tool>(ClassTool);
    auto* c = AddNode<Controller>(ClassController);
    for (const Case& k : cases) {
        // Machine and tool buckets are both accessed as MachineBkt, so the two classes have to
        // agree on where used and max lie.
        for (void* node : {static_cast<void*>(m), static_cast<void*>(t)}) {
            auto* b = Bkt<MachineBkt>(node, 1);
            b->used = k.used, b->max = k.max;
            EXPECT_DOUBLE_EQ(k.util, Computed(b, "% Util"));
            EXPECT_EQ(k.avail, Computed(b, "Avail."));
        }
        auto* cb = Bkt<ControllerBkt>(c, 1);
        cb->aggregatedFlow = k.used, cb->max = k.max;
        EXPECT_DOUBLE_EQ(k.util, Computed(cb, "% Util"));
        EXPECT_EQ(k.avail, Computed(cb, "Avail."));
    }
}

TEST_F(ComputedTest, PromotionRevenue) {
    auto* b = Bkt<PromotionBkt>(AddNode<Promotion>(ClassPromotion), 0);
    // The two prices are independent inputs here: 4 x 10 = 40 and 6 x 10 = 60. The currency
    // revenue comes from the bucket's own currency price; the model has no currency to take a rate
    // from.
    b->price = 4, b->priceInCurrency = 6, b->salesPlanned = 10;
    EXPECT_EQ(40, Computed(b, "Revenue"));
    EXPECT_EQ(60, Computed(b, "Revenue in Currency"));
}

// A StorageCover node with Storage and Demand per period and no arcs.
TEST_F(ComputedTest, CoverCountsLaterPeriodsOfDemand) {
    auto* n = AddNode<StorageCover>(ClassStorageCover);
    auto* b0 = Bkt<StorageCoverBkt>(n, 0);
    // Storage is used up period by period, starting after the bucket's own: 10 for the second
    // period, then 5 of the 10 in the third, which makes 1.5 periods.
    b0->storage = 15;
    Bkt<StorageCoverBkt>(n, 1)->demand = 10;
    Bkt<StorageCoverBkt>(n, 2)->demand = 10;
    EXPECT_DOUBLE_EQ(1.5, Computed(b0, "Cover:"));
    b0->storage = 40;  // covers both later periods; the rest stays uncounted
    EXPECT_DOUBLE_EQ(2, Computed(b0, "Cover:"));
    // Negative storage covers nothing and gives 0, not a negative number of periods.
    b0->storage = -1;
    EXPECT_EQ(0, Computed(b0, "Cover:"));

    // The last period has no later demand to count, so its own demand stands in: 50 / 20 = 2.5.
    // Max Cover limits that result, and with no demand, where the division is impossible, it
    // becomes the answer itself.
    auto* last = Bkt<StorageCoverBkt>(n, 2);
    last->storage = 50, last->demand = 20, last->maxCover = 1e20;
    EXPECT_DOUBLE_EQ(2.5, Computed(last, "Cover:"));
    last->maxCover = 2;
    EXPECT_DOUBLE_EQ(2, Computed(last, "Cover:"));
    last->demand = 0, last->maxCover = 7;
    EXPECT_EQ(7, Computed(last, "Cover:"));
}

TEST_F(ComputedTest, CoverCountsArcFlowsOfTheOutputLink) {
    auto* n = AddNode<StorageCover>(ClassStorageCover);
    auto* d = AddNode<Demand>(ClassDemand);
    // The input link goes in first, so the getter cannot simply take the head of the attach list;
    // it has to look for the link whose direction is output.
    AddLink(n, 1);
    AttachLink* out = AddLink(n, 0);
    // The flow of 4 in the first period must not count, as cover starts with the next one. The
    // later periods need 10 each, so storage 15 lasts 1.5 periods.
    AddArc(n, out, d, AddLink(d, 1), {4, 6, 6});
    auto* b0 = Bkt<StorageCoverBkt>(n, 0);
    b0->storage = 15;
    Bkt<StorageCoverBkt>(n, 1)->demand = 4;  // 6 by arc + 4 own: 10 per later period
    Bkt<StorageCoverBkt>(n, 2)->demand = 4;
    EXPECT_DOUBLE_EQ(1.5, Computed(b0, "Cover:"));
}

// Over and under are measured in periods of cover here, not in quantity. Demand is set only in the
// later periods, the ones the first bucket's cover is counted from.
TEST_F(ComputedTest, StorageCoverOverUnder) {
    auto* n = AddNode<StorageCover>(ClassStorageCover);
    auto* b0 = Bkt<StorageCoverBkt>(n, 0);
    for (int k = 1; k < kPeriods; ++k) Bkt<StorageCoverBkt>(n, k)->demand = 10;
    b0->storage = 15, b0->minCover = 0, b0->maxCover = 1, b0->safetyCover = 0;
    EXPECT_DOUBLE_EQ(0.5, Computed(b0, "+O -U"));  // cover 1.5 over a max of 1
    b0->maxCover = 5, b0->safetyCover = 2;
    EXPECT_DOUBLE_EQ(-0.5, Computed(b0, "+O -U"));  // safety 2 above cover 1.5
    b0->storage = 0;                                 // no cover: short by the safety cover
    EXPECT_DOUBLE_EQ(-2, Computed(b0, "+O -U"));
    // With the safety cover at 0, Min Cover becomes the lower limit, so a cover of 0 is short by
    // 1.
    b0->safetyCover = 0, b0->minCover = 1;
    EXPECT_DOUBLE_EQ(-1, Computed(b0, "+O -U"));
}

// Converts periods into a quantity by adding up later demands, with a fraction of the last one
// reached: 2.5 periods need 10 + 20 + 15 = 45. Past the horizon the last period's demand repeats,
// so 5 periods need 60 + 2 x 30 = 120.
TEST_F(ComputedTest, CoverPeriodsToQuantityOfLocalCover) {
    auto* n = AddNode<StorageCoverLocal>(ClassStorageCoverLocal, "l", 4);
    double demands[] = {0, 10, 20, 30};
    for (int k = 0; k < 4; ++k) Bkt<StorageCoverLocalBkt>(n, k)->demand = demands[k];
    auto* b0 = Bkt<StorageCoverLocalBkt>(n, 0);
    EXPECT_DOUBLE_EQ(45, CoverPeriodsToQuantity(b0, 2.5));
    EXPECT_DOUBLE_EQ(120, CoverPeriodsToQuantity(b0, 5));
    EXPECT_DOUBLE_EQ(60, CoverPeriodsToQuantity(Bkt<StorageCoverLocalBkt>(n, 3), 2));
    EXPECT_EQ(0, CoverPeriodsToQuantity(b0, 0));
    // A cover with no end in sight still answers at once.
    EXPECT_DOUBLE_EQ(1e21, CoverPeriodsToQuantity(Bkt<StorageCoverLocalBkt>(n, 3), 1e20 / 3));

    b0->storage = 25, b0->max = 1e20;
    EXPECT_DOUBLE_EQ(1.75, Computed(b0, "Local Cover:"));  // 10, then 15 of 20
    // For local cover the result is a quantity: three periods need 10 + 20 + 30 = 60, and storage
    // 25 is 35 short of it. Against Max, the stored quantity is compared directly, 25 - 20 = 5.
    b0->safetyCover = 3;  // needs 60
    EXPECT_DOUBLE_EQ(-35, Computed(b0, "+O -U"));
    b0->safetyCover = 0, b0->max = 20;
    EXPECT_DOUBLE_EQ(5, Computed(b0, "+O -U"));
}

TEST_F(ComputedTest, WorkingAndReplicatorFlowSumTheirArcs) {
    auto* w = AddNode<Working>(ClassWorking);
    auto* r = AddNode<Replicator>(ClassReplicator);
    auto* d = AddNode<Demand>(ClassDemand);
    // Both arcs leave through this one link, so the working node has to add up arcs, not links: 10
    // + 5 in the first period and 1 + 2 in the second. The replicator gets its 5 from the arc
    // coming in.
    AttachLink* wOut = AddLink(w, 0);
    AddArc(w, wOut, d, AddLink(d, 1), {10, 1, 1});
    AddArc(w, wOut, r, AddLink(r, 1), {5, 2, 2});
    EXPECT_EQ(15, Computed(Bkt(w, 0), "Flow"));
    EXPECT_EQ(3, Computed(Bkt(w, 1), "Flow"));
    EXPECT_EQ(5, Computed(Bkt(r, 0), "Flow"));
}

TEST_F(ComputedTest, LimiterCountsOutputsWithFlowAndSetupNeedsAnSALink) {
    auto* lim = AddNode<Limiter>(ClassLimiter);
    auto* d = AddNode<Demand>(ClassDemand);
    AddLink(lim, 1);
    // Each arc has its own output link. AddArc repeats a single flow for all periods, and the
    // output with flow 0 is not counted, which leaves 2 of 3.
    for (double f : {5.0, 0.0, 2.0}) AddArc(lim, AddLink(lim, 0), d, AddLink(d, 1), {f});
    EXPECT_EQ(2, Computed(Bkt(lim, 0), "Used Outputs:"));

    auto* m = AddNode<Machine>(ClassMachine);
    EXPECT_EQ(0, Computed(Bkt(m, 0), "Setup"));
    // Setup reads only the flow on arcs of a link of this class. Without such a link it is 0, and
    // with one it equals that arc's flow of 7.
    AttachLink* sa = AddLink(m, 0, ClassSALink);
    AddArc(m, sa, d, AddLink(d, 1), {7});
    EXPECT_EQ(7, Computed(Bkt(m, 0), "Setup"));
}

TEST_F(ComputedTest, CommodityPartsOfBlenderLinks) {
    auto* bl = AddNode<Blender>(ClassBlender);
    auto* link = reinterpret_cast<BlenderLink*>(AddLink(bl, 1, ClassBlenderLink));
    // AddLink creates the link without buckets, but the commodity fields live in them, so they are
    // added before any is read.
    AddBuckets(&link->base, ClassBlenderLinkBkt);
    auto* lb = Bkt<BlenderLinkBkt>(link, 0);
    auto* nb = Bkt<BlenderBkt>(bl, 0);
    lb->commodityFlow = 20, lb->minParts = 5, lb->maxParts = 6;
    // Parts are the link's share of the outflow scaled to the total: 20 / 50 x 10 = 4, one below
    // minParts 5. With outFlow 0 the share cannot be computed, and both fields answer 0 even
    // though commodityFlow is 20.
    nb->totalParts = 10, nb->outFlow = 0;
    EXPECT_EQ(0, Computed(lb, "Commodity Parts"));
    EXPECT_EQ(0, Computed(lb, "+O -U"));  // no parts and no flow: nothing to say
    nb->outFlow = 50;
    EXPECT_EQ(4, Computed(lb, "Commodity Parts"));
    EXPECT_EQ(-1, Computed(lb, "+O -U"));
}

// The quantity carries over from period to period: the first holds 1 injected + 10 in - 0 out =
// 11, the second 11 + 10 - 4 = 17, and the third 17 + 10 - 8 = 19.
TEST_F(ComputedTest, QuantityInDelay) {
    auto* src = AddNode<Supply>(ClassSupply);
    auto* dly = AddNode<Delay>(ClassDelay);
    auto* dst = AddNode<Demand>(ClassDemand);
    AddArc(src, AddLink(src, 0), dly, AddLink(dly, 1), {10, 10, 10});
    AddArc(dly, AddLink(dly, 0), dst, AddLink(dst, 1), {0, 4, 8});
    Bkt<DelayBkt>(dly, 0)->inject = 1;
    EXPECT_EQ(11, Computed(Bkt(dly, 0), "Quantity in Delay:"));
    EXPECT_EQ(17, Computed(Bkt(dly, 1), "Quantity in Delay:"));
    EXPECT_EQ(19, Computed(Bkt(dly, 2), "Quantity in Delay:"));
    // A delay with no input link holds nothing, whatever an earlier call computed.
    auto* bare = AddNode<Delay>(ClassDelay);
    Bkt<DelayBkt>(bare, 0)->inject = 3;
    EXPECT_EQ(0, Computed(Bkt(bare, 0), "Quantity in Delay:"));
}

// The lower limit is the safety level in force, not the smaller Min. At storage 15 the result is
// -5 against Safety 20, although 15 is above Min 10.
TEST_F(ComputedTest, StorageOverUnderAgainstSafetyMinAndMax) {
    auto* s = AddNode<Storage>(ClassStorage);
    auto* b = Bkt<StorageBkt>(s, 0);
    b->min = 10, b->max = 100, b->safety = 20, b->safetyStock1 = 50;
    struct Case {
        double storage, overUnder;
    } cases[] = {{15, -5}, {30, 0}, {120, 20}};
    for (const Case& c : cases) {
        b->storage = c.storage;
        EXPECT_EQ(c.overUnder, Computed(b, "+O -U")) << c.storage;
    }
    // Naming the series swaps the level from 20 to 50, so storage 30 turns from fitting into 20
    // short, and the bound test sees the same limit.
    root->safetyStockSeries = OwnedString("Safety Stock 1");
    b->storage = 30;
    EXPECT_EQ(-20, Computed(b, "+O -U"));
    EXPECT_TRUE(VirtIsAtBound(Hdr(b), 0, 0, -1));

    auto* sd = AddNode<StorageDemand>(ClassStorageDemand);
    auto* db = Bkt<StorageDemandBkt>(sd, 0);
    db->base.storage = 70, db->backorder = 20, db->base.min = 0, db->base.max = 40, db->base.safetyStock1 = 0;
    EXPECT_EQ(10, Computed(db, "+O -U"));  // level 70 - 20 over a max of 40
    // The category changes what is compared: satisfied against demand, 8 - 10 = -2, in place of
    // the storage level net of backorders against its range.
    sd->base.base.category = OwnedString("Demand");
    db->satisfied = 8, db->demand = 10;
    EXPECT_EQ(-2, Computed(db, "+O -U"));
}

// Delta is the current value minus the baseline. Each class measures its own quantity: used for a
// supply, storage for a storage, and flow for an arc.
TEST_F(ComputedTest, BaselineDelta) {
    auto* s = AddNode<Supply>(ClassSupply);
    auto* b = Bkt<SupplyBkt>(s, 0);
    b->used = 7, b->baseline = 3;
    EXPECT_EQ(4, Computed(b, "Delta"));
    auto* st = AddNode<Storage>(ClassStorage);
    auto* sb = Bkt<StorageBkt>(st, 0);
    sb->storage = 2, sb->baseline = 5;
    EXPECT_EQ(-3, Computed(sb, "Delta"));
    auto* a = AddArc(nullptr, nullptr, nullptr, nullptr, {9});
    Bkt<ArcBkt>(a, 0)->baseline = 1;
    EXPECT_EQ(8, Computed(Bkt(a, 0), "Delta"));
}

// Slot 19: lower/upper, reaching/passing, on the classes with their own bodies.
TEST_F(ComputedTest, IsAtBound) {
    auto* s = AddNode<Supply>(ClassSupply);
    auto* b = Bkt<SupplyBkt>(s, 0);
    b->used = 20, b->min = 10, b->max = 20;
    EXPECT_TRUE(VirtIsAtBound(Hdr(b), 1, 0, -1));
    EXPECT_FALSE(VirtIsAtBound(Hdr(b), 1, 1, -1));
    EXPECT_FALSE(VirtIsAtBound(Hdr(b), 0, 0, -1));
    EXPECT_FALSE(VirtIsAtBound(Hdr(b), 2, 0, -1));
    EXPECT_FALSE(VirtIsAtBound(Hdr(b), 1, 2, -1));
    b->used = 9;
    EXPECT_TRUE(VirtIsAtBound(Hdr(b), 0, 1, -1));

    auto* a = AddArc(nullptr, nullptr, nullptr, nullptr, {4});
    auto* ab = Bkt<ArcBkt>(a, 0);
    ab->min = 4, ab->max = 10;
    EXPECT_TRUE(VirtIsAtBound(Hdr(ab), 0, 0, -1));
    EXPECT_FALSE(VirtIsAtBound(Hdr(ab), 0, 1, -1));

    auto* st = AddNode<Stock>(ClassStock);
    auto* kb = Bkt<StockBkt>(st, 0);
    // Supply is far from its maximum at 1 of 5 while demand is full, so the two sides would answer
    // differently.
    kb->supUsed = 1, kb->maximumSupply = 5, kb->demSatisfied = 5, kb->maximumDemand = 5;
    EXPECT_TRUE(VirtIsAtBound(Hdr(kb), 1, 0, -1));  // the demand side decides
    kb->demSatisfied = 4;
    EXPECT_FALSE(VirtIsAtBound(Hdr(kb), 1, 0, -1));

    auto* cov = AddNode<StorageCover>(ClassStorageCover);
    EXPECT_FALSE(VirtIsAtBound(Hdr(Bkt(cov, 0)), 0, 0, -1));
}

// A block bucket has no limit of its own in this test; it answers from the nodes inside, for the
// same period.
TEST_F(ComputedTest, BlockBoundAsksItsContents) {
    auto* blk = AddNode<Block>(ClassBlock);
    EXPECT_FALSE(VirtIsAtBound(Hdr(Bkt(blk, 0)), 1, 0, -1));  // no contents graph
    blk->graph = Create<Graph>(ClassGraph);
    blk->graph->block = blk;
    // Built by hand because AddNode would put the machine into the root's top graph, and it has to
    // be in the block's graph.
    auto* m = Create<Machine>(ClassMachine);
    AddBuckets(&m->base, ClassMachineBkt);
    blk->graph->firstNode = blk->graph->lastNode = &m->base;
    // The limit is the same in all periods, but only the second reaches it. The first block bucket
    // must therefore stay false while the second turns true.
    for (int k = 0; k < kPeriods; ++k) Bkt<MachineBkt>(m, k)->max = 8;
    Bkt<MachineBkt>(m, 1)->used = 8;
    EXPECT_FALSE(VirtIsAtBound(Hdr(Bkt(blk, 0)), 1, 0, -1));
    EXPECT_TRUE(VirtIsAtBound(Hdr(Bkt(blk, 1)), 1, 0, -1));
    // The last argument restricts the question to one class, and -1 asks all contents. The full
    // machine counts for its own class but not when only supplies are asked about.
    EXPECT_TRUE(VirtIsAtBound(Hdr(Bkt(blk, 1)), 1, 0, ClassMachine));
    EXPECT_FALSE(VirtIsAtBound(Hdr(Bkt(blk, 1)), 1, 0, ClassSupply));
}

// The flow getters read the arcs of a node that a closed block holds through the block's border.
class ComputedThroughBlocksTest : public BlockModelFixture {
protected:
    // Reads a computed field of the node's first bucket through the class table. An unknown label
    // is reported as a failure and returns -1 early, so the table is never indexed with a negative
    // row.
    double Read(Node* node, const char* label) {
        LoadSave* bucket = Hdr(node->firstBucket);
        const int32_t row = FindFieldByLabel(bucket->classId, label);
        EXPECT_GE(row, 0) << label;
        if (row < 0) return -1;
        return *static_cast<const double*>(ClassFieldTable(bucket->classId).rows[row].getter(bucket, nullptr));
    }
    // Sets only the first period, the one Read looks at.
    void SetFlow(Arc* arc, double flow) { reinterpret_cast<ArcBkt*>(arc->firstBucket)->flow = flow; }
};

TEST_F(ComputedThroughBlocksTest, FlowsOfANodeClosedIntoABlockStayAsTheyWere) {
    struct Case {
        int32_t classId;
        const char* label;
        double value;
    };
    // The delay holds what came in (10) less what went out (4), plus its inject (1).
    const Case cases[] = {{ClassLimiter, "Used Outputs:", 2},
                          {ClassWorking, "Flow", 7},
                          {ClassReplicator, "Flow", 4},
                          {ClassDelay, "Quantity in Delay:", 7}};
    // All cases share one model, so every node and block needs a name of its own; blocks built
    // from earlier cases are still there when the next is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const char* name = c.classId == ClassLimiter   ? "L"
                           : c.classId == ClassWorking ? "W"
                           : c.classId == ClassDelay   ? "Dl"
                                                       : "R";
        Node* n = Place(c.classId, name, 100, 100);
        if (c.classId == ClassDelay) {
            SetFlow(Connect(Place(ClassSupply, "DS", 0, 100), n), 10);
            SetFlow(Connect(n, Place(ClassDemand, "DD", 300, 100)), 4);
            reinterpret_cast<DelayBkt*>(n->firstBucket)->inject = 1;
        } else if (c.classId == ClassLimiter) {
            const double flows[] = {5, 0, 2};
            for (double f : flows) {
                Node* d = Place(ClassDemand, ("D" + std::to_string(static_cast<int>(f))).c_str(), 300, 100);
                // Demands and commodities take their names from the flow, which keeps the three
                // outputs distinct. The one with flow 0 is connected but must not be counted,
                // leaving 2.
                SetFlow(Connect(n, d, NewCommodity(("C" + std::to_string(static_cast<int>(f))).c_str())), f);
            }
        } else if (c.classId == ClassWorking) {
            SetFlow(Connect(n, Place(ClassDemand, "WD1", 300, 100)), 3);
            SetFlow(Connect(n, Place(ClassDemand, "WD2", 300, 200)), 4);
        } else {
            SetFlow(Connect(Place(ClassSupply, "RS", 0, 100), n), 4);
        }
        // Reading the value before the block is made fixes the starting point, so a difference in
        // the second read can only come from closing the node into the block.
        EXPECT_EQ(c.value, Read(n, c.label));
        ASSERT_NE(nullptr, BlockSelected({n}, (std::string("Around ") + n->name).c_str()));
        // Without this, the second read could pass simply because the node never moved into a
        // block.
        ASSERT_NE(nullptr, n->containingBlock);
        EXPECT_EQ(c.value, Read(n, c.label));
    }
}

TEST(FormatBoundValue, InfinityAndTheCLocale) {
    // 1e20 itself already counts as infinite, as does anything larger, and the sign is kept for
    // the lower side.
    EXPECT_STREQ("infinity", FormatBoundValue(2e20));
    EXPECT_STREQ("infinity", FormatBoundValue(1e20));
    EXPECT_STREQ("-infinity", FormatBoundValue(-1e20));
    // A German locale writes a decimal comma, while the text has to keep the point and six
    // decimals whatever locale is set.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_STREQ("-2.500000", FormatBoundValue(-2.5));
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_STREQ("0.000000", FormatBoundValue(0));
}

}  // namespace
