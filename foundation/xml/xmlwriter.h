// XmlWriter: writes a UTF-8 XML publication, plain or gzip-compressed, one element per line, with
// element text and attribute values escaped.
#pragma once

#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class XmlWriterImpl;

class XmlWriter {
public:
    // Mode 0: gzip when the path ends in ".gz", else plain; 1 plain; 2 gzip; any other value writes
    // everything to standard error. Files are created anew, under a temporary name until Close.
    // Throws "Could not open: <path>".
    XmlWriter(const std::string& path, std::uint32_t mode);
    virtual ~XmlWriter();  // without Close, whatever was written is removed

    // Puts the complete file in place; throws "Could not write: <path>: <reason>" when a write, the
    // close or the rename failed (nothing is left then). Writes after Close are an error.
    void Close();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    void StartElement(std::string_view name, const XmlAttributeList* pAttributes = nullptr);
    void EndElement(std::string_view name);

    // "<name attrs>value</name>" and a line break; the value comes first.
    void WriteElement(const std::string& value, std::string_view name, const XmlAttributeList* pAttributes = nullptr);
    void WriteElement(const char* value, std::string_view name, const XmlAttributeList* pAttributes = nullptr);
    void WriteElement(std::int32_t value, std::string_view name, const XmlAttributeList* pAttributes = nullptr);
    void WriteElement(std::uint32_t value, std::string_view name, const XmlAttributeList* pAttributes = nullptr);
    void WriteElement(double value, std::string_view name, const XmlAttributeList* pAttributes = nullptr);

    // Text forms of the writer: "&", "<", ">" and a carriage return escaped in element text; also
    // '"', tab and line feed in attribute values. Characters XML does not allow, and bytes that
    // are no UTF-8, are written as U+FFFD.
    static std::string EscapeText(const std::string& text);
    static std::string EscapeAttribute(const std::string& text);
    static std::string FormatDouble(double value);  // "%g" in the C locale

private:
    std::unique_ptr<XmlWriterImpl> impl;
};
