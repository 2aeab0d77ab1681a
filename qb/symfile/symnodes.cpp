// Node records: the "addnode" handler with its bucket choice, "deleteattach", "nodeposition",
// "deletenode", "renamenode", and the node line writers.
#include "symfile/symnodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/textutil.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/conversion.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/modelroot.h"
#include "kernel/ls.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/sets.h"
#include "kernel/validate.h"
#include "symfile/filemanager.h"
#include "symfile/symattach.h"
#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnumber.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

using symrec::GivenId;
using symrec::Quotable;

namespace {

constexpr size_t kNodeNameLimit = 255;
// Set on every bucket a command line has filled: the import mark.

struct PlainShift {
    int32_t minX = 0;
    int32_t minY = 0;
    double scale = 1.0;
} g_plainShift;



// The graph holding the node: its block's inner graph, or the model's top graph.
Graph* GraphOf(Root* root, Node* node) {
    return node->containingBlock != nullptr ? node->containingBlock->graph : root->topGraph;
}

// The field reader stores "<name>" as written, while the node is indexed under its trimmed name: the
// entry follows the final key after the fields are read.
// The id follows the same rule: when the line gives "<integrationId>", the node keeps the trimmed id.
template <typename Read>
void ReadKeepingIndex(Node* node, const std::string& trimmedName, const char* lineId, bool lineHasId, Read read) {
    const char* key = NodeIndexKey(node);
    const bool hadKey = key != nullptr;
    const std::string oldKey = hadKey ? key : "";
    read();
    if (node->name == nullptr || trimmedName != node->name) LSSetString(&node->name, trimmedName.c_str());
    if (lineHasId) LSSetString(&node->integrationId, lineId != nullptr ? lineId : "");
    UpdateNodeIndex(node, hadKey ? oldKey.c_str() : nullptr);
}

// Commodity Min Parts 0 and Max Parts equal to the node bucket's Total Parts on the links of the
// direction, period by period.
void SpreadTotalParts(Node* node, uint8_t direction) {
    int index = 0;
    for (Bucket* bucket = node->firstBucket; bucket != nullptr; bucket = NextBucket(bucket), ++index) {
        const double total = ClassOf(node) == ClassBlender ? reinterpret_cast<BlenderBkt*>(bucket)->totalParts
                                                           : reinterpret_cast<SeparatorBkt*>(bucket)->totalParts;
        for (AttachLink* link = node->attachFirst; link != nullptr; link = NextLink(link)) {
            if (link->attach == nullptr || link->attach->direction != direction) continue;
            if (ClassOf(link) != ClassBlenderLink && ClassOf(link) != ClassSeparatorLink) continue;
            Bucket* linkBucket = reinterpret_cast<LinkBuckets*>(link)->firstBucket;
            for (int i = 0; i < index && linkBucket != nullptr; ++i) linkBucket = NextBucket(linkBucket);
            if (linkBucket == nullptr) continue;
            auto* parts = reinterpret_cast<BlenderLinkBkt*>(linkBucket);
            parts->minParts = 0;
            parts->maxParts = total;
        }
    }
}

// What the bucket lines of a load keep between them, per node or arc: the last bucket found with
// its position (the next line usually names the next period), and for a node whether every bucket
// was converted to its currency and risk strategy, with the texts and rates of that pass. A node's
// first line converts every bucket, as the currency check does; its later lines with the same
// currency and strategy convert only the bucket they fill, which gives the same amounts without a
// walk over every period per line. Dropped with the reader's caches and by every line other than
// the node, arc and attach lines (those change periods, currencies, strategies or delete objects).
struct OwnerFill {
    Bucket* cursor = nullptr;
    uint32_t cursorIndex = 0;
    bool converted = false;
    bool noCurrencies = false;
    std::string currency;
    std::string strategy;
    const std::vector<double>* factors = nullptr;
    uint32_t mode = 2;
    // The risk rule of that strategy when the model has it: found once per node, not per line.
    ResolvedRisk rule{nullptr};
    bool ruleFound = false;
};

struct FillState {
    std::unordered_map<const LoadSave*, OwnerFill> owners;
    std::unordered_map<std::string, std::vector<double>> factors;  // by currency code
    uint32_t mode = 2;
    // The attach points found for one commodity (input, output); null until found.
    const Commodity* attachCommodity = nullptr;
    Attach* attaches[2] = {nullptr, nullptr};
};

FillState& Fill() {
    static FillState state;
    return state;
}

// The owner asked for last and its entry (a node's lines follow each other); valid until the owners
// are cleared (the map's entries stay where they are while others are added). Kept beside the state,
// so that the common answer takes no look-up.
const LoadSave* g_lastOwner = nullptr;
OwnerFill* g_lastFill = nullptr;

// Bounded: a file that interleaves many nodes' lines starts over rather than growing without end.
constexpr size_t kMaxFillOwners = 4096;

OwnerFill& FillOf(const LoadSave* owner) {
    if (owner == g_lastOwner && g_lastFill != nullptr) return *g_lastFill;
    FillState& state = Fill();
    if (state.owners.size() >= kMaxFillOwners && state.owners.find(owner) == state.owners.end()) {
        state.owners.clear();
        state.factors.clear();
    }
    g_lastOwner = owner;
    g_lastFill = &state.owners[owner];
    return *g_lastFill;
}

const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

// The bucket of period k of the owner whose first bucket is given, stepping on from the last one
// found during this load.
Bucket* LoadBucketAt(const LoadSave* owner, Bucket* first, uint32_t k) {
    OwnerFill& fill = FillOf(owner);
    Bucket* b = first;
    uint32_t i = 0;
    if (fill.cursor != nullptr && fill.cursorIndex <= k) b = fill.cursor, i = fill.cursorIndex;
    for (; b != nullptr && i < k; ++i) b = NextBucket(b);
    if (b != nullptr) fill.cursor = b, fill.cursorIndex = k;
    return b;
}

// The node's bucket of the period at position k.
Bucket* BucketOfPeriod(Node* node, Period* period, uint32_t k) {
    if (!SymIsLoading())
        return reinterpret_cast<Bucket*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(node), period));
    return LoadBucketAt(&node->base.base.base, node->firstBucket, k);
}

// The currency conversion and risk adjusted cost of one filled bucket when the node's last full
// pass still holds; false when a full pass is needed.
bool ConvertFilledBucket(Node* node, Bucket* bucket, uint32_t k) {
    if (ClassOf(node) == ClassBlock || !SymIsLoading()) return false;
    const Root* root = CurrentModelRoot();
    OwnerFill& fill = FillOf(&node->base.base.base);
    if (!fill.converted || root == nullptr || fill.noCurrencies != (root->currencyFirst == nullptr)) return false;
    if (fill.currency != TextOf(node->currency) || fill.strategy != TextOf(node->riskStrategy)) return false;
    if (fill.noCurrencies) {
        UpdateCurrencyCostsOfBucket(&node->base.base.base, k, bucket, 1.0, 2);
    } else {
        if (fill.factors == nullptr || k >= fill.factors->size()) return false;
        UpdateCurrencyCostsOfBucket(&node->base.base.base, k, bucket, (*fill.factors)[k], fill.mode);
    }
    // The strategies change only on lines that drop this state; the node's text was compared above.
    if (fill.ruleFound)
        UpdateRiskAdjustedCostOfBucket(node, bucket, k, fill.rule);
    else
        UpdateRiskAdjustedCostOfBucket(node, bucket, k);
    return true;
}

// Notes the full pass just made over the node's buckets (result of the currency check).
void NoteFullConversion(Node* node, uint8_t result) {
    const Root* root = CurrentModelRoot();
    if (ClassOf(node) == ClassBlock || !SymIsLoading() || root == nullptr) return;
    OwnerFill& fill = FillOf(&node->base.base.base);
    fill.noCurrencies = root->currencyFirst == nullptr;
    // An undefined currency is checked (and told) again on every line, as before.
    fill.converted = fill.noCurrencies || result == 1;
    fill.currency = TextOf(node->currency);
    fill.strategy = TextOf(node->riskStrategy);
    fill.rule = ResolvedRisk(node->riskStrategy);
    fill.ruleFound = fill.rule.Found();
    fill.factors = nullptr;
    if (fill.converted && !fill.noCurrencies) {
        FillState& state = Fill();
        auto found = state.factors.find(fill.currency);
        if (found == state.factors.end()) {
            found = state.factors.emplace(fill.currency, std::vector<double>()).first;
            CurrencyFactors(node->currency, &found->second, &state.mode);
        }
        fill.factors = &found->second;
        fill.mode = state.mode;
    }
}

// k: the bucket's period position. copy: null, or what the line's read into the node's first bucket
// set, which the later buckets of a line without a period take when it came from the text alone.
bool FillBucket(Node* node, Bucket* bucket, uint32_t k, int wordCount, char** words, SymReadCopy* copy = nullptr) {
    // A model that defines no currency before its nodes gets the default ones now, as the load's end
    // would give them, instead of a "no currencies" stop on its first bucket; before the bucket's
    // fields are read, so that the checks tying costs to revenues treat it as every later one.
    if (Root* root = CurrentModelRoot(); root != nullptr && root->currencyFirst == nullptr)
        GiveDefaultCurrencies(root, GraphModeManager::instance()->mode == kGraphModeReport);
    SymReadRiskCostChanged(bucket, wordCount, words);
    const bool later = copy != nullptr && bucket != node->firstBucket;
    const uint32_t modeBefore = LoadCurrencyMode();
    if (later && copy->exact && ClassOf(bucket) == ClassOf(node->firstBucket))
        SymApplyReadFields(bucket, wordCount, words, *copy);
    else if (SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket), later ? nullptr : copy) == 0)
        return false;
    // The first line of the file with amounts of the other kind changes which kind the conversions
    // keep: the passes noted before (and their factors) are of the former mode, and this line's
    // amount in currency would be computed over from its base amount.
    if (LoadCurrencyMode() != modeBefore) SymDropNodeFillState();
    if (!ConvertFilledBucket(node, bucket, k)) {
        NoteFullConversion(node, ValidateObjCurrency(node));
        UpdateRiskAdjustedCosts(node);
    }
    SetCurrencyWarningShown(true);
    bucket->base.flags |= kBucketFilledFlag;
    return true;
}

// The block image path: when the stored path does not lead to a file, the file of the same name in
// the installation's sample data.
void ReadBlockImage(Block* block, int wordCount, char** words) {
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_image) == nullptr) return;
    LSSetString(&block->image, value);
    const std::string expanded = GetBlockImagePath(block);
    if (expanded.empty() || FileExists(expanded.c_str())) return;
    const std::string stored = block->image;
    const size_t slash = stored.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? stored : stored.substr(slash + 1);
    const char* home = std::getenv("QORBHOME");
    LSSetString(&block->image, ((home != nullptr ? std::string(home) : std::string()) + "/sample_data/" + file).c_str());
}

// Removes the first pair of a paired line whose tag word is the tag's text (a value of that text
// stays with its own tag).
void RemoveTagWordPair(int* wordCount, char** words, uint32_t tag) {
    for (int i = 1; i + 1 < *wordCount; i += 2) {
        if (std::strcmp(words[i], SSTagNames[tag]) != 0) continue;
        for (int k = i; k + 2 < *wordCount; ++k) words[k] = words[k + 2];
        *wordCount -= 2;
        return;
    }
}

// False, with the error line that ends the load, when the line's node name is too long.
// GetTagValue cuts values at 511 characters; the length test needs the word itself.
bool NodeNameFits(int wordCount, char** words, const char* nameValue) {
    const int namePos = FindTagWordFromEnd(Tag_name, wordCount, words);
    const char* fullName = namePos > 0 && namePos + 1 < wordCount ? words[namePos + 1] : nameValue;
    if (std::strlen(fullName) <= kNodeNameLimit) return true;
    LogPrintf("Error:Could not create Node with name greater than 255 characters.\n");
    SymLineMessageF(true, "Node name must be less than %d characters.", static_cast<int>(kNodeNameLimit));
    return false;
}

}  // namespace

void SymDropNodeFillState() {
    Fill().owners.clear();
    Fill().factors.clear();
    g_lastOwner = nullptr;
    g_lastFill = nullptr;
    Fill().attachCommodity = nullptr;
    Fill().attaches[0] = Fill().attaches[1] = nullptr;
}

Attach* SymFindAttach(Root* root, Commodity* commodity, uint8_t direction) {
    if (!SymIsLoading() || commodity == nullptr || direction > 1) return FindAttach(root, commodity, direction);
    FillState& state = Fill();
    if (state.attachCommodity != commodity) {
        state.attachCommodity = commodity;
        state.attaches[0] = state.attaches[1] = nullptr;
    }
    // Only points found are kept: a missing one is looked up again.
    if (state.attaches[direction] == nullptr) state.attaches[direction] = FindAttach(root, commodity, direction);
    return state.attaches[direction];
}

Bucket* SymLoadBucketAt(LoadSave* owner, Bucket* first, uint32_t k) { return LoadBucketAt(owner, first, k); }

std::string GetBlockImagePath(Block* block) {
    if (block == nullptr || block->image == nullptr || *block->image == 0) return std::string();
    return ExpandPathVariable(block->image);
}

bool SymSetNodeData(Root* root, Node* node, int wordCount, char** words, bool /*isNew*/, int* wordsLeft) {
    if (wordsLeft != nullptr) *wordsLeft = wordCount;
    // Most node lines carry no field of the node but its name, which the callers set to the trimmed
    // name after the read (ReadKeepingIndex; the class-wide replace of an import always reads).
    if (!SymLineReadsOnlyTag(node, wordCount, words, Tag_name))
        SymReadFields(node, wordCount, words, 0, SymFieldCount(node));
    // The words looked for below, in one pass over the line: a word it does not find is not there. On
    // a paired line only its tag words count: a value may be any text, one of these words too.
    const bool paired = (wordCount & 1) == 1;
    const char* const looked[] = {SSTagNames[Tag_symbol], SSTagNames[Tag_mapx], SSTagNames[Tag_mapy], "<totalParts>"};
    bool held[4] = {false, false, false, false};
    // The first four bytes first (each looked-for word is longer, so a shorter word stops at its end):
    // "<max>", "<min>", "<type>" and "<storage...>" share two with them.
    for (int i = 1; i < wordCount; i += paired ? 2 : 1)
        for (int t = 0; t < 4; ++t)
            if (words[i][0] == looked[t][0] && words[i][1] == looked[t][1] && words[i][2] == looked[t][2] &&
                words[i][3] == looked[t][3] && std::strcmp(words[i], looked[t]) == 0)
                held[t] = true;
    if (ClassOf(node) != ClassBlock) {
        // Map symbols of old files belong to nobody now: they reach neither buckets nor the tag check.
        bool removed = false;
        const uint32_t mapTags[] = {Tag_symbol, Tag_mapx, Tag_mapy};
        for (int t = 0; t < 3; ++t) {
            if (paired) {
                if (!held[t]) continue;
                RemoveTagWordPair(&wordCount, words, mapTags[t]);
            } else {
                if (!(held[0] || held[1] || held[2]) || FindWordFromEnd(SSTagNames[mapTags[t]], wordCount, words) <= 0)
                    continue;
                RemoveTagPair(&wordCount, words, mapTags[t]);
            }
            removed = true;
        }
        if (removed) SortTagPairs(wordCount, words);
        if (wordsLeft != nullptr) *wordsLeft = wordCount;
    } else {
        ReadBlockImage(reinterpret_cast<Block*>(node), wordCount, words);
    }
    char value[kSymValueBufferSize];
    bool filled = true;
    if (GetTagValue(value, wordCount, words, Tag_period) != nullptr) {
        uint32_t k = 0;
        Period* period = SymFindPeriod(root, value, &k);
        Bucket* bucket = period != nullptr ? BucketOfPeriod(node, period, k) : nullptr;
        if (bucket == nullptr) {
            SymCannotFind("<period>", value);
            return true;
        }
        filled = FillBucket(node, bucket, k, wordCount, words);
    } else if (GetTagValue(value, wordCount, words, Tag_periodIndex) != nullptr) {
        if (!IsImportingFile()) {
            SymLineMessageF(true, "The %s tag is only valid while importing.", "<periodIndex>");
            return false;
        }
        const int number = std::atoi(value);
        Period* period = GetPeriodByNumber(root, number);
        Bucket* bucket = period != nullptr ? BucketOfPeriod(node, period, static_cast<uint32_t>(number - 1)) : nullptr;
        if (bucket == nullptr) {
            SymCannotFind("<periodIndex>", value);
            return true;
        }
        filled = FillBucket(node, bucket, static_cast<uint32_t>(number - 1), wordCount, words);
    } else {
        uint32_t k = 0;
        SymReadCopy copy;
        for (Bucket* bucket = node->firstBucket; bucket != nullptr && filled; bucket = NextBucket(bucket), ++k)
            filled = FillBucket(node, bucket, k, wordCount, words, &copy);
    }
    if (!filled) return false;
    if (held[3] && FindWordFromEnd("<totalParts>", wordCount, words) > 0) {
        if (ClassOf(node) == ClassBlender) SpreadTotalParts(node, AttachInput);
        if (ClassOf(node) == ClassSeparator) SpreadTotalParts(node, AttachOutput);
    }
    return true;
}

bool SymReadNodeLine(Root* root, Node* node, const std::string& name, int wordCount, char** words, bool isNew) {
    char idValue[kSymValueBufferSize];
    const char* id = GivenId(GetTagValue(idValue, wordCount, words, Tag_integrationId));
    const bool lineHasId = FindTagWordFromEnd(Tag_integrationId, wordCount, words) > 0;
    bool read = true;
    ReadKeepingIndex(node, name, id, lineHasId, [&] { read = SymSetNodeData(root, node, wordCount, words, isNew); });
    return read;
}

Node* ReplaceInNodesOfClass(Graph* graph, int32_t classId, Root* root, int wordCount, char** words, bool isNew,
                            int* wordsLeft) {
    if (graph == nullptr) return nullptr;
    Node* result = nullptr;
    for (Node* node = graph->firstNode; node != nullptr; node = NextNode(node)) {
        if (ClassOf(node) == classId) {
            SymSetNodeData(root, node, wordCount, words, isNew, wordsLeft);
            result = node;
        }
        // The node reported back is one of the class itself, never an enclosing Block of another class.
        if (ClassOf(node) == ClassBlock)
            if (Node* inner = ReplaceInNodesOfClass(reinterpret_cast<Block*>(node)->graph, classId, root, wordCount,
                                                    words, isNew, wordsLeft))
                result = inner;
    }
    return result;
}

bool SymAddNode(Root* root, int wordCount, char** words) {
    const bool importing = IsImportingFile();
    bool globalReplacing = false;
    char nameValue[kSymValueBufferSize];
    if (GetTagValue(nameValue, wordCount, words, Tag_name) == nullptr) {
        if (!importing) {
            SymReportMissingTag("<name>");
            return true;
        }
        globalReplacing = true;
    }
    if (!NodeNameFits(wordCount, words, nameValue)) return false;
    // The node takes its name as the file keeps it (a double quote as a single one): a line's
    // 'a"b' is the node a'b that a save and reload of the model would give.
    const std::string name = globalReplacing ? std::string(nameValue) : KeptName(nameValue);
    // A node without a name would be written without one and lost, with its data, on the next load.
    if (!globalReplacing && name.empty()) {
        SymReportMissingTag("<name>");
        return true;
    }
    // A paired line's set of tags rules out the tags it lacks without a lookup (most lines carry
    // neither an id nor a position).
    SymLineTags present;
    const bool paired = SymGetLineTags(wordCount, words, &present);
    auto mayHave = [&](uint32_t tag) { return !paired || present.Has(tag); };
    char idValue[kSymValueBufferSize];
    const char* id =
        mayHave(Tag_integrationId) ? GivenId(GetTagValue(idValue, wordCount, words, Tag_integrationId)) : nullptr;
    // An import line that names a node by its id alone: the node keeps its name, and no node is
    // made without one.
    const bool idOnly = globalReplacing && importing && id != nullptr;
    if (importing && id != nullptr) globalReplacing = false;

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
            if (importing && id != nullptr) {
                node = FindNodeByKey(name.c_str(), id);
                if (node == nullptr) node = FindNodeByKey(name.c_str(), nullptr);
            } else {
                node = FindNodeByKey(name.c_str(), nullptr);
                if (node == nullptr && id != nullptr) node = FindNodeByKey(name.c_str(), id);
            }
            if (node != nullptr) {
                RemoveNodeIndex(node);
                LSSetString(&node->integrationId, id != nullptr ? id : "");
                InsertNodeIndex(node);
            }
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
        if (idOnly) {
            SymReportMissingTag("<name>");
            return true;
        }
        if (classId == ClassNode) {
            SymLineMessage("Cannot load type \"Node\".", false);
            return true;
        }
        if (classId == ClassBlock && !globalReplacing) {
            SymLineMessage("Cannot create block node without substructure.", false);
            return true;
        }
        if (!globalReplacing) {
            node = reinterpret_cast<Node*>(CreateObject(classId));
            if (node == nullptr) return false;
            node->base.flags |= ObjFlagChanged;
            if (node->currentBucket != nullptr) node->currentBucket->base.flags |= ObjFlagChanged;
            if (name.size() > static_cast<size_t>(MaxStringLength))
                SymLineMessageF(false, "Node %s exceeds maximum length of %d.", name.c_str(), MaxStringLength);
            LSSetString(&node->name, name.c_str());
            LSSetString(&node->integrationId, id != nullptr ? id : "");
            AddNodeToGraph(root->topGraph, node);
            InsertNodeIndex(node);
            isNew = true;
        }
    }
    const char* skip[] = {"<stat>", "<type>", "<x>", "<y>"};
    int skipCount = 2;
    if (node != nullptr) {
        char number[kSymValueBufferSize];
        if (mayHave(Tag_x) && GetTagValue(number, wordCount, words, Tag_x) != nullptr) node->x = std::atoi(number);
        if (mayHave(Tag_y) && GetTagValue(number, wordCount, words, Tag_y) != nullptr) node->y = std::atoi(number);
        skipCount = 4;
    }
    // The words the read left on the line: old map symbol pairs are gone from it.
    int wordsLeft = wordCount;
    if (globalReplacing) {
        node = ReplaceInNodesOfClass(root->topGraph, classId, root, wordCount, words, isNew, &wordsLeft);
        if (node == nullptr) {
            LogPrintf("Warning: failed to find any node with type %d for global replacing.\n", classId);
            return true;
        }
    } else {
        const bool lineHasId = FindTagWordFromEnd(Tag_integrationId, wordCount, words) > 0;
        ReadKeepingIndex(node, idOnly ? std::string(node->name != nullptr ? node->name : "") : name, id, lineHasId,
                         [&] { SymSetNodeData(root, node, wordCount, words, isNew, &wordsLeft); });
    }
    CheckUnrecognizedTags(ClassOf(node), wordsLeft, words, skip, skipCount);
    last.node = node;
    return true;
}

bool SymDeleteAttach(Root* root, int wordCount, char** words) {
    symrec::NamedKey nodeKey;
    if (!symrec::ReadNamedKey(wordCount, words, Tag_node, Tag_integrationId, &nodeKey)) return true;
    const std::string& nodeName = nodeKey.name;
    Node* node = FindNodeByKey(nodeName.c_str(), nodeKey.id);
    auto notFound = [](const char* tag, const std::string& value) {
        SymCannotFind(tag, value.c_str());
        if (value.empty())
            std::fprintf(stderr, "Cannot find %s in command \"deleteattach\".\n", tag);
        else
            std::fprintf(stderr, "Cannot find %s\"%s\" in command \"deleteattach\".\n", tag, value.c_str());
    };
    if (node == nullptr) {
        notFound("<node>", nodeName);
        return true;
    }
    symrec::NamedKey commodityKey;
    if (!symrec::ReadNamedKey(wordCount, words, Tag_commodity, Tag_commodityId, &commodityKey)) return true;
    const std::string& commodityName = commodityKey.name;
    if (IsReservedCommodityName(commodityName.c_str())) {
        SymLineMessage("Cannot delete attach point that belongs to predefined commodity.", false);
        return true;
    }
    Commodity* commodity = FindCommodityIn(root, commodityName.c_str(), commodityKey.id);
    if (commodity == nullptr) {
        notFound("<commodity>", commodityName);
        return true;
    }
    char inValue[kSymValueBufferSize];
    const char* in = GetTagValue(inValue, wordCount, words, Tag_in);
    const bool input = in != nullptr && (*in == 'T' || *in == 't' || *in == 'Y' || *in == 'y');
    Attach* attach = FindAttach(root, commodity, input ? AttachInput : AttachOutput);
    if (attach == nullptr) {
        SymCannotFind("<commodity>", commodityName.c_str());
        return true;
    }
    SymClearLastObjectCaches();
    // The attach points and their arcs go, never a node: the node index stays as it is.
    SymNodeIndexKeptScope indexKept;
    if (RemoveNodeAttachPoints(GraphOf(root, node), node, attach)) {
        const char* skip[] = {"<node>", "<commodity>", "<in>"};
        CheckUnrecognizedTags(ClassOf(node), wordCount, words, skip, 3);
    } else {
        SymLineMessage("Cannot delete node's attach point.", false);
    }
    return true;
}

bool SymNodePosition(Root* /*root*/, int wordCount, char** words) {
    char nameValue[kSymValueBufferSize];
    if (GetTagValue(nameValue, wordCount, words, Tag_name) == nullptr) {
        SymReportMissingTag("<name>");
        return true;
    }
    if (!NodeNameFits(wordCount, words, nameValue)) return false;
    const std::string name = symrec::Trimmed(nameValue);
    char idValue[kSymValueBufferSize];
    const char* id = GivenId(GetTagValue(idValue, wordCount, words, Tag_integrationId));
    Node* node = FindNodeByKey(name.c_str(), id);
    if (node == nullptr) {
        // A settings file read back into a model that lost the node: the other nodes, the views and
        // the rest of the file still apply.
        if (UpdateOnlyMode()) {
            SymLineMessageF(false, "Cannot update node %s - node does not exist.", name.c_str());
            return true;
        }
        return false;
    }
    char number[kSymValueBufferSize];
    if (GetTagValue(number, wordCount, words, Tag_x) != nullptr) node->x = std::atoi(number);
    if (GetTagValue(number, wordCount, words, Tag_y) != nullptr) node->y = std::atoi(number);
    const std::string kept = node->name != nullptr ? node->name : "";
    const std::string keptId = node->integrationId != nullptr ? node->integrationId : "";
    ReadKeepingIndex(node, kept, keptId.c_str(), true,
                     [&] { SymReadFields(node, wordCount, words, 0, SymFieldCount(node)); });
    CheckUnrecognizedTags(ClassOf(node), wordCount, words, nullptr, 0);
    return true;
}

bool SymDeleteNode(Root* root, char** args) {
    SymClearLastObjectCaches();
    const std::string name = args[0] != nullptr ? args[0] : "";
    Node* node = SymFindNodeInModel(root, name.c_str(), args[1]);
    if (node == nullptr) {
        SymLineMessageF(false, "Cannot delete node because node %s is not found.", name.c_str());
        return true;
    }
    // A node of the top graph that is no block takes no other node with it: its own entry is all
    // the index loses. Otherwise the reader rebuilds the index after the line.
    const bool keepIndex =
        SymNodeIndexExact() && node->containingBlock == nullptr && ClassOf(node) != ClassBlock;
    ExpandEnclosingBlocks(node);
    RemoveNodeIndex(node);
    DeleteNode(GraphOf(root, node), node);
    if (keepIndex) SymNoteNodeIndexKept();
    return true;
}

bool SymRenameNode(Root* root, char** args) {
    // Both names as the file keeps them: a new name a"b beside a node a'b is that node's name.
    const std::string oldName = KeptName(args[0]);
    const std::string newName = KeptName(args[1]);
    const bool clash = SymFindNodeInModel(root, newName.c_str(), nullptr) != nullptr;
    if (clash) SymLineMessageF(false, "Cannot rename node because new name %s already exists.", newName.c_str());
    Node* node = SymFindNodeInModel(root, oldName.c_str(), args[2]);
    if (node == nullptr) {
        SymLineMessageF(false, "Cannot rename node because node %s is not found.", oldName.c_str());
        return true;
    }
    if (clash) return true;
    // A node without a name is not written with one, and the next load refuses it with its data.
    if (newName.empty()) {
        SymLineMessageF(false, "Cannot rename node %s to an empty name.", oldName.c_str());
        return true;
    }
    if (ClassOf(node) == ClassBlock) {
        // The block's set takes the new name: a name another set holds (a user or class set, another
        // block's) would give the model two sets of one name, and the saved model's block lines
        // would fill the other one on reload, which loses the block or pulls that set's nodes in.
        const Set* holder = FindSetByName(root, newName.c_str(), AnySetKind);
        if (holder != nullptr && holder != reinterpret_cast<Block*>(node)->blockSet) {
            SymLineMessageF(false, "Cannot rename node because new name %s already exists.", newName.c_str());
            return true;
        }
    } else {
        // An opened block has no node while open, but its set keeps the block, which takes the
        // set's name back when it closes: a node of that name would share it with the block, and
        // the saved model's later lines by that name would find the block instead.
        const Set* holder = FindSetByName(root, newName.c_str(), StructuralSet);
        if (holder != nullptr && holder->block != nullptr) {
            SymLineMessageF(false, "Cannot rename node because new name %s already exists.", newName.c_str());
            return true;
        }
    }
    RemoveNodeIndex(node);
    LSSetString(&node->name, newName.c_str());
    InsertNodeIndex(node);
    if (ClassOf(node) == ClassBlock) {
        // The block was closed from the structural set of its name; the set follows the block.
        Set* set = FindSetByName(root, oldName.c_str(), StructuralSet);
        if (set != nullptr && IsSetNameFree(root, newName.c_str())) RenameSet(root, set, newName.c_str());
        SyncBlockSetName(root, reinterpret_cast<Block*>(node));
    }
    return true;
}

// Writers ------------------------------------------------------------------------------------------

namespace {
bool g_blockWriting = true;
}  // namespace

void SetSymBlockWriting(bool on) { g_blockWriting = on; }
bool SymBlockWriting() { return g_blockWriting; }

void SetSymPlainShift(int32_t minX, int32_t minY, double scale) { g_plainShift = PlainShift{minX, minY, scale}; }

void SymSaveNode(SaveFileManager* manager, Node* node) {
    if (ClassOf(node) == ClassBlock && !SymBlockWriting()) return;
    const char* className = LSTable()[ClassOf(node)].name;
    // The load derives the other classes' revenues from their costs (or computes them); a
    // StorageDemand's revenue is what its demand earns, a value of its own that must be written.
    std::optional<symrec::RevenueOffWhileSaving> revenueOff;
    if (ClassOf(node) != ClassStorageDemand) revenueOff.emplace();
    bool first = true;
    BucketPeriodNames periods;
    for (Bucket* bucket = node->firstBucket; bucket != nullptr; bucket = NextBucket(bucket)) {
        SymPuts("addnode", manager);
        if (className != nullptr) SymPutTagValue(manager, "<type>", className, true);
        if (first) {
            WriteBucketStat(manager, node);
            SymWriteFields(manager, node, 0, SymFieldCount(node), false);
            char number[16];
            SymPutTagValue(manager, "<x>", IntToText(number, node->x), false);
            SymPutTagValue(manager, "<y>", IntToText(number, node->y), false);
        } else {
            SymPutQuotedTagValue(manager, "<name>", node->name);
            if (node->integrationId == nullptr || *node->integrationId == 0)
                SymPuts(" <integrationId> \"undefined\"", manager);
            else
                SymPutQuotedTagValue(manager, "<integrationId>", node->integrationId);
        }
        symrec::WriteBucketLineEnd(manager, bucket, periods.next());
        first = false;
    }
    if (ClassOf(node) != ClassBlock)
        for (AttachLink* link = node->attachFirst; link != nullptr; link = NextLink(link))
            SymWriteAttach(manager, link);
    manager->endGroup();
}

void SymWriteNodePlain(SaveFileManager* manager, Node* node) {
    SymPuts("addnode", manager);
    const char* className = LSTable()[ClassOf(node)].name;
    if (className != nullptr) SymPrintf(manager, " <type> \"%s\"", className);
    SymWriteFields(manager, node, 0, SymFieldCount(node), false);
    auto shift = [](int32_t value, int32_t minimum) {
        const double shifted = std::trunc((static_cast<double>(value) - minimum) * g_plainShift.scale + 50.0);
        return shifted < 0 ? 0 : static_cast<int32_t>(std::fmin(shifted, 2147483647.0));
    };
    SymPrintf(manager, " <x> %d <y> %d\n", shift(node->x, g_plainShift.minX), shift(node->y, g_plainShift.minY));
    if (ClassOf(node) != ClassBlock)
        for (AttachLink* link = node->attachFirst; link != nullptr; link = NextLink(link))
            SymWriteAttachPlain(manager, link);
}

namespace {

// "<integrationId>" of the position and block asset lines: the trimmed id, or "undefined" when the node
// has none; an id of blanks only writes no pair.
void WriteIntegrationId(SaveFileManager* manager, Node* node) {
    if (node->integrationId == nullptr || *node->integrationId == 0) {
        SymPuts(" <integrationId> \"undefined\"", manager);
        return;
    }
    const std::string id = Quotable(node->integrationId);
    if (!id.empty()) SymPrintf(manager, " <integrationId> \"%s\"", id.c_str());
}

}  // namespace

void SymWriteNodePosition(SaveFileManager* manager, Node* node) {
    SymPuts("nodePosition", manager);
    if (const std::string name = Quotable(node->name); !name.empty())
        SymPrintf(manager, " <name> \"%s\"", name.c_str());
    WriteIntegrationId(manager, node);
    SymPrintf(manager, " <x> %d <y> %d\n", node->x, node->y);
}

void SymWriteBlockAssetSettings(SaveFileManager* manager, Node* node) {
    if (ClassOf(node) != ClassBlock || node->firstBucket == nullptr) return;
    auto* block = reinterpret_cast<Block*>(node);
    const char* className = LSTable()[ClassBlock].name;
    auto toInt = [](double value) {
        const double t = std::trunc(value);
        return t >= -2147483648.0 && t <= 2147483647.0 ? static_cast<int32_t>(t) : INT32_MIN;
    };
    bool first = true;
    char number[kSymNumberBufferSize];
    BucketPeriodNames periods;
    for (Bucket* bucket = node->firstBucket; bucket != nullptr; bucket = NextBucket(bucket)) {
        SymPrintf(manager, "addnode <type> \"%s\"", className);
        if (const std::string name = Quotable(node->name); !name.empty())
            SymPrintf(manager, " <name> \"%s\"", name.c_str());
        WriteIntegrationId(manager, node);
        if (first)
            SymPrintf(manager, " <shutdownBenefit> %d <startupCost> %d <isLocation> %s", toInt(block->shutdownBenefit),
                      toInt(block->startupCost), block->isLocation != 0 ? "True" : "False");
        char** periodName = periods.next();
        if (const std::string period = Quotable(periodName != nullptr ? *periodName : nullptr); !period.empty())
            SymPrintf(manager, " <period> \"%s\"", period.c_str());
        const uint8_t open = reinterpret_cast<BlockBkt*>(bucket)->open;
        SymPrintf(manager, " <operational> %s <fixedCost> %s\n", open == 1 ? "True" : open == 0 ? "False" : "Ignore",
                  SymFormatNumber(number, reinterpret_cast<BlockBkt*>(bucket)->fixedCost));
        first = false;
    }
}
