// The replace engine on a small fixture model: the value rules (numbers through expressions of x,
// texts as typed and by pattern, units through the unit manager, booleans), failing expressions and
// patterns, the epilog's counts, undo and redo with the backups (also after the objects changed, were
// deleted or were blocked), saved find-and-replace queries, attach-point replace, and
// "updatemodeldata" with its update files, command-file lines, bad lines and change log.
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>
#include <QtCore/QString>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/backups.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "match/criteria.h"
#include "match/matchcontext.h"
#include "match/replace.h"
#include "match/results.h"
#include "match/updatemodel.h"
#include "console/messages.h"
#include "scenario/riskmanager.h"
#include "symfile/filemanager.h"
#include "symfile/symline.h"
#include "symfile/symprolog.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"
#include "match/tests/matchtest_util.h"
#include "console/tests/filesizelimit.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture() { return std::string(TAV_TESTDATA_DIR) + "/match/replacemodel.sym"; }

template <typename T>
T& At(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}
// Record texts need not be 8-aligned.
char* GetText(void* object, int32_t position) {
    char* text;
    std::memcpy(&text, static_cast<char*>(object) + position, sizeof text);
    return text;
}
void SetText(void* object, int32_t position, const char* value) {
    char* old = GetText(object, position);
    char* fresh = LSCopyString(value);
    std::memcpy(static_cast<char*>(object) + position, &fresh, sizeof fresh);
    LSFreeString(old);
}

Node* NodeNamed(Root* root, const char* name) {
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (n->name && std::strcmp(n->name, name) == 0) return n;
    return nullptr;
}

LoadSave* H(void* object) { return static_cast<LoadSave*>(object); }

LoadSave* BucketOf(LoadSave* owner, uint32_t k) { return OwnerRecordAt(owner, k); }

// The field of an object by its standard label (owner fields, else those of the given bucket).
const FieldDesc* FieldOf(LoadSave* object, const char* label) {
    const FieldTable& t = ClassFieldTable(object->classId);
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.rows[i].label != nullptr && std::strcmp(t.rows[i].label, label) == 0) return &t.rows[i];
    return nullptr;
}
double Num(LoadSave* object, const char* label) {
    const FieldDesc* f = FieldOf(object, label);
    EXPECT_NE(f, nullptr) << label;
    return f != nullptr ? At<double>(object, f->position) : 0;
}
void SetNum(LoadSave* object, const char* label, double value) { At<double>(object, FieldOf(object, label)->position) = value; }
std::string Text(LoadSave* object, const char* label) {
    const FieldDesc* f = FieldOf(object, label);
    EXPECT_NE(f, nullptr) << label;
    const char* t = f != nullptr ? GetText(object, f->position) : nullptr;
    return t != nullptr ? t : "";
}

// Sets a text of a record under a variant by its field label plus suffix: the owner's fields first,
// then those of its first per-period record.
void SetRecordText(LoadSave* record, int kind, const char* label, const char* text) {
    PushFieldList();
    UseFieldList(kind);
    const std::string wanted = std::string(label) + (kind == FieldListMatch ? " ?" : " =");
    bool done = false;
    BucketList list{};
    LoadSave* first = GetBucketList(record, &list) && list.first ? reinterpret_cast<LoadSave*>(*list.first) : nullptr;
    for (LoadSave* object : {record, first}) {
        if (object == nullptr || done) continue;
        const int32_t cls = object == record && record->classId == ClassNode ? ClassWorking : object->classId;
        const FieldTable& t = ClassFieldTable(cls);
        for (uint32_t i = 0; i < t.count && !done; ++i) {
            if (t.rows[i].label == nullptr || wanted != t.rows[i].label) continue;
            if (t.rows[i].type == FieldType::String || t.rows[i].type == FieldType::NestedString)
                SetText(object, t.rows[i].position, text);
            else
                At<uint8_t>(object, t.rows[i].position) = static_cast<uint8_t>(std::atoi(text));
            done = true;
        }
    }
    PopFieldList();
    ASSERT_TRUE(done) << label;
}

std::string ReadText(const fs::path& path) { return symtest::ReadFileText(path); }

class ReplaceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
        LPIndexTableInit(LPIndexDeclaration);
        BuildFieldListVariants();
        SSDataInit();
        SetExprFieldCallback(GetFieldValueByName);
        RegisterStandardFunctions();
        SetExprTokenizerFlag(1);
        GraphModeManager::instance()->mode = kGraphModeFlow;
        RegisterUpdateModelDataCommands();
    }
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavreplace_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        CloseLogForTests();
        InitLog((dir_ / "t.log").c_str());
        root_ = NewRoot();
        symtest::LoadModelFile(root_, Fixture());
        context_ = GetMatchContext();
        ResetMatchContext(context_);
        resetChangeContext(GetChangeContext());
    }
    void TearDown() override {
        for (MatchChange* m : changes_) DeleteMatchChange(&m);
        changes_.clear();
        ClearObjBackups();
        ResetMatchContext(context_);
        RiskManager::instance()->resetRunState();
        QueryHooks() = QueryWindowHooks{};
        ClearChangeHandlers();
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root_);
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // A current model of the periods P1 and P2, as the fixture names them.
    static Root* NewRoot() {
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        LSSetString(&root->firstPeriod->name, "P1");
        auto* p2 = CreateObjectAs<Period>(ClassPeriod);
        p2->name = LSCopyString("P2");
        InsertPeriod(p2, root->lastPeriod, false);
        auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
        noRisk->name = LSCopyString("No Risk");
        noRisk->riskMultiple = 1;
        root->riskFirst = root->riskLast = noRisk;
        return root;
    }
    // Line messages reach the log without a flush: a logged line of our own pushes them out.
    std::string Log() {
        LogPrintf("-");
        return ReadText(dir_ / "t.log");
    }
    static void WithDisplay() {
        QueryHooks().displayExists = [] { return true; };
    }

    // A find-and-replace query about a class: the criterion on Name and the change texts by label.
    MatchChange* Query(int32_t classId, const char* name, std::vector<std::pair<const char*, const char*>> changes) {
        MatchChange* m = CreateMatchChange("q", classId);
        changes_.push_back(m);
        if (name != nullptr) SetRecordText(m->matchRecord, FieldListMatch, "Name", name);
        for (const auto& [label, text] : changes) SetRecordText(m->changeRecord, FieldListChange, label, text);
        return m;
    }
    void Run(int32_t classId, const char* name, std::vector<std::pair<const char*, const char*>> changes) {
        ApplyMatchChange(Query(classId, name, std::move(changes)));
    }
    LoadSave* N(const char* name) { return H(NodeNamed(root_, name)); }
    // The node of the name alone is selected, with its current per-period record.
    void SelectOnly(const char* name) {
        for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
            const bool on = n->name != nullptr && std::strcmp(n->name, name) == 0;
            auto set = [on](Element* e) { e->flags = on ? (e->flags | ObjFlagSelected) : (e->flags & ~ObjFlagSelected); };
            set(&n->base);
            for (Bucket* b = n->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next)) set(&b->base);
        }
    }
    fs::path Write(const char* file, const std::string& text) {
        std::ofstream(dir_ / file, std::ios::binary) << text;
        return dir_ / file;
    }
    bool Update(std::vector<std::string> words) {
        words.insert(words.begin(), "updatemodeldata");
        symtest::WordLine line(std::move(words));
        return UpdateModelData(line.count(), line.data());
    }

    fs::path dir_;
    Root* root_ = nullptr;
    MatchContext* context_ = nullptr;
    std::vector<MatchChange*> changes_;
};

TEST(WildcardToRegExp, ConvertsMasks) {
    const struct {
        const char* mask;
        const char* regexp;
    } rows[] = {{"Plant*", "Plant.*"}, {"a?c", "a.c"}, {"(x)+{y}.", "\\(x\\)\\+\\{y\\}\\."},
                {"\\.z", "\\.z"},      {"", ""},        {"[ab]", "[ab]"}};
    for (const auto& r : rows) EXPECT_EQ(WildcardToRegExp(r.mask), r.regexp) << r.mask;
}

TEST_F(ReplaceTest, ValueRules) {
    const struct {
        int32_t classId;
        const char* node;
        const char* label;
        const char* change;
        bool bucket;
        const char* before;
        const char* after;
    } rows[] = {
        {ClassSupply, "S1", "Max", "=x*1.1", true, "100", "110"},
        {ClassSupply, "S1", "Max", " = x + Min + 1 ", true, "100", "101"},
        {ClassSupply, "S1", "Max", "", true, "100", "100"},
        {ClassBatch, "B1", "Sequence", "x+0.6", false, "2", "2"},
        {ClassBatch, "B1", "Sequence", "x*2+0.9", false, "2", "4"},
        {ClassSupply, "S2", "Field 1", "s/a?c/X", false, "xabcxabcx", "xXxabcx"},
        {ClassSupply, "S2", "Field 1", "s/q*z/X/", false, "xabcxabcx", "xabcxabcx"},
        {ClassSupply, "S2", "Field 1", "  == New text  ", false, "xabcxabcx", "New text"},
        {ClassSupply, "S2", "Field 1", "", false, "xabcxabcx", "xabcxabcx"},
        {ClassSupply, "Plant_A", "Name", "s/Plant*/Site/", false, "Plant_A", "Site"},
        {ClassSupply, "Plant_A", "Name", "Plant_B", false, "Plant_A", "Plant_B"},
        {ClassSupply, "SU", "Unit of Measure", "t", false, "kg", "t"},
        {ClassSupply, "SU", "Unit of Measure", "s/k*/t/", false, "kg", "t"},
        {ClassSupply, "SU", "Unit of Measure", "  ", false, "kg", "kg"},
    };
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        LoadSave* node = N(r.node);
        ASSERT_NE(node, nullptr) << r.node;
        LoadSave* object = r.bucket ? BucketOf(node, 0) : node;
        auto value = [&](LoadSave* o) {
            const FieldDesc* f = FieldOf(o, r.label);
            if (f->type == FieldType::PosInteger || f->type == FieldType::Integer)
                return std::to_string(At<int32_t>(o, f->position));
            if (f->type == FieldType::Double || f->type == FieldType::PosDouble) {
                char b[32];
                std::snprintf(b, sizeof b, "%g", At<double>(o, f->position));
                return std::string(b);
            }
            return Text(o, r.label);
        };
        ASSERT_EQ(value(object), r.before) << r.label << " " << r.change;
        Run(r.classId, r.node, {{r.label, r.change}});
        EXPECT_EQ(value(object), r.after) << r.label << " " << r.change;
    }
}

TEST_F(ReplaceTest, UnitReplaceConvertsTheQuantities) {
    LoadSave* su = N("SU");
    ASSERT_EQ(Num(BucketOf(su, 0), "Max"), 3000);
    Run(ClassSupply, "SU", {{"Unit of Measure", "s/kg/t/"}});
    EXPECT_EQ(Text(su, "Unit of Measure"), "t");
    EXPECT_EQ(Num(BucketOf(su, 0), "Max"), 3);
    // A unit the commodity's table does not know changes nothing, and the log says why.
    Run(ClassSupply, "SU", {{"Unit of Measure", "lb"}});
    EXPECT_EQ(Text(su, "Unit of Measure"), "t");
    EXPECT_EQ(Num(BucketOf(su, 0), "Max"), 3);
    EXPECT_NE(Log().find("Replace: \"lb\" is not a unit of measure the object can take for the field \"Unit of "
                         "Measure\"; the value is not changed."),
              std::string::npos);
}

TEST_F(ReplaceTest, ResultsAndEpilogCounts) {
    SetNum(BucketOf(N("S1"), 1), "Max", 60);
    MatchChange* m = Query(ClassSupply, "S1", {{"Max", "=x*1.1"}});
    SetRecordText(m->matchRecord, FieldListMatch, "Max", ">=100");
    ApplyMatchChange(m);
    EXPECT_NEAR(Num(BucketOf(N("S1"), 0), "Max"), 110, 1e-9);
    EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 60);
    const std::string log = Log();
    EXPECT_NE(log.find("Replace results:  Applied:           1  Succeeded:     1  Failed:              0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ApplyToMatchSetCB: replacing set=\"-Found\""), std::string::npos);
    EXPECT_NE(log.find("Replace succeeded 1 time"), std::string::npos);
    // The found record's row, then the changed value's.
    const ChangeContext* c = GetChangeContext();
    ASSERT_EQ(c->changedNodes.size(), 2u);
    EXPECT_EQ(c->lists[kChangeNodeName][1], "S1");
    EXPECT_EQ(c->lists[kChangeClass][1], "Supply");
    EXPECT_EQ(c->lists[kChangePeriod][1], "P1");
    EXPECT_EQ(c->lists[kChangeLabel][1], "Max");
    EXPECT_EQ(c->lists[kChangeOldValue][1], "100");
    EXPECT_EQ(c->lists[kChangeNewValue][1], "110");
    // The visit marks are cleared, the changed mark set.
    EXPECT_EQ(reinterpret_cast<Element*>(N("S1"))->flags & ObjFlagSetTemp1, 0u);
    EXPECT_NE(reinterpret_cast<Element*>(N("S1"))->flags & ObjFlagChanged, 0u);
}

// The end of a replace: with the display the Replace Results window takes a successful result and the
// text is logged in every case; without it the text and the count line are logged. The debug line
// comes once per replace.
TEST_F(ReplaceTest, ReplaceResultTextIsShownAndLogged) {
    static std::vector<std::string> windows;
    static std::vector<std::string> debugLines;
    ReplaceHooks().showResults = [](const char* text) { windows.emplace_back(text); };
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg) debugLines.push_back(text.toStdString());
        });
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    const struct {
        const char* what;
        bool display;
        const char* change;  // "=x" finds S1's two records and changes neither
        const char* text;
        size_t windowsShown;
        size_t textLines;    // log lines holding the text
        size_t zeroLines;    // "Replace succeeded 0 times" lines
    } rows[] = {
        {"display, two replaced", true, "=x+1", "Replace succeeded 2 times", 1, 1, 0},
        {"display, none replaced", true, "=x", "No matching results", 0, 1, 0},
        {"console, two replaced", false, "=x+1", "Replace succeeded 2 times", 0, 2, 0},
        {"console, none replaced", false, "=x", "No matching results", 0, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        windows.clear();
        debugLines.clear();
        QueryHooks().displayExists = r.display ? +[] { return true; } : nullptr;
        const size_t before = Log().size();
        Run(ClassSupply, "S1", {{"Max", r.change}});
        const std::string log = Log().substr(before);
        EXPECT_EQ(windows.size(), r.windowsShown);
        if (!windows.empty()) {
            EXPECT_EQ(windows[0], std::string(r.text) + "\n");
        }
        EXPECT_EQ(count(log, r.text), r.textLines) << log;
        EXPECT_EQ(count(log, "Replace succeeded 0 times"), r.zeroLines) << log;
        EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), "TODO - ChangeEpilog - update CMan"), 1);
    }
    qInstallMessageHandler(previous);
    ReplaceHooks().showResults = nullptr;
}

TEST_F(ReplaceTest, FoundRecordsThatChangeNothingCountAsFailed) {
    // S1, S2 and Plant_A in P1: Plant_A's maximum stays, the other two change.
    MatchChange* m = Query(ClassSupply, "S1|S2|Plant_A", {{"Max", "=x + (x < 50) * (50 - x)"}});
    SetRecordText(m->matchRecord, FieldListMatch, "Max", ">=10");
    SetNum(BucketOf(N("S1"), 1), "Max", 1);
    SetNum(BucketOf(N("S2"), 1), "Max", 1);
    SetNum(BucketOf(N("Plant_A"), 1), "Max", 1);
    SetNum(BucketOf(N("S1"), 0), "Max", 20);
    SetNum(BucketOf(N("S2"), 0), "Max", 30);
    SetNum(BucketOf(N("Plant_A"), 0), "Max", 60);
    ApplyMatchChange(m);
    EXPECT_NE(Log().find("Replace results:  Applied:           3  Succeeded:     2  Failed:              1"),
              std::string::npos)
        << Log();
}

TEST_F(ReplaceTest, NameTakenByAnotherNodeIsSkipped) {
    Run(ClassSupply, "Plant_A", {{"Name", "S2"}, {"Field 1", "kept"}});
    EXPECT_NE(N("Plant_A"), nullptr);
    EXPECT_EQ(Text(N("Plant_A"), "Field 1"), "kept");
    EXPECT_NE(Log().find("Node name \"S2\" is not unique.  Skipping name replace."), std::string::npos);
}

TEST_F(ReplaceTest, FailingPatternsAndExpressionsStopTheWalkAndStillRunTheEpilog) {
    const struct {
        const char* label;
        const char* change;
    } rows[] = {{"Field 1", "s/[a/X/"}, {"Max", "=x*("}, {"Max", "=nosuchfield+1"}};
    for (const auto& r : rows) {
        TearDown();
        SetUp();
        // Every supply is found; the first reaches the failing text.
        Run(ClassSupply, "*", {{r.label, r.change}});
        const std::string log = Log();
        EXPECT_NE(log.find("ReportExprError"), std::string::npos) << r.change;
        EXPECT_EQ(log.find("ApplyToMatchSetCB: Done making changes"), std::string::npos) << r.change;
        EXPECT_NE(log.find("Replace results:  Applied:           0  Succeeded:     0  Failed:              0"),
                  std::string::npos)
            << r.change << "\n" << log;
        EXPECT_FALSE(ReplaceInProgress());
        EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100) << r.change;
    }
}

TEST_F(ReplaceTest, FieldsChangedBeforeAFailureKeepTheirValuesAndBackups) {
    WithDisplay();
    // The owner's Field 1 comes before the per-period Max, whose text fails.
    Run(ClassSupply, "S1", {{"Field 1", "set"}, {"Max", "=x*("}});
    EXPECT_EQ(Text(N("S1"), "Field 1"), "set");
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);
    EXPECT_NE(Log().find("Replace results:"), std::string::npos);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(N("S1"), "Field 1"), "");
}

TEST_F(ReplaceTest, UndoAndRedo) {
    // Without a display no backups are made.
    Run(ClassSupply, "S1", {{"Max", "=x*1.1"}});
    EXPECT_NEAR(Num(BucketOf(N("S1"), 0), "Max"), 110, 1e-9);
    EXPECT_FALSE(UndoReplace());
    EXPECT_NE(Log().find("Cannot restore previous data."), std::string::npos);

    TearDown();
    SetUp();
    WithDisplay();
    LoadSave* b0 = BucketOf(N("S1"), 0);
    LoadSave* b1 = BucketOf(N("S1"), 1);
    Run(ClassSupply, "S1", {{"Max", "=x*1.1"}, {"Field 1", "changed"}});
    EXPECT_NEAR(Num(b0, "Max"), 110, 1e-9);
    EXPECT_NEAR(Num(b1, "Max"), 110, 1e-9);
    EXPECT_EQ(Text(N("S1"), "Field 1"), "changed");
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(b0, "Max"), 100);
    EXPECT_EQ(Num(b1, "Max"), 100);
    EXPECT_EQ(Text(N("S1"), "Field 1"), "");
    ASSERT_TRUE(UndoReplace());
    EXPECT_NEAR(Num(b0, "Max"), 110, 1e-9);
    EXPECT_NEAR(Num(b1, "Max"), 110, 1e-9);
    EXPECT_EQ(Text(N("S1"), "Field 1"), "changed");

    // A change made after the replace is what the redo brings back.
    SetNum(b0, "Max", 7);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(b0, "Max"), 100);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(b0, "Max"), 7);

    // The next replace drops the backups of the previous one.
    Run(ClassSupply, "S2", {{"Max", "=1"}});
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
    EXPECT_EQ(Num(b0, "Max"), 7);
}

// A unit replace converts the quantities of every period: the undo brings them back with the unit,
// and the redo the converted ones.
TEST_F(ReplaceTest, UndoAndRedoOfAUnitReplaceTakeTheQuantitiesAlong) {
    WithDisplay();
    LoadSave* su = N("SU");
    LoadSave* b0 = BucketOf(su, 0);
    LoadSave* b1 = BucketOf(su, 1);
    const double before0 = Num(b0, "Max"), before1 = Num(b1, "Max");
    ASSERT_EQ(before0, 3000);
    Run(ClassSupply, "SU", {{"Unit of Measure", "t"}});
    ASSERT_EQ(Text(su, "Unit of Measure"), "t");
    EXPECT_EQ(Num(b0, "Max"), before0 / 1000);
    EXPECT_EQ(Num(b1, "Max"), before1 / 1000);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(su, "Unit of Measure"), "kg");
    EXPECT_EQ(Num(b0, "Max"), before0);
    EXPECT_EQ(Num(b1, "Max"), before1);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(su, "Unit of Measure"), "t");
    EXPECT_EQ(Num(b0, "Max"), before0 / 1000);
    EXPECT_EQ(Num(b1, "Max"), before1 / 1000);
}

TEST_F(ReplaceTest, UndoAfterTheObjectsWereDeletedRestoresTheOthers) {
    WithDisplay();
    Run(ClassSupply, "S1|S2", {{"Max", "=x+5"}});
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 205);
    DeleteNode(root_->topGraph, NodeNamed(root_, "S1"));
    ASSERT_EQ(N("S1"), nullptr);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 205);
    // The load prologue drops every backup.
    LoadProlog(nullptr, root_, Fixture().c_str(), false);
    EXPECT_EQ(CountObjBackups(), 0u);
}

// The replace's changed objects that a deletion took since are dropped before the results window
// follows them; the others stay.
TEST_F(ReplaceTest, ChangedObjectsDeletedSinceAreDropped) {
    Run(ClassSupply, "SU|S2", {{"Max", "=x+5"}});
    ChangeContext* context = GetChangeContext();
    Node* su = NodeNamed(root_, "SU");
    Node* proc = NodeNamed(root_, "Proc");
    const auto count = [&](LoadSave* object) {
        return std::count(context->changedNodes.begin(), context->changedNodes.end(), object);
    };
    const auto s2Entries = count(N("S2"));
    ASSERT_GT(count(H(su)), 0);
    ASSERT_GT(s2Entries, 0);
    ASSERT_TRUE(su->attachFirst && su->outFirst && proc->attachFirst && proc->outFirst);
    context->changedAttachLinks = {H(su->attachFirst), H(proc->attachFirst)};
    context->changedArcs = {H(su->outFirst), H(proc->outFirst)};
    const std::vector<LoadSave*> keptLinks{H(proc->attachFirst)}, keptArcs{H(proc->outFirst)};
    DeleteNode(root_->topGraph, su);
    PruneChangeContext(context);
    EXPECT_EQ(static_cast<long>(context->changedNodes.size()), static_cast<long>(s2Entries));
    EXPECT_EQ(count(N("S2")), s2Entries);
    EXPECT_EQ(context->changedAttachLinks, keptLinks);
    EXPECT_EQ(context->changedArcs, keptArcs);
}

TEST_F(ReplaceTest, BlockCreationDropsTheBlockBackupsOnly) {
    // A block holding D1, then a replace of Field 1 on every node (the block's among them).
    SelectOnly("D1");
    Block* block = GdBlockNodes(nullptr, root_->topGraph, "Blk", nullptr, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(N("S1"), nullptr);
    WithDisplay();
    Run(ClassNode, "*", {{"Field 1", "F"}});
    EXPECT_EQ(Text(H(block), "Field 1"), "F");
    EXPECT_EQ(Text(N("S1"), "Field 1"), "F");
    // A new block of S1.
    SelectOnly("S2");
    ASSERT_NE(GdBlockNodes(nullptr, root_->topGraph, "Blk2", nullptr, 1), nullptr);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(N("S1"), "Field 1"), "");
    EXPECT_EQ(Text(H(block), "Field 1"), "F");
}

// A block renamed by a replace renames its set; the undo and the redo take the set's name along.
TEST_F(ReplaceTest, UndoOfABlockRenameTakesItsSetAlong) {
    SelectOnly("D1");
    Block* block = GdBlockNodes(nullptr, root_->topGraph, "Blk", nullptr, 1);
    ASSERT_NE(block, nullptr);
    WithDisplay();
    Run(ClassBlock, "Blk", {{"Name", "Blk9"}});
    ASSERT_EQ(Text(H(block), "Name"), "Blk9");
    ASSERT_NE(block->blockSet, nullptr);
    EXPECT_STREQ(block->blockSet->name, "Blk9");
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(H(block), "Name"), "Blk");
    EXPECT_STREQ(block->blockSet->name, "Blk");
    EXPECT_EQ(FindSetByName(root_, "Blk9", BlockSet), nullptr);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(H(block), "Name"), "Blk9");
    EXPECT_STREQ(block->blockSet->name, "Blk9");
}

TEST_F(ReplaceTest, EveryNodeTypeReplaceReachesTheUserFieldsOfEveryType) {
    // A Process has fewer fields than the generic node: its Field 3 and Field 4 stand three places
    // before the generic ones, which lie past its own count of fields.
    Run(ClassNode, "Proc", {{"Field 1", "one"}, {"Field 3", "three"}, {"Field 4", "four"}});
    EXPECT_EQ(Text(N("Proc"), "Field 1"), "one");
    EXPECT_EQ(Text(N("Proc"), "Field 3"), "three");
    EXPECT_EQ(Text(N("Proc"), "Field 4"), "four");
    Run(ClassNode, "S*", {{"Field 4", "four"}});
    EXPECT_EQ(Text(N("S1"), "Field 4"), "four");
    EXPECT_EQ(Text(N("Plant_A"), "Field 4"), "");
}

TEST_F(ReplaceTest, ScopeOperations) {
    // Every node and arc in the current period, then in every period.
    MatchChange* m = Query(ClassSupply, nullptr, {{"Max", "=x+1"}});
    ChangeQuery* change = CreateChangeQuery(m->changeRecord);
    ApplyToAllCB(change, true);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 101);
    EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 100);
    EXPECT_EQ(Num(BucketOf(N("D1"), 0), "Max"), 40);  // another class
    ApplyToAllBucketsCB(change, true);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 102);
    EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 101);
    EXPECT_NE(Log().find("Replace results:  Applied:           8  Succeeded:     8  Failed:              0"),
              std::string::npos)
        << Log();
    // The selection: S2's first period record only.
    SelectOnly("");
    reinterpret_cast<Element*>(BucketOf(N("S2"), 0))->flags |= ObjFlagSelected;
    ApplyToSelectedCB(change, true);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 203);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 102);
    FreeChangeQuery(change);

    // Without a find there is no "-Found": nothing changes and no epilog runs.
    if (Set* found = FindSetByName(root_, kFoundSetName, LinkSet)) DeleteSet(root_, found);
    change = CreateChangeQuery(m->changeRecord);
    ApplyToMatchSetCB(change, true);
    FreeChangeQuery(change);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 203);
}

// A change query open in a grid: its open edit is finished before the walk, and the busy cursor
// shown meanwhile is taken away by the epilog, or at once when there is nothing to walk; outside a
// grid and during a scenario run neither happens.
TEST_F(ReplaceTest, ChangeQueryOpenInAGridEndsItsEditAndShowsTheBusyCursorMeanwhile) {
    static std::vector<void*> ended;
    static int cursor = 0;
    static int shown = 0;
    ended.clear();
    cursor = shown = 0;
    QueryHooks().endGridEdit = [](void* grid) { ended.push_back(grid); };
    MessageDialogHooks().setBusyCursor = [] { ++cursor, ++shown; };
    MessageDialogHooks().restoreBusyCursor = [] { --cursor; };
    int gridMarker = 0;
    MatchChange* m = Query(ClassSupply, nullptr, {{"Max", "=x+1"}});

    struct Case {
        const char* what;
        bool inGrid;
        bool scenario;
        int ends;
    } cases[] = {
        {"in a grid", true, false, 1},
        {"not shown", false, false, 0},
        {"during a scenario run", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended.clear();
        cursor = shown = 0;
        RiskManager::instance()->scenarioRunning = c.scenario;
        ChangeQuery* change = CreateChangeQuery(m->changeRecord);
        change->query->base.base.grid = c.inGrid ? &gridMarker : nullptr;
        ApplyToAllCB(change, true);
        EXPECT_EQ(ended.size(), static_cast<size_t>(c.ends));
        if (!ended.empty()) {
            EXPECT_EQ(ended[0], &gridMarker);
        }
        EXPECT_EQ(shown, c.ends);
        EXPECT_EQ(cursor, 0);
        change->query->base.base.grid = nullptr;
        FreeChangeQuery(change);
    }
    RiskManager::instance()->scenarioRunning = false;

    // The epilog left to the caller (an attach-point replace runs it afterwards): the cursor stays
    // until then, and a second prolog does not stack another one.
    cursor = shown = 0;
    ChangeQuery* change = CreateChangeQuery(m->changeRecord);
    change->query->base.base.grid = &gridMarker;
    ApplyToAllCB(change, false);
    EXPECT_EQ(cursor, 1);
    ChangeProlog(change);
    EXPECT_EQ(cursor, 1);
    ChangeEpilog(true);
    EXPECT_EQ(cursor, 0);

    // Without a find there is nothing to walk and no epilog: the cursor goes at once.
    if (Set* found = FindSetByName(root_, kFoundSetName, LinkSet)) DeleteSet(root_, found);
    ApplyToMatchSetCB(change, true);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(cursor, 0);
    change->query->base.base.grid = nullptr;
    FreeChangeQuery(change);
    MessageDialogHooks() = MessageDialogHookSet{};
}

TEST_F(ReplaceTest, SavedQueriesWithoutARecordReportIt) {
    MatchChange* m = Query(ClassSupply, "S1", {{"Max", "=1"}});
    LoadSave* change = m->changeRecord;
    m->changeRecord = nullptr;
    ApplyMatchChange(m);
    m->changeRecord = change;
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);
    EXPECT_NE(Log().find("No replace \"q\" node found"), std::string::npos);
}

TEST_F(ReplaceTest, UpdateFileSetsTheValueAndLogsTheChange) {
    const fs::path input = Write("u.txt", "<type> Supply <name> S1 <period> P2 <newvalue> <max> 500\n");
    const fs::path output = dir_ / "log.txt";
    ASSERT_TRUE(Update({"<inputfile>", input.string(), "<outputfile>", output.string()}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 500);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);
    const std::string log = ReadText(output);
    EXPECT_NE(log.find("Node Name\t\tType\tPeriod\tField\tFrom\tTo \n"), std::string::npos) << log;
    EXPECT_NE(log.find("S1\tSupply\tP2\tMax\t100\t500\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("From Node"), std::string::npos);
    EXPECT_TRUE(RiskManager::instance()->queryPeriodRange.isEmpty());
    EXPECT_FALSE(RiskManager::instance()->scenarioRunning);
    // The per-period record of the Supply match record had no "<stat>".
    EXPECT_NE(Log().find("<stat> must be specified."), std::string::npos);
}

TEST_F(ReplaceTest, CommandFileLineAndCommandWordsDoTheSame) {
    const std::string path = symtest::WriteModelText(
        dir_, "updatemodeldata <type> Supply <name> S1 <period> P2 <newvalue> <max> 500\n");
    symtest::LoadModelFile(root_, path);
    EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 500);
    ASSERT_TRUE(Update({"<type>", "Supply", "<name>", "S2", "<phase>", "P2", "<newvalue>", "<max>", "=x+1"}));
    EXPECT_EQ(Num(BucketOf(N("S2"), 1), "Max"), 201);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
}

TEST_F(ReplaceTest, TypeErrors) {
    EXPECT_FALSE(Update({"<type>", "Foo", "<name>", "S1"}));
    EXPECT_NE(Log().find("Invalid node or arc type."), std::string::npos);
    EXPECT_FALSE(Update({"<name>", "S1", "<newvalue>", "<max>", "1"}));
    EXPECT_NE(Log().find("<type> must be specified."), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);

    const fs::path input = Write("u.txt",
                                 "<name> S1 <newvalue> <max> 1\n"
                                 "# a comment\n"
                                 "<type> Demand <name> D1 <newvalue> <max> 2\n"
                                 "<name> S2 <newvalue> <max> 3\n");
    EXPECT_FALSE(Update({"<type>", "Supply", "<inputfile>", input.string()}));
    const std::string log = Log();
    EXPECT_NE(log.find("Duplicate type declaration: <Supply> and <Demand>."), std::string::npos) << log;
    EXPECT_NE(log.find("updatemodeldata failed in line:3"), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 1);
    EXPECT_EQ(Num(BucketOf(N("D1"), 0), "Max"), 40);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
}

TEST_F(ReplaceTest, BadUpdateLines) {
    // A line of two words ends the file silently; an unmatched quote is a damaged line: the lines
    // after it are not applied, and the command fails at that line instead of succeeding.
    fs::path input = Write("u.txt",
                           "\xEF\xBB\xBF<type> Supply <name> S1 <newvalue> <max> 1\n"
                           "<type> Supply\n"
                           "<type> Supply <name> S2 <newvalue> <max> 3\n");
    EXPECT_TRUE(Update({"<inputfile>", input.string()}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 1);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);

    input = Write("u.txt",
                  "<type> Supply <name> \"S2 <newvalue> <max> 3\n"
                  "<type> Supply <name> S1 <newvalue> <max> 9\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("line 1 - error: Missing matching \""), std::string::npos);
    EXPECT_NE(Log().find("line 1 - error: updatemodeldata failed in line:1"), std::string::npos) << Log();
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 1);

    // More words than a line may hold: refused, the command fails.
    std::string longLine = "<type> Supply <name> S1 <newvalue>";
    for (int i = 0; i < 70; ++i) longLine += " <max> 7";
    input = Write("u.txt", longLine + "\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("Too many words in command (at most 128)."), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 1);

    EXPECT_FALSE(Update({"<inputfile>", (dir_ / "missing.txt").string()}));
    EXPECT_NE(Log().find("Invalid input file specified:" + (dir_ / "missing.txt").string()), std::string::npos);
    // A change-log file that cannot be opened fails the command before anything is applied, and says why.
    const std::string unopened = (dir_ / "no" / "such" / "log.txt").string();
    EXPECT_FALSE(Update({"<outputfile>", unopened, "<type>", "Supply", "<name>", "S1", "<newvalue>", "<max>", "2"}));
    EXPECT_NE(Log().find("updatemodeldata: could not write \"" + unopened + "\": No such file or directory"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 1);
}

// A criterion whose value is missing (a tag or the end of the criteria follows its tag) would select
// every object of the type, or every period: the update fails and changes nothing, from the command's
// words and from a file line. An explicitly empty value still matches any.
TEST_F(ReplaceTest, CriteriaWithoutTheirValuesFailTheUpdate) {
    const struct {
        std::vector<std::string> words;
        const char* told;
    } rows[] = {
        {{"<type>", "Supply", "<name>", "<newvalue>", "<max>", "7"}, "Missing <name> argument."},
        {{"<type>", "Supply", "<max>", "<name>", "S1", "<newvalue>", "<max>", "7"}, "Missing <max> argument."},
        {{"<type>", "Supply", "<name>", "S1", "<period>", "<newvalue>", "<max>", "7"}, "Missing <period> argument."},
        {{"<type>", "Supply", "<name>", "S1", "<Category>"}, "Missing <Category> argument."},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(Update(r.words)) << r.told;
        EXPECT_NE(Log().find(r.told), std::string::npos) << r.told;
        for (const char* name : {"S1", "S2", "Plant_A"})
            for (uint32_t k = 0; k < 2; ++k) EXPECT_NE(Num(BucketOf(N(name), k), "Max"), 7) << r.told << " " << name;
    }
    const fs::path input = Write("u.txt",
                                 "<type> Supply <name> S2 <newvalue> <max> 8\n"
                                 "<type> Supply <name> <newvalue> <max> 7\n"
                                 "<type> Supply <name> S1 <newvalue> <max> 9\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("line 2 - error: Missing <name> argument."), std::string::npos) << Log();
    EXPECT_NE(Log().find("updatemodeldata failed in line:2"), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 8);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);
    EXPECT_EQ(Num(BucketOf(N("Plant_A"), 0), "Max"), 10);
    // "" is a value: every Supply.
    EXPECT_TRUE(Update({"<type>", "Supply", "<name>", "", "<newvalue>", "<max>", "6"}));
    EXPECT_EQ(Num(BucketOf(N("Plant_A"), 1), "Max"), 6);
}

// An update file that cannot be read to its end (a gzip file cut short) is no whole list of updates:
// the lines read before stay applied, and the command fails and says so, instead of succeeding as if
// the file had ended there.
TEST_F(ReplaceTest, UpdateFileCutShortFailsTheCommand) {
    const std::string whole = (dir_ / "u.txt.gz").string();
    {
        std::unique_ptr<SaveFileManager> writer = CreateSaveFileManager(whole.c_str());
        ASSERT_TRUE(writer->isOpen());
        for (int i = 1; i <= 3000; ++i)
            writer->puts(("<type> Supply <name> S1 <newvalue> <max> " + std::to_string(i) + "\n").c_str());
        writer->puts("<type> Supply <name> S2 <newvalue> <max> 1\n");
        ASSERT_TRUE(writer->commit());
    }
    EXPECT_TRUE(Update({"<inputfile>", whole}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 3000);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 1);

    const std::string bytes = ReadText(whole);
    const fs::path cut = Write("cut.txt.gz", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(Update({"<inputfile>", cut.string()}));
    const std::string log = Log();
    EXPECT_NE(log.find("The file could not be read to its end; it is damaged or cut off."), std::string::npos) << log;
    EXPECT_NE(log.find("updatemodeldata failed in line:"), std::string::npos) << log;
    const double reached = Num(BucketOf(N("S1"), 0), "Max");
    EXPECT_GT(reached, 1);
    EXPECT_LT(reached, 3000);
}

// Tag values are read through a buffer of 1024 bytes: a longer one would be cut, and a cut name list
// select other objects than the ones named (the end of "...|S1X" read as S1), a cut path name another
// file. The line is refused and nothing changes; a value that fits is read whole.
TEST_F(ReplaceTest, TagValuesTooLongForTheirBufferAreRefused) {
    const std::string names = std::string(1020, 'X') + "|S1X";
    ASSERT_EQ(names.size(), 1024u);
    const fs::path input = Write("u.txt", "<type> Supply <name> \"" + names + "\" <newvalue> <max> 777\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("The value of <name> is longer than 1023 characters."), std::string::npos) << Log();
    EXPECT_NE(Log().find("updatemodeldata failed in line:1"), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);

    const std::string folder = (dir_ / std::string(200, 'd')).string();
    fs::create_directories(folder);
    std::string path = folder;
    while (path.size() < 1030) path += "/" + std::string(200, 'd');
    path.resize(1030);
    EXPECT_FALSE(Update({"<outputfile>", path, "<type>", "Supply", "<name>", "S1", "<newvalue>", "<max>", "5"}));
    EXPECT_NE(Log().find("The value of <outputfile> is longer than 1023 characters."), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);

    const std::string fits = std::string(1019, 'X') + "|S1";
    EXPECT_TRUE(Update({"<type>", "Supply", "<name>", fits, "<newvalue>", "<max>", "6"}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 6);
}

// The reader hands a line in pieces of at most 4095 bytes. A longer line is not read as several
// updates (the first of them with its last value cut: 500 read as 5): it fails the command, the lines
// before it applied. A long comment is passed over whole, and a last line of exactly 4095 bytes is
// read as it is.
TEST_F(ReplaceTest, UpdateLinesLongerThanTheReadersPiece) {
    // Filled with texts of Field 1 to Field 4 (each short enough for a tag value) to the length given,
    // the line ending in the words given.
    const auto line = [](size_t length, const std::string& end) {
        std::string text = "<type> Supply <name> S1 <newvalue>";
        for (int k = 1; k <= 3; ++k) text += " <userDefinedField" + std::to_string(k) + "> \"" + std::string(1000, 'Z') + "\"";
        text += " <userDefinedField4> \"";
        const std::string tail = "\" " + end;
        return text + std::string(length - text.size() - tail.size(), 'Z') + tail;
    };
    const std::string cut = line(4097, "<max> 500");
    ASSERT_EQ(cut.substr(4095 - 7, 7), "<max> 5");
    fs::path input = Write("u.txt", "<type> Supply <name> S2 <newvalue> <max> 7\n" + cut + "\n" +
                                        "<type> Supply <name> D1 <newvalue> <max> 8\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("line 2 - error: The line is longer than 4095 characters."), std::string::npos) << Log();
    EXPECT_NE(Log().find("updatemodeldata failed in line:2"), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 7);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);
    EXPECT_EQ(Num(BucketOf(N("D1"), 0), "Max"), 40);

    input = Write("u.txt", "# " + std::string(5000, 'c') + " <type> Supply <name> S1 <newvalue> <min> 1\n" +
                               line(4095, "<max> 9"));
    EXPECT_TRUE(Update({"<inputfile>", input.string()}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Min"), 0);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 9);
}

// A NUL byte outside a quoted word (a file a crash left zero-filled) ends the words of its line early:
// the line is not applied with what stands before the byte, and the command fails at that line.
TEST_F(ReplaceTest, UpdateFileWithNulBytesFailsAtTheDamagedLine) {
    const std::string text = std::string("<type> Supply <name> S1 <newvalue> <max> 5\n") +
                             "<type> Supply <name> S2 <newvalue> <max> 6" + std::string(3, '\0') + "0\n" +
                             "<type> Supply <name> S1 <newvalue> <max> 9\n";
    const fs::path input = Write("u.txt", text);
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    const std::string log = Log();
    EXPECT_NE(log.find("The file holds NUL bytes outside a quoted word; it is damaged."), std::string::npos) << log;
    EXPECT_NE(log.find("updatemodeldata failed in line:2"), std::string::npos) << log;
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 5);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
}

// A change log that cannot be written whole fails the command with the system's reason and leaves a
// former log whole; the update itself is made. A link to /dev/full fails every write; a file size limit
// stops the writes part way, as a disk that fills up does.
TEST_F(ReplaceTest, ChangeLogThatCannotBeWrittenFailsTheUpdate) {
    const fs::path full = dir_ / "full.txt";
    const bool haveFull = fs::exists("/dev/full");
    if (haveFull) fs::create_symlink("/dev/full", full);
    const fs::path former = Write("log.txt", "the former log\n");
    struct Case {
        fs::path path;
        const char* reason;
        double max;
    };
    std::vector<Case> cases = {{former, nullptr, 7}};
    if (haveFull) cases.push_back({full, "No space left on device", 8});
    for (const Case& c : cases) {
        std::optional<FileSizeLimit> limit;
        if (c.path == former) limit.emplace(20);
        const bool updated = Update({"<outputfile>", c.path.string(), "<type>", "Supply", "<name>", "S?", "<newvalue>",
                                     "<max>", c.max == 7 ? "7" : "8"});
        limit.reset();
        EXPECT_FALSE(updated) << c.path;
        // The log of the limited run is cut by the limit too: its message is checked on the full disk.
        if (c.path == full) {
            EXPECT_NE(Log().find("updatemodeldata: could not write \"" + c.path.string() + "\": " + c.reason),
                      std::string::npos)
                << Log();
        }
        EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), c.max);
    }
    EXPECT_EQ(ReadText(former), "the former log\n");
    if (haveFull) {
        EXPECT_TRUE(fs::is_symlink(full));
    }
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().substr(0, 9), ".log.txt.") << entry.path();
    // Where it can be written the log replaces the former one and the command succeeds.
    EXPECT_TRUE(Update({"<outputfile>", former.string(), "<type>", "Supply", "<name>", "S1", "<newvalue>", "<max>", "9"}));
    EXPECT_NE(ReadText(former).find("S1"), std::string::npos) << ReadText(former);
}

// A replaced currency or risk strategy must be one of the model's: the currency follow-up would
// otherwise put the object into the base currency, and an unknown strategy leave the risk-adjusted
// costs as they were (and give them -1 when the model is read again), while the results told the text
// typed. In text and in pattern mode the object keeps what it has, and so do its derived amounts.
TEST_F(ReplaceTest, CurrencyOrRiskStrategyTheModelLacksIsNotWritten) {
    symtest::LoadModelFile(root_, symtest::WriteModelText(dir_, "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" "
                                                                "<period> \"P1\" <conversionRate> 2\n"
                                                                "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" "
                                                                "<period> \"P2\" <conversionRate> 4\n"
                                                                "addriskstrategy <riskStrategyName> \"R\" "
                                                                "<riskStrategyMultiple> 1.5 <riskStrategyAddition> 2\n"));
    struct Case {
        const char* tag;
        const char* label;
        const char* defined;
        const char* derived;  // a per-period amount that follows the field
        double value;         // of the derived amount in P2 with the defined text and a Cost of 5
        std::vector<const char*> undefined;
        const char* message;
    };
    const Case cases[] = {
        {"<currency>", "Currency", "EUR", "Cost in Currency", 20, {"XYZ", "s/EUR/EUX/"},
         "is not a defined currency for the field \"Currency\"; the value is not changed."},
        {"<riskStrategy>", "Risk Strategy", "R", "Risk Adjusted Cost", 9.5, {"NoSuch", "s/R/Q/"},
         "is not a defined risk strategy for the field \"Risk Strategy\"; the value is not changed."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Update({"<type>", "Supply", "<name>", "S1", "<newvalue>", c.tag, c.defined, "<cost>", "5"}));
        ASSERT_EQ(Text(N("S1"), c.label), c.defined);
        ASSERT_EQ(Num(BucketOf(N("S1"), 1), c.derived), c.value) << c.label;
        for (const char* change : c.undefined) {
            const fs::path output = dir_ / "log.txt";
            EXPECT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Supply", "<name>", "S1", "<newvalue>", c.tag,
                                change}));
            EXPECT_EQ(Text(N("S1"), c.label), c.defined) << change;
            EXPECT_EQ(Num(BucketOf(N("S1"), 1), c.derived), c.value) << change;
            EXPECT_EQ(ReadText(output).find(c.label), std::string::npos) << change << ": " << ReadText(output);
            EXPECT_NE(Log().find(c.message), std::string::npos) << change;
        }
    }
}

TEST_F(ReplaceTest, LegacyTagsOfTheCommandWords) {
    symtest::WordLine line({"updatemodeldata", "<periodindex>", "3", "<phase>", "P1", "<periodindex>", "x3", "<minPercent>", "1"});
    std::vector<char*> storage;
    RenameLegacyUpdateTags(line.count(), line.data(), storage);
    std::vector<std::string> words(line.data(), line.data() + line.count());
    EXPECT_EQ(words, (std::vector<std::string>{"updatemodeldata", "<period>", "'Period:#3'", "<period>", "P1",
                                               "<period>", "x3", "<minParts>", "1"}));
    EXPECT_NE(Log().find("Invalid <periodindex> value: x3."), std::string::npos);
    for (char* t : storage) delete[] t;
}

TEST_F(ReplaceTest, PeriodWordsAndNewValueSplit) {
    symtest::WordLine line({"<type>", "Supply", "<period>", "P1", "<name>", "S1", "<period>", "P2", "<period>", "P1"});
    int count = line.count();
    char buffer[kSymTagValueBufferSize];
    std::string period;
    // The pair among the first three words is not looked at; the last of the others wins.
    EXPECT_TRUE(TakeUpdatePeriod(buffer, &count, line.data(), &period));
    EXPECT_EQ(period, "P1");
    // Each removal takes the first pair from the second word on.
    std::vector<std::string> left(line.data(), line.data() + count);
    EXPECT_EQ(left, (std::vector<std::string>{"<type>", "Supply", "<name>", "S1"}));

    symtest::WordLine change({"<type>", "Supply", "<newvalue>"});
    count = change.count();
    EXPECT_TRUE(SplitAtNewValue(&count, change.data()).empty());
    EXPECT_EQ(count, 2);
}

TEST_F(ReplaceTest, RawLoadersFillRecordsByTag) {
    symtest::WordLine line({"<type>", "Supply", "<name>", "N1", "<name>", "N2", "<userDefinedField1>", "undefined",
                            "<integrationId>", "undefined", "<lastCommodities>", "Steel"});
    int count = line.count();
    char buffer[kSymTagValueBufferSize];
    PushFieldList();
    UseMatchFieldList();
    LoadSave* match = CreateMatchChangeRecord(ClassSupply);
    LoadRawMatchObjData(match, &count, line.data(), 0, static_cast<int>(ClassFieldTable(ClassSupply).count), buffer);
    PopFieldList();
    std::vector<std::string> left(line.data(), line.data() + count);
    EXPECT_EQ(left, (std::vector<std::string>{"<type>", "Supply", "<name>", "N2", "<lastCommodities>", "Steel"}));
    auto text = [](LoadSave* record, int kind, const char* label) {
        PushFieldList();
        UseFieldList(kind);
        const FieldTable& t = ClassFieldTable(record->classId);
        std::string out = "?";
        for (uint32_t i = 0; i < t.count; ++i)
            if (t.rows[i].label && std::string(t.rows[i].label) == label) {
                const char* v = GetText(record, t.rows[i].position);
                out = v ? v : "(null)";
            }
        PopFieldList();
        return out;
    };
    EXPECT_EQ(text(match, FieldListMatch, "Name ?"), "N1");
    EXPECT_EQ(text(match, FieldListMatch, "Field 1 ?"), "");
    DeleteMatchChangeRecord(match, FieldListMatch);

    symtest::WordLine words({"<userDefinedField1>", "undefined", "<integrationId>", "undefined", "<name>", "X"});
    count = words.count();
    PushFieldList();
    UseChangeFieldList();
    LoadSave* change = CreateMatchChangeRecord(ClassSupply);
    LoadRawChangeObjData(change, &count, words.data(), 0, static_cast<int>(ClassFieldTable(ClassSupply).count), buffer);
    PopFieldList();
    EXPECT_EQ(count, words.count());
    EXPECT_EQ(text(change, FieldListChange, "Field 1 ="), "undefined");
    EXPECT_EQ(text(change, FieldListChange, "Name ="), "X");
    DeleteMatchChangeRecord(change, FieldListChange);
}

// A new value that cannot be computed fails the update and leaves the model as it was: what its
// replace changed before the failure (other records, other fields) is taken back, with and without
// the display, and no undo of the failed replace is left behind.
TEST_F(ReplaceTest, UpdateValueThatCannotBeComputedFailsAndChangesNothing) {
    const struct {
        bool display;
        std::vector<std::string> words;
        const char* message;
    } rows[] = {
        {false, {"<type>", "Supply", "<name>", "S?", "<newvalue>", "<max>", "=x+"},
         "Cannot Perform Replace: Syntax error in expression: x+"},
        // S1 becomes 110 before S2 divides by zero.
        {false, {"<type>", "Supply", "<name>", "S?", "<newvalue>", "<max>", "=1000/(200-x)+x"},
         "Cannot Perform Replace: Evaluation error in expression: 1000/(200-x)+x"},
        {true, {"<type>", "Supply", "<name>", "S?", "<newvalue>", "<max>", "=1000/(200-x)+x"},
         "Cannot Perform Replace: Evaluation error in expression: 1000/(200-x)+x"},
        // The text field is replaced before the number fails.
        {false, {"<type>", "Supply", "<name>", "S2", "<newvalue>", "<userDefinedField1>", "new", "<max>", "=x*"},
         "Cannot Perform Replace: Syntax error in expression: x*"},
        // A criterion that cannot be computed finds nothing to change.
        {false, {"<type>", "Supply", "<max>", "=x+", "<newvalue>", "<max>", "5"},
         "Unable to perform Find: Syntax error in expression: x =x+"},
        // The node's own change comes before its attach point's rate fails.
        {false, {"<type>", "Process", "<name>", "Proc", "<newvalue>", "<userDefinedField1>", "new", "<quantity>", "=x+"},
         "Cannot Perform Replace: Syntax error in expression: x+"},
    };
    for (const auto& r : rows) {
        const std::string what = r.words[5] + " " + r.words.back();
        if (r.display) WithDisplay();
        EXPECT_FALSE(Update(r.words)) << what;
        QueryHooks() = QueryWindowHooks{};
        EXPECT_NE(Log().find(r.message), std::string::npos) << what;
        EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100) << what;
        EXPECT_EQ(Num(BucketOf(N("S1"), 1), "Max"), 100) << what;
        EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200) << what;
        EXPECT_EQ(Text(N("S2"), "Field 1"), "xabcxabcx") << what;
        EXPECT_EQ(Text(N("Proc"), "Field 1"), "") << what;
        EXPECT_EQ(CountObjBackups(), 0u) << what;
    }

    // From an update file: the lines before stay applied, the failing line changes nothing and the
    // lines after it are not read.
    const fs::path input = Write("u.txt",
                                 "<type> Supply <name> D1 <newvalue> <max> 1\n"
                                 "<type> Supply <name> S1 <newvalue> <max> 7\n"
                                 "<type> Supply <name> S? <newvalue> <min> 1 <max> \"=1000/(200-x)+x\"\n"
                                 "<type> Supply <name> S2 <newvalue> <max> 9\n");
    EXPECT_FALSE(Update({"<inputfile>", input.string()}));
    EXPECT_NE(Log().find("updatemodeldata failed in line:3"), std::string::npos);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 7);
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Min"), 0);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Max"), 200);
    EXPECT_EQ(Num(BucketOf(N("S2"), 0), "Min"), 0);

    // A value that can be computed still changes the records.
    ASSERT_TRUE(Update({"<type>", "Supply", "<name>", "S1", "<newvalue>", "<max>", "=x+1"}));
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 8);
}

TEST_F(ReplaceTest, FindOnlyUpdateLogsTheFoundRecords) {
    const fs::path output = dir_ / "log.txt";
    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Supply", "<name>", "S?", "<period>", "P1"}));
    const std::string log = ReadText(output);
    EXPECT_EQ(log.find("Find Results:\t Match results:    3 results found.\n"), 0u) << log;
    EXPECT_NE(log.find("Node Name\t\tType\tPeriod\n"), std::string::npos);
    for (const char* row : {"S1\t\tSupply\tP1\n", "S2\t\tSupply\tP1\n", "SU\t\tSupply\tP1\n"})
        EXPECT_NE(log.find(row), std::string::npos) << row << log;
    EXPECT_EQ(Num(BucketOf(N("S1"), 0), "Max"), 100);

    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Supply", "<name>", "Nobody"}));
    EXPECT_EQ(ReadText(output), "Find Results:\t No matching results\n");
}

TEST_F(ReplaceTest, ArcAndAttachPointUpdates) {
    const fs::path output = dir_ / "log.txt";
    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Arc", "<newvalue>", "<max>", "=x*2"}));
    std::string log = ReadText(output);
    EXPECT_NE(log.find("From Node\t\tTo Node\t\t\tCommodity\tPeriod\tField\tFrom\tTo\n"), std::string::npos) << log;
    EXPECT_NE(log.find("SU\tProc\tSteel\tP1\tMax\t300\t600\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Proc\tD1\tBolt\tP2\tMax\t50\t100\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Node Name"), std::string::npos);

    // A Process update: the output link's rate doubles.
    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Process", "<name>", "Proc", "<period>", "P1",
                        "<outputcommodity>", "Bolt", "<newvalue>", "<outputquantity>", "=x*2"}));
    log = ReadText(output);
    EXPECT_NE(log.find("Node\tType\tCommodity\tPeriod\tField\tFromValue\tToValue\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Proc\tProcess\t"), std::string::npos) << log;
    EXPECT_NE(log.find("Output Quantity Rate"), std::string::npos) << log;
    Node* proc = NodeNamed(root_, "Proc");
    AttachLink* out = nullptr;
    for (AttachLink* l = proc->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction != 1) out = l;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&out->base.base, 0))->quantityRate, 2);
    EXPECT_EQ(reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&out->base.base, 1))->quantityRate, 1);

    EXPECT_TRUE(Update({"<type>", "Process", "<commodity>", "<name>", "Proc"}));
    EXPECT_NE(Log().find("Missing Commodity argument."), std::string::npos);
}

}  // namespace

namespace {

// Input rates are stored positive, as the command files write them: a replace on the input side
// takes a positive rate (and an expression of it) like any value; the log's counts and the
// epilogue's agree, on success and on refusal.
TEST_F(ReplaceTest, ProcessRatesReplaceOnBothSides) {
    const fs::path output = dir_ / "rates.txt";
    Node* proc = NodeNamed(root_, "Proc");
    auto rate = [&](bool input, uint32_t period) {
        for (AttachLink* l = proc->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach && (l->attach->direction == 1) == input)
                return reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&l->base.base, period))->quantityRate;
        return -999.0;
    };
    ASSERT_EQ(rate(true, 0), 2);
    const struct {
        const char* side;
        const char* commodity;
        const char* tag;
        const char* change;
        bool input;
        double after;
        const char* summary;
        const char* total;
    } rows[] = {
        // The console's total counts the node records too: Proc's, where no field changed, fails.
        {"<commodity>", "Steel", "<quantity>", "5", true, 5, "Applied:           1  Succeeded:     1  Failed:              0",
         "Applied:           2  Succeeded:     1  Failed:              1"},
        {"<commodity>", "Steel", "<quantity>", "=x*2", true, 10, "Applied:           1  Succeeded:     1  Failed:              0",
         "Applied:           2  Succeeded:     1  Failed:              1"},
        {"<commodity>", "Steel", "<quantity>", "-3", true, -3, "Applied:           1  Succeeded:     1  Failed:              0",
         "Applied:           2  Succeeded:     1  Failed:              1"},
        // Beyond the solver's infinity an input rate is refused, counted failed in both places.
        {"<commodity>", "Steel", "<quantity>", "1e21", true, -3, "Applied:           1  Succeeded:     0  Failed:              1",
         "Applied:           2  Succeeded:     0  Failed:              2"},
        {"<outputcommodity>", "Bolt", "<outputquantity>", "4", false, 4, "Applied:           1  Succeeded:     1  Failed:              0",
         "Applied:           2  Succeeded:     1  Failed:              1"},
        // An output rate keeps its sign rule: a negative one is refused.
        {"<outputcommodity>", "Bolt", "<outputquantity>", "-4", false, 4, "Applied:           1  Succeeded:     0  Failed:              1",
         "Applied:           2  Succeeded:     0  Failed:              2"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Process", "<name>", "Proc", "<period>", "P1",
                            r.side, r.commodity, "<newvalue>", r.tag, r.change}));
        EXPECT_EQ(rate(r.input, 0), r.after) << r.change;
        EXPECT_EQ(rate(r.input, 1), r.input ? 2 : 1) << "P2 left alone: " << r.change;
        const std::string log = ReadText(output);
        EXPECT_NE(log.find(std::string("Replace AttachPoints Results:  ") + r.summary), std::string::npos)
            << r.change << "\n" << log;
        EXPECT_NE(log.find("Replace results:  matches found:           1  Succeeded:     0  Failed:              1"),
                  std::string::npos)
            << r.change << "\n" << log;
        const std::string run = Log();
        const size_t last = run.rfind("Replace results:  Applied:");
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(run.compare(last + 18, std::strlen(r.total), r.total), 0) << r.change << "\n" << run.substr(last);
    }
}

// A replace that would leave a per-period record's Min above its Max (the data editors refuse that
// pair) changes nothing of the object in that period, told in the log: neither the bound nor the other
// values of the change; a pair that stays in order is taken whole, whatever the order of its fields.
TEST_F(ReplaceTest, BoundsLeftCrossedAreRefusedWhole) {
    Arc* bolt = reinterpret_cast<Arc*>(NodeNamed(root_, "Proc")->outFirst);
    ASSERT_TRUE(bolt != nullptr && bolt->commodity != nullptr && std::strcmp(bolt->commodity->name, "Bolt") == 0);
    const struct {
        std::vector<std::string> words;
        LoadSave* object;
        const char* label;
        double after[2];  // in P1 and P2
        const char* told;  // the refusal in the log, or null
    } rows[] = {
        {{"<type>", "Supply", "<name>", "S1", "<newvalue>", "<min>", "500"}, N("S1"), "Min", {0, 0},
         "Replace: Min 500 would be above Max 100 for \"S1\" in \"P1\"; the values are not changed."},
        {{"<type>", "Supply", "<name>", "S1", "<newvalue>", "<min>", "300", "<max>", "350"}, N("S1"), "Max", {350, 350},
         nullptr},
        {{"<type>", "Supply", "<name>", "S1", "<period>", "P2", "<newvalue>", "<max>", "=x-100"}, N("S1"), "Max",
         {350, 350}, "Replace: Min 300 would be above Max 250 for \"S1\" in \"P2\"; the values are not changed."},
        // The Cost of the refused change stays too.
        {{"<type>", "Demand", "<name>", "D1", "<newvalue>", "<min>", "50", "<max>", "10", "<cost>", "3"}, N("D1"), "Cost",
         {0, 0}, "Replace: Min 50 would be above Max 10 for \"D1\" in \"P2\";"},
        {{"<type>", "Arc", "<newvalue>", "<min>", "=x+60"}, H(bolt), "Min", {0, 0},
         "Replace: Min 60 would be above Max 50 for \"Proc - D1 (Bolt)\" in \"P1\";"},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(Update(r.words)) << r.words[3];
        for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(Num(BucketOf(r.object, k), r.label), r.after[k]) << r.words[3] << " P" << k + 1;
        if (r.told != nullptr) {
            EXPECT_NE(Log().find(r.told), std::string::npos) << r.told;
        }
    }
    // The arc whose Max leaves room took the new Min.
    EXPECT_EQ(Num(BucketOf(H(NodeNamed(root_, "SU")->outFirst), 0), "Min"), 60);
}

// A Blender of inputs A (Min Parts 2, Max Parts 4) and B (1, 3), and a Separator of outputs A and B
// with the same parts, in the fixture's periods.
const char* const kPartsModel =
    "addcommodity <name> \"A\"\naddcommodity <name> \"B\"\n"
    "addnode <type> \"Blender\" <name> \"Bl\" <totalParts> 10 <makeUpSlack> True\n"
    "addattach <node> \"Bl\" <commodity> \"A\" <in> True <minParts> 2 <maxParts> 4\n"
    "addattach <node> \"Bl\" <commodity> \"B\" <in> True <minParts> 1 <maxParts> 3\n"
    "addattach <node> \"Bl\" <commodity> \"Bolt\" <in> False\n"
    "addnode <type> \"Separator\" <name> \"Sp\" <totalParts> 10 <allowWaste> True\n"
    "addattach <node> \"Sp\" <commodity> \"Bolt\" <in> True\n"
    "addattach <node> \"Sp\" <commodity> \"A\" <in> False <minParts> 2 <maxParts> 4\n"
    "addattach <node> \"Sp\" <commodity> \"B\" <in> False <minParts> 1 <maxParts> 3\n";

// The Min and Max Parts of the node's link on the commodity in P1.
std::pair<double, double> LinkParts(Root* root, const char* node, const char* commodity) {
    for (AttachLink* l = NodeNamed(root, node)->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->commodity && std::strcmp(l->attach->commodity->name, commodity) == 0) {
            auto* b = reinterpret_cast<BlenderLinkBkt*>(OwnerRecordAt(&l->base.base, 0));
            return {b->minParts, b->maxParts};
        }
    return {-1, -1};
}

// A Blender's or a Separator's Min and Max Parts replaced together are checked together: a pair
// below the old Min (or above the old Max) is taken whole, and a pair the link check refuses leaves
// both values, told in the log, instead of one of them taken and the other refused against it.
TEST_F(ReplaceTest, LinkPartsReplacedTogetherAreTakenOrRefusedWhole) {
    symtest::LoadModelFile(root_, Write("parts.sym", kPartsModel));
    auto parts = [&](const char* node, const char* commodity) { return LinkParts(root_, node, commodity); };
    const struct {
        const char* type;
        const char* node;
        const char* side;
        const char* min;
        const char* max;
        std::pair<double, double> after;  // of the A link in P1
        const char* told;                 // the refusal in the log, or null
    } rows[] = {
        // Both below the old Min of 2: the new Max alone would be refused against it.
        {"Blender", "Bl", "<commodity>", "0.1", "0.5", {0.1, 0.5}, nullptr},
        {"Blender", "Bl", "<commodity>", "5", "8", {5, 8}, nullptr},
        // The Min parts of all inputs above the total: neither value is taken.
        {"Blender", "Bl", "<commodity>", "9.5", "10", {5, 8},
         "Replace: the link of \"Bl\" to \"A\" in \"P1\" refuses Commodity Max Parts 10, Commodity Min Parts 9.5; "
         "the link's values are not changed."},
        {"Blender", "Bl", "<commodity>", "7", "6", {5, 8}, "refuses Commodity Max Parts 6, Commodity Min Parts 7;"},
        {"Separator", "Sp", "<outputcommodity>", "0.2", "0.4", {0.2, 0.4}, nullptr},
        {"Separator", "Sp", "<outputcommodity>", "9.5", "10", {0.2, 0.4},
         "refuses Output Commodity Max Parts 10, Output Commodity Min Parts 9.5;"},
    };
    for (const auto& r : rows) {
        SetDocumentModified(false);
        EXPECT_TRUE(Update({"<type>", r.type, "<name>", r.node, "<period>", "P1", r.side, "A", "<newvalue>", "<minParts>",
                            r.min, "<maxParts>", r.max}))
            << r.node << " " << r.min << " " << r.max;
        EXPECT_EQ(parts(r.node, "A"), r.after) << r.node << " " << r.min << " " << r.max;
        // Values taken are a change a close asks to save; a refusal changes nothing.
        EXPECT_EQ(IsDocumentModified(), r.told == nullptr) << r.node << " " << r.min << " " << r.max;
        EXPECT_EQ(parts(r.node, "B"), std::make_pair(1.0, 3.0)) << "the other link is left alone";
        if (r.told != nullptr) {
            EXPECT_NE(Log().find(r.told), std::string::npos) << r.told;
        }
    }
}

// The Max Parts criterion of a Blender (and the Min Parts one of a Separator) selects the links as the
// other one does, instead of being passed over: the parts sit on a Blender's inputs and a
// Separator's outputs, and both criteria test those links.
TEST_F(ReplaceTest, PartsCriteriaBothSelectTheLinks) {
    symtest::LoadModelFile(root_, Write("parts.sym", kPartsModel));
    const struct {
        const char* type;
        const char* node;
        std::vector<std::string> criteria;
        std::pair<double, double> a, b;  // the A and B links afterwards
    } rows[] = {
        {"Blender", "Bl", {"<maxParts>", "3"}, {2, 4}, {0.5, 3}},
        {"Blender", "Bl", {"<minParts>", "2", "<maxParts>", "4"}, {0.5, 4}, {0.5, 3}},
        // Both criteria on one link: none has them, nothing changes.
        {"Blender", "Bl", {"<minParts>", "0.5", "<maxParts>", "9"}, {0.5, 4}, {0.5, 3}},
        {"Separator", "Sp", {"<minParts>", "2"}, {0.5, 4}, {1, 3}},
        {"Separator", "Sp", {"<maxParts>", "3"}, {0.5, 4}, {0.5, 3}},
    };
    for (const auto& r : rows) {
        std::vector<std::string> words{"<type>", r.type, "<name>", r.node, "<period>", "P1"};
        words.insert(words.end(), r.criteria.begin(), r.criteria.end());
        for (const char* w : {"<newvalue>", "<minParts>", "0.5"}) words.push_back(w);
        EXPECT_TRUE(Update(words)) << r.node << " " << r.criteria.size();
        EXPECT_EQ(LinkParts(root_, r.node, "A"), r.a) << r.node << " " << r.criteria.back();
        EXPECT_EQ(LinkParts(root_, r.node, "B"), r.b) << r.node << " " << r.criteria.back();
    }
}

// An attach-point update that also changes a node field is one replace: the change log counts the
// node change, and undo takes back both the field and the rate.
TEST_F(ReplaceTest, AttachPointUpdateKeepsTheNodeChangesCountsAndBackups) {
    WithDisplay();
    const fs::path output = dir_ / "both.txt";
    Node* proc = NodeNamed(root_, "Proc");
    auto inputRate = [&] {
        for (AttachLink* l = proc->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach && l->attach->direction == 1)
                return reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&l->base.base, 0))->quantityRate;
        return -999.0;
    };
    const std::string category = Text(H(proc), "Category");
    ASSERT_NE(category, "Red");
    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Process", "<name>", "Proc", "<period>", "P1",
                        "<newvalue>", "<Category>", "Red", "<quantity>", "7"}));
    EXPECT_EQ(Text(H(proc), "Category"), "Red");
    EXPECT_EQ(inputRate(), 7);
    const std::string log = ReadText(output);
    EXPECT_NE(log.find("Replace results:  matches found:           1  Succeeded:     1  Failed:              0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Replace AttachPoints Results:  Applied:           1  Succeeded:     1  Failed:              0"),
              std::string::npos)
        << log;
    const std::string run = Log();
    const size_t last = run.rfind("Replace results:  Applied:");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(run.compare(last, 80, "Replace results:  Applied:           2  Succeeded:     2  Failed:              0"), 0)
        << run.substr(last);
    ASSERT_TRUE(UndoReplace());
    EXPECT_EQ(Text(H(proc), "Category"), category);
    EXPECT_EQ(inputRate(), 2);
}

// Replaces over more periods than some objects have records: every changed record is logged with
// the period of its place in its owner's list, whatever the scope and order of the walk.
TEST_F(ReplaceTest, ChangedRecordsAreLoggedWithTheirPeriods) {
    const fs::path periods = Write("periods.sym", "addperiod <name> \"P3\"\naddperiod <name> \"P4\"\n");
    symtest::LoadModelFile(root_, periods.string());
    ASSERT_EQ(root_->periodCount, 4u);
    AttachLink* output = nullptr;
    for (AttachLink* l = NodeNamed(root_, "Proc")->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction != 1) output = l;
    ASSERT_NE(output, nullptr);
    matchtest::ShortRecords shortS2(N("S2"), 2);
    matchtest::ShortRecords shortOutput(&output->base.base, 3);
    // "name:period" of the logged changes of a field.
    auto changes = [](const char* label) {
        const ChangeContext* c = GetChangeContext();
        std::vector<std::string> out;
        for (size_t i = 0; i < c->lists[kChangeLabel].size(); ++i)
            if (c->lists[kChangeLabel][i] == label)
                out.push_back(c->lists[kChangeNodeName][i] + ":" + c->lists[kChangePeriod][i]);
        return out;
    };
    MatchChange* all = Query(ClassSupply, nullptr, {{"Max", "=x+1"}});
    const struct {
        const char* scope;
        std::function<void()> run;
        const char* label;
        std::vector<std::string> logged;
    } rows[] = {
        {"found records", [&] { Run(ClassSupply, "S?", {{"Max", "=x+1"}}); }, "Max",
         // The order of the set "-Found".
         {"S1:P2", "S1:P1", "S2:P2", "S2:P1", "SU:P2", "SU:P1", "SU:P3", "S1:P3", "SU:P4", "S1:P4"}},
        {"all records",
         [&] {
             ChangeQuery* change = CreateChangeQuery(all->changeRecord);
             ApplyToAllBucketsCB(change, true);
             FreeChangeQuery(change);
         },
         "Max",
         {"SU:P1", "SU:P2", "SU:P3", "SU:P4", "Plant_A:P1", "Plant_A:P2", "Plant_A:P3", "Plant_A:P4", "S2:P1",
          "S2:P2", "S1:P1", "S1:P2", "S1:P3", "S1:P4"}},
        {"current records",
         [&] {
             ChangeQuery* change = CreateChangeQuery(all->changeRecord);
             ApplyToAllCB(change, true);
             FreeChangeQuery(change);
         },
         "Max", {"SU:P1", "Plant_A:P1", "S2:P1", "S1:P1"}},
        {"attach points",
         [&] {
             ASSERT_TRUE(Update({"<type>", "Process", "<name>", "Proc", "<outputcommodity>", "Bolt", "<newvalue>",
                                 "<outputquantity>", "=x*2"}));
         },
         "Output Quantity Rate", {"Proc:P1", "Proc:P2", "Proc:P3"}},
    };
    for (const auto& r : rows) {
        resetChangeContext(GetChangeContext());
        r.run();
        EXPECT_EQ(changes(r.label), r.logged) << r.scope;
    }
}

// An integer field takes only what an integer holds: beyond it the value is refused, the object
// counted failed and nothing logged as changed; inside it the log shows the stored value.
TEST_F(ReplaceTest, IntegerFieldsRefuseValuesOutOfRange) {
    const fs::path output = dir_ / "ints.txt";
    LoadSave* b = N("B1");
    auto sequence = [&] { return At<int32_t>(b, FieldOf(b, "Sequence")->position); };
    for (const char* change : {"=1e30", "=-1e30", "=x*1e10", "=-1"}) {
        ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Batch", "<name>", "B1", "<newvalue>",
                            "<sequence>", change}));
        EXPECT_EQ(sequence(), 2) << change;
        const std::string log = ReadText(output);
        EXPECT_EQ(log.find("B1\tBatch"), std::string::npos) << change << "\n" << log;
        const std::string run = Log();
        EXPECT_NE(run.find("is out of range for the integer field \"Sequence\"; the value is not changed."),
                  std::string::npos) << change;
        const size_t last = run.rfind("Replace results:  Applied:");
        ASSERT_NE(last, std::string::npos);
        const std::string expected = "Replace results:  Applied:           2  Succeeded:     0  Failed:              2";
        EXPECT_EQ(run.compare(last, expected.size(), expected), 0) << change << run.substr(last);
    }
    ASSERT_TRUE(Update({"<outputfile>", output.string(), "<type>", "Batch", "<name>", "B1", "<newvalue>", "<sequence>",
                        "=2147483647.9"}));
    EXPECT_EQ(sequence(), 2147483647);
    const std::string log = ReadText(output);
    EXPECT_NE(log.find("\tSequence\t2\t2147483647\n"), std::string::npos) << log;
}

TEST_F(ReplaceTest, NeighbouringNarrowFieldsAsCriteriaAndChanges) {
    // "Last Run" and "Last Batches" are adjacent 4-byte fields of a batch record: their criterion and
    // replace texts must not overlap.
    ASSERT_TRUE(Update({"<type>", "Batch", "<lastRun>", ">=-100", "<lastBatches>", ">=-100", "<newvalue>", "<lastRun>",
                        "7", "<lastBatches>", "8", "<sequence>", "=x+1"}));
    LoadSave* b = N("B1");
    EXPECT_EQ(At<int32_t>(b, FieldOf(b, "Sequence")->position), 3);
    for (uint32_t k = 0; k < 2; ++k) {
        LoadSave* bucket = BucketOf(b, k);
        EXPECT_EQ(At<int32_t>(bucket, FieldOf(bucket, "Last Run")->position), 7);
        EXPECT_EQ(At<int32_t>(bucket, FieldOf(bucket, "Last Batches")->position), 8);
    }
}

}  // namespace
