// The run's log and its message helpers: warnings and fatal errors go to standard output and to
// the log, and a fatal error ends the program with exit status 1.
#pragma once

#include <ostream>
#include <string_view>

namespace trimopt {

// The open log, or null before main opens it (messages then reach standard output only).
extern std::ostream *logStream;

// One message line on standard output and in the log.
void report(std::string_view line);
// The message, then exit status 1. Nothing is thrown: the program ends here.
[[noreturn]] void fatal(std::string_view line);

}  // namespace trimopt
