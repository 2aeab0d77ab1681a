// Facility costs: the fixed cost of an open facility (a Block), the startup cost of one that opens
// and the shutdown benefit of one that closes, per block and period, collected after a solve into
// one process-wide collector; class method 27 of BlockBkt fills it, the facility walk also runs the
// resource method 28 of the other nodes, and a publish run writes the collector as "FacilityCosts.csv".
#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

class SaveFileManager;

struct FacilityCostRecord {
    QString instanceId;       // first ':' part of field 1 of the block's Integration ID; empty without keys
    QString organizationId;   // its second part
    QString periodName;
    double fixedCost = 0;
    double startupCost = 0;
    double shutdownCost = 0;  // minus the block's "Shutdown Benefit"
};

class FacilityCostCollector {
public:
    // Created empty on first use; lives until the process ends.
    static FacilityCostCollector* instance();

    void clear() { records_.clear(); }
    bool contains(const QString& blockName) const { return records_.count(blockName) != 0; }
    bool isEmpty() const { return records_.empty(); }
    void add(const char* blockName, const char* instanceId, const char* organizationId, const char* periodName,
             double fixedCost, double startupCost, double shutdownCost);
    // The sums over every record (0 when empty).
    void totals(double* fixed, double* startup, double* shutdown) const;
    // Records by block name in QString order; one name's records in the order added.
    const std::multimap<QString, FacilityCostRecord>& records() const { return records_; }

    // The whole ERP file into the open manager: the header, the rows of the records with both ids, and
    // the commit that puts the file in place. A failed write throws SymWriteError; false when the
    // commit could not put the file in place (a write that failed at the close).
    bool writeCsv(SaveFileManager* writer) const;
    void writeCsvRows(SaveFileManager* writer) const;
    // Up to three lines for one record: startup (type 1), shutdown (2), fixed (3), each when not 0;
    // an instance or organization id that is not a decimal integer is written as "-1".
    void writeCsvRow(const QString& blockName, const FacilityCostRecord& record, SaveFileManager* writer) const;

private:
    std::multimap<QString, FacilityCostRecord> records_;
};

// What the facility walk does besides the blocks: the resource costs of method 28 (the result update)
// or nothing (the cost totals of a solve, which want the blocks' facility costs alone).
struct FacilityWalk {
    bool resourceCosts = true;
};

// The walk callback of the facility collection (ForEachNode; context a FacilityWalk or null for the
// full walk): reads the tolerance; a Block not yet collected runs method 27 on each bucket, a location
// block (Is Location, an Integration ID, Category neither "Supply" nor "Demand") with keys; any other
// node runs method 28 on each bucket.
int AddFacilityCostsCB(void* context, void* node);

// The facility tolerance: the solver's feasibility tolerance, read by AddFacilityCostsCB per node;
// 0.01 before the first read.
double FacilityTolerance();

// The publish run's "FacilityCosts.csv" (PublishDataHooks().writeFacilityCostsCsv): the collector's
// file; a failed write is logged and the file is not kept.
void WriteFacilityCostsCsv(SaveFileManager* manager);

// The facility costs of the model as it stands: the collector refilled from the blocks alone, its
// fixed sum and its startup plus shutdown sum (SolveHooks().facilityCostTotals).
void CollectFacilityCostTotals(double* fixed, double* startupShutdown);

// Installs method 27 of BlockBkt and registers the solve's facility cost totals. (The engine start,
// which links publishing, registers WriteFacilityCostsCsv as its writer.)
void InstallFacilityCosts();
