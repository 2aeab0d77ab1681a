// For tests: the model roots alive, counted from the add and delete notices CreateModelRoot and
// DestroyModelRoot send (a permanent handler, so that a load's handler reset keeps it).
#pragma once

#include <cstdint>

#include "kernel/classids.h"
#include "kernel/notify.h"

class LiveRoots {
public:
    LiveRoots() {
        id_ = RegisterChangeHandlerEx(ClassRoot, &Count, this, ChangeObjAdded | ChangeObjDeleted, 0, 0, 1);
    }
    ~LiveRoots() { UnregisterPermanentChangeHandler(id_); }
    LiveRoots(const LiveRoots&) = delete;
    LiveRoots& operator=(const LiveRoots&) = delete;
    // Made less destroyed since this counter was made.
    int count() const { return live_; }

private:
    static void Count(void*, void* self, const ChangeEvent* event) {
        static_cast<LiveRoots*>(self)->live_ += (event->events & ChangeObjAdded) != 0 ? 1 : -1;
    }
    uint32_t id_ = 0;
    int live_ = 0;
};
