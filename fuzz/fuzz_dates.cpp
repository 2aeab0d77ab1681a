// Fuzz target of date reading: the first byte picks one of the formats in use, or (past the table)
// says the input holds a format typed by the user, a line end, then the text. A typed format is
// only read once FindBadDateConversion accepts it, as the settings do.
#include "fuzz/fuzz_support.h"

#include "console/dateparse.h"

#include <ctime>
#include <iterator>
#include <string>

namespace {

const char* const kFormats[] = {"%x", "%X", "%c", "%m/%d/%Y", "%m/%d/%y", "%d/%m/%Y", "%Y-%m-%d", "%d.%m.%Y",
                                "%Y/%m/%d/%H/%M/%S", "%b %d, %Y", "%d-%b-%y", "%B %d %Y %H:%M", "%j/%Y",
                                "%U %Y", "%W %y %a"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest = fuzzsupport::AsText(data + 1, size - 1);
    std::string format;
    std::string text;
    if (data[0] < std::size(kFormats)) {
        format = kFormats[data[0]];
        text = rest;
    } else {
        const size_t end = rest.find('\n');
        if (end == std::string::npos)
            return 0;
        format = rest.substr(0, end);
        text = rest.substr(end + 1);
        if (FindBadDateConversion(format.c_str()) != -1)
            return 0;
    }
    struct tm tm = {};
    (void)ParseDateText(text.c_str(), format.c_str(), &tm);
    (void)IsDateText(text.c_str(), format.c_str(), &tm);
    return 0;
}
