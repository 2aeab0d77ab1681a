// Report from selection: the selection written to a temporary plain command file, loaded as the open
// report's pattern (Report mode, the report's file name), then cleared of integration ids and
// commodity ids, with a name for every unnamed arc.
#include "shell/gui/reportselection.h"

#include "console/graphmode.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "match/querymanager.h"
#include "console/messages.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symselection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace {

QString ReportselectionTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

void ShowError(const QString& text)
{
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

Node* NextNode(Node* node)
{
    return reinterpret_cast<Node*>(node->base.base.next);
}

Arc* NextArc(Arc* arc)
{
    return reinterpret_cast<Arc*>(arc->base.base.next);
}

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

void ClearText(char** slot)
{
    LSSetString(slot, nullptr);
}

} // namespace

bool WriteSelectionFile(const QString& path)
{
    const QByteArray name = path.toUtf8();
    StandardSaveFileManager manager;
    if (!manager.openFile(name.constData())) {
        ShowError(ReportselectionTr("Could NOT save to \"%1\".  Check if the temporary directory exists.").arg(path));
        return false;
    }
    // A write that failed leaves no file to load: the same message as a file that did not open.
    const bool written = SymSaveModelPlain(CurrentModelRoot(), &manager, name.constData()) != 0;
    if (!written)
        manager.discard();
    if (!written || !manager.commit()) {
        ShowError(ReportselectionTr("Could NOT save to \"%1\".  Check if the temporary directory exists.").arg(path));
        return false;
    }
    return true;
}

bool LoadReportFromFile(const QString& path, const QString& reportFileName)
{
    StandardLoadFileManager manager;
    if (!manager.openFile(path.toUtf8().constData())) {
        ShowError(ReportselectionTr("Could not load from \"%1\".").arg(path));
        return false;
    }
    CloseAllQueries();
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    // LoadAll takes the report's path from the current file name and reads the opened manager.
    SetModelFileName(reportFileName);
    ClearKeepOpenReport();
    // A load that stopped leaves no pattern to clean up: the current root may not be the report's.
    return LoadAll(&manager);
}

bool SelectionMakesReport(Root* model)
{
    bool any = false;
    for (Node* n = model && model->topGraph ? model->topGraph->firstNode : nullptr; n; n = NextNode(n)) {
        if (!(n->base.flags & ObjFlagSelected))
            continue;
        if (n->base.base.base.classId == ClassBlock) {
            ShowError(ReportselectionTr("Reports cannot be created using Block nodes.  Please select Nodes which are not Blocks."));
            return false;
        }
        any = true;
    }
    if (!any) {
        ShowError(ReportselectionTr("Please select some Nodes first."));
        return false;
    }
    return true;
}

bool CreateReportFromSelection(const QString& reportFileName)
{
    if (!ModelQueryManager::instance()->hasCurrentQuery()) {
        ShowError(ReportselectionTr("Please select a Report to overwrite."));
        return false;
    }
    if (!SelectionMakesReport(CurrentModelRoot()))
        return false;
    const QString temporary = QString::fromStdString(MakeTempFileName("ns"));
    // The selection's file is only the way into the report: it goes whether the report was made or not.
    const bool made = WriteSelectionFile(temporary) && LoadReportFromFile(temporary, reportFileName);
    QFile::remove(temporary);
    if (!made)
        return false;

    Root* report = CurrentModelRoot();
    Graph* graph = report ? report->topGraph : nullptr;
    for (Arc* a = graph ? graph->firstArc : nullptr; a; a = NextArc(a)) {
        Node* from = a->fromLink ? a->fromLink->node : nullptr;
        if (from && !IsEmpty(from->integrationId)) {
            ClearText(&from->integrationId);
            if (Node* to = a->toLink ? a->toLink->node : nullptr)
                ClearText(&to->integrationId);
            if (a->commodity)
                ClearText(&a->commodity->commodityId);
        }
        if (IsEmpty(a->name)) {
            LSFreeString(a->name);
            a->name = MakeUniqueName("Unnamed_Arc");
        }
    }
    for (Node* n = graph ? graph->firstNode : nullptr; n; n = NextNode(n))
        ClearText(&n->integrationId);
    // The load left the report unmodified, but its new pattern is in no file yet: closing the
    // report or the program must offer to save it.
    SetDocumentModified(true);
    return true;
}
