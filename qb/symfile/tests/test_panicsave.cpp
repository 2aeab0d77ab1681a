// The crash save called directly (the signal path is tested with the engine start-up): where the
// file goes, what the report says on success and on every kind of failure, and the nested call.
#include "symfile/panicsave.h"

#include "console/general_commands.h"
#include "console/log.h"
#include "symfile/filemanager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, not an error, so a save that is absent shows
// up as a failed text comparison.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A negative result from puts counts as a failed write. The returned true claims that the model is
// complete in the file.
bool WriteModel(SaveFileManager& manager)
{
    return manager.puts("addroot name saved\n") >= 0;
}

// Some text goes out before the false, so the failing case also covers a file that is already
// partly written.
bool FailWriting(SaveFileManager& manager)
{
    manager.puts("addroot name half");
    return false;
}

// The second PanicSave runs while the first is still inside its writer. The true at the end claims
// success, yet the tests expect neither a success text nor a saved file.
bool CrashAgainWhileWriting(SaveFileManager& manager)
{
    manager.puts("addroot name half");
    PanicSave("Segmentation Violation", "unknown", 0, "Segmentation Violation");
    return true;
}

// Both places a crash save can go to lie under dir_: the process is moved into "work" and HOME
// points to "home". Folder, HOME and panic state belong to the whole process, so TearDown has to
// put them back for the next test.
class PanicSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("panicsave_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        fs::create_directories(dir_ / "home");
        // Must be read before the folder is changed, because TearDown returns to it.
        cwd_ = fs::current_path();
        fs::current_path(dir_ / "work");
        const char* home = std::getenv("HOME");
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        oldHome_ = home ? home : "";
        setenv("HOME", (dir_ / "home").c_str(), 1);
        ResetPanicSaveForTests();
        SetPanicSaveOn(true);
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted, so it is not left in a working
        // folder that no longer exists.
        fs::current_path(cwd_);
        fs::remove_all(dir_);
        setenv("HOME", oldHome_.c_str(), 1);
        ResetPanicSaveForTests();
        SetPanicSaveOn(false);
        // Closes the log here too, since a fatal assertion can leave a test before its own close.
        CloseLogForTests();
    }
    // Returns only what goes to stderr. The longer text for the message box comes from
    // PanicSaveReport.
    std::string Crash()
    {
        ::testing::internal::CaptureStderr();
        PanicSave("Segmentation Violation", "unknown", 0, "Segmentation Violation");
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path dir_;
    fs::path cwd_;
    std::string oldHome_;
};

TEST_F(PanicSaveTest, SavesInTheWorkingFolderAndSaysSo)
{
    SetCrashSaveWriter(WriteModel);
    std::string err = Crash();
    EXPECT_EQ(ReadFile(dir_ / "work" / "TAVSave.sym"), "addroot name saved\n");
    EXPECT_FALSE(fs::exists(dir_ / "home" / "TAVSave.sym"));
    EXPECT_NE(err.find("Unexpected error occurred, saving current model...\n"), std::string::npos);
    EXPECT_NE(err.find("Internal error: \n\n    Assert Failure: (Segmentation Violation) Segmentation Violation\n"
                       "        Source File: \"unknown\"\n        Line: 0\n\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Your model was saved correctly.\nYou may recover your work by loading \"TAVSave.sym\".\n"),
              std::string::npos);
    // The last lines are for the message box only.
    EXPECT_EQ(err.find("This message will time out"), std::string::npos);
    EXPECT_NE(PanicSaveReport().find("This message will time out in 60 seconds ...\n"), std::string::npos);
    EXPECT_NE(PanicSaveReport().find("Please inform your Velmora customer support"), std::string::npos);
}

TEST_F(PanicSaveTest, SwitchedOffDoesNothing)
{
    SetCrashSaveWriter(WriteModel);
    SetPanicSaveOn(false);
    EXPECT_EQ(Crash(), "");
    EXPECT_FALSE(fs::exists(dir_ / "work" / "TAVSave.sym"));
}

// A failed or missing writer never reports success and never replaces an earlier crash save.
struct FailCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    CrashSaveWriter writer;
};

class PanicSaveFailTest : public PanicSaveTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PanicSaveFailTest, KeepsThePreviousFileAndSaysTheSaveFailed)
{
    // The temporary stream is destroyed at the end of this statement, so the earlier save is on
    // disk before the crash starts.
    std::ofstream(dir_ / "work" / "TAVSave.sym") << "addroot name earlier\n";
    SetCrashSaveWriter(GetParam().writer);
    std::string err = Crash();
    EXPECT_EQ(ReadFile(dir_ / "work" / "TAVSave.sym"), "addroot name earlier\n");
    EXPECT_EQ(err.find("saved correctly"), std::string::npos) << err;
    EXPECT_NE(err.find("Your model could not be saved in \"TAVSave.sym\".  Your changes were lost.\n"),
              std::string::npos)
        << err;
    // Nothing but the earlier file is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "work"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, PanicSaveFailTest,
                         ::testing::Values(FailCase{"NoWriter", nullptr}, FailCase{"WriteFails", FailWriting}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanicSaveTest, NestedFaultReportsTheAttemptInsteadOfSuccess)
{
    SetCrashSaveWriter(CrashAgainWhileWriting);
    std::string err = Crash();
    EXPECT_NE(err.find("An attempt was made to save your model in \"TAVSave.sym\".\n"
                       "Unfortunatly, further serious errors were encountered\n"
                       "and this save attempt failed.  Your changes were lost.\n\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("saved correctly"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "work" / "TAVSave.sym"));
}

// The GUI's settings are written once at the start of a crash save, not again by a fault inside it.
TEST_F(PanicSaveTest, SettingsWriterRunsOncePerCrash)
{
    // Static so that the lambda can count without a capture. It is set to 0 again below because
    // the initializer runs only once per process, also when tests are repeated.
    static int writes = 0;
    writes = 0;
    SetCrashSettingsWriter([] { ++writes; });
    SetCrashSaveWriter(CrashAgainWhileWriting);
    Crash();
    EXPECT_EQ(writes, 1);
    // Without this reset the count could stay at 1 just because the settings were already written.
    // After it, only the switch can hold the writer back.
    ResetPanicSaveForTests();
    SetPanicSaveOn(false);
    Crash();
    EXPECT_EQ(writes, 1);
    SetCrashSettingsWriter(nullptr);
}

// A folder in the way of "TAVSave.sym" makes the name unusable for any user, root included.
TEST_F(PanicSaveTest, FallsBackToHomeWhenTheWorkingFolderCannotTakeTheFile)
{
    fs::create_directories(dir_ / "work" / "TAVSave.sym");
    SetCrashSaveWriter(WriteModel);
    std::string err = Crash();
    std::string homeSave = (dir_ / "home" / "TAVSave.sym").string();
    EXPECT_EQ(ReadFile(homeSave), "addroot name saved\n");
    EXPECT_STREQ(PanicSavePath(), homeSave.c_str());
    EXPECT_NE(err.find("You may recover your work by loading \"" + homeSave + "\""), std::string::npos) << err;

    // Neither folder writable: nothing saved, both places named.
    fs::remove(homeSave);
    // The name in the home folder is now blocked the same way as the one in the working folder, so
    // neither place can take the file.
    fs::create_directories(homeSave);
    err = Crash();
    EXPECT_NE(err.find("Cannot open:\n\"TAVSave.sym\" or\n\"" + homeSave + "\" to save model.\n\nChanges lost.\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("saved correctly"), std::string::npos);
}

TEST_F(PanicSaveTest, ConditionWithPercentSignIsLoggedUnchanged)
{
    std::string log = (dir_ / "crash.log").string();
    ASSERT_EQ(InitLog(log.c_str()), 1);
    ::testing::internal::CaptureStderr();
    // Each argument differs, so a swapped pair would show. Used as a printf format, "%s" and "%d"
    // would read arguments that were not passed, and "%n" would write to memory.
    PanicSave("100%s done", "file%d.cpp", 7, "%n");
    ::testing::internal::GetCapturedStderr();
    // Closed before reading, so that buffered lines have reached the file.
    CloseLogForTests();
    std::string text = ReadFile(log);
    EXPECT_NE(text.find("    Assert Failure: (100%s done) %n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        Source File: \"file%d.cpp\"\n"), std::string::npos);
    EXPECT_NE(text.find("        Line: 7\n"), std::string::npos);
}

} // namespace
