// The beginning inventory package (package "StorageInject"): the available stock of each item at
// each branch, summed into the first period's inject of the item's standard storage node.
#pragma once

#include "connector/parseStates/nodes.h"
#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/records.h"
#include "connector/parseStates/storagestates.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <string>

namespace tav {

class StorageBeginningInventoryState : public XmlImportState {
public:
    StorageBeginningInventoryState(std::ostream& out, const PeriodHorizon* pHorizon,
                                   const StorageNodeRegistry& storageNodes, const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of the document: one line per storage node with its summed inject.
    void OnEndElement() override;

private:
    std::ostream& mOut;
    const PeriodHorizon* mpHorizon;
    const StorageNodeRegistry& mStorageNodes;
    std::multimap<std::string, StorageNode> beginningInventoryNodes;
    std::string concatenator;
    const NameHandler& mNameHandler;
};

class BeginningInventoryListState : public XmlImportState {
public:
    BeginningInventoryListState(const PeriodHorizon* pHorizon, const StorageNodeRegistry& storageNodes,
                                std::multimap<std::string, StorageNode>* pNodes);
    void OnStartElement() override;

private:
    const PeriodHorizon* mpHorizon;
    const StorageNodeRegistry& mStorageNodes;
    std::multimap<std::string, StorageNode>* mpNodes;
};

class BeginningInventoryEachState : public XmlImportState {
public:
    // Throws when the horizon is empty: the entries need its first period.
    BeginningInventoryEachState(const PeriodHorizon* pHorizon, const StorageNodeRegistry& storageNodes,
                                std::multimap<std::string, StorageNode>* pNodes);
    void OnEndElement() override;

private:
    std::multimap<std::string, StorageNode>* mpNodes;
    const StorageNodeRegistry& mStorageNodes;
    StorageNode node;
    double quantity = 0;
    bool available = false;
};

}  // namespace tav
