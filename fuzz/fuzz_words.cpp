// Fuzz target of the console's word splitting: each input is one command line, split in place.
#include "fuzz/fuzz_support.h"

#include "console/shell.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The messages about unmatched quotes and too many words go to the console stream.
    SetConsoleOut(std::fopen("/dev/null", "w"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzzsupport::AsText(data, size);
    std::vector<char*> words(kMaxCommandWords + 1, nullptr);
    int count = 0;
    char badQuote = 0;
    if (SplitCommandWords(text.data(), &count, words.data(), &badQuote) == 1) {
        // Every word must be a string inside the text.
        volatile size_t total = 0;
        for (int i = 0; i < count; ++i)
            for (const char* c = words[i]; *c; ++c)
                total = total + 1;
    }
    return 0;
}
