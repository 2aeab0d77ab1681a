// ButtonList: mode-dependent actions, recent files, user menu buttons and the last visited folder.
#include "shell/gui/buttonlist.h"
#include "shell/gui/entrytips.h"
#include "shell/gui/windowcommands.h"
#include "console/messages.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"

#include <cerrno>
#include <memory>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/paths.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "symfile/symimport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>

namespace {

// The one list of the program, made by instance(true) and deleted by destroy. The free functions
// ask with false and do nothing while it is null.
ButtonList* g_buttonList = nullptr;
// The last value given to SetReportModeButtons while a list existed. Switching to the map buttons
// does not change it.
bool g_reportModeButtons = false;

QString ButtonlistTr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Menu texts carry "&" for the accelerator, so "&File" and "File" must compare equal. A doubled
// "&&" goes as well, which does not matter as long as both sides of a comparison pass through
// here.
QString WithoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

ButtonList* ButtonList::instance(bool create)
{
    if (!g_buttonList && create)
        g_buttonList = new ButtonList();
    return g_buttonList;
}

void ButtonList::destroy()
{
    delete g_buttonList;
    g_buttonList = nullptr;
    g_reportModeButtons = false;
}

// actionsByMode_ names for each mode the actions that are disabled in it, not those that are
// available. Registering twice has no effect. The list keeps plain pointers, so a registered
// action has to outlive every later setMode.
void ButtonList::registerAction(int mode, QAction* action)
{
    QList<QAction*>& list = actionsByMode_[mode];
    if (!list.contains(action))
        list.append(action);
}

void ButtonList::registerMenu(int mode, QMenu* menu)
{
    // Disabling a menu's own action makes the whole menu unavailable, so a menu needs no list of
    // its own.
    registerAction(mode, menu->menuAction());
}

// Actions of the old mode are enabled first and those of the new mode disabled afterwards. An
// action registered for both must end disabled: with A in modes 1 and 2 and B in mode 1, going
// from 1 to 2 enables A and B, then disables A again. The reverse order would leave A enabled.
void ButtonList::setMode(int mode)
{
    // No mode is set before the first call, so there is nothing to enable again then.
    if (currentMode_)
        for (QAction* action : actionsByMode_.value(*currentMode_))
            SetEntryEnabled(action, true, QString());
    const QString why = NotInButtonModeTip(mode);
    for (QAction* action : actionsByMode_.value(mode))
        SetEntryEnabled(action, false, why);
    currentMode_ = mode;
}

void SetReportModeButtons(bool reportMode)
{
    ButtonList* list = ButtonList::instance(false);
    if (!list)
        return;
    // Stored after the check for a list, so without one the flag keeps its value.
    g_reportModeButtons = reportMode;
    QORBQtMainWindow* window = MainWindow();
    if (window) {
        window->setSolveButtonEnabled(!reportMode);
        window->setPublishButtonEnabled(!reportMode);
        window->setZoomButtonsEnabled(!reportMode);
    }
    int mode = kButtonModeReport;
    // Leaving report mode does not say which mode comes next; the graph mode decides between the
    // KPI and the flow buttons.
    if (!reportMode)
        mode = GraphModeManager::instance()->mode == kGraphModeKpi ? kButtonModeKpi : kButtonModeFlow;
    list->setMode(mode);
    list->rebuildRecentFileMenu();
}

bool IsReportModeButtons()
{
    return g_reportModeButtons;
}

void ButtonList::setMapViewButtonMode(bool on)
{
    qDebug("ButtonList::setMapViewButtonMode( %s )", on ? "true" : "false");
    // Switching the map off takes the buttons from the current graph mode, not from what was set
    // before the map: report gives the report buttons, KPI the KPI buttons, anything else the flow
    // buttons.
    if (on)
        setMode(kButtonModeMap);
    else
        SetReportModeButtons(GraphModeManager::instance()->mode == kGraphModeReport);
    qDebug("ButtonList::setMapViewButtonMode() DONE");
}

void SetMapViewButtonMode(bool on)
{
    if (ButtonList* list = ButtonList::instance(false))
        list->setMapViewButtonMode(on);
}

void prependLastFile(const QString& given)
{
    const QString& path = given;
    // Files without a name yet, scenario files and files read during an import are kept out of the
    // list.
    const bool recordable = !path.isEmpty() && !path.startsWith(ButtonlistTr("untitled")) && !path.endsWith(QLatin1String("scn")) &&
                            !IsImportingFile() &&
                            (path.endsWith(QLatin1String("sym.gz")) || path.endsWith(QLatin1String("symgz")) ||
                             path.endsWith(QLatin1String("sym")) || path.endsWith(QLatin1String("smt")));
    if (recordable) {
        // Both kinds of slash are separators here, so a Windows path is cut correctly on other
        // platforms too.
        const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        // For "plan.sym.gz" the extension after the last dot is just "gz"; the search in the whole
        // path is what recognises that file as a model.
        const bool model = extension == QLatin1String("sym") || extension == QLatin1String("sym.gz") ||
                           path.contains(QLatin1String("sym.gz")) || extension == QLatin1String("symgz");
        if (model) {
            // A model opened by a relative path reopens from the menu whatever the folder then; one
            // file named with "./", ".." or a doubled "/" is one entry.
            const QString path = QDir::cleanPath(QDir::isRelativePath(given) ? QDir::current().absoluteFilePath(given) : given);
            // Changes are made to a copy that is stored back once it is complete.
            QStringList files = LocalSettings::instance()->recentFiles;
            const int at = files.indexOf(path);
            // A known file moves to the front: A, B, C with B opened again becomes B, A, C. Its
            // removal already makes room, so the last entry is dropped for a new file alone: with
            // a limit of three, D turns A, B, C into D, A, B.
            if (at >= 0)
                files.removeAt(at);
            else if (files.size() == LocalSettings::kMaxRecentFiles)
                files.removeAll(files.at(LocalSettings::kMaxRecentFiles - 1));
            files.prepend(path);
            LocalSettings::instance()->recentFiles = files;
        }
    }
    // The menu is rebuilt even when the file was not recorded.
    if (ButtonList* list = ButtonList::instance(false))
        list->rebuildRecentFileMenu();
}

void RebuildRecentFileMenu()
{
    if (ButtonList* list = ButtonList::instance(false))
        list->rebuildRecentFileMenu();
}

// All entries made last time are taken out and made again from the settings, so the numbers always
// match the order of the list.
void ButtonList::rebuildRecentFileMenu()
{
    QORBQtMainWindow* window = MainWindow();
    QMenu* fileMenu = window ? window->getFileMenu() : nullptr;
    for (QAction* action : recentFileActions_) {
        if (fileMenu)
            fileMenu->removeAction(action);
        // Deletion waits for the event loop, because a rebuild can happen while the signal of one
        // of these very entries is still being handled.
        action->deleteLater();
    }
    recentFileActions_.clear();
    const QStringList files = LocalSettings::instance()->recentFiles;
    // This comes after the old entries are gone, so an emptied list leaves none behind in the
    // menu.
    if (!fileMenu || files.isEmpty())
        return;
    // Files go in before the separator and the separator before Exit, which gives 1, 2, 3, line,
    // Exit. The separator is recorded with the entries so that the next rebuild removes it too.
    QAction* separator = fileMenu->insertSeparator(window->exitAction);
    recentFileActions_.append(separator);
    for (int n = 1; n <= files.size(); ++n) {
        QString shown = files[n - 1];
        ElideRecentFilePath(shown);
        // An "&" of the path is shown as itself, not taken as the entry's accelerator.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number's first digit is the accelerator. The path is filled in last, so a "%1"
        // inside it is not taken for a placeholder.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(n).arg(shown), window);
        // The full path travels with the entry, since the shown text may be shortened and cannot
        // be opened.
        action->setData(files[n - 1]);
        connect(action, &QAction::triggered, this, &ButtonList::slotMaybeLoadPreviousFile);
        fileMenu->insertAction(separator, action);
        recentFileActions_.append(action);
    }
}

void ElideRecentFilePath(QString& path)
{
    constexpr int kLimit = 40;
    if (path.size() <= kLimit)
        return;
    // An absolute path such as "/home/x" splits into an empty first part, so head starts as a
    // single "/".
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    const QString sep = QDir::separator();
    const QString dots = QStringLiteral("...");
    const QString& first = parts.first();
    const QString& last = parts.last();
    // A long file name leaves no room for folders: its first 31 characters and three dots are
    // kept, and its extension is lost from the display.
    if (last.size() >= 34) {
        path = first + sep + dots + sep + last.left(31) + dots;
        return;
    }
    const QString beforeLast = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    QString head = first + sep;
    QString previous = head;
    // Folders are added from the left while the text still fits; previous lags one step behind and
    // holds the last head that did. With "/" as separator,
    // "/home/user/projects/network/plans/winter.sym" (44 characters) stops at "network", where the
    // text would reach 42, and previous is "/home/user/projects/".
    for (int k = 1; k < parts.size(); ++k) {
        previous = head;
        head += parts[k] + sep;
        if ((head + dots + sep + last).size() > kLimit)
            break;
    }
    // The folder of the file is shown too if it fits. In the example this gives
    // "/home/user/projects/.../plans/winter.sym", exactly 40 characters; one more and "plans/"
    // would be left out.
    const QString withBefore = previous + dots + sep + beforeLast + sep + last;
    path = withBefore.size() <= kLimit ? withBefore : previous + dots + sep + last;
}

void ButtonList::slotMaybeLoadPreviousFile()
{
    QORBQtMainWindow* window = MainWindow();
    if (window)
        window->slotSetFlowMode();
    // sender() is valid only in a slot called by a signal; after a direct call it is null and
    // nothing is loaded.
    auto* action = qobject_cast<QAction*>(sender());
    if (!askToSaveChanges(true, false) || !action)
        return;
    // The path is copied out of the entry, as a rebuild of the menu during the load schedules the
    // entry for deletion.
    const QString path = action->data().toString();
    const QByteArray name = path.toUtf8();
    std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(name.constData());
    // Read directly after the attempt to open, before another call can overwrite it.
    const int openError = errno;
    if (manager->isOpen()) {
        // The kind belongs to the model that is loaded: a file that could not be opened leaves the
        // shown model's kind, so its title and its next save keep their format.
        if (!IsGzipFileName(manager->fileName().c_str()))
            SetFileKind(kFileKindModel);
        else
            SetFileKind(QString::fromStdString(manager->fileName()).toLower().endsWith(QLatin1String(".gz"))
                            ? kFileKindSymGz
                            : kFileKindSymgz);
        SetModelFileName(path);
        if (window)
            window->setAlertsViewCollapsed(true);
        ClearKeepOpenReport();
        // The manager stays owned by this function and goes when it returns.
        LoadAll(manager.get());
    } else {
        ShowMessageDialogQString(window, kMessageCritical,
                                 QObject::tr("Could not open file \"%1\".  Load from file \"%2\" failed (errno=%3).")
                                     .arg(path, path)
                                     .arg(openError),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    }
}

// Empty parts are dropped: "File||Run" gives File and Run, and "|" gives an empty list, which both
// callers refuse.
QStringList SplitMenuPath(const QString& path)
{
    return path.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Looks at the direct entries of the widget only, and the first match wins. Paths are followed by
// calling it once per level.
QAction* ButtonList::findActionByText(QWidget* widget, const QString& text)
{
    if (!widget)
        return nullptr;
    const QString wanted = WithoutAmpersands(text);
    for (QAction* action : widget->actions())
        if (WithoutAmpersands(action->text()) == wanted)
            return action;
    return nullptr;
}

bool ButtonList::addMenuItem(const QString& path, const char* slot, const QString& data)
{
    QORBQtMainWindow* window = MainWindow();
    QStringList parts = SplitMenuPath(path);
    if (!window || parts.isEmpty())
        return false;
    // A text without a menu goes below "Custom": "Run" becomes "Custom|Run". removeMenuItem does
    // not add this, because a single part there means a whole menu.
    if (parts.size() == 1)
        parts.prepend(ButtonlistTr("Custom"));
    QMenu* menu = window->findMenuByTitle(parts.first());
    if (!menu)
        menu = customMenus.value(parts.first(), nullptr);
    if (!menu) {
        menu = window->insertMenuBeforeHelp(parts.first());
        // Remembered so that later calls find this menu and removeMenuItem can tell it from the
        // window's own menus.
        customMenus.insert(parts.first(), menu);
    }
    // The loop covers the middle parts: for "Tools|Export|CSV" it handles "Export", and "CSV"
    // becomes the entry itself. Missing submenus are made on the way.
    for (int i = 1; i + 1 < parts.size(); ++i) {
        if (QAction* entry = findActionByText(menu, parts[i])) {
            menu = entry->menu();
            // The name belongs to a plain entry, which cannot hold others.
            if (!menu)
                return false;
        } else {
            menu = menu->addMenu(parts[i]);
        }
    }
    QAction* action = menu->addAction(parts.last());
    action->setData(data);
    window->connectMenuSlot(action, slot);
    return true;
}

bool ButtonList::removeMenuItem(const QString& path)
{
    QORBQtMainWindow* window = MainWindow();
    const QStringList parts = SplitMenuPath(path);
    if (!window || parts.isEmpty())
        return false;
    // The menus made for user buttons are found too, so "Custom|Run" can be removed again.
    QMenu* menu = window->findMenuByTitle(parts.first());
    if (!menu)
        menu = customMenus.value(parts.first(), nullptr);
    if (!menu)
        return false;
    // A single part removes the whole menu from the bar. A menu made for user buttons is also
    // forgotten and deleted; one of the window's own is taken off the bar but its object is kept.
    if (parts.size() == 1) {
        window->menuBar()->removeAction(menu->menuAction());
        const QString key = customMenus.key(menu);
        // key() gives a null text for a menu that is not in the map, which marks it as one of the
        // window's own.
        if (!key.isNull()) {
            customMenus.remove(key);
            menu->deleteLater();
        }
        return true;
    }
    // Unlike in addMenuItem, a missing level ends the search. Submenus that become empty by a
    // removal stay.
    for (int i = 1; i + 1 < parts.size(); ++i) {
        QAction* entry = findActionByText(menu, parts[i]);
        if (!entry || !entry->menu())
            return false;
        menu = entry->menu();
    }
    QAction* action = findActionByText(menu, parts.last());
    if (!action)
        return false;
    // removeAction merely detaches the entry from the menu; deleteLater is what frees it.
    menu->removeAction(action);
    action->deleteLater();
    return true;
}

bool AddMenuButton(const char* path, const char* slot, const char* data)
{
    ButtonList* list = ButtonList::instance(false);
    // A null data text is passed on as an empty one, whereas a null path makes the call fail.
    return list && path && list->addMenuItem(QString::fromUtf8(path), slot, QString::fromUtf8(data ? data : ""));
}

bool RemoveMenuButton(const char* path)
{
    ButtonList* list = ButtonList::instance(false);
    return list && path && list->removeMenuItem(QString::fromUtf8(path));
}

// A single stored folder replaces the caller's directory and is returned. With none stored the
// sample data folder is returned and directory stays as it was, so callers must use the return
// value. With several, the caller's own directory comes back with native separators.
QString GetLastVisitedPath(QString& directory)
{
    const QStringList& paths = LocalSettings::instance()->lastVisitedPaths;
    if (paths.size() == 1) {
        directory = QDir::toNativeSeparators(paths.first());
        return directory;
    }
    if (paths.isEmpty())
        return QString::fromStdString(GetSampleDataDir());
    directory = QDir::toNativeSeparators(directory);
    return directory;
}

void StoreLastVisitedPath(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Either slash may come last, so the later one counts. "/data/plans/a.sym" is cut at 11 and
    // stores "/data/plans".
    const int cut = std::max(native.lastIndexOf(QLatin1Char('/')), native.lastIndexOf(QLatin1Char('\\')));
    // A bare file name (-1) and a file directly below the root (0) leave no folder to store.
    if (cut <= 0)
        return;
    QStringList& paths = LocalSettings::instance()->lastVisitedPaths;
    paths.prepend(native.left(cut));
    // Dropping the second entry keeps the list at one folder, the case in which GetLastVisitedPath
    // uses it.
    if (paths.size() == 2)
        paths.removeLast();
    writeLastContext();
}
