// Exception sets and infeasibility analysis: after a solve with a solution the link sets "-Over",
// "-Under", "-Over or Under" and "-Backorder" of the buckets that missed their levels; after an
// infeasible solve the set "-Infeasible", either from the bound violations of the last point or
// from an irreducible infeasible subset computed by the solver.
#pragma once

#include <vector>

struct Bucket;
struct LoadSave;
struct Set;

// What class methods 17 and 18 work on during one collection.
struct SolveCollections {
    Set* overOrUnder = nullptr;
    Set* over = nullptr;
    Set* under = nullptr;
    Set* backorder = nullptr;
    Set* infeasible = nullptr;
    double tolerance = 1e-6;
    // Per mode (0 over, 1 under, 2 over or under, 3 backorder): a bucket showed the exception but
    // its set could not be made (another set has the name).
    bool unplaced[4] = {false, false, false, false};
    // Violation inputs (per row: slack and sense; per column: value and bounds).
    std::vector<double> slack;
    std::vector<char> sense;
    std::vector<double> x;
    std::vector<double> lower;
    std::vector<double> upper;
};

// Deletes "-Infeasible", "-Over or Under", "-Over", "-Under", "-Backorder" (translated) and
// "Over Under", each when it exists as a link set; true when one was deleted.
bool DeleteExceptionSets();
// Rebuilds the four exception sets; empty ones are deleted. 1 when one remains, else 0.
int CollectExceptionSets();
// Class method 18 (installed for Node, Process, Blender, Block and Arc).
int NodeCollectExceptions(LoadSave* object, SolveCollections* collections);
// mode 0 over, 1 under, 2 over or under, 3 backorder; blockBucket: the enclosing block's bucket of
// the period under K-of-N, else null.
bool BucketHasException(Bucket* bucket, Bucket* blockBucket, int mode, const SolveCollections& collections);

// The "-Infeasible" set found or created and emptied.
Set* PrepareInfeasibleSet();
// Class method 17 (installed for the same classes as 18).
int NodeCollectInfeasible(LoadSave* object, SolveCollections* collections);
bool BucketViolatesLP(Bucket* bucket, const SolveCollections& collections);
// The violation analysis: "-Infeasible" from the bounds the last point violates.
void CollectBoundViolations();
// "-Infeasible" from the solver's irreducible infeasible subset; false when the solver could not
// compute one (the set is then left alone).
bool FindInfeasibleSubset();

void InstallExceptionMethods();
