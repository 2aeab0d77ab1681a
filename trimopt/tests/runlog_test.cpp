// The log file: lines appended, and the reason of a write that failed reported at the close
// whichever way the text reached the buffer.
#include "trimopt/runlog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace trimopt;

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScratchFile {
    ScratchFile() : path((std::filesystem::temp_directory_path() / ("runlog_test_" + std::to_string(getpid()))).string()) {}
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace

TEST(LogFileTest, AppendsAndClosesWithoutError)
{
    ScratchFile file;
    {
        std::ofstream earlier(file.path);
        earlier << "earlier run\n";
    }
    LogFile log;
    ASSERT_TRUE(log.open(file.path));
    log << "line one" << std::endl << std::string(100000, 'x') << "\n";
    EXPECT_EQ(log.close(), 0);
    EXPECT_EQ(readAll(file.path), "earlier run\nline one\n" + std::string(100000, 'x') + "\n");
}

TEST(LogFileTest, FolderThatDoesNotExistCannotBeOpened)
{
    LogFile log;
    EXPECT_FALSE(log.open("/nonexistent-folder/trimopt.log"));
}

// Each way text leaves the buffer: a flush per line, a put area that overflows, one large block
// (written past the buffer), and what is still pending at the close.
TEST(LogFileTest, FullDiskIsReportedAtTheClose)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char *name;
        void (*write)(LogFile &);
    };
    const Case cases[] = {
        {"flushed line", [](LogFile &log) { log << "line" << std::endl; }},
        {"overflowing lines", [](LogFile &log) { for (int i = 0; i < 10000; ++i) log << "line " << i << '\n'; }},
        {"one large block", [](LogFile &log) { log << std::string(1 << 20, 'x'); }},
        {"pending at the close", [](LogFile &log) { log << "short line\n"; }},
        {"lines after a failed one", [](LogFile &log) { log << "a" << std::endl << "b" << std::endl; }},
    };
    for (const Case &c : cases) {
        LogFile log;
        ASSERT_TRUE(log.open("/dev/full")) << c.name;
        c.write(log);
        EXPECT_EQ(log.close(), ENOSPC) << c.name;
    }
}
