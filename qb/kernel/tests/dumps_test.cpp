// Object dumps and checks: DumpObj by object kind, the tree dump of a node with its buckets,
// CheckGraph, and the field visibility file written and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "computed_fixture.h"
#include "console/shell.h"
#include "kernel/dumps.h"
#include "kernel/tagtable.h"

namespace {

// Runs fn with the console output going to a temporary file and returns what it wrote.
template <typename Fn>
std::string ConsoleText(Fn fn) {
    FILE* saved = ConsoleOut();
    FILE* f = std::tmpfile();
    SetConsoleOut(f);
    fn();
    // A stream that has been written must be flushed or repositioned before it is read. The rewind
    // also makes the loop below start at the first byte fn wrote.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    SetConsoleOut(saved);  // closes the temporary file
    return text;
}

// The parameter is a plain function pointer, so WriteFieldVisibility fits as it is but a lambda
// fits only without captures. That is why the tree dump test gets its node through
// CurrentModelRoot() and not through the fixture's root.
std::string StreamText(void (*write)(FILE*)) {
    FILE* f = std::tmpfile();
    write(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Feeds the text to ReadFieldVisibility as a file. The rewind is needed because fputs leaves the
// position at the end, where the reader would find no lines.
void ReadText(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    ReadFieldVisibility(f);
    std::fclose(f);
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

using DumpsTest = HandModelFixture;

TEST_F(DumpsTest, DumpObjByKind) {
    auto* c = Create<Commodity>(ClassCommodity);
    EXPECT_EQ("DumpObj: unknown element type\n", ConsoleText([&] { DumpObj(nullptr, c); }));
    LSDeleteObj(KernelTable(), c, nullptr);

    auto* s = AddNode<Supply>(ClassSupply, "Plant");
    std::string text = ConsoleText([&] { DumpObj(nullptr, s); });
    EXPECT_NE(std::string::npos, text.find("\n----------------------------------\nnode = 0x"));
    EXPECT_NE(std::string::npos, text.find("szName = Plant\n"));

    auto* period = Create<Period>(ClassPeriod);
    period->name = OwnedString("P1");
    // The one period becomes the whole period list, first and last. The bucket lines below name a
    // bucket by its period, so bucket 0 prints as P1.
    root->firstPeriod = root->lastPeriod = period;
    EXPECT_EQ("DumpObj: node=Plant bucket=P1\n", ConsoleText([&] { DumpObj(nullptr, Bkt(s, 0)); }));
    // An arc with no name, ends or commodity must still dump: the name prints as nothing and the
    // others as NULL.
    auto* a = AddArc(nullptr, nullptr, nullptr, nullptr, {1});
    EXPECT_EQ("DumpObj: arc= (from=NULL to=NULL commodity=NULL) bucket in \"P1\"\n",
              ConsoleText([&] { DumpObj(nullptr, Bkt(a, 0)); }));

    Set* set = CreateSet(root, "Mine", LinkSet, 0);
    EXPECT_NE(std::string::npos, ConsoleText([&] { DumpObj(nullptr, set); }).find("type = LinkSet\n"));
}

TEST_F(DumpsTest, TreeDumpVisitsEachBucketOnce) {
    auto* s = AddNode<Supply>(ClassSupply, "Plant");
    // 1e20 stands for no limit, so the dump must print the word infinity for this bucket's Max and
    // not the number.
    Bkt<SupplyBkt>(s, 0)->max = 1e20;
    std::string text = StreamText([](FILE* f) {
        LSTDump(KernelTable(), StandardFieldTables(), CurrentModelRoot()->topGraph->firstNode, f, nullptr);
    });
    // One match for each period's bucket. A bucket reached a second time through another pointer
    // would push the count above kPeriods.
    EXPECT_EQ(kPeriods, CountOf(text, "type=(7,SupplyBkt)"));
    EXPECT_EQ(1, CountOf(text, "type=(6,Supply)"));
    EXPECT_NE(std::string::npos, text.find("obj=0x"));
    EXPECT_NE(std::string::npos, text.find("level=0\n"));
    EXPECT_NE(std::string::npos, text.find("SETPosDouble: Max: infinity\n"));
    EXPECT_NE(std::string::npos, text.find("SETString: Name: Plant\n"));
    EXPECT_NE(std::string::npos, text.find("LSTObj= NULL\n"));
    EXPECT_NE(std::string::npos, text.find("SETFuncDouble: +O -U: 0.000000\n"));
    // Nothing for a null object or stream.
    EXPECT_EQ("", StreamText([](FILE* f) { LSTDump(KernelTable(), StandardFieldTables(), nullptr, f, nullptr); }));
}

TEST_F(DumpsTest, CheckGraphWritesItsLine) {
    AddNode<Supply>(ClassSupply);
    // Starts at 0 so that the 1 expected below can only come from CheckGraph.
    int result = 0;
    EXPECT_EQ("CheckGraph: checking graph.\n", ConsoleText([&] { result = CheckGraph(root->topGraph); }));
    EXPECT_EQ(1, result);
}

TEST_F(DumpsTest, FieldVisibilityRoundTrip) {
    // The result is used as a row index further down, so a negative one has to stop the test here.
    const int32_t cost = FindFieldByTag(ClassSupplyBkt, Tag_cost);
    ASSERT_GE(cost, 0);
    // The star applies the rule to the bucket classes checked below. It must take effect even
    // between a comment line and a line with too few words to be a rule.
    ReadText("# a comment line\n* <cost> hide\nshort line\n");
    for (int32_t id : {ClassSupplyBkt, ClassDemandBkt, ClassArcBkt, ClassMachineBkt})
        EXPECT_EQ(1, StandardFieldTables()[id].table->rows[FindFieldByTag(id, Tag_cost)].hidden) << id;

    std::string written = StreamText(WriteFieldVisibility);
    char line[128];
    // Both names are padded to 24 columns, so "<cost>", 6 characters long, is followed by 18
    // spaces before the flag.
    std::snprintf(line, sizeof line, "%-24s%-24s%s\n", "SupplyBkt", "<cost>", "hide");
    EXPECT_NE(std::string::npos, written.find(line));
    std::snprintf(line, sizeof line, "%-24s%-24s%s\n", "SupplyBkt", "<min>", "show");
    EXPECT_NE(std::string::npos, written.find(line));
    // Equal counts mean that no class was written with a cost that is still shown, not just the
    // four checked above.
    EXPECT_EQ(CountOf(written, "<cost>"), CountOf(written, "<cost>                  hide"));

    // Reading the written file back changes no flag.
    std::vector<uint8_t> before;
    // Flags are collected by class and then by row, skipping classes without a table. The second
    // pass uses the same order, so equal vectors mean that each single flag is unchanged.
    for (int32_t id = 0; id < ClassCount; ++id)
        for (uint32_t i = 0; StandardFieldTables()[id].table && i < StandardFieldTables()[id].table->count; ++i)
            before.push_back(StandardFieldTables()[id].table->rows[i].hidden);
    ReadText(written);
    std::vector<uint8_t> after;
    for (int32_t id = 0; id < ClassCount; ++id)
        for (uint32_t i = 0; StandardFieldTables()[id].table && i < StandardFieldTables()[id].table->count; ++i)
            after.push_back(StandardFieldTables()[id].table->rows[i].hidden);
    EXPECT_EQ(before, after);

    // One class shown again; the others stay hidden.
    ReadText("SupplyBkt <cost> show\n");
    EXPECT_EQ(0, StandardFieldTables()[ClassSupplyBkt].table->rows[cost].hidden);
    EXPECT_EQ(1, StandardFieldTables()[ClassDemandBkt].table->rows[FindFieldByTag(ClassDemandBkt, Tag_cost)].hidden);
    // The star reaches the demand buckets that the previous rule left hidden, and the capital
    // letter shows that the flag word is matched without regard to case.
    ReadText("* <cost> Show\n");
    EXPECT_EQ(0, StandardFieldTables()[ClassDemandBkt].table->rows[FindFieldByTag(ClassDemandBkt, Tag_cost)].hidden);
}

}  // namespace
