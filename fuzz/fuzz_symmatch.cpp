// Fuzz target of symmatch: the first byte picks the arguments from a fixed table; the rest is the
// command file on standard input.
#include "fuzz/fuzz_support.h"

#include "tools/symmatch/symmatch.h"

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
const std::vector<std::string> kArguments[] = {
    {"-match", "command=addarc", "-print", "from", "to", "flow"},
    {"-match", "command=addnode", "type=Supply", "-print", "name", "x", "y", "-quoteall"},
    {"-match", "command=add.*", "-print", "name", "-quotetext", "-separator", ","},
    {"-match", "name=.*", "-print", "name", "commodity", "-table", "T", "-quotenone"},
    {"-match", "command=addperiod", "-print", "name", "period", "-table", "P"},
    {"-match", "from=[", "-print", "from"},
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
    (void)symmatch::Run(kArguments[data[0] % std::size(kArguments)], "symmatch", in, out, err);
    return 0;
}
