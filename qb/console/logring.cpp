/*
 * Sleeps and wakes through raw futex calls; the kernel compares the word itself, so a change made
 * just before a wait ends it at once.
 */
#include "console/logring.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace tav::logring {

// Not FUTEX_PRIVATE_FLAG: the word lives in memory two processes map.
void Wake(std::atomic<uint32_t>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

void Wait(std::atomic<uint32_t>* word, uint32_t expected, long nanoseconds)
{
    // The kernel takes nanoseconds only below one second: 1500000000 splits into 1 and 500000000.
    timespec limit{nanoseconds / 1000000000L, nanoseconds % 1000000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected,
            nanoseconds > 0 ? &limit : nullptr, nullptr, 0);
}

} // namespace tav::logring
