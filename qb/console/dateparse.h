// Reading dates by a strftime-like format: the date fields of node association records and the
// date formats typed by the user.
#pragma once

#include <ctime>

// 1 when the whole text matches the format (the date goes to *tm, normalised by mktime), else 0.
// "%x", "%X" and "%c" stand for the date format of the user's language. Not reentrant.
int ParseDateText(const char* text, const char* format, struct tm* tm);

// As ParseDateText, but a day, month, day of the year, hour, minute or second outside its range
// gives 0 instead of being rolled over into another date: the reading of a stored date value.
int ParseDateTextExact(const char* text, const char* format, struct tm* tm);

// True for an empty text, otherwise ParseDateTextExact's answer.
bool IsDateText(const char* text, const char* format, struct tm* tm);

// -1 when every conversion of the format can be read; otherwise the 0-based position of the
// first conversion letter that cannot, or of the first week number before any year.
int FindBadDateConversion(const char* format);

// The language name whose date format "%x" and "%X" stand for (tests may force one; an empty
// name returns to the system's language).
void SetDateLanguageForTests(const char* englishLanguageName);
