// The per-user settings of the GUI in memory and in ".tav.ini": the recent model files, the folder
// last used in a file dialog, the node types created last and the application font.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QWidget;

class LocalSettings {
public:
    // The recent model files kept in memory (the File menu's entries); the file keeps the first
    // five of them, and reading takes no more.
    static constexpr int kMaxRecentFiles = 10;
    static constexpr int kStoredRecentFiles = 5;
    static constexpr int kMaxRecentNodes = 5;

    // The object, created (and the file read) on first use.
    static LocalSettings* instance();
    // Drops the object, so the next instance() reads the file again (tests and GUI teardown).
    static void resetForTests();

    // Replaces the members by the file's contents; a file that cannot be opened changes nothing.
    void read();
    // Writes the whole file; false when it could not be written (with a parent the user is told).
    bool write(QWidget* parent);

    void setApplicationFont(const QString& text) { applicationFont = text; }
    void setRecentlyAddedNodes(const QStringList& nodes) { recentlyAddedNodes = nodes; }

    QStringList recentFiles;
    QStringList lastVisitedPaths;
    QStringList recentlyAddedNodes;
    std::optional<QString> applicationFont;

private:
    LocalSettings() = default;
};

// Writes the local settings file with the main window as the parent of the error box.
void writeLastContext();
