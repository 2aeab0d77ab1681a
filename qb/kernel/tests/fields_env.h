// Start-up of the data dictionary for the kernel tests: the class table, the runtime field tables,
// the variants and the value kinds, built once; what the steps wrote to standard error is kept.
#pragma once

#include <string>

#include "kernel/fields.h"
#include "kernel/fieldvariants.h"

// Runs the start-up steps once (in the engine's order) and returns their standard-error output.
const std::string& FieldsReady();
