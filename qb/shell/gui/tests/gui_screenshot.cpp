// Writes a picture of the main window on a model:
// tav_gui_screenshot [--exit-process] [--layout] [--open-properties] [--fit-select NODE] [--map]
// [--map-as-shown] [--context-menu NODE,NODE] [--menu TITLE,ENTRY] [--about] [--solve-configure] [--solver-params]
// [--box TEXT] [--grid NODE] [--tree] [--tree-reports] [--query-single NODE,NODE] [--sets] [--views] [--view-options]
// [--query-windows NODE,NODE] [--scenario-dialog] [--event-dialog] [--replace-results] [--nodes] [--periods]
// [--kpi-bar] [--kpi-polar] [--alerts] [--solve-summary] [--solving-model] [--open TITLE,ENTRY...] [--find-replace]
// [--map-legend] [--publish] [--tree-menu ITEM] [--bar-chart NODE] [--click TEXT...] [--type TEXT...]
// MODEL OUT.png. --map-legend shows the Map page with View > Show Map Legend; --publish writes two publish
// profiles into a QORBHOME in the working folder and opens File > Publish....; --tree-menu opens the model
// tree's context menu on the item of that text. With --fit-select the network display is fitted to the
// model and the named node selected before the shot; --layout runs "Layout Model" first and then the
// window's Scale To Fit;
// --open-properties opens the model again through File > Open (its file dialog answered with MODEL) and
// shows File > Properties; --map shows the Map page zoomed to its blocks, --map-as-shown as its first
// switch shows it; --context-menu fits the
// display, selects the nodes named, shows the node browser on the first and opens the display's context
// menu on empty space (the whole screen is taken, the menu being a window of its own); --menu opens the
// top-level menu TITLE with the mouse on ENTRY; --about shows Help > About; --box shows a critical
// message box with TEXT the way a message without callbacks shows it; --grid shows an editable field
// grid over the named node's current period record beside the window; --tree widens the model tree
// panel and opens every branch of it; --tree-reports does so, filters the display by the first
// commodity group and opens the "Reports" folder's menu; --query-single opens the single-period query windows of the
// named nodes as the list opener does; --sets opens Tools > Sets... on the block sets with the set browser
// on the first of them; --views opens View > User Defined... with its first view picked;
// --view-options opens View > Options... on its Arcs page;
// --query-windows opens a table window over the named nodes and a multi-period window over the first;
// --bar-chart opens the bar-chart window of the first arc out of the named node;
// --nodes shows Tools > Nodes... beside the fitted network with a type chosen; --periods shows the
// period dialog's "Period Groups" tab on the model's first custom level and its first group; --kpi-bar and
// --kpi-polar show the KPI view on its "Bar" or "Polar" tab with the KPI table below; --alerts fits the
// display and opens the alerts panel under it; --find-replace runs Edit > Find over every node and shows the
// Results tab; --open triggers the entry ENTRY of the top-level menu TITLE (further entries after more
// commas go down submenus) and takes the window it opens (a modal one is closed after the picture); more
// --open entries are triggered in turn after it (a solve, then its report). Each --click, in turn, presses
// in the newest window (an open menu first, "ENTRY,SUBENTRY" down its submenus) the button of that text
// or object name, else brings up the tab of that text, else makes the list item of that text current,
// else triggers the menu entry of that text, so that the window a press opens is the one taken; each
// --type, in turn with the presses, types TEXT into that window's text field with the focus (else its
// first one).
// It starts the engine (log "tav.log" in the working folder), loads the model, opens the GUI as "ui"
// does and, once the window is up, grabs it and closes it. The GUI returns to the caller, or with
// --exit-process ends the process as an exit without "returnfromui" does. scripts/screenshots.sh
// runs it under Xvfb.
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "analysisui/analysisui.h"
#include "analysisui/barchart.h"
#include "analysisui/eventdialog.h"
#include "analysisui/scenariodialog.h"
#include "dataeditor/dataeditor.h"
#include "match/replace.h"
#include "scenario/riskmanager.h"
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>
#include "dataeditor/matrices.h"
#include "dataeditor/querywindows.h"
#include "kernel/queries.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "symfile/symroot.h"
#include "engine/startup.h"
#include "shell/gui/tests/gui_full_start.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/nodebrowser.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/splitter.h"
#include "shell/gui/windowcommands.h"
#include "shell/gui/buttonlist.h"
#include "solver/solve.h"
#include "solverui/solveconfig.h"
#include "solverui/solverui.h"
#include "analysisui/analysisui.h"
#include "shell/gui/splitter.h"
#include <QtWidgets/QTabWidget>
#include "editors/editors.h"
#include <QtWidgets/QPushButton>
#include "tree/modelobjecttree.h"
#include "kernel/setwindows.h"
#include "views/findreplace.h"
#include "views/setbrowser.h"
#include "views/setdialog.h"
#include "views/viewdialog.h"
#include "views/viewoptions.h"
#include "views/views.h"
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "editors/editors.h"
#include "editors/nodedialog.h"
#include "editors/perioddialog.h"
#include "kernel/ls.h"
#include "publish/publishprofiles.h"
#include "groups/periodgroups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The action at the end of a path of the window's menus, "&" ignored.
QAction* FindMenuEntry(QORBQtMainWindow* window, const QStringList& path)
{
    QWidget* level = window->menuBar();
    QAction* found = nullptr;
    for (const QString& part : path) {
        found = level ? ButtonList::findActionByText(level, part) : nullptr;
        if (!found)
            return nullptr;
        level = found->menu();
    }
    return found;
}

int Run(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words)
        argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

QString g_model;

// File > Open answered with the model; the load's own notices are dismissed.
FileDialogAnswer ChooseModel(QWidget*, const FileDialogRequest&)
{
    return FileDialogAnswer{g_model, QStringLiteral("*.sym")};
}

void DismissBox(QDialog* dialog)
{
    dialog->hide();
}

bool SameText(QString a, QString b)
{
    return a.remove(QLatin1Char('&')) == b.remove(QLatin1Char('&'));
}

// The window last shown over the main window (menus and tooltips aside).
class NewestWindow : public QObject {
public:
    QPointer<QWidget> shown;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Show && w && w->isWindow() && w != MainWindow() &&
            (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window))
            shown = w;
        return false;
    }
};
NewestWindow* g_newest = nullptr;

// A press as the user makes it on the newest window: the entry of an open menu, else the button, tab,
// list item or menu entry of the modal window, else of the window last shown.
void Press(const QString& text)
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // "Open,On Model": an entry of a submenu.
        QAction* entry = nullptr;
        for (QWidget* level = menu; const QString& part : text.split(QLatin1Char(','))) {
            entry = level ? ButtonList::findActionByText(level, part) : nullptr;
            level = entry ? entry->menu() : nullptr;
        }
        if (entry) {
            menu->hide();
            entry->trigger();
        }
        return;
    }
    QWidget* target = QApplication::activeModalWidget();
    if (!target && g_newest && g_newest->shown && g_newest->shown->isVisible())
        target = g_newest->shown;
    if (!target)
        return;
    for (QAbstractButton* button : target->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() &&
            (SameText(button->text(), text) || button->objectName() == text)) {
            button->click();
            return;
        }
    for (QTabWidget* tabs : target->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isVisible() && SameText(tabs->tabText(i), text)) {
                tabs->setCurrentIndex(i);
                return;
            }
    for (QAbstractItemView* view : target->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!view->isVisible() || !model)
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndexList found = model->match(model->index(0, column), Qt::DisplayRole, text, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty()) {
                view->setCurrentIndex(found.first());
                view->scrollTo(found.first());
                return;
            }
        }
    }
    for (QAction* action : target->findChildren<QAction*>())
        if (action->isEnabled() && SameText(action->text(), text)) {
            action->trigger();
            return;
        }
    std::fprintf(stderr, "tav_gui_screenshot: nothing to press named \"%s\" in \"%s\"\n", text.toUtf8().constData(),
                 target->windowTitle().toUtf8().constData());
}

// Typing into the newest window's text field that has the focus, else its first one, as the user types.
void Type(const QString& text)
{
    QWidget* target = QApplication::activeModalWidget();
    if (!target && g_newest && g_newest->shown && g_newest->shown->isVisible())
        target = g_newest->shown;
    if (!target)
        return;
    auto* field = qobject_cast<QLineEdit*>(target->focusWidget());
    for (QLineEdit* edit : target->findChildren<QLineEdit*>())
        if (!field && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
            field = edit;
    if (!field)
        return;
    field->setFocus();
    field->selectAll();
    field->insert(text);
}

} // namespace

// The model's top-level nodes of the comma-separated names, in that order.
static QueryObjectList NodesNamed(const char* names)
{
    Root* root = CurrentModelRoot();
    QueryObjectList list;
    for (const QString& name : QString::fromUtf8(names).split(QLatin1Char(',')))
        if (Node* node = root ? FindNodeByName(root->topGraph, name.toUtf8().constData(), nullptr) : nullptr)
            list.nodes.push_back(reinterpret_cast<LoadSave*>(node));
    return list;
}

int main(int argc, char** argv)
{
    bool exitProcess = false;
    const char* select = nullptr;
    bool layout = false;
    bool map = false;
    bool mapAsShown = false;
    bool properties = false;
    const char* contextMenu = nullptr;
    bool tree = false;
    bool treeReports = false;
    const char* treeMenu = nullptr;
    bool nodesDialog = false;
    bool periodsDialog = false;
    const char* menu = nullptr;
    bool about = false;
    bool solveConfigure = false;
    bool solverParams = false;
    bool solveSummary = false;
    bool solvingModel = false;
    const char* box = nullptr;
    const char* gridNode = nullptr;
    const char* queryNodes = nullptr;
    std::vector<const char*> openEntries;
    // The --click and --type steps, in the order given: (true for a click, text).
    std::vector<std::pair<bool, const char*>> steps;
    bool sets = false;
    bool views = false;
    bool mapLegend = false;
    bool viewOptions = false;
    const char* queryTableNodes = nullptr;
    const char* barChartNode = nullptr;
    // The scenario and event dialogs and the replace results (analysis windows).
    bool scenarioDialog = false, eventDialog = false, replaceResults = false;
    bool findReplace = false;
    int kpiTab = -1;
    bool alerts = false;
    bool publish = false;
    int first = 1;
    for (; first < argc - 2; ++first) {
        if (std::strcmp(argv[first], "--exit-process") == 0)
            exitProcess = true;
        else if (std::strcmp(argv[first], "--layout") == 0)
            layout = true;
        else if (std::strcmp(argv[first], "--map") == 0)
            map = true;
        else if (std::strcmp(argv[first], "--map-as-shown") == 0)
            map = mapAsShown = true;
        else if (std::strcmp(argv[first], "--tree") == 0)
            tree = true;
        else if (std::strcmp(argv[first], "--tree-reports") == 0)
            tree = treeReports = true;
        else if (std::strcmp(argv[first], "--tree-menu") == 0 && first + 1 < argc - 2)
            treeMenu = argv[++first];
        else if (std::strcmp(argv[first], "--open-properties") == 0)
            properties = true;
        else if (std::strcmp(argv[first], "--fit-select") == 0 && first + 1 < argc - 2)
            select = argv[++first];
        else if (std::strcmp(argv[first], "--context-menu") == 0 && first + 1 < argc - 2)
            contextMenu = argv[++first];
        else if (std::strcmp(argv[first], "--menu") == 0 && first + 1 < argc - 2)
            menu = argv[++first];
        else if (std::strcmp(argv[first], "--about") == 0)
            about = true;
        else if (std::strcmp(argv[first], "--solve-configure") == 0)
            solveConfigure = true;
        else if (std::strcmp(argv[first], "--solver-params") == 0)
            solveConfigure = solverParams = true;
        else if (std::strcmp(argv[first], "--solve-summary") == 0)
            solveSummary = true;
        else if (std::strcmp(argv[first], "--solving-model") == 0)
            solvingModel = true;
        else if (std::strcmp(argv[first], "--box") == 0 && first + 1 < argc - 2)
            box = argv[++first];
        else if (std::strcmp(argv[first], "--grid") == 0 && first + 1 < argc - 2)
            gridNode = argv[++first];
        else if (std::strcmp(argv[first], "--query-single") == 0 && first + 1 < argc - 2)
            queryNodes = argv[++first];
        else if (std::strcmp(argv[first], "--open") == 0 && first + 1 < argc - 2)
            openEntries.push_back(argv[++first]);
        else if (std::strcmp(argv[first], "--click") == 0 && first + 1 < argc - 2)
            steps.emplace_back(true, argv[++first]);
        else if (std::strcmp(argv[first], "--type") == 0 && first + 1 < argc - 2)
            steps.emplace_back(false, argv[++first]);
        else if (std::strcmp(argv[first], "--sets") == 0)
            sets = true;
        else if (std::strcmp(argv[first], "--views") == 0)
            views = true;
        else if (std::strcmp(argv[first], "--map-legend") == 0)
            map = mapLegend = true;
        else if (std::strcmp(argv[first], "--view-options") == 0)
            viewOptions = true;
        else if (std::strcmp(argv[first], "--query-windows") == 0 && first + 1 < argc - 2)
            queryTableNodes = argv[++first];
        else if (std::strcmp(argv[first], "--bar-chart") == 0 && first + 1 < argc - 2)
            barChartNode = argv[++first];
        else if (std::strcmp(argv[first], "--scenario-dialog") == 0)
            scenarioDialog = true;
        else if (std::strcmp(argv[first], "--event-dialog") == 0)
            eventDialog = true;
        else if (std::strcmp(argv[first], "--find-replace") == 0)
            findReplace = true;
        else if (std::strcmp(argv[first], "--replace-results") == 0)
            replaceResults = true;
        else if (std::strcmp(argv[first], "--nodes") == 0)
            nodesDialog = true;
        else if (std::strcmp(argv[first], "--periods") == 0)
            periodsDialog = true;
        else if (std::strcmp(argv[first], "--kpi-bar") == 0)
            kpiTab = 0;
        else if (std::strcmp(argv[first], "--kpi-polar") == 0)
            kpiTab = 1;
        else if (std::strcmp(argv[first], "--alerts") == 0)
            alerts = true;
        else if (std::strcmp(argv[first], "--publish") == 0)
            publish = true;
        else
            break;
    }
    if (argc < 3 || first != argc - 2) {
        std::fprintf(stderr,
                     "usage: %s [OPTION...] MODEL OUT.png (the options are listed at the top of gui_screenshot.cpp)\n",
                     argv[0]);
        return 2;
    }
    const char* model = argv[argc - 2];
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    QApplication app(argc, argv);
    NewestWindow newest;
    g_newest = &newest;
    app.installEventFilter(&newest);
    InitLog("tav.log");
    if (!StartEngineWithEveryGuiLibrary())
        return 1;
    if (Run(script::kSymLoadFile, {"symloadfile", model}) != 1)
        return 1;
    Run(script::kReturnFromUi, {"returnfromui", exitProcess ? "n" : "y"});
    Run(script::kCopyright, {"copyright", "n"});
    if (publish) {
        // Two profiles in the working folder's installation; the model's plan texts for the XML group.
        const QString home = QDir::currentPath() + QStringLiteral("/inst");
        QDir().mkpath(home);
        setenv("QORBHOME", home.toLocal8Bit().constData(), 1);
        PublishProfileManager* store = PublishProfileManager::instance();
        store->readProfiles();
        store->addProfile(QStringLiteral("ERP Supply Plan"), QStringLiteral("Sourcing recommendations\\nfor the weekly ERP run"),
                          QStringLiteral("/data/publish/supply_plan.xml"), QStringLiteral("/data/scripts/upload.sh"),
                          {QStringLiteral("/data/reports/sourcing.smt")}, QString(), false);
        store->addProfile(QStringLiteral("KPI Dashboard"), QStringLiteral("Costs and fill rates by period"),
                          QStringLiteral("/data/publish/dashboard.csv"), QString(),
                          {QStringLiteral("/data/reports/kpis.smt")}, QString(), true);
        store->writeProfiles();
        if (Root* root = CurrentModelRoot()) {
            LSSetString(&root->supplyPlanName, "Week 50 supply plan");
            LSSetString(&root->demandPlanName, "Week 50 forecast");
            LSSetString(&root->text, "Ore, coke and steel over three weeks.");
        }
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (QAction* entry = window ? FindMenuEntry(window, {"File", "Publish..."}) : nullptr)
                entry->trigger();
        });
    }
    const QString out = QString::fromLocal8Bit(argv[argc - 1]);
    bool saved = false;
    // Xvfb has no window manager to maximise the window: it gets the whole screen here.
    QTimer::singleShot(200, &app, [] {
        if (QORBQtMainWindow* window = MainWindow(); window && window->screen())
            window->setGeometry(window->screen()->availableGeometry());
    });
    // The tree pane's share once the new width has arrived, as after a maximised start.
    g_model = QString::fromLocal8Bit(model);
    QTimer::singleShot(800, &app, [select, layout, properties] {
        QORBQtMainWindow* window = MainWindow();
        if (window)
            window->setInitialSplitterSizes();
        if (properties && window) {
            SetFileDialogRunner(ChooseModel);
            SetDialogRunner(DismissBox);
            window->slotLoadSym();
            window->slotPropertiesUI();
        }
        GDisplayWidget* display = DisplayWidget();
        Root* root = CurrentModelRoot();
        if ((!select && !layout) || !display || !root)
            return;
        if (layout && window) {
            // A model that already fits at the highest magnification gets its message box: the
            // picture is of the layout, so the box is answered.
            SetDialogRunner(DismissBox);
            window->slotLayoutGraph();
            window->slotScaleToFit();
        } else {
            if (Node* node = select ? FindNodeByName(root->topGraph, select, nullptr) : nullptr)
                GdSetFlags(&node->base, ObjFlagSelected, ObjFlagMarked);
            ScaleModelToFit(display->width(), display->height());
            RestoreViewFromModel();
        }
        GdApplyDisplayFilters(&display->view());
        display->update();
    });
    if (map) {
        QTimer::singleShot(900, &app, [] {
            if (QORBQtMainWindow* window = MainWindow())
                window->slotSetMapMode();
        });
        if (!mapAsShown)
            QTimer::singleShot(1200, &app, [] {
                if (MapWidget* view = MapWidget::existing())
                    view->zoomToNodes(false);
            });
    }
    if (mapLegend)
        QTimer::singleShot(1300, &app, [] {
            if (QORBQtMainWindow* window = MainWindow())
                window->showMapLegendAction->trigger();
        });
    if (kpiTab >= 0) {
        // Through the KPI view's toolbar entry, then the tab as the user picks it.
        QTimer::singleShot(900, &app, [kpiTab] {
            QORBQtMainWindow* window = MainWindow();
            if (!window)
                return;
            window->kpiViewAction->trigger();
            if (auto* tabs = qobject_cast<QTabWidget*>(window->kpisViewWidget()))
                tabs->setCurrentIndex(kpiTab);
        });
        // The charts take most of the height once the panel is back.
        QTimer::singleShot(1100, &app, [] {
            if (QORBQtMainWindow* window = MainWindow()) {
                const int h = window->viewSplitter->height();
                window->viewSplitter->setSizes({h * 7 / 10, h * 3 / 10});
            }
        });
    }
    if (alerts) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (!window)
                return;
            window->setAlertsViewCollapsed(false);
        });
        QTimer::singleShot(1100, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (!window)
                return;
            const int h = window->viewSplitter->height();
            window->viewSplitter->setSizes({h * 3 / 5, h * 2 / 5});
            if (GDisplayWidget* display = DisplayWidget()) {
                ScaleModelToFit(display->width(), display->height());
                RestoreViewFromModel();
                display->update();
            }
        });
    }
    if (tree) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            ModelObjectTree* view = ModelObjectTree::instance();
            if (!window || !view)
                return;
            view->expandAll();
            // The alert categories stay closed: their sixteen types would fill the picture.
            for (int i = 0; i < view->alertsItem()->childCount(); ++i)
                view->alertsItem()->child(i)->setExpanded(false);
            window->mainSplitter->setSizes({380, window->width() - 380});
            if (GDisplayWidget* display = DisplayWidget()) {
                ScaleModelToFit(display->width(), display->height());
                RestoreViewFromModel();
                display->update();
            }
        });
    }
    if (treeReports) {
        // The first commodity group filters the display, then the "Reports" menu opens.
        QTimer::singleShot(1000, &app, [] {
            ModelObjectTree* view = ModelObjectTree::instance();
            if (!view || !view->commodityGroupsItem()->childCount())
                return;
            auto* group = static_cast<MOTListViewItem*>(view->commodityGroupsItem()->child(0));
            view->clearSelection();
            group->setSelected(true);
            if (QMenu* menu = view->menuForItem(group))
                for (QAction* action : menu->actions())
                    if (action->text() == QObject::tr("Filter"))
                        action->trigger();
            MOTListViewItem* reports = view->reportsItem();
            view->clearSelection();
            view->setCurrentItem(reports);
            reports->setSelected(true);
            if (QMenu* menu = view->menuForItem(reports))
                menu->popup(view->viewport()->mapToGlobal(view->visualItemRect(reports).center()));
        });
    }
    if (treeMenu) {
        // A right click on the item: the menu runs its own loop until the picture is taken.
        QTimer::singleShot(900, &app, [treeMenu] {
            QORBQtMainWindow* window = MainWindow();
            ModelObjectTree* view = ModelObjectTree::instance();
            MOTListViewItem* item = view ? view->findItemByText(QString::fromUtf8(treeMenu)) : nullptr;
            if (!window || !item)
                return;
            window->mainSplitter->setSizes({380, window->width() - 380});
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            view->scrollToItem(item);
            view->setCurrentItem(item);
            QApplication::processEvents();
            const QPoint at = view->visualItemRect(item).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        });
    }
    if (contextMenu) {
        QTimer::singleShot(900, &app, [contextMenu] {
            GDisplayWidget* display = DisplayWidget();
            Root* root = CurrentModelRoot();
            if (!display || !root)
                return;
            ScaleModelToFit(display->width(), display->height());
            RestoreViewFromModel();
            for (const QByteArray& name : QByteArray(contextMenu).split(','))
                if (Node* node = FindNodeByName(root->topGraph, name.constData(), nullptr))
                    GdSetFlags(&node->base, ObjFlagSelected, ObjFlagMarked);
            GdApplyDisplayFilters(&display->view());
            display->update();
            // The node browser on the first named node, at the display's left so the menu stays clear.
            if (QORBQtMainWindow* window = MainWindow()) {
                window->slotNodeBrowser();
                const QByteArray first = QByteArray(contextMenu).split(',').value(0);
                if (Node* node = FindNodeByName(root->topGraph, first.constData(), nullptr))
                    window->slotEnterNode(node);
                if (NodeBrowser* browser = ExistingNodeBrowser())
                    browser->move(display->mapToGlobal(QPoint(10, 10)));
            }
            // A right press on the display's empty lower right part.
            const QPointF at(display->width() * 0.6, display->height() * 0.4);
            QMouseEvent press(QEvent::MouseButtonPress, at, display->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                              Qt::NoModifier);
            QApplication::sendEvent(display, &press);
        });
    }
    if (menu) {
        QTimer::singleShot(900, &app, [menu] {
            QORBQtMainWindow* window = MainWindow();
            const QList<QByteArray> parts = QByteArray(menu).split(',');
            QMenu* shown = window ? window->findMenuByTitle(QString::fromUtf8(parts.value(0))) : nullptr;
            if (!shown)
                return;
            shown->popup(window->menuBar()->mapToGlobal(window->menuBar()->actionGeometry(shown->menuAction()).bottomLeft()));
            if (QAction* entry = ButtonList::findActionByText(shown, QString::fromUtf8(parts.value(1))))
                shown->setActiveAction(entry);
        });
    }
    if (solveConfigure) {
        // Through the menu entry, as the user opens it.
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            QMenu* solve = window ? window->findMenuByTitle(QStringLiteral("Solve")) : nullptr;
            if (QAction* entry = solve ? ButtonList::findActionByText(solve, QStringLiteral("Configure...")) : nullptr)
                entry->trigger();
        });
    }
    if (solverParams) {
        // Its "Advanced..." button, over the configuration window.
        QTimer::singleShot(1100, &app, [] {
            if (SolverConfigureDialog* configure = CurrentSolveConfigureDialog())
                configure->advancedButton->click();
        });
    }
    if (solveSummary) {
        // A solve, then Solve > Report > Summary... as the user opens it.
        QTimer::singleShot(900, &app, [] {
            PerformAppropriateSolveCB();
            QORBQtMainWindow* window = MainWindow();
            QMenu* solve = window ? window->findMenuByTitle(QStringLiteral("Solve")) : nullptr;
            QAction* report = solve ? ButtonList::findActionByText(solve, QStringLiteral("Report")) : nullptr;
            if (QAction* entry = report && report->menu()
                                     ? ButtonList::findActionByText(report->menu(), QStringLiteral("Summary..."))
                                     : nullptr)
                entry->trigger();
        });
    }
    if (about) {
        QTimer::singleShot(900, &app, [] {
            auto* dialog = new AboutTavDialogImpl(MainWindow(), QString(), false, {});
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
    }
    if (box) {
        QTimer::singleShot(900, &app, [box] {
            auto* dialog = new TAVMessageBox(MainWindow(), QStringLiteral("Meridane"), QString::fromUtf8(box), 3,
                                             QObject::tr("OK"), QString(), QString(), 1);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
    }
    // The grid: a window of its own over the main window's left part.
    QuerySingle* gridQuery = nullptr;
    std::unique_ptr<QDialog> gridWindow;
    if (gridNode) {
        QTimer::singleShot(900, &app, [&gridQuery, &gridWindow, gridNode] {
            Root* root = CurrentModelRoot();
            Node* node = root ? FindNodeByName(root->topGraph, gridNode, nullptr) : nullptr;
            QORBQtMainWindow* window = MainWindow();
            if (!node || !window)
                return;
            LoadSave* object = node->currentBucket ? reinterpret_cast<LoadSave*>(node->currentBucket)
                                                   : reinterpret_cast<LoadSave*>(node);
            gridQuery = CreateQuerySingle(object, false, false, false);
            gridWindow = std::make_unique<QDialog>(window);
            gridWindow->setWindowTitle(QString::fromUtf8(gridNode));
            auto* layout = new QVBoxLayout(gridWindow.get());
            MatrixTableWidget* grid = BuildFieldListMatrix(gridWindow.get(), gridQuery->base.cells,
                                                           gridQuery->base.cellCount, true, true, false, false, false,
                                                           nullptr, -1);
            if (grid) {
                layout->addWidget(grid);
                grid->horizontalHeader()->setStretchLastSection(true);
                grid->setCurrentCell(1, 0);
            }
            gridWindow->setGeometry(window->geometry().x() + 20, window->geometry().y() + 60, 360, 680);
            gridWindow->show();
        });
    }
    if (queryNodes) {
        QTimer::singleShot(900, &app, [queryNodes] {
            const QueryObjectList list = NodesNamed(queryNodes);
            ResetQueryCascade(40);
            OpenSinglePeriodQueries(list);
        });
    }
    if (solvingModel) {
        // The shot is taken while the solve runs (its progress calls let the timers fire); the window
        // closes once the solve is over.
        QTimer::singleShot(900, &app, [&] {
            Root* root = CurrentModelRoot();
            if (root)
                root->solve.limiterMode = 1;  // a heuristic mode shows the bound rows and the graph
            auto* poll = new QTimer(&app);
            QElapsedTimer clock;
            clock.start();
            QObject::connect(poll, &QTimer::timeout, &app, [&saved, out, poll, clock] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->isVisible() || w->windowTitle() != QStringLiteral("Solving Model") || clock.elapsed() < 1200)
                        continue;
                    // Past the matrix generation, so that the problem's size shows.
                    bool generating = false;
                    for (QLabel* label : w->findChildren<QLabel*>())
                        generating = generating || label->text() == QStringLiteral("Generating Matrix");
                    if (!generating) {
                        QPixmap shot = w->screen() ? w->screen()->grabWindow(0) : QPixmap();
                        saved = !shot.isNull() && shot.save(out);
                        poll->stop();
                        return;
                    }
                }
            });
            poll->start(50);
            PerformAppropriateSolveCB();
            poll->stop();
            SetModelModified(false);
            if (QORBQtMainWindow* window = MainWindow())
                window->close();
        });
    }
    if (!openEntries.empty()) {
        // Through the menu entries, as the user opens them, one after the other.
        QTimer::singleShot(900, &app, [openEntries] {
            for (const char* path : openEntries) {
                QORBQtMainWindow* window = MainWindow();
                const QStringList entries = QString::fromUtf8(path).split(QLatin1Char(','));
                if (QAction* entry = window ? FindMenuEntry(window, entries) : nullptr)
                    entry->trigger();
            }
        });
    }
    // Each press in turn, on the newest window; a modal window a press opens runs its own loop, in
    // which the next press and the picture come.
    for (int i = 0; i < static_cast<int>(steps.size()); ++i)
        QTimer::singleShot(1100 + 300 * i, &app, [step = steps[i]] {
            if (step.first)
                Press(QString::fromUtf8(step.second));
            else
                Type(QString::fromUtf8(step.second));
        });
    if (sets) {
        // Through the menu entry; the browser beside the dialog.
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (QAction* entry = window ? FindMenuEntry(window, {"Tools", "Sets..."}) : nullptr)
                entry->trigger();
            SetUIDialog* dialog = ExistingSetUIDialog();
            if (!dialog)
                return;
            dialog->move(window->geometry().topLeft() + QPoint(320, 110));
            dialog->rowButtons[3]->click();
            if (dialog->setList->count() > 0)
                dialog->setList->setCurrentRow(0);
            OpenSetBrowser(nullptr);
            if (SetBrowserDialogImpl* browser = ExistingSetBrowser())
                browser->move(dialog->frameGeometry().bottomLeft() + QPoint(0, 30));
        });
    }
    if (findReplace) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (QAction* entry = window ? FindMenuEntry(window, {"Edit", "Find", "Nodes or Arcs"}) : nullptr)
                entry->trigger();
            if (FindReplaceTabDialogImpl* dialog = ExistingFindReplaceDialog()) {
                dialog->move(window->geometry().topLeft() + QPoint(320, 60));
                dialog->findButton()->click();
            }
        });
    }
    if (views) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (QAction* entry = window ? FindMenuEntry(window, {"View", "User Defined..."}) : nullptr)
                entry->trigger();
            if (ViewUIDialog* dialog = ExistingViewUIDialog()) {
                dialog->move(window->geometry().topLeft() + QPoint(320, 120));
                dialog->list->setCurrentRow(0);
            }
        });
    }
    if (viewOptions) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            if (QAction* entry = window ? FindMenuEntry(window, {"View", "Options..."}) : nullptr)
                entry->trigger();
            if (ViewOptionsDialogImpl* dialog = ExistingViewOptionsDialog()) {
                dialog->move(window->geometry().topLeft() + QPoint(360, 140));
                dialog->tabWidget->setCurrentWidget(dialog->arcsPage);
            }
        });
    }
    if (queryTableNodes) {
        QTimer::singleShot(900, &app, [queryTableNodes] {
            const QueryObjectList list = NodesNamed(queryTableNodes);
            if (list.nodes.empty())
                return;
            ResetQueryCascade(40);
            OpenTableQueries(list);
            const QPoint at = NextQueryCascadePosition();
            OpenMultiPeriodQuery(list.nodes.front(), at.x() + 40, at.y() + 300);
        });
    }
    if (barChartNode) {
        QTimer::singleShot(900, &app, [barChartNode] {
            Root* root = CurrentModelRoot();
            Node* node = root ? FindNodeByName(root->topGraph, barChartNode, nullptr) : nullptr;
            for (Arc* arc = root ? root->topGraph->firstArc : nullptr; node && arc;
                 arc = reinterpret_cast<Arc*>(arc->base.base.next))
                if (arc->fromLink && arc->fromLink->node == node) {
                    QORBQtMainWindow* window = MainWindow();
                    OpenBarChartQuery(reinterpret_cast<LoadSave*>(arc), window->geometry().x() + 300,
                                      window->geometry().y() + 90);
                    break;
                }
            // Larger than its first size, as the user would pull it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* chart = qobject_cast<QueryMultiBarchartDialog*>(w); chart && chart->isVisible())
                    chart->resize(820, 560);
        });
    }
    // The first scenario's properties; the first unplanned event's queries; the results of that
    // event's first query run as a replace.
    std::unique_ptr<QDialog> analysisWindow;
    if (scenarioDialog || eventDialog) {
        QTimer::singleShot(900, &app, [&analysisWindow, scenarioDialog] {
            RiskManager* rm = RiskManager::instance();
            if (scenarioDialog && !rm->scenarioNames().isEmpty()) {
                auto dialog = std::make_unique<ScenarioDialogImpl>(MainWindow(), true);
                dialog->setScenario(rm->scenarioNames().first());
                analysisWindow = std::move(dialog);
            } else if (!scenarioDialog && !rm->unplannedEventNames().isEmpty()) {
                const QString name = rm->unplannedEventNames().first();
                auto dialog = std::make_unique<EventDialogImpl>(rm->eventRef(name), MainWindow(), "EventTabWidget");
                dialog->setWindowTitle(QObject::tr("Unplanned Event Properties"));
                dialog->tabWidget->setCurrentIndex(1);
                dialog->mcLB->setCurrentRow(0);
                analysisWindow = std::move(dialog);
            }
            if (analysisWindow)
                analysisWindow->show();
        });
    }
    if (replaceResults) {
        QTimer::singleShot(900, &app, [] {
            RiskManager* rm = RiskManager::instance();
            for (const QString& name : rm->unplannedEventNames() + rm->plannedEventNames())
                if (scen::Event* event = rm->findEvent(name); event && !event->findReplaceQueries().isEmpty()) {
                    ApplyMatchChange(event->findReplaceQueries().first());
                    break;
                }
        });
    }
    if (nodesDialog) {
        QTimer::singleShot(900, &app, [] {
            QORBQtMainWindow* window = MainWindow();
            QAction* entry = window ? ButtonList::findActionByText(window->toolsMenu, QStringLiteral("&Nodes...")) : nullptr;
            if (!entry)
                return;
            entry->trigger();
            if (auto* dialog = qobject_cast<NodeUIDialog*>(window->nodeUIDialog())) {
                dialog->selectNodeType(QStringLiteral("Process"));
                dialog->move(window->geometry().x() + window->width() - 260, window->geometry().y() + 120);
            }
        });
    }
    std::unique_ptr<PeriodUIDialog> periods;
    if (periodsDialog) {
        QTimer::singleShot(900, &app, [&periods] {
            QORBQtMainWindow* window = MainWindow();
            if (!window)
                return;
            periods = std::make_unique<PeriodUIDialog>(window, false);
            const QStringList custom = PeriodGroupManager::instance()->userLevelNames();
            periods->refreshPeriodGroups(custom.value(0));
            periods->refreshPeriodLists();
            periods->show();
            periods->move(window->geometry().x() + 420, window->geometry().y() + 100);
        });
    }
    const bool wholeScreen = properties || contextMenu || menu || about || box || gridNode || solveConfigure ||
                             queryNodes || queryTableNodes || barChartNode || sets || views || scenarioDialog || eventDialog ||
                             replaceResults || nodesDialog || periodsDialog || solveSummary || !openEntries.empty() ||
                             findReplace || mapLegend || viewOptions || publish || treeReports || treeMenu ||
                             !steps.empty();
    const int shotAt = 1500 + 300 * static_cast<int>(steps.size());
    QTimer::singleShot(solvingModel ? 24 * 3600 * 1000 : shotAt, &app, [&, wholeScreen] {
        QORBQtMainWindow* window = MainWindow();
        if (!window)
            return;
        QPixmap shot;
        // With a dialog up the whole screen is taken (the window fills it), so the dialog shows.
        if (QScreen* screen = window->screen())
            shot = screen->grabWindow(wholeScreen ? 0 : window->winId());
        if (shot.isNull())
            shot = window->grab();
        saved = shot.save(out);
        // What a number printed by the engine looks like while the window is up, whatever the locale.
        std::printf("a number in the session: %g\n", 0.5);
        // A picture changes nothing worth asking about on the way out.
        SetModelModified(false);
        gridWindow.reset();
        analysisWindow.reset();
        periods.reset();
        if (gridQuery)
            FreeQuery(reinterpret_cast<LoadSave*>(gridQuery));
        gridQuery = nullptr;
        CloseAllQueries();
        // A menu left open (--tree-menu) and a modal window opened by --open end their own loops first.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
        window->close();
    });
    StartGUI(1, argv);
    std::puts("back from the GUI");
    if (!saved) {
        std::fprintf(stderr, "tav_gui_screenshot: could not write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
