// The LP builder: column, row and coefficient records created on first use through the LP index
// fields of the buckets, kept dense when entries are deleted, and turned into the solver's
// column-wise arrays and problem by LoadLPMatrix.
#pragma once

#include <cstdint>

struct LPSolver;

// Every operation takes the address of a bucket's i32 LP index field; a negative field has no
// entry yet and gets one (numbered next) where the operation needs it. Setters return 1, or 0 when
// the record could not be allocated (the build is then marked failed and LoadLPMatrix refuses it).
int SetLPColumnCost(int32_t* column, double cost);
int SetLPColumnBounds(int32_t* column, double lower, double upper);
int SetLPColumnCostAndBounds(int32_t* column, double cost, double lower, double upper);
int SetLPColumnType(int32_t* column, char type);
double GetLPColumnLower(int32_t* column);
double GetLPColumnUpper(int32_t* column);
int SetLPRowRhs(int32_t* row, double rhs);
int SetLPRowSense(int32_t* row, char sense);
// Value 0 removes an existing coefficient (the row and column are still created).
int SetLPCoefficient(int32_t* row, int32_t* column, double value);

// Remove the entry, move every later entry down one number (their index fields follow) and set
// the field to -1. Nothing for a negative field. A deleted row leaves every column's coefficients.
void DeleteLPColumn(int32_t* column);
void DeleteLPRow(int32_t* row);

int LPBuildColumnCount();
int LPBuildRowCount();
// Nonzeros currently held by the records.
int64_t LPBuildNonzeroCount();
// True when a record allocation failed since the records were last freed.
bool LPBuildFailed();
// Drops every record (a generation that stops before loading).
void FreeLPBuildRecords();

// Loads the records as the solver's problem and frees them. Logs the matrix size. Returns 1 when
// the generated matrix is loaded, 0 when it had no row or no column (the solver is reset to the
// placeholder instead), -1 when it could not be loaded: the failure is logged, no problem is
// left loaded, and the solve must stop.
int LoadLPMatrix(LPSolver* solver);

// The edit operations of the K-of-N builders: the bound setters first lower the lower bound to
// min(lower, upper). Each returns the record operation's result.
int LPSolverSetColumnBounds(int32_t* column, double lower, double upper);
int LPSolverSetColumnCostAndBounds(int32_t* column, double cost, double lower, double upper);
int LPSolverSetRowRhs(int32_t* row, double value);
int LPSolverSetRowSense(int32_t* row, char sense);
int LPSolverSetCoefficient(int32_t* row, int32_t* column, double value);
int LPSolverSetColumnType(int32_t* column, char type);
