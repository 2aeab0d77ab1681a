// The script runner: runs a script file of script commands line by line (comments, operating-system
// lines, nested scripts, the special words "exit" and "solve"), looks commands up in the script
// command table, checks their argument counts, expands variables and reports every error with its
// line number as a critical message. Also the start-up script and the script home.
#pragma once

#include <QtCore/QString>

#include <cstdio>

#include <list>
#include <map>
#include <string>

// The variable table of a run (names without "$"); the runner only reads it.
using ScriptVariables = std::map<std::string, std::string>;

struct DbgCommand;

constexpr int kScriptErrorLimit = 10;
// Scripts included with "<" nest at most this deep.
constexpr int kMaxScriptDepth = 10;

// Runs the script; true when it was read to its end without an error. inScenario allows only
// comments, "!" lines and "<" lines. A null table counts as an empty one.
bool ExecMacro(const char* path, bool inScenario, const ScriptVariables* variables);
// ExecMacro with an empty table.
bool RunMacro(const char* path, bool inScenario);
// The main window's menu buttons: the script bound to the button, result dropped.
void RunMenuButtonMacro(const char* path);

// Every "$name" (letters, digits, "_") is replaced once, in one pass, by that variable's value from
// the table, else from the environment; unknown names stay. With quoteTableValues the table's
// values are inserted shell-quoted (they come from publish profiles and ERP data).
QString ExpandScriptVariables(const QString& text, const ScriptVariables* variables, bool quoteTableValues = false);
// A text quoted for the POSIX shell: in single quotes, each single quote written as '\''.
std::string ShellQuote(const std::string& text);
// The command line with every reference to a table variable replaced by a reference to the
// environment variable of the same name, written for where it stands (bare, in double or in single
// quotes); environment receives those variables' values. The values never enter the line, so a
// value holding quotes, "$(...)" or backquotes cannot change what the shell runs.
QString BindScriptVariables(const QString& text, const ScriptVariables* variables, ScriptVariables* environment);
// Runs the command through the shell with the table variables it names handed over in the child's
// environment (BindScriptVariables); a non-zero return code is reported with the line number, the
// script name and the command as expanded (values quoted). The return code (-1 when no shell could
// be started, 128 plus the signal when the shell was killed).
int RunScriptSystemCommand(const QString& command, const ScriptVariables* variables, int lineNumber,
                           const char* scriptName);
// Each argument word beginning with "$" becomes the environment variable it names (the name ends at
// the first "/" or backslash, the rest of the word is kept). False with the name in undefinedName
// when a variable is not set; the new words live in storage.
bool ExpandArgumentEnvVars(int count, char** words, std::string* undefinedName, std::list<std::string>& storage);
// The script command table's row with that keyword (case-sensitive), or null.
const DbgCommand* FindScriptCommand(const char* keyword);
// False when errors is above the limit; at the limit "Too many errors." is shown.
bool CheckScriptErrorLimit(int errors, int limit);

// The value of QORB_MACRO_HOME when set, else HOME, else null.
const char* GetMacroHome();
// Runs "qorb.startup" from the first of QORB_MACRO_HOME, HOME, QORBHOME that holds one.
void RunStartupMacro();

// Installs the bodies of the script rows this library serves ("modelprofile", "showlonelynodes",
// "addmenubutton", "removemenubutton", "setlanguage"); called by InitModelEngine.
void RegisterScriptRunnerCommands();

// Writes "<name>\t<class>" for every node of the model (inside blocks too) that has no arc in or
// out, arcs through blocks counted.
void PrintNodeNamesAndTypes(FILE* stream);
