// File kinds with their extensions, the current model file name and the untitled names.
#include "symfile/filekind.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/paths.h"

#include <QtCore/QCoreApplication>

namespace {

// Indexed directly by the FileKind value: a new kind needs its text at the same position, and
// kFileKindEnd must stay the index of the last entry, which also serves out-of-range kinds.
const char* const kExtensions[] = {"undf", "sym", "smt", "imp", "map", "shp",
                                   "scn",  "m",   "sym.gz", "symgz", "imp.gz", "undefined"};

int g_kind = kFileKindNone;
QString g_modelFileName;
// Shared by all kinds: after "untitled0.sym" the next import name is "untitled1.imp".
int g_untitledCounter = 0;

// Translated anew on each call, so a name made earlier is recognised only while the translation
// still gives the same word.
QString Untitled()
{
    return QCoreApplication::translate("FileKind", "untitled");
}

} // namespace

void SetFileKind(int kind)
{
    g_kind = kind;
}

int GetFileKind()
{
    return g_kind;
}

const char* GetFileKindExtension(int kind)
{
    return kind >= 0 && kind <= kFileKindEnd ? kExtensions[kind] : kExtensions[kFileKindEnd];
}

void SetFileKindFromGraphMode()
{
    g_kind = GraphModeManager::instance()->mode == kGraphModeReport ? kFileKindReport : kFileKindModel;
}

void SetModelFileName(const QString& name)
{
    g_modelFileName = name;
}

QString GetModelFileName()
{
    return g_modelFileName;
}

QString MakeUntitledFileName(int kind)
{
    QString name = Untitled() + QString::number(g_untitledCounter) + QLatin1Char('.') +
                   QString::fromLatin1(GetFileKindExtension(kind));
    ++g_untitledCounter;
    return name;
}

bool IsUntitledFileName(const QString& path)
{
    // Without a slash this is -1, and mid(0) then takes the whole name; "/a/untitled0.sym" gives
    // 2, and mid(3) starts at "untitled0.sym".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1).startsWith(Untitled(), Qt::CaseSensitive);
}

std::string MakeUntitledFileNameForCurrentKind()
{
    // Each call uses up a number, so keep the result rather than ask again.
    return MakeUntitledFileName(GetFileKind()).toStdString();
}

void ResetFileKindForTests()
{
    g_kind = kFileKindNone;
    g_modelFileName.clear();
    g_untitledCounter = 0;
}

QString GetActiveModelFileName()
{
    // The hook may be unset, and an empty answer counts as no open query; both fall back to the
    // stored name.
    if (ConsoleHooks().currentQueryFileName) {
        const std::string query = ConsoleHooks().currentQueryFileName();
        if (!query.empty())
            return QString::fromStdString(query);
    }
    return GetModelFileName();
}

QString GetTitleModelFileName()
{
    // Tests the graph mode itself, not g_kind, which changes only when a setter runs.
    if (GraphModeManager::instance()->mode != kGraphModeReport)
        return GetModelPath();
    return GetActiveModelFileName();
}
