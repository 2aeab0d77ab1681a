// The configuration state: attribute checks and completion of the file names of each entry.
#include "connector/parseStates/connectorconfigstate.h"

#include "connector/parseStates/translator.h"
#include "foundation/util/kefexception.h"

namespace tav {

namespace {
// Tests the attributes in the given order and fails on the first one missing.
void RequireAttributes(const XmlAttributeList& attributes, std::initializer_list<const char*> names,
                       const char* elementKind)
{
    for (const char* name : names)
        if (!XmlHasAttribute(attributes, name))
            throw KefException(std::string("'") + name + "' attribute missing in " + elementKind + " element");
}
}  // namespace

ConnectorConfigState::ConnectorConfigState(Translator* pTranslator)
    : XmlImportState("tav-connector-config"), mpTranslator(pTranslator)
{
}

void ConnectorConfigState::OnStartElement()
{
    const XmlAttributeList& attributes = Attributes();
    if (IsElement("xml-publish-map")) {
        RequireAttributes(attributes, {"name", "xml", "out"}, "publish");
        mpTranslator->AddPublishMapEntry(XmlGetRequiredAttribute(attributes, "name"),
                                         {XmlGetRequiredAttribute(attributes, "xml") + ".xml",
                                          XmlGetRequiredAttribute(attributes, "out")});
    } else if (IsElement("vopr-imp-map")) {
        RequireAttributes(attributes, {"name", "xml", "imp"}, "imp");
        mpTranslator->AddImpMapEntry(XmlGetRequiredAttribute(attributes, "name"),
                                     {XmlGetRequiredAttribute(attributes, "xml") + ".xml",
                                      XmlGetRequiredAttribute(attributes, "imp") + ".imp"});
    }
}

}  // namespace tav
