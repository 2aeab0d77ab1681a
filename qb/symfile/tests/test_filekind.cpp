// File kinds, their extensions and the untitled names of new documents.
#include "symfile/filekind.h"

#include "console/graphmode.h"

#include <gtest/gtest.h>

namespace {

// The current kind, the untitled counter and the graph mode live outside the fixture, so a test
// could see what an earlier one left.
class FileKindTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFileKindForTests(); }
    void TearDown() override
    {
        ResetFileKindForTests();
        // SetUp does not touch the mode, so only this line keeps it from reaching the next test.
        GraphModeManager::instance()->mode = kGraphModeUnset;
    }
};

TEST_F(FileKindTest, ExtensionTable)
{
    // The index is the kind's number: a new kind needs its entry at the same position, or the loop
    // up to and including kFileKindEnd reads past the array.
    const char* expected[] = {"undf", "sym", "smt", "imp", "map", "shp",
                              "scn",  "m",   "sym.gz", "symgz", "imp.gz", "undefined"};
    for (int kind = 0; kind <= kFileKindEnd; ++kind)
        EXPECT_STREQ(GetFileKindExtension(kind), expected[kind]) << kind;
    EXPECT_STREQ(GetFileKindExtension(-1), "undefined");
    EXPECT_STREQ(GetFileKindExtension(12), "undefined");
}

TEST_F(FileKindTest, UntitledNamesCountAcrossKinds)
{
    EXPECT_EQ(MakeUntitledFileName(kFileKindModel), QStringLiteral("untitled0.sym"));
    EXPECT_EQ(MakeUntitledFileName(kFileKindModel), QStringLiteral("untitled1.sym"));
    // One counter serves all kinds: two models took 0 and 1, so the first report gets 2.
    EXPECT_EQ(MakeUntitledFileName(kFileKindReport), QStringLiteral("untitled2.smt"));
    SetFileKind(kFileKindSymGz);
    EXPECT_EQ(MakeUntitledFileNameForCurrentKind(), "untitled3.sym.gz");
}

TEST_F(FileKindTest, UntitledTestLooksAtTheFileNameOnly)
{
    EXPECT_TRUE(IsUntitledFileName(QStringLiteral("untitled0.sym")));
    EXPECT_TRUE(IsUntitledFileName(QStringLiteral("/models/untitled12.smt")));
    EXPECT_FALSE(IsUntitledFileName(QStringLiteral("/models/Untitled0.sym")));
    // Only the folder matches here; the last part, plan.sym, decides.
    EXPECT_FALSE(IsUntitledFileName(QStringLiteral("/untitled/plan.sym")));
}

TEST_F(FileKindTest, KindFollowsGraphMode)
{
    GraphModeManager::instance()->mode = kGraphModeReport;
    SetFileKindFromGraphMode();
    EXPECT_EQ(GetFileKind(), kFileKindReport);
    // Starting from the report kind proves that map mode really switches back to the model kind.
    GraphModeManager::instance()->mode = kGraphModeMap;
    SetFileKindFromGraphMode();
    EXPECT_EQ(GetFileKind(), kFileKindModel);
}

} // namespace
