// Object creation: field defaults, node defaults, bucket lists in period order, class
// initialisations, the new model root with its period, sets, settings and reserved commodities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "create_fixture.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/lpindex.h"
#include "kernel/methods.h"
#include "kernel/nodeclasses.h"
#include "kernel/uom.h"

namespace {

using CreateTest = ModelFixture;

// Walks the list from commodityFirst through the links, so the names come back in list order and a
// caller can check the order of creation. Each name is copied into a std::string, which needs a
// non-null pointer; a commodity without a name must not be in the list.
std::vector<std::string> CommodityNames(Root* r) {
    std::vector<std::string> names;
    for (Commodity* c = r->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next))
        names.push_back(c->name);
    return names;
}

// Checks the root made by the fixture's SetUp, before anything is appended or changed. With a
// single period, the first, last and current pointers must all be the same record, the count 1 and
// the current index 0.
TEST_F(CreateTest, NewRootHasItsFirstPeriodAndSettings) {
    ASSERT_NE(nullptr, root->firstPeriod);
    EXPECT_STREQ("Period_1", root->firstPeriod->name);
    EXPECT_EQ(root->firstPeriod, root->lastPeriod);
    EXPECT_EQ(root->firstPeriod, root->currentPeriod);
    EXPECT_EQ(Hdr(root), root->firstPeriod->base.owner);
    EXPECT_TRUE(root->firstPeriod->base.base.flags & ObjFlagSelected);
    EXPECT_EQ(1u, root->periodCount);
    EXPECT_EQ(0u, root->currentPeriodIndex);
    ASSERT_NE(nullptr, root->topGraph);
    ASSERT_NE(nullptr, root->blockTree);
    EXPECT_NE(nullptr, root->associationIndex);

    // From here on the checks pin the literal starting values of the root's own fields. A changed
    // default shows up here first, while the nested solve settings are checked in their own group
    // below.
    EXPECT_EQ(3u, root->periodSize);
    EXPECT_STREQ("Period_End", root->horizonEndDate);
    EXPECT_STREQ("undefined", root->appServerURL);
    EXPECT_STREQ("storage", root->storageNodeType);
    EXPECT_STREQ("Baseline", root->demandSeries);
    EXPECT_STREQ("Baseline", root->safetyStockSeries);
    EXPECT_STREQ("Default", root->baseCurrency);
    EXPECT_STREQ("%Y%m%d", root->dateFormat);
    EXPECT_EQ(1e20, root->totalCost);
    EXPECT_EQ(1e20, root->realCost);
    EXPECT_EQ(1e20, root->bestTotalCost);
    EXPECT_EQ(1, root->solveResUpdFreq);
    EXPECT_EQ(1, root->localPublish);
    EXPECT_EQ(-500.0, root->mapPanX);
    EXPECT_EQ(255.0, root->mapLegendBlue);
    EXPECT_EQ(0x100000u, root->displayOptions);
    EXPECT_EQ(1e-5, root->zeroCutoff);

    // The nested solve settings matter beyond the root: a new SolveCfg takes its settings from
    // here, as ObjectsOutsideTheNetworkGetTheirStartingValues checks with capManLP.
    const SolveSettings& s = root->solve;
    EXPECT_EQ(0, s.loadSmooth);
    EXPECT_EQ(2, s.singleSource);
    EXPECT_EQ(5, s.minRunLenResolveFrequency);
    EXPECT_EQ(99999, s.batchSizeTuneTries);
    EXPECT_EQ(1, s.initialSolverAlgorithm);
    EXPECT_EQ(5, s.capManLP);
    EXPECT_EQ(1e8, s.singleSourceBBUpperBound);
    EXPECT_EQ(1000.0, s.singleSourceBBAbsl);
    EXPECT_EQ(1, s.ssLP);
    EXPECT_EQ(1, s.lsLP);
    EXPECT_EQ(1, s.useIISFinder);
    EXPECT_EQ(1, s.riskCostModel);
    EXPECT_EQ(0.1, root->mipTolerance);
    EXPECT_EQ(1, root->mipInHeur);
    EXPECT_EQ(50000.0, root->mipTreLim);
    EXPECT_EQ(0, root->commodityDisplay);
}

TEST_F(CreateTest, NewRootHasTheReservedCommoditiesWithTheirAttaches) {
    // Newest first: created "-Storage Level", "-Reserved Time", "-Promotions", then "-Allocated".
    EXPECT_EQ((std::vector<std::string>{"-Allocated", "-Promotions", "-Reserved Time", "-Storage Level"}),
              CommodityNames(root));
    // Every reserved commodity is looked up by name with a null id, in keeping with its null
    // commodityId. Description and family repeat the name, and the two attach names are built from
    // it: "-Allocated" gives "-Allocated.In" and "-Allocated.Out".
    for (const char* name : {"-Storage Level", "-Reserved Time", "-Promotions", "-Allocated"}) {
        Commodity* c = FindCommodity(name, nullptr);
        ASSERT_NE(nullptr, c) << name;
        EXPECT_STREQ(name, c->description);
        EXPECT_STREQ(name, c->family);
        EXPECT_EQ(nullptr, c->commodityId);
        // Asserted rather than expected, as are the two attaches below, whose names are read right
        // after the check.
        ASSERT_NE(nullptr, c->uomTable);
        Attach* in = FindAttach(root, c, AttachInput);
        Attach* out = FindAttach(root, c, AttachOutput);
        ASSERT_NE(nullptr, in);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(std::string(name) + ".In", in->name);
        EXPECT_EQ(std::string(name) + ".Out", out->name);
        EXPECT_TRUE(c->base.base.base.walk & LSWalkIndexed);
    }
}

// The standard sets come in two forms: mask sets, which carry an object flag mask, and type sets,
// which carry a class id. The " Null " set is a type set with the class id -1, and the spaces are
// part of its name.
TEST_F(CreateTest, NewRootHasTheStandardSetsOnce) {
    Set* selected = FindSetByName(root, "Selected", MaskSet);
    Set* marked = FindSetByName(root, "Marked", MaskSet);
    ASSERT_NE(nullptr, selected);
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ(0x10u, selected->mask);
    EXPECT_EQ(0x8u, marked->mask);
    Set* null = FindSetByName(root, " Null ", TypeSet);
    ASSERT_NE(nullptr, null);
    EXPECT_EQ(-1, null->classId);
    for (int32_t id : {int32_t(ClassNode), int32_t(ClassSupply), int32_t(ClassArc), int32_t(ClassBlender),
                       int32_t(ClassTool)}) {
        Set* t = FindTypeSet(root, id);
        ASSERT_NE(nullptr, t) << id;
        EXPECT_EQ(id, t->classId);
    }
    // Counts by walking the list instead of reading a stored total, so it can be called before and
    // after the second creation and sees any set that was linked in twice.
    auto count = [&] {
        int n = 0;
        for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) ++n;
        return n;
    };
    const int before = count();
    EXPECT_EQ(2 + GetNodeClassCount() + 1 + 1, before);  // masks, node classes, Arc, " Null "
    // The root already holds these sets, so this call has to find each of them and add nothing;
    // one duplicate would make the second count larger than the first.
    CreateStandardSets(root);
    EXPECT_EQ(before, count());
}

// Two appended periods plus the root's own make three. Both the periods and the current index have
// to be in place before AddNode, because the bucket list and the current bucket are settled while
// the node is created.
TEST_F(CreateTest, SupplyGetsOneBucketPerPeriodWithTheCurrentSecond) {
    AppendPeriods(2);
    root->currentPeriodIndex = 1;
    auto* supply = AddNode(ClassSupply, "S1");
    std::vector<SupplyBkt*> buckets;
    for (Bucket* b = supply->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        buckets.push_back(reinterpret_cast<SupplyBkt*>(b));
    // Stops the test if the number is wrong, since the lines below index the vector up to 2.
    ASSERT_EQ(3u, buckets.size());
    // The current period index 1 picks the second bucket in period order, buckets[1], and the last
    // bucket is buckets[2].
    EXPECT_EQ(Hdr(buckets[1]), Hdr(supply->currentBucket));
    EXPECT_EQ(Hdr(buckets[2]), Hdr(supply->lastBucket));
    EXPECT_EQ(nullptr, buckets[0]->base.base.base.prev);
    // Creation order is the reverse of period order: each new bucket went to the head.
    EXPECT_GT(Hdr(buckets[0])->serial, Hdr(buckets[2])->serial);
    // Holds for all three buckets, not just the first, so a value that was set on one bucket and
    // not carried to the others is caught.
    for (SupplyBkt* b : buckets) {
        EXPECT_EQ(ClassSupplyBkt, Hdr(b)->classId);
        EXPECT_EQ(Hdr(supply), b->base.owner);
        EXPECT_EQ(10000.0, b->overCost);
        EXPECT_EQ(10000.0, b->underCost);
        EXPECT_EQ(1e20, b->max);
        EXPECT_EQ(1e20, b->storageCost);
        EXPECT_EQ(0.0, b->min);
        EXPECT_EQ(-1, b->iFlowV);
        EXPECT_EQ(-1, b->iConserveC);
    }
    EXPECT_STREQ("Default", supply->currency);
    EXPECT_STREQ("Default", supply->prevCurrency);
    EXPECT_STREQ("No Risk", supply->riskStrategy);
    EXPECT_STREQ("Default_UOM", supply->uom);
    EXPECT_STREQ("Other", supply->category);
    EXPECT_STREQ("", supply->integrationId);
    EXPECT_STREQ("", supply->field4);
}

// A new node takes its currency from the root at the moment of creation, into both currency and
// prevCurrency. With no base currency on the root, the node falls back to "Default".
TEST_F(CreateTest, NodeCurrencyFollowsTheBaseCurrency) {
    // The root owns this string, so the old block is released before the pointer is replaced;
    // otherwise the block counts compared in TearDown would differ. The new text is made by
    // OwnedString so that the root can release it in turn.
    LSGetAllocators().blockFree(root->baseCurrency);
    root->baseCurrency = OwnedString("EUR");
    auto* a = AddNode(ClassDemand, "D1");
    EXPECT_STREQ("EUR", a->currency);
    EXPECT_STREQ("EUR", a->prevCurrency);
    LSGetAllocators().blockFree(root->baseCurrency);
    // Null both stands for "no base currency" and keeps the root from releasing the freed block
    // again when it is destroyed.
    root->baseCurrency = nullptr;
    auto* b = AddNode(ClassDemand, "D2");
    EXPECT_STREQ("Default", b->currency);
    EXPECT_STREQ("Default", b->prevCurrency);
}

// One node of each of several classes, in a model with a single period, so currentBucket is the
// node's only bucket. The cast to the class's own bucket type is valid because that record begins
// with the common Bucket part.
TEST_F(CreateTest, ClassInitialisationsGiveTheirStartingValues) {
    auto* delta = AddNode(ClassMachineDelta, "M1");
    auto* md = reinterpret_cast<MachineDeltaBkt*>(delta->currentBucket);
    EXPECT_EQ(1e20, md->base.max);
    EXPECT_EQ(10000.0, md->base.overCost);
    EXPECT_EQ(-1, md->lastThreshold);
    EXPECT_EQ(1e20, md->maxUpChange);

    // AddNode returns the class's own record type here, so fields beyond Node can be read; the
    // Node part is then reached through base, as in block->base.currentBucket.
    auto* block = AddNode<Block>(ClassBlock, "B1");
    EXPECT_EQ(0u, block->mapSymbol);  // the field default alone would be 5
    EXPECT_STREQ("DEFAULT()", block->mapNodeColor);
    EXPECT_STREQ("Not in a Set", block->camSet);
    EXPECT_EQ(1, block->openAtStart);
    auto* bb = reinterpret_cast<BlockBkt*>(block->base.currentBucket);
    EXPECT_EQ(2, bb->open);
    EXPECT_EQ(1, bb->srcCanChange);
    EXPECT_STREQ("None", bb->lastSource);

    // The shortfall cost of a storage demand bucket starts at 20000, twice the 10000 that a supply
    // bucket gets, so the class's own initialisation has to take effect over any shared one.
    auto* sd = reinterpret_cast<StorageDemandBkt*>(AddNode(ClassStorageDemand, "SD")->currentBucket);
    EXPECT_EQ(20000.0, sd->base.underCost);
    EXPECT_EQ(1e20, sd->base.max);
    auto* storage = AddNode<Storage>(ClassStorage, "ST");
    EXPECT_STREQ("Default_UOM", storage->storageLevelUom);

    auto* batch = AddNode<Batch>(ClassBatch, "BA");
    EXPECT_EQ(1, batch->singlePeriodSetups);
    EXPECT_EQ(999, batch->sequence);
    EXPECT_EQ(-1, reinterpret_cast<BatchBkt*>(batch->base.currentBucket)->lastRun);

    auto* limiter = AddNode(ClassLimiter, "L");
    EXPECT_STREQ("Invalid", reinterpret_cast<LimiterBkt*>(limiter->currentBucket)->lastCommodities);
    auto* promo = reinterpret_cast<PromotionBkt*>(AddNode(ClassPromotion, "P")->currentBucket);
    EXPECT_EQ(100.0, promo->price);
    EXPECT_EQ(1.0, promo->salesPerPromotion);
    EXPECT_EQ(100.0, reinterpret_cast<SeparatorBkt*>(AddNode(ClassSeparator, "SE")->currentBucket)->totalParts);
    EXPECT_EQ(100.0, reinterpret_cast<BlenderBkt*>(AddNode(ClassBlender, "BL")->currentBucket)->totalParts);
    // The node has no source yet, while its bucket already has its upper bound set.
    auto* ctl = AddNode<Controller>(ClassControllerSingle, "C");
    EXPECT_EQ(nullptr, ctl->source);
    EXPECT_EQ(1e20, reinterpret_cast<ControllerBkt*>(ctl->base.currentBucket)->max);
    EXPECT_EQ(20000.0, reinterpret_cast<StorageCoverBkt*>(AddNode(ClassStorageCover, "SC")->currentBucket)->underCost);
    EXPECT_EQ(10000.0, reinterpret_cast<MachineBkt*>(AddNode(ClassCrew, "CR")->currentBucket)->overCost);
}

// None of these objects is linked to the root, so destroying the root would not release them. Each
// is deleted by the test itself, or the object counts compared in TearDown would differ.
TEST_F(CreateTest, ObjectsOutsideTheNetworkGetTheirStartingValues) {
    auto* risk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
    EXPECT_EQ(1.0, risk->riskMultiple);
    LSDeleteObj(KernelTable(), risk, nullptr);
    auto* key = CreateObjectAs<MapLegendKey>(ClassMapLegendKey);
    EXPECT_EQ(5u, key->mapSymbol);
    LSDeleteObj(KernelTable(), key, nullptr);
    auto* def = CreateObjectAs<NodeFieldDef>(ClassNodeFieldDef);
    EXPECT_EQ(1u, def->isNew);
    LSDeleteObj(KernelTable(), def, nullptr);
    auto* currency = CreateObjectAs<Currency>(ClassCurrency);
    // A currency has buckets as a node does; the assertion comes first because the next line reads
    // through the pointer.
    ASSERT_NE(nullptr, currency->firstBucket);
    EXPECT_EQ(1.0, reinterpret_cast<CurrencyBkt*>(currency->firstBucket)->rate);
    LSDeleteObj(KernelTable(), currency, nullptr);

    AppendPeriods(1);
    // Set before the view is created, because the view takes one skeleton entry per period and
    // copies the period's ignore value into it at that time.
    root->lastPeriod->ignore = 1;
    auto* view = CreateObjectAs<View>(ClassView);
    ASSERT_NE(nullptr, view->skeletonFirst);
    EXPECT_EQ(root->firstPeriod, view->skeletonFirst->period);
    EXPECT_EQ(root->lastPeriod, view->skeletonLast->period);
    EXPECT_EQ(1, view->skeletonLast->ignore);
    EXPECT_EQ(0x100000u, view->displayOptions);
    ASSERT_NE(nullptr, view->fieldVisibility);
    // The length is checked as well as the content: find_first_not_of returns npos for an empty
    // string too, so the next check alone would pass with no text at all.
    EXPECT_GT(std::strlen(view->fieldVisibility), 100u);
    EXPECT_EQ(std::string::npos, std::string(view->fieldVisibility).find_first_not_of('0'));
    LSDeleteObj(KernelTable(), view, nullptr);

    // Changed from its starting value 5 to 3 so that the new SolveCfg can be seen to copy the
    // root's present settings; singleSource, left alone, still arrives as 2.
    root->solve.capManLP = 3;
    auto* cfg = CreateObjectAs<SolveCfg>(ClassSolveCfg);
    EXPECT_EQ(3, cfg->settings.capManLP);
    EXPECT_EQ(2, cfg->settings.singleSource);
    // No set in this model qualifies for copying, so the list stays empty. The next test covers
    // the other case.
    EXPECT_EQ(nullptr, cfg->setFirst);
    LSDeleteObj(KernelTable(), cfg, nullptr);
}

// Two structural sets with one block each, but only B1 is marked for rationalizing. The new
// SolveCfg must therefore copy "CAM" with its target and its CAMdata records, and pass over
// "Plain".
TEST_F(CreateTest, SolveCfgCopiesTheCamSetsOfRationalizedBlocks) {
    auto* block = AddNode<Block>(ClassBlock, "B1");
    auto* other = AddNode<Block>(ClassBlock, "B2");
    Set* cam = CreateSet(root, "CAM", StructuralSet, 0);
    Set* plain = CreateSet(root, "Plain", StructuralSet, 0);
    AddToSet(cam, Hdr(block));
    AddToSet(plain, Hdr(other));
    block->rationalize = 1;
    cam->target = 2;
    // Hung on the set as both first and last of its list. The test does not delete it: it belongs
    // to the set from here on and is released when the root is destroyed.
    auto* d = reinterpret_cast<CAMdata*>(LSCreateObj(KernelTable(), ClassCAMdata));
    d->name = OwnedString("Period_1");
    d->maxOpenings = 4;
    cam->camFirst = cam->camLast = d;
    auto* cfg = CreateObjectAs<SolveCfg>(ClassSolveCfg);
    ASSERT_NE(nullptr, cfg->setFirst);
    // First and last being the same record proves that exactly one set was copied.
    EXPECT_EQ(cfg->setFirst, cfg->setLast);
    EXPECT_STREQ("CAM", cfg->setFirst->name);
    EXPECT_EQ(2, cfg->setFirst->target);
    ASSERT_NE(nullptr, cfg->setFirst->camFirst);
    EXPECT_STREQ("Period_1", cfg->setFirst->camFirst->name);
    EXPECT_EQ(4, cfg->setFirst->camFirst->maxOpenings);
    LSDeleteObj(KernelTable(), cfg, nullptr);
    RemoveFromSet(cam, Hdr(block));
    RemoveFromSet(plain, Hdr(other));
}

// A link set holds buckets, not nodes: adding the supply node puts in its three buckets, one per
// period, and leaves the node itself out. That is why the count is 3 and not 1 or 4.
TEST_F(CreateTest, LinkSetTakesTheBucketsOfANewNode) {
    AppendPeriods(2);
    auto* supply = AddNode(ClassSupply, "S1");
    Set* set = CreateSet(root, "L", LinkSet, 0);
    ASSERT_TRUE(AddToSet(set, Hdr(supply)));
    EXPECT_EQ(3, CountSetMembers(root, set));
    for (Bucket* b = supply->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        EXPECT_TRUE(SetContains(set, Hdr(b)));
    EXPECT_FALSE(SetContains(set, Hdr(supply)));
    ClearSet(root, set);
}

// The arc and the first commodity are made without being put in the model, so both are deleted by
// hand. With two periods the arc's first and last buckets differ, which a single period could not
// show.
TEST_F(CreateTest, ArcsAndCommoditiesGetTheirStartingValues) {
    AppendPeriods(1);
    auto* arc = CreateObjectAs<Arc>(ClassArc);
    ASSERT_NE(nullptr, arc->firstBucket);
    EXPECT_NE(arc->firstBucket, arc->lastBucket);
    EXPECT_EQ(arc->firstBucket, arc->currentBucket);  // current period index 0
    auto* ab = reinterpret_cast<ArcBkt*>(arc->firstBucket);
    EXPECT_EQ(1e20, ab->max);
    EXPECT_EQ(-1, ab->iFlowV);
    EXPECT_STREQ("DEFAULT()", arc->mapArcColor);
    EXPECT_STREQ("Default", arc->currency);
    EXPECT_STREQ("Default_UOM", arc->uom);
    EXPECT_STREQ("Other", arc->category);
    // A new arc starts out unselected, unlike the root's first period.
    EXPECT_FALSE(arc->base.flags & ObjFlagSelected);
    LSDeleteObj(KernelTable(), arc, nullptr);

    auto* c = CreateObjectAs<Commodity>(ClassCommodity);
    ASSERT_NE(nullptr, c->uomTable);
    EXPECT_EQ("Default_UOM", c->uomTable->baseUom());
    EXPECT_EQ(nullptr, c->name);
    // The table is a C++ object and is released with delete. This has to come before the record is
    // deleted, since the pointer to it is read from the record.
    delete c->uomTable;
    LSDeleteObj(KernelTable(), c, nullptr);

    auto* demand = reinterpret_cast<DemandBkt*>(AddNode(ClassDemand, "D")->firstBucket);
    EXPECT_EQ(1e20, demand->max);
    // For a demand bucket the shortfall cost starts at 1e20, where a supply bucket has 10000.
    EXPECT_EQ(1e20, demand->underCost);
    EXPECT_EQ(0.0, demand->min);
}

// Class ids run from 0 to ClassCount - 1, so these are the nearest values outside the range on
// either side.
TEST_F(CreateTest, CreateObjectWithoutADescriptorGivesNull) {
    EXPECT_EQ(nullptr, CreateObject(-1));
    EXPECT_EQ(nullptr, CreateObject(ClassCount));
}

TEST_F(CreateTest, SetFieldDefaultsByType) {
    // Strings are cleared without release, Ignore types become 2, the choice list its last entry.
    auto* b = reinterpret_cast<LoadSave*>(LSCreateObj(KernelTable(), ClassBlockBkt));
    // The record comes from LSCreateObj, not CreateObject, so only SetFieldDefaults has acted on
    // it when the values are checked. The two fields are first given other values to show that
    // defaults overwrite them. No string is set beforehand: being cleared without release, its
    // block would be lost.
    auto* bb = reinterpret_cast<BlockBkt*>(b);
    bb->open = 1;
    bb->fixedCost = 7;
    SetFieldDefaults(b);
    EXPECT_EQ(2, bb->open);
    EXPECT_EQ(0.0, bb->fixedCost);
    LSDeleteObj(KernelTable(), b, nullptr);
    auto* blk = reinterpret_cast<Block*>(LSCreateObj(KernelTable(), ClassBlock));
    SetFieldDefaults(Hdr(blk));
    // The choice list's last entry, 5. CreateObject goes on to set 0 for a block, as
    // ClassInitialisationsGiveTheirStartingValues checks.
    EXPECT_EQ(5u, blk->mapSymbol);
    LSDeleteObj(KernelTable(), blk, nullptr);
}

TEST_F(CreateTest, NewRootTakesThePrecisionsAndTheSolverDefaultsHook) {
    // Both precisions are process-wide and are copied into a root while it is created, so they are
    // set before CreateRootObject.
    SetPrecision(4);
    SetCurrencyPrecision(2);
    // Static so that the hook below can write to it without a capture.
    static Root* seen = nullptr;
    CreateHooks().initRootSolverParams = [](Root* r) {
        seen = r;
        r->iterationLim = 77;
        r->mipTolerance = 0.5;
    };
    CreateHooks().fileKind = [] { return 2; };
    Root* r = CreateRootObject();
    // Hooks and precisions outlive this test, so they are put back straight after the creation;
    // the next root made in this process would otherwise take them over. The checks below read
    // only what r has kept.
    CreateHooks() = CreateServiceHooks{};
    SetPrecision(10);
    SetCurrencyPrecision(10);
    EXPECT_EQ(r, seen);
    EXPECT_EQ(77, r->iterationLim);
    EXPECT_EQ(0.1, r->mipTolerance);  // the root's own MIP defaults come after the hook
    EXPECT_EQ(4, r->precision);
    EXPECT_EQ(2, r->currencyPrecision);
    EXPECT_STREQ("Period_1", r->firstPeriod->name);
    EXPECT_EQ(20u, GetMaxPrecision());
    DestroyRoot(r);
}

// A record's bytes with its serial, its list links, its owner and its owned pointers left out: what
// creation decides apart from identity.
std::vector<unsigned char> CreatedState(LoadSave* record) {
    // The descriptor of the record's own class gives both the size to copy and the position of
    // each owned pointer, so the one function serves nodes, arcs and buckets.
    const LSClassDesc* d = KernelTable()[record->classId].desc;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    std::vector<unsigned char> state(bytes, bytes + d->instanceSize);
    // Zeroes n bytes at an offset in the copy; the record itself is never changed. Two records
    // then compare equal when all the remaining bytes agree.
    auto blank = [&](size_t at, size_t n) { std::fill(state.begin() + static_cast<long>(at), state.begin() + static_cast<long>(at + n), 0); };
    blank(offsetof(LoadSave, serial), sizeof(uint64_t));
    // Covers prev and next in one go, which relies on next following prev directly in Link.
    blank(offsetof(Link, prev), 2 * sizeof(void*));
    // The same bytes are blanked in records that are not buckets, whatever they hold there, since
    // StateOf passes nodes and arcs through here too.
    blank(offsetof(Bucket, owner), sizeof(void*));
    // Owned pointers differ between equal records because each has its own block. The texts behind
    // them are compared separately by the callers. Entry 0 of the member table is skipped in every
    // such loop.
    for (uint32_t i = 1; i < d->memberCount; ++i)
        if (d->members[i].kind != LSKindNone) blank(d->members[i].position, sizeof(void*));
    return state;
}

// Every bucket of each owner's list is the record CreateObject makes for the class now, with its own
// serial (one less than the bucket before it in the list) and its own strings.
void ExpectBucketsAsCreated(const std::vector<LoadSave*>& owners, uint32_t periods) {
    // A failed ASSERT here only leaves this helper, which has to return void for that reason; the
    // calling test carries on.
    for (LoadSave* owner : owners) {
        ASSERT_TRUE(LSHasMethod(KernelTable(), owner->classId, SlotFirstBucket)) << owner->classId;
        Bucket* first = reinterpret_cast<Bucket*>(VirtFirstBucket(owner));
        ASSERT_NE(first, nullptr) << owner->classId;
        const LSClassDesc* d = KernelTable()[Hdr(first)->classId].desc;
        // Made alone, outside any list, and after the owner's buckets. Its later serial and its
        // lack of neighbours do not matter, because CreatedState leaves those out.
        LoadSave* fresh = CreateObject(Hdr(first)->classId);
        const std::vector<unsigned char> expected = CreatedState(fresh);
        uint32_t count = 0;
        for (Bucket* b = first; b; b = reinterpret_cast<Bucket*>(b->base.base.next), ++count) {
            EXPECT_EQ(expected, CreatedState(Hdr(b))) << owner->classId << " bucket " << count;
            EXPECT_EQ(owner, b->owner);
            if (b != first) {
                // Buckets are made from the last period to the first, each going to the head of
                // the list. With four periods and a head whose serial is 14, the list reads 14,
                // 13, 12, 11.
                EXPECT_EQ(Hdr(b)->serial + 1, reinterpret_cast<LoadSave*>(b->base.base.prev)->serial);
            }
            for (uint32_t i = 1; i < d->memberCount; ++i) {
                if (d->members[i].kind != LSKindString) continue;
                auto* text = static_cast<char*>(*LSMemberSlot(b, d->members[i].position));
                auto* made = static_cast<char*>(*LSMemberSlot(fresh, d->members[i].position));
                ASSERT_EQ(text == nullptr, made == nullptr) << owner->classId;
                // Two null texts already agree, and the address check below would wrongly fail on
                // null against null.
                if (text == nullptr) continue;
                EXPECT_STREQ(made, text);
                if (b != first) {
                    // Compares addresses, not texts: neighbouring buckets must each have their own
                    // block, or the same block would be released twice.
                    EXPECT_NE(text, *LSMemberSlot(b->base.base.prev, d->members[i].position)) << "shared string";
                }
            }
        }
        EXPECT_EQ(periods, count) << owner->classId;
        LSDeleteObj(KernelTable(), fresh, nullptr);
    }
}

// The buckets of a list after its first are copies of the first as made: each must be the record
// CreateObject makes for the class, with its own serial and its own strings.
TEST_F(CreateTest, EveryBucketOfANewOwnerIsTheRecordCreateObjectMakes) {
    // Three more periods make four, the number passed to ExpectBucketsAsCreated below.
    AppendPeriods(3);
    std::vector<LoadSave*> owners;
    // Takes every node class that has a record size. ClassArc is left out because AddNode would
    // link it into the graph's list of nodes; an arc is made on its own below.
    for (int32_t id = 0; id < ClassCount; ++id)
        if (IsNodeClass(id) && id != ClassArc && KernelTable()[id].desc->instanceSize > 0)
            owners.push_back(Hdr(AddNode(id, "n")));
    LoadSave* arc = CreateObject(ClassArc);
    owners.push_back(arc);
    // Guards against a filter that lets too few classes through, in which case the checks would
    // pass without testing much.
    ASSERT_GT(owners.size(), 20u);
    ExpectBucketsAsCreated(owners, 4);
    LSDeleteObj(KernelTable(), arc, nullptr);
}

// What creation decided for a record and its buckets: each record's bytes as CreatedState gives them
// and the text of each of its owned strings.
using MadeState = std::vector<std::pair<std::vector<unsigned char>, std::vector<std::string>>>;

// The first entry is the object itself and the rest are its buckets in list order, so an arc in a
// model with three periods gives four entries. An object whose class has no first-bucket method,
// such as a lone bucket, gives one.
MadeState StateOf(LoadSave* object) {
    MadeState made;
    auto add = [&made](LoadSave* record) {
        const LSClassDesc* d = KernelTable()[record->classId].desc;
        std::vector<std::string> texts;
        for (uint32_t i = 1; i < d->memberCount; ++i) {
            if (d->members[i].kind != LSKindString) continue;
            auto* text = static_cast<const char*>(*LSMemberSlot(record, d->members[i].position));
            // The "=" in front keeps a null pointer apart from any real text: null gives "(null)",
            // an empty string gives "=", and the text "(null)" gives "=(null)".
            texts.push_back(text != nullptr ? std::string("=") + text : "(null)");
        }
        made.emplace_back(CreatedState(record), texts);
    };
    add(object);
    if (LSHasMethod(KernelTable(), object->classId, SlotFirstBucket))
        for (auto* b = reinterpret_cast<Bucket*>(VirtFirstBucket(object)); b; b = reinterpret_cast<Bucket*>(b->base.base.next))
            add(Hdr(b));
    return made;
}

// Under a scope each class's record is kept and copied into the next ones: the nodes of every
// class, arcs, their buckets (a block's hold a string) and lone buckets made under the scope, again and
// again, are the records made without one under the same field-table array, even after the current
// array changed in between, and serials run on without a gap.
TEST_F(CreateTest, RecordsMadeUnderAScopeAreTheRecordsMadeWithoutOne) {
    AppendPeriods(2);
    FieldClassEntry* standard = CurrentFieldTables();
    ASSERT_NE(nullptr, standard);
    // Another array whose Blender nodes and Supply buckets default their two-state fields to the third state
    // and their whole numbers to 2 (as three-valued lists).
    std::vector<FieldClassEntry> other(standard, standard + ClassCount);
    std::vector<std::vector<FieldDesc>> rows;
    std::vector<FieldTable> tables;
    // The entries of the other array keep addresses of elements of tables, so that vector must not
    // grow and move them. Room for both classes is reserved up front.
    rows.reserve(2);
    tables.reserve(2);
    for (int32_t cls : {int32_t(ClassBlender), int32_t(ClassSupplyBkt)}) {
        const FieldTable& from = *standard[cls].table;
        // A copy of the rows, so the standard tables stay as they are and can be made current
        // again.
        rows.emplace_back(from.rows, from.rows + from.count);
        int changed = 0;
        // The new types are chosen by what SetFieldDefaults does with them: an Ignore type
        // defaults to 2, and a list to its last entry, which for three choices is 3 - 1 = 2.
        for (FieldDesc& f : rows.back()) {
            if (f.position < 0) continue;
            if (f.type == FieldType::YesNo) f.type = FieldType::YesNoIgnore, ++changed;
            else if (f.type == FieldType::Boolean) f.type = FieldType::BooleanIgnore, ++changed;
            else if (f.type == FieldType::Integer) f.type = FieldType::Multi, f.choices = 3, ++changed;
        }
        ASSERT_GT(changed, 0) << cls;
        tables.push_back(FieldTable{rows.back().data(), from.count});
        other[cls].table = &tables.back();
    }
    FieldClassEntry* variant = other.data();

    // An arc and three bucket classes come first, the buckets to be made alone without an owner;
    // the loop then adds every node class.
    std::vector<int32_t> classes{ClassArc, ClassSupplyBkt, ClassArcBkt, ClassBlockBkt};
    for (int32_t id = 0; id < ClassCount; ++id)
        if (IsNodeClass(id) && id != ClassArc && KernelTable()[id].desc->instanceSize > 0) classes.push_back(id);
    // Makes, records and deletes one object per class. Entry i of the result belongs to
    // classes[i], and the rounds below rely on that pairing.
    auto makeAll = [&classes]() {
        std::vector<MadeState> made;
        for (int32_t cls : classes) {
            LoadSave* o = CreateObject(cls);
            made.push_back(StateOf(o));
            LSDeleteObj(KernelTable(), o, nullptr);
        }
        return made;
    };
    // Both expectations are taken before any scope is opened, so they come from records made the
    // ordinary way.
    SetCurrentFieldTables(variant);
    const std::vector<MadeState> expectedOther = makeAll();
    SetCurrentFieldTables(standard);
    const std::vector<MadeState> expected = makeAll();
    // If the two arrays gave equal records, the rounds below could not tell a copy kept from the
    // wrong array.
    ASSERT_NE(expected, expectedOther);
    {
        const BucketImageScope scope;
        const BucketImageScope nested;  // scopes nest
        // The order matters: each array is used twice in a row, then the standard one returns
        // after the other. A record kept under one array and handed out under the next would fail
        // in the round where the array changes.
        struct Round {
            FieldClassEntry* tables;
            const std::vector<MadeState>* expected;
            const char* name;
        } rounds[] = {{standard, &expected, "standard"}, {standard, &expected, "standard again"},
                      {variant, &expectedOther, "other array"}, {variant, &expectedOther, "other array again"},
                      {standard, &expected, "standard after the other array"}};
        for (const Round& round : rounds) {
            SCOPED_TRACE(round.name);
            SetCurrentFieldTables(round.tables);
            // Two passes, so that even in the first round every class is made again after the
            // scope has seen it.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < classes.size(); ++i) {
                    LoadSave* o = CreateObject(classes[i]);
                    EXPECT_EQ((*round.expected)[i], StateOf(o)) << "class " << classes[i] << " pass " << pass;
                    LSDeleteObj(KernelTable(), o, nullptr);
                }
            // LSNextSerial takes a serial itself. If it returns 100, the arc gets 101, its buckets
            // 102, 103 and 104, and the call after them returns 105.
            const uint64_t before = LSNextSerial();
            LoadSave* arc = CreateObject(ClassArc);
            // An arc and its three buckets: the serials run on from the last one taken.
            EXPECT_EQ(before + 1, arc->serial);
            // The last period's bucket is made first, so it has the lowest serial of the three and
            // the first period's bucket the highest.
            EXPECT_EQ(before + 2, reinterpret_cast<LoadSave*>(reinterpret_cast<Arc*>(arc)->lastBucket)->serial);
            EXPECT_EQ(before + 4, reinterpret_cast<LoadSave*>(reinterpret_cast<Arc*>(arc)->firstBucket)->serial);
            EXPECT_EQ(before + 5, LSNextSerial());
            LSDeleteObj(KernelTable(), arc, nullptr);
        }
        // The other array and its tables are locals of this test, so the standard array has to be
        // current again before they go.
        SetCurrentFieldTables(standard);
    }
    // Outside every scope records are made as before.
    for (size_t i = 0; i < classes.size(); ++i) {
        LoadSave* o = CreateObject(classes[i]);
        EXPECT_EQ(expected[i], StateOf(o)) << "class " << classes[i] << " after the scope";
        LSDeleteObj(KernelTable(), o, nullptr);
    }
}

// An LP index table lists, for a bucket class, where in the record its index fields lie. Creation
// must set each of them to -1, because 0 would read as a real index.
TEST_F(CreateTest, LPIndexFieldsOfNewBucketsAreUnset) {
    for (int32_t cls : {int32_t(ClassStorageDemandBkt), int32_t(ClassReplicatorBkt), int32_t(ClassStockBkt)}) {
        LoadSave* b = CreateObject(cls);
        const LPIndexTable& t = GetLPIndexTable(cls);
        // An empty table would let the loop below pass without checking a single field.
        ASSERT_GT(t.count, 0u);
        for (uint32_t i = 0; i < t.count; ++i) {
            int32_t v = 0;
            // The table gives the field's place as a byte offset, so the value is copied out of
            // the record by memcpy instead of being read through a typed member.
            std::memcpy(&v, reinterpret_cast<char*>(b) + t.entries[i].member, sizeof v);
            EXPECT_EQ(-1, v) << cls << " " << t.entries[i].name;
        }
        LSDeleteObj(KernelTable(), b, nullptr);
    }
}

}  // namespace
