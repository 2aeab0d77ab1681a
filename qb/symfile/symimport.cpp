// ImportThisFile and the settings import: the import flags, the import marks, the load prologue and
// epilogue around the reader, and the settings file's place under SETTINGSHOME.
#include "symfile/symimport.h"

#include "kernel/setwindows.h"
#include "kernel/subgraph.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "console/log.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/risklist.h"
#include "kernel/walkers.h"
#include "kernel/views.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symprogress.h"
#include "symfile/symprolog.h"
#include "kernel/validate.h"
#include "symfile/symreader.h"

namespace fs = std::filesystem;

namespace {

bool g_importing = false;
bool g_treeUpdateForced = false;
// The settings file is read as a part of the model's load, which starts with the integration fields
// hidden: it starts so too.
bool g_settingsImport = false;

// The tree update is forced for the time of one prologue or epilogue step.
class ForcedTreeUpdate {
public:
    ForcedTreeUpdate() : previous_(g_treeUpdateForced) { g_treeUpdateForced = true; }
    ~ForcedTreeUpdate() { g_treeUpdateForced = previous_; }
    ForcedTreeUpdate(const ForcedTreeUpdate&) = delete;
    ForcedTreeUpdate& operator=(const ForcedTreeUpdate&) = delete;

private:
    bool previous_;
};

// The lower-cased text after the name's last dot.
std::string LowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void EndImport() {
    g_importing = false;
    SetCurrencyWarningShown(false);
    SetFileKind(kFileKindModel);
}

// A plan id names one folder right under SETTINGSHOME: never a path.
bool IsSingleNamePart(const char* id) {
    return id != nullptr && id[0] != 0 && std::strpbrk(id, "/\\") == nullptr && std::strcmp(id, ".") != 0 &&
           std::strcmp(id, "..") != 0;
}

bool LiesUnder(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

bool IsImportingFile() { return g_importing; }

bool IsTreeUpdateForced() { return g_treeUpdateForced; }

bool IsPlanIdFolderName(const char* id) { return IsSingleNamePart(id); }

bool PathLiesUnder(const std::string& path, const std::string& folder) {
    std::error_code error;
    const fs::path p = fs::weakly_canonical(fs::path(path), error);
    if (error) return false;
    const fs::path f = fs::weakly_canonical(fs::path(folder), error);
    return !error && LiesUnder(p, f);
}

bool ImportThisFile(GDisplayWidget* display, Root* root, const char* name) {
    if (root == nullptr || name == nullptr) return false;
    std::string expanded = ExpandPathCString(name);
    // The name buffer of the import holds 511 characters; a longer name is refused, never cut.
    if (expanded.size() > 511) {
        LogPrintf("ImportThisFile: name too long: %s", expanded.c_str());
        return false;
    }
    g_importing = true;
    SetCurrencyWarningShown(false);
    if (root->topGraph != nullptr) ClearBucketFlagsEverywhere(root->topGraph, kImportMark);
    SuspendSetWindows(true);
    if (BlockHooks().clearCurrentPick) BlockHooks().clearCurrentPick();

    std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(expanded.c_str());
    SetFileKind(manager->isCompressed() ? kFileKindImportGz : kFileKindImport);
    if (!manager->isOpen()) {
        SuspendSetWindows(false);
        EndImport();
        return false;
    }
    {
        ForcedTreeUpdate forced;
        LoadProlog(display, root, expanded.c_str(), true);
    }
    // A model that still has only its default first period takes the file's first period in its
    // place, as a load does.
    SetFirstPeriodReplaceable(true);
    // A file whose reading stopped at a line that ends it (or a damaged one) was not imported. The
    // fields shown and hidden stay as the user set them but for the file's own view records.
    std::optional<FieldVisibilityKeptScope> keptVisibility;
    if (!g_settingsImport) keptVisibility.emplace();
    const bool read = SymLoadFile(root, expanded.c_str(), manager.get()) && SymLastLoadComplete();
    keptVisibility.reset();
    SetFirstPeriodReplaceable(false);
    if (CurrentModelRoot() != nullptr) root = CurrentModelRoot();  // a "new" record may have replaced it
    {
        ForcedTreeUpdate forced;
        if (LowerExtension(expanded) != "scn") LoadEpilog(display, root, expanded.c_str());
        else if (SymLoadWindowHooks().modelTreeLoadEpilog != nullptr) SymLoadWindowHooks().modelTreeLoadEpilog();
    }
    RiskListData::instance()->reset();
    // Arcs made by the import's lines reach into blocks: a fresh view opens every block, the saved
    // view closes them again (and so joins the new arcs to the blocks' borders).
    if (SymArcsCreated()) {
        const BlockContextKeeper keeper(root);
        SaveBlockContext(root);
        {
            ViewDisplayDetached detached;
            View* all = CreateView(root, UnblockAllViewName);
            AssignViewToCurrent(root, all);
            RestoreBlockContext(root);
            DeleteView(root, all);
        }
    }
    RepaintDisplay(display);
    SuspendSetWindows(false);
    manager.reset();
    EndImport();
    LogPrintf("ImportThisFile: completed");
    return read;
}

bool ImportLocalSettings() {
    Root* root = CurrentModelRoot();
    const std::string home = GetEnvString("SETTINGSHOME");
    if (root == nullptr || home.empty() || root->planId == nullptr || root->planId[0] == 0) return false;
    if (!IsSingleNamePart(root->planId)) {
        LogPrintf("ImportLocalSettings: PlanId \"%s\" is not a folder name; no settings imported\n", root->planId);
        return false;
    }
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(home), error);
    if (error) return false;
    const fs::path folder = fs::weakly_canonical(base / root->planId, error);
    if (error || !fs::is_directory(folder, error)) return false;
    fs::path file = folder / "settings.imp";
    if (!fs::exists(file, error)) file += ".gz";
    if (!fs::exists(file, error)) return false;
    // A link inside the folder must not lead the import out of SETTINGSHOME.
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (error || !LiesUnder(folder, base) || !LiesUnder(resolved, base)) {
        LogPrintf("ImportLocalSettings: %s lies outside SETTINGSHOME; not imported\n", file.c_str());
        return false;
    }
    UpdateOnlyImportScope updateOnly;
    struct SettingsImport {
        SettingsImport() { g_settingsImport = true; }
        ~SettingsImport() { g_settingsImport = false; }
    } settings;
    return ImportThisFile(nullptr, root, resolved.c_str());
}
