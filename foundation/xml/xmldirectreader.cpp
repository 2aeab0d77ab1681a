// The direct reader: a restartable scanner over a window of the file. Each construct (tag, comment,
// processing instruction, character section) is read from its first byte; when the window ends
// inside it, the window is refilled and the construct read again from its start. Text runs are
// consumed piecewise into the pending text, which reaches the handler just before the next tag.
// The reader accepts only what Xerces accepts and delivers the same events (line ends and
// attribute white space normalized, references replaced); anything it is not sure of ends it with
// LeaveToXerces.
#include "foundation/xml/xmldirectreader.h"

#include "foundation/xml/importhandler.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

struct LeaveToXerces {};

[[noreturn]] void Leave()
{
    throw LeaveToXerces{};
}

// Byte classes.
enum : unsigned char {
    kNameStart = 1,   // ASCII letters and '_'
    kNameChar = 2,    // the above, digits, '.', '-'
    kSpace = 4,       // XML white space
    kTextStop = 8,    // ends a plain run of character data
    kAttrStop = 16,   // ends a plain run of an attribute value (besides its quote)
    kOtherStop = 32,  // ends a plain run of a comment, PI or character section
};

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool nameChar = letter || (c >= '0' && c <= '9') || c == '.' || c == '-';
            unsigned char bits = 0;
            if (letter)
                bits |= kNameStart;
            if (nameChar)
                bits |= kNameChar;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                bits |= kSpace;
            // Controls (NUL is also the window's end mark), DEL and every non-ASCII byte need a look.
            const bool special = (c < 0x20 && c != '\t' && c != '\n') || c >= 0x7f;
            if (special || c == '<' || c == '&' || c == '\r' || c == ']')
                bits |= kTextStop;
            if (special || c == '<' || c == '&' || c == '\r' || c == '\t' || c == '\n' || c == '"' || c == '\'')
                bits |= kAttrStop;
            if (special || c == '\r' || c == '-' || c == '?' || c == ']')
                bits |= kOtherStop;
            of[c] = bits;
        }
    }
};
constexpr ByteClasses kClasses;

inline bool Is(char c, unsigned char bits)
{
    return (kClasses.of[static_cast<unsigned char>(c)] & bits) != 0;
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Characters the reader passes on. DEL and the C1 controls are left to Xerces.
bool AcceptedChar(std::uint32_t code)
{
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\r';
    if (code >= 0x7f && code <= 0x9f)
        return false;
    return code < 0xd800 || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

class Source {
public:
    virtual ~Source() = default;
    // Bytes read into buffer; 0 at the end. A fault leaves the document to Xerces.
    virtual std::size_t ReadSome(char* buffer, std::size_t size) = 0;
};

class FileSource : public Source {
public:
    explicit FileSource(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd < 0)
            Leave();
    }
    ~FileSource() override { ::close(fd); }
    std::size_t ReadSome(char* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t count = ::read(fd, buffer, size);
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                Leave();
        }
    }

private:
    int fd;
};

class GzSource : public Source {
public:
    explicit GzSource(const std::string& path) : file(gzopen(path.c_str(), "rb"))
    {
        if (!file)
            Leave();
    }
    ~GzSource() override { gzclose(file); }
    std::size_t ReadSome(char* buffer, std::size_t size) override
    {
        const unsigned request = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<unsigned>(size);
        const int count = gzread(file, buffer, request);
        if (count < 0)
            Leave();
        if (static_cast<unsigned>(count) < request) {
            // A stream cut off inside: Xerces' input reports it.
            int code = Z_OK;
            gzerror(file, &code);
            if (code != Z_OK && code != Z_STREAM_END)
                Leave();
        }
        return static_cast<std::size_t>(count);
    }

private:
    gzFile file;
};

class Reader {
public:
    Reader(Source& source, ImportHandler& handler) : source(source), handler(handler)
    {
        window.resize(kChunk + 1);
        p = end = window.data();
        window[0] = 0;
    }

    void Run()
    {
        Prolog();
        Content();
        Epilog();
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;

    // Reads more input behind what the window holds from p on; false at the end of the input.
    bool More()
    {
        if (atEnd)
            return false;
        const std::size_t start = static_cast<std::size_t>(p - window.data());
        const std::size_t keep = filled > start ? filled - start : 0;
        if (start > 0 && keep > 0)
            std::memmove(window.data(), window.data() + start, keep);
        if (window.size() - 1 - keep < kChunk / 2)
            window.resize(window.size() * 2);  // one construct longer than the window
        char* base = window.data();
        const std::size_t count = source.ReadSome(base + keep, window.size() - 1 - keep);
        filled = keep + count;
        p = base;
        end = base + filled;
        base[filled] = 0;
        if (count == 0)
            atEnd = true;
        return count > 0;
    }

    // At least n bytes from p on, or false when the input ends first.
    bool Need(std::size_t n)
    {
        while (static_cast<std::size_t>(end - p) < n)
            if (!More())
                return false;
        return true;
    }

    // Reads a construct with `step` (true when done, false when the window ended inside it).
    template <typename Step>
    void Whole(Step step)
    {
        while (!step())
            if (!More())
                Leave();
    }

    // The length of the UTF-8 character at q (a byte of 0x80 or more), 0 when the window ends
    // inside it; leaves the document to Xerces when it is not a character passed on.
    std::size_t Utf8Length(const char* q) const
    {
        const auto* u = reinterpret_cast<const unsigned char*>(q);
        const std::size_t available = static_cast<std::size_t>(end - q);
        std::size_t length;
        std::uint32_t code;
        if (u[0] >= 0xc2 && u[0] <= 0xdf) {
            length = 2;
            code = u[0] & 0x1fu;
        } else if (u[0] >= 0xe0 && u[0] <= 0xef) {
            length = 3;
            code = u[0] & 0x0fu;
        } else if (u[0] >= 0xf0 && u[0] <= 0xf4) {
            length = 4;
            code = u[0] & 0x07u;
        } else {
            Leave();
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (i >= available)
                return 0;
            if ((u[i] & 0xc0) != 0x80)
                Leave();
            code = (code << 6) | (u[i] & 0x3fu);
        }
        // Over-long forms, surrogates and code points past the last are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || !AcceptedChar(code))
            Leave();
        return length;
    }

    // A reference at q ('&'): its replacement appended to out and its length returned, 0 when the
    // window ends inside it.
    std::size_t Reference(const char* q, std::string& out) const
    {
        const char* semicolon = nullptr;
        const char* limit = end - q > 16 ? q + 16 : end;
        for (const char* s = q + 1; s < limit; ++s)
            if (*s == ';') {
                semicolon = s;
                break;
            }
        if (!semicolon) {
            if (limit == end)
                return 0;
            Leave();
        }
        const std::string_view body(q + 1, static_cast<std::size_t>(semicolon - q - 1));
        if (body.size() >= 2 && body[0] == '#') {
            std::uint32_t code = 0;
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8)
                Leave();
            for (char c : digits) {
                std::uint32_t digit;
                if (c >= '0' && c <= '9')
                    digit = static_cast<std::uint32_t>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = static_cast<std::uint32_t>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = static_cast<std::uint32_t>(c - 'A' + 10);
                else
                    Leave();
                code = code * (hex ? 16 : 10) + digit;
            }
            if (!AcceptedChar(code))
                Leave();
            AppendUtf8(out, code);
        } else if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "amp") {
            out += '&';
        } else if (body == "apos") {
            out += '\'';
        } else if (body == "quot") {
            out += '"';
        } else {
            Leave();
        }
        return static_cast<std::size_t>(semicolon - q + 1);
    }

    void SkipSpace()
    {
        for (;;) {
            while (Is(*p, kSpace))
                ++p;
            if (p < end || !More())
                return;
        }
    }

    // Plain characters of a comment, PI or character section from q up to the next byte of
    // interest; false when the window ends first.
    bool PassChars(const char*& q) const
    {
        for (;;) {
            while (!Is(*q, kOtherStop))
                ++q;
            const unsigned char c = static_cast<unsigned char>(*q);
            if (c >= 0x80) {
                const std::size_t length = Utf8Length(q);
                if (length == 0)
                    return false;
                q += length;
            } else if (c == '\r' || c == '-' || c == '?' || c == ']') {
                return true;
            } else if (q == end) {
                return false;
            } else {
                Leave();  // a control character
            }
        }
    }

    // "<!--" at p.
    bool Comment()
    {
        const char* q = p + 4;
        for (;;) {
            if (!PassChars(q))
                return false;
            if (*q == '-') {
                if (end - q < 3)
                    return false;
                if (q[1] == '-') {
                    if (q[2] != '>')
                        Leave();
                    p = q + 3;
                    return true;
                }
            }
            ++q;
        }
    }

    // "<?" at p.
    bool ProcessingInstruction()
    {
        const char* q = p + 2;
        const char* target = q;
        if (!Is(*q, kNameStart))
            return q == end ? false : (Leave(), false);
        while (Is(*q, kNameChar))
            ++q;
        if (q == end)
            return false;
        // Targets beginning with "xml" are reserved or special; a colon is a namespace matter.
        if (q - target >= 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            Leave();
        // Right after the target: its end, or white space before the instruction's text.
        if (*q == '?') {
            if (end - q < 2)
                return false;
            if (q[1] != '>')
                Leave();
            p = q + 2;
            return true;
        }
        if (!Is(*q, kSpace))
            Leave();
        for (;;) {
            if (!PassChars(q))
                return false;
            if (*q == '?') {
                if (end - q < 2)
                    return false;
                if (q[1] == '>') {
                    p = q + 2;
                    return true;
                }
            }
            ++q;
        }
    }

    // "<![CDATA[" at p: its characters join the pending text.
    bool CharacterSection()
    {
        const char* first = p + 9;
        const char* q = first;
        for (;;) {
            if (!PassChars(q))
                return false;
            if (*q == ']') {
                if (end - q < 3)
                    return false;
                if (q[1] == ']' && q[2] == '>')
                    break;
            } else if (*q == '\r' && q + 1 == end) {
                return false;
            }
            ++q;
        }
        for (const char* s = first; s < q; ++s) {
            if (*s != '\r')
                text += *s;
            else if (s[1] != '\n')
                text += '\n';
        }
        p = q + 3;
        return true;
    }

    // Character data from p into the pending text, up to the next '<' (true) or as far as the
    // window allows (false).
    bool Text()
    {
        for (;;) {
            const char* run = p;
            while (!Is(*p, kTextStop))
                ++p;
            text.append(run, static_cast<std::size_t>(p - run));
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '<')
                return true;
            if (c == '&') {
                const std::size_t length = Reference(p, text);
                if (length == 0)
                    return false;
                p += length;
            } else if (c == '\r') {
                if (end - p < 2)
                    return false;
                text += '\n';
                p += p[1] == '\n' ? 2 : 1;
            } else if (c == ']') {
                if (end - p < 3)
                    return false;
                if (p[1] == ']' && p[2] == '>')
                    Leave();
                text += ']';
                ++p;
            } else if (c >= 0x80) {
                const std::size_t length = Utf8Length(p);
                if (length == 0)
                    return false;
                text.append(p, length);
                p += length;
            } else if (p == end) {
                return false;
            } else {
                Leave();  // a control character
            }
        }
    }

    // A name at q into out; false when the window ends inside it. Names with a prefix or with
    // characters past ASCII are left to Xerces.
    bool Name(const char*& q, std::string& out) const
    {
        const char* first = q;
        if (!Is(*q, kNameStart)) {
            if (q == end)
                return false;
            Leave();
        }
        while (Is(*q, kNameChar))
            ++q;
        if (q == end)
            return false;
        if (*q == ':' || static_cast<unsigned char>(*q) >= 0x80)
            Leave();
        out.assign(first, static_cast<std::size_t>(q - first));
        return true;
    }

    // An attribute value at q (its quote) into out.
    bool Value(const char*& q, std::string& out) const
    {
        const char quote = *q++;
        out.clear();
        for (;;) {
            const char* run = q;
            while (!Is(*q, kAttrStop))
                ++q;
            out.append(run, static_cast<std::size_t>(q - run));
            const unsigned char c = static_cast<unsigned char>(*q);
            if (c == static_cast<unsigned char>(quote)) {
                ++q;
                return true;
            }
            if (c == '"' || c == '\'') {
                out += static_cast<char>(c);
                ++q;
            } else if (c == '&') {
                const std::size_t length = Reference(q, out);
                if (length == 0)
                    return false;
                q += length;
            } else if (c == '\t' || c == '\n') {
                out += ' ';
                ++q;
            } else if (c == '\r') {
                if (end - q < 2)
                    return false;
                out += ' ';
                q += q[1] == '\n' ? 2 : 1;
            } else if (c >= 0x80) {
                const std::size_t length = Utf8Length(q);
                if (length == 0)
                    return false;
                out.append(q, length);
                q += length;
            } else if (q == end) {
                return false;
            } else {
                Leave();  // '<' or a control character
            }
        }
    }

    void Flush()
    {
        if (!text.empty()) {
            handler.DeliverText(text);
            text.clear();
        }
    }

    // A start tag at p; delivers it (and its end when empty).
    bool StartTag()
    {
        const char* q = p + 1;
        std::string& name = handler.Name();
        if (!Name(q, name))
            return false;
        XmlAttributeList& attributes = handler.Attributes();
        std::size_t count = 0;
        bool empty = false;
        for (;;) {
            const char* before = q;
            while (Is(*q, kSpace))
                ++q;
            if (q == end)
                return false;
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (end - q < 2)
                    return false;
                if (q[1] != '>')
                    Leave();
                q += 2;
                empty = true;
                break;
            }
            if (q == before)
                Leave();  // attributes are separated by white space
            if (attributes.size() <= count)
                attributes.resize(count + 1);
            auto& [attributeName, value] = attributes[count];
            if (!Name(q, attributeName))
                return false;
            if (attributeName == "xmlns")
                Leave();
            while (Is(*q, kSpace))
                ++q;
            if (*q != '=')
                return q == end ? false : (Leave(), false);
            ++q;
            while (Is(*q, kSpace))
                ++q;
            if (*q != '"' && *q != '\'')
                return q == end ? false : (Leave(), false);
            if (!Value(q, value))
                return false;
            for (std::size_t i = 0; i < count; ++i)
                if (attributes[i].first == attributeName)
                    Leave();
            ++count;
        }
        attributes.resize(count);
        p = q;
        Flush();
        if (open.size() <= depth)
            open.resize(depth + 1);
        open[depth++] = name;
        handler.DeliverStart();
        if (empty) {
            --depth;
            handler.Name() = open[depth];
            handler.DeliverEnd();
        }
        return true;
    }

    // An end tag at p.
    bool EndTag()
    {
        const char* q = p + 2;
        std::string& name = handler.Name();
        if (!Name(q, name))
            return false;
        while (Is(*q, kSpace))
            ++q;
        if (q == end)
            return false;
        if (*q != '>' || name != open[depth - 1])
            Leave();
        p = q + 1;
        Flush();
        --depth;
        handler.DeliverEnd();
        return true;
    }

    // The XML declaration, when the document starts with one. Only version 1.0 and the UTF-8
    // encoding are read here.
    void Declaration()
    {
        if (!Need(6) || std::memcmp(p, "<?xml", 5) != 0 || !Is(p[5], kSpace))
            return;
        const char* close = nullptr;
        while (!(close = static_cast<const char*>(memmem(p, static_cast<std::size_t>(end - p), "?>", 2))))
            if (end - p > 1024 || !More())
                Leave();
        std::string_view rest(p + 5, static_cast<std::size_t>(close - p - 5));
        auto pseudoAttribute = [&rest](std::string_view name, bool required) -> std::string_view {
            std::size_t i = 0;
            while (i < rest.size() && Is(rest[i], kSpace))
                ++i;
            if (i == 0 || rest.compare(i, name.size(), name) != 0) {
                if (required)
                    Leave();
                return {};
            }
            i += name.size();
            while (i < rest.size() && Is(rest[i], kSpace))
                ++i;
            if (i >= rest.size() || rest[i] != '=')
                Leave();
            ++i;
            while (i < rest.size() && Is(rest[i], kSpace))
                ++i;
            if (i >= rest.size() || (rest[i] != '"' && rest[i] != '\''))
                Leave();
            const std::size_t closing = rest.find(rest[i], i + 1);
            if (closing == std::string_view::npos)
                Leave();
            const std::string_view value = rest.substr(i + 1, closing - i - 1);
            rest.remove_prefix(closing + 1);
            return value;
        };
        if (pseudoAttribute("version", true) != "1.0")
            Leave();
        const std::string_view encoding = pseudoAttribute("encoding", false);
        if (encoding.data() &&
            !(encoding.size() == 5 && (encoding[0] | 0x20) == 'u' && (encoding[1] | 0x20) == 't' &&
              (encoding[2] | 0x20) == 'f' && encoding[3] == '-' && encoding[4] == '8'))
            Leave();
        const std::string_view standalone = pseudoAttribute("standalone", false);
        if (standalone.data() && standalone != "yes" && standalone != "no")
            Leave();
        for (char c : rest)
            if (!Is(c, kSpace))
                Leave();
        p = close + 2;
    }

    // Comments, processing instructions and white space, before or after the root element; true
    // at a '<' that starts something else.
    bool Misc()
    {
        for (;;) {
            SkipSpace();
            if (p == end)
                return false;
            if (*p != '<')
                Leave();
            if (!Need(4))
                Leave();
            if (p[1] == '?')
                Whole([this] { return ProcessingInstruction(); });
            else if (std::memcmp(p, "<!--", 4) == 0)
                Whole([this] { return Comment(); });
            else
                return true;
        }
    }

    void Prolog()
    {
        if (Need(3) && std::memcmp(p, "\xef\xbb\xbf", 3) == 0)
            p += 3;
        Declaration();
        if (!Misc() || p[1] == '!' || p[1] == '/')
            Leave();  // no root element, a document type or a stray end tag
    }

    void Content()
    {
        Whole([this] { return StartTag(); });
        while (depth > 0) {
            while (!Text())
                if (!More())
                    Leave();
            if (!Need(2))
                Leave();
            switch (p[1]) {
            case '/':
                Whole([this] { return EndTag(); });
                break;
            case '?':
                Whole([this] { return ProcessingInstruction(); });
                break;
            case '!':
                if (!Need(9))
                    Leave();
                if (std::memcmp(p, "<!--", 4) == 0)
                    Whole([this] { return Comment(); });
                else if (std::memcmp(p, "<![CDATA[", 9) == 0)
                    Whole([this] { return CharacterSection(); });
                else
                    Leave();
                break;
            default:
                Whole([this] { return StartTag(); });
            }
        }
    }

    void Epilog()
    {
        if (Misc())
            Leave();  // anything but comments, PIs and white space after the root element
    }

    Source& source;
    ImportHandler& handler;
    std::vector<char> window;  // the input from p to end, then a NUL
    const char* p;
    const char* end;
    std::size_t filled = 0;  // bytes in the window
    bool atEnd = false;
    std::string text;               // character data not yet delivered
    std::vector<std::string> open;  // names of the open elements, [0, depth)
    std::size_t depth = 0;
};

}  // namespace

bool XmlDirectReader::Read(const std::string& path, bool gzip, ImportHandler& handler)
{
    try {
        if (gzip) {
            GzSource source(path);
            Reader(source, handler).Run();
        } else {
            FileSource source(path);
            Reader(source, handler).Run();
        }
        return true;
    } catch (const LeaveToXerces&) {
        return false;
    }
}
