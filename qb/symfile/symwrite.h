// Write primitives of the command-file writer with its one error exit, and the multi-line texts
// written as "\c"-continued lines.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QtCore/QString>

class SaveFileManager;

// Thrown by every write primitive when the save file manager reports a failure; the model writer
// catches it where the save starts and ends the save with failure.
class SymWriteError : public std::runtime_error {
public:
    SymWriteError() : std::runtime_error("command file write failed") {}
};

// Formats in the C locale and writes; throws SymWriteError on failure.
void SymPrintf(SaveFileManager* manager, const char* format, ...) __attribute__((format(printf, 2, 3)));
// " <tag> value" or, quoted, " <tag> \"value\"": the same text as SymPrintf would write, without the
// formatting pass (the field writer's hot path).
void SymPutTagValue(SaveFileManager* manager, const char* tag, const char* value, bool quoted);
// The same for the first valueLength bytes of value.
void SymPutTagValueN(SaveFileManager* manager, const char* tag, const char* value, size_t valueLength, bool quoted);
// The text as a quoted field writes it: trimmed of blanks at both ends, double quotes as apostrophes
// (copied into scratch only then; the text itself is not changed). Empty for a null text.
std::string_view SymQuotedText(const char* text, std::string& scratch);
// A free text (a description, a user field) as one word that reads back whole: between double
// quotes, or between the first of the apostrophe and the back quote that it does not hold; a text
// holding all three quote characters is written between double quotes with its double quotes as
// apostrophes. The text is written as it is, not trimmed. Names and ids keep the apostrophe form of
// SymQuotedText: other records refer to them by that text.
std::string SymQuotedWord(std::string_view text);
// A typed name as a save writes it (SymQuotedText): the form to store and to compare, or a name
// that differs from another only by a double quote where the other has a single one is accepted
// and reloads as that other one.
QString SymKeptName(const QString& typed);
// " <tag> \"text\"" with the text trimmed of blanks and its double quotes written as apostrophes;
// nothing when that leaves it empty or the text is null (what a quoted field of a trimmed copy writes).
void SymPutQuotedTagValue(SaveFileManager* manager, const char* tag, const char* text);
// The pairs of one record gathered and handed to the manager in one write: the same text as the
// calls above, without a call through the manager per pair. flush() (also when the buffer fills)
// throws SymWriteError on failure; what is not flushed is dropped, as the save is failing then.
class SymPairBuffer {
public:
    explicit SymPairBuffer(SaveFileManager* manager) : manager_(manager) {}
    SymPairBuffer(const SymPairBuffer&) = delete;
    SymPairBuffer& operator=(const SymPairBuffer&) = delete;
    // As SymPutTagValueN, with the tag's length known.
    void put(const char* tag, size_t tagLength, const char* value, size_t valueLength, bool quoted);
    // As SymPutQuotedTagValue.
    void putQuoted(const char* tag, size_t tagLength, const char* text);
    // " <tag> " and the text trimmed of blanks as SymQuotedWord gives it; nothing when that leaves
    // it empty or the text is null.
    void putFreeText(const char* tag, size_t tagLength, const char* text);
    void flush();

private:
    SaveFileManager* manager_;
    size_t used_ = 0;
    char text_[8192];
};
void SymPutc(int character, SaveFileManager* manager);
void SymPuts(const char* text, SaveFileManager* manager);

// Writes a multi-line text as lines of the keyword and a quoted piece of at most 80 characters, a
// longer line continued with "\c"; double quotes become apostrophes, in text as well. Nothing for a
// null or empty text.
void SymWriteTextLines(SaveFileManager* manager, const char* keyword, char* text);
// Appends one file line to an owned text (null allowed, reallocated): a text ending in "\c" loses it,
// else a line end separates the lines. Undoes SymWriteTextLines.
char* AppendTextLine(char* text, const char* line);
