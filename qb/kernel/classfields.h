// Which classes lack the currency and risk strategy fields their parent gives them, and which bucket
// classes carry cost fields: the field lists of the writer, find/replace, the display and the query
// windows leave those fields out by the same sets.
#pragma once

#include <cstdint>

struct LoadSave;

// Working, Replicator, Process, Blender, Delay, Limiter, Batch and Separator (the node classes).
bool ClassLacksCurrency(int32_t classId);
// The classes lacking currency, Stock and Block.
bool ClassLacksRiskStrategy(int32_t classId);
// The buckets of Supply, Machine, Demand, Stock, Controller, Arc, MachineDelta, Monitor, Crew, Tool.
bool BucketClassHasCostFields(int32_t classId);
// The same test on an object's class (null: false).
bool BucketHasCostFields(const LoadSave* object);

// The integration field labels: a field belongs to them when its label begins with one of the nine
// (the seven of nodes leave out "From Id" and "To Id").
extern const char* const IntegrationFieldLabels[9];
extern const char* const NodeIntegrationFieldLabels[7];
bool IsIntegrationFieldLabel(const char* label);
