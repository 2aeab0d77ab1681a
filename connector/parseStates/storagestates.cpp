// Storage package states: branches, item storages and controllers, inventory policies, and the
// storage network lines written at the end of the document.
#include "connector/parseStates/storagestates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <utility>

namespace tav {

// Reads branches, item storages and inventory policies from the XML tree and turns them into
// command lines for controllers, storage nodes, monitors, arcs and block sets. Each element has
// its own state, which pushes a state for its children onto the shared path and hands down a
// pointer to this top state or to the node being filled. Storages land in the registry and
// policies then overwrite the levels of storages already there, so the branch list has to be read
// before the policy list. Storage lines are written only when the document ends, from the
// registry, the branch map and the commodity map. The maps and the registry are held by reference
// and must outlive this state.
NodeStorageState::NodeStorageState(std::ostream& out, const std::map<std::string, CommodityData>& commodityMap,
                                   StorageNodeRegistry& storageNodes, BranchMap& branchMap,
                                   const NameHandler& nameHandler, const PeriodHorizon* pHorizon)
    : XmlImportState("vopr-extract"), mOut(out), mCommodityMap(commodityMap), mStorageNodes(storageNodes),
      mBranchMap(branchMap), mNameHandler(nameHandler), concatenator(ConnectorParameters::Instance().concatenator),
      mpHorizon(pHorizon)
{
}

// Drops the buckets whose date is not the start of a model period, since their lines would name a
// period the model lacks. With no horizon, an empty first boundary or constant buckets the list is
// left as it was read.
void NodeStorageState::KeepModelPeriods(Node& node) const
{
    // Under constant buckets no line names a period.
    if (!mpHorizon || mpHorizon->FirstBoundary().empty() || ConnectorParameters::Instance().useConstantBuckets)
        return;
    for (auto bucket = node.buckets.begin(); bucket != node.buckets.end();) {
        // A date is kept when looking up its period gives the same date back. With periods
        // starting on the 1st and the 8th, a bucket of the 8th stays, while one of the 3rd belongs
        // to a period with another start and goes.
        if (mpHorizon->PeriodStartFor(bucket->Period()) == bucket->Period()) {
            ++bucket;
            continue;
        }
        // The warning reads the bucket's date, so it has to come before the erase.
        ConnectorLog::Warning(1, "Ignoring storage bucket for item \"" + node.itemCode + "\" at branch \"" +
                                     node.branchCode + "\" in \"" + bucket->Period() +
                                     "\": the date starts no period of the model.");
        // The iterator is dead after the erase; the returned one already stands on the next
        // bucket, so the loop does not advance again here.
        bucket = node.buckets.erase(bucket);
    }
}

void NodeStorageState::OnStartElement()
{
    // The new state is handed over to the state path by Push; nothing here keeps or deletes it.
    // The same pattern holds in the states below.
    if (IsElement("branchList"))
        (new BranchListState(this, &mBranchMap))->Push(mpStatePath);
    else if (IsElement("inventoryPolicyList"))
        (new InventoryPolicyListState(this))->Push(mpStatePath);
}

// Acts on the closing root element only, when all branches, storages and policies have been read.
// Without a single branch the refresh is aborted before any storage line is written.
void NodeStorageState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    if (mBranchMap.empty()) {
        ConnectorLog::Error(1, "No branch information found. Branch Map is empty.");
        ConnectorLog::Error(1, "Aborting refresh.");
        std::cerr << "No branch information found. Aborting refresh." << std::endl;
        ExitClosingOutputFiles(-1);
    }
    WriteStorageNetwork();
    // WriteLine ends lines without flushing, so the whole network is flushed once here.
    mOut.flush();
}

// Keeps one controller per branch and lists each item under it once. The first item of a branch
// creates the controller, later ones are appended in reading order, which is also the order of
// their attach lines.
void NodeStorageState::RegisterController(const std::string& branchCode, const std::string& itemCode)
{
    const std::string key = branchCode + concatenator + itemCode;
    // A repeated pair of branch and item stops here; otherwise the item would get its attach lines
    // twice.
    if (controllerOfItem.count(key))
        return;
    auto found = controllers.find(branchCode);
    if (found != controllers.end()) {
        found->second.itemList.push_back(itemCode);
    } else {
        ControllerNode controller;
        controller.integrationId = branchCode;
        controller.branchCode = branchCode;
        controller.typePrefix = controller.Concatenate(controller.typePrefix, "DC_GR");
        controller.itemList.push_back(itemCode);
        found = controllers.emplace(branchCode, std::move(controller)).first;
    }
    // This stores the address of the element inside the controllers container, so that container
    // must not move or erase its elements while the pointer is in use.
    controllerOfItem.emplace(key, &found->second);
}

// An item counts as known if the commodity map holds it or the name handler gave it a name that is
// not empty. Controllers accept both, but a storage node needs the map entry for its units of
// measure.
bool NodeStorageState::KnownItem(const std::string& itemCode, const std::string& commodityName) const
{
    return mCommodityMap.count(itemCode) || !commodityName.empty();
}

void NodeStorageState::WarnUnknownItem(const StorageNode& entry)
{
    ConnectorLog::Warning(1, "Ignoring storage of item \"" + entry.itemCode + "\" at branch \"" + entry.branchCode +
                                 "\": the item is not in the Commodity Map.");
}

// Reached both when the item storage had no bucket at all and when KeepModelPeriods removed the
// last one.
void NodeStorageState::WarnNoBuckets(const StorageNode& entry)
{
    ConnectorLog::Warning(1, "Ignoring storage of item \"" + entry.itemCode + "\" at branch \"" + entry.branchCode +
                                 "\": it has no bucket in a period of the model.");
}

void NodeStorageState::WriteLine(const CmdLine& line)
{
    mOut << line.Text() << '\n';
}

// Writes a block set with its node line and links the branch's block to it. The block name is the
// set name without its kind: with "_" as concatenator and a branch named North, set
// BL_DC_North_Storage gets block BL_DC_North.
void NodeStorageState::WriteBlockSet(const std::string& setName, const std::string& branchCode, bool always)
{
    const std::string& c = concatenator;
    const std::string block = "BL" + c + "DC" + c + mNameHandler.BranchName(branchCode);
    WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), setName));
    CmdLine node = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(node, "type", "Block");
    CmdLineAddTaggedValue(node, "name", setName);
    CmdLineAddTaggedValue(node, "Category", "Inventory");
    CmdLineAddTaggedValue(node, "isLocation", "false");
    const auto branch = mBranchMap.find(branchCode);
    if (branch != mBranchMap.end()) {
        CmdLineAddTaggedValue(node, "mapx", branch->second.longitude);
        CmdLineAddTaggedValue(node, "mapy", branch->second.latitude);
        CmdLineAddTaggedValue(node, "symbol", BranchSymbolCode(branch->second));
        CmdLineAddTaggedValue(node, "mapnodecolor", BranchColor(branch->second));
    } else {
        // A branch code missing from the map still yields a complete node line, with position 0,0,
        // symbol 0 and gray.
        CmdLineAddTaggedValue(node, "mapx", "0");
        CmdLineAddTaggedValue(node, "mapy", "0");
        CmdLineAddTaggedValue(node, "symbol", std::int32_t{0});
        CmdLineAddTaggedValue(node, "mapnodecolor", "GRAY()");
    }
    WriteLine(node);
    BlockRegistry& registry = BlockRegistry::Instance();
    // With always false the block is registered only if group 0 has nothing yet for this branch,
    // so an earlier entry is not joined by a second one. The line that links block and set is
    // written in either case.
    if (always || registry.FindInGroup0(branchCode).empty())
        registry.AddToGroup0(block, branchCode);
    CmdLine toSet = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(toSet, block);
    CmdLineAddQuotedValue(toSet, setName);
    WriteLine(toSet);
}

// Writes controllers first, then for each storage its node, its attach points, the arc from the
// controller, the monitor if still due and the arc to the monitor. The arcs name nodes on both
// ends, so moving a block can put a name ahead of its node line. The block sets come last, once
// all set names are collected.
void NodeStorageState::WriteStorageNetwork()
{
    if (mStorageNodes.empty())
        return;
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const bool constantBuckets = parameters.useConstantBuckets;
    const std::string& nodeType = parameters.storageNodeType;
    const std::string& c = concatenator;
    auto setName = [&](const std::string& branchCode, const char* kind) {
        return "BL" + c + "DC" + c + mNameHandler.BranchName(branchCode) + c + kind;
    };
    // The buckets that yield lines: all, or with constant buckets only the first.
    auto forEachBucket = [constantBuckets](const std::list<BucketData>& buckets, auto&& body) {
        // The flag is true for the first bucket only; callers use it to put position and units on
        // one line per node instead of repeating them in every period.
        bool first = true;
        for (const BucketData& bucket : buckets) {
            body(bucket, first);
            if (constantBuckets)
                break;
            first = false;
        }
    };
    auto addPeriod = [constantBuckets](CmdLine& line, const BucketData& bucket) {
        // Under constant buckets the single line written stands for the whole horizon and
        // therefore carries no period.
        if (!constantBuckets)
            CmdLineAddTaggedValue(line, "period", bucket.Period());
    };
    // A null commodity id leaves the tag out; this is how "-Storage Level", which is not an item,
    // is attached. The last argument tells an inbound point from an outbound one.
    auto attach = [&](const Node& node, const std::string& commodity, const std::string* pCommodityId, bool in) {
        CmdLine line = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(line, "node", node.GetName());
        CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
        CmdLineAddTaggedValue(line, "commodity", commodity);
        if (pCommodityId)
            CmdLineAddTaggedValue(line, "commodityId", *pCommodityId);
        CmdLineAddTaggedValue(line, "in", in);
        WriteLine(line);
    };
    auto toSet = [&](const std::string& set, const Node& node) {
        CmdLine line = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(line, set);
        CmdLineAddQuotedValue(line, node.GetName());
        CmdLineAddQuotedValue(line, node.GetIntegrationId());
        WriteLine(line);
    };

    // The controllers take the periods of the first storage with buckets. A storage without
    // buckets writes no node line, and tav_ui stops reading at the first set or attach line of a
    // node it has not read: such storages are left out, and without buckets nothing is written.
    const auto firstWritten = std::find_if(mStorageNodes.begin(), mStorageNodes.end(),
                                           [](const auto& entry) { return !entry.second.buckets.empty(); });
    // Nothing but warnings comes out of this branch. An item known by name but absent from the
    // commodity map gets neither warning, just as in the main loop below.
    if (firstWritten == mStorageNodes.end()) {
        for (const auto& [key, entry] : mStorageNodes)
            if (mCommodityMap.count(entry.itemCode))
                WarnNoBuckets(entry);
            else if (!KnownItem(entry.itemCode, mNameHandler.CommodityName(entry.itemCode)))
                WarnUnknownItem(entry);
        return;
    }
    // This is the first storage with buckets in key order, whichever branch it belongs to; all
    // controllers share its periods.
    const StorageNode first = firstWritten->second;
    std::int32_t attached = 0;
    std::int32_t placement = 0;

    // Controllers, one per branch.
    // No structured binding here: clang 14 (the fuzzing tree) cannot capture one in the lambda below.
    for (auto& entry : controllers) {
        const std::string& branchCode = entry.first;
        ControllerNode& controller = entry.second;
        // The name is filled in here and not at registration. It must be set before the storage
        // loop, which reads the controller's name for the start of its arcs.
        controller.name = mNameHandler.BranchName(branchCode);
        forEachBucket(first.buckets, [&](const BucketData& bucket, bool isFirst) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Controller");
            CmdLineAddTaggedValue(line, "name", controller.GetName());
            CmdLineAddTaggedValue(line, "integrationId", controller.GetIntegrationId());
            CmdLineAddTaggedValue(line, "Category", "Other");
            if (isFirst) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{1600});
                // The height grows with the items attached so far, not with the number of
                // controllers. The first controller sits at 200; if it attached three items, the
                // next one sits at 500.
                CmdLineAddTaggedValue(line, "y", 100 * (attached + 2));
            }
            addPeriod(line, bucket);
            WriteLine(line);
        });
        for (const std::string& item : controller.itemList) {
            const std::string commodity = mNameHandler.CommodityName(item);
            // An item no package has read is no commodity of the model: tav_ui would refuse the
            // attach points (its storage node is skipped below, with the warning).
            if (!KnownItem(item, commodity))
                continue;
            // Goods pass through the controller, so the commodity is attached both inbound and
            // outbound.
            attach(controller, commodity, &item, true);
            attach(controller, commodity, &item, false);
            ++attached;
        }
        // The set line is written even if all items of the controller were skipped, because its
        // node lines are already out.
        const std::string receipting = setName(branchCode, "ReceiptingConstraint");
        toSet(receipting, controller);
        BlockRegistry::Instance().AddToGroup2(receipting, branchCode);
    }

    // Storage nodes, their monitors and arcs.
    std::map<std::string, std::string> storageSets;
    std::map<std::string, std::string> constraintSets;
    std::set<std::string> monitorsWritten;
    // The sets are only collected in this loop. Many storages of a branch share one set name, and
    // the maps reduce them to one block set each.
    for (auto& [key, entry] : mStorageNodes) {
        const std::string& b = entry.branchCode;
        const std::string& i = entry.itemCode;
        const std::string& t = entry.storageClass;
        const std::string commodity = mNameHandler.CommodityName(i);
        // The name is stored in the registry's own node, also for storages that are skipped
        // further down.
        entry.name = mNameHandler.BranchName(b) + c + commodity + c + t;
        std::string from;
        std::string fromId;
        const auto controller = controllers.find(b);
        if (controller != controllers.end()) {
            from = controller->second.GetName();
            fromId = controller->second.GetIntegrationId();
        }
        const auto item = mCommodityMap.find(i);
        // Without a map entry there are no units to write, so the storage is left out. The warning
        // is given only if the item has no name either.
        if (item == mCommodityMap.end()) {
            if (!KnownItem(i, commodity))
                WarnUnknownItem(entry);
            continue;
        }
        if (entry.buckets.empty()) {
            WarnNoBuckets(entry);
            continue;
        }
        const std::int32_t y = 50 * placement + 10;
        const std::string name = entry.GetName();
        const std::string id = entry.GetIntegrationId();
        // Each per-period line kind starts the same in every period: its head is formed once.
        CmdLine head = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(head, "type", nodeType);
        CmdLineAddTaggedValue(head, "name", name);
        CmdLineAddTaggedValue(head, "integrationId", id);
        CmdLineAddTaggedValue(head, "Category", "Inventory");
        CmdLine line = CmdLineBegin("");
        forEachBucket(entry.buckets, [&](const BucketData& bucket, bool isFirst) {
            // The line object is reused: it restarts from the common head and then gets the parts
            // that differ per period.
            CmdLineRestart(line, head.Text());
            if (isFirst) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{2000});
                CmdLineAddTaggedValue(line, "y", y);
                CmdLineAddTaggedValue(line, "uom", item->second.planningUom);
                CmdLineAddTaggedValue(line, "storageLevelUom", item->second.volumeUom);
            }
            addPeriod(line, bucket);
            CmdLineAddTaggedValue(line, "storagecost", bucket.Cost());
            // Limits are written for the node type "Storage" only; other types get just the cost.
            // The safety level starts out equal to the minimum.
            if (nodeType == "Storage") {
                CmdLineAddTaggedValue(line, "storagemin", bucket.Minimum());
                CmdLineAddTaggedValue(line, "storagemax", bucket.Maximum());
                CmdLineAddTaggedValue(line, "safety", bucket.Minimum());
            }
            WriteLine(line);
        });
        // These lines must follow the node lines above, because they refer to the node by name and
        // integration id.
        const std::string storageSet = setName(b, "Storage");
        storageSets.emplace(storageSet, b);
        toSet(storageSet, entry);
        attach(entry, commodity, &i, true);
        attach(entry, commodity, &i, false);
        // The storage level leaves the node as a commodity of its own and enters the monitor
        // through the arc written at the end of this pass.
        attach(entry, "-Storage Level", nullptr, false);
        // The head is reused for the arc from the branch's controller to this storage; the node
        // head is no longer needed here.
        CmdLineRestart(head, "addarc");
        CmdLineAddTaggedValue(head, "commodity", commodity);
        CmdLineAddTaggedValue(head, "commodityId", i);
        CmdLineAddTaggedValue(head, "from", from);
        CmdLineAddTaggedValue(head, "fromId", fromId);
        CmdLineAddTaggedValue(head, "to", name);
        CmdLineAddTaggedValue(head, "toId", id);
        forEachBucket(entry.buckets, [&](const BucketData& bucket, bool) {
            CmdLineRestart(line, head.Text());
            addPeriod(line, bucket);
            WriteLine(line);
        });

        MonitorNode monitor;
        monitor.concatenator = c;
        monitor.typePrefix = monitor.Concatenate("MO", "DC_SC");
        // The item code is left out on purpose of the key: storages of different items in the same
        // branch and class lead to the same monitor.
        monitor.integrationId = b + c + t;
        monitor.name = mNameHandler.BranchName(b) + c + t;
        monitor.branchCode = b;
        monitor.storageClass = t;
        placement = 0;
        // The monitor is written with the first storage that reaches it and takes that storage's
        // periods, over cost and volume unit. Later storages of the same branch and class only add
        // their arcs.
        if (!monitorsWritten.count(monitor.GetIntegrationId())) {
            forEachBucket(entry.buckets, [&](const BucketData& bucket, bool isFirst) {
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "Monitor");
                CmdLineAddTaggedValue(line, "name", monitor.GetName());
                CmdLineAddTaggedValue(line, "integrationId", monitor.GetIntegrationId());
                CmdLineAddTaggedValue(line, "Category", "Inventory");
                if (isFirst) {
                    CmdLineAddTaggedValue(line, "x", std::int32_t{2200});
                    CmdLineAddTaggedValue(line, "y", std::int32_t{10});
                    CmdLineAddTaggedValue(line, "uom", item->second.volumeUom);
                }
                addPeriod(line, bucket);
                CmdLineAddTaggedValue(line, "max", BucketData::kInfinity);
                CmdLineAddTaggedValue(line, "overcost", bucket.OverCost());
                WriteLine(line);
                placement = 1;
            });
            const std::string constraintSet = setName(b, "StorageConstraint");
            constraintSets.emplace(constraintSet, b);
            toSet(constraintSet, monitor);
            attach(monitor, "-Storage Level", nullptr, true);
            monitorsWritten.insert(monitor.GetIntegrationId());
        }
        // This stands outside the check for a written monitor, since each storage needs its own
        // arc to the shared monitor.
        CmdLineRestart(head, "addarc");
        CmdLineAddTaggedValue(head, "commodity", "-Storage Level");
        CmdLineAddTaggedValue(head, "from", name);
        CmdLineAddTaggedValue(head, "fromId", id);
        CmdLineAddTaggedValue(head, "to", monitor.GetName());
        CmdLineAddTaggedValue(head, "toId", monitor.GetIntegrationId());
        forEachBucket(entry.buckets, [&](const BucketData& bucket, bool isFirst) {
            CmdLineRestart(line, head.Text());
            if (isFirst)
                CmdLineAddTaggedValue(line, "uom", item->second.volumeUom);
            addPeriod(line, bucket);
            WriteLine(line);
        });
    }

    // The storage sets do not add a block if the branch already has one in group 0, while the
    // constraint sets below add theirs regardless.
    for (const auto& [set, branchCode] : storageSets)
        WriteBlockSet(set, branchCode, false);
    for (const auto& [set, branchCode] : constraintSets)
        WriteBlockSet(set, branchCode, true);
}

BranchListState::BranchListState(NodeStorageState* pTop, BranchMap* pBranchMap)
    : XmlImportState("branchList"), mpTop(pTop), mpBranchMap(pBranchMap)
{
}

void BranchListState::OnStartElement()
{
    if (IsElement("branch"))
        (new BranchEachState(mpTop, mpBranchMap))->Push(mpStatePath);
}

BranchEachState::BranchEachState(NodeStorageState* pTop, BranchMap* pBranchMap)
    : XmlImportState("branch"), mpTop(pTop), mpBranchMap(pBranchMap)
{
}

// The branch code is copied into the child state here, so branchCode must be closed before
// storageList opens. Otherwise the storages would be keyed with an empty branch.
void BranchEachState::OnStartElement()
{
    if (IsElement("storageList"))
        (new BranchStorageListState(branchCode, mpTop))->Push(mpStatePath);
}

// The record is stored at the closing branch element, so names and coordinates may come in any
// order. If a branch code repeats, emplace keeps the first record.
void BranchEachState::OnEndElement()
{
    if (IsElement("branchCode"))
        branchCode = Text();
    else if (IsElement("branchName"))
        branchName = Text();
    else if (IsElement("branchType"))
        branchType = Text();
    else if (IsElement("latitude"))
        latitude = Text();
    else if (IsElement("longitude"))
        longitude = Text();
    else if (IsElement("branch"))
        mpBranchMap->emplace(branchCode, BranchRecord{branchCode, branchName, longitude, latitude, branchType});
}

BranchStorageListState::BranchStorageListState(std::string branchCode, NodeStorageState* pTop)
    : XmlImportState("storageList"), branchCode(std::move(branchCode)), mpTop(pTop)
{
}

void BranchStorageListState::OnStartElement()
{
    if (IsElement("storage"))
        (new StorageEachState(branchCode, mpTop))->Push(mpStatePath);
}

StorageEachState::StorageEachState(std::string branchCode, NodeStorageState* pTop)
    : XmlImportState("storage"), branchCode(std::move(branchCode)), mpTop(pTop)
{
}

// The storage type is handed down by value at this moment; a storageType read after the item list
// would not reach the items.
void StorageEachState::OnStartElement()
{
    if (IsElement("itemStorageList"))
        (new ItemStorageListState(branchCode, storageType, mpTop))->Push(mpStatePath);
}

void StorageEachState::OnEndElement()
{
    if (IsElement("storageType"))
        storageType = "Standard";
}

ItemStorageListState::ItemStorageListState(std::string branchCode, std::string storageType, NodeStorageState* pTop)
    : XmlImportState("itemStorageList"), branchCode(std::move(branchCode)), storageType(std::move(storageType)),
      mpTop(pTop)
{
}

void ItemStorageListState::OnStartElement()
{
    if (IsElement("itemStorage"))
        (new ItemStorageState(branchCode, storageType, mpTop))->Push(mpStatePath);
}

ItemStorageState::ItemStorageState(const std::string& branchCode, const std::string& storageType,
                                   NodeStorageState* pTop)
    : XmlImportState("itemStorage"), mpTop(pTop), concatenator(ConnectorParameters::Instance().concatenator)
{
    // Reset comes first so that it cannot wipe the branch and class set after it.
    node.Reset();
    node.branchCode = branchCode;
    node.storageClass = storageType;
}

void ItemStorageState::OnStartElement()
{
    if (IsElement("bucketList"))
        (new ItemStorageBucketListState(&node))->Push(mpStatePath);
}

void ItemStorageState::OnEndElement()
{
    const std::string& c = concatenator;
    // Branch and class were set by the constructor, so the id can be formed as soon as the item
    // code is known, for example B1_I7_Standard with "_" as concatenator.
    if (IsElement("itemCode")) {
        node.itemCode = Text();
        node.integrationId = node.branchCode + c + node.itemCode + c + node.storageClass;
    } else if (IsElement("itemStorage")) {
        // The key has no storage class. A second storage of the same item in the same branch
        // therefore finds the key taken and is dropped, even if its class differs.
        const std::string key = node.branchCode + c + node.itemCode;
        StorageNodeRegistry& registry = mpTop->StorageNodes();
        // One walk of the tree finds both whether the key is known and where it goes.
        const auto place = registry.lower_bound(key);
        if (place != registry.end() && place->first == key)
            return;
        // Buckets are filtered before the node enters the registry, so policies later meet only
        // periods of the model. The call leaves the registry alone, which keeps the insertion
        // place valid.
        mpTop->KeepModelPeriods(node);
        // Both codes are copied because the node is moved away before the controller is
        // registered.
        const std::string branchCode = node.branchCode;
        const std::string itemCode = node.itemCode;
        // The state ends with this element: its node can move into the registry.
        registry.emplace_hint(place, key, std::move(node));
        mpTop->RegisterController(branchCode, itemCode);
    }
}

ItemStorageBucketListState::ItemStorageBucketListState(Node* pNode) : XmlImportState("bucketList"), mpNode(pNode) {}

// The date is an attribute, available when the bucket opens, so the child state can name the
// period in its warnings before the bucket is complete.
void ItemStorageBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    startDate = XmlGetRequiredAttribute(Attributes(), "startDate");
    (new ItemStorageEachPeriodState(mpNode, startDate))->Push(mpStatePath);
}

ItemStorageEachPeriodState::ItemStorageEachPeriodState(Node* pNode, const std::string& startDate)
    : XmlImportState("bucket"), mpNode(pNode)
{
    bucket.SetPeriod(startDate);
}

namespace {
std::string NumberText(double value)
{
    // The number is formatted into a local buffer and copied into the string before the buffer
    // goes out of scope.
    char buffer[kCmdLineNumberRoom];
    return std::string(buffer, CmdLineNumberText(value, buffer));
}

// Where a bucket's value came from, for the warnings about values tav_ui would refuse.
std::string BucketPlace(const Node& node, const BucketData& bucket)
{
    return "for item \"" + node.itemCode + "\" at branch \"" + node.branchCode + "\" in \"" + bucket.Period() + "\"";
}
}  // namespace

void ItemStorageEachPeriodState::OnEndElement()
{
    if (IsElement("storageCost")) {
        // An empty element leaves the cost as the bucket was created; it is not parsed as a
        // number.
        if (Text().empty())
            return;
        const double cost = TextAsDouble();
        // tav_ui refuses a negative storage cost and keeps 0: the line is written with 0 and says so.
        if (cost < 0)
            ConnectorLog::Warning(1, "Ignoring negative storageCost \"" + NumberText(cost) + "\" " +
                                         BucketPlace(*mpNode, bucket) + "; the cost stays 0.");
        else
            bucket.SetCost(cost);
    } else if (IsElement("bucket")) {
        // Buckets are added in document order. That order decides which one is used under constant
        // buckets, where only the first yields lines.
        mpNode->buckets.push_back(bucket);
    }
}

InventoryPolicyListState::InventoryPolicyListState(NodeStorageState* pTop)
    : XmlImportState("inventoryPolicyList"), mpTop(pTop)
{
}

void InventoryPolicyListState::OnStartElement()
{
    if (IsElement("inventoryPolicy"))
        (new InventoryPolicyEachState(mpTop))->Push(mpStatePath);
}

InventoryPolicyEachState::InventoryPolicyEachState(NodeStorageState* pTop)
    : XmlImportState("inventoryPolicy"), mpTop(pTop)
{
    policy.Reset();
}

void InventoryPolicyEachState::OnStartElement()
{
    if (IsElement("bucketList"))
        (new InventoryPolicyBucketListState(&policy))->Push(mpStatePath);
}

// Changes levels in existing storage buckets and never adds or removes one. If the storage has
// periods P1, P2 and P3 and the policy only P2 with 10 and 50, then P1 and P3 keep their levels.
void InventoryPolicyEachState::CopyLevels(StorageNode& registryNode, const StorageNode& policyNode)
{
    // A policy's levels belong to the storage bucket that starts on the same date: a policy whose
    // first bucket starts in a later period must not set the earlier ones. Only a policy without
    // dates is paired by position.
    const bool dated = !policyNode.buckets.empty() &&
                       std::all_of(policyNode.buckets.begin(), policyNode.buckets.end(),
                                   [](const BucketData& bucket) { return !bucket.Period().empty(); });
    // A single bucket without a date is enough to send the whole policy to pairing by position. An
    // empty policy goes there too and copies nothing.
    if (dated) {
        std::map<std::string, const BucketData*> byDate;
        for (const BucketData& bucket : policyNode.buckets)
            byDate.emplace(bucket.Period(), &bucket);  // the first of a date holds
        for (BucketData& bucket : registryNode.buckets) {
            const auto found = byDate.find(bucket.Period());
            if (found == byDate.end())
                continue;
            bucket.SetMinimum(found->second->Minimum());
            bucket.SetMaximum(found->second->Maximum());
        }
        return;
    }
    // The first policy bucket goes to the first storage bucket and so on. The copy ends with the
    // shorter list, and the remaining storage buckets keep their levels.
    auto source = policyNode.buckets.begin();
    for (BucketData& bucket : registryNode.buckets) {
        if (source == policyNode.buckets.end())
            break;
        bucket.SetMinimum(source->Minimum());
        bucket.SetMaximum(source->Maximum());
        ++source;
    }
}

// The lookup waits for the closing element, so item code, branch code and buckets may come in any
// order within the policy.
void InventoryPolicyEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        policy.itemCode = Text();
    } else if (IsElement("branchCode")) {
        policy.branchCode = Text();
    } else if (IsElement("inventoryPolicy")) {
        const std::string key = policy.branchCode + ConnectorParameters::Instance().concatenator + policy.itemCode;
        // A policy for a branch and item without a registered storage gives an empty range and has
        // no effect. If several policies name the same storage, the last one read wins in the
        // periods they share.
        auto [begin, end] = mpTop->StorageNodes().equal_range(key);
        for (auto entry = begin; entry != end; ++entry)
            CopyLevels(entry->second, policy);
    }
}

InventoryPolicyBucketListState::InventoryPolicyBucketListState(Node* pNode)
    : XmlImportState("bucketList"), mpNode(pNode)
{
}

void InventoryPolicyBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    startDate = XmlGetRequiredAttribute(Attributes(), "startDate");
    (new InventoryPolicyEachPeriodState(mpNode, startDate))->Push(mpStatePath);
}

InventoryPolicyEachPeriodState::InventoryPolicyEachPeriodState(Node* pNode, const std::string& startDate)
    : XmlImportState("bucket"), mpNode(pNode)
{
    bucket.SetPeriod(startDate);
}

void InventoryPolicyEachPeriodState::OnEndElement()
{
    // Empty texts differ in meaning: an empty minimum leaves the bucket's value alone, while an
    // empty maximum means no upper limit.
    if (IsElement("minimumLevel")) {
        if (!Text().empty())
            bucket.SetMinimum(TextAsDouble());
    } else if (IsElement("maximumLevel")) {
        bucket.SetMaximum(Text().empty() ? BucketData::kInfinity : TextAsDouble());
    } else if (IsElement("bucket")) {
        // Levels tav_ui refuses (a negative one) or no stock can meet (a minimum above the maximum)
        // would load as other levels or make the period infeasible: the period keeps its levels.
        const double minimum = bucket.Minimum();
        const double maximum = bucket.Maximum();
        // The check waits for the end of the bucket, when both levels are known in whatever order
        // they came. A minimum of 20 with a maximum of 5 is refused; equal levels pass.
        if (minimum < 0 || maximum < 0 || minimum > maximum) {
            // A negative level takes precedence in the message: minimum 5 with maximum -1 is also
            // above its maximum, but is reported as negative.
            ConnectorLog::Warning(1, "Ignoring inventory policy levels (minimumLevel \"" + NumberText(minimum) +
                                         "\", maximumLevel \"" + NumberText(maximum) + "\") " +
                                         BucketPlace(*mpNode, bucket) +
                                         (minimum > maximum && minimum >= 0 && maximum >= 0
                                              ? ": the minimum is above the maximum."
                                              : ": a level is negative."));
            // Leaving before the bucket is added keeps this date out of the policy, so CopyLevels
            // finds no match for it and the storage bucket is not touched.
            return;
        }
        mpNode->buckets.push_back(bucket);
    }
}

}  // namespace tav
