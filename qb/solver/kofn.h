// K-of-N (capital asset management): which facilities (Blocks marked "Rationalize", grouped by the
// structural sets their "CAM Set" names) are open in each period, decided by a MIP. Generation adds
// one open variable per facility and period with the rows tying k, the openings, the closings and
// the facilities' resources to it; the MIP phase shuts the facilities fixed closed, writes the
// solution into the blocks' "Open:" and solves once more when a closed facility still had flow.
#pragma once

struct Root;

// Adds the K-of-N columns and rows to the LP under construction (matrix generation, when
// "KOfNMode" is on).
void GenerateLPKofNVarsCons(Root* root);

// A model with rationalized top-level blocks and no CAM data anywhere gets the structural set
// "Default" (Target from the solve settings) holding every such block without a CAM set, with one
// CAM data record per period (the period's "target Open"/"target Close"). Run after a model load.
void CreateDefaultCamSet(Root* root);

// Around the MIP of the K-of-N LP phase: shut the fixed-closed facilities before it; after the MIP
// status handling, solve once more when the assignment bounded a closed facility's flows, then
// release the K-of-N data.
void PrepareKofNMip(Root* root);
void ResolveLPKofNByMIPAfterBound(Root* root);
// The MIP solution into the blocks' "Open:" (called by the MIP status handling).
void AssignSolverSolutionToBlocks(Root* root);
// The end of a solve: releases whatever the MIP phase left.
void EndKofNSolve();
// Releases the K-of-N data; safe when nothing is allocated.
void FreeKofNData();

// Registers the assignment with the MIP status handling (InitModelEngine).
void InstallKofNSolve();
