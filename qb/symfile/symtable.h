// Record tables of command files ("$begintable" ... "$endtable"): the line splitter that expands a
// table's rows into ordinary commands, and the "echo" record.
#pragma once

struct Root;

// Splits the line (modified in place) into words and applies the table mechanism. Returns false when
// reading must stop (the error is already reported as a line message); otherwise true, with *wordCount
// 0 when the table mechanism used the line up. words must hold kSymMaxWords entries; after a data row
// they point into the table's stored words and into the line.
bool SymTableLine(char* line, int* wordCount, char** words);
// Leaves any table (the reader calls it at the start and end of every file).
void SymResetTableState();
bool SymInTable();

// Compares two texts after lower-casing each character: -1, 0 or 1.
int StrCaseCompare(const char* a, const char* b);

// Handler of "echo": each word after the keyword followed by a blank, then a line end, on the console
// output. Returns true.
bool SymEcho(Root* root, int wordCount, char** words);
