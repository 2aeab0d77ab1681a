// Program entry of tav_ui: parses the command line, starts the model engine, loads the model named by
// "-model" and runs the console.
#include "console/language.h"
#include "console/log.h"
#include "console/processmanager.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "shell/options.h"
#include "symfile/filemanager.h"
#include "symfile/symcommands.h"
#include "console/scriptids.h"
#ifdef TAV_WITH_GUI
#include "analysisui/analysisui.h"
#include "dataeditor/dataeditor.h"
#include "editors/editors.h"
#include "shell/gui/guistart.h"
#include "solverui/solverui.h"
#include "tree/modelobjecttree.h"
#include "views/views.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    CreateLanguageSettings();
#ifdef TAV_WITH_GUI
    RegisterGuiShell();
    RegisterDataEditor();
    RegisterEditors();
    RegisterViews();
    RegisterSolverUi();
    RegisterAnalysisUi();
    RegisterModelTreePanel();
#endif
    SetProgramArguments(argc, argv);
    ParseCommandLineOptions(&argc, argv);
    // Solves log hundreds of thousands of lines; a keeper process writes them (see log.h).
    StartLogKeeper();
    // Child output arrives through Qt's event loop; the GUI start replaces this application object.
    EnsureConsoleApplication();
    // Temporary files of saves killed part way, here and beside the model.
    RemoveStaleSaveFiles(".");
    if (const char* model = CommandLineModelFile()) {
        const std::string folder = model;
        const size_t slash = folder.rfind('/');
        if (slash != std::string::npos)
            RemoveStaleSaveFiles(slash == 0 ? "/" : folder.substr(0, slash));
    }
    if (const char* model = CommandLineModelFile()) {
        // Through the script executor, as typed: the command reports a missing file and applies the
        // local settings file inside the load, before the load's end, which its node positions and
        // blocks need; applying it once more here would add its records a second time. Under
        // "-xrnflow" a load that failed ends the batch (-1) with a failing exit status; otherwise the
        // console runs whatever the load's outcome.
        LogPrintf("symloadfile %s\n", model);
        char keyword[] = "symloadfile";
        char* words[] = {keyword, const_cast<char*>(model), nullptr};
        if (FExecute(script::kSymLoadFile, 1, words) == -1) {
            std::fflush(nullptr);
            std::exit(1);
        }
    }
    RunCommandShell(argc, argv, true);
    // Ending the application object kills the children still running.
    ReleaseConsoleApplication();
    std::fflush(nullptr);
    // Scripts and the publishing driver tell a failed "-xrnflow" batch by the exit status.
    std::exit(ConsoleBatchFailed() ? 1 : 0);
}
