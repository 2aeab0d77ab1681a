// The corrections report window over the solver's corrections log, and its query actions.
#include "dataeditor/correctionsreport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <string>

#include "console/hooks.h"
#include "console/messages.h"
#include "dataeditor/querywindows.h"
#include "kernel/arcs.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "solver/corrections.h"

namespace {

// Shows the solver's corrections log as two tables and opens a query window on the object a row
// names. Registration puts ShowReport and DiscardReport behind the report hooks; ShowReport builds
// the dialog, whose constructor sorts the log and fills the tables once. From then on a table row
// number is an index into the log, and the buttons pass it to QueryCorrectedNode or
// QueryCorrectedArc, which look the object up again in the current model by name and id. g_report
// holds the one window and turns null by itself when that dialog is deleted.
QPointer<CorrectionsReportDialog> g_report;

// For texts known only at run time (class and field names from the log), looked up in the
// "QObject" context; the window's own fixed texts go through TrSelf and its class context.
QString TrObj(const std::string& text) { return QCoreApplication::translate("QObject", text.c_str()); }
QString TrSelf(const char* text) { return QCoreApplication::translate("CorrectionsReportDialog", text); }

// Values of 1e20 and beyond, in either direction, are shown as "*" and "-*" instead of a long row
// of digits. Others get the set number of decimals, at most 20: with precision 3, 12.34567 reads
// "12.346".
QString ValueText(double value) {
    if (value >= 1e20) return QStringLiteral("*");
    if (value <= -1e20) return QStringLiteral("-*");
    return QString::number(value, 'f', static_cast<int>(std::min<uint32_t>(GetPrecision(), 20)));
}

// Whole rows are selected, one at a time, so the table's current row is enough to tell the query
// buttons which record is meant.
QTableWidget* MakeTable(QWidget* parent, const QStringList& headers, int rows) {
    auto* table = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// Columns from firstValueColumn on are right-aligned as numbers: 4 for nodes and 5 for arcs, in
// both tables the "From" and "To" values at the end. The table owns the items it is given.
void SetRow(QTableWidget* table, int row, const QStringList& texts, int firstValueColumn) {
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c >= firstValueColumn) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, c, item);
    }
}

// The message's parent is the main window, not the report, so the query functions work without an
// open report.
void Inform(const char* text) {
    ShowMessageDialogQString(MainWindow(), kMessageInformation,
                             QCoreApplication::translate("QObject", text), nullptr, nullptr, nullptr, nullptr, 0,
                             false);
}

// The report's query window on one object: its multi-period window.
void OpenCorrectedObject(LoadSave* object, bool arc) {
    // The conditional yields the member list itself, not a copy, so the object lands in the list
    // that is passed on. The arc flag must match what the pointer was cast from, since a LoadSave
    // pointer no longer shows it here.
    QueryObjectList list;
    (arc ? list.arcs : list.nodes).push_back(object);
    OpenMultiPeriodQueries(list);
}

void ShowReport() {
    // Closing the window by its title bar only hides it, so g_report still points to it and the
    // same dialog, with the rows it was built with, is shown again. A new one is built only after
    // OK or DiscardReport.
    if (g_report.isNull()) g_report = new CorrectionsReportDialog(MainWindow(), "corrReport", false);
    g_report->resize(600, 300);
    g_report->show();
}

// Works without a window too, as deleting null does nothing. The deletion is immediate, so it must
// not be reached from one of the dialog's own signals; Cancelpressed uses deleteLater for that
// case.
void DiscardReport() { delete g_report.data(); }

}  // namespace

CorrectionsReportDialog::CorrectionsReportDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Row i of a table is entry i of the sorted log: the query buttons rely on it.
    SortCorrectionsForReport();
    const auto& nodes = ObjectCorrections();
    const auto& arcs = ArcCorrections();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // A log without node corrections gets no table or label, and nodeTable_ stays null;
    // nodepressed has to allow for that. The arc part below works the same way.
    if (!nodes.empty()) {
        nodeTable_ = MakeTable(this, {TrSelf("Node"), TrSelf("Type"), TrSelf("Period"), TrSelf("Field"), TrSelf("From"),
                                      TrSelf("To")},
                               static_cast<int>(nodes.size()));
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
            const ObjectCorrection& r = nodes[i];
            SetRow(nodeTable_, i,
                   {QString::fromStdString(r.name), TrObj(r.className), QString::fromStdString(r.period),
                    TrObj(r.field), ValueText(r.oldValue), ValueText(r.newValue)},
                   4);
        }
        nodeTable_->resizeRowsToContents();
        auto* label = new QLabel(TrSelf("Node Corrections:"), this);
        label->setBuddy(nodeTable_);
        layout->addWidget(label);
        layout->addWidget(nodeTable_);
    }
    if (!arcs.empty()) {
        arcTable_ = MakeTable(this, {TrSelf("From Node"), TrSelf("To Node"), TrSelf("Commodity"), TrSelf("Period"),
                                     TrSelf("Field"), TrSelf("From"), TrSelf("To")},
                              static_cast<int>(arcs.size()));
        for (int i = 0; i < static_cast<int>(arcs.size()); ++i) {
            const ArcCorrection& r = arcs[i];
            SetRow(arcTable_, i,
                   {QString::fromStdString(r.fromName), QString::fromStdString(r.toName),
                    QString::fromStdString(r.commodityName), QString::fromStdString(r.period), TrObj(r.field),
                    ValueText(r.oldValue), ValueText(r.newValue)},
                   5);
        }
        arcTable_->resizeRowsToContents();
        auto* label = new QLabel(TrSelf("Arc Corrections:"), this);
        label->setBuddy(arcTable_);
        layout->addWidget(label);
        layout->addWidget(arcTable_);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addStretch(3);
    queryNode_ = new QPushButton(TrSelf("Query Node"), this);
    queryArc_ = new QPushButton(TrSelf("Query Arc"), this);
    auto* ok = new QPushButton(TrSelf("OK"), this);
    row->addWidget(queryNode_);
    row->addWidget(queryArc_);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &CorrectionsReportDialog::Cancelpressed);
    connect(queryArc_, &QPushButton::clicked, this, &CorrectionsReportDialog::arcpressed);
    connect(queryNode_, &QPushButton::clicked, this, &CorrectionsReportDialog::nodepressed);
    setWindowTitle(TrSelf("Correction Report"));
    setSizeGripEnabled(true);
    // Without arc corrections there is no arcTable_ and so no row an arc query could take.
    queryArc_->setEnabled(!arcs.empty());
}

void CorrectionsReportDialog::Cancelpressed() {
    // Hidden at once, because the deletion waits for the event loop. The comparison leaves
    // g_report alone if this dialog is not the one it holds.
    hide();
    // Forgotten now, deleted once the click has been handled: the next request builds a new one.
    if (g_report == this) g_report = nullptr;
    deleteLater();
}

// Both no table and no current row end up as -1, which the query function answers with the request
// to select a node.
void CorrectionsReportDialog::nodepressed() { QueryCorrectedNode(nodeTable_ != nullptr ? nodeTable_->currentRow() : -1); }

void CorrectionsReportDialog::arcpressed() { QueryCorrectedArc(arcTable_ != nullptr ? arcTable_->currentRow() : -1); }

CorrectionsReportDialog* CurrentCorrectionsReport() { return g_report.data(); }

void QueryCorrectedNode(int row) {
    const auto& records = ObjectCorrections();
    // The row comes from a table filled earlier, so it is checked against the log as it is now
    // before it is used as an index.
    if (row < 0 || row >= static_cast<int>(records.size())) {
        Inform("Please select a node in the Corrections Report.");
        return;
    }
    const ObjectCorrection& r = records[row];
    // Root and set records are turned away by class name before the object check, so each gets its
    // own message.
    if (r.className == "Root") {
        Inform("Cannot query root.");
        return;
    }
    if (r.className == "Set") {
        Inform("Cannot query set.");
        return;
    }
    // A period's record names no node: there is nothing to look up.
    if (r.object == nullptr) {
        Inform("Cannot query this object.");
        return;
    }
    Root* root = CurrentModelRoot();
    // Without a current model the node counts as not found. The recorded object pointer is only
    // tested for null above and never followed; name and integration id do the search.
    Node* node = root != nullptr ? FindNodeByName(root->topGraph, r.name.c_str(), r.integrationId.c_str()) : nullptr;
    if (node == nullptr) {
        Inform("Cannot query this node. Node not found.");
        return;
    }
    // The node found now: the one the solve recorded may have been deleted since.
    OpenCorrectedObject(reinterpret_cast<LoadSave*>(node), false);
}

void QueryCorrectedArc(int row) {
    const auto& records = ArcCorrections();
    if (row < 0 || row >= static_cast<int>(records.size())) {
        Inform("Please select an arc in the Corrections Report.");
        return;
    }
    const ArcCorrection& r = records[row];
    Root* root = CurrentModelRoot();
    Graph* graph = root != nullptr ? root->topGraph : nullptr;
    // Each lookup runs only if the one it depends on succeeded, so a missing model, end node or
    // commodity falls through to the single "Arc not found" message.
    Node* from = graph != nullptr ? FindNodeByName(graph, r.fromName.c_str(), r.fromId.c_str()) : nullptr;
    Node* to = graph != nullptr ? FindNodeByName(graph, r.toName.c_str(), r.toId.c_str()) : nullptr;
    Commodity* commodity = FindCommodity(r.commodityName.c_str(), r.commodityId.c_str());
    // Two nodes alone don't settle which arc is meant: the commodity is part of the key, so arcs
    // between the same nodes for different commodities stay apart.
    Arc* arc = from != nullptr && to != nullptr && commodity != nullptr ? FindArc(from, to, commodity) : nullptr;
    if (arc == nullptr) {
        Inform("Cannot query this arc. Arc not found.");
        return;
    }
    // The arc found now: the one the solve recorded may have been deleted since.
    OpenCorrectedObject(reinterpret_cast<LoadSave*>(arc), true);
}

void RegisterCorrectionsReport() {
    // The menu entry below calls ShowCorrectionsReport rather than ShowReport, so a request from
    // the menu and one from elsewhere take the same way.
    CorrectionsReportHooks().show = ShowReport;
    CorrectionsReportHooks().discard = DiscardReport;
    SetWindowSlotBody(&QORBQtMainWindow::slotCorrectedObjsReport,
                      [](QORBQtMainWindow*, QAction*) { ShowCorrectionsReport(); });
}

void UnregisterCorrectionsReport() {
    // The window goes first, while everything it uses is still registered; then the hooks return
    // to their empty state and the menu entry loses its body.
    DiscardReport();
    CorrectionsReportHooks() = CorrectionsReportWindowHooks{};
    SetWindowSlotBody(&QORBQtMainWindow::slotCorrectedObjsReport, {});
}
