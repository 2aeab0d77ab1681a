// "symloadfile", "symsave" and "import": file names expanded, the file managers, the load and save
// prologue and epilogue, the model path and file kind, and the messages of each failure. A save goes
// to a temporary file that replaces the target only when the whole model was written.
#include "symfile/symcommands.h"

#include "kernel/subgraph.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/modelprofile.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "symfile/filekind.h"
#include "console/outputfile.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/modelroots.h"
#include "symfile/panicsave.h"
#include "symfile/symblocks.h"
#include "symfile/symimport.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symsave.h"
#include "console/scriptids.h"

namespace {

int Failure() { return XrnFlowMode ? -1 : 1; }

bool EndsWithLower(const std::string& text, const char* suffix) {
    const size_t s = std::strlen(suffix);
    if (text.size() < s) return false;
    for (size_t i = 0; i < s; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - s + i])) != suffix[i]) return false;
    return true;
}

// Writes the model to the target through the manager: prologue, writer, commit, epilogue. A failed
// save leaves the file at the target as it was and the model as modified as it was.
bool SaveModelTo(Root* root, SaveFileManager* manager, const std::string& target, const std::string& shownName) {
    if (!manager->openFile(target.c_str())) {
        const int error = manager->errorNumber() != 0 ? manager->errorNumber() : errno;
        const std::string reason = SystemReason(error);
        ShowUserMessage("Could not save as \"%s\": %s\n", shownName.c_str(), reason.c_str());
        LogPrintf("symsave: could not open \"%s\": %s\n", target.c_str(), reason.c_str());
        return false;
    }
    const bool wasModified = IsDocumentModified();
    // The display while the window is up, so the window follows as with its own save.
    GDisplayWidget* display = CurrentDisplay();
    SaveProlog(display, root, target.c_str());
    const bool written = SymSaveModel(root, manager, nullptr) == 1;
    const bool saved = written && manager->commit();
    if (!saved) manager->discard();
    SaveEpilog(display, root, target.c_str(), saved);
    if (!saved) {
        SetDocumentModified(wasModified);
        const std::string reason = SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO);
        ShowUserMessage("The model could not be saved to \"%s\" (%s); the file there is unchanged.\n", target.c_str(),
                        reason.c_str());
    }
    return saved;
}

std::string g_modelBeingRead;
bool g_readingModel = false;

// Marks the reading of a model file into a fresh root for its whole length, however it ends.
class ReadingModel {
public:
    explicit ReadingModel(const char* name) {
        g_modelBeingRead = name != nullptr ? name : "";
        g_readingModel = true;
    }
    ~ReadingModel() {
        g_readingModel = false;
        g_modelBeingRead.clear();
    }
    ReadingModel(const ReadingModel&) = delete;
    ReadingModel& operator=(const ReadingModel&) = delete;
};

int ClearSelectedBit(void*, void* object) {
    static_cast<Element*>(object)->flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    return 0;
}

}  // namespace

bool LoadModelFile(GDisplayWidget* display, LoadFileManager* manager, const char* name, const char* caller) {
    Root* old = CurrentModelRoot();
    const std::string oldPath = GetModelPath().toStdString();
    LoadProlog(display, old, oldPath.c_str(), false);
    DestroyModelRoot(old);
    Root* root = nullptr;
    CreateModelRoot(root);
    SetCurrentModelRoot(root);
    if (ModelRootHooks().modelRootReplaced) ModelRootHooks().modelRootReplaced(root);
    // Nothing of the old model's process-wide tables (units, risk strategies, currency codes, the
    // corrections log, groups, report queries) reaches the new one; the new root gets "No Risk".
    ResetModelTables();
    root->fontIndex = 0;

    SetModelPath(QString::fromUtf8(name));
    SetFirstPeriodReplaceable(true);
    bool complete = false;
    {
        const ReadingModel reading(name);
        complete = SymLoadFile(root, name, manager) && SymLastLoadComplete();
    }
    root = CurrentModelRoot();  // a "new" record may have replaced it
    SetFirstPeriodReplaceable(false);
    {
        // The settings import is a load of its own inside this one, into the model as loaded: the
        // members of the blocks the file closed are made relative to them first, as the epilogue
        // would (the settings file gives the positions of the model in memory). The model file's
        // kind and its count of values set to zero stay for the epilogue below.
        const int kind = GetFileKind();
        if (IsModelKind(kind)) MakeLoadedBlockMembersRelative(root);
        const int32_t small = SymSmallValueCount();
        const uint32_t amounts = SymCurrencyAmountsRead();
        if (ImportLocalSettings()) LogPrintf("%s: local settings file found and imported.\n", caller);
        SetFileKind(kind);
        SymSetSmallValueCount(small);
        SymSetCurrencyAmountsRead(amounts);
        SymSetAmountsReadGiveTheModel(true);
    }
    // Nothing comes out of a load selected, buckets included. A model file's load ends by restoring the
    // view and selection, which clears the buckets' selection itself when the file saved none: one walk
    // over every bucket instead of two (a new arc's buckets come selected).
    if (root->topGraph != nullptr) {
        ForEachNodeAndArc(root->topGraph, ClearSelectedBit, nullptr);
        if (!IsModelKind(GetFileKind()) || !RestoreClearsSelection(root))
            ClearBucketFlagsEverywhere(root->topGraph, ObjFlagSelected);
    }

    SetDocumentModified(false);
    LoadEpilog(display, root, name);
    if (BlockHooks().modelShown) BlockHooks().modelShown();
    ModelProfileManager::instance()->createProfile();
    SetDocumentModified(false);
    RiskListData::instance()->reset();
    if (PeriodHooks().updateWindowTitle) PeriodHooks().updateWindowTitle();
    return complete;
}

const char* ModelFileBeingRead() { return g_readingModel ? g_modelBeingRead.c_str() : nullptr; }

Root* CurrentOrNewModelRoot() {
    Root* root = CurrentModelRoot();
    if (root != nullptr) return root;
    CreateModelRoot(root);
    SetCurrentModelRoot(root);
    if (ModelRootHooks().modelRootReplaced) ModelRootHooks().modelRootReplaced(root);
    // A new model, as a load makes one: fresh model tables and its "No Risk" strategy, without
    // which every risk adjusted cost would read -1.
    ResetModelTables();
    return root;
}

int LoadModelFromFile(const char* typed, const char* caller) {
    const std::string name = ExpandPathCString(typed);
    std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(name.c_str());
    if (!manager->isOpen()) {
        std::fprintf(ConsoleOut(), "Could not open \"%s\"\n", typed);
        return -1;
    }
    // The kind follows the name, which the next plain save writes again: a compressed file named
    // ".sym" is a model file read through the gzip manager.
    if (!IsGzipFileName(name.c_str()))
        SetFileKind(kFileKindModel);
    else
        SetFileKind(EndsWithLower(name, ".gz") ? kFileKindSymGz : kFileKindSymgz);
    return LoadModelFile(CurrentDisplay(), manager.get(), name.c_str(), caller) ? 1 : 0;
}

// A file read to its end whose lines are not all records (another kind of file named by mistake, or
// lines of a keyword this program does not know) gave the model only part of what it holds: without
// a window the warnings reach only the log, so the console says so and the command fails.
static int UnknownLinesResult(const char* what, const char* name, uint64_t unknown) {
    if (unknown == 0) return 1;
    std::fprintf(ConsoleOut(), "%s \"%s\" holds %llu %s that %s no known record%s; the load messages name %s.\n", what,
                 name, static_cast<unsigned long long>(unknown), unknown == 1 ? "line" : "lines", unknown == 1 ? "is" : "are",
                 unknown == 1 ? "" : "s", unknown == 1 ? "it" : "them");
    return Failure();
}

int ExecSymLoadFile(int argc, char** argv) {
    // Start-up passes a word count of 1 with the name as the second word: the name is always argv[1].
    (void)argc;
    // A model the reader could not read to its end is not loaded: a batch must not go on with it.
    const uint64_t unknownBefore = SymUnknownCommandLines();
    const int loaded = LoadModelFromFile(argv[1], "FExecute");
    if (loaded == 1) return UnknownLinesResult("The model", argv[1], SymUnknownCommandLines() - unknownBefore);
    // Without a window the load messages only reach the log: the console says the model is short.
    if (loaded == 0)
        std::fprintf(ConsoleOut(),
                     "The model \"%s\" was not read to its end; the load messages name the line that stopped it.\n",
                     argv[1]);
    return Failure();
}

int ExecSymSave(int argc, char** argv) {
    const int args = argc - 1;
    // A save that fails leaves the model's name and kind as they were, as File > Save As does: a
    // later plain "symsave" writes the model's own file, not the one that could not be written.
    const QString formerPath = GetModelPath();
    const int formerKind = GetFileKind();
    std::unique_ptr<SaveFileManager> manager;
    std::string shownName;
    QString target;
    if (args == 0) {
        manager = std::make_unique<StandardSaveFileManager>();
        target = GetModelPath();
        // A model never named gets the untitled name in the working folder, never a bare ".sym".
        if (target.isEmpty()) target = MakeUntitledFileName(kFileKindModel);
        EnsureFileExtension(target, GetFileKindExtension(kFileKindModel));
        SetFileKind(kFileKindModel);
        shownName = target.toStdString();
    } else if (args == 1 && std::strcmp(argv[1], "-gzip") != 0) {
        const std::string name = ExpandPathCString(argv[1]);
        if (EndsWithLower(name, ".gz")) {
            // The messages name the argument as the user typed it.
            std::fprintf(stderr, "Error: -gzip option is required to save %s in compressed format.\n", argv[1]);
            std::fprintf(stderr, "Usage:   symsave -gzip %s\n", argv[1]);
            std::fprintf(stderr, "The model is not saved.\n");
            return Failure();
        }
        manager = std::make_unique<StandardSaveFileManager>();
        target = QString::fromStdString(name);
        EnsureFileExtension(target, GetFileKindExtension(kFileKindModel));
        SetFileKind(kFileKindModel);
        shownName = argv[1];
    } else if (args == 2 && std::strcmp(argv[1], "-gzip") == 0) {
        manager = std::make_unique<GzipSaveFileManager>();
        target = QString::fromStdString(ExpandPathCString(argv[2]));
        SetFileKind(kFileKindSymGz);
        EnsureFileExtension(target, GetFileKindExtension(kFileKindSymGz));
        shownName = argv[2];
    } else {
        std::fprintf(stderr, "Error: Could not save model with %s option.\n", argv[1]);
        return Failure();
    }
    // An empty name is no file: the extension alone would make a hidden ".sym" of it.
    if (args > 0 && ExpandPathCString(argv[args]).empty()) {
        const std::string reason = SystemReason(ENOENT);
        ShowUserMessage("Could not save as \"%s\": %s\n", argv[args], reason.c_str());
        SetFileKind(formerKind);
        return Failure();
    }
    // The model path follows the target before the file is opened, as a save under a new name does.
    SetModelPath(target);
    const std::string path = GetModelPath().toStdString();
    const bool saved = SaveModelTo(CurrentOrNewModelRoot(), manager.get(), path, shownName);
    if (!saved) {
        SetModelPath(formerPath);
        SetFileKind(formerKind);
    }
    return saved ? 1 : Failure();
}

int ExecImport(int argc, char** argv) {
    (void)argc;
    const std::string name = ExpandPathCString(argv[1]);
    {
        std::unique_ptr<LoadFileManager> probe = CreateLoadFileManager(name.c_str());
        if (!probe->isOpen()) {
            std::fprintf(ConsoleOut(), "Couldn't open import file \"%s\"\n", name.c_str());
            return Failure();
        }
    }
    const uint64_t unknownBefore = SymUnknownCommandLines();
    const bool imported = ImportThisFile(CurrentDisplay(), CurrentOrNewModelRoot(), name.c_str());
    // The model changed, as after an import from the File menu: a solve then brings the values an
    // ".imp" import leaves to it (amounts in currency, risk adjusted costs) up to date first.
    SetDocumentModified(true);
    if (!imported) {
        std::fprintf(ConsoleOut(), "Problems with import \"%s\"\n", name.c_str());
        return XrnFlowMode ? -1 : 0;
    }
    return UnknownLinesResult("The import file", name.c_str(), SymUnknownCommandLines() - unknownBefore);
}

void RegisterSymfileScriptCommands() {
    SetScriptCommandBody(script::kSymLoadFile, ExecSymLoadFile);
    SetScriptCommandBody(script::kSymSave, ExecSymSave);
    SetScriptCommandBody(script::kImport, ExecImport);
    SetCrashSaveWriter(SymCrashSaveWriter);
}
