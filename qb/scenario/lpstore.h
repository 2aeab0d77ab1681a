// The stored LP solution of a scenario run and the freezing of the periods before an unplanned
// event: before each unplanned-event solve the column values of the previous solve are stored with
// the buckets they belong to, and that solve fixes every column of the periods before the event's
// start period at the value stored for its bucket.
#pragma once

#include <QtCore/QString>

// The name of the start period of the unplanned event being solved; null until the first one. It
// keeps its last value after the run; the freezing acts only while the run solves its events.
extern QString unplannedStartPeriod;

// Start-up: the solve fixes the columns before the event through its hooks (SolveHooks), and the
// matrix generation and the solution copy read the run flags (GenerationHooks).
void RegisterScenarioRunSolveHooks();
