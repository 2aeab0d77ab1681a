// The change-handler table: rows with a free list (the row freed last is reused first), growth by
// 128 rows, and a dispatch that re-reads the table after every call so handlers may register or
// unregister handlers (themselves included) while it runs.
#include "kernel/notify.h"

#include <cstdlib>

#include "kernel/ls.h"

namespace {

constexpr int32_t kGrowth = 128;

ChangeHandler* g_rows = nullptr;
int32_t g_used = 0;      // rows ever appended since the last clear; never given back
int32_t g_freeHead = 0;  // 0: no free row; else the negated id of the row freed last

void FreeRow(int32_t index) {
    ChangeHandler& row = g_rows[index];
    const int32_t id = row.id;
    row.id = g_freeHead;
    g_freeHead = -id;
    row.callback = nullptr;
    row.context = nullptr;
}

bool InUse(int32_t index) { return g_rows[index].id > 0; }

bool IsStructural(const void* object) {
    return ObjIsA(object, ClassNode) || ObjIsA(object, ClassSet) || ObjIsA(object, ClassPeriod) ||
           ObjIsA(object, ClassCommodity) || ObjIsA(object, ClassAttach);
}

}  // namespace

uint32_t RegisterChangeHandlerEx(uint32_t classId, ChangeCallback callback, void* context, uint32_t eventMask,
                                 uint32_t alsoStructural, uint32_t bound, uint8_t permanent) {
    if (eventMask == 0) return 0;
    int32_t index;
    if (g_freeHead != 0) {
        index = -g_freeHead - 1;
        g_freeHead = g_rows[index].id;
    } else {
        if (g_used % kGrowth == 0) {
            auto* grown = static_cast<ChangeHandler*>(
                std::realloc(g_rows, sizeof(ChangeHandler) * static_cast<size_t>(g_used + kGrowth)));
            if (grown == nullptr) std::abort();
            g_rows = grown;
        }
        index = g_used++;
    }
    g_rows[index] = ChangeHandler{index + 1, classId, callback, context, eventMask, alsoStructural, bound, permanent};
    return static_cast<uint32_t>(index + 1);
}

uint32_t RegisterChangeHandler(uint32_t classId, ChangeCallback callback, void* context, uint32_t eventMask,
                               uint32_t alsoStructural) {
    return RegisterChangeHandlerEx(classId, callback, context, eventMask, alsoStructural, 1, 0);
}

void UnregisterChangeHandler(uint32_t id) {
    const int32_t index = static_cast<int32_t>(id) - 1;
    if (id == 0 || id > static_cast<uint32_t>(g_used) || !InUse(index) || g_rows[index].permanent) return;
    FreeRow(index);
}

void UnregisterPermanentChangeHandler(uint32_t id) {
    const int32_t index = static_cast<int32_t>(id) - 1;
    if (id == 0 || id > static_cast<uint32_t>(g_used) || !InUse(index)) return;
    FreeRow(index);
}

void UnregisterAllChangeHandlers() {
    for (int32_t i = 0; i < g_used; ++i)
        if (InUse(i) && !g_rows[i].permanent) FreeRow(i);
}

void ClearChangeHandlers() {
    UnregisterAllChangeHandlers();
    g_used = 0;
    // The free list links rows beyond the count now; new registrations start from row 0 again.
    g_freeHead = 0;
}

void NotifyObjChanged(void* object, uint32_t events, void* data) {
    if (object == nullptr) return;
    const ChangeEvent event{events, (events & ChangeFieldChanged) != 0 ? data : nullptr};
    const bool structural = IsStructural(object);
    const int32_t classId = static_cast<LoadSave*>(object)->classId;
    for (int32_t i = 0; i < g_used; ++i) {  // g_used and g_rows are read again for every row
        if (!InUse(i)) continue;
        const ChangeHandler& row = g_rows[i];
        if (row.bound != 0 && row.context == nullptr) {
            if (!row.permanent) FreeRow(i);
            continue;
        }
        if ((row.eventMask & events) == 0) continue;
        if (ClassIsA(classId, static_cast<int32_t>(row.classId)) || (row.alsoStructural != 0 && structural))
            row.callback(object, row.context, &event);
    }
}

void ChangeContextDestroyed(void* context) {
    if (context == nullptr) return;
    for (int32_t i = 0; i < g_used; ++i)
        if (InUse(i) && g_rows[i].bound != 0 && g_rows[i].context == context) g_rows[i].context = nullptr;
}

std::vector<void*> ChangeHandlerContexts(ChangeCallback callback) {
    std::vector<void*> contexts;
    for (int32_t i = 0; i < g_used; ++i)
        if (InUse(i) && g_rows[i].callback == callback && !(g_rows[i].bound != 0 && g_rows[i].context == nullptr))
            contexts.push_back(g_rows[i].context);
    return contexts;
}

int32_t ChangeHandlerCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_used; ++i)
        if (InUse(i)) ++n;
    return n;
}
