// BlockRegistry: the block sets that the import states name during a refresh, with the branch each
// belongs to; WriteBlockFile turns them into the block file's lines after the last package.
// OutputFileStream: the command file a step writes to, plain or gzip, appended or created anew.
#pragma once

#include "connector/parseStates/records.h"

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

class OGZipStream;
class WholeLineFileStream;

class BlockRegistry {
public:
    using Group = std::map<std::string, std::string>;  // set name -> branch code

    // The process-wide registry, created on first use and never reset.
    static BlockRegistry& Instance();

    // An existing set name keeps its first branch code.
    void AddToGroup0(const std::string& setName, const std::string& branchCode);
    void AddToGroup1(const std::string& setName, const std::string& branchCode);
    void AddToGroup2(const std::string& setName, const std::string& branchCode);
    void AddToGroup3(const std::string& setName, const std::string& branchCode);
    void AddToGroup4(const std::string& setName, const std::string& branchCode);
    // The set name itself when the group holds it, else the empty text.
    std::string FindInGroup0(const std::string& setName) const;
    std::string FindInGroup2(const std::string& setName) const;

    void SetBlockFilePath(const std::string& path) { blockFilePath = path; }
    const std::string& BlockFilePath() const { return blockFilePath; }
    void SetBranchMap(const std::map<std::string, BranchRecord>& branches) { branchMap = branches; }
    const std::map<std::string, BranchRecord>& BranchMap() const { return branchMap; }

    Group& GroupAt(std::size_t index) { return groups.at(index); }
    const Group& GroupAt(std::size_t index) const { return groups.at(index); }

private:
    std::array<Group, 5> groups;
    std::string blockFilePath;
    std::map<std::string, BranchRecord> branchMap;
};

// Writes one block node per set, puts each set into the block of its distribution centre and each
// of those into its branch block, places the branch blocks on a grid and empties the groups.
// An empty branch map ends the process with status -1 after logging why.
void WriteBlockFile(BlockRegistry& registry, std::ostream& out);

// True when none of the five groups holds a set name: the block file would get no lines.
bool BlockGroupsEmpty(const BlockRegistry& registry);

// Ends the process with the status (through the exit hook when one is set). The refresh is
// unfinished: every open output file and the running command's batch are discarded, so no file
// that a reader would take for complete is left.
[[noreturn]] void ExitClosingOutputFiles(int status);

// Replaces the process end of ExitClosingOutputFiles for a caller that must carry on (a fuzz
// target); the hook must not return (it throws). Null restores the exit.
using ConnectorExitHook = void (*)(int status);
void SetConnectorExitHook(ConnectorExitHook hook);

struct BatchState;

// The output files of one command: while a batch lives, every OutputFileStream writes under a
// temporary name, and a path opened again reopens the same temporary file. Commit puts them all
// in place, or throws "Could not write: <path>" for the first that failed and removes them all;
// a batch not committed removes them when it ends. One batch at a time.
class OutputBatch {
public:
    OutputBatch();
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    void Commit();
    void Discard();

private:
    std::unique_ptr<BatchState> state;
};

class SafeOutputFile;

// Every open instance is known to ExitClosingOutputFiles. Lines are collected in a buffer of the
// stream's own: a flush of the stream (one per command line) costs nothing, the file receives
// only whole lines while it is written, and everything reaches it at Close, which the
// destructor calls on every way out of a conversion. The file is written under a temporary name:
// outside a batch Close puts it in place when every write succeeded and removes it otherwise.
class OutputFileStream {
public:
    // gzip: an OGZipStream opened "ab" or "wb"; plain: a file appended to or truncated.
    OutputFileStream(const std::string& path, bool append, bool gzip);
    ~OutputFileStream();
    OutputFileStream(const OutputFileStream&) = delete;
    OutputFileStream& operator=(const OutputFileStream&) = delete;

    std::ostream& Stream();
    bool IsOpen() const;
    // Why the file could not be opened (an errno value), or 0 when the system gave no reason.
    int OpenError() const { return openError; }
    // False when a write failed (a full disk) or the file could not be put in place.
    bool Close();
    // Close, logging and throwing "Could not write: <path>: <reason>" when it fails.
    void CloseChecked();
    // Closes without keeping anything written (outside a batch; a batch's files go with it).
    void Discard();

private:
    bool CloseStream();

    std::string path;
    std::unique_ptr<SafeOutputFile> ownFile;  // outside a batch
    std::unique_ptr<OGZipStream> gzipStream;
    std::unique_ptr<WholeLineFileStream> plainStream;
    bool isGzip;
    bool closed = false;
    bool failed = false;
    int error = 0;  // the errno value of the failure, for its message
    int openError = 0;
};
