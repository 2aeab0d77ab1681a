// Installation and user paths: the environment variables tav_ui reads for its installation, the
// user's files, the log and temporary files, the expansion of user-written paths and the model path.
#pragma once

#include <QtCore/QString>

#include <string>

// The variable's value; empty when unset.
std::string GetEnvString(const char* name);
std::string GetHomeDir();     // HOME
std::string GetQorbHomeDir(); // QORBHOME
// The first of TMPDIR, TMP, TEMP that is set and not empty; empty when none is.
std::string GetTempDir();

// A user-written path made usable: backslashes become "/", a leading "~/" becomes HOME, every part
// beginning with "$" becomes the value of the variable it names (a part naming an unset variable is
// dropped), and the outcome is made absolute. Empty in, empty out.
QString ExpandPath(const QString& path);
std::string ExpandPathString(const std::string& path);
std::string ExpandPathCString(const char* path);

// The expanded absolute path of fileName in the first non-empty folder of dirs (ended by an empty
// entry or null) that, when mustExist holds, contains the file; empty when none qualifies.
std::string FindFileInDirs(const char* const* dirs, const char* fileName, bool mustExist);

// QORBLOGDIR when set and not empty, else QORBHOME + "/logs" expanded, else empty.
std::string GetLogDir();
// name in the log folder (existence not required); empty without a log folder.
std::string GetLogFilePath(const char* name);
// GetLogFilePath of the log file name.
std::string GetLogPath();
// The log file name ("tav.log" unless the command line changed it).
const char* GetLogFileName();
void SetLogFileName(const char* name);

// Installation files under QORBHOME, expanded; empty when QORBHOME is not set.
std::string GetDispExePath();    // "/bin/DISP.exe"
std::string GetVersionFilePath(); // "/.version"
std::string GetBuildFilePath();   // "/.build"
std::string GetSampleDataDir();   // "/sample_data"
std::string GetMapsDir();         // sample data + "/maps"
std::string GetSplashImagePath(); // sample data + "/Splash_Screen_TAV.jpg"
// HOME + "/find.exp", expanded; empty when HOME is not set.
std::string GetFindExpPath();
// ".tav.ini" in the first of HOME, QORBHOME that is set (existence not required).
std::string GetUserIniPath();
// "tav.smart" in the first of HOME, QORBHOME, the current folder that is set.
std::string GetSmartFilePath();
// "tav.profiles" in QORBHOME, with or without the existence test.
std::string GetProfilesPath(bool mustExist);

// Creates a new empty file named prefix followed by nine random digits ("%s%09d") in the first set
// folder of QORBHOME, HOME, GetTempDir() (else "/"), and returns its expanded absolute path. The
// file is made with an exclusive create, so no other process can hold or take the name in between;
// up to 1000 names are tried. Empty when no file could be made.
std::string MakeTempFileName(const char* prefix);
// The folder MakeTempFileName makes its files in, expanded and ending in "/"; nothing is created.
std::string GetTempFileFolder();

// The current model's path (separators converted to "/").
void SetModelPath(const QString& path);
QString GetModelPath();

// The model folder: empty until InitModelDir sets it; changed later by the view options and the
// model command file.
const char* GetModelDir();
void SetModelDir(const char* dir);
// When the model folder is empty: QORBHOME + "/reports/integration" when QORBHOME is set, else the
// current folder, taken only when that folder exists.
void InitModelDir();
