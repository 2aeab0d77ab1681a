// The command-line options of tav_ui, the log start, the engine start-up and the registration of
// the console sets.
#include "shell/options.h"

#include "console/general_commands.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "console/textutil.h"
#include "console/version.h"
#include "engine/startup.h"
#include "symfile/filemanager.h"

#include <cstdlib>
#include <cstring>

namespace {

int g_argc = 0;
char** g_argv = nullptr;
const char* g_modelFile = nullptr;

void RemoveArgs(int* argc, char** argv, int at, int count)
{
    for (int i = at; i + count <= *argc; ++i)
        argv[i] = argv[i + count];
    *argc -= count;
}

// Who writes a model file: product, version and the user, for the header of every saved file.
PrologIdentity CurrentPrologIdentity()
{
    VersionInformationObject version;
    return PrologIdentity{version.productName().toStdString(), version.version().toStdString(), GetCurrentUserName()};
}

const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] ? value : nullptr;
}

} // namespace

void SetProgramArguments(int argc, char** argv)
{
    g_argc = argc;
    g_argv = argv;
}

int ProgramArgc()
{
    return g_argc;
}

char** ProgramArgv()
{
    return g_argv;
}

const char* CommandLineModelFile()
{
    return g_modelFile;
}

void ResetCommandLineOptionsForTests()
{
    g_modelFile = nullptr;
    XrnFlowMode = false;
}

std::string ChooseLogPath(const char* logOption)
{
    if (logOption && logOption[0])
        return logOption;
    if (const char* dir = NonEmptyEnv("QORBLOGDIR"))
        return std::string(dir) + "/tav.log";
    if (const char* home = NonEmptyEnv("QORBHOME"))
        return std::string(home) + "/logs/tav.log";
    return "tav.log";
}

bool ParseCommandLineOptions(int* argc, char** argv)
{
    const char* logOption = nullptr;
    int i = 1;
    while (i < *argc) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < *argc && argv[i + 1] != nullptr;
        if (std::strncmp(arg, "-log", 4) == 0 && hasValue) {
            logOption = argv[i + 1];
            RemoveArgs(argc, argv, i, 2);
        } else if (std::strcmp(arg, "-display") == 0 && hasValue) {
            setenv("DISPLAY", argv[i + 1], 1);
            RemoveArgs(argc, argv, i, 2);
        } else if (std::strcmp(arg, "-home") == 0 && hasValue) {
            setenv("HOME", argv[i + 1], 1);
            RemoveArgs(argc, argv, i, 2);
        } else if (std::strcmp(arg, "-model") == 0 && hasValue) {
            g_modelFile = argv[i + 1];
            RemoveArgs(argc, argv, i, 2);
        } else if (std::strncmp(arg, "-xrnflow", 8) == 0) {
            XrnFlowMode = true;
            RemoveArgs(argc, argv, i, 1);
        } else {
            ++i;
            continue;
        }
        i = 1;
    }

    std::string logPath = ChooseLogPath(logOption);
    InitLog(logPath.c_str());
    LogPrintf("-------- Start --------\n");

    InitModelEngine();

    // The product's script command set is named after the version and registered after the
    // general set, so the console searches it first and names its prompt after it.
    {
        VersionInformationObject version;
        std::string name = "TAV " + version.version().toStdString();
        SetScriptCommandSetName(name.c_str());
    }
    DbgAddCommands(GeneralCommandSet());
    DbgAddCommands(ScriptCommandSet());
    SetPrologIdentityHook(CurrentPrologIdentity);
    return false;
}
