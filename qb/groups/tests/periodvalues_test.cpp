// Period-group values: the holders' table, the visitor's sums and means over a group, the grid's
// combined texts, the query windows' columns, the tab names and the text of numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "engine/startup.h"
#include "groups/periodgroups.h"
#include "groups/periodvalues.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"

namespace fs = std::filesystem;

namespace {

// Going through void* drops the static type and adjusts no address, so the argument must be an
// object whose LoadSave part starts at its own address. The compiler cannot catch a wrong pointer
// here.
LoadSave* LS(void* object) { return static_cast<LoadSave*>(object); }

// The engine starts once for the process, while the model is written to disk and loaded again
// before each test. A test can therefore change buckets and groups directly.
class PeriodValues : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the engine starts, so that the variable is already in place during
        // InitModelEngine.
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        // A static local runs its initializer once per process, so repeating the suite reuses the
        // first result and does not start the engine again.
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory.
        // Tests of one process share the path, which TearDown empties between them.
        dir = fs::temp_directory_path() / ("tav_pvalues_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path file = dir / "model.sym";
        // The expected numbers below rest on this model: Q1 holds P1, P2 and P3, Q2 holds P1 and
        // P2, and Empty holds none. The stream is a temporary, so the file is flushed and closed
        // at the end of this statement, before the load reads it.
        std::ofstream(file) << "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                               "addcommodity <name> Steel\n"
                               "addnode <type> \"Supply\" <name> S\naddnode <type> \"Demand\" <name> D\n"
                               "addnode <type> \"Machine\" <name> M\n"
                               "addattach <node> S <commodity> Steel <in> False\n"
                               "addattach <node> D <commodity> Steel <in> True\n"
                               "addarc <commodity> Steel <from> S <to> D <name> A1\n"
                               "addperiodgroup Q1 Quarterly\naddperiodgroup Q2 Quarterly\n"
                               "addperiodgroup Empty Quarterly\n"
                               "addperiodtogroup P1 Q1\naddperiodtogroup P2 Q1\naddperiodtogroup P3 Q1\n"
                               "addperiodtogroup P1 Q2\naddperiodtogroup P2 Q2\n";
        std::string name = file.string();
        char keyword[] = "symloadfile";
        // The keyword itself takes argv[0], hence a count of 2 for one file name. Both entries are
        // writable buffers because the array holds char*, not const char*.
        char* argv[] = {keyword, name.data()};
        ASSERT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
        root = CurrentModelRoot();
        ASSERT_NE(nullptr, root);
        arc = FindArcByName(root->topGraph, "A1");
        machine = FindNodeByName(root->topGraph, "M", nullptr);
        ASSERT_NE(nullptr, arc);
        ASSERT_NE(nullptr, machine);
    }
    void TearDown() override {
        // The hook outlives the test object. Clearing it here also covers a test that a failed
        // ASSERT ended before its own reset, so the next test does not inherit the tab names.
        PeriodGroupHooks().periodTabNames = nullptr;
        fs::remove_all(dir);
    }

    template <typename T>
    T* Bucket(void* owner, int period) {
        // The cast is unchecked: T must be the bucket type of the owner, ArcBkt for the arc and
        // MachineBkt for the machine. Periods count from 0, so 0 is P1.
        return reinterpret_cast<T*>(GetObjBucketForPeriod(static_cast<LoadSave*>(owner), GetPeriodAt(period)));
    }
    static PeriodGroupManager* Groups() { return PeriodGroupManager::instance(); }
    // Labels come in the order the table iterates, which is why the expected strings are
    // alphabetical. No row of the kind gives an empty string.
    static QString Kinds(const PeriodGroupPropertiesHolderBase& h, PeriodGroupRowKind kind) {
        QStringList labels;
        for (const auto& [label, row] : h.rows())
            if (row.kind == kind) labels << label;
        return labels.join(QLatin1Char('|'));
    }

    fs::path dir;
    Root* root = nullptr;
    Arc* arc = nullptr;
    Node* machine = nullptr;
};

TEST_F(PeriodValues, HoldersCombineTheLabelsOfTheirTable) {
    auto* factory = PeriodGroupPropertiesHolderFactory::instance();
    // Adding or removing a holder spec changes this count, so it has to be updated along with the
    // table.
    EXPECT_EQ(22u, PeriodGroupPropertiesHolderFactory::specs().size());
    auto m = factory->create(ClassMachineBkt);
    ASSERT_TRUE(m);
    m->resetRows();
    EXPECT_EQ(QStringLiteral("% Util"), Kinds(*m, PeriodGroupRowKind::Mean));
    EXPECT_EQ(QStringLiteral("Avail.|Max|Min|Setup|Used:"), Kinds(*m, PeriodGroupRowKind::Sum));
    // A label that does not combine still has a row, marked NotCombined. The pointer is asserted
    // first because the next line dereferences it.
    ASSERT_NE(nullptr, m->row(QStringLiteral("Cost")));
    EXPECT_EQ(PeriodGroupRowKind::NotCombined, m->row(QStringLiteral("Cost"))->kind);
    // Twice: one row per label, none holding a value.
    const size_t rows = m->rows().size();
    m->resetRows();
    EXPECT_EQ(rows, m->rows().size());
    for (const auto& [label, row] : m->rows()) EXPECT_FALSE(row.hasValue) << label.toStdString();

    auto stock = factory->create(ClassStockBkt);
    stock->resetRows();
    EXPECT_EQ(QStringLiteral("Dem. Satisfied:|Sup. Used:"), Kinds(*stock, PeriodGroupRowKind::Sum));
    auto blender = factory->create(ClassBlenderBkt);
    blender->resetRows();
    EXPECT_EQ(QStringLiteral("Baseline|Delta|Out Flow:"), Kinds(*blender, PeriodGroupRowKind::Sum));

    // These buckets have rows, but none that sums or averages. Joining the two label lists tests
    // both at once, since the result is empty only if both are.
    for (int id : {ClassProcessBkt, ClassBlockBkt, ClassStorageBkt, ClassLimiterBkt}) {
        auto h = factory->create(id);
        ASSERT_TRUE(h) << id;
        h->resetRows();
        EXPECT_FALSE(h->rows().empty()) << id;
        EXPECT_EQ(QString(), Kinds(*h, PeriodGroupRowKind::Sum) + Kinds(*h, PeriodGroupRowKind::Mean)) << id;
    }
    // Ids without a holder yield an empty pointer: out of range numbers, a class that is not a
    // bucket, and some bucket classes too. Callers have to test the result of create.
    for (int id : std::initializer_list<int>{-1, 0, 6, ClassMachine, ClassBlenderLinkBkt, ClassSeparatorLinkBkt, ClassCurrencyBkt, 112})
        EXPECT_FALSE(factory->create(id)) << id;
    // collectRows over empty rows makes none.
    auto empty = factory->create(ClassArcBkt);
    empty->collectRows(GroupCellMatrix(3));
    EXPECT_TRUE(empty->rows().empty());
}

TEST_F(PeriodValues, GroupValuesSumAndAverageOverTheGroupsPeriods) {
    const double flows[] = {10, 20, 30};
    // Q1 takes 10 + 20 + 30 = 60, while Q2 stops after P2 at 30.
    for (int p = 0; p < 3; ++p) Bucket<ArcBkt>(arc, p)->flow = flows[p];
    EXPECT_EQ(QStringLiteral("60"), Groups()->groupValueText("Q1", "Flow", LS(arc)));
    EXPECT_EQ(QStringLiteral("30"), Groups()->groupValueText("Q2", "Flow", LS(arc)));
    // Not combined, no periods, no group: no value.
    EXPECT_EQ(QString(), Groups()->groupValueText("Q1", "Cost", LS(arc)));
    EXPECT_EQ(QString(), Groups()->groupValueText("Empty", "Flow", LS(arc)));
    EXPECT_EQ(QString(), Groups()->groupValueText("Nowhere", "Flow", LS(arc)));

    // A total is never rounded on the way: 1234567 then 1.
    Bucket<ArcBkt>(arc, 0)->flow = 1234567;
    // Seven digits are the point: passed through a text of six significant digits, 1234567 would
    // become 1234570 and the total 1234571.
    Bucket<ArcBkt>(arc, 1)->flow = 1;
    EXPECT_EQ(QStringLiteral("1234568"), Groups()->groupValueText("Q2", "Flow", LS(arc)));
    // A running total passing through -1 keeps counting.
    Bucket<ArcBkt>(arc, 0)->flow = -1;
    // After P1 the total is -1. If -1 were taken to mean "nothing summed yet", P2 would replace it
    // and the result would be -1 instead of -2.
    Bucket<ArcBkt>(arc, 1)->flow = -1;
    EXPECT_EQ(QStringLiteral("-2"), Groups()->groupValueText("Q2", "Flow", LS(arc)));

    // With max at 100 the used amount is also the percentage: 50 and 70 average to 60. A sum would
    // give 120, which is what "Used:" shows from the same buckets.
    for (int p = 0; p < 2; ++p) {
        Bucket<MachineBkt>(machine, p)->max = 100;
        Bucket<MachineBkt>(machine, p)->used = p == 0 ? 50 : 70;
    }
    EXPECT_EQ(QStringLiteral("60"), Groups()->groupValueText("Q2", "% Util", LS(machine)));
    EXPECT_EQ(QStringLiteral("120"), Groups()->groupValueText("Q2", "Used:", LS(machine)));
}

// A period standing in a group and again in one of its subgroups is one period of the group: its
// values count once in the group's sums and means, in the visitor and in the grid's indexes alike.
TEST_F(PeriodValues, APeriodStandingTwiceCountsOnce) {
    // P1 stands in Q1 and again in its subgroup.
    Groups()->addGroup("Q1", "Sub");
    Groups()->addPeriodToGroup("Sub", GetPeriodAt(0));
    // leafCount counts places, not distinct periods: three in Q1 itself plus P1 again in Sub. It
    // is therefore not the divisor of a mean.
    EXPECT_EQ(4, Groups()->leafCount("Q1"));
    const double flows[] = {10, 20, 30};
    for (int p = 0; p < 3; ++p) Bucket<ArcBkt>(arc, p)->flow = flows[p];
    // Counting P1 twice would give 70 here, and 70 / 4 = 17.5 for the utilization below.
    EXPECT_EQ(QStringLiteral("60"), Groups()->groupValueText("Q1", "Flow", LS(arc)));
    EXPECT_EQ(QStringLiteral("10"), Groups()->groupValueText("Sub", "Flow", LS(arc)));
    for (int p = 0; p < 3; ++p) {
        Bucket<MachineBkt>(machine, p)->max = 100;
        Bucket<MachineBkt>(machine, p)->used = 10.0 * (p + 1);
    }
    // (10 + 20 + 30) / 3 periods.
    EXPECT_EQ(QStringLiteral("20"), Groups()->groupValueText("Q1", "% Util", LS(machine)));
    QList<int> indexes;
    Groups()->periodIndexes("Q1", indexes);
    EXPECT_EQ((QList<int>{0, 1, 2}), indexes);
    indexes.clear();
    Groups()->periodIndexes("Nowhere", indexes);
    EXPECT_TRUE(indexes.isEmpty());
}

// A grid's rows: row 0 the "Period" header, then fields of the arc's buckets, one cell per period.
struct GridFixture {
    // Owns the cells; matrix only points into them. The fixture must outlive any use of the
    // matrix, and a copy's matrix would still point at the original's cells.
    std::vector<std::vector<QueryCell>> storage;
    GroupCellMatrix matrix;
    void Add(Arc* arc, const char* label) {
        // The result is used as an index without a check, so the label must exist in the arc
        // bucket's table.
        const int32_t at = FindFieldByLabel(ClassArcBkt, label);
        std::vector<QueryCell> row;
        // Cell p belongs to period p, which lets the tests pass period indexes such as {0, 1}
        // straight to cellText.
        for (uint32_t p = 0; p < 3; ++p)
            row.push_back(QueryCell{GetObjBucketForPeriod(LS(arc), GetPeriodAt(p)),
                                    &ClassFieldTable(ClassArcBkt).rows[at], 0, 0, nullptr, nullptr});
        storage.push_back(row);
    }
    // Call it once, after the last Add: it appends a matrix row for every stored row, so a second
    // call would double them, and rows added later would be absent.
    void Seal() {
        for (auto& row : storage) {
            matrix.emplace_back();
            for (QueryCell& c : row) matrix.back().push_back(&c);
        }
    }
    // The arc's rows of those labels, sealed, and the group rows collected from them.
    auto ArcHolder(Arc* arc, std::initializer_list<const char*> labels) {
        // The order of the labels fixes the row numbers: with "Period", "Flow", "Cost", Flow is
        // row 1 and Cost row 2.
        for (const char* label : labels) Add(arc, label);
        Seal();
        auto holder = PeriodGroupPropertiesHolderFactory::instance()->create(ClassArcBkt);
        holder->collectRows(matrix);
        return holder;
    }
};

TEST_F(PeriodValues, GridTextsCombineTheCellsOfEachTab) {
    for (int p = 0; p < 3; ++p) {
        Bucket<ArcBkt>(arc, p)->flow = 3 + p;
        Bucket<ArcBkt>(arc, p)->cost = 100 + p;
    }
    GridFixture grid;
    auto holder = grid.ArcHolder(arc, {"Period", "Flow", "Cost"});
    SetPrecision(2);
    // Periods 0 and 1 hold flows 3 and 4, so the sum is 7, shown with the two decimals just set.
    EXPECT_EQ(QStringLiteral("7.00"), cellText(holder.get(), grid.matrix, 1, {0, 1}));
    EXPECT_EQ(QStringLiteral("3.50"), [&] {
        // Only the row's kind changes, and the same cells now give (3 + 4) / 2 = 3.5. It goes back
        // to Sum afterwards because the tab texts below expect totals.
        holder->rows()[QStringLiteral("Flow")].kind = PeriodGroupRowKind::Mean;
        return cellText(holder.get(), grid.matrix, 1, {0, 1});
    }());
    holder->rows()[QStringLiteral("Flow")].kind = PeriodGroupRowKind::Sum;
    // Not combined: the last listed period's value.
    EXPECT_EQ(QStringLiteral("101.00"), cellText(holder.get(), grid.matrix, 2, {2, 1}));
    EXPECT_EQ(QString(), cellText(holder.get(), grid.matrix, 1, {}));

    // Without the main window's tabs nothing is built; with them one column per tab.
    std::vector<QStringList> texts;
    buildGroupedTexts(holder.get(), grid.matrix, texts);
    EXPECT_TRUE(texts.empty());
    PeriodGroupHooks().periodTabNames = [] { return QStringList{"Q1", "Q2", "Empty"}; };
    buildGroupedTexts(holder.get(), grid.matrix, texts);
    ASSERT_EQ(3u, texts.size());
    // The header row carries the tab name, Flow is 3 + 4 + 5 = 12, and Cost is that of P3, the
    // group's last period.
    EXPECT_EQ((QStringList{"Q1", "12.00", "102.00"}), texts[0]);
    EXPECT_EQ((QStringList{"Q2", "7.00", "101.00"}), texts[1]);
    // A group without periods keeps its column, with blank texts, so column numbers stay equal to
    // tab numbers.
    EXPECT_EQ((QStringList{"Empty", "", ""}), texts[2]);

    EXPECT_EQ(QStringLiteral("Q2"), Groups()->periodTabName(1));
    EXPECT_EQ(QString(), Groups()->periodTabName(7));
    EXPECT_EQ(QStringLiteral("P2"), Groups()->lastPeriodNameOfTab(1));
    EXPECT_EQ(QString(), Groups()->lastPeriodNameOfTab(2));
    PeriodGroupHooks().periodTabNames = nullptr;
    EXPECT_EQ(QString(), Groups()->periodTabName(0));
    EXPECT_EQ((QStringList{"P1", "P2", "P3"}), Groups()->allPeriodNames());
    // An ignored period drops out of the active names, and the others keep their order.
    GetPeriodAt(1)->ignore = 1;
    EXPECT_EQ((QStringList{"P1", "P3"}), Groups()->activePeriodNames());
    GetPeriodAt(1)->ignore = 0;
}

// A double beyond every integer (an unbounded cost, a huge flow) sums as a double, with no integer
// sum beside it that could overflow.
TEST_F(PeriodValues, GroupTextsOfValuesBeyondTheIntegersSumAsDoubles) {
    for (int p = 0; p < 3; ++p)
        Bucket<ArcBkt>(arc, p)->flow = 5e18;
    GridFixture grid;
    auto holder = grid.ArcHolder(arc, {"Period", "Flow"});
    SetPrecision(0);
    const QString sum = cellText(holder.get(), grid.matrix, 1, {0, 1});
    // One 5e18 still fits a signed 64-bit integer, whose limit is about 9.22e18, but two do not.
    // The text is compared as a number, so its notation does not matter.
    EXPECT_EQ(sum.toDouble(), 1e19) << sum.toStdString();
    holder->rows()[QStringLiteral("Flow")].kind = PeriodGroupRowKind::Mean;
    const QString mean = cellText(holder.get(), grid.matrix, 1, {0, 1, 2});
    EXPECT_EQ(mean.toDouble(), 5e18) << mean.toStdString();
}

TEST_F(PeriodValues, CellValueTextReducesANegativeChoiceIntoItsList) {
    FieldDesc yesNo{};
    yesNo.type = FieldType::YesNo;
    yesNo.label = "Flag";
    yesNo.values = YesNoChoiceLabels;
    // Each case gives the stored byte, the text shown and the byte left behind. In C++ -1 % 2 is
    // -1, so a plain remainder would index before the list; the expected choice is 1, "Yes".
    struct {
        int8_t stored;
        const char* text;
        int8_t after;
    } cases[] = {{0, "No", 0}, {1, "Yes", 1}, {3, "Yes", 1}, {-1, "Yes", 1}, {-4, "No", 0}};
    for (const auto& c : cases) {
        int8_t object[8] = {c.stored};
        QueryCell cell{object, &yesNo, 0, 0, nullptr, nullptr};
        EXPECT_EQ(QString::fromUtf8(c.text), cellValueText(&cell)) << int(c.stored);
        // Reading the text also writes the reduced choice back: a stored 3 is 1 afterwards.
        EXPECT_EQ(c.after, object[0]) << int(c.stored);
    }
    FieldDesc text{};
    text.type = FieldType::String;
    text.label = "Name";
    // A string field stores a pointer, so the cell's object is the address of that pointer. A null
    // string shows as one space, not as an empty text.
    char* none = nullptr;
    QueryCell empty{&none, &text, 0, 0, nullptr, nullptr};
    EXPECT_EQ(QStringLiteral(" "), cellValueText(&empty));
}

// A query window column's table as the values see it.
struct FakeTable : GroupValueTable {
    // Cells are known by address. One that is not listed gets false, with row and column left
    // untouched.
    std::map<const QueryCell*, std::pair<int, int>> places;
    std::map<std::pair<int, int>, QString> texts;
    bool findCellPosition(int* row, int* column, const QueryCell* cell) const override {
        auto it = places.find(cell);
        if (it == places.end()) return false;
        *row = it->second.first, *column = it->second.second;
        return true;
    }
    // Keeps just the positions written, so a missing key proves that a column was left alone.
    void setText(int row, int column, const QString& text) override { texts[{row, column}] = text; }
};

TEST_F(PeriodValues, QueryColumnsBeyondTheObjectsOwnFieldsGetTheGroupsValues) {
    for (int p = 0; p < 3; ++p) Bucket<ArcBkt>(arc, p)->flow = 1.5 * (p + 1);
    SetPrecision(1);
    const FieldTable& own = ClassFieldTable(ClassArc);
    const FieldTable& bucket = ClassFieldTable(ClassArcBkt);
    // Filled completely before the loop below takes addresses: a later push_back could reallocate
    // the vector and leave columns and places pointing at freed cells.
    std::vector<QueryCell> cells;
    for (uint32_t i = 0; i < own.count; ++i) cells.push_back(QueryCell{arc, &own.rows[i], 0, 0, nullptr, nullptr});
    // The bucket columns show the first period, whose flow is 1.5. The group's text has to be 1.5
    // + 3.0 + 4.5 = 9.0 instead.
    LoadSave* first = GetObjBucketForPeriod(LS(arc), GetPeriodAt(0));
    for (uint32_t i = 0; i < bucket.count; ++i) cells.push_back(QueryCell{first, &bucket.rows[i], 0, 0, nullptr, nullptr});
    FakeTable table;
    std::vector<QueryGroupColumn> columns;
    for (size_t i = 0; i < cells.size(); ++i) {
        columns.push_back({&cells[i], &table});
        table.places[&cells[i]] = {0, static_cast<int>(i)};
    }
    fillQueryGroupValues(LS(arc), columns, "Q1", ClassArcBkt);
    // Bucket columns follow the object's own, so a bucket field's column is its table index plus
    // own.count.
    const int flow = static_cast<int>(own.count) + FindFieldByLabel(ClassArcBkt, "Flow");
    const int cost = static_cast<int>(own.count) + FindFieldByLabel(ClassArcBkt, "Cost");
    EXPECT_EQ(QStringLiteral("9.0"), table.texts[std::make_pair(0, flow)]);
    // Cost does not combine, so nothing is written for it, not even a blank.
    EXPECT_EQ(0u, table.texts.count(std::make_pair(0, cost)));
    for (const auto& [at, text] : table.texts) EXPECT_GE(at.second, static_cast<int>(own.count));
    // Missing inputs change nothing.
    table.texts.clear();
    fillQueryGroupValues(nullptr, columns, "Q1", ClassArcBkt);
    fillQueryGroupValues(LS(arc), columns, "Nowhere", ClassArcBkt);
    fillQueryGroupValues(LS(arc), columns, "Q1", 0);
    // The class id is a real one, but the factory has no holder for it.
    fillQueryGroupValues(LS(arc), columns, "Q1", ClassCurrencyBkt);
    EXPECT_TRUE(table.texts.empty());
}

TEST(FieldDouble, NumbersShowWithTheModelsPrecision) {
    // From 1e20 in magnitude, that value included, a star stands for the number, with a minus if
    // negative. A negative value that rounds to zero shows as "0.0", without sign and whatever the
    // precision.
    struct {
        uint32_t precision;
        double value;
        const char* text;
    } cases[] = {{2, 2.5e20, "*"},   {2, 1e20, "*"},       {2, -1e20, "-*"},    {2, -2e21, "-*"},
                 {2, -0.001, "0.0"}, {2, -0.0, "0.0"},     {0, 12.6, "13"},     {0, -0.4, "0.0"},
                 {2, 6, "6.00"},     {3, -1.25, "-1.250"}, {2, 123456789.126, "123456789.13"}};
    // The precision is shared by the process, so the value found here is put back at the end.
    const uint32_t saved = GetPrecision();
    // The GUI runs with the user's LC_NUMERIC: a grid's numbers still read back as numbers.
    for (const char* numeric : {"C", "de_DE.UTF-8"}) {
        // German writes a decimal comma, yet the expected texts are the same in both rounds.
        // setlocale returns null for a locale that is not installed, so the machine needs
        // de_DE.UTF-8 for this test to pass.
        ASSERT_NE(std::setlocale(LC_NUMERIC, numeric), nullptr) << numeric;
        for (const auto& c : cases) {
            SetPrecision(c.precision);
            EXPECT_EQ(c.text, FormatFieldDouble(c.value, nullptr)) << c.value << " at " << c.precision << " in " << numeric;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    SetPrecision(0);
    // The expected text is "1" followed by 19 zeros: below the star limit a number is written in
    // full, without exponent, even beyond the signed 64-bit range.
    EXPECT_EQ(std::string(20, '1').substr(0, 1) + "0000000000000000000", FormatFieldDouble(1e19, nullptr));
    SetPrecision(saved);
}

}  // namespace
