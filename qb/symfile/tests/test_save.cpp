// The writer, the load/save prologue and epilogue, the import and the post-load fix-ups, on models
// read through the reader into a root made by CreateRootObject.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/general_commands.h"
#include "console/graphmode.h"
#include "kernel/classfields.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/tagtable.h"
#include "kernel/views.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symfixups.h"
#include "symfile/symimport.h"
#include "symfile/symnodes.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

using symtest::ReadFileText;

// The file without the lines that change from one save to the next.
std::string StableText(const fs::path& path) {
    std::istringstream in(ReadFileText(path));
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("##CreationDate:", 0) != 0 && line.rfind("##Title:", 0) != 0) out += line + "\n";
    return out;
}

template <class T>
T* Next(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

// A save manager whose stream refuses every write after `room` bytes, as a full disk does.
class FullDiskManager final : public SaveFileManager {
public:
    explicit FullDiskManager(size_t room) : room_(room) {}
    bool isOpen() const override { return open_; }
    void close() override { open_ = false; }
    bool isCompressed() const override { return false; }
    void open(const char*) override { open_ = true; }
    int writeProlog(const char* title) override {
        std::string text = BuildPrologText(title);
        return writeText(text.data(), text.size());
    }
    int putc(int c) override {
        char ch = static_cast<char>(c);
        return writeBytes(&ch, 1) ? c : EOF;
    }
    int puts(const char* text) override { return writeText(text, std::strlen(text)); }
    std::string written;

private:
    bool writeBytes(const char* data, size_t length) override {
        if (written.size() + length > room_) {
            failed_ = true;
            return false;
        }
        written.append(data, length);
        return true;
    }
    size_t room_;
    bool open_ = false;
};

class SaveTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
    }
    void SetUp() override {
        SetLoadSaveProgress(false);  // no timing lines between the test results
        root_ = NewRoot();
        dir_ = fs::temp_directory_path() / ("symsave_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetFileKind(kFileKindModel);
    }
    void TearDown() override {
        Destroy(root_);
        SetFileKind(kFileKindNone);
        fs::remove_all(dir_);
        unsetenv("SETTINGSHOME");
        SetLoadSaveProgress(true);
    }
    static Root* NewRoot() {
        Root* root = CreateRootObject();
        SetCurrentModelRoot(root);
        return root;
    }
    static void Destroy(Root* root) {
        if (CurrentModelRoot() == root) SetCurrentModelRoot(nullptr);
        symtest::DestroyModel(root);
    }
    fs::path Write(const char* name, const std::string& text) {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A model load as "symloadfile" does it, without the console.
    void Load(Root* root, const fs::path& path) {
        SetFirstPeriodReplaceable(true);
        auto manager = CreateLoadFileManager(path.c_str());
        LoadProlog(nullptr, root, path.c_str(), false);
        ASSERT_TRUE(SymLoadFile(root, path.c_str(), manager.get()));
        SetFirstPeriodReplaceable(false);
        LoadEpilog(nullptr, root, path.c_str());
    }
    // A save as "symsave" does it: true when the file is in place.
    bool Save(Root* root, const fs::path& path) {
        auto manager = CreateSaveFileManager(path.c_str());
        if (!manager->isOpen()) return false;
        SaveProlog(nullptr, root, path.c_str());
        const bool ok = SymSaveModel(root, manager.get(), path.c_str()) == 1 && manager->commit();
        if (!ok) manager->discard();
        SaveEpilog(nullptr, root, path.c_str());
        return ok;
    }
    // Loads the file into a second model, lets check look at it and saves that model to the target;
    // the test's model is current again afterwards.
    void ReloadAndSave(const fs::path& from, const fs::path& to, const std::function<void(Root*)>& check = {}) {
        Root* again = NewRoot();
        Load(again, from);
        if (check) check(again);
        const bool saved = Save(again, to);
        Destroy(again);
        SetCurrentModelRoot(root_);
        ASSERT_TRUE(saved);
    }
    std::vector<std::string> CommodityNames(Root* root) const {
        std::vector<std::string> names;
        for (Commodity* c = root->commodityFirst; c; c = Next(c)) names.push_back(c->name ? c->name : "");
        return names;
    }

    Root* root_ = nullptr;
    fs::path dir_;
};

const char* const kModel =
    "addperiod <name> Jan <targetOpen> 3\n"
    "addcommodity <name> Wood <description> \"Pine, dried\" <family> Trees\n"
    "addcommodity <name> Steel <commodityId> 17 <description> \"Rolled \"\"2mm\"\"\"\n"
    "addcommodity <name> Copper <family> Metals\n";

TEST_F(SaveTest, SecondSaveIsByteIdenticalAndCommoditiesAreInNameOrder) {
    Load(root_, Write("in.sym", kModel));
    const fs::path first = dir_ / "a.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = ReadFileText(first);
    EXPECT_EQ(text.rfind("##Title: " + first.string() + "\n", 0) == 0 || text.find("##Title: ") != std::string::npos,
              true);
    // Commodities in name order ("-" reserved names first), then the period.
    const size_t copper = text.find("addcommodity <name> \"Copper\"");
    const size_t steel = text.find("addcommodity <name> \"Steel\"");
    const size_t wood = text.find("addcommodity <name> \"Wood\"");
    const size_t period = text.find("addperiod");
    ASSERT_NE(copper, std::string::npos) << text;
    EXPECT_LT(copper, steel);
    EXPECT_LT(steel, wood);
    EXPECT_LT(wood, period);
    EXPECT_NE(text.find("<name> \"Jan\""), std::string::npos) << text;

    const fs::path second = dir_ / "b.sym";
    ASSERT_NO_FATAL_FAILURE(ReloadAndSave(first, second, [&](Root* again) {
        std::vector<std::string> loaded = CommodityNames(again), saved = CommodityNames(root_);
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(loaded, saved) << "the save left the list in name order";
    }));
    EXPECT_EQ(StableText(first), StableText(second));
}

// Commodities of one name that their ids tell apart: the one without an id first, then by id, in
// whatever order they were made, so that the save of the reloaded model is the same file.
TEST_F(SaveTest, CommoditiesOfOneNameAreOrderedByTheirIds) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addcommodity <name> Wood <commodityId> W2\n"
                      "addcommodity <name> Wood\n"
                      "addcommodity <name> Wood <commodityId> W1\n"));
    const fs::path first = dir_ / "a.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = ReadFileText(first);
    const size_t none = text.find("addcommodity <name> \"Wood\" <commodityId> \"undefined\"");
    const size_t w1 = text.find("addcommodity <name> \"Wood\" <commodityId> \"W1\"");
    const size_t w2 = text.find("addcommodity <name> \"Wood\" <commodityId> \"W2\"");
    ASSERT_NE(none, std::string::npos) << text;
    EXPECT_LT(none, w1) << text;
    EXPECT_LT(w1, w2) << text;
    EXPECT_NE(w2, std::string::npos) << text;
    const fs::path second = dir_ / "b.sym";
    ASSERT_NO_FATAL_FAILURE(ReloadAndSave(first, second));
    EXPECT_EQ(StableText(first), StableText(second));
}

// Names given with blanks around them are kept trimmed, as saves write them: a view, a risk strategy
// and a currency named with and without blanks are one object each (a save would otherwise write two
// of one name, which the reload merges), a node names its strategy as the model defines it, and a
// currency whose code is blank is refused.
TEST_F(SaveTest, NamesWithBlanksAroundThemAreKeptAsSavesWriteThem) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addriskstrategy <riskStrategyName> \"Careful \" <riskStrategyMultiple> 1.5\n"
                      "addriskstrategy <riskStrategyName> Careful <riskStrategyAddition> 2\n"
                      "addcurrency <currencyName> \" Dollar\" <currencyCode> \" USD\" <period> Jan <conversionRate> 2\n"
                      "addcurrency <currencyName> Dollar <currencyCode> USD <period> Jan <conversionRate> 3\n"
                      "addcurrency <currencyName> Blank <currencyCode> \"  \" <period> Jan <conversionRate> 4\n"
                      "addview <name> \" Plan\" <scale> 0.5\n"
                      "addview <name> \"Plan \" <scale> 0.25\n"
                      "addhideshownodetoview <viewName> \" Plan \" <type> \"Supply\" <Category> True\n"
                      "addcommodity <name> Wood\n"
                      "addnode <type> Supply <name> S <riskStrategy> \" Careful\" <cost> 10\n"
                      "addnode <type> Demand <name> D\n"
                      "addattach <node> S <commodity> Wood <in> False\n"
                      "addattach <node> D <commodity> Wood <in> True\n"
                      "addarc <commodity> Wood <from> S <to> D <riskStrategy> \"Careful \"\n"));
    EXPECT_NE(std::string(SymLastLoadSummary()).find("<currencyCode>"), std::string::npos) << SymLastLoadSummary();
    Node* node = FindNodeInGraph(root_->topGraph, "S", nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->riskStrategy, "Careful");
    ASSERT_NE(root_->topGraph->firstArc, nullptr);
    EXPECT_STREQ(root_->topGraph->firstArc->riskStrategy, "Careful");
    const fs::path first = dir_ / "a.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = ReadFileText(first);
    auto count = [&text](const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("addriskstrategy <riskStrategyName> \"Careful\" <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2\n"), 1u) << text;
    EXPECT_EQ(count("addcurrency <currencyName> \"Dollar\" <currencyCode> \"USD\" <period> \"Jan\" <conversionRate> 3\n"), 1u) << text;
    EXPECT_EQ(count("<currencyName> \"Dollar\""), 1u) << text;
    EXPECT_EQ(count("Blank"), 0u) << text;
    EXPECT_EQ(count("addview <name> \"Plan\""), 1u) << text;
    EXPECT_EQ(count("<scale> 0.25"), 1u) << text;
    EXPECT_EQ(count("addhideshownodetoview <viewName> \"Plan\" <type> \"Supply\" <Category> True\n"), 1u) << text;
}

// A limiter's recorded outputs name commodities whose names may hold double quotes (read from a
// single-quoted value): saved as every text is (the quotes become apostrophes, as in the names
// themselves), the list reads back whole and still names the saved commodities; a second save is the
// same.
TEST_F(SaveTest, LimiterOutputsWithQuotesInNamesReadBackWhole) {
    Load(root_, Write("in.sym",
                      "addperiod <name> \"P1\"\n"
                      "addcommodity <name> 'a \"b\" c'\n"
                      "addnode <type> \"Limiter\" <name> \"L\"\n"
                      "addnode <type> \"Limiter\" <name> \"L\" <period> \"P1\" <lastCommodities> ':a \"b\" c'\n"));
    const fs::path first = dir_ / "a.sym", second = dir_ / "b.sym";
    ASSERT_TRUE(Save(root_, first));
    const std::string text = ReadFileText(first);
    EXPECT_NE(text.find("<lastCommodities> \":a 'b' c\""), std::string::npos) << text;
    EXPECT_NE(text.find("addcommodity <name> \"a 'b' c\""), std::string::npos) << text;
    ReloadAndSave(first, second);
    const std::string again = ReadFileText(second);
    EXPECT_EQ(again.substr(again.find("addperiod")), text.substr(text.find("addperiod")));
}

// Every view keeps the fields it hides and shows through a save and a load, also a view that shows
// the integration fields, which a view read without hide records hides; a file without such records
// still loads with them hidden.
TEST_F(SaveTest, ViewFieldVisibilitySurvivesSaveAndLoad) {
    const struct {
        const char* what;
        const char* records;
        bool integrationHidden;
    } cases[] = {
        {"shows every field", "addhideshownodetoview <viewName> V <type> Supply <max> False\n", false},
        {"hides an arc field only",
         "addhideshownodetoview <viewName> V <type> Supply <max> False\naddhideshowarctoview <viewName> V <max> True\n",
         false},
        {"hides a node field", "addhideshownodetoview <viewName> V <type> Supply <max> True\n", false},
        {"has no hide records", "", true},
    };
    // Without the base class Node, whose fields no record names.
    auto visibility = [](Root* root) {
        std::vector<std::pair<std::string, std::string>> views;
        for (View* v = root->viewFirst; v != nullptr; v = reinterpret_cast<View*>(v->base.base.base.next)) {
            std::string marks = v->fieldVisibility != nullptr ? v->fieldVisibility : "";
            const uint32_t from = FieldFlagOffset(ClassNode);
            if (!marks.empty()) marks.erase(from, FieldFlagOffset(ClassNode + 1) - from);
            views.emplace_back(v->base.name, marks);
        }
        std::sort(views.begin(), views.end());
        return views;
    };
    const FieldTable& supply = *StandardFieldTables()[ClassSupply].table;
    uint32_t integrationId = 0;
    while (integrationId < supply.count && !IsIntegrationFieldLabel(supply.rows[integrationId].label)) ++integrationId;
    ASSERT_LT(integrationId, supply.count);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("a view that ") + c.what);
        Destroy(root_);
        root_ = NewRoot();
        Load(root_, Write("in.sym", std::string("addperiod <name> Jan\naddcommodity <name> Wood\n"
                                                "addnode <type> Supply <name> S\naddnode <type> Demand <name> D\n"
                                                "addattach <node> S <commodity> Wood <in> False\n"
                                                "addattach <node> D <commodity> Wood <in> True\n"
                                                "addarc <commodity> Wood <from> S <to> D\n"
                                                "addview <name> V <scale> 0.5\n") +
                                                c.records));
        View* view = FindViewByName(root_, "V");
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->fieldVisibility, nullptr);
        EXPECT_EQ(view->fieldVisibility[FieldFlagOffset(ClassSupply) + integrationId], c.integrationHidden ? '1' : '0');
        const auto loaded = visibility(root_);
        const fs::path first = dir_ / "a.sym";
        const fs::path second = dir_ / "b.sym";
        ASSERT_TRUE(Save(root_, first));
        ASSERT_NO_FATAL_FAILURE(
            ReloadAndSave(first, second, [&](Root* again) { EXPECT_EQ(visibility(again), loaded); }));
        EXPECT_EQ(StableText(first), StableText(second));
    }
}

// A file that ends with a bare "addview" leaves no trace in the next file read: the first node hide
// and show record of an import keeps the integration fields of the view it names as they are, while a
// record that follows an "addview" of the same file still shows them.
TEST_F(SaveTest, AViewAtTheEndOfAFileDoesNotReachIntoTheNextFile) {
    const FieldTable& supply = *StandardFieldTables()[ClassSupply].table;
    uint32_t integrationId = 0;
    while (integrationId < supply.count && !IsIntegrationFieldLabel(supply.rows[integrationId].label)) ++integrationId;
    ASSERT_LT(integrationId, supply.count);
    const struct {
        const char* what;
        const char* import;
        const char* view;
        char integration;  // the view's mark for the Supply integration field after the import
    } cases[] = {
        {"a hide record alone", "addhideshownodetoview <viewName> V <type> Supply <max> True\n", "V", '1'},
        {"a hide record after a view of its own",
         "addview <name> W\naddhideshownodetoview <viewName> W <type> Supply <max> True\n", "W", '0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Destroy(root_);
        root_ = NewRoot();
        Load(root_, Write("in.sym", "addperiod <name> Jan\naddnode <type> Supply <name> S\naddview <name> V\n"));
        View* v = FindViewByName(root_, "V");
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->fieldVisibility, nullptr);
        ASSERT_EQ(v->fieldVisibility[FieldFlagOffset(ClassSupply) + integrationId], '1');
        ASSERT_TRUE(ImportThisFile(nullptr, root_, Write("views.imp", c.import).c_str()));
        View* view = FindViewByName(root_, c.view);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->fieldVisibility, nullptr);
        EXPECT_EQ(view->fieldVisibility[FieldFlagOffset(ClassSupply) + integrationId], c.integration);
        EXPECT_EQ(v->fieldVisibility[FieldFlagOffset(ClassSupply) + integrationId], '1');
    }
}

// A Demand bucket field other than the cost fields, hidden or shown by a view, keeps the record's
// word under either profit setting: the view hides it after the load, and every later save writes
// its record again, so the user's choice survives save, load and save.
TEST_F(SaveTest, ViewKeepsDemandBucketFieldUnderEitherProfitSetting) {
    const struct {
        const char* showProfit;
        const char* field;
        const char* word;
        bool hidden;
    } cases[] = {
        {"True", "<max>", "True", true},   {"True", "<max>", "False", false},
        {"False", "<max>", "True", true},  {"False", "<max>", "False", false},
        {"True", "<storage>", "True", true}, {"False", "<undercost>", "False", false},
    };
    const FieldTable& bucket = *StandardFieldTables()[ClassDemandBkt].table;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ShowProfit ") + c.showProfit + ", " + c.field + " " + c.word);
        uint32_t at = 0;
        while (at < bucket.count && std::strcmp(SSTagNames[bucket.rows[at].tag], c.field) != 0) ++at;
        ASSERT_LT(at, bucket.count);
        Destroy(root_);
        root_ = NewRoot();
        Load(root_, Write("in.sym", std::string("addroot <showProfit> ") + c.showProfit +
                                        "\naddperiod <name> Jan\naddcommodity <name> Wood\n"
                                        "addnode <type> Demand <name> D\n"
                                        "addattach <node> D <commodity> Wood <in> True\n"
                                        "addview <name> \"V1\"\n"
                                        "addhideshownodetoview <viewName> \"V1\" <type> \"Demand\" " +
                                        c.field + " " + c.word + "\n"));
        View* view = FindViewByName(root_, "V1");
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->fieldVisibility, nullptr);
        EXPECT_EQ(view->fieldVisibility[FieldFlagOffset(ClassDemandBkt) + at], c.hidden ? '1' : '0');
        const fs::path first = dir_ / "a.sym";
        const fs::path second = dir_ / "b.sym";
        ASSERT_TRUE(Save(root_, first));
        ASSERT_NO_FATAL_FAILURE(ReloadAndSave(first, second, [&](Root* again) {
            View* back = FindViewByName(again, "V1");
            ASSERT_NE(back, nullptr);
            ASSERT_NE(back->fieldVisibility, nullptr);
            EXPECT_EQ(back->fieldVisibility[FieldFlagOffset(ClassDemandBkt) + at], c.hidden ? '1' : '0');
        }));
        const std::string pair = std::string(" ") + c.field + " True";
        std::vector<std::string> records;
        for (const fs::path& saved : {first, second}) {
            const std::string text = ReadFileText(saved);
            std::string record;
            for (size_t from = text.find("addhideshownodetoview <viewName> \"V1\""); from != std::string::npos;
                 from = text.find("addhideshownodetoview <viewName> \"V1\"", from + 1))
                record += text.substr(from, text.find('\n', from) - from) + "\n";
            EXPECT_EQ(record.find(pair) != std::string::npos, c.hidden) << saved << ":\n" << record;
            records.push_back(record);
        }
        EXPECT_EQ(records[0], records[1]);
    }
}

// A period deleted while a user set holds a node's bucket of it: the set lets the bucket go (the
// sanitizer tree sees a read of freed memory when the load's end rebuilds the set's index) and the
// save names only the buckets left.
TEST_F(SaveTest, DeletedPeriodLeavesTheUserSetsThatHeldItsBuckets) {
    Load(root_, Write("in.sym",
                      "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                      "addnode <type> Supply <name> S\naddnode <type> Supply <name> T\n"
                      "addnodetouserset U S P2\naddnodetouserset U S P1\naddnodetouserset U T P2\n"
                      "deleteperiod P2\naddnodetouserset U T P3\n"));
    Set* set = FindSetByName(root_, "U", AnySetKind);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(CountSetMembers(root_, set), 2);
    const fs::path saved = dir_ / "a.sym";
    ASSERT_TRUE(Save(root_, saved));
    const std::string text = ReadFileText(saved);
    EXPECT_NE(text.find("addnodetouserset \"U\" \"S\" \"P1\""), std::string::npos) << text;
    EXPECT_NE(text.find("addnodetouserset \"U\" \"T\" \"P3\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"P2\""), std::string::npos) << text;
}

TEST_F(SaveTest, GzipSaveReadsBackToTheSameModel) {
    Load(root_, Write("in.sym", kModel));
    const fs::path plain = dir_ / "a.sym";
    const fs::path packed = dir_ / "a.sym.gz";
    ASSERT_TRUE(Save(root_, plain));
    ASSERT_TRUE(Save(root_, packed));
    const fs::path back = dir_ / "back.sym";
    ASSERT_NO_FATAL_FAILURE(ReloadAndSave(packed, back));
    EXPECT_EQ(StableText(plain), StableText(back));
}

// An arc whose texts are all long is written on a line longer than the reader's piece; the file,
// plain or packed, reads back to the same model with the records after it.
TEST_F(SaveTest, LongRecordLinesReadBack) {
    std::string text =
        "addperiod <name> P1\naddcommodity <name> C\naddnode <type> Supply <name> S\naddnode <type> Demand <name> T\n"
        "addattach <node> S <commodity> C <in> False\naddattach <node> T <commodity> C\n"
        "addarc <from> S <to> T <commodity> C\n";
    for (const char* tag : {"userDefinedField1", "userDefinedField2", "userDefinedField3", "userDefinedField4",
                            "Category", "riskStrategy", "maparccolor", "name"})
        text += std::string("addarc <from> S <to> T <commodity> C <") + tag + "> \"" + tag + std::string(480, 'x') + "\"\n";
    text += "addnodetoset Keep S\n";
    Load(root_, Write("in.sym", text));
    for (const char* name : {"a.sym", "a.sym.gz"}) {
        SCOPED_TRACE(name);
        const fs::path saved = dir_ / name;
        ASSERT_TRUE(Save(root_, saved));
        const fs::path back = dir_ / "back.sym";
        ASSERT_NO_FATAL_FAILURE(ReloadAndSave(saved, back));
        const std::string again = ReadFileText(back);
        size_t longest = 0;
        for (size_t at = 0, end; at < again.size(); at = end + 1) {
            end = again.find('\n', at);
            if (end == std::string::npos) end = again.size();
            longest = std::max(longest, end - at);
        }
        EXPECT_GT(longest, 4095u);
        EXPECT_EQ(StableText(dir_ / "a.sym"), StableText(back));
        EXPECT_NE(again.find("addnodetoset"), std::string::npos);
    }
}

// Only the last suffix, compared case-sensitively, makes a pattern save ("smt"): a full save also
// writes the root and the other model-wide records.
TEST_F(SaveTest, PatternSaveByTheLastSuffixOnly) {
    const struct {
        const char* name;
        bool pattern;
    } cases[] = {{"r.smt", true}, {"r.SMT", false}, {"r.smt.gz", false}, {"r.sym", false}, {"smt", false}};
    for (const auto& c : cases) {
        FullDiskManager manager(1 << 20);
        manager.openFile(c.name);
        ASSERT_EQ(SymSaveModel(root_, &manager, c.name), 1) << c.name;
        EXPECT_EQ(manager.written.find("\naddroot") == std::string::npos, c.pattern) << c.name;
        EXPECT_NE(manager.written.find("\naddperiod"), std::string::npos) << c.name;
    }
}

TEST_F(SaveTest, WriteFailureEndsTheSaveAndLeavesThePreviousFile) {
    Load(root_, Write("in.sym", kModel));
    const fs::path target = Write("keep.sym", "previous\n");
    Root* other = NewRoot();
    for (size_t room : {size_t(0), size_t(10), size_t(400)}) {
        FullDiskManager manager(room);
        manager.openFile(target.c_str());
        SetSaveInProgress(true);
        EXPECT_EQ(SymSaveModel(root_, &manager, target.c_str()), 0) << room;
        EXPECT_FALSE(IsSaveInProgress());
        EXPECT_TRUE(SymBlockWriting());
        // The saved root becomes current once the header is written.
        EXPECT_EQ(CurrentModelRoot(), room < 200 ? other : root_) << room;
        SetCurrentModelRoot(other);
    }
    EXPECT_EQ(ReadFileText(target), "previous\n");
    Destroy(other);
    SetCurrentModelRoot(root_);
}

TEST_F(SaveTest, ProgressStepsFromATotalOf1000) {
    const struct {
        int32_t total;
        int32_t step;
    } cases[] = {{950, 2147483647}, {999, 2147483647}, {1000, 20}, {5000, 100}};
    for (const auto& c : cases) {
        SymStartSaveCounters(c.total);
        EXPECT_EQ(SymSaveProgressCounters().step, c.step) << c.total;
        for (int32_t i = 0; i < c.total; ++i) SymSaveProgressStep();
        const int32_t shown = c.step == 2147483647 ? 0 : c.total;
        EXPECT_EQ(SymSaveProgressCounters().done, shown) << c.total;
    }
}

// 20 nodes and 30 arcs over 20 periods: a total of 1000 bucket lines, a step every 20 of them, and the
// last percentage shown is 100.
TEST_F(SaveTest, ProgressOfAWholeModelEndsAt100) {
    std::string text;
    for (int p = 1; p <= 20; ++p) text += "addperiod <name> P" + std::to_string(p) + "\n";
    text += "addcommodity <name> C\n";
    for (int i = 1; i <= 10; ++i) {
        text += "addnode <type> Supply <name> S" + std::to_string(i) + "\n";
        text += "addattach <node> S" + std::to_string(i) + " <commodity> C <in> False\n";
        text += "addnode <type> Demand <name> D" + std::to_string(i) + "\n";
        text += "addattach <node> D" + std::to_string(i) + " <commodity> C <in> True\n";
    }
    for (int k = 0; k < 30; ++k)
        text += "addarc <commodity> C <from> S" + std::to_string(k % 10 + 1) + " <to> D" +
                std::to_string((k / 10 + k) % 10 + 1) + "\n";
    Load(root_, Write("grid.sym", text));
    ASSERT_EQ(root_->periodCount, 20u);
    SetLoadSaveProgress(true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Save(root_, dir_ / "grid_saved.sym"));
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SymSaveProgressCounters().total, 1000);
    EXPECT_NE(shown.find("Saved   2% of model...\r"), std::string::npos) << shown;
    const size_t last = shown.rfind("% of model...");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(shown.substr(last - 3, 3), "100") << shown;
    EXPECT_NE(shown.find("\nSaved model in "), std::string::npos);
}

TEST_F(SaveTest, SaveOrdersNodesByNameAndLoadByPosition) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addnode <type> Supply <name> B <x> 5 <y> 1\n"
                      "addnode <type> Supply <name> C <x> 1 <y> 1\n"
                      "addnode <type> Demand <name> A <x> 0 <y> 9\n"));
    auto names = [](Root* root) {
        std::string out;
        for (Node* n = root->topGraph->firstNode; n; n = Next(n)) out += n->name;
        return out;
    };
    EXPECT_EQ(names(root_), "CBA");  // y, then x
    SaveProlog(nullptr, root_, "x.sym");
    EXPECT_EQ(names(root_), "ABC");
    EXPECT_TRUE(IsSaveInProgress());
    SetDocumentModified(true);
    SaveEpilog(nullptr, root_, "x.sym");
    EXPECT_FALSE(IsSaveInProgress());
    EXPECT_FALSE(IsDocumentModified());
}

TEST_F(SaveTest, DuplicateNodeNamesInTheFirstCharacters) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addnode <type> Supply <name> Plant_A1\n"
                      "addnode <type> Supply <name> Plant_B1\n"
                      "addnode <type> Demand <name> Selected\n"  // the mask set's name
                      "addnode <type> Demand <name> X <integrationId> K1\n"
                      "addnode <type> Demand <name> Y <integrationId> undefined\n"
                      "addnode <type> Demand <name> Z <integrationId> undefined\n"));
    // Two nodes with one Integration ID (the reader would have merged them into one node).
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n))
        if (std::string(n->name) == "Y") {
            LSFreeString(n->integrationId);
            n->integrationId = LSCopyString("K1");
        }
    std::vector<const char*> names;
    const int saved = MaxStringLength;
    MaxStringLength = 6;  // "Plant_" is all that counts
    EXPECT_TRUE(FindDuplicateNodeNames(root_, &names));
    MaxStringLength = saved;
    std::vector<std::string> found(names.begin(), names.end());
    std::sort(found.begin(), found.end());
    // One of each clashing pair (which one follows the walk order), the node named like a set, and
    // the second node with the Integration ID K1.
    ASSERT_EQ(found.size(), 3u) << testing::PrintToString(found);
    EXPECT_TRUE(found[0] == "Plant_A1" || found[0] == "Plant_B1");
    EXPECT_EQ(found[1], "Selected");
    EXPECT_TRUE(found[2] == "X" || found[2] == "Y");
    // In 256 characters the two plants differ; the set name and the shared id still clash.
    EXPECT_TRUE(FindDuplicateNodeNames(root_, &names));
    EXPECT_EQ(names.size(), 2u);
}

// An import merges into the model; only the buckets it writes carry the import mark afterwards.
TEST_F(SaveTest, ImportMarksOnlyTheBucketsItWrites) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addnode <type> Supply <name> S1 <max> 5\n"
                      "addnode <type> Demand <name> D1 <min> 1\n"));
    Node* s1 = root_->topGraph->firstNode;
    Node* d1 = Next(s1);
    if (std::string(s1->name) != "S1") std::swap(s1, d1);
    s1->firstBucket->base.flags |= kImportMark;  // left over from an earlier import
    const fs::path imp = Write("more.imp", "addnode <type> Demand <name> D1 <min> 2\naddnode <type> Supply <name> S2\n");
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    EXPECT_EQ(std::string(SymLastLoadSummary()), "");
    EXPECT_FALSE(IsImportingFile());
    EXPECT_EQ(GetFileKind(), kFileKindModel);
    EXPECT_EQ(s1->firstBucket->base.flags & kImportMark, 0u);
    EXPECT_NE(d1->firstBucket->base.flags & kImportMark, 0u);
    int nodes = 0;
    for (Node* n = root_->topGraph->firstNode; n; n = Next(n)) ++nodes;
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(s1->firstBucket)->max, 5.0);
}

// "<periodIndex>" is read only inside an import: there it names the period by its position.
TEST_F(SaveTest, PeriodIndexIsReadInsideAnImportOnly) {
    Load(root_, Write("in.sym", "addperiod <name> Jan\naddperiod <name> Feb\naddnode <type> Demand <name> D1\n"));
    Node* d1 = root_->topGraph->firstNode;
    Bucket* feb = reinterpret_cast<Bucket*>(d1->firstBucket->base.base.next);
    ASSERT_NE(feb, nullptr);
    const std::string line = "addnode <type> Demand <name> D1 <periodIndex> 2 <min> 7\n";
    ASSERT_TRUE(ImportThisFile(nullptr, root_, Write("idx.imp", line).c_str()));
    EXPECT_EQ(reinterpret_cast<DemandBkt*>(feb)->min, 7.0);
    EXPECT_EQ(reinterpret_cast<DemandBkt*>(d1->firstBucket)->min, 0.0);
    EXPECT_EQ(d1->firstBucket->base.flags & kImportMark, 0u);
    EXPECT_NE(feb->base.flags & kImportMark, 0u);

    Load(root_, Write("idx.sym", "addnode <type> Demand <name> D1 <periodIndex> 1 <min> 9\n"));
    EXPECT_EQ(reinterpret_cast<DemandBkt*>(d1->firstBucket)->min, 0.0) << "outside an import the line stops the load";
}

// An import line that gives a node's integration id and no name changes the node of that id and
// keeps its name; with no such node it makes none, since a node without a name would not survive the
// next save and load.
TEST_F(SaveTest, ImportLineWithAnIdAndNoNameKeepsTheNodesName) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addnode <type> Supply <name> S1 <integrationId> ID1 <max> 5\n"));
    const fs::path imp = Write("ids.imp",
                               "addnode <type> Supply <integrationId> ID1 <max> 7\n"
                               "addnode <type> Supply <integrationId> ID9 <max> 8\n");
    ASSERT_TRUE(ImportThisFile(nullptr, root_, imp.c_str()));
    EXPECT_NE(std::string(SymLastLoadSummary()).find("line 2 - warning: <name> must be specified."), std::string::npos);
    Node* s1 = root_->topGraph->firstNode;
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(Next(s1), nullptr) << "no node without a name";
    EXPECT_EQ(std::string(s1->name), "S1");
    EXPECT_EQ(std::string(s1->integrationId), "ID1");
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(s1->firstBucket)->max, 7.0);
}

TEST_F(SaveTest, ImportOfAMissingFileChangesNothing) {
    EXPECT_FALSE(ImportThisFile(nullptr, root_, (dir_ / "nosuch.imp.gz").c_str()));
    EXPECT_FALSE(IsImportingFile());
    EXPECT_EQ(GetFileKind(), kFileKindModel);
}

// The settings file is found only as SETTINGSHOME/<PlanId>/settings.imp[.gz], with the PlanId a single
// name: no path in the model can lead the import elsewhere.
TEST_F(SaveTest, SettingsImportStaysUnderSettingsHome) {
    const fs::path home = dir_ / "settings";
    fs::create_directories(home / "plan");
    fs::create_directories(dir_ / "outside");
    std::ofstream(home / "plan" / "settings.imp") << "addcommodity <name> FromSettings\n";
    std::ofstream(dir_ / "outside" / "settings.imp") << "addcommodity <name> Escaped\n";
    fs::create_directory_symlink(dir_ / "outside", home / "linked");
    setenv("SETTINGSHOME", home.c_str(), 1);
    const char* refused[] = {"../outside", "plan/../../outside", "..", ".", "", "linked", "nosuch", "a\\b"};
    for (const char* id : refused) {
        LSFreeString(root_->planId);
        root_->planId = LSCopyString(id);
        EXPECT_FALSE(ImportLocalSettings()) << id;
    }
    auto has = [&](const char* name) {
        const std::vector<std::string> names = CommodityNames(root_);
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_FALSE(has("Escaped"));
    EXPECT_FALSE(has("FromSettings"));
    LSFreeString(root_->planId);
    root_->planId = LSCopyString("plan");
    EXPECT_TRUE(ImportLocalSettings());
    EXPECT_TRUE(has("FromSettings"));
    EXPECT_FALSE(has("Escaped"));
    unsetenv("SETTINGSHOME");
    EXPECT_FALSE(ImportLocalSettings());
}

// The settings import only updates, whatever the file says: a line about a node or arc the model no
// longer has creates nothing.
TEST_F(SaveTest, SettingsImportCreatesNoNodeOrArc) {
    Load(root_, Write("in.sym", "addperiod <name> Jan\naddcommodity <name> Wood\n"
                                "addnode <type> Supply <name> S <max> 5\naddnode <type> Demand <name> D\n"
                                "addattach <node> S <commodity> Wood <in> False\n"
                                "addattach <node> D <commodity> Wood <in> True\n"));
    const fs::path home = dir_ / "settings";
    fs::create_directories(home / "plan");
    std::ofstream(home / "plan" / "settings.imp")
        << "updateonly no\n"
           "addnode <type> \"Supply\" <name> \"Gone\" <integrationId> \"undefined\" <riskStrategy> \"No Risk\"\n"
           "addarc <commodity> \"Wood\" <from> \"S\" <to> \"D\" <riskStrategy> \"No Risk\"\n"
           "addnode <type> \"Supply\" <name> \"S\" <max> 9\n";
    setenv("SETTINGSHOME", home.c_str(), 1);
    LSFreeString(root_->planId);
    root_->planId = LSCopyString("plan");
    EXPECT_TRUE(ImportLocalSettings());
    unsetenv("SETTINGSHOME");
    const std::string summary = SymLastLoadSummary();
    EXPECT_EQ(FindNodeInGraph(root_->topGraph, "Gone", nullptr), nullptr) << summary;
    EXPECT_NE(summary.find("Cannot update node Gone - node does not exist."), std::string::npos) << summary;
    Node* s = FindNodeInGraph(root_->topGraph, "S", nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->outFirst, nullptr) << "no arc made";
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(s->firstBucket)->max, 9.0);
    EXPECT_FALSE(UpdateOnlyMode());
    // A plain import after it creates again.
    ASSERT_TRUE(ImportThisFile(nullptr, root_, Write("new.imp", "addnode <type> Supply <name> New\n").c_str()));
    EXPECT_NE(FindNodeInGraph(root_->topGraph, "New", nullptr), nullptr);
}

// Revenues are the negated costs and the risk adjusted cost follows the object's strategy; an object
// whose strategy the model does not have is priced as under "No Risk", which it then names.
TEST_F(SaveTest, ProfitFieldsFollowCostsAndStrategy) {
    Load(root_, Write("in.sym",
                      "addperiod <name> Jan\n"
                      "addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2\n"
                      "addnode <type> Supply <name> S\n"));
    RiskListData::instance()->addNoRiskStrategy();  // every model has it, as "symloadfile" makes sure
    auto* node = root_->topGraph->firstNode;
    auto* bucket = reinterpret_cast<SupplyBkt*>(node->firstBucket);
    const struct {
        const char* strategy;
        double cost, costInCurrency;
        double revenue, revenueInCurrency, riskCost;
    } cases[] = {
        {"Careful", 10, 4, -10, -4, 17},
        {"Careful", 0, 0, 0, 0, 2},
        {"No Risk", 5, 4, -5, -4, 5},
        {"Nope", 5, 4, -5, -4, 5},
    };
    for (const auto& c : cases) {
        LSFreeString(node->riskStrategy);
        node->riskStrategy = LSCopyString(c.strategy);
        bucket->cost = c.cost;
        bucket->costInCurrency = c.costInCurrency;
        bucket->revenue = 99;
        bucket->revenueInCurrency = 98;
        bucket->riskCost = 97;
        UpdateProfitFields();
        EXPECT_EQ(bucket->revenue, c.revenue) << c.strategy << " " << c.cost;
        EXPECT_EQ(bucket->revenueInCurrency, c.revenueInCurrency) << c.strategy << " " << c.cost;
        EXPECT_EQ(bucket->riskCost, c.riskCost) << c.strategy << " " << c.cost;
    }
    EXPECT_STREQ(node->riskStrategy, "No Risk");
}

Currency* AddCurrency(Root* root, const char* name, const char* code, double rate) {
    auto* c = CreateObjectAs<Currency>(ClassCurrency);
    LSFreeString(c->name);
    LSFreeString(c->code);
    c->name = LSCopyString(name);
    c->code = code ? LSCopyString(code) : nullptr;
    *CurrencyRateAt(c, 0) = rate;
    c->base.prev = root->currencyLast ? &root->currencyLast->base.base : nullptr;
    if (root->currencyLast)
        root->currencyLast->base.next = &c->base.base;
    else
        root->currencyFirst = c;
    root->currencyLast = c;
    return c;
}

TEST_F(SaveTest, CurrencyRatesAreRebasedOnTheBaseCurrency) {
    const struct {
        double base, other, baseAfter, otherAfter;
    } cases[] = {{2.0, 4.0, 1.0, 2.0}, {0.0, 3.0, 1.0, 3.0}, {1.0, 5.0, 1.0, 5.0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        LSFreeString(root_->baseCurrency);
        root_->baseCurrency = LSCopyString("EUR");
        Currency* other = AddCurrency(root_, "Dollar", "USD", c.other);
        Currency* base = AddCurrency(root_, "Euro", "EUR", c.base);
        AddCurrency(root_, "No code", nullptr, 7.0);
        FixZeroCurrencyRates();
        EXPECT_DOUBLE_EQ(*CurrencyRateAt(base, 0), c.baseAfter) << c.base;
        EXPECT_DOUBLE_EQ(*CurrencyRateAt(other, 0), c.otherAfter) << c.base;
    }
}

// Every stored double of every bucket of the model's nodes and arcs, with the Stock sides' risk
// adjusted costs (outside the field table), in walk order.
std::vector<double> BucketDoubles(Root* root) {
    std::vector<double> values;
    auto add = [&](LoadSave* owner, Bucket* first) {
        for (Bucket* b = first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
            const FieldTable& table = ClassFieldTable(b->base.base.base.classId);
            for (uint32_t i = 0; i < table.count; ++i) {
                const FieldDesc& f = table.rows[i];
                if ((f.type == FieldType::Double || f.type == FieldType::PosDouble) && f.position >= 0)
                    values.push_back(*reinterpret_cast<double*>(reinterpret_cast<char*>(b) + f.position));
            }
            if (owner->classId == ClassStock) {
                values.push_back(reinterpret_cast<StockBkt*>(b)->supRiskCost);
                values.push_back(reinterpret_cast<StockBkt*>(b)->demRiskCost);
            }
        }
    };
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) {
        add(&n->base.base.base, n->firstBucket);
        for (Arc* a = n->inFirst; a != nullptr; a = a->inNext) add(&a->base.base.base, a->firstBucket);
    }
    return values;
}

// The load's one walk gives what the profit fields, the currency conversion and the profit fields
// again give as three walks, in both conversion directions, with strategies, revenues and rates.
TEST_F(SaveTest, ProfitFieldsAndCurrencyInOneWalkAsInThree) {
    const std::string text = std::string(
                                "addperiod <name> Jan\naddperiod <name> Feb\naddperiod <name> Mar\n"
                                "addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 "
                                "<riskStrategyAddition> 2\n"
                                "addcommodity <name> C\n"
                                "addnode <type> Supply <name> S <cost> 3 <revenue> 1\n"
                                "addnode <type> Demand <name> D <period> Feb <cost> -4\n"
                                "addnode <type> Stock <name> K\n"
                                "addnode <type> Storage <name> T <cost> 2\n"
                                "addnode <type> Machine <name> M <cost> 6\n"
                                "addnode <type> Supply <name> S2 <cost> 5\n"
                                "addnode <type> Supply <name> S3 <cost> 1\n"
                                "addattach <node> S <commodity> C <in> False\n"
                                "addattach <node> S2 <commodity> C <in> False\n"
                                "addattach <node> S3 <commodity> C <in> False\n"
                                "addattach <node> D <commodity> C <in> True\n"
                                "addarc <commodity> C <from> S <to> D <cost> 1.25\n"
                                "addarc <commodity> C <from> S2 <to> D <cost> 2 <revenue> 9\n"
                                "addarc <commodity> C <from> S3 <to> D <period> Mar <cost> -3 <revenue> 3\n");
    // The model after its load, with values each walk changes: currencies other than the base,
    // strategies, costs and revenues that disagree, hand-typed risk costs.
    auto prepare = [&](int currencyModel) {
        TearDown();
        SetUp();
        Load(root_, Write("in.sym", text));
        RiskListData::instance()->addNoRiskStrategy();
        LSFreeString(root_->baseCurrency);
        root_->baseCurrency = LSCopyString("EUR");
        root_->currencyModel = currencyModel;
        Currency* usd = AddCurrency(root_, "Dollar", "USD", 0.5);
        AddCurrency(root_, "Euro", "EUR", 1.0);
        *CurrencyRateAt(usd, 1) = 0.8;
        *CurrencyRateAt(usd, 2) = 2.0;
        int k = 0;
        for (Node* n = root_->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next), ++k) {
            LSSetString(&n->currency, k % 2 == 0 ? "USD" : "EUR");
            LSSetString(&n->riskStrategy, k % 3 == 0 ? "Careful" : "No Risk");
            // Arcs under a strategy, under none with a hand-typed risk adjusted cost, and under a
            // strategy the model lacks; revenues and costs that disagree.
            int j = 0;
            for (Arc* a = n->inFirst; a != nullptr; a = a->inNext, ++j) {
                LSSetString(&a->currency, j % 2 == 0 ? "USD" : "EUR");
                LSSetString(&a->riskStrategy, j % 3 == 0 ? "Careful" : j % 3 == 1 ? "No Risk" : "Gone");
                auto* first = reinterpret_cast<ArcBkt*>(a->firstBucket);
                first->riskCost = 11 + j;
                first->riskCostChanged = 1;
                first->revenueInCurrency = 4 - j;
                first->costInCurrency = 6 + j;
                // Beyond the model's infinity the order of negating and converting shows.
                auto* second = reinterpret_cast<ArcBkt*>(first->base.base.base.next);
                second->cost = j % 2 == 0 ? 2e20 : -3e20;
                second->costInCurrency = j % 2 == 0 ? -4e20 : 5e20;
                second->revenue = 5;
            }
        }
        // The node list is not in file order: find the Supply by name before touching its record.
        Node* supplyNode = FindNodeByName(root_->topGraph, "S", nullptr);
        EXPECT_NE(supplyNode, nullptr);
        if (supplyNode == nullptr)
            return std::vector<double>();
        auto* supply = reinterpret_cast<SupplyBkt*>(supplyNode->firstBucket);
        supply->costInCurrency = 7;
        supply->revenueInCurrency = 5;
        supply->riskCost = 11;
        supply->riskCostChanged = 1;
        FixZeroCurrencyRates();
        return BucketDoubles(root_);
    };
    for (int currencyModel : {0, 1}) {
        const int direction = currencyModel != 0 ? 1 : 2;
        const std::vector<double> before = prepare(currencyModel);
        UpdateProfitFields();
        ConvertModelCurrency(direction);
        UpdateProfitFields();
        const std::vector<double> threeWalks = BucketDoubles(root_);
        EXPECT_NE(before, threeWalks) << "the walks change the model";
        EXPECT_EQ(before, prepare(currencyModel)) << "the same model again";
        UpdateProfitFieldsAndCurrency(direction);
        EXPECT_EQ(threeWalks, BucketDoubles(root_)) << "direction " << direction;
    }
    // Without a conversion only the profit fields change.
    const std::vector<double> before = prepare(0);
    UpdateProfitFields();
    UpdateProfitFields();
    const std::vector<double> twice = BucketDoubles(root_);
    EXPECT_EQ(before, prepare(0));
    UpdateProfitFieldsAndCurrency(0);
    EXPECT_EQ(twice, BucketDoubles(root_));
}

// Every revenue of every node class is what the load gave it, after a save and a load: the writer
// leaves out only the revenues the load derives again.
TEST_F(SaveTest, NodeRevenuesSurviveASaveAndALoad) {
    std::string text = "addperiod <name> Jan\naddperiod <name> Feb\n";
    for (int32_t c = 0; c < ClassCount; ++c)
        if (IsNodeClass(c) && c != ClassBlock)
            text += "addnode <type> \"" + std::string(LSTable()[c].name) + "\" <name> \"N" + std::to_string(c) +
                    "\" <cost> 3 <revenue> 50 <revenueincurrency> 40 <supplyrevenue> 20 <demandrevenue> 30\n";
    // Per node, every stored revenue of every bucket.
    auto revenues = [](Root* root) {
        std::vector<std::pair<std::string, double>> values;
        for (Node* n = root->topGraph->firstNode; n != nullptr; n = Next(n))
            for (Bucket* b = n->firstBucket; b != nullptr; b = Next(b)) {
                const FieldTable& table = ClassFieldTable(b->base.base.base.classId);
                for (uint32_t i = 0; i < table.count; ++i) {
                    const FieldDesc& f = table.rows[i];
                    if (f.type == FieldType::Double && f.position >= 0 && f.label != nullptr &&
                        std::strstr(f.label, "Revenue") != nullptr)
                        values.emplace_back(std::string(n->name) + " " + f.label,
                                            *reinterpret_cast<double*>(reinterpret_cast<char*>(b) + f.position));
                }
            }
        std::sort(values.begin(), values.end());
        return values;
    };
    Load(root_, Write("in.sym", text));
    const auto loaded = revenues(root_);
    ASSERT_FALSE(loaded.empty());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(),
                        std::make_pair("N" + std::to_string(ClassStorageDemand) + " Revenue", 50.0)),
              loaded.end());
    const fs::path out = dir_ / "out.sym";
    ASSERT_TRUE(Save(root_, out));
    ASSERT_NO_FATAL_FAILURE(
        ReloadAndSave(out, dir_ / "again.sym", [&](Root* again) { EXPECT_EQ(loaded, revenues(again)); }));
}

TEST_F(SaveTest, LoadAddsTheCurrenciesTheModelLacks) {
    Load(root_, Write("in.sym", "addperiod <name> Jan\n"));
    ASSERT_NE(root_->currencyFirst, nullptr) << "a model without currencies gets the default currency";
    EXPECT_STREQ(root_->currencyFirst->name, "Default Currency");
    EXPECT_STREQ(root_->currencyFirst->code, "Default");
    EXPECT_EQ(Next(root_->currencyFirst), nullptr);

    LSFreeString(root_->baseCurrency);
    root_->baseCurrency = LSCopyString("CHF");
    LoadEpilog(nullptr, root_, "again.sym");
    ASSERT_NE(root_->currencyLast, nullptr);
    EXPECT_STREQ(root_->currencyLast->name, "Base Default Currency");
    EXPECT_STREQ(root_->currencyLast->code, "CHF");
    EXPECT_DOUBLE_EQ(*CurrencyRateAt(root_->currencyLast, 0), 1.0);
    EXPECT_STREQ(root_->currencyFirst->name, "Default Currency") << "the other currencies stay";
}

}  // namespace

namespace {
std::vector<std::string> g_hookTrace;
// Writer steps cannot be removed again: they write only while this test runs.
bool g_writersOn = false;
void TraceWriter(const char* text, SaveFileManager* manager) {
    if (!g_writersOn) return;
    SymPuts(text, manager);
    g_hookTrace.push_back(text);
}
}  // namespace

// The steps of the libraries above the command files: prologue and epilogue steps see their load's
// arguments, and the writer steps write at their places in a full save only.
TEST_F(SaveTest, LoadAndSaveStepsOfTheLibrariesAbove) {
    g_hookTrace.clear();
    SymLoadSaveHooks saved = LoadSaveHooks();
    LoadSaveHooks().loadProlog.push_back([](const SymLoadContext& c) {
        g_hookTrace.push_back(std::string("prolog ") + (c.importing ? "import " : "load ") +
                              (IsImpFileName(c.name) ? "imp" : "model"));
    });
    LoadSaveHooks().loadEpilog.push_back([](const SymLoadContext& c) {
        // The costs are recomputed and the queries refreshed before this step.
        g_hookTrace.push_back(std::string("epilog ") + (c.reportMode ? "report" : "flow") +
                              (c.root == CurrentModelRoot() ? " current" : ""));
    });
    g_writersOn = true;
    AddSymSaveStep(SymSavePlace::AfterBatchScripts, [](SaveFileManager* m) { TraceWriter("#after-batch\n", m); });
    AddSymSaveStep(SymSavePlace::AfterFindQueries, [](SaveFileManager* m) { TraceWriter("#after-find\n", m); });

    Load(root_, Write("m.sym", kModel));
    EXPECT_EQ(g_hookTrace, (std::vector<std::string>{"prolog load model", "epilog flow current"}));

    const fs::path out = dir_ / "out.sym";
    ASSERT_TRUE(Save(root_, out));
    const std::string text = ReadFileText(out);
    const size_t batch = text.find("#after-batch\n");
    const size_t find = text.find("#after-find\n");
    ASSERT_NE(batch, std::string::npos);
    ASSERT_NE(find, std::string::npos);
    EXPECT_LT(batch, text.find("addcommodity"));
    EXPECT_GT(find, text.find("addperiod"));
    // A pattern save writes neither.
    g_hookTrace.clear();
    ASSERT_TRUE(Save(root_, dir_ / "out.smt"));
    EXPECT_TRUE(g_hookTrace.empty());

    EXPECT_TRUE(IsImpFileName("a.imp"));
    EXPECT_FALSE(IsImpFileName("a.imp.gz"));
    EXPECT_FALSE(IsImpFileName("a.IMP"));
    EXPECT_FALSE(IsImpFileName(nullptr));
    LoadSaveHooks() = saved;
    g_writersOn = false;
}
