// Program entry of smartstrip: reads a solution file on standard input and writes it as a
// delimited table on standard output.
#include "tools/smartstrip/smartstrip.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::string invokedAs = argc > 0 ? argv[0] : "smartstrip";
    // Messages name the program as users type it, whatever directory it was started from.
    std::string program = invokedAs;
    if (const auto slash = program.find_last_of('/'); slash != std::string::npos) {
        program.erase(0, slash + 1);
    }
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return smartstrip::Run(args, program, smartstrip::CurrentPrologInfo(invokedAs), std::cin, std::cout,
                           std::cerr);
}
