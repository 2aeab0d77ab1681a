// Field tables: the own rows of every class, the runtime tables with the parents' rows first, the
// stored positions against the records, the value lists and the lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fields_env.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/tagtable.h"

namespace {

// Each test gets a fresh fixture, but the tables belong to the whole process, so the marks that
// SetUp clears must be put back by TearDown. Both walk ClassFieldTable, which reads the selected
// list; a test here that left another list selected would have the marks written back into the
// wrong tables.
class FieldTables : public testing::Test {
protected:
    // Building a query settles the hidden marks of the cost and revenue rows; these tests start from
    // the tables as made, whatever ran before them in this process, and leave the marks as found.
    void SetUp() override {
        // The tables must be built before a list can be selected, so this call comes first; after
        // the first test it only returns the stored text.
        FieldsReady();
        UseStandardFieldList();
        for (int32_t c = 0; c < ClassCount; ++c) {
            // The lookup hands out a const table, so the cast is needed to change the marks in the
            // shared rows.
            FieldTable& table = const_cast<FieldTable&>(ClassFieldTable(c));
            for (uint32_t k = 0; k < table.count; ++k) {
                // The marks are stored flat, class by class and row by row, without a key.
                // TearDown has to visit the rows in exactly this order.
                saved_.push_back(table.rows[k].hidden);
                table.rows[k].hidden = 0;
            }
        }
    }
    void TearDown() override {
        size_t at = 0;
        for (int32_t c = 0; c < ClassCount; ++c) {
            FieldTable& table = const_cast<FieldTable&>(ClassFieldTable(c));
            // The index at runs on across classes, and its bound keeps the walk inside what SetUp
            // recorded.
            for (uint32_t k = 0; k < table.count && at < saved_.size(); ++k) table.rows[k].hidden = saved_[at++];
        }
    }
    std::vector<uint8_t> saved_;
};

// Count and RowOf read the list that is selected at the time of the call, inherited rows included.
// RowOf does not check k, so callers keep it below Count or take it from a lookup.
uint32_t Count(int32_t classId) { return ClassFieldTable(classId).count; }
const FieldDesc& RowOf(int32_t classId, uint32_t k) { return ClassFieldTable(classId).rows[k]; }

// Turns the unsigned "no parent" marker into -1, so callers can test for a negative number. The
// class must have a descriptor.
int32_t ParentOf(int32_t classId) {
    const uint32_t p = LSTable()[classId].desc->parent;
    return p == LSNoParent ? -1 : static_cast<int32_t>(p);
}

// Copies the labels into strings, so that comparing two lists compares their text and not the
// addresses of the labels.
std::vector<std::string> Labels(int32_t classId) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < Count(classId); ++k) out.emplace_back(RowOf(classId, k).label);
    return out;
}

// Own rows per class, as the model's field lists give them; every class not listed has none.
struct OwnRows {
    int32_t classId;
    // Inherited rows are left out: a supply bucket has 21 here but 22 in its runtime table,
    // because "Period" comes from above.
    uint32_t rows;
};
// A class that gains or loses a row of its own needs its number changed here, or the count check
// fails for it.
constexpr OwnRows kOwnRows[] = {
    {ClassCommodity, 4}, {ClassNode, 4}, {ClassBucket, 1}, {ClassArc, 17}, {ClassArcBkt, 13},
    {ClassSupply, 8}, {ClassSupplyBkt, 21}, {ClassDemand, 8}, {ClassDemandBkt, 22}, {ClassPromotion, 8},
    {ClassPromotionBkt, 14}, {ClassWorking, 8}, {ClassWorkingBkt, 1}, {ClassReplicator, 8},
    {ClassReplicatorBkt, 1}, {ClassBatch, 10}, {ClassBatchBkt, 10}, {ClassStock, 8}, {ClassStockBkt, 29},
    {ClassDelay, 8}, {ClassDelayBkt, 6}, {ClassStorage, 9}, {ClassStorageBkt, 18}, {ClassStorageDemandBkt, 5},
    {ClassStorageCoverBkt, 21}, {ClassStorageCoverLocalBkt, 22}, {ClassLimiter, 5}, {ClassLimiterBkt, 2},
    {ClassController, 7}, {ClassControllerBkt, 19}, {ClassMachine, 8}, {ClassMachineBkt, 19},
    {ClassMachineDeltaBkt, 5}, {ClassCrew, 8}, {ClassCrewBkt, 19}, {ClassTool, 8}, {ClassToolBkt, 19},
    {ClassMonitor, 8}, {ClassMonitorBkt, 16}, {ClassBlock, 18}, {ClassBlockBkt, 7}, {ClassProcess, 5},
    {ClassBlender, 8}, {ClassBlenderBkt, 5}, {ClassSeparator, 8}, {ClassSeparatorBkt, 5}, {ClassAttachLink, 1},
    {ClassPALink, 1}, {ClassPALinkBkt, 1}, {ClassBlenderLinkBkt, 7}, {ClassSeparatorLinkBkt, 7}, {ClassPeriod, 6},
    {ClassRoot, 190}, {ClassSet, 3}, {ClassView, 10}, {ClassNodeFieldDef, 1}, {ClassCurrency, 2},
    {ClassCurrencyBkt, 1}, {ClassRiskStrategy, 4}, {ClassMapLegendKey, 3}, {ClassSolveCfg, 28},
    {ClassMatchChange, 1},
};

// A class missing from the list yields 0, as for ClassStorageDemand, whose 13 rows are all
// inherited.
uint32_t ExpectedOwn(int32_t classId) {
    for (const OwnRows& o : kOwnRows)
        if (o.classId == classId) return o.rows;
    return 0;
}

TEST_F(FieldTables, EveryClassListsItsParentsRowsThenItsOwn) {
    for (int32_t c = 0; c < ClassCount; ++c) {
        SCOPED_TRACE("class " + std::to_string(c));
        const int32_t parent = ParentOf(c);
        // The parent's runtime table already holds the rows of its own ancestors, so one level is
        // enough. For a storage demand bucket this gives 19 inherited rows, and 5 own rows make
        // 24.
        const uint32_t inherited = parent < 0 ? 0 : Count(parent);
        // Fatal on purpose: the loop below indexes both tables up to inherited, which is only
        // valid once the count is known to match.
        ASSERT_EQ(Count(c), inherited + ExpectedOwn(c));
        for (uint32_t k = 0; k < inherited; ++k) {
            EXPECT_STREQ(RowOf(c, k).label, RowOf(parent, k).label);
            // An inherited field must keep its offset, so that code working on the parent's part
            // of a record also works on a child record.
            EXPECT_EQ(RowOf(c, k).position, RowOf(parent, k).position);
            EXPECT_EQ(RowOf(c, k).tag, RowOf(parent, k).tag);
        }
    }
}

TEST_F(FieldTables, StorageDemandHasTheNodeRowsThenTheStorageRows) {
    const std::vector<std::string> expected = {"Name", "Integration ID", "Currency", "Risk Strategy",
                                               "Commodity", "Unit of Measure", "Storage Level UOM", "Commodity Id",
                                               "Category", "Field 1", "Field 2", "Field 3", "Field 4"};
    // The first four labels are the node rows and the other nine are the storage rows.
    EXPECT_EQ(Labels(ClassStorageDemand), expected);
    EXPECT_EQ(Labels(ClassStorageDemand), Labels(ClassStorage));
}

TEST_F(FieldTables, StorageDemandBucketHasPeriodThenStorageBucketRowsThenItsOwn) {
    const std::vector<std::string> labels = Labels(ClassStorageDemandBkt);
    // One period row, 18 storage bucket rows and 5 own rows make 24. The check is fatal because
    // the fixed indexes and the begin() + 19 below need that many labels.
    ASSERT_EQ(labels.size(), 1u + 18u + 5u);
    EXPECT_EQ(labels[0], "Period");
    EXPECT_EQ(labels[1], "Storage:");
    // Index 18 is the last storage bucket row, so the class's own rows start at 19.
    EXPECT_EQ(labels[18], "Relaxed Constraint");
    EXPECT_EQ(std::vector<std::string>(labels.begin() + 19, labels.end()),
              (std::vector<std::string>{"Revenue", "Revenue in Currency", "Backorder", "Satisfied", "Demand"}));
    EXPECT_EQ(Count(ClassRoot), 190u);
    EXPECT_EQ(Count(ClassSupplyBkt), 22u);
    // Rows 0 to 3 come from the node class, which makes row 4 the first one after them.
    EXPECT_STREQ(RowOf(ClassSupply, 4).label, "Commodity");
}

// Gives the bytes a stored field takes in the record. The default of 1 stands for the yes/no style
// flags; a new wider type needs its own case, or the overlap check would mark too few bytes.
size_t Width(FieldType t) {
    switch (t) {
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi: return 4;
    case FieldType::Double: case FieldType::PosDouble: return 8;
    case FieldType::String: case FieldType::NestedString: return sizeof(char*);
    default: return 1;
    }
}

// A stored field lies inside the record after the object header and no two fields of a class overlap.
TEST_F(FieldTables, StoredFieldsLieInsideTheRecordWithoutOverlap) {
    for (int32_t c = 0; c < ClassCount; ++c) {
        SCOPED_TRACE("class " + std::to_string(c));
        const int32_t size = LSTable()[c].desc->instanceSize;
        // The instance size can be negative, so its magnitude is taken as the number of bytes.
        const uint32_t bytes = static_cast<uint32_t>(size < 0 ? -size : size);
        // One flag per byte of the record, started afresh for each class. Inherited rows are
        // walked too, so a child field that lands on a parent's field is found as well.
        std::vector<bool> used(bytes, false);
        for (uint32_t k = 0; k < Count(c); ++k) {
            const FieldDesc& d = RowOf(c, k);
            // Computed fields have no bytes in the record. They are checked for their getter and
            // skipped before their position could be used as an index.
            if (d.type == FieldType::FuncString || d.type == FieldType::FuncDouble) {
                EXPECT_EQ(d.position, FieldComputed) << d.label;
                EXPECT_EQ(d.presentation, PresentComputed) << d.label;
                EXPECT_EQ(d.access, FieldReadOnly) << d.label;
                EXPECT_NE(d.getter, nullptr) << d.label;
                // Every computation has landed: the model writer leaves no computed field out.
                EXPECT_NE(d.getter, FieldGetterPending) << d.label;
                continue;
            }
            // This check has to come before the next one. There the position is added to a size_t,
            // so -1 with a width of 4 would wrap round to 3 and pass as inside the record.
            ASSERT_GE(d.position, static_cast<int32_t>(sizeof(LoadSave))) << d.label;
            // Fatal, because the loop below indexes used with these positions.
            ASSERT_LE(d.position + Width(d.type), bytes) << d.label;
            for (size_t b = 0; b < Width(d.type); ++b) {
                // Two 4-byte fields at 40 and 42, for example, would be reported at bytes 42 and
                // 43.
                EXPECT_FALSE(used[d.position + b]) << d.label << " overlaps another field";
                used[d.position + b] = true;
            }
        }
    }
}

TEST_F(FieldTables, EveryTagIsInTheTagTableAndOnlyTheProcessLinkUnitHasNone) {
    for (int32_t c = 0; c < ClassCount; ++c) {
        for (uint32_t k = 0; k < Count(c); ++k) {
            const FieldDesc& d = RowOf(c, k);
            // The tag indexes SSTagNames below, so a tag out of range has to end the test here.
            ASSERT_LT(d.tag, static_cast<uint32_t>(SS_TAG_COUNT)) << d.label;
            // A row without a tag is accepted for one class and one label only; another untagged
            // row fails both checks.
            if (d.tag == Tag_NULL) {
                EXPECT_EQ(c, ClassPALink);
                EXPECT_STREQ(d.label, "Unit of Measure");
            } else {
                EXPECT_EQ(SSTagNames[d.tag][0], '<') << d.label;
            }
        }
    }
    EXPECT_EQ(RowOf(ClassSupplyBkt, 1).tag, Tag_amount);   // "Used:"
    EXPECT_EQ(RowOf(ClassBlockBkt, 1).tag, Tag_fixedCost);
}

// One expected row, found by class and label. The label must match the standard table exactly,
// colon included.
struct ListCase {
    int32_t classId;
    const char* label;
    FieldType type;
    // The yes/no and three-state rows expect 0 here although they do have a value list.
    uint32_t choices;
    // Holds either a Present constant or a plain number; where the cases give a plain number it is
    // one less than choices, as 511 for 512 or 1 for 2.
    int16_t presentation;
    uint8_t category;
};

TEST_F(FieldTables, ListValuedAndChoiceFieldsCarryTheirListsAndCounts) {
    const ListCase cases[] = {
        {ClassSupply, "Category", FieldType::NestedString, 7, PresentStringChoice, 1},
        {ClassArc, "Category", FieldType::NestedString, 7, PresentStringChoice, 1},
        {ClassBlock, "Map Symbol", FieldType::Multi, 6, PresentIndexChoice, 0},
        {ClassMapLegendKey, "Map Symbol", FieldType::Multi, 6, PresentIndexChoice, 0},
        {ClassNode, "Currency", FieldType::NestedString, 512, 511, 0},
        {ClassArc, "Risk Strategy", FieldType::NestedString, 512, 511, 0},
        {ClassSupply, "Unit of Measure", FieldType::NestedString, 2, 1, 0},
        {ClassStorage, "Storage Level UOM", FieldType::NestedString, 2, 1, 0},
        {ClassSupplyBkt, "Fix", FieldType::YesNo, 0, PresentTwoNames, 0},
        {ClassPeriod, "ignore", FieldType::Boolean, 0, PresentTwoNames, 0},
        {ClassBlockBkt, "Open:", FieldType::YesNoIgnore, 0, PresentThreeStates, 0},
    };
    for (const ListCase& lc : cases) {
        SCOPED_TRACE(lc.label);
        const int32_t k = FindFieldByLabel(lc.classId, lc.label);
        // A label that is not found gives -1, which the cast below would turn into a huge row
        // index.
        ASSERT_GE(k, 0);
        const FieldDesc& d = RowOf(lc.classId, static_cast<uint32_t>(k));
        EXPECT_EQ(d.type, lc.type);
        EXPECT_EQ(d.choices, lc.choices);
        EXPECT_EQ(d.presentation, lc.presentation);
        EXPECT_EQ(d.category, lc.category);
        EXPECT_NE(d.values, nullptr);
        // Compares pointers: in the standard table, matching uses the very same list as editing.
        EXPECT_EQ(d.matchValues, d.values);
    }
    EXPECT_STREQ(RowOf(ClassBlock, static_cast<uint32_t>(FindFieldByLabel(ClassBlock, "Map Symbol"))).values[4], "Cloud");
    EXPECT_STREQ(YesNoChoiceLabels[1], "Yes");
    // Index 6 is the last of the seven categories, and its label is two blanks rather than an
    // empty text.
    EXPECT_STREQ(CategoryChoiceLabels[6], "  ");
    EXPECT_STREQ(RiskStrategyChoiceLabels[ListChoiceCapacity - 1], "  ");
}

TEST_F(FieldTables, AccessMarks) {
    auto access = [](int32_t c, const char* label) {
        return RowOf(c, static_cast<uint32_t>(FindFieldByLabel(c, label))).access;
    };
    EXPECT_EQ(access(ClassBlenderBkt, "Total Parts"), FieldAccessCarried);
    EXPECT_EQ(access(ClassSeparatorBkt, "Total Parts"), FieldAccessCarried);
    EXPECT_EQ(access(ClassPeriod, "JulianEndDate"), FieldAccessCarried);
    EXPECT_EQ(access(ClassNode, "Integration ID"), FieldReadOnly);
    EXPECT_EQ(access(ClassRoot, "Total Cost"), FieldReadOnly);
    EXPECT_EQ(access(ClassRoot, "PlanId"), FieldEditable);
    // Counting in the static map sees a carried row once, in the class that declares it. The
    // runtime tables would repeat it in every class that inherits it.
    int carried = 0;  // over the classes' own rows
    // The map has no stored length; it ends at the first entry whose class id is not below
    // ClassCount.
    for (const FieldClassEntry* m = FieldClassMap; m->classId < static_cast<uint32_t>(ClassCount); ++m)
        for (uint32_t k = 0; k < m->table->count; ++k) carried += m->table->rows[k].access == FieldAccessCarried;
    EXPECT_EQ(carried, 6);
    for (int32_t c = 0; c < ClassCount; ++c)
        for (uint32_t k = 0; k < Count(c); ++k) EXPECT_EQ(RowOf(c, k).hidden, 0);
}

TEST_F(FieldTables, SeInitRunsOnce) {
    FieldClassEntry* first = StandardFieldTables();
    // A second call must return the tables already made. Building again would leave earlier
    // pointers, such as first, beside a second set.
    EXPECT_EQ(SEInit(FieldClassMap), first);
    EXPECT_EQ(first[ClassSupply].table->count, Count(ClassSupply));
    // The runtime array is indexed directly by class id, so entry c must describe class c.
    for (int32_t c = 0; c < ClassCount; ++c) EXPECT_EQ(first[c].classId, static_cast<uint32_t>(c));
}

TEST_F(FieldTables, TheStaticMapHasSixtyNineRows) {
    int rows = 0;
    while (FieldClassMap[rows].classId < static_cast<uint32_t>(ClassCount)) ++rows;
    EXPECT_EQ(rows, 69);
    // The loop stops at any id that is too large; this check makes sure it stopped at the proper
    // end entry, whose id is exactly ClassCount.
    EXPECT_EQ(FieldClassMap[rows].classId, static_cast<uint32_t>(ClassCount));
}

TEST_F(FieldTables, LookupsByLabelAndTag) {
    // Without the third argument the label must match exactly. With true, a trailing colon is
    // disregarded on either side: "Used" finds "Used:" and "Min:" finds "Min".
    EXPECT_EQ(FindFieldByLabel(ClassSupplyBkt, "Used:"), 1);
    EXPECT_EQ(FindFieldByLabel(ClassSupplyBkt, "Used"), -1);
    EXPECT_EQ(FindFieldByLabel(ClassSupplyBkt, "Used", true), 1);
    EXPECT_EQ(FindFieldByLabel(ClassSupplyBkt, "Min:", true), FindFieldByLabel(ClassSupplyBkt, "Min"));
    EXPECT_EQ(FindFieldByLabel(ClassSupplyBkt, "used:"), -1);  // case counts
    // A class id outside the range is answered with -1 instead of being used as an index.
    EXPECT_EQ(FindFieldByLabel(ClassCount, "Name"), -1);
    EXPECT_EQ(FindFieldByTag(ClassSupplyBkt, Tag_period), 0);
    // Four node rows and then "Commodity" at 4 put the unit of measure at 5.
    EXPECT_EQ(FindFieldByTag(ClassSupply, Tag_uom), 5);
    // Tag_NULL means that a row has no tag, so looking for it finds nothing, even in the class
    // that may hold such a row.
    EXPECT_EQ(FindFieldByTag(ClassPALink, Tag_NULL), -1);
    EXPECT_EQ(FindFieldByTag(ClassSupply, Tag_flow), -1);
}

// Writes through the struct members and reads back through the table's positions, so a position
// that disagrees with the real layout shows up as a wrong value.
TEST_F(FieldTables, StoredPositionsAddressTheRecordMembers) {
    SupplyBkt b{};
    b.used = 12.5;
    b.relaxedConstraint = 1;
    const FieldDesc& used = RowOf(ClassSupplyBkt, static_cast<uint32_t>(FindFieldByLabel(ClassSupplyBkt, "Used:")));
    const FieldDesc& relaxed =
        RowOf(ClassSupplyBkt, static_cast<uint32_t>(FindFieldByLabel(ClassSupplyBkt, "Relaxed Constraint")));
    double value;
    // The bytes are copied out because the position is a plain byte offset; memcpy makes no demand
    // on alignment or type.
    std::memcpy(&value, reinterpret_cast<char*>(&b) + used.position, sizeof value);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(*(reinterpret_cast<uint8_t*>(&b) + relaxed.position), 1);
    Root root{};
    // The member sits in a nested struct, yet its position counts from the start of the whole Root
    // record.
    root.solve.reportBy = 3;
    const FieldDesc& reportBy = RowOf(ClassRoot, static_cast<uint32_t>(FindFieldByLabel(ClassRoot, "ReportBy")));
    int32_t rb;
    std::memcpy(&rb, reinterpret_cast<char*>(&root) + reportBy.position, sizeof rb);
    EXPECT_EQ(rb, 3);
}

}  // namespace

namespace {

// In the death test's child only: a class row without descriptor, not yet augmented.
void AugmentUndefinedClass() {
    // This alters the shared class table, which is acceptable only because the death test runs it
    // in a process that ends.
    LSTable()[ClassSupply].desc = nullptr;
    LSTable()[ClassSupply].mark = 0;
    FieldClassEntry array[ClassCount];
    FieldTable empty = {nullptr, 0};
    // All entries share one empty table, so the missing descriptor is the only thing that can stop
    // the build.
    for (int32_t i = 0; i < ClassCount; ++i) array[i] = {static_cast<uint32_t>(i), &empty};
    AugmentSearchFieldList(array, ClassSupply);
}

TEST(FieldTablesDeathTest, AClassWithoutDescriptorStopsTheBuild) {
    FieldsReady();
    // The expected text is a regular expression, hence the escaped brackets and dots. The 6 in it
    // is the class id passed by the helper, ClassSupply.
    EXPECT_DEATH(AugmentUndefinedClass(),
        "AugmentFieldList: \\(SEInit\\) obj type=6 is not defined in the SysDescList!\naborting \\.\\.\\.");
    // This call runs in the test process itself, so the id must be turned down before the null
    // array is read.
    AugmentSearchFieldList(nullptr, 0xFFFFFFFFu);  // ignored
}

TEST(FieldTablesDeathTest, AComputedRowWithoutItsComputationSaysSo) {
    FieldsReady();
    // Every computed row has its getter now; the marker still refuses loudly for a new row.
    const FieldDesc& commodity = ClassFieldTable(ClassAttachLink).rows[FindFieldByLabel(ClassAttachLink, "Commodity")];
    EXPECT_NE(commodity.getter, FieldGetterPending);
    EXPECT_DEATH(FieldGetterPending(nullptr, nullptr), "pending field getter");
}

}  // namespace
