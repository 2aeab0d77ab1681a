// BlockRegistry groups, WriteBlockFile against a golden file (plain and gzip) and its edge cases,
// and OutputFileStream's four open modes.
#include "connector/parseStates/blockregistry.h"
#include "logcapture.h"

#include "connector/parseStates/connectorparameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>
#include <zlib.h>

namespace {

// Both the plain and the gzip output are compared with this one golden text.
const std::string kGolden = std::string(TAV_TESTDATA_DIR) + "/connector/writer/blockfile_one_branch.imp";

// A private directory per running test and process, so parallel test processes don't share files.
// Create it inside a test body, because current_test_info() is null while no test runs.
class ScratchDir {
public:
    ScratchDir()
        : path(std::filesystem::temp_directory_path() /
               ("tav_blocks_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid())))
    {
        // Leftovers under the same name go first: some tests take whatever entry the directory
        // holds as the file being written.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

// Binary mode keeps line ends as written. A file that can't be opened yields an empty string, so
// the caller's comparison fails rather than this helper.
std::string ReadPlain(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadGzip(const std::string& file)
{
    gzFile in = gzopen(file.c_str(), "rb");
    std::string text;
    char buffer[4096];
    // gzread returns 0 at the end and -1 on error, and both stop the loop with the text read so
    // far. It also reads on through concatenated gzip members, so appended members come back as
    // one text.
    for (int n; in && (n = gzread(in, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    if (in)
        gzclose(in);
    return text;
}

// ConnectorParameters is shared by the whole process, so it is reset on both sides of each test.
// The destructor also runs after a failed ASSERT, so a changed concatenator cannot reach the next
// test.
class BlockFileTest : public ::testing::Test {
protected:
    BlockFileTest() { ConnectorParameters::ResetInstance(); }
    ~BlockFileTest() override { ConnectorParameters::ResetInstance(); }

    // One branch with a set in every group.
    static void FillOneBranch(BlockRegistry& registry)
    {
        registry.SetBranchMap({{"B1", BranchRecord{"B1", "Boston", "-71.06", "42.36", "DC"}}});
        registry.AddToGroup1("LaneSet", "B1");
        registry.AddToGroup3("SupplierSet", "B1");
        registry.AddToGroup4("OrderSet", "B1");
        registry.AddToGroup2("StorageSet", "B1");
        registry.AddToGroup0("BL^DC^Boston", "B1");
    }

    // Writing empties the groups, so a second call on the same registry would not repeat the text.
    // Tests that need several checks keep the returned string.
    static std::string Written(BlockRegistry& registry)
    {
        std::ostringstream out;
        WriteBlockFile(registry, out);
        return out.str();
    }
};

TEST_F(BlockFileTest, OneBranchMatchesTheGoldenFileAndEmptiesTheGroups)
{
    BlockRegistry registry;
    FillOneBranch(registry);
    EXPECT_EQ(Written(registry), ReadPlain(kGolden));
    // FillOneBranch put an entry in each of the groups 0 to 4, so finding them empty here is the
    // effect of the write above.
    for (std::size_t group = 0; group < 5; ++group)
        EXPECT_TRUE(registry.GroupAt(group).empty()) << group;
    EXPECT_EQ(registry.BranchMap().size(), 1u);  // the branch map stays
}

TEST_F(BlockFileTest, GoldenFileThroughPlainAndGzipOutputFiles)
{
    ScratchDir dir;
    for (const bool gzip : {false, true}) {
        const std::string file = dir.File(gzip ? "model.imp.gz" : "model.imp");
        BlockRegistry registry;
        // The registry is built and filled anew in each pass because the write consumes its
        // groups.
        FillOneBranch(registry);
        {
            // Append mode on a file that doesn't exist yet. The block ends before the file is
            // read, so the stream is closed and destroyed by then.
            OutputFileStream out(file, true, gzip);
            ASSERT_TRUE(out.IsOpen());
            WriteBlockFile(registry, out.Stream());
            out.Close();
        }
        EXPECT_EQ(gzip ? ReadGzip(file) : ReadPlain(file), ReadPlain(kGolden)) << gzip;
    }
}

TEST_F(BlockFileTest, SetWithoutBranchRecordGetsNeutralPlace)
{
    BlockRegistry registry;
    // X9 is deliberately missing from the map, but the map must not be empty, since that would end
    // the process instead of giving the neutral values.
    registry.SetBranchMap({{"B1", BranchRecord{"B1", "Boston", "1", "2", "DC"}}});
    registry.AddToGroup1("S", "X9");
    // Without a record the parent's type falls back to DC and the code stands in for the name,
    // giving "BL^DC^X9"; coordinates and symbol become 0.
    EXPECT_EQ(Written(registry),
              "blockset \"S\"\n"
              "addnode <type> \"Block\" <name> \"S\" <Category> \"Other\" <isLocation> \"false\" <mapx> \"0\" "
              "<mapy> \"0\" <symbol> \"0\" <mapnodecolor> \"GRAY()\"\n"
              "addnodetoset \"BL^DC^X9\" \"S\"\n");
}

TEST_F(BlockFileTest, BranchBlockWithEmptyCodeHasNoIntegrationId)
{
    BlockRegistry registry;
    registry.SetBranchMap({{"B1", BranchRecord{"B1", "Boston", "1", "2", "DC"}}});
    // With an empty code the block name is just the prefix and the separator, "BL^"; the entry's
    // own name "D" plays no part in it.
    registry.AddToGroup0("D", "");
    const std::string text = Written(registry);
    EXPECT_NE(text.find("addnode <type> \"Block\" <name> \"BL^\" <Category> \"Other\" <isLocation> \"true\""),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("integrationId"), std::string::npos);
}

TEST_F(BlockFileTest, TwelveBranchBlocksFormColumnsOfEleven)
{
    BlockRegistry registry;
    std::map<std::string, BranchRecord> branches;
    // Two-digit numbers keep the string order of the map keys equal to the numeric order; starting
    // at 1, "B10" would sort before "B2".
    for (int i = 10; i < 22; ++i) {
        const std::string code = "B" + std::to_string(i);
        branches[code] = BranchRecord{code, "N" + std::to_string(i), "1", "2", "Plant"};
        registry.AddToGroup0("D" + std::to_string(i), code);
    }
    registry.SetBranchMap(branches);
    std::istringstream in(Written(registry));
    std::vector<std::string> places;
    for (std::string line; std::getline(in, line);) {
        // The blanks and brackets pick out the layout position only; "<mapx>" doesn't match.
        const auto at = line.find(" <x> ");
        if (at != std::string::npos)
            places.push_back(line.substr(at));
    }
    ASSERT_EQ(places.size(), 12u);
    // Rows are 50 apart and columns 200 apart, eleven rows to a column: index 10 sits at y 50 + 10
    // * 50 = 550, and index 11 starts the second column at x 400, y 50.
    EXPECT_EQ(places[0], " <x> \"200\" <y> \"50\"");
    EXPECT_EQ(places[10], " <x> \"200\" <y> \"550\"");
    EXPECT_EQ(places[11], " <x> \"400\" <y> \"50\"");
}

TEST_F(BlockFileTest, LineBreaksInNamesCannotStartNewLines)
{
    BlockRegistry registry;
    registry.SetBranchMap({{"B1", BranchRecord{"B1", "Bos\nton", "1", "2", "DC"}}});
    // Each control character becomes one blank, so "\r\n" leaves two blanks in the set name and
    // the "\n" in the branch name leaves one.
    registry.AddToGroup2("S\r\naddnode", "B1");
    std::istringstream in(Written(registry));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One set gives a blockset, an addnode and an addnodetoset line; a surviving line break would
    // raise the count.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "blockset \"S  addnode\"");
    EXPECT_EQ(lines[2], "addnodetoset \"BL^DC^Bos ton\" \"S  addnode\"");
}

TEST_F(BlockFileTest, EmptyGroupsWriteNothing)
{
    // The branch map is filled so that the empty result comes from the empty groups and not from
    // the abort on an empty map.
    BlockRegistry registry;
    registry.SetBranchMap({{"B1", BranchRecord{"B1", "Boston", "1", "2", "DC"}}});
    EXPECT_EQ(Written(registry), "");
}

TEST_F(BlockFileTest, ConcatenatorInForceNamesTheParents)
{
    // Set before anything is written; the fixture restores the default afterwards.
    ConnectorParameters::Instance().SetConcatenator("|");
    BlockRegistry registry;
    registry.SetBranchMap({{"B1", BranchRecord{"B1", "Boston", "1", "2", "DC"}}});
    registry.AddToGroup3("Sup", "B1");
    const std::string text = Written(registry);
    // A group 3 entry alone also brings out its branch block. The chain runs from "Sup" to
    // "BL|DC|Boston" to "BL|Boston"; the integration id is built from the code B1, not the name.
    EXPECT_NE(text.find("addnodetoset \"BL|DC|Boston\" \"Sup\""), std::string::npos) << text;
    EXPECT_NE(text.find("addnodetoset \"BL|Boston\" \"BL|DC|Boston\""), std::string::npos) << text;
    EXPECT_NE(text.find("<integrationId> \"BL|B1\""), std::string::npos) << text;
}

TEST(BlockFileDeathTest, EmptyBranchMapEndsTheProcess)
{
    BlockRegistry registry;
    registry.AddToGroup1("S", "B1");
    std::ostringstream out;
    // The write runs in a child process, whose exit status and stderr text are checked, so the
    // test program itself survives.
    EXPECT_EXIT(WriteBlockFile(registry, out), ::testing::ExitedWithCode(255),
                "No branch information found. Aborting refresh.");
}

TEST(BlockRegistryTest, FirstBranchCodeWinsAndFindAnswersPresence)
{
    BlockRegistry registry;
    registry.AddToGroup2("S", "B1");
    registry.AddToGroup2("S", "B2");
    // Adding "S" again with B2 leaves the first code in place. The find methods return the set
    // name itself, or an empty string if that group lacks it; groups are searched separately.
    EXPECT_EQ(registry.GroupAt(2).at("S"), "B1");
    EXPECT_EQ(registry.FindInGroup2("S"), "S");
    EXPECT_EQ(registry.FindInGroup2("T"), "");
    EXPECT_EQ(registry.FindInGroup0("S"), "");
    registry.SetBlockFilePath("/tmp/x.imp");
    EXPECT_EQ(registry.BlockFilePath(), "/tmp/x.imp");
    EXPECT_EQ(&BlockRegistry::Instance(), &BlockRegistry::Instance());
}

TEST(OutputFileStreamTest, AppendOrTruncatePlainAndGzip)
{
    ScratchDir dir;
    for (const bool gzip : {false, true}) {
        const std::string file = dir.File(gzip ? "out.imp.gz" : "out.imp");
        // The stream is destroyed when the lambda returns, which completes the file before read()
        // opens it.
        auto write = [&](bool append, const char* text) {
            OutputFileStream out(file, append, gzip);
            EXPECT_TRUE(out.IsOpen());
            out.Stream() << text;
        };
        auto read = [&] { return gzip ? ReadGzip(file) : ReadPlain(file); };
        write(true, "a\n");  // appending to a missing file creates it
        EXPECT_EQ(read(), "a\n");
        write(true, "b\n");
        EXPECT_EQ(read(), "a\nb\n");
        write(false, "c\n");
        EXPECT_EQ(read(), "c\n");
    }
}

TEST(OutputFileStreamTest, WhileWritingTheFileHoldsOnlyWholeLines)
{
    ScratchDir dir;
    const std::string file = dir.File("lines.imp");
    // With its newline the line is 55 bytes, and 65536 leaves a remainder of 31, so a buffer
    // written out when exactly full would end inside a line. The 5000 lines make 275,000 bytes,
    // enough to fill several buffers.
    const std::string line = "addnode <type> \"Storage\" <name> \"one line of the test\"";  // no divisor of 64 KiB
    std::string all;
    {
        OutputFileStream out(file, false, false);
        for (int i = 0; i < 5000; ++i) {
            out.Stream() << line << '\n';
            out.Stream().flush();  // as the line builder does after every line
            all += line + '\n';
        }
        // Flushes cost nothing: only full buffers have reached the file, cut after a line end.
        // Until the close the lines go to a temporary file beside it.
        EXPECT_FALSE(std::filesystem::exists(file));
        // The scratch directory holds a single entry at this point, so the loop ends with the path
        // of the temporary file.
        std::string temporary;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
            temporary = entry.path().string();
        // rfind with position 0 tests for a prefix. It is an ASSERT because the checks below read
        // this file.
        ASSERT_EQ(0u, temporary.rfind(file + ".tmp", 0)) << temporary;
        const std::string part = ReadPlain(temporary);
        EXPECT_GT(part.size(), 0u);
        // Smaller than everything written, because the last partly filled buffer is still held
        // back despite the flushes.
        EXPECT_LT(part.size(), all.size());
        EXPECT_EQ(part.back(), '\n');
        EXPECT_EQ(part.size() % (line.size() + 1), 0u);
        // A line longer than the buffer still arrives whole at the close.
        const std::string longLine(100 * 1024, 'x');
        out.Stream() << longLine << '\n';
        all += longLine + '\n';
    }
    EXPECT_EQ(ReadPlain(file), all);
}

// A block of whole lines as large as the buffer (the process builder writes such blocks) goes to
// the file at once, after the lines before it; after half a line it takes the buffer's way, so the
// file still holds only whole lines.
TEST(OutputFileStreamTest, BlocksOfWholeLinesKeepTheirOrder)
{
    ScratchDir dir;
    const std::string file = dir.File("blocks.imp");
    std::string block;
    // The running number makes every line different, so lost, repeated or swapped lines show up in
    // the comparison. The block exceeds the 64 KiB buffer and ends with a newline.
    for (int i = 0; block.size() < 100 * 1024; ++i)
        block += "addarc <period> \"" + std::to_string(i) + "\"\n";
    std::string all;
    {
        OutputFileStream out(file, false, false);
        const auto write = [&](const std::string& text) {
            out.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
            all += text;
        };
        const auto temporary = [&] {
            std::string path;
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
                path = entry.path().string();
            return ReadPlain(path);
        };
        write("first line\n");
        write(block);
        // The pending line and the block are in the file, in order.
        EXPECT_EQ(temporary(), all);
        // The half line waits in the buffer, so the next text completes it and cannot overtake it.
        write("half a ");
        write("line\n" + block);
        const std::string part = temporary();
        // Part of the block may still be buffered, so the file is only required to be a prefix of
        // the expected text that ends at a line end.
        EXPECT_EQ(part, all.substr(0, part.size()));
        EXPECT_EQ(part.back(), '\n');
        write("last line\n");
        EXPECT_TRUE(out.Stream().good());
    }
    EXPECT_EQ(ReadPlain(file), all);
}

TEST(OutputFileStreamTest, UnusablePathIsNotOpen)
{
    // A missing parent directory is reported through IsOpen() in both modes, and the unopened
    // stream is then destroyed without having written anything.
    EXPECT_FALSE(OutputFileStream("/nonexistent-dir/x/y.imp", false, false).IsOpen());
    EXPECT_FALSE(OutputFileStream("/nonexistent-dir/x/y.imp.gz", false, true).IsOpen());
}

}  // namespace
