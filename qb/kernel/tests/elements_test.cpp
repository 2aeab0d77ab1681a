// Search elements: reading a field through a variant, the report columns of an object (own fields,
// bucket fields at a period, extension texts, the none element past them), the element's text with
// the model's decimal places, and freeing.
#include <gtest/gtest.h>

#include <string>

#include "create_fixture.h"
#include "fields_env.h"
#include "kernel/create.h"
#include "kernel/elements.h"
#include "kernel/matchrecords.h"
#include "kernel/methods.h"

namespace {

class Elements : public ModelFixture {
protected:
    void SetUp() override {
        FieldsReady();  // the variants and the value kinds, as the engine's start-up builds them
        ModelFixture::SetUp();
        AppendPeriods(2);
        SetPrecision(10);
    }
    void TearDown() override {
        SetPrecision(10);
        UseStandardFieldList();
        ModelFixture::TearDown();
    }
    SupplyBkt* Bucket(void* owner, int k) {
        LoadSave* b = VirtFirstBucket(Hdr(owner));
        while (k-- > 0) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<SupplyBkt*>(b);
    }
    static std::string Text(const SearchElement& e) {
        std::string text;
        EXPECT_TRUE(FormatElementValue(e, &text));
        return text;
    }
};

TEST_F(Elements, TextOfEachKind) {
    struct Case {
        int32_t kind;
        FieldType type;
        double number;
        int32_t integer;
        uint8_t flag;
        uint32_t precision;
        const char* text;
    } cases[] = {
        {SEKindNumber, FieldType::Double, 60, 0, 0, 10, "60.0000000000"},
        {SEKindNumber, FieldType::FuncDouble, 1e-7, 0, 0, 10, "0.0000001000"},
        {SEKindNumber, FieldType::PosDouble, 3.14159, 0, 0, 2, "3.14"},
        {SEKindNumber, FieldType::Double, -2.5, 0, 0, 0, "-2"},
        {SEKindInteger, FieldType::Integer, 0, -5, 0, 10, "-5"},
        {SEKindBoolean, FieldType::Boolean, 0, 0, 1, 10, "True"},
        {SEKindBoolean, FieldType::YesNo, 0, 0, 0, 10, "No"},
        {SEKindBoolean, FieldType::OnOff, 0, 0, 1, 10, "On"},
        {SEKindBooleanIgnore, FieldType::YesNoIgnore, 0, 0, 2, 10, " "},
        {SEKindBooleanIgnore, FieldType::OnOffIgnore, 0, 0, 0, 10, "Off"},
    };
    for (const Case& c : cases) {
        SetPrecision(c.precision);
        SearchElement e;
        e.kind = c.kind;
        e.type = static_cast<int32_t>(c.type);
        e.number = c.number;
        e.integer = c.integer;
        e.flag = c.flag;
        EXPECT_EQ(Text(e), c.text) << c.text;
    }
    SearchElement none;
    std::string text = "x";
    EXPECT_FALSE(FormatElementValue(none, &text));
    EXPECT_EQ(text, "");
}

TEST_F(Elements, FieldsOfAnObjectAndItsBuckets) {
    auto* s = AddNode(ClassSupply, "Plant");
    Bucket(s, 0)->max = 60;
    Bucket(s, 1)->max = 1e-7;
    Bucket(s, 1)->fix = 1;
    const int32_t own = static_cast<int32_t>(ClassFieldTable(ClassSupply).count);
    const int32_t buckets = static_cast<int32_t>(ClassFieldTable(ClassSupplyBkt).count);
    EXPECT_EQ(CountObjElements(Hdr(s), FieldListStandard), own + buckets);
    // A bucket counts as its owner.
    EXPECT_EQ(CountObjElements(Hdr(Bucket(s, 1)), FieldListStandard), own + buckets);

    SearchElement e;
    GetFieldElement(Hdr(s), FieldListStandard, FindFieldByLabel(ClassSupply, "Name"), &e);
    EXPECT_EQ(e.kind, SEKindString);
    EXPECT_EQ(Text(e), "Plant");
    FreeElementValue(&e);
    EXPECT_EQ(e.text, nullptr);

    const int32_t max = FindFieldByLabel(ClassSupplyBkt, "Max");
    GetOutputElement(Hdr(s), 1, FieldListStandard, own + max, &e, nullptr, nullptr, false);
    EXPECT_EQ(e.kind, SEKindNumber);
    EXPECT_STREQ(e.field->label, "Max");
    EXPECT_EQ(Text(e), "0.0000001000");
    GetOutputElement(Hdr(s), 0, FieldListStandard, own + max, &e, nullptr, nullptr, false);
    EXPECT_EQ(Text(e), "60.0000000000");
    GetOutputElement(Hdr(s), 1, FieldListStandard, own + FindFieldByLabel(ClassSupplyBkt, "Fix"), &e, nullptr,
                     nullptr, false);
    EXPECT_EQ(Text(e), "Yes");
    // A computed field goes through its getter.
    GetFieldElement(Hdr(Bucket(s, 0)), FieldListStandard, FindFieldByLabel(ClassSupplyBkt, "+O -U"), &e);
    EXPECT_EQ(e.kind, SEKindNumber);
    // The text variant reads the same name, typed as a string.
    GetFieldElement(Hdr(s), FieldListText, FindFieldByLabel(ClassSupply, "Name"), &e);
    EXPECT_EQ(e.type, static_cast<int32_t>(FieldType::String));
    EXPECT_STREQ(e.field->label, "Name ?");
    EXPECT_EQ(Text(e), "Plant");
    FreeElementValue(&e);

    // Extension columns without a pattern record are empty texts of no kind; past them, nothing.
    GetOutputElement(Hdr(s), 0, FieldListStandard, own + buckets, &e, nullptr, nullptr, true);
    EXPECT_EQ(e.kind, SEKindString);
    EXPECT_EQ(e.extensionKind, ExtensionNone);
    EXPECT_EQ(Text(e), "");
    FreeElementValue(&e);
    for (int32_t column : {own + buckets + kRecordExtensionCount, own + buckets + 100, -1}) {
        GetOutputElement(Hdr(s), 0, FieldListStandard, column, &e, nullptr, nullptr, true);
        EXPECT_EQ(e.kind, SEKindNone) << column;
        EXPECT_EQ(e.type, SEElementTypeNone) << column;
    }
    // Out of range indexes and null objects give the none element.
    GetFieldElement(Hdr(s), FieldListStandard, own, &e);
    EXPECT_EQ(e.kind, SEKindNone);
    GetFieldElement(nullptr, FieldListStandard, 0, &e);
    EXPECT_EQ(e.kind, SEKindNone);
}

}  // namespace
