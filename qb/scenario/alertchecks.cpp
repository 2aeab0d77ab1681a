// The alert checks: for every open node and period, the bucket's class compares its solution values
// with its limits and files an alert record for each breach. Values are read straight from the
// bucket records and the kernel's computed "+O -U" and cover getters.
#include "scenario/alertchecks.h"
#include "scenario/kpikeys.h"

#include <cmath>
#include <cstring>
#include <string>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/bounds.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "scenario/bucketwalk.h"
#include "scenario/riskmanager.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"

namespace {

constexpr int kFeasibilityToleranceParam = 1016;

// Stays 0 until ReadAlertCheckTolerance gets a value from the solver; with 0, every nonzero
// deviation counts as a breach in the comparisons below.
double g_epsilon = 0;
// The walk in progress: its period table and series, read once per walk.
AlertWalk* g_walk = nullptr;

QString AlertText(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

// Reads the link through a cast, so T must begin with its Link part and its list must hold T items
// throughout; nothing checks the class of the item returned.
template <class T>
T* NextOf(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

// Gives "" for an id outside the class table or a class without a name, so callers need no null
// check.
const char* ClassNameOf(const void* object) {
    const int32_t id = static_cast<const LoadSave*>(object)->classId;
    const SysDesc* table = LSTable();
    return table != nullptr && id >= 0 && id < ClassCount && table[id].name != nullptr ? table[id].name : "";
}

// Valid just for buckets owned by a node, because the owner pointer is cast without looking at its
// class.
Node* OwnerNode(LoadSave* bucket) { return reinterpret_cast<Node*>(reinterpret_cast<Bucket*>(bucket)->owner); }

// During a walk this is a lookup in the table AlertWalk built; otherwise it steps through the
// current root's period list. An index past the end gives null in both cases, and FillCommon then
// leaves the period name empty.
Period* PeriodAt(uint32_t index) {
    if (g_walk != nullptr) return index < g_walk->periods.size() ? g_walk->periods[index] : nullptr;
    Root* root = CurrentModelRoot();
    Period* period = root != nullptr ? root->firstPeriod : nullptr;
    for (uint32_t i = 0; period != nullptr && i < index; ++i) period = NextOf(period);
    return period;
}

// Asks RiskManager on each call; the checks prefer the copy held in g_walk and come here when no
// walk is running.
std::string SeriesText(bool demand) {
    const QString series =
        demand ? RiskManager::instance()->getDemandSeries() : RiskManager::instance()->getSafetyStockSeries();
    return series.toStdString();
}

// The commodity of the first input (or output) attach point in the node's link order; with
// skipReserved the first whose commodity is not reserved. Null: the check raises nothing.
Commodity* AttachCommodity(Node* node, bool input, bool skipReserved) {
    for (AttachLink* link = node->attachFirst; link != nullptr; link = NextOf(link)) {
        const Attach* attach = link->attach;
        // A nonzero direction marks an input attach point, and links without an attach point are
        // passed over.
        if (attach == nullptr || (attach->direction != 0) != input) continue;
        if (skipReserved && (attach->commodity == nullptr || IsReservedCommodity(attach->commodity))) continue;
        // Without skipReserved the first match ends the search even if its commodity is null. The
        // result is then null and MakeCheck gives up, although a later link might have carried a
        // commodity.
        return attach->commodity;
    }
    return nullptr;
}

// "Customer" in Field 1: the text between the first and the second "^" of the Integration ID.
QString CustomerKey(const Node* node) {
    if (node->field1 == nullptr || std::strcmp(node->field1, "Customer") != 0 || node->integrationId == nullptr)
        return QString();
    return QString::fromStdString(scen::KeyField1(node->integrationId));
}

// Needs a non-null node and commodity, which the callers test first; the period may be null. The
// violation is 0 for under, 1 for over and 2 for target, and together with the class name and
// category it picks the alert type. Quantity, unit and percentage are left to the caller.
void FillCommon(AlertRecord& r, const char* category, uint32_t periodIndex, Node* node, Commodity* commodity,
                Period* period, uint32_t violation) {
    const char* className = ClassNameOf(node);
    r.type = AlertManager::instance()->alertType(className, category, violation);
    r.nodeName = AlertText(node->name);
    r.nodeType = QString::fromLatin1(className);
    r.commodity = AlertText(commodity->name);
    r.nodeID = AlertText(node->integrationId);
    r.commodityID = AlertText(commodity->commodityId);
    r.periodIndex = periodIndex;
    r.location = AlertText(GetObjLocationName(&node->base.base.base));
    r.periodName = period != nullptr ? AlertText(period->name) : QString();
    // Cleared here because Check::file sets the key afterwards, and just for checks that have the
    // customer flag.
    r.customerKey.clear();
}

// The quantity in the commodity's planning unit; a Controller (not ControllerSingle) keeps its own.
void ConvertQuantity(AlertRecord& r, Node* node, Commodity* commodity, double quantity, bool controllerCase) {
    // The quantity stays in the node's own unit here, without a conversion through the first
    // commodity's units.
    if (controllerCase && node->base.base.base.classId == ClassController) {
        r.planningUOM = AlertText(node->uom);
        r.quantity = quantity;
        return;
    }
    UOMManager* units = UOMManager::instance();
    const std::string base = units->baseUom(commodity);
    r.planningUOM = QString::fromStdString(base);
    const std::string unit = node->uom != nullptr ? node->uom : "";
    // Quantities at or beyond 1e20 in size, and NaN, fail the range test and stay unscaled. With a
    // factor of 12, a quantity of 5 becomes 60. The percentage is not touched, since the fill
    // functions work it out from the unconverted deviation and limit.
    if (unit != base && quantity > -1e20 && quantity < 1e20) quantity *= units->conversionFactor(commodity, unit);
    r.quantity = quantity;
}

// The deviation as a percentage of the limit, ignoring the deviation's sign: -3 against 10 gives
// 30. A zero limit gives 0 and avoids the division.
double Ratio(double deviation, double limit) { return limit == 0 ? 0 : std::fabs(deviation) / limit * 100; }

// A value sitting exactly on its upper limit has deviation 0. It is still reported with 0 percent,
// except for the category "Demand" or when the limit itself is 0, where no record is made.
bool OverDeclines(const char* category, double deviation, double limit) {
    return deviation == 0 && ((category != nullptr && std::strcmp(category, "Demand") == 0) || limit == 0);
}

// A deviation of exactly 1e20 in size is shown as 100 percent, because dividing it by the limit
// would give a meaninglessly large figure.
double OverRatio(double deviation, double limit) { return std::fabs(deviation) == 1e20 ? 100 : Ratio(deviation, limit); }

// What a check knows while it files: the bucket, its node and period, and the changes it makes to
// every record it files.
struct Check {
    // The first six fields are filled by position in MakeCheck and LinkPartsCheckAlerts, so their
    // order must stay as it is and new fields belong after them. The three flags default to false
    // and are switched on by the check that needs them.
    LoadSave* bucket = nullptr;
    const char* category = nullptr;
    uint32_t p = 0;
    Node* node = nullptr;
    Commodity* commodity = nullptr;
    Period* period = nullptr;
    bool customer = false;   // the node's customer key
    bool multiple = false;   // "<Multiple>" and the node's own unit (Controller)
    bool periods = false;    // "<Period>" as the unit

    // Runs after a fill function has succeeded, because it overwrites fields that function set.
    // The period unit is applied last and so wins over the node's unit if both flags are on.
    void file(AlertRecord& r) const {
        if (customer) r.customerKey = CustomerKey(node);
        if (multiple) {
            r.commodity = QStringLiteral("<Multiple>");
            r.planningUOM = AlertText(node->uom);
        }
        if (periods) r.planningUOM = QStringLiteral("<Period>");
        AlertManager::instance()->addAlert(category, r);
    }
    // The fill function may refuse, and then nothing is filed; the other filing methods follow the
    // same pattern. Quantity is what the alert shows, while deviation and limit serve for the
    // percentage.
    void under(double quantity, double deviation, double limit) const {
        AlertRecord r;
        if (FillUnderAlertRecord(r, category, p, node, commodity, period, quantity, deviation, limit)) file(r);
    }
    void over(double quantity, double deviation, double limit) const {
        AlertRecord r;
        if (FillOverAlertRecord(r, category, p, node, commodity, period, quantity, deviation, limit)) file(r);
    }
    // Keeps the quantity exactly as given. It suits a number of periods, which must not be
    // multiplied by a unit factor of the commodity.
    void overUnconverted(double quantity, double deviation, double limit) const {
        AlertRecord r;
        if (FillOverAlertRecordUnconverted(r, category, p, node, commodity, period, quantity, deviation, limit))
            file(r);
    }
    void target(double quantity, double deviation, double limit) const {
        AlertRecord r;
        if (FillTargetAlertRecord(r, category, p, node, commodity, period, quantity, deviation, limit)) file(r);
    }

    // The limit rule: under the lower limit, over the upper, or exactly at a bound the bucket reports.
    void limitRule(double v, double lo, double hi, bool strict) const {
        const double eps = g_epsilon;
        // Drops NaN and tiny nonzero values but lets an exact 0 through to the bound test below.
        // With a tolerance of 0.001, a value of 0.0005 is noise and files nothing, while 0 may
        // still be reported as lying at a bound.
        if (std::isnan(v) || (std::fabs(v) <= eps && v != 0)) return;
        // The getter's value is already the signed distance from the limit, so it serves as both
        // quantity and deviation: -3 with a lower limit of 10 files an under alert of 30 percent.
        // The bound case passes deviation 0, which OverDeclines rejects for "Demand" or for an
        // upper limit of 0.
        if (v < 0) under(v, v, lo);
        else if (v > 0) over(v, v, hi);
        else if (VirtIsAtBound(bucket, 1, strict ? 1 : 0, node->base.base.base.classId)) over(0, 0, hi);
    }
    // The upper step of the composite checks: at or above the maximum by more than ε, or exactly at a
    // maximum that is not 0.
    void overMaximum(double value, double maximum) const {
        // With a maximum of 100, a value of 105 files an excess of 5 at 5 percent, and exactly 100
        // files an excess of 0. A value above 100 by no more than the tolerance files nothing.
        if (value >= maximum && (value - maximum > g_epsilon || (value == maximum && value != 0)))
            over(value - maximum, value - maximum, maximum);
    }
};

// The check's set-up; false when the node lacks the attach point the check needs.
bool MakeCheck(Check& check, LoadSave* bucket, const char* category, uint32_t p, bool input, bool skipReserved) {
    Node* node = OwnerNode(bucket);
    if (node == nullptr) return false;
    Commodity* commodity = AttachCommodity(node, input, skipReserved);
    if (commodity == nullptr) return false;
    // Replaces the whole struct, which resets the flags, so a caller must set customer, multiple
    // or periods after this call.
    check = Check{bucket, category, p, node, commodity, PeriodAt(p)};
    return true;
}

// The getter must return a non-null pointer to a double. The number is copied out at once, so no
// check keeps a pointer into kernel data.
double Value(const void* (*getter)(void*, void*), LoadSave* bucket) {
    return *static_cast<const double*>(getter(bucket, nullptr));
}

// ---- The bodies of method 24.

int SupplyBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    // Looks at the output side, since supply leaves the node there; a reserved commodity is
    // accepted here, unlike in the machine check.
    if (!MakeCheck(c, bucket, category, p, false, false)) return 0;
    auto* b = reinterpret_cast<SupplyBkt*>(bucket);
    c.limitRule(Value(GetSupplyBktOverUnder, bucket), b->min, b->max, false);
    return 0;
}

// MachineBkt, MachineDeltaBkt, CrewBkt and ToolBkt share the layout and the getter.
int MachineBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, false, true)) return 0;
    auto* b = reinterpret_cast<MachineBkt*>(bucket);
    c.limitRule(Value(GetMachineBktOverUnder, bucket), b->min, b->max, false);
    return 0;
}

int MonitorBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, true, false)) return 0;
    auto* b = reinterpret_cast<MonitorBkt*>(bucket);
    c.limitRule(Value(GetMonitorBktOverUnder, bucket), b->min, b->max, false);
    return 0;
}

int ControllerBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, true, false)) return 0;
    // Such a node may have several commodities, so the record names "<Multiple>" instead of the
    // first input's commodity.
    c.multiple = c.node->base.base.base.classId == ClassController;
    auto* b = reinterpret_cast<ControllerBkt*>(bucket);
    c.limitRule(Value(GetControllerBktOverUnder, bucket), b->min, b->max, false);
    return 0;
}

int DemandBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, true, false)) return 0;
    c.customer = true;
    auto* b = reinterpret_cast<DemandBkt*>(bucket);
    // The walk's copy keeps the same series for all buckets of one walk and saves asking
    // RiskManager for each bucket.
    const std::string series = g_walk != nullptr ? g_walk->demandSeries : SeriesText(true);
    double lo = b->min, hi = b->max;
    // A chosen demand series replaces both limits, so under and over are measured against the same
    // figure. With demand1 at 200, a value of -50 gives 25 percent. Any other series name keeps
    // the bucket's own min and max.
    if (series == "Demand 1") lo = hi = b->demand1;
    else if (series == "Demand 2") lo = hi = b->demand2;
    c.limitRule(Value(GetDemandBktOverUnder, bucket), lo, hi, true);
    return 0;
}

// One check per link: the blender's input links, the separator's output links.
int LinkPartsCheckAlerts(LoadSave* bucket, const char* category, uint32_t p, bool inputs) {
    // The bucket passed in just leads to the node; the values come from the links' buckets of the
    // same period. One call can therefore file several alerts, one for each link in breach.
    Node* node = OwnerNode(bucket);
    if (node == nullptr) return 0;
    Period* period = PeriodAt(p);
    for (AttachLink* link = node->attachFirst; link != nullptr; link = NextOf(link)) {
        if (link->attach == nullptr || (link->attach->direction != 0) != inputs || link->attach->commodity == nullptr)
            continue;
        // The class must be tested before the cast to LinkBuckets below, because other attach
        // links need not have that layout.
        const int32_t id = link->base.base.classId;
        if (id != ClassBlenderLink && id != ClassSeparatorLink) continue;
        Bucket* linkBucket = reinterpret_cast<LinkBuckets*>(link)->firstBucket;
        // A link's buckets follow the period order, so the bucket for period p is p steps from the
        // first. A link with a shorter list is skipped.
        for (uint32_t i = 0; linkBucket != nullptr && i < p; ++i) linkBucket = NextOf(linkBucket);
        if (linkBucket == nullptr) continue;
        // Separator links are read through the blender link's bucket type and getter, so the two
        // bucket layouts must stay alike.
        auto* lb = reinterpret_cast<BlenderLinkBkt*>(linkBucket);
        // Built by hand because MakeCheck would take the node's first matching commodity, whereas
        // each link here must report its own.
        Check c{reinterpret_cast<LoadSave*>(linkBucket), category, p, node, link->attach->commodity, period};
        c.limitRule(Value(GetBlenderLinkBktOverUnder, c.bucket), lb->minParts, lb->maxParts, false);
    }
    return 0;
}
int BlenderBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    return LinkPartsCheckAlerts(bucket, category, p, true);
}
int SeparatorBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    return LinkPartsCheckAlerts(bucket, category, p, false);
}

int StorageBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, false, true)) return 0;
    auto* b = reinterpret_cast<StorageBkt*>(bucket);
    // Outside the inventory category the computed over/under value decides. For inventory, the
    // stored quantity itself is compared with safety stock, minimum and maximum below.
    if (AlertManager::categoryIndex(category) != AlertCategoryInventory) {
        c.limitRule(Value(GetStorageBktOverUnder, bucket), b->min, b->max, false);
        return 0;
    }
    const std::string series = g_walk != nullptr ? g_walk->safetySeries : SeriesText(false);
    const double s = series == "Safety Stock 1" ? b->safetyStock1 : series == "Safety Stock 2" ? b->safetyStock2 : b->safety;
    const double S = b->storage;
    const double eps = g_epsilon;
    // Missing the safety stock is a target alert just while the minimum still holds; below the
    // minimum the under alert takes its place. With minimum 20 and safety stock 50, a stock of 30
    // files a target alert for 20, and a stock of 10 files an under alert for 10.
    if (s > S && S >= b->min && std::fabs(s - S) > eps) c.target(s - S, s - S, s);
    if (b->min > S) {
        if (std::fabs(b->min - S) > eps) c.under(b->min - S, b->min - S, b->min);
    } else {
        c.overMaximum(S, b->max);
    }
    return 0;
}

int StorageDemandBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    // Other categories reuse the plain storage check, which works because a StorageDemandBkt
    // begins with its StorageBkt part.
    if (AlertManager::categoryIndex(category) != AlertCategoryDemand) return StorageBktCheckAlerts(bucket, category, p);
    Check c;
    if (!MakeCheck(c, bucket, category, p, false, true)) return 0;
    auto* b = reinterpret_cast<StorageDemandBkt*>(bucket);
    // Filed before the customer flag is set, so a backorder record carries no customer key, while
    // the shortage record below can. Both may be filed for one bucket.
    if (std::fabs(b->backorder) > g_epsilon) c.target(b->backorder, b->backorder, b->base.max);
    const double v = Value(GetStorageBktOverUnder, bucket);
    if (v < 0) {
        c.customer = true;
        c.under(v, v, b->demand);
    }
    return 0;
}

int StorageCoverBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, false, true)) return 0;
    // Cover is counted in periods, so every record of this check shows "<Period>" as its unit.
    c.periods = true;
    auto* b = reinterpret_cast<StorageCoverBkt*>(bucket);
    const std::string series = g_walk != nullptr ? g_walk->safetySeries : SeriesText(false);
    const double s =
        series == "Safety Cover 1" ? b->safetyCover1 : series == "Safety Cover 2" ? b->safetyCover2 : b->safetyCover;
    const double eps = g_epsilon;
    const int32_t index = AlertManager::categoryIndex(category);
    if (index == AlertCategoryInventory) {
        const double cover = Value(GetStorageCoverBktCover, bucket);
        // The minimum takes precedence over the maximum, and the safety cover is tested
        // separately. With minimum cover 2 and safety cover 4, a cover of 3 files just a target
        // alert for 1 period.
        if (cover < b->minCover) {
            if (std::fabs(b->minCover - cover) > eps) c.under(b->minCover - cover, b->minCover - cover, b->minCover);
        } else {
            c.overMaximum(cover, b->maxCover);
        }
        if (cover < s && cover >= b->minCover && std::fabs(s - cover) > eps) c.target(s - cover, s - cover, s);
    } else if (index == AlertCategoryDemand) {
        if (std::fabs(b->backorder) > eps) c.target(b->backorder, b->backorder, b->maxCover);
    } else {
        const double v = Value(GetStorageCoverBktOverUnder, bucket);
        if (std::isnan(v) || (std::fabs(v) <= eps && v != 0)) return 0;
        // The safety cover is the reference for the percentage on both sides when it is positive;
        // otherwise the minimum or the maximum cover is used. A value of exactly 0 files nothing,
        // as there is no bound test here.
        if (v < 0) c.under(v, v, s > 0 ? s : b->minCover);
        else if (v > 0) c.over(v, v, s > 0 ? s : b->maxCover);
    }
    return 0;
}

int StorageCoverLocalBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, false, true)) return 0;
    auto* b = reinterpret_cast<StorageCoverLocalBkt*>(bucket);
    const std::string series = g_walk != nullptr ? g_walk->safetySeries : SeriesText(false);
    const double s =
        series == "Safety Cover 1" ? b->safetyCover1 : series == "Safety Cover 2" ? b->safetyCover2 : b->safetyCover;
    const double M = b->max;
    const double eps = g_epsilon;
    // Two checks are needed because this bucket's maximum may be a number of periods or a
    // quantity. The copy labels its records "<Period>", while c keeps the commodity's planning
    // unit.
    Check periods = c;
    periods.periods = true;
    const int32_t index = AlertManager::categoryIndex(category);
    if (index == AlertCategoryInventory) {
        const double cover = Value(GetStorageCoverLocalBktLocalCover, bucket);
        if (cover < b->minCover && std::fabs(b->minCover - cover) > eps)
            periods.under(b->minCover - cover, b->minCover - cover, b->minCover);
        // A nonzero maxInCover means the maximum is in periods and can be compared with the cover
        // directly: a cover of 7 against 5 gives an excess of 2.
        if (b->maxInCover != 0 && cover > M) {
            const double d = cover - M;
            if (d >= eps) periods.overUnconverted(d, d, M);
        }
        // Here the maximum is a quantity, so it is turned into periods for the comparison and the
        // excess back into a quantity. With maximum 100 and demand 20, the limit lasts 5 periods;
        // a cover of 7 needs 140, which files an excess of 40 at 40 percent.
        if (b->maxInCover == 0 && M / b->demand < cover) {
            const double q = b->demand * cover - M;
            if (std::fabs(q) > eps || (q == 0 && M != 0)) c.over(q, q, M);
        }
        if (cover < s && cover >= b->minCover && std::fabs(s - cover) > eps) periods.target(s - cover, s - cover, s);
    } else if (index == AlertCategoryDemand) {
        if (std::fabs(b->backorder) > eps) periods.target(b->backorder, b->backorder, M);
    } else {
        const double v = Value(GetStorageCoverLocalBktOverUnder, bucket);
        if (std::isnan(v) || (std::fabs(v) <= eps && v != 0)) return 0;
        if (v < 0) {
            // The safety cover is converted from periods to a quantity first, to serve as the
            // limit for a deviation that is a quantity too.
            periods.under(v, v, CoverPeriodsToQuantity(bucket, s));
        } else if (v > 0) {
            // Staying at 0 means the maximum is not exceeded, and then no over alert is filed even
            // though the value is positive.
            double limit = 0;
            if (b->maxInCover == 0) {
                if (b->storage > M) limit = M;
            } else {
                const double total = Value(GetStorageCoverLocalBktTotalCover, bucket);
                // Scales a maximum in periods to the matching share of the stock. If 300 units
                // last 6 periods in total and the maximum is 4, the limit is 200, and a deviation
                // of 100 gives 50 percent.
                if (total > M) limit = M * b->storage / total;
            }
            if (limit != 0) (b->maxInCover != 0 ? periods : c).over(v, v, limit);
        }
    }
    return 0;
}

int StockBktCheckAlerts(LoadSave* bucket, const char* category, uint32_t p) {
    Check c;
    if (!MakeCheck(c, bucket, category, p, true, false)) return 0;
    auto* b = reinterpret_cast<StockBkt*>(bucket);
    const double eps = g_epsilon;
    const std::string text = category != nullptr ? category : "";
    // One stock bucket holds demand, storage and supply figures, and the category decides which is
    // checked. Demand goes through the category index, while "Inventory" and "Manufacturing" need
    // an exact text match; every other category falls to the last branch.
    if (AlertManager::categoryIndex(category) == AlertCategoryDemand) {
        c.limitRule(Value(GetStockBktDemandOverUnder, bucket), b->minimumDemand, b->maximumDemand, true);
    } else if (text == "Inventory") {
        const double S = b->storage;
        if (b->storMin > S && std::fabs(b->storMin - S) > eps) c.under(b->storMin - S, b->storMin - S, b->storMin);
        c.overMaximum(S, b->maximumStorage);
    } else if (text == "Manufacturing") {
        c.limitRule(Value(GetStockBktSupplyOverUnder, bucket), b->minimumSupply, b->maximumSupply, false);
    } else {
        // Compares the supply used with its limits directly instead of using the over/under getter
        // of the manufacturing branch. With a minimum supply of 50, a use of 40 files an under
        // alert for 10 at 20 percent.
        const double S = b->supUsed;
        if (S < b->minimumSupply) {
            if (std::fabs(b->minimumSupply - S) > eps)
                c.under(b->minimumSupply - S, b->minimumSupply - S, b->minimumSupply);
        } else {
            c.overMaximum(S, b->maximumSupply);
        }
    }
    return 0;
}

template <class Fn>
void Install(int32_t classId, Fn fn) {
    // The cast hides the real signature from the compiler, so each installed function must keep
    // the parameters and return type that callers of this slot expect.
    LSSetMethod(LSTable(), classId, SlotCheckAlerts, reinterpret_cast<LSMethod>(fn));
}

bool FillConverted(AlertRecord& r, const char* category, uint32_t p, Node* node, Commodity* commodity, Period* period,
                   uint32_t violation, double quantity, bool controllerCase) {
    // Tested before anything is written, so a refusal leaves the record untouched.
    if (node == nullptr || commodity == nullptr) return false;
    FillCommon(r, category, p, node, commodity, period, violation);
    ConvertQuantity(r, node, commodity, quantity, controllerCase);
    return true;
}

}  // namespace

// The periods and both series names are captured once here. A change to them during the walk is
// not noticed, and a null root gives an empty period table.
AlertWalk::AlertWalk(Root* root) : root(root) {
    for (Period* period = root != nullptr ? root->firstPeriod : nullptr; period != nullptr; period = NextOf(period))
        periods.push_back(period);
    demandSeries = SeriesText(true);
    safetySeries = SeriesText(false);
}

double AlertCheckTolerance() { return g_epsilon; }

// If there is no solver environment or the parameter cannot be read, the tolerance from the last
// successful read stays in force.
void ReadAlertCheckTolerance() {
    tav::lp::LpEnv* env = GetLPEnvironment();
    double value = 0;
    if (env != nullptr && env->getDblParam(kFeasibilityToleranceParam, &value) == 0) g_epsilon = value;
}

bool IsNodeOpenInPeriod(Node* node, uint32_t periodIndex) {
    Root* root = g_walk != nullptr ? g_walk->root : CurrentModelRoot();
    // Without a model root, or with this mode off, no block can close a node, so every period
    // counts as open.
    if (root == nullptr || root->solve.kOfNMode == 0) return true;
    // Climbs outwards to the nearest enclosing block that is rationalized. That block alone
    // decides; blocks further out are not consulted, and a node with no such block is open.
    Block* block = GetEnclosingBlock(node);
    while (block != nullptr && block->rationalize == 0) block = GetEnclosingBlock(&block->base);
    if (block == nullptr) return true;
    auto* bucket = reinterpret_cast<BlockBkt*>(BucketWalkScope::at(block, static_cast<int32_t>(periodIndex)));
    // Logged once per walk to avoid a line for each node and period. Without a walk there is
    // nowhere to remember it, so each call logs.
    if (bucket == nullptr) {
        // A rationalized block is expected to have a bucket per period; without one it stays open.
        if (g_walk == nullptr || !g_walk->missingBlockBucketLogged)
            LogPrintf("AlertManager: block \"%s\" has no bucket for period %u; its nodes are checked as open",
                      block->base.name != nullptr ? block->base.name : "", periodIndex);
        if (g_walk != nullptr) g_walk->missingBlockBucketLogged = true;
        return true;
    }
    return bucket->open == 1 || bucket->open == 2;
}

// Called once per model object, with the walk as context. The walk is published through g_walk
// because the check functions have a fixed signature with no room for it.
int CheckAlertsCB(void* context, void* object) {
    auto* walk = static_cast<AlertWalk*>(context);
    // Kept so that a nested call hands the outer walk back at the end.
    AlertWalk* previous = g_walk;
    g_walk = walk;
    auto* o = static_cast<LoadSave*>(object);
    LoadSave* first = GetFirstBucket(o);
    // Must come before the buckets are checked, since all the checks compare against g_epsilon.
    ReadAlertCheckTolerance();
    if (first != nullptr) {
        // The enclosing blocks' buckets of each period, in step with this walk.
        BucketWalkScope scope;
        if (IsNodeClass(o->classId)) {
            auto* node = reinterpret_cast<Node*>(o);
            const char* category = node->category != nullptr ? node->category : "";
            uint32_t p = 0;
            // The index advances for closed periods as well, which keeps it in step with the
            // bucket list and the period table.
            for (Bucket* b = node->firstBucket; b != nullptr; b = NextOf(b), ++p)
                if (IsNodeOpenInPeriod(node, p)) VirtCheckAlerts(&b->base.base.base, category, p);
        } else if (o->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(o);
            Node* from = arc->fromLink != nullptr ? arc->fromLink->node : nullptr;
            Node* to = arc->toLink != nullptr ? arc->toLink->node : nullptr;
            const char* category = arc->category != nullptr ? arc->category : "";
            uint32_t p = 0;
            // An arc is checked in periods where both its ends are open; a missing end does not
            // block the check.
            for (Bucket* b = arc->firstBucket; b != nullptr; b = NextOf(b), ++p)
                if ((from == nullptr || IsNodeOpenInPeriod(from, p)) && (to == nullptr || IsNodeOpenInPeriod(to, p)))
                    VirtCheckAlerts(&b->base.base.base, category, p);
        }
    }
    g_walk = previous;
    return 0;
}

bool FillUnderAlertRecord(AlertRecord& r, const char* category, uint32_t p, Node* node, Commodity* commodity,
                          Period* period, double quantity, double deviation, double limit) {
    if (!FillConverted(r, category, p, node, commodity, period, 0, quantity, true)) return false;
    r.percentage = Ratio(deviation, limit);
    return true;
}

bool FillOverAlertRecord(AlertRecord& r, const char* category, uint32_t p, Node* node, Commodity* commodity,
                         Period* period, double quantity, double deviation, double limit) {
    // Decided before the record is filled, so a declined alert leaves it unchanged.
    if (OverDeclines(category, deviation, limit)) return false;
    if (!FillConverted(r, category, p, node, commodity, period, 1, quantity, true)) return false;
    r.percentage = OverRatio(deviation, limit);
    return true;
}

bool FillOverAlertRecordUnconverted(AlertRecord& r, const char* category, uint32_t p, Node* node,
                                    Commodity* commodity, Period* period, double quantity, double deviation,
                                    double limit) {
    if (OverDeclines(category, deviation, limit) || node == nullptr || commodity == nullptr) return false;
    FillCommon(r, category, p, node, commodity, period, 1);
    // The unit is named but the quantity is not converted; a check with the periods flag replaces
    // this unit when it files.
    r.planningUOM = QString::fromStdString(UOMManager::instance()->baseUom(commodity));
    r.quantity = quantity;
    r.percentage = OverRatio(deviation, limit);
    return true;
}

bool FillTargetAlertRecord(AlertRecord& r, const char* category, uint32_t p, Node* node, Commodity* commodity,
                           Period* period, double quantity, double deviation, double limit) {
    if (!FillConverted(r, category, p, node, commodity, period, 2, quantity, false)) return false;
    // Shows how much of the target was reached, not how much is missing, when the deviation is the
    // shortfall. A stock of 30 against a target of 50 has a deviation of 20, and |20 - 50| / 50
    // gives 60 percent.
    r.percentage = limit == 0 ? 0 : std::fabs((deviation - limit) / limit) * 100;
    return true;
}

void InstallAlertCheckMethods() {
    if (LSTable() == nullptr) return;
    Install(ClassSupplyBkt, SupplyBktCheckAlerts);
    Install(ClassDemandBkt, DemandBktCheckAlerts);
    for (int32_t id : {ClassMachineBkt, ClassMachineDeltaBkt, ClassCrewBkt, ClassToolBkt}) Install(id, MachineBktCheckAlerts);
    Install(ClassMonitorBkt, MonitorBktCheckAlerts);
    Install(ClassControllerBkt, ControllerBktCheckAlerts);
    // The parts checks are installed on the node's buckets, and they reach the link buckets
    // themselves through the node's attach links.
    Install(ClassBlenderBkt, BlenderBktCheckAlerts);
    Install(ClassSeparatorBkt, SeparatorBktCheckAlerts);
    Install(ClassStockBkt, StockBktCheckAlerts);
    // Base classes before the classes deriving from them.
    Install(ClassStorageBkt, StorageBktCheckAlerts);
    Install(ClassStorageDemandBkt, StorageDemandBktCheckAlerts);
    Install(ClassStorageCoverBkt, StorageCoverBktCheckAlerts);
    Install(ClassStorageCoverLocalBkt, StorageCoverLocalBktCheckAlerts);
}
