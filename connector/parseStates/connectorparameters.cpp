// ConnectorParameters: the singleton and its validating setters.
#include "connector/parseStates/connectorparameters.h"

#include "foundation/util/kefexception.h"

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
    Holder().reset();
}

void ConnectorParameters::SetConcatenator(const std::string& value)
{
    if (value != "^" && value != "#" && value != "|")
        throw KefException("concatenator is not set to one of these characters { ^ # | }");
    concatenator = value;
}

void ConnectorParameters::SetTransportationCapacityBy(const std::string& value)
{
    capacityByVolume = !(value == "weight" || value == "Weight");
}

void ConnectorParameters::SetStorageNodeType(const std::string& value)
{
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
