// Field change checks (class method 11): the shared rules and each class's order, one table per
// rule family, plus the side effects on currencies, link buckets and block texts.
#include <cmath>
#include <cstring>
#include <vector>

#include "checks_fixture.h"
#include "kernel/currency.h"
#include "kernel/risk.h"
#include "kernel/sets.h"

namespace {

// Table-driven and single tests of what happens when one bucket or block field is changed. A case
// describes an owner object, values preset in its second bucket, one typed change, and the values
// and result expected afterwards. Run builds the owner, presets the bucket without checks, types
// the value and compares. Later tests call VirtValidateChange with a FieldRef where the changed
// field or its object has to be picked exactly. All tests work on the fixture's shared root, whose
// currencies and series settings influence the outcome.
struct Assign {
    const char* label;
    double value;
};
// One row of a rule table. Values in before go in unchecked, so a row may start from a state the
// rules would not allow, such as Min 5 with Max 3.
struct CheckCase {
    const char* name;
    int32_t nodeClass;
    const char* currency;  // of the owner; null for none
    const char* strategy;
    std::vector<Assign> before;
    Assign typed;
    std::vector<Assign> expected;
    // 0 when the rule for the typed field itself had to correct the value, 1 when it let the value
    // through. Values moved by the coupling do not count: demand Revenue 5e20 ends as 1e7 and
    // still gives 1.
    int result;
};

class CheckTest : public ChecksModel {
protected:
    // Arcs have no name and are built by AddArc with no ends; every other class goes through
    // AddNode. The second bucket is used, so a check that always worked on the first period would
    // show up as a mismatch.
    void Run(const CheckCase& c) {
        SCOPED_TRACE(c.name);
        LoadSave* owner = nullptr;
        if (c.nodeClass == ClassArc) owner = Hdr(AddArc(nullptr, nullptr, nullptr, nullptr, c.currency, c.strategy));
        else owner = Hdr(AddNode(c.nodeClass, c.name, c.currency, c.strategy));
        ::Bucket* b = Bkt(owner, 1);
        // This must come before the typed change, because the rule reads these neighbouring
        // fields. D gives direct access, so no rule runs on them here.
        for (const Assign& a : c.before) D(b, a.label) = a.value;
        EXPECT_EQ(c.result, Type(b, c.typed.label, c.typed.value));
        for (const Assign& a : c.expected) EXPECT_DOUBLE_EQ(a.value, D(b, a.label)) << a.label;
    }
};

// The examples of the rules, class by class.
TEST_F(CheckTest, RulesByClass) {
    // Penalty floors lie one above a cost, but the classes differ in which cost and sign they
    // take. With Cost -20 and Risk Adjusted Cost -30, a typed Over Cost of -25 becomes 21 on a
    // supply (20 without its sign, plus 1) but -19 on a machine (-20 plus 1). Order matters too:
    // arc Flow 10 with Min 5 and Max 3 is first cut to 3, then raised to 5, while a controller
    // ends at its Max.
    const CheckCase cases[] = {
        {"arc flow above max is cut to max then raised to min", ClassArc, "USD", "No Risk",
         {{"Min", 5}, {"Max", 3}}, {"Flow", 10}, {{"Flow", 5}}, 0},
        {"arc flow inside bounds", ClassArc, "USD", "No Risk", {{"Min", 0}, {"Max", 30}}, {"Flow", 10}, {{"Flow", 10}}, 1},
        {"arc min above max takes max", ClassArc, "USD", "No Risk", {{"Max", 3}}, {"Min", 7}, {{"Min", 3}}, 0},
        {"arc cost at rate 2", ClassArc, "EUR", "No Risk", {}, {"Cost", 10},
         {{"Cost in Currency", 20}, {"Revenue", -10}, {"Revenue in Currency", -20}, {"Risk Adjusted Cost", 10}}, 1},
        {"arc revenue in currency at rate 2", ClassArc, "EUR", "No Risk", {}, {"Revenue in Currency", 30},
         {{"Revenue", 15}, {"Cost", -15}, {"Cost in Currency", -30}}, 1},
        {"arc strategy x1.5 + 2", ClassArc, "USD", "Risky", {}, {"Cost", 10}, {{"Risk Adjusted Cost", 17}}, 1},
        {"arc zero cost negates to zero", ClassArc, "USD", "No Risk", {{"Revenue", 4}}, {"Cost", 0}, {{"Revenue", 0}}, 1},

        {"supply under cost floor against RAC", ClassSupply, "USD", "No Risk",
         {{"Cost", 10}, {"Risk Adjusted Cost", 12}}, {"Under Cost", 5}, {{"Under Cost", 13}}, 0},
        {"supply negative under cost: floor first", ClassSupply, "USD", "No Risk",
         {{"Cost", 10}, {"Risk Adjusted Cost", 12}}, {"Under Cost", -2}, {{"Under Cost", 13}}, 0},
        {"supply over cost floor abs", ClassSupply, "USD", "No Risk",
         {{"Cost", -20}, {"Risk Adjusted Cost", -30}}, {"Over Cost", -25}, {{"Over Cost", 21}}, 0},
        {"supply cost in currency at rate 2", ClassSupply, "EUR", "No Risk", {}, {"Cost in Currency", 30},
         {{"Cost", 15}, {"Revenue", -15}, {"Revenue in Currency", -30}}, 1},
        {"supply min upper cut", ClassSupply, "USD", "No Risk", {{"Max", 1e20}}, {"Min", 1e20}, {{"Min", 1e7}}, 0},
        {"supply cost lower cut", ClassSupply, "USD", "No Risk", {}, {"Cost", -3e20}, {{"Cost", -1e7}}, 0},
        {"supply storage pair abs", ClassSupply, "USD", "No Risk", {{"Storage Max", -4}}, {"Storage Min", 2},
         {{"Storage Min", 4}}, 0},
        {"supply cost raises penalties above RAC", ClassSupply, "USD", "Double",
         {{"Under Cost", 5}, {"Over Cost", 100}}, {"Cost", 10},
         {{"Risk Adjusted Cost", 20}, {"Under Cost", 21}, {"Over Cost", 100}}, 1},
        {"supply typed RAC under a real strategy is overruled", ClassSupply, "USD", "Double", {{"Cost", 10}},
         {"Risk Adjusted Cost", 99}, {{"Risk Adjusted Cost", 20}}, 1},

        {"machine over cost floor plain", ClassMachine, "USD", "No Risk",
         {{"Cost", -20}, {"Risk Adjusted Cost", -30}}, {"Over Cost", -25}, {{"Over Cost", -19}}, 0},
        {"machine under cost floor abs", ClassMachine, "USD", "No Risk",
         {{"Cost", -20}, {"Risk Adjusted Cost", -30}}, {"Under Cost", -25}, {{"Under Cost", 21}}, 0},
        {"crew uses the machine rules", ClassCrew, "USD", "No Risk",
         {{"Cost", -20}, {"Risk Adjusted Cost", -30}}, {"Over Cost", -25}, {{"Over Cost", -19}}, 0},

        {"monitor RAC 0 accepts a positive penalty", ClassMonitor, "USD", "No Risk",
         {{"Cost", 50}, {"Risk Adjusted Cost", 0}}, {"Over Cost", 10}, {{"Over Cost", 10}}, 1},
        {"monitor RAC 5 floors against cost", ClassMonitor, "USD", "No Risk",
         {{"Cost", 50}, {"Risk Adjusted Cost", 5}}, {"Over Cost", 10}, {{"Over Cost", 51}}, 0},

        {"controller flow: max wins when min is above max", ClassController, "USD", "No Risk",
         {{"Min", 8}, {"Max", 4}}, {"Aggregated Flow", 1}, {{"Aggregated Flow", 4}}, 0},

        {"demand revenue beyond the limit is cut in the coupling", ClassDemand, "USD", "No Risk", {},
         {"Revenue", 5e20}, {{"Cost", -1e7}, {"Revenue", 1e7}, {"Cost in Currency", -1e7}}, 1},
        {"demand over cost positive penalty", ClassDemand, "USD", "No Risk",
         {{"Cost", -5}, {"Risk Adjusted Cost", -5}}, {"Over Cost", 0}, {{"Over Cost", 1}}, 0},

        {"stock supply over cost positive", ClassStock, "USD", nullptr, {{"Sup. Cost", -3}}, {"Sup. Over Cost", 0},
         {{"Sup. Over Cost", 1}}, 0},
        {"stock supply over cost floor abs", ClassStock, "USD", nullptr, {{"Sup. Cost", -3}}, {"Sup. Over Cost", -5},
         {{"Sup. Over Cost", 4}}, 0},
        {"stock demand coupling at rate 2", ClassStock, "EUR", nullptr, {{"Dem. Under Cost", 1}}, {"Dem. Cost", 4},
         {{"Dem. Cost in Currency", 8}, {"Dem. Revenue", -4}, {"Dem. Under Cost", 5}}, 1},

        {"storage cover local cost below 0", ClassStorageCoverLocal, "USD", "No Risk", {}, {"Cost", -4},
         {{"Cost", 0}}, 0},
        {"storage cover local over cost floor abs", ClassStorageCoverLocal, "USD", "No Risk",
         {{"Cost", -3}, {"Risk Adjusted Cost", 2}}, {"Over Cost", -4}, {{"Over Cost", 4}}, 0},

        {"delay min at the limit", ClassDelay, nullptr, nullptr, {}, {"Min", 1e20}, {{"Min", 1e7}}, 0},
        {"delay min accepted", ClassDelay, nullptr, nullptr, {}, {"Min", 5}, {{"Min", 5}}, 1},

        {"promotion negative price", ClassPromotion, "USD", nullptr, {}, {"Price", -3}, {{"Price", 0}}, 0},
        {"promotion price in currency beyond the limit", ClassPromotion, "USD", nullptr, {},
         {"Price in Currency", 5e20}, {{"Price", 1e7}, {"Price in Currency", 1e7}}, 1},
        {"promotion price at rate 2", ClassPromotion, "EUR", nullptr, {}, {"Price", 3}, {{"Price in Currency", 6}}, 1},
        {"promotion min sales above base demand", ClassPromotion, "USD", nullptr, {{"Base Demand", 4}},
         {"Min Sales", 9}, {{"Min Sales", 4}}, 0},
    };
    // Every case adds its own owner to the same model, so no bucket value carries over from one
    // row to the next; the root and its currencies are shared.
    for (const CheckCase& c : cases) Run(c);
}

// The safety level in force of the storage buckets follows the model's Safety Stock Series.
TEST_F(CheckTest, StorageSafetySeries) {
    // Set before the cases run, because the limit for Min and Max depends on which series the root
    // names at the moment of the change.
    root->safetyStockSeries = OwnedString("Safety Stock 1");
    // Safety (20) and Safety Stock 1 (50) differ on purpose. Min 60 must end at 50 and Max 30 must
    // rise to 50; a rule still using Safety would stop Min at 20 and let Max 30 pass.
    const std::vector<Assign> start = {{"Min", 10}, {"Max", 100}, {"Safety", 20}, {"Safety Stock 1", 50}};
    const CheckCase cases[] = {
        {"min above the series level", ClassStorage, "USD", "No Risk", start, {"Min", 60}, {{"Min", 50}}, 0},
        {"max below the series level", ClassStorage, "USD", "No Risk", start, {"Max", 30}, {{"Max", 50}}, 0},
        {"series field below min", ClassStorage, "USD", "No Risk", start, {"Safety Stock 1", 5},
         {{"Safety Stock 1", 10}}, 0},
        {"safety above max", ClassStorage, "USD", "No Risk", start, {"Safety", 150}, {{"Safety", 100}}, 0},
        {"storage demand inherits", ClassStorageDemand, "USD", "No Risk", start, {"Min", 60}, {{"Min", 50}}, 0},
        {"safety cost above under cost", ClassStorage, "USD", "No Risk", {{"Under Cost", 7}}, {"Safety Cost", 9},
         {{"Safety Cost", 7}}, 0},
    };
    for (const CheckCase& c : cases) Run(c);
    // The cover classes have series names of their own. Min Cover 6 is cut to 4, the Safety Cover
    // 2 field, and not to 2, the value of the plain Safety Cover field.
    LSSetString(&root->safetyStockSeries, "Safety Cover 2");
    Run({"cover series", ClassStorageCover, "USD", "No Risk",
         {{"Min Cover", 1}, {"Max Cover", 9}, {"Safety Cover", 2}, {"Safety Cover 2", 4}}, {"Min Cover", 6},
         {{"Min Cover", 4}}, 0});
}

// Counterpart of the table row with the "Double" strategy, where a typed 99 is overruled by 20.
// Under "No Risk" the typed value has to outlast both a new Cost and a full update.
TEST_F(CheckTest, TypedRiskAdjustedCostSurvivesUnderNoRisk) {
    auto* n = AddNode(ClassSupply, "s", "USD", "No Risk");
    auto* b = reinterpret_cast<SupplyBkt*>(Bkt(n, 0));
    Type(b, "Cost", 10);
    EXPECT_EQ(1, Type(b, "Risk Adjusted Cost", 99));
    EXPECT_EQ(99, b->riskCost);
    // The flag records that the value was typed by hand, which tells it apart from one derived
    // from Cost.
    EXPECT_EQ(1, b->riskCostChanged);
    // Typing the Cost again runs the coupling once more, the step that would otherwise put 10 back
    // over the typed 99.
    Type(b, "Cost", 10);
    EXPECT_EQ(99, b->riskCost);
    UpdateRiskAdjustedCosts(n);  // still "No Risk": the typed value stays
    EXPECT_EQ(99, b->riskCost);
}

// The supply still names USD, but the model no longer has any currency, so there is no rate to
// convert with. The change is accepted and the other amounts of the pair keep their values.
TEST_F(CheckTest, SupplyWithoutCurrencyLeavesTheCouplingAlone) {
    auto* n = AddNode(ClassSupply, "s", "USD", "No Risk");
    LSDeleteObj(KernelTable(), root->currencyFirst, nullptr);  // the walk follows the list
    // Both ends are cleared along with the delete, so that neither the currency walk nor the
    // teardown follows a pointer to the freed object.
    root->currencyFirst = root->currencyLast = nullptr;
    auto* b = reinterpret_cast<SupplyBkt*>(Bkt(n, 0));
    // Preset values that fit no coupling: with a rate, the typed 30 would overwrite cost and both
    // revenue fields, so any write to them becomes visible.
    b->cost = 1;
    b->revenue = 7;
    b->revenueInCurrency = 8;
    EXPECT_EQ(1, Type(b, "Cost in Currency", 30));
    EXPECT_EQ(1, b->cost);
    EXPECT_EQ(7, b->revenue);
    EXPECT_EQ(8, b->revenueInCurrency);
}

// Only the second period has a usable rate, 3, so Cost 2 becomes 6 in currency. The zero rates in
// the first and third periods turn into 1 as well, although the typed change was in the second.
TEST_F(CheckTest, ZeroRatesOfTheCurrencyUsedBecomeOne) {
    Currency* gbp = AddCurrency("GBP", {0, 3, 0});
    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr, "GBP");
    Type(Bkt(arc, 1), "Cost", 2);
    EXPECT_EQ(6, D(Bkt(arc, 1), "Cost in Currency"));
    for (int k : {0, 2}) EXPECT_EQ(1.0, reinterpret_cast<CurrencyBkt*>(Bkt(gbp, k))->rate);
}

// The field reference points into bucket 0 while the check is asked of bucket 1. Both have a Flow
// field, so the rule has to compare the object's own field and not just its label or class.
TEST_F(CheckTest, AFieldOfAnotherObjectFiresNothing) {
    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr);
    ::Bucket* b0 = Bkt(arc, 0);
    ::Bucket* b1 = Bkt(arc, 1);
    // Flow 10 above Max 3 is a state the Flow rule would cut to 3; that it stays 10 proves the
    // rule did not run.
    D(b1, "Max") = 3;
    D(b1, "Flow") = 10;
    FieldRef other = Ref(b0, "Flow");
    EXPECT_EQ(1, VirtValidateChange(Hdr(b1), &other));
    EXPECT_EQ(10, D(b1, "Flow"));
}

// A change in a blender bucket reaches across to the buckets of its links in the same period. One
// input and one output link with equal minParts show that only the input side is reset.
TEST_F(CheckTest, BlenderTotalPartsResetsInputLinkBuckets) {
    auto* blender = AddNode(ClassBlender, "b", nullptr, nullptr);
    auto* in = Create<Attach>(ClassAttach);
    in->direction = 1;
    auto* out = Create<Attach>(ClassAttach);
    std::vector<BlenderLink*> links;
    // The links are wired by hand: each needs its attach point for the direction, its node, its
    // buckets, and a place in the blender's attach list, by which the blender can reach it.
    for (Attach* a : {in, out}) {
        auto* l = Create<BlenderLink>(ClassBlenderLink);
        l->base.base.attach = a;
        l->base.base.node = blender;
        AddBuckets(&l->base, ClassBlenderLinkBkt);
        Append(reinterpret_cast<LoadSave**>(&blender->attachFirst), reinterpret_cast<LoadSave**>(&blender->attachLast),
               Hdr(l));
        links.push_back(l);
    }
    auto* inBucket = reinterpret_cast<BlenderLinkBkt*>(Bkt(links[0], 1));
    auto* outBucket = reinterpret_cast<BlenderLinkBkt*>(Bkt(links[1], 1));
    inBucket->minParts = outBucket->minParts = 3;
    // 0.2 is raised to 0.5, hence the result 0. The input link then gets the corrected total as
    // its maxParts, not the 0.2 that was typed.
    EXPECT_EQ(0, Type(Bkt(blender, 1), "Total Parts", 0.2));
    EXPECT_EQ(0.5, D(Bkt(blender, 1), "Total Parts"));
    EXPECT_EQ(0, inBucket->minParts);
    EXPECT_EQ(0.5, inBucket->maxParts);
    EXPECT_EQ(3, outBucket->minParts);  // outputs are not the Blender's parts
    // Any other field of the bucket resets the link buckets as well.
    inBucket->maxParts = 9;
    // The accepted Baseline change sets maxParts from 9 back to the current Total Parts, 0.5, so a
    // hand-set link limit does not outlast an edit of the blender bucket.
    EXPECT_EQ(1, Type(Bkt(blender, 1), "Baseline", 1));
    EXPECT_EQ(0.5, inBucket->maxParts);
    // The attach points are not owned by the links: free them here.
    for (BlenderLink* l : links) l->base.base.attach = nullptr;
    // The links remain on the blender's list until the teardown. Their attach pointers are cleared
    // first, so nothing that deletes the links later can reach these freed objects.
    LSDeleteObj(KernelTable(), in, nullptr);
    LSDeleteObj(KernelTable(), out, nullptr);
}

// Open 2 and a frozen status exclude each other, and the field just changed is the one that gives
// way. Checking the frozen field resets it to 0; checking Open with the flag set again resets Open
// instead.
TEST_F(CheckTest, BlockBucketFrozenIgnoreIsUndone) {
    auto* block = AddNode<Block>(ClassBlock, "blk");
    auto* b = reinterpret_cast<BlockBkt*>(Bkt(block, 0));
    b->open = 2;
    b->openStatusFrozen = 1;
    FieldRef ref = Ref(b, "Open Status Frozen");
    EXPECT_EQ(0, VirtValidateChange(Hdr(b), &ref));
    EXPECT_EQ(0, b->openStatusFrozen);
    b->openStatusFrozen = 1;
    ref = Ref(b, "Open:");
    EXPECT_EQ(0, VirtValidateChange(Hdr(b), &ref));
    EXPECT_EQ(0, b->open);
}

// Switching Rationalize off also resets the block's set text to the one for no set. For the
// colour, an incomplete expression gives result 0 but is not rewritten, unlike numeric fields,
// which are corrected in place.
TEST_F(CheckTest, BlockNodeRationalizeAndColour) {
    auto* block = AddNode<Block>(ClassBlock, "blk");
    block->rationalize = 0;
    FieldRef ref = Ref(block, "Rationalize");
    EXPECT_EQ(1, VirtValidateChange(Hdr(block), &ref));
    EXPECT_STREQ(NotInASetText(), block->camSet);
    block->mapNodeColor = OwnedString("1 +");
    ref = Ref(block, "Map Node Color");
    EXPECT_EQ(0, VirtValidateChange(Hdr(block), &ref));
    EXPECT_STREQ("1 +", block->mapNodeColor);  // the text stays as typed
    LSSetString(&block->mapNodeColor, "2 * 3");
    EXPECT_EQ(1, VirtValidateChange(Hdr(block), &ref));
}

// The block's own pairs go by the last period's rate, at which a conversion of the whole block
// leaves them: a typed amount and its twin stay as they are through one.
TEST_F(CheckTest, BlockOwnPairsTakeTheLastPeriodsRate) {
    // Three different rates make the period visible: Startup Cost 5 gives 20 only with the last
    // rate, 4, whereas the first two would give 10 and 15. In the other direction, 8 in currency
    // divided by 4 gives 2.
    const double rates[] = {2, 3, 4};
    for (uint32_t k = 0; k < 3; ++k) *CurrencyRateAt(FindCurrencyByCode("EUR"), k) = rates[k];
    auto* block = AddNode<Block>(ClassBlock, "blk", "EUR");
    block->startupCost = 5;
    FieldRef ref = Ref(block, "Startup Cost");
    VirtValidateChange(Hdr(block), &ref);
    EXPECT_EQ(20, block->startupCostInCurrency);
    block->shutdownBenefitInCurrency = 8;
    ref = Ref(block, "Shutdown Benefit in Currency");
    VirtValidateChange(Hdr(block), &ref);
    EXPECT_EQ(2, block->shutdownBenefit);
    // Both conversion directions run one after the other on the same block. As 5 x 4 = 20 and 2 x
    // 4 = 8 already agree with the last rate, neither may move any of the four amounts.
    for (int direction : {1, 2}) {
        ConvertObjectCurrency(Hdr(block), direction);
        EXPECT_EQ(5, block->startupCost) << direction;
        EXPECT_EQ(20, block->startupCostInCurrency) << direction;
        EXPECT_EQ(2, block->shutdownBenefit) << direction;
        EXPECT_EQ(8, block->shutdownBenefitInCurrency) << direction;
    }
}

}  // namespace
