// The run's log file: time-stamped lines appended to "tav.log" (or the file named at start-up).
#pragma once

// Opens the log for appending; a regular file of 100000 or more pieces (lines, a long line
// counting once per 1023 characters) is deleted first. 1 when opened, 0 when already open or on
// failure.
int InitLog(const char* path);

// One log line: local time "%Y/%m/%d %H:%M:%S", "> ", the formatted text (at most 2047
// characters, longer texts are cut) and a newline when the text lacks one. The line (with any
// LogPuts lines before it) is written to the file, or handed to the keeper (see StartLogKeeper),
// before the call returns; write errors are ignored. 1 when written, 0 when no log is open. Numbers are formatted in the C locale.
int LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One log line with the text unchanged (no formatting); not flushed: it goes out with the next
// LogPrintf line, after 4 KB of such lines, or at the program's normal end. Always 0.
int LogPuts(const char* text);

// Hands the lines from now on to a keeper process (tav_logkeeper beside the program), which writes
// them to the file: a line then costs no system call, and every line handed in still reaches the
// file when the program ends, normally or not (the keeper outlives it). Lines reach the file within
// about a millisecond, not before LogPrintf returns: readers in the same process call
// WaitForLogKeeper first. False, with the lines written directly as before, when no log is open,
// the keeper cannot start or TAV_LOG_DIRECT is set.
bool StartLogKeeper();

// Waits (at most two seconds) until the keeper has written every line handed in so far. Safe in a
// signal handler; nothing happens without a keeper.
void WaitForLogKeeper();

// Puts every line logged so far in the file (the LogPuts lines still waiting too, waiting for the
// keeper when one runs): for an end of the program that runs no clean-up, as the "exit" command.
void FlushLog();

// The keeper's process number, -1 without one.
int LogKeeperProcess();

// True while a log file is open.
bool IsLogOpen();


// Closes the log (the program never does; tests reopen it at another path), after the keeper,
// when one runs, has written every line and left.
void CloseLogForTests();
