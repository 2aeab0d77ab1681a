// Message helpers over standard output and the run's log.
#include "trimopt/runlog.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace trimopt {

std::ostream *logStream = nullptr;

void report(std::string_view line)
{
    std::cout << line << std::endl;
    if (logStream)
        *logStream << line << std::endl;
}

void fatal(std::string_view line)
{
    report(line);
    std::exit(1);
}

// errno is cleared before each call into the file buffer so that a failure it reports is not
// taken for an older one; a failure without a reason of the system's counts as an I/O error.
void LogFile::Buffer::noteFailure()
{
    if (firstError == 0)
        firstError = errno != 0 ? errno : EIO;
}

int LogFile::Buffer::sync()
{
    errno = 0;
    const int result = std::filebuf::sync();
    if (result != 0)
        noteFailure();
    return result;
}

LogFile::Buffer::int_type LogFile::Buffer::overflow(int_type c)
{
    errno = 0;
    const int_type result = std::filebuf::overflow(c);
    if (traits_type::eq_int_type(result, traits_type::eof()))
        noteFailure();
    return result;
}

std::streamsize LogFile::Buffer::xsputn(const char *text, std::streamsize count)
{
    errno = 0;
    const std::streamsize written = std::filebuf::xsputn(text, count);
    if (written != count)
        noteFailure();
    return written;
}

bool LogFile::open(const std::string &path)
{
    if (!buffer.open(path, std::ios::out | std::ios::app))
        return false;
    clear();
    return true;
}

int LogFile::close()
{
    errno = 0;
    if (!buffer.close())
        buffer.noteFailure();
    if (!good() && buffer.firstError == 0)
        buffer.firstError = EIO;
    return buffer.firstError;
}

}  // namespace trimopt
