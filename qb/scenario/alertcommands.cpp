// The alert services' start-up: check bodies, script commands, the command-file row and writer
// step, and the steps that clear alerts before a load and regenerate them after a load or a solve.
#include "scenario/alertmanager.h"

#include "console/log.h"
#include "console/outputfile.h"
#include "console/shell.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "scenario/alertchecks.h"
#include "solver/solve.h"
#include "symfile/symkeywords.h"
#include "symfile/symprolog.h"
#include "symfile/symsave.h"

namespace {

// "exportalerts" file: every alert, visible or not.
int ExecExportAlerts(int, char** argv) {
    const QString path = ExpandPath(QString::fromUtf8(argv[1]));
    std::string reason;
    if (AlertManager::instance()->writeAlertFile(path, &reason)) return 1;
    const QByteArray name = path.toUtf8();
    std::fprintf(ConsoleOut(), "exportalerts: could not write \"%s\": %s\n", name.constData(), reason.c_str());
    LogPrintf("exportalerts: could not write \"%s\": %s", name.constData(), reason.c_str());
    return WriteFailureResult();
}

// "disableupdatingalerts" y/n: a flag beginning with "y" or "Y" disables the alert update.
int ExecDisableUpdatingAlerts(int, char** argv) {
    const char first = argv[1] != nullptr ? argv[1][0] : 0;
    AlertManager::instance()->setUpdatingDisabled(first == 'y' || first == 'Y');
    return 1;
}

void ClearAlertsBeforeLoad(const SymLoadContext& context) {
    if (context.reportMode) return;
    AlertManager::instance()->clearAlerts();
    // The configurations belong to the model: an import (the settings file of a load, a scenario's
    // events) has none of its own and must not lose the model's.
    if (!context.importing) AlertManager::instance()->resetConfigurations();
}

// A solved model that is not an import gets its alerts back after the load.
void UpdateAlertsAfterLoad(const SymLoadContext& context) {
    if (context.reportMode || context.root == nullptr) return;
    const char* solved = context.root->lastSolved;
    if (solved == nullptr || solved[0] == 0 || IsImpFileName(context.name)) return;
    AlertManager::instance()->UpdateAllAlerts();
}

void SaveAlertConfigurations(SaveFileManager* manager) {
    LogPrintf("SymSave: write alert");
    AlertManager::instance()->saveConfigurations(manager);
}

}  // namespace

void InstallAlerts() {
    InstallAlertCheckMethods();
    SetScriptCommandBody(script::kExportAlerts, ExecExportAlerts);
    SetScriptCommandBody(script::kDisableUpdatingAlerts, ExecDisableUpdatingAlerts);
    SymRegisterCommand({"addalertconfiguration", SymAddAlertConfiguration});
    AddSymSaveStep(SymSavePlace::AfterBatchScripts, SaveAlertConfigurations);
    LoadSaveHooks().loadProlog.push_back(ClearAlertsBeforeLoad);
    LoadSaveHooks().loadEpilog.push_back(UpdateAlertsAfterLoad);
    SolveHooks().solutionStored.push_back([](Root*) { AlertManager::instance()->UpdateAllAlerts(); });
}
