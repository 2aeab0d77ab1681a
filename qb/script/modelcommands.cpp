// Bodies of the script rows served with the script runner: the model profile listing, the nodes
// without arcs, the main window's menu buttons and the interface language.
#include "script/scriptrunner.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/language.h"
#include "console/outputfile.h"
#include "kernel/modelprofile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/arcs.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/walkers.h"

#include <cstring>
#include <string>

namespace {

struct LonelyContext {
    FILE* stream;
};

void NoteArcFound(void* context, Arc*)
{
    *static_cast<bool*>(context) = false;
}

int PrintLonelyNode(void* context, void* object)
{
    auto* node = static_cast<Node*>(object);
    bool lonely = true;
    ForEachInArcThroughBlocks(node, NoteArcFound, &lonely);
    ForEachOutArcThroughBlocks(node, NoteArcFound, &lonely);
    if (lonely) {
        const int32_t classId = reinterpret_cast<LoadSave*>(node)->classId;
        std::fprintf(static_cast<LonelyContext*>(context)->stream, "%s\t%s\n", node->name ? node->name : "",
                     LSTable()[classId].name);
    }
    return 1;
}

bool IsOnFlag(const char* flag)
{
    const char c = flag[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

// A listing of the model without one lists nothing: the command says so and fails, and writes no
// file, so that a batch does not take an empty file for the model's listing.
bool NoModelToList(const char* keyword)
{
    if (CurrentModelRoot() != nullptr)
        return false;
    ConsoleSay("%s: no model is loaded; nothing is listed.\n", keyword);
    return true;
}

int ExecModelProfile(int argc, char** argv)
{
    if (NoModelToList(argv[0]))
        return CommandFailure();
    const bool showBlocks = IsOnFlag(argv[1]);
    ModelProfileManager::instance()->createProfile();
    if (argc <= 2) {
        ModelProfileManager::instance()->printProfile(stdout, showBlocks);
        return 1;
    }
    const std::string name = ExpandPathCString(argv[2]);
    const bool written = WriteWholeFile(argv[0], name, [&](FILE* stream) {
        ModelProfileManager::instance()->printProfile(stream, showBlocks);
        return true;
    });
    if (written)
        return 1;
    // The profile is still shown, on standard output; the command fails all the same.
    ModelProfileManager::instance()->printProfile(stdout, showBlocks);
    std::fflush(stdout);
    return WriteFailureResult();
}

int ExecShowLonelyNodes(int argc, char** argv)
{
    if (NoModelToList(argv[0]))
        return CommandFailure();
    if (argc < 2) {
        PrintNodeNamesAndTypes(ConsoleOut());
        return 1;
    }
    const std::string name = ExpandPathCString(argv[1]);
    return WriteWholeFile(argv[0], name, PrintNodeNamesAndTypes) ? 1 : WriteFailureResult();
}

int ExecAddMenuButton(int, char** argv)
{
    if (!MainWindow()) {
        std::fputs("Cannot add menu button with no UI.\n", ConsoleOut());
        return CommandFailure();
    }
    std::string script = argv[2];
    if (const char* home = GetMacroHome()) {
        for (size_t at = script.find('%'); at != std::string::npos; at = script.find('%', at + std::strlen(home)))
            script.replace(at, 1, home);
    }
    script = ExpandPathString(script);
    auto add = ConsoleHooks().addMenuButton;
    if (!add || !add(argv[1], script.c_str())) {
        ShowUserMessage("Add button \"%s\" fails.\n", argv[1]);
        return CommandFailure();
    }
    return 1;
}

int ExecRemoveMenuButton(int, char** argv)
{
    if (!MainWindow()) {
        std::fputs("Cannot remove menu button with no UI.\n", ConsoleOut());
        return CommandFailure();
    }
    auto remove = ConsoleHooks().removeMenuButton;
    if (!remove || !remove(argv[1])) {
        ShowUserMessage("Remove button \"%s\" fails.\n", argv[1]);
        return CommandFailure();
    }
    return 1;
}

int ExecSetLanguage(int argc, char** argv)
{
    if (argc > 1) {
        tavLanguage* language = CreateLanguageSettings();
        // A name the installation does not list selects no language: the choice stays as it was and
        // the command fails, naming the languages there are.
        const QStringList names = language->supportedLanguageNames();
        if (!names.contains(QString::fromUtf8(argv[1]))) {
            ConsoleSay("%s: the language \"%s\" is not supported (supported: %s); the language is not changed.\n",
                       argv[0], argv[1], names.join(QStringLiteral(", ")).toUtf8().constData());
            return CommandFailure();
        }
        if (!language->setLanguage(argv[1])) {
            ReportWriteFailure(argv[0], tavLanguage::choiceFilePath(), language->saveFailure());
            return WriteFailureResult();
        }
    }
    return 1;
}

} // namespace

void PrintNodeNamesAndTypes(FILE* stream)
{
    Root* root = CurrentModelRoot();
    if (!root || !stream)
        return;
    LonelyContext context {stream};
    ForEachNode(root->topGraph, PrintLonelyNode, &context);
}

void RegisterScriptRunnerCommands()
{
    SetScriptCommandBody(script::kModelProfile, ExecModelProfile);
    SetScriptCommandBody(script::kShowLonelyNodes, ExecShowLonelyNodes);
    SetScriptCommandBody(script::kAddMenuButton, ExecAddMenuButton);
    SetScriptCommandBody(script::kRemoveMenuButton, ExecRemoveMenuButton);
    SetScriptCommandBody(script::kSetLanguage, ExecSetLanguage);
}
