// Attach-point finds: for Process, Blender and Separator nodes a node matches only when it has an
// input and an output link whose commodity and value satisfy the attach-point criteria; the
// qualifying links' per-period records are collected for a later replace.
#pragma once

#include <cstdint>

#include "kernel/records.h"

struct MatchContext;
struct FoundRecord;
struct FindStep;

// The link test of one node in one period, collecting the qualifying link records; true when the
// node qualifies (any object other than a Process, Blender or Separator node always does).
bool MatchAttachPoints(MatchContext* context, LoadSave* node, const FindStep& step, FoundRecord* record);
// linkRecord: the link's per-period record of the period tested (null when it has none).
bool TestAttachValues(MatchContext* context, AttachLink* link, LoadSave* linkRecord);
bool CollectProcessLinkRecord(MatchContext* context, LoadSave* linkRecord);
bool CollectBlenderLinkRecord(MatchContext* context, LoadSave* linkRecord);
bool CollectSeparatorLinkRecord(MatchContext* context, LoadSave* linkRecord);
