// Installation and user paths: the expansion of user-written paths, the environment fallbacks and
// the exclusive creation of temporary files.
#include "console/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // A null value removes the variable, while "" leaves it set but empty. The tests need both
    // states, because a path function may treat them differently.
    void Set(const char* name, const char* value)
    {
        Save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs when the fixture object is destroyed, which is after TearDown, so TearDown still works
    // under the environment the test has set.
    ~EnvGuard()
    {
        for (auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void Save(const char* name)
    {
        // The first record is kept. In the TMP test the variable goes to "/t1" and then away;
        // saving again at the second change would put "/t1" back instead of the value from before
        // the test.
        if (saved_.count(name))
            return;
        const char* v = std::getenv(name);
        // The flag tells a variable that was unset from one that was empty, since both are stored
        // with the text "". The text is copied because a later setenv can make the pointer from
        // getenv invalid.
        saved_[name] = {v != nullptr, v ? v : ""};
    }
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart; the removal clears
        // what an earlier process with the same id may have left.
        dir_ = fs::path(::testing::TempDir()) / ("paths_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        cwd_ = fs::current_path();
        // Relative paths are expanded against the working directory, so the tests that expect dir_
        // in a result depend on this step.
        fs::current_path(dir_);
        // The model folder outlives a single test, and InitModelDir leaves one that is already set
        // alone, so it is emptied before and after.
        SetModelDir("");
    }
    void TearDown() override
    {
        // The working directory has to be left before it is deleted; otherwise current_path() in
        // the next SetUp would fail.
        fs::current_path(cwd_);
        fs::remove_all(dir_);
        SetModelDir("");
    }
    fs::path dir_;
    fs::path cwd_;
    EnvGuard env_;
};

struct ExpandCase {
    const char* input;
    const char* expected; // "@" stands for the working directory, "~" for HOME
};

class ExpandTest : public PathsTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTest, Expands)
{
    env_.Set("HOME", "/home/planner");
    env_.Set("TAV_TEST_PART", "models");
    env_.Set("TAV_TEST_UNSET", nullptr);
    std::string expected = GetParam().expected;
    // Just a leading "@" is replaced: "@/x.sym" becomes dir_ followed by "/x.sym". The rest of the
    // expected text is compared as it stands.
    if (!expected.empty() && expected[0] == '@')
        expected = dir_.string() + expected.substr(1);
    EXPECT_EQ(ExpandPathCString(GetParam().input), expected) << GetParam().input;
    EXPECT_EQ(ExpandPath(QString::fromUtf8(GetParam().input)).toStdString(), expected);
}

// The relative cases show joining and tidying in one step: "rel/../x.sym" loses "rel/..", although
// no folder "rel" exists. An unset variable leaves "/data//m.sym", which shrinks to "/data/m.sym".
// Empty input and a lone unset variable stay empty instead of turning into the working directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExpandTest,
    ::testing::Values(ExpandCase{"", ""}, ExpandCase{"~/a\\b\\c.sym", "/home/planner/a/b/c.sym"},
                      ExpandCase{"/data/$TAV_TEST_PART/m.sym", "/data/models/m.sym"},
                      ExpandCase{"/data/$TAV_TEST_UNSET/m.sym", "/data/m.sym"},
                      ExpandCase{"$TAV_TEST_PART\\m.sym", "@/models/m.sym"},
                      ExpandCase{"rel/../x.sym", "@/x.sym"}, ExpandCase{"$TAV_TEST_UNSET", ""},
                      // A part that names no variable is kept as typed, not dropped with the file
                      // going to the folder above or taking the folder's name.
                      ExpandCase{"/data/$100 budget.sym", "/data/$100 budget.sym"},
                      ExpandCase{"/data/$(touch x).sym", "/data/$(touch x).sym"},
                      ExpandCase{"/data/$/m.sym", "/data/$/m.sym"}));

TEST_F(PathsTest, TempDirTakesTheFirstNonEmptyVariable)
{
    env_.Set("TMPDIR", "");
    env_.Set("TMP", "/t1");
    env_.Set("TEMP", "/t2");
    EXPECT_EQ(GetTempDir(), "/t1");
    // Removing the variables one by one moves the choice on: "/t1" from TMP, then "/t2" from TEMP,
    // then an empty result.
    env_.Set("TMP", nullptr);
    EXPECT_EQ(GetTempDir(), "/t2");
    env_.Set("TEMP", nullptr);
    EXPECT_EQ(GetTempDir(), "");
}

TEST_F(PathsTest, LogPathFollowsLogDirThenQorbHome)
{
    env_.Set("QORBLOGDIR", nullptr);
    env_.Set("QORBHOME", nullptr);
    EXPECT_EQ(GetLogPath(), "");
    env_.Set("QORBHOME", "/opt/tav");
    EXPECT_EQ(GetLogPath(), "/opt/tav/logs/tav.log");
    // The log folder wins even though QORBHOME is still set, and the file lies directly in it,
    // without the "logs" part used below QORBHOME.
    env_.Set("QORBLOGDIR", "/var/log/tav");
    EXPECT_EQ(GetLogPath(), "/var/log/tav/tav.log");
}

TEST_F(PathsTest, InstallationFilesLieUnderQorbHome)
{
    env_.Set("QORBHOME", nullptr);
    EXPECT_EQ(GetVersionFilePath(), "");
    EXPECT_EQ(GetBuildFilePath(), "");
    env_.Set("QORBHOME", "/opt/tav");
    EXPECT_EQ(GetVersionFilePath(), "/opt/tav/.version");
    EXPECT_EQ(GetBuildFilePath(), "/opt/tav/.build");
    EXPECT_EQ(GetMapsDir(), "/opt/tav/sample_data/maps");
    EXPECT_EQ(GetProfilesPath(false), "/opt/tav/tav.profiles");
    EXPECT_EQ(GetProfilesPath(true), "");
}

TEST_F(PathsTest, UserIniFallsBackToQorbHomeWhenHomeIsEmpty)
{
    env_.Set("HOME", "");
    env_.Set("QORBHOME", "/opt/tav");
    EXPECT_EQ(GetUserIniPath(), "/opt/tav/.tav.ini");
    env_.Set("QORBHOME", nullptr);
    // With HOME empty and QORBHOME gone the working directory is what remains, and SetUp has made
    // that dir_.
    EXPECT_EQ(GetSmartFilePath(), (dir_ / "tav.smart").string());
}

TEST_F(PathsTest, TempFileIsCreatedWithNineDigitsInQorbHome)
{
    env_.Set("QORBHOME", dir_.c_str());
    std::string a = MakeTempFileName("ns");
    std::string b = MakeTempFileName("ns");
    // Three checks together fix the form: the length leaves room for exactly nine characters after
    // the head, the head matches, and no character after it is anything but a digit.
    auto shaped = [&](const std::string& name) {
        const std::string head = dir_.string() + "/ns";
        return name.size() == head.size() + 9 && name.compare(0, head.size(), head) == 0 &&
               name.find_first_not_of("0123456789", head.size()) == std::string::npos;
    };
    EXPECT_TRUE(shaped(a)) << a;
    EXPECT_TRUE(shaped(b)) << b;
    EXPECT_NE(a, b);
    // The name is reserved by the file itself, created empty and private.
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PathsTest, TempFileFallsBackToHomeThenTempDir)
{
    fs::create_directories(dir_ / "tmp");
    env_.Set("QORBHOME", "");
    env_.Set("HOME", "");
    env_.Set("TMPDIR", (dir_ / "tmp").c_str());
    std::string name = MakeTempFileName("DE");
    EXPECT_EQ(fs::path(name).parent_path(), dir_ / "tmp");
    // No folder to create the file in: no name at all rather than a name another process can take.
    env_.Set("TMPDIR", (dir_ / "missing").c_str());
    EXPECT_EQ(MakeTempFileName("DE"), "");
}

TEST_F(PathsTest, TempFileFolderIsTheOneOfTheFilesAndCreatesNothing)
{
    fs::create_directories(dir_ / "tmp");
    env_.Set("QORBHOME", "");
    env_.Set("HOME", "");
    env_.Set("TMPDIR", (dir_ / "tmp").c_str());
    EXPECT_EQ(GetTempFileFolder(), (dir_ / "tmp").string() + "/");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    // parent_path() drops the trailing slash that GetTempFileFolder returns, so it is added again
    // before comparing.
    EXPECT_EQ(fs::path(MakeTempFileName("DE")).parent_path().string() + "/", GetTempFileFolder());
    // The variable already ends in a slash here; the result must still end in one, not two.
    env_.Set("QORBHOME", (dir_.string() + "/").c_str());
    EXPECT_EQ(GetTempFileFolder(), dir_.string() + "/");
    env_.Set("QORBHOME", "");
    env_.Set("TMPDIR", "");
    env_.Set("TMP", "");
    env_.Set("TEMP", "");
    EXPECT_EQ(GetTempFileFolder(), "/");
}

TEST_F(PathsTest, ModelDirIsSetOnceFromAnExistingFolder)
{
    env_.Set("QORBHOME", dir_.c_str());
    InitModelDir();
    EXPECT_STREQ(GetModelDir(), ""); // no reports/integration there
    fs::create_directories(dir_ / "reports" / "integration");
    InitModelDir();
    EXPECT_EQ(std::string(GetModelDir()), (dir_ / "reports" / "integration").string());
    // The folder found above is kept although its variable is gone. After it is cleared, the same
    // call falls back to the working directory.
    env_.Set("QORBHOME", nullptr);
    InitModelDir();
    EXPECT_EQ(std::string(GetModelDir()), (dir_ / "reports" / "integration").string());
    SetModelDir("");
    InitModelDir();
    EXPECT_EQ(std::string(GetModelDir()), dir_.string());
}

} // namespace
