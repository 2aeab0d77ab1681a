// Arc records: the "addarc" and "deletearc" handlers and the model and copy arc lines.
#include "symfile/symarcs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/conversion.h"
#include "kernel/currency.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/uom.h"
#include "kernel/validate.h"
#include "symfile/filemanager.h"
#include "symfile/symassoc.h"
#include "symfile/symfields.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symnodes.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

using symrec::GivenId;
using symrec::Quotable;

namespace {

// Set on every bucket a command line has filled: the import mark.


// In a large model a node found through the index was last touched long ago (a Supply feeds arcs
// spread over the whole file): its record's lines are asked for at once, and once they are in, the
// records the arc line goes on to touch through it (its attach link, its current bucket, the arc it
// lists first), instead of waiting for each in turn.
void PrefetchNodeRecord(const Node* node) {
    const char* record = reinterpret_cast<const char*>(node);
    __builtin_prefetch(record, 1);
    __builtin_prefetch(record + 64, 1);
    __builtin_prefetch(record + 128, 1);
    __builtin_prefetch(record + 192);
}

void PrefetchArcEnd(const Node* node) {
    if (node->attachFirst != nullptr) __builtin_prefetch(node->attachFirst);
    if (node->currentBucket != nullptr) __builtin_prefetch(&node->currentBucket->base.flags, 1);
    if (node->outFirst != nullptr) __builtin_prefetch(&node->outFirst->outPrev, 1);
}

// The texts naming one end of the arc, read before either end is looked up.
struct EndText {
    bool given = false;
    std::string name;
    char idValue[kSymValueBufferSize];
    const char* id = nullptr;
};

// lineTags: the tags of a paired line (the id is looked up only when the line carries it), else null.
void ReadEnd(int wordCount, char** words, const SymLineTags* lineTags, uint32_t nameTag, uint32_t idTag,
             EndText* end) {
    char nameValue[kSymValueBufferSize];
    end->given = GetTagValue(nameValue, wordCount, words, nameTag) != nullptr;
    if (!end->given) return;
    end->name = symrec::Trimmed(nameValue);
    if (lineTags == nullptr || lineTags->Has(idTag))
        end->id = GivenId(GetTagValue(end->idValue, wordCount, words, idTag));
}

// One end of the arc: the last end node when it matches, else the node index.
Node* FindEnd(const EndText& end, Node* lastEnd, const char* tagText) {
    if (!end.given) {
        SymReportMissingTag(tagText);
        return nullptr;
    }
    Node* node = NodeMatches(lastEnd, end.name.c_str(), end.id) ? lastEnd : FindNodeByKey(end.name.c_str(), end.id);
    if (node == nullptr) SymCannotFind(tagText, end.name.c_str());
    else if (node != lastEnd) PrefetchNodeRecord(node);
    return node;
}

// An imported line's currency and amounts reach the twins at once, as a node line's do (an import
// need not recompute the costs, and a save before the next solve would keep the pairs out of step:
// a currency model then read back the stale twin and lost the amount given). The given bucket, or
// every bucket for none, in the conversion mode of the amounts read so far; then the risk adjusted
// costs.
void ConvertImportedArc(Arc* arc, const Bucket* only) {
    if (arc->currency != nullptr && IsCurrencyDefined(arc->currency)) {
        std::vector<double> factors;
        uint32_t mode = 2;
        CurrencyFactors(arc->currency, &factors, &mode);
        uint32_t k = 0;
        for (Bucket* b = arc->firstBucket; b != nullptr && k < factors.size(); b = NextBucket(b), ++k)
            if (only == nullptr || b == only)
                UpdateCurrencyCostsOfBucket(&arc->base.base.base, k, b, factors[k], mode);
    }
    UpdateArcRiskAdjustedCosts(arc, false);
}

// Whether the line gives one of the arc buckets' money amounts (their twins follow them).
bool LineGivesAmounts(int wordCount, char** words) {
    for (uint32_t tag : {Tag_cost, Tag_costincurrency, Tag_revenue, Tag_revenueincurrency})
        if (!SymLineLacksTag(wordCount, words, tag)) return true;
    return false;
}

bool FillBucket(Bucket* bucket, int wordCount, char** words) {
    if (SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket)) == 0) return false;
    bucket->base.flags |= kBucketFilledFlag;
    return true;
}

// The arc's own texts, each only when the line carries its tag.
void ReadArcTexts(Arc* arc, int wordCount, char** words) {
    // Most arc lines carry none of these: a paired line's set of tags rules them out without lookups.
    SymLineTags present;
    const bool paired = SymGetLineTags(wordCount, words, &present);
    char value[kSymValueBufferSize];
    // Each text trimmed, as saves write it (and as the field reader keeps the texts of other objects).
    auto get = [&](uint32_t tag) {
        if ((paired && !present.Has(tag)) || GetTagValue(value, wordCount, words, tag) == nullptr) return false;
        if (const char* text = TrimSpaces(value); text != value) std::memmove(value, text, std::strlen(text) + 1);
        return true;
    };
    if (get(Tag_name)) SetArcName(arc, value);
    if (get(Tag_maparccolor)) SetArcMapColor(arc, value);
    // An imported line names a code the model must define; an undefined one keeps the arc's own.
    if (get(Tag_currency) && (!IsImportingFile() || AcceptImportedCurrency(value))) {
        LSSetString(&arc->currency, value);
        LSSetString(&arc->prevCurrency, value);
    }
    if (get(Tag_riskStrategy)) LSSetString(&arc->riskStrategy, value);
    if (get(Tag_Category)) LSSetString(&arc->category, value);
    char** fields[] = {&arc->field1, &arc->field2, &arc->field3, &arc->field4};
    const uint32_t tags[] = {Tag_userDefinedField1, Tag_userDefinedField2, Tag_userDefinedField3,
                             Tag_userDefinedField4};
    // Free texts, read whole whatever their length (the value buffer holds 511 bytes).
    std::string text;
    for (int i = 0; i < 4; ++i)
        if ((!paired || present.Has(tags[i])) && GetTagText(&text, wordCount, words, tags[i]))
            LSSetString(&*fields[i], symrec::Trimmed(text.c_str()).c_str());
    if (get(Tag_uom)) SymImportArcUnit(arc, value);
}

}  // namespace

namespace {

// The node of the association record named by the line's "<fromField.*>" or "<toField.*>" pairs;
// null after the lookup's warning.
Node* FindEndByAssoc(Root* root, int wordCount, char** words, const char* prefix) {
    NodeMapping* record = FindMappingByPairs(root, wordCount, words, prefix, 0, 0);
    return record != nullptr ? record->node : nullptr;
}

// "addarc", with the ends named by their association records when byAssoc.
bool AddArcLine(Root* root, int wordCount, char** words, bool byAssoc) {
    SymLastObjectCaches& last = SymLastObjects();
    // Both ends' texts first: the from node's index slot is asked for while the to end is read (in a
    // large model the from node changes from line to line, the to node seldom).
    EndText fromText, toText;
    if (!byAssoc) {
        SymLineTags present;
        const SymLineTags* lineTags = SymGetLineTags(wordCount, words, &present) ? &present : nullptr;
        ReadEnd(wordCount, words, lineTags, Tag_from, Tag_fromId, &fromText);
        if (fromText.given) PrefetchNodeKey(fromText.name.c_str(), fromText.id);
        ReadEnd(wordCount, words, lineTags, Tag_to, Tag_toId, &toText);
    }
    Node* from = byAssoc ? FindEndByAssoc(root, wordCount, words, "from") : FindEnd(fromText, last.fromNode, "<from>");
    if (from == nullptr) return true;
    Node* to = byAssoc ? FindEndByAssoc(root, wordCount, words, "to") : FindEnd(toText, last.toNode, "<to>");
    if (to == nullptr) return true;
    if (from == to) {
        SymLineMessage("Cannot add arc because we cannot connect both ends of arc to the same node.", false);
        return true;
    }
    PrefetchArcEnd(from);
    char commodityName[kSymValueBufferSize];
    if (GetTagValue(commodityName, wordCount, words, Tag_commodity) == nullptr) {
        SymReportMissingTag("<commodity>");
        return true;
    }
    char commodityIdValue[kSymValueBufferSize];
    const char* commodityId = GivenId(GetTagValue(commodityIdValue, wordCount, words, Tag_commodityId));
    Commodity* commodity = CommodityMatches(last.commodity, commodityName, commodityId)
                               ? last.commodity
                               : FindCommodityIn(root, commodityName, commodityId);
    if (commodity == nullptr) {
        SymCannotFind("<commodity>", commodityName);
        return true;
    }
    Arc* arc = FindArc(from, to, commodity);
    if (arc == nullptr) {
        if (UpdateOnlyMode()) {
            SymLineMessageF(false, "Cannot update arc from %s to %s because arc does not exist.", from->name,
                            to->name);
            return true;
        }
        Attach* output = SymFindAttach(root, commodity, AttachOutput);
        AttachLink* fromLink = output != nullptr ? FindNodeAttachLink(from, output) : nullptr;
        if (fromLink == nullptr) {
            SymLineMessageF(false, "Cannot add arc because cannot find %s attach point.", "<from>");
            return true;
        }
        Attach* input = SymFindAttach(root, commodity, AttachInput);
        AttachLink* toLink = input != nullptr ? FindNodeAttachLink(to, input) : nullptr;
        if (toLink == nullptr) {
            SymLineMessageF(false, "Cannot add arc because cannot find %s attach point.", "<to>");
            return true;
        }
        arc = CreateArcForCommodity(commodity);
        if (arc == nullptr) return false;
        arc->fromLink = fromLink;
        arc->toLink = toLink;
        arc->base.flags |= ObjFlagChanged;
        if (arc->currentBucket != nullptr) arc->currentBucket->base.flags |= ObjFlagChanged;
        LinkArc(root->topGraph, arc);
        SetSymArcsCreated(true);
    }
    if (arc->commodity != commodity) {
        SymLineMessage("Arc does not already carry specified commodity.", false);
        return true;
    }
    // An imported line that gives the arc another risk strategy (a settings file's assignment) takes
    // its risk adjusted costs along, as a node's line does: an import need not recompute the costs.
    const std::string strategyBefore = arc->riskStrategy != nullptr ? arc->riskStrategy : "";
    const std::string currencyBefore = arc->currency != nullptr ? arc->currency : "";
    ReadArcTexts(arc, wordCount, words);
    const bool strategyChanged = strategyBefore != (arc->riskStrategy != nullptr ? arc->riskStrategy : "");
    // A new currency converts every bucket before the line's amounts are read, as on a node's line.
    if (IsImportingFile() && currencyBefore != (arc->currency != nullptr ? arc->currency : ""))
        ConvertImportedArc(arc, nullptr);

    char value[kSymValueBufferSize];
    Period* period = nullptr;
    uint32_t position = 0;
    if (GetTagValue(value, wordCount, words, Tag_period) != nullptr) {
        period = SymFindPeriod(root, value, &position);
        if (period == nullptr) {
            SymCannotFind("<period>", value);
            return true;
        }
    } else if (GetTagValue(value, wordCount, words, Tag_periodIndex) != nullptr) {
        if (!IsImportingFile()) {
            SymLineMessageF(true, "The %s tag is only valid while importing.", "<periodIndex>");
            return false;
        }
        const int number = std::atoi(value);
        period = GetPeriodByNumber(root, number);
        if (period == nullptr) {
            SymCannotFind("<periodIndex>", value);
            return true;
        }
        position = static_cast<uint32_t>(number - 1);
    }
    Bucket* only = nullptr;
    if (period != nullptr)
        only = SymIsLoading() ? SymLoadBucketAt(&arc->base.base.base, arc->firstBucket, position)
                              : reinterpret_cast<Bucket*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), period));
    if (only != nullptr) {
        if (!FillBucket(only, wordCount, words)) return false;
        SymReadRiskCostChanged(only, wordCount, words);
    } else if (!SymFillBucketList(arc->firstBucket, wordCount, words, kBucketFilledFlag)) {
        return false;
    }
    if (strategyChanged && IsImportingFile()) UpdateArcRiskAdjustedCosts(arc);
    if (IsImportingFile() && LineGivesAmounts(wordCount, words)) ConvertImportedArc(arc, only);
    const char* skip[] = {"<stat>"};
    CheckUnrecognizedTags(ClassArc, wordCount, words, skip, 1);
    last.fromNode = from;
    last.toNode = to;
    last.commodity = commodity;
    // The next arc line compares its from name with this node's first.
    if (from->name != nullptr) __builtin_prefetch(from->name);
    return true;
}

}  // namespace

bool SymAddArc(Root* root, int wordCount, char** words) { return AddArcLine(root, wordCount, words, false); }

bool SymAddArcWithAssoc(Root* root, int wordCount, char** words) {
    if (GetAssociationTable(root) == nullptr) {
        SymLineMessage("Cannot add arc with association. Association table is not defined.", false);
        return true;
    }
    return AddArcLine(root, wordCount, words, true);
}

bool SymDeleteArc(Root* root, char** args) {
    SymClearLastObjectCaches();
    Node* from = SymFindNodeInModel(root, args[0], args[3]);
    if (from == nullptr) {
        SymLineMessageF(false, "Cannot delete arc because %s %s is not found.", "<fromNode>", args[0]);
        return true;
    }
    Node* to = SymFindNodeInModel(root, args[1], args[4]);
    if (to == nullptr) {
        SymLineMessageF(false, "Cannot delete arc because %s %s is not found.", "<toNode>", args[1]);
        return true;
    }
    Commodity* commodity = FindCommodityIn(root, args[2], GivenId(args[5]));
    if (commodity == nullptr) {
        SymLineMessageF(false, "Cannot delete arc because commodity %s is not found.", args[2]);
        return true;
    }
    Arc* arc = FindArc(from, to, commodity);
    if (arc == nullptr) {
        SymLineMessage("Cannot delete arc because arc is not found.", false);
        return true;
    }
    // Ends in the top graph open no block: the arc is all the line deletes, and the node index
    // stays as it is. Otherwise the reader rebuilds it after the line.
    const bool keepIndex = SymNodeIndexExact() && from->containingBlock == nullptr && to->containingBlock == nullptr;
    ExpandEnclosingBlocks(from);
    ExpandEnclosingBlocks(to);
    DeleteArc(root->topGraph, arc);
    if (keepIndex) SymNoteNodeIndexKept();
    return true;
}

namespace {

// " <tag> "name"" and the id pair of one end: "<fromId>"/"<toId>" only when the node has an id at all.
void WriteEnd(SaveFileManager* manager, Node* node, const char* tag, const char* idTag) {
    if (node == nullptr) return;
    SymPutQuotedTagValue(manager, tag, node->name);
    if (node->integrationId != nullptr && *node->integrationId != 0) {
        const std::string id = Quotable(node->integrationId);
        SymPutTagValue(manager, idTag, id.empty() ? "undefined" : id.c_str(), true);
    }
}

// An arc without a commodity takes the one of its from attach point, in that commodity's base unit.
void EnsureArcCommodity(Arc* arc) {
    if (arc->commodity != nullptr || arc->fromLink == nullptr || arc->fromLink->attach == nullptr) return;
    arc->commodity = arc->fromLink->attach->commodity;
    if (arc->commodity != nullptr)
        LSSetString(&arc->uom, UOMManager::instance()->baseUom(arc->commodity).c_str());
}

}  // namespace

void SymSaveArc(SaveFileManager* manager, Arc* arc) {
    const symrec::RevenueOffWhileSaving revenueOff;
    bool first = true;
    BucketPeriodNames periods;
    for (Bucket* bucket = arc->firstBucket; bucket != nullptr; bucket = NextBucket(bucket)) {
        SymPuts("addarc", manager);
        EnsureArcCommodity(arc);
        Commodity* commodity = arc->commodity;
        SymPutQuotedTagValue(manager, "<commodity>", commodity != nullptr ? commodity->name : nullptr);
        const std::string commodityId = Quotable(commodity != nullptr ? commodity->commodityId : nullptr);
        SymPutTagValue(manager, "<commodityId>", commodityId.empty() ? "undefined" : commodityId.c_str(), true);
        WriteEnd(manager, GetArcFromNode(arc), "<from>", "<fromId>");
        WriteEnd(manager, GetArcToNode(arc), "<to>", "<toId>");
        if (first) {
            WriteBucketStat(manager, arc);
            SymWriteFields(manager, arc, 0, SymFieldCount(arc), false);
        }
        symrec::WriteBucketLineEnd(manager, bucket, periods.next());
        first = false;
    }
    manager->endGroup();
}

void SymWriteArcPlain(SaveFileManager* manager, Arc* arc) {
    EnsureArcCommodity(arc);
    SymPuts("addarc", manager);
    Commodity* commodity = arc->commodity;
    if (const std::string name = Quotable(commodity != nullptr ? commodity->name : nullptr); !name.empty())
        SymPrintf(manager, " <commodity> \"%s\"", name.c_str());
    if (const std::string id = Quotable(commodity != nullptr ? commodity->commodityId : nullptr); !id.empty())
        SymPrintf(manager, " <commodityId> \"%s\"", id.c_str());
    WriteEnd(manager, GetArcFromNode(arc), "<from>", "<fromId>");
    WriteEnd(manager, GetArcToNode(arc), "<to>", "<toId>");
    SymPutc('\n', manager);
}
