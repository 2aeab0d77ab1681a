// Alerts on a started engine: the per-class checks on a loaded fixture with the solution values set
// by hand, the types, keys and categories, the visibility filters and counts, the configuration
// records, the alert file, the open test of nodes in rationalized blocks and the update's signal.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "publish/erpcsv.h"
#include "scenario/alertchecks.h"
#include "scenario/alertmanager.h"
#include "scenario/notificationmanager.h"
#include "solver/solve.h"
#include "symfile/symlookup.h"

namespace fs = std::filesystem;

namespace {

// Only its address matters: cast to the main window type, it gives the manager a window pointer
// that is not null. No window lies behind it, so it serves only code that tests the pointer, and
// TearDown takes it out again.
struct WindowStandIn {
    int unused = 0;
} g_window;

// Counts the hub's alertsGeneratedSignal while it lives.
struct SignalCount {
    // The lambda holds this object's address, so a counter has to stay where it was built. A
    // connection without a receiver object is a direct one, so the count is already up to date
    // when the emitting call returns.
    SignalCount() {
        connection = QObject::connect(NotificationManager::instance(), &NotificationManager::alertsGeneratedSignal,
                                      [this] { ++count; });
    }
    // The hub is a singleton that outlives the test; without the disconnect a later signal would
    // call the lambda with the address of a dead counter.
    ~SignalCount() { QObject::disconnect(connection); }
    // Tests may set this back to 0 between steps to count only the signals of the next one.
    int count = 0;
    QMetaObject::Connection connection;
};

// Fixture for the whole file: one engine start per process, then a fresh load of alerts.sym for
// each test. The manager is a singleton whose alerts, configurations and disabled switch would
// pass from test to test, so SetUp and TearDown put them back.
class Alerts : public ::testing::Test {
protected:
    // The function-local static keeps the engine start to once per process, even when the suite is
    // repeated. The environment variable is set ahead of it so that the start already finds it.
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    // The switch and the configurations are put back before the load, so the model is read into a
    // manager in its default state and its own configuration lines, if it has some, are not wiped
    // afterwards.
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests of one process reuse the path, which works because TearDown removes the folder.
        dir = fs::temp_directory_path() / ("tav_alerts_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        manager()->setUpdatingDisabled(false);
        manager()->resetConfigurations();
        Load(std::string(TAV_TESTDATA_DIR) + "/scenario/alerts.sym");
    }
    void TearDown() override {
        SetMainWindow(nullptr);
        manager()->setUpdatingDisabled(false);
        manager()->clearAlerts();
        fs::remove_all(dir);
    }
    static AlertManager* manager() { return AlertManager::instance(); }

    // Loads through the script command, as a script would. The command takes writable arguments,
    // hence the copy of the path and the keyword array. The check is an EXPECT because a fatal
    // assertion needs a void function. Take nodes and buckets by name again after a load, since
    // the current root may be a new one.
    Root* Load(const std::string& file) {
        std::string name = file;
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data()};
        EXPECT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
        return CurrentModelRoot();
    }
    static Node* NodeNamed(const char* name) { return FindNodeInGraph(CurrentModelRoot()->topGraph, name, nullptr); }
    // The bucket type is not checked: the cast takes B on trust, so it must be the record type
    // that fits the node. Periods count from 0, so 2 is Mar in the fixture. An unknown node fails
    // the expectation and gives null.
    template <class B>
    static B* BucketOf(const char* node, int period = 0) {
        Node* n = NodeNamed(node);
        EXPECT_NE(n, nullptr) << node;
        return n != nullptr ? reinterpret_cast<B*>(GetBucketByIndex(n, period)) : nullptr;
    }
    // The alerts of one node after a fresh update, in filing order.
    static std::vector<const Alert*> AlertsOf(const char* node) {
        // Regenerates the alerts of the whole model, then keeps those of one node. The pointers
        // belong to the manager, so read one result before asking for the next. With updating
        // disabled this call returns what was filed earlier.
        manager()->UpdateAllAlerts();
        std::vector<const Alert*> found;
        manager()->forEachAlert([&](const Alert& a) {
            if (a.nodeName() == QLatin1String(node)) found.push_back(&a);
        });
        return found;
    }
    // Reads in binary so that line ends are compared byte for byte. A missing file also gives an
    // empty string, so a test that expects an empty file has to check that it exists.
    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Builds an alert by hand, without a check behind it. The period name carries the index (3
    // gives "P3"), which lets tests tell alerts apart by name. IDs, location, unit and node type
    // stay empty unless the test sets them.
    static AlertRecord Record(uint32_t type, double quantity, double percentage, uint32_t period) {
        AlertRecord r;
        r.type = type;
        r.nodeName = QStringLiteral("N");
        r.commodity = QStringLiteral("C");
        r.periodName = QStringLiteral("P%1").arg(period);
        r.quantity = quantity;
        r.percentage = percentage;
        r.periodIndex = period;
        return r;
    }

    fs::path dir;
};

// The supply check's three outcomes and the declined record of a zero limit.
TEST_F(Alerts, SupplyAgainstItsLimits) {
    struct Case {
        double used, min, max;
        bool alert;
        uint32_t type;
        double quantity, percentage;
    };
    // The percentage is taken of the limit that was broken: 120 against 100 is 20 over, 20
    // percent; 40 against 50 is -10, again 20 percent, so only the quantity carries a sign.
    // Exactly at the maximum still files, with zero amounts, while 1e-9 above it does not.
    const Case cases[] = {
        {120, 50, 100, true, 13, 20, 20},
        {40, 50, 100, true, 12, -10, 20},
        {100, 50, 100, true, 13, 0, 0},
        {0, 0, 0, false, 0, 0, 0},
        {100 + 1e-9, 50, 100, false, 0, 0, 0},  // within the solver's tolerance
    };
    // All rows use the same bucket, so each one must write all three fields; a value left from the
    // row before would change its outcome.
    for (const Case& c : cases) {
        auto* b = BucketOf<SupplyBkt>("S1");
        b->used = c.used;
        b->min = c.min;
        b->max = c.max;
        const auto alerts = AlertsOf("S1");
        SCOPED_TRACE(c.used);
        if (!c.alert) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        const Alert& a = *alerts[0];
        EXPECT_EQ(a.type(), c.type);
        EXPECT_DOUBLE_EQ(a.quantity(), c.quantity);
        EXPECT_DOUBLE_EQ(a.percentage(), c.percentage);
        EXPECT_EQ(a.category(), AlertCategorySupply);
        EXPECT_EQ(a.commodity(), QStringLiteral("Steel"));
        EXPECT_EQ(a.periodName(), QStringLiteral("Jan"));
        EXPECT_EQ(a.periodIndex(), 0u);
        EXPECT_EQ(a.nodeType(), QStringLiteral("Supply"));
    }
    // The last row left S1 without an alert, so the violation is set up again for the key and the
    // code.
    auto* b = BucketOf<SupplyBkt>("S1");
    b->used = 120;
    b->min = 50;
    b->max = 100;
    const auto alerts = AlertsOf("S1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->name(), QStringLiteral("Supply|Maximum|S1|Steel|Jan"));
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Maximum");
    EXPECT_EQ(alerts[0]->violationCode(), 191);
}

// The same 5 against a minimum of 10 gets three names: the bucket record is the same for all three
// nodes, and the violation name follows from the node type and the category.
TEST_F(Alerts, ManufacturingAndDemandCategoriesNameTheViolation) {
    auto* crew = BucketOf<MachineBkt>("C1");
    crew->used = 5;
    crew->min = 10;
    crew->max = 20;
    auto alerts = AlertsOf("C1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Labor Minimum");

    auto* machine = BucketOf<MachineBkt>("M2");
    machine->used = 5;
    machine->min = 10;
    machine->max = 20;
    alerts = AlertsOf("M2");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Machine Minimum");

    // Period index 2 shows that the alert carries the name of its own period, "Mar", and not that
    // of the first.
    auto* demandMachine = BucketOf<MachineBkt>("M1", 2);
    demandMachine->used = 5;
    demandMachine->min = 10;
    demandMachine->max = 20;
    alerts = AlertsOf("M1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Short");
    EXPECT_EQ(alerts[0]->periodName(), QStringLiteral("Mar"));
    EXPECT_EQ(alerts[0]->category(), AlertCategoryDemand);

    // A category none of the six files under "Other".
    auto* other = BucketOf<SupplyBkt>("SX");
    other->used = 1;
    other->min = 4;
    other->max = 10;
    alerts = AlertsOf("SX");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->type(), 14u);
    EXPECT_EQ(alerts[0]->name(), QStringLiteral("Other|Minimum|SX|Steel|Jan"));
}

// The level is chosen by the root's safety stock series, and one bucket files at most one of the
// two violations here: 30 is under the safety level of 50 but over the minimum of 10, while 5 is
// under both and is reported as the minimum.
TEST_F(Alerts, StorageSafetyBeforeMinimum) {
    Root* root = CurrentModelRoot();
    LSSetString(&root->safetyStockSeries, "Safety Stock 2");
    auto* b = BucketOf<StorageBkt>("ST");
    b->safetyStock2 = 50;
    b->safety = 0;
    b->min = 10;
    b->max = 200;
    b->storage = 30;
    auto alerts = AlertsOf("ST");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Safety");
    // The quantity is the gap, 50 - 30 = 20, but the percentage is the stock as a share of the
    // level, 30 / 50 = 60, and not the gap's share, which would be 40.
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 20);
    EXPECT_DOUBLE_EQ(alerts[0]->percentage(), 60);

    b->storage = 5;
    alerts = AlertsOf("ST");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Minimum");
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 5);
    EXPECT_DOUBLE_EQ(alerts[0]->percentage(), 50);

    // Without the series the "Safety" field counts, and it is 0 here.
    LSSetString(&root->safetyStockSeries, nullptr);
    // The stock goes back above the minimum of 10; left at 5 it would still file a "Minimum" and
    // hide the effect of the missing series.
    b->storage = 30;
    EXPECT_TRUE(AlertsOf("ST").empty());
}

TEST_F(Alerts, DemandWithItsCustomerKeyAndTheStrictBound) {
    Node* d = NodeNamed("D1");
    LSSetString(&d->field1, "Customer");
    // The customer key is the second part between the carets, here "CUST7"; a test below shows
    // that a key with only two parts works as well.
    LSSetString(&d->integrationId, "BR^CUST7^ITEM");
    auto* b = BucketOf<DemandBkt>("D1", 1);
    // With both limits at 40, less is "Short" and more is "Over", so one field moves the bucket
    // through all three outcomes.
    b->min = b->max = 40;
    b->satisfied = 30;
    auto alerts = AlertsOf("D1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Short");
    EXPECT_EQ(alerts[0]->customerKey(), QStringLiteral("CUST7"));
    // Exactly at the maximum files nothing: the question is strict and "Demand" declines.
    b->satisfied = 40;
    EXPECT_TRUE(AlertsOf("D1").empty());
    b->satisfied = 50;
    alerts = AlertsOf("D1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Over");
}

// A Controller files "<Multiple>" in its own unit; a ControllerSingle its commodity.
TEST_F(Alerts, ControllersAndTheirCommodity) {
    // Both nodes get the same violation, 5 over a maximum of 25 or 20 percent, so what differs in
    // their alerts comes from the node type alone.
    for (const char* name : {"CT", "CS"}) {
        auto* b = BucketOf<ControllerBkt>(name);
        b->aggregatedFlow = 30;
        b->min = 0;
        b->max = 25;
    }
    auto alerts = AlertsOf("CT");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->type(), 11u);
    EXPECT_EQ(alerts[0]->commodity(), QStringLiteral("<Multiple>"));
    EXPECT_EQ(alerts[0]->planningUOM(), QString::fromUtf8(NodeNamed("CT")->uom));
    // The key is made from the record as filed.
    EXPECT_EQ(alerts[0]->name(), QStringLiteral("Transportation|Maximum|CT|<Multiple>|Jan"));
    alerts = AlertsOf("CS");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->commodity(), QStringLiteral("Steel"));
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 5);
    EXPECT_DOUBLE_EQ(alerts[0]->percentage(), 20);
}

// The three parts share one model and leave their violations in place; they do not disturb each
// other because AlertsOf keeps only the alerts of the node it is asked for.
TEST_F(Alerts, StorageDemandStockAndCover) {
    // Storage demand, category "Demand": a backorder against a maximum of 0, and a short with the key.
    auto* sd = BucketOf<StorageDemandBkt>("SD");
    sd->backorder = 4;
    sd->base.max = 0;
    auto alerts = AlertsOf("SD");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "BackOrder");
    // A backorder of 4 against a maximum of 0 has no ratio to give, and the percentage is filed as
    // 0.
    EXPECT_DOUBLE_EQ(alerts[0]->percentage(), 0);
    // A short below the level's minimum carries the customer key.
    Node* sdNode = NodeNamed("SD");
    LSSetString(&sdNode->field1, "Customer");
    LSSetString(&sdNode->integrationId, "X^K9");
    // The backorder is cleared so that the alert below can come only from the level.
    sd->backorder = 0;
    sd->base.storage = 2;
    sd->base.min = 5;
    sd->base.max = 50;
    sd->demand = 8;
    alerts = AlertsOf("SD");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Short");
    EXPECT_EQ(alerts[0]->customerKey(), QStringLiteral("K9"));
    // Only the sign is checked: a storage demand's short is negative, whereas the stock shortfall
    // further down is a positive 6.
    EXPECT_LT(alerts[0]->quantity(), 0);

    // Stock, category "Inventory": below its storage minimum, then at a maximum that is not 0.
    auto* sk = BucketOf<StockBkt>("SK");
    sk->storMin = 10;
    sk->storage = 4;
    sk->maximumStorage = 100;
    alerts = AlertsOf("SK");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Minimum");
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 6);
    EXPECT_DOUBLE_EQ(alerts[0]->percentage(), 60);
    sk->storage = 100;
    alerts = AlertsOf("SK");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Maximum");
    // The maximum counts as reached at exactly 100, with a quantity of 0, as for a supply and
    // unlike a demand.
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 0);
    // Any other category compares the supply side's "Sup. Used:".
    LSSetString(&NodeNamed("SK")->category, "Supply");
    // The storage still stands at its maximum of 100, yet one alert comes back and it is the
    // supply one: the category chooses which pair of limits is compared.
    sk->supUsed = 2;
    sk->minimumSupply = 5;
    sk->maximumSupply = 50;
    alerts = AlertsOf("SK");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->type(), 12u);
    // The shortfall 5 - 2 is positive here, while the supply S1 files its shortfall as -10. The
    // sign depends on the check, so do not assume one rule for all node types.
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 3);

    // Cover, category "Inventory": no stock covers no period, below a Min Cover of 2, in periods.
    auto* sc = BucketOf<StorageCoverBkt>("SC");
    sc->storage = 0;
    sc->minCover = 2;
    sc->maxCover = 5;
    alerts = AlertsOf("SC");
    ASSERT_FALSE(alerts.empty());
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Minimum");
    EXPECT_EQ(alerts[0]->planningUOM(), QStringLiteral("<Period>"));
    // Any other category with an over/under of exactly 0 files nothing.
    LSSetString(&NodeNamed("SC")->category, "Other");
    // Without stock the cover is 0, and with a minimum of 0 nothing is missing.
    sc->minCover = 0;
    EXPECT_TRUE(AlertsOf("SC").empty());
}

// A separator examines each output link's bucket of the period: the parts of the flow against the
// link's Min and Max Parts.
TEST_F(Alerts, SeparatorLinksAgainstTheirParts) {
    Node* sp = NodeNamed("SP");
    ASSERT_NE(sp, nullptr);
    // The node's bucket supplies the flow that the links' flows are divided by, so it must be of
    // the same period, 1, as the link buckets below.
    auto* node = BucketOf<SeparatorBkt>("SP", 1);
    node->inFlow = 10;
    node->totalParts = 1;
    // links[0] is Steel's, links[1] Iron's.
    BlenderLinkBkt* links[2] = {nullptr, nullptr};
    // The list mixes inputs and outputs, and direction 0 picks the outputs. Links are stored by
    // commodity name, because their order in the list is not relied on.
    for (AttachLink* l = sp->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction == 0)
            links[std::string(l->attach->commodity->name) == "Steel" ? 0 : 1] =
                reinterpret_cast<BlenderLinkBkt*>(GetBucketByIndex(l, 1));
    ASSERT_NE(links[0], nullptr);
    ASSERT_NE(links[1], nullptr);
    links[0]->commodityFlow = 2;  // 0.2 of the flow, Min Parts 0.5
    links[0]->minParts = 0.5;
    links[0]->maxParts = 1;
    links[1]->commodityFlow = 9;  // 0.9, Max Parts 0.6
    links[1]->minParts = 0;
    links[1]->maxParts = 0.6;
    auto alerts = AlertsOf("SP");
    ASSERT_EQ(alerts.size(), 2u);
    // The order in which the two links file is left open, so the pair is sorted by commodity
    // before it is compared.
    if (alerts[0]->commodity() != QStringLiteral("Steel")) std::swap(alerts[0], alerts[1]);
    EXPECT_STREQ(alerts[0]->violationTypeName(), "Machine Minimum");
    EXPECT_EQ(alerts[0]->commodity(), QStringLiteral("Steel"));
    // The gap is 2 / 10 - 0.5 = -0.3 in parts, not in flow; the division and subtraction can
    // round, so the comparison allows a small error.
    EXPECT_NEAR(alerts[0]->quantity(), -0.3, 1e-12);
    EXPECT_STREQ(alerts[1]->violationTypeName(), "Machine Maximum");
    EXPECT_EQ(alerts[1]->commodity(), QStringLiteral("Iron"));
    EXPECT_EQ(alerts[1]->periodName(), QStringLiteral("Feb"));
}

// The publish's ERP alert rows walk every alert, hidden ones too, with the customer key as the zone.
TEST_F(Alerts, PublishWalksEveryAlert) {
    // Removes whatever is already filed, so that the row count below covers only the two records
    // added by hand.
    AlertManager* m = manager();
    m->clearAlerts();
    AlertRecord r = Record(0, -3, 30, 1);
    r.nodeType = QStringLiteral("Demand");
    r.nodeID = QStringLiteral("B^C:7");
    r.customerKey = QStringLiteral("C:7");
    m->addAlert("Demand", r);
    m->addAlert("Supply", Record(13, 20, 20, 0));
    // An absolute tolerance of 100 hides the supply alert of 20 from the views; it still has to
    // appear as the second row.
    m->setConfiguration(AlertCategorySupply, AlertConfiguration(0, true, 100, 0));
    // The hook is expected to be in place after the engine start; the test registers nothing
    // itself.
    ASSERT_NE(PublishDataHooks().alertRows, nullptr);
    std::vector<AlertCsvValues> rows;
    PublishDataHooks().alertRows([&](const AlertCsvValues& v) { rows.push_back(v); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].category, 0);
    EXPECT_EQ(rows[0].violationCode, 150);
    EXPECT_EQ(rows[0].nodeId, "B^C:7");
    EXPECT_EQ(rows[0].zoneId, "C:7");
    EXPECT_EQ(rows[0].nodeType, "Demand");
    EXPECT_DOUBLE_EQ(rows[0].quantity, -3);
    EXPECT_EQ(rows[0].periodIndex, 1u);
    EXPECT_EQ(rows[1].category, 4);
    EXPECT_EQ(rows[1].violationCode, 191);
}

// An alert type is the category's first type plus the violation's place in it: "Labor Maximum" is
// 7 and "Machine Maximum" 9 because Manufacturing begins at 6. In that category the node type
// chooses between the labor pair and the machine pair.
TEST_F(Alerts, TypesCategoriesAndKeys) {
    AlertManager* m = manager();
    EXPECT_EQ(m->alertType("Crew", "Manufacturing", 1), 7u);
    EXPECT_EQ(m->alertType("Machine", "Manufacturing", 1), 9u);
    EXPECT_EQ(m->alertType("Crew", "Demand", 0), 0u);
    EXPECT_EQ(m->alertType("Storage", "Inventory", 2), 5u);
    // Category names are matched exactly and with case, so "demand" falls under "Other" just as an
    // empty name does.
    for (const char* category : {"Nowhere", "", "demand"}) EXPECT_EQ(m->alertType("Supply", category, 0), 14u);
    // A violation that the category does not have gives the type count, which is one past the last
    // valid type.
    EXPECT_EQ(m->alertType("Supply", "Other", 2), kAlertTypeCount);
    EXPECT_EQ(m->violationNamesOfCategory(QStringLiteral("Manufacturing")),
              (QStringList{"Labor Minimum", "Labor Maximum", "Machine Minimum", "Machine Maximum"}));
    EXPECT_EQ(m->categoryNames().size(), 7);
    EXPECT_EQ(m->categoryName(6), QStringLiteral("  "));
    EXPECT_EQ(AlertManager::violationCodeOf(16), -1);

    AlertRecord r = Record(4, 3, 1, 0);
    r.nodeID = QStringLiteral("N-1");
    r.commodityID = QStringLiteral("C-9");
    m->clearAlerts();
    m->addAlert("Inventory", r);
    m->addAlert("Inventory", r);  // the same key twice: both kept
    // Clearing the commodity ID takes the node ID out of the key as well, although "N-1" is still
    // set in the record: the third key below has neither.
    r.commodityID.clear();
    m->addAlert("Inventory", r);
    QStringList keys;
    m->forEachAlert([&](const Alert& a) { keys << a.name(); });
    EXPECT_EQ(keys, (QStringList{"Inventory|Maximum|N|N-1|C|C-9|P0", "Inventory|Maximum|N|N-1|C|C-9|P0",
                                 "Inventory|Maximum|N|C|P0"}));
    EXPECT_EQ(m->countVisibleAlerts(1, 4), 3u);
    // The 23 groups stay through any number of clears.
    m->clearAlerts();
    m->clearAlerts();
    QList<ModelTreeComponent*> all;
    // With the alerts gone the walk finds only the groups, so a clear that removed groups, or
    // built them a second time, would change the number.
    m->root()->collectAll(all);
    EXPECT_EQ(all.size(), 23);
    EXPECT_EQ(m->totalAlertCount(), 0u);
}

TEST_F(Alerts, VisibilityByToleranceAndPeriods) {
    AlertManager* m = manager();
    m->clearAlerts();
    m->addAlert("Inventory", Record(3, -12, 1, 0));
    m->addAlert("Inventory", Record(3, 10, 1, 1));
    m->addAlert("Inventory", Record(5, 15, 1, 3));
    m->addAlert("Inventory", Record(5, std::nan(""), 1, 0));
    m->addAlert("Supply", Record(12, 1, 1, 0));
    EXPECT_EQ(m->totalAlertCount(), 0u);  // nothing filtered yet

    // The tolerance is compared with the size of the quantity, not its sign, and must be exceeded:
    // -12 passes and exactly 10 does not. A period count of 0 means no limit, which is why P3
    // shows.
    m->setConfiguration(AlertCategoryInventory, AlertConfiguration(0, true, 10, 0));
    QStringList visible;
    for (Alert* a : m->visibleAlerts(AlertCategoryInventory)) visible << a->periodName();
    EXPECT_EQ(visible, (QStringList{"P0", "P3"}));  // -12 and 15 pass, 10 and NaN do not
    EXPECT_EQ(m->categoryAlertCount(AlertCategoryInventory), 2u);
    EXPECT_EQ(m->totalAlertCount(), 2u);
    // One type only: the count holds that type's visible alerts.
    EXPECT_EQ(m->visibleAlertsOfType(AlertCategoryInventory, 5).size(), 1);
    EXPECT_EQ(m->categoryAlertCount(AlertCategoryInventory), 1u);

    m->setConfiguration(AlertCategoryInventory, AlertConfiguration(3, true, 0, 0));
    visible.clear();
    for (Alert* a : m->visibleAlerts(AlertCategoryInventory)) visible << a->periodName();
    EXPECT_EQ(visible, (QStringList{"P0", "P1"}));  // period 3 is beyond the first three; NaN hidden

    m->clearAlerts();
    AlertRecord five = Record(3, 1, 5, 0), more = Record(3, 1, 5.5, 0);
    m->addAlert("Inventory", five);
    m->addAlert("Inventory", more);
    // With the absolute flag off the percentage decides, and it must be exceeded too: 5 against 5
    // stays hidden, 5.5 shows. Both quantities are 1, so they cannot explain the difference.
    m->setConfiguration(AlertCategoryInventory, AlertConfiguration(0, false, 0, 5));
    ASSERT_EQ(m->visibleAlerts(AlertCategoryInventory).size(), 1);
    EXPECT_DOUBLE_EQ(m->visibleAlerts(AlertCategoryInventory)[0]->percentage(), 5.5);

    // After a regeneration the counts are 0 until a view filters again.
    auto* b = BucketOf<SupplyBkt>("S1");
    b->used = 120;
    b->min = 50;
    b->max = 100;
    m->UpdateAllAlerts();
    EXPECT_EQ(m->totalAlertCount(), 0u);
    // Asking for the visible alerts runs the filter, and that sets the count read on the next
    // line; the order of these two lines matters.
    EXPECT_EQ(m->visibleAlerts(AlertCategorySupply).size(), 1);
    EXPECT_EQ(m->totalAlertCount(), 1u);
}

TEST_F(Alerts, ConfigurationLineIsReadBack) {
    struct Case {
        const char* line;
        double absolute, percent;
        uint32_t periods;
        bool useAbsolute;
        const char* logged;
    };
    // Tolerances are read by size, so -4.5 comes back as 4.5 and -2 as 2. An absent absolute
    // tolerance counts as 0, and the other values of its line are still taken.
    const Case cases[] = {
        {"addalertconfiguration <alertcategoryname> \"Inventory\" <toleranceabsolute> 10 <tolerancepercent> 0 "
         "<numberofperiods> 3 <useabsolute> True",
         10, 0, 3, true, nullptr},
        {"addalertconfiguration <alertcategoryname> \"Inventory\" <toleranceabsolute> -4.5 <tolerancepercent> -2 "
         "<numberofperiods> 0 <useabsolute> false",
         4.5, 2, 0, true, nullptr},
        {"addalertconfiguration <alertcategoryname> \"Inventory\" <toleranceabsolute> 1 <tolerancepercent> 7 "
         "<numberofperiods> 2 <useabsolute> False",
         1, 7, 2, false, nullptr},
        {"addalertconfiguration <alertcategoryname> \"Inventory\" <tolerancepercent> 0 <numberofperiods> 3 "
         "<useabsolute> True",
         0, 0, 3, true,
         "Alert Configuration error - absolute tolerance value missing for Alert Category \"Inventory\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "config.sym";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the load reads it.
        std::ofstream(file) << "addperiod <name> \"Jan\"\n" << c.line << "\n";
        Load(file.string());
        const AlertConfiguration& config = manager()->configuration(AlertCategoryInventory);
        EXPECT_DOUBLE_EQ(config.toleranceAbsolute, c.absolute);
        EXPECT_DOUBLE_EQ(config.tolerancePercent, c.percent);
        EXPECT_EQ(config.numberOfPeriods, c.periods);
        EXPECT_EQ(config.useAbsolute, c.useAbsolute);
    }
}

// The configurations saved with the model filter the same after its load: a tolerance of 0 or below
// shows every alert, and the reader makes a negative one positive, so it is saved as 0.
TEST_F(Alerts, ConfigurationsFilterTheSameAfterASaveAndALoad) {
    // The first entry is the one that would show a wrong save: if -10 were written as it is, the
    // reader would make it 10, and the quantities 1 to 4 that showed before would all be hidden.
    const AlertConfiguration set[kAlertCategoryCount] = {
        AlertConfiguration(0, true, -10, 0),  AlertConfiguration(2, false, 5, -3),
        AlertConfiguration(0, true, 2.5, 0),  AlertConfiguration(1, false, 0, 40),
        AlertConfiguration(0, true, -0.5, -1), AlertConfiguration(3, true, 0, 0)};
    // The count of a category is what its last filter run left behind, so each category is
    // filtered before its count is read.
    const auto visible = [] {
        std::vector<uint32_t> counts;
        for (int32_t c = 0; c < kAlertCategoryCount; ++c) {
            manager()->filterCategory(c);
            counts.push_back(manager()->categoryAlertCount(c));
        }
        return counts;
    };
    // Four alerts per category, in periods 0 to 3, with quantities 1 to 4 and percentages 30, 35,
    // 40 and 45. It clears first, so it can run again after the load.
    const auto fill = [] {
        manager()->clearAlerts();
        for (int32_t c = 0; c < kAlertCategoryCount; ++c)
            for (uint32_t p = 0; p < 4; ++p)
                manager()->addAlert(manager()->categoryName(c).toLatin1().constData(),
                                    Record(AlertManager::firstTypeOf(c), 1.0 + p, 30.0 + 5 * p, p));
    };
    for (int32_t c = 0; c < kAlertCategoryCount; ++c) manager()->setConfiguration(c, set[c]);
    fill();
    const std::vector<uint32_t> before = visible();
    // Third category: only 3 and 4 exceed 2.5, so 2. Fourth: only the first period counts and its
    // 30 percent is not above 40, so 0. The second and the last are limited by their period
    // counts, 2 and 3.
    EXPECT_EQ(before, (std::vector<uint32_t>{4, 2, 2, 0, 4, 3}));
    const fs::path saved = dir / "saved.sym";
    std::string name = saved.string();
    char keyword[] = "symsave";
    char* argv[] = {keyword, name.data()};
    ASSERT_EQ(1, FExecute(script::kSymSave, 2, argv));
    Load(saved.string());
    // The same alerts are filed again, so a difference in the counts could come only from the
    // configurations that went through the file.
    fill();
    EXPECT_EQ(visible(), before);
}

TEST_F(Alerts, AlertFileLines) {
    AlertManager* m = manager();
    const fs::path file = dir / "a.txt";
    m->clearAlerts();
    // Without alerts the file is still created, with no content, and the call reports success.
    ASSERT_TRUE(m->writeAlertFile(QString::fromStdString(file.string())));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Text(file), "");

    // Chosen for the text rules: double quotes inside a name become single ones so that the value
    // stays one quoted field, UTF-8 text passes unchanged, and an empty location or ID is written
    // as "undefined", while an empty node type or unit stays empty.
    AlertRecord r = Record(5, 20, 60, 2);
    r.nodeName = QStringLiteral("Store \"North\"");
    r.nodeType = QStringLiteral("Storage");
    r.commodity = QString::fromUtf8("Stahl\xc3\xa4");
    r.planningUOM = QStringLiteral("kg");
    r.nodeID = QStringLiteral("ID7");
    m->addAlert("Inventory", r);
    // Quantities are written with six significant digits, so 1234567.8 appears as 1.23457e+06 and
    // cannot be read back exactly.
    AlertRecord big = Record(12, 1234567.8, -0.25, 0);
    big.location = QStringLiteral("Plant");
    big.commodityID = QStringLiteral("C1");
    m->addAlert("Supply", big);
    // Hidden alerts are written too.
    m->setConfiguration(AlertCategorySupply, AlertConfiguration(0, true, 1e9, 0));
    // A locale with a decimal comma changes nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(m->writeAlertFile(QString::fromStdString(file.string())));
    // The numeric locale belongs to the whole process, so it is put back before other tests read
    // or write numbers.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(Text(file),
              "<category> \"I\" <violationType> \"Safety\" <nodeName> \"Store 'North'\" <nodeType> \"Storage\" "
              "<commodity> \"Stahl\xc3\xa4\" <location> \"undefined\" <periodName> \"P2\" <quantity> 20 "
              "<percentage> 60 <planningUOM> \"kg\" <periodIndex> 2 <commodityID> \"undefined\" <nodeID> \"ID7\" \n"
              "<category> \"S\" <violationType> \"Minimum\" <nodeName> \"N\" <nodeType> \"\" <commodity> \"C\" "
              "<location> \"Plant\" <periodName> \"P0\" <quantity> 1.23457e+06 <percentage> -0.25 <planningUOM> \"\" "
              "<periodIndex> 0 <commodityID> \"C1\" <nodeID> \"undefined\" \n");
    // A folder that does not exist: nothing written, the failure reported.
    EXPECT_FALSE(m->writeAlertFile(QString::fromStdString((dir / "missing" / "a.txt").string())));

    // The ERP walk: every alert with the manager's endGroup after each.
    int rows = 0;
    // With a null file manager the callback is not called at all, although two alerts are filed.
    m->writeAlertsCsv(nullptr, [&](const Alert&, SaveFileManager*) { ++rows; });
    EXPECT_EQ(rows, 0);
}

TEST_F(Alerts, ClosedRationalizedBlockRaisesNothing) {
    Root* root = Load(std::string(TAV_TESTDATA_DIR) + "/kofn/kofn.sym");
    ASSERT_NE(root, nullptr);
    Node* sa = NodeNamed("SA");
    ASSERT_NE(sa, nullptr);
    auto* b = reinterpret_cast<SupplyBkt*>(GetBucketByIndex(sa, 0));
    b->used = 150;  // above its maximum of 100
    // The open flag sits in the block's bucket of the same period as the supply's, here period 0.
    auto* block = reinterpret_cast<BlockBkt*>(GetBucketByIndex(NodeNamed("A"), 0));
    ASSERT_NE(block, nullptr);
    block->open = 0;
    // The flag counts only while this mode is on; with the mode at 0 further down, the closed
    // block no longer holds the alert back.
    ASSERT_NE(root->solve.kOfNMode, 0);
    EXPECT_FALSE(IsNodeOpenInPeriod(sa, 0));
    EXPECT_TRUE(AlertsOf("SA").empty());
    // Open means not 0, so 2 counts as open just as 1 does.
    block->open = 2;
    EXPECT_EQ(AlertsOf("SA").size(), 1u);
    block->open = 0;
    root->solve.kOfNMode = 0;
    EXPECT_EQ(AlertsOf("SA").size(), 1u);
    // The mode goes back on and the block is still closed in period 0, so the result below comes
    // from the missing bucket and not from a mode that is off.
    root->solve.kOfNMode = 1;
    // A period the block has no bucket for counts as open.
    EXPECT_TRUE(IsNodeOpenInPeriod(sa, 7));
}

// The update walks a node's periods in order and asks, per period, the bucket of its nearest
// rationalized block: SA sits in block A, SB in block Inner inside block Outer (Inner rationalized
// or not). Each supply is above its maximum in every period; an alert per period its block is open
// in, and per period past the end of a block's buckets.
TEST_F(Alerts, RationalizedBlocksOverThePeriods) {
    const fs::path model = dir / "blocks.sym";
    // A and Outer are marked capMan and Inner is not, so that each case can set Inner's own flag
    // by hand.
    std::ofstream(model) << "addroot <capManMode> 1\n"
                            "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\n"
                            "addperiod <name> \"P3\"\naddperiod <name> \"P4\"\n"
                            "addcommodity <name> \"Steel\"\n"
                            "addnode <type> \"Supply\" <name> \"SA\" <Category> \"Supply\"\n"
                            "addnode <type> \"Supply\" <name> \"SB\" <Category> \"Supply\"\n"
                            "addattach <node> \"SA\" <commodity> \"Steel\" <in> False\n"
                            "addattach <node> \"SB\" <commodity> \"Steel\" <in> False\n"
                            "addnodetoset \"A\" \"SA\" \"undefined\"\nblockset \"A\"\n"
                            "addnodetoset \"Inner\" \"SB\" \"undefined\"\nblockset \"Inner\"\n"
                            "addnodetoset \"Outer\" \"Inner\" \"undefined\"\nblockset \"Outer\"\n"
                            "addnode <type> \"Block\" <name> \"A\" <capMan> True\n"
                            "addnode <type> \"Block\" <name> \"Outer\" <capMan> True\n";
    Root* root = Load(model.string());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->solve.kOfNMode, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> openA, openInner, openOuter;
        bool innerRationalized;
        size_t bucketsOfA;   // A's list cut to this many buckets
        std::vector<uint32_t> periodsSA, periodsSB;
    };
    // In the first row Inner is closed throughout but not rationalized, so Outer decides and SB
    // files in every period. In the third Inner decides alone: SB files in period 0 although Outer
    // is closed then. In the fourth A is closed in period 0, open in 1 and has no bucket for 2 and
    // 3, which gives 1, 2, 3.
    const Case cases[] = {
        {"A open in P1 and P3", {1, 0, 2, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, false, 4, {0, 2}, {0, 1, 2, 3}},
        {"Outer decides for SB", {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 2}, false, 4, {0, 1, 2, 3}, {1, 3}},
        {"Inner rationalized decides", {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 1, 1}, true, 4, {}, {0, 3}},
        {"A with two buckets", {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, false, 2, {1, 2, 3}, {}},
        {"A with none", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, false, 0, {0, 1, 2, 3}, {0, 2}},
    };
    // Set once for all cases: the update only reads these values, so from here on just the blocks
    // decide whether an alert is filed.
    for (const char* node : {"SA", "SB"})
        for (int p = 0; p < 4; ++p) {
            auto* b = BucketOf<SupplyBkt>(node, p);
            b->used = 120;
            b->min = 50;
            b->max = 100;
        }
    Node* a = NodeNamed("A");
    ASSERT_NE(a, nullptr);
    // These pointers are the only way back to buckets that have been cut out of the list, so they
    // are collected before the first cut.
    std::vector<Bucket*> bucketsOfA;
    for (Bucket* b = a->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
        bucketsOfA.push_back(b);
    ASSERT_EQ(bucketsOfA.size(), 4u);
    // A's list as its first `count` buckets (the others kept aside, relinked afterwards).
    auto cutA = [&](size_t count) {
        // For a count of 2 the first bucket points to the second and the other three links are
        // null. Called with the full size it joins all four again.
        for (size_t i = 0; i < bucketsOfA.size(); ++i)
            bucketsOfA[i]->base.base.next = i + 1 < count ? &bucketsOfA[i + 1]->base.base.base : nullptr;
        // First, last and current have to agree with the shortened chain. A count of 0 is handled
        // apart because count - 1 would wrap around.
        a->firstBucket = count > 0 ? bucketsOfA.front() : nullptr;
        a->lastBucket = count > 0 ? bucketsOfA[count - 1] : nullptr;
        a->currentBucket = a->firstBucket;
    };
    auto periodsOf = [](const char* node) {
        std::vector<uint32_t> periods;
        for (const Alert* alert : AlertsOf(node)) periods.push_back(alert->periodIndex());
        return periods;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are written while A still has all its buckets; after the cut the lookup for
        // A's later periods would find none.
        for (int p = 0; p < 4; ++p) {
            BucketOf<BlockBkt>("A", p)->open = c.openA[static_cast<size_t>(p)];
            BucketOf<BlockBkt>("Inner", p)->open = c.openInner[static_cast<size_t>(p)];
            BucketOf<BlockBkt>("Outer", p)->open = c.openOuter[static_cast<size_t>(p)];
        }
        // Written in both directions for each case, since the third row's setting would otherwise
        // carry over to the rows after it.
        reinterpret_cast<Block*>(NodeNamed("Inner"))->rationalize = c.innerRationalized ? 1 : 0;
        cutA(c.bucketsOfA);
        EXPECT_EQ(periodsOf("SA"), c.periodsSA);
        EXPECT_EQ(periodsOf("SB"), c.periodsSB);
        // Relinked before the next row writes A's flags for all four periods, and so that the
        // model gets its complete list back at the end.
        cutA(bucketsOfA.size());
    }
}

TEST_F(Alerts, UpdateSignalAndTheDisabledSwitch) {
    auto* b = BucketOf<SupplyBkt>("S1");
    b->used = 120;
    b->min = 50;
    b->max = 100;
    SignalCount spy;
    manager()->UpdateAllAlerts();
    EXPECT_EQ(spy.count, 0);  // no main window
    SetMainWindow(reinterpret_cast<QORBQtMainWindow*>(&g_window));
    manager()->UpdateAllAlerts();
    EXPECT_EQ(spy.count, 1);
    // AlertsOf runs an update of its own and so raises the signal again, which is why the counter
    // is reset next.
    EXPECT_EQ(AlertsOf("S1").size(), 1u);
    spy.count = 0;

    char keyword[] = "disableupdatingalerts";
    char yes[] = "Yes";
    char* argv[] = {keyword, yes};
    EXPECT_EQ(1, FExecute(script::kDisableUpdatingAlerts, 2, argv));
    b->used = 75;  // no violation any more, but the update is off
    // While the switch is on the update neither signals nor rebuilds: the alert of the old value
    // 120 stays filed although 75 lies within 50 and 100.
    manager()->UpdateAllAlerts();
    EXPECT_EQ(spy.count, 0);
    int kept = 0;
    manager()->forEachAlert([&](const Alert&) { ++kept; });
    EXPECT_EQ(kept, 1);
    // The switch accepts "n" as well as full words such as "Yes".
    char no[] = "n";
    argv[1] = no;
    EXPECT_EQ(1, FExecute(script::kDisableUpdatingAlerts, 2, argv));
    // The first update after switching back on drops the outdated alert.
    EXPECT_TRUE(AlertsOf("S1").empty());
}

// A console solve: alerts after a solution is stored, announced once with the main window; an
// infeasible solve leaves them as they were.
TEST_F(Alerts, SolveRegeneratesAlertsAndAnInfeasibleSolveKeepsThem) {
    Root* root = Load(std::string(TAV_TESTDATA_DIR) + "/scenario/solve.sym");
    ASSERT_NE(root, nullptr);
    char keyword[] = "solve";
    char* argv[] = {keyword};
    SignalCount spy;
    EXPECT_EQ(1, FExecute(script::kSolve, 1, argv));
    // Without a main window the solve sends no signal, even though it stores a solution.
    EXPECT_EQ(spy.count, 0);
    ASSERT_NE(root->lastSolved, nullptr);
    // This call regenerates the alerts itself, so it shows that the stored solution breaks the
    // limit, not that the solve filed the alert; the second solve below covers that.
    auto alerts = AlertsOf("S1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->type(), 13u);
    EXPECT_DOUBLE_EQ(alerts[0]->quantity(), 20);
    // The new costs became the "Last" ones.
    EXPECT_DOUBLE_EQ(root->lastTotalCost, root->totalCost);

    // Emptied first, so the single alert counted below can only have been filed by the solve.
    manager()->clearAlerts();
    SetMainWindow(reinterpret_cast<QORBQtMainWindow*>(&g_window));
    FExecute(script::kSolve, 1, argv);
    EXPECT_EQ(spy.count, 1);
    int filed = 0;
    manager()->forEachAlert([&](const Alert&) { ++filed; });
    EXPECT_EQ(filed, 1);

    // A hard maximum the demand cannot live with: infeasible, nothing changes.
    SetMainWindow(nullptr);
    spy.count = 0;
    BucketOf<SupplyBkt>("S1")->overCost = 1e20;
    FExecute(script::kSolve, 1, argv);
    EXPECT_FALSE(GetSolveState().solveSucceeded);
    // Read without an update, so the one alert is the one left by the solve before.
    filed = 0;
    manager()->forEachAlert([&](const Alert&) { ++filed; });
    EXPECT_EQ(filed, 1);
}

// Restoring the baseline puts the stored plan back into the model: the alerts follow it, as a load
// of the saved model would give them.
TEST_F(Alerts, RestoredBaselineRegeneratesTheAlerts) {
    Root* root = Load(std::string(TAV_TESTDATA_DIR) + "/scenario/solve.sym");
    ASSERT_NE(root, nullptr);
    char solve[] = "solve", set[] = "setbaseline", restore[] = "restorebaseline";
    char* solveArgv[] = {solve};
    char* setArgv[] = {set};
    char* restoreArgv[] = {restore};
    // Unlike AlertsOf this does not run an update, so it shows what the commands themselves have
    // filed.
    const auto filed = [] {
        std::vector<std::pair<std::string, double>> alerts;
        manager()->forEachAlert(
            [&](const Alert& a) { alerts.emplace_back(a.nodeName().toStdString(), a.quantity()); });
        return alerts;
    };
    using Alerts = std::vector<std::pair<std::string, double>>;
    ASSERT_EQ(1, FExecute(script::kSolve, 1, solveArgv));
    EXPECT_EQ(filed(), (Alerts{{"S1", 20}}));
    ASSERT_EQ(1, FExecute(script::kSetBaseline, 1, setArgv));
    // A demand the supply meets within its limits: no alert.
    BucketOf<DemandBkt>("D")->min = BucketOf<DemandBkt>("D")->max = 80;
    ASSERT_EQ(1, FExecute(script::kSolve, 1, solveArgv));
    EXPECT_EQ(filed(), Alerts{});
    // The restore brings back the plan, not the demand's limits, which stay at 80. That is why D
    // now files 120 - 80 = 40, an alert the first solve did not have.
    ASSERT_EQ(1, FExecute(script::kRestoreBaseline, 1, restoreArgv));
    EXPECT_DOUBLE_EQ(BucketOf<SupplyBkt>("S1")->used, 120);
    // The restored plan against today's limits: the demand of 80 now gets 120.
    EXPECT_EQ(filed(), (Alerts{{"S1", 20}, {"D", 40}}));
}


}  // namespace
