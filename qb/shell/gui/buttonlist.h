// ButtonList: the main window's actions that are disabled while a button mode is current, the
// recent-file entries of the File menu and the user menu buttons of "addmenubutton"; with the
// helpers that remember the folder last used in a file dialog.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <optional>

class QAction;
class QMenu;
class QWidget;

// Button modes (not the graph-mode numbering).
enum ButtonMode { kButtonModeReport = 0, kButtonModeMap = 1, kButtonModeFlow = 2, kButtonModeKpi = 3 };

class ButtonList : public QObject {
    Q_OBJECT
public:
    // The object; with create, made on first use. Null without one and without create.
    static ButtonList* instance(bool create);
    // Deletes the object (GUI teardown).
    static void destroy();

    void registerAction(int mode, QAction* action);
    void registerMenu(int mode, QMenu* menu);
    // Enables the actions of the mode left, disables those of mode.
    void setMode(int mode);
    std::optional<int> currentMode() const { return currentMode_; }
    void setMapViewButtonMode(bool on);

    void rebuildRecentFileMenu();
    const QList<QAction*>& recentFileActions() const { return recentFileActions_; }

    // "addmenubutton" / "removemenubutton": true on success.
    bool addMenuItem(const QString& path, const char* slot, const QString& data);
    bool removeMenuItem(const QString& path);
    // The first action of the widget whose text equals text, "&" ignored on both sides.
    static QAction* findActionByText(QWidget* widget, const QString& text);

    QMap<QString, QMenu*> customMenus;

public slots:
    // Reopens the recent file the sender names, in Flow mode, after the save prompt.
    void slotMaybeLoadPreviousFile();

private:
    ButtonList() = default;

    QMap<int, QList<QAction*>> actionsByMode_;
    std::optional<int> currentMode_;
    QList<QAction*> recentFileActions_;
};

void SetReportModeButtons(bool reportMode);
bool IsReportModeButtons();
void SetMapViewButtonMode(bool on);

// Records a model file as the most recent one (10 kept) and rebuilds the File menu's entries.
void prependLastFile(const QString& path);
void RebuildRecentFileMenu();
// Shortens a path for the File menu to at most 40 characters where it can.
void ElideRecentFilePath(QString& path);

QStringList SplitMenuPath(const QString& path);
bool AddMenuButton(const char* path, const char* slot, const char* data);
bool RemoveMenuButton(const char* path);

// The folder a file dialog starts in, and the one to remember from a chosen file.
QString GetLastVisitedPath(QString& directory);
void StoreLastVisitedPath(const QString& path);
