// The tag table: its shape, the ids other modules rely on, and lookups by text.
#include "kernel/tagtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TagTable, ShapeAndWellKnownIds) {
    SSDataInit();
    EXPECT_STREQ(SSTagNames[0], "NULL");
    struct Row { int id; const char* text; } rows[] = {
        {Tag_name, "<name>"},       {Tag_integrationId, "<integrationId>"}, {Tag_fixed, "<fixed>"},
        {Tag_period, "<period>"},   {Tag_stat, "<stat>"},                   {Tag_similarto, "<similarto>"},
        {Tag_SSCAMset, "<SSCAMset>"}, {Tag_newvalue, "<newvalue>"},         {Tag_source, "<source>"},
        {409, "sortbycolumnname"},  {410, "sortasceding"},
    };
    // The expected ids are written as plain numbers beside the named constants, in the order of
    // the rows above. Renumbering a constant together with its table entry would still agree with
    // itself, but it fails here.
    int expectedIds[] = {1, 2, 28, 73, 221, 224, 277, 344, 432, 409, 410};
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].id, expectedIds[i]) << rows[i].text;
        EXPECT_STREQ(SSTagNames[rows[i].id], rows[i].text);
    }
    // Every text but three is bracketed.
    int unbracketed = 0;
    for (const char* t : SSTagNames) {
        size_t n = std::strlen(t);
        // An empty text cannot cause a read before its start: t[0] is then the terminator, not
        // '<', so the && stops before t[n - 1].
        if (!(t[0] == '<' && t[n - 1] == '>')) ++unbracketed;
    }
    // The three are "NULL" at id 0 and the two sort words at 409 and 410, checked above.
    EXPECT_EQ(unbracketed, 3);
}

TEST(TagTable, SharedTextsAndCaseVariants) {
    for (int id : {33, 106, 335}) EXPECT_STREQ(SSTagNames[id], "<revenue>");
    for (int id : {34, 107, 336}) EXPECT_STREQ(SSTagNames[id], "<revenueincurrency>");
    for (int id : {48, 83}) EXPECT_STREQ(SSTagNames[id], "<opportunity>");
    for (int id : {202, 387}) EXPECT_STREQ(SSTagNames[id], "<demandSeries>");
    EXPECT_EQ(SSFindTagId("<revenue>"), 33);
    EXPECT_EQ(SSFindTagId("<demandSeries>"), 202);
    EXPECT_EQ(SSFindTagId("<safetyStockSeries>"), 203);
    // This text differs from the one at 203 only in the case of one letter, so the lookup must
    // compare case to reach 388.
    EXPECT_EQ(SSFindTagId("<safetystockSeries>"), 388);
}

TEST(TagTable, LookupFindsTheLowestIdOfEveryText) {
    // Starts at 1 because slot 0 holds "NULL", which the lookup reports as -1. For a shared text
    // the found id is the smaller one: id 335 finds 33.
    for (int id = 1; id < SS_TAG_COUNT; ++id) {
        int found = SSFindTagId(SSTagNames[id]);
        ASSERT_GE(found, 1) << SSTagNames[id];
        EXPECT_LE(found, id);
        EXPECT_STREQ(SSTagNames[found], SSTagNames[id]);
    }
}

TEST(TagTable, WordsThatAreNotTags) {
    // "<unit>" and "<volumeunit>" have no id, yet the next test shows them accepted on every line.
    for (const char* word : {"NULL", "", "<Name>", "name", "<name", "<unit>", "<volumeunit>", "<name> "})
        EXPECT_EQ(SSFindTagId(word), -1) << word;
}

TEST(TagTable, TagsAcceptedOnEveryLine) {
    for (const char* word : {"<unit>", "<volumeunit>", "<riskCostChanged>", "<defaultReportsPath>", "<safetyStockSeries>"})
        EXPECT_TRUE(SSIsAlwaysAcceptedTag(word)) << word;
    for (const char* word : {"<name>", "<safetystockSeries>", "sortbycolumnname", "unit"})
        EXPECT_FALSE(SSIsAlwaysAcceptedTag(word)) << word;
}

TEST(TagTable, CheckNamesTheFirstEmptySlot) {
    const char* holey[] = {"NULL", "<name>", "<type>", nullptr, nullptr};
    std::string message;
    // Slots 3 and 4 are both empty and the first is reported. A full table gives -1, since 0 is a
    // valid slot number.
    EXPECT_EQ(SSCheckTagTable(holey, 5, &message), 3);
    EXPECT_EQ(message, "SSDataInit: tag 3 not named (previous tag=\"<type>\")");
    const char* first[] = {nullptr};
    EXPECT_EQ(SSCheckTagTable(first, 1, &message), 0);
    EXPECT_EQ(message, "SSDataInit: tag 0 not named (previous tag=\"\")");
    EXPECT_EQ(SSCheckTagTable(SSTagNames, SS_TAG_COUNT, &message), -1);
}

}  // namespace
