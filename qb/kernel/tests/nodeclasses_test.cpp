// The node class registry: membership, the lookups by name and label, the id order.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "kernel/nodeclasses.h"
#include "kernel_test_util.h"

namespace {

// Sets up the registry again before each test. The tests expect exact counts, so when they share
// one process the repeated setup must not register a class twice.
class NodeClasses : public ::testing::Test {
protected:
    void SetUp() override {
        KernelTable();
        InitNodeClassRegistry();
    }
};

TEST_F(NodeClasses, CountsNodeAndItsTwentyFourTypesInIdOrder) {
    // Node itself takes index 0 and its 24 types the indexes 1 to 24. An index outside that range
    // answers -1, and the strict comparison of neighbours also rules out duplicates.
    ASSERT_EQ(25, GetNodeClassCount());
    EXPECT_EQ(ClassNode, GetNodeClassAt(0));
    EXPECT_EQ(ClassSupply, GetNodeClassAt(1));
    EXPECT_EQ(ClassTool, GetNodeClassAt(24));
    EXPECT_EQ(-1, GetNodeClassAt(25));
    EXPECT_EQ(-1, GetNodeClassAt(-1));
    for (int i = 1; i < GetNodeClassCount(); ++i) EXPECT_LT(GetNodeClassAt(i - 1), GetNodeClassAt(i));
}

// One lookup and its expected answer, where -1 stands for a name that is not a node class.
struct NameCase {
    const char* name;
    int32_t id;
};

class NodeClassByName : public NodeClasses, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NodeClassByName, Finds) { EXPECT_EQ(GetParam().id, FindNodeClassByName(GetParam().name)); }

// The misses show that a name must match in full and in case, and that "Arc", though a kernel
// class, is not a node class.
INSTANTIATE_TEST_SUITE_P(Names, NodeClassByName,
                         ::testing::Values(NameCase{"Blender", ClassBlender}, NameCase{"Separator", ClassSeparator},
                                           NameCase{"Node", ClassNode}, NameCase{"Supply", ClassSupply},
                                           NameCase{"StorageDemand", ClassStorageDemand},
                                           NameCase{"Tool", ClassTool}, NameCase{"Crew", ClassCrew},
                                           NameCase{"Arc", -1}, NameCase{"SupplyBkt", -1}, NameCase{"supply", -1},
                                           NameCase{"", -1}, NameCase{"Supply ", -1}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique. The index keeps them apart: the empty
                             // name becomes "n10_" and "Supply " becomes "n11_Supply_".
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return "n" + std::to_string(info.index) + "_" + n;
                         });

// A lookup keeps the last name it found: the same name answers again, any other text is searched.
TEST_F(NodeClasses, RepeatedLookupsAnswerAsTheFirst) {
    // Near misses follow hits on purpose: a longer text, a shorter one, another case and an empty
    // one. A remembered name compared only by its beginning would answer "Storage" with
    // StorageDemand.
    const NameCase sequence[] = {{"Supply", ClassSupply}, {"Supply", ClassSupply}, {"Supply ", -1},
                                 {"Suppl", -1},           {"Supply", ClassSupply}, {"Demand", ClassDemand},
                                 {"supply", -1},          {"Demand", ClassDemand}, {"", -1},
                                 {"Demand", ClassDemand}, {"StorageDemand", ClassStorageDemand},
                                 {"Storage", ClassStorage}};
    int step = 0;
    for (const NameCase& c : sequence) EXPECT_EQ(c.id, FindNodeClassByName(c.name)) << "step " << step++;
}

TEST_F(NodeClasses, EveryRegisteredClassIsFoundByItsNameAndLabel) {
    for (int i = 0; i < GetNodeClassCount(); ++i) {
        int32_t id = GetNodeClassAt(i);
        EXPECT_EQ(id, FindNodeClassByName(KernelTable()[id].name));
        // Each class answers to its name as a label too, so the two lookups agree here.
        EXPECT_EQ(id, FindNodeClassByLabel(KernelTable()[id].name));
    }
    EXPECT_EQ(-1, FindNodeClassByName(nullptr));
    EXPECT_EQ(-1, FindNodeClassByLabel("Set"));
}

TEST_F(NodeClasses, IsNodeClassOnlyForNodeAndItsSubclasses) {
    int nodes = 0;
    for (int32_t id = 0; id < ClassCount; ++id) {
        EXPECT_EQ(ClassIsA(id, ClassNode), IsNodeClass(id)) << id;
        // Adds 1 for each id accepted, so the total must match the registry's 25.
        nodes += IsNodeClass(id);
    }
    EXPECT_EQ(25, nodes);
    EXPECT_TRUE(IsNodeClass(ClassNode));
    // The name begins like that of a node class, but membership goes by the class tree.
    EXPECT_FALSE(IsNodeClass(ClassBlenderLink));
    EXPECT_FALSE(IsNodeClass(-1));
    EXPECT_FALSE(IsNodeClass(ClassCount));
}

}  // namespace
