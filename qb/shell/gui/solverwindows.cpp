/*
 * Holds the one set of hooks that registration and callers share, created on first use.
 */
#include "shell/gui/solverwindows.h"

SolverWindowServiceHooks& SolverWindowHooks()
{
    static SolverWindowServiceHooks hooks;
    return hooks;
}
