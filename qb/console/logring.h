// The memory the program and its log keeper share: the log's bytes in a ring, with the counts of
// bytes handed in and written out. Both sides use it only through atomics and futexes, so it works
// across the two processes and from a signal handler.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tav::logring {

constexpr uint32_t kMagic = 0x4c4f4752;  // "LOGR"
constexpr size_t kDataBytes = size_t{1} << 22;

struct Ring {
    uint32_t magic;
    std::atomic<uint64_t> head;          // bytes handed in by the program, from the start
    std::atomic<uint64_t> tail;          // bytes the keeper has written to the file
    std::atomic<uint32_t> keeperAsleep;  // futex: 1 while the keeper waits for the program's bell
    std::atomic<uint32_t> programWaits;  // 1 while the program waits for room
    std::atomic<uint32_t> tailMoves;     // futex: counts the keeper's writes the program waited for
    std::atomic<uint32_t> closing;       // the program ends: write the rest and leave
    char data[kDataBytes];
};

static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// The keeper's inherited descriptors.
constexpr int kRingFd = 3;
constexpr int kLogFd = 4;

// Wakes up to `count` waiters on the futex word (shared between processes).
void Wake(std::atomic<uint32_t>* word, int count);
// Waits while the word holds `expected`, at most `nanoseconds` (0: no limit); a signal ends it early.
void Wait(std::atomic<uint32_t>* word, uint32_t expected, long nanoseconds);

} // namespace tav::logring
