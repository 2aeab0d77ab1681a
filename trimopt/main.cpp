// trimopt: reads the parameter file, opens the log, checks the import file can be written and
// reads the machines, orders and freight rates of a paper-trim run.
#include "trimopt/memmgr.h"
#include "trimopt/runlog.h"
#include "trimopt/trimmodel.h"

#include <QSaveFile>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <locale>
#include <string>

namespace {

// The one model of the run, built before main with the default parameters and empty lists.
trimopt::TrimModel trimModel;
std::ofstream runLog;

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
    runLog.open(trimModel.logFile().toStdString(), std::ios::out | std::ios::app);
    if (!runLog.is_open()) {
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

    // Pattern generation, selection and the import file writer are not part of this build yet.
    fatal("Error: Pattern generation is not available in this build; the run stops after reading the "
          "input files and writes no import file.");
}
