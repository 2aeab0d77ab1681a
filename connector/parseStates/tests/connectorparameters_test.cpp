// ConnectorParameters: defaults, the validating setters and the reset.
#include "connector/parseStates/connectorparameters.h"

#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

namespace {

// ConnectorParameters is one record shared by the whole process. It is reset before p is bound and
// again when the test ends, so no test sees values left by another.
class ConnectorParametersTest : public ::testing::Test {
protected:
    ConnectorParametersTest() = default;
    ~ConnectorParametersTest() override { ConnectorParameters::ResetInstance(); }
    ConnectorParameters& p = Fresh();

private:
    // Resets first and fetches afterwards, so that p refers to the record in force after the
    // reset.
    static ConnectorParameters& Fresh()
    {
        ConnectorParameters::ResetInstance();
        return ConnectorParameters::Instance();
    }
};

TEST_F(ConnectorParametersTest, FreshRecordHoldsTheDefaults)
{
    EXPECT_EQ(p.concatenator, "^");
    EXPECT_EQ(p.optimizationType, "cost");
    EXPECT_EQ(p.brokerName, "BROKER");
    EXPECT_TRUE(p.capacityByVolume);
    EXPECT_EQ(p.storageNodeType, "Storage");
    EXPECT_EQ(p.extractVersion, "3.4");
    EXPECT_TRUE(p.tavPublishOnClient);
    EXPECT_TRUE(p.manufactureBatch);
    EXPECT_FALSE(p.useConstantBuckets);
    EXPECT_TRUE(p.baseCurrency.empty());
    EXPECT_FALSE(p.appServerURL.empty());
}

TEST_F(ConnectorParametersTest, ConcatenatorAcceptsOnlyTheThreeCharacters)
{
    // Covers a doubled character, an empty text, a character outside the set and an allowed one
    // after a blank. A refused text must leave the old value.
    for (const char* bad : {"^^", "", "-", " ^"}) {
        try {
            p.SetConcatenator(bad);
            ADD_FAILURE() << bad;
        } catch (const KefException& e) {
            EXPECT_EQ(e.Message(), "concatenator is not set to one of these characters { ^ # | }");
        }
        EXPECT_EQ(p.concatenator, "^");
    }
    // Starts with "#" because the record still holds "^", so each accepted text is a visible
    // change.
    for (const char* good : {"#", "|", "^"}) {
        p.SetConcatenator(good);
        EXPECT_EQ(p.concatenator, good);
    }
}

TEST_F(ConnectorParametersTest, StorageNodeTypeAndCapacityBy)
{
    // Another type is set first, so that the empty text is seen to bring back "Storage" and not
    // merely to keep it.
    p.SetStorageNodeType("StorageCoverLocal");
    p.SetStorageNodeType("");
    EXPECT_EQ(p.storageNodeType, "Storage");
    p.SetStorageNodeType("StorageCover");
    EXPECT_THROW(p.SetStorageNodeType("storage"), KefException);
    EXPECT_EQ(p.storageNodeType, "StorageCover");

    // The order matters: "weight" first turns the default true into false, so the empty text has
    // to switch it back to true, meaning volume. Only the first letter may vary in case; "WEIGHT"
    // is refused below.
    const std::pair<const char*, bool> cases[] = {
        {"weight", false}, {"Weight", false}, {"", true}, {"volume", true}, {"Volume", true}};
    for (const auto& [text, byVolume] : cases) {
        p.SetTransportationCapacityBy(text);
        EXPECT_EQ(p.capacityByVolume, byVolume) << text;
    }
    // Sets false, the opposite of the default, to show that refused texts neither change the value
    // nor reset it.
    p.SetTransportationCapacityBy("weight");
    for (const char* text : {"WEIGHT", "wieght", " weight"})
        EXPECT_THROW(p.SetTransportationCapacityBy(text), KefException) << text;
    EXPECT_FALSE(p.capacityByVolume);

    p.SetOptimizationType("profit");
    // Unlike the two setters above, this one refuses an empty text and a capital initial.
    for (const char* text : {"Profit", "", "cost "})
        EXPECT_THROW(p.SetOptimizationType(text), KefException) << text;
    EXPECT_EQ(p.optimizationType, "profit");
    p.SetOptimizationType("cost");
    EXPECT_EQ(p.optimizationType, "cost");
}

TEST_F(ConnectorParametersTest, EmptyExtractVersionKeepsTheOldOne)
{
    p.SetExtractVersion("4.1");
    // An empty text keeps "4.1"; it does not go back to the default "3.4".
    p.SetExtractVersion("");
    EXPECT_EQ(p.extractVersion, "4.1");
}

TEST_F(ConnectorParametersTest, ResetBringsEveryFieldBack)
{
    p.SetConcatenator("#");
    p.baseDemand = "F1";
    p.useConstantBuckets = true;
    ConnectorParameters::ResetInstance();
    // The record is fetched again after the reset instead of relying on p still referring to the
    // current one.
    ConnectorParameters& fresh = ConnectorParameters::Instance();
    EXPECT_EQ(fresh.concatenator, "^");
    EXPECT_TRUE(fresh.baseDemand.empty());
    EXPECT_FALSE(fresh.useConstantBuckets);
}

}  // namespace
