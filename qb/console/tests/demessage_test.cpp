// The "DE" line reader: which lines are the data editors', which names an import may carry, and the
// path an accepted name gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/demessage.h"
#include "console/paths.h"

namespace {

// Checks how a line is sorted by its first characters and how an accepted name becomes a path. One
// table pairs each line with the kind and name that parsing must return: without an exact "DE" in
// front it is NotMine, a missing or different third character makes it Unknown, and after "DEI"
// the rest is kept as the name even when refused. A separate test sets the folder in the
// environment and checks the joined path.
struct LineCase {
    std::string line;
    DEMessageKind kind;
    std::string name;
};

class DEMessageLines : public testing::TestWithParam<LineCase> {};

TEST_P(DEMessageLines, KindAndName)
{
    const LineCase& c = GetParam();
    const DEMessage m = ParseDEMessage(c.line);
    EXPECT_EQ(m.kind, c.kind) << c.line;
    EXPECT_EQ(m.name, c.name) << c.line;
}

// The length given to std::string keeps the zero byte: that line is 6 characters long, and its
// refused name must come back with all 3 of its own.
INSTANTIATE_TEST_SUITE_P(
    DataEditor, DEMessageLines,
    testing::Values(LineCase{"DEIimp1.imp", DEMessageKind::Import, "imp1.imp"},
                    LineCase{"DEI imp 2.imp ", DEMessageKind::Import, " imp 2.imp "},  // no trimming
                    LineCase{"DEIa..imp", DEMessageKind::RefusedName, "a..imp"},
                    LineCase{"DEI../../x", DEMessageKind::RefusedName, "../../x"},
                    LineCase{"DEI/tmp/x", DEMessageKind::RefusedName, "/tmp/x"},
                    LineCase{"DEIsub/x", DEMessageKind::RefusedName, "sub/x"},
                    LineCase{"DEI.", DEMessageKind::RefusedName, "."},
                    LineCase{"DEI", DEMessageKind::RefusedName, ""},
                    LineCase{std::string("DEIa\0b", 6), DEMessageKind::RefusedName, std::string("a\0b", 3)},
                    LineCase{"DEX", DEMessageKind::Unknown, ""},
                    LineCase{"DEi", DEMessageKind::Unknown, ""},
                    LineCase{"DE", DEMessageKind::Unknown, ""},
                    LineCase{"deIimp1.imp", DEMessageKind::NotMine, ""},
                    LineCase{"D", DEMessageKind::NotMine, ""},
                    LineCase{"", DEMessageKind::NotMine, ""},
                    LineCase{" DEIimp1.imp", DEMessageKind::NotMine, ""}));

TEST(DEMessagePath, AcceptedNamesGoInTheTemporaryFolder)
{
    const char* saved = std::getenv("QORBHOME");
    // Copied because the setenv call below may invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    ::setenv("QORBHOME", "/var/tav", 1);
    EXPECT_EQ(DEFilePathFromMessage("DEIimp1.imp"), "/var/tav/imp1.imp");
    EXPECT_EQ(DEFilePathFromMessage("DEI x"), "/var/tav/ x");
    // Refused and unknown lines both give an empty path.
    EXPECT_EQ(DEFilePathFromMessage("DEI../x"), "");
    EXPECT_EQ(DEFilePathFromMessage("DEX"), "");
    if (saved)
        ::setenv("QORBHOME", keep.c_str(), 1);
    else
        ::unsetenv("QORBHOME");
}

} // namespace
