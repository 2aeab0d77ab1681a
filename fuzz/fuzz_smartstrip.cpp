// Fuzz target of smartstrip: the first byte picks the arguments from a fixed table; the rest is
// the solution file on standard input.
#include "fuzz/fuzz_support.h"

#include "tools/smartstrip/smartstrip.h"

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
const std::vector<std::string> kArguments[] = {
    {}, {"-quote"}, {"-wexheader"}, {"-separator", ","}, {"-quote", "-wexheader", "-separator", ";"},
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::ostringstream out;
    std::ostringstream err;
    const smartstrip::PrologInfo info{"fuzz", "2026/01/01/00/00/00", "smartstrip"};
    (void)smartstrip::Run(kArguments[data[0] % std::size(kArguments)], "smartstrip", info, in, out, err);
    return 0;
}
