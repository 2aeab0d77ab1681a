// Period settings and commodity lines of the model writer.
#include "symfile/symperiods.h"

#include "kernel/records.h"
#include "kernel/uom.h"
#include "symfile/symfields.h"
#include "symfile/symwrite.h"

std::string GetPeriodTypeName(uint32_t code) {
    switch (code) {
        case 1: return "Day";
        case 2: return "Week";
        default: return "Month";
    }
}

void SymWritePeriodSettings(SaveFileManager* manager, Root* root) {
    SymPrintf(manager, "addroot <periodSize> \"%s\" <horizonEndDate> \"%s\"\n",
              GetPeriodTypeName(root->periodSize).c_str(), root->horizonEndDate ? root->horizonEndDate : "");
    SymPrintf(manager, "addroot <appServerURL> \"%s\"\n", root->appServerURL ? root->appServerURL : "");
}

void SymWriteCommodity(SaveFileManager* manager, Commodity* commodity) {
    SymPuts("addcommodity", manager);
    WriteBucketStat(manager, commodity);
    SymWriteFields(manager, commodity, 0, SymFieldCount(commodity), false);
    SymPrintf(manager, " <planningUom> \"%s\"\n", UOMManager::instance()->baseUom(commodity).c_str());
}
