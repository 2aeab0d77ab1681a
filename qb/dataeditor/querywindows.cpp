// The query windows and their openers.
#include "dataeditor/querywindows.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "dataeditor/matrices.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "kernel/views.h"
#include "shell/gui/mainwindow.h"

namespace {

int g_cascadeOffset = 0;

Root* RootNow() { return CurrentModelRoot(); }

QString ClassNameOf(const LoadSave* object) {
    const char* name = LSTable()[object->classId].name;
    return QDialog::tr(name ? name : "");
}

QWidget* MainWindowWidget() { return MainWindow(); }

} // namespace

QueryDialog::QueryDialog(Query* query, QWidget* parent, const char* name)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      query_(query) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
}

void QueryDialog::closeEvent(QCloseEvent* event) {
    releaseQuery();
    QWidget::closeEvent(event);
}

void QueryDialog::reject() {
    releaseQuery();
    QDialog::reject();
}

void QueryDialog::showEvent(QShowEvent* event) {
    if (gridRows_ == 0) {
        event->ignore();
        return;
    }
    const QSize hint = sizeHint();
    const int extra = gridRows_ > 4 ? 23 : 0;
    if (gridRows_ <= 15) setMaximumHeight(hint.height() + extra);
    resize(hint.width() >= 600 ? preferredWidth_ : std::max(preferredWidth_, hint.width()), hint.height() + extra);
    QDialog::showEvent(event);
}

void QueryDialog::fitToGrid(MatrixTableWidget* grid) {
    gridRows_ = grid->rowCount();
    const int width = std::min(600, grid->verticalHeader()->sizeHint().width() + 60 * grid->columnCount());
    grid->setMinimumWidth(width);
    preferredWidth_ = std::max(preferredWidth_, width);
    scrollBarHeight_ = grid->horizontalScrollBar()->sizeHint().height();
    const int header = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->sizeHint().height() : 0;
    grid->setMinimumHeight((grid->rowCount() > 0 ? grid->rowHeight(0) : 0) + scrollBarHeight_ + header + 4);
    if (gridRows_ < 16)
        grid->setMaximumHeight(scrollBarHeight_ + header + grid->verticalHeader()->length() + 10);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* label = grid->horizontalHeaderItem(c);
        const QString text = label ? label->text() : QString();
        if (text != QLatin1String("Risk Strategy") && text != QLatin1String("Currency")) grid->resizeColumnToContents(c);
    }
}

QHBoxLayout* QueryDialog::addButtonRow(QVBoxLayout* outer, int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* showHide = new QPushButton(tr("Show/Hide Fields..."), this);
    showHide->setObjectName(QStringLiteral("showHideButton"));
    // The show/hide fields dialog comes with the find and replace windows.
    showHide->setEnabled(false);
    showHide->setToolTip(tr("Choose the fields the property windows show"));
    showHide->setStatusTip(showHide->toolTip());
    connect(showHide, SIGNAL(clicked()), this, SLOT(slotshowhidefilter()));
    row->addWidget(showHide);
    row->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(ok);
    outer->addLayout(row);
    return row;
}

QuerySingleDialog::QuerySingleDialog(QuerySingle* query, QWidget* parent, const char* name, const QString& typeName)
    : QueryDialog(&query->base.base, parent, name), typeName_(typeName) {
    LogPrintf("QuerySingleDialog::QuerySingleDialog()\n");
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    rebuild();
    addButtonRow(outer_, 10);
}

void QuerySingleDialog::rebuild() {
    auto* q = reinterpret_cast<QuerySingle*>(query_);
    MatrixTableWidget* old = grid_;
    grid_ = BuildFieldListMatrix(this, q->base.cells, q->base.cellCount, true, false, false, false, false, nullptr, -1);
    query_->grid = grid_;
    if (grid_ != nullptr) {
        fitToGrid(grid_);
        gridRows_ = 1;
        outer_->insertWidget(0, grid_);
        grid_->show();
    }
    delete old;
}

void QuerySingleDialog::releaseQuery() {
    if (query_ == nullptr) return;
    Query* q = query_;
    query_ = nullptr;
    if (grid_ != nullptr) {
        grid_->endCurrentEdit();
        grid_->setPaintingSuspended(true);
    }
    q->window = nullptr;
    q->grid = nullptr;
    CloseQuery(q);
}

void QuerySingleDialog::slotshowhidefilter() {}

QPoint NextQueryCascadePosition() {
    if (g_cascadeOffset > 200) g_cascadeOffset = 0;
    const QPoint local(g_cascadeOffset, g_cascadeOffset);
    g_cascadeOffset += 20;
    GDisplayWidget* display = DisplayWidget();
    return display ? display->mapToGlobal(local) : local;
}

void ResetQueryCascade(int offset) { g_cascadeOffset = offset; }

QuerySingle* OpenSingleQuery(LoadSave* object, int x, int y) {
    Root* root = RootNow();
    if (root == nullptr || object == nullptr) return nullptr;
    for (LoadSave* q = reinterpret_cast<LoadSave*>(root->queryFirst); q; q = reinterpret_cast<Link*>(q)->next)
        if (q->classId == ClassQuerySingle && GetQuery(q, object)) return reinterpret_cast<QuerySingle*>(q);
    if (ObjDerivesFrom(object, ClassElement)) reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
    QuerySingle* query = CreateQuerySingle(object, true, false, false);
    if (query == nullptr) return nullptr;
    query->base.base.x = x;
    query->base.base.y = y;
    auto* window = new QuerySingleDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(object));
    query->base.base.window = window;
    window->setWindowTitle(QDialog::tr("%1 Single - Period").arg(window->typeName()));
    window->move(x, y);
    window->show();
    LinkOpenQuery(root, &query->base.base);
    VisitObjsOfQuery(&query->base.base.base.base);
    SetDocumentModified(true);
    return query;
}

void OpenSinglePeriodQueries(const QueryObjectList& list) {
    std::vector<LoadSave*> nodes = list.nodes;
    std::stable_sort(nodes.begin(), nodes.end(), [](LoadSave* a, LoadSave* b) {
        const char* na = reinterpret_cast<Node*>(a)->name;
        const char* nb = reinterpret_cast<Node*>(b)->name;
        return std::strcmp(na ? na : "", nb ? nb : "") < 0;
    });
    auto openAll = [](const std::vector<LoadSave*>& objects) {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (CheckQueryLimit()) return false;
            const QPoint at = NextQueryCascadePosition();
            const int32_t cls = (*it)->classId;
            // Process, Blender and Separator nodes get the process window, which is not built yet.
            if (cls == ClassProcess || cls == ClassBlender || cls == ClassSeparator) continue;
            if (OpenSingleQuery(*it, at.x(), at.y()) != nullptr && QueryHooks().displayExists &&
                QueryHooks().displayExists() && QueryHooks().repaintDisplay)
                QueryHooks().repaintDisplay();
        }
        return true;
    };
    if (openAll(nodes)) openAll(list.arcs);
}

namespace {

void CloseQueryWindow(Query* query) {
    auto* window = static_cast<QueryDialog*>(query->window);
    // The record goes whatever the window does with its close event.
    window->close();
    if (query->window == window) {
        window->releaseQuery();
        window->hide();
        window->deleteLater();
    }
}

void RemoveGridRow(QueryCell* firstCell, int32_t row) {
    auto* grid = static_cast<MatrixTableWidget*>(firstCell ? firstCell->cellGrid : nullptr);
    if (grid != nullptr && row >= 0 && row < grid->rowCount()) grid->removeRow(row);
}

bool QueryDisplayExists() { return DisplayWidget() != nullptr; }

void RepaintQueryDisplay() {
    if (GDisplayWidget* display = DisplayWidget()) display->repaintUnlessSuspended();
}

} // namespace

void RegisterQueryWindows() {
    QueryHooks().closeWindow = CloseQueryWindow;
    QueryHooks().removeGridRow = RemoveGridRow;
    QueryHooks().displayExists = QueryDisplayExists;
    QueryHooks().repaintDisplay = RepaintQueryDisplay;
    ViewHooks().closeQueryWindows = CloseAllQueries;
}

void UnregisterQueryWindows() {
    QueryHooks().closeWindow = nullptr;
    QueryHooks().removeGridRow = nullptr;
    QueryHooks().displayExists = nullptr;
    QueryHooks().repaintDisplay = nullptr;
    ViewHooks().closeQueryWindows = nullptr;
}
