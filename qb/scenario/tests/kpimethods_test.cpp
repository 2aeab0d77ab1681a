// The KPI collection on a started engine: the bucket methods on fixtures with the solution values set
// by hand (entries, keys, penalties, controller records, resource usage, travel distances), the
// facility costs with their CSV file, the working copy after a solve and after loading a solved model,
// a K-of-N solve's facility costs in the model's totals, and the event ranges after period changes.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/tests/filesizelimit.h"
#include "console/scriptids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "kernel/walkers.h"
#include "scenario/facilitycosts.h"
#include "scenario/kpikeys.h"
#include "scenario/kpimethods.h"
#include "scenario/riskmanager.h"
#include "solver/solve.h"
#include "symfile/filemanager.h"
#include "symfile/symlookup.h"

namespace fs = std::filesystem;

namespace {

class Kpi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tav_kpi_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        risk()->resetRunState();
        risk()->discardWorkingCopy();
    }
    void TearDown() override {
        risk()->resetRunState();
        risk()->discardWorkingCopy();
        OptimizationRunning = false;
        fs::remove_all(dir);
    }
    static RiskManager* risk() { return RiskManager::instance(); }

    static Root* Load(const std::string& file) {
        std::string name = file;
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data()};
        EXPECT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
        return CurrentModelRoot();
    }
    static Root* Fixture(const char* name) { return Load(std::string(TAV_TESTDATA_DIR) + "/" + name); }
    static void Command(int id, const char* word, const std::string& argument = std::string()) {
        std::string text = argument;
        char* argv[] = {const_cast<char*>(word), text.data()};
        FExecute(id, argument.empty() ? 1 : 2, argv);
    }
    static Node* NodeNamed(const char* name) { return FindNodeInGraph(CurrentModelRoot()->topGraph, name, nullptr); }
    template <class B>
    static B* BucketOf(const char* node, int period = 0) {
        Node* n = NodeNamed(node);
        EXPECT_NE(n, nullptr) << node;
        return n != nullptr ? reinterpret_cast<B*>(GetBucketByIndex(n, period)) : nullptr;
    }
    static LoadSave* Hdr(void* bucket) { return static_cast<LoadSave*>(bucket); }
    // A fresh working copy's KPI block after running one method body.
    static const scen::Scenario* Collected() { return risk()->workingCopy(); }
    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The facility costs collected so far, written as "FacilityCosts.csv" and read back.
    std::string WrittenFacilityCosts() {
        const fs::path path = dir / "FacilityCosts.csv";
        {
            std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.string().c_str());
            EXPECT_TRUE(manager->isOpen());
            WriteFacilityCostsCsv(manager.get());
        }
        return Text(path);
    }

    fs::path dir;
};

// The supply entry: nothing for no cost and no deviation; the deviation priced by "Under Cost" in
// K-of-N mode and by "Oppor." otherwise; a plain cost.
TEST_F(Kpi, SupplyEntries) {
    struct Case {
        const char* name;
        double used, min, cost;
        int32_t kOfN;
        bool collected;
        double element0, element1;
    };
    const Case cases[] = {
        {"no cost, no deviation", 0, 0, 10, 0, false, 0, 0},
        {"under, K-of-N", 0, 5, 10, 1, true, 0, 15},
        {"under, opportunity", 0, 5, 10, 0, true, 0, 10},
        {"plain cost", 10, 0, 5, 0, true, 50, 50},
    };
    Root* root = Fixture("scenario/kpi_units.sym");
    ASSERT_NE(root, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        risk()->discardWorkingCopy();
        auto* b = BucketOf<SupplyBkt>("S");
        b->used = c.used;
        b->min = c.min;
        b->max = 100;
        b->cost = c.cost;
        b->underCost = 3;
        b->overCost = 4;
        b->opportunity = 2;
        root->solve.kOfNMode = c.kOfN;
        ReadKpiTolerance();
        VirtAddScenarioKpis(Hdr(b), 0);
        if (!c.collected) {
            EXPECT_EQ(Collected(), nullptr);
            continue;
        }
        ASSERT_NE(Collected(), nullptr);
        EXPECT_DOUBLE_EQ(Collected()->kpis().supplyCost[0], c.element0);
        EXPECT_DOUBLE_EQ(Collected()->kpis().supplyCost[1], c.element1);
        ASSERT_EQ(Collected()->costRecords().size(), 1u);
        EXPECT_EQ(Collected()->costRecords()[0].organizationKey, "o1:o2");
        EXPECT_EQ(Collected()->costRecords()[0].itemKey, "d:i");
    }
    root->solve.kOfNMode = 0;
}

// The storage entry is always made; its penalty below the minimum, below the safety level and above
// the maximum (priced by "Oppor." outside K-of-N).
TEST_F(Kpi, StoragePenalties) {
    struct Case {
        const char* name;
        double storage, min, safety, max;
        double element0, element1;
    };
    const Case cases[] = {
        {"all zero", 0, 0, 0, 0, 0, 0},
        {"below the minimum", 2, 5, 8, 10, 2, 2 + 2 * 3 + 6 * 1},
        {"below the safety level", 6, 5, 8, 10, 6, 6 + 2 * 1},
        {"above the maximum", 12, 5, 8, 10, 12, 12 + 2 * 4},
        {"within", 9, 5, 8, 10, 9, 9},
    };
    Fixture("scenario/kpi_units.sym");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        risk()->discardWorkingCopy();
        auto* b = BucketOf<StorageBkt>("ST");
        b->storage = c.storage;
        b->min = c.min;
        b->safety = c.safety;
        b->max = c.max;
        b->cost = c.storage == 0 ? 0 : 1;
        b->safetyCost = 1;
        b->underCost = 3;
        b->opportunity = 4;
        ReadKpiTolerance();
        VirtAddScenarioKpis(Hdr(b), 0);
        ASSERT_NE(Collected(), nullptr);
        EXPECT_DOUBLE_EQ(Collected()->kpis().inventoryCost[0], c.element0);
        EXPECT_DOUBLE_EQ(Collected()->kpis().inventoryCost[1], c.element1);
        EXPECT_EQ(Collected()->costRecords().size(), 1u);
    }
}

// A delay of the "Supply" category prices its quantity with the supplier's cost, under the supplier's
// keys, and reports nothing when that cost is 0; a stock of the "Demand" category adds its demand fill.
TEST_F(Kpi, DelayAndStockEntries) {
    Fixture("scenario/kpi_units.sym");
    auto* delay = BucketOf<DelayBkt>("DL");
    delay->amount = 5;
    auto* supply = BucketOf<SupplyBkt>("S");
    supply->cost = 2;
    ReadKpiTolerance();
    VirtAddScenarioKpis(Hdr(delay), 0);
    ASSERT_NE(Collected(), nullptr);
    EXPECT_DOUBLE_EQ(Collected()->kpis().supplyCost[0], 10);
    ASSERT_EQ(Collected()->costRecords().size(), 1u);
    EXPECT_EQ(Collected()->costRecords()[0].organizationKey, "o1:o2");
    risk()->discardWorkingCopy();
    supply->cost = 0;
    VirtAddScenarioKpis(Hdr(delay), 0);
    EXPECT_EQ(Collected(), nullptr);

    auto* stock = BucketOf<StockBkt>("SK");
    stock->demSatisfied = 4;
    stock->demCost = 3;
    stock->minimumDemand = 0;
    stock->maximumDemand = 6;
    VirtAddScenarioKpis(Hdr(stock), 0);
    ASSERT_NE(Collected(), nullptr);
    EXPECT_DOUBLE_EQ(Collected()->kpis().demandCost[0], 12);
    EXPECT_DOUBLE_EQ(Collected()->kpis().demandMet, 4);
    EXPECT_DOUBLE_EQ(Collected()->kpis().demandTotal, 6);
}

// Machines and crews keep the item key's first two parts, tools all of it; usage of an open
// manufacturing resource goes to the machine or labour figures.
TEST_F(Kpi, ResourceKeysAndUsage) {
    struct Case {
        const char* node;
        const char* itemKey;
        bool labour;
    };
    Fixture("scenario/kpi_units.sym");
    for (const Case& c : {Case{"M", "d:i", false}, Case{"C", "d:i", true}, Case{"T", "d:i:e", false}}) {
        SCOPED_TRACE(c.node);
        risk()->discardWorkingCopy();
        auto* b = BucketOf<MachineBkt>(c.node);
        b->used = 5;
        b->max = 10;
        b->cost = 2;
        ReadKpiTolerance();
        VirtAddResourceCosts(Hdr(b), 0);
        ASSERT_NE(Collected(), nullptr);
        ASSERT_EQ(Collected()->costRecords().size(), 1u);
        EXPECT_EQ(Collected()->costRecords()[0].itemKey, c.itemKey);
        EXPECT_EQ(Collected()->costRecords()[0].organizationKey, "o1:o2");
        EXPECT_DOUBLE_EQ(Collected()->kpis().manufacturingCost[0], 10);
        EXPECT_DOUBLE_EQ(Collected()->kpis().laborUsed, c.labour ? 5 : 0);
        EXPECT_DOUBLE_EQ(Collected()->kpis().machineUsed, c.labour ? 0 : 5);
        EXPECT_DOUBLE_EQ(c.labour ? Collected()->kpis().laborAvailable : Collected()->kpis().machineAvailable, 10);
    }
}

// Three incoming arcs make three records; the category cost comes from the aggregated flow once.
TEST_F(Kpi, ControllerRecordsPerArc) {
    Fixture("scenario/kpi_units.sym");
    Node* ct = NodeNamed("CT");
    ASSERT_NE(ct, nullptr);
    double flow = 1;
    int arcs = 0;
    for (Arc* a = ct->inFirst; a != nullptr; a = a->inNext, ++arcs, flow += 1)
        reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, 0))->flow = flow;
    ASSERT_EQ(arcs, 3);
    auto* b = BucketOf<ControllerBkt>("CT");
    b->aggregatedFlow = 6;
    b->cost = 2;
    ReadKpiTolerance();
    VirtAddScenarioKpis(Hdr(b), 0);
    ASSERT_NE(Collected(), nullptr);
    const auto& records = Collected()->costRecords();
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].organizationKey, "o1:o2");
        EXPECT_EQ(records[i].itemKey, "d:i");
        EXPECT_DOUBLE_EQ(records[i].transportationCost[0], 2.0 * static_cast<double>(i + 1));
    }
    EXPECT_DOUBLE_EQ(Collected()->kpis().transportationCost[0], 12);
    EXPECT_DOUBLE_EQ(Collected()->kpis().transportationCost[1], 12);
}

// A demand fed through the controller: one demand record whose source is the organization of the
// supplier before it; the category cost and the fill; with "Customer" in Field 1 the organization key
// becomes the customer key.
TEST_F(Kpi, DemandRecordsNameTheirSource) {
    Fixture("scenario/kpi_units.sym");
    Node* d = NodeNamed("D");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->inFirst, nullptr);
    reinterpret_cast<ArcBkt*>(GetBucketByIndex(d->inFirst, 0))->flow = 10;
    auto* b = BucketOf<DemandBkt>("D");
    b->satisfied = 10;
    b->cost = 2;
    b->min = 0;
    b->max = 10;
    for (const bool customer : {false, true}) {
        SCOPED_TRACE(customer ? "customer" : "organization");
        LSSetString(&d->field1, customer ? "Customer" : nullptr);
        risk()->discardWorkingCopy();
        ReadKpiTolerance();
        VirtAddScenarioKpis(Hdr(b), 0);
        ASSERT_NE(Collected(), nullptr);
        const auto& records = Collected()->demandRecords();
        ASSERT_EQ(records.size(), 1u);
        // The supplier of the controller's first incoming arc.
        const Node* first = NodeNamed("CT")->inFirst->fromLink->node;
        EXPECT_EQ(records[0].sourceOrganizationKey, QString::fromStdString(scen::KeyField2(first->integrationId)));
        EXPECT_TRUE(records[0].sourceOrganizationKey.startsWith(QLatin1Char('s')));
        EXPECT_EQ(records[0].organizationKey, customer ? "" : "c1:c2");
        EXPECT_EQ(records[0].customerKey, customer ? "c1:c2" : "");
        EXPECT_EQ(records[0].itemKey, "d:i");
        EXPECT_DOUBLE_EQ(Collected()->kpis().demandCost[0], 20);
        EXPECT_DOUBLE_EQ(Collected()->kpis().demandMet, 10);
        EXPECT_DOUBLE_EQ(Collected()->kpis().demandTotal, 10);
        EXPECT_TRUE(Collected()->costRecords().empty());
    }
}

// A node without an Integration ID (its text empty, as a model file leaves it) on the way to the
// source makes the demand record at once, with the source key found so far: the controller in between
// or the supplier of its first incoming arc.
TEST_F(Kpi, DemandRecordsOfSourcesWithoutIntegrationId) {
    Fixture("scenario/kpi_units.sym");
    Node* d = NodeNamed("D");
    Node* ct = NodeNamed("CT");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(ct, nullptr);
    ASSERT_NE(d->inFirst, nullptr);
    ASSERT_NE(ct->inFirst, nullptr);
    Node* first = ct->inFirst->fromLink->node;
    reinterpret_cast<ArcBkt*>(GetBucketByIndex(d->inFirst, 0))->flow = 10;
    auto* b = BucketOf<DemandBkt>("D");
    b->satisfied = 10;
    b->cost = 2;
    b->max = 10;
    const std::string firstId = first->integrationId, ctId = ct->integrationId;
    struct Case {
        const char* name;
        Node* cleared;
        std::string source;
    };
    const Case cases[] = {
        {"every node with its id", nullptr, scen::KeyField2(firstId)},
        {"first supplier without id", first, ""},
        {"controller without id", ct, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cleared != nullptr) LSSetString(&c.cleared->integrationId, "");
        risk()->discardWorkingCopy();
        ReadKpiTolerance();
        VirtAddScenarioKpis(Hdr(b), 0);
        LSSetString(&first->integrationId, firstId.c_str());
        LSSetString(&ct->integrationId, ctId.c_str());
        ASSERT_NE(Collected(), nullptr);
        const auto& records = Collected()->demandRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].sourceOrganizationKey, QString::fromStdString(c.source));
        EXPECT_DOUBLE_EQ(records[0].demandCost[0], 20);
        EXPECT_EQ(records[0].itemKey, "d:i");
    }
}

// The walk over a demand node's periods reads its incoming arc's flow of the same period; periods
// past the end of the arc's buckets count no flow.
TEST_F(Kpi, DemandWalkReadsTheArcOfEachPeriod) {
    Fixture("scenario/kpi_units.sym");
    Node* d = NodeNamed("D");
    ASSERT_NE(d, nullptr);
    Arc* arc = d->inFirst;
    ASSERT_NE(arc, nullptr);
    std::vector<Bucket*> arcBuckets;
    for (Bucket* b = arc->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
        arcBuckets.push_back(b);
    ASSERT_EQ(arcBuckets.size(), 2u);
    reinterpret_cast<ArcBkt*>(arcBuckets[0])->flow = 10;
    reinterpret_cast<ArcBkt*>(arcBuckets[1])->flow = 6;
    for (int p = 0; p < 2; ++p) {
        auto* b = BucketOf<DemandBkt>("D", p);
        b->cost = 2;
        b->max = 10;
    }
    // The arc's list as its first `count` buckets (the others relinked afterwards).
    auto cutArc = [&](size_t count) {
        for (size_t i = 0; i < arcBuckets.size(); ++i)
            arcBuckets[i]->base.base.next = i + 1 < count ? &arcBuckets[i + 1]->base.base.base : nullptr;
        arc->firstBucket = count > 0 ? arcBuckets.front() : nullptr;
        arc->lastBucket = count > 0 ? arcBuckets[count - 1] : nullptr;
        arc->currentBucket = arc->firstBucket;
    };
    struct Case {
        size_t arcBuckets;
        std::vector<std::string> records;  // period|demand cost
    };
    const Case cases[] = {{2, {"0|20", "1|12"}}, {1, {"0|20"}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arcBuckets);
        cutArc(c.arcBuckets);
        risk()->discardWorkingCopy();
        AddScenarioKpisCB(nullptr, d);
        std::vector<std::string> got;
        if (Collected() != nullptr)
            for (const scen::ScenarioKpis& r : Collected()->demandRecords())
                got.push_back(std::to_string(r.periodIndex) + "|" + std::to_string(static_cast<int>(r.demandCost[0])));
        cutArc(arcBuckets.size());
        EXPECT_EQ(got, c.records);
    }
}

// An arc's travel distance is its distance times its flow, keyed by the commodity id; nothing on a
// reserved commodity, one whose name holds "-Time", or without flow.
TEST_F(Kpi, TravelDistances) {
    Root* root = Fixture("scenario/kpi_units.sym");
    Arc* arc = NodeNamed("CT")->inFirst;
    ASSERT_NE(arc, nullptr);
    arc->distance = 100;
    OptimizationRunning = true;  // the stored distance, not one computed from positions
    auto* b = reinterpret_cast<ArcBkt*>(GetBucketByIndex(arc, 1));
    b->flow = 4;
    auto distances = [] {
        std::vector<std::string> rows;
        risk()->travelDistances().forEach([&](const QString& item, const QString& mode, uint32_t p, double d) {
            rows.push_back(item.toStdString() + "|" + mode.toStdString() + "|" + std::to_string(p) + "|" +
                           std::to_string(static_cast<int>(d)));
        });
        return rows;
    };
    ReadKpiTolerance();
    risk()->clearTravelDistances();
    VirtAddTravelDistance(Hdr(b), 1);
    EXPECT_EQ(distances(), std::vector<std::string>{"d:i||1|400"});

    Commodity* steel = arc->commodity;
    Commodity* reserved = FindCommodity("-Reserved Time", nullptr);
    ASSERT_NE(reserved, nullptr);
    arc->commodity = reserved;
    risk()->clearTravelDistances();
    VirtAddTravelDistance(Hdr(b), 1);
    EXPECT_TRUE(distances().empty());
    arc->commodity = steel;

    char* name = steel->name;
    char timed[] = "Steel-Time";
    steel->name = timed;
    VirtAddTravelDistance(Hdr(b), 1);
    steel->name = name;
    EXPECT_TRUE(distances().empty());

    b->flow = 0;
    VirtAddTravelDistance(Hdr(b), 1);
    EXPECT_TRUE(distances().empty());
    (void)root;
}

// Facility costs of two rationalized blocks in K-of-N mode: fixed costs of open periods, the startup
// of a block that opens, the shutdown of one open at start that is closed; "Open:" 2 counts as open.
TEST_F(Kpi, FacilityCostsOfRationalizedBlocks) {
    Root* root = Fixture("kofn/kofn.sym");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->solve.kOfNMode, 1);
    struct Case {
        const char* name;
        uint8_t openA0, openA1, openB0, openB1;
        std::vector<std::string> records;  // block|period|fixed|startup|shutdown
    };
    const Case cases[] = {
        {"B opens in P2", 1, 1, 0, 1, {"A|P1|100|0|0", "A|P2|100|0|0", "B|P2|30|5|0"}},
        {"B ignored, then open", 1, 1, 2, 1, {"A|P1|100|0|0", "A|P2|100|0|0", "B|P1|30|5|0", "B|P2|30|0|0"}},
        {"A shut at start", 0, 0, 1, 1, {"A|P1|0|0|-7", "B|P1|30|5|0", "B|P2|30|0|0"}},
        {"A shut in P2", 1, 0, 0, 0, {"A|P1|100|0|0", "A|P2|0|0|-7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BucketOf<BlockBkt>("A", 0)->open = c.openA0;
        BucketOf<BlockBkt>("A", 1)->open = c.openA1;
        BucketOf<BlockBkt>("B", 0)->open = c.openB0;
        BucketOf<BlockBkt>("B", 1)->open = c.openB1;
        FacilityCostCollector::instance()->clear();
        FacilityWalk blocksOnly{false};
        ForEachNode(root->topGraph, AddFacilityCostsCB, &blocksOnly);
        std::vector<std::string> got;
        for (const auto& [name, r] : FacilityCostCollector::instance()->records())
            got.push_back(name.toStdString() + "|" + r.periodName.toStdString() + "|" +
                          std::to_string(static_cast<int>(r.fixedCost)) + "|" +
                          std::to_string(static_cast<int>(r.startupCost)) + "|" +
                          std::to_string(static_cast<int>(r.shutdownCost)));
        EXPECT_EQ(got, c.records);
    }
    // A startup cost at the solver's infinity is no cost.
    auto* blockB = reinterpret_cast<Block*>(NodeNamed("B"));
    blockB->startupCost = 1e20;
    BucketOf<BlockBkt>("B", 0)->open = 0;
    BucketOf<BlockBkt>("B", 1)->open = 1;
    FacilityCostCollector::instance()->clear();
    ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
    double fixed = 0, startup = 0, shutdown = 0;
    FacilityCostCollector::instance()->totals(&fixed, &startup, &shutdown);
    EXPECT_DOUBLE_EQ(startup, 0);
    blockB->startupCost = 5;
    // Without K-of-N every period with a fixed cost reports it, whatever "Open:" says.
    root->solve.kOfNMode = 0;
    FacilityCostCollector::instance()->clear();
    ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
    FacilityCostCollector::instance()->totals(&fixed, &startup, &shutdown);
    EXPECT_DOUBLE_EQ(fixed, 260);
    EXPECT_DOUBLE_EQ(startup, 0);
    EXPECT_DOUBLE_EQ(shutdown, 0);
    // A block whose name the collector holds already adds nothing more.
    ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
    FacilityCostCollector::instance()->totals(&fixed, &startup, &shutdown);
    EXPECT_DOUBLE_EQ(fixed, 260);
    root->solve.kOfNMode = 1;
}

// The facility walk over the periods of a rationalized block in K-of-N mode: each period's record
// under its own name, a startup where the block opens after a closed period and a shutdown where it
// closes after an open one (an ignored period, "Open:" 2, counts as open but not as open before).
TEST_F(Kpi, FacilityCostsOverThePeriods) {
    const fs::path model = dir / "facility.sym";
    std::ofstream(model) << "addroot <capManMode> 1\n"
                            "addperiod <name> \"Q1\"\naddperiod <name> \"Q2\"\naddperiod <name> \"Q3\"\n"
                            "addperiod <name> \"Q4\"\naddperiod <name> \"Q5\"\n"
                            "addcommodity <name> \"Steel\"\n"
                            "addnode <type> \"Supply\" <name> \"S\"\n"
                            "addattach <node> \"S\" <commodity> \"Steel\" <in> False\n"
                            "addnodetoset \"F\" \"S\" \"undefined\"\nblockset \"F\"\n"
                            "addnode <type> \"Block\" <name> \"F\" <capMan> True <openAtStart> False "
                            "<startupCost> 5 <shutdownBenefit> 7 <fixedCost> 30\n";
    Root* root = Load(model.string());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->solve.kOfNMode, 1);
    struct Case {
        std::vector<uint8_t> open;
        std::vector<std::string> records;  // period|fixed|startup|shutdown
    };
    const Case cases[] = {
        {{0, 1, 1, 0, 1}, {"Q2|30|5|0", "Q3|30|0|0", "Q4|0|0|-7", "Q5|30|5|0"}},
        {{1, 0, 0, 1, 0}, {"Q1|30|5|0", "Q2|0|0|-7", "Q4|30|5|0", "Q5|0|0|-7"}},
        {{2, 0, 1, 2, 0}, {"Q1|30|5|0", "Q3|30|5|0", "Q4|30|0|0"}},
    };
    for (const Case& c : cases) {
        for (size_t p = 0; p < c.open.size(); ++p) BucketOf<BlockBkt>("F", static_cast<int>(p))->open = c.open[p];
        FacilityCostCollector::instance()->clear();
        FacilityWalk blocksOnly{false};
        ForEachNode(root->topGraph, AddFacilityCostsCB, &blocksOnly);
        std::vector<std::string> got;
        for (const auto& [name, r] : FacilityCostCollector::instance()->records())
            got.push_back(r.periodName.toStdString() + "|" + std::to_string(static_cast<int>(r.fixedCost)) + "|" +
                          std::to_string(static_cast<int>(r.startupCost)) + "|" +
                          std::to_string(static_cast<int>(r.shutdownCost)));
        EXPECT_EQ(got, c.records);
    }
}

// The ERP file: its header, a location block's lines (startup before fixed), a fixed cost with six
// decimals, an instance id that is no number as -1, and records without keys left out.
TEST_F(Kpi, FacilityCostsCsv) {
    Root* root = Fixture("kofn/kofn.sym");
    Node* b = NodeNamed("B");
    ASSERT_NE(b, nullptr);
    LSSetString(&b->integrationId, "FA^12:34");
    reinterpret_cast<Block*>(b)->isLocation = 1;
    LSSetString(&root->planId, "PL1");
    BucketOf<BlockBkt>("A", 0)->open = 1;
    BucketOf<BlockBkt>("A", 1)->open = 1;
    BucketOf<BlockBkt>("B", 0)->open = 0;
    BucketOf<BlockBkt>("B", 1)->open = 1;
    FacilityCostCollector* collector = FacilityCostCollector::instance();
    collector->clear();
    ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
    collector->add("Z", "12a", "7", "P9", 1234.5, 0, 0);
    EXPECT_EQ(WrittenFacilityCosts(),
              "PLAN_ID, InstanceID, OrganizationID, PeriodEnd, FacilityCost, FacilityCostType,\n"
              "\"PL1\",\"12\",\"34\",\"P2\",\"5.000000\",\"1\",\n"
              "\"PL1\",\"12\",\"34\",\"P2\",\"30.000000\",\"3\",\n"
              "\"PL1\",\"-1\",\"7\",\"P9\",\"1234.500000\",\"3\",\n");
    LSSetString(&root->planId, nullptr);
}

// A plan id and a period name holding a double quote or a comma keep their field.
TEST_F(Kpi, FacilityCostsCsvDoublesTheQuotesOfItsTexts) {
    Root* root = Fixture("kofn/kofn.sym");
    LSSetString(&root->planId, "P\"L,1");
    FacilityCostCollector* collector = FacilityCostCollector::instance();
    collector->clear();
    collector->add("Z", "12", "7", "W \"9\",x", 2.5, 0, 0);
    EXPECT_EQ(WrittenFacilityCosts(),
              "PLAN_ID, InstanceID, OrganizationID, PeriodEnd, FacilityCost, FacilityCostType,\n"
              "\"P\"\"L,1\",\"12\",\"7\",\"W \"\"9\"\",x\",\"2.500000\",\"3\",\n");
    LSSetString(&root->planId, nullptr);
    collector->clear();
}

// A file whose rows fail only at its close (all of them still buffered, as when the disk fills at
// the end) is not put in place, a former file stays, and the log says why.
TEST_F(Kpi, FacilityCostsCsvThatFailsAtItsCloseIsToldAndNotKept) {
    FacilityCostCollector* collector = FacilityCostCollector::instance();
    collector->clear();
    // About 2 KB of rows: more than the limit below lets a file hold, less than the writer buffers.
    for (int i = 0; i < 50; ++i) collector->add("Z", "12", "7", "P9", 1000 + i, 0, 0);
    const fs::path log = dir / "t.log";
    CloseLogForTests();
    InitLog(log.c_str());
    const fs::path path = dir / "FacilityCosts.csv";
    std::ofstream(path) << "the former file\n";
    {
        std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.string().c_str());
        ASSERT_TRUE(manager->isOpen());
        // Room for the log's lines, not for the file.
        FileSizeLimit limit(1000);
        WriteFacilityCostsCsv(manager.get());
    }
    CloseLogForTests();
    EXPECT_EQ(Text(path), "the former file\n");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path() == path || entry.path() == log) << entry.path();
    const std::string told = Text(log);
    EXPECT_NE(told.find("could not write \"" + path.string() + "\": File too large"), std::string::npos) << told;
    collector->clear();
}

// A solve fills the "Baseline" working copy; loading the solved model fills it again; an unsolved
// model gets none.
TEST_F(Kpi, WorkingCopyAfterSolveAndLoad) {
    Root* root = Fixture("scenario/kpi_solve.sym");
    ASSERT_NE(root, nullptr);
    risk()->updateKpis();
    EXPECT_EQ(risk()->workingCopy(), nullptr);  // never solved
    Command(script::kSolve, "solve");
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    auto check = [] {
        const scen::Scenario* copy = risk()->workingCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), "Baseline");
        EXPECT_TRUE(copy->hasKpiResults());
        EXPECT_DOUBLE_EQ(copy->kpis().supplyCost[0], 100);
        EXPECT_DOUBLE_EQ(copy->kpis().supplyCost[1], 100);
        EXPECT_DOUBLE_EQ(copy->kpis().transportationCost[0], 20);
        EXPECT_DOUBLE_EQ(copy->kpis().transportationCost[1], 20);
        EXPECT_FALSE(copy->kpis().lastSolved.isEmpty());
    };
    check();
    const std::string saved = (dir / "solved.sym").string();
    Command(script::kSymSave, "symsave", saved);
    risk()->discardWorkingCopy();
    Load(saved);
    check();
    // A reload while a scenario runs (which keeps the tree) leaves the collection to the run.
    ASSERT_TRUE(risk()->createScenario("Running", ""));
    risk()->setCurrentScenario("Running");
    risk()->skipScenarioCommands = true;
    risk()->discardWorkingCopy();
    Load(saved);
    EXPECT_TRUE(risk()->scenarioRunning);
    EXPECT_EQ(risk()->workingCopy(), nullptr);
    risk()->resetRunState();
    // An import file ("...imp") is not a solved model's load.
    fs::copy_file(saved, dir / "solved.imp");
    risk()->discardWorkingCopy();
    Load((dir / "solved.imp").string());
    EXPECT_EQ(risk()->workingCopy(), nullptr);
}

// Restoring the baseline puts the stored plan back into the model: the working copy's KPIs follow
// it, as a load of the saved model would collect them.
TEST_F(Kpi, WorkingCopyFollowsARestoredBaseline) {
    Root* root = Fixture("scenario/kpi_solve.sym");
    ASSERT_NE(root, nullptr);
    Command(script::kSolve, "solve");
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    ASSERT_NE(risk()->workingCopy(), nullptr);
    EXPECT_DOUBLE_EQ(risk()->workingCopy()->kpis().supplyCost[0], 100);
    Command(script::kSetBaseline, "setbaseline");
    // Half the demand and supply in each period: half the costs.
    for (int p = 0; p < 2; ++p) {
        BucketOf<SupplyBkt>("S", p)->min = BucketOf<SupplyBkt>("S", p)->max = 5;
        BucketOf<DemandBkt>("D", p)->min = BucketOf<DemandBkt>("D", p)->max = 5;
    }
    Command(script::kSolve, "solve");
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    ASSERT_NE(risk()->workingCopy(), nullptr);
    EXPECT_DOUBLE_EQ(risk()->workingCopy()->kpis().supplyCost[0], 50);
    Command(script::kRestoreBaseline, "restorebaseline");
    const scen::Scenario* copy = risk()->workingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->kpis().supplyCost[0], 100);
    EXPECT_DOUBLE_EQ(copy->kpis().transportationCost[0], 20);
    EXPECT_TRUE(copy->hasKpiResults());
}

// A K-of-N solve's totals include the facility costs its MIP paid.
TEST_F(Kpi, KofNSolveTotalsIncludeFacilityCosts) {
    Root* root = Fixture("kofn/kofn.sym");
    ASSERT_NE(root, nullptr);
    Command(script::kSolve, "solve");
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    double fixed = 0, startup = 0, shutdown = 0;
    FacilityCostCollector::instance()->totals(&fixed, &startup, &shutdown);
    EXPECT_DOUBLE_EQ(root->facilityCostFixed, fixed);
    EXPECT_DOUBLE_EQ(root->facilityCostStartupShutdown, startup + shutdown);
    // B opens from the start (fixed 30 twice, startup 5), A is shut at start (benefit 7); the flows cost 100.
    EXPECT_DOUBLE_EQ(fixed, 60);
    EXPECT_DOUBLE_EQ(startup + shutdown, -2);
    EXPECT_NEAR(root->realCost, 100 + 60 - 2, 1e-6);
    EXPECT_NEAR(root->totalCost, root->realCost + root->penaltyCost, 1e-9);
    // The working copy's categories and facility costs agree with the model's real cost.
    const scen::Scenario* copy = risk()->workingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->kpis().totalCost[0], root->realCost, 1e-6);
    // "Use Old" replays the same openings and closings: the same plan costs the same.
    const double real = root->realCost;
    root->solve.kOfNMode = 2;
    Command(script::kSolve, "solve");
    ASSERT_TRUE(GetSolveState().solveSucceeded);
    EXPECT_DOUBLE_EQ(root->facilityCostFixed, 60);
    EXPECT_DOUBLE_EQ(root->facilityCostStartupShutdown, -2);
    EXPECT_NEAR(root->realCost, real, 1e-6);
    // Without K-of-N the totals hold no facility costs.
    root->solve.kOfNMode = 0;
    Command(script::kSolve, "solve");
    EXPECT_DOUBLE_EQ(root->facilityCostFixed, 260);  // the KPI rule: every period's fixed cost
    EXPECT_LT(root->realCost, 260);
}

// The event ranges follow the periods: a renamed period keeps its place in every range under its new
// name; of a deleted period, a missing end becomes the start, a missing start the end, both missing
// the first period.
TEST_F(Kpi, EventRangesFollowThePeriods) {
    Fixture("scenario/alerts.sym");
    ASSERT_TRUE(risk()->createScenario("Sc", ""));
    for (const char* e : {"E1", "E2", "E3"}) {
        ASSERT_TRUE(risk()->createEvent(e, 0, ""));
        ASSERT_TRUE(risk()->linkEventToScenario(e, "Sc"));
    }
    ASSERT_TRUE(risk()->setEventPeriodRange("E1", "Sc", {"Jan", "Mar"}));
    ASSERT_TRUE(risk()->setEventPeriodRange("E2", "Sc", {"Feb", "Apr"}));
    ASSERT_TRUE(risk()->setEventPeriodRange("E3", "Sc", {"Feb", "Mar"}));
    Period* mar = FindPeriodByExactName(CurrentModelRoot(), "Mar");
    ASSERT_NE(mar, nullptr);
    ASSERT_TRUE(RenamePeriodChecked("March", mar));
    const scen::Scenario* s = risk()->findScenario("Sc");
    EXPECT_EQ(s->eventPeriodRange("E1"), scen::PeriodRange("Jan", "March"));
    EXPECT_EQ(s->eventPeriodRange("E3"), scen::PeriodRange("Feb", "March"));
    EXPECT_EQ(s->eventPeriodRange("E2"), scen::PeriodRange("Feb", "Apr"));
    DeletePeriodAndRefresh(FindPeriodByExactName(CurrentModelRoot(), "Feb"));
    EXPECT_EQ(s->eventPeriodRange("E2"), scen::PeriodRange("Apr", "Apr"));
    EXPECT_EQ(s->eventPeriodRange("E3"), scen::PeriodRange("March", "March"));
    EXPECT_EQ(s->eventPeriodRange("E1"), scen::PeriodRange("Jan", "March"));
    for (const char* name : {"Jan", "Apr"})
        DeletePeriodAndRefresh(FindPeriodByExactName(CurrentModelRoot(), name));
    EXPECT_EQ(s->eventPeriodRange("E1"), scen::PeriodRange("March", "March"));
    EXPECT_EQ(s->eventPeriodRange("E2"), scen::PeriodRange("March", "March"));
}

// A "renameperiod" record renames the period in the event ranges too: the saved range names the new
// name and comes back whole from the file, also when both ends are renamed.
TEST_F(Kpi, RenamedPeriodsKeepTheEventRangesThroughASaveAndALoad) {
    const fs::path model = dir / "ranges.sym";
    std::ofstream(model) << "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\naddperiod <name> P4\n"
                            "addevent <eventName> \"Strike\" <eventType> \"Unplanned\"\n"
                            "addscenario <scenarioName> \"Base\"\n"
                            "addeventtoscenario <eventName> \"Strike\" <scenarioName> \"Base\"\n"
                            "addeventperiodrangetoscenario <eventName> \"Strike\" <scenarioName> \"Base\" "
                            "<startPeriod> \"P2\" <endPeriod> \"P3\"\n"
                            "renameperiod P2 Feb\nrenameperiod P3 Mar\nrenameperiod P4 P2\n";
    Load(model.string());
    const scen::Scenario* s = risk()->findScenario("Base");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->eventPeriodRange("Strike"), scen::PeriodRange("Feb", "Mar"));
    const fs::path saved = dir / "saved.sym";
    Command(script::kSymSave, "symsave", saved.string());
    EXPECT_NE(std::string::npos, Text(saved).find("<startPeriod> \"Feb\" <endPeriod> \"Mar\"")) << Text(saved);
    Load(saved.string());
    s = risk()->findScenario("Base");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->eventPeriodRange("Strike"), scen::PeriodRange("Feb", "Mar"));
}

// During a scenario run the collection goes to the running scenario, not to a working copy.
TEST_F(Kpi, RunningScenarioCollectsItself) {
    Fixture("scenario/kpi_solve.sym");
    Command(script::kSolve, "solve");
    ASSERT_TRUE(risk()->createScenario("Run", ""));
    risk()->setCurrentScenario("Run");
    risk()->updateKpis();
    EXPECT_EQ(risk()->workingCopy(), nullptr);
    const scen::Scenario* s = risk()->findScenario("Run");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->hasKpiResults());
    EXPECT_DOUBLE_EQ(s->kpis().supplyCost[0], 100);
}

}  // namespace
