// The two publish words of post-publish scripts: "xrn_publish" and "dorv_xrn_publish" hand the
// published model to the ERP side, through the ERP file uploader (a Java program whose settings
// are read from the installation's FileUploader_TAV.bat) or, in an ERP-driven flow ("-xrnflow"),
// through the connector batch of that flow. Both children get the publish run's variables as
// separate arguments, never through a shell.
#pragma once

#include "script/scriptrunner.h"

#include <QtCore/QStringList>

// The uploader's main class (a constant of the ERP installation).
inline constexpr const char* kUploaderMainClass = "com.qem.fileupload.TavFileUploader";

// The uploader's exit status as an 8-bit process status: the cancel code -202 arrives as 54.
inline constexpr int kUploadCancelledStatus = -202;
int UploaderExitCode(int processStatus);

// The value of a publish variable as one argument: a value enclosed in one pair of double quotes
// (the run quotes the package and scenario names for a command line) loses them.
QString PublishArgument(const ScriptVariables* variables, const char* name);

// The uploader's program and arguments from the common directory's batch file and the variables
// (java of the batch file's JAVA_HOME, else the environment's; then -cp, the class path, the main
// class, the message path, type, publish directory, plan id, with withScenario the scenario name,
// the model file and the package name). False with a message when the batch file cannot be read
// or lacks the class path or the message path; sets JAVA_HOME when the file names one.
bool BuildUploaderCommand(const QString& commonDir, const ScriptVariables* variables, bool withScenario,
                          QStringList* command);

// Runs the uploader and waits for it; its exit code goes to the publish status. True when it ran
// and returned 0.
bool ExecXRNPublish(const QString& commonDir, const ScriptVariables* variables, bool withScenario);

// The connector batch of an ERP-driven flow: QEM_COMMON/../tav/bin/run_connector_for_flow.bat with
// plan id, package name, publish directory and input XML directory as arguments, its output appended
// to logDir/post_publish.log. A non-zero code goes to the publish status during a publish run, else
// to the script's failure message. The code.
int RunConnectorForFlow(const QString& commonDir, const ScriptVariables* variables, int lineNumber,
                        const char* scriptName);

// The words themselves: what a script line "xrn_publish"/"dorv_xrn_publish" does. False when the
// line counts as an error of the script.
bool RunXrnPublishWord(const ScriptVariables* variables, int lineNumber, const char* scriptName);
bool RunDorvXrnPublishWord(const ScriptVariables* variables);

// A failing child's code: handed to the publish status while a publish run is in progress,
// otherwise shown as the script line's failure ("the command … fails with return code …").
void ReportScriptCommandFailure(int code, const QString& command, int lineNumber, const char* scriptName);
