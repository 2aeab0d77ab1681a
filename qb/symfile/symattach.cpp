// Attach point records: the "addattach" handler, the full and copy attach lines, and the unit
// assignment line of a commodity.
#include "symfile/symattach.h"

#include <charconv>
#include <cmath>
#include <string>

#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "symfile/filemanager.h"
#include "symfile/symassoc.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnodes.h"
#include "symfile/symnumber.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

using symrec::Quotable;

namespace {


// The four link classes that keep per-period buckets.
bool HasBuckets(const AttachLink* link) {
    const int32_t c = ClassOf(link);
    return c == ClassPALink || c == ClassBlenderLink || c == ClassCALink || c == ClassSeparatorLink;
}
// The cast is valid just for the classes HasBuckets accepts, so test the link with it first, as
// both callers do.
Bucket* FirstBucket(AttachLink* link) { return reinterpret_cast<LinkBuckets*>(link)->firstBucket; }

// The first letter alone decides: "True", "yes" and "T" mean input, while "False", "1" and an
// empty value do not.
bool IsInputWord(const char* value) {
    return value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y';
}

}  // namespace

namespace {

// "addattach", with the node named by its association record ("<field.*>" pairs) when byAssoc.
bool AddAttachLine(Root* root, int wordCount, char** words, bool byAssoc) {
    // Tags this handler consumes itself, handed to the check at the end. The four slots are
    // exactly filled by the node form (stat, node, commodity, in); a further tag needs a larger
    // array.
    const char* accepted[4] = {"<stat>"};
    int acceptedCount = 1;

    SymLastObjectCaches& last = SymLastObjects();
    Node* node = nullptr;
    if (byAssoc) {
        // A missing record, or one without a node, ends the line with no message from here.
        // "<node>" is not added to the accepted tags in this form, as the node comes from the
        // pairs.
        NodeMapping* record = FindMappingByPairs(root, wordCount, words, "", 0, 0);
        if (record == nullptr || record->node == nullptr) return true;
        node = record->node;
    } else {
        symrec::NamedKey nodeKey;
        if (!symrec::ReadNamedKey(wordCount, words, Tag_node, Tag_integrationId, &nodeKey)) return true;
        const std::string& nodeName = nodeKey.name;
        // The node of the previous successful line is tried first, and the lookup runs just when
        // its name or id differs.
        node = NodeMatches(last.node, nodeName.c_str(), nodeKey.id) ? last.node
                                                                    : FindNodeByKey(nodeName.c_str(), nodeKey.id);
        if (node == nullptr) {
            SymCannotFind("<node>", nodeName.c_str());
            return true;
        }
        accepted[acceptedCount++] = "<node>";
    }

    symrec::NamedKey commodityKey;
    if (!symrec::ReadNamedKey(wordCount, words, Tag_commodity, Tag_commodityId, &commodityKey)) return true;
    const std::string& commodityName = commodityKey.name;
    const char* commodityId = commodityKey.id;
    Commodity* commodity = CommodityMatches(last.commodity, commodityName.c_str(), commodityId)
                               ? last.commodity
                               : FindCommodityIn(root, commodityName.c_str(), commodityId);
    if (commodity == nullptr) {
        SymCannotFind("<commodity>", commodityName.c_str());
        return true;
    }
    accepted[acceptedCount++] = "<commodity>";

    char inValue[kSymValueBufferSize];
    const char* in = GetTagValue(inValue, wordCount, words, Tag_in);
    // Without "<in>" the link is an input; with it, a value not starting with T or Y makes it an
    // output. So "<in> False" gives an output and an absent tag an input.
    const uint8_t direction = in == nullptr || IsInputWord(in) ? AttachInput : AttachOutput;
    // The point of the commodity found by the lines before (a model's attach lines follow each other).
    Attach* attach = SymFindAttach(root, commodity, direction);
    if (attach == nullptr) {
        // Here the commodity itself was found; what is missing is its attach point for this
        // direction, reported in the same words as an unknown commodity.
        SymCannotFind("<commodity>", commodityName.c_str());
        return true;
    }
    accepted[acceptedCount++] = "<in>";

    // An existing link is reused, so repeating a line updates it instead of adding a second one.
    // The multi-line records of SymWriteAttach depend on this: their later lines reach the link
    // that the first line found or added.
    AttachLink* link = FindNodeAttachLink(node, attach);
    if (link == nullptr) {
        // Tested just when the link is absent. If the node already has its link to a reserved
        // commodity, the line goes on and its fields are read whatever the node kind.
        if (IsReservedCommodity(commodity)) {
            const int32_t kind = VirtNodeKind(reinterpret_cast<LoadSave*>(node), attach);
            if (kind >= 9 && kind <= 12) return true;  // the node kind adds its reserved points itself
        }
        link = AddAllocationAttachPoint(node, attach);
        if (link == nullptr) {
            SymLineMessage("Cannot add attach link to node.", false);
            return true;
        }
    }
    char uomValue[kSymValueBufferSize];
    if (GetTagValue(uomValue, wordCount, words, Tag_uom) != nullptr && ClassOf(node) == ClassProcess &&
        ClassOf(link) == ClassPALink) {
        // As a node's or an arc's unit is read: trimmed, and a unit named in another case takes the
        // spelling of the unit list, so the link converts, follows renames and deletions with it.
        const std::string text = symrec::Trimmed(uomValue);
        // An empty result means the list has no such unit, and the trimmed text is then kept as
        // given. With "kg" in the list, " KG " is stored as "kg"; without it, as "KG".
        const std::string stored = UOMManager::instance()->findUomName(text);
        LSSetString(&reinterpret_cast<PALink*>(link)->uom, stored.empty() ? text.c_str() : stored.c_str());
    }
    // The link's own fields are read before the period is looked up, so a line with an unknown
    // period still changes the link, though none of its buckets.
    SymReadFields(link, wordCount, words, 0, SymFieldCount(link));

    if (HasBuckets(link)) {
        char periodValue[kSymValueBufferSize];
        Bucket* only = nullptr;
        if (GetTagValue(periodValue, wordCount, words, Tag_period) != nullptr) {
            Period* period = FindPeriodByExactName(root, periodValue);
            if (period == nullptr) {
                SymCannotFind("<period>", periodValue);
                return true;
            }
            only = reinterpret_cast<Bucket*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(link), period));
        }
        if (only != nullptr) {
            SymReadFields(only, wordCount, words, 0, SymFieldCount(only));
        } else {
            // Without "<period>" the same values go into each bucket: on a link with 12 buckets
            // the line's fields are read 12 times.
            for (Bucket* bucket = FirstBucket(link); bucket != nullptr; bucket = NextBucket(bucket))
                SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket));
        }
    }
    CheckUnrecognizedTags(ClassOf(link), wordCount, words, accepted, acceptedCount);
    // Stored at the very end, so a line that returned early leaves the previous pair in place for
    // the next line to try.
    last.node = node;
    last.commodity = commodity;
    return true;
}

}  // namespace

bool SymAddAttach(Root* root, int wordCount, char** words) { return AddAttachLine(root, wordCount, words, false); }

bool SymAddAttachWithAssoc(Root* root, int wordCount, char** words) {
    if (GetAssociationTable(root) == nullptr) {
        SymLineMessage("Association table is not defined. Cannot add attach link.", false);
        return true;
    }
    return AddAttachLine(root, wordCount, words, true);
}

namespace {

// "addattach" with the node, its id, the commodity, its id, the unit of a process link (withUnit) and
// the direction.
void WriteIdentity(SaveFileManager* manager, AttachLink* link, bool withUnit, bool withIds) {
    // Leaves the line open: the callers append the fields and end it with the newline.
    SymPuts("addattach", manager);
    Node* node = link->node;
    if (const std::string name = Quotable(node != nullptr ? node->name : nullptr); !name.empty())
        SymPrintf(manager, " <node> \"%s\"", name.c_str());
    if (withIds) {
        const std::string id = Quotable(node != nullptr ? node->integrationId : nullptr);
        SymPrintf(manager, " <integrationId> \"%s\"", id.empty() ? "undefined" : id.c_str());
    }
    Commodity* commodity = link->attach != nullptr ? link->attach->commodity : nullptr;
    if (const std::string name = Quotable(commodity != nullptr ? commodity->name : nullptr); !name.empty())
        SymPrintf(manager, " <commodity> \"%s\"", name.c_str());
    // The two forms differ for an empty id: with withIds the tag is written as "undefined",
    // without it the tag is left out. The copy form drops the node's id altogether but still gives
    // a commodity id that is not empty.
    const std::string commodityId = Quotable(commodity != nullptr ? commodity->commodityId : nullptr);
    if (withIds)
        SymPrintf(manager, " <commodityId> \"%s\"", commodityId.empty() ? "undefined" : commodityId.c_str());
    else if (!commodityId.empty())
        SymPrintf(manager, " <commodityId> \"%s\"", commodityId.c_str());
    if (withUnit && ClassOf(link) == ClassPALink)
        if (const std::string unit = Quotable(reinterpret_cast<PALink*>(link)->uom); !unit.empty())
            SymPrintf(manager, " <uom> \"%s\"", unit.c_str());
    const bool input = link->attach != nullptr && link->attach->direction == AttachInput;
    // Written for outputs too, because the reader takes a missing "<in>" as input and an output
    // link would come back on the wrong side.
    SymPrintf(manager, " <in> %s", input ? "True" : "False");
}

}  // namespace

void SymWriteAttach(SaveFileManager* manager, AttachLink* link) {
    // Null both for a class without buckets and for a link whose bucket list is empty; either way
    // the record is a single line.
    Bucket* first = HasBuckets(link) ? FirstBucket(link) : nullptr;
    if (first == nullptr) {
        WriteIdentity(manager, link, true, true);
        WriteBucketStat(manager, link);
        SymWriteFields(manager, link, 0, SymFieldCount(link), false);
        SymPutc('\n', manager);
        return;
    }
    BucketPeriodNames periods;
    for (Bucket* bucket = first; bucket != nullptr; bucket = NextBucket(bucket)) {
        // Identity is repeated for each bucket because every line is read on its own. A link with
        // three buckets gives three lines: the first has the unit, link fields and bucket fields,
        // the other two identity and bucket fields.
        WriteIdentity(manager, link, bucket == first, true);
        if (bucket == first) {
            WriteBucketStat(manager, link);
            SymWriteFields(manager, link, 0, SymFieldCount(link), false);
        }
        WriteBucketStat(manager, bucket);
        SymWriteFields(manager, bucket, 0, SymFieldCount(bucket), false);
        // Taken once per bucket, even if no name gets written, so that names and buckets stay in
        // step.
        char** periodName = periods.next();
        if (const std::string period = Quotable(periodName != nullptr ? *periodName : nullptr); !period.empty())
            SymPrintf(manager, " <period> \"%s\"", period.c_str());
        SymPutc('\n', manager);
    }
}

void SymWriteAttachPlain(SaveFileManager* manager, AttachLink* link) {
    // The buckets are not walked here, so no "<period>" is written even for a link that has them.
    WriteIdentity(manager, link, false, false);
    WriteBucketStat(manager, link);
    SymWriteFields(manager, link, 0, SymFieldCount(link), false);
    SymPutc('\n', manager);
}

namespace {

// A unit factor in the shortest text that reads back as the same number. The model's precision
// would round it: a factor such as 0.000000000001 (a microgram in tonnes) came back as 0, and every
// quantity in the unit with it; 0.00045359237 as 0.0004535924, rescaling them by the rounding.
const char* UnitFactorText(char* buffer, size_t size, double value) {
    // Zero, NaN, infinities and magnitudes from 1e20 up take the ordinary number format. The limit
    // also bounds the digits before the point, which the caller's buffer size relies on.
    if (value == 0 || !std::isfinite(value) || value >= 1e20 || value <= -1e20) {
        SymFormatNumber(buffer, value);
        return buffer;
    }
    // to_chars writes no terminator, so one byte is held back for the zero set below. Fixed form
    // avoids an exponent: 1e-12 becomes "0.000000000001".
    auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::fixed);
    // If the fixed form does not fit, the shorter general form, which may use an exponent,
    // replaces it from the start of the buffer.
    if (result.ec != std::errc()) result = std::to_chars(buffer, buffer + size - 1, value);
    *result.ptr = 0;
    return buffer;
}

}  // namespace

void SymSaveUomAssignments(SaveFileManager* manager, const char* commodityName, const char* commodityId,
                           const char* unit, double uomFactor, double planningFactor) {
    SymPuts("addUomToCommodity", manager);
    if (const std::string name = Quotable(commodityName); !name.empty())
        SymPrintf(manager, " <commodityName> \"%s\"", name.c_str());
    const std::string id = Quotable(commodityId);
    SymPrintf(manager, " <commodityId> \"%s\"", id.empty() ? "undefined" : id.c_str());
    if (const std::string text = Quotable(unit); !text.empty()) SymPrintf(manager, " <uom> \"%s\"", text.c_str());
    // Room for the fixed form of any double below 1e20 (the smallest run to some 330 places).
    char factor[400];
    char planning[400];
    // Each factor needs its own buffer: both returned pointers are in use in the same call, and a
    // shared one would print one number twice.
    SymPrintf(manager, " <uomFactor> %s <planningFactor> %s\n", UnitFactorText(factor, sizeof factor, uomFactor),
              UnitFactorText(planning, sizeof planning, planningFactor));
    SymSaveProgressStep();
    manager->endGroup();
}
