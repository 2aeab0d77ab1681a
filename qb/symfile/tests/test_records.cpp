// Period and commodity records read through the reader into a model made by CreateRootObject: the
// first-period takeover, periods added and deleted with every bucket list in step, the refusals,
// commodity tables, renames and deletes, plain and gzip copies, the "addcommodity" script command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/scriptcommands.h"
#include "kernel/arcs.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "symfile/filemanager.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symperiods.h"
#include "symfile/symreader.h"
#include "symfile/tests/symtest_util.h"

namespace fs = std::filesystem;

namespace {

class Records : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
    }
    void SetUp() override {
        root_ = CreateRootObject();
        SetCurrentModelRoot(root_);
        dir_ = fs::temp_directory_path() / ("symrecords_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        SetCurrentModelRoot(nullptr);
        Destroy(root_);
        SetFirstPeriodReplaceable(false);
        fs::remove_all(dir_);
    }
    static void Destroy(Root* root) {
        symtest::DestroyModel(root);
    }
    // A load into the test's root as the model load does it: the first period may be taken over.
    void LoadFile(const std::string& path) {
        SetFirstPeriodReplaceable(true);
        symtest::LoadModelFile(root_, path);
    }
    void Load(const std::string& text) {
        LoadFile(symtest::WriteModelText(dir_, text));
    }
    std::vector<std::string> Periods() const {
        std::vector<std::string> names;
        for (Period* p = root_->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            names.push_back(p->name ? p->name : "(null)");
        return names;
    }
    // The model's own commodities (not the reserved ones) as name|id|description|family, in list order.
    std::vector<std::string> Commodities() const {
        std::vector<std::string> rows;
        for (Commodity* c = root_->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next)) {
            if (c->name && c->name[0] == '-') continue;
            auto text = [](const char* t) { return std::string(t ? t : "(null)"); };
            rows.push_back(text(c->name) + "|" + text(c->commodityId) + "|" + text(c->description) + "|" +
                           text(c->family));
        }
        return rows;
    }
    std::string Summary() const { return SymLastLoadSummary(); }

    Root* root_ = nullptr;
    fs::path dir_;
};

std::string Fixture(const char* name) { return std::string(TAV_TESTDATA_DIR) + "/symfile/" + name; }

TEST_F(Records, FirstPeriodIsTakenOverOnce) {
    ASSERT_EQ(Periods(), std::vector<std::string>{"Period_1"});
    Load("addperiod <name> Jan <targetOpen> 4\n");
    EXPECT_EQ(Periods(), std::vector<std::string>{"Jan"});
    EXPECT_EQ(root_->firstPeriod->targetOpen, 4);
    EXPECT_FALSE(FirstPeriodReplaceable());
    EXPECT_EQ(Summary(), "");
}

TEST_F(Records, ByteOrderMarkFixture) {
    LoadFile(Fixture("bom.sym"));
    EXPECT_EQ(Periods(), std::vector<std::string>{"Jan"});
    EXPECT_NE(Summary().find("line 2 - warning: Unknown command \xEF\xBB\xBF" "addperiod."), std::string::npos)
        << Summary();
}

TEST_F(Records, PeriodRefusals) {
    struct Case {
        std::string text;
        const char* message;
        std::vector<std::string> periods;
    };
    const Case cases[] = {
        {"addperiod <targetOpen> 1\n", "line 1 - warning: <name> must be specified.\n", {"Period_1"}},
        {"addperiod <name> " + std::string(256, 'p') + "\n",
         "line 1 - warning: Period name must be shorter than 255 characters.\n", {"Period_1"}},
        {"addperiod <name> Jan <before> Nope\n", "line 1 - warning: Cannot find <before>, Nope.\n", {"Period_1"}},
        {"addperiod <name> Jan\naddperiod <name> Jan\n", "line 2 - warning: Period is already defined.\n", {"Jan"}},
        // Names are kept trimmed, and compared so.
        {"addperiod <name> \"Jan \"\naddperiod <name> Jan\n", "line 2 - warning: Period is already defined.\n", {"Jan"}},
        {"addperiod <name> Jan\naddperiod <name> \" Jan\"\n", "line 2 - warning: Period is already defined.\n", {"Jan"}},
        {"addperiod <name> Jan <frob> 1\n", "line 1 - warning: Tag <<frob>> is not recognized.\n", {"Jan"}},
        {"addperiod <name> Jan <targetOpen> -3\n", "line 1 - warning: 271 data must be positive.\n", {"Jan"}},
        {"deleteperiod Period_1\n", "line 1 - warning: Cannot delete last period.\n", {"Period_1"}},
        {"deleteperiod Nope\n", "line 1 - warning: Cannot delete period because period Nope is not found.\n",
         {"Period_1"}},
        // A name "addperiod" would refuse on reload is refused by "renameperiod" too.
        {"renameperiod Period_1 " + std::string(256, 'p') + "\nrenameperiod Period_1 " + std::string(255, 'q') + "\n",
         "line 1 - warning: Period name must be shorter than 255 characters.\n", {std::string(255, 'q')}},
        {"renameperiod Period_1 \"  \"\n", "line 1 - warning: Period name is empty.\n", {"Period_1"}},
        // A double quote is kept as the single quote a save writes: "a\"b" beside "a'b" is refused.
        {"addperiod <name> a'b\naddperiod <name> a\"b\n", "line 2 - warning: Period is already defined.\n", {"a'b"}},
        {"addperiod <name> a'b\naddperiod <name> Jan\nrenameperiod Jan a\"b\n",
         "line 3 - warning: New period name a\"b is a duplicate.\n", {"a'b", "Jan"}},
        {"renameperiod Period_1 x\"y\"\n", "", {"x'y'"}},
        // The first line takes the default period over; the second makes another of that name.
        {"addperiod <name> Period_1 <targetOpen> 1\naddperiod <name> Period_1\n", "", {"Period_1", "Period_1"}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Load(c.text);
        EXPECT_NE(Summary().find(c.message), std::string::npos) << c.text << "\n" << Summary();
        EXPECT_EQ(Periods(), c.periods) << c.text;
    }
}

// Period names are kept trimmed, as a save writes them: a name with blanks around it, in "addperiod",
// "renameperiod" or a bucket line's "<period>", stands for its trimmed self.
TEST_F(Records, PeriodNamesAreKeptTrimmed) {
    Load("addperiod <name> \" Jan \"\naddperiod <name> Feb\naddperiod <name> \"Mar \"\n"
         "renameperiod Feb \" Apr\"\n"
         "addnode <type> Supply <name> S <period> \"Jan \" <max> 1\n"
         "addnode <type> Supply <name> S <period> Apr <max> 2\n"
         "addnode <type> Supply <name> S <period> \" Mar\" <max> 3\n");
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(Periods(), (std::vector<std::string>{"Jan", "Apr", "Mar"}));
    Node* s = root_->topGraph->firstNode;
    ASSERT_NE(s, nullptr);
    std::vector<double> max;
    for (Bucket* b = s->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        max.push_back(reinterpret_cast<SupplyBkt*>(b)->max);
    EXPECT_EQ(max, (std::vector<double>{1, 2, 3}));
}

// Bucket lines find their period by name after the period list changed within the same load: a
// period put before another, a rename, a deletion, and periods added after the nodes. Each value
// lands in the bucket of its period's position, and the positions the periods carry follow the list.
TEST_F(Records, BucketLinesFindPeriodsAfterListEdits) {
    Load("addperiod <name> A\naddperiod <name> B\naddperiod <name> C\n"
         "addnode <type> Supply <name> S <period> C <max> 3\n"
         "addperiod <name> X <before> B\n"
         "addnode <type> Supply <name> S <period> X <max> 9\n"
         "renameperiod C Z\n"
         "addnode <type> Supply <name> S <period> Z <max> 4\n"
         "addnode <type> Supply <name> S <period> C <max> 99\n"
         "deleteperiod A\n"
         "addnode <type> Supply <name> S <period> B <max> 2\n"
         "addperiod <name> E\n"
         "addnode <type> Supply <name> S <period> E <max> 5\n");
    EXPECT_EQ(Periods(), (std::vector<std::string>{"X", "B", "Z", "E"}));
    uint32_t k = 0;
    for (Period* p = root_->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next), ++k)
        EXPECT_EQ(p->ordinal, k) << p->name;
    Node* s = root_->topGraph->firstNode;
    ASSERT_NE(s, nullptr);
    std::vector<double> max;
    for (Bucket* b = s->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        max.push_back(reinterpret_cast<SupplyBkt*>(b)->max);
    ASSERT_EQ(max.size(), 4u);
    EXPECT_EQ(max[0], 9);
    EXPECT_EQ(max[1], 2);
    EXPECT_EQ(max[2], 4);
    EXPECT_EQ(max[3], 5);
    EXPECT_NE(Summary().find("line 9 - warning: Cannot find <period>, C."), std::string::npos) << Summary();
}

// Bucket lines usually name the periods in turn (the index tries the next one first); lines out of
// turn, repeated and after periods appended to the index find theirs all the same.
TEST_F(Records, BucketLinesInAndOutOfTurnFindTheirPeriods) {
    std::string text = "addperiod <name> A\naddperiod <name> B\naddperiod <name> C\n";
    for (const char* line : {"A 1", "B 2", "C 3", "C 30", "A 10", "A 11", "B 20"})
        text += std::string("addnode <type> Supply <name> S <period> ") + line[0] + " <max> " + (line + 2) + "\n";
    text += "addperiod <name> D\naddnode <type> Supply <name> S <period> D <max> 4\n"
            "addnode <type> Supply <name> S <period> C <max> 33\naddnode <type> Supply <name> S <period> D <max> 44\n";
    Load(text);
    EXPECT_EQ(Summary(), "");
    Node* s = root_->topGraph->firstNode;
    ASSERT_NE(s, nullptr);
    std::vector<double> max;
    for (Bucket* b = s->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        max.push_back(reinterpret_cast<SupplyBkt*>(b)->max);
    EXPECT_EQ(max, (std::vector<double>{11, 20, 33, 44}));
}

TEST_F(Records, CommodityNameLimit) {
    Load("addcommodity <name> " + std::string(255, 'c') + "\naddcommodity <name> " + std::string(256, 'd') +
         "\naddcommodity <name> never\n");
    EXPECT_EQ(Commodities(), std::vector<std::string>{std::string(255, 'c') + "|(null)||"});
    EXPECT_NE(Summary().find("line 2 - error: Commodity name must be shorter than 255 characters.\n"),
              std::string::npos)
        << Summary();
}

TEST_F(Records, CommodityTableStopsAtTheWrongRow) {
    LoadFile(Fixture("table_columns.sym"));
    EXPECT_EQ(Commodities(), std::vector<std::string>{"A|17||"});
    EXPECT_NE(Summary().find("line 3 - error: Wrong number of columns.\n"), std::string::npos) << Summary();
}

TEST_F(Records, CommodityUpdatesRenamesAndDeletes) {
    Load("addcommodity <name> \" Steel \" <commodityId> 17 <description> D1 <family> F1\n"
         "addcommodity <name> Other <commodityId> 17 <description> D2\n"  // found by its id: updated
         "addcommodity <name> Wood <similarto> Nothing\n"
         "addcommodity <name> \"  \"\n"
         "addcommodity <name> Copper\n"
         "renamecommodity Wood Timber\n"
         "renamecommodity Timber Copper\n"
         "renamecommodity Nope X\n"
         "deletecommodity Nope\n"
         "deletecommodity \"-Storage Level\"\n"
         "DeleteCommodity Timber\n"
         "deletecommodity a b c\n");
    // A commodity without a name is refused: it could not be saved and loaded again.
    EXPECT_EQ(Commodities(), (std::vector<std::string>{"Copper|(null)||", "Steel|17|D2|F1"}));
    const std::string s = Summary();
    EXPECT_NE(s.find("line 3 - warning: Cannot find <similarto>, Nothing.\n"), std::string::npos) << s;
    EXPECT_NE(s.find("line 4 - warning: Commodity name is empty.\n"), std::string::npos) << s;
    EXPECT_NE(s.find("line 7 - warning: New commodity name Copper is a duplicate.\n"), std::string::npos);
    EXPECT_NE(s.find("line 8 - warning: Cannot find Commodity, Nope.\n"), std::string::npos);
    EXPECT_NE(s.find("line 9 - warning: Cannot find Commodity, Nope.\n"), std::string::npos);
    EXPECT_NE(s.find("line 10 - warning: Cannot find Commodity, -Storage Level.\n"), std::string::npos);
    EXPECT_NE(s.find("line 12 - warning: Wrong number of arguments for deletecommodity. They will be ignored.\n"),
              std::string::npos);
    EXPECT_NE(FindCommodityIn(root_, "-Storage Level", nullptr), nullptr);
}

TEST_F(Records, ReservedCommodityNamesStayTheModels) {
    Load("addcommodity <name> Steel <commodityId> C9\n"
         "addcommodity <name> \"-Promotions\" <commodityId> X1 <description> D\n"
         "addcommodity <name> \"-Storage Level\" <description> D\n"
         "renamecommodity Steel \"-Storage Level\" C9\n"
         "addnode <type> Storage <name> Store\n"
         "addnode <type> Monitor <name> Mon\n"
         "addattach <node> Store <commodity> Steel <commodityId> C9 <in> True\n"
         "addattach <node> Mon <commodity> \"-Storage Level\" <in> True\n"
         "addarc <commodity> \"-Storage Level\" <from> Store <to> Mon\n"
         "addcommodity <name> Level <similarto> \"-Storage Level\"\n");
    // Neither a second commodity of a reserved name nor a commodity renamed to one: either would
    // count as reserved and could never be deleted or renamed again.
    // Nor does a commodity take over the storage levels' links as a network of its own.
    EXPECT_EQ(Commodities(), (std::vector<std::string>{"Level|(null)||", "Steel|C9||"}));
    EXPECT_EQ(FindNodeByName(root_->topGraph, "Store_Level", nullptr), nullptr);
    EXPECT_EQ(FindNodeByName(root_->topGraph, "Mon_Level", nullptr), nullptr);
    for (const char* reserved : {"-Promotions", "-Storage Level"}) {
        int named = 0;
        for (Commodity* c = root_->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next))
            named += c->name && std::strcmp(c->name, reserved) == 0;
        EXPECT_EQ(named, 1) << reserved;
    }
    const std::string s = Summary();
    EXPECT_NE(s.find("line 2 - warning: Commodity name -Promotions is reserved.\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("line 3 - "), std::string::npos) << s;
    EXPECT_NE(s.find("line 4 - warning: New commodity name -Storage Level is a duplicate.\n"), std::string::npos) << s;
    EXPECT_NE(s.find("line 10 - warning: Cannot find <similarto>, -Storage Level.\n"), std::string::npos) << s;
    Commodity* level = FindCommodityIn(root_, "-Storage Level", nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->description, "-Storage Level");
}

TEST_F(Records, PlainAndGzipLoadTheSameModel) {
    LoadFile(Fixture("model.sym"));
    const auto periods = Periods();
    const auto commodities = Commodities();
    const std::string summary = Summary();
    TearDown();
    SetUp();
    LoadFile(Fixture("model.sym.gz"));
    EXPECT_EQ(Periods(), periods);
    EXPECT_EQ(Commodities(), commodities);
    EXPECT_EQ(periods, std::vector<std::string>{"Jan"});
    EXPECT_EQ(commodities, (std::vector<std::string>{"Timber|(null)|Pine, dried|", "Copper|(null)|Cathode \"A\"|Metals",
                                                     "Steel|17|Rolled steel, 2mm|Metals"}));
    // The old tag <phase> arrives as <period>, which a commodity does not know.
    EXPECT_NE(Summary().find("line 11 - warning: Tag <<period>> is not recognized.\n"), std::string::npos) << Summary();
    EXPECT_EQ(Summary().substr(Summary().find("\n\n")), summary.substr(summary.find("\n\n")));
}

}  // namespace

namespace {

// The node of the top graph with the name, or null.
Node* TopNode(Root* root, const char* name) {
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (n->name && std::string(n->name) == name) return n;
    return nullptr;
}

int TopNodeCount(Root* root) {
    int count = 0;
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) ++count;
    return count;
}

}  // namespace

TEST_F(Records, NodeFixtureCreatesAndUpdatesNodes) {
    LoadFile(Fixture("nodes.sym"));
    EXPECT_EQ(Summary(), "");
    ASSERT_EQ(TopNodeCount(root_), 2);
    Node* s1 = TopNode(root_, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->base.base.base.classId, ClassSupply);
    EXPECT_EQ(s1->x, 10);
    EXPECT_EQ(s1->y, 20);
    EXPECT_STREQ(s1->integrationId, "");
    int buckets = 0;
    for (Bucket* b = s1->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next), ++buckets) {
        auto* bucket = reinterpret_cast<SupplyBkt*>(b);
        EXPECT_EQ(bucket->max, 50);
        EXPECT_EQ(bucket->min, 5);  // the second line changed the same node
        EXPECT_NE(b->base.flags & 0x800u, 0u);
    }
    EXPECT_EQ(buckets, 1);
    Node* d1 = TopNode(root_, "D1");
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(d1->base.base.base.classId, ClassDemand);
    EXPECT_EQ(d1->x, -3);
    EXPECT_STREQ(d1->integrationId, "");  // "undefined" means none
}

TEST_F(Records, NodeRefusals) {
    struct Case {
        std::string text;
        const char* message;
        int nodes;
    };
    const std::string longName(256, 'n');
    const Case cases[] = {
        {"addnode <type> Supply <name> S1 <period> P9 <max> 50\n", "line 1 - warning: Cannot find <period>, P9.\n", 1},
        {"addnode <type> Node <name> N1\n", "line 1 - warning: Cannot load type \"Node\".\n", 0},
        {"addnode <type> Widget <name> N1\n", "line 1 - warning: Cannot find <type>, Widget.\n", 0},
        {"addnode <name> N1\n", "line 1 - warning: <type> must be specified.\n", 0},
        {"addnode <type> Supply\n", "line 1 - warning: <name> must be specified.\n", 0},
        {"addnode <type> Block <name> B1\n", "line 1 - warning: Cannot create block node without substructure.\n", 0},
        {"addnode <type> Supply <name> " + longName + "\naddnode <type> Supply <name> After\n",
         "line 1 - error: Node name must be less than 255 characters.\n", 0},
        {"addnode <type> Supply <name> S1 <periodIndex> 1\n",
         "line 1 - error: The <periodIndex> tag is only valid while importing.\n", 1},
        {"addnode <type> Supply <name> S1 <bogus> 1\n", "Tag <<bogus>> is not recognized.", 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Load(c.text);
        EXPECT_NE(Summary().find(c.message), std::string::npos) << c.text << "\n" << Summary();
        EXPECT_EQ(TopNodeCount(root_), c.nodes) << c.text;
    }
}

TEST_F(Records, NodeNameOf255CharactersIsAccepted) {
    const std::string name(255, 'n');
    Load("addnode <type> Supply <name> " + name + " <max> 7\n");
    EXPECT_EQ(Summary(), "");
    Node* node = TopNode(root_, name.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(node->firstBucket)->max, 7);
}

TEST_F(Records, UnknownPeriodLeavesBucketsButSetsOwnFields) {
    Load("addnode <type> Supply <name> S1 <max> 3\naddnode <type> Supply <name> S1 <x> 4 <period> P9 <max> 50\n");
    Node* s1 = TopNode(root_, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->x, 4);
    EXPECT_EQ(reinterpret_cast<SupplyBkt*>(s1->firstBucket)->max, 3);
}

namespace {

LoadSave* H(void* object) { return static_cast<LoadSave*>(object); }

// The value that tells a bucket's period apart in the multi-period tests.
double Marker(Bucket* b) {
    switch (reinterpret_cast<LoadSave*>(b)->classId) {
        case ClassSupplyBkt: return reinterpret_cast<SupplyBkt*>(b)->max;
        case ClassArcBkt: return reinterpret_cast<ArcBkt*>(b)->max;
        case ClassPALinkBkt: return reinterpret_cast<PALinkBkt*>(b)->quantityRate;
        case ClassCurrencyBkt: return reinterpret_cast<CurrencyBkt*>(b)->rate;
        default: return -1;
    }
}

void SetMarkers(LoadSave* currency) {
    BucketList list;
    ASSERT_TRUE(GetBucketList(currency, &list));
    double k = 1;
    for (Bucket* b = *list.first; b; b = reinterpret_cast<Bucket*>(b->base.base.next), k += 1)
        reinterpret_cast<CurrencyBkt*>(b)->rate = k;
}

// An owner's bucket list as markers, after checking its links both ways, its ends, the owner
// references and that the current bucket is the one of the root's current period.
std::vector<double> CheckedMarkers(Root* root, LoadSave* owner) {
    BucketList list;
    EXPECT_TRUE(GetBucketList(owner, &list));
    std::vector<double> out;
    Bucket* prev = nullptr;
    bool currentSeen = false;
    for (Bucket* b = *list.first; b; prev = b, b = reinterpret_cast<Bucket*>(b->base.base.next)) {
        EXPECT_EQ(reinterpret_cast<Bucket*>(b->base.base.prev), prev);
        EXPECT_EQ(b->owner, owner);
        if (b == *list.current) {
            currentSeen = true;
            EXPECT_EQ(out.size(), root->currentPeriodIndex);
        }
        out.push_back(Marker(b));
    }
    EXPECT_EQ(*list.last, prev);
    EXPECT_TRUE(currentSeen);
    return out;
}

}  // namespace

TEST_F(Records, PeriodsAddedAndDeletedKeepEveryBucketListInStep) {
    LoadFile(Fixture("periods/base.sym"));
    ASSERT_EQ(Summary(), "");
    ASSERT_EQ(Periods(), (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr"}));
    EXPECT_EQ(root_->firstPeriod->julianStartDate, 100);
    EXPECT_EQ(GetPeriodAt(1)->targetOpen, 2);
    EXPECT_EQ(GetPeriodAt(2)->ignore, 1);
    EXPECT_EQ(GetPeriodAt(3)->targetClose, 4);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(GetPeriodAt(k)->ordinal, k);
    // The taken-over first period stays current while Jan goes before it; its index follows.
    EXPECT_STREQ(root_->currentPeriod->name, "Feb");
    EXPECT_EQ(root_->currentPeriodIndex, 1u);

    Node* s = TopNode(root_, "S");
    Node* p = TopNode(root_, "P");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(p, nullptr);
    Commodity* steel = FindCommodityIn(root_, "Steel", nullptr);
    ASSERT_NE(steel, nullptr);
    Arc* arc = FindArc(s, p, steel);
    ASSERT_NE(arc, nullptr);
    AttachLink* to = arc->toLink;
    ASSERT_EQ(H(to)->classId, ClassPALink);
    const std::vector<double> loaded = {1, 2, 3, 4};
    for (LoadSave* o : {H(s), H(arc), H(to)}) EXPECT_EQ(CheckedMarkers(root_, o), loaded);
    // A currency made by hand (its records are read in the unit and currency tests).
    auto* currency = CreateObjectAs<Currency>(ClassCurrency);
    InsertLinkBefore(reinterpret_cast<LoadSave**>(&root_->currencyLast), reinterpret_cast<LoadSave**>(&root_->currencyFirst),
                     H(currency), nullptr);
    SetMarkers(H(currency));
    auto* view = CreateObjectAs<View>(ClassView);  // one entry per period from the start
    InsertLinkBefore(reinterpret_cast<LoadSave**>(&root_->viewLast), reinterpret_cast<LoadSave**>(&root_->viewFirst),
                     H(view), nullptr);
    MakePeriodCurrent(GetPeriodAt(2));  // Mar, deleted by the edits

    LoadFile(Fixture("periods/edit.sym"));
    EXPECT_EQ(Periods(), (std::vector<std::string>{"Dec", "Jan", "February", "Apr", "May"}));
    EXPECT_EQ(root_->periodCount, 5u);
    EXPECT_EQ(root_->currentPeriod, GetPeriodAt(2));
    EXPECT_EQ(root_->currentPeriodIndex, 2u);
    EXPECT_EQ(root_->firstPeriod->julianStartDate, 0);  // a new period has its own fields
    EXPECT_EQ(GetPeriodAt(1)->julianStartDate, 100);
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(GetPeriodAt(k)->ordinal, k);
    // The new first period copies the old first one, the appended one the old last; Mar is gone.
    const std::vector<double> want = {1, 1, 2, 4, 4};
    EXPECT_EQ(CheckedMarkers(root_, H(s)), want);
    EXPECT_EQ(CheckedMarkers(root_, H(arc)), want);
    EXPECT_EQ(CheckedMarkers(root_, H(to)), want);
    EXPECT_EQ(CheckedMarkers(root_, H(currency)), want);
    EXPECT_EQ(CheckedMarkers(root_, H(p)).size(), 5u);
    Node* d = TopNode(root_, "D");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CheckedMarkers(root_, H(d)).size(), 5u);
    // The view keeps one entry per period: the deleted period's went, the new ones came.
    std::vector<std::string> entries;
    for (PSkeleton* e = view->skeletonFirst; e; e = reinterpret_cast<PSkeleton*>(reinterpret_cast<Link*>(e)->next))
        entries.push_back(e->period->name);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Apr", "Dec", "February", "Jan", "May"}));
    const std::string summary = Summary();
    EXPECT_NE(summary.find("line 6 - warning: Cannot find Period, Nope.\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("line 7 - warning: New period name Apr is a duplicate.\n"), std::string::npos);
    EXPECT_NE(summary.find("line 8 - warning: Period is already defined.\n"), std::string::npos);
}

TEST_F(Records, AddCommodityScriptCommandRunsTheRecordHandler) {
    RegisterCommodityScriptCommands();
    // The words arrive unsorted and with a repeated tag, as typed on the console.
    std::vector<std::string> text = {"addcommodity", "<family>", "F", "<name>", "Tin",
                                     "<description>", "first", "<description>", "last"};
    std::vector<char*> words;
    for (auto& w : text) words.push_back(w.data());
    EXPECT_EQ(FExecute(4, static_cast<int>(words.size()), words.data()), 1);
    EXPECT_EQ(Commodities(), std::vector<std::string>{"Tin|(null)|last|F"});
    std::string longName(256, 't');
    std::vector<char*> tooLong = {text[0].data(), text[3].data(), longName.data()};
    EXPECT_EQ(ExecAddCommodity(nullptr, 3, tooLong.data()), 0);
    EXPECT_EQ(Commodities().size(), 1u);
}

// "deletenode", "renamenode" and "deletearc" find the first node of the graph that matches, by id
// where both have one, else by name; a load keeps its node index through such deletions.
TEST_F(Records, DeleteAndRenameLinesFindTheFirstMatchingNode) {
    const std::string model =
        "addperiod <name> P1\naddcommodity <name> Steel\n"
        "addnode <type> Supply <name> A <x> 1 <y> 1\n"
        "addnode <type> Supply <name> B <integrationId> I1 <x> 1 <y> 1\n"
        "addnode <type> Supply <name> B <integrationId> I2 <x> 1 <y> 1\n"
        "addnode <type> Demand <name> D <x> 1 <y> 1\n"
        "addattach <node> A <commodity> Steel <in> False\n"
        "addattach <node> D <commodity> Steel <in> True\n"
        "addarc <commodity> Steel <from> A <to> D\n";
    struct Case {
        const char* lines;
        const char* nodes;    // name|id of the top graph's nodes after the load
        const char* message;  // in the load's summary, or empty for none
    };
    // The graph lists the newest node first.
    const Case cases[] = {
        {"deletenode A\n", "D| B|I2 B|I1", ""},
        {"deletenode B\n", "D| B|I1 A|", ""},
        {"deletenode B I2\n", "D| B|I1 A|", ""},
        {"deletenode A I1\n", "D| B|I2 A|", ""},
        {"deletenode A I3\n", "D| B|I2 B|I1", ""},
        {"deletenode X I1\n", "D| B|I2 A|", ""},
        {"deletenode I1\n", "D| B|I2 B|I1 A|", "Cannot delete node because node I1 is not found."},
        {"deletenode A\ndeletenode A\n", "D| B|I2 B|I1", "Cannot delete node because node A is not found."},
        {"renamenode A B\n", "D| B|I2 B|I1 A|", "Cannot rename node because new name B already exists."},
        {"renamenode B C I2\n", "D| C|I2 B|I1 A|", ""},
        {"renamenode A E\ndeletenode E\nrenamenode D A\n", "A| B|I2 B|I1", ""},
        {"deletearc A D Steel\ndeletenode A\n", "D| B|I2 B|I1", ""},
        {"deletearc A D Steel\ndeletearc A D Steel\n", "D| B|I2 B|I1 A|",
         "Cannot delete arc because arc is not found."},
        {"deletearc Q D Steel\n", "D| B|I2 B|I1 A|", "Cannot delete arc because <fromNode> Q is not found."},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Load(model + c.lines);
        std::string nodes;
        for (Node* n = root_->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            nodes += std::string(nodes.empty() ? "" : " ") + (n->name ? n->name : "") + "|" +
                     (n->integrationId ? n->integrationId : "");
        EXPECT_EQ(nodes, c.nodes) << c.lines;
        if (*c.message == 0)
            EXPECT_EQ(Summary(), "") << c.lines;
        else
            EXPECT_NE(Summary().find(c.message), std::string::npos) << c.lines << "\n" << Summary();
    }
    // A node of the top graph and an arc between two such nodes go without the index being built
    // again: the handler takes their entries out itself.
    for (const char* lines : {"deletenode D\n", "deletearc A D Steel\n"}) {
        TearDown();
        SetUp();
        Load(std::string("addperiod <name> P1\naddcommodity <name> Steel\n"
                         "addnode <type> Supply <name> A\naddnode <type> Demand <name> D\n"
                         "addattach <node> A <commodity> Steel <in> False\n"
                         "addattach <node> D <commodity> Steel <in> True\naddarc <commodity> Steel <from> A <to> D\n") +
             lines);
        EXPECT_EQ(Summary(), "") << lines;
        EXPECT_TRUE(SymNodeIndexKept()) << lines;
    }
}
