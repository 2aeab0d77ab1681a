// Change notification: views register handlers per class and event; model code announces field
// changes, additions and deletions with NotifyObjChanged.
#pragma once

#include <cstdint>
#include <vector>

enum ChangeEventBits : uint32_t {
    ChangeFieldChanged = 1,
    ChangeObjAdded = 2,
    ChangeObjAboutToBeDeleted = 4,
    ChangeObjDeleted = 8,
};

// Handed to a handler, built afresh for each notification.
struct ChangeEvent {
    uint32_t events;
    void* data;  // with ChangeFieldChanged: the changed field's address (or null); else null
};

using ChangeCallback = void (*)(void* object, void* context, const ChangeEvent* event);

// A row of the handler table. A row is in use exactly when id is positive; a free row holds the
// free-list link there (0 or a negated id).
struct ChangeHandler {
    int32_t id;
    uint32_t classId;
    ChangeCallback callback;
    void* context;
    uint32_t eventMask;
    uint32_t alsoStructural;  // also called for nodes, sets, periods, commodities, attach points
    uint32_t bound;           // lives only as long as its context
    uint8_t permanent;        // never removed by the unregister operations
};

// 0 when eventMask is 0 (nothing registered); otherwise the id, reusing the row freed last.
uint32_t RegisterChangeHandlerEx(uint32_t classId, ChangeCallback callback, void* context, uint32_t eventMask,
                                 uint32_t alsoStructural, uint32_t bound, uint8_t permanent);
// Bound, not permanent.
uint32_t RegisterChangeHandler(uint32_t classId, ChangeCallback callback, void* context, uint32_t eventMask,
                               uint32_t alsoStructural);
void UnregisterChangeHandler(uint32_t id);
void UnregisterAllChangeHandlers();
// Removes a permanent row too (its owner goes away: the GUI's teardown).
void UnregisterPermanentChangeHandler(uint32_t id);
// Frees every non-permanent row and forgets all rows: no handler at all is called afterwards.
void ClearChangeHandlers();
void NotifyObjChanged(void* object, uint32_t events, void* data);

// The liveness check of bound handlers: a context object that goes away without unregistering
// calls this; its bound rows are then dropped at the next notification without being called (the
// kernel never reads the context itself). Permanent rows are passed over from then on.
void ChangeContextDestroyed(void* context);

// The contexts of the rows in use that call the callback, in table order (rows whose context went
// away left out).
std::vector<void*> ChangeHandlerContexts(ChangeCallback callback);

// Rows in use (for tests and dumps).
int32_t ChangeHandlerCount();
