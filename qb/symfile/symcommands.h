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

class GDisplayWidget;
class LoadFileManager;
struct Root;

// The one model load, of "symloadfile" and of the main window's open: the load prologue over the
// current model, a new root in its place with the model's tables reset, the model path, the reader,
// the settings import (logged "<caller>: local settings file found and imported."), the selection
// cleared, the load epilogue, the model shown and profiled, the window title. The file kind is the
// caller's. True when the reader read the whole file.
bool LoadModelFile(GDisplayWidget* display, LoadFileManager* manager, const char* name, const char* caller);

// The name of the model file LoadModelFile is reading into its new root, or null: the model in
// memory is then only the part read so far, and the file itself is whole (the crash save leaves it
// and an earlier crash save alone).
const char* ModelFileBeingRead();

// "symloadfile"'s load of a named file (expanded): the file kind from its compression and name, then
// LoadModelFile. 1 when the file was read whole, 0 when the reader stopped early (the model is what
// it read), -1 when it could not be opened ("Could not open \"%s\"\n" with the name as given, the
// model unchanged).
int LoadModelFromFile(const char* typed, const char* caller);

// The current model root; an empty untitled model is made when none exists yet.
Root* CurrentOrNewModelRoot();
