// The find engine on a small fixture model: the search-mask conversion, numeric and text criteria,
// quoted field references, keyword clauses in nested blocks, the drivers with "-Found" and the log,
// criterion errors, attach-point finds, results, fix and unfix, find query records and their command-
// file round trip, tag arguments, and deleting objects that carry records and open queries.
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>
#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/intmap.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "match/attachfind.h"
#include "match/criteria.h"
#include "match/findresults.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "match/results.h"
#include "scenario/riskmanager.h"
#include "symfile/filemanager.h"
#include "symfile/symfindqueries.h"
#include "symfile/symline.h"
#include "symfile/symsave.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"
#include "match/tests/matchtest_util.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture() { return std::string(TAV_TESTDATA_DIR) + "/match/findmodel.sym"; }

// Reads the bytes at a byte offset inside an object as a T. Nothing is checked: T has to be the
// type the field is really stored as, and a negative position, which some field rows carry, must
// be skipped by the caller.
template <typename T>
T& At(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

// Walks the node list of the top graph and returns the first exact, case-sensitive match, or null.
// The tests mostly dereference the result at once, so a name used here has to exist in the loaded
// model.
Node* NodeNamed(Root* root, const char* name) {
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (n->name && std::strcmp(n->name, name) == 0) return n;
    return nullptr;
}

// The current bucket of a record or object.
LoadSave* CurrentBucket(LoadSave* object) {
    // An object without a bucket list gives null, which SetCriterion and CriterionOf rely on to
    // skip the second step of their search.
    BucketList list{};
    return GetBucketList(object, &list) ? reinterpret_cast<LoadSave*>(*list.current) : nullptr;
}

// Sets a criterion of a match record by field label (the owner's fields, then its current bucket's).
void SetCriterion(LoadSave* record, const char* label, const char* text) {
    // The field tables depend on the active field list, so the match list is made active for the
    // search and the former one restored afterwards. In the match list a label carries the suffix
    // " ?": "Max" is looked up as "Max ?".
    PushFieldList();
    UseMatchFieldList();
    const std::string wanted = std::string(label) + " ?";
    // A query about every node has a record of class ClassNode, but its criteria are laid out as
    // ClassWorking, so that table gives the right positions.
    const int32_t ownerClass = record->classId == ClassNode ? ClassWorking : record->classId;
    bool done = false;
    // The record's own fields come first and then those of its current bucket. The first label
    // that matches takes the text and ends the search, so "Name" lands on the owner and a period
    // field such as "Max" on the bucket.
    for (LoadSave* object : {record, CurrentBucket(record)}) {
        if (object == nullptr || done) continue;
        const FieldTable& t = ClassFieldTable(object == record ? ownerClass : object->classId);
        for (uint32_t i = 0; i < t.count && !done; ++i) {
            if (t.rows[i].label == nullptr || wanted != t.rows[i].label) continue;
            LSSetString(&At<char*>(object, t.rows[i].position), text);
            done = true;
        }
    }
    // The field list is restored before the assertion, because a failing ASSERT returns from this
    // helper and would leave the match list active. That return ends the helper alone; the calling
    // test goes on.
    PopFieldList();
    ASSERT_TRUE(done) << label;
}

// Returns the pointer held by the record, not a copy, so it must not be kept across a later
// SetCriterion or the deletion of the record. Null stands both for a criterion that is not set and
// for a label that is not found.
const char* CriterionOf(LoadSave* record, const char* label) {
    PushFieldList();
    UseMatchFieldList();
    const std::string wanted = std::string(label) + " ?";
    const char* found = nullptr;
    for (LoadSave* object : {record, CurrentBucket(record)}) {
        if (object == nullptr) continue;
        const FieldTable& t = ClassFieldTable(object == record && record->classId == ClassNode ? ClassWorking
                                                                                                : object->classId);
        for (uint32_t i = 0; i < t.count; ++i)
            if (t.rows[i].label && wanted == t.rows[i].label) found = At<char*>(object, t.rows[i].position);
    }
    PopFieldList();
    return found;
}

std::string ReadText(const fs::path& path) { return symtest::ReadFileText(path); }

// Fixture with a freshly loaded model, log file and scratch directory for each test. The match
// context, change context, hooks, handlers and current root are shared by the whole process, so
// SetUp and TearDown have to put them back.
class MatchTest : public testing::Test {
protected:
    // Builds the process-wide tables once per test suite. MatchPeriodsTest inherits this function,
    // so it runs again for that suite in the same process, and anything added here must stand
    // being called twice.
    static void SetUpTestSuite() {
        symtest::InitModelTables();
        LPIndexTableInit(LPIndexDeclaration);
        BuildFieldListVariants();
        // As the engine start-up does: expressions read fields through the resolver.
        SetExprFieldCallback(GetFieldValueByName);
        RegisterStandardFunctions();
        SetExprTokenizerFlag(1);
        GraphModeManager::instance()->mode = kGraphModeFlow;
    }
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests of one process use the same path one after another, which works because TearDown
        // removes the directory.
        dir_ = fs::temp_directory_path() / ("tavmatch_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A log left open from before would keep its old target, so it is closed before the new
        // one is opened in this test's directory. Log() then reads the messages of this test.
        CloseLogForTests();
        InitLog((dir_ / "t.log").c_str());
        // The root with its two periods has to exist and be current before the fixture file is
        // read into it. The two contexts are reset last, so that a test starts without results of
        // an earlier one.
        root_ = NewRoot();
        symtest::LoadModelFile(root_, Fixture());
        context_ = GetMatchContext();
        ResetMatchContext(context_);
        resetChangeContext(GetChangeContext());
    }
    // The order matters. Find queries go before the match records they were created from, and both
    // go before the model. The current root is cleared before the model is destroyed so that it
    // does not point at freed memory, and the log is closed before its directory is removed.
    void TearDown() override {
        for (FindQuery* q : queries_) FreeFindQuery(q);
        for (MatchChange* m : changes_) DeleteMatchChange(&m);
        ResetMatchContext(context_);
        RiskManager::instance()->resetRunState();
        // Hooks and change handlers are global; one left behind by a test would be called during
        // the next test, with state that belongs to the former.
        QueryHooks() = QueryWindowHooks{};
        ClearChangeHandlers();
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root_);
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // A current model of the periods A and B, as the fixture names them.
    static Root* NewRoot() {
        // Makes the new root the current one as a side effect. A test that builds a second model
        // therefore has to set root_ current again when it is done, or later calls and TearDown
        // would work with the other model.
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        // A new root already has one period, which is renamed to "A"; "B" goes in after it. Hence
        // period index 0 is A and index 1 is B, and an absolute reference "#2", which counts from
        // one, means B.
        LSSetString(&root->firstPeriod->name, "A");
        auto* b = CreateObjectAs<Period>(ClassPeriod);
        b->name = LSCopyString("B");
        InsertPeriod(b, root->lastPeriod, false);
        auto* noRisk = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
        noRisk->name = LSCopyString("No Risk");
        noRisk->riskMultiple = 1;
        // The single risk strategy is both the head and the tail of the root's list.
        root->riskFirst = root->riskLast = noRisk;
        return root;
    }
    std::string Log() { return ReadText(dir_ / "t.log"); }

    // A find query about a class, owned by the test.
    MatchChange* NewQuery(int32_t classId) {
        // The query is remembered in changes_ and deleted by TearDown, even when an assertion ends
        // the test early. Queries that a test deletes itself or hands to a model's list must be
        // made with CreateMatchChange instead, or they would be deleted twice.
        MatchChange* m = CreateMatchChange("q", classId);
        changes_.push_back(m);
        return m;
    }
    // Makes a new find query on each call, so one match record can be searched again after its
    // criteria were changed. The result is the code of the find: 0 when it ran through, 1 or 2 for
    // criterion errors, and kFoundSetNameTaken when the set cannot be made.
    int Find(MatchChange* m) {
        FindQuery* q = CreateFindQuery(m->matchRecord);
        queries_.push_back(q);
        return ApplyMatchCB(context_, nullptr, q, false);
    }
    // "name:period" of every member of "-Found", sorted.
    std::vector<std::string> Found() {
        std::vector<std::string> out;
        // Asks for a link set, so a set of another kind with the same name counts as no result. An
        // empty list therefore means that there is no such set or that it has no members.
        Set* set = FindSetByName(root_, kFoundSetName, LinkSet);
        if (set == nullptr) return out;
        ForEachSetMember(
            root_->topGraph, set,
            [](void* c, void* member) {
                // The members are taken to be period records without a check. The owner is read as
                // an arc or else as a node, since the name sits at a different place in the two
                // types.
                auto* b = static_cast<Bucket*>(member);
                const char* name = b->owner->classId == ClassArc ? reinterpret_cast<Arc*>(b->owner)->name
                                                                 : reinterpret_cast<Node*>(b->owner)->name;
                Period* p = GetPeriodAt(GetBucketIndex(b));
                static_cast<std::vector<std::string>*>(c)->push_back(std::string(name ? name : "") + ":" + p->name);
                return 0;
            },
            &out);
        // Sorts by bytes over the joined text, which the expected lists have to follow: a space
        // comes before a colon, so "Plant 1:D" stands before "Plant:D".
        std::sort(out.begin(), out.end());
        return out;
    }
    // Drops the period after the last colon and merges the records of one owner. The set orders
    // the bare names, so here "Plant" comes before "Plant 1", the reverse of their order in
    // Found().
    std::vector<std::string> FoundOwners() {
        std::set<std::string> names;
        for (const std::string& s : Found()) names.insert(s.substr(0, s.rfind(':')));
        return {names.begin(), names.end()};
    }

    fs::path dir_;
    Root* root_ = nullptr;
    MatchContext* context_ = nullptr;
    std::vector<FindQuery*> queries_;
    std::vector<MatchChange*> changes_;
};

// Needs no model and no tables. A mask is anchored at both ends, so "A?c" becomes "^A.c$". A "!"
// turns into a caret, which negates inside brackets and is escaped outside them. An escaped star
// stays a literal star, a "$" at the end is not doubled, and a leading caret is escaped without an
// anchor before it.
TEST(SearchMask, ConvertsMasksToAnchoredPatterns) {
    const struct {
        const char* mask;
        const char* pattern;
    } rows[] = {
        {nullptr, ".*"}, {"", ".*"},           {"*", "^.*$"},        {"A?c", "^A.c$"},    {"[!ab]*", "^[^ab].*$"},
        {"a.b", "^a\\.b$"}, {"^dx", "\\^dx$"}, {"a(b)+", "^a\\(b\\)\\+$"}, {"x\\*", "^x\\*$"}, {"end$", "^end$"},
        {"a!b", "^a\\^b$"},
    };
    for (const auto& r : rows) EXPECT_EQ(SearchMaskToRegExp(r.mask), r.pattern) << (r.mask ? r.mask : "null");
}

// A bare number tests equality, a leading operator compares the value with what follows, and x
// names the value inside a full expression. With "x<0 | x>100", -1 passes the first half and 101
// the second, while 50 passes neither.
TEST_F(MatchTest, NumericCriteriaOnIntegers) {
    const struct {
        const char* criterion;
        double x;
        bool match;
    } rows[] = {
        {"10", 10, true},        {"10", 11, false},        {"<=10", 10, true},       {"<=10", 11, false},
        {"<=10", -5, true},      {"x<0 | x>100", -1, true}, {"x<0 | x>100", 50, false}, {"x<0 | x>100", 101, true},
        {"> 5", 6, true},        {"= 3", 3, true},         {"   ", 10, false},        {"", 0, false},
    };
    for (const auto& r : rows) {
        // A criterion that cannot be handled throws FindAbort. Catching it per row reports the row
        // with its code and lets the remaining rows run.
        try {
            EXPECT_EQ(EvaluateMatchExpression(context_, r.x, r.criterion, nullptr, false), r.match)
                << r.criterion << " with " << r.x;
        } catch (const FindAbort& a) {
            ADD_FAILURE() << r.criterion << " stopped with " << a.code;
        }
    }
}

// Masks compare the whole name: "Plant" finds neither "Plant 1" nor "Big Plant", while "Plant*"
// adds "Plant 1" but still not "Big Plant". "[!SB]*" drops the names that start with S or B, and a
// lone "|" restricts nothing.
TEST_F(MatchTest, NameCriteriaSelectTheMatchingSupplies) {
    const struct {
        const char* criterion;
        std::vector<std::string> owners;
    } rows[] = {
        {"Plant*", {"Plant", "Plant 1"}},
        {"S1|S2", {"S1", "S2"}},
        {"[!SB]*", {"Plant", "Plant 1"}},
        {"|", {"Big Plant", "Plant", "Plant 1", "S1", "S2"}},
        {"", {"Big Plant", "Plant", "Plant 1", "S1", "S2"}},
        {"name=S*", {"S1", "S2"}},
        {"Plant", {"Plant"}},
        {"Nothing*", {}},
    };
    for (const auto& r : rows) {
        MatchChange* m = NewQuery(ClassSupply);
        SetCriterion(m->matchRecord, "Name", r.criterion);
        EXPECT_EQ(Find(m), 0) << r.criterion;
        EXPECT_EQ(FoundOwners(), r.owners) << r.criterion;
    }
}

// Names are UTF-8: a "?" or a bracketed class of a mask stands for one character of a name such as
// Zürich, in criteria, in commodity mask lists and in a find over the model.
TEST_F(MatchTest, MasksTakeTheCharactersOfUtf8Names) {
    const struct {
        const char* value;
        const char* mask;
        bool match;
    } rows[] = {
        {"Z\xC3\xBCrich", "Z?rich", true},        {"Z\xC3\xBCrich", "Z??rich", false},
        {"Z\xC3\xBCrich", "Z[\xC3\xBCu]rich", true}, {"Zurich", "Z[\xC3\xBCu]rich", true},
        {"K\xC3\xB6ln", "K?ln", true},           {"K\xC3\xB6ln", "*\xC3\xB6ln", true},
        {"K\xC3\xB6ln", "K[!\xC3\xB6]ln", false},
    };
    for (const auto& r : rows) {
        // Both match functions take the address of a text pointer, hence the local copies of the
        // row's pointers. The mask list passed below consists of a single mask.
        const char* value = r.value;
        const char* mask = r.mask;
        EXPECT_EQ(MatchStringCriterion(context_, &value, r.mask, 0, nullptr, false), r.match) << r.mask << " " << r.value;
        EXPECT_EQ(MatchMaskList(context_, &value, &mask), r.match) << r.mask << " " << r.value;
    }
    LSSetString(&NodeNamed(root_, "Plant")->name, "Z\xC3\xBCrich");
    MatchChange* m = NewQuery(ClassSupply);
    // The supply names all begin with a capital from A to Z, so the second alternative finds
    // nothing and the renamed node has to come in through "Z?rich". A bracketed class that took
    // bytes apart could bring in further names.
    SetCriterion(m->matchRecord, "Name", "Z?rich|[!A-Z]*");
    EXPECT_EQ(Find(m), 0);
    EXPECT_EQ(FoundOwners(), std::vector<std::string>{"Z\xC3\xBCrich"});
}

// Criteria on the owner and on the period record must hold together. S1 has a Max of 150 in A and
// 50 in B, and S2 has 200 in both, so "S*" with ">100" leaves S1:A, S2:A and S2:B.
TEST_F(MatchTest, NameAndMaxFindHoldsExactlyTheMatchingPeriodRecords) {
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S*");
    SetCriterion(m->matchRecord, "Max", ">100");
    ASSERT_EQ(Find(m), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"S1:A", "S2:A", "S2:B"}));
    const std::string log = Log();
    const size_t called = log.find("ApplyMatchCB called");
    // The log texts are compared letter by letter, so this spelling has to stay the same as the
    // one the engine writes.
    const size_t finished = log.find("AllplyMatchCB finished");
    ASSERT_NE(called, std::string::npos);
    ASSERT_NE(finished, std::string::npos);
    EXPECT_LT(called, finished);
    EXPECT_NE(log.find("3 results found."), std::string::npos);
    // Each newly found record became a result row.
    EXPECT_EQ(GetChangeContext()->changedNodes.size(), 3u);
    // The visit marks are gone after the walk.
    for (const char* name : {"S1", "S2"})
        for (Bucket* b = NodeNamed(root_, name)->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
            EXPECT_EQ(b->base.flags & ObjFlagSetTemp1, 0u);
}

TEST_F(MatchTest, SummaryOfOneFoundRecordHasNoPluralEnding) {
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S1");
    SetCriterion(m->matchRecord, "Max", ">100");
    ASSERT_EQ(Find(m), 0);
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself. Text and size are settled once the stream is closed,
    // so the close comes before the check, and the buffer is then released with free.
    FILE* out = open_memstream(&text, &size);
    WriteFindReplaceSummary(out, true);
    std::fclose(out);
    EXPECT_NE(std::string(text).find("Match results:    1 result found.\n"), std::string::npos) << text;
    std::free(text);

    // The same match record is searched again under a name that no supply has, so the summary has
    // to change from a count to the message for no results.
    SetCriterion(m->matchRecord, "Name", "Nothing");
    ASSERT_EQ(Find(m), 0);
    out = open_memstream(&text, &size);
    WriteFindReplaceSummary(out, true);
    std::fclose(out);
    EXPECT_NE(std::string(text).find("No matching results"), std::string::npos) << text;
    std::free(text);
}

// The end of a find refreshes the set browser for "-Found" and then for a shown selection, which the
// find spread into blocks; a find without results leaves the browser alone.
TEST_F(MatchTest, FindEndRefreshesTheSetBrowserOnlyWithResults) {
    // Static because the hook and the message handler are plain function pointers, so their
    // lambdas cannot capture. The contents outlive a row, which is why both lists are cleared at
    // the start of each one.
    static std::vector<Set*> refreshed;
    static std::vector<std::string> debugLines;
    SetWindowHooks().refreshSetBrowserIfShown = [](Set* set) { refreshed.push_back(set); };
    // Takes the place of the process-wide Qt message handler and keeps the former one for the end.
    // The loop uses EXPECT alone, so a failed check does not return before the handler and the
    // hook are put back.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg) debugLines.push_back(text.toStdString());
        });
    const struct {
        const char* name;
        bool found;
    } rows[] = {{"S1", true}, {"Nothing", false}};
    for (const auto& r : rows) {
        refreshed.clear();
        debugLines.clear();
        MatchChange* m = NewQuery(ClassSupply);
        SetCriterion(m->matchRecord, "Name", r.name);
        EXPECT_EQ(Find(m), 0) << r.name;
        Set* found = FindSetByName(root_, kFoundSetName, LinkSet);
        EXPECT_EQ(found != nullptr, r.found) << r.name;
        // With results two refreshes are due, in this order: one for the found set and one with
        // null, which stands for the shown selection. The debug line below comes once in either
        // case, so it shows that the end of the find was reached without results too.
        const std::vector<Set*> expected = r.found ? std::vector<Set*>{found, nullptr} : std::vector<Set*>{};
        EXPECT_EQ(refreshed, expected) << r.name;
        EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), "TODO - MatchEpilog - update CMan"), 1) << r.name;
    }
    qInstallMessageHandler(previous);
    SetWindowHooks().refreshSetBrowserIfShown = nullptr;
}

// Code 1 stands for a criterion that cannot be read and code 2 for one that compiles but cannot be
// evaluated. Whatever the code, the find leaves no "-Found" of any kind, and the log holds the
// error next to the message for no results.
TEST_F(MatchTest, CriterionErrorsStopTheFindWithoutResults) {
    const struct {
        const char* label;
        const char* criterion;
        int code;
    } rows[] = {
        {"Max", "x >", 1},                 // does not compile
        {"Max", "NoSuchField > 3", 2},     // cannot be evaluated
        {"Name", "'Max:#2..1'", 1},        // M below N
        {"Name", "'Max:#1", 1},            // no closing quote
        {"Name", "'Max:'", 1},             // no spec
        {"Name", "'Max#1'", 1},            // no colon
        {"Name", "'Max:#x'", 1},           // no number
        {"Name", "'Max:#1.2'", 1},         // one dot
        {"Name", "name=[", 1},             // a mask that is no pattern
    };
    for (const auto& r : rows) {
        // A first find leaves a "-Found" that the failing one must replace by nothing.
        MatchChange* all = NewQuery(ClassSupply);
        ASSERT_EQ(Find(all), 0);
        ASSERT_FALSE(Found().empty());
        // Starts a new log after the preparing find, so that the checks below see the messages of
        // the failing find alone. Without it an error text logged by an earlier row would satisfy
        // them.
        CloseLogForTests();
        fs::remove(dir_ / "t.log");
        InitLog((dir_ / "t.log").c_str());
        MatchChange* m = NewQuery(ClassSupply);
        SetCriterion(m->matchRecord, r.label, r.criterion);
        EXPECT_EQ(Find(m), r.code) << r.criterion;
        EXPECT_EQ(FindSetByName(root_, kFoundSetName, AnySetKind), nullptr) << r.criterion;
        EXPECT_NE(Log().find("No matching results"), std::string::npos) << r.criterion;
        EXPECT_NE(Log().find("ReportExprError: "), std::string::npos) << r.criterion;
    }
}

TEST_F(MatchTest, QuotedFieldReferencesExpandOverPeriods) {
    Node* s1 = NodeNamed(root_, "S1");
    const FieldTable& t = ClassFieldTable(ClassSupplyBkt);
    const int32_t period = FindFieldByLabel(ClassSupplyBkt, "Period");
    ASSERT_GE(period, 0);
    // The cell stands on the first record of S1, that of period A, and on its Period field. A
    // reference names its own field, so "'Max:#1..2'" reads Max from the same owner although the
    // cell shows Period.
    QueryCell cell{s1->firstBucket, &t.rows[period], 0, 0, nullptr, nullptr};
    const struct {
        const char* text;
        const char* expanded;
    } rows[] = {
        {"'Period:#1..2'", "A|B"},
        {"'Period:#2'", "B"},
        {"'Period:#1,#2'", "A|B"},
        {"'Period:#1..*'", "A|B"},
        {"x'Period:#2'y", "xBy"},
        {"'Max:#1..2'", "150.000000|50.000000"},
        {"'Nothing:#1'", ""},
        // Past the last period a reference gives what the last period gives: the range stops there.
        {"'Period:#1..1000'", "A|B"},
        {"'Period:#2..99999999999999999999'", "B"},
        {"'Period:#99999999999999999999'", "B"},
        {"'Period:7'", "B"},
    };
    // The text is expanded in place: values are joined by "|", numbers are written with six
    // decimals, and text around the quotes is kept, so "x'Period:#2'y" gives "xBy". An unknown
    // field expands to nothing and still counts as success.
    for (const auto& r : rows) {
        std::string text = r.text;
        EXPECT_TRUE(ExpandQuotedFieldRefs(context_, text, &cell, false));
        EXPECT_EQ(text, r.expanded) << r.text;
    }
    // A Period criterion made of a reference finds the records of that period only.
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Period", "'Period:#2'");
    ASSERT_EQ(Find(m), 0);
    for (const std::string& s : Found()) EXPECT_EQ(s.substr(s.size() - 2), ":B") << s;
    // The model has five supplies and each has one record in B, which gives five.
    EXPECT_EQ(Found().size(), 5u);
}

TEST_F(MatchTest, ScenarioPeriodRangeDecidesWithoutChangingTheQuery) {
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S1");
    SetCriterion(m->matchRecord, "Period", "'Period:#2'");
    RiskManager* risk = RiskManager::instance();
    risk->setCurrentScenario("Run");
    // While a scenario runs, its period range stands in for the query's own Period criterion:
    // "#1..1" finds S1:A although the query asks for "#2". The range is applied without being
    // written into the match record, so once no scenario runs the same query finds S1:B.
    risk->queryPeriodRange = "'Period:#1..1'";
    ASSERT_EQ(Find(m), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"S1:A"}));
    EXPECT_STREQ(CriterionOf(m->matchRecord, "Period"), "'Period:#2'");
    risk->setCurrentScenario("");
    EXPECT_FALSE(risk->scenarioRunning);
    ASSERT_EQ(Find(m), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"S1:B"}));
}

TEST_F(MatchTest, KeywordClausesInNestedBlocks) {
    // S1 inside Inner inside Outer; S2 stays at the top.
    Set* inner = CreateSet(root_, "innerSet", StructuralSet, 0);
    // The inner block has to be made first, because the block itself becomes the member of the
    // outer set. S1 then has two blocks around it, Inner at level 1 and Outer at level 2.
    AddToSet(inner, &NodeNamed(root_, "S1")->base.base.base);
    Block* innerBlock = GdBlockNodes(nullptr, root_->topGraph, "Inner", inner, 1);
    ASSERT_NE(innerBlock, nullptr);
    Set* outer = CreateSet(root_, "outerSet", StructuralSet, 0);
    AddToSet(outer, &innerBlock->base.base.base.base);
    ASSERT_NE(GdBlockNodes(nullptr, root_->topGraph, "Outer", outer, 1), nullptr);
    // Level 0 of blockname is the node itself, and a level beyond the outermost block matches
    // nothing, not even "*". For S1 the location is Outer, while S2 and Plant, which stand at the
    // top, are found under their own names. Keywords are read without regard to case, as
    // "NAME=Big*" shows.
    const struct {
        const char* criterion;
        std::vector<std::string> owners;
    } rows[] = {
        {"blockname:1=Inner", {"S1"}},
        {"blockname:2=Outer", {"S1"}},
        {"blockname:3=*", {}},
        {"blockname:0=S*", {"S1", "S2"}},
        {"location=Outer", {"S1"}},
        {"location=S2|Plant", {"Plant", "S2"}},
        {"commodityfamily=Metal", {"S1"}},
        {"uom:=x", {}},
        {"NAME=Big*", {"Big Plant"}},
    };
    for (const auto& r : rows) {
        MatchChange* m = NewQuery(ClassSupply);
        SetCriterion(m->matchRecord, "Name", r.criterion);
        EXPECT_EQ(Find(m), 0) << r.criterion;
        EXPECT_EQ(FoundOwners(), r.owners) << r.criterion;
    }
}

TEST_F(MatchTest, ClassFiltersOfFinds) {
    // Every node type, never an arc.
    MatchChange* nodes = NewQuery(ClassNode);
    ASSERT_EQ(Find(nodes), 0);
    EXPECT_EQ(FoundOwners(), (std::vector<std::string>{"Big Plant", "D1", "Lonely", "Plant", "Plant 1", "Proc", "S1", "S2"}));
    // Arcs only, by name keyword.
    MatchChange* arcs = NewQuery(ClassArc);
    SetCriterion(arcs->matchRecord, "Name", "name=feed");
    ASSERT_EQ(Find(arcs), 0);
    EXPECT_EQ(Found(), (std::vector<std::string>{"feed:A", "feed:B"}));
    // An all-node-types find on the generic Category.
    MatchChange* category = NewQuery(ClassNode);
    SetCriterion(category->matchRecord, "Category", "Plant");
    ASSERT_EQ(Find(category), 0);
    // Category is a field of its own: S2 holds the value "Plant" in it, while the nodes named
    // Plant are not found.
    EXPECT_EQ(FoundOwners(), (std::vector<std::string>{"S2"}));
}

TEST_F(MatchTest, EveryNodeTypeFindComparesTheUserFieldsOfEveryType) {
    // A Process has fewer fields than the generic node: its Field 3 and Field 4 stand three places
    // before the generic ones, which lie past its own count of fields.
    for (const char* name : {"Proc", "S1", "D1"}) {
        Node* n = NodeNamed(root_, name);
        // Each text holds both the field number and the node name, so a criterion that reads a
        // neighbouring field or another type's position finds the wrong owner or none.
        LSSetString(&n->field3, (std::string("F3 ") + name).c_str());
        LSSetString(&n->field4, (std::string("F4 ") + name).c_str());
    }
    const struct {
        const char* label;
        const char* criterion;
        std::vector<std::string> owners;
    } rows[] = {
        {"Field 3", "F3 Proc", {"Proc"}}, {"Field 4", "F4 Proc", {"Proc"}}, {"Field 3", "F3 S1", {"S1"}},
        {"Field 4", "F4 D1", {"D1"}},     {"Field 4", "F4 *", {"D1", "Proc", "S1"}},
    };
    for (const auto& r : rows) {
        MatchChange* m = NewQuery(ClassNode);
        SetCriterion(m->matchRecord, r.label, r.criterion);
        EXPECT_EQ(Find(m), 0) << r.label << " " << r.criterion;
        EXPECT_EQ(FoundOwners(), r.owners) << r.label << " " << r.criterion;
    }
}

TEST_F(MatchTest, CurrentPeriodFindTakesTheCurrentPeriodOnly) {
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S*");
    // Built by hand because Find() runs the search over every period. This call takes the current
    // period of the root, so each matching supply gives one record instead of two.
    FindQuery* q = CreateFindQuery(m->matchRecord);
    queries_.push_back(q);
    ASSERT_EQ(ApplyMatchCurrentPeriodCB(context_, nullptr, q, false), 0);
    const std::string current = root_->currentPeriod->name;
    EXPECT_EQ(Found(), (std::vector<std::string>{"S1:" + current, "S2:" + current}));
}

TEST_F(MatchTest, AttachPointFindCollectsTheQualifyingLinks) {
    MatchChange* m = NewQuery(ClassProcess);
    FindQuery* q = CreateFindQuery(m->matchRecord);
    queries_.push_back(q);
    // The mask picks links by commodity and the value by their input rate. Both are set on the
    // context, not on the match record, and the last argument of the find below turns the
    // attach-point search on.
    SetMatchContextText(&context_->inputMask, "Steel");
    SetMatchContextText(&context_->inputValue, "-2");
    context_->attachNodeClass = ClassProcess;
    ASSERT_EQ(ApplyMatchCB(context_, nullptr, q, true), 0);
    // Proc has a qualifying output (Bolt); Lonely has none.
    EXPECT_EQ(FoundOwners(), (std::vector<std::string>{"Proc"}));
    ChangeContext* changes = GetChangeContext();
    ASSERT_EQ(changes->changedAttachLinks.size(), 4u);  // both links in both periods
    EXPECT_EQ(changes->changedNodes.size(), 2u);
    EXPECT_EQ(context_->processLinkRecords.size(), 4u);
    EXPECT_EQ(MatchAttachPointCount(context_), 4);
    const auto& names = changes->lists[kChangeNodeName];
    // Link rows and node rows share the name list. Two links in two periods give four rows and the
    // node itself in two periods gives two more, hence six times "Proc".
    EXPECT_EQ(std::count(names.begin(), names.end(), "Proc"), 6);

    // An input value that no link has: nothing qualifies.
    FreeMatchQueryData(context_);
    // Clears the rows of the first find, so that the empty list checked below is the outcome of
    // the second find and not a leftover.
    resetChangeContext(changes);
    SetMatchContextText(&context_->inputValue, "3");
    context_->attachNodeClass = ClassProcess;
    ASSERT_EQ(ApplyMatchCB(context_, nullptr, q, true), 0);
    EXPECT_TRUE(Found().empty());
    EXPECT_TRUE(changes->changedAttachLinks.empty());
}

TEST_F(MatchTest, FixAndUnfixSetsOfRecords) {
    Set* set = CreateSet(root_, "MySet", LinkSet, 0);
    // The set holds the node, not its period records. FixObjects reaches both records through it,
    // which gives one change event per record: two after fixing and four after unfixing.
    AddToSet(set, &NodeNamed(root_, "S1")->base.base.base);
    static int changes = 0;
    // The counter is static because the handler cannot capture, and its initializer runs once per
    // process. This assignment is what resets it when the test is repeated.
    changes = 0;
    RegisterChangeHandlerEx(ClassSupplyBkt, [](void*, void*, const ChangeEvent*) { ++changes; }, nullptr,
                            ChangeFieldChanged, 0, 0, 0);
    // The fix marks are saved with the model: a change marks it modified, no change leaves it.
    SetDocumentModified(false);
    FixObjects(reinterpret_cast<intptr_t>(set));
    for (Bucket* b = NodeNamed(root_, "S1")->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        EXPECT_EQ(reinterpret_cast<SupplyBkt*>(b)->fix, 1);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(NodeNamed(root_, "S2")->firstBucket)->fix, 0);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(IsDocumentModified());
    // Fixing fixed records announces nothing and changes nothing.
    SetDocumentModified(false);
    FixObjects(reinterpret_cast<intptr_t>(set));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(IsDocumentModified());
    // The built-in find of fixed records.
    FindFixedObjects(context_);
    EXPECT_EQ(Found(), (std::vector<std::string>{"S1:A", "S1:B"}));
    UnfixAll();
    for (Bucket* b = NodeNamed(root_, "S1")->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        EXPECT_EQ(reinterpret_cast<SupplyBkt*>(b)->fix, 0);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(IsDocumentModified());
    SetDocumentModified(false);
    UnfixAll();
    EXPECT_FALSE(IsDocumentModified());
    FindFixedObjects(context_);
    // With nothing fixed any more, the built-in find has to remove the "-Found" it made before;
    // keeping it would show records that no longer qualify.
    EXPECT_EQ(FindSetByName(root_, kFoundSetName, AnySetKind), nullptr);
    // Without a set: the message, no change.
    SetFixForScope(kFixScopeChosenSet, 1);
    EXPECT_NE(Log().find("No Set is selected. Please select a Set in the Set Dialog."), std::string::npos);
    EXPECT_EQ(changes, 4);
}

TEST_F(MatchTest, InfiniteCostFindAndExport) {
    // Two fields get the same huge number. It counts as infinite in Cost, while underCost has a
    // type for which it does not, so S2:A is found and S1:A is not.
    reinterpret_cast<SupplyBkt*>(NodeNamed(root_, "S2")->firstBucket)->cost = 1e20;
    reinterpret_cast<SupplyBkt*>(NodeNamed(root_, "S1")->firstBucket)->underCost = 1e20;  // PosDouble: never
    FindInfiniteObjects(context_);
    EXPECT_EQ(Found(), (std::vector<std::string>{"S2:A"}));
    // Right after a built-in find there is no find query: the export is refused and writes nothing.
    const fs::path out = dir_ / "export.txt";
    EXPECT_EQ(PrintFindResults(context_, out.c_str()), 1);
    EXPECT_FALSE(fs::exists(out));
}

// A set of another kind named "-Found" (a structural set a user or a file named so) is no result of a
// find: the finds, the built-in ones too, leave it with its members and make no "-Found" of their own.
TEST_F(MatchTest, FindsLeaveASetOfAnotherKindNamedFoundAlone) {
    Node* s1 = NodeNamed(root_, "S1");
    // One record is fixed so that the find of fixed records would have a result to store. The
    // model holds no infinite value here, so the third run shows that the message comes without
    // results as well.
    reinterpret_cast<SupplyBkt*>(s1->firstBucket)->fix = 1;
    Set* named = CreateSet(root_, kFoundSetName, StructuralSet, reinterpret_cast<intptr_t>(s1));
    ASSERT_NE(named, nullptr);
    const std::string taken = "The User set \"-Found\" cannot be made: a set of another kind has that name.";
    for (int run = 0; run < 3; ++run) {
        if (run == 0) {
            EXPECT_EQ(Find(NewQuery(ClassSupply)), kFoundSetNameTaken);
        } else if (run == 1) FindFixedObjects(context_);
        else FindInfiniteObjects(context_);
        EXPECT_EQ(FindSetByName(root_, kFoundSetName, AnySetKind), named) << run;
        EXPECT_EQ(named->kind, StructuralSet) << run;
        EXPECT_TRUE(SetContains(named, &s1->base.base.base)) << run;
        EXPECT_EQ(CountSetMembers(root_, named), 1) << run;
    }
    const std::string log = Log();
    // Counts the occurrences of the message: each of the three finds has to tell it once.
    size_t told = 0;
    for (size_t at = log.find(taken); at != std::string::npos; at = log.find(taken, at + 1)) ++told;
    EXPECT_EQ(told, 3u) << log;
    // Without it the find makes its set again.
    DeleteSet(root_, named);
    EXPECT_EQ(Find(NewQuery(ClassSupply)), 0);
    EXPECT_NE(FindSetByName(root_, kFoundSetName, LinkSet), nullptr);
}

TEST_F(MatchTest, ExportWritesTheSelectedFields) {
    MatchChange* m = NewQuery(ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S*");
    SetCriterion(m->matchRecord, "Max", ">100");
    FindQuery* q = CreateFindQuery(m->matchRecord);
    queries_.push_back(q);
    ASSERT_EQ(ApplyMatchCB(context_, nullptr, q, false), 0);
    // The field selection: Name and Max.
    PushFieldList();
    // The select field list has to be active while the record and its query are made, since it
    // decides which fields the cells have. In it a field is a yes/no flag, and setting the byte to
    // 1 selects the field for the export.
    UseSelectFieldList();
    LoadSave* select = CreateMatchChangeRecord(ClassSupply);
    q->selectRecord = select;
    q->selectQuery = CreateQuerySingle(select, false, false, false);
    int32_t count = 0;
    QueryCell* cells = QueryCells(&q->selectQuery->base.base.base.base, &count);
    for (int32_t i = 0; i < count; ++i) {
        const char* label = cells[i].field->label;
        if (label && (std::strncmp(label, "Name", 4) == 0 || std::strncmp(label, "Max", 3) == 0) &&
            cells[i].field->type == FieldType::YesNo)
            At<uint8_t>(cells[i].cellObject, cells[i].field->position) = 1;
    }
    PopFieldList();
    const fs::path out = dir_ / "export.txt";
    EXPECT_EQ(PrintFindResults(context_, out.c_str()), 0);
    // One line per found record, fields separated by tabs, texts quoted and numbers with six
    // decimals. The period is not among the selected fields, so the records of S2 for A and B give
    // two equal lines.
    EXPECT_EQ(ReadText(out), "\"S1\"\t150.000000\n\"S2\"\t200.000000\n\"S2\"\t200.000000\n");
    // A file that cannot be opened.
    EXPECT_EQ(PrintFindResults(context_, (dir_ / "no" / "such.txt").c_str()), 1);
    EXPECT_NE(Log().find("Print cancelled."), std::string::npos);
    // A write that fails (a full disk) is reported and counts as not written.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(PrintFindResults(context_, "/dev/full"), 1);
        EXPECT_NE(Log().find("Unable to write file \"/dev/full\""), std::string::npos);
    }
    FreeQuery(&q->selectQuery->base.base.base.base);
    // TearDown frees the find query later, so it must not find the query freed here still
    // attached.
    q->selectQuery = nullptr;
    DeleteMatchChangeRecord(select, FieldListSelect);
}

TEST_F(MatchTest, FindQueryNamesAndRecords) {
    MatchChange* list = nullptr;
    // With no queries in the list the plain name is free. The text is allocated with new[] and
    // belongs to the caller.
    char* name = MakeUniqueFindQueryName(list);
    EXPECT_STREQ(name, "New Find Query");
    delete[] name;
    MatchChange* a = CreateMatchChange("New Find Query", ClassSupply);
    MatchChange* b = CreateMatchChange("New Find Query (3)", ClassSupply);
    // The lower-case name does not occupy "New Find Query (2)", because names are compared with
    // regard to case. With the plain name and number 3 taken, the first free number from 2 upwards
    // is 2.
    MatchChange* c = CreateMatchChange("new find query (2)", ClassSupply);
    a->base.next = &b->base.base;
    b->base.next = &c->base.base;
    name = MakeUniqueFindQueryName(a);
    EXPECT_STREQ(name, "New Find Query (2)");
    delete[] name;
    // The links were set by hand for the name search. They are undone so that each query can be
    // deleted on its own at the end.
    a->base.next = b->base.next = nullptr;
    // A fresh record matches everything: Ignore booleans, empty texts.
    PushFieldList();
    UseMatchFieldList();
    const FieldTable& t = ClassFieldTable(ClassSupplyBkt);
    LoadSave* bucket = CurrentBucket(a->matchRecord);
    for (uint32_t i = 0; i < t.count; ++i) {
        // Rows with a negative position have no storage in the record and cannot be read through
        // At.
        if (t.rows[i].position < 0) continue;
        if (t.rows[i].type == FieldType::YesNoIgnore || t.rows[i].type == FieldType::BooleanIgnore) {
            // In these three-state flags the value 2 means Ignore, so a new record does not
            // restrict the find by them.
            EXPECT_EQ(At<uint8_t>(bucket, t.rows[i].position), 2) << t.rows[i].label;
        }
        if (t.rows[i].type == FieldType::String) {
            EXPECT_EQ(At<char*>(bucket, t.rows[i].position), nullptr) << t.rows[i].label;
        }
    }
    PopFieldList();
    // Copies own their texts.
    SetCriterion(a->matchRecord, "Max", ">1");
    MatchChange* copy = CopyMatchChange(a);
    SetCriterion(copy->matchRecord, "Max", "<1");
    EXPECT_STREQ(CriterionOf(a->matchRecord, "Max"), ">1");
    EXPECT_STREQ(CriterionOf(copy->matchRecord, "Max"), "<1");
    // A query about every node has Working records.
    MatchChange* all = CreateMatchChange("all", ClassNode);
    SetCriterion(all->matchRecord, "Field 1", "x");
    EXPECT_EQ(all->matchRecord->classId, ClassNode);
    for (MatchChange* q : {a, b, c, copy, all}) DeleteMatchChange(&q);
}

TEST_F(MatchTest, FindQueriesRoundTripThroughTheCommandFile) {
    MatchChange* m = CreateMatchChange("Big supplies", ClassSupply);
    SetCriterion(m->matchRecord, "Name", "S*");
    SetCriterion(m->matchRecord, "Max", ">100");
    // A double quote in a name is written as a single quote, which reads back.
    MatchChange* all = CreateMatchChange("Every \"thing\"", ClassNode);
    SetCriterion(all->matchRecord, "Category", "Plant");
    for (MatchChange* q : {m, all})
        PushBackLink(reinterpret_cast<LoadSave**>(&root_->matchFirst), reinterpret_cast<LoadSave**>(&root_->matchLast),
                     &q->base.base);
    const fs::path path = dir_ / "queries.sym";
    {
        auto manager = CreateSaveFileManager(path.c_str());
        SymWriteFindQueries(manager.get(), root_);
        // The file is there to be read once commit has succeeded. The inner scope also ends the
        // manager before the text is read back.
        ASSERT_TRUE(manager->commit());
    }
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("addfindquery <findQueryName> \"Big supplies\" <type> \"Supply\""), std::string::npos) << text;
    EXPECT_NE(text.find("<type> \"Node\""), std::string::npos) << text;

    // Makes the second model the current one. The fixture is loaded first and the query file on
    // top of it, as a user's command file would be.
    Root* other = NewRoot();
    symtest::LoadModelFile(other, Fixture());
    symtest::LoadModelFile(other, path.string());
    MatchChange* first = other->matchFirst;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Big supplies");
    EXPECT_EQ(first->objectClass, ClassSupply);
    EXPECT_STREQ(CriterionOf(first->matchRecord, "Name"), "S*");
    EXPECT_STREQ(CriterionOf(first->matchRecord, "Max"), ">100");
    auto* second = reinterpret_cast<MatchChange*>(first->base.next);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name, "Every 'thing'");
    EXPECT_EQ(second->objectClass, ClassNode);
    EXPECT_STREQ(CriterionOf(second->matchRecord, "Category"), "Plant");
    EXPECT_EQ(std::string(SymLastLoadSummary()), "");
    // The second model stops being current before it is destroyed, and root_ takes its place again
    // because the refused lines below are loaded into it.
    SetCurrentModelRoot(nullptr);
    symtest::DestroyModel(other);
    SetCurrentModelRoot(root_);

    // Refused query lines: nothing is read from them, and the summary says why.
    const struct {
        const char* text;
        const char* message;
        bool complete;
    } refused[] = {
        // A "<type>" naming no class stops the reading.
        {"addfindquery <findQueryName> \"q\" <type> \"Nonsense\"\naddcommodity <name> \"Late\"\n",
         "Unknown object type in query.", false},
        // A blank name is refused like a missing one: the query would be saved without a name.
        {"addfindquery <findQueryName> \"  \" <type> \"Supply\"\n", "<findQueryName> must be specified.", true},
    };
    // An unknown type ends the reading, so the load counts as incomplete. A blank name makes the
    // reader skip that one line and go on to the end, so the load counts as complete although a
    // message was given.
    for (const auto& c : refused) {
        const fs::path bad = dir_ / "bad.sym";
        std::FILE* f = std::fopen(bad.c_str(), "w");
        std::fputs(c.text, f);
        std::fclose(f);
        auto manager = CreateLoadFileManager(bad.c_str());
        SymLoadFile(root_, bad.c_str(), manager.get());
        EXPECT_NE(std::string(SymLastLoadSummary()).find(c.message), std::string::npos) << SymLastLoadSummary();
        EXPECT_EQ(SymLastLoadComplete(), c.complete) << c.text;
        EXPECT_EQ(root_->matchFirst, m) << c.text;
    }
}

// A tag that names no field of the query's record nor of its first bucket sets no criterion: the query
// would match every object of its type. The line says so; the query and the rest of the file load.
TEST_F(MatchTest, FindQueryLinesTellATagTheyDoNotRead) {
    const struct {
        const char* line;
        const char* told;  // the tag told, "" for none
        const char* criterion;  // a criterion of the query the line still sets: label, value
        const char* value;
    } cases[] = {
        {"addfindquery <findQueryName> q <type> Supply <nmae> \"Ore Mine\" <max> \">100\"", "<nmae>", "Max", ">100"},
        {"addfindquery <findQueryName> q <type> Node <Categroy> Plant <name> S1", "<Categroy>", "Name", "S1"},
        {"addfindquery <findQueryName> q <type> Arc <nmae> feed <name> a1", "<nmae>", "Name", "a1"},
        // The words the writer puts on the line: the names, a bucket field and the basis status.
        {"addfindquery <findQueryName> q <type> Supply <name> S1 <max> \"<5\" <stat> 0", "", "Max", "<5"},
        {"addfindquery <findQueryName> q <type> Node <Category> Plant", "", "Category", "Plant"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_ / "told.sym";
        {
            std::ofstream out(path);
            // The second line shows that reading goes on after the warning: its commodity has to
            // be in the model afterwards.
            out << c.line << "\naddcommodity <name> \"After\"\n";
        }
        // A new model for each case makes matchFirst the query of this line and keeps the summary
        // free of other cases.
        Root* other = NewRoot();
        symtest::LoadModelFile(other, Fixture());
        symtest::LoadModelFile(other, path.string());
        const std::string summary = SymLastLoadSummary();
        if (*c.told == 0)
            EXPECT_EQ(summary, "") << c.line;
        else
            EXPECT_NE(summary.find(std::string("line 1 - warning: Tag <") + c.told + "> is not recognized.\n"),
                      std::string::npos)
                << c.line << "\n" << summary;
        EXPECT_TRUE(SymLastLoadComplete()) << c.line;
        bool after = false;
        for (Commodity* k = other->commodityFirst; k != nullptr; k = reinterpret_cast<Commodity*>(k->base.base.next))
            after = after || (k->name != nullptr && std::strcmp(k->name, "After") == 0);
        EXPECT_TRUE(after) << c.line;
        MatchChange* q = other->matchFirst;
        ASSERT_NE(q, nullptr) << c.line;
        EXPECT_STREQ(CriterionOf(q->matchRecord, c.criterion), c.value) << c.line;
        SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(other);
        SetCurrentModelRoot(root_);
    }
}

TEST_F(MatchTest, ExpressionValuesReadOtherFieldsThroughTheResolver) {
    const fs::path path = dir_ / "twice.sym";
    std::FILE* f = std::fopen(path.c_str(), "w");
    // The value of Max is an expression over another field of the same node: with Min at 3,
    // "Min*2" gives 6. This needs the resolver that SetUpTestSuite registers.
    std::fputs("addnode <type> \"Supply\" <name> \"Twice\" <min> 3 <max> Min*2\n", f);
    std::fclose(f);
    symtest::LoadModelFile(root_, path.string());
    Node* twice = NodeNamed(root_, "Twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(twice->currentBucket)->max, 6);
    // The resolver by label, by tag, with absolute period references, and an arc bucket's own arc.
    Node* s1 = NodeNamed(root_, "S1");
    FieldRef ref{s1->firstBucket, nullptr};
    double v = 0;
    // Returns 1 and fills v for a numeric field. A text field returns 0 and its value is fetched
    // with ResolvedFieldText(), as for "Period:#2", which gives "B". An unknown name returns 0 too
    // and clears that text, so the "B" of the call before does not remain.
    EXPECT_EQ(GetFieldValueByName(&v, "Max", &ref), 1);
    EXPECT_EQ(v, 150);
    EXPECT_EQ(GetFieldValueByName(&v, "Max:#2", &ref), 1);
    EXPECT_EQ(v, 50);
    EXPECT_EQ(GetFieldValueByName(&v, "max", &ref), 1);
    EXPECT_EQ(GetFieldValueByName(&v, "Period:#2", &ref), 0);
    EXPECT_STREQ(ResolvedFieldText(), "B");
    EXPECT_EQ(GetFieldValueByName(&v, "Nothing", &ref), 0);
    EXPECT_STREQ(ResolvedFieldText(), "");
}

TEST_F(MatchTest, DeletingANodeTakesItsRecordsAndQueries) {
    Node* s1 = NodeNamed(root_, "S1");
    LoadSave* match = GetOrCreateObjMatchRecord(root_, s1);
    LoadSave* label = GetOrCreateObjLabelRecord(root_, s1);
    LoadSave* output = GetOrCreateObjOutputRecord(root_, s1);
    ASSERT_NE(match, nullptr);
    // A second request returns the record that already exists, so a node has at most one match
    // record.
    EXPECT_EQ(GetOrCreateObjMatchRecord(root_, s1), match);
    SetCriterion(match, "Name", "S*");
    char** ext = GetOrCreateRecordExtensions(root_, match);
    ext[0] = LSCopyString("ov(x)");
    ASSERT_EQ(GetRecordExtensions(root_, match), ext);
    // Open queries over the node, its arc and its match record.
    LinkOpenQuery(root_, &CreateQuerySingle(&s1->base.base.base, false, false, false)->base.base);
    LinkOpenQuery(root_, &CreateQuerySingle(&s1->outFirst->base.base.base, false, false, false)->base.base);
    PushFieldList();
    UseMatchFieldList();
    // The query over the match record is made while the match field list is active, because its
    // cells come from that record's criteria fields. The next query, over S2, is made under the
    // restored list.
    LinkOpenQuery(root_, &CreateQuerySingle(match, false, false, false)->base.base);
    PopFieldList();
    LinkOpenQuery(root_, &CreateQuerySingle(&NodeNamed(root_, "S2")->base.base.base, false, false, false)->base.base);
    EXPECT_EQ(CountOpenQueries(root_), 4);
    // Read before the deletion, since the node is gone afterwards. The maps below are keyed by
    // this serial number.
    const uint32_t key = static_cast<uint32_t>(s1->base.base.base.serial);
    int32_t slot = 0;
    DeleteNode(root_->topGraph, s1);
    // Of the four open queries, those over the node, its arc and its match record close with the
    // node, which leaves one.
    EXPECT_EQ(CountOpenQueries(root_), 1);  // S2's stays
    EXPECT_FALSE(IntMapFind(root_->recordExtensionMaps[0], key, &slot));
    EXPECT_FALSE(IntMapFind(root_->recordExtensionMaps[1], key, &slot));
    EXPECT_FALSE(IntMapFind(root_->outputRecordMap, key, &slot));
    (void)label;
    (void)output;
}

TEST_F(MatchTest, TagArguments) {
    std::vector<std::string> storage = {"<name>", "<period>", "P1"};
    // The words point into the strings of storage, so that vector has to stay unchanged as long as
    // they are used.
    std::vector<char*> words;
    for (auto& s : storage) words.push_back(s.data());
    char buffer[kSymTagValueBufferSize];
    // A tag followed directly by another tag is present without a value: the call returns true and
    // gives an empty text. An absent tag returns false.
    EXPECT_TRUE(FindTagValue(buffer, 3, words.data(), Tag_name));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(FindTagValue(buffer, 3, words.data(), Tag_period));
    EXPECT_STREQ(buffer, "P1");
    EXPECT_FALSE(FindTagValue(buffer, 3, words.data(), Tag_type));

    std::vector<std::string> line = {"keyword", "<period>", "P1", "<name>", "N"};
    std::vector<char*> w;
    for (auto& s : line) w.push_back(s.data());
    // The list ends with a null that the count leaves out. Removing words moves this null along
    // with the rest, so after two of the five words are gone it stands at index 3.
    w.push_back(nullptr);
    int count = 5;
    RemoveTagAndValue(buffer, &count, w.data(), Tag_period);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(w[1], "<name>");
    EXPECT_STREQ(w[2], "N");
    EXPECT_EQ(w[3], nullptr);
    // Takes out the tag alone and leaves its value "N" in place, unlike RemoveTagAndValue, which
    // removes both.
    RemoveTagWord(buffer, &count, w.data(), Tag_name);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(w[1], "N");
    RemoveTagWord(buffer, &count, w.data(), Tag_type);  // absent: unchanged
    EXPECT_EQ(count, 2);

    // The status text of a bucket: as long as its class's LP index entries.
    Bucket* b = NodeNamed(root_, "S1")->firstBucket;
    const uint32_t entries = GetLPIndexTable(ClassSupplyBkt).count;
    ASSERT_GE(entries, 3u);
    for (const char* value : {"12", "1234567890123"}) {
        std::vector<std::string> s = {"addnode", "<stat>", value};
        std::vector<char*> sw;
        for (auto& x : s) sw.push_back(x.data());
        SetBucketStatusFromArgs(b, 3, sw.data(), buffer);
        // The status text is cut or filled with zeros on the right to one character per index
        // entry. With five entries, for instance, "12" would become "12000" and the long value
        // "12345".
        std::string expected = std::string(value).substr(0, entries);
        expected.resize(entries, '0');
        EXPECT_STREQ(b->name, expected.c_str()) << value;
    }
}

TEST_F(MatchTest, QueryCellsColumnRulesAndLinkChecks) {
    EXPECT_TRUE(ClassLacksCurrency(ClassProcess));
    EXPECT_FALSE(ClassLacksCurrency(ClassStock));
    EXPECT_TRUE(ClassLacksRiskStrategy(ClassStock));
    EXPECT_TRUE(ClassLacksRiskStrategy(ClassBlock));
    EXPECT_FALSE(ClassLacksRiskStrategy(ClassSupply));
    // A supply query with Cost and Revenue shown hides Revenue and Revenue in Currency; a process
    // query hides Currency and Risk Strategy.
    Node* s1 = NodeNamed(root_, "S1");
    QuerySingle* q = CreateQuerySingle(&s1->base.base.base, false, false, false);
    int32_t count = 0;
    QueryCell* cells = QueryCells(&q->base.base.base.base, &count);
    std::map<std::string, int> hidden;
    for (int32_t i = 0; i < count; ++i)
        if (cells[i].field->label) hidden[cells[i].field->label] = cells[i].field->hidden;
    EXPECT_EQ(hidden["Cost"], 0);
    EXPECT_EQ(hidden["Revenue"], 1);
    EXPECT_EQ(hidden["Revenue in Currency"], 1);
    // From here the query belongs to the root's list and CloseAllQueries frees it. The process
    // query further down is never linked and so is freed directly.
    LinkOpenQuery(root_, &q->base.base);
    VisitObjsOfAllQueries();  // as an opener does: the bucket shown is marked too
    EXPECT_EQ(FindQueryOfObj(&s1->base.base.base), &q->base.base.base.base);
    EXPECT_EQ(FindQueryOfObj(reinterpret_cast<LoadSave*>(s1->currentBucket)), &q->base.base.base.base);
    CloseAllQueries();
    EXPECT_EQ(root_->queryFirst, nullptr);
    EXPECT_EQ(FindQueryOfObj(&s1->base.base.base), nullptr);
    EXPECT_EQ(s1->base.flags & ObjFlagShownInQuery, 0u);
    Node* proc = NodeNamed(root_, "Proc");
    QuerySingle* pq = CreateQuerySingle(&proc->base.base.base, false, true, false);
    cells = QueryCells(&pq->base.base.base.base, &count);
    std::map<std::string, int> shown;
    // Unlike the supply query, this one is checked for cells without a field. A label that is not
    // among the cells reads as 0 from the map, the same as a hidden one.
    for (int32_t i = 0; i < count; ++i)
        if (cells[i].field && cells[i].field->label) shown[cells[i].field->label] = !cells[i].field->hidden;
    EXPECT_EQ(shown["Currency"], 0);
    EXPECT_EQ(shown["Risk Strategy"], 0);
    EXPECT_TRUE(IsCellFieldMadeForCell(&cells[count - 1]));  // "Output Quantity Rate"
    EXPECT_FALSE(IsListedCellHidden(&cells[count - 1]));
    FreeQuery(&pq->base.base.base.base);
    // The Quantity Rate check: an output takes no negative rate, an input no positive one.
    for (AttachLink* l = proc->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
        auto* b = reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&l->base.base, 0));
        const bool input = l->attach->direction == 1;
        // Sets the sign that the side of the link does not allow: 5 on an input, -3 on an output.
        // The first check returns false and turns the sign round in the record, to -5 and 3, so
        // the second check accepts the same cell.
        b->quantityRate = input ? 5 : -3;
        const FieldTable& t = ClassFieldTable(ClassPALinkBkt);
        const int32_t row = FindFieldByLabel(ClassPALinkBkt, "Quantity Rate");
        QueryCell cell{b, &t.rows[row], 0, 0, nullptr, nullptr};
        EXPECT_FALSE(verifyPALink(&b->base.base.base.base, &cell, nullptr));
        EXPECT_EQ(b->quantityRate, input ? -5 : 3);
        EXPECT_TRUE(verifyPALink(&b->base.base.base.base, &cell, nullptr));
    }
}

using matchtest::ShortRecords;

// Extends the fixture model to five periods, A to E, so that objects can be given fewer records
// than there are periods.
class MatchPeriodsTest : public MatchTest {
protected:
    void SetUp() override {
        // The base has to run first, since the directory and the model used below come from it. If
        // the period count is off, the fatal assertion keeps the test body from running.
        MatchTest::SetUp();
        const fs::path path = dir_ / "periods.sym";
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("addperiod <name> \"C\"\naddperiod <name> \"D\"\naddperiod <name> \"E\"\n", f);
        std::fclose(f);
        symtest::LoadModelFile(root_, path.string());
        ASSERT_EQ(root_->periodCount, 5u);
    }
    // Returns the first link on the wanted side, where direction 1 marks an input, or null. Links
    // without an attach point are passed over.
    AttachLink* LinkOf(const char* node, bool input) {
        for (AttachLink* l = NodeNamed(root_, node)->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach != nullptr && (l->attach->direction == 1) == input) return l;
        return nullptr;
    }
};

// The look-ups that step on from the last one found give what a walk from the start gives, in any
// order of asking, for objects with fewer records than periods and for positions past the end.
TEST_F(MatchPeriodsTest, LookupsGiveWhatTheWalksFromTheStartGive) {
    LoadSave* s1 = &NodeNamed(root_, "S1")->base.base.base;
    LoadSave* s2 = &NodeNamed(root_, "S2")->base.base.base;
    LoadSave* link = &LinkOf("Proc", true)->base.base;
    ShortRecords shortS2(s2, 2);
    // The order mixes single steps forward, repeats, steps back and positions past the end. Valid
    // positions run from 0 to 4, so 5 and 6 test the end, and the position asked after each shows
    // that the look-up recovers from it.
    const std::vector<uint32_t> order = {0, 1, 2, 3, 4, 6, 2, 1, 0, 3, 3, 4, 5, 1};
    for (LoadSave* owner : {s1, s2, link}) {
        PeriodLookup lookup;
        for (uint32_t k : order) {
            EXPECT_EQ(lookup.record(owner, k), OwnerRecordAt(owner, k)) << k;
            EXPECT_EQ(lookup.listRecord(owner, k), OwnerRecordAt(owner, k)) << k;
            EXPECT_EQ(lookup.period(k), GetPeriodAt(k)) << k;
        }
    }
    // One look-up now serves several owners in turn, so a position remembered for one owner must
    // not be used for another.
    PeriodLookup lookup;
    EXPECT_EQ(lookup.listRecord(reinterpret_cast<LoadSave*>(root_->firstPeriod), 0), nullptr);  // no bucket list
    // Records of several owners asked in turns, forwards and back.
    const struct {
        LoadSave* owner;
        uint32_t position;
    } records[] = {{s1, 0}, {s2, 0}, {s1, 1}, {s2, 1}, {s1, 4}, {link, 3}, {s1, 2}, {link, 0}, {s1, 3},
                   {link, 4}, {link, 3}, {link, 2}, {s1, 1}, {s1, 0}, {s2, 1}, {s2, 0}, {s2, 0}, {link, 4}};
    for (const auto& r : records) {
        LoadSave* b = OwnerRecordAt(r.owner, r.position);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(lookup.periodOf(b), GetPeriodAt(GetBucketIndex(b))) << r.position;
    }
    // Period references: past the end of a short list the last record, or none.
    const struct {
        LoadSave* owner;
        uint32_t position;
        bool clamp;
        LoadSave* want;
    } refs[] = {
        {s2, 3, true, OwnerRecordAt(s2, 1)}, {s2, 3, false, nullptr},           {s2, 0, false, OwnerRecordAt(s2, 0)},
        {s1, 3, false, OwnerRecordAt(s1, 3)}, {s1, 9, true, OwnerRecordAt(s1, 4)}, {s1, 1, true, OwnerRecordAt(s1, 1)},
    };
    for (const auto& r : refs) EXPECT_EQ(lookup.referenced(r.owner, r.position, r.clamp), r.want) << r.position;
}

// Finds over more periods than an object has records: the object is found in the periods it has,
// and a period reference past the end of its list reads its last record (absolute) or the record
// compared (relative to the current period).
TEST_F(MatchPeriodsTest, FindsOverObjectsWithFewerRecordsThanPeriods) {
    ShortRecords shortS2(&NodeNamed(root_, "S2")->base.base.base, 2);
    const struct {
        const char* label;
        const char* criterion;
        std::vector<std::string> found;
    } rows[] = {
        {"Name", "S*", {"S1:A", "S1:B", "S1:C", "S1:D", "S1:E", "S2:A", "S2:B"}},
        {"Period", "'Period:#4'", {"Big Plant:D", "Plant 1:D", "Plant:D", "S1:D", "S2:B"}},
        {"Period", "'Period:3'", {"Big Plant:C", "Plant 1:C", "Plant:C", "S1:C", "S2:A", "S2:B"}},
        {"Period",
         "'Period:#4..*'",
         {"Big Plant:D", "Big Plant:E", "Plant 1:D", "Plant 1:E", "Plant:D", "Plant:E", "S1:D", "S1:E", "S2:B"}},
    };
    for (const auto& r : rows) {
        MatchChange* m = NewQuery(ClassSupply);
        SetCriterion(m->matchRecord, r.label, r.criterion);
        ASSERT_EQ(Find(m), 0) << r.criterion;
        EXPECT_EQ(Found(), r.found) << r.criterion;
    }
    // An attach-point find collects the records a link has: the output's three, the input's five.
    ShortRecords shortOutput(&LinkOf("Proc", false)->base.base, 3);
    MatchChange* m = NewQuery(ClassProcess);
    FindQuery* q = CreateFindQuery(m->matchRecord);
    queries_.push_back(q);
    SetMatchContextText(&context_->inputMask, "Steel");
    context_->attachNodeClass = ClassProcess;
    // The finds of the loop above have left their rows in the change context. They are cleared
    // because the period list below is compared in full.
    resetChangeContext(GetChangeContext());
    ASSERT_EQ(ApplyMatchCB(context_, nullptr, q, true), 0);
    EXPECT_EQ(context_->processLinkRecords.size(), 8u);
    const auto& periods = GetChangeContext()->lists[kChangePeriod];
    // The node has five rows, the input link five and the shortened output link three, thirteen
    // together. A, B and C therefore appear three times each, while D and E appear twice, for the
    // node and the input.
    EXPECT_EQ(std::vector<std::string>(periods.begin(), periods.end()),
              (std::vector<std::string>{"A", "A", "A", "B", "B", "B", "C", "C", "C", "D", "D", "E", "E"}));
}

}  // namespace
