// Name search masks ("*" any run, "?" one character, a bracketed class), as the find, the set and
// view dialogs and the commodity list take them.
#pragma once

#include <QtCore/QRegularExpression>

#include <string>

// The regular-expression pattern of a name search mask ("*" any run, "?" one character, anchored).
std::string SearchMaskToRegExp(const char* mask);
// A name search mask compiled for UTF-8 names, as the find takes it: "?" and a bracketed class stand
// for one character, not for one byte of it. Invalid (isValid()) for a bad mask.
QRegularExpression CompileSearchMask(const char* mask);
// Whether a UTF-8 name (null counts as empty) matches a compiled mask.
bool SearchMaskMatches(const QRegularExpression& expression, const char* name);
