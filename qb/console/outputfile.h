// Files written whole or not at all: the text goes to a temporary file beside the target, which
// replaces the target only when every write, the flush and the close succeeded; a failure names the
// system's reason. Also the clean-up of temporary files that a killed writer left behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class OutputFile {
public:
    // append: the text goes after what the file holds; a failed append cuts the file back to its
    // former length instead of using a temporary file.
    explicit OutputFile(std::string path, bool append = false);
    ~OutputFile(); // drops what was written unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file (a target that is not a regular file, a device or a pipe, is written
    // directly). False when it cannot: reason() says why.
    bool open();
    // The stream while open, else null.
    // The stream; ftell on it tells how far the file was written (it cannot be moved).
    FILE* stream() const { return stream_; }
    // Writes the whole text; false once a write failed (the failure is kept for commit).
    bool write(const char* text, size_t length);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes, closes and moves the file to its name. False when anything failed since open (the
    // target is then left as it was and the temporary file removed): reason() says why.
    bool commit();
    // Closes and drops what was written; the target is left as it was.
    void discard();
    // Drops what was written for the reason given (an error number).
    void abandon(int error);

    const std::string& path() const { return path_; }
    // The system's text for the failure ("No space left on device"), empty before one.
    const std::string& reason() const { return reason_; }

private:
    void fail(int error);

    std::string path_;
    std::string target_;   // path_ with a symbolic link followed
    std::string temp_;     // empty when written directly
    bool append_ = false;
    long long appendFrom_ = -1; // former length of an appended file
    FILE* stream_ = nullptr;
    int cookieError_ = 0; // the first failure of a write to the file
    int error_ = 0;
    std::string reason_;
};

// A command's output file: write fills the stream (false, with errno set, when it could not make the
// whole text), the file is put in place whole. On any failure "<command>: could not write "<path>":
// <reason>" goes to the console and the log, nothing is left at the path, and the result is false
// (the reason also in *reason when given, for callers that tell it in a window).
bool WriteWholeFile(const char* command, const std::string& path, const std::function<bool(FILE*)>& write,
                    std::string* reason = nullptr);
bool WriteWholeFile(const char* command, const std::string& path, void (*write)(FILE*));
// The message of a command whose file could not be written: "<command>: could not write "<path>":
// <reason>" on the console and in the log.
void ReportWriteFailure(const char* command, const std::string& path, const std::string& reason);
// What a command that could not write returns: a failure that ends a "-xrnflow" batch.
int WriteFailureResult();

// The temporary file a writer uses for target: "<folder>/.<name>.<pid>.<n>.tmp" (the name shortened
// to 100 characters), created exclusively. The descriptor with *tempPath set, or -1 with errno set.
// Temporary files of that target left by processes that no longer run are removed first.
int CreateTemporaryBeside(const std::string& target, std::string* tempPath);

// Removes the temporary files ".<name>.<pid>.<n>.tmp" in folder whose process no longer runs: of the
// one target name given, or of every name that accepts takes when name is empty. A file of a running
// process (or one that cannot be told) is kept. The count removed.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& name,
                              bool (*accepts)(const std::string& name) = nullptr);

// The file a write to path reaches: what a symbolic link at path points to, link after link (also a
// file the last link names that does not exist yet); the path itself when it is no link.
std::string FollowLink(const std::string& path);

// The system's text for an error number, in English whatever the locale.
std::string SystemReason(int error);
