// The query builders over kernel-built models: row order of tables, the shown periods of
// multi-period rows, the links of process and multi-commodity queries, the field lookup behind the
// change handler, the limit and the saved window positions; every record is released again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "kernel/associations.h"
#include "kernel/fields.h"
#include "kernel/periods.h"
#include "kernel/walkers.h"
#include "kernel/queries.h"
#include "kernel/tagtable.h"

namespace {

std::vector<QueryCell*> g_refreshed;
void CountRefresh(QueryCell* cell) { g_refreshed.push_back(cell); }

class QueriesTest : public BlockModelFixture {
protected:
    void SetUp() override {
        BlockModelFixture::SetUp();
        AppendPeriods(2);  // three periods
        QueryHooks() = QueryWindowHooks{};
        g_refreshed.clear();
    }
    void TearDown() override {
        FreeAllQueries(root);
        QueryHooks() = QueryWindowHooks{};
        BlockModelFixture::TearDown();
    }
    static std::vector<LoadSave*> Rows(LoadSave* head) {
        std::vector<LoadSave*> rows;
        for (LoadSave* r = head; r; r = reinterpret_cast<Link*>(r)->next) rows.push_back(r);
        return rows;
    }
    static LoadSave* ObjectOf(LoadSave* row) { return reinterpret_cast<QueryNatural*>(row)->queryObject; }
    static std::string NameOf(LoadSave* row) { return reinterpret_cast<Node*>(ObjectOf(row))->name; }
    void ShowPeriods(std::initializer_list<bool> shown) {
        Period* p = root->firstPeriod;
        for (bool on : shown) {
            p->base.base.flags = on ? (p->base.base.flags | ObjFlagSelected) : (p->base.base.flags & ~ObjFlagSelected);
            p = reinterpret_cast<Period*>(p->base.base.base.next);
        }
    }
    static Bucket* BucketAt(LoadSave* owner, int k) {
        BucketList list{};
        EXPECT_TRUE(GetBucketList(owner, &list));
        Bucket* b = *list.first;
        while (k-- > 0 && b) b = reinterpret_cast<Bucket*>(b->base.base.next);
        return b;
    }
    AttachLink* LinkTo(Node* node, Commodity* c, uint8_t direction, int32_t linkClass) {
        return AddNodeAttachLink(node, FindAttach(root, c, direction), linkClass);
    }
    // A node of the class with two input links (Iron, Coal) and one output link (Steel).
    Node* ThreeLinkNode(int32_t classId, int32_t linkClass, const char* name) {
        Node* n = Place(classId, name, 0, 0);
        if (!iron) iron = NewCommodity("Iron");
        if (!coal) coal = NewCommodity("Coal");
        LinkTo(n, steel, AttachOutput, linkClass);
        LinkTo(n, iron, AttachInput, linkClass);
        LinkTo(n, coal, AttachInput, linkClass);
        return n;
    }
    Commodity* iron = nullptr;
    Commodity* coal = nullptr;
};

TEST_F(QueriesTest, ATableListsNodesByNameInByteOrderWithoutPeriodColumn) {
    std::vector<LoadSave*> chain{Hdr(Place(ClassSupply, "b", 0, 0)), Hdr(Place(ClassSupply, "A", 0, 0)),
                                 Hdr(Place(ClassSupply, "a", 0, 0))};
    QueryTable* t = CreateQueryTable(chain);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(3, t->rowCount);
    std::vector<std::string> names;
    for (LoadSave* r : Rows(t->rowHead)) names.push_back(NameOf(r));
    EXPECT_EQ((std::vector<std::string>{"A", "a", "b"}), names);
    EXPECT_EQ(-1, t->periodIndex);
    int i = 0;
    for (LoadSave* r : Rows(t->rowHead)) {
        auto* row = reinterpret_cast<QuerySingle*>(r);
        EXPECT_EQ(row->base.cells, t->rowCells[i++]);
        EXPECT_EQ(t->columnCount, row->base.cellCount);
        int periodCells = 0;
        for (int32_t k = 0; k < row->base.cellCount; ++k)
            if (row->base.cells[k].field && row->base.cells[k].field->tag == Tag_period) {
                ++periodCells;
                EXPECT_TRUE(row->base.cells[k].suppressed);
                // A lookup never returns a suppressed cell.
                auto* obj = static_cast<LoadSave*>(row->base.cells[k].cellObject);
                const int32_t at = row->base.cells[k].field->position;
                if (at >= 0) {
                    EXPECT_EQ(nullptr, GetQueryField(Hdr(t), obj, reinterpret_cast<char*>(obj) + at));
                }
            }
        EXPECT_GT(periodCells, 0);
    }
    DeleteQueryTree(Hdr(t));
}

TEST_F(QueriesTest, ATableListsUnnamedArcsFirstByCommodity) {
    Commodity* zinc = NewCommodity("Zinc");
    Commodity* alum = NewCommodity("Alum");
    Node* s = Place(ClassSupply, "S", 0, 0);
    Node* d = Place(ClassDemand, "D", 0, 0);
    Arc* named = Connect(s, d);
    named->name = OwnedString("x");
    Arc* z = Connect(s, d, zinc);
    Arc* a = Connect(s, d, alum);
    std::vector<LoadSave*> chain{Hdr(named), Hdr(z), Hdr(a)};
    QueryTable* t = CreateQueryTable(chain);
    ASSERT_NE(nullptr, t);
    std::vector<LoadSave*> objects;
    for (LoadSave* r : Rows(t->rowHead)) objects.push_back(ObjectOf(r));
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(a), Hdr(z), Hdr(named)}), objects);
    Arc* pair[2] = {a, a};
    EXPECT_EQ(0, CompareArcsForQuery(&pair[0], &pair[1]));
    DeleteQueryTree(Hdr(t));
    // An empty chain gives no table.
    std::vector<LoadSave*> none;
    EXPECT_EQ(nullptr, CreateQueryTable(none));
}

TEST_F(QueriesTest, MultiPeriodRowsFollowTheShownPeriods) {
    Node* n = Place(ClassSupply, "N", 0, 0);
    struct Case {
        std::vector<bool> shown;
        std::vector<int> buckets;
    } cases[] = {{{true, true, true}, {0, 1, 2}}, {{false, false, true}, {2}}, {{true, false, true}, {0, 2}}};
    for (const Case& c : cases) {
        ShowPeriods({c.shown[0], c.shown[1], c.shown[2]});
        auto* q = CreateObjectAs<QueryMulti>(ClassQueryMulti);
        q->baseQuery = Hdr(CreateQueryNatural(Hdr(n)));
        ASSERT_EQ(q, BuildMultiPeriodRows(Hdr(n), q));
        std::vector<LoadSave*> got, want;
        for (LoadSave* r : Rows(q->base.rowHead)) got.push_back(ObjectOf(r));
        for (int k : c.buckets) want.push_back(Hdr(BucketAt(Hdr(n), k)));
        EXPECT_EQ(want, got);
        EXPECT_EQ(static_cast<int32_t>(want.size()), q->base.rowCount);
        // A bucket's field is found in its row; the node's in the base part.
        Bucket* first = BucketAt(Hdr(n), c.buckets[0]);
        LoadSave* row = q->base.rowHead;
        auto* cells = reinterpret_cast<QueryNatural*>(row)->cells;
        int32_t k = 0;
        while (!(cells[k].field->position >= 0 && cells[k].field->type != FieldType::None && !cells[k].field->hidden))
            ++k;
        EXPECT_EQ(&cells[k], GetQueryField(Hdr(q), Hdr(first), reinterpret_cast<char*>(first) + cells[k].field->position));
        // Rebuilt rows replace the old ones.
        RemoveQueryRows(Hdr(q));
        EXPECT_EQ(nullptr, q->base.rowHead);
        ASSERT_EQ(q, BuildMultiPeriodRows(Hdr(n), q));
        EXPECT_EQ(static_cast<int32_t>(want.size()), q->base.rowCount);
        DeleteQueryTree(Hdr(q));
    }
    // No shown period: the query is deleted.
    ShowPeriods({false, false, false});
    auto* q = CreateObjectAs<QueryMulti>(ClassQueryMulti);
    q->baseQuery = Hdr(CreateQueryNatural(Hdr(n)));
    EXPECT_EQ(nullptr, BuildMultiPeriodRows(Hdr(n), q));
}

TEST_F(QueriesTest, ProcessQueriesShowTheLinksOfTheirDirection) {
    struct Case {
        int32_t nodeClass, linkClass;
        int rows;
    } cases[] = {{ClassBlender, ClassBlenderLink, 2}, {ClassSeparator, ClassSeparatorLink, 1}, {ClassProcess, ClassPALink, 3}};
    for (const Case& c : cases) {
        Node* n = ThreeLinkNode(c.nodeClass, c.linkClass, "P");
        // Put the output link first to see the sort.
        AttachLink* out = FindNodeAttachLink(n, FindAttach(root, steel, AttachOutput));
        UnlinkLink(reinterpret_cast<LoadSave**>(&n->attachFirst), reinterpret_cast<LoadSave**>(&n->attachLast), Hdr(out));
        PushFrontLink(reinterpret_cast<LoadSave**>(&n->attachFirst), reinterpret_cast<LoadSave**>(&n->attachLast), Hdr(out));
        QueryProcess* q = CreateQueryProcess(n);
        ASSERT_NE(nullptr, q) << c.nodeClass;
        EXPECT_EQ(c.rows, q->base.rowCount);
        EXPECT_EQ(Hdr(n), ObjectOf(q->baseQuery));
        // The node keeps the order: inputs (Coal, Iron) before the output.
        std::vector<uint8_t> directions;
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            directions.push_back(l->attach->direction);
        EXPECT_EQ((std::vector<uint8_t>{AttachInput, AttachInput, AttachOutput}), directions);
        for (LoadSave* r : Rows(q->base.rowHead)) EXPECT_TRUE(ObjIsA(ObjectOf(r), c.linkClass));
        DeleteQueryTree(Hdr(q));
    }
    // A Separator without output links gives nothing.
    Node* lone = Place(ClassSeparator, "L", 0, 0);
    LinkTo(lone, steel, AttachInput, ClassSeparatorLink);
    EXPECT_EQ(nullptr, CreateQueryProcess(lone));
}

TEST_F(QueriesTest, MultiCommodityRowsPairNodeAndLinkBuckets) {
    Node* n = ThreeLinkNode(ClassBlender, ClassBlenderLink, "B");
    ShowPeriods({true, false, true});
    QueryMultiPeriodMultiCommodity* q = CreateQueryMultiCommodity(n);
    ASSERT_NE(nullptr, q);
    ASSERT_EQ(2, q->linkCount);  // the inputs only
    EXPECT_EQ(0, q->currentLink);
    ASSERT_EQ(2, q->rowCount);
    const int32_t nodeFields = static_cast<int32_t>(ClassFieldTable(BucketAt(Hdr(n), 0)->base.base.base.classId).count);
    int k = 0;
    for (LoadSave* r : Rows(q->rowHead)) {
        auto* row = reinterpret_cast<QuerySingle*>(r);
        const int period = k == 0 ? 0 : 2;
        EXPECT_EQ(Hdr(BucketAt(Hdr(n), period)), row->base.queryObject);
        EXPECT_EQ(static_cast<void*>(BucketAt(Hdr(q->links[0]), period)), row->base.cells[nodeFields].cellObject);
        EXPECT_TRUE(row->base.cells[nodeFields].suppressed);
        EXPECT_EQ(row->base.cells, q->rowCells[k]);
        ++k;
    }
    // The node bucket's own flag is not set by the rows.
    RemoveQueryRows(Hdr(q));
    BuildMultiCommodityRows(n, q);
    EXPECT_EQ(2, q->rowCount);
    DeleteQueryTree(Hdr(q));
}

TEST_F(QueriesTest, AFieldChangeRefreshesOnlyItsCell) {
    QueryHooks().refreshCell = CountRefresh;
    Node* n = Place(ClassSupply, "N", 0, 0);
    std::vector<LoadSave*> chain{Hdr(n)};
    QueryTable* t = CreateQueryTable(chain);
    ASSERT_NE(nullptr, t);
    LinkOpenQuery(root, &t->base);
    VisitObjsOfQuery(Hdr(t));
    auto* row = reinterpret_cast<QuerySingle*>(t->rowHead);
    Bucket* current = n->currentBucket;
    // The first shown stored field of the bucket part.
    const int32_t first = static_cast<int32_t>(ClassFieldTable(ClassSupply).count);
    int32_t k = first;
    auto shownStored = [&](int32_t i) {
        const FieldDesc* f = row->base.cells[i].field;
        return f->position >= 0 && f->type != FieldType::None && !f->hidden && !row->base.cells[i].suppressed &&
               f->type != FieldType::FuncString && f->type != FieldType::FuncDouble;
    };
    while (k < row->base.cellCount && !shownStored(k)) ++k;
    ASSERT_LT(k, row->base.cellCount);
    EXPECT_EQ(Hdr(t), FindQueryOfObj(Hdr(current)));
    g_refreshed.clear();
    NotifyObjChanged(current, ChangeFieldChanged, reinterpret_cast<char*>(current) + row->base.cells[k].field->position);
    EXPECT_EQ(1u, std::count(g_refreshed.begin(), g_refreshed.end(), &row->base.cells[k]));
    // Without an address every bucket cell is refreshed, the node's stored fields are not.
    g_refreshed.clear();
    NotifyObjChanged(current, ChangeFieldChanged, nullptr);
    for (int32_t i = first; i < row->base.cellCount; ++i)
        EXPECT_LE(1, std::count(g_refreshed.begin(), g_refreshed.end(), &row->base.cells[i])) << i;
    for (int32_t i = 0; i < first; ++i) {
        if (row->base.cells[i].field->position < 0) continue;
        EXPECT_EQ(0, std::count(g_refreshed.begin(), g_refreshed.end(), &row->base.cells[i])) << i;
    }
}

// A batch of stores (a paste) leaves the refresh of every open query and the queries' computed
// texts to its outermost end, which does each once, and passes over a query freed meanwhile.
TEST_F(QueriesTest, AStoreBatchRefreshesOnceAtItsEnd) {
    QueryHooks().refreshCell = CountRefresh;
    Node* n = Place(ClassSupply, "N", 0, 0);
    Node* m = Place(ClassSupply, "M", 0, 0);
    std::vector<LoadSave*> chain{Hdr(n), Hdr(m)};
    QueryTable* t = CreateQueryTable(chain);
    ASSERT_NE(nullptr, t);
    LinkOpenQuery(root, &t->base);
    std::vector<LoadSave*> other{Hdr(n)};
    QueryTable* gone = CreateQueryTable(other);
    ASSERT_NE(nullptr, gone);
    QuerySingle* rowM = nullptr;
    for (LoadSave* r : Rows(t->rowHead))
        if (ObjectOf(r) == Hdr(m)) rowM = reinterpret_cast<QuerySingle*>(r);
    ASSERT_NE(nullptr, rowM);
    // A stored field of M's row, refreshed only by the walk over every open query, and a computed
    // one, refreshed too by the computed texts' update at every change of a node.
    QueryCell* stored = nullptr;
    QueryCell* computed = nullptr;
    for (int32_t i = 0; i < rowM->base.cellCount; ++i) {
        QueryCell& c = rowM->base.cells[i];
        if (!c.field || !c.field->label) continue;
        if (!computed && c.field->type == FieldType::FuncString) computed = &c;
        else if (!stored && c.field->position >= 0 && c.field->type == FieldType::Double && !c.field->hidden)
            stored = &c;
    }
    ASSERT_TRUE(stored && computed);
    const auto count = [](QueryCell* c) { return std::count(g_refreshed.begin(), g_refreshed.end(), c); };
    BeginQueryStoreBatch();
    BeginQueryStoreBatch();
    for (int k = 0; k < 5; ++k) {
        NotifyObjChanged(n, ChangeFieldChanged, &n->name);
        UpdateAllOpenQueries();
    }
    EXPECT_EQ(0, count(stored));
    EXPECT_EQ(0, count(computed));
    DeleteQueryTree(Hdr(gone));
    EndQueryStoreBatch();
    EXPECT_EQ(0, count(stored));
    EndQueryStoreBatch();
    EXPECT_EQ(1, count(stored));
    EXPECT_EQ(2, count(computed));  // the computed texts' update, then the walk over every cell
    // Outside a batch each asks at once again.
    g_refreshed.clear();
    UpdateAllOpenQueries();
    EXPECT_EQ(1, count(stored));
    EndQueryStoreBatch();  // an end without a beginning changes nothing
    g_refreshed.clear();
    UpdateAllOpenQueries();
    EXPECT_EQ(1, count(stored));
}

// With the association keys shown, a node with a record shows its key in the Name cell and an arc
// its ends' keys; turned off, the stored name and the plain end texts come back.
TEST_F(QueriesTest, NameSourcesFollowTheAssociationOption) {
    Node* s = Place(ClassSupply, "S", 0, 0);
    Node* t = Place(ClassSupply, "T", 0, 0);
    Node* d = Place(ClassDemand, "D", 0, 0);
    Arc* arc = Connect(s, d);
    Arc* other = Connect(t, d);
    NodeFieldDef* def = AddAssociationFieldDef(root, "Site", NodeFieldString);
    NodeMapping* m = NewNodeMapping();
    AppendTextValue(m, def, "K1");
    ASSERT_TRUE(AddNodeMapping(root, m, s));
    auto cellLabelled = [](QuerySingle* q, const char* label) -> QueryCell* {
        for (int32_t i = 0; i < q->base.cellCount; ++i)
            if (q->base.cells[i].field && q->base.cells[i].field->label &&
                std::string(q->base.cells[i].field->label) == label)
                return &q->base.cells[i];
        return nullptr;
    };
    // The text a grid shows: the key the cell was chosen to show, else the field's own text.
    auto text = [](QueryCell* c) {
        if (const char* key = QueryCellKeyText(c)) return std::string(key);
        if (c->field->type == FieldType::FuncString) return std::string(*static_cast<char* const*>(c->field->getter(c->cellObject, c)));
        return std::string(*reinterpret_cast<char**>(static_cast<char*>(c->cellObject) + c->field->position));
    };
    for (bool on : {true, false}) {
        root->displayOptions = on ? (root->displayOptions | 0x2000u) : (root->displayOptions & ~0x2000u);
        // Built in this order, the rows without a record come last: they decide nothing for the
        // rows before them.
        QuerySingle* node = CreateQuerySingle(Hdr(s), false, false, false);
        QuerySingle* plain = CreateQuerySingle(Hdr(t), false, false, false);
        QuerySingle* link = CreateQuerySingle(Hdr(arc), false, false, false);
        QuerySingle* plainLink = CreateQuerySingle(Hdr(other), false, false, false);
        QueryCell* name = cellLabelled(node, "Name");
        ASSERT_NE(nullptr, name);
        // The class's Name stays a stored text: a save and a load read and write it as one.
        EXPECT_EQ(FieldType::String, name->field->type) << on;
        EXPECT_EQ(on ? "K1" : "S", text(name)) << on;
        EXPECT_EQ("T", text(cellLabelled(plain, "Name"))) << on;
        QueryCell* from = cellLabelled(link, "From");
        ASSERT_NE(nullptr, from);
        EXPECT_EQ(on ? "K1" : "S", text(from).substr(0, on ? 2 : 1)) << on;
        EXPECT_EQ("T", text(cellLabelled(plainLink, "From"))) << on;
        for (QuerySingle* q : {node, plain, link, plainLink}) DeleteQueryTree(Hdr(q));
    }
}

bool g_reported = true;
bool ReportPosition(Query* q, int32_t* x, int32_t* y) {
    *x = g_reported ? 300 + q->x : 0;
    *y = g_reported ? 40 : 0;
    return true;
}

TEST_F(QueriesTest, TheLimitAndTheSavedPositions) {
    QueryHooks().windowPosition = ReportPosition;
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(IsQueryLimitReached());
        EXPECT_FALSE(CheckQueryLimit());
        QuerySingle* q = CreateQuerySingle(Hdr(Place(ClassSupply, ("N" + std::to_string(i)).c_str(), 0, 0)), false, false, false);
        q->base.base.window = q;  // any non-null window
        q->base.base.x = i;
        LinkOpenQuery(root, &q->base.base);
    }
    EXPECT_TRUE(IsQueryLimitReached());
    EXPECT_TRUE(CheckQueryLimit());
    EXPECT_NE(std::string::npos, LogText().find("Cannot have more than 20 queries at one time. Please close some."));
    SaveQueryWindowPositions(root);
    EXPECT_EQ(319, root->queryFirst->x);
    EXPECT_EQ(40, root->queryFirst->y);
    g_reported = false;
    SaveQueryWindowPositions(root);
    EXPECT_EQ(319, root->queryFirst->x);  // (0, 0) keeps the stored position
    g_reported = true;
    for (Query* q = root->queryFirst; q; q = reinterpret_cast<Query*>(q->base.next)) q->window = nullptr;
}

// A query leaves the list of the root it was opened on, whichever root is current when it is freed
// (a report pattern shown and left in between): the other root's list stays whole, and freeing the
// first root later finds no freed query in its list.
TEST_F(QueriesTest, AQueryLeavesTheListOfItsOwnRoot) {
    QuerySingle* mine = CreateQuerySingle(Hdr(Place(ClassSupply, "Mine", 0, 0)), false, false, false);
    QuerySingle* kept = CreateQuerySingle(Hdr(Place(ClassSupply, "Kept", 0, 0)), false, false, false);
    LinkOpenQuery(root, &kept->base.base);
    LinkOpenQuery(root, &mine->base.base);
    Root* other = CreateRootObject();
    QuerySingle* theirs = CreateQuerySingle(Hdr(Place(ClassSupply, "Theirs", 0, 0)), false, false, false);
    LinkOpenQuery(other, &theirs->base.base);
    struct Case {
        const char* what;
        Root* current;
    };
    for (const Case& c : {Case{"another root current", other}, Case{"no root current", nullptr}}) {
        SCOPED_TRACE(c.what);
        SetCurrentModelRoot(c.current);
        FreeQuery(Hdr(c.current == other ? mine : kept));
        SetCurrentModelRoot(root);
        EXPECT_EQ(c.current == other ? 1 : 0, CountOpenQueries(root));
        EXPECT_EQ(1, CountOpenQueries(other));
        EXPECT_EQ(&theirs->base.base, other->queryFirst);
        EXPECT_EQ(other->queryFirst, other->queryLast);
    }
    EXPECT_EQ(nullptr, root->queryFirst);
    EXPECT_EQ(nullptr, root->queryLast);
    FreeAllQueries(other);
    SetCurrentModelRoot(root);
    DestroyRoot(other);
}

}  // namespace
