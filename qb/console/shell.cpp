// The console command shell: command-set registry, line loop, dispatcher, word splitter,
// keyword lookup and the command-file stack.
#include "console/shell.h"

#include "console/log.h"
#include "console/outputfile.h"
#include "console/processmanager.h"

#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <poll.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

bool XrnFlowMode = false;

namespace {

// Console state: one instance for the process.
struct ConsoleState {
    DbgCommandSet* sets[kMaxCommandSets] = {};
    int setCount = 0;
    char promptName[48] = "";
    char* words[kMaxCommandWords + 1] = {};
    int wordCount = 0;
    FILE* input = nullptr; // null stands for standard input
    FILE* stack[kMaxCommandFileDepth] = {};
    int depth = 0;
    char indent[kMaxCommandFileDepth + 1] = "";
    FILE* out = nullptr; // null stands for standard error
    // The file of "> FILE" while the console writes to it: put in place when the redirection ends.
    std::unique_ptr<OutputFile> outFile;
    std::string outCommand; // ">" or ">>"
    // The record file: an owner that static destruction leaves alone, so that a record still open
    // when the process ends stays as it was written.
    OutputFile* record = nullptr;
    bool verbose = false;
    bool batchFailed = false; // a command failed under "-xrnflow"
};

ConsoleState g_console;

FILE* Input()
{
    return g_console.input ? g_console.input : stdin;
}

void SetIndent()
{
    std::memset(g_console.indent, '\t', g_console.depth);
    g_console.indent[g_console.depth] = '\0';
}

// Per byte: 1 for a separator (blanks and ','), 2 for a byte of a word (neither a separator nor the
// terminator). The splitter's inner loops look bytes up here: a large model's load splits millions of
// lines.
constexpr std::array<uint8_t, 256> kSplitByteKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (int c = 1; c < 256; ++c) {
        const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ',';
        kinds[static_cast<size_t>(c)] = separator ? 1 : 2;
    }
    return kinds;
}();

bool IsStdStream(FILE* f)
{
    return f == stdout || f == stderr;
}

// A line the shell refused (unknown keyword, wrong count, unmatched quote, too long): under
// "-xrnflow" the batch fails and ends here; otherwise the shell goes on with `result`.
int RefusedLine(int result)
{
    if (!XrnFlowMode)
        return result;
    g_console.batchFailed = true;
    return -1;
}

} // namespace

int CommandFailure(int otherwise)
{
    return XrnFlowMode ? -1 : otherwise;
}

FILE* ConsoleOut()
{
    return g_console.out ? g_console.out : stderr;
}

void SetConsoleOut(FILE* out)
{
    FILE* old = ConsoleOut();
    if (g_console.outFile && old == g_console.outFile->stream()) {
        g_console.out = out;
        FinishConsoleRedirection();
        return;
    }
    if (old != out && !IsStdStream(old))
        std::fclose(old);
    g_console.out = out;
}

void SetConsoleOutFile(std::unique_ptr<OutputFile> file, const char* command)
{
    FILE* stream = file ? file->stream() : nullptr;
    if (!stream)
        return;
    SetConsoleOut(stream);
    g_console.outFile = std::move(file);
    g_console.outCommand = command ? command : ">";
}

void ConsoleSay(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, ConsoleOut());
    LogPrintf("%s", text);
}

bool ConsoleRedirection(std::string* path, std::string* command)
{
    if (!g_console.outFile)
        return false;
    *path = g_console.outFile->path();
    *command = g_console.outCommand;
    return true;
}

bool FinishConsoleRedirection()
{
    if (!g_console.outFile)
        return true;
    std::unique_ptr<OutputFile> file = std::move(g_console.outFile);
    if (g_console.out == file->stream())
        g_console.out = nullptr;
    if (file->commit())
        return true;
    std::fprintf(ConsoleOut(), "%s redirectout(%s): could not write \"%s\": %s\n", g_console.promptName,
                 g_console.outCommand.c_str(), file->path().c_str(), file->reason().c_str());
    LogPrintf("redirectout(%s): could not write \"%s\": %s", g_console.outCommand.c_str(), file->path().c_str(),
              file->reason().c_str());
    if (XrnFlowMode)
        g_console.batchFailed = true;
    return false;
}

const char* ConsolePromptName()
{
    return g_console.promptName;
}

FILE* ConsoleRecordFile()
{
    return g_console.record ? g_console.record->stream() : nullptr;
}

bool OpenConsoleRecord(const char* path)
{
    CloseConsoleRecord();
    // Created or emptied first; then appended to in place, so that a failed write can cut the file
    // back to empty.
    FILE* created = std::fopen(path, "w");
    if (!created)
        return false;
    std::fclose(created);
    auto file = std::make_unique<OutputFile>(path, true);
    if (!file->open())
        return false;
    g_console.record = file.release();
    return true;
}

bool FinishConsoleFiles()
{
    const bool redirected = FinishConsoleRedirection();
    return CloseConsoleRecord() && redirected;
}

bool CloseConsoleRecord()
{
    std::unique_ptr<OutputFile> file(std::exchange(g_console.record, nullptr));
    if (!file || file->commit())
        return true;
    ReportWriteFailure("record", file->path(), file->reason());
    if (XrnFlowMode)
        g_console.batchFailed = true;
    return false;
}

bool ConsoleVerbose()
{
    return g_console.verbose;
}

void SetConsoleVerbose(bool on)
{
    g_console.verbose = on;
}

int RegisteredCommandSetCount()
{
    return g_console.setCount;
}

const DbgCommandSet* RegisteredCommandSet(int index)
{
    return index >= 0 && index < g_console.setCount ? g_console.sets[index] : nullptr;
}

int CommandFileDepth()
{
    return g_console.depth;
}

void ResetConsoleForTests()
{
    while (PopCommandFile()) {
    }
    delete std::exchange(g_console.record, nullptr);
    SetConsoleOut(stderr);
    g_console = ConsoleState{};
}

int DbgAddCommands(DbgCommandSet* set)
{
    if (g_console.setCount >= kMaxCommandSets) {
        std::fprintf(stderr, "DbgAddCommands: too many command sets, \"%s\" not added\n", set->name);
        return -1;
    }
    if (set->table[0].id != 0) {
        for (const DbgCommand* row = set->table; row->id != 0; ++row) {
            for (int s = 0; s < g_console.setCount; ++s) {
                const DbgCommandSet* old = g_console.sets[s];
                for (const DbgCommand* o = old->table; o->id != 0; ++o) {
                    if (std::strcmp(row->keyword, o->keyword) == 0)
                        std::fprintf(stderr, "DbgAddCommands: warning: %s:%s replaces %s:%s\n", set->name,
                                     row->keyword, old->name, o->keyword);
                }
            }
        }
    }
    g_console.sets[g_console.setCount++] = set;
    return 0;
}

int SplitCommandWords(char* text, int* count, char** words, char* badQuote, int capacity)
{
    int n = 0;
    char* p = text;
    *count = 0;
    for (;;) {
        while (kSplitByteKinds[static_cast<unsigned char>(*p)] == 1)
            ++p;
        if (!*p)
            break;
        if (n >= capacity) {
            std::fprintf(ConsoleOut(), "Too many words in command (at most %d)\n", capacity);
            return 0;
        }
        char c = *p;
        if (c == '"' || c == '\'' || c == '`') {
            char* close = std::strchr(p + 1, c);
            if (!close) {
                std::fprintf(ConsoleOut(), "Missing Match %c in %c%s", c, c, p + 1);
                if (badQuote)
                    *badQuote = c;
                return 0;
            }
            words[n++] = p + 1;
            *close = '\0';
            p = close + 1;
            continue;
        }
        words[n++] = p;
        // To the next separator or the end, four bytes a step: a large file's lines are mostly tags and
        // numbers. A byte is read only after the one before it proved to be inside the word.
        for (;;) {
            if (kSplitByteKinds[static_cast<unsigned char>(p[0])] != 2)
                break;
            if (kSplitByteKinds[static_cast<unsigned char>(p[1])] != 2) {
                p += 1;
                break;
            }
            if (kSplitByteKinds[static_cast<unsigned char>(p[2])] != 2) {
                p += 2;
                break;
            }
            if (kSplitByteKinds[static_cast<unsigned char>(p[3])] != 2) {
                p += 3;
                break;
            }
            p += 4;
        }
        if (*p)
            *p++ = '\0';
    }
    *count = n;
    return 1;
}

int FindCommandInSet(const DbgCommand* table)
{
    if (g_console.wordCount < 1)
        return -1;
    const char* keyword = g_console.words[0];
    for (int i = 0; table[i].id != 0; ++i) {
        const DbgCommand& row = table[i];
        if (std::strcmp(row.keyword, keyword) != 0)
            continue;
        int maxArgs = row.maxArgs;
        if (g_console.wordCount >= 3 && std::strcmp(g_console.words[2], "-consInfo") == 0)
            maxArgs = 8;
        int n = g_console.wordCount;
        if (n < row.minArgs + 1) {
            std::fprintf(ConsoleOut(), "%s: \"%s\" called with too few args (min %d) - \"%s %s\"\n",
                         g_console.promptName, keyword, row.minArgs, keyword, row.usage);
            return -2;
        }
        if (n > maxArgs + 1) {
            std::fprintf(ConsoleOut(), "%s: \"%s\" called with too many args (max %d) - \"%s %s\"\n",
                         g_console.promptName, keyword, maxArgs, keyword, row.usage);
            return -2;
        }
        return i;
    }
    return -1;
}

namespace {

// A recorded word reads back as the same word: between double quotes, or between the first of the
// other two quote characters that it does not hold. A word that holds all three was typed without
// quotes (a quoted word cannot hold its own quote), so it has no separator and is written bare.
void RecordWord(FILE* rec, const char* word)
{
    for (char quote : {'"', '\'', '`'}) {
        if (!std::strchr(word, quote)) {
            std::fprintf(rec, "%c%s%c", quote, word, quote);
            return;
        }
    }
    std::fputs(word, rec);
}

} // namespace

int DispatchCommandLine(const char* text)
{
    // 1. Comments are only recorded.
    if (text[0] == '#') {
        if (FILE* rec = ConsoleRecordFile()) {
            std::fprintf(rec, "#%s%s", g_console.indent, text + 1);
            std::fflush(rec);
        }
        return 0;
    }

    // 2. Shorthands: "<file", ">file", ">>file", "!cmd", "?pattern".
    char work[kConsoleLineSize + 8];
    size_t len = std::strlen(text);
    if (len >= kConsoleLineSize) {
        std::fprintf(ConsoleOut(), "Command longer than %d characters ignored\n", kConsoleLineSize - 1);
        return RefusedLine(0);
    }
    char c0 = text[0];
    char c1 = c0 ? text[1] : '\0';
    if ((c0 == '<' || c0 == '>' || c0 == '!' || c0 == '?') && c1 != ' ' && c1 != '\t' && c1 != '\0') {
        // ">>file" becomes ">> file"; other shorthands get a blank after their first character.
        if (c0 == '>' && c1 == '>' && text[2] != '\t' && text[2] != '\0')
            std::snprintf(work, sizeof work, ">> %s", text + 2);
        else
            std::snprintf(work, sizeof work, "%c %s", c0, text + 1);
    } else {
        std::memcpy(work, text, len + 1);
    }

    // 3./4. Verbose echo, and the command shown in a redirection file before its output.
    if (g_console.verbose)
        std::fprintf(ConsoleOut(), "# %s", work);
    if (!IsStdStream(ConsoleOut()))
        std::fputs(work, ConsoleOut());

    // 5. Words.
    char badQuote = 0;
    if (!SplitCommandWords(work, &g_console.wordCount, g_console.words, &badQuote, kMaxCommandWords)) {
        g_console.wordCount = 0;
        return RefusedLine(0);
    }
    if (g_console.wordCount == 0)
        return 0;

    // 6. Search the sets, last registered first.
    DbgCommandSet* found = nullptr;
    int row = -1;
    bool refused = false;
    for (int s = g_console.setCount - 1; s >= 0; --s) {
        int r = FindCommandInSet(g_console.sets[s]->table);
        if (r >= 0) {
            found = g_console.sets[s];
            row = r;
            break;
        }
        if (r == -2)
            refused = true;
    }
    if (!found) {
        if (refused)
            return RefusedLine(1);
        std::fprintf(ConsoleOut(), "%s: command \"%s\" not found\n", g_console.promptName, g_console.words[0]);
        return RefusedLine(0);
    }

    // 7. Record before running; a stacked file is recorded commented out so that a replay runs
    // the commands recorded from it instead of the file again.
    if (FILE* rec = ConsoleRecordFile()) {
        if (g_console.words[0][0] == '<')
            std::fputc('#', rec);
        std::fputs(g_console.indent, rec);
        for (int i = 0; i < g_console.wordCount; ++i) {
            RecordWord(rec, g_console.words[i]);
            std::fputc(i + 1 < g_console.wordCount ? ' ' : '\n', rec);
        }
        std::fflush(rec);
    }

    // 8. Run it.
    int result;
    try {
        result = found->executor(found->table[row].id, g_console.wordCount, g_console.words);
    } catch (const std::exception& e) {
        std::fprintf(ConsoleOut(), "%s: command \"%s\" failed: %s\n", g_console.promptName,
                     found->table[row].keyword, e.what());
        LogPrintf("%s: command \"%s\" failed: %s", g_console.promptName, found->table[row].keyword, e.what());
        // A command that could not finish has failed: under "-xrnflow" the batch stops here.
        result = XrnFlowMode ? -1 : 1;
    }
    // A command's own failure result is 0 (a file that did not open, a set that does not exist):
    // under "-xrnflow" that ends the batch too.
    if (result == 0 && XrnFlowMode)
        result = -1;
    // Under "-xrnflow" a failing command ends the batch as a failure; "quit" ends it normally.
    if (result == -1 && XrnFlowMode && std::strcmp(found->table[row].keyword, "quit") != 0)
        g_console.batchFailed = true;
    return result == -1 ? -1 : 1;
}

bool ConsoleBatchFailed()
{
    return g_console.batchFailed;
}

int RunCommandLine(const char* line)
{
    size_t len = std::strlen(line);
    if (len >= kConsoleLineSize) {
        std::fprintf(ConsoleOut(), "Line longer than %d characters ignored\n", kConsoleLineSize - 1);
        return RefusedLine(0);
    }
    // Cut on a copy: the caller's buffer is refilled by the next read.
    char local[kConsoleLineSize + 8];
    std::memcpy(local, line, len + 1);
    char* part = local;
    for (;;) {
        char* semi = std::strchr(part, ';');
        if (semi)
            *semi = '\0';
        if (DispatchCommandLine(part) == -1)
            return -1;
        if (!semi)
            return 1;
        part = semi + 1;
    }
}

int PushCommandFile(const char* path)
{
    if (g_console.depth >= kMaxCommandFileDepth) {
        std::fprintf(ConsoleOut(), "FStack: too many stack levels\n");
        return 0;
    }
    FILE* f = std::fopen(path, "r");
    // A folder opens but reads as an empty file: it is refused like a file that is not there.
    struct stat st {};
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        f = nullptr;
    }
    if (!f) {
        std::fprintf(ConsoleOut(), "FStack: could not open file \"%s\"\n", path);
        return 0;
    }
    g_console.stack[g_console.depth++] = g_console.input;
    g_console.input = f;
    SetIndent();
    return 1;
}

int PopCommandFile()
{
    if (g_console.depth == 0)
        return 0;
    if (g_console.input)
        std::fclose(g_console.input);
    g_console.input = g_console.stack[--g_console.depth];
    SetIndent();
    return 1;
}

void ConsoleMessageHandler(QtMsgType kind, const QMessageLogContext&, const QString& text)
{
    static const bool enabled = std::getenv("TAV_ENABLE_CONSOLE_DEBUG_INFO") != nullptr;
    if (!enabled)
        return;
    switch (kind) {
    case QtDebugMsg:
    case QtInfoMsg:
    case QtWarningMsg:
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        break;
    case QtCriticalMsg:
        break;
    case QtFatalMsg:
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        std::abort();
    }
}

namespace {

// Reads one line of at most 4095 characters (newline kept). A longer line is read to its end
// and refused. False at the end of the input.
// True when the stream already holds read-ahead input (the C library's buffer is not empty).
bool HasBufferedInput(FILE* in)
{
#ifdef __GLIBC__
    return in->_IO_read_ptr < in->_IO_read_end;
#else
    (void)in;
    return true;
#endif
}

// While child processes run, their output arrives through Qt's event loop: let it run until the
// next line of input is there.
void WaitForInput(FILE* in)
{
    ProcessConsoleEvents();
    while (ProcessManager::runningCount() > 0 && !HasBufferedInput(in)) {
        pollfd ready {fileno(in), POLLIN, 0};
        if (poll(&ready, 1, 20) != 0)
            break;
        ProcessConsoleEvents(20);
    }
}

bool ReadLine(FILE* in, char* buf, bool* tooLong)
{
    *tooLong = false;
    WaitForInput(in);
    // A zero byte counts as a character of the line, so that it cannot hide a line's length.
    int length = 0;
    bool any = false;
    int c = EOF;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (length < kConsoleLineSize - 1) {
            buf[length++] = static_cast<char>(c);
        } else if (c == '\r') {
            // The carriage return of a line ended by "\r\n" is no character of the line.
            const int next = std::fgetc(in);
            if (next == '\n' || next == EOF)
                break;
            std::ungetc(next, in);
            *tooLong = true;
        } else if (c != '\n') {
            *tooLong = true;
        }
        if (c == '\n')
            break;
    }
    buf[length] = '\0';
    return any;
}

} // namespace

namespace {

int RunCommandLoop(int argc, char** argv, bool uiFirst);

} // namespace

int RunCommandShell(int argc, char** argv, bool uiFirst)
{
    const int result = RunCommandLoop(argc, argv, uiFirst);
    // Output redirected to a file up to the end is put in place now, or reported; so is the record.
    FinishConsoleFiles();
    return result;
}

namespace {

int RunCommandLoop(int argc, char** argv, bool uiFirst)
{
    qInstallMessageHandler(ConsoleMessageHandler);
    // The prompt name keeps at most 47 characters of the last registered set's name.
    g_console.promptName[0] = '\0';
    if (g_console.setCount > 0) {
        const char* name = g_console.sets[g_console.setCount - 1]->name;
        size_t n = strnlen(name, sizeof g_console.promptName - 1);
        std::memcpy(g_console.promptName, name, n);
        g_console.promptName[n] = '\0';
    }
    while (PopCommandFile()) {
    }
    g_console.input = nullptr;
    SetConsoleOut(stderr);

    if (uiFirst && RunCommandLine("ui") == -1)
        return 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) >= kConsoleLineSize) {
            std::fprintf(ConsoleOut(), "Argument longer than %d characters ignored\n", kConsoleLineSize - 1);
            if (RefusedLine(0) == -1)
                return 1;
            continue;
        }
        if (RunCommandLine(argv[i]) == -1)
            return 1;
    }

    static char line[kConsoleLineSize];
    for (;;) {
        if (g_console.depth == 0) {
            std::fprintf(ConsoleOut(), "[%s] ", g_console.promptName);
            std::fflush(ConsoleOut());
        }
        bool tooLong = false;
        if (!ReadLine(Input(), line, &tooLong)) {
            if (g_console.depth == 0)
                return 1;
            PopCommandFile();
            continue;
        }
        if (tooLong) {
            std::fprintf(ConsoleOut(), "Line longer than %d characters ignored\n", kConsoleLineSize - 1);
            if (RefusedLine(0) == -1)
                return 1;
            continue;
        }
        if (RunCommandLine(line) == -1)
            return 1;
        ProcessConsoleEvents();
    }
}

} // namespace
