// Shared by the fuzz targets: the scratch folder of the process, files written into it, and the
// replay entry that feeds saved inputs to a target without libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzsupport {

// A folder of this process, made on first use and removed with its files at exit.
const std::string& ScratchDir();
// Writes the bytes to <scratch>/<name> (replacing it) and gives the path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);
// The input as text: the bytes up to the first zero byte, as a reader of C strings sees them.
std::string AsText(const uint8_t* data, size_t size);

}  // namespace fuzzsupport
