// Small text and file helpers shared by the kernel, the command-file reader and writer, the
// editors and the solver windows.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Skips leading white space and cuts trailing white space in place (blank, tab, newline, vertical
// tab, form feed, carriage return; codes 128-255 never count). A null text gives "".
char* TrimBlanks(char* text);

// A copy without leading and trailing blanks (only ' ' counts).
std::string TrimStdString(const std::string& text);

// A value for a double-quoted CSV field: each double quote doubled, so that the field reads back
// whole (a comma, a line end or a quote inside it included).
std::string CsvQuotedText(const std::string& text);

// Inserts "," every three digits into the integer part (after a leading "-", up to the first "."
// or the end), in place; the caller's buffer must have room.
char* InsertThousandsSeparators(char* text);

// Case-insensitive comparison with the runtime library's lower-casing: -1, 0 or 1.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, int n);

// The C library's integer conversion (atoi), kept within 32 bits: leading white space, a sign and
// digits; anything else ends the number, no digits (or a null text) give 0, and a value beyond the
// range stops at its limit instead of wrapping into another.
int32_t ToInt32(const char* word);

// An ASCII digit (never a locale's other digits).
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when every character is an ASCII letter or digit (true for "").
bool IsAlphanumericText(const char* text);

// True for ""; otherwise a digit, ".", "-" or "*" first (not alone when not a digit) and only
// digits, "." and "*" after it.
bool IsNumericText(const char* text);

bool FileExists(const char* path);
long long GetFileSize(const std::string& path); // -1 when the path cannot be examined
std::string GetFileNameExtension(const std::string& name);
std::string GetCurrentUserName(); // the login name, "" when the system does not give one

// A holder of one pointer; OwnedPtrInit stores the pointer and returns the holder.
struct OwnedPtr {
    void* ptr;
};
OwnedPtr* OwnedPtrInit(OwnedPtr* holder, void* pointer);
