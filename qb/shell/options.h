// Start-up of tav_ui before the console runs: the process arguments, the program's own
// command-line options and the opening of the log.
#pragma once

#include <string>

// The arguments as main received them (the "ui" command hands them to the GUI).
void SetProgramArguments(int argc, char** argv);
int ProgramArgc();
char** ProgramArgv();

// Consumes "-log <file>", "-display <d>", "-home <dir>", "-model <file>" and "-xrnflow" from
// the argument list (the later words move down, *argc shrinks), opens the log, writes its start
// line and registers the console command sets. Always false.
bool ParseCommandLineOptions(int* argc, char** argv);

// The model file named by "-model", or null.
const char* CommandLineModelFile();

// Where the log goes: the "-log" value when given and non-empty, else QORBLOGDIR/tav.log, else
// QORBHOME/logs/tav.log, else tav.log in the working directory.
std::string ChooseLogPath(const char* logOption);

// Forgets the options taken (tests only).
void ResetCommandLineOptionsForTests();
