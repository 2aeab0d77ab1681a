// The "DE" lines a data editor started as a child process prints to hand a model command file back:
// "DE", a command letter (I: import) and the name of a file in the temporary folder. This is the one
// reader of their format; the GUI's handler (DEUpdateCMH) acts on what it returns.
#pragma once

#include <string>
#include <string_view>

enum class DEMessageKind {
    NotMine,       // the line does not begin with "DE" (upper case)
    Unknown,       // "DE" with another command letter, or none
    Import,        // "DEI" and a file name the folder may hold
    RefusedName,   // "DEI" with an empty name, an absolute one, a '/' or ".." in it, or a NUL
};

struct DEMessage {
    DEMessageKind kind = DEMessageKind::NotMine;
    std::string name;  // the characters after "DEI", unchanged (no trimming)
};

DEMessage ParseDEMessage(std::string_view line);
// True for a name of one file directly in a folder: not empty, not "." and without '/', ".." or NUL.
bool IsPlainTempFileName(std::string_view name);
// The file an import line names: the temporary folder (GetTempFileFolder) and the name; empty for a
// line that is not an import of an acceptable name.
std::string DEFilePathFromMessage(std::string_view line);
