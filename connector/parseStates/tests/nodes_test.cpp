// Node kinds and their names, the records they carry, and the small shared builders.
#include "connector/parseStates/nodes.h"

#include "connector/parseStates/connectorparameters.h"

#include <gtest/gtest.h>

namespace {

class NodesTest : public ::testing::Test {
protected:
    NodesTest() { ConnectorParameters::ResetInstance(); }
    ~NodesTest() override { ConnectorParameters::ResetInstance(); }
};

TEST_F(NodesTest, NamingRuleAddsThePrefixOnlyWhenItIsNotThere)
{
    tav::ProcessNode process;
    const std::pair<const char*, const char*> cases[] = {
        {"B1^R7", "PR^B1^R7"}, {"PR^B1^R7", "PR^B1^R7"}, {"X_PR^1", "X_PR^1"}, {"", "PR^"}, {"PR", "PR^PR"}};
    for (const auto& [raw, written] : cases) {
        process.integrationId = raw;
        process.name = raw;
        EXPECT_EQ(process.GetIntegrationId(), written) << raw;
        EXPECT_EQ(process.GetName(), written) << raw;
    }
    tav::DemandNode demand;
    EXPECT_EQ(demand.GetName(), "DM^");

    tav::Node plain;  // empty prefix: the concatenator alone is the test text
    plain.name = "a^b";
    EXPECT_EQ(plain.GetName(), "a^b");
    plain.name = "ab";
    EXPECT_EQ(plain.GetName(), "^ab");
}

TEST_F(NodesTest, PrefixesOfEveryKind)
{
    tav::MachineNode machine;
    EXPECT_EQ(machine.typePrefix, "");
    const std::pair<std::string, const char*> cases[] = {
        {tav::StorageNode().typePrefix, "ST^DC"},       {tav::MonitorNode().typePrefix, "MO^DC_SC"},
        {tav::ControllerNode().typePrefix, "CO"},       {tav::SupplyControllerNode().typePrefix, "CO"},
        {tav::ControllerSingleNode().typePrefix, "CS"}, {tav::ProcessNode().typePrefix, "PR"},
        {tav::DemandNode().typePrefix, "DM"},           {tav::CustomerNode().typePrefix, "DM"},
        {tav::DelayNode().typePrefix, "DL"},            {tav::SupplyNode().typePrefix, "SU"},
        {tav::BatchNode().typePrefix, "BA"}};
    for (const auto& [prefix, expected] : cases)
        EXPECT_EQ(prefix, expected);
    EXPECT_TRUE(tav::SupplyControllerNode().flag);
    EXPECT_EQ(tav::SupplyNode().latitude, "0");
}

TEST_F(NodesTest, NodeKeepsTheConcatenatorOfItsConstruction)
{
    tav::StorageNode before;
    ConnectorParameters::Instance().SetConcatenator("#");
    tav::StorageNode after;
    tav::MonitorNode monitor;
    EXPECT_EQ(before.typePrefix, "ST^DC");
    EXPECT_EQ(before.Concatenate("a", "b", "c", "d"), "a^b^c^d");
    EXPECT_EQ(after.typePrefix, "ST#DC");
    EXPECT_EQ(monitor.typePrefix, "MO#DC_SC");
    EXPECT_EQ(tav::ControllerNode().typePrefix, "CO");
    after.integrationId = "B1#I1";
    EXPECT_EQ(after.GetIntegrationId(), "ST#DC#B1#I1");
    EXPECT_EQ(after.Concatenate("a", "b", "c"), "a#b#c");
}

TEST_F(NodesTest, StorageResetKeepsPrefixAndConcatenator)
{
    tav::StorageNode node;
    node.integrationId = "B1^I1^Standard";
    node.itemCode = "I1";
    node.storageClass = "Standard";
    node.value = 4;
    node.buckets.resize(3);
    tav::StorageNode copy = node;
    node.Reset();
    EXPECT_TRUE(node.buckets.empty());
    EXPECT_TRUE(node.itemCode.empty() && node.integrationId.empty() && node.storageClass.empty());
    EXPECT_EQ(node.value, 0);
    EXPECT_EQ(node.typePrefix, "ST^DC");
    EXPECT_EQ(copy.buckets.size(), 3u);  // copies are independent
    EXPECT_EQ(copy.value, 4);
}

TEST_F(NodesTest, MachineResetSetsTheKindPrefixAndKeepsTheName)
{
    tav::MachineNode machine;
    machine.name = "Lathe";
    machine.integrationId = "x";
    machine.calendar = "C";
    machine.isPremium = false;
    machine.buckets.resize(2);
    const std::pair<std::uint32_t, const char*> kinds[] = {{0, "MA"}, {1, "CR"}, {2, "TL"}, {7, "TL"}};
    for (const auto& [kind, prefix] : kinds) {
        machine.Reset(kind);
        EXPECT_EQ(machine.typePrefix, prefix) << kind;
        EXPECT_EQ(machine.resourceKind, kind);
    }
    EXPECT_EQ(machine.name, "Lathe");
    EXPECT_TRUE(machine.integrationId.empty() && machine.calendar.empty() && machine.buckets.empty());
    EXPECT_TRUE(machine.isPremium);
}

TEST_F(NodesTest, DemandAndSupplyClearing)
{
    tav::DemandNode demand;
    demand.customerCode = "C1";
    demand.itemCode = "I";
    demand.buckets.resize(1);
    demand.Clear();
    EXPECT_TRUE(demand.customerCode.empty() && demand.itemCode.empty() && demand.buckets.empty());
    EXPECT_EQ(demand.typePrefix, "DM");

    tav::SupplyNode supply;
    supply.supplierCode = "S";
    supply.Reset();
    EXPECT_TRUE(supply.supplierCode.empty());
    EXPECT_EQ(supply.latitude, "0.0");
    EXPECT_EQ(supply.longitude, "0.0");
}

TEST(NodeHelpersTest, RoundNonNegative)
{
    const std::pair<double, double> cases[] = {{-3.2, 0}, {0, 0}, {2.5, 3}, {2.4999, 2}, {7, 7}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundNonNegative(value), rounded) << value;
}

TEST(NodeHelpersTest, BranchSymbolAndColorByType)
{
    struct Case {
        const char* type;
        const char* symbol;
        const char* color;
    };
    const Case cases[] = {{"Plant", "0", "BLUE()"}, {"PlantDC", "0", "ORANGE()"}, {"DC", "1", "GREEN()"},
                          {"plant", "5", "GRAY()"}, {"", "5", "GRAY()"}};
    for (const Case& c : cases) {
        BranchRecord branch{"B", "N", "1", "2", c.type};
        EXPECT_EQ(BranchSymbolCode(branch), c.symbol) << c.type;
        EXPECT_EQ(BranchColor(branch), c.color) << c.type;
    }
}

TEST(NodeHelpersTest, UomCommodityAndGroupLines)
{
    EXPECT_EQ(BuildAddUomLine("Hours"), "addUom \"Hours\"");

    CommodityData item;
    item.commodityId = "I1";
    item.name = "Bolt";
    item.description = "M6 bolt";
    item.planningUom = "EA";
    EXPECT_EQ(BuildAddCommodityLine(item),
              "addcommodity <name> \"Bolt\" <commodityId> \"I1\" <description> \"M6 bolt\" <planningUom> \"EA\"");

    CommodityGroupData group{"G", "Fasteners", {}};
    EXPECT_EQ(BuildCommodityGroupLines(group), "addcommoditygroup \"G\" \"Fasteners\"");
    group.members = {item, item};
    EXPECT_EQ(BuildCommodityGroupLines(group),
              "addcommoditygroup \"G\" \"Fasteners\"\n"
              "addcommoditytogroup \"Bolt\" \"G\" \"I1\"\n"
              "addcommoditytogroup \"Bolt\" \"G\" \"I1\"");
}

TEST(RecordsTest, CommodityClearKeepsTheKindAndCopiesAreIndependent)
{
    CommodityData crew;
    crew.commodityId = "C1";
    crew.name = "Crew";
    crew.resourceKind = 1;
    CommodityData copy = crew;
    copy.Clear();
    EXPECT_EQ(copy.resourceKind, 1);
    EXPECT_TRUE(copy.name.empty() && copy.commodityId.empty());
    EXPECT_EQ(crew.name, "Crew");
    EXPECT_EQ(CommodityData().resourceKind, 3);

    tav::ItemUOM uom("I1", "KG", "1", "2.5");
    tav::ItemUOM uomCopy = uom;
    EXPECT_EQ(uomCopy.ItemCode(), "I1");
}

}  // namespace
