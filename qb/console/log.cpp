// The log file: opening with size rotation, and the two line writers.
//
// Every LogPrintf line leaves the process before the call returns, so the file is whole up to its
// last line if the process dies. Written directly, a line is one write of the prefix, the text and the
// newline together. Hot loops log hundreds of thousands of lines, so a line costs that and little
// else: the time prefix is formatted once per second, the text straight behind it.
//
// On a virtual machine the system call alone costs more than a microsecond, which such loops feel.
// A program may therefore hand its lines to a keeper process instead (StartLogKeeper): a line is
// then copied into memory the two share, which the kernel keeps when the program ends however it
// ends, and the keeper writes it to the file within a millisecond; if the keeper itself is gone, the
// program writes again by itself.
#include "console/log.h"

#include "console/clocale.h"
#include "console/logring.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int g_log = -1;

// The keeper's shared ring while one serves this process, and its process number.
tav::logring::Ring* g_ring = nullptr;
pid_t g_keeper = -1;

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
void WriteDirect(const char* data, size_t size)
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

// The keeper has ended without being asked (killed): what it had not written yet is written here
// and the log goes on without it.
void LeaveKeeper()
{
    using namespace tav::logring;
    Ring& ring = *g_ring;
    g_ring = nullptr;
    uint64_t from = ring.tail.load(std::memory_order_acquire);
    const uint64_t to = ring.head.load(std::memory_order_relaxed);
    while (from < to) {
        const size_t at = static_cast<size_t>(from % kDataBytes);
        const size_t size = static_cast<size_t>(std::min<uint64_t>(to - from, kDataBytes - at));
        WriteDirect(ring.data + at, size);
        from += size;
    }
    munmap(&ring, sizeof(Ring));
    g_keeper = -1;
}

bool KeeperGone()
{
    int status = 0;
    const pid_t r = waitpid(g_keeper, &status, WNOHANG);
    return r == g_keeper || (r < 0 && errno == ECHILD && kill(g_keeper, 0) != 0);
}

// Makes the bytes up to `head` the keeper's and wakes it when it sleeps.
void Publish(tav::logring::Ring& ring, uint64_t head)
{
    ring.head.store(head, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ring.keeperAsleep.load(std::memory_order_relaxed)) {
        ring.keeperAsleep.store(0, std::memory_order_relaxed);
        tav::logring::Wake(&ring.keeperAsleep, 1);
    }
}

// Copies the bytes into the ring in one piece, waiting for room when the keeper is behind.
void HandToKeeper(const char* data, size_t size)
{
    using namespace tav::logring;
    Ring& ring = *g_ring;
    const uint64_t head = ring.head.load(std::memory_order_relaxed);
    while (kDataBytes - (head - ring.tail.load(std::memory_order_acquire)) < size) {
        ring.programWaits.store(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t seen = ring.tailMoves.load(std::memory_order_acquire);
        if (kDataBytes - (head - ring.tail.load(std::memory_order_acquire)) >= size)
            break;
        Wait(&ring.tailMoves, seen, 10000000L);
        if (KeeperGone()) {
            LeaveKeeper();
            WriteDirect(data, size);
            return;
        }
    }
    ring.programWaits.store(0, std::memory_order_relaxed);
    const size_t at = static_cast<size_t>(head % kDataBytes);
    const size_t first = std::min(size, kDataBytes - at);
    std::memcpy(ring.data + at, data, first);
    std::memcpy(ring.data, data + first, size - first);
    Publish(ring, head + size);
}

void WriteOut(const char* data, size_t size)
{
    if (g_ring)
        HandToKeeper(data, size);
    else
        WriteDirect(data, size);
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


namespace {

// Asks the keeper to write the rest and waits for it to leave (a normal end, or the log closed).
void StopKeeper()
{
    if (!g_ring)
        return;
    WritePending();
    tav::logring::Ring& ring = *g_ring;
    ring.closing.store(1, std::memory_order_release);
    Publish(ring, ring.head.load(std::memory_order_relaxed));
    tav::logring::Wake(&ring.keeperAsleep, 1);
    int status = 0;
    pid_t r;
    while ((r = waitpid(g_keeper, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r < 0) {
        // Someone else collected it: it leaves once the ring is empty.
        const timespec step{0, 1000000};
        for (int i = 0; i < 5000 && kill(g_keeper, 0) == 0; ++i)
            nanosleep(&step, nullptr);
    }
    LeaveKeeper();   // writes nothing when the keeper wrote everything
}

// A child forked without a new program writes by itself: the keeper serves its parent.
void ForgetKeeperInChild()
{
    g_ring = nullptr;
    g_keeper = -1;
}

// tav_logkeeper beside the running program.
std::string KeeperPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + "tav_logkeeper";
}

} // namespace

bool StartLogKeeper()
{
    using namespace tav::logring;
    if (g_log < 0 || g_ring || std::getenv("TAV_LOG_DIRECT"))
        return false;
    const std::string path = KeeperPath();
    if (path.empty() || access(path.c_str(), X_OK) != 0)
        return false;
    const int memory = memfd_create("tav-log", MFD_CLOEXEC);
    if (memory < 0)
        return false;
    void* shared = MAP_FAILED;
    if (ftruncate(memory, sizeof(Ring)) == 0)
        shared = mmap(nullptr, sizeof(Ring), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (shared == MAP_FAILED) {
        ::close(memory);
        return false;
    }
    auto* ring = static_cast<Ring*>(shared);   // zero-filled: every count starts at 0
    ring->magic = kMagic;
    // Copies above the keeper's numbers, so that the moves to 3 and 4 never meet themselves.
    const int ringCopy = fcntl(memory, F_DUPFD_CLOEXEC, 10);
    const int logCopy = fcntl(g_log, F_DUPFD_CLOEXEC, 10);
    ::close(memory);
    pid_t pid = -1;
    int rc = -1;
    if (ringCopy >= 0 && logCopy >= 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ringCopy, kRingFd);
        posix_spawn_file_actions_adddup2(&actions, logCopy, kLogFd);
        // The keeper holds no pipe of the program's: readers waiting for the program's output see
        // its end when the program ends.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, kLogFd + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        const std::string program = std::to_string(getpid());
        char* args[] = {const_cast<char*>("tav_logkeeper"), const_cast<char*>(program.c_str()), nullptr};
        rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, args, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    if (ringCopy >= 0)
        ::close(ringCopy);
    if (logCopy >= 0)
        ::close(logCopy);
    if (rc != 0) {
        munmap(shared, sizeof(Ring));
        return false;
    }
    WritePending();   // lines waiting so far go out before any the keeper writes
    g_ring = ring;
    g_keeper = pid;
    static const bool hooks = std::atexit(StopKeeper) == 0 && pthread_atfork(nullptr, nullptr, ForgetKeeperInChild) == 0;
    (void)hooks;
    return true;
}

void WaitForLogKeeper()
{
    tav::logring::Ring* ring = g_ring;
    if (!ring)
        return;
    // Only atomics, futex calls and sleeps: this runs in signal handlers too.
    const uint64_t head = ring->head.load(std::memory_order_relaxed);
    const timespec step{0, 1000000};
    for (int i = 0; i < 2000; ++i) {
        if (ring->tail.load(std::memory_order_acquire) >= head)
            return;
        ring->keeperAsleep.store(0, std::memory_order_relaxed);
        tav::logring::Wake(&ring->keeperAsleep, 1);
        nanosleep(&step, nullptr);
    }
}

void FlushLog()
{
    WritePending();
    WaitForLogKeeper();
}

int LogKeeperProcess()
{
    return g_ring ? static_cast<int>(g_keeper) : -1;
}

void CloseLogForTests()
{
    StopKeeper();
    WritePending();
    if (g_log >= 0)
        ::close(g_log);
    g_log = -1;
}
