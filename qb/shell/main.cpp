// Program entry of tav_ui: parses the command line, starts the model engine, loads the model named by
// "-model" and runs the console.
#include "console/language.h"
#include "console/log.h"
#include "console/processmanager.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "shell/options.h"
#include "symfile/symcommands.h"
#include "console/scriptids.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    CreateLanguageSettings();
    SetProgramArguments(argc, argv);
    ParseCommandLineOptions(&argc, argv);
    // Child output arrives through Qt's event loop; the GUI start replaces this application object.
    EnsureConsoleApplication();
    if (const char* model = CommandLineModelFile()) {
        // Through the script executor, as typed: the command reports a missing file, applies the
        // local settings file, and the console runs whatever the load's outcome.
        LogPrintf("symloadfile %s\n", model);
        char keyword[] = "symloadfile";
        char* words[] = {keyword, const_cast<char*>(model), nullptr};
        FExecute(script::kSymLoadFile, 1, words);
    }
    RunCommandShell(argc, argv, true);
    // Ending the application object kills the children still running.
    ReleaseConsoleApplication();
    std::fflush(nullptr);
    std::exit(0);
}
