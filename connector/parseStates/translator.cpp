// The translator core: configuration load, map lookups, name lookups, the conversion frame, the
// factories of the top import states and the refresh steps of the root, catalog and period packages.
#include "connector/parseStates/translator.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/calendarstates.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/commoditygroupstates.h"
#include "connector/parseStates/commoditystates.h"
#include "connector/parseStates/connectorconfigstate.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/currencystates.h"
#include "connector/parseStates/customersourcingstates.h"
#include "connector/parseStates/customerstates.h"
#include "connector/parseStates/fixedproductionstates.h"
#include "connector/parseStates/forecaststates.h"
#include "connector/parseStates/inventorystates.h"
#include "connector/parseStates/itembranchstates.h"
#include "connector/parseStates/itemuomstates.h"
#include "connector/parseStates/lanestates.h"
#include "connector/parseStates/machinestates.h"
#include "connector/parseStates/manufacturingstates.h"
#include "connector/parseStates/periodstates.h"
#include "connector/parseStates/preprocessstates.h"
#include "connector/parseStates/processstates.h"
#include "connector/parseStates/publishstates.h"
#include "connector/parseStates/purchasestates.h"
#include "connector/parseStates/rootstate.h"
#include "connector/parseStates/runflags.h"
#include "connector/parseStates/safetystates.h"
#include "connector/parseStates/storagestates.h"
#include "connector/parseStates/substitutionstates.h"
#include "connector/parseStates/supplystates.h"
#include "connector/parseStates/transferstates.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/util/safeoutput.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace tav {

namespace {
// Drives the conversion of XML extracts into files of model command lines, and of model results
// into publications. A typical refresh step marks its package with EnterPackage, gets its paths
// from StepPaths and hands a state factory to ConvertFile, which parses the input into the output
// stream. The states share the translator's maps: what one package fills, later ones read, so
// steps first refresh the packages they depend on. The flags publishMode and combinedOutput
// redirect steps to a shared file, and openedOutputPaths makes repeated opens append. Initialize
// must load the configuration before a step can look up its files.
bool Readable(const std::string& path)
{
    // access answers for directories as well as files, so one test serves both the meta-data
    // directory and the files in it. The answer holds for the moment of the call; a later open can
    // still fail.
    return ::access(path.c_str(), R_OK) == 0;
}

// Opened only to learn that the file is there and can be read.
bool CanOpen(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

void Trace(const std::string& message)
{
    ConnectorLog::Trace(1, message);
}
}  // namespace

Translator::Translator()
{
    // Without an interpreter this only clears the tables. The package maps stay empty, so a step
    // that looks up its files throws until Initialize runs with an interpreter.
    Initialize(nullptr);
}

Translator::~Translator() = default;

// Starts a new session: tables are emptied, and the configuration is loaded again if an
// interpreter is given. The item prices, the fixed production and the two routing tables of
// ParseProcesses are not in this list, because the steps that fill them clear them first.
void Translator::Initialize(Tcl_Interp* pTclInterp)
{
    commodityMap.clear();
    routingNameMap.clear();
    commodityGroupMap.clear();
    unitOfMeasureSet.clear();
    itemUomMap.clear();
    resourceMap.clear();
    calendarMap.clear();
    branchMap.clear();
    machineNodeMap.clear();
    processNodeMap.clear();
    routingOperationSetMap.clear();
    routingRecordMap.clear();
    storageNodes.clear();
    demandNodeMap.clear();
    customerMap.clear();
    supplierMap.clear();
    supplierItemMap.clear();
    customerItemLists.clear();
    laneMap.clear();
    // Without this, EnterPackage would refuse the packages of the previous session and their steps
    // would return at once, leaving the maps cleared above empty.
    refreshedPackages.clear();
    publishMap.clear();
    impMap.clear();
    reportNameMap.clear();
    // Forgetting the paths makes the next open of each file start it anew instead of appending to
    // the last session's lines.
    openedOutputPaths.clear();

    publishMode = false;
    periodHorizon.Reset();

    // Loading comes last, since the clearing above would otherwise wipe the package entries that
    // were just read.
    if (pTclInterp)
        LoadConfiguration(pTclInterp);
}

// Throws if the variable, the directory or the configuration file is missing. Initialize has
// emptied the tables by then, so after a failure no package can be looked up.
void Translator::LoadConfiguration(Tcl_Interp* pTclInterp)
{
    REQUIRE(pTclInterp);
    // The variable is looked up in the global scope, whatever Tcl procedure is running. The
    // returned text belongs to the interpreter, so it is copied into metaDataDir, which
    // RefreshRoot needs later to find the default manager file.
    const char* directory = Tcl_GetVar(pTclInterp, "tav::metaDataDir", TCL_GLOBAL_ONLY);
    if (!directory)
        throw KefException("Tcl variable tav::metaDataDir is not defined");
    metaDataDir = directory;
    if (!Readable(metaDataDir))
        throw KefException("Cannot find meta-data directory " + metaDataDir);
    const std::string path = metaDataDir + "/" + "TavConnectorConfig.xml";
    if (!Readable(path))
        throw KefException("cannot load 'TavConnectorConfig.xml'");
    XmlSaxParser parser;
    parser.Parse(path, new ConnectorConfigState(this), 0);
}

void Translator::AddImpMapEntry(const std::string& name, const FilePair& files)
{
    // emplace keeps an existing entry, so the first entry for a package name wins and a later
    // duplicate is ignored without a message.
    impMap.emplace(name, files);
}

void Translator::AddPublishMapEntry(const std::string& name, const FilePair& files)
{
    publishMap.emplace(name, files);
}

// Returns a copy, because the output name may be replaced for this call while the configured entry
// must stay as it is. The input name is passed on unchanged.
Translator::FilePair Translator::LookupImpMap(const std::string& packageName) const
{
    const auto found = impMap.find(packageName);
    if (found == impMap.end())
        throw KefException("tav vopr imp map '" + packageName + "' not found");
    FilePair files = found->second;
    // publishMode is tested first and so wins over combinedOutput: a refresh that runs for a
    // publication goes to "tempmodel.imp1" even inside a combined flow. With neither flag set, the
    // package writes to the file its entry names.
    if (publishMode)
        files.second = "tempmodel.imp1";
    else if (combinedOutput)
        files.second = "model.imp";
    return files;
}

// Returns a reference into publishMap, with no redirection of the output name. It stays valid
// until Initialize clears the map.
const Translator::FilePair& Translator::LookupPublishMap(const std::string& packageName) const
{
    const auto found = publishMap.find(packageName);
    if (found == publishMap.end())
        throw KefException("tav xml publish map '" + packageName + "' not found");
    return found->second;
}

// An unknown code gives an empty string and no message. The branches come with the Storage
// package, so a step that prints branch names must have that package refreshed first.
std::string Translator::BranchName(const std::string& branchCode) const
{
    const auto found = branchMap.find(branchCode);
    return found == branchMap.end() ? std::string() : found->second.name;
}

// Items are searched before resources. A code found in both gets the item's name, even if that
// name is empty; a code found in neither gives an empty string.
std::string Translator::CommodityName(const std::string& itemCode) const
{
    const auto item = commodityMap.find(itemCode);
    if (item != commodityMap.end())
        return item->second.name;
    const auto resource = resourceMap.find(itemCode);
    return resource == resourceMap.end() ? std::string() : resource->second.name;
}

std::string Translator::SupplierName(const std::string& supplierKey) const
{
    const auto found = supplierMap.find(supplierKey);
    return found == supplierMap.end() ? std::string() : found->second.supplierName;
}

// Changes its argument: when only the compressed file exists, ".gz" is appended, and the caller
// must go on with the changed path. If both files exist, the plain one is taken. It returns true
// or throws, so the callers here do not test the result.
bool Translator::FindInputFile(std::string& rInputFile)
{
    if (CanOpen(rInputFile))
        return true;
    if (CanOpen(rInputFile + ".gz")) {
        rInputFile += ".gz";
        return true;
    }
    const std::string message = "File " + rInputFile + " or " + rInputFile + ".gz not found.";
    ConnectorLog::Error(1, message);
    throw KefException(message);
}

std::unique_ptr<OutputFileStream> Translator::OpenOutputFile(const std::string& rOutputFile, bool gzip)
{
    REQUIRE(!rOutputFile.empty());
    // OpenedBefore also records the path, so it must be asked exactly once for each open. The path
    // counts as opened even if this open fails.
    auto file = std::make_unique<OutputFileStream>(rOutputFile, OpenedBefore(rOutputFile), gzip);
    if (!file->IsOpen())
        ThrowInvalidOutputPath(rOutputFile, file->OpenError());
    return file;
}

// Logs and throws, and does not return. An error of 0 means that no system reason is known, and
// the message then ends with the path.
void Translator::ThrowInvalidOutputPath(const std::string& rOutputFile, int error) const
{
    std::string shown = rOutputFile;
    if (publishMode) {
        // The temporary name means nothing to the user of a publication, so only the part before
        // it is shown: "out/tempmodel.imp1" becomes "out/".
        const std::size_t at = rOutputFile.find("tempmodel.imp1");
        if (at != std::string::npos)
            shown = rOutputFile.substr(0, at);
    }
    const std::string message = "Invalid output path:" + shown + (error != 0 ? std::string(": ") + std::strerror(error) : "");
    ConnectorLog::Error(1, message);
    throw KefException(message);
}

// The common path of the refresh steps that write lines: open the output, build the first state on
// its stream, parse, close. The input path must already have gone through FindInputFile, and the
// factory is a member of this class, so the state it builds works on this translator's maps.
void Translator::ConvertFile(const std::string& rInputFile, const std::string& rOutputFile, StateFactory factory,
                             bool gzip)
{
    REQUIRE(!rInputFile.empty());
    Trace("Convert from " + rInputFile);
    // A failed parse keeps none of its lines: the file stays as it was before this conversion.
    std::unique_ptr<OutputFileStream> output = OpenOutputFile(rOutputFile, gzip);
    try {
        XmlSaxParser parser;
        // The factory runs inside the try block, so an exception while the state is being built
        // discards the output just as a failed parse does.
        XmlImportState* pFirstState = (this->*factory)(output->Stream());
        Trace("Parsing input XML.");
        parser.Parse(rInputFile, pFirstState, 0);
    } catch (...) {
        output->Discard();
        throw;
    }
    // Reached only after a complete parse. It stands outside the try block, so an error raised
    // while closing does not lead to Discard.
    output->CloseChecked();
}

// Follows the same steps as ConvertFile, but its factory takes a list of options as well, which a
// plain StateFactory has no room for. The direction of the unit conversion travels in that list as
// the text "true" or "false".
void Translator::ConvertItemUOM(const std::string& rInputFile, const std::string& rOutputFile,
                                OptionStateFactory factory, bool gzip, bool reverse)
{
    REQUIRE(!rInputFile.empty());
    std::unique_ptr<OutputFileStream> output = OpenOutputFile(rOutputFile, gzip);
    XmlAttributeList options;
    XmlAddAttribute(options, "uomConvertReverse", reverse ? "true" : "false");
    try {
        XmlSaxParser parser;
        parser.Parse(rInputFile, (this->*factory)(output->Stream(), options), 0);
    } catch (...) {
        output->Discard();
        throw;
    }
    output->CloseChecked();
    Trace("Finished converting.");
}

// insert reports whether the path is new, and the answer is turned round. The first question about
// "out/model.imp" gives false, so the file is started; the second gives true, so the next step
// appends. Paths are compared as text: another spelling of the same file counts as new.
bool Translator::OpenedBefore(const std::string& rOutputFile)
{
    return !openedOutputPaths.insert(rOutputFile).second;
}

// Opens no output: the calendars go only into calendarMap, which the lane state reads later.
void Translator::ConvertCalendar(const std::string& rInputFile)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertCalendar");
    XmlSaxParser parser;
    parser.Parse(rInputFile, new CalendarState(&calendarMap), 0);
    Trace("Finished ConvertCalendar");
}

// Reads the storage extract a second time, for its prices. RefreshStorage calls it only when the
// optimization type is "profit"; the demand state is the one that is given the prices.
void Translator::ConvertItemBranchPrice(const std::string& rInputFile)
{
    Trace("ConvertItemBranchPrice");
    REQUIRE(!rInputFile.empty());
    // A second refresh in the same process must not add the prices a second time.
    itemPriceMap.clear();
    XmlSaxParser parser;
    parser.Parse(rInputFile, new ItemBranchState(&itemPriceMap), 0);
    Trace("Finished ConvertItemBranchPrice");
}

void Translator::ConvertProcesses(const std::string& rInputFile, const std::string& rOutputFile, bool gzip)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertProcesses");
    // A failed pass keeps none of its lines: the file stays as it was before this conversion.
    std::unique_ptr<OutputFileStream> output = OpenOutputFile(rOutputFile, gzip);
    try {
        ParseProcesses(rInputFile, output->Stream());
    } catch (...) {
        output->Discard();
        throw;
    }
    output->CloseChecked();
    Trace("Start Blocking");
    // A failed pass has thrown before this point, so the registry is given the path only after the
    // process lines have been written and the file closed.
    BlockRegistry::Instance().SetBlockFilePath(rOutputFile);
    Trace("Finished ConvertProcesses");
}

// Reads the same file twice into one stream. The first pass shares its process and routing tables
// with the second by reference, so the passes cannot change places.
void Translator::ParseProcesses(const std::string& rInputFile, std::ostream& out)
{
    XmlSaxParser parser;
    // Both tables outlive a command; a second refresh in the same process must see only the
    // routings of its own extract.
    routingTimeMap.clear();
    operationRoutingMap.clear();
    parser.Parse(rInputFile,
                 new PreProcessState(out, processNodeMap, routingOperationSetMap, routingRecordMap,
                                     routingNameMap, operationRoutingMap, routingTimeMap, *this),
                 0);
    Trace("Finished PreProcessState");
    // This pass also takes resources, items, storage nodes, machines, branches and fixed
    // production. Those tables come from other packages, which is why RefreshProcess refreshes
    // them before it gets here.
    parser.Parse(rInputFile,
                 new ProcessState(out, processNodeMap, routingOperationSetMap, routingRecordMap,
                                  resourceMap, commodityMap, storageNodes, machineNodeMap, branchMap, routingNameMap,
                                  fixedProductionMap, operationRoutingMap, routingTimeMap, *this),
                 0);
    Trace("Finished ProcessState");
}

// Writes one addUom line for each time unit. It is the first open of the path in RefreshCommodity,
// so when the file is new the units stand at its head and the commodity lines are appended below
// them.
void Translator::WriteTimeUoms(const std::string& rOutputFile, bool gzip)
{
    OutputFileStream file(rOutputFile, OpenedBefore(rOutputFile), gzip);
    // No message is needed here: RefreshCommodity opens the same path again through ConvertFile,
    // which reports an unusable path and throws.
    if (!file.IsOpen())
        return;
    for (const char* unit : kTimeUnits) {
        CmdLine line = CmdLineBegin("addUom");
        CmdLineWrite(CmdLineAddQuotedValue(line, unit), file.Stream());
    }
    file.CloseChecked();
}

std::int64_t Translator::StartTime()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences stay right. A
    // single value has no meaning as a time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Takes a value from StartTime, in milliseconds. A difference of 1234 gives 1.234 and the text
// "1.2 sec"; one of 83 gives "0.1 sec". The 32-bit count holds a little under 25 days.
std::string Translator::ElapsedTime(std::int64_t start)
{
    const auto ticks = static_cast<std::int32_t>(StartTime() - start);
    char buffer[32];
    // to_chars uses a point as the decimal sign in any locale. It writes no closing zero, so the
    // string must be built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ticks / 1000.0, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr) + " sec";
}

// True for the first call with a name and false afterwards, which keeps a package from being
// converted again when several steps ask for it. The mark is set before the work starts and stays
// until Initialize clears it.
bool Translator::EnterPackage(const std::string& packageName)
{
    return refreshedPackages.emplace(packageName, packageName).second;
}

// For an entry with the files "a.xml" and "a.imp", directories "in" and "out" and gzip set, the
// result is "in/a.xml" and "out/a.imp.gz". The flags are read at the moment of the call, so a step
// reached from a combined flow gets the shared file. A compressed input is not considered here;
// FindInputFile does that.
Translator::FilePair Translator::StepPaths(const std::string& packageName, const std::string& inputDir,
                                           const std::string& outputDir, bool gzip) const
{
    const FilePair files = LookupImpMap(packageName);
    return {inputDir + "/" + files.first, outputDir + "/" + files.second + (gzip ? ".gz" : "")};
}

// ---- factories ----------------------------------------------------------------------------------

XmlImportState* Translator::CreateRootState(std::ostream& out)
{
    Trace("CreateRootState");
    return new RootState(out, ParameterMap(), std::string(), "False");
}

// Like the other factories, this one passes members by address or reference, so the translator
// must outlive the parse. The items and units it fills are read by states of later packages.
XmlImportState* Translator::CreateCommodityState(std::ostream& out)
{
    Trace("CreateCommodityState");
    return new CommodityState(out, &commodityMap, &unitOfMeasureSet);
}

XmlImportState* Translator::CreateCommodityGroupState(std::ostream& out)
{
    Trace("CreateCommodityGroupState");
    return new CommodityGroupState(out, &commodityGroupMap, &commodityMap);
}

// Fills periodHorizon and snapshotDate, which the order, inventory and publishing states depend
// on. Those steps must have this state's parse behind them.
XmlImportState* Translator::CreatePeriodState(std::ostream& out)
{
    Trace("CreatePeriodState");
    return new PeriodState(out, &periodHorizon, &snapshotDate);
}

XmlImportState* Translator::CreateForecastState(std::ostream& out)
{
    Trace("CreateForecastState");
    return new ForecastState(out, &commodityMap, &demandNodeMap, &reportNameMap);
}

// The storage nodes and branches collected here feed the demand, lane, customer, safety and
// process states, which is why so many steps ask for Storage first.
XmlImportState* Translator::CreateNodeStorageState(std::ostream& out)
{
    Trace("CreateNodeStorageState");
    auto* pState = new NodeStorageState(out, commodityMap, storageNodes, branchMap, *this, &periodHorizon);
    Trace("Finished CreateNodeStorageState");
    return pState;
}

XmlImportState* Translator::CreateCommodityManufacturingState(std::ostream& out)
{
    Trace("CreateCommodityManufacturingState");
    return new CommodityManufacturingState(out, &resourceMap, &itemUomMap, &unitOfMeasureSet);
}

// The stream is unused and is there only to fit StateFactory. ConvertFile still opens the output
// of the package, but this state gets no stream to write lines to; its result is
// fixedProductionMap.
XmlImportState* Translator::CreateFixedProductionState(std::ostream&)
{
    Trace("CreateFixedProductionState");
    return new FixedProductionState(&fixedProductionMap);
}

XmlImportState* Translator::CreateDemandState(std::ostream& out)
{
    Trace("CreateDemandState");
    return new DemandState(out, storageNodes, demandNodeMap, branchMap, itemPriceMap, commodityMap, customerItemLists,
                           *this);
}

XmlImportState* Translator::CreateSupplyState(std::ostream& out)
{
    Trace("CreateSupplyState");
    return new SupplyState(out, branchMap, supplierMap, supplierItemMap, commodityMap, *this);
}

// The translator passes itself as the name handler. The state looks the names up when the document
// ends, so the branches and items must be loaded by then.
XmlImportState* Translator::CreateTransferOrderState(std::ostream& out)
{
    Trace("CreateTransferOrderState");
    return new TransferOrderState(out, &periodHorizon, *this);
}

XmlImportState* Translator::CreateLaneState(std::ostream& out)
{
    Trace("CreateLaneState");
    return new LaneState(out, storageNodes, branchMap, calendarMap, laneMap, *this);
}

// Orders are matched against the supplier tables that the Supply package fills, and placed on the
// horizon of the Period package.
XmlImportState* Translator::CreatePurchaseOrderState(std::ostream& out)
{
    Trace("CreatePurchaseOrderState");
    return new PurchaseOrderState(out, &periodHorizon, supplierMap, supplierItemMap, *this);
}

XmlImportState* Translator::CreateStorageBeginningInventoryState(std::ostream& out)
{
    Trace("CreateStorageBeginningInventoryState");
    return new StorageBeginningInventoryState(out, &periodHorizon, storageNodes, *this);
}

XmlImportState* Translator::CreateInventorySafetyTargetsState(std::ostream& out)
{
    Trace("CreateInventorySafetyTargetsState");
    return new InventorySafetyTargetsState(out, storageNodes, *this);
}

XmlImportState* Translator::CreateCustomerState(std::ostream& out)
{
    Trace("CreateCustomerState");
    return new CustomerState(out, customerMap, customerItemLists, commodityMap);
}

XmlImportState* Translator::CreateCustomerSourcingState(std::ostream& out)
{
    Trace("CreateCustomerSourcingState");
    return new CustomerSourcingState(out, commodityMap, customerMap, storageNodes, branchMap, customerItemLists);
}

// The currency settings are read when the state is built, so the parameters must be loaded before
// the conversion starts.
XmlImportState* Translator::CreateCurrencyState(std::ostream& out)
{
    Trace("CreateCurrencyState");
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    return new CurrencyState(out, periodHorizon, parameters.currencyForecast, parameters.baseCurrency);
}

XmlImportState* Translator::CreateNodeMachineState(std::ostream& out)
{
    Trace("CreateNodeMachineState");
    return new NodeMachineState(out, machineNodeMap, branchMap, itemUomMap, *this, reportNameMap, periodHorizon);
}

XmlImportState* Translator::CreateCustomerProdSubstitutionState(std::ostream& out)
{
    Trace("CreateCustomerProdSubstitutionState");
    return new CustomerProdSubstitutionState(out, storageNodes, branchMap, commodityMap);
}

// Has one parameter more than the other factories, so it can only be run through ConvertItemUOM.
XmlImportState* Translator::CreateItemUOMState(std::ostream& out, const XmlAttributeList& options)
{
    Trace("CreateItemUOMState");
    return new ItemUOMState(out, unitOfMeasureSet, *this, options);
}

// ---- refresh steps ------------------------------------------------------------------------------

void Translator::RefreshCommodity(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // A step running alone sets the flag itself; in a combined flow the package method has already
    // set it. This happens before the guard, so a call that returns early also changes the flag,
    // and some callers therefore test refreshedPackages instead of calling again.
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Commodity"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Commodity");
    auto [input, output] = StepPaths("Commodity", inputDir, outputDir, gzip);
    // Comes before WriteTimeUoms, so a missing extract throws while the output is still untouched.
    FindInputFile(input);
    WriteTimeUoms(output, gzip);
    freshOutput = false;
    ConvertFile(input, output, &Translator::CreateCommodityState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Commodity. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshCommodityGroup(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("CommodityGroup"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Commodity Group");
    auto [input, output] = StepPaths("CommodityGroup", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateCommodityGroupState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Commodity Group. Elapsed time " + ElapsedTime(start));
}

// Many steps call this without testing whether it has run, since EnterPackage makes a second call
// cheap. Where the period lines end up is decided by the first call: the file of the package
// itself, or the shared one if a combined flow is active then.
void Translator::RefreshPeriod(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Period"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Period");
    auto [input, output] = StepPaths("Period", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreatePeriodState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Period. Elapsed time " + ElapsedTime(start));
}

// Produces data rather than lines: the quantities wait in fixedProductionMap for the process pass,
// so this step must run before it.
void Translator::RefreshFixedProduction(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("FixedProduction"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing FixedProduction");
    auto [input, output] = StepPaths("FixedProduction", inputDir, outputDir, gzip);
    FindInputFile(input);
    // A second refresh in the same process must not add the buckets a second time.
    fixedProductionMap.clear();
    ConvertFile(input, output, &Translator::CreateFixedProductionState, gzip);
    Trace("Finished Refreshing FixedProduction. Elapsed time " + ElapsedTime(start));
}

// Marks itself first and checks its own input before it pulls in Commodity. A missing
// manufacturing extract therefore stops the step before any commodity line is written on its
// behalf.
void Translator::RefreshCommodityManufacturing(const std::string& inputDir, const std::string& outputDir,
                                               bool gzip)
{
    if (!EnterPackage("CommodityManufacturing"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing CommodityManufacturing");
    auto [input, output] = StepPaths("CommodityManufacturing", inputDir, outputDir, gzip);
    FindInputFile(input);
    // The resources' time units are declared by the Commodity package, which must come first in
    // the file: the Manufacturing package runs before the Commodity flow.
    if (!refreshedPackages.count("Commodity"))
        RefreshCommodity(inputDir, outputDir, gzip);
    ConvertFile(input, output, &Translator::CreateCommodityManufacturingState, gzip);
    Trace("Finished Refreshing CommodityManufacturing. Elapsed time " + ElapsedTime(start));
}

// Runs on its own data and the item table. In the enterprise forecast it comes before Demand,
// which is given the same demandNodeMap.
void Translator::RefreshForecast(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Forecast"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Forecast");
    auto [input, output] = StepPaths("Forecast", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateForecastState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Forecast. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshCalendar(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Calendar"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Calendar");
    // Only the input path is used, because calendars produce no lines. The package entry must
    // still exist, or the lookup throws.
    std::string input = StepPaths("Calendar", inputDir, outputDir, gzip).first;
    FindInputFile(input);
    ConvertCalendar(input);
    freshOutput = false;
    Trace("Finished Refreshing Calendar. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshStorage(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Storage"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Storage");
    auto [input, output] = StepPaths("Storage", inputDir, outputDir, gzip);
    FindInputFile(input);
    // No test is needed before the call: if Commodity has been refreshed, it returns at its guard.
    // The storage state is given the item table, so the items must be read before the conversion
    // below.
    RefreshCommodity(inputDir, outputDir, gzip);
    // The storage lines, and those of every step built on them, name the horizon's periods, which
    // tav_ui must read first: a package that refreshes Period after Storage in the same command
    // would otherwise leave its own lines unread.
    RefreshPeriod(inputDir, outputDir, gzip);
    ConvertFile(input, output, &Translator::CreateNodeStorageState, gzip);
    BlockRegistry& registry = BlockRegistry::Instance();
    registry.SetBlockFilePath(output);
    // input may have gained ".gz" in FindInputFile, and this second pass relies on the changed
    // path.
    if (ConnectorParameters::Instance().optimizationType == "profit")
        ConvertItemBranchPrice(input);
    freshOutput = false;
    // The branch table is complete only after the storage parse, so the registry gets it here and
    // not at the start.
    registry.SetBranchMap(branchMap);
    Trace("Finished Refreshing Storage. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshProcess(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // The operations draw their time from the machines: without the Machine package a named
    // Process package would leave out every resource's arcs. The machine step refreshes Period
    // before Storage, so the periods come first in the files as well.
    if (!refreshedPackages.count("Machine"))
        RefreshMachine(inputDir, outputDir, gzip);
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Process"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Process");
    auto [input, output] = StepPaths("Process", inputDir, outputDir, gzip);
    FindInputFile(input);
    RefreshCommodityManufacturing(inputDir, outputDir, gzip);
    // The production controllers take their minimum from the fixed production, which the package
    // order reads before Process; a Process or Manufacturing package named without it would drop
    // every fixed quantity, or take those an earlier command of the process read. An extract
    // without the package has none.
    if (!refreshedPackages.count("FixedProduction")) {
        // find is used instead of LookupImpMap, which throws for an unknown package; here a
        // missing entry is allowed.
        const auto found = impMap.find("FixedProduction");
        const std::string fixedInput = found == impMap.end() ? std::string() : inputDir + "/" + found->second.first;
        // The file is tested first because RefreshFixedProduction throws when its input is
        // missing. Either form of the file, plain or compressed, is enough.
        if (!fixedInput.empty() && (CanOpen(fixedInput) || CanOpen(fixedInput + ".gz")))
            RefreshFixedProduction(inputDir, outputDir, gzip);
        else
            fixedProductionMap.clear();
    }
    // By now machines, storage nodes, resources and fixed quantities are in their maps. The
    // process pass reads them from there, so this call has to stay last.
    ConvertProcesses(input, output, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Process. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshMachine(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // Traced before the guard: a call that finds the package refreshed logs only this line.
    const std::int64_t start = StartTime();
    Trace("Refreshing Machine");
    // The resources' names and blocks carry their branch's name, which the Storage package gives,
    // and a resource without buckets has one per period of the horizon: the package order puts
    // Machine before Storage, and a named Manufacturing package runs before Period and Storage.
    RefreshPeriod(inputDir, outputDir, gzip);
    // The test avoids the call altogether, so a step that already has its storage data does not
    // have freshOutput changed by it.
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Machine"))
        return;
    auto [input, output] = StepPaths("Machine", inputDir, outputDir, gzip);
    FindInputFile(input);
    // A crew is named after its resource, and its units come from the same package.
    RefreshCommodityManufacturing(inputDir, outputDir, gzip);
    ConvertFile(input, output, &Translator::CreateNodeMachineState, gzip);
    BlockRegistry::Instance().SetBlockFilePath(output);
    freshOutput = false;
    Trace("Finished Refreshing Machine. Elapsed time " + ElapsedTime(start));
}

// The direction counts only in the call that does the work; a later call with another value of
// reverse returns at the guard.
void Translator::RefreshItemUOM(const std::string& inputDir, const std::string& outputDir, bool gzip, bool reverse)
{
    if (!EnterPackage("ItemUOM"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing ItemUOM");
    auto [input, output] = StepPaths("ItemUOM", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertItemUOM(input, output, &Translator::CreateItemUOMState, gzip, reverse);
    Trace("Finished Refreshing ItemUOM. Elapsed time " + ElapsedTime(start));
}

// Collects the catalog packages in one "model.imp" by switching combinedOutput on around the
// steps. Commodity goes first, so its units and items are known to the others. Storage brings the
// periods into the same file unless they were refreshed earlier.
void Translator::RefreshBase(const std::string& inputDir, const std::string& outputDir, bool gzip, bool reverse)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Base");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshCommodity(inputDir, outputDir, gzip);
    freshOutput = false;
    RefreshCommodityGroup(inputDir, outputDir, gzip);
    freshOutput = false;
    RefreshStorage(inputDir, outputDir, gzip);
    RefreshItemUOM(inputDir, outputDir, gzip, reverse);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing Base. Elapsed time " + ElapsedTime(start));
}

// With nothing refreshed before, the conversions run in this order: Commodity,
// CommodityManufacturing, Period, Storage, Machine, FixedProduction if its extract exists, and
// Process. The nested steps create this order, so swapping the calls below would move lines within
// the shared file.
void Translator::RefreshManufacturing(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Manufacturing");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshCommodityManufacturing(inputDir, outputDir, gzip);
    freshOutput = false;
    RefreshMachine(inputDir, outputDir, gzip);
    RefreshProcess(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing Manufacturing. Elapsed time " + ElapsedTime(start));
}

// Storage comes before the guard and before the paths are worked out, so its lines stand ahead of
// the demand lines when both go to the shared file. The demand state also needs the nodes, the
// branches and, for "profit", the prices read there.
void Translator::RefreshDemand(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Demand"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Demand");
    auto [input, output] = StepPaths("Demand", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateDemandState, gzip);
    // Its lines put demand blocks into the distribution-centre sets: the block lines, which close
    // those sets, must come after them.
    BlockRegistry::Instance().SetBlockFilePath(output);
    freshOutput = false;
    Trace("Finished Refreshing Demand. Elapsed time " + ElapsedTime(start));
}

// Besides writing its lines, it fills the supplier tables that the purchase orders are matched
// against. Storage is needed for the branches.
void Translator::RefreshSupply(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Supply"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Supply");
    auto [input, output] = StepPaths("Supply", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateSupplyState, gzip);
    BlockRegistry::Instance().SetBlockFilePath(output);
    freshOutput = false;
    Trace("Finished Refreshing Supply. Elapsed time " + ElapsedTime(start));
}

// Unlike most steps it does not return when its package is already marked. Period and Storage must
// be done before the conversion: Book needs the horizon, and the node names need the branches and
// items.
void Translator::RefreshTransfer(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Transfer");
    if (!combinedOutput)
        freshOutput = true;
    // Converted every time it is called; the entry only tells later steps that it ran.
    EnterPackage("Transfer");
    RefreshPeriod(inputDir, outputDir, gzip);
    // The controllers are named after their branches and item.
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    auto [input, output] = StepPaths("Transfer", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateTransferOrderState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing Transfer. Elapsed time " + ElapsedTime(start));
}

// The lane state joins storage nodes, branches and calendars, so both packages are refreshed
// first. It also fills laneMap, which the sourcing publication needs later.
void Translator::RefreshLane(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!refreshedPackages.count("Calendar"))
        RefreshCalendar(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Lane"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Lane");
    auto [input, output] = StepPaths("Lane", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateLaneState, gzip);
    BlockRegistry::Instance().SetBlockFilePath(output);
    freshOutput = false;
    Trace("Finished Refreshing Lane. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshPurchase(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Purchase");
    if (!combinedOutput)
        freshOutput = true;
    // Converted every time it is called; the entry only tells later steps that it ran.
    EnterPackage("Purchase");
    RefreshPeriod(inputDir, outputDir, gzip);
    // The orders are matched to the suppliers and items of the Supply package, which also
    // refreshes Storage for the branch names: without it every order is dropped.
    if (!refreshedPackages.count("Supply"))
        RefreshSupply(inputDir, outputDir, gzip);
    auto [input, output] = StepPaths("Purchase", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreatePurchaseOrderState, gzip);
    // Its broker nodes are members of the sets it names: the block lines must come after them.
    BlockRegistry::Instance().SetBlockFilePath(output);
    freshOutput = false;
    Trace("Finished Refreshing Purchase. Elapsed time " + ElapsedTime(start));
}

// Wraps the purchase step so that its lines, and those of the Supply, Storage and other packages
// it pulls in, go to one "model.imp". Packages already refreshed add nothing.
void Translator::RefreshPurchaseOrders(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing PurchaseOrders");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshPurchase(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing PurchaseOrders. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshStorageInject(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // The injects fall into the horizon's first period and are named after the storage nodes'
    // branches and items.
    RefreshPeriod(inputDir, outputDir, gzip);
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("StorageInject"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing StorageInject");
    auto [input, output] = StepPaths("StorageInject", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateStorageBeginningInventoryState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing StorageInject. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshBeginningInventory(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing BeginningInventory");
    // The periods go to their own file, outside the package's "model.imp".
    RefreshPeriod(inputDir, outputDir, gzip);
    // Set only after the period step, which would otherwise take the shared name. Storage, if it
    // is still missing, is refreshed inside the combined part and so does go to the shared file.
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshStorageInject(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing BeginningInventory. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshStorageSafety(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // A target is bounded by the levels of its storage node: without the Storage package every
    // target is dropped as unmatched.
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("StorageSafety"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing StorageSafety");
    auto [input, output] = StepPaths("StorageSafety", inputDir, outputDir, gzip);
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateInventorySafetyTargetsState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing StorageSafety. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshInventorySafetyTargets(const std::string& inputDir, const std::string& outputDir,
                                               bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing InventorySafetyTargets");
    // The periods go to their own file, outside the package's "model.imp".
    RefreshPeriod(inputDir, outputDir, gzip);
    // The same order as in RefreshBeginningInventory: periods first under their own name, then the
    // switch to the shared file for the safety targets and for Storage if it is still missing.
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshStorageSafety(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing InventorySafetyTargets. Elapsed time " + ElapsedTime(start));
}

// The calendars are read first but write no lines, so the file starts with what the lane step
// pulls in. That step would fetch a missing calendar itself.
void Translator::RefreshDistribution(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Distribution");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshCalendar(inputDir, outputDir, gzip);
    freshOutput = false;
    RefreshLane(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing Distribution. Elapsed time " + ElapsedTime(start));
}

// Forecast must come before Demand, because both states are given demandNodeMap. Demand brings in
// Storage and what it depends on if they have not been refreshed, and their lines then stand
// between the two.
void Translator::RefreshEnterpriseForecast(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing EnterpriseForecast");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshForecast(inputDir, outputDir, gzip);
    freshOutput = false;
    RefreshDemand(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing EnterpriseForecast. Elapsed time " + ElapsedTime(start));
}

// Supply brings in Storage, and with it Commodity and Period, so a run on its own still gives one
// file with the items and periods ahead of the supply lines.
void Translator::RefreshSupplier(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Supplier");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshSupply(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing Supplier. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshTransferOrders(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing TransferOrders");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshTransfer(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing TransferOrders. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshCustomer(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Customer");
    // The sourcing and substitution lines join the storage nodes and branches of the Storage
    // package: without it they are all dropped.
    if (!refreshedPackages.count("Storage"))
        RefreshStorage(inputDir, outputDir, gzip);
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("Customer"))
        return;
    auto [input, output] = StepPaths("Customer", inputDir, outputDir, gzip);
    FindInputFile(input);
    // One pass per state over the same file; the output-file rule makes every pass after the first
    // append.
    static constexpr StateFactory kPasses[] = {&Translator::CreateCustomerState,
                                               &Translator::CreateCustomerSourcingState,
                                               &Translator::CreateCustomerProdSubstitutionState};
    for (const StateFactory factory : kPasses) {
        // Each pass opens and closes the file on its own. If a later pass fails, only its own
        // lines are discarded and those of the passes before it remain.
        ConvertFile(input, output, factory, gzip);
        freshOutput = false;
    }
    // The substitution blocks join the distribution-centre sets: the block lines, which close
    // those sets, must come after them.
    BlockRegistry::Instance().SetBlockFilePath(output);
    Trace("Finished Refreshing Customer. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshCurrency(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    // Returns before the package is marked, so a later call can still run once the parameter is
    // set.
    if (ConnectorParameters::Instance().currencyForecast.empty()) {
        ConnectorLog::Warning(1, "Parameter <currencyForecast> is empty or is not provided.");
        return;
    }
    RefreshPeriod(inputDir, outputDir, gzip);
    const std::int64_t start = StartTime();
    Trace("Refreshing CurrencyForecast");
    if (!combinedOutput)
        freshOutput = true;
    if (!EnterPackage("CurrencyForecast"))
        return;
    auto [input, output] = StepPaths("CurrencyForecast", inputDir, outputDir, gzip);
    // Tested here because FindInputFile would throw for any missing file, while this step must let
    // the default base currency continue with a warning.
    if (!CanOpen(input) && !CanOpen(input + ".gz")) {
        // A forecast was asked for: without its file the rates of a real base currency are
        // missing, while the model's default currency needs none.
        const std::string message = "File " + input + " or " + input +
                                    ".gz not found, although parameter <currencyForecast> is provided.";
        if (ConnectorParameters::Instance().baseCurrency != "Default") {
            ConnectorLog::Error(1, message);
            throw KefException(message);
        }
        ConnectorLog::Warning(1, message);
        Trace("Finished Refreshing CurrencyForecast. Elapsed time " + ElapsedTime(start));
        return;
    }
    FindInputFile(input);
    ConvertFile(input, output, &Translator::CreateCurrencyState, gzip);
    freshOutput = false;
    Trace("Finished Refreshing CurrencyForecast. Elapsed time " + ElapsedTime(start));
}

// Writes the periods to the shared file. If Period has already been refreshed, the call inside
// returns at its guard and nothing is written.
void Translator::RefreshConfiguration(const std::string& inputDir, const std::string& outputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Refreshing Configuration");
    combinedOutput = true;
    freshOutput = !packageAlreadyRun;
    RefreshPeriod(inputDir, outputDir, gzip);
    freshOutput = false;
    combinedOutput = false;
    Trace("Finished Refreshing Configuration. Elapsed time " + ElapsedTime(start));
}

void Translator::RefreshRoot(const std::string& inputDir, const std::string& outputDir,
                             const std::string& managerFile, bool gzip)
{
    if (!EnterPackage("Root"))
        return;
    const std::int64_t start = StartTime();
    Trace("Refreshing Root");
    // The old value is put back at the end, unlike in the package methods, which simply switch the
    // flag off. The step can thus run inside a combined flow without ending it.
    const bool combinedBefore = combinedOutput;
    combinedOutput = true;
    freshOutput = true;

    // Only the output name comes from the package entry. The input is a manager file, chosen
    // below, and the lookup must follow the switch above to get the shared name.
    const std::string output = outputDir + "/" + LookupImpMap("Root").second + (gzip ? ".gz" : "");
    const std::string defaultManager = metaDataDir + "/" + "Default.mgr";
    std::string managerPath;
    if (!managerFile.empty()) {
        // The name is tried as given, then below the input directory, and last the default from
        // the meta-data directory is used with a warning. Compressed forms are not tried.
        if (Readable(managerFile)) {
            managerPath = managerFile;
        } else if (Readable(inputDir + "/" + managerFile)) {
            managerPath = inputDir + "/" + managerFile;
        } else {
            ConnectorLog::Warning(1, managerFile + " not found. Using default mgr file");
            managerPath = defaultManager;
        }
    } else {
        ConnectorLog::Trace(2, "Using default mgr file");
        managerPath = defaultManager;
    }
    ConnectorLog::Trace(2, "Mgr file: " + managerPath);
    ConvertFile(managerPath, output, &Translator::CreateRootState, gzip);

    freshOutput = false;
    combinedOutput = combinedBefore;
    const std::string& nodeType = ConnectorParameters::Instance().storageNodeType;
    // The report names are needed only for another node type than "Storage". The forecast and
    // machine states use them, so Root has to run before those packages.
    if (!nodeType.empty() && nodeType != "Storage")
        LoadReportList();
    Trace("Finished Refreshing Root. Elapsed time " + ElapsedTime(start));
}

// ---- publish steps -------------------------------------------------------------------------------

Translator::FilePair Translator::PublishPaths(const std::string& publishKey, const std::string& outputDir,
                                              const std::string& inputDir, bool gzip)
{
    // Configurations written before the key "Sourcing" name the sourcing entry by its package.
    const bool oldSourcingKey = publishKey == "Sourcing" && !publishMap.count(publishKey) &&
                                publishMap.count("SourcingRecommendations");
    // The old name is used only when "Sourcing" has no entry and the old one has. With neither,
    // the lookup fails and its message names "Sourcing".
    const FilePair& files = LookupPublishMap(oldSourcingKey ? "SourcingRecommendations" : publishKey);
    FilePair paths{inputDir + "/" + files.first, outputDir + "/" + files.second + (gzip ? ".gz" : "")};
    // Updates the first path of the pair in place, so the caller receives the name of the file
    // that really exists.
    FindInputFile(paths.first);
    return paths;
}

// The publish methods take the output directory before the input directory, the reverse of the
// refresh methods. Both are strings, so a swapped call would still compile.
void Translator::PublishInventoryBuildTargets(const std::string& outputDir, const std::string& inputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Publishing InventoryBuildTargets");
    // Fills the horizon and the snapshot date for the publishing state. Compression is off here
    // whatever the caller chose, since gzip applies to the publication and not to the refreshed
    // model lines.
    RefreshConfiguration(inputDir, outputDir, false);
    const auto [input, output] = PublishPaths("Inventory", outputDir, inputDir, gzip);
    ConvertTavInventoryTargetBuild(input, output, gzip);
    Trace("Finished Publishing InventoryBuildTargets. Elapsed time " + ElapsedTime(start));
}

void Translator::PublishProductionForecast(const std::string& outputDir, const std::string& inputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Publishing Production Forecast");
    RefreshPeriod(inputDir, outputDir, false);
    const auto [input, output] = PublishPaths("ProductionForecast", outputDir, inputDir, gzip);
    ConvertTavProductionForecast(input, output, gzip);
    Trace("Finished Publishing Production Forecast. Elapsed time " + ElapsedTime(start));
}

void Translator::PublishConstrainedForecast(const std::string& outputDir, const std::string& inputDir, bool gzip)
{
    const std::int64_t start = StartTime();
    Trace("Publishing Constrained Forecast");
    // The state below is given only the snapshot date, which the period step reads along with the
    // horizon.
    RefreshPeriod(inputDir, outputDir, false);
    const auto [input, output] = PublishPaths("ConstrainedForecast", outputDir, inputDir, gzip);
    ConvertTavConstrainedForecast(input, output, gzip);
    Trace("Finished Publishing Constrained Forecast. Elapsed time " + ElapsedTime(start));
}

void Translator::PublishSourcingRecommendation(const std::string& outputDir, const std::string& inputDir, bool gzip,
                                               bool csv)
{
    const std::int64_t start = StartTime();
    Trace("Publishing SourcingRecommendation");
    // Runs first, so the periods are written by this call; RefreshConfiguration then finds the
    // package marked and adds nothing. The same holds for the calendar, which the distribution
    // step asks for again. That step is the one that fills laneMap for the publication.
    RefreshPeriod(inputDir, outputDir, false);
    RefreshConfiguration(inputDir, outputDir, false);
    RefreshCalendar(inputDir, outputDir, false);
    RefreshDistribution(inputDir, outputDir, false);
    const auto [input, output] = PublishPaths("Sourcing", outputDir, inputDir, gzip);
    ConvertTavSourcingRecommendation(input, output, gzip, csv);
    Trace("Finished Publishing SourcingRecommendation. Elapsed time " + ElapsedTime(start));
}

void Translator::ConvertTavInventoryTargetBuild(const std::string& rInputFile, const std::string& rOutputFile,
                                                bool gzip)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertTavInventoryTargetBuild");
    XmlSaxParser parser;
    // The state is given the path instead of a stream, because it writes the publication itself.
    // OpenOutputFile is not involved, so the path is not recorded as opened.
    parser.Parse(rInputFile, new InventoryTargetBuildState(rOutputFile, gzip, periodHorizon, snapshotDate), 0);
    Trace("Finished ConvertTavInventoryTargetBuild");
}

void Translator::ConvertTavProductionForecast(const std::string& rInputFile, const std::string& rOutputFile,
                                              bool gzip)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertTavProductionForecast");
    XmlSaxParser parser;
    parser.Parse(rInputFile, new TavProductionForecastState(rOutputFile, periodHorizon, gzip, snapshotDate), 0);
    Trace("Finished ConvertTavProductionForecast");
}

void Translator::ConvertTavConstrainedForecast(const std::string& rInputFile, const std::string& rOutputFile,
                                               bool gzip)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertTavConstrainedForecast");
    {
        // Only a test of the path: the state writes the publication itself, whole.
        const SafeOutputFile check(rOutputFile, false);
        // The inner block ends before the parse starts, so the test object is gone when the state
        // opens the same path. An unusable path is reported before a possibly long parse.
        if (!check.Ready())
            ThrowInvalidOutputPath(rOutputFile, check.Error());
    }
    try {
        XmlSaxParser parser;
        parser.Parse(rInputFile, new TavConstrainedForecastState(rOutputFile, gzip, snapshotDate), 0);
        Trace("Finished ConvertTavConstrainedForecast");
    } catch (...) {
        Trace("Exception in ConvertTavConstrainedForecast");
        throw;
    }
}

void Translator::ConvertTavSourcingRecommendation(const std::string& rInputFile, const std::string& rOutputFile,
                                                  bool gzip, bool csv)
{
    REQUIRE(!rInputFile.empty());
    Trace("ConvertTavSourcingRecommendation");
    XmlSaxParser parser;
    // laneMap must be filled by then, which PublishSourcingRecommendation ensures through the
    // distribution step. The csv flag is passed on with gzip, and the state decides the form of
    // the output.
    parser.Parse(rInputFile,
                 new TavSourcingRecommendationState(rOutputFile, periodHorizon, gzip, csv, snapshotDate, laneMap), 0);
    Trace("Finished ConvertTavSourcingRecommendation");
}

// The list is optional: a missing variable or file ends the method without an exception. The names
// loaded earlier then stay in place, because the map is cleared only after the file has been
// opened.
void Translator::LoadReportList()
{
    const char* home = std::getenv("QORBHOME");
    if (!home)
        return;
    const std::string path = std::string(home) + "/tavReportList.txt";
    std::ifstream in(path);
    if (!in.is_open()) {
        ConnectorLog::Error(2, "File " + path + " not found.");
        return;
    }
    reportNameMap.clear();

    static const std::string origTag = "<orig>";
    static const std::string coverTag = "<storageCover>";
    static const std::string localTag = "<storageCoverLocal>";
    // A line that names a tag but leaves no separator and name after it would send the
    // position arithmetic below the line's start or past its end: it is skipped with a warning.
    auto skipBroken = [&path](const std::string& line) {
        ConnectorLog::Warning(1, "Skipping malformed line in " + path + ": " + line);
    };

    for (std::string line; std::getline(in, line);) {
        // Lines are read into a buffer of 2048 characters; one that does not fit ends the list.
        if (line.size() + 1 >= 2048)
            break;
        // getline removes only the line feed, so the carriage return of a Windows line end would
        // otherwise stay in the last name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t first = 0;
        // Bytes from 128 up count as text and end the skipping. The casts are needed because
        // isspace must not be given a negative value, which a plain char can hold.
        while (first < line.size() && static_cast<unsigned char>(line[first]) < 128 &&
               std::isspace(static_cast<unsigned char>(line[first])))
            ++first;
        // A line whose first visible character is "#" is a comment. A blank line passes this test
        // and is dropped just below, because it has no tag.
        if (first < line.size() && line[first] == '#')
            continue;

        const std::size_t orig = line.find(origTag);
        if (orig == std::string::npos)
            continue;
        // The 1 steps over a single separator after the tag. In "<orig> A <storageCover> B
        // <storageCoverLocal> C" the tag is 6 characters long, so s is 7 and rest starts at "A".
        const std::size_t s = orig + origTag.size() + 1;
        if (s > line.size()) {
            skipBroken(line);
            continue;
        }
        const std::string rest = line.substr(s);
        // The closing bracket is part of the search text, so "<storageCoverLocal>" is not mistaken
        // for this tag.
        const std::size_t q = rest.find(coverTag);
        if (q == std::string::npos)
            continue;
        // With the tag at the very start, q - 1 below would wrap round to the largest count and
        // take the rest of the line as the name.
        if (q == 0) {
            skipBroken(line);
            continue;
        }
        // q counts from s, so it also gives the length of the name plus one separator: in the
        // example q is 2 and the name is "A". A second blank before the tag would stay in the
        // name.
        const std::string name = line.substr(s, q - 1);
        if (name.empty())
            continue;
        if (q + coverTag.size() + 1 > rest.size()) {
            skipBroken(line);
            continue;
        }
        // In the example q is 2 and the tag has 14 characters, so the tail starts at position 17
        // of rest and reads "B <storageCoverLocal> C".
        const std::string tail = rest.substr(q + coverTag.size() + 1);
        const std::size_t r = tail.find(localTag);
        if (r == std::string::npos)
            continue;
        // The second test asks for a separator after the tag but lets the name after it be empty,
        // because substr accepts a start equal to the length.
        if (r == 0 || r + localTag.size() + 1 > tail.size()) {
            skipBroken(line);
            continue;
        }
        // For the example, "A" maps to "B" and "C", with the cover name at index 0 and the local
        // one at index 1. If a name appears on several lines, the first one is kept.
        reportNameMap.emplace(name, std::vector<std::string>{tail.substr(0, r - 1), tail.substr(r + localTag.size() + 1)});
    }
}

}  // namespace tav
