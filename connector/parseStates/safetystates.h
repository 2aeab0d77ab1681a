// The inventory safety target package (package "StorageSafety"): per branch, item and period the
// safety level (or cover) of the base plan and of the two scenario plans named by the Root
// parameters, written onto the storage nodes that the storage package created.
#pragma once

#include "connector/parseStates/nodes.h"
#include "connector/parseStates/records.h"
#include "connector/parseStates/storagestates.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace tav {

// Bits of the plans a target belongs to.
enum SafetyPlan : std::uint32_t { kBaseSafetyPlan = 1, kSafetyStock1Plan = 2, kSafetyStock2Plan = 4 };

using SafetyNodeMap = std::map<std::string, StorageNode>;

class InventorySafetyTargetsState : public XmlImportState {
public:
    // The storage nodes are copied: the state bounds the safety levels by their buckets.
    InventorySafetyTargetsState(std::ostream& out, const StorageNodeRegistry& storageNodes,
                                const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of the document: the lines, then the warning about a missing base plan.
    void OnEndElement() override;
    void WriteSafetyTargets();

    // Set when a target of the base plan is read; it belongs to this conversion only.
    bool baseSafetySeen = false;

private:
    std::ostream& mOut;
    SafetyNodeMap safetyNodes;
    StorageNodeRegistry storageCopy;
    const NameHandler& mNameHandler;
};

class InventorySafetyTargetsListState : public XmlImportState {
public:
    InventorySafetyTargetsListState(InventorySafetyTargetsState* pTop, SafetyNodeMap* pNodes);
    void OnStartElement() override;

private:
    InventorySafetyTargetsState* mpTop;
    SafetyNodeMap* mpNodes;
};

class InventorySafetyTargetsEachState : public XmlImportState {
public:
    InventorySafetyTargetsEachState(InventorySafetyTargetsState* pTop, SafetyNodeMap* pNodes);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    InventorySafetyTargetsState* mpTop;
    SafetyNodeMap* mpNodes;
    std::uint32_t planFlags = 0;
};

class InventorySafetyTargetsDetailListState : public XmlImportState {
public:
    InventorySafetyTargetsDetailListState(SafetyNodeMap* pNodes, std::uint32_t planFlags);
    void OnStartElement() override;

private:
    SafetyNodeMap* mpNodes;
    std::uint32_t planFlags;
};

class InventorySafetyTargetsDetailEachState : public XmlImportState {
public:
    InventorySafetyTargetsDetailEachState(SafetyNodeMap* pNodes, std::uint32_t planFlags);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    SafetyNodeMap* mpNodes;
    std::uint32_t planFlags;
    StorageNode node;
};

class InventorySafetyTargetsBucketListState : public XmlImportState {
public:
    InventorySafetyTargetsBucketListState(StorageNode* pTarget, std::uint32_t planFlags);
    void OnStartElement() override;

private:
    StorageNode* mpTarget;
    std::uint32_t planFlags;
};

class InventorySafetyTargetsEachPeriodState : public XmlImportState {
public:
    InventorySafetyTargetsEachPeriodState(BucketData* pBucket, std::uint32_t planFlags);
    void OnEndElement() override;

private:
    BucketData* mpBucket;
    std::uint32_t planFlags;
};

}  // namespace tav
