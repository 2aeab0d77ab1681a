// Named placeholders for the pure slots whose bodies live above the kernel (icon drawing, LP
// generation, start basis, solution copy-back) until the owning library installs them. Each writes
// "pending slot N of <class>" to standard error and aborts, so a call is never silently lost.
#include <cstdio>
#include <cstdlib>

#include "kernel/slotbodies_int.h"

namespace {

[[noreturn]] void PendingSlotAbort(unsigned slot, const char* className) {
    std::fprintf(stderr, "pending slot %u of %s\n", slot, className);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

#define TAV_PENDING_DEFINE(slot, T, N) \
    TAV_PENDING_SIG_##slot(PendingSlot##slot##_##T) { PendingSlotAbort(slot, N); }
TAV_PENDING_SLOTS(TAV_PENDING_DEFINE)
#undef TAV_PENDING_DEFINE

#define TAV_PENDING_ROW(slot, T, N) {slot, N, reinterpret_cast<LSMethod>(PendingSlot##slot##_##T)},
const PendingSlotRow PendingSlotRows[] = {TAV_PENDING_SLOTS(TAV_PENDING_ROW)};
#undef TAV_PENDING_ROW
const uint32_t PendingSlotRowCount = sizeof(PendingSlotRows) / sizeof(PendingSlotRows[0]);
