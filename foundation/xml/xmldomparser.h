// XmlDomParser: reads a whole small document (a command descriptor file) into a DOM tree and
// answers lookups of the one element of a name, attributes, node names and child elements.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

class XmlDomParserImpl;

class XmlDomParser {
public:
    using Handle = const xercesc::DOMElement*;

    XmlDomParser();
    virtual ~XmlDomParser();
    XmlDomParser(const XmlDomParser&) = delete;
    XmlDomParser& operator=(const XmlDomParser&) = delete;

    // Reads the file, replacing any earlier document. A document that is not well-formed, or that
    // would load anything from outside itself, throws KefException "Unable to parse XML: <message>.".
    void Parse(const std::string& path);

    // The document's only element of that name; none or several throw KefException.
    Handle GetElement(const std::string& name) const;
    // The attribute's value; a missing attribute throws KefException.
    std::string GetAttribute(Handle element, const std::string& name) const;
    std::string GetNodeName(Handle element) const;
    // The element children of an element, in document order.
    std::vector<Handle> GetChildElements(Handle element) const;

private:
    std::unique_ptr<XmlDomParserImpl> impl;
};
