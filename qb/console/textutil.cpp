// Text trimming, number-text checks, thousands separators and file queries.
#include "console/textutil.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Edits and checks C strings byte by byte, and answers file and user queries through system calls.
// The in-place helpers work in the caller's buffer and return a pointer into it, while the
// std::string helpers return new texts. The checks use fixed ASCII ranges, but the
// case-insensitive comparisons go through tolower and so follow the C locale.
bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// The result may point past the start of the buffer, so an allocated buffer has to be freed
// through the original pointer.
char* TrimBlanks(char* text)
{
    // Shared by all calls with a null text and just one byte long: callers must not write into it.
    static char empty[1] = "";
    if (!text)
        return empty;
    while (IsBlank(static_cast<unsigned char>(*text)))
        ++text;
    size_t n = std::strlen(text);
    while (n > 0 && IsBlank(static_cast<unsigned char>(text[n - 1])))
        --n;
    // Written even when nothing was cut, so a string literal must not be passed.
    text[n] = '\0';
    return text;
}

std::string TrimStdString(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(' ');
    // For "  a b  " first is 2 and last is 4, which gives the three characters "a b".
    return text.substr(first, last - first + 1);
}

// Only the inner quotes are doubled; the enclosing pair is left to the caller.
std::string CsvQuotedText(const std::string& text)
{
    if (text.find('"') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out;
}

char* InsertThousandsSeparators(char* text)
{
    char* start = text[0] == '-' ? text + 1 : text;
    char* dot = std::strchr(start, '.');
    size_t intLen = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
    if (intLen <= 3)
        return text;
    // The -1 keeps a full leading group free of a comma: 6 digits need 1, 7 digits need 2.
    size_t commas = (intLen - 1) / 3;
    size_t tailLen = std::strlen(start + intLen);
    // Move the fraction (with its zero) first, then the integer digits from the right.
    std::memmove(start + intLen + commas, start + intLen, tailLen + 1);
    // The gap between dst and src equals the commas still to come, so no digit is overwritten
    // before it is copied. For "1234567" it starts at 2 and closes at the first digit.
    char* dst = start + intLen + commas - 1;
    char* src = start + intLen - 1;
    int group = 0;
    while (src >= start) {
        *dst-- = *src--;
        // The test on src prevents a comma before the first digit.
        if (++group == 3 && src >= start) {
            *dst-- = ',';
            group = 0;
        }
    }
    return text;
}

int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The cast matters: tolower is undefined for negative values other than EOF, which bytes
        // from 128 up would be in a signed char.
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both texts end here, since the characters are equal.
        if (ca == 0)
            return 0;
    }
}

int CompareNoCaseN(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i, ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

bool IsAlphanumericText(const char* text)
{
    for (; *text; ++text) {
        char c = *text;
        if (!IsDigit(c) && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

int32_t ToInt32(const char* word)
{
    if (word == nullptr)
        return 0;
    // strtoll stops at the long long limits on overflow, so even a far longer number still ends at
    // the 32-bit limit below.
    const long long value = std::strtoll(word, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsNumericText(const char* text)
{
    if (!text[0])
        return true;
    char first = text[0];
    if (!IsDigit(first) && first != '.' && first != '-' && first != '*')
        return false;
    if (!IsDigit(first) && !text[1])
        return false;
    for (const char* p = text + 1; *p; ++p) {
        if (!IsDigit(*p) && *p != '.' && *p != '*')
            return false;
    }
    return true;
}

bool FileExists(const char* path)
{
    struct stat st;
    // stat follows symbolic links, so a link whose target is gone counts as not existing.
    return path && ::stat(path, &st) == 0;
}

long long GetFileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

std::string GetFileNameExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string GetCurrentUserName()
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // A missing entry also returns 0 but leaves found null, hence both tests. The name lies in buf
    // and has to be copied before the return.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name).substr(0, 256);
    return std::string();
}

// The former pointer is overwritten, not freed.
OwnedPtr* OwnedPtrInit(OwnedPtr* holder, void* pointer)
{
    holder->ptr = pointer;
    return holder;
}
