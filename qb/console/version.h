// The texts that identify the running program: product name, version, edition and build number,
// the latter read from the installation's version and build files.
#pragma once

#include <QtCore/QString>

class VersionInformationObject {
public:
    // Reads the installation's "/.version" and "/.build" files.
    VersionInformationObject();
    // Reads the two files at the given paths.
    VersionInformationObject(const QString& versionFilePath, const QString& buildFilePath);
    virtual ~VersionInformationObject();

    QString version() const { return version_; }
    QString productName() const { return productName_; }
    QString fileDate() const { return fileDate_; }
    QString edition() const { return edition_; }
    QString status() const { return status_; }
    QString buildNumber() const { return buildNumber_; }

private:
    void Read(const QString& versionFilePath, const QString& buildFilePath);

    QString productName_ = QStringLiteral("Meridane");
    QString fileDate_;
    QString edition_ = QStringLiteral("FULL");
    QString status_ = QStringLiteral("Successful");
    QString unnamed_;
    QString version_ = QStringLiteral("12.2");
    QString buildNumber_;
};
