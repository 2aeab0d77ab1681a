// BlockRegistry groups, the block file writer and the connector's output file stream.
#include "connector/parseStates/blockregistry.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/util/ogzipstream.h"
#include "foundation/util/safeoutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <vector>

BlockRegistry& BlockRegistry::Instance()
{
    static BlockRegistry* instance = new BlockRegistry();
    return *instance;
}

void BlockRegistry::AddToGroup0(const std::string& setName, const std::string& branchCode)
{
    groups[0].emplace(setName, branchCode);
}

void BlockRegistry::AddToGroup1(const std::string& setName, const std::string& branchCode)
{
    groups[1].emplace(setName, branchCode);
}

void BlockRegistry::AddToGroup2(const std::string& setName, const std::string& branchCode)
{
    groups[2].emplace(setName, branchCode);
}

void BlockRegistry::AddToGroup3(const std::string& setName, const std::string& branchCode)
{
    groups[3].emplace(setName, branchCode);
}

void BlockRegistry::AddToGroup4(const std::string& setName, const std::string& branchCode)
{
    groups[4].emplace(setName, branchCode);
}

std::string BlockRegistry::FindInGroup0(const std::string& setName) const
{
    return groups[0].count(setName) ? setName : std::string();
}

std::string BlockRegistry::FindInGroup2(const std::string& setName) const
{
    return groups[2].count(setName) ? setName : std::string();
}

namespace {
// Through the builder like every other line, so a set name cannot break the line.
void WriteBlockSet(std::ostream& out, const std::string& setName)
{
    CmdLine line = CmdLineBegin("blockset");
    CmdLineWrite(CmdLineAddQuotedValue(line, setName), out);
}

// "mapx", "mapy", "symbol" and "mapnodecolor" of the branch, or neutral values without one.
void AddMapPlace(CmdLine& line, const BranchRecord* branch)
{
    if (branch) {
        CmdLineAddTaggedValue(line, "mapx", branch->longitude);
        CmdLineAddTaggedValue(line, "mapy", branch->latitude);
        CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(*branch));
        CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(*branch));
    } else {
        CmdLineAddTaggedValue(line, "mapx", "0");
        CmdLineAddTaggedValue(line, "mapy", "0");
        CmdLineAddTaggedValue(line, "symbol", "0");
        CmdLineAddTaggedValue(line, "mapnodecolor", "GRAY()");
    }
}

const BranchRecord* FindBranch(const BlockRegistry& registry, const std::string& code)
{
    const auto it = registry.BranchMap().find(code);
    return it == registry.BranchMap().end() ? nullptr : &it->second;
}
}  // namespace

void WriteBlockFile(BlockRegistry& registry, std::ostream& out)
{
    if (registry.BranchMap().empty()) {
        ConnectorLog::Error(1, "No branch information found. Branch Map is empty.");
        ConnectorLog::Error(1, "Aborting refresh.");
        std::cerr << "No branch information found. Aborting refresh." << std::endl;
        ExitClosingOutputFiles(-1);
    }
    const std::string c = ConnectorParameters::Instance().concatenator;
    std::map<std::string, std::string> branchBlocks;

    // Group 0 comes last so that it includes the distribution-centre blocks the group-3 pass adds.
    for (const std::size_t group : {1u, 3u, 4u, 2u, 0u}) {
        for (const auto& [setName, branchCode] : registry.GroupAt(group)) {
            WriteBlockSet(out, setName);
            const BranchRecord* branch = FindBranch(registry, branchCode);
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Block");
            CmdLineAddTaggedValue(line, "name", setName);
            CmdLineAddTaggedValue(line, "Category", group == 3 ? "Supply" : "Other");
            if (group != 4)
                CmdLineAddTaggedValue(line, "isLocation", "false");
            AddMapPlace(line, branch);
            CmdLineWrite(line, out);

            const std::string branchName = branch ? branch->name : branchCode;
            const std::string parent =
                group == 0 ? "BL" + c + branchName : "BL" + c + "DC" + c + branchName;
            // Inserting into group 0 while group 3 is walked leaves the group-3 iteration intact.
            if (group == 3)
                registry.AddToGroup0(parent, branchCode);
            CmdLine member = CmdLineBegin("addnodetoset");
            CmdLineAddQuotedValue(member, parent);
            CmdLineAddQuotedValue(member, setName);
            CmdLineWrite(member, out);
            if (group == 0)
                branchBlocks.emplace(parent, branchCode);
        }
    }

    std::int32_t x = 200;
    std::int32_t row = 0;
    for (const auto& [blockName, branchCode] : branchBlocks) {
        WriteBlockSet(out, blockName);
        const BranchRecord* branch = FindBranch(registry, branchCode);
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Block");
        CmdLineAddTaggedValue(line, "name", blockName);
        if (!branchCode.empty())
            CmdLineAddTaggedValue(line, "integrationId", "BL" + c + branchCode);
        CmdLineAddTaggedValue(line, "Category", "Other");
        CmdLineAddTaggedValue(line, "isLocation", "true");
        AddMapPlace(line, branch);
        if (row > 10) {
            x += 200;
            row = 0;
        }
        ++row;
        CmdLineAddTaggedValue(line, "x", x);
        CmdLineAddTaggedValue(line, "y", row * 50);
        CmdLineWrite(line, out);
    }

    for (std::size_t group = 0; group < 5; ++group)
        registry.GroupAt(group).clear();
}

bool BlockGroupsEmpty(const BlockRegistry& registry)
{
    for (std::size_t group = 0; group < 5; ++group)
        if (!registry.GroupAt(group).empty())
            return false;
    return true;
}

namespace {
// The output files alive now, in the order they were opened.
std::vector<OutputFileStream*>& LiveOutputFiles()
{
    static auto* files = new std::vector<OutputFileStream*>();
    return *files;
}
}  // namespace

// A plain output file behind a 64 KiB buffer. Flushes of the stream are ignored; a full buffer
// is written up to its last line end, so a reader of the file never sees half a line.
class WholeLineFileStream : private std::streambuf, public std::ostream {
public:
    WholeLineFileStream(const std::string& path, bool append)
        : std::ostream(static_cast<std::streambuf*>(this)), buffer(kSize)
    {
        file = std::fopen(path.c_str(), append ? "ab" : "wb");
        if (!file) {
            setstate(std::ios::failbit);
            return;
        }
        // The buffer here is the only one: a stdio buffer would cut the file between lines again.
        std::setvbuf(file, nullptr, _IONBF, 0);
        setp(buffer.data(), buffer.data() + buffer.size());
    }
    ~WholeLineFileStream() override { Close(); }

    bool IsOpen() const { return file != nullptr; }
    // The errno value of the first write or close that failed; 0 when none failed.
    int WriteError() const { return writeError; }
    void Close()
    {
        if (!file)
            return;
        if (!Write(pptr() - pbase()))
            setstate(std::ios::badbit);
        setp(nullptr, nullptr);
        errno = 0;
        if (std::fclose(file) != 0) {
            NoteWriteError();
            setstate(std::ios::badbit);
        }
        file = nullptr;
    }

private:
    static constexpr std::size_t kSize = 64 * 1024;
    using Traits = std::char_traits<char>;

    void NoteWriteError()
    {
        if (writeError == 0)
            writeError = errno != 0 ? errno : EIO;
    }

    // Writes the first count bytes of the put area and keeps the rest at its start.
    bool Write(std::ptrdiff_t count)
    {
        const std::ptrdiff_t pending = pptr() - pbase();
        errno = 0;
        const bool written =
            count <= 0 || std::fwrite(pbase(), 1, static_cast<std::size_t>(count), file) == static_cast<std::size_t>(count);
        if (!written)
            NoteWriteError();
        std::memmove(buffer.data(), pbase() + count, static_cast<std::size_t>(pending - count));
        setp(buffer.data(), buffer.data() + buffer.size());
        pbump(static_cast<int>(pending - count));
        return written;
    }

    // A block of whole lines at least as large as the buffer goes to the file directly once what is
    // pending (whole lines as well) is out, instead of being copied through the buffer.
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        const std::ptrdiff_t pending = pptr() - pbase();
        if (!file || count < static_cast<std::streamsize>(kSize) || text[count - 1] != '\n' ||
            (pending != 0 && pbase()[pending - 1] != '\n'))
            return std::streambuf::xsputn(text, count);
        if (!Write(pending))
            return 0;
        const auto size = static_cast<std::size_t>(count);
        errno = 0;
        if (std::fwrite(text, 1, size, file) == size)
            return count;
        NoteWriteError();
        return 0;
    }

    int overflow(int c) override
    {
        if (!file)
            return Traits::eof();
        const std::ptrdiff_t pending = pptr() - pbase();
        // Whole lines only; a line longer than the buffer goes out in pieces.
        const void* lastEnd = memrchr(pbase(), '\n', static_cast<std::size_t>(pending));
        const std::ptrdiff_t count = lastEnd ? static_cast<const char*>(lastEnd) - pbase() + 1 : pending;
        if (!Write(count))
            return Traits::eof();
        if (c != Traits::eof()) {
            *pptr() = Traits::to_char_type(c);
            pbump(1);
        }
        return Traits::not_eof(c);
    }

    std::vector<char> buffer;
    std::FILE* file = nullptr;
    int writeError = 0;
};

// The output batch of the running command: the files it writes, by path, under their temporary
// names until the batch is committed.
struct BatchState {
    std::map<std::string, std::unique_ptr<SafeOutputFile>> files;
    std::vector<std::pair<std::string, int>> failed;  // paths whose writing failed, in order, with the errno value
};

namespace {
BatchState* activeBatch = nullptr;  // null when no command runs

void NoteFailedWrite(const std::string& path, int error)
{
    if (!activeBatch)
        return;
    for (const auto& entry : activeBatch->failed)
        if (entry.first == path)
            return;
    activeBatch->failed.emplace_back(path, error);
}

ConnectorExitHook& ExitHook()
{
    static ConnectorExitHook hook = nullptr;
    return hook;
}
}  // namespace

void SetConnectorExitHook(ConnectorExitHook hook)
{
    ExitHook() = hook;
}

OutputBatch::OutputBatch() : state(std::make_unique<BatchState>())
{
    REQUIRE(activeBatch == nullptr);
    activeBatch = state.get();
}

OutputBatch::~OutputBatch()
{
    Discard();
}

void OutputBatch::Commit()
{
    if (activeBatch != state.get())
        return;
    for (OutputFileStream* file : LiveOutputFiles())
        file->Close();
    if (!state->failed.empty()) {
        const std::string message = CouldNotWriteMessage(state->failed.front().first, state->failed.front().second);
        Discard();
        throw KefException(message);
    }
    activeBatch = nullptr;
    std::string failed;
    int error = 0;
    for (auto& [path, file] : state->files) {
        errno = 0;
        if (!file->Commit() && failed.empty()) {
            failed = path;
            error = errno != 0 ? errno : EIO;
        }
    }
    state->files.clear();
    if (!failed.empty())
        throw KefException(CouldNotWriteMessage(failed, error));
}

void OutputBatch::Discard()
{
    if (activeBatch != state.get())
        return;
    activeBatch = nullptr;
    for (OutputFileStream* file : LiveOutputFiles())
        file->Discard();
    state->files.clear();
}

void ExitClosingOutputFiles(int status)
{
    // The refresh ends unfinished: none of its files may pass for a complete one.
    for (OutputFileStream* file : LiveOutputFiles())
        file->Discard();
    if (activeBatch) {
        activeBatch->files.clear();
        activeBatch = nullptr;
    }
    if (ConnectorExitHook hook = ExitHook())
        hook(status);
    std::exit(status);
}

OutputFileStream::OutputFileStream(const std::string& path, bool append, bool gzip) : path(path), isGzip(gzip)
{
    LiveOutputFiles().push_back(this);
    SafeOutputFile* file = nullptr;
    if (activeBatch) {
        auto& entry = activeBatch->files[path];
        if (!entry)
            entry = std::make_unique<SafeOutputFile>(path, append);
        file = entry.get();
    } else {
        ownFile = std::make_unique<SafeOutputFile>(path, append);
        file = ownFile.get();
    }
    if (!file->Ready()) {
        openError = file->Error();
        // Not open: the stream is in its failed state and writes nothing.
        if (gzip)
            gzipStream = std::make_unique<OGZipStream>(std::string(), "wb");
        else
            plainStream = std::make_unique<WholeLineFileStream>(std::string(), false);
        closed = true;
        return;
    }
    errno = 0;
    if (gzip) {
        gzipStream = std::make_unique<OGZipStream>(file->WritePath(), append ? "ab" : "wb");
    } else {
        plainStream = std::make_unique<WholeLineFileStream>(file->WritePath(), append);
    }
    if (!IsOpen())
        openError = errno;
}

OutputFileStream::~OutputFileStream()
{
    Close();
    auto& files = LiveOutputFiles();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

std::ostream& OutputFileStream::Stream()
{
    if (isGzip)
        return *gzipStream;
    return *plainStream;
}

bool OutputFileStream::IsOpen() const
{
    if (isGzip)
        return gzipStream->IsOpen();
    return plainStream->good() && plainStream->IsOpen();
}

bool OutputFileStream::CloseStream()
{
    bool written = true;
    if (gzipStream) {
        const bool wasOpen = gzipStream->IsOpen();
        if (wasOpen && gzipStream->close() != Z_OK)
            written = false;
        if (gzipStream->bad())
            written = false;
        if (!written && error == 0)
            error = gzipStream->WriteError() != 0 ? gzipStream->WriteError() : EIO;
    }
    if (plainStream) {
        const bool wasOpen = plainStream->IsOpen();
        plainStream->Close();
        if (wasOpen && plainStream->bad()) {
            written = false;
            if (error == 0)
                error = plainStream->WriteError() != 0 ? plainStream->WriteError() : EIO;
        }
    }
    return written;
}

bool OutputFileStream::Close()
{
    if (closed)
        return !failed;
    closed = true;
    if (!CloseStream())
        failed = true;
    if (failed) {
        NoteFailedWrite(path, error);
        if (ownFile)
            ownFile->Discard();
    } else if (ownFile) {
        errno = 0;
        if (!ownFile->Commit()) {
            failed = true;
            error = errno != 0 ? errno : EIO;
        }
    }
    return !failed;
}

void OutputFileStream::CloseChecked()
{
    if (!Close()) {
        const std::string message = CouldNotWriteMessage(path, error);
        ConnectorLog::Error(1, message);
        throw KefException(message);
    }
}

void OutputFileStream::Discard()
{
    if (!closed) {
        closed = true;
        CloseStream();
    }
    if (ownFile)
        ownFile->Discard();
}
