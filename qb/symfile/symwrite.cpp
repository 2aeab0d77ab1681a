// Command-file write primitives: every failed output leaves the save through SymWriteError.
#include "symfile/symwrite.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include <QtCore/QByteArray>

#include "console/clocale.h"
#include "kernel/ls.h"
#include "kernel/naming.h"
#include "symfile/filemanager.h"

// Sends text to the save file's manager and turns a failed output into a SymWriteError, so callers
// need no result checks. Short text is built in stack buffers and longer text on the heap.
// SymPairBuffer gathers tag and value pairs and hands them over in one write when it is full or
// flushed, so whatever must follow those pairs may go to the manager only after a flush. The
// quoting helpers trim text and choose delimiters, and the last two functions split a long text
// into lines and join such lines again.
void SymPrintf(SaveFileManager* manager, const char* format, ...) {
    tav::CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first formatting pass uses up args, so a second pass needs its own copy; each way out
    // has to end it.
    va_copy(copy, args);
    // One formatting pass into a stack buffer; only a longer text is formatted again on the heap.
    char line[1024];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        throw SymWriteError();
    }
    // The length leaves out the closing zero: 1023 characters still fit the buffer, 1024 go to the
    // heap.
    if (static_cast<size_t>(length) < sizeof line) {
        va_end(copy);
        if (manager->puts(line) < 0) throw SymWriteError();
        return;
    }
    // One byte more than the text, because vsnprintf also writes a closing zero; the resize below
    // takes it off again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.resize(static_cast<size_t>(length));
    if (manager->puts(text.c_str()) < 0) throw SymWriteError();
}

void SymPutTagValue(SaveFileManager* manager, const char* tag, const char* value, bool quoted) {
    if (tag == nullptr || value == nullptr) {
        if (quoted) SymPrintf(manager, " %s \"%s\"", tag, value);
        else SymPrintf(manager, " %s %s", tag, value);
        return;
    }
    SymPutTagValueN(manager, tag, value, std::strlen(value), quoted);
}

// The value is given by its length and need not end in a zero, so a piece of a longer text can be
// passed.
void SymPutTagValueN(SaveFileManager* manager, const char* tag, const char* value, size_t valueLength, bool quoted) {
    const size_t tagLength = std::strlen(tag);
    char line[1024];
    // At most four characters are added, two spaces and two quotes, so the 6 leaves a little room:
    // a tag of 10 with a value of 1008 is built here, one of 1009 goes through SymPrintf.
    if (tagLength + valueLength + 6 > sizeof line) {
        const std::string text(value, valueLength);
        if (quoted) SymPrintf(manager, " %s \"%s\"", tag, text.c_str());
        else SymPrintf(manager, " %s %s", tag, text.c_str());
        return;
    }
    char* p = line;
    *p++ = ' ';
    std::memcpy(p, tag, tagLength);
    p += tagLength;
    *p++ = ' ';
    if (quoted) *p++ = '"';
    std::memcpy(p, value, valueLength);
    p += valueLength;
    if (quoted) *p++ = '"';
    if (manager->write(line, static_cast<size_t>(p - line)) < 0) throw SymWriteError();
}

void SymPairBuffer::put(const char* tag, size_t tagLength, const char* value, size_t valueLength, bool quoted) {
    // Two spaces and two quotes; an unquoted pair needs two fewer, which at worst flushes a little
    // early.
    const size_t need = tagLength + valueLength + 4;
    if (used_ + need > sizeof text_) {
        // The pairs already held go out first, so the order in the file stays the order of the
        // calls, even when the new pair is too long for the buffer and is written directly.
        flush();
        if (need > sizeof text_) {
            SymPutTagValueN(manager_, tag, value, valueLength, quoted);
            return;
        }
    }
    char* p = text_ + used_;
    *p++ = ' ';
    std::memcpy(p, tag, tagLength);
    p += tagLength;
    *p++ = ' ';
    if (quoted) *p++ = '"';
    std::memcpy(p, value, valueLength);
    p += valueLength;
    if (quoted) *p++ = '"';
    used_ = static_cast<size_t>(p - text_);
}

// An empty or blank text writes nothing at all, not even the tag.
void SymPairBuffer::putQuoted(const char* tag, size_t tagLength, const char* text) {
    std::string scratch;
    const std::string_view value = SymQuotedText(text, scratch);
    if (!value.empty()) put(tag, tagLength, value.data(), value.size(), true);
}

// Unlike putQuoted, keeps double quotes within the text by choosing another delimiter where it
// can.
void SymPairBuffer::putFreeText(const char* tag, size_t tagLength, const char* text) {
    if (text == nullptr) return;
    auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (blank(static_cast<unsigned char>(*text))) ++text;
    size_t n = std::strlen(text);
    while (n > 0 && blank(static_cast<unsigned char>(text[n - 1]))) --n;
    if (n == 0) return;
    // Most texts hold no double quote: written between double quotes from where they are.
    if (std::memchr(text, '"', n) == nullptr) {
        put(tag, tagLength, text, n, true);
        return;
    }
    const std::string word = SymQuotedWord(std::string_view(text, n));
    // The word already carries its own delimiters, hence quoted is false.
    put(tag, tagLength, word.data(), word.size(), false);
}

void SymPairBuffer::flush() {
    if (used_ == 0) return;
    const size_t n = used_;
    // Emptied before the write, so that a flush after a failed one does not send the same bytes
    // again.
    used_ = 0;
    if (manager_->write(text_, n) < 0) throw SymWriteError();
}

void SymPutc(int character, SaveFileManager* manager) {
    // The managers give back the byte written as an unsigned char, as fputc does: a text's bytes
    // above 127 come here as negative chars.
    if (manager->putc(character) != static_cast<unsigned char>(character)) throw SymWriteError();
}

void SymPuts(const char* text, SaveFileManager* manager) {
    if (manager->puts(text) == -1) throw SymWriteError();
}

// The result points either into text or into scratch, so both must outlive it and scratch must not
// be reused meanwhile. Null gives an empty view.
std::string_view SymQuotedText(const char* text, std::string& scratch) {
    if (text == nullptr) return {};
    auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (blank(static_cast<unsigned char>(*text))) ++text;
    size_t n = std::strlen(text);
    while (n > 0 && blank(static_cast<unsigned char>(text[n - 1]))) --n;
    // Most texts hold no double quote: they are written from where they are, without a copy.
    if (std::memchr(text, '"', n) == nullptr) return std::string_view(text, n);
    scratch = KeptName(std::string_view(text, n));
    return scratch;
}

// Takes the first of the three quote characters that the text does not contain: 5" pipe becomes
// '5" pipe'. A text holding all three is put between double quotes, with its own double quotes
// turned into single ones.
std::string SymQuotedWord(std::string_view text) {
    for (const char quote : {'"', '\'', '`'}) {
        if (text.find(quote) != std::string_view::npos) continue;
        std::string word;
        word.reserve(text.size() + 2);
        word += quote;
        word += text;
        word += quote;
        return word;
    }
    std::string word = "\"";
    for (const char c : text) word += c == '"' ? '\'' : c;
    word += '"';
    return word;
}

QString SymKeptName(const QString& typed) {
    const QByteArray text = typed.toUtf8();
    return QString::fromStdString(KeptName(std::string_view(text.constData(), static_cast<size_t>(text.size()))));
}

void SymPutQuotedTagValue(SaveFileManager* manager, const char* tag, const char* text) {
    std::string scratch;
    const std::string_view value = SymQuotedText(text, scratch);
    if (!value.empty()) SymPutTagValueN(manager, tag, value.data(), value.size(), true);
}

// Writes a text as one line per text line, cut into pieces of at most 80 characters. The caller's
// text is changed: its double quotes become single ones, since each piece stands between double
// quotes.
void SymWriteTextLines(SaveFileManager* manager, const char* keyword, char* text) {
    if (text == nullptr || *text == 0) return;
    for (char* q = text; *q != 0; ++q)
        if (*q == '"') *q = '\'';
    const char* p = text;
    while (*p != 0) {
        SymPrintf(manager, "%s \"", keyword);
        int written = 0;
        while (*p != 0 && *p != '\n' && written < 80) {
            SymPutc(*p++, manager);
            ++written;
        }
        // The "\c" mark tells a cut from a real line end: 100 characters give a piece of 80 with
        // the mark and one of 20 without, which AppendTextLine joins without a newline.
        if (*p != 0 && *p != '\n') SymPuts("\\c", manager);
        SymPuts("\"\n", manager);
        if (*p == '\n') ++p;
    }
    manager->endGroup();
}

// Joins a line to the text read so far, dropping a closing "\c" or else adding a newline. The old
// text is freed and must come from the same allocator; the caller keeps only the returned block.
char* AppendTextLine(char* text, const char* line) {
    std::string joined = text != nullptr ? text : "";
    if (!joined.empty()) {
        if (joined.size() >= 2 && joined.compare(joined.size() - 2, 2, "\\c") == 0)
            joined.resize(joined.size() - 2);
        else
            joined += '\n';
    }
    joined += line != nullptr ? line : "";
    const LSAllocators& alloc = LSGetAllocators();
    auto* result = static_cast<char*>(alloc.blockAlloc(std::max<size_t>(joined.size() + 1, 8)));
    std::memcpy(result, joined.c_str(), joined.size() + 1);
    if (text != nullptr) alloc.blockFree(text);
    return result;
}
