// The node association table in command files, on models read through the reader into a root made by
// CreateRootObject: the table's records and their refusals, every keyword that names nodes by key
// values, node deletion taking the record along, and the round trip of a model using all of them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/general_commands.h"
#include "console/skiplist.h"
#include "kernel/arcs.h"
#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/delete.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symlookup.h"
#include "symfile/symline.h"
#include "symfile/symprogress.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symsave.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

// Steps to the following item by reading the start of the object as a Link, so it holds only for
// record types that begin with their Link. The cast hides the type from the compiler: a type whose
// link fields stand elsewhere would compile and walk into unrelated memory.
template <class T>
T* Next(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

// Gives a saved file's text without its creation date and title lines, which may differ between
// two saves of the same model, so that the round-trip tests can compare two saves as strings.
std::string StableText(const fs::path& path) {
    std::istringstream in(symtest::ReadFileText(path));
    std::string line, out;
    // Each kept line gets a line end of its own, so whether the file's last line had one does not
    // show in the comparison. rfind with position 0 matches only at the start of a line; a record
    // that holds the same words further on is kept.
    while (std::getline(in, line))
        if (line.rfind("##CreationDate:", 0) != 0 && line.rfind("##Title:", 0) != 0) out += line + "\n";
    return out;
}

// Two keyed nodes (S1 with an integration id), a plain one, a block and one String field.
constexpr const char* kKeyedModel = R"(addroot <dateFormat> "%Y-%m-%d"
addperiod <name> P1
addperiod <name> P2
addcommodity <name> Steel
addnode <type> Supply <name> S1 <integrationId> S-1 <max> 10
addnode <type> Demand <name> D1 <min> 3 <max> 3
addnode <type> Demand <name> D2
addnode <type> Working <name> Inner
addattach <node> S1 <integrationId> S-1 <commodity> Steel <in> False
addattach <node> D1 <commodity> Steel <in> True
addattach <node> D2 <commodity> Steel <in> True
addnodetoset "B" "Inner" "undefined"
blockset "B"
addnodefielddef <defname> Region <deftype> String
createnodeassociation <field.Region> EU <name> S1 <integrationId> S-1
createnodeassociation <field.Region> NA <name> D1 <integrationId> undefined
)";

// Gives each test a new model root, made the current one, and a directory of its own. Tests load
// text into root_ through Load, look at the model directly, and save and reload where the written
// form matters.
class AssocTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The class and field tables are shared by all
    // its tests and must stand before SetUp makes the first root.
    static void SetUpTestSuite() { symtest::InitModelTables(); }
    void SetUp() override {
        SetLoadSaveProgress(false);
        root_ = NewRoot();
        // The process id keeps test processes that run at the same time out of each other's files.
        // Removing the directory first clears what an earlier process with the same id may have
        // left.
        dir_ = fs::temp_directory_path() / ("symassoc_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetFileKind(kFileKindModel);
    }
    // Puts back the process-wide settings that SetUp changed, the file kind and the progress
    // switch, as tests of other suites in the same process would see them.
    void TearDown() override {
        Destroy(root_);
        SetFileKind(kFileKindNone);
        fs::remove_all(dir_);
        SetLoadSaveProgress(true);
    }
    // The new root also becomes the current one. A test that makes a second root must therefore
    // name root_ as current again once it has destroyed the second.
    static Root* NewRoot() {
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        return root;
    }
    // The current-root pointer is cleared before the memory goes, and only when it names this
    // root, so destroying one model does not unset another that is current. After a call on the
    // current root no root is current until the caller sets one.
    static void Destroy(Root* root) {
        if (CurrentModelRoot() == root) SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root);
    }
    // A model load as "symloadfile" does it.
    void LoadPath(Root* root, const fs::path& path) {
        // The replaceable mark spans the read alone: it is set before the first line is read and
        // taken back before the epilog runs. The function returns void because ASSERT_TRUE may
        // stand only in such a function; a load that fails leaves this helper, while the calling
        // test runs on.
        SetFirstPeriodReplaceable(true);
        auto manager = CreateLoadFileManager(path.c_str());
        LoadProlog(nullptr, root, path.c_str(), false);
        ASSERT_TRUE(SymLoadFile(root, path.c_str(), manager.get()));
        SetFirstPeriodReplaceable(false);
        LoadEpilog(nullptr, root, path.c_str());
    }
    // Each call overwrites the same model.sym and reads it into the same root_, so a second Load
    // adds to the model the first one left. Tests rely on this to send single lines to a model
    // that is already built.
    void Load(const std::string& text) { LoadPath(root_, symtest::WriteModelText(dir_, text)); }
    // Saves in the order prolog, write, commit, epilog. The file is committed only after the
    // writer returned 1, as the && skips commit() otherwise, and a failure in either step discards
    // it. The epilog follows the prolog on both paths; only a file that did not open returns
    // before either.
    bool Save(Root* root, const fs::path& path) {
        auto manager = CreateSaveFileManager(path.c_str());
        if (!manager->isOpen()) return false;
        SaveProlog(nullptr, root, path.c_str());
        const bool ok = SymSaveModel(root, manager.get(), path.c_str()) == 1 && manager->commit();
        if (!ok) manager->discard();
        SaveEpilog(nullptr, root, path.c_str());
        return ok;
    }
    // Looks in the top graph and gives null for an unknown name, which the tests use to show that
    // a refused line made no node.
    Node* NodeNamed(const char* name) { return FindNodeInGraph(root_->topGraph, name, nullptr); }
    // The node names in the order of the record list, which shows order, duplicates and leftovers
    // at once. A record without a node appears as "(none)". A model without a table gives an empty
    // list too, so an empty result alone does not show that the table exists.
    std::vector<std::string> TableNodes() {
        std::vector<std::string> names;
        if (root_->nodeRowDef == nullptr) return names;
        for (NodeMapping* m = root_->nodeRowDef->mappingFirst; m != nullptr; m = Next(m))
            names.push_back(m->node != nullptr && m->node->name != nullptr ? m->node->name : "(none)");
        return names;
    }
    // Counts the records that can be found by key, while TableNodes walks the list of all records.
    // The two differ when a record has no key, so tests check both.
    int IndexCount() const { return root_->associationIndex->count; }
    // Walks the nodes linked directly in the top graph, without going down into blocks. The tests
    // compare a count before and after a load and do not depend on the total.
    int NodeCount() {
        int n = 0;
        for (Node* node = root_->topGraph->firstNode; node != nullptr; node = Next(node)) ++n;
        return n;
    }
    // The messages of the latest load only, so a test must check them before its next Load or
    // LoadPath.
    std::string Summary() const { return SymLastLoadSummary(); }
    // The load went past every line: the last line of each test text adds the period "End".
    bool LoadWentOn() { return FindPeriodByExactName(root_, "End") != nullptr; }

    // Owned by the fixture and freed in TearDown. A test that replaces it must destroy the old
    // root first and leave a live one here.
    Root* root_ = nullptr;
    fs::path dir_;
};

// One row of the refusal table: the line under test, the model it follows and the message it must
// give. The name only labels a failure in the test output.
struct RefusedLine {
    const char* name;
    bool keyed;            // the line follows kKeyedModel, else a model without a table
    const char* line;
    const char* warning;   // the line message it gives, without "line N - warning: "
};

TEST_F(AssocTest, RefusedLinesWarnAndTheLoadGoesOn) {
    // A line may hold several file lines parted by "\n"; the earlier ones then bring about the
    // state that the last one is refused in. In "def twice" the first definition of R is accepted
    // and the second, of another type, gives the duplicate message. Warnings that end in
    // "Unnamed_Demand_" or "Unnamed_Supply_" stop before the number, which is not fixed.
    const RefusedLine cases[] = {
        // Without a table every keyword says so in its own words.
        {"set node", false, "addnodetosetwithassoc Set1 <field.Key> 7", "Cannot add node. Association table is not defined."},
        {"arc", false, "addarcwithassoc <fromField.Key> 1 <toField.Key> 2 <commodity> Steel",
         "Cannot add arc with association. Association table is not defined."},
        {"attach", false, "addattachwithassoc <field.Key> 1 <commodity> Steel",
         "Association table is not defined. Cannot add attach link."},
        {"node", false, "addnodewithassoc <field.Key> 1 <type> Supply", "Cannot add node. Association table is not defined."},
        {"connect", false, "connectnodeswithassoc <fromField.Key> 1 <toField.Key> 2",
         "Cannot connect nodes. Association table is not defined."},
        {"delete node", false, "deletenodewithassoc <field.Key> 1", "Cannot delete node. Association table is not defined."},
        {"delete arc", false, "deletearcwithassoc <fromField.Key> 1 <toField.Key> 2 <commodity> Steel x",
         "Cannot delete arc. Association table is not defined."},
        {"set arc", false, "addarctosetwithassoc A <fromField.Key> 1 <toField.Key> 2 <commodity> Steel x",
         "Cannot add arc to set. Association table is not defined."},
        {"user set node", false, "addnodetousersetwithassoc U <field.Key> 1 P1",
         "Cannot add node to user set. Association table not defined."},
        {"user set arc", false, "addarctousersetwithassoc U P1 <fromField.Key> 1 <toField.Key> 2 <commodity> Steel x",
         "Cannot add arc to user set. Association table not defined."},
        {"create", false, "createnodeassociation <field.Key> 1 <name> S1",
         "Association table must be defined before creating mappings."},
        {"delete record", false, "deletenodeassociation <name> S1", "Association table must be defined before deleting mappings."},
        {"def without type", false, "addnodefielddef <defname> R", "<deftype> must be specified."},
        {"def without name", false, "addnodefielddef <deftype> String", "<defname> must be specified."},
        {"def blank name", false, "addnodefielddef <defname> \"  \" <deftype> String", "<defname> must be specified."},
        {"def type", false, "addnodefielddef <defname> R <deftype> string", "Definition type is invalid."},
        {"def twice", false, "addnodefielddef <defname> R <deftype> String\naddnodefielddef <defname> R <deftype> Date",
         "Duplicate field names are not allowed."},
        {"no records", false, "addnodefielddef <defname> R <deftype> String\ndeletenodeassociation <field.R> x",
         "No associations defined."},
        {"no mappings", false, "addnodefielddef <defname> R <deftype> String\ndeletenodewithassoc <field.R> x",
         "No mappings are present in the system."},
        // With the table.
        {"def after records", true, "addnodefielddef <defname> Code <deftype> Numeric",
         "Cannot change association table definitions after mappings have been created."},
        {"duplicate", true, "createnodeassociation <field.Region> EU <name> D2", "Duplicate mappings are not allowed."},
        {"create no node", true, "createnodeassociation <field.Region> ZZ <name> Nobody", "Node Nobody not found for association."},
        {"create by id", true, "createnodeassociation <field.Region> ZZ <name> S1 <integrationId> X-9",
         "Node X-9 not found for association."},
        {"create no name", true, "createnodeassociation <field.Region> ZZ", "<name> must be specified."},
        {"create block", true, "createnodeassociation <field.Region> ZZ <name> B", "Cannot create association for block node B."},
        {"delete by name with id", true, "deletenodeassociation <name> S1", "Node S1 is not found for association."},
        {"delete block", true, "deletenodeassociation <name> B", "Block nodes do not have associations."},
        {"delete unknown", true, "deletenodeassociation <field.Region> QQ", "Association not found."},
        {"delete missing data", true, "deletenodeassociation <field.Other> QQ", "Data for <field.Region> is missing."},
        {"not alphanumeric", true, "addnodewithassoc <field.Region> \"A B\" <type> Supply", "Data \"A B\" not of type String."},
        {"block node", true, "addnodewithassoc <field.Region> QQ <type> Block", "Cannot create block node without substructure."},
        {"plain node class", true, "addnodewithassoc <field.Region> QQ <type> Node", "Cannot load type \"Node\"."},
        {"no type", true, "addnodewithassoc <field.Region> QQ", "<type> must be specified."},
        {"unknown type", true, "addnodewithassoc <field.Region> QQ <type> Nonsense", "Cannot find <type>, Nonsense."},
        {"pair missing", true, "addnodewithassoc <type> Supply", "Data for <field.Region> missing."},
        {"name taken", true, "addnodewithassoc <field.Region> NA <name> D2 <type> Demand",
         "Node named D2 exists. Name will be replaced with Unnamed_Demand_"},
        {"new name taken", true, "addnodewithassoc <field.Region> QQ <name> D2 <type> Supply",
         "Node named D2 exists. Name is replaced with Unnamed_Supply_"},
        {"update only", true, "updateonly y\naddnodewithassoc <field.Region> QQ <name> New <type> Supply",
         "Update Only: Cannot update node \"New\" - node does not exist."},
        {"arc end unknown", true, "addarcwithassoc <fromField.Region> EU <toField.Region> QQ <commodity> Steel",
         "Association not found for node."},
        {"arc plain tags", true, "addarcwithassoc <field.Region> EU <toField.Region> NA <commodity> Steel",
         "Data for <fromField.Region> missing."},
        {"arc same node", true, "addarcwithassoc <fromField.Region> EU <toField.Region> EU <commodity> Steel",
         "Cannot add arc because we cannot connect both ends of arc to the same node."},
        {"attach unknown", true, "addattachwithassoc <field.Region> QQ <commodity> Steel", "Association not found for node."},
        {"connect to", true, "connectnodeswithassoc <fromField.Region> EU <toField.Region> QQ",
         "Cannot connect nodes because <to> node association is missing."},
        {"connect short", true, "connectnodeswithassoc x", "Cannot connect nodes because data is missing."},
        {"delete arc commodity", true, "deletearcwithassoc <fromField.Region> EU <toField.Region> NA end",
         "<commodity> must be specified."},
        {"delete arc short", true, "deletearcwithassoc <fromField.Region> EU", "Cannot delete arc: data is missing."},
        {"delete arc from", true, "deletearcwithassoc <fromField.Region> QQ <toField.Region> NA <commodity> Steel end",
         "Cannot delete arc because <from> node association is missing."},
        {"delete node unknown", true, "deletenodewithassoc <field.Region> QQ", "Cannot delete node: Node Association is missing."},
        {"set short", true, "addnodetosetwithassoc Set1", "Cannot add node to set. Data is missing."},
        {"set unknown", true, "addnodetosetwithassoc Set1 <field.Region> QQ", "Cannot add node to set. Node association is missing."},
        {"set arc to", true, "addarctosetwithassoc A <fromField.Region> EU <toField.Region> QQ <commodity> Steel x",
         "Cannot add arc to set: the 'to' node association is missing."},
        {"set arc commodity", true, "addarctosetwithassoc A <fromField.Region> EU <toField.Region> NA x",
         "<commodity> must be specified."},
        {"user set short", true, "addnodetousersetwithassoc U x", "Cannot add node to User set: Data missing."},
        {"user set unknown", true, "addnodetousersetwithassoc U <field.Region> QQ P1",
         "Cannot add node to user set because node association is missing."},
        {"user set arc short", true, "addarctousersetwithassoc U P1 x", "Cannot add arc to user set because data is missing."},
        {"user set arc to", true, "addarctousersetwithassoc U P1 <fromField.Region> EU <toField.Region> QQ <commodity> Steel x",
         "Cannot add arc to user set because to node association is missing."},
    };
    // Every case starts from a new root, as the lines before a refusal, and some warned lines
    // themselves, change the model. A record or definition left by one case would alter the
    // message of the next.
    for (const RefusedLine& c : cases) {
        SCOPED_TRACE(c.name);
        // The old root is destroyed before root_ is overwritten, as nothing else holds the pointer
        // to free it by.
        Destroy(root_);
        root_ = NewRoot();
        // The model without a table still defines P1 and Steel, so the lines that name them fail
        // on the missing table and not on an unknown period or commodity.
        const std::string preamble = c.keyed ? kKeyedModel : "addperiod <name> P1\naddcommodity <name> Steel\n";
        Load(preamble + c.line + "\naddperiod <name> End\n");
        // Looks for the message anywhere in the summary and leaves out the line number, so a
        // longer preamble does not break the cases. The whole summary is printed on a mismatch.
        EXPECT_NE(Summary().find(std::string("warning: ") + c.warning), std::string::npos) << Summary();
        EXPECT_TRUE(LoadWentOn());
    }
}

TEST_F(AssocTest, RecordsAreKeyedAndTheTableKeepsItsDefinitionsFixed) {
    Load(kKeyedModel);
    Node* s1 = NodeNamed("S1");
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s1->mapping, nullptr);
    // A key is the value of each defined field followed by ':'. With Region as the only field, the
    // value EU gives "EU:". The lookups by key in these tests need that closing ':' as well.
    EXPECT_STREQ(s1->mapping->key, "EU:");
    // Node and record point at each other, and the index leads to the same record. All three links
    // must agree, as the keywords go from key to record to node while deletion starts at the node.
    EXPECT_EQ(FindNodeMappingByKey(root_, "EU:"), s1->mapping);
    EXPECT_EQ(s1->mapping->node, s1);
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"S1", "D1"}));
    // A second record with the same values is refused; the definitions are fixed once records exist.
    Load("createnodeassociation <field.Region> EU <name> D2\naddnodefielddef <defname> X <deftype> Date\n");
    // The duplicate was refused before D2 was tied to anything: it has no record, not even one
    // without a key.
    EXPECT_EQ(NodeNamed("D2")->mapping, nullptr);
    // Still one definition: X came after records existed. Another field would add a slot to every
    // key, and "EU:" would no longer be the key of S1.
    EXPECT_EQ(GetAssociationFieldDefs(root_).size(), 1u);
    // The load epilog rebuilt the keys and cleared the new-definition marks.
    EXPECT_EQ(GetAssociationFieldDefs(root_)[0]->isNew, 0u);
}

TEST_F(AssocTest, ANodeGivenAnotherKeyLosesItsOldRecord) {
    Load(kKeyedModel);
    Load("createnodeassociation <field.Region> AS <name> D1\n");
    // D1 had the key "NA:" from the keyed model. The new record takes its place, so the old key
    // must find nothing while the node names in the list stay the same.
    Node* d1 = NodeNamed("D1");
    EXPECT_STREQ(d1->mapping->key, "AS:");
    EXPECT_EQ(FindNodeMappingByKey(root_, "NA:"), nullptr);
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"S1", "D1"}));
    // Two, not three: an index entry left under "NA:" would still be counted here, even though the
    // list looks right.
    EXPECT_EQ(IndexCount(), 2);
    // Deleting the node then leaves no record behind that points at it.
    Load("deletenode D1\n");
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"S1"}));
    EXPECT_EQ(IndexCount(), 1);
}

TEST_F(AssocTest, ARecordWithoutNodeIsNotWrittenAndTakesTheNextNodeOfItsKey) {
    Load(kKeyedModel);
    // The record pointer is kept across the save and the next load, to tell later whether the same
    // object is used again or a new one was made.
    NodeMapping* record = FindNodeMappingByKey(root_, "NA:");
    ASSERT_NE(record, nullptr);
    // A record left without its node (another model's deletion parts them) stays keyed in the table.
    record->node->mapping = nullptr;
    // Cut last, because the line above reaches the node through this pointer. Both directions have
    // to go, or the node would still claim a record that does not name it.
    record->node = nullptr;
    const fs::path saved = dir_ / "saved.sym";
    ASSERT_TRUE(Save(root_, saved));
    // A record line names its node, so a record without one has nothing to write. The save leaves
    // it in the model, as the load below finds it again.
    EXPECT_EQ(symtest::ReadFileText(saved).find("createnodeassociation <field.Region> \"NA\""), std::string::npos);
    Load("addnodewithassoc <field.Region> NA <type> Demand <name> D9\n");
    Node* d9 = NodeNamed("D9");
    ASSERT_NE(d9, nullptr);
    // Comparing pointers shows that the waiting record was taken over. A new record with the same
    // key would pass a check by name, but leave two records for "NA:".
    EXPECT_EQ(d9->mapping, record);
    EXPECT_EQ(record->node, d9);
    // D9 stands in the place D1 had, as the record was never moved in the list.
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"S1", "D9"}));
    EXPECT_EQ(IndexCount(), 2);
}

TEST_F(AssocTest, RecordsOfMissingFieldsAndDeletionByValues) {
    Load(R"(addperiod <name> P1
addnode <type> Supply <name> S1
addnode <type> Supply <name> S2
addnodefielddef <defname> A <deftype> String
addnodefielddef <defname> B <deftype> Numeric
createnodeassociation <field.B> 4 <name> S1
createnodeassociation <field.A> x <field.B> 5 <name> S2
)");
    // A missing field still makes the record, with an empty slot in its key.
    EXPECT_NE(Summary().find("warning: Data for <field.A> is missing."), std::string::npos) << Summary();
    // Field A has no value, so its slot is empty but its ':' stays: "" and ":" and then "4" and
    // ":" make ":4:". Without the empty slot a lone value of B could be taken for a value of A.
    EXPECT_STREQ(NodeNamed("S1")->mapping->key, ":4:");
    // Deletion by values builds the key from both fields, here "x:5:", and so finds the record of
    // S2 and not that of S1, whose B is 4.
    Load("deletenodeassociation <field.A> x <field.B> 5\n");
    EXPECT_EQ(NodeNamed("S2")->mapping, nullptr);
    // S1 has no integration id here, so its name alone identifies it. In the keyed model the same
    // line is refused, because that S1 carries the id S-1.
    Load("deletenodeassociation <name> S1\n");
    EXPECT_EQ(IndexCount(), 0);
    EXPECT_TRUE(TableNodes().empty());
}

TEST_F(AssocTest, TypeChecksOfTheLookups) {
    Load(R"(addroot <dateFormat> "%Y-%m-%d"
addperiod <name> P1
addcommodity <name> Steel
addnodefielddef <defname> N <deftype> Numeric
addnodefielddef <defname> D <deftype> Date
addnodewithassoc <field.N> 12.5 <field.D> 2040-01-01 <type> Supply <name> Late
addnodewithassoc <field.N> - <field.D> 2020-01-01 <type> Supply <name> Minus
addnodewithassoc <field.N> 1 <field.D> 01/02/2020 <type> Supply <name> BadDate
)");
    Node* late = NodeNamed("Late");
    ASSERT_NE(late, nullptr);
    // 2040 lies past the 32-bit seconds: the key keeps it.
    const std::string key = late->mapping->key;
    // The key is "12.5:" followed by the date as seconds and a closing ':'. Cutting after the
    // first ':' leaves the seconds in front, and stoll stops at the closing ':'.
    const long long seconds = std::stoll(key.substr(key.find(':') + 1));
    // 2147483647 is the largest signed 32-bit value, reached in January 2038. A date of 2040 held
    // in 32 bits would come out smaller or negative.
    EXPECT_GT(seconds, 2147483647LL);
    // The readable key joins the values with '-' and writes dates in the root's date format,
    // unlike the stored key with its ':' and seconds. Only the first '-' parts two values here;
    // the others belong to the date.
    EXPECT_EQ(GetNodeAssociationKey(late), "12.5-2040-01-01");
    // A lone sign is no number, and "01/02/2020" does not fit the format "%Y-%m-%d". Both lines
    // are refused before a node is made.
    EXPECT_EQ(NodeNamed("Minus"), nullptr);
    EXPECT_EQ(NodeNamed("BadDate"), nullptr);
    EXPECT_NE(Summary().find("warning: Data \"-\" not of type Numeric."), std::string::npos) << Summary();
    EXPECT_NE(Summary().find("warning: Data \"01/02/2020\" not of type Date."), std::string::npos) << Summary();
}

// A date that does not exist is refused, not rolled over into the next month, where it would take
// the key of another node and find that node.
TEST_F(AssocTest, DatesThatDoNotExistAreRefused) {
    // February 2023 has 28 days, so 2023-02-29 rolled over would be 2023-03-01, the very date
    // March is keyed by. That makes each later line a trap: the set line would add March and the
    // last line would delete its record. 2024 is a leap year, so the same day is valid for Leap.
    Load(R"(addroot <dateFormat> "%Y-%m-%d"
addperiod <name> P1
addnodefielddef <defname> D <deftype> Date
addnode <type> Supply <name> March
addnode <type> Supply <name> Leap
addnode <type> Supply <name> Damaged
createnodeassociation <field.D> 2023-03-01 <name> March
createnodeassociation <field.D> 2024-02-29 <name> Leap
createnodeassociation <field.D> 2023-02-29 <name> Damaged
addnodetosetwithassoc A <field.D> 2023-02-29
addnodetosetwithassoc B <field.D> 2023-03-01
addnodewithassoc <field.D> 2023-04-31 <type> Supply <name> Rolled
deletenodeassociation <field.D> 2023-02-29
)");
    EXPECT_EQ(GetNodeAssociationKey(NodeNamed("Leap")), "2024-02-29");
    // The damaged date leaves the value absent, said in the warning.
    ASSERT_NE(NodeNamed("Damaged"), nullptr);
    ASSERT_NE(NodeNamed("Damaged")->mapping, nullptr);
    // A single "_" stands for the one field that has no value. The line still gives Damaged a
    // record, unlike addnodewithassoc, which refuses the whole line on a bad date.
    EXPECT_EQ(GetNodeAssociationKey(NodeNamed("Damaged")), "_");
    EXPECT_NE(Summary().find("warning: Data \"2023-02-29\" not of type Date."), std::string::npos) << Summary();
    EXPECT_NE(Summary().find("warning: Data \"2023-04-31\" not of type Date."), std::string::npos) << Summary();
    Set* a = FindSetByName(root_, "A", AnySetKind);
    // Either outcome is accepted, no set A or a set A without March; what matters is that the bad
    // date did not lead to March.
    EXPECT_TRUE(a == nullptr || !SetContains(a, reinterpret_cast<LoadSave*>(NodeNamed("March"))));
    Set* b = FindSetByName(root_, "B", AnySetKind);
    ASSERT_NE(b, nullptr);
    // The counterpart of the check on A: the valid date does find March, so the miss above comes
    // from the date and not from a lookup that never works.
    EXPECT_TRUE(SetContains(b, reinterpret_cast<LoadSave*>(NodeNamed("March"))));
    EXPECT_EQ(NodeNamed("Rolled"), nullptr);
    // The delete by values found nothing: March keeps its record.
    ASSERT_NE(NodeNamed("March")->mapping, nullptr);
    // The delete line carried the date that would roll over to this one, so an unchanged key shows
    // that it took nothing.
    EXPECT_EQ(GetNodeAssociationKey(NodeNamed("March")), "2023-03-01");
}

TEST_F(AssocTest, AddNodeWithAssocCreatesThenUpdatesOneNode) {
    Load(kKeyedModel);
    const int before = NodeCount();
    Load("addnodewithassoc <field.Region> SA <type> Supply <max> 5 <x> 7\n");
    ASSERT_EQ(NodeCount(), before + 1);
    NodeMapping* record = FindNodeMappingByKey(root_, "SA:");
    ASSERT_NE(record, nullptr);
    Node* made = record->node;
    ASSERT_NE(made, nullptr);
    // A node made without a name gets one from its type and a number. regex_match must cover the
    // whole name, while the number itself is left open.
    EXPECT_TRUE(std::regex_match(std::string(made->name), std::regex("Unnamed_Supply_[0-9]+"))) << made->name;
    EXPECT_EQ(made->x, 7);
    EXPECT_NE(made->base.flags & ObjFlagVisible, 0u);
    // The buckets are reached through a common pointer type, so the cast must fit the node's
    // class; a Supply node has SupplyBkt buckets.
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(made->firstBucket)->max, 5.0);
    // The same key again: the node is updated, renamed, and one bucket changed.
    Load("addnodewithassoc <field.Region> SA <type> Supply <name> \" S3 \" <max> 8 <period> P2\n");
    // The key "SA:" already has a node, so the second line updates that node: the count stays and
    // the record keeps its pointer. The blanks around " S3 " are trimmed before the name is
    // stored.
    EXPECT_EQ(NodeCount(), before + 1);
    EXPECT_EQ(record->node, made);
    EXPECT_STREQ(made->name, "S3");
    // The model has the periods P1 and P2, one bucket each. The second line names P2, so the first
    // bucket keeps 5 from the load before and only the last becomes 8.
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(made->firstBucket)->max, 5.0);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(made->lastBucket)->max, 8.0);
    EXPECT_EQ(TableNodes().back(), "S3");
    // An empty name is no name: the node is made one.
    Load("addnodewithassoc <field.Region> ZZ <type> Demand <name> \"  \"\n");
    // A name of blanks is empty once trimmed, and is treated like a missing one instead of being
    // stored as an empty name.
    NodeMapping* blank = FindNodeMappingByKey(root_, "ZZ:");
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(std::regex_match(std::string(blank->node->name), std::regex("Unnamed_Demand_[0-9]+")))
        << blank->node->name;
}

TEST_F(AssocTest, ArcsConnectionsAndSetsAddressedByKeys) {
    Load(kKeyedModel);
    // The pointers to both nodes and the commodity are fetched once and used through all the loads
    // below, which is sound as no line of this test deletes them. The arc is looked up anew each
    // time, since it is deleted and made again.
    Node* s1 = NodeNamed("S1");
    Node* d1 = NodeNamed("D1");
    Commodity* steel = FindCommodityIn(root_, "Steel", nullptr);
    Load("addarcwithassoc <fromField.Region> EU <toField.Region> NA <commodity> Steel <cost> 4\n");
    Arc* arc = FindArc(s1, d1, steel);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(reinterpret_cast<ArcBkt*>(arc->firstBucket)->cost, 4.0);
    // The tags with a field name in them, such as <fromField.Region>, are not fixed words, so this
    // checks that the reader accepts them on an arc line without complaint.
    EXPECT_EQ(Summary().find("not recognized"), std::string::npos) << Summary();

    Load("addnodetosetwithassoc A <field.Region> EU\n"
         "addarctousersetwithassoc U P2 <fromField.Region> EU <toField.Region> NA <commodity> Steel x\n");
    Set* a = FindSetByName(root_, "A", AnySetKind);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(SetContains(a, reinterpret_cast<LoadSave*>(s1)));
    Set* u = FindSetByName(root_, "U", AnySetKind);
    ASSERT_NE(u, nullptr);
    // The line names the period P2, so the user set takes the arc's bucket of that period, the
    // last of two, and not the one of P1.
    EXPECT_TRUE(SetContains(u, reinterpret_cast<LoadSave*>(arc->lastBucket)));
    EXPECT_FALSE(SetContains(u, reinterpret_cast<LoadSave*>(arc->firstBucket)));

    // One trailing word, not read.
    Load("deletearcwithassoc <fromField.Region> EU <toField.Region> NA <commodity> Steel whatever\n");
    EXPECT_EQ(FindArc(s1, d1, steel), nullptr);

    // No commodity is given. The keyed model attaches Steel as an output of S1 and as an input of
    // D1, and the arc is made for this shared commodity.
    Load("connectnodeswithassoc <fromField.Region> EU <toField.Region> NA\n");
    EXPECT_NE(FindArc(s1, d1, steel), nullptr);
    EXPECT_TRUE(SymArcsCreated());

    // The commodity may be the last pair, with no trailing word, or stand before the end pairs.
    for (const char* line : {"deletearcwithassoc <fromField.Region> EU <toField.Region> NA <commodity> Steel\n",
                             "deletearcwithassoc <commodity> Steel <fromField.Region> EU <toField.Region> NA x\n"}) {
        Load(line);
        // An empty summary is stricter than a search for one message: neither word order may cause
        // any warning at all.
        EXPECT_EQ(Summary(), "") << line;
        EXPECT_EQ(FindArc(s1, d1, steel), nullptr) << line;
        // Makes the arc again for the next round. Without it the second line would find no arc to
        // delete, and the check that the arc is gone would hold for nothing.
        Load("connectnodeswithassoc <fromField.Region> EU <toField.Region> NA\n");
        ASSERT_NE(FindArc(s1, d1, steel), nullptr);
    }

    Load("addnode <type> Working <name> W\ncreatenodeassociation <field.Region> WK <name> W\n"
         "addattachwithassoc <field.Region> WK <commodity> Steel <in> False\n");
    bool output = false;
    // "<in> False" on the line becomes an attachment with the direction AttachOutput. The loop
    // asks for direction and commodity on the same link, as a node may have several.
    for (AttachLink* l = NodeNamed("W")->attachFirst; l != nullptr; l = Next(l))
        if (l->attach != nullptr && l->attach->direction == AttachOutput && l->attach->commodity == steel) output = true;
    EXPECT_TRUE(output);
}

TEST_F(AssocTest, DeletingANodeTakesItsRecordAlong) {
    Load(kKeyedModel);
    Load("deletenodewithassoc <field.Region> NA\n");
    // The node, its place in the list and its key are checked separately, as each is removed from
    // a different structure.
    EXPECT_EQ(NodeNamed("D1"), nullptr);
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"S1"}));
    EXPECT_EQ(FindNodeMappingByKey(root_, "NA:"), nullptr);
    // The kernel's deletion does the same for a node deleted from anywhere.
    DeleteNode(root_->topGraph, NodeNamed("S1"));
    EXPECT_TRUE(TableNodes().empty());
    EXPECT_EQ(IndexCount(), 0);
    const fs::path saved = dir_ / "saved.sym";
    // Saving after both records are gone shows that the definitions live on without them: the file
    // still has the addnodefielddef line but no record line.
    ASSERT_TRUE(Save(root_, saved));
    const std::string text = symtest::ReadFileText(saved);
    EXPECT_EQ(text.find("createnodeassociation"), std::string::npos);
    EXPECT_NE(text.find("addnodefielddef <defname> \"Region\" <deftype> \"String\"\n"), std::string::npos);
}

TEST_F(AssocTest, APatternSaveWritesTheTableToo) {
    Load(kKeyedModel);
    // Only the ending .smt sets this save apart from the others; model, file kind and call are the
    // same.
    const fs::path pattern = dir_ / "pattern.smt";
    ASSERT_TRUE(Save(root_, pattern));
    const std::string text = symtest::ReadFileText(pattern);
    EXPECT_NE(text.find("addnodefielddef <defname> \"Region\" <deftype> \"String\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("createnodeassociation <field.Region> \"EU\" <name> \"S1\" <integrationId> \"S-1\"\n"),
              std::string::npos)
        << text;
    // The counterpart of the checks above: a pattern leaves out the root line, so the file was
    // written as a pattern and not as a full model.
    EXPECT_EQ(text.find("addroot"), std::string::npos);
}

TEST_F(AssocTest, TheWritersQuoteNamesAndValues) {
    Load(R"(addperiod <name> P1
addnode <type> Supply <name> "Plant 'A'"
addnodefielddef <defname> "Site Name" <deftype> String
addnodefielddef <defname> Note <deftype> String
createnodeassociation "<field.Site Name>" "North, upper" <field.Note> 'say "hi"' <name> "Plant 'A'"
)");
    const fs::path first = dir_ / "first.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = symtest::ReadFileText(first);
    // The field name holds a blank, so every place that writes it needs quotes, or the reader
    // would split it into two words.
    EXPECT_NE(text.find("addnodefielddef <defname> \"Site Name\" <deftype> \"String\"\n"), std::string::npos) << text;
    // The tag built from "Site Name" is quoted as a whole, angle brackets included, while
    // <field.Note> needs no quotes. The value say "hi" is written as "say 'hi'", since a double
    // quote inside would end the word. D-less node ids show as "undefined".
    EXPECT_NE(text.find("createnodeassociation \"<field.Site Name>\" \"North, upper\" <field.Note> \"say 'hi'\" "
                        "<name> \"Plant 'A'\" <integrationId> \"undefined\"\n"),
              std::string::npos)
        << text;
    // The line reads back to the same record.
    Root* again = NewRoot();
    LoadPath(again, first);
    const fs::path second = dir_ / "second.sym";
    ASSERT_TRUE(Save(again, second));
    ASSERT_NE(again->nodeRowDef, nullptr);
    ASSERT_NE(again->nodeRowDef->mappingFirst, nullptr);
    // The comma and the blank are ordinary characters of a value; the key is the two values in the
    // order of the definitions, each closed by ':'.
    EXPECT_STREQ(again->nodeRowDef->mappingFirst->key, "North, upper:say 'hi':");
    Destroy(again);
    SetCurrentModelRoot(root_);
    EXPECT_EQ(StableText(first), StableText(second));
}

// Values that differ only in where a ':' or a '\\' stands keep keys of their own, and records
// without any value stand beside each other: every record of the file reads back, and the next
// save writes the same lines.
TEST_F(AssocTest, RecordsOfSeparatorsAndOfNoValuesAllReadBack) {
    Load(R"(addperiod <name> P1
addnode <type> Supply <name> N1
addnode <type> Supply <name> N2
addnode <type> Demand <name> N3
addnode <type> Demand <name> N4
addnode <type> Demand <name> N5
addnode <type> Demand <name> N6
addnodefielddef <defname> A <deftype> String
addnodefielddef <defname> B <deftype> String
createnodeassociation <field.A> "A:B" <name> N1
createnodeassociation <field.A> "A" <field.B> "B:" <name> N2
createnodeassociation <name> N3
createnodeassociation <name> N4
createnodeassociation <field.A> "a\" <field.B> "b:" <name> N5
createnodeassociation <field.A> "a:b\" <name> N6
)");
    // Joined plainly, N1 ("A:B", none) and N2 ("A", "B:") would both give "A:B::". Marking only
    // the ':' with a backslash would not do either: N5 and N6 would both give "a\:b\::". So the
    // backslash needs marking as well, or one of each pair would be refused as a duplicate.
    EXPECT_EQ(Summary().find("Duplicate"), std::string::npos) << Summary();
    EXPECT_EQ(TableNodes(), (std::vector<std::string>{"N1", "N2", "N3", "N4", "N5", "N6"}));
    // The keyed records are each found under their own key; the empty ones take none.
    EXPECT_EQ(IndexCount(), 4);
    for (const char* name : {"N1", "N2", "N5", "N6"}) {
        NodeMapping* m = NodeNamed(name)->mapping;
        ASSERT_NE(m, nullptr) << name;
        ASSERT_NE(m->key, nullptr) << name;
        EXPECT_EQ(FindNodeMappingByKey(root_, m->key), m) << name;
    }
    // A record without any value has a null key, not a key of bare separators. Otherwise N4 would
    // repeat the key of N3 and be refused.
    EXPECT_EQ(NodeNamed("N3")->mapping->key, nullptr);
    // A lookup by values still finds its record.
    Load("deletenodeassociation <field.A> \"A\" <field.B> \"B:\"\naddperiod <name> End\n");
    // The values given are those of N2. N1, whose plain joined text is the same, must keep its
    // record.
    EXPECT_EQ(NodeNamed("N2")->mapping, nullptr);
    EXPECT_NE(NodeNamed("N1")->mapping, nullptr);
    const fs::path first = dir_ / "first.sym";
    ASSERT_TRUE(Save(root_, first));
    Root* again = NewRoot();
    LoadPath(again, first);
    const fs::path second = dir_ / "second.sym";
    // The result is held in a variable and asserted only after the second root is destroyed and
    // root_ is current again, because a failing ASSERT leaves the test at once and would skip both
    // steps.
    const bool saved = Save(again, second);
    int records = 0;
    for (NodeMapping* m = again->nodeRowDef->mappingFirst; m != nullptr; m = Next(m)) ++records;
    Destroy(again);
    SetCurrentModelRoot(root_);
    ASSERT_TRUE(saved);
    // Six records were made and that of N2 was deleted. The two records without values are counted
    // too, as this walks the list and not the index.
    EXPECT_EQ(records, 5);
    EXPECT_EQ(StableText(first), StableText(second));
}

// A field name longer than a tag value's buffer is read whole: the records' field tags still name
// it, and their values read back.
TEST_F(AssocTest, LongFieldNamesKeepTheirValues) {
    const std::string name(600, 'F');
    Load("addperiod <name> P1\naddnode <type> Supply <name> N1\naddnodefielddef <defname> \"" + name +
         "\" <deftype> String\ncreatenodeassociation \"<field." + name + ">\" \"v\" <name> N1\n");
    // Every message of a load starts with "line" and its number, so the absence of that word means
    // no message. Only the first 200 characters are printed, as a message could repeat the
    // 600-character name.
    EXPECT_EQ(Summary().find("line"), std::string::npos) << Summary().substr(0, 200);
    ASSERT_NE(root_->nodeRowDef, nullptr);
    // Compares the full text, so a name cut short at definition would fail here, before the values
    // are looked at.
    EXPECT_EQ(std::string(root_->nodeRowDef->defFirst->name), name);
    ASSERT_NE(NodeNamed("N1")->mapping, nullptr);
    EXPECT_STREQ(NodeNamed("N1")->mapping->key, "v:");
    const fs::path first = dir_ / "first.sym";
    ASSERT_TRUE(Save(root_, first));
    Root* again = NewRoot();
    LoadPath(again, first);
    Node* n1 = FindNodeInGraph(again->topGraph, "N1", nullptr);
    // Worked out as a bool while the second model is alive, since everything it reads is freed by
    // Destroy. The null tests come first, so a lost record gives false and not a crash.
    const bool keyed = n1 != nullptr && n1->mapping != nullptr && n1->mapping->key != nullptr &&
                       std::string(n1->mapping->key) == "v:";
    Destroy(again);
    SetCurrentModelRoot(root_);
    EXPECT_TRUE(keyed);
}

// A date of a year below 1000 is written with the four digits the reader takes for "%Y", so the
// record reads back with its date.
TEST_F(AssocTest, DatesOfEarlyYearsRoundTrip) {
    Load(R"(addroot <dateFormat> "%Y-%m-%d"
addnode <type> Supply <name> S
addnodefielddef <defname> Since <deftype> Date
createnodeassociation <field.Since> 0209-09-09 <name> S
)");
    const fs::path first = dir_ / "first.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = symtest::ReadFileText(first);
    // Written without padding the year would be "209", which does not have the four digits the
    // reader wants.
    EXPECT_NE(text.find("createnodeassociation <field.Since> \"0209-09-09\" <name> \"S\""), std::string::npos) << text;
    Root* again = NewRoot();
    LoadPath(again, first);
    const fs::path second = dir_ / "second.sym";
    ASSERT_TRUE(Save(again, second));
    Destroy(again);
    SetCurrentModelRoot(root_);
    // The summary belongs to the reload of the first file, so it shows that the written date was
    // accepted; the comparison below shows that it also kept its value.
    EXPECT_EQ(Summary().find("not of type Date"), std::string::npos) << Summary();
    EXPECT_EQ(StableText(first), StableText(second));
}

TEST_F(AssocTest, TheFixtureModelRoundTrips) {
    // The directory name comes from the build as a macro. The model is loaded from its place there
    // and saved into the test's own directory, so the fixture is not written to.
    LoadPath(root_, fs::path(TAV_TESTDATA_DIR) / "symfile" / "assoc" / "model.sym");
    EXPECT_EQ(Summary().find("line"), std::string::npos) << Summary();
    const fs::path first = dir_ / "first.sym";
    ASSERT_TRUE(Save(root_, first));
    Root* again = NewRoot();
    LoadPath(again, first);
    // After the load every record is keyed again, under its own key.
    int records = 0;
    // The count grows in the loop's step, so each record is counted after its checks have passed.
    for (NodeMapping* m = again->nodeRowDef->mappingFirst; m != nullptr; m = Next(m), ++records) {
        ASSERT_NE(m->key, nullptr);
        EXPECT_EQ(FindNodeMappingByKey(again, m->key), m);
    }
    EXPECT_EQ(records, 6);
    // As many index entries as list records: none is without a key, and no entry is left over for
    // the record that was deleted with its node.
    EXPECT_EQ(again->associationIndex->count, 6);
    const fs::path second = dir_ / "second.sym";
    const bool saved = Save(again, second);
    Destroy(again);
    SetCurrentModelRoot(root_);
    ASSERT_TRUE(saved);
    EXPECT_EQ(StableText(first), StableText(second));
    const std::string text = symtest::ReadFileText(first);
    // The deleted node's record is gone; the keyed node inside the block keeps its record.
    EXPECT_EQ(text.find("GONE"), std::string::npos);
    // The fields come in the order of their definitions, and the date is written in the date
    // format rather than as the seconds the key holds.
    EXPECT_NE(text.find("createnodeassociation <field.Region> \"XY\" <field.Code> \"1\" <field.Since> \"2001-01-01\" "
                        "<name> \"W1\""),
              std::string::npos)
        << text;
    // Definitions come before the records that use them.
    EXPECT_LT(text.find("addnodefielddef"), text.find("createnodeassociation"));
}

}  // namespace
