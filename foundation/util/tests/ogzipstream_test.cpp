// OGZipStream: gzip output read back through zlib, appended members, failed opens, use after close.
#include "foundation/util/ogzipstream.h"
#include "foundation/util/kefexception.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>

namespace {

std::string Gunzip(const std::string& path)
{
    gzFile in = gzopen(path.c_str(), "rb");
    EXPECT_NE(in, nullptr);
    std::string text;
    char buffer[256];
    int n;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    gzclose(in);
    return text;
}

bool HasGzipMagic(const std::string& path)
{
    const std::string raw = ScratchDir::ReadAll(path);
    return raw.size() > 2 && static_cast<unsigned char>(raw[0]) == 0x1f && static_cast<unsigned char>(raw[1]) == 0x8b;
}

TEST(OGZipStreamTest, WrittenTextReadsBackAndAppendAddsASecondMember)
{
    ScratchDir dir;
    const std::string path = dir.File("model.imp.gz");
    {
        OGZipStream out(path, "wb");
        ASSERT_TRUE(out.good());
        out << "addnode <name> \"A\"" << std::endl << 42 << ' ' << 2.5 << '\n';
        EXPECT_EQ(out.close(), Z_OK);
    }
    EXPECT_TRUE(HasGzipMagic(path));
    EXPECT_EQ(Gunzip(path), "addnode <name> \"A\"\n42 2.5\n");
    {
        OGZipStream out(path, "ab");
        out << "second\n";
    }  // destruction without close still completes the file
    EXPECT_EQ(Gunzip(path), "addnode <name> \"A\"\n42 2.5\nsecond\n");
    // Two members: the raw file holds the gzip magic a second time.
    const std::string raw = ScratchDir::ReadAll(path);
    EXPECT_NE(raw.find("\x1f\x8b", 2), std::string::npos);
}

TEST(OGZipStreamTest, FailedOpenIsAFailedStreamAndWritesNothing)
{
    ScratchDir dir;
    const std::string path = dir.File("no/such/dir/x.gz");
    OGZipStream out(path, "wb");
    EXPECT_TRUE(out.fail());
    EXPECT_NO_THROW(out << "text" << std::endl);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(OGZipStreamTest, WriteAfterCloseThrowsAndSecondCloseFails)
{
    ScratchDir dir;
    const std::string path = dir.File("closed.gz");
    OGZipStream out(path, "wb");
    out << "x";
    EXPECT_EQ(out.close(), Z_OK);
    EXPECT_LT(out.close(), 0);
    try {
        out << 'y';
        FAIL() << "no exception";
    } catch (const KefException& e) {
        EXPECT_EQ(std::string(e.what()), "Could not open file: " + path);
    }
    EXPECT_EQ(Gunzip(path), "x");
}

// A full disk: a short text fails only at the close, a long one already while written; either
// way the stream says why (the system's reason), and a stream that wrote everything has none.
TEST(OGZipStreamTest, FailedWriteOrCloseKeepsTheSystemsReason)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const std::size_t size : {std::size_t{10}, std::size_t{4} << 20}) {
        OGZipStream out("/dev/full", "wb");
        ASSERT_TRUE(out.good());
        std::string text(size, 'x');
        for (std::size_t i = 0; i < text.size(); i += 7)
            text[i] = static_cast<char>('a' + i % 23);  // not compressed to nothing
        out << text;
        EXPECT_NE(out.close(), Z_OK) << size;
        EXPECT_EQ(out.WriteError(), ENOSPC) << size;
    }
    ScratchDir dir;
    OGZipStream fine(dir.File("fine.gz"), "wb");
    fine << "text";
    EXPECT_EQ(fine.close(), Z_OK);
    EXPECT_EQ(fine.WriteError(), 0);
}

TEST(GZipStreamBufTest, ReadsAGzipFileThroughTheGetArea)
{
    ScratchDir dir;
    const std::string path = dir.File("in.gz");
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "line " + std::to_string(i) + "\n";  // spans several 1024-byte reads
    {
        OGZipStream out(path, "wb");
        out << text;
    }
    GZipStreamBuf buffer(path, "rb");
    std::istream in(&buffer);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, text);
    EXPECT_FALSE(in.bad());

    // Cut off inside the stream, or with its data damaged, the file is no shorter text: the
    // reading stream turns bad (or, asked to, throws the buffer's error).
    std::ifstream whole(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::string damaged = bytes;
    damaged[bytes.size() / 2] = static_cast<char>(damaged[bytes.size() / 2] ^ 0x55);
    for (const std::string& content : {bytes.substr(0, bytes.size() - 4), bytes.substr(0, bytes.size() / 2), damaged}) {
        const std::string bad = dir.File("bad.gz");
        std::ofstream(bad, std::ios::binary) << content;
        GZipStreamBuf badBuffer(bad, "rb");
        std::istream badIn(&badBuffer);
        std::string partial;
        std::getline(badIn, partial, '\0');
        EXPECT_TRUE(badIn.bad()) << content.size() << " bytes read as " << partial.size();
    }
}

}  // namespace
