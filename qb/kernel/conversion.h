// Unit and currency conversion of a whole object's buckets: ScaleArcUom for arcs (class method
// 21 does this for nodes and attach links), and the helpers the conversions share. Values at or
// beyond +-1e20 mean no limit and are never converted.
#pragma once

#include <cstdint>

struct Arc;
struct Bucket;

// Every bucket of the arc: Flow, Min, Max, Baseline times f; Cost, Cost in Currency, Revenue,
// Revenue in Currency, Risk Adjusted Cost divided by f. The last bucket handled (null for none).
Bucket* ScaleArcUom(Arc* arc, double factor);

// v times f (as division by 1 / f) and v divided by f, for values strictly inside +-1e20.
double ScaleQuantity(double value, double factor);
double ScaleMoney(double value, double factor);
