// Program entry of tav_ui: parses the command line, starts the model engine and runs the console.
#include "console/log.h"
#include "console/shell.h"
#include "shell/options.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// Ctrl+C ends a console run with the status shells give an interrupted program.
void OnInterrupt(int)
{
    _exit(130);
}

} // namespace

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, nullptr);
    ParseCommandLineOptions(&argc, argv);
    if (const char* model = CommandLineModelFile()) {
        // Loading through "symloadfile" arrives with the script command set.
        std::fprintf(stderr, "tav_ui: -model %s: model loading is not available in this build\n", model);
        LogPrintf("tav_ui: -model %s: model loading is not available in this build", model);
    }
    RunCommandShell(argc, argv, true);
    std::fflush(nullptr);
    std::exit(0);
}
