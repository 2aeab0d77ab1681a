// Attach-point finds: for Process, Blender and Separator nodes a node matches only when it has an
// input and an output link whose commodity and value satisfy the attach-point criteria; the
// qualifying links' per-period records are collected for a later replace.
#pragma once

#include <cstdint>

#include "kernel/records.h"

struct MatchContext;
struct FoundRecord;

// The link test of one node in one period, collecting the qualifying link records; true when the
// node qualifies (any object other than a Process, Blender or Separator node always does).
bool MatchAttachPoints(MatchContext* context, LoadSave* node, uint32_t period, FoundRecord* record);
bool TestAttachValues(MatchContext* context, AttachLink* link, uint32_t period);
bool CollectProcessLinkRecord(MatchContext* context, AttachLink* link, uint32_t period);
bool CollectBlenderLinkRecord(MatchContext* context, AttachLink* link, uint32_t period);
bool CollectSeparatorLinkRecord(MatchContext* context, AttachLink* link, uint32_t period);
