// XmlWriter over the Xerces formatter: strings are taken as UTF-8, passed through the library's
// UTF-16 and written as UTF-8 to a gzip file, a plain file or standard error.
#include "foundation/xml/xmlwriter.h"

#include "foundation/util/kefexception.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <charconv>
#include <cstdio>

#include <zlib.h>

using namespace xercesc;

class XmlWriterImpl : public XMLFormatTarget {
public:
    XmlWriterImpl(const std::string& path, std::uint32_t mode) : path(path)
    {
        const bool gzip = mode == 2 || (mode == 0 && path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0);
        if (mode <= 2) {
            if (gzip)
                gzipFile = gzopen(path.c_str(), "wb");
            else
                plainFile = std::fopen(path.c_str(), "wb");
            if (!gzipFile && !plainFile)
                throw KefException("Could not open: " + path);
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
        if (gzipFile)
            gzclose(gzipFile);
        if (plainFile)
            std::fclose(plainFile);
    }

    // Text is already escaped as needed; the formatter only converts it.
    void Write(const std::string& utf8Text)
    {
        const std::u16string wide = Utf8ToXml(*transcoder, utf8Text);
        *formatter << XMLFormatter::NoEscapes << reinterpret_cast<const XMLCh*>(wide.c_str());
    }

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) override
    {
        // A publication cut short (a full disk) must not pass for a complete one.
        if (gzipFile) {
            if (count > 0 && gzwrite(gzipFile, toWrite, static_cast<unsigned>(count)) != static_cast<int>(count))
                throw KefException("Could not write: " + path);
        } else if (plainFile) {
            if (std::fwrite(toWrite, 1, count, plainFile) != count)
                throw KefException("Could not write: " + path);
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
    gzFile gzipFile = nullptr;
    std::FILE* plainFile = nullptr;
    std::unique_ptr<XMLTranscoder> transcoder;
    std::unique_ptr<XMLFormatter> formatter;
};

namespace {
std::string StartTag(const std::string& name, const XmlAttributeList* pAttributes)
{
    std::string tag = "<" + name;
    if (pAttributes) {
        for (const auto& [attrName, value] : *pAttributes)
            tag += " " + attrName + "=\"" + XmlWriter::EscapeAttribute(value) + "\"";
    }
    return tag + ">";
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

XmlWriter::~XmlWriter()
{
    impl.reset();
    XMLPlatformUtils::Terminate();
}

std::string XmlWriter::EscapeText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string XmlWriter::EscapeAttribute(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string XmlWriter::FormatDouble(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

void XmlWriter::StartElement(const std::string& name, const XmlAttributeList* pAttributes)
{
    impl->Write(StartTag(name, pAttributes) + "\n");
}

void XmlWriter::EndElement(const std::string& name)
{
    impl->Write("</" + name + ">\n");
}

void XmlWriter::WriteElement(const std::string& value, const std::string& name, const XmlAttributeList* pAttributes)
{
    impl->Write(StartTag(name, pAttributes) + EscapeText(value) + "</" + name + ">\n");
}

void XmlWriter::WriteElement(const char* value, const std::string& name, const XmlAttributeList* pAttributes)
{
    WriteElement(std::string(value ? value : ""), name, pAttributes);
}

void XmlWriter::WriteElement(std::int32_t value, const std::string& name, const XmlAttributeList* pAttributes)
{
    WriteElement(std::to_string(value), name, pAttributes);
}

void XmlWriter::WriteElement(std::uint32_t value, const std::string& name, const XmlAttributeList* pAttributes)
{
    WriteElement(std::to_string(value), name, pAttributes);
}

void XmlWriter::WriteElement(double value, const std::string& name, const XmlAttributeList* pAttributes)
{
    WriteElement(FormatDouble(value), name, pAttributes);
}
