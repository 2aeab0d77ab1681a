// XmlSaxParser: the direct reader first, then reader set-up (validation only where a document names a grammar, nothing loaded
// from outside the document, limited entity expansion), plain/gzip choice, and the mapping of every
// failure to XmlParserException.
#include "foundation/xml/xmlsaxparser.h"

#include "foundation/xml/importhandler.h"
#include "foundation/xml/xmldirectreader.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/UTFDataFormatException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <stdexcept>
#include <vector>

#include <zlib.h>

using namespace xercesc;

XmlSaxParser::XmlSaxParser()
{
    XMLPlatformUtils::Initialize();
    reader = XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager);
    securityManager = std::make_unique<SecurityManager>();
    securityManager->setEntityExpansionLimit(kXmlEntityExpansionLimit);
}

XmlSaxParser::~XmlSaxParser()
{
    delete reader;
    securityManager.reset();
    XMLPlatformUtils::Terminate();
}

bool XmlSaxParser::UsesGzip(const std::string& path, std::uint32_t gzipMode)
{
    if (gzipMode == 2)
        return true;
    return gzipMode == 0 && path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
}

namespace {
// A damaged document is named with the place where the reader found it wrong, so that the line
// can be found in an extract of many megabytes.
std::string Placed(const std::string& message, const std::string& path, XMLFileLoc line, XMLFileLoc column)
{
    if (line == 0)
        return message + " (in " + path + ")";
    return message + " (line " + std::to_string(line) + ", column " + std::to_string(column) + " of " + path + ")";
}

// Line and column (in characters) of the first byte sequence that is no UTF-8; line 0 when there
// is none. Xerces decodes a block ahead of where it reads, so its own place would be too early.
// gzread reads plain files as they are.
void FindInvalidUtf8(const std::string& path, XMLFileLoc& line, XMLFileLoc& column)
{
    line = 0;
    column = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return;
    std::vector<unsigned char> buffer(1 << 16);
    XMLFileLoc atLine = 1, atColumn = 1;
    unsigned need = 0;      // continuation bytes still expected
    unsigned char low = 0x80, high = 0xBF;  // range of the next continuation byte
    int count;
    while (line == 0 && (count = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        for (int i = 0; i < count; ++i) {
            const unsigned char b = buffer[static_cast<std::size_t>(i)];
            if (need > 0) {
                if (b < low || b > high) {
                    line = atLine;
                    column = atColumn;
                    break;
                }
                low = 0x80;
                high = 0xBF;
                if (--need == 0)
                    ++atColumn;
                continue;
            }
            if (b < 0x80) {
                if (b == '\n') {
                    ++atLine;
                    atColumn = 1;
                } else {
                    ++atColumn;
                }
                continue;
            }
            // Lead bytes of two to four bytes, without overlong forms, surrogates or values past U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF) {
                need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need = 2;
                low = b == 0xE0 ? 0xA0 : 0x80;
                high = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                need = 3;
                low = b == 0xF0 ? 0x90 : 0x80;
                high = b == 0xF4 ? 0x8F : 0xBF;
            } else {
                line = atLine;
                column = atColumn;
                break;
            }
        }
    }
    if (line == 0 && need > 0) {  // the file ends inside a character
        line = atLine;
        column = atColumn;
    }
    gzclose(file);
}
}  // namespace

void XmlSaxParser::Parse(const std::string& path, XmlImportState* pFirstState, std::uint32_t gzipMode)
{
    try {
        ImportHandler handler;
        // The reader keeps pointers to the handler only for this parse.
        struct Detach {
            SAX2XMLReader* reader;
            ~Detach()
            {
                reader->setContentHandler(nullptr);
                reader->setErrorHandler(nullptr);
                reader->setEntityResolver(nullptr);
            }
        } detach{reader};

        reader->setFeature(XMLUni::fgXercesDynamic, true);
        reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesLoadSchema, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(XMLUni::fgXercesSecurityManager, securityManager.get());
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setEntityResolver(&handler);

        handler.SetInitialState(pFirstState);
        pFirstState = nullptr;  // owned by the handler's stack now

        // Most documents are read directly; Xerces reads the rest, passing over what the direct
        // reader delivered before it stopped.
        const bool gzip = UsesGzip(path, gzipMode);
        if (!directReading || !XmlDirectReader::Read(path, gzip, handler)) {
            handler.SkipDelivered();
            if (gzip) {
                GzInputSource source(path);
                reader->parse(source);
            } else {
                std::u16string wide;
                {
                    auto transcoder = MakeUtf8Transcoder();
                    wide = Utf8ToXml(*transcoder, path);
                }
                reader->parse(reinterpret_cast<const XMLCh*>(wide.c_str()));
            }
        }
        handler.CheckFinished();
    } catch (const SAXParseException& e) {
        delete pFirstState;
        const std::string message = XmlToUtf8(e.getMessage());
        XMLFileLoc line = e.getLineNumber(), column = e.getColumnNumber();
        // The library reports bytes that are no UTF-8 ("... of a 3-byte sequence") where its
        // reader stands, which may lie far before them: they are looked up.
        if (message.find("byte sequence") != std::string::npos) {
            XMLFileLoc found = 0, foundColumn = 0;
            FindInvalidUtf8(path, found, foundColumn);
            if (found != 0) {
                line = found;
                column = foundColumn;
            }
        }
        throw XmlParserException(Placed(message, path, line, column));
    } catch (const UTFDataFormatException& e) {
        delete pFirstState;
        XMLFileLoc line = 0, column = 0;
        FindInvalidUtf8(path, line, column);
        throw XmlParserException(Placed(XmlToUtf8(e.getMessage()), path, line, column));
    } catch (const XMLException& e) {
        delete pFirstState;
        // Where the reader stands says little here: it decodes ahead of what it has read.
        throw XmlParserException(Placed(XmlToUtf8(e.getMessage()), path, 0, 0));
    } catch (const SAXException& e) {
        delete pFirstState;
        throw XmlParserException(Placed(XmlToUtf8(e.getMessage()), path, 0, 0));
    } catch (const std::exception& e) {
        delete pFirstState;
        throw XmlParserException(e.what());
    } catch (...) {
        delete pFirstState;
        throw XmlParserException("Unknown Exception while parsing Xml.");
    }
}

XmlPlatformGuard::XmlPlatformGuard()
{
    try {
        XMLPlatformUtils::Initialize();
    } catch (const XMLException& e) {
        throw std::runtime_error("Unable to initialize XMLPlatformUtils: " + XmlToUtf8(e.getMessage()));
    }
}

XmlPlatformGuard::~XmlPlatformGuard()
{
    XMLPlatformUtils::Terminate();
}
