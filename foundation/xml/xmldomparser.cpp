// XmlDomParser on a Xerces DOMLSParser with error reporting to standard error; damaged documents
// fail with KefException instead of leaving a partial tree.
#include "foundation/xml/xmldomparser.h"

#include "foundation/util/kefexception.h"
#include "foundation/xml/xmltext.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <iostream>

using namespace xercesc;

namespace {
// Converts UTF-8 to the UTF-16 that Xerces takes. A new transcoder is made on each call, so
// nothing is shared between callers.
std::u16string Wide(const std::string& text)
{
    auto transcoder = MakeUtf8Transcoder();
    return Utf8ToXml(*transcoder, text);
}

// Gives a view into the string, not a copy: the pointer is good only while the string lives
// unchanged. That is why callers keep the result of Wide in a named local instead of passing a
// temporary.
const XMLCh* X(const std::u16string& text)
{
    return reinterpret_cast<const XMLCh*>(text.c_str());
}
}  // namespace

// Prints each report as it arrives and keeps the first real error, which Parse turns into its
// exception once the parser has returned.
class DomErrorHandler : public DOMErrorHandler {
public:
    bool handleError(const DOMError& domError) override
    {
        sawErrors = true;
        const char* kind = domError.getSeverity() == DOMError::DOM_SEVERITY_WARNING ? "Warning at file "
                           : domError.getSeverity() == DOMError::DOM_SEVERITY_ERROR ? "Error at file "
                                                                                     : "Fatal Error at file ";
        const DOMLocator* where = domError.getLocation();
        const std::string message = XmlToUtf8(domError.getMessage());
        std::cerr << "\n"
                  << kind << XmlToUtf8(where ? where->getURI() : nullptr) << ", line "
                  << (where ? where->getLineNumber() : 0) << ", char " << (where ? where->getColumnNumber() : 0)
                  << "\n  Message: " << message << std::endl;
        // Warnings are printed but not kept. The first error wins, since later ones are often only
        // its consequences.
        if (domError.getSeverity() != DOMError::DOM_SEVERITY_WARNING && firstError.empty())
            firstError = message;
        // False asks the parser to stop instead of carrying on past the reported problem.
        return false;
    }

    void Reset()
    {
        sawErrors = false;
        firstError.clear();
    }

    bool sawErrors = false;
    std::string firstError;  // of severity error or fatal error
};

// Nothing outside the descriptor itself is read.
class RefusingResolver : public DOMLSResourceResolver {
public:
    DOMLSInput* resolveResource(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const systemId,
                                const XMLCh* const) override
    {
        // Keeps the first refused identifier; Parse fails on it even when the parser itself raised
        // nothing.
        if (refused.empty())
            refused = XmlToUtf8(systemId);
        // Null alone would let Xerces fall back to its own lookup; it counts as a refusal only
        // together with fgXercesDisableDefaultEntityResolution, set in Parse.
        return nullptr;
    }
    std::string refused;
};

class XmlDomParserImpl {
public:
    ~XmlDomParserImpl()
    {
        // The parser must go before Terminate, which shuts down the library it lives in, and while
        // the handler, resolver and security manager it points to still exist.
        Release();
        if (initialised)
            XMLPlatformUtils::Terminate();
    }

    // Ends the life of the current tree and with it of every Handle taken from it. Harmless when
    // there is no parser, so it can be called repeatedly.
    void Release()
    {
        if (builder)
            builder->release();  // releases the document with it
        builder = nullptr;
        document = nullptr;
    }

    DOMDocument* document = nullptr;
    DOMLSParser* builder = nullptr;
    // Set only after Initialize succeeded, so that Terminate is called exactly once for it, or not
    // at all.
    bool initialised = false;
    std::string path;
    DomErrorHandler errorHandler;
    RefusingResolver resolver;
    SecurityManager securityManager;
};

XmlDomParser::XmlDomParser() : impl(std::make_unique<XmlDomParserImpl>()) {}

XmlDomParser::~XmlDomParser() = default;

// Can be called repeatedly on one object: each call drops the previous tree and the errors kept
// from it, even if the new document then fails.
void XmlDomParser::Parse(const std::string& path)
{
    if (!impl->initialised) {
        try {
            XMLPlatformUtils::Initialize();
        } catch (const XMLException& e) {
            throw KefException("Unable to begin parsing XML: " + XmlToUtf8(e.getMessage()) + ".");
        }
        impl->initialised = true;
    }
    impl->Release();
    impl->path = path;
    impl->errorHandler.Reset();
    impl->resolver.refused.clear();
    impl->securityManager.setEntityExpansionLimit(kXmlEntityExpansionLimit);

    const std::u16string widePath = Wide(path);
    LocalFileInputSource source(X(widePath));
    // False leaves ownership with the local source, which would otherwise be deleted by the
    // wrapper as well.
    Wrapper4InputSource input(&source, false);

    // The zero-terminated feature name "LS" asks the registry for an implementation with load and
    // save support, which the cast below relies on.
    static const XMLCh ls[] = {u'L', u'S', 0};
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(ls);
    impl->builder = static_cast<DOMImplementationLS*>(implementation)
                        ->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    DOMConfiguration* config = impl->builder->getDomConfig();
    // The parser keeps bare pointers to these three members of impl, so they have to outlive it.
    config->setParameter(XMLUni::fgDOMErrorHandler, &impl->errorHandler);
    config->setParameter(XMLUni::fgDOMResourceResolver, &impl->resolver);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesSecurityManager, &impl->securityManager);

    std::string failure;
    try {
        impl->document = impl->builder->parse(&input);
    } catch (const XMLException& e) {
        failure = XmlToUtf8(e.getMessage());
    } catch (const DOMException& e) {
        failure = XmlToUtf8(e.getMessage());
    }
    // The causes are tried in order: an exception, a refused entity, then the first reported
    // error. A refusal thus comes before any error it led to, and the message names the entity.
    if (failure.empty() && !impl->resolver.refused.empty())
        failure = "external entity refused: \"" + impl->resolver.refused + "\"";
    if (failure.empty() && !impl->errorHandler.firstError.empty())
        failure = impl->errorHandler.firstError;
    // Catches a parse that ended without any recorded cause but left no root element to work with.
    if (failure.empty() && (!impl->document || !impl->document->getDocumentElement()))
        failure = "no document element in " + path;
    if (!failure.empty()) {
        // Releasing first means a failed parse leaves no document behind, so a later GetElement
        // stops at its REQUIRE instead of searching a partial tree.
        impl->Release();
        throw KefException("Unable to parse XML: " + failure + ".");
    }
}

// Searches the whole tree at any depth, root included, so the name must be unique in the document:
// none, or one at the top and another nested deeper (found 2), both throw. The handle is borrowed
// from the tree and dies with the next Parse or with this object.
XmlDomParser::Handle XmlDomParser::GetElement(const std::string& name) const
{
    REQUIRE(impl->document != nullptr);
    const std::u16string wideName = Wide(name);
    DOMNodeList* pNodeList = impl->document->getElementsByTagName(X(wideName));
    const XMLSize_t count = pNodeList ? pNodeList->getLength() : 0;
    if (count != 1)
        throw KefException("Invalid XML document " + impl->path + ": expected one \"" + name + "\" element, found " +
                           std::to_string(count));
    return static_cast<const DOMElement*>(pNodeList->item(0));
}

std::string XmlDomParser::GetAttribute(Handle element, const std::string& name) const
{
    REQUIRE(element != nullptr);
    const std::u16string wideName = Wide(name);
    // Fetching the node rather than the value tells a missing attribute, which throws, from an
    // empty one: a="" returns an empty string.
    const DOMAttr* pAttributeNode = element->getAttributeNode(X(wideName));
    if (!pAttributeNode)
        throw KefException("Invalid XML document " + impl->path + ": element \"" + GetNodeName(element) +
                           "\" has no attribute \"" + name + "\"");
    return XmlToUtf8(pAttributeNode->getValue());
}

std::string XmlDomParser::GetNodeName(Handle element) const
{
    REQUIRE(element != nullptr);
    return XmlToUtf8(element->getNodeName());
}

// Returns direct children only, in document order. Text, comments and other nodes are skipped, so
// an element holding white space, b, a comment and c gives b and c; one without child elements
// gives an empty vector.
std::vector<XmlDomParser::Handle> XmlDomParser::GetChildElements(Handle element) const
{
    REQUIRE(element != nullptr);
    std::vector<Handle> children;
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            children.push_back(static_cast<const DOMElement*>(child));
    return children;
}
