// The cost-field bucket classes and the integration field labels.
#include "kernel/classfields.h"

#include <cstring>

#include "kernel/classids.h"
#include "kernel/ls.h"

// Sorts bucket classes and field labels into groups by fixed lists; any class id not listed, the
// storage buckets among them, has no cost fields.
bool BucketClassHasCostFields(int32_t classId) {
    switch (classId) {
    case ClassSupplyBkt:
    case ClassMachineBkt:
    case ClassDemandBkt:
    case ClassStockBkt:
    case ClassControllerBkt:
    case ClassArcBkt:
    case ClassMachineDeltaBkt:
    case ClassMonitorBkt:
    case ClassCrewBkt:
    case ClassToolBkt:
        return true;
    default:
        return false;
    }
}

const char* const IntegrationFieldLabels[9] = {"Integration ID", "Commodity Id", "From Id", "To Id", "Category",
                                                "Field 1",        "Field 2",      "Field 3", "Field 4"};
const char* const NodeIntegrationFieldLabels[7] = {"Integration ID", "Commodity Id", "Category", "Field 1",
                                                    "Field 2",        "Field 3",      "Field 4"};

// The nine labels are tried as case-sensitive prefixes, so "Field 12" matches through "Field 1". A
// null label matches nothing, while an empty one fails because no prefix is empty.
bool IsIntegrationFieldLabel(const char* label) {
    if (label == nullptr) return false;
    for (const char* prefix : IntegrationFieldLabels)
        if (std::strncmp(label, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}
