// ConnectorParameters: the singleton and its validating setters.
#include "connector/parseStates/connectorparameters.h"

#include "foundation/util/kefexception.h"

// Keeps one settings record for the process, created on demand, and checks values before storing
// them. The holder is a function-local static, so it is ready at the first call whatever the order
// of static initialisation; Instance fills it and ResetInstance empties it. Setters that refuse a
// value throw before they assign.
std::unique_ptr<ConnectorParameters>& ConnectorParameters::Holder()
{
    static std::unique_ptr<ConnectorParameters> holder;
    return holder;
}

ConnectorParameters& ConnectorParameters::Instance()
{
    auto& holder = Holder();
    if (!holder)
        holder = std::make_unique<ConnectorParameters>();
    return *holder;
}

void ConnectorParameters::ResetInstance()
{
    // References handed out by Instance before this call dangle afterwards, so callers must ask
    // Instance again after a reset.
    Holder().reset();
}

void ConnectorParameters::SetConcatenator(const std::string& value)
{
    // The match is exact: an empty string or "^^" throws too.
    if (value != "^" && value != "#" && value != "|")
        throw KefException("concatenator is not set to one of these characters { ^ # | }");
    concatenator = value;
}

void ConnectorParameters::SetTransportationCapacityBy(const std::string& value)
{
    // Any other word (a misspelling, "WEIGHT") would silently size every lane by volume.
    if (value == "weight" || value == "Weight")
        capacityByVolume = false;
    else if (value.empty() || value == "volume" || value == "Volume")
        capacityByVolume = true;
    else
        throw KefException("transportationCapacityBy must be set to one of 'weight' or 'volume', not '" + value + "'.");
}

void ConnectorParameters::SetOptimizationType(const std::string& value)
{
    // Any other word would silently give a cost model where profit may have been asked for.
    if (value != "cost" && value != "profit")
        throw KefException("optimizationType must be set to one of 'cost' or 'profit', not '" + value + "'.");
    optimizationType = value;
}

void ConnectorParameters::SetStorageNodeType(const std::string& value)
{
    // An empty value puts the default back even if another type was set before, whereas
    // SetExtractVersion keeps its old value.
    if (value.empty()) {
        storageNodeType = "Storage";
        return;
    }
    if (value != "Storage" && value != "StorageCover" && value != "StorageCoverLocal")
        throw KefException("storageNodeType must be set to one of 'Storage', 'StorageCover' or 'StorageCoverLocal'.");
    storageNodeType = value;
}

void ConnectorParameters::SetExtractVersion(const std::string& value)
{
    if (!value.empty())
        extractVersion = value;
}
