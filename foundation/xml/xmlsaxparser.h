// XmlSaxParser: reads one XML file, plain or gzip-compressed, with the direct reader or a Xerces SAX2
// reader and feeds its events to the stack of import states; XmlPlatformGuard holds the XML library for the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class XmlImportState;

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
class SecurityManager;
XERCES_CPP_NAMESPACE_END

class XmlSaxParser {
public:
    XmlSaxParser();
    ~XmlSaxParser();
    XmlSaxParser(const XmlSaxParser&) = delete;
    XmlSaxParser& operator=(const XmlSaxParser&) = delete;

    // Parses path with pFirstState (created with new; the parse owns it from here on) as the state
    // of the root element. gzipMode 0 reads gzip when the path ends in ".gz", 2 always gzip, any
    // other value plain XML. Every failure is thrown as XmlParserException; the library's errors
    // over a damaged document end with its place: "(line L, column C of <path>)", or "(in <path>)"
    // where the library gives none. External entities and external DTDs are refused, and entity
    // expansion is limited.
    void Parse(const std::string& path, XmlImportState* pFirstState, std::uint32_t gzipMode);

    static bool UsesGzip(const std::string& path, std::uint32_t gzipMode);

    // Off: every document goes through Xerces alone (for tests that compare the two readers).
    void SetDirectReading(bool on) { directReading = on; }

private:
    xercesc::SAX2XMLReader* reader = nullptr;
    std::unique_ptr<xercesc::SecurityManager> securityManager;
    bool directReading = true;
};

// Initialises the XML library at construction and terminates it at destruction; the program's
// entry creates one before anything else. Throws std::runtime_error
// "Unable to initialize XMLPlatformUtils: <message>".
class XmlPlatformGuard {
public:
    XmlPlatformGuard();
    ~XmlPlatformGuard();
    XmlPlatformGuard(const XmlPlatformGuard&) = delete;
    XmlPlatformGuard& operator=(const XmlPlatformGuard&) = delete;
};
