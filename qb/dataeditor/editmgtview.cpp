// The edit-management view's properties window and the main window's entries that open it.
#include "dataeditor/editmgtview.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "console/hooks.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "match/editmgt.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

namespace {

// Shows an edit-management view in a dialog with a name grid and a grid of tags, patterns and
// labels, and opens such views for the selected nodes and arcs. The match code reaches the dialog
// through two hooks, OpenWindow and CloseWindow, and holds it as an untyped pointer. The grids
// work on cells of the view's queries, so a dialog must let go of its view with forgetView before
// those are freed. Closing can start from the dialog or from the view, and view_ being null marks
// that the view is already dealt with.
QString MgtViewTr(const char* text) { return QCoreApplication::translate("EditMgtViewDialog", text); }

// The class id is an index into the class table, so it is checked against both ends first. An
// unknown class gives an empty name, and the window title then ends after "Properties of".
QString MgtClassNameOf(const LoadSave* object) {
    const SysDesc* table = LSTable();
    const int32_t id = object->classId;
    if (table == nullptr || id < 0 || id >= ClassCount || table[id].name == nullptr) return {};
    return QString::fromLatin1(table[id].name);
}

// The count is set to 0 before the query is tested, so callers can read it even when the query is
// null.
QueryCell* CellsOf(QuerySingle* query, int32_t* count) {
    *count = 0;
    return query != nullptr ? QueryCells(&query->base.base.base.base, count) : nullptr;
}

// The result comes back to CloseWindow as a void pointer and is cast straight to
// EditMgtViewDialog, so exactly that pointer type has to be returned here.
void* OpenWindow(EditMgtView* view, void* parent) {
    auto* dialog = new EditMgtViewDialog(view, view->object, static_cast<QWidget*>(parent), "editMgtViewShellUI");
    dialog->show();
    return dialog;
}

void CloseWindow(void* window) {
    auto* dialog = static_cast<EditMgtViewDialog*>(window);
    // With the view forgotten first, neither the close event nor the destructor calls
    // CloseEditMgtView again for a view that is already closing.
    dialog->forgetView();
    dialog->close();
    dialog->deleteLater();
}

}  // namespace

EditMgtViewDialog::EditMgtViewDialog(EditMgtView* view, LoadSave* object, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), view_(view) {
    setObjectName(QString::fromUtf8(name));
    setModal(false);
    setSizeGripEnabled(true);
    resize(486, 541);
    setWindowTitle(MgtViewTr("Properties of %1").arg(MgtClassNameOf(object)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    int32_t objectCount = 0;
    QueryCell* objectCells = CellsOf(view->objectQuery, &objectCount);
    if (objectCells != nullptr && objectCount > 0) {
        QueryCell* records[] = {objectCells};
        nameGrid_ = BuildFieldRowsMatrixUnlabelled(this, records, 1, 1);
    }
    if (nameGrid_ != nullptr) {
        // The grid is held at its preferred height with its column stretched to the width, so it
        // needs no scroll bars.
        nameGrid_->setFixedHeight(nameGrid_->sizeHint().height());
        nameGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        nameGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        nameGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(nameGrid_);
    }

    int32_t matchCount = 0, outputCount = 0, labelCount = 0;
    QueryCell* matchCells = CellsOf(view->matchQuery, &matchCount);
    QueryCell* outputCells = CellsOf(view->outputQuery, &outputCount);
    QueryCell* labelCells = CellsOf(view->labelQuery, &labelCount);
    // matchCount is passed as the length of all three cell arrays, so the other two must be at
    // least as long. With 5 pattern cells but 4 label cells, no grid is built and grid_ stays
    // null.
    if (matchCells != nullptr && outputCells != nullptr && labelCells != nullptr && matchCount > 0 &&
        outputCount >= matchCount && labelCount >= matchCount) {
        QueryCell* records[] = {outputCells, matchCells, labelCells};
        grid_ = BuildPropertyMatrix(this, records, 3, matchCount, {MgtViewTr("Tag"), MgtViewTr("Pattern"), MgtViewTr("Label")});
    }
    if (grid_ != nullptr) {
        // Column 2 is the label; the window opens with the first label in edit, ready for typing.
        if (grid_->rowCount() > 0 && grid_->columnCount() > 2) {
            grid_->setCurrentCell(0, 2);
            if (QTableWidgetItem* item = grid_->item(0, 2)) grid_->editItem(item);
        }
        grid_->resizeColumnToContents(0);
        grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        layout->addWidget(grid_, 1);
    }

    auto* row = new QHBoxLayout();
    row->addStretch(3);
    auto* ok = new QPushButton(MgtViewTr("OK"), this);
    row->addWidget(ok);
    layout->addLayout(row);
    // OK goes through closeEvent, which also closes the view.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

EditMgtViewDialog::~EditMgtViewDialog() {
    // Still set only when the dialog is destroyed without having been closed, for example together
    // with its parent.
    if (view_ == nullptr) return;
    EditMgtView* view = view_;
    // The grids are children and outlive this body, so they can still be reached here.
    forgetView();
    // Cleared so that closing the view does not turn back to a dialog already being destroyed.
    if (view->matchQuery != nullptr) view->matchQuery->base.base.window = nullptr;
    CloseEditMgtView(view);
}

void EditMgtViewDialog::forgetView() {
    // Cleared before the grids are touched, so a close event arriving from here on leaves the view
    // alone.
    view_ = nullptr;
    for (MatrixTableWidget* g : {nameGrid_, grid_}) {
        if (g == nullptr) continue;
        // An open cell editor is ended while the cells still exist; painting is then suspended,
        // since the grids may stay on screen for a while after their cells are freed.
        g->endCurrentEdit();
        g->setPaintingSuspended(true);
    }
}

void EditMgtViewDialog::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (view_ == nullptr) return;
    // Kept in a local because forgetView clears the member, and the view is still needed for the
    // call after it.
    EditMgtView* view = view_;
    forgetView();
    // Closes every window of the view, this one included, and frees its records.
    CloseEditMgtView(view);
    deleteLater();
}

void OpenEditMgtViewsOfSelection(bool nodes, bool arcs) {
    GDisplayWidget* display = DisplayWidget();
    Root* root = CurrentModelRoot();
    Graph* graph = display != nullptr ? display->graph() : nullptr;
    // Without a display, or with one that has no graph, the selection is taken from the model's
    // top graph.
    if (graph == nullptr && root != nullptr) graph = root->topGraph;
    if (graph == nullptr || root == nullptr) return;
    // Arcs first, then the top-level nodes: the views open in that order.
    std::vector<LoadSave*> objects;
    // The selected objects are gathered first and opened afterwards, so no window is opened while
    // the linked lists are being walked.
    if (arcs)
        for (Arc* a = graph->firstArc; a != nullptr; a = reinterpret_cast<Arc*>(a->base.base.next))
            if (a->base.flags & ObjFlagSelected) objects.push_back(&a->base.base.base);
    if (nodes)
        for (Node* n = graph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->base.flags & ObjFlagSelected) objects.push_back(&n->base.base.base);
    for (LoadSave* object : objects) OpenEditMgtView(MainWindow(), root, object);
}

void RegisterEditMgtViewWindow() {
    EditMgtHooks().openWindow = OpenWindow;
    EditMgtHooks().closeWindow = CloseWindow;
    SetWindowSlotBody(&QORBQtMainWindow::slotEditMgtAllUI, [](QORBQtMainWindow*, QAction*) {
        qDebug("EditMgtAllUICB()");
        OpenEditMgtViewsOfSelection(true, true);
    });
    SetWindowSlotBody(&QORBQtMainWindow::slotEditMgtNodesUI,
                      [](QORBQtMainWindow*, QAction*) { OpenEditMgtViewsOfSelection(true, false); });
    SetWindowSlotBody(&QORBQtMainWindow::slotEditMgtArcsUI,
                      [](QORBQtMainWindow*, QAction*) { OpenEditMgtViewsOfSelection(false, true); });
}

void UnregisterEditMgtViewWindow() {
    // The views are closed while the closeWindow hook is still set, as their dialogs are closed
    // through it; only then are the hooks emptied.
    CloseAllEditMgtViews();
    EditMgtHooks() = EditMgtWindowHooks{};
    for (WindowSlot slot : {&QORBQtMainWindow::slotEditMgtAllUI, &QORBQtMainWindow::slotEditMgtNodesUI,
                            &QORBQtMainWindow::slotEditMgtArcsUI})
        SetWindowSlotBody(slot, {});
}
