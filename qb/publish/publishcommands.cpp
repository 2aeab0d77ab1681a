// The publish rows of the script command set and the run state handed to the libraries below.
#include "publish/publishprofiles.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/outputfile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "console/paths.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "match/smartoutput.h"
#include "publish/smartxml.h"
#include "console/messages.h"
#include "symfile/filekind.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>

#include <cstring>

namespace {

QString PublishResultText(int result)
{
    switch (result) {
    case 1: return QObject::tr("Could not open report file.");
    case 2: return QObject::tr("Script did not run.");
    case 3: return QObject::tr("Output file could not be written to the output file location.");
    case 4: return QObject::tr("Smt file extraction stopped.");
    case 5: return QObject::tr("Unable to open user setting file.");
    case 6: return QString();
    case 7: return QObject::tr("External profile name does not exist or failed to run. Publish failed.");
    case 8: return QObject::tr("Unable to open output file for publish.");
    default: return QObject::tr("Action cancelled.");
    }
}

int ExecAddProfile(int argc, char** argv)
{
    return PublishProfileManager::instance()->execAddProfile(argc, argv);
}

int ExecChangeProfile(int argc, char** argv)
{
    return PublishProfileManager::instance()->execChangeProfile(argc, argv);
}

int ExecDeleteProfile(int, char** argv)
{
    PublishProfileManager* store = PublishProfileManager::instance();
    store->readProfiles();
    if (!store->deleteProfile(QString::fromUtf8(argv[1]))) {
        ShowUserMessage("Profile name \"%s\" does not exist.\n", argv[1]);
        return CommandFailure();
    }
    if (!store->writeProfiles("deleteprofile"))
        return WriteFailureResult();
    return 1;
}

int ExecPublishProfile(int argc, char** argv)
{
    PublishProfileManager* store = PublishProfileManager::instance();
    store->readProfiles();
    const QString name = QString::fromUtf8(argv[1]);
    const bool runScript = !(argc > 2 && std::strcmp(argv[2], "-nosc") == 0);
    const bool exists = store->findProfile(name);
    if (store->isBeingPublished(name)) {
        // A post-publish script that publishes its own profile again.
        ShowUserMessage("Publish failed : profile \"%s\" is already being published.\n", argv[1]);
        return CommandFailure();
    }
    const int result = store->PublishProfile(name, runScript);
    if (result == kPublishOk)
        return 1;
    if (exists) {
        ShowUserMessage("Publish failed : %s ret=%d\n", PublishResultText(result).toUtf8().constData(), result);
        // The system's reason for a file not written.
        if (!store->lastWriteFailure().isEmpty())
            ShowUserMessage("%s\n", store->lastWriteFailure().toUtf8().constData());
    }
    else
        ShowUserMessage("Profile name \"%s\" does not exist. Publish failed.\n", argv[1]);
    return XrnFlowMode ? -1 : 1;
}

// "exportsmartgraphxml" report XML: the loaded report query's solution text, converted.
int ExecExportSmartGraphXml(int, char** argv)
{
    SetFileKind(kFileKindReport);
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString report = QDir::cleanPath(QFileInfo(ExpandPath(QString::fromUtf8(argv[1]))).absoluteFilePath());
    if (!queries->findQuery(report)) {
        ShowMessageDialogQString(nullptr, kMessageCritical, QObject::tr("Report \"%1\" not loaded").arg(report), nullptr,
                                 nullptr, nullptr, nullptr, 0, false);
        // The box shows nothing without a main window: the console says why.
        ConsoleSay("exportsmartgraphxml: report query \"%s\" is not loaded; \"%s\" is not written.\n",
                   report.toUtf8().constData(), argv[2]);
        return CommandFailure();
    }
    // Without a solution file named yet the run goes to the default one, as "applysmartgraphs" does.
    if (queries->getQueryOutputFileName().isEmpty())
        queries->setQueryOutputFileName(QString::fromStdString(GetSmartFilePath()));
    const QString smartFile = queries->getQueryOutputFileName();
    const bool modified = IsDocumentModified();
    const bool applied = MatchMGT::instance()->applyFilePublishMgt(report);
    SetDocumentModified(modified);
    if (!applied) {
        // The matcher's text names the system's reason.
        const QString why = MatchMGT::instance()->lastOutputError();
        if (why.isEmpty())
            ShowUserMessage("Could not write the solution file \"%s\".\n", smartFile.toUtf8().constData());
        else
            ShowUserMessage("%s\n", why.toUtf8().constData());
        return XrnFlowMode ? -1 : 1;
    }
    const QString output = ExpandPath(QString::fromUtf8(argv[2]));
    // A report whose search an error stopped has no result to convert: as its CSV export, the XML
    // is not made, a former file stays as it was, and the command fails with the error.
    const QString stopped = MatchMGT::instance()->lastStoppedReport();
    if (!stopped.isEmpty()) {
        ReportWriteFailure(argv[0], output.toLocal8Bit().toStdString(), stopped.toStdString());
        return XrnFlowMode ? -1 : 1;
    }
    SmartXmlWriter writer;
    if (!writer.convert(smartFile, output)) {
        if (!writer.writeFailure().empty())
            ReportWriteFailure(argv[0], output.toLocal8Bit().toStdString(), writer.writeFailure());
        return XrnFlowMode ? -1 : 1;
    }
    return 1;
}

} // namespace

void RegisterPublishCommands()
{
    using namespace script;
    SetScriptCommandBody(kAddProfile, ExecAddProfile);
    SetScriptCommandBody(kChangeProfile, ExecChangeProfile);
    SetScriptCommandBody(kDeleteProfile, ExecDeleteProfile);
    SetScriptCommandBody(kPublishProfile, ExecPublishProfile);
    SetScriptCommandBody(kExportSmartGraphXml, ExecExportSmartGraphXml);
    ConsoleHooks().publishRunning = [] { return PublishProfileManager::instance()->publishing; };
    ConsoleHooks().setPublishStatus = [](int status) { PublishProfileManager::instance()->setPublishStatus(status); };
    ReportPublishHooks().publishRunning = [] { return PublishProfileManager::instance()->publishing; };
    ReportPublishHooks().currentProfileName = [] { return PublishProfileManager::instance()->currentProfileName; };
}
