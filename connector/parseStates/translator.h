// tav::Translator: the connector's one translator. It loads the connector configuration (which
// package reads which XML file and writes which command file), owns the tables that the packages
// of one command hand on to each other, and runs the conversion frame and the refresh steps.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/demandstates.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/processrecords.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tcl.h>

class OutputFileStream;

namespace tav {

class Translator : public NameHandler {
public:
    using FilePair = std::pair<std::string, std::string>;
    // Creates the top import state of a package for the running conversion's output stream.
    using StateFactory = XmlImportState* (Translator::*)(std::ostream& out);
    // The same with the conversion's options (the ItemUOM package's reversal).
    using OptionStateFactory = XmlImportState* (Translator::*)(std::ostream& out, const XmlAttributeList& options);

    Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;
    virtual ~Translator();

    // Forgets the tables of an earlier command (except the few kept across commands), leaves
    // publish mode off and, with an interpreter, loads the configuration.
    void Initialize(Tcl_Interp* pTclInterp);
    // Reads <tav::metaDataDir>/TavConnectorConfig.xml into the imp and publish maps.
    void LoadConfiguration(Tcl_Interp* pTclInterp);
    // The first entry of a name wins.
    void AddImpMapEntry(const std::string& name, const FilePair& files);
    void AddPublishMapEntry(const std::string& name, const FilePair& files);
    void SetPublishMode(bool on) { publishMode = on; }
    bool PublishMode() const { return publishMode; }

    // (XML file name, command file name); the command file is "tempmodel.imp1" in publish mode,
    // else "model.imp" while combinedOutput is set.
    FilePair LookupImpMap(const std::string& packageName) const;
    const FilePair& LookupPublishMap(const std::string& packageName) const;

    std::string BranchName(const std::string& branchCode) const override;
    std::string CommodityName(const std::string& itemCode) const override;
    std::string SupplierName(const std::string& supplierKey) const override;

    // Keeps the path when it can be read, else takes the path with ".gz"; else throws
    // "File <path> or <path>.gz not found.".
    bool FindInputFile(std::string& rInputFile);
    // Opens the output (see OpenOutputFile), parses the input into the state the factory creates,
    // and closes the output, also when the parse throws.
    void ConvertFile(const std::string& rInputFile, const std::string& rOutputFile, StateFactory factory,
                     bool gzip);
    // As ConvertFile, handing the factory the option "uomConvertReverse" ("true" or "false").
    void ConvertItemUOM(const std::string& rInputFile, const std::string& rOutputFile, OptionStateFactory factory,
                        bool gzip, bool reverse);
    // The first open of a path in a command creates the file anew, every later one appends; so a
    // step never appends to what an earlier command left, and never truncates what an earlier
    // step of the same command wrote into the same file.
    std::unique_ptr<OutputFileStream> OpenOutputFile(const std::string& rOutputFile, bool gzip);
    // Parse without output: the calendar table, and (emptied first) the item price table.
    void ConvertCalendar(const std::string& rInputFile);
    void ConvertItemBranchPrice(const std::string& rInputFile);
    // "Invalid output path:<path>", and ": " and the system's reason when error (errno) is not 0.
    [[noreturn]] void ThrowInvalidOutputPath(const std::string& rOutputFile, int error = 0) const;
    // The three time units every commodity command file starts with.
    void WriteTimeUoms(const std::string& rOutputFile, bool gzip);
    // Milliseconds of the monotonic clock, the start value of ElapsedTime.
    static std::int64_t StartTime();
    // "<seconds with one decimal> sec" since the start.
    static std::string ElapsedTime(std::int64_t start);

    // Refresh steps of the packages whose import states exist.
    void RefreshRoot(const std::string& inputDir, const std::string& outputDir, const std::string& managerFile,
                     bool gzip);
    void RefreshCommodity(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshCommodityGroup(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshPeriod(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshConfiguration(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshFixedProduction(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshCommodityManufacturing(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshForecast(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshCalendar(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Runs the commodity step first; under the "profit" optimization type parses the storage
    // file a second time for the item prices.
    void RefreshStorage(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Storage first (unless refreshed), then, once the package file is found, CommodityManufacturing
    // and the two passes of ConvertProcesses.
    void RefreshProcess(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Parses the process package twice into one output: the preprocessing pass (routing tables and
    // the Process node lines), then the process pass (operations, bills of material and resources).
    // The block file path becomes the output path.
    void ConvertProcesses(const std::string& rInputFile, const std::string& rOutputFile, bool gzip);
    // The two passes of ConvertProcesses over the one file, writing to the stream.
    void ParseProcesses(const std::string& rInputFile, std::ostream& out);
    // Demand runs the storage step first unless Storage ran in this command; its file takes the
    // block lines. Every step whose lines put nodes into block sets makes its file the block file,
    // so the block lines follow the last of them and a load in the order of the steps finds every
    // member of a set before the line that closes it.
    void RefreshDemand(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Supply runs the storage step first unless Storage ran; its file takes the block lines.
    void RefreshSupply(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Transfer converts every time it is called, after the period step (the horizon it needs).
    void RefreshTransfer(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Package steps writing into "model.imp": forecast then demand; supply; transfer.
    void RefreshEnterpriseForecast(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshSupplier(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshTransferOrders(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Converts the Customer file once per customer pass, all into the step's one command file,
    // which takes the block lines.
    void RefreshCustomer(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // With a currency forecast chosen: the period step first (the horizon), then the currency file.
    void RefreshCurrency(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Lane runs the storage and calendar steps first unless they ran; its file takes the block lines.
    void RefreshLane(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Purchase converts every time it is called, after the period step (the horizon it needs); the
    // supply tables of the same command give its orders their supplier chains. Its file takes the
    // block lines.
    void RefreshPurchase(const std::string& inputDir, const std::string& outputDir, bool gzip);
    void RefreshPurchaseOrders(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Beginning inventory: the first period's inject of the storage nodes.
    void RefreshStorageInject(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Package step: the period step into its own file first, then the inventory into "model.imp".
    void RefreshBeginningInventory(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Safety targets onto the storage nodes this command's storage step created.
    void RefreshStorageSafety(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Package step: the period step into its own file first, then the targets into "model.imp".
    void RefreshInventorySafetyTargets(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Package step writing into "model.imp": calendar then lanes.
    void RefreshDistribution(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Machines, crews and tools; the block file path becomes its output path.
    void RefreshMachine(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Item unit conversions; like commodity manufacturing it has no fresh-output rule of its own.
    void RefreshItemUOM(const std::string& inputDir, const std::string& outputDir, bool gzip, bool reverse);
    // Package step writing into "model.imp": commodity manufacturing, machines, then the processes
    // (with the storage step first unless it ran).
    void RefreshManufacturing(const std::string& inputDir, const std::string& outputDir, bool gzip);
    // Package step writing into "model.imp": commodity, commodity group, storage, item units.
    void RefreshBase(const std::string& inputDir, const std::string& outputDir, bool gzip, bool reverse);
    // Publish steps (output directory, input directory): the refresh steps the publication needs,
    // reading the model packages from the input directory into "tempmodel.imp1" without gzip, then
    // the published solution document of the step's publish key into its publication.
    void PublishInventoryBuildTargets(const std::string& outputDir, const std::string& inputDir, bool gzip);
    void PublishProductionForecast(const std::string& outputDir, const std::string& inputDir, bool gzip);
    void PublishConstrainedForecast(const std::string& outputDir, const std::string& inputDir, bool gzip);
    void PublishSourcingRecommendation(const std::string& outputDir, const std::string& inputDir, bool gzip,
                                       bool csv);
    void ConvertTavInventoryTargetBuild(const std::string& rInputFile, const std::string& rOutputFile, bool gzip);
    void ConvertTavProductionForecast(const std::string& rInputFile, const std::string& rOutputFile, bool gzip);
    // Proves the output path before the parse; the state writes the publication itself.
    void ConvertTavConstrainedForecast(const std::string& rInputFile, const std::string& rOutputFile, bool gzip);
    void ConvertTavSourcingRecommendation(const std::string& rInputFile, const std::string& rOutputFile, bool gzip,
                                          bool csv);
    // Reads $QORBHOME/tavReportList.txt into reportNameMap.
    void LoadReportList();

    // Factories of top import states.
    XmlImportState* CreateRootState(std::ostream& out);
    XmlImportState* CreateCommodityState(std::ostream& out);
    XmlImportState* CreateCommodityGroupState(std::ostream& out);
    XmlImportState* CreatePeriodState(std::ostream& out);
    XmlImportState* CreateForecastState(std::ostream& out);
    XmlImportState* CreateNodeStorageState(std::ostream& out);
    XmlImportState* CreateCommodityManufacturingState(std::ostream& out);
    XmlImportState* CreateFixedProductionState(std::ostream& out);
    XmlImportState* CreateDemandState(std::ostream& out);
    XmlImportState* CreateSupplyState(std::ostream& out);
    XmlImportState* CreateTransferOrderState(std::ostream& out);
    XmlImportState* CreateCustomerState(std::ostream& out);
    XmlImportState* CreateCustomerSourcingState(std::ostream& out);
    XmlImportState* CreateCurrencyState(std::ostream& out);
    XmlImportState* CreateLaneState(std::ostream& out);
    XmlImportState* CreatePurchaseOrderState(std::ostream& out);
    XmlImportState* CreateStorageBeginningInventoryState(std::ostream& out);
    XmlImportState* CreateInventorySafetyTargetsState(std::ostream& out);
    XmlImportState* CreateNodeMachineState(std::ostream& out);
    XmlImportState* CreateCustomerProdSubstitutionState(std::ostream& out);
    XmlImportState* CreateItemUOMState(std::ostream& out, const XmlAttributeList& options);

    // Members in the order the translator declares them; all owned here, states get pointers.
    bool publishMode = false;
    std::map<std::string, CommodityData> commodityMap;
    RoutingNameMap routingNameMap;
    std::map<std::string, CommodityGroupData> commodityGroupMap;
    std::map<std::string, std::string> unitOfMeasureSet;
    std::map<std::string, ItemUOM> itemUomMap;
    std::map<std::string, CommodityData> resourceMap;
    std::map<std::string, CalendarData> calendarMap;
    std::map<std::string, CustomerNode> customerMap;
    std::map<std::string, BranchRecord> branchMap;
    std::map<std::string, MachineNode> machineNodeMap;
    ProcessNodeMap processNodeMap;
    RoutingOperationSetMap routingOperationSetMap;
    BranchOperationSetMap routingRecordMap;
    std::multimap<std::string, StorageNode> storageNodes;
    std::map<std::string, DemandNode> demandNodeMap;
    std::multimap<std::string, BucketData> itemPriceMap;
    std::map<std::string, SupplyNode> supplierMap;
    std::map<std::string, SupplyNode> supplierItemMap;
    CustomerItemLists customerItemLists;
    std::map<std::pair<std::string, std::string>, std::string> laneMap;
    std::map<std::string, std::list<BucketData>> fixedProductionMap;
    std::map<std::string, std::string> refreshedPackages;
    std::string metaDataDir;
    std::map<std::string, FilePair> publishMap;
    std::map<std::string, FilePair> impMap;
    OperationRoutingMap operationRoutingMap;
    RoutingTimeMap routingTimeMap;
    PeriodHorizon periodHorizon;
    std::string snapshotDate;
    std::map<std::string, std::vector<std::string>> reportNameMap;

private:
    // Output paths opened in the current command; Initialize forgets them.
    std::set<std::string> openedOutputPaths;
    // True when the path was opened before in this command; remembers it.
    bool OpenedBefore(const std::string& rOutputFile);
    // Enters the package into refreshedPackages; false when it was there already.
    bool EnterPackage(const std::string& packageName);
    // The input and output paths of a publish key; the input as FindInputFile found it.
    FilePair PublishPaths(const std::string& publishKey, const std::string& outputDir, const std::string& inputDir,
                          bool gzip);
    FilePair StepPaths(const std::string& packageName, const std::string& inputDir, const std::string& outputDir,
                       bool gzip) const;
};

}  // namespace tav
