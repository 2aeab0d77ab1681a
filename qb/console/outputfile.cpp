// Whole-or-nothing output files over POSIX: temporary file, checked close, rename; stale temporary
// files of dead writers.
#include "console/outputfile.h"

#include "console/log.h"
#include "console/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kMaxTempBaseLength = 100;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Splits ".<name>.<pid>.<n>.tmp"; false for any other file name.
bool ParseTemporaryName(const std::string& file, std::string* name, long* pid)
{
    static const std::string tail = ".tmp";
    if (file.size() < 1 + tail.size() + 4 || file[0] != '.' ||
        file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string rest = file.substr(1, file.size() - 1 - tail.size());
    size_t dot = rest.rfind('.');
    if (dot == std::string::npos || !AllDigits(rest.substr(dot + 1)))
        return false;
    rest.resize(dot);
    dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0 || !AllDigits(rest.substr(dot + 1)) || rest.size() - dot > 10)
        return false;
    *pid = std::strtol(rest.c_str() + dot + 1, nullptr, 10);
    *name = rest.substr(0, dot);
    return *pid > 0;
}

// The stream's writes go through here so that the reason of a failed write is kept whoever writes
// (a buffered fprintf loses errno by the time the stream is flushed).
struct CookieState {
    int fd;
    int* error;
};

// Only the position is asked (ftell: how much was written); the stream never moves.
int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    auto* state = static_cast<CookieState*>(cookie);
    if (whence != SEEK_CUR || *offset != 0) {
        errno = ESPIPE;
        return -1;
    }
    const off_t at = ::lseek(state->fd, 0, SEEK_CUR);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

ssize_t CookieWrite(void* cookie, const char* data, size_t size)
{
    auto* state = static_cast<CookieState*>(cookie);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(state->fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (*state->error == 0)
                *state->error = n < 0 ? errno : ENOSPC;
            // What was written, 0 when nothing was: stdio counts a -1 as bytes taken and then
            // reads past the caller's text.
            return static_cast<ssize_t>(done);
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int CookieClose(void* cookie)
{
    auto* state = static_cast<CookieState*>(cookie);
    int rc = 0;
    if (fsync(state->fd) != 0 && errno != EINVAL && errno != EROFS && *state->error == 0)
        *state->error = errno;
    if (::close(state->fd) != 0) {
        if (*state->error == 0)
            *state->error = errno;
        rc = -1;
    }
    delete state;
    return rc;
}

// Only a process that certainly does not exist: kill tells "no such process".
bool ProcessIsGone(long pid)
{
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::string FollowLink(const std::string& path)
{
    std::string current = path;
    // At most as many links as the system itself follows.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (char* resolved = realpath(current.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
        // A link to a file not made yet: the file it names, as opening the link for writing creates.
        std::string target(4096, '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<size_t>(n));
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

bool WriteWholeFile(const char* command, const std::string& path, const std::function<bool(FILE*)>& write,
                    std::string* reason)
{
    OutputFile file(path);
    if (file.open()) {
        errno = 0;
        if (!write(file.stream()))
            file.abandon(errno);
        else if (file.commit())
            return true;
    }
    ReportWriteFailure(command, path, file.reason());
    if (reason)
        *reason = file.reason();
    return false;
}

void ReportWriteFailure(const char* command, const std::string& path, const std::string& reason)
{
    std::fprintf(ConsoleOut(), "%s: could not write \"%s\": %s\n", command, path.c_str(), reason.c_str());
    LogPrintf("%s: could not write \"%s\": %s", command, path.c_str(), reason.c_str());
}

bool WriteWholeFile(const char* command, const std::string& path, void (*write)(FILE*))
{
    return WriteWholeFile(command, path, [write](FILE* stream) {
        write(stream);
        return true;
    });
}

int WriteFailureResult()
{
    return CommandFailure();
}

std::string SystemReason(int error)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* text = cLocale ? strerror_l(error, cLocale) : std::strerror(error);
    return text ? text : "unknown error";
}

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& name,
                              bool (*accepts)(const std::string& name))
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const std::string wanted = name.substr(0, kMaxTempBaseLength);
    int removed = 0;
    const int savedErrno = errno;
    while (dirent* entry = readdir(dir)) {
        std::string fileName;
        long pid = 0;
        if (!ParseTemporaryName(entry->d_name, &fileName, &pid))
            continue;
        if (!wanted.empty() ? fileName != wanted : !(accepts && accepts(fileName)))
            continue;
        if (!ProcessIsGone(pid))
            continue;
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    errno = savedErrno;
    return removed;
}

int CreateTemporaryBeside(const std::string& target, std::string* tempPath)
{
    const std::string folder = FolderOf(target);
    const std::string base = NameOf(target).substr(0, kMaxTempBaseLength);
    RemoveStaleTemporaryFiles(folder, base);
    const std::string stem = folder + "/." + base + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = stem + std::to_string(attempt) + ".tmp";
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *tempPath = std::move(temp);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

OutputFile::OutputFile(std::string path, bool append) : path_(std::move(path)), append_(append) {}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::fail(int error)
{
    if (error_ != 0)
        return;
    error_ = error != 0 ? error : EIO;
    reason_ = SystemReason(error_);
}

bool OutputFile::open()
{
    discard();
    error_ = 0;
    reason_.clear();
    // An empty name names no file (it would make a temporary file in the working folder that no
    // rename can put in place).
    if (path_.empty()) {
        fail(ENOENT);
        return false;
    }
    target_ = FollowLink(path_);
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return false;
    }
    int fd = -1;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe cannot be replaced: written directly.
        fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC));
    } else if (append_ && exists) {
        fd = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0)
            appendFrom_ = static_cast<long long>(st.st_size);
    } else {
        if (exists && access(target_.c_str(), W_OK) != 0) {
            fail(errno);
            return false;
        }
        fd = CreateTemporaryBeside(target_, &temp_);
        if (fd >= 0 && exists)
            fchmod(fd, st.st_mode & 07777);
    }
    if (fd < 0) {
        fail(errno);
        temp_.clear();
        return false;
    }
    cookieError_ = 0;
    auto* state = new CookieState{fd, &cookieError_};
    cookie_io_functions_t io{nullptr, CookieWrite, CookieSeek, CookieClose};
    stream_ = fopencookie(state, "w", io);
    if (!stream_)
        delete state;
    if (!stream_) {
        fail(errno);
        ::close(fd);
        if (!temp_.empty())
            unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(const char* text, size_t length)
{
    if (!stream_ || error_ != 0)
        return false;
    if (length > 0 && std::fwrite(text, 1, length, stream_) != length) {
        fail(cookieError_);
        return false;
    }
    return true;
}

bool OutputFile::commit()
{
    if (!stream_)
        return false;
    FILE* stream = std::exchange(stream_, nullptr);
    // Flushed, synced (so that a crash right after cannot leave the file cut) and closed; the first
    // failure of any write is the reason.
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const bool closed = std::fclose(stream) == 0;
    if (cookieError_ != 0)
        fail(cookieError_);
    else if (!flushed || !closed)
        fail(EIO);
    if (error_ == 0 && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (error_ != 0) {
        if (!temp_.empty())
            unlink(temp_.c_str());
        else if (appendFrom_ >= 0 && truncate(target_.c_str(), static_cast<off_t>(appendFrom_)) != 0) {
            // The reason of the write stays the one told.
        }
    }
    temp_.clear();
    appendFrom_ = -1;
    return error_ == 0;
}

void OutputFile::abandon(int error)
{
    fail(error);
    discard();
}

void OutputFile::discard()
{
    if (!stream_)
        return;
    std::fclose(std::exchange(stream_, nullptr));
    if (!temp_.empty())
        unlink(temp_.c_str());
    else if (appendFrom_ >= 0 && truncate(target_.c_str(), static_cast<off_t>(appendFrom_)) != 0) {
        // Nothing more can be done for a file that cannot be cut back.
    }
    temp_.clear();
    appendFrom_ = -1;
}
