// The storage package states: branches with their storages and item storages (storage nodes in
// the translator's registry, one controller per branch), the inventory policies whose levels go
// onto those storage nodes, and at the end of the document the storage network lines
// (controllers, storage nodes, monitors, attach points, arcs and block sets).
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <string>

namespace tav {

using StorageNodeRegistry = std::multimap<std::string, StorageNode>;
using BranchMap = std::map<std::string, BranchRecord>;

class NodeStorageState : public XmlImportState {
public:
    NodeStorageState(std::ostream& out, const std::map<std::string, CommodityData>& commodityMap,
                     StorageNodeRegistry& storageNodes, BranchMap& branchMap, const NameHandler& nameHandler,
                     const PeriodHorizon* pHorizon = nullptr);
    void OnStartElement() override;
    // At the end of "vopr-extract": no branch ends the process with status -1; otherwise the
    // storage network is written.
    void OnEndElement() override;

    // Gives branch b a controller (one per branch) that lists item i once.
    void RegisterController(const std::string& branchCode, const std::string& itemCode);
    void WriteStorageNetwork();

    StorageNodeRegistry& StorageNodes() { return mStorageNodes; }
    BranchMap& Branches() { return mBranchMap; }
    // Drops, with a warning, the buckets of an item storage that start no period of the model
    // (tav_ui refuses their lines); keeps every bucket when no period has been read.
    void KeepModelPeriods(Node& node) const;

private:
    // An item of the commodity map, or one the name handler finds elsewhere (a resource).
    bool KnownItem(const std::string& itemCode, const std::string& commodityName) const;
    static void WarnUnknownItem(const StorageNode& entry);
    static void WarnNoBuckets(const StorageNode& entry);
    void WriteLine(const CmdLine& line);
    // Block set lines of one set; always: enter the branch block into block group 0 even when
    // group 0 knows the branch.
    void WriteBlockSet(const std::string& setName, const std::string& branchCode, bool always);

    std::ostream& mOut;
    const std::map<std::string, CommodityData>& mCommodityMap;
    StorageNodeRegistry& mStorageNodes;
    BranchMap& mBranchMap;
    const NameHandler& mNameHandler;
    std::map<std::string, ControllerNode*> controllerOfItem;
    std::map<std::string, ControllerNode> controllers;
    std::string concatenator;
    const PeriodHorizon* mpHorizon;
};

class BranchListState : public XmlImportState {
public:
    BranchListState(NodeStorageState* pTop, BranchMap* pBranchMap);
    void OnStartElement() override;

private:
    NodeStorageState* mpTop;
    BranchMap* mpBranchMap;
};

class BranchEachState : public XmlImportState {
public:
    BranchEachState(NodeStorageState* pTop, BranchMap* pBranchMap);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::string branchCode;
    std::string branchName;
    std::string branchType;
    std::string latitude;
    std::string longitude;
    NodeStorageState* mpTop;
    BranchMap* mpBranchMap;
};

class BranchStorageListState : public XmlImportState {
public:
    BranchStorageListState(std::string branchCode, NodeStorageState* pTop);
    void OnStartElement() override;

private:
    std::string branchCode;
    NodeStorageState* mpTop;
};

class StorageEachState : public XmlImportState {
public:
    StorageEachState(std::string branchCode, NodeStorageState* pTop);
    void OnStartElement() override;
    // Any "storageType" makes the type "Standard".
    void OnEndElement() override;

private:
    std::string branchCode;
    std::string storageType;
    NodeStorageState* mpTop;
};

class ItemStorageListState : public XmlImportState {
public:
    ItemStorageListState(std::string branchCode, std::string storageType, NodeStorageState* pTop);
    void OnStartElement() override;

private:
    std::string branchCode;
    std::string storageType;
    NodeStorageState* mpTop;
};

class ItemStorageState : public XmlImportState {
public:
    ItemStorageState(const std::string& branchCode, const std::string& storageType, NodeStorageState* pTop);
    void OnStartElement() override;
    // "itemCode" sets item code and id; at its own end the node enters the registry unless its
    // branch and item are there already.
    void OnEndElement() override;

private:
    StorageNode node;
    NodeStorageState* mpTop;
    std::string concatenator;
};

class ItemStorageBucketListState : public XmlImportState {
public:
    explicit ItemStorageBucketListState(Node* pNode);
    void OnStartElement() override;

private:
    std::string startDate;
    Node* mpNode;
};

class ItemStorageEachPeriodState : public XmlImportState {
public:
    ItemStorageEachPeriodState(Node* pNode, const std::string& startDate);
    void OnEndElement() override;

private:
    BucketData bucket;
    Node* mpNode;
};

class InventoryPolicyListState : public XmlImportState {
public:
    explicit InventoryPolicyListState(NodeStorageState* pTop);
    void OnStartElement() override;

private:
    NodeStorageState* mpTop;
};

class InventoryPolicyEachState : public XmlImportState {
public:
    explicit InventoryPolicyEachState(NodeStorageState* pTop);
    void OnStartElement() override;
    // At its own end the levels go onto the registry entries of the policy's branch and item.
    void OnEndElement() override;

    // Pairs the buckets by position; storage buckets past the policy's keep their levels.
    static void CopyLevels(StorageNode& registryNode, const StorageNode& policy);

private:
    StorageNode policy;
    NodeStorageState* mpTop;
};

class InventoryPolicyBucketListState : public XmlImportState {
public:
    explicit InventoryPolicyBucketListState(Node* pNode);
    void OnStartElement() override;

private:
    std::string startDate;
    Node* mpNode;
};

class InventoryPolicyEachPeriodState : public XmlImportState {
public:
    InventoryPolicyEachPeriodState(Node* pNode, const std::string& startDate);
    void OnEndElement() override;

private:
    BucketData bucket;
    Node* mpNode;
};

}  // namespace tav
