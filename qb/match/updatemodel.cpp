// "updatemodeldata": the command and its update lines (type, period, attach-point words, the change
// part after "<newvalue>"), the update file reader, the raw loaders filling match and change records
// from tag words, and the change-log tables of each update.
#include "match/updatemodel.h"

#include <QtCore/QCoreApplication>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "console/textutil.h"
#include "kernel/backups.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "match/criteria.h"
#include "match/matchcontext.h"
#include "match/replace.h"
#include "match/results.h"
#include "scenario/riskmanager.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"
#include "symfile/symkeywords.h"
#include "symfile/symreader.h"
#include "symfile/symline.h"
#include "symfile/symnumber.h"
#include "kernel/tagtable.h"

namespace {

// The last update's change log could not be written: the command fails as a failed write.
bool g_changeLogFailed = false;
// Why the last command failed, when the console is to be told: a new value that cannot be computed,
// or a find that cannot make "-Found".
std::string g_valueFailure;

std::string UpdateTr(const char* text) { return QCoreApplication::translate("QObject", text).toUtf8().toStdString(); }

template <typename T>
T& UpdateAt(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

const char* TagText(uint32_t tag) { return SSTagNames[tag]; }

// Texts of a record's variant sit at the standard offsets, which need not be 8-aligned.
char* GetText(void* record, int32_t position) {
    char* text;
    std::memcpy(&text, static_cast<char*>(record) + position, sizeof text);
    return text;
}
void SetText(void* record, int32_t position, const char* value) {
    char* old = GetText(record, position);
    char* fresh = LSCopyString(value);
    std::memcpy(static_cast<char*>(record) + position, &fresh, sizeof fresh);
    LSFreeString(old);
}

LoadSave* UpdateFirstBucket(LoadSave* owner) {
    BucketList list{};
    return GetBucketList(owner, &list) && list.first != nullptr ? reinterpret_cast<LoadSave*>(*list.first) : nullptr;
}

bool IsIgnoreBoolean(FieldType t) {
    return t == FieldType::BooleanIgnore || t == FieldType::YesNoIgnore || t == FieldType::OnOffIgnore;
}

bool LoadRaw(bool match, LoadSave* record, int* wordCount, char** words, int first, int end, char* buffer) {
    if (record == nullptr) return true;
    // A query about every node keeps Working records labelled as Node.
    const bool allNodes = record->classId == ClassNode;
    if (allNodes) record->classId = ClassWorking;
    LogPrintf("%s: loading data for type=\"%s\"", match ? "LoadRawMatchObjData" : "LoadRawChangeObjData",
              LSTable()[record->classId].name);
    SetBucketStatusFromArgs(record, *wordCount, words, buffer);
    const FieldTable& table = ClassFieldTable(record->classId);
    if (end > static_cast<int>(table.count)) end = static_cast<int>(table.count);
    for (int k = first < 0 ? 0 : first; k < end; ++k) {
        const FieldDesc& f = table.rows[k];
        if (f.tag == 0) continue;
        const bool found = FindTagValue(buffer, *wordCount, words, f.tag);
        const bool present = found && buffer[0] != 0;
        if (present && f.position >= 0) {
            const char* value = buffer;
            if (IsIgnoreBoolean(f.type)) {
                const char c = value[0];
                UpdateAt<uint8_t>(record, f.position) =
                    std::strchr("TtYy", c) != nullptr ? 1 : (std::strchr("FfNn", c) != nullptr ? 0 : 2);
            } else if (f.type == FieldType::String) {
                const char* slot = GetText(record, f.position);
                if (slot == nullptr || std::strcmp(slot, value) != 0) {
                    std::string text = value;
                    if (f.tag == Tag_SSCAMset && text == "Not in a Set") {
                        text = UpdateTr("Not in a Set");
                    } else if (text == "undefined" &&
                               (match || f.tag == Tag_integrationId || f.tag == Tag_commodityId)) {
                        text.clear();
                    }
                    SetText(record, f.position, text.c_str());
                }
            } else if (f.type == FieldType::NestedString) {
                SetText(record, f.position, value);
            } else if (f.type == FieldType::Multi) {
                uint32_t& choice = UpdateAt<uint32_t>(record, f.position);
                SymReadingContext context{record, &f};
                choice = static_cast<uint32_t>(static_cast<int32_t>(SymParseNumber(choice, value, &context)));
            }
        }
        // The node and arc validators are not run on records: they would write model values (risk
        // adjusted costs, converted currencies) over the criterion and replace texts a record holds.
        if (match && f.tag != Tag_lastCommodities && FindTagValue(buffer, *wordCount, words, f.tag)) {
            if (buffer[0] != 0) RemoveTagAndValue(buffer, wordCount, words, f.tag);
            else RemoveTagWord(buffer, wordCount, words, f.tag);
        }
    }
    if (allNodes) record->classId = ClassNode;
    return true;
}

// The record and its first per-period record, each over all its fields.
void LoadRecord(bool match, LoadSave* record, int* wordCount, char** words, char* buffer) {
    if (record == nullptr) return;
    const int32_t cls = record->classId == ClassNode ? ClassWorking : record->classId;
    LoadRaw(match, record, wordCount, words, 0, static_cast<int>(ClassFieldTable(cls).count), buffer);
    // Records about every node have no per-period part.
    if (record->classId == ClassNode) return;
    if (LoadSave* bucket = UpdateFirstBucket(record))
        LoadRaw(match, bucket, wordCount, words, 0, static_cast<int>(ClassFieldTable(bucket->classId).count), buffer);
}

bool IsAttachNodeType(int32_t type);

// True when the tag word names a field of the record or of its first per-period record (under the
// current variant), or is one of the words the update itself reads.
bool UpdateKnowsTag(LoadSave* record, int32_t type, const char* word) {
    for (uint32_t tag : {Tag_type, Tag_period, Tag_stat, Tag_newvalue, Tag_inputfile, Tag_outputfile})
        if (std::strcmp(TagText(tag), word) == 0) return true;
    // The attach-point words of the types that have them (one given without a value stays on the line).
    if (IsAttachNodeType(type))
        for (uint32_t tag : {Tag_commodity, Tag_outputcommodity, Tag_quantity, Tag_outputquantity, Tag_minParts, Tag_maxParts})
            if (std::strcmp(TagText(tag), word) == 0) return true;
    return MatchChangeRecordHasTag(record, word);
}

// A tag the update's type has no field for selects or changes nothing: a criterion mistyped would
// select every object of the type, a value mistyped would change none. The first one is an error.
bool AllTagsKnown(LoadSave* record, int32_t type, int wordCount, char** words) {
    for (int i = 0; i < wordCount; ++i) {
        const char* w = words[i];
        const size_t n = w != nullptr ? std::strlen(w) : 0;
        if (n < 3 || w[0] != '<' || w[n - 1] != '>' || UpdateKnowsTag(record, type, w)) continue;
        SymLineMessageF(true, "Tag %s is not recognized.", w);
        return false;
    }
    return true;
}

bool IsTagWord(const char* w) {
    const size_t n = w != nullptr ? std::strlen(w) : 0;
    return n >= 3 && w[0] == '<' && w[n - 1] == '>';
}

// A criterion's tag without its value (another tag or the end of the criteria follows it) would be
// passed over, and the update would select every object of its type, or every period, instead of
// the ones the line names: the line is refused. An explicitly empty value ("") stays a criterion
// that matches any.
bool CriteriaHaveValues(int wordCount, char** words, const std::function<bool(const char*)>& isCriterion) {
    for (int i = 0; i < wordCount; ++i) {
        if (!IsTagWord(words[i]) || !isCriterion(words[i])) continue;
        if (i + 1 < wordCount && !IsTagWord(words[i + 1])) continue;
        SymLineMessageF(true, "Missing %s argument.", words[i]);
        return false;
    }
    return true;
}

int32_t TypeOfName(const char* name) {
    if (name == nullptr || name[0] == 0) return -1;
    const int32_t id = FindNodeClassByName(name);
    if (id >= 0) return id;
    if (std::strcmp(name, LSTable()[ClassArc].name) == 0) return ClassArc;
    return -1;
}

bool IsAttachNodeType(int32_t type) { return type == ClassProcess || type == ClassBlender || type == ClassSeparator; }

// The tag values are taken through a buffer of kSymTagValueBufferSize bytes, which cuts a longer one:
// a cut name list would select other objects than the ones named (the end of "...|S1X" read as S1), a
// cut path would name another file. Such a line is refused, with the tag whose value is too long.
bool TagValuesFit(int wordCount, char** words) {
    for (int i = 0; i + 1 < wordCount; ++i) {
        const size_t n = words[i] != nullptr ? std::strlen(words[i]) : 0;
        if (n < 2 || words[i][0] != '<' || words[i][n - 1] != '>' || words[i + 1] == nullptr) continue;
        if (std::strlen(words[i + 1]) < static_cast<size_t>(kSymTagValueBufferSize)) continue;
        SymLineMessageF(true, "The value of %s is longer than %d characters.", words[i], kSymTagValueBufferSize - 1);
        return false;
    }
    return true;
}

// One attach-point word: false (with the message) when it stands with an empty value.
bool TakeAttachWord(char* buffer, int* wordCount, char** words, uint32_t tag, const char* name, char** slot) {
    if (!FindTagValue(buffer, *wordCount, words, tag)) return true;
    if (buffer[0] == 0) {
        SymLineMessageF(true, "Missing %s argument.", name);
        return false;
    }
    const std::string value = buffer;
    RemoveTagAndValue(buffer, wordCount, words, tag);
    SetMatchContextText(slot, value.c_str());
    return true;
}

void Put(SaveFileManager* log, const std::string& text) {
    if (log != nullptr) log->puts(text.c_str());
}

void PutSummary(void* data, const char* text) { static_cast<SaveFileManager*>(data)->puts(text); }

std::string NoLineFeeds(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

// Lists 7 and 8 must line up with list 6 for a table to have rows.
bool RowsLineUp(const ChangeContext* c) {
    const size_t n = c->lists[kChangeLabel].size();
    return c->lists[kChangeOldValue].size() == n && c->lists[kChangeNewValue].size() == n;
}

const std::string& ListAt(const ChangeContext* c, int list, size_t i) {
    static const std::string empty;
    return i < c->lists[list].size() ? c->lists[list][i] : empty;
}

}  // namespace

bool LoadRawMatchObjData(LoadSave* record, int* wordCount, char** words, int first, int end, char* buffer) {
    return LoadRaw(true, record, wordCount, words, first, end, buffer);
}

bool LoadRawChangeObjData(LoadSave* record, int* wordCount, char** words, int first, int end, char* buffer) {
    return LoadRaw(false, record, wordCount, words, first, end, buffer);
}

void RenameLegacyUpdateTags(int wordCount, char** words, std::vector<char*>& storage) {
    static const struct {
        const char* from;
        const char* to;
    } kRenames[] = {{"<phase>", "<period>"},
                    {"<phasestodelay>", "<periodstodelay>"},
                    {"<actualPercent>", "<actualParts>"},
                    {"<minPercent>", "<minParts>"},
                    {"<maxPercent>", "<maxParts>"}};
    auto keep = [&](const std::string& text) {
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        storage.push_back(copy);
        return copy;
    };
    for (int i = 1; i < wordCount - 1; ++i) {
        for (const auto& r : kRenames)
            if (std::strcmp(words[i], r.from) == 0) words[i] = keep(r.to);
        if (std::strcmp(words[i], "<periodindex>") != 0) continue;
        words[i] = keep("<period>");
        const char* value = words[i + 1];
        bool digits = true;
        for (const char* p = value; *p != 0; ++p)
            if (!std::isdigit(static_cast<unsigned char>(*p))) digits = false;
        if (digits) {
            words[i + 1] = keep("'Period:#" + std::to_string(std::atoi(value)) + "'");
        } else {
            SymLineMessageF(true, "Invalid <periodindex> value: %s.", value);
        }
    }
}

std::vector<char*> SplitAtNewValue(int* wordCount, char** words) {
    std::vector<char*> change;
    int at = -1;
    for (int i = 0; i < *wordCount; ++i)
        if (std::strcmp(words[i], TagText(Tag_newvalue)) == 0) {
            at = i;
            break;
        }
    if (at < 0) return change;
    for (int i = at + 1; i < *wordCount; ++i) {
        change.push_back(words[i]);
        words[i] = nullptr;
    }
    words[at] = nullptr;
    *wordCount = at;
    return change;
}

bool TakeUpdatePeriod(char* buffer, int* wordCount, char** words, std::string* period) {
    period->clear();
    bool given = false;
    bool first = true;
    while (FindTagValueFromEnd(buffer, *wordCount, words, Tag_period)) {
        const bool hasValue = buffer[0] != 0;
        if (first && hasValue) {
            *period = buffer;
            given = true;
        }
        first = false;
        if (hasValue) RemoveTagAndValue(buffer, wordCount, words, Tag_period);
        else RemoveTagWord(buffer, wordCount, words, Tag_period);
    }
    return given;
}

bool TakeAttachPointMatchArgs(char* buffer, int* wordCount, char** words, int32_t type) {
    MatchContext* c = GetMatchContext();
    FreeMatchQueryData(c);
    if (!IsAttachNodeType(type)) return false;
    if (!TakeAttachWord(buffer, wordCount, words, Tag_commodity, "Commodity", &c->inputMask)) return false;
    if (!TakeAttachWord(buffer, wordCount, words, Tag_outputcommodity, "Output Commodity", &c->outputMask))
        return false;
    if (type == ClassProcess) {
        if (!TakeAttachWord(buffer, wordCount, words, Tag_quantity, "Quantity Rate", &c->inputValue)) return false;
        if (!TakeAttachWord(buffer, wordCount, words, Tag_outputquantity, "Output Quantity Rate", &c->outputValue))
            return false;
    } else {
        if (!TakeAttachWord(buffer, wordCount, words, Tag_minParts, "Commodity Min Parts", &c->inputValue))
            return false;
        if (!TakeAttachWord(buffer, wordCount, words, Tag_maxParts, "Commodity Max Parts", &c->outputValue))
            return false;
    }
    c->attachNodeClass = static_cast<uint32_t>(type);
    return true;
}

void TakeAttachPointChangeArgs(char* buffer, int* wordCount, char** words) {
    MatchContext* c = GetMatchContext();
    if (c->attachNodeClass == 0) return;
    if (c->attachNodeClass == ClassProcess) {
        if (!TakeAttachWord(buffer, wordCount, words, Tag_quantity, "Quantity Rate", &c->replaceInputValue)) return;
        TakeAttachWord(buffer, wordCount, words, Tag_outputquantity, "Output Quantity Rate", &c->replaceOutputValue);
    } else {
        if (!TakeAttachWord(buffer, wordCount, words, Tag_minParts, "Commodity Min Parts", &c->replaceInputValue))
            return;
        TakeAttachWord(buffer, wordCount, words, Tag_maxParts, "Commodity Max Parts", &c->replaceOutputValue);
    }
}

int ApplyUpdateMatchChange(MatchChange* query, bool findOnly, bool attachPointMode) {
    RiskManager* risk = RiskManager::instance();
    MatchContext* context = GetMatchContext();
    // Raised for the update only: a scenario run whose script or import file updates the model must
    // still be running afterwards, or its solves would keep neither its frozen periods nor its KPIs.
    const bool wasRunning = risk->scenarioRunning;
    risk->scenarioRunning = true;
    LogPrintf("MatchChange %s\n", query->name != nullptr ? query->name : "");
    FindQuery* find = CreateRecordFindQuery(query->matchRecord);
    ChangeQuery* change = nullptr;
    int code = 0;
    try {
        code = ApplyMatchOfQuery(context, find, true, attachPointMode);
        if (!findOnly && code != kFoundSetNameTaken) {
            resetChangeContext(GetChangeContext());
            change = CreateChangeQuery(query->changeRecord);
            ApplyToMatchSetCB(change, !attachPointMode);
            if (attachPointMode) {
                // One replace with the node changes, as the find dialog runs it: a second prolog
                // would drop their counts and undo backups, and the log would say nothing changed.
                ApplyToMatchAttachPointsCB(context);
                LogPrintf("ApplyToMatchAttachPoints: ChangeEpilog called");
                ChangeEpilog(false);
                LogPrintf("ApplyToMatchAttachPoints: ChangeEpilog finished");
            }
        }
    } catch (...) {
        risk->scenarioRunning = wasRunning;
        FreeChangeQuery(change);
        FreeFindQuery(find);
        throw;
    }
    risk->scenarioRunning = wasRunning;
    FreeChangeQuery(change);
    FreeFindQuery(find);
    return code;
}

bool UpdateModelDataLine(int wordCount, char** lineWords, int32_t fileType, SaveFileManager* log) {
    if (wordCount > kUpdateMaxWords + 1) {
        SymLineMessageF(true, "Too many words in command (at most %d).", kUpdateMaxWords);
        return false;
    }
    if (!TagValuesFit(wordCount, lineWords)) return false;
    // The loaders shift and cut the words: they work on a copy of the pointers.
    char* words[kUpdateMaxWords + 2] = {};
    int count = wordCount;
    for (int i = 0; i < wordCount; ++i) words[i] = lineWords[i];
    char buffer[kSymTagValueBufferSize];

    int32_t type = fileType;
    const bool typeOnLine = FindTagValue(buffer, count, words, Tag_type);
    if (fileType >= 0) {
        if (typeOnLine) {
            SymLineMessageF(true, "Duplicate type declaration: <%s> and <%s>.", LSTable()[fileType].name, buffer);
            return false;
        }
    } else {
        if (!typeOnLine) SymReportMissingTag(TagText(Tag_type));
        type = TypeOfName(buffer);
        if (type < 0) {
            SymLineMessage("Invalid node or arc type.", true);
            return false;
        }
    }
    MatchContext* context = GetMatchContext();
    ResetMatchContext(context);
    std::vector<char*> changeWords = SplitAtNewValue(&count, words);
    const bool findOnly = changeWords.empty();
    if (changeWords.size() > kUpdateMaxWords) {
        SymLineMessageF(true, "Too many words in command (at most %d).", kUpdateMaxWords);
        return false;
    }
    const bool attach = TakeAttachPointMatchArgs(buffer, &count, words, type);
    ChangeContext* changes = GetChangeContext();
    resetChangeContext(changes);
    changes->findOnly = findOnly ? 1 : 0;
    if (!CriteriaHaveValues(count, words, [](const char* w) { return std::strcmp(w, TagText(Tag_period)) == 0; }))
        return false;
    std::string period;
    RiskManager* risk = RiskManager::instance();
    if (TakeUpdatePeriod(buffer, &count, words, &period)) risk->queryPeriodRange = QString::fromStdString(period);
    else risk->queryPeriodRange.clear();

    PushFieldList();
    UseMatchFieldList();
    MatchChange* query = NewMatchChange(UpdateTr("New Query").c_str(), type);
    if (query == nullptr) {
        PopFieldList();
        risk->queryPeriodRange.clear();
        return true;
    }
    bool known = CriteriaHaveValues(count, words, [&](const char* w) {
        return std::strcmp(w, TagText(Tag_type)) != 0 && MatchChangeRecordHasTag(query->matchRecord, w);
    });
    if (known) LoadRecord(true, query->matchRecord, &count, words, buffer);
    // The match loader took the words of the criteria it knows: those left are no criteria.
    known = known && AllTagsKnown(query->matchRecord, type, count, words);
    if (known && !findOnly) {
        UseChangeFieldList();
        const int keep = count > 0 && words[0] != nullptr && std::strcmp(words[0], "updatemodeldata") == 0 ? 1 : 0;
        int put = 0;
        for (char* w : changeWords) words[keep + put++] = w;
        count = keep + put;
        words[count] = nullptr;
        if (attach) TakeAttachPointChangeArgs(buffer, &count, words);
        LoadRecord(false, query->changeRecord, &count, words, buffer);
        known = AllTagsKnown(query->changeRecord, type, count, words);
    }
    UseStandardFieldList();
    if (!known) {
        PopFieldList();
        DeleteMatchChange(&query);
        risk->queryPeriodRange.clear();
        return false;
    }
    // A new value that cannot be computed fails the update as a whole: what its replace changed
    // before the failure is taken back from the backups, kept for that even without the display.
    ReplaceState& replace = GetReplaceState();
    replace.aborted = false;
    replace.abortMessage.clear();
    struct KeepBackups {
        ReplaceState& state;
        bool was;
        ~KeepBackups() { state.keepBackups = was; }
    } keepBackups{replace, replace.keepBackups};
    replace.keepBackups = true;
    int findCode = 0;
    try {
        findCode = ApplyUpdateMatchChange(query, findOnly, attach);
    } catch (...) {
        PopFieldList();
        DeleteMatchChange(&query);
        risk->queryPeriodRange.clear();
        throw;
    }
    PopFieldList();
    std::string failure;
    if (findCode == kFoundSetNameTaken) failure = SetNameTakenText(kFoundSetName);
    // A criterion that cannot be computed found nothing to change: no update either.
    else if (findCode != 0)
        failure = LastFindErrorMessage().empty() ? UpdateTr("Unable to perform Find") : LastFindErrorMessage();
    else if (!findOnly && replace.aborted) failure = replace.abortMessage;
    if (!failure.empty()) {
        if (replace.aborted) TakeBackReplace();
        SymLineMessage(failure.c_str(), true);
        g_valueFailure = failure;
        DeleteMatchChange(&query);
        risk->queryPeriodRange.clear();
        return false;
    }
    // Without the display there is no undo to keep them for.
    if (QueryHooks().displayExists == nullptr || !QueryHooks().displayExists()) ClearObjBackups();
    if (log != nullptr) {
        WriteFindReplaceSummary(PutSummary, log, findOnly);
        WriteNodeChangeLog(changes, log);
        WriteArcChangeLog(changes, log);
        WriteAttachPointChangeLog(changes, log);
    }
    DeleteMatchChange(&query);
    risk->queryPeriodRange.clear();
    return true;
}

bool SplitUpdateLine(char* line, int* wordCount, char** words, bool* refused) {
    *wordCount = 0;
    if (static_cast<unsigned char>(line[0]) == 255) return false;
    char badQuote = 0;
    if (!SplitCommandWords(line, wordCount, words, &badQuote, kUpdateMaxWords)) {
        // A line that cannot be split is damaged: the updates after it are not read, and the command
        // fails rather than end as if the file ended there.
        if (badQuote != 0) SymLineMessageF(true, "Missing matching %c", badQuote);
        else SymLineMessageF(true, "Too many words in command (at most %d).", kUpdateMaxWords);
        if (refused != nullptr) *refused = true;
        *wordCount = 0;
        return false;
    }
    if (*wordCount > 0 && std::strlen(words[0]) > 255) words[0][255] = 0;
    return *wordCount > 0;
}

int ReadUpdateLine(LoadFileManager& file, char* buffer, int* wordCount, char** words, int line, bool* refused) {
    *wordCount = 0;
    buffer[0] = 0;
    if (!file.readLine()) {
        buffer[0] = static_cast<char>(255);
        return 0;
    }
    // The words would end at the NUL byte: the line (and the file) would be taken for less than it is.
    if (file.lineLength() > std::strlen(file.line) && HasNulOutsideQuotedWord(file.line, file.lineLength())) {
        SymLineMessage("The file holds NUL bytes outside a quoted word; it is damaged.", true);
        if (refused != nullptr) *refused = true;
        return 0;
    }
    std::strncpy(buffer, file.line, LoadFileManager::kLineBufferSize - 1);
    buffer[LoadFileManager::kLineBufferSize - 1] = 0;
    if (line == 1 && std::strncmp(buffer, "\xEF\xBB\xBF", 3) == 0) std::memset(buffer, ' ', 3);
    char* p = buffer;
    while (*p != 0 && static_cast<unsigned char>(*p) < 128 && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool comment = *p == 0 || *p == '#';
    // A piece that fills the reader's room without ending its line goes on in the next piece. Read as
    // lines of their own, the pieces would make updates of a cut line (its last value cut too) and of
    // the rest of it: a comment's rest is passed over, any other line longer than the buffer refused.
    const auto goesOn = [&file] {
        constexpr size_t kFull = LoadFileManager::kLineBufferSize - 1;
        return file.lineLength() == kFull && file.line[kFull - 1] != '\n';
    };
    if (goesOn()) {
        bool more = false;
        while (file.readLine()) {
            more = true;
            if (!goesOn()) break;
        }
        if (file.readFailed()) return 0;
        if (more && !comment) {
            SymLineMessageF(true, "The line is longer than %d characters.", LoadFileManager::kLineBufferSize - 1);
            if (refused != nullptr) *refused = true;
            return 0;
        }
    }
    if (comment) {
        buffer[0] = 0;
        return 1;
    }
    return SplitUpdateLine(p, wordCount, words, refused) ? 1 : 0;
}

namespace {

// A file a command file's line names: from that file's folder, and only within it (a shared model
// must not write or read files elsewhere).
bool ResolveFromCommandFile(const std::string& commandFile, std::string& path) {
    namespace fs = std::filesystem;
    const fs::path name(path);
    if (name.is_absolute()) return false;
    fs::path folder = fs::path(commandFile).parent_path();
    if (folder.empty()) folder = ".";
    const fs::path joined = folder / name;
    if (!PathLiesUnder(joined.string(), folder.string())) return false;
    path = joined.string();
    return true;
}

}  // namespace

namespace {

void SweepVisitMarks() {
    if (Root* root = CurrentModelRoot(); root != nullptr && root->topGraph != nullptr)
        ForEachNodeAndArc(root->topGraph, ClearVisitMarks, nullptr);
}

struct SweptScope {
    SweptScope() { SetVisitMarksSwept(true); }
    ~SweptScope() { SetVisitMarksSwept(false); }
};

}  // namespace

bool UpdateModelData(int wordCount, char** commandWords, const std::string& commandFile) {
    g_changeLogFailed = false;
    g_valueFailure.clear();
    if (wordCount > kUpdateMaxWords + 1) {
        SymLineMessageF(true, "Too many words in command (at most %d).", kUpdateMaxWords);
        return false;
    }
    if (!TagValuesFit(wordCount, commandWords)) return false;
    char* words[kUpdateMaxWords + 2] = {};
    for (int i = 0; i < wordCount; ++i) words[i] = commandWords[i];
    std::vector<char*> storage;
    struct Storage {
        std::vector<char*>& texts;
        ~Storage() {
            for (char* t : texts) delete[] t;
        }
    } release{storage};
    RenameLegacyUpdateTags(wordCount, words, storage);
    char buffer[kSymTagValueBufferSize];

    std::unique_ptr<StandardSaveFileManager> log;
    if (FindTagValue(buffer, wordCount, words, Tag_outputfile) && buffer[0] != 0) {
        std::string path = buffer;
        if (!commandFile.empty() && !ResolveFromCommandFile(commandFile, path)) {
            SymLineMessageF(true, "Invalid output file specified:%s", buffer);
            return false;
        }
        log = std::make_unique<StandardSaveFileManager>();
        if (!log->openFile(path.c_str())) {
            // Nothing is applied; the command says why the log could not be made.
            ReportWriteFailure("updatemodeldata", path,
                               SystemReason(log->errorNumber() != 0 ? log->errorNumber() : EIO));
            g_changeLogFailed = true;
            return false;
        }
    }
    bool ok = true;
    if (FindTagValue(buffer, wordCount, words, Tag_inputfile) && buffer[0] != 0) {
        std::string path = buffer;
        if (!commandFile.empty() && !ResolveFromCommandFile(commandFile, path)) {
            SymLineMessageF(true, "Invalid input file specified:%s", buffer);
            if (log) log->discard();
            return false;
        }
        if (!FileExists(path.c_str())) {
            SymLineMessageF(true, "Invalid input file specified:%s", path.c_str());
            if (log) log->discard();
            return false;
        }
        errno = 0;
        std::unique_ptr<LoadFileManager> file = CreateLoadFileManager(path.c_str());
        const int openError = errno != 0 ? errno : EIO;
        SetFileKind(IsGzipFileName(path.c_str()) ? kFileKindImportGz : kFileKindImport);
        if (!file->isOpen()) {
            SymLineMessageF(true, "Cannot open input file %s: %s", path.c_str(),
                            SystemReason(openError).c_str());
            if (log) log->discard();
            return false;
        }
        int32_t fileType = -1;
        if (FindTagValue(buffer, wordCount, words, Tag_type)) fileType = TypeOfName(buffer);
        char line[LoadFileManager::kLineBufferSize];
        char* lineWords[kUpdateMaxWords + 2] = {};
        // Messages about an update line name its line in the update file, not the caller's line.
        struct LineGuard {
            int32_t saved = SymCurrentLine();
            ~LineGuard() { SymSetCurrentLine(saved); }
        } lineGuard;
        // One sweep of the visit marks for the whole file: each line's find and replace then clear
        // their own, and a line costs its find's walk instead of a walk over every bucket too.
        SweepVisitMarks();
        SweptScope swept;
        for (int number = 1;; ++number) {
            SymSetCurrentLine(number);
            int count = 0;
            bool refused = false;
            if (ReadUpdateLine(*file, line, &count, lineWords, number, &refused) == 0) {
                // A damaged or cut-off file ends before its last lines: not the end of the updates.
                if (file->readFailed())
                    SymLineMessage("The file could not be read to its end; it is damaged or cut off.", true);
                if (refused || file->readFailed()) {
                    SymLineMessageF(true, "updatemodeldata failed in line:%d", number);
                    ok = false;
                }
                break;
            }
            if (count == 0) continue;
            if (count < 3) break;
            if (!UpdateModelDataLine(count, lineWords, fileType, log.get())) {
                SymLineMessageF(true, "updatemodeldata failed in line:%d", number);
                ok = false;
                break;
            }
        }
        file->close();
    } else {
        ok = UpdateModelDataLine(wordCount, words, -1, log.get());
    }
    // The change log appears whole or not at all; a failed write is told with the system's reason.
    if (log && !log->commit()) {
        ReportWriteFailure("updatemodeldata", log->fileName(),
                           SystemReason(log->errorNumber() != 0 ? log->errorNumber() : EIO));
        g_changeLogFailed = true;
        ok = false;
    }
    return ok;
}

std::string TranslateRiskStrategyValue(const char* label, const char* value) {
    if (label != nullptr && value != nullptr && std::strcmp(label, "Risk Strategy") == 0 &&
        std::strcmp(value, "No Risk") == 0)
        return UpdateTr("No Risk");
    return value != nullptr ? value : "";
}

void WriteNodeChangeLog(const ChangeContext* c, SaveFileManager* log) {
    if (c == nullptr || log == nullptr || c->changedNodes.empty()) return;
    const bool find = c->findOnly != 0;
    if (find)
        Put(log, UpdateTr("Node Name") + "\t\t" + UpdateTr("Type") + "\t" + UpdateTr("Period") + "\n");
    else
        Put(log, UpdateTr("Node Name") + "\t\t" + UpdateTr("Type") + "\t" + UpdateTr("Period") + "\t" + UpdateTr("Field") + "\t" + UpdateTr("From") +
                     "\t" + UpdateTr("To") + " \n");
    if (!RowsLineUp(c)) return;
    for (size_t i = 0; i < c->lists[kChangeLabel].size(); ++i) {
        if (!NoLineFeeds(ListAt(c, kChangeCommodity, i)).empty()) continue;
        const std::string name = ListAt(c, kChangeNodeName, i);
        const std::string type = UpdateTr(ListAt(c, kChangeClass, i).c_str());
        const std::string period = ListAt(c, kChangePeriod, i);
        if (find) {
            Put(log, name + "\t\t" + type + "\t" + period + "\n");
            continue;
        }
        const std::string& label = ListAt(c, kChangeLabel, i);
        Put(log, name + "\t" + type + "\t" + period + "\t" + UpdateTr(NoLineFeeds(label).c_str()) + "\t" +
                     TranslateRiskStrategyValue(label.c_str(), ListAt(c, kChangeOldValue, i).c_str()) + "\t" +
                     TranslateRiskStrategyValue(label.c_str(), ListAt(c, kChangeNewValue, i).c_str()) + "\n");
    }
}

void WriteArcChangeLog(const ChangeContext* c, SaveFileManager* log) {
    if (c == nullptr || log == nullptr || c->changedArcs.empty()) return;
    const bool find = c->findOnly != 0;
    if (find)
        Put(log, UpdateTr("From Node") + "\t\t" + UpdateTr("To Node") + "\t\t\t" + UpdateTr("Commodity") + "\t" + UpdateTr("Period") + "\n");
    else
        Put(log, UpdateTr("From Node") + "\t\t" + UpdateTr("To Node") + "\t\t\t" + UpdateTr("Commodity") + "\t" + UpdateTr("Period") + "\t" +
                     UpdateTr("Field") + "\t" + UpdateTr("From") + "\t" + UpdateTr("To") + "\n");
    if (!RowsLineUp(c)) return;
    for (size_t i = 0; i < c->lists[kChangeLabel].size(); ++i) {
        const std::string row = ListAt(c, kChangeFromNode, i) + "\t" + ListAt(c, kChangeToNode, i) + "\t" +
                                ListAt(c, kChangeCommodity, i) + "\t" + ListAt(c, kChangePeriod, i);
        if (find) {
            Put(log, row + "\n");
            continue;
        }
        const std::string& label = ListAt(c, kChangeLabel, i);
        Put(log, row + "\t" + UpdateTr(NoLineFeeds(label).c_str()) + "\t" +
                     TranslateRiskStrategyValue(label.c_str(), ListAt(c, kChangeOldValue, i).c_str()) + "\t" +
                     TranslateRiskStrategyValue(label.c_str(), ListAt(c, kChangeNewValue, i).c_str()) + "\n");
    }
}

void WriteAttachPointChangeLog(const ChangeContext* c, SaveFileManager* log) {
    if (c == nullptr || log == nullptr || c->changedAttachLinks.empty()) return;
    const bool find = c->findOnly != 0;
    if (find)
        Put(log, UpdateTr("Node") + "\t" + UpdateTr("Type") + "\t" + UpdateTr("Commodity") + "\t" + UpdateTr("Period") + "\n");
    else
        Put(log, UpdateTr("Node") + "\t" + UpdateTr("Type") + "\t" + UpdateTr("Commodity") + "\t" + UpdateTr("Period") + "\t" + UpdateTr("Field") +
                     "\t" + UpdateTr("FromValue") + "\t" + UpdateTr("ToValue") + "\n");
    if (!RowsLineUp(c)) return;
    for (size_t i = 0; i < c->lists[kChangeLabel].size(); ++i) {
        const std::string link = NoLineFeeds(ListAt(c, kChangeCommodity, i));
        if (link.empty()) continue;
        const std::string row = ListAt(c, kChangeNodeName, i) + "\t" + ListAt(c, kChangeClass, i) + "\t" +
                                ListAt(c, kChangeCommodity, i) + "\t" + ListAt(c, kChangePeriod, i);
        if (find) {
            Put(log, row + "\n");
            continue;
        }
        Put(log, row + "\t" + UpdateTr(NoLineFeeds(ListAt(c, kChangeLabel, i)).c_str()) + "\t" +
                     ListAt(c, kChangeOldValue, i) + "\t" + NoLineFeeds(ListAt(c, kChangeNewValue, i)) + "\n");
    }
}

namespace {

int ExecUpdateModelData(int argc, char** argv) {
    if (CurrentModelRoot() == nullptr) {
        ConsoleSay("%s: no model is loaded; nothing is updated.\n", argv[0]);
        return CommandFailure(0);
    }
    bool ok = false;
    {
        // Every error that fails the update is told on the console under the keyword (an invalid
        // type, a duplicate type, a missing input file, a failed line); the warnings of a normal run
        // ("<stat> must be specified.") stay in the log.
        SymCommandMessages told(argv[0], true);
        ok = UpdateModelData(argc, argv);
    }
    if (g_changeLogFailed) return WriteFailureResult();
    // Over a main window the value's failure is shown in a box as well.
    if (!ok && !g_valueFailure.empty() && MainWindow() != nullptr)
        ShowUserMessage("updatemodeldata: error: %s\n", g_valueFailure.c_str());
    if (!ok) LogPrintf("FExecute: UpdateModelData has syntax error");
    return ok ? 1 : 0;
}

bool SymUpdateModelData(Root*, int wordCount, char** words) {
    // Update lines one after the other in a command file: the line before cleared the marks it set,
    // so only the first of them sweeps the model's marks (as an update file does once).
    constexpr uint64_t kNone = ~uint64_t{0};  // no line before, or it did not end normally
    static uint64_t lastRecord = kNone;
    const uint64_t record = SymRecordsDispatched();
    if (lastRecord == kNone || record != lastRecord + 1) SweepVisitMarks();
    lastRecord = kNone;
    SweptScope swept;
    const bool ok = UpdateModelData(wordCount, words, SymLoadingFileName());
    lastRecord = record;
    return ok;
}

}  // namespace

void RegisterUpdateModelDataCommands() {
    SetScriptCommandBody(script::kUpdateModelData, ExecUpdateModelData);
    SymRegisterCommand(SymCommand{"updatemodeldata", SymUpdateModelData});
}
