// Graph mode with its observers, the modified flag of the current document, the user message,
// file-name extension helpers and the string length limit.
#pragma once

#include <QtCore/QString>

#include <string>
#include <vector>

enum GraphMode { kGraphModeUnset = -1, kGraphModeReport = 0, kGraphModeFlow = 1, kGraphModeMap = 2, kGraphModeKpi = 3 };

class GraphModeObserver {
public:
    virtual ~GraphModeObserver() = default;
    virtual void ChangeGraphMode(int mode) = 0;
};

class GraphModeManager {
public:
    static GraphModeManager* instance();
    // Stores the mode (also when unchanged) and, while GUI updates are on, tells every observer
    // in order of registration; Flow also refreshes the commodity list data.
    void setGraphMode(int mode);
    void addObserver(GraphModeObserver* observer); // no duplicates
    void clearObservers();

    std::vector<GraphModeObserver*> observers;
    int mode = kGraphModeUnset;
};

// The current document's modified flag: the model's outside Report mode, the current report
// query's in Report mode (nothing / false without an open query).
void SetDocumentModified(bool modified);
bool IsDocumentModified();
// The model's modified flag whatever the mode.
void SetModelModified(bool modified);
bool IsModelModified();

// A printf-style message (at most 1023 characters, C locale) for the user: on standard error
// with a newline added when missing in console mode, else over the main window.
int ShowUserMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The path with the extension of its last component replaced ("sym" and ".sym" alike); a
// directory without a file name gets the untitled name of the current file kind.
std::string ChangeFileExtension(const char* path, const char* extension);

// Makes the name end in the extension, which may have two parts ("sym.gz").
void EnsureFileExtension(QString& name, const char* extension);

// The string length limit, terminating zero included (256 at start).
extern int MaxStringLength;
void SetMaxStringLength(int n);
