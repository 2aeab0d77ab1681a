// SUMPERIODS and AVEPERIODS evaluated through the expression language on a machine with four
// per-period records, and their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/expr.h"
#include "fields_env.h"
#include "kernel/noderecords.h"
#include "kernel/periodsums.h"
#include "kernel_test_util.h"

namespace {

// Sums and averages a field over a machine's four records, whose used values are 1, 2, 3 and 6,
// through compiled expressions and by direct call. SetUp chains the records under the machine and
// points the query cell at the third one, and Evaluate passes that cell as the context of each
// expression. Both names are registered to the one function SumPeriods.
class PeriodSums : public ::testing::Test {
protected:
    void SetUp() override {
        FieldsReady();
        RegisterPeriodSumFunctions();
        machine = Create<Machine>(ClassMachine);
        const double used[] = {1.0, 2.0, 3.0, 6.0};
        LoadSave* prev = nullptr;
        for (double u : used) {
            auto* b = Create<MachineBkt>(ClassMachineBkt);
            b->used = u;
            b->fix = 1;
            b->base.owner = Hdr(machine);
            // The chain is linked both ways and the machine's first and last pointers kept in
            // step, so a walk can start from any record.
            b->base.base.base.prev = prev;
            if (prev)
                reinterpret_cast<Link*>(prev)->next = Hdr(b);
            else
                machine->base.firstBucket = &b->base;
            machine->base.lastBucket = &b->base;
            prev = Hdr(b);
            buckets.push_back(b);
        }
        // A sum that started at this record would give 3 + 6 = 9, so the expected 12 shows that
        // earlier records count too.
        cell.cellObject = buckets[2];
    }
    void TearDown() override { LSDeleteObj(KernelTable(), machine, nullptr); }

    // 1 and the value on success, 0 on failure.
    int Evaluate(const char* text, double* value) {
        const char* error = nullptr;
        CompiledExpr* e = ExprCompile(text, &error);
        // A compile error fails the test here, so the 0 returned below cannot pass for an expected
        // evaluation failure.
        EXPECT_NE(nullptr, e) << text;
        if (!e) return 0;
        int ok = ExprEvaluate(value, e, 0.0, nullptr, &cell);
        ExprFree(e);
        return ok;
    }

    Machine* machine = nullptr;
    std::vector<MachineBkt*> buckets;
    QueryCell cell{};
};

TEST_F(PeriodSums, SumAndMeanOfUsedOverAllPeriods) {
    double v = 0;
    ASSERT_EQ(1, Evaluate("SUMPERIODS(#Used)", &v));
    EXPECT_DOUBLE_EQ(12.0, v);
    ASSERT_EQ(1, Evaluate("AVEPERIODS(#Used)", &v));
    EXPECT_DOUBLE_EQ(3.0, v);
    ASSERT_EQ(1, Evaluate("AVEPERIODS(#Used:)", &v));  // the label as written
    EXPECT_DOUBLE_EQ(3.0, v);
    // No record sets max, so the sum is 0 and the 1 comes from the addition.
    ASSERT_EQ(1, Evaluate("SUMPERIODS(#Max) + 1", &v));
    EXPECT_DOUBLE_EQ(1.0, v);
}

TEST_F(PeriodSums, FailsForUnknownLabelsNonNumericFieldsAndValueArguments) {
    double v = -5;
    EXPECT_EQ(0, Evaluate("SUMPERIODS(#Nothing)", &v));
    EXPECT_EQ(0, Evaluate("SUMPERIODS(#Fix)", &v));  // a YesNo field
    EXPECT_EQ(0, Evaluate("SUMPERIODS(3)", &v));
    // The starting -5 shows that a failed evaluation leaves the caller's value alone.
    EXPECT_EQ(-5, v);
    QueryCell none{};
    char name[] = "SUMPERIODS";
    char arg[] = "#Used";
    char* words[] = {name, arg};
    int32_t index[] = {-1, -1};
    EXPECT_EQ(0, SumPeriods(&v, 2, words, index, &none));  // no bucket in the context
    EXPECT_EQ(1, SumPeriods(&v, 2, words, index, &cell));
    EXPECT_DOUBLE_EQ(12.0, v);
}

TEST_F(PeriodSums, RegisteredWithOneArgumentAndUsage) {
    for (const char* name : {"SUMPERIODS", "AVEPERIODS"}) {
        const ExprFuncEntry* f = ExprFindFunc(name);
        ASSERT_NE(nullptr, f) << name;
        EXPECT_EQ(SumPeriods, f->function);
        EXPECT_EQ(1, f->minArgs);
        EXPECT_EQ(1, f->maxArgs);
        EXPECT_STREQ("(#field)", f->usage);
    }
}

}  // namespace
