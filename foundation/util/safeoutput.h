// SafeOutputFile: an output file that appears whole or not at all. It is written under a
// temporary name beside the file (beside its link's target for a symbolic link) and renamed over
// it once complete; devices and other files that are not regular files are written in place.
#pragma once

#include <string>

class SafeOutputFile {
public:
    // keepContents: the temporary file starts as a copy of the existing file, for appending.
    SafeOutputFile(const std::string& path, bool keepContents);
    ~SafeOutputFile();  // a file not committed is discarded
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // False when the temporary file could not be made (a missing folder, no permission) or the path
    // is a folder.
    bool Ready() const { return ready; }
    // Why the file could not be made (an errno value), or 0 when it is ready.
    int Error() const { return makeError; }
    const std::string& Path() const { return path; }
    // Where the writer opens the file: the temporary name, or the path itself when in place.
    const std::string& WritePath() const { return writePath; }

    // Puts the written file in place; false when that failed (the temporary file is then gone, and
    // errno tells why).
    bool Commit();
    // Removes the temporary file; a file written in place stays as it is.
    void Discard();

private:
    void Make(bool keepContents);

    std::string path;
    std::string target;  // the file the rename replaces: the path, or its link's target
    std::string writePath;
    bool ready = false;
    int makeError = 0;
    bool inPlace = false;
    bool pending = false;  // a temporary file exists and is neither committed nor discarded
};

// The message of a failed write or commit: "Could not write: <path>", followed by ": " and the
// system's reason ("No space left on device") when error (an errno value) is not 0.
std::string CouldNotWriteMessage(const std::string& path);
std::string CouldNotWriteMessage(const std::string& path, int error);

// Writes the text as the whole file through a SafeOutputFile. Empty when it is in place, else the
// system's reason ("No space left on device"); made tells whether the file could be made at all.
std::string WriteWholeText(const std::string& path, const std::string& text, bool* made = nullptr);
