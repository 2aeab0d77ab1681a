// Flows and package registries: a package is an ordered list of flows, a flow calls one translator
// step; TavFlowCommand reads a refresh or publish call's options, selects the flows of the named
// packages (or of all packages) and runs them in their fixed registration order.
#pragma once

#include "connector/parseStates/translator.h"

#include <map>
#include <string>
#include <vector>

class TclCommandLine;

class TavFlow {
public:
    TavFlow();
    TavFlow(const TavFlow&) = delete;
    TavFlow& operator=(const TavFlow&) = delete;

    // The flow's translator call with the call's two positional arguments.
    virtual void ExecuteInternal(const std::string& first, const std::string& second);

    // Stores the run options and runs every selected flow in registration order, clearing the
    // selection as it goes (and of every flow when one throws).
    static void Execute(const std::string& first, const std::string& second, const std::string& managerFile,
                        bool publishGzip, bool refreshGzip, bool csvOutput, bool uomRev);

    bool selected = false;

    // Every flow in construction order: the order in which selected flows run.
    static std::vector<TavFlow*> allFlows;
    static std::string managerFile;
    static bool publishGzip;
    static bool csvOutput;
    static bool refreshGzip;
    static bool uomRev;

protected:
    ~TavFlow() = default;
};

class TavFlowCommand;

// The flows of one package, in the order they were added; enters itself into its registry.
class PackageFlowList {
public:
    PackageFlowList(const std::string& packageName, TavFlowCommand& registry);
    PackageFlowList(const PackageFlowList&) = delete;
    PackageFlowList& operator=(const PackageFlowList&) = delete;

    void Add(TavFlow* pFlow) { flows.push_back(pFlow); }
    const std::vector<TavFlow*>& Flows() const { return flows; }

private:
    std::vector<TavFlow*> flows;
};

class TavFlowCommand {
public:
    TavFlowCommand() = default;
    TavFlowCommand(const TavFlowCommand&) = delete;
    TavFlowCommand& operator=(const TavFlowCommand&) = delete;

    // The body of the refresh (isPublish false) and publish sub-commands; failures are thrown.
    void Run(TclCommandLine& commandLine, bool isPublish);
    void ExecuteFlows(const std::vector<std::string>& packageNames, const std::string& first,
                      const std::string& second);
    // Throws "invalid package: \"<name>\"" for the first name the registry does not hold.
    void ValidatePackages(const std::vector<std::string>& packageNames) const;

    std::map<std::string, PackageFlowList*> packageMap;
    std::vector<PackageFlowList*> allPackagesList;
    std::string managerFile;
    bool publishGzip = false;
    bool csvOutput = false;
    bool refreshGzip = false;
    bool uomRev = false;
};

extern TavFlowCommand refreshRegistry;
extern TavFlowCommand publishRegistry;
// The connector's one translator; the refresh and publish handlers initialise it before each run.
extern tav::Translator translator;

// The order of an all-packages run; names a registry does not hold are passed over.
const std::vector<std::string>& AllPackagesOrder();
