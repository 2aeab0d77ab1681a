// Script commands of report queries ("loadsmartgraph" … "exportsmartgraph"), the "addreportgroup"
// and "addreporttogroup" records, and the registration of the report query library's services.
#include "match/reportcommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/shell.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/paths.h"
#include "kernel/modelprofile.h"
#include "kernel/sets.h"
#include "match/criteria.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "match/replace.h"
#include "groups/reportitems.h"
#include "scenario/scenario.h"
#include "symfile/filekind.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symkeywords.h"
#include "symfile/symline.h"
#include "symfile/symmatchrecords.h"
#include "symfile/symprolog.h"
#include "symfile/symreader.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "kernel/tagtable.h"

namespace {

const QString kReports = QStringLiteral("Reports");

// A report file named on a command line: expanded and made absolute, so that it names the same
// report as the path the tree keeps.
QString ReportPath(const char* typed, bool withExtension) {
    std::string name = ExpandPathCString(typed != nullptr ? typed : "");
    if (withExtension) name = ChangeFileExtension(name.c_str(), "smt");
    return QDir::cleanPath(QFileInfo(QString::fromStdString(name)).absoluteFilePath());
}

void SetMode(int mode) { GraphModeManager::instance()->setGraphMode(mode); }

// The model tree's report branch lists the manager's reports again (nothing without the window).
void ShowReportList(ModelQueryManager* m) {
    m->clearModelTreeEntries();
    m->fillModelTree();
}

int ExecLoadSmartGraph(int, char** argv) {
    // Without a model (none loaded yet) the report's pattern would be left as the current root and
    // be taken for the model by the next solve, save or report run: the report gets an empty model
    // to match against, as a save without a model makes one.
    if (CurrentModelRoot() == nullptr) CurrentOrNewModelRoot();
    ModelQueryManager* m = ModelQueryManager::instance();
    const QString path = ReportPath(argv[1], true);
    const bool modifiedBefore = IsModelModified();
    ModelQuery* q = m->addQueryToGroup(kReports, path, QFileInfo(path).completeBaseName(), true, true);
    const bool listed = q != nullptr;
    if (q == nullptr) q = m->findQueryInGroup(path, kReports);
    const uint64_t unknownBefore = SymUnknownCommandLines();
    if (q != nullptr && !q->open) {
        // What the reader says about the pattern's lines is told on the console too, not only in the log.
        SymCommandMessages told(argv[0]);
        if (GraphModeManager::instance()->mode != kGraphModeReport) SetMode(kGraphModeReport);
        SetFileKind(kFileKindReport);
        m->openQuery(q);
        m->activateModelRoot();
        SetMode(kGraphModeFlow);
    }
    // Lines that are no records at all make no pattern (a file of another kind named by mistake): the
    // report would match as an empty one. The command fails, and a report it listed is taken off again.
    const uint64_t unknown = SymUnknownCommandLines() - unknownBefore;
    if (unknown != 0) {
        if (listed) {
            m->removeQueryFromGroup(path, kReports);
            SetModelModified(modifiedBefore);
        }
        ShowReportList(m);
        const QByteArray name = path.toUtf8();
        ConsoleSay("loadsmartgraph: \"%s\" is no report query: it holds %llu %s that %s no known record%s; the report is not "
                   "loaded.\n",
                   name.constData(), static_cast<unsigned long long>(unknown), unknown == 1 ? "line" : "lines",
                   unknown == 1 ? "is" : "are", unknown == 1 ? "" : "s");
        return CommandFailure();
    }
    if (listed) ShowReportList(m);
    // The report stays listed (it opens once its file is there), but a batch learns it has no pattern.
    const QByteArray name = path.toLocal8Bit();
    if (FILE* probe = std::fopen(name.constData(), "r")) {
        std::fclose(probe);
        return 1;
    }
    const std::string reason = SystemReason(errno);
    std::fprintf(ConsoleOut(), "loadsmartgraph: could not open \"%s\": %s\n", name.constData(), reason.c_str());
    LogPrintf("loadsmartgraph: could not open \"%s\": %s", name.constData(), reason.c_str());
    return WriteFailureResult();
}

int ExecUnloadSmartGraph(int, char** argv) {
    const QString path = ReportPath(argv[1], false);
    if (!ModelQueryManager::instance()->removeQueryFromGroup(path, kReports)) {
        ShowUserMessage("\"%s\" not currently loaded.\n", path.toUtf8().constData());
        return CommandFailure();
    }
    ShowReportList(ModelQueryManager::instance());
    return 1;
}

int ExecUnloadSmartGraphs(int, char**) {
    ModelQueryManager::instance()->unloadAll();
    return 1;
}

int ExecInactivateAllSmartGraphs(int, char**) {
    ModelQueryManager::instance()->closeCurrentQuery();
    return 1;
}

int ExecApplySmartGraphs(int argc, char** argv) {
    ModelQueryManager* m = ModelQueryManager::instance();
    // Without a name the runs go to the default solution file.
    m->setQueryOutputFileName(argc > 1 ? QString::fromStdString(ExpandPathCString(argv[1]))
                                       : QString::fromStdString(GetSmartFilePath()));
    intptr_t scope = kScopeAll;
    if (argc > 2) {
        Set* set = FindSetByName(m->mainRoot(), argv[2], AnySetKind);
        // Console lines, as the solve's restriction is told: a redirected console keeps them and a
        // script run in the window shows no box for them.
        if (set == nullptr) {
            ConsoleSay("Cannot find restricted set \"%s\".\n", argv[2]);
            return 0;
        }
        ConsoleSay("Match is restricted to set \"%s\".\n", argv[2]);
        scope = reinterpret_cast<intptr_t>(set);
    }
    if (m->firstQuery() == nullptr) {
        const QByteArray name = m->getQueryOutputFileName().toLocal8Bit();
        ShowUserMessage("applysmartgraphs: no report is loaded; \"%s\" is not written.\n", name.constData());
        return WriteFailureResult();
    }
    SetMode(kGraphModeReport);
    SetFileKind(kFileKindReport);
    const bool applied = MatchMGT::instance()->applyMgts(scope, nullptr);
    SetMode(kGraphModeFlow);
    if (!applied) {
        const QString why = MatchMGT::instance()->lastOutputError();
        if (why.isEmpty()) ShowUserMessage("Failed to apply smart graphs.\n");
        else ShowUserMessage("applysmartgraphs: %s\n", why.toUtf8().constData());
    }
    return applied ? 1 : WriteFailureResult();
}

int ExecExportSmartGraph(int, char** argv) {
    SetFileKind(kFileKindReport);
    const QByteArray query = ReportPath(argv[1], false).toUtf8();
    const std::string file = ExpandPathCString(argv[2]);
    const int result = MatchMGT::instance()->exportMgtByName(query.constData(), file.c_str());
    if (result == MatchMGT::kExportWriteFailed) {
        ReportWriteFailure(argv[0], file, MatchMGT::instance()->lastExportFailure().toStdString());
        return WriteFailureResult();
    }
    // A report that is not loaded exports nothing: a failure, which ends a -xrnflow batch as a write
    // failure does. Its message box shows nothing without a main window: the console says why.
    if (!ModelQueryManager::instance()->containsQuery(QString::fromUtf8(query))) {
        ConsoleSay("exportsmartgraph: report query \"%s\" is not loaded; \"%s\" is not written.\n",
                   query.constData(), file.c_str());
        return CommandFailure(0);
    }
    // A report that matches nothing is exported as the empty file: a valid result, as the XML export
    // takes it too, which does not end a -xrnflow batch.
    return 1;
}

}  // namespace

bool SymAddReportGroup(Root*, int wordCount, char** words) {
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_group) == nullptr) {
        SymReportMissingTag(SSTagNames[Tag_group]);
        return true;
    }
    if (value[0] == 0) {
        SymReportMissingTag("Group");
        return true;
    }
    std::string name = value;
    const int limit = MaxStringLength;
    // A limit set to 0 or below by "setstringlength" cuts nothing here: there is no shorter name to keep.
    if (limit >= 1 && static_cast<int>(name.size()) > limit) {
        SymLineMessageF(false, "Group name exceeds %d characters. It will be truncated.", limit);
        name.resize(static_cast<size_t>(limit - 1));
    }
    // A group without a description word gets the default; an empty word is a description cleared
    // in the group's properties, and the save writes it so: it stays empty.
    std::string description;
    if (!GetTagText(&description, wordCount, words, Tag_groupdesc)) description = "Description of group";
    ModelQueryManager* m = ModelQueryManager::instance();
    if (m->addGroup(m->rootGroup()->name(), QString::fromStdString(name), QString::fromStdString(description), false) ==
        nullptr)
        return false;
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymAddReportToGroup(Root*, int wordCount, char** words) {
    char report[kSymValueBufferSize], group[kSymValueBufferSize], active[kSymValueBufferSize];
    const struct {
        uint32_t tag;
        char* buffer;
        const char* emptyName;
    } required[] = {{Tag_reportname, report, "Report Name"}, {Tag_group, group, "Group"}, {Tag_active, active, "Active"}};
    for (const auto& r : required) {
        if (GetTagValue(r.buffer, wordCount, words, r.tag) == nullptr) {
            SymReportMissingTag(SSTagNames[r.tag]);
            return true;
        }
        if (r.buffer[0] == 0) {
            SymReportMissingTag(r.emptyName);
            return true;
        }
    }
    const QString path = QString::fromStdString(ExpandEnvironmentPath(report));
    char display[kSymValueBufferSize];
    QString displayName;
    // The display name is read as it was saved: a report loaded from "plan.v2.smt" is "plan.v2", which
    // cutting at the first dot would rename to "plan" (and lose the scenarios that list it).
    if (GetTagValue(display, wordCount, words, Tag_displayName) != nullptr)
        displayName = QFileInfo(QString::fromUtf8(display)).fileName();
    else if (!path.isEmpty())
        displayName = QFileInfo(QDir::toNativeSeparators(path)).baseName();
    const bool isActive = std::strcmp(active, "true") == 0;
    ModelQueryManager* m = ModelQueryManager::instance();
    const QString groupName = QString::fromUtf8(group);
    ModelQuery* existing = m->findQueryInGroup(path, groupName);
    if (existing != nullptr && m->findGroup(groupName) != nullptr && existing->displayName == displayName) {
        LogPrintf("Skipping report %s with display name %s, in group %s, as it already exists in the model",
                  path.toUtf8().constData(), displayName.toUtf8().constData(), group);
        return true;
    }
    LogPrintf("Adding report %s", path.toUtf8().constData());
    if (m->addQueryToGroup(groupName, path, displayName, isActive, false) == nullptr)
        LogPrintf("Failed to add report due to path problem");
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

void ResetReportQueries() {
    ModelQueryManager::instance()->clear();
    ModelProfileManager::instance();
}

void RegisterReportQueryCommands() {
    using namespace script;
    SetScriptCommandBody(kLoadSmartGraph, ExecLoadSmartGraph);
    SetScriptCommandBody(kUnloadSmartGraph, ExecUnloadSmartGraph);
    SetScriptCommandBody(kUnloadSmartGraphs, ExecUnloadSmartGraphs);
    SetScriptCommandBody(kInactivateAllSmartGraphs, ExecInactivateAllSmartGraphs);
    SetScriptCommandBody(kApplySmartGraphs, ExecApplySmartGraphs);
    SetScriptCommandBody(kExportSmartGraph, ExecExportSmartGraph);
    SymRegisterCommand({"addreportgroup", SymAddReportGroup});
    SymRegisterCommand({"addreporttogroup", SymAddReportToGroup});
    AddSymSaveStep(SymSavePlace::Reports, [](SaveFileManager* manager) {
        ModelQueryManager::instance()->saveQueries(manager);
    });
    // A new model brings its own report tree.
    AddModelLoadResetStep(ResetReportQueries);
    SymMatchRecordHooks().containsMatchKeyword = ContainsMatchKeyword;
    // A scenario lists only report queries that exist with their report file.
    scen::ScenarioHooks().reportQueryUsable = [](const QString& displayName) {
        ModelQuery* query = ModelQueryManager::instance()->findQueryByDisplayName(displayName);
        return query != nullptr && query->fileExists();
    };
    // The scenario run's find and replace and its report queries.
    scen::ScenarioHooks().applyMatchChange = ApplyMatchChange;
    scen::ScenarioHooks().applyEventMatchChange = ApplyEventMatchChange;
    scen::ScenarioHooks().openReportQuery = [](const QString& displayName) {
        ModelQueryManager* manager = ModelQueryManager::instance();
        if (manager->findQueryByDisplayName(displayName) == nullptr) return -1;
        manager->openQueryByDisplayName(displayName);
        ModelQuery* query = manager->getCurrentQuery();
        return query != nullptr && query->fileExists() && query->loaded ? 1 : 0;
    };
    scen::ScenarioHooks().applyScenarioReports = [](scen::Scenario* scenario) {
        return MatchMGT::instance()->applyScenarioMgts(scenario);
    };
}
