// The starting basis of a generated problem: the basis strings the last solve left in the buckets
// where they still fit, class method 8 (VirtSetStartBasis) where they do not, the discard flag, and
// the saved basis of the tune heuristics.
#pragma once

#include <cstdint>
#include <vector>

struct LoadSave;
struct Root;

// The status arrays of one installation (column codes 0 at lower bound, 1 basic, 2 at upper bound,
// 3 free; row codes 0 at bound, 1 basic), one entry per column and row of the loaded problem.
struct BasisArrays {
    std::vector<int> columns;
    std::vector<int> rows;
};

// Builds and installs the starting basis of the loaded problem (nothing for the 1 x 1
// placeholder; only clears the discard flag when it is set).
void InstallStartBasis(Root* root);
// Sets the discard flag and frees the basis string of every bucket (attach links included); true
// when some bucket held one (the model saved without it is another file).
bool DiscardBasis(Root* root);
void ClearDiscardBasisFlag();
bool DiscardBasisFlag();

// The saved basis of the tune heuristics.
void FreeSavedLPBasis();
int SaveLPBasis();
void RestoreLPBasis();

// Helpers of the method 8 bodies. The column rule: status 0 when lo >= v, else 2 when v >= hi,
// else 1; a column whose index is -1 (or beyond the arrays) is skipped.
void SetColumnStatusByValue(BasisArrays* basis, int32_t column, double value, double lo, double hi);
void SetColumnStatus(BasisArrays* basis, int32_t column, int status);
void SetRowStatus(BasisArrays* basis, int32_t row, int status);
// Over and under columns of a signed over/under amount u: u > 0 the over column by the rule on
// [0, 1e20] and the under column 0; otherwise the over column 0 and the under column on -u.
void SetOverUnderStatus(BasisArrays* basis, int32_t over, int32_t under, double u);

// Method 8 bodies.
int SupplySetStartBasis(LoadSave* node, BasisArrays* basis);
int DemandSetStartBasis(LoadSave* node, BasisArrays* basis);
int StockSetStartBasis(LoadSave* node, BasisArrays* basis);
int ArcSetStartBasis(LoadSave* arc, BasisArrays* basis);
int ControllerSetStartBasis(LoadSave* node, BasisArrays* basis);
int BlenderSetStartBasis(LoadSave* node, BasisArrays* basis);
int SeparatorSetStartBasis(LoadSave* node, BasisArrays* basis);
int MachineSetStartBasis(LoadSave* node, BasisArrays* basis);
int MachineDeltaSetStartBasis(LoadSave* node, BasisArrays* basis);
int MonitorSetStartBasis(LoadSave* node, BasisArrays* basis);
int StorageSetStartBasis(LoadSave* node, BasisArrays* basis);
int StorageDemandSetStartBasis(LoadSave* node, BasisArrays* basis);
int StorageCoverSetStartBasis(LoadSave* node, BasisArrays* basis);
int DelaySetStartBasis(LoadSave* node, BasisArrays* basis);
int PromotionSetStartBasis(LoadSave* node, BasisArrays* basis);
int BatchSetStartBasis(LoadSave* node, BasisArrays* basis);
