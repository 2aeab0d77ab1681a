// The built-in general console commands ("*** General ***"): operating-system commands, command
// files, output redirection, recording, help, echo, verbose, quit and exit.
#pragma once

#include "console/shell.h"

// The set's executor: -1 only from "quit" at depth 0; 0 when a file failed to open, the
// command-file stack was full or a record file was already open; 1 otherwise.
int ExecGeneralCommand(int id, int argc, char** argv);

// The general set, ready for DbgAddCommands.
DbgCommandSet* GeneralCommandSet();

// The load and save progress flag (on at start; "verbose -progress/+progress").
bool IsLoadSaveProgressOn();
void SetLoadSaveProgress(bool on);

// The panic-save flag ("panicsave y/n"; the engine start-up switches it on).
bool IsPanicSaveOn();
void SetPanicSaveOn(bool on);

// The crash-save routine handed over by the engine start-up; kept here for the crash handlers,
// never called by the console itself. Arguments: condition, source file, line, message.
using PanicSaveHandler = void (*)(const char* condition, const char* sourceFile, int line, const char* message);
void SetPanicSaveHandler(PanicSaveHandler handler);
PanicSaveHandler GetPanicSaveHandler();

// Help's keyword match: only the part after the last "/" counts; one "*" in the pattern matches
// any middle part; case counts.
bool MatchCommandPattern(const char* keyword, const char* pattern);
