// The alert checks: the walk callback of AlertManager::UpdateAllAlerts, the open test of a node in a
// rationalized block, the four record builders and the bodies of class method 24 (VirtCheckAlerts)
// of the fifteen bucket classes that raise alerts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenario/alertmanager.h"

struct Node;
struct Period;
struct Root;
struct Commodity;
struct LoadSave;

// The state of one alert walk: the root, its periods by index and the once-per-walk notice of a
// rationalized block without a bucket for a period.
struct AlertWalk {
    explicit AlertWalk(Root* root);
    Root* root;
    std::vector<Period*> periods;
    std::string demandSeries;   // the risk manager's series, read once per walk
    std::string safetySeries;
    bool missingBlockBucketLogged = false;
};

// The walk callback (context: the AlertWalk): reads the check tolerance, then runs method 24 on
// every bucket of a node (or arc) whose period it is open in. Returns 0.
int CheckAlertsCB(void* context, void* object);

// False only when the model is in K-of-N mode and the nearest enclosing rationalized block's
// "Open:" for the period is neither 1 nor 2. A block without a bucket for the period counts as open
// (logged once per walk).
bool IsNodeOpenInPeriod(Node* node, uint32_t periodIndex);

// The tolerance every check compares with: the solver's feasibility tolerance (parameter 1016),
// read by CheckAlertsCB per object; a failed read keeps the previous value.
double AlertCheckTolerance();
void ReadAlertCheckTolerance();

// The record builders: false when the builder declines (no record).
bool FillUnderAlertRecord(AlertRecord& record, const char* category, uint32_t periodIndex, Node* node,
                          Commodity* commodity, Period* period, double quantity, double deviation, double limit);
bool FillOverAlertRecord(AlertRecord& record, const char* category, uint32_t periodIndex, Node* node,
                         Commodity* commodity, Period* period, double quantity, double deviation, double limit);
bool FillOverAlertRecordUnconverted(AlertRecord& record, const char* category, uint32_t periodIndex, Node* node,
                                    Commodity* commodity, Period* period, double quantity, double deviation,
                                    double limit);
bool FillTargetAlertRecord(AlertRecord& record, const char* category, uint32_t periodIndex, Node* node,
                           Commodity* commodity, Period* period, double quantity, double deviation, double limit);

// Installs the check bodies into the runtime class table (after LSInit). Idempotent.
void InstallAlertCheckMethods();
