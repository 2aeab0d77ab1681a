// The report query matcher (MatchMGT): finds every occurrence of each report query's pattern graph in
// the working model, checks the field conditions period by period and writes the solution file;
// the scope steps, the CSV export and the data editor start over that file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "kernel/records.h"

class ModelQuery;
namespace scen {
class Scenario;
}

// The GUI's part of a report run.
struct ReportScenarioServiceHooks {
    // The set chosen in the set dialog (null in console use).
    Set* (*chosenSet)() = nullptr;
    // The display widget exists (a GUI run): data editors and the feedback are shown.
    bool (*displayExists)() = nullptr;
};
ReportScenarioServiceHooks& ReportScenarioHooks();

// The windows of a report run in the GUI, registered while the main window exists (null entries in
// console runs).
struct ReportRunWindowServiceHooks {
    // The feedback window of a run over a large model: made when the run starts, shown for each
    // report with its file and the solution file, its size label refreshed while the output grows
    // (pending GUI events are processed there, which is when Cancel takes effect), closed when the
    // run ends; closeFeedback is false when there was none.
    void (*openFeedback)() = nullptr;
    void (*showFeedback)(const QString& reportPath, const QString& outputPath) = nullptr;
    void (*refreshFeedback)(const QString& sizeText) = nullptr;
    bool (*closeFeedback)() = nullptr;
    // The data editors' reading progress of a large solution file (percent 0 to 100).
    void (*beginProgress)() = nullptr;
    void (*setProgress)(int percent) = nullptr;
    void (*endProgress)() = nullptr;
    // The current model shown and repainted in the display.
    void (*showCurrentModel)() = nullptr;
    // The export of the current report: its save dialog and the CSV or XML file written.
    void (*exportReport)(ModelQuery* query) = nullptr;
};
ReportRunWindowServiceHooks& ReportRunWindowHooks();

// Scope values of applyMgts; any other value is a Set* of the working model.
inline constexpr intptr_t kScopeAll = 0;
inline constexpr intptr_t kScopeSelected = 1;
inline constexpr intptr_t kScopeChosenSet = 2;

struct PatternPath {
    std::vector<LoadSave*> elements;  // node, arc, node, ..., node
};

class MatchMGT : public QObject {
public:
    static MatchMGT* instance();
    ~MatchMGT() override;

    // Runs the report queries of the scope (see applyMgts); data editors only in a GUI run.
    bool applyMgts(intptr_t data, scen::Scenario* scenario = nullptr);
    // False only when the solution file could not be opened or written (lastOutputError says why).
    bool applyScenarioMgts(scen::Scenario* scenario);
    bool applyFilePublishMgts();
    bool applyFilePublishMgt(const QString& smartFileName);
    // Runs the current report query into the solution file (named in smtOutput); false when the
    // report is not loaded or the run could not write the file (lastOutputError says why).
    bool getSmtOutPut(QString& smtOutput, const char* smartFileName = nullptr);
    bool slotApplySelectedMgt(bool isActive);
    void slotApplyActiveMgts();
    // Exports the current report query after its save dialog (nothing without one).
    void slotExportMgtSelect();
    int exportMgtByName(const char* mgtName, const char* fileName);
    // 0 when a tuple was accepted; 1 without a match; kExportWriteFailed when the file could not be
    // made or written whole, or an error stopped the search (a former file is left as it was;
    // lastExportFailure() names the system's reason or the error).
    int ExportMgt(ModelQuery* query, const char* fileName);
    static constexpr int kExportWriteFailed = 2;
    QString lastExportFailure() const { return exportFailure_; }
    int getFilesize(FILE* file);

    bool InitSmartMatchSet(intptr_t data);
    void setMgtActive(const QString& path, bool flag);
    bool applyMgtList(const QList<ModelQuery*>& list, bool flag, bool startDataEditors);
    // Why the last run did not write its solution file; empty when it did.
    QString lastOutputError() const { return outputError_; }
    // The error that stopped the search of a report query in the last run (its block holds only the
    // tuples before it); empty when none was stopped. The first one when several were.
    QString lastStoppedReport() const { return stoppedReport_; }
    // Runs one report query into the open output; the message gets "No matches found …" when none.
    void matchMGT(ModelQuery* query, QString& message);

    // The data editors: one process per block of the solution file; killed on exit.
    void RunDataEditors(bool keepRunning);
    void closeDataEditors();

    // Decomposes the pattern of a root into paths (kept until the next query); visible for tests.
    const std::vector<PatternPath>& decomposePattern(Root* pattern);
    int32_t matchCount() const { return matchCount_; }
    void cancel() { cancel_ = true; }
    // The feedback's size label: the output file's size after the last search step.
    void refreshFeedback();
    // Set when the user stopped the matching; cleared when a report query's application starts.
    bool cancelled() const { return cancel_; }

private:
    // Writes the solution file anew, empty (a run that found no report to apply); false with
    // outputError_ set when it cannot be written.
    bool writeEmptySolutionFile();
    MatchMGT() = default;
    friend struct MatchSearch;

    bool cancel_ = false;
    FILE* output_ = nullptr;
    QString outputError_; // why the last run's solution file was not written
    QString stoppedReport_;
    QString exportFailure_; // the reason the last CSV export could not be written
    Set* restrictingSet_ = nullptr;
    std::vector<PatternPath> paths_;
    int32_t matchCount_ = 0;
    int32_t outputSize_ = 0;
    int64_t modelSize_ = 0; // a model file may pass 2 GB
    bool feedback_ = false;       // the run shows its feedback window
    long feedbackShown_ = 0;      // the size the feedback showed last
};

// "#" and every character above 127 as "#" and four lower-case hex digits.
QString EscapeDataEditorTitle(const QString& text);
