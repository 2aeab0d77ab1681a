// KefException construction and the assertion report that ends the process.
#include "foundation/util/kefexception.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::string BuildFullText(const std::string& message, std::uint32_t line, const std::string& file)
{
    // Connector failures carry no source place; their text is then the message alone.
    if (line == KefException::kNoLine && file == "<unknown>")
        return message;
    return message + " (" + file + ":" + std::to_string(line) + ")";
}
}  // namespace

KefException::KefException(const char* message, std::uint32_t line, const char* file)
    : KefException(std::string(message ? message : ""), line, std::string(file ? file : "<unknown>"))
{
}

KefException::KefException(const std::string& message, std::uint32_t line, const std::string& file)
    : message(message), line(line), file(file), fullText(BuildFullText(message, line, file))
{
}

KefException::~KefException() = default;

void KefAssertionFailed(const char* report, const char* file, unsigned line)
{
    std::fprintf(stderr, "%sFile: %s Line: %u\n", report, file, line);
    std::fflush(stderr);
    std::abort();
}
