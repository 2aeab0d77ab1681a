// The expression functions "SUMPERIODS" and "AVEPERIODS": the sum (or mean) of one field over all
// per-period records of the evaluated bucket's owner.
#pragma once

#include <cstdint>

// An ExprFunction. Argument slot 1 must be the text "#<label>"; the object context begins with a
// pointer to a bucket. The label is looked up in the bucket class's standard field table as
// written or with ':' appended. Fails (0) for a non-text argument, an unknown label or a field that
// is not numeric; a name containing "AVE" divides by the number of buckets.
int SumPeriods(double* result, int argCount, char** argSlots, int32_t* argIndex, void* objectContext);

// Registers both names with SumPeriods, one argument each, usage "(#field)".
void RegisterPeriodSumFunctions();
