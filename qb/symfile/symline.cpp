// Record handler framework, line side: the pair index of the current line, tag lookups with read
// marks, and the line messages collected for the end-of-load summary.
#include "symfile/symline.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/log.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/records.h"
#include "console/messages.h"
#include "console/shell.h"
#include "symfile/messagebuf.h"
#include "kernel/tagtable.h"

namespace {

struct LineState {
    char** pairs[kSymMaxWords];  // slots of the tag words, sorted by tag once pairsSorted
    int pairCount = 0;
    bool sorted = false;  // the index below answers for indexedWords
    bool pairsSorted = false;
    bool unknownTag = false;  // a tag word of the indexed line is no tag of the table
    char** indexedWords = nullptr;  // the line the index was built for
    int indexedCount = 0;
    unsigned char readMarks[kSymMaxWords] = {0};
    int lastFound = 0;
};
LineState g_line;

struct MessageState {
    int32_t line = 0;
    bool collect = false;
    int32_t buffer = -1;
    bool boxWanted = false;
    bool issued = false;
    int64_t count = 0;
    int64_t errors = 0;
    // The last error line, and whether the message list took it (a full list takes nothing more).
    std::string lastError;
    bool lastErrorListed = false;
    std::string lastSummary;
    const char* commandKeyword = nullptr;  // a script command's handler runs: messages go to the console
    int64_t commandMessages = 0;           // messages told on the console so
    bool commandErrorsOnly = false;        // only error lines are told on the console
};
MessageState g_msg;

// Tags compare from the character after '<' on.
int CompareTags(const char* a, const char* b) {
    if (a[0] == 0 || b[0] == 0) return std::strcmp(a, b);
    return std::strcmp(a + 1, b + 1);
}

// CompareTags(a, b) == 0, byte by byte: a tag word found by its hash is nearly always the tag.
bool SameTag(const char* a, const char* b) {
    if (a[0] == 0 || b[0] == 0) return a[0] == b[0];
    for (size_t i = 1;; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
}

// An odd count from one on: the keyword and whole pairs.
bool IsPaired(int wordCount) { return wordCount >= 1 && (wordCount & 1) != 0; }

// Hash of a tag text from its second character on, the part the lookups compare: its length, its
// first and last four bytes, mixed once. Every tag word of a large file is hashed, and a chain of one
// multiplication per byte cost more than the rest of the lookup; texts that agree on these bytes
// are told apart by the comparison after the hash.
uint64_t TagHash(const char* text) {
    const char* p = text + 1;
    const size_t n = std::strlen(p);
    uint32_t head = 0;
    uint32_t tail = 0;
    if (n >= 4) {
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
    } else {
        std::memcpy(&head, p, n);
    }
    uint64_t h = (uint64_t{head} << 32 | tail) ^ (n * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// The tag table's texts by hash, each with the first id of its text (the texts compare from their
// second character on, so ids whose texts differ only in the first share a slot); a line's tag words
// are found here once, and lookups by id compare numbers.
struct TagIds {
    static constexpr unsigned kSlots = 2048;  // a power of two, well above SS_TAG_COUNT
    int16_t slotId[kSlots];
    uint64_t slotHash[kSlots];
    int16_t first[SS_TAG_COUNT];  // the first id of the same text
    int16_t nextSame[SS_TAG_COUNT];  // the next id of the same text; -1 after the last
    TagIds() {
        std::fill(std::begin(slotId), std::end(slotId), int16_t{-1});
        std::fill(std::begin(nextSame), std::end(nextSame), int16_t{-1});
        for (int id = 0; id < SS_TAG_COUNT; ++id) {
            const uint64_t h = TagHash(SSTagNames[id]);
            unsigned slot = static_cast<unsigned>(h) & (kSlots - 1);
            while (slotId[slot] >= 0 && CompareTags(SSTagNames[slotId[slot]], SSTagNames[id]) != 0)
                slot = (slot + 1) & (kSlots - 1);
            if (slotId[slot] < 0) {
                slotId[slot] = static_cast<int16_t>(id);
                slotHash[slot] = h;
            }
            first[id] = slotId[slot];
            if (first[id] != id) {
                int last = first[id];
                while (nextSame[last] >= 0) last = nextSame[last];
                nextSame[last] = static_cast<int16_t>(id);
            }
        }
    }
    // The first id of the word's text; -1 when no tag has it (and for the empty word).
    int Find(const char* word) const {
        if (word[0] == 0) return -1;
        const uint64_t h = TagHash(word);
        for (unsigned slot = static_cast<unsigned>(h) & (kSlots - 1); slotId[slot] >= 0; slot = (slot + 1) & (kSlots - 1))
            if (slotHash[slot] == h && SameTag(SSTagNames[slotId[slot]], word)) return slotId[slot];
        return -1;
    }
};
const TagIds& TheTagIds() {
    static const TagIds ids;
    return ids;
}

// Position of each tag id's last pair on the indexed line, valid where its stamp is the line's.
struct TagPositions {
    uint32_t stamp[SS_TAG_COUNT] = {};
    int16_t position[SS_TAG_COUNT];
    uint32_t current = 0;
    SymLineTags present;  // every id whose text the line carries as a tag
};
static_assert(SS_TAG_COUNT <= 64 * kSymLineTagWords, "SymLineTags holds every tag id");
TagPositions g_tags;

// The tag ids of the line last indexed in full, pair by pair, while the index still answers for
// them: the lines of a large file repeat their tags in the same places (a node's line per period, an
// arc's line), and a line whose tag words are those ids in the same places has the same positions
// and set of tags, so only its words are taken.
struct LastShape {
    int wordCount = 0;  // 0: none kept
    int16_t ids[kSymMaxWords];
};
LastShape g_shape;

bool KeepsLastShape(int wordCount, char** words) {
    if (wordCount != g_shape.wordCount) return false;
    int n = 0;
    for (int k = 1; k < wordCount; k += 2, ++n)
        if (!SameTag(SSTagNames[g_shape.ids[n]], words[k])) return false;
    n = 0;
    for (int k = 1; k < wordCount; k += 2) g_line.pairs[n++] = &words[k];
    g_line.pairCount = n;
    g_line.unknownTag = false;
    return true;
}

void FillPairs(int wordCount, char** words) {
    if (KeepsLastShape(wordCount, words)) {
        g_line.sorted = true;
        g_line.pairsSorted = false;
        g_line.indexedWords = words;
        g_line.indexedCount = wordCount;
        return;
    }
    g_shape.wordCount = 0;
    const TagIds& ids = TheTagIds();
    if (++g_tags.current == 0) {  // the stamps wrapped: none may look current
        std::fill(std::begin(g_tags.stamp), std::end(g_tags.stamp), 0u);
        g_tags.current = 1;
    }
    g_line.pairCount = 0;
    g_line.unknownTag = false;
    g_tags.present = SymLineTags{};
    for (int k = 1; k < wordCount && g_line.pairCount < kSymMaxWords; k += 2) {
        g_line.pairs[g_line.pairCount++] = &words[k];
        // In file order: a repeated tag ends with its last pair, as the sorted index finds it.
        const int id = ids.Find(words[k]);
        if (id < 0) g_line.unknownTag = true;
        if (id >= 0) {
            g_tags.stamp[id] = g_tags.current;
            g_tags.position[id] = static_cast<int16_t>(k);
            for (int same = id; same >= 0; same = ids.nextSame[same])
                g_tags.present.bits[same >> 6] |= uint64_t{1} << (same & 63);
        }
        g_shape.ids[g_line.pairCount - 1] = static_cast<int16_t>(id);
    }
    // Kept when every tag word is a tag of the table and every pair is in the index.
    if (!g_line.unknownTag && wordCount > 1 && 2 * g_line.pairCount + 1 == wordCount) g_shape.wordCount = wordCount;
    g_line.sorted = true;
    g_line.pairsSorted = false;
    g_line.indexedWords = words;
    g_line.indexedCount = wordCount;
}

// Lookups by a text outside the tag table search the pairs sorted by tag.
void SortPairs() {
    if (g_line.pairsSorted) return;
    std::stable_sort(g_line.pairs, g_line.pairs + g_line.pairCount,
                     [](char** a, char** b) { return CompareTags(*a, *b) < 0; });
    g_line.pairsSorted = true;
}

constexpr const char* kOldTags[][2] = {
    {"<phase>", "<period>"},
    {"<phasestodelay>", "<periodstodelay>"},
    {"<actualPercent>", "<actualParts>"},
    {"<minPercent>", "<minParts>"},
    {"<maxPercent>", "<maxParts>"},
};

// The last entry of the pair index whose tag equals the text; -1 when none.
int FindPairEntry(const char* tag) {
    SortPairs();
    char*** const begin = g_line.pairs;
    char*** const end = g_line.pairs + g_line.pairCount;
    auto hi = std::upper_bound(begin, end, tag,
                               [](const char* t, char** slot) { return CompareTags(t, *slot) < 0; });
    if (hi == g_line.pairs) return -1;
    --hi;
    return CompareTags(**hi, tag) == 0 ? static_cast<int>(hi - g_line.pairs) : -1;
}

void SetFilterBit(SymLineTagFilter* filter, uint64_t hash) {
    const unsigned bit = static_cast<unsigned>(hash >> 56);
    filter->bits[bit >> 6] |= uint64_t{1} << (bit & 63);
}

void Mark(int position) {
    if (position >= 0 && position < kSymMaxWords) g_line.readMarks[position] = 1;
}

}  // namespace

void SortTagPairs(int wordCount, char** words) {
    if (!IsPaired(wordCount)) {
        g_line.pairCount = 0;
        g_line.sorted = false;
        g_line.indexedWords = nullptr;
        return;
    }
    FillPairs(wordCount, words);
}

// True when no old tag is a tag of the table: a line whose tag words are all found there holds none.
bool OldTagsOutsideTable() {
    static const bool outside = [] {
        for (const auto& rename : kOldTags)
            if (TheTagIds().Find(rename[0]) >= 0) return false;
        return true;
    }();
    return outside;
}

void RenameOldTags(int wordCount, char** words) {
    if (!IsPaired(wordCount)) return;
    // Most lines: indexed just now, every tag word a tag of the table.
    if (g_line.sorted && g_line.indexedWords == words && g_line.indexedCount == wordCount && !g_line.unknownTag &&
        OldTagsOutsideTable())
        return;
    bool changed = false;
    for (const auto& rename : kOldTags) {
        // A line may carry an old tag more than once only when it repeats it; rename every copy.
        // Tags compare from their second character, as the lookups and the sort do.
        for (int k = 1; k < wordCount; k += 2) {
            if (words[k][0] != 0 && words[k][1] != rename[0][1]) continue;  // cheap test first
            if (CompareTags(words[k], rename[0]) == 0) {
                words[k] = const_cast<char*>(rename[1]);
                changed = true;
            }
        }
    }
    if (changed) FillPairs(wordCount, words);
}

void ClearReadMarks() {
    std::memset(g_line.readMarks, 0, sizeof g_line.readMarks);
    g_line.lastFound = 0;
    // A new command: the index of the previous one must not answer for it.
    g_line.sorted = false;
    g_line.indexedWords = nullptr;
}

bool IsWordRead(int position) {
    return position >= 0 && position < kSymMaxWords && g_line.readMarks[position] != 0;
}

bool EveryOddWordRead(int wordCount) {
    if (wordCount > kSymMaxWords) return false;
    for (int k = 1; k < wordCount; k += 2)
        if (g_line.readMarks[k] == 0) return false;
    return true;
}

void MarkWordRead(int position) { Mark(position); }

namespace {
// The value after the word at `found` into buffer, with both words marked read; null when there is none.
char* TakeFound(char* buffer, int wordCount, char** words, int found) {
    if (found < 1 || found + 1 >= wordCount) return nullptr;
    g_line.lastFound = found;
    Mark(found);
    Mark(found + 1);
    // Values are a few bytes long: a byte loop costs less than a length and a copy call.
    const char* value = words[found + 1];
    size_t length = 0;
    for (; length < kSymValueBufferSize - 1 && value[length] != 0; ++length) buffer[length] = value[length];
    buffer[length] = 0;
    return buffer;
}

// A caller that did not sort its own line gets it indexed now: the index never outlives its line.
void IndexPairedLine(int wordCount, char** words) {
    if (!g_line.sorted || g_line.indexedWords != words || g_line.indexedCount != wordCount)
        FillPairs(wordCount, words);
}
}  // namespace

char* GetTagValueByText(char* buffer, int wordCount, char** words, const char* tag) {
    buffer[0] = 0;
    int found = -1;
    if (IsPaired(wordCount)) {
        IndexPairedLine(wordCount, words);
        // Bisection only: a next-pair shortcut could pick another copy of a repeated tag.
        int entry = FindPairEntry(tag);
        if (entry >= 0) found = static_cast<int>(g_line.pairs[entry] - words);
    } else {
        for (int i = wordCount - 1; i >= 1; --i) {
            if (CompareTags(words[i], tag) == 0) {
                found = i;
                break;
            }
        }
    }
    return TakeFound(buffer, wordCount, words, found);
}

void SymBuildTagFilter(int wordCount, char** words, SymLineTagFilter* filter) {
    *filter = SymLineTagFilter{};
    // A paired line finds tags at the odd positions only; an unpaired one at any position from 1.
    const int stride = IsPaired(wordCount) ? 2 : 1;
    for (int k = 1; k < wordCount; k += stride) {
        // An empty word equals no tag (tags are never empty).
        if (words[k][0] != 0) SetFilterBit(filter, TagHash(words[k]));
    }
}

bool SymTagMayBePresent(const SymLineTagFilter& filter, uint32_t tagId) {
    static const auto hashes = [] {
        static uint64_t table[SS_TAG_COUNT];
        for (int i = 0; i < SS_TAG_COUNT; ++i) table[i] = SSTagNames[i][0] != 0 ? TagHash(SSTagNames[i]) : 0;
        return table;
    }();
    if (tagId >= static_cast<uint32_t>(SS_TAG_COUNT)) return false;
    if (SSTagNames[tagId][0] == 0) return true;  // compared whole: leave it to the lookup
    const unsigned bit = static_cast<unsigned>(hashes[tagId] >> 56);
    return (filter.bits[bit >> 6] >> (bit & 63) & 1) != 0;
}

bool SymGetLineTags(int wordCount, char** words, SymLineTags* tags) {
    if (!IsPaired(wordCount)) return false;
    IndexPairedLine(wordCount, words);
    *tags = g_tags.present;
    return true;
}

bool SymLineLacksTag(int wordCount, char** words, uint32_t tagId) {
    if (!IsPaired(wordCount) || tagId >= static_cast<uint32_t>(SS_TAG_COUNT)) return false;
    IndexPairedLine(wordCount, words);
    return !g_tags.present.Has(tagId);
}

int FindTagWordFromEnd(uint32_t tagId, int wordCount, char** words) {
    if (tagId >= static_cast<uint32_t>(SS_TAG_COUNT)) return FindWordFromEnd("", wordCount, words);
    const char* text = SSTagNames[tagId];
    if (text[0] == 0 || !IsPaired(wordCount)) return FindWordFromEnd(text, wordCount, words);
    IndexPairedLine(wordCount, words);
    // The index holds the last tag word of the text from its second character on; an exact one may
    // stand before a word with another first character: then the tag words are compared.
    const int id = TheTagIds().first[tagId];
    const int tagAt = g_tags.stamp[id] == g_tags.current ? g_tags.position[id] : -1;
    if (tagAt <= 0) return -1;
    if (words[tagAt][0] == text[0]) return tagAt;
    for (int i = tagAt - 2; i >= 1; i -= 2)
        if (words[i][0] == text[0] && std::strcmp(words[i], text) == 0) return i;
    return -1;
}

const char* SymLastFoundValue(int wordCount, char** words) {
    const int found = g_line.lastFound;
    return found >= 1 && found + 1 < wordCount ? words[found + 1] : nullptr;
}

bool GetTagText(std::string* text, int wordCount, char** words, uint32_t tagId) {
    char buffer[kSymValueBufferSize];
    text->clear();
    if (GetTagValue(buffer, wordCount, words, tagId) == nullptr) return false;
    const char* whole = SymLastFoundValue(wordCount, words);
    text->assign(whole != nullptr ? whole : buffer);
    return true;
}

char* GetTagValue(char* buffer, int wordCount, char** words, uint32_t tagId) {
    if (tagId >= static_cast<uint32_t>(SS_TAG_COUNT)) {
        buffer[0] = 0;
        return nullptr;
    }
    if (!IsPaired(wordCount)) return GetTagValueByText(buffer, wordCount, words, SSTagNames[tagId]);
    buffer[0] = 0;
    IndexPairedLine(wordCount, words);
    const int id = TheTagIds().first[tagId];
    const int found = g_tags.stamp[id] == g_tags.current ? g_tags.position[id] : -1;
    return TakeFound(buffer, wordCount, words, found);
}

int FindWordFromEnd(const char* word, int wordCount, char** words) {
    // Most words differ in their first two characters: compare those before calling strcmp.
    const char first = word[0];
    const char second = first != 0 ? word[1] : 0;
    for (int i = wordCount - 1; i >= 1; --i) {
        const char* w = words[i];
        if (w[0] != first || (first != 0 && w[1] != second)) continue;
        if (std::strcmp(w, word) == 0) return i;
    }
    return -1;
}

void RemoveTagPair(int* wordCount, char** words, uint32_t tagId) {
    const char* tag = tagId < static_cast<uint32_t>(SS_TAG_COUNT) ? SSTagNames[tagId] : "";
    for (int i = 0; i < *wordCount; ++i) {
        if (std::strcmp(words[i], tag) != 0) continue;
        int remove = i + 1 < *wordCount ? 2 : 1;
        for (int k = i; k + remove < *wordCount; ++k) words[k] = words[k + remove];
        *wordCount -= remove;
        return;
    }
    std::fprintf(stderr, "Couldn't remove data %s\n", tag);
}

namespace {
const char* TagText(uint32_t tagId) { return tagId < static_cast<uint32_t>(SS_TAG_COUNT) ? SSTagNames[tagId] : ""; }

bool IsTagWord(const char* word) {
    const size_t n = std::strlen(word);
    return n >= 2 && word[0] == '<' && word[n - 1] == '>';
}

bool TakeValue(char* buffer, char** words, int i) {
    if (IsTagWord(words[i + 1])) {
        buffer[0] = 0;
    } else {
        std::strncpy(buffer, words[i + 1], kSymTagValueBufferSize - 1);
        buffer[kSymTagValueBufferSize - 1] = 0;
    }
    return true;
}

// Removes `remove` words from position i on (fewer at the end) and ends the list with a null word.
void RemoveWords(int* wordCount, char** words, int i, int remove) {
    if (i + remove > *wordCount) remove = *wordCount - i;
    for (int k = i; k + remove < *wordCount; ++k) words[k] = words[k + remove];
    *wordCount -= remove;
    words[*wordCount] = nullptr;
}
}  // namespace

bool FindTagValue(char* buffer, int wordCount, char** words, uint32_t tagId) {
    buffer[0] = 0;
    const char* tag = TagText(tagId);
    for (int i = 0; i < wordCount - 1; ++i)
        if (std::strcmp(words[i], tag) == 0) return TakeValue(buffer, words, i);
    return false;
}

bool FindTagValueFromEnd(char* buffer, int wordCount, char** words, uint32_t tagId) {
    buffer[0] = 0;
    const char* tag = TagText(tagId);
    for (int i = wordCount - 2; i >= 3; --i)
        if (std::strcmp(words[i], tag) == 0) return TakeValue(buffer, words, i);
    return false;
}

void RemoveTagAndValue(char*, int* wordCount, char** words, uint32_t tagId) {
    const char* tag = TagText(tagId);
    for (int i = 1; i < *wordCount; ++i) {
        if (std::strcmp(words[i], tag) != 0) continue;
        RemoveWords(wordCount, words, i, 2);
        return;
    }
    std::fprintf(stderr, "Couldn't remove data %s\n", tag);
}

void RemoveTagWord(char*, int* wordCount, char** words, uint32_t tagId) {
    const char* tag = TagText(tagId);
    for (int i = 1; i < *wordCount; ++i) {
        if (std::strcmp(words[i], tag) != 0) continue;
        RemoveWords(wordCount, words, i, 1);
        return;
    }
    std::fprintf(stderr, "Couldn't remove data %s\n", tag);
}

void SetBucketStatusFromArgs(void* object, int wordCount, char** words, char* buffer) {
    if (object == nullptr || !ObjDerivesFrom(object, ClassBucket)) return;
    auto* bucket = static_cast<Bucket*>(object);
    const uint32_t entries = GetLPIndexTable(static_cast<LoadSave*>(object)->classId).count;
    if (entries == 0) {
        LSFreeString(bucket->name);
        bucket->name = nullptr;
        return;
    }
    if (!FindTagValue(buffer, wordCount, words, Tag_stat)) {
        SymReportMissingTag(SSTagNames[Tag_stat]);
        return;
    }
    std::string text(entries, '0');
    for (uint32_t k = 0; k < entries && buffer[k] != 0; ++k) text[k] = buffer[k];
    LSSetString(&bucket->name, text.c_str());
}

char* TrimSpaces(char* text) {
    if (text == nullptr || *text == 0) return text;
    auto space = [](unsigned char c) { return c < 128 && (c == ' ' || (c >= '\t' && c <= '\r')); };
    while (*text && space(static_cast<unsigned char>(*text))) ++text;
    size_t n = std::strlen(text);
    while (n > 0 && space(static_cast<unsigned char>(text[n - 1]))) text[--n] = 0;
    return text;
}

// Line messages --------------------------------------------------------------------------------------

void SymLineMessage(const char* message, bool isError) {
    std::string text = "line " + std::to_string(g_msg.line) + (isError ? " - error: " : " - warning: ") +
                       (message != nullptr ? message : "") + "\n";
    LogPuts(text.c_str());
    // The map symbol tag of old files is dropped quietly: it only reaches the log.
    const bool quiet = message != nullptr && std::strcmp(message, "Tag \"<symbol>\" is not recognized.") == 0;
    bool listed = false;
    if (g_msg.collect && g_msg.buffer >= 0 && !quiet) listed = AppendMessage(g_msg.buffer, text.c_str());
    if (!quiet) g_msg.boxWanted = true;
    if (g_msg.commandKeyword != nullptr && !quiet && (isError || !g_msg.commandErrorsOnly)) {
        std::fprintf(ConsoleOut(), "%s: %s%s\n", g_msg.commandKeyword, isError ? "error: " : "warning: ",
                     message != nullptr ? message : "");
        ++g_msg.commandMessages;
    }
    g_msg.issued = true;
    ++g_msg.count;
    if (isError) {
        ++g_msg.errors;
        g_msg.lastError = text;
        g_msg.lastErrorListed = listed;
    }
}

SymCommandMessages::SymCommandMessages(const char* keyword) : SymCommandMessages(keyword, false) {}

SymCommandMessages::SymCommandMessages(const char* keyword, bool errorsOnly)
    : previousKeyword_(g_msg.commandKeyword),
      previousErrorsOnly_(g_msg.commandErrorsOnly),
      startCount_(g_msg.commandMessages) {
    g_msg.commandKeyword = keyword != nullptr ? keyword : "";
    g_msg.commandErrorsOnly = errorsOnly;
}

SymCommandMessages::~SymCommandMessages() {
    g_msg.commandKeyword = previousKeyword_;
    g_msg.commandErrorsOnly = previousErrorsOnly_;
}

bool SymCommandMessages::issued() const { return g_msg.commandMessages != startCount_; }

int SymCommandMessages::result(int handlerResult) const {
    if (handlerResult == 0) return 0;
    return issued() ? CommandFailure(handlerResult) : handlerResult;
}

void SymLineMessageF(bool isError, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SymLineMessage(text, isError);
}

void SymReportMissingTag(const char* tagText) { SymLineMessageF(false, "%s must be specified.", tagText); }

void SymCannotFind(const char* name, const char* identifier) {
    if (identifier != nullptr && identifier[0] != 0)
        SymLineMessageF(false, "Cannot find %s, %s.", name, identifier);
    else
        SymLineMessageF(false, "Cannot find %s.", name);
}

void SymBeginLoadMessages() {
    if (g_msg.buffer >= 0) FreeMessageBuffer(g_msg.buffer);
    g_msg.buffer = NewMessageBuffer();
    g_msg.lastSummary.clear();
    g_msg.collect = true;
    g_msg.boxWanted = false;
    g_msg.issued = false;
    g_msg.lastError.clear();
    g_msg.lastErrorListed = false;
}

void SymAppendLoadText(const char* text) {
    if (g_msg.buffer >= 0) AppendMessage(g_msg.buffer, text);
}

int64_t SymLineMessageCount() { return g_msg.count; }

int64_t SymLineErrorCount() { return g_msg.errors; }

void SymListLastErrorBeyondLimit() {
    if (!g_msg.collect || g_msg.buffer < 0 || g_msg.lastError.empty() || g_msg.lastErrorListed) return;
    AppendMessageBeyondLimit(g_msg.buffer, g_msg.lastError.c_str());
    g_msg.lastErrorListed = true;
}

bool SymLoadMessagesIssued() { return g_msg.issued; }

void SymShowLoadMessages(bool show) {
    if (show) {
        const bool has = g_msg.buffer >= 0 && HasMessages(g_msg.buffer);
        g_msg.lastSummary = has ? GetMessageText(g_msg.buffer) : "Unknown error on SymLoad.";
        if (g_msg.boxWanted)
            ShowMessageDialog(nullptr, kMessageCritical, g_msg.lastSummary.c_str(), nullptr, nullptr, nullptr, nullptr,
                              kMessageDefaultOk, false);
        else
            LogPuts(g_msg.lastSummary.c_str());
    }
    if (g_msg.buffer >= 0) FreeMessageBuffer(g_msg.buffer);
    g_msg.buffer = -1;
    g_msg.boxWanted = false;
    g_msg.collect = false;
}

void SymLogLoadMessages() {
    g_msg.lastSummary = g_msg.buffer >= 0 ? GetMessageText(g_msg.buffer) : "";
    LogPuts(g_msg.lastSummary.c_str());
    if (g_msg.buffer >= 0) FreeMessageBuffer(g_msg.buffer);
    g_msg.buffer = -1;
    g_msg.boxWanted = false;
    g_msg.collect = false;
}

int32_t SymCurrentLine() { return g_msg.line; }
void SymSetCurrentLine(int32_t line) { g_msg.line = line; }
const char* SymLastLoadSummary() { return g_msg.lastSummary.c_str(); }
