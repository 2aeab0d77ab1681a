// BucketData: one planning period of a node (period text and the per-period numbers the states
// write as tagged values); CalendarData: a named list of dated calendar buckets.
#pragma once

#include "foundation/util/kefdate.h"

#include <limits>
#include <list>
#include <string>

class BucketData {
public:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    BucketData() = default;
    void Reset() { *this = BucketData(); }

    // Stores the date written back as YYYY-MM-DD; an invalid date throws KefDate's KefException
    // and leaves the period unchanged.
    void SetPeriod(const std::string& text);
    const std::string& Period() const { return period; }
    bool SamePeriod(const BucketData& other) const { return period == other.period; }

    void SetQuantity(double value) { quantity = value; }
    void SetMinimum(double value) { minimum = value; }
    void SetMaximum(double value) { maximum = value; }
    void SetCost(double value) { cost = value; }
    void SetPrice(double value) { price = value; }
    // -1 means unlimited (+infinity); any other negative value is warned about and becomes 0.
    void SetPremiumCapacity(double value);

    double Quantity() const { return quantity; }
    double Minimum() const { return minimum; }
    double Maximum() const { return maximum; }
    double Cost() const { return cost; }
    double Price() const { return price; }
    double PremiumCapacity() const { return premiumCapacity; }
    double OverCost() const { return overCost; }

    // Written directly by the states that use them.
    double premiumCost = kInfinity;
    double safety = 0;
    double leadTime = 0;
    double demand1Quantity = 0;
    double demand2Quantity = 0;
    double inject = 0;

private:
    double quantity = 0;
    double minimum = 0;
    double maximum = kInfinity;
    double premiumCapacity = 0;
    double cost = 0;
    double overCost = 10000;
    double price = 0;
    std::string period;
};

struct CalendarBucket {
    KefDate startDate;
    double standardUptime = 0;
    double premium = 0;
};

class CalendarData {
public:
    std::string Name() const { return name; }
    void SetName(const std::string& value) { name = value; }

    // Appends; a second bucket with the same start date is kept too.
    void AddBucket(const KefDate& startDate, double standardUptime, double premium);
    bool ContainsBucket(const KefDate& startDate) const;
    // The first bucket of that start date; the caller has checked ContainsBucket.
    CalendarBucket GetBucket(const KefDate& startDate) const;
    const std::list<CalendarBucket>& Buckets() const { return buckets; }

private:
    std::string name;
    std::list<CalendarBucket> buckets;
};
