// The command-file reader loop: lines, byte-order mark, comments, table rows, keyword lookup in the
// three tables, argument counts, progress, and the end-of-load steps that always run once the file is
// open.
#include "symfile/symreader.h"
#include "symfile/symmatchrecords.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/validate.h"
#include "kernel/walkers.h"
#include "kernel/views.h"
#include "symfile/symfields.h"
#include "symfile/symkeywords.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symnodes.h"
#include "symfile/symprogress.h"
#include "symfile/symtable.h"
#include "symfile/symviews.h"

namespace {

struct ReaderState {
    bool loading = false;
    bool updateOnly = false;
    int heldUpdateOnly = 0;  // live UpdateOnlyImportScope objects
    int heldVisibility = 0;  // live FieldVisibilityKeptScope objects
    bool arcsCreated = false;
    bool firstPeriodReplaceable = false;
    bool complete = false;  // the last load read its file to the end
    std::string file;       // the file being read (the innermost one)
    SymLastObjectCaches caches{};
};
ReaderState g_reader;

constexpr int kKeywordMax = 255;

bool IsSpace(unsigned char c) { return c < 128 && std::isspace(c) != 0; }

// The word list handed to a table b handler: n argument words, then the optional ids of the long form
// (null when the line has the short form); rows without a count check get "" for missing words.
bool CallArgHandler(Root* root, const SymArgCommand& row, int wordCount, char** words, const char* keyword) {
    const int given = wordCount - 1;
    const int n = static_cast<int>(row.n);
    char* args[kSymMaxWords + 1] = {nullptr};
    static char empty[1] = {0};
    if (row.longForm > 0) {
        const int longCount = n + static_cast<int>(row.longForm);
        if (given != n && given != longCount) {
            SymLineMessageF(false, "Wrong number of arguments for %s. They will be ignored.", keyword);
            return true;
        }
        for (int i = 0; i < given; ++i) args[i] = words[i + 1];
    } else {
        for (int i = 0; i < n && i < kSymMaxWords; ++i) args[i] = i < given ? words[i + 1] : empty;
    }
    return row.handler(root, args);
}

// The lines after which the node lines' kept conversion state still holds: they create or fill
// nodes, arcs and attach points, and change no period, currency, strategy or deletion.
bool KeepsNodeFillState(const char* key) {
    for (const char* kept : {"addnode", "addnodewithassoc", "addarc", "addarcwithassoc", "addattach",
                             "addattachwithassoc"})
        if (std::strcmp(key, kept) == 0) return true;
    return false;
}

// Runs one command; false when its handler stops the load.
bool g_modelReplaced = false;

// What a keyword as written was looked up to. A model file repeats a few keywords over hundreds of
// thousands of lines, in turns (a node's lines, its attach line, its arcs): the answers of the last
// few keywords are kept while the tables stay the same.
struct KeywordLookup {
    const char* renamed = nullptr;  // the keyword the line takes instead (the old phase keywords)
    bool keepsFill = false;
    const SymCommand* a = nullptr;
    const SymArgCommand* b = nullptr;
    const SymAssocCommand* c = nullptr;
};

struct KeywordMemo {
    char raw[32] = {0};  // the keyword as written; only shorter ones are kept
    size_t length = 0;   // 0: nothing kept
    uint64_t version = 0;
    KeywordLookup lookup;
};
constexpr unsigned kKeywordMemos = 4;
KeywordMemo g_keywordMemos[kKeywordMemos];
unsigned g_nextKeywordMemo = 0;  // the entry a new keyword takes
uint64_t g_recordsDispatched = 0;
uint64_t g_unknownCommandLines = 0;

KeywordLookup LookUpKeyword(const char* word) {
    KeywordLookup found;
    if (std::strcmp(word, "addphase") == 0)
        found.renamed = "addperiod";
    else if (std::strcmp(word, "deletephase") == 0)
        found.renamed = "deleteperiod";
    if (found.renamed != nullptr) word = found.renamed;
    char key[kKeywordMax + 1];
    size_t i = 0;
    for (; word[i] != 0 && i < kKeywordMax; ++i) {
        auto c = static_cast<unsigned char>(word[i]);
        key[i] = c < 128 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    }
    key[i] = 0;
    found.keepsFill = KeepsNodeFillState(key);
    found.a = FindSymCommand(key);
    if (found.a == nullptr) found.b = FindSymArgCommand(key);
    if (found.a == nullptr && found.b == nullptr) found.c = FindSymAssocCommand(key);
    return found;
}

bool Dispatch(Root* root, int wordCount, char** words) {
    const size_t length = std::strlen(words[0]);
    if (length > kKeywordMax) words[0][kKeywordMax] = 0;
    const uint64_t version = SymKeywordTablesVersion();
    KeywordMemo* memo = nullptr;
    if (length != 0)
        for (KeywordMemo& kept : g_keywordMemos)
            if (length == kept.length && kept.version == version && std::memcmp(words[0], kept.raw, length) == 0) {
                memo = &kept;
                break;
            }
    if (memo == nullptr) {
        memo = &g_keywordMemos[g_nextKeywordMemo++ % kKeywordMemos];
        memo->lookup = LookUpKeyword(words[0]);
        memo->length = length < sizeof memo->raw ? length : 0;
        if (memo->length != 0) std::memcpy(memo->raw, words[0], length);
        memo->version = version;
    }
    const KeywordLookup& lookup = memo->lookup;
    if (lookup.renamed != nullptr) words[0] = const_cast<char*>(lookup.renamed);
    ClearReadMarks();

    // What the node lines keep between them holds only across the lines that fill buckets.
    if (!lookup.keepsFill) SymDropNodeFillState();
    const int64_t errorsBefore = SymLineErrorCount();
    const uint64_t deletionsBefore = LSDeletionCount();
    ++g_recordsDispatched;
    bool goOn = true;
    if (const SymCommand* a = lookup.a) {
        SortTagPairs(wordCount, words);
        RenameOldTags(wordCount, words);
        goOn = a->handler(root, wordCount, words);
    } else if (const SymArgCommand* b = lookup.b) {
        goOn = CallArgHandler(root, *b, wordCount, words, words[0]);
    } else if (const SymAssocCommand* c = lookup.c) {
        goOn = c->handler(root, wordCount, words, c->lead, c->trail);
    } else {
        ++g_unknownCommandLines;
        SymLineMessageF(false, "Unknown command %s.", words[0]);
    }
    // A line that deleted records (a node, or blocks opened around an arc or for a commodity's network)
    // may have taken those the kept look-ups and the node index lead to: both start afresh, unless
    // the handler kept the index itself. A model replaced by the line is indexed by the load itself.
    if (LSDeletionCount() != deletionsBefore) {
        SymClearLastObjectCaches();
        if (!g_modelReplaced && !SymNodeIndexKept()) RebuildNodeIndex(root);
    }
    // A load never stops silently: a handler that stopped it without an error line (with no message,
    // or with a warning, which reads as a line skipped) gets one that says the reading ends here.
    if (!goOn && SymLineErrorCount() == errorsBefore)
        SymLineMessageF(true, "Reading stopped at command %s.", words[0]);
    return goOn;
}

// True when the piece holds a NUL byte outside a quoted word, as the word splitter reads it: such a
// byte is no text a writer makes (a crash can leave a file zero-filled), so the file is damaged.
bool IsWholeModelKind(int kind) {
    return kind == kFileKindModel || kind == kFileKindSymGz || kind == kFileKindSymgz;
}

// A piece of the reader's that fills its buffer without ending the line: the line goes on in the next.
bool PieceGoesOn(const LoadFileManager& manager, size_t textLength) {
    constexpr size_t kFull = LoadFileManager::kLineBufferSize - 1;
    return textLength == kFull && manager.lineLength() == kFull && manager.line[kFull - 1] != '\n';
}

}  // namespace

bool HasNulOutsideQuotedWord(const char* data, size_t length) {
    char quote = 0;
    bool inWord = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == 0) return true;
        const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ',';
        if (separator) {
            inWord = false;
        } else if (!inWord && (c == '"' || c == '\'' || c == '`')) {
            quote = c;
        } else {
            inWord = true;
        }
    }
    return false;
}

uint64_t SymRecordsDispatched() { return g_recordsDispatched; }
uint64_t SymUnknownCommandLines() { return g_unknownCommandLines; }

bool SymIsLoading() { return g_reader.loading; }
const std::string& SymLoadingFileName() { return g_reader.file; }
bool SymLastLoadComplete() { return g_reader.complete; }
SymLastObjectCaches& SymLastObjects() { return g_reader.caches; }
void SymClearLastObjectCaches() {
    g_reader.caches = SymLastObjectCaches{};
    SymDropPeriodIndex();
    SymDropNodeFillState();
}
void SetUpdateOnlyMode(bool on) { g_reader.updateOnly = on; }
bool UpdateOnlyMode() { return g_reader.updateOnly || g_reader.heldUpdateOnly > 0; }

UpdateOnlyImportScope::UpdateOnlyImportScope() { ++g_reader.heldUpdateOnly; }
UpdateOnlyImportScope::~UpdateOnlyImportScope() { --g_reader.heldUpdateOnly; }
FieldVisibilityKeptScope::FieldVisibilityKeptScope() { ++g_reader.heldVisibility; }
FieldVisibilityKeptScope::~FieldVisibilityKeptScope() { --g_reader.heldVisibility; }
bool SymArcsCreated() { return g_reader.arcsCreated; }
void SetSymArcsCreated(bool created) { g_reader.arcsCreated = created; }
bool FirstPeriodReplaceable() { return g_reader.firstPeriodReplaceable; }
void SymNoteModelReplaced() { g_modelReplaced = true; }

void SetFirstPeriodReplaceable(bool on) { g_reader.firstPeriodReplaceable = on; }

bool SymLoadFile(Root* root, const char* name, LoadFileManager* manager) {
    // A load creates a dozen buckets per node and arc: each bucket class's new record is made once.
    const BucketImageScope bucketImages;
    // Start.
    g_reader.arcsCreated = false;
    SetCurrencyWarningShown(false);
    g_reader.complete = false;
    SymClearLastObjectCaches();
    LogPrintf("SymLoadFile: about to load \"%s\"\n", name != nullptr ? name : "NULL");
    SymBeginLoadMessages();
    if (name == nullptr || manager == nullptr) {
        SymAppendLoadText(name == nullptr ? "No filename given.\n" : "Invalid file handle in loading.\n");
        SymLogLoadMessages();
        return false;
    }
    // A file read from within another (an update file) is the file being read until it ends.
    struct FileScope {
        std::string previous;
        explicit FileScope(const char* file) : previous(g_reader.file) { g_reader.file = file; }
        ~FileScope() { g_reader.file = previous; }
    } fileScope(name);
    SymAppendLoadText(("File: \"" + std::string(name) + "\"\n\n").c_str());
    bool openedHere = false;
    if (!manager->isOpen()) {
        if (!manager->openFile(name)) {
            SymAppendLoadText(("Could not open file \"" + std::string(name) + "\"\n").c_str());
            SymLogLoadMessages();
            return false;
        }
        openedHere = true;
    }
    if (SymLoadWindowHooks().disableSelectionActions != nullptr) SymLoadWindowHooks().disableSelectionActions();
    g_reader.loading = true;
    // The conversions follow the amounts this file gives while it is read; afterwards (edits, or the
    // rest of a file that read this one) they follow what they followed before.
    struct CurrencyModeRestore {
        uint32_t mode = LoadCurrencyMode();
        ~CurrencyModeRestore() { SetLoadCurrencyMode(mode); }
    } currencyModeRestore;
    // A view loaded at the end of another file is not the view this file's hide and show records follow.
    struct ViewJustLoadedRestore {
        bool loaded = SymExchangeViewJustLoaded(false);
        ~ViewJustLoadedRestore() { SymExchangeViewJustLoaded(loaded); }
    } viewJustLoadedRestore;
    // Every load of a model starts with the integration fields hidden; a view's records may show them
    // again. A file read into the loaded model changes what the user sees only by its view records.
    if (GraphModeManager::instance()->mode != kGraphModeReport && g_reader.heldVisibility == 0) HideIntegrationFields();
    SymResetTableState();
    g_reader.updateOnly = false;
    RebuildNodeIndex(root);

    const int64_t size = manager->size();
    const bool showProgress = size >= kSymProgressMinSize;
    const int64_t step = showProgress ? std::max<int64_t>(256, size / 7250) : kSymProgressMinSize;
    if (showProgress) StartModelProgress(false);

    LogPrintf("SymLoadFile: start to read file");
    char line[LoadFileManager::kLineBufferSize];
    std::string longLine;  // a line longer than one of the reader's pieces, joined
    char* words[kSymMaxWords];
    int64_t bytesRead = 0;
    int32_t lineNumber = 1;
    SymSetCurrentLine(lineNumber);
    bool stopped = false;
    int64_t commands = 0;
    while (manager->readLine()) {
        const size_t textLength = std::strlen(manager->line);
        if (manager->lineLength() > textLength && HasNulOutsideQuotedWord(manager->line, manager->lineLength())) {
            SymLineMessage("The file holds NUL bytes outside a quoted word; it is damaged.", true);
            stopped = true;
            break;
        }
        bytesRead += static_cast<int64_t>(manager->lineLength());
        char* text = line;
        if (PieceGoesOn(*manager, textLength)) {
            // A record with many long texts can be written longer than a piece: its pieces are
            // joined, so that the line is read as the one the writer wrote.
            longLine.assign(manager->line, textLength);
            bool damaged = false;
            while (PieceGoesOn(*manager, std::strlen(manager->line)) && manager->readLine()) {
                const size_t more = std::strlen(manager->line);
                if (manager->lineLength() > more && HasNulOutsideQuotedWord(manager->line, manager->lineLength())) {
                    damaged = true;
                    break;
                }
                longLine.append(manager->line, more);
                bytesRead += static_cast<int64_t>(manager->lineLength());
            }
            if (damaged) {
                SymLineMessage("The file holds NUL bytes outside a quoted word; it is damaged.", true);
                stopped = true;
                break;
            }
            // A read that failed inside the line leaves only its first pieces: not a line to run.
            if (manager->readFailed()) break;
            text = longLine.data();
        } else {
            // The piece and its terminator only: the buffer is 4 KB and most lines are short.
            const size_t length = std::min(textLength, sizeof line - 1);
            std::memcpy(line, manager->line, length);
            line[length] = 0;
        }
        if (lineNumber == 1 && static_cast<unsigned char>(text[0]) == 0xEF &&
            static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
            text[0] = text[1] = text[2] = ' ';
        char* p = text;
        while (*p != 0 && IsSpace(static_cast<unsigned char>(*p))) ++p;
        if (*p != 0 && *p != '#') {
            int wordCount = 0;
            if (!SymTableLine(p, &wordCount, words)) {
                stopped = true;
                break;
            }
            if (wordCount > 0) ++commands;
            if (wordCount > 0 && !Dispatch(root, wordCount, words)) {
                stopped = true;
                break;
            }
            if (g_modelReplaced) {
                g_modelReplaced = false;
                root = CurrentModelRoot();
                ClearNodeIndex();
                RebuildNodeIndex(root);
                SymClearLastObjectCaches();
            }
        }
        if (showProgress && lineNumber % step == 0) {
            double fraction;
            if (!manager->isCompressed()) {
                fraction = static_cast<double>(manager->tell()) / static_cast<double>(size);
            } else {
                fraction = static_cast<double>(bytesRead) / static_cast<double>(size);
                if (fraction >= 1.0) fraction = 0.99;
            }
            SetModelProgress("Loaded", static_cast<int>(fraction * 100.0));
        }
        SymSetCurrentLine(++lineNumber);
    }
    if (!stopped) {
        // A damaged or cut-off file is not a whole model: say so instead of ending as if complete.
        if (manager->readFailed()) {
            SymLineMessage("The file could not be read to its end; it is damaged or cut off.", true);
            stopped = true;
        } else if (commands == 0 && IsWholeModelKind(GetFileKind())) {
            // A model file always holds commands; an empty one is what a crash can leave behind.
            SymLineMessage("The file holds no command; it is damaged or empty.", true);
            stopped = true;
        }
        LogPrintf("SymLoadFile: finished reading file");
    }

    // End: runs whether the file was read to its end or a line stopped it.
    if (showProgress) FinishLoadProgress(manager, size);
    // The line that stopped the reading is shown even after a list too long to show whole.
    if (stopped) SymListLastErrorBeyondLimit();
    SymShowLoadMessages(SymLoadMessagesIssued());
    if (openedHere) manager->close();
    ClearNodeIndex();
    if (SymLoadWindowHooks().fillPeriodGroupLevelCombo != nullptr) SymLoadWindowHooks().fillPeriodGroupLevelCombo();
    LogPrintf("SymSaveEpilog change UOM");
    if (Root* current = CurrentModelRoot(); current != nullptr && current->topGraph != nullptr)
        ForEachNodeAndArc(current->topGraph, RepairObjUom, nullptr);
    // A pattern model gives every node and arc its match, label and output records.
    if (GraphModeManager::instance()->mode == kGraphModeReport) CreateReportRecords(CurrentModelRoot());
    SymResetTableState();
    g_reader.updateOnly = false;
    g_reader.loading = false;
    SymClearLastObjectCaches();
    if (ConsoleHooks().refreshCommodityList != nullptr) ConsoleHooks().refreshCommodityList();
    if (SymLoadWindowHooks().collapseModelTree != nullptr) SymLoadWindowHooks().collapseModelTree();
    if (SymLoadWindowHooks().updateViewOptionButtons != nullptr) SymLoadWindowHooks().updateViewOptionButtons();
    g_reader.complete = !stopped;
    LogPrintf("SymLoadFile: End of call");
    return true;
}
