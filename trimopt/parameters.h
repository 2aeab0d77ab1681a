// The run's settings with their defaults, the parameter file that may override them, and the
// parameter block of the log.
#pragma once

#include <QString>

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace trimopt {

// Opens an input file for reading; false when it cannot be opened or is a directory (which would
// open and then read as an empty file).
bool openInputFile(std::ifstream &file, const QString &path);
// Empty when the reads of `in` ended at the end of its file; else the reason of the read that
// failed there (a disk or network error), after which the rest of the file was never seen.
std::string readFailure(const std::istream &in);

class Parameters {
public:
    // "data/Parameters.data" unless ZEL_ETO_PARAM names the file.
    static QString parameterPath();

    // Opens the parameter file through `file` and applies it; a file that cannot be opened or read
    // to its end ends the program (exit status 1). Messages go to standard output.
    void readParameters(std::ifstream &file);
    // Applies the lines of an open parameter stream; a later accepted value replaces an earlier one.
    void readParameterLines(std::istream &in);
    // Applies one line ("key=value"; "#" starts a comment). Unknown keys are reported.
    void applyParameterLine(const QString &line);

    void printParameters(std::ostream &out) const;

    // One setter per key, each converting and checking its value text.
    void setBatch(const QString &v) { setFlag(batch, v); }
    void setDelay(const QString &v) { setFlag(delay, v); }
    void setThreshold(const QString &v);
    void setOccurMin(const QString &v);
    void setDaysPerPeriod(const QString &v);
    void setMaxWidthsInPattern(const QString &v);
    void setNewPatternsPerIteration(const QString &v);
    void setWidthPickSetSize(const QString &v);
    void setStopGeneratingThreshold(const QString &v);
    void setOrderFile(const QString &v) { orderFile_ = v; }
    void setMachineFile(const QString &v) { machineFile_ = v; }
    void setFreightRateFile(const QString &v) { freightRateFile_ = v; }
    void setOutputFile(const QString &v) { outputFile_ = v; }
    void setLogFile(const QString &v) { logFile_ = v; }
    void setSolver(const QString &v);
    void setTimeLimit(const QString &v);
    void setRandNumGenSeed(const QString &v);
    void setPatternsOnly(const QString &v) { setFlag(patternsOnly, v); }

    QString orderFile() const { return orderFile_; }
    QString machineFile() const { return machineFile_; }
    QString freightRateFile() const { return freightRateFile_; }
    QString outputFile() const { return outputFile_; }
    QString logFile() const { return logFile_; }
    QString solver() const { return solver_; }

    int batch = 0;
    int delay = 1;
    int maxWidthsInPattern = 5;
    double threshold = 5.0;
    int occurMin = 1;
    int daysPerPeriod = 7;
    int newPatternsPerIteration = 100;
    double widthPickSetSize = 10.0;
    int stopGeneratingThreshold = 1000;
    int patternsOnly = 0;
    int randNumGenSeed = -1;
    int timeLimit = -1;

private:
    static void setFlag(int &field, const QString &v);

    QString orderFile_ = QStringLiteral("data/orders.data");
    QString machineFile_ = QStringLiteral("data/machines.data");
    QString freightRateFile_ = QStringLiteral("data/freightRates.data");
    QString outputFile_ = QStringLiteral("data/TO.imp");
    QString logFile_ = QStringLiteral("data/trimopt.log");
    QString solver_ = QStringLiteral("Dual");
};

}  // namespace trimopt
