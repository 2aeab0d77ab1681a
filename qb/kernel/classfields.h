// Which bucket classes carry cost fields (by class id) and the integration field labels: the field
// lists of the writer, the views and the query windows leave fields out by them.
#pragma once

#include <cstdint>

struct LoadSave;

// ClassLacksCurrency, ClassLacksRiskStrategy and BucketHasCostFields (the same sets on an object) are
// the query core's (kernel/queries.h).
#include "kernel/queries.h"

// The buckets of Supply, Machine, Demand, Stock, Controller, Arc, MachineDelta, Monitor, Crew, Tool.
bool BucketClassHasCostFields(int32_t classId);

// The integration field labels: a field belongs to them when its label begins with one of the nine
// (the seven of nodes leave out "From Id" and "To Id").
extern const char* const IntegrationFieldLabels[9];
extern const char* const NodeIntegrationFieldLabels[7];
bool IsIntegrationFieldLabel(const char* label);
