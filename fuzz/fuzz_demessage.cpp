// Fuzz target of the data editors' "DE" lines: each input is one line of a child's output. An import
// must only ever name a file directly inside the temporary folder.
#include "fuzz/fuzz_support.h"

#include "console/demessage.h"
#include "console/paths.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const DEMessage message = ParseDEMessage(line);
    const std::string path = DEFilePathFromMessage(line);
    if (message.kind != DEMessageKind::Import) {
        if (!path.empty())
            std::abort();
        return 0;
    }
    const std::string folder = GetTempFileFolder();
    if (message.name.empty() || message.name.find('/') != std::string::npos ||
        message.name.find("..") != std::string::npos || message.name.find('\0') != std::string::npos ||
        path != folder + message.name)
        std::abort();
    return 0;
}
