// Program entry of symmatch: reads a model command file on standard input and prints fields of
// the matching command lines on standard output.
#include "tools/symmatch/symmatch.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // Messages name the program as users type it, whatever directory it was started from.
    std::string program = argc > 0 ? argv[0] : "symmatch";
    if (const auto slash = program.find_last_of('/'); slash != std::string::npos) {
        program.erase(0, slash + 1);
    }
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return symmatch::Run(args, program, std::cin, std::cout, std::cerr);
}
