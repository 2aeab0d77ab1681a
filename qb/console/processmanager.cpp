// The process manager, its child processes and the console's application object.
#include "console/processmanager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <clocale>
#include <cstring>

namespace {

ProcessManager* g_manager = nullptr;
QCoreApplication* g_consoleApp = nullptr;
int g_appArgc = 1;
char g_appName[] = "tav_ui";
char* g_appArgv[] = {g_appName, nullptr};

// QProcess tells a failed start only as text, which ends with the system's text for the error
// ("...: No such file or directory"); the number is found back from it.
int StartErrorNumber(const QString& text)
{
    for (int e = 1; e < 256; ++e) {
        const QString reason = QString::fromLocal8Bit(std::strerror(e));
        if (!reason.isEmpty() && !reason.startsWith(QLatin1String("Unknown error")) && text.endsWith(reason))
            return e;
    }
    return 0;
}

} // namespace

PMProcess::PMProcess(ProcessManager* manager) : manager_(manager) {}

PMProcess::~PMProcess()
{
    qDebug("PMProcess::~PMProcess()");
    ProcessManager* owner = manager_;
    if (state() != QProcess::NotRunning) {
        detach();
        if (owner)
            owner->forget(this);
        kill();
        waitForFinished(1000);
    } else if (owner) {
        owner->forget(this);
    }
}

void PMProcess::slotReadStdout()
{
    qDebug("PMProcess::slotReadStdout()");
    while (canReadLine()) {
        QString line = QString::fromUtf8(readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!manager_)
            continue;
        qDebug("#################################");
        qDebug("ProcessManager got line \"%s\"", qPrintable(line));
        qDebug("#################################");
        manager_->dispatchLine(this, line);
    }
}

ProcessManager* ProcessManager::instance()
{
    if (!g_manager) {
        g_manager = new ProcessManager;
        qAddPostRoutine(cleanUp);
    }
    return g_manager;
}

int ProcessManager::runningCount()
{
    if (!g_manager)
        return 0;
    int n = 0;
    for (PMProcess* p : g_manager->processes_)
        if (p->state() != QProcess::NotRunning)
            ++n;
    return n;
}

PMProcess* ProcessManager::startProcess(const QStringList& args)
{
    if (args.isEmpty())
        return nullptr;
    auto* process = new PMProcess(this);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] { process->slotReadStdout(); });
    // The last lines may arrive together with the end of the child: read them before it goes.
    QObject::connect(process, &QProcess::finished, process, [process] {
        process->slotReadStdout();
        process->deleteLater();
    });
    lastStartError_ = 0;
    process->start(args.front(), args.mid(1));
    if (!process->waitForStarted()) {
        lastStartError_ = StartErrorNumber(process->errorString());
        process->detach();
        delete process;
        return nullptr;
    }
    processes_.append(process);
    return process;
}

void ProcessManager::addMessageHandler(ProcessMessageHandler handler)
{
    handlers_.append(handler);
}

void ProcessManager::dispatchLine(PMProcess* process, const QString& line)
{
    for (ProcessMessageHandler handler : handlers_)
        if (handler && handler(process, line))
            return;
}

void ProcessManager::forget(PMProcess* process)
{
    processes_.removeAll(process);
}

void ProcessManager::killAll()
{
    while (!processes_.isEmpty()) {
        const qsizetype before = processes_.size();
        PMProcess* process = processes_.front();
        ProcessManager* owner = process->manager();
        process->detach();
        if (owner)
            owner->processes_.removeAll(process);
        process->kill();
        // Forgotten here; the object goes with the next turn of the event loop.
        process->deleteLater();
        if (processes_.size() == before) {
            qDebug("No process killed. Bailing out...");
            break;
        }
    }
}

void ProcessManager::cleanUp()
{
    if (!g_manager)
        return;
    const QList<PMProcess*> children = g_manager->processes_;
    g_manager->killAll();
    // No event loop is left to run their deferred deletion.
    for (PMProcess* child : children)
        delete child;
    g_manager->processes_.clear();
    g_manager->handlers_.clear();
    delete g_manager;
    g_manager = nullptr;
}

QCoreApplication* EnsureConsoleApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return app;
    g_consoleApp = new QCoreApplication(g_appArgc, g_appArgv);
    // Qt takes the user's locale for the C library; the engine formats and parses in the C locale.
    std::setlocale(LC_ALL, "C");
    return g_consoleApp;
}

void ReleaseConsoleApplication()
{
    if (g_consoleApp)
        ProcessConsoleEvents(); // objects waiting for their deferred deletion go first
    delete g_consoleApp;
    g_consoleApp = nullptr;
}

void ProcessConsoleEvents(int maxMilliseconds)
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMilliseconds);
}
