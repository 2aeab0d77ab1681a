// Fuzz target of the connector's package reading: the first byte picks the import state factory
// (bits 0-1, bit 4 for the second four and bit 5 for the third and fourth) and whether the package is a gzip file (bit 2) and the
// output gzip (bit 3); the rest is the package, written to a scratch file and converted by
// Translator::ConvertFile. With bit 7 set the package is a process package instead, converted by
// Translator::ConvertProcesses (both passes over the one file). With bit 6 set (and not bit 7) and bit
// 1 clear the package goes to one of the conversions that fill a table and write nothing (bit 0: the
// item branch prices, else the calendars); with bits 6 and 1 set, bit 0 and bits 4-5 pick among the
// factories past the first sixteen (18 machines, 19 substitutions; 20 and 21 the item units, without
// and with reversed factors). With bits 7 and 6 both set the input is a published solution document
// for the publish conversions instead: bits 0-1 pick inventory build targets, production forecast,
// constrained forecast or sourcing recommendations, bit 4 asks the sourcing one for CSV.
#include "fuzz/fuzz_support.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/connectorparameters.h"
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
    &tav::Translator::CreateCustomerState,
    &tav::Translator::CreateCustomerSourcingState,
    &tav::Translator::CreateCurrencyState,
    &tav::Translator::CreateLaneState,
    &tav::Translator::CreatePurchaseOrderState,
    &tav::Translator::CreateStorageBeginningInventoryState,
    &tav::Translator::CreateInventorySafetyTargetsState,
    &tav::Translator::CreateNodeMachineState,
    &tav::Translator::CreateCustomerProdSubstitutionState,
};

// Past the state factories: the item unit conversion, without and with reversed factors.
constexpr std::size_t kItemUom = std::size(kFactories);

// Bits 0-1, 4 and 5 of the first byte; with bits 6 and 1 set, sixteen on from bit 0 and bits 4-5.
std::size_t FactoryIndex(uint8_t choice)
{
    if ((choice & 0x42) == 0x42)
        return 16 + static_cast<std::size_t>((choice & 1) | ((choice & 0x30) >> 3));
    return static_cast<std::size_t>((choice & 3) | ((choice & 0x10) >> 2) | ((choice & 0x20) >> 2));
}

std::unique_ptr<XmlPlatformGuard> g_xml;

// A refresh that ends the process (an empty item or branch list) ends only this input here.
struct ProcessExit {
    int status;
};

[[noreturn]] void ThrowInsteadOfExit(int status)
{
    throw ProcessExit{status};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    SetConnectorExitHook(&ThrowInsteadOfExit);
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
    // A forecast to choose, and one customer demand with its item and branch, so that the currency
    // and customer states get past their checks and write lines.
    ConnectorParameters& parameters = ConnectorParameters::Instance();
    parameters.currencyForecast = "F1";
    parameters.baseCurrency = "USD";
    translator.commodityMap["A9"].name = "Bolt";
    translator.branchMap["B1"] = BranchRecord{"B1", "North", "11.6", "48.1", "Plant"};
    BucketData demand;
    demand.SetPeriod("2009-01-05");
    demand.SetQuantity(5);
    translator.customerItemLists["A9"].push_back(tav::CustomerDemand{"C7", {demand}});
    // Storage of the item and a substitute at the branch, so that substitutions write their arcs.
    for (const char* item : {"A9", "A10"}) {
        tav::StorageNode storage;
        storage.branchCode = "B1";
        storage.itemCode = item;
        storage.integrationId = std::string("B1^") + item + "^Standard";
        storage.name = std::string("North^") + item + "^Standard";
        translator.storageNodes.emplace(std::string("B1^") + item, storage);
    }
    const std::size_t index = FactoryIndex(choice);
    const tav::Translator::StateFactory factory = kFactories[index % std::size(kFactories)];
    translator.snapshotDate = "2009-01-02";
    translator.laneMap[{"P1", "B1"}] = "L2";
    const std::string publication = fuzzsupport::ScratchDir() + (gzipOutput ? "/publish.xml.gz" : "/publish.xml");
    try {
        if ((choice & 0xC0) == 0xC0) {
            switch (choice & 3) {
            case 0:
                translator.ConvertTavInventoryTargetBuild(input, publication, gzipOutput);
                break;
            case 1:
                translator.ConvertTavProductionForecast(input, publication, gzipOutput);
                break;
            case 2:
                translator.ConvertTavConstrainedForecast(input, publication, gzipOutput);
                break;
            default:
                translator.ConvertTavSourcingRecommendation(input, publication, gzipOutput && !(choice & 0x10),
                                                            (choice & 0x10) != 0);
                break;
            }
        } else if (choice & 0x80) {
            translator.ConvertProcesses(input, output, gzipOutput);
        } else if ((choice & 0x43) == 0x41) {
            translator.ConvertItemBranchPrice(input);
        } else if ((choice & 0x43) == 0x40) {
            translator.ConvertCalendar(input);
        } else if (index == kItemUom || index == kItemUom + 1) {
            translator.ConvertItemUOM(input, output, &tav::Translator::CreateItemUOMState, gzipOutput,
                                      index == kItemUom + 1);
        } else {
            // The sourcing pass reads the customer map that the customer pass fills from the same file.
            if (factory == &tav::Translator::CreateCustomerSourcingState) {
                try {
                    translator.ConvertFile(input, output, &tav::Translator::CreateCustomerState, gzipOutput);
                } catch (const KefException&) {
                }
            }
            translator.ConvertFile(input, output, factory, gzipOutput);
        }
    } catch (const ProcessExit&) {
        // The refresh ends the process with status -1 there.
    } catch (const KefException&) {
        // Refused input: the connector command reports it as its error.
    } catch (const std::exception&) {
        // The command's dispatch turns these into a Tcl error as well.
    }
    return 0;
}
