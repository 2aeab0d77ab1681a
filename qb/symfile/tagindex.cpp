// The per-class tag index: one string-keyed skip list per class, built on first use over the
// standard field table and kept for the life of the process, and the known-tag test built on it.
#include "symfile/tagindex.h"

#include <cstring>

#include "console/skiplist.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/tagtable.h"

namespace {
SkipList* g_tagIndex[ClassCount] = {};
}  // namespace

void BuildClassTagIndex(int32_t classId) {
    FieldClassEntry* standard = StandardFieldTables();
    if (classId < 0 || classId >= ClassCount || g_tagIndex[classId] != nullptr || standard == nullptr) return;
    SkipList* index = SkipListCreate();
    const FieldTable& t = *standard[classId].table;
    for (uint32_t i = 0; i < t.count; ++i) {
        const uint32_t tag = t.rows[i].tag < static_cast<uint32_t>(SS_TAG_COUNT) ? t.rows[i].tag : Tag_NULL;
        SkipListInsert(index, SSTagNames[tag], reinterpret_cast<intptr_t>(&t.rows[i]));
    }
    g_tagIndex[classId] = index;
}

const FieldDesc* FindFieldByTagText(int32_t classId, const char* tagText) {
    if (tagText == nullptr || std::strcmp(tagText, SSTagNames[Tag_NULL]) == 0) return nullptr;
    BuildClassTagIndex(classId);
    if (classId < 0 || classId >= ClassCount || g_tagIndex[classId] == nullptr) return nullptr;
    return reinterpret_cast<const FieldDesc*>(SkipListFind(g_tagIndex[classId], tagText));
}

bool IsKnownTag(int32_t classId, const char* word, const char* const* extraTags, int extraCount) {
    if (word == nullptr || word[0] != '<') return false;
    if (FindFieldByTagText(classId, word) != nullptr) return true;
    if (classId >= 0 && classId < ClassCount && LSTable() != nullptr && LSHasMethod(LSTable(), classId, SlotBucketClass)) {
        const LoadSave probe{classId, 0, nullptr, 0};  // slot 12 reads the class id only
        const int32_t bucketClass = GetObjBucketClass(&probe);
        if (bucketClass >= 0 && FindFieldByTagText(bucketClass, word) != nullptr) return true;
    }
    for (int i = 0; i < extraCount; ++i)
        if (extraTags[i] != nullptr && std::strcmp(extraTags[i], word) == 0) return true;
    return SSIsAlwaysAcceptedTag(word);
}
