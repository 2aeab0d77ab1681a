// The string-keyed skip list with its shared search path and level generator.
#include "console/skiplist.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps string keys in order in linked lists stacked by level, where a null node stands for the
// head. A lookup, insertion or removal searches from the top level down and leaves its path in one
// process-wide array; linking and unlinking then read that array. No other search, even on another
// list, may come between a search and the step that uses its path.
constexpr uint32_t kGeneratorStart = 0xBBD7F646u;

// Shared by every list: the last node before the key on each level (null: the head), filled by
// each search and used by the insertion or removal that made it.
SkipListNode* g_path[kSkipListMaxLevels];
uint32_t g_generator = kGeneratorStart;

SkipListNode*& NextOf(SkipList* list, SkipListNode* node, int level)
{
    return node ? node->next[level] : list->levels[level];
}

// Returns the node holding the key, or null; fills the search path.
SkipListNode* Search(SkipList* list, const char* key)
{
    // Levels not yet in use get the head as predecessor, so a node taller than the list links in
    // there.
    for (int l = list->levelCount; l < kSkipListMaxLevels; ++l)
        g_path[l] = nullptr;
    SkipListNode* at = nullptr;
    // The walk goes on from the same node one level down, not from the head.
    for (int l = list->levelCount - 1; l >= 0; --l) {
        SkipListNode* next;
        while ((next = NextOf(list, at, l)) && SkipListCompareKeys(next->key, key) < 0)
            at = next;
        g_path[l] = at;
    }
    SkipListNode* candidate = list->levelCount > 0 ? NextOf(list, g_path[0], 0) : nullptr;
    return candidate && std::strcmp(candidate->key, key) == 0 ? candidate : nullptr;
}

// Each pair of zero bits at the top adds a level; the first set bit ends the draw and remixes the
// state. The start value has its top bit set, giving level 1 and state 0x77AFEC23; the next draw
// shifts once, meets a set bit and gives 1 again.
int DrawLevel()
{
    int level = 1;
    for (;;) {
        if (g_generator & 0x80000000u)
            break;
        g_generator <<= 1;
        if (g_generator & 0x80000000u)
            break;
        g_generator <<= 1;
        if (++level == kSkipListMaxLevels)
            return level;
    }
    g_generator = ((g_generator ^ 0x57u) << 1) | 1u;
    return level;
}

// Needs the path of a search for this node's key. The list's level count stays as it is.
void Unlink(SkipList* list, SkipListNode* node)
{
    for (int l = node->level - 1; l >= 0; --l) {
        SkipListNode*& link = NextOf(list, g_path[l], l);
        if (link == node)
            link = node->next[l];
    }
    std::free(node);
    --list->count;
}

} // namespace

int SkipListCompareKeys(const char* a, const char* b)
{
    for (int i = 0;; ++i) {
        int ca, cb;
        if (i < 4) {
            ca = static_cast<signed char>(a[i]);
            cb = static_cast<signed char>(b[i]);
        } else {
            ca = static_cast<unsigned char>(a[i]);
            cb = static_cast<unsigned char>(b[i]);
        }
        // Tested before the byte values: "a" comes before "a" plus byte 0xE4, though 0 is greater
        // than the signed value -28.
        if (a[i] == '\0' || b[i] == '\0') {
            if (a[i] == b[i])
                return 0;
            return a[i] == '\0' ? -1 : 1;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

SkipList* SkipListCreate()
{
    return static_cast<SkipList*>(std::calloc(1, sizeof(SkipList)));
}

void SkipListDestroy(SkipList* list)
{
    if (!list)
        return;
    SkipListNode* node = list->levels[0];
    while (node) {
        SkipListNode* next = node->next[0];
        std::free(node);
        node = next;
    }
    std::free(list);
}

intptr_t SkipListFind(SkipList* list, const char* key)
{
    SkipListNode* node = Search(list, key);
    return node ? node->value : 0;
}

bool SkipListInsert(SkipList* list, const char* key, intptr_t value)
{
    if (value == 0)
        return false;
    SkipListNode* found = Search(list, key);
    if (found) {
        // With an equal value the old node stays, and so does its old key pointer; the new key is
        // not stored.
        if (found->value == value)
            return true;
        Unlink(list, found);
        Search(list, key);
    }
    int level = DrawLevel();
    size_t size = offsetof(SkipListNode, next) + sizeof(SkipListNode*) * static_cast<size_t>(level);
    auto* node = static_cast<SkipListNode*>(std::malloc(size));
    if (!node)
        std::abort();
    node->key = key;
    node->value = value;
    node->level = static_cast<int16_t>(level);
    if (level > list->levelCount)
        list->levelCount = level;
    for (int l = level - 1; l >= 0; --l) {
        SkipListNode*& link = NextOf(list, g_path[l], l);
        node->next[l] = link;
        link = node;
    }
    ++list->count;
    return true;
}

bool SkipListRemove(SkipList* list, const char* key)
{
    SkipListNode* node = Search(list, key);
    if (!node)
        return false;
    Unlink(list, node);
    return true;
}

void SkipListResetGeneratorForTests()
{
    g_generator = kGeneratorStart;
}
