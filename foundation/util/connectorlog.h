// ConnectorLog: the connector's one log with trace, warning and error messages, each type with its
// own switch and level threshold, written to the log file or standard output.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace tav {

// A stream buffer that accepts every character and drops it; writes through it never fail.
template <class CharT, class Traits = std::char_traits<CharT>>
class basic_nullbuf : public std::basic_streambuf<CharT, Traits> {
public:
    ~basic_nullbuf() override = default;

protected:
    typename Traits::int_type overflow(typename Traits::int_type c) override
    {
        return Traits::eq_int_type(c, Traits::eof()) ? 0 : c;
    }
};

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_onullstream : public std::basic_ostream<CharT, Traits> {
public:
    basic_onullstream() : std::basic_ostream<CharT, Traits>(&buffer) {}

private:
    basic_nullbuf<CharT, Traits> buffer;
};

using nullbuf = basic_nullbuf<char>;
using onullstream = basic_onullstream<char>;

}  // namespace tav

class ConnectorLog {
public:
    enum MessageType : std::uint32_t { TraceType = 1, WarningType = 2, ErrorType = 4 };

    static ConnectorLog& Instance();

    // Messages of the process-wide log: level 1 for ordinary messages, 2 for detailed ones.
    static void Trace(std::uint32_t level, const std::string& message);
    static void Warning(std::uint32_t level, const std::string& message);
    // An error of any level marks the running command failed: it remembers the first message
    // until the next command starts (ClearFirstError). At the default error threshold (1) errors
    // of level 2 are written too.
    static void Error(std::uint32_t level, const std::string& message);
    static void ClearFirstError();
    // The first error since the last ClearFirstError; empty when there was none.
    static const std::string& FirstError();

    // A log of its own (the process-wide one is Instance()); chooses its file as described in
    // LogPathFromEnvironment. The console stream is standard output unless another is given.
    ConnectorLog();
    explicit ConnectorLog(std::ostream& console);
    ConnectorLog(const ConnectorLog&) = delete;
    ConnectorLog& operator=(const ConnectorLog&) = delete;

    void Write(MessageType type, std::uint32_t level, const std::string& message);
    std::ostream& SelectStream(MessageType type, std::uint32_t level);

    // Setters take the type codes 1, 2, 4 and ignore any other code.
    void EnableMessageType(std::uint32_t type, bool on);
    void SetMessageLevel(std::uint32_t type, std::uint32_t level);
    void SetLogToFile(bool on) { logToFile = on; }

    // "-log" path, else $QORBLOGDIR/integration.log, else $QORBHOME/logs/integration.log, else "".
    static std::string LogPathFromEnvironment();

    // Messages are written on whatever happens to their stream; the first one that an opened log
    // file or the console did not take (a full disk) is remembered, so that the program can say
    // so when it ends: "Could not write: <path>: <reason>" ("standard output" for the console),
    // or empty. A log file that could not be opened at all loses its messages without a word.
    const std::string& LostWrites() const { return lostWrites; }
    // LostWrites of the process-wide log; empty when it was never created.
    static std::string ProcessLostWrites();

private:
    std::unique_ptr<tav::onullstream> nullStream;
    std::ostream* consoleStream;
    std::unique_ptr<std::ofstream> fileStream;
    std::string filePath;
    std::string lostWrites;
    std::uint32_t traceLevel = 1;
    std::uint32_t warningLevel = 1;
    std::uint32_t errorLevel = 1;
    bool logToFile = true;
    bool traceEnabled = true;
    bool warningEnabled = true;
    bool errorEnabled = true;
    std::string firstError;
};

// Stores the path given with "-log"; only a log created afterwards uses it.
void SetConnectorLogFileName(const std::string& name);
