// Unit, batch script, currency and risk strategy records read through the reader into a model made
// by CreateRootObject, their writers read back, the "No Risk" pricing after a load, and the script
// commands that run these records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/checks.h"
#include "kernel/commodities.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/uom.h"
#include "symfile/filemanager.h"
#include "symfile/symcurrency.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symreader.h"
#include "symfile/symsave.h"
#include "symfile/symunits.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

using symtest::ReadFileText;

// Each test gets its own directory, log file and two-period model. Tests that run a table of cases
// call DropModel and then assign root_ from NewModel after a case, because units, strategies and
// currencies would otherwise carry over into the next one.
class UnitCurrencyRecords : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once for the whole suite, before the first SetUp creates a model.
        symtest::InitModelTables();
    }
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        // Tests within one process share the name, so TearDown has to remove the directory.
        dir_ = fs::temp_directory_path() / ("symunits_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Closes a log that is still open before starting the one in dir_, so that Log() reads the
        // lines of this test.
        CloseLogForTests();
        InitLog((dir_ / "tav.log").c_str());
        // The mode belongs to a process-wide manager. It is set for each test because currency
        // lines change nothing in report mode.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        root_ = NewModel();
    }
    // The model goes first, then the log is closed, and only then is the directory holding the log
    // file removed.
    void TearDown() override {
        DropModel();
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // A new model with the periods Period_1 and Period_2 and the base currency "Default".
    Root* NewModel() {
        // Returns the new root without storing it. The caller assigns root_, after DropModel has
        // released the previous model, because the loading and listing helpers work on root_.
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        // The root already has its first period. The second is inserted at lastPeriod, so the
        // bucket lists read below run Period_1, Period_2.
        auto* second = CreateObjectAs<Period>(ClassPeriod);
        LSSetString(&second->name, "Period_2");
        InsertPeriod(second, root->lastPeriod, false);
        return root;
    }
    // Resets the state that lives outside the root as well: the unit manager and the risk list are
    // singletons, and their contents would otherwise show up in the next model.
    void DropModel() {
        delete UOMManager::instance();
        RiskListData::instance()->clear();
        // The global pointer is cleared before the model is destroyed, so that it never refers to
        // a freed root.
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root_);
        root_ = nullptr;
    }
    void LoadFile(const std::string& path) {
        symtest::LoadModelFile(root_, path);
    }
    void Load(const std::string& text) {
        LoadFile(symtest::WriteModelText(dir_, text));
    }
    // The load's line messages, without the summary's file header.
    std::string Summary() const {
        // The messages start after the first blank line, and the 2 skips its two newlines. A text
        // without a blank line is returned whole, so an unexpected form shows up in the comparison
        // rather than being lost.
        const std::string text = SymLastLoadSummary();
        const size_t body = text.find("\n\n");
        return body == std::string::npos ? text : text.substr(body + 2);
    }
    // The log is opened once per test and keeps growing over several loads and imports. Counts
    // taken from it are therefore running totals, not the count of the last load.
    std::string Log() const { return ReadFileText(dir_ / "tav.log"); }

    Commodity* FindCommodityNamed(const char* name) {
        // The list link has the type of the base object, so each step casts it back to Commodity.
        // Entries without a name are skipped, because strcmp must not be given null.
        for (Commodity* c = root_->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next))
            if (c->name && std::strcmp(c->name, name) == 0) return c;
        return nullptr;
    }
    // The expected lists in this file all begin with "Default_UOM", which is present before any
    // record adds a unit.
    std::vector<std::string> Units() const { return UOMManager::instance()->uomNames(true); }
    // The unit table of a commodity as "base;unit=f/p;...".
    std::string Table(const char* commodity) {
        Commodity* c = FindCommodityNamed(commodity);
        // Gives a readable text for a commodity that was not loaded, so that the comparison fails
        // instead of the test crashing.
        if (c == nullptr) return "(none)";
        UOMConversionTable* t = UOMManager::instance()->conversionTable(c);
        std::ostringstream out;
        out << t->baseUom();
        // Rows come in the map's order, not in the order of the records: lb is listed before t
        // even where t was assigned first. The first number is the <uomFactor>, the second the
        // <planningFactor>, so "t=1/1000" with base kg means 1 t is 1000 kg.
        for (const auto& [unit, f] : t->factorMap)
            if (unit != DefaultUomName) out << ";" << unit << "=" << f.first << "/" << f.second;
        return out.str();
    }
    std::vector<std::string> Usages(const char* unit) const {
        // The manager may answer with null for a unit that no commodity uses. That becomes an
        // empty list, so the cases can simply expect {}.
        const std::vector<std::string>* u = UOMManager::instance()->usagesOf(unit);
        return u != nullptr ? *u : std::vector<std::string>{};
    }
    std::vector<std::string> Scripts() const {
        std::vector<std::string> rows;
        // Walks the list as it is linked, without sorting by sequence, so the result also shows
        // the order in which the scripts were added.
        for (Script* s = root_->scriptFirst; s; s = reinterpret_cast<Script*>(s->base.next))
            rows.push_back(std::to_string(s->sequence) + ":" + (s->text ? s->text : "(null)"));
        return rows;
    }
    // Currencies as "code|name|rate1,rate2".
    std::vector<std::string> Currencies() const {
        std::vector<std::string> rows;
        for (Currency* c = root_->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next)) {
            std::ostringstream row;
            row << (c->code ? c->code : "(null)") << "|" << (c->name ? c->name : "(null)") << "|";
            // A currency has one bucket per period, so both rates appear even if the records gave
            // only one: "EUR|Euro|2,1" means that Period_2 was never given a rate and holds 1. The
            // comma is written only while another bucket follows.
            for (Bucket* b = c->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
                row << reinterpret_cast<CurrencyBkt*>(b)->rate << (b->base.base.next ? "," : "");
            rows.push_back(row.str());
        }
        return rows;
    }
    // Strategies as "name|former name|description|multiple|addition".
    std::vector<std::string> Strategies() const {
        std::vector<std::string> rows;
        // The rows follow the list order, so comparing two results also compares the order of the
        // strategies. Null texts are spelled "(null)" to keep them apart from empty ones, which
        // leave nothing between the bars.
        for (RiskStrategy* s = root_->riskFirst; s; s = reinterpret_cast<RiskStrategy*>(s->base.next)) {
            std::ostringstream row;
            row << (s->name ? s->name : "(null)") << "|" << (s->text3 ? s->text3 : "(null)") << "|"
                << (s->description ? s->description : "(null)") << "|" << s->riskMultiple << "|" << s->riskAddition;
            rows.push_back(row.str());
        }
        return rows;
    }

    // Owned by the fixture: set from NewModel, destroyed and nulled by DropModel.
    Root* root_ = nullptr;
    fs::path dir_;
};

const char* const kUnitsAndSteel =
    "adduom kg\nadduom t\nadduom lb\n"
    "addcommodity <name> Steel <planningUom> kg\n";

// Units of measure ----------------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, UnitListRecords) {
    // A record that names a taken unit, an unknown unit or "Default_UOM" is dropped without a
    // message. Only a missing or blank name is told. Names are trimmed and compared without regard
    // to case, so "KG" and " kg " both count as the existing kg.
    struct Case {
        std::string text;
        std::string summary;
        std::vector<std::string> units;
    } cases[] = {
        {"adduom kg\nadduom KG\nadduom \" kg \"\n", "", {"Default_UOM", "kg"}},
        {"adduom\n", "line 1 - warning: Uom must be specified.\n", {"Default_UOM"}},
        {"adduom kg\nadduom lb\ndeleteuom LB\ndeleteuom nope\ndeleteuom Default_UOM\n", "", {"Default_UOM", "kg"}},
        {"deleteuom \" \"\n", "line 1 - warning: Uom must be specified.\n", {"Default_UOM"}},
        {"adduom kg\nadduom lb\nrenameuom lb pound\nrenameuom kg pound\nrenameuom Default_UOM x\n", "",
         {"Default_UOM", "kg", "pound"}},
        // A name another unit holds but for case is refused; the unit's own in another case is not.
        {"adduom kg\nadduom lb\nrenameuom lb KG\nrenameuom kg Kg\n", "", {"Default_UOM", "lb", "Kg"}},
        {"adduom kg\nrenameuom \"\" x\nrenameuom kg\n",
         "line 2 - warning: OldUom must be specified.\nline 3 - warning: NewUom must be specified.\n",
         {"Default_UOM", "kg"}},
    };
    // The root is kept from case to case, since these records touch only the units. Deleting the
    // manager at the end of the pass is enough for the next case to start with "Default_UOM"
    // alone.
    for (const Case& c : cases) {
        Load(c.text);
        EXPECT_EQ(Summary(), c.summary) << c.text;
        EXPECT_EQ(Units(), c.units) << c.text;
        delete UOMManager::instance();
    }
}

TEST_F(UnitCurrencyRecords, DeletingAPlanningUnitEndsTheLoad) {
    // The refusal is an error, not a warning, and an error stops the reading. The unit "late" on
    // the last line is therefore missing from the list below, while kg stays in it.
    Load(std::string(kUnitsAndSteel) + "deleteuom kg\nadduom late\n");
    EXPECT_EQ(Summary(),
              "line 5 - error: Cannot delete unit of measure kg: it is the planning unit of a commodity.\n");
    EXPECT_EQ(Units(), (std::vector<std::string>{"Default_UOM", "kg", "t", "lb"}));
}

TEST_F(UnitCurrencyRecords, UnitAssignments) {
    // usagesOfT lists the commodities recorded as using the unit t. It must change together with
    // the table: a refused record leaves both alone, and taking the unit away clears both.
    struct Case {
        std::string line;
        std::string summary;
        std::string table;
        std::vector<std::string> usagesOfT;
    } cases[] = {
        {"adduomtocommodity <commodityName> Steel <uom> T <uomFactor> 2 <planningFactor> 0", "", "kg;kg=1/1;t=2/0",
         {"Steel"}},
        // The base unit itself: its factors stay (1, 1) and no use is recorded.
    // ("Default_UOM" is in every table and left out of these texts.)
        {"adduomtocommodity <commodityName> Steel <uom> kg <uomFactor> 3 <planningFactor> 4", "", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> \" Steel \" <commodityId> undefined <uom> \" t \" <uomFactor> 1 "
         "<planningFactor> 1000",
         "", "kg;kg=1/1;t=1/1000", {"Steel"}},
        // The words the writer gives factors of 1e20 and more.
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> +infinity <planningFactor> +default_infinity", "",
         "kg;kg=1/1;t=1e+20/1e+75", {"Steel"}},
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 2 <planningFactor> 1.5e3", "", "kg;kg=1/1;t=2/1500",
         {"Steel"}},
        // A negative factor would turn the quantities converted by it to the other sign: refused.
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> -2 <planningFactor> 1",
         "line 5 - warning: <uomFactor> data must be positive\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> -1000",
         "line 5 - warning: <planningFactor> data must be positive\n", "kg;kg=1/1", {}},
        // A damaged planning factor has no default to fall back on.
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> abc",
         "line 5 - warning: Expression syntax error in: abc is ignored.\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> Steel <commodityId> OTHER <uom> t <uomFactor> 1 <planningFactor> 1",
         "line 5 - warning: Cannot find <commodityName>, Steel.\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> Steel <uom> stone <uomFactor> 1 <planningFactor> 1",
         "line 5 - warning: Cannot find <uom>, stone.\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> Steel <uom> t <planningFactor> 1",
         "line 5 - warning: <uomFactor> must be specified.\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <uom> t <uomFactor> 1 <planningFactor> 1",
         "line 5 - warning: <commodityName> must be specified.\n", "kg;kg=1/1", {}},
        {"adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> 1\n"
         "deleteuomfromcommodity <commodityName> Steel <commodityId> undefined <uom> T",
         "", "kg;kg=1/1", {}},
        {"deleteuomfromcommodity <commodityName> Steel", "line 5 - warning: <uom> must be specified.\n", "kg;kg=1/1", {}},
    };
    // Every case needs a fresh model, because an accepted line changes Steel's table for good.
    for (const Case& c : cases) {
        Load(std::string(kUnitsAndSteel) + c.line + "\n");
        EXPECT_EQ(Summary(), c.summary) << c.line;
        EXPECT_EQ(Table("Steel"), c.table) << c.line;
        // The unit is looked up as "t" even where the line says "T" or " t ": the records find the
        // unit that exists and keep its spelling.
        EXPECT_EQ(Usages("t"), c.usagesOfT) << c.line;
        DropModel();
        root_ = NewModel();
    }
}

// A unit taken from a commodity while its nodes and arcs are measured in it: they keep their
// amounts, expressed in the unit they move to, and the objects of another commodity on that unit
// stay as they were.
TEST_F(UnitCurrencyRecords, AUnitTakenFromACommodityConvertsItsObjects) {
    // Steel is measured in kg, with 1 t = 1000 kg and 1 lb = 0.5 kg. Iron has the same t, so any
    // conversion that goes by the unit alone and not by the commodity would change SI, DI and
    // their arc too.
    const std::string model = std::string(kUnitsAndSteel) +
                              "addcommodity <name> Iron <planningUom> kg\n"
                              "adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> 1000\n"
                              "adduomtocommodity <commodityName> Steel <uom> lb <uomFactor> 1 <planningFactor> 0.5\n"
                              "adduomtocommodity <commodityName> Iron <uom> t <uomFactor> 1 <planningFactor> 1000\n"
                              "addnode <type> Supply <name> S <uom> t <min> 2 <max> 4 <cost> 30\n"
                              "addnode <type> Demand <name> D <uom> lb <max> 150 <cost> -600\n"
                              "addnode <type> Supply <name> SI <uom> t <max> 4 <cost> 30\n"
                              "addnode <type> Demand <name> DI <uom> t <max> 4\n"
                              "addattach <node> S <commodity> Steel <in> False\n"
                              "addattach <node> D <commodity> Steel <in> True\n"
                              "addattach <node> SI <commodity> Iron <in> False\n"
                              "addattach <node> DI <commodity> Iron <in> True\n"
                              "addarc <commodity> Steel <from> S <to> D <uom> t <max> 5 <cost> 10\n"
                              "addarc <commodity> Iron <from> SI <to> DI <uom> t <max> 5 <cost> 10\n";
    // Amounts grow by the factor and costs per unit shrink by it. S has 4 t at 30 per t, which is
    // 4000 kg at 30 / 1000 = 0.03 per kg. D has 150 lb at -600 per lb, which is 150 x 0.5 = 75 kg
    // at -600 / 0.5 = -1200 per kg.
    struct Expect {
        const char* node;
        const char* unit;
        double max;
        double cost;
    };
    // arcUnit, arcMax and arcCost describe the Steel arc only: 5 t at 10 per t becomes 5000 kg at
    // 0.01 per kg. The Iron arc must stay at t, 5 and 10 in both cases, so those values stand in
    // the loop.
    struct Case {
        const char* unit;
        std::vector<Expect> nodes;
        const char* arcUnit;
        double arcMax;
        double arcCost;
    } cases[] = {
        // t (1000 kg) leaves Steel: S and its arc go over to kg.
        {"T", {{"S", "kg", 4000, 0.03}, {"D", "lb", 150, -600}, {"SI", "t", 4, 30}}, "kg", 5000, 0.01},
        // The planning unit leaves: every Steel object goes over to "Default_UOM", in kg.
        {"kg", {{"S", DefaultUomName, 4000, 0.03}, {"D", DefaultUomName, 75, -1200}, {"SI", "t", 4, 30}},
         DefaultUomName, 5000, 0.01},
    };
    for (const Case& c : cases) {
        Load(model + "deleteuomfromcommodity <commodityName> Steel <uom> " + c.unit + "\n");
        // Stops at once if any line was refused, since the amounts below would then say nothing
        // about the conversion.
        ASSERT_EQ(Summary(), "") << c.unit;
        for (const Expect& e : c.nodes) {
            Node* node = FindNodeByName(root_->topGraph, e.node, nullptr);
            ASSERT_NE(node, nullptr) << e.node;
            EXPECT_STREQ(node->uom, e.unit) << c.unit << " " << e.node;
            // The node lines name no period and so fill the bucket of each period. The same values
            // are expected in both.
            for (Bucket* b = node->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
                // Supply and demand buckets are different structures, so the node's class decides
                // which one the bucket pointer is cast to. Reading one as the other would take max
                // and cost from the wrong places.
                const double max = node->base.base.base.classId == ClassSupply ? reinterpret_cast<SupplyBkt*>(b)->max
                                                                  : reinterpret_cast<DemandBkt*>(b)->max;
                const double cost = node->base.base.base.classId == ClassSupply ? reinterpret_cast<SupplyBkt*>(b)->cost
                                                                   : reinterpret_cast<DemandBkt*>(b)->cost;
                EXPECT_DOUBLE_EQ(max, e.max) << c.unit << " " << e.node;
                EXPECT_DOUBLE_EQ(cost, e.cost) << c.unit << " " << e.node;
            }
        }
        int arcs = 0;
        // The arcs are reached through the incoming lists of the two demand nodes, linked by
        // inNext and not by the general next pointer.
        for (Node* to : {FindNodeByName(root_->topGraph, "D", nullptr), FindNodeByName(root_->topGraph, "DI", nullptr)}) {
            ASSERT_NE(to, nullptr);
            for (Arc* arc = to->inFirst; arc; arc = arc->inNext, ++arcs) {
                // Which arc it is follows from its end node: D receives the Steel arc and DI the
                // Iron arc.
                const bool steel = to == FindNodeByName(root_->topGraph, "D", nullptr);
                EXPECT_STREQ(arc->uom, steel ? c.arcUnit : "t") << c.unit;
                for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
                    EXPECT_DOUBLE_EQ(reinterpret_cast<ArcBkt*>(b)->max, steel ? c.arcMax : 5) << c.unit;
                    EXPECT_DOUBLE_EQ(reinterpret_cast<ArcBkt*>(b)->cost, steel ? c.arcCost : 10) << c.unit;
                }
            }
        }
        // Guards against an empty walk: without this count, a model whose arcs were not loaded
        // would pass the loop unchecked.
        EXPECT_EQ(arcs, 2) << c.unit;
        DropModel();
        root_ = NewModel();
    }
}

TEST_F(UnitCurrencyRecords, AZeroUnitFactorBecomesOneAndIsLogged) {
    // One factor is the number 0, the other a word that is no number. Both are stored as 1, and
    // the planning factor 5 is kept.
    Load(std::string(kUnitsAndSteel) +
         "adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 0 <planningFactor> 5\n"
         "adduomtocommodity <commodityName> Steel <uom> lb <uomFactor> heavy <planningFactor> 5\n");
    // The replacement is told in the log only, so the load summary stays empty.
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(Table("Steel"), "kg;kg=1/1;lb=1/5;t=1/5");
    const std::string log = Log();
    const std::string line = "Missing or Zero value in <uomFactor> is set to 1 as a default value";
    // Two finds prove two messages, one per record: the second search starts one character after
    // the first hit.
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(line, first + 1), std::string::npos);
}

TEST_F(UnitCurrencyRecords, AnEmptyCommodityNameEndsTheLoad) {
    // The name is there but blank, which ends the load. A line without the <commodityName> tag at
    // all only gets a warning, as the unit assignment cases show.
    Load(std::string(kUnitsAndSteel) +
         "adduomtocommodity <commodityName> \"  \" <uom> t <uomFactor> 1 <planningFactor> 1\nadduom late\n");
    EXPECT_EQ(Summary(),
              "line 5 - error: Label <commodityName> has no value specified or the value is an empty string. "
              "Aborting loading or importing the model.\n");
    // findUomName gives an empty text for an unknown unit, which proves that the line after the
    // error was not read.
    EXPECT_TRUE(UOMManager::instance()->findUomName("late").empty());
}

// Batch sequence scripts ----------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, BatchSequenceScripts) {
    Load("addbatchsequencescript <sequence> 1 <script> a.tcl\n"
         "addbatchsequencescript <sequence> 1 <script> b.tcl\n"
         "addbatchsequencescript <sequence> 0 <script> \" c.tcl \"\n"
         "addbatchsequencescript <sequence> -1 <script> d.tcl\n"
         "addbatchsequencescript <sequence> 1.5 <script> e.tcl\n"
         "addbatchsequencescript <sequence> 99999999999 <script> f.tcl\n"
         "addbatchsequencescript <sequence> 7\n"
         "addbatchsequencescript <script> g.tcl <other> 1\n"
         "addbatchsequencescript <sequence> 3 <other> 1\n");
    EXPECT_EQ(Summary(),
              "line 2 - warning: Batch script sequence value 1 already exists.\n"
              "line 4 - warning: <sequence> must be a positive integer number.\n"
              "line 5 - warning: <sequence> must be a positive integer number.\n"
              "line 6 - warning: <sequence> must be a positive integer number.\n"
              "line 7 - warning: addbatchsequencescript has invalid number of arguments.\n"
              "line 8 - warning: <sequence> must be specified.\n"
              "line 9 - warning: <script> must be specified.\n");
    // The accepted scripts stand in the order of their lines, with 1 before 0, and the blanks
    // around c.tcl are gone. The second script with sequence 1 did not replace the first.
    EXPECT_EQ(Scripts(), (std::vector<std::string>{"1:a.tcl", "0:c.tcl"}));
}

// Currencies --------------------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, CurrencyRates) {
    // A rate of 0 or below is stored as 1, and the base currency "Default" keeps 1 whatever its
    // line says. None of these replacements is reported in the summary.
    struct Case {
        std::string rate;
        const char* code;
        double stored;
    } cases[] = {{"0", "EUR", 1.0}, {"-3", "EUR", 1.0}, {"2.5", "EUR", 2.5}, {"3", "Default", 1.0}};
    for (const Case& c : cases) {
        Load("addcurrency <currencyName> Euro <currencyCode> " + std::string(c.code) +
             " <period> Period_1 <conversionRate> " + c.rate + "\n");
        EXPECT_EQ(Summary(), "") << c.rate;
        ASSERT_NE(root_->currencyFirst, nullptr);
        // Looks only at the first bucket, which belongs to Period_1, the period named on the line.
        EXPECT_EQ(reinterpret_cast<CurrencyBkt*>(root_->currencyFirst->firstBucket)->rate, c.stored) << c.rate;
        DropModel();
        root_ = NewModel();
    }
}

// Each bucket line converts its node's amounts to the node's currency with the rate of the bucket's
// period. Whatever the order of the lines (one line for every period, a line per period, periods
// backwards, two nodes interleaved), a currency switched on a later line, or a rate changed between
// two lines of a node, every bucket ends converted with its period's rate of the currency the node
// has at its last line.
TEST_F(UnitCurrencyRecords, BucketLinesConvertWithTheirPeriodsRate) {
    // EUR has a different rate in each period, so a bucket converted with another period's rate
    // gives a visibly wrong number. A cost of 10 everywhere becomes 20, 40, 60, and costs of 10,
    // 11, 12 become 10 x 2 = 20, 11 x 4 = 44 and 12 x 6 = 72.
    const std::string head =
        "addperiod <name> Period_3\n"
        "addcurrency <currencyName> Base <currencyCode> Default <period> Period_1 <conversionRate> 1\n"
        "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n"
        "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_2 <conversionRate> 4\n"
        "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_3 <conversionRate> 6\n";
    // In the last case Period_1 was filled at rate 2, then the rate became 3, and the following
    // line for Period_2 must bring the earlier bucket up to date: 10 x 3 = 30, and 11 x 4 = 44.
    // Period_3 has no cost and stays 0. Switching back to "Default" converts with 1, so the plain
    // costs 10, 11, 10 return.
    struct Case {
        const char* name;
        std::string lines;
        std::vector<double> s1;  // Cost in Currency of S1 per period
        std::vector<double> s2;
    } cases[] = {
        {"one line", "addnode <type> Supply <name> S1 <currency> EUR <cost> 10\n", {20, 40, 60}, {}},
        {"a line per period",
         "addnode <type> Supply <name> S1 <currency> EUR <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 11\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 12\n",
         {20, 44, 72}, {}},
        {"periods backwards",
         "addnode <type> Supply <name> S1 <currency> EUR <period> Period_3 <cost> 12\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 11\n"
         "addnode <type> Supply <name> S1 <period> Period_1 <cost> 10\n",
         {20, 44, 72}, {}},
        {"currency switched on the last line",
         "addnode <type> Supply <name> S1 <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 11\n"
         "addnode <type> Supply <name> S1 <currency> EUR <period> Period_3 <cost> 12\n",
         {20, 44, 72}, {}},
        {"currency switched back",
         "addnode <type> Supply <name> S1 <currency> EUR <cost> 10\n"
         "addnode <type> Supply <name> S1 <currency> Default <period> Period_2 <cost> 11\n",
         {10, 11, 10}, {}},
        {"two nodes interleaved",
         "addnode <type> Supply <name> S1 <currency> EUR <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S2 <period> Period_1 <cost> 5\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 11\n"
         "addnode <type> Supply <name> S2 <period> Period_2 <cost> 6\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 12\n",
         {20, 44, 72}, {5, 6, 0}},
        {"a rate changed between two lines",
         "addnode <type> Supply <name> S1 <currency> EUR <period> Period_1 <cost> 10\n"
         "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 3\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 11\n",
         {30, 44, 0}, {}},
    };
    // Gives one value per bucket in period order, or an empty list when there is no such node,
    // which is why cases without S2 expect {}. The cast to SupplyBkt holds because the nodes in
    // these cases are of type Supply.
    auto costs = [&](const char* name) {
        std::vector<double> values;
        for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->name && std::strcmp(n->name, name) == 0)
                for (Bucket* b = n->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
                    values.push_back(reinterpret_cast<SupplyBkt*>(b)->costInCurrency);
        return values;
    };
    // The model has to be rebuilt for each case: the head adds a period and the rates, and the
    // last case even changes one of them.
    for (const Case& c : cases) {
        Load(head + c.lines);
        EXPECT_EQ(Summary(), "") << c.name;
        EXPECT_EQ(costs("S1"), c.s1) << c.name;
        EXPECT_EQ(costs("S2"), c.s2) << c.name;
        DropModel();
        root_ = NewModel();
    }
}

// Each bucket line sets its bucket's risk adjusted cost by the node's strategy as the line finds it,
// and a node's first line, or a line that switches its strategy, sets every bucket's. Whatever the
// order of the lines, a strategy switched or redefined between two lines of a node, two nodes
// interleaved or a hand-typed value, each bucket ends with what the strategy at its line gives.
TEST_F(UnitCurrencyRecords, BucketLinesApplyTheirNodesRiskStrategy) {
    // The adjusted cost is cost x multiple + addition. With 1.5 and 2, the costs 10, 20 and 30
    // become 17, 32 and 47.
    const std::string head =
        "addperiod <name> Period_3\n"
        "addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2\n";
    // Redefining Careful as 2 and 1 must also reach the Period_1 bucket filled before it: 10 x 2 +
    // 1 = 21, then 41 and 61. With the hand-typed value, S1 ends at 32 and not 99, and its
    // untouched third bucket gives 0 x 1.5 + 2 = 2. S2, under "No Risk", keeps 99.
    struct Case {
        const char* name;
        std::string lines;
        std::vector<double> s1;  // Risk Adjusted Cost of S1 per period
        std::vector<double> s2;
    } cases[] = {
        {"a line per period",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 30\n",
         {17, 32, 47}, {}},
        {"periods backwards",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_3 <cost> 30\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S1 <period> Period_1 <cost> 10\n",
         {17, 32, 47}, {}},
        {"strategy switched on the last line",
         "addnode <type> Supply <name> S1 <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_3 <cost> 30\n",
         {17, 32, 47}, {}},
        {"strategy switched back",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <riskStrategy> \"No Risk\" <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 30\n",
         {10, 20, 30}, {}},
        {"strategy redefined between two lines",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_1 <cost> 10\n"
         "addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 2 <riskStrategyAddition> 1\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 30\n",
         {21, 41, 61}, {}},
        {"two nodes interleaved",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S2 <period> Period_1 <cost> 5\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n"
         "addnode <type> Supply <name> S2 <period> Period_2 <cost> 6\n"
         "addnode <type> Supply <name> S1 <period> Period_3 <cost> 30\n",
         {17, 32, 47}, {5, 6, 0}},
        // A real strategy clears the hand-typed mark on every line; "No Risk" keeps the typed value.
        {"hand-typed values",
         "addnode <type> Supply <name> S1 <riskStrategy> Careful <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20 <riskCost> 99 <riskCostChanged> 1\n"
         "addnode <type> Supply <name> S2 <period> Period_1 <cost> 5\n"
         "addnode <type> Supply <name> S2 <period> Period_2 <cost> 6 <riskCost> 99 <riskCostChanged> 1\n",
         {17, 32, 2}, {5, 99, 0}},
        // Without the strategy in the model the rule gives -1 (and says so in the log) line by line.
        {"a strategy the model lacks",
         "addnode <type> Supply <name> S1 <riskStrategy> Missing <period> Period_1 <cost> 10\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 20\n",
         {-1, -1, -1}, {}},
    };
    // Reads the adjusted cost of each bucket in period order. As with the currency test, a missing
    // node gives an empty list, and the cast relies on the nodes being of type Supply.
    auto riskCosts = [&](const char* name) {
        std::vector<double> values;
        for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->name && std::strcmp(n->name, name) == 0)
                for (Bucket* b = n->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
                    values.push_back(reinterpret_cast<SupplyBkt*>(b)->riskCost);
        return values;
    };
    // The model's own "No Risk" entry, which a new model's risk list starts with.
    auto addNoRisk = [&] {
        // The entry is built by hand and covers only the model's own list, not the rows of
        // RiskListData. A multiple of 1 leaves a cost as it is: the cases under "No Risk" expect
        // 10, 20, 30 for those same costs.
        auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
        noRisk->name = LSCopyString("No Risk");
        noRisk->riskMultiple = 1;
        // Makes the entry the whole list by overwriting both ends. It may only be called on a new
        // model, before any strategy is loaded, since existing entries would be lost from the
        // list.
        root_->riskFirst = root_->riskLast = noRisk;
    };
    for (const Case& c : cases) {
        // Must come before the load, because the node lines apply a strategy while they are read,
        // and a strategy missing from the model gives -1.
        addNoRisk();
        Load(head + c.lines);
        EXPECT_EQ(riskCosts("S1"), c.s1) << c.name;
        EXPECT_EQ(riskCosts("S2"), c.s2) << c.name;
        DropModel();
        root_ = NewModel();
    }
}

TEST_F(UnitCurrencyRecords, OneCurrencyOverTwoLinesAndItsRename) {
    Load("addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n"
         "addcurrency <currencyName> Pound <currencyCode> GBP <period> Period_2 <conversionRate> 3\n"
         "addcurrency <currencyName> \"Euro zone\" <currencyCode> EUR <period> Period_2 <conversionRate> 4\n"
         "addcurrency <currencyName> Franc <currencyCode> CHF <period> P9 <conversionRate> 4\n"
         "addcurrency <currencyName> Krone <currencyCode> GBP <period> \"\" <conversionRate> 4\n");
    // An empty <period> value is treated as a period that cannot be found, with the message
    // leaving the name out. It is not the "must be specified" warning of a line that lacks the
    // tag.
    EXPECT_EQ(Summary(),
              "line 4 - warning: Cannot find <period>, P9.\n"
              "line 5 - warning: Cannot find <period>.\n");
    // A rename stays even when the line's period is unknown; a new currency is dropped.
    EXPECT_EQ(Currencies(), (std::vector<std::string>{"EUR|Euro zone|2,4", "GBP|Krone|1,3"}));
}

TEST_F(UnitCurrencyRecords, CurrencyRefusals) {
    // currencies counts only what the case line itself adds. The loop accounts for the Late line
    // that follows it.
    struct Case {
        std::string line;
        std::string summary;
        size_t currencies;
    } cases[] = {
        {"addcurrency <currencyCode> EUR <period> Period_1 <conversionRate> 1",
         "line 1 - warning: <currencyName> must be specified.\n", 0},
        {"addcurrency <currencyName> Euro <period> Period_1 <conversionRate> 1",
         "line 1 - warning: <currencyCode> must be specified.\n", 0},
        {"addcurrency <currencyName> Euro <currencyCode> EUR <conversionRate> 1",
         "line 1 - warning: <period> must be specified.\n", 0},
        {"addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1",
         "line 1 - warning: <conversionRate> must be specified.\n", 0},
        {"addcurrency <currencyName> " + std::string(255, 'e') + " <currencyCode> EUR <period> Period_1 <conversionRate> 1",
         "", 1},
        {"addcurrency <currencyName> " + std::string(256, 'e') + " <currencyCode> EUR <period> Period_1 <conversionRate> 1",
         "line 1 - error: Currency name must be less than 255 characters.\n", 0},
    };
    for (const Case& c : cases) {
        // The Late line shows whether reading went on. A warning skips one line, while the error
        // for a name of 256 characters ends the load. A name of 255 characters is still taken.
        Load(c.line + "\naddcurrency <currencyName> Late <currencyCode> LTE <period> Period_1 <conversionRate> 1\n");
        EXPECT_EQ(Summary(), c.summary) << c.line.substr(0, 60);
        // Adds 1 for Late unless the expected summary holds an error. The 255-character name gives
        // 1 + 1 = 2, a missing tag 0 + 1 = 1, and the 256-character name 0 + 0 = 0.
        const size_t expected = c.currencies + (c.summary.find("error") == std::string::npos ? 1 : 0);
        // The message shows only the start of the line, to keep the long names out of the test
        // output.
        EXPECT_EQ(Currencies().size(), expected) << c.line.substr(0, 60);
        DropModel();
        root_ = NewModel();
    }
}

TEST_F(UnitCurrencyRecords, CurrencyLinesInReportModeChangeNothing) {
    // Set after SetUp has chosen flow mode, and put back right after the load, before the checks,
    // so that the rest of the test runs in the usual mode.
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    Load("addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n");
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    // The line is passed over without a warning, so only the empty currency list shows that it had
    // no effect.
    EXPECT_EQ(Summary(), "");
    EXPECT_TRUE(Currencies().empty());
}

TEST_F(UnitCurrencyRecords, DeleteCurrency) {
    // Both currencies get a rate for Period_1 only, and the 1 in second place of the expected rows
    // is the value a bucket has without a record.
    const std::string currencies =
        "addcurrency <currencyName> Base <currencyCode> Default <period> Period_1 <conversionRate> 1\n"
        "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n";
    struct Case {
        std::string line;
        std::string summary;
        std::vector<std::string> left;
    } cases[] = {
        {"deletecurrency EUR", "", {"Default|Base|1,1"}},
        {"deletecurrency CHF", "line 3 - error: Cannot delete currency CHF.\n", {"Default|Base|1,1", "EUR|Euro|2,1"}},
        {"deletecurrency Default", "line 3 - error: Cannot delete currency Default.\n",
         {"Default|Base|1,1", "EUR|Euro|2,1"}},
    };
    for (const Case& c : cases) {
        // A failed delete ends the load: the last line is not read.
        Load(currencies + c.line + "\nadduom late\n");
        EXPECT_EQ(Summary(), c.summary) << c.line;
        EXPECT_EQ(Currencies(), c.left) << c.line;
        // The two sides must agree: "late" is unknown exactly when the case expects a message.
        // After the successful delete the line is read and the unit exists.
        EXPECT_EQ(UOMManager::instance()->findUomName("late").empty(), !c.summary.empty()) << c.line;
        DropModel();
        root_ = NewModel();
    }
}

TEST_F(UnitCurrencyRecords, DeletingACurrencyMovesItsUsersToTheBaseCurrency) {
    Load("addcurrency <currencyName> Base <currencyCode> Default <period> Period_1 <conversionRate> 1\n"
         "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n"
         "addnode <type> Supply <name> S1 <currency> EUR\n");
    ASSERT_EQ(Summary(), "");
    Node* s1 = root_->topGraph->firstNode;
    ASSERT_NE(s1, nullptr);
    // Checks the starting point. If the node had not taken EUR from its line, the move to the base
    // currency below would prove nothing.
    ASSERT_STREQ(s1->currency, "EUR");
    // These two values are set straight in the model, because no record in this file sets
    // currencyModel, and the node line gave no cost. The amount in the node's currency is then the
    // only cost there is to carry over.
    root_->currencyModel = 1;
    reinterpret_cast<SupplyBkt*>(s1->firstBucket)->costInCurrency = 8;
    // The function takes writable words, as the reader passes them, hence the cast. It is called
    // directly here, so its return value can be checked too.
    char* args[] = {const_cast<char*>("EUR")};
    EXPECT_TRUE(SymDeleteCurrency(root_, args));
    EXPECT_STREQ(s1->currency, "Default");
    // The 8 typed as the amount in currency ends as the cost, since the base currency converts
    // with 1.
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(s1->firstBucket)->cost, 8);
}

// Risk strategies ----------------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, RiskStrategyRecords) {
    Load("addriskstrategy <riskStrategyName> Careful <riskStrategyDescription> one <riskStrategyMultiple> 1.5\n"
         "addriskstrategy <riskStrategyName> Careful <riskStrategyAddition> 2\n"
         "addriskstrategy <riskStrategyName> \"No Risk\" <riskStrategyMultiple> 9\n"
         "addriskstrategy <riskStrategyDescription> lost\n"
         "addriskstrategy <riskStrategyName> Flat <riskStrategyAddition> 10\n"
         "deleteriskstrategy X\n"
         "deleteriskstrategy Flat\n");
    EXPECT_EQ(Summary(),
              "line 4 - warning: <riskStrategyName> must be specified.\n"
              "line 6 - warning: Cannot find X. Line ignored.\n");
    // The update replaces the description (empty when the line has none) and keeps the former name.
    EXPECT_EQ(Strategies(), std::vector<std::string>{"Careful|Careful||1.5|2"});
}

TEST_F(UnitCurrencyRecords, DeletingNoRiskKeepsItAndStillRefreshesTheList) {
    // Put in before the load, because the node line refers to "No Risk" and the last line tries to
    // delete it.
    RiskListData::instance()->addNoRiskStrategy();
    Load("addriskstrategy <riskStrategyName> Flat <riskStrategyAddition> 10\n"
         "addnode <type> Supply <name> S1 <riskStrategy> \"No Risk\" <period> Period_1 <cost> 4\n"
         "deleteriskstrategy \"No Risk\"\n");
    EXPECT_EQ(Summary(), "");
    // Flat was given no multiple and has 1. The refused delete leaves no message in the summary,
    // unlike the delete of an unknown strategy in the test before.
    EXPECT_EQ(Strategies(), (std::vector<std::string>{"No Risk|No Risk|No Risk|1|0", "Flat|Flat||1|10"}));
    // The separate list must hold the same two strategies as the model, "No Risk" and Flat.
    EXPECT_EQ(RiskListData::instance()->rowCount(), 2u);
    // Under "No Risk" the adjusted cost is 4 x 1 + 0, the plain cost.
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(root_->topGraph->firstNode->firstBucket)->riskCost, 4);
}

// After a load ----------------------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, AfterALoadEveryNodeIsPricedUnderNoRisk) {
    // The lines name no strategy. The working node is there to show that a node whose buckets have
    // no risk fields is passed over.
    Load("addnode <type> Supply <name> S1 <period> Period_1 <cost> 5\n"
         "addnode <type> Supply <name> S1 <period> Period_2 <cost> 7\n"
         "addnode <type> Demand <name> D1 <period> Period_2 <cost> -3\n"
         "addnode <type> Working <name> W1\n");
    // What the load's completion does for a new model.
    RiskListData::instance()->clear();
    // Has to come before the repricing: without the strategy in the model, the rule would give -1
    // instead of the cost.
    RiskListData::instance()->addNoRiskStrategy();
    UpdateAllRiskAdjustedCosts();
    ASSERT_NE(FindRiskStrategy("No Risk"), nullptr);
    EXPECT_EQ(Strategies(), std::vector<std::string>{"No Risk|No Risk|No Risk|1|0"});
    EXPECT_STREQ(RiskStrategyChoiceLabels[0], "No Risk");
    int priced = 0;
    for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        EXPECT_STREQ(n->riskStrategy, "No Risk") << n->name;
        for (Bucket* b = n->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
            // A null answer means that the bucket class has no risk cost, and the bucket is
            // skipped. The offsets let one loop read supply and demand buckets, whose structures
            // differ.
            if (const RiskFieldOffsets* f = RiskFieldsOfBucketClass(b->base.base.base.classId)) {
                // The offsets count bytes from the start of the bucket, so the address is taken as
                // a char pointer before they are added.
                const char* at = reinterpret_cast<const char*>(b);
                EXPECT_EQ(*reinterpret_cast<const double*>(at + f->riskCost),
                          *reinterpret_cast<const double*>(at + f->cost))
                    << n->name;
                ++priced;
            }
        }
    }
    // S1 and D1 have two buckets each. W1 adds none, and the count also proves that the loop
    // compared something.
    EXPECT_EQ(priced, 4);
}

// Writers ---------------------------------------------------------------------------------------------

TEST_F(UnitCurrencyRecords, WrittenRecordsReadBackToTheSameState) {
    // Set before loading, because the file's base currency is USD and not "Default". The new model
    // made later for the second load needs the same setting.
    LSSetString(&root_->baseCurrency, "USD");
    LoadFile(std::string(TAV_TESTDATA_DIR) + "/symfile/units/units.sym");
    ASSERT_EQ(Summary(), "");
    // Added after this load but before the second one. The lists are compared with their order at
    // the end, so both ways must give the same place to "No Risk".
    RiskListData::instance()->addNoRiskStrategy();
    // Copies of the state as text and values. The model they came from is destroyed before the
    // comparison, so no pointers into it may be kept.
    const std::vector<std::string> units = Units(), scripts = Scripts(), currencies = Currencies();
    const std::vector<std::string> strategies = Strategies();
    ASSERT_EQ(units, (std::vector<std::string>{"Default_UOM", "kg", "t", "pallet big", "lb"}));
    ASSERT_EQ(scripts, (std::vector<std::string>{"2:night run.tcl", "0:first.tcl"}));
    ASSERT_EQ(currencies, (std::vector<std::string>{"USD|US Dollar|1,1", "EUR|Euro zone|0.9,0.85"}));
    ASSERT_EQ(strategies.size(), 3u);
    // Checked for the first load only: commodities are not among the records written below, so the
    // second model has no Wood.
    EXPECT_EQ(Table("Wood"), "kg;kg=1/1;lb=1/0.4536");

    const fs::path saved = dir_ / "saved.sym";
    {
        // The manager lives in this block only, so it is gone before the file is read back.
        auto m = CreateSaveFileManager(saved.c_str());
        // Sets the progress counters to zero first, so that the count below belongs to these
        // writers alone.
        SymStartSaveCounters(0);
        SymSaveUoms(m.get());
        SymSaveBatchScripts(m.get());
        for (Currency* c = root_->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next))
            SymSaveCurrency(m.get(), c);
        for (RiskStrategy* s = root_->riskFirst; s; s = reinterpret_cast<RiskStrategy*>(s->base.next))
            SymSaveRiskStrategy(m.get(), s);
        // Commit comes after the last writer and must succeed, since the remaining checks read the
        // file under its final name.
        ASSERT_TRUE(m->commit());
        // One progress step per line: 5 units, the scripts at once, 2 x 2 currency lines, 3 strategies.
        EXPECT_EQ(SymSaveProgressCounters().counter, 5 + 1 + 4 + 3);
    }
    const std::string text = ReadFileText(saved);
    // The writer spells the command "addUom", while the tests write "adduom". The second load
    // shows that the reader takes both.
    EXPECT_NE(text.find("addUom \"pallet big\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("addbatchsequencescript <sequence> 2 <script> \"night run.tcl\"\n"), std::string::npos);
    EXPECT_NE(text.find("addcurrency <currencyName> \"Euro zone\" <currencyCode> \"EUR\" <period> \"Period_2\" "
                        "<conversionRate> 0.85\n"),
              std::string::npos)
        << text;

    DropModel();
    root_ = NewModel();
    LSSetString(&root_->baseCurrency, "USD");
    // The saved file also holds a line for "No Risk", which the reader ignores. The entry must
    // therefore come from here for the strategy lists to match.
    RiskListData::instance()->addNoRiskStrategy();
    // Comparing the state after this load proves more than comparing texts: whatever the writers
    // put down, the reader must get the same units, scripts, rates and strategies out of it.
    LoadFile(saved.string());
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(Units(), units);
    EXPECT_EQ(Scripts(), scripts);
    EXPECT_EQ(Currencies(), currencies);
    EXPECT_EQ(Strategies(), strategies);
}

// Unit factors are saved as the numbers they are, whatever the model's precision: one the precision
// rounds to 0 would come back as a unit of no base units, another rounded would rescale by it.
TEST_F(UnitCurrencyRecords, TheModelSaveKeepsUnitFactorsExactly) {
    // The last line changes Steel's planning unit from kg to t, which rescales the table to the
    // new base. One ug was 0.000000001 kg and is now a thousandth of that number in t, far below
    // what 8 decimals can show.
    Load(std::string(kUnitsAndSteel) +
         "adduom ug\n"
         "adduomtocommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> 1000\n"
         "adduomtocommodity <commodityName> Steel <uom> lb <uomFactor> 1 <planningFactor> 0.45359237\n"
         "adduomtocommodity <commodityName> Steel <uom> ug <uomFactor> 1 <planningFactor> 0.000000001\n"
         "adduomtocommodity <commodityName> Steel <uom> kg <uomFactor> 1 <planningFactor> 1\n"
         "addcommodity <name> Steel <planningUom> t\n");
    ASSERT_EQ(Summary(), "");
    // With 8 decimals the factor of ug would be written as 0, and 0.45359237 x 0.001 would lose
    // most of its digits.
    root_->precision = 8;
    // Reads the table of the current model, so the same function serves before and after the
    // reload.
    auto pairs = [] {
        std::vector<std::pair<double, double>> out;
        Commodity* steel = FindCommodity("Steel", nullptr);
        const UOMConversionTable* table = steel ? UOMManager::instance()->conversionTable(steel) : nullptr;
        for (const char* unit : {"kg", "lb", "ug"}) {
            // The -1 values remain if the commodity or the unit is missing. They cannot be
            // mistaken for factors, since the reader refuses negative ones.
            double f = -1, p = -1;
            if (table) table->factors(unit, f, p);
            out.emplace_back(f, p);
        }
        return out;
    };
    const auto before = pairs();
    ASSERT_EQ(before[2].first, 1);
    // The expected number is made by the same multiplication and not written as a literal, because
    // the comparison is exact and a literal could differ in the last bit.
    ASSERT_EQ(before[2].second, 0.000000001 * 0.001);
    const fs::path saved = dir_ / "factors.sym";
    {
        auto m = CreateSaveFileManager(saved.c_str());
        // This is the full model save, unlike the single writers called above, so it brings the
        // commodity and its planning unit along with the factors.
        ASSERT_EQ(SymSaveModel(root_, m.get(), saved.c_str()), 1);
        ASSERT_TRUE(m->commit());
    }
    DropModel();
    root_ = NewModel();
    LoadFile(saved.string());
    // The doubles are compared for equality, not nearness: the written digits must read back to
    // the very same values.
    EXPECT_EQ(pairs(), before) << ReadFileText(saved);
}

// A model save writes the rates with the model's currency precision and every other number with its
// number precision, and leaves the process-wide precisions as they were.
TEST_F(UnitCurrencyRecords, TheModelSaveWritesRatesWithTheCurrencyPrecision) {
    // The precisions count digits after the decimal point. With 10, the cost 0.00006123456789 is
    // written as 0.0000612346, and with 8 the rate is written as 0.00006123. The rate is the finer
    // number in the first case and the cost in the second, so swapping the two settings fails
    // either way.
    const struct {
        int32_t precision, currencyPrecision;
        const char* rate;
        const char* cost;
    } cases[] = {{10, 14, "0.00006123456789", "0.0000612346"}, {12, 8, "0.00006123", "0.000061234568"}};
    // Taken before any save, because the process-wide values must be back in place after each one.
    const uint32_t precisionBefore = GetPrecision(), currencyBefore = GetCurrencyPrecision();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Load("addcurrency <currencyName> Rupiah <currencyCode> IDR <period> Period_1 <conversionRate> 0.00006123456789\n"
             "addnode <type> Supply <name> S <cost> 0.00006123456789\n");
        ASSERT_EQ(Summary(), "");
        // Set on the model after loading, so that the full value is stored and only the saving
        // rounds it.
        root_->precision = c.precision;
        root_->currencyPrecision = c.currencyPrecision;
        const fs::path saved = dir_ / "precision.sym";
        {
            auto m = CreateSaveFileManager(saved.c_str());
            ASSERT_EQ(SymSaveModel(root_, m.get(), saved.c_str()), 1);
            ASSERT_TRUE(m->commit());
        }
        const std::string text = ReadFileText(saved);
        // The line end here, and the blank after the cost below, close the number: a value written
        // with more digits would not match.
        EXPECT_NE(text.find("<period> \"Period_1\" <conversionRate> " + std::string(c.rate) + "\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find(" <cost> " + std::string(c.cost) + " "), std::string::npos) << text;
        EXPECT_EQ(GetPrecision(), precisionBefore);
        EXPECT_EQ(GetCurrencyPrecision(), currencyBefore);
        DropModel();
        root_ = NewModel();
    }
}

TEST_F(UnitCurrencyRecords, WritersTurnDoubleQuotesIntoSingleQuotes) {
    // The words stand in single quotes, so that the reader takes the double quotes inside them as
    // part of the name.
    Load("adduom 'big \"box\"'\n"
         "addbatchsequencescript <sequence> 1 <script> 'say \"hi\".tcl'\n"
         "addcurrency <currencyName> Euro <currencyCode> EUR <period> Period_1 <conversionRate> 2\n");
    // Changed in the model after the load, since the currency line had to find the period under
    // its first name. The writer must trim the outer blanks as well as replace the quotes, giving
    // "'Q1'".
    LSSetString(&root_->firstPeriod->name, " \"Q1\" ");
    const fs::path saved = dir_ / "quotes.sym";
    {
        auto m = CreateSaveFileManager(saved.c_str());
        // Given the name directly, unlike the scripts and the currency, which are taken from the
        // loaded model.
        SymSaveUom(m.get(), "big \"box\"");
        SymSaveBatchScripts(m.get());
        SymSaveCurrency(m.get(), root_->currencyFirst);
        ASSERT_TRUE(m->commit());
    }
    const std::string text = ReadFileText(saved);
    EXPECT_NE(text.find("addUom \"big 'box'\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<script> \"say 'hi'.tcl\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" <period> \"'Q1'\" <conversionRate> 2\n"), std::string::npos) << text;
    // A currency is written with a line for each period, so Period_2 appears with its rate of 1
    // although no record gave one.
    EXPECT_NE(text.find(" <period> \"Period_2\" <conversionRate> 1\n"), std::string::npos) << text;
}

// Script commands -------------------------------------------------------------------------------------

class ScriptRun {
public:
    // Sends the console's output to a temporary file for as long as this object lives. The file
    // has no name, so nothing has to be removed afterwards.
    ScriptRun() : out_(std::tmpfile()) { SetConsoleOut(out_); }
    // The console closes the file when it is given another.
    ~ScriptRun() { SetConsoleOut(stderr); }
    // Takes the words by value because the command gets writable char pointers into them. They
    // stay valid until the call returns, as the copies live that long.
    int operator()(int id, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        // The closing null is not counted: the command is told words.size(), which includes its
        // own name as the first word.
        argv.push_back(nullptr);
        return FExecute(id, static_cast<int>(words.size()), argv.data());
    }
    std::string Output() {
        // Flushes what has been written before going back to the start, so that the whole output
        // of the commands so far is read.
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        // The character is held in an int, since EOF lies outside the range of the characters and
        // a char could not tell the two apart.
        for (int c; (c = std::fgetc(out_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    // Not closed by this class: the console takes the file over in the constructor and closes it
    // when the destructor gives it stderr.
    FILE* out_;
};

TEST_F(UnitCurrencyRecords, ScriptCommandsRunTheRecords) {
    // Makes the command ids used below known to FExecute. Each call passes an id together with the
    // matching command name as its first word.
    RegisterUnitAndCurrencyScriptCommands();
    RiskListData::instance()->addNoRiskStrategy();
    Load(kUnitsAndSteel);
    ScriptRun run;
    // The tags may come in any order, and a rate of 0 becomes 1 here just as it does in a file.
    EXPECT_EQ(run(7, {"addcurrency", "<period>", "Period_1", "<conversionRate>", "0", "<currencyName>", "Euro",
                      "<currencyCode>", "EUR"}),
              1);
    EXPECT_EQ(Currencies(), std::vector<std::string>{"EUR|Euro|1,1"});
    EXPECT_EQ(run(126, {"addriskstrategy", "<riskStrategyAddition>", "3", "<riskStrategyName>", "Plus"}), 1);
    // The command also refreshes the separate list, which now has "No Risk" and Plus.
    EXPECT_EQ(RiskListData::instance()->rowCount(), 2u);
    EXPECT_EQ(run(138, {"addUomToCommodity", "<commodityName>", "Steel", "<uom>", "t", "<uomFactor>", "2",
                        "<planningFactor>", "1"}),
              1);
    EXPECT_EQ(Table("Steel"), "kg;kg=1/1;t=2/1");
    EXPECT_EQ(run(139, {"deleteUomFromCommodity", "<commodityName>", "Steel", "<uom>", "t"}), 1);
    EXPECT_EQ(Table("Steel"), "kg;kg=1/1");
    // Of the commands run here, only a refused deletecurrency returns 0. The refused strategy and
    // unit commands below print their message and still return 1, so for them the output and the
    // final lists are the real check.
    EXPECT_EQ(run(128, {"deletecurrency", "Default"}), 0);
    EXPECT_EQ(run(128, {"deletecurrency", "CHF"}), 0);
    EXPECT_EQ(run(128, {"deletecurrency", "EUR"}), 1);
    EXPECT_EQ(run(127, {"deleteriskstrategy", "No Risk"}), 1);
    EXPECT_EQ(run(127, {"deleteriskstrategy", "Nope"}), 1);
    EXPECT_EQ(run(127, {"deleteriskstrategy", "Plus"}), 1);
    EXPECT_EQ(run(135, {"addUom", "KG"}), 1);
    EXPECT_EQ(run(135, {"addUom", "Default_UOM"}), 1);
    EXPECT_EQ(run(135, {"addUom", "box"}), 1);
    EXPECT_EQ(run(136, {"deleteUom", "kg"}), 1);
    EXPECT_EQ(run(136, {"deleteUom", "Default_UOM"}), 1);
    EXPECT_EQ(run(136, {"deleteUom", "box"}), 1);
    EXPECT_EQ(run(137, {"renameUom", "t", "lb"}), 1);
    EXPECT_EQ(run(137, {"renameUom", "Default_UOM", "x"}), 1);
    EXPECT_EQ(run(137, {"renameUom", "t", "Default_UOM"}), 1);
    EXPECT_EQ(run(137, {"renameUom", "t", "ton"}), 1);
    // The whole output is compared, in the order of the calls. That also proves that the
    // successful commands print nothing.
    EXPECT_EQ(run.Output(),
              "Not allowed to delete the base currency \"Default\"\n"
              "Cannot delete currency code that does not exist \"CHF\"\n"
              "Not allowed to delete the \"No Risk\" strategy \n"
              "Cannot delete strategy that does not exist \"Nope\"\n"
              "The KG unit of measure already exists\n"
              "The Default_UOM unit of measure already exists\n"
              "kg cannot be deleted because it is a planning unit of measure\n"
              "The Default_UOM unit of measure cannot be deleted\n"
              "The t cannot be renamed as lb\n"
              "The Default_UOM unit of measure cannot be renamed\n"
              "A unit of measure cannot be renamed as Default_UOM\n");
    // A renamed unit goes to the end of the list: t stood before lb, and ton now stands after it.
    // The same happens to "Kg" in the unit list cases.
    EXPECT_EQ(Units(), (std::vector<std::string>{"Default_UOM", "kg", "lb", "ton"}));
    EXPECT_EQ(Strategies().size(), 1u);
    EXPECT_EQ(RiskListData::instance()->rowCount(), 1u);
}

// A strategy changed or deleted from the console reprices its users at once; totals reported by risk
// adjusted costs follow them, as a reload would make them, and totals reported by costs stay.
TEST_F(UnitCurrencyRecords, ScriptStrategyChangesKeepTheReportedTotalsInStep) {
    RegisterUnitAndCurrencyScriptCommands();
    RiskListData::instance()->addNoRiskStrategy();
    Load("addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 2 <riskStrategyAddition> 1\n"
         "addnode <type> Machine <name> M <riskStrategy> Careful <cost> 2 <amount> 5\n");
    ScriptRun run;
    // Per period: Used 5 x (2 x multiple + addition), or 5 x 2 by plain costs; two periods.
    const struct {
        // 1 makes the totals from the risk adjusted costs and 0 from the plain costs, in which
        // case neither command may move them.
        int32_t reportBy;
        std::vector<std::string> command;
        // With the multiple 4, the first case gives 2 x 5 x 9 = 90. After the delete the machine
        // is priced as under "No Risk", at 2 x 5 x 2 = 20.
        double machineCost;
    } cases[] = {
        {1, {"addriskstrategy", "<riskStrategyName>", "Careful", "<riskStrategyMultiple>", "4"}, 2 * 5 * (2 * 4 + 1)},
        {1, {"deleteriskstrategy", "Careful"}, 2 * 5 * 2},
        {0, {"addriskstrategy", "<riskStrategyName>", "Careful", "<riskStrategyMultiple>", "4"}, 2 * 5 * 2},
        {0, {"deleteriskstrategy", "Careful"}, 2 * 5 * 2},
    };
    // The cases share one model, so each pass first puts back what the case before it has changed
    // or deleted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[0] + " reported by " + std::to_string(c.reportBy));
        root_->solve.reportBy = c.reportBy;
        // The strategy as the model file gave it, the totals made of it.
        ASSERT_EQ(run(126, {"addriskstrategy", "<riskStrategyName>", "Careful", "<riskStrategyMultiple>", "2",
                            "<riskStrategyAddition>", "1"}),
                  1);
        // The node needs its strategy name again too, because deleting Careful moved it away from
        // that strategy.
        LSSetString(&reinterpret_cast<Node*>(FindNodeByName(root_->topGraph, "M", nullptr))->riskStrategy, "Careful");
        // The order matters: the buckets are repriced first, and the totals are then summed from
        // them.
        UpdateAllRiskAdjustedCosts();
        RecomputeModelCosts();
        // Confirms the starting total before the command runs: 2 x 5 x (2 x 2 + 1) = 50 by
        // adjusted costs, or 20 by plain ones.
        EXPECT_EQ(root_->machineCost, c.reportBy == 1 ? 2 * 5 * 5 : 2 * 5 * 2);
        ASSERT_EQ(run(c.command[0] == "addriskstrategy" ? 126 : 127, c.command), 1);
        // Nothing is recomputed between the command and this check, so the command itself must
        // have updated the total.
        EXPECT_EQ(root_->machineCost, c.machineCost);
        // The machine is the only node with a cost, so the overall cost equals the machine cost.
        EXPECT_EQ(root_->realCost, c.machineCost);
    }
}

}  // namespace

namespace {

// Counts the places where piece starts, stepping one character past each hit. For the notices
// searched here that is the number of times they were logged.
size_t CountOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// A model without currencies gets the default currency at its first bucket, as the load's end would
// give it, instead of a "no currencies" stop: no notice on any load, and every node's currency is a
// defined one.
TEST_F(UnitCurrencyRecords, NoCurrencyModelGetsTheDefaultBeforeItsFirstBucket) {
    while (Currency* c = root_->currencyFirst) {
        // The head moves on before the object is deleted, so the loop never reads the link of a
        // freed currency.
        root_->currencyFirst = reinterpret_cast<Currency*>(c->base.next);
        LSDeleteObj(LSTable(), c, nullptr);
    }
    // Would otherwise still point to the last deleted currency, and a currency added at the end of
    // the list would be hung on freed memory.
    root_->currencyLast = nullptr;
    const std::string model = symtest::WriteModelText(dir_,
                                                      "addnode <type> \"Supply\" <name> \"S1\" <max> 5\n"
                                                      "addnode <type> \"Supply\" <name> \"S2\" <max> 6\n"
                                                      "addnode <type> \"Supply\" <name> \"S1\" <period> \"Period_2\" <max> 7\n");
    const std::string notices[] = {"There are no currencies defined.", "The currency is not a defined currency."};
    // The same file is loaded twice into the same model: the first load has to create the
    // currency, and the second finds it there and must not add another.
    for (int load = 0; load < 2; ++load) {
        LoadFile(model);
        for (const std::string& notice : notices) EXPECT_EQ(CountOf(Log(), notice), 0u) << Log();
        Root* root = CurrentModelRoot();
        ASSERT_NE(root->currencyFirst, nullptr);
        EXPECT_STREQ(root->currencyFirst->code, "Default");
        // Exactly one currency after each load, although three lines filled buckets.
        EXPECT_EQ(root->currencyFirst->base.next, nullptr);
        for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            EXPECT_TRUE(IsCurrencyDefined(n->currency)) << n->name;
    }
}

// An import checks a node's currency on every line it reads, also a line that fills no bucket, and
// tells an undefined code once for the whole file; the next import tells it again.
TEST_F(UnitCurrencyRecords, ImportTellsAnUndefinedCurrencyOnce) {
    // Defines "Default", so that the nodes have a valid currency and the import below differs from
    // it only by its unknown code.
    Load("addcurrency <currencyName> Base <currencyCode> Default <period> Period_1 <conversionRate> 1\n"
         "addnode <type> \"Supply\" <name> \"S1\"\naddnode <type> \"Supply\" <name> \"S2\"\n"
         "addnode <type> \"Supply\" <name> \"S3\"\n");
    ASSERT_EQ(Summary(), "");
    ASSERT_NE(root_->currencyFirst, nullptr);
    auto currencyOf = [&](const char* name) -> std::string {
        for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->name && std::strcmp(n->name, name) == 0) return n->currency ? n->currency : "(null)";
        return "(no node)";
    };
    const std::string before = currencyOf("S1");
    ASSERT_EQ(before, "Default");
    const fs::path imp = dir_ / "currency.imp";
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
    // import further down finds it complete. The third line names period 9 in a model of two
    // periods: it fills no bucket, and its currency is checked all the same.
    std::ofstream(imp) << "addnode <type> Supply <name> S1 <currency> XYZ <max> 3\n"
                          "addnode <type> Supply <name> S2 <currency> XYZ <max> 4\n"
                          "addnode <type> Supply <name> S3 <currency> XYZ <periodIndex> 9\n";
    const std::string message = "The currency is not a defined currency.";
    // The load itself must not have told the message, or the counts after the imports would be
    // off.
    ASSERT_EQ(CountOf(Log(), message), 0u) << Log();
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    EXPECT_EQ(CountOf(Log(), message), 1u) << Log();
    // The unknown code is not taken over: each node keeps the currency it had before the import.
    for (const char* name : {"S1", "S2", "S3"}) EXPECT_EQ(before, currencyOf(name)) << name;
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    // One message more than after the first import, since the log keeps both. What has been told
    // is remembered for one import only.
    EXPECT_EQ(CountOf(Log(), message), 2u) << Log();
}

// Arcs the same: an undefined currency on every imported arc line is told once per import, the arcs
// keep their currency, and arcs without a currency are not told at all.
TEST_F(UnitCurrencyRecords, ImportTellsAnUndefinedArcCurrencyOnce) {
    Load("addcurrency <currencyName> Base <currencyCode> Default <period> Period_1 <conversionRate> 1\n"
         "addcommodity <name> \"Steel\"\n"
         "addnode <type> \"Supply\" <name> \"S\"\naddnode <type> \"Demand\" <name> \"D\"\n"
         "addnode <type> \"Demand\" <name> \"E\"\n"
         "addattach <node> \"S\" <commodity> \"Steel\" <in> False\n"
         "addattach <node> \"D\" <commodity> \"Steel\" <in> True\naddattach <node> \"E\" <commodity> \"Steel\" <in> True\n"
         "addarc <commodity> \"Steel\" <from> \"S\" <to> \"D\"\naddarc <commodity> \"Steel\" <from> \"S\" <to> \"E\"\n");
    ASSERT_EQ(Summary(), "");
    // Joins the currencies of all arcs in list order into one text, so that a single comparison
    // covers both arcs.
    auto currencies = [&] {
        std::string all;
        for (Arc* a = root_->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
            all += std::string(a->currency ? a->currency : "(null)") + " ";
        return all;
    };
    const std::string before = currencies();
    const std::string message = "The currency is not a defined currency.";
    // This import changes arcs without naming a currency. It comes first, while the expected count
    // is still 0, so that a message caused by such lines cannot hide among those of the next file.
    const fs::path plain = dir_ / "arcs.imp";
    std::ofstream(plain) << "addarc <commodity> Steel <from> S <to> D <max> 3 <Category> \"Lane\"\n"
                            "addarc <commodity> Steel <from> S <to> E <max> 4 <uom> Default_UOM\n";
    ASSERT_TRUE(ImportThisFile(nullptr, root_, plain.c_str()));
    EXPECT_EQ(CountOf(Log(), message), 0u) << Log();
    const fs::path bad = dir_ / "badarcs.imp";
    // The third line returns to the arc from S to D for another period, so the message has to be
    // held back for a repeated arc as well as for a different one.
    std::ofstream(bad) << "addarc <commodity> Steel <from> S <to> D <currency> XYZ <max> 3 <Category> \"Lane\"\n"
                          "addarc <commodity> Steel <from> S <to> E <currency> XYZ <max> 4\n"
                          "addarc <commodity> Steel <from> S <to> D <currency> XYZ <period> Period_2 <max> 5\n";
    ASSERT_TRUE(ImportThisFile(nullptr, root_, bad.c_str()));
    EXPECT_EQ(CountOf(Log(), message), 1u) << Log();
    EXPECT_EQ(currencies(), before);
    ASSERT_TRUE(ImportThisFile(nullptr, root_, bad.c_str()));
    // As with the nodes, a new import tells the message again, once for its three lines.
    EXPECT_EQ(CountOf(Log(), message), 2u) << Log();
}

}  // namespace
