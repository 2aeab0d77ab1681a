// SafeOutputFile: a file appears whole at Commit or not at all; the earlier file, its permissions
// and a link to it stay; devices are written in place; unusable folders are refused.
#include "foundation/util/safeoutput.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream(path, std::ios::binary | std::ios::out | mode) << text;
}

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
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
    const Case cases[] = {
        {false, false, true, "new\n"}, {false, false, false, "-"},    {true, false, true, "new\n"},
        {true, false, false, "old\n"}, {true, true, true, "old\nnew\n"}, {false, true, true, "new\n"},
    };
    for (const Case& c : cases) {
        fs::remove(path);
        if (c.existed)
            WriteText(path, "old\n");
        {
            SafeOutputFile file(path, c.keepContents);
            ASSERT_TRUE(file.Ready());
            EXPECT_NE(path, file.WritePath());
            WriteText(file.WritePath(), "new\n", c.keepContents ? std::ios::app : std::ios::trunc);
            // Until the commit the file is as it was.
            EXPECT_EQ(c.existed ? "old\n" : "", ScratchDir::ReadAll(path));
            if (c.commit) {
                EXPECT_TRUE(file.Commit());
            }
        }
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
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);
    {
        SafeOutputFile file(link, false);
        ASSERT_TRUE(file.Ready());
        WriteText(file.WritePath(), "new\n");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ("new\n", ScratchDir::ReadAll(target));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(target).permissions() & fs::perms::all);
}

TEST(SafeOutputFileTest, DevicesInPlaceAndMissingFoldersRefused)
{
    SafeOutputFile device("/dev/null", false);
    ASSERT_TRUE(device.Ready());
    EXPECT_EQ("/dev/null", device.WritePath());
    EXPECT_TRUE(device.Commit());
    device.Discard();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ScratchDir dir;
    SafeOutputFile missing(dir.File("no/such/folder.imp"), false);
    EXPECT_FALSE(missing.Ready());
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ("Could not write: /x/y", CouldNotWriteMessage("/x/y"));
}

}  // namespace
