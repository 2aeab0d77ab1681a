// Internal entry points of the solver object shared by the solver's own files.
#pragma once

#include "solver/lp/lplayer.h"

// Makes `problem` (owned from now on, may be null) the current problem, freeing the previous one.
void LPSolverSetProblem(tav::lp::LpProblem* problem);
