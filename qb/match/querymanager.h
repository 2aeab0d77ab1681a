// The report query manager: the tree of report groups and report queries (smart graphs) under the
// root group "Reports", the current (open) report query, the main document's record, the solution
// file name, and the GUI-update flag of mode changes. Headless; the model tree joins through hooks.
#pragma once


#include <QtCore/QString>

#include "groups/reportitems.h"

class LoadFileManager;
class OutputFile;
class SaveFileManager;

// The model tree's part (registered by the tree panel; null in console use).
struct ModelQueryTreeServiceHooks {
    void (*addGroupItem)(ModelQueryGroup* group, ModelTreeGroup* parent, bool select) = nullptr;
    void (*addQueryItem)(ModelQuery* query, ModelTreeGroup* parent) = nullptr;
    void (*removeReportItems)() = nullptr;
    void (*showQueryOpen)(ModelQuery* query) = nullptr;
    bool (*mainWindowExists)() = nullptr;
};
ModelQueryTreeServiceHooks& ModelQueryTreeHooks();

class ModelQueryManager {
public:
    static ModelQueryManager* instance();
    ~ModelQueryManager();

    // Engine start: the main document record, the "Empty" current record, the model's profile, the
    // main root current, the file kind "sym", the "No Risk" strategy; registers the console hooks.
    void initialize();

    void setGuiUpdates(bool on) { guiUpdates_ = on; }
    bool guiUpdates() const { return guiUpdates_; }

    // The main document's record (its root is the working model's root).
    ModelQuery* mainRecord() { return main_; }
    Root* mainRoot() const;
    // Every root replacement of the working model tells the manager here.
    void setMainRoot(Root* root);
    ModelQueryGroup* rootGroup() { return root_; }

    void fillModelTree();
    void clearModelTreeEntries();
    // The "addreportgroup"/"addreporttogroup" lines (nothing without a manager to write to).
    void saveQueries(SaveFileManager* manager);

    QString getQueryOutputFileName() const { return outputFile_; }
    void setQueryOutputFileName(const QString& name) { outputFile_ = name; }
    // Opens `file` (made for the output file's name) for the solution file: whole or not at all.
    bool getQueryOutputFileHandle(OutputFile& file);

    ModelQuery* getCurrentQuery();
    bool hasCurrentQuery() const;
    QString getCurrentQueryName() const;
    QString currentQueryDisplayName() const;
    ModelQuery* findCurrentQueryEntry();
    // Loads the report file when due (Report mode), then makes the query the current one.
    void openQuery(ModelQuery* query);
    // The report's pattern was read again into `loaded`: the report takes it, and every record that
    // pointed at its old root moves along (the open report stays open on the new pattern, also as the
    // current model root) or forgets it; then the old root is destroyed when the report owned it (the
    // open report's own record owns none: its report keeps the old root). `shown`: the old root was
    // the current model root before the read, so the display may still hold its objects.
    void replaceQueryRoot(ModelQuery* query, Root* loaded, bool shown);
    // A pattern read from a report file that no report lists (File Open in Report mode): the manager
    // keeps it, the open report's record (when a report is open) shows it, and the pattern kept before
    // goes (`before`: the current model root before the read). A kept pattern goes once neither the
    // open record nor the current model root is on it (a close, another report opened, the model's
    // root made current again), or when the manager is cleared.
    void keepUnlistedRoot(const QString& path, Root* loaded, Root* before);
    // A report just listed for the file of the kept pattern takes it in place of reading the file
    // again; false (nothing changed) when the report is loaded or no pattern of its file is kept.
    bool adoptUnlistedRoot(ModelQuery* query);
    // Also lets a kept unlisted pattern go when nothing shows it any more (so does activateModelRoot).
    void closeCurrentQuery();
    void setCurrentQueryModified(bool flag);
    // The record's modified flag, or null when no report query is open.
    bool* currentQueryModifiedFlag();
    void activateModelRoot();
    bool openQueryByDisplayName(const QString& name);
    bool renameQueryDisplayName(const QString& oldName, const QString& newName);

    ModelQueryGroup* findGroup(const QString& name);
    ModelQuery* findQuery(const QString& path, ModelQueryGroup* group = nullptr);
    ModelQuery* findQueryInGroup(const QString& path, const QString& groupName);
    ModelQuery* findQueryByDisplayName(const QString& name, ModelQueryGroup* group = nullptr);
    bool containsQuery(const QString& path);
    bool isDisplayNameUsed(const QString& name);
    bool isQueryActive(const QString& path, const QString& groupName);
    bool hasUnsavedQueries();

    ModelTreeComponent* firstComponent();
    ModelTreeComponent* nextComponent();
    ModelQuery* firstQuery();
    ModelQuery* nextQuery();

    ModelQueryGroup* addGroup(const QString& parentName, const QString& name, const QString& description, bool select);
    bool renameGroup(const QString& oldName, const QString& newName);
    bool setGroupDescription(const QString& name, const QString& text);
    QString getGroupDescription(const QString& name);
    int getGroupQueryCount(const QString& name);
    bool deleteGroup(const QString& name);
    QString makeUniqueGroupName(const QString& base);

    ModelQuery* addQueryToGroup(const QString& groupName, const QString& path, const QString& displayName, bool active,
                                bool warn);
    ModelQuery* createQuery(ModelQueryGroup* group, const QString& path, const QString& displayName, bool active,
                            bool warn);
    void setUniqueDisplayName(ModelQuery* query, const QString& name, bool warn);
    QString makeUniqueDisplayName(const QString& base);
    QString makeUntitledQueryPath();
    bool removeQueryFromGroup(const QString& path, const QString& groupName);
    bool renameQueryFile(const QString& oldPath, const QString& newPath);
    void clear();
    // The "unloadsmartgraphs" command: clear, and the scenarios no longer list the reports that went.
    void unloadAll();

    // Tests: forget every group and query and the records (the manager is made again on next use).
    static void resetForTests();

private:
    ModelQueryManager();
    void release();
    void releaseUnlistedRoot();

    bool guiUpdates_ = true;
    ModelQuery* main_ = nullptr;
    ModelQuery* current_ = nullptr;
    ModelQueryGroup* root_ = nullptr;
    ModelTreeIterator* all_ = nullptr;
    ModelTreeUniqueLeafIterator* queries_ = nullptr;
    QString outputFile_;
};

// Reads a report (.smt) file into a new root that becomes the current model root; false (and the
// new root destroyed, the previous root current again) when the file could not be read. With an
// opened manager the report is read from it (a pattern written elsewhere) under the path's name.
bool OpenReportFile(const QString& path, Root** loaded, LoadFileManager* opened = nullptr);

// True while the model on screen is not the one to be edited: a scenario run, Report mode, a
// script command that switched Report mode to Flow, an import file being read (but for the import's
// own prologue and epilogue, IsTreeUpdateForced).
bool IsModelBusy();
