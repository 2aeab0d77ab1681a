// Node type transform: fields by tag and through the correspondence table in every period, the
// refusals, the node's name, position, selection and set memberships; the graph services are stood
// in for by a head insertion and an unlink-and-free.
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/currency.h"
#include "kernel/methods.h"
#include "kernel/transform.h"
#include "kernel/walkers.h"

namespace {

// Stands in for the graph's insertion service. The old head gets its back link before firstNode
// moves; lastNode changes only when the list was empty, where the one node is both ends.
void AddAtHead(Graph* g, Node* n) {
    n->base.base.prev = nullptr;
    n->base.base.next = Hdr(g->firstNode);
    if (g->firstNode) g->firstNode->base.base.prev = Hdr(n);
    else g->lastNode = n;
    g->firstNode = n;
}

// Stands in for the delete service in an order that matters: the neighbours are read before the
// node's own links are cleared, the node then leaves the list, the sets let go of it and of its
// buckets, and only then is the memory released. A missing neighbour means the node was an end of
// the list, so firstNode or lastNode moves instead.
void UnlinkAndFree(Graph* g, Node* n) {
    auto* prev = reinterpret_cast<Node*>(n->base.base.prev);
    auto* next = reinterpret_cast<Node*>(n->base.base.next);
    if (prev) prev->base.base.next = Hdr(next);
    else g->firstNode = next;
    if (next) next->base.base.prev = Hdr(prev);
    else g->lastNode = prev;
    n->base.base.prev = n->base.base.next = nullptr;
    // The sets let go of the node first, so no set keeps a freed member.
    for (Set* s = CurrentModelRoot()->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) {
        // Buckets are removed one by one as well as the node, because a link set holds the buckets
        // and not the node. Reading next after the removal is fine, since the buckets live until
        // the node is deleted below.
        for (LoadSave* b = VirtFirstBucket(Hdr(n)); b; b = reinterpret_cast<Link*>(b)->next) RemoveFromSet(s, b);
        RemoveFromSet(s, Hdr(n));
    }
    PurgeAllSets(CurrentModelRoot());
    LSDeleteObj(KernelTable(), n, nullptr);
}

class TransformTest : public ModelFixture {
protected:
    // The two appended periods give each node three buckets, which is why the loops in these tests
    // run k from 0 to 2. The base fixture must come first, as it sets up the model that the
    // periods are added to.
    void SetUp() override {
        ModelFixture::SetUp();
        AppendPeriods(2);
        TransformHooks() = TransformServiceHooks{AddAtHead};
        AttachHooks().deleteNode = UnlinkAndFree;
    }
    void TearDown() override {
        TransformHooks() = TransformServiceHooks{};
        AttachHooks() = AttachServiceHooks{};
        ModelFixture::TearDown();
    }
    // Returns the bucket of period k by following k next links from the first one. Nothing checks
    // the range or the type: k must be below the number of periods, and T must be the bucket type
    // of the owner's class.
    template <typename T>
    T* Bkt(void* owner, int k) {
        LoadSave* b = VirtFirstBucket(Hdr(owner));
        while (k-- > 0) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<T*>(b);
    }
};

TEST_F(TransformTest, TheAssociationRecordMovesToTheNewNode) {
    auto* s = AddNode(ClassSupply, "Plant");
    NodeFieldDef* def = AddAssociationFieldDef(root, "Region", NodeFieldString);
    NodeMapping* record = NewNodeMapping();
    AppendTextValue(record, def, "EU");
    ASSERT_TRUE(AddNodeMapping(root, record, s));
    Node* n = ChangeNodeType(s, ClassStock);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(record, n->mapping);
    // The link is kept in both directions, so node and record must each point at the other after
    // the change. The key and list checks below show that the same record lives on and is not a
    // copy.
    EXPECT_EQ(n, record->node);
    EXPECT_EQ(record, FindNodeMappingByKey(root, "EU:"));
    EXPECT_EQ(record, root->nodeRowDef->mappingFirst);
}

TEST_F(TransformTest, SupplyBecomesStockWithItsSupplySideInEveryPeriod) {
    auto* s = AddNode(ClassSupply, "Plant");
    s->x = 40, s->y = 50;
    Set* set = CreateSet(root, "Mine", LinkSet, 0);  // holds the node's buckets
    AddToSet(set, Hdr(s));
    Set* structural = CreateSet(root, "Sites", StructuralSet, 0);  // holds the node
    AddToSet(structural, Hdr(s));
    // Maximum, minimum and used amount differ by period, so copying the first bucket into all
    // three would show: period 2 has 22, 2 and 7.
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<SupplyBkt>(s, k);
        b->max = 20 + k, b->min = k, b->fix = 1, b->used = 5 + k, b->cost = 7, b->overCost = 11, b->underCost = 12;
        b->opportunity = 3;
    }
    Node* n = ChangeNodeType(s, ClassStock);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(ClassStock, Hdr(n)->classId);
    EXPECT_STREQ("Plant", n->name);
    EXPECT_EQ(40, n->x);
    EXPECT_EQ(50, n->y);
    EXPECT_EQ(n, root->topGraph->firstNode);
    // First and last being the same node proves that the list holds one entry, so the replacement
    // went in and the old node came out through the two hooks.
    EXPECT_EQ(n, root->topGraph->lastNode);  // the old node is gone
    EXPECT_TRUE(SetContains(structural, Hdr(n)));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SetContains(set, Hdr(Bkt<StockBkt>(n, k)))) << k;
    EXPECT_EQ(ObjFlagSelected | ObjFlagVisible, n->base.flags & (ObjFlagSelected | ObjFlagVisible));
    EXPECT_TRUE(n->currentBucket->base.flags & ObjFlagSelected);
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<StockBkt>(n, k);
        EXPECT_EQ(20 + k, b->maximumSupply) << k;
        EXPECT_EQ(k, b->minimumSupply);
        EXPECT_EQ(1, b->supFix);
        EXPECT_EQ(5 + k, b->supUsed);
        EXPECT_EQ(7, b->supCost);
        EXPECT_EQ(11, b->supOverCost);
        EXPECT_EQ(12, b->supUnderCost);
        EXPECT_EQ(3, b->supplyOpportunity);
    }
}

TEST_F(TransformTest, DemandBecomesPromotionWithTheNegatedCostAsPrice) {
    auto* noRisk = reinterpret_cast<RiskStrategy*>(CreateObject(ClassRiskStrategy));
    LSSetString(&noRisk->name, "No Risk");
    noRisk->riskMultiple = 1;
    // The strategy is linked into the model by hand because the demand refers to it by name only.
    PushBackLink(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast),
                 Hdr(noRisk));
    auto* d = AddNode(ClassDemand, "Shop");
    LSSetString(&d->riskStrategy, "No Risk");
    for (int k = 0; k < 3; ++k) {
        auto* b = Bkt<DemandBkt>(d, k);
        b->cost = -3 - k, b->min = 4;
    }
    Node* p = ChangeNodeType(d, ClassPromotion);
    ASSERT_NE(nullptr, p);
    for (int k = 0; k < 3; ++k) {
        // The sign flips on the way: costs of -3, -4 and -5 become prices of 3, 4 and 5, while the
        // minimum arrives unchanged as the base demand.
        EXPECT_EQ(3 + k, Bkt<PromotionBkt>(p, k)->price);
        EXPECT_EQ(4, Bkt<PromotionBkt>(p, k)->baseDemand);
    }
    Node* back = ChangeNodeType(p, ClassDemand);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(-3, Bkt<DemandBkt>(back, 0)->cost);
    EXPECT_EQ(4, Bkt<DemandBkt>(back, 0)->min);
    // The Risk Adjusted Cost follows the carried cost ("No Risk": the cost itself), as a load
    // of the saved model makes it.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(-3 - k, Bkt<DemandBkt>(back, k)->riskCost) << k;
    // The strategy is the list's only entry, so clearing both ends unlinks it. This comes before
    // the deletion so that the model's teardown does not meet a freed object.
    root->riskFirst = root->riskLast = nullptr;
    LSDeleteObj(KernelTable(), noRisk, nullptr);
}

// In a model with currencies the carried base amounts give the new type's amounts in currency, so
// a load (which takes a currency model's base amounts from those) keeps them.
TEST_F(TransformTest, CarriedCostsHoldTheirAmountsInCurrency) {
    auto* eur = reinterpret_cast<Currency*>(CreateObject(ClassCurrency));
    LSSetString(&eur->code, "EUR");
    // Powers of two keep the products and quotients exact in floating point, so the comparisons
    // below can ask for equality.
    const double rates[] = {2, 4, 0.5};
    int k = 0;
    for (LoadSave* b = VirtFirstBucket(Hdr(eur)); b && k < 3; b = reinterpret_cast<Link*>(b)->next, ++k)
        reinterpret_cast<CurrencyBkt*>(b)->rate = rates[k];
    PushBackLink(reinterpret_cast<LoadSave**>(&root->currencyFirst), reinterpret_cast<LoadSave**>(&root->currencyLast),
                 Hdr(eur));
    LSSetString(&root->baseCurrency, "EUR-base");
    root->currencyModel = 1;
    auto* s = AddNode(ClassSupply, "Plant");
    auto* d = AddNode(ClassDemand, "Shop");
    LSSetString(&s->currency, "EUR");
    LSSetString(&d->currency, "EUR");
    for (k = 0; k < 3; ++k) {
        Bkt<SupplyBkt>(s, k)->cost = 10 + k;
        // Amount in currency is base amount times the period's rate: in period 1 the supply has 11
        // * 4 = 44 and the demand -20 * 4 = -80.
        Bkt<SupplyBkt>(s, k)->costInCurrency = (10 + k) * rates[k];
        Bkt<DemandBkt>(d, k)->cost = -20;
        Bkt<DemandBkt>(d, k)->costInCurrency = -20 * rates[k];
    }
    Node* stock = ChangeNodeType(s, ClassStock);
    Node* promotion = ChangeNodeType(d, ClassPromotion);
    ASSERT_NE(nullptr, stock);
    ASSERT_NE(nullptr, promotion);
    for (k = 0; k < 3; ++k) {
        EXPECT_EQ((10 + k) * rates[k], Bkt<StockBkt>(stock, k)->supCostInCurrency) << k;
        EXPECT_EQ(20 * rates[k], Bkt<PromotionBkt>(promotion, k)->priceInCurrency) << k;
    }
    // The base amounts are now taken from the amounts in currency, so 44 at rate 4 has to give 11
    // again. A transform that carried only the base amounts would fail here.
    ConvertModelCurrency(1);  // as the next load of the saved model does
    for (k = 0; k < 3; ++k) {
        EXPECT_EQ(10 + k, Bkt<StockBkt>(stock, k)->supCost) << k;
        EXPECT_EQ(20, Bkt<PromotionBkt>(promotion, k)->price) << k;
    }
    root->currencyFirst = root->currencyLast = nullptr;
    LSDeleteObj(KernelTable(), eur, nullptr);
}

// A demand cost of 0 or more is no revenue: the promotion gets the price 100.
TEST_F(TransformTest, DemandCostWithoutRevenueGivesThePriceOneHundred) {
    auto* d = AddNode(ClassDemand, "Shop");
    // Zero is the boundary case, and the three values show that each period is decided for itself:
    // one node yields the prices 100, 100 and 2.
    Bkt<DemandBkt>(d, 0)->cost = 0;
    Bkt<DemandBkt>(d, 1)->cost = 7;
    Bkt<DemandBkt>(d, 2)->cost = -2;
    Node* p = ChangeNodeType(d, ClassPromotion);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(100, Bkt<PromotionBkt>(p, 0)->price);
    EXPECT_EQ(100, Bkt<PromotionBkt>(p, 1)->price);
    EXPECT_EQ(2, Bkt<PromotionBkt>(p, 2)->price);
}

TEST_F(TransformTest, Refusals) {
    auto* s = AddNode(ClassSupply, "Plant");
    EXPECT_EQ(nullptr, ChangeNodeType(s, ClassSupply));

    auto* c = AddNode(ClassController, "Ctl");
    for (const char* name : {"A", "B", "C"}) {
        auto* com = CreateObjectAs<Commodity>(ClassCommodity);
        com->name = OwnedString(name);
        AddCommodity(root, com);
        AddAllocationAttachPoint(c, FindAttach(root, com, AttachInput));
    }
    int links = 0;
    for (AttachLink* l = c->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) ++links;
    // Checks the setup: the refusal below is about a controller with more than two attach links,
    // so it would prove nothing with fewer.
    ASSERT_GT(links, 2);
    EXPECT_EQ(nullptr, ChangeNodeType(c, ClassControllerSingle));
    EXPECT_EQ(c, root->topGraph->lastNode);  // untouched

    // Only the transform hooks are emptied; the delete hook stays installed, so the missing
    // insertion service alone has to stop the change.
    TransformHooks() = TransformServiceHooks{};
    EXPECT_EQ(nullptr, ChangeNodeType(s, ClassStock));  // no graph services: nothing changes
    EXPECT_EQ(Hdr(s), Hdr(root->topGraph->firstNode));
}

TEST_F(TransformTest, CopyFieldClampsNegativePosDoubles) {
    auto* s = AddNode(ClassSupply, "Plant");
    auto* m = AddNode(ClassMachine, "Mill");
    Bkt<SupplyBkt>(s, 0)->max = -5;
    Bkt<SupplyBkt>(s, 0)->cost = -6;  // a Double stays negative
    // The destination comes first. Calling the copy directly on two buckets tests the clamping
    // without a node change: -5 becomes 0 in max, while the cost keeps its -6.
    CopyFields(Hdr(Bkt<MachineBkt>(m, 0)), Hdr(Bkt<SupplyBkt>(s, 0)));
    EXPECT_EQ(0.0, Bkt<MachineBkt>(m, 0)->max);
    EXPECT_EQ(-6, Bkt<MachineBkt>(m, 0)->cost);
}

}  // namespace

namespace {

using AttachCommodityTest = ModelFixture;

// "Commodity" of an attach link: the commodity's name by name and id, or the text without its
// parenthesised parts on the process, blender and separator links.
TEST_F(AttachCommodityTest, FromTheAttachPointName) {
    auto* steel = CreateObjectAs<Commodity>(ClassCommodity);
    steel->name = OwnedString("Steel");
    steel->commodityId = OwnedString("S1");
    AddCommodity(root, steel);
    Attach* in = FindAttach(root, steel, AttachInput);
    ASSERT_NE(nullptr, in);
    auto* plain = CreateObjectAs<AttachLink>(ClassAttachLink);
    auto* pa = CreateObjectAs<AttachLink>(ClassAttachLink);
    pa->base.base.classId = ClassPALink;  // the getter only reads the class id and the attach
    plain->attach = pa->attach = in;
    // Both links are read through the same row, so any difference in the result comes from the
    // class id.
    const FieldDesc& row = StandardFieldTables()[ClassAttachLink].table->rows[0];
    std::string name = in->name;
    ASSERT_NE(std::string::npos, name.find("(S1)"));
    EXPECT_STREQ("Steel", *static_cast<char* const*>(row.getter(plain, nullptr)));
    std::string stripped = name;
    // Four is the length of "(S1)"; the rest of the attach point's name, spaces included, must
    // come back as it is.
    stripped.erase(stripped.find("(S1)"), 4);
    EXPECT_EQ(stripped, *static_cast<char* const*>(row.getter(pa, nullptr)));
    // The attach point belongs to the model, so the links drop it before they are deleted. The
    // class id is put back as well, so that the object is deleted as the class it was created
    // with.
    plain->attach = pa->attach = nullptr;
    pa->base.base.classId = ClassAttachLink;
    LSDeleteObj(KernelTable(), plain, nullptr);
    LSDeleteObj(KernelTable(), pa, nullptr);
}

}  // namespace
