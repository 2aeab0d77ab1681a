// Parameter defaults, the parameter file reader with its corrections, and the log's parameter block.
#include "trimopt/parameters.h"

#include "trimopt/numtext.h"

#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace trimopt {

namespace {

using Setter = void (Parameters::*)(const QString &);

// Keys in the order they are compared; case-sensitive, blanks included.
const struct {
    const char *key;
    // Gets the value piece as it stands in the line, blanks included; trimming is left to the
    // setter or the conversion it calls.
    Setter set;
} parameterKeys[] = {
    {"batch", &Parameters::setBatch},
    {"delay", &Parameters::setDelay},
    {"threshold", &Parameters::setThreshold},
    {"occur min", &Parameters::setOccurMin},
    {"days per period", &Parameters::setDaysPerPeriod},
    {"maximum widths in pattern", &Parameters::setMaxWidthsInPattern},
    {"new patterns per iteration", &Parameters::setNewPatternsPerIteration},
    {"width pick set size", &Parameters::setWidthPickSetSize},
    {"stop generating threshold", &Parameters::setStopGeneratingThreshold},
    {"order file", &Parameters::setOrderFile},
    {"machine file", &Parameters::setMachineFile},
    {"freight rate file", &Parameters::setFreightRateFile},
    {"output", &Parameters::setOutputFile},
    {"log file", &Parameters::setLogFile},
    {"solver", &Parameters::setSolver},
    {"time limit", &Parameters::setTimeLimit},
    {"rand num gen seed", &Parameters::setRandNumGenSeed},
    {"patterns only", &Parameters::setPatternsOnly},
};

// Goes to standard output because the log is not open yet: its path is one of the settings being
// read.
void say(const char *line)
{
    std::cout << line << std::endl;
}

// Clamps to [lo, hi], saying which bound was applied.
int clamped(int value, int lo, int hi, const char *lowMessage, const char *highMessage)
{
    // Both bounds are allowed values and pass without a message.
    if (value < lo) {
        say(lowMessage);
        return lo;
    }
    if (value > hi) {
        say(highMessage);
        return hi;
    }
    return value;
}

const char *flagText(int v)
{
    return v == 1 ? "True" : "False";
}

}  // namespace

// The environment variable wins whenever it is set; the fallback is relative to the working
// directory.
QString Parameters::parameterPath()
{
    const char *env = std::getenv("ZEL_ETO_PARAM");
    return env ? QString::fromLocal8Bit(env) : QStringLiteral("data/Parameters.data");
}

// Only the exact words count. Other text, such as "true" or " True" with a leading blank, leaves
// the field as it was without a message.
void Parameters::setFlag(int &field, const QString &v)
{
    if (v == QLatin1String("True"))
        field = 1;
    else if (v == QLatin1String("False"))
        field = 0;
}

// A number outside 0 to 100, such as 150, leaves the earlier value in place. Text that is no
// number reads as 0, which is in range and is stored.
void Parameters::setThreshold(const QString &v)
{
    double d = wholeFloat(v);
    if (d >= 0.0 && d <= 100.0)
        threshold = d;
}

// Text that is no whole number reads as 0 and so, like 0 and negatives, keeps the earlier value.
void Parameters::setOccurMin(const QString &v)
{
    int i = wholeInt(v);
    if (i > 0)
        occurMin = i;
}

// "2.5" is no whole number, reads as 0 and changes nothing.
void Parameters::setDaysPerPeriod(const QString &v)
{
    int i = wholeInt(v);
    if (i > 0)
        daysPerPeriod = i;
}

// Unlike the two setters above, a bad value replaces the earlier one: "12" gives 10, and "ten"
// reads as 0 and gives 5, each with its message.
void Parameters::setMaxWidthsInPattern(const QString &v)
{
    maxWidthsInPattern = clamped(wholeInt(v), 5, 10, "Maximum widths in pattern cannot be less than 5.",
                                 "Maximum widths in pattern cannot be more than 10.");
}

void Parameters::setNewPatternsPerIteration(const QString &v)
{
    newPatternsPerIteration = clamped(wholeInt(v), 10, 100000, "New patterns per iteration cannot be less than 10.",
                                      "New patterns per iteration cannot be greater than 100000.");
}

// A percentage above 0 and up to 100. 0.5 is kept, 250 becomes 100, and text that is no number
// reads as 0 and becomes 1.
void Parameters::setWidthPickSetSize(const QString &v)
{
    double d = wholeFloat(v);
    if (d <= 0.0) {
        say("Width Pick Set Size cannot be less than or equal to 0.0%.");
        say("Setting Width Pick Set Size to 1.0%.");
        d = 1.0;
    } else if (d > 100.0) {
        say("Width Pick Set Size cannot be greater than 100.0%.");
        say("Setting Width Pick Set Size to 100.0%.");
        d = 100.0;
    }
    widthPickSetSize = d;
}

void Parameters::setStopGeneratingThreshold(const QString &v)
{
    stopGeneratingThreshold = clamped(wholeInt(v), 100, 10000, "Stop Generating Threshold cannot be less than 100.",
                                      "Stop Generating Threshold cannot be greater than 10000.");
}

void Parameters::setSolver(const QString &v)
{
    if (v == QLatin1String("Dual") || v == QLatin1String("Barrier"))
        solver_ = v;
    else
        std::cout << "Solver " << v.toStdString() << " invalid, using Dual by default." << std::endl;
}

// Taken without a range check, because a negative value means no limit and is logged as "None".
// Text that is no number gives 0, which is logged as 0.
void Parameters::setTimeLimit(const QString &v)
{
    timeLimit = wholeInt(v);
}

// Since 0 is a valid seed, text that is no number becomes 0 without a message.
void Parameters::setRandNumGenSeed(const QString &v)
{
    randNumGenSeed = clamped(wholeInt(v), 0, 10000, "Random Number Generator Seed cannot be less than 0.",
                             "Random Number Generator Seed cannot be greater than 10000.");
}

// Applies one "key=value" line. "order file==a=b" splits into "order file", "a" and "b" and sets
// the order file to "a", so a value cannot contain "=". Lines are applied as they come, so a
// repeated key overrides what an earlier line stored.
void Parameters::applyParameterLine(const QString &line)
{
    if (line.startsWith(QLatin1Char('#')))
        return;
    // Runs of "=" are one separator; pieces after the second are ignored.
    const QStringList pieces = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
    // Covers blank lines and a key with nothing after the "=", which keeps its current value.
    if (pieces.size() < 2)
        return;
    const QString &key = pieces[0];
    const QString &value = pieces[1];
    for (const auto &k : parameterKeys) {
        if (key == QLatin1String(k.key)) {
            (this->*k.set)(value);
            return;
        }
    }
    // Reached also by a known key with different case or a blank before the "="; the line is
    // reported and the run goes on.
    std::cout << "Unknown Parameter: " << key.toStdString() << " = " << value.toStdString() << std::endl;
}

void Parameters::readParameterLines(std::istream &in)
{
    // Every line counts, the last one too when no line break follows it.
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise leave the carriage return in the value, and
        // "True" would no longer match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        applyParameterLine(QString::fromStdString(line));
    }
}

bool openInputFile(std::ifstream &file, const QString &path)
{
    const std::string name = path.toStdString();
    // On Linux a directory can be opened for reading and fails only at the first read, so it is
    // turned away here. The error code form does not throw; for a missing path the test is false
    // and the open below fails instead.
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        return false;
    file.open(name);
    return file.is_open();
}

std::string readFailure(const std::istream &in)
{
    // A getline loop that reaches the end of the file sets the eof and fail bits but not bad, so a
    // normal end gives an empty text.
    if (!in.bad())
        return {};
    // Holds the cause only until another library call changes it, so call this straight after the
    // read loop.
    const int error = errno;
    return error != 0 ? std::strerror(error) : "read error";
}

void Parameters::readParameters(std::ifstream &file)
{
    if (!openInputFile(file, parameterPath())) {
        std::cout << "Could not open parameter file." << std::endl;
        std::exit(1);
    }
    // The failure check follows at once, before close, which could change errno.
    readParameterLines(file);
    // Settings after a failed read would silently keep their defaults.
    if (const std::string why = readFailure(file); !why.empty()) {
        std::cout << "Could not read parameter file: " << why << std::endl;
        std::exit(1);
    }
    file.close();
}

// Whole numbers go through std::to_string and the others through numText, so the stream's locale
// and precision do not alter them. Six significant digits also hide the float rounding of
// wholeFloat: 0.1 is held as about 0.100000001 and printed as 0.1.
void Parameters::printParameters(std::ostream &out) const
{
    out << "Parameters:\n"
        << "Batch                : " << flagText(batch) << "\n"
        << "Delay                : " << flagText(delay) << "\n"
        << "Threshold            : " << numText(threshold) << "\n"
        << "Occur Min            : " << std::to_string(occurMin) << "\n"
        << "Days Per Period      : " << std::to_string(daysPerPeriod) << "\n"
        << "Max Widths In Pattern: " << std::to_string(maxWidthsInPattern) << "\n"
        << "New Patterns per Iter: " << std::to_string(newPatternsPerIteration) << "\n"
        << "Width Pick Set Size  : " << numText(widthPickSetSize) << "%\n"
        << "Stop Generating Thres: " << std::to_string(stopGeneratingThreshold) << "\n"
        << "Order File           : " << orderFile_.toStdString() << "\n"
        << "Machine File         : " << machineFile_.toStdString() << "\n"
        << "Freight Rate File    : " << freightRateFile_.toStdString() << "\n"
        << "Output File          : " << outputFile_.toStdString() << "\n"
        << "Log File             : " << logFile_.toStdString() << "\n"
        << "Solver               : " << solver_.toStdString() << "\n"
        << "Patterns Only        : " << flagText(patternsOnly) << "\n"
        << "Time Limit           : ";
    if (timeLimit < 0)
        out << "None";
    else
        out << std::to_string(timeLimit);
    out << "\n";
}

}  // namespace trimopt
