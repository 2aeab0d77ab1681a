// Version information from the installation's version and build files.
#include "console/log.h"
#include "console/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Builds VersionInformationObject from files in the temporary directory and compares its getters
// with the built-in texts or with the files' first lines. The constructor does the reading, so the
// files and the log must be set up before the object is created.
std::string Path(const char* name)
{
    return ::testing::TempDir() + name;
}

TEST(VersionInformation, BuiltInTextsWithoutFiles)
{
    std::string log = Path("version_test.log");
    // Removed first, so that messages from an earlier run cannot satisfy the searches below.
    std::remove(log.c_str());
    CloseLogForTests();
    InitLog(log.c_str());
    VersionInformationObject info(QString::fromStdString(Path("no.version")), QString::fromStdString(Path("no.build")));
    CloseLogForTests();
    EXPECT_EQ(info.version(), "12.2");
    EXPECT_EQ(info.productName(), "Meridane");
    EXPECT_EQ(info.edition(), "FULL");
    EXPECT_EQ(info.status(), "Successful");
    EXPECT_EQ(info.buildNumber(), "");
    EXPECT_EQ(QString("TAV %1").arg(info.version()), "TAV 12.2");
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("Did not find the version information source file: " + Path("no.version") + "!"),
              std::string::npos);
    EXPECT_NE(s.str().find("Did not find the build number information source file: " + Path("no.build") + "!"),
              std::string::npos);
    // This one reads the installation's own files, so the result also depends on what they hold on
    // the test machine.
    VersionInformationObject defaults;
    EXPECT_EQ(defaults.version(), "12.2");
}

TEST(VersionInformation, FirstLinesOfTheFiles)
{
    std::string version = Path("t.version");
    std::string build = Path("t.build");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the constructor reads it.
    std::ofstream(version) << "PRO=13.0 beta\nIGNORED=1\n";
    std::ofstream(build) << "build=1234\nother=5\n";
    VersionInformationObject info(QString::fromStdString(version), QString::fromStdString(build));
    EXPECT_EQ(info.edition(), "PRO");
    EXPECT_EQ(info.version(), "13.0 beta");
    EXPECT_EQ(info.buildNumber(), "1234");
    EXPECT_FALSE(info.fileDate().isEmpty());

    // Opening the file again drops its old text. A first line without "=" changes neither edition
    // nor version, and an empty build file leaves the number empty.
    std::ofstream(version) << "no equals sign\n";
    std::ofstream(build) << "";
    VersionInformationObject plain(QString::fromStdString(version), QString::fromStdString(build));
    EXPECT_EQ(plain.edition(), "FULL");
    EXPECT_EQ(plain.version(), "12.2");
    EXPECT_EQ(plain.buildNumber(), "");
    std::remove(version.c_str());
    std::remove(build.c_str());
}

} // namespace
