// Replay entry of a fuzz target: feeds every file named on the command line, or found in a folder
// named there (in name order, hidden files skipped), to the target once; a folder given as
// "--if-exists=<folder>" may be missing. A crash, a sanitizer
// report or a hang shows up as a failed test; the inputs come from fuzz/corpus and fuzz/regressions.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        // "--if-exists=<folder>": a folder that may not exist yet (a target's regressions).
        static const std::string optional = "--if-exists=";
        std::string arg = argv[i];
        const bool mayBeMissing = arg.rfind(optional, 0) == 0;
        if (mayBeMissing)
            arg.erase(0, optional.size());
        const fs::path path(arg);
        if (mayBeMissing && !fs::exists(path))
            continue;
        if (fs::is_directory(path)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                    found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 2;
        }
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.c_str());
        // An empty vector's data may be null; the targets get a valid pointer as libFuzzer gives.
        static const uint8_t none = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &none : reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs\n", inputs.size());
    return 0;
}
