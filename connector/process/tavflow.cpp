// The registries, package lists, translator and flows as process-wide objects built in this
// order at start-up, and the run machinery of TavFlowCommand and TavFlow.
#include "connector/process/tavflow.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/runflags.h"
#include "foundation/tclFramework/tclcommand.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Turns the options of one refresh or publish command into an ordered run of translator steps and,
// for a refresh, makes its files appear together at the end. Objects built at start-up register
// themselves: each package list enters a registry under its name, and each flow joins one package
// list and the run list of all flows. Run reads the options, ExecuteFlows marks the flows of the
// requested packages, and TavFlow::Execute runs the marked ones in construction order, not in the
// order requested. Execute stores the run's settings in static members before the first flow reads
// them.
void Trace(const std::string& message)
{
    ConnectorLog::Trace(1, message);
}
}  // namespace

// Has to stand above the flow objects at the end: objects of one source file are built from top to
// bottom, and each flow's constructor pushes into this vector. The pointers are not owned.
std::vector<TavFlow*> TavFlow::allFlows;
// From here on, the copies the flows read. A registry holds values of the same names while it
// parses the command line, and Execute copies them here.
std::string TavFlow::managerFile;
bool TavFlow::publishGzip = false;
bool TavFlow::csvOutput = false;
bool TavFlow::refreshGzip = false;
bool TavFlow::uomRev = false;

TavFlow::TavFlow()
{
    allFlows.push_back(this);
}

void TavFlow::ExecuteInternal(const std::string&, const std::string&) {}

// Walks the flows of both registries in construction order and runs the marked ones, so naming
// Demand before Storage still runs Storage first, and a package named twice runs once. The first
// flow that throws ends the run.
void TavFlow::Execute(const std::string& first, const std::string& second, const std::string& rManagerFile,
                      bool isPublishGzip, bool isRefreshGzip, bool isCsvOutput, bool isUomRev)
{
    managerFile = rManagerFile;
    publishGzip = isPublishGzip;
    refreshGzip = isRefreshGzip;
    csvOutput = isCsvOutput;
    uomRev = isUomRev;
    try {
        Trace("TavFlow::Execute called");
        for (TavFlow* pFlow : allFlows) {
            if (!pFlow->selected)
                continue;
            Trace("Calling ExecuteInternal");
            pFlow->ExecuteInternal(first, second);
            Trace("Finished ExecuteInternal");
            pFlow->selected = false;
            // Goes on after the first flow of a request with several packages, so from the second
            // flow on the steps find it set.
            if (multiPackageRequest)
                packageAlreadyRun = true;
            Trace("TavFlow::Finished execute 1 package");
        }
        Trace("end of TavFlow::execute");
    } catch (...) {
        Trace("TavFlow::Execute throws exception");
        // Flows behind the failed one are still marked and would otherwise run in the next
        // command, whatever it asks for.
        for (TavFlow* pFlow : allFlows)
            pFlow->selected = false;
        throw;
    }
}

PackageFlowList::PackageFlowList(const std::string& packageName, TavFlowCommand& registry)
{
    registry.packageMap[packageName] = this;
}

// Serves both registries: Run skips the names its own registry lacks, so a refresh takes the first
// seventeen and a publish the last four. The order here only fills the package list; the run order
// comes from the flow objects. Combined packages such as Base or Manufacturing are absent and run
// only when named; Commodity, Storage, Machine and Process cover their steps in a full refresh.
const std::vector<std::string>& AllPackagesOrder()
{
    static const std::vector<std::string> order = {
        "Root",    "CurrencyForecast", "Commodity", "Forecast",  "Period",          "Supply",
        "Purchase", "Machine",         "Storage",   "StorageInject", "StorageSafety", "Process",
        "Lane",    "Transfer",         "Demand",    "Customer",  "FixedProduction", "SourcingRecommendations",
        "InventoryBuildTargets", "ProductionForecast", "ConstrainedForecast"};
    return order;
}

// The command line is read once from front to back, so the order of the tests below is the order
// in which options are looked for: a refresh's package list or a publish's csv and gzip options, a
// refresh's gzip, a publish's package list, the two directories, then the manager file and the
// unit reversal.
void TavFlowCommand::Run(TclCommandLine& commandLine, bool isPublish)
{
    Trace("TavFlowCommand::Run tcl cmd");
    // A run that failed left its flags behind; they must not make this run append where it
    // should start its files anew, or write into "model.imp".
    ClearRunFlags();
    // Only the block file writer emptied the groups: a failed refresh, or the refresh steps of a
    // publish, would hand their sets to the next block file.
    for (std::size_t group = 0; group < 5; ++group)
        BlockRegistry::Instance().GroupAt(group).clear();
    // A refresh reads its parameters from its own manager file: one that leaves a parameter out
    // gets the default, not what an earlier command's file said (a "#" concatenator, a profit
    // model, more decimals), so the same refresh gives the same model whatever ran before it. A
    // publish reads no manager file and keeps what the refresh before it read.
    if (!isPublish) {
        ConnectorParameters::ResetInstance();
        CmdLineSetPrecision(kDefaultCmdLinePrecision);
    }
    // Every file of the command appears when the whole command succeeded; a failure on the way
    // leaves none of them, and no scratch file.
    OutputBatch outputs;
    std::vector<std::string> packageNames;
    publishGzip = false;
    csvOutput = false;
    refreshGzip = false;
    uomRev = false;
    bool packageListGiven = false;

    bool publishOptionFound = false;
    if (commandLine.nextArgumentIs("refresh:-packages")) {
        // Root leads each refresh that has a package list, since its flow receives the manager
        // file that the parameters come from. Naming Root as well does no harm: its flow is marked
        // twice and run once.
        packageNames.push_back("Root");
        const std::vector<std::string> list = commandLine.getNextStringList(false);
        // Counts the names given, without the added Root: for {Storage} the flag stays off though
        // two packages run, for {Storage Demand} it goes on.
        if (list.size() > 1)
            multiPackageRequest = true;
        packageNames.insert(packageNames.end(), list.begin(), list.end());
        packageListGiven = true;
    } else if (commandLine.nextArgumentIs("publish:-csv")) {
        publishOptionFound = true;
        csvOutput = true;
        if (commandLine.nextArgumentIs("publish:-gzip"))
            publishGzip = true;
    } else if (commandLine.nextArgumentIs("publish:-gzip")) {
        publishOptionFound = true;
        publishGzip = true;
        if (commandLine.nextArgumentIs("publish:-csv"))
            csvOutput = true;
    }
    if (!publishOptionFound && commandLine.nextArgumentIs("refresh:-gzip"))
        refreshGzip = true;

    if (commandLine.nextArgumentIs("publish:-packages")) {
        const std::vector<std::string> list = commandLine.getNextStringList(false);
        packageNames.insert(packageNames.end(), list.begin(), list.end());
        packageListGiven = true;
    }

    // The two options can come in either order, so the clash is tested only after both orders were
    // read, and before any flow has run.
    if (publishGzip && csvOutput) {
        const std::string message = "Invalid publish options: cannot use both <-csv> and <-gzip> option.";
        ConnectorLog::Error(1, message);
        throw KefException(message);
    }

    if (!packageListGiven) {
        Trace("TavFlowCommand::adding all packages");
        // While this is set a refresh writes into model.imp instead of the command files of the
        // single packages; in publish mode the translator's tempmodel.imp1 goes before it.
        combinedOutput = true;
        ConnectorParameters::Instance();
        ConnectorParameters::ResetInstance();
        packageNames = {"All Packages"};
        // The registry lives as long as the process, so without the clearing a second full run
        // would list each package twice.
        allPackagesList.clear();
        for (const std::string& name : AllPackagesOrder()) {
            const auto found = packageMap.find(name);
            if (found != packageMap.end())
                allPackagesList.push_back(found->second);
        }
    }

    // What the two mean depends on the command: a refresh passes the input directory first and the
    // output directory second, a publish the other way round.
    const std::string first = commandLine.getNextString(false);
    const std::string second = commandLine.getNextString(false);
    managerFile = commandLine.nextArgumentIs("refresh:-mgr") ? commandLine.getNextString(false) : std::string();
    if (commandLine.nextArgumentIs("refresh:-uomRev"))
        uomRev = true;

    Trace("TavFlowCommand::running all packages");
    ExecuteFlows(packageNames, first, second);
    Trace("TavFlowCommand::finished running all packages");

    // The block lines wait until all flows are done, because sets gather members from several
    // steps and the file they go into is settled by the last step that names one. Commit comes
    // after them, so a block file that cannot be opened leaves the command without its files.
    if (!isPublish) {
        BlockRegistry& registry = BlockRegistry::Instance();
        // With no block set named there is nothing to write: an empty block path (no step set
        // one) or an empty branch map is then no failure.
        if (!BlockGroupsEmpty(registry)) {
            const std::string& path = registry.BlockFilePath();
            Trace("Creating blocks");
            Trace("Block file: " + path);
            OutputFileStream blockFile(path, true, refreshGzip);
            // An empty path has no system error behind it, so its message ends after the colon;
            // for a path that cannot be opened the system's reason follows when there is one.
            if (path.empty() || !blockFile.IsOpen()) {
                const int error = path.empty() ? 0 : blockFile.OpenError();
                const std::string message =
                    "Invalid output path:" + path + (error != 0 ? std::string(": ") + std::strerror(error) : "");
                ConnectorLog::Error(1, message);
                throw KefException(message);
            }
            WriteBlockFile(registry, blockFile.Stream());
            Trace("Finished creating blocks");
            blockFile.CloseChecked();
        }
        outputs.Commit();
    } else {
        // The publish's refresh steps wrote only the scratch file: it is never kept.
        outputs.Discard();
        const std::string path = first + "/" + "tempmodel.imp1";
        // Traced as well when the file is not there at all.
        if (std::remove(path.c_str()) != 0)
            Trace("Publishing: cannot remove temporary file :" + path);
    }

    ClearRunFlags();
    Trace("TavFlowCommand::End of Run tcl cmd");
}

// Only marks flows; running them is left to Execute. Names are checked before the first mark is
// set, so an unknown one throws with no flow marked and nothing run. An empty list, as from an
// empty publish package list, marks nothing and the run ends without a step.
void TavFlowCommand::ExecuteFlows(const std::vector<std::string>& packageNames, const std::string& first,
                                  const std::string& second)
{
    Trace("TavFlowCommand::Run packages");
    ValidatePackages(packageNames);
    if (packageNames.empty() || packageNames.front() != "All Packages") {
        // A package can bring several flows: Commodity marks four, for commodities, commodity
        // groups, commodity manufacturing and item units. The lookup cannot fail here, since each
        // name passed the check.
        for (const std::string& name : packageNames)
            for (TavFlow* pFlow : packageMap.at(name)->Flows())
                pFlow->selected = true;
    } else {
        for (PackageFlowList* pList : allPackagesList) {
            Trace("TavFlowCommand::Run each package");
            for (TavFlow* pFlow : pList->Flows())
                pFlow->selected = true;
            Trace("TavFlowCommand::Finished run each package");
        }
    }
    Trace("TavFlowCommand::ExecuteFlows");
    TavFlow::Execute(first, second, managerFile, publishGzip, refreshGzip, csvOutput, uomRev);
    Trace("End of TavFlowCommand::ExecuteFlows");
    Trace("TavFlowCommand::End of run packages");
}

// Each registry knows only its own packages, so Storage in a publish or ProductionForecast in a
// refresh is refused.
void TavFlowCommand::ValidatePackages(const std::vector<std::string>& packageNames) const
{
    if (!packageNames.empty() && packageNames.front() == "All Packages")
        return;
    for (const std::string& name : packageNames)
        if (!packageMap.count(name))
            throw KefException("invalid package: \"" + name + "\"");
}

// ---- the process-wide objects, in start-up order -----------------------------------------------

TavFlowCommand refreshRegistry;
// Both registries stand above the package lists because each list's constructor writes into one of
// them.
TavFlowCommand publishRegistry;

namespace {
PackageFlowList rootPackage("Root", refreshRegistry);
PackageFlowList configurationPackage("Configuration", refreshRegistry);
PackageFlowList currencyPackage("CurrencyForecast", refreshRegistry);
PackageFlowList basePackage("Base", refreshRegistry);
PackageFlowList supplierPackage("Supplier", refreshRegistry);
PackageFlowList enterpriseForecastPackage("EnterpriseForecast", refreshRegistry);
PackageFlowList fixedProductionPackage("FixedProduction", refreshRegistry);
PackageFlowList manufacturingPackage("Manufacturing", refreshRegistry);
PackageFlowList beginningInventoryPackage("BeginningInventory", refreshRegistry);
PackageFlowList inventorySafetyTargetsPackage("InventorySafetyTargets", refreshRegistry);
PackageFlowList distributionPackage("Distribution", refreshRegistry);
PackageFlowList purchaseOrdersPackage("PurchaseOrders", refreshRegistry);
PackageFlowList transferOrdersPackage("TransferOrders", refreshRegistry);
PackageFlowList commodityPackage("Commodity", refreshRegistry);
PackageFlowList forecastPackage("Forecast", refreshRegistry);
PackageFlowList periodPackage("Period", refreshRegistry);
PackageFlowList supplyPackage("Supply", refreshRegistry);
PackageFlowList purchasePackage("Purchase", refreshRegistry);
PackageFlowList machinePackage("Machine", refreshRegistry);
PackageFlowList storagePackage("Storage", refreshRegistry);
PackageFlowList storageInjectPackage("StorageInject", refreshRegistry);
PackageFlowList storageSafetyPackage("StorageSafety", refreshRegistry);
PackageFlowList processPackage("Process", refreshRegistry);
PackageFlowList lanePackage("Lane", refreshRegistry);
PackageFlowList transferPackage("Transfer", refreshRegistry);
PackageFlowList demandPackage("Demand", refreshRegistry);
PackageFlowList customerPackage("Customer", refreshRegistry);
PackageFlowList inventoryBuildTargetsPackage("InventoryBuildTargets", publishRegistry);
PackageFlowList sourcingRecommendationsPackage("SourcingRecommendations", publishRegistry);
PackageFlowList productionForecastPackage("ProductionForecast", publishRegistry);
PackageFlowList constrainedForecastPackage("ConstrainedForecast", publishRegistry);
}  // namespace

// One translator serves every flow, and that is how the steps work together: tables filled by one
// flow are still there for the next. The refresh and publish handlers initialize it before each
// run, which forgets all but a few of them.
tav::Translator translator;

namespace {
// A flow that traces its translator call by the method's name.
class TracedFlow : public TavFlow {
protected:
    // Keeps the pointer and not a copy of the text, so the name has to outlive the flow, as a
    // string literal does.
    explicit TracedFlow(const char* method) : method(method) {}
    // Calls at once, so the callers' lambdas may capture their arguments by reference. When the
    // call throws, the second trace line is missing, and the last "Calling" line in the log names
    // the step that failed.
    template <class Call>
    void Traced(Call call)
    {
        Trace(std::string("Calling translator.") + method);
        call();
        Trace(std::string("Finished translator.") + method);
    }

private:
    const char* method;
};

// The one flow that hands the manager file on. It is built first, so the parameters are in place
// for the flows after it.
class RootFlow : public TracedFlow {
public:
    RootFlow() : TracedFlow("RefreshRoot") { rootPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshRoot(first, second, managerFile, refreshGzip); });
    }
};

// Absent from the list of all packages, so it runs only when a refresh names Configuration.
class ConfigurationFlow : public TracedFlow {
public:
    ConfigurationFlow() : TracedFlow("RefreshConfiguration") { configurationPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshConfiguration(first, second, refreshGzip); });
    }
};

// Runs, with its trace lines, only when a currency forecast is chosen.
class CurrencyFlow : public TracedFlow {
public:
    CurrencyFlow() : TracedFlow("RefreshCurrency") { currencyPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        // Asked when the flow runs, not when it is marked: a refresh starts with default
        // parameters, and the Root step, which gets the manager file, has run by then. Returning
        // early still counts as a finished flow in Execute.
        if (ConnectorParameters::Instance().currencyForecast.empty())
            return;
        Traced([&] { translator.RefreshCurrency(first, second, refreshGzip); });
    }
};

class BaseFlow : public TracedFlow {
public:
    BaseFlow() : TracedFlow("RefreshBase") { basePackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshBase(first, second, refreshGzip, uomRev); });
    }
};

// Supplier and Supply lead to the same supply step; this one writes into model.imp even when a
// package list is given.
class SupplierFlow : public TracedFlow {
public:
    SupplierFlow() : TracedFlow("RefreshSupplier") { supplierPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshSupplier(first, second, refreshGzip); });
    }
};

class EnterpriseForecastFlow : public TracedFlow {
public:
    EnterpriseForecastFlow() : TracedFlow("RefreshEnterpriseForecast") { enterpriseForecastPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshEnterpriseForecast(first, second, refreshGzip); });
    }
};

// Third in a full refresh, although its name is the last refresh name in the list of all packages:
// of the flows marked then, only Root and the currency flow are built before it.
class FixedProductionFlow : public TracedFlow {
public:
    FixedProductionFlow() : TracedFlow("RefreshFixedProduction") { fixedProductionPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshFixedProduction(first, second, refreshGzip); });
    }
};

class ManufacturingFlow : public TracedFlow {
public:
    ManufacturingFlow() : TracedFlow("RefreshManufacturing") { manufacturingPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshManufacturing(first, second, refreshGzip); });
    }
};

class BeginningInventoryFlow : public TracedFlow {
public:
    BeginningInventoryFlow() : TracedFlow("RefreshBeginningInventory") { beginningInventoryPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshBeginningInventory(first, second, refreshGzip); });
    }
};

class InventorySafetyTargetsFlow : public TracedFlow {
public:
    InventorySafetyTargetsFlow() : TracedFlow("RefreshInventorySafetyTargets")
    {
        inventorySafetyTargetsPackage.Add(this);
    }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshInventorySafetyTargets(first, second, refreshGzip); });
    }
};

class DistributionFlow : public TracedFlow {
public:
    DistributionFlow() : TracedFlow("RefreshDistribution") { distributionPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshDistribution(first, second, refreshGzip); });
    }
};

class PurchaseOrdersFlow : public TracedFlow {
public:
    PurchaseOrdersFlow() : TracedFlow("RefreshPurchaseOrders") { purchaseOrdersPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshPurchaseOrders(first, second, refreshGzip); });
    }
};

class TransferOrdersFlow : public TracedFlow {
public:
    TransferOrdersFlow() : TracedFlow("RefreshTransferOrders") { transferOrdersPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshTransferOrders(first, second, refreshGzip); });
    }
};

// The publish flows hand over the first argument as the output directory and the second as the
// input directory, as the publish command names them.
class InventoryBuildTargetsFlow : public TavFlow {
public:
    InventoryBuildTargetsFlow() { inventoryBuildTargetsPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        // The call itself runs the refresh steps the publication needs, so a publish marks no
        // refresh flow.
        translator.PublishInventoryBuildTargets(first, second, publishGzip);
    }
};

class SourcingRecommendationFlow : public TavFlow {
public:
    SourcingRecommendationFlow() { sourcingRecommendationsPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        // The only call that passes csvOutput on; the other publish flows do not look at it. Run
        // has refused both options together, so at most one of the two flags is true here.
        translator.PublishSourcingRecommendation(first, second, publishGzip, csvOutput);
    }
};

class ProductionForecastFlow : public TavFlow {
public:
    ProductionForecastFlow() { productionForecastPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        translator.PublishProductionForecast(first, second, publishGzip);
    }
};

class ConstrainedForecastFlow : public TavFlow {
public:
    ConstrainedForecastFlow() { constrainedForecastPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        translator.PublishConstrainedForecast(first, second, publishGzip);
    }
};

class CommodityFlow : public TavFlow {
public:
    CommodityFlow() { commodityPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        translator.RefreshCommodity(first, second, refreshGzip);
    }
};

class CommodityGroupFlow : public TracedFlow {
public:
    CommodityGroupFlow() : TracedFlow("RefreshCommodityGroup") { commodityPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshCommodityGroup(first, second, refreshGzip); });
    }
};

class CommodityManufacturingFlow : public TracedFlow {
public:
    CommodityManufacturingFlow() : TracedFlow("RefreshCommodityManufacturing") { commodityPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshCommodityManufacturing(first, second, refreshGzip); });
    }
};

// Belongs to the Commodity package, so the reversal option works there as well as with Base.
class ItemUOMFlow : public TracedFlow {
public:
    ItemUOMFlow() : TracedFlow("RefreshItemUOM") { commodityPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshItemUOM(first, second, refreshGzip, uomRev); });
    }
};

class ForecastFlow : public TracedFlow {
public:
    ForecastFlow() : TracedFlow("RefreshForecast") { forecastPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshForecast(first, second, refreshGzip); });
    }
};

class PeriodFlow : public TracedFlow {
public:
    PeriodFlow() : TracedFlow("RefreshPeriod") { periodPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshPeriod(first, second, refreshGzip); });
    }
};

// The supply step runs the storage step first unless it ran, so in a run with both packages
// storage is converted inside this flow, before StorageFlow has its turn.
class SupplyFlow : public TracedFlow {
public:
    SupplyFlow() : TracedFlow("RefreshSupply") { supplyPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshSupply(first, second, refreshGzip); });
    }
};

class PurchaseFlow : public TracedFlow {
public:
    PurchaseFlow() : TracedFlow("RefreshPurchase") { purchasePackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshPurchase(first, second, refreshGzip); });
    }
};

class MachineFlow : public TracedFlow {
public:
    MachineFlow() : TracedFlow("RefreshMachine") { machinePackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshMachine(first, second, refreshGzip); });
    }
};

class StorageFlow : public TracedFlow {
public:
    StorageFlow() : TracedFlow("RefreshStorage") { storagePackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshStorage(first, second, refreshGzip); });
    }
};

class StorageInjectFlow : public TracedFlow {
public:
    StorageInjectFlow() : TracedFlow("RefreshStorageInject") { storageInjectPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshStorageInject(first, second, refreshGzip); });
    }
};

class InjectSafetyFlow : public TracedFlow {
public:
    InjectSafetyFlow() : TracedFlow("RefreshStorageSafety") { storageSafetyPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshStorageSafety(first, second, refreshGzip); });
    }
};

// Besides the processes its step needs storage, which it runs when still due, and the commodity
// manufacturing step; neither package has to be named with it.
class ProcessFlow : public TracedFlow {
public:
    ProcessFlow() : TracedFlow("RefreshProcess") { processPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshProcess(first, second, refreshGzip); });
    }
};

class LaneFlow : public TracedFlow {
public:
    LaneFlow() : TracedFlow("RefreshLane") { lanePackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshLane(first, second, refreshGzip); });
    }
};

class TransferFlow : public TracedFlow {
public:
    TransferFlow() : TracedFlow("RefreshTransfer") { transferPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshTransfer(first, second, refreshGzip); });
    }
};

class DemandFlow : public TracedFlow {
public:
    DemandFlow() : TracedFlow("RefreshDemand") { demandPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshDemand(first, second, refreshGzip); });
    }
};

// After the Demand flow, whose customer demand it reads.
class CustomerFlow : public TracedFlow {
public:
    CustomerFlow() : TracedFlow("RefreshCustomer") { customerPackage.Add(this); }
    void ExecuteInternal(const std::string& first, const std::string& second) override
    {
        Traced([&] { translator.RefreshCustomer(first, second, refreshGzip); });
    }
};

// Construction order is run order; the flows of later packages take their places in this list.
RootFlow rootFlow;
ConfigurationFlow configurationFlow;
CurrencyFlow currencyFlow;
BaseFlow baseFlow;
SupplierFlow supplierFlow;
EnterpriseForecastFlow enterpriseForecastFlow;
FixedProductionFlow fixedProductionFlow;
ManufacturingFlow manufacturingFlow;
BeginningInventoryFlow beginningInventoryFlow;
InventorySafetyTargetsFlow inventorySafetyTargetsFlow;
DistributionFlow distributionFlow;
PurchaseOrdersFlow purchaseOrdersFlow;
TransferOrdersFlow transferOrdersFlow;
// The four publish flows stand among the refresh flows without effect on them: a command marks
// flows of one registry only, and Execute passes over the rest.
InventoryBuildTargetsFlow inventoryBuildTargetsFlow;
SourcingRecommendationFlow sourcingRecommendationFlow;
ProductionForecastFlow productionForecastFlow;
ConstrainedForecastFlow constrainedForecastFlow;
CommodityFlow commodityFlow;
CommodityGroupFlow commodityGroupFlow;
CommodityManufacturingFlow commodityManufacturingFlow;
ItemUOMFlow itemUomFlow;
ForecastFlow forecastFlow;
PeriodFlow periodFlow;
SupplyFlow supplyFlow;
// Behind supplyFlow, because purchase orders take their supplier chains from the supply tables
// filled earlier in the same command.
PurchaseFlow purchaseFlow;
MachineFlow machineFlow;
StorageFlow storageFlow;
StorageInjectFlow storageInjectFlow;
// Behind storageFlow, whose step creates the nodes that the safety targets are put on.
InjectSafetyFlow injectSafetyFlow;
ProcessFlow processFlow;
LaneFlow laneFlow;
TransferFlow transferFlow;
DemandFlow demandFlow;
// Built last, so when Demand and Customer write separate files the block lines land in the
// customer file, after the nodes of both steps. A flow added below this line runs after it.
CustomerFlow customerFlow;
}  // namespace
