// The field-table variants: same classes and field counts as the standard table, the conversion
// rules per variant, the room of computed fields, switching with the save stack and the value kinds.
#include <gtest/gtest.h>

#include <set>

#include <cstdio>
#include <cstring>
#include <string>

#include "fields_env.h"
#include "kernel/ls.h"

namespace {

// The selected list is shared by the whole process, so both ends of a test select the standard
// one; RowIn depends on that, and so do tests that run later.
class FieldVariants : public testing::Test {
protected:
    void SetUp() override {
        FieldsReady();
        UseStandardFieldList();
    }
    void TearDown() override { UseStandardFieldList(); }
};

// Finds the row number by its standard label and uses it in the other list. This works because the
// variants keep the row order, while a search by label there would miss, as "Name" may read "Name
// ?". The standard list must be selected when this is called.
const FieldDesc& RowIn(int32_t kind, int32_t classId, const char* standardLabel) {
    const int32_t k = FindFieldByLabel(classId, standardLabel);  // in the standard table
    // Not a fatal check, since ASSERT macros can only be used in functions that return void.
    EXPECT_GE(k, 0) << standardLabel;
    return FieldListOfKind(kind)[classId].table->rows[k];
}

// The four lists derived from the standard one, which is left out because it is what they are
// compared with.
constexpr int32_t kKinds[] = {FieldListText, FieldListSelect, FieldListMatch, FieldListChange};

TEST_F(FieldVariants, EveryVariantHasTheStandardClassesAndCounts) {
    FieldClassEntry* standard = FieldListOfKind(FieldListStandard);
    for (int32_t kind : kKinds) {
        FieldClassEntry* variant = FieldListOfKind(kind);
        ASSERT_NE(variant, nullptr);
        ASSERT_NE(variant, standard);
        for (int32_t c = 0; c < ClassCount; ++c) {
            EXPECT_EQ(variant[c].classId, static_cast<uint32_t>(c));
            // Fatal, because the row loop below indexes the variant with the standard count.
            ASSERT_EQ(variant[c].table->count, standard[c].table->count) << "kind " << kind << " class " << c;
            // Each variant needs rows of its own; with shared rows, converting a type or label
            // would change the standard table too.
            EXPECT_NE(variant[c].table->rows, standard[c].table->rows);
            // Equal tags row by row show that the order is kept, which RowIn relies on.
            for (uint32_t k = 0; k < standard[c].table->count; ++k)
                EXPECT_EQ(variant[c].table->rows[k].tag, standard[c].table->rows[k].tag);
        }
    }
}

// Match conditions are mostly texts: numbers and computed fields become strings and labels gain "
// ?". Choice lists stay choices, a yes/no field gains a third "ignore" state, and a field that
// already has three states drops out with type None.
TEST_F(FieldVariants, MatchVariant) {
    EXPECT_STREQ(RowIn(FieldListMatch, ClassNode, "Name").label, "Name ?");
    EXPECT_EQ(RowIn(FieldListMatch, ClassNode, "Name").access, FieldAccessCarried);
    const FieldDesc& fix = RowIn(FieldListMatch, ClassSupplyBkt, "Fix");
    EXPECT_EQ(fix.type, FieldType::YesNoIgnore);
    EXPECT_EQ(fix.presentation, 3);
    EXPECT_EQ(RowIn(FieldListMatch, ClassBlockBkt, "Open:").type, FieldType::None);
    EXPECT_EQ(RowIn(FieldListMatch, ClassSupplyBkt, "Min").type, FieldType::String);
    EXPECT_EQ(RowIn(FieldListMatch, ClassBatch, "Sequence").type, FieldType::String);
    EXPECT_EQ(RowIn(FieldListMatch, ClassBlock, "Map Symbol").type, FieldType::Multi);
    EXPECT_EQ(RowIn(FieldListMatch, ClassSupplyBkt, "+O -U").type, FieldType::String);
    // The standard table is left as it was.
    EXPECT_STREQ(RowIn(FieldListStandard, ClassNode, "Name").label, "Name");
    EXPECT_EQ(RowIn(FieldListStandard, ClassSupplyBkt, "Fix").type, FieldType::YesNo);
}

// A change record holds new values, so editable fields get " =" and computed ones get type None
// and keep their label. Unlike in the other variants, the three-state "Open:" stays usable here.
TEST_F(FieldVariants, ChangeVariant) {
    const FieldDesc& min = RowIn(FieldListChange, ClassSupplyBkt, "Min");
    EXPECT_EQ(min.type, FieldType::String);
    EXPECT_STREQ(min.label, "Min =");
    EXPECT_EQ(min.access, FieldEditable);
    const FieldDesc& oppor = RowIn(FieldListChange, ClassSupplyBkt, "Oppor.");
    EXPECT_EQ(oppor.type, FieldType::None);
    EXPECT_STREQ(oppor.label, "Oppor.");
    EXPECT_EQ(RowIn(FieldListChange, ClassSupplyBkt, "+O -U").type, FieldType::None);
    EXPECT_EQ(RowIn(FieldListChange, ClassSupplyBkt, "Fix").type, FieldType::YesNoIgnore);
    EXPECT_EQ(RowIn(FieldListChange, ClassNode, "Name").type, FieldType::String);
    EXPECT_STREQ(RowIn(FieldListChange, ClassNode, "Name").label, "Name =");
    EXPECT_EQ(RowIn(FieldListChange, ClassBlockBkt, "Open:").type, FieldType::YesNoIgnore);
    EXPECT_EQ(RowIn(FieldListChange, ClassBlenderBkt, "Total Parts").access, FieldAccessCarried);
    // Every read-only or computed field has no value in a change record.
    FieldClassEntry* standard = FieldListOfKind(FieldListStandard);
    FieldClassEntry* change = FieldListOfKind(FieldListChange);
    for (int32_t c = 0; c < ClassCount; ++c) {
        for (uint32_t k = 0; k < standard[c].table->count; ++k) {
            // Testing the access mark covers computed fields as well, since they are all marked
            // read-only in the standard table.
            if (standard[c].table->rows[k].access == FieldReadOnly) {
                EXPECT_EQ(change[c].table->rows[k].type, FieldType::None);
            }
        }
    }
}

TEST_F(FieldVariants, SelectAndTextVariants) {
    // The three labels stand for a stored number, a yes/no flag and a computed value; each variant
    // treats them alike.
    for (const char* label : {"Min", "Fix", "+O -U"}) {
        const FieldDesc& select = RowIn(FieldListSelect, ClassSupplyBkt, label);
        EXPECT_EQ(select.type, FieldType::YesNo) << label;
        // Compares the pointer, so the row must use the shared yes/no list itself and not a copy.
        EXPECT_EQ(select.values, YesNoChoiceLabels);
        EXPECT_EQ(RowIn(FieldListText, ClassSupplyBkt, label).type, FieldType::String) << label;
        EXPECT_EQ(std::string(RowIn(FieldListText, ClassSupplyBkt, label).label), std::string(label) + " ?");
    }
    EXPECT_EQ(RowIn(FieldListSelect, ClassBlockBkt, "Open:").type, FieldType::None);
    EXPECT_EQ(RowIn(FieldListText, ClassBlockBkt, "Open:").type, FieldType::None);
}

TEST_F(FieldVariants, ComputedFieldsTakeRoomAfterTheInstance) {
    const int32_t size = LSTable()[ClassMachineBkt].desc->instanceSize;
    // Rounds up to the next multiple of 8: a size of 100 gives 104, and 104 stays 104. The added
    // slots are then aligned for 8-byte values.
    const int32_t room = (size + 7) & ~7;
    // MachineBkt's computed rows in order: Period, % Util, Avail., Setup, +O -U, Delta.
    const char* computed[] = {"Period", "% Util", "Avail.", "Setup", "+O -U", "Delta"};
    for (int32_t kind : {FieldListMatch, FieldListSelect}) {
        // Slots are handed out in table order, so with room at 104 "Period" would be at 104, "%
        // Util" at 112 and "Delta" at 144.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(RowIn(kind, ClassMachineBkt, computed[i]).position, room + 8 * i) << computed[i];
        // A field that already has 8 bytes keeps its place in the record.
        EXPECT_EQ(RowIn(kind, ClassMachineBkt, "Min").position, RowIn(FieldListStandard, ClassMachineBkt, "Min").position);
    }
    // A record needs 8 bytes beyond the instance for every computed field and, in the text variant,
    // for every field stored in fewer than 8 bytes (a text in its place would overlap the next one).
    auto narrowOrComputed = [](FieldType t) {
        // Doubles and strings fall to the default, because their own place can hold what the
        // variants store.
        switch (t) {
        case FieldType::FuncString: case FieldType::FuncDouble: case FieldType::Boolean: case FieldType::BooleanIgnore:
        case FieldType::YesNo: case FieldType::YesNoIgnore: case FieldType::OnOff: case FieldType::OnOffIgnore:
        case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
            return true;
        default:
            return false;
        }
    };
    // The three classes differ in their mix of computed and narrow fields, and the same sum has to
    // hold for each.
    for (int32_t cls : {static_cast<int32_t>(ClassMachineBkt), static_cast<int32_t>(ClassSupply), static_cast<int32_t>(ClassRoot)}) {
        const int32_t start = (ClassInstanceSize(cls) + 7) & ~7;
        const FieldTable& standard = *FieldListOfKind(FieldListStandard)[cls].table;
        const FieldTable& text = *FieldListOfKind(FieldListText)[cls].table;
        int32_t extra = 0;
        std::set<int32_t> slots;
        for (uint32_t k = 0; k < standard.count; ++k) {
            if (!narrowOrComputed(standard.rows[k].type)) continue;
            // Counted before the type check below: room is set aside for each such field, even
            // when the text variant does not turn it into a string.
            ++extra;
            if (text.rows[k].type != FieldType::String) continue;
            const int32_t at = text.rows[k].position;
            EXPECT_GE(at, start) << text.rows[k].label;
            EXPECT_EQ(at % 8, 0) << text.rows[k].label;
            // insert reports false for a position already in the set, so two fields sharing a slot
            // fail here.
            EXPECT_TRUE(slots.insert(at).second) << text.rows[k].label;
        }
        // With start at 104 and three extra fields the record size is 128.
        EXPECT_EQ(ClassRecordSize(cls), start + 8 * extra) << cls;
        // In that example the last slot begins at 120 and ends exactly at 128.
        for (int32_t at : slots) EXPECT_LE(at + 8, ClassRecordSize(cls));
    }
    // The added room shows only in the record size; the instance size stays as it is in the
    // descriptor.
    EXPECT_EQ(ClassInstanceSize(ClassMachineBkt), size);
    EXPECT_EQ(RowIn(FieldListText, ClassMachineBkt, "Min").position, RowIn(FieldListStandard, ClassMachineBkt, "Min").position);
    // Room for the computed fields, then for the texts of fields stored in fewer than 8 bytes.
    auto narrow = [](int32_t cls) {
        int32_t n = 0;
        const FieldTable& t = *FieldListOfKind(FieldListStandard)[cls].table;
        for (uint32_t k = 0; k < t.count; ++k) {
            const FieldType f = t.rows[k].type;
            // The range test depends on the order of the FieldType values, where the narrow types
            // lie together from Boolean to PosInteger. Multi lies outside that range and is tested
            // by itself.
            if ((f >= FieldType::Boolean && f <= FieldType::PosInteger) || f == FieldType::Multi) ++n;
        }
        return n;
    };
    // Six computed fields add 48 bytes, and the narrow fields follow with 8 bytes each.
    EXPECT_EQ(ClassRecordSize(ClassMachineBkt), room + 6 * 8 + 8 * narrow(ClassMachineBkt));
    // The sum has no part for computed fields here, only the rounded instance size and the narrow
    // fields.
    EXPECT_EQ(ClassRecordSize(ClassRoot), ((ClassInstanceSize(ClassRoot) + 7) & ~7) + 8 * narrow(ClassRoot));
    EXPECT_LT(ClassRecordSize(ClassNode), 0);  // abstract
}

TEST_F(FieldVariants, TextsOfNarrowFieldsDoNotOverlapTheirNeighbours) {
    // A batch record's "Last Run" and "Last Batches" are adjacent 4-byte fields; a text variant keeps
    // an 8-byte text for each, after the computed fields' room.
    const int32_t size = LSTable()[ClassBatchBkt].desc->instanceSize;
    for (int32_t kind : {FieldListMatch, FieldListChange, FieldListText}) {
        const FieldDesc& run = RowIn(kind, ClassBatchBkt, "Last Run");
        const FieldDesc& batches = RowIn(kind, ClassBatchBkt, "Last Batches");
        EXPECT_EQ(run.type, FieldType::String);
        EXPECT_GE(run.position, (size + 7) & ~7);
        EXPECT_EQ(run.position % 8, 0);
        // A text that started 4 bytes after its neighbour, as the stored integers do, would
        // overwrite half of it.
        EXPECT_GE(batches.position, run.position + 8);
        EXPECT_LE(batches.position + 8, ClassRecordSize(ClassBatchBkt));
    }
    // The select variant keeps only a yes/no mark, which fits into the 4 bytes the field already
    // has, so nothing moves.
    EXPECT_EQ(RowIn(FieldListSelect, ClassBatchBkt, "Last Run").position,
              RowIn(FieldListStandard, ClassBatchBkt, "Last Run").position);
}

TEST_F(FieldVariants, SwitchingAndTheSaveStack) {
    FieldClassEntry* standard = UseStandardFieldList();
    EXPECT_EQ(CurrentFieldTables(), standard);
    // A kind outside the known ones, too large or negative, is ignored and the selected list
    // stays.
    UseFieldList(7);
    EXPECT_EQ(CurrentFieldTables(), standard);
    UseFieldList(-1);
    EXPECT_EQ(CurrentFieldTables(), standard);
    // Push saves the selected list without changing it. The stack holds standard, then match on
    // top, so the pops below bring back match first and standard second.
    PushFieldList();
    UseMatchFieldList();
    EXPECT_STREQ(ClassFieldTable(ClassNode).rows[0].label, "Name ?");
    PushFieldList();
    UseChangeFieldList();
    EXPECT_STREQ(ClassFieldTable(ClassNode).rows[0].label, "Name =");
    // Pop both selects the saved list and returns it.
    EXPECT_EQ(PopFieldList(), FieldListOfKind(FieldListMatch));
    EXPECT_EQ(CurrentFieldTables(), FieldListOfKind(FieldListMatch));
    EXPECT_EQ(PopFieldList(), standard);
    EXPECT_EQ(PopFieldList(), standard);  // an empty stack leaves the current table
    // The named functions and UseFieldList must lead to the same tables as FieldListOfKind.
    UseTextFieldList();
    EXPECT_EQ(CurrentFieldTables(), FieldListOfKind(FieldListText));
    UseSelectFieldList();
    EXPECT_EQ(CurrentFieldTables(), FieldListOfKind(FieldListSelect));
    UseFieldList(FieldListStandard);
    EXPECT_EQ(CurrentFieldTables(), standard);
}

TEST_F(FieldVariants, ValueKindsAndTheirCheck) {
    // Indexed by the numeric value of FieldType, so a type added or moved in the enum needs its
    // entry here at the same place.
    const int32_t expected[FieldTypeCount] = {-1, 3, 4, 3, 4, 3, 4, 1, 1, 2, 2, 5, 5, 2, 6, 6};
    for (uint32_t t = 0; t < FieldTypeCount; ++t) EXPECT_EQ(SEValueKind[t], expected[t]) << t;
    // A result of -1 means that each type has a value kind; with nothing to report, a null stream
    // is accepted.
    EXPECT_EQ(CTCheckValueKinds(SEValueKind, nullptr), -1);
    int32_t broken[FieldTypeCount];
    std::memcpy(broken, expected, sizeof broken);
    // A kind of 0 marks a type without conversion, while the -1 at index 0 is valid. The check
    // returns the index of the gap, 13, and writes it to the stream.
    broken[13] = 0;
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(CTCheckValueKinds(broken, out), 13);
    // The stream was just written to, so it must be repositioned before it can be read.
    std::rewind(out);
    char text[128] = {};
    ASSERT_NE(std::fgets(text, sizeof text, out), nullptr);
    std::fclose(out);
    EXPECT_STREQ(text, "CTDataInit: SE tag 13 not converted\n");
}

TEST_F(FieldVariants, StartUpWritesNoCheckMessages) {
    // The start-up ran once and its text was kept, so this sees the messages of that run even when
    // other tests came first.
    const std::string& output = FieldsReady();
    EXPECT_EQ(output.find("not converted"), std::string::npos) << output;
    EXPECT_EQ(output.find("not defined"), std::string::npos) << output;
    // This covers the two searches above, which are there to show which kind of message appeared.
    EXPECT_TRUE(output.empty()) << output;
}

}  // namespace
