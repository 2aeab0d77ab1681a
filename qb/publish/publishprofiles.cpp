// The profile store: records, the add/change/delete rules with the output and script paths, the
// profiles file and the report list file, the naming of per-report files, the publish status and
// the user settings written on exit.
#include "publish/publishprofiles.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "match/querymanager.h"
#include "symfile/modelroots.h"
#include "console/messages.h"
#include "symfile/symimport.h"
#include "symfile/symselection.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The plan id of the current model, read afresh at each call. It is empty without a model or with
// an unset id, and both mean "no plan": addProfile() then leaves the output path where the user
// put it.
QString PlanIdText()
{
    Root* root = CurrentModelRoot();
    return root && root->planId ? QString::fromUtf8(root->planId) : QString();
}

QString StorageNodeTypeText()
{
    Root* root = CurrentModelRoot();
    return root && root->storageNodeType ? QString::fromUtf8(root->storageNodeType) : QString();
}

void Critical(const QString& text)
{
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Makes the folder (one level) when it does not exist; true when it exists afterwards.
bool EnsureFolder(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir())
        return true;
    // mkdir() makes no missing parents and fails when a plain file has that name, so callers with
    // two levels to make must ask for the outer folder first.
    return QDir().mkdir(path);
}

bool HoldsQuote(const QString& text)
{
    return text.contains(QLatin1Char('"'));
}

// The profiles file keeps each value between double quotes on the one line of its profile (a
// description writes its line breaks as backslash and "n"): a quote or a line break in any other
// value would end the value or the line early, losing the profile and reading its rest as another.
bool BreaksProfileLine(const QString& text)
{
    // Descriptions are tested with HoldsQuote() alone, since writeProfileLines() escapes their
    // line breaks; every other field needs this stricter test.
    return HoldsQuote(text) || text.contains(QLatin1Char('\n'));
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "text" compared over the length of value, ignoring case: the StorageNodeType rule.
bool MatchesOverLength(const QString& value, const char* text)
{
    // The value has to be a beginning of the text, not the reverse: "stor" matches "storage", but
    // "storageCover" does not. An empty value matches any text, so callers rule it out first.
    return QString::fromLatin1(text).startsWith(value, Qt::CaseInsensitive);
}

// One line split as script command lines are; false (nothing split) on an unmatched quote.
// Line end and leading blanks cut off; false for a blank or comment line.
bool IsContentLine(QByteArray& line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    qsizetype start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    line = line.mid(start);
    // The blanks are already cut, so an indented "#" starts a comment line too.
    return !line.isEmpty() && line[0] != '#';
}

// Splits the line into words and shrinks the list to the number found. The split works on the
// line's own buffer, so the line must stay alive and unchanged as long as the words are in use.
bool SplitLine(QByteArray& line, std::vector<char*>& words)
{
    // A line of n bytes cannot hold more than n words, so n + 1 slots are enough for a line of any
    // length.
    words.assign(static_cast<size_t>(line.size()) + 1, nullptr);
    int count = 0;
    char badQuote = 0;
    if (!SplitCommandWords(line.data(), &count, words.data(), &badQuote, static_cast<int>(words.size())))
        return false;
    words.resize(static_cast<size_t>(count));
    return true;
}

QString Word(const std::vector<char*>& words, size_t index)
{
    // A word the line does not have reads as a null string, so short lines need no length checks
    // by the callers: the missing fields simply come out empty.
    return index < words.size() ? QString::fromUtf8(words[index]) : QString();
}

// The values of tag-value word pairs: each word equal to a tag takes the next word.
struct TagValues {
    QMap<QString, QString> values;
    QStringList smartGraphs;
    bool has(const char* tag) const { return values.contains(QLatin1String(tag)); }
    QString get(const char* tag) const { return values.value(QLatin1String(tag)); }
};

TagValues CollectTagValues(int count, char** words, const QStringList& tags)
{
    TagValues out;
    // A tag standing last has no word after it and is passed over. When a tag is repeated the last
    // value wins, except for "<smartGraph>", whose values are gathered in their order.
    for (int i = 1; i + 1 < count; ++i) {
        const QString word = QString::fromUtf8(words[i]);
        if (!tags.contains(word))
            continue;
        const QString value = QString::fromUtf8(words[i + 1]);
        if (word == QLatin1String("<smartGraph>")) {
            const QString expanded = ExpandPath(value);
            if (!expanded.isEmpty())
                out.smartGraphs.append(expanded);
        } else {
            out.values[word] = value;
        }
    }
    return out;
}

// A tag the command does not take would be passed over: the profile made or changed without what it
// says (a mistyped "<outputFile>", a field of the other command). The command refuses the line.
bool RefuseUnknownTags(int count, char** words, const QStringList& tags)
{
    for (int i = 1; i < count; i += 2) {
        const QString word = QString::fromUtf8(words[i]);
        if (word.size() < 3 || !word.startsWith(QLatin1Char('<')) || !word.endsWith(QLatin1Char('>')) || tags.contains(word))
            continue;
        ShowUserMessage("%s: Tag %s is not recognized.\n", words[0], words[i]);
        return true;
    }
    return false;
}

bool RefuseQuotes(const QStringList& values)
{
    for (const QString& value : values) {
        if (HoldsQuote(value)) {
            // The profiles file keeps every value between double quotes; one inside would break the line.
            ShowUserMessage("A profile value cannot hold a double quote: %s\n", value.toUtf8().constData());
            return true;
        }
    }
    return false;
}

} // namespace

// The texts start empty but not null. The difference counts in modifyProfile(), where a null
// argument keeps the old field and an empty one replaces it.
PublishProfileRecord::PublishProfileRecord()
    : profileName(QLatin1String("")),
      profileDescription(QLatin1String("")),
      outputFile(QLatin1String("")),
      scriptFile(QLatin1String("")),
      externalProfileName(QLatin1String(""))
{
}

QString PublishProfileRecord::firstSmartGraph() const
{
    return smartGraphs.isEmpty() ? QString(QLatin1String("")) : smartGraphs.front();
}

int PublishFileKindOf(const QString& outputFile)
{
    // The extension is searched for anywhere in the lower-cased path, not just at its end, and the
    // order of the tests decides when several occur: "plan.csv.xml" counts as CSV. A path with
    // none of the three is CSV as well.
    const QString name = outputFile.toLower();
    if (name.contains(QLatin1String(".csv")))
        return kPublishCsv;
    if (name.contains(QLatin1String(".smart")))
        return kPublishSmart;
    if (name.contains(QLatin1String(".xml")))
        return kPublishXml;
    return kPublishCsv;
}

int PublishFileKind(const PublishProfileRecord& record)
{
    return PublishFileKindOf(record.outputFile);
}

PublishProfileManager* PublishProfileManager::instance()
{
    // Created at the first call and never deleted, so it can still be used while other static
    // objects are destroyed at exit.
    static PublishProfileManager* manager = new PublishProfileManager;
    return manager;
}

void PublishProfileManager::resetForTests()
{
    profiles_.clear();
    reportList_.clear();
    publishStatus_ = 0;
    publishing = false;
    currentProfileName = QString();
    loadedReportFiles.clear();
    standalonePublish = false;
    inProgress_.clear();
}

// Names are compared exactly, including case. The caller's record is written only on a match, so
// after false it still holds what it held before; a null record just asks whether the name exists.
bool PublishProfileManager::findProfile(const QString& name, PublishProfileRecord* record) const
{
    for (const PublishProfileRecord& r : profiles_) {
        if (r.profileName == name) {
            if (record)
                *record = r;
            return true;
        }
    }
    return false;
}

// An unknown name gives a default record rather than an error: a caller that must tell the two
// apart has to use findProfile().
PublishProfileRecord PublishProfileManager::getProfile(const QString& name) const
{
    PublishProfileRecord record;
    findProfile(name, &record);
    return record;
}

// Adds a profile to the list in memory only; the caller saves it with writeProfiles().
// readProfiles() also sends each stored line through here, so the refusals and the choice of the
// output folder apply again at every load, for the plan that is current then.
bool PublishProfileManager::addProfile(const QString& name, const QString& description, const QString& outputFile,
                                       const QString& scriptFile, const QStringList& smartGraphs,
                                       const QString& externalProfileName, bool exportFlag)
{
    // Since a taken name is refused, the first of two lines with the same name in the profiles
    // file is the one that is kept.
    if (name.isEmpty() || findProfile(name))
        return false;
    if (HoldsQuote(description))
        return false;
    for (const QString& value : QStringList{name, outputFile, scriptFile, externalProfileName} + smartGraphs)
        if (BreaksProfileLine(value))
            return false;

    QString output;
    const QString planId = PlanIdText();
    if (planId.isEmpty()) {
        output = ExpandPath(outputFile);
    } else {
        // With a plan only the file name of the chosen output counts and its folder is replaced.
        // With a main window, home "/opt/q/a/b" and plan "P7", "/tmp/kpi.csv" becomes
        // "/opt/q/data_store/P7/kpi.csv". Without a main window the file goes beside the model
        // file.
        const QString fileName = QFileInfo(QDir::fromNativeSeparators(outputFile)).fileName();
        if (MainWindow()) {
            const QString qorbHome = QString::fromStdString(GetQorbHomeDir());
            const QString base = QDir::cleanPath(qorbHome + QStringLiteral("/../../data_store"));
            const QString planDir = QDir::cleanPath(base + QLatin1Char('/') + planId);
            // The PlanId names one folder under the data store, never a path.
            bool made = IsPlanIdFolderName(planId.toUtf8().constData()) && EnsureFolder(base) && EnsureFolder(planDir);
            // Tested after the folders are made. A plan folder that does not lie under the data
            // store is treated like one that could not be made, and the output falls back to the
            // home directory.
            if (made && !PathLiesUnder(planDir.toStdString(), base.toStdString()))
                made = false;
            if (made) {
                output = planDir + QLatin1Char('/') + fileName;
            } else {
                Critical(QObject::tr("Failed to create directory %1 for the output file.  QORBHOME directory will be used.")
                             .arg(planDir));
                LogPrintf("Failed to Publish: Directory \"%s\" cannot be found or created.\n", planDir.toUtf8().constData());
                output = qorbHome + QLatin1Char('/') + fileName;
            }
        } else {
            const QString dir = QDir::cleanPath(QFileInfo(GetModelPath()).absolutePath());
            LogPrintf("TAV server gets output directory from symfile: \"%s\"\n", dir.toUtf8().constData());
            output = dir + QLatin1Char('/') + fileName;
            LogPrintf("TAV server sets outputfile to \"%s\"\n", output.toUtf8().constData());
        }
    }
    output = QDir::fromNativeSeparators(output.trimmed());
    LogPrintf("Set output path for published result to : %s\n", output.toUtf8().constData());

    QString script = ExpandPath(scriptFile);
    // An empty script means the profile has none and must stay empty: the steps below would turn
    // it into a path ending in ".bat". A name without a dot gets that ending, so "run" becomes
    // "run.bat", while "run.sh" is kept.
    if (!script.isEmpty()) {
        const QFileInfo info(script);
        QString fileName = info.fileName();
        if (info.completeSuffix().isEmpty())
            fileName += QStringLiteral(".bat");
        script = QDir::fromNativeSeparators(info.absolutePath() + QLatin1Char('/') + fileName);
    }

    PublishProfileRecord record;
    record.profileName = name;
    record.profileDescription = description;
    record.outputFile = output;
    record.scriptFile = script;
    record.smartGraphs = smartGraphs;
    record.externalProfileName = externalProfileName;
    record.exportFlag = exportFlag;
    profiles_.push_back(record);
    return true;
}

// Changes a profile in memory. All refusals come before the first assignment, so after false the
// profile is as it was. A null text keeps the old field, an empty one clears it; the smart graph
// is the exception, where empty also means keep. The export flag is always set.
bool PublishProfileManager::modifyProfile(const QString& oldName, const QString& newName, const QString& description,
                                          const QString& outputFile, const QString& scriptFile,
                                          const QString& smartGraph, const QString& externalProfileName,
                                          bool exportFlag)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return false;
    PublishProfileRecord* record = nullptr;
    for (PublishProfileRecord& r : profiles_) {
        if (r.profileName == oldName) {
            record = &r;
            break;
        }
    }
    if (!record)
        return false;
    // The profile itself is left out of the comparison, so a change that keeps the name can pass
    // it as both the old and the new one.
    for (const PublishProfileRecord& r : profiles_)
        if (&r != record && r.profileName == newName)
            return false;
    if (HoldsQuote(description))
        return false;
    for (const QString& value : {newName, outputFile, scriptFile, smartGraph, externalProfileName})
        if (BreaksProfileLine(value))
            return false;
    record->profileName = newName;
    if (!description.isNull())
        record->profileDescription = description;
    if (!outputFile.isNull()) {
        // An output chosen anew is written as chosen.
        if (outputFile != record->outputFile)
            record->fileOutputFile.clear();
        // Stored as given, without the folder choice of addProfile(). That is made when the
        // profiles are next read back.
        record->outputFile = outputFile;
    }
    if (!scriptFile.isNull())
        record->scriptFile = scriptFile;
    if (!externalProfileName.isNull())
        record->externalProfileName = externalProfileName;
    record->exportFlag = exportFlag;
    // Only the first report can be exchanged here; further reports of the profile stay in place. A
    // profile that had none gets this one.
    if (!smartGraph.isEmpty()) {
        if (record->smartGraphs.isEmpty()) {
            record->smartGraphs.append(smartGraph);
        } else if (record->smartGraphs.front() != smartGraph) {
            record->smartGraphs.front() = smartGraph;
            // A report chosen anew is written as chosen.
            if (!record->fileSmartGraphs.isEmpty())
                record->fileSmartGraphs.front().clear();
        }
    }
    return true;
}

// Removes the profile from memory only; the caller has to save with writeProfiles(). Names are
// unique in the list, so the loop can stop at the first match, which it must anyway, as the erase
// makes its iterator invalid.
bool PublishProfileManager::deleteProfile(const QString& name)
{
    for (auto it = profiles_.begin(); it != profiles_.end(); ++it) {
        if (it->profileName == name) {
            profiles_.erase(it);
            return true;
        }
    }
    return false;
}

// Saves the whole list, not just the changed profile, so the list has to be complete when this is
// called: the commands run readProfiles() before they change anything. On false the reason has
// been kept in profilesWriteFailure_.
bool PublishProfileManager::writeProfiles(const char* command)
{
    const std::string path = GetProfilesPath(false);
    // Without an installation folder there is no profiles file, and every command reads the store
    // from it afresh: a change that cannot be written is lost at once, so it must not pass as done.
    profilesWriteFailure_.clear();
    if (path.empty()) {
        ReportWriteFailure(command, "tav.profiles", "QORBHOME is not set");
        profilesWriteFailure_ = QObject::tr("Could not write \"%1\": %2")
                                    .arg(QStringLiteral("tav.profiles"), QStringLiteral("QORBHOME is not set"));
        return false;
    }
    // Written whole through a temporary file: a failed write leaves the previous profiles in place,
    // and the caller hears of it (every command reloads the file, so a change not written is lost).
    std::string reason;
    if (WriteWholeFile(command, path, [this](FILE* out) { return writeProfileLines(out); }, &reason))
        return true;
    // The windows have no console: they tell the user this text.
    profilesWriteFailure_ =
        QObject::tr("Could not write \"%1\": %2").arg(QString::fromStdString(path), QString::fromStdString(reason));
    return false;
}

// Writes one "addprofile" line per profile. readProfiles() picks the values by position, not by
// tag, so the order here is part of the file format: name at word 2, description 4, output 6,
// script 8, export 10, external profile 12, and reports at 14, 16 and so on. A new field put in
// between would shift all the later ones.
bool PublishProfileManager::writeProfileLines(FILE* out) const
{
    for (const PublishProfileRecord& r : profiles_) {
        QString description = r.profileDescription;
        description.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        QString line = QStringLiteral("addprofile <profileName> ") + Quoted(r.profileName) +
                       QStringLiteral(" <profileDescription> ") + Quoted(description) +
                       QStringLiteral(" <outputFile> ") + Quoted(QDir::fromNativeSeparators(r.fileOutputFile.isEmpty() ? r.outputFile : r.fileOutputFile)) +
                       QStringLiteral(" <scriptFile> ") + Quoted(QDir::fromNativeSeparators(r.scriptFile)) +
                       QStringLiteral(" <export> ") +
                       Quoted(r.exportFlag ? QStringLiteral("Yes") : QStringLiteral("No")) +
                       QStringLiteral(" <externalProfileName> ") + Quoted(r.externalProfileName);
        for (qsizetype i = 0; i < r.smartGraphs.size(); ++i) {
            // The name from the file is preferred to the exchanged one, so saving under one
            // storage type does not fix its report variant in the file. value() gives an empty
            // text when the list is shorter, and the report's own name is then written.
            const QString stored = r.fileSmartGraphs.value(i);
            line += QStringLiteral(" <smartGraph> ") + Quoted(stored.isEmpty() ? r.smartGraphs[i] : stored);
        }
        line += QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        // A short write ends the work with false, which makes the whole save fail instead of
        // leaving a list with profiles cut off.
        if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) !=
            static_cast<size_t>(bytes.size()))
            return false;
    }
    return true;
}

// Replaces the list in memory with the contents of the profiles file; changes not saved are
// dropped. A file that cannot be opened leaves the list empty.
void PublishProfileManager::readProfiles()
{
    const std::string path = GetProfilesPath(true);
    QFile file(QString::fromStdString(path));
    const bool open = !path.empty() && file.open(QIODevice::ReadOnly);
    profiles_.clear();
    const QString storageType = StorageNodeTypeText();
    // Report names are exchanged only for a storage type that is set and is not "storage" or a
    // beginning of it. "storageCover" passes this test, "stor" does not.
    const bool variants = !storageType.isEmpty() && !MatchesOverLength(storageType, "storage");
    if (variants)
        readReportList();
    if (!open)
        return;
    // Lines of any length are read and blank lines skipped: stopping there would lose every later
    // profile at the next save.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (!IsContentLine(line))
            continue;
        std::vector<char*> words;
        if (!SplitLine(line, words) || words.empty())
            continue;
        QStringList graphs;
        QStringList swapped;
        // Word 14 is the first report value, so a line needs at least 15 words to name one. The
        // words between the values are the tags and are stepped over.
        if (std::strcmp(words[0], "addprofile") == 0 && words.size() >= 15) {
            for (size_t i = 14; i < words.size(); i += 2) {
                const QString stored = Word(words, i);
                QString graph = stored;
                if (variants) {
                    // One past the last slash: for "rep/Weekly.smt" the cut is 4, giving "rep/"
                    // and "Weekly.smt". Without a slash it is 0, and the whole text is the name.
                    // The report list is looked up by name alone and the folder is put back in
                    // front.
                    const qsizetype cut = graph.lastIndexOf(QLatin1Char('/')) + 1;
                    const QString dir = graph.left(cut);
                    const QString name = graph.mid(cut);
                    auto found = reportList_.constFind(name);
                    if (found != reportList_.constEnd()) {
                        // The order of the two tests matters. "storageCover" is a beginning of
                        // both texts and has to take the first variant; the full
                        // "storageCoverLocal" fails the first test and reaches the second. A type
                        // matching neither keeps the stored name.
                        if (MatchesOverLength(storageType, "storageCover"))
                            graph = dir + found->value(0);
                        else if (MatchesOverLength(storageType, "storageCoverLocal"))
                            graph = dir + found->value(1);
                    }
                }
                graphs.append(graph);
                // Kept in step with the reports by index; an empty entry means that the name was
                // not exchanged.
                swapped.append(graph == stored ? QString() : stored);
            }
        }
        if (!addProfile(Word(words, 2), Word(words, 4), Word(words, 6), Word(words, 8), graphs, Word(words, 12),
                        Word(words, 10) == QLatin1String("Yes")))
            continue;
        PublishProfileRecord& added = profiles_.back();
        if (std::any_of(swapped.cbegin(), swapped.cend(), [](const QString& name) { return !name.isEmpty(); }))
            added.fileSmartGraphs = swapped;
        // addProfile() may have moved the output into the folder of the current plan. The text of
        // the file is kept aside so that the next save writes it back, and a later load under
        // another plan starts again from the user's own path.
        if (added.outputFile != Word(words, 6))
            added.fileOutputFile = Word(words, 6);
    }
}

// Fills the map from a report name to its two variants: entry 0 for "storageCover", entry 1 for
// "storageCoverLocal". The former map is cleared only once the file is open, so a missing file
// leaves it as it was.
void PublishProfileManager::readReportList()
{
    const std::string home = GetQorbHomeDir();
    if (home.empty())
        return;
    const QString path = QDir::fromNativeSeparators(QString::fromStdString(home) + QStringLiteral("/tavReportList.txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowUserMessage("File \"%s\" not found !\n", path.toUtf8().constData());
        return;
    }
    reportList_.clear();
    while (!file.atEnd()) {
        // A line longer than 2047 characters ends the reading; one of 2047 and its line end are read
        // whole (a read of 2048 bytes would take it for a longer one and lose the lines after it).
        QByteArray line = file.readLine(2050);
        qsizetype length = line.size();
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            --length;
        if (length > 2047)
            break;
        if (!IsContentLine(line))
            continue;
        std::vector<char*> words;
        if (!SplitLine(line, words) || words.empty() || std::strcmp(words[0], "<orig>") != 0)
            continue;
        const QString name = QDir::fromNativeSeparators(Word(words, 1));
        // The first line for a report name wins; later ones are ignored.
        if (name.isEmpty() || reportList_.contains(name))
            continue;
        // The tags count only at their fixed places, words 2 and 4. A variant that is not given
        // falls back to the report's own name, so looking it up changes nothing.
        const QString cover = Word(words, 2) == QLatin1String("<storageCover>") && words.size() > 3
                                  ? QDir::fromNativeSeparators(Word(words, 3))
                                  : name;
        const QString coverLocal = Word(words, 4) == QLatin1String("<storageCoverLocal>") && words.size() > 5
                                       ? QDir::fromNativeSeparators(Word(words, 5))
                                       : name;
        reportList_.insert(name, QStringList{cover, coverLocal});
    }
}

int PublishProfileManager::execAddProfile(int count, char** words)
{
    const QStringList tags{QStringLiteral("<profileName>"), QStringLiteral("<profileDescription>"),
                           QStringLiteral("<outputFile>"), QStringLiteral("<scriptFile>"),
                           QStringLiteral("<smartGraph>"), QStringLiteral("<export>"),
                           QStringLiteral("<externalProfileName>")};
    if (RefuseUnknownTags(count, words, tags))
        return CommandFailure();
    const TagValues v = CollectTagValues(count, words, tags);
    const QString name = v.get("<profileName>").trimmed();
    const QString description = v.get("<profileDescription>");
    const QString output = v.get("<outputFile>").trimmed();
    const QString script = ExpandPath(v.get("<scriptFile>"));
    const bool exportFlag = v.get("<export>") == QLatin1String("Yes");
    const QString external = v.get("<externalProfileName>").trimmed();
    if (name.isEmpty() || output.isEmpty() || v.smartGraphs.isEmpty()) {
        ShowUserMessage("Please enter data for the mandatory fields \n");
        return CommandFailure();
    }
    if (RefuseQuotes(QStringList{name, description, output, script, external} + v.smartGraphs))
        return CommandFailure();
    // The list is read just before the change because writeProfiles() writes all of it: profiles
    // saved by another run since the last load would otherwise be overwritten.
    readProfiles();
    if (addProfile(name, description, output, script, v.smartGraphs, external, exportFlag)) {
        if (!writeProfiles("addprofile"))
            return WriteFailureResult();
        return 1;
    }
    if (findProfile(name))
        ShowUserMessage("Profile name \"%s\" already exists.\n", name.toUtf8().constData());
    return CommandFailure();
}

// The new name is needed in every call, also when just another field changes; the old name is then
// given twice. The remaining fields are optional.
int PublishProfileManager::execChangeProfile(int count, char** words)
{
    const QStringList tags{QStringLiteral("<oldProfileName>"), QStringLiteral("<newProfileName>"),
                           QStringLiteral("<newProfileDescription>"), QStringLiteral("<newProfileOutputFile>"),
                           QStringLiteral("<newProfileScript>"), QStringLiteral("<newSmartGraphToPublish>"),
                           QStringLiteral("<newExport>"), QStringLiteral("<newExternalProfileName>")};
    if (RefuseUnknownTags(count, words, tags))
        return CommandFailure();
    const TagValues v = CollectTagValues(count, words, tags);
    const QString oldName = v.get("<oldProfileName>");
    const QString newName = v.get("<newProfileName>").trimmed();
    // Fields the command does not name stay null, so the profile keeps them.
    const QString description = v.has("<newProfileDescription>") ? v.get("<newProfileDescription>") : QString();
    const QString output = v.has("<newProfileOutputFile>") ? v.get("<newProfileOutputFile>") : QString();
    const QString script = v.has("<newProfileScript>") ? v.get("<newProfileScript>") : QString();
    const QString graph = v.get("<newSmartGraphToPublish>");
    const QString external =
        v.has("<newExternalProfileName>") ? v.get("<newExternalProfileName>").trimmed() : QString();
    if (RefuseQuotes({newName, description, output, script, graph, external}))
        return CommandFailure();
    readProfiles();
    PublishProfileRecord current;
    const bool exists = findProfile(oldName, &current);
    // Without the tag the flag of the stored profile is passed on, because modifyProfile() has no
    // "keep" value for it. This is why the profile is looked up first. With the tag, anything but
    // "Yes" switches the export off.
    const bool exportFlag = v.has("<newExport>") ? v.get("<newExport>") == QLatin1String("Yes") : current.exportFlag;
    if (modifyProfile(oldName, newName, description, output, script, graph, external, exportFlag)) {
        if (!writeProfiles("changeprofile"))
            return WriteFailureResult();
        return 1;
    }
    if (newName.isEmpty())
        ShowUserMessage("New Profile name cannot be empty");
    else if (!exists)
        ShowUserMessage("Profile name \"%s\" does not exist.\n", oldName.toUtf8().constData());
    else
        ShowUserMessage("Profile name \"%s\" already exists.\n", newName.toUtf8().constData());
    return CommandFailure();
}

// The closing slash is kept, so a file name can be appended directly: "C:/out/plan.csv" gives
// "C:/out/". Only forward slashes count, so the path has to be converted before.
QString PublishProfileManager::directoryOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash + 1);
}

// Names the file of one report: folder of the output path, report name up to its first dot,
// "_Temp" if temporary, and the extension of the kind. "C:/out/plan.csv" with report
// "D:\rep\Weekly.v2.smart" as a temporary CSV gives "C:/out/Weekly_Temp.csv".
QString PublishProfileManager::publishFileName(const QString& path, const QString& reportFile, int kind,
                                               bool temporary)
{
    // Profiles written on Windows name their report files with backslashes.
    QString base = QString(reportFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    base = base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.')));
    const char* extension = kind == kPublishSmart ? ".smt" : kind == kPublishXml ? ".xml" : ".csv";
    return directoryOf(path) + base + (temporary ? QStringLiteral("_Temp") : QString()) + QLatin1String(extension);
}

bool PublishProfileManager::hasPlanId()
{
    return !PlanIdText().isEmpty();
}

// Stores any status, but only -202, the user's cancel, is reported: always in the log, and in a
// message box when there is a main window to show it.
void PublishProfileManager::setPublishStatus(int status)
{
    publishStatus_ = status;
    if (status != -202)
        return;
    LogPrintf("Publish is canceled by user during uploading to server.");
    if (MainWindow())
        Critical(QObject::tr("The publish request was cancelled."));
}

// Writes the model's user settings to a folder named after its plan under SETTINGSHOME, such as
// "/srv/set/P7/settings.imp.gz" when compressed for plan "P7". Each failure is logged and gives
// false. The folder is made when missing, but SETTINGSHOME itself has to exist.
bool PublishProfileManager::publishUserSettingsOnExit(bool compress)
{
    // The settings are the model's, also when a report query's pattern is shown (Report mode).
    Root* model = ModelQueryManager::instance()->mainRoot();
    if (!model)
        model = CurrentModelRoot();
    const QString home = QString::fromStdString(GetEnvString("SETTINGSHOME"));
    const QString planId = model && model->planId ? QString::fromUtf8(model->planId) : QString();
    if (home.isEmpty()) {
        LogPrintf("Failed to PublishUserSettings on exit: Corrupted installation. Settings.imp[.gz] file is not generated.\n");
        return false;
    }
    if (planId.isEmpty()) {
        LogPrintf("Failed to PublishUserSettings on exit: PlanId is empty. Settings.imp[.gz] file is not generated.\n");
        return false;
    }
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(home + QLatin1Char('/') + planId));
    // The PlanId names one folder right under SETTINGSHOME: a path in it is refused, as the import does.
    bool ready = IsPlanIdFolderName(planId.toUtf8().constData()) && EnsureFolder(dir) &&
                 PathLiesUnder(dir.toStdString(), home.toStdString());
    if (!ready) {
        LogPrintf("Failed to publish user settings: Directory \"%s\" cannot be found or created. Settings.imp[.gz] file "
                  "is not generated.\n",
                  dir.toUtf8().constData());
        if (MainWindow())
            Critical(QObject::tr("Failed to publish user settings: directory %1 not found or not created.").arg(dir));
        return false;
    }
    const QString file = QDir::cleanPath(dir + QStringLiteral("/settings.imp") + (compress ? QStringLiteral(".gz") : QString()));
    int error = 0;
    bool written = false;
    Root* shown = CurrentModelRoot();
    if (model != shown) {
        // The writer works on the current model; the display, showing the pattern, is left alone.
        ViewDisplayDetached detached;
        // The order matters: the display is detached before the current model changes, and the
        // shown model is put back before the end of the block attaches the display again.
        // Otherwise the views would meet a model they are not showing.
        SetCurrentModelRoot(model);
        written = SymSaveUserSettings(file.toUtf8().constData(), compress, &error);
        RestoreCurrentModelRoot(shown);
    } else {
        written = SymSaveUserSettings(file.toUtf8().constData(), compress, &error);
    }
    if (written)
        return true;
    LogPrintf("Failed to PublishUserSettings on exit: Could not open the file \"%s\".\n", file.toUtf8().constData());
    // The system's reason is added only when the writer handed back an error number; at 0 there is
    // none to name.
    if (error != 0)
        LogPrintf("could not write \"%s\": %s", file.toUtf8().constData(), SystemReason(error).c_str());
    return false;
}
