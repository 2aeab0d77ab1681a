// The console command shell: registered command sets, the line loop with its command-file stack,
// word splitting, the console output stream, the record file and the verbose echo.
#pragma once

#include <QtCore/qlogging.h>

#include <cstdio>
#include <memory>
#include <string>

// One row of a console command table; a table ends at the first row whose id is 0.
// Rows with id <= 0 are not listed by help. The usage "Title" marks a section title row.
struct DbgCommand {
    int id;
    const char* keyword;
    int minArgs; // words after the keyword
    int maxArgs;
    const char* usage;
};

// Runs a found command: (row id, word count with the keyword, words). -1 ends the shell.
using DbgExecutor = int (*)(int id, int argc, char** argv);

struct DbgCommandSet {
    char name[256];
    const DbgCommand* table;
    DbgExecutor executor;
};

constexpr int kMaxCommandSets = 30;
constexpr int kConsoleLineSize = 4096;      // a line holds at most 4095 characters
constexpr int kMaxCommandWords = 513;       // "ui" with its 512 arguments
constexpr int kMaxCommandFileDepth = 10;

// The ERP-flow mode ("-xrnflow" at start-up): failing script commands then end the shell.
extern bool XrnFlowMode;
// What a command that failed returns: -1 under "-xrnflow", which ends the batch as a failure;
// otherwise `otherwise` (the command's own result for the failure) and the console goes on.
int CommandFailure(int otherwise = 1);

// Registers a set after those already registered (searched last-registered first); warns on
// standard error about keywords it shares with registered sets. 0, or -1 when all 30 places
// are taken (the set is then refused with a message).
int DbgAddCommands(DbgCommandSet* set);

// The console loop: "ui" first when asked, then each argument word after argv[0], then lines
// from standard input and stacked command files. Returns 1 when a command returned -1 or the
// input ended.
int RunCommandShell(int argc, char** argv, bool uiFirst);

// True once a command returned -1 under "-xrnflow" (other than "quit"): the batch ended in failure
// and the program's exit status says so.
bool ConsoleBatchFailed();

// Runs one command (no ";" cutting): -1 when the executor returned -1; 0 for a comment, an
// empty command, an unmatched quote or an unknown keyword; 1 when run or refused for its count.
// Under "-xrnflow" a command that failed (an executor's 0, an unknown keyword, a refused count or
// quote, a line too long) gives -1 as well and the batch has failed.
int DispatchCommandLine(const char* text);

// Runs a whole line: cut at every ";" and each part dispatched. -1 as soon as a part gives -1.
int RunCommandLine(const char* line);

// Index of the row of the table named by the current command's words; -1 when no row has the
// keyword; -2 when the word count does not fit (the message is written to ConsoleOut()).
int FindCommandInSet(const DbgCommand* table);

// Splits a writable text in place into words (separators: white space below code 128 and ",";
// "", '' and `` group). 1 on success; 0 on an unmatched quote (message written, the quote stored
// in *badQuote) or when the text holds more than `capacity` words (message written).
int SplitCommandWords(char* text, int* count, char** words, char* badQuote,
                      int capacity = kMaxCommandWords);

// Stacks a command file as the new input (1), or writes why not (0).
int PushCommandFile(const char* path);
// Closes the innermost command file (1); 0 at depth 0.
int PopCommandFile();
int CommandFileDepth();

// The console output stream (standard error when the shell starts).
FILE* ConsoleOut();
// A line "written and logged": the text goes to ConsoleOut and, the same, to the log.
void ConsoleSay(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the console output stream; a former stream that is a file is closed (a redirection file
// is finished as FinishConsoleRedirection does).
void SetConsoleOut(FILE* out);
// The console writes to the file ("> FILE", "> > FILE") until the redirection ends.
class OutputFile;
void SetConsoleOutFile(std::unique_ptr<OutputFile> file, const char* command);
// Ends a redirection to a file: the file is put in place whole. False when its writing failed: the
// reason is written to the console and the log, the file is left as it was and, under "-xrnflow",
// the batch has failed. True when no file was redirected to.
bool FinishConsoleRedirection();
// The file and the command word (">" or ">>") of the redirection in force; false when none is.
bool ConsoleRedirection(std::string* path, std::string* command);

// The prompt name: the name of the last registered set when the shell started.
const char* ConsolePromptName();

// The record file ("record" command): its stream while one is open, else null.
FILE* ConsoleRecordFile();
// Starts recording into the file, created or emptied. It is written in place and flushed line by
// line, so that what was recorded before a crash stays. False when it cannot be opened.
bool OpenConsoleRecord(const char* path);
// Ends the recording (true when none is open). False when a write to the file failed:
// "record: could not write "<path>": <reason>" goes to the console and the log, the file is cut
// back to empty and, under "-xrnflow", the batch has failed.
bool CloseConsoleRecord();
// What the end of the process does to the console's files: the redirection file put in place and
// the record closed, each failure told as above. False when either could not be written.
bool FinishConsoleFiles();
// The verbose echo ("verbose" command).
bool ConsoleVerbose();
void SetConsoleVerbose(bool on);

// The registered sets, in order of registration.
int RegisteredCommandSetCount();
const DbgCommandSet* RegisteredCommandSet(int index);

// Forgets every registered set and resets the console state (tests only).
void ResetConsoleForTests();

// The Qt message handler installed by the shell: with TAV_ENABLE_CONSOLE_DEBUG_INFO in the
// environment (any value) debug and warning messages go to standard output and a fatal one
// aborts; without it every message is dropped.
void ConsoleMessageHandler(QtMsgType kind, const QMessageLogContext& context, const QString& text);
