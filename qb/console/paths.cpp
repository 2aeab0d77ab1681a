// Installation and user paths over the environment, path expansion and temporary file names.
#include "console/paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <random>

namespace {

std::string g_logFileName = "tav.log";
std::string g_modelDir;
QString g_modelPath;

std::string Join(const std::string& dir, const char* tail)
{
    // An empty folder stays empty: joined with "/logs" it would name a folder at the root of the
    // file system.
    return dir.empty() ? std::string() : ExpandPathString(dir + tail);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    // Anything stat reaches counts, a folder too; a link whose target is missing does not.
    return ::stat(path.c_str(), &st) == 0;
}

bool DirExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name the shells take for a variable: a letter or "_", then letters, digits and "_".
bool IsVariableName(const char* name)
{
    // The cast matters because isalpha is undefined for negative char values. An empty name fails
    // here, so a lone "$" stays as typed.
    if (!(std::isalpha(static_cast<unsigned char>(*name)) || *name == '_'))
        return false;
    for (const char* c = name + 1; *c; ++c) {
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_'))
            return false;
    }
    return true;
}

} // namespace

// A variable that is unset and one set to nothing look the same to callers.
std::string GetEnvString(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string GetHomeDir()
{
    return GetEnvString("HOME");
}

std::string GetQorbHomeDir()
{
    return GetEnvString("QORBHOME");
}

std::string GetTempDir()
{
    // The first name with a non-empty value wins; with none set the result is empty.
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        std::string value = GetEnvString(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// Works in a fixed order: backslashes, a leading "~/", variables, then the absolute path against
// the working folder. With HOME=/home/u and SET=x, "~\$SET\a.sym" becomes "~/$SET/a.sym", then
// "/home/u/$SET/a.sym", then "/home/u/x/a.sym". The file need not exist.
std::string ExpandPathString(const std::string& path)
{
    if (path.empty())
        return {};
    std::string p = path;
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    // Only "~/" is replaced; "~" alone or "~name/" stays as typed. Backslashes are already turned,
    // so "~\" counts as well.
    if (p.rfind("~/", 0) == 0)
        p = GetHomeDir() + p.substr(1);
    if (p.find('$') != std::string::npos) {
        // Noted before the split, which drops the empty part in front of a leading slash.
        const bool rooted = p[0] == '/';
        std::string joined;
        size_t at = 0;
        // The last part ends at p.size(), which sets at one past it and stops the loop.
        while (at <= p.size()) {
            size_t slash = p.find('/', at);
            if (slash == std::string::npos)
                slash = p.size();
            std::string part = p.substr(at, slash - at);
            at = slash + 1;
            if (part.empty())
                continue;
            // A part that names no variable ("$100 budget.sym", "$(date).csv") is a name as typed:
            // dropped, it sent the file to another folder or made the folder's name the file's.
            if (part[0] == '$') {
                // All that follows "$" in the part is looked up as one name: "$SET.sym" asks for
                // "SET.sym", and when that is not set it stays as typed, since a dot is not
                // allowed in a variable name. A "$" further inside a part is not looked at.
                const char* value = std::getenv(part.c_str() + 1);
                if (value)
                    part = value;
                else if (IsVariableName(part.c_str() + 1))
                    part.clear();
            }
            // An unset or empty variable leaves no part behind: "a/$NONE/b" becomes "a/b".
            if (part.empty())
                continue;
            if (!joined.empty())
                joined += '/';
            joined += part;
        }
        // A relative text may still turn absolute through its first variable: with DIR=/srv,
        // "$DIR/a" joins to "/srv/a".
        p = rooted ? "/" + joined : joined;
    }
    if (p.empty())
        return {};
    return QFileInfo(QString::fromStdString(p)).absoluteFilePath().toStdString();
}

QString ExpandPath(const QString& path)
{
    return QString::fromStdString(ExpandPathString(path.toStdString()));
}

std::string ExpandPathCString(const char* path)
{
    return ExpandPathString(path ? path : "");
}

// The list must end with a null or an empty string, and an empty folder also ends it early.
// Without mustExist the first folder wins and the disk is not looked at.
std::string FindFileInDirs(const char* const* dirs, const char* fileName, bool mustExist)
{
    for (int i = 0; dirs[i] && dirs[i][0]; ++i) {
        std::string candidate = ExpandPathString(std::string(dirs[i]) + "/" + fileName);
        if (!mustExist || FileExists(candidate))
            return candidate;
    }
    return {};
}

std::string GetLogDir()
{
    std::string dir = GetEnvString("QORBLOGDIR");
    // Returned as written; GetLogFilePath has it expanded through FindFileInDirs.
    if (!dir.empty())
        return dir;
    return Join(GetQorbHomeDir(), "/logs");
}

std::string GetLogFilePath(const char* name)
{
    std::string dir = GetLogDir();
    // The array borrows dir's characters, so dir must live until the search returns. An empty dir
    // ends the list at once and the result is empty.
    const char* dirs[] = {dir.c_str(), nullptr};
    return FindFileInDirs(dirs, name, false);
}

std::string GetLogPath()
{
    return GetLogFilePath(g_logFileName.c_str());
}

const char* GetLogFileName()
{
    // The pointer goes into the global string and holds only until SetLogFileName changes it.
    return g_logFileName.c_str();
}

void SetLogFileName(const char* name)
{
    g_logFileName = name ? name : "";
}

std::string GetDispExePath()
{
    return Join(GetQorbHomeDir(), "/bin/DISP.exe");
}

std::string GetVersionFilePath()
{
    return Join(GetQorbHomeDir(), "/.version");
}

std::string GetBuildFilePath()
{
    return Join(GetQorbHomeDir(), "/.build");
}

std::string GetSampleDataDir()
{
    return Join(GetQorbHomeDir(), "/sample_data");
}

std::string GetMapsDir()
{
    std::string sample = GetSampleDataDir();
    return sample.empty() ? std::string() : ExpandPathString(sample + "/maps");
}

std::string GetSplashImagePath()
{
    std::string sample = GetSampleDataDir();
    return sample.empty() ? std::string() : ExpandPathString(sample + "/Splash_Screen_TAV.jpg");
}

std::string GetFindExpPath()
{
    return Join(GetHomeDir(), "/find.exp");
}

std::string GetUserIniPath()
{
    std::string home = GetHomeDir();
    std::string qorb = GetQorbHomeDir();
    // An empty HOME must not end the list before QORBHOME.
    const char* set[3] = {};
    int n = 0;
    for (const char* d : {home.c_str(), qorb.c_str()}) {
        if (d[0])
            set[n++] = d;
    }
    // The file need not exist, so HOME wins whenever it is set and QORBHOME counts only when HOME
    // is empty.
    return FindFileInDirs(set, ".tav.ini", false);
}

std::string GetSmartFilePath()
{
    std::string home = GetHomeDir();
    std::string qorb = GetQorbHomeDir();
    // One slot more than the three folders, so the list keeps the null that FindFileInDirs stops
    // at.
    const char* set[4] = {};
    int n = 0;
    // The working folder is never empty, so there is a path even when both variables are unset.
    for (const char* d : {home.c_str(), qorb.c_str(), "."}) {
        if (d[0])
            set[n++] = d;
    }
    return FindFileInDirs(set, "tav.smart", false);
}

std::string GetProfilesPath(bool mustExist)
{
    std::string qorb = GetQorbHomeDir();
    const char* dirs[] = {qorb.c_str(), nullptr};
    return FindFileInDirs(dirs, "tav.profiles", mustExist);
}

namespace {

// The folder of the temporary files as written (not expanded), ending in '/'.
std::string TempFileFolderText()
{
    // Falls from QORBHOME to HOME, then the temporary folder, then the root, so the text is never
    // empty and back() below is valid.
    std::string dir = GetQorbHomeDir();
    if (dir.empty())
        dir = GetHomeDir();
    if (dir.empty())
        dir = GetTempDir();
    if (dir.empty())
        dir.assign(1, '/');  // not = "/": GCC 12 warns falsely (-Wrestrict) on that assignment here
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

std::string GetTempFileFolder()
{
    std::string dir = ExpandPathString(TempFileFolderText());
    // Expanding a text with a variable joins its parts again without the ending slash, so it is
    // put back here.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// The file is left behind empty, which keeps the name taken; the caller gets the name, not a
// descriptor, and removes the file. An empty result means none was made.
std::string MakeTempFileName(const char* prefix)
{
    const std::string dir = TempFileFolderText();
    // A generator of our own, seeded with the time and the process: the name only has to be new,
    // and the exclusive create below is what makes it ours.
    std::minstd_rand random(static_cast<unsigned>(
        std::chrono::system_clock::now().time_since_epoch().count() ^ (static_cast<long long>(getpid()) << 16)));
    std::uniform_int_distribution<int> digits(0, 999999999);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[512];
        std::snprintf(name, sizeof name, "%s%09d", prefix ? prefix : "", digits(random));
        std::string path = dir + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return ExpandPathString(path);
        }
        // Only a name already taken is worth another number; an error such as a missing folder
        // would come back on each attempt.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void SetModelPath(const QString& path)
{
    g_modelPath = QDir::fromNativeSeparators(path);
}

QString GetModelPath()
{
    return g_modelPath;
}

const char* GetModelDir()
{
    // Valid until SetModelDir or InitModelDir changes the string.
    return g_modelDir.c_str();
}

void SetModelDir(const char* dir)
{
    g_modelDir = dir ? dir : "";
}

void InitModelDir()
{
    // A folder set earlier is kept, so SetModelDir may run before this.
    if (!g_modelDir.empty())
        return;
    std::string qorb = GetQorbHomeDir();
    std::string candidate = qorb.empty() ? QDir::currentPath().toStdString() : qorb + "/reports/integration";
    // When the folder is missing the global stays empty, and a later call looks again.
    if (DirExists(candidate))
        g_modelDir = QDir::fromNativeSeparators(QString::fromStdString(candidate)).toStdString();
}
