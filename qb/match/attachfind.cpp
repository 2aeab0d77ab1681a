// Attach-point finds over Process, Blender and Separator nodes.
#include "match/attachfind.h"

#include <cmath>
#include <cstdlib>

#include "kernel/noderecords.h"
#include "match/criteria.h"
#include "match/matchcontext.h"
#include "match/results.h"

namespace {

bool IsAttachNodeClass(int32_t id) { return id == ClassProcess || id == ClassBlender || id == ClassSeparator; }
bool IsInput(const AttachLink* link) { return link->attach != nullptr && link->attach->direction == 1; }
AttachLink* NextLink(AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }

bool PassesMask(MatchContext* context, const AttachLink* link, const char* mask) {
    if (mask == nullptr || mask[0] == 0) return true;
    const Commodity* c = link->attach != nullptr ? link->attach->commodity : nullptr;
    if (c == nullptr) {
        const char* none = nullptr;
        return MatchMaskList(context, &none, &mask);
    }
    if (c->commodityId != nullptr && c->commodityId[0] != 0 && MatchMaskList(context, &c->commodityId, &mask))
        return true;
    return MatchMaskList(context, &c->name, &mask);
}

bool Qualifies(MatchContext* context, AttachLink* link, int32_t nodeClass, uint32_t period) {
    if (IsInput(link)) {
        if (!PassesMask(context, link, context->inputMask)) return false;
        return nodeClass == ClassSeparator || TestAttachValues(context, link, period);
    }
    if (!PassesMask(context, link, context->outputMask)) return false;
    return nodeClass == ClassBlender || TestAttachValues(context, link, period);
}

bool Collect(MatchContext* context, AttachLink* link, uint32_t period, uint32_t nodeClass,
             std::vector<LoadSave*>& list) {
    if (context->attachNodeClass != nodeClass) return false;
    LoadSave* record = OwnerRecordAt(&link->base.base, period);
    if (record == nullptr) return false;
    list.push_back(record);
    return true;
}

}  // namespace

bool TestAttachValues(MatchContext* context, AttachLink* link, uint32_t period) {
    LoadSave* record = OwnerRecordAt(&link->base.base, period);
    const bool input = IsInput(link);
    const char* value = input ? context->inputValue : context->outputValue;
    if (value == nullptr || value[0] == 0 || record == nullptr) return true;
    double field;
    switch (context->attachNodeClass) {
    case ClassProcess:
        field = reinterpret_cast<PALinkBkt*>(record)->quantityRate;
        break;
    case ClassBlender: case ClassSeparator: {
        auto* b = reinterpret_cast<BlenderLinkBkt*>(record);
        field = input ? b->minParts : b->maxParts;
        break;
    }
    default:
        return false;
    }
    return std::fabs(field) == std::fabs(std::atof(value));
}

bool CollectProcessLinkRecord(MatchContext* context, AttachLink* link, uint32_t period) {
    return Collect(context, link, period, ClassProcess, context->processLinkRecords);
}
bool CollectBlenderLinkRecord(MatchContext* context, AttachLink* link, uint32_t period) {
    return Collect(context, link, period, ClassBlender, context->blenderLinkRecords);
}
bool CollectSeparatorLinkRecord(MatchContext* context, AttachLink* link, uint32_t period) {
    return Collect(context, link, period, ClassSeparator, context->separatorLinkRecords);
}

bool MatchAttachPoints(MatchContext* context, LoadSave* object, uint32_t period, FoundRecord* record) {
    if (object == nullptr || !IsAttachNodeClass(object->classId)) return true;
    auto* node = reinterpret_cast<Node*>(object);
    if (node->attachFirst == nullptr) return false;
    const int32_t nodeClass = object->classId;
    bool input = false, output = false;
    for (AttachLink* l = node->attachFirst; l != nullptr && !(input && output); l = NextLink(l)) {
        if (!Qualifies(context, l, nodeClass, period)) continue;
        (IsInput(l) ? input : output) = true;
    }
    if (!input || !output) return false;
    for (AttachLink* l = node->attachFirst; l != nullptr; l = NextLink(l)) {
        if (!Qualifies(context, l, nodeClass, period)) continue;
        bool collected = false;
        if (nodeClass == ClassProcess) collected = CollectProcessLinkRecord(context, l, period);
        else if (nodeClass == ClassBlender && IsInput(l)) collected = CollectBlenderLinkRecord(context, l, period);
        else if (nodeClass == ClassSeparator && !IsInput(l)) collected = CollectSeparatorLinkRecord(context, l, period);
        if (!collected) continue;
        FoundRecord row;
        if (BuildFoundRecord(context, &row, &l->base.base, period)) RecordReplaceResultRow(&l->base.base, row);
    }
    (void)record;
    return true;
}
