// Child processes whose standard output tav_ui listens to line by line (the data editors), and the
// registered handlers each line is offered to; plus the console's own Qt application object, which
// lets child output arrive through Qt's event loop before (or without) the GUI.
#pragma once

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

class ProcessManager;
class QCoreApplication;

// A child process owned by a manager (none once detached). It deletes itself when the child ends.
class PMProcess : public QProcess {
public:
    explicit PMProcess(ProcessManager* manager);
    ~PMProcess() override;

    // Offers every whole line the child has written to the manager's handlers.
    void slotReadStdout();

    ProcessManager* manager() const { return manager_; }
    void detach() { manager_ = nullptr; }

private:
    ProcessManager* manager_;
};

// A handler answers true when it consumed the line; later handlers then do not see it.
using ProcessMessageHandler = bool (*)(PMProcess* process, const QString& line);

class ProcessManager {
public:
    // The manager, created on first use; it is cleaned up (children killed) when the Qt
    // application object is destroyed, and a later call makes a new one.
    static ProcessManager* instance();
    // The number of children still running under the manager; 0 when there is no manager.
    static int runningCount();

    // Starts the program args[0] with the other words as its arguments (no shell). Null when the
    // start fails; lastStartError() then tells the system's error number (0 when unknown).
    PMProcess* startProcess(const QStringList& args);
    int lastStartError() const { return lastStartError_; }
    void addMessageHandler(ProcessMessageHandler handler);
    // Kills and forgets every process.
    void killAll();

    // Offers the line to the handlers in registration order until one accepts it.
    void dispatchLine(PMProcess* process, const QString& line);
    void forget(PMProcess* process);
    const QList<PMProcess*>& processes() const { return processes_; }

private:
    ProcessManager() = default;
    static void cleanUp();

    QList<PMProcess*> processes_;
    QList<ProcessMessageHandler> handlers_;
    int lastStartError_ = 0;
};

// The console's Qt application object: created when no application object exists (a GUI start
// makes its own after ReleaseConsoleApplication). Numbers stay in the C locale.
QCoreApplication* EnsureConsoleApplication();
// Deletes the application object the console made (nothing when it made none).
void ReleaseConsoleApplication();
// Lets Qt deliver pending events (child output) when an application object exists.
void ProcessConsoleEvents(int maxMilliseconds = 0);
