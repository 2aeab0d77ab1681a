// Field values through the class field tables: reading a line's pairs into an object (number forms,
// expressions, tiny values, positive-only checks, words, ids) and writing them back.
#include "symfile/symfields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "symfile/filemanager.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnumber.h"
#include "symfile/symperiods.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

// A line as the reader hands it to a record: read marks cleared, pairs sorted.
struct Line : symtest::WordLine {
    explicit Line(std::vector<std::string> w) : WordLine(std::move(w)) {
        ClearReadMarks();
        SortTagPairs(count(), data());
    }
};

class SymFields : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
    }
    template <class T>
    T* Create(int32_t classId) {
        auto* object = reinterpret_cast<T*>(LSCreateObj(LSTable(), classId));
        created_.push_back(object);
        return object;
    }
    // Each test builds its objects by hand without linking them as owners (or unlinks them at its end),
    // so each is deleted on its own.
    void TearDown() override {
        for (void* object : created_) LSDeleteObj(LSTable(), object, nullptr);
        created_.clear();
    }
    std::vector<void*> created_;
    // Reads the line into the object with messages collected; returns the summary.
    std::string Read(void* object, Line line) {
        SymBeginLoadMessages();
        SymSetCurrentLine(5);
        SymReadFields(object, line.count(), line.data(), 0, SymFieldCount(object));
        SymShowLoadMessages(true);
        return SymLoadMessagesIssued() ? SymLastLoadSummary() : "";
    }
    std::string Write(void* object, bool withStat = false) {
        fs::path path = fs::temp_directory_path() / ("symfields_" + std::to_string(::getpid()) + ".sym");
        {
            auto m = CreateSaveFileManager(path.c_str());
            if (withStat) WriteBucketStat(m.get(), object);
            SymWriteFields(m.get(), object, 0, SymFieldCount(object), false);
            EXPECT_TRUE(m->commit());
        }
        return symtest::TakeFileText(path);
    }
};

// A paired line is read through the rows of the tags it carries; a line that is not paired through
// every row of the table. Both give the same record, whatever order the line lists the tags in.
TEST_F(SymFields, PairedLinesReadTheRowsOfTheirTagsAsEveryRowIsRead) {
    for (int32_t classId : {int32_t(ClassSupplyBkt), int32_t(ClassArcBkt), int32_t(ClassStockBkt),
                            int32_t(ClassStorageBkt), int32_t(ClassBatchBkt), int32_t(ClassDemandBkt)}) {
        const FieldTable& table = ClassFieldTable(classId);
        std::vector<std::string> words{"addnode"};
        int k = 0;
        for (uint32_t i = table.count; i-- > 0;) {
            const FieldDesc& f = table.rows[i];
            if (f.tag == 0 || f.position < 0) continue;
            const bool number = f.type == FieldType::Double || f.type == FieldType::PosDouble ||
                                f.type == FieldType::Integer || f.type == FieldType::PosInteger;
            const bool yesNo = f.type == FieldType::Boolean || f.type == FieldType::YesNo;
            if (!number && !yesNo) continue;
            words.push_back(SSTagNames[f.tag]);
            words.push_back(number ? std::to_string(++k % 7 + 1) : (k % 2 ? "True" : "False"));
        }
        ASSERT_GT(k, 3) << classId;
        auto* paired = static_cast<LoadSave*>(Create<LoadSave>(classId));
        auto* unpaired = static_cast<LoadSave*>(Create<LoadSave>(classId));
        Read(paired, Line(words));
        words.push_back("trailing");
        Read(unpaired, Line(words));
        size_t compared = 0;
        for (uint32_t i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.rows[i];
            if (f.position < 0 || f.type == FieldType::String || f.type == FieldType::NestedString) continue;
            if (f.type == FieldType::Double || f.type == FieldType::PosDouble) {
                EXPECT_EQ(*reinterpret_cast<double*>(reinterpret_cast<char*>(paired) + f.position),
                          *reinterpret_cast<double*>(reinterpret_cast<char*>(unpaired) + f.position))
                    << classId << " " << f.label;
                ++compared;
            } else if (f.type == FieldType::Integer || f.type == FieldType::PosInteger) {
                EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(paired) + f.position),
                          *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(unpaired) + f.position))
                    << classId << " " << f.label;
                ++compared;
            }
        }
        EXPECT_GT(compared, 3u) << classId;
    }
}

// Lines of a few tag sets read into records of a few classes in turn, each set again and again (as a
// file's lines are): every paired read sets what the read of the unpaired line, which tries every
// row, sets, and a row of a tag the line lacks keeps its value.
TEST_F(SymFields, LinesOfTheSameTagsReadInTurnReadTheirOwnRows) {
    auto numberRows = [](int32_t classId) {
        std::vector<uint32_t> rows;
        const FieldTable& table = ClassFieldTable(classId);
        for (uint32_t i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.rows[i];
            if (f.tag != 0 && f.position >= 0 && (f.type == FieldType::Double || f.type == FieldType::PosDouble))
                rows.push_back(i);
        }
        return rows;
    };
    auto valueOf = [](void* record, const FieldDesc& f) {
        return *reinterpret_cast<double*>(static_cast<char*>(record) + f.position);
    };
    int value = 0;
    for (int round = 0; round < 3; ++round)
        for (int32_t classId : {int32_t(ClassSupplyBkt), int32_t(ClassDemandBkt), int32_t(ClassArcBkt)}) {
            const FieldTable& table = ClassFieldTable(classId);
            const std::vector<uint32_t> rows = numberRows(classId);
            ASSERT_GT(rows.size(), 3u) << classId;
            // Tag sets: the first row only, every second row, the last two rows.
            const std::vector<std::vector<uint32_t>> sets = {
                {rows[0]}, {rows[0], rows[2]}, {rows[rows.size() - 2], rows.back()}};
            for (int turn = 0; turn < 6; ++turn) {
                const std::vector<uint32_t>& set = sets[static_cast<size_t>(turn + round) % sets.size()];
                std::vector<std::string> words{"addnode"};
                for (uint32_t r : set) {
                    words.push_back(SSTagNames[table.rows[r].tag]);
                    words.push_back(std::to_string(++value % 97 + 1));
                }
                auto* paired = Create<LoadSave>(classId);
                auto* unpaired = Create<LoadSave>(classId);
                for (uint32_t r : rows) {
                    *reinterpret_cast<double*>(reinterpret_cast<char*>(paired) + table.rows[r].position) = -5;
                    *reinterpret_cast<double*>(reinterpret_cast<char*>(unpaired) + table.rows[r].position) = -5;
                }
                Read(paired, Line(words));
                words.push_back("trailing");
                Read(unpaired, Line(words));
                for (uint32_t r : rows) {
                    const FieldDesc& f = table.rows[r];
                    EXPECT_EQ(valueOf(paired, f), valueOf(unpaired, f)) << classId << " " << f.label << " turn " << turn;
                    const bool onLine = std::find(set.begin(), set.end(), r) != set.end();
                    EXPECT_EQ(valueOf(paired, f) == -5, !onLine) << classId << " " << f.label << " turn " << turn;
                }
            }
        }
}

// A node line that reads only the node's name: wherever the test says so, reading the line (the name
// given as the node has it) leaves every field of the node as it was, for every node class, the same
// line asked about for one class after another. A line with any other field of the node the reader
// reads (the list rows of unit, currency, strategy and category included) or that is not paired is
// read in full.
TEST_F(SymFields, ALineThatReadsOnlyTheNodesName) {
    struct Case {
        std::vector<std::string> words;
        bool onlySupplyName;  // the answer for a Supply
    };
    const Case cases[] = {
        {{"addnode", "<type>", "Supply", "<name>", "S", "<period>", "P1", "<max>", "5", "<cost>", "2"}, true},
        {{"addnode", "<name>", "S"}, true},
        {{"addnode", "<type>", "Supply", "<storagemax>", "4"}, true},
        {{"addnode", "<name>", "S", "<Category>", "Other"}, false},
        {{"addnode", "<name>", "S", "<uom>", "Each"}, false},
        {{"addnode", "<name>", "S", "<currency>", "Default"}, false},
        {{"addnode", "<name>", "S", "<riskStrategy>", "Careful"}, false},
        {{"addnode", "<name>", "S", "<integrationId>", "I"}, false},
        {{"addnode", "<name>", "S", "<userDefinedField1>", "x"}, false},
        {{"addnode", "<max>", "5", "<name>", "S", "<userDefinedField4>", "x"}, false},
        {{"addnode", "<name>", "S", "<max>"}, false},  // not paired
    };
    int read = 0, skipped = 0;
    for (const Case& c : cases) {
        for (int32_t classId : {int32_t(ClassProcess), int32_t(ClassSupply), int32_t(ClassDemand), int32_t(ClassStorage),
                                int32_t(ClassStock), int32_t(ClassMachine), int32_t(ClassController)}) {
            auto* node = Create<Node>(classId);
            LSSetString(&node->name, "S");
            Line line(c.words);
            const bool only = SymLineReadsOnlyTag(node, line.count(), line.data(), Tag_name);
            // Asked again for the same line the answer is the same (the last one is kept).
            EXPECT_EQ(only, SymLineReadsOnlyTag(node, line.count(), line.data(), Tag_name)) << classId;
            if (classId == ClassSupply) {
                EXPECT_EQ(c.onlySupplyName, only) << c.words.size() << " " << c.words.back();
            }
            const std::string before = Write(node);
            EXPECT_EQ("", Read(node, line)) << classId << " " << c.words.back();
            if (only) {
                EXPECT_EQ(before, Write(node)) << classId << " " << c.words.back();
                ++skipped;
            } else {
                ++read;
            }
        }
    }
    EXPECT_GT(skipped, 0);
    EXPECT_GT(read, 0);
}

TEST_F(SymFields, NumbersExpressionsAndRefusals) {
    auto* b = Create<SupplyBkt>(ClassSupplyBkt);
    b->used = 4;
    b->overCost = 9;
    SymResetSmallValueCount();
    const std::string summary = Read(b, Line({"addnode", "<amount>", "-3", "<min>", "0.000000005", "<max>", "Inf",
                                              "<cost>", "2*3", "<fixed>", "yes", "<overcost>", "5/0", "<storage>",
                                              "1e3", "<revenue>", "-Def"}));
    EXPECT_EQ(b->used, 4);
    EXPECT_EQ(b->min, 0);
    EXPECT_EQ(SymSmallValueCount(), 1);
    EXPECT_EQ(b->max, 1e20);
    EXPECT_EQ(b->cost, 6);
    EXPECT_EQ(b->fix, 1);
    EXPECT_EQ(b->overCost, 9);
    EXPECT_EQ(b->storage, 1000);
    EXPECT_EQ(b->revenue, -1e75);
    EXPECT_NE(summary.find("line 5 - warning: <amount> data must be positive\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("line 5 - warning: Expression evaluation error in: 5/0 is ignored.\n"), std::string::npos);

    const std::string text = Write(b);
    EXPECT_NE(text.find(" <max> +infinity"), std::string::npos) << text;
    EXPECT_NE(text.find(" <revenue> -default_infinity"), std::string::npos);
    EXPECT_NE(text.find(" <cost> 6"), std::string::npos);
    EXPECT_NE(text.find(" <fixed> True"), std::string::npos);
    EXPECT_NE(text.find(" <amount> 4"), std::string::npos);
    EXPECT_NE(text.find(" <riskCostChanged> 0"), std::string::npos);
    // A computed number goes out under its tag, as its getter gives it now: "+O -U" of 4 used
    // within 0 and infinity, then under a minimum of 10.
    EXPECT_NE(text.find(" <overunder> 0 "), std::string::npos) << text;
    b->min = 10;
    EXPECT_NE(Write(b).find(" <overunder> -6 "), std::string::npos);
    b->min = 0;

    SetSymRevenueSwitch(false);
    EXPECT_EQ(Write(b).find("<revenue>"), std::string::npos);
    SetSymRevenueSwitch(true);
}

TEST_F(SymFields, IntegersAndPositiveIntegers) {
    auto* p = Create<Period>(ClassPeriod);
    p->targetOpen = 2;
    p->julianStartDate = 10;
    const std::string summary =
        Read(p, Line({"addperiod", "<name>", "Jan", "<targetOpen>", "-3", "<targetClose>", "7.9", "<julianStartDate>",
                      "Inf", "<ignore>", "maybe"}));
    EXPECT_STREQ(p->name, "Jan");
    EXPECT_EQ(p->targetOpen, 2);
    EXPECT_EQ(p->targetClose, 7);
    EXPECT_EQ(p->julianStartDate, 10);  // Inf is out of the 32-bit range: -2147483648, refused
    EXPECT_EQ(p->ignore, 0);
    EXPECT_NE(summary.find("line 5 - warning: 271 data must be positive.\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find(std::to_string(Tag_julianStartDate) + " data must be positive."), std::string::npos);
    EXPECT_NE(Write(p).find(" <name> \"Jan\" <ignore> False <targetOpen> 2 <targetClose> 7"), std::string::npos)
        << Write(p);
}

TEST_F(SymFields, StringsIdsAndQuotes) {
    auto* n = Create<Node>(ClassSupply);
    Read(n, Line({"addnode", "<name>", "  say \"hi\" ", "<integrationId>", "undefined"}));
    EXPECT_STREQ(n->integrationId, "");
    const std::string text = Write(n);
    EXPECT_NE(text.find(" <name> \"say 'hi'\""), std::string::npos) << text;
    EXPECT_STREQ(n->name, "say 'hi'");  // read trimmed, as saves write it; the object's own text holds the apostrophe too
    EXPECT_NE(text.find(" <integrationId> \"undefined\""), std::string::npos);
}

TEST_F(SymFields, UnrecognizedTags) {
    Line line({"addperiod", "<name>", "J", "<foo>", "1", "<before>", "<bar>", "<amount>", "3"});
    SymBeginLoadMessages();
    SymSetCurrentLine(2);
    char buffer[kSymValueBufferSize];
    GetTagValue(buffer, line.count(), line.data(), Tag_name);
    const char* extra[] = {"<before>"};
    CheckUnrecognizedTags(ClassPeriod, line.count(), line.data(), extra, 1);
    SymShowLoadMessages(true);
    const std::string summary = SymLastLoadSummary();
    EXPECT_NE(summary.find("line 2 - warning: Tag <<foo>> is not recognized.\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Tag <<amount>> is not recognized."), std::string::npos);
    EXPECT_EQ(summary.find("<name>"), std::string::npos);
    EXPECT_EQ(summary.find("<before>"), std::string::npos);
    EXPECT_EQ(summary.find("<bar>"), std::string::npos);  // a suspicious value is only logged
}

}  // namespace

namespace {

// The node index against a plain map: entries made, replaced, re-keyed and removed in a random
// order, over enough keys that the table grows and its runs of neighbouring slots get long.
TEST(SymNodeIndex, AgreesWithAMapThroughInsertsRenamesAndRemovals) {
    ClearNodeIndex();
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) names.push_back("N" + std::to_string(i * 7919 % 1000));
    std::vector<Node> nodes(300);
    std::vector<std::string> keyOf(nodes.size());
    std::map<std::string, Node*> model;
    uint64_t state = 99;
    auto next = [&state](uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>((state >> 33) % n);
    };
    for (int step = 0; step < 20000; ++step) {
        const size_t k = next(nodes.size());
        Node* node = &nodes[k];
        const std::string& name = names[next(names.size())];
        switch (next(3)) {
        case 0:  // entered under a new name
            node->name = const_cast<char*>(name.c_str());
            InsertNodeIndex(node);
            model[name] = node;
            keyOf[k] = name;
            break;
        case 1:  // re-keyed: the old entry goes only when it still names this node
            if (keyOf[k].empty()) break;
            node->name = const_cast<char*>(name.c_str());
            UpdateNodeIndex(node, keyOf[k].c_str());
            if (keyOf[k] != name) {
                if (auto at = model.find(keyOf[k]); at != model.end() && at->second == node) model.erase(at);
            }
            model[name] = node;
            keyOf[k] = name;
            break;
        default:  // removed
            if (keyOf[k].empty()) break;
            RemoveNodeIndex(node);
            if (auto at = model.find(keyOf[k]); at != model.end() && at->second == node) model.erase(at);
            break;
        }
        if (step % 97 == 0 || step > 19900)
            for (const std::string& probe : names) {
                const auto at = model.find(probe);
                ASSERT_EQ(FindNodeByKey(probe.c_str(), nullptr), at != model.end() ? at->second : nullptr)
                    << "step " << step << " key " << probe;
            }
    }
    ClearNodeIndex();
    EXPECT_EQ(FindNodeByKey(names[0].c_str(), nullptr), nullptr);
}

// A node's lines set its key again and again, while other nodes come, go and move the table's
// entries about: every set of a key, the same node's as the last one or another's, after the entry
// set last was removed, moved or grown away, must leave the table as a plain map says.
TEST(SymNodeIndex, SettingAKeyAgainAgreesWithAMap) {
    ClearNodeIndex();
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("K" + std::to_string(i * 7919 % 500));
    std::vector<Node> nodes(200);
    std::vector<int> keyOf(nodes.size(), -1);  // the entry of names each node is keyed under
    std::map<std::string, Node*> model;
    uint64_t state = 7;
    auto next = [&state](uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>((state >> 33) % n);
    };
    size_t last = 0;
    auto setKey = [&](size_t k, int key) {
        const int old = keyOf[k];
        const std::string& name = names[static_cast<size_t>(key)];
        nodes[k].name = const_cast<char*>(name.c_str());
        if (old < 0) {
            InsertNodeIndex(&nodes[k]);
        } else {
            const std::string& oldName = names[static_cast<size_t>(old)];
            UpdateNodeIndex(&nodes[k], oldName.c_str());
            if (oldName != name)
                if (auto at = model.find(oldName); at != model.end() && at->second == &nodes[k]) model.erase(at);
        }
        model[name] = &nodes[k];
        keyOf[k] = key;
        last = k;
    };
    for (int step = 0; step < 20000; ++step) {
        switch (next(6)) {
        case 0: case 1: case 2:  // the last node's line again, its key unchanged
            if (keyOf[last] >= 0) setKey(last, keyOf[last]);
            break;
        case 3:  // another node takes the last node's key
            if (keyOf[last] >= 0) setKey(next(nodes.size()), keyOf[last]);
            break;
        case 4:  // another node, anywhere, under any name
            setKey(next(nodes.size()), static_cast<int>(next(names.size())));
            break;
        default: {  // a node removed (the last one a quarter of the time)
            const size_t k = next(4) == 0 ? last : next(nodes.size());
            if (keyOf[k] < 0) break;
            RemoveNodeIndex(&nodes[k]);
            const std::string& name = names[static_cast<size_t>(keyOf[k])];
            if (auto at = model.find(name); at != model.end() && at->second == &nodes[k]) model.erase(at);
            keyOf[k] = -1;
            break;
        }
        }
        if (step % 53 == 0 || step > 19950)
            for (const std::string& probe : names) {
                const auto at = model.find(probe);
                ASSERT_EQ(FindNodeByKey(probe.c_str(), nullptr), at != model.end() ? at->second : nullptr)
                    << "step " << step << " key " << probe;
            }
    }
    ClearNodeIndex();
    nodes[last].name = const_cast<char*>(names[0].c_str());
    InsertNodeIndex(&nodes[last]);  // after a clear the slot set last is gone
    EXPECT_EQ(FindNodeByKey(names[0].c_str(), nullptr), &nodes[last]);
    ClearNodeIndex();
}

TEST_F(SymFields, LookupsOfPeriodsNodesAndCommodities) {
    auto* root = Create<Root>(ClassRoot);
    auto* graph = Create<Graph>(ClassGraph);
    root->topGraph = graph;
    auto* a = Create<Node>(ClassSupply);
    auto* b = Create<Node>(ClassSupply);
    a->name = LSCopyString("A");
    b->name = LSCopyString("B");
    b->integrationId = LSCopyString("ID-B");
    a->base.base.next = &b->base.base.base;
    graph->firstNode = a;
    graph->lastNode = b;
    RebuildNodeIndex(root);
    EXPECT_EQ(FindNodeByKey("A", nullptr), a);
    EXPECT_EQ(FindNodeByKey("B", ""), nullptr);  // indexed under its id
    EXPECT_EQ(FindNodeByKey("whatever", "ID-B"), b);
    EXPECT_TRUE(NodeMatches(b, "other", "ID-B"));
    EXPECT_FALSE(NodeMatches(b, "B", "ID-X"));
    EXPECT_TRUE(NodeMatches(a, "A", "ID-X"));  // a node without an id is matched by name
    ClearNodeIndex();
    EXPECT_EQ(FindNodeByKey("A", nullptr), nullptr);

    auto* p1 = Create<Period>(ClassPeriod);
    auto* p2 = Create<Period>(ClassPeriod);
    p1->name = LSCopyString("Jan");
    p2->name = LSCopyString("Feb");
    p1->base.base.base.next = &p2->base.base.base.base;
    root->firstPeriod = p1;
    root->lastPeriod = p2;
    EXPECT_EQ(FindPeriodByExactName(root, "Feb"), p2);
    EXPECT_EQ(FindPeriodByExactName(root, "feb"), nullptr);
    EXPECT_EQ(GetPeriodByNumber(root, 1), p1);
    EXPECT_EQ(GetPeriodByNumber(root, 2), p2);
    EXPECT_EQ(GetPeriodByNumber(root, 3), nullptr);
    EXPECT_EQ(GetPeriodByNumber(root, 0), nullptr);
    root->topGraph = nullptr;
    root->firstPeriod = root->lastPeriod = nullptr;
    graph->firstNode = graph->lastNode = nullptr;
    a->base.base.next = nullptr;
    p1->base.base.base.next = nullptr;
}

}  // namespace

namespace {

TEST_F(SymFields, BucketStatusText) {
    LPIndexTableInit(LPIndexDeclaration);
    const uint32_t entries = GetLPIndexTable(ClassSupplyBkt).count;
    ASSERT_GE(entries, 4u);
    auto* b = Create<SupplyBkt>(ClassSupplyBkt);
    std::string stored(entries, '0');
    stored.replace(0, 4, "1200");
    b->base.name = LSCopyString(stored.c_str());
    EXPECT_EQ(Write(b, true).rfind(" <stat> \"12\" <amount> 0", 0), 0u) << Write(b, true);

    Read(b, Line({"addnode", "<stat>", "12"}));
    EXPECT_EQ(std::string(b->base.name), stored);
    Read(b, Line({"addnode", "<stat>", std::string(entries + 3, '7')}));
    EXPECT_EQ(std::string(b->base.name), std::string(entries, '7'));
    Read(b, Line({"addnode", "<amount>", "1"}));  // no tag: the text stays
    EXPECT_EQ(std::string(b->base.name), std::string(entries, '7'));
    // A double quote read into the text is written as an apostrophe, so the line reads back whole.
    Read(b, Line({"addnode", "<stat>", "1\"2\""}));
    EXPECT_EQ(Write(b, true).rfind(" <stat> \"1'2'\" <amount> ", 0), 0u) << Write(b, true);

    // A period has no LP entries: its text is dropped.
    auto* p = Create<Period>(ClassPeriod);
    p->base.name = LSCopyString("10");
    Read(p, Line({"addperiod", "<stat>", "1"}));
    EXPECT_EQ(p->base.name, nullptr);

    // Records of the two classes in turns: each is read as its own class says.
    for (int round = 0; round < 2; ++round) {
        Read(b, Line({"addnode", "<stat>", "3"}));
        EXPECT_EQ(std::string(b->base.name), "3" + std::string(entries - 1, '0')) << round;
        p->base.name = LSCopyString("10");
        Read(p, Line({"addperiod", "<stat>", "1"}));
        EXPECT_EQ(p->base.name, nullptr) << round;
    }
}

}  // namespace

namespace {

TEST_F(SymFields, ArcUnitRepair) {
    auto* steel = Create<Commodity>(ClassCommodity);
    steel->name = LSCopyString("Steel");
    steel->uomTable = new UOMConversionTable;
    steel->uomTable->setBaseUom("kg");
    auto* level = Create<Commodity>(ClassCommodity);
    level->name = LSCopyString("-Storage Level");
    // Without a unit table of its own a commodity's base unit is "Default_UOM", which an arc already
    // holding that text keeps.
    auto* plain = Create<Commodity>(ClassCommodity);
    plain->name = LSCopyString("Plain");
    struct Case {
        Commodity* commodity;
        const char* uom;
        const char* after;
    };
    const Case cases[] = {
        {steel, "lb", "kg"}, {steel, "Default_UOM", "kg"}, {steel, nullptr, "kg"}, {steel, "kg", "kg"},
        {level, "lb", "lb"}, {plain, "Default_UOM", "Default_UOM"}, {plain, "lb", "Default_UOM"},
        {plain, nullptr, "Default_UOM"},
    };
    for (const auto& c : cases) {
        auto* arc = Create<Arc>(ClassArc);
        arc->commodity = c.commodity;
        arc->uom = c.uom != nullptr ? LSCopyString(c.uom) : nullptr;
        EXPECT_EQ(RepairObjUom(nullptr, arc), 0);
        EXPECT_STREQ(arc->uom, c.after) << (c.uom ? c.uom : "null");
        arc->commodity = nullptr;
    }
    delete steel->uomTable;
    steel->uomTable = nullptr;
}

}  // namespace

namespace {

TEST_F(SymFields, PeriodSettingsAndCommodityLines) {
    EXPECT_EQ(GetPeriodTypeName(0), "Month");
    EXPECT_EQ(GetPeriodTypeName(1), "Day");
    EXPECT_EQ(GetPeriodTypeName(2), "Week");
    EXPECT_EQ(GetPeriodTypeName(3), "Month");

    auto* root = Create<Root>(ClassRoot);
    root->periodSize = 2;
    root->horizonEndDate = LSCopyString("2026-12-31");
    auto* steel = Create<Commodity>(ClassCommodity);
    steel->name = LSCopyString("Steel \"A\"");
    steel->family = LSCopyString("  ");
    steel->uomTable = new UOMConversionTable;
    steel->uomTable->setBaseUom("kg");
    fs::path path = fs::temp_directory_path() / ("symperiods_" + std::to_string(::getpid()) + ".sym");
    {
        auto m = CreateSaveFileManager(path.c_str());
        SymWritePeriodSettings(m.get(), root);
        SymWriteCommodity(m.get(), steel);
        EXPECT_TRUE(m->commit());
    }
    EXPECT_EQ(symtest::TakeFileText(path),
              "addroot <periodSize> \"Week\" <horizonEndDate> \"2026-12-31\"\n"
              "addroot <appServerURL> \"\"\n"
              "addcommodity <name> \"Steel 'A'\" <commodityId> \"undefined\" <planningUom> \"kg\"\n");
    delete steel->uomTable;
    steel->uomTable = nullptr;
}

// A commodity's units other than its base and "Default_UOM" follow its line, so a reload gets them back.
TEST_F(SymFields, CommodityLineIsFollowedByItsOtherUnits) {
    auto* steel = Create<Commodity>(ClassCommodity);
    steel->name = LSCopyString("Steel");
    steel->uomTable = new UOMConversionTable;
    steel->uomTable->setBaseUom("t");
    steel->uomTable->setFactors("t", 1, 1);
    steel->uomTable->setFactors("lb", 2204.5, 1);
    steel->uomTable->setFactors("kg", 1000, 1);
    auto write = [&] {
        fs::path path = fs::temp_directory_path() / ("symuoms_" + std::to_string(::getpid()) + ".sym");
        {
            auto m = CreateSaveFileManager(path.c_str());
            SymWriteCommodity(m.get(), steel);
            EXPECT_TRUE(m->commit());
        }
        return symtest::TakeFileText(path);
    };
    EXPECT_EQ(write(),
              "addcommodity <name> \"Steel\" <commodityId> \"undefined\" <planningUom> \"t\"\n"
              "addUomToCommodity <commodityName> \"Steel\" <commodityId> \"undefined\" <uom> \"kg\" <uomFactor> 1000 "
              "<planningFactor> 1\n"
              "addUomToCommodity <commodityName> \"Steel\" <commodityId> \"undefined\" <uom> \"lb\" <uomFactor> 2204.5 "
              "<planningFactor> 1\n");
    steel->commodityId = LSCopyString("7");
    steel->uomTable->setBaseUom("Default_UOM");  // empties the table down to the default: no unit lines
    EXPECT_EQ(write(), "addcommodity <name> \"Steel\" <commodityId> \"7\" <planningUom> \"Default_UOM\"\n");
    delete steel->uomTable;
    steel->uomTable = nullptr;
}

}  // namespace

namespace {

// The numeric and yes/no fields of two records of one class, row by row: the rows that differ.
std::vector<std::string> DifferingRows(const void* a, const void* b, int32_t classId) {
    std::vector<std::string> differ;
    const FieldTable& table = ClassFieldTable(classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.position < 0) continue;
        const char* x = static_cast<const char*>(a) + f.position;
        const char* y = static_cast<const char*>(b) + f.position;
        size_t size = 0;
        if (f.type == FieldType::Double || f.type == FieldType::PosDouble) size = sizeof(double);
        else if (f.type == FieldType::Integer || f.type == FieldType::PosInteger || f.type == FieldType::Multi)
            size = sizeof(int32_t);
        else if (f.type == FieldType::Boolean || f.type == FieldType::YesNo || f.type == FieldType::BooleanIgnore)
            size = 1;
        if (size != 0 && std::memcmp(x, y, size) != 0) differ.push_back(f.label != nullptr ? f.label : "?");
    }
    return differ;
}

}  // namespace

// A read that took its values from the text alone is marked exact, and applying it to another record
// of the class gives what reading the line into that record gives; whatever may differ per record
// (an expression of the current value, a refused value, a revenue bringing its cost along, a zeroed
// tiny value that is counted) marks the read inexact.
TEST_F(SymFields, AReadFromTheTextAloneIsCopiedAsReadingWouldSetIt) {
    struct Case {
        int32_t classId;
        std::vector<std::string> words;
        bool exact;
    };
    const Case cases[] = {
        {ClassArcBkt, {"addarc", "<cost>", "1.25", "<max>", "Inf", "<fixed>", "True", "<min>", "-Def"}, false},
        {ClassArcBkt, {"addarc", "<cost>", "1.25", "<max>", "+Inf", "<fixed>", "True", "<flow>", "12.5.7"}, true},
        {ClassSupplyBkt, {"addnode", "<max>", "72.98", "<cost>", "1.143", "<storagecost>", "0.2", "<storagemax>", "292"},
         true},
        {ClassDemandBkt, {"addnode", "<min>", "11.62", "<max>", "11.62"}, true},
        {ClassArcBkt, {"addarc", "<cost>", "x+1"}, false},
        {ClassArcBkt, {"addarc", "<cost>", "2*3"}, false},
        {ClassArcBkt, {"addarc", "<max>", "-4"}, false},
        {ClassArcBkt, {"addarc", "<revenue>", "5"}, false},
        {ClassArcBkt, {"addarc", "<cost>", "0.000000001"}, false},
        {ClassSupplyBkt, {"addnode", "<amount>", "-3"}, false},
        {ClassArcBkt, {"addarc", "<stat>", "1", "<cost>", "2"}, true},
    };
    for (const Case& c : cases) {
        const std::string label = c.words[1] + " " + c.words[2];
        auto* read = Create<LoadSave>(c.classId);
        auto* again = Create<LoadSave>(c.classId);
        auto* applied = Create<LoadSave>(c.classId);
        Line line(c.words);
        SymReadCopy copy;
        SymReadFields(read, line.count(), line.data(), 0, SymFieldCount(read), &copy);
        EXPECT_EQ(copy.exact, c.exact) << label;
        if (!c.exact) continue;
        Line second(c.words);
        SymReadFields(again, second.count(), second.data(), 0, SymFieldCount(again));
        SymApplyReadFields(applied, second.count(), second.data(), copy);
        EXPECT_TRUE(DifferingRows(read, applied, c.classId).empty()) << label;
        EXPECT_TRUE(DifferingRows(again, applied, c.classId).empty()) << label;
        EXPECT_GT(copy.count, 0) << label;
        // The LP status text comes along (a class with LP entries keeps its own when the line has none).
        const char* readName = reinterpret_cast<Bucket*>(read)->name;
        const char* appliedName = reinterpret_cast<Bucket*>(applied)->name;
        EXPECT_EQ(readName == nullptr, appliedName == nullptr) << label;
        if (readName != nullptr && appliedName != nullptr) {
            EXPECT_STREQ(readName, appliedName) << label;
        }
    }
}
