// The script runner (ExecMacro and its helpers) and the start-up script.
#include "script/scriptrunner.h"

#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "script/xrnpublish.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/sets.h"
#include "console/messages.h"
#include "console/processmanager.h"
#include "solver/solve.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// The script command rows with a keyword, sorted by keyword (unsigned bytes); built on first use.
std::vector<const DbgCommand*>& CommandIndex()
{
    static std::vector<const DbgCommand*> index;
    if (index.empty()) {
        for (const DbgCommand* row = ScriptCommandSet()->table; row->keyword; ++row)
            index.push_back(row);
        std::stable_sort(index.begin(), index.end(), [](const DbgCommand* a, const DbgCommand* b) {
            return std::strcmp(a->keyword, b->keyword) < 0;
        });
    }
    return index;
}

void Critical(const QString& text)
{
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Runs active at the moment: the outermost run is 1.
int g_depth = 0;

// Under "-xrnflow" a command that failed ends its script and every script that included it, as it
// ends the console's batch: set when one did, cleared when the outermost run starts.
bool g_batchCommandFailed = false;

struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};

struct FileCloser {
    FILE* file;
    ~FileCloser() { std::fclose(file); }
};

struct RunState {
    QString scriptName;
    int line = 0;
    int errors = 0;
    bool result = true;

    // Counts an error after showing its message; false when the run must end (the error beyond the
    // limit, which is not shown).
    bool error(const QString& message)
    {
        result = false;
        if (errors + 1 > kScriptErrorLimit) {
            ++errors;
            return false;
        }
        if (!message.isEmpty())
            Critical(message);
        ++errors;
        return CheckScriptErrorLimit(errors, kScriptErrorLimit);
    }

    QString at() const { return QStringLiteral("Error at line %1 of script %2: ").arg(line).arg(scriptName); }
};

// A script run inside a solve (a batch sequence script between two sequences) may change the
// model's data, but the solve goes on with the model and the problem it has: it must not be solved
// or generated again, nor replaced by another model.
bool RefusedWhileSolving(const char* keyword)
{
    for (const char* refused : {"solve", "generate", "cvreport", "runscenario", "symloadfile"})
        if (std::strcmp(keyword, refused) == 0)
            return true;
    return false;
}

} // namespace

const DbgCommand* FindScriptCommand(const char* keyword)
{
    const std::vector<const DbgCommand*>& index = CommandIndex();
    size_t low = 0, high = index.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int c = std::strcmp(keyword, index[middle]->keyword);
        if (c == 0)
            return index[middle];
        if (c < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

bool CheckScriptErrorLimit(int errors, int limit)
{
    if (errors > limit)
        return false;
    if (errors == limit)
        Critical(QStringLiteral("Too many errors."));
    return true;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

QString ExpandScriptVariables(const QString& text, const ScriptVariables* variables, bool quoteTableValues)
{
    static const QRegularExpression reference(QStringLiteral("[$](\\w+)"));
    QString out;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        const std::string name = m.captured(1).toStdString();
        if (variables) {
            auto found = variables->find(name);
            if (found != variables->end()) {
                out += QString::fromStdString(quoteTableValues ? ShellQuote(found->second) : found->second);
                continue;
            }
        }
        if (const char* value = std::getenv(name.c_str()))
            out += QString::fromUtf8(value);
        else
            out += m.captured(0);
    }
    out += text.mid(done);
    return out;
}

namespace {

bool IsShellName(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace

QString BindScriptVariables(const QString& text, const ScriptVariables* variables, ScriptVariables* environment)
{
    environment->clear();
    static const QRegularExpression name(QStringLiteral("^\\w+"));
    enum class Quote { None, Single, Double };
    // "$(" and backquotes open a command of their own inside any quoting but single quotes; each
    // context keeps what opened it, so that only its own closing character ends it. Within one, a
    // ")" may close a subshell "(" or end a case pattern instead ("case x in a) ...;; esac").
    struct Context {
        Quote quote;
        char opener; // 0 for the line itself, '(' for "$(", '`' for a backquote
        int parens = 0; // subshells open in this context
        int cases = 0; // case commands open in this context
        bool awaitingIn = false; // a case word was read, its "in" not yet
        bool pattern = false; // a case pattern is being read, up to its ")"
    };
    auto isWordEnd = [&](qsizetype at) {
        if (at >= text.size())
            return true;
        const QChar c = text[at];
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char(';') ||
               c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('(') || c == QLatin1Char(')');
    };
    std::vector<Context> stack {{Quote::None, 0}};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        Context& context = stack.back();
        Quote& quote = context.quote;
        if (quote == Quote::None && (c.isLetter() || c == QLatin1Char('_')) && (i == 0 || isWordEnd(i - 1))) {
            // A bare word: the reserved words of a case command change what a ")" closes.
            qsizetype end = i;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
                ++end;
            if (isWordEnd(end)) {
                const QString word = text.mid(i, end - i);
                if (word == QLatin1String("case") && !context.pattern) {
                    ++context.cases;
                    context.awaitingIn = true;
                } else if (word == QLatin1String("in") && context.awaitingIn) {
                    context.awaitingIn = false;
                    context.pattern = true;
                } else if (word == QLatin1String("esac") && context.cases > 0) {
                    --context.cases;
                    context.pattern = false;
                }
            }
            out += text.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (quote == Quote::None && c == QLatin1Char(';') && context.cases > 0 && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char(';') || text[i + 1] == QLatin1Char('&'))) {
            // ";;" (or ";&") ends a case item: a pattern follows.
            context.pattern = true;
            out += c;
            out += text[++i];
            continue;
        }
        if (c == QLatin1Char('\\') && quote != Quote::Single) {
            // An escaped character is copied as it is: "\$name" stays a literal text.
            out += c;
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        if (c == QLatin1Char('\'') && quote != Quote::Double) {
            quote = quote == Quote::Single ? Quote::None : Quote::Single;
        } else if (c == QLatin1Char('"') && quote != Quote::Single) {
            quote = quote == Quote::Double ? Quote::None : Quote::Double;
        } else if (c == QLatin1Char('$') && quote != Quote::Single && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('(')) {
            out += QStringLiteral("$(");
            ++i;
            stack.push_back({Quote::None, '('});
            continue;
        } else if (c == QLatin1Char('(') && quote == Quote::None) {
            // A pattern may begin with "(", which opens nothing.
            if (!context.pattern)
                ++context.parens;
        } else if (c == QLatin1Char(')') && quote == Quote::None) {
            if (context.pattern && context.cases > 0)
                context.pattern = false;
            else if (context.parens > 0)
                --context.parens;
            else if (context.opener == '(')
                stack.pop_back();
        } else if (c == QLatin1Char('`') && quote != Quote::Single) {
            if (quote == Quote::None && stack.back().opener == '`')
                stack.pop_back();
            else
                stack.push_back({Quote::None, '`'});
            out += c;
            continue;
        } else if (c == QLatin1Char('$') && variables) {
            const QRegularExpressionMatch m = name.match(text.mid(i + 1));
            const std::string key = m.hasMatch() ? m.captured(0).toStdString() : std::string();
            auto found = variables->find(key);
            if (found != variables->end() && IsShellName(key)) {
                // The value travels in the child's environment; the line only names it, so no
                // quoting of the value can be broken by where the script wrote the reference.
                (*environment)[key] = found->second;
                const QString reference = QStringLiteral("${%1}").arg(QString::fromStdString(key));
                if (quote == Quote::None)
                    out += QLatin1Char('"') + reference + QLatin1Char('"');
                else if (quote == Quote::Double)
                    out += reference;
                else
                    out += QStringLiteral("'\"") + reference + QStringLiteral("\"'");
                i += m.capturedLength();
                continue;
            }
        }
        out += c;
    }
    return out;
}

int RunScriptSystemCommand(const QString& command, const ScriptVariables* variables, int lineNumber,
                           const char* scriptName)
{
    QString line = command;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    ScriptVariables bound;
    const QString bindings = BindScriptVariables(line, variables, &bound);
    EnsureConsoleApplication();
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : bound)
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.setInputChannelMode(QProcess::ForwardedInputChannel);
    std::fflush(nullptr);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), bindings});
    int code = -1;
    if (shell.waitForStarted(-1)) {
        shell.waitForFinished(-1);
        code = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : 128 + shell.exitCode();
    }
    if (code != 0)
        ReportScriptCommandFailure(code, ExpandScriptVariables(line, variables, true), lineNumber, scriptName);
    return code;
}

bool ExpandArgumentEnvVars(int count, char** words, std::string* undefinedName, std::list<std::string>& storage)
{
    for (int i = 1; i < count; ++i) {
        const char* word = words[i];
        if (word[0] != '$')
            continue;
        const char* end = word + 1 + std::strcspn(word + 1, "/\\");
        const std::string name(word + 1, end);
        const char* value = std::getenv(name.c_str());
        if (!value) {
            if (undefinedName)
                *undefinedName = name;
            return false;
        }
        storage.push_back(std::string(value) + end);
        words[i] = storage.back().data();
    }
    return true;
}

namespace {

// The start-up script's pass before the main window exists: only its "setlanguage" lines run, the
// others run in the pass after the window is up.
bool g_beforeMainWindow = false;

// Reads one script line of at most 1023 characters (newline kept). A longer line is read to its end
// and marked, so that its tail is never taken for a command of its own; a zero byte counts as a
// character of the line. False at the end of the file.
bool ReadScriptLine(FILE* file, char* line, int size, bool* tooLong)
{
    *tooLong = false;
    int length = 0;
    bool any = false;
    int c = EOF;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (length < size - 1) {
            line[length++] = static_cast<char>(c);
        } else if (c == '\r') {
            // The carriage return of a line ended by "\r\n" is no character of the line.
            const int next = std::fgetc(file);
            if (next == '\n' || next == EOF)
                break;
            std::ungetc(next, file);
            *tooLong = true;
        } else if (c != '\n') {
            *tooLong = true;
        }
        if (c == '\n')
            break;
    }
    line[length] = '\0';
    return any;
}

} // namespace

bool ExecMacro(const char* path, bool inScenario, const ScriptVariables* variables)
{
    static const ScriptVariables kNoVariables;
    if (!variables)
        variables = &kNoVariables;
    RunState run;
    const std::string name = ExpandPathCString(path ? path : "");
    run.scriptName = QString::fromStdString(name);
    CommandIndex();
    FILE* file = name.empty() ? nullptr : std::fopen(name.c_str(), "r");
    // A folder opens but reads as an empty script, which would end as a success.
    struct stat status {};
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        Critical(QStringLiteral("Cannot open script file \"%1\".").arg(run.scriptName));
        return false;
    }
    FileCloser closer {file};
    if (g_depth == 0)
        g_batchCommandFailed = false;
    DepthGuard depth;

    char line[1024];
    bool tooLong = false;
    while (ReadScriptLine(file, line, sizeof line, &tooLong)) {
        ++run.line;
        if (line[0] == '#' || line[0] == '\n' || line[0] == '\0')
            continue;
        // "setlanguage" lines run while there is no main window, every other line only once the
        // GUI has one: the start-up script runs before the window and again after it. A process
        // without a GUI (no display, or back from it) never gets a window, and its scripts (a
        // publish profile's, a scenario's, the batch heuristic's) must still run: there every line
        // runs.
        const bool languageLine = std::strncmp(line, "setlanguage", 11) == 0;
        if (MainWindow() != nullptr ? languageLine : g_beforeMainWindow && !languageLine)
            continue;
        if (tooLong) {
            if (!run.error(run.at() + QStringLiteral("the line is longer than %1 characters; it is not run.")
                                          .arg(static_cast<int>(sizeof line) - 1)))
                return false;
            continue;
        }
        if (line[0] == '!') {
            RunScriptSystemCommand(QString::fromUtf8(line + 1), variables, run.line, name.c_str());
            continue;
        }
        char* words[kMaxCommandWords];
        int count = 0;
        char badQuote = 0;
        if (!SplitCommandWords(line, &count, words, &badQuote, kMaxCommandWords)) {
            if (!run.error(run.at() + QStringLiteral("missing match %1").arg(QLatin1Char(badQuote))))
                return false;
            continue;
        }
        if (count == 0 || words[0][0] == '#')
            continue;
        if (count == 2 && std::strcmp(words[0], "<") == 0) {
            if (g_depth >= kMaxScriptDepth) {
                // A script that includes itself would otherwise run until the stack overflows.
                if (!run.error(run.at() + QStringLiteral("scripts nested more than %1 deep; \"%2\" is not run.")
                                              .arg(kMaxScriptDepth)
                                              .arg(QString::fromUtf8(words[1]))))
                    return false;
            } else if (!ExecMacro(words[1], false, variables)) {
                if (!run.error(QString()) || g_batchCommandFailed)
                    return false;
            }
            continue;
        }
        if (inScenario) {
            if (!run.error(run.at() + QStringLiteral("the command is not supported when running scenarios.")))
                return false;
            continue;
        }
        const char* keyword = words[0];
        if (IsSolving() && RefusedWhileSolving(keyword)) {
            if (!run.error(run.at() + QStringLiteral("\"%1\" is not run while a solve is running.")
                                          .arg(QString::fromUtf8(keyword))))
                return false;
            continue;
        }
        if (std::strcmp(keyword, "exit") == 0) {
            // The console's redirection file and record are finished as the console's own exit does.
            int code = count > 1 ? std::atoi(words[1]) : 0;
            if (!FinishConsoleFiles() && code == 0 && XrnFlowMode)
                code = 1;
            std::fflush(nullptr);
            std::exit(code);
        }
        if (std::strcmp(keyword, "solve") == 0) {
            if (count == 1) {
                PerformAppropriateSolveCB();
                continue;
            }
            Root* root = CurrentModelRoot();
            Set* set = root ? FindSetByName(root, words[1], AnySetKind) : nullptr;
            if (!set) {
                if (!run.error(run.at() + QStringLiteral("cannot find Restricted Set \"%1\" for command \"%2\".")
                                              .arg(QString::fromUtf8(words[1]))
                                              .arg(QString::fromUtf8(keyword))))
                    return false;
                continue;
            }
            SolveRestrictedToSet(reinterpret_cast<intptr_t>(set));
            continue;
        }
        if (std::strcmp(keyword, "xrn_publish") == 0) {
            if (!RunXrnPublishWord(variables, run.line, name.c_str()) && !run.error(QString()))
                return false;
            continue;
        }
        if (std::strcmp(keyword, "dorv_xrn_publish") == 0) {
            if (!RunDorvXrnPublishWord(variables) && !run.error(QString()))
                return false;
            continue;
        }
        const DbgCommand* row = FindScriptCommand(keyword);
        if (!row) {
            if (!run.error(run.at() +
                           QStringLiteral("command \"%1\" not found.").arg(QString::fromUtf8(keyword))))
                return false;
            continue;
        }
        if (count < row->minArgs + 1 || count > row->maxArgs + 1) {
            const char* which = count < row->minArgs + 1 ? "too few" : "too many";
            if (!run.error(run.at() + QStringLiteral("%1 parameters for command \"%2\".")
                                          .arg(QLatin1String(which))
                                          .arg(QString::fromUtf8(keyword))))
                return false;
            continue;
        }
        std::list<std::string> expandedWords;
        std::string undefined;
        if (!ExpandArgumentEnvVars(count, words, &undefined, expandedWords)) {
            Critical(QStringLiteral("Error at line %1: $%2 is not defined.  The corresponding action will be ignored.")
                         .arg(run.line)
                         .arg(QString::fromStdString(undefined)));
            continue;
        }
        // A command's own failure is told by the command. Under "-xrnflow" it answers -1, which
        // would end the batch on the console: the script fails with it and runs nothing more. A
        // command that could not finish (an exception) is an error of the script, told here, as the
        // console tells it; it must not reach the window's event loop.
        int result = 1;
        try {
            result = FExecute(row->id, count, words);
        } catch (const std::exception& e) {
            const bool goOn = run.error(run.at() + QStringLiteral("command \"%1\" failed: %2.")
                                                       .arg(QString::fromUtf8(keyword))
                                                       .arg(QString::fromUtf8(e.what())));
            if (XrnFlowMode)
                g_batchCommandFailed = true;
            if (!goOn || XrnFlowMode)
                return false;
            continue;
        }
        if (result == -1 && XrnFlowMode) {
            g_batchCommandFailed = true;
            run.error(QString());
            return false;
        }
    }
    return run.result;
}

bool RunMacro(const char* path, bool inScenario)
{
    ScriptVariables variables;
    return ExecMacro(path, inScenario, &variables);
}

void RunMenuButtonMacro(const char* path)
{
    ScriptVariables variables;
    ExecMacro(path, false, &variables);
}

const char* GetMacroHome()
{
    if (const char* home = std::getenv("QORB_MACRO_HOME"))
        return home;
    return std::getenv("HOME");
}

void RunStartupMacro()
{
    for (const char* variable : {"QORB_MACRO_HOME", "HOME", "QORBHOME"}) {
        const char* dir = std::getenv(variable);
        if (!dir)
            continue;
        const std::string candidate = std::string(dir) + "/qorb.startup";
        struct stat status {};
        if (::stat(candidate.c_str(), &status) != 0)
            continue;
        ScriptVariables variables;
        g_beforeMainWindow = MainWindow() == nullptr;
        ExecMacro(candidate.c_str(), false, &variables);
        g_beforeMainWindow = false;
        return;
    }
}
