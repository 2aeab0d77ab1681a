// XmlWriter over the Xerces formatter: strings are taken as UTF-8, passed through the library's
// UTF-16 and written as UTF-8 to a gzip file, a plain file or standard error. ASCII text, which
// that round trip leaves unchanged, goes straight to the file.
#include "foundation/xml/xmlwriter.h"

#include "foundation/util/kefexception.h"
#include "foundation/util/safeoutput.h"
#include "foundation/util/xmlchars.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <zlib.h>

using namespace xercesc;

class XmlWriterImpl : public XMLFormatTarget {
public:
    XmlWriterImpl(const std::string& path, std::uint32_t mode) : path(path)
    {
        const bool gzip = mode == 2 || (mode == 0 && path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0);
        if (mode <= 2) {
            output = std::make_unique<SafeOutputFile>(path, false);
            int error = output->Error();
            if (output->Ready()) {
                const std::string& writePath = output->WritePath();
                errno = 0;
                if (gzip)
                    gzipFile = gzopen(writePath.c_str(), "wb");
                else
                    plainFile = std::fopen(writePath.c_str(), "wb");
                error = errno;
            }
            // The reason tells a missing folder from a folder in the file's place or a lack of
            // permission.
            if (!gzipFile && !plainFile)
                throw KefException("Could not open: " + path + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
            // Lines reach the file in large blocks: one system call per line's worth of the
            // default buffer adds up on publications of a hundred megabytes.
            if (plainFile)
                std::setvbuf(plainFile, nullptr, _IOFBF, 1 << 16);
        }
        transcoder = MakeUtf8Transcoder();
        static const XMLCh utf8[] = {u'u', u't', u'f', u'-', u'8', 0};
        formatter = std::make_unique<XMLFormatter>(utf8, static_cast<const XMLCh*>(nullptr), this,
                                                   XMLFormatter::NoEscapes, XMLFormatter::UnRep_CharRef);
    }

    ~XmlWriterImpl() override
    {
        formatter.reset();
        transcoder.reset();
        CloseFile();
        // Not finished by Close (an error is passing): the output's temporary file goes.
    }

    // Closes the file; false when it did not take everything (errno tells why).
    bool CloseFile()
    {
        bool written = true;
        errno = 0;
        if (gzipFile)
            written = gzclose(gzipFile) == Z_OK;
        if (plainFile)
            written = std::fclose(plainFile) == 0;
        gzipFile = nullptr;
        plainFile = nullptr;
        if (!written && errno == 0)
            errno = EIO;
        return written;
    }

    // The message of a write that failed just now, with the system's reason.
    std::string WriteFailure() const { return CouldNotWriteMessage(path, errno != 0 ? errno : EIO); }

    // Closes the file and puts it in place; throws "Could not write: <path>" when either fails.
    void Finish()
    {
        if (!output)
            return;
        const bool written = CloseFile() && output->Commit();
        const std::string failure = written ? std::string() : WriteFailure();
        output.reset();
        closed = true;
        if (!written)
            throw KefException(failure);
    }

    // Text is already escaped as needed; the formatter only converts it. Bytes that are no UTF-8
    // and characters XML does not allow (a control character, a NUL) become U+FFFD, so that the
    // publication stays a document the ERP side's parser reads.
    void Write(const std::string& utf8Text)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(utf8Text.data());
        const std::size_t size = utf8Text.size();
        bool plain = true;  // printable ASCII, line breaks and tabs only
        for (std::size_t i = 0; i < size && plain; ++i)
            plain = (bytes[i] >= 0x20 && bytes[i] < 0x80) || bytes[i] == '\n' || bytes[i] == '\t' || bytes[i] == '\r';
        if (plain) {
            if (size > 0)
                writeChars(bytes, size, formatter.get());
            return;
        }
        const std::u16string wide = Utf8ToXml(*transcoder, ReplaceNonXmlCharacters(utf8Text));
        *formatter << XMLFormatter::NoEscapes << reinterpret_cast<const XMLCh*>(wide.c_str());
    }

    // The text of one element under construction, kept for its capacity.
    std::string line;

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) override
    {
        // A publication cut short (a full disk) must not pass for a complete one.
        if (closed) {
            throw KefException(CouldNotWriteMessage(path));
        } else if (gzipFile) {
            errno = 0;
            if (count > 0 && gzwrite(gzipFile, toWrite, static_cast<unsigned>(count)) != static_cast<int>(count))
                throw KefException(WriteFailure());
        } else if (plainFile) {
            errno = 0;
            if (std::fwrite(toWrite, 1, count, plainFile) != count)
                throw KefException(WriteFailure());
        } else {
            std::fwrite(toWrite, 1, count, stderr);
        }
    }

    void flush() override
    {
        if (!gzipFile && !plainFile)
            std::fflush(stderr);
    }

private:
    std::string path;
    std::unique_ptr<SafeOutputFile> output;  // null when writing to standard error or closed
    bool closed = false;
    gzFile gzipFile = nullptr;
    std::FILE* plainFile = nullptr;
    std::unique_ptr<XMLTranscoder> transcoder;
    std::unique_ptr<XMLFormatter> formatter;
};

namespace {
// Appends the text with "&", "<", ">" and a carriage return (and in attribute values '"', tab and
// line feed) as references; the runs between them are copied whole.
void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        // A parser reads a tab or line end in an attribute value as a blank, and a carriage
        // return anywhere as a line feed, unless it is written as a reference.
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        case '\r': entity = "&#13;"; break;
        default: entity = nullptr; break;
        }
        if (entity) {
            out.append(text, start, i - start);
            out += entity;
            start = i + 1;
        }
    }
    out.append(text.substr(start));
}

void AppendStartTag(std::string& out, std::string_view name, const XmlAttributeList* pAttributes)
{
    out += '<';
    out += name;
    if (pAttributes) {
        for (const auto& [attrName, value] : *pAttributes) {
            out += ' ';
            out += attrName;
            out += "=\"";
            AppendEscaped(out, value, true);
            out += '"';
        }
    }
    out += '>';
}
}  // namespace

XmlWriter::XmlWriter(const std::string& path, std::uint32_t mode)
{
    // The library's objects take their memory from the platform: initialise it before making any.
    XMLPlatformUtils::Initialize();
    try {
        impl = std::make_unique<XmlWriterImpl>(path, mode);
    } catch (...) {
        XMLPlatformUtils::Terminate();
        throw;
    }
    impl->Write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

void XmlWriter::Close()
{
    impl->Finish();
}

XmlWriter::~XmlWriter()
{
    impl.reset();
    XMLPlatformUtils::Terminate();
}

std::string XmlWriter::EscapeText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text, false);
    return escaped;
}

std::string XmlWriter::EscapeAttribute(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text, true);
    return escaped;
}

std::string XmlWriter::FormatDouble(double value)
{
    // A negative zero (a solver's value, or "-0" read back) is a quantity of 0 to the ERP side.
    if (value == 0.0)
        value = 0.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

void XmlWriter::StartElement(std::string_view name, const XmlAttributeList* pAttributes)
{
    std::string& line = impl->line;
    line.clear();
    AppendStartTag(line, name, pAttributes);
    line += '\n';
    impl->Write(line);
}

void XmlWriter::EndElement(std::string_view name)
{
    std::string& line = impl->line;
    line.assign("</");
    line += name;
    line += ">\n";
    impl->Write(line);
}

namespace {
void WriteWhole(std::string& line, std::string_view value, std::string_view name, const XmlAttributeList* pAttributes)
{
    line.clear();
    AppendStartTag(line, name, pAttributes);
    AppendEscaped(line, value, false);
    line += "</";
    line += name;
    line += ">\n";
}
}  // namespace

void XmlWriter::WriteElement(const std::string& value, std::string_view name, const XmlAttributeList* pAttributes)
{
    WriteWhole(impl->line, value, name, pAttributes);
    impl->Write(impl->line);
}

void XmlWriter::WriteElement(const char* value, std::string_view name, const XmlAttributeList* pAttributes)
{
    WriteWhole(impl->line, value ? value : "", name, pAttributes);
    impl->Write(impl->line);
}

void XmlWriter::WriteElement(std::int32_t value, std::string_view name, const XmlAttributeList* pAttributes)
{
    WriteElement(std::to_string(value), name, pAttributes);
}

void XmlWriter::WriteElement(std::uint32_t value, std::string_view name, const XmlAttributeList* pAttributes)
{
    WriteElement(std::to_string(value), name, pAttributes);
}

void XmlWriter::WriteElement(double value, std::string_view name, const XmlAttributeList* pAttributes)
{
    WriteElement(FormatDouble(value), name, pAttributes);
}
