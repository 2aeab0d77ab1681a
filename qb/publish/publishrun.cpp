// The publish run of one profile, the post-publish script with the variables of its flow, and the
// client flow's model copy.
#include "publish/publishprofiles.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "publish/erpcsv.h"
#include "publish/smartxml.h"
#include "scenario/riskmanager.h"
#include "console/messages.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"
#include "symfile/symprolog.h"
#include "symfile/symsave.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <memory>
#include <string>

namespace {

void RunCritical(const QString& text)
{
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// A report file of a profile as the report query manager keys it.
QString ReportFilePath(const QString& entry)
{
    // Expanding comes first, so that dot segments and doubled slashes brought in by the expanded
    // text are folded too. Loading, lookup, export and unloading all go through this function,
    // because the report queries are found only under this exact spelling.
    return QDir::cleanPath(ExpandPath(entry));
}

// Runs a report command the way a script line would: the keyword and the path are the two words,
// and the closing null is not counted.
void RunReportCommand(int id, const char* keyword, const QString& path)
{
    // The word array points into this buffer, so it has to live until FExecute returns.
    QByteArray word = path.toUtf8();
    char* words[] = {const_cast<char*>(keyword), word.data(), nullptr};
    FExecute(id, 2, words);
}

// One ERP CSV file through a save file manager; a file that cannot be opened is told and skipped. A
// file not written whole sets failure (the first one's reason is kept) and false.
bool WriteErpFile(const QString& path, bool (*writer)(SaveFileManager*), QString& failure)
{
    const QString native = QDir::toNativeSeparators(path);
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(native.toUtf8().constData());
    if (!manager->isOpen()) {
        LogPrintf("Unable to open file %s. Action canceled.", native.toUtf8().constData());
        RunCritical(QObject::tr("Unable to open file \"%1\". Action cancelled.").arg(native));
        // The system's reason goes with it (a folder of that name, a folder that cannot be written).
        if (failure.isEmpty())
            failure = QObject::tr("Unable to open file \"%1\": %2")
                          .arg(native, QString::fromStdString(
                                           SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO)));
        return false;
    }
    if (writer(manager.get()))
        return true;
    // EIO stands in when the manager holds no error number, since the system text for 0 would
    // describe a success.
    const QString why =
        QObject::tr("Could not write \"%1\": %2")
            .arg(native, QString::fromStdString(SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO)));
    RunCritical(why);
    if (failure.isEmpty())
        failure = why;
    return false;
}

// The writer closes the file itself; whether it is in place tells how the write went.
bool WriteFacilityCosts(SaveFileManager* manager)
{
    // The hook is called without a null test here, so a caller must check that it is set before
    // passing this function as a writer.
    PublishDataHooks().writeFacilityCostsCsv(manager);
    return manager->commit();
}

// Gives an empty text both without a model root and with a null PlanId, so callers need only test
// for empty.
QString RunPlanIdText()
{
    Root* root = CurrentModelRoot();
    return root && root->planId ? QString::fromUtf8(root->planId) : QString();
}

} // namespace

// The entry for callers outside a run. It guards against repeated publishing of one profile and
// then hands over to publishProfile, which also calls itself directly for external profiles and
// does its own check there.
int PublishProfileManager::PublishProfile(const QString& name, bool runScript)
{
    // A post-publish script may publish again: the failure of the run around it stays to be told.
    if (inProgress_.isEmpty())
        writeFailure_.clear();
    if (isBeingPublished(name)) {
        // Its script (or the script of one it publishes) publishing it again would publish
        // without end, until the stack runs out.
        LogPrintf("PublishProfile returns 6: profile \"%s\" is already being published", name.toUtf8().constData());
        return kPublishNothing;
    }
    return publishProfile(name, runScript);
}

// The list holds the whole chain of nested runs, so this is true for an outer profile as well as
// for the innermost one. Names are compared exactly, including case.
bool PublishProfileManager::isBeingPublished(const QString& name) const
{
    return inProgress_.contains(name);
}

// Works in a fixed order: check the profile and its reports, apply the reports, export or convert
// their output, publish the external profile, run the script, then derive one result code from
// what the steps left in published, xmlDone, writeFailure and publishStatus_. Each return taken
// after publishing is set must clear it and currentProfileName again, because other code reads
// both as the run state.
int PublishProfileManager::publishProfile(const QString& name, bool runScript)
{
    Root* root = CurrentModelRoot();
    // An empty PlanId counts the same as none.
    const bool planSet = root && root->planId && root->planId[0];
    standalonePublish = !planSet || name == QLatin1String("Release to Standalone");
    LogPrintf("Publishing profile : %s\n", name.toUtf8().constData());
    currentProfileName = name;
    PublishProfileRecord profile;
    if (!findProfile(name, &profile)) {
        currentProfileName = QString();
        return kPublishNothing;
    }
    // Every report is checked before anything is loaded or written, so a missing one leaves no
    // partial output behind.
    for (const QString& entry : profile.smartGraphs) {
        if (!QFileInfo::exists(ReportFilePath(entry))) {
            currentProfileName = QString();
            return kPublishMissingReport;
        }
    }
    // In progress until this run returns, through its external profile and its script.
    inProgress_.append(name);
    // Removes the name on every way out of the function. Runs nest strictly, so the last entry is
    // this run's own by the time the destructor executes; anything appended by a nested run has
    // gone already.
    struct Done {
        QStringList& list;
        ~Done() { list.removeLast(); }
    } done{inProgress_};
    const int kind = PublishFileKind(profile);
    const QString outputPath = ExpandPath(profile.outputFile);
    const QString outputDir = directoryOf(outputPath);
    // False only when a PlanId is set, the main window exists and the root's localPublish is off.
    // All report and output steps are then skipped, and the run consists of the external profile
    // and the script.
    const bool local = !(planSet && MainWindow()) || (root && root->localPublish);
    // The limit has to match combined below: one or two reports share a single output, so names
    // can clash only from three on.
    if (local && profile.smartGraphs.size() > 2) {
        // Three or more reports publish one file each, named by the report's base name: two
        // reports of one name in different folders would write into one file, the later one's
        // result replacing the earlier one's while the publish counts as done.
        QMap<QString, QString> reportByFile;
        for (const QString& entry : profile.smartGraphs) {
            // The empty folder is enough for the key, as all files of the run go to the same one.
            // The last argument is true for solution output because the reports are applied into
            // files named that way, and no later step renames them.
            const QString file = publishFileName(QString(), entry, kind, kind == kPublishSmart);
            const QString report = ReportFilePath(entry);
            const auto found = reportByFile.constFind(file);
            if (found == reportByFile.constEnd()) {
                reportByFile.insert(file, report);
                continue;
            }
            // The same report listed twice is let through, since both entries would give the same
            // content.
            if (*found == report)
                continue;
            const QString why = QObject::tr("The reports \"%1\" and \"%2\" would both be published into \"%3\".")
                                    .arg(*found, report, QDir::toNativeSeparators(outputDir + file));
            RunCritical(why);
            LogPrintf("PublishProfile returns 3: %s", why.toUtf8().constData());
            if (writeFailure_.isEmpty())
                writeFailure_ = why;
            currentProfileName = QString();
            return kPublishXmlFailed;
        }
    }

    publishing = true;
    // Starts from zero so that a nonzero value found after the script can only come from this run.
    publishStatus_ = 0;
    const qsizetype n = profile.smartGraphs.size();
    const bool combined = n <= 2;
    // Holds just the reports this run loaded itself, newest first, so they are unloaded in reverse
    // order and reports that were open before the run stay open.
    QStringList newlyLoaded;
    // Set by solution and CSV output, or by the script's result. For XML it stays false until a
    // script succeeds, which is why the checks at the end treat that kind separately and rely on
    // xmlDone for the documents.
    bool published = false;
    bool xmlDone = true;
    // Why a file of this profile was not written whole: the publish then fails with it.
    QString writeFailure;
    ModelQueryManager* queries = ModelQueryManager::instance();
    MatchMGT* matcher = MatchMGT::instance();
    // Records only failed writes, and only the first. Other nonzero export results leave no
    // reason; they merely fail to set published, which can end in result 6. The matcher's text is
    // read at once because it describes the last export.
    auto noteExportFailure = [&](int exported, const QString& target) {
        if (exported == MatchMGT::kExportWriteFailed && writeFailure.isEmpty())
            writeFailure = QObject::tr("Could not write \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), matcher->lastExportFailure());
    };
    QString smartFile;
    // Solution files this run could not write: they hold nothing of it, so they are not converted.
    bool smartWritten = true;
    QStringList smartUnwritten;

    if (local) {
        for (const QString& entry : profile.smartGraphs) {
            const QString path = ReportFilePath(entry);
            // A report listed twice is found here the second time once it has loaded, so it is not
            // loaded or unloaded twice.
            if (!queries->containsQuery(path)) {
                RunReportCommand(script::kLoadSmartGraph, "loadsmartgraph", path);
                newlyLoaded.prepend(path);
            }
            loadedReportFiles.append(path);
        }
        if (combined) {
            // For solution output the runs write straight into the profile's file. For CSV and XML
            // the solution file is an intermediate one, and its name is kept in smartFile for the
            // conversion further down.
            smartFile = kind == kPublishSmart ? outputPath : queries->getQueryOutputFileName();
            // Without a solution file named yet the runs go to the default one, as "applysmartgraphs" does.
            if (smartFile.isEmpty())
                smartFile = QString::fromStdString(GetSmartFilePath());
            queries->setQueryOutputFileName(QDir::toNativeSeparators(smartFile));
            if (matcher->applyFilePublishMgts()) {
                // Applying the reports completes the job only for solution output; CSV still needs
                // its export and XML its conversion.
                if (kind == kPublishSmart)
                    published = true;
            } else {
                smartWritten = false;
                if (writeFailure.isEmpty())
                    writeFailure = matcher->lastOutputError();
            }
        } else {
            // With three or more reports each one runs into its own solution file. The CSV and XML
            // steps below rebuild the same name from the same arguments, so these calls must stay
            // in step.
            for (const QString& entry : profile.smartGraphs) {
                queries->setQueryOutputFileName(
                    QDir::toNativeSeparators(publishFileName(outputDir, entry, kPublishSmart, true)));
                // The report queries are keyed by their expanded path, so the entry is looked up so.
                if (matcher->applyFilePublishMgt(ReportFilePath(entry))) {
                    if (kind == kPublishSmart)
                        published = true;
                } else {
                    // Remembered per report, so that the conversion skips exactly the files that
                    // hold nothing from this run.
                    smartUnwritten.append(entry);
                    if (writeFailure.isEmpty())
                        writeFailure = matcher->lastOutputError();
                }
            }
        }
    }
    // The list is filled only while the reports are being applied; from here on a reader of the
    // run state finds it empty.
    loadedReportFiles.clear();

    auto unload = [&] {
        for (const QString& path : newlyLoaded)
            RunReportCommand(script::kUnloadSmartGraph, "unloadsmartgraph", path);
    };
    bool skipToEnd = false;
    // A cancelled local run gives back its reports and returns 4 at once. Without local output
    // there is nothing to unload, and the external profile and the script are skipped.
    if (matcher->cancelled()) {
        if (local) {
            unload();
            LogPrintf("PublishProfile returns 4");
            publishing = false;
            currentProfileName = QString();
            return kPublishCancelled;
        }
        skipToEnd = true;
    }

    if (!skipToEnd) {
        if (local) {
            if (kind == kPublishCsv) {
                for (const QString& entry : profile.smartGraphs) {
                    const QString path = ReportFilePath(entry);
                    if (combined) {
                        // Each export makes the file anew. The report is found under its expanded path.
                        const QByteArray report = path.toUtf8();
                        const int exported = matcher->exportMgtByName(report.constData(), outputPath.toUtf8().constData());
                        // Zero alone is not taken as success: the report must also be known to the
                        // query manager, so one that did not load cannot count as published.
                        if (exported == 0 && queries->containsQuery(path))
                            published = true;
                        noteExportFailure(exported, outputPath);
                    } else {
                        const QString temporary = publishFileName(outputDir, entry, kPublishSmart, true);
                        queries->setQueryOutputFileName(QDir::toNativeSeparators(temporary));
                        const QString csv = publishFileName(outputDir, entry, kPublishCsv, false);
                        const QByteArray report = path.toUtf8();
                        const int exported = matcher->exportMgtByName(report.constData(), csv.toUtf8().constData());
                        if (exported == 0 && queries->containsQuery(path))
                            published = true;
                        noteExportFailure(exported, csv);
                        // The intermediate solution file goes whether or not the export succeeded.
                        if (QFile::exists(temporary))
                            QFile::remove(temporary);
                    }
                }
                // The return values are not needed here: a file that fails puts its reason into
                // writeFailure, which turns the whole run into result 3 at the end.
                if (profile.exportFlag) {
                    WriteErpFile(outputDir + QStringLiteral("KPIs.csv"), WriteKpisCsvFile, writeFailure);
                    WriteErpFile(outputDir + QStringLiteral("BucketsInfo.csv"), WriteBucketsCsvFile, writeFailure);
                    // Compared in lower case and only at the end, so "TavDashboard.csv" gets the
                    // additional files while "Dashboard.csv.bak" does not.
                    if (outputPath.toLower().endsWith(QLatin1String("dashboard.csv"))) {
                        WriteErpFile(outputDir + QStringLiteral("Alerts.csv"), WriteAlertsCsvFile, writeFailure);
                        WriteErpFile(outputDir + QStringLiteral("ItemTravelDistance.csv"),
                                     WriteItemTravelDistanceCsvFile, writeFailure);
                        // Tested here because the wrapper calls the hook unconditionally; without
                        // a hook the file is left out and this is no failure.
                        if (PublishDataHooks().writeFacilityCostsCsv)
                            WriteErpFile(outputDir + QStringLiteral("FacilityCosts.csv"), WriteFacilityCosts,
                                         writeFailure);
                    }
                }
            } else if (kind == kPublishXml) {
                SmartXmlWriter writer;
                // A document that could not be written says why.
                auto convert = [&writer, this](const QString& from, const QString& to) {
                    if (writer.convert(from, to))
                        return true;
                    // The reason goes straight into the member, not into the run's local text, so
                    // the result is decided later through xmlDone. A conversion that fails without
                    // a write reason is reported by the result code alone.
                    if (!writer.writeFailure().empty()) {
                        const QString why = QObject::tr("Could not write \"%1\": %2")
                                                .arg(to, QString::fromStdString(writer.writeFailure()));
                        RunCritical(why);
                        if (writeFailure_.isEmpty())
                            writeFailure_ = why;
                    }
                    return false;
                };
                if (combined) {
                    // Converting what an unwritten solution file held before would leave a document
                    // that looks published.
                    xmlDone = smartWritten && convert(smartFile, outputPath);
                } else {
                    for (const QString& entry : profile.smartGraphs) {
                        const QString temporary = publishFileName(outputDir, entry, kPublishSmart, true);
                        const bool converted = !smartUnwritten.contains(entry) &&
                                               convert(temporary, publishFileName(outputDir, entry, kPublishXml, false));
                        // Removed before the outcome is looked at, so a report that failed to
                        // convert leaves no intermediate file either.
                        QFile::remove(temporary);
                        if (!converted) {
                            xmlDone = false;
                            break;
                        }
                    }
                }
            }
            // Unloading waits until exports and conversions are done, as the CSV branch still
            // looks the reports up by path.
            unload();
        }

        // The external profile comes after this profile's own outputs and before the script, so
        // the script finds both in place.
        if (!profile.externalProfileName.isEmpty()) {
            const QString external = profile.externalProfileName;
            if (!findProfile(external)) {
                LogPrintf("PublishProfile returns 7: missing external profile");
                publishing = false;
                currentProfileName = QString();
                return kPublishExternalFailed;
            }
            // For example, if A names B and B names A, the list holds A and B when B gets here; B
            // returns 7, and A then returns 7 as well. A profile naming itself is caught the same
            // way.
            if (isBeingPublished(external)) {
                // A chain of external profiles that comes back would publish without end.
                LogPrintf("PublishProfile returns 7: external profile \"%s\" is already being published",
                          external.toUtf8().constData());
                publishing = false;
                currentProfileName = QString();
                return kPublishExternalFailed;
            }
            LogPrintf("Publishing external profile : %s\n", external.toUtf8().constData());
            // Passing false means that the external profile's own script does not run; only the
            // script of the outer profile does.
            const int result = publishProfile(external, false);
            // The nested run cleared both fields when it returned, so they are put back before the
            // script runs as part of this profile.
            publishing = true;
            currentProfileName = name;
            if (result != kPublishOk) {
                LogPrintf("PublishProfile returns 7: failure running external profile");
                publishing = false;
                currentProfileName = QString();
                return kPublishExternalFailed;
            }
        }

        if (runScript && !profile.scriptFile.isEmpty()) {
            // The script's result replaces what the outputs had set: a failing script makes a
            // finished CSV export count as unpublished, and a succeeding one marks an XML run as
            // published.
            published = launchPostPublishScript(name, outputPath, !profile.externalProfileName.isEmpty(),
                                                profile.scriptFile);
            // A command of the script that failed (the upload, the connector batch) only left its
            // code in the publish status, shown to nobody: the script did not do its work.
            if (published && publishStatus_ != 0) {
                const QString why = QObject::tr("A command of the post-publish script \"%1\" failed with return code %2.")
                                        .arg(profile.scriptFile)
                                        .arg(publishStatus_);
                LogPrintf("%s", why.toUtf8().constData());
                RunCritical(why);
                if (writeFailure_.isEmpty())
                    writeFailure_ = why;
                published = false;
            }
        }
    }

    currentProfileName = QString();
    // The order of these checks sets which code wins. A file that was not written whole outranks
    // everything below, even a script that succeeded.
    if (!writeFailure.isEmpty()) {
        LogPrintf("PublishProfile returns 3: %s", writeFailure.toUtf8().constData());
        if (writeFailure_.isEmpty())
            writeFailure_ = writeFailure;
        publishing = false;
        return kPublishXmlFailed;
    }
    if (!published && kind != kPublishXml) {
        LogPrintf("PublishProfile returns 6 with non-XML mode");
        publishing = false;
        return kPublishNothing;
    }
    // The uploader's cancel is reported as nothing published rather than as a failed script, so it
    // has to be tested before the script check.
    if (!published && kind == kPublishXml && publishStatus_ == -202) {
        LogPrintf("PublishProfile returns 6 with canceld publish");
        publishing = false;
        publishStatus_ = 0;
        return kPublishNothing;
    }
    // With a script requested, an XML run is unpublished only if the script failed, one of its
    // commands left a status, or it was never reached.
    if (!published && kind == kPublishXml && runScript && !profile.scriptFile.isEmpty()) {
        LogPrintf("Running script\n");
        publishing = false;
        return kPublishScriptFailed;
    }
    // Tested last, so a run in which both the conversion and the script failed reports the script.
    if (!xmlDone) {
        LogPrintf("PublishProfile returns 3");
        publishing = false;
        return kPublishXmlFailed;
    }
    publishing = false;
    publishStatus_ = 0;
    LogPrintf("PublishProfile returns 0");
    return kPublishOk;
}

// Sets planId, logDir and publishDir for both flows, then adds the variables of the active one. A
// caller gets an empty map without a PlanId, and the client branch's model copy is then not
// written either.
PublishScriptVariables PublishProfileManager::buildScriptVariables(const QString& profileName,
                                                                   const QString& outputPath, bool hasExternalProfile)
{
    PublishScriptVariables variables;
    const QString planId = RunPlanIdText();
    if (planId.isEmpty())
        return variables;
    const std::string logDir = GetLogDir();
    const QString publishDir = QFileInfo(outputPath).absolutePath();
    auto set = [&](const char* name, const QString& value) { variables[name] = value.toStdString(); };
    set("planId", planId);
    variables["logDir"] = logDir;
    set("publishDir", publishDir);
    if (XrnFlowMode) {
        LogPrintf("Running post-publish script for XRN flow\n");
        set("packageName", QStringLiteral("SourcingRecommendations"));
        // Points to the "src" folder beside the publish folder: "/plans/p1/out" gives
        // "/plans/p1/src". A folder directly under the root, such as "/out", has its only slash at
        // 0 and is used unchanged.
        const qsizetype slash = publishDir.lastIndexOf(QLatin1Char('/'));
        const QString inputDir = slash > 0 ? publishDir.left(slash) + QStringLiteral("/src") : publishDir;
        set("inputXMLDir", inputDir);
        LogPrintf("Post-publish script sets input XML path to %s\n", inputDir.toUtf8().constData());
        set("context", QStringLiteral("XRNFlow"));
    } else {
        LogPrintf("Running post-publish script on client\n");
        const QString qorbHome = QString::fromStdString(GetQorbHomeDir());
        // Two levels above the home folder: "/opt/tav/qorb" leads to "/opt/data_store". The path
        // is cleaned so that the containment check below compares plain paths.
        const QString store = QDir::cleanPath(qorbHome + QStringLiteral("/../../data_store"));
        const QString dataStore = QDir::cleanPath(store + QLatin1Char('/') + planId);
        // The PlanId names one folder in the data store; any other PlanId takes the failure path.
        bool ready = !qorbHome.isEmpty() && IsPlanIdFolderName(planId.toUtf8().constData()) &&
                     (QFileInfo(dataStore).isDir() || QDir().mkpath(dataStore));
        // The plan's folder must still lie inside the store after cleaning; otherwise no model is
        // saved there.
        if (ready && !PathLiesUnder(dataStore.toStdString(), store.toStdString()))
            ready = false;
        QString modelName = QStringLiteral("UlvTAVModel.sym");
        if (!ready) {
            LogPrintf("Failed to save model to directory \"%s\": cannot be found or created.",
                      dataStore.toUtf8().constData());
            modelName = QStringLiteral("Missing data_store");
        } else {
            // A failed save is only logged here; the variables are still completed and the script
            // still runs.
            if (!SaveAllInUlvTAVModelSymFile(dataStore + QLatin1Char('/') + modelName + QStringLiteral(".gz")))
                LogPrintf("Post-publish script runs without the model saved to \"%s\".", dataStore.toUtf8().constData());
        }
        // The base name ends at the first dot, so "TavOrders.v2.csv" gives "TavOrders" and then
        // "Orders". The prefix is matched with its case, so "tavOrders" would stay whole.
        const QString base = QFileInfo(outputPath).baseName();
        const QString package = base.startsWith(QLatin1String("Tav")) ? base.mid(3) : base;
        // Chosen by the exact profile name; every profile not listed here gets "TAV".
        const QString type = profileName == QLatin1String("CUSTMODEL")             ? QStringLiteral("CUSTMODEL")
                             : profileName == QLatin1String("Release to Dashvane") ? QStringLiteral("ZIRQ")
                             : profileName == QLatin1String("Release to Balvane")  ? QStringLiteral("BLV")
                                                                                   : QStringLiteral("TAV");
        set("type", type);
        set("modelFile", modelName + QStringLiteral(".gz"));
        set("packageName", hasExternalProfile ? QStringLiteral("\"\"") : QLatin1Char('"') + package + QLatin1Char('"'));
        set("context", QStringLiteral("NoFlow"));
        // The quotes are part of the value, and without a current scenario they enclose a single
        // blank instead of nothing.
        const QString scenario = RiskManager::instance()->currentScenario;
        set("scenarioName", QLatin1Char('"') + (scenario.isEmpty() ? QStringLiteral(" ") : scenario) + QLatin1Char('"'));
    }
    LogPrintf("Post-publish script sets output CSV path to %s\n", publishDir.toUtf8().constData());
    return variables;
}

// The variables are built first, so in the client flow the model copy is written before the window
// appears and before the script starts.
bool PublishProfileManager::launchPostPublishScript(const QString& profileName, const QString& outputPath,
                                                    bool hasExternalProfile, const QString& scriptFile)
{
    const PublishScriptVariables variables = buildScriptVariables(profileName, outputPath, hasExternalProfile);
    const QByteArray script = scriptFile.toUtf8();
    // The script-run window stays up while the script runs and goes however the script ends.
    const PublishWindowServiceHooks& windows = PublishWindowHooks();
    QObject* window = windows.showScriptWindow ? windows.showScriptWindow(scriptFile) : nullptr;
    const auto closeWindow = [&windows](QObject* w) {
        if (w && windows.closeScriptWindow)
            windows.closeScriptWindow(w);
    };
    // Closes the window when the function returns, which is after ExecMacro has finished, and also
    // if an exception passes through. Without a window nothing is called.
    std::unique_ptr<QObject, decltype(closeWindow)> shown(window, closeWindow);
    if (MainWindow())
        LogPrintf("PublishProfile calls ExecMacro with script %s", script.constData());
    // The variables are passed by address and live in this function, so they remain valid for the
    // whole script run.
    return ExecMacro(script.constData(), false, &variables);
}

// One shared set of hooks, created on first use with all of them null. It is returned by reference
// so that registration can assign to it directly.
PublishWindowServiceHooks& PublishWindowHooks()
{
    static PublishWindowServiceHooks hooks;
    return hooks;
}

// The save runs between SaveProlog and SaveEpilog, and the result is true only if the model was
// written and the commit succeeded. A failed open returns before the prolog and leaves file kind
// and modified mark untouched.
bool SaveAllInUlvTAVModelSymFile(const QString& path)
{
    LogPrintf("SaveAllInUlvTAVModelSymFile: initializing");
    // Taken before the hook and the save steps, so whatever they do to the mark is overridden by
    // the value restored at the end.
    const bool wasModified = IsDocumentModified();
    const PublishWindowServiceHooks& windows = PublishWindowHooks();
    if (windows.beforeModelSave)
        windows.beforeModelSave();
    const QByteArray name = path.toUtf8();
    // Both paths are cleaned first, so different spellings such as "a/./m.sym.gz" and "a/m.sym.gz"
    // are recognised as one file.
    const bool overModel = QDir::cleanPath(path) == QDir::cleanPath(GetModelPath());
    if (overModel) {
        ShowInformationDialog(nullptr, QObject::tr("Saving the model").toUtf8().constData(),
                              QObject::tr("Overwriting the original model \"%1\".").arg(path).toUtf8().constData(), 0, 0);
        LogPrintf("SaveAllInUlvTAVModelSymFile: Overwriting the original model \"%s\"\n", name.constData());
    }
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(name.constData());
    if (!manager->isOpen()) {
        const std::string reason = SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : errno);
        LogPrintf("SaveAllInUlvTAVModelSymFile: could not save to %s: %s", name.constData(), reason.c_str());
        RunCritical(QObject::tr("Could NOT save to \"%1\": %2").arg(path, QString::fromStdString(reason)));
        return false;
    }
    // The file kind is global state. It is switched to the gzip command format for this save and
    // must be put back on success and failure alike, or the model's next ordinary save would use
    // the wrong kind.
    const int kind = GetFileKind();
    SetFileKind(kFileKindSymGz);
    Root* root = ModelQueryManager::instance()->mainRoot();
    if (!root)
        root = CurrentModelRoot();
    SaveProlog(nullptr, root, name.constData());
    bool saved = SymSaveModel(root, manager.get(), name.constData()) == 1;
    // Commit is attempted only after a complete write, and a commit that fails turns the result to
    // false, which leads to the discard.
    saved = saved && manager->commit();
    if (!saved)
        manager->discard();
    // Called for a failed save too, with the outcome passed along, so every prolog has its epilog.
    SaveEpilog(nullptr, root, name.constData(), saved);
    SetFileKind(kind);
    // Written over the model's own file, the model counts as saved; a save that failed left that
    // file as it was, and the model keeps its changes.
    SetDocumentModified(wasModified && !(saved && overModel));
    if (saved && windows.afterModelSave)
        windows.afterModelSave();
    if (!saved) {
        const std::string reason = SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO);
        // The system's text, then the reason the write was refused (not always a full disk).
        LogPrintf("SaveAllInUlvTAVModelSymFile: Insufficient space to save model \"%s\": %s\n", name.constData(),
                  reason.c_str());
        RunCritical(QObject::tr("Insufficient space to save model.") + QLatin1Char('\n') +
                    QObject::tr("Could not write \"%1\": %2").arg(path, QString::fromStdString(reason)));
    } else {
        LogPrintf("SaveAllInUlvTAVModelSymFile: finished saving \"%s\"\n", name.constData());
    }
    manager.reset();
    LogPrintf("SaveAllInUlvTAVModelSymFile: finished");
    return saved;
}
