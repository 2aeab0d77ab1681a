// The solver parameter table: the seventeen optimizer parameters kept as model root fields, their
// defaults, and moving values between the model, the solver environment and the parameter dialog
// with the environment's range check.
#pragma once

#include <cstddef>
#include <string>

struct Root;

enum SolverParamType : int {
    SolverParamInt = 0,
    SolverParamDouble = 1,
    SolverParamIndicator = 2,  // an integer set without range text
};

struct SolverParamRow {
    const char* label;     // shown in the dialog and in error messages
    int type;              // SolverParamType
    size_t rootOffset;     // the model root field (int32_t or double by type)
    int param;             // the parameter number of the solver layer
};

constexpr int SolverParamCount = 17;
// Rows in their fixed order; a row's number in messages is its index + 1.
extern const SolverParamRow SolverParamTable[SolverParamCount];

// A row's value in the root (ints held exactly in doubles) and its store.
double GetRootSolverParam(const Root* root, int row);
void SetRootSolverParam(Root* root, int row, double value);

// Start-up: reads every row's current environment value as its default. Nothing without an
// environment.
void ReadSolverParamDefaults();
double SolverParamDefault(int row);
// Copies the defaults into a new root's fields. Nothing without an environment.
void InitRootSolverParams(Root* root);

// Sets every row's parameter from the root in table order. A row the environment refuses does not
// stop the others: it is logged with its label and value, and its parameter takes the row's
// default. Returns the first refused row's number, 0 when all were accepted, -1 without an
// environment. The range texts hold the limits of the last int/double row set.
int ApplySolverParams(Root* root);
// Reads every row's environment value into the root, except the rows refused at the last
// ApplySolverParams (the root keeps its own value there): 0, or -1 without an environment.
int ReadSolverParams(Root* root);
// Pushes the root's values (as ApplySolverParams, result not used) and refills the open parameter
// dialog from the environment through the registered refill.
void RefreshSolverParamDialog(Root* root);
// The solver windows register the parameter dialog's refill (null takes it back).
void SetSolverParamDialogRefill(void (*refill)());

// The parameter dialog's OK: values holds one value per row. Saves the environment's values, sets
// each row in order and stops at the first refused; then reports that row (ShowSolverParamError),
// puts every saved value back and returns the row number, leaving the root unchanged. When all are
// accepted the values are stored in the root and the result is 0. -1 without an environment.
int CommitSolverParamValues(Root* root, const double values[SolverParamCount]);
// Opening the dialog: the default and the saved value of "MIP Relative Gap Tolerance" become 0.1.
void PrepareSolverParamDialog();

// Low and high end of the range of the parameter set last ("%d" or "%g"; empty when unknown).
const std::string& SolverParamRangeLow();
const std::string& SolverParamRangeHigh();

// "Error in field: <label>" (single '&' removed) and, when both range texts are known,
// "\n\nValue must be in range <low> to <high>.". The message is logged and, while a main window
// exists, shown in a critical box. Returns the text.
std::string ShowSolverParamError(int row);
