// Program entry of run_TAV_Publish: the ERP side's publish driver.
#include "tools/runpublish/runpublish.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Messages name the program as users type it, whatever directory it was started from.
    std::string program = argc > 0 ? argv[0] : "run_TAV_Publish";
    if (const auto slash = program.find_last_of('/'); slash != std::string::npos) {
        program.erase(0, slash + 1);
    }
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runpublish::Run(args, program, std::cout, std::cerr);
}
