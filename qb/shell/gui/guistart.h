// The GUI start ("ui" → StartGUI), the exit command ExitCB, the window title, the period display
// refresh, and the small application-wide pieces: QGlgApplication, the debug event filter, the
// palette, the splash screen and the version information.
#pragma once

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

struct Root;
class QLabel;
class QPalette;

// The GUI's application object (the map drawing layer hangs off it later).
class QGlgApplication : public QApplication {
    Q_OBJECT
public:
    QGlgApplication(int& argc, char** argv);
};

// With the environment variable "debug": Ctrl+Shift+click prints the widget under the pointer.
class ShootABug : public QObject {
    Q_OBJECT
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Registers StartGUI as the body of "ui" (tav_ui's main, when the GUI is built in).
void RegisterGuiShell();

// The body of "ui": builds the application, the main window and its contents, runs the event loop
// and returns 0 once the user interface hands control back to the console (after "returnfromui y");
// an exit without it ends the process with status 0.
int StartGUI(int argc, char** argv);

// The exit command and the window's close: settings written, clean-up, then back to the console or
// the end of the process. False only when a save prompt was cancelled.
bool ExitCB();

// Clears the main window and everything the GUI registered, so the console goes on headless.
void TearDownGui();

// After a translation has been installed: the model's untranslated default names become translated.
void RetranslateModelDefaults();

void UpdateWindowTitle();

// The fixed colour scheme and the menus' style sheet; nothing for a null application.
void ApplyApplicationPalette(QPalette* colourTable, QApplication* application);

void ShowSplashScreen(bool show);
// Keeps the splash up at least 2 seconds after it was shown, then closes it.
void CloseSplashScreen();
const char* VersionBannerText();
void ShowVersionInformation();

// Help > About: the splash picture, OK and "Version Information ...".
class AboutTavDialogImpl : public QDialog {
    Q_OBJECT
public:
    AboutTavDialogImpl(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags);
public slots:
    void slotShowVersInfoDo();

private:
    QString name_, version_, installType_, installDate_, buildNumber_;
};

class VersionInfoDialogImpl : public QDialog {
    Q_OBJECT
public:
    VersionInfoDialogImpl(QWidget* parent, const QString& name, const QString& version, const QString& installType,
                          const QString& installDate, const QString& buildNumber, bool modal, Qt::WindowFlags flags);
    QLabel* labels[3] = {};
};
