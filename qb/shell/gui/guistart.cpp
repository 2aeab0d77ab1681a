// StartGUI, ExitCB and the teardown that hands the console back its headless state; the window
// title and the period display refresh the engine reaches through its hooks.
#include "shell/gui/guistart.h"

#include <clocale>
#include "shell/gui/reportrunwindows.h"

#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/noderecords.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/language.h"
#include "console/log.h"
#include "console/shell.h"
#include "kernel/modelprofile.h"
#include "console/processmanager.h"
#include "console/scriptcommands.h"
#include "script/scriptrunner.h"
#include "console/starttables.h"
#include "groups/commoditygroups.h"
#include "groups/periodgroups.h"
#include "kernel/queries.h"
#include "match/matchmgt.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/notify.h"
#include "console/paths.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/views.h"
#include "kernel/ls.h"
#include "publish/publishprofiles.h"
#include "scenario/alertmanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/solverwindows.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/contextmenu.h"
#include "shell/gui/demessages.h"
#include "shell/gui/netedit.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/properties.h"
#include "shell/gui/windowcommands.h"
#include "console/messages.h"
#include "solver/lpsolver.h"
#include "symfile/filekind.h"
#include "symfile/panicsave.h"
#include "symfile/symprogress.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QIcon>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class ExitRoad { None, BackToConsole, EndProcess };
ExitRoad g_exitRoad = ExitRoad::None;
QMetaObject::Connection g_lastWindowClosed;

QString GuistartTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

void StartDoNothing(QWidget*, void*, void*) {}

bool AddButtonHook(const char* path, const char* script)
{
    return AddMenuButton(path, "slotMenuMacro()", script);
}

bool RemoveButtonHook(const char* path)
{
    return RemoveMenuButton(path);
}

void FillTabBarHook()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->fillPeriodTabBar();
}

void DisableSelectionActionsHook()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->setSelectionActionsEnabled(false);
}

void FillLevelComboHook()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->fillPeriodGroupLevelCombo();
}

void UpdateViewOptionButtonsHook()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->updateViewOptionButtons();
}

// ApplyView's mode switch: Map mode for a view stored in Map mode, else Flow mode.
void SwitchGraphModeHook(bool mapMode)
{
    QORBQtMainWindow* window = MainWindow();
    if (!window)
        return;
    if (mapMode)
        window->slotSetMapMode();
    else
        window->slotSetFlowMode();
}

// The main window's share of ApplyView's refreshes: the view option buttons and the period tabs
// (the view brings its own options and period visibility).
void ViewAppliedHook(View*)
{
    UpdateAllQueryFuncStrings();
    if (QORBQtMainWindow* window = MainWindow()) {
        window->updateViewOptionButtons();
        window->fillPeriodTabBar();
    }
    // The view opened and closed blocks: the browser follows a shown block class set or selection.
    RefreshSetBrowserForClassSet(ClassBlock);
    RefreshSetBrowserIfShown(nullptr);
}

// The view commands' Yes/No questions: a warning box over the main window, Yes first and default.
bool ViewQuestionHook(const char* title, const char* text)
{
    const QString caption = title && title[0] ? QString::fromUtf8(title) : GuistartTr("Meridane");
    return ShowWarningBox(MainWindow(), caption, QString::fromUtf8(text ? text : ""), GuistartTr("Yes"), GuistartTr("No"), QString(), 1) == 1;
}

// Every service the GUI hands the engine while it runs; TearDownGui takes them all back.
void RegisterGuiHooks()
{
    RegisterMessageBoxes();
    ConsoleHooks().addMenuButton = AddButtonHook;
    ConsoleHooks().removeMenuButton = RemoveButtonHook;
    PeriodHooks().fillPeriodTabBar = FillTabBarHook;
    PeriodHooks().fillPeriodGroupLevelCombo = FillLevelComboHook;
    PeriodHooks().updateWindowTitle = UpdateWindowTitle;
    SymLoadWindowHooks().disableSelectionActions = DisableSelectionActionsHook;
    SymLoadWindowHooks().fillPeriodGroupLevelCombo = FillLevelComboHook;
    SymLoadWindowHooks().updateViewOptionButtons = UpdateViewOptionButtonsHook;
    PeriodGroupHooks().fillPeriodGroupLevelCombo = FillLevelComboHook;
    ViewHooks().switchGraphMode = SwitchGraphModeHook;
    ViewHooks().viewApplied = ViewAppliedHook;
    ViewHooks().askYesNo = ViewQuestionHook;
    SetCrashSettingsWriter(writeLastContext);
    DisplayHooks().setStatusText = [](const QString& text) {
        if (QORBQtMainWindow* w = MainWindow())
            w->setStatusText(text);
    };
    DisplayHooks().warning = [](QWidget* parent, const QString& text) {
        ShowWarningBox(parent, QObject::tr("TAV Error"), text, QObject::tr("OK"), QString(), QString(), 1);
    };
    DisplayHooks().syncZoomModeActions = [](int mode) {
        if (QORBQtMainWindow* w = MainWindow())
            w->syncZoomModeActions(mode);
        interactionMode = mode;
    };
    PeriodGroupHooks().periodTabNames = [] {
        QORBQtMainWindow* w = MainWindow();
        return w ? w->periodTabNames() : QStringList();
    };
    // The flow the display shows: the current bucket's at level "All", else the flow summed over the
    // current period group (0 when there is none).
    SetGdFlowLevelSource([](Arc* arc, double* flow) {
        QORBQtMainWindow* w = MainWindow();
        if (!w)
            return false;
        if (w->isAllPeriodsLevel()) {
            *flow = arc->currentBucket ? reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow : 0.0;
            return true;
        }
        bool number = false;
        const double sum = PeriodGroupManager::instance()
                               ->groupValueText(w->currentPeriodTabText(), QStringLiteral("Flow"), reinterpret_cast<LoadSave*>(arc))
                               .toDouble(&number);
        *flow = number ? sum : 0.0;
        return true;
    });
    RegisterDisplayEngineHooks();
    RegisterWindowCommandHooks();
    RegisterReportRunWindows();
    RegisterNetworkEditHooks();
    DisplayHooks().magnify = [] { ZoomToSelectedNodes(false); };
    DisplayHooks().scaleToFitRect = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { ScaleToFitRect(x1, y1, x2, y2); };
    DisplayHooks().fitAllNodesQuietly = [] { FitViewToNodes(0, true); };
    DisplayHooks().zoomToSelectedQuietly = [] { ZoomToSelectedNodes(true); };
    DisplayHooks().mapLegendKeyChanged = [] {
        if (QORBQtMainWindow* window = MainWindow())
            window->updateMapLegendDialog();
    };
    RegisterMapViewHooks();
    RegisterContextMenuHooks();
}

// The language check and the translation of the chosen language.
void LoadLanguage(QApplication* app)
{
    tavLanguage* language = CreateLanguageSettings();
    if (language->selectedLanguageCode().empty()) {
        QString text = QStringLiteral("File not found \"qorb.startup\" or language specified in it is not supported.");
        if (language->useLocaleLanguage())
            text += QStringLiteral("\nUse Locale language: %1.")
                        .arg(QString::fromStdString(language->selectedLanguageCode()));
        else
            text += QStringLiteral("\nUse English as default.");
        LogPrintf("%s", text.toUtf8().constData());
    }
    if (language->isDefaultLanguage())
        return;
    const QString file = QStringLiteral("tav_%1.qm").arg(QString::fromStdString(language->selectedLanguageCode()));
    const QString name = QString::fromStdString(language->selectedLanguageName());
    bool loaded = false;
    const char* home = std::getenv("QORBHOME");
    if (home && home[0]) {
        const QString path = QDir::toNativeSeparators(QString::fromLocal8Bit(home) + QStringLiteral("/i18n/") + file);
        QFile probe(path);
        if (probe.exists() && probe.open(QIODevice::ReadOnly)) {
            probe.close();
            LogPrintf("%s", (QStringLiteral("Load supported language ") + name).toUtf8().constData());
            if (LoadTranslator(AppTranslator(), path)) {
                app->installTranslator(AppTranslator());
                RetranslateModelDefaults();
                loaded = true;
            }
        }
    }
    if (!loaded)
        ShowMessageDialogQString(nullptr, kMessageCritical,
                                 GuistartTr("Failed to find translation file \"%1\" for language \"%2\".  Please check if the "
                                    "path is correct.  English will be used as the default.")
                                     .arg(file, name),
                                 StartDoNothing, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

void ApplyFont(QORBQtMainWindow* window)
{
    QFont font;
    const std::optional<QString>& stored = LocalSettings::instance()->applicationFont;
    if (!stored || !font.fromString(*stored))
        font = QFont(QStringLiteral("Arial Unicode MS"), 8);
    QApplication::setFont(font);
    window->setFont(font);
}

} // namespace

void RegisterGuiShell()
{
    SetStartGuiHook(StartGUI);
}

int StartGUI(int argc, char** argv)
{
    // 1. The application object; the console's own goes first. Arguments live as long as the object.
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    static int count = 0;
    words.assign({"Meridane"});
    for (int i = 1; i < argc && argv; ++i)
        words.emplace_back(argv[i] ? argv[i] : "");
    pointers.clear();
    for (std::string& w : words)
        pointers.push_back(w.data());
    pointers.push_back(nullptr);
    count = static_cast<int>(words.size());
    std::unique_ptr<QGlgApplication> own;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ReleaseConsoleApplication();
        own = std::make_unique<QGlgApplication>(count, pointers.data());
    }
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    // The application object takes the user's locale for the C library too: numbers the engine
    // prints with printf (CSV files, reports, grids) would get the user's decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    g_exitRoad = ExitRoad::None;

    // 2. The debug filter.
    std::unique_ptr<ShootABug> bug;
    if (std::getenv("debug")) {
        qDebug("++++++++++++++++Installing debug filter++++++++++++++++++++++");
        qDebug("Press Ctrl+Shift+left mouse button to test widgets");
        bug = std::make_unique<ShootABug>();
        app->installEventFilter(bug.get());
    }
    // 3.-4. Language settings and the start-up script's "setlanguage" lines (no window yet).
    CreateLanguageSettings();
    RunStartupMacro();
    // 5.-6. The main window and the colour scheme.
    auto* window = new QORBQtMainWindow(nullptr, nullptr);
    SetMainWindow(window);
    window->resize(600, 400);
    RegisterGuiHooks();
    ApplyApplicationPalette(nullptr, app);
    // 7.-9. Language, translation, font.
    LoadLanguage(app);
    ApplyFont(window);
    // 10. Splash.
    ShowSplashScreen(IsSplashOn());
    // 11.-12. The icons and the display's drawing methods; the handler of the data editors' "DE" lines.
    LoadIcons();
    InstallDrawIconMethods();
    ProcessManager::instance()->addMessageHandler(DEUpdateCMH);
    // 13.-15. Icon, graph-mode observer, menus, toolbars and central area.
    window->setWindowIcon(QIcon(WindowIconPixmap()));
    GraphModeManager::instance()->addObserver(window);
    window->createContents();
    // 16.-18. The display: its graph, draw modes, signals and node boxes.
    auto* display = static_cast<GDisplayWidget*>(window->displayWidget);
    SetDisplayWidget(display);
    QObject::connect(display, &GDisplayWidget::nodeEntered, window, &QORBQtMainWindow::slotEnterNode);
    {
        Root* r = CurrentModelRoot();
        if (r)
            display->setFont([&] {
                QFont f = display->font();
                f.setPointSize(FontPointSizeForIndex(r->fontIndex));
                return f;
            }());
        display->setGraph(r ? r->topGraph : nullptr);
        display->setArcDrawMode(1);
        display->setNodeDrawMode(1);
        display->setExtentX(0);
        display->setExtentY(0);
        display->computeAllNodeGeometry();
    }
    // 19. Shown maximised, the tree pane at a fifth of the width, recent files, set indexes.
    window->showMaximized();
    window->setInitialSplitterSizes();
    RebuildRecentFileMenu();
    Root* root = CurrentModelRoot();
    if (root)
        RebuildAllSetIndexes();
    // 20. Number formatting.
    if (root) {
        SetPrecision(static_cast<uint32_t>(root->precision));
        SetCurrencyPrecision(static_cast<uint32_t>(root->currencyPrecision));
    }
    // 21. The view options dialog. 22. The stored view.
    window->refreshViewOptionsDialog(root);
    display->setGraph(root ? root->topGraph : nullptr);
    if (root) {
        qDebug("Calling GDResize( %d, %d, %d, %d )", root->xCorner, root->yCorner, 0, 0);
        GDResize(display, root->scale, root->xCorner, root->yCorner);
    }
    // 23. The set and saved-view dialogs, the set browser and calculator; the solve report, cost
    // breakdown and solver dialogs; the period dialog's copy and fix/unfix lists follow the model; the
    // window's node dialog is made here. Properties is made later, on use.
    SetWindowsStarted();
    if (root && SolverWindowHooks().showModelReports)
        SolverWindowHooks().showModelReports(root);
    if (PeriodHooks().refreshPeriodLists)
        PeriodHooks().refreshPeriodLists();
    RefreshPeriodDisplay(nullptr, root);
    window->nodeUIDialog();
    // 24. Local settings.
    writeLastContext();
    // 25.-26. Painting on; the KPIs and the alerts of a solved model.
    display->suspendPainting(false);
    if (root && GraphModeManager::instance()->mode != kGraphModeReport && root->lastSolved && root->lastSolved[0]) {
        RiskManager::instance()->updateKpis();
        AlertManager::instance()->UpdateAllAlerts();
    }
    // 27. A model without currencies gets the default one.
    if (root && !root->currencyFirst)
        ResetCurrencies();
    // 28. The display filters.
    GdApplyDisplayFilters(&display->view());
    window->update();
    // 29.-30. Mode-dependent actions and the model first among the recent files.
    SetReportModeButtons(GraphModeManager::instance()->mode == kGraphModeReport);
    prependLastFile(GetTitleModelFileName());
    // 31.-33. The start-up script's other lines, the model profile, the splash closed.
    RunStartupMacro();
    ModelProfileManager::instance()->createProfile();
    if (IsSplashOn())
        CloseSplashScreen();
    // 34.-36. Mode, title, the event loop.
    window->ChangeGraphMode(GraphModeManager::instance()->mode);
    UpdateWindowTitle();
    window->show();
    g_lastWindowClosed = QObject::connect(app, &QGuiApplication::lastWindowClosed, app, &QCoreApplication::quit);
    app->exec();

    // 37. The window goes before the application object.
    const ExitRoad road = g_exitRoad;
    if (bug)
        app->removeEventFilter(bug.get());
    TearDownGui();
    if (own) {
        own.reset();
        EnsureConsoleApplication();
    }
    if (road == ExitRoad::EndProcess) {
        // The console's redirection file and record are finished as the console's own exit does.
        const bool finished = FinishConsoleFiles();
        std::fflush(nullptr);
        ReleaseConsoleApplication();
        std::exit(finished || !XrnFlowMode ? 0 : 1);
    }
    return 0;
}

void TearDownGui()
{
    QObject::disconnect(g_lastWindowClosed);
    CloseSplashScreen();
    GraphModeManager::instance()->clearObservers();
    QORBQtMainWindow* window = MainWindow();
    UnregisterWindowCommandHooks();
    ForgetPropertiesDialog();
    SetMainWindow(nullptr);
    // The map view goes with the window's central stack (its handlers and singleton with it).
    SetMapViewHost(nullptr);
    UnregisterMapViewHooks();
    UnregisterReportRunWindows();
    delete window;
    ButtonList::destroy();
    UnregisterMessageBoxes();
    ConsoleHooks().addMenuButton = nullptr;
    ConsoleHooks().removeMenuButton = nullptr;
    PeriodHooks().fillPeriodTabBar = nullptr;
    PeriodHooks().fillPeriodGroupLevelCombo = nullptr;
    PeriodHooks().updateWindowTitle = nullptr;
    SymLoadWindowHooks() = SymLoadWindowHookSet{};
    PeriodGroupHooks().fillPeriodGroupLevelCombo = nullptr;
    PeriodGroupHooks().periodTabNames = nullptr;
    ViewHooks().switchGraphMode = nullptr;
    ViewHooks().viewApplied = nullptr;
    ViewHooks().askYesNo = nullptr;
    SetCrashSettingsWriter(nullptr);
    DisplayHooks() = DisplayHostHooks{};
    SetGdFlowLevelSource(nullptr);
    UnregisterDisplayEngineHooks();
    SetDisplayWidget(nullptr);
    interactionMode = 0;
}

bool ExitCB()
{
    LogPrintf("ExitCB: called");
    writeLastContext();
    LogPrintf("ExitCB: calling publishUserSettingsOnExit");
    if (!PublishProfileManager::instance()->publishUserSettingsOnExit(true))
        LogPrintf("ExitCB: calling publishUserSettingsOnExit returns false");
    LogPrintf("ExitCB: calling checkToSaveFiles");
    if (!checkToSaveFiles()) {
        LogPrintf("ExitCB: calling checkToSaveFiles returns false");
        return false;
    }
    // The help document stays in the user's own viewer.
    LogPrintf("ExitCB: calling KillDataEditors");
    MatchMGT::instance()->closeDataEditors();
    const bool backToConsole = IsReturnFromUiOn();
    LogPrintf("ExitCB: cleaning up");
    if (!backToConsole) {
        // The console goes on with the model loaded: its currency and risk-strategy choice lists
        // stay, since the model's fields are written through them.
        RiskListData::instance()->clear();
        FreeCurrencyCodeTable();
        // Only when the process ends: a console going on may still save the model's groups.
        CommodityGroupManager::instance()->reset();
    }
    if (SolverWindowHooks().exiting)
        SolverWindowHooks().exiting();
    SetWindowsExiting();
    ClearChangeHandlers();
    GraphModeManager::instance()->clearObservers();
    LogPrintf("ExitCB: finished cleaning up");
    if (backToConsole) {
        LogPrintf("ExitCB: back to console");
        g_exitRoad = ExitRoad::BackToConsole;
    } else {
        LogPrintf("ExitCB: close solver");
        CloseLPSolverEnvironment();
        LogPrintf("ExitCB: -------- End --------");
        g_exitRoad = ExitRoad::EndProcess;
    }
    QCoreApplication::exit(0);
    return true;
}

void RetranslateModelDefaults()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    if (root->baseCurrency && std::string(root->baseCurrency) == "Default")
        LSSetString(&root->baseCurrency, GuistartTr("Default").toUtf8().constData());
    if (GetModelPath() == QLatin1String("untitled0.sym"))
        SetModelPath(GuistartTr("untitled") + QStringLiteral("0.sym"));
    if (Period* first = root->firstPeriod; first && first->name && std::string(first->name) == "Period_1")
        LSSetString(&first->name, GuistartTr("Period_1").toUtf8().constData());
    for (const char* mask : {"Selected", "Marked"})
        if (Set* set = FindSetByName(root, mask, MaskSet))
            DeleteSet(root, set);
    for (int32_t id = 0; id < ClassCount; ++id)
        if (id == ClassArc || IsNodeClass(id))
            if (Set* set = FindTypeSet(root, id))
                DeleteSet(root, set);
    CreateStandardSets(root);
}

void UpdateWindowTitle()
{
    QORBQtMainWindow* window = MainWindow();
    if (!window || !window->displayWidget)
        return;
    const QString product = GuistartTr("Meridane");
    QString title;
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        title = product + QStringLiteral(": ") + GuistartTr("Report %1 (Model: %2)").arg(GetActiveModelFileName(), GetModelPath());
    } else {
        QString path = GetModelPath();
        if (GetFileKind() == kFileKindSymGz) {
            const int dot = path.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                path.truncate(dot);
        }
        Root* root = CurrentModelRoot();
        if (!root || !root->currentPeriod) {
            title = GuistartTr("%1:   %2 | No Name").arg(product, path);
        } else {
            const QString period = window->isAllPeriodsLevel()
                                       ? QString::fromUtf8(root->currentPeriod->name ? root->currentPeriod->name : "")
                                       : window->currentPeriodTabText();
            title = QStringLiteral("%1:   %2 | %3").arg(product, path, period);
        }
    }
    // Qt reads "[*]" as the place of the modified mark and shows "[*][*]" as "[*]": a path holding
    // the characters shows them as they are.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window->setWindowTitle(title);
}
