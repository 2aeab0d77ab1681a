// A multi-period transportation model (two supplies, three demands, three periods, stock held at
// both ends between periods) built through the kernel API and solved through GenerateMatrix and
// the LP layer, against the optimum glpsol finds for the same problem written here by hand as a
// CPLEX-LP file.
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "gen_fixture.h"

namespace {

// Subscripts run supply i, demand j, period t throughout. All three sizes stay below ten, so names
// such as x012 (supply 0, demand 1, period 2) are unambiguous without separators.
constexpr int S = 2, D = 3, T = 3;
// Capacity per period is 180, 100 and 100 against a demand of 90, 120 and 150. Periods 1 and 2
// therefore fall 20 and 50 short, and only stock carried out of period 0 can cover them, which is
// what makes the test exercise the storage.
const double kCapacity[S][T] = {{120, 40, 40}, {60, 60, 60}};
const double kSupplyCost[S][T] = {{1, 5, 5}, {3, 3, 3}};
const double kSupplyHold[S] = {0.5, 0.8};
// The first supply can hold at most 50 units. The 1000 of the second exceeds the total demand of
// 360 and so does not bind.
const double kSupplyHoldMax[S] = {50, 1000};
const double kDemand[D][T] = {{30, 50, 40}, {40, 40, 60}, {20, 30, 50}};
const double kDemandHold[D] = {0.3, 0.4, 0.6};
const double kArcCost[S][D] = {{2, 4, 6}, {5, 3, 2}};
// Arcs leaving the first supply cost one more in the last period.
double ArcCost(int i, int j, int t) { return kArcCost[i][j] + (i == 0 && t == T - 1 ? 1 : 0); }

// The problem in CPLEX-LP form: production p, arc flows x, stock kept at the supplies (hs) and at
// the demands (hd).
std::string WriteLp() {
    // Every row is a balance. For i = 0 and t = 1 the supply row reads p01 + hs00 - hs01 - x001 -
    // x011 - x021 = 0: production plus opening stock equals closing stock plus shipments.
    std::ostringstream lp;
    lp << "Minimize\n obj:";
    for (int t = 0; t < T; ++t) {
        for (int i = 0; i < S; ++i) {
            lp << " + " << kSupplyCost[i][t] << " p" << i << t << " + " << kSupplyHold[i] << " hs" << i << t;
            for (int j = 0; j < D; ++j) lp << " + " << ArcCost(i, j, t) << " x" << i << j << t;
        }
        for (int j = 0; j < D; ++j) lp << " + " << kDemandHold[j] << " hd" << j << t;
    }
    lp << "\nSubject To\n";
    for (int t = 0; t < T; ++t) {
        for (int i = 0; i < S; ++i) {
            lp << " sup" << i << t << ": p" << i << t;
            // Period 0 has no opening stock, so the term is left out there.
            if (t > 0) lp << " + hs" << i << t - 1;
            lp << " - hs" << i << t;
            for (int j = 0; j < D; ++j) lp << " - x" << i << j << t;
            lp << " = 0\n";
        }
        for (int j = 0; j < D; ++j) {
            lp << " dem" << j << t << ":";
            for (int i = 0; i < S; ++i) lp << " + x" << i << j << t;
            if (t > 0) lp << " + hd" << j << t - 1;
            lp << " - hd" << j << t << " = " << kDemand[j][t] << "\n";
        }
    }
    lp << "Bounds\n";
    for (int t = 0; t < T; ++t) {
        for (int i = 0; i < S; ++i) {
            lp << " 0 <= p" << i << t << " <= " << kCapacity[i][t] << "\n";
            lp << " 0 <= hs" << i << t << " <= " << kSupplyHoldMax[i] << "\n";
        }
        for (int j = 0; j < D; ++j) lp << " 0 <= hd" << j << t << " <= 1000\n";
    }
    lp << "End\n";
    return lp.str();
}

// The optimum glpsol reports for the file; NaN when glpsol is missing or finds no optimum.
double GlpsolOptimum(const std::string& lpText) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto lpPath = dir / "tav_transport_test.lp";
    const auto outPath = dir / "tav_transport_test.out";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before glpsol reads it.
    std::ofstream(lpPath) << lpText;
    // A report left by an earlier run must not be taken for this run's result.
    std::filesystem::remove(outPath);
    QProcess glpsol;
    glpsol.start("glpsol", QStringList{"--lp", QString::fromStdString(lpPath.string()), "-o",
                                       QString::fromStdString(outPath.string())});
    // waitForFinished also returns false when the program could not be started, so a missing
    // glpsol ends here as well as one that runs longer than 30 seconds.
    if (!glpsol.waitForFinished(30000) || glpsol.exitCode() != 0) return std::nan("");
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string out = text.str();
    if (out.find("OPTIMAL") == std::string::npos) return std::nan("");
    // The pattern relies on the objective being named obj, as WriteLp writes it.
    if (!std::regex_search(out, m, std::regex(R"(Objective:\s+obj\s+=\s+([-0-9.eE+]+))"))) return std::nan("");
    return std::stod(m[1].str());
}

class Transport : public GenFixture {};

TEST_F(Transport, MatchesTheOptimumOfAnIndependentFormulation) {
    const double expected = GlpsolOptimum(WriteLp());
    // NaN compares near nothing, so without a reference value the test is skipped instead of
    // failing.
    if (std::isnan(expected)) GTEST_SKIP() << "glpsol is not available";

    AddPeriods(T - 1);
    Commodity* goods = AddCommodityNamed("Goods");
    Node* supply[S];
    Node* demand[D];
    for (int i = 0; i < S; ++i) {
        supply[i] = AddNode(ClassSupply, ("S" + std::to_string(i + 1)).c_str(), goods);
        for (int t = 0; t < T; ++t) {
            auto* b = BucketOf<SupplyBkt>(supply[i], t);
            b->max = kCapacity[i][t];
            b->cost = b->riskCost = kSupplyCost[i][t];
            // The LP text has hard bounds on p and no columns for excess or shortfall; infinite
            // costs are the model's counterpart to that.
            b->overCost = b->underCost = LPInfinity;
            b->storageCost = kSupplyHold[i];
            b->storageMax = kSupplyHoldMax[i];
        }
    }
    for (int j = 0; j < D; ++j) {
        demand[j] = AddNode(ClassDemand, ("D" + std::to_string(j + 1)).c_str(), goods, false, true);
        for (int t = 0; t < T; ++t) {
            auto* b = BucketOf<DemandBkt>(demand[j], t);
            // Equal limits fix the delivered amount, like the right-hand side of the dem rows.
            b->min = b->max = kDemand[j][t];
            b->storageCost = kDemandHold[j];
            b->storageMax = 1000;
        }
    }
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < D; ++j) {
            Arc* arc = Connect(supply[i], demand[j]);
            for (int t = 0; t < T; ++t) {
                auto* b = BucketOf<ArcBkt>(arc, t);
                // Both formulations take their cost from ArcCost, so the surcharge of the last
                // period cannot differ between them.
                b->cost = b->riskCost = ArcCost(i, j, t);
            }
        }

    // The same model is generated and solved once per algorithm, and both must reach the same
    // optimum.
    for (uint32_t algorithm : {AlgDual, AlgPrimal}) {
        SCOPED_TRACE(algorithm);
        SetActiveAlgorithm(algorithm);
        const double objective = GenerateAndSolve();
        // The tolerance is relative, with a floor of 1e-6 for small optima: an expected 500 allows
        // a difference of 0.0005.
        EXPECT_NEAR(objective, expected, 1e-6 * std::max(1.0, std::abs(expected)));
    }
    EXPECT_FALSE(CorrectionsMade);
}

}  // namespace
