// Beginning inventory states: summing the available entries per branch and item, and writing the
// first period's inject lines.
#include "connector/parseStates/inventorystates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

namespace tav {

// Collects stock entries into one storage node per integration id and writes the nodes as command
// lines once the whole document has been read. The root state owns the node map and passes its
// address down, and each entry state merges itself into it when its element closes. Writing has to
// wait for the root's end, because a later entry may still change a sum. The horizon supplies the
// single period that the entries are booked on.
StorageBeginningInventoryState::StorageBeginningInventoryState(std::ostream& out, const PeriodHorizon* pHorizon,
                                                               const StorageNodeRegistry& storageNodes,
                                                               const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"),
      mOut(out),
      mpHorizon(pHorizon),
      mStorageNodes(storageNodes),
      concatenator(ConnectorParameters::Instance().concatenator),
      mNameHandler(nameHandler)
{
}

void StorageBeginningInventoryState::OnStartElement()
{
    if (IsElement("beginningInventoryList"))
        (new BeginningInventoryListState(mpHorizon, mStorageNodes, &beginningInventoryNodes))->Push(mpStatePath);
}

void StorageBeginningInventoryState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    const std::string& c = concatenator;
    const std::string& nodeType = ConnectorParameters::Instance().storageNodeType;
    // The map is sorted by integration id, so the lines come out in that order and not in document
    // order.
    for (auto& [key, node] : beginningInventoryNodes) {
        node.name = mNameHandler.BranchName(node.branchCode) + c + mNameHandler.CommodityName(node.itemCode) + c +
                    node.storageClass;
        // Each node has exactly one bucket, put there by the constructor of the entry state, so
        // front() is valid.
        const BucketData& bucket = node.buckets.front();
        // The test applies to the sum, not to single entries: 30 and -50 make -20 and the node is
        // skipped, while a sum of 0 is still written.
        if (bucket.inject < 0) {
            ConnectorLog::Warning(1, "Ignoring negative inject for Storage node \"" + node.GetName() + " \" in \"" +
                                         bucket.Period() + "\"");
            continue;
        }
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", nodeType);
        CmdLineAddTaggedValue(line, "name", node.GetName());
        CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
        CmdLineAddTaggedValue(line, "Category", "Inventory");
        CmdLineAddTaggedValue(line, "period", bucket.Period());
        CmdLineAddTaggedValue(line, "inject", bucket.inject);
        CmdLineWrite(line, mOut);
    }
    mOut.flush();
}

BeginningInventoryListState::BeginningInventoryListState(const PeriodHorizon* pHorizon,
                                                         const StorageNodeRegistry& storageNodes,
                                                         std::multimap<std::string, StorageNode>* pNodes)
    : XmlImportState("beginningInventoryList"), mpHorizon(pHorizon), mStorageNodes(storageNodes), mpNodes(pNodes)
{
}

void BeginningInventoryListState::OnStartElement()
{
    if (IsElement("beginningInventory"))
        (new BeginningInventoryEachState(mpHorizon, mStorageNodes, mpNodes))->Push(mpStatePath);
}

BeginningInventoryEachState::BeginningInventoryEachState(const PeriodHorizon* pHorizon,
                                                         const StorageNodeRegistry& storageNodes,
                                                         std::multimap<std::string, StorageNode>* pNodes)
    : XmlImportState("beginningInventory"), mpNodes(pNodes), mStorageNodes(storageNodes)
{
    // Without periods the first period's date would be empty and fail as a date.
    const std::string first = pHorizon->FirstBoundary();
    // This runs when an entry opens, so a document without entries passes even if the horizon is
    // empty.
    if (first.empty())
        throw KefException("Period horizon is empty; the Period package must be converted first");
    node.Reset();
    node.storageClass = "Standard";
    BucketData bucket;
    bucket.SetPeriod(first);
    // The only bucket the node gets; the merge and the final output both rely on it being there.
    node.buckets.push_back(bucket);
}

void BeginningInventoryEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        node.itemCode = Text();
    } else if (IsElement("branchCode")) {
        node.branchCode = Text();
    } else if (IsElement("quantity")) {
        // The quantity then stays 0, and an available entry still gets its node. The warning shows
        // the codes read so far, so they appear in it only if they precede the quantity.
        if (Text().empty())
            ConnectorLog::Warning(1, "BeginningInventory quantity for item \"" + node.itemCode + "\" and branch \"" +
                                         node.branchCode + "\" is empty.");
        else
            quantity = TextAsDouble();
    } else if (IsElement("lotStatus")) {
        // The match is exact, and an entry without a lotStatus element stays unavailable and is
        // dropped.
        available = Text() == "Available";
    } else if (IsElement("beginningInventory")) {
        // The entry is handled at its closing tag, when its codes, quantity and status have been
        // read in whatever order they came.
        if (!available)
            return;
        node.integrationId = node.Concatenate(node.branchCode, node.itemCode, "Standard");
        // The registry is keyed by branch and item without the storage class, unlike the
        // integration id. An unknown node only causes a warning; its stock is still counted.
        if (!mStorageNodes.count(node.branchCode + node.concatenator + node.itemCode))
            ConnectorLog::Warning(1, "creating beginning inventory for non-existent storage node: " +
                                         node.GetIntegrationId());
        const auto found = mpNodes->find(node.integrationId);
        // The stored node replaces the local one and is erased before the sum goes back in, since
        // the multimap would otherwise keep two nodes under one id. With a stored inject of 30, a
        // quantity of 12 leaves one node with 42. The copy must precede the erase, which
        // invalidates the iterator.
        if (found != mpNodes->end()) {
            node = found->second;
            mpNodes->erase(found);
        }
        node.buckets.front().inject += quantity;
        mpNodes->emplace(node.integrationId, node);
    }
}

}  // namespace tav
