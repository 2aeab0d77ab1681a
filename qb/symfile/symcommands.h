// The file commands of the script command set: "symloadfile", "symsave" and "import", whose bodies
// live here with the reader and writer they drive.
#pragma once

// Installs the bodies of the file commands and the crash save's writer; called by InitModelEngine.
void RegisterSymfileScriptCommands();

// The bodies (argv[0] is the keyword). 1 on success; a failure gives -1 under "-xrnflow", else 1
// ("import" gives 0 when the reader failed).
int ExecSymLoadFile(int argc, char** argv);
int ExecSymSave(int argc, char** argv);
int ExecImport(int argc, char** argv);

// The current model root; an empty untitled model is made when none exists yet.
struct Root;
Root* CurrentOrNewModelRoot();
