// "updatemodeldata": update lines of tag words turned into find-and-replace queries, from the
// command's own words or line by line from an update file, with an optional change-log file; the raw
// loaders that fill match and change records from the words; and the change-log tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/records.h"

class LoadFileManager;
class SaveFileManager;
struct ChangeContext;

// The most words of an update line, and of the change words after "<newvalue>".
inline constexpr int kUpdateMaxWords = 128;

// Raw loaders: the fields of the record's class from position first up to end, by their tags. The
// match loader takes the pairs it used out of the line; the change loader leaves the words alone.
// buffer holds kSymTagValueBufferSize bytes. Both return true.
bool LoadRawMatchObjData(LoadSave* record, int* wordCount, char** words, int first, int end, char* buffer);
bool LoadRawChangeObjData(LoadSave* record, int* wordCount, char** words, int first, int end, char* buffer);

// The command: words[0] is the keyword. True on success.
// commandFile: the file whose line this is (empty for a typed command); the files such a line names
// are taken from that file's folder and must lie within it.
bool UpdateModelData(int wordCount, char** words, const std::string& commandFile = std::string());
// One update; fileType is a class id or -1; log may be null. False for a missing, invalid or doubly
// given type, for a line the word array or the tag value buffer cannot hold, for a find that cannot
// make "-Found", and for a new value that cannot be computed (the update's changes taken back).
bool UpdateModelDataLine(int wordCount, char** words, int32_t fileType, SaveFileManager* log);

// Reads and splits the next line into words (at most kUpdateMaxWords): 0 at the end of the file or
// when the line cannot be split (*refused set for a line of too many words or with an unmatched
// quote, one with NUL bytes outside a quoted word or one longer than the buffer); 1 otherwise, with a
// comment given as no words and buffer[0] == 0. buffer holds 4096 bytes.
int ReadUpdateLine(LoadFileManager& file, char* buffer, int* wordCount, char** words, int line, bool* refused);
bool SplitUpdateLine(char* line, int* wordCount, char** words, bool* refused);
// The old tag names of the command's words replaced in place; new texts are kept in storage.
void RenameLegacyUpdateTags(int wordCount, char** words, std::vector<char*>& storage);
// The words after "<newvalue>" (empty when none follow it); the line is cut before "<newvalue>".
std::vector<char*> SplitAtNewValue(int* wordCount, char** words);
// The period of the update taken out of the line; true when one was given (period holds it).
bool TakeUpdatePeriod(char* buffer, int* wordCount, char** words, std::string* period);
bool TakeAttachPointMatchArgs(char* buffer, int* wordCount, char** words, int32_t type);
void TakeAttachPointChangeArgs(char* buffer, int* wordCount, char** words);
// The find's code (0, or what stopped it: ApplyMatchOfQuery); no replace follows a find that could
// not make "-Found".
int ApplyUpdateMatchChange(MatchChange* query, bool findOnly, bool attachPointMode);

// The change log of one update.
void WriteNodeChangeLog(const ChangeContext* context, SaveFileManager* log);
void WriteArcChangeLog(const ChangeContext* context, SaveFileManager* log);
void WriteAttachPointChangeLog(const ChangeContext* context, SaveFileManager* log);
std::string TranslateRiskStrategyValue(const char* label, const char* value);

// The "updatemodeldata" script command body and command-file keyword row.
void RegisterUpdateModelDataCommands();
