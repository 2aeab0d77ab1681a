// Solution collection: reading the solved problem's values, the per-class copy-back into the
// buckets (class method 10), the penalty log and the solution quality test.
#pragma once

#include <cstdint>
#include <vector>

struct Root;
struct LoadSave;

// The solution arrays of one collection: x, dj (one per column) and pi (one per row), zero-filled
// before the read; after a MIP only x is filled. A negative index reads as 0.
struct SolutionArrays {
    std::vector<double> x;
    std::vector<double> dj;
    std::vector<double> pi;
    uint32_t algorithm = 0;   // the active algorithm of the solve (5: MIP)
    double X(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < x.size() ? x[i] : 0.0; }
    double Dj(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < dj.size() ? dj[i] : 0.0; }
    double Pi(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < pi.size() ? pi[i] : 0.0; }
};

// Reads the solution of the loaded problem and copies it into the model (see the file comment).
// False when the solution could not be read: then nothing is copied and the model is unchanged.
bool CollectSolution(Root* root);
// Logs the penalty part of the objective before and after its recount.
void ComputeObjPenaltyCost(Root* root);
// True when any of the seventeen quality fields from "Max Bound Infeasibility" to "Kappa" is not 0
// (NaN counts as not 0).
bool HasSolutionQualityData(const Root* root);

// The copy-back bodies of class method 10, installed over the kernel's placeholders; also the
// bodies of slots 17, 18 and 20 of this module. Called once after the class table is built.
void InstallSolveMethods();

// The changed-by-solve bit of the element flag word (the restricted mark is matgen.h's).
constexpr uint32_t ObjFlagChangedBySolve = 0x1000;
