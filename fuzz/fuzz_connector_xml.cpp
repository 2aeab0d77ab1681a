// Fuzz target of the connector's package reading: the first byte picks the import state factory
// (bits 0-1, bit 4 for the second four and bit 5 for the third) and whether the package is a gzip file (bit 2) and the
// output gzip (bit 3); the rest is the package, written to a scratch file and converted by
// Translator::ConvertFile. With bit 7 set the package is a process package instead, converted by
// Translator::ConvertProcesses (both passes over the one file).
#include "fuzz/fuzz_support.h"

#include "connector/parseStates/translator.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <exception>
#include <iterator>
#include <memory>

namespace {

const tav::Translator::StateFactory kFactories[] = {
    &tav::Translator::CreateRootState,
    &tav::Translator::CreateCommodityState,
    &tav::Translator::CreateCommodityGroupState,
    &tav::Translator::CreatePeriodState,
    &tav::Translator::CreateForecastState,
    &tav::Translator::CreateNodeStorageState,
    &tav::Translator::CreateCommodityManufacturingState,
    &tav::Translator::CreateFixedProductionState,
    &tav::Translator::CreateDemandState,
    &tav::Translator::CreateSupplyState,
    &tav::Translator::CreateTransferOrderState,
};

// Bits 0-1, 4 and 5 of the first byte.
std::size_t FactoryIndex(uint8_t choice)
{
    return static_cast<std::size_t>((choice & 3) | ((choice & 0x10) >> 2) | ((choice & 0x20) >> 2));
}

std::unique_ptr<XmlPlatformGuard> g_xml;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const bool gzipInput = (choice & 4) != 0;
    const bool gzipOutput = (choice & 8) != 0;
    const std::string input = fuzzsupport::WriteScratchFile(gzipInput ? "package.xml.gz" : "package.xml", data + 1,
                                                            size - 1);
    const std::string output = fuzzsupport::ScratchDir() + (gzipOutput ? "/package.imp.gz" : "/package.imp");
    tav::Translator translator;
    // A horizon of three weeks, so that the transfer orders can fall into periods.
    translator.periodHorizon.expectedPeriods = 3;
    translator.periodHorizon.periodSize = "Week";
    for (const char* start : {"2009-01-05", "2009-01-12", "2009-01-19"})
        translator.periodHorizon.Build(start);
    try {
        if (choice & 0x80)
            translator.ConvertProcesses(input, output, gzipOutput);
        else
            translator.ConvertFile(input, output, kFactories[FactoryIndex(choice) % std::size(kFactories)], gzipOutput);
    } catch (const KefException&) {
        // Refused input: the connector command reports it as its error.
    } catch (const std::exception&) {
        // The command's dispatch turns these into a Tcl error as well.
    }
    return 0;
}
