// Graph mode holder, modified flag, user message, file-name extension helpers and string limit.
#include "console/graphmode.h"

#include "console/clocale.h"
#include "console/hooks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Holds the console's graph mode and the small helpers that depend on it or on registered hooks.
// The mode in the single GraphModeManager decides which modified flag SetDocumentModified and
// IsDocumentModified reach. Hooks are looked up at the moment of use, so a service registered or
// withdrawn later takes effect on the next call. The main window pointer and the message hook
// together decide where a user message goes. The extension helpers work on text alone and never
// touch the disk.
int MaxStringLength = 256;

namespace {

bool g_modelModifiedFallback = false;

// Never returns null, so callers dereference the result unchecked; a hook that yields null falls
// back just like a missing one.
bool* ModelFlag()
{
    if (ConsoleHooks().modelModifiedFlag) {
        if (bool* flag = ConsoleHooks().modelModifiedFlag())
            return flag;
    }
    return &g_modelModifiedFallback;
}

bool* QueryFlag()
{
    return ConsoleHooks().currentQueryModifiedFlag ? ConsoleHooks().currentQueryModifiedFlag() : nullptr;
}

bool InReportMode()
{
    return GraphModeManager::instance()->mode == kGraphModeReport;
}

} // namespace

ConsoleServiceHooks& ConsoleHooks()
{
    // Built on the first call, so hooks can be registered even while other statics are still being
    // initialised.
    static ConsoleServiceHooks hooks;
    return hooks;
}

namespace {
QORBQtMainWindow* g_mainWindow = nullptr;
}

QORBQtMainWindow* MainWindow()
{
    return g_mainWindow;
}

void SetMainWindow(QORBQtMainWindow* window)
{
    g_mainWindow = window;
}

GraphModeManager* GraphModeManager::instance()
{
    static GraphModeManager manager;
    return &manager;
}

void GraphModeManager::setGraphMode(int newMode)
{
    // Stored before the check below: with GUI updates off the mode still changes, and the
    // observers are not told of it later.
    mode = newMode;
    if (ConsoleHooks().guiUpdates && !ConsoleHooks().guiUpdates())
        return;
    // An observer must not add or clear observers from ChangeGraphMode, since that would
    // invalidate this iteration.
    for (GraphModeObserver* observer : observers) {
        if (observer)
            observer->ChangeGraphMode(mode);
    }
    if (mode == kGraphModeFlow && ConsoleHooks().refreshCommodityList)
        ConsoleHooks().refreshCommodityList();
}

void GraphModeManager::addObserver(GraphModeObserver* observer)
{
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void GraphModeManager::clearObservers()
{
    observers.clear();
}

void SetDocumentModified(bool modified)
{
    // In Report mode without an open query the new value is dropped; the model's flag stays
    // untouched.
    if (!InReportMode()) {
        *ModelFlag() = modified;
    } else if (bool* flag = QueryFlag()) {
        *flag = modified;
    }
}

bool IsDocumentModified()
{
    if (!InReportMode())
        return *ModelFlag();
    bool* flag = QueryFlag();
    return flag && *flag;
}

void SetModelModified(bool modified)
{
    *ModelFlag() = modified;
}

bool IsModelModified()
{
    return *ModelFlag();
}

int ShowUserMessage(const char* format, ...)
{
    char text[1024];
    {
        // The scope ends before the text is shown, so only the formatting runs in the C locale.
        tav::CLocaleScope cLocale;
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    if (MainWindow() && ConsoleHooks().showUserMessage)
        return ConsoleHooks().showUserMessage(text);
    int result = std::fputs(text, stderr);
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n')
        result = std::fputc('\n', stderr);
    return result;
}

std::string ChangeFileExtension(const char* path, const char* extension)
{
    std::string result = path ? path : "";
    // Stops at a separator, so a dot in a directory name is no extension: "a.b/net" keeps its
    // whole text and gains the new one.
    for (size_t i = result.size(); i > 0; --i) {
        char c = result[i - 1];
        if (c == '/' || c == '\\')
            break;
        if (c == '.') {
            result.resize(i - 1);
            break;
        }
    }
    // Also reached by a name that was only an extension: ".sym" has been cut to nothing by now.
    if (result.empty() || result.back() == '/' || result.back() == '\\') {
        if (ConsoleHooks().untitledFileName) {
            std::string untitled = ConsoleHooks().untitledFileName();
            size_t dot = untitled.rfind('.');
            if (dot != std::string::npos)
                untitled.resize(dot);
            result += untitled;
        }
    }
    const char* ext = extension ? extension : "";
    if (*ext == '.')
        ++ext;
    // The dot is added even for an empty extension, so "net.sym" then gives "net.".
    result += '.';
    result += ext;
    return result;
}

void EnsureFileExtension(QString& name, const char* extension)
{
    const QString ext = QString::fromUtf8(extension ? extension : "");
    const QString dotted = QLatin1Char('.') + ext;
    qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    if (lastDot < 0) {
        name += dotted;
        return;
    }
    const QString tail = name.mid(lastDot + 1).toLower();
    qsizetype sep = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dots = name.mid(sep + 1).count(QLatin1Char('.'));
    // The guard matters because a start position of -1 would make lastIndexOf search from the end
    // again.
    qsizetype secondLastDot = lastDot > 0 ? name.lastIndexOf(QLatin1Char('.'), lastDot - 1) : -1;
    const QString lastTwo = secondLastDot >= 0 ? name.mid(secondLastDot + 1).toLower() : QString();

    qsizetype extDot = ext.indexOf(QLatin1Char('.'));
    if (extDot >= 0) {
        if (dots < 2) {
            // Only the missing part is added: "net.sym" with "sym.gz" becomes "net.sym.gz".
            if (tail == ext.left(extDot))
                name += ext.mid(extDot);
            else
                name += dotted;
        } else if (lastTwo != ext) {
            name += dotted;
        }
        return;
    }
    if (dots < 2) {
        if (tail != ext)
            name += dotted;
    } else if (tail != ext) {
        // Both parts are replaced together: "net.sym.gz" with "ver" becomes "net.ver", whereas
        // "net.a.b" becomes "net.a.b.ver".
        if (lastTwo == QLatin1String("sym.gz"))
            name = name.left(secondLastDot) + dotted;
        else
            name += dotted;
    }
}

void SetMaxStringLength(int n)
{
    // The limit counts the terminating zero, so 256 is accepted and 257 is the first value reset,
    // with the messages speaking of 255 characters.
    if (n <= 256) {
        MaxStringLength = n;
        return;
    }
    MaxStringLength = 256;
    std::fputs("Error:String length exceeds 255 characters.\n", stderr);
    std::fputs("Maximum String length set to 255 characters.\n", stderr);
}
