// The data corrections log: every value the matrix generators replace is recorded with its object,
// field, period and old and new value, logged, and kept for the corrections report until the next
// solve empties the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LoadSave;

struct ObjectCorrection {
    LoadSave* object;           // the corrected node; null for root, period and set records
    std::string field;          // field label
    std::string name;           // node name, "Root", " " for a period, the set's name
    bool hasIntegrationId;      // node records only (the id may be empty)
    std::string integrationId;
    std::string className;
    std::string period;         // period name; " " for root and set records
    int32_t periodIndex;        // -1 for root and set records
    double oldValue;
    double newValue;
};

struct ArcCorrection {
    LoadSave* arc;
    std::string field;
    std::string fromName, toName, commodityName;
    std::string fromId, toId, commodityId;   // empty when missing
    std::string period;
    int32_t periodIndex;
    double oldValue;
    double newValue;
};

// Records one correction of `object` (a bucket of a node, arc or process attach link, a period,
// the root or a set; `field` points at the corrected field in it, or is null). The current model
// root gives the period list and the number precision of the log line. The caller stores the new
// value.
// `label`, when given, names the corrected value instead of the field (a value of the LP that no
// single field holds).
void RecordCorrection(void* object, double oldValue, double newValue, const void* field,
                      const char* label = nullptr);

// Empties both stores (start of every solve) and deletes an open report window.
void ResetCorrectionsLog();

const std::vector<ObjectCorrection>& ObjectCorrections();
const std::vector<ArcCorrection>& ArcCorrections();

// The report's orders: period index, then the integration ids (names where neither record has
// one), then the field label. Arc records: period index, then from-node, to-node and commodity ids
// (names where both ids are missing), then the field label. Negative, 0 or positive.
int CompareObjectCorrections(const ObjectCorrection& a, const ObjectCorrection& b);
int CompareArcCorrections(const ArcCorrection& a, const ArcCorrection& b);
// Sorts both stores in the report's orders (stable).
void SortCorrectionsForReport();

// The corrections report: when both stores are empty, the information message is shown (and
// logged) and returned, and nothing opens; otherwise the result is empty and the report window is
// shown (created once; the GUI registers it).
std::string ShowCorrectionsReport();

// The report window, registered by the GUI: show creates it when missing and shows it; discard
// deletes an open one (its records are about to go).
struct CorrectionsReportWindowHooks {
    void (*show)() = nullptr;
    void (*discard)() = nullptr;
};
CorrectionsReportWindowHooks& CorrectionsReportHooks();
