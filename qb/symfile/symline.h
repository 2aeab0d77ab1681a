// The words of one command-file line as record handlers see them: the sorted index of its tag/value
// pairs, old-tag renames, tag lookups with read marks, and the line messages of a load.
#pragma once

#include <cstdint>
#include <string>

// The most words one command may hold, keyword and table expansion included; also the number of read
// marks and the pair index's capacity.
inline constexpr int kSymMaxWords = 128;
// Callers of GetTagValue pass a buffer of this size; longer values are cut to 511 characters there
// (free texts are read whole through GetTagText).
inline constexpr int kSymValueBufferSize = 512;

// Fills the pair index of a paired line (an even number of words after the keyword) with its tag words
// sorted by tag text (from the character after '<' on); equal tags keep their file order. Does nothing
// for an unpaired line.
void SortTagPairs(int wordCount, char** words);
// Replaces the old tags ("<phase>" ...) of a sorted paired line by their new texts and sorts again.
void RenameOldTags(int wordCount, char** words);
// Clears the read marks, the last found position and the pair index; the reader does it before every
// command. A lookup on a paired line whose index is not built builds it first.
void ClearReadMarks();
// True when a lookup consumed the word at this position.
bool IsWordRead(int position);
// True when IsWordRead holds for every odd position from 1 below wordCount (the tag words of a paired
// line): one call instead of one per word.
bool EveryOddWordRead(int wordCount);
// Marks the word at this position consumed (readers that find their tags by position).
void MarkWordRead(int position);

// The value of the tag SSTagNames[tagId] copied into buffer (kSymValueBufferSize bytes), or null with
// buffer emptied when the line does not carry the tag or carries it as its last word. Marks the tag and
// its value as read. A paired line is searched in the pair index; when a line repeats a tag the
// occurrence last in file order wins, as it does on an unpaired line, which is searched from the end.
char* GetTagValue(char* buffer, int wordCount, char** words, uint32_t tagId);
// The same for a tag given by its text.
char* GetTagValueByText(char* buffer, int wordCount, char** words, const char* tagText);
// The whole value word of the last successful GetTagValue or GetTagValueByText of the current
// command, which the buffer holds only up to its size; null when no lookup found one.
const char* SymLastFoundValue(int wordCount, char** words);
// The whole value of the tag, as GetTagValue finds it but without its buffer's limit: free texts
// are written in full and read back so. False, text emptied, when the line does not carry it.
bool GetTagText(std::string* text, int wordCount, char** words, uint32_t tagId);
// The last position 1..wordCount-1 whose word equals the word exactly; -1 when none.
int FindWordFromEnd(const char* word, int wordCount, char** words);
// Removes the first word equal to the tag's text together with the word after it; the caller sorts
// the pair index again.
void RemoveTagPair(int* wordCount, char** words, uint32_t tagId);
// A quick filter of the tags a line may carry, for readers that try many tags on one line: built from
// the line's words as they are now; a tag it rules out is certainly absent (GetTagValue would return
// null), one it admits is looked up as usual.
struct SymLineTagFilter {
    uint64_t bits[4] = {0, 0, 0, 0};
};
void SymBuildTagFilter(int wordCount, char** words, SymLineTagFilter* filter);
bool SymTagMayBePresent(const SymLineTagFilter& filter, uint32_t tagId);
// The exact set of tag ids a paired line carries (a tag id is there when GetTagValue would find its
// text among the line's tag words, within the pair index's capacity); false, leaving tags alone, for
// a line that is not paired.
inline constexpr int kSymLineTagWords = 7;
struct SymLineTags {
    uint64_t bits[kSymLineTagWords] = {};
    bool Has(uint32_t tagId) const {
        return tagId < 64u * kSymLineTagWords && (bits[tagId >> 6] >> (tagId & 63) & 1) != 0;
    }
};
bool SymGetLineTags(int wordCount, char** words, SymLineTags* tags);
// True when the line is paired and carries no tag word of the tag's text: GetTagValue would find
// nothing. A cheaper test than the look-up for the tags most lines lack.
bool SymLineLacksTag(int wordCount, char** words, uint32_t tagId);
// The position of the last word that is the tag's text, or -1. On a paired line only tag words count
// (a value may be any text, a tag's too); on another line every word, as FindWordFromEnd.
int FindTagWordFromEnd(uint32_t tagId, int wordCount, char** words);

// Tag arguments of the raw record loaders (separate from GetTagValue: other word ranges and messages).
// Buffers are kSymTagValueBufferSize bytes; a value is cut to one less.
inline constexpr int kSymTagValueBufferSize = 1024;
// The first word from the first to the last-but-one equal to the tag: true with the next word (empty
// when that word is itself a tag) in buffer; false with buffer empty when there is none.
bool FindTagValue(char* buffer, int wordCount, char** words, uint32_t tagId);
// The same searching from the last-but-one word back to the fourth (the last occurrence wins).
bool FindTagValueFromEnd(char* buffer, int wordCount, char** words, uint32_t tagId);
// Removes the first word equal to the tag (from the second word on) and the word after it (the tag
// alone when it is the last word), lowers the count and ends the list with a null word; without the
// tag only "Couldn't remove data %s" goes to the debug output.
void RemoveTagAndValue(char* buffer, int* wordCount, char** words, uint32_t tagId);
// The same removing the tag's word alone.
void RemoveTagWord(char* buffer, int* wordCount, char** words, uint32_t tagId);
// A bucket's status text from "<stat>": as many characters as its class has LP index entries, '0'
// filled and overwritten from the value; a class without entries gets no text; a missing "<stat>" is
// reported and leaves the text. Other objects are left alone.
void SetBucketStatusFromArgs(void* object, int wordCount, char** words, char* buffer);
// Leading ASCII white space skipped, trailing cut in place; null and "" come back unchanged.
char* TrimSpaces(char* text);

// Line messages ------------------------------------------------------------------------------------

// Issues "line %1 - warning: %2\n" or "line %1 - error: %2\n" for the current line: logged at once and,
// while a load collects messages, added to its message list.
void SymLineMessage(const char* message, bool isError);
// printf-style convenience for the same.
void SymLineMessageF(bool isError, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "%1 must be specified." with the tag text.
void SymReportMissingTag(const char* tagText);
// "Cannot find %1, %2." when identifier is given and not empty, else "Cannot find %1.".
void SymCannotFind(const char* name, const char* identifier);

// Starts collecting the messages of a load: a new message list, the collect switch on, the flags clear.
void SymBeginLoadMessages();
// Appends text to the load's message list as it is (no line number).
void SymAppendLoadText(const char* text);
// Line messages issued since the program started; the reader compares counts to see whether a
// command left one.
int64_t SymLineMessageCount();
// Error lines issued since the program started.
int64_t SymLineErrorCount();
// When the last error line did not fit the load's full message list, it is added after the list's
// "*** Too Many Messages ***" line: the line that says why reading stopped is never cut off.
void SymListLastErrorBeyondLimit();
// True when a line message was issued since SymBeginLoadMessages.
bool SymLoadMessagesIssued();
// Ends the collection: with show, the list's text (or "Unknown error on SymLoad." when it is empty) goes
// to a critical message box when some message asked for one, else to the log. Always frees the list.
void SymShowLoadMessages(bool show);
// Ends the collection writing the list's text to the log only (a load that could not start).
void SymLogLoadMessages();
// The number of lines the reader has handed to their records' handlers so far (any file): a handler
// whose number follows its own last one knows that no other record ran in between.
uint64_t SymRecordsDispatched();
// A script command running a command-file handler on its words: while it lives, the line messages
// the handler issues go to the console as well, under the command's keyword (the log keeps them in
// the reader's words), so that a console user or a batch learns that the line was refused or only
// partly applied.
class SymCommandMessages {
public:
    explicit SymCommandMessages(const char* keyword);
    // With errorsOnly, only the error lines are told on the console (and counted): a handler whose
    // normal run warns about what it passes over keeps its warnings in the log.
    SymCommandMessages(const char* keyword, bool errorsOnly);
    ~SymCommandMessages();
    SymCommandMessages(const SymCommandMessages&) = delete;
    SymCommandMessages& operator=(const SymCommandMessages&) = delete;
    // True when the handler issued a line message since the scope began.
    bool issued() const;
    // The command's result from the handler's (1 went on, 0 failed): a line message fails it too, so
    // that a "-xrnflow" batch ends there.
    int result(int handlerResult) const;

private:
    const char* previousKeyword_;
    bool previousErrorsOnly_;
    int64_t startCount_;
};
// The current line number (1 for the first line), kept by the reader.
int32_t SymCurrentLine();
void SymSetCurrentLine(int32_t line);
// The text of the last summary SymShowLoadMessages or SymLogLoadMessages gave out ("" when none), so
// callers without a window can show or test it.
const char* SymLastLoadSummary();
