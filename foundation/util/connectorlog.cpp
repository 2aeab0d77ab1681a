// The connector log: file selection at construction, stream choice and line format per message.
#include "foundation/util/connectorlog.h"

#include "foundation/util/safeoutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
// Writes levelled messages to one process-wide log, created on first use, and picks the null
// stream, the log file or the console for each message. The constructor settles the file once,
// from a name set beforehand or from the environment, so SetConnectorLogFileName has an effect
// only before the first call that reaches Instance(). The static calls go through Instance() to
// Write, which asks SelectStream for the target. The first error text and the first lost write are
// kept for later queries.
std::string& ConnectorLogFileName()
{
    static std::string name;
    return name;
}

// Null until Instance() has run, which lets ProcessLostWrites answer with an empty string without
// creating the log.
ConnectorLog* processLog = nullptr;
}  // namespace

void SetConnectorLogFileName(const std::string& name)
{
    ConnectorLogFileName() = name;
}

ConnectorLog& ConnectorLog::Instance()
{
    // Never destroyed: messages may be written from exit handlers and static destructors.
    static ConnectorLog* instance = processLog = new ConnectorLog();
    return *instance;
}

std::string ConnectorLog::ProcessLostWrites()
{
    return processLog ? processLog->lostWrites : std::string();
}

void ConnectorLog::Trace(std::uint32_t level, const std::string& message)
{
    Instance().Write(TraceType, level, message);
}

void ConnectorLog::Warning(std::uint32_t level, const std::string& message)
{
    Instance().Write(WarningType, level, message);
}

void ConnectorLog::Error(std::uint32_t level, const std::string& message)
{
    ConnectorLog& log = Instance();
    // Kept before Write filters, so a disabled or too detailed error counts as well. An empty
    // message is stored as "error", because an empty firstError means that none occurred.
    if (log.firstError.empty())
        log.firstError = message.empty() ? std::string("error") : message;
    log.Write(ErrorType, level, message);
}

void ConnectorLog::ClearFirstError()
{
    Instance().firstError.clear();
}

const std::string& ConnectorLog::FirstError()
{
    return Instance().firstError;
}

ConnectorLog::ConnectorLog() : ConnectorLog(std::cout) {}

// Only the address of console is kept, so the stream has to outlive the log.
ConnectorLog::ConnectorLog(std::ostream& console)
    : nullStream(std::make_unique<tav::onullstream>()), consoleStream(&console)
{
    const std::string path = LogPathFromEnvironment();
    if (!path.empty()) {
        // Kept even when the open fails: its messages are then lost, as documented.
        fileStream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::app);
        filePath = path;
    }
}

std::string ConnectorLog::LogPathFromEnvironment()
{
    if (!ConnectorLogFileName().empty())
        return ConnectorLogFileName();
    // Consulted before QORBHOME, which adds a logs directory: /opt/q gives
    // /opt/q/logs/integration.log. With no source at all the path is empty and no file is opened.
    if (const char* dir = std::getenv("QORBLOGDIR"))
        return std::string(dir) + "/integration.log";
    if (const char* home = std::getenv("QORBHOME"))
        return std::string(home) + "/logs/integration.log";
    return {};
}

std::ostream& ConnectorLog::SelectStream(MessageType type, std::uint32_t level)
{
    bool enabled = false;
    std::uint32_t limit = 0;
    switch (type) {
    case TraceType: enabled = traceEnabled; limit = traceLevel; break;
    case WarningType: enabled = warningEnabled; limit = warningLevel; break;
    // Errors of level 2 report data that was dropped: the default threshold does not hide them.
    case ErrorType: enabled = errorEnabled; limit = errorLevel == 1 ? 2 : errorLevel; break;
    }
    // Higher levels are more detailed: with a limit of 3, level 3 is written and level 4 dropped.
    if (!enabled || level > limit)
        return *nullStream;
    if (logToFile && fileStream)
        return *fileStream;
    return *consoleStream;
}

void ConnectorLog::Write(MessageType type, std::uint32_t level, const std::string& message)
{
    const char* prefix = type == TraceType ? "Trace(" : type == WarningType ? "Warning(" : "Error(";
    std::ostream& stream = SelectStream(type, level);
    const bool wasGood = stream.good();
    // Reset so that a stale value from earlier code is not reported as the cause of this write's
    // failure.
    errno = 0;
    // std::endl flushes, so a failing write shows in the stream state now and not at some later
    // message.
    stream << prefix << level << "): " << message << std::endl;
    // A file that never opened was never good: its loss stays silent.
    if (wasGood && !stream.good() && lostWrites.empty()) {
        // EIO stands in when the stream failed without setting errno.
        const int error = errno != 0 ? errno : EIO;
        const std::string where = &stream == fileStream.get() ? filePath : std::string("standard output");
        lostWrites = CouldNotWriteMessage(where) + ": " + std::strerror(error);
    }
}

void ConnectorLog::EnableMessageType(std::uint32_t type, bool on)
{
    switch (type) {
    case TraceType: traceEnabled = on; break;
    case WarningType: warningEnabled = on; break;
    case ErrorType: errorEnabled = on; break;
    default: break;
    }
}

// Unknown types are ignored. For errors, level 1 acts like 2 because SelectStream raises it.
void ConnectorLog::SetMessageLevel(std::uint32_t type, std::uint32_t level)
{
    switch (type) {
    case TraceType: traceLevel = level; break;
    case WarningType: warningLevel = level; break;
    case ErrorType: errorLevel = level; break;
    default: break;
    }
}
