// The scratch folder of a fuzz target process.
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzzsupport {

namespace {
// Stays empty until mkdtemp succeeds, so emptiness means there is no folder to reuse or remove.
std::string g_scratch;

void RemoveScratch()
{
    // The error_code overload keeps a failed removal from throwing out of an exit handler, which
    // would terminate the process.
    std::error_code ignored;
    if (!g_scratch.empty())
        std::filesystem::remove_all(g_scratch, ignored);
}
}  // namespace

const std::string& ScratchDir()
{
    if (g_scratch.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavfuzz.XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so pattern then holds the real
        // path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        g_scratch = pattern;
        // Registered after g_scratch is constructed, so it runs before that string is destroyed.
        std::atexit(RemoveScratch);
    }
    return g_scratch;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream flushes and closes on return, so the caller can open the path at once.
    return path;
}

std::string AsText(const uint8_t* data, size_t size)
{
    const void* zero = std::memchr(data, 0, size);
    // For example, the bytes a, b, 0, c give length 2.
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

}  // namespace fuzzsupport
