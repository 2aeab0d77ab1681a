// The scenario and event records of the model command file: the writers of one scenario, one event and
// the KPI settings line, the readers of their keywords (handed to the risk manager), the script
// commands of the "Event and Scenario Commands" section, and their registration at start-up.
#pragma once

#include <QtCore/QString>

class SaveFileManager;
struct Root;

namespace scen {
class Event;
class Scenario;

// The scenario's lines ("addscenario" to "addscenariosolveres"). Failures throw SymWriteError.
void SymSaveScenario(const Scenario& scenario, SaveFileManager* manager);
// The event's lines ("addevent", per query "addeventmatch" and "addeventchange", "addeventimport").
void SymSaveEvent(const Event& event, SaveFileManager* manager);
}  // namespace scen

// The full model save's part: every event and scenario, then "addKPIConfiguration {text} ".
void SymSaveScenariosAndKpiSettings(SaveFileManager* manager);

// "Safety 1" and "Safety 2" are stored as "Safety Stock 1" and "Safety Stock 2".
QString SafetySeriesName(const QString& series);

// The label of the field carrying the tag in the current field table of the object's class, without
// a trailing " ?"; false when no field carries it.
bool FieldLabelForTag(const char* tagText, const void* object, QString& label);
// The label under the match variant (the variant stays current), looked up in the object's class and
// then its first bucket's, translated; the translated tag text when neither has it.
QString MatchFieldLabel(const char* tagText, const void* object);

// Record handlers (true goes on, false stops the reading); all but "addscenariosmart",
// "duplicatescenario" and "deletescenario" do nothing while the risk manager skips scenario commands.
bool SymAddScenario(Root* root, int wordCount, char** words);
bool SymAddEvent(Root* root, int wordCount, char** words);
bool SymAddEventImport(Root* root, int wordCount, char** words);
bool SymAddEventToScenario(Root* root, int wordCount, char** words);
bool SymAddEventPeriodRangeToScenario(Root* root, int wordCount, char** words);
bool SymSetScenarioDemandSeries(Root* root, int wordCount, char** words);
bool SymSetScenarioSafetyStockSeries(Root* root, int wordCount, char** words);
bool SymAddKpiConfiguration(Root* root, int wordCount, char** words);
bool SymAddScenarioSolveRes(Root* root, int wordCount, char** words);
bool SymAddEventMatch(Root* root, int wordCount, char** words);
bool SymAddEventChange(Root* root, int wordCount, char** words);
// Plain-word records: args[0] the scenario, args[1] the second word.
bool SymAddScenarioStartScript(Root* root, char** args);
bool SymAddScenarioEndScript(Root* root, char** args);
bool SymAddScenarioView(Root* root, char** args);
bool SymAddScenarioSmart(Root* root, char** args);
bool SymDuplicateScenario(Root* root, char** args);
bool SymDeleteScenario(Root* root, char** args);

// Script commands "deleteevent" and "printscenarios".
int ExecDeleteEvent(void* context, int wordCount, char** words);
int ExecPrintScenarios();
// "exportscenariokpis" file [scenario]: 1, or 0 when the file could not be written.
int ExecExportScenarioKpis(int argc, char** argv);

// Start-up: the keyword rows, the writer step, the load prologue step and the script command bodies.
void RegisterScenarioRecords();
