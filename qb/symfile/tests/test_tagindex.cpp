// The per-class tag index and the known-tag test over the kernel's field tables, and the start-up
// of the tag table writing no check message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/fields.h"
#include "kernel/ls.h"
#include "symfile/tagindex.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"

namespace {

class TagIndex : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
    }
};

TEST_F(TagIndex, FindsTheRowCarryingATag) {
    const FieldDesc* used = FindFieldByTagText(ClassSupplyBkt, "<amount>");
    ASSERT_NE(used, nullptr);
    EXPECT_STREQ(used->label, "Used:");
    const FieldDesc* name = FindFieldByTagText(ClassSupply, "<name>");  // inherited from Node
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->label, "Name");
    EXPECT_EQ(FindFieldByTagText(ClassSupply, "<amount>"), nullptr);
    EXPECT_EQ(FindFieldByTagText(ClassSupply, "<Name>"), nullptr);  // case counts
}

TEST_F(TagIndex, ARowWithoutATagIsNeverFound) {
    EXPECT_EQ(FindFieldByTagText(ClassPALink, "NULL"), nullptr);
    EXPECT_FALSE(IsKnownTag(ClassPALink, "NULL", nullptr, 0));
}

struct KnownCase {
    int32_t classId;
    const char* word;
    bool known;
};

TEST_F(TagIndex, KnownTagTest) {
    const char* extra[] = {"<extra>"};
    const KnownCase cases[] = {
        {ClassSupply, "<amount>", true},          // a bucket tag on a node line
        {ClassSupply, "<name>", true},
        {ClassArc, "<flow>", true},               // an arc line carries its buckets' tags
        {ClassCommodity, "<amount>", false},      // no bucket class
        {ClassCommodity, "<unit>", true},         // accepted on every line
        {ClassPeriod, "<volumeunit>", true},
        {ClassSupply, "sortbycolumnname", false},  // no bracket
        {ClassSupply, "<extra>", true},
        {ClassSupply, "<nosuchtag>", false},
        {ClassCount, "<name>", false},
    };
    for (const KnownCase& c : cases)
        EXPECT_EQ(IsKnownTag(c.classId, c.word, extra, 1), c.known) << c.classId << " " << c.word;
    EXPECT_FALSE(IsKnownTag(ClassSupply, "<extra>", nullptr, 0));
}

TEST_F(TagIndex, StartUpOfTheTagTableWritesNoCheckMessage) {
    testing::internal::CaptureStderr();
    SSDataInit();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output.find("not named"), std::string::npos) << output;
    EXPECT_TRUE(output.empty()) << output;
}

}  // namespace
