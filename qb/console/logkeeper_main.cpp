// tav_logkeeper: writes the log lines a program hands it through shared memory (see log.cpp).
// It outlives the program: when the program ends, however it ends, the keeper writes every line
// handed in before and leaves. Started by the program only, with the ring on descriptor 3, the log
// file on descriptor 4 and the program's process number as its argument.
#include "console/logring.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

using namespace tav::logring;

namespace {

// Writes the ring's bytes [from, to) to the log in one call where it can (a piece that wraps round
// the ring's end goes as two parts of one call, so another program appending to the same file never
// lands inside a line); errors drop them, as the log's own writes do.
void WriteOut(const Ring& ring, uint64_t from, uint64_t to)
{
    while (from < to) {
        const size_t at = static_cast<size_t>(from % kDataBytes);
        const size_t size = static_cast<size_t>(to - from);
        iovec parts[2];
        parts[0].iov_base = const_cast<char*>(ring.data + at);
        parts[0].iov_len = size < kDataBytes - at ? size : kDataBytes - at;
        parts[1].iov_base = const_cast<char*>(ring.data);
        parts[1].iov_len = size - parts[0].iov_len;
        const ssize_t n = ::writev(kLogFd, parts, parts[1].iov_len > 0 ? 2 : 1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        from += static_cast<uint64_t>(n);
    }
}

void Nothing(int) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const pid_t program = static_cast<pid_t>(std::atol(argv[1]));
    // A terminal's Ctrl+C or hang-up, or a kill of the program's process group, must not end the
    // keeper with the program: it stays to write what the program logged before it ended. It leaves
    // the group, and ignores what may still reach it.
    setsid();
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGTTOU, SIGPIPE, SIGTERM})
        signal(s, SIG_IGN);
    // The program's end interrupts a wait at once (without SA_RESTART the wait returns).
    struct sigaction wake {};
    wake.sa_handler = Nothing;
    sigemptyset(&wake.sa_mask);
    sigaction(SIGUSR1, &wake, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGUSR1);

    void* shared = mmap(nullptr, sizeof(Ring), PROT_READ | PROT_WRITE, MAP_SHARED, kRingFd, 0);
    if (shared == MAP_FAILED)
        return 1;
    Ring& ring = *static_cast<Ring*>(shared);
    if (ring.magic != kMagic)
        return 1;

    // While lines come, the keeper looks for them at intervals and the program never rings. An
    // interval doubles, up to eight milliseconds, after a look that finds less than a quarter
    // megabyte, and halves, down to half a millisecond, after one that finds more: a program that
    // logs a line now and then is not woken for at every half millisecond (on a virtual machine
    // each wakeup costs more than writing the line), and one that logs fast gets the room it needs
    // (the ring holds four megabytes). A flush the program asks for (WaitForLogKeeper, its end)
    // wakes the keeper at once. After 40 looks without a line it sleeps until the program rings (or
    // a quarter second passes, to see whether the program is still there).
    constexpr int kLooks = 40;
    constexpr long kFirstLook = 500000, kLongestLook = 8000000;
    constexpr uint64_t kEnough = uint64_t{256} << 10;
    long look = kFirstLook;
    int idle = 0;
    for (;;) {
        const uint64_t tail = ring.tail.load(std::memory_order_relaxed);
        const uint64_t head = ring.head.load(std::memory_order_acquire);
        if (head != tail) {
            WriteOut(ring, tail, head);
            ring.tail.store(head, std::memory_order_release);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (ring.programWaits.load(std::memory_order_relaxed)) {
                ring.tailMoves.fetch_add(1, std::memory_order_release);
                Wake(&ring.tailMoves, 1);
            }
            look = head - tail >= kEnough ? (look / 2 > kFirstLook ? look / 2 : kFirstLook)
                                          : (look * 2 < kLongestLook ? look * 2 : kLongestLook);
            idle = 0;
            continue;
        }
        // Nothing waits: leave when the program closes the log or has ended (its process number is
        // then no longer the parent's). A line handed in before either is seen by the next look.
        if (ring.closing.load(std::memory_order_acquire) || getppid() != program) {
            if (ring.head.load(std::memory_order_acquire) == tail)
                return 0;
            continue;
        }
        if (idle < kLooks) {
            ++idle;
            Wait(&ring.keeperAsleep, 0, look);  // the word stays 0 unless a flush wakes the keeper
            continue;
        }
        ring.keeperAsleep.store(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (ring.head.load(std::memory_order_relaxed) == tail && !ring.closing.load(std::memory_order_relaxed))
            Wait(&ring.keeperAsleep, 1, 250000000L);
        ring.keeperAsleep.store(0, std::memory_order_relaxed);
        idle = 0;
        look = kFirstLook;
    }
}
