// main of a grouped Qt Test program (qtest_group.h): runs the class of the test source named first.

#include <cstdio>

#include "shell/gui/tests/qtest_group.h"

int main(int argc, char** argv)
{
    const auto& mains = qtestgroup::Mains();
    const auto found = argc > 1 ? mains.find(argv[1]) : mains.end();
    if (found == mains.end()) {
        std::fprintf(stderr, "usage: %s <test source> [Qt Test arguments]; test sources:\n", argv[0]);
        for (const auto& [file, main] : mains)
            std::fprintf(stderr, "  %s\n", file.c_str());
        return 2;
    }
    // The test sees its own argument list: the program name, then the Qt Test arguments.
    argv[1] = argv[0];
    return found->second(argc - 1, argv + 1);
}
