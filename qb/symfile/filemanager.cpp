// Command-file managers on stdio and zlib: plain and gzip streams, the atomic replacement of saved
// files, the choice of manager by file name and the header block.
#include "symfile/filemanager.h"

#include "console/outputfile.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <locale.h>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// gzip files hold about this many bytes of text per compressed byte; good enough for a progress bar.
constexpr int64_t kGzipSizeFactor = 26;
constexpr unsigned kGzipBufferSize = 128 * 1024;
// A save writes many short pieces (a tag, a value): they gather in a block of this size that reaches
// the stream in one call.
constexpr size_t kGatherBlock = 256 * 1024;

// Adds the piece to the pending block, passing the block to write once the piece would overflow it;
// a piece as large as a block goes to write on its own. False when write fails.
template <class Write>
bool Gather(std::string& pending, const char* data, size_t length, Write write) {
    if (pending.size() + length > kGatherBlock) {
        if (!pending.empty() && !write(pending.data(), pending.size())) return false;
        pending.clear();
        if (length >= kGatherBlock) return write(data, length);
    }
    if (pending.capacity() < kGatherBlock) pending.reserve(kGatherBlock);
    pending.append(data, length);
    return true;
}

PrologIdentityHook gPrologIdentityHook = nullptr;

// Formats in the C locale whatever the process locale, so numbers keep their decimal point. False
// when the format cannot be formatted.
bool FormatInCLocale(std::string& out, const char* format, va_list args) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    locale_t previous = uselocale(cLocale);
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    uselocale(previous);
    return n >= 0;
}

// A folder opens for reading on this platform but reads nothing; refuse it like a missing file.
bool IsDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Base

bool TavFileIOManager::openFile(const char* name) {
    setFileName(name);
    if (name == nullptr) return false;
    open(name);
    return isOpen();
}

// ---------------------------------------------------------------------------------------------------
// Plain load

StandardLoadFileManager::~StandardLoadFileManager() { close(); }

void StandardLoadFileManager::close() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
}

void StandardLoadFileManager::open(const char* path) {
    close();
    line[0] = 0;
    lineLength_ = 0;
    readFailed_ = false;
    consumed_ = 0;
    if (path == nullptr) return;
    if (IsDirectory(path)) {
        errno = EISDIR;
        return;
    }
    stream_ = std::fopen(path, "r");
    limit_ = -1;
    struct stat st;
    if (stream_ != nullptr && fstat(fileno(stream_), &st) == 0 && S_ISREG(st.st_mode))
        limit_ = static_cast<int64_t>(st.st_size);
}

int64_t StandardLoadFileManager::size() {
    struct stat st;
    if (stream_ == nullptr || fstat(fileno(stream_), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

int64_t StandardLoadFileManager::tell() {
    if (stream_ == nullptr) return 0;
    off_t pos = ftello(stream_);
    return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

bool StandardLoadFileManager::readLine() {
    line[0] = 0;
    lineLength_ = 0;
    if (stream_ == nullptr) return false;
    // A file is read as it was when it was opened: one that grows while it is read (the program's own
    // log, which the load writes a warning into for each of its lines) would never end.
    int room = kLineBufferSize;
    if (limit_ >= 0) {
        if (consumed_ >= limit_) return false;
        room = static_cast<int>(std::min<int64_t>(kLineBufferSize, limit_ - consumed_ + 1));
    }
    if (std::fgets(line, room, stream_) == nullptr) {
        line[0] = 0;
        readFailed_ = std::ferror(stream_) != 0;
        return false;
    }
    lineLength_ = std::strlen(line);
    // A piece shorter than the room that does not end the line holds a NUL byte: its length is
    // found so that the reader can tell a damaged file (rare; whole lines are measured by strlen).
    const size_t most = static_cast<size_t>(room - 1);
    if (lineLength_ < most && (lineLength_ == 0 || line[lineLength_ - 1] != '\n'))
        lineLength_ = measurePiece(lineLength_, most);
    consumed_ += static_cast<int64_t>(lineLength_);
    return true;
}

size_t StandardLoadFileManager::measurePiece(size_t shown, size_t most) {
    // The stream's position tells how many bytes fgets took, whatever became of the file since it
    // filled its buffer; a pipe has no position.
    const off_t position = ftello(stream_);
    if (position >= 0 && position > consumed_)
        return static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(position) - consumed_, static_cast<int64_t>(most)));
    if (!std::feof(stream_)) {
        // fgets stopped at the line's end or at the room it had: the first newline after the NUL ends
        // the piece.
        const void* end = std::memchr(line + shown, '\n', most - shown);
        return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - line) + 1 : most;
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------------
// gzip load

GzipLoadFileManager::~GzipLoadFileManager() { close(); }

void GzipLoadFileManager::close() {
    if (stream_ != nullptr) gzclose(stream_);
    stream_ = nullptr;
}

void GzipLoadFileManager::open(const char* path) {
    close();
    line[0] = 0;
    lineLength_ = 0;
    readFailed_ = false;
    openedPath_ = path != nullptr ? path : "";
    if (path == nullptr) return;
    if (IsDirectory(path)) {
        errno = EISDIR;
        return;
    }
    stream_ = gzopen(path, "rb");
    if (stream_ != nullptr) gzbuffer(stream_, kGzipBufferSize);
}

int64_t GzipLoadFileManager::size() {
    // From the name, as the stream cannot say; a file that vanished meanwhile simply shows no progress.
    const std::string& path = fileName().empty() ? openedPath_ : fileName();
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size) * kGzipSizeFactor;
}

bool GzipLoadFileManager::readLine() {
    line[0] = 0;
    lineLength_ = 0;
    if (stream_ == nullptr) return false;
    const z_off_t before = gztell(stream_);
    if (gzgets(stream_, line, kLineBufferSize) == nullptr) {
        line[0] = 0;
        int err = Z_OK;
        gzerror(stream_, &err);
        readFailed_ = err != Z_OK && err != Z_STREAM_END;
        return false;
    }
    lineLength_ = std::strlen(line);
    // The stream's position tells the piece's length even when it holds a NUL byte.
    const z_off_t after = gztell(stream_);
    if (before >= 0 && after > before && static_cast<size_t>(after - before) > lineLength_)
        lineLength_ = static_cast<size_t>(after - before);
    // A stream cut short hands out what it could inflate before the cut (zlib notes the cut as soon as
    // it inflates that far, which may be lines ahead): a piece that stops short of both its line's end
    // and the piece's room stops at the cut. Its line, whose last value may be cut too, is not read.
    int err = Z_OK;
    gzerror(stream_, &err);
    const bool endsLine = lineLength_ > 0 && line[lineLength_ - 1] == '\n';
    if (err != Z_OK && err != Z_STREAM_END && !endsLine && lineLength_ < static_cast<size_t>(kLineBufferSize - 1)) {
        line[0] = 0;
        lineLength_ = 0;
        readFailed_ = true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Save: temporary file and replacement

int SaveFileManager::printf(const char* format, ...) {
    if (format == nullptr) return -1;
    va_list args;
    va_start(args, format);
    std::string text;
    bool formatted = FormatInCLocale(text, format, args);
    va_end(args);
    if (!formatted) {
        failed_ = true;
        return -1;
    }
    return writeText(text.data(), text.size());
}

int SaveFileManager::writeText(const char* data, size_t length) {
    if (!isOpen() || failed_) return -1;
    errno = 0;
    if (length > 0 && !writeBytes(data, length)) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
        return -1;
    }
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

bool SaveFileManager::commit() {
    if (isOpen()) close();
    return committed_;
}

void SaveFileManager::discard() {
    if (!isOpen()) return;
    discard_ = true;
    close();
}

int SaveFileManager::beginTarget(const char* path) {
    failed_ = discard_ = committed_ = direct_ = false;
    error_ = 0;
    tempPath_.clear();
    // Replace what a symbolic link points to (or create the file it names), not the link itself.
    targetPath_ = FollowLink(path);

    struct stat st;
    bool exists = stat(targetPath_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        noteError(EISDIR);
        errno = EISDIR;
        return -1;
    }
    // Refuse what plain opening for writing would refuse: a read-only file stays read-only.
    if (exists && access(targetPath_.c_str(), W_OK) != 0) {
        noteError(errno);
        return -1;
    }

    if (!exists || S_ISREG(st.st_mode)) {
        // Beside the target; temporary files of saves killed earlier go first. Where none can be made
        // (a read-only folder among others) the save fails rather than overwrite the only copy in
        // place, which a failure part way would destroy.
        int fd = CreateTemporaryBeside(targetPath_, &tempPath_);
        if (fd < 0) {
            noteError(errno);
            return -1;
        }
        if (exists) fchmod(fd, st.st_mode & 07777);
        fd_ = fd;
        return fd;
    }

    direct_ = true;
    fd_ = ::open(targetPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) noteError(errno);
    return fd_;
}

void SaveFileManager::finishTarget(bool keep) {
    if (fd_ < 0) return;
    if (keep && !direct_ && fsync(fd_) != 0 && errno != EINVAL) {
        noteError(errno);
        keep = false;
    }
    if (::close(fd_) != 0) {
        noteError(errno);
        keep = false;
    }
    fd_ = -1;
    if (direct_) {
        committed_ = keep;
        return;
    }
    if (keep && std::rename(tempPath_.c_str(), targetPath_.c_str()) == 0) {
        committed_ = true;
    } else {
        if (keep) noteError(errno);
        ::unlink(tempPath_.c_str());
        committed_ = false;
    }
    tempPath_.clear();
}

// ---------------------------------------------------------------------------------------------------
// Plain save

StandardSaveFileManager::~StandardSaveFileManager() { close(); }

void StandardSaveFileManager::open(const char* path) {
    close();
    if (path == nullptr) return;
    int fd = beginTarget(path);
    if (fd < 0) return;
    int streamFd = dup(fd);
    if (streamFd >= 0) stream_ = fdopen(streamFd, "w");
    // Saves write many short pieces: a large buffer keeps the write calls few.
    if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
    if (stream_ == nullptr) {
        int err = errno;
        if (streamFd >= 0) ::close(streamFd);
        finishTarget(false);
        errno = err;
    }
}

void StandardSaveFileManager::close() {
    if (stream_ == nullptr) return;
    errno = 0;
    if (!pending_.empty() && !failed_ && !discard_ && !writeBlock(pending_.data(), pending_.size())) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
    }
    pending_.clear();
    errno = 0;
    if (std::fclose(stream_) != 0) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
    }
    stream_ = nullptr;
    finishTarget(!failed_ && !discard_);
}

bool StandardSaveFileManager::writeBytes(const char* data, size_t length) {
    return Gather(pending_, data, length, [this](const char* d, size_t n) { return writeBlock(d, n); });
}

bool StandardSaveFileManager::writeBlock(const char* data, size_t length) {
    return std::fwrite(data, 1, length, stream_) == length;
}

bool StandardSaveFileManager::flush() {
    if (stream_ == nullptr || failed_) return false;
    errno = 0;
    if ((!pending_.empty() && !writeBlock(pending_.data(), pending_.size())) || std::fflush(stream_) != 0) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
        return false;
    }
    pending_.clear();
    return true;
}

int StandardSaveFileManager::writeProlog(const char* title) {
    std::string text = BuildPrologText(title);
    return writeText(text.data(), text.size()) < 0 ? EOF : 0;
}

int StandardSaveFileManager::putc(int character) {
    char c = static_cast<char>(character);
    return writeText(&c, 1) < 0 ? EOF : static_cast<unsigned char>(c);
}

int StandardSaveFileManager::puts(const char* text) {
    if (text == nullptr) return EOF;
    return writeText(text, std::strlen(text)) < 0 ? EOF : 0;
}

// ---------------------------------------------------------------------------------------------------
// gzip save

GzipSaveFileManager::~GzipSaveFileManager() { close(); }

void GzipSaveFileManager::open(const char* path) {
    close();
    if (path == nullptr) return;
    int fd = beginTarget(path);
    if (fd < 0) return;
    int streamFd = dup(fd);
    if (streamFd >= 0) stream_ = gzdopen(streamFd, "wb");
    if (stream_ == nullptr) {
        int err = errno;
        if (streamFd >= 0) ::close(streamFd);
        finishTarget(false);
        errno = err;
        return;
    }
    gzbuffer(stream_, kGzipBufferSize);
}

void GzipSaveFileManager::close() {
    if (stream_ == nullptr) return;
    errno = 0;
    if (!pending_.empty() && !failed_ && !discard_ && !writeBlock(pending_.data(), pending_.size())) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
    }
    pending_.clear();
    errno = 0;
    if (gzclose(stream_) != Z_OK) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
    }
    stream_ = nullptr;
    finishTarget(!failed_ && !discard_);
}

bool GzipSaveFileManager::writeBytes(const char* data, size_t length) {
    return Gather(pending_, data, length, [this](const char* d, size_t n) { return writeBlock(d, n); });
}

bool GzipSaveFileManager::writeBlock(const char* data, size_t length) {
    // gzwrite takes an unsigned count; write very long texts in slices.
    while (length > 0) {
        unsigned slice = length > (1u << 30) ? (1u << 30) : static_cast<unsigned>(length);
        if (gzwrite(stream_, data, slice) != static_cast<int>(slice)) return false;
        data += slice;
        length -= slice;
    }
    return true;
}

bool GzipSaveFileManager::flush() {
    if (stream_ == nullptr || failed_) return false;
    errno = 0;
    // A sync point (a few bytes, once per save) makes the compressor hand everything to the file now.
    if ((!pending_.empty() && !writeBlock(pending_.data(), pending_.size())) || gzflush(stream_, Z_SYNC_FLUSH) != Z_OK) {
        noteError(errno != 0 ? errno : EIO);
        failed_ = true;
        return false;
    }
    pending_.clear();
    return true;
}

int GzipSaveFileManager::writeProlog(const char* title) {
    std::string text = BuildPrologText(title);
    return writeText(text.data(), text.size()) < 0 ? EOF : 0;
}

int GzipSaveFileManager::putc(int character) {
    char c = static_cast<char>(character);
    return writeText(&c, 1) < 0 ? EOF : static_cast<unsigned char>(c);
}

int GzipSaveFileManager::puts(const char* text) {
    if (text == nullptr) return EOF;
    return writeText(text, std::strlen(text)) < 0 ? EOF : 0;
}

// ---------------------------------------------------------------------------------------------------
// Choice of manager

int RemoveStaleSaveFiles(const std::string& folder) {
    return RemoveStaleTemporaryFiles(folder, std::string(), [](const std::string& name) {
        auto endsWith = [&](std::string_view tail) {
            return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        return endsWith(".sym") || endsWith(".symgz") || endsWith(".gz") || endsWith(".imp");
    });
}

bool IsGzipFileName(const char* name) {
    if (name == nullptr) return false;
    std::string_view text(name);
    size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(text.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == "gz" || ext == "symgz";
}

bool HoldsGzipData(const char* name) {
    // Only a regular file is looked into: the bytes read from a pipe would be lost to the load.
    struct stat st;
    if (name == nullptr || stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE* in = std::fopen(name, "rb");
    if (in == nullptr) return false;
    unsigned char magic[2] = {0, 0};
    const bool gzip = std::fread(magic, 1, 2, in) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    std::fclose(in);
    return gzip;
}

std::unique_ptr<LoadFileManager> CreateLoadFileManager(const char* name) {
    std::unique_ptr<LoadFileManager> manager;
    // A compressed model renamed to ".sym" (or saved so by another tool) is read as what it holds; the
    // gzip reader passes a plain file through unchanged, so a plain file named ".gz" reads too.
    if (IsGzipFileName(name) || HoldsGzipData(name))
        manager = std::make_unique<GzipLoadFileManager>();
    else
        manager = std::make_unique<StandardLoadFileManager>();
    manager->openFile(name);
    return manager;
}

std::unique_ptr<SaveFileManager> CreateSaveFileManager(const char* name) {
    std::unique_ptr<SaveFileManager> manager;
    if (IsGzipFileName(name))
        manager = std::make_unique<GzipSaveFileManager>();
    else
        manager = std::make_unique<StandardSaveFileManager>();
    manager->openFile(name);
    return manager;
}

// ---------------------------------------------------------------------------------------------------
// Header block

void SetPrologIdentityHook(PrologIdentityHook hook) { gPrologIdentityHook = hook; }

std::string BuildPrologText(const char* title) {
    PrologIdentity identity;
    if (gPrologIdentityHook != nullptr) identity = gPrologIdentityHook();
    return BuildPrologText(title, identity, std::time(nullptr));
}

namespace {

// A header text on one comment line: a line break in a file or user name would start a line the
// reader takes for a command.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string BuildPrologText(const char* title, const PrologIdentity& identity, std::time_t now) {
    // The time in the C locale's "%X" form, so the header does not depend on the user's locale.
    char date[80] = {0};
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) std::strftime(date, sizeof date, "%Y/%m/%d %H:%M:%S", &local);
    const std::string banner(55, '#');
    std::string text;
    text += "##Title: ";
    text += OneLine(title != nullptr ? title : "");
    text += "\n##Creator: " + OneLine(identity.productName + identity.version) + "\n";
    text += std::string("##CreationDate: ") + date + "\n";
    text += "##For: " + (identity.userName.empty() ? std::string("unknown") : OneLine(identity.userName)) + "\n";
    text += "##EndComments\n";
    text += banner + "\n";
    text += "#\n";
    text += "# Meridane Symbolic File Format.\n";
    text += "# Proprietary file format of its owner; all rights reserved.\n";
    text += "#\n";
    text += banner + "\n";
    text += "##EndProlog\n";
    return text;
}
