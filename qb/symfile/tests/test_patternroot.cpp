// A report's pattern read through the reader into a root that shares the model root's currencies and
// risk strategies: "new" starts the pattern again, and no record of the pattern changes the model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risklist.h"
#include "kernel/uom.h"
#include "symfile/filekind.h"
#include "symfile/modelroots.h"
#include "symfile/symreader.h"
#include "symfile/tests/liveroots.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

// SetUp builds a small model with one period, one added unit, two risk strategies, one currency
// and one node. The test then reads patterns against it and compares snapshots from Model() to see
// whether anything moved.
class PatternRootRecords : public testing::Test {
protected:
    static void SetUpTestSuite() { symtest::InitModelTables(); }
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sympattern_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        CloseLogForTests();
        InitLog((dir_ / "tav.log").c_str());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        CreateModelRoot(model_);
        SetCurrentModelRoot(model_);
        SetFirstPeriodReplaceable(true);
        // The order of the lines matters: the currency names period "P1", and the node names the
        // strategy "Careful" and the currency "EUR", so these come first.
        symtest::LoadModelFile(model_, symtest::WriteModelText(dir_,
            "addperiod <name> \"P1\"\n"
            "addUom \"kg\"\n"
            "addriskstrategy <riskStrategyName> \"Careful\" <riskStrategyMultiple> 2\n"
            "addriskstrategy <riskStrategyName> \"Bold\" <riskStrategyMultiple> 3\n"
            "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"P1\" <conversionRate> 0.9\n"
            "addnode <type> \"Supply\" <name> \"S1\" <riskStrategy> \"Careful\" <currency> \"EUR\"\n"));
        // The switch is on for the model's own load only. The patterns are read with it off.
        SetFirstPeriodReplaceable(false);
    }
    void TearDown() override {
        // A failed assertion can leave the test while a pattern is current, so the model is made
        // current again before it is destroyed.
        SetCurrentModelRoot(model_);
        DestroyModelRoot(model_);
        delete UOMManager::instance();
        RiskListData::instance()->clear();
        // The root is freed by now, so the global pointer to it must not stay.
        SetCurrentModelRoot(nullptr);
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // Gives the node names in list order, each closed by a semicolon, as in "S1;". A null graph
    // gives an empty string and a node without a name gives "-".
    static std::string Names(Root* root) {
        std::string names;
        for (Node* n = root->topGraph != nullptr ? root->topGraph->firstNode : nullptr; n != nullptr;
             n = reinterpret_cast<Node*>(n->base.base.next))
            names += std::string(n->name != nullptr ? n->name : "-") + ";";
        return names;
    }
    // What the model holds that a pattern could reach: its nodes, units, risk strategies, currencies.
    std::string Model() const {
        std::ostringstream out;
        // The parts are joined in list order with "|" between them, so a changed order shows up as
        // well as a changed value.
        out << Names(model_) << "|";
        for (const std::string& u : UOMManager::instance()->uomNames(true)) out << u << ";";
        out << "|";
        for (RiskStrategy* s = model_->riskFirst; s != nullptr; s = reinterpret_cast<RiskStrategy*>(s->base.next))
            out << s->name << "*" << s->riskMultiple << ";";
        out << "|";
        for (Currency* c = model_->currencyFirst; c != nullptr; c = reinterpret_cast<Currency*>(c->base.next))
        {
            int buckets = 0;
            for (LoadSave* b = reinterpret_cast<LoadSave*>(c->firstBucket); b != nullptr; b = reinterpret_cast<Link*>(b)->next)
                ++buckets;
            out << c->code << "=" << c->name << "@"
                << (c->firstBucket != nullptr ? reinterpret_cast<CurrencyBkt*>(c->firstBucket)->rate : -1) << "#"
                << buckets << ";";
        }
        return out.str();
    }

    fs::path dir_;
    Root* model_ = nullptr;
};

TEST_F(PatternRootRecords, NewAndTheSharedListsRecordsLeaveTheModelAlone) {
    struct Case {
        const char* what;
        const char* text;
        const char* patternNodes;  // the pattern's nodes after the read
    };
    // In "new between nodes" the node "Old" goes with the root that "new" replaces, so only
    // "Fresh;" is left. In the last case a leak into the model would show as "Bold*9",
    // "PatternOnly*4" or "EUR=Renamed@5".
    const Case cases[] = {
        {"new alone", "new\n", ""},
        {"new between nodes",
         "addperiod <name> \"P1\"\naddnode <type> \"Supply\" <name> \"Old\"\nnew\n"
         "addnode <type> \"Demand\" <name> \"Fresh\"\n",
         "Fresh;"},
        {"new twice, last", "new\naddnode <type> \"Supply\" <name> \"T\"\naddperiod <name> \"P1\"\nnew\n", ""},
        {"periods added and deleted",
         "addperiod <name> \"P1\"\naddperiod <name> \"P2\"\naddperiod <name> \"P3\"\ndeleteperiod \"P1\"\n"
         "addnode <type> \"Supply\" <name> \"S\"\n",
         "S;"},
        {"risk strategy and currency records",
         "addperiod <name> \"P1\"\ndeleteriskstrategy \"Careful\"\n"
         "addriskstrategy <riskStrategyName> \"Bold\" <riskStrategyMultiple> 9\n"
         "addriskstrategy <riskStrategyName> \"PatternOnly\" <riskStrategyMultiple> 4\n"
         "addcurrency <currencyName> \"Renamed\" <currencyCode> \"EUR\" <period> \"P1\" <conversionRate> 5\n"
         "deletecurrency \"EUR\"\naddnode <type> \"Supply\" <name> \"S\"\n",
         "S;"},
    };
    const std::string before = Model();
    // Pins the starting text, so that the later comparisons can't pass on two equally empty
    // snapshots.
    ASSERT_EQ(before, "S1;|Default_UOM;kg;|Careful*2;Bold*3;|EUR=Euro@0.9#1;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveRoots roots;
        // As a report file is read: its own root, sharing the model's lists, current while it is read
        // (in any graph mode).
        SetFileKind(kFileKindReport);
        Root* pattern = nullptr;
        CreateModelRoot(pattern);
        ShareModelLists(pattern, model_);
        SetCurrentModelRoot(pattern);
        const std::string path = symtest::WriteModelText(dir_, c.text);
        auto manager = CreateLoadFileManager(path.c_str());
        EXPECT_TRUE(SymLoadFile(pattern, path.c_str(), manager.get()));
        // Needed besides the result above, because SymLoadFile also returns true when a record
        // stops the reading early.
        EXPECT_TRUE(SymLastLoadComplete());
        // Fetched again because "new" frees the root it replaces, which leaves the old pointer
        // dangling.
        pattern = CurrentModelRoot();
        ASSERT_NE(pattern, nullptr);
        // Were the two the same, the DestroyModelRoot below would free the model itself.
        ASSERT_NE(pattern, model_);
        EXPECT_EQ(GetFileKind(), kFileKindReport);
        EXPECT_EQ(Names(pattern), c.patternNodes);
        EXPECT_TRUE(SharesModelLists(pattern));
        // Comparing the pointers shows that the replacement root holds the same lists and not
        // copies with equal content.
        EXPECT_EQ(pattern->riskFirst, model_->riskFirst);
        EXPECT_EQ(pattern->currencyFirst, model_->currencyFirst);
        // A pattern replaced by "new" is freed: only the one read stays besides the model.
        EXPECT_EQ(roots.count(), 1);
        SetCurrentModelRoot(model_);
        DestroyModelRoot(pattern);
        // Compared after the pattern is destroyed, so it also shows that freeing a pattern leaves
        // the shared lists in place.
        EXPECT_EQ(Model(), before);
    }
    // The file kind is global and would otherwise stay at report for later tests.
    SetFileKind(kFileKindModel);
}

}  // namespace
