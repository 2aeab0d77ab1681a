// The expression error report: every failed user expression (find criteria, change texts, colour
// expressions) is logged; the GUI registers the modal window that also shows it.
#pragma once

class QWidget;

// Logs "ReportExprError: <expression>" and, when a window is registered, shows it with the heading,
// the kind line ("Syntax error in expression:" or "Evaluation error in expression:") and, for a
// syntax error, the marker at the error position (a pointer into expression, or null).
void ReportExprError(QWidget* parent, const char* heading, const char* expression, const char* errorPos,
                     bool syntax);

// The window: (parent, heading, kind line, expression, marker offset in characters or -1).
using ExprErrorWindowHook = void (*)(QWidget* parent, const char* heading, const char* kindLine,
                                     const char* expression, int markerChars);
void SetExprErrorWindowHook(ExprErrorWindowHook hook);
