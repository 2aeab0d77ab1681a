// SafeOutputFile: a file appears whole at Commit or not at all; the earlier file, its permissions
// and a link to it stay; devices are written in place; unusable folders are refused.
#include "foundation/util/safeoutput.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Checks that output files are replaced as a whole or left alone. A test asks SafeOutputFile for a
// write path, fills it with WriteText and calls Commit; if the object is destroyed without a
// commit, the earlier file stays. Names lists the folder afterwards to show that no side file is
// left behind. WriteWholeText does the same job in one call and returns an empty text or the
// system's reason. Devices and pipes are written in place, because replacing them would destroy
// them.
void WriteText(const std::string& path, const std::string& text, std::ios::openmode mode = std::ios::trunc)
{
    // The temporary stream is closed at the end of the statement, so the text is complete on
    // return, before any Commit.
    std::ofstream(path, std::ios::binary | std::ios::out | mode) << text;
}

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives names in no fixed order; sorting makes the comparison stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeOutputFileTest, CommitPutsTheFileInPlaceAndDiscardKeepsTheOldOne)
{
    ScratchDir dir;
    const std::string path = dir.File("out.imp");
    struct Case {
        bool existed;
        bool keepContents;
        bool commit;
        std::string expected;  // the file's text afterwards; "-" for no file
    };
    // Keeping the contents gives "old\nnew\n" when there was a file and just "new\n" when there
    // was none, so a missing file is no error.
    const Case cases[] = {
        {false, false, true, "new\n"}, {false, false, false, "-"},    {true, false, true, "new\n"},
        {true, false, false, "old\n"}, {true, true, true, "old\nnew\n"}, {false, true, true, "new\n"},
    };
    for (const Case& c : cases) {
        // Each row starts without the file; removing one that does not exist is no error.
        fs::remove(path);
        if (c.existed)
            WriteText(path, "old\n");
        {
            SafeOutputFile file(path, c.keepContents);
            ASSERT_TRUE(file.Ready());
            EXPECT_NE(path, file.WritePath());
            // With keepContents the write path already holds the old text, so the new text has to
            // be appended; truncating would throw the old text away.
            WriteText(file.WritePath(), "new\n", c.keepContents ? std::ios::app : std::ios::trunc);
            // Until the commit the file is as it was.
            EXPECT_EQ(c.existed ? "old\n" : "", ScratchDir::ReadAll(path));
            if (c.commit) {
                EXPECT_TRUE(file.Commit());
            }
        }
        // The block above has ended, so the destructor has already discarded whatever was not
        // committed.
        EXPECT_EQ(c.expected, fs::exists(path) ? ScratchDir::ReadAll(path) : "-");
        EXPECT_EQ(c.expected == "-" ? std::vector<std::string>{} : std::vector<std::string>{"out.imp"},
                  Names(dir.Dir()));
    }
}

TEST(SafeOutputFileTest, ReplacedFileKeepsItsPermissionsAndLink)
{
    ScratchDir dir;
    const std::string target = dir.File("target.imp");
    const std::string link = dir.File("link.imp");
    WriteText(target, "old\n");
    // Owner read and write plus group read (0640) differs from the 0644 a new file gets under the
    // common umask 022, so kept permissions can be told from default ones.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);
    {
        SafeOutputFile file(link, false);
        ASSERT_TRUE(file.Ready());
        WriteText(file.WritePath(), "new\n");
        ASSERT_TRUE(file.Commit());
    }
    // The link's target is replaced, not the link; a rename onto the link's own path would have
    // put a regular file there.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ("new\n", ScratchDir::ReadAll(target));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(target).permissions() & fs::perms::all);
}

TEST(SafeOutputFileTest, DevicesInPlaceAndMissingFoldersRefused)
{
    SafeOutputFile device("/dev/null", false);
    ASSERT_TRUE(device.Ready());
    // A device is its own write path, so there is nothing to move at Commit.
    EXPECT_EQ("/dev/null", device.WritePath());
    EXPECT_TRUE(device.Commit());
    // Discard after a commit must not remove the device.
    device.Discard();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ScratchDir dir;
    SafeOutputFile missing(dir.File("no/such/folder.imp"), false);
    EXPECT_FALSE(missing.Ready());
    // Commit on a file that was never ready reports failure, so a caller that checks only Commit
    // still notices.
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ("Could not write: /x/y", CouldNotWriteMessage("/x/y"));
    // Each refusal keeps the system's reason for its message.
    EXPECT_EQ(ENOENT, missing.Error());
    EXPECT_EQ(0, device.Error());
    // An empty name gives the scratch folder itself, and a folder cannot be an output file.
    SafeOutputFile folder(dir.File(""), false);
    EXPECT_FALSE(folder.Ready());
    EXPECT_EQ(EISDIR, folder.Error());
    // The error number adds the system's text to the message; 0, like leaving it out, adds
    // nothing.
    EXPECT_EQ("Could not write: /x/y: Is a directory", CouldNotWriteMessage("/x/y", EISDIR));
    EXPECT_EQ("Could not write: /x/y", CouldNotWriteMessage("/x/y", 0));
}

// A whole text: a new file and a replaced one (its permissions kept, nothing beside it); a pipe
// written in place and left a pipe (a rename would put a regular file in its place, as it would for
// /dev/null); a folder that does not exist; a full disk, whose link stays.
TEST(SafeOutputFileTest, WholeTextAppearsWholeAndLeavesDevicesAndPipesInPlace)
{
    ScratchDir dir;
    const std::string path = dir.File("out.imp");
    bool made = false;
    EXPECT_EQ("", WriteWholeText(path, "first\n", &made));
    EXPECT_TRUE(made);
    EXPECT_EQ("first\n", ScratchDir::ReadAll(path));
    // The execute bit is not set on a newly created text file by default, so finding it afterwards
    // shows that the permissions were carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    EXPECT_EQ("", WriteWholeText(path, "second\n"));
    EXPECT_EQ("second\n", ScratchDir::ReadAll(path));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec,
              fs::status(path).permissions() & fs::perms::all);
    EXPECT_EQ(std::vector<std::string>{"out.imp"}, Names(dir.Dir()));

    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // Opening a pipe for writing blocks until a reader opens it, so the reader needs its own
    // thread. std::launch::async matters: a deferred task would start only at get(), after the
    // write that waits for it.
    auto reader = std::async(std::launch::async, [&] {
        std::ifstream in(pipe, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    });
    EXPECT_EQ("", WriteWholeText(pipe, "through the pipe\n", &made));
    EXPECT_TRUE(made);
    // The reader returns at end of input, which comes when the writer has closed the pipe.
    EXPECT_EQ("through the pipe\n", reader.get());
    EXPECT_TRUE(fs::is_fifo(pipe));

    // made was true from the call before and must be set to false here, not merely left alone.
    EXPECT_EQ("No such file or directory", WriteWholeText(dir.File("no/such/folder.imp"), "x", &made));
    EXPECT_FALSE(made);
    fs::create_directory(dir.File("folder.imp"));
    EXPECT_EQ("Is a directory", WriteWholeText(dir.File("folder.imp"), "x", &made));
    EXPECT_FALSE(made);
    EXPECT_TRUE(fs::is_directory(dir.File("folder.imp")));

    if (fs::exists("/dev/full")) {
        const std::string full = dir.File("full.imp");
        fs::create_symlink("/dev/full", full);
        // The write fails but made is still true, so made does not mean success; the returned text
        // tells that.
        EXPECT_EQ("No space left on device", WriteWholeText(full, std::string(100000, 'x'), &made));
        EXPECT_TRUE(made);
        EXPECT_TRUE(fs::is_symlink(full));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

}  // namespace
