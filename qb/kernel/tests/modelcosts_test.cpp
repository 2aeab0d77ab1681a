// The model-wide cost services on a hand-built model: risk adjusted costs under the model's
// strategies and "No Risk", the risk strategy list, the currency table and model conversion, and
// the cost totals per node type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "computed_fixture.h"
#include "kernel/checks.h"
#include "kernel/costtotals.h"
#include "kernel/currency.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/walkers.h"

namespace {

// Builds a small model in memory, calls the cost, currency and risk services on it and reads the
// results back from the period buckets and from the lists that hang off root. The risk list and
// the currency code table live outside the model, so they are emptied around a test. The helpers
// link strategies and currencies straight into root, which leaves the risk list unaware of them
// until its reset() is called.
class ModelCostsTest : public HandModelFixture {
protected:
    void SetUp() override {
        HandModelFixture::SetUp();
        root->periodCount = kPeriods;
        // The list is a single shared instance, so rows left by an earlier test would otherwise
        // show up in this one.
        RiskListData::instance()->clear();
    }
    void TearDown() override {
        RiskListData::instance()->clear();
        // The shared tables are emptied while the model still exists; the base teardown comes
        // last.
        FreeCurrencyCodeTable();
        HandModelFixture::TearDown();
    }
    // Links a strategy at the tail of the model's list, past the risk list service. A null former
    // name means the strategy was not renamed, and its own name is then stored in text3, the field
    // that apply() brings up to date after a rename.
    RiskStrategy* AddStrategy(const char* name, double multiple, double addition, const char* former = nullptr) {
        auto* s = Create<RiskStrategy>(ClassRiskStrategy);
        s->name = OwnedString(name);
        s->text3 = OwnedString(former ? former : name);
        s->description = OwnedString("");
        s->riskMultiple = multiple;
        s->riskAddition = addition;
        // Head and tail are passed together so that both stay right when the list was empty; the
        // casts are needed because the link helpers work on the common record header.
        PushBackLink(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast),
                     Hdr(s));
        return s;
    }
    // Appends a currency with one rate per period. The rates are indexed without a check, so at
    // least kPeriods of them must be given.
    Currency* AddCurrency(const char* code, std::vector<double> rates) {
        auto* c = Create<Currency>(ClassCurrency);
        c->code = OwnedString(code);
        c->name = OwnedString(code);
        // The buckets have to exist before Bkt can find them to store a rate.
        AddBuckets(c, ClassCurrencyBkt);
        for (int k = 0; k < kPeriods; ++k) Bkt<CurrencyBkt>(c, k)->rate = rates[k];
        PushBackLink(reinterpret_cast<LoadSave**>(&root->currencyFirst),
                     reinterpret_cast<LoadSave**>(&root->currencyLast), Hdr(c));
        return c;
    }
    // Follows the forward links from the head only. A wrong tail pointer would go unnoticed here,
    // which is why some tests look at riskLast as well.
    std::vector<std::string> StrategyNames() const {
        std::vector<std::string> names;
        for (RiskStrategy* s = root->riskFirst; s; s = reinterpret_cast<RiskStrategy*>(s->base.next))
            names.push_back(s->name ? s->name : "(null)");
        return names;
    }
    std::vector<std::string> CurrencyCodes() const {
        std::vector<std::string> codes;
        for (Currency* c = root->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next))
            codes.push_back(c->code ? c->code : "(null)");
        return codes;
    }
    // Writes the plain cost of the first kPeriods buckets and leaves the risk cost alone, so that
    // a later difference comes from the service under test. B has to be the bucket type that the
    // owner uses: a Tool, for example, is filled through MachineBkt.
    template <class B>
    void SetCosts(void* owner, std::vector<double> costs) {
        for (int k = 0; k < kPeriods; ++k) Bkt<B>(owner, k)->cost = costs[k];
    }
};

// Risk adjusted costs ------------------------------------------------------------------------------

TEST_F(ModelCostsTest, ANewModelPricesEveryNodeAndArcUnderNoRisk) {
    // Puts "No Risk" into the model itself as well as the list, with multiple 1 and addition 0, so
    // cost * 1 + 0 gives back the plain cost.
    RiskListData::instance()->addNoRiskStrategy();
    auto* supply = AddNode<Supply>(ClassSupply, "s");
    supply->base.riskStrategy = OwnedString("No Risk");
    auto* demand = AddNode<Demand>(ClassDemand, "d");  // names no strategy at all
    auto* stock = AddNode<Stock>(ClassStock, "k");
    // A name that no strategy has. Like the missing name on the demand node, it is expected to be
    // replaced by "No Risk" during pricing.
    stock->base.riskStrategy = OwnedString("Gone");
    Arc* arc = AddArc(supply, AddLink(supply, 0), demand, AddLink(demand, 1), {1, 1, 1});
    arc->riskStrategy = OwnedString("No Risk");
    SetCosts<SupplyBkt>(supply, {5, 6, 7});
    SetCosts<DemandBkt>(demand, {-2, 0, 3});
    SetCosts<ArcBkt>(arc, {1.5, 2.5, 3.5});
    // A stock bucket carries two prices, one for supply and one for demand, and each has its own
    // risk cost. SetCosts cannot fill them, as it writes a single cost field.
    for (int k = 0; k < kPeriods; ++k) {
        Bkt<StockBkt>(stock, k)->supCost = 10 + k;
        Bkt<StockBkt>(stock, k)->demCost = 20 + k;
    }
    UpdateAllRiskAdjustedCosts();
    EXPECT_STREQ(demand->base.riskStrategy, "No Risk");
    EXPECT_STREQ(stock->base.riskStrategy, "No Risk");
    for (int k = 0; k < kPeriods; ++k) {
        EXPECT_EQ(Bkt<SupplyBkt>(supply, k)->riskCost, Bkt<SupplyBkt>(supply, k)->cost) << k;
        EXPECT_EQ(Bkt<DemandBkt>(demand, k)->riskCost, Bkt<DemandBkt>(demand, k)->cost) << k;
        EXPECT_EQ(Bkt<ArcBkt>(arc, k)->riskCost, Bkt<ArcBkt>(arc, k)->cost) << k;
        EXPECT_EQ(Bkt<StockBkt>(stock, k)->supRiskCost, 10 + k);
        EXPECT_EQ(Bkt<StockBkt>(stock, k)->demRiskCost, 20 + k);
    }
}

TEST_F(ModelCostsTest, StrategiesPriceEveryPeriodAndHandTypedNoRiskValuesStay) {
    AddStrategy("No Risk", 1, 0);
    AddStrategy("Careful", 1.5, 2);
    auto* machine = AddNode<Machine>(ClassMachine, "m");
    machine->base.riskStrategy = OwnedString("No Risk");
    SetCosts<MachineBkt>(machine, {10, 10, 10});
    // The value 99 is far from the 10 that "No Risk" would compute, so it survives only if the
    // changed flag set next is honoured.
    Bkt<MachineBkt>(machine, 1)->riskCost = 99;
    Bkt<MachineBkt>(machine, 1)->riskCostChanged = 1;  // typed by hand under "No Risk"
    auto* tool = AddNode<Tool>(ClassTool, "t");
    tool->base.riskStrategy = OwnedString("Careful");
    // Zero and negative costs go through the same formula, cost * 1.5 + 2.
    SetCosts<MachineBkt>(tool, {10, 0, -4});
    Arc* arc = AddArc(machine, AddLink(machine, 0), tool, AddLink(tool, 1), {1, 1, 1});
    arc->riskStrategy = OwnedString("Unknown");  // an arc keeps its field, priced under "No Risk"
    SetCosts<ArcBkt>(arc, {3, 4, 5});
    UpdateAllRiskAdjustedCosts();
    EXPECT_EQ(Bkt<MachineBkt>(machine, 0)->riskCost, 10);
    EXPECT_EQ(Bkt<MachineBkt>(machine, 1)->riskCost, 99);
    // 10 * 1.5 + 2 = 17.
    EXPECT_EQ(Bkt<MachineBkt>(tool, 0)->riskCost, 17);
    // 0 * 1.5 + 2 = 2: the addition is charged even where the plain cost is zero.
    EXPECT_EQ(Bkt<MachineBkt>(tool, 1)->riskCost, 2);
    // -4 * 1.5 + 2 = -4, which happens to equal the plain cost; the two periods before it show
    // that the strategy was applied.
    EXPECT_EQ(Bkt<MachineBkt>(tool, 2)->riskCost, -4);
    EXPECT_STREQ(arc->riskStrategy, "Unknown");
    EXPECT_EQ(Bkt<ArcBkt>(arc, 0)->riskCost, 3);
    EXPECT_EQ(Bkt<ArcBkt>(arc, 2)->riskCost, 5);
}

TEST_F(ModelCostsTest, WithoutAnyStrategyNothingIsPriced) {
    auto* supply = AddNode<Supply>(ClassSupply, "s");
    supply->base.riskStrategy = OwnedString("Other");
    SetCosts<SupplyBkt>(supply, {5, 5, 5});
    // A marker that differs from the plain cost of 5, so any pricing would overwrite it visibly.
    Bkt<SupplyBkt>(supply, 0)->riskCost = 42;
    // With an empty strategy list there is no "No Risk" to fall back on, so neither the unknown
    // name nor the old risk cost is touched.
    UpdateAllRiskAdjustedCosts();
    EXPECT_STREQ(supply->base.riskStrategy, "Other");
    EXPECT_EQ(Bkt<SupplyBkt>(supply, 0)->riskCost, 42);
}

TEST_F(ModelCostsTest, ARenameWrittenBackIsCarriedToNodesAndArcs) {
    RiskListData* list = RiskListData::instance();
    list->addNoRiskStrategy();
    AddStrategy("Old", 2, 0);
    // "Old" was linked straight into the model, so the list has to read the model again to know
    // it.
    list->reset();
    auto* supply = AddNode<Supply>(ClassSupply, "s");
    supply->base.riskStrategy = OwnedString("Old");
    auto* demand = AddNode<Demand>(ClassDemand, "d");
    demand->base.riskStrategy = OwnedString("No Risk");
    Arc* arc = AddArc(supply, AddLink(supply, 0), demand, AddLink(demand, 1), {1, 1, 1});
    arc->riskStrategy = OwnedString("Old");
    SetCosts<SupplyBkt>(supply, {1, 2, 3});
    SetCosts<ArcBkt>(arc, {4, 4, 4});

    // The editor empties the list and refills it; the renamed row keeps its former name.
    list->clear();
    // A row is given as name, former name, description, multiple and addition. A row that was not
    // renamed repeats its name as the former one.
    ASSERT_TRUE(list->addOrUpdateRow({"No Risk", "No Risk", "No Risk", 1, 0}));
    ASSERT_TRUE(list->addOrUpdateRow({"New", "Old", "renamed", 3, 1}));
    // Writes the rows back to the model, moves nodes and arcs from the former name to the new one
    // and then prices them again, all in this one call.
    list->apply();
    EXPECT_EQ(StrategyNames(), (std::vector<std::string>{"No Risk", "New"}));
    EXPECT_STREQ(supply->base.riskStrategy, "New");
    EXPECT_STREQ(arc->riskStrategy, "New");
    // The third period costs 3, so 3 * 3 + 1 = 10 under the new multiple and addition.
    EXPECT_EQ(Bkt<SupplyBkt>(supply, 2)->riskCost, 10);
    // 4 * 3 + 1 = 13.
    EXPECT_EQ(Bkt<ArcBkt>(arc, 0)->riskCost, 13);
    // Once applied, the new name also becomes the former name, both in the list and in the model.
    // A later apply() would otherwise look for users of "Old" again.
    EXPECT_EQ(list->previousName(1), "New");
    EXPECT_STREQ(root->riskLast->text3, "New");
}

// Renames that reuse a name another row gave up, and a deleted strategy whose name another takes:
// nodes follow the strategy they used, by its former name, or fall to "No Risk".
TEST_F(ModelCostsTest, RenamesThatReuseANameKeepEachNodeOnItsStrategy) {
    struct Row {
        const char* name;
        const char* former;
        double multiple;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;  // after "No Risk"
        const char* a;          // the strategy and risk cost of the node that used A (cost 1)
        double aCost;
        const char* b;          // and of the node that used B
        double bCost;
    } cases[] = {
        {"swap through X", {{"B", "A", 2}, {"A", "B", 5}}, "B", 2, "A", 5},
        {"B to C, A to B", {{"B", "A", 2}, {"C", "B", 5}}, "B", 2, "C", 5},
        {"A deleted, B to A", {{"A", "B", 5}}, "No Risk", 1, "A", 5},
        {"nothing renamed", {{"A", "A", 2}, {"B", "B", 5}}, "A", 2, "B", 5},
    };
    // The cases share one model. Nodes from earlier cases stay in it, so their names carry the
    // case text, while the strategies are rebuilt from nothing each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RiskListData* list = RiskListData::instance();
        list->clear();
        // False means the strategies are not to be kept; clearing the list alone leaves those in
        // the model.
        DeleteAllRiskStrategies(false);
        list->addNoRiskStrategy();
        AddStrategy("A", 2, 0);
        AddStrategy("B", 5, 0);
        list->reset();
        auto* usesA = AddNode<Supply>(ClassSupply, (std::string("usesA ") + c.what).c_str());
        usesA->base.riskStrategy = OwnedString("A");
        auto* usesB = AddNode<Supply>(ClassSupply, (std::string("usesB ") + c.what).c_str());
        usesB->base.riskStrategy = OwnedString("B");
        // With a plain cost of 1 and no addition, the risk cost equals the strategy's multiple and
        // so tells which strategy priced the node.
        SetCosts<SupplyBkt>(usesA, {1, 1, 1});
        SetCosts<SupplyBkt>(usesB, {1, 1, 1});
        list->clear();
        ASSERT_TRUE(list->addOrUpdateRow({"No Risk", "No Risk", "No Risk", 1, 0}));
        // In the swap, the second row's former name "B" is also the new name of the first row. The
        // two must still end up as separate rows, so a row cannot be matched by its current name
        // here.
        for (const Row& r : c.rows) ASSERT_TRUE(list->addOrUpdateRow({r.name, r.former, "", r.multiple, 0}));
        // The renames have to take effect together. Done one after the other, the swap would first
        // turn A into B and then turn both nodes into A.
        list->apply();
        // In the deletion case a strategy called "A" exists afterwards, but it is the former B.
        // The node that used the deleted one must not pick it up and is priced at 1 * 1 = 1.
        EXPECT_STREQ(usesA->base.riskStrategy, c.a);
        EXPECT_EQ(Bkt<SupplyBkt>(usesA, 0)->riskCost, c.aCost);
        EXPECT_STREQ(usesB->base.riskStrategy, c.b);
        EXPECT_EQ(Bkt<SupplyBkt>(usesB, 0)->riskCost, c.bCost);
    }
}

// The risk strategy list --------------------------------------------------------------------------

TEST_F(ModelCostsTest, NoRiskGoesAtTheHeadUnlessItIsThereAlready) {
    RiskListData* list = RiskListData::instance();
    AddStrategy("A", 1, 0);
    AddStrategy("No Risk", 1, 0);  // further down: does not count
    // Loads the two strategies linked by hand, so the third row counted below can only come from
    // addNoRiskStrategy().
    list->reset();
    list->addNoRiskStrategy();
    EXPECT_EQ(StrategyNames(), (std::vector<std::string>{"No Risk", "A", "No Risk"}));
    EXPECT_EQ(root->riskFirst->riskMultiple, 1.0);
    EXPECT_EQ(root->riskFirst->riskAddition, 0.0);
    EXPECT_STREQ(root->riskFirst->description, "No Risk");
    EXPECT_EQ(list->rowCount(), 3u);
    EXPECT_EQ(list->name(2), "No Risk");
    // The head is "No Risk" by now, so a second call adds nothing.
    list->addNoRiskStrategy();
    EXPECT_EQ(StrategyNames().size(), 3u);
    // Label 0 is still "A" although the model's first strategy is "No Risk": the labels do not
    // take on the model's order after this insertion.
    EXPECT_STREQ(RiskStrategyChoiceLabels[0], "A");
    // The last slot holds a filler of two blanks, not a strategy name.
    EXPECT_STREQ(RiskStrategyChoiceLabels[ListChoiceCapacity - 1], "  ");
}

TEST_F(ModelCostsTest, TheListHoldsAtMost511RowsAndAnswersPastItsEnd) {
    RiskListData* list = RiskListData::instance();
    for (int i = 0; i < RiskListData::kMaxRows; ++i) {
        const std::string name = "R" + std::to_string(i);
        // addRow answers with the index of the new row, so the indexes run from 0 to 510 without a
        // gap.
        ASSERT_EQ(list->addRow({name, name, "", 1, 0}), i);
    }
    testing::internal::CaptureStderr();
    // A full list refuses the row with -1 and a message on stderr. The message is compared as a
    // whole, line end included, so its wording cannot change without this test.
    EXPECT_EQ(list->addRow({"extra", "extra", "", 1, 0}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Number of RIsk Strategies has exceeded the limit!\n");
    EXPECT_EQ(list->rowCount(), 511u);
    EXPECT_STREQ(RiskStrategyChoiceLabels[510], "R510");
    // Reading past the end gives fixed answers, a multiple of -1, an addition of 0 and empty
    // texts, so a caller can tell a missing row by its negative multiple.
    EXPECT_EQ(list->riskMultiple(511), -1.0);
    EXPECT_EQ(list->riskAddition(511), 0.0);
    EXPECT_EQ(list->name(600), "");
    EXPECT_EQ(list->description(511), "");
    list->clear();
    EXPECT_EQ(list->rowCount(), 0u);
    // Clearing also resets the choice labels to null, so a reader of the labels must expect null
    // entries.
    EXPECT_EQ(RiskStrategyChoiceLabels[0], nullptr);
}

// A model with more strategies than the list holds keeps them all when the list is applied: the
// list shows the first 511 and writes the others back as they were.
TEST_F(ModelCostsTest, ApplyingTheListKeepsTheStrategiesPastItsLimit) {
    RiskListData* list = RiskListData::instance();
    // Makes 513 strategies, two more than fit. Each has its own numbers, multiple 1 + i and
    // addition i, so a mixed-up or defaulted one would be noticed.
    for (int i = 0; i < RiskListData::kMaxRows + 2; ++i) AddStrategy(("R" + std::to_string(i)).c_str(), 1 + i, i);
    // Loading too many strategies writes to stderr; the text is caught here only to keep the test
    // output quiet.
    testing::internal::CaptureStderr();
    list->reset();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(list->rowCount(), 511u);
    // "R512" is not among the 511 rows shown, yet its name counts as taken, since the strategy is
    // still in the model.
    EXPECT_FALSE(list->isNameFree("R512"));
    list->apply();
    const std::vector<std::string> names = StrategyNames();
    ASSERT_EQ(names.size(), 513u);
    EXPECT_EQ(names[511], "R511");
    EXPECT_EQ(names[512], "R512");
    // The last strategy is i = 512, so its multiple is 1 + 512 = 513 and its addition 512.
    EXPECT_EQ(root->riskLast->riskMultiple, 513.0);
    EXPECT_EQ(root->riskLast->riskAddition, 512.0);
    list->clear();
}

TEST_F(ModelCostsTest, AddOrUpdateRowRefusesATakenName) {
    RiskListData* list = RiskListData::instance();
    ASSERT_TRUE(list->addOrUpdateRow({"A", "A", "", 1, 0}));
    // The same row a second time is refused, since it would update "A" to a name already taken.
    EXPECT_FALSE(list->addOrUpdateRow({"A", "A", "", 1, 0}));
    EXPECT_TRUE(list->addOrUpdateRow({"B", "A", "b", 2, 0}));  // renames the row that was A
    EXPECT_EQ(list->rowCount(), 1u);
    EXPECT_EQ(list->name(0), "B");
    EXPECT_EQ(list->previousName(0), "A");
    EXPECT_STREQ(RiskStrategyChoiceLabels[0], "B");
    // The former name is kept for apply(), but it does not reserve "A": another row may take it at
    // once.
    EXPECT_TRUE(list->isNameFree("A"));
}

TEST_F(ModelCostsTest, DeleteRiskStrategyKeepsNoRiskAndItsLookAlikes) {
    AddStrategy("No Risk", 1, 0);
    AddStrategy("No Risk 2", 1, 0);
    AddStrategy("Careful", 1, 0);
    struct Case {
        const char* name;
        bool result;
        std::vector<std::string> left;
    } cases[] = {
        {"Nope", false, {"No Risk", "No Risk 2", "Careful"}},
        {"No Risk", true, {"No Risk", "No Risk 2", "Careful"}},
        {"No Risk 2", true, {"No Risk", "No Risk 2", "Careful"}},
        {"Careful", true, {"No Risk", "No Risk 2"}},
        {"Careful", false, {"No Risk", "No Risk 2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeleteRiskStrategy(c.name), c.result) << c.name;
        EXPECT_EQ(StrategyNames(), c.left) << c.name;
    }
    // Removing the last strategy must move the tail back to the one before it; here that is the
    // second of the two left.
    EXPECT_EQ(root->riskLast, reinterpret_cast<RiskStrategy*>(root->riskFirst->base.next));
}

// The currency table -------------------------------------------------------------------------------

TEST_F(ModelCostsTest, ResetCurrenciesLeavesOneDefaultCurrencyAndKeepsTheBaseCode) {
    AddCurrency("EUR", {2, 2, 2});
    AddCurrency("USD", {1, 1, 1});
    root->baseCurrency = OwnedString("USD");
    // Replaces both currencies by a single default one. The base code stays "USD" although no
    // currency of that code is left.
    ResetCurrencies();
    EXPECT_EQ(CurrencyCodes(), std::vector<std::string>{"Default"});
    EXPECT_STREQ(root->currencyFirst->name, "Default Currency");
    EXPECT_EQ(root->currencyFirst, root->currencyLast);
    EXPECT_STREQ(root->baseCurrency, "USD");
    int buckets = 0;
    for (Bucket* b = root->currencyFirst->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next), ++buckets)
        EXPECT_EQ(reinterpret_cast<CurrencyBkt*>(b)->rate, 1.0);
    // Guards the loop above, which would pass without checking anything if the currency had no
    // buckets.
    EXPECT_GE(buckets, 1);

    // Only a missing base code is filled in by the reset.
    LSSetString(&root->baseCurrency, nullptr);
    ResetCurrencies();
    EXPECT_STREQ(root->baseCurrency, "Default");
}

TEST_F(ModelCostsTest, TheCodeTableListsAtMost511Codes) {
    // The two sides of the limit: 511 codes fit without a message, while the 512th is reported and
    // left out.
    for (int n : {511, 512}) {
        while (root->currencyFirst) {
            // Unlinks the head before deleting it, so that root never points at a deleted currency
            // and the loop ends once the list is empty.
            Currency* c = root->currencyFirst;
            UnlinkLink(reinterpret_cast<LoadSave**>(&root->currencyFirst), reinterpret_cast<LoadSave**>(&root->currencyLast),
                       Hdr(c));
            LSDeleteObj(KernelTable(), c, nullptr);
        }
        for (int i = 0; i < n; ++i) AddCurrency(("C" + std::to_string(i)).c_str(), {1, 1, 1});
        testing::internal::CaptureStderr();
        BuildCurrencyCodeTable();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, n == 511 ? "" : "Number of Currencies has exceeded the limit!\n") << n;
        EXPECT_EQ(CurrencyCodeCount(), 511);
        EXPECT_STREQ(CurrencyChoiceLabels[0], "C0");
        EXPECT_STREQ(CurrencyChoiceLabels[510], "C510");
        // Slot 511 holds the filler in both rounds, so the code "C511" of the second round never
        // takes its place.
        EXPECT_STREQ(CurrencyChoiceLabels[511], "  ");
    }
    FreeCurrencyCodeTable();
    EXPECT_EQ(CurrencyCodeCount(), 0);
    EXPECT_EQ(CurrencyChoiceLabels[0], nullptr);
    // Freeing the table clears the filler slot too, not just the codes.
    EXPECT_EQ(CurrencyChoiceLabels[511], nullptr);
}

TEST_F(ModelCostsTest, DeleteCurrencyRefusesTheBaseAndUnknownCodes) {
    EXPECT_FALSE(DeleteCurrency("EUR"));  // no currencies at all
    AddCurrency("USD", {1, 1, 1});
    AddCurrency("EUR", {2, 2, 2});
    AddCurrency("GBP", {3, 3, 3});
    root->baseCurrency = OwnedString("USD");
    EXPECT_FALSE(DeleteCurrency("USD"));
    EXPECT_FALSE(DeleteCurrency("CHF"));
    EXPECT_EQ(CurrencyCodes(), (std::vector<std::string>{"USD", "EUR", "GBP"}));
    // The tail goes first, then "EUR", which has become the tail, so the last pointer has to step
    // back twice.
    EXPECT_TRUE(DeleteCurrency("GBP"));
    EXPECT_TRUE(DeleteCurrency("EUR"));
    EXPECT_EQ(CurrencyCodes(), std::vector<std::string>{"USD"});
    EXPECT_EQ(root->currencyFirst, root->currencyLast);
}

TEST_F(ModelCostsTest, DeleteAllCurrenciesAndStrategiesUnlessKept) {
    AddCurrency("USD", {1, 1, 1});
    AddCurrency("EUR", {2, 2, 2});
    root->baseCurrency = OwnedString("USD");
    AddStrategy("No Risk", 1, 0);
    AddStrategy("Careful", 2, 0);
    // The table is built before the first call to show that keeping the currencies also keeps
    // their codes.
    BuildCurrencyCodeTable();
    // True means keep: the call leaves currencies, strategies and code table as they are.
    DeleteAllCurrencies(true);
    DeleteAllRiskStrategies(true);
    EXPECT_EQ(CurrencyCodes().size(), 2u);
    EXPECT_EQ(StrategyNames().size(), 2u);
    EXPECT_EQ(CurrencyCodeCount(), 2);
    DeleteAllCurrencies(false);
    DeleteAllRiskStrategies(false);
    EXPECT_TRUE(CurrencyCodes().empty());
    EXPECT_EQ(root->currencyLast, nullptr);
    // Dropping the currencies also drops the base code and empties the code table, so no code
    // remains that names a deleted currency.
    EXPECT_EQ(root->baseCurrency, nullptr);
    EXPECT_EQ(CurrencyCodeCount(), 0);
    EXPECT_TRUE(StrategyNames().empty());
    EXPECT_EQ(root->riskLast, nullptr);
}

TEST_F(ModelCostsTest, ConvertModelCurrencyBothWaysAndRepairsUnknownCodes) {
    AddStrategy("No Risk", 1, 0);
    AddCurrency("USD", {1, 1, 1});
    AddCurrency("EUR", {2, 4, 0});  // a zero rate leaves its period alone
    root->baseCurrency = OwnedString("USD");
    auto* s = AddNode<Supply>(ClassSupply, "s");
    auto* d = AddNode<Demand>(ClassDemand, "d");
    Arc* arc = AddArc(s, AddLink(s, 0), d, AddLink(d, 1), {1, 1, 1});
    arc->currency = OwnedString("EUR");
    arc->riskStrategy = OwnedString("No Risk");
    s->base.currency = OwnedString("XYZ");  // no such currency: becomes the base
    s->base.riskStrategy = OwnedString("No Risk");
    for (int k = 0; k < kPeriods; ++k) {
        Bkt<ArcBkt>(arc, k)->costInCurrency = 10;
        // The plain cost starts at 7, a value no conversion here produces, so a period left alone
        // can be recognised.
        Bkt<ArcBkt>(arc, k)->cost = 7;
        Bkt<SupplyBkt>(s, k)->costInCurrency = 3;
    }
    testing::internal::CaptureStderr();
    // Direction 1 divides the amount in the node's or arc's currency by the rate of the period: 10
    // / 2 = 5, then 10 / 4 = 2.5. The third rate is 0, so that period is reported and its 7 stays.
    ConvertModelCurrency(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error - currency rates equal to 0 should not be allowed\n");
    EXPECT_EQ(Bkt<ArcBkt>(arc, 0)->cost, 5);
    EXPECT_EQ(Bkt<ArcBkt>(arc, 1)->cost, 2.5);
    EXPECT_EQ(Bkt<ArcBkt>(arc, 2)->cost, 7);
    // The conversion also prices the risk costs again: 2.5 * 1 + 0 = 2.5 under "No Risk".
    EXPECT_EQ(Bkt<ArcBkt>(arc, 1)->riskCost, 2.5);
    EXPECT_STREQ(s->base.currency, "USD");
    // The unknown code was replaced by the base before converting, so the amount is divided by the
    // "USD" rate: 3 / 1 = 3.
    EXPECT_EQ(Bkt<SupplyBkt>(s, 0)->cost, 3);

    for (int k = 0; k < kPeriods; ++k) Bkt<ArcBkt>(arc, k)->costInCurrency = 0;
    testing::internal::CaptureStderr();
    // Direction 2 goes the other way and multiplies the cost by the rate: 5 * 2 = 10 and 2.5 * 4 =
    // 10. The zero rate leaves the third amount at the 0 just written.
    ConvertModelCurrency(2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Bkt<ArcBkt>(arc, 0)->costInCurrency, 10);
    EXPECT_EQ(Bkt<ArcBkt>(arc, 1)->costInCurrency, 10);
    EXPECT_EQ(Bkt<ArcBkt>(arc, 2)->costInCurrency, 0);
}

TEST_F(ModelCostsTest, ConvertModelCurrencyNeedsABaseCurrencyAndAKnownDirection) {
    AddCurrency("EUR", {2, 2, 2});
    auto* s = AddNode<Supply>(ClassSupply, "s");
    s->base.currency = OwnedString("XYZ");
    Bkt<SupplyBkt>(s, 0)->costInCurrency = 8;
    ConvertModelCurrency(1);  // no BaseCurrency: not even the repair
    EXPECT_STREQ(s->base.currency, "XYZ");
    root->baseCurrency = OwnedString("EUR");
    // With the base set, only the direction is unknown now. The call still ends before the repair,
    // so "XYZ" remains and no cost is written.
    ConvertModelCurrency(3);
    EXPECT_STREQ(s->base.currency, "XYZ");
    EXPECT_EQ(Bkt<SupplyBkt>(s, 0)->cost, 0);
}

// Cost totals ---------------------------------------------------------------------------------------

TEST_F(ModelCostsTest, SumRootCostAccumulatorsSubtractsPromotions) {
    root->promotionCost = 100;
    SumRootCostAccumulators();
    // A promotion's amount counts against the costs, so 100 alone gives a real cost of -100.
    EXPECT_EQ(root->realCost, -100);
    EXPECT_EQ(root->totalCost, -100);
    root->facilityCostFixed = 30;
    root->supplyPenalty = 5;
    root->promotionPenalty = 1;
    SumRootCostAccumulators();
    // 30 - 100 = -70. The penalties follow the same rule, 5 - 1 = 4, and the total is -70 + 4 =
    // -66.
    EXPECT_EQ(root->realCost, -70);
    EXPECT_EQ(root->penaltyCost, 4);
    EXPECT_EQ(root->totalCost, -66);
    ClearRootCostAccumulators();
    EXPECT_EQ(root->promotionCost, 0);
    // The clear does not touch all fields: the fixed facility cost and the supply penalty keep
    // their values.
    EXPECT_EQ(root->facilityCostFixed, 30);
    EXPECT_EQ(root->supplyPenalty, 5);
}

TEST_F(ModelCostsTest, MachineDeltaAddsItsChangeCostWhenUseChanges) {
    struct Case {
        std::vector<double> used;
        double changeCosts;
    } cases[] = {{{0, 5, 5, 0, 7}, 3}, {{5, 5, 0, 7, 7}, 2}, {{0, 0, 0, 0, 0}, 1}};
    for (const Case& c : cases) {
        auto* m = AddNode<MachineDelta>(ClassMachineDelta, "md", 5);
        for (int k = 0; k < 5; ++k) {
            auto* b = Bkt<MachineDeltaBkt>(m, k);
            b->base.used = c.used[k];
            // A use cost of 0 leaves only the change costs in the total, and at 1 each they count
            // the charges.
            b->base.cost = 0;
            b->changeCost = 1;
        }
        // The next call adds to the totals in root, so without this the cases would add up.
        ClearRootCostAccumulators();
        VirtAddCostTotals(Hdr(m));
        EXPECT_EQ(root->machineDeltaCost, c.changeCosts) << c.used[0] << c.used[1];
    }
}

// A solve with risk costs prices a MachineDelta's use by its risk adjusted cost, as a Machine's: the
// totals of the risk adjusted report agree with it; the change costs are the same in both.
TEST_F(ModelCostsTest, MachineDeltaUseIsPricedAsAMachineUnderBothReports) {
    auto* md = AddNode<MachineDelta>(ClassMachineDelta, "md", kPeriods);
    auto* m = AddNode<Machine>(ClassMachine, "m");
    for (int k = 0; k < kPeriods; ++k) {
        auto* b = Bkt<MachineDeltaBkt>(md, k);
        // Both nodes get the same use and prices: 4 * 2 = 8 per period plain and 4 * 5 = 20 risk
        // adjusted. The use is constant, so the change cost of 3 is charged once.
        b->base.used = 4, b->base.cost = 2, b->base.riskCost = 5, b->changeCost = 3;
        auto* mb = Bkt<MachineBkt>(m, k);
        mb->used = 4, mb->cost = 2, mb->riskCost = 5;
    }
    ComputeCostsByNodeType(false);
    EXPECT_EQ(root->machineCost, 8 * kPeriods);
    EXPECT_EQ(root->machineDeltaCost, 8 * kPeriods + 3);
    // The second call starts its totals afresh; otherwise the machine would show 28 per period
    // instead of 20.
    ComputeCostsByNodeType(true);
    EXPECT_EQ(root->machineCost, 20 * kPeriods);
    EXPECT_EQ(root->machineDeltaCost, 20 * kPeriods + 3);
    EXPECT_EQ(root->realCost, 40 * kPeriods + 3);
}

TEST_F(ModelCostsTest, TotalsWithPlainAndRiskAdjustedCosts) {
    auto* s = AddNode<Supply>(ClassSupply, "s");
    auto* sd = AddNode<StorageDemand>(ClassStorageDemand, "sd");
    sd->base.base.category = OwnedString("demand");  // not "Demand": costed by its storage
    auto* sd2 = AddNode<StorageDemand>(ClassStorageDemand, "sd2");
    sd2->base.base.category = OwnedString("Demand");
    auto* p = AddNode<Promotion>(ClassPromotion, "p");
    auto* w = AddNode<Working>(ClassWorking, "w");
    Arc* arc = AddArc(s, AddLink(s, 0), w, AddLink(w, 1), {2, 2, 2});
    for (int k = 0; k < kPeriods; ++k) {
        auto* sb = Bkt<SupplyBkt>(s, k);
        // Per period the supply costs 1 * 10 for use and 2 * 1 for storage, 12 in all and 36 over
        // three periods. With risk it is 20 + 2 = 22, so 66: storage has no risk price.
        sb->used = 1, sb->cost = 10, sb->riskCost = 20, sb->storage = 2, sb->storageCost = 1;
        for (auto* n : {sd, sd2}) {
            auto* b = Bkt<StorageDemandBkt>(n, k);
            b->base.storage = 3, b->satisfied = 5, b->base.cost = 1, b->base.riskCost = 2;
        }
        Bkt<PromotionBkt>(p, k)->salesPlanned = 4, Bkt<PromotionBkt>(p, k)->price = 1;
        Bkt<ArcBkt>(arc, k)->cost = 1, Bkt<ArcBkt>(arc, k)->riskCost = 3;
    }
    ComputeCostsByNodeType(false);
    EXPECT_EQ(root->supplyCost, 36);
    // The first node is costed by storage, 3 * 1 * 3 periods = 9, the second by satisfied demand,
    // 5 * 1 * 3 = 15.
    EXPECT_EQ(root->storageDemandCost, 9 + 15);
    EXPECT_EQ(root->promotionCost, 12);
    // The arc carries 2 per period at cost 1, so 2 * 1 * 3 = 6; its risk cost of 3 makes that 18
    // further down.
    EXPECT_EQ(root->arcCost, 6);
    EXPECT_EQ(root->workingCost, 0);
    EXPECT_EQ(root->realCost, 36 + 24 + 6 - 12);
    ComputeCostsByNodeType(true);
    EXPECT_EQ(root->supplyCost, 66);
    EXPECT_EQ(root->storageDemandCost, 18 + 30);
    // Promotions have no risk price, so 4 * 1 * 3 = 12 holds under both reports.
    EXPECT_EQ(root->promotionCost, 12);
    EXPECT_EQ(root->arcCost, 18);

    // Class method 23 always takes the plain costs; the cost breakdown then follows ReportBy.
    root->solve.reportBy = 0;
    RecomputeModelCosts();
    EXPECT_EQ(root->supplyCost, 36);
    root->solve.reportBy = 1;
    RecomputeModelCosts();
    EXPECT_EQ(root->supplyCost, 66);
    EXPECT_EQ(root->totalCost, root->realCost + root->penaltyCost);
}

}  // namespace
