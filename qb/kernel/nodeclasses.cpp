// The node class registry built from the runtime class table at start-up, and its lookups.
#include "kernel/nodeclasses.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/ls.h"

namespace {

// Rows of the runtime class table, one list by name and one by id.
std::vector<const SysDesc*> g_byName;
std::vector<const SysDesc*> g_byId;
bool g_isNode[ClassCount] = {};  // by class id, for the lookups of every loaded record
bool g_built = false;

void EnsureBuilt() {
    if (!g_built) InitNodeClassRegistry();
}

}  // namespace

void InitNodeClassRegistry() {
    const SysDesc* classes = LSTable();
    if (g_built || !classes) return;
    for (int32_t id = 0; id < ClassCount; ++id)
        if (ClassIsA(id, ClassNode)) {
            g_byId.push_back(&classes[id]);
            if (classes[id].classId == static_cast<uint32_t>(id)) g_isNode[id] = true;
        }
    g_byName = g_byId;
    // strcmp compares as unsigned bytes.
    std::stable_sort(g_byName.begin(), g_byName.end(),
                     [](const SysDesc* a, const SysDesc* b) { return std::strcmp(a->name, b->name) < 0; });
    g_built = true;
}

bool IsNodeClass(int32_t classId) {
    EnsureBuilt();
    return classId >= 0 && classId < ClassCount && g_isNode[classId];
}

int32_t FindNodeClassByName(const char* name) {
    EnsureBuilt();
    if (!name) return -1;
    // A model file names the same few classes line after line: the last name found answers first.
    thread_local char lastName[32] = {0};
    thread_local int32_t lastClass = -1;
    if (lastClass >= 0 && name[0] == lastName[0] && std::strcmp(name, lastName) == 0) return lastClass;
    const size_t length = std::strlen(name);
    size_t lo = 0, hi = g_byName.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = std::strcmp(name, g_byName[mid]->name);
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid + 1;
        else {
            const auto classId = static_cast<int32_t>(g_byName[mid]->classId);
            if (length < sizeof lastName) {
                std::memcpy(lastName, name, length + 1);
                lastClass = classId;
            }
            return classId;
        }
    }
    return -1;
}

int32_t FindNodeClassByLabel(const char* label) {
    EnsureBuilt();
    if (!label) return -1;
    const QString text = QString::fromUtf8(label);
    for (const SysDesc* row : g_byId)
        if (QCoreApplication::translate("QObject", row->name) == text) return static_cast<int32_t>(row->classId);
    return -1;
}

int32_t GetNodeClassAt(int32_t index) {
    EnsureBuilt();
    if (index < 0 || index >= static_cast<int32_t>(g_byId.size())) return -1;
    return static_cast<int32_t>(g_byId[static_cast<size_t>(index)]->classId);
}

int32_t GetNodeClassCount() {
    EnsureBuilt();
    return static_cast<int32_t>(g_byId.size());
}
