// DEUpdateCMH: a data editor's import line read into the current model. The file is deleted only
// when the reader got through it, so a file that stopped the reading stays for a look.
#include "shell/gui/demessages.h"

#include "console/demessage.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "display/gdisplay.h"
#include "kernel/backups.h"
#include "kernel/costtotals.h"
#include "kernel/currency.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/treepanel.h"
#include "console/messages.h"
#include "symfile/filemanager.h"
#include "symfile/symfixups.h"
#include "symfile/symreader.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

bool DEUpdateCMH(PMProcess*, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    const DEMessage message = ParseDEMessage(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (message.kind == DEMessageKind::NotMine)
        return false;
    if (message.kind == DEMessageKind::Unknown) {
        LogPrintf("DEUpdateCMH: unknown message.");
        return false;
    }
    if (message.kind == DEMessageKind::RefusedName) {
        LogPrintf("DEUpdateCMH: refused file name \"%s\": not a file of the temporary folder.", message.name.c_str());
        return false;
    }
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        LogPrintf("DEUpdateCMH: in MGT mode - switch to model mode.");
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }
    const std::string path = DEFilePathFromMessage(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    LogPrintf("DEUpdateCMH: importing file \"%s\"", path.c_str());
    // Only a plain file: a pipe would block the reader, a folder or a link is no file of the folder.
    struct stat info {};
    StandardLoadFileManager manager;
    if (CurrentModelRoot() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        manager.open(path.c_str());
    if (!manager.isOpen()) {
        LogPrintf("DEUpdateCMH: failed to open importing file \"%s\"", path.c_str());
        manager.close();
        return false;
    }

    SetBusyCursor();
    if (QORBQtMainWindow* window = MainWindow())
        window->repaint();
    ClearObjBackups();
    GDisplayWidget* display = DisplayWidget();
    if (display)
        display->suspendPainting(true);

    Root* root = CurrentModelRoot();
    bool read = false;
    {
        // The file goes into the model on screen: the fields shown stay but for its view records.
        const FieldVisibilityKeptScope keptVisibility;
        read = SymLoadFile(root, path.c_str(), &manager) && SymLastLoadComplete();
    }

    if (display) {
        GdApplyDisplayFilters(&display->view());
        display->suspendPainting(false);
        display->repaint();
    }
    root = CurrentModelRoot();
    UpdateProfitFields();
    FixZeroCurrencyRates();
    ConvertModelCurrency(root && root->currencyModel == 1 ? 1 : 2);
    UpdateProfitFields();
    RecomputeModelCosts();
    UpdateAllOpenQueries();
    // The file may add or drop period groups, commodity groups, blocks and views: the tree is
    // rebuilt as after any import (and waits for the end of a scenario run in progress).
    if (ModelTreePanelHooks().loadEpilog)
        ModelTreePanelHooks().loadEpilog();

    RestoreBusyCursor();
    SetDocumentModified(true);
    if (read)
        std::remove(path.c_str());
    else
        LogPrintf("DEUpdateCMH: \"%s\" was not read to its end; the file is kept.", path.c_str());
    manager.close();
    return true;
}
