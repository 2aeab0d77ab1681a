// Facility costs: the collector, the facility walk with method 27 of BlockBkt, and the ERP file
// "FacilityCosts.csv". See facilitycosts.h.
#include "scenario/facilitycosts.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "console/log.h"
#include "console/outputfile.h"
#include "console/textutil.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "scenario/bucketwalk.h"
#include "scenario/kpikeys.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "symfile/filemanager.h"
#include "symfile/symwrite.h"

namespace {

// Collects what opening, closing and running blocks costs in each period, for the solver's totals
// and for a CSV file. AddFacilityCostsCB visits one node, steps through its buckets in period
// order and calls the cost method of each; for block buckets that is BlockBktFacilityCosts, which
// adds records to the single collector. The totals and the CSV writer then read the collector. A
// block whose name is already collected is skipped, so the collector must be cleared before costs
// are gathered afresh. The tolerance and the current block walk are file-wide state that the
// bucket method reads.
constexpr int kFacilityTolParam = 1016;
// Starting value, used until a solver environment supplies its own.
double g_facilityEpsilon = 0.01;

template <class T>
T* FacilityNextOf(T* item) {
    // Works only for records that begin with a Link, as the list items here do.
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

void ReadFacilityTolerance() {
    tav::lp::LpEnv* env = GetLPEnvironment();
    double value = 0;
    // A failed read leaves the last tolerance in force instead of 0, which would let tiny solver
    // residues count as costs.
    if (env != nullptr && env->getDblParam(kFacilityTolParam, &value) == 0) g_facilityEpsilon = value;
}

// A cost that counts: above the tolerance and a finite solver value.
bool Passes(double x) { return g_facilityEpsilon < std::fabs(x) && x > -1e20 && x < 1e20; }

// Accepts "204", "-12" and "+5"; rejects empty text, a sign alone and "1.5".
bool FacilityIsDecimalInteger(const QString& text) {
    int i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) return false;
    return true;
}

// The walk over one block's buckets in period order (AddFacilityCostsCB): bucket i's period and the
// period before it by cursor, and the bucket before it as its list neighbour, where a look-up from the
// first period and the first bucket for every bucket would cost periods squared per block.
struct BlockBucketWalk;
// The walk in progress, or null when the bucket method is called on its own and must look things
// up from the start.
BlockBucketWalk* g_blockWalk = nullptr;
struct BlockBucketWalk {
    // Remembers the walk already in progress and the destructor puts it back, so walks may nest
    // but must end in reverse order.
    explicit BlockBucketWalk(const Root* root) : periods(root), previous(root), outer(g_blockWalk) {
        g_blockWalk = this;
    }
    ~BlockBucketWalk() { g_blockWalk = outer; }
    BlockBucketWalk(const BlockBucketWalk&) = delete;
    BlockBucketWalk& operator=(const BlockBucketWalk&) = delete;
    // Two cursors, because each bucket needs period i and period i - 1; a single one would have to
    // move back and forth.
    PeriodCursor periods, previous;
    BlockBucketWalk* outer;
};

// GetPeriodAt through the walk's cursor.
Period* WalkPeriodAt(PeriodCursor& cursor, uint32_t index) {
    const Root* root = CurrentModelRoot();
    // The range is checked on the unsigned index, before the cast to a signed position.
    return root != nullptr && index < root->periodCount ? cursor.at(static_cast<int32_t>(index)) : nullptr;
}

// GetBucketPeriodName of bucket b, which is at position i of its block's list.
char** BlockBucketPeriodName(const BlockBkt* b, uint32_t i) {
    if (g_blockWalk == nullptr) return GetBucketPeriodName(b);
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->firstPeriod == nullptr) return nullptr;
    Period* period = WalkPeriodAt(g_blockWalk->periods, i);
    // A bucket beyond the last period takes the last period's name. The result is the address of
    // the name field, not the text.
    return &(period != nullptr ? period : root->lastPeriod)->name;
}

// Method 27 of BlockBkt.
int BlockBktFacilityCosts(LoadSave* bucket, uint32_t i, bool withoutKeys) {
    auto* b = reinterpret_cast<BlockBkt*>(bucket);
    auto* k = reinterpret_cast<Block*>(b->base.owner);
    if (k == nullptr) return 0;
    const Root* root = CurrentModelRoot();
    const int32_t m = root != nullptr ? root->solve.kOfNMode : 0;
    // Together with m this decides whether openings matter: if m is 0 or the block is not
    // rationalized, the fixed cost counts whatever b->open holds; otherwise only for open values 1
    // and 2.
    const bool R = k->rationalize != 0;
    const uint8_t O = b->open;
    std::string instance, organization;
    // Without keys both ids stay empty; such a record still counts in the totals, but writeCsvRows
    // passes over it.
    if (!withoutKeys) {
        const std::string location = scen::IntegrationIdField(k->base.integrationId, 1);
        instance = scen::KeyPart0(location);
        organization = scen::KeyPart1(location);
    }
    const char* periodName = *BlockBucketPeriodName(b, i);
    // Becomes true once one of the three costs passes the tolerance, so a bucket without a
    // relevant cost leaves no record.
    bool set = false;
    double fixed = 0, startup = 0, shutdown = 0;
    if ((m == 0 || !R || O == 1 || O == 2) && Passes(b->fixedCost)) {
        fixed = b->fixedCost;
        set = true;
    }
    // A "Use Old" solve replays the recorded openings and closings: they cost what they cost when
    // they were decided.
    if (m != 0 && R) {
        const bool opens = O == 1 || O == 2;
        // The first period has no predecessor, so the block's state at the start takes its place.
        // With openAtStart 0, open values 0, 1, 1, 0, a startup cost of 100 and a shutdown benefit
        // of 40, the walk records startup 100 in the second period and shutdown -40 in the fourth.
        if (i == 0) {
            if (opens && k->openAtStart == 0 && Passes(k->startupCost)) {
                startup = k->startupCost;
                set = true;
            }
            if (O == 0 && k->openAtStart != 0 && Passes(k->shutdownBenefit)) {
                // A benefit is stored as a negative cost, so that adding the three amounts gives
                // the net figure.
                shutdown = -k->shutdownBenefit;
                set = true;
            }
        } else if (Period* before = g_blockWalk != nullptr ? WalkPeriodAt(g_blockWalk->previous, i - 1)
                                                            : GetPeriodAt(i - 1)) {
            // In the walk the bucket of period i - 1 is the one before bucket i in the block's list.
            auto* pb = g_blockWalk != nullptr
                           ? reinterpret_cast<BlockBkt*>(b->base.base.base.prev)
                           : reinterpret_cast<BlockBkt*>(GetObjBucketForPeriod(&k->base.base.base.base, before));
            // Without an earlier bucket there is no state to compare with, so neither a startup
            // nor a shutdown is recorded.
            if (pb != nullptr) {
                if (opens && pb->open == 0 && Passes(k->startupCost)) {
                    startup = k->startupCost;
                    set = true;
                }
                if (O == 0 && pb->open == 1 && Passes(k->shutdownBenefit)) {
                    shutdown = -k->shutdownBenefit;
                    set = true;
                }
            }
        }
    }
    if (set)
        FacilityCostCollector::instance()->add(k->base.name != nullptr ? k->base.name : "", instance.c_str(),
                                               organization.c_str(), periodName != nullptr ? periodName : "", fixed,
                                               startup, shutdown);
    return 0;
}

// Decides whether a block's costs get the ids needed for CSV rows. A block without a category
// passes the last two tests, as a missing one is read as empty text.
bool IsLocationBlock(const Block* block) {
    const char* id = block->base.integrationId;
    const char* category = block->base.category != nullptr ? block->base.category : "";
    return block->isLocation != 0 && id != nullptr && id[0] != 0 && std::strcmp(category, "Supply") != 0 &&
           std::strcmp(category, "Demand") != 0;
}

}  // namespace

FacilityCostCollector* FacilityCostCollector::instance() {
    static FacilityCostCollector* collector = new FacilityCostCollector;
    return collector;
}

// Null texts are stored as empty ones. An empty instance or organization id keeps the record out
// of the file, though not out of the totals.
void FacilityCostCollector::add(const char* blockName, const char* instanceId, const char* organizationId,
                                const char* periodName, double fixedCost, double startupCost, double shutdownCost) {
    FacilityCostRecord record;
    record.instanceId = QString::fromUtf8(instanceId != nullptr ? instanceId : "");
    record.organizationId = QString::fromUtf8(organizationId != nullptr ? organizationId : "");
    record.periodName = QString::fromUtf8(periodName != nullptr ? periodName : "");
    record.fixedCost = fixedCost;
    record.startupCost = startupCost;
    record.shutdownCost = shutdownCost;
    // A multimap inserts an equal key after the ones it holds: one block's records keep their order.
    records_.emplace(QString::fromUtf8(blockName != nullptr ? blockName : ""), record);
}

// Each output may be null when the caller does not need it.
void FacilityCostCollector::totals(double* fixed, double* startup, double* shutdown) const {
    double f = 0, s = 0, d = 0;
    for (const auto& [name, record] : records_) {
        f += record.fixedCost;
        s += record.startupCost;
        d += record.shutdownCost;
    }
    if (fixed != nullptr) *fixed = f;
    if (startup != nullptr) *startup = s;
    if (shutdown != nullptr) *shutdown = d;
}

bool FacilityCostCollector::writeCsv(SaveFileManager* writer) const {
    if (writer->isOpen()) {
        SymPrintf(writer, "%s, %s, %s, %s, %s, %s,", "PLAN_ID", "InstanceID", "OrganizationID", "PeriodEnd",
                  "FacilityCost", "FacilityCostType");
        SymPutc('\n', writer);
    }
    writeCsvRows(writer);
    // The commit is reached even when the file is not open, and its result is what the caller gets
    // as success or failure.
    return writer->commit();
}

void FacilityCostCollector::writeCsvRows(SaveFileManager* writer) const {
    if (!writer->isOpen()) return;
    // The map orders rows by block name, and within one block by the order of collection.
    for (const auto& [name, record] : records_)
        if (!record.instanceId.isEmpty() && !record.organizationId.isEmpty()) writeCsvRow(name, record, writer);
}

void FacilityCostCollector::writeCsvRow(const QString&, const FacilityCostRecord& record, SaveFileManager* writer) const {
    const Root* root = CurrentModelRoot();
    const QByteArray plan =
        QByteArray::fromStdString(CsvQuotedText(root != nullptr && root->planId != nullptr ? root->planId : ""));
    // The id columns hold whole numbers: "204" is written as it is, while "A7" becomes -1.
    const QByteArray instance = FacilityIsDecimalInteger(record.instanceId) ? record.instanceId.toUtf8() : QByteArray("-1");
    const QByteArray organization =
        FacilityIsDecimalInteger(record.organizationId) ? record.organizationId.toUtf8() : QByteArray("-1");
    const QByteArray period = QByteArray::fromStdString(CsvQuotedText(record.periodName.toStdString()));
    // The number is the cost type written in the last column.
    const struct {
        double value;
        int type;
    } lines[] = {{record.startupCost, 1}, {record.shutdownCost, 2}, {record.fixedCost, 3}};
    for (const auto& line : lines) {
        // One record gives up to three rows. Startup 100, shutdown 0 and fixed 250 give two, of
        // types 1 and 3.
        if (line.value == 0) continue;
        SymPrintf(writer, "\"%s\",\"%s\",\"%s\",\"%s\",\"%f\",\"%d\",", plan.constData(), instance.constData(),
                  organization.constData(), period.constData(), line.value, line.type);
        SymPutc('\n', writer);
    }
}

double FacilityTolerance() { return g_facilityEpsilon; }

int AddFacilityCostsCB(void* context, void* object) {
    // A null context includes the resource costs; a caller that wants block costs alone passes a
    // FacilityWalk with the flag off.
    const bool resources = context == nullptr || static_cast<const FacilityWalk*>(context)->resourceCosts;
    auto* o = static_cast<LoadSave*>(object);
    LoadSave* first = GetFirstBucket(o);
    // Read again for each object, so a changed solver setting takes effect without a restart.
    ReadFacilityTolerance();
    if (first == nullptr) return 0;
    uint32_t i = 0;
    if (o->classId == ClassBlock) {
        auto* block = reinterpret_cast<Block*>(o);
        // Prevents double counting when the walk is repeated over a collector that is already
        // filled. The test is by name, so a second block of the same name is skipped too.
        if (FacilityCostCollector::instance()->contains(QString::fromUtf8(block->base.name != nullptr ? block->base.name : "")))
            return 0;
        const bool withoutKeys = !IsLocationBlock(block);
        // Must live through the whole loop: the bucket method finds its cursors through it and
        // takes the list neighbour as the previous period's bucket.
        BlockBucketWalk walk(CurrentModelRoot());
        for (auto* b = reinterpret_cast<Bucket*>(first); b != nullptr; b = FacilityNextOf(b), ++i)
            VirtAddFacilityCosts(&b->base.base.base, i, withoutKeys);
    } else if (resources && IsNodeClass(o->classId)) {
        // The enclosing blocks' buckets of each period (whether the node is open), in step with this walk.
        BucketWalkScope scope;
        // The position i advances with the list, so the buckets must be in period order, starting
        // at the first period.
        for (auto* b = reinterpret_cast<Bucket*>(first); b != nullptr; b = FacilityNextOf(b), ++i)
            VirtAddResourceCosts(&b->base.base.base, i);
    }
    return 0;
}

void WriteFacilityCostsCsv(SaveFileManager* manager) {
    bool written = false;
    try {
        written = FacilityCostCollector::instance()->writeCsv(manager);
    } catch (const SymWriteError&) {
        // Drops the partly written output; written is still false, so the messages below are
        // printed.
        manager->discard();
    }
    // A write that fails only at the close (the last rows still buffered) is told as one on the way.
    if (!written) {
        LogPrintf("Could not write the file %s; it is not complete and is not kept.\n", manager->fileName().c_str());
        // EIO stands in when the manager recorded no error number, so that the message still gives
        // a reason.
        LogPrintf("could not write \"%s\": %s", manager->fileName().c_str(),
                  SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO).c_str());
    }
}

void CollectFacilityCostTotals(double* fixed, double* startupShutdown) {
    FacilityCostCollector* collector = FacilityCostCollector::instance();
    // Needed before the walk: blocks left from an earlier run would be skipped and their old
    // amounts added in.
    collector->clear();
    Root* root = CurrentModelRoot();
    // Resource costs are switched off, since only the block records feed these totals.
    FacilityWalk walk{false};
    if (root != nullptr) ForEachNode(root->topGraph, AddFacilityCostsCB, &walk);
    double f = 0, s = 0, d = 0;
    // Shutdown amounts are negative benefits, so startup 100 and shutdown -40 are reported
    // together as 60. Unlike totals(), this function needs both of its output pointers.
    collector->totals(&f, &s, &d);
    *fixed = f;
    *startupShutdown = s + d;
}

void InstallFacilityCosts() {
    // The method is registered only if the class table exists; the solver hook is set in either
    // case.
    if (LSTable() != nullptr)
        LSSetMethod(LSTable(), ClassBlockBkt, SlotAddFacilityCosts, reinterpret_cast<LSMethod>(BlockBktFacilityCosts));
    SolveHooks().facilityCostTotals = CollectFacilityCostTotals;
}
