// Node records of the command file: the "addnode" handler and the per-period bucket choice.
#include "symfile/symnodes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/textutil.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/validate.h"
#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"
#include "symfile/tagtable.h"

namespace {

constexpr size_t kNodeNameLimit = 255;
// Set on every bucket a command line has filled: the import mark.
constexpr uint32_t kBucketFilledFlag = kImportMark;

Bucket* NextBucket(Bucket* bucket) { return reinterpret_cast<Bucket*>(bucket->base.base.next); }

// The k-th bucket of a node belongs to the k-th period of the model.
Bucket* BucketForPeriod(Root* root, Node* node, Period* period) {
    Bucket* bucket = node->firstBucket;
    for (Period* p = root->firstPeriod; p != nullptr && bucket != nullptr;
         p = reinterpret_cast<Period*>(p->base.base.base.next), bucket = NextBucket(bucket))
        if (p == period) return bucket;
    return nullptr;
}

void ReplaceText(char*& slot, const char* value) {
    SymFreeOwnedString(slot);
    slot = SymCopyOwnedString(value);
}

void AddNodeToGraph(Graph* graph, Node* node) {
    Link& link = node->base.base;
    link.prev = nullptr;
    link.next = reinterpret_cast<LoadSave*>(graph->firstNode);
    if (graph->firstNode != nullptr) graph->firstNode->base.base.prev = reinterpret_cast<LoadSave*>(node);
    graph->firstNode = node;
    if (graph->lastNode == nullptr) graph->lastNode = node;
}

bool FillBucket(Node* node, Bucket* bucket, int wordCount, char** words) {
    SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket));
    ValidateObjCurrency(node);
    SetCurrencyWarningShown(true);
    UpdateRiskAdjustedCosts(node);
    bucket->base.flags |= kBucketFilledFlag;
    return true;
}

}  // namespace

bool SymSetNodeData(Root* root, Node* node, int wordCount, char** words, bool /*isNew*/) {
    SymReadFields(node, wordCount, words, 0, SymFieldCount(node));
    if (node->base.base.base.classId != ClassBlock) {
        // Map symbols of old files belong to nobody now: they reach neither buckets nor the tag check.
        for (uint32_t tag : {Tag_symbol, Tag_mapx, Tag_mapy})
            if (FindWordFromEnd(SSTagNames[tag], wordCount, words) > 0) RemoveTagPair(&wordCount, words, tag);
        SortTagPairs(wordCount, words);
    }
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_period) != nullptr) {
        Period* period = FindPeriodByExactName(root, value);
        Bucket* bucket = period != nullptr ? BucketForPeriod(root, node, period) : nullptr;
        if (bucket == nullptr) {
            SymCannotFind("<period>", value);
            return true;
        }
        return FillBucket(node, bucket, wordCount, words);
    }
    if (GetTagValue(value, wordCount, words, Tag_periodIndex) != nullptr) {
        if (!IsImportingFile()) {
            SymLineMessageF(true, "The %s tag is only valid while importing.", "<periodIndex>");
            return false;
        }
        Period* period = GetPeriodByNumber(root, std::atoi(value));
        Bucket* bucket = period != nullptr ? BucketForPeriod(root, node, period) : nullptr;
        if (bucket == nullptr) {
            SymCannotFind("<periodIndex>", value);
            return true;
        }
        return FillBucket(node, bucket, wordCount, words);
    }
    for (Bucket* bucket = node->firstBucket; bucket != nullptr; bucket = NextBucket(bucket))
        if (!FillBucket(node, bucket, wordCount, words)) return false;
    return true;
}

bool SymAddNode(Root* root, int wordCount, char** words) {
    char nameValue[kSymValueBufferSize];
    if (GetTagValue(nameValue, wordCount, words, Tag_name) == nullptr) {
        // Global replacing (a line without a name applying to every node of its type) belongs to the
        // import, which is not built yet.
        SymReportMissingTag("<name>");
        return true;
    }
    // GetTagValue cuts values at 511 characters; the length test needs the word itself.
    const int namePos = FindWordFromEnd("<name>", wordCount, words);
    const char* fullName = namePos > 0 && namePos + 1 < wordCount ? words[namePos + 1] : nameValue;
    if (std::strlen(fullName) > kNodeNameLimit) {
        std::fputs("Error:Could not create Node with name greater than 255 characters.\n", stderr);
        SymLineMessageF(true, "Node name must be less than %d characters.", static_cast<int>(kNodeNameLimit));
        return false;
    }
    const std::string name = TrimBlanks(nameValue);
    char idValue[kSymValueBufferSize];
    const char* id = GetTagValue(idValue, wordCount, words, Tag_integrationId);
    if (id != nullptr && (*id == 0 || std::strcmp(id, "undefined") == 0)) id = nullptr;

    Node* node = nullptr;
    SymLastObjectCaches& last = SymLastObjects();
    if (NodeMatches(last.node, name.c_str(), id)) node = last.node;

    char typeValue[kSymValueBufferSize];
    if (GetTagValue(typeValue, wordCount, words, Tag_type) == nullptr) {
        SymReportMissingTag("<type>");
        return true;
    }
    const int32_t classId = FindNodeClassByName(typeValue);
    if (classId < 0) {
        SymCannotFind("<type>", typeValue);
        return true;
    }
    if (node == nullptr) {
        if (classId == ClassBlock) {
            node = FindNodeByKey(name.c_str(), nullptr);
            if (node == nullptr && id != nullptr) node = FindNodeByKey(name.c_str(), id);
            if (node != nullptr) ReplaceText(node->integrationId, id != nullptr ? id : "");
        } else {
            node = FindNodeByKey(name.c_str(), id);
        }
    }
    bool isNew = false;
    if (node == nullptr) {
        if (UpdateOnlyMode()) {
            SymLineMessageF(false, "Cannot update node %s - node does not exist.", name.c_str());
            return true;
        }
        if (classId == ClassNode) {
            SymLineMessage("Cannot load type \"Node\".", false);
            return true;
        }
        if (classId == ClassBlock) {
            SymLineMessage("Cannot create block node without substructure.", false);
            return true;
        }
        node = reinterpret_cast<Node*>(CreateObject(classId));
        if (node == nullptr) return false;
        node->base.flags |= ObjFlagChanged;
        if (node->currentBucket != nullptr) node->currentBucket->base.flags |= ObjFlagChanged;
        // The model's string length limit ("setstringlength") is not kept yet; 256 is its default.
        ReplaceText(node->name, name.c_str());
        ReplaceText(node->integrationId, id != nullptr ? id : "");
        AddNodeToGraph(root->topGraph, node);
        InsertNodeIndex(node);
        isNew = true;
    }
    char number[kSymValueBufferSize];
    if (GetTagValue(number, wordCount, words, Tag_x) != nullptr) node->x = std::atoi(number);
    if (GetTagValue(number, wordCount, words, Tag_y) != nullptr) node->y = std::atoi(number);

    // The index borrows the node's key text, which the field reader may replace: take the entry out
    // first and enter it again under the final key.
    RemoveNodeIndex(node);
    SymSetNodeData(root, node, wordCount, words, isNew);
    // The field reader stores "<name>" as written; the node keeps the trimmed name it is indexed under.
    if (node->name == nullptr || name != node->name) ReplaceText(node->name, name.c_str());
    InsertNodeIndex(node);
    const char* skip[] = {"<stat>", "<type>", "<x>", "<y>"};
    CheckUnrecognizedTags(node->base.base.base.classId, wordCount, words, skip, 4);
    last.node = node;
    return true;
}
