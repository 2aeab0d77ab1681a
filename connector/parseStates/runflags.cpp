// Storage of the process-wide run flags.
#include "connector/parseStates/runflags.h"

// Holds four flags shared by the whole process; they start false and ClearRunFlags resets them
// together.
bool combinedOutput = false;
bool freshOutput = false;
bool multiPackageRequest = false;
bool packageAlreadyRun = false;

void ClearRunFlags()
{
    combinedOutput = false;
    freshOutput = false;
    multiPackageRequest = false;
    packageAlreadyRun = false;
}
