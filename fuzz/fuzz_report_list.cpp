// Fuzz target of the report list: each input is $QORBHOME/tavReportList.txt, read by
// Translator::LoadReportList.
#include "fuzz/fuzz_support.h"

#include "connector/parseStates/translator.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QORBHOME", fuzzsupport::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteScratchFile("tavReportList.txt", data, size);
    tav::Translator translator;
    translator.LoadReportList();
    return 0;
}
