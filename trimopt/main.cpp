// trimopt: reads the parameter file, opens the log, checks the import file can be written, reads
// the machines, orders and freight rates, generates and selects the cutting patterns and writes
// the model import file, then closes the log with the run's totals.
#include "foundation/util/safeoutput.h"
#include "trimopt/memmgr.h"
#include "trimopt/runlog.h"
#include "trimopt/trimmodel.h"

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
    const SafeOutputFile probe(path.toStdString(), false);
    if (!probe.Ready()) {
        std::cerr << "Could not open import file: " << path.toStdString() << std::endl;
        std::exit(1);
    }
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

    // The file is written beside its target and replaces it only when complete (a device or a
    // pipe is written in place).
    std::ostringstream text;
    text.imbue(std::locale::classic());
    trimModel.writeImportFile(text);
    bool made = false;
    const std::string importPath = trimModel.outputFile().toStdString();
    const std::string failure = WriteWholeText(importPath, text.str(), &made);
    if (!made) {
        std::cerr << "Could not open import file: " << importPath << std::endl;
        return 1;
    }
    if (!failure.empty())
        fatal("Error: Could not write import file: " + importPath + ": " + failure);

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
