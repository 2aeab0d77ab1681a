// ImportHandler: the SAX2 handler of one parse, holding the state stack; GzInputSource and
// GzInputStream: Xerces input over zlib's gzip reading.
#pragma once

#include "foundation/xml/xmlimportstate.h"

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/TransService.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <zlib.h>

class ImportHandler : public xercesc::DefaultHandler {
public:
    // Deepest element nesting a document may have; one level more ends the parse with an error.
    static constexpr int kMaxElementDepth = 256;

    ImportHandler();
    ~ImportHandler() override;

    void SetInitialState(XmlImportState* pState);
    void CheckFinished() const;

    // Elements and text reach the states through these, from the Xerces callbacks below or from the
    // direct reader. The element's name is in Name() and its attributes in Attributes().
    std::string& Name() { return mName; }
    XmlAttributeList& Attributes() { return mAttributes; }
    void DeliverStart();
    void DeliverEnd();
    void DeliverText(std::string_view text);
    // Start and end tags delivered so far.
    std::uint64_t Delivered() const { return mDelivered; }
    // Xerces reads a document again from its start after the direct reader left off: the tags the
    // reader delivered, and the text before the last of them, are passed over.
    void SkipDelivered() { mSkip = mDelivered; }
    std::string AsString(const XMLCh* text) const;
    std::string AsString(const XMLCh* text, XMLSize_t length) const;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void setDocumentLocator(const xercesc::Locator* const locator) override { mpLocator = locator; }

    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& exc) override;
    void fatalError(const xercesc::SAXParseException& exc) override;

    // Nothing outside the document itself is read: every external entity, DTD or schema is refused.
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;

private:
    // The state that receives the next event; input that ends the root state early is refused.
    // The state on top; `what` and `name` (when given) describe the event in the error message,
    // built only when there is no state.
    XmlImportState& TopFor(const char* what, const std::string* name = nullptr);

    XmlStatePath mStatePath;
    // The document's root element: a nested element of that name would reach the first state as
    // its own end tag and make it finish the document early, so it is refused at its start tag.
    std::string mRootElement;
    std::unique_ptr<xercesc::XMLTranscoder> transcoder;
    // Buffers of the current event, kept for their memory.
    std::string mName;
    std::string mText;
    XmlAttributeList mAttributes;
    const xercesc::Locator* mpLocator = nullptr;
    int mDepth = 0;  // elements open now
    std::uint64_t mDelivered = 0;
    std::uint64_t mSkip = 0;
};

class GzInputStream : public xercesc::BinInputStream {
public:
    GzInputStream(gzFile file, const std::string& path);
    ~GzInputStream() override;

    XMLFilePos curPos() const override { return position; }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return nullptr; }

private:
    XMLFilePos position = 0;
    gzFile file;
    std::string path;
};

class GzInputSource : public xercesc::InputSource {
public:
    explicit GzInputSource(const std::string& path);
    // Throws KefException "Could not open: <path> for gzip xml reading".
    xercesc::BinInputStream* makeStream() const override;

private:
    std::string path;
};
