// The solver's report and option windows live above the shell; the shell's start, load, save, new
// model and exit steps reach them through these hooks, registered by their library at GUI start.
// Each is skipped while null.
#pragma once

struct Root;

struct SolverWindowServiceHooks {
    // GUI start and every load epilogue: the summary's totals, the detailed report and the solver
    // option dialogs shown anew from the model.
    void (*showModelReports)(Root* root) = nullptr;
    // A save's prologue: the detailed report made to agree with the report choice.
    void (*beforeSave)() = nullptr;
    // A model is opened, loaded or replaced: the capital asset options (which list the old model's
    // sets and periods) go without storing.
    void (*closeModelOptions)() = nullptr;
    // The GUI exits: the detailed report window goes.
    void (*exiting)() = nullptr;
};
SolverWindowServiceHooks& SolverWindowHooks();
