// Message helpers over standard output and the run's log.
#include "trimopt/runlog.h"

#include <cstdlib>
#include <iostream>

namespace trimopt {

std::ostream *logStream = nullptr;

void report(std::string_view line)
{
    std::cout << line << std::endl;
    if (logStream)
        *logStream << line << std::endl;
}

void fatal(std::string_view line)
{
    report(line);
    std::exit(1);
}

}  // namespace trimopt
