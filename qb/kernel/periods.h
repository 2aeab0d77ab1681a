// Periods and buckets: the root's period list, the lookups between periods and buckets, the three
// period class methods that keep every bucket list in step, and insert/delete/rename/make-current.
#pragma once

#include <cstdint>

#include "kernel/bucketcursor.h"
#include "kernel/records.h"

// Windows that show periods are refreshed or closed through these; each is null until its owner
// (data editor, dialogs, scenarios, main window) registers it, and null means nothing is open.
struct PeriodServiceHooks {
    // Closes every open data-editor query window (CloseAllQueries).
    void (*closeAllQueries)() = nullptr;
    // Closes an open capital-asset (K-of-N) options dialog, which lists periods.
    void (*closeCamOptionsDialog)() = nullptr;
    // Brings the periods' ignore flags up to date from the hidden period list (PruneHiddenPeriodList).
    void (*pruneHiddenPeriodList)() = nullptr;
    // The period refreshes: copy-period and fix/unfix period lists.
    void (*refreshPeriodLists)() = nullptr;
    // The period refreshes: the scenarios' event period ranges (RiskManager::refreshEventPeriodRanges,
    // registered by the scenario engine).
    void (*refreshEventPeriodRanges)() = nullptr;
    // Rebuilds the main window's period tab bar.
    void (*fillPeriodTabBar)() = nullptr;
    // Refills the main window's period-group level combo.
    void (*fillPeriodGroupLevelCombo)() = nullptr;
    // Refreshes the main window's title.
    void (*updateWindowTitle)() = nullptr;
    // Re-applies the display filters of the network display (GdApplyDisplayFilters).
    void (*applyDisplayFilters)() = nullptr;
    // Repaints the network display.
    void (*repaintNetworkDisplay)() = nullptr;
    // Refreshes the set browser (RefreshSetBrowser).
    void (*refreshSetBrowser)() = nullptr;
    // Takes the period out of every period group (the period-group manager), before it is freed.
    void (*removePeriodFromAllGroups)(Period* period) = nullptr;
    // A period took a new name: the records kept by period name outside the model (the scenarios'
    // event period ranges) follow it, or the next refresh would take the old name for a deleted one.
    void (*periodRenamed)(const char* oldName, const char* newName) = nullptr;
    // The same for the data editor's list of hidden period names: kept under the old name, it would
    // hide a later period of that name.
    void (*hiddenPeriodRenamed)(const char* oldName, const char* newName) = nullptr;
};
PeriodServiceHooks& PeriodHooks();

// Index the period methods act on; set by the period operations before they dispatch.
extern uint32_t PeriodEventIndex;

Period* GetPeriodAt(uint32_t index);
Period* FindPeriodByName(const char* name);
// 0xFFFFFFFF for a null name, 0 for an empty list, else the first match or the period count.
uint32_t GetPeriodIndexByName(const char* name);
// Number of predecessors of a bucket or period in its list.
uint32_t GetBucketIndex(const void* item);
LoadSave* GetObjBucketForPeriod(LoadSave* object, const void* item);
// Address of the name field of the period at the bucket's index (the last period's when beyond).
char** GetBucketPeriodName(const void* bucket);
// GetBucketPeriodName of an owner's buckets in list order, from the first, one step per bucket (a
// writer of every bucket would otherwise walk both lists from their heads for each one).
class BucketPeriodNames {
public:
    BucketPeriodNames();
    char** next();

private:
    Root* root_;
    Period* period_;
    uint32_t index_ = 0;
};
// GetBucketPeriodName of buckets met in any order, cheap for a bucket next to the one asked before
// (either way along its list), as the members of a set come owner by owner. Keep one only while no
// period or bucket is added or deleted.
class BucketPeriodMemo {
public:
    BucketPeriodMemo();
    char** nameOf(const Bucket* bucket);

private:
    Root* root_;
    PeriodCursor periods_;
    const Bucket* last_ = nullptr;
    uint32_t index_ = 0;
};
// Links item into the list {last, first} before successor, or at the end when successor is null.
void InsertLinkBefore(LoadSave** last, LoadSave** first, LoadSave* item, LoadSave* successor);

// Bucket list pointers of an owner (node, arc, attach link with buckets, currency), or null.
struct BucketList {
    Bucket** current;
    Bucket** last;
    Bucket** first;
};
bool GetBucketList(LoadSave* owner, BucketList* out);

// Class method bodies (slots 2, 3, 4).
int NodeMakePeriodCurrent(LoadSave* object, void* context);
int LinkMakePeriodCurrent(LoadSave* object, void* context);
int ObjDeletePeriodBucket(LoadSave* object);
int ObjInsertPeriodBucket(LoadSave* object);

// Walk callbacks: call the slot when the object's class implements it.
int DispatchMakePeriodCurrent(void* context, void* object);
int DispatchDeletePeriodBucket(void* context, void* object);
int DispatchInsertPeriodBucket(void* context, void* object);

void MakePeriodCurrent(Period* period);
void MakePeriodGroupCurrent(Period* period);
void InsertPeriod(Period* period, Period* reference, bool placeBefore);
void DeletePeriod(Root* root, Period* period);
bool RenamePeriod(Period* period, const char* name);

// Views keep one entry per period (PSkeleton); these keep them in step with the period list.
void AddPeriodToViews(Root* root, Period* period, Period* reference);
void RemovePeriodFromViews(Root* root, Period* period);

// Compares two names over the string length limit (MaxStringLength); null equals only null.
bool NamesEqual(const char* a, const char* b);

// Computed "Period" field of every bucket.
const void* GetBucketPeriodField(void* object, void* context);
