// Command-file managers: choice by name, line pieces, sizes and positions, failures, safe saving and
// the header block.
#include "symfile/filemanager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void WriteGzip(const fs::path& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);
}

std::string Gunzip(const fs::path& path) {
    gzFile gz = gzopen(path.c_str(), "rb");
    std::string out;
    char buf[4096];
    int n;
    while ((n = gzread(gz, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    gzclose(gz);
    return out;
}

std::vector<std::string> ReadAllLines(LoadFileManager& m) {
    std::vector<std::string> lines;
    while (m.readLine()) {
        EXPECT_EQ(m.lineLength(), std::strlen(m.line));
        lines.emplace_back(m.line);
    }
    return lines;
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "symfile_fm_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST(IsGzipFileName, OnlyTheLastExtensionCounts) {
    struct Case { const char* name; bool gzip; } cases[] = {
        {"model.sym.gz", true}, {"model.SymGz", true}, {"a/b/model.imp.gz", true}, {"x.GZ", true},
        {"model.symgz", true},  {"model.sym", false},  {"model.gzip", false},       {"model.gz.sym", false},
        {"model", false},       {"dir.gz/model", false}, {"model.", false},         {"", false},
        {nullptr, false},
    };
    // The save managers create their files: keep them out of the caller's folder.
    const fs::path home = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("tav_gzname_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    for (const Case& c : cases) {
        EXPECT_EQ(IsGzipFileName(c.name), c.gzip) << (c.name ? c.name : "(null)");
        EXPECT_EQ(CreateLoadFileManager(c.name)->isCompressed(), c.gzip);
        EXPECT_EQ(CreateSaveFileManager(c.name)->isCompressed(), c.gzip);
    }
    fs::current_path(home);
    fs::remove_all(scratch);
}

// A load reads what the file holds: gzip data under a plain name through the gzip manager, plain
// text under a gzip name unchanged; an empty or one-byte file is plain.
TEST_F(FileManagerTest, LoadFollowsTheContentWhenTheNameSaysOtherwise) {
    const std::string text = "addperiod <name> \"Jan\"\naddperiod <name> \"Feb\"\n";
    WriteGzip(Path("packed.sym"), text);
    WriteGzip(Path("packed"), text);
    WriteBytes(Path("plain.sym.gz"), text);
    WriteBytes(Path("one.sym"), "\x1f");
    WriteBytes(Path("empty.sym"), "");
    const struct {
        const char* name;
        bool compressed;
        std::vector<std::string> lines;
    } cases[] = {
        {"packed.sym", true, {"addperiod <name> \"Jan\"\n", "addperiod <name> \"Feb\"\n"}},
        {"packed", true, {"addperiod <name> \"Jan\"\n", "addperiod <name> \"Feb\"\n"}},
        {"plain.sym.gz", true, {"addperiod <name> \"Jan\"\n", "addperiod <name> \"Feb\"\n"}},
        {"one.sym", false, {"\x1f"}},
        {"empty.sym", false, {}},
    };
    for (const auto& c : cases) {
        auto m = CreateLoadFileManager(Path(c.name).c_str());
        ASSERT_TRUE(m->isOpen()) << c.name;
        EXPECT_EQ(m->isCompressed(), c.compressed) << c.name;
        EXPECT_EQ(ReadAllLines(*m), c.lines) << c.name;
        EXPECT_FALSE(m->readFailed()) << c.name;
    }
    EXPECT_FALSE(HoldsGzipData(Path("missing.sym").c_str()));
    EXPECT_FALSE(HoldsGzipData(dir_.c_str()));
}

TEST_F(FileManagerTest, MissingFileGivesAClosedManager) {
    for (const char* name : {"missing.sym", "missing.sym.gz"}) {
        auto m = CreateLoadFileManager(Path(name).c_str());
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->isOpen());
        EXPECT_EQ(m->fileName(), Path(name));
        EXPECT_FALSE(m->readLine());
        EXPECT_FALSE(m->readFailed());
        EXPECT_EQ(m->line[0], 0);
        m->close();
        m->close();
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileManagerTest, PlainAndGzipFixturesReadTheSameLines) {
    std::string dir = std::string(TAV_TESTDATA_DIR) + "/symfile/";
    auto plain = CreateLoadFileManager((dir + "small.sym").c_str());
    auto gzip = CreateLoadFileManager((dir + "small.sym.gz").c_str());
    ASSERT_TRUE(plain->isOpen());
    ASSERT_TRUE(gzip->isOpen());
    EXPECT_FALSE(plain->isCompressed());
    EXPECT_TRUE(gzip->isCompressed());
    auto a = ReadAllLines(*plain);
    auto b = ReadAllLines(*gzip);
    EXPECT_EQ(a, b);
    ASSERT_GT(a.size(), 13u);
    EXPECT_EQ(a[12], "addperiod <name> \"Jan\"\n");
    EXPECT_FALSE(plain->readFailed());
    EXPECT_FALSE(gzip->readFailed());
}

// Long physical lines come back in pieces of 4095 bytes, for both streams.
class LinePieces : public FileManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinePieces, LongLinesAreSplitAt4095Bytes) {
    bool gzip = GetParam();
    std::string path = Path(gzip ? "long.sym.gz" : "long.sym");
    std::string text = std::string(5000, 'a') + "\n" + std::string(4095, 'b') + "\n" + "last";
    if (gzip)
        WriteGzip(path, text);
    else
        WriteBytes(path, text);
    auto m = CreateLoadFileManager(path.c_str());
    ASSERT_TRUE(m->isOpen());
    std::vector<std::string> expected = {std::string(4095, 'a'), std::string(905, 'a') + "\n",
                                         std::string(4095, 'b'), "\n", "last"};
    EXPECT_EQ(ReadAllLines(*m), expected);
    EXPECT_EQ(m->line[0], 0);
    EXPECT_FALSE(m->readFailed());
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, LinePieces, ::testing::Bool());

TEST_F(FileManagerTest, SizesAndPositions) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "addperiod <name> \"P" + std::to_string(i % 10) + "\"\n";
    text.resize(20000, '#');
    WriteBytes(Path("m.sym"), text);
    WriteGzip(Path("m.sym.gz"), text);

    auto plain = CreateLoadFileManager(Path("m.sym").c_str());
    EXPECT_EQ(plain->size(), 20000);
    EXPECT_EQ(plain->tell(), 0);
    ASSERT_TRUE(plain->readLine());
    EXPECT_EQ(plain->tell(), static_cast<int64_t>(std::strlen(plain->line)));
    EXPECT_EQ(plain->size(), 20000);  // asking again does not move the position
    ASSERT_TRUE(plain->readLine());
    EXPECT_EQ(plain->tell(), 2 * static_cast<int64_t>(std::strlen(plain->line)));

    auto gz = CreateLoadFileManager(Path("m.sym.gz").c_str());
    int64_t compressed = static_cast<int64_t>(fs::file_size(Path("m.sym.gz")));
    EXPECT_EQ(gz->size(), compressed * 26);
    EXPECT_EQ(gz->tell(), 1);
    ASSERT_TRUE(gz->readLine());
    EXPECT_EQ(gz->tell(), 1);
}

// A plain file is read as it was when it was opened: what is written to it meanwhile (the program's
// own log grows by a warning for each line a load reads from it) is not read, also when the old end
// falls inside a line or inside a piece of a long line.
TEST_F(FileManagerTest, AFileThatGrowsWhileReadEndsWhereItEndedAtTheOpen) {
    struct Case {
        const char* what;
        std::string before;
    };
    const std::string longLine(5000, 'x');
    for (const Case& c : {Case{"whole lines", "line one\nline two\n"},
                          Case{"a last line without its end", "line one\nhalf a li"},
                          Case{"a long last line", "line one\n" + longLine},
                          Case{"a NUL byte in the last line", std::string("line one\nab\0cd", 14)}}) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("grow.log"), c.before);
        auto m = CreateLoadFileManager(Path("grow.log").c_str());
        ASSERT_TRUE(m->readLine());
        std::string read(m->line, m->lineLength());
        {
            std::ofstream out(Path("grow.log"), std::ios::binary | std::ios::app);
            for (int i = 0; i < 2000; ++i) out << "ne more line " << i << "\n";
        }
        for (int i = 0; i < 10 && m->readLine(); ++i) read.append(m->line, m->lineLength());
        EXPECT_FALSE(m->readLine());
        EXPECT_FALSE(m->readFailed());
        EXPECT_EQ(read, c.before);
    }
}

// A NUL byte hides the rest of a piece from strlen; the piece's length still counts every byte read,
// also when the file was cut after the reader had taken its bytes.
TEST_F(FileManagerTest, PiecesWithNulBytesKeepTheirLength) {
    struct Case {
        const char* what;
        std::string text;
        size_t cutTo;  // after the first piece; 0 keeps the file
        std::vector<size_t> lengths;
    };
    const std::string nul(1, '\0');
    for (const Case& c : {Case{"inside lines", "ab" + nul + "cd\nef\n", 0, {6, 3}},
                          Case{"in a last line without its end", "line one\nab" + nul + "cd", 0, {9, 5}},
                          Case{"in a file cut after it was read", "line one\nab" + nul + "cd", 12, {9, 5}},
                          Case{"at the start of a long line", nul + std::string(5000, 'x') + "\n", 0, {4095, 907}}}) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("nul.sym"), c.text);
        auto m = CreateLoadFileManager(Path("nul.sym").c_str());
        std::vector<size_t> lengths;
        while (m->readLine()) {
            lengths.push_back(m->lineLength());
            if (lengths.size() == 1 && c.cutTo > 0) fs::resize_file(Path("nul.sym"), c.cutTo);
        }
        EXPECT_FALSE(m->readFailed());
        EXPECT_EQ(lengths, c.lengths);
    }
}

// A compressed file of 100 MB estimates 2.6 GB and a plain one of 3 GB reports 3 GB: neither fits in
// 32 bits. Sparse files keep this cheap.
TEST_F(FileManagerTest, SizesBeyond32Bits) {
    WriteBytes(Path("big.sym.gz"), "");
    ASSERT_EQ(truncate(Path("big.sym.gz").c_str(), 100'000'000), 0);
    WriteBytes(Path("big.sym"), "");
    ASSERT_EQ(truncate(Path("big.sym").c_str(), 3'000'000'000LL), 0);
    EXPECT_EQ(CreateLoadFileManager(Path("big.sym.gz").c_str())->size(), 2'600'000'000LL);
    EXPECT_EQ(CreateLoadFileManager(Path("big.sym").c_str())->size(), 3'000'000'000LL);
}

TEST_F(FileManagerTest, DamagedGzipIsAReadErrorNotAnEnd) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "addcommodity <name> \"C" + std::to_string(i) + "\"\n";
    WriteGzip(Path("whole.sym.gz"), text);
    std::string bytes = ReadBytes(Path("whole.sym.gz"));

    WriteBytes(Path("cut.sym.gz"), bytes.substr(0, bytes.size() / 2));
    auto cut = CreateLoadFileManager(Path("cut.sym.gz").c_str());
    size_t lines = ReadAllLines(*cut).size();
    EXPECT_LT(lines, 5000u);
    EXPECT_TRUE(cut->readFailed());

    std::string corrupt = bytes;
    for (size_t i = 100; i < 200; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    WriteBytes(Path("bad.sym.gz"), corrupt);
    auto bad = CreateLoadFileManager(Path("bad.sym.gz").c_str());
    ReadAllLines(*bad);
    EXPECT_TRUE(bad->readFailed());

    auto whole = CreateLoadFileManager(Path("whole.sym.gz").c_str());
    EXPECT_EQ(ReadAllLines(*whole).size(), 5000u);
    EXPECT_FALSE(whole->readFailed());
}

class SaveRoundTrip : public FileManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveRoundTrip, WhatIsWrittenReadsBack) {
    bool gzip = GetParam();
    std::string path = Path(gzip ? "out.sym.gz" : "out.sym");
    std::string longValue(10000, 'v');  // longer than any gzprintf buffer
    {
        auto m = CreateSaveFileManager(path.c_str());
        ASSERT_TRUE(m->isOpen());
        EXPECT_EQ(m->isCompressed(), gzip);
        EXPECT_GE(m->writeProlog("out%d.sym"), 0);
        EXPECT_EQ(m->printf("addperiod <name> \"%s\"", "Jan"), 22);
        EXPECT_EQ(m->putc('\n'), '\n');
        EXPECT_GE(m->puts("addcommodity <name> \"A\"\n"), 0);
        m->endGroup();
        EXPECT_EQ(m->printf("x %s\n", longValue.c_str()), static_cast<int>(longValue.size() + 3));
        EXPECT_TRUE(m->commit());
        EXPECT_FALSE(m->isOpen());
        EXPECT_TRUE(m->commit());  // asking again reports the same
    }
    std::string bytes = ReadBytes(path);
    std::string text = gzip ? Gunzip(path) : bytes;
    EXPECT_EQ(bytes.compare(0, 2, "\x1f\x8b") == 0, gzip);
    EXPECT_EQ(text.rfind("##Title: out%d.sym\n", 0), 0u);
    EXPECT_NE(text.find("##EndProlog\naddperiod <name> \"Jan\"\naddcommodity <name> \"A\"\nx " + longValue + "\n"),
              std::string::npos);
    EXPECT_EQ(Entries().size(), 1u);  // no temporary file left behind

    auto in = CreateLoadFileManager(path.c_str());
    auto lines = ReadAllLines(*in);
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[12], "addperiod <name> \"Jan\"\n");
    EXPECT_EQ(lines[13], "addcommodity <name> \"A\"\n");
    EXPECT_EQ(lines[14], "x " + std::string(4093, 'v'));
}

// A save that is dropped or never finished leaves the previous file as it was.
TEST_P(SaveRoundTrip, DiscardKeepsThePreviousFile) {
    bool gzip = GetParam();
    std::string path = Path(gzip ? "keep.sym.gz" : "keep.sym");
    WriteBytes(path, "previous model\n");
    auto m = CreateSaveFileManager(path.c_str());
    ASSERT_TRUE(m->isOpen());
    m->puts("half a model\n");
    EXPECT_EQ(ReadBytes(path), "previous model\n");  // nothing visible before the commit
    m->discard();
    EXPECT_FALSE(m->isOpen());
    EXPECT_FALSE(m->commit());
    EXPECT_EQ(ReadBytes(path), "previous model\n");
    EXPECT_EQ(Entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, SaveRoundTrip, ::testing::Bool());

TEST_F(FileManagerTest, DeletingAnOpenSaveManagerFinishesTheFile) {
    for (const char* name : {"d.sym", "d.sym.gz"}) {
        {
            auto m = CreateSaveFileManager(Path(name).c_str());
            m->puts("addperiod <name> \"Jan\"\n");
        }
        std::string text = IsGzipFileName(name) ? Gunzip(Path(name)) : ReadBytes(Path(name));
        EXPECT_EQ(text, "addperiod <name> \"Jan\"\n") << name;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"d.sym", "d.sym.gz"}));
}

TEST_F(FileManagerTest, ReplacingKeepsModeAndFollowsLinks) {
    WriteBytes(Path("real.sym"), "old\n");
    ASSERT_EQ(chmod(Path("real.sym").c_str(), 0640), 0);
    fs::create_symlink("real.sym", dir_ / "link.sym");
    auto m = CreateSaveFileManager(Path("link.sym").c_str());
    m->puts("new\n");
    ASSERT_TRUE(m->commit());
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.sym"));
    EXPECT_EQ(ReadBytes(Path("real.sym")), "new\n");
    struct stat st;
    ASSERT_EQ(stat(Path("real.sym").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link to a file not made yet (directly, through a second link, absolutely): the save creates the
// file the link names, as a plain open would, and every link stays a link.
TEST_F(FileManagerTest, LinksToFilesNotMadeYetStayLinks) {
    fs::create_directories(dir_ / "plans");
    struct Case {
        const char* link;
        std::string target;  // what the link holds
        const char* made;    // the file the save makes, under the test folder
    };
    const Case cases[] = {
        {"current.sym", "plans/v3.sym", "plans/v3.sym"},
        {"chained.sym", "current2.sym", "plans/v4.sym"},
        {"absolute.sym.gz", Path("plans/v5.sym.gz"), "plans/v5.sym.gz"},
    };
    fs::create_symlink("plans/v4.sym", dir_ / "current2.sym");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.target, dir_ / c.link);
        auto m = CreateSaveFileManager(Path(c.link).c_str());
        ASSERT_TRUE(m->isOpen());
        m->puts("addperiod <name> \"Jan\"\n");
        ASSERT_TRUE(m->commit());
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link));
        const std::string text = IsGzipFileName(c.made) ? Gunzip(Path(c.made)) : ReadBytes(Path(c.made));
        EXPECT_EQ(text, "addperiod <name> \"Jan\"\n");
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "current2.sym"));
    // A link into a folder that is not there: the save does not open, and the link stays.
    fs::create_symlink("nowhere/x.sym", dir_ / "lost.sym");
    auto lost = CreateSaveFileManager(Path("lost.sym").c_str());
    EXPECT_FALSE(lost->isOpen());
    EXPECT_TRUE(fs::is_symlink(dir_ / "lost.sym"));
}

TEST_F(FileManagerTest, WriteFailuresAreReported) {
    // A full device: the data cannot land, and commit must say so.
    auto full = CreateSaveFileManager("/dev/full");
    ASSERT_TRUE(full->isOpen());
    std::string chunk(100000, 'x');
    bool sawFailure = full->puts(chunk.c_str()) == EOF;
    for (int i = 0; i < 3 && !sawFailure; ++i) sawFailure = full->printf("%s", chunk.c_str()) < 0;
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(full->failed());
    EXPECT_EQ(full->putc('a'), EOF);
    EXPECT_FALSE(full->commit());

    // Writing to a closed manager fails instead of crashing.
    StandardSaveFileManager closed;
    EXPECT_EQ(closed.puts("x"), EOF);
    EXPECT_EQ(closed.putc('x'), EOF);
    EXPECT_LT(closed.printf("x"), 0);
}

TEST_F(FileManagerTest, GatheredPiecesArriveWholeAndInOrder) {
    // Short pieces of many sizes, a piece larger than the gathering block, pieces given by length
    // and single characters, across several blocks: the file holds exactly what was written, in
    // order, plain and gzip alike, and only once the manager commits.
    std::string expected;
    auto fill = [&expected](SaveFileManager& m) {
        for (int i = 0; i < 60000; ++i) {
            const std::string piece = " <t" + std::to_string(i % 97) + "> " + std::to_string(i);
            ASSERT_GE(m.puts(piece.c_str()), 0);
            expected += piece;
            if (i % 7 == 0) {
                ASSERT_EQ(m.putc('\n'), '\n');
                expected += '\n';
            }
            if (i == 30000) {
                const std::string large(700000, 'L');
                ASSERT_GE(m.write(large.data(), large.size()), 0);
                expected += large;
            }
        }
        ASSERT_EQ(m.write("abcdef", 3), 3);
        expected += "abc";
    };
    for (const char* name : {"gathered.sym", "gathered.sym.gz"}) {
        expected.clear();
        auto m = CreateSaveFileManager(Path(name).c_str());
        ASSERT_TRUE(m->isOpen());
        fill(*m);
        EXPECT_FALSE(fs::exists(Path(name))) << name;
        ASSERT_TRUE(m->commit()) << name;
        EXPECT_EQ(m->isCompressed() ? Gunzip(Path(name)) : ReadBytes(Path(name)), expected) << name;
    }
}

TEST_F(FileManagerTest, AFailureOfTheLastBlockFailsTheCommit) {
    // Everything fits one gathering block, so the full device refuses it only when the manager
    // closes: the commit must still report the failure.
    auto full = CreateSaveFileManager("/dev/full");
    ASSERT_TRUE(full->isOpen());
    EXPECT_GE(full->puts("addnode <name> \"A\"\n"), 0);
    EXPECT_FALSE(full->commit());
    EXPECT_TRUE(full->failed());
}

TEST_F(FileManagerTest, TargetsThatCannotBeWritten) {
    fs::create_directory(dir_ / "folder.sym");
    errno = 0;
    EXPECT_FALSE(CreateSaveFileManager(Path("folder.sym").c_str())->isOpen());
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(CreateSaveFileManager(Path("no/such/dir/m.sym").c_str())->isOpen());
    StandardSaveFileManager own;
    EXPECT_FALSE(own.openFile(nullptr));
    EXPECT_TRUE(own.openFile(Path("own.sym").c_str()));
    EXPECT_EQ(own.fileName(), Path("own.sym"));
    EXPECT_TRUE(own.commit());

    std::string longName(250, 'n');
    auto m = CreateSaveFileManager(Path(longName).c_str());
    ASSERT_TRUE(m->isOpen());
    EXPECT_TRUE(m->commit());
    EXPECT_TRUE(fs::exists(Path(longName)));
}

TEST_F(FileManagerTest, FoldersDoNotOpenForReading) {
    fs::create_directory(dir_ / "folder.sym");
    fs::create_directory(dir_ / "folder.sym.gz");
    for (const char* name : {"folder.sym", "folder.sym.gz"}) {
        errno = 0;
        EXPECT_FALSE(CreateLoadFileManager(Path(name).c_str())->isOpen()) << name;
        EXPECT_EQ(errno, EISDIR);
    }
}

// Runs a check under an ordinary user's rights: root ignores file permissions, so as root the check
// runs in a child that gives them up.
bool WithoutRootRights(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        bool ok = setgid(65534) == 0 && setuid(65534) == 0 && check();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Plain opening for writing refuses a read-only file; the save must refuse it too rather than replace
// it.
TEST_F(FileManagerTest, ReadOnlyFileIsNotReplaced) {
    WriteBytes(Path("ro.sym"), "keep\n");
    ASSERT_EQ(chmod(Path("ro.sym").c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    EXPECT_TRUE(WithoutRootRights([&] {
        errno = 0;
        bool refused = !CreateSaveFileManager(Path("ro.sym").c_str())->isOpen() && errno == EACCES;
        return refused && ReadBytes(Path("ro.sym")) == "keep\n";
    }));
}

// A writable file in a folder that takes no new files is still saved, in place.
// Without room for a temporary file the save is refused: writing the only copy in place would lose it
// to a failure part way.
TEST_F(FileManagerTest, WritableFileInLockedFolderIsNotOverwritten) {
    WriteBytes(Path("open.sym"), "old\n");
    ASSERT_EQ(chmod(Path("open.sym").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    EXPECT_TRUE(WithoutRootRights([&] {
        auto m = CreateSaveFileManager(Path("open.sym").c_str());
        return !m->isOpen() && !m->commit() && ReadBytes(Path("open.sym")) == "old\n";
    }));
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"open.sym"});
}

TEST_F(FileManagerTest, NumbersAreWrittenInTheCLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is needed";
    {
        auto m = CreateSaveFileManager(Path("n.sym").c_str());
        m->printf("%.2f %g\n", 1.5, 0.25);
        EXPECT_TRUE(m->commit());
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(ReadBytes(Path("n.sym")), "1.50 0.25\n");
}

TEST(PrologText, HeaderBlockLines) {
    setenv("TZ", "UTC", 1);
    tzset();
    PrologIdentity id{"Meridane", "12.2", "planner"};
    std::string text = BuildPrologText("/m/model%d%s.sym", id, 1796547600);  // 2026-12-06 09:00:00 UTC
    std::string banner(55, '#');
    std::string expected = "##Title: /m/model%d%s.sym\n"
                           "##Creator: Meridane12.2\n"
                           "##CreationDate: 2026/12/06 09:00:00\n"
                           "##For: planner\n"
                           "##EndComments\n" +
                           banner + "\n#\n# Meridane Symbolic File Format.\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    std::string tail = "#\n" + banner + "\n##EndProlog\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Every line is a comment line, so readers skip the whole block.
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line[0], '#') << line;
    }
    EXPECT_EQ(count, 12);

    id.userName.clear();
    EXPECT_NE(BuildPrologText("t", id, 0).find("\n##For: unknown\n"), std::string::npos);

    // Line breaks in a file or user name stay within their comment line.
    id.userName = "ops\naddcommodity <name> U";
    std::istringstream broken(BuildPrologText("/m/evil\naddcommodity <name> \"X\"\r\n.sym", id, 0));
    count = 0;
    while (std::getline(broken, line)) {
        ++count;
        EXPECT_EQ(line[0], '#') << line;
    }
    EXPECT_EQ(count, 12);
}

TEST(PrologText, WriteUsesTheInstalledIdentity) {
    SetPrologIdentityHook([] { return PrologIdentity{"Meridane", "12.3", "ops"}; });
    std::string text = BuildPrologText("x.sym");
    SetPrologIdentityHook(nullptr);
    EXPECT_NE(text.find("##Creator: Meridane12.3\n"), std::string::npos);
    EXPECT_NE(text.find("##For: ops\n"), std::string::npos);
}

}  // namespace
