// Version information read from the installation's version and build files.
#include "console/version.h"

#include "console/log.h"
#include "console/paths.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// The first line of a file, at most 255 characters, without its line end.
bool ReadFirstLine(const QString& path, QString* line)
{
    QFile file(path);
    // On failure *line keeps its value, and the callers then leave their fields alone.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readLine(256);
    // The loop takes off both characters of a "\r\n" ending.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromUtf8(bytes);
    return true;
}

} // namespace

VersionInformationObject::VersionInformationObject()
{
    Read(QString::fromStdString(GetVersionFilePath()), QString::fromStdString(GetBuildFilePath()));
}

VersionInformationObject::VersionInformationObject(const QString& versionFilePath, const QString& buildFilePath)
{
    Read(versionFilePath, buildFilePath);
}

VersionInformationObject::~VersionInformationObject() = default;

// Fields change only where a file supplies a value; otherwise the defaults from the class stay.
// The two files are handled independently, so a missing version file does not keep the build
// number from being read.
void VersionInformationObject::Read(const QString& versionFilePath, const QString& buildFilePath)
{
    QFileInfo versionInfo(versionFilePath);
    if (!versionInfo.exists()) {
        LogPrintf("Did not find the version information source file: %s!", versionFilePath.toUtf8().constData());
    } else {
        // Not every file system records a creation time; the modification time stands in for it.
        QDateTime created = versionInfo.birthTime();
        if (!created.isValid())
            created = versionInfo.lastModified();
        // Set as soon as the file exists, even if its first line turns out to be unusable.
        fileDate_ = created.date().toString();
        QString line;
        if (ReadFirstLine(versionFilePath, &line)) {
            // The split is at the first "=": "PRO=13.0 beta" gives edition "PRO" and version "13.0
            // beta", and a further "=" would stay in the version.
            qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                edition_ = line.left(eq);
                version_ = line.mid(eq + 1);
            }
        }
    }
    if (!QFileInfo::exists(buildFilePath)) {
        LogPrintf("Did not find the build number information source file: %s!", buildFilePath.toUtf8().constData());
        return;
    }
    QString line;
    if (ReadFirstLine(buildFilePath, &line)) {
        qsizetype eq = line.indexOf(QLatin1Char('='));
        // The word before "=" is not checked: "build=1234" gives "1234", as would any other word
        // there.
        if (eq >= 0)
            buildNumber_ = line.mid(eq + 1);
    }
}
