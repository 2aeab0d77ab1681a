// Supply states: reading suppliers, supplier items and item-branches into the supplier tables and
// controller tables, and writing the supply network in five passes at the end of the document.
#include "connector/parseStates/supplystates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <list>
#include <set>
#include <utility>

namespace tav {

// The child states deliver what they read through this object's methods, and the tables are turned
// into lines only at the end. The supplier and commodity maps are the caller's and are changed
// here: MarkPurchased alters item classes, and WriteNetwork sets names and ids. All the references
// must outlive this state.
SupplyState::SupplyState(std::ostream& out, const std::map<std::string, BranchRecord>& branchMap,
                         SupplyNodeMap& supplierMap, SupplyNodeMap& supplierItemMap,
                         std::map<std::string, CommodityData>& commodityMap, const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"), mOut(out), mBranchMap(branchMap), mSupplierMap(supplierMap),
      mSupplierItemMap(supplierItemMap), mCommodityMap(commodityMap), mNameHandler(nameHandler),
      concatenator(ConnectorParameters::Instance().concatenator)
{
}

void SupplyState::OnStartElement()
{
    if (IsElement("supplierList"))
        (new SupplierListState(this))->Push(mpStatePath);
}

void SupplyState::OnEndElement()
{
    // Writing waits for the end of the document because the controllers gather items from the
    // whole of it: a receipt controller serves all the suppliers of its branch.
    if (!IsElement("vopr-extract"))
        return;
    WriteNetwork();
    mOut.flush();
}

// The key is supplier then item, such as "S1_I7". A second supplier item with the same codes
// replaces the first, buckets included.
void SupplyState::StoreSupplierItem(const SupplyNode& node)
{
    mSupplierMap[node.supplierCode + concatenator + node.itemCode] = node;
}

// The branch stands between supplier and item, as in "S1_B1_I7"; pass 2 looks entries up with the
// parts in this order. A later entry with the same codes replaces the earlier one.
void SupplyState::StoreSupplierItemBranch(const SupplyNode& node)
{
    mSupplierItemMap[node.supplierCode + concatenator + node.branchCode + concatenator + node.itemCode] = node;
}

// Keeps one controller per pair of supplier and branch and adds further items to its list.
void SupplyState::AddSupplyController(const std::string& supplier, const std::string& branch, const std::string& item)
{
    const std::string key = supplier + concatenator + branch;
    const auto found = supplyControllerMap.find(key);
    if (found != supplyControllerMap.end()) {
        found->second.itemList.push_back(item);
        return;
    }
    SupplyControllerNode controller;
    // Pass 4 spells this controller's id out by hand as "CO", "DC_TR_C", supplier and branch, so a
    // change to the key or to the prefix must be made there too.
    controller.integrationId = key;
    controller.typePrefix = controller.Concatenate("CO", "DC_TR_C");
    controller.branchCode = branch;
    controller.supplierCode = supplier;
    controller.flag = false;
    controller.itemList.push_back(item);
    // Remembers the item that created the controller; pass 2 uses it to find an item-branch that
    // carries the supplier's name.
    controller.itemCode = item;
    supplyControllerMap.emplace(key, std::move(controller));
}

// The caller passes the branch code as key, which gives one controller per branch across all its
// suppliers. Pass 2 builds the arcs' target id from the branch code, so another key would leave
// those arcs pointing elsewhere.
void SupplyState::AddReceiptController(const std::string& key, const std::string& branch, const std::string& item)
{
    const auto found = receiptControllerMap.find(key);
    if (found != receiptControllerMap.end()) {
        found->second.itemList.push_back(item);
        return;
    }
    ControllerNode controller;
    controller.integrationId = key;
    controller.typePrefix = controller.Concatenate("CO", "DC_GR");
    controller.branchCode = branch;
    controller.itemList.push_back(item);
    receiptControllerMap.emplace(key, std::move(controller));
}

// Uses find, so an unknown code adds no commodity. "Saleable" becomes "PurchasedSaleable" and an
// empty class becomes "Purchased"; other classes stay. Repeating the call for an item sold by
// several suppliers therefore changes nothing more.
void SupplyState::MarkPurchased(const std::string& itemCode)
{
    const auto found = mCommodityMap.find(itemCode);
    if (found == mCommodityMap.end())
        return;
    std::string& itemClass = found->second.itemClass;
    if (itemClass == "Saleable")
        itemClass = "PurchasedSaleable";
    else if (itemClass.empty())
        itemClass = "Purchased";
}

// Copies the current supplier's fields as they stand at this moment, so the supplier's code, name
// and position must have been read before its item entries end. The branch code is not touched; an
// item-branch sets that itself.
void SupplyState::CompleteNode(SupplyNode& node, const std::string& itemCode) const
{
    node.integrationId = supplierCode + concatenator + itemCode;
    node.typePrefix = node.Concatenate("SU", "SUP");
    node.supplierCode = supplierCode;
    node.supplierName = supplierName;
    node.latitude = supplierLatitude;
    node.longitude = supplierLongitude;
    node.itemCode = itemCode;
}

void SupplyState::WriteNetwork()
{
    // Without any item-branch nothing is written, not even the supply nodes of supplier items
    // already read.
    if (mSupplierItemMap.empty())
        return;
    const bool constantBuckets = ConnectorParameters::Instance().useConstantBuckets;
    const std::string& c = concatenator;
    // The controllers' periods: those of the first item-branch that has any. An item-branch without
    // periods gets no chain (warned below), and one standing first must not leave every controller
    // without its node lines while their sets, attach points and arcs are still written.
    std::list<BucketData> periods;
    for (const auto& [key, node] : mSupplierItemMap)
        if (!node.buckets.empty()) {
            periods = node.buckets;
            break;
        }

    auto write = [this](const CmdLine& line) { mOut << line.Text() << '\n'; };
    // The buckets that yield lines: all, or with constant buckets only the first.
    auto forEachBucket = [constantBuckets](const std::list<BucketData>& buckets, auto&& body) {
        // The flag tells the body to put the position on a node's first line only; the lines for
        // later periods leave it out.
        bool first = true;
        for (const BucketData& bucket : buckets) {
            body(bucket, first);
            if (constantBuckets)
                break;
            first = false;
        }
    };
    // With constant buckets the single line that remains carries no period.
    auto addPeriod = [constantBuckets](CmdLine& line, const BucketData& bucket) {
        if (!constantBuckets)
            CmdLineAddTaggedValue(line, "period", bucket.Period());
    };
    // Returns the open line instead of writing it, because callers still add position, period or
    // quantities.
    auto nodeLine = [](const char* type, const std::string& name, const std::string& id, const char* category) {
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", type);
        CmdLineAddTaggedValue(line, "name", name);
        CmdLineAddTaggedValue(line, "integrationId", id);
        CmdLineAddTaggedValue(line, "Category", category);
        return line;
    };
    auto toSet = [&](const std::string& set, const std::string& name, const std::string& id) {
        CmdLine line = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(line, set);
        CmdLineAddQuotedValue(line, name);
        CmdLineAddQuotedValue(line, id);
        write(line);
    };
    // Carries no period, so it is called once per commodity and direction, outside the bucket
    // loops.
    auto attach = [&](const std::string& name, const std::string& id, const std::string& commodity,
                      const std::string& item, bool in) {
        CmdLine line = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(line, "node", name);
        CmdLineAddTaggedValue(line, "integrationId", id);
        CmdLineAddTaggedValue(line, "commodity", commodity);
        CmdLineAddTaggedValue(line, "commodityId", item);
        CmdLineAddTaggedValue(line, "in", in);
        write(line);
    };
    // Carries a period unless buckets are constant, so callers run it once for each bucket that
    // yields lines.
    auto arc = [&](const std::string& commodity, const std::string& item, const std::string& from,
                   const std::string& fromId, const std::string& to, const std::string& toId, const BucketData& bucket) {
        CmdLine line = CmdLineBegin("addarc");
        CmdLineAddTaggedValue(line, "commodity", commodity);
        CmdLineAddTaggedValue(line, "commodityId", item);
        CmdLineAddTaggedValue(line, "from", from);
        CmdLineAddTaggedValue(line, "fromId", fromId);
        CmdLineAddTaggedValue(line, "to", to);
        CmdLineAddTaggedValue(line, "toId", toId);
        addPeriod(line, bucket);
        write(line);
    };
    // The passes only enter sets and branches into the registry's groups; none of them writes the
    // groups out.
    BlockRegistry& registry = BlockRegistry::Instance();
    // With "_" as concatenator and branch name "North", kind "Delay" gives "BL_DC_North_Delay".
    // The passes must use the same kind text to reach the same set.
    auto branchSet = [&](const std::string& branchName, const char* kind) {
        return "BL" + c + "DC" + c + branchName + c + kind;
    };

    // Pass 1: the receipt controller of every receiving branch.
    std::int32_t k = 0;
    // Without periods no controller is made, so nothing may name one.
    if (periods.empty()) {
        // The period list is empty only if no item-branch has buckets. Pass 4 then skips them all,
        // so no arc refers to the controllers dropped here; pass 3 can still write supply nodes
        // from the supplier items' own buckets.
        receiptControllerMap.clear();
        supplyControllerMap.clear();
    }
    // k counts items, not controllers, so a controller takes 5 units of height per item: with
    // three items on the first one at y 50, the next stands at y 65.
    for (auto& [key, controller] : receiptControllerMap) {
        const std::string branchName = mNameHandler.BranchName(controller.branchCode);
        controller.name = branchName;
        const std::string name = controller.GetName();
        const std::string id = controller.GetIntegrationId();
        // Controllers have no buckets of their own in these tables, hence the shared period list.
        forEachBucket(periods, [&](const BucketData& bucket, bool first) {
            CmdLine line = nodeLine("Controller", name, id, "Other");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{300});
                CmdLineAddTaggedValue(line, "y", 50 + 5 * k);
            }
            addPeriod(line, bucket);
            write(line);
        });
        const std::string set = branchSet(branchName, "ReceiptingConstraint");
        toSet(set, name, id);
        registry.AddToGroup2(set, controller.branchCode);
        // Each item is attached both in and out, since the goods pass through the controller.
        for (const std::string& item : controller.itemList) {
            const std::string commodity = mNameHandler.CommodityName(item);
            attach(name, id, commodity, item, true);
            attach(name, id, commodity, item, false);
            ++k;
        }
    }

    // Pass 2: the supply controller of every supplier and branch, with arcs to the receipt controller.
    std::set<std::string> branchCodes;
    // Starts again at the top, because supply controllers stand in their own column at x 200.
    k = 0;
    for (auto& [key, controller] : supplyControllerMap) {
        const std::string& branch = controller.branchCode;
        const std::string branchName = mNameHandler.BranchName(branch);
        // The supplier's name as its item-branches carry it, which the arcs of the delay chains into
        // this controller name it by; the name of the supplier item of the first item is empty when
        // the supplier does not sell that item itself.
        const auto firstItemBranch =
            mSupplierItemMap.find(controller.supplierCode + c + branch + c + controller.itemCode);
        const std::string supplierName =
            firstItemBranch != mSupplierItemMap.end()
                ? firstItemBranch->second.supplierName
                : mNameHandler.SupplierName(controller.supplierCode + c + controller.itemCode);
        // Pass 4 builds the same name by hand from supplier name and branch name; the two must
        // stay alike for the delay chains to end at this controller.
        controller.name = controller.Concatenate(supplierName, branchName);
        const std::string name = controller.GetName();
        const std::string id = controller.GetIntegrationId();
        forEachBucket(periods, [&](const BucketData& bucket, bool first) {
            CmdLine line = nodeLine("Controller", name, id, "Supply");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{200});
                CmdLineAddTaggedValue(line, "y", 50 + 5 * k);
            }
            addPeriod(line, bucket);
            write(line);
        });
        toSet(branchSet(branchName, "TransportOrders"), name, id);
        // A set, so a branch served by several suppliers gets one transport-order block in pass 5.
        branchCodes.insert(branch);
        // Repeats prefix and branch as AddReceiptController and pass 1 put them together. The
        // target exists because the end of an item-branch registers both controllers, and they are
        // cleared together.
        const std::string receiptName = controller.Concatenate("CO", "DC_GR", branchName);
        const std::string receiptId = controller.Concatenate("CO", "DC_GR", branch);
        for (const std::string& item : controller.itemList) {
            const std::string commodity = mNameHandler.CommodityName(item);
            attach(name, id, commodity, item, true);
            attach(name, id, commodity, item, false);
            forEachBucket(periods, [&](const BucketData& bucket, bool) {
                arc(commodity, item, name, id, receiptName, receiptId, bucket);
            });
            ++k;
        }
    }

    // Pass 3: the supply node of every supplier item.
    std::map<std::string, std::pair<std::string, std::string>> supplierBlocks;  // name -> (map x, map y)
    // The loop takes entries by reference, so names and ids set here stay in the caller's supplier
    // table after the pass.
    for (auto& [key, node] : mSupplierMap) {
        const std::string commodity = mNameHandler.CommodityName(node.itemCode);
        node.name = node.supplierName + c + commodity;
        node.integrationId = node.supplierCode + c + node.itemCode;
        const std::string name = node.GetName();
        const std::string id = node.GetIntegrationId();
        // Uses the supplier item's own buckets, since minimum, maximum and cost differ per item.
        // With constant buckets, the first bucket's values are the only ones written.
        forEachBucket(node.buckets, [&](const BucketData& bucket, bool first) {
            CmdLine line = nodeLine("Supply", name, id, "Supply");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{10});
                CmdLineAddTaggedValue(line, "y", std::int32_t{10});
            }
            addPeriod(line, bucket);
            CmdLineAddTaggedValue(line, "min", bucket.Minimum());
            CmdLineAddTaggedValue(line, "max", bucket.Maximum());
            CmdLineAddTaggedValue(line, "cost", bucket.Cost());
            CmdLineAddTaggedValue(line, "undercost", 10000.0);
            CmdLineAddTaggedValue(line, "overcost", 10000.0);
            write(line);
        });
        // A supplier item without periods makes no node: an attach point or set entry naming it
        // would stop the model's load.
        if (node.buckets.empty())
            continue;
        // Only an outgoing attach: the supply node is where the goods enter the network.
        attach(name, id, commodity, node.itemCode, false);
        const std::string block = "BL" + c + "Supplier" + c + node.supplierName;
        toSet(block, name, id);
        // Items of one supplier share a block, and emplace keeps the position of the first. The
        // key is the supplier's name, so suppliers with equal names share a block too. Longitude
        // comes first because it is written as the map x.
        supplierBlocks.emplace(block, std::make_pair(node.longitude, node.latitude));
    }

    // Pass 4: the delay chain of every supplier item-branch.
    std::map<std::string, std::string> delaySets;  // set name -> branch code
    k = 0;
    // Goods run from the supply node through delay and single controller to the supply controller
    // of pass 2, which leads on to the branch's receipt controller.
    for (auto& [key, node] : mSupplierItemMap) {
        const std::string& supplier = node.supplierCode;
        const std::string& branch = node.branchCode;
        const std::string& item = node.itemCode;
        const std::string branchName = mNameHandler.BranchName(branch);
        const std::string commodity = mNameHandler.CommodityName(item);
        // Must follow pass 3's formula for name and id, since the first arc of the chain names
        // that pass's supply node by them.
        node.name = node.supplierName + c + commodity;
        node.integrationId = supplier + c + item;
        const std::string supplyName = node.GetName();
        const std::string supplyId = node.GetIntegrationId();

        DelayNode delay;
        delay.typePrefix = delay.Concatenate("DL", "DC");
        // The id includes the branch, so one supplier item delivered to two branches gets two
        // chains, "S1_B1_I7" and "S1_B2_I7", both starting at the supply node "S1_I7".
        delay.integrationId = supplier + c + branch + c + item;
        delay.name = node.supplierName + c + branchName + c + commodity;
        ControllerSingleNode single;
        single.typePrefix = single.Concatenate("CS", "DC_PO");
        // Delay and single controller share id and name; only their type prefixes, "DL" with "DC"
        // and "CS" with "DC_PO", tell them apart.
        single.integrationId = delay.integrationId;
        single.name = delay.name;
        // Spelled out rather than looked up, so it has to match the prefix and key of
        // AddSupplyController and the name set in pass 2.
        const std::string controllerName = "CO" + c + "DC_TR_C" + c + node.supplierName + c + branchName;
        const std::string controllerId = "CO" + c + "DC_TR_C" + c + supplier + c + branch;

        if (node.buckets.empty()) {
            // Skipping here, before the first line of the chain, also keeps the nodes out of the
            // sets and the branch out of delaySets on this entry's account.
            ConnectorLog::Warning(1, "Periods are missing in SupplierItem for Supplier" + supplyName +
                                         " No Supply structure is generated.");
            continue;
        }
        const std::string delayName = delay.GetName();
        const std::string delayId = delay.GetIntegrationId();
        const std::string singleName = single.GetName();
        const std::string singleId = single.GetIntegrationId();
        forEachBucket(node.buckets, [&](const BucketData& bucket, bool first) {
            CmdLine line = nodeLine("Delay", delayName, delayId, "Supply");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{330});
                CmdLineAddTaggedValue(line, "y", 10 + 5 * k);
            }
            addPeriod(line, bucket);
            CmdLineAddTaggedValue(line, "periodstodelay", bucket.leadTime);
            write(line);
            // Starts a fresh line in the same variable; the delay's line has already been written.
            line = nodeLine("ControllerSingle", singleName, singleId, "Supply");
            CmdLineAddTaggedValue(line, "userDefinedField1", "Inter-Organization");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{450});
                CmdLineAddTaggedValue(line, "y", 10 + 5 * k);
            }
            addPeriod(line, bucket);
            write(line);
            // Counted after both lines, so the two nodes of a chain stand at the same height. With
            // 12 periods k grows by 12, which puts the chain after one at y 10 at y 70.
            if (!constantBuckets)
                ++k;
        });
        attach(delayName, delayId, commodity, item, true);
        attach(delayName, delayId, commodity, item, false);
        attach(singleName, singleId, commodity, item, true);
        attach(singleName, singleId, commodity, item, false);
        // A second loop, so that the arcs follow the node lines and attaches they refer to. Each
        // bucket gives three arcs: 12 periods make 36 lines.
        forEachBucket(node.buckets, [&](const BucketData& bucket, bool) {
            arc(commodity, item, supplyName, supplyId, delayName, delayId, bucket);
            arc(commodity, item, delayName, delayId, singleName, singleId, bucket);
            arc(commodity, item, singleName, singleId, controllerName, controllerId, bucket);
        });
        const std::string delaySet = branchSet(branchName, "Delay");
        toSet(delaySet, delayName, delayId);
        toSet(branchSet(branchName, "PurchaseOrders"), singleName, singleId);
        registry.AddToGroup1(delaySet, branch);
        // Many items of a branch lead to the same set name; emplace keeps one entry, so pass 5
        // enters the branch once.
        delaySets.emplace(delaySet, branch);
    }

    // Pass 5: supplier blocks, purchase-order sets and the transport-order blocks.
    for (const auto& [block, position] : supplierBlocks) {
        write(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block));
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Block");
        CmdLineAddTaggedValue(line, "name", block);
        CmdLineAddTaggedValue(line, "Category", "Supply");
        CmdLineAddTaggedValue(line, "mapx", position.first);
        CmdLineAddTaggedValue(line, "mapy", position.second);
        CmdLineAddTaggedValue(line, "symbol", "2");
        CmdLineAddTaggedValue(line, "mapnodecolor", "GREEN()");
        CmdLineAddTaggedValue(line, "isLocation", "true");
        write(line);
        CmdLine member = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(member, "BL" + c + "Suppliers");
        CmdLineAddQuotedValue(member, block);
        write(member);
    }
    // Only branches with at least one complete delay chain are listed here, so a purchase-order
    // set is not entered for a branch whose item-branches all lack periods.
    for (const auto& [set, branch] : delaySets)
        registry.AddToGroup3(branchSet(mNameHandler.BranchName(branch), "PurchaseOrders"), branch);
    // Filled in pass 2, so the loop does nothing when the controllers were dropped for want of
    // periods.
    for (const std::string& branch : branchCodes) {
        const std::string branchName = mNameHandler.BranchName(branch);
        const std::string block = branchSet(branchName, "TransportOrders");
        write(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block));
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Block");
        CmdLineAddTaggedValue(line, "name", block);
        CmdLineAddTaggedValue(line, "Category", "Supply");
        CmdLineAddTaggedValue(line, "isLocation", "false");
        const auto found = mBranchMap.find(branch);
        // A branch that has suppliers but no branch record still gets its block, at map position
        // 0, 0 with symbol 0 and in gray, because pass 2 has already put controllers into that
        // set.
        if (found != mBranchMap.end()) {
            CmdLineAddTaggedValue(line, "mapx", found->second.longitude);
            CmdLineAddTaggedValue(line, "mapy", found->second.latitude);
            CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(found->second));
            CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(found->second));
        } else {
            CmdLineAddTaggedValue(line, "mapx", "0");
            CmdLineAddTaggedValue(line, "mapy", "0");
            CmdLineAddTaggedValue(line, "symbol", std::int32_t{0});
            CmdLineAddTaggedValue(line, "mapnodecolor", "GRAY()");
        }
        write(line);
        const std::string branchBlock = "BL" + c + "DC" + c + branchName;
        // The branch block is entered in group 0 as well as named in the line below, which nests
        // the transport-order block in it.
        registry.AddToGroup0(branchBlock, branch);
        CmdLine member = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(member, branchBlock);
        CmdLineAddQuotedValue(member, block);
        write(member);
    }
}

SupplierListState::SupplierListState(SupplyState* pTop) : XmlImportState("supplierList"), mpTop(pTop) {}

void SupplierListState::OnStartElement()
{
    // A new state for each supplier: its constructor empties the supplier fields held by the top
    // state before any child element is read.
    if (IsElement("supplier"))
        (new SupplierEachState(mpTop))->Push(mpStatePath);
}

SupplierEachState::SupplierEachState(SupplyState* pTop) : XmlImportState("supplier"), mpTop(pTop)
{
    // A supplier's code, name and position are its own: one that lacks an element must not take the
    // previous supplier's, which filed its items under that supplier's code and replaced them.
    mpTop->SetSupplierCode("");
    mpTop->SetSupplierName("");
    mpTop->SetSupplierLatitude("");
    mpTop->SetSupplierLongitude("");
}

void SupplierEachState::OnStartElement()
{
    // Both lists read into the same top state, where the item states find the current supplier's
    // code, name and position.
    if (IsElement("supplierItemList"))
        (new SupplierItemListState(mpTop))->Push(mpStatePath);
    else if (IsElement("supplierItemBranchList"))
        (new SupplierItemBranchListState(mpTop))->Push(mpStatePath);
}

void SupplierEachState::OnEndElement()
{
    // The values go to the top state rather than into this one, because CompleteNode copies them
    // from there whenever an item entry closes.
    if (IsElement("supplierCode"))
        mpTop->SetSupplierCode(Text());
    else if (IsElement("name"))
        mpTop->SetSupplierName(Text());
    else if (IsElement("latitude"))
        mpTop->SetSupplierLatitude(Text());
    else if (IsElement("longitude"))
        mpTop->SetSupplierLongitude(Text());
}

SupplierItemListState::SupplierItemListState(SupplyState* pTop) : XmlImportState("supplierItemList"), mpTop(pTop) {}

void SupplierItemListState::OnStartElement()
{
    // Each supplier item gets its own state and node, so buckets do not carry over from one item
    // to the next.
    if (IsElement("supplierItem"))
        (new SupplierEachItemState(mpTop))->Push(mpStatePath);
}

SupplierEachItemState::SupplierEachItemState(SupplyState* pTop) : XmlImportState("supplierItem"), mpTop(pTop)
{
    node.Reset();
}

void SupplierEachItemState::OnStartElement()
{
    // The bucket states write straight into this node, which stays valid because the bucket list
    // closes before the item does. The false makes them ignore lead times.
    if (IsElement("bucketList"))
        (new SupplierBucketListState(&node, false))->Push(mpStatePath);
}

void SupplierEachItemState::OnEndElement()
{
    if (IsElement("itemCode")) {
        itemCode = Text();
        // Only supplier items mark a commodity as purchased; an item-branch entry alone does not
        // change its class.
        mpTop->MarkPurchased(itemCode);
    } else if (IsElement("supplierItem")) {
        // Must come before storing, since the table key is built from the codes that CompleteNode
        // fills in.
        mpTop->CompleteNode(node, itemCode);
        mpTop->StoreSupplierItem(node);
    }
}

SupplierItemBranchListState::SupplierItemBranchListState(SupplyState* pTop)
    : XmlImportState("supplierItemBranchList"), mpTop(pTop)
{
}

void SupplierItemBranchListState::OnStartElement()
{
    if (IsElement("supplierItemBranch"))
        (new SupplierEachItemBranchState(mpTop))->Push(mpStatePath);
}

SupplierEachItemBranchState::SupplierEachItemBranchState(SupplyState* pTop)
    : XmlImportState("supplierItemBranch"), mpTop(pTop)
{
    node.Reset();
}

void SupplierEachItemBranchState::OnStartElement()
{
    // Lead times are read here because the delay node of pass 4 takes its delay from the
    // item-branch.
    if (IsElement("bucketList"))
        (new SupplierBucketListState(&node, true))->Push(mpStatePath);
}

void SupplierEachItemBranchState::OnEndElement()
{
    if (IsElement("branchCode")) {
        branchCode = Text();
    } else if (IsElement("itemCode")) {
        itemCode = Text();
    } else if (IsElement("supplierItemBranch")) {
        // CompleteNode leaves the branch alone, and the key in StoreSupplierItemBranch needs it,
        // so it is set first.
        node.branchCode = branchCode;
        mpTop->CompleteNode(node, itemCode);
        mpTop->StoreSupplierItemBranch(node);
        // Both controllers are registered for the same entry, so each supply controller finds the
        // receipt controller its arcs lead to. The branch code is given twice below: as the
        // receipt controller's key and as its branch.
        mpTop->AddSupplyController(mpTop->SupplierCode(), branchCode, itemCode);
        mpTop->AddReceiptController(branchCode, branchCode, itemCode);
    }
}

SupplierBucketListState::SupplierBucketListState(SupplyNode* pNode, bool withLeadTime)
    : XmlImportState("bucketList"), mpNode(pNode), withLeadTime(withLeadTime)
{
}

void SupplierBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // The date is an attribute and so is known at the start tag; it is handed to the period state,
    // which needs it for its bucket and its warnings.
    startDate = XmlGetRequiredAttribute(Attributes(), "startDate");
    (new SupplierEachPeriodState(mpNode, withLeadTime, startDate))->Push(mpStatePath);
}

// Each period has its own state and bucket, so an element missing from one period cannot take its
// value from the one before.
SupplierEachPeriodState::SupplierEachPeriodState(SupplyNode* pNode, bool withLeadTime, const std::string& startDate)
    : XmlImportState("bucket"), mpNode(pNode), withLeadTime(withLeadTime)
{
    bucket.SetPeriod(startDate);
}

void SupplierEachPeriodState::OnEndElement()
{
    const std::string quotedPeriod = "\"" + bucket.Period() + "\"";
    if (IsElement("minimumQuantity")) {
        // An empty minimum only warns; the bucket keeps the minimum it was created with.
        if (Text().empty())
            ConnectorLog::Warning(1, "Supplier minimumQuantity in period " + quotedPeriod + " is empty.");
        else
            bucket.SetMinimum(TextAsDouble());
    } else if (IsElement("maximumQuantity")) {
        // An empty maximum means no limit, with a warning. The return keeps the empty text away
        // from the number conversion.
        if (Text().empty()) {
            bucket.SetMaximum(BucketData::kInfinity);
            ConnectorLog::Warning(1, "Supplier maximumQuantity in period " + quotedPeriod +
                                         " is empty. Set Max to Infinity");
            return;
        }
        const double value = TextAsDouble();
        // Exactly -1 is the document's way of saying no limit, so it is tested before the sign.
        // Thus -1 gives infinity without a warning, 0 and 250 stay as they are, and -5 becomes 0
        // with a warning.
        if (value == -1) {
            bucket.SetMaximum(BucketData::kInfinity);
        } else if (value >= 0) {
            bucket.SetMaximum(value);
        } else {
            bucket.SetMaximum(0);
            ConnectorLog::Warning(1, "Supplier maximumQuantity in period " + quotedPeriod +
                                         " is negative value but not -1.00. Set to 0.00.");
        }
    } else if (IsElement("standardCost")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "Supplier standardCost in period " + quotedPeriod + " is empty.");
        else
            bucket.SetCost(TextAsDouble());
    } else if (IsElement("standardLeadTime")) {
        // For supplier items the element is dropped without a warning, even when empty, because
        // their supply nodes have no delay to set.
        if (!withLeadTime)
            return;
        if (Text().empty())
            ConnectorLog::Warning(1, "Supplier standardLeadTime in period " + quotedPeriod + " is empty.");
        else
            bucket.leadTime = RoundNonNegative(TextAsDouble());
    } else if (IsElement("bucket")) {
        // Appended at the bucket's own end, after its values are in, so the list keeps document
        // order. That order decides which bucket counts when buckets are constant: the first.
        mpNode->buckets.push_back(bucket);
    }
}

}  // namespace tav
