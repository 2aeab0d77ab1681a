// "addfindquery": a find query's name, its object class and its match record's fields (and those of
// the record's first bucket) in their match form.
#include "symfile/symfindqueries.h"

#include <cstring>
#include <string>

#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/nodeclasses.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symrecords_int.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {

// Puts the match variant in force for a scope, the standard one back afterwards.
struct MatchFields {
    MatchFields() { UseMatchFieldList(); }
    // Goes back to the standard list whatever was in force before, so a scope nested in another
    // would end the outer one's variant early.
    ~MatchFields() { UseStandardFieldList(); }
};

}  // namespace

// GetBucketList yields the address of the link to the first bucket, hence the dereference: a list
// without buckets gives null, like a null record or a failed call.
Bucket* QueryRecordFirstBucket(LoadSave* record) {
    BucketList list{};
    return record != nullptr && GetBucketList(record, &list) ? *list.first : nullptr;
}

void CheckUnrecognizedQueryTags(LoadSave* record, int wordCount, char** words, const char* const* ownTags,
                                int ownCount) {
    if (record == nullptr) return;
    // SymAddFindQuery calls this with the record already relabelled; this scope then finds no Node
    // label, changes nothing and leaves the restoring to the caller's scope.
    QueryRecordAsWorking working(record);
    // Tags stand at the odd places, each followed by its value: with a wordCount of 5, words 1 and
    // 3 are checked.
    for (int i = 1; i < wordCount; i += 2) {
        const char* tag = words[i];
        // IsWordRead tells only what has been read so far, so the record's and its bucket's fields
        // must be read before this check.
        if (tag == nullptr || IsWordRead(i) || MatchChangeRecordHasTag(record, tag)) continue;
        bool own = std::strcmp(tag, SSTagNames[Tag_stat]) == 0 || std::strcmp(tag, SSTagNames[Tag_riskCostChanged]) == 0;
        for (int k = 0; k < ownCount && !own; ++k) own = ownTags[k] != nullptr && std::strcmp(tag, ownTags[k]) == 0;
        if (!own) SymLineMessageF(false, "Tag <%.349s> is not recognized.", tag);
    }
}

void SymWriteFindQueries(SaveFileManager* manager, Root* root) {
    if (root == nullptr) return;
    for (MatchChange* q = root->matchFirst; q != nullptr; q = reinterpret_cast<MatchChange*>(q->base.next)) {
        SymPuts("addfindquery", manager);
        if (q->name != nullptr && q->name[0] != 0) {
            // A double quote would end the quoted name early: it is written as a single quote.
            SymPutTagValue(manager, SSTagNames[Tag_findQueryName], symrec::SingleQuotesOnly(q->name).c_str(), true);
        }
        // A class id outside the table writes no type tag, and SymAddFindQuery skips a line
        // without one.
        const char* className = q->objectClass >= 0 && q->objectClass < ClassCount ? LSTable()[q->objectClass].name : nullptr;
        if (className != nullptr && className[0] != 0) SymPutTagValue(manager, SSTagNames[Tag_type], className, true);
        if (q->matchRecord != nullptr) {
            MatchFields variant;
            QueryRecordAsWorking working(q->matchRecord);
            WriteBucketStat(manager, q->matchRecord);
            SymWriteFields(manager, q->matchRecord, 0, SymFieldCount(q->matchRecord), false);
            // The bucket's fields follow on the same line; the reader offers the whole line's
            // words to the record and then to the bucket.
            if (Bucket* b = QueryRecordFirstBucket(q->matchRecord)) {
                WriteBucketStat(manager, b);
                SymWriteFields(manager, b, 0, SymFieldCount(b), false);
            }
        }
        SymPutc('\n', manager);
    }
}

bool SymAddFindQuery(Root* root, int wordCount, char** words) {
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_type) == nullptr) {
        SymReportMissingTag(SSTagNames[Tag_type]);
        return true;
    }
    int32_t classId = FindNodeClassByName(value);
    // The node class look-up does not cover arcs, so a failed one is compared with the arc class's
    // name before the type counts as unknown.
    if (classId < 0) {
        if (std::strcmp(value, LSTable()[ClassArc].name) != 0) {
            SymLineMessage("Unknown object type in query.", true);
            return false;
        }
        classId = ClassArc;
    }
    // The buffer that held the type is handed over for the name, so the class must be resolved by
    // now.
    const char* const name = symrec::RequiredName(value, wordCount, words, Tag_findQueryName);
    if (name == nullptr) return true;
    MatchChange* query = CreateMatchChange(name, classId);
    if (query == nullptr) return true;
    if (query->matchRecord != nullptr) {
        MatchFields variant;
        QueryRecordAsWorking working(query->matchRecord);
        SymReadFields(query->matchRecord, wordCount, words, 0, SymFieldCount(query->matchRecord));
        if (Bucket* b = QueryRecordFirstBucket(query->matchRecord)) SymReadFields(b, wordCount, words, 0, SymFieldCount(b));
        static const char* const kOwnTags[] = {SSTagNames[Tag_findQueryName], SSTagNames[Tag_type]};
        CheckUnrecognizedQueryTags(query->matchRecord, wordCount, words, kOwnTags, 2);
    }
    // Appending at the tail keeps the queries in the order of their lines, which is the order
    // SymWriteFindQueries walks them.
    PushBackLink(reinterpret_cast<LoadSave**>(&root->matchFirst), reinterpret_cast<LoadSave**>(&root->matchLast),
                 &query->base.base);
    return true;
}
