// The publish words of the script runner: the ERP file uploader and the connector batch.
#include "script/xrnpublish.h"

#include "console/hooks.h"
#include "console/log.h"
#include "console/processmanager.h"
#include "console/messages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <cstdlib>

namespace {

void PublishCritical(const QString& text)
{
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// A null map and a missing name both give an empty text, so a caller cannot tell an unset variable
// from an empty one here; HasVariable makes that difference.
QString Variable(const ScriptVariables* variables, const char* name)
{
    if (!variables)
        return QString();
    auto found = variables->find(name);
    return found == variables->end() ? QString() : QString::fromStdString(found->second);
}

// A variable set to an empty text counts as present.
bool HasVariable(const ScriptVariables* variables, const char* name)
{
    return variables && variables->find(name) != variables->end();
}

// The exit code of a child that ended; a crash counts as failure.
int ChildExitCode(const QProcess& process)
{
    // QProcess gives a meaningful exit code after a normal exit only, so the exit status is looked
    // at first.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// QEM_COMMON, or a message and an empty text when it is not set.
QString CommonDir()
{
    const char* common = std::getenv("QEM_COMMON");
    // An empty value is treated like an unset one; otherwise the paths built from it would start
    // at the root folder.
    if (!common || !common[0]) {
        PublishCritical(QStringLiteral("Environment variable QEM_COMMON is not set."));
        return QString();
    }
    return QString::fromUtf8(common);
}

} // namespace

// Other values pass unchanged, among them the -1 that ChildExitCode gives for a crash.
int UploaderExitCode(int processStatus)
{
    // An exit status is 8 bits wide here: the uploader's -202 arrives as 54.
    return processStatus == (kUploadCancelledStatus & 0xFF) ? kUploadCancelledStatus : processStatus;
}

QString PublishArgument(const ScriptVariables* variables, const char* name)
{
    QString value = Variable(variables, name);
    // The child gets its arguments without a shell, so quotes left on would reach it as part of
    // the value. One pair goes: "My Plan" in quotes has 9 characters and mid(1, 7) keeps the 7
    // inside. A lone quote character both starts and ends with a quote; the length check leaves it
    // as it is.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool BuildUploaderCommand(const QString& commonDir, const ScriptVariables* variables, bool withScenario,
                          QStringList* command)
{
    const QString batch = commonDir + QStringLiteral("/start/FileUploader_TAV.bat");
    QFile file(batch);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        PublishCritical(QStringLiteral("Cannot open file %1.").arg(batch));
        return false;
    }
    QString classPath, messagePath, javaHome;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // A line end left on would become the last character of a path passed to java.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The cut is at the first "=", so a value that holds further ones stays whole. In "set
        // JAVA_HOME=/opt/java" the sign is at index 13 and the value starts at 14. A line without
        // the sign gives itself as value, which does no harm because none of the prefixes below
        // matches it.
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        // The match is exact in case and spacing and starts at the first column. When a setting
        // occurs twice, the later line wins.
        if (line.startsWith(QLatin1String("set CLASSPATH=")))
            classPath = value;
        else if (line.startsWith(QLatin1String("set MESSAGE_PATH=")))
            messagePath = value;
        else if (line.startsWith(QLatin1String("set JAVA_HOME=")))
            javaHome = value;
    }
    file.close();
    // A missing JAVA_HOME is no error, since the environment can supply it below.
    if (classPath.isEmpty() || messagePath.isEmpty()) {
        PublishCritical(QStringLiteral("Could not read values from file %1.").arg(batch));
        return false;
    }
    // The pointer from getenv may become invalid with setenv, so it is used before that call and
    // not after it.
    const char* environmentHome = std::getenv("JAVA_HOME");
    LogPrintf("current JAVA_HOME = %s", environmentHome ? environmentHome : "");
    LogPrintf("FileUploader contains JAVA_HOME = %s", javaHome.toUtf8().constData());
    QString home;
    if (javaHome.isEmpty()) {
        home = QString::fromUtf8(environmentHome ? environmentHome : "");
    } else {
        const QByteArray value = javaHome.toUtf8();
        // This changes the environment of the running program itself, not just the child's. It
        // stays after the call, and a later batch file without JAVA_HOME would pick it up through
        // getenv.
        setenv("JAVA_HOME", value.constData(), 1);
        LogPrintf("New %s", ("JAVA_HOME=" + value).constData());
        home = javaHome;
    }
    // The list is cleared only now, so a failed call leaves the caller's list untouched. The
    // arguments are positional: a variable that is not set still adds an empty argument and keeps
    // the later ones in place.
    command->clear();
    *command << QDir::fromNativeSeparators(home) + QStringLiteral("/bin/java") << QStringLiteral("-cp") << classPath
             << QString::fromLatin1(kUploaderMainClass) << messagePath << PublishArgument(variables, "type")
             << PublishArgument(variables, "publishDir") << PublishArgument(variables, "planId");
    // The scenario name shifts what follows: after the main class the model file is argument 6 and
    // the package name 7 with it, 5 and 6 without it.
    if (withScenario)
        *command << PublishArgument(variables, "scenarioName");
    *command << PublishArgument(variables, "modelFile") << PublishArgument(variables, "packageName");
    return true;
}

bool ExecXRNPublish(const QString& commonDir, const ScriptVariables* variables, bool withScenario)
{
    QStringList command;
    if (!BuildUploaderCommand(commonDir, variables, withScenario, &command))
        return false;
    // The joined text serves the log and the message; the process is started from the list, so
    // blanks inside a value do not split it.
    const QString shown = command.join(QLatin1Char(' '));
    LogPrintf("command line for XRNPulish = <%s>", shown.toUtf8().constData());
    EnsureConsoleApplication();
    PMProcess* process = ProcessManager::instance()->startProcess(command);
    if (!process) {
        LogPrintf("command line failed");
        PublishCritical(QStringLiteral("Failed to execute command line: %1.").arg(shown));
        return false;
    }
    // -1 means no time limit: the caller is blocked until the uploader ends.
    process->waitForFinished(-1);
    // The process object goes with the next turn of the event loop; read it before.
    const int code = UploaderExitCode(ChildExitCode(*process));
    LogPrintf("Uploader returned state %d", code);
    // The hook gets each result, 0 included, before the return value reduces it to success or
    // failure. A cancelled upload (-202) therefore returns false but can still be told apart by
    // its status.
    if (ConsoleHooks().setPublishStatus)
        ConsoleHooks().setPublishStatus(code);
    return code == 0;
}

void ReportScriptCommandFailure(int code, const QString& command, int lineNumber, const char* scriptName)
{
    // During a publish run the code goes to the run and the early return keeps the message box
    // away. A hook that is not set counts as no run in progress.
    if (ConsoleHooks().publishRunning && ConsoleHooks().publishRunning()) {
        if (ConsoleHooks().setPublishStatus)
            ConsoleHooks().setPublishStatus(code);
        return;
    }
    PublishCritical(QStringLiteral("Error at line %1 of script %2: the command \"%3\" fails with return code %4.")
                 .arg(lineNumber)
                 .arg(QString::fromUtf8(scriptName ? scriptName : ""))
                 .arg(command)
                 .arg(code));
}

int RunConnectorForFlow(const QString& commonDir, const ScriptVariables* variables, int lineNumber,
                        const char* scriptName)
{
    const QString program = commonDir + QStringLiteral("/../tav/bin/run_connector_for_flow.bat");
    const QStringList arguments = {PublishArgument(variables, "planId"), PublishArgument(variables, "packageName"),
                                   PublishArgument(variables, "publishDir"),
                                   PublishArgument(variables, "inputXMLDir")};
    const QString logDir = QDir::fromNativeSeparators(Variable(variables, "logDir"));
    QProcess process;
    // Merging sends the error output into the same file, since just the standard output is
    // redirected below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Without a log folder the batch's output has nowhere to go.
    process.setStandardOutputFile(logDir.isEmpty() ? QProcess::nullDevice() : logDir + QStringLiteral("/post_publish.log"),
                                  QIODevice::Append);
    process.start(program, arguments);
    int code = 127; // as a shell answers for a command it cannot run
    // A batch that cannot be started has no exit code to read, so 127 stands and is reported like
    // any other failure.
    if (process.waitForStarted(-1)) {
        process.waitForFinished(-1);
        code = ChildExitCode(process);
    }
    if (code != 0)
        ReportScriptCommandFailure(code, (QStringList(program) + arguments).join(QLatin1Char(' ')), lineNumber,
                                   scriptName);
    return code;
}

bool RunXrnPublishWord(const ScriptVariables* variables, int lineNumber, const char* scriptName)
{
    // Without a context the word does nothing and succeeds, even when QEM_COMMON is not set.
    if (!HasVariable(variables, "context"))
        return true;
    const QString common = CommonDir();
    if (common.isEmpty())
        return false;
    const QString context = Variable(variables, "context");
    if (context == QLatin1String("NoFlow")) {
        if (!ExecXRNPublish(common, variables, true)) {
            LogPrintf("ExecXRNPublish failed, report error!");
            return false;
        }
    } else if (context == QLatin1String("XRNFlow")) {
        // The connector's code is not used here because RunConnectorForFlow has already reported a
        // failure. The script line counts as done, unlike a failed upload above.
        RunConnectorForFlow(common, variables, lineNumber, scriptName);
    }
    return true;
}

bool RunDorvXrnPublishWord(const ScriptVariables* variables)
{
    // A missing context reads as empty and ends here too, as does "XRNFlow": this word has work in
    // the "NoFlow" case alone, and its uploader call leaves out the scenario name.
    if (Variable(variables, "context") != QLatin1String("NoFlow"))
        return true;
    const QString common = CommonDir();
    if (common.isEmpty())
        return false;
    return ExecXRNPublish(common, variables, false);
}
