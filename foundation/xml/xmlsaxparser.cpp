// XmlSaxParser: the direct reader first, then reader set-up (validation only where a document names a grammar, nothing loaded
// from outside the document, limited entity expansion), plain/gzip choice, and the mapping of every
// failure to XmlParserException.
#include "foundation/xml/xmlsaxparser.h"

#include "foundation/xml/importhandler.h"
#include "foundation/xml/xmldirectreader.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <stdexcept>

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
    } catch (const XMLException& e) {
        delete pFirstState;
        throw XmlParserException(XmlToUtf8(e.getMessage()));
    } catch (const SAXException& e) {
        delete pFirstState;
        throw XmlParserException(XmlToUtf8(e.getMessage()));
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
