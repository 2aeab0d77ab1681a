// The log file: opening with size rotation, and the two line writers.
//
// Every LogPrintf line reaches the kernel before the call returns (so the file is whole up to its
// last line if the process dies, and a `tail -f` sees it at once), in one write of the prefix, the
// text and the newline together. Hot loops log hundreds of thousands of lines, so a line costs that
// write and little else: the time prefix is formatted once per second, the text straight behind it.
#include "console/log.h"

#include "console/clocale.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int g_log = -1;

constexpr long kMaxLogPieces = 100000;
constexpr size_t kMaxText = 2047;
// LogPuts lines wait here (they are not flushed) until the next LogPrintf line or until the
// buffer is full. Plain storage: a line logged while statics are destroyed still finds it.
char g_pending[4096];
size_t g_pendingLength = 0;

// The prefix "YYYY/MM/DD HH:MM:SS> " of the second last formatted.
std::time_t g_stampSecond = -1;
char g_stamp[80];
size_t g_stampLength = 0;

// Counts the file's pieces the way a 1024-byte line reader sees them, stopping at the limit.
long CountLogPieces(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buf[1024];
    long count = 0;
    while (count < kMaxLogPieces && std::fgets(buf, sizeof buf, f))
        ++count;
    std::fclose(f);
    return count;
}

// The time prefix of now; formatted again only when the second has changed.
const char* Stamp(size_t* length)
{
    const std::time_t now = std::time(nullptr);
    if (now != g_stampSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        size_t n = std::strftime(g_stamp, sizeof g_stamp - 2, "%Y/%m/%d %H:%M:%S", &local);
        g_stamp[n++] = '>';
        g_stamp[n++] = ' ';
        g_stampLength = n;
        g_stampSecond = now;
    }
    *length = g_stampLength;
    return g_stamp;
}

// Hands the bytes to the kernel; an error drops them (the log ignores write errors).
void WriteOut(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(g_log, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void WritePending()
{
    if (g_log >= 0 && g_pendingLength > 0)
        WriteOut(g_pending, g_pendingLength);
    g_pendingLength = 0;
}

// Adds to the waiting text; what does not fit goes out first, a piece larger than the buffer at once.
void Pend(const char* data, size_t size)
{
    if (g_pendingLength + size > sizeof g_pending) {
        WritePending();
        if (size > sizeof g_pending) {
            WriteOut(data, size);
            return;
        }
    }
    std::memcpy(g_pending + g_pendingLength, data, size);
    g_pendingLength += size;
}

} // namespace

int InitLog(const char* path)
{
    if (g_log >= 0 || !path)
        return 0;
    // Only a regular file is counted and rotated: a device or pipe named as the log is written to.
    struct stat st{};
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) && CountLogPieces(path) >= kMaxLogPieces)
        std::remove(path);
    g_log = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (g_log < 0) {
        std::fprintf(stderr, "InitLog: could not open log file \"%s\".\n", path);
        return 0;
    }
    // The LogPuts lines still waiting when the program ends normally.
    static const bool atExit = std::atexit(WritePending) == 0;
    (void)atExit;
    return 1;
}

int LogPrintf(const char* format, ...)
{
    if (g_log < 0)
        return 0;
    char line[sizeof g_stamp + kMaxText + 2];
    size_t at = 0;
    const char* stamp = Stamp(&at);
    std::memcpy(line, stamp, at);
    {
        tav::CLocaleScope cLocale;
        va_list args;
        va_start(args, format);
        if (std::vsnprintf(line + at, kMaxText + 1, format, args) < 0)
            line[at] = '\0';
        va_end(args);
    }
    const size_t n = std::strlen(line + at);   // a formatted zero ends the text
    at += n;
    if (n == 0 || line[at - 1] != '\n')
        line[at++] = '\n';
    if (g_pendingLength > 0 && g_pendingLength + at <= sizeof g_pending) {
        Pend(line, at);   // the waiting LogPuts lines and this one in the same write
        WritePending();
    } else {
        WritePending();
        WriteOut(line, at);
    }
    return 1;
}

int LogPuts(const char* text)
{
    if (g_log < 0)
        return 0;
    if (!text)
        text = "";
    size_t stampLength = 0;
    const char* stamp = Stamp(&stampLength);
    Pend(stamp, stampLength);
    const size_t n = std::strlen(text);
    Pend(text, n);
    if (n == 0 || text[n - 1] != '\n')
        Pend("\n", 1);
    return 0;
}

bool IsLogOpen()
{
    return g_log >= 0;
}


void CloseLogForTests()
{
    WritePending();
    if (g_log >= 0)
        ::close(g_log);
    g_log = -1;
}
