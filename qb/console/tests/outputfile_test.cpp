// Whole-or-nothing output files: the target appears only after a clean commit; a failed write (a
// file size limit stands in for a full disk) names the reason and leaves the target as it was; stale
// temporary files of dead processes go, those of running ones stay.
#include "console/outputfile.h"
#include "console/tests/filesizelimit.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A process id that certainly ran and ended.
pid_t DeadPid()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("outputfile_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(OutputFileTest, TargetAppearsOnlyAtCommit)
{
    const fs::path target = dir_ / "out.txt";
    WriteText(target, "old");
    OutputFile file(target.string());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new text\n"));
    std::fprintf(file.stream(), "%d\n", 42);
    EXPECT_EQ(Read(target), "old"); // not yet
    EXPECT_EQ(Names(dir_).size(), 2u); // the target and the temporary file beside it
    ASSERT_TRUE(file.commit()) << file.reason();
    EXPECT_EQ(Read(target), "new text\n42\n");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, DroppedWithoutCommit)
{
    const fs::path target = dir_ / "out.txt";
    {
        OutputFile file(target.string());
        ASSERT_TRUE(file.open());
        file.write("never seen");
    }
    EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(OutputFileTest, FailedWriteKeepsTheOldFileAndTellsWhy)
{
    const fs::path target = dir_ / "out.txt";
    WriteText(target, "old");
    const std::string big(256 * 1024, 'x');
    bool committed = true;
    std::string reason;
    {
        FileSizeLimit limit(64 * 1024);
        OutputFile file(target.string());
        ASSERT_TRUE(file.open());
        std::fputs(big.c_str(), file.stream()); // through the stream, as commands write
        committed = file.commit();
        reason = file.reason();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, FailedAppendCutsBackToTheFormerLength)
{
    const fs::path target = dir_ / "log.txt";
    WriteText(target, "first line\n");
    {
        OutputFile file(target.string(), true);
        ASSERT_TRUE(file.open());
        file.write("second line\n");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(Read(target), "first line\nsecond line\n");
    FileSizeLimit limit(4096);
    OutputFile file(target.string(), true);
    ASSERT_TRUE(file.open());
    file.write(std::string(64 * 1024, 'y'));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.reason(), "File too large");
    EXPECT_EQ(Read(target), "first line\nsecond line\n");
}

TEST_F(OutputFileTest, DeviceTargetsAreWrittenDirectly)
{
    // A link to /dev/full: every write fails; the link stays a link.
    const fs::path full = dir_ / "full.txt";
    fs::create_symlink("/dev/full", full);
    OutputFile file(full.string());
    ASSERT_TRUE(file.open());
    file.write(std::string(100 * 1024, 'z'));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.reason(), "No space left on device");
    EXPECT_TRUE(fs::is_symlink(full));
    EXPECT_EQ(Names(dir_), std::set<std::string>{"full.txt"});
    // A link to /dev/null takes everything.
    const fs::path null = dir_ / "null.txt";
    fs::create_symlink("/dev/null", null);
    OutputFile sink(null.string());
    ASSERT_TRUE(sink.open());
    sink.write("anything");
    EXPECT_TRUE(sink.commit());
}

TEST_F(OutputFileTest, ALinkToAFileNotMadeYetStaysALink)
{
    // The file the link names is made; the link is not replaced by a file of its own.
    fs::create_directories(dir_ / "sub");
    const fs::path link = dir_ / "settings.ini";
    fs::create_symlink("sub/real.ini", link);
    OutputFile file(link.string());
    ASSERT_TRUE(file.open());
    file.write("kept\n");
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(dir_ / "sub" / "real.ini"), "kept\n");
    EXPECT_EQ(FollowLink(link.string()), fs::canonical(dir_ / "sub" / "real.ini").string());
    EXPECT_EQ(FollowLink((dir_ / "sub").string()), (dir_ / "sub").string());
}

TEST_F(OutputFileTest, AFailedWriteReadsNothingPastItsText)
{
    // The text ends where a page nobody may read begins; its write to /dev/full fails, and must not
    // look past the text on the way.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = 25 * page;
    void* area = mmap(nullptr, length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    char* text = static_cast<char*>(area);
    ASSERT_EQ(mprotect(text + length, page, PROT_NONE), 0);
    std::memset(text, 'z', length);
    const fs::path full = dir_ / "full.txt";
    fs::create_symlink("/dev/full", full);
    OutputFile file(full.string());
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.write(text, length));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.reason(), "No space left on device");
    munmap(area, length + page);
}

TEST_F(OutputFileTest, OpenFailuresNameTheReason)
{
    struct Case {
        fs::path path;
        const char* reason;
    };
    fs::create_directories(dir_ / "folder");
    for (const Case& c : {Case{dir_ / "missing" / "x.txt", "No such file or directory"},
                          Case{dir_ / "folder", "Is a directory"}, Case{"", "No such file or directory"}}) {
        for (const bool append : {false, true}) {
            OutputFile file(c.path.string(), append);
            EXPECT_FALSE(file.open()) << c.path;
            EXPECT_EQ(file.reason(), c.reason) << c.path;
            EXPECT_EQ(file.stream(), nullptr);
        }
    }
    // An empty name made no temporary file in the working folder either.
    EXPECT_FALSE(fs::exists(".." + std::to_string(getpid()) + ".0.tmp"));
}

TEST_F(OutputFileTest, StaleTemporaryFilesOfDeadProcessesGo)
{
    const pid_t dead = DeadPid();
    const std::string live = std::to_string(getpid()); // this process runs
    const std::string gone = std::to_string(dead);
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".m.sym." + gone + ".0.tmp", true},
        {".m.sym." + gone + ".12.tmp", true},
        {".m.sym." + live + ".0.tmp", false},      // a running process's save
        {".other.sym." + gone + ".0.tmp", false},  // another target
        {".m.sym.x" + gone + ".0.tmp", false},     // no process number
        {".m.sym." + gone + ".tmp", false},        // no attempt number
        {"m.sym." + gone + ".0.tmp", false},       // not hidden
        {".m.sym." + gone + ".0.tmpx", false},
    };
    for (const Case& c : cases)
        WriteText(dir_ / c.name, "cut");
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), "m.sym"), 2);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
    // Without a name: every name the filter takes.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), "", [](const std::string& name) { return name == "other.sym"; }), 1);
    EXPECT_FALSE(fs::exists(dir_ / (".other.sym." + gone + ".0.tmp")));
    // The next output file of a target clears that target's leftovers first.
    WriteText(dir_ / (".m.sym." + gone + ".3.tmp"), "cut");
    OutputFile file((dir_ / "m.sym").string());
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(fs::exists(dir_ / (".m.sym." + gone + ".3.tmp")));
    EXPECT_TRUE(fs::exists(dir_ / (".m.sym." + live + ".0.tmp")));
    file.discard();
}

} // namespace
