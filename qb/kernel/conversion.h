// Unit and currency conversion of a whole object's buckets: ScaleArcUom for arcs (class method
// 21 does this for nodes and attach links), and the helpers the conversions share. Values at or
// beyond +-1e20 mean no limit and are never converted.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct Arc;
struct Bucket;
struct LoadSave;

// Every bucket of the arc: Flow, Min, Max, Baseline times f; Cost, Cost in Currency, Revenue,
// Revenue in Currency, Risk Adjusted Cost divided by f. The last bucket handled (null for none).
Bucket* ScaleArcUom(Arc* arc, double factor);

// The values a unit conversion of the object (ScaleArcUom, class method 21 over every period)
// changes, as they are now: restore() puts them back exactly, where converting back by the inverse
// factor leaves them off by the rounding of the two conversions.
class UnitValuesSnapshot {
public:
    explicit UnitValuesSnapshot(LoadSave* object);
    void restore() const;

private:
    std::vector<std::pair<double*, double>> kept_;
};

// v times f (as division by 1 / f) and v divided by f, for values strictly inside +-1e20.
double ScaleQuantity(double value, double factor);
double ScaleMoney(double value, double factor);

// Class method 22 for period k of the object when its bucket of that period is already at hand
// (null when it has none): the same conversion without finding the bucket again.
void UpdateCurrencyCostsOfBucket(LoadSave* object, uint32_t periodIndex, Bucket* bucket, double rateFactor,
                                 uint32_t mode);

// UpdateCurrencyCostsOfBucket for one object's buckets one after the other: the class's method and
// money fields are found once (a walk over every bucket of a large model).
class BucketCurrencyConversion {
public:
    explicit BucketCurrencyConversion(LoadSave* object);
    void apply(uint32_t periodIndex, Bucket* bucket, double rateFactor, uint32_t mode) const;

private:
    LoadSave* object_;
    bool ownMethod_ = false;    // the class overrides method 22: it is called as it is
    const void* fields_ = nullptr;  // the class's money fields; null when it has none
};
