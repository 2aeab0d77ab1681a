// Attach-point finds over Process, Blender and Separator nodes.
#include "match/attachfind.h"

#include <cmath>
#include <cstdlib>

#include "kernel/noderecords.h"
#include "match/criteria.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "match/results.h"

namespace {

bool IsAttachNodeClass(int32_t id) { return id == ClassProcess || id == ClassBlender || id == ClassSeparator; }
// A link without an attach point counts as an output, since callers treat whatever is not an input
// as one.
bool IsInput(const AttachLink* link) { return link->attach != nullptr && link->attach->direction == 1; }
AttachLink* NextLink(AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }

// An empty mask accepts every link. Otherwise a match on either the commodity's id or its name is
// enough, and an empty id is skipped.
bool PassesMask(MatchContext* context, const AttachLink* link, const char* mask) {
    if (mask == nullptr || mask[0] == 0) return true;
    const Commodity* c = link->attach != nullptr ? link->attach->commodity : nullptr;
    if (c == nullptr) {
        // With no commodity to name, the matcher gets a null text and decides itself whether the
        // mask accepts it.
        const char* none = nullptr;
        return MatchMaskList(context, &none, &mask);
    }
    if (c->commodityId != nullptr && c->commodityId[0] != 0 && MatchMaskList(context, &c->commodityId, &mask))
        return true;
    return MatchMaskList(context, &c->name, &mask);
}

// The link's per-period record of the step's period.
LoadSave* LinkRecordAt(const FindStep& step, AttachLink* link) {
    return step.lookup.record(&link->base.base, step.index);
}

// The mask applies on both sides, but a Separator's input and a Blender's output skip the value
// test, because the parts criteria belong to the opposite side.
bool Qualifies(MatchContext* context, AttachLink* link, int32_t nodeClass, const FindStep& step) {
    if (IsInput(link)) {
        if (!PassesMask(context, link, context->inputMask)) return false;
        return nodeClass == ClassSeparator || TestAttachValues(context, link, LinkRecordAt(step, link));
    }
    if (!PassesMask(context, link, context->outputMask)) return false;
    return nodeClass == ClassBlender || TestAttachValues(context, link, LinkRecordAt(step, link));
}

// Refuses a null record, so a link can help its node qualify and still add nothing to the list.
// Records keep the order of the calls, and repeats are not filtered out.
bool Collect(MatchContext* context, LoadSave* record, uint32_t nodeClass, std::vector<LoadSave*>& list) {
    if (context->attachNodeClass != nodeClass) return false;
    if (record == nullptr) return false;
    list.push_back(record);
    return true;
}

}  // namespace

bool TestAttachValues(MatchContext* context, AttachLink* link, LoadSave* record) {
    const bool input = IsInput(link);
    // Compares magnitudes exactly, without tolerance, because input rates may be stored with
    // either sign: a rate of -5 meets the criterion "5". An empty criterion accepts any value.
    const auto equals = [](double field, const char* value) {
        return value == nullptr || value[0] == 0 || std::fabs(field) == std::fabs(std::atof(value));
    };
    // A link with no record in this period passes whatever the criteria say; this must come before
    // the casts below, which read the record.
    if (record == nullptr) return true;
    const uint32_t nodeClass = context->attachNodeClass;
    if ((nodeClass == ClassBlender && input) || (nodeClass == ClassSeparator && !input)) {
        // A Blender's parts sit on its inputs, a Separator's on its outputs: such a link is tested on
        // the Min Parts criterion and on the Max Parts criterion, neither of which is left unread.
        auto* b = reinterpret_cast<BlenderLinkBkt*>(record);
        return equals(b->minParts, context->inputValue) && equals(b->maxParts, context->outputValue);
    }
    const char* value = input ? context->inputValue : context->outputValue;
    if (value == nullptr || value[0] == 0) return true;
    double field;
    switch (nodeClass) {
    case ClassProcess:
        field = reinterpret_cast<PALinkBkt*>(record)->quantityRate;
        break;
    case ClassBlender: case ClassSeparator: {
        auto* b = reinterpret_cast<BlenderLinkBkt*>(record);
        // Only a Blender output or a Separator input gets here, as the branch above has returned
        // for the other sides.
        field = input ? b->minParts : b->maxParts;
        break;
    }
    default:
        return false;
    }
    return equals(field, value);
}

bool CollectProcessLinkRecord(MatchContext* context, LoadSave* linkRecord) {
    return Collect(context, linkRecord, ClassProcess, context->processLinkRecords);
}
bool CollectBlenderLinkRecord(MatchContext* context, LoadSave* linkRecord) {
    return Collect(context, linkRecord, ClassBlender, context->blenderLinkRecords);
}
bool CollectSeparatorLinkRecord(MatchContext* context, LoadSave* linkRecord) {
    return Collect(context, linkRecord, ClassSeparator, context->separatorLinkRecords);
}

// Works in two passes so that a node lacking a qualifying link on either side leaves no records or
// result rows behind.
bool MatchAttachPoints(MatchContext* context, LoadSave* object, const FindStep& step, FoundRecord* record) {
    if (object == nullptr || !IsAttachNodeClass(object->classId)) return true;
    auto* node = reinterpret_cast<Node*>(object);
    if (node->attachFirst == nullptr) return false;
    const int32_t nodeClass = object->classId;
    bool input = false, output = false;
    // Stops once both sides are proven; the second loop starts again from the first link to reach
    // them all.
    for (AttachLink* l = node->attachFirst; l != nullptr && !(input && output); l = NextLink(l)) {
        if (!Qualifies(context, l, nodeClass, step)) continue;
        (IsInput(l) ? input : output) = true;
    }
    if (!input || !output) return false;
    for (AttachLink* l = node->attachFirst; l != nullptr; l = NextLink(l)) {
        if (!Qualifies(context, l, nodeClass, step)) continue;
        LoadSave* linkRecord = LinkRecordAt(step, l);
        bool collected = false;
        // A Process gives records from both sides, a Blender from inputs and a Separator from
        // outputs, the sides whose values the replace changes.
        if (nodeClass == ClassProcess) collected = CollectProcessLinkRecord(context, linkRecord);
        else if (nodeClass == ClassBlender && IsInput(l)) collected = CollectBlenderLinkRecord(context, linkRecord);
        else if (nodeClass == ClassSeparator && !IsInput(l))
            collected = CollectSeparatorLinkRecord(context, linkRecord);
        // A record that was not collected gets no result row either.
        if (!collected) continue;
        FoundRecord row;
        if (BuildFoundRecord(context, &row, &l->base.base, step.period)) RecordReplaceResultRow(&l->base.base, row);
    }
    (void)record;
    // The node matches even when none of its links had a record to collect.
    return true;
}
