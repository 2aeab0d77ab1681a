// The period and commodity group records of the command file: the handlers of the ten records, the
// four line writers, and the registration of both with the command files (keyword rows, writer
// steps, the reset before a model load) and of the period deletion hook.
#pragma once

#include <QtCore/QString>

class SaveFileManager;
struct Root;

// Line writers; a failed write throws SymWriteError. Names are written as UTF-8.
void SymSavePeriodToGroup(SaveFileManager* manager, const QString& period, const QString& group);
// "addperiodgrouplevel" under the root, "addperiodgroup" below another group, nothing without a parent.
void SymSavePeriodGroup(SaveFileManager* manager, const QString& group, const QString& parent);
// In the reader's word order: group, description, parent.
void SymSaveCommodityGroup(SaveFileManager* manager, const QString& group, const QString& parent,
                           const QString& description);
void SymSaveCommodityToGroup(SaveFileManager* manager, const QString& commodity, const QString& group,
                             const QString& id);

// Handlers (table b); every one returns true. Read into a report's pattern they change nothing.
bool SymAddPeriodGroupLevel(Root* root, char** args);
bool SymAddPeriodGroup(Root* root, char** args);
bool SymAddPeriodToGroup(Root* root, char** args);
bool SymRemovePeriodFromGroup(Root* root, char** args);
bool SymDeletePeriodGroup(Root* root, char** args);
bool SymAddCommodityGroup(Root* root, char** args);
bool SymAddCommodityToGroup(Root* root, char** args);
bool SymRemoveCommodityFromGroup(Root* root, char** args);
bool SymDeleteCommodityGroup(Root* root, char** args);

// Called once at engine start-up.
void RegisterGroupRecords();
