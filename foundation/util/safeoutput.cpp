// SafeOutputFile: the temporary name, the copy for appending, the rename and the clean-up.
#include "foundation/util/safeoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The mode a newly created file gets under the process's umask (mkstemp makes it 0600).
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}
}  // namespace

std::string CouldNotWriteMessage(const std::string& path)
{
    return "Could not write: " + path;
}

std::string CouldNotWriteMessage(const std::string& path, int error)
{
    return error == 0 ? CouldNotWriteMessage(path) : CouldNotWriteMessage(path) + ": " + std::strerror(error);
}

SafeOutputFile::SafeOutputFile(const std::string& path, bool keepContents) : path(path), target(path)
{
    errno = 0;
    Make(keepContents);
    if (!ready)
        makeError = errno != 0 ? errno : EIO;
}

void SafeOutputFile::Make(bool keepContents)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) {
            // No file can be written in the place of a folder.
            errno = EISDIR;
            return;
        }
        if (!fs::is_regular_file(status)) {
            // A device or a pipe: nothing to rename over, and its folder is no place for files.
            inPlace = true;
            writePath = path;
            ready = true;
            return;
        }
        const fs::path resolved = fs::canonical(path, error);
        if (!error)
            target = resolved.string();
    }
    std::vector<char> name(target.begin(), target.end());
    for (const char c : std::string(".tmpXXXXXX"))
        name.push_back(c);
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return;
    pending = true;
    writePath = name.data();
    // A file put in place of another keeps that one's permissions; a new one gets the usual ones.
    struct stat existing {};
    const mode_t mode = fs::is_regular_file(status) && stat(target.c_str(), &existing) == 0
                            ? static_cast<mode_t>(existing.st_mode & 07777)
                            : NewFileMode();
    const bool moded = fchmod(fd, mode) == 0;
    close(fd);
    if (!moded)
        return;
    if (keepContents && fs::is_regular_file(status)) {
        fs::copy_file(target, writePath, fs::copy_options::overwrite_existing, error);
        if (error) {
            errno = error.value();
            return;
        }
    }
    ready = true;
}

SafeOutputFile::~SafeOutputFile()
{
    Discard();
}

bool SafeOutputFile::Commit()
{
    if (inPlace)
        return true;
    if (!pending)
        return false;
    if (std::rename(writePath.c_str(), target.c_str()) != 0) {
        const int error = errno;  // the rename's reason, for the caller's message
        Discard();
        errno = error;
        return false;
    }
    pending = false;
    return true;
}

void SafeOutputFile::Discard()
{
    if (pending)
        std::remove(writePath.c_str());
    pending = false;
}

std::string WriteWholeText(const std::string& path, const std::string& text, bool* made)
{
    errno = 0;
    SafeOutputFile file(path, false);
    if (made)
        *made = file.Ready();
    if (!file.Ready())
        return std::strerror(errno != 0 ? errno : EIO);
    FILE* stream = std::fopen(file.WritePath().c_str(), "wb");
    if (!stream) {
        const int error = errno;
        file.Discard();
        return std::strerror(error);
    }
    int error = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size())
        error = errno != 0 ? errno : EIO;
    if (std::fflush(stream) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (std::fclose(stream) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        file.Discard();
        return std::strerror(error);
    }
    errno = 0;
    if (!file.Commit())
        return std::strerror(errno != 0 ? errno : EIO);
    return std::string();
}
