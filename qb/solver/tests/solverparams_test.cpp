// Tests of the solver parameter table: defaults, pushing and reading the root's values, and the
// dialog's commit with its range check and restore.
#include "solver/solverparams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kernel/records.h"
#include "solver/lpsolver.h"
#include "solver_test_util.h"

namespace {

namespace lpparam = tav::lp::param;

std::unique_ptr<Root> ParamsNewRoot() {
    auto root = std::make_unique<Root>();
    std::memset(static_cast<void*>(root.get()), 0, sizeof(Root));
    root->base.classId = ClassRoot;
    return root;
}

class SolverParams : public ::testing::Test {
protected:
    void SetUp() override {
        CloseLPSolverEnvironment();  // a fresh environment with the program's start values
        GetLPSolver();
        ReadSolverParamDefaults();
        root_ = ParamsNewRoot();
        InitRootSolverParams(root_.get());
    }
    static int EnvInt(int p) {
        int v = 0;
        GetLPEnvironment()->getIntParam(p, &v);
        return v;
    }
    static double EnvDbl(int p) {
        double v = 0;
        GetLPEnvironment()->getDblParam(p, &v);
        return v;
    }
    void CurrentValues(double* values) const {
        for (int row = 0; row < SolverParamCount; ++row)
            values[row] = GetRootSolverParam(root_.get(), row);
    }
    LogCapture log_;
    std::unique_ptr<Root> root_;
};

TEST_F(SolverParams, TableRowsAndStartDefaults) {
    EXPECT_STREQ(SolverParamTable[0].label, "Solution Time Limit");
    EXPECT_STREQ(SolverParamTable[16].label, "MIP Relative Gap Tolerance");
    EXPECT_EQ(SolverParamTable[5].type, SolverParamIndicator);
    EXPECT_EQ(SolverParamDefault(1), 200000000);  // Iteration Limit
    EXPECT_EQ(SolverParamDefault(8), 1000);       // Singularity Limit
    EXPECT_EQ(root_->iterationLim, 200000000);
    EXPECT_EQ(root_->singularityLim, 1000);
    EXPECT_EQ(root_->mipTolerance, SolverParamDefault(16));
    // Every row's parameter exists in the environment with the row's type.
    for (const SolverParamRow& r : SolverParamTable) {
        SCOPED_TRACE(r.label);
        const tav::lp::ParamType t = GetLPEnvironment()->paramType(r.param);
        EXPECT_EQ(t, r.type == SolverParamDouble ? tav::lp::ParamType::Double
                                                 : tav::lp::ParamType::Int);
    }
}

TEST_F(SolverParams, ApplyPushesEveryRowAndReadBringsThemBack) {
    root_->iterationLim = 1234;
    root_->feasibilityTol = 1e-7;
    root_->perturbInd = 1;
    root_->mipTolerance = 0.25;
    EXPECT_EQ(ApplySolverParams(root_.get()), 0);
    EXPECT_EQ(EnvInt(lpparam::IterationLimit), 1234);
    EXPECT_EQ(EnvDbl(lpparam::FeasibilityTolerance), 1e-7);
    EXPECT_EQ(EnvInt(lpparam::PerturbationIndicator), 1);
    EXPECT_EQ(EnvDbl(lpparam::MipRelativeGap), 0.25);

    auto other = ParamsNewRoot();
    EXPECT_EQ(ReadSolverParams(other.get()), 0);
    EXPECT_EQ(other->iterationLim, 1234);
    EXPECT_EQ(other->feasibilityTol, 1e-7);
    EXPECT_EQ(other->mipTolerance, 0.25);
}

// A refused row stops no other: the rows after it are set too, it is logged with its value, its
// parameter takes the default rather than what an earlier model left there, and the read-back
// after the solve leaves the model's own value of it.
TEST_F(SolverParams, ApplySetsEveryAcceptedRowAndLogsTheRefusedOnes) {
    const int before = EnvInt(lpparam::SingularityLimit);
    root_->solnTimeLim = 30;
    root_->perturbInd = 3;           // row 6, an indicator outside 0..1
    root_->singularityLim = 7;       // row 9
    root_->markowitzPivotTol = 5.0;  // row 11, outside its range
    root_->crashAlgInd = 0;          // row 12, after it
    root_->barrierIterLim = 999;     // row 16
    GetLPEnvironment()->setIntParam(lpparam::CrashIndicator, 1);
    GetLPEnvironment()->setIntParam(lpparam::PerturbationIndicator, 1);
    GetLPEnvironment()->setDblParam(lpparam::MarkowitzTolerance, 0.5);
    EXPECT_EQ(ApplySolverParams(root_.get()), 6);
    EXPECT_EQ(EnvDbl(lpparam::TimeLimit), 30);
    EXPECT_EQ(EnvInt(lpparam::SingularityLimit), 7);
    EXPECT_NE(before, 7);
    EXPECT_EQ(EnvInt(lpparam::CrashIndicator), 0);
    EXPECT_EQ(EnvInt(lpparam::BarrierIterationLimit), 999);
    EXPECT_EQ(EnvInt(lpparam::PerturbationIndicator), SolverParamDefault(5));
    EXPECT_EQ(EnvDbl(lpparam::MarkowitzTolerance), SolverParamDefault(10));
    EXPECT_TRUE(log_.contains("Solver parameter \"Markowitz Pivot Tolerance\": the value 5 is refused (range "
                              "0.0001 to 0.99999); the default 0.01 is used."))
        << log_.text();
    EXPECT_TRUE(log_.contains("Solver parameter \"Perturbation Indicator\": the value 3 is refused; the "
                              "default 0 is used."))
        << log_.text();

    EXPECT_EQ(ReadSolverParams(root_.get()), 0);
    EXPECT_EQ(root_->perturbInd, 3);
    EXPECT_EQ(root_->markowitzPivotTol, 5.0);
    EXPECT_EQ(root_->solnTimeLim, 30);
    EXPECT_EQ(root_->crashAlgInd, 0);
    EXPECT_EQ(root_->barrierIterLim, 999);

    // Once the model's values are all accepted, every row is read back again.
    root_->perturbInd = 1;
    root_->markowitzPivotTol = 0.25;
    EXPECT_EQ(ApplySolverParams(root_.get()), 0);
    GetLPEnvironment()->setDblParam(lpparam::MarkowitzTolerance, 0.3);
    EXPECT_EQ(ReadSolverParams(root_.get()), 0);
    EXPECT_EQ(root_->markowitzPivotTol, 0.3);
}

TEST_F(SolverParams, CommitRefusesOutOfRangeKeepsEnvironmentAndModel) {
    double values[SolverParamCount];
    CurrentValues(values);
    values[0] = 99;        // a change before the refused row
    values[1] = -5;        // Iteration Limit below its minimum
    const double timeBefore = EnvDbl(lpparam::TimeLimit);
    const int iterBefore = EnvInt(lpparam::IterationLimit);
    EXPECT_EQ(CommitSolverParamValues(root_.get(), values), 2);
    EXPECT_EQ(EnvDbl(lpparam::TimeLimit), timeBefore);  // put back
    EXPECT_EQ(EnvInt(lpparam::IterationLimit), iterBefore);
    EXPECT_NE(root_->solnTimeLim, 99);
    EXPECT_EQ(root_->iterationLim, 200000000);
    EXPECT_TRUE(log_.contains("Error in field: Iteration Limit\n\nValue must be in range 0 to "
                              "2100000000."));

    // A rejected indicator row has no range line.
    CurrentValues(values);
    values[5] = 3;
    EXPECT_EQ(CommitSolverParamValues(root_.get(), values), 6);
    EXPECT_TRUE(log_.contains("Error in field: Perturbation Indicator\n"));
    EXPECT_FALSE(log_.contains("Error in field: Perturbation Indicator\n\n"));

    // Accepted values reach both.
    CurrentValues(values);
    values[2] = 50;
    values[16] = 0.05;
    EXPECT_EQ(CommitSolverParamValues(root_.get(), values), 0);
    EXPECT_EQ(root_->refacFreq, 50);
    EXPECT_EQ(root_->mipTolerance, 0.05);
    EXPECT_EQ(EnvInt(lpparam::RefactorInterval), 50);
}

TEST_F(SolverParams, IntegerRowsRefuseValuesBeyondIntRange) {
    double values[SolverParamCount];
    CurrentValues(values);
    values[15] = 3e9;  // Barrier Iteration Limit
    EXPECT_EQ(CommitSolverParamValues(root_.get(), values), 16);
    EXPECT_EQ(root_->barrierIterLim, static_cast<int32_t>(SolverParamDefault(15)));
}

TEST_F(SolverParams, OpeningTheDialogMakesTheGapDefaultOneTenth) {
    GetLPEnvironment()->setDblParam(lpparam::MipRelativeGap, 0.3);
    ReadSolverParamDefaults();
    EXPECT_EQ(SolverParamDefault(16), 0.3);
    PrepareSolverParamDialog();
    EXPECT_EQ(SolverParamDefault(16), 0.1);
}

TEST(SolverParamsNoEnv, EverythingNeedingTheEnvironmentFails) {
    GetLPSolver();
    CloseLPSolverEnvironment();
    auto root = ParamsNewRoot();
    root->iterationLim = 5;
    InitRootSolverParams(root.get());
    EXPECT_EQ(root->iterationLim, 5);
    EXPECT_EQ(ApplySolverParams(root.get()), -1);
    EXPECT_EQ(ReadSolverParams(root.get()), -1);
    double values[SolverParamCount] = {};
    EXPECT_EQ(CommitSolverParamValues(root.get(), values), -1);
}

}  // namespace
