// Helpers shared by the record handlers (nodes, attach points, arcs, root, units, currencies): the
// owned-text replacement, the writers' form of a name, the ids of lines, the bucket-line writing and
// the script-command run, and the list steps, class ids and message texts they all use.
#pragma once

#include <QtCore/QCoreApplication>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/periods.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace symrec {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Text trimmed of white space at both ends.
inline std::string Trimmed(const char* text) {
    if (text == nullptr) return std::string();
    const char* begin = text;
    while (IsSpace(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsSpace(end[-1])) --end;
    return std::string(begin, end);
}

// The text (null as empty) with each double quote turned into a single quote, so that it can stand
// between double quotes; not trimmed.
inline std::string SingleQuotesOnly(const char* text) {
    std::string value = text != nullptr ? text : "";
    for (char& c : value)
        if (c == '"') c = '\'';
    return value;
}

// A name as the writers put it between double quotes: the field writer's quoted text (trimmed, a
// double quote inside turned into a single quote), so the reader never loses the rest of the line.
inline std::string Quotable(const char* text) {
    std::string scratch;
    return std::string(SymQuotedText(text, scratch));
}

// An id as given on a line, trimmed of white space in its buffer: null for an absent, empty, blank or
// "undefined" value.
inline const char* GivenId(char* value) {
    if (value == nullptr) return nullptr;
    value = TrimSpaces(value);
    return *value == 0 || std::strcmp(value, "undefined") == 0 ? nullptr : value;
}

// One required tag of a record and the buffer (kSymValueBufferSize bytes) its value goes to.
struct RequiredTag {
    char* buffer;
    uint32_t tag;
};

// Reads the required tags in their order. False, with "<tag> must be specified.", at the first one
// the line lacks.
inline bool ReadRequiredTags(int wordCount, char** words, std::initializer_list<RequiredTag> tags) {
    for (const RequiredTag& r : tags) {
        if (GetTagValue(r.buffer, wordCount, words, r.tag) == nullptr) {
            SymReportMissingTag(SSTagNames[r.tag]);
            return false;
        }
    }
    return true;
}

// A required name, trimmed in its buffer as saves write it; null, with "<tag> must be specified.",
// when the line lacks it or gives it blank (such an object would be saved without a name).
inline const char* RequiredName(char* buffer, int wordCount, char** words, uint32_t tag) {
    const char* name = GetTagValue(buffer, wordCount, words, tag) != nullptr ? TrimSpaces(buffer) : nullptr;
    if (name != nullptr && *name != 0) return name;
    SymReportMissingTag(SSTagNames[tag]);
    return nullptr;
}

// A required name tag with its optional id tag, as the attach point records name a node or a commodity.
struct NamedKey {
    NamedKey() = default;
    NamedKey(const NamedKey&) = delete;  // id points into idBuffer
    NamedKey& operator=(const NamedKey&) = delete;
    std::string name;          // trimmed
    const char* id = nullptr;  // as GivenId gives it
    char idBuffer[kSymValueBufferSize];
};

// Reads the name tag and the id tag of a line into key. False, with "<tag> must be specified.", when
// the line lacks the name tag; the id is then not read.
inline bool ReadNamedKey(int wordCount, char** words, uint32_t nameTag, uint32_t idTag, NamedKey* key) {
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, nameTag) == nullptr) {
        SymReportMissingTag(SSTagNames[nameTag]);
        return false;
    }
    key->name = Trimmed(value);
    key->id = GivenId(GetTagValue(key->idBuffer, wordCount, words, idTag));
    return true;
}

// Turns the revenue fields off while the bucket lines of one object are written, and on again
// however the writing ends.
class RevenueOffWhileSaving {
public:
    RevenueOffWhileSaving() { SetSymRevenueSwitch(false); }
    ~RevenueOffWhileSaving() { SetSymRevenueSwitch(true); }
    RevenueOffWhileSaving(const RevenueOffWhileSaving&) = delete;
    RevenueOffWhileSaving& operator=(const RevenueOffWhileSaving&) = delete;
};

// Ends one bucket line of a node or arc: the bucket's period, stat and fields, the newline and a
// progress step.
// periodName: the bucket's (GetBucketPeriodName).
inline void WriteBucketLineEnd(SaveFileManager* manager, void* bucket, char** periodName) {
    SymPutQuotedTagValue(manager, "<period>", periodName != nullptr ? *periodName : nullptr);
    WriteBucketStat(manager, bucket);
    SymWriteFields(manager, bucket, 0, SymFieldCount(bucket), false);
    SymPutc('\n', manager);
    SymSaveProgressStep();
}

// Runs a tag/value record for a script command: the words (keyword first) prepared as the reader
// prepares a command-file line, then the record on the current model (a console started without
// one gets a new, empty model, as a save or an import would make it). 1 when it went on, else 0.
template <class Handler>
int RunSortedRecord(Handler handler, int wordCount, char** words) {
    Root* root = CurrentOrNewModelRoot();
    ClearReadMarks();
    SortTagPairs(wordCount, words);
    RenameOldTags(wordCount, words);
    return handler(root, wordCount, words) ? 1 : 0;
}

}  // namespace symrec

// List steps, class ids and texts the record handlers share.
template <class T>
T* Next(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}
inline Bucket* NextBucket(const Bucket* bucket) { return reinterpret_cast<Bucket*>(bucket->base.base.next); }
inline Node* NextNode(Node* node) { return reinterpret_cast<Node*>(node->base.base.next); }
inline AttachLink* NextLink(AttachLink* link) { return reinterpret_cast<AttachLink*>(link->base.next); }
inline int32_t ClassOf(const void* object) { return static_cast<const LoadSave*>(object)->classId; }
// A walk callback that counts the objects it sees in *context (an int32_t).
inline int CountObject(void* context, void*) {
    ++*static_cast<int32_t*>(context);
    return 0;
}
// Marks a bucket that a record line filled.
constexpr uint32_t kBucketFilledFlag = kImportMark;
inline bool InReportMode() { return GraphModeManager::instance()->mode == kGraphModeReport; }
// A message text in the user's language, as UTF-8.
inline std::string Translated(const char* text) {
    return QCoreApplication::translate("QObject", text).toUtf8().toStdString();
}
// The text with its double quotes turned into single ones (null gives "").
inline std::string Unquoted(const char* text) {
    std::string value = text != nullptr ? text : "";
    for (char& c : value)
        if (c == '"') c = '\'';
    return value;
}
