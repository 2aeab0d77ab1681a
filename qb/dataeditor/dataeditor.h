// The data editor's start-up: what the grids answer for the engine while the program runs.
#pragma once

// The open queries' cell refresh goes to the grids (UpdateMatrixCell).
void RegisterDataEditor();
void UnregisterDataEditor();
