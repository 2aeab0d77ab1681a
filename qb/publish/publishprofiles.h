// Publish profiles and the publish run: the process-wide store of profiles (kept in the
// installation's "tav.profiles"), the report list that swaps report files for StorageCover models,
// the run of one profile (report files applied, output written as solution text, CSV or solution
// XML, the ERP CSV files, the external profile, the post-publish script with its variables), the
// run state that other libraries read while a publish is under way, and the user settings file
// written on exit.
#pragma once

#include "script/scriptrunner.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <vector>

class QObject;

// The variables a post-publish script sees ("$name").
using PublishScriptVariables = ScriptVariables;

// Output kinds of a profile.
enum PublishKind : int { kPublishCsv = 1, kPublishSmart = 2, kPublishXml = 3 };

struct PublishProfileRecord {
    QString profileName;
    QString profileDescription;
    QString outputFile;
    QString scriptFile;
    QStringList smartGraphs;
    QString externalProfileName;
    bool exportFlag = false;
    // The report files as the profiles file names them, where the report list swapped one for a
    // variant of the model's storage kind when the file was read (an empty entry: not swapped). The
    // file keeps those names, so a model of another storage kind gets its own variants.
    QStringList fileSmartGraphs;
    // The output file as the profiles file names it, where reading the file resolved it to another
    // path (into the plan folder of a model of an ERP plan, or the model's folder without windows);
    // empty: as resolved. The file keeps it, so a model without that plan publishes where it says.
    QString fileOutputFile;

    PublishProfileRecord();
    // The first report file, or an empty text.
    QString firstSmartGraph() const;
};

// The output kind from the record's output file: ".csv" anywhere (any case) gives 1, else ".smart"
// 2, else ".xml" 3, else 1.
int PublishFileKind(const PublishProfileRecord& record);
int PublishFileKindOf(const QString& outputFile);

// Result codes of PublishProfile.
enum PublishResult : int {
    kPublishOk = 0,
    kPublishMissingReport = 1,
    kPublishScriptFailed = 2,
    kPublishXmlFailed = 3,
    kPublishCancelled = 4,
    kPublishNothing = 6,
    kPublishExternalFailed = 7,
};

class PublishProfileManager {
public:
    static PublishProfileManager* instance();

    // The store.
    bool findProfile(const QString& name, PublishProfileRecord* record = nullptr) const;
    PublishProfileRecord getProfile(const QString& name) const;
    bool addProfile(const QString& name, const QString& description, const QString& outputFile,
                    const QString& scriptFile, const QStringList& smartGraphs, const QString& externalProfileName,
                    bool exportFlag);
    // Null texts keep the stored value; a non-empty report file replaces the first one.
    bool modifyProfile(const QString& oldName, const QString& newName, const QString& description,
                       const QString& outputFile, const QString& scriptFile, const QString& smartGraph,
                       const QString& externalProfileName, bool exportFlag);
    bool deleteProfile(const QString& name);
    const std::vector<PublishProfileRecord>& profiles() const { return profiles_; }

    // The profiles file and the report list file (nothing without QORBHOME). The profiles file is
    // replaced whole or not at all; a file that could not be written is named with the reason on
    // the console and in the log, as "<command>: could not write ...", and the result is false.
    void readProfiles();
    bool writeProfiles(const char* command = "publish profiles");
    // Why the last writeProfiles failed: "Could not write "<path>": <reason>" (empty after a success).
    QString lastProfilesWriteFailure() const { return profilesWriteFailure_; }
    void readReportList();
    const QMap<QString, QStringList>& reportList() const { return reportList_; }

    // Bodies of the "addprofile" and "changeprofile" script commands (words after the keyword).
    int execAddProfile(int count, char** words);
    int execChangeProfile(int count, char** words);

    // Naming rules of per-report and temporary files.
    static QString directoryOf(const QString& path);
    static QString publishFileName(const QString& path, const QString& reportFile, int kind, bool temporary);

    // True when the current model root's PlanId is set.
    static bool hasPlanId();
    // Stores the status; -202 (the uploader's cancel) is told in the log and to the user.
    void setPublishStatus(int status);
    int publishStatus() const { return publishStatus_; }
    // Why the last PublishProfile failed to write a file whole (empty when every file was written).
    QString lastWriteFailure() const { return writeFailure_; }

    // Publishes one profile; a result code of PublishResult. A profile already being published (a
    // post-publish script that publishes it again) is refused with 6.
    int PublishProfile(const QString& name, bool runScript);
    // True while a run of the profile is in progress (its outputs, external profile or script).
    bool isBeingPublished(const QString& name) const;
    // Runs the post-publish script with the variables of the publish flow; the runner's result.
    bool launchPostPublishScript(const QString& profileName, const QString& outputPath, bool hasExternalProfile,
                                 const QString& scriptFile);
    // The variables of a post-publish script for the model's plan (empty without a PlanId). The
    // client flow also saves the model copy into the data store.
    PublishScriptVariables buildScriptVariables(const QString& profileName, const QString& outputPath,
                                                bool hasExternalProfile);

    // Writes SETTINGSHOME/<PlanId>/settings.imp[.gz]; true when written.
    bool publishUserSettingsOnExit(bool compress);

    // Run state.
    bool publishing = false;
    QString currentProfileName;
    QStringList loadedReportFiles;
    bool standalonePublish = false;

    // Tests: an empty store and run state.
    void resetForTests();

private:
    PublishProfileManager() = default;
    int publishProfile(const QString& name, bool runScript);
    // One line per profile into out; false when a write failed (errno tells why).
    bool writeProfileLines(FILE* out) const;

    std::vector<PublishProfileRecord> profiles_;
    QMap<QString, QStringList> reportList_;
    int publishStatus_ = 0;
    QString writeFailure_;
    QString profilesWriteFailure_;
    // The profiles whose runs are in progress, outermost first.
    QStringList inProgress_;
};

// The window steps of a publish run, which lives below the windows. Each is skipped while null
// (console mode). The shell registers the save steps while its main window exists; the editors
// register the script-run window, which shows only while the main window exists.
struct PublishWindowServiceHooks {
    // The script-run window of a post-publish script, shown until closeScriptWindow deletes it;
    // null when no window can be shown.
    QObject* (*showScriptWindow)(const QString& scriptFile) = nullptr;
    void (*closeScriptWindow)(QObject* window) = nullptr;
    // Before the model copy is written: the GUI's local settings (the recent node types among them).
    void (*beforeModelSave)() = nullptr;
    // After a complete write: the node names that are not unique are reported.
    void (*afterModelSave)() = nullptr;
};
PublishWindowServiceHooks& PublishWindowHooks();

// Writes the whole model as a gzip command file at path for the client flow's data store (the
// model path, file kind and modified mark stay as they were, unless path is the model's own file,
// which then counts as saved). False only when the file cannot be opened.
bool SaveAllInUlvTAVModelSymFile(const QString& path);

// Installs the bodies of "addprofile", "changeprofile", "deleteprofile", "publishprofile" and
// "exportsmartgraphxml", and hands the run state to the script runner and the report queries;
// called by InitModelEngine.
void RegisterPublishCommands();
