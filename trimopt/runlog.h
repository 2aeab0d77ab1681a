// The run's log and its message helpers: warnings and fatal errors go to standard output and to
// the log, and a fatal error ends the program with exit status 1. LogFile is the log's file.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

namespace trimopt {

// The open log, or null before main opens it (messages then reach standard output only).
extern std::ostream *logStream;

// One message line on standard output and in the log.
void report(std::string_view line);
// The message, then exit status 1. Nothing is thrown: the program ends here.
[[noreturn]] void fatal(std::string_view line);

// The log file, appended to. It keeps the system's reason of the first write that failed (a full
// disk), so that a log that did not take every line is reported when it is closed.
class LogFile : public std::ostream {
public:
    LogFile() : std::ostream(&buffer) {}

    // Opens the file for appending, creating it when missing; false when it cannot be opened.
    bool open(const std::string &path);
    // Writes what is pending and closes the file: 0 when every line reached it, else the errno
    // value of the first failure.
    int close();

private:
    class Buffer : public std::filebuf {
    public:
        int firstError = 0;
        void noteFailure();

    protected:
        int sync() override;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *text, std::streamsize count) override;
    };
    Buffer buffer;
};

}  // namespace trimopt
