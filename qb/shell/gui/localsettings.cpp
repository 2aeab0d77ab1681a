// LocalSettings: ".tav.ini" (GetUserIniPath) read once on first use, written whole on demand.
#include "shell/gui/localsettings.h"

#include "console/hooks.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/textutil.h"
#include "console/version.h"
#include "console/paths.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

#include <memory>

namespace {

// Keeps one settings object for the process, fills it from a file of key=value lines and writes
// that file back whole. The first instance() call creates the object and reads the file; after
// that the public members are the working copy, and changes reach the disk only through write().
// resetForTests() destroys the object, which drops unsaved changes and leaves pointers from
// earlier instance() calls dangling. read() and write() share the key names and the limits, so a
// change to one needs the same change in the other.
std::unique_ptr<LocalSettings>& Holder()
{
    static std::unique_ptr<LocalSettings> holder;
    return holder;
}

QString IniPath()
{
    return QString::fromStdString(GetUserIniPath());
}

void Warn()
{
    qWarning("Illegal line in .ini file");
}

} // namespace

LocalSettings* LocalSettings::instance()
{
    std::unique_ptr<LocalSettings>& holder = Holder();
    if (!holder) {
        holder.reset(new LocalSettings());
        // If the file cannot be opened, the new object simply stays empty; the holder is already
        // set, so later calls do not try again.
        holder->read();
    }
    return holder.get();
}

void LocalSettings::resetForTests()
{
    Holder().reset();
}

// The number in brackets after a key is not evaluated: entries are appended in the order of their
// lines. Members are cleared only after the file has opened.
void LocalSettings::read()
{
    QFile file(IniPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    recentFiles.clear();
    lastVisitedPaths.clear();
    recentlyAddedNodes.clear();
    applicationFont.reset();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // The key never holds "=", a path may: the value runs to the end of the line, so a model
        // file whose name holds "=" comes back as it was written.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Rejects a line without "=" (-1), with an empty key (0) or with nothing after the sign.
        // "applicationFont=" has its sign at 15 and a size of 16, so 16 >= 16 skips it. Blank
        // lines are warned about too.
        if (equals <= 0 || equals + 1 >= line.size()) {
            Warn();
            continue;
        }
        const QString value = line.mid(equals + 1).trimmed();
        // Keys are matched by prefix, which lets "lastQorbFile[1]" through. A sixth recent file
        // fails the size test, matches no later branch and ends in Warn().
        if (line.startsWith(QLatin1String("lastQorbFile")) && recentFiles.size() < kStoredRecentFiles)
            recentFiles.append(value);
        else if (line.startsWith(QLatin1String("recentlyAddedNode")) && recentlyAddedNodes.size() < kMaxRecentNodes)
            recentlyAddedNodes.append(value);
        else if (line.startsWith(QLatin1String("lastVisitedPath")) && lastVisitedPaths.isEmpty())
            lastVisitedPaths.append(value);
        else if (line.startsWith(QLatin1String("applicationFont")))
            applicationFont = value;
        else
            Warn();
    }
}

// Builds the complete text in memory and hands it over in one piece. Every failure returns false;
// the boxes appear only with a parent.
bool LocalSettings::write(QWidget* parent)
{
    const QString path = IniPath();
    if (!QFileInfo::exists(path))
        lastVisitedPaths = QStringList{QString::fromStdString(GetSampleDataDir())};
    // Written beside the old file and renamed over it only when every write and the close succeeded:
    // a failed write keeps the old settings. A read-only file stays as it is, although the rename
    // could replace it.
    OutputFile file(QFile::encodeName(path).toStdString());
    const QFileInfo info(path);
    if ((info.exists() && !info.isWritable()) || !file.open()) {
        if (parent) {
            const QString text = QCoreApplication::translate(
                                     "QObject", "The location of the model cannot be saved because the file \"%1\" is "
                                                "read-only.  Please make sure it has Write attributes.")
                                     .arg(path);
            ShowCriticalBox(parent, QCoreApplication::translate("QObject", "Meridane"), text,
                            QCoreApplication::translate("QObject", "OK"), QString(), QString(), 1);
        }
        return false;
    }
    VersionInformationObject version;
    QString user = QString::fromStdString(GetCurrentUserName());
    if (user.isEmpty())
        user = QStringLiteral("unknown");
    const QString hashes(68, QLatin1Char('#'));
    QString text;
    QTextStream out(&text);
    out << "##Creator: " << version.productName() << ' ' << version.version() << '\n';
    out << "##For: " << user << '\n';
    out << "##CreationDate: " << QDate::currentDate().toString(Qt::TextDate) << '\n';
    out << "##EndComments\n";
    out << hashes << '\n' << "#\n";
    out << "# Meridane Resource Configuration File Format.\n";
    out << "# The format of this file belongs to the makers of Meridane.\n";
    out << "#\n" << hashes << '\n';
    out << "##EndProlog\n";
    // Numbers in the file start at 1. Recent files beyond the fifth stay in memory and are gone
    // after a restart.
    for (int i = 0; i < recentFiles.size() && i < kStoredRecentFiles; ++i)
        out << "lastQorbFile[" << i + 1 << "]=" << recentFiles[i] << '\n';
    for (int i = 0; i < recentlyAddedNodes.size() && i < kMaxRecentNodes; ++i)
        out << "recentlyAddedNode[" << i + 1 << "]=" << recentlyAddedNodes[i] << '\n';
    // An empty value is left out, because read() would reject such a line with a warning.
    if (!lastVisitedPaths.isEmpty() && !lastVisitedPaths.first().isEmpty())
        out << "lastVisitedPath[1]=" << lastVisitedPaths.first() << '\n';
    if (applicationFont && !applicationFont->isEmpty())
        out << "applicationFont=" << *applicationFont << '\n';
    out.flush();
    const QByteArray bytes = text.toUtf8();
    // commit() runs only after a successful write, so incomplete data does not replace the old
    // file.
    if (file.write(bytes.constData(), static_cast<size_t>(bytes.size())) && file.commit())
        return true;
    const QString reason = QString::fromStdString(file.reason());
    LogPrintf("could not write \"%s\": %s", path.toUtf8().constData(), file.reason().c_str());
    if (parent)
        ShowCriticalBox(parent, QCoreApplication::translate("QObject", "Meridane"),
                        QCoreApplication::translate("QObject", "Could not write \"%1\": %2").arg(path, reason),
                        QCoreApplication::translate("QObject", "OK"), QString(), QString(), 1);
    return false;
}

// Without a main window the parent is null, so a failure shows no box; the result is not passed
// on.
void writeLastContext()
{
    LocalSettings::instance()->write(MainWindow() ? static_cast<QWidget*>(MainWindow()) : nullptr);
}
