// Command-file managers: one object per command file read or written, owning one open stream, plain
// text or gzip, chosen once from the file name; also the header block that opens every saved file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

// Base of the load and save managers: the file name and the open/close life cycle. A manager serves
// one file; callers create one per load, save or import and delete it when done.
class TavFileIOManager {
public:
    virtual ~TavFileIOManager() = default;
    TavFileIOManager(const TavFileIOManager&) = delete;
    TavFileIOManager& operator=(const TavFileIOManager&) = delete;

    virtual bool isOpen() const = 0;
    // Closes the stream when open; may be called more than once.
    virtual void close() = 0;
    virtual bool isCompressed() const = 0;
    // Opens the path (closing a stream still open first). Failure leaves isOpen false and errno set;
    // nothing is reported here, the caller reports it.
    virtual void open(const char* path) = 0;

    // For a manager the caller constructed itself: stores the name, opens it, returns isOpen.
    bool openFile(const char* name);

    const std::string& fileName() const { return name_; }
    void setFileName(const char* name) { name_ = name != nullptr ? name : ""; }

protected:
    TavFileIOManager() = default;

private:
    std::string name_;
};

// Reading side. The reader calls readLine and then reads `line`.
class LoadFileManager : public TavFileIOManager {
public:
    // A physical line longer than 4095 bytes comes back in pieces of at most 4095 bytes: part of the
    // command-file format, so it must not change.
    static constexpr int kLineBufferSize = 4096;

    // The last piece read, zero-terminated, line end kept; empty after end of file or a read error.
    char line[kLineBufferSize] = {0};

    // Length in bytes for progress: the file's length for a plain file; for gzip an estimate of the
    // uncompressed length (the compressed length times 26), 0 when the file cannot be examined.
    virtual int64_t size() = 0;
    // Current read position of a plain file; always 1 for gzip, which cannot tell it (the reader then
    // counts the bytes it has read against size).
    virtual int64_t tell() = 0;
    // Reads the next piece into `line`; false at end of file or on a read error.
    virtual bool readLine() = 0;

    // True when the last readLine stopped on a read error (a damaged or cut-off gzip stream, an I/O
    // error) rather than at the end of the file, so a reader can refuse to treat a partial file as whole.
    bool readFailed() const { return readFailed_; }
    // Length of `line` in bytes, NUL bytes in it counted (strlen stops at the first).
    size_t lineLength() const { return lineLength_; }

protected:
    size_t lineLength_ = 0;
    bool readFailed_ = false;
};

// Writing side. A save writes into a temporary file beside the target and only replaces the target
// when the stream closed cleanly after no failed write, so a failed save never destroys the previous
// file; where no temporary file can be made (a read-only folder) the save does not open. Targets that
// are not regular files (devices, pipes) are written directly.
class SaveFileManager : public TavFileIOManager {
public:
    // Writes the header block (BuildPrologText) for the title. Non-negative, or EOF on failure.
    virtual int writeProlog(const char* title) = 0;
    // Formats in the C locale and writes the whole text, however long. The count written, or a
    // negative number on failure.
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The character written, or EOF on failure.
    virtual int putc(int character) = 0;
    // Non-negative, or EOF on failure.
    virtual int puts(const char* text) = 0;
    // Writes length bytes of text (no terminator needed). The count written, or a negative number on
    // failure.
    int write(const char* text, size_t length) { return writeText(text, length); }
    // Marks the end of a group of records; nothing to do for either stream.
    virtual void endGroup() {}
    // Hands what was written so far to the system, so that a full disk shows before the writer says
    // it is done. False (the manager failed) when that write failed.
    virtual bool flush() { return !failed_; }

    // Closes the stream when open and reports whether the file written is in place at its name: false
    // when a write or the closing failed, the save was discarded, or nothing was opened.
    bool commit();
    // Closes the stream and drops what was written; the file at the name is left as it was.
    void discard();
    // True once a write has failed; a failed manager commits nothing.
    bool failed() const { return failed_; }
    // The system's error number of the first failure (opening, a write, the close, the move into
    // place), 0 when none was told.
    int errorNumber() const { return error_; }

protected:
    // Creates the temporary file (or opens a non-regular target) for the path; the descriptor, or -1
    // with errno set.
    int beginTarget(const char* path);
    // After the stream over the descriptor is closed: syncs, closes and, when keep holds, moves the
    // temporary file to the target; otherwise removes it.
    void finishTarget(bool keep);
    // Writes length bytes to the open stream; false on failure.
    virtual bool writeBytes(const char* data, size_t length) = 0;
    int writeText(const char* data, size_t length);
    // Keeps the first error number told.
    void noteError(int error) {
        if (error_ == 0) error_ = error;
    }

    bool failed_ = false;
    int error_ = 0;
    bool discard_ = false;
    bool committed_ = false;

private:
    int fd_ = -1;
    bool direct_ = false;
    std::string tempPath_;
    std::string targetPath_;
};

class StandardLoadFileManager final : public LoadFileManager {
public:
    StandardLoadFileManager() = default;
    ~StandardLoadFileManager() override;
    bool isOpen() const override { return stream_ != nullptr; }
    void close() override;
    bool isCompressed() const override { return false; }
    void open(const char* path) override;
    int64_t size() override;
    int64_t tell() override;
    bool readLine() override;

private:
    // The length of a piece that strlen cuts short at a NUL byte.
    size_t measurePiece(size_t shown, size_t most);
    std::FILE* stream_ = nullptr;
    int64_t consumed_ = 0; // bytes of the pieces read so far
    int64_t limit_ = -1;   // a regular file's length when it was opened; -1 for a pipe or device
};

class GzipLoadFileManager final : public LoadFileManager {
public:
    GzipLoadFileManager() = default;
    ~GzipLoadFileManager() override;
    bool isOpen() const override { return stream_ != nullptr; }
    void close() override;
    bool isCompressed() const override { return true; }
    void open(const char* path) override;
    int64_t size() override;
    int64_t tell() override { return 1; }
    bool readLine() override;

private:
    struct gzFile_s* stream_ = nullptr;
    std::string openedPath_;
};

class StandardSaveFileManager final : public SaveFileManager {
public:
    StandardSaveFileManager() = default;
    ~StandardSaveFileManager() override;
    bool isOpen() const override { return stream_ != nullptr; }
    void close() override;
    bool isCompressed() const override { return false; }
    void open(const char* path) override;
    int writeProlog(const char* title) override;
    int putc(int character) override;
    int puts(const char* text) override;
    bool flush() override;

private:
    bool writeBytes(const char* data, size_t length) override;
    bool writeBlock(const char* data, size_t length);
    std::FILE* stream_ = nullptr;
    std::string pending_;  // short pieces gathered for one write
};

class GzipSaveFileManager final : public SaveFileManager {
public:
    GzipSaveFileManager() = default;
    ~GzipSaveFileManager() override;
    bool isOpen() const override { return stream_ != nullptr; }
    void close() override;
    bool isCompressed() const override { return true; }
    void open(const char* path) override;
    int writeProlog(const char* title) override;
    int putc(int character) override;
    int puts(const char* text) override;
    bool flush() override;

private:
    bool writeBytes(const char* data, size_t length) override;
    bool writeBlock(const char* data, size_t length);
    struct gzFile_s* stream_ = nullptr;
    std::string pending_;  // short pieces gathered for one write
};

// True when the text after the name's last dot, in any case, is "gz" or "symgz" (.sym.gz, .SYMGZ,
// .imp.gz); a name without a dot is plain.
bool IsGzipFileName(const char* name);

// Removes the temporary files that saves of command files (".sym", ".symgz", ".gz", ".imp") killed
// part way left in folder, those of processes that no longer run. The count removed.
int RemoveStaleSaveFiles(const std::string& folder);

// True when the regular file begins with the gzip signature, whatever its name (pipes and devices
// are not read ahead).
bool HoldsGzipData(const char* name);

// Managers chosen by IsGzipFileName, named and opened; a load reads a file whose content is gzip
// through the gzip manager whatever its name. Always a manager, open or not: the caller tests
// isOpen.
std::unique_ptr<LoadFileManager> CreateLoadFileManager(const char* name);
std::unique_ptr<SaveFileManager> CreateSaveFileManager(const char* name);

// Who and what wrote a file, for the "##Creator: " and "##For: " header lines.
struct PrologIdentity {
    std::string productName;  // "Meridane"
    std::string version;      // "12.2" unless the installation says otherwise
    std::string userName;     // empty when the system does not give it
};
using PrologIdentityHook = PrologIdentity (*)();
// Installed by the console once the version information and the user name are available.
void SetPrologIdentityHook(PrologIdentityHook hook);

// The header block for a title (the file name), taken as plain text, never as a format.
std::string BuildPrologText(const char* title);
// The same for a given identity and time, local time of `now`.
std::string BuildPrologText(const char* title, const PrologIdentity& identity, std::time_t now);
