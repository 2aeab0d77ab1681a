// trimopt: reads the parameter file, opens the log, checks the import file can be written, reads
// the machines, orders and freight rates, generates and selects the cutting patterns and writes
// the model import file, then closes the log with the run's totals.
#include "trimopt/memmgr.h"
#include "trimopt/runlog.h"
#include "trimopt/trimmodel.h"

#include <QSaveFile>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

namespace {

// The one model of the run, built before main with the default parameters and empty lists.
trimopt::TrimModel trimModel;
trimopt::LogFile runLog;

std::string localTime()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

// The import file must be writable before any input is read. The check leaves an existing file
// as it is: the file is replaced only once a new one has been written in full.
void checkImportFile(const QString &path)
{
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        std::cerr << "Could not open import file: " << path.toStdString() << std::endl;
        std::exit(1);
    }
    probe.cancelWriting();
}

}  // namespace

int main(int, char **)
{
    using namespace trimopt;
    useMemoryPools = 0;
    std::cout.imbue(std::locale::classic());

    {
        std::ifstream parameterFile;
        trimModel.readParameters(parameterFile);
    }

    runLog.imbue(std::locale::classic());
    if (!runLog.open(trimModel.logFile().toStdString())) {
        std::cerr << "Could not open log file: " << trimModel.logFile().toStdString() << std::endl;
        return 1;
    }
    logStream = &runLog;
    runLog << "**** Start TrimOpt. " << localTime() << " ****" << std::endl;
    trimModel.printParameters(runLog);
    runLog.flush();

    checkImportFile(trimModel.outputFile());

    {
        std::ifstream input;
        trimModel.readMachines(input);
    }
    {
        std::ifstream input;
        trimModel.readOrders(input);
    }
    {
        std::ifstream input;
        trimModel.readFreightRates(input);
    }

    trimModel.runOptimization();

    // The file is written beside its target and replaces it only when complete.
    QSaveFile importFile(trimModel.outputFile());
    if (!importFile.open(QIODevice::WriteOnly)) {
        std::cerr << "Could not open import file: " << trimModel.outputFile().toStdString() << std::endl;
        return 1;
    }
    std::ostringstream text;
    text.imbue(std::locale::classic());
    trimModel.writeImportFile(text);
    const std::string bytes = text.str();
    // The last part of the text leaves QSaveFile's buffer only at the commit, which renames the file
    // even when that write fails (a full disk): the buffer is emptied and checked first. A commit
    // after cancelWriting removes the temporary file (fatal exits without running destructors).
    const bool written =
        importFile.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        importFile.flush();
    if (!written)
        importFile.cancelWriting();
    if (!importFile.commit() || !written)
        fatal("Error: Could not write import file: " + trimModel.outputFile().toStdString());

    runLog << std::fixed << std::setprecision(4) << "Total demand in inches           : " << totalDemand << "\n"
           << "Total number of patterns in model: " << patternCount << "\n";
    runLog << "**** End TrimOpt. " << localTime() << " ****" << std::endl << std::endl;
    logStream = nullptr;
    // The log holds the run's warnings and totals: a log that lost lines fails the run.
    if (const int error = runLog.close()) {
        std::cerr << "Could not write log file: " << trimModel.logFile().toStdString() << ": "
                  << std::strerror(error) << std::endl;
        return 1;
    }
    return 0;
}
