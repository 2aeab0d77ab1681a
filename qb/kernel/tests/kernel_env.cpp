// Tracking allocators for the kernel tests and the once-only build of the runtime class table.
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "kernel/ls_int.h"
#include "kernel_test_util.h"

namespace {

// Wraps malloc, realloc and free for LSInit and keeps one registry of live objects and another of
// live blocks with their requested sizes. Each release looks its pointer up in its own registry,
// so a pointer made by the other allocator counts as a wrong free. KernelTable installs the
// functions, and the query helpers read the registries.
AllocStats g_stats;
std::unordered_set<void*>& Objects() {
    static auto* s = new std::unordered_set<void*>;
    return *s;
}
std::unordered_map<void*, size_t>& Blocks() {
    static auto* m = new std::unordered_map<void*, size_t>;
    return *m;
}

void* ObjAlloc(size_t n) {
    void* p = std::malloc(n);
    Objects().insert(p);
    ++g_stats.objAllocs;
    return p;
}
void ObjFree(void* p) {
    if (Objects().erase(p) == 0) ++g_stats.wrongFrees;
    ++g_stats.objFrees;
    std::free(p);
}
void* BlockAlloc(size_t n) {
    void* p = std::malloc(n);
    Blocks()[p] = n;
    ++g_stats.blockAllocs;
    return p;
}
// The old entry goes first because realloc may move the block. Neither blockAllocs nor blockFrees
// changes, even when old is null.
void* BlockRealloc(void* old, size_t n) {
    if (old && Blocks().erase(old) == 0) ++g_stats.wrongFrees;
    void* p = std::realloc(old, n);
    Blocks()[p] = n;
    return p;
}
void BlockFree(void* p) {
    if (Blocks().erase(p) == 0) ++g_stats.wrongFrees;
    ++g_stats.blockFrees;
    std::free(p);
}

}  // namespace

SysDesc* KernelTable() {
    // The static local runs LSInit once; later calls return the same table.
    static SysDesc* table = LSInit(SysDescList, ObjAlloc, ObjFree, BlockAlloc, BlockRealloc, BlockFree);
    return table;
}

AllocStats KernelStats() { return g_stats; }

size_t BlockSize(const void* p) {
    auto it = Blocks().find(const_cast<void*>(p));
    return it == Blocks().end() ? 0 : it->second;
}
bool IsLiveObject(const void* p) { return Objects().count(const_cast<void*>(p)) != 0; }
bool IsLiveBlock(const void* p) { return Blocks().count(const_cast<void*>(p)) != 0; }

char* OwnedString(const char* text) {
    KernelTable();
    return LSCopyString(text);
}
