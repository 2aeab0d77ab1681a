// Fuzz target of trimopt's input files: the first byte picks the reader (parameters, machines,
// orders, freight rates); the rest is the file, read from a stream. Orders are read after the
// machines of the classic instance, as the program does, so they reach the width checks.
#include "fuzz/fuzz_support.h"

#include "trimopt/trimmodel.h"

#include <iostream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers report refused lines on the standard streams; the sanitizers write to the
    // descriptor directly.
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    trimopt::TrimModel model;
    switch (data[0] % 4) {
    case 0:
        model.readParameterLines(in);
        break;
    case 1:
        model.readMachineLines(in);
        break;
    case 2: {
        std::istringstream machines("Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G2,80,400,2,1\n");
        model.readMachineLines(machines);
        model.readOrderLines(in);
        break;
    }
    default:
        model.readFreightRateLines(in);
        break;
    }
    return 0;
}
