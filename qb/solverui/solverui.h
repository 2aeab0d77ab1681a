// The solver windows' start-up: gives the main window's solver entries their bodies and joins the
// solve's hooks. Called once by the program before the GUI starts.
#pragma once

void RegisterSolverUi();
