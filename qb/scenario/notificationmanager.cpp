// The notification hub: one instance per process, forgotten when destroyed so that the next request
// makes a fresh one.
#include "scenario/notificationmanager.h"

namespace {
NotificationManager* g_hub = nullptr;
}

NotificationManager::NotificationManager() : QObject(nullptr) { setObjectName(QStringLiteral("notificationManager")); }

NotificationManager::~NotificationManager() {
    if (g_hub == this) g_hub = nullptr;
}

NotificationManager* NotificationManager::instance() {
    if (g_hub == nullptr) g_hub = new NotificationManager();
    return g_hub;
}
