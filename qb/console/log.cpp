// The log file: opening with size rotation, and the two line writers.
#include "console/log.h"

#include "console/clocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

FILE* g_log = nullptr;

constexpr long kMaxLogPieces = 100000;

// Counts the file's pieces the way a 1024-byte line reader sees them.
long CountLogPieces(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buf[1024];
    long count = 0;
    while (std::fgets(buf, sizeof buf, f))
        ++count;
    std::fclose(f);
    return count;
}

void WritePrefix()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    std::fputs(stamp, g_log);
    std::fputs("> ", g_log);
}

void WriteLine(const char* text)
{
    WritePrefix();
    std::fputs(text, g_log);
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n')
        std::fputc('\n', g_log);
}

} // namespace

int InitLog(const char* path)
{
    if (g_log || !path)
        return 0;
    if (CountLogPieces(path) >= kMaxLogPieces)
        std::remove(path);
    g_log = std::fopen(path, "a");
    if (!g_log) {
        std::fprintf(stderr, "InitLog: could not open log file \"%s\".\n", path);
        return 0;
    }
    return 1;
}

int LogPrintf(const char* format, ...)
{
    if (!g_log)
        return 0;
    char text[2048];
    {
        tav::CLocaleScope cLocale;
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    WriteLine(text);
    std::fflush(g_log);
    return 1;
}

int LogPuts(const char* text)
{
    if (!g_log)
        return 0;
    WriteLine(text ? text : "");
    return 0;
}

bool IsLogOpen()
{
    return g_log != nullptr;
}


void CloseLogForTests()
{
    if (g_log)
        std::fclose(g_log);
    g_log = nullptr;
}
