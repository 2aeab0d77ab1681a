// The SAX2 handler that drives the import states, and gzip input for the SAX reader.
#include "foundation/xml/importhandler.h"

#include "foundation/xml/xmltext.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include <climits>
#include <utility>

using namespace xercesc;

ImportHandler::ImportHandler() : transcoder(MakeUtf8Transcoder()) {}

ImportHandler::~ImportHandler() = default;  // the stack deletes the states still on it

void ImportHandler::SetInitialState(XmlImportState* pState)
{
    REQUIRE(0 != pState);
    pState->Push(&mStatePath);
}

void ImportHandler::CheckFinished() const
{
    REQUIRE(mStatePath.Empty());
}

std::string ImportHandler::AsString(const XMLCh* text) const
{
    return XmlToUtf8(*transcoder, text, XMLString::stringLen(text));
}

std::string ImportHandler::AsString(const XMLCh* text, XMLSize_t length) const
{
    return XmlToUtf8(*transcoder, text, length);
}

XmlImportState& ImportHandler::TopFor(const char* what, const std::string* name)
{
    if (mStatePath.Empty())
        throw XmlParserException("Malformed input: " + std::string(what) + (name ? " \"" + *name + "\"" : std::string()) +
                                 " after the element of the first import state has ended (an inner element "
                                 "repeats an enclosing element's name)");
    return *mStatePath.Top();
}

void ImportHandler::DeliverStart()
{
    // Far above any extract; deeper documents are hostile and would cost the parser quadratic time.
    if (++mDepth > kMaxElementDepth)
        throw XmlParserException("Malformed input: elements nested deeper than " + std::to_string(kMaxElementDepth) +
                                 " levels");
    const std::string& name = mName;
    if (mRootElement.empty())
        mRootElement = name;
    else if (name == mRootElement)
        throw XmlParserException("Malformed input: element \"" + name +
                                 "\" nested inside the document's root element of the same name");
    ++mDelivered;
    TopFor("element", &name).StartElementSwapping(name, mAttributes);
}

void ImportHandler::DeliverEnd()
{
    --mDepth;
    ++mDelivered;
    TopFor("end of element", &mName).EndElement(mName);
}

void ImportHandler::DeliverText(std::string_view text)
{
    TopFor("text").AppendText(text);
}

void ImportHandler::startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const qname,
                                 const xercesc::Attributes& attrs)
{
    if (mSkip > 0) {
        --mSkip;
        return;
    }
    if (!XMLString::equals(localname, qname)) {
        ++mDepth;  // the depth check comes first, as it did before this check
        if (mDepth > kMaxElementDepth)
            throw XmlParserException("Malformed input: elements nested deeper than " +
                                     std::to_string(kMaxElementDepth) + " levels");
        throw XmlParserException("Malformed input: element names with a namespace prefix are not supported: \"" +
                                 AsString(qname) + "\"");
    }
    XmlToUtf8(*transcoder, localname, XMLString::stringLen(localname), mName);
    // The list (and its strings) of an earlier element is filled again: no allocation per element.
    const XMLSize_t count = attrs.getLength();
    mAttributes.resize(count);
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* attributeName = attrs.getLocalName(i);
        const XMLCh* value = attrs.getValue(i);
        XmlToUtf8(*transcoder, attributeName, XMLString::stringLen(attributeName), mAttributes[i].first);
        XmlToUtf8(*transcoder, value, XMLString::stringLen(value), mAttributes[i].second);
    }
    DeliverStart();
}

void ImportHandler::endElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const)
{
    if (mSkip > 0) {
        --mSkip;
        return;
    }
    XmlToUtf8(*transcoder, localname, XMLString::stringLen(localname), mName);
    DeliverEnd();
}

void ImportHandler::characters(const XMLCh* const chars, const XMLSize_t length)
{
    if (mSkip > 0)
        return;
    XmlToUtf8(*transcoder, chars, length, mText);
    DeliverText(mText);
}

void ImportHandler::error(const SAXParseException& exc)
{
    throw exc;
}

void ImportHandler::fatalError(const SAXParseException& exc)
{
    throw exc;
}

InputSource* ImportHandler::resolveEntity(const XMLCh* const, const XMLCh* const systemId)
{
    throw XmlParserException("External entity refused: \"" + XmlToUtf8(systemId) +
                             "\" (documents may not load external entities or DTDs)");
}

GzInputStream::GzInputStream(gzFile file, const std::string& path) : file(file), path(path) {}

GzInputStream::~GzInputStream()
{
    gzclose(file);
}

XMLSize_t GzInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead)
{
    const unsigned request = maxToRead > static_cast<XMLSize_t>(INT_MAX) ? INT_MAX : static_cast<unsigned>(maxToRead);
    const int count = gzread(file, toFill, request);
    if (count < 0) {
        // A damaged gzip stream: an error, never a huge unsigned length.
        int code = 0;
        const char* message = gzerror(file, &code);
        throw XmlParserException("Damaged gzip xml input: " + path + ": " + (message ? message : "read error"));
    }
    if (static_cast<unsigned>(count) < request) {
        // zlib hands over what it has when the file ends inside the gzip stream and tells so only
        // through the error state: a file cut off there (even just its check trailer) is damaged.
        int code = Z_OK;
        gzerror(file, &code);
        if (code == Z_BUF_ERROR)
            throw XmlParserException("Damaged gzip xml input: " + path + ": unexpected end of file");
    }
    position += static_cast<XMLFilePos>(count);
    return static_cast<XMLSize_t>(count);
}

GzInputSource::GzInputSource(const std::string& path) : path(path) {}

BinInputStream* GzInputSource::makeStream() const
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw KefException("Could not open: " + path + " for gzip xml reading");
    return new GzInputStream(file, path);
}
