// ConnectorParameters: the process-wide settings delivered by the Root package's "configRules"
// (concatenator, storage node type, currency, demand and safety names, publish options) that every
// later translator step and import state consults.
#pragma once

#include <memory>
#include <string>

class ConnectorParameters {
public:
    // The record, created with the defaults on first use (and after ResetInstance).
    static ConnectorParameters& Instance();
    // Discards the record; an all-packages run starts from the defaults again.
    static void ResetInstance();

    // "^", "#" or "|"; anything else throws
    // "concatenator is not set to one of these characters { ^ # | }" and keeps the old value.
    void SetConcatenator(const std::string& value);
    // "weight" or "Weight" means capacity by weight; "", "volume" or "Volume" by volume; anything
    // else throws and keeps the old value.
    void SetTransportationCapacityBy(const std::string& value);
    // "cost" or "profit", else throws and keeps the old value.
    void SetOptimizationType(const std::string& value);
    // "" stands for "Storage"; otherwise "Storage", "StorageCover" or "StorageCoverLocal", else throws.
    void SetStorageNodeType(const std::string& value);
    // Keeps the old version when the value is empty.
    void SetExtractVersion(const std::string& value);

    std::string concatenator = "^";
    std::string optimizationType = "cost";
    std::string brokerName = "BROKER";
    bool capacityByVolume = true;
    std::string currencyForecast;
    std::string baseCurrency;
    std::string appServerURL = kDefaultAppServerURL;
    bool manufactureBatch = true;
    std::string storageNodeType = "Storage";
    std::string baseDemand;
    std::string demand1;
    std::string demand2;
    std::string baseSafety;
    std::string safetyStock1;
    std::string safetyStock2;
    std::string extractVersion = "3.4";
    bool tavPublishOnClient = true;
    bool useConstantBuckets = false;

    static constexpr const char* kDefaultAppServerURL = "http://localhost:8080";

private:
    static std::unique_ptr<ConnectorParameters>& Holder();
};
