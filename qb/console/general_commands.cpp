// The general console command set and its executor.
#include "console/general_commands.h"

#include "console/log.h"
#include "console/outputfile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

extern char** environ;

namespace {

enum GeneralId {
    kHelp = 1,
    kPush = 2,
    kRedirect = 3,
    kShell = 4,
    kRecord = 6,
    kVerbose = 7,
    kQuit = 8,
    kExit = 9,
    kAppend = 11,
    kEcho = 12,
    kCoreDump = 13,
    kPanicSave = 14,
    kTimestamp = 15,
};

const DbgCommand kGeneralTable[] = {
    {kShell, "!", 1, 20, "unixcmd [args]"},
    {kHelp, "?", 0, 1, "(same as help)"},
    {kPush, "<", 1, 1, "file_name"},
    {kRedirect, ">", 1, 1, "file_name"},
    {kAppend, ">>", 1, 1, "file_name"},
    {kCoreDump, "coredump", 1, 1, "(y/n)"},
    {kEcho, "echo", 0, 20, "[args]"},
    {kExit, "exit", 0, 1, "exit_value"},
    {kHelp, "help", 0, 1, "[cmd_pattern]"},
    {kPanicSave, "panicsave", 1, 1, "y/n"},
    {kQuit, "quit", 0, 0, "no_args"},
    {kRecord, "record", 0, 1, "[filename]"},
    {kTimestamp, "timestamp", 0, 0, "no_args"},
    {kVerbose, "verbose", 1, 1, "y/n/-progress/+progress"},
    {0, nullptr, 0, 0, nullptr},
};

DbgCommandSet g_generalSet = {"*** General ***", kGeneralTable, ExecGeneralCommand};

bool g_progress = true;
bool g_panicSave = false;
PanicSaveHandler g_panicSaveHandler = nullptr;

// The listing pager: "more" started directly (no shell) with a pipe on its standard input.
struct Pager {
    FILE* out = nullptr;
    pid_t pid = -1;
    void (*oldPipeHandler)(int) = SIG_DFL;
};

Pager OpenPager()
{
    Pager pager;
    int fds[2];
    if (pipe(fds) != 0)
        return pager;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char more[] = "more";
    char* args[] = {more, nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    int rc = posix_spawnp(&pager.pid, "more", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        pager.pid = -1;
        return pager;
    }
    pager.out = fdopen(fds[1], "w");
    if (!pager.out)
        close(fds[1]);
    // A pager the user quits early must not kill the program with SIGPIPE.
    pager.oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    return pager;
}

void ClosePager(Pager& pager)
{
    if (pager.out)
        std::fclose(pager.out);
    if (pager.pid > 0) {
        int status = 0;
        while (waitpid(pager.pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::signal(SIGPIPE, pager.oldPipeHandler);
    }
}

int ListCommands(const char* pattern)
{
    FILE* console = ConsoleOut();
    Pager pager;
    FILE* out = console;
    if (console == stdout || console == stderr) {
        pager = OpenPager();
        if (pager.out)
            out = pager.out;
    }
    std::fprintf(out, "\t%-12s%7s %7s \t%s\n", "CmdName", "MinArgs", "MaxArgs", "Usage");
    int shown = 0;
    for (int s = RegisteredCommandSetCount() - 1; s >= 0; --s) {
        const DbgCommandSet* set = RegisteredCommandSet(s);
        bool headed = false;
        for (const DbgCommand* row = set->table; row->id > 0; ++row) {
            if (pattern && !MatchCommandPattern(row->keyword, pattern))
                continue;
            if (!headed) {
                std::fprintf(out, "%s\n", set->name);
                headed = true;
            }
            if (std::strcmp(row->usage, "Title") == 0) {
                std::fprintf(out, "\n*** %s ***\n\n", row->keyword);
            } else {
                std::fprintf(out, "   %-24s%3d,%3d,\t%s\n", row->keyword, row->minArgs, row->maxArgs, row->usage);
                ++shown;
            }
        }
        if (!pattern && s > 0 && shown > 0)
            std::fputs("\n", out);
    }
    if (shown == 0)
        std::fprintf(out, "\"%s\", No match.\n", pattern ? pattern : "");
    if (out != console)
        ClosePager(pager);
    else
        std::fflush(out);
    return 1;
}

// "> FILE" and ">> FILE": the output goes to a file that appears whole when the redirection ends
// (the next redirection, the end of the console); "stdout"/"stderr" go back to a stream. The file
// redirected to before is finished first (the new one may be the same file): a failed write of it
// fails this command. A file that cannot be opened leaves the output where it went.
int Redirect(const char* command, const char* target, bool append)
{
    std::fflush(ConsoleOut());
    std::string formerPath, formerCommand;
    const bool wasFile = ConsoleRedirection(&formerPath, &formerCommand);
    const bool finished = FinishConsoleRedirection();
    const int failure = XrnFlowMode ? -1 : 1;
    if (std::strcmp(target, "stderr") == 0) {
        SetConsoleOut(stderr);
    } else if (std::strcmp(target, "stdout") == 0) {
        SetConsoleOut(stdout);
    } else {
        auto file = std::make_unique<OutputFile>(target, append);
        if (!file->open()) {
            // The former file, put in place above, goes on after what it holds.
            if (wasFile && finished) {
                auto former = std::make_unique<OutputFile>(formerPath, true);
                if (former->open())
                    SetConsoleOutFile(std::move(former), formerCommand.c_str());
            }
            std::fprintf(ConsoleOut(), "%s redirectout(%s): could not open \"%s\": %s\n", ConsolePromptName(), command,
                         target, file->reason().c_str());
            return failure;
        }
        SetConsoleOutFile(std::move(file), command);
    }
    return finished ? 1 : failure;
}

int RunOsCommand(int argc, char** argv)
{
    std::string command;
    for (int i = 1; i < argc; ++i) {
        command += argv[i];
        command += ' ';
    }
    std::fflush(nullptr);
    // Running the user's own command line through the shell is the point of "!".
    const int status = std::system(command.c_str());
    // A command that could not run or failed is told, and fails the "!" (a "-xrnflow" batch stops):
    // the shell's status for a command it cannot find is 127, a command ended by a signal counts as
    // 128 and the signal's number, as shells give it.
    int code = 0;
    if (status == -1)
        code = -1;
    else if (WIFEXITED(status))
        code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        code = 128 + WTERMSIG(status);
    if (code == 0)
        return 1;
    if (!command.empty())
        command.pop_back();
    if (status == -1)
        std::fprintf(ConsoleOut(), "!: could not run \"%s\": %s\n", command.c_str(), SystemReason(errno).c_str());
    else
        std::fprintf(ConsoleOut(), "!: the command \"%s\" fails with return code %d.\n", command.c_str(), code);
    std::fflush(ConsoleOut());
    LogPrintf("!: the command \"%s\" fails with return code %d.", command.c_str(), code);
    return CommandFailure(0);
}

int Record(int argc, char** argv)
{
    const bool open = ConsoleRecordFile() != nullptr;
    if (argc < 2) {
        if (!open) {
            std::fprintf(ConsoleOut(), "No record file open\n");
            return 1;
        }
        return CloseConsoleRecord() ? 1 : WriteFailureResult();
    }
    if (open) {
        std::fprintf(ConsoleOut(), "Record file already open\n");
        return 0;
    }
    if (!OpenConsoleRecord(argv[1])) {
        std::fprintf(ConsoleOut(), "Could not open \"%s\"\n", argv[1]);
        return 0;
    }
    return 1;
}

} // namespace

DbgCommandSet* GeneralCommandSet()
{
    return &g_generalSet;
}

bool IsLoadSaveProgressOn()
{
    return g_progress;
}

void SetLoadSaveProgress(bool on)
{
    g_progress = on;
}

bool IsPanicSaveOn()
{
    return g_panicSave;
}

void SetPanicSaveOn(bool on)
{
    g_panicSave = on;
}

void SetPanicSaveHandler(PanicSaveHandler handler)
{
    g_panicSaveHandler = handler;
}

PanicSaveHandler GetPanicSaveHandler()
{
    return g_panicSaveHandler;
}

bool MatchCommandPattern(const char* keyword, const char* pattern)
{
    const char* slash = std::strrchr(keyword, '/');
    const char* name = slash ? slash + 1 : keyword;
    const char* star = std::strchr(pattern, '*');
    if (!star)
        return std::strcmp(name, pattern) == 0;
    size_t headLen = static_cast<size_t>(star - pattern);
    const char* tail = star + 1;
    size_t tailLen = std::strlen(tail);
    size_t nameLen = std::strlen(name);
    if (nameLen < headLen + tailLen)
        return false;
    return std::strncmp(name, pattern, headLen) == 0 && std::strcmp(name + nameLen - tailLen, tail) == 0;
}

int ExecGeneralCommand(int id, int argc, char** argv)
{
    switch (id) {
    case kShell:
        return RunOsCommand(argc, argv);
    case kHelp:
        return ListCommands(argc > 1 ? argv[1] : nullptr);
    case kPush:
        return PushCommandFile(argv[1]);
    case kRedirect:
        return Redirect(argv[0], argv[1], false);
    case kAppend:
        return Redirect(argv[0], argv[1], true);
    case kCoreDump:
        return 1;
    case kEcho: {
        FILE* out = ConsoleOut();
        for (int i = 1; i < argc; ++i)
            std::fprintf(out, i > 1 ? " %s" : "%s", argv[i]);
        std::fputc('\n', out);
        std::fflush(out);
        return 1;
    }
    case kExit: {
        int code = argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 0;
        // The output redirected to a file is put in place before the program ends.
        if (!FinishConsoleFiles() && code == 0 && XrnFlowMode)
            code = 1;
        // Nothing is cleaned up, but what was logged stays logged.
        FlushLog();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    case kPanicSave:
        g_panicSave = argv[1][0] == 'y';
        return 1;
    case kQuit:
        if (CommandFileDepth() == 0)
            return -1;
        PopCommandFile();
        std::fprintf(ConsoleOut(), "%s: stream terminated with quit\n", ConsolePromptName());
        return 1;
    case kRecord:
        return Record(argc, argv);
    case kTimestamp:
        std::fprintf(ConsoleOut(), "%lld\n", static_cast<long long>(std::time(nullptr)));
        return 1;
    case kVerbose:
        if (std::strcmp(argv[1], "-progress") == 0)
            g_progress = false;
        else if (std::strcmp(argv[1], "+progress") == 0)
            g_progress = true;
        else if (argv[1][0] == 'y')
            SetConsoleVerbose(true);
        else if (argv[1][0] == 'n')
            SetConsoleVerbose(false);
        return 1;
    default:
        return 1;
    }
}
