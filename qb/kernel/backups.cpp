// Replace backups: the process-wide list of object copies that an undo swaps with the objects. The
// objects of the records are also kept in a multimap, so the object system can tell a record that its
// object went away (a deletion after the replace) without walking the list.
#include "kernel/backups.h"

#include <unordered_map>

#include "kernel/delete.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"

namespace {

ObjBackup* g_first = nullptr;
std::unordered_multimap<const void*, ObjBackup*> g_byObject;

void Track(ObjBackup* b) {
    if (b->object != nullptr) g_byObject.emplace(b->object, b);
}

void Untrack(ObjBackup* b) {
    if (b->object == nullptr) return;
    auto [from, to] = g_byObject.equal_range(b->object);
    for (auto it = from; it != to; ++it)
        if (it->second == b) {
            g_byObject.erase(it);
            return;
        }
}

// The fields are those of the standard table, whatever variant the caller has in force.
void BackupCopyFields(LoadSave* target, LoadSave* source) {
    PushFieldList();
    UseStandardFieldList();
    CopyObjFields(target, source, false);
    PopFieldList();
}

bool IsBlockObject(const LoadSave* object) {
    return object != nullptr && (ObjIsA(object, ClassBlock) || ObjIsA(object, ClassBlockBkt));
}

}  // namespace

ObjBackup* MakeObjBackup(LoadSave* object) {
    if (object == nullptr) return nullptr;
    LoadSave* copy = LSCreateObj(LSTable(), object->classId);
    if (copy == nullptr) return nullptr;
    BackupCopyFields(copy, object);
    return new ObjBackup{object, copy, nullptr};
}

void FreeObjBackup(ObjBackup* backup) {
    if (backup == nullptr) return;
    LoadSave* copy = backup->copy;
    backup->copy = nullptr;
    delete backup;
    if (copy != nullptr) LSDeleteObj(LSTable(), copy, nullptr);
}

void PushObjBackup(ObjBackup* backup) {
    if (backup == nullptr) return;
    backup->next = g_first;
    g_first = backup;
    Track(backup);
}

void ClearObjBackups() {
    ObjBackup* b = g_first;
    g_first = nullptr;
    g_byObject.clear();
    while (b != nullptr) {
        ObjBackup* next = b->next;
        FreeObjBackup(b);
        b = next;
    }
}

void DropBlockBackups() {
    ObjBackup** place = &g_first;
    while (*place != nullptr) {
        ObjBackup* b = *place;
        if (!IsBlockObject(b->object)) {
            place = &b->next;
            continue;
        }
        *place = b->next;
        Untrack(b);
        FreeObjBackup(b);
    }
}

bool RestoreObjBackups() {
    if (g_first == nullptr) return false;
    ObjBackup* b = g_first;
    g_first = nullptr;
    g_byObject.clear();
    while (b != nullptr) {
        ObjBackup* next = b->next;
        // A record whose object was released has nothing to restore into.
        if (b->object != nullptr) {
            PushObjBackup(MakeObjBackup(b->object));
            BackupCopyFields(b->object, b->copy);
        }
        FreeObjBackup(b);
        b = next;
    }
    return true;
}

size_t CountObjBackups() {
    size_t n = 0;
    for (ObjBackup* b = g_first; b != nullptr; b = b->next) ++n;
    return n;
}

void ForgetReleasedObject(const void* object) {
    if (g_byObject.empty()) return;
    auto [from, to] = g_byObject.equal_range(object);
    if (from == to) return;
    for (auto it = from; it != to; ++it) it->second->object = nullptr;
    g_byObject.erase(from, to);
}
