// Program entry of tav_ui: parses the command line, starts the model engine and runs the console.
#include "console/log.h"
#include "console/shell.h"
#include "shell/options.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    ParseCommandLineOptions(&argc, argv);
    if (const char* model = CommandLineModelFile()) {
        // Loading through "symloadfile" arrives with the command-file reader.
        std::fprintf(stderr, "tav_ui: -model %s: model loading is not available in this build\n", model);
        LogPrintf("tav_ui: -model %s: model loading is not available in this build", model);
    }
    RunCommandShell(argc, argv, true);
    std::fflush(nullptr);
    std::exit(0);
}
